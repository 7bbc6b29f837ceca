// The main menu's close button (the manager's ShowCloseButton): where it stands at the end of the
// bar's last line in every placement, the room the links leave it, hot and pressed tracking under
// the mouse, a click reaching the manager's OnCloseButtonClick, the property setters rebuilding
// the bar, and golden images of the button in the classic and flat looks.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "components/bars/dxBar.h"
#include "components/bars/tests/BarManagerFixture.h"
#include "components/foundation/cxGeometry.h"
#include "platform/controls/Forms.h"
#include "platform/controls/tests/support/HeadlessFormTest.h"
#include "platform/drawing/GoldenImage.h"
#include "platform/drawing/Surface.h"
#include "platform/windowing/Headless.h"
#include "platform/windowing/Messages.h"
#include "platform/windowing/User.h"

namespace {

class MainMenuCloseButtonTest : public BarFormTest {
 protected:
  MainMenuCloseButtonTest() : BarFormTest({100, 100, 260, 90}) {}

  void SetUp() override {
    BarFormTest::SetUp();
    MainMenu = Manager->AddToolbar(true);
    for (const char* caption : {"File", "Edit", "Help"})
      MainMenu->GetLinks()->AddItem(NewTestButton(Manager, Form.get(), caption));
    Manager->SetShowCloseButton(true);
    Manager->SetOnCloseButtonClick(TNotifyEvent(this, &MainMenuCloseButtonTest::CloseButtonClicked));
  }

  void CloseButtonClicked(TObject* sender) {
    ++CloseClicks;
    if (CloseForm) Form->Close();
  }

  TdxBarControl* MainWindow() const { return dynamic_cast<TdxBarControl*>(MainMenu->GetControl()); }
  TRect CloseRect() const { return MainWindow()->GetMDIButtonRect(2); }
  // A client width of the form (with the main menu docked at its top in one row) that leaves
  // the row room for its links and its mark, but not for the close button after them.
  Integer NarrowWidth() const {
    TdxBarControl* window = MainWindow();
    const Integer links = MainMenu->GetLinks()->GetItem(2)->GetItemRect().Right;
    return window->GetWidth() - window->GetClientWidth() + links + window->GetMarkAreaSize() +
           (GetSystemMetrics(SM_CXMENUSIZE) - 2) / 2;
  }
  // The screen point at the centre of the close button.
  TPoint CloseCentre() const {
    const TRect r = CloseRect();
    POINT p{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
    ClientToScreen(MainWindow()->GetHandle(), &p);
    return TPoint{p.X, p.Y};
  }
  void MoveToClose() {
    const TPoint p = CloseCentre();
    orv::headless::MouseMove(p.X, p.Y);
    Run();
  }
  // A point on the form well below the bars.
  void MoveAway() {
    orv::headless::MouseMove(150, 180);
    Run();
  }
  static void Press() {
    orv::headless::MouseDown();
    Run();
  }
  static void Release() {
    orv::headless::MouseUp();
    Run();
  }

  TdxBar* MainMenu = nullptr;
  Integer CloseClicks = 0;
  Boolean CloseForm = false;
};

Boolean RectsOverlap(const TRect& a, const TRect& b) {
  return a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom && b.Top < a.Bottom;
}

}  // namespace

TEST_F(MainMenuCloseButtonTest, TheCloseButtonEndsTheLastLineInEveryPlacement) {
  // The button is the system menu-bar button size less 2 by less 4, its far edge at the end of
  // the line the links lay out in (the client length less a docked bar's mark); beside the last
  // row it is centred in that row, and where the row has no room left for it, it gets a band of
  // its own below. A vertical bar turns the layout (its columns count from the right edge).
  const Integer width = GetSystemMetrics(SM_CXMENUSIZE) - 2;
  const Integer height = GetSystemMetrics(SM_CYMENUSIZE) - 4;
  struct TCase {
    const char* Name;
    TdxBarDockingStyle Style;
    Boolean OwnBand;  // the form leaves the row room for its links but not for the button
  };
  const TCase cases[] = {
      {"top, beside the row", dsTop, false},
      {"top, in a band of its own", dsTop, true},
      {"floating", dsNone, false},
      {"left", dsLeft, false},
  };
  MainMenu->SetFloatClientWidth(1000);  // floating: room for one row
  Show();
  const Integer rowHeight = MainMenu->GetLinks()->GetItem(0)->GetItemRect().Height();
  const Integer wideWidth = Form->GetClientWidth();
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Form->SetClientWidth(c.OwnBand ? NarrowWidth() : wideWidth);
    Form->SetClientHeight(c.Style == dsLeft ? 160 : 90);
    MainMenu->SetDockingStyle(c.Style);
    Run();
    TdxBarControl* window = MainWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(window->HasMDIButtons());
    const TRect client = window->GetClientRect();
    const TRect r = CloseRect();
    const Integer mark = c.Style == dsNone ? 0 : window->GetMarkAreaSize();
    EXPECT_EQ(window->GetMDIButtonsLength(), width);
    if (c.Style != dsLeft) {
      EXPECT_EQ(r.Width(), width);
      EXPECT_EQ(r.Height(), height);
      EXPECT_EQ(r.Right, client.Width() - mark);
      if (c.OwnBand) {
        // The links keep one row; the band comes below it.
        EXPECT_EQ(MainMenu->GetLinks()->GetItem(2)->GetItemRect().Top, 0);
        EXPECT_EQ(client.Height(), rowHeight + height);
        EXPECT_EQ(r.Bottom, client.Height());
      } else {
        EXPECT_EQ(client.Height(), rowHeight);
        EXPECT_EQ(r.Top, (rowHeight - height) / 2);
      }
    } else {
      EXPECT_EQ(r.Width(), height);
      EXPECT_EQ(r.Height(), width);
      EXPECT_EQ(r.Bottom, client.Height() - mark);
      EXPECT_EQ(r.Left, client.Width() - (client.Width() - height) / 2 - height);
    }
    for (Integer i = 0; i < MainMenu->GetLinks()->GetCount(); ++i)
      EXPECT_FALSE(RectsOverlap(MainMenu->GetLinks()->GetItem(i)->GetItemRect(), r)) << "link " << i;
    EXPECT_TRUE(r.Left >= 0 && r.Top >= 0 && r.Right <= client.Right && r.Bottom <= client.Bottom);
  }
}

