// MDI forms: a frame form (FormStyle fsMDIForm) with its MDI client and child forms
// (fsMDIChild) inside it, driven as a user drives them: clicks on the children's captions and
// caption buttons, Ctrl+F6 and Ctrl+F4, the frame's caption read, window rectangles read, form
// descriptions read and written.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/controls/ExtCtrls.h"
#include "platform/controls/Forms.h"
#include "platform/controls/StdCtrls.h"
#include "platform/controls/tests/support/HeadlessFormTest.h"
#include "platform/drawing/GoldenImage.h"
#include "platform/forms/Filer.h"
#include "platform/windowing/Headless.h"
#include "platform/windowing/User.h"

namespace {

using orv::test::Owned;

// A frame that sets itself up in its constructor. The fixture makes it the application's main
// form, which child forms need before they can take the fsMDIChild style.
class TMdiFrame : public TForm {
  ORV_CLASS(TMdiFrame, TForm)
 public:
  explicit TMdiFrame(TComponent* owner) : TForm(owner) {
    SetFormStyle(fsMDIForm);
    SetCaption("Frame");
    SetBounds(50, 40, 640, 480);
    SetVisible(true);
  }
};

// A child that counts its closings and lets a test choose what closing does.
class TMdiChild : public TForm {
  ORV_CLASS(TMdiChild, TForm)
 public:
  explicit TMdiChild(TComponent* owner) : TForm(owner) {
    SetFormStyle(fsMDIChild);
    SetBounds(10, 10, 240, 160);
    SetOnClose(TCloseEvent(this, &TMdiChild::Closing));
  }
  // Not owned: the variable it points to must live as long as the child may still be closed.
  TCloseAction* Action = nullptr;  // what OnClose says; the default when nullptr
  int Closes = 0;

 private:
  // The action arrives holding the form's default, which for an MDI child turns out to be
  // minimizing, and stays so unless a test has set Action.
  void Closing(TObject*, TCloseAction& action) {
    ++Closes;
    if (Action) action = *Action;
  }
};

class MdiFormsTest : public ::testing::Test {
 protected:
  // The desktop is reset before any window exists, and the messages are processed so that the
  // frame is fully shown when the test begins.
  void SetUp() override {
    orv::test::ResetHeadlessDesktop();
    Application->CreateForm(Frame);
    Application->ProcessMessages();
  }
  // Children go before the frame. A test that frees one of these itself must set Frame to nullptr
  // or take the child out of Children, or it would be freed twice here.
  void TearDown() override {
    for (TMdiChild* child : Children) orv::Free(child);
    orv::Free(Frame);
    orv::headless::Reset();
  }

  // Makes a shown child of 240 x 160 and remembers it for TearDown. AfterConstruction is called by
  // hand, after the caption and bounds are set. The newest child becomes the active one, and many
  // tests start from that.
  TMdiChild* NewChild(const AnsiString& caption, Integer left, Integer top) {
    auto* child = new TMdiChild(Application);
    Children.push_back(child);
    child->SetCaption(caption);
    child->SetBounds(left, top, 240, 160);
    child->AfterConstruction();
    Application->ProcessMessages();
    return child;
  }

