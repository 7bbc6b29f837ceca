// Alpha images and the PNG picture on the platform's bitmaps.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <cstring>
#include <memory>
#include <string>

#include "components/foundation/dxGDIPlusClasses.h"
#include "components/foundation/tests/PaintFixture.h"
#include "platform/controls/PngImage.h"
#include "platform/runtime/Exceptions.h"
#include "platform/runtime/Streams.h"
#include "platform/windowing/User.h"

namespace {

using paint_test::TPaintDC;
// Releases the object through orv::FreeDeleter at the end of the scope, also when a failed ASSERT
// leaves the test early.
template <class T>
using Ptr = std::unique_ptr<T, orv::FreeDeleter>;

// Pixels are written as 0xAARRGGBB, whereas the COLORREF values read back from a device context
// hold red in the lowest byte and no alpha. That is why the drawing tests compare with RGB(...).
constexpr Cardinal kArgbRed = 0xFFFF0000u, kArgbBlue = 0xFF0000FFu, kClear = 0;

// A 32-bit (or 24-bit) bitmap of the pixels, top row first.
TBitmap* MakeBitmap(Integer w, Integer h, const TdxRGBColors& pixels, TPixelFormat format = pf32bit) {
  // The caller owns the result. The vector must hold at least w x h pixels, since the copy below
  // does not check its length.
  auto* bitmap = new TBitmap;
  // The bitmap is 32-bit while it is filled, whatever format was asked for, because each source
  // pixel takes four bytes.
  bitmap->SetPixelFormat(pf32bit);
  bitmap->SetSize(w, h);
  for (Integer y = 0; y < h; ++y)
    std::memcpy(bitmap->ScanLine(y), pixels.data() + y * w, std::size_t(w) * 4);
  // Writing through ScanLine goes past the bitmap's own methods, so the change is announced by
  // hand.
  bitmap->Changed(bitmap);
  // Converting after the fill is what drops the alpha byte for pf24bit.
  if (format != pf32bit) bitmap->SetPixelFormat(format);
  return bitmap;
}

// The PNG file of straight-alpha pixels.
TMemoryStream* PngStream(Integer w, Integer h, const TdxRGBColors& pixels) {
  // The caller owns the returned stream; the bitmap and the PNG object are temporary.
  Ptr<TBitmap> bitmap(MakeBitmap(w, h, pixels));
  Ptr<TPngImage> png(new TPngImage);
  png->Assign(bitmap.get());
  auto* stream = new TMemoryStream;
  png->SaveToStream(stream);
  // Saving leaves the position at the end, where a reader would find no data.
  stream->SetPosition(0);
  return stream;
}

TEST(GPImage, FromBitmapsKeepOrAddAlpha) {
  // The last pixel has colour but zero alpha. It must come back unchanged from the 32-bit bitmap,
  // which shows that the pixels are taken as they are and not premultiplied again.
  const TdxRGBColors pixels{0x80402010u, kClear, kArgbRed, 0x00FFFFFFu};
  Ptr<TBitmap> with(MakeBitmap(2, 2, pixels)), without(MakeBitmap(2, 2, pixels, pf24bit));
  Ptr<TdxGPImage> a(TdxGPImage::CreateFromBitmap(with.get()));
  EXPECT_EQ(a->GetPixels(), pixels);
  EXPECT_TRUE(a->HasBits());
  Ptr<TdxGPImage> b(TdxGPImage::CreateFromBitmap(without.get()));
  // A 24-bit bitmap has no alpha, so all pixels become opaque: the clear one turns into opaque
  // black and 0x00FFFFFF into opaque white.
  EXPECT_EQ(b->GetPixels(), (TdxRGBColors{0xFF402010u, 0xFF000000u, kArgbRed, 0xFFFFFFFFu}));
  EXPECT_EQ(b->GetWidth(), 2);
  EXPECT_EQ(b->GetHeight(), 2);
  // Fewer pixels than the size needs are refused, never read past.
  EXPECT_THROW(Ptr<TdxGPImage>(TdxGPImage::CreateFromBits(2, 2, {kArgbRed}, true)), EAssertionFailed);
  EXPECT_EQ(GetGPImageClass(), TdxGPImage::StaticClass());
}

TEST(GPImage, FromStreams) {
  // PNG: straight alpha in the file, premultiplied in the image.
  Ptr<TMemoryStream> png(PngStream(2, 1, {0x80FF0000u, kArgbBlue}));
  Ptr<TdxGPImage> image(TdxGPImage::CreateFromStream(png.get()));
  // Red is scaled by its alpha: 255 x 128 / 255 = 128, so 0x80FF0000 becomes 0x80800000. Opaque
  // blue stays as it is.
  EXPECT_EQ(image->GetPixels(), (TdxRGBColors{0x80800000u, kArgbBlue}));
  // A decoded image does not count as made from pixels, which is why MixWith refuses one in the
  // next test.
  EXPECT_FALSE(image->HasBits());
  // A bitmap file.
  Ptr<TBitmap> bitmap(MakeBitmap(3, 2, TdxRGBColors(6, kArgbRed), pf24bit));
  Ptr<TMemoryStream> bmp(new TMemoryStream);
  bitmap->SaveToStream(bmp.get());
  bmp->SetPosition(0);
  Ptr<TdxGPImage> fromBmp(TdxGPImage::CreateFromStream(bmp.get()));
  EXPECT_EQ(fromBmp->GetPixels(), TdxRGBColors(6, kArgbRed));
  // 13 bytes or fewer: empty, no failure.
  Ptr<TMemoryStream> shortStream(new TMemoryStream);
  // The eight signature bytes are valid and five more follow, so it is the length that makes this
  // stream empty and not its content.
  shortStream->WriteBuffer("\x89PNG\r\n\x1A\n12345", 13);
  shortStream->SetPosition(0);
  Ptr<TdxGPImage> empty(TdxGPImage::CreateFromStream(shortStream.get()));
  EXPECT_TRUE(empty->IsEmpty());
  // Anything else that is no image fails as an image operation.
  Ptr<TMemoryStream> junk(new TMemoryStream);
  // At 27 bytes this is past the short-stream limit, so the content is examined and refused.
  junk->WriteBuffer("this is not an image at all", 27);
  junk->SetPosition(0);
  EXPECT_THROW(Ptr<TdxGPImage>(TdxGPImage::CreateFromStream(junk.get())), EAssertionFailed);
}

TEST(GPImage, MixAndClone) {
  Ptr<TdxGPImage> normal(TdxGPImage::CreateFromBits(2, 1, {0xFF000000u, 0x00000000u}, true));
  Ptr<TdxGPImage> hot(TdxGPImage::CreateFromBits(2, 1, {0xFFFFFFFFu, 0xFF804020u}, true));
  // The weight runs from 0 to 255, and both ends must give the source images exactly, without
  // rounding.
  Ptr<TdxGPImage> start(normal->MixWith(hot.get(), 0)), end(normal->MixWith(hot.get(), 255));
  EXPECT_EQ(start->GetPixels(), normal->GetPixels());
  EXPECT_EQ(end->GetPixels(), hot->GetPixels());
  // Alpha is mixed like the colours: the first pixel is opaque in both images and stays 255, the
  // second goes from 0 to 64.
  Ptr<TdxGPImage> mid(normal->MixWith(hot.get(), 64));
  // 64/255 of the way: 255 -> 64, 0x80 -> 32, 0x40 -> 16, 0x20 -> 8.
  EXPECT_EQ(mid->GetPixels(), (TdxRGBColors{0xFF404040u, 0x40201008u}));
  // Only images made from pixels mix; sizes must agree.
  Ptr<TMemoryStream> png(PngStream(2, 1, {kArgbRed, kArgbBlue}));
  Ptr<TdxGPImage> decoded(TdxGPImage::CreateFromStream(png.get()));
  // A refused mix answers null and does not throw, so callers have to check the result.
  EXPECT_EQ(decoded->MixWith(hot.get(), 10), nullptr);
  Ptr<TdxGPImage> other(TdxGPImage::CreateFromBits(1, 1, {kArgbRed}, true));
  EXPECT_EQ(normal->MixWith(other.get(), 10), nullptr);
  Ptr<TdxGPImage> copy(hot->Clone()), decodedCopy(decoded->Clone());
  EXPECT_EQ(copy->GetPixels(), hot->GetPixels());
  // A clone keeps the kind of its source, so a copy of an image made from pixels can still be
  // mixed.
  EXPECT_TRUE(copy->HasBits());
  EXPECT_EQ(decodedCopy->GetPixels(), decoded->GetPixels());
}

TEST(GPImage, SavesPng) {
  // All pixels are either opaque or fully clear. Premultiplied and straight values are then the
  // same, and the round trip can be compared exactly.
  const TdxRGBColors pixels{kArgbRed, kClear, kArgbBlue, 0xFF123456u};
  Ptr<TdxGPImage> image(TdxGPImage::CreateFromBits(2, 2, pixels, true));
  Ptr<TMemoryStream> stream(new TMemoryStream);
  image->SaveToStream(stream.get());
  stream->SetPosition(0);
  Ptr<TPngImage> png(new TPngImage);
  png->LoadFromStream(stream.get());
  ASSERT_EQ(png->GetWidth(), 2);
  TdxRGBColors back;
  GetBitmapColors(png->GetBitmap(), back);
  EXPECT_EQ(back, pixels);
}

TEST(GPImage, DrawsBlendedAndScaled) {
  TPaintDC dc(30, 30);
  // Half-covering red over white.
  Ptr<TdxGPImage> half(TdxGPImage::CreateFromBits(1, 1, {0x80800000u}, true));
  half->DrawOnDC(dc.Dc, {0, 0, 2, 2});
  // The image is premultiplied, so its colour is added as it stands to the background scaled by
  // 255 - 128 = 127: red gives 128 + 127 = 255, green and blue 0 + 127.
  EXPECT_EQ(dc.At(0, 0), RGB(255, 127, 127));
  EXPECT_EQ(dc.At(1, 1), RGB(255, 127, 127));
  // Right and bottom of the rectangle are exclusive, so the pixel at (2, 2) keeps the background.
  EXPECT_EQ(dc.At(2, 2), RGB(255, 255, 255));
  // The whole image scaled: 10 x 10 up to 20 x 20 shows its last column and row, two pixels
  // wide each.
  TdxRGBColors pixels(100, kArgbRed);
  // Paints the last column (i * 10 + 9) and the last row (90 + i) blue; the corner at index 99
  // belongs to both.
  for (int i = 0; i < 10; ++i) pixels[std::size_t(i * 10 + 9)] = pixels[std::size_t(90 + i)] = kArgbBlue;
  Ptr<TdxGPImage> image(TdxGPImage::CreateFromBits(10, 10, pixels, true));
  dc.Clear(0xFFFFFF);
  image->DrawOnDC(dc.Dc, {5, 5, 25, 25});
  int red = 0, blue = 0;
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 30; ++x) {
      red += dc.At(x, y) == RGB(255, 0, 0);
      blue += dc.At(x, y) == RGB(0, 0, 255);
    }
  // Nine of the ten source columns and rows are red, and doubled they cover 18 x 18 = 324 pixels.
  // The remaining 76 of the 400 are blue, so no blended colours may appear between them.
  EXPECT_EQ(red, 18 * 18);
  EXPECT_EQ(blue, 400 - 18 * 18);
  // A rect outside the clip draws nothing.
  dc.Clear(0xFFFFFF);
  // The clip leaves the top left 4 x 4 pixels, and the rectangle drawn next starts at 10.
  IntersectClipRect(dc.Dc, 0, 0, 4, 4);
  image->DrawOnDC(dc.Dc, {10, 10, 20, 20});
  EXPECT_EQ(dc.At(15, 15), RGB(255, 255, 255));
}

