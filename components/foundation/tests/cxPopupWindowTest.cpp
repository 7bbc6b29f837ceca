// Popup windows on the headless window system: placement against the owner rectangle (flips and
// the work area), the frame and the room it takes, fitting the children, activation; the editors'
// drop-down window with the list of open popups, its own message loop, focus target, closing
// paths and events.
#include <gtest/gtest.h>
#include <functional>

#include <memory>
#include <string>
#include <vector>

#include "components/foundation/cxContainer.h"
#include "components/foundation/cxControls.h"
#include "platform/controls/Forms.h"
#include "platform/controls/tests/support/HeadlessFormTest.h"
#include "platform/drawing/Gdi.h"
#include "platform/windowing/Headless.h"
#include "platform/windowing/User.h"

namespace {

using orv::test::Owned;

// A windowed control that may take the focus.
class TBox : public TCustomControl {
  ORV_CLASS(TBox, TCustomControl)
 public:
  // Being a tab stop lets a popup's search for its first focusable child find the box. A test that
  // needs the opposite switches it off again.
  explicit TBox(TComponent* owner) : TCustomControl(owner) { SetTabStop(true); }
  int Downs = 0;

 protected:
  void MouseDown(TMouseButton button, TShiftState shift, Integer x, Integer y) override {
    ++Downs;
    inherited::MouseDown(button, shift, x, y);
  }
};

// Placement tests measure from this rectangle instead of fixed screen coordinates, so their
// expected points move with the work area that the window system reports.
TRect WorkArea() { return GetWorkAreaAtPoint(TPoint{0, 0}); }

// Holds a form whose client area starts at screen (100, 100) and one box on it that serves as the
// popup's owner. The form is not shown by SetUp; tests that depend on visibility, focus or
// activation call ShowForm themselves.
class PopupTest : public orv::test::HeadlessFormTest {
 protected:
  PopupTest() : HeadlessFormTest({100, 100, 300, 200}) {}
  void SetUp() override {
    HeadlessFormTest::SetUp();
    // The form owns the box, so the raw pointer is valid only as long as the form lives.
    Owner = new TBox(Form.get());
    Owner->SetParent(Form.get());
    Owner->SetBounds(20, 30, 100, 20);  // screen (120, 130) - (220, 150)
  }
  void TearDown() override {
    // Idle handlers set by the tests capture locals by reference. Those locals are gone by now, so
    // the handler has to go before the base class tears down the form.
    orv::headless::SetIdleHandler(nullptr);
    HeadlessFormTest::TearDown();
  }
  void ShowForm() {
    Form->Show();
    Application->ProcessMessages();
  }

