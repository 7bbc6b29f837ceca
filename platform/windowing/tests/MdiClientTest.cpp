// The MDI client window and its children through the window interface: WM_MDICREATE and
// WM_MDIDESTROY, activation (WM_MDIACTIVATE to both children, WM_CHILDACTIVATE, a press on a
// child), maximizing and the frame's caption, minimized strips, tiling and cascading, the caption
// buttons' hit test, and the MDI keys.
#include "TestWindows.h"

#include <algorithm>

namespace orv::test {
namespace {

// Fixture for the MDI tests. Each test starts with a visible frame whose client area is covered by
// an MDI client window, and adds children through Create, which sends WM_MDICREATE as a program
// would. The helpers then ask the windows themselves for the active child, positions and titles,
// so the tests compare what the window interface reports. AnyHandler stands in for the window
// procedures: it hands each message to the default procedure that belongs to the kind of window,
// because activation, maximizing and the frame's caption are carried out there and in the client.
class MdiClient : public TWindowTest {
 protected:
  // The order matters: AnyHandler has to be in place before the first window is made, and the
  // frame has to exist before the client that is sized to it.
  void SetUp() override {
    TWindowTest::SetUp();
    // Frames answer through DefFrameProc, children through DefMDIChildProc.
    AnyHandler = [this](HWND window, UINT message, WPARAM wParam, LPARAM lParam, bool& handled) -> LRESULT {
      handled = true;
      // Only an MDI child's creation parameter points at an MDICREATESTRUCT. Without the style
      // test the cast would read some other window's parameter as one.
      if (message == WM_CREATE && (GetWindowLongPtr(window, GWL_EXSTYLE) & WS_EX_MDICHILD)) {
        auto* cs = reinterpret_cast<const CREATESTRUCT*>(lParam);
        CreatedWith = static_cast<const MDICREATESTRUCT*>(cs->lpCreateParams)->lParam;
      }
      // While the frame and then the client are being created, ClientWindow is still null, so the
      // frame's messages fall through to DefWindowProc until there is a client to pass to
      // DefFrameProc.
      if (window == FrameWindow && ClientWindow) return DefFrameProc(window, ClientWindow, message, wParam, lParam);
      if (GetWindowLongPtr(window, GWL_EXSTYLE) & WS_EX_MDICHILD) return DefMDIChildProc(window, message, wParam, lParam);
      return DefWindowProc(window, message, wParam, lParam);
    };
    FrameWindow = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 20, 600, 450, nullptr, 0, "Frame");
    CLIENTCREATESTRUCT create;
    // Children are numbered from here in the order they are created: the first gets 100, the
    // second 101.
    create.idFirstChild = 100;
    RECT area;
    GetClientRect(FrameWindow, &area);
    ClientWindow = CreateWindowEx(0, "MDICLIENT", nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0,
                                  area.Right, area.Bottom, FrameWindow, nullptr, nullptr, &create);
    ASSERT_NE(ClientWindow, nullptr);
  }

  // Creates a child through the client and runs the message queue before returning, so what the
  // creation left pending is dealt with before the test goes on. Position and size are in client
  // coordinates. The new child becomes the active one, so the last child created is active when a
  // test begins its own steps.
  HWND Create(const char* title, int x, int y, int cx = 200, int cy = 150, DWORD style = 0) {
    MDICREATESTRUCT mcs;
    mcs.szClass = "Rec";
    mcs.szTitle = title;
    mcs.x = x;
    mcs.y = y;
    mcs.cx = cx;
    mcs.cy = cy;
    mcs.style = style;
    mcs.lParam = 42;
    HWND child = reinterpret_cast<HWND>(SendMessage(ClientWindow, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&mcs)));
    headless::ProcessMessages();
    return child;
  }
  // The client writes the maximized state through lParam; the default null asks for the active
  // child alone. The result is null when no child is left.
  HWND Active(BOOL* maximized = nullptr) const {
    return reinterpret_cast<HWND>(SendMessage(ClientWindow, WM_MDIGETACTIVE, 0, reinterpret_cast<LPARAM>(maximized)));
  }
  // Turns the child's screen rectangle into client coordinates, the ones Create takes, so results
  // don't depend on where the frame stands. A child made at 10, 20 with the default 200 by 150
  // gives {10, 20, 210, 170}.
  TRect InClient(HWND child) const {
    RECT r;
    GetWindowRect(child, &r);
    MapWindowPoints(nullptr, ClientWindow, &r, 1);
    return r;
  }
  AnsiString FrameText() const {
    char text[128];
    GetWindowText(FrameWindow, text, sizeof text);
    return text;
  }
  TRect ClientArea() const {
    RECT r;
    GetClientRect(ClientWindow, &r);
    return r;
  }

