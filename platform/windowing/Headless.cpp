// The headless backend: a 1024 x 768 screen without a display, input injected by tests, a
// clipboard kept in memory, and the pixels of windows as surfaces and PNG files.
#include "platform/windowing/Headless.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <thread>

#include "platform/drawing/GoldenImage.h"
#include "platform/runtime/AnsiString.h"
#include "platform/runtime/Exceptions.h"
#include "platform/windowing/UtilWindow.h"
#include "platform/windowing/WindowInternal.h"

namespace orv::win {

namespace {

// One instance of this lives for the whole run, and the functions in orv::headless read and write
// its fields directly. What one test sets therefore stays until Reset clears it.
class THeadlessBackend : public TWindowBackend {
 public:
  TRect ScreenBounds() override { return {0, 0, 1024, 768}; }
  TRect WorkArea() override { return ScreenBounds(); }
  // An idle handler takes precedence: its answer is returned at once, with no sleep and no clock
  // step. Without one, a negative timeout returns false, since nothing here could end an endless
  // wait. Otherwise the timeout passes in full: with a manual clock at 1000, a wait of 50 only
  // sets the clock to 1050.
  bool Wait(int timeoutMs) override {
    if (Idle) return Idle();
    if (timeoutMs < 0) return false;
    if (!S().ManualClock) std::this_thread::sleep_for(std::chrono::milliseconds(timeoutMs));
    else S().Clock += timeoutMs;
    return true;
  }
  // A test that feeds input while the program waits answers what the program shows.
  bool TakesInput() override { return bool(Idle); }
  bool SetClipboardText(const std::string& utf8) override {
    Clipboard = utf8;
    return true;
  }
  bool GetClipboardText(std::string& utf8) override {
    utf8 = Clipboard;
    return true;
  }

  int FrameInterval() override { return Frame; }
  // The pointer leads into Layout itself, so it must not be kept across SetKeyboardLayout or
  // Reset.
  const TKeyboardMap* KeyboardMap() override { return Layout ? &*Layout : nullptr; }

  std::function<bool()> Idle;
  std::string Clipboard;
  int Frame = 0;
  std::optional<TKeyboardMap> Layout;  // none: the layout cannot be read
};

THeadlessBackend& Headless() {
  static THeadlessBackend b;
  return b;
}

}  // namespace

TWindowBackend& HeadlessBackend() { return Headless(); }

}  // namespace orv::win

using namespace orv;
using namespace orv::win;