// A picture stretched onto a canvas reads one source pixel less in each direction that grows:
// 10 x 10 into 20 x 20 draws from a 9 x 9 source, so the last column and row stay out.
TEST(PNGPicture, StretchedLeavesTheLastColumnAndRowOut) {
  TdxRGBColors pixels(100, kArgbRed);
  for (int i = 0; i < 10; ++i) pixels[std::size_t(i * 10 + 9)] = pixels[std::size_t(90 + i)] = kArgbBlue;
  Ptr<TMemoryStream> stream(PngStream(10, 10, pixels));
  Ptr<TdxPNGImage> picture(new TdxPNGImage);
  picture->LoadFromStream(stream.get());
  TPaintDC dc(30, 30);
  Ptr<TCanvas> canvas(new TCanvas);
  canvas->SetHandle(dc.Dc);
  canvas->StretchDraw({5, 5, 25, 25}, picture.get());
  // Detaches the canvas from the context, which the test goes on using directly.
  canvas->SetHandle(nullptr);
  int red = 0, blue = 0;
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 30; ++x) {
      red += dc.At(x, y) == RGB(255, 0, 0);
      blue += dc.At(x, y) == RGB(0, 0, 255);
    }
  // The 9 x 9 source is red throughout and fills all 20 x 20 pixels, so not a single blue one may
  // show.
  EXPECT_EQ(red, 400);
  EXPECT_EQ(blue, 0);
  // Drawn at its own size nothing is left out.
  dc.Clear(0xFFFFFF);
  canvas->SetHandle(dc.Dc);
  canvas->Draw(0, 0, picture.get());
  canvas->SetHandle(nullptr);
  // At 10 x 10 the picture does not grow, so the blue corner is drawn.
  EXPECT_EQ(dc.At(9, 9), RGB(0, 0, 255));
  EXPECT_EQ(dc.At(8, 8), RGB(255, 0, 0));
}