  // Titles longer than 255 characters would be cut off by the buffer.
  static AnsiString TextOf(HWND window) {
    char text[256];
    GetWindowText(window, text, sizeof text);
    return text;
  }
  static TRect ScreenRectOf(HWND window) {
    RECT r;
    GetWindowRect(window, &r);
    return r;
  }
  // The rectangle in its parent's client coordinates.
  static TRect RectInParent(HWND window) {
    RECT r;
    GetWindowRect(window, &r);
    // A null source window stands for the screen, the space that GetWindowRect answers in.
    MapWindowPoints(nullptr, GetParent(window), &r, 1);
    return r;
  }
  // Takes screen coordinates and handles the resulting messages, so the effects can be checked as
  // soon as it returns.
  static void ClickAt(TPoint p) {
    orv::headless::Click(p.X, p.Y);
    Application->ProcessMessages();
  }
  // A point on a child's caption, left of its buttons.
  static TPoint CaptionPoint(HWND child) {
    const TRect r = ScreenRectOf(child);
    // Half a caption height below the top frame, so the point stays on the caption whatever the
    // system metrics are.
    return {r.Left + 30, r.Top + GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CYCAPTION) / 2};
  }
  // The caption buttons from the right: close (0), maximize or restore (1), minimize or restore (2).
  static TPoint CaptionButtonPoint(HWND child, int fromRight) {
    const TRect r = ScreenRectOf(child);
    const int bw = GetSystemMetrics(SM_CXSIZE) - 2;
    // A gap of 2 pixels parts the close button from the other two. With buttons 16 wide and E the
    // right edge of the close button, the centres lie at E - 8, E - 26 and E - 42.
    const int right = r.Right - GetSystemMetrics(SM_CXFRAME) - 2 - (fromRight > 0 ? 2 : 0);
    return {right - bw * fromRight - bw / 2, CaptionPoint(child).Y};
  }
  static void PressKey(int key, bool shift, bool ctrl) {
    orv::headless::PressKey(key, shift, ctrl);
    Application->ProcessMessages();
  }

  TMdiFrame* Frame = nullptr;
  std::vector<TMdiChild*> Children;
};

TEST_F(MdiFormsTest, AFrameHoldsAnMdiClientOverTheClientAreaItsAlignedControlsLeave) {
  // A panel aligned to the top, as a toolbar's dock would be.
  auto* top = new TPanel(Frame);
  top->SetParent(Frame);
  top->SetAlign(alTop);
  top->SetHeight(30);
  Application->ProcessMessages();
  HWND client = Frame->GetClientHandle();
  ASSERT_NE(client, nullptr);
  char name[32];
  GetClassName(client, name, sizeof name);
  EXPECT_STREQ(name, "MDICLIENT");
  // The MDI client is a window between the frame and its children, so a child's parent is this
  // window and not the frame.
  EXPECT_EQ(GetParent(client), Frame->GetHandle());
  EXPECT_TRUE(IsWindowVisible(client));
  // The panel takes the top 30 pixels, and the client gets the rest down to the frame's bottom
  // right corner.
  EXPECT_EQ(RectInParent(client), (TRect{0, 30, Frame->GetClientWidth(), Frame->GetClientHeight()}));
  // It follows the frame's size.
  Frame->SetBounds(50, 40, 500, 400);
  Application->ProcessMessages();
  EXPECT_EQ(RectInParent(client), (TRect{0, 30, Frame->GetClientWidth(), Frame->GetClientHeight()}));
}

TEST_F(MdiFormsTest, ChildFormsAreChildWindowsOfTheClientAndTheNewestIsActive) {
  TMdiChild* a = NewChild("A", 10, 10);
  TMdiChild* b = NewChild("B", 40, 40);
  HWND client = Frame->GetClientHandle();
  EXPECT_EQ(GetParent(a->GetHandle()), client);
  EXPECT_TRUE(IsWindowVisible(a->GetHandle()));
  // Left and top of 40 plus the size of 240 x 160 give 280 and 200, measured inside the MDI
  // client.
  EXPECT_EQ(RectInParent(b->GetHandle()), (TRect{40, 40, 280, 200}));
  EXPECT_EQ(Frame->GetMDIChildCount(), 2);
  EXPECT_EQ(Frame->GetActiveMDIChild(), b);
  // The children are listed from the front, not in order of creation, so the active one is at 0.
  // An index past the end gives nullptr.
  EXPECT_EQ(Frame->GetMDIChildren(0), b);
  EXPECT_EQ(Frame->GetMDIChildren(1), a);
  EXPECT_EQ(Frame->GetMDIChildren(2), nullptr);
  // Starts as TRUE so that the FALSE expected below must have been written by the message.
  BOOL maximized = TRUE;
  EXPECT_EQ(reinterpret_cast<HWND>(SendMessage(client, WM_MDIGETACTIVE, 0, reinterpret_cast<LPARAM>(&maximized))),
            b->GetHandle());
  EXPECT_FALSE(maximized);
  // The focus is in the active child, which is the screen's active form.
  EXPECT_EQ(Screen->GetActiveForm(), b);
}

