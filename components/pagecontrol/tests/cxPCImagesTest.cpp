// Tab images: the image column in tab widths, effective image indexes, the image list going
// away, turned images for vertical captions; and the control read from a form description.
#include <map>
#include <vector>

#include "components/foundation/cxGeometry.h"
#include "components/pagecontrol/tests/PCFixture.h"
#include "platform/controls/ControlProperties.h"
#include "platform/controls/ImgList.h"
#include "platform/forms/Filer.h"

using namespace pc_test;

namespace {

// One 16 x 16 image: red with a blue top-left quarter.
TImageList* MakeImages(TComponent* owner) {
  auto* images = new TImageList(owner);
  images->SetSize(16, 16);
  Owned<TBitmap> bitmap(new TBitmap);
  bitmap->SetSize(16, 16);
  bitmap->GetCanvas()->GetBrush()->SetColor(clRed);
  bitmap->GetCanvas()->FillRect({0, 0, 16, 16});
  bitmap->GetCanvas()->GetBrush()->SetColor(clBlue);
  bitmap->GetCanvas()->FillRect({0, 0, 8, 8});
  images->Add(bitmap.get(), nullptr);
  return images;
}

class TImageIndexHandler : public TObject {
  ORV_CLASS(TImageIndexHandler, TObject)
 public:
  TImageIndexHandler() = default;
  void GetImageIndex(TObject* sender, Integer tabIndex, Integer& imageIndex) {
    if (tabIndex == 2) imageIndex = 0;
  }
};

}  // namespace

TEST_F(PCTest, ImagesWidenTheirTabs) {
  auto* c = Add(10, 10, 289, 100);
  c->SetStyle(1);
  AddTabs(c, {"abcde", "abcde", "abcde"});
  TImageList* images = MakeImages(Form.get());
  c->SetImages(images);
  c->SetImageBorder(2);
  // Tab 0 shows image 0 (its own index); tabs 1 and 2 name images the list lacks.
  EXPECT_EQ(c->GetTabImageIndex(0), 0);
  EXPECT_EQ(c->GetTabImageIndex(1), -1);
  EXPECT_EQ(c->GetTabs()->GetTab(0)->GetNormalWidth(), 30 + 16 + 4 + 18);
  EXPECT_EQ(c->GetTabs()->GetTab(1)->GetNormalWidth(), 42);
  TImageIndexHandler handler;
  c->SetOnGetImageIndex(TcxGetTabImageEvent(&handler, &TImageIndexHandler::GetImageIndex));
  c->RequestLayout();
  EXPECT_EQ(c->GetTabImageIndex(2), 0);
  EXPECT_EQ(c->GetTabs()->GetTab(2)->GetNormalWidth(), 68);
  // Assigning another tab's image to a tab copies the image shown.
  c->GetTabs()->GetTab(1)->Assign(c->GetTabs()->GetTab(2));
  EXPECT_EQ(c->GetTabs()->GetTab(1)->GetStoredImageIndex(), 0);
  Show();
  // The image is drawn in the tab, left of the caption.
  const TRect r = TabRect(c, 0);
  const orv::TSurface surface = orv::headless::CaptureWindow(c->GetHandle());
  Integer red = 0;
  for (Integer y = r.Top; y < r.Bottom; ++y)
    for (Integer x = r.Left; x < r.Left + 30; ++x)
      if (orv::PixelToColor(surface.Pixel(x, y)) == 0x0000FF) ++red;
  EXPECT_EQ(red, 16 * 16 - 8 * 8);
  // The list going away leaves the control without images.
  images->Free();
  EXPECT_EQ(c->GetImages(), nullptr);
  EXPECT_EQ(c->GetTabs()->GetTab(0)->GetNormalWidth(), 42);
}

// A tab given an image while the program hides the tabs has room for it when the tabs come back:
// it kept the width it had without an image, so the image took its caption's place.
TEST_F(PCTest, ATabGivenAnImageWhileTheTabsAreHiddenHasRoomForItWhenTheyReturn) {
  for (const TcxPCStyleID style : {1, 8}) {
    SCOPED_TRACE(style);
    auto* c = Add(10, 10, 360, 80);
    c->SetStyle(style);
    c->SetImages(MakeImages(Form.get()));
    AddTabs(c, {"AA", "BB", "CC"});
    c->GetTabs()->GetTab(1)->SetImageIndex(-1);
    Show();
    ASSERT_LT(c->GetTabs()->GetTab(1)->GetNormalWidth(), c->GetTabs()->GetTab(0)->GetNormalWidth());
    c->SetHideTabs(true);
    c->GetTabs()->GetTab(1)->SetImageIndex(0);
    c->SetHideTabs(false);
    Run();
    EXPECT_EQ(c->GetTabs()->GetTab(1)->GetNormalWidth(), c->GetTabs()->GetTab(0)->GetNormalWidth());
    c->Free();
    Run();
  }
}

