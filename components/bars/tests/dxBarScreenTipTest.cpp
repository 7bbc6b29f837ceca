// Screen tips: the repository's fonts and names, the tip's width, and a toolbar button with a
// screen tip that shows it (not the plain hint) after the screen tip's delay on the test clock.

#include <gtest/gtest.h>

#include <string>

#include "components/bars/dxBar.h"
#include "components/bars/dxBarScreenTip.h"
#include "platform/controls/Forms.h"
#include "platform/controls/Graphics.h"
#include "platform/controls/tests/support/HeadlessFormTest.h"
#include "platform/drawing/Gdi.h"
#include "platform/drawing/GoldenImage.h"
#include "platform/forms/Filer.h"
#include "platform/windowing/Headless.h"
#include "platform/windowing/User.h"

namespace {

class BarScreenTipTest : public orv::test::HeadlessFormTest {
 protected:
  BarScreenTipTest() : HeadlessFormTest({100, 100, 320, 160}) {}

  void SetUp() override {
    HeadlessFormTest::SetUp();
    BarHookServices() = TdxBarHookServices();
    BarHintServices() = TdxBarHintServices();
    Repository = new TdxBarScreenTipRepository(Form.get());
    Repository->SetName("Tips");
  }
  void TearDown() override {
    Form.reset();
    BarHookServices() = TdxBarHookServices();
    BarHintServices() = TdxBarHintServices();
    HeadlessFormTest::TearDown();
  }

  // The form shown with a toolbar of two captioned buttons, the one at `tipIndex` with the
  // screen tip "Find towns".
  TdxBar* ShowTwoButtonToolbar(const char* first, const char* second, Integer tipIndex) {
    auto* manager = new TdxBarManager(Form.get());
    manager->GetFont()->SetName(orv::kTestFontFace);
    manager->GetFont()->SetHeight(-11);
    TdxBar* bar = manager->AddToolbar(true);
    const char* captions[2] = {first, second};
    TdxBarScreenTip* tip = Repository->GetItems()->Add();
    tip->GetHeader()->SetText("Find towns");
    for (Integer i = 0; i < 2; ++i) {
      auto* button = new TdxBarButton(Form.get());
      button->SetParentComponent(manager);
      button->SetCaption(captions[i]);
      button->SetPaintStyle(psCaption);
      if (i == tipIndex) button->SetScreenTip(tip);
      bar->GetLinks()->AddItem(button);
    }
    Show();
    return bar;
  }
  // The pointer moved onto the middle of the bar's item.
  static void MoveOnto(TdxBar* bar, Integer index) {
    const TRect r = bar->GetLinks()->GetItem(index)->GetItemRect();
    POINT p{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
    ClientToScreen(bar->GetControl()->GetHandle(), &p);
    orv::headless::MouseMove(p.X, p.Y);
    Run();
  }

  TdxBarScreenTipRepository* Repository = nullptr;
};

HWND VisibleHintWindow(HWND except) {
  for (HWND w = GetTopWindow(nullptr); w; w = GetWindow(w, GW_HWNDNEXT))
    if (IsWindowVisible(w) && w != except && dynamic_cast<TdxBarHintWindow*>(FindControl(w))) return w;
  return nullptr;
}

}  // namespace

TEST_F(BarScreenTipTest, ANewTipIsNamedAndItsHeaderFollowsTheNameUntilEdited) {
  TdxBarScreenTip* tip = Repository->GetItems()->Add();
  EXPECT_EQ(tip->GetName(), "TipsScreenTip1");
  EXPECT_EQ(tip->GetHeader()->GetText(), "TipsScreenTip1");
  EXPECT_EQ(tip->GetRepository(), Repository);
  tip->SetName("FindTip");
  EXPECT_EQ(tip->GetHeader()->GetText(), "FindTip");
  tip->GetHeader()->SetText("Find towns");
  tip->SetName("FindTip2");
  EXPECT_EQ(tip->GetHeader()->GetText(), "Find towns");
  EXPECT_EQ(tip->GetDisplayName(), "FindTip2 - 'Find towns'");
}

TEST_F(BarScreenTipTest, TheWidthComesFromTheDescriptionGlyphUnlessSet) {
  TdxBarScreenTip* tip = Repository->GetItems()->Add();
  EXPECT_EQ(tip->GetActualWidth(), 210);
  TBitmap glyph;
  glyph.SetWidth(32);
  glyph.SetHeight(32);
  tip->GetDescription()->SetGlyph(&glyph);
  EXPECT_EQ(tip->GetActualWidth(), 318);
  tip->SetWidth(250);
  EXPECT_EQ(tip->GetActualWidth(), 250);
}

TEST_F(BarScreenTipTest, FontsAreBoldDarkGreyHintFontsUntilAssigned) {
  EXPECT_TRUE(Repository->GetAssignedFonts().Empty());
  EXPECT_TRUE(Repository->GetFont(stbHeader)->GetStyle().Contains(fsBold));
  EXPECT_TRUE(Repository->GetFont(stbFooter)->GetStyle().Contains(fsBold));
  EXPECT_FALSE(Repository->GetFont(stbDescription)->GetStyle().Contains(fsBold));
  EXPECT_EQ(Repository->GetFont(stbDescription)->GetColor(), TColor(0x4C4C4C));
  TFont font;
  font.SetName(orv::kTestFontFace);
  Repository->SetHeaderFont(&font);
  EXPECT_EQ(Repository->GetAssignedFonts(), TdxScreenTipRepositoryFonts{stbHeader});
  EXPECT_EQ(Repository->GetFont(stbHeader), Repository->GetHeaderFont());
  // Assigning a repository copies its standard footer and its assigned set last.
  auto* other = new TdxBarScreenTipRepository(Form.get());
  Repository->GetStandardFooter()->SetText("Press F1 for help");
  other->Assign(Repository);
  EXPECT_EQ(other->GetStandardFooter()->GetText(), "Press F1 for help");
  EXPECT_EQ(other->GetAssignedFonts(), TdxScreenTipRepositoryFonts{stbHeader});
}

namespace {

// A repository with one tip and a button that shows it; no font is assigned.
const char* const kTipsForm = R"(object FTips: TForm
  Left = 40
  Top = 40
  Caption = 'Tips'
  ClientHeight = 120
  ClientWidth = 300
  object Tips: TdxBarScreenTipRepository
    object TipsScreenTip1: TdxBarScreenTip
      Header.Text = 'Find towns'
      Description.Text = 'Lists the towns near a place'
      UseStandardFooter = True
      Width = 250
    end
  end
  object dxBarManager1: TdxBarManager
    object bFind: TdxBarButton
      Caption = 'Find'
      Category = 0
      ScreenTip = TipsScreenTip1
    end
  end
end
)";

}  // namespace

