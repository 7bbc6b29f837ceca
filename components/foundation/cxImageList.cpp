/*
 * Keeps two stores of the same pictures in step: the platform image list, which drawing and
 * indexing use, and a collection of bitmap entries, which streaming uses. Additions go to the
 * platform list first and reach the entries only once it has accepted them; moves and deletions
 * follow the same order. When one store is loaded alone, the other is derived from it:
 * RebuildFromImageInfo goes from entries to platform list, SynchronizeImageInfo the other way.
 * Compound operations nest BeginUpdate and EndUpdate on one lock counter, so listeners are told at
 * the end rather than between steps. The free functions at the end compare lists, copy bitmaps and
 * rewire fields that refer to a list.
 */
#include "components/foundation/cxImageList.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/drawing/Gdi.h"
#include "platform/drawing/Surface.h"
#include "platform/forms/Filer.h"
#include "platform/forms/Published.h"
#include "platform/runtime/Streams.h"

namespace {

using BitmapPtr = std::unique_ptr<TcxBitmap, orv::FreeDeleter>;
using CanvasPtr = std::unique_ptr<TcxCanvas, orv::FreeDeleter>;

// The platform list of a TcxImageList: 32-bit colour with masks.
constexpr UINT kListFlags = ILC_COLOR32 | ILC_MASK;

// Copies the pixels of `area` of one surface to the top-left corner of another (both as large
// as needed; the platform keeps every pixel format as 32-bit pixels).
void CopyPixels(const orv::TSurface& from, const TRect& area, orv::TSurface& to) {
  // Only the source is offset by the area; rows and columns of the target start at 0. Nothing is
  // clipped here, so callers must pass an area that fits both surfaces.
  for (Integer y = 0; y < area.Height(); ++y)
    std::copy_n(from.Row(area.Top + y) + area.Left, area.Width(), to.Row(y));
}

// A copy of `area` of a bitmap (which lies inside it) in the bitmap's pixel format.
BitmapPtr CopyCell(TBitmap* source, const TRect& area) {
  BitmapPtr result(new TcxBitmap(area.Width(), area.Height(), source->GetPixelFormat()));
  const orv::TSurface* from = orv::GetBitmapSurface(source->GetHandle());
  orv::TSurface* to = orv::GetBitmapSurface(result->GetHandle());
  // Without a surface on either side the result keeps its size and format but receives no pixels.
  if (from && to) CopyPixels(*from, area, *to);
  return result;
}

// `area` of a platform strip into `dest`, in `pixelFormat`.
void CopyStripArea(HBITMAP strip, const TRect& area, TBitmap* dest, TPixelFormat pixelFormat) {
  // Format and size come before the surface is fetched, because setting either may replace the
  // bitmap behind the handle.
  dest->SetPixelFormat(pixelFormat);
  dest->SetSize(area.Width(), area.Height());
  const orv::TSurface* from = orv::GetBitmapSurface(strip);
  orv::TSurface* to = orv::GetBitmapSurface(dest->GetHandle());
  if (from && to) CopyPixels(*from, area, *to);
  // The pixels were written straight into the surface, so the bitmap has to be told that it
  // changed.
  dest->Changed(dest);
}

// The colour a masked add makes transparent: clDefault is the image's top-left pixel, as the
// platform takes it.
COLORREF ResolveMaskColor(TBitmap* image, TColor maskColor) {
  if (maskColor != clDefault) return ColorToRGB(maskColor);
  const orv::TSurface* s = orv::GetBitmapSurface(image->GetHandle());
  // The mask keeps the three colour bytes and drops the top one, since a COLORREF to compare with
  // carries no alpha. An image without pixels yields 0, which is black.
  return s && !s->IsEmpty() ? orv::PixelToColor(s->Pixel(0, 0)) & 0xFFFFFF : 0;
}

Boolean SameSize(TBitmap* a, TBitmap* b) {
  return a->GetWidth() == b->GetWidth() && a->GetHeight() == b->GetHeight();
}

}  // namespace

ORV_PUBLISH(TcxImageInfoItem) {
  using T = TcxImageInfoItem;
  p.Property("Image", &T::GetImage, &T::SetImage);
  p.Property("Mask", &T::GetMask, &T::SetMask);
  p.Property("MaskColor", &T::GetMaskColor, &T::SetMaskColor).Kind("TColor").Default(clNone);
}