namespace orv::headless {

// The order matters: windows are destroyed first, while the state they rely on is still there, and
// the queues, timers and key states are cleared after that, so whatever the teardown leaves behind
// goes too.
void Reset(DWORD clock) {
  EnsureInit();
  TState& s = S();
  // Hooks of a finished test must not see the teardown.
  SetMessageBoxHandler(nullptr);
  SetSoundSink(nullptr);
  Headless().Idle = nullptr;
  Headless().Layout.reset();
  // Entries are only marked here; the chains are emptied once the windows are gone. The second
  // marking pass below catches hooks installed during the teardown.
  for (auto& chain : s.Hooks)
    for (auto& h : chain) h->Removed = true;
  // A fresh desktop has the program active. The program keeps its own flag from the activation
  // broadcast, so an earlier deactivation must be undone through the broadcast too, while the
  // program's windows still exist to hear it; otherwise the program stays inactive for good.
  if (!s.AppActive) SetAppActiveInternal(true, nullptr);
  std::vector<HWND> tops;
  GetTopLevelWindows(tops);
  for (HWND h : tops) DestroyWindow(h);
  // Message-only windows are gathered by a walk of their own. Handles are collected before the
  // first DestroyWindow, so the walk over s.Windows never runs while windows are being destroyed.
  std::vector<HWND> rest;
  for (auto& [k, w] : s.Windows)
    if (w.get() != s.Desktop && !w->Destroyed && w->MessageOnly) rest.push_back(w->Handle);
  for (HWND h : rest) DestroyWindow(h);
  s.Posted.clear();
  s.QuitPending = false;
  s.Input.clear();
  s.FollowingChars = TState::TFollowingChars::Typed;
  s.NeedPaint.clear();
  s.FrameOpen = s.FrameStarted = false;
  Headless().Frame = 0;
  s.Timers.clear();
  s.TimerHeap.clear();
  for (auto& chain : s.Hooks)
    for (auto& h : chain) h->Removed = true;
  for (auto& chain : s.Hooks) chain.clear();
  s.Focus = s.Active = s.Capture = nullptr;
  s.AppActive = true;
  std::fill(std::begin(s.KeyState), std::end(s.KeyState), BYTE(0));
  std::fill(std::begin(s.AsyncKeyState), std::end(s.AsyncKeyState), BYTE(0));
  s.CursorPos = {0, 0};
  s.Cursor = nullptr;
  s.CursorCount = 0;
  s.Track = {};
  s.LastDownMessage = 0;
  s.Current = MSG{};
  SetWindowBackend(nullptr);
  // Cleared a second time, because program code that runs while its windows are destroyed may have
  // set a handler again.
  Headless().Idle = nullptr;
  Headless().Clipboard.clear();
  ResetSystemSettings();
  SetMessageBoxHandler(nullptr);
  SetSoundSink(nullptr);
  if (OpenClipboard(nullptr)) {
    EmptyClipboard();
    CloseClipboard();
  }
  // Repeated after the clipboard calls, so the text ends up empty whatever they handed to the
  // backend.
  Headless().Clipboard.clear();
  SetManualClock(true, clock);
}

// ---- Input ------------------------------------------------------------------------------------

namespace {

// The event carries the cursor position as it is at the time of this call, not as it will be when
// the event is handled.
void Mouse(TInputKind kind, int button) {
  TInputEvent ev;
  ev.Kind = kind;
  ev.Pos = S().CursorPos;
  ev.Button = button;
  PostInputEvent(ev);
}

// A zero ch cannot tell "no character" from a real one, so hasChar says whether the event carries
// one.
void Key(TInputKind kind, int vk, bool extended, char ch = 0, bool hasChar = false) {
  TInputEvent ev;
  ev.Kind = kind;
  ev.VirtualKey = vk;
  ev.Extended = extended;
  ev.Char = ch;
  ev.HasChar = hasChar;
  PostInputEvent(ev);
}

}  // namespace

void MouseMove(int x, int y) {
  EnsureInit();
  TInputEvent ev;
  ev.Kind = TInputKind::MouseMove;
  ev.Pos = {x, y};
  PostInputEvent(ev);
}

void MouseDown(int button) { Mouse(TInputKind::MouseDown, button); }
void MouseUp(int button) { Mouse(TInputKind::MouseUp, button); }

void Click(int x, int y, int button) {
  MouseMove(x, y);
  MouseDown(button);
  MouseUp(button);
}

// No special event kind is used: two full clicks at the same point, with no clock step between
// them, form the pair.
void DoubleClick(int x, int y, int button) {
  Click(x, y, button);
  Click(x, y, button);
}

void Wheel(int delta) {
  TInputEvent ev;
  ev.Kind = TInputKind::Wheel;
  ev.Pos = S().CursorPos;
  ev.Delta = delta;
  PostInputEvent(ev);
}

void KeyDown(int virtualKey, bool extended) { Key(TInputKind::KeyDown, virtualKey, extended); }
void KeyUp(int virtualKey, bool extended) { Key(TInputKind::KeyUp, virtualKey, extended); }

// Modifiers go down before the key and come up after it in reverse order, so they are held for the
// whole key press. Unlike TypeText, no character is attached.
void PressKey(int virtualKey, bool shift, bool ctrl, bool alt) {
  if (shift) KeyDown(VK_SHIFT);
  if (ctrl) KeyDown(VK_CONTROL);
  if (alt) KeyDown(VK_MENU);
  KeyDown(virtualKey);
  KeyUp(virtualKey);
  if (alt) KeyUp(VK_MENU);
  if (ctrl) KeyUp(VK_CONTROL);
  if (shift) KeyUp(VK_SHIFT);
}

void SetKeyboardLayout(TKeyboardLayout layout) {
  switch (layout) {
    case TKeyboardLayout::Latin: Headless().Layout = UsKeyboardMap(); break;
    case TKeyboardLayout::Russian: Headless().Layout = RussianKeyboardMap(); break;
    default: Headless().Layout.reset(); break;
  }
}

// The map is copied, so the caller's object need not outlive the call.
void SetKeyboardLayout(const TKeyboardMap& map) { Headless().Layout = map; }

void TypeText(const AnsiString& text) {
  for (char ch : text) {
    SHORT scan = VkKeyScan(ch);
    // The low byte of the scan is the key and bit 0x100 is Shift: on a US layout 'A' gives 0x141,
    // key 0x41 with Shift. The test for -1 must come first, because -1 has every bit set and would
    // press Shift for a character that has no key.
    bool shift = scan != -1 && (scan & 0x100);
    int vk = scan == -1 ? VK_PACKET : (scan & 0xFF);
    if (shift) KeyDown(VK_SHIFT);
    Key(TInputKind::KeyDown, vk, false, ch, true);
    Key(TInputKind::KeyUp, vk, false);
    if (shift) KeyUp(VK_SHIFT);
  }
}

// Posts one Char event for each byte of the converted text, without key down or key up events.
void TypeUtf8(const std::string& utf8) {
  for (char ch : Utf8ToAnsi(utf8)) {
    TInputEvent ev;
    ev.Kind = TInputKind::Char;
    ev.Char = ch;
    PostInputEvent(ev);
  }
}

void SetAppActive(bool active, HWND window) {
  TInputEvent ev;
  ev.Kind = active ? TInputKind::AppActivate : TInputKind::AppDeactivate;
  if (active) ev.Window = window;
  PostInputEvent(ev);
}

// ---- Running ----------------------------------------------------------------------------------

void ProcessMessages() {
  MSG m;
  while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
    if (m.message == WM_QUIT) {
      // PeekMessage has already removed the quit, so it is posted again with its exit code for the
      // caller's own loop; AdvanceTime looks for it in QuitPending.
      PostQuitMessage(int(m.wParam));
      return;
    }
    TranslateMessage(&m);
    DispatchMessage(&m);
  }
  FlushPresent();
}