TEST_F(MdiFormsTest, AClickOnAChildActivatesIt) {
  TMdiChild* a = NewChild("A", 10, 10);
  // Placed at 300, clear of A, which ends at 250, so neither child covers the point clicked on the
  // other.
  TMdiChild* b = NewChild("B", 300, 10);
  ASSERT_EQ(Frame->GetActiveMDIChild(), b);
  ClickAt(CaptionPoint(a->GetHandle()));
  EXPECT_EQ(Frame->GetActiveMDIChild(), a);
  EXPECT_EQ(Frame->GetMDIChildren(0), a);
  EXPECT_EQ(Screen->GetActiveForm(), a);
  // So does a click inside its client area.
  const TRect r = ScreenRectOf(b->GetHandle());
  // Near the bottom left, well below the caption, so the click lands in the client area.
  ClickAt({r.Left + 50, r.Bottom - 20});
  EXPECT_EQ(Frame->GetActiveMDIChild(), b);
  EXPECT_TRUE(b->GetActive());
  EXPECT_FALSE(a->GetActive());
}

TEST_F(MdiFormsTest, TheMaximizeButtonFillsTheClientAndTheFrameCaptionNamesTheChild) {
  TMdiChild* a = NewChild("A", 10, 10);
  HWND client = Frame->GetClientHandle();
  // One button from the right is maximize.
  ClickAt(CaptionButtonPoint(a->GetHandle(), 1));
  EXPECT_TRUE(IsZoomed(a->GetHandle()));
  EXPECT_EQ(a->GetWindowState(), wsMaximized);
  RECT clientArea;
  GetClientRect(client, &clientArea);
  // The child's client area is the MDI client's: its frame lies outside.
  RECT childClient;
  GetClientRect(a->GetHandle(), &childClient);
  EXPECT_EQ(TRect(childClient), TRect(clientArea));
  POINT origin{0, 0};
  // Together with the equal sizes above, the mapped origin shows that the two client areas
  // coincide and not just match in size.
  MapWindowPoints(a->GetHandle(), client, &origin, 1);
  EXPECT_EQ(origin.X, 0);
  EXPECT_EQ(origin.Y, 0);
  EXPECT_EQ(TextOf(Frame->GetHandle()), "Frame - [A]");
  BOOL maximized = FALSE;
  SendMessage(client, WM_MDIGETACTIVE, 0, reinterpret_cast<LPARAM>(&maximized));
  EXPECT_TRUE(maximized);
  // Restored from the frame's side, it goes back where it was.
  SendMessage(client, WM_MDIRESTORE, reinterpret_cast<WPARAM>(a->GetHandle()), 0);
  Application->ProcessMessages();
  EXPECT_FALSE(IsZoomed(a->GetHandle()));
  EXPECT_EQ(a->GetWindowState(), wsNormal);
  // The rectangle from before maximizing: 10 + 240 and 10 + 160.
  EXPECT_EQ(RectInParent(a->GetHandle()), (TRect{10, 10, 250, 170}));
  EXPECT_EQ(TextOf(Frame->GetHandle()), "Frame");
}