// The images themselves are not published here: DefineProperties streams them as "ImageInfo".
ORV_PUBLISH(TcxImageList) {
  using T = TcxImageList;
  p.Property("BlendColor", &T::GetBlendColor, &T::SetBlendColor).Kind("TColor").Default(clNone);
  p.Property("BkColor", &T::GetBkColor, &T::SetBkColor).Kind("TColor").Default(clNone);
  p.Property("CompressData", &T::GetCompressData, &T::SetCompressData).Default(false);
  p.Property("DrawingStyle", &T::GetDrawingStyle, &T::SetDrawingStyle).Default(dsNormal);
  p.Property("Height", &T::GetHeight, &T::SetHeight).Default(16);
  p.Property("ImageType", &T::GetImageType, &T::SetImageType).Default(itImage);
  p.Property("ShareImages", &T::GetShareImages, &T::SetShareImages).Default(false);
  p.Property("Width", &T::GetWidth, &T::SetWidth).Default(16);
  p.Property("OnChange", &T::GetOnChange, &T::SetOnChange);
  // The platform list's growth, colour depth and mask flag are the component's own (always 32-bit
  // colour with masks): read from descriptions that carry them, never written.
  p.Property("AllocBy", &T::GetAllocBy, &T::SetAllocBy).Stored(false);
  p.Property("ColorDepth", &T::GetColorDepth, &T::SetColorDepth).Stored(false);
  p.Property("Masked", &T::GetMasked, &T::SetMasked).Stored(false);
}

// ---- TcxImageInfo ----

TcxImageInfo::TcxImageInfo() : FImage(new TcxBitmap), FMask(new TcxBitmap(0, 0, pf1bit)) {}

// Both bitmaps belong to this object for its whole life; the setters copy into them and never swap
// the pointers.
TcxImageInfo::~TcxImageInfo() {
  orv::Free(FImage);
  orv::Free(FMask);
}

void TcxImageInfo::Assign(TPersistent* source) {
  // Going through the setters copies pixels into the existing bitmaps, so source and target share
  // nothing afterwards. Any other kind of source is left to the base class.
  if (auto* info = dynamic_cast<TcxImageInfo*>(source)) {
    SetImage(info->FImage);
    SetMask(info->FMask);
    FMaskColor = info->FMaskColor;
    return;
  }
  inherited::Assign(source);
}

void TcxImageInfo::SetImage(TcxBitmap* value) { FImage->Assign(value); }
void TcxImageInfo::SetMask(TcxBitmap* value) { FMask->Assign(value); }

// ---- Items and the collection ----

TcxImageInfoItem::TcxImageInfoItem(TCollection* collection)
    : TCollectionItem(collection), FImageInfo(new TcxImageInfo) {
  // An entry created after the collection's flag was set must start with it, as the collection's
  // SetCompressData only reaches entries that already exist. The cast leaves items of another
  // collection, or of none, at the bitmaps' own setting.
  if (auto* owner = dynamic_cast<TcxImageInfoCollection*>(collection))
    SetCompressData(owner->GetCompressData());
}

TcxImageInfoItem::~TcxImageInfoItem() { orv::Free(FImageInfo); }

void TcxImageInfoItem::Assign(TPersistent* source) {
  if (auto* item = dynamic_cast<TcxImageInfoItem*>(source)) {
    FImageInfo->Assign(item->FImageInfo);
    return;
  }
  inherited::Assign(source);
}

Boolean TcxImageInfoItem::GetCompressData() const {
  return GetImage()->GetCompressData() && GetMask()->GetCompressData();
}

void TcxImageInfoItem::SetCompressData(Boolean value) {
  GetImage()->SetCompressData(value);
  GetMask()->SetCompressData(value);
}

TcxImageInfoCollection::TcxImageInfoCollection(TcxImageList* owner)
    : TOwnedCollection(owner, TcxImageInfoItem::StaticClass()) {}

void TcxImageInfoCollection::SetCompressData(Boolean value) {
  // An equal value returns early, so entries whose flag was set individually keep it unless the
  // collection's flag really changes.
  if (value == FCompressData) return;
  FCompressData = value;
  for (Integer i = 0; i < GetCount(); ++i) GetItem(i)->SetCompressData(value);
}

// ---- TcxImageList: creation ----

TcxImageList::TcxImageList(TComponent* owner) : TDragImageList(owner) { Initialize(); }

// The lower bound of 1 matters beyond drawing: the adding methods take bitmap sizes modulo the
// image width and height, which must not be zero.
TcxImageList::TcxImageList(TComponent* owner, Integer width, Integer height)
    : TDragImageList(owner, std::max(width, 1), std::max(height, 1)) {
  Initialize();
}

void TcxImageList::Initialize() {
  // FImages doubles as the "already initialized" mark, so a repeated call neither leaks the
  // collection nor resets the list.
  if (FImages) return;
  inherited::Initialize();
  FImages = new TcxImageInfoCollection(this);
  SetColorDepth(cd32Bit);
  SetMasked(true);
  // Requested last, so that the colour depth and mask flag are already set when the platform list
  // is asked for.
  GetHandle();
}

TcxImageList::~TcxImageList() { orv::Free(FImages); }

