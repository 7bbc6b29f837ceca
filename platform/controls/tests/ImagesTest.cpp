// JPEG and PNG pictures, and image lists with their change links and drawing styles.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "platform/controls/ImgList.h"
#include "platform/controls/Jpeg.h"
#include "platform/controls/PictureSize.h"
#include "platform/controls/PngImage.h"
#include "platform/drawing/Gdi.h"
#include "platform/drawing/Surface.h"
#include "platform/runtime/FileSystem.h"
#include "platform/runtime/Streams.h"
#include "platform/controls/tests/support/HeadlessFormTest.h"

namespace {

using orv::test::Owned;

// Reads a pixel as a COLORREF, whose bytes run 0x00BBGGRR, so red reads 0x0000FF and blue
// 0xFF0000. Pixels written through ScanLine below use the opposite order, 0xAARRGGBB; mixing the
// two swaps red and blue.
COLORREF ImagePixel(TBitmap* b, int x, int y) { return COLORREF(b->GetCanvas()->GetPixels(x, y)); }

// The size is set before painting, as FillRect needs pixels to land on. The caller owns the bitmap
// returned.
Owned<TBitmap> Filled(int w, int h, TColor color, TPixelFormat format = pf24bit) {
  Owned<TBitmap> b(new TBitmap);
  b->SetPixelFormat(format);
  b->SetSize(w, h);
  b->GetCanvas()->GetBrush()->SetColor(color);
  b->GetCanvas()->FillRect(Rect(0, 0, w, h));
  return b;
}

// Compares red, green and blue apart, since a plain numeric difference would weigh blue 65,536
// times as much as red. The bytes become int before the subtraction, because an unsigned
// difference below zero would wrap to a huge value. The top byte is ignored.
bool Near(COLORREF a, COLORREF b, int tolerance) {
  for (int shift = 0; shift < 24; shift += 8)
    if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > tolerance) return false;
  return true;
}

TEST(JpegTest, CompressedAndDecodedAgain) {
  // The left half stays red and the right half turns blue. The pixels checked later, at x 3 and x
  // 12, lie inside their halves, away from the edge at x 8 where lossy compression may mix the
  // colours.
  Owned<TBitmap> src = Filled(16, 8, clRed);
  src->GetCanvas()->GetBrush()->SetColor(clBlue);
  src->GetCanvas()->FillRect(Rect(8, 0, 16, 8));
  Owned<TJPEGImage> jpeg(new TJPEGImage);
  jpeg->Assign(src.get());
  jpeg->SetCompressionQuality(95);
  TMemoryStream s;
  jpeg->SaveToStream(&s);
  ASSERT_GT(s.GetSize(), 100);
  EXPECT_EQ(static_cast<const Byte*>(s.GetMemory())[0], 0xFF);

  // Saving leaves the stream at its end, so it is rewound or the load would find nothing to read.
  s.SetPosition(0);
  Owned<TPicture> picture(new TPicture);
  picture->LoadFromStream(&s);
  // The picture was not told what the stream holds, so the cast checks that it recognised a JPEG
  // from the data itself.
  auto* loaded = dynamic_cast<TJPEGImage*>(picture->GetGraphic());
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->GetWidth(), 16);
  EXPECT_EQ(loaded->GetHeight(), 8);
  Owned<TBitmap> out(new TBitmap);
  out->Assign(loaded);
  EXPECT_TRUE(Near(ImagePixel(out.get(), 3, 4), 0x0000FF, 24)) << std::hex << ImagePixel(out.get(), 3, 4);
  EXPECT_TRUE(Near(ImagePixel(out.get(), 12, 4), 0xFF0000, 24)) << std::hex << ImagePixel(out.get(), 12, 4);

  // Smaller scales shrink the decoded picture.
  loaded->SetScale(jsHalf);
  // Half of 16 x 8 is 8 x 4. The width already follows the scale here, while the height is read
  // from the bitmap after DIBNeeded has made one for the new scale.
  EXPECT_EQ(loaded->GetWidth(), 8);
  loaded->DIBNeeded();
  EXPECT_EQ(loaded->GetBitmap()->GetHeight(), 4);
}

