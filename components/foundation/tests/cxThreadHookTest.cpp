// The thread-hook pair of the base unit: one hook per variable, removed and cleared once.
#include <gtest/gtest.h>

#include "components/foundation/cxClasses.h"
#include "platform/runtime/Exceptions.h"
#include "platform/windowing/Headless.h"
#include "platform/windowing/User.h"

namespace {

int gCalls = 0;
HHOOK gHook = nullptr;

// The handle lives in a file-level variable because the procedure needs it to pass the call on;
// the count rises before that, so it records calls to this hook alone.
LRESULT CountingHook(int code, WPARAM wParam, LPARAM lParam) {
  ++gCalls;
  return CallNextHookEx(gHook, code, wParam, lParam);
}

LRESULT Procedure(HWND w, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProc(w, message, wParam, lParam);
}

TEST(cxThreadHooks, InstallRefusesASecondHookAndRemoveClearsTheVariable) {
  orv::headless::Reset();
  WNDCLASS wc{};
  wc.lpfnWndProc = &Procedure;
  wc.lpszClassName = "cxThreadHookTest";
  RegisterClass(&wc);
  HWND w = CreateWindowEx(0, "cxThreadHookTest", "", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr,
                          nullptr, nullptr);
  ASSERT_NE(w, nullptr);

  gCalls = 0;
  InstallThreadHook(gHook, WH_CALLWNDPROC, &CountingHook);
  ASSERT_NE(gHook, nullptr);
  const HHOOK installed = gHook;
  // The refusal must come before the variable is written, as the check after the block expects the
  // first handle to be still there.
  try {
    InstallThreadHook(gHook, WH_CALLWNDPROC, &CountingHook);
    ADD_FAILURE() << "a second hook in one variable is refused";
  } catch (const EAssertionFailed& e) {
    EXPECT_EQ(e.GetMessage(), "Assertion failure (cxClasses, line 2662)");
  }
  EXPECT_EQ(gHook, installed);

  // A WH_CALLWNDPROC hook sees sent messages, and SendMessage returns only after delivery, so the
  // count can be read at once.
  SendMessage(w, WM_USER, 0, 0);
  EXPECT_EQ(gCalls, 1);  // one hook, called once

  RemoveThreadHook(gHook);
  EXPECT_EQ(gHook, nullptr);
  RemoveThreadHook(gHook);  // a cleared variable is left alone
  // The same message as before now leaves the count at 1, which shows the hook itself is gone, not
  // just its handle.
  SendMessage(w, WM_USER, 0, 0);
  EXPECT_EQ(gCalls, 1);
  DestroyWindow(w);
  orv::headless::Reset();
}

}  // namespace
