/*
 * Holds pictures as arrays of 32-bit pixels, top row first, with colours premultiplied by alpha,
 * and converts them from and to bitmaps, streams and device contexts. TdxGPImage owns the pixels;
 * TdxPNGImage is the graphic class around it, owning one such image or none and announcing each
 * replacement through Changed. Loading goes from TdxPNGImage through CreateFromStream to
 * AssignStream, which sends bitmap files through TBitmap and everything else to the decoders.
 * FHasBits records which way the pixels came, and MixWith depends on it. A static object at the
 * end registers the graphic class for PNG at program start and withdraws it at exit.
 */
#include "components/foundation/dxGDIPlusClasses.h"

#include <cmath>
#include <cstring>
#include <memory>

#include "platform/controls/PngImage.h"
#include "platform/drawing/Gdi.h"
#include "platform/runtime/Exceptions.h"
#include "platform/runtime/Streams.h"

namespace {

using TBitmapPtr = std::unique_ptr<TBitmap, orv::FreeDeleter>;
using TImagePtr = std::unique_ptr<TdxGPImage, orv::FreeDeleter>;

// Holds the class that new images get by default; returned by reference so that SetGPImageClass
// can replace it.
TdxGPImageClass& ImageClass() {
  static TdxGPImageClass imageClass = TdxGPImage::StaticClass();
  return imageClass;
}

TdxGPImage* NewImage(TdxGPImageClass imageClass) {
  return (imageClass ? imageClass : ImageClass()).Create();
}

// Scales each colour by alpha with rounding: 100 at alpha 128 gives (12800 + 127) / 255 = 50.
// Alpha 0 turns the whole pixel into 0, so its colour is lost.
Cardinal Premultiply(Cardinal p) {
  const Cardinal a = p >> 24;
  if (a == 255) return p;
  auto mul = [a](Cardinal c) { return (c * a + 127) / 255; };
  return (a << 24) | (mul((p >> 16) & 0xFF) << 16) | (mul((p >> 8) & 0xFF) << 8) | mul(p & 0xFF);
}

// The way back: 50 at alpha 128 gives (12750 + 64) / 128 = 100. Alpha 0 is answered early because
// it would divide by zero, and the limit of 255 catches colours larger than their alpha, which
// would otherwise spill into the next channel.
Cardinal Unpremultiply(Cardinal p) {
  const Cardinal a = p >> 24;
  if (a == 255) return p;
  if (a == 0) return 0;
  auto div = [a](Cardinal c) { return std::min<Cardinal>(255, (c * 255 + a / 2) / a); };
  return (a << 24) | (div((p >> 16) & 0xFF) << 16) | (div((p >> 8) & 0xFF) << 8) | div(p & 0xFF);
}

// A 32-bit bitmap with the pixels, top row first.
TBitmap* BitmapOfPixels(Integer width, Integer height, const TdxRGBColors& pixels) {
  // Held by a smart pointer until the end, so an exception on the way frees it; after release the
  // caller owns it.
  TBitmapPtr bitmap(new TBitmap);
  bitmap->SetPixelFormat(pf32bit);
  bitmap->SetSize(width, height);
  for (Integer y = 0; y < height; ++y)
    std::memcpy(bitmap->ScanLine(y), pixels.data() + std::size_t(y) * std::size_t(width),
                std::size_t(width) * 4);
  bitmap->Changed(bitmap.get());
  return bitmap.release();
}

// The header of a top-down 32-bit device-independent bitmap.
BITMAPINFO TopDown32BitInfo(Integer width, Integer height) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  // A negative height means that the first row in memory is the top one, the order the pixel
  // arrays use.
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  return info;
}

// The size is tested first, so data shorter than the signature, or none at all, is never read.
Boolean IsPngSignature(const Byte* data, std::size_t size) {
  return size >= 8 && std::memcmp(data, "\x89PNG\r\n\x1A\n", 8) == 0;
}

}  // namespace