TEST(JpegTest, CorruptDataGivesAnEmptyPicture) {
  // The first case starts with real JPEG markers and then turns to text; the second fails at its
  // very first byte.
  const std::vector<std::string> cases = {
      std::string("\xFF\xD8\xFF\xE0garbage that is no JPEG at all", 33),
      std::string("not even a start marker"),
  };
  for (const std::string& data : cases) {
    TMemoryStream s;
    s.WriteBuffer(data.data(), Integer(data.size()));
    s.SetPosition(0);
    Owned<TJPEGImage> jpeg(new TJPEGImage);
    jpeg->LoadFromStream(&s);
    // Loading bad JPEG data is expected to return without an exception and leave an empty image,
    // unlike the PNG reader below, which throws EInvalidGraphic.
    EXPECT_TRUE(jpeg->GetEmpty());
    EXPECT_EQ(jpeg->GetWidth(), 0);
    Owned<TBitmap> dest = Filled(4, 4, clWhite);
    dest->GetCanvas()->Draw(0, 0, jpeg.get());  // draws nothing
    EXPECT_EQ(ImagePixel(dest.get(), 0, 0), 0xFFFFFFu);
  }
  // A valid header whose scan data is damaged: decoding fails or yields a picture, never more.
  Owned<TJPEGImage> good(new TJPEGImage);
  Owned<TBitmap> src = Filled(32, 32, clGreen);
  good->Assign(src.get());
  TMemoryStream s;
  good->SaveToStream(&s);
  Byte* bytes = static_cast<Byte*>(s.GetMemory());
  // Overwrites the second half but spares the last two bytes, where a JPEG keeps its end marker.
  // In a stream of 600 bytes, bytes 300 to 597 become 0xFF.
  for (Int64 i = s.GetSize() / 2; i < s.GetSize() - 2; ++i) bytes[i] = 0xFF;
  s.SetPosition(0);
  Owned<TJPEGImage> broken(new TJPEGImage);
  broken->LoadFromStream(&s);
  // Asks for the decoded bitmap, so that the damaged data is really worked through. Either result
  // passes: an empty image, or a bitmap of the full width of 32.
  broken->DIBNeeded();
  EXPECT_TRUE(broken->GetEmpty() || broken->GetBitmap()->GetWidth() == 32);
}

// Big-endian and little-endian fields of the crafted headers below.
void PutBE32(std::string& s, std::uint32_t v) {
  // The counter is a signed int because the loop ends when it falls to -8; an unsigned one would
  // never be below zero.
  for (int shift = 24; shift >= 0; shift -= 8) s.push_back(char(v >> shift));
}
// Appends the low bytes first, so 62 in four bytes becomes 3E 00 00 00. At most four bytes may be
// asked for, as a shift by 32 or more is undefined for a 32-bit value.
void PutLE(std::string& s, std::uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) s.push_back(char(v >> (8 * i)));
}
// The CRC-32 that PNG chunks carry, worked out bit by bit. The bytes are taken as unsigned char,
// since a negative char would spread its sign into the upper bits of the sum.
std::uint32_t PngCrc(const std::string& bytes) {
  std::uint32_t c = 0xFFFFFFFFu;
  for (unsigned char b : bytes) {
    c ^= b;
    // Subtracting the low bit from zero gives a mask of all ones or all zeros, so the polynomial
    // is mixed in just when the bit shifted out is 1.
    for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
  }
  return c ^ 0xFFFFFFFFu;
}

// A PNG signature, a header chunk claiming the size and an empty image data chunk.
std::string PngHeaderClaiming(std::uint32_t w, std::uint32_t h) {
  // The chunk text begins with its type because a PNG checksum covers type and data but not the
  // length. The length is therefore written straight to the output, ahead of the chunk.
  std::string s("\x89PNG\r\n\x1A\n", 8), chunk = "IHDR";
  PutBE32(chunk, w);
  PutBE32(chunk, h);
  chunk += std::string("\x08\x02\x00\x00\x00", 5);  // 8-bit RGB
  // The header data is 13 bytes: four for the width, four for the height and five for the format.
  PutBE32(s, 13);
  s += chunk;
  PutBE32(s, PngCrc(chunk));
  PutBE32(s, 0);
  s += "IDAT";
  PutBE32(s, PngCrc("IDAT"));
  return s;
}