// An image list that holds no image yet gives the tabs no image room: they keep the size they
// have without a list, turned or not, until the list gets its first image.
TEST_F(PCTest, AnEmptyImageListLeavesTabsSizedAsWithoutOne) {
  for (const TcxPCStyleID style : {1, 2, 5, 8}) {
    SCOPED_TRACE(style);
    auto* c = Add(10, 10, 289, 100);
    c->SetStyle(style);
    AddTabs(c, {"abcde", "abcde"});
    Show();
    const Integer height = c->GetTabs()->GetTabNormalHeight();
    const Integer width = c->GetTabs()->GetTab(0)->GetNormalWidth();
    auto* images = new TImageList(Form.get());
    images->SetSize(24, 24);
    c->SetImages(images);
    Run();
    EXPECT_EQ(c->GetTabs()->GetTabNormalHeight(), height);
    EXPECT_EQ(c->GetTabs()->GetTab(0)->GetNormalWidth(), width);
    c->SetRotate(true);
    Run();
    const Integer rotatedWidth = c->GetTabs()->GetTab(0)->GetNormalWidth();
    c->SetImages(nullptr);
    Run();
    EXPECT_EQ(c->GetTabs()->GetTab(0)->GetNormalWidth(), rotatedWidth);
    // With an image in the list the room comes.
    c->SetImages(images);
    Owned<TBitmap> bitmap(new TBitmap);
    bitmap->SetSize(24, 24);
    images->Add(bitmap.get(), nullptr);
    Run();
    EXPECT_GT(c->GetTabs()->GetTab(0)->GetNormalWidth(), rotatedWidth);
    c->SetRotate(false);
    Run();
    EXPECT_GT(c->GetTabs()->GetTabNormalHeight(), height);
    c->Free();
    images->Free();
  }
}

TEST_F(PCTest, ImagesTurnWithVerticalCaptions) {
  auto* c = Add(10, 10, 120, 150);
  c->SetStyle(1);
  c->SetTabPosition(tpLeft);
  AddTabs(c, {"abc"});
  c->SetImages(MakeImages(Form.get()));
  EXPECT_EQ(c->GetTabImageList()->GetImageRotation(), 1);
  EXPECT_EQ(c->GetTabImageList()->GetRotatedImageCount(), 1);
  EXPECT_EQ(c->GetTabImageList()->GetRotatedImageSize(), (TSize{16, 16}));
  Show();
  // Turned a quarter counter-clockwise: the blue quarter lies at the bottom-left.
  const TRect r = TabRect(c, 0);
  const orv::TSurface surface = orv::headless::CaptureWindow(c->GetHandle());
  TRect blue{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN}, red = blue;
  for (Integer y = r.Top; y < r.Bottom; ++y)
    for (Integer x = r.Left; x < r.Right; ++x) {
      const COLORREF px = orv::PixelToColor(surface.Pixel(x, y));
      TRect& box = px == 0xFF0000 ? blue : red;
      if (px != 0xFF0000 && px != 0x0000FF) continue;
      box = {std::min(box.Left, x), std::min(box.Top, y), std::max(box.Right, x + 1), std::max(box.Bottom, y + 1)};
    }
  EXPECT_EQ(blue.Width(), 8);
  EXPECT_EQ(red.Width(), 16);
  EXPECT_EQ(blue.Left, red.Left);
  EXPECT_EQ(blue.Bottom, red.Bottom);
  c->SetOptions(cxPCDefaultOptions + TcxPCOptions{pcoTopToBottomText});
  EXPECT_EQ(c->GetTabImageList()->GetImageRotation(), 2);
  EXPECT_THROW(c->GetTabImageList()->Draw(c->GetCanvas(), 0, 0, 1, true, clRed), EdxException);
}

