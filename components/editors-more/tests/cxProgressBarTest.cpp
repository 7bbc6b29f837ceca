// The progress bar: the clamped position, Min and Max moving each other, text styles, peak
// tracking, the bar's rectangles, the marquee animation on the test clock, and golden images.
#include <gtest/gtest.h>

#include <vector>

#include "components/editors-more/cxProgressBar.h"
#include "components/editors-more/tests/EditorsMoreFixture.h"
#include "components/foundation/cxGraphics.h"
#include "components/foundation/cxLookAndFeels.h"
#include "platform/controls/Forms.h"
#include "platform/forms/Filer.h"
#include "platform/runtime/Locale.h"

using namespace edmore_test;

namespace {

class ProgressBarTest : public FormTest {
 protected:
  TcxProgressBar* Add(Integer x = 10, Integer y = 10, Integer w = 121, Integer h = 21) {
    auto* b = new TcxProgressBar(Form.get());
    b->SetParent(Form.get());
    b->SetBounds(x, y, w, h);
    b->GetStyle()->GetFont()->SetName(orv::kTestFontFace);
    b->GetStyle()->GetFont()->SetHeight(-8);
    return b;
  }
};

using Props = std::unique_ptr<TcxProgressBarProperties, orv::FreeDeleter>;

}  // namespace

TEST_F(ProgressBarTest, PositionIsClampedIntoTheRange) {
  TcxProgressBar* b = Add();
  Show();
  b->SetPosition(150);
  EXPECT_EQ(b->GetPosition(), 100);
  b->SetPosition(-5);
  EXPECT_EQ(b->GetPosition(), 0);
  b->SetPosition(42.5);
  EXPECT_EQ(b->GetEditValueProperty().AsDouble(), 42.5);
  // An empty range clamps nothing.
  b->GetProperties()->SetMax(0);
  b->SetPosition(7);
  EXPECT_EQ(b->GetPosition(), 7);
}

TEST_F(ProgressBarTest, MinAndMaxMoveEachOtherAndCarryOverloadAndPeak) {
  Props p(new TcxProgressBarProperties(nullptr));
  EXPECT_EQ(p->GetMin(), 0);
  EXPECT_EQ(p->GetMax(), 100);
  p->SetPeakValue(90);
  p->SetMax(50);
  EXPECT_EQ(p->GetOverloadValue(), 50);
  EXPECT_EQ(p->GetPeakValue(), 50);
  p->SetMin(70);
  EXPECT_EQ(p->GetMax(), 70) << "Max follows a Min set above it";
  EXPECT_EQ(p->GetOverloadValue(), 70);
  p->SetMax(10);
  EXPECT_EQ(p->GetMin(), 10);
  p->SetOverloadValue(500);
  EXPECT_EQ(p->GetOverloadValue(), 10) << "clamped into [Min, Max]";
}

TEST_F(ProgressBarTest, TextStylesAndTheirSwitches) {
  Props p(new TcxProgressBarProperties(nullptr));
  p->SetAnimationSpeed(25);
  EXPECT_EQ(p->GetAnimationSpeed(), 20);
  p->SetMarquee(true);
  EXPECT_EQ(p->GetShowTextStyle(), cxtsText);
  p->SetShowTextStyle(cxtsPosition);
  EXPECT_EQ(p->GetShowTextStyle(), cxtsText) << "locked while Marquee is on";
  p->SetMarquee(false);
  p->SetShowTextStyle(cxtsPercent);
  p->SetText("Export");
  EXPECT_EQ(p->GetShowTextStyle(), cxtsText);
  p->SetBarStyle(cxbsAnimation);
  EXPECT_EQ(p->GetBeginColor(), TColor(0x00D328));
}