TdxGPImageClass GetGPImageClass() { return ImageClass(); }
void SetGPImageClass(TdxGPImageClass value) {
  ImageClass() = value ? value : TdxGPImageClass(TdxGPImage::StaticClass());
}

// Replaces whatever colors held with width times height pixels. The alpha byte is whatever the
// bitmap delivers, so the caller decides whether it counts.
void GetBitmapColors(TBitmap* bitmap, TdxRGBColors& colors) {
  const Integer w = bitmap->GetWidth(), h = bitmap->GetHeight();
  colors.assign(std::size_t(w) * std::size_t(h), 0);
  // An empty bitmap ends here with an empty array, before any device context is made.
  if (w <= 0 || h <= 0) return;
  BITMAPINFO info = TopDown32BitInfo(w, h);
  HDC screen = orv::CreateScreenDC();
  const int lines = GetDIBits(screen, bitmap->GetHandle(), 0, UINT(h), colors.data(), &info,
                              DIB_RGB_COLORS);
  DeleteDC(screen);
  // When GetDIBits did not deliver every row, the rows are copied directly. That works only for
  // 32-bit bitmaps, whose four bytes per pixel match the array's elements; for other formats the
  // array stays as it is.
  if (lines == h || bitmap->GetPixelFormat() != pf32bit) return;
  for (Integer y = 0; y < h; ++y)
    std::memcpy(colors.data() + std::size_t(y) * std::size_t(w), bitmap->ScanLine(y),
                std::size_t(w) * 4);
}

// ---- TdxGPImage -----------------------------------------------------------------------------------

TdxGPImage* TdxGPImage::CreateFromBitmap(TBitmap* bitmap, TdxGPImageClass imageClass) {
  // The smart pointer frees the new image if the assignment throws; the caller owns the result.
  // The two functions below work the same way.
  TImagePtr image(NewImage(imageClass));
  image->AssignBitmap(bitmap);
  return image.release();
}

TdxGPImage* TdxGPImage::CreateFromBits(Integer width, Integer height, const TdxRGBColors& bits,
                                       Boolean hasAlpha, TdxGPImageClass imageClass) {
  TImagePtr image(NewImage(imageClass));
  image->AssignBits(width, height, bits, hasAlpha);
  return image.release();
}

TdxGPImage* TdxGPImage::CreateFromStream(TStream* stream, TdxGPImageClass imageClass) {
  TImagePtr image(NewImage(imageClass));
  image->AssignStream(stream);
  return image.release();
}

// Checks nothing: the callers must pass exactly width times height pixels, already premultiplied.
void TdxGPImage::SetPixels(Integer width, Integer height, TdxRGBColors pixels, Boolean hasBits) {
  FWidth = width;
  FHeight = height;
  FPixels = std::move(pixels);
  FHasBits = hasBits;
}

// Only a 32-bit bitmap keeps its alpha bytes, and its colours are taken as already premultiplied.
// Any other format becomes opaque: 0x00112233 turns into 0xFF112233.
void TdxGPImage::AssignBitmap(TBitmap* bitmap) {
  EnsurePngEncoderClsid();
  TdxRGBColors colors;
  GetBitmapColors(bitmap, colors);
  AssignBits(bitmap->GetWidth(), bitmap->GetHeight(), colors,
             bitmap->GetPixelFormat() == pf32bit);
}

void TdxGPImage::AssignBits(Integer width, Integer height, const TdxRGBColors& bits,
                            Boolean hasAlpha) {
  // The negative tests must come first, since a negative size would become a huge number in the
  // conversion. Surplus pixels are allowed and dropped: a 2 by 2 image given 6 takes the first 4.
  if (width < 0 || height < 0 || bits.size() < std::size_t(width) * std::size_t(height))
    CheckGdiPlusStatus(2);  // an invalid parameter
  TdxRGBColors pixels(bits.begin(), bits.begin() + std::ptrdiff_t(width) * height);
  if (!hasAlpha)
    for (Cardinal& p : pixels) p |= 0xFF000000u;
  SetPixels(width, height, std::move(pixels), true);
}