// A tip read under its repository is one of the repository's tips (its fonts and standard footer
// apply) and is written under it again.
TEST_F(BarScreenTipTest, ADescriptionKeepsTheTipsInTheirRepository) {
  std::string written;
  {
    orv::test::Owned<TForm> form(new TForm(nullptr));
    orv::ReadComponentFromText(form.get(), kTipsForm);
    auto* tips = dynamic_cast<TdxBarScreenTipRepository*>(form->FindComponent("Tips"));
    auto* tip = dynamic_cast<TdxBarScreenTip*>(form->FindComponent("TipsScreenTip1"));
    auto* find = dynamic_cast<TdxBarItem*>(form->FindComponent("bFind"));
    ASSERT_NE(tips, nullptr);
    ASSERT_NE(tip, nullptr);
    ASSERT_NE(find, nullptr);
    ASSERT_EQ(tips->GetItems()->GetCount(), 1);
    EXPECT_EQ(tips->GetItems()->GetItem(0), tip);
    EXPECT_EQ(tip->GetRepository(), tips);
    EXPECT_EQ(tip->GetHeader()->GetFont(), tips->GetFont(stbHeader));
    EXPECT_EQ(find->GetScreenTip(), tip);

    written = orv::WriteComponentToText(form.get());
    const size_t repository = written.find("object Tips: TdxBarScreenTipRepository");
    const size_t nested = written.find("\n    object TipsScreenTip1: TdxBarScreenTip");
    ASSERT_NE(repository, std::string::npos) << written;
    EXPECT_NE(nested, std::string::npos) << "the tip stands inside its repository\n" << written;
    EXPECT_GT(nested, repository) << written;
  }
  orv::test::Owned<TForm> copy(new TForm(nullptr));
  orv::ReadComponentFromText(copy.get(), written);
  auto* tips = dynamic_cast<TdxBarScreenTipRepository*>(copy->FindComponent("Tips"));
  ASSERT_NE(tips, nullptr);
  ASSERT_EQ(tips->GetItems()->GetCount(), 1);
  EXPECT_EQ(tips->GetItems()->GetItem(0)->GetHeader()->GetText(), "Find towns");
  EXPECT_EQ(orv::WriteComponentToText(copy.get()), written);
}