TEST_F(PCTest, ReadFromAFormDescription) {
  auto* c = Add(10, 10, 289, 193);
  TEventLog log;
  c->SetOnChange(TNotifyEvent(&log, &TEventLog::Change));
  c->SetOnChanging(TcxTabChangingEvent(&log, &TEventLog::Changing));
  orv::ReadComponentFromText(c,
                             "object Tab: TcxTabControl\n"
                             "  Tabs.Strings = (\n"
                             "    'One'\n"
                             "    'Two'\n"
                             "    'Three')\n"
                             "  TabIndex = 2\n"
                             "  Style = 8\n"
                             "  TabPosition = tpBottom\n"
                             "  Options = [pcoGoDialog, pcoGradient]\n"
                             "  TabSlants.Kind = skCutCorner\n"
                             "  ClientRectBottom = 160\n"
                             "  ClientRectRight = 289\n"
                             "  ClientRectTop = 0\n"
                             "end\n");
  EXPECT_EQ(c->GetTabIndex(), 2);
  EXPECT_EQ(c->GetMainTabVisibleIndex(), 2);
  EXPECT_EQ(log.Changes, 0);
  EXPECT_EQ(log.Changings, 0);
  EXPECT_EQ(c->GetStyle(), 8);
  EXPECT_EQ(c->GetTabPosition(), tpBottom);
  EXPECT_EQ(c->GetOptions(), (TcxPCOptions{pcoGoDialog, pcoGradient}));
  EXPECT_EQ(c->GetTabSlants()->GetKind(), skCutCorner);
  EXPECT_EQ(c->GetTabs()->Get(1), "Two");
  // Written back: the stored client rect is the page client rect.
  const AnsiString text = orv::WriteComponentToText(c);
  EXPECT_NE(text.find("ClientRectRight = 289"), AnsiString::npos) << text;
  EXPECT_NE(text.find("TabIndex = 2"), AnsiString::npos) << text;
}

namespace {

// A child that keeps the bounds it is given while its parent is being read.
class TLoadBoundsChild : public TWinControl {
  ORV_CLASS(TLoadBoundsChild, TWinControl)
 public:
  using TWinControl::TWinControl;
  void SetBounds(Integer left, Integer top, Integer width, Integer height) override {
    inherited::SetBounds(left, top, width, height);
    if (GetParent() && GetParent()->GetComponentState().Contains(csLoading)) WhileLoading.push_back(GetBoundsRect());
  }
  std::vector<TRect> WhileLoading;
};

}  // namespace

ORV_PUBLISH(TLoadBoundsChild) { orv::PublishLayout(p); }

// While the control is read, its children are laid out in the client rect stored with it (a
// missing left edge is 0), not in the whole control and not in the page of tabs not yet laid out;
// once read, they take the page.
TEST_F(PCTest, ChildrenReadWithTheControlAreLaidOutInItsStoredClientRect) {
  RegisterClass(TLoadBoundsChild::StaticClass());
  auto* c = Add(10, 10, 300, 200);
  Show();
  orv::ReadComponentFromText(c,
                             "object Tab: TcxTabControl\n"
                             "  Width = 700\n"
                             "  Height = 450\n"
                             "  Tabs.Strings = (\n"
                             "    'One')\n"
                             "  ClientRectBottom = 384\n"
                             "  ClientRectRight = 644\n"
                             "  ClientRectTop = 0\n"
                             "  object Child: TLoadBoundsChild\n"
                             "    Align = alClient\n"
                             "  end\n"
                             "end\n");
  ASSERT_EQ(c->GetControlCount(), 1);
  auto* child = dynamic_cast<TLoadBoundsChild*>(c->GetControl(0));
  ASSERT_NE(child, nullptr);
  ASSERT_FALSE(child->WhileLoading.empty());
  EXPECT_EQ(child->WhileLoading.back(), Rect(0, 0, 644, 384));
  EXPECT_EQ(child->GetBoundsRect(), c->GetPageClientRect());
  EXPECT_NE(c->GetPageClientRect(), Rect(0, 0, 644, 384));
}

TEST_F(PCTest, GoldenAboutBoxPage) {
  // The about box: an Office 2003 page control with images and a frame, one sheet.
  auto* pc = Add<TcxPageControl>(10, 10, 220, 120);
  pc->GetLookAndFeel()->SetKind(lfOffice11);
  pc->SetShowFrame(true);
  pc->SetImages(MakeImages(Form.get()));
  auto* sheet = new TcxTabSheet(Form.get());
  sheet->SetCaption("Info");
  sheet->SetImageIndex(0);
  sheet->SetPageControl(pc);
  Show();
  EXPECT_EQ(pc->GetPainter()->GetStyleID(), 8);
  EXPECT_EQ(pc->GetActivePage(), sheet);
  EXPECT_EQ(pc->GetTabImageIndex(0), 0);
  EXPECT_TRUE(Golden(pc, "office11-page.png"));
}