// With 13 bytes or fewer left, nothing is read and the image stays as it was. Otherwise 14 bytes,
// the length of a bitmap file header, are read and stepped back over, so the chosen reader sees
// the data from its start. A bitmap file ends in AssignBits and can be mixed later; other formats
// cannot.
void TdxGPImage::AssignStream(TStream* stream) {
  const Int64 remaining = stream->GetSize() - stream->GetPosition();
  if (remaining <= 13) return;
  Byte head[14];
  stream->ReadBuffer(head, 14);
  stream->Seek(-14, soCurrent);
  if (head[0] == 'B' && head[1] == 'M') {
    TBitmapPtr bitmap(new TBitmap);
    bitmap->LoadFromStream(stream);
    AssignBitmap(bitmap.get());
  } else {
    LoadFromStream(stream);
  }
}

void TdxGPImage::LoadFromStream(TStream* stream) {
  // The rest of the stream, decoded by the platform's graphics; data no decoder takes is a
  // failed image operation.
  const Int64 remaining = stream->GetSize() - stream->GetPosition();
  // Decoding works on a copy of the remaining bytes, so the decoders start at position 0 whatever
  // came before in the stream.
  std::unique_ptr<TMemoryStream, orv::FreeDeleter> data(new TMemoryStream);
  if (remaining > 0) data->CopyFrom(stream, remaining);
  data->SetPosition(0);
  const auto* bytes = static_cast<const Byte*>(data->GetMemory());
  // In both branches SetPixels comes last, so a decoding failure leaves the previous pixels in
  // place. The two exceptions caught below become the same failed-operation error; others pass
  // through unchanged.
  try {
    if (IsPngSignature(bytes, std::size_t(data->GetSize()))) {
      std::unique_ptr<TPngImage, orv::FreeDeleter> png(new TPngImage);
      png->LoadFromStream(data.get());
      TBitmap* straight = png->GetBitmap();
      TdxRGBColors pixels;
      GetBitmapColors(straight, pixels);
      // PNG stores colours that are not multiplied by alpha, while the pixel array holds them
      // multiplied.
      for (Cardinal& p : pixels) p = Premultiply(p);
      SetPixels(straight->GetWidth(), straight->GetHeight(), std::move(pixels), false);
      return;
    }
    std::unique_ptr<TPicture, orv::FreeDeleter> picture(new TPicture);
    picture->LoadFromStream(data.get());
    TGraphic* graphic = picture->GetGraphic();
    if (!graphic || graphic->GetEmpty()) CheckGdiPlusStatus(2);
    TBitmapPtr bitmap(new TBitmap);
    // Drawing onto a 24-bit bitmap flattens the graphic, so no alpha survives and every pixel is
    // marked opaque afterwards.
    bitmap->SetPixelFormat(pf24bit);
    bitmap->SetSize(graphic->GetWidth(), graphic->GetHeight());
    bitmap->GetCanvas()->Draw(0, 0, graphic);
    TdxRGBColors pixels;
    GetBitmapColors(bitmap.get(), pixels);
    for (Cardinal& p : pixels) p |= 0xFF000000u;
    SetPixels(bitmap->GetWidth(), bitmap->GetHeight(), std::move(pixels), false);
  } catch (const EInvalidGraphic&) {
    CheckGdiPlusStatus(2);
  } catch (const EReadError&) {
    CheckGdiPlusStatus(2);
  }
}

// Passing true for the alpha keeps the pixels unchanged. The second branch exists because
// AssignBits would set FHasBits, and a copy of a decoded picture must keep it false.
TdxGPImage* TdxGPImage::Clone() const {
  if (FHasBits) return CreateFromBits(FWidth, FHeight, FPixels, true);
  TImagePtr image(NewImage(nullptr));
  image->SetPixels(FWidth, FHeight, FPixels, false);
  return image.release();
}

