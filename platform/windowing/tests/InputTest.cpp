// Mouse input, activation, focus and capture.
#include "TestWindows.h"

namespace orv::test {
namespace {

using Input = TWindowTest;

// Clicks a child of the inactive window and checks the whole message order, then what the messages
// carry. The click is only queued by headless::Click; ProcessMessages delivers it, which is why
// the log is cleared before both.
TEST_F(Input, AClickActivatesThroughMouseActivateAndSetsTheCursor) {
  HWND a = Make(WS_OVERLAPPED | WS_VISIBLE, 0, 0, 200, 200);
  HWND b = Make(WS_OVERLAPPED | WS_VISIBLE, 300, 0, 200, 200);
  HWND child = MakeChild(a, 10, 10, 50, 50);
  // Showing a new top-level window activates it, so b, made last, is active and the click on a has
  // an activation to move.
  EXPECT_EQ(GetActiveWindow(), b);
  Clear();
  headless::Click(30, 40);
  headless::ProcessMessages();
  EXPECT_EQ(GetActiveWindow(), a);
  // The focus goes to the top-level window, not to the pressed child: activation focuses the
  // window it activates, and this child does not call SetFocus for itself.
  EXPECT_EQ(GetFocus(), a);
  std::vector<std::pair<HWND, UINT>> got;
  // Hit tests, moves and the release are left out, so the comparison below covers only the order
  // of cursor, activation, focus and press messages.
  for (const TRecorded& r : Log)
    if (r.Message == WM_MOUSEACTIVATE || r.Message == WM_ACTIVATE || r.Message == WM_NCACTIVATE ||
        r.Message == WM_SETCURSOR || r.Message == WM_LBUTTONDOWN || r.Message == WM_KILLFOCUS ||
        r.Message == WM_SETFOCUS)
      got.push_back({r.Window, r.Message});
  // The press first asks the child (and through it the parent) for activation.
  std::vector<std::pair<HWND, UINT>> expected = {
      {child, WM_SETCURSOR},     {a, WM_SETCURSOR},   // the move, passed up by the default handling
      {child, WM_MOUSEACTIVATE}, {a, WM_MOUSEACTIVATE},
      {b, WM_NCACTIVATE},        {b, WM_ACTIVATE},    {a, WM_NCACTIVATE}, {a, WM_ACTIVATE},
      {b, WM_KILLFOCUS},         {a, WM_SETFOCUS},
      {child, WM_SETCURSOR},     {a, WM_SETCURSOR},   {child, WM_LBUTTONDOWN},
      {child, WM_SETCURSOR},     {a, WM_SETCURSOR}};
  // The cursor is asked for three times, each time by the child and then its parent: for the move,
  // the press and the release. Activation is complete before the press itself arrives.
  EXPECT_EQ(got, expected);
  auto act = Recorded(a, WM_ACTIVATE);
  // The low word tells how the window was activated, here by a click; LParam names the window that
  // lost the activation.
  EXPECT_EQ(LOWORD(act[0].WParam), WA_CLICKACTIVE);
  EXPECT_EQ(act[0].LParam, reinterpret_cast<LPARAM>(b));
  auto down = Recorded(child, WM_LBUTTONDOWN);
  POINT p{30, 40};
  ScreenToClient(child, &p);  // the overlapped window has a caption and a frame
  EXPECT_EQ(down[0].LParam, MAKELPARAM(p.X, p.Y));
  EXPECT_EQ(down[0].WParam, MK_LBUTTON);
  // Entry 0 belongs to the move and entry 1 to the press. LParam packs the hit code in the low
  // word and the mouse message that caused the request in the high word.
  auto sc = Recorded(child, WM_SETCURSOR);
  EXPECT_EQ(sc[1].LParam, MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN));
  // When the active window goes, the next window in the z-order takes over.
  DestroyWindow(a);
  EXPECT_EQ(GetActiveWindow(), b);
  EXPECT_EQ(GetFocus(), b);
}

// Both answers leave main active; they differ in whether the press still reaches the bar.
TEST_F(Input, NoActivateAnswersKeepTheActiveWindowAndEatingDropsTheClick) {
  HWND main = Make(WS_OVERLAPPED | WS_VISIBLE, 0, 0, 200, 200);
  HWND bar = Make(WS_POPUP | WS_VISIBLE, 300, 0, 100, 100, main);
  // Creating the visible bar activated it, so main has to be made active again before the clicks
  // can show that it stays so.
  SetActiveWindow(main);
  int answer = MA_NOACTIVATE;
  // The handler holds answer by reference, so the assignment further down changes its reply
  // without installing a new handler. It claims only WM_MOUSEACTIVATE.
  Handlers[bar] = [&](HWND, UINT m, WPARAM, LPARAM, bool& handled) -> LRESULT {
    handled = m == WM_MOUSEACTIVATE;
    return answer;
  };
  headless::Click(350, 50);
  Clear();
  headless::ProcessMessages();
  EXPECT_EQ(GetActiveWindow(), main);
  EXPECT_EQ(Count(bar, WM_LBUTTONDOWN), 1);
  answer = MA_NOACTIVATEANDEAT;
  headless::Click(350, 50);
  Clear();
  headless::ProcessMessages();
  EXPECT_EQ(Count(bar, WM_LBUTTONDOWN), 0);
  // Eating removes the press alone; the release is still delivered, so a window can get a
  // button-up with no button-down before it.
  EXPECT_EQ(Count(bar, WM_LBUTTONUP), 1);
}

// Compares a window of the fixture's class with one whose class lacks CS_DBLCLKS, then breaks the
// time and distance conditions one at a time.
TEST_F(Input, DoubleClicksNeedTheClassStyleTheTimeAndThePlace) {
  WNDCLASS wc{};
  wc.lpfnWndProc = TWindowTest::Proc;
  // The style stays zero from the initialiser, so windows of this class get a second
  // WM_LBUTTONDOWN where others get WM_LBUTTONDBLCLK.
  wc.lpszClassName = "NoDbl";
  RegisterClass(&wc);
  HWND dbl = Make(WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
  HWND plain = CreateWindowEx(0, "NoDbl", "", WS_POPUP | WS_VISIBLE, 200, 0, 100, 100, nullptr,
                              nullptr, nullptr, nullptr);
  headless::DoubleClick(50, 50);
  headless::DoubleClick(250, 50);
  headless::ProcessMessages();
  EXPECT_EQ(Messages(dbl, {WM_LBUTTONDOWN, WM_LBUTTONDBLCLK}),
            (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONDBLCLK}));
  EXPECT_EQ(Messages(plain, {WM_LBUTTONDOWN, WM_LBUTTONDBLCLK}),
            (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONDOWN}));
  Clear();
  headless::Click(50, 50);
  headless::ProcessMessages();
  // One millisecond past the limit separates the next press from the one before. The last press
  // follows without a clock step, so only its distance of 8 pixels keeps it from pairing.
  AdvanceClock(GetDoubleClickTime() + 1);
  headless::Click(50, 50);  // too late
  headless::Click(58, 50);  // too far
  headless::ProcessMessages();
  EXPECT_EQ(Count(dbl, WM_LBUTTONDBLCLK), 0);
}