TEST_F(ProgressBarTest, DisplayValuesAndPercentText) {
  orv::TLocaleScope english(orv::TLocaleProfile::EnglishUS);
  Props p(new TcxProgressBarProperties(nullptr));
  struct Case {
    Variant value;
    const char* text;
  };
  const Case cases[] = {
      {Variant(12.5), "12 %"}, {Variant(13.5), "14 %"}, {Variant(AnsiString("12.5")), "12 %"},
      {Variant(AnsiString("abc")), "0 %"}, {Variant(250), "100 %"}, {Null(), "0 %"},
  };
  for (const Case& c : cases) {
    AnsiString text;
    p->EditValueToDisplayText(c.value, text);
    EXPECT_EQ(text, c.text) << VarToStr(c.value);
  }
  Variant display;
  p->EditValueToDisplayValue(Variant(AnsiString("12.5")), display, false);
  EXPECT_EQ(display.AsDouble(), 12.5);
  p->SetShowTextStyle(cxtsPosition);
  AnsiString text;
  p->EditValueToDisplayText(Variant(42.25), text);
  EXPECT_EQ(text, "42.25");
}

TEST_F(ProgressBarTest, BarRectanglesOverloadAndPeak) {
  TcxProgressBar* b = Add();
  b->GetProperties()->SetShowOverload(true);
  b->GetProperties()->SetShowPeak(true);
  Show();
  TcxCustomProgressBarViewInfo* info = b->GetBarViewInfo();
  // Auto-sized to the text height with its margins (10 + 1 + 3) and the 2-pixel transparent border:
  // a bar of 117 x 14.
  EXPECT_EQ(info->BarBounds, (TRect{2, 2, 119, 16}));
  b->SetPosition(50);
  Run();
  EXPECT_EQ(info->FilledBounds, (TRect{2, 2, 60, 16}));
  EXPECT_FALSE(info->OverloadShown);
  EXPECT_EQ(info->PeakBounds, (TRect{60, 2, 62, 16}));
  b->SetPosition(90);
  Run();
  EXPECT_TRUE(info->OverloadShown);
  EXPECT_EQ(info->FilledBounds, (TRect{2, 2, 95, 16}));
  EXPECT_EQ(info->OverloadBounds, (TRect{95, 2, 107, 16}));
  // The peak stays at the highest position laid out.
  b->SetPosition(20);
  Run();
  EXPECT_EQ(b->GetProperties()->GetPeakValue(), 90);
  EXPECT_EQ(info->PeakBounds.Left, 2 + 105);
}

// An auto-sized bar is as high as its frame, one line of its font and the content margins above
// and below that line (1 and 3 pixels stand-alone), like a text editor in the same font.
TEST_F(ProgressBarTest, AnAutoSizedBarTakesTheHeightOfALineAndItsMargins) {
  TcxProgressBar* b = Add(10, 10, 121, 40);
  Show();
  ASSERT_TRUE(b->GetAutoSize());
  TcxCustomEditViewInfo* info = b->GetEditViewInfo();
  const Integer frame = (info->ClientRect.Top - info->Bounds.Top) + (info->Bounds.Bottom - info->ClientRect.Bottom);
  TcxScreenCanvas* canvas = GetScreenCanvas();
  canvas->SetFont(b->GetStyle()->GetVisibleFont());
  EXPECT_EQ(b->GetHeight(), frame + canvas->TextHeightOf("Zg") + 1 + 3);
}

TEST_F(ProgressBarTest, LEDSizeFollowsTheBarThickness) {
  TcxProgressBar* b = Add(10, 10, 121, 10);
  b->GetProperties()->SetBarStyle(cxbsLEDs);
  b->SetAutoSize(false);
  b->SetBounds(10, 10, 121, 10);
  Show();
  b->SetPosition(50);
  Run();
  TcxCustomProgressBarViewInfo* info = b->GetBarViewInfo();
  EXPECT_EQ(info->FilledBounds.Height(), 6);
  EXPECT_EQ(info->GetLEDSize(), 6);
}

TEST_F(ProgressBarTest, MarqueeMovesOnTheTimer) {
  TcxProgressBar* b = Add();
  b->GetProperties()->SetAnimationSpeed(20);
  b->GetProperties()->SetMarquee(true);
  Show();
  TcxCustomProgressBarViewInfo* info = b->GetBarViewInfo();
  ASSERT_NE(info->GetStepTimer(), nullptr);
  const Integer start = info->AnimationOffset;
  EXPECT_EQ(start, -25);
  orv::headless::AdvanceTime(30);
  Run();
  EXPECT_EQ(info->AnimationOffset, start + 40) << "speed 20 moves 40 pixels a step";
  // Past the far end the block starts again from the near end.
  for (int i = 0; i < 5; ++i) {
    orv::headless::AdvanceTime(30);
    Run();
  }
  EXPECT_LT(info->AnimationOffset, 121);
  b->GetProperties()->SetAnimationSpeed(0);
  Run();
  EXPECT_EQ(info->GetStepTimer(), nullptr) << "speed 0 runs no timer";
}