TEST_F(PCTest, RotatedTabsStandAcrossTheRow) {
  auto* c = Add(10, 10, 289, 193);
  c->SetStyle(1);
  c->SetRotate(true);
  AddTabs(c, {"abc", "abcdefgh", "a"});
  // Rows are as thick as the widest tab; along the row each tab takes the common height.
  EXPECT_EQ(c->GetRowHeight(), 60);
  EXPECT_EQ(c->GetWidestRotatedCaptionWidth(), 48);
  const TRect r = c->GetTabs()->GetTab(2)->GetNormalRect();
  EXPECT_EQ(r.Width(), c->GetTabs()->GetTabNormalHeight());
  EXPECT_EQ(r.Height(), 60);
  EXPECT_EQ(c->GetCaptionOrientation(), 1);
  c->SetMaxRotatedTabWidth(50);
  EXPECT_EQ(c->GetRowHeight(), 50);
}

// An Office11 side tab turns its image with its caption; the image's transparent part shows the
// tab's own gradient, not a box of its own (a square image too).
TEST_F(PCTest, Office11TurnedImageShowsTheTabGradientThroughItsTransparentPart) {
  auto* images = new TImageList(Form.get());
  images->SetSize(16, 16);
  Owned<TBitmap> bitmap(new TBitmap);
  bitmap->SetSize(16, 16);
  bitmap->GetCanvas()->GetBrush()->SetColor(clFuchsia);
  bitmap->GetCanvas()->FillRect({0, 0, 16, 16});
  bitmap->GetCanvas()->GetBrush()->SetColor(clRed);
  bitmap->GetCanvas()->FillRect({6, 6, 10, 10});
  images->AddMasked(bitmap.get(), clFuchsia);
  auto* c = Add(10, 10, 200, 150);
  c->SetStyle(8);
  c->SetTabPosition(tpLeft);
  c->SetImages(images);
  AddTabs(c, {"", "Two"});
  c->SetTabIndex(1);
  Show();
  // Tab 0 shows only the image; its gradient runs left to right, so each column has one colour.
  const TRect r = TabRect(c, 0);
  const orv::TSurface surface = orv::headless::CaptureWindow(c->GetHandle());
  Integer red = 0, differences = 0;
  for (Integer y = r.Top; y < r.Bottom; ++y)
    for (Integer x = r.Left; x < r.Right; ++x) {
      const COLORREF pixel = orv::PixelToColor(surface.Pixel(x, y));
      if (pixel == COLORREF(0x0000FF))
        ++red;
      else if (pixel != orv::PixelToColor(surface.Pixel(x, r.Top)))
        ++differences;
    }
  EXPECT_EQ(red, 16);
  EXPECT_EQ(differences, 0);
}

namespace {

// Keeps the text rect of every tab it draws.
class TTextRectsTabControl : public TcxTabControl {
  ORV_CLASS(TTextRectsTabControl, TcxTabControl)
 public:
  using TcxTabControl::TcxTabControl;
  void NotifyTabDrawn(TcxCanvas* canvas, TcxTab* tab, const TRect& imageRect, const TRect& textRect) override {
    TextRects[tab->GetIndex()] = textRect;
  }
  std::map<Integer, TRect> TextRects;
};

}  // namespace

// Turned tabs all keep a column for an image, also those without one: a Slanted tab without an
// image is as wide as its caption needs beside that column, so the widest caption shows whole.
TEST_F(PCTest, SlantedTurnedTabsMakeRoomForTheImageColumn) {
  TImageList* images = MakeImages(Form.get());
  auto* c = new TTextRectsTabControl(Form.get());
  c->SetParent(Form.get());
  c->SetBounds(10, 10, 200, 160);
  c->GetFont()->SetName(orv::kTestFontFace);
  c->GetFont()->SetHeight(-10);
  c->SetStyle(9);
  c->SetImages(images);
  c->SetTabPosition(tpLeft);
  c->SetRotate(true);
  AddTabs(c, {"ab", "abcdefghij"});
  c->GetTabs()->GetTab(0)->SetImageIndex(0);
  c->GetTabs()->GetTab(1)->SetImageIndex(-1);
  c->SetTabIndex(0);
  Show();
  TcxCanvas* canvas = GetScreenCanvas();
  canvas->SetFontHandle(c->GetFont()->GetHandle());
  const Integer caption = canvas->TextWidthOf("abcdefghij");
  ASSERT_EQ(c->TextRects.count(1), 1u);
  EXPECT_EQ(c->TextRects[1].Width(), caption);
  // The tab without an image is as wide as the one with it would be with this caption.
  c->GetTabs()->GetTab(1)->SetImageIndex(0);
  Run();
  const Integer withImage = c->GetTabs()->GetTab(1)->GetNormalWidth();
  c->GetTabs()->GetTab(1)->SetImageIndex(-1);
  Run();
  EXPECT_EQ(c->GetTabs()->GetTab(1)->GetNormalWidth(), withImage);
}