TEST_F(MainMenuCloseButtonTest, AMainMenuDockedLeftCentresItsLinksAndTheButtonInItsColumn) {
  // Captions not turned: the links differ in width, the column is as wide as the widest, and
  // each link (the button too) stands in its middle.
  MainMenu->GetLinks()->AddItem(NewTestButton(Manager, Form.get(), "Preferences"));
  MainMenu->SetRotateWhenVertical(false);
  MainMenu->SetDockingStyle(dsLeft);
  Form->SetClientHeight(180);
  Show();
  TdxBarControl* window = MainWindow();
  const Integer column = window->GetClientWidth();
  for (Integer i = 0; i < MainMenu->GetLinks()->GetCount(); ++i) {
    SCOPED_TRACE(i);
    const TRect r = MainMenu->GetLinks()->GetItem(i)->GetItemRect();
    EXPECT_GE(r.Left, 0);
    EXPECT_LE(r.Right, column);
    EXPECT_LE(std::abs(r.Left - (column - r.Right)), 1);
  }
  const TRect button = CloseRect();
  EXPECT_LE(std::abs(button.Left - (column - button.Right)), 1);
}

TEST_F(MainMenuCloseButtonTest, AFloatingMainMenuSizedByTheUserKeepsRoomForTheButton) {
  // Dragging a floating main menu's side wraps its rows into the width wanted: the button ends
  // the last row where it fits after it, else it takes a row of its own below.
  MainMenu->SetFloatClientWidth(1000);  // room for one row
  MainMenu->SetDockingStyle(dsNone);
  Show();
  TdxBarControl* window = MainWindow();
  const Integer width = GetSystemMetrics(SM_CXMENUSIZE) - 2;
  const Integer height = GetSystemMetrics(SM_CYMENUSIZE) - 4;
  const TRect last = MainMenu->GetLinks()->GetItem(2)->GetItemRect();
  const Integer links = last.Right;
  const TSize wide = window->CalcFloatingSize(links + width + 40);
  EXPECT_EQ(wide.cx, links + width);
  EXPECT_EQ(wide.cy, last.Height());
  const TSize tight = window->CalcFloatingSize(links + width / 2);
  EXPECT_EQ(tight.cx, links);
  EXPECT_EQ(tight.cy, last.Height() + height);
}