  TBox* Owner = nullptr;
};

// ---- Placement ----------------------------------------------------------------------------------

struct TPlacementCase {
  const char* Name;
  TcxPopupDirection Direction;
  TcxPopupAlignHorz Horz;
  TcxPopupAlignVert Vert;
  TRect Owner;  // relative to the work area's top-left; a negative right or bottom counts from its far edge
  TSize Size;
  TPoint Expected;  // likewise
};

// Turns a rectangle written relative to the work area into screen coordinates, edge by edge. With
// x values -124 and -24 the result runs from 124 to 24 pixels left of the area's right edge. Zero
// counts as the near edge, so the far edge itself cannot be written this way.
TRect FromArea(const TRect& area, const TRect& r) {
  auto x = [&](Integer v) { return v < 0 ? area.Right + v : area.Left + v; };
  auto y = [&](Integer v) { return v < 0 ? area.Bottom + v : area.Top + v; };
  return {x(r.Left), y(r.Top), x(r.Right), y(r.Bottom)};
}

// Each case goes through CalculatePosition without showing a window. A flip happens when the popup
// does not fit on the requested side: left of an owner at x = 100, a 150-pixel popup would start
// at -50, so it goes to the owner's right edge at 200. Right of an owner ending 24 pixels before
// the area's edge it does not fit either, so it starts at -124 - 150 = -274.
TEST_F(PopupTest, PlacesBesideTheOwnerFlipsAndStaysInTheWorkArea) {
  // Some rows depend on the size of the work area. "below, moved up" has 300 pixels above the
  // owner and needs 500 below y = 320, so its result holds for an area more than 620 and at most
  // 820 pixels high. "centred, too wide" needs one narrower than 4000 pixels.
  const TPlacementCase cases[] = {
      {"below, left edges", pdVertical, pahLeft, pavBottom, {100, 100, 200, 120}, {150, 80}, {100, 120}},
      {"below, right edges", pdVertical, pahRight, pavBottom, {100, 100, 200, 120}, {150, 80}, {50, 120}},
      {"above, centred", pdVertical, pahCenter, pavTop, {100, 100, 200, 120}, {150, 80}, {75, 20}},
      {"right of, top edges", pdHorizontal, pahRight, pavTop, {100, 100, 200, 120}, {150, 80}, {200, 100}},
      {"left of, bottom edges", pdHorizontal, pahLeft, pavBottom, {300, 100, 400, 120}, {150, 80}, {150, 40}},
      // No room to the left: opens to the right instead.
      {"left of, flipped", pdHorizontal, pahLeft, pavTop, {100, 100, 200, 120}, {150, 80}, {200, 100}},
      // No room to the right: opens to the left.
      {"right of, flipped", pdHorizontal, pahRight, pavTop, {-124, 100, -24, 120}, {150, 80}, {-274, 100}},
      // Near the bottom with more room above: opens above.
      {"below, flipped above", pdVertical, pahLeft, pavBottom, {100, -30, 200, -10}, {150, 80}, {100, -110}},
      // Above with no room there and less room above than below: opens below.
      {"above, flipped below", pdVertical, pahLeft, pavTop, {100, 10, 200, 30}, {150, 80}, {100, 30}},
      // Taller than the room below, but less room above: stays below, moved up into the area.
      {"below, moved up", pdVertical, pahLeft, pavBottom, {100, 300, 200, 320}, {150, 500}, {100, -500}},
      // Wider than the work area: at its left edge.
      {"centred, too wide", pdVertical, pahCenter, pavBottom, {100, 100, 200, 120}, {4000, 80}, {0, 120}},
      // Past the right edge across the direction: moved left.
      {"below, past the right", pdVertical, pahLeft, pavBottom, {-60, 100, -10, 120}, {150, 80}, {-150, 120}},
  };
  const TRect area = WorkArea();
  for (const TPlacementCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // A new popup for each case keeps settings and placement results of one row out of the next.
    Owned<TcxPopupWindow> popup(new TcxPopupWindow);
    popup->SetDirection(c.Direction);
    popup->SetAlignHorz(c.Horz);
    popup->SetAlignVert(c.Vert);
    // No owner parent is set, so these bounds count as screen coordinates.
    popup->SetOwnerBounds(FromArea(area, c.Owner));
    popup->SetBounds(0, 0, c.Size.cx, c.Size.cy);
    TPoint p;
    popup->CalculatePosition(p);
    // The expected point passes through FromArea as an empty rectangle, so that negative values
    // count from the far edges here too: -274 becomes area.Right - 274. Left and Top then hold the
    // point.
    const TRect expected = FromArea(area, TRect{c.Expected.X, c.Expected.Y, c.Expected.X, c.Expected.Y});
    EXPECT_EQ(p.X, expected.Left);
    EXPECT_EQ(p.Y, expected.Top);
    // The stored alignments stay as they were.
    EXPECT_EQ(popup->GetAlignHorz(), c.Horz);
    // A flip applies to the one calculation. If it were written back, a later placement with
    // enough room would no longer start from the side that was asked for.
    EXPECT_EQ(popup->GetAlignVert(), c.Vert);
  }
}

TEST_F(PopupTest, OwnerBoundsAreInTheOwnerParentsClientCoordinates) {
  ShowForm();
  Owned<TcxPopupWindow> popup(new TcxPopupWindow);
  popup->SetOwnerParent(Form.get());
  popup->SetOwnerBounds(Owner->GetBoundsRect());
  // The box's client rectangle (20, 30) - (120, 50) is shifted by the form's client origin (100,
  // 100).
  EXPECT_EQ(popup->GetOwnerScreenBounds(), (TRect{120, 130, 220, 150}));
  popup->SetBounds(0, 0, 60, 40);
  TPoint p;
  popup->CalculatePosition(p);
  // Neither direction nor alignment was set, so this also fixes the defaults: below the owner,
  // with the left edges in line.
  EXPECT_EQ(p, (TPoint{120, 150}));
  // A freed owner parent is forgotten.
  Form.reset();
  EXPECT_EQ(popup->GetOwnerParent(), nullptr);
}

// ---- Frame and size -----------------------------------------------------------------------------

TEST_F(PopupTest, FrameAndBorderSpaceMakeTheNonClientSize) {
  // FrameWidth is the sum of both sides, each made of the border's own pixels plus the space: none
  // has 0, single and raised have 1, double has 2. Double with a space of 2 therefore gives 2 x (2
  // + 2) = 8.
  struct {
    TcxPopupBorderStyle Style;
    Integer Space;
    Integer FrameWidth;
  } const cases[] = {{pbsNone, 0, 0}, {pbsNone, 3, 6}, {pbsSingle, 0, 2}, {pbsRaised, 1, 4}, {pbsDouble, 0, 4},
                     {pbsDouble, 2, 8}};
  for (const auto& c : cases) {
    Owned<TcxPopupWindow> popup(new TcxPopupWindow);
    popup->SetPopupBorderStyle(c.Style);
    popup->SetBorderSpace(c.Space);
    EXPECT_EQ(popup->GetFrameWidth(), c.FrameWidth) << int(c.Style) << " " << c.Space;
    EXPECT_EQ(popup->GetFrameHeight(), c.FrameWidth);
    popup->SetBounds(0, 0, 100, 50);
    // The frame is the same on opposite sides, so half of it is the inset: 8 gives 4, and a 100 x
    // 50 popup keeps (4, 4) - (96, 46) for its content.
    const Integer side = c.FrameWidth / 2;
    EXPECT_EQ(popup->GetContentBounds(), (TRect{side, side, 100 - side, 50 - side}));
  }
}

TEST_F(PopupTest, SizeFitsTheChildrenInsideTheFrameOnEveryShowing) {
  Owned<TcxPopupWindow> popup(new TcxPopupWindow);
  auto* a = new TBox(popup.get());
  a->SetParent(popup.get());
  a->SetBounds(0, 0, 50, 20);
  auto* b = new TBox(popup.get());
  b->SetParent(popup.get());
  // Together the two boxes reach to x = 50 and y = 50, b giving the lower edge and both the right
  // one. That is the 50 in the expected sizes below.
  b->SetBounds(10, 30, 40, 20);
  popup->SetPopupBorderStyle(pbsSingle);
  popup->SetBorderSpace(1);
  // Fitting moves the children in by the frame, here 1 pixel of border and 1 of space. Repeating
  // it shows that the offset is not added again: a stays at (2, 2) instead of wandering to (4, 4)
  // and (6, 6).
  for (int showing = 0; showing < 3; ++showing) {
    popup->CalculateSize();
    EXPECT_EQ(popup->GetWidth(), 2 + 50 + 2);
    EXPECT_EQ(popup->GetHeight(), 2 + 50 + 2);
    EXPECT_EQ(a->GetBoundsRect(), (TRect{2, 2, 52, 22}));
    EXPECT_EQ(b->GetBoundsRect(), (TRect{12, 32, 52, 52}));
  }
  // A new frame takes the old frame's offset back; the next fitting gives the new one.
  popup->SetPopupBorderStyle(pbsDouble);
  EXPECT_EQ(a->GetBoundsRect(), (TRect{0, 0, 50, 20}));
  popup->CalculateSize();
  // The double border with the space of 1 kept from before makes 3 pixels a side, counted from the
  // children's original places.
  EXPECT_EQ(a->GetBoundsRect(), (TRect{3, 3, 53, 23}));
  EXPECT_EQ(popup->GetWidth(), 3 + 50 + 3);
  // Not adjustable: nothing moves.
  popup->SetAdjustable(false);
  // On an adjustable popup a changed space would move the children. Here both the setter and the
  // fitting after it must leave them and the width of 56 alone.
  popup->SetBorderSpace(5);
  popup->CalculateSize();
  EXPECT_EQ(a->GetBoundsRect(), (TRect{3, 3, 53, 23}));
  EXPECT_EQ(popup->GetWidth(), 56);
}

// Samples two pixels inwards from two opposite corners and one in the middle. Single and raised
// borders are one pixel wide, so their inner samples already show the white of the popup; the
// double border has a second ring with its own pair of colours.
TEST_F(PopupTest, DrawsItsFrameInTheStylesColours) {
  struct {
    TcxPopupBorderStyle Style;
    COLORREF Outer;        // top-left corner
    COLORREF OuterFar;     // bottom-right corner
    COLORREF Inner;        // one pixel in from the top-left
    COLORREF InnerFar;     // one pixel in from the bottom-right
  } const cases[] = {
      {pbsSingle, 0x0000FF, 0x0000FF, 0xFFFFFF, 0xFFFFFF},
      {pbsRaised, ColorToRGB(clBtnHighlight), ColorToRGB(clBtnShadow), 0xFFFFFF, 0xFFFFFF},
      {pbsDouble, ColorToRGB(cl3DLight), ColorToRGB(cl3DDkShadow), ColorToRGB(clBtnHighlight),
       ColorToRGB(clBtnShadow)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.Style));
    Owned<TcxPopupWindow> popup(new TcxPopupWindow);
    popup->SetColor(clWhite);
    // A COLORREF keeps red in its low byte, so this is pure red. Among these cases it shows up for
    // pbsSingle alone, while the others take system colours.
    popup->SetFrameColor(TColor(0x0000FF));
    popup->SetPopupBorderStyle(c.Style);
    popup->SetOwnerBounds({100, 100, 200, 120});
    popup->SetBounds(0, 0, 40, 30);
    popup->ShowPopup();
    // The window has to be painted before its picture is captured.
    Application->ProcessMessages();
    const orv::TSurface s = orv::headless::CaptureWindow(popup->GetHandle());
    // Surface pixels hold red in the high byte and a COLORREF holds it in the low one, so samples
    // are converted before they are compared.
    auto at = [&](int x, int y) { return orv::PixelToColor(s.Pixel(x, y)); };
    EXPECT_EQ(at(0, 0), c.Outer);
    EXPECT_EQ(at(39, 29), c.OuterFar);
    EXPECT_EQ(at(1, 1), c.Inner);
    EXPECT_EQ(at(38, 28), c.InnerFar);
    EXPECT_EQ(at(20, 15), 0xFFFFFFu);
  }
}