TEST(PNGPicture, StreamsDrawsAndCompares) {
  Ptr<TMemoryStream> stream(PngStream(2, 2, {kArgbRed, kClear, kArgbBlue, kArgbRed}));
  Ptr<TdxPNGImage> picture(new TdxPNGImage);
  picture->LoadFromStream(stream.get());
  EXPECT_EQ(picture->GetWidth(), 2);
  EXPECT_EQ(picture->GetHeight(), 2);
  EXPECT_TRUE(picture->GetTransparent());
  // The size comes from the image itself; setting a width is accepted but has no effect.
  picture->SetWidth(10);
  EXPECT_EQ(picture->GetWidth(), 2);
  // Save and load again: same content.
  Ptr<TMemoryStream> saved(new TMemoryStream);
  saved->WriteBuffer("xx", 2);  // the picture writes after what is there
  picture->SaveToStream(saved.get());
  // Skips the two bytes written first, as loading starts at the current position.
  saved->SetPosition(2);
  Ptr<TdxPNGImage> again(new TdxPNGImage);
  again->LoadFromStream(saved.get());
  EXPECT_TRUE(picture->HasSameContent(again.get()));
  // Copies through a bitmap and back.
  Ptr<TBitmap> bitmap(new TBitmap);
  bitmap->Assign(picture.get());
  // The bitmap must have 32 bits, otherwise the clear pixel would lose its alpha on the way back
  // and the comparison below would fail.
  EXPECT_EQ(bitmap->GetPixelFormat(), pf32bit);
  Ptr<TdxPNGImage> fromBitmap(new TdxPNGImage);
  fromBitmap->Assign(bitmap.get());
  EXPECT_TRUE(fromBitmap->HasSameContent(picture.get()));
  Ptr<TdxPNGImage> copy(new TdxPNGImage);
  copy->Assign(picture.get());
  EXPECT_TRUE(copy->HasSameContent(picture.get()));
  // Assigning gives the copy an image object of its own, so the two pictures do not share one.
  EXPECT_NE(copy->GetImage(), picture->GetImage());
  // Drawn with alpha: the transparent pixel keeps the background.
  TPaintDC dc(4, 4, 0x00FF00);
  Ptr<TCanvas> canvas(new TCanvas);
  canvas->SetHandle(dc.Dc);
  canvas->Draw(1, 1, picture.get());
  canvas->SetHandle(nullptr);
  // Drawn at (1, 1), the picture's pixel (x, y) lands at (x + 1, y + 1): the clear one at (1, 0)
  // leaves green at (2, 1).
  EXPECT_EQ(dc.At(1, 1), RGB(255, 0, 0));
  EXPECT_EQ(dc.At(2, 1), 0x00FF00u);
  EXPECT_EQ(dc.At(1, 2), RGB(0, 0, 255));
  // Different content, different size, and empty pictures.
  Ptr<TdxPNGImage> other(new TdxPNGImage);
  // Same size, with a difference in the third pixel alone, so the result depends on the content.
  Ptr<TMemoryStream> otherStream(PngStream(2, 2, {kArgbRed, kClear, kArgbRed, kArgbRed}));
  other->LoadFromStream(otherStream.get());
  EXPECT_FALSE(other->HasSameContent(picture.get()));
  Ptr<TdxPNGImage> empty1(new TdxPNGImage), empty2(new TdxPNGImage);
  // Two empty pictures count as equal, while an empty and a filled one do not.
  EXPECT_TRUE(empty1->HasSameContent(empty2.get()));
  EXPECT_FALSE(empty1->HasSameContent(picture.get()));
  EXPECT_TRUE(empty1->GetEmpty());
  // An empty stream clears; saving nothing writes nothing.
  Ptr<TMemoryStream> nothing(new TMemoryStream);
  // The picture still holds its 2 x 2 image here, so this shows that loading replaces the old
  // content even when there is nothing to read.
  picture->LoadFromStream(nothing.get());
  EXPECT_TRUE(picture->GetEmpty());
  picture->SaveToStream(nothing.get());
  EXPECT_EQ(nothing->GetSize(), 0);
}