TEST_F(ProgressBarTest, MarqueeCyclesAndPingPongPausesAtTheEnds) {
  TcxProgressBar* b = Add();
  b->GetProperties()->SetAnimationSpeed(10);
  b->GetProperties()->SetAnimationRestartDelay(100);
  b->GetProperties()->SetMarquee(true);
  Show();
  TcxCustomProgressBarViewInfo* info = b->GetBarViewInfo();
  auto tick = [] {
    orv::headless::AdvanceTime(30);
    Run();
  };
  // A cycle runs from the near end past the far end, then starts again from the near end.
  std::vector<Integer> offsets{info->AnimationOffset};
  while (offsets.size() < 40 && (offsets.size() < 2 || offsets.back() > offsets[offsets.size() - 2])) {
    tick();
    offsets.push_back(info->AnimationOffset);
  }
  ASSERT_LT(offsets.size(), 40u) << "the block comes back";
  EXPECT_EQ(offsets.front(), -25);
  EXPECT_EQ(offsets[1], -5) << "speed 10 moves 20 pixels a step";
  EXPECT_GT(offsets[offsets.size() - 2], info->Bounds.Width() + 25 - 20) << "it left the far end";
  EXPECT_EQ(offsets.back(), -25);
  // The restart delay holds it there for 100 ms, then it moves again.
  for (int i = 0; i < 3; ++i) tick();
  EXPECT_EQ(info->AnimationOffset, -25);
  tick();
  EXPECT_EQ(info->AnimationOffset, -5);

  // Ping-pong: forward to the far end, a 500 ms pause, then back.
  b->GetProperties()->SetAnimationRestartDelay(500);
  b->GetProperties()->SetAnimationPath(cxapPingPong);
  Run();
  EXPECT_EQ(info->AnimationOffset, 25);
  Integer before = info->AnimationOffset;
  int steps = 0;
  while (steps < 40 && info->AnimationDirectionSign > 0) {
    before = info->AnimationOffset;
    tick();
    ++steps;
  }
  ASSERT_LT(steps, 40) << "it turns";
  const Integer turned = info->AnimationOffset;
  EXPECT_EQ(turned, before + 20 - 1) << "past the end it steps back one pixel and turns";
  EXPECT_GT(turned, info->Bounds.Width() - 25);
  for (int i = 0; i < 16; ++i) tick();  // 480 ms
  EXPECT_EQ(info->AnimationOffset, turned) << "paused";
  tick();
  EXPECT_EQ(info->AnimationOffset, turned - 20) << "and back the other way";
}

// An animation style without a marquee: a light band runs along the filled part, one step every
// 30 ms, lightening the glass most at its centre.
TEST_F(ProgressBarTest, TheAnimationStylesRunALightBandAlongTheFilledPart) {
  for (const TcxProgressBarBarStyle style : {cxbsAnimation, cxbsAnimationLEDs}) {
    SCOPED_TRACE(style);
    TcxProgressBar* b = Add(10, 10, 300, 21);
    b->GetProperties()->SetBarStyle(style);
    b->GetProperties()->SetShowText(false);
    b->GetProperties()->SetAnimationSpeed(20);
    Show();
    b->SetPosition(100);
    Run();
    TcxCustomProgressBarViewInfo* info = b->GetBarViewInfo();
    ASSERT_NE(info->GetStepTimer(), nullptr);
    const TRect f = info->FilledBounds;
    ASSERT_GT(f.Height(), 9);
    const int y = f.Top + 8;  // below the glass's own six-row highlight
    auto tick = [] {
      orv::headless::AdvanceTime(30);
      Run();
    };
    auto brightness = [&](int x) {
      const COLORREF c = Pixel(b, x, y);
      return GetRValue(c) + GetGValue(c) + GetBValue(c);
    };
    // A LED bar has gaps every LED: probe columns a whole number of LEDs apart and off the gaps.
    const int led = style == cxbsAnimationLEDs ? info->GetLEDSize() : 1;
    auto column = [&](int offset) { return f.Left + offset / led * led + (led > 1 ? 1 : 0); };
    // Three steps of 40 pixels from the start 50 pixels before the bar: the band's centre is 95
    // pixels into it; one more step takes it to 135.
    for (int i = 0; i < 3; ++i) tick();
    const int at95 = column(95), at135 = column(135), plain = column(250);
    const int glass = brightness(plain);
    EXPECT_GT(brightness(at95), glass + 30) << "the band's centre is lighter";
    EXPECT_EQ(brightness(at135), glass) << "beyond the band the glass is plain";
    tick();
    EXPECT_GT(brightness(at135), glass + 30) << "the band moved on";
    EXPECT_EQ(brightness(at95), glass);
    b->GetProperties()->SetAnimationSpeed(0);
    Run();
    EXPECT_EQ(info->GetStepTimer(), nullptr);
    b->Free();
  }
}

