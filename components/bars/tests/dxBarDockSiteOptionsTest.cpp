// Dock sites as the manager and the form description set them up: a site the user placed on a
// form is read from the form's description with its own colour and border and holds the toolbar
// that names it, and is written back; the manager's dock colour and sunken border reach every
// site, the form-edge ones included.

#include <gtest/gtest.h>

#include <string>

#include "components/bars/dxBar.h"
#include "components/bars/tests/BarManagerFixture.h"
#include "platform/controls/Forms.h"
#include "platform/controls/tests/support/HeadlessFormTest.h"
#include "platform/drawing/Surface.h"
#include "platform/forms/Filer.h"
#include "platform/windowing/Headless.h"
#include "platform/windowing/User.h"

namespace {

const char* const kUserSiteForm = R"(object FSites: TForm
  Left = 100
  Top = 100
  BorderStyle = bsNone
  ClientHeight = 300
  ClientWidth = 420
  object dxBarManager1: TdxBarManager
    Style = bmsStandard
    object dxBarManager1Bar1: TdxBar
      Caption = 'Tools'
      DockControl = dxBarDockControl1
      DockedDockControl = dxBarDockControl1
      DockedDockingStyle = dsTop
      DockingStyle = dsTop
      ItemLinks = <
        item
          Visible = True
          ItemName = 'bFind'
        end>
      OneOnRow = True
      Row = 0
      Visible = True
    end
    object bFind: TdxBarButton
      Caption = 'Find'
      Category = 0
    end
  end
  object dxBarDockControl1: TdxBarDockControl
    Left = 20
    Top = 120
    Width = 300
    Height = 26
    Align = dalNone
    BarManager = dxBarManager1
    Color = clRed
    ParentColor = False
    SunkenBorder = True
    UseOwnColor = True
    UseOwnSunkenBorder = True
  end
end
)";

class BarDockSiteOptionsTest : public orv::test::HeadlessFormTest {
 protected:
  void SetUp() override {
    HeadlessFormTest::SetUp();
    ResetBarServices();
  }
  void TearDown() override {
    Other.reset();
    Form.reset();
    ResetBarServices();
    HeadlessFormTest::TearDown();
  }

  // The colour painted at a point of the screen.
  static COLORREF ScreenPixel(Integer x, Integer y) {
    const orv::TSurface screen = orv::headless::CaptureScreen();
    return orv::PixelToColor(screen.Pixel(x, y)) & 0xFFFFFF;
  }

  orv::test::Owned<TForm> Other;
};

}  // namespace

TEST_F(BarDockSiteOptionsTest, AUserDockSiteIsReadFromTheFormDescriptionAndWrittenBack) {
  TdxBarManager* manager = ShowFormFromText(Form.get(), kUserSiteForm);
  ASSERT_NE(manager, nullptr);
  auto* site = dynamic_cast<TdxBarDockControl*>(Form->FindComponent("dxBarDockControl1"));
  ASSERT_NE(site, nullptr);
  EXPECT_EQ(site->GetParent(), Form.get());
  EXPECT_EQ(site->GetBarManager(), manager);
  EXPECT_EQ(manager->GetDockControlCount(), 1);
  EXPECT_EQ(site->GetDockAlign(), dalNone);
  EXPECT_TRUE(site->GetUseOwnColor());
  EXPECT_EQ(site->GetColor(), clRed);
  EXPECT_TRUE(site->GetSunkenBorder());
  // The toolbar that names the site stands in it.
  TdxBar* bar = manager->GetBarByCaption("Tools");
  ASSERT_NE(bar, nullptr);
  ASSERT_NE(bar->GetControl(), nullptr);
  EXPECT_EQ(bar->GetControl()->GetParent(), site);
  EXPECT_GT(site->GetHeight(), 0);

  const AnsiString written = orv::WriteComponentToText(Form.get());
  for (const char* expected : {"object dxBarDockControl1: TdxBarDockControl", "Align = dalNone",
                               "BarManager = dxBarManager1", "Color = clRed", "SunkenBorder = True",
                               "UseOwnColor = True", "UseOwnSunkenBorder = True", "DockControl = dxBarDockControl1"})
    EXPECT_NE(written.find(expected), AnsiString::npos) << expected << "\n" << written;

  // Read again into another form, the site and its toolbar come back as they were.
  Other.reset(new TForm(nullptr));
  TdxBarManager* again = ShowFormFromText(Other.get(), written);
  ASSERT_NE(again, nullptr);
  auto* copy = dynamic_cast<TdxBarDockControl*>(Other->FindComponent("dxBarDockControl1"));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetColor(), clRed);
  EXPECT_TRUE(copy->GetSunkenBorder());
  TdxBar* copyBar = again->GetBarByCaption("Tools");
  ASSERT_NE(copyBar, nullptr);
  ASSERT_NE(copyBar->GetControl(), nullptr);
  EXPECT_EQ(copyBar->GetControl()->GetParent(), copy);
}