TEST(PNGPicture, ChangesClearTheAlphaFlagAndNotify) {
  Ptr<TdxPNGImage> picture(new TdxPNGImage);
  int changes = 0;
  // Derives from TObject because the event pairs an object with one of its methods.
  struct TCounter : TObject {
    int* Count;
    void Changed(TObject*) { ++*Count; }
  };
  Ptr<TCounter> counter(new TCounter);
  // Has to be set before the handler is attached, as Changed writes through this pointer.
  counter->Count = &changes;
  picture->SetOnChange(TNotifyEvent(counter.get(), &TCounter::Changed));
  // Set after the handler is attached: the single change counted at the end shows that the flag
  // itself does not notify.
  picture->SetIsAlphaUsed(true);
  Ptr<TBitmap> bitmap(MakeBitmap(1, 1, {kArgbRed}));
  picture->Assign(bitmap.get());
  EXPECT_FALSE(picture->GetIsAlphaUsed());
  EXPECT_EQ(changes, 1);
}

TEST(PNGPicture, RegisteredForPngFilesAndByName) {
  EXPECT_EQ(GetClass("TdxPNGImage"), TdxPNGImage::StaticClass());
  // The extension is looked up without regard to case.
  EXPECT_EQ(GraphicClassForExtension(".PNG"), TdxPNGImage::StaticClass());
  // The process id keeps test runs going on at the same time from using the same file.
  const AnsiString path =
      (std::filesystem::temp_directory_path() / ("orv_png_" + std::to_string(::getpid()) + ".png"))
          .string();
  Ptr<TMemoryStream> stream(PngStream(3, 1, {kArgbRed, kArgbBlue, kClear}));
  stream->SaveToFile(path);
  Ptr<TPicture> picture(new TPicture);
  picture->LoadFromFile(path);
  // Removed before the first ASSERT, so that a failure does not leave the file behind. The picture
  // is already loaded by then.
  std::remove(path.c_str());
  ASSERT_NE(picture->GetGraphic(), nullptr);
  EXPECT_EQ(picture->GetGraphic()->ClassType(), TdxPNGImage::StaticClass());
  EXPECT_EQ(picture->GetWidth(), 3);
}