TEST_F(ProgressBarTest, StatusBarBarFollowsASearchFrom0To100) {
  // As the main window drives it: hidden at first, shown for a search, stepped 0..100, hidden.
  TcxProgressBar* b = Add(4, 4, 122, 21);
  b->GetStyle()->GetLookAndFeel()->SetKind(lfOffice11);
  b->GetStyle()->GetFont()->SetStyle(TFontStyles{fsBold});
  b->GetProperties()->SetPeakValue(100);
  b->SetVisible(false);
  Show();
  EXPECT_FALSE(IsWindowVisible(b->GetHandle()));
  b->SetVisible(true);
  b->SetPosition(0);
  Run();
  TcxCustomProgressBarViewInfo* info = b->GetBarViewInfo();
  EXPECT_EQ(info->FilledBounds.Width(), 0);
  Integer previous = -1;
  for (int position = 10; position <= 100; position += 10) {
    b->SetPosition(position);
    Run();
    EXPECT_GT(info->FilledBounds.Width(), previous) << position;
    previous = info->FilledBounds.Width();
    AnsiString text;
    b->GetProperties()->EditValueToDisplayText(Variant(Double(position)), text);
    EXPECT_EQ(text, IntToStr(position) + " %");
  }
  EXPECT_EQ(info->FilledBounds, info->BarBounds) << "full at 100";
  b->SetVisible(false);
  Run();
  EXPECT_FALSE(IsWindowVisible(b->GetHandle()));
}

TEST_F(ProgressBarTest, GoldenStatusBarBarAndStyles) {
  Form->SetBounds(100, 100, 150, 130);
  // The main window's status-bar bar: Office 11 look, bold text, PeakValue 100.
  TcxProgressBar* status = Add(4, 4, 122, 21);
  status->GetStyle()->GetLookAndFeel()->SetKind(lfOffice11);
  status->GetStyle()->GetLookAndFeel()->SetNativeStyle(true);
  status->GetStyle()->GetFont()->SetName("Arial");
  status->GetStyle()->GetFont()->SetHeight(-11);
  status->GetStyle()->GetFont()->SetStyle(TFontStyles{fsBold});
  status->GetProperties()->SetPeakValue(100);
  TcxProgressBar* leds = Add(4, 30, 122, 21);
  leds->GetProperties()->SetBarStyle(cxbsLEDs);
  leds->GetProperties()->SetShowText(false);
  TcxProgressBar* gradient = Add(4, 56, 122, 21);
  gradient->GetProperties()->SetBarStyle(cxbsGradient);
  gradient->GetProperties()->SetShowOverload(true);
  gradient->GetProperties()->SetShowText(false);
  TcxProgressBar* peak = Add(4, 82, 122, 21);
  peak->GetProperties()->SetShowPeak(true);
  peak->GetProperties()->SetBarBevelOuter(cxbvRaised);
  peak->GetProperties()->SetShowText(false);
  Show();
  status->SetPosition(40);
  leds->SetPosition(60);
  gradient->SetPosition(90);
  peak->SetPosition(70);
  peak->SetPosition(30);
  Run();
  ExpectGolden(Form.get(), "progressbar-styles");
}