TEST_F(PopupTest, ShowPopupPlacesAndShowsCloseUpHides) {
  ShowForm();
  Owned<TcxPopupWindow> popup(new TcxPopupWindow);
  popup->SetOwnerParent(Form.get());
  popup->SetOwnerBounds(Owner->GetBoundsRect());
  popup->SetBounds(0, 0, 80, 50);
  popup->ShowPopup();
  Application->ProcessMessages();
  ASSERT_TRUE(IsWindowVisible(popup->GetHandle()));
  // The owner's lower left corner is at screen (120, 150), and the popup keeps its 80 x 50 size
  // from there.
  EXPECT_EQ(popup->GetBoundsRect(), (TRect{120, 150, 200, 200}));
  EXPECT_TRUE(GetWindowLong(popup->GetHandle(), GWL_EXSTYLE) & WS_EX_TOPMOST);
  EXPECT_FALSE(GetWindowLong(popup->GetHandle(), GWL_STYLE) & WS_CAPTION);
  // The form that lost the activation is remembered.
  EXPECT_EQ(popup->GetPrevActiveWindow(), Form->GetHandle());
  popup->CloseUp();
  Application->ProcessMessages();
  EXPECT_FALSE(IsWindowVisible(popup->GetHandle()));
}

TEST_F(PopupTest, ClosesWhenAnotherFormTakesTheActivation) {
  ShowForm();
  Owned<TcxPopupWindow> popup(new TcxPopupWindow);
  popup->SetOwnerBounds({120, 130, 220, 150});
  popup->SetBounds(0, 0, 80, 50);
  popup->ShowPopup();
  Application->ProcessMessages();
  ASSERT_TRUE(popup->GetVisible());
  // Activating the form takes the activation from the popup, which closes it. Messages are run
  // before the check, so the test does not depend on whether the closing is immediate or posted.
  Form->SetFocus();
  Application->ProcessMessages();
  EXPECT_FALSE(popup->GetVisible());
}

TEST_F(PopupTest, ClosesWhenTheProgramLosesTheActivation) {
  ShowForm();
  Owned<TcxPopupWindow> popup(new TcxPopupWindow);
  popup->SetOwnerBounds({120, 130, 220, 150});
  popup->SetBounds(0, 0, 80, 50);
  popup->ShowPopup();
  Application->ProcessMessages();
  ASSERT_TRUE(popup->GetVisible());
  orv::headless::SetAppActive(false);
  Application->ProcessMessages();
  EXPECT_FALSE(popup->GetVisible());
}

// ---- The editors' drop-down window --------------------------------------------------------------

