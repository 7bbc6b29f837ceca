// The look-and-feel button: clicks by mouse, Space and Enter fire OnClick once; default and
// cancel roles in a form; speed-button groups; the glyph strip, its images per state and the
// layout of glyph and caption.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "components/editors/cxButtons.h"
#include "components/editors/cxTextEdit.h"
#include "platform/controls/ActnList.h"
#include "platform/controls/StdCtrls.h"
#include "platform/controls/ImgList.h"
#include "platform/controls/Forms.h"
#include "platform/controls/tests/support/HeadlessFormTest.h"
#include "platform/forms/Filer.h"
#include "platform/windowing/Headless.h"
#include "platform/windowing/User.h"

namespace {

using orv::test::Owned;

class TButtonLog : public TObject {
 public:
  void Click(TObject* sender) { Clicks.push_back(sender); }
  // Takes the drop-down menu's place: records the request and shows nothing.
  void MenuPopup(TObject* sender, TPopupMenu*&, Boolean& handled) {
    Menus.push_back(sender);
    handled = true;
  }
  std::vector<TObject*> Clicks;
  std::vector<TObject*> Menus;
};

class ButtonTest : public orv::test::HeadlessFormTest {
 protected:
  ButtonTest() : HeadlessFormTest({100, 100, 300, 200}) {}
  TcxButton* Add(Integer x, Integer y) {
    auto* b = new TcxButton(Form.get());
    b->SetParent(Form.get());
    b->SetBounds(x, y, 75, 25);
    b->SetCaption("OK");
    b->SetOnClick(TNotifyEvent(&Log, &TButtonLog::Click));
    return b;
  }
  // Clicks far enough apart in time not to make double clicks.
  static void ClickAt(TControl* c, Integer x = 10, Integer y = 10) {
    orv::headless::AdvanceTime(1000);
    const TPoint p = c->ClientToScreen(TPoint{x, y});
    orv::headless::Click(p.X, p.Y);
    Run();
  }