TEST_F(MainMenuCloseButtonTest, OnlyTheMainMenuWithShowCloseButtonHasTheButton) {
  TdxBar* toolbar = AddTestToolbar(Manager, Form.get(), "T", dsTop, 2);
  Show();
  auto* tools = dynamic_cast<TdxBarControl*>(toolbar->GetControl());
  ASSERT_NE(tools, nullptr);
  EXPECT_FALSE(tools->HasMDIButtons());
  EXPECT_TRUE(RectIsEmpty(tools->GetMDIButtonRect(2)));
  // Without a maximized child window there is no system menu, so never the other two buttons.
  EXPECT_FALSE(MainWindow()->ShowsMDISystemMenu());
  EXPECT_TRUE(RectIsEmpty(MainWindow()->GetMDIButtonRect(0)));
  EXPECT_TRUE(RectIsEmpty(MainWindow()->GetMDIButtonRect(1)));
  EXPECT_FALSE(RectIsEmpty(MainWindow()->GetMDIButtonRect(2)));
}

TEST_F(MainMenuCloseButtonTest, TheButtonIsHotUnderThePointerAndHeldWhilePressed) {
  Show();
  TdxBarControl* window = MainWindow();
  MoveToClose();
  EXPECT_EQ(window->GetMDIButtonDrawState(2), 2);
  Press();
  EXPECT_EQ(window->GetMDIButtonDrawState(2), 4);
  EXPECT_EQ(GetCapture(), window->GetHandle());
  // Off the button while held: drawn pressed with the pointer away; back on it: pressed again.
  MoveAway();
  EXPECT_EQ(window->GetMDIButtonDrawState(2), 3);
  MoveToClose();
  EXPECT_EQ(window->GetMDIButtonDrawState(2), 4);
  Release();
  EXPECT_EQ(CloseClicks, 1);
  EXPECT_EQ(GetCapture(), nullptr);
  MoveAway();
  EXPECT_EQ(window->GetMDIButtonDrawState(2), 0);
}

TEST_F(MainMenuCloseButtonTest, ReleasingElsewhereOrCancellingDoesNothing) {
  Show();
  TdxBarControl* window = MainWindow();
  // Pressed, moved off and released there.
  MoveToClose();
  Press();
  MoveAway();
  Release();
  EXPECT_EQ(CloseClicks, 0);
  EXPECT_EQ(window->GetMDIButtonDrawState(2), 0);
  EXPECT_EQ(GetCapture(), nullptr);
  // Pressed, then the mode cancelled: the press goes with the capture, and the release that
  // follows on the button runs nothing.
  MoveToClose();
  Press();
  SendMessage(window->GetHandle(), WM_CANCELMODE, 0, 0);
  EXPECT_EQ(window->GetMDIButtonDrawState(2), 0);
  EXPECT_EQ(GetCapture(), nullptr);
  Release();
  EXPECT_EQ(CloseClicks, 0);
  // A press on the button neither activates the bar nor starts dragging it.
  Press();
  EXPECT_FALSE(window->IsActive());
  EXPECT_EQ(window->GetLastHitCode(), HTCLIENT);
  Release();
  EXPECT_EQ(CloseClicks, 1);
}

// A Shift the bars took while the main menu had the keyboard, released while the close button is
// held down under the mouse, does not stay down for the bars: F10 opens the main menu afterwards.
TEST_F(MainMenuCloseButtonTest, AShiftReleasedWhileTheButtonIsHeldDoesNotStayDown) {
  Show();
  TdxBarControl* window = MainWindow();
  const auto f10 = [] {
    orv::headless::KeyDown(VK_F10);
    orv::headless::KeyUp(VK_F10);
    Run();
  };
  f10();
  ASSERT_TRUE(window->IsActive());
  orv::headless::KeyDown(VK_SHIFT);
  Run();
  MoveToClose();
  Press();
  ASSERT_EQ(window->GetMDIButtonDrawState(2), 4) << "held down";
  orv::headless::KeyUp(VK_SHIFT);
  Run();
  MoveAway();
  Release();
  EXPECT_EQ(CloseClicks, 0);
  for (int n = 0; n < 3 && window->IsActive(); ++n) {
    orv::headless::KeyDown(VK_ESCAPE);
    orv::headless::KeyUp(VK_ESCAPE);
    Run();
  }
  ASSERT_FALSE(window->IsActive());
  f10();
  EXPECT_TRUE(window->IsActive());
}