TEST_F(MdiFormsTest, ActivatingAnotherChildWhileOneIsMaximizedMaximizesItInstead) {
  TMdiChild* a = NewChild("A", 10, 10);
  TMdiChild* b = NewChild("B", 40, 40);
  SendMessage(Frame->GetClientHandle(), WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(b->GetHandle()), 0);
  Application->ProcessMessages();
  ASSERT_TRUE(IsZoomed(b->GetHandle()));
  // Ctrl+F6 moves on from B to A, and the maximized state has to move with it.
  PressKey(VK_F6, false, true);
  EXPECT_EQ(Frame->GetActiveMDIChild(), a);
  EXPECT_TRUE(IsZoomed(a->GetHandle()));
  EXPECT_FALSE(IsZoomed(b->GetHandle()));
  // B is back at its own rectangle although it was never restored explicitly.
  EXPECT_EQ(RectInParent(b->GetHandle()), (TRect{40, 40, 280, 200}));
  EXPECT_EQ(TextOf(Frame->GetHandle()), "Frame - [A]");
  // The caption follows the maximized child's caption.
  a->SetCaption("A2");
  // No messages are processed in between, so the frame's title must change within SetCaption
  // itself.
  EXPECT_EQ(TextOf(Frame->GetHandle()), "Frame - [A2]");
  // And the frame's own caption set meanwhile shows once no child is maximized.
  Frame->SetCaption("Frame2");
  // The frame keeps its own caption apart from the shown title, which is put together from both.
  // That is why "Frame2" appears alone after the restore.
  EXPECT_EQ(TextOf(Frame->GetHandle()), "Frame2 - [A2]");
  SendMessage(Frame->GetClientHandle(), WM_MDIRESTORE, reinterpret_cast<WPARAM>(a->GetHandle()), 0);
  EXPECT_EQ(TextOf(Frame->GetHandle()), "Frame2");
}

// From front to back the order starts as C, B, A. Ctrl+F6 sends the front child to the back,
// giving B, A, C, then A, C, B, then C, B, A. With Shift the rearmost child comes to the front, so
// A follows. Next and Previous take the same steps from code.
TEST_F(MdiFormsTest, CtrlF6VisitsEveryChildAndCtrlShiftF6GoesBack) {
  TMdiChild* a = NewChild("A", 10, 10);
  TMdiChild* b = NewChild("B", 40, 40);
  TMdiChild* c = NewChild("C", 70, 70);
  std::vector<TForm*> visited;
  for (int i = 0; i < 3; ++i) {
    PressKey(VK_F6, false, true);
    visited.push_back(Frame->GetActiveMDIChild());
  }
  EXPECT_EQ(visited, (std::vector<TForm*>{b, a, c}));
  PressKey(VK_F6, true, true);
  EXPECT_EQ(Frame->GetActiveMDIChild(), a);
  Frame->Next();
  EXPECT_EQ(Frame->GetActiveMDIChild(), c);
  Frame->Previous();
  EXPECT_EQ(Frame->GetActiveMDIChild(), a);
}

TEST_F(MdiFormsTest, CtrlF4ClosesTheActiveChildAsItsOnCloseSays) {
  TMdiChild* a = NewChild("A", 10, 10);
  TMdiChild* b = NewChild("B", 40, 40);
  // By default a child minimizes; the other child becomes the active one.
  PressKey(VK_F4, false, true);
  EXPECT_EQ(b->Closes, 1);
  EXPECT_TRUE(IsIconic(b->GetHandle()));
  EXPECT_EQ(b->GetWindowState(), wsMinimized);
  EXPECT_TRUE(IsWindowVisible(b->GetHandle()));
  EXPECT_EQ(Frame->GetActiveMDIChild(), a);
  // caNone keeps it; caFree frees it.
  TCloseAction none = caNone;
  // The active child is now A, so the next two presses of Ctrl+F4 act on it.
  a->Action = &none;
  PressKey(VK_F4, false, true);
  EXPECT_EQ(a->Closes, 1);
  EXPECT_FALSE(IsIconic(a->GetHandle()));
  TCloseAction free = caFree;
  a->Action = &free;
  // The handle is saved while the form exists, since the form may not be touched after caFree.
  HWND aWindow = a->GetHandle();
  PressKey(VK_F4, false, true);
  EXPECT_FALSE(IsWindow(aWindow));
  // A was created first, so it is the first entry; leaving it there would make TearDown free it
  // again.
  Children.erase(Children.begin());  // freed
  EXPECT_EQ(Frame->GetMDIChildCount(), 1);
  // B is still minimized, yet it becomes active as the one child left.
  EXPECT_EQ(Frame->GetActiveMDIChild(), b);
}

