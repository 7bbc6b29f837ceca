// Thread hooks as the component library uses them: a call-window hook that swallows a sent
// message by subclassing the window for one message, a get-message hook that rewrites, mouse
// and keyboard hooks that discard, chains and re-entry.
#include "TestWindows.h"

namespace orv::test {
namespace {

using Hooks = TWindowTest;

HHOOK gHook = nullptr;
HHOOK gHook2 = nullptr;
HWND gSwallowFor = nullptr;
WNDPROC gSaved = nullptr;
std::vector<std::string> gTrace;

// Answers 1 without handling, after putting the window's own procedure back.
LRESULT SwallowOnce(HWND w, UINT, WPARAM, LPARAM) {
  SetWindowLongPtr(w, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(gSaved));
  return 1;
}

LRESULT CallWndHook(int code, WPARAM wParam, LPARAM lParam) {
  auto* cwp = reinterpret_cast<CWPSTRUCT*>(lParam);
  if (code == HC_ACTION && cwp->message == WM_NCACTIVATE && cwp->wParam == 0 && cwp->hwnd == gSwallowFor) {
    gSaved = reinterpret_cast<WNDPROC>(
        SetWindowLongPtr(cwp->hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&SwallowOnce)));
  }
  return CallNextHookEx(gHook, code, wParam, lParam);
}

TEST_F(Hooks, CallWindowHookSwallowsASentMessageAndLeavesTheProcedureIntact) {
  HWND form = Make(WS_OVERLAPPED | WS_VISIBLE, 0, 0, 100, 100);
  gSwallowFor = form;
  gHook = SetWindowsHookEx(WH_CALLWNDPROC, CallWndHook, nullptr, GetCurrentThreadId());
  ASSERT_NE(gHook, nullptr);
  Clear();
  EXPECT_EQ(SendMessage(form, WM_NCACTIVATE, 0, 0), 1);
  EXPECT_EQ(Count(form, WM_NCACTIVATE), 0);  // the window never saw it
  EXPECT_EQ(GetWindowLongPtr(form, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(&TWindowTest::Proc));
  SendMessage(form, WM_NCACTIVATE, 1, 0);
  EXPECT_EQ(Count(form, WM_NCACTIVATE), 1);
  // Posted and dispatched messages do not pass the call-window hook.
  gSwallowFor = nullptr;
  EXPECT_TRUE(UnhookWindowsHookEx(gHook));
  EXPECT_FALSE(UnhookWindowsHookEx(gHook));
}

LRESULT GetMsgHook(int code, WPARAM wParam, LPARAM lParam) {
  auto* m = reinterpret_cast<MSG*>(lParam);
  if (code == HC_ACTION && wParam == PM_REMOVE && m->message == WM_SYSKEYDOWN && m->wParam == 'Q')
    m->message = WM_NULL;
  return CallNextHookEx(gHook, code, wParam, lParam);
}

TEST_F(Hooks, GetMessageHookRewritesWhatTheQueueHandsOut) {
  HWND w = Make(WS_OVERLAPPED | WS_VISIBLE, 0, 0, 100, 100);
  SetFocus(w);
  gHook = SetWindowsHookEx(WH_GETMESSAGE, GetMsgHook, nullptr, GetCurrentThreadId());
  headless::PressKey('Q', false, false, true);
  headless::PressKey('W', false, false, true);
  Clear();
  headless::ProcessMessages();
  std::vector<WPARAM> sysKeys;
  for (const TRecorded& r : Recorded(w, WM_SYSKEYDOWN)) sysKeys.push_back(r.WParam);
  EXPECT_EQ(sysKeys, (std::vector<WPARAM>{VK_MENU, VK_MENU, 'W'}));
  UnhookWindowsHookEx(gHook);
}

LRESULT MouseHook(int code, WPARAM wParam, LPARAM lParam) {
  auto* m = reinterpret_cast<MOUSEHOOKSTRUCT*>(lParam);
  gTrace.push_back("mouse " + std::to_string(wParam) + " hit " + std::to_string(m->wHitTestCode));
  if (code == HC_ACTION && wParam == WM_RBUTTONDOWN) return 1;  // discarded
  return CallNextHookEx(gHook, code, wParam, lParam);
}

TEST_F(Hooks, MouseHookSeesTheTargetAndHitCodeAndMayDiscard) {
  HWND w = Make(WS_POPUP | WS_VISIBLE | WS_BORDER, 0, 0, 100, 100);
  gTrace.clear();
  gHook = SetWindowsHookEx(WH_MOUSE, MouseHook, nullptr, GetCurrentThreadId());
  headless::Click(50, 50, 1);
  headless::Click(0, 50, 0);  // on the border
  Clear();
  headless::ProcessMessages();
  EXPECT_EQ(Count(w, WM_RBUTTONDOWN), 0);
  EXPECT_EQ(Count(w, WM_RBUTTONUP), 1);
  EXPECT_EQ(Count(w, WM_NCLBUTTONDOWN), 1);
  std::vector<std::string> expected = {"mouse 512 hit 1", "mouse 516 hit 1", "mouse 517 hit 1",
                                       "mouse 160 hit 18", "mouse 161 hit 18", "mouse 162 hit 18"};
  EXPECT_EQ(gTrace, expected);
  // A discarded button press still counts as pressed in the key state.
  EXPECT_EQ(GetKeyState(VK_RBUTTON) & 0x8000, 0);
  UnhookWindowsHookEx(gHook);
}

struct THookedMouse {
  UINT Message;
  HWND Window;
  int Hit;
};
std::vector<THookedMouse> gHooked;
bool gTakeDisabledInput = false;
HWND gPostTo = nullptr;

// Takes what goes to a disabled window when asked to, posting a press it takes to `gPostTo`.
LRESULT DisabledInputHook(int code, WPARAM wParam, LPARAM lParam) {
  auto* m = reinterpret_cast<MOUSEHOOKSTRUCT*>(lParam);
  gHooked.push_back({UINT(wParam), m->hwnd, int(m->wHitTestCode)});
  LRESULT next = CallNextHookEx(gHook, code, wParam, lParam);
  const bool take = code == HC_ACTION && gTakeDisabledInput && int(m->wHitTestCode) == HTERROR;
  if (take && wParam == WM_NCLBUTTONDOWN && gPostTo) PostMessage(gPostTo, WM_USER, 0, 0);
  return take ? 1 : next;
}

TEST_F(Hooks, MouseHookSeesInputToADisabledWindowAsAnErrorHitFirst) {
  HWND owner = Make(WS_OVERLAPPED | WS_VISIBLE, 0, 0, 200, 200);
  HWND child = MakeChild(owner, 20, 20, 100, 100);
  HWND modal = Make(WS_POPUP | WS_VISIBLE, 300, 0, 100, 100, owner);
  EnableWindow(owner, FALSE);
  std::vector<TSoundEvent> sounds;
  SetSoundSink([&](const TSoundEvent& e) { sounds.push_back(e); });
  gHook = SetWindowsHookEx(WH_MOUSE, DisabledInputHook, nullptr, GetCurrentThreadId());
  POINT over{50, 50};
  ClientToScreen(child, &over);
  gPostTo = modal;
  for (bool take : {true, false}) {
    // Far enough apart not to pair into a double click.
    headless::AdvanceTime(GetDoubleClickTime() + 1);
    SetActiveWindow(owner);
    gTakeDisabledInput = take;
    gHooked.clear();
    sounds.clear();
    Clear();
    headless::MouseMove(over.X, over.Y);
    headless::MouseDown(0);
    headless::PressKey('A');
    headless::ProcessMessages();
    // A pressed button counts as down whether a hook took the press or it was dropped; what the
    // hook posted in its place comes out before the key pressed after it.
    EXPECT_NE(GetKeyState(VK_LBUTTON) & 0x8000, 0);
    std::vector<UINT> order;
    for (const TRecorded& r : Log)
      if (r.Message == WM_USER || r.Message == WM_KEYDOWN) order.push_back(r.Message);
    EXPECT_EQ(order, take ? (std::vector<UINT>{WM_USER, WM_KEYDOWN}) : (std::vector<UINT>{WM_KEYDOWN}));
    headless::MouseUp(0);
    headless::ProcessMessages();
    // Over the child of the disabled window the hooks see non-client messages of the window
    // itself with the error hit, the point in screen coordinates.
    std::vector<UINT> messages;
    for (const THookedMouse& h : gHooked) {
      messages.push_back(h.Message);
      EXPECT_EQ(h.Window, owner);
      EXPECT_EQ(h.Hit, HTERROR);
    }
    EXPECT_EQ(messages, (std::vector<UINT>{WM_NCMOUSEMOVE, WM_NCLBUTTONDOWN, WM_NCLBUTTONUP}));
    // Neither window gets any of it.
    for (HWND w : {owner, child})
      for (UINT m : {WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_NCMOUSEMOVE, WM_NCLBUTTONDOWN, WM_NCLBUTTONUP})
        EXPECT_EQ(Count(w, m), 0) << (take ? "taken " : "left ") << m;
    EXPECT_EQ(GetKeyState(VK_LBUTTON) & 0x8000, 0);
    if (take) {
      // Taken by the hook: no beep, and the enabled window it owns is not brought forward.
      EXPECT_TRUE(sounds.empty());
      EXPECT_EQ(GetActiveWindow(), owner);
    } else {
      // Left to the system: the press beeps and activates the enabled popup.
      ASSERT_EQ(sounds.size(), 1u);
      EXPECT_TRUE(sounds[0].Beep);
      EXPECT_EQ(GetActiveWindow(), modal);
    }
  }
  // Two quick presses pair into a double click, as they do on any non-client area.
  SetActiveWindow(owner);
  gTakeDisabledInput = true;
  headless::AdvanceTime(GetDoubleClickTime() + 1);
  gHooked.clear();
  headless::DoubleClick(over.X, over.Y);
  headless::ProcessMessages();
  std::vector<UINT> presses;
  for (const THookedMouse& h : gHooked)
    if (h.Message != WM_NCMOUSEMOVE) presses.push_back(h.Message);
  EXPECT_EQ(presses, (std::vector<UINT>{WM_NCLBUTTONDOWN, WM_NCLBUTTONUP, WM_NCLBUTTONDBLCLK, WM_NCLBUTTONUP}));
  // An enabled window's input reaches the hook with its own hit code as before.
  EnableWindow(owner, TRUE);
  gTakeDisabledInput = true;
  gHooked.clear();
  Clear();
  headless::Click(over.X, over.Y);
  headless::ProcessMessages();
  EXPECT_EQ(Count(child, WM_LBUTTONDOWN), 1);
  ASSERT_FALSE(gHooked.empty());
  EXPECT_EQ(gHooked.back().Window, child);
  EXPECT_EQ(gHooked.back().Hit, HTCLIENT);
  UnhookWindowsHookEx(gHook);
  SetSoundSink(nullptr);
  gPostTo = nullptr;
}

int gRemembered = 0;

// The shortcut pattern of the bars: a consumed key-down also swallows its key-up.
LRESULT KeyboardHook(int code, WPARAM wParam, LPARAM lParam) {
  bool up = (lParam & KF_UP_BIT) != 0;
  LRESULT consumed = 0;
  if (code == HC_ACTION) {
    if (up && int(wParam) == gRemembered) {
      gRemembered = 0;
      consumed = 1;
    } else if (!up && wParam == 'C' && GetKeyState(VK_CONTROL) < 0) {
      gRemembered = int(wParam);
      consumed = 1;
    }
  }
  LRESULT next = CallNextHookEx(gHook, code, wParam, lParam);
  return consumed ? 1 : next;
}

TEST_F(Hooks, KeyboardHookConsumesKeysBeforeTheFocusedWindow) {
  HWND w = Make(WS_OVERLAPPED | WS_VISIBLE, 0, 0, 100, 100);
  SetFocus(w);
  gHook = SetWindowsHookEx(WH_KEYBOARD, KeyboardHook, nullptr, GetCurrentThreadId());
  headless::PressKey('C', false, true);
  headless::PressKey('V', false, true);
  Clear();
  headless::ProcessMessages();
  std::vector<WPARAM> keys;
  for (const TRecorded& r : Log)
    if (r.Message == WM_KEYDOWN || r.Message == WM_KEYUP) keys.push_back(r.WParam);
  EXPECT_EQ(keys, (std::vector<WPARAM>{VK_CONTROL, VK_CONTROL, VK_CONTROL, 'V', 'V', VK_CONTROL}));
  EXPECT_EQ(Count(w, WM_CHAR), 1);  // Ctrl+V only
  UnhookWindowsHookEx(gHook);
}

LRESULT Outer(int code, WPARAM wParam, LPARAM lParam) {
  gTrace.push_back("outer");
  return CallNextHookEx(gHook2, code, wParam, lParam);
}

LRESULT Inner(int code, WPARAM wParam, LPARAM lParam) {
  auto* cwp = reinterpret_cast<CWPSTRUCT*>(lParam);
  gTrace.push_back("inner " + std::to_string(cwp->message));
  if (cwp->message == WM_USER) {
    // A hook that opens a modal loop: its messages pass the hooks again.
    SendMessage(cwp->hwnd, WM_USER + 1, 0, 0);
    PostMessage(cwp->hwnd, WM_USER + 2, 0, 0);
    MSG m;
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&m);
    UnhookWindowsHookEx(gHook2);  // removing itself while it runs
  }
  return CallNextHookEx(gHook, code, wParam, lParam);
}

TEST_F(Hooks, ChainsRunNewestFirstAndMayBeReentered) {
  HWND w = Make(WS_POPUP, 0, 0, 10, 10);
  gTrace.clear();
  gHook = SetWindowsHookEx(WH_CALLWNDPROC, Inner, nullptr, GetCurrentThreadId());
  gHook2 = SetWindowsHookEx(WH_CALLWNDPROC, Outer, nullptr, GetCurrentThreadId());
  Clear();
  SendMessage(w, WM_USER, 0, 0);
  std::vector<std::string> expected = {"outer", "inner 1024", "outer", "inner 1025"};
  EXPECT_EQ(gTrace, expected);
  EXPECT_EQ(Messages(w), (std::vector<UINT>{WM_USER + 1, WM_USER + 2, WM_USER}));
  gTrace.clear();
  SendMessage(w, WM_USER + 3, 0, 0);
  EXPECT_EQ(gTrace, (std::vector<std::string>{"inner 1027"}));
  UnhookWindowsHookEx(gHook);
  EXPECT_EQ(SetWindowsHookEx(WH_CBT, Outer, nullptr, 0), nullptr);  // kinds the system lacks
}

}  // namespace
}  // namespace orv::test