// A bitmap bar: the image's transparent colour (its bottom-left pixel) shows the bar's
// background unless TransparentImage is switched off.
TEST_F(ProgressBarTest, TheForegroundImagesTransparentColourShowsTheBackground) {
  TcxProgressBar* b = Add();
  b->GetStyle()->SetColor(clWhite);
  Owned<TBitmap> image(new TBitmap);
  image->SetWidth(4);
  image->SetHeight(4);
  image->GetCanvas()->GetBrush()->SetColor(clBlue);
  image->GetCanvas()->FillRect(TRect{0, 0, 4, 4});
  image->GetCanvas()->SetPixels(0, 3, clRed);
  image->GetCanvas()->SetPixels(2, 1, clRed);
  b->GetProperties()->SetBarStyle(cxbsBitmap);
  b->GetProperties()->SetForegroundImage(image.get());
  b->GetProperties()->SetShowText(false);
  b->SetPosition(100);
  Show();
  EXPECT_GT(CountColor(b, RGB(0, 0, 255)), 0);
  EXPECT_EQ(CountColor(b, RGB(255, 0, 0)), 0) << "the transparent colour is the background's";
  b->GetProperties()->SetTransparentImage(false);
  b->GetProperties()->SetForegroundImage(image.get());
  Run();
  EXPECT_GT(CountColor(b, RGB(255, 0, 0)), 0);
}

TEST_F(ProgressBarTest, PositionSetToTheShownPositionOfAnEmptyBarChangesNothing) {
  // A new bar has no value and shows position 0: asking for 0 moves nothing, so the value stays
  // empty and no change is told; another position is stored and told once.
  TcxProgressBar* b = Add();
  TRefusingClick log;
  b->GetProperties()->SetOnEditValueChanged(TNotifyEvent(&log, &TRefusingClick::EditValueChanged));
  Show();
  ASSERT_EQ(b->GetPosition(), 0);
  b->SetPosition(0);
  EXPECT_TRUE(VarIsNull(b->GetEditValueProperty()));
  EXPECT_EQ(log.EditValueChanges, 0);
  b->SetPosition(10);
  EXPECT_EQ(b->GetEditValueProperty().AsDouble(), 10);
  EXPECT_EQ(log.EditValueChanges, 1);
}

// The in-place editor of a grid cell takes the column's settings through Assign: an animated bar
// keeps the colour chosen for it, not the green an animation style starts from.
TEST_F(ProgressBarTest, AnInplaceAnimatedBarKeepsItsColumnsBeginColor) {
  Props column(new TcxProgressBarProperties(nullptr));
  column->SetBarStyle(cxbsAnimationLEDs);
  column->SetBeginColor(clRed);
  Owned<TcxInplaceEditList> list(new TcxInplaceEditList(Form.get()));
  auto* cell = dynamic_cast<TcxProgressBar*>(list->GetEdit(column.get()));
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(cell->GetProperties()->GetBarStyle(), cxbsAnimationLEDs);
  EXPECT_EQ(cell->GetProperties()->GetBeginColor(), clRed);
  // A stand-alone bar given those settings by the program likewise.
  TcxProgressBar* b = Add();
  b->SetProperties(column.get());
  EXPECT_EQ(b->GetProperties()->GetBeginColor(), clRed);
}

// A cell's in-place bar shows what the column's bar shows: the column's own text and animation
// speed come with its other settings.
TEST_F(ProgressBarTest, AnInplaceBarTakesTheColumnsTextAndAnimationSpeed) {
  Props column(new TcxProgressBarProperties(nullptr));
  column->SetText("Loading");
  column->SetAnimationSpeed(3);
  Owned<TcxInplaceEditList> list(new TcxInplaceEditList(Form.get()));
  auto* cell = dynamic_cast<TcxProgressBar*>(list->GetEdit(column.get()));
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(cell->GetProperties()->GetShowTextStyle(), cxtsText);
  EXPECT_EQ(cell->GetProperties()->GetText(), "Loading");
  EXPECT_EQ(cell->GetProperties()->GetAnimationSpeed(), 3);
}