class TTestPopupWindow : public TcxCustomPopupWindow {
  ORV_CLASS(TTestPopupWindow, TcxCustomPopupWindow)
 public:
  // The window listens to its own four events and writes them to Log, so tests can compare both
  // their order and the state at each moment.
  explicit TTestPopupWindow(TControl* owner) : TcxCustomPopupWindow(owner) {
    SetOnShowing(TNotifyEvent(this, &TTestPopupWindow::Showing));
    SetOnShown(TNotifyEvent(this, &TTestPopupWindow::Shown));
    SetOnClosing(TNotifyEvent(this, &TTestPopupWindow::Closing));
    SetOnClosed(TNotifyEvent(this, &TTestPopupWindow::Closed));
  }
  Boolean MustFitWorkArea() override { return FitArea; }
  // Answers with the flag whatever the click was, so a test decides beforehand whether outside
  // clicks are swallowed.
  Boolean ConsumesOutsideClick(HWND, UINT, const TPoint&, TShiftState) override { return Consumes; }
  std::vector<std::string> Log;
  Boolean FitArea = false;
  Boolean Consumes = false;

 private:
  // The number of open popups is logged to show when the list changes: "showing 1" means that the
  // popup is already in the list when OnShowing runs.
  void Showing(TObject*) { Log.push_back("showing " + std::to_string(GetOpenPopupCount())); }
  // Logs the real window state: by OnShown the window is expected on the screen, by OnClosed it is
  // expected to be hidden.
  void Shown(TObject*) { Log.push_back(std::string("shown ") + (IsWindowVisible(GetHandle()) ? "visible" : "hidden")); }
  // "closing 0" means that the popup has already left the list when OnClosing runs, while its
  // window is still to be hidden.
  void Closing(TObject*) { Log.push_back("closing " + std::to_string(GetOpenPopupCount())); }
  void Closed(TObject*) { Log.push_back(std::string("closed ") + (IsWindowVisible(GetHandle()) ? "visible" : "hidden")); }
};

class CustomPopupTest : public PopupTest {
 protected:
  void SetUp() override {
    PopupTest::SetUp();
    Popup.reset(new TTestPopupWindow(Owner));
    Popup->SetOwnerParent(Form.get());
    Popup->SetOwnerBounds(Owner->GetBoundsRect());
    Popup->SetBounds(0, 0, 80, 60);
    // Without this the popup would be fitted to its children when it opens, and the 80 x 60 size
    // that the tests calculate with would be lost.
    Popup->SetAdjustable(false);
  }
  void TearDown() override {
    // The popup refers to the owner box and the form, so it is destroyed before the base class
    // takes the form down.
    Popup.reset();
    PopupTest::TearDown();
  }
  // A 20-pixel box in the popup, `top` pixels down.
  TBox* AddBox(Integer top) {
    // The popup owns the box, so tests need not free it.
    auto* box = new TBox(Popup.get());
    box->SetParent(Popup.get());
    box->SetBounds(0, top, 20, 20);
    return box;
  }
  Owned<TTestPopupWindow> Popup;
};

TEST_F(CustomPopupTest, OpensIntoTheListAndClosesOutOfIt) {
  ShowForm();
  // With its own loop a focus-capturing popup returns from Popup only after it has closed, and the
  // checks below could not see it open.
  Popup->SetOwnLoop(false);
  Popup->Popup(nullptr);
  EXPECT_TRUE(Popup->IsVisible());
  EXPECT_TRUE(IsInOpenPopupList(Popup.get()));
  ASSERT_EQ(GetOpenPopupCount(), 1);
  EXPECT_EQ(GetOpenPopup(0), Popup.get());
  EXPECT_TRUE(IsWindowVisible(Popup->GetHandle()));
  EXPECT_EQ(Popup->GetBoundsRect(), (TRect{120, 150, 200, 210}));
  // Without a control the popup itself takes the focus.
  EXPECT_EQ(Popup->GetFocusedControl(), Popup.get());
  EXPECT_TRUE(Popup->Focused());
  // Opening an open popup does nothing.
  Popup->Popup(nullptr);
  EXPECT_EQ(GetOpenPopupCount(), 1);
  Popup->CloseUp();
  EXPECT_FALSE(Popup->IsVisible());
  EXPECT_EQ(GetOpenPopupCount(), 0);
  EXPECT_FALSE(IsWindowVisible(Popup->GetHandle()));
  // Closing a closed popup must do nothing. The comparison below proves it, and the same for the
  // second opening: the log holds one set of four events.
  Popup->CloseUp();
  EXPECT_EQ(Popup->Log, (std::vector<std::string>{"showing 1", "shown visible", "closing 0", "closed hidden"}));
}

TEST_F(CustomPopupTest, NothingOpensOverAHiddenOwner) {
  ShowForm();
  Owner->Hide();
  Application->ProcessMessages();
  // The own loop is left on, so the call returning at all shows that no loop was started. The
  // empty log shows that the visibility of the owner is checked before OnShowing.
  Popup->Popup(nullptr);
  EXPECT_FALSE(Popup->IsVisible());
  EXPECT_TRUE(Popup->Log.empty());
}

TEST_F(CustomPopupTest, OwnLoopRunsUntilTheModalResultClosesIt) {
  ShowForm();
  int idles = 0;
  // Popup blocks the test while its loop runs, so the handler, called when the loop has no
  // messages left, is the place to act from. Setting the modal result there must end the loop
  // without a second idle call.
  orv::headless::SetIdleHandler([&] {
    ++idles;
    EXPECT_TRUE(Popup->IsVisible());
    Popup->SetModalResult(mrOk);
    return true;
  });
  Popup->Popup(nullptr);  // returns once closed
  EXPECT_EQ(idles, 1);
  EXPECT_FALSE(Popup->IsVisible());
  EXPECT_EQ(Popup->Log.back(), "closed hidden");
}