// Two tabs show the same image, one of them disabled: each draw renders the image afresh in its
// tab's state, turned with a vertical caption too, so the disabled tab never shows the enabled
// rendering that the other tab drew (nor the other way round).
TEST_F(PCTest, ADisabledTabShowsItsSharedImageDisabledAlsoWhenTurned) {
  for (TcxTabPosition position : {tpTop, tpLeft}) {
    SCOPED_TRACE(position);
    auto* c = Add(10, 10, 289, 250);
    c->SetStyle(1);
    c->SetTabPosition(position);
    c->SetImages(MakeImages(Form.get()));
    AddTabs(c, {"abc", "abc", "abc"});
    c->GetTabs()->GetTab(0)->SetImageIndex(-1);
    c->GetTabs()->GetTab(1)->SetImageIndex(0);
    c->GetTabs()->GetTab(2)->SetImageIndex(0);
    c->GetTabs()->GetTab(1)->SetEnabled(false);
    EXPECT_EQ(c->GetTabImageList()->GetImageRotation(), position == tpLeft ? 1 : 0);
    Show();
    c->Repaint();
    const orv::TSurface surface = orv::headless::CaptureWindow(c->GetHandle());
    const auto count = [&](Integer tabIndex, COLORREF color) {
      const TRect r = c->GetTabs()->GetTab(tabIndex)->GetVisibleRect();
      Integer n = 0;
      for (Integer y = r.Top; y < r.Bottom; ++y)
        for (Integer x = r.Left; x < r.Right; ++x)
          if (orv::PixelToColor(surface.Pixel(x, y)) == color) ++n;
      return n;
    };
    // Red with a blue quarter when enabled; the disabled silhouette has neither colour.
    EXPECT_EQ(count(2, 0x0000FF), 16 * 16 - 8 * 8);
    EXPECT_EQ(count(2, 0xFF0000), 8 * 8);
    EXPECT_EQ(count(1, 0x0000FF), 0);
    EXPECT_EQ(count(1, 0xFF0000), 0);
    EXPECT_GT(count(1, ColorToRGB(clBtnShadow)), 16 * 4);
    c->Free();
  }
}

// The row is laid out again when a tab scrolled out of view loses its image: the tab is
// narrower, and when the tabs now fit the arrows go and the row shows them all, as a fresh
// layout of the same tabs does.
TEST_F(PCTest, ATabScrolledOutOfViewThatLosesItsImageLetsTheRowFitAgain) {
  auto* c = Add(10, 10, 180, 100);
  c->SetStyle(1);
  c->SetImages(MakeImages(Form.get()));
  AddTabs(c, {"Aaaaaaaaaaaaa", "B", "C"});
  c->GetTabs()->GetTab(1)->SetImageIndex(-1);
  c->GetTabs()->GetTab(2)->SetImageIndex(-1);
  Show();
  ASSERT_EQ(c->GetTabs()->GetTab(0)->GetImageIndex(), 0);
  auto* painter = static_cast<TcxPCStandardPainter*>(c->GetPainter());
  ASSERT_EQ(painter->GetButtonPositions()[1].Button, nbBottomRight);
  const TPoint forward = Center(painter->GetButtonPositions()[1].Rect);
  Click(c, forward.X, forward.Y);
  ASSERT_EQ(c->GetFirstShownTab(), 1);
  ASSERT_FALSE(c->GetTabs()->GetTab(0)->IsShown());

  c->GetTabs()->GetTab(0)->SetImageIndex(-1);
  Run();
  const Integer width = c->GetTabs()->GetTab(0)->GetNormalWidth();
  EXPECT_TRUE(c->GetNavigatorButtons().Empty());
  EXPECT_EQ(c->GetFirstShownTab(), 0);
  EXPECT_TRUE(c->GetTabs()->GetTab(0)->IsShown());
  // The same tabs laid out afresh.
  c->RequestLayout();
  EXPECT_EQ(c->GetTabs()->GetTab(0)->GetNormalWidth(), width);
  EXPECT_TRUE(c->GetNavigatorButtons().Empty());
}