  HWND FrameWindow = nullptr;
  HWND ClientWindow = nullptr;
  LPARAM CreatedWith = 0;  // the MDI record's lParam, as the last child created saw it
};

TEST_F(MdiClient, MdiCreateMakesAFramedVisibleChildThatBecomesActive) {
  HWND a = Create("A", 10, 20);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(GetParent(a), ClientWindow);
  const DWORD style = DWORD(GetWindowLongPtr(a, GWL_STYLE));
  // Create passed a style of 0, so the caption, sizing frame and buttons were added by the client.
  EXPECT_EQ(style & WS_OVERLAPPEDWINDOW, WS_OVERLAPPEDWINDOW);
  EXPECT_TRUE(style & WS_VISIBLE);
  EXPECT_TRUE(GetWindowLongPtr(a, GWL_EXSTYLE) & WS_EX_MDICHILD);
  EXPECT_EQ(GetWindowLongPtr(a, GWLP_ID), 100);
  EXPECT_EQ(InClient(a), (TRect{10, 20, 210, 170}));
  // The child's creation record points at the MDI record.
  EXPECT_EQ(CreatedWith, 42);
  char title[16];
  GetWindowText(a, title, sizeof title);
  EXPECT_STREQ(title, "A");
  EXPECT_EQ(Active(), a);
  EXPECT_EQ(GetFocus(), a);
  HWND b = Create("B", 40, 50);
  EXPECT_EQ(GetWindowLongPtr(b, GWLP_ID), 101);
  EXPECT_EQ(Active(), b);
}

TEST_F(MdiClient, ActivationTellsTheChildDeactivatedAndTheChildActivated) {
  HWND a = Create("A", 10, 20);
  HWND b = Create("B", 40, 50);
  // Creating the two children already sent activation messages; they are dropped so that the
  // counts below cover just the switch from b to a.
  Clear();
  SendMessage(ClientWindow, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(a), 0);
  EXPECT_EQ(Active(), a);
  const std::vector<TRecorded> toB = Recorded(b, WM_MDIACTIVATE);
  const std::vector<TRecorded> toA = Recorded(a, WM_MDIACTIVATE);
  ASSERT_EQ(toB.size(), 1u);
  ASSERT_EQ(toA.size(), 1u);
  // Both children get the same pair of handles, so a child learns which role it has by comparing
  // them with its own handle.
  for (const TRecorded& r : {toA[0], toB[0]}) {
    EXPECT_EQ(r.WParam, reinterpret_cast<WPARAM>(b));  // deactivated
    EXPECT_EQ(r.LParam, reinterpret_cast<LPARAM>(a));  // activated
  }
  EXPECT_EQ(Count(a, WM_CHILDACTIVATE), 1);
  // Messages keeps the order of arrival: b's caption is told to turn inactive before b hears of
  // the switch.
  EXPECT_EQ(Messages(b, {WM_NCACTIVATE, WM_MDIACTIVATE}), (std::vector<UINT>{WM_NCACTIVATE, WM_MDIACTIVATE}));
  EXPECT_EQ(GetFocus(), a);
  EXPECT_EQ(GetWindow(ClientWindow, GW_CHILD), a);  // in front
  // Activating the active child again tells nobody.
  Clear();
  SendMessage(ClientWindow, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(a), 0);
  // A null window counts the message over all windows, so neither child may have received it.
  EXPECT_EQ(Count(nullptr, WM_MDIACTIVATE), 0);
}

TEST_F(MdiClient, APressOnAChildOrItsCaptionActivatesIt) {
  HWND a = Create("A", 10, 20);
  // a spans 10 to 210 and b 300 to 500, so they don't overlap and each click lands on the child it
  // is meant for.
  HWND b = Create("B", 300, 20);
  HWND inside = MakeChild(a, 10, 10, 40, 30);
  ASSERT_EQ(Active(), b);
  RECT r;
  GetWindowRect(inside, &r);
  headless::Click(r.Left + 5, r.Top + 5);
  headless::ProcessMessages();
  EXPECT_EQ(Active(), a);
  // Activating the parent must not swallow the press: the inner window still gets its button
  // message.
  EXPECT_EQ(Count(inside, WM_LBUTTONDOWN), 1);
  GetWindowRect(b, &r);
  headless::Click(r.Left + 20, r.Top + 10);  // the caption
  headless::ProcessMessages();
  EXPECT_EQ(Active(), b);
}