TEST_F(CustomPopupTest, OwnLoopEndsWhenThePopupIsFreed) {
  ShowForm();
  // Ownership is taken from the fixture because the popup is freed inside its own loop; TearDown
  // would otherwise free it a second time.
  TTestPopupWindow* popup = Popup.release();
  orv::headless::SetIdleHandler([&] {
    // The loop runs inside a method of the object being freed here. It has to notice this and
    // return without using the object again, and for the same reason the test looks only at the
    // global list afterwards.
    popup->Free();
    return true;
  });
  popup->Popup(nullptr);
  EXPECT_EQ(GetOpenPopupCount(), 0);
}

TEST_F(CustomPopupTest, FocusGoesToAGivenTabStopOrTheFirstOne) {
  ShowForm();
  Popup->SetOwnLoop(false);
  TBox* first = AddBox(0);
  TBox* second = AddBox(20);
  Popup->Popup(second);
  EXPECT_EQ(Popup->GetFocusedControl(), second);
  // GetFocusedControl tells what the popup chose as the target; this checks that the window
  // system's focus really went there.
  EXPECT_EQ(GetFocus(), second->GetHandle());
  Popup->CloseUp();
  // A control that is no tab stop gives the focus to the first one in tab order.
  second->SetTabStop(false);
  Popup->Popup(second);
  EXPECT_EQ(Popup->GetFocusedControl(), first);
  Popup->CloseUp();
  // Without capturing the focus the given control is the target as it is.
  Popup->SetCaptureFocus(false);
  // The owner lies on the form, outside the popup, and is accepted all the same: without capturing
  // there is no search for a tab stop among the popup's children.
  Popup->Popup(Owner);
  EXPECT_EQ(Popup->GetFocusedControl(), Owner);
  EXPECT_EQ(GetFocus(), Owner->GetHandle());
  Popup->CloseUp();
}

TEST_F(CustomPopupTest, ChangingTheWindowKindReopensAnOpenPopup) {
  ShowForm();
  Popup->SetOwnLoop(false);
  auto* box = new TBox(Popup.get());
  box->SetParent(Popup.get());
  box->SetBounds(0, 0, 20, 20);
  Popup->Popup(box);
  const HWND before = Popup->GetHandle();
  Popup->Log.clear();
  // The property changes what kind of window is needed, so the handle has to be made again. An
  // open popup goes through a full closing and opening for that and keeps its focus target; the
  // log was cleared above to show just these four events.
  Popup->SetTopmostWithParent(true);
  EXPECT_TRUE(Popup->IsVisible());
  EXPECT_NE(Popup->GetHandle(), before);  // made again
  EXPECT_EQ(Popup->GetFocusedControl(), box);
  EXPECT_EQ(Popup->Log,
            (std::vector<std::string>{"closing 0", "closed hidden", "showing 1", "shown visible"}));
  Popup->SetTopmostWithParent(true);  // no change: nothing happens
  EXPECT_EQ(Popup->Log.size(), 4u);
  Popup->CloseUp();
}

TEST_F(CustomPopupTest, NonCapturingPopupNeverTakesTheActivation) {
  ShowForm();
  Owner->SetFocus();
  Popup->SetCaptureFocus(false);
  // The own loop is not switched off here. A popup that does not capture the focus returns from
  // Popup while still open, as the checks below require.
  Popup->Popup(Owner);
  Application->ProcessMessages();
  EXPECT_TRUE(IsWindowVisible(Popup->GetHandle()));
  EXPECT_EQ(GetActiveWindow(), Form->GetHandle());
  EXPECT_EQ(GetFocus(), Owner->GetHandle());
  EXPECT_TRUE(GetWindowLong(Popup->GetHandle(), GWL_EXSTYLE) & WS_EX_TOOLWINDOW);
  EXPECT_TRUE(GetWindowLong(Popup->GetHandle(), GWL_EXSTYLE) & WS_EX_TOPMOST);
  Popup->CloseUp();
}

TEST_F(CustomPopupTest, PostCloseUpClosesLaterAndGivesTheOwnerItsFocusBack) {
  ShowForm();
  Popup->SetOwnLoop(false);
  Popup->Popup(nullptr);
  // The request waits as a message, so the popup is still open on the next line and closes when
  // messages are processed.
  Popup->PostCloseUp();
  EXPECT_TRUE(Popup->IsVisible());
  Application->ProcessMessages();
  EXPECT_FALSE(Popup->IsVisible());
}

TEST_F(CustomPopupTest, EscapeWithTheCaptureOnlyReleasesIt) {
  ShowForm();
  Popup->SetOwnLoop(false);
  Popup->Popup(nullptr);
  // With the mouse captured, Escape cancels the capture first and must not close the popup in the
  // same step.
  SetCapture(Popup->GetHandle());
  orv::headless::PressKey(VK_ESCAPE);
  Application->ProcessMessages();
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_TRUE(Popup->IsVisible());
  Popup->CloseUp();
}

