// Fading on the hand-driven clock: frames, reversal, the limit, settings and snapshots.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "components/foundation/cxControls.h"
#include "components/foundation/dxFading.h"
#include "components/foundation/tests/PaintFixture.h"
#include "platform/controls/Graphics.h"
#include "platform/windowing/Headless.h"
#include "platform/windowing/User.h"

namespace {

using paint_test::TPaintDC;
template <class T>
using Ptr = std::unique_ptr<T, orv::FreeDeleter>;

constexpr Cardinal kNormal = 0xFF000000u;  // opaque black
constexpr Cardinal kHot = 0xFFFFFFFFu;     // opaque white

// Builds a bitmap one row high with one pixel per value; the caller owns it. The pixels are copied
// in while the bitmap is 32-bit, so that four bytes per pixel match the scan line, and only then
// is it converted to the requested format.
TBitmap* MakeBitmap(const std::vector<Cardinal>& pixels, TPixelFormat format = pf32bit) {
  auto* bitmap = new TBitmap;
  bitmap->SetPixelFormat(pf32bit);
  bitmap->SetSize(Integer(pixels.size()), 1);
  std::memcpy(bitmap->ScanLine(0), pixels.data(), pixels.size() * 4);
  bitmap->Changed(bitmap);
  if (format != pf32bit) bitmap->SetPixelFormat(format);
  return bitmap;
}

// An element that fades between a black and a white pixel and records what the fader does.
class TFadingThing : public TdxFadingObjectHelper {
 public:
  Boolean CanFade() override { return Fades; }
  void RedrawFadingFrame() override {
    ++Redraws;
    // Redraws counts each call, but a frame is recorded only while a fade is running. The repaint
    // after a fade has ended therefore raises the count and leaves Frames as it was.
    if (const Cardinal frame = Frame()) Frames.push_back(frame);
  }
  void GetFadingBitmaps(TBitmap*& normal, TBitmap*& hot, Integer& fadeInFrameCount,
                        Integer& fadeInFrameDelay, Integer& fadeOutFrameCount,
                        Integer& fadeOutFrameDelay) override {
    ++Snapshots;
    // The fader passes its defaults in through the reference parameters, so they are recorded
    // before the test's own settings replace them. With Settings empty the defaults stand.
    DefaultSettings = {fadeInFrameCount, fadeInFrameDelay, fadeOutFrameCount, fadeOutFrameDelay};
    if (!Settings.empty()) {
      fadeInFrameCount = Settings[0];
      fadeInFrameDelay = Settings[1];
      fadeOutFrameCount = Settings[2];
      fadeOutFrameDelay = Settings[3];
    }
    // An empty pixel list yields a null picture, which is how a test offers an incomplete pair.
    // The bitmaps are new on each call.
    normal = Normal.empty() ? nullptr : MakeBitmap(Normal, Format);
    hot = Hot.empty() ? nullptr : MakeBitmap(Hot, Format);
  }
  // The current frame's first pixel (alpha, red, green, blue), 0 when idle.
  Cardinal Frame() {
    // Zero also results from a frame whose first pixel is fully transparent black, so the fades
    // here use opaque colours to keep idle and running apart.
    TdxGPImage* image = nullptr;
    TdxFadingElement* element = GetGlobalFader()->FindElement(this);
    return element && element->GetFrameImage(image) ? image->GetPixels()[0] : 0;
  }

  Boolean Fades = true;
  std::vector<Cardinal> Normal{kNormal}, Hot{kHot};
  TPixelFormat Format = pf32bit;
  std::vector<Integer> Settings, DefaultSettings;
  std::vector<Cardinal> Frames;
  int Redraws = 0, Snapshots = 0;
};

class FadingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    orv::headless::Reset();
    // The fader animates only while menu animation is on, and the setting is switched on again
    // here because one test turns it off. The value itself travels in the pointer argument.
    SystemParametersInfo(SPI_SETMENUANIMATION, 0, reinterpret_cast<void*>(1), 0);
    Fader = GetGlobalFader();
  }
  void TearDown() override {
    // The fader is global and outlasts each test, so fades are ended while their objects still
    // exist; the objects are released afterwards.
    for (auto& thing : Things) Fader->StopFading(thing.get(), true);
    Things.clear();
    orv::headless::Reset();
  }
  TFadingThing* Make() {
    Things.emplace_back(new TFadingThing);
    return Things.back().get();
  }
  // One tick moves the clock on by 10. A frame delay is divided by 10 and rounded down, with a
  // minimum of 1, so the default 15 lasts one tick and 20 lasts two.
  static void Tick(int count = 1) { orv::headless::AdvanceTime(Cardinal(10 * count)); }
  // One channel is enough, since a blend of black and white has equal red, green and blue.
  static Byte Gray(Cardinal pixel) { return Byte(pixel & 0xFF); }

  TdxFader* Fader = nullptr;
  std::vector<Ptr<TFadingThing>> Things;
};