// A bar that shows its percent or position and also holds a text is written without its text
// style (percent, the default) or with it before the text: read back, it shows what it showed.
TEST_F(ProgressBarTest, ABarWithATextKeepsItsTextStyleThroughAFormDescription) {
  for (const TcxProgressBarTextStyle style : {cxtsPercent, cxtsPosition, cxtsText}) {
    SCOPED_TRACE(int(style));
    Owned<TcxProgressBar> bar(new TcxProgressBar(nullptr));
    bar->SetName("Bar1");
    bar->GetProperties()->SetText("Copying");
    bar->GetProperties()->SetShowTextStyle(style);
    const std::string text = orv::WriteComponentToText(bar.get());
    Owned<TComponent> read(orv::CreateComponentFromText(text, nullptr));
    auto* copy = dynamic_cast<TcxProgressBar*>(read.get());
    ASSERT_NE(copy, nullptr) << text;
    EXPECT_EQ(copy->GetProperties()->GetShowTextStyle(), style) << text;
    EXPECT_EQ(copy->GetProperties()->GetText(), "Copying");
  }
  // Set by the program, a text still switches the bar to show it.
  TcxProgressBar* b = Add();
  b->GetProperties()->SetText("Done");
  EXPECT_EQ(b->GetProperties()->GetShowTextStyle(), cxtsText);
}

// An animated bar keeps the colour it was written with, the default navy included (not written):
// the style read before it does not turn it green.
TEST_F(ProgressBarTest, AnAnimatedBarKeepsItsBeginColorThroughAFormDescription) {
  for (const TColor color : {TColor(0x800000), TColor(clRed)}) {
    SCOPED_TRACE(int(color));
    Owned<TcxProgressBar> bar(new TcxProgressBar(nullptr));
    bar->SetName("Bar1");
    bar->GetProperties()->SetBarStyle(cxbsAnimation);
    bar->GetProperties()->SetBeginColor(color);
    const std::string text = orv::WriteComponentToText(bar.get());
    Owned<TComponent> read(orv::CreateComponentFromText(text, nullptr));
    auto* copy = dynamic_cast<TcxProgressBar*>(read.get());
    ASSERT_NE(copy, nullptr) << text;
    EXPECT_EQ(copy->GetProperties()->GetBarStyle(), cxbsAnimation);
    EXPECT_EQ(copy->GetProperties()->GetBeginColor(), color) << text;
  }
}

namespace {

// A skin that draws the bar's frame and its fill itself, within a 3-pixel frame.
class TBarSkinPainter : public TcxUltraFlatLookAndFeelPainter {
  ORV_CLASS(TBarSkinPainter, TcxUltraFlatLookAndFeelPainter)
 public:
  static constexpr COLORREF Frame = RGB(200, 0, 100);
  static constexpr COLORREF Fill = RGB(0, 160, 60);
  TRect ProgressBarBorderWidths(Boolean) const override { return TRect{3, 3, 3, 3}; }
  void DrawProgressBarBorder(TcxCanvas* canvas, const TRect& rect, Boolean) const override {
    canvas->FillRectWithColor(rect, TColor(Frame));
  }
  void DrawProgressBarFill(TcxCanvas* canvas, const TRect& rect, Boolean) const override {
    canvas->FillRectWithColor(rect, TColor(Fill));
  }
};

}  // namespace

// With a skin the skin draws the bar: its frame around the bar, its fill over the filled part of
// what lies inside the frame; the overload zone shows as the fill inverted.
TEST_F(ProgressBarTest, ASkinDrawsTheBarsFrameAndFill) {
  static const TBarSkinPainter skin;
  RegisterLookAndFeelPainter(&skin);
  GetExtendedStylePainters()->Register("ProgressBarTestSkin", &skin);
  struct TUnregister {
    ~TUnregister() { GetExtendedStylePainters()->Unregister("ProgressBarTestSkin"); }
  } unregister;
  TcxProgressBar* b = Add(10, 10, 121, 21);
  b->GetProperties()->SetShowText(false);
  b->GetStyle()->GetLookAndFeel()->SetSkinName("ProgressBarTestSkin");
  Show();
  b->SetPosition(50);
  Run();
  TcxCustomProgressBarViewInfo* info = b->GetBarViewInfo();
  const TRect bar = info->BarBounds;
  const TRect c{bar.Left + 3, bar.Top + 3, bar.Right - 3, bar.Bottom - 3};
  const int y = (c.Top + c.Bottom) / 2;
  const int fillEnd = c.Left + c.Width() / 2;
  EXPECT_EQ(Pixel(b, bar.Left, y), TBarSkinPainter::Frame);
  EXPECT_EQ(Pixel(b, c.Left + 1, y), TBarSkinPainter::Fill);
  EXPECT_EQ(Pixel(b, fillEnd - 1, y), TBarSkinPainter::Fill);
  EXPECT_EQ(Pixel(b, fillEnd + 1, y), TBarSkinPainter::Frame) << "the frame lies under the unfilled part";

  // The overload zone from 30 to the position: the fill there inverted.
  b->GetProperties()->SetShowOverload(true);
  b->GetProperties()->SetOverloadValue(30);
  Run();
  const int threshold = c.Left + c.Width() * 30 / 100;
  const COLORREF inverted = RGB(255, 255 - 160, 255 - 60);
  EXPECT_EQ(Pixel(b, threshold - 1, y), TBarSkinPainter::Fill);
  EXPECT_EQ(Pixel(b, threshold + 1, y), inverted);
  EXPECT_EQ(Pixel(b, fillEnd - 1, y), inverted);
  EXPECT_EQ(Pixel(b, fillEnd + 1, y), TBarSkinPainter::Frame);
}