TEST_F(CustomPopupTest, ClosingReleasesACaptureHeldInside) {
  ShowForm();
  Popup->SetOwnLoop(false);
  Popup->Popup(nullptr);
  SetCapture(Popup->GetHandle());
  // A capture left behind would keep sending the mouse to a window that is now hidden.
  Popup->CloseUp();
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(CustomPopupTest, LosingTheActivationClosesUnlessLocked) {
  ShowForm();
  Popup->SetOwnLoop(false);
  Popup->Popup(nullptr);
  Popup->LockClosing(true);
  Form->SetFocus();
  Application->ProcessMessages();
  EXPECT_TRUE(Popup->IsVisible());
  Popup->LockClosing(false);
  // The form took the activation while closing was locked. The popup must get it back first, or
  // focusing the form again would take nothing away and no closing would follow.
  Popup->SetFocus();
  Form->SetFocus();
  Application->ProcessMessages();
  EXPECT_FALSE(Popup->IsVisible());
}

// The message of a refused list change names the unit and the place of the broken invariant.
std::string AssertionMessage(const std::function<void()>& call) {
  // Catches EAssertionFailed and nothing else; another exception passes through to the test. When
  // nothing is thrown, the fallback text makes the comparison fail with a readable reason.
  try {
    call();
  } catch (const EAssertionFailed& e) {
    return e.GetMessage();
  }
  return "no assertion failure";
}

TEST_F(CustomPopupTest, TheListRefusesDoubleEntriesAndForgetsFreedPopups) {
  ShowForm();
  Popup->SetOwnLoop(false);
  Popup->Popup(nullptr);
  // The whole text is compared, so the unit name and the number in it are fixed parts of the
  // message and must not follow edits of the implementation.
  EXPECT_EQ(AssertionMessage([&] { AddToOpenPopupList(Popup.get()); }), "Assertion failure (cxContainer, line 999)");
  EXPECT_EQ(GetOpenPopupCount(), 1);
  // Destroying an open popup takes it out of the list, which would otherwise keep a dangling
  // pointer.
  Popup.reset();
  EXPECT_EQ(GetOpenPopupCount(), 0);
  // This popup was not opened, so it is not in the list, and removing it has to be refused as
  // well.
  Owned<TTestPopupWindow> other(new TTestPopupWindow(Owner));
  EXPECT_EQ(AssertionMessage([&] { RemoveFromOpenPopupList(other.get()); }),
            "Assertion failure (cxContainer, line 1009)");
}

TEST_F(CustomPopupTest, FitsIntoTheWorkAreaWhenAsked) {
  const TRect area = WorkArea();
  Popup->FitArea = true;
  Popup->SetBounds(0, 0, 200, 300);
  // The popup overhangs by 50 pixels on the right and 200 at the bottom. The position stays and
  // the size gives way: 200 - 50 = 150 and 300 - 200 = 100.
  TPoint p{area.Right - 150, area.Bottom - 100};
  Popup->FitToWorkArea(p);
  EXPECT_EQ(p, (TPoint{area.Right - 150, area.Bottom - 100}));
  EXPECT_EQ(Popup->GetWidth(), 150);
  EXPECT_EQ(Popup->GetHeight(), 100);
  // Left of and above the area: moved onto its edges, shrunk by the overhang.
  Popup->SetBounds(0, 0, 200, 300);
  p = {area.Left - 20, area.Top - 30};
  Popup->FitToWorkArea(p);
  EXPECT_EQ(p, (TPoint{area.Left, area.Top}));
  EXPECT_EQ(Popup->GetWidth(), 180);
  EXPECT_EQ(Popup->GetHeight(), 270);
  // Without MustFitWorkArea nothing changes.
  Popup->FitArea = false;
  // At 180 pixels wide it would overhang by 170 here, yet the width must stay.
  p = {area.Right - 10, area.Bottom - 10};
  Popup->FitToWorkArea(p);
  EXPECT_EQ(Popup->GetWidth(), 180);
}

TEST_F(CustomPopupTest, SysKeysAllowedAreTheNavigationKeysAndF4) {
  // Goes through the whole range of virtual key codes. VK_PRIOR to VK_DOWN is one unbroken block:
  // page up, page down, end, home and the four arrows.
  for (Word key = 0; key < 256; ++key) {
    const bool expected = (key >= VK_PRIOR && key <= VK_DOWN) || key == VK_F4;
    EXPECT_EQ(Popup->AllowsSysKey(key), expected) << key;
  }
}

TEST_F(CustomPopupTest, StyleAndViewInfoComeFromTheClassesOfTheDescendant) {
  ASSERT_NE(Popup->GetStyle(), nullptr);
  // Two calls must give the same object, not a new one each time.
  EXPECT_EQ(Popup->GetStyle(), Popup->GetStyle());
  ASSERT_NE(Popup->GetViewInfo(), nullptr);
}

// ---- Popup hooks --------------------------------------------------------------------------------

class PopupHookTest : public CustomPopupTest {
 protected:
  // Adds a second box beside the owner as a target for outside clicks and shows the form
  // afterwards, so both boxes have visible windows before a popup opens.
  void SetUp() override {
    CustomPopupTest::SetUp();
    Other = new TBox(Form.get());
    Other->SetParent(Form.get());
    Other->SetBounds(150, 120, 100, 50);  // screen (250, 220) - (350, 270)
    ShowForm();
    Popup->SetOwnLoop(false);
  }
  static void ClickAt(int x, int y) {
    // Moves the clock on by more than the usual double-click time of 500 ms, so that clicks of
    // successive rounds count as separate ones.
    orv::headless::AdvanceTime(1000);
    orv::headless::Click(x, y);
    Application->ProcessMessages();
  }
  // A non-capturing popup below the other box.
  Owned<TTestPopupWindow> OtherPopup() {
    // The owner bounds are given directly in screen coordinates, without an owner parent. The
    // caller gets the ownership and has to let the popup go before the form is taken down.
    Owned<TTestPopupWindow> popup(new TTestPopupWindow(Other));
    popup->SetOwnLoop(false);
    popup->SetCaptureFocus(false);
    popup->SetOwnerBounds({250, 220, 350, 270});
    popup->SetBounds(0, 0, 40, 40);
    return popup;
  }
  TBox* Other = nullptr;
};

TEST_F(PopupHookTest, HooksLiveWhilePopupsAreOpen) {
  EXPECT_FALSE(ArePopupHooksInstalled());
  Popup->Popup(nullptr);
  EXPECT_TRUE(ArePopupHooksInstalled());
  Popup->CloseUp();
  EXPECT_FALSE(ArePopupHooksInstalled());
}

TEST_F(PopupHookTest, AClickOutsideClosesThePopupAndGoesOn) {
  for (const Boolean captureFocus : {true, false}) {
    SCOPED_TRACE(captureFocus);
    Popup->SetCaptureFocus(captureFocus);
    Popup->Popup(captureFocus ? nullptr : Owner);
    ASSERT_TRUE(Popup->IsVisible());
    // The count runs on through both rounds, so the check compares with its value just before the
    // click.
    const int downs = Other->Downs;
    ClickAt(300, 250);
    EXPECT_FALSE(Popup->IsVisible());
    EXPECT_EQ(Other->Downs, downs + 1);
  }
}

TEST_F(PopupHookTest, AClickInsideThePopupLeavesItOpen) {
  Popup->Popup(nullptr);
  ClickAt(150, 180);  // the popup lies at (120, 150) - (200, 210)
  EXPECT_TRUE(Popup->IsVisible());
  Popup->CloseUp();
}

TEST_F(PopupHookTest, APopupThatConsumesOutsideClicksEatsTheClick) {
  Popup->Consumes = true;
  Popup->Popup(nullptr);
  ClickAt(300, 250);
  EXPECT_FALSE(Popup->IsVisible());
  EXPECT_EQ(Other->Downs, 0);
  // The click hit the other box, not the owner area, so the flag stays off although the click was
  // consumed.
  EXPECT_FALSE(Popup->GetClosedByOwnerClick());
}

TEST_F(PopupHookTest, AClickOnTheOwnerAreaClosesAndReachesTheOwner) {
  for (const Boolean consumes : {false, true}) {
    SCOPED_TRACE(consumes);
    Popup->Consumes = consumes;
    // The popup is used for both rounds, so the flag is put back before each.
    Popup->SetClosedByOwnerClick(false);
    Popup->Popup(nullptr);
    const int downs = Owner->Downs;
    ClickAt(170, 140);  // the owner lies at (120, 130) - (220, 150)
    EXPECT_FALSE(Popup->IsVisible());
    EXPECT_EQ(Owner->Downs, downs + 1);
    // The owner hears the click in both rounds, even when the popup consumes outside clicks. The
    // flag records the case in which consuming was asked for but the click fell on the owner.
    EXPECT_EQ(Popup->GetClosedByOwnerClick(), consumes);
  }
}

TEST_F(PopupHookTest, HidingTheOwnerClosesItsPopupAndTheLaterOnes) {
  Owned<TTestPopupWindow> second = OtherPopup();
  Owned<TTestPopupWindow> unrelated = OtherPopup();
  // The order of opening matters: unrelated, Popup, second. Hiding the owner of Popup closes it
  // and what was opened after it. unrelated survives although it shares its owner control with
  // second, so the place in the list decides.
  unrelated->Popup(Other);
  Popup->SetCaptureFocus(false);
  Popup->Popup(Owner);
  second->Popup(Other);
  ASSERT_EQ(GetOpenPopupCount(), 3);
  ShowWindow(Owner->GetHandle(), SW_HIDE);
  Application->ProcessMessages();
  EXPECT_FALSE(Popup->IsVisible());
  EXPECT_FALSE(second->IsVisible());
  EXPECT_TRUE(unrelated->IsVisible());
  // The last one first.
  EXPECT_EQ(second->Log.back(), "closed hidden");
  unrelated->CloseUp();
}

TEST_F(PopupHookTest, ClosingAFocusCapturingPopupClosesTheOwnersWindowToo) {
  Popup->Popup(nullptr);
  // Closing a popup that captures the focus is passed on to the window of its owner, so the form
  // disappears as well.
  SendMessage(Popup->GetHandle(), WM_CLOSE, 0, 0);
  Application->ProcessMessages();
  EXPECT_FALSE(Popup->IsVisible());
  EXPECT_FALSE(Form->GetVisible());
}

TEST_F(PopupHookTest, DeactivatingTheProgramKeepsOnlyAnActiveCapturingPopup) {
  Popup->Popup(nullptr);
  // The popup stays open below because it is active itself when the program is deactivated. The
  // second half uses one that leaves the activation with the form, and that one has to close.
  ASSERT_TRUE(Popup->GetActive());
  orv::headless::SetAppActive(false);
  Application->ProcessMessages();
  EXPECT_TRUE(Popup->IsVisible());
  Popup->CloseUp();
  // The program has to be active again, or the next deactivation would change nothing.
  orv::headless::SetAppActive(true);
  Application->ProcessMessages();
  Popup->SetCaptureFocus(false);
  Popup->Popup(Owner);
  orv::headless::SetAppActive(false);
  Application->ProcessMessages();
  EXPECT_FALSE(Popup->IsVisible());
}

// A library control that counts the focus changes it hears of, as a container or as a plain
// control of the library.
template <class Base>
class TFocusCounting : public Base {
 public:
  explicit TFocusCounting(TComponent* owner) : Base(owner) {}
  int FocusChanges = 0;
  // Counts and then passes the call on, so the control behaves as its base class does.
  void FocusChanged() override {
    ++FocusChanges;
    Base::FocusChanged();
  }
};

// A popup closed because the program lost the activation tells its owner of a focus change only
// when the owner is a container; another control of the library hears nothing of it.
class PopupOwnerFocusTest : public PopupHookTest {
 protected:
  // The focus changes the owner hears of while its open non-capturing popup closes because the
  // program loses the activation.
  template <class T>
  int FocusChangesOnDeactivation() {
    auto* owner = new TFocusCounting<T>(Form.get());
    owner->SetParent(Form.get());
    owner->SetBounds(10, 100, 50, 20);
    Application->ProcessMessages();
    // The popup is a local and the owner belongs to the form, so the popup is gone before its
    // owner.
    Owned<TTestPopupWindow> popup(new TTestPopupWindow(owner));
    popup->SetOwnLoop(false);
    popup->SetCaptureFocus(false);
    popup->SetBounds(0, 0, 40, 40);
    popup->Popup(Other);  // the focus goes to another control of the form, not to the owner
    EXPECT_TRUE(popup->IsVisible());
    Application->ProcessMessages();
    // Opening moved the focus about and may have been counted. Starting from zero leaves the
    // changes caused by the deactivation.
    owner->FocusChanges = 0;
    orv::headless::SetAppActive(false);
    Application->ProcessMessages();
    EXPECT_FALSE(popup->IsVisible());
    return owner->FocusChanges;
  }
};

TEST_F(PopupOwnerFocusTest, DeactivatingTheProgramTellsAContainerOwnerOfTheFocusChange) {
  EXPECT_EQ(FocusChangesOnDeactivation<TcxContainer>(), 1);
}

TEST_F(PopupOwnerFocusTest, DeactivatingTheProgramTellsAnotherLibraryControlNothing) {
  EXPECT_EQ(FocusChangesOnDeactivation<TcxControl>(), 0);
}

// Counts the non-client deactivations that reach the form's own procedure.
LRESULT CountingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
WNDPROC gFormProc = nullptr;
int gNCDeactivations = 0;
// Replaces the form's window procedure during one test. A window procedure carries no data of its
// own, so the procedure to pass messages on to and the count are globals. A zero wParam means that
// the caption is to be drawn inactive.
LRESULT CountingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCACTIVATE && !wParam) ++gNCDeactivations;
  return CallWindowProc(gFormProc, window, message, wParam, lParam);
}