TEST_F(Input, CaptureTakesAllMouseInputUntilReleased) {
  HWND a = Make(WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
  HWND b = Make(WS_POPUP | WS_VISIBLE, 200, 0, 100, 100);
  SetCapture(a);
  headless::MouseMove(250, 50);
  headless::ProcessMessages();
  auto moves = Recorded(a, WM_MOUSEMOVE);
  ASSERT_EQ(moves.size(), 1u);
  // The popup has no frame and sits at the screen origin, so its client coordinates equal screen
  // coordinates; x = 250 lies outside its width of 100, which shows that captured input is not
  // clipped to the window.
  EXPECT_EQ(moves[0].LParam, MAKELPARAM(250, 50));
  EXPECT_EQ(Count(b, WM_MOUSEMOVE), 0);
  // No WM_SETCURSOR is sent while the mouse is captured.
  EXPECT_EQ(Count(a, WM_SETCURSOR), 0);
  Clear();
  // SetCapture returns the previous holder, and that holder is told through WM_CAPTURECHANGED,
  // with the new one in LParam.
  EXPECT_EQ(SetCapture(b), a);
  EXPECT_EQ(Messages(a, {WM_CAPTURECHANGED}), (std::vector<UINT>{WM_CAPTURECHANGED}));
  EXPECT_EQ(Recorded(a, WM_CAPTURECHANGED)[0].LParam, reinterpret_cast<LPARAM>(b));
  // Destroying the capture window lets the capture go.
  DestroyWindow(b);
  EXPECT_EQ(GetCapture(), nullptr);
  SetCapture(a);
  Clear();
  // The default handling of WM_CANCELMODE releases the capture, which again notifies the window
  // that held it.
  SendMessage(a, WM_CANCELMODE, 0, 0);
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_EQ(Count(a, WM_CAPTURECHANGED), 1);
}

TEST_F(Input, WheelGoesToTheFocusAndUpTheParentChain) {
  HWND top = Make(WS_OVERLAPPED | WS_VISIBLE, 0, 0, 200, 200);
  HWND child = MakeChild(top, 0, 0, 50, 50);
  SetFocus(child);
  // The pointer rests outside the 50 x 50 child, so the child can get the wheel only because it
  // has the focus.
  headless::MouseMove(150, 150);
  headless::Wheel(-WHEEL_DELTA);
  Clear();
  headless::ProcessMessages();
  auto c = Recorded(child, WM_MOUSEWHEEL);
  ASSERT_EQ(c.size(), 1u);
  // The delta is the signed high word of WParam; -120 is one notch towards the user. LParam holds
  // the pointer in screen coordinates, unlike the client coordinates of button messages.
  EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(c[0].WParam), -120);
  EXPECT_EQ(c[0].LParam, MAKELPARAM(150, 150));
  // The child does not handle the wheel, so the default handling passes it to the parent.
  EXPECT_EQ(Count(top, WM_MOUSEWHEEL), 1);
  UINT lines = 0;
  SystemParametersInfo(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
  EXPECT_EQ(lines, 3u);
}

TEST_F(Input, MouseLeaveIsPostedWhenThePointerLeavesATrackedWindow) {
  HWND top = Make(WS_POPUP | WS_VISIBLE, 0, 0, 200, 200);
  HWND child = MakeChild(top, 0, 0, 50, 50);
  // The pointer has to be inside the child before tracking starts, otherwise the leave would be
  // reported straight away, as the end of this test shows.
  headless::MouseMove(10, 10);
  headless::ProcessMessages();
  TRACKMOUSEEVENT t;
  t.dwFlags = TME_LEAVE;
  t.hwndTrack = child;
  EXPECT_TRUE(TrackMouseEvent(&t));
  headless::MouseMove(20, 20);
  headless::ProcessMessages();
  EXPECT_EQ(Count(child, WM_MOUSELEAVE), 0);
  // This point is outside the child but still inside its parent: crossing into the parent counts
  // as leaving the child.
  headless::MouseMove(100, 100);
  headless::ProcessMessages();
  EXPECT_EQ(Count(child, WM_MOUSELEAVE), 1);
  headless::MouseMove(120, 120);
  headless::ProcessMessages();
  // Reporting a leave ends the tracking, so a program has to call TrackMouseEvent again for the
  // next one.
  EXPECT_EQ(Count(child, WM_MOUSELEAVE), 1);  // once
  // Tracking a window the pointer is not over reports the leave at once.
  t.hwndTrack = child;
  TrackMouseEvent(&t);
  headless::ProcessMessages();
  EXPECT_EQ(Count(child, WM_MOUSELEAVE), 2);
}

TEST_F(Input, ADisabledOwnerTakesNoClicksWhileItsModalWindowIsUp) {
  HWND owner = Make(WS_OVERLAPPED | WS_VISIBLE, 0, 0, 200, 200);
  HWND modal = Make(WS_POPUP | WS_VISIBLE, 300, 0, 100, 100, owner);
  EnableWindow(owner, FALSE);
  std::vector<TSoundEvent> sounds;
  SetSoundSink([&](const TSoundEvent& e) { sounds.push_back(e); });
  // The new popup took the activation when it was shown; giving it back to the owner lets the
  // click prove that it brings the popup forward.
  SetActiveWindow(owner);
  Clear();
  headless::Click(50, 50);
  headless::ProcessMessages();
  EXPECT_EQ(Count(owner, WM_LBUTTONDOWN), 0);
  EXPECT_EQ(GetActiveWindow(), modal);
  ASSERT_EQ(sounds.size(), 1u);
  EXPECT_TRUE(sounds[0].Beep);
}

TEST_F(Input, SetFocusRefusesADisabledWindowAndWhatLiesInsideOne) {
  HWND form = Make(WS_OVERLAPPED | WS_VISIBLE, 0, 0, 200, 200);
  HWND panel = MakeChild(form, 10, 10, 150, 150);
  HWND edit = MakeChild(panel, 10, 10, 50, 20);
  HWND other = Make(WS_OVERLAPPED | WS_VISIBLE, 300, 0, 200, 200);
  SetFocus(other);
  ASSERT_EQ(GetFocus(), other);
  // The log is cleared first and SetFocus is the first operand, so the checks after it see only
  // what that call caused. A refusal must return null, leave focus and activation with the other
  // window and send neither focus message.
  const auto refused = [&](HWND window) {
    Clear();
    const bool result = SetFocus(window) == nullptr && GetFocus() == other && GetActiveWindow() == other &&
                        Count(window, WM_SETFOCUS) == 0 && Count(other, WM_KILLFOCUS) == 0;
    return result;
  };
  // The form disabled: neither it nor anything inside it takes the focus or the activation.
  EnableWindow(form, FALSE);
  for (HWND window : {form, panel, edit}) EXPECT_TRUE(refused(window)) << window;
  EnableWindow(form, TRUE);
  // A disabled child refuses for itself and its own children, not for its parent.
  EnableWindow(panel, FALSE);
  for (HWND window : {panel, edit}) EXPECT_TRUE(refused(window)) << window;
  // A successful SetFocus returns the window that had the focus before, so each of these calls
  // also confirms the state left by the previous one.
  EXPECT_EQ(SetFocus(form), other);
  EXPECT_EQ(GetFocus(), form);
  EnableWindow(panel, TRUE);
  EXPECT_EQ(SetFocus(edit), form);
  EXPECT_EQ(GetFocus(), edit);
  // Focusing a child activates the top-level window it belongs to, not the child.
  EXPECT_EQ(GetActiveWindow(), form);
}

TEST_F(Input, AppActivationIsAnnouncedToEveryTopLevelWindow) {
  HWND a = Make(WS_OVERLAPPED | WS_VISIBLE, 0, 0, 100, 100);
  HWND hidden = Make(WS_POPUP, 0, 0, 10, 10);
  Clear();
  headless::SetAppActive(false);
  headless::ProcessMessages();
  EXPECT_EQ(GetActiveWindow(), nullptr);
  EXPECT_EQ(GetForegroundWindow(), nullptr);
  EXPECT_EQ(Messages(a, {WM_NCACTIVATE, WM_ACTIVATE, WM_ACTIVATEAPP, WM_KILLFOCUS}),
            (std::vector<UINT>{WM_NCACTIVATE, WM_ACTIVATE, WM_ACTIVATEAPP, WM_KILLFOCUS}));
  // WParam would name the window gaining the focus; it is zero because no window of this program
  // does.
  EXPECT_EQ(Recorded(a, WM_KILLFOCUS)[0].WParam, 0u);
  // The hidden popup was not active, yet it is told as well: WM_ACTIVATEAPP goes to top-level
  // windows whether visible or not.
  EXPECT_EQ(Count(hidden, WM_ACTIVATEAPP), 1);
  Clear();
  headless::SetAppActive(true);
  headless::ProcessMessages();
  EXPECT_EQ(GetActiveWindow(), a);
  EXPECT_EQ(Recorded(hidden, WM_ACTIVATEAPP)[0].WParam, WPARAM(TRUE));
}

TEST_F(Input, AChildOfTheDesktopShowsOnTopWithoutTakingTheActivation) {
  HWND main = Make(WS_OVERLAPPED | WS_VISIBLE, 0, 0, 300, 300);
  HWND sink = Make(WS_POPUP, 0, 0, 0, 0, nullptr, WS_EX_TOOLWINDOW);
  // The drop-down of a popup that does not capture the focus: made a child, then given to the
  // desktop.
  HWND dropDown = Make(WS_CHILD, 0, 0, 80, 60, sink, WS_EX_TOOLWINDOW);
  SetParent(dropDown, nullptr);
  EXPECT_EQ(GetAncestor(dropDown, GA_PARENT), GetDesktopWindow());
  // With SWP_NOSIZE the size stays 80 x 60, so the window covers x 50 to 130 and y 50 to 110. The
  // click at (60, 60) is inside it and also over main, so z-order decides who gets it.
  SetWindowPos(dropDown, HWND_TOPMOST, 50, 50, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  Clear();
  headless::Click(60, 60);
  headless::ProcessMessages();
  EXPECT_EQ(GetActiveWindow(), main);
  EXPECT_EQ(Count(dropDown, WM_LBUTTONDOWN), 1);
  EXPECT_EQ(WindowFromPoint({60, 60}), dropDown);
  TSurface screen = headless::CaptureScreen();
  // The mask keeps the three colour bytes, so only the colour of the drawn background is compared.
  EXPECT_EQ(PixelToColor(screen.Pixel(60, 60)) & 0xFFFFFF, GetSysColor(COLOR_WINDOW));
}

TEST_F(Input, TheCursorComesFromSetCursorAnswers) {
  WNDCLASS wc{};
  wc.lpfnWndProc = TWindowTest::Proc;
  wc.hCursor = LoadCursor(nullptr, IDC_IBEAM);
  wc.lpszClassName = "Beam";
  RegisterClass(&wc);
  HWND w = CreateWindowEx(0, "Beam", "", WS_POPUP | WS_VISIBLE | WS_THICKFRAME, 0, 0, 100, 100,
                          nullptr, nullptr, nullptr, nullptr);
  headless::MouseMove(50, 50);
  headless::ProcessMessages();
  EXPECT_EQ(GetCursor(), LoadCursor(nullptr, IDC_IBEAM));
  EXPECT_EQ(GetSystemCursorId(GetCursor()), 32513);
  // The hit code picks the cursor here: over the left frame the default handling answers with the
  // horizontal sizing arrow instead of the class cursor.
  headless::MouseMove(1, 50);  // the sizing frame
  headless::ProcessMessages();
  EXPECT_EQ(GetCursor(), LoadCursor(nullptr, IDC_SIZEWE));
  EXPECT_EQ(Recorded(w, WM_NCMOUSEMOVE).back().WParam, WPARAM(HTLEFT));
  // A cursor of the program's own, from masks, registered under its name.
  unsigned char andMask[32], xorMask[32] = {};
  for (int row = 0; row < 16; ++row) {
    andMask[2 * row] = 0x00;  // the left half is drawn (black) ...
    andMask[2 * row + 1] = 0xFF;  // ... the right half is transparent
  }
  HCURSOR own = CreateCursor(nullptr, 3, 4, 16, 16, andMask, xorMask);
  RegisterCursorResource("CX_DRAGCURSOR", own);
  // Looking the name up yields the very handle that was registered, not a copy.
  EXPECT_EQ(LoadCursor(GetModuleHandle(nullptr), "CX_DRAGCURSOR"), own);
  TSurface image;
  POINT hot;
  ASSERT_TRUE(GetCursorImage(own, image, hot));
  EXPECT_EQ(hot, (POINT{3, 4}));
  // Column 0 is in the drawn half, hence opaque black; column 15 is in the other half, hence fully
  // transparent.
  EXPECT_EQ(image.Pixel(0, 0), MakePixel(0, 0, 0, 255));
  EXPECT_EQ(image.Pixel(15, 0), 0u);
  EXPECT_TRUE(DestroyCursor(own));
}

// A press on a sizing part of a sizable window's frame sizes it with the mouse: the pressed edges
// follow, each rectangle offered as WM_SIZING first, between WM_ENTERSIZEMOVE and
// WM_EXITSIZEMOVE; a child answering a frame's edge sizes nothing, one answering the bottom-right
// corner (a size grip) sizes its top-level window; a window without a sizing frame stays.
TEST_F(Input, PressingAFramesSizingPartSizesTheWindowWithTheMouse) {
  struct TCase {
    const char* name;
    DWORD style;
    int hit;       // what the pressed window answers to WM_NCHITTEST
    bool onChild;  // the press lands on a child covering the client area
    RECT expected;
  };
  // The window lies at (100, 100), 200 x 150; the mouse moves by (+30, +20).
  const TCase cases[] = {
      {"left edge", WS_OVERLAPPEDWINDOW, HTLEFT, false, {130, 100, 300, 250}},
      {"top-right corner", WS_OVERLAPPEDWINDOW, HTTOPRIGHT, false, {100, 120, 330, 250}},
      {"bottom edge", WS_OVERLAPPEDWINDOW, HTBOTTOM, false, {100, 100, 300, 270}},
      {"bottom-right corner", WS_OVERLAPPEDWINDOW, HTBOTTOMRIGHT, false, {100, 100, 330, 270}},
      {"grip of a child", WS_OVERLAPPEDWINDOW, HTBOTTOMRIGHT, true, {100, 100, 330, 270}},
      {"edge of a child", WS_OVERLAPPEDWINDOW, HTRIGHT, true, {100, 100, 300, 250}},
      {"no sizing frame", WS_CAPTION | WS_SYSMENU, HTBOTTOMRIGHT, false, {100, 100, 300, 250}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    HWND top = Make(c.style | WS_VISIBLE, 100, 100, 200, 150);
    RECT client;
    GetClientRect(top, &client);
    HWND pressed = c.onChild ? MakeChild(top, 0, 0, client.Right, client.Bottom) : top;
    // The press always lands at (150, 150), well inside the window; this answer, not the place,
    // makes it count as an edge or a corner.
    Handlers[pressed] = [&c](HWND, UINT m, WPARAM, LPARAM, bool& handled) -> LRESULT {
      handled = m == WM_NCHITTEST;
      return c.hit;
    };
    Clear();
    headless::MouseMove(150, 150);
    headless::AdvanceTime(1000);
    int moves = 0;
    // Sizing runs its own message loop inside ProcessMessages, so the mouse has to be fed from the
    // idle handler. Capture by the top-level window is the sign that sizing is under way; without
    // it the handler returns false. The moves go to (165, 160) and (180, 170), then the button is
    // released.
    headless::SetIdleHandler([&] {
      if (GetCapture() != top) return false;
      if (moves < 2) {
        ++moves;
        headless::MouseMove(150 + 15 * moves, 150 + 10 * moves);
      } else {
        headless::MouseUp();
      }
      return true;
    });
    headless::MouseDown();
    headless::ProcessMessages();
    // The handler refers to locals of this loop pass, so it must be removed before they go out of
    // scope.
    headless::SetIdleHandler(nullptr);
    // Where no sizing starts, the idle handler never releases the button; it is released here so
    // that the next case does not begin with it down.
    if (GetAsyncKeyState(VK_LBUTTON) < 0) headless::MouseUp();
    headless::ProcessMessages();
    RECT r;
    GetWindowRect(top, &r);
    EXPECT_EQ(r, c.expected);
    EXPECT_EQ(GetCapture(), nullptr);
    const bool sized = c.expected.Right - c.expected.Left != 200 || c.expected.Bottom - c.expected.Top != 150 ||
                       c.expected.Left != 100 || c.expected.Top != 100;
    EXPECT_EQ(Count(top, WM_ENTERSIZEMOVE), sized ? 1 : 0);
    // One WM_SIZING for each of the two moves; the cases that keep their rectangle expect none of
    // the three messages.
    EXPECT_EQ(Count(top, WM_SIZING), sized ? 2 : 0);
    EXPECT_EQ(Count(top, WM_EXITSIZEMOVE), sized ? 1 : 0);
    DestroyWindow(top);
  }
}

// WM_SIZING may change the rectangle the window takes; Escape puts the window back as it was.
TEST_F(Input, SizingTakesTheWindowsAnswerToSizingAndEscapeUndoesIt) {
  HWND top = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 200, 150);
  Handlers[top] = [](HWND, UINT m, WPARAM wp, LPARAM lp, bool& handled) -> LRESULT {
    if (m == WM_NCHITTEST) {
      handled = true;
      return HTBOTTOMRIGHT;
    }
    if (m == WM_SIZING && wp == WPARAM(WMSZ_BOTTOMRIGHT)) {
      // Widths in steps of 25.
      auto* r = reinterpret_cast<RECT*>(lp);
      // Integer division rounds the width down: 240 / 25 * 25 gives 225. The sizing code takes the
      // rectangle written back through LParam, so the window gets this width rather than the one
      // the mouse asked for.
      r->Right = r->Left + (r->Right - r->Left) / 25 * 25;
    }
    return 0;
  };
  // Drags from (150, 150) to the given point in one move. With escape set it reads the window's
  // rectangle while sizing is still going on, then presses Escape; without it the returned
  // rectangle stays all zero.
  auto drag = [&](POINT to, bool escape) {
    headless::MouseMove(150, 150);
    headless::AdvanceTime(1000);
    bool moved = false;
    RECT during{};
    headless::SetIdleHandler([&] {
      if (GetCapture() != top) return false;
      if (!moved) {
        moved = true;
        headless::MouseMove(to.X, to.Y);
      } else if (escape) {
        GetWindowRect(top, &during);
        headless::PressKey(VK_ESCAPE);
        escape = false;
      } else {
        headless::MouseUp();
      }
      return true;
    });
    headless::MouseDown();
    headless::ProcessMessages();
    headless::SetIdleHandler(nullptr);
    // Escape ends the sizing with the button still down, so it is released here for the next drag.
    if (GetAsyncKeyState(VK_LBUTTON) < 0) headless::MouseUp();
    headless::ProcessMessages();
    return during;
  };
  drag({190, 160}, false);
  RECT r;
  GetWindowRect(top, &r);
  // The mouse moved by (+40, +10): the width of 240 is cut to 225, so right is 325, and the
  // height, which the handler leaves alone, grows from 150 to 160.
  EXPECT_EQ(r, (RECT{100, 100, 325, 260}));
  const RECT during = drag({250, 250}, true);
  // The second drag starts from the size left by the first and moves by (+100, +100). The width
  // becomes 325, already a multiple of 25, so right is 425 and bottom 360 until Escape restores
  // the earlier rectangle.
  EXPECT_EQ(during, (RECT{100, 100, 425, 360}));
  GetWindowRect(top, &r);
  EXPECT_EQ(r, (RECT{100, 100, 325, 260}));
}

}  // namespace
}  // namespace orv::test
