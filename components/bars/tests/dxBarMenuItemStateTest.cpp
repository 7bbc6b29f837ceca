// An XP-look edit item selected in a menu shows the selection from its caption to its edit box.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "components/bars/dxBar.h"
#include "components/bars/dxBarEdit.h"
#include "components/bars/tests/BarManagerFixture.h"
#include "components/foundation/dxThemeManager.h"
#include "platform/controls/Forms.h"
#include "platform/drawing/Gdi.h"
#include "platform/drawing/Surface.h"
#include "platform/windowing/Headless.h"
#include "platform/windowing/User.h"

namespace {

HTHEME ThemeOpen(HANDLE, const char16_t*) { return HTHEME(1); }
HRESULT ThemeClose(HTHEME) { return S_OK; }
BOOL ThemeActive() { return TRUE; }
HRESULT ThemeDraw(HTHEME, HDC, int, int, const RECT*, const RECT*) { return S_OK; }

class XpMenuEditTest : public BarFormTest {
 protected:
  XpMenuEditTest() : BarFormTest({100, 100, 420, 300}) {}
  void SetUp() override {
    FLibrary.OpenThemeData = ThemeOpen;
    FLibrary.CloseThemeData = ThemeClose;
    FLibrary.IsThemeActive = ThemeActive;
    FLibrary.DrawThemeBackground = ThemeDraw;
    orv::BindThemeLibrary(&FLibrary);
    BarFormTest::SetUp();
    Manager->SetStyle(bmsXP);
    Show();
    Run();
  }
  void TearDown() override {
    BarFormTest::TearDown();
    orv::BindThemeLibrary(nullptr);
    TdxBarXPPainter::MeasureThemeMetrics();
  }
  orv::TThemeLibrary FLibrary;
};

// A selected edit item in an XP menu: the edit brush (the edit control's background brush, the
// parent's selection brush for a selected control in a menu) fills the gap between its caption
// and its edit area, as the selection fills the caption.
TEST_F(XpMenuEditTest, TheGapBetweenASelectedMenuEditsCaptionAndItsEditAreaIsSelected) {
  ASSERT_TRUE(dynamic_cast<TdxBarXPPainter*>(Manager->GetPainter()));
  auto* popup = new TdxBarPopupMenu(Form.get());
  popup->SetBarManager(Manager);
  auto* street = new TdxBarEdit(Form.get());
  street->SetParentComponent(Manager);
  street->SetCaption("Street");
  street->SetWidth(90);
  popup->GetLinks()->AddItem(street);
  popup->GetLinks()->AddItem(NewTestButton(Manager, Form.get(), "Copy"));
  popup->PopupEx(150, 150, 0, 0, false, nullptr, false, nullptr);
  Run();
  TdxBarSubMenuControl* menu = popup->GetSubMenuControl();
  ASSERT_NE(menu, nullptr);
  auto* control = dynamic_cast<TdxBarEditControl*>(popup->GetLinks()->GetItem(0)->GetControl());
  ASSERT_NE(control, nullptr);
  const TRect caption = control->GetPartRect(2);
  const TRect edit = control->GetPartRect(0);
  ASSERT_GT(caption.Width(), 0);
  ASSERT_GE(edit.Left, caption.Right);
  POINT p{(caption.Left + caption.Right) / 2, (caption.Top + caption.Bottom) / 2};
  ClientToScreen(menu->GetHandle(), &p);
  orv::headless::MouseMove(p.X, p.Y);
  Run();
  ASSERT_EQ(menu->GetSelectedLink(), popup->GetLinks()->GetItem(0));
  RedrawWindow(menu->GetHandle(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE | RDW_FRAME);
  Run();
  const orv::TSurface shown = orv::headless::CaptureClient(menu->GetHandle());
  auto at = [&](Integer x, Integer y) { return std::uint32_t(orv::PixelToColor(shown.Pixel(x, y))) & 0xFFFFFF; };
  const Integer y = caption.Top + 2;
  const std::uint32_t selection = at(caption.Left + 1, y);
  LOGBRUSH lb{};
  GetObject(Manager->GetPainter()->GetSelectionBrush(), sizeof(lb), &lb);
  EXPECT_EQ(selection, std::uint32_t(lb.lbColor) & 0xFFFFFF);
  // The gap: from the caption's end less the caption gap to the edit area.
  for (Integer x = caption.Right - Manager->GetPainter()->GetEditCaptionGap(); x < edit.Left; ++x)
    EXPECT_EQ(at(x, y), selection) << "x " << x << " caption " << caption.Left << ".." << caption.Right << " edit "
                                   << edit.Left << std::hex << " got " << at(x, y);
  orv::headless::PressKey(VK_ESCAPE);
  Run();
}

}  // namespace
