// The manager's large icons: toolbar buttons grow to the large glyph size and show the small image
// twice as big, or the large image when the manager is told to use large images; menus keep their
// small images; the customization form's "Large icons" check box switches it. And the size ratio
// of bar windows with a large font, which scales the icon column of large menu items.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "components/bars/dxBar.h"
#include "components/bars/dxBarCustForm.h"
#include "components/bars/dxBarCustomCustomizationForm.h"
#include "components/bars/dxBarStrs.h"
#include "components/bars/tests/BarManagerFixture.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/Forms.h"
#include "platform/controls/ImgList.h"
#include "platform/controls/StdCtrls.h"
#include "platform/controls/tests/support/HeadlessFormTest.h"
#include "platform/drawing/Surface.h"
#include "platform/windowing/Headless.h"
#include "platform/windowing/User.h"

using orv::test::Owned;

namespace {

// A square image of `size` pixels: a coloured square inset by `inset` on a transparent fuchsia
// ground.
void LiAddSquare(TCustomImageList* list, Integer size, Integer inset, TColor color) {
  Owned<TBitmap> picture(new TBitmap);
  picture->SetSize(size, size);
  picture->GetCanvas()->GetBrush()->SetColor(clFuchsia);
  picture->GetCanvas()->FillRect(Rect(0, 0, size, size));
  picture->GetCanvas()->GetBrush()->SetColor(color);
  picture->GetCanvas()->FillRect(Rect(inset, inset, size - inset, size - inset));
  list->AddMasked(picture.get(), clFuchsia);
}

class BarLargeIconsTest : public orv::test::HeadlessFormTest {
 protected:
  BarLargeIconsTest() : HeadlessFormTest({100, 100, 420, 260}) {}

  void SetUp() override {
    HeadlessFormTest::SetUp();
    Manager = NewTestBarManager(Form.get());
    Manager->SetStyle(bmsStandard);
    // Small: a red 12 x 12 square in 16 x 16; large: a blue 28 x 28 square in 32 x 32.
    Images = new TCustomImageList(Form.get(), 16, 16);
    LiAddSquare(Images, 16, 2, clRed);
    LargeImages = new TCustomImageList(Form.get(), 32, 32);
    LiAddSquare(LargeImages, 32, 2, clBlue);
    Manager->SetImages(Images);
    Manager->SetLargeImages(LargeImages);
    Form->Show();
    Run();
    Button = new TdxBarButton(Form.get());
    Button->SetParentComponent(Manager);
    Button->SetCaption("Find");
    Button->SetImageIndex(0);
    Button->SetLargeImageIndex(0);
    Toolbar = Manager->AddToolbar(false);
    Toolbar->GetLinks()->AddItem(Button);
    Toolbar->SetVisible(true);
    Run();
  }
  void TearDown() override {
    if (Manager) Manager->SetCustomizingMode(false);
    Form.reset();
    ResetBarServices();
    HeadlessFormTest::TearDown();
  }

