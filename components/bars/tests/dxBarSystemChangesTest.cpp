// Bar windows follow changes of the system colours and display settings.
#include <gtest/gtest.h>

#include <vector>

#include "components/bars/dxBar.h"
#include "components/bars/dxBarDrawing.h"
#include "components/bars/tests/BarManagerFixture.h"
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
    BarFormTest::TearDown();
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
  Boolean FChangedHighlight = false;
  COLORREF FOldHighlight = 0;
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
