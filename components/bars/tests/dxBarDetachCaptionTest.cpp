// Tear-off menus: the menu of a Detachable sub item shows a caption along its top; under the
// mouse it is drawn hot, and dragging it out of the menu closes the menu and makes the sub
// item's detaching bar float at the pointer; a sub item that is not Detachable shows none. The
// hot caption shows its hint, and the mouse leaving the menu makes the caption plain again.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "components/bars/dxBar.h"
#include "components/bars/tests/BarManagerFixture.h"
#include "components/foundation/dxOffice11.h"
#include "components/foundation/dxThemeManager.h"
#include "platform/controls/Forms.h"
#include "platform/controls/tests/support/HeadlessFormTest.h"
#include "platform/drawing/Gdi.h"
#include "platform/drawing/Surface.h"
#include "platform/windowing/Headless.h"
#include "platform/windowing/User.h"

namespace {

// The hint window of the bars, recording what it shows.
struct TDetachHintWindow {
  static inline bool Visible = false;
  static inline std::vector<std::string> Shown;
  static Boolean Show(TdxBarManager*, const AnsiString& text, const AnsiString&) {
    Visible = true;
    Shown.push_back(text);
    return true;
  }
  static void Hide() { Visible = false; }
  static Boolean IsVisible() { return Visible; }
  static void Install() {
    Visible = false;
    Shown.clear();
    BarHintServices() = TdxBarHintServices{Show, Hide, IsVisible, nullptr, nullptr};
  }
};

struct TDetachLog {
  std::vector<std::string> Events;
  void Detaching(TObject*) { Events.push_back("detaching"); }
};

class BarDetachCaptionTest : public BarFormTest {
 protected:
  BarDetachCaptionTest() : BarFormTest({100, 100, 420, 300}) {}

  void SetUp() override {
    BarFormTest::SetUp();
    Manager->SetStyle(bmsFlat);
    Manager->BeginUpdate();
    Main = Manager->AddToolbar(false);
    Main->SetCaption("Main");
    File = new TdxBarSubItem(Form.get());
    File->SetParentComponent(Manager);
    File->SetCaption("File");
    File->GetItemLinks()->AddItem(NewTestButton(Manager, Form.get(), "Open"));
    File->GetItemLinks()->AddItem(NewTestButton(Manager, Form.get(), "Save"));
    Main->GetLinks()->AddItem(File);
    Main->SetDockingStyle(dsTop);
    Main->SetVisible(true);
    FileBar = Manager->AddToolbar(false);
    FileBar->SetCaption("File bar");
    FileBar->GetLinks()->AddItem(NewTestButton(Manager, Form.get(), "Open"));
    FileBar->SetVisible(false);
    File->SetDetachable(true);
    File->SetDetachingBar(FileBar->GetIndex());
    File->SetOnDetaching(TNotifyEvent(&Log, &TDetachLog::Detaching));
    Manager->EndUpdate();
    Show();
    Run();
  }