// The overload threshold is written whenever it differs from its default of 80, a threshold at
// the bottom of the range (0) included: it is read back as it was, not as 80.
TEST_F(ProgressBarTest, AnOverloadThresholdOfZeroSurvivesAFormDescription) {
  for (const Double value : {0.0, 35.0, 80.0}) {
    SCOPED_TRACE(value);
    Owned<TcxProgressBar> bar(new TcxProgressBar(nullptr));
    bar->SetName("Bar1");
    bar->GetProperties()->SetOverloadValue(value);
    const std::string text = orv::WriteComponentToText(bar.get());
    EXPECT_EQ(text.find("OverloadValue") != std::string::npos, value != 80) << text;
    Owned<TComponent> read(orv::CreateComponentFromText(text, nullptr));
    auto* copy = dynamic_cast<TcxProgressBar*>(read.get());
    ASSERT_NE(copy, nullptr) << text;
    EXPECT_EQ(copy->GetProperties()->GetOverloadValue(), value) << text;
  }
}

// A form description gives the position before the range it lies in: the bar read back shows the
// position written, in that range, and writes it again as it was.
TEST_F(ProgressBarTest, APositionOutsideTheDefaultRangeSurvivesAFormDescription) {
  struct Case {
    Double min, max, position, filledFraction;
  };
  for (const Case c : {Case{0, 200, 150, 0.75}, Case{-50, 100, -20, 0.2}, Case{10, 20, 15, 0.5}}) {
    SCOPED_TRACE(c.position);
    Owned<TForm> form(new TForm(nullptr));
    form->SetName("BarForm");
    auto* bar = new TcxProgressBar(form.get());
    bar->SetName("Bar1");
    bar->SetParent(form.get());
    bar->GetProperties()->SetMin(c.min);
    bar->GetProperties()->SetMax(c.max);
    bar->SetPosition(c.position);
    const std::string text = orv::WriteComponentToText(form.get());
    Owned<TComponent> read(orv::CreateComponentFromText(text, nullptr));
    auto* copyForm = dynamic_cast<TForm*>(read.get());
    ASSERT_NE(copyForm, nullptr) << text;
    auto* copy = dynamic_cast<TcxProgressBar*>(copyForm->FindComponent("Bar1"));
    ASSERT_NE(copy, nullptr) << text;
    EXPECT_EQ(copy->GetPosition(), c.position) << text;
    copyForm->SetBounds(0, 0, 200, 100);
    copyForm->Show();
    Run();
    TcxCustomProgressBarViewInfo* info = copy->GetBarViewInfo();
    const Integer inner = info->BorderRect.Width() - 2 * copy->GetProperties()->GetBorderWidth();
    EXPECT_EQ(info->FilledBounds.Width(), Integer(c.filledFraction * inner)) << text;
    // Written again, the position line is the one read.
    auto positionLine = [](const std::string& description) {
      const std::size_t at = description.find("Position = ");
      return at == std::string::npos ? std::string() : description.substr(at, description.find('\n', at) - at);
    };
    ASSERT_FALSE(positionLine(text).empty()) << text;
    EXPECT_EQ(positionLine(orv::WriteComponentToText(copyForm)), positionLine(text));
  }
}