TEST_F(FadingTest, FadeInShowsFourFramesThenEnds) {
  ASSERT_TRUE(Fader->CanAnimate());
  TFadingThing* thing = Make();
  EXPECT_TRUE(thing->IsIdle());
  Fader->FadeIn(thing);
  EXPECT_FALSE(thing->IsIdle());
  EXPECT_EQ(thing->DefaultSettings, (std::vector<Integer>{4, 15, 12, 20}));
  EXPECT_TRUE(Fader->GetTimer()->GetEnabled());
  // The first frame is the normal picture.
  EXPECT_EQ(thing->Frame(), kNormal);
  std::vector<Byte> grays;
  for (int i = 0; i < 4; ++i) {
    Tick();
    grays.push_back(Gray(thing->Frame()));
  }
  // The values fit a step of 255 / 4 rounded to 64: 64, 128, 192, and then 256 held at 255.
  EXPECT_EQ(grays, (std::vector<Byte>{64, 128, 192, 255}));
  // One frame interval later the fade ends on the hot picture and the object paints itself.
  const int redraws = thing->Redraws;
  // The fourth frame gets its full interval too, so a fade of 4 frames takes 5. Once the list is
  // empty the timer is switched off.
  Tick();
  EXPECT_TRUE(thing->IsIdle());
  EXPECT_EQ(thing->Redraws, redraws + 1);
  EXPECT_EQ(Fader->GetList()->GetCount(), 0);
  EXPECT_FALSE(Fader->GetTimer()->GetEnabled());
}

TEST_F(FadingTest, FadeOutStepsEverySecondTick) {
  TFadingThing* thing = Make();
  Fader->FadeOut(thing);
  EXPECT_EQ(thing->Frame(), kHot);
  // The delay of 20 needs two ticks, so after the first one the hot picture is still shown.
  Tick();
  EXPECT_EQ(Gray(thing->Frame()), 255);
  Tick();
  // With 12 frames the step is 255 / 12 rounded to 21: 255 - 21 = 234, then 213.
  EXPECT_EQ(Gray(thing->Frame()), 234);
  Tick(2);
  EXPECT_EQ(Gray(thing->Frame()), 213);
  // Ten more steps reach stage 12, where 255 - 12 x 21 = 3. The rounding leaves the last frame
  // just short of black, and the fade ends one interval later.
  Tick(2 * 10);
  EXPECT_EQ(Gray(thing->Frame()), 3);
  Tick(2);
  EXPECT_TRUE(thing->IsIdle());
}

TEST_F(FadingTest, ReversedHalfWay) {
  TFadingThing* thing = Make();
  Fader->FadeIn(thing);
  Tick(2);  // stage 2 of 4
  Fader->FadeIn(thing);  // the same direction changes nothing
  // The pointer is kept across the reversal, as the same element changes direction and no new one
  // is made.
  TdxFadingElement* element = Fader->FindElement(thing);
  ASSERT_NE(element, nullptr);
  EXPECT_EQ(element->GetStage(), 2);
  Fader->FadeOut(thing);
  EXPECT_EQ(element->GetStage(), 7);  // round(0.6 x 12)
  EXPECT_EQ(Gray(thing->Frame()), 128);  // unchanged until the next step
  Tick(2);
  // The next step is stage 8 of the fade-out, so the grey drops from 128 to 255 - 168 = 87.
  EXPECT_EQ(Gray(thing->Frame()), 255 - 21 * 8);
  // The pictures taken at the start serve both directions; a reversal asks for no new ones.
  EXPECT_EQ(thing->Snapshots, 1);
}