TEST_F(MdiClient, AMaximizedChildFillsTheClientAndHandsItsStateOn) {
  HWND a = Create("A", 10, 20);
  HWND b = Create("B", 40, 50);
  SendMessage(ClientWindow, WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(b), 0);
  headless::ProcessMessages();
  BOOL maximized = FALSE;
  EXPECT_EQ(Active(&maximized), b);
  EXPECT_TRUE(maximized);
  EXPECT_TRUE(IsZoomed(b));
  RECT inner;
  GetClientRect(b, &inner);
  // It is the child's client area, not its window rectangle, that equals the MDI client's. The
  // frame and caption of a maximized child lie outside the visible part, which the mapped origin
  // at 0, 0 confirms.
  EXPECT_EQ(TRect(inner), ClientArea());
  POINT origin{0, 0};
  MapWindowPoints(b, ClientWindow, &origin, 1);
  EXPECT_EQ(origin.X, 0);
  EXPECT_EQ(origin.Y, 0);
  const std::vector<TRecorded> sizes = Recorded(b, WM_SIZE);
  ASSERT_FALSE(sizes.empty());
  // Creation sent sizes of its own, so the last one recorded is the one that tells of maximizing.
  EXPECT_EQ(sizes.back().WParam, SIZE_MAXIMIZED);
  EXPECT_EQ(FrameText(), "Frame - [B]");
  // It follows the client's size.
  SetWindowPos(ClientWindow, nullptr, 0, 0, 400, 300, SWP_NOZORDER | SWP_NOMOVE);
  GetClientRect(b, &inner);
  EXPECT_EQ(TRect(inner), ClientArea());
  // The next child activated is maximized in its place; the other one goes back.
  SendMessage(ClientWindow, WM_MDINEXT, 0, 0);
  EXPECT_EQ(Active(&maximized), a);
  EXPECT_TRUE(maximized);
  EXPECT_FALSE(IsZoomed(b));
  // Its place from before maximizing was kept: 40, 50 plus 200 by 150.
  EXPECT_EQ(InClient(b), (TRect{40, 50, 240, 200}));
  EXPECT_EQ(FrameText(), "Frame - [A]");
  // So is the one that takes over from a maximized child that goes.
  SendMessage(ClientWindow, WM_MDIDESTROY, reinterpret_cast<WPARAM>(a), 0);
  EXPECT_FALSE(IsWindow(a));
  EXPECT_EQ(Active(&maximized), b);
  EXPECT_TRUE(maximized);
  EXPECT_EQ(FrameText(), "Frame - [B]");
  // The frame's title set meanwhile is its own; the last child going leaves it alone.
  SetWindowText(FrameWindow, "Other");
  // The frame keeps its own title apart from the child's suffix; setting a new title replaces the
  // first part and the suffix is put on again.
  EXPECT_EQ(FrameText(), "Other - [B]");
  DestroyWindow(b);
  EXPECT_EQ(Active(), nullptr);
  EXPECT_EQ(FrameText(), "Other");
}

TEST_F(MdiClient, MinimizedChildrenLineUpAlongTheBottom) {
  HWND a = Create("A", 10, 20);
  HWND b = Create("B", 40, 50);
  // c stays restored throughout, so there is a child left that can be active while a and b are
  // minimized.
  HWND c = Create("C", 70, 80);
  ShowWindow(a, SW_MINIMIZE);
  ShowWindow(b, SW_MINIMIZE);
  EXPECT_TRUE(IsIconic(a));
  EXPECT_TRUE(IsWindowVisible(a));
  EXPECT_EQ(Recorded(a, WM_SIZE).back().WParam, SIZE_MINIMIZED);
  const TRect area = ClientArea();
  const TRect first = InClient(a), second = InClient(b);
  EXPECT_EQ(first.Left, 0);
  EXPECT_EQ(first.Bottom, area.Bottom);
  // Strips are laid from the left without a gap, each beginning where the one before ends.
  EXPECT_EQ(second.Left, first.Right);
  EXPECT_EQ(second.Bottom, area.Bottom);
  // Minimizing passes the activation to a child that is not minimized.
  EXPECT_EQ(Active(), c);
  // Restored, a strip goes back; arranging closes the gap it left.
  ShowWindow(a, SW_RESTORE);
  EXPECT_EQ(InClient(a), (TRect{10, 20, 210, 170}));
  EXPECT_EQ(Active(), a);
  SendMessage(ClientWindow, WM_MDIICONARRANGE, 0, 0);
  // b had stayed in the second place when a was restored; arranging moves it to the first.
  EXPECT_EQ(InClient(b).Left, 0);
  // The strips follow the client's bottom.
  SetWindowPos(ClientWindow, nullptr, 0, 0, 400, 300, SWP_NOZORDER | SWP_NOMOVE);
  EXPECT_EQ(InClient(b).Bottom, ClientArea().Bottom);
}

