// The editors' drop-down window opened from a control on an MDI child form: a click on the frame
// around the child (its client area, the frame's own windows) or on another child closes it,
// the click going on unless the popup eats outside clicks; closing it leaves the active child's
// caption drawn active; and hot tracking follows the active child.
#include <gtest/gtest.h>

#include <string>

#include "components/foundation/cxContainer.h"
#include "components/foundation/cxControls.h"
#include "platform/controls/Forms.h"
#include "platform/controls/tests/support/HeadlessFormTest.h"
#include "platform/drawing/Surface.h"
#include "platform/windowing/Headless.h"
#include "platform/windowing/Messages.h"
#include "platform/windowing/User.h"

namespace {

using orv::test::Owned;

// A box that counts the presses it gets.
class TMDIPressBox : public TCustomControl {
  ORV_CLASS(TMDIPressBox, TCustomControl)
 public:
  explicit TMDIPressBox(TComponent* owner) : TCustomControl(owner) { SetTabStop(true); }
  int Downs = 0;

 protected:
  void MouseDown(TMouseButton button, TShiftState shift, Integer x, Integer y) override {
    ++Downs;
    inherited::MouseDown(button, shift, x, y);
  }
};

class TMDIPopupFrame : public TForm {
  ORV_CLASS(TMDIPopupFrame, TForm)
 public:
  explicit TMDIPopupFrame(TComponent* owner) : TForm(owner) {
    SetFormStyle(fsMDIForm);
    SetCaption("Frame");
    SetBounds(20, 20, 520, 380);
  }
};

class TMDIPopupChild : public TForm {
  ORV_CLASS(TMDIPopupChild, TForm)
 public:
  explicit TMDIPopupChild(TComponent* owner) : TForm(owner) {
    SetFormStyle(fsMDIChild);
    SetBounds(0, 0, 200, 150);
  }
};

class TMDITestPopup : public TcxCustomPopupWindow {
  ORV_CLASS(TMDITestPopup, TcxCustomPopupWindow)
 public:
  using TcxCustomPopupWindow::TcxCustomPopupWindow;
  Boolean ConsumesOutsideClick(HWND, UINT, const TPoint&, TShiftState) override { return Consumes; }
  Boolean Consumes = false;
};

class MDIPopupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    orv::test::ResetHeadlessDesktop();
    Application->CreateForm(Frame);
    ASSERT_EQ(Application->GetMainForm(), Frame);
    // A strip along the frame's top, one of the frame's own windows.
    Strip = new TMDIPressBox(Frame);
    Strip->SetParent(Frame);
    Strip->SetAlign(alTop);
    Strip->SetHeight(24);
    Frame->Show();
    Run();
    ChildB = NewChild("B", 220, 10);
    ChildA = NewChild("A", 10, 10);
    OwnerBox = AddBox(ChildA);
    OtherBox = AddBox(ChildB);
    Run();
    ASSERT_EQ(Frame->GetActiveMDIChild(), ChildA);
  }
  void TearDown() override {
    Popup.reset();
    orv::Free(Frame);
    orv::headless::Reset();
  }
  static void Run() { Application->ProcessMessages(); }

  TMDIPopupChild* NewChild(const char* caption, Integer left, Integer top) {
    auto* child = new TMDIPopupChild(Frame);
    child->AfterConstruction();
    child->SetCaption(caption);
    child->SetBounds(left, top, 200, 150);
    child->Show();
    Run();
    return child;
  }
  static TMDIPressBox* AddBox(TForm* form) {
    auto* box = new TMDIPressBox(form);
    box->SetParent(form);
    box->SetBounds(10, 10, 100, 20);
    return box;
  }
  static TPoint Centre(HWND window) {
    RECT r{};
    GetWindowRect(window, &r);
    return {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
  }
  static void ClickAt(const TPoint& p) {
    orv::headless::AdvanceTime(1000);
    orv::headless::Click(p.X, p.Y);
    Run();
  }
  // A drop-down of the owner box on child A, opened below the box.
  void OpenPopup(Boolean captureFocus) {
    Popup.reset(new TMDITestPopup(OwnerBox));
    Popup->SetOwnerParent(ChildA);
    Popup->SetOwnLoop(false);
    Popup->SetCaptureFocus(captureFocus);
    RECT r{};
    GetWindowRect(OwnerBox->GetHandle(), &r);
    Popup->SetOwnerBounds(TRect{r.Left, r.Top, r.Right, r.Bottom});
    Popup->SetBounds(0, 0, 60, 30);
    Popup->SetAdjustable(false);
    Popup->Popup(captureFocus ? nullptr : OwnerBox);
    Run();
  }
  // A screen point of the frame's client area that no child covers.
  TPoint EmptyClientPoint() const {
    RECT r{};
    GetWindowRect(Frame->GetClientHandle(), &r);
    return {r.Right - 20, r.Bottom - 20};
  }

  TMDIPopupFrame* Frame = nullptr;
  TMDIPopupChild* ChildA = nullptr;
  TMDIPopupChild* ChildB = nullptr;
  TMDIPressBox* Strip = nullptr;
  TMDIPressBox* OwnerBox = nullptr;
  TMDIPressBox* OtherBox = nullptr;
  Owned<TMDITestPopup> Popup;
};