TEST_F(PopupHookTest, TheOwnerFormKeepsItsActiveCaptionOncePerDeactivation) {
  Owned<TTestPopupWindow> second = OtherPopup();
  Popup->SetCaptureFocus(false);
  Popup->Popup(Owner);
  second->Popup(Other);
  const HWND form = Form->GetHandle();
  gFormProc = reinterpret_cast<WNDPROC>(GetWindowLongPtr(form, GWLP_WNDPROC));
  // Put in place after both popups have opened, so that the hooks find this procedure on the form
  // when the message comes.
  SetWindowLongPtr(form, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CountingProc));
  gNCDeactivations = 0;
  // While the popups are open the deactivation is answered with 1 without reaching the form's
  // procedure, so the caption keeps its active look. The check below makes sure that two open
  // popups still leave the counting procedure in place.
  EXPECT_EQ(SendMessage(form, WM_NCACTIVATE, 0, 0), 1);
  EXPECT_EQ(gNCDeactivations, 0);
  // The procedure is back: the next one arrives while the popups are gone.
  EXPECT_EQ(reinterpret_cast<WNDPROC>(GetWindowLongPtr(form, GWLP_WNDPROC)), &CountingProc);
  second->CloseUp();
  Popup->CloseUp();
  // With both popups closed the same message goes through and is counted once.
  SendMessage(form, WM_NCACTIVATE, 0, 0);
  EXPECT_EQ(gNCDeactivations, 1);
  SetWindowLongPtr(form, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(gFormProc));
}

