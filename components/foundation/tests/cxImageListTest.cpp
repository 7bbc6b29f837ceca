/*
 * Checks an image list that keeps its pictures twice, as entries holding a bitmap with a mask or
 * mask colour and as images of a platform image list, which must agree in number and order after
 * every change. Test bitmaps are painted with a known colour per cell, so reading one pixel back
 * tells which image sits at an index. Drawing is checked by painting the same image by two routes
 * onto equal surfaces, or by known pixels. The last tests write lists to form descriptions, read
 * them back and compare entries, masks and flags, then feed in damaged data.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "components/foundation/cxImageList.h"
#include "components/foundation/tests/PaintFixture.h"
#include "platform/controls/Graphics.h"
#include "platform/drawing/Gdi.h"
#include "platform/forms/Filer.h"
#include "platform/runtime/Streams.h"

namespace {

using paint_test::TPaintDC;
using ListPtr = std::unique_ptr<TcxImageList, orv::FreeDeleter>;
using BitmapPtr = std::unique_ptr<TcxBitmap, orv::FreeDeleter>;
using CanvasPtr = std::unique_ptr<TcxCanvas, orv::FreeDeleter>;

// A bitmap of `cells` 4 x 4 cells side by side, cell k filled with colour k + 1 (as red).
BitmapPtr Strip(int cells, TPixelFormat format = pf24bit) {
  BitmapPtr b(new TcxBitmap(4 * cells, 4, format));
  // Colours start at 1 so that no cell is black, the colour cleared pixels have: Strip(3) holds
  // the reds 1, 2 and 3, and an index shows up as its red value minus one.
  for (int k = 0; k < cells; ++k)
    b->GetCanvas()->FillRectWithColor(MakeRectBounds(4 * k, 0, 4, 4), RGB(k + 1, 0, 0));
  return b;
}

// Reads through the list's public GetImage into a fresh bitmap, without asking for the mask.
// PlatformPixel and EntryPixel further down look at the two stores directly instead.
COLORREF FirstPixel(TcxImageList* list, int index) {
  BitmapPtr image(new TcxBitmap);
  list->GetImage(index, image.get(), nullptr);
  return GetPixel(image->GetCanvas()->GetDCHandle(), 0, 0);
}

// Stands in for a listener: a notify event is bound to an object and one of its methods, and the
// count shows how many times it fired.
struct ImageListChangeCounter : TObject {
  int Count = 0;
  void Changed(TObject*) { ++Count; }
};

TEST(TcxImageList, AStripBecomesOneEntryPerCell) {
  ListPtr list(new TcxImageList(nullptr, 4, 4));
  BitmapPtr strip = Strip(3);
  // The result is the index of the first new entry, so it is 0 although three entries were added.
  EXPECT_EQ(list->AddImage(strip.get(), nullptr), 0);
  ASSERT_EQ(list->GetCount(), 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(FirstPixel(list.get(), i), RGB(i + 1, 0, 0));
  EXPECT_EQ(GetImageCount(strip.get(), 4, 4), 3);
  // Twelve pixels do not divide by five, so the bitmap is not cut and counts as a single image.
  EXPECT_EQ(GetImageCount(strip.get(), 5, 4), 1);
  // Two by two cells, row by row.
  BitmapPtr square(new TcxBitmap(8, 8, pf24bit));
  // Only the lower right cell is painted. It is the fourth in row order, so after the three
  // entries already there it must land at index 6.
  square->GetCanvas()->FillRectWithColor({4, 4, 8, 8}, RGB(9, 0, 0));
  list->AddImage(square.get(), nullptr);
  EXPECT_EQ(list->GetCount(), 7);
  EXPECT_EQ(FirstPixel(list.get(), 6), RGB(9, 0, 0));
}

TEST(TcxImageList, MovingInsertingAndReplacing) {
  ListPtr list(new TcxImageList(nullptr, 4, 4));
  // The strip is a temporary that is freed at the end of this statement, so the pixels read
  // afterwards have to be the list's own copy.
  list->AddImage(Strip(3).get(), nullptr);
  // The image is taken out and put back at the target index, and those between close up: reds 1,
  // 2, 3 become 2, 3, 1. It is not a swap, which would give 3, 2, 1.
  list->MoveImage(0, 2);
  EXPECT_EQ(FirstPixel(list.get(), 0), RGB(2, 0, 0));
  EXPECT_EQ(FirstPixel(list.get(), 1), RGB(3, 0, 0));
  EXPECT_EQ(FirstPixel(list.get(), 2), RGB(1, 0, 0));
  BitmapPtr two = Strip(2);
  // Both cells get red 7, which no entry has yet, so the inserted images can be told from the old
  // ones.
  two->GetCanvas()->FillRectWithColor({0, 0, 8, 4}, RGB(7, 0, 0));
  list->InsertImage(4, two.get(), nullptr);  // count + 1: nothing
  EXPECT_EQ(list->GetCount(), 3);
  // The two cells go in before index 1 and push the rest up: 2, 3, 1 becomes 2, 7, 7, 3, 1.
  list->InsertImage(1, two.get(), nullptr);
  EXPECT_EQ(list->GetCount(), 5);
  EXPECT_EQ(FirstPixel(list.get(), 1), RGB(7, 0, 0));
  EXPECT_EQ(FirstPixel(list.get(), 3), RGB(3, 0, 0));
  list->InsertImage(5, Strip(1).get(), nullptr);  // at count: appends
  EXPECT_EQ(FirstPixel(list.get(), 5), RGB(1, 0, 0));
  // Replacing swaps the picture in place, so the count stays at six.
  list->ReplaceImage(0, Strip(1).get(), nullptr);
  EXPECT_EQ(FirstPixel(list.get(), 0), RGB(1, 0, 0));
  EXPECT_EQ(list->GetCount(), 6);
  list->DeleteImage(0);
  EXPECT_EQ(list->GetCount(), 5);
  list->ClearImages();
  EXPECT_EQ(list->GetCount(), 0);
}

TEST(TcxImageList, AMaskOfAnotherSizeIsRefused) {
  ListPtr list(new TcxImageList(nullptr, 4, 4));
  // One pixel narrower than the image. The refusal is reported as -1 and must leave no half-added
  // entry behind.
  BitmapPtr mask(new TcxBitmap(3, 4, pf1bit));
  EXPECT_EQ(list->AddImage(Strip(1).get(), mask.get()), -1);
  EXPECT_EQ(list->GetCount(), 0);
  BitmapPtr good(new TcxBitmap(4, 4, pf1bit));
  EXPECT_EQ(list->AddImage(Strip(1).get(), good.get()), 0);
  // Applying a mask of another size to a bitmap changes nothing.
  BitmapPtr image = Strip(1);
  ApplyInvertedMask(image.get(), mask.get());
  EXPECT_EQ(GetPixel(image->GetCanvas()->GetDCHandle(), 0, 0), RGB(1, 0, 0));
}

TEST(TcxImageList, MasksComeFromTheMaskColourWhenNoneIsStored) {
  ListPtr list(new TcxImageList(nullptr, 4, 4));
  BitmapPtr image = Strip(1);
  // The left two columns take the mask colour and the right two keep red 1, so pixel 0 lies in the
  // transparent part and pixel 3 in the visible one.
  image->GetCanvas()->FillRectWithColor({0, 0, 2, 4}, clFuchsia);
  list->AddMaskedImage(image.get(), clFuchsia);
  BitmapPtr out(new TcxBitmap), mask(new TcxBitmap);
  // No mask bitmap was given to the list, so the one returned here is worked out from the mask
  // colour: white where the image is transparent, black where it shows.
  list->GetImage(0, out.get(), mask.get());
  EXPECT_EQ(mask->GetPixelFormat(), pf1bit);
  EXPECT_EQ(GetPixel(mask->GetCanvas()->GetDCHandle(), 0, 0), RGB(255, 255, 255));
  EXPECT_EQ(GetPixel(mask->GetCanvas()->GetDCHandle(), 3, 0), RGB(0, 0, 0));
  std::unique_ptr<TcxImageInfo, orv::FreeDeleter> info(new TcxImageInfo);
  list->GetImageInfo(0, info.get());
  EXPECT_EQ(info->GetMaskColor(), clFuchsia);
  // The info object still holds entry 0 at this point. An index outside the list has to clear it,
  // both image and mask colour, so that a caller does not take the old entry for the answer.
  list->GetImageInfo(5, info.get());
  EXPECT_TRUE(info->GetImage()->Empty());
  EXPECT_EQ(info->GetMaskColor(), clNone);
}

TEST(TcxImageList, StreamedProperties) {
  ListPtr list(new TcxImageList(nullptr, 4, 4)), ancestor(new TcxImageList(nullptr, 4, 4));
  // An empty list writes "FormatVersion" and "DesignInfo" but no "ImageInfo".
  EXPECT_EQ(TcxImageList::WrittenFormatVersion, 1);
  // Without an ancestor the design info is written even when it is zero, while the entries are
  // written only if there are some.
  EXPECT_TRUE(list->IsDesignInfoStored(nullptr));
  EXPECT_FALSE(list->IsImageInfoStored(nullptr));
  list->AddImage(Strip(2).get(), nullptr);
  EXPECT_TRUE(list->IsImageInfoStored(nullptr));
  // Against an ancestor: only what differs.
  EXPECT_FALSE(list->IsDesignInfoStored(ancestor.get()));
  list->SetDesignInfo(0x00100020);
  EXPECT_TRUE(list->IsDesignInfoStored(ancestor.get()));
  EXPECT_TRUE(list->IsImageInfoStored(ancestor.get()));
  // Once the ancestor holds the same images, the entries no longer count as a difference and are
  // left out.
  ancestor->Assign(list.get());
  EXPECT_FALSE(list->IsImageInfoStored(ancestor.get()));
  // The entries stream their bitmaps compressed when asked; a new entry takes the flag.
  list->SetCompressData(true);
  list->AddImage(Strip(1).get(), nullptr);
  for (Integer i = 0; i < list->GetCount(); ++i) EXPECT_TRUE(list->GetImages()->GetItem(i)->GetCompressData());
  TStringStream data;
  // Entry 2 is the one-cell strip added last. Its data begins with four length bytes, and the mark
  // of the compressed form follows them, hence the substring at 4.
  list->GetImages()->GetItem(2)->GetImage()->WriteData(&data);
  EXPECT_EQ(data.GetDataString().substr(4, 4), "XDBM");
  // Reading: the entries are cleared and read, then the list is rebuilt with one change.
  ImageListChangeCounter counter;
  // Attached only now, so that the additions above are not counted.
  list->SetOnChange(TNotifyEvent(&counter, &ImageListChangeCounter::Changed));
  // Drops the three entries. From here to EndReadImageInfo entries are added straight to the
  // collection, as a reader does, and the platform list is brought up to date only at the end.
  list->BeginReadImageInfo();
  auto* item = static_cast<TcxImageInfoItem*>(list->GetImages()->Add());
  // The stream stands at its end after writing, so it is rewound before the same bytes are read
  // back.
  data.SetPosition(0);
  item->GetImage()->ReadData(&data);
  list->EndReadImageInfo();
  EXPECT_EQ(counter.Count, 1);
  EXPECT_EQ(list->GetCount(), 1);
  // Red 1 proves two things at once: the compressed bytes were unpacked again, and the rebuilt
  // list shows the entry just read instead of one of the old ones.
  EXPECT_EQ(FirstPixel(list.get(), 0), RGB(1, 0, 0));
}

TEST(DrawGlyphOrImage, NothingWithoutAGlyphOrAValidImage) {
  TPaintDC dc(8, 8);
  ListPtr list(new TcxImageList(nullptr, 4, 4));
  // A background brush is passed along to show that nothing at all is painted, not even the
  // background, when there is neither a glyph nor a valid image. The pixel at the corner must
  // still be white.
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  DrawGlyphOrImage(dc.Dc, {0, 0, 4, 4}, {0, 0, 8, 8}, nullptr, list.get(), 0, idmNormal, false, red);
  DrawGlyphOrImage(dc.Dc, {0, 0, 4, 4}, {0, 0, 8, 8}, nullptr, nullptr, 0, idmNormal, false, red);
  DeleteObject(red);
  EXPECT_EQ(dc.At(0, 0), RGB(255, 255, 255));
  EXPECT_FALSE(IsImageIndexValid(list.get(), 0));
  EXPECT_FALSE(IsImageIndexValid(nullptr, 0));
}

TEST(DrawGlyphOrImage, TheGlyphsOwnTransparentColourShowsTheBackground) {
  BitmapPtr glyph(new TcxBitmap(4, 4, pf24bit));
  glyph->GetCanvas()->FillRectWithColor({0, 0, 4, 4}, clFuchsia);
  // The blue block is two wide and three high and leaves the bottom row magenta. Drawn at 1, 1 it
  // covers x 2 to 3 and y 1 to 3 of the surface, which is the shape in the picture below.
  glyph->GetCanvas()->FillRectWithColor({1, 0, 3, 3}, clBlue);
  TPaintDC dc(6, 6, RGB(0, 255, 0));
  DrawGlyphOrImage(dc.Dc, {1, 1, 5, 5}, {0, 0, 6, 6}, glyph.get(), nullptr, -1, idmNormal);
  EXPECT_TRUE(dc.Art({0, 0, 6, 6}, R"(
      gggggg
      gg##gg
      gg##gg
      gg##gg
      gggggg
      gggggg)", {{'g', RGB(0, 255, 0)}, {'#', RGB(0, 0, 255)}}));
  // Without the flag the magenta pixels are drawn.
  DrawGlyphOrImage(dc.Dc, {1, 1, 5, 5}, {0, 0, 6, 6}, glyph.get(), nullptr, -1, idmNormal, false,
                   nullptr, clNone, false);
  // This surface pixel is the glyph's own pixel 0, 0, which showed green background in the first
  // drawing.
  EXPECT_EQ(dc.At(1, 1), RGB(255, 0, 255));
}

TEST(DrawGlyphOrImage, APlatformListDrawsLikeAComponentList) {
  // The same masked image in a plain platform list and in a component list.
  BitmapPtr image(new TcxBitmap(8, 8, pf24bit));
  image->GetCanvas()->FillRectWithColor({0, 0, 8, 8}, clFuchsia);
  image->GetCanvas()->FillRectWithColor({2, 1, 6, 7}, RGB(30, 60, 200));
  std::unique_ptr<TImageList, orv::FreeDeleter> plain(new TImageList(nullptr));
  // The size is set before the image is added, so the 8 x 8 bitmap goes in as one image.
  plain->SetWidth(8);
  plain->SetHeight(8);
  plain->AddMasked(image.get(), clFuchsia);
  ListPtr list(new TcxImageList(nullptr, 8, 8));
  list->AddMaskedImage(image.get(), clFuchsia);
  EXPECT_TRUE(IsImageIndexValid(plain.get(), 0));
  for (int mode = 0; mode < 6; ++mode) {
    // Two fresh surfaces for every draw mode, so that nothing painted in one mode can hide a
    // difference in the next.
    TPaintDC a(12, 12, RGB(0, 200, 0)), b(12, 12, RGB(0, 200, 0));
    DrawGlyphOrImage(a.Dc, {2, 2, 10, 10}, {0, 0, 12, 12}, nullptr, plain.get(), 0, TcxImageDrawMode(mode));
    DrawGlyphOrImage(b.Dc, {2, 2, 10, 10}, {0, 0, 12, 12}, nullptr, list.get(), 0, TcxImageDrawMode(mode));
    EXPECT_EQ(orv::ToAsciiArt(a.Surface(), {0, 0, 12, 12}, {{'.', RGB(0, 200, 0)}}),
              orv::ToAsciiArt(b.Surface(), {0, 0, 12, 12}, {{'.', RGB(0, 200, 0)}}))
        << "mode " << mode;
  }
}

TEST(DrawGlyphOrImage, ListImagesAndEveryLookGolden) {
  // A 32-bit image with alpha and a 24-bit one with a mask colour, each in six looks.
  ListPtr list(new TcxImageList(nullptr, 8, 8));
  BitmapPtr plain(new TcxBitmap(8, 8, pf24bit));
  plain->GetCanvas()->FillRectWithColor({0, 0, 8, 8}, clFuchsia);
  plain->GetCanvas()->FillRectWithColor({1, 1, 6, 6}, RGB(200, 40, 40));
  plain->GetCanvas()->FillRectWithColor({3, 3, 7, 7}, RGB(40, 40, 200));
  list->AddMaskedImage(plain.get(), clFuchsia);
  // The alpha image is added without a mask or mask colour; its transparency comes from the pixels
  // alone.
  std::unique_ptr<TcxBitmap32, orv::FreeDeleter> alpha(new TcxBitmap32(8, 8, true));
  TRGBColors pixels(64, 0);
  for (int y = 1; y < 7; ++y)
    for (int x = 1; x < 7; ++x) {
      // Alpha runs from 94 at x = 1 to 244 at x = 6, and the green is scaled by it: 94 * 200 / 255
      // gives 73, 244 * 200 / 255 gives 191. A premultiplied colour must not exceed its alpha.
      const int a = 64 + x * 30;  // premultiplied green, fading in to the right
      pixels[std::size_t(y * 8 + x)] = orv::MakePixel(0, a * 200 / 255, 0, a);
    }
  alpha->SetPixels(pixels);
  list->AddImage(alpha.get(), nullptr);
  // One column per draw mode and one row per image, each cell 12 pixels square.
  TPaintDC dc(6 * 12, 2 * 12, RGB(212, 208, 200));
  for (int mode = 0; mode < 6; ++mode)
    for (int index = 0; index < 2; ++index) {
      const TRect cell = MakeRectBounds(mode * 12, index * 12, 12, 12);
      // Centring an 8-pixel image in a 12-pixel cell leaves a margin of two, so surface pixel 3, 3
      // is image pixel 1, 1. The checks below rely on this offset: 2, 2 is still magenta in the
      // image, 3, 3 is red and 5, 5 is blue.
      DrawGlyphOrImage(dc.Dc, GetCenteredRect(cell, 8, 8), cell, nullptr, list.get(), index,
                       TcxImageDrawMode(mode));
    }
  // Transparent areas keep the background.
  EXPECT_EQ(dc.At(2, 2), RGB(212, 208, 200));
  EXPECT_EQ(dc.At(3, 3), RGB(200, 40, 40));
  EXPECT_EQ(dc.At(5, 5), RGB(40, 40, 200));
  // The list's own drawing: disabled is draw mode 1.
  TPaintDC disabled(12, 12, RGB(212, 208, 200)), mode1(12, 12, RGB(212, 208, 200));
  CanvasPtr canvas(new TcxCanvas(disabled.Dc));
  // The last argument asks for the disabled look. The image is not stretched, so it is centred in
  // the 12-pixel square and ends up in the same place as the explicit rectangle of the next call.
  list->Draw(canvas.get(), {0, 0, 12, 12}, 0, false, false, false);
  DrawGlyphOrImage(mode1.Dc, {2, 2, 10, 10}, {0, 0, 12, 12}, nullptr, list.get(), 0, idmDisabled);
  EXPECT_EQ(orv::ToAsciiArt(disabled.Surface(), {0, 0, 12, 12}, {{'.', RGB(212, 208, 200)}}),
            orv::ToAsciiArt(mode1.Surface(), {0, 0, 12, 12}, {{'.', RGB(212, 208, 200)}}));
  // The pictures above compare by symbols; this loop compares the exact colours as well.
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 12; ++x) ASSERT_EQ(disabled.At(x, y), mode1.At(x, y));
  EXPECT_TRUE(dc.Golden("glyph-looks.png"));
}

TEST(DrawGlyphOrImage, StretchedSmoothlyFromTheList) {
  ListPtr list(new TcxImageList(nullptr, 4, 4));
  BitmapPtr one = Strip(1);
  // One flat colour on purpose: smoothing between equal pixels must give the same colour again. If
  // the stretch mixed in something from outside the image, the edges of the 16 x 16 result would
  // differ.
  one->GetCanvas()->FillRectWithColor({0, 0, 4, 4}, RGB(90, 20, 10));
  list->AddImage(one.get(), nullptr);
  TPaintDC dc(16, 16);
  CanvasPtr canvas(new TcxCanvas(dc.Dc));
  list->Draw(canvas.get(), {0, 0, 16, 16}, 0, true, true);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) ASSERT_EQ(dc.At(x, y), RGB(90, 20, 10)) << x << "," << y;
}

}  // namespace

// ---- The platform list beside the entries ----

namespace {

using PlatformListPtr = std::unique_ptr<TImageList, orv::FreeDeleter>;
using InfoPtr = std::unique_ptr<TcxImageInfo, orv::FreeDeleter>;

// A bitmap of w x h with a different colour in every 4 x 4 cell (row r, column c: RGB(r, c, 9)).
BitmapPtr Grid(int w, int h, TPixelFormat format = pf24bit) {
  BitmapPtr b(new TcxBitmap(w, h, format));
  // The loops go on while a cell starts inside the bitmap, so a last row or column that is cut off
  // is painted too. The fixed blue of 9 keeps the first cell, RGB(0, 0, 9), distinct from cleared
  // black.
  for (int r = 0; r * 4 < h; ++r)
    for (int c = 0; c * 4 < w; ++c) b->GetCanvas()->FillRectWithColor(MakeRectBounds(4 * c, 4 * r, 4, 4), RGB(r, c, 9));
  return b;
}

// The top-left pixel of platform image `index` and of entry `index`.
COLORREF PlatformPixel(TcxImageList* list, int index) {
  BitmapPtr image(new TcxBitmap);
  // Asks the platform list by its handle, past the entries, and passes no bitmap for the mask. A
  // failed read is reported here and not merely as a wrong colour later.
  EXPECT_TRUE(TcxImageList::GetPlatformImageInfo(list->GetHandle(), index, nullptr, image.get()));
  // The mask drops the top byte, leaving a plain colour that can be compared with an RGB value
  // even if the image has alpha.
  return orv::PixelToColor(orv::GetBitmapSurface(image->GetHandle())->Pixel(0, 0)) & 0xFFFFFF;
}
// The counterpart of PlatformPixel: it reads the entry's own bitmap and does not touch the
// platform list.
COLORREF EntryPixel(TcxImageList* list, int index) {
  TcxBitmap* image = list->GetImages()->GetItem(index)->GetImage();
  return orv::PixelToColor(orv::GetBitmapSurface(image->GetHandle())->Pixel(0, 0)) & 0xFFFFFF;
}

// Platform images and entries agree in number and order.
::testing::AssertionResult InStep(TcxImageList* list, std::initializer_list<COLORREF> expected) {
  // The counts are compared first, so the loop below does not ask either store for an index it
  // lacks. An empty list of colours therefore checks that both stores are empty.
  const int platform = ImageList_GetImageCount(list->GetHandle());
  if (platform != int(expected.size()) || list->GetImages()->GetCount() != platform)
    return ::testing::AssertionFailure() << "platform " << platform << ", entries "
                                         << list->GetImages()->GetCount() << ", expected " << expected.size();
  int i = 0;
  // Looking at every index in both stores catches a wrong order, which equal counts would not
  // show.
  for (COLORREF c : expected) {
    if (PlatformPixel(list, i) != c || EntryPixel(list, i) != c)
      return ::testing::AssertionFailure() << "image " << i << ": platform " << std::hex << PlatformPixel(list, i)
                                           << ", entry " << EntryPixel(list, i) << ", expected " << c;
    ++i;
  }
  return ::testing::AssertionSuccess();
}

}  // namespace

TEST(TcxImageList, BitmapsAddAsManyPlatformImagesAsEntries) {
  // With images of 16 x 16, a 48 x 16 bitmap gives three and 16 x 48 also three. 40 x 16 fits in
  // height but not in width, 36 x 12 in neither, and 8 x 8 is smaller than one image, so these
  // stay whole.
  struct Case {
    int w, h, images;
  };
  // Whole multiples are cut row by row; any other size is one image.
  for (const Case c : {Case{48, 16, 3}, Case{32, 32, 4}, Case{16, 32, 2}, Case{16, 48, 3}, Case{16, 16, 1},
                       Case{40, 16, 1}, Case{8, 8, 1}, Case{36, 12, 1}}) {
    // A new list per case, since the counts and the returned index 0 hold only for a list that was
    // empty before.
    ListPtr list(new TcxImageList(nullptr, 16, 16));
    BitmapPtr image = Grid(c.w, c.h);
    EXPECT_EQ(list->AddImage(image.get(), nullptr), 0);
    EXPECT_EQ(ImageList_GetImageCount(list->GetHandle()), c.images) << c.w << " x " << c.h;
    EXPECT_EQ(list->GetImages()->GetCount(), c.images) << c.w << " x " << c.h;
    EXPECT_EQ(GetImageCount(image.get(), 16, 16), c.images);
  }
  // A 32 x 32 bitmap: cells row by row in both.
  ListPtr list(new TcxImageList(nullptr, 16, 16));
  // The grid changes colour every 4 pixels while the images are 16 wide, so the second image
  // begins at grid column 4 and its corner is RGB(0, 4, 9).
  list->AddImage(Grid(32, 32).get(), nullptr);
  EXPECT_TRUE(InStep(list.get(), {RGB(0, 0, 9), RGB(0, 4, 9), RGB(4, 0, 9), RGB(4, 4, 9)}));
  // A column of two cells, then one more image: the later image is found at its own index.
  ListPtr column(new TcxImageList(nullptr, 4, 4));
  // A column is where the two stores could drift apart: if one of them took it as a single image,
  // the strip added next would sit at index 1 there and at index 2 in the other.
  column->AddImage(Grid(4, 8).get(), nullptr);
  column->AddImage(Strip(1).get(), nullptr);
  EXPECT_TRUE(InStep(column.get(), {RGB(0, 0, 9), RGB(1, 0, 9), RGB(1, 0, 0)}));
  EXPECT_EQ(FirstPixel(column.get(), 2), RGB(1, 0, 0));
  // The list is 32-bit colour with masks.
  EXPECT_EQ(ImageList_GetFlags(list->GetHandle()), 0x21u);
  EXPECT_EQ(TcxImageList::GetPlatformPixelFormat(list->GetHandle()), 32);
  ListPtr empty(new TcxImageList(nullptr));
  // A list without images reports 0 rather than the depth it was created with.
  EXPECT_EQ(TcxImageList::GetPlatformPixelFormat(empty->GetHandle()), 0);
  EXPECT_EQ(empty->GetWidth(), 16);
}

TEST(TcxImageList, MovesInsertsAndDeletesKeepBothInStep) {
  ListPtr list(new TcxImageList(nullptr, 4, 4));
  list->AddImage(Strip(3).get(), nullptr);
  list->MoveImage(0, 2);
  EXPECT_TRUE(InStep(list.get(), {RGB(2, 0, 0), RGB(3, 0, 0), RGB(1, 0, 0)}));
  // The way back undoes the first move, which checks that moving down and moving up both shift the
  // images in between.
  list->MoveImage(2, 0);
  EXPECT_TRUE(InStep(list.get(), {RGB(1, 0, 0), RGB(2, 0, 0), RGB(3, 0, 0)}));
  // The highest valid target is count - 1, here 2, unlike inserting, where the count itself is
  // allowed and means appending.
  list->MoveImage(0, 3);  // out of range: nothing
  list->InsertImage(4, Strip(1).get(), nullptr);
  EXPECT_TRUE(InStep(list.get(), {RGB(1, 0, 0), RGB(2, 0, 0), RGB(3, 0, 0)}));
  BitmapPtr two = Strip(2);
  list->InsertImage(3, two.get(), nullptr);  // at count: appended
  EXPECT_TRUE(InStep(list.get(), {RGB(1, 0, 0), RGB(2, 0, 0), RGB(3, 0, 0), RGB(1, 0, 0), RGB(2, 0, 0)}));
  // Takes out the first red 2 from 1, 2, 3, 1, 2. The other one, at the end, must stay and moves
  // to index 3.
  list->DeleteImage(1);
  list->DeleteImage(7);  // out of range: nothing
  EXPECT_TRUE(InStep(list.get(), {RGB(1, 0, 0), RGB(3, 0, 0), RGB(1, 0, 0), RGB(2, 0, 0)}));
  BitmapPtr nine(new TcxBitmap(4, 4, pf24bit));
  nine->GetCanvas()->FillRectWithColor({0, 0, 4, 4}, RGB(9, 0, 0));
  list->ReplaceImage(1, nine.get(), nullptr);
  // An image that cannot be added leaves the old one.
  BitmapPtr badMask(new TcxBitmap(2, 2, pf1bit));
  // The mask is 2 x 2 against an image of 4 x 4. The old image may therefore go only once the new
  // one has been accepted; giving it up first would leave a gap in one or both stores.
  list->ReplaceImage(2, nine.get(), badMask.get());
  EXPECT_TRUE(InStep(list.get(), {RGB(1, 0, 0), RGB(9, 0, 0), RGB(1, 0, 0), RGB(2, 0, 0)}));
  // A size change empties both.
  list->SetWidth(8);
  EXPECT_TRUE(InStep(list.get(), {}));
  EXPECT_EQ(list->GetWidth(), 8);
}

TEST(TcxImageList, ChangesAreToldOnceAndLinksFollowTheField) {
  ListPtr list(new TcxImageList(nullptr, 4, 4));
  ImageListChangeCounter counter;
  TChangeLink* link = new TChangeLink;
  std::unique_ptr<TChangeLink, orv::FreeDeleter> linkHolder(link);
  link->SetOnChange(TNotifyEvent(&counter, &ImageListChangeCounter::Changed));
  TCustomImageList* field = nullptr;
  std::unique_ptr<TComponent, orv::FreeDeleter> owner(new TComponent(nullptr));
  // Sets the field, ties the link to the list and fires the link once, so the user of the field
  // learns of the new list without a separate call.
  AssignImageListField(list.get(), field, link, owner.get());
  EXPECT_EQ(field, list.get());
  EXPECT_EQ(link->GetSender(), list.get());
  EXPECT_EQ(counter.Count, 1);  // the link fires once the field is set
  AssignImageListField(list.get(), field, link, owner.get());
  EXPECT_EQ(counter.Count, 1);  // the same list: nothing
  list->InsertImage(0, Strip(3).get(), nullptr);
  EXPECT_EQ(counter.Count, 2);  // one change for an insert of three images
  // Changes made from here on are held back until the update ends.
  list->BeginUpdate();
  list->AddImage(Strip(1).get(), nullptr);
  list->MoveImage(0, 3);
  EXPECT_EQ(counter.Count, 2);
  // Passing false ends the update without telling anyone, so the addition and the move made inside
  // it go unreported and the counter stays at 2.
  list->EndUpdate(false);
  EXPECT_EQ(counter.Count, 2);
  // Leaving the list: it forgets the link; the link fires for the new value.
  AssignImageListField(nullptr, field, link, owner.get());
  EXPECT_EQ(field, nullptr);
  EXPECT_EQ(link->GetSender(), nullptr);
  EXPECT_EQ(counter.Count, 3);
  // The link was released above, so a change of the list no longer reaches the counter.
  list->ClearImages();
  EXPECT_EQ(counter.Count, 3);
}

namespace {

// A component of another owner that shows a list, as controls keep their Images.
class TImagesHolder : public TComponent {
  // Shows what a user of the helper has to supply: the field, a link of its own that it frees, and
  // a Notification that lets go of the list.
  ORV_CLASS(TImagesHolder, TComponent)
 public:
  explicit TImagesHolder(TComponent* owner) : TComponent(owner), Link(new TChangeLink) {}
  ~TImagesHolder() override { orv::Free(Link); }
  void SetImages(TCustomImageList* value) { AssignImageListField(value, Images, Link, this); }
  void Notification(TComponent* component, TOperation operation) override {
    inherited::Notification(component, operation);
    // A list can be freed before the component that shows it. Clearing the field through SetImages
    // also releases the link, so neither keeps pointing to the freed list. The comparison leaves
    // the removal of other components without effect.
    if (operation == opRemove && component == Images) SetImages(nullptr);
  }
  TCustomImageList* Images = nullptr;
  TChangeLink* Link;
};

}  // namespace

TEST(TcxImageList, AFreedListLeavesTheFieldOfItsUser) {
  std::unique_ptr<TImagesHolder, orv::FreeDeleter> holder(new TImagesHolder(nullptr));
  ListPtr first(new TcxImageList(nullptr)), second(new TcxImageList(nullptr));
  holder->SetImages(first.get());
  // Changing lists has to end the watch on the first one as well as start it on the second, which
  // the next two lines check by freeing the first.
  holder->SetImages(second.get());
  first.reset();  // no longer watched: nothing to hear
  EXPECT_EQ(holder->Images, second.get());
  // This one is still in use, so its removal is announced to the holder, which empties its own
  // field.
  second.reset();
  EXPECT_EQ(holder->Images, nullptr);
  EXPECT_EQ(holder->Link->GetSender(), nullptr);
}

TEST(TcxImageList, AssignedFromAnyPlatformList) {
  PlatformListPtr source(new TImageList(nullptr, 4, 4));
  std::unique_ptr<TBitmap, orv::FreeDeleter> strip(new TBitmap);
  strip->SetSize(8, 4);
  strip->GetCanvas()->GetBrush()->SetColor(clRed);
  strip->GetCanvas()->FillRect(Rect(0, 0, 4, 4));
  strip->GetCanvas()->GetBrush()->SetColor(clLime);
  strip->GetCanvas()->FillRect(Rect(4, 0, 8, 4));
  // Lime fills the whole right half, so the second image consists of masked pixels only.
  source->AddMasked(strip.get(), clLime);
  // Created with another size on purpose: the assignment must take over 4 x 4 from the source.
  ListPtr list(new TcxImageList(nullptr, 16, 16));
  list->Assign(source.get());
  EXPECT_EQ(list->GetWidth(), 4);
  EXPECT_EQ(ImageList_GetFlags(list->GetHandle()), 0x21u);
  EXPECT_TRUE(InStep(list.get(), {RGB(255, 0, 0), RGB(0, 0, 0)}));  // masked pixels are cleared
  EXPECT_TRUE(IsImageListsEqual(list.get(), source.get()));
  // The mask came along: the second image is transparent.
  TPaintDC dc(4, 4, RGB(0, 0, 255));
  CanvasPtr canvas(new TcxCanvas(dc.Dc));
  // The transparent image is drawn first. If it painted anything, the blue would be gone; the red
  // one then shows that drawing on this surface works at all.
  list->Draw(canvas.get(), 0, 0, 1);
  EXPECT_EQ(dc.At(1, 1), RGB(0, 0, 255));
  list->Draw(canvas.get(), 0, 0, 0);
  EXPECT_EQ(dc.At(1, 1), RGB(255, 0, 0));
  // From a list of ours: its entries, with their masks or mask colours.
  ListPtr own(new TcxImageList(nullptr, 4, 4));
  // The mask colour equals the colour of the second cell. After copying it must still be stored as
  // a colour, not turned into a mask bitmap.
  own->AddMaskedImage(Strip(2).get(), RGB(2, 0, 0));
  own->SetCompressData(true);
  ListPtr copy(new TcxImageList(nullptr));
  copy->Assign(own.get());
  EXPECT_TRUE(copy->GetCompressData());
  InfoPtr info(new TcxImageInfo);
  copy->GetImageInfo(1, info.get());
  EXPECT_EQ(info->GetMaskColor(), RGB(2, 0, 0));
  EXPECT_TRUE(IsImageListsEqual(copy.get(), own.get()));
  // The copy still held entries with a mask colour. The new source has entries with mask bitmaps
  // instead, so clNone shows that nothing of the earlier content was kept.
  copy->Assign(list.get());
  copy->GetImageInfo(1, info.get());
  EXPECT_EQ(info->GetMaskColor(), clNone);
  EXPECT_TRUE(IsImageListsEqual(copy.get(), list.get()));
  copy->Assign(nullptr);
  EXPECT_TRUE(InStep(copy.get(), {}));
}

TEST(TcxImageList, ThirtyTwoBitImagesKeepTheirAlpha) {
  ListPtr list(new TcxImageList(nullptr, 2, 1));
  std::unique_ptr<TcxBitmap32, orv::FreeDeleter> image(new TcxBitmap32(2, 1));
  // One half-transparent blue pixel, its colour already multiplied by the alpha, and one that is
  // fully transparent.
  TRGBColors pixels{orv::MakePixel(0, 0, 0x80, 0x80), orv::MakePixel(0, 0, 0, 0)};
  image->SetPixels(pixels);
  list->AddImage(image.get(), nullptr);
  BitmapPtr out(new TcxBitmap), mask(new TcxBitmap);
  list->GetImage(0, out.get(), mask.get());
  EXPECT_EQ(out->GetPixelFormat(), pf32bit);
  // The comparison includes alpha, so an image that came back with the right colours but opaque
  // would fail.
  EXPECT_EQ(ReadBitmapColors(out.get(), true), ReadBitmapColors(image.get(), true));
  EXPECT_EQ(mask->GetPixelFormat(), pf1bit);
  EXPECT_EQ(mask->GetWidth(), 2);
  // Drawn half blue over white.
  TPaintDC dc(2, 1);
  CanvasPtr canvas(new TcxCanvas(dc.Dc));
  list->Draw(canvas.get(), 0, 0, 0);
  // Over white, 255 * (255 - 128) / 255 leaves 127 of the background. Red and green end at 0x7F,
  // and blue at 0x80 + 0x7F = 0xFF.
  EXPECT_EQ(dc.At(0, 0), RGB(0x7F, 0x7F, 0xFF));
  EXPECT_EQ(dc.At(1, 0), RGB(255, 255, 255));
  // Through the platform's drawing entry: the same.
  TPaintDC viaPlatform(2, 1);
  std::unique_ptr<TCanvas, orv::FreeDeleter> platformCanvas(new TCanvas);
  platformCanvas->SetHandle(viaPlatform.Dc);
  // Called through the base class with a platform canvas, the way a control that knows just the
  // base type draws it.
  static_cast<TCustomImageList*>(list.get())->Draw(platformCanvas.get(), 0, 0, 0);
  EXPECT_EQ(viaPlatform.At(0, 0), dc.At(0, 0));
}

TEST(TcxImageList, DrawnDisabledThroughThePlatformEntryLooksAsDrawModeOne) {
  ListPtr list(new TcxImageList(nullptr, 8, 8));
  BitmapPtr plain(new TcxBitmap(8, 8, pf24bit));
  plain->GetCanvas()->FillRectWithColor({0, 0, 8, 8}, clFuchsia);
  plain->GetCanvas()->FillRectWithColor({1, 1, 6, 6}, RGB(200, 40, 40));
  list->AddMaskedImage(plain.get(), clFuchsia);
  TPaintDC viaPlatform(8, 8, RGB(212, 208, 200)), mode1(8, 8, RGB(212, 208, 200));
  std::unique_ptr<TCanvas, orv::FreeDeleter> canvas(new TCanvas);
  canvas->SetHandle(viaPlatform.Dc);
  // The last argument turns the enabled look off.
  static_cast<TCustomImageList*>(list.get())->Draw(canvas.get(), 0, 0, 0, false);
  DrawGlyphOrImage(mode1.Dc, {0, 0, 8, 8}, {0, 0, 8, 8}, nullptr, list.get(), 0, idmDisabled);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) ASSERT_EQ(viaPlatform.At(x, y), mode1.At(x, y)) << x << "," << y;
  // Two equal surfaces could also mean that both calls ignored the disabled state. This makes sure
  // that the red was changed.
  EXPECT_NE(mode1.At(2, 2), RGB(200, 40, 40));
  // Without alpha blending the platform draws it (here enabled, over the background).
  list->SetAlphaBlending(false);
  TPaintDC plainDraw(8, 8, RGB(0, 0, 255));
  CanvasPtr cxCanvas(new TcxCanvas(plainDraw.Dc));
  // The magenta corner must still show the blue background: without alpha blending the
  // transparency comes from the mask.
  list->Draw(cxCanvas.get(), {0, 0, 8, 8}, 0);
  EXPECT_EQ(plainDraw.At(0, 0), RGB(0, 0, 255));
  EXPECT_EQ(plainDraw.At(2, 2), RGB(200, 40, 40));
  // ... and stretched as a glyph that keeps the transparent area.
  TPaintDC stretched(16, 16, RGB(0, 0, 255));
  CanvasPtr stretchedCanvas(new TcxCanvas(stretched.Dc));
  // Stretched from 8 to 16, so every image pixel covers two by two: surface pixel 6, 6 comes from
  // image pixel 3, 3, which is red, and 0, 0 from the magenta corner.
  list->Draw(stretchedCanvas.get(), {0, 0, 16, 16}, 0, true);
  EXPECT_EQ(stretched.At(0, 0), RGB(0, 0, 255));
  EXPECT_EQ(stretched.At(6, 6), RGB(200, 40, 40));
}

TEST(ImageListUtilities, CopiesAndComparisons) {
  BitmapPtr source = Grid(8, 4);
  std::unique_ptr<TBitmap, orv::FreeDeleter> clone(CloneBitmap(source.get()));
  EXPECT_EQ(clone->GetWidth(), 8);
  EXPECT_EQ(clone->GetPixelFormat(), pf24bit);
  // The copy is a separate bitmap handle that belongs to the caller, so it is deleted below once
  // the pixels have been compared.
  HBITMAP copy = CopyImageHandle(source->GetHandle());
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, source->GetHandle());
  const orv::TSurface& a = *orv::GetBitmapSurface(copy);
  const orv::TSurface& b = *orv::GetBitmapSurface(source->GetHandle());
  ASSERT_EQ(a.Width(), 8);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 8; ++x) ASSERT_EQ(a.Pixel(x, y), b.Pixel(x, y));
  DeleteObject(copy);
  EXPECT_EQ(CopyImageHandle(nullptr), nullptr);
  BitmapPtr big(new TcxBitmap(16, 8, pf24bit));
  // The source is stretched over the larger bitmap, which keeps its size: pixel 15, 7 comes from
  // source pixel 7, 3, in the second cell. A copy at natural size would not reach that corner.
  CopyBitmapInto(big.get(), source.get());
  EXPECT_EQ(GetPixel(big->GetCanvas()->GetDCHandle(), 15, 7), RGB(0, 1, 9));
  // Lists are equal when their images and masks are.
  ListPtr one(new TcxImageList(nullptr, 4, 4)), two(new TcxImageList(nullptr, 4, 4));
  EXPECT_TRUE(IsImageListsEqual(one.get(), two.get()));
  one->AddImage(Strip(2).get(), nullptr);
  two->AddImage(Strip(2).get(), nullptr);
  EXPECT_TRUE(IsImageListsEqual(one.get(), two.get()));
  // Same images in another order: lists are compared index by index, not as sets.
  two->MoveImage(0, 1);
  EXPECT_FALSE(IsImageListsEqual(one.get(), two.get()));
  EXPECT_FALSE(IsImageListsEqual(one.get(), nullptr));
  // The platform's whole strips.
  BitmapPtr strip(new TcxBitmap), mask(new TcxBitmap);
  // An index of -1 asks for the whole bitmap behind the list rather than one image.
  EXPECT_TRUE(TcxImageList::GetPlatformImageInfo(one->GetHandle(), -1, mask.get(), strip.get()));
  // Rows have room for four images of 4 pixels, so the strip is 16 wide although the list holds
  // just two.
  EXPECT_EQ(strip->GetWidth(), 16);  // four images to a row
  EXPECT_EQ(mask->GetPixelFormat(), pf1bit);
  EXPECT_FALSE(TcxImageList::GetPlatformImageInfo(one->GetHandle(), 2, mask.get(), strip.get()));
}

// ---- Form descriptions ----

namespace {

std::string Hex(const std::string& bytes) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string text;
  // Taken as unsigned, so that a byte above 0x7F does not turn into a negative index into the
  // digits. Each byte gives two digits, high half first: byte 0x4D becomes 4D.
  for (unsigned char c : bytes) {
    text += kDigits[c >> 4];
    text += kDigits[c & 15];
  }
  return text;
}

// A list of a masked 24-bit image, a 32-bit image with alpha, an image with its own mask and a
// two-cell strip.
ListPtr SampleList() {
  ListPtr list(new TcxImageList(nullptr, 8, 8));
  list->SetName("Images");
  // A value other than the default zero, so that a round trip which lost it would be noticed.
  list->SetDesignInfo(0x00300040);
  BitmapPtr plain(new TcxBitmap(8, 8, pf24bit));
  plain->GetCanvas()->FillRectWithColor({0, 0, 8, 8}, clFuchsia);
  plain->GetCanvas()->FillRectWithColor({1, 1, 6, 6}, RGB(200, 40, 40));
  list->AddMaskedImage(plain.get(), clFuchsia);
  std::unique_ptr<TcxBitmap32, orv::FreeDeleter> alpha(new TcxBitmap32(8, 8, true));
  TRGBColors pixels(64, 0);
  // Alpha climbs from 0 to 252 and green from 0 to 189, so nearly every pixel has its own value
  // and green never exceeds alpha, as premultiplied colours require.
  for (int i = 0; i < 64; ++i) pixels[std::size_t(i)] = orv::MakePixel(0, i * 3, 0, i * 4);
  alpha->SetPixels(pixels);
  list->AddImage(alpha.get(), nullptr);
  BitmapPtr masked = Grid(8, 8);
  BitmapPtr mask(new TcxBitmap(8, 8, pf1bit));
  mask->GetCanvas()->FillRectWithColor({0, 0, 8, 8}, clBlack);
  // White marks the first three columns as transparent; the black ones remain visible.
  mask->GetCanvas()->FillRectWithColor({0, 0, 3, 8}, clWhite);
  list->AddImage(masked.get(), mask.get());
  // Cut into two cells, which makes five entries in all.
  list->AddImage(Grid(16, 8).get(), nullptr);
  return list;
}

void ExpectSameImages(TcxImageList* read, TcxImageList* written) {
  // The loop below indexes both lists by this count. A mismatch ends this helper, though not the
  // test that called it.
  ASSERT_EQ(read->GetImages()->GetCount(), written->GetImages()->GetCount());
  EXPECT_EQ(ImageList_GetImageCount(read->GetHandle()), read->GetImages()->GetCount());
  EXPECT_TRUE(IsImageListsEqual(read, written));
  // Two lists can look the same and still differ in what they store, so pixel format, alpha, mask
  // and mask colour are compared per entry. They decide what is written the next time.
  for (Integer i = 0; i < written->GetImages()->GetCount(); ++i) {
    TcxImageInfoItem* a = read->GetImages()->GetItem(i);
    TcxImageInfoItem* b = written->GetImages()->GetItem(i);
    EXPECT_EQ(a->GetImage()->GetPixelFormat(), b->GetImage()->GetPixelFormat()) << i;
    EXPECT_EQ(ReadBitmapColors(a->GetImage(), true), ReadBitmapColors(b->GetImage(), true)) << i;
    EXPECT_EQ(ReadBitmapColors(a->GetMask(), true), ReadBitmapColors(b->GetMask(), true)) << i;
    EXPECT_EQ(a->GetMaskColor(), b->GetMaskColor()) << i;
  }
}

}  // namespace

TEST(TcxImageListStreaming, AnEmptyListWritesNoImageInfo) {
  ListPtr list(new TcxImageList(nullptr, 8, 8));
  list->SetName("Images");
  const std::string text = orv::WriteComponentToText(list.get());
  EXPECT_NE(text.find("FormatVersion = 1"), std::string::npos) << text;
  EXPECT_NE(text.find("DesignInfo = 0"), std::string::npos) << text;
  EXPECT_EQ(text.find("ImageInfo"), std::string::npos) << text;
  EXPECT_EQ(text.find("Bitmap"), std::string::npos) << text;
  EXPECT_NE(text.find("Width = 8"), std::string::npos) << text;
}

TEST(TcxImageListStreaming, WritesItsOwnPublishedPropertiesOnly) {
  // Every published property away from its default: the description names these and no other
  // (the platform list's colour depth, growth and mask flag are the component's own business).
  ListPtr list(new TcxImageList(nullptr, 8, 6));
  list->SetName("Images");
  // Given a value of its own like the others, to show that it is missing from the text because it
  // is not published and not because it is at its default.
  list->SetAllocBy(9);
  list->SetBlendColor(clBlue);
  list->SetBkColor(clRed);
  list->SetCompressData(true);
  list->SetDrawingStyle(dsSelected);
  list->SetImageType(itMask);
  list->SetShareImages(true);
  list->AddImage(Grid(8, 6).get(), nullptr);
  const std::string text = orv::WriteComponentToText(list.get());
  // A list that shares its images leaves them to their owner: this one owns them after all.
  list->SetShareImages(false);
  std::vector<std::string> names;
  std::size_t at = 0;
  // Properties of the component stand at an indent of two blanks. After the line break and those
  // two blanks, a further blank means a line inside a value such as the entries, which is skipped;
  // otherwise the name runs up to the equals sign.
  while ((at = text.find("\n  ", at)) != std::string::npos) {
    at += 3;
    if (text[at] == ' ') continue;  // nested in a value
    names.push_back(text.substr(at, text.find(" =", at) - at));
  }
  // Sorted, so the test does not depend on the order in which the properties are written.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"BkColor", "BlendColor", "CompressData", "DesignInfo", "DrawingStyle",
                                             "FormatVersion", "Height", "ImageInfo", "ImageType", "ShareImages",
                                             "Width"}))
      << text;
  // Descriptions that carry them still read, and the list stays one of 32-bit images with masks.
  const std::string older = "object Images: TcxImageList\n  AllocBy = 4\n  ColorDepth = cd32Bit\n  Height = 4\n"
                            "  Masked = True\n  Width = 4\nend\n";
  std::unique_ptr<TComponent, orv::FreeDeleter> read(orv::CreateComponentFromText(older));
  // The cast in the next line is unchecked, so the type is made sure of here.
  ASSERT_NE(dynamic_cast<TcxImageList*>(read.get()), nullptr);
  EXPECT_EQ(ImageList_GetFlags(static_cast<TcxImageList*>(read.get())->GetHandle()), 0x21u);
}

TEST(TcxImageListStreaming, RoundTripsInTextAndTreeFormCompressedOrNot) {
  for (Boolean compress : {false, true}) {
    ListPtr list = SampleList();
    list->SetCompressData(compress);
    const std::string text = orv::WriteComponentToText(list.get());
    EXPECT_NE(text.find("ImageInfo = <"), std::string::npos);
    EXPECT_NE(text.find("Image.Data = {"), std::string::npos);
    // The mark of the compressed form must be in the text exactly when compression was asked for;
    // otherwise a flag that is stored but has no effect would pass.
    EXPECT_EQ(text.find("5844424D") != std::string::npos, bool(compress));  // "XDBM"
    EXPECT_EQ(text.find("Bitmap ="), std::string::npos);  // the platform strip is never written
    std::unique_ptr<TComponent, orv::FreeDeleter> fromText(orv::CreateComponentFromText(text));
    auto* read = dynamic_cast<TcxImageList*>(fromText.get());
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetFormatVersion(), 1);
    EXPECT_EQ(read->GetDesignInfo(), 0x00300040);
    EXPECT_EQ(read->GetWidth(), 8);
    EXPECT_EQ(read->GetCompressData(), compress);
    ExpectSameImages(read, list.get());
    // Writing the component just read must give the same text to the letter, which covers
    // properties that are not compared one by one above.
    EXPECT_EQ(orv::WriteComponentToText(read), text);
    // The description tree, without printing and parsing.
    TWriter writer;
    const orv::FormObject tree = writer.WriteRootComponent(list.get());
    TReader reader(tree);
    std::unique_ptr<TComponent, orv::FreeDeleter> fromTree(reader.ReadRootComponent(nullptr));
    // The same checks as for the text route, so a fault in printing or parsing can be told from
    // one in writing or reading the properties.
    ExpectSameImages(dynamic_cast<TcxImageList*>(fromTree.get()), list.get());
    // Drawn the same.
    TPaintDC a(32, 8), b(32, 8);
    CanvasPtr ca(new TcxCanvas(a.Dc)), cb(new TcxCanvas(b.Dc));
    // Four images of 8 pixels side by side fill the 32-pixel surfaces, one drawn from the original
    // and one from the list read back from text.
    for (int i = 0; i < 4; ++i) {
      list->Draw(ca.get(), 8 * i, 0, i);
      read->Draw(cb.get(), 8 * i, 0, i);
    }
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 32; ++x) ASSERT_EQ(a.At(x, y), b.At(x, y)) << x << "," << y;
  }
}

TEST(TcxImageListStreaming, ThePlatformsOwnStripRebuildsTheEntries) {
  PlatformListPtr old(new TImageList(nullptr, 4, 4));
  BitmapPtr strip = Grid(12, 4);
  // The mask colour is that of the middle cell, so the second of the three images becomes wholly
  // transparent.
  old->AddMasked(strip.get(), RGB(0, 1, 9));
  TStringStream data;
  old->WriteData(&data);
  // The description is put together by hand, since the component itself writes entries and no
  // Bitmap property.
  const std::string text = "object Images: TcxImageList\n  Height = 4\n  Width = 4\n  Bitmap = {" +
                           Hex(data.GetDataString()) + "}\nend\n";
  std::unique_ptr<TComponent, orv::FreeDeleter> component(orv::CreateComponentFromText(text));
  auto* list = static_cast<TcxImageList*>(component.get());
  // One entry per image, the second one's pixels masked away.
  EXPECT_TRUE(InStep(list, {RGB(0, 0, 9), RGB(0, 0, 0), RGB(0, 2, 9)}));
  EXPECT_EQ(ImageList_GetFlags(list->GetHandle()), 0x21u);
  InfoPtr info(new TcxImageInfo);
  list->GetImageInfo(1, info.get());
  // A platform list keeps a mask but not the colour it was made from, so the rebuilt entries are
  // 32-bit images with a one-bit mask and no mask colour.
  EXPECT_EQ(info->GetImage()->GetPixelFormat(), pf32bit);
  EXPECT_EQ(info->GetMask()->GetPixelFormat(), pf1bit);
  EXPECT_EQ(info->GetMaskColor(), clNone);
  EXPECT_EQ(GetPixel(info->GetMask()->GetCanvas()->GetDCHandle(), 1, 1), RGB(255, 255, 255));
  EXPECT_TRUE(IsImageListsEqual(list, old.get()));
  // Written again: the entries, not the strip.
  const std::string again = orv::WriteComponentToText(list);
  EXPECT_EQ(again.find("Bitmap"), std::string::npos);
  EXPECT_NE(again.find("ImageInfo"), std::string::npos);
}

TEST(TcxImageListStreaming, HostileStreamsAreRefused) {
  PlatformListPtr old(new TImageList(nullptr, 4, 4));
  old->Add(Grid(8, 4).get(), nullptr);
  TStringStream data;
  old->WriteData(&data);
  // An intact stream of two images, from which the damaged ones below are derived by cutting or
  // changing it in one place.
  const std::string good = data.GetDataString();
  auto withBitmap = [](const std::string& bytes) {
    return "object Images: TcxImageList\n  Bitmap = {" + Hex(bytes) + "}\nend\n";
  };
  // Works on a copy and overwrites two bytes, low byte first: 1000 is 0x03E8 and is stored as E8
  // 03.
  auto patchWord = [&](int offset, int value) {
    std::string bytes = good;
    bytes[std::size_t(offset)] = char(value & 0xFF);
    bytes[std::size_t(offset) + 1] = char((value >> 8) & 0xFF);
    return bytes;
  };
  const std::vector<std::string> hostile = {
      good.substr(0, 20),                // the header cut short
      good.substr(0, good.size() - 7),   // the strip cut short
      patchWord(4, 1000),                // more images than the strip holds
      patchWord(10, 30000),              // images wider than the strip
      patchWord(12, 30000),              // images taller than the strip
      "XX",
  };
  for (const std::string& bytes : hostile) {
    // A new list for every stream, so that what one failed reading left behind cannot influence
    // the next.
    std::unique_ptr<TcxImageList, orv::FreeDeleter> list(new TcxImageList(nullptr));
    EXPECT_THROW(orv::ReadComponentFromText(list.get(), withBitmap(bytes)), Exception) << Hex(bytes);
    // An exception may come halfway through, yet the two stores must still agree, because the list
    // can be used afterwards.
    EXPECT_EQ(ImageList_GetImageCount(list->GetHandle()), list->GetImages()->GetCount());
  }
  // Entries whose bitmap data breaks its own counts.
  ListPtr sample = SampleList();
  sample->SetCompressData(true);
  std::string text = orv::WriteComponentToText(sample.get());
  // Fourteen is the length of the text searched for, so this is the position of the first hex
  // digit of the first entry's image data.
  const std::size_t data0 = text.find("Image.Data = {") + 14;
  // Eight hex digits make the four length bytes. In the first string nothing follows them at all;
  // in the second the mark and two more bytes follow, six in all, fewer than the length promises.
  for (const std::string& broken : {std::string("FFFF0000"),                 // a length beyond the data
                                    std::string("10000000") + Hex("XDBM") + "0200"}) {  // a payload beyond it
    std::string bad = text;
    // Everything up to the closing brace is exchanged, so the text still parses and the error can
    // come only from the data inside.
    bad.replace(data0, bad.find('}', data0) - data0, broken);
    std::unique_ptr<TcxImageList, orv::FreeDeleter> list(new TcxImageList(nullptr));
    EXPECT_THROW(orv::ReadComponentFromText(list.get(), bad), Exception);
    // What was read stays consistent: as many platform images as entries.
    EXPECT_EQ(ImageList_GetImageCount(list->GetHandle()), list->GetImages()->GetCount());
  }
  // An entry without pixels holds no image.
  std::unique_ptr<TComponent, orv::FreeDeleter> empty(orv::CreateComponentFromText(
      "object Images: TcxImageList\n  ImageInfo = <\n    item\n      MaskColor = 0\n    end>\nend\n"));
  auto* list = static_cast<TcxImageList*>(empty.get());
  // The entry had a mask colour but no bitmap. It is dropped from the collection rather than kept
  // without a platform image, which would shift every later index.
  EXPECT_EQ(list->GetImages()->GetCount(), 0);
  EXPECT_EQ(list->GetCount(), 0);
}