void TcxImageList::SetSize(Integer width, Integer height) {
  // Setting the current size again must return here, because the code below discards the images.
  if (width == GetWidth() && height == GetHeight()) return;
  BeginUpdate();
  try {
    inherited::SetSize(width, height);
    // The entries were cut for the old image size and have no counterpart in the resized platform
    // list.
    FImages->Clear();
  } catch (...) {
    EndUpdate(false);
    throw;
  }
  EndUpdate();
}

// ---- Adding ----

Integer TcxImageList::AddToPlatform(TcxBitmap* image, TcxBitmap* mask, Boolean masked,
                                    COLORREF maskColor, Boolean single) {
  HIMAGELIST handle = GetHandle();
  auto add = [&](TBitmap* part, TBitmap* partMask) {
    return masked ? ImageList_AddMasked(handle, part->GetHandle(), maskColor)
                  : ImageList_Add(handle, part->GetHandle(), partMask ? partMask->GetHandle() : nullptr);
  };
  const Integer cx = GetWidth(), cy = GetHeight();
  const Integer w = image->GetWidth(), h = image->GetHeight();
  // With 16 x 16 images, a 48 x 32 bitmap divides evenly and holds six cells; a 40 x 16 one does
  // not, as 40 % 16 is 8, and counts as one image.
  const Boolean cells = w % cx == 0 && h % cy == 0;
  // The platform takes every image across the bitmap's top row of cells; the entries count the
  // cells of every row, or one image when the size is no multiple of the image size. A bitmap of
  // several rows goes in row by row, also when it is one cell wide.
  const Boolean rows = cells && h != cy && !single;
  // The bitmap can go in whole when the platform would take the right number from it anyway: one
  // image if it is narrower than two cells, or one full row of cells. A 20 x 16 bitmap passes
  // here; a 40 x 16 one does not, since the platform would count two images in it.
  if (!rows && (w < 2 * cx || (cells && !single))) return add(image, mask);
  std::vector<TRect> parts;
  if (single || !cells) {
    // One image is wanted from a wider bitmap, so only its top-left cell is passed on. The minimum
    // keeps the area inside a bitmap lower than a cell: 40 x 10 gives 16 x 10.
    parts.push_back({0, 0, std::min(cx, w), std::min(cy, h)});
  } else {
    // Each part is a full row: 48 x 32 gives two strips of 48 x 16, added as images 0 to 2 and 3
    // to 5 of an empty list.
    for (Integer top = 0; top < h; top += cy) parts.push_back(MakeRectBounds(0, top, w, cy));
  }
  Integer first = -1;
  for (const TRect& part : parts) {
    BitmapPtr partImage = CopyCell(image, part);
    // The mask is cut with the same rectangle as the image, which is why callers have to make sure
    // that both have the same size.
    BitmapPtr partMask = mask ? CopyCell(mask, part) : nullptr;
    const Integer index = add(partImage.get(), partMask.get());
    if (index < 0) break;
    // Later rows land directly behind the first, so its index is enough to describe the whole
    // addition.
    if (first < 0) first = index;
  }
  return first;
}

// Creates one entry per image that AddToPlatform adds for the same bitmap, and in the same order:
// rows from top to bottom, cells from left to right. Both methods must go by the same division
// test, or indexes would stop matching between the two stores.
void TcxImageList::AddToImageInfo(TcxBitmap* image, TcxBitmap* mask, TColor maskColor) {
  const Integer cx = GetWidth(), cy = GetHeight();
  const Integer w = image->GetWidth(), h = image->GetHeight();
  auto add = [&](TcxBitmap* cellImage, TcxBitmap* cellMask) {
    auto* item = static_cast<TcxImageInfoItem*>(FImages->Add());
    item->SetImage(cellImage);
    // Without a mask the entry keeps the empty one it was constructed with, and its transparency
    // rests on the mask colour.
    if (cellMask) item->SetMask(cellMask);
    item->SetMaskColor(maskColor);
    item->GetImage()->Dormant();
  };
  // A bitmap of exactly one cell needs no cutting and takes the other branch. So does one of
  // uneven size, which is stored uncut: a 40 x 16 bitmap stays 40 x 16 in the entry, although the
  // platform list holds only its first 16 x 16.
  if (w % cx == 0 && h % cy == 0 && (w != cx || h != cy)) {
    for (Integer top = 0; top < h; top += cy)
      for (Integer left = 0; left < w; left += cx) {
        const TRect cell = MakeRectBounds(left, top, cx, cy);
        BitmapPtr cellImage = CopyCell(image, cell);
        BitmapPtr cellMask = mask ? CopyCell(mask, cell) : nullptr;
        add(cellImage.get(), cellMask.get());
      }
  } else {
    add(image, mask);
  }
}

Integer TcxImageList::AddImage(TcxBitmap* image, TcxBitmap* mask) {
  if (!HasGlyph(image)) return -1;
  // An empty mask counts as no mask, so the size comparison below applies to real masks only.
  if (!HasGlyph(mask)) mask = nullptr;
  // Mixing an image with a mask of another size would read one of them out of bounds.
  else if (!SameSize(image, mask)) return -1;
  const Integer index = AddToPlatform(image, mask, false, 0, false);
  // The entry records clNone because the mask alone carries the transparency.
  if (index >= 0 && !FSynchronizing) AddToImageInfo(image, mask, clNone);
  Change();
  return index;
}

