// Which bar windows paint through an off-screen bitmap: toolbars in a dock site that draws its
// own background, toolbars with a colour or a picture, menus with a picture, windows whose
// painter draws whole bars or asks for buffering, and every toolbar of a manager while another
// manager customizes. A buffered toolbar paints the same pixels as an unbuffered one.
#include <gtest/gtest.h>

#include <memory>

#include "components/bars/dxBar.h"
#include "components/bars/tests/BarManagerFixture.h"
#include "components/foundation/cxLookAndFeelPainters.h"
#include "platform/controls/Forms.h"
#include "platform/controls/Graphics.h"
#include "platform/drawing/Gdi.h"
#include "platform/windowing/Headless.h"
#include "platform/windowing/User.h"

namespace bar_double_buffering_test {

using orv::test::Owned;

// Bar painters of a skin: one that draws whole bars itself, one that only asks for buffering.
class TWholeBarPainter : public TdxBarStandardPainter {
  ORV_CLASS(TWholeBarPainter, TdxBarStandardPainter)
 public:
  using TdxBarStandardPainter::TdxBarStandardPainter;
  Boolean DrawsWholeBar() override { return true; }
};

class TBufferingPainter : public TdxBarStandardPainter {
  ORV_CLASS(TBufferingPainter, TdxBarStandardPainter)
 public:
  using TdxBarStandardPainter::TdxBarStandardPainter;
  Boolean NeedsDoubleBuffering() override { return true; }
};

class TBufferingTestSkin : public TcxUltraFlatLookAndFeelPainter {
  ORV_CLASS(TBufferingTestSkin, TcxUltraFlatLookAndFeelPainter)
};

const TBufferingTestSkin& BufferingTestSkin() {
  static const TBufferingTestSkin skin;
  return skin;
}

// An 8 x 8 picture.
Owned<TBitmap> NewPicture() {
  Owned<TBitmap> picture(new TBitmap);
  picture->SetSize(8, 8);
  return picture;
}

// A toolbar docked at the top and a floating one, each with two buttons, and a popup menu.
class BarDoubleBufferingTest : public BarFormTest {
 protected:
  BarDoubleBufferingTest() : BarFormTest({100, 100, 300, 160}) {}
  void SetUp() override {
    BarFormTest::SetUp();
    Manager->SetStyle(bmsStandard);
    Docked = AddTestToolbar(Manager, Form.get(), "D", dsTop, 2);
    Floating = AddTestToolbar(Manager, Form.get(), "F", dsNone, 2);
    Floating->SetFloatLeft(450);
    Floating->SetFloatTop(100);
    Menu = new TdxBarPopupMenu(Form.get());
    Menu->SetBarManager(Manager);
    Menu->GetLinks()->AddItem(NewTestButton(Manager, Form.get(), "Entry"));
    Show();
  }
  void TearDown() override {
    Form.reset();
    if (FSkinned) {
      dxBarSkinPainterClass = FSavedSkinPainterClass;
      GetExtendedStylePainters()->Unregister("BarBufferingSkin");
    }
    BarFormTest::TearDown();
  }
  // The manager takes the bar painter of a skin.
  void UseSkinPainter(TdxBarPainterClass painter) {
    if (!FSkinned) {
      FSavedSkinPainterClass = dxBarSkinPainterClass;
      RegisterLookAndFeelPainter(&BufferingTestSkin());
      GetExtendedStylePainters()->Register("BarBufferingSkin", &BufferingTestSkin());
      FSkinned = true;
    }
    dxBarSkinPainterClass = painter;
    Manager->GetLookAndFeel()->SetSkinName("BarBufferingSkin");
    Manager->SetStyle(bmsStandard);
    Manager->SetStyle(bmsUseLookAndFeel);
    Run();
  }
  static Boolean Buffered(TdxBar* bar) { return bar->GetControl()->GetDoubleBuffered(); }
  // Whether the popup menu's window is buffered, opened anew.
  Boolean MenuBuffered() {
    Menu->PopupEx(150, 150, 0, 0, false, nullptr, false, nullptr);
    Run();
    TdxBarSubMenuControl* window = Menu->GetSubMenuControl();
    EXPECT_NE(window, nullptr);
    const Boolean buffered = window && window->GetDoubleBuffered();
    if (window) window->Close();
    Run();
    return buffered;
  }

  TdxBar* Docked = nullptr;
  TdxBar* Floating = nullptr;
  TdxBarPopupMenu* Menu = nullptr;

 private:
  Boolean FSkinned = false;
  TdxBarPainterClass FSavedSkinPainterClass;
};

TEST_F(BarDoubleBufferingTest, ToolbarsAreBufferedWhereTheDockSiteDrawsItsOwnBackground) {
  const struct {
    TdxBarManagerStyle Style;
    Boolean Docked;
  } cases[] = {{bmsStandard, false}, {bmsEnhanced, false}, {bmsFlat, false}, {bmsOffice11, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.Style));
    Manager->SetStyle(c.Style);
    Run();
    EXPECT_EQ(Buffered(Docked), c.Docked);
    EXPECT_FALSE(Buffered(Floating));
    EXPECT_FALSE(MenuBuffered());
  }
  // Floating off the site and docked again, the window follows.
  ASSERT_EQ(Manager->GetStyle(), bmsOffice11);
  Docked->SetDockingStyle(dsNone);
  Run();
  EXPECT_FALSE(Buffered(Docked));
  Docked->SetDockingStyle(dsTop);
  Run();
  EXPECT_TRUE(Buffered(Docked));
}

