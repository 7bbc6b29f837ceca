// Fonts, pens, brushes and the canvas; bitmaps in every pixel format, their files and scan lines;
// icons and pictures with their registered formats.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <unistd.h>
#include <string>

#include "platform/controls/Graphics.h"
#include "platform/drawing/Gdi.h"
#include "platform/drawing/GoldenImage.h"
#include "platform/drawing/Surface.h"
#include "platform/runtime/Streams.h"
#include "platform/controls/tests/support/HeadlessFormTest.h"

namespace {

using orv::test::Owned;

// Colours come back in COLORREF order, 0x00BBGGRR, so pure red compares as 0x0000FF and pure blue
// as 0xFF0000. The cast makes the value unsigned to match the literals in the checks.
COLORREF Pixel(TBitmap* b, int x, int y) { return COLORREF(b->GetCanvas()->GetPixels(x, y)); }

// The format is set before the size, while there is no picture to convert. Tests lean on the fresh
// pixels being white wherever they check a spot that nothing has drawn on.
Owned<TBitmap> MakeBitmap(int w, int h, TPixelFormat format = pf24bit) {
  Owned<TBitmap> b(new TBitmap);
  b->SetPixelFormat(format);
  b->SetSize(w, h);
  return b;
}

// The process id keeps test runs going on at the same time from sharing a file. The name goes last
// so that its extension survives, which the picture test needs. Nothing is created here; the
// caller writes and removes the file.
std::string TempPath(const std::string& name) {
  return (std::filesystem::temp_directory_path() / ("orv-controls-" + std::to_string(::getpid()) + "-" + name)).string();
}

TEST(FontTest, DefaultsAndPointSize) {
  Owned<TFont> f(new TFont);
  EXPECT_EQ(f->GetName(), "MS Sans Serif");
  // Heights are negative because they give the character height without internal leading. At 96
  // dots per inch, 8 points are 8 * 96 / 72 = 10.67, rounded to 11, and the 12 points set below
  // are exactly 16.
  EXPECT_EQ(f->GetHeight(), -11);
  EXPECT_EQ(f->GetSize(), 8);
  EXPECT_EQ(f->GetColor(), clWindowText);
  f->SetSize(12);
  EXPECT_EQ(f->GetHeight(), -16);
  LOGFONT lf = f->GetLogFont();
  EXPECT_EQ(lf.lfHeight, -16);
  f->SetStyle({fsBold, fsUnderline});
  lf = f->GetLogFont();
  EXPECT_EQ(lf.lfWeight, FW_BOLD);
  EXPECT_EQ(lf.lfUnderline, 1);
}

TEST(FontTest, ChangesAreReportedOnceAndRebuildTheHandle) {
  Owned<TFont> f(new TFont);
  int changes = 0;
  auto count = [&](TObject*) { ++changes; };
  f->SetOnChange(TNotifyEvent::Callable(count));
  f->GetHandle();
  f->SetHeight(-11);  // unchanged
  EXPECT_EQ(changes, 0);
  f->SetName(orv::kTestFontFace);
  EXPECT_EQ(changes, 1);
  HFONT second = f->GetHandle();
  // Reading the LOGFONT back from the handle shows that the new name reached the GDI font and not
  // just the TFont fields.
  LOGFONT lf;
  ASSERT_EQ(GetObject(second, sizeof lf, &lf), int(sizeof lf));
  EXPECT_STREQ(lf.lfFaceName, orv::kTestFontFace);
  f->SetColor(clRed);  // the colour is not part of the handle
  EXPECT_EQ(changes, 2);
  EXPECT_EQ(f->GetHandle(), second);
  Owned<TFont> copy(new TFont);
  copy->Assign(f.get());
  EXPECT_EQ(copy->GetName(), orv::kTestFontFace);
  EXPECT_EQ(copy->GetColor(), clRed);
}

TEST(CanvasTest, ObjectsAreSelectedWhenADrawingNeedsThem) {
  Owned<TBitmap> b = MakeBitmap(20, 10);
  TCanvas* c = b->GetCanvas();
  c->GetBrush()->SetColor(clRed);
  // The right and bottom edges are exclusive, so this fills columns 0 to 9 and leaves column 10
  // for the blue rectangle.
  c->FillRect(Rect(0, 0, 10, 10));
  EXPECT_EQ(Pixel(b.get(), 5, 5), 0x0000FFu);
  // A brush changed after it was selected is selected again for the next drawing.
  c->GetBrush()->SetColor(clBlue);
  c->FillRect(Rect(10, 0, 20, 10));
  EXPECT_EQ(Pixel(b.get(), 15, 5), 0xFF0000u);
  c->GetPen()->SetColor(clLime);
  c->MoveTo(0, 9);
  // LineTo leaves out its end point, so ending at 20 is what colours the last column, 19. The pen
  // position still becomes (20, 9), outside the bitmap.
  c->LineTo(20, 9);
  EXPECT_EQ(Pixel(b.get(), 3, 9), 0x00FF00u);
  EXPECT_EQ(c->GetPenPos(), Point(20, 9));
  c->SetPixels(1, 1, clBlack);
  EXPECT_EQ(c->GetPixels(1, 1), 0);
  EXPECT_EQ(c->GetClipRect(), Rect(0, 0, 20, 10));
}

TEST(CanvasTest, TextUsesTheFontAndTheBrush) {
  Owned<TBitmap> b = MakeBitmap(40, 20);
  TCanvas* c = b->GetCanvas();
  c->GetFont()->SetName(orv::kTestFontFace);
  c->GetFont()->SetHeight(-8);
  c->GetFont()->SetColor(clBlack);
  EXPECT_EQ(c->TextExtent("ab"), (TSize{10, 10}));
  c->GetBrush()->SetColor(clYellow);
  c->TextOut(0, 0, "ab");
  // The text cell is opaque with the brush colour around the glyph boxes.
  EXPECT_EQ(Pixel(b.get(), 9, 9), 0x00FFFFu);
  // TextOut moves the pen to the right by the text width, 10 here, and leaves y at the top of the
  // text.
  EXPECT_EQ(c->GetPenPos(), Point(10, 0));
  c->GetBrush()->SetStyle(bsClear);
  c->TextRect(Rect(20, 0, 24, 10), 20, 0, "W");
  EXPECT_EQ(Pixel(b.get(), 26, 5), 0xFFFFFFu);  // clipped to the rectangle
}

TEST(CanvasTest, CanvasWithoutADeviceRefusesToDraw) {
  // A bare TCanvas has no bitmap to supply a device context, so the first drawing call has to
  // throw.
  Owned<TCanvas> c(new TCanvas);
  EXPECT_THROW(c->FillRect(Rect(0, 0, 1, 1)), EInvalidOperation);
}

TEST(BitmapTest, ResizingKeepsThePictureAndFillsWithWhite) {
  Owned<TBitmap> b = MakeBitmap(4, 4);
  b->GetCanvas()->GetBrush()->SetColor(clRed);
  b->GetCanvas()->FillRect(Rect(0, 0, 4, 4));
  int changes = 0;
  auto count = [&](TObject*) { ++changes; };
  b->SetOnChange(TNotifyEvent::Callable(count));
  // Width and height both change here, yet listeners must hear of it once. Repeating the same size
  // below must not notify at all.
  b->SetSize(6, 5);
  EXPECT_EQ(changes, 1);
  b->SetSize(6, 5);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(Pixel(b.get(), 3, 3), 0x0000FFu);
  // The new area takes the canvas brush.
  EXPECT_EQ(Pixel(b.get(), 5, 4), 0x0000FFu);
  // White is the fill only while the canvas brush is untouched; the bitmap above grew in red
  // because its brush had been set to red.
  Owned<TBitmap> fresh = MakeBitmap(3, 3);
  EXPECT_EQ(Pixel(fresh.get(), 2, 2), 0xFFFFFFu);
  // A negative width is not an error: the bitmap becomes empty and its handle null.
  b->SetSize(-1, 3);
  EXPECT_TRUE(b->GetEmpty());
  EXPECT_EQ(b->GetHandle(), nullptr);
}

TEST(BitmapTest, ScanLinesInEveryFormatWriteBack) {
  struct Case {
    TPixelFormat Format;
    int Bytes;  // per pixel of the first row we write
  };
  // 24-bit: blue, green, red bytes.
  {
    Owned<TBitmap> b = MakeBitmap(3, 2, pf24bit);
    auto* row = static_cast<Byte*>(b->ScanLine(1));
    // Each pixel takes three bytes, so offsets 3 to 5 are pixel 1 of the second row. Blue 0x10,
    // green 0x20 and red 0x30 read back as COLORREF 0x102030, which also shows that the canvas
    // sees writes made through the row pointer.
    row[3] = 0x10;
    row[4] = 0x20;
    row[5] = 0x30;
    EXPECT_EQ(Pixel(b.get(), 1, 1), 0x102030u);
  }
  // 32-bit rows are the pixels themselves, alpha included.
  {
    Owned<TBitmap> b = MakeBitmap(2, 2, pf32bit);
    EXPECT_EQ(b->GetHandleType(), bmDIB);
    auto* row = static_cast<orv::TPixel*>(b->ScanLine(0));
    row[1] = 0x80112233;
    const orv::TPixel* again = static_cast<orv::TPixel*>(b->ScanLine(0));
    EXPECT_EQ(again[1], 0x80112233u);
    // The row value is laid out as alpha, red, green, blue, so 0x80112233 has red 0x11 and blue
    // 0x33. COLORREF reverses the colour order and has no alpha, giving 0x332211.
    EXPECT_EQ(Pixel(b.get(), 1, 0), 0x332211u);
  }
  // 1-bit: most significant bit first, 1 = white.
  {
    Owned<TBitmap> b = MakeBitmap(8, 1, pf1bit);
    EXPECT_TRUE(b->GetMonochrome());
    *static_cast<Byte*>(b->ScanLine(0)) = 0x7F;
    // 0x7F is 01111111 in binary: the clear top bit is pixel 0, black, and the next bit is pixel
    // 1, white.
    EXPECT_EQ(Pixel(b.get(), 0, 0), 0x000000u);
    EXPECT_EQ(Pixel(b.get(), 1, 0), 0xFFFFFFu);
  }
  Owned<TBitmap> b = MakeBitmap(2, 2, pf8bit);
  // With a height of 2 the valid rows are 0 and 1, so the two calls test one step past each end.
  EXPECT_THROW(b->ScanLine(2), EInvalidGraphicOperation);
  EXPECT_THROW(b->ScanLine(-1), EInvalidGraphicOperation);
}

TEST(BitmapTest, AnAssignedCopyHoldsTheSamePixelsInEveryFormat) {
  for (TPixelFormat format : {pf1bit, pf4bit, pf8bit, pf16bit, pf24bit, pf32bit, pfDevice}) {
    SCOPED_TRACE(int(format));
    Owned<TBitmap> source = MakeBitmap(5, 3, format);
    TCanvas* c = source->GetCanvas();
    // No two rows or columns alike, so that a flipped or shifted copy shows.
    c->SetPixels(0, 0, clRed);
    c->SetPixels(4, 0, clBlack);
    // This grey and the 0x7F7F7F below lie on either side of the middle of the range, where
    // reducing to few colours can tip either way. The loop therefore compares the copy with what
    // the source really holds, not with the colours asked for.
    c->SetPixels(1, 1, TColor(0x808080));
    c->SetPixels(3, 2, TColor(0x7F7F7F));
    c->SetPixels(2, 2, clBlue);
    Owned<TBitmap> copy(new TBitmap);
    copy->Assign(source.get());
    ASSERT_EQ(copy->GetWidth(), 5);
    ASSERT_EQ(copy->GetHeight(), 3);
    EXPECT_EQ(copy->GetPixelFormat(), format);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 5; ++x) EXPECT_EQ(Pixel(copy.get(), x, y), Pixel(source.get(), x, y)) << x << "," << y;
    // The copy is a picture of its own.
    c->SetPixels(0, 0, clWhite);
    // The one-bit format stored the red pixel as black, so that is what its copy must still show
    // after the source turned white.
    EXPECT_EQ(Pixel(copy.get(), 0, 0), format == pf1bit ? 0x000000u : 0x0000FFu);
  }
  // 32-bit pixels keep their alpha.
  Owned<TBitmap> source = MakeBitmap(2, 2, pf32bit);
  // The alpha is written through the scan line because a canvas colour has no place for it.
  static_cast<orv::TPixel*>(source->ScanLine(1))[0] = 0x80112233;
  Owned<TBitmap> copy(new TBitmap);
  copy->Assign(source.get());
  EXPECT_EQ(static_cast<orv::TPixel*>(copy->ScanLine(1))[0], 0x80112233u);
  EXPECT_EQ(static_cast<orv::TPixel*>(copy->ScanLine(0))[0], static_cast<orv::TPixel*>(source->ScanLine(0))[0]);
}

