/*
 * Keeps a picture in two interchangeable forms: the compressed JPEG bytes in FData and a decoded
 * bitmap in FBitmap, either of which may be absent. Loading stores the bytes and reads only the
 * header for the size; DIBNeeded decodes them when pixels are wanted, and JPEGNeeded compresses
 * the bitmap when bytes are wanted. Changing a setting that affects decoding first makes sure the
 * bytes exist, then drops the bitmap so the next use decodes it again. The helpers Decode and
 * Encode wrap libjpeg and turn its fatal errors into a false result.
 */
#include "platform/controls/Jpeg.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include <jpeglib.h>

#include "platform/controls/PictureSize.h"
#include "platform/drawing/Gdi.h"
#include "platform/drawing/Surface.h"
#include "platform/runtime/Streams.h"

namespace {

// libjpeg reports a fatal error by calling error_exit, which must not return. Ours jumps back to
// the call that started the work; every such call keeps its C++ objects outside the jump's reach
// (in the caller) and only plain libjpeg structures between setjmp and the jump.
struct TJpegError {
  // Must stay the first member: ErrorExit gets a pointer to Manager and casts it to the whole
  // structure to reach Jump.
  jpeg_error_mgr Manager;
  std::jmp_buf Jump;
};

void ErrorExit(j_common_ptr info) { std::longjmp(reinterpret_cast<TJpegError*>(info->err)->Jump, 1); }
// Warnings (a truncated file, say) are not shown anywhere.
void OutputMessage(j_common_ptr) {}

// Passed in by the caller, so its vector lives outside the setjmp frame and is still destroyed
// normally after a jump.
struct TDecoded {
  Integer Width = 0;
  Integer Height = 0;
  std::vector<Byte> Rgb;  // top-down rows of red, green, blue
};

// Reads the header only (`headerOnly`) or decodes the whole picture at 1 / `denominator` size.
bool Decode(const Byte* data, std::size_t size, bool headerOnly, unsigned denominator, bool gray,
            bool fast, TDecoded& out, long* warnings = nullptr) {
  jpeg_decompress_struct info;
  TJpegError error;
  info.err = jpeg_std_error(&error.Manager);
  error.Manager.error_exit = ErrorExit;
  error.Manager.output_message = OutputMessage;
  // Returns 0 when first called and 1 when ErrorExit jumps here. It has to come before the first
  // libjpeg call that can fail.
  if (setjmp(error.Jump)) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
  jpeg_read_header(&info, TRUE);
  // libjpeg does not convert CMYK or YCCK to RGB, so such pictures are requested as CMYK and
  // turned into RGB row by row below.
  const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
  if (headerOnly) {
    out.Width = Integer(info.image_width);
    out.Height = Integer(info.image_height);
    jpeg_destroy_decompress(&info);
    return out.Width > 0 && out.Height > 0;
  }
  // The scale and output settings go between jpeg_read_header, which fills in defaults, and the
  // size calculation that depends on them.
  info.scale_num = 1;
  info.scale_denom = denominator;
  info.out_color_space = cmyk ? JCS_CMYK : gray ? JCS_GRAYSCALE : JCS_RGB;
  if (fast) {
    // Trades some precision for speed: a faster integer transform and plain upsampling of the
    // colour channels.
    info.dct_method = JDCT_IFAST;
    info.do_fancy_upsampling = FALSE;
  }
  // A header may claim any size: nothing past the readers' limit is allocated or decoded.
  jpeg_calc_output_dimensions(&info);
  // The limit applies to the scaled size and is multiplied in 64 bits, so two large dimensions
  // cannot overflow.
  if (Int64(info.output_width) * Int64(info.output_height) > orv::kMaxPicturePixels) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_start_decompress(&info);
  out.Width = Integer(info.output_width);
  out.Height = Integer(info.output_height);
  const int components = info.output_components;
  out.Rgb.assign(std::size_t(out.Width) * std::size_t(out.Height) * 3, 0);
  std::vector<Byte>& rgb = out.Rgb;
  // One row in libjpeg's own memory pool, so the jump cannot leak it.
  JSAMPARRAY row = (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE,
                                             info.output_width * JDIMENSION(components), 1);
  while (info.output_scanline < info.output_height) {
    // Taken before the read, because jpeg_read_scanlines advances output_scanline.
    const JDIMENSION y = info.output_scanline;
    jpeg_read_scanlines(&info, row, 1);
    Byte* dst = rgb.data() + std::size_t(y) * std::size_t(out.Width) * 3;
    const Byte* src = row[0];
    for (Integer x = 0; x < out.Width; ++x, dst += 3) {
      if (components == 1) {
        dst[0] = dst[1] = dst[2] = src[x];
      } else if (components == 4) {
        // Adobe writes CMYK inverted: each channel times the (inverted) black.
        const unsigned k = src[4 * x + 3];
        // For example, a stored cyan of 200 with a stored black of 128 gives red 200 * 128 / 255 =
        // 100.
        dst[0] = Byte(src[4 * x] * k / 255);
        dst[1] = Byte(src[4 * x + 1] * k / 255);
        dst[2] = Byte(src[4 * x + 2] * k / 255);
      } else {
        std::memcpy(dst, src + 3 * x, 3);
      }
    }
  }
  jpeg_finish_decompress(&info);
  if (warnings) *warnings = info.err->num_warnings;
  jpeg_destroy_decompress(&info);
  // libjpeg has already produced grey here, and the loop above copied it into all three channels.
  if (gray && !cmyk) return true;
  // Only CMYK pictures get this far. The weights add up to 1000, so white stays 255, while pure
  // red becomes 255 * 299 / 1000 = 76.
  if (gray)
    for (std::size_t i = 0; i + 2 < rgb.size(); i += 3)
      rgb[i] = rgb[i + 1] = rgb[i + 2] = Byte((rgb[i] * 299 + rgb[i + 1] * 587 + rgb[i + 2] * 114) / 1000);
  return true;
}

// Holds the output of jpeg_mem_dest, which allocates with malloc; hence free rather than delete.
struct TEncoded {
  unsigned char* Buffer = nullptr;
  unsigned long Size = 0;
  ~TEncoded() { std::free(Buffer); }
};

bool Encode(const Byte* rgb, Integer width, Integer height, int quality, bool gray,
            bool progressive, TEncoded& out) {
  jpeg_compress_struct info;
  TJpegError error;
  info.err = jpeg_std_error(&error.Manager);
  error.Manager.error_exit = ErrorExit;
  error.Manager.output_message = OutputMessage;
  if (setjmp(error.Jump)) {
    jpeg_destroy_compress(&info);
    return false;
  }
  jpeg_create_compress(&info);
  jpeg_mem_dest(&info, &out.Buffer, &out.Size);
  info.image_width = JDIMENSION(width);
  info.image_height = JDIMENSION(height);
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  // Derives its defaults from the input colour space, so that is set first. Quality, grey and
  // progressive follow because this call would reset them; progressive comes last because its
  // scans depend on the number of components.
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, quality, TRUE);
  if (gray) jpeg_set_colorspace(&info, JCS_GRAYSCALE);
  if (progressive) jpeg_simple_progression(&info);
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(rgb + std::size_t(info.next_scanline) * std::size_t(width) * 3);
    jpeg_write_scanlines(&info, &row, 1);
  }
  // Flushes the remaining data and stores the final buffer and length in `out`; the size is not
  // valid before this.
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  return true;
}

}  // namespace