// A band's alignment and the repository's assigned fonts are read and written by their names.
TEST_F(BarScreenTipTest, ABandsAlignmentAndTheAssignedFontsAreReadAndWrittenByName) {
  std::string text = kTipsForm;
  const std::string header = "      Header.Text = 'Find towns'\n";
  ASSERT_NE(text.find(header), std::string::npos);
  text.insert(text.find(header) + header.size(), "      Header.TextAlign = stbtaLeft\n");
  const std::string repository = "  object Tips: TdxBarScreenTipRepository\n";
  text.insert(text.find(repository) + repository.size(),
              "    AssignedFonts = [stbHeader, stbFooter]\n    HeaderFont.Height = -14\n");
  std::string written;
  {
    orv::test::Owned<TForm> form(new TForm(nullptr));
    orv::ReadComponentFromText(form.get(), text);
    auto* tips = dynamic_cast<TdxBarScreenTipRepository*>(form->FindComponent("Tips"));
    auto* tip = dynamic_cast<TdxBarScreenTip*>(form->FindComponent("TipsScreenTip1"));
    ASSERT_NE(tips, nullptr);
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(tip->GetHeader()->GetTextAlign(), stbtaLeft);
    EXPECT_EQ(tip->GetDescription()->GetTextAlign(), stbtaRight);
    EXPECT_EQ(tips->GetAssignedFonts(), (TdxScreenTipRepositoryFonts{stbHeader, stbFooter}));
    EXPECT_EQ(tips->GetFont(stbHeader)->GetHeight(), -14);
    written = orv::WriteComponentToText(form.get());
    EXPECT_NE(written.find("Header.TextAlign = stbtaLeft"), std::string::npos) << written;
    EXPECT_NE(written.find("AssignedFonts = [stbHeader, stbFooter]"), std::string::npos) << written;
  }
  orv::test::Owned<TForm> copy(new TForm(nullptr));
  orv::ReadComponentFromText(copy.get(), written);
  EXPECT_EQ(orv::WriteComponentToText(copy.get()), written);
}

// Fonts the repository was not given follow the hint font and are not written; a font given to
// it is written and read back as given.
TEST_F(BarScreenTipTest, TheRepositoryWritesOnlyTheFontsItWasGiven) {
  orv::test::Owned<TForm> form(new TForm(nullptr));
  orv::ReadComponentFromText(form.get(), kTipsForm);
  auto* tips = dynamic_cast<TdxBarScreenTipRepository*>(form->FindComponent("Tips"));
  ASSERT_NE(tips, nullptr);
  std::string written = orv::WriteComponentToText(form.get());
  for (const char* name : {"HeaderFont", "DescriptionFont", "FooterFont"})
    EXPECT_EQ(written.find(name), std::string::npos) << name << "\n" << written;

  TFont font;
  font.SetName(orv::kTestFontFace);
  font.SetHeight(-14);
  tips->SetDescriptionFont(&font);
  written = orv::WriteComponentToText(form.get());
  EXPECT_NE(written.find("DescriptionFont.Height = -14"), std::string::npos) << written;
  EXPECT_EQ(written.find("HeaderFont"), std::string::npos) << written;
  EXPECT_EQ(written.find("FooterFont"), std::string::npos) << written;
  orv::test::Owned<TForm> copy(new TForm(nullptr));
  orv::ReadComponentFromText(copy.get(), written);
  auto* read = dynamic_cast<TdxBarScreenTipRepository*>(copy->FindComponent("Tips"));
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->GetAssignedFonts(), TdxScreenTipRepositoryFonts{stbDescription});
  EXPECT_EQ(read->GetFont(stbDescription)->GetHeight(), -14);
}

TEST_F(BarScreenTipTest, DestroyingTheTipClearsTheItemsScreenTip) {
  auto* manager = new TdxBarManager(Form.get());
  auto* button = new TdxBarButton(Form.get());
  button->SetParentComponent(manager);
  TdxBarScreenTip* tip = Repository->GetItems()->Add();
  button->SetScreenTip(tip);
  EXPECT_EQ(button->GetScreenTip(), tip);
  tip->Free();
  EXPECT_EQ(button->GetScreenTip(), nullptr);
}