TEST(BitmapTest, PixelFormatConversionKeepsColours) {
  Owned<TBitmap> b = MakeBitmap(2, 1, pf32bit);
  b->GetCanvas()->SetPixels(0, 0, clRed);
  b->GetCanvas()->SetPixels(1, 0, clBlack);
  b->SetPixelFormat(pf24bit);
  EXPECT_EQ(Pixel(b.get(), 0, 0), 0x0000FFu);
  b->SetPixelFormat(pf1bit);
  // Black exists in a two-colour format and can be checked exactly. The red pixel is left out
  // because one bit cannot hold red.
  EXPECT_EQ(Pixel(b.get(), 1, 0), 0x000000u);
  EXPECT_EQ(b->GetPixelFormat(), pf1bit);
}

TEST(BitmapTest, FilesRoundTripInEveryDepth) {
  for (TPixelFormat format : {pf1bit, pf4bit, pf8bit, pf16bit, pf24bit, pf32bit}) {
    Owned<TBitmap> b = MakeBitmap(5, 3, format);
    // Only black and white are used, since every depth can hold them exactly. Marking opposite
    // corners exposes flipped rows, and the width of 5 forces row padding: at 24 bits, 15 bytes
    // are stored as 16.
    b->GetCanvas()->SetPixels(0, 0, clBlack);
    b->GetCanvas()->SetPixels(4, 2, clBlack);
    TMemoryStream s;
    b->SaveToStream(&s);
    const Byte* data = static_cast<const Byte*>(s.GetMemory());
    ASSERT_EQ(data[0], 'B');
    // Offset 28 is the bit count: 14 bytes of file header, then 14 into the info header. It is a
    // little-endian 16-bit field, and its low byte is enough for depths up to 32.
    EXPECT_EQ(data[28], PixelFormatBits(format));
    s.SetPosition(0);
    Owned<TBitmap> c(new TBitmap);
    c->LoadFromStream(&s);
    EXPECT_EQ(c->GetWidth(), 5);
    EXPECT_EQ(c->GetHeight(), 3);
    EXPECT_EQ(c->GetPixelFormat(), format);
    EXPECT_EQ(Pixel(c.get(), 0, 0), 0x000000u) << format;
    EXPECT_EQ(Pixel(c.get(), 4, 2), 0x000000u) << format;
    EXPECT_EQ(Pixel(c.get(), 2, 1), 0xFFFFFFu) << format;
  }
}