// A bar in a user dock site is written without its sides (the site gives them); read back, it
// stands in the site again, and written once more the description is the same.
// A bar at the form's edge, and a floating one, keep their sides in the description.
TEST_F(BarDockSiteOptionsTest, ABarInAUserSiteIsWrittenWithoutItsSidesAndReadBackIntoTheSite) {
  TdxBarManager* manager = ShowFormFromText(Form.get(), kUserSiteForm);
  ASSERT_NE(manager, nullptr);
  TdxBar* edge = AddTestToolbar(manager, Form.get(), "Edge", dsLeft, 0);
  edge->SetName("dxBarManager1Bar2");
  TdxBar* floating = AddTestToolbar(manager, Form.get(), "Floating", dsNone, 0);
  floating->SetName("dxBarManager1Bar3");
  Run();
  const AnsiString written = orv::WriteComponentToText(Form.get());
  // Each bar's block of the description.
  auto block = [&](const char* name) {
    const size_t start = written.find(AnsiString("object ") + name + ": TdxBar\n");
    EXPECT_NE(start, AnsiString::npos) << name << "\n" << written;
    const size_t end = written.find("\n    end\n", start);
    return start == AnsiString::npos ? AnsiString() : written.substr(start, end - start);
  };
  const AnsiString tools = block("dxBarManager1Bar1");
  EXPECT_NE(tools.find("DockControl = dxBarDockControl1"), AnsiString::npos) << tools;
  EXPECT_NE(tools.find("DockedDockControl = dxBarDockControl1"), AnsiString::npos) << tools;
  EXPECT_EQ(tools.find("DockingStyle ="), AnsiString::npos) << tools;
  EXPECT_EQ(tools.find("DockedDockingStyle ="), AnsiString::npos) << tools;
  EXPECT_NE(block("dxBarManager1Bar2").find("DockingStyle = dsLeft"), AnsiString::npos) << written;
  EXPECT_NE(block("dxBarManager1Bar3").find("DockingStyle = dsNone"), AnsiString::npos) << written;
  EXPECT_NE(block("dxBarManager1Bar3").find("DockedDockingStyle = "), AnsiString::npos) << written;

  Other.reset(new TForm(nullptr));
  TdxBarManager* again = ShowFormFromText(Other.get(), written);
  ASSERT_NE(again, nullptr);
  auto* site = dynamic_cast<TdxBarDockControl*>(Other->FindComponent("dxBarDockControl1"));
  ASSERT_NE(site, nullptr);
  TdxBar* copy = again->GetBarByCaption("Tools");
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetDockControl(), site);
  EXPECT_EQ(copy->GetDockingStyle(), dsTop);
  EXPECT_EQ(copy->GetDockedDockControl(), site);
  ASSERT_NE(copy->GetControl(), nullptr);
  EXPECT_EQ(copy->GetControl()->GetParent(), site);
  ASSERT_NE(again->GetBarByCaption("Edge"), nullptr);
  EXPECT_EQ(again->GetBarByCaption("Edge")->GetDockingStyle(), dsLeft);
  ASSERT_NE(again->GetBarByCaption("Floating"), nullptr);
  EXPECT_EQ(again->GetBarByCaption("Floating")->GetDockingStyle(), dsNone);
  // The same but for the second form's own name on the first line.
  const AnsiString rewritten = orv::WriteComponentToText(Other.get());
  EXPECT_EQ(rewritten.substr(rewritten.find('\n')), written.substr(written.find('\n')));
}