// Time moves from one due timer to the next instead of in one jump, so handlers see the clock at
// their own due time. From 1000 with 100 to pass and timers due at 1030 and 1090, messages are
// processed at 1000, 1030, 1090 and 1100.
void AdvanceTime(DWORD milliseconds) {
  TState& s = S();
  std::int64_t target = s.Clock + milliseconds;
  for (;;) {
    ProcessMessages();
    if (s.QuitPending) break;
    std::int64_t due = 0;
    bool any = false;
    for (auto& [k, t] : s.Timers)
      if (!any || t.Due < due) {
        due = t.Due;
        any = true;
      }
    // A timer due exactly at the target still gets its turn inside the loop.
    if (!any || due > target) break;
    // A due time may already lie in the past, and the clock must not run backwards.
    s.Clock = std::max(s.Clock, due);
  }
  s.Clock = std::max(s.Clock, target);
  ProcessMessages();
}

void SetIdleHandler(std::function<bool()> handler) { Headless().Idle = std::move(handler); }

void SetFrameInterval(int milliseconds) { Headless().Frame = milliseconds; }

// ---- Pixels -----------------------------------------------------------------------------------

namespace {

// Pixels come from the surface of the top-level window, so a child's rectangle is shifted into
// that window's coordinates. With the top-level window at (100, 50) and the child at (120, 90),
// copying starts at (20, 40).
TSurface Crop(TWnd* w, bool client) {
  TWnd* top = TopLevelOf(w);
  EnsureSurface(top);
  TPoint o = client ? ClientOrigin(w) : WindowOrigin(w);
  TPoint to = WindowOrigin(top);
  TRect r = client ? TRect{0, 0, w->Client.Width(), w->Client.Height()}
                   : TRect{0, 0, w->Rect.Width(), w->Rect.Height()};
  r = OffsetRectBy(r, o.X - to.X, o.Y - to.Y);
  TSurface out(r.Width(), r.Height());
  const TSurface& src = *top->Surface;
  for (int y = 0; y < r.Height(); ++y)
    for (int x = 0; x < r.Width(); ++x) {
      int sx = r.Left + x, sy = r.Top + y;
      // Parts that lie outside the top-level surface are skipped and keep the initial pixels of
      // the result, whose size stays that of the full window or client area.
      if (sx >= 0 && sy >= 0 && sx < src.Width() && sy < src.Height())
        out.SetPixel(x, y, src.Pixel(sx, sy));
    }
  return out;
}

}  // namespace

TSurface CaptureWindow(HWND window) {
  TWnd* w = FromHandle(window);
  return w ? Crop(w, false) : TSurface();
}

TSurface CaptureClient(HWND window) {
  TWnd* w = FromHandle(window);
  return w ? Crop(w, true) : TSurface();
}

// An unknown handle gives an empty surface, which makes this return false without writing a file.
bool SaveWindowPng(HWND window, const std::string& path) {
  TSurface s = CaptureWindow(window);
  return !s.IsEmpty() && WritePng(s, path, false);
}

TSurface CaptureScreen() {
  TSurface s;
  ComposeScreen(s);
  return s;
}

bool SaveScreenPng(const std::string& path) { return WritePng(CaptureScreen(), path, false); }

// The reference follows later changes of the clipboard; copy the string to compare before and
// after.
const std::string& DesktopClipboard() { return Headless().Clipboard; }

void SetDesktopClipboard(const std::string& utf8) { Headless().Clipboard = utf8; }

}  // namespace orv::headless