TEST(BitmapTest, StreamedDataCarriesItsLength) {
  Owned<TBitmap> b = MakeBitmap(2, 2);
  TMemoryStream s;
  b->WriteData(&s);
  const Int64 size = s.GetSize();
  // The extra bytes stand for whatever follows the bitmap in a larger stream. ReadData must stop
  // at the recorded length and leave them unread.
  s.WriteBuffer("tail", 4);
  s.SetPosition(0);
  Owned<TBitmap> c(new TBitmap);
  c->ReadData(&s);
  EXPECT_EQ(s.GetPosition(), size);
  EXPECT_EQ(c->GetWidth(), 2);
  EXPECT_TRUE(b->Equals(c.get()));
}

TEST(BitmapTest, DamagedFilesAreRejected) {
  // The last case is 62 bytes, more than the 54 of the two BMP headers, so its length alone does
  // not rule it out.
  const std::vector<std::string> cases = {
      "",                                               // nothing
      "BM",                                             // header cut short
      std::string("XX") + std::string(60, '\0'),        // wrong signature
  };
  for (const std::string& data : cases) {
    TMemoryStream s;
    if (!data.empty()) s.WriteBuffer(data.data(), Integer(data.size()));
    s.SetPosition(0);
    Owned<TBitmap> b(new TBitmap);
    EXPECT_THROW(b->LoadFromStream(&s), EInvalidGraphic);
  }
  // A header claiming a huge picture with no bits behind it.
  Owned<TBitmap> b = MakeBitmap(2, 2);
  TMemoryStream s;
  b->SaveToStream(&s);
  Byte* data = static_cast<Byte*>(s.GetMemory());
  // Offset 18 starts the little-endian width. Bytes FF 7F turn the width of 2 into 0x7FFF, or
  // 32767, so one row would need 98304 bytes while the stream holds 16 bytes of pixels.
  data[18] = 0xFF;
  data[19] = 0x7F;
  s.SetPosition(0);
  EXPECT_THROW(b->LoadFromStream(&s), EInvalidGraphic);
}

