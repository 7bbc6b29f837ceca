// The paint cycle and the pixels it leaves: update regions, erase, order, clipping of children
// and siblings, the non-client area, scrolling, printing, layered windows and PNG output.
#include <cstdio>
#include <filesystem>
#include <unistd.h>
#include <string>

#include "TestWindows.h"
#include "platform/drawing/GoldenImage.h"

namespace orv::test {
namespace {

using Paint = TWindowTest;

constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kGreen = RGB(0, 255, 0);

// A handler that paints the whole update area in one colour.
THandler Filler(COLORREF color) {
  return [color](HWND w, UINT m, WPARAM, LPARAM, bool& handled) -> LRESULT {
    if (m != WM_PAINT) return 0;
    handled = true;
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(w, &ps);
    HBRUSH b = CreateSolidBrush(color);
    RECT r;
    GetClientRect(w, &r);
    FillRect(dc, &r, b);
    DeleteObject(b);
    EndPaint(w, &ps);
    return 0;
  };
}

COLORREF At(const TSurface& s, int x, int y) { return PixelToColor(s.Pixel(x, y)) & 0xFFFFFF; }

// A pixel of the screen, as a screen DC reads it.
COLORREF ScreenAt(int x, int y) {
  HDC screen = GetDC(nullptr);
  const COLORREF c = GetPixel(screen, x, y) & 0xFFFFFF;
  ReleaseDC(nullptr, screen);
  return c;
}

TEST_F(Paint, InvalidationGivesOnePaintAndEraseComesFromBeginPaint) {
  HWND w = Make(WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
  headless::ProcessMessages();
  Clear();
  RECT a{0, 0, 10, 10}, b{50, 50, 60, 60};
  InvalidateRect(w, &a, FALSE);
  InvalidateRect(w, &b, TRUE);
  RECT update;
  EXPECT_TRUE(GetUpdateRect(w, &update, FALSE));
  EXPECT_EQ(update, (RECT{0, 0, 60, 60}));
  RECT seen{};
  BOOL fErase = TRUE;
  Handlers[w] = [&](HWND h, UINT m, WPARAM, LPARAM, bool& handled) -> LRESULT {
    if (m == WM_ERASEBKGND) {
      handled = true;
      return 0;  // did not erase: BeginPaint reports it
    }
    if (m != WM_PAINT) return 0;
    handled = true;
    PAINTSTRUCT ps;
    BeginPaint(h, &ps);
    seen = ps.rcPaint;
    fErase = ps.fErase;
    EndPaint(h, &ps);
    return 0;
  };
  headless::ProcessMessages();
  EXPECT_EQ(Messages(w, {WM_PAINT, WM_ERASEBKGND}), (std::vector<UINT>{WM_PAINT, WM_ERASEBKGND}));
  EXPECT_EQ(seen, (RECT{0, 0, 60, 60}));
  EXPECT_TRUE(fErase);
  EXPECT_FALSE(GetUpdateRect(w, &update, FALSE));
  // Validated areas are not painted; hidden windows are not painted.
  Clear();
  InvalidateRect(w, nullptr, FALSE);
  ValidateRect(w, nullptr);
  ShowWindow(w, SW_HIDE);
  InvalidateRect(w, nullptr, FALSE);
  headless::ProcessMessages();
  EXPECT_EQ(Count(w, WM_PAINT), 0);
}

TEST_F(Paint, ParentsPaintFirstAndChildrenAreClippedOut) {
  HWND parent = Make(WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 100, 100);
  HWND child = MakeChild(parent, 10, 10, 30, 30);
  HWND below = MakeChild(parent, 50, 50, 40, 40);
  HWND above = MakeChild(parent, 70, 70, 40, 40);  // created later: on top, cut by the parent
  Handlers[parent] = Filler(kRed);
  Handlers[child] = Filler(kBlue);
  Handlers[below] = Filler(kGreen);
  Handlers[above] = Filler(kBlue);
  Clear();
  RedrawWindow(parent, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
  headless::ProcessMessages();
  std::vector<HWND> order;
  for (const TRecorded& r : Log)
    if (r.Message == WM_PAINT) order.push_back(r.Window);
  ASSERT_EQ(order.size(), 4u);
  EXPECT_EQ(order[0], parent);
  TSurface s = headless::CaptureWindow(parent);
  EXPECT_EQ(At(s, 5, 5), kRed);
  EXPECT_EQ(At(s, 20, 20), kBlue);
  EXPECT_EQ(At(s, 55, 55), kGreen);
  EXPECT_EQ(At(s, 75, 75), kBlue);  // the upper sibling wins where they overlap
  EXPECT_EQ(At(s, 99, 99), kBlue);
  // The parent paints alone: its children keep their pixels.
  Clear();
  InvalidateRect(parent, nullptr, TRUE);
  headless::ProcessMessages();
  EXPECT_EQ(Count(child, WM_PAINT), 0);
  s = headless::CaptureWindow(parent);
  EXPECT_EQ(At(s, 20, 20), kBlue);
  // Without WS_CLIPCHILDREN the invalidation reaches the children, which paint after.
  SetWindowLong(parent, GWL_STYLE, GetWindowLong(parent, GWL_STYLE) & ~LONG(WS_CLIPCHILDREN));
  Clear();
  InvalidateRect(parent, nullptr, TRUE);
  UpdateWindow(parent);
  EXPECT_EQ(Messages(nullptr, {WM_PAINT}).size(), 4u);
  EXPECT_EQ(Log.front().Window, parent);
  s = headless::CaptureWindow(parent);
  EXPECT_EQ(At(s, 20, 20), kBlue);
}

TEST_F(Paint, APacedScreenGetsOneFrameOfPaintsPerIntervalAndAWaitEndsWhenTheNextIsDue) {
  HWND parent = Make(WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 100, 100);
  HWND child = MakeChild(parent, 10, 10, 30, 30);
  Handlers[parent] = Filler(kRed);
  Handlers[child] = Filler(kBlue);
  headless::ProcessMessages();
  headless::SetFrameInterval(16);
  AdvanceClock(16);  // a frame interval after the window's first paints
  const DWORD start = GetTickCount();
  auto redraw = [&] {
    Clear();
    RedrawWindow(parent, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
  };
  // The first frame: parent and child together.
  redraw();
  EXPECT_TRUE(FrameDue());
  headless::ProcessMessages();
  EXPECT_EQ(Count(parent, WM_PAINT), 1);
  EXPECT_EQ(Count(child, WM_PAINT), 1);
  // Within the interval the next paints wait, however often the queue is run.
  redraw();
  EXPECT_FALSE(FrameDue());
  for (int i = 0; i < 3; ++i) headless::ProcessMessages();
  EXPECT_EQ(Count(parent, WM_PAINT), 0);
  EXPECT_EQ(GetQueueStatus(QS_PAINT), 0u);
  AdvanceClock(15);
  headless::ProcessMessages();
  EXPECT_EQ(Count(parent, WM_PAINT), 0);
  AdvanceClock(1);
  EXPECT_TRUE(FrameDue());
  headless::ProcessMessages();
  EXPECT_EQ(Count(parent, WM_PAINT), 1);
  EXPECT_EQ(Count(child, WM_PAINT), 1);
  // A loop waiting with only a held paint wakes when its frame is due.
  redraw();
  MSG m;
  ASSERT_TRUE(GetMessage(&m, nullptr, 0, 0));
  EXPECT_EQ(m.message, UINT(WM_PAINT));
  EXPECT_EQ(m.hwnd, parent);
  EXPECT_EQ(GetTickCount(), start + 32);
  // A screen that paints at once.
  DispatchMessage(&m);
  headless::ProcessMessages();
  headless::SetFrameInterval(0);
  redraw();
  headless::ProcessMessages();
  EXPECT_EQ(Count(parent, WM_PAINT), 1);
}

TEST_F(Paint, MovingAChildRepaintsWhatItUncovered) {
  HWND parent = Make(WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 100, 100);
  HWND child = MakeChild(parent, 0, 0, 20, 20);
  Handlers[parent] = Filler(kRed);
  Handlers[child] = Filler(kBlue);
  headless::ProcessMessages();
  SetWindowPos(child, nullptr, 50, 50, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  headless::ProcessMessages();
  TSurface s = headless::CaptureWindow(parent);
  EXPECT_EQ(At(s, 5, 5), kRed);
  EXPECT_EQ(At(s, 55, 55), kBlue);
}

// A window may move its children while it paints (a list placing its in-place editor): the
// area they uncover is invalidated after BeginPaint and is painted next, not lost.
TEST_F(Paint, AChildMovedWhileItsParentPaintsLeavesNoImageBehind) {
  HWND parent = Make(WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 100, 100);
  HWND child = MakeChild(parent, 0, 0, 20, 20);
  Handlers[child] = Filler(kBlue);
  int top = 0;
  Handlers[parent] = [&](HWND h, UINT m, WPARAM, LPARAM, bool& handled) -> LRESULT {
    if (m != WM_PAINT) return 0;
    handled = true;
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    SetWindowPos(child, nullptr, 0, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    HBRUSH b = CreateSolidBrush(kRed);
    FillRect(dc, &ps.rcPaint, b);
    DeleteObject(b);
    EndPaint(h, &ps);
    return 0;
  };
  headless::ProcessMessages();
  ASSERT_EQ(At(headless::CaptureWindow(parent), 5, 5), kBlue);
  top = 50;
  InvalidateRect(parent, nullptr, TRUE);
  headless::ProcessMessages();
  TSurface s = headless::CaptureWindow(parent);
  EXPECT_EQ(At(s, 5, 5), kRed);
  EXPECT_EQ(At(s, 5, 55), kBlue);
}

// BeginPaint validates what was invalid when it was called; what is invalidated after it brings
// another WM_PAINT for just that area. A procedure that answers WM_PAINT without BeginPaint gets
// it once, not again and again.
TEST_F(Paint, WhatIsInvalidatedAfterBeginPaintIsPaintedNextAndAPaintWithoutBeginPaintComesOnce) {
  HWND w = Make(WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
  headless::ProcessMessages();
  std::vector<RECT> painted;
  Handlers[w] = [&](HWND h, UINT m, WPARAM, LPARAM, bool& handled) -> LRESULT {
    if (m != WM_PAINT) return 0;
    handled = true;
    const bool first = painted.empty();
    const RECT before{0, 0, 20, 20}, after{40, 40, 50, 50};
    if (first) InvalidateRect(h, &before, FALSE);
    PAINTSTRUCT ps;
    BeginPaint(h, &ps);
    painted.push_back(ps.rcPaint);
    if (first) InvalidateRect(h, &after, FALSE);
    EndPaint(h, &ps);
    return 0;
  };
  const RECT area{10, 10, 30, 30};
  InvalidateRect(w, &area, FALSE);
  headless::ProcessMessages();
  EXPECT_EQ(painted, (std::vector<RECT>{RECT{0, 0, 30, 30}, RECT{40, 40, 50, 50}}));
  RECT update;
  EXPECT_FALSE(GetUpdateRect(w, &update, FALSE));

  // Without BeginPaint, also when the procedure invalidates while it answers.
  for (const bool invalidates : {false, true}) {
    SCOPED_TRACE(invalidates ? "invalidating" : "silent");
    Handlers[w] = [&](HWND h, UINT m, WPARAM, LPARAM, bool& handled) -> LRESULT {
      if (m != WM_PAINT) return 0;
      handled = true;
      if (invalidates) InvalidateRect(h, &area, FALSE);
      return 0;
    };
    Clear();
    InvalidateRect(w, nullptr, FALSE);
    headless::ProcessMessages();
    EXPECT_EQ(Count(w, WM_PAINT), 1);
    EXPECT_FALSE(GetUpdateRect(w, &update, FALSE));
  }
}

TEST_F(Paint, NonClientAreaIsTheWindowsOwn) {
  HWND w = Make(WS_POPUP | WS_VISIBLE, 0, 0, 40, 30);
  Handlers[w] = [](HWND h, UINT m, WPARAM wp, LPARAM lp, bool& handled) -> LRESULT {
    if (m == WM_NCCALCSIZE) {
      handled = true;
      RECT* r = wp ? &reinterpret_cast<NCCALCSIZE_PARAMS*>(lp)->rgrc[0] : reinterpret_cast<RECT*>(lp);
      *r = {r->Left + 3, r->Top + 3, r->Right - 3, r->Bottom - 3};
      return 0;
    }
    if (m == WM_NCPAINT) {
      handled = true;
      HDC dc = GetWindowDC(h);
      HBRUSH b = CreateSolidBrush(kGreen);
      RECT r{0, 0, 40, 30};
      FillRect(dc, &r, b);  // the client area is not clipped out of a window DC
      DeleteObject(b);
      ReleaseDC(h, dc);
      return 0;
    }
    if (m == WM_NCHITTEST) {
      handled = true;
      LRESULT hit = DefWindowProc(h, m, wp, lp);
      return hit == HTCLIENT ? HTCLIENT : HTBORDER;
    }
    return 0;
  };
  SetWindowPos(w, nullptr, 0, 0, 0, 0, SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
  RECT c;
  GetClientRect(w, &c);
  EXPECT_EQ(c, (RECT{0, 0, 34, 24}));
  headless::ProcessMessages();
  TSurface s = headless::CaptureWindow(w);
  EXPECT_EQ(At(s, 1, 1), kGreen);
  EXPECT_EQ(At(s, 10, 10), RGB(255, 255, 255));  // the class brush erased the client area after
  EXPECT_EQ(SendMessage(w, WM_NCHITTEST, 0, MAKELPARAM(1, 1)), HTBORDER);
}

TEST_F(Paint, ClassicFrameOfABorderedWindow) {
  HWND w = Make(WS_POPUP | WS_VISIBLE | WS_BORDER, 0, 0, 6, 4);
  headless::ProcessMessages();
  TSurface s = headless::CaptureWindow(w);
  EXPECT_TRUE(MatchAsciiArt(s, {0, 0, 6, 4}, R"(
      ######
      #....#
      #....#
      ######)", {{'#', 0x000000}, {'.', 0xFFFFFF}}));
  std::string path = (std::filesystem::temp_directory_path() / ("orv-windowing-frame-" + std::to_string(::getpid()) + ".png")).string();
  EXPECT_TRUE(headless::SaveWindowPng(w, path));
  TSurface back;
  ASSERT_TRUE(ReadPng(path, back));
  EXPECT_EQ(back.Width(), 6);
  std::remove(path.c_str());
}

TEST_F(Paint, ScrollWindowMovesPixelsAndInvalidatesTheUncoveredStrip) {
  HWND w = Make(WS_POPUP | WS_VISIBLE, 0, 0, 50, 50);
  headless::ProcessMessages();
  HDC dc = GetDC(w);
  HBRUSH b = CreateSolidBrush(kRed);
  RECT r{0, 10, 50, 20};
  FillRect(dc, &r, b);
  DeleteObject(b);
  ReleaseDC(w, dc);
  RECT exposed;
  HRGN update = CreateRectRgn(0, 0, 0, 0);
  ScrollWindowEx(w, 0, -5, nullptr, nullptr, update, &exposed, SW_INVALIDATE);
  EXPECT_EQ(exposed, (RECT{0, 45, 50, 50}));
  TSurface s = headless::CaptureWindow(w);
  EXPECT_EQ(At(s, 5, 5), kRed);
  EXPECT_EQ(At(s, 5, 14), kRed);
  EXPECT_EQ(At(s, 5, 15), RGB(255, 255, 255));
  RECT pending;
  EXPECT_TRUE(GetUpdateRect(w, &pending, FALSE));
  EXPECT_EQ(pending, (RECT{0, 45, 50, 50}));
  DeleteObject(update);
}

TEST_F(Paint, PrintRendersFrameClientAndChildrenIntoAnyDC) {
  HWND w = Make(WS_POPUP | WS_BORDER, 0, 0, 40, 40);  // hidden: printing does not need the screen
  HWND child = MakeChild(w, 5, 5, 10, 10);
  Handlers[w] = [](HWND h, UINT m, WPARAM wp, LPARAM, bool& handled) -> LRESULT {
    if (m != WM_PRINTCLIENT) return 0;
    handled = true;
    HBRUSH b = CreateSolidBrush(kRed);
    RECT r{0, 0, 38, 38};
    FillRect(reinterpret_cast<HDC>(wp), &r, b);
    DeleteObject(b);
    return 0;
  };
  Handlers[child] = [](HWND h, UINT m, WPARAM wp, LPARAM, bool& handled) -> LRESULT {
    if (m != WM_PRINTCLIENT) return 0;
    handled = true;
    HBRUSH b = CreateSolidBrush(kBlue);
    RECT r{0, 0, 10, 10};
    FillRect(reinterpret_cast<HDC>(wp), &r, b);
    DeleteObject(b);
    return 0;
  };
  HDC screen = GetDC(nullptr);
  HDC mem = CreateCompatibleDC(screen);
  HBITMAP bmp = CreateCompatibleBitmap(screen, 40, 40);
  SelectObject(mem, bmp);
  ReleaseDC(nullptr, screen);
  SendMessage(w, WM_PRINT, reinterpret_cast<WPARAM>(mem), PRF_NONCLIENT | PRF_CLIENT | PRF_CHILDREN);
  EXPECT_EQ(GetPixel(mem, 0, 0) & 0xFFFFFF, 0x000000u);  // the frame
  EXPECT_EQ(GetPixel(mem, 2, 2), kRed);
  EXPECT_EQ(GetPixel(mem, 8, 8), kBlue);  // 1 + 5 + 2
  DeleteDC(mem);
  DeleteObject(bmp);
}

TEST_F(Paint, TheScreenComposesLayeredWindowsWithTheirOpacity) {
  HWND below = Make(WS_POPUP | WS_VISIBLE, 0, 0, 20, 20);
  HWND over = Make(WS_POPUP | WS_VISIBLE, 0, 0, 20, 20, nullptr, WS_EX_LAYERED);
  Handlers[below] = Filler(RGB(0, 0, 0));
  Handlers[over] = Filler(RGB(200, 100, 0));
  EXPECT_TRUE(SetLayeredWindowAttributes(over, 0, 128, LWA_ALPHA));
  headless::ProcessMessages();
  TSurface screen = headless::CaptureScreen();
  EXPECT_EQ(At(screen, 5, 5), RGB(100, 50, 0));
  EXPECT_EQ(At(screen, 500, 500), GetSysColor(COLOR_BACKGROUND));
  // Per-pixel alpha from a DC: a fully transparent image shows what lies below.
  HDC screenDC = GetDC(nullptr);
  HDC mem = CreateCompatibleDC(screenDC);
  HBITMAP bmp = CreateCompatibleBitmap(screenDC, 20, 20);
  SelectObject(mem, bmp);
  ReleaseDC(nullptr, screenDC);
  BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  SIZE size{20, 20};
  POINT zero{0, 0};
  PatBlt(mem, 0, 0, 20, 20, BLACKNESS);
  EXPECT_TRUE(UpdateLayeredWindow(over, nullptr, nullptr, &size, mem, &zero, 0, &blend, ULW_ALPHA));
  screen = headless::CaptureScreen();
  EXPECT_EQ(At(screen, 5, 5), RGB(0, 0, 0));
  DeleteDC(mem);
  DeleteObject(bmp);
}

// A window that leaves the layered windows is opaque again: its opacity and colour key go with the
// style, and the screen shows its own pixels over what lies below.
TEST_F(Paint, AWindowNoLongerLayeredCoversWhatLiesBelow) {
  HWND below = Make(WS_POPUP | WS_VISIBLE, 0, 0, 20, 20);
  HWND over = Make(WS_POPUP | WS_VISIBLE, 0, 0, 20, 20, nullptr, WS_EX_LAYERED);
  Handlers[below] = Filler(RGB(0, 0, 0));
  Handlers[over] = Filler(RGB(200, 100, 0));
  const struct {
    const char* Name;
    COLORREF Key;
    DWORD Flags;
    COLORREF Layered;
  } cases[] = {{"half opaque", 0, LWA_ALPHA, RGB(100, 50, 0)},
               {"colour key", RGB(200, 100, 0), LWA_COLORKEY, RGB(0, 0, 0)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    SetWindowLong(over, GWL_EXSTYLE, GetWindowLong(over, GWL_EXSTYLE) | WS_EX_LAYERED);
    EXPECT_TRUE(SetLayeredWindowAttributes(over, c.Key, 128, c.Flags));
    headless::ProcessMessages();
    EXPECT_EQ(At(headless::CaptureScreen(), 5, 5), c.Layered);
    SetWindowLong(over, GWL_EXSTYLE, GetWindowLong(over, GWL_EXSTYLE) & ~WS_EX_LAYERED);
    headless::ProcessMessages();
    EXPECT_EQ(At(headless::CaptureScreen(), 5, 5), RGB(200, 100, 0));
  }
}

// The screen DC is composed once and kept while nothing on the screen changes (every edit asks
// for one to measure its font); what a window paints, where it moves and whether it shows are
// changes, and the next screen DC shows them.
TEST_F(Paint, TheScreenDCShowsEachChangeOfTheScreen) {
  const COLORREF background = GetSysColor(COLOR_BACKGROUND) & 0xFFFFFF;
  HWND w = Make(WS_POPUP | WS_VISIBLE, 10, 10, 20, 20);
  Handlers[w] = Filler(kRed);
  headless::ProcessMessages();
  EXPECT_EQ(ScreenAt(15, 15), kRed);
  EXPECT_EQ(ScreenAt(50, 50), background);
  Handlers[w] = Filler(kBlue);
  InvalidateRect(w, nullptr, TRUE);
  headless::ProcessMessages();
  EXPECT_EQ(ScreenAt(15, 15), kBlue) << "painted";
  SetWindowPos(w, nullptr, 40, 40, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  headless::ProcessMessages();
  EXPECT_EQ(ScreenAt(15, 15), background) << "moved";
  EXPECT_EQ(ScreenAt(45, 45), kBlue) << "moved";
  ShowWindow(w, SW_HIDE);
  EXPECT_EQ(ScreenAt(45, 45), background) << "hidden";
  ShowWindow(w, SW_SHOWNOACTIVATE);
  headless::ProcessMessages();
  EXPECT_EQ(ScreenAt(45, 45), kBlue) << "shown";
  DestroyWindow(w);
  EXPECT_EQ(ScreenAt(45, 45), background) << "destroyed";
}

// A window sized again and again while it is hidden (as a form is while it is read) shows
// painted at its last size, the first time and after it was hidden and sized once more.
TEST_F(Paint, AWindowSizedWhileHiddenShowsPaintedAtItsLastSize) {
  const COLORREF background = GetSysColor(COLOR_BACKGROUND) & 0xFFFFFF;
  const UINT sizeOnly = SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE;
  HWND w = Make(WS_POPUP, 10, 10, 20, 20);
  Handlers[w] = Filler(kGreen);
  SetWindowPos(w, nullptr, 0, 0, 200, 30, sizeOnly);
  SetWindowPos(w, nullptr, 0, 0, 60, 50, sizeOnly);
  ShowWindow(w, SW_SHOWNOACTIVATE);
  headless::ProcessMessages();
  EXPECT_EQ(ScreenAt(10, 10), kGreen);
  EXPECT_EQ(ScreenAt(69, 59), kGreen) << "the last size's far corner";
  EXPECT_EQ(ScreenAt(70, 59), background);
  EXPECT_EQ(ScreenAt(69, 60), background);
  const TSurface* pixels = GetWindowSurface(w);
  ASSERT_NE(pixels, nullptr);
  EXPECT_EQ(pixels->Width(), 60);
  EXPECT_EQ(pixels->Height(), 50);

  ShowWindow(w, SW_HIDE);
  SetWindowPos(w, nullptr, 0, 0, 90, 30, sizeOnly);
  Handlers[w] = Filler(kBlue);
  ShowWindow(w, SW_SHOWNOACTIVATE);
  headless::ProcessMessages();
  EXPECT_EQ(ScreenAt(99, 39), kBlue) << "shown again, wider";
  EXPECT_EQ(ScreenAt(10, 45), background) << "shown again, lower";
}

// What a shown window draws on a DC it has not released yet is on the screen at once: a screen
// DC taken meanwhile shows it. A hidden window's DC puts nothing on the screen.
TEST_F(Paint, TheScreenDCShowsWhatAWindowDCStillOutHasDrawn) {
  const COLORREF background = GetSysColor(COLOR_BACKGROUND) & 0xFFFFFF;
  auto fill = [](HDC dc, COLORREF color) {
    HBRUSH b = CreateSolidBrush(color);
    RECT r{0, 0, 20, 20};
    FillRect(dc, &r, b);
    DeleteObject(b);
  };
  HWND shown = Make(WS_POPUP | WS_VISIBLE, 10, 10, 20, 20);
  HWND hidden = Make(WS_POPUP, 60, 10, 20, 20);
  headless::ProcessMessages();
  HDC hiddenDC = GetDC(hidden);
  fill(hiddenDC, kBlue);
  HDC dc = GetDC(shown);
  for (COLORREF color : {kRed, kBlue}) {
    fill(dc, color);
    EXPECT_EQ(ScreenAt(15, 15), color) << "drawn on a shown window, its DC out";
  }
  EXPECT_EQ(ScreenAt(65, 15), background) << "drawn on a hidden window";
  ReleaseDC(shown, dc);
  ReleaseDC(hidden, hiddenDC);
  EXPECT_EQ(ScreenAt(15, 15), kBlue) << "released";
  EXPECT_EQ(ScreenAt(65, 15), background) << "released, hidden";
}

TEST_F(Paint, TheCaretBlinksAndStaysOutOfPaintedPixels) {
  HWND w = Make(WS_POPUP | WS_VISIBLE, 0, 0, 40, 30);
  headless::ProcessMessages();
  ASSERT_TRUE(CreateCaret(w, nullptr, 2, 10));
  SetCaretPos(5, 5);
  ShowCaret(w);
  EXPECT_EQ(At(headless::CaptureWindow(w), 5, 5), RGB(0, 0, 0));  // white inverted
  headless::AdvanceTime(GetCaretBlinkTime());
  EXPECT_EQ(At(headless::CaptureWindow(w), 5, 5), RGB(255, 255, 255));
  headless::AdvanceTime(GetCaretBlinkTime());
  EXPECT_EQ(At(headless::CaptureWindow(w), 5, 5), RGB(0, 0, 0));
  // A paint does not paint over the caret: it is taken off first and put back after.
  Handlers[w] = Filler(kRed);
  InvalidateRect(w, nullptr, FALSE);
  headless::ProcessMessages();
  EXPECT_EQ(At(headless::CaptureWindow(w), 5, 5), RGB(0, 255, 255));  // red inverted
  HideCaret(w);
  EXPECT_EQ(At(headless::CaptureWindow(w), 5, 5), kRed);
  DestroyCaret();
  EXPECT_FALSE(ShowCaret(w));
}

TEST_F(Paint, SizableWindowsKeepToTheirMinimumAndMaximumTrackSizes) {
  HWND w = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200);
  Handlers[w] = [](HWND, UINT m, WPARAM, LPARAM lp, bool&) -> LRESULT {
    if (m == WM_GETMINMAXINFO) reinterpret_cast<MINMAXINFO*>(lp)->ptMinTrackSize = {200, 150};
    return 0;
  };
  MoveWindow(w, 0, 0, 50, 50, TRUE);
  RECT r;
  GetWindowRect(w, &r);
  EXPECT_EQ(r, (RECT{0, 0, 200, 150}));
}

// Only a sizing frame or a whole caption holds a window to the track sizes; a popup with a thin
// border (a hint window) is as small as it is made.
TEST_F(Paint, OnlySizableOrCaptionedWindowsKeepToTheMinimumTrackSize) {
  struct TCase {
    const char* name;
    DWORD style;
    RECT expected;
  };
  const TCase cases[] = {
      {"thin border", WS_POPUP | WS_BORDER, {0, 0, 40, 10}},
      {"dialog frame", WS_POPUP | WS_DLGFRAME, {0, 0, 40, 10}},
      {"caption", WS_POPUP | WS_CAPTION, {0, 0, 200, 150}},
      {"sizing frame", WS_POPUP | WS_THICKFRAME, {0, 0, 200, 150}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    HWND w = Make(c.style | WS_VISIBLE, 0, 0, 300, 200);
    Handlers[w] = [](HWND, UINT m, WPARAM, LPARAM lp, bool&) -> LRESULT {
      if (m == WM_GETMINMAXINFO) reinterpret_cast<MINMAXINFO*>(lp)->ptMinTrackSize = {200, 150};
      return 0;
    };
    MoveWindow(w, 0, 0, 40, 10, TRUE);
    RECT r;
    GetWindowRect(w, &r);
    EXPECT_EQ(r, c.expected);
  }
}

}  // namespace
}  // namespace orv::test