TEST_F(BarDoubleBufferingTest, AColourOrAPictureBuffersAToolbarUntilItGoes) {
  Owned<TBitmap> picture = NewPicture();
  TdxDockControl* site = Manager->GetBars()->GetDockControl(dsTop);
  ASSERT_NE(site, nullptr);
  // Each change on the way in buffers the toolbars it concerns, and undone it no longer does.
  const struct {
    const char* What;
    void (*Set)(TdxBar* bar, TdxBarManager* manager, TdxDockControl* site, TBitmap* picture);
    Boolean Floating;
  } cases[] = {
      {"bar colour", [](TdxBar* bar, TdxBarManager*, TdxDockControl*, TBitmap*) { bar->SetColor(clYellow); }, false},
      {"bar picture",
       [](TdxBar* bar, TdxBarManager*, TdxDockControl*, TBitmap* picture) { bar->SetBackgroundBitmap(picture); },
       false},
      {"manager's toolbar picture",
       [](TdxBar*, TdxBarManager* manager, TdxDockControl*, TBitmap* picture) {
         manager->GetBackgrounds()->SetBar(picture);
       },
       true},
      {"dock site picture",
       [](TdxBar*, TdxBarManager*, TdxDockControl* site, TBitmap* picture) { site->SetBackgroundBitmap(picture); },
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    c.Set(Docked, Manager, site, picture.get());
    Run();
    EXPECT_TRUE(Buffered(Docked));
    EXPECT_EQ(Buffered(Floating), c.Floating);
    c.Set(Docked, Manager, site, nullptr);
    Docked->SetColor(clDefault);
    Run();
    EXPECT_FALSE(Buffered(Docked));
    EXPECT_FALSE(Buffered(Floating));
  }
}

TEST_F(BarDoubleBufferingTest, MenusAreBufferedForAMenuPicture) {
  Owned<TBitmap> picture = NewPicture();
  ASSERT_FALSE(MenuBuffered());
  Menu->SetBackgroundBitmap(picture.get());
  EXPECT_TRUE(MenuBuffered());
  Menu->SetBackgroundBitmap(nullptr);
  ASSERT_FALSE(MenuBuffered());
  Manager->GetBackgrounds()->SetSubMenu(picture.get());
  EXPECT_TRUE(MenuBuffered());
  // The toolbars' picture is no menu picture.
  Manager->GetBackgrounds()->SetSubMenu(nullptr);
  Manager->GetBackgrounds()->SetBar(picture.get());
  Run();
  EXPECT_FALSE(MenuBuffered());
}

TEST_F(BarDoubleBufferingTest, APainterThatDrawsWholeBarsOrAsksForItBuffersItsWindows) {
  const struct {
    const char* What;
    TdxBarPainterClass Painter;
  } cases[] = {{"whole bars", TWholeBarPainter::StaticClass()}, {"buffering", TBufferingPainter::StaticClass()}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    UseSkinPainter(c.Painter);
    ASSERT_TRUE(Manager->GetPainter()->InheritsFrom(c.Painter));
    EXPECT_TRUE(Buffered(Docked));
    EXPECT_TRUE(Buffered(Floating));
    EXPECT_TRUE(MenuBuffered());
  }
  UseSkinPainter(TdxBarStandardPainter::StaticClass());
  EXPECT_FALSE(Buffered(Docked));
  EXPECT_FALSE(Buffered(Floating));
  EXPECT_FALSE(MenuBuffered());
}

TEST_F(BarDoubleBufferingTest, AnotherManagersToolbarsAreBufferedWhileAManagerCustomizes) {
  Owned<TForm> other = orv::test::MakeHeadlessForm({100, 300, 300, 160}, false);
  TdxBarManager* otherManager = NewTestBarManager(other.get());
  otherManager->SetStyle(bmsStandard);
  AddTestToolbar(otherManager, other.get(), "O", dsTop, 2);
  other->Show();
  Run();
  otherManager->SetCustomizingMode(true);
  Run();
  ASSERT_TRUE(otherManager->IsCustomizing());
  // (The floating toolbar hides while its form is not the active one.)
  EXPECT_TRUE(Buffered(Docked));
  EXPECT_FALSE(Buffered(otherManager->GetBar(0)));
  otherManager->SetCustomizingMode(false);
  Run();
  EXPECT_FALSE(Buffered(Docked));
}

TEST_F(BarDoubleBufferingTest, ABufferedToolbarPaintsTheSamePixelsAsAnUnbufferedOne) {
  // The Office 2003 toolbar draws its rounded ends and its shadow line from its frame, across
  // the edges of its client area, which its client painting leaves alone.
  Manager->SetStyle(bmsOffice11);
  Run();
  TCustomdxBarControl* window = Docked->GetControl();
  ASSERT_TRUE(window->GetDoubleBuffered());
  const auto repaint = [&] {
    RedrawWindow(window->GetHandle(), nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    Run();
    return orv::headless::CaptureWindow(window->GetHandle());
  };
  const orv::TSurface buffered = repaint();
  window->SetDoubleBuffered(false);
  const orv::TSurface direct = repaint();
  ASSERT_EQ(buffered.Width(), direct.Width());
  ASSERT_EQ(buffered.Height(), direct.Height());
  int differing = 0;
  for (int y = 0; y < direct.Height(); ++y)
    for (int x = 0; x < direct.Width(); ++x)
      if (buffered.Pixel(x, y) != direct.Pixel(x, y) && differing++ == 0)
        ADD_FAILURE() << "first difference at " << x << ", " << y;
  EXPECT_EQ(differing, 0);
}

}  // namespace bar_double_buffering_test