// A bitmap file header and info header claiming the size (1 bit per pixel, two colours).
std::string BitmapHeaderClaiming(std::uint32_t w, std::uint32_t h) {
  std::string s = "BM";
  // The file size and the offset of the pixels are both 62, so the file ends exactly where its
  // pixels should begin.
  PutLE(s, 14 + 40 + 8, 4);
  PutLE(s, 0, 4);
  PutLE(s, 14 + 40 + 8, 4);
  PutLE(s, 40, 4);
  PutLE(s, w, 4);
  PutLE(s, h, 4);
  // One plane, then one bit per pixel.
  PutLE(s, 1, 2);
  PutLE(s, 1, 2);
  // The fields so far fill 16 bytes of the 40-byte info header; these 24 zeros complete it. The
  // eight bytes after them are the palette, black and white at four bytes a colour.
  s += std::string(24, '\0');
  s += std::string("\0\0\0\0\xFF\xFF\xFF\0", 8);
  return s;
}

// An icon file of one image whose header claims the size (its bits cut short).
std::string IconClaiming(std::uint32_t w, std::uint32_t h) {
  std::string s;
  PutLE(s, 0, 2);
  PutLE(s, 1, 2);
  PutLE(s, 1, 2);
  // Zeros for the directory entry's own size and colour fields, so the claimed size stands in the
  // image header alone.
  s += std::string(8, '\0');
  PutLE(s, 40, 4);  // image size: the header alone
  // The image follows the 6-byte file header and one 16-byte directory entry, hence 22.
  PutLE(s, 22, 4);  // image offset
  PutLE(s, 40, 4);
  PutLE(s, w, 4);
  // An icon's header counts the colour rows and the mask rows together, so the height is doubled.
  // A claim of 16 is written as 32, and the message expected below names 16 again.
  PutLE(s, 2 * h, 4);
  PutLE(s, 1, 2);
  PutLE(s, 32, 2);
  // The first 24 bytes complete the 40-byte header; the last four are all the pixel data there is.
  s += std::string(28, '\0');
  return s;
}

// Headers may claim any size: a picture past the readers' limit is refused with a message that
// says so, before anything of its size is allocated. The JPEG is the fuzzer's find kept in the
// corpus: 669 bytes whose frame header claims 65,024 x 2,046 pixels.
TEST(PictureSizeLimitTest, PicturesPastTheLimitAreRefusedByEveryReader) {
  std::string jpeg;
  {
    TFileStream f(std::string(ORV_SOURCE_DIR) + "/fuzz/Picture/jpeg-too-large", fmOpenRead);
    jpeg.resize(std::size_t(f.GetSize()));
    f.ReadBuffer(jpeg.data(), Integer(jpeg.size()));
    jpeg.erase(0, 1);  // the fuzz target's reader choice
  }
  struct TCase {
    const char* Name;
    std::string Data;
    const char* Message;
  };
  // The PNG claims 33,554,432 pixels, twice the limit, and the bitmap 900,000,000. The icon claims
  // just 65,536, far below that limit, so its refusal must come from a stricter rule for icons.
  const TCase cases[] = {
      {"jpeg", jpeg, "JPEG image is too large: 65024 x 2046 pixels (at most 16777216 pixels are read)"},
      {"png", PngHeaderClaiming(8192, 4096), "PNG image is too large: 8192 x 4096 pixels"},
      {"bitmap", BitmapHeaderClaiming(30000, 30000), "Bitmap image is too large: 30000 x 30000 pixels"},
      {"icon", IconClaiming(4096, 16), "Icon image is too large: 4096 x 16 pixels"},
  };
  for (const TCase& c : cases) {
    TMemoryStream s;
    s.WriteBuffer(c.Data.data(), Integer(c.Data.size()));
    s.SetPosition(0);
    Owned<TPicture> picture(new TPicture);
    // EInvalidGraphic is the one exception caught, so a failed allocation or a stream error would
    // fail the test instead of passing for a refusal.
    try {
      picture->LoadFromStream(&s);
      ADD_FAILURE() << c.Name << ": read";
    } catch (const EInvalidGraphic& e) {
      // Searches for the text inside the message, so a case may leave out the part that names the
      // limit.
      EXPECT_NE(e.GetMessage().find(c.Message), AnsiString::npos) << c.Name << ": " << e.GetMessage();
    }
    // A refused load must leave the picture without a graphic, not with a half-read one.
    EXPECT_EQ(picture->GetGraphic(), nullptr) << c.Name;
  }
  // At the limit (4096 x 4096) the size passes and the reader goes on to the missing bits.
  TMemoryStream atLimit;
  // 4096 x 4096 is exactly 16,777,216 pixels, so this also shows that the limit itself is allowed.
  const std::string header = BitmapHeaderClaiming(4096, 4096);
  atLimit.WriteBuffer(header.data(), Integer(header.size()));
  atLimit.SetPosition(0);
  Owned<TPicture> picture(new TPicture);
  try {
    picture->LoadFromStream(&atLimit);
    ADD_FAILURE() << "read without its bits";
  } catch (const EInvalidGraphic& e) {
    // The exception type is the same as for a refused size; just the message shows that the size
    // check was passed.
    EXPECT_EQ(e.GetMessage(), "Bitmap image is not valid");
  }
}