TEST_F(FadingTest, AfterTheEndANewFadeStartsFromTheHotPicture) {
  TFadingThing* thing = Make();
  Fader->FadeIn(thing);
  // Four frames and the closing interval: after five ticks the element is gone, so the fade-out
  // that follows takes new pictures, unlike a reversal.
  Tick(5);
  ASSERT_TRUE(thing->IsIdle());
  Fader->FadeOut(thing);
  EXPECT_EQ(thing->Frame(), kHot);
  EXPECT_EQ(thing->Snapshots, 2);
}

TEST_F(FadingTest, TheEleventhFadeEndsTheOldest) {
  std::vector<TFadingThing*> things;
  for (int i = 0; i < 11; ++i) {
    things.push_back(Make());
    Fader->FadeIn(things.back());
  }
  // The clock has not moved, so the limit of 10 is enforced inside the FadeIn call itself.
  EXPECT_EQ(Fader->GetList()->GetCount(), 10);
  EXPECT_TRUE(things[0]->IsIdle());
  // It showed its end picture at once.
  EXPECT_EQ(things[0]->Frames.back(), kHot);
  EXPECT_FALSE(things[1]->IsIdle());
  EXPECT_FALSE(things[10]->IsIdle());
}

TEST_F(FadingTest, SettingsAreKeptWithinBounds) {
  struct Case {
    std::vector<Integer> Given;
    Integer InCount, InDelay, OutCount, OutDelay, DelayCount;
  };
  // Given lists the fade-in count and delay, then the fade-out count and delay. Values that are
  // too low fall back to the defaults, as 0 frames become 4 and a delay of 9 becomes 15. Values
  // that are too high are cut to the maximum, as 40 becomes 32 and 1000 becomes 300. The limits
  // themselves, 1 to 32 frames and delays of 10 to 300, are accepted as they are.
  const Case cases[] = {
      {{0, 9, -1, 29}, 4, 15, 12, 29, 1},
      {{40, 1000, 32, 10}, 32, 300, 32, 10, 30},
      {{1, 10, 1, 300}, 1, 10, 1, 300, 1},
  };
  for (const Case& c : cases) {
    TFadingThing* thing = Make();
    thing->Settings = c.Given;
    Fader->FadeIn(thing);
    TdxFadingElement* element = Fader->FindElement(thing);
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->GetFadeInFrameCount(), c.InCount);
    EXPECT_EQ(element->GetFadeInFrameDelay(), c.InDelay);
    EXPECT_EQ(element->GetFadeOutFrameCount(), c.OutCount);
    EXPECT_EQ(element->GetFadeOutFrameDelay(), c.OutDelay);
    EXPECT_EQ(element->GetDelayCount(), c.DelayCount);
    Fader->FadeOut(thing);
    // The ticks per frame follow the direction: in the first case the fade-in waits 1 tick, and
    // after the reversal 29 / 10 gives 2.
    EXPECT_EQ(element->GetDelayCount(), std::max<Integer>(c.OutDelay / 10, 1));
    Fader->StopFading(thing);
  }
}

TEST_F(FadingTest, SnapshotsBecomePictures) {
  // 24-bit snapshots are opaque; 32-bit ones keep black transparent pixels and make coloured
  // pixels of alpha 0 opaque.
  const std::vector<Cardinal> pixels{0x00000000u, 0x00102030u, 0x80FFFFFFu};
  // Both bitmaps start from the same values, but the 24-bit one loses its alpha in the conversion.
  // The half-transparent white therefore turns opaque there and keeps its 0x80 in the 32-bit one.
  Ptr<TBitmap> bits24(MakeBitmap(pixels, pf24bit)), bits32(MakeBitmap(pixels));
  Ptr<TdxGPImage> opaque(TdxFadingElement::BitmapToImage(bits24.get()));
  EXPECT_EQ(opaque->GetPixels(), (TdxRGBColors{0xFF000000u, 0xFF102030u, 0xFFFFFFFFu}));
  Ptr<TdxGPImage> alpha(TdxFadingElement::BitmapToImage(bits32.get()));
  EXPECT_EQ(alpha->GetPixels(), (TdxRGBColors{0x00000000u, 0xFF102030u, 0x80FFFFFFu}));
}

