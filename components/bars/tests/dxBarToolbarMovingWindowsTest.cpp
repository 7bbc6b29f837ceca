// The windows of a toolbar while the user drags it on the headless desktop: one drag that
// crosses between docks and the desktop several times makes a single second window and switches
// between the two, the drop (or Escape) keeps only the window in use, in its place; an edit's
// in-place window is down during the move and works after it; a toolbar whose bar is freed in
// the middle of its move leaves no window behind.

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "components/bars/dxBar.h"
#include "components/bars/dxBarEdit.h"
#include "components/bars/tests/BarManagerFixture.h"
#include "platform/controls/Forms.h"
#include "platform/controls/tests/support/HeadlessFormTest.h"
#include "platform/windowing/Headless.h"
#include "platform/windowing/Messages.h"
#include "platform/windowing/User.h"

namespace moving_windows_test {

// Every toolbar window made while the hook is on.
std::vector<HWND> gToolbarWindowsMade;
HHOOK gCreationHook = nullptr;

LRESULT NoteToolbarCreation(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HC_ACTION) {
    const auto* message = reinterpret_cast<const CWPSTRUCT*>(lParam);
    if (message->message == WM_NCCREATE) {
      const auto* create = reinterpret_cast<const CREATESTRUCT*>(message->lParam);
      if (create && create->lpszClass && std::strcmp(create->lpszClass, "TdxBarControl") == 0)
        gToolbarWindowsMade.push_back(message->hwnd);
    }
  }
  return CallNextHookEx(gCreationHook, code, wParam, lParam);
}

// What the toolbar looked like each time the move loop waited for the next mouse move.
struct TMoveSnapshot {
  TdxBarDockingStyle Style;
  HWND Window;
};

class ToolbarMovingWindowsTest : public BarFormTest {
 protected:
  ToolbarMovingWindowsTest() : BarFormTest({100, 100, 400, 260}) {}

  void SetUp() override {
    BarFormTest::SetUp();
    Manager->SetStyle(bmsOffice11);
    // A floating toolbar docks as soon as the pointer comes near a dock.
    Manager->SetWaitForDockingTime(0);
    gToolbarWindowsMade.clear();
  }
  void TearDown() override {
    orv::headless::SetIdleHandler(nullptr);
    StopCounting();
    BarFormTest::TearDown();
  }

  void StartCounting() {
    gToolbarWindowsMade.clear();
    gCreationHook = SetWindowsHookEx(WH_CALLWNDPROC, &NoteToolbarCreation, nullptr, GetCurrentThreadId());
  }
  void StopCounting() {
    if (gCreationHook) UnhookWindowsHookEx(gCreationHook);
    gCreationHook = nullptr;
  }

  static TdxBarControl* WindowOf(TdxBar* bar) { return dynamic_cast<TdxBarControl*>(bar->GetControl()); }
  static TRect ScreenRect(HWND window) {
    RECT r{};
    GetWindowRect(window, &r);
    return TRect{r.Left, r.Top, r.Right, r.Bottom};
  }
  TPoint FormPoint(Integer x, Integer y) {
    POINT p{x, y};
    ClientToScreen(Form->GetHandle(), &p);
    return TPoint{p.X, p.Y};
  }
  // Where a press drags the toolbar: a docked one's grip, a floating one's caption.
  static TPoint GrabPoint(TdxBarControl* window) {
    const TRect r = ScreenRect(window->GetHandle());
    if (window->GetDockingStyle() == dsNone) {
      const TRect caption = window->GetCaptionRect();
      return TPoint{r.Left + caption.Left + 8, r.Top + (caption.Top + caption.Bottom) / 2};
    }
    return window->IsVertical() ? TPoint{(r.Left + r.Right) / 2, r.Top + 4} : TPoint{r.Left + 4, (r.Top + r.Bottom) / 2};
  }
  // Presses at `from` and moves through `path` inside the move loop; before each move (and
  // before the end) `look` runs. The loop ends by a release, or by Escape when asked. Whether
  // the loop took every step is returned.
  static Boolean Drag(const TPoint& from, const std::vector<TPoint>& path, const std::function<void()>& look,
                      Boolean endByEscape = false) {
    std::deque<std::function<void()>> steps;
    for (const TPoint& p : path)
      steps.push_back([p, look] {
        look();
        orv::headless::MouseMove(p.X, p.Y);
      });
    steps.push_back([look, endByEscape] {
      look();
      if (endByEscape)
        orv::headless::KeyDown(VK_ESCAPE);
      else
        orv::headless::MouseUp();
    });
    PressAndRunLoopSteps(from, steps);
    if (endByEscape) {
      orv::headless::KeyUp(VK_ESCAPE);
      orv::headless::MouseUp();
      orv::headless::ProcessMessages();
    }
    return steps.empty();
  }
};