TEST_F(MdiClient, TileAndCascadeShareTheClientAmongTheRestoredChildren) {
  HWND a = Create("A", 10, 20);
  HWND b = Create("B", 40, 50);
  // Tiling starts from a maximized child on purpose: it has to be restored before it can be given
  // its share.
  SendMessage(ClientWindow, WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(b), 0);
  const TRect area = ClientArea();
  const int w = area.Width(), h = area.Height();
  struct TCase {
    WPARAM How;
    TRect Front, Back;
  };
  // The front child (the active one) takes the first place.
  const TCase cases[] = {{MDITILE_HORIZONTAL, {0, 0, w, h / 2}, {0, h / 2, w, h}},
                         {MDITILE_VERTICAL, {0, 0, w / 2, h}, {w / 2, 0, w, h}}};
  // Horizontal tiling stacks the children, vertical tiling puts them side by side. The last one
  // takes the odd pixel: a height of 401 would give 0 to 200 and 200 to 401.
  for (const TCase& t : cases) {
    SendMessage(ClientWindow, WM_MDITILE, t.How, 0);
    EXPECT_FALSE(IsZoomed(b));
    EXPECT_EQ(InClient(b), t.Front) << t.How;
    EXPECT_EQ(InClient(a), t.Back) << t.How;
  }
  SendMessage(ClientWindow, WM_MDICASCADE, 0, 0);
  // One step is the height of a caption and its frame, so each child behind still shows its
  // caption. With two children both are a step smaller than the client; the back one sits at the
  // origin, and the active one, a step further in, ends at the far corner.
  const int step = GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME);
  EXPECT_EQ(InClient(a), (TRect{0, 0, w - step, h - step}));
  EXPECT_EQ(InClient(b), (TRect{step, step, w, h}));
  EXPECT_EQ(FrameText(), "Frame");
}

TEST_F(MdiClient, TheCaptionButtonsOfAChildAnswerTheHitTestAndTheirClicks) {
  HWND a = Create("A", 10, 20);
  RECT r;
  GetWindowRect(a, &r);
  // The points are button centres, measured from the right edge: frame, a gap of 2, half a button.
  // There is another gap of 2 between close and maximize, none between maximize and minimize. With
  // a frame of 4 and buttons 16 wide, they would lie 14, 32 and 48 pixels from the edge.
  const int frame = GetSystemMetrics(SM_CXFRAME), bw = GetSystemMetrics(SM_CXSIZE) - 2;
  const int y = r.Top + frame + GetSystemMetrics(SM_CYCAPTION) / 2;
  const int closeX = r.Right - frame - 2 - bw / 2;
  const int maxX = closeX - bw - 2, minX = maxX - bw;
  auto hit = [&](int x) { return SendMessage(a, WM_NCHITTEST, 0, MAKELPARAM(x, y)); };
  EXPECT_EQ(hit(closeX), HTCLOSE);
  EXPECT_EQ(hit(maxX), HTMAXBUTTON);
  EXPECT_EQ(hit(minX), HTMINBUTTON);
  EXPECT_EQ(hit(minX - bw), HTCAPTION);
  headless::Click(maxX, y);
  headless::ProcessMessages();
  EXPECT_TRUE(IsZoomed(a));
  // A top-level window's caption keeps its one close button.
  GetWindowRect(FrameWindow, &r);
  const int topY = r.Top + frame + GetSystemMetrics(SM_CYCAPTION) / 2;
  // The same distance from the right edge as maxX on the child, but here the point belongs to the
  // caption.
  const int topMaxX = r.Right - frame - 2 - bw - 2 - bw / 2;
  EXPECT_EQ(SendMessage(FrameWindow, WM_NCHITTEST, 0, MAKELPARAM(topMaxX, topY)), HTCAPTION);
}