TEST_F(MdiFormsTest, CaptionButtonsMinimizeRestoreAndCloseAChild) {
  TMdiChild* a = NewChild("A", 10, 10);
  HWND client = Frame->GetClientHandle();
  // Two buttons from the right is minimize.
  ClickAt(CaptionButtonPoint(a->GetHandle(), 2));
  ASSERT_TRUE(IsIconic(a->GetHandle()));
  // A minimized child is a caption strip at the bottom left of the client.
  RECT area;
  GetClientRect(client, &area);
  const TRect strip = RectInParent(a->GetHandle());
  EXPECT_EQ(strip.Left, 0);
  EXPECT_EQ(strip.Bottom, area.Bottom);
  // The height of one caption and its frame above and below, with no client area left.
  EXPECT_EQ(strip.Height(), GetSystemMetrics(SM_CYCAPTION) + 2 * GetSystemMetrics(SM_CYFRAME));
  // Its first button restores it.
  ClickAt(CaptionButtonPoint(a->GetHandle(), 2));
  EXPECT_FALSE(IsIconic(a->GetHandle()));
  EXPECT_EQ(RectInParent(a->GetHandle()), (TRect{10, 10, 250, 170}));
  // The close button closes it (the default minimizes).
  ClickAt(CaptionButtonPoint(a->GetHandle(), 0));
  EXPECT_EQ(a->Closes, 1);
  EXPECT_TRUE(IsIconic(a->GetHandle()));
}

// Pressing the button on a caption starts a loop that follows the mouse until release, so the test
// cannot simply move the mouse afterwards. An idle handler supplies the movement and the release
// from inside that loop.
TEST_F(MdiFormsTest, DraggingAChildsCaptionMovesTheForm) {
  TMdiChild* a = NewChild("A", 10, 10);
  const TPoint from = CaptionPoint(a->GetHandle());
  orv::headless::MouseMove(from.X, from.Y);
  bool moved = false;
  orv::headless::SetIdleHandler([&] {
    // Acts just while the child holds the mouse capture, that is during the drag; otherwise it
    // returns false to say there is nothing to do.
    if (GetCapture() != a->GetHandle()) return false;
    if (!moved) {
      moved = true;
      // The first idle call moves the mouse by (50, 30) and the second releases the button, which
      // ends the drag.
      orv::headless::MouseMove(from.X + 50, from.Y + 30);
    } else {
      orv::headless::MouseUp();
    }
    return true;
  });
  orv::headless::MouseDown();
  Application->ProcessMessages();
  // The handler refers to local variables of this test, so it is removed before they go away.
  orv::headless::SetIdleHandler(nullptr);
  EXPECT_TRUE(moved);
  // 10 + 50 and 10 + 30: the form's own properties follow the window that the user moved.
  EXPECT_EQ(a->GetLeft(), 60);
  EXPECT_EQ(a->GetTop(), 40);
  EXPECT_EQ(RectInParent(a->GetHandle()), (TRect{60, 40, 300, 200}));
}

TEST_F(MdiFormsTest, WindowStateOfAChildMaximizesMinimizesAndRestoresIt) {
  TMdiChild* a = NewChild("A", 10, 10);
  a->SetWindowState(wsMaximized);
  EXPECT_TRUE(IsZoomed(a->GetHandle()));
  a->SetWindowState(wsMinimized);
  EXPECT_TRUE(IsIconic(a->GetHandle()));
  EXPECT_FALSE(IsZoomed(a->GetHandle()));
  a->SetWindowState(wsNormal);
  EXPECT_FALSE(IsIconic(a->GetHandle()));
  // The normal rectangle outlives both the maximized and the minimized state.
  EXPECT_EQ(RectInParent(a->GetHandle()), (TRect{10, 10, 250, 170}));
  // A child hides only by closing.
  EXPECT_THROW(a->Hide(), EInvalidOperation);
  EXPECT_TRUE(IsWindowVisible(a->GetHandle()));
}

