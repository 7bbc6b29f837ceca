// Bar windows follow changes of the system colours and display settings; the application's
// activity as the bars see it; the menu sound stopped when the bars start.
#include <gtest/gtest.h>

#include <vector>

#include "components/bars/dxBar.h"
#include "components/bars/dxBarDrawing.h"
#include "components/bars/tests/BarManagerFixture.h"
#include "components/foundation/cxGraphics.h"
#include "platform/windowing/Backend.h"
#include "platform/drawing/Gdi.h"
#include "platform/drawing/Surface.h"
#include "platform/windowing/Headless.h"
#include "platform/windowing/Messages.h"
#include "platform/windowing/User.h"

namespace {

class BarSystemChangesTest : public BarFormTest {
 protected:
  BarSystemChangesTest() : BarFormTest({100, 100, 300, 120}) {}

  void TearDown() override {
    // The next tests see the system's own highlight in the pattern again.
    if (FChangedHighlight) {
      SetSysColors(1, &kHighlight, &FOldHighlight);
      RebuildCheckeredBrush();
    }
    if (FChangedFace) SetSysColors(1, &kFace, &FOldFace);
    orv::SetScreenBitsPerPixel(32);
    ReadScreenColorDepth();
    BarFormTest::TearDown();
  }

  // Sets the button face; the desktop tells every window.
  void SetFace(COLORREF color) {
    if (!FChangedFace) FOldFace = GetSysColor(COLOR_BTNFACE);
    FChangedFace = true;
    SetSysColors(1, &kFace, &color);
  }

  void SetHighlight(COLORREF color) {
    if (!FChangedHighlight) FOldHighlight = GetSysColor(COLOR_BTNHIGHLIGHT);
    FChangedHighlight = true;
    SetSysColors(1, &kHighlight, &color);
  }

  // The colours an 8 x 8 fill with the brush leaves along its first row.
  static std::vector<COLORREF> FirstRowOf(HBRUSH brush) {
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 8, 8);
    HGDIOBJ old = SelectObject(memory, bitmap);
    RECT all{0, 0, 8, 8};
    FillRect(memory, &all, brush);
    std::vector<COLORREF> row;
    for (int x = 0; x < 8; ++x) row.push_back(GetPixel(memory, x, 0));
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return row;
  }

  static constexpr INT kHighlight = COLOR_BTNHIGHLIGHT;
  static constexpr INT kFace = COLOR_BTNFACE;
  Boolean FChangedHighlight = false;
  COLORREF FOldHighlight = 0;
  Boolean FChangedFace = false;
  COLORREF FOldFace = 0;
};

}  // namespace

TEST_F(BarSystemChangesTest, TheCheckeredPatternTakesTheNewHighlightWhenTheSystemColoursChange) {
  AddTestToolbar(Manager, Form.get(), "T", dsTop, 1);
  Show();
  // Built with the colours of the moment.
  (void)CheckeredBrush();
  const COLORREF face = GetSysColor(COLOR_BTNFACE);
  const COLORREF green = RGB(20, 200, 40);
  SetHighlight(green);
  // Changing the colours tells every window; the manager hears it through its owner form.
  SendMessage(Form->GetHandle(), WM_SYSCOLORCHANGE, 0, 0);
  Run();
  const std::vector<COLORREF> expected{face, green, face, green, face, green, face, green};
  EXPECT_EQ(FirstRowOf(Manager->GetPainter()->GetCheckedBrush()), expected);
}