Integer TcxImageList::AddMaskedImage(TcxBitmap* image, TColor maskColor) {
  // With no colour to key out this is a plain addition, and AddImage does its own checks and
  // notification.
  if (maskColor == clNone) return AddImage(image, nullptr);
  if (!HasGlyph(image)) return -1;
  Integer index = -1;
  BeginUpdate();
  try {
    const COLORREF color = ResolveMaskColor(image, maskColor);
    index = AddToPlatform(image, nullptr, true, color, false);
    // The entry stores the resolved colour, not clDefault. In a bitmap of several cells the colour
    // comes from the top-left pixel of the whole bitmap; with clDefault stored, a later rebuild
    // would take each cell's own corner pixel instead.
    if (index >= 0 && !FSynchronizing) AddToImageInfo(image, nullptr, TColor(color));
  } catch (...) {
    EndUpdate(false);
    throw;
  }
  EndUpdate();
  return index;
}

Integer TcxImageList::AddImageInfo(TcxImageInfo* imageInfo) {
  // A mask takes precedence: the mask colour of the source is then ignored, and the new entry gets
  // clNone.
  if (HasGlyph(imageInfo->GetMask())) return AddImage(imageInfo->GetImage(), imageInfo->GetMask());
  return AddMaskedImage(imageInfo->GetImage(), imageInfo->GetMaskColor());
}

// ---- Moving, deleting, inserting ----

void TcxImageList::MoveImage(Integer fromIndex, Integer toIndex) {
  const Integer count = GetCount();
  if (fromIndex == toIndex || fromIndex < 0 || toIndex < 0 || fromIndex >= count || toIndex >= count)
    return;
  BeginUpdate();
  try {
    inherited::Move(fromIndex, toIndex);
    // Guards the collection separately, as the range check above was made against the platform
    // list's count.
    if (fromIndex < FImages->GetCount() && toIndex < FImages->GetCount())
      FImages->GetItem(fromIndex)->SetIndex(toIndex);
  } catch (...) {
    EndUpdate(false);
    throw;
  }
  EndUpdate();
}

void TcxImageList::DeleteImage(Integer index) {
  // -1 has to pass this check because it means all images; it goes through even when the list is
  // already empty, and listeners are then notified as usual.
  if (index != -1 && (index < 0 || index >= GetCount())) return;
  BeginUpdate();
  try {
    inherited::Delete(index);
    if (index == -1) FImages->Clear();
    else if (index < FImages->GetCount()) FImages->Delete(index);
  } catch (...) {
    EndUpdate(false);
    throw;
  }
  EndUpdate();
}

void TcxImageList::InsertImage(Integer index, TcxBitmap* image, TcxBitmap* mask) {
  // An index equal to the count is valid and simply appends.
  if (index < 0 || index > GetCount()) return;
  BeginUpdate();
  try {
    const Integer first = GetCount();
    // The new images are appended, then moved into place one after another. With 5 images, index 1
    // and a bitmap of two cells, they arrive at 5 and 6; moving 5 to 1 shifts the old 1 to 4 up by
    // one and leaves 6 where it is, so 6 can then move to 2. The order within the bitmap is kept.
    if (AddImage(image, mask) >= 0)
      for (Integer k = 0; first + k < GetCount(); ++k) MoveImage(first + k, index + k);
  } catch (...) {
    EndUpdate(false);
    throw;
  }
  EndUpdate();
}

void TcxImageList::ReplaceImage(Integer index, TcxBitmap* image, TcxBitmap* mask) {
  if (index < 0 || index >= GetCount()) return;
  // An image that cannot be added leaves the old one in place rather than only deleting it.
  if (!HasGlyph(image) || (HasGlyph(mask) && !SameSize(image, mask))) return;
  BeginUpdate();
  try {
    // Afterwards the count is one lower, so even the last index is still accepted by InsertImage,
    // as equal to the count. A bitmap of several cells puts all of them in place of the one image.
    DeleteImage(index);
    InsertImage(index, image, mask);
  } catch (...) {
    EndUpdate(false);
    throw;
  }
  EndUpdate();
}

void TcxImageList::EndUpdate(Boolean notify) {
  // A surplus call is ignored; a negative counter would keep Change silent, since that fires at
  // exactly 0.
  if (FLockCount <= 0) return;
  --FLockCount;
  // Inside another lock this has no effect, because Change checks the counter again. Error paths
  // pass false: the lock must be released, but nobody is told of a half-done operation.
  if (notify) Change();
}

void TcxImageList::Change() {
  if (FLockCount == 0) inherited::Change();
}