TEST_F(MdiFormsTest, AChildNeedsAnMdiMainForm) {
  // An ordinary form made while the frame still exists; asking for the child style comes after the
  // frame is gone.
  Owned<TForm> plain(new TForm(nullptr));
  plain->AfterConstruction();
  // The main form of this test is the frame; take it away for a moment.
  orv::Free(Frame);
  Frame = nullptr;
  EXPECT_THROW(plain->SetFormStyle(fsMDIChild), EInvalidOperation);
}

TEST_F(MdiFormsTest, FormDescriptionsReadAndWriteTheFormStyle) {
  // Held by the test and not listed in Children, so it is freed at the end of the test, before
  // TearDown frees the frame.
  Owned<TForm> child(new TForm(nullptr));
  orv::ReadComponentFromText(child.get(), "object Child: TForm\n  Caption = 'Child'\n  FormStyle = fsMDIChild\nend\n");
  child->AfterConstruction();
  Application->ProcessMessages();
  EXPECT_EQ(child->GetFormStyle(), fsMDIChild);
  // The style read from the text is enough to place the form inside the frame's MDI client.
  EXPECT_EQ(GetParent(child->GetHandle()), Frame->GetClientHandle());
  EXPECT_EQ(Frame->GetActiveMDIChild(), child.get());
  EXPECT_NE(orv::WriteComponentToText(child.get()).find("FormStyle = fsMDIChild"), std::string::npos);
  EXPECT_NE(orv::WriteComponentToText(Frame).find("FormStyle = fsMDIForm"), std::string::npos);
}

TEST_F(MdiFormsTest, AFrameFreedBeforeItsChildrenTakesTheirWindowsAlong) {
  TMdiChild* a = NewChild("A", 10, 10);
  HWND window = a->GetHandle();
  orv::Free(Frame);
  Frame = nullptr;
  EXPECT_FALSE(IsWindow(window));
  // The form object itself survives without a window, so it stays in Children for TearDown to
  // free.
  EXPECT_FALSE(a->HandleAllocated());
  EXPECT_EQ(Application->GetMainForm(), nullptr);
}

TEST_F(MdiFormsTest, AFrameWithAMaximizedChildLooksRight) {
  Frame->SetBounds(50, 40, 360, 240);
  TMdiChild* a = NewChild("Back", 10, 10);
  // Overlaps the first child, so the picture also shows which of them lies in front.
  TMdiChild* b = NewChild("Front", 60, 40);
  auto* text = new TLabel(b);
  text->SetParent(b);
  text->SetBounds(8, 8, 120, 16);
  text->SetCaption("Inside the child");
  Application->ProcessMessages();
  // Taken after the messages are processed, so that the new label and the resized frame have been
  // painted.
  const orv::TSurface normal = orv::headless::CaptureWindow(Frame->GetHandle());
  EXPECT_TRUE(orv::MatchGoldenImage(normal, std::string(ORV_SOURCE_DIR) + "/platform/controls/tests/golden/mdi_frame.png"));
  ClickAt(CaptionButtonPoint(b->GetHandle(), 1));
  // Stops here if the click missed the button, since comparing the second picture would then say
  // little.
  ASSERT_TRUE(IsZoomed(b->GetHandle()));
  const orv::TSurface maximized = orv::headless::CaptureWindow(Frame->GetHandle());
  EXPECT_TRUE(orv::MatchGoldenImage(maximized,
                                    std::string(ORV_SOURCE_DIR) + "/platform/controls/tests/golden/mdi_frame_maximized.png"));
  (void)a;
}

}  // namespace