  TdxBarSubMenuControl* Open() {
    auto* control = dynamic_cast<TdxBarSubItemControl*>(Main->GetLinks()->GetItem(0)->GetControl());
    if (!control) return nullptr;
    const TRect r = Main->GetLinks()->GetItem(0)->GetItemRect();
    POINT p{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
    ClientToScreen(Main->GetControl()->GetHandle(), &p);
    orv::headless::Click(p.X, p.Y);
    Run();
    return control->GetSubMenuControl();
  }
  // The middle of the caption on the screen.
  static POINT CaptionCentre(TdxBarSubMenuControl* menu) {
    const TRect r = menu->GetDetachCaptionRect();
    POINT p{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
    ClientToScreen(menu->GetHandle(), &p);
    return p;
  }

  TdxBar* Main = nullptr;
  TdxBar* FileBar = nullptr;
  TdxBarSubItem* File = nullptr;
  TDetachLog Log;
};

}  // namespace

TEST_F(BarDetachCaptionTest, TheCaptionStandsAboveTheItemsAndIsDrawnHotUnderTheMouse) {
  TdxBarSubMenuControl* menu = Open();
  ASSERT_NE(menu, nullptr);
  ASSERT_TRUE(menu->IsDetachCaptionVisible());
  const TRect caption = menu->GetDetachCaptionRect();
  EXPECT_GT(caption.Width(), 0);
  EXPECT_LE(caption.Bottom, 0) << "in the frame above the client area";
  // The frame's top holds the caption: borders plus the painter's caption height.
  RECT window{};
  GetWindowRect(menu->GetHandle(), &window);
  POINT origin{0, 0};
  ClientToScreen(menu->GetHandle(), &origin);
  TRect borders;
  menu->GetBorderSizes(false, borders);
  EXPECT_EQ(origin.Y - window.Top, borders.Top + menu->GetPainter()->GetDetachCaptionHeight(menu));

  EXPECT_FALSE(menu->IsDetachCaptionSelected());
  const POINT centre = CaptionCentre(menu);
  orv::headless::MouseMove(centre.X, centre.Y);
  Run();
  EXPECT_TRUE(menu->IsDetachCaptionSelected());
  EXPECT_TRUE(MatchBarGolden(orv::headless::CaptureWindow(menu->GetHandle()), "menu-detach-caption-flat.png"));
  const TRect item = menu->GetViewInfoControl(0)->GetItemRect();
  POINT over{(item.Left + item.Right) / 2, (item.Top + item.Bottom) / 2};
  ClientToScreen(menu->GetHandle(), &over);
  orv::headless::MouseMove(over.X, over.Y);
  Run();
  EXPECT_FALSE(menu->IsDetachCaptionSelected());

  // Without Detachable the menu has no caption.
  orv::headless::PressKey(VK_ESCAPE);
  Run();
  orv::headless::PressKey(VK_ESCAPE);
  Run();
  File->SetDetachable(false);
  orv::headless::AdvanceTime(1000);
  menu = Open();
  ASSERT_NE(menu, nullptr);
  EXPECT_FALSE(menu->IsDetachCaptionVisible());
  EXPECT_TRUE(menu->GetDetachCaptionRect().Width() <= 0);
}

TEST_F(BarDetachCaptionTest, DraggingTheCaptionOutMakesTheDetachingBarFloatAtThePointer) {
  TdxBarSubMenuControl* menu = Open();
  ASSERT_NE(menu, nullptr);
  const POINT centre = CaptionCentre(menu);
  orv::headless::MouseMove(centre.X, centre.Y);
  Run();
  ASSERT_TRUE(menu->IsDetachCaptionSelected());
  // Pressed, dragged far off (the moves queued meanwhile come as one), and released.
  orv::headless::MouseDown();
  orv::headless::MouseMove(centre.X + 60, centre.Y + 130);
  orv::headless::MouseUp();
  Run();
  EXPECT_EQ(Log.Events, (std::vector<std::string>{"detaching"}));
  auto* control = dynamic_cast<TdxBarSubItemControl*>(Main->GetLinks()->GetItem(0)->GetControl());
  ASSERT_NE(control, nullptr);
  EXPECT_EQ(control->GetSubMenuControl(), nullptr) << "the menu closed";
  EXPECT_TRUE(FileBar->GetVisible());
  EXPECT_EQ(FileBar->GetDockingStyle(), dsNone);
  ASSERT_NE(FileBar->GetControl(), nullptr);
  RECT floating{};
  GetWindowRect(FileBar->GetControl()->GetHandle(), &floating);
  // Placed 100 pixels left of the pointer, its caption under it.
  EXPECT_EQ(floating.Left, centre.X + 60 - 100);
  EXPECT_LE(floating.Top, centre.Y + 130);
  EXPECT_GT(floating.Bottom, centre.Y + 130);
  EXPECT_EQ(FileBar->GetFloatLeft(), floating.Left) << "its place is stored";
  EXPECT_EQ(FileBar->GetFloatTop(), floating.Top);
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(BarDetachCaptionTest, TheHotCaptionShowsItsHintAndTheMouseLeavingTheMenuMakesItPlain) {
  TDetachHintWindow::Install();
  TdxBarSubMenuControl* menu = Open();
  ASSERT_NE(menu, nullptr);
  const POINT centre = CaptionCentre(menu);
  orv::headless::MouseMove(centre.X, centre.Y);
  Run();
  ASSERT_TRUE(menu->IsDetachCaptionSelected());
  orv::headless::AdvanceTime(1000);
  Run();
  ASSERT_EQ(TDetachHintWindow::Shown, (std::vector<std::string>{"Drag to make this menu float"}));
  EXPECT_TRUE(TDetachHintWindow::Visible);

  // Off the menu, onto the empty form below the toolbar: the caption is plain, its hint gone.
  RECT window{};
  GetWindowRect(menu->GetHandle(), &window);
  orv::headless::MouseMove(window.Right + 40, window.Bottom + 20);
  Run();
  EXPECT_FALSE(menu->IsDetachCaptionSelected());
  EXPECT_FALSE(TDetachHintWindow::Visible);
  auto* opener = dynamic_cast<TdxBarSubItemControl*>(Main->GetLinks()->GetItem(0)->GetControl());
  ASSERT_NE(opener, nullptr);
  EXPECT_EQ(opener->GetSubMenuControl(), menu) << "the menu stays open";
  BarHintServices() = TdxBarHintServices();
}

TEST_F(BarDetachCaptionTest, TheHotCaptionInTheOffice2003AndClassicLooks) {
  for (const auto& [style, golden] : {std::pair{bmsOffice11, "menu-detach-caption-office11.png"},
                                     std::pair{bmsStandard, "menu-detach-caption-standard.png"}}) {
    SCOPED_TRACE(golden);
    Manager->SetStyle(style);
    Run();
    TdxBarSubMenuControl* menu = Open();
    ASSERT_NE(menu, nullptr);
    const POINT centre = CaptionCentre(menu);
    orv::headless::MouseMove(centre.X, centre.Y);
    Run();
    ASSERT_TRUE(menu->IsDetachCaptionSelected());
    EXPECT_TRUE(MatchBarGolden(orv::headless::CaptureWindow(menu->GetHandle()), golden));
    orv::headless::PressKey(VK_ESCAPE);
    Run();
    orv::headless::PressKey(VK_ESCAPE);
    Run();
    orv::headless::MouseMove(0, 0);
    orv::headless::AdvanceTime(1000);
    Run();
  }
}

// A theme library that opens every class and draws nothing, so that the XP look is in use.
HTHEME DcOpenTheme(HANDLE, const char16_t*) { return HTHEME(1); }
HRESULT DcCloseTheme(HTHEME) { return S_OK; }
BOOL DcThemeActive() { return TRUE; }
HRESULT DcDrawThemeBackground(HTHEME, HDC, int, int, const RECT*, const RECT*) { return S_OK; }

// The frame's top grows by the caption: half the height of "Qq" made odd, plus what each look
// adds (3 in the classic look, 1 in the flat and XP looks, 5 in the Office 2003 look).
TEST_F(BarDetachCaptionTest, EachLookAddsItsOwnMarginToTheCaptionAboveTheItems) {
  orv::TThemeLibrary library;
  library.OpenThemeData = DcOpenTheme;
  library.CloseThemeData = DcCloseTheme;
  library.IsThemeActive = DcThemeActive;
  library.DrawThemeBackground = DcDrawThemeBackground;
  struct TCase {
    TdxBarManagerStyle style;
    Boolean themed;
    Integer extra;
  } cases[] = {{bmsStandard, false, 3}, {bmsFlat, false, 1}, {bmsOffice11, false, 5}, {bmsXP, true, 1}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(int(c.style));
    orv::BindThemeLibrary(c.themed ? &library : nullptr);
    Manager->SetStyle(bmsStandard);
    Manager->SetStyle(c.style);
    Run();
    if (c.themed) {
      ASSERT_TRUE(dynamic_cast<TdxBarXPPainter*>(Manager->GetPainter()));
    }
    TdxBarSubMenuControl* menu = Open();
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(menu->IsDetachCaptionVisible());
    Integer size = menu->GetBarControlCanvas()->TextHeight("Qq") / 2;
    if (size % 2 == 0) ++size;
    RECT window{};
    GetWindowRect(menu->GetHandle(), &window);
    POINT origin{0, 0};
    ClientToScreen(menu->GetHandle(), &origin);
    TRect frame;
    menu->GetBorderSizes(false, frame);
    EXPECT_EQ(origin.Y - window.Top - frame.Top, size + c.extra);
    orv::headless::PressKey(VK_ESCAPE);
    Run();
    orv::headless::PressKey(VK_ESCAPE);
    Run();
    orv::headless::MouseMove(0, 0);
    orv::headless::AdvanceTime(1000);
    Run();
  }
  orv::BindThemeLibrary(nullptr);
  TdxBarXPPainter::MeasureThemeMetrics();
}

// The hot caption of an Office 2003 menu is framed on all four sides within the menu's top
// border: at its middle column the highlight runs across it twice, above and below the fill.
TEST_F(BarDetachCaptionTest, TheHotOffice2003CaptionIsFramedWithinTheTopBorder) {
  Manager->SetStyle(bmsOffice11);
  Run();
  TdxBarSubMenuControl* menu = Open();
  ASSERT_NE(menu, nullptr);
  const POINT centre = CaptionCentre(menu);
  orv::headless::MouseMove(centre.X, centre.Y);
  Run();
  ASSERT_TRUE(menu->IsDetachCaptionSelected());
  RECT window{};
  GetWindowRect(menu->GetHandle(), &window);
  POINT origin{0, 0};
  ClientToScreen(menu->GetHandle(), &origin);
  const Integer clientTop = origin.Y - window.Top;
  const orv::TSurface shown = orv::headless::CaptureWindow(menu->GetHandle());
  const Integer x = centre.X - window.Left;
  std::vector<Integer> frameRows;
  for (Integer y = 0; y < clientTop; ++y)
    if ((orv::PixelToColor(shown.Pixel(x, y)) & 0xFFFFFF) == (std::uint32_t(ColorToRGB(Office11HighlightColor)) & 0xFFFFFF))
      frameRows.push_back(y);
  ASSERT_EQ(frameRows.size(), 2u);
  EXPECT_GT(frameRows[1] - frameRows[0], 2);
}

// In the classic look the caption's frame runs on into the menu's own frame: the client frame
// starts two rows higher, under the caption, so the menu's top rows show only its sides (light
// left edge, background ring) and no second light line right under the caption.
TEST_F(BarDetachCaptionTest, TheClassicMenuFrameRunsOnUnderTheCaptionWithoutATopLine) {
  Manager->SetStyle(bmsStandard);
  Run();
  TdxBarSubMenuControl* menu = Open();
  ASSERT_NE(menu, nullptr);
  ASSERT_TRUE(menu->IsDetachCaptionVisible());
  const orv::TSurface client = orv::headless::CaptureClient(menu->GetHandle());
  ASSERT_GT(client.Width(), 4);
  const Integer right = client.Width() - 1;
  const auto at = [&](Integer x, Integer y) { return orv::PixelToColor(client.Pixel(x, y)); };
  const std::uint32_t light = std::uint32_t(GetSysColor(COLOR_BTNHIGHLIGHT));
  const std::uint32_t shadow = std::uint32_t(GetSysColor(COLOR_BTNSHADOW));
  LOGBRUSH background{};
  ASSERT_NE(GetObject(menu->GetBackgroundBrush(), sizeof(background), &background), 0);
  const std::uint32_t ring = std::uint32_t(background.lbColor);
  ASSERT_NE(light, ring);
  for (Integer y : {0, 1}) {
    SCOPED_TRACE(y);
    EXPECT_EQ(at(0, y), light) << "the light left edge";
    EXPECT_EQ(at(1, y), ring) << "the background ring, no top line";
    EXPECT_EQ(at(right - 1, y), ring) << "the background ring, no top line";
    EXPECT_EQ(at(right, y), shadow) << "the dark right edge";
  }
  // The bottom keeps its edge.
  EXPECT_EQ(at(right / 2, client.Height() - 1), shadow);
}

// Over the caption the pointer is the move cursor, as the menu's own cursor, so that every
// further move over the caption keeps it; over the items it is the arrow again.
TEST_F(BarDetachCaptionTest, ThePointerOverTheCaptionIsTheMoveCursorForAsLongAsItStaysThere) {
  TdxBarSubMenuControl* menu = Open();
  ASSERT_NE(menu, nullptr);
  ASSERT_TRUE(menu->IsDetachCaptionVisible());
  const POINT centre = CaptionCentre(menu);
  orv::headless::MouseMove(centre.X, centre.Y);
  Run();
  ASSERT_TRUE(menu->IsDetachCaptionSelected());
  EXPECT_EQ(menu->GetCursor(), crSizeAll);
  EXPECT_EQ(GetCursor(), Screen->GetCursors(crSizeAll));
  orv::headless::MouseMove(centre.X + 2, centre.Y);
  Run();
  EXPECT_EQ(GetCursor(), Screen->GetCursors(crSizeAll));

  const TRect item = menu->GetViewInfoControl(0)->GetItemRect();
  POINT over{(item.Left + item.Right) / 2, (item.Top + item.Bottom) / 2};
  ClientToScreen(menu->GetHandle(), &over);
  orv::headless::MouseMove(over.X, over.Y);
  Run();
  EXPECT_FALSE(menu->IsDetachCaptionSelected());
  EXPECT_EQ(menu->GetCursor(), crDefault);
  EXPECT_EQ(GetCursor(), Screen->GetCursors(crDefault));
}

// Escape while the caption is dragged out ends the drag, and the bar shown for it hides again:
// the keys of the drag are the drag's, not the menu's, and only a release keeps the bar.
TEST_F(BarDetachCaptionTest, EscapeWhileDraggingTheCaptionOutEndsTheDragAndHidesTheBarAgain) {
  TdxBarSubMenuControl* menu = Open();
  ASSERT_NE(menu, nullptr);
  const POINT centre = CaptionCentre(menu);
  orv::headless::MouseMove(centre.X, centre.Y);
  Run();
  ASSERT_TRUE(menu->IsDetachCaptionSelected());
  orv::headless::MouseDown();
  orv::headless::MouseMove(centre.X + 60, centre.Y + 130);
  orv::headless::KeyDown(VK_ESCAPE);
  orv::headless::KeyUp(VK_ESCAPE);
  Run();
  EXPECT_EQ(Log.Events, (std::vector<std::string>{"detaching"}));
  EXPECT_FALSE(FileBar->GetVisible());
  EXPECT_EQ(GetCapture(), nullptr);
  orv::headless::MouseUp();
  Run();
  EXPECT_FALSE(FileBar->GetVisible());
}

// The detaching bar already floats where the user put it: dragging the caption out moves that bar,
// and Escape ends the drag without taking away a bar the drag did not show.
TEST_F(BarDetachCaptionTest, EscapeWhileDraggingTheCaptionOutLeavesABarThatAlreadyFloatedShown) {
  FileBar->SetDockingStyle(dsNone);
  FileBar->SetFloatLeft(300);
  FileBar->SetFloatTop(400);
  FileBar->SetVisible(true);
  Run();
  ASSERT_TRUE(FileBar->GetVisible());
  TdxBarSubMenuControl* menu = Open();
  ASSERT_NE(menu, nullptr);
  const POINT centre = CaptionCentre(menu);
  orv::headless::MouseMove(centre.X, centre.Y);
  Run();
  ASSERT_TRUE(menu->IsDetachCaptionSelected());
  orv::headless::MouseDown();
  orv::headless::MouseMove(centre.X + 60, centre.Y + 130);
  orv::headless::KeyDown(VK_ESCAPE);
  orv::headless::KeyUp(VK_ESCAPE);
  Run();
  EXPECT_EQ(Log.Events, (std::vector<std::string>{"detaching"}));
  EXPECT_TRUE(FileBar->GetVisible());
  EXPECT_EQ(FileBar->GetDockingStyle(), dsNone);
  EXPECT_EQ(GetCapture(), nullptr);
  orv::headless::MouseUp();
  Run();
  EXPECT_TRUE(FileBar->GetVisible());
}

// Dragging the caption out and then back over it, or pressing Escape on the way, takes the
// floating bar away and opens the menu again under its item, while the toolbar made its
// controls anew for the bar shown meanwhile; the menu that was closed does not stand in for it.
TEST_F(BarDetachCaptionTest, TheWayBackOverTheCaptionOrEscapeOpensTheMenuAgain) {
  for (const bool escape : {false, true}) {
    SCOPED_TRACE(escape ? "Escape" : "back over the caption");
    TdxBarSubMenuControl* menu = Open();
    ASSERT_NE(menu, nullptr);
    const POINT centre = CaptionCentre(menu);
    orv::headless::MouseMove(centre.X, centre.Y);
    Run();
    ASSERT_TRUE(menu->IsDetachCaptionSelected());
    orv::headless::MouseDown();
    orv::headless::MouseMove(centre.X + 60, centre.Y + 130);
    // A key between the two moves keeps them apart (the drag swallows it).
    orv::headless::KeyDown(escape ? VK_ESCAPE : VK_SHIFT);
    orv::headless::KeyUp(escape ? VK_ESCAPE : VK_SHIFT);
    if (!escape) orv::headless::MouseMove(centre.X, centre.Y);
    Run();
    EXPECT_FALSE(FileBar->GetVisible());
    EXPECT_EQ(GetCapture(), nullptr);
    auto* control = dynamic_cast<TdxBarSubItemControl*>(Main->GetLinks()->GetItem(0)->GetControl());
    ASSERT_NE(control, nullptr);
    TdxBarSubMenuControl* again = control->GetSubMenuControl();
    ASSERT_NE(again, nullptr) << "the menu opens again";
    EXPECT_EQ(again->GetSubItemControl(), control);
    ASSERT_TRUE(again->HandleAllocated());
    EXPECT_TRUE(IsWindowVisible(again->GetHandle()));
    EXPECT_TRUE(again->IsDetachCaptionVisible());
    orv::headless::MouseUp();
    Run();
    EXPECT_EQ(control->GetSubMenuControl(), again) << "it stays open";
    orv::headless::PressKey(VK_ESCAPE);
    Run();
    orv::headless::PressKey(VK_ESCAPE);
    Run();
    orv::headless::AdvanceTime(1000);
  }
}

// The bar hangs from the pointer by half its floating caption's height: placed there when it
// comes out, and dragged so, centred across the pointer, while the button is held.
TEST_F(BarDetachCaptionTest, TheTornOffBarHangsFromThePointerByHalfItsCaptionHeight) {
  TdxBarSubMenuControl* menu = Open();
  ASSERT_NE(menu, nullptr);
  const POINT centre = CaptionCentre(menu);
  orv::headless::MouseMove(centre.X, centre.Y);
  Run();
  ASSERT_TRUE(menu->IsDetachCaptionSelected());
  const Integer half = Manager->GetPainter()->GetFloatingCaptionHeight(nullptr) / 2;
  const POINT out{centre.X + 60, centre.Y + 130}, on{centre.X + 90, centre.Y + 160};
  for (const bool moved : {false, true}) {
    SCOPED_TRACE(moved ? "dragged on" : "just out");
    if (moved) {
      FileBar->SetVisible(false);
      FileBar->SetDockingStyle(dsTop);
      Run();
      menu = Open();
      ASSERT_NE(menu, nullptr);
      orv::headless::MouseMove(centre.X, centre.Y);
      Run();
      ASSERT_TRUE(menu->IsDetachCaptionSelected());
    }
    orv::headless::MouseDown();
    orv::headless::MouseMove(out.X, out.Y);
    if (moved) {
      // A key between the two moves keeps them apart (the drag swallows it).
      orv::headless::KeyDown(VK_SHIFT);
      orv::headless::KeyUp(VK_SHIFT);
      orv::headless::MouseMove(on.X, on.Y);
    }
    orv::headless::MouseUp();
    Run();
    ASSERT_NE(FileBar->GetControl(), nullptr);
    RECT floating{};
    GetWindowRect(FileBar->GetControl()->GetHandle(), &floating);
    const POINT at = moved ? on : out;
    if (moved)
      EXPECT_EQ(floating.Left, at.X - (floating.Right - floating.Left) / 2);
    else
      EXPECT_EQ(floating.Left, at.X - 100);
    EXPECT_EQ(floating.Top, at.Y - half);
    EXPECT_EQ(FileBar->GetFloatTop(), at.Y - half);
  }
}