TEST_F(BarScreenTipTest, AButtonShowsItsScreenTipAfterTheScreenTipDelay) {
  auto* manager = new TdxBarManager(Form.get());
  manager->GetFont()->SetName(orv::kTestFontFace);
  manager->GetFont()->SetHeight(-11);
  TdxBar* bar = manager->AddToolbar(true);
  auto* button = new TdxBarButton(Form.get());
  button->SetParentComponent(manager);
  button->SetCaption("Find");
  button->SetHint("Find towns");
  bar->GetLinks()->AddItem(button);
  TdxBarScreenTip* tip = Repository->GetItems()->Add();
  tip->GetHeader()->SetText("Find towns");
  tip->GetDescription()->SetText("Finds the towns near the given coordinates.");
  for (Integer i = 0; i < 3; ++i) {
    TFont font;
    font.SetName(orv::kTestFontFace);
    font.SetHeight(-8);
    if (i != stbDescription) font.SetStyle(TFontStyles{fsBold});
    if (i == stbHeader) Repository->SetHeaderFont(&font);
    if (i == stbDescription) Repository->SetDescriptionFont(&font);
    if (i == stbFooter) Repository->SetFooterFont(&font);
  }
  button->SetScreenTip(tip);
  Show();
  TdxBarItemLink* link = bar->GetLinks()->GetItem(0);
  const TRect r = link->GetItemRect();
  POINT p{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
  ClientToScreen(bar->GetControl()->GetHandle(), &p);
  orv::headless::MouseMove(p.X, p.Y);
  Run();
  orv::headless::AdvanceTime(899);
  EXPECT_EQ(VisibleHintWindow(Form->GetHandle()), nullptr);
  orv::headless::AdvanceTime(1);
  HWND hint = VisibleHintWindow(Form->GetHandle());
  ASSERT_NE(hint, nullptr);
  auto* window = dynamic_cast<TdxBarHintWindow*>(FindControl(hint));
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->GetIsScreenTip());
  auto* info = dynamic_cast<TdxBarScreenTipViewInfo*>(window->GetViewInfo());
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->GetHeaderText(), "Find towns");
  RECT bounds{};
  GetWindowRect(hint, &bounds);
  EXPECT_EQ(bounds.Right - bounds.Left, 210);
  Run();
  const orv::TImageCheck check = orv::MatchGoldenImage(
      orv::headless::CaptureWindow(hint), std::string(ORV_SOURCE_DIR) + "/components/bars/tests/golden/bar_screentip.png");
  EXPECT_TRUE(check) << check.Message;
  // A screen tip stays far longer than a plain hint.
  orv::headless::AdvanceTime(10000);
  EXPECT_TRUE(IsWindowVisible(hint));
}

TEST_F(BarScreenTipTest, AScreenTipWindowTakesARegionOfItsNewSizeWhenResizedAndAPlainHintNone) {
  auto* window = new TdxBarHintWindow(Form.get());
  window->ActivateHint(TRect{50, 50, 170, 110}, "Tip");
  Run();
  HRGN region = CreateRectRgn(0, 0, 0, 0);
  EXPECT_EQ(GetWindowRgn(window->GetHandle(), region), ERROR);

  // Large first, then smaller: the region must follow the window down as well as up.
  window->SetScreenTipKind(true);
  const struct {
    Integer Width, Height;
  } sizes[] = {{120, 60}, {80, 30}};
  for (const auto& size : sizes) {
    SCOPED_TRACE(size.Width);
    window->ActivateHint(TRect{50, 50, 50 + size.Width, 50 + size.Height}, "Tip");
    Run();
    ASSERT_NE(GetWindowRgn(window->GetHandle(), region), ERROR);
    const Integer right = size.Width - 1, bottom = size.Height - 1;
    // Beside the corners and along all four edges the window shows whole: its frame is intact.
    for (const POINT inside : {POINT{1, 0}, POINT{0, 1}, POINT{right - 1, 0}, POINT{right, 1}, POINT{right, bottom - 1},
                               POINT{right - 1, bottom}, POINT{size.Width / 2, bottom}, POINT{right, size.Height / 2}})
      EXPECT_TRUE(PtInRegion(region, inside.X, inside.Y)) << inside.X << "," << inside.Y;
    // Nothing of a larger earlier size is left.
    EXPECT_FALSE(PtInRegion(region, size.Width + 5, size.Height / 2));
    EXPECT_FALSE(PtInRegion(region, size.Width / 2, size.Height + 5));
  }
  DeleteObject(region);
}