TEST(PngTest, AlphaSurvivesARoundTripAndBlends) {
  Owned<TPngImage> png(new TPngImage);
  png->GetBitmap()->SetSize(2, 1);
  // The pixels are written directly, alpha included, which FillRect with a plain colour could not
  // do. The size has to be set first, or there is no row to point at.
  auto* row = static_cast<orv::TPixel*>(png->GetBitmap()->ScanLine(0));
  row[0] = 0xFF00FF00;  // opaque green
  row[1] = 0x00000000;  // transparent
  TMemoryStream s;
  png->SaveToStream(&s);
  s.SetPosition(0);
  Owned<TPicture> picture(new TPicture);
  picture->LoadFromStream(&s);
  auto* loaded = dynamic_cast<TPngImage*>(picture->GetGraphic());
  ASSERT_NE(loaded, nullptr);
  const auto* back = static_cast<const orv::TPixel*>(loaded->GetBitmap()->ScanLine(0));
  EXPECT_EQ(back[0], 0xFF00FF00u);
  // Only the alpha is compared, since the colour under a fully transparent pixel does not show.
  EXPECT_EQ(orv::PixelAlpha(back[1]), 0);
  Owned<TBitmap> dest = Filled(2, 1, clWhite);
  dest->GetCanvas()->Draw(0, 0, loaded);
  EXPECT_EQ(ImagePixel(dest.get(), 0, 0), 0x00FF00u);
  EXPECT_EQ(ImagePixel(dest.get(), 1, 0), 0xFFFFFFu);

  // An opaque bitmap becomes an opaque picture.
  Owned<TBitmap> red = Filled(3, 3, clRed);
  png->Assign(red.get());
  // Red is 0xFFFF0000 in this pixel order, with full alpha although the 24-bit source has none.
  // The last pixel of the last row is read, so the whole area must have been copied.
  EXPECT_EQ(static_cast<const orv::TPixel*>(png->GetBitmap()->ScanLine(2))[2], 0xFFFF0000u);

  TMemoryStream bad;
  // Fourteen bytes: the valid 8-byte signature and six of junk, so the failure comes after the
  // signature check.
  bad.WriteBuffer("\x89PNG\r\n\x1A\nbroken", 14);
  bad.SetPosition(0);
  EXPECT_THROW(png->LoadFromStream(&bad), EInvalidGraphic);
  // The failed load leaves the earlier 3-pixel-wide picture in place.
  EXPECT_EQ(png->GetWidth(), 3);
}

class ImageListTest : public ::testing::Test {
 protected:
  // Three 4 x 4 images side by side: red, green, blue.
  Owned<TBitmap> Strip() {
    Owned<TBitmap> b = Filled(12, 4, clRed);
    b->GetCanvas()->GetBrush()->SetColor(clLime);
    b->GetCanvas()->FillRect(Rect(4, 0, 8, 4));
    b->GetCanvas()->GetBrush()->SetColor(clBlue);
    b->GetCanvas()->FillRect(Rect(8, 0, 12, 4));
    return b;
  }
  // Draws one image on white and reads a pixel inside it, so a masked or missing image reads
  // 0xFFFFFF.
  COLORREF Drawn(TCustomImageList* list, int index) {
    Owned<TBitmap> dest = Filled(4, 4, clWhite);
    list->Draw(dest->GetCanvas(), 0, 0, index);
    return ImagePixel(dest.get(), 1, 1);
  }
};