TEST(BitmapTest, TransparentDrawingSkipsTheBottomLeftColour) {
  Owned<TBitmap> sprite = MakeBitmap(2, 2);
  sprite->GetCanvas()->GetBrush()->SetColor(clLime);
  sprite->GetCanvas()->FillRect(Rect(0, 0, 2, 2));
  sprite->GetCanvas()->SetPixels(1, 0, clRed);
  // The colour comes from the bottom-left pixel, lime, with 0x02 in the top byte marking a
  // palette-relative colour. A plain comparison with clLime would fail.
  EXPECT_EQ(sprite->GetTransparentColor(), TColor(0x0200FF00));
  sprite->SetTransparent(true);
  Owned<TBitmap> dest = MakeBitmap(4, 4);
  // Sprite pixel (0, 0) is lime and lands on (1, 1), which stays white; the red pixel (1, 0) lands
  // on (2, 1).
  dest->GetCanvas()->Draw(1, 1, sprite.get());
  EXPECT_EQ(Pixel(dest.get(), 1, 1), 0xFFFFFFu);
  EXPECT_EQ(Pixel(dest.get(), 2, 1), 0x0000FFu);
  // Naming a colour also switches the mode to tmFixed, so the bottom-left pixel no longer decides.
  // Red is now skipped, and the next draw puts lime on (1, 1).
  sprite->SetTransparentColor(clRed);
  EXPECT_EQ(sprite->GetTransparentMode(), tmFixed);
  dest->GetCanvas()->Draw(1, 1, sprite.get());
  EXPECT_EQ(Pixel(dest.get(), 1, 1), 0x00FF00u);
  // A stretched copy without transparency.
  sprite->SetTransparent(false);
  // Each sprite pixel grows to a 2 by 2 block, so (3, 0) comes from the red pixel (1, 0) and (0,
  // 3) from the lime pixel (0, 1).
  dest->GetCanvas()->StretchDraw(Rect(0, 0, 4, 4), sprite.get());
  EXPECT_EQ(Pixel(dest.get(), 3, 0), 0x0000FFu);
  EXPECT_EQ(Pixel(dest.get(), 0, 3), 0x00FF00u);
}