// Four crossings in one drag: the window the toolbar had and one more made when the move starts,
// taken up in turn; the drop (or Escape) keeps the one in use in the place it took and destroys
// the other.
TEST_F(ToolbarMovingWindowsTest, ADragAcrossDocksAndTheDesktopSwitchesBetweenTwoWindowsAndKeepsOne) {
  const struct {
    const char* Name;
    TdxBarDockingStyle Start;
    // Client points of the form the pointer goes through (a negative y counts from the bottom).
    std::vector<TPoint> Path;
    std::vector<TdxBarDockingStyle> Styles;
    Boolean EndByEscape;
  } cases[] = {
      {"docked at the top, dropped at the bottom", dsTop, {{200, 140}, {2, 120}, {200, 150}, {120, -3}},
       {dsTop, dsNone, dsLeft, dsNone, dsBottom}, false},
      {"floating, dropped on the desktop", dsNone, {{60, 2}, {200, 140}, {120, -3}, {210, 130}},
       {dsNone, dsTop, dsNone, dsBottom, dsNone}, false},
      {"docked at the top, Escape at the left", dsTop, {{200, 140}, {2, 120}},
       {dsTop, dsNone, dsLeft}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TdxBar* bar = AddTestToolbar(Manager, Form.get(), c.Name, dsNone, 3);
    bar->SetFloatLeft(Form->GetLeft() + 120);
    bar->SetFloatTop(Form->GetTop() + 120);
    bar->SetDockingStyle(c.Start);
    Show();
    TdxBarControl* toolbar = WindowOf(bar);
    ASSERT_NE(toolbar, nullptr);
    ASSERT_EQ(toolbar->GetDockingStyle(), c.Start);
    const HWND original = toolbar->GetHandle();

    std::vector<TPoint> path;
    for (const TPoint& p : c.Path) path.push_back(FormPoint(p.X, p.Y < 0 ? Form->GetClientHeight() + p.Y : p.Y));
    std::vector<TMoveSnapshot> seen;
    StartCounting();
    const Boolean whole = Drag(GrabPoint(toolbar), path, [&] {
      seen.push_back(TMoveSnapshot{toolbar->GetDockingStyle(), toolbar->HandleAllocated() ? toolbar->GetHandle() : nullptr});
    }, c.EndByEscape);
    StopCounting();
    orv::headless::ProcessMessages();
    ASSERT_TRUE(whole) << "the loop ended before the script did";

    // The crossings took place, in two windows: the original and the one made at the start.
    std::vector<TdxBarDockingStyle> styles;
    std::set<HWND> windows;
    for (const TMoveSnapshot& s : seen) {
      styles.push_back(s.Style);
      windows.insert(s.Window);
    }
    EXPECT_EQ(styles, c.Styles);
    ASSERT_EQ(gToolbarWindowsMade.size(), 1u);
    EXPECT_EQ(windows, (std::set<HWND>{original, gToolbarWindowsMade[0]}));

    // One window is left, the one in use, of the kind the last style needs.
    ASSERT_EQ(WindowOf(bar), toolbar);
    EXPECT_FALSE(toolbar->IsMoving());
    const HWND final = toolbar->GetHandle();
    const TdxBarDockingStyle last = c.Styles.back();
    EXPECT_EQ(final, (last == dsNone) == (c.Start == dsNone) ? original : gToolbarWindowsMade[0]);
    for (HWND w : windows) EXPECT_EQ(IsWindow(w) != 0, w == final);
    EXPECT_TRUE(IsWindowVisible(final));
    EXPECT_EQ(bar->GetDockingStyle(), last);
    EXPECT_EQ(toolbar->GetDockingStyle(), last);
    const LONG style = GetWindowLong(final, GWL_STYLE);
    if (last == dsNone) {
      EXPECT_TRUE(style & WS_POPUP);
      EXPECT_EQ(toolbar->GetParent(), nullptr);
      // Under the pointer, where the bar now says it floats.
      const TRect r = ScreenRect(final);
      const TPoint end = path.back();
      EXPECT_TRUE(end.X >= r.Left && end.X < r.Right && end.Y >= r.Top && end.Y < r.Bottom);
      EXPECT_EQ(bar->GetFloatLeft(), r.Left);
      EXPECT_EQ(bar->GetFloatTop(), r.Top);
    } else {
      EXPECT_TRUE(style & WS_CHILD);
      TdxDockControl* site = Manager->GetBars()->GetDockControl(last);
      EXPECT_EQ(toolbar->GetParent(), site);
      EXPECT_EQ(::GetParent(final), site->GetHandle());
      TdxDockCol* col = site->FindCol(toolbar);
      ASSERT_NE(col, nullptr);
      EXPECT_EQ(bar->GetDockedDockingStyle(), last);
      EXPECT_EQ(bar->GetRow(), site->IndexOfRow(col->GetRow()));
    }
    // The loop is over: the pointer no longer moves the toolbar.
    const TRect before = ScreenRect(final);
    orv::headless::MouseMove(path.back().X + 30, path.back().Y + 20);
    orv::headless::ProcessMessages();
    EXPECT_EQ(ScreenRect(final), before);
    bar->Free();
  }
}

// The edit's window stands in the toolbar's window: it is down while the toolbar changes windows
// and made again, in the window kept, when the move ends; typing into it still reaches the item.
TEST_F(ToolbarMovingWindowsTest, AnEditsInPlaceWindowIsDownDuringTheMoveAndWorksAfterIt) {
  Manager->BeginUpdate();
  TdxBar* bar = Manager->AddToolbar(false);
  bar->SetCaption("Edits");
  auto* edit = new TdxBarEdit(Form.get());
  edit->SetParentComponent(Manager);
  edit->SetCaption("Town");
  edit->SetWidth(90);
  bar->GetLinks()->AddItem(edit);
  bar->SetOneOnRow(true);
  bar->SetDockingStyle(dsTop);
  bar->SetVisible(true);
  Manager->EndUpdate();
  Show();
  TdxBarControl* toolbar = WindowOf(bar);
  ASSERT_NE(toolbar, nullptr);
  auto editWindow = [&]() -> HWND {
    auto* control = dynamic_cast<TdxBarEditControl*>(bar->GetLinks()->GetItem(0)->GetControl());
    return control ? control->GetWindowHandle() : nullptr;
  };
  const HWND before = editWindow();
  ASSERT_NE(before, nullptr);

  // Off the dock, back onto it and off again.
  std::vector<HWND> during;
  const Boolean whole = Drag(GrabPoint(toolbar), {FormPoint(200, 140), FormPoint(60, 2), FormPoint(210, 130)},
                             [&] { during.push_back(editWindow()); });
  ASSERT_TRUE(whole) << "the loop ended before the script did";
  ASSERT_EQ(toolbar->GetDockingStyle(), dsNone);
  EXPECT_EQ(during, std::vector<HWND>(during.size(), nullptr));
  EXPECT_FALSE(IsWindow(before));

  const HWND after = editWindow();
  ASSERT_NE(after, nullptr);
  EXPECT_EQ(::GetParent(after), toolbar->GetHandle());
  auto* control = dynamic_cast<TdxBarEditControl*>(bar->GetLinks()->GetItem(0)->GetControl());
  ASSERT_NE(control, nullptr);
  const TRect part = control->GetPartRect(0);
  POINT at{(part.Left + part.Right) / 2, (part.Top + part.Bottom) / 2};
  ClientToScreen(toolbar->GetHandle(), &at);
  orv::headless::Click(at.X, at.Y);
  Run();
  EXPECT_TRUE(IsWindowVisible(after));
  EXPECT_EQ(GetFocus(), after);
  orv::headless::TypeText("Kazan");
  Run();
  orv::headless::KeyDown(VK_RETURN);
  orv::headless::KeyUp(VK_RETURN);
  Run();
  EXPECT_EQ(edit->GetText(), "Kazan");
}

// A handler frees the bar while its toolbar is dragged (the window goes once the press that
// started the move is handled): the move ends with the release and no toolbar window is left.
TEST_F(ToolbarMovingWindowsTest, ABarFreedInTheMiddleOfItsMoveLeavesNoWindowBehind) {
  TdxBar* bar = AddTestToolbar(Manager, Form.get(), "A", dsTop, 3);
  Show();
  TdxBarControl* toolbar = WindowOf(bar);
  ASSERT_NE(toolbar, nullptr);
  const HWND original = toolbar->GetHandle();
  StartCounting();
  Integer looks = 0;
  const Boolean whole = Drag(GrabPoint(toolbar), {FormPoint(200, 140), FormPoint(2, 120), FormPoint(210, 150)}, [&] {
    if (++looks == 3) bar->Free();
  });
  StopCounting();
  EXPECT_TRUE(whole) << "the loop ended before the release";
  orv::headless::ProcessMessages();
  EXPECT_EQ(Manager->GetBarCount(), 0);
  ASSERT_EQ(gToolbarWindowsMade.size(), 1u);
  EXPECT_FALSE(IsWindow(original));
  EXPECT_FALSE(IsWindow(gToolbarWindowsMade[0]));
  EXPECT_EQ(Manager->GetBars()->GetMovingBarControl(), nullptr);
}

}  // namespace moving_windows_test