TEST_F(ImageListTest, AStripAddsOneImagePerWidth) {
  Owned<TImageList> list(new TImageList(nullptr, 4, 4));
  Owned<TBitmap> strip = Strip();
  // Add cuts the 12-pixel strip into 12 / 4 = 3 images and returns the index of the first of them.
  EXPECT_EQ(list->Add(strip.get(), nullptr), 0);
  EXPECT_EQ(list->GetCount(), 3);
  EXPECT_EQ(Drawn(list.get(), 0), 0x0000FFu);
  EXPECT_EQ(Drawn(list.get(), 2), 0xFF0000u);
  // Red goes from place 0 to place 2 and the others close up: red, green, blue becomes green,
  // blue, red.
  list->Move(0, 2);
  EXPECT_EQ(Drawn(list.get(), 0), 0x00FF00u);
  EXPECT_EQ(Drawn(list.get(), 1), 0xFF0000u);
  EXPECT_EQ(Drawn(list.get(), 2), 0x0000FFu);
  list->Delete(1);
  EXPECT_EQ(list->GetCount(), 2);
  // Deleting blue left green and red, so index 2 is now one past the end.
  EXPECT_THROW(list->Delete(2), EInvalidOperation);
  Owned<TBitmap> small = Filled(2, 2, clRed);
  EXPECT_THROW(list->Add(small.get(), nullptr), EInvalidOperation);
  Owned<TBitmap> one = Filled(4, 4, clYellow);
  // Inserting at 1 pushes red back to place 2: green, yellow, red.
  list->Insert(1, one.get(), nullptr);
  EXPECT_EQ(Drawn(list.get(), 1), 0x00FFFFu);
  EXPECT_EQ(list->GetCount(), 3);
}

TEST_F(ImageListTest, MaskedImagesLeaveTheBackground) {
  Owned<TImageList> list(new TImageList(nullptr, 4, 4));
  Owned<TBitmap> image = Filled(4, 4, clFuchsia);
  image->GetCanvas()->SetPixels(1, 1, clNavy);
  // Fuchsia pixels become the transparent part, which leaves the single navy pixel at (1, 1) as
  // the visible image.
  list->AddMasked(image.get(), clFuchsia);
  Owned<TBitmap> dest = Filled(4, 4, clYellow);
  list->Draw(dest->GetCanvas(), 0, 0, 0);
  EXPECT_EQ(ImagePixel(dest.get(), 0, 0), 0x00FFFFu);
  EXPECT_EQ(ImagePixel(dest.get(), 1, 1), 0x800000u);
  // A background colour fills the transparent pixels.
  list->SetBkColor(clGreen);
  list->Draw(dest->GetCanvas(), 0, 0, 0);
  EXPECT_EQ(ImagePixel(dest.get(), 0, 0), 0x008000u);
  // The mask alone, in the DC's text colour (black) where the image shows and its background
  // colour (the brush's yellow) elsewhere.
  list->SetBkColor(clNone);
  // The draw before left the corner green, so reading yellow there proves that the mask painted
  // it.
  list->Draw(dest->GetCanvas(), 0, 0, 0, dsNormal, itMask);
  EXPECT_EQ(ImagePixel(dest.get(), 1, 1), 0x000000u);
  EXPECT_EQ(ImagePixel(dest.get(), 0, 0), 0x00FFFFu);
}

TEST_F(ImageListTest, DisabledImagesAreEmbossed) {
  Owned<TImageList> list(new TImageList(nullptr, 4, 4));
  Owned<TBitmap> image = Filled(4, 4, clWhite);
  image->GetCanvas()->SetPixels(1, 1, clRed);
  list->AddMasked(image.get(), clWhite);
  // Larger than the image, on a grey that differs from both emboss colours checked below.
  Owned<TBitmap> dest = Filled(6, 6, clSilver);
  list->Draw(dest->GetCanvas(), 0, 0, 0, false);
  EXPECT_EQ(ImagePixel(dest.get(), 1, 1), ColorToRGB(clBtnShadow));
  // The highlight is the same shape moved one pixel right and down, so the single visible pixel at
  // (1, 1) also marks (2, 2).
  EXPECT_EQ(ImagePixel(dest.get(), 2, 2), ColorToRGB(clBtnHighlight));
  EXPECT_EQ(ImagePixel(dest.get(), 0, 0), 0xC0C0C0u);
}