// A drag on a child's caption moves it inside the client (the mouse counts only inside the
// client), a drag on its frame's corner sizes it.
TEST_F(MdiClient, DraggingAChildsCaptionMovesItAndItsFrameSizesIt) {
  HWND a = Create("A", 10, 20);
  // A press on a caption or frame starts a loop that returns only when the button is released, so
  // the rest of the drag can't be written after it. The idle handler supplies it from inside that
  // loop: the move on its first turn, the release on the next.
  auto drag = [&](POINT from, POINT to) {
    headless::MouseMove(from.X, from.Y);
    headless::AdvanceTime(1000);
    bool moved = false;
    headless::SetIdleHandler([&] {
      // Without the capture the drag has not begun or is already over, and there is nothing to
      // feed.
      if (GetCapture() != a) return false;
      if (!moved) {
        moved = true;
        headless::MouseMove(to.X, to.Y);
      } else {
        headless::MouseUp();
      }
      return true;
    });
    headless::MouseDown();
    headless::ProcessMessages();
    // The handler refers to locals of this call, so it must not outlive it.
    headless::SetIdleHandler(nullptr);
    // If no drag began, the button is still down and would disturb the next one.
    if (GetAsyncKeyState(VK_LBUTTON) < 0) headless::MouseUp();
    headless::ProcessMessages();
  };
  auto caption = [&] {
    RECT r;
    GetWindowRect(a, &r);
    return POINT{r.Left + 40, r.Top + GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CYCAPTION) / 2};
  };
  POINT from = caption();
  drag(from, {from.X + 30, from.Y + 20});
  EXPECT_EQ(InClient(a), (TRect{40, 40, 240, 190}));
  EXPECT_EQ(Count(a, WM_ENTERSIZEMOVE), 1);
  EXPECT_EQ(Count(a, WM_EXITSIZEMOVE), 1);
  EXPECT_EQ(GetCapture(), nullptr);
  from = caption();
  POINT clientOrigin{0, 0};
  ClientToScreen(ClientWindow, &clientOrigin);
  drag(from, {from.X - 500, from.Y});
  // The pointer is held at the client's left edge, so the child moves by the distance to that edge
  // instead of 500. The grip is 40 into a child standing at 40, that is 80 from the edge, which
  // leaves the child's left at -40.
  EXPECT_EQ(InClient(a).Left, 40 + clientOrigin.X - from.X);
  const TRect before = InClient(a);
  RECT r;
  GetWindowRect(a, &r);
  // Two pixels inside the corner is on the sizing frame. Left and top stay, right and bottom
  // follow the pointer by 30 and 20.
  drag({r.Right - 2, r.Bottom - 2}, {r.Right + 28, r.Bottom + 18});
  EXPECT_EQ(InClient(a), (TRect{before.Left, before.Top, before.Right + 30, before.Bottom + 20}));
}

TEST_F(MdiClient, SystemCommandsOfAChildRunThroughItsProcedure) {
  HWND a = Create("A", 10, 20);
  HWND b = Create("B", 40, 50);
  SendMessage(b, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
  EXPECT_TRUE(IsZoomed(b));
  SendMessage(b, WM_SYSCOMMAND, SC_RESTORE, 0);
  EXPECT_FALSE(IsZoomed(b));
  SendMessage(b, WM_SYSCOMMAND, SC_MINIMIZE, 0);
  EXPECT_TRUE(IsIconic(b));
  EXPECT_EQ(Active(), a);
  // b was minimized a moment ago, and the cycle still reaches it.
  SendMessage(a, WM_SYSCOMMAND, SC_NEXTWINDOW, 0);
  EXPECT_EQ(Active(), b);
  SendMessage(b, WM_SYSCOMMAND, SC_PREVWINDOW, 0);
  EXPECT_EQ(Active(), a);
  SendMessage(a, WM_SYSCOMMAND, SC_CLOSE, 0);  // the default procedure destroys it
  EXPECT_FALSE(IsWindow(a));
  EXPECT_EQ(Active(), b);
}

TEST_F(MdiClient, TheMdiKeysCloseAndCycleTheActiveChild) {
  HWND a = Create("A", 10, 20);
  HWND b = Create("B", 40, 50);
  // The accelerator check comes first, as in a program's main loop; a key it takes is neither
  // translated nor dispatched.
  auto pump = [&] {
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE))
      if (!TranslateMDISysAccel(ClientWindow, &msg)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
      }
  };
  // The two flags are Shift and Ctrl: Ctrl+F6 goes to the next child, with Shift it goes back.
  headless::PressKey(VK_F6, false, true);
  pump();
  EXPECT_EQ(Active(), a);
  headless::PressKey(VK_F6, true, true);
  pump();
  EXPECT_EQ(Active(), b);
  headless::PressKey(VK_F6);  // without Ctrl it is the child's own key
  pump();
  EXPECT_EQ(Active(), b);
  int f6 = 0;
  for (const TRecorded& r : Recorded(b, WM_KEYDOWN)) f6 += r.WParam == WPARAM(VK_F6);
  // The two Ctrl+F6 presses never reached a child, so b has seen F6 once.
  EXPECT_EQ(f6, 1);
  headless::PressKey(VK_F4, false, true);
  pump();
  EXPECT_FALSE(IsWindow(b));
  EXPECT_EQ(Active(), a);
}

}  // namespace
}  // namespace orv::test