// The glass's highlight band starts 40 % of the way from white to the bar's colour, each channel
// truncated: 255 - 0.4 * (255 - 128) = 204.2 gives 204, 255 - 0.4 * 254 = 153.4 gives 153, and
// 255 - 0.4 * 55 = 233 stays whole.
TEST_F(ProgressBarTest, TheGlassHighlightFadesTheColourTowardWhiteTruncated) {
  for (const TcxProgressBarOrientation orientation : {cxorHorizontal, cxorVertical}) {
    SCOPED_TRACE(orientation);
    TcxProgressBar* b = orientation == cxorHorizontal ? Add(10, 10, 300, 21) : Add(10, 10, 21, 200);
    b->GetProperties()->SetOrientation(orientation);
    b->GetProperties()->SetBarStyle(cxbsAnimation);
    b->GetProperties()->SetAnimationSpeed(0);
    b->GetProperties()->SetShowText(false);
    b->GetProperties()->SetBeginColor(TColor(RGB(128, 1, 200)));
    Show();
    b->SetPosition(100);
    Run();
    const TRect f = b->GetBarViewInfo()->FilledBounds;
    ASSERT_GT(f.Width(), 6);
    ASSERT_GT(f.Height(), 6);
    // The band lies along the top of a horizontal bar, along the left of a vertical one.
    const COLORREF first = orientation == cxorHorizontal ? Pixel(b, (f.Left + f.Right) / 2, f.Top)
                                                         : Pixel(b, f.Left, (f.Top + f.Bottom) / 2);
    EXPECT_EQ(first, RGB(204, 153, 233));
    b->Free();
  }
}

// A stand-alone bar drawn in the classic look centres its text in the bar and then sets it in by
// the 2 pixels the bar's frame takes, right and down; in place there is no such inset.
TEST_F(ProgressBarTest, AStandAloneBarsTextIsCentredAndSetInByTheFrame) {
  TcxProgressBar* b = Add(10, 10, 121, 21);
  b->GetStyle()->SetColor(clWhite);
  b->GetProperties()->SetShowTextStyle(cxtsText);
  b->GetProperties()->SetText("XXXX");
  Show();
  b->SetPosition(0);
  Run();
  // Where the ink of the text lies in its own cell, and the cell's size.
  Owned<TBitmap> probe(new TBitmap);
  probe->SetWidth(100);
  probe->SetHeight(40);
  TCanvas* canvas = probe->GetCanvas();
  canvas->GetFont()->Assign(b->GetStyle()->GetFont());
  canvas->GetBrush()->SetColor(clWhite);
  canvas->FillRect(TRect{0, 0, 100, 40});
  canvas->TextOut(0, 0, "XXXX");
  const TSize cell{canvas->TextWidth("XXXX"), canvas->TextHeight("XXXX")};
  auto inkTopLeft = [](auto&& pixel, const TRect& area) {
    TPoint p{-1, -1};
    for (int y = area.Top; y < area.Bottom; ++y)
      for (int x = area.Left; x < area.Right; ++x)
        if ((pixel(x, y) & 0xFFFFFF) != 0xFFFFFF) {
          if (p.X < 0 || x < p.X) p.X = x;
          if (p.Y < 0) p.Y = y;
        }
    return p;
  };
  const TPoint bearing = inkTopLeft([&](int x, int y) { return ColorToRGB(canvas->GetPixels(x, y)) == 0xFFFFFF ? 0xFFFFFFu : 0u; },
                                    TRect{0, 0, 100, 40});
  ASSERT_GE(bearing.X, 0);
  const TRect bar = b->GetBarViewInfo()->BarBounds;
  const orv::TSurface s = orv::headless::CaptureWindow(b->GetHandle());
  const TPoint ink = inkTopLeft([&](int x, int y) { return s.Pixel(x, y); }, bar);
  EXPECT_EQ(ink.X, bar.Left + (bar.Width() - cell.cx) / 2 + 2 + bearing.X);
  EXPECT_EQ(ink.Y, bar.Top + (bar.Height() - cell.cy) / 2 + 2 + bearing.Y);
}