TEST_F(ImageListTest, AlphaImagesBlend) {
  Owned<TImageList> list(new TImageList(nullptr, 2, 1));
  list->SetColorDepth(cd32Bit);
  Owned<TBitmap> image(new TBitmap);
  image->SetPixelFormat(pf32bit);
  image->SetSize(2, 1);
  auto* row = static_cast<orv::TPixel*>(image->ScanLine(0));
  // Opaque blue, then red with zero alpha. Drawn on white, the first reads 0xFF0000 as a COLORREF
  // and the second leaves the white alone; had the alpha been dropped, it would read as red.
  row[0] = 0xFF0000FF;
  row[1] = 0x00FF0000;
  list->Add(image.get(), nullptr);
  Owned<TBitmap> dest = Filled(2, 1, clWhite);
  list->Draw(dest->GetCanvas(), 0, 0, 0);
  EXPECT_EQ(ImagePixel(dest.get(), 0, 0), 0xFF0000u);
  EXPECT_EQ(ImagePixel(dest.get(), 1, 0), 0xFFFFFFu);
}

TEST_F(ImageListTest, ChangeLinksHearChangesOnceAfterAnUpdate) {
  Owned<TImageList> list(new TImageList(nullptr, 4, 4));
  int heard = 0;
  TCustomImageList* sender = nullptr;
  auto hear = [&](TObject* s) {
    ++heard;
    sender = static_cast<TCustomImageList*>(s);
  };
  Owned<TChangeLink> link(new TChangeLink);
  link->SetOnChange(TNotifyEvent::Callable(hear));
  list->RegisterChanges(link.get());
  EXPECT_EQ(link->GetSender(), list.get());
  Owned<TBitmap> strip = Strip();
  // The add and the delete both fall between BeginUpdate and EndUpdate, so the link hears nothing
  // until the end and then a single call for the two.
  list->BeginUpdate();
  list->Add(strip.get(), nullptr);
  list->Delete(0);
  EXPECT_EQ(heard, 0);
  list->EndUpdate();
  EXPECT_EQ(heard, 1);
  EXPECT_EQ(sender, list.get());
  // A freed link leaves the list; a freed list lets go of its links.
  link.reset();
  // Changes the list after its link is gone; a link still registered here would be called after
  // its memory was freed.
  list->Clear();
  Owned<TChangeLink> other(new TChangeLink);
  list->RegisterChanges(other.get());
  list.reset();
  EXPECT_EQ(other->GetSender(), nullptr);
}

TEST_F(ImageListTest, StreamsRebuildTheImages) {
  Owned<TImageList> list(new TImageList(nullptr, 4, 4));
  Owned<TBitmap> strip = Strip();
  // The mask colour is applied across the whole strip, so its green middle image becomes fully
  // transparent while red and blue stay solid.
  list->AddMasked(strip.get(), clLime);
  TMemoryStream s;
  list->WriteData(&s);
  s.SetPosition(0);
  // Created without a size, so the width of 4 checked below can only have come from the stream.
  Owned<TImageList> copy(new TImageList(nullptr));
  copy->ReadData(&s);
  EXPECT_EQ(copy->GetWidth(), 4);
  EXPECT_EQ(copy->GetCount(), 3);
  EXPECT_TRUE(copy->Equal(list.get()));
  EXPECT_EQ(Drawn(copy.get(), 1), 0xFFFFFFu);  // the masked green image shows the background
  EXPECT_EQ(Drawn(copy.get(), 2), 0xFF0000u);
  Owned<TImageList> assigned(new TImageList(nullptr));
  assigned->Assign(list.get());
  EXPECT_EQ(assigned->GetCount(), 3);
  EXPECT_EQ(Drawn(assigned.get(), 0), 0x0000FFu);
  TMemoryStream junk;
  junk.WriteBuffer("XX", 2);
  junk.SetPosition(0);
  EXPECT_THROW(copy->ReadData(&junk), EReadError);
}

}  // namespace