// ---- Reading images ----

void TcxImageList::GetImage(Integer index, TcxBitmap* image, TcxBitmap* mask) {
  if (index < 0 || index >= GetCount()) return;
  // May be null when the collection is shorter than the platform list; the platform's copy then
  // serves for both image and mask.
  TcxImageInfoItem* item = index < FImages->GetCount() ? FImages->GetItem(index) : nullptr;
  if (item && item->GetImage()->GetPixelFormat() == pf32bit) {
    // The platform's copy lost nothing, but the entry keeps the alpha of pixels under the mask.
    if (image) image->Assign(item->GetImage());
    if (mask) {
      if (HasGlyph(item->GetMask())) mask->Assign(item->GetMask());
      else GetPlatformImageInfo(GetHandle(), index, mask, nullptr);
    }
  } else {
    GetPlatformImageInfo(GetHandle(), index, mask, image);
  }
  if (item) item->GetImage()->Dormant();
}

void TcxImageList::GetImageInfo(Integer index, TcxImageInfo* imageInfo) {
  if (index >= 0 && index < FImages->GetCount()) {
    imageInfo->Assign(FImages->GetItem(index)->GetImageInfo());
    return;
  }
  // The caller's object may still hold an earlier result, so all three parts are reset.
  imageInfo->GetImage()->SetSize(0, 0);
  imageInfo->GetMask()->SetSize(0, 0);
  imageInfo->SetMaskColor(clNone);
}

Boolean TcxImageList::GetPlatformImageInfo(HIMAGELIST handle, Integer index, TBitmap* mask, TBitmap* image) {
  IMAGEINFO info;
  // For -1 the query uses image 0, as its answer also names the strip bitmaps. An empty list
  // therefore returns false for -1 too.
  if (index < -1 || !ImageList_GetImageInfo(handle, std::max(index, 0), &info)) return false;
  // A single image uses the rectangle the platform reported; for -1 the rectangle spans the whole
  // strip, measured separately for image and mask.
  auto area = [&](HBITMAP strip) -> TRect {
    if (index >= 0) return info.rcImage;
    const orv::TSurface* s = orv::GetBitmapSurface(strip);
    return s ? TRect{0, 0, s->Width(), s->Height()} : TRect{};
  };
  if (image) CopyStripArea(info.hbmImage, area(info.hbmImage), image, pf32bit);
  if (mask) {
    if (info.hbmMask) {
      CopyStripArea(info.hbmMask, area(info.hbmMask), mask, pf1bit);
    } else {
      // A list without masks still resets the caller's mask, which may hold the previous image's
      // when the same bitmap is reused in a loop.
      mask->SetPixelFormat(pf1bit);
      mask->SetSize(0, 0);
    }
  }
  return true;
}

Integer TcxImageList::GetPlatformPixelFormat(HIMAGELIST handle) {
  IMAGEINFO info;
  BITMAP bm;
  // Image 0 is asked only for the handle of the strip, so an empty list gives 0.
  if (!ImageList_GetImageInfo(handle, 0, &info) || !GetObject(info.hbmImage, sizeof bm, &bm)) return 0;
  return bm.bmBitsPixel;
}

// ---- Drawing ----

void TcxImageList::Draw(TcxCanvas* canvas, const TRect& rect, Integer index, Boolean stretch,
                        Boolean smooth, Boolean enabled) {
  DrawImage(index, canvas, rect, ILD_NORMAL, stretch, smooth, enabled);
}

// Leads the platform's own drawing calls into DrawImage, so they get the same alpha blending. The
// rectangle has exactly the image size, so centring leaves x and y as they are.
void TcxImageList::DoDraw(Integer index, TCanvas* canvas, Integer x, Integer y, UINT style, bool enabled) {
  if (!canvas) return;
  CanvasPtr cxCanvas(new TcxCanvas(canvas));
  DrawImage(index, cxCanvas.get(), MakeRectBounds(x, y, GetWidth(), GetHeight()), style, false, false,
            enabled);
}