TEST(BitmapTest, MaskIsWhereTheTransparentColourIs) {
  Owned<TBitmap> b = MakeBitmap(2, 1);
  b->GetCanvas()->SetPixels(0, 0, clRed);
  b->SetTransparentColor(clRed);
  HBITMAP mask = b->GetMaskHandle();
  ASSERT_NE(mask, nullptr);
  const orv::TSurface* m = orv::GetBitmapSurface(mask);
  // The mask is white where the picture is transparent and black elsewhere. The surface is read
  // directly, so the top byte is masked off before comparing.
  EXPECT_EQ(m->Pixel(0, 0) & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_EQ(m->Pixel(1, 0) & 0xFFFFFF, 0u);
}

TEST(IconTest, RoundTripKeepsAlphaAndDrawsBlended) {
  Owned<TBitmap> src = MakeBitmap(2, 2, pf32bit);
  auto* r0 = static_cast<orv::TPixel*>(src->ScanLine(0));
  r0[0] = 0xFF0000FF;  // opaque blue
  r0[1] = 0x00000000;  // transparent
  auto* r1 = static_cast<orv::TPixel*>(src->ScanLine(1));
  r1[0] = 0x80FF0000;  // half red
  r1[1] = 0xFF000000;  // opaque black
  Owned<TIcon> icon(new TIcon);
  icon->GetImage()->Assign(src.get());
  TMemoryStream s;
  icon->SaveToStream(&s);
  s.SetPosition(0);
  Owned<TIcon> back(new TIcon);
  back->LoadFromStream(&s);
  ASSERT_EQ(back->GetWidth(), 2);
  EXPECT_EQ(static_cast<orv::TPixel*>(back->GetImage()->ScanLine(1))[0], 0x80FF0000u);
  Owned<TBitmap> dest = MakeBitmap(2, 2);
  dest->GetCanvas()->Draw(0, 0, back.get());
  EXPECT_EQ(Pixel(dest.get(), 0, 0), 0xFF0000u);
  EXPECT_EQ(Pixel(dest.get(), 1, 0), 0xFFFFFFu);
  EXPECT_EQ(Pixel(dest.get(), 1, 1), 0x000000u);
  // Blending half red over white with alpha 128 of 255 keeps red at 255 and leaves green at 255 *
  // 127 / 255 = 127. Red is the low byte and green the next; the tolerances allow for rounding.
  const COLORREF half = Pixel(dest.get(), 0, 1);
  EXPECT_NEAR(int(half & 0xFF), 255, 1);
  EXPECT_NEAR(int((half >> 8) & 0xFF), 127, 2);
}

TEST(PictureTest, FilesAreLoadedByExtensionAndStreamsBySignature) {
  Owned<TBitmap> b = MakeBitmap(3, 2);
  // The upper-case extension checks that the lookup of the graphic class ignores case.
  const std::string path = TempPath("picture.BMP");
  b->SaveToFile(path);
  Owned<TPicture> p(new TPicture);
  int changes = 0;
  auto count = [&](TObject*) { ++changes; };
  p->SetOnChange(TNotifyEvent::Callable(count));
  p->LoadFromFile(path);
  // Loading may notify more than once, so only a lower limit is checked.
  EXPECT_GE(changes, 1);
  ASSERT_NE(dynamic_cast<TBitmap*>(p->GetGraphic()), nullptr);
  EXPECT_EQ(p->GetWidth(), 3);
  // Nothing ever writes this file, yet the expected error is the one for an unknown graphic, so
  // the extension has to be refused before the missing file matters.
  EXPECT_THROW(p->LoadFromFile(TempPath("picture.xyz")), EInvalidGraphic);
  std::filesystem::remove(path);

  TMemoryStream s;
  b->SaveToStream(&s);
  s.SetPosition(0);
  Owned<TPicture> q(new TPicture);
  // A stream has no file name, so the class has to be found from the leading bytes, "BM" here.
  q->LoadFromStream(&s);
  EXPECT_EQ(q->GetHeight(), 2);
  // A change of the graphic reaches the picture's listener.
  changes = 0;
  p->SetOnChange(TNotifyEvent::Callable(count));
  // The picture already holds a bitmap, so GetBitmap returns that one, and its change must pass
  // through the picture to the listener.
  p->GetBitmap()->SetSize(5, 5);
  EXPECT_EQ(changes, 1);
}

TEST(PictureTest, StreamedDataNamesTheGraphicClass) {
  Owned<TPicture> p(new TPicture);
  p->GetBitmap()->SetSize(2, 3);
  TMemoryStream s;
  p->WriteData(&s);
  const Byte* d = static_cast<const Byte*>(s.GetMemory());
  // The class name is stored as a length byte followed by its characters, with 7 for "TBitmap".
  // ReadData depends on it to know which graphic to create.
  EXPECT_EQ(d[0], 7);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(d + 1), 7), "TBitmap");
  s.SetPosition(0);
  Owned<TPicture> q(new TPicture);
  q->ReadData(&s);
  EXPECT_EQ(q->GetHeight(), 3);
  EXPECT_EQ(GraphicExtension(TBitmap::StaticClass()), "bmp");
  // The lookup accepts an extension with or without the dot and in either case, and both spellings
  // lead to one class.
  EXPECT_EQ(GraphicClassForExtension(".JPG"), GraphicClassForExtension("jpeg"));
  const AnsiString filter = GraphicFilter(TGraphic::StaticClass());
  // Searching backwards from position 0 can match only at the start, so this tests the beginning
  // of the filter and leaves the rest open.
  EXPECT_EQ(filter.rfind("All (*.bmp;*.ico;*.jpg;*.jpeg;*.png)|", 0), 0u) << filter;
  // Assigning a graphic copies it.
  q->SetGraphic(p->GetGraphic());
  // Each picture must hold its own object; with a shared pointer, resizing one picture's graphic
  // would change the other's.
  EXPECT_NE(q->GetGraphic(), p->GetGraphic());
  EXPECT_EQ(q->GetWidth(), 2);
}

TEST(ColorNameTest, IdentsAndNumbers) {
  Integer c = 0;
  // Names are matched without regard to case.
  EXPECT_TRUE(IdentToColor("clbtnface", c));
  EXPECT_EQ(c, clBtnFace);
  EXPECT_EQ(ColorToString(clWindowText), "clWindowText");
  // A colour with no name is written as a dollar sign and eight hexadecimal digits, padded with
  // zeros. Reading follows the same 0x00BBGGRR order, which makes $00FF0000 blue.
  EXPECT_EQ(ColorToString(0x123456), "$00123456");
  EXPECT_EQ(StringToColor("$00FF0000"), clBlue);
  EXPECT_EQ(StringToColor("clNone"), clNone);
}

}  // namespace