// Blends all four channels, alpha included: alpha 0 gives this image, 255 the other, and with
// alpha 51 the values 100 and 200 give 0.8 * 100 + 0.2 * 200 = 120. Returns nullptr when this
// image has no bits or the sizes differ, so the result must be tested; the caller owns it.
TdxGPImage* TdxGPImage::MixWith(const TdxGPImage* other, Byte alpha) const {
  if (!FHasBits || !other || other->FWidth != FWidth || other->FHeight != FHeight) return nullptr;
  const double a = alpha / 255.0;
  TdxRGBColors result(FPixels.size());
  for (std::size_t i = 0; i < FPixels.size(); ++i) {
    Cardinal mixed = 0;
    for (Integer shift = 0; shift < 32; shift += 8) {
      const double b = (FPixels[i] >> shift) & 0xFF, b2 = (other->FPixels[i] >> shift) & 0xFF;
      mixed |= Cardinal(std::nearbyint((1 - a) * b + a * b2)) << shift;
    }
    result[i] = mixed;
  }
  return CreateFromBits(FWidth, FHeight, result, true);
}

// Writes PNG whatever format the picture came from, undoing the premultiplication first. An empty
// image raises instead of writing nothing.
void TdxGPImage::SaveToStream(TStream* stream) const {
  if (IsEmpty()) CheckGdiPlusStatus(2);
  TdxRGBColors straight(FPixels.size());
  for (std::size_t i = 0; i < FPixels.size(); ++i) straight[i] = Unpremultiply(FPixels[i]);
  TBitmapPtr bitmap(BitmapOfPixels(FWidth, FHeight, straight));
  std::unique_ptr<TPngImage, orv::FreeDeleter> png(new TPngImage);
  png->Assign(bitmap.get());
  png->SaveToStream(stream);
}

void TdxGPImage::DrawOnDC(HDC dc, const TRect& dest) const {
  DrawOnDC(dc, dest, {0, 0, FWidth, FHeight});
}

// Copies the pixels into a temporary bitmap on every call and lets AlphaBlend stretch and blend
// it. Nothing happens for an empty image, a null context or a target wholly outside the clipping
// region.
void TdxGPImage::DrawOnDC(HDC dc, const TRect& dest, const TRect& source) const {
  if (IsEmpty() || !dc || !RectVisible(dc, &dest)) return;
  const TRect src = source;
  BITMAPINFO info = TopDown32BitInfo(FWidth, FHeight);
  void* bits = nullptr;
  HBITMAP section = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!section) return;
  std::memcpy(bits, FPixels.data(), FPixels.size() * 4);
  HDC memory = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(memory, section);
  // AC_SRC_ALPHA expects premultiplied colours and a constant alpha of 255 adds no further fading:
  // 50 at alpha 128 over 200 gives 50 + 200 * 127 / 255, about 150.
  BLENDFUNCTION blend{};
  blend.BlendOp = AC_SRC_OVER;
  blend.SourceConstantAlpha = 255;
  blend.AlphaFormat = AC_SRC_ALPHA;
  AlphaBlend(dc, dest.Left, dest.Top, dest.Width(), dest.Height(), memory, src.Left, src.Top,
             src.Width(), src.Height(), blend);
  // The old bitmap goes back first, because a bitmap still selected into a context cannot be
  // deleted.
  SelectObject(memory, old);
  DeleteDC(memory);
  DeleteObject(section);
}

// ---- TdxPNGImage ----------------------------------------------------------------------------------

TdxPNGImage::TdxPNGImage() = default;

TdxPNGImage::~TdxPNGImage() { orv::Free(FImage); }

// Takes ownership of the value and frees the previous image. The test for the same pointer keeps
// it from freeing the image it is about to hold. It does not announce the change; the callers call
// Changed.
void TdxPNGImage::SetImage(TdxGPImage* value) {
  if (value == FImage) return;
  orv::Free(FImage);
  FImage = value;
}