void TcxImageList::DrawImage(Integer index, TcxCanvas* canvas, const TRect& rect, UINT style,
                             Boolean stretch, Boolean smooth, Boolean enabled) {
  if (!canvas || index < 0 || index >= GetCount()) return;
  const Integer w = GetWidth(), h = GetHeight();
  // A rectangle of exactly the image size is not treated as stretching and so avoids the detour
  // over a temporary bitmap.
  const Boolean stretching = stretch && (rect.Width() != w || rect.Height() != h);
  const TRect dest = stretching ? rect : GetCenteredRect(rect, w, h);
  const TcxImageDrawMode mode = enabled ? idmNormal : idmDisabled;
  // In this branch the list and index are handed over directly, and `style` plays no part.
  if (FAlphaBlending) {
    DrawGlyphOrImage(canvas->GetDCHandle(), dest, rect, nullptr, this, index, mode, smooth, nullptr,
                     clNone, true);
  } else if (stretching) {
    // The platform's drawing over a key colour, stretched as a glyph that keys it out.
    BitmapPtr glyph(new TcxBitmap(w, h, pf24bit));
    glyph->GetCanvas()->FillRectWithColor(glyph->GetBoundsRect(), clFuchsia);
    // The image is drawn enabled here because `mode` applies the disabled look when the glyph is
    // drawn below. The qualified call is essential: a plain DoDraw would reach the override, which
    // leads back into this method.
    inherited::DoDraw(index, glyph->GetCanvas()->GetCanvas(), 0, 0, style, true);
    glyph->SetTransparentColor(clFuchsia);
    DrawGlyphOrImage(canvas->GetDCHandle(), dest, rect, glyph.get(), nullptr, -1, mode, smooth, nullptr,
                     clNone, true);
  } else if (TCanvas* platformCanvas = canvas->GetCanvas()) {
    inherited::DoDraw(index, platformCanvas, dest.Left, dest.Top, style, enabled);
  }
}

// ---- Assigning ----

void TcxImageList::Assign(TPersistent* source) {
  auto* list = dynamic_cast<TCustomImageList*>(source);
  // Assigning nullptr empties the list; size and other settings stay.
  if (!source) {
    ClearImages();
    return;
  }
  if (!list) {
    inherited::Assign(source);
    return;
  }
  // Without this return the list would delete its own images before reading them.
  if (list == this) return;
  BeginUpdate();
  try {
    // Size, colours and styles; the images are added again below, into a list of our own kind.
    inherited::Assign(source);
    // Drops the images that the inherited assignment may have brought, as they have no entries;
    // the qualified call touches the platform list alone.
    inherited::Delete(-1);
    FImages->Clear();
    SetColorDepth(cd32Bit);
    SetMasked(true);
    if (auto* cxList = dynamic_cast<TcxImageList*>(list)) {
      // Set before any entry is added, so that the new ones are created with the source's flag.
      SetCompressData(cxList->GetCompressData());
      for (Integer i = 0; i < cxList->FImages->GetCount(); ++i)
        AddImageInfo(cxList->FImages->GetItem(i)->GetImageInfo());
    } else {
      // One pair of bitmaps serves for every image; each pass overwrites both, and AddImage copies
      // them into the entries.
      BitmapPtr image(new TcxBitmap(0, 0, pf32bit)), mask(new TcxBitmap(0, 0, pf1bit));
      for (Integer i = 0; i < list->GetCount(); ++i) {
        GetPlatformImageInfo(list->GetHandle(), i, mask.get(), image.get());
        AddImage(image.get(), HasGlyph(mask.get()) ? mask.get() : nullptr);
      }
    }
  } catch (...) {
    EndUpdate(false);
    throw;
  }
  EndUpdate();
}

// ---- Streaming ----
//
// Written: "FormatVersion" (1), "DesignInfo" (the designer position) and "ImageInfo", the
// entries as a collection of items with "Image.Data" and "Mask.Data" (each the bitmap's data,
// or its "XDBM" compressed stream) and "MaskColor". Read as well: the platform list's own
// "Bitmap" of older descriptions, from which the entries are rebuilt.

void TcxImageList::DefineProperties(TFiler* filer) {
  // The platform's own "Bitmap" is read from older descriptions but never written.
  if (filer->InheritsFrom(TReader::StaticClass())) inherited::DefineProperties(filer);
  // The ancestor decides what is written: a list that inherits from another one stores only what
  // differs from it.
  TPersistent* ancestor = filer->GetAncestor();
  filer->DefineProperty("FormatVersion", TReaderProc(this, &TcxImageList::ReadFormatVersion),
                        TWriterProc(this, &TcxImageList::WriteFormatVersion), true);
  filer->DefineProperty("DesignInfo", TReaderProc(this, &TcxImageList::ReadDesignInfo),
                        TWriterProc(this, &TcxImageList::WriteDesignInfo), IsDesignInfoStored(ancestor));
  filer->DefineProperty("ImageInfo", TReaderProc(this, &TcxImageList::ReadImageInfo),
                        TWriterProc(this, &TcxImageList::WriteImageInfo), IsImageInfoStored(ancestor));
}

// Without an ancestor list the position is always written, even when it is 0.
Boolean TcxImageList::IsDesignInfoStored(TPersistent* ancestor) const {
  auto* list = dynamic_cast<TCustomImageList*>(ancestor);
  return !list || list->GetDesignInfo() != GetDesignInfo();
}

Boolean TcxImageList::IsImageInfoStored(TPersistent* ancestor) {
  // An emptied list differs from an ancestor with images and is therefore written, while without
  // an ancestor an empty list is left out.
  if (auto* list = dynamic_cast<TCustomImageList*>(ancestor)) return !IsImageListsEqual(this, list);
  return GetCount() > 0;
}