TJPEGImage::TJPEGImage() : FData(new TMemoryStream) {}

TJPEGImage::~TJPEGImage() {
  FreeBitmap();
  FData->Free();
}

void TJPEGImage::FreeBitmap() { FreeAndNil(FBitmap); }

bool TJPEGImage::GetEmpty() const { return FData->GetSize() == 0 && !FBitmap; }

Integer TJPEGImage::GetWidth() const {
  if (FBitmap) return FBitmap->GetWidth();
  // Rounds up as libjpeg does when scaling, so the size is the same before and after decoding:
  // width 100 at FScale 3 gives (100 + 7) >> 3 = 13.
  return (FWidth + (1 << FScale) - 1) >> FScale;
}

Integer TJPEGImage::GetHeight() const {
  if (FBitmap) return FBitmap->GetHeight();
  return (FHeight + (1 << FScale) - 1) >> FScale;
}

void TJPEGImage::SetWidth(Integer) { throw EJPEG("Cannot change the size of a JPEG image"); }
void TJPEGImage::SetHeight(Integer) { throw EJPEG("Cannot change the size of a JPEG image"); }

void TJPEGImage::ReadHeader() {
  TDecoded header;
  if (FData->GetSize() > 0 &&
      Decode(static_cast<const Byte*>(FData->GetMemory()), std::size_t(FData->GetSize()), true, 1,
             false, false, header)) {
    if (Int64(header.Width) * Int64(header.Height) > orv::kMaxPicturePixels) {
      // The data and size are dropped before the call below, so the object is already a consistent
      // empty picture at that point.
      FData->Clear();
      FWidth = FHeight = 0;
      orv::CheckPictureSize("JPEG", header.Width, header.Height);
    }
    FWidth = header.Width;
    FHeight = header.Height;
  } else {
    // Not a JPEG stream: an empty picture.
    FData->Clear();
    FWidth = FHeight = 0;
  }
}