void TdxPNGImage::Assign(TPersistent* source) {
  if (auto* bitmap = dynamic_cast<TBitmap*>(source)) {
    // Called only for its attempt to load the library; the answer is not used, as the conversion
    // works without it.
    IsGdiPlusAvailable();
    SetImage(TdxGPImage::CreateFromBitmap(bitmap));
    Changed(this);
  } else if (auto* png = dynamic_cast<TdxPNGImage*>(source)) {
    if (png == this) return;
    // The image is cloned because each picture frees its own; a source without an image empties
    // this one.
    SetImage(png->FImage ? png->FImage->Clone() : nullptr);
    Changed(this);
  } else {
    inherited::Assign(source);
  }
}

void TdxPNGImage::AssignTo(TPersistent* dest) {
  if (auto* png = dynamic_cast<TdxPNGImage*>(dest)) {
    png->Assign(this);
  } else if (auto* bitmap = dynamic_cast<TBitmap*>(dest)) {
    TBitmapPtr temporary(CreateBitmap());
    bitmap->Assign(temporary.get());
  } else {
    inherited::AssignTo(dest);
  }
}

// The flag is reset before the inherited call, so whoever that call notifies already sees it
// cleared.
void TdxPNGImage::Changed(TObject* sender) {
  FIsAlphaUsed = false;
  inherited::Changed(sender);
}

void TdxPNGImage::Draw(TCanvas* canvas, const TRect& rect) {
  DrawOnDC(canvas->GetHandle(), rect, {0, 0, GetWidth(), GetHeight()});
}

bool TdxPNGImage::GetEmpty() const { return GetWidth() < 1 || GetHeight() < 1; }
Integer TdxPNGImage::GetHeight() const { return FImage ? FImage->GetHeight() : 0; }
Integer TdxPNGImage::GetWidth() const { return FImage ? FImage->GetWidth() : 0; }

// A stream with nothing left empties the picture and still counts as a change. The new image is
// complete before the old one is freed, so a failed load keeps the old picture.
void TdxPNGImage::LoadFromStream(TStream* stream) {
  if (stream->GetSize() - stream->GetPosition() <= 0)
    SetImage(nullptr);
  else
    SetImage(TdxGPImage::CreateFromStream(stream));
  Changed(this);
}

void TdxPNGImage::SaveToStream(TStream* stream) {
  if (!FImage) return;
  // Encoded into memory first, so a failure while encoding writes nothing to the caller's stream.
  std::unique_ptr<TMemoryStream, orv::FreeDeleter> memory(new TMemoryStream);
  FImage->SaveToStream(memory.get());
  memory->SetPosition(0);
  stream->CopyFrom(memory.get(), memory->GetSize());
}

void TdxPNGImage::LoadFromClipboardFormat(Word format, HANDLE data, HPALETTE palette) {
  TBitmapPtr bitmap(new TBitmap);
  bitmap->SetPixelFormat(pf32bit);
  bitmap->LoadFromClipboardFormat(format, data, palette);
  AssignFromPersistent(bitmap.get());
}

void TdxPNGImage::SaveToClipboardFormat(Word& format, HANDLE& data, HPALETTE& palette) {
  TBitmapPtr bitmap(new TBitmap);
  bitmap->SetSize(GetWidth(), GetHeight());
  // Draw blends with what is already there, so the white ground decides how transparent parts look
  // on the clipboard.
  bitmap->GetCanvas()->GetBrush()->SetColor(clWhite);
  bitmap->GetCanvas()->FillRect({0, 0, GetWidth(), GetHeight()});
  Draw(bitmap->GetCanvas(), {0, 0, GetWidth(), GetHeight()});
  bitmap->SaveToClipboardFormat(format, data, palette);
}