void TcxImageList::ReadFormatVersion(TReader* reader) { FFormatVersion = reader->ReadInteger(); }
void TcxImageList::WriteFormatVersion(TWriter* writer) { writer->WriteInteger(WrittenFormatVersion); }
void TcxImageList::ReadDesignInfo(TReader* reader) { SetDesignInfo(reader->ReadInteger()); }
void TcxImageList::WriteDesignInfo(TWriter* writer) { writer->WriteInteger(GetDesignInfo()); }

void TcxImageList::ReadImageInfo(TReader* reader) {
  BeginReadImageInfo();
  try {
    reader->ReadCollection(FImages);
  } catch (...) {
    // The entries read so far stay, and the platform list holds the same images.
    EndReadImageInfo();
    throw;
  }
  EndReadImageInfo();
}

void TcxImageList::WriteImageInfo(TWriter* writer) { writer->WriteCollection(FImages); }

// Takes a lock that only EndReadImageInfo releases, so the two must be called in pairs, also when
// reading fails in between.
void TcxImageList::BeginReadImageInfo() {
  BeginUpdate();
  FImages->Clear();
}

void TcxImageList::EndReadImageInfo() {
  try {
    RebuildFromImageInfo();
  } catch (...) {
    EndUpdate(false);
    throw;
  }
  EndUpdate();
}

void TcxImageList::RebuildFromImageInfo() {
  BeginUpdate();
  // Tells the adding methods that the entries already exist, so that images going into the
  // platform list do not create them a second time. It is cleared on both ways out.
  FSynchronizing = true;
  try {
    inherited::Delete(-1);
    // The index advances only past entries that are kept. With entries A, empty, B, the second is
    // deleted at i = 1, B moves down to 1 and is handled in the next pass.
    for (Integer i = 0; i < FImages->GetCount();) {
      TcxImageInfoItem* item = FImages->GetItem(i);
      TcxBitmap* image = item->GetImage();
      TcxBitmap* mask = HasGlyph(item->GetMask()) ? item->GetMask() : nullptr;
      // Each entry becomes exactly one platform image; an entry without pixels has none and
      // goes, and a mask of another size than its image is dropped.
      if (mask && !SameSize(image, mask)) {
        mask->SetSize(0, 0);
        mask = nullptr;
      }
      Integer added = -1;
      if (HasGlyph(image)) {
        // The mask colour counts only when no usable mask is left, including the case where a mask
        // of the wrong size was just dropped.
        const Boolean masked = !mask && item->GetMaskColor() != clNone;
        // The last argument asks for a single image: an entry read with a 32 x 16 bitmap in a 16 x
        // 16 list would otherwise add two and shift every later index.
        added = AddToPlatform(image, mask, masked,
                              masked ? ResolveMaskColor(image, item->GetMaskColor()) : 0, true);
      }
      if (added < 0) {
        FImages->Delete(i);
        continue;
      }
      image->Dormant();
      ++i;
    }
  } catch (...) {
    FSynchronizing = false;
    EndUpdate(false);
    throw;
  }
  FSynchronizing = false;
  // Stays silent because EndReadImageInfo holds an outer lock and notifies when it releases that.
  EndUpdate(false);
}

// Replaces every entry with a copy of the platform's image and mask. Mask colours of earlier
// entries are lost; the transparency they stood for is now in the mask bitmaps.
void TcxImageList::SynchronizeImageInfo() {
  FImages->BeginUpdate();
  try {
    FImages->Clear();
    const Integer count = GetCount();
    for (Integer i = 0; i < count; ++i) {
      auto* item = static_cast<TcxImageInfoItem*>(FImages->Add());
      // Fills the item's own bitmaps in place, with the image as 32-bit and the mask as 1-bit.
      GetPlatformImageInfo(GetHandle(), i, item->GetMask(), item->GetImage());
      item->SetMaskColor(clNone);
    }
  } catch (...) {
    FImages->EndUpdate();
    throw;
  }
  FImages->EndUpdate();
}

void TcxImageList::ReadData(TStream* stream) {
  BeginUpdate();
  try {
    inherited::ReadData(stream);
    // The list read keeps its images in a list of our own kind.
    if (!GetMasked()) SetMasked(true);
    else if (ImageList_GetFlags(GetHandle()) != kListFlags) RecreateHandle();
    // Must follow the adjustments above, so that the entries are copied from the list that stays
    // in use.
    SynchronizeImageInfo();
  } catch (...) {
    EndUpdate(false);
    throw;
  }
  EndUpdate();
}

// ---- Utilities ----

void CopyBitmapInto(TcxBitmap* dest, TcxBitmap* source) {
  // Sizes may differ: the whole source is scaled to fill the destination, which keeps its own
  // size.
  StretchBlt(dest->GetCanvas()->GetDCHandle(), 0, 0, dest->GetWidth(), dest->GetHeight(),
             source->GetCanvas()->GetDCHandle(), 0, 0, source->GetWidth(), source->GetHeight(), SRCCOPY);
  dest->Changed();
}