TEST(PNGPicture, ClipboardRoundTrip) {
  Ptr<TMemoryStream> stream(PngStream(2, 1, {kArgbRed, kClear}));
  Ptr<TdxPNGImage> picture(new TdxPNGImage);
  picture->LoadFromStream(stream.get());
  // All three are filled in by SaveToClipboardFormat and passed on unchanged to the load.
  Word format = 0;
  HANDLE data = nullptr;
  HPALETTE palette = nullptr;
  picture->SaveToClipboardFormat(format, data, palette);
  Ptr<TdxPNGImage> pasted(new TdxPNGImage);
  pasted->LoadFromClipboardFormat(format, data, palette);
  // The data was not given to the clipboard, so the test has to free it. The pasted picture is
  // read after this, so it must not depend on the handle.
  GlobalFree(data);
  ASSERT_EQ(pasted->GetWidth(), 2);
  // The clipboard has no alpha: the transparent pixel comes back white.
  const TdxRGBColors& pixels = pasted->GetImage()->GetPixels();
  // Masks out the alpha byte, leaving the colours to be compared.
  EXPECT_EQ(pixels[0] & 0xFFFFFFu, 0xFF0000u);
  EXPECT_EQ(pixels[1] & 0xFFFFFFu, 0xFFFFFFu);
}

}  // namespace