  TCustomdxBarControl* Window() const { return Toolbar->GetControl(); }
  TdxBarItemControl* Control() const { return Toolbar->GetLinks()->GetItem(0)->GetControl(); }
  TRect ButtonRect() const { return Control()->GetItemRect(); }
  // How many pixels of the colour the button shows on the screen.
  Integer ButtonPixels(TColor color) const {
    RedrawWindow(Window()->GetHandle(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    Run();
    const std::uint32_t rgb = std::uint32_t(ColorToRGB(color)) & 0xFFFFFF;
    const orv::TSurface screen = orv::headless::CaptureScreen();
    const TRect r = ButtonRect();
    Integer count = 0;
    for (Integer y = r.Top; y < r.Bottom; ++y)
      for (Integer x = r.Left; x < r.Right; ++x) {
        POINT p{x, y};
        ClientToScreen(Window()->GetHandle(), &p);
        if ((orv::PixelToColor(screen.Pixel(p.X, p.Y)) & 0xFFFFFF) == rgb) ++count;
      }
    return count;
  }

  TdxBarManager* Manager = nullptr;
  TCustomImageList* Images = nullptr;
  TCustomImageList* LargeImages = nullptr;
  TdxBarButton* Button = nullptr;
  TdxBar* Toolbar = nullptr;
};

// Large icons without large images of their own: the button's cell holds a 32-pixel glyph and the
// small image is drawn twice as big; turned off, the button and its image are small again.
TEST_F(BarLargeIconsTest, ToolbarButtonsShowTheSmallImageTwiceAsBig) {
  const TRect small = ButtonRect();
  ASSERT_EQ(ButtonPixels(clRed), 12 * 12);
  Manager->SetLargeIcons(true);
  Run();
  EXPECT_EQ(Control()->GetSizeMode(), smLargeIcons);
  EXPECT_EQ(ButtonRect().Width(), small.Width() + 16);
  EXPECT_EQ(ButtonRect().Height(), small.Height() + 16);
  EXPECT_EQ(ButtonPixels(clRed), 24 * 24);
  EXPECT_EQ(ButtonPixels(clBlue), 0);
  Manager->SetLargeIcons(false);
  Run();
  EXPECT_EQ(Control()->GetSizeMode(), smSmall);
  EXPECT_EQ(ButtonRect().Width(), small.Width());
  EXPECT_EQ(ButtonRect().Height(), small.Height());
  EXPECT_EQ(ButtonPixels(clRed), 12 * 12);
}

// Told to use large images, the toolbar shows the large image (its large index) at its own size;
// without a large index the small index picks from the large list.
TEST_F(BarLargeIconsTest, ToolbarButtonsTakeTheLargeImagesWhenTheManagerUsesThem) {
  LiAddSquare(LargeImages, 32, 8, clBlue);  // index 1: a 16 x 16 square
  Manager->SetUseLargeImagesForLargeIcons(true);
  Manager->SetLargeIcons(true);
  Run();
  EXPECT_EQ(ButtonPixels(clBlue), 28 * 28);
  EXPECT_EQ(ButtonPixels(clRed), 0);
  Button->SetLargeImageIndex(1);
  Run();
  EXPECT_EQ(ButtonPixels(clBlue), 16 * 16);
  Button->SetLargeImageIndex(-1);
  Run();
  EXPECT_EQ(ButtonPixels(clBlue), 28 * 28);
  // Without a large list the small image stays (doubled) rather than vanishing.
  Manager->SetLargeImages(nullptr);
  Run();
  EXPECT_EQ(ButtonPixels(clRed), 24 * 24);
  Manager->SetLargeImages(LargeImages);
  Manager->SetLargeIcons(false);
  Run();
  EXPECT_EQ(ButtonPixels(clRed), 12 * 12);
  EXPECT_EQ(ButtonPixels(clBlue), 0);
}

// One image list may serve several of the manager's lists. Freed, it leaves every list that still
// holds it, also after it stopped serving another one: the toolbar then shows no picture instead of
// drawing from the freed list.
TEST_F(BarLargeIconsTest, AFreedImageListLeavesEveryListOfTheManagerThatStillHoldsIt) {
  Manager->SetHotImages(Images);
  Manager->SetDisabledImages(Images);
  Manager->SetHotImages(nullptr);
  ASSERT_EQ(Manager->GetImages(), Images);
  Images->Free();
  Images = nullptr;
  EXPECT_EQ(Manager->GetImages(), nullptr);
  EXPECT_EQ(Manager->GetDisabledImages(), nullptr);
  EXPECT_EQ(Manager->GetHotImages(), nullptr);
  Button->InvalidateControls();
  Run();
  EXPECT_EQ(ButtonPixels(clRed), 0);
}

// Menus keep their small images under large icons.
TEST_F(BarLargeIconsTest, MenuItemsKeepTheSmallImages) {
  Manager->SetUseLargeImagesForLargeIcons(true);
  Manager->SetLargeIcons(true);
  auto* menu = new TdxBarPopupMenu(Form.get());
  menu->SetBarManager(Manager);
  menu->GetLinks()->AddItem(Button);
  menu->PopupEx(150, 120, 0, 0, false, nullptr, false, nullptr);
  Run();
  TdxBarItemControl* control = menu->GetLinks()->GetItem(0)->GetControl();
  ASSERT_NE(control, nullptr);
  Integer index = -1;
  TCustomImageList* images = nullptr;
  TBitmap* glyph = nullptr;
  ASSERT_TRUE(control->GetImageSource(control->GetSizeMode(), index, images, glyph));
  EXPECT_EQ(images, Images);
  EXPECT_EQ(control->GetImageDrawSize(control->GetSizeMode(), images, glyph).cx, 16);
  menu->GetSubMenuControl()->Hide();
  Run();
}

// The customization form's "Large icons" check box turns large icons on and off.
TEST_F(BarLargeIconsTest, TheFormsCheckBoxSwitchesLargeIcons) {
  const Integer smallHeight = ButtonRect().Height();
  Manager->SetCustomizingMode(true);
  Run();
  auto* form = dynamic_cast<TdxBarCustomizationForm*>(GetActiveCustomizationForm());
  ASSERT_NE(form, nullptr);
  TPanel* panel = form->GetStandardOptionsPanel();
  TCheckBox* box = nullptr;
  for (Integer i = 0; i < panel->GetControlCount() && !box; ++i) {
    auto* candidate = dynamic_cast<TCheckBox*>(panel->GetControl(i));
    if (candidate && candidate->GetCaption() == GetLocalizedResourceString(&dxSBAR_LARGEICONS)) box = candidate;
  }
  ASSERT_NE(box, nullptr);
  box->SetChecked(true);
  Run();
  EXPECT_TRUE(Manager->GetLargeIcons());
  EXPECT_EQ(ButtonRect().Height(), smallHeight + 16);
  box->SetChecked(false);
  Run();
  EXPECT_FALSE(Manager->GetLargeIcons());
  EXPECT_EQ(ButtonRect().Height(), smallHeight);
}

// The size ratio is the text size against the look's base item height, never below 1; the icon
// column of large menu items is 40 times it (asked here of a toolbar window with large item
// options, whose text size follows the bar's font).
TEST_F(BarLargeIconsTest, TheIconColumnOfLargeItemsFollowsTheSizeRatio) {
  Toolbar->GetLinks()->GetItemOptions()->SetSize(misLarge);
  for (const Integer height : {-11, -30}) {
    Toolbar->GetFont()->SetHeight(height);
    Run();
    TCustomdxBarControl* window = Window();
    ASSERT_NE(window, nullptr);
    const Integer base = window->GetPainter()->GetDefaultItemHeight();
    const double ratio = std::max(1.0, double(window->GetTextSize()) / base);
    EXPECT_DOUBLE_EQ(window->GetSizeRatio(), ratio) << height;
    EXPECT_EQ(window->GetPainter()->GetIconAreaSize(window), Integer(std::lround(40 * ratio))) << height;
    if (height == -11) {
      EXPECT_EQ(window->GetPainter()->GetIconAreaSize(window), 40);
    } else {
      EXPECT_GT(window->GetSizeRatio(), 1.0);
      EXPECT_GT(window->GetPainter()->GetIconAreaSize(window), 40);
    }
  }
}

}  // namespace