TBitmap* CloneBitmap(TBitmap* bitmap) {
  auto* result = new TBitmap;
  result->Assign(bitmap);
  return result;
}

HBITMAP CopyImageHandle(HBITMAP bitmap) {
  BITMAP bm;
  if (!bitmap || !GetObject(bitmap, sizeof bm, &bm)) return nullptr;
  const orv::TSurface* from = orv::GetBitmapSurface(bitmap);
  if (!from) return nullptr;
  HBITMAP copy;
  if (bm.bmBitsPixel == 32) {
    // A DIB section again, so that its bits stay reachable.
    BITMAPINFO info{};
    info.bmiHeader.biWidth = bm.bmWidth;
    info.bmiHeader.biHeight = bm.bmHeight;
    info.bmiHeader.biBitCount = 32;
    copy = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, nullptr, nullptr, 0);
  } else {
    copy = CreateBitmap(bm.bmWidth, bm.bmHeight, bm.bmPlanes, bm.bmBitsPixel, nullptr);
  }
  orv::TSurface* to = copy ? orv::GetBitmapSurface(copy) : nullptr;
  // A copy whose pixels cannot be reached is of no use, so it is deleted here instead of being
  // left to a caller who only sees nullptr.
  if (!to) {
    if (copy) DeleteObject(copy);
    return nullptr;
  }
  // The smaller of both sizes limits the copy, so neither surface is read or written past its
  // edge.
  CopyPixels(*from, {0, 0, std::min(from->Width(), to->Width()), std::min(from->Height(), to->Height())}, *to);
  return copy;
}

Boolean IsImageListsEqual(TCustomImageList* list1, TCustomImageList* list2) {
  // Two null lists are equal, a null and a real one are not, even if the real one is empty.
  if (!list1 || !list2) return list1 == list2;
  if (list1 == list2) return true;
  const Integer count = list1->GetCount();
  if (count != list2->GetCount()) return false;
  // Comes before the size comparison on purpose of the result: two empty lists are equal whatever
  // their image sizes.
  if (count == 0) return true;
  if (list1->GetWidth() != list2->GetWidth() || list1->GetHeight() != list2->GetHeight()) return false;
  auto cell = [](HBITMAP strip, const TRect& r, Integer y) -> const orv::TPixel* {
    return orv::GetBitmapSurface(strip)->Row(r.Top + y) + r.Left;
  };
  for (Integer i = 0; i < count; ++i) {
    IMAGEINFO a, b;
    if (!ImageList_GetImageInfo(list1->GetHandle(), i, &a) || !ImageList_GetImageInfo(list2->GetHandle(), i, &b))
      return false;
    // The negations compare only whether a mask exists, as the handles themselves differ between
    // lists.
    if (!a.hbmMask != !b.hbmMask) return false;
    for (Integer y = 0; y < a.rcImage.Height(); ++y) {
      const Integer w = a.rcImage.Width();
      if (!std::equal(cell(a.hbmImage, a.rcImage, y), cell(a.hbmImage, a.rcImage, y) + w,
                      cell(b.hbmImage, b.rcImage, y)))
        return false;
      // The mask strip is laid out like the image strip, so the image's rectangle locates the mask
      // cell as well.
      if (a.hbmMask && !std::equal(cell(a.hbmMask, a.rcImage, y), cell(a.hbmMask, a.rcImage, y) + w,
                                   cell(b.hbmMask, b.rcImage, y)))
        return false;
    }
  }
  return true;
}

Integer GetImageCount(TBitmap* bitmap, Integer width, Integer height) {
  // Rejecting sizes of 0 here also protects the divisions below.
  if (!bitmap || width <= 0 || height <= 0) return 1;
  const Integer w = bitmap->GetWidth(), h = bitmap->GetHeight();
  if (w % width != 0 || h % height != 0) return 1;
  // A 64 x 32 bitmap with 16 x 16 images gives 4 x 2 = 8, a 60 x 32 one has already returned 1,
  // and an empty 0 x 0 bitmap gives 0.
  return (w / width) * (h / height);
}

void AssignImageListField(TCustomImageList* newList, TCustomImageList*& field, TChangeLink* changeLink,
                          TComponent* owner) {
  if (newList == field) return;
  // The old list is released completely before the field changes, so it keeps no link to an owner
  // that no longer refers to it.
  if (field) {
    if (owner) field->RemoveFreeNotification(owner);
    field->UnRegisterChanges(changeLink);
  }
  field = newList;
  if (field) {
    field->RegisterChanges(changeLink);
    if (owner) field->FreeNotification(owner);
  }
  // Fired last, when the field already holds the new list, so a handler that reads the field sees
  // the new value. It also fires when the list was set to nullptr.
  if (changeLink) changeLink->Change();
}