TEST_F(BarDockSiteOptionsTest, ASiteFollowingTheManagerKeepsItsColourAndBorderOutOfTheDescription) {
  Form->SetBounds(100, 100, 420, 300);
  TdxBarManager* manager = NewTestBarManager(Form.get());
  auto* site = new TdxBarDockControl(Form.get());
  site->SetName("dxBarDockControl1");
  site->SetParent(Form.get());
  site->SetBarManager(manager);
  const AnsiString written = orv::WriteComponentToText(Form.get());
  EXPECT_NE(written.find("object dxBarDockControl1: TdxBarDockControl"), AnsiString::npos) << written;
  for (const char* absent : {"\n    Color =", "ParentColor", "SunkenBorder", "UseOwnColor", "Align ="})
    EXPECT_EQ(written.find(absent), AnsiString::npos) << absent << "\n" << written;
}

TEST_F(BarDockSiteOptionsTest, TheDockColourAndSunkenBorderReachTheFormEdgeAndUserSites) {
  Form->SetBounds(100, 100, 420, 300);
  Form->SetColor(clWhite);
  TdxBarManager* manager = NewTestBarManager(Form.get());
  manager->SetStyle(bmsStandard);
  TdxBar* top = AddTestToolbar(manager, Form.get(), "Top", dsTop, 1);
  auto* site = new TdxBarDockControl(Form.get());
  site->SetParent(Form.get());
  site->SetDockAlign(dalNone);
  site->SetBounds(20, 200, 300, 0);
  site->SetBarManager(manager);
  AddTestToolbar(manager, Form.get(), "User", dsTop, 1)->SetDockControl(site);
  Show();
  TdxDockControl* edge = GetFormDockControl(manager, dsTop);
  ASSERT_NE(edge, nullptr);
  ASSERT_EQ(top->GetControl()->GetParent(), edge);
  // The sites follow the form's colour while the manager does.
  EXPECT_TRUE(manager->GetAutoDockColor());
  EXPECT_EQ(edge->GetColor(), clWhite);

  manager->SetDockColor(clRed);
  Run();
  EXPECT_FALSE(manager->GetAutoDockColor());
  EXPECT_EQ(edge->GetColor(), clRed);
  EXPECT_EQ(site->GetColor(), clRed);
  // The edge site shows it right of its toolbar.
  RECT r{};
  GetWindowRect(edge->GetHandle(), &r);
  EXPECT_EQ(ScreenPixel(r.Right - 3, (r.Top + r.Bottom) / 2), 0x0000FFu);

  manager->SetAutoDockColor(true);
  Run();
  EXPECT_EQ(edge->GetColor(), clWhite);
  EXPECT_EQ(site->GetColor(), clWhite);

  // A sunken border takes two pixels more of every site.
  const Integer edgeHeight = edge->GetHeight();
  const Integer siteHeight = site->GetHeight();
  manager->SetSunkenBorder(true);
  Run();
  EXPECT_EQ(edge->GetHeight(), edgeHeight + 2);
  EXPECT_EQ(site->GetHeight(), siteHeight + 2);
  manager->SetSunkenBorder(false);
  Run();
  EXPECT_EQ(edge->GetHeight(), edgeHeight);
}