// Takes everything from the current position to the end of the stream, so a JPEG followed by other
// data would absorb that data too.
void TJPEGImage::LoadFromStream(TStream* stream) {
  FreeBitmap();
  FData->Clear();
  const Int64 rest = stream->GetSize() - stream->GetPosition();
  if (rest > 0) FData->CopyFrom(stream, rest);
  ReadHeader();
  Changed(this);
}

// Loaded data is written back byte for byte, without a new lossy compression; only a picture held
// just as a bitmap is compressed here.
void TJPEGImage::SaveToStream(TStream* stream) {
  JPEGNeeded();
  if (FData->GetSize() > 0) stream->WriteBuffer(FData->GetMemory(), Integer(FData->GetSize()));
}

// Fatal errors make Decode fail, while damage libjpeg can recover from, such as a truncated file,
// shows up only as a warning. Both count as not intact. A picture held only as a bitmap has no
// data to check.
bool TJPEGImage::IsIntact() const {
  if (FData->GetSize() == 0) return FBitmap != nullptr;
  TDecoded pic;
  long warnings = 0;
  // An eighth of the size is enough: every byte of the data is still read.
  return Decode(static_cast<const Byte*>(FData->GetMemory()), std::size_t(FData->GetSize()), false, 8, false,
                true, pic, &warnings) &&
         warnings == 0;
}

// Does nothing when a bitmap exists, so callers may call it freely. Scale, grey and speed settings
// take effect here, at decoding time.
void TJPEGImage::DIBNeeded() {
  if (FBitmap || FData->GetSize() == 0) return;
  TDecoded pic;
  if (!Decode(static_cast<const Byte*>(FData->GetMemory()), std::size_t(FData->GetSize()), false,
              1u << FScale, FGrayscale, FPerformance == jpBestSpeed, pic)) {
    // Corrupt data: nothing to show.
    FData->Clear();
    FWidth = FHeight = 0;
    return;
  }
  std::unique_ptr<TBitmap, orv::FreeDeleter> bitmap(new TBitmap);
  bitmap->SetPixelFormat(pf24bit);
  bitmap->SetSize(pic.Width, pic.Height);
  for (Integer y = 0; y < pic.Height; ++y) {
    auto* dst = static_cast<Byte*>(bitmap->ScanLine(y));
    const Byte* src = pic.Rgb.data() + std::size_t(y) * std::size_t(pic.Width) * 3;
    for (Integer x = 0; x < pic.Width; ++x) {
      // Bitmap rows hold blue, green, red, while the decoded rows hold red, green, blue.
      dst[3 * x] = src[3 * x + 2];
      dst[3 * x + 1] = src[3 * x + 1];
      dst[3 * x + 2] = src[3 * x];
    }
  }
  // Converted only after filling, since the loop above writes three bytes per pixel.
  if (FPixelFormat == jf8Bit) bitmap->SetPixelFormat(pf8bit);
  FBitmap = bitmap.release();
}