// The pointer moving from a button whose screen tip shows onto a button with a plain hint: the
// screen tip goes at once, and the plain hint waits a show delay instead of replacing the tip
// at once.
TEST_F(BarScreenTipTest, LeavingAShownScreenTipForAPlainHintWaitsAShowDelay) {
  TdxBar* bar = ShowTwoButtonToolbar("Find", "Copy", 0);
  const auto moveOnto = [&](Integer index) { MoveOnto(bar, index); };
  moveOnto(0);
  orv::headless::AdvanceTime(900);
  HWND hint = VisibleHintWindow(Form->GetHandle());
  ASSERT_NE(hint, nullptr);
  ASSERT_TRUE(dynamic_cast<TdxBarHintWindow*>(FindControl(hint))->GetIsScreenTip());

  moveOnto(1);
  EXPECT_EQ(VisibleHintWindow(Form->GetHandle()), nullptr);
  orv::headless::AdvanceTime(899);
  EXPECT_EQ(VisibleHintWindow(Form->GetHandle()), nullptr);
  orv::headless::AdvanceTime(101);
  hint = VisibleHintWindow(Form->GetHandle());
  ASSERT_NE(hint, nullptr);
  auto* window = dynamic_cast<TdxBarHintWindow*>(FindControl(hint));
  ASSERT_NE(window, nullptr);
  EXPECT_FALSE(window->GetIsScreenTip());
  auto* info = dynamic_cast<TdxBarHintViewInfo*>(window->GetViewInfo());
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->GetText(), "Copy");
}

// The pointer moving from a button whose plain hint shows onto a button with a screen tip: the
// hint window, already up, turns into the screen tip at once.
TEST_F(BarScreenTipTest, MovingFromAShownPlainHintOntoAScreenTipButtonShowsTheTipAtOnce) {
  TdxBar* bar = ShowTwoButtonToolbar("Copy", "Find", 1);
  const auto moveOnto = [&](Integer index) { MoveOnto(bar, index); };
  moveOnto(0);
  orv::headless::AdvanceTime(1000);
  HWND hint = VisibleHintWindow(Form->GetHandle());
  ASSERT_NE(hint, nullptr);
  ASSERT_FALSE(dynamic_cast<TdxBarHintWindow*>(FindControl(hint))->GetIsScreenTip());

  moveOnto(1);
  hint = VisibleHintWindow(Form->GetHandle());
  ASSERT_NE(hint, nullptr);
  auto* window = dynamic_cast<TdxBarHintWindow*>(FindControl(hint));
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->GetIsScreenTip());
  auto* info = dynamic_cast<TdxBarScreenTipViewInfo*>(window->GetViewInfo());
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->GetHeaderText(), "Find towns");
}

// A screen tip freed while it shows, or its repository freed, takes the shown tip off the screen:
// nothing paints the freed tip any more, and the pointer moving on shows the next hints as ever.
TEST_F(BarScreenTipTest, AScreenTipFreedWhileItShowsTakesItsHintWindowDown) {
  for (Boolean repositoryGoes : {false, true}) {
    SCOPED_TRACE(repositoryGoes ? "the repository freed" : "the tip freed");
    TdxBar* bar = ShowTwoButtonToolbar("Copy", "Find", 1);
    TdxBarItem* find = bar->GetLinks()->GetItem(1)->GetItem();
    TdxBarScreenTip* tip = find->GetScreenTip();
    ASSERT_NE(tip, nullptr);
    MoveOnto(bar, 1);
    orv::headless::AdvanceTime(1000);
    HWND hint = VisibleHintWindow(Form->GetHandle());
    ASSERT_NE(hint, nullptr);
    ASSERT_TRUE(dynamic_cast<TdxBarHintWindow*>(FindControl(hint))->GetIsScreenTip());
    if (repositoryGoes) {
      Repository->Free();
      Repository = nullptr;
    } else {
      tip->Free();
    }
    EXPECT_EQ(find->GetScreenTip(), nullptr);
    EXPECT_FALSE(IsWindowVisible(hint)) << "the freed tip is no longer shown";
    InvalidateRect(hint, nullptr, TRUE);
    Run();
    // The other button's plain hint comes as usual.
    MoveOnto(bar, 0);
    orv::headless::AdvanceTime(1000);
    hint = VisibleHintWindow(Form->GetHandle());
    ASSERT_NE(hint, nullptr);
    EXPECT_FALSE(dynamic_cast<TdxBarHintWindow*>(FindControl(hint))->GetIsScreenTip());
    // A fresh repository for the next round, and no bars left from this one.
    TdxBarManager* manager = bar->GetBarManager();
    manager->Free();
    Run();
    if (!Repository) {
      Repository = new TdxBarScreenTipRepository(Form.get());
      Repository->SetName("Tips2");
    }
  }
}