// A click on the frame's empty client area, on one of the frame's own windows or on another
// child closes the drop-down of a control on a child, and the click goes on to its window.
TEST_F(MDIPopupTest, AClickOnTheFrameOrAnotherChildClosesTheChildsDropDown) {
  for (const Boolean captureFocus : {true, false}) {
    SCOPED_TRACE(captureFocus ? "capturing the focus" : "not capturing the focus");
    OpenPopup(captureFocus);
    ASSERT_TRUE(Popup->IsVisible());
    ClickAt(EmptyClientPoint());
    EXPECT_FALSE(Popup->IsVisible()) << "the frame's client area";

    OpenPopup(captureFocus);
    ASSERT_TRUE(Popup->IsVisible());
    const int stripDowns = Strip->Downs;
    ClickAt(Centre(Strip->GetHandle()));
    EXPECT_FALSE(Popup->IsVisible()) << "a window of the frame";
    EXPECT_EQ(Strip->Downs, stripDowns + 1);

    OpenPopup(captureFocus);
    ASSERT_TRUE(Popup->IsVisible());
    const int otherDowns = OtherBox->Downs;
    ClickAt(Centre(OtherBox->GetHandle()));
    EXPECT_FALSE(Popup->IsVisible()) << "another child";
    EXPECT_EQ(OtherBox->Downs, otherDowns + 1);
    EXPECT_EQ(Frame->GetActiveMDIChild(), ChildB) << "the click activates the child it lands on";
    // A's control opens the next drop-down from the active child again.
    ClickAt(Centre(ChildA->GetHandle()));
    ASSERT_EQ(Frame->GetActiveMDIChild(), ChildA);
  }
}

// A drop-down that eats outside clicks closes on a click on another child and keeps the click
// from it.
TEST_F(MDIPopupTest, ADropDownThatEatsOutsideClicksKeepsTheClickFromTheOtherChild) {
  OpenPopup(false);
  Popup->Consumes = true;
  ClickAt(Centre(OtherBox->GetHandle()));
  EXPECT_FALSE(Popup->IsVisible());
  EXPECT_EQ(OtherBox->Downs, 0);
  EXPECT_EQ(Frame->GetActiveMDIChild(), ChildA);
}

// The drop-down of a control on the active child closed by a click on that control, the child's
// caption still shows it active: it is the frame's active child while the frame is the active
// window.
TEST_F(MDIPopupTest, ClosingTheActiveChildsDropDownLeavesItsCaptionActive) {
  auto captionColour = [&]() {
    const orv::TSurface shown = orv::headless::CaptureWindow(ChildA->GetHandle());
    // A point on the caption bar, clear of its text: the caption's left end, below the border.
    const Integer border = GetSystemMetrics(SM_CXFRAME);
    return orv::PixelToColor(shown.Pixel(border + 1, GetSystemMetrics(SM_CYFRAME) + 2)) & 0xFFFFFF;
  };
  ASSERT_EQ(GetActiveWindow(), Frame->GetHandle());
  const COLORREF active = captionColour();
  ASSERT_EQ(active, GetSysColor(COLOR_ACTIVECAPTION) & 0xFFFFFF);
  for (const Boolean captureFocus : {false, true}) {
    SCOPED_TRACE(captureFocus ? "capturing the focus" : "not capturing the focus");
    OpenPopup(captureFocus);
    ASSERT_TRUE(Popup->IsVisible());
    ClickAt(Centre(OwnerBox->GetHandle()));
    ASSERT_FALSE(Popup->IsVisible());
    ASSERT_EQ(Frame->GetActiveMDIChild(), ChildA);
    EXPECT_EQ(captionColour(), active);
  }
}

// Under the pointer, a control on the active child tracks the pointer; one on another child
// does not, that child's form being inactive.
TEST_F(MDIPopupTest, OnlyTheActiveChildsControlsTrackThePointer) {
  orv::headless::MouseMove(Centre(OwnerBox->GetHandle()).X, Centre(OwnerBox->GetHandle()).Y);
  Run();
  EXPECT_TRUE(IsFormActive(ChildA));
  EXPECT_TRUE(IsControlHotTrackable(OwnerBox));
  orv::headless::MouseMove(Centre(OtherBox->GetHandle()).X, Centre(OtherBox->GetHandle()).Y);
  Run();
  EXPECT_FALSE(IsFormActive(ChildB));
  EXPECT_FALSE(IsControlHotTrackable(OtherBox));
  // Activated by a click, B's control tracks the pointer and A's form is no longer active.
  ClickAt(Centre(OtherBox->GetHandle()));
  ASSERT_EQ(Frame->GetActiveMDIChild(), ChildB);
  EXPECT_TRUE(IsFormActive(ChildB));
  EXPECT_FALSE(IsFormActive(ChildA));
  EXPECT_TRUE(IsControlHotTrackable(OtherBox));
}

}  // namespace