void TJPEGImage::Compress() {
  if (!FBitmap) return;
  const Integer w = FBitmap->GetWidth(), h = FBitmap->GetHeight();
  std::vector<Byte> rgb(std::size_t(w) * std::size_t(h) * 3);
  // The conversion to 24 bits is done on a copy, so FBitmap keeps its own pixel format.
  std::unique_ptr<TBitmap, orv::FreeDeleter> copy(new TBitmap);
  copy->Assign(FBitmap);
  copy->SetPixelFormat(pf24bit);
  for (Integer y = 0; y < h; ++y) {
    const auto* src = static_cast<const Byte*>(copy->ScanLine(y));
    Byte* dst = rgb.data() + std::size_t(y) * std::size_t(w) * 3;
    for (Integer x = 0; x < w; ++x) {
      dst[3 * x] = src[3 * x + 2];
      dst[3 * x + 1] = src[3 * x + 1];
      dst[3 * x + 2] = src[3 * x];
    }
  }
  TEncoded encoded;
  FData->Clear();
  // An empty bitmap or a failed encoding leaves FData empty; FBitmap is kept in either case, so
  // the picture is not lost.
  if (w > 0 && h > 0 && Encode(rgb.data(), w, h, FQuality, FGrayscale, FProgressive, encoded)) {
    FData->WriteBuffer(encoded.Buffer, Integer(encoded.Size));
    FWidth = w;
    FHeight = h;
  }
}

void TJPEGImage::JPEGNeeded() {
  if (FData->GetSize() == 0 && FBitmap) Compress();
}

void TJPEGImage::Draw(TCanvas* canvas, const TRect& rect) {
  DIBNeeded();
  if (FBitmap) canvas->StretchDraw(rect, FBitmap);
}

void TJPEGImage::Assign(TPersistent* source) {
  if (auto* j = dynamic_cast<TJPEGImage*>(source)) {
    // Without this check, the clearing below would destroy the very data to be copied.
    if (j == this) return;
    FreeBitmap();
    FData->Clear();
    if (j->FData->GetSize()) FData->WriteBuffer(j->FData->GetMemory(), Integer(j->FData->GetSize()));
    FWidth = j->FWidth;
    FHeight = j->FHeight;
    FQuality = j->FQuality;
    FGrayscale = j->FGrayscale;
    FScale = j->FScale;
    // The bitmap is copied only when the source has no compressed data; otherwise this object
    // decodes its own when needed.
    if (j->FBitmap && !FData->GetSize()) {
      FBitmap = new TBitmap;
      FBitmap->Assign(j->FBitmap);
    }
    Changed(this);
    return;
  }
  if (auto* b = dynamic_cast<TBitmap*>(source)) {
    FreeBitmap();
    FData->Clear();
    FBitmap = new TBitmap;
    FBitmap->Assign(b);
    FBitmap->SetTransparent(false);
    FWidth = b->GetWidth();
    FHeight = b->GetHeight();
    // The bitmap is the new full-size original; a scale left from an earlier picture would shrink
    // it once it had been compressed and decoded again.
    FScale = jsFullSize;
    Changed(this);
    return;
  }
  inherited::Assign(source);
}

void TJPEGImage::AssignTo(TPersistent* dest) {
  if (auto* b = dynamic_cast<TBitmap*>(dest)) {
    DIBNeeded();
    b->Assign(FBitmap);
    return;
  }
  inherited::AssignTo(dest);
}

// Clamps to 1..100, so 0 becomes 1 and 150 becomes 100. Existing data is not compressed again; the
// value counts at the next Compress.
void TJPEGImage::SetCompressionQuality(Integer value) {
  FQuality = value < 1 ? 1 : value > 100 ? 100 : value;
}

void TJPEGImage::SetGrayscale(bool value) {
  if (FGrayscale == value) return;
  // Runs before the flag changes, so a colour bitmap is compressed in colour and switching grey
  // off again brings the colours back.
  JPEGNeeded();
  FGrayscale = value;
  // The bitmap is dropped only if there is data to decode it from; after a failed compression it
  // is the sole copy.
  if (FData->GetSize()) FreeBitmap();
  Changed(this);
}

void TJPEGImage::SetPerformance(TJPEGPerformance value) {
  if (FPerformance == value) return;
  // Keeps an already decoded bitmap; the new value applies from the next decoding.
  FPerformance = value;
}

void TJPEGImage::SetScale(TJPEGScale value) {
  if (FScale == value) return;
  // Compresses at the bitmap's present size before the new scale is stored, so FWidth and FHeight
  // hold the unscaled size that GetWidth and GetHeight shift down.
  JPEGNeeded();
  FScale = value;
  if (FData->GetSize()) FreeBitmap();
  Changed(this);
}

void TJPEGImage::SetPixelFormat(TJPEGPixelFormat value) {
  if (FPixelFormat == value) return;
  JPEGNeeded();
  FPixelFormat = value;
  if (FData->GetSize()) FreeBitmap();
  Changed(this);
}