// Two pictures of equal size with no area count as the same, also when neither has an image.
// Otherwise every pixel must match in all four bytes, so a difference in alpha alone makes them
// different.
Boolean TdxPNGImage::HasSameContent(TdxPNGImage* other) {
  if (!other || GetWidth() != other->GetWidth() || GetHeight() != other->GetHeight()) return false;
  if (GetEmpty() || other->GetEmpty()) return true;
  TBitmapPtr mine(CreateBitmap()), theirs(other->CreateBitmap());
  TdxRGBColors a, b;
  GetBitmapColors(mine.get(), a);
  GetBitmapColors(theirs.get(), b);
  return a == b;
}

// Never returns nullptr: without an image the result is a 32-bit bitmap with no size set. The
// caller frees it. The colours stay as the image holds them, premultiplied.
TBitmap* TdxPNGImage::CreateBitmap() {
  if (!FImage) {
    TBitmapPtr bitmap(new TBitmap);
    bitmap->SetPixelFormat(pf32bit);
    return bitmap.release();
  }
  return BitmapOfPixels(FImage->GetWidth(), FImage->GetHeight(), FImage->GetPixels());
}

void TdxPNGImage::AssignFromPersistent(TPersistent* source) {
  auto* bitmap = dynamic_cast<TBitmap*>(source);
  if (!bitmap) {
    // Anything else goes through a bitmap of its own.
    TBitmapPtr temporary(new TBitmap);
    temporary->Assign(source);
    SetImage(TdxGPImage::CreateFromBitmap(temporary.get()));
  } else {
    SetImage(TdxGPImage::CreateFromBitmap(bitmap));
  }
  Changed(this);
}

void TdxPNGImage::DrawWhole(HDC dc, const TRect& rect) {
  DrawOnDC(dc, rect, {0, 0, GetWidth(), GetHeight()});
}

// Each direction is judged by itself: a 16 by 16 source drawn into 32 by 16 is read as 15 by 16. A
// source one pixel wide or high is not shortened there, since nothing would remain.
void TdxPNGImage::DrawOnDC(HDC dc, const TRect& dest, const TRect& source) {
  if (!FImage) return;
  TRect src = source;
  // A picture scaled up reads one pixel less in each direction that grows, so that its last row
  // and column are not blended with what lies beyond it.
  if (dest.Width() > src.Width() && src.Width() > 1) --src.Right;
  if (dest.Height() > src.Height() && src.Height() > 1) --src.Bottom;
  FImage->DrawOnDC(dc, dest, src);
}

// ---- Unit start and end ---------------------------------------------------------------------------

namespace {

void InitializeImages() {
  // The platform's images need no library: the working image class is in use from the start.
  SetGPImageClass(TdxGPImage::StaticClass());
  EnsurePngEncoderClsid();
  RegisterClass(TdxPNGImage::StaticClass());
  TPicture::RegisterFileFormat("png", "Portable Network Graphics", TdxPNGImage::StaticClass());
}

// Undoes the two registrations in reverse order.
void FinalizeImages() {
  TPicture::UnregisterGraphicClass(TdxPNGImage::StaticClass());
  UnRegisterClass(TdxPNGImage::StaticClass());
}

struct TImagesUnit {
  TImagesUnit() {
    // The registries this unit writes to at its end must outlive it: made before the loader.
    GraphicClassForExtension("png");
    GetClass("TdxPNGImage");
    GetUnitsLoader()->AddUnit(InitializeImages, FinalizeImages);
  }
  // RemoveUnit runs FinalizeImages and takes it off the list, so the loader does not run it again.
  // The test covers a loader that has already been freed.
  ~TImagesUnit() {
    if (TdxUnitsLoader* loader = GetUnitsLoader()) loader->RemoveUnit(FinalizeImages);
  }
};

// Constructing this object at program start does the registration. The loader's static is
// completed inside its constructor and so is destroyed after it: the image class is withdrawn
// before the library is unloaded.
TImagesUnit gImagesUnit;

}  // namespace