// What changes under the manager's update lock shows on the dock sites at the last unlock, once.
TEST_F(BarDockSiteOptionsTest, TheManagersUpdateLockHoldsTheDockSitesDrawingUntilTheLastUnlock) {
  Form->SetBounds(100, 100, 420, 300);
  Form->SetColor(clWhite);
  TdxBarManager* manager = NewTestBarManager(Form.get());
  manager->SetStyle(bmsStandard);
  AddTestToolbar(manager, Form.get(), "Top", dsTop, 1);
  Show();
  TdxDockControl* edge = GetFormDockControl(manager, dsTop);
  ASSERT_NE(edge, nullptr);
  RECT r{};
  GetWindowRect(edge->GetHandle(), &r);
  const Integer x = r.Right - 3, y = (r.Top + r.Bottom) / 2;
  ASSERT_EQ(ScreenPixel(x, y), 0xFFFFFFu);

  manager->BeginUpdate();
  manager->BeginUpdate();
  manager->SetDockColor(clRed);
  Run();
  EXPECT_EQ(edge->GetColor(), clRed);
  EXPECT_EQ(ScreenPixel(x, y), 0xFFFFFFu) << "drawn under the lock";
  manager->EndUpdate();
  Run();
  EXPECT_EQ(ScreenPixel(x, y), 0xFFFFFFu) << "drawn before the last unlock";
  manager->EndUpdate();
  Run();
  EXPECT_EQ(ScreenPixel(x, y), 0x0000FFu);
  EXPECT_TRUE(IsWindowVisible(edge->GetHandle()));
  // A site hidden meanwhile stays hidden.
  manager->BeginUpdate();
  edge->SetVisible(false);
  manager->EndUpdate();
  Run();
  EXPECT_FALSE(IsWindowVisible(edge->GetHandle()));
}

// A user site that follows the manager's sunken border and is given a border of its own drops
// (or takes) the frame at once, also when its own value was already the one asked for.
TEST_F(BarDockSiteOptionsTest, ASitesOwnSunkenBorderTakesEffectAtOnce) {
  Form->SetBounds(100, 100, 420, 300);
  TdxBarManager* manager = NewTestBarManager(Form.get());
  manager->SetStyle(bmsStandard);
  auto* site = new TdxBarDockControl(Form.get());
  site->SetParent(Form.get());
  site->SetDockAlign(dalNone);
  site->SetBounds(20, 200, 300, 0);
  site->SetBarManager(manager);
  AddTestToolbar(manager, Form.get(), "User", dsTop, 1)->SetDockControl(site);
  manager->SetSunkenBorder(true);
  Show();
  Run();
  ASSERT_TRUE(site->GetSunkenBorder());
  ASSERT_EQ(site->GetClientWidth(), site->GetWidth() - 2);
  const Integer framed = site->GetHeight();

  site->SetOwnSunkenBorder(false);
  Run();
  EXPECT_TRUE(site->GetUseOwnSunkenBorder());
  EXPECT_FALSE(site->GetSunkenBorder());
  EXPECT_EQ(site->GetClientWidth(), site->GetWidth());
  EXPECT_EQ(site->GetHeight(), framed - 2);

  site->SetOwnSunkenBorder(true);
  Run();
  EXPECT_EQ(site->GetClientWidth(), site->GetWidth() - 2);
  EXPECT_EQ(site->GetHeight(), framed);
}

// A site told to take its parent's colour (or to stop taking it) keeps that colour of its own:
// the manager's dock colour no longer reaches it, and the form's description keeps the choice.
TEST_F(BarDockSiteOptionsTest, ParentColorSetOnASiteMakesItsColourItsOwn) {
  Form->SetBounds(100, 100, 420, 300);
  Form->SetColor(clWhite);
  TdxBarManager* manager = NewTestBarManager(Form.get());
  manager->SetStyle(bmsStandard);
  manager->SetDockColor(clRed);
  auto* site = new TdxBarDockControl(Form.get());
  site->SetName("Site");
  site->SetParent(Form.get());
  site->SetDockAlign(dalNone);
  site->SetBounds(20, 200, 300, 0);
  site->SetBarManager(manager);
  Show();
  Run();
  ASSERT_EQ(site->GetColor(), clRed);
  ASSERT_FALSE(site->GetUseOwnColor());

  site->SetParentColor(true);
  EXPECT_TRUE(site->GetUseOwnColor());
  EXPECT_EQ(site->GetColor(), clWhite);
  manager->SetDockColor(clBlue);
  Run();
  EXPECT_EQ(site->GetColor(), clWhite);

  site->SetParentColor(false);
  site->SetColor(clYellow);
  const std::string text = orv::WriteComponentToText(site);
  EXPECT_NE(text.find("ParentColor = False"), std::string::npos) << text;
  EXPECT_NE(text.find("UseOwnColor = True"), std::string::npos) << text;
}