TEST_F(FadingTest, NoFadeWhenNotWantedOrNotPossible) {
  TFadingThing* refuses = Make();
  refuses->Fades = false;
  Fader->FadeIn(refuses);
  TFadingThing* noHot = Make();
  noHot->Hot.clear();
  Fader->FadeIn(noHot);
  // The object was asked for its pictures, and the fade was dropped because the hot one was null.
  EXPECT_EQ(noHot->Snapshots, 1);
  // The base helper never fades; neither does an object without the interface.
  Ptr<TdxFadingObjectHelper> helper(new TdxFadingObjectHelper);
  Fader->FadeIn(helper.get());
  Ptr<TObject> plain(new TObject);
  Fader->FadeIn(plain.get());
  EXPECT_EQ(Fader->GetList()->GetCount(), 0);
  EXPECT_FALSE(Fader->GetTimer()->GetEnabled());
  // Menu animation off: nothing fades.
  SystemParametersInfo(SPI_SETMENUANIMATION, 0, nullptr, 0);
  EXPECT_FALSE(Fader->CanAnimate());
  TFadingThing* thing = Make();
  Fader->FadeIn(thing);
  EXPECT_TRUE(thing->IsIdle());
  // With animation off the request ends earlier: the object is not even asked for pictures.
  EXPECT_EQ(thing->Snapshots, 0);
  // Stopping without a fade does nothing.
  Fader->StopFading(thing);
  EXPECT_EQ(thing->Redraws, 0);
}

// The running frame drawn into a rectangle larger than the snapshots is the whole frame scaled:
// its last column shows too.
TEST_F(FadingTest, AFrameDrawnLargerShowsTheWholePicture) {
  TFadingThing* thing = Make();
  // The pixels are set before FadeIn, which takes the snapshots. Equal pictures make the frame the
  // same at any stage, so only the scaling is tested: each of the two pixels must cover two of the
  // four columns.
  thing->Normal = {0xFFFF0000u, 0xFF0000FFu};  // red, blue
  thing->Hot = thing->Normal;
  Fader->FadeIn(thing);
  ASSERT_FALSE(thing->IsIdle());
  // The green background belongs to neither picture, so a column left unpainted would show.
  TPaintDC dc(4, 1, 0x00FF00);
  thing->DrawFadingFrame(dc.Dc, {0, 0, 4, 1});
  EXPECT_EQ(dc.At(0, 0), RGB(255, 0, 0));
  EXPECT_EQ(dc.At(1, 0), RGB(255, 0, 0));
  EXPECT_EQ(dc.At(2, 0), RGB(0, 0, 255));
  EXPECT_EQ(dc.At(3, 0), RGB(0, 0, 255));
}

TEST_F(FadingTest, StopFadingShowsTheEndAndTheObjectPaintsItself) {
  TFadingThing* thing = Make();
  Fader->FadeIn(thing);
  Tick();
  TPaintDC dc(4, 4, 0x0000FF);
  thing->DrawFadingFrame(dc.Dc, {0, 0, 2, 2});
  EXPECT_EQ(dc.At(0, 0), RGB(64, 64, 64));
  // The pixel lies outside the rectangle, so the background must survive there.
  EXPECT_EQ(dc.At(2, 2), 0x0000FFu);
  const int redraws = thing->Redraws;
  Fader->StopFading(thing, true);
  // That one redraw happens while the element still exists, which is why the hot frame could be
  // recorded; afterwards the object is idle.
  EXPECT_EQ(thing->Redraws, redraws + 1);
  EXPECT_EQ(thing->Frames.back(), kHot);
  EXPECT_TRUE(thing->IsIdle());
  dc.Clear(0x0000FF);
  // Without a running fade, drawing a frame leaves the device context untouched.
  thing->DrawFadingFrame(dc.Dc, {0, 0, 2, 2});
  EXPECT_EQ(dc.At(0, 0), 0x0000FFu);
  // The names the bars use.
  TBitmap* fadeOut = nullptr;
  TBitmap* fadeIn = nullptr;
  // This call ends in GetFadingBitmaps, hence the width of 1. The caller owns both bitmaps.
  // RefreshFadingPart below likewise leads to RedrawFadingFrame and works while idle.
  thing->PrepareFadingImages(fadeOut, fadeIn);
  Ptr<TBitmap> a(fadeOut), b(fadeIn);
  EXPECT_EQ(a->GetWidth(), 1);
  thing->RefreshFadingPart();
  EXPECT_EQ(thing->Redraws, redraws + 2);
}

}  // namespace