  TButtonLog Log;
};

TEST_F(ButtonTest, MouseSpaceAndEnterEachFireOneClick) {
  TcxButton* b = Add(10, 10);
  Form->Show();
  Run();
  ClickAt(b);
  EXPECT_EQ(Log.Clicks.size(), 1u);
  ASSERT_TRUE(b->Focused());
  orv::headless::PressKey(VK_SPACE);
  Run();
  EXPECT_EQ(Log.Clicks.size(), 2u);
  orv::headless::PressKey(VK_RETURN);
  Run();
  EXPECT_EQ(Log.Clicks.size(), 3u);
  // A press that leaves the button before the release is no click.
  const TPoint p = b->ClientToScreen(TPoint{10, 10});
  orv::headless::MouseMove(p.X, p.Y);
  orv::headless::MouseDown();
  orv::headless::MouseMove(p.X + 200, p.Y + 100);
  orv::headless::MouseUp();
  Run();
  EXPECT_EQ(Log.Clicks.size(), 3u);
}

TEST_F(ButtonTest, DefaultAndCancelButtonsAnswerEnterAndEscapeFromAnEditor) {
  TcxButton* ok = Add(10, 40);
  ok->SetDefault(true);
  ok->SetModalResult(mrOk);
  TcxButton* cancel = Add(100, 40);
  cancel->SetCancel(true);
  cancel->SetCaption("Cancel");
  auto* edit = new TcxTextEdit(Form.get());
  edit->SetParent(Form.get());
  edit->SetBounds(10, 10, 100, 21);
  Form->Show();
  Run();
  edit->SetFocus();
  Run();
  orv::headless::PressKey(VK_RETURN);
  Run();
  ASSERT_EQ(Log.Clicks.size(), 1u);
  EXPECT_EQ(Log.Clicks[0], ok);
  EXPECT_EQ(Form->GetModalResult(), mrOk);
  orv::headless::PressKey(VK_ESCAPE);
  Run();
  ASSERT_EQ(Log.Clicks.size(), 2u);
  EXPECT_EQ(Log.Clicks[1], cancel);
}

TEST_F(ButtonTest, SpeedButtonsOfAGroupGoDownOneAtATime) {
  TcxButton* a = Add(10, 10);
  TcxButton* b = Add(100, 10);
  for (TcxButton* x : {a, b}) {
    x->SetCanBeFocused(false);
    x->SetGroupIndex(1);
  }
  Form->Show();
  Run();
  ClickAt(a);
  EXPECT_TRUE(a->GetDown());
  ClickAt(b);
  EXPECT_TRUE(b->GetDown());
  EXPECT_FALSE(a->GetDown());
  ClickAt(b);
  EXPECT_TRUE(b->GetDown());
  EXPECT_FALSE(b->Focused());
  b->SetAllowAllUp(true);
  ClickAt(b);
  EXPECT_FALSE(b->GetDown());
  EXPECT_EQ(Log.Clicks.size(), 4u);
}

TEST_F(ButtonTest, ANonFocusableButtonWithoutAGroupClicksButNeverStaysDown) {
  TcxButton* a = Add(10, 10);
  a->SetCanBeFocused(false);
  Form->Show();
  Run();
  ClickAt(a);
  EXPECT_FALSE(a->GetDown());
  ClickAt(a);
  EXPECT_FALSE(a->GetDown());
  EXPECT_EQ(Log.Clicks.size(), 2u);
  a->SetDown(true);
  EXPECT_FALSE(a->GetDown());
}

TEST_F(ButtonTest, TheActionsImageIsTheGlyphUntilTheActionGoes) {
  auto* images = new TImageList(Form.get());
  images->SetSize(16, 16);
  Owned<TBitmap> bitmap(new TBitmap);
  bitmap->SetSize(16, 16);
  for (TColor color : {clRed, clBlue}) {
    bitmap->GetCanvas()->GetBrush()->SetColor(color);
    bitmap->GetCanvas()->FillRect(TRect{0, 0, 16, 16});
    images->Add(bitmap.get(), nullptr);
  }
  auto* actions = new TActionList(Form.get());
  actions->SetImages(images);
  auto* action = new TAction(Form.get());
  action->SetActionList(actions);
  action->SetCaption("Go");
  action->SetImageIndex(1);
  TcxButton* b = Add(10, 10);
  b->SetAction(action);
  TcxButtonGlyph* glyph = b->GetGlyphObject();
  EXPECT_EQ(glyph->GetImages(), images);
  EXPECT_EQ(glyph->GetImageIndex(), 1);
  Form->Show();
  Run();
  // Surfaces hold red in the third byte, colours in the first.
  auto count = [&](TColor color) {
    const orv::TSurface shot = orv::headless::CaptureClient(b->GetHandle());
    const COLORREF c = ColorToRGB(color);
    const uint32_t pixel = (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
    int n = 0;
    for (int y = 0; y < shot.Height(); ++y)
      for (int x = 0; x < shot.Width(); ++x)
        if ((shot.Pixel(x, y) & 0xFFFFFF) == pixel) ++n;
    return n;
  };
  EXPECT_EQ(count(clBlue), 16 * 16);
  // The action's new image reaches the painted glyph.
  action->SetImageIndex(0);
  EXPECT_EQ(glyph->GetImageIndex(), 0);
  b->Repaint();
  Run();
  EXPECT_EQ(count(clRed), 16 * 16);
  EXPECT_EQ(count(clBlue), 0);
  // Without the action the button shows no image.
  b->SetAction(nullptr);
  EXPECT_EQ(glyph->GetImages(), nullptr);
  EXPECT_EQ(glyph->GetImageIndex(), -1);
  b->Repaint();
  Run();
  EXPECT_EQ(count(clRed), 0);
}

TEST_F(ButtonTest, DropDownKindsOpenTheMenuInsteadOfClicking) {
  TcxButton* whole = Add(10, 10);
  whole->SetKind(cxbkDropDown);
  TcxButton* split = Add(100, 10);
  split->SetKind(cxbkDropDownButton);
  for (TcxButton* b : {whole, split})
    b->SetOnDropDownMenuPopup(TcxButtonDropDownMenuPopupEvent(&Log, &TButtonLog::MenuPopup));
  Form->Show();
  Run();
  // The whole button is the drop-down part: a click opens the menu and is no click.
  ClickAt(whole);
  EXPECT_EQ(Log.Menus, (std::vector<TObject*>{whole}));
  EXPECT_TRUE(Log.Clicks.empty());
  orv::headless::PressKey(VK_SPACE);
  Run();
  EXPECT_EQ(Log.Menus.size(), 2u);
  EXPECT_TRUE(Log.Clicks.empty());
  // The split button clicks on its main part and opens the menu from its arrow part.
  Log.Menus.clear();
  ClickAt(split, 10, 10);
  EXPECT_EQ(Log.Clicks, (std::vector<TObject*>{split}));
  EXPECT_TRUE(Log.Menus.empty());
  ClickAt(split, split->GetWidth() - 5, 10);
  EXPECT_EQ(Log.Menus, (std::vector<TObject*>{split}));
  EXPECT_EQ(Log.Clicks.size(), 1u);
}

// A focused split button opens its menu for Up or Down with Alt or Shift held, and keeps the
// focus; the plain arrows still move the focus on, as they do from any button.
TEST_F(ButtonTest, ASplitButtonOpensItsMenuForUpOrDownWithAltOrShift) {
  TcxButton* split = Add(10, 10);
  split->SetKind(cxbkDropDownButton);
  split->SetOnDropDownMenuPopup(TcxButtonDropDownMenuPopupEvent(&Log, &TButtonLog::MenuPopup));
  TcxButton* next = Add(100, 10);
  Form->Show();
  Run();
  struct Key {
    int vk;
    bool shift;
    bool alt;
  };
  for (const Key& k : {Key{VK_DOWN, false, true}, Key{VK_UP, false, true}, Key{VK_DOWN, true, false},
                       Key{VK_UP, true, false}}) {
    split->SetFocus();
    Run();
    const std::size_t before = Log.Menus.size();
    orv::headless::PressKey(k.vk, k.shift, false, k.alt);
    Run();
    EXPECT_EQ(Log.Menus.size(), before + 1) << "key " << k.vk << " shift " << k.shift << " alt " << k.alt;
    EXPECT_TRUE(split->Focused()) << "key " << k.vk << " shift " << k.shift << " alt " << k.alt;
  }
  EXPECT_TRUE(Log.Clicks.empty());
  const std::size_t opened = Log.Menus.size();
  split->SetFocus();
  Run();
  orv::headless::PressKey(VK_DOWN);
  Run();
  EXPECT_EQ(Log.Menus.size(), opened);
  EXPECT_TRUE(next->Focused());
}

// A split button lays its caption out over the whole face and only clips it where the arrow
// part begins: a short caption stands at the middle of the button, not of its main part.
TEST_F(ButtonTest, ASplitButtonsCaptionIsCentredOnTheWholeFace) {
  TcxButton* b = Add(10, 10);
  b->SetBounds(10, 10, 120, 25);
  b->SetCaption("WWWW");
  b->GetLookAndFeel()->SetKind(lfStandard);
  b->SetKind(cxbkDropDownButton);
  Form->Show();
  Run();
  const orv::TSurface shot = orv::headless::CaptureClient(b->GetHandle());
  const COLORREF c = ColorToRGB(clBtnText);
  const uint32_t ink = (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
  // The caption's ink, left of the arrow part (its 15 pixels at the right) and inside the frame.
  int left = -1;
  int right = -1;
  for (int x = 4; x < 120 - 15; ++x)
    for (int y = 4; y < 21; ++y)
      if ((shot.Pixel(x, y) & 0xFFFFFF) == ink) {
        if (left < 0) left = x;
        right = x;
      }
  ASSERT_GE(left, 0);
  EXPECT_NEAR((left + right) / 2.0, 60.0, 1.5) << "ink from " << left << " to " << right;
}

// A button whose look and feel asks for the native style, where no visual style serves buttons,
// is drawn by the standard painter, whatever kind the look and feel names.
TEST_F(ButtonTest, ANativeStyleButtonWithoutVisualStylesLooksStandard) {
  TcxButton* native = Add(10, 10);
  native->GetLookAndFeel()->SetKind(lfUltraFlat);
  native->GetLookAndFeel()->SetNativeStyle(true);
  TcxButton* standard = Add(100, 10);
  standard->GetLookAndFeel()->SetKind(lfStandard);
  standard->GetLookAndFeel()->SetNativeStyle(false);
  TcxButton* ultraFlat = Add(10, 50);
  ultraFlat->GetLookAndFeel()->SetKind(lfUltraFlat);
  ultraFlat->GetLookAndFeel()->SetNativeStyle(false);
  Form->Show();
  Run();
  // The focused button has the default look: the two compared stay unfocused.
  ultraFlat->SetFocus();
  Run();
  auto pixels = [](TcxButton* b) {
    const orv::TSurface shot = orv::headless::CaptureClient(b->GetHandle());
    std::vector<uint32_t> result;
    for (int y = 0; y < shot.Height(); ++y)
      for (int x = 0; x < shot.Width(); ++x) result.push_back(shot.Pixel(x, y) & 0xFFFFFF);
    return result;
  };
  ASSERT_NE(pixels(standard), pixels(ultraFlat)) << "the two kinds must differ for this test to tell them apart";
  EXPECT_TRUE(pixels(native) == pixels(standard));
}

TEST(cxButtonColors, AStateWithoutItsOwnColourTakesTheNormalOneAndClearingUnassigns) {
  TcxButtonColors colors(nullptr);
  EXPECT_EQ(colors.GetBackgroundColor(cxbsHot), clDefault);
  colors.SetColor(cxbcNormal, clYellow);
  colors.SetColor(cxbcNormalText, clNavy);
  colors.SetColor(cxbcHot, clLime);
  struct Case {
    TcxButtonState state;
    TColor face;
    TColor text;
  };
  for (const Case& c : {Case{cxbsHot, clLime, clNavy}, Case{cxbsPressed, clYellow, clNavy},
                        Case{cxbsDisabled, clYellow, clNavy}, Case{cxbsNormal, clYellow, clNavy},
                        Case{cxbsDefault, clYellow, clNavy}}) {
    EXPECT_EQ(colors.GetBackgroundColor(c.state), c.face) << int(c.state);
    EXPECT_EQ(colors.GetTextColor(c.state), c.text) << int(c.state);
  }
  // The default state's own colour serves the normal state when that has none.
  colors.SetColor(cxbcNormal, clNone);
  EXPECT_FALSE(colors.IsColorStored(cxbcNormal));
  colors.SetColor(cxbcDefault, clAqua);
  EXPECT_EQ(colors.GetBackgroundColor(cxbsNormal), clAqua);
  EXPECT_EQ(colors.GetBackgroundColor(cxbsPressed), clDefault);
}

TEST_F(ButtonTest, MarginBelowMinusOneIsIgnored) {
  TcxButton* b = Add(10, 10);
  b->SetMargin(-2);
  EXPECT_EQ(b->GetMargin(), -1);
  b->SetMargin(3);
  EXPECT_EQ(b->GetMargin(), 3);
}

TEST(cxButtonGlyph, StripWidthGivesTheImageCountAndStatesPickTheirSlices) {
  Owned<TcxButtonGlyph> glyph(new TcxButtonGlyph);
  Owned<TBitmap> bitmap(new TBitmap);
  struct Case {
    Integer width;
    Integer height;
    Integer count;
  };
  for (const Case& c : {Case{64, 16, 4}, Case{80, 16, 1}, Case{50, 16, 1}, Case{0, 0, 1}, Case{32, 16, 2}}) {
    bitmap->SetSize(c.width, c.height);
    glyph->SetGlyph(bitmap.get());
    EXPECT_EQ(glyph->GetNumGlyphs(), c.count) << c.width << " x " << c.height;
  }
  glyph->SetNumGlyphs(0);
  EXPECT_EQ(glyph->GetNumGlyphs(), 1);
  glyph->SetNumGlyphs(7);
  EXPECT_EQ(glyph->GetNumGlyphs(), 4);

  // A 2-image strip: red normal image, blue disabled one; pressed shows the normal image.
  bitmap->SetSize(32, 16);
  TCanvas* canvas = bitmap->GetCanvas();
  canvas->GetBrush()->SetColor(clRed);
  canvas->FillRect(TRect{0, 0, 16, 16});
  canvas->GetBrush()->SetColor(clBlue);
  canvas->FillRect(TRect{16, 0, 32, 16});
  glyph->SetGlyph(bitmap.get());
  ASSERT_EQ(glyph->GetNumGlyphs(), 2);
  const Integer normal = glyph->StateImageIndex(cxbsNormal);
  EXPECT_EQ(glyph->StateImageIndex(cxbsPressed), normal);
  EXPECT_NE(glyph->StateImageIndex(cxbsDisabled), normal);
  EXPECT_EQ(glyph->GetGlyphList()->GetUsedCount(), 2);
}

// The see-through part of a picture lets the face show through in every state: the glyph's
// transparent colour (its bottom-left pixel) in the normal image, the greyed image of a
// one-image strip and the disabled slice of a longer strip, and the masked part of an action's
// image, enabled and greyed.
TEST_F(ButtonTest, ThePicturesTransparentPartShowsTheFaceBeneath) {
  struct Case {
    int images;  // images in the glyph strip, 0 for the action's image instead
    bool enabled;
    uint32_t ink;  // the colour of the square inside the image shown, 0 for a greyed one
  };
  for (const Case& c : {Case{1, true, 0xFF0000}, Case{1, false, 0}, Case{2, true, 0xFF0000},
                        Case{2, false, 0x0000FF}, Case{0, true, 0xFF0000}, Case{0, false, 0}}) {
    const int slices = std::max(c.images, 1);
    Owned<TBitmap> strip(new TBitmap);
    strip->SetSize(16 * slices, 16);
    TCanvas* canvas = strip->GetCanvas();
    canvas->GetBrush()->SetColor(clFuchsia);
    canvas->FillRect(TRect{0, 0, 16 * slices, 16});
    const TColor squares[2] = {clRed, clBlue};
    for (int k = 0; k < slices; ++k) {
      canvas->GetBrush()->SetColor(squares[k]);
      canvas->FillRect(TRect{16 * k + 4, 4, 16 * k + 12, 12});
    }
    TcxButton* b = Add(10, 10);
    b->SetCaption("");
    b->GetLookAndFeel()->SetKind(lfStandard);
    if (c.images > 0) {
      b->SetGlyph(strip.get());
    } else {
      auto* images = new TImageList(b);
      images->SetSize(16, 16);
      images->AddMasked(strip.get(), clFuchsia);
      auto* actions = new TActionList(b);
      actions->SetImages(images);
      auto* action = new TAction(b);
      action->SetActionList(actions);
      action->SetImageIndex(0);
      b->SetAction(action);
      b->SetCaption("");
    }
    b->SetEnabled(c.enabled);
    Form->Show();
    Run();
    const orv::TSurface shot = orv::headless::CaptureClient(b->GetHandle());
    int keyed = 0;
    int ink = 0;
    for (int y = 0; y < shot.Height(); ++y)
      for (int x = 0; x < shot.Width(); ++x) {
        const uint32_t pixel = shot.Pixel(x, y) & 0xFFFFFF;
        if (pixel == 0xFF00FF) ++keyed;
        if (c.ink && pixel == c.ink) ++ink;
      }
    EXPECT_EQ(keyed, 0) << c.images << " image(s), enabled " << c.enabled;
    if (c.ink) {
      EXPECT_EQ(ink, 64) << c.images << " image(s), enabled " << c.enabled;
    }
    // Just inside the glyph's corner, the face as it is beside the glyph.
    const int left = (75 - 16) / 2;
    const int top = (25 - 16) / 2;
    EXPECT_EQ(shot.Pixel(left + 1, top + 1) & 0xFFFFFF, shot.Pixel(left - 6, top + 1) & 0xFFFFFF)
        << c.images << " image(s), enabled " << c.enabled;
    b->Free();
  }
}

TEST(cxButtonGlyph, GlyphsOfOneSizeShareAListThatGoesWithTheLastOfThem) {
  Owned<TBitmap> bitmap(new TBitmap);
  bitmap->SetSize(16, 16);
  bitmap->GetCanvas()->GetBrush()->SetColor(clRed);
  bitmap->GetCanvas()->FillRect(TRect{0, 0, 8, 8});
  {
    Owned<TcxButtonGlyph> a(new TcxButtonGlyph);
    Owned<TcxButtonGlyph> b(new TcxButtonGlyph);
    a->SetGlyph(bitmap.get());
    b->SetGlyph(bitmap.get());
    a->StateImageIndex(cxbsNormal);
    b->StateImageIndex(cxbsNormal);
    EXPECT_EQ(a->GetGlyphList(), b->GetGlyphList());
    ASSERT_NE(GetGlyphCache(), nullptr);
    EXPECT_EQ(GetGlyphCache()->GetListCount(), 1);
  }
  EXPECT_EQ(GetGlyphCache(), nullptr);
}

TEST(cxButtonGlyph, GlyphAndCaptionShareTheFreeSpaceEvenly) {
  Owned<TcxButtonGlyph> glyph(new TcxButtonGlyph);
  Owned<TBitmap> bitmap(new TBitmap);
  bitmap->SetSize(16, 16);
  glyph->SetGlyph(bitmap.get());
  TcxCanvas canvas(static_cast<HDC>(nullptr));
  HDC dc = CreateCompatibleDC(nullptr);
  canvas.SetDCHandle(dc);
  LOGFONT lf{};
  lf.lfHeight = -12;
  std::snprintf(lf.lfFaceName, sizeof(lf.lfFaceName), "%s", orv::kTestFontFace);
  canvas.SetFont(lf);
  // "OKOKO" in the test font: 5 characters of 7 pixels, 15 pixels high.
  TPoint glyphPos{};
  TRect textRect{};
  glyph->LayoutGlyph(&canvas, TRect{0, 0, 75, 23}, TPoint{0, 0}, "OKOKO", blGlyphLeft, -1, -1, 0, false, glyphPos,
                     textRect);
  const Integer captionWidth = textRect.Right - textRect.Left;
  const Integer free = (75 - 16 - captionWidth) / 3;
  EXPECT_EQ(glyphPos.X, free);
  EXPECT_EQ(textRect.Left, free + 16 + free);
  EXPECT_EQ(glyphPos.Y, 3);
  // Without a caption the glyph is centred.
  glyph->LayoutGlyph(&canvas, TRect{0, 0, 75, 23}, TPoint{0, 0}, "", blGlyphLeft, -1, 4, 0, false, glyphPos,
                     textRect);
  EXPECT_EQ(glyphPos.X, (75 - 16) / 2);
  // Right-to-left: the glyph goes to the right.
  glyph->LayoutGlyph(&canvas, TRect{0, 0, 75, 23}, TPoint{0, 0}, "OK", blGlyphLeft, 2, 4, DT_RIGHT, false, glyphPos,
                     textRect);
  EXPECT_EQ(glyphPos.X, 75 - 2 - 16);
  canvas.SetDCHandle(nullptr);
  DeleteDC(dc);
}

}  // namespace

namespace {

// Records the drop-down menu's state while it is open, then closes it with Escape.
class TMenuWatch : public TObject {
 public:
  void Popup(TObject* sender) {
    auto* menu = static_cast<TPopupMenu*>(sender);
    Alignments.push_back(menu->GetAlignment());
    Points.push_back(menu->GetPopupPoint());
    orv::headless::KeyDown(VK_ESCAPE);
    orv::headless::KeyUp(VK_ESCAPE);
  }
  void ItemClick(TObject*) { ++ItemClicks; }
  std::vector<TPopupAlignment> Alignments;
  std::vector<TPoint> Points;
  int ItemClicks = 0;
};

TPopupMenu* MakeMenu(TComponent* owner, TMenuWatch& watch, int items) {
  auto* menu = new TPopupMenu(owner);
  for (int i = 0; i < items; ++i) {
    auto* item = new TMenuItem(menu);
    item->SetCaption("Item");
    item->SetOnClick(TNotifyEvent(&watch, &TMenuWatch::ItemClick));
    if (i == 0) item->SetShortCut(ShortCut('K', false, true, false));
    menu->GetItems()->Add(item);
  }
  menu->SetOnPopup(TNotifyEvent(&watch, &TMenuWatch::Popup));
  return menu;
}

}  // namespace

// The drop-down menu opens below the button, or above it where the work area ends below; it is
// anchored by the button's PopupAlignment for that call only, a shared menu keeping its own.
TEST_F(ButtonTest, TheDropDownMenuOpensAboveNearTheBottomAndKeepsItsOwnAlignment) {
  TMenuWatch watch;
  TPopupMenu* menu = MakeMenu(Form.get(), watch, 6);
  menu->SetAlignment(paRight);
  TcxButton* b = Add(10, 10);
  b->SetKind(cxbkDropDown);
  b->SetDropDownMenu(menu);
  Form->Show();
  Run();
  ClickAt(b);
  ASSERT_EQ(watch.Alignments.size(), 1u);
  EXPECT_EQ(watch.Alignments[0], paLeft);
  EXPECT_EQ(watch.Points[0], b->ClientToScreen(TPoint{0, b->GetHeight()}));
  EXPECT_EQ(menu->GetAlignment(), paRight) << "the shared menu's own alignment is back";

  const TRect work = GetWorkAreaAtPoint(b->ClientToScreen(TPoint{0, 0}));
  Form->SetTop(work.Bottom - 60);
  Run();
  ClickAt(b);
  ASSERT_EQ(watch.Points.size(), 2u);
  const TPoint below = b->ClientToScreen(TPoint{0, b->GetHeight()});
  EXPECT_EQ(watch.Points[1].Y, below.Y - GetPopupMenuHeight(menu) - b->GetHeight() - 2);
  EXPECT_EQ(menu->GetAlignment(), paRight);
}

// A focused button runs the shortcuts of its own context menu.
TEST_F(ButtonTest, AFocusedButtonRunsItsContextMenusShortcuts) {
  TMenuWatch watch;
  TcxButton* b = Add(10, 10);
  // Through the published PopupMenu, the button's own menu, which the platform does not see.
  b->SetButtonPopupMenu(MakeMenu(Form.get(), watch, 1));
  Form->Show();
  Run();
  b->SetFocus();
  Run();
  orv::headless::PressKey('K', false, true);
  Run();
  EXPECT_EQ(watch.ItemClicks, 1);
  EXPECT_TRUE(Log.Clicks.empty());
}

// The buttons of a group share their options; the button that goes down puts the other one up
// and unchecks its action; a button taken out of every group goes up.
TEST_F(ButtonTest, GroupedButtonsShareTheirOptionsAndLeavingTheGroupReleases) {
  TcxButton* a = Add(10, 10);
  TcxButton* b = Add(100, 10);
  auto* action = new TAction(Form.get());
  action->SetCaption("B");
  b->SetAction(action);
  for (TcxButton* x : {a, b}) {
    x->SetCanBeFocused(false);
    x->SetGroupIndex(1);
  }
  a->GetSpeedButtonOptions()->SetFlat(true);
  EXPECT_TRUE(b->GetSpeedButtonOptions()->GetFlat());
  b->GetSpeedButtonOptions()->SetAllowAllUp(true);
  EXPECT_TRUE(a->GetSpeedButtonOptions()->GetAllowAllUp());
  b->GetSpeedButtonOptions()->SetAllowAllUp(false);
  Form->Show();
  Run();
  ClickAt(b);
  ASSERT_TRUE(b->GetDown());
  action->SetChecked(true);
  ClickAt(a);
  EXPECT_TRUE(a->GetDown());
  EXPECT_FALSE(b->GetDown());
  EXPECT_FALSE(action->GetChecked());
  a->SetGroupIndex(0);
  EXPECT_FALSE(a->GetDown()) << "out of the group the button is up";
}

// A button that loses the mouse capture to another window, with the cursor elsewhere, is no
// longer drawn hot or pressed.
TEST_F(ButtonTest, LosingTheCaptureEndsTheHotAndPressedLook) {
  TcxButton* a = Add(10, 10);
  a->SetCanBeFocused(false);
  auto* other = new TcxButton(Form.get());
  other->SetParent(Form.get());
  other->SetBounds(150, 100, 75, 25);
  Form->Show();
  Run();
  const TPoint p = a->ClientToScreen(TPoint{10, 10});
  orv::headless::MouseMove(p.X, p.Y);
  orv::headless::MouseDown();
  Run();
  ASSERT_TRUE(a->IsHot());
  ASSERT_TRUE(a->IsPressed());
  const TPoint away = other->ClientToScreen(TPoint{5, 5});
  SetCursorPos(away.X, away.Y);
  SetCapture(other->GetHandle());
  Run();
  EXPECT_FALSE(a->IsHot());
  EXPECT_FALSE(a->IsPressed());
  ReleaseCapture();
  orv::headless::MouseUp();
  Run();
}

// A button disabled under the mouse is no longer hot: enabled again, it is drawn hot only once the
// mouse moves over it.
TEST_F(ButtonTest, DisablingAButtonUnderTheMouseEndsItsHotLook) {
  TcxButton* a = Add(10, 10);
  Form->Show();
  Run();
  const TPoint p = a->ClientToScreen(TPoint{10, 10});
  orv::headless::MouseMove(p.X, p.Y);
  Run();
  ASSERT_TRUE(a->IsHot());
  a->SetEnabled(false);
  Run();
  EXPECT_FALSE(a->IsHot());
  a->SetEnabled(true);
  Run();
  EXPECT_FALSE(a->IsHot()) << "not without a mouse move";
  orv::headless::MouseMove(p.X + 1, p.Y);
  Run();
  EXPECT_TRUE(a->IsHot());
}

// The press that opens a split button's menu from its arrow part never sees its release (the
// menu's loop takes it): once the menu is gone, Space clicks the button's main part.
TEST_F(ButtonTest, SpaceClicksASplitButtonAfterItsArrowsMenuClosed) {
  TMenuWatch watch;
  TcxButton* b = Add(10, 10);
  b->SetKind(cxbkDropDownButton);
  b->SetDropDownMenu(MakeMenu(Form.get(), watch, 2));
  Form->Show();
  Run();
  b->SetFocus();
  Run();
  ClickAt(b, b->GetWidth() - 5, 10);
  ASSERT_EQ(watch.Alignments.size(), 1u) << "the arrow part opens the menu";
  EXPECT_FALSE(b->IsPressed());
  orv::headless::PressKey(VK_SPACE);
  Run();
  EXPECT_EQ(Log.Clicks, (std::vector<TObject*>{b}));
  EXPECT_EQ(watch.Alignments.size(), 1u);
}

namespace {

// A popup menu of the library's own kind, which the button's PopupMenu takes besides the
// platform's menus.
class TButtonOwnPopup : public TComponent, public IcxPopupMenuSupport {
  ORV_CLASS(TButtonOwnPopup, TComponent)
 public:
  explicit TButtonOwnPopup(TComponent* owner) : TComponent(owner) {}
  Boolean IsShortCutKey(TMessage&) override { return false; }
  void Popup(Integer x, Integer y) override { Points.push_back(TPoint{x, y}); }
  std::vector<TPoint> Points;
};

class TButtonContextLog : public TObject {
 public:
  void ContextPopup(TObject*, TPoint, bool& handled) {
    ++Asked;
    handled = Handle;
  }
  int Asked = 0;
  bool Handle = false;
};

}  // namespace

// A right click shows the button's context menu at the click, a keyboard request at the
// button's corner; a platform menu that does not pop up by itself stays shut, the application's
// OnContextPopup may take the request first, and the library's own menus serve as well.
TEST_F(ButtonTest, TheContextMenuShowsWhereAskedUnlessItWaitsForTheApplication) {
  RegisterClass(TButtonOwnPopup::StaticClass());
  orv::ReadComponentFromText(Form.get(), "object ButtonForm: TForm\n"
                                         "  object Menu1: TPopupMenu\n"
                                         "  end\n"
                                         "  object Own1: TButtonOwnPopup\n"
                                         "  end\n"
                                         "  object Button1: TcxButton\n"
                                         "    Left = 10\n"
                                         "    Top = 10\n"
                                         "    Width = 75\n"
                                         "    Height = 25\n"
                                         "    PopupMenu = Menu1\n"
                                         "  end\n"
                                         "  object Button2: TcxButton\n"
                                         "    Left = 100\n"
                                         "    Top = 10\n"
                                         "    Width = 75\n"
                                         "    Height = 25\n"
                                         "    PopupMenu = Own1\n"
                                         "  end\n"
                                         "end\n");
  auto* b = dynamic_cast<TcxButton*>(Form->FindComponent("Button1"));
  auto* menu = dynamic_cast<TPopupMenu*>(Form->FindComponent("Menu1"));
  auto* other = dynamic_cast<TcxButton*>(Form->FindComponent("Button2"));
  auto* own = dynamic_cast<TButtonOwnPopup*>(Form->FindComponent("Own1"));
  ASSERT_TRUE(b && menu && other && own);
  ASSERT_EQ(b->GetButtonPopupMenu(), menu);
  ASSERT_EQ(other->GetButtonPopupMenu(), own);
  TMenuWatch watch;
  menu->SetOnPopup(TNotifyEvent(&watch, &TMenuWatch::Popup));
  Form->Show();
  Run();
  const TPoint at = b->ClientToScreen(TPoint{20, 8});
  orv::headless::Click(at.X, at.Y, 1);
  Run();
  ASSERT_EQ(watch.Points.size(), 1u);
  EXPECT_EQ(watch.Points[0], at);
  SendMessage(b->GetHandle(), WM_CONTEXTMENU, WPARAM(b->GetHandle()), MAKELPARAM(-1, -1));
  Run();
  ASSERT_EQ(watch.Points.size(), 2u);
  EXPECT_EQ(watch.Points[1], b->ClientToScreen(TPoint{0, 0}));

  menu->SetAutoPopup(false);
  orv::headless::AdvanceTime(1000);
  orv::headless::Click(at.X, at.Y, 1);
  Run();
  EXPECT_EQ(watch.Points.size(), 2u) << "a menu without AutoPopup is the application's to show";

  menu->SetAutoPopup(true);
  TButtonContextLog log;
  log.Handle = true;
  b->SetOnContextPopup(TContextPopupEvent(&log, &TButtonContextLog::ContextPopup));
  orv::headless::AdvanceTime(1000);
  orv::headless::Click(at.X, at.Y, 1);
  Run();
  EXPECT_EQ(log.Asked, 1);
  EXPECT_EQ(watch.Points.size(), 2u);

  const TPoint onOther = other->ClientToScreen(TPoint{5, 5});
  orv::headless::AdvanceTime(1000);
  orv::headless::Click(onOther.X, onOther.Y, 1);
  Run();
  ASSERT_EQ(own->Points.size(), 1u);
  EXPECT_EQ(own->Points[0], onOther);
}

// A flat, transparent speed button at rest shows what lies beneath it (the parent and the
// controls below), not a fill in the parent's colour.
TEST_F(ButtonTest, ATransparentFlatSpeedButtonShowsTheControlsBeneathIt) {
  auto* beneath = new TLabel(Form.get());
  beneath->SetParent(Form.get());
  beneath->SetAutoSize(false);
  beneath->SetBounds(10, 10, 30, 25);
  beneath->SetTransparent(false);
  beneath->SetColor(clLime);
  TcxButton* b = Add(10, 10);
  b->SetCaption("");
  b->SetCanBeFocused(false);
  b->GetSpeedButtonOptions()->SetFlat(true);
  b->GetSpeedButtonOptions()->SetTransparent(true);
  Form->Show();
  Run();
  ASSERT_FALSE(b->IsHot());
  const orv::TSurface shot = orv::headless::CaptureClient(b->GetHandle());
  auto rgb = [&](int x, int y) { return shot.Pixel(x, y) & 0xFFFFFF; };
  EXPECT_EQ(rgb(5, 12), 0x00FF00u) << "the label beneath";
  EXPECT_EQ(rgb(60, 12), rgb(60, 2)) << "the form beside it";
  EXPECT_NE(rgb(60, 12), 0x00FF00u);
}

// A button that may not take the focus is passed over by Tab without losing its own TabStop: a
// description keeps no TabStop for it, and once it may take the focus again Tab reaches it.
TEST_F(ButtonTest, AButtonAllowedTheFocusAgainIsReachedByTab) {
  orv::ReadComponentFromText(Form.get(), "object ButtonForm: TForm\n"
                                         "  object Edit1: TcxTextEdit\n"
                                         "    Left = 10\n"
                                         "    Top = 10\n"
                                         "    TabOrder = 0\n"
                                         "  end\n"
                                         "  object Button1: TcxButton\n"
                                         "    Left = 10\n"
                                         "    Top = 40\n"
                                         "    Width = 75\n"
                                         "    Height = 25\n"
                                         "    CanBeFocused = False\n"
                                         "    TabOrder = 1\n"
                                         "  end\n"
                                         "  object Edit2: TcxTextEdit\n"
                                         "    Left = 10\n"
                                         "    Top = 70\n"
                                         "    TabOrder = 2\n"
                                         "  end\n"
                                         "end\n");
  auto* edit = dynamic_cast<TWinControl*>(Form->FindComponent("Edit1"));
  auto* b = dynamic_cast<TcxButton*>(Form->FindComponent("Button1"));
  auto* next = dynamic_cast<TWinControl*>(Form->FindComponent("Edit2"));
  ASSERT_TRUE(edit && b && next);
  EXPECT_EQ(orv::WriteComponentToText(Form.get()).find("TabStop"), std::string::npos);
  Form->Show();
  Run();
  edit->SetFocus();
  Run();
  orv::headless::PressKey(VK_TAB);
  Run();
  EXPECT_TRUE(next->Focused()) << "passed over while it may not take the focus";
  b->SetCanBeFocused(true);
  edit->SetFocus();
  Run();
  orv::headless::PressKey(VK_TAB);
  Run();
  EXPECT_TRUE(b->Focused());
}

// A form description that names a component which is no menu for a button's context menu leaves
// the button without one; the description then writes no PopupMenu.
TEST_F(ButtonTest, AComponentThatIsNoMenuIsNoContextMenu) {
  orv::ReadComponentFromText(Form.get(), "object ButtonForm: TForm\n"
                                         "  object Timer1: TTimer\n"
                                         "  end\n"
                                         "  object Button1: TcxButton\n"
                                         "    PopupMenu = Timer1\n"
                                         "  end\n"
                                         "end\n");
  auto* b = dynamic_cast<TcxButton*>(Form->FindComponent("Button1"));
  ASSERT_NE(b, nullptr);
  ASSERT_NE(Form->FindComponent("Timer1"), nullptr);
  EXPECT_EQ(b->GetButtonPopupMenu(), nullptr);
  EXPECT_EQ(orv::WriteComponentToText(Form.get()).find("PopupMenu"), std::string::npos);
}

// An action's image with soft edges: a half-transparent pixel is mixed with the face beneath it,
// and no colour of the button's own making shows through it.
TEST_F(ButtonTest, AHalfTransparentActionImageBlendsWithTheFace) {
  Owned<TBitmap> picture(new TBitmap);
  picture->SetPixelFormat(pf32bit);
  picture->SetSize(16, 16);
  orv::TSurface* pixels = orv::GetBitmapSurface(picture->GetHandle());
  // Left half empty, right half red at half opacity.
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) pixels->SetPixel(x, y, x < 8 ? 0x00000000u : 0x80FF0000u);
  auto* images = new TImageList(Form.get());
  images->SetSize(16, 16);
  images->Add(picture.get(), nullptr);
  auto* actions = new TActionList(Form.get());
  actions->SetImages(images);
  auto* action = new TAction(Form.get());
  action->SetActionList(actions);
  action->SetImageIndex(0);
  TcxButton* b = Add(10, 10);
  b->GetLookAndFeel()->SetKind(lfStandard);
  b->SetAction(action);
  b->SetCaption("");
  Form->Show();
  Run();
  const orv::TSurface shot = orv::headless::CaptureClient(b->GetHandle());
  const int left = (75 - 16) / 2;
  const int top = (25 - 16) / 2;
  const uint32_t face = shot.Pixel(left - 6, top + 4) & 0xFFFFFF;
  EXPECT_EQ(shot.Pixel(left + 2, top + 4) & 0xFFFFFF, face) << "the empty half shows the face";
  // Red has no green or blue: those of the mixed pixel are half the face's.
  const uint32_t mixed = shot.Pixel(left + 12, top + 4);
  for (int shift : {8, 0}) {
    const int got = int((mixed >> shift) & 0xFF);
    const int want = int((face >> shift) & 0xFF) / 2;
    EXPECT_NEAR(got, want, 1) << "channel at bit " << shift << " of " << std::hex << mixed;
  }
}

namespace {

class TEnterLeaveLog : public TObject {
 public:
  void Enter(TObject*) { ++Enters; }
  void Leave(TObject*) { ++Leaves; }
  int Enters = 0;
  int Leaves = 0;
};

}  // namespace

// Every OnMouseEnter has its OnMouseLeave, also when the button is disabled under the mouse.
TEST_F(ButtonTest, ADisabledButtonTellsTheMouseLeftAsItToldItEntered) {
  TEnterLeaveLog log;
  TcxButton* a = Add(10, 10);
  a->SetOnMouseEnter(TNotifyEvent(&log, &TEnterLeaveLog::Enter));
  a->SetOnMouseLeave(TNotifyEvent(&log, &TEnterLeaveLog::Leave));
  Form->Show();
  Run();
  const TPoint over = a->ClientToScreen(TPoint{10, 10});
  const TPoint away = a->ClientToScreen(TPoint{160, 110});
  orv::headless::MouseMove(over.X, over.Y);
  Run();
  ASSERT_EQ(log.Enters, 1);
  a->SetEnabled(false);
  Run();
  orv::headless::MouseMove(away.X, away.Y);
  Run();
  EXPECT_EQ(log.Leaves, 1);
  a->SetEnabled(true);
  Run();
  orv::headless::MouseMove(over.X, over.Y);
  Run();
  orv::headless::MouseMove(away.X, away.Y);
  Run();
  EXPECT_EQ(log.Enters, 2);
  EXPECT_EQ(log.Leaves, 2);
}

// A glyph with an alpha channel: its transparent part shows the face, its opaque black stays
// black and its half-transparent pixels are mixed with the face.
TEST_F(ButtonTest, AGlyphWithAlphaShowsWhereItsAlphaDoes) {
  Owned<TBitmap> picture(new TBitmap);
  picture->SetPixelFormat(pf32bit);
  picture->SetSize(16, 16);
  orv::TSurface* pixels = orv::GetBitmapSurface(picture->GetHandle());
  // Columns 0-7 empty, 8-11 red at half opacity, 12-15 opaque black.
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) pixels->SetPixel(x, y, x < 8 ? 0x00000000u : x < 12 ? 0x80FF0000u : 0xFF000000u);
  TcxButton* b = Add(10, 10);
  b->GetLookAndFeel()->SetKind(lfStandard);
  b->SetGlyph(picture.get());
  b->SetCaption("");
  Form->Show();
  Run();
  const orv::TSurface shot = orv::headless::CaptureClient(b->GetHandle());
  const int left = (75 - 16) / 2;
  const int top = (25 - 16) / 2;
  const uint32_t face = shot.Pixel(left - 6, top + 4) & 0xFFFFFF;
  EXPECT_EQ(shot.Pixel(left + 2, top + 4) & 0xFFFFFF, face);
  EXPECT_EQ(shot.Pixel(left + 14, top + 4) & 0xFFFFFF, 0u) << "opaque black is no key colour";
  const uint32_t mixed = shot.Pixel(left + 10, top + 4);
  for (int shift : {8, 0})
    EXPECT_NEAR(int((mixed >> shift) & 0xFF), int((face >> shift) & 0xFF) / 2, 1) << std::hex << mixed;
}