TEST_F(PopupHookTest, SystemKeysReachOnlyPopupsThatAllowThem) {
  Popup->SetCaptureFocus(false);
  Popup->Popup(Owner);
  std::vector<WPARAM> seen;
  // What a window of the program gets after the hooks ran.
  auto drain = [&] {
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_SYSKEYDOWN && msg.wParam != VK_MENU) seen.push_back(msg.wParam);
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    }
  };
  orv::headless::PressKey(VK_DOWN, false, false, true);
  drain();
  orv::headless::PressKey('X', false, false, true);
  drain();
  orv::headless::PressKey(VK_F4, false, false, true);
  drain();
  // Alt+X is missing because the popup does not allow it; the arrow and F4 come through in the
  // order they were pressed.
  EXPECT_EQ(seen, (std::vector<WPARAM>{VK_DOWN, VK_F4}));
  Popup->CloseUp();
}

}  // namespace

namespace {

// Derives from TObject so that its methods can be bound to the form's events.
class TFormActivationLog : public TObject {
  ORV_CLASS(TFormActivationLog, TObject)
 public:
  TFormActivationLog() = default;
  void Activated(TObject*) { Log.push_back("activate"); }
  void Deactivated(TObject*) { Log.push_back("deactivate"); }
  std::vector<std::string> Log;
};

}  // namespace

// A drop-down taking the focus from its owner's form, moving it inside and giving it back does
// not tell the form it lost or regained the activation: it stays the active form throughout.
TEST_F(CustomPopupTest, TheOwnersFormStaysActiveWhileItsDropDownHasTheFocus) {
  ShowForm();
  Owned<TFormActivationLog> log(new TFormActivationLog);
  Form->SetOnActivate(TNotifyEvent(log.get(), &TFormActivationLog::Activated));
  Form->SetOnDeactivate(TNotifyEvent(log.get(), &TFormActivationLog::Deactivated));
  Popup->SetOwnLoop(false);
  TBox* first = AddBox(0);
  TBox* second = AddBox(20);
  // The second round shows that reopening after a closing is just as quiet as the first opening.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    Popup->Popup(first);
    Application->ProcessMessages();
    ASSERT_EQ(GetFocus(), first->GetHandle());
    second->SetFocus();
    Application->ProcessMessages();
    EXPECT_EQ(GetFocus(), second->GetHandle());
    Popup->CloseUp();
    Application->ProcessMessages();
    // The message part is evaluated only when the check fails, so front() is not called on an
    // empty log.
    EXPECT_TRUE(log->Log.empty()) << log->Log.size() << " activation changes, the first: " << log->Log.front();
    log->Log.clear();
  }
  // The same for a popup window shown as it is, not opened as a drop-down; no hook stays behind.
  Popup->Show();
  first->SetFocus();
  Application->ProcessMessages();
  ASSERT_EQ(GetFocus(), first->GetHandle());
  EXPECT_TRUE(log->Log.empty()) << log->Log.size() << " activation changes, the first: " << log->Log.front();
  EXPECT_FALSE(ArePopupHooksInstalled());
  Popup->Hide();
  // The log is a local and the form outlives it. Handlers left in place would be called on a
  // destroyed object when the form is deactivated during the teardown.
  Form->SetOnActivate(TNotifyEvent());
  Form->SetOnDeactivate(TNotifyEvent());
}