// The Office 2003 dock keeps its shaded background between paints; new system colours shade it
// anew, as a dock painted from scratch would be.
TEST_F(BarSystemChangesTest, TheShadedDockBackgroundTakesTheNewColoursWhenTheSystemColoursChange) {
  Manager->SetStyle(bmsOffice11);
  AddTestToolbar(Manager, Form.get(), "T", dsTop, 1);
  Show();
  TdxDockControl* dock = Manager->GetBars()->GetDockControl(dsTop);
  ASSERT_NE(dock, nullptr);
  ASSERT_TRUE(dock->HandleAllocated());
  const HWND site = dock->GetHandle();
  // The dock's right end, away from the toolbar.
  auto sample = [&] {
    RedrawWindow(site, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    Run();
    const orv::TSurface image = orv::headless::CaptureClient(site);
    return orv::PixelToColor(image.Pixel(image.Width() - 2, image.Height() / 2)) & 0xFFFFFF;
  };
  const COLORREF before = sample();
  SetFace(RGB(200, 160, 120));
  Run();
  const COLORREF after = sample();
  EXPECT_NE(after, before);
  dock->ResetBackgroundCache();
  EXPECT_EQ(sample(), after);
}

// The depth decides whether inactive glyphs take the light look: read again when the display
// settings change, and with the system colours.
TEST_F(BarSystemChangesTest, TheScreenColourDepthIsReadAgainWhenTheDisplayOrItsColoursChange) {
  Show();
  ReadScreenColorDepth();
  TdxBarGlyphLookFlags inactive;
  inactive.UsesGlyphShadow = true;
  ASSERT_EQ(BarGlyphDrawMode(inactive), idmLight);

  orv::SetScreenBitsPerPixel(8);
  EXPECT_EQ(ScreenColorDepth(), 32);  // kept until the system says the display changed
  SendMessage(Form->GetHandle(), WM_DISPLAYCHANGE, 8, MAKELPARAM(1024, 768));
  EXPECT_EQ(ScreenColorDepth(), 8);
  EXPECT_EQ(BarGlyphDrawMode(inactive), idmNormal);

  orv::SetScreenBitsPerPixel(32);
  SendMessage(Form->GetHandle(), WM_SYSCOLORCHANGE, 0, 0);
  EXPECT_EQ(ScreenColorDepth(), 32);
  EXPECT_EQ(BarGlyphDrawMode(inactive), idmLight);
}

// The application counts as active for the bars while the hooks have not seen it deactivated
// and one of its windows is the active window.
TEST_F(BarSystemChangesTest, TheApplicationIsActiveWithAnActiveWindowUntilTheHooksSeeItDeactivated) {
  Show();
  SetActiveWindow(Form->GetHandle());
  ASSERT_EQ(GetActiveWindow(), Form->GetHandle());
  SendMessage(Form->GetHandle(), WM_ACTIVATEAPP, TRUE, 0);
  EXPECT_TRUE(IsBarApplicationActive());
  SendMessage(Form->GetHandle(), WM_ACTIVATEAPP, FALSE, 0);
  EXPECT_FALSE(IsBarApplicationActive());
  SendMessage(Form->GetHandle(), WM_ACTIVATEAPP, TRUE, 0);
  EXPECT_TRUE(IsBarApplicationActive());
  // Still marked active by the hooks, but no window of the thread is active.
  Form->Hide();
  Run();
  ASSERT_EQ(GetActiveWindow(), nullptr);
  EXPECT_FALSE(IsBarApplicationActive());
}

// The bars learn of the program's deactivation through their hook; once the last manager is
// gone that knowledge is stale, and the next manager must not take the program for inactive.
TEST(BarActivationStartTest, ANewFirstManagerDoesNotInheritAnOldDeactivation) {
  orv::headless::Reset();
  ASSERT_TRUE(!dxBarManagerList() || dxBarManagerList()->GetCount() == 0);
  {
    orv::test::Owned<TForm> form = orv::test::MakeHeadlessForm({});
    NewTestBarManager(form.get());
    form->Show();
    Application->ProcessMessages();
    SendMessage(form->GetHandle(), WM_ACTIVATEAPP, FALSE, 0);
    ASSERT_FALSE(IsApplicationActive());
  }
  ASSERT_TRUE(!dxBarManagerList() || dxBarManagerList()->GetCount() == 0);
  orv::test::Owned<TForm> form = orv::test::MakeHeadlessForm({});
  NewTestBarManager(form.get());
  form->Show();
  Application->ProcessMessages();
  ASSERT_NE(GetActiveWindow(), nullptr);
  EXPECT_TRUE(IsApplicationActive());
  EXPECT_TRUE(IsBarApplicationActive());
  form.reset();
  ResetBarServices();
  orv::headless::Reset();
}

// A sound still playing when the first manager starts the bars is stopped, so that the first
// menu sound plays at once; later managers leave the sounds alone.
TEST(BarMenuSoundStartTest, TheFirstManagerStopsAnyMenuSound) {
  orv::headless::Reset();
  ASSERT_TRUE(!dxBarManagerList() || dxBarManagerList()->GetCount() == 0);
  std::vector<orv::TSoundEvent> sounds;
  orv::SetSoundSink([&](const orv::TSoundEvent& e) { sounds.push_back(e); });
  orv::test::Owned<TForm> form = orv::test::MakeHeadlessForm({});
  orv::test::Owned<TForm> other = orv::test::MakeHeadlessForm({});
  NewTestBarManager(form.get());
  ASSERT_EQ(sounds.size(), 1u);
  EXPECT_EQ(sounds[0].Name, "");
  EXPECT_EQ(sounds[0].Flags, DWORD(SND_ASYNC | SND_NODEFAULT | SND_NOWAIT | SND_ALIAS));
  new TdxBarManager(other.get());
  EXPECT_EQ(sounds.size(), 1u);
  orv::SetSoundSink(nullptr);
  other.reset();
  form.reset();
  ResetBarServices();
  orv::headless::Reset();
}