TEST_F(MainMenuCloseButtonTest, AClickOnTheButtonClosesTheFormThroughTheManagersEvent) {
  CloseForm = true;
  Show();
  ASSERT_TRUE(Form->GetVisible());
  MoveToClose();
  Press();
  Release();
  EXPECT_EQ(CloseClicks, 1);
  EXPECT_FALSE(Form->GetVisible());
}

TEST_F(MainMenuCloseButtonTest, ChangingThePropertiesRebuildsTheMainMenu) {
  // In a form too narrow for the row and the button, the button's band comes and goes with the
  // property, and a selection on the bar is cleared.
  Show();
  Form->SetClientWidth(NarrowWidth());
  Run();
  TdxBarControl* window = MainWindow();
  const Integer withButton = window->GetHeight();
  TdxBarItemLink* file = MainMenu->GetLinks()->GetItem(0);
  window->SetSelectedItemControl(file->GetControl());
  ASSERT_EQ(window->GetSelectedItemControl(), file->GetControl());
  Manager->SetShowCloseButton(false);
  Run();
  EXPECT_EQ(window->GetSelectedItemControl(), nullptr);
  EXPECT_FALSE(window->HasMDIButtons());
  EXPECT_EQ(window->GetHeight(), withButton - (GetSystemMetrics(SM_CYMENUSIZE) - 4));
  Manager->SetShowCloseButton(true);
  Run();
  EXPECT_EQ(window->GetHeight(), withButton);
  // The flat look of the classic close button is drawn at once.
  Manager->SetStyle(bmsStandard);
  Run();
  const TRect r = CloseRect();
  const orv::TSurface before = orv::headless::CaptureClient(window->GetHandle());
  window->SetSelectedItemControl(file->GetControl());
  Manager->SetFlatCloseButton(true);
  Run();
  EXPECT_EQ(window->GetSelectedItemControl(), nullptr);
  const orv::TSurface after = orv::headless::CaptureClient(window->GetHandle());
  Integer changed = 0;
  for (Integer y = r.Top; y < r.Bottom; ++y)
    for (Integer x = r.Left; x < r.Right; ++x) changed += before.Pixel(x, y) != after.Pixel(x, y);
  EXPECT_GT(changed, 0);
}

TEST_F(MainMenuCloseButtonTest, GoldenImagesOfTheCloseButton) {
  struct TCase {
    TdxBarManagerStyle Style;
    Boolean Flat;
    Integer State;  // 0 normal, 1 hot, 2 pressed
    const char* Golden;
  };
  const TCase cases[] = {
      {bmsStandard, false, 0, "mainmenu-close-standard.png"},
      {bmsStandard, false, 1, "mainmenu-close-standard-hot.png"},
      {bmsStandard, false, 2, "mainmenu-close-standard-pressed.png"},
      {bmsStandard, true, 0, "mainmenu-close-standard-flat.png"},
      {bmsStandard, true, 2, "mainmenu-close-standard-flat-pressed.png"},
      {bmsFlat, false, 1, "mainmenu-close-flat-hot.png"},
      {bmsOffice11, false, 2, "mainmenu-close-office11-pressed.png"},
  };
  Show();
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Golden);
    Manager->SetStyle(c.Style);
    Manager->SetFlatCloseButton(c.Flat);
    Run();
    if (c.State > 0) MoveToClose();
    if (c.State > 1) Press();
    EXPECT_TRUE(MatchBarGolden(orv::headless::CaptureWindow(MainWindow()->GetHandle()), c.Golden));
    if (c.State > 1) {
      MoveAway();
      Release();
    }
    MoveAway();
  }
}
