// Bitmaps of 1, 4, 8, 16, 24 and 32 bits per pixel (kept as 32-bit surfaces), device-independent
// bitmap reading and writing (top-down and bottom-up), block transfers with raster operations,
// stretching, transparent and alpha-blended transfers and gradient fills.
//
// Device-independent layout: rows of ((width * bits + 31) / 32) * 4 bytes, bottom row first
// unless the header's height is negative; 1, 4 and 8 bits index the colour table that follows
// the header (biClrUsed entries, or 2^bits when 0); 16 bits are 5-5-5 (blue low); 24 bits are
// blue, green, red; 32 bits are blue, green, red and alpha, copied whole.
// Device-dependent bits (CreateBitmap, GetBitmapBits) use rows of ((width * bits + 15) / 16) * 2
// bytes, top row first.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/drawing/GdiInternal.h"

using namespace orv;
using namespace orv::gdi;

namespace {

// Keeps the pixels of a bitmap of any supported depth in a 32-bit surface and packs or unpacks
// rows where bits enter or leave, through ReadPacked and WritePacked. Device-independent input
// passes through DecodeDib into a surface of its own. Block transfers map both rectangles to
// surface coordinates, resample with Stretch or copy with Detach where needed, and end in
// Transfer, which applies clip, raster operation and monochrome conversion. TransparentBlt and
// AlphaBlend run their own clip loops, and GradientFill hands bands and spans to the painting
// helpers. Code that reads ClipRects or ClipBoxSurface calls UpdateClip first.
constexpr COLORREF kVga[16] = {
    RGB(0, 0, 0),       RGB(128, 0, 0),   RGB(0, 128, 0),   RGB(128, 128, 0),
    RGB(0, 0, 128),     RGB(128, 0, 128), RGB(0, 128, 128), RGB(192, 192, 192),
    RGB(128, 128, 128), RGB(255, 0, 0),   RGB(0, 255, 0),   RGB(255, 255, 0),
    RGB(0, 0, 255),     RGB(255, 0, 255), RGB(0, 255, 255), RGB(255, 255, 255)};

// The colour table of a depth when the bitmap has none: black and white, the 16 standard
// colours, or those followed by a 6 x 6 x 6 cube and a grey ramp.
std::vector<RGBQUAD> DefaultTable(int bpp) {
  std::vector<RGBQUAD> t;
  // RGBQUAD stores blue first, so the channels go in reversed from the COLORREF order.
  auto add = [&](COLORREF c) { t.push_back({GetBValue(c), GetGValue(c), GetRValue(c), 0}); };
  if (bpp == 1) {
    add(0);
    add(0xFFFFFF);
  } else if (bpp == 4) {
    for (COLORREF c : kVga) add(c);
  } else if (bpp == 8) {
    for (COLORREF c : kVga) add(c);
    // Steps of 51 reach 255 exactly (5 * 51). The sizes add up to a full table: 16 + 216 + 24 =
    // 256 entries.
    for (int r = 0; r < 6; ++r)
      for (int g = 0; g < 6; ++g)
        for (int b = 0; b < 6; ++b) add(RGB(BYTE(r * 51), BYTE(g * 51), BYTE(b * 51)));
    for (int i = 0; i < 24; ++i) add(RGB(BYTE(8 + i * 10), BYTE(8 + i * 10), BYTE(8 + i * 10)));
  }
  return t;
}

// Linear search by squared RGB distance. The strict comparison keeps the first of equal entries:
// black stands at 0 and again at 16 in the default 8-bit table, and 0 is returned. An empty table
// also gives 0. The largest distance, 3 * 255 * 255 = 195075, fits an int.
int NearestIndex(const std::vector<RGBQUAD>& table, TPixel p) {
  const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
  int best = 0, bestDist = INT32_MAX;
  for (std::size_t i = 0; i < table.size(); ++i) {
    const int dr = table[i].rgbRed - r, dg = table[i].rgbGreen - g, db = table[i].rgbBlue - b;
    const int dist = dr * dr + dg * dg + db * db;
    if (dist < bestDist) {
      bestDist = dist;
      best = int(i);
      if (dist == 0) break;
    }
  }
  return best;
}

TPixel QuadPixel(const RGBQUAD& q) { return MakePixel(q.rgbRed, q.rgbGreen, q.rgbBlue); }

// Unpacks pixel x of one row. The table matters for depths of 8 bits and below; the deeper formats
// ignore it.
TPixel ReadPacked(const BYTE* row, int x, int bpp, const std::vector<RGBQUAD>& table) {
  switch (bpp) {
    case 32: {
      TPixel p;
      // Copied bytewise because the caller's row need not be aligned for a TPixel; the alpha byte
      // comes along.
      std::memcpy(&p, row + x * 4, 4);
      return p;
    }
    case 24: return MakePixel(row[x * 3 + 2], row[x * 3 + 1], row[x * 3]);
    case 16: {
      const int v = row[x * 2] | (row[x * 2 + 1] << 8);
      const int r = (v >> 10) & 31, g = (v >> 5) & 31, b = v & 31;
      // Repeats the top bits of each 5-bit channel in the low three, so the range stretches to
      // full scale: 31 becomes 248 | 7 = 255 and 16 becomes 128 | 4 = 132. A plain shift would
      // leave white at 248.
      return MakePixel((r << 3) | (r >> 2), (g << 3) | (g >> 2), (b << 3) | (b >> 2));
    }
    default: {
      const int perByte = 8 / bpp;
      // The leftmost pixel sits in the highest bits. At 4 bits, x = 0 gives shift 4 and x = 1
      // gives shift 0; at 1 bit, x = 0 gives shift 7.
      const int shift = 8 - bpp * (x % perByte + 1);
      const int index = (row[x / perByte] >> shift) & ((1 << bpp) - 1);
      // A header may declare fewer colours than the depth can index, so an index past the table
      // reads as pixel 0.
      return std::size_t(index) < table.size() ? QuadPixel(table[std::size_t(index)]) : 0;
    }
  }
}

void WritePacked(BYTE* row, int x, int bpp, TPixel p, const std::vector<RGBQUAD>& table) {
  switch (bpp) {
    case 32: std::memcpy(row + x * 4, &p, 4); return;
    case 24:
      row[x * 3] = BYTE(p);
      row[x * 3 + 1] = BYTE(p >> 8);
      row[x * 3 + 2] = BYTE(p >> 16);
      return;
    case 16: {
      // Keeps the top five bits of each channel without rounding, so reading such a pixel back can
      // change it slightly: 130 is stored as 16 and returns as 132.
      const int v = (((p >> 19) & 31) << 10) | (((p >> 11) & 31) << 5) | ((p >> 3) & 31);
      row[x * 2] = BYTE(v);
      row[x * 2 + 1] = BYTE(v >> 8);
      return;
    }
    default: {
      const int perByte = 8 / bpp;
      const int shift = 8 - bpp * (x % perByte + 1);
      const int mask = ((1 << bpp) - 1) << shift;
      const int index = NearestIndex(table, p);
      // Pixels below 8 bits share a byte with their neighbours, so the other bits are kept and
      // this pixel's bits are replaced.
      row[x / perByte] = BYTE((row[x / perByte] & ~mask) | ((index << shift) & mask));
      return;
    }
  }
}

bool ValidDepth(int bpp) {
  return bpp == 1 || bpp == 4 || bpp == 8 || bpp == 16 || bpp == 24 || bpp == 32;
}

// Rows are padded to four bytes: 3 pixels at 24 bits take 72 bits, giving 103 / 32 = 3 units, or
// 12 bytes.
int DibStride(int width, int bpp) { return ((width * bpp + 31) / 32) * 4; }
// Rows are padded to two bytes, so the two strides are not interchangeable: 3 pixels at 1 bit take
// 2 bytes here but 4 in DibStride.
int DdbStride(int width, int bpp) { return ((width * bpp + 15) / 16) * 2; }

std::vector<RGBQUAD> InfoTable(const BITMAPINFO* info) {
  const int bpp = info->bmiHeader.biBitCount;
  if (bpp > 8) return {};
  std::size_t n = info->bmiHeader.biClrUsed ? info->bmiHeader.biClrUsed : (1u << bpp);
  // Caps the header's count at what the depth can index, so a biClrUsed of 300 at 8 bits copies
  // 256 entries.
  n = std::min<std::size_t>(n, std::size_t(1) << bpp);
  return {info->bmiColors, info->bmiColors + n};
}

HBITMAP NewBitmap(int width, int height, int bpp) {
  auto* b = new TBitmap;
  b->Bpp = bpp;
  b->Surface = TSurface(width, height);
  // The object's own pointer serves as its handle, and it is registered before being handed out.
  Register(b, b);
  return b;
}

// Conversions between monochrome and colour in a transfer: a colour source becomes white where
// it has the source DC's background colour and black elsewhere; a monochrome source takes the
// destination DC's text colour for black and background colour for white.
struct TConvert {
  // At most one of ToMono and FromMono is set; when both sides have the same kind, pixels pass
  // unchanged.
  bool ToMono = false;
  bool FromMono = false;
  TPixel SourceBk = 0;
  TPixel Fore = 0;
  TPixel Back = 0;
};

TConvert MakeConvert(const TDc& dest, const TDc* source) {
  TConvert c;
  if (!source) return c;
  const bool srcMono = source->IsMonoTarget(), dstMono = dest.IsMonoTarget();
  if (dstMono && !srcMono) {
    c.ToMono = true;
    // The top byte is masked off here and again in Transfer, so alpha in a source pixel cannot
    // spoil the background match.
    c.SourceBk = ColorToPixel(source->S.BkColor) & 0x00FFFFFF;
  } else if (srcMono && !dstMono) {
    c.FromMono = true;
    // These colours come from the destination DC, whereas the background colour in the branch
    // above comes from the source DC.
    c.Fore = ColorToPixel(dest.S.TextColor);
    c.Back = ColorToPixel(dest.S.BkColor);
  }
  return c;
}

// A raster operation code is a truth table whose bit number is pattern * 4 + source * 2 +
// destination. This compares the results for source 1 with those for source 0. For 0xCC that is
// 0x33 against 0, so the source matters; for 0xF0 both sides are 0x30, so it does not.
bool UsesSource(std::uint8_t rop) { return ((rop >> 2) & 0x33) != (rop & 0x33); }
// The same test with the pattern bit: the high half of the table against the low half. 0xF0 gives
// 0x0F against 0 and needs the brush; 0xCC gives 0x0C twice and does not.
bool UsesPattern(std::uint8_t rop) { return ((rop >> 4) & 0x0F) != (rop & 0x0F); }

// The % operator keeps the sign of a, which would index outside the tile for points left of or
// above the brush origin. With m = 8, -3 becomes 5.
int Mod(int a, int m) {
  const int r = a % m;
  return r < 0 ? r + m : r;
}

TPixel PatternAt(const TPaint& p, int x, int y) {
  if (p.None) return 0;
  if (!p.Tile) return p.Color;
  const TPixel t = p.Tile->Pixel(Mod(x - p.OrgX, p.Tile->Width()), Mod(y - p.OrgY, p.Tile->Height()));
  // A black bit in a monochrome tile takes Fore and anything else takes Back, matching how
  // Transfer colours a monochrome source.
  if (p.MonoTile) return (t & 0x00FFFFFF) == 0 ? p.Fore : p.Back;
  return t & 0x00FFFFFF;
}

// Copies src (surface coordinates srcX, srcY at dest.Left, dest.Top) into the DC through its
// clip, with a raster operation and the monochrome conversions.
void Transfer(TDc& d, const TRect& dest, const TSurface& src, int srcX, int srcY,
              std::uint8_t rop, const TConvert& conv) {
  // A DC without a surface draws nothing.
  if (!d.Surface) return;
  // The offsets turn a destination coordinate into a source one. With dest.Left 10 and srcX -2,
  // offX is -12, so the valid area starts at column 12 and the two columns missing from the source
  // are left undrawn.
  const int offX = srcX - dest.Left, offY = srcY - dest.Top;
  // Only where the source has pixels.
  const TRect valid{std::max(dest.Left, -offX), std::max(dest.Top, -offY),
                    std::min(dest.Right, src.Width() - offX), std::min(dest.Bottom, src.Height() - offY)};
  if (valid.Left >= valid.Right || valid.Top >= valid.Bottom) return;
  const bool plainCopy = rop == 0xCC && !conv.ToMono && !conv.FromMono;
  // The brush is resolved once before the loops, and skipped when the operation ignores it.
  const TPaint pattern = UsesPattern(rop) ? BrushPaint(d, d.S.Brush, rop) : TPaint{};
  const bool monoDest = d.IsMonoTarget();
  d.UpdateClip();
  for (const TRect& c : d.ClipRects) {
    // Rows are written through raw pointers below, so the clip rectangles are the bound that keeps
    // the writes inside the destination surface.
    const int l = std::max(valid.Left, c.Left), r = std::min(valid.Right, c.Right);
    const int t = std::max(valid.Top, c.Top), b = std::min(valid.Bottom, c.Bottom);
    if (l >= r || t >= b) continue;
    for (int y = t; y < b; ++y) {
      TPixel* out = d.Surface->Row(y);
      // Shifted by offX so that source and destination share the index x; the pointer alone may
      // lie outside the row, but the valid range brings each access back into it.
      const TPixel* in = src.Row(y + offY) + offX;
      if (plainCopy) {
        std::memmove(out + l, in + l, std::size_t(r - l) * sizeof(TPixel));
        continue;
      }
      for (int x = l; x < r; ++x) {
        TPixel s = in[x];
        if (conv.ToMono) s = (s & 0x00FFFFFF) == conv.SourceBk ? 0x00FFFFFF : 0;
        else if (conv.FromMono) s = (s & 0x00FFFFFF) == 0 ? conv.Fore : conv.Back;
        const TPixel p = UsesPattern(rop) ? PatternAt(pattern, x, y) : 0;
        // out[x] is read as the destination operand before being overwritten, which is why the
        // source must not be the same surface: a pixel already written could be read again as
        // source.
        TPixel v = ApplyRop(rop, p, s, out[x]);
        if (monoDest) v = MonoPixel(v);
        out[x] = v;
      }
    }
  }
}

// The source area as its own surface when source and destination share pixels.
const TSurface* Detach(const TDc& d, const TSurface* src, int& srcX, int& srcY, int w, int h,
                       TSurface& holder) {
  // Distinct surfaces cannot overlap, so the source is used directly and srcX, srcY stay as they
  // were.
  if (src != d.Surface) return src;
  holder = TSurface(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int sx = srcX + x, sy = srcY + y;
      if (sx >= 0 && sy >= 0 && sx < src->Width() && sy < src->Height())
        holder.SetPixel(x, y, src->Pixel(sx, sy));
    }
  // The copy starts at the wanted area, so the caller's source origin moves to 0, 0. The returned
  // pointer refers to holder, which must outlive its use.
  srcX = 0;
  srcY = 0;
  return &holder;
}

// Resamples the source rectangle (which may be mirrored by negative sizes) to w x h.
TSurface Stretch(const TSurface& src, int sx, int sy, int sw, int sh, int w, int h, bool flipX,
                 bool flipY, bool halftone) {
  // Callers pass positive sizes and express mirroring through flipX and flipY. Coordinates past an
  // edge are clamped, which repeats the edge pixels. The products are 64-bit so that large sizes
  // do not overflow.
  TSurface out(w, h);
  if (src.IsEmpty()) return out;
  auto clampX = [&](int x) { return std::clamp(x, 0, src.Width() - 1); };
  auto clampY = [&](int y) { return std::clamp(y, 0, src.Height() - 1); };
  for (int j = 0; j < h; ++j) {
    // Mirroring walks the destination index from the far end, so the sampling arithmetic below is
    // the same both ways.
    const int jj = flipY ? h - 1 - j : j;
    const int y0 = int(std::int64_t(jj) * sh / h);
    // The halftone box covers at least one source row. Going from 4 rows to 2 the boxes are 0-2
    // and 2-4; going from 2 to 4 the upper bound alone would leave some boxes empty, and the
    // averaging would divide by zero.
    const int y1 = halftone ? std::max(y0 + 1, int(std::int64_t(jj + 1) * sh / h))
                            : y0 + 1;
    // Samples at the middle of the destination pixel: with sh = 4 and h = 2, rows 0 and 1 read
    // source rows 1 and 3.
    const int yc = int((2 * std::int64_t(jj) + 1) * sh / (2 * std::int64_t(h)));
    for (int i = 0; i < w; ++i) {
      const int ii = flipX ? w - 1 - i : i;
      if (!halftone) {
        const int xc = int((2 * std::int64_t(ii) + 1) * sw / (2 * std::int64_t(w)));
        out.SetPixel(i, j, src.Pixel(clampX(sx + xc), clampY(sy + yc)));
        continue;
      }
      const int x0 = int(std::int64_t(ii) * sw / w);
      const int x1 = std::max(x0 + 1, int(std::int64_t(ii + 1) * sw / w));
      std::uint64_t sum[4] = {0, 0, 0, 0};
      int n = 0;
      for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
          const TPixel p = src.Pixel(clampX(sx + x), clampY(sy + y));
          // All four bytes are averaged, alpha included.
          for (int k = 0; k < 4; ++k) sum[k] += (p >> (8 * k)) & 0xFF;
          ++n;
        }
      TPixel p = 0;
      // Adding n / 2 rounds to nearest: a sum of 5 over 2 pixels gives (5 + 1) / 2 = 3.
      for (int k = 0; k < 4; ++k) p |= TPixel((sum[k] + std::uint64_t(n) / 2) / std::uint64_t(n)) << (8 * k);
      out.SetPixel(i, j, p);
    }
  }
  return out;
}

// Decodes `lines` rows of a device-independent bitmap starting at scan `start` into a surface
// of the whole bitmap (rows not given stay 0). Returns false for a layout we cannot read.
bool DecodeDib(const BITMAPINFO* info, const void* bits, int start, int lines, TSurface& out,
               int& decoded) {
  const BITMAPINFOHEADER& h = info->bmiHeader;
  const int bpp = h.biBitCount;
  if (!ValidDepth(bpp) || h.biWidth <= 0 || h.biHeight == 0) return false;
  // Bit fields are accepted at 32 bits and refused at the other depths; compressed layouts are
  // refused altogether.
  if (h.biCompression != BI_RGB && !(h.biCompression == BI_BITFIELDS && bpp == 32)) return false;
  const int width = h.biWidth, height = std::abs(h.biHeight);
  const bool bottomUp = h.biHeight > 0;
  // The surface has the full size of the bitmap even when few rows are given, so callers can
  // address rows by their position in the whole.
  out = TSurface(width, height);
  const std::vector<RGBQUAD> table = InfoTable(info);
  const int stride = DibStride(width, bpp);
  decoded = 0;
  for (int k = 0; k < lines; ++k) {
    const int scan = start + k;
    if (scan < 0 || scan >= height) continue;
    // Scan 0 is the bottom row of a bottom-up bitmap. With height 10, start 2 and 3 lines, scans
    // 2, 3 and 4 land on rows 7, 6 and 5.
    const int y = bottomUp ? height - 1 - scan : scan;
    // The buffer begins with scan `start`, so it is indexed by k and not by the scan number.
    const BYTE* row = static_cast<const BYTE*>(bits) + std::size_t(k) * std::size_t(stride);
    TPixel* dst = out.Row(y);
    for (int x = 0; x < width; ++x) dst[x] = ReadPacked(row, x, bpp, table);
    // Scans outside the bitmap were skipped above and are not counted, so the result can be
    // smaller than `lines`.
    ++decoded;
  }
  return true;
}

}  // namespace

// ---- Creation ---------------------------------------------------------------------------------

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits) {
  if (width < 0 || height < 0 || planes != 1) return nullptr;
  // An empty bitmap gets the shared stock object instead of a new one.
  if (width == 0 || height == 0) return StockBitmap();
  const int bpp = int(bitsPerPixel);
  if (!ValidDepth(bpp)) return nullptr;
  HBITMAP h = NewBitmap(width, height, bpp);
  // The size passed is exactly the packed size, so the caller's buffer must hold height rows of
  // DdbStride bytes.
  if (bits) SetBitmapBits(h, DWORD(DdbStride(width, bpp) * height), bits);
  return h;
}

HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height) {
  TDc* d = AsDc(dc);
  if (!d || width < 0 || height < 0) return nullptr;
  if (width == 0 || height == 0) return StockBitmap();
  // A memory DC makes bitmaps like the one selected into it (a new DC holds a monochrome one).
  const int bpp = d->Memory && d->S.Bitmap ? d->S.Bitmap->Bpp : 32;
  return NewBitmap(width, height, bpp);
}

HBITMAP CreateDIBitmap(HDC dc, const BITMAPINFOHEADER* header, DWORD init, const void* bits,
                       const BITMAPINFO* info, UINT usage) {
  if (!header || header->biWidth < 0) return nullptr;
  // The header decides the size and the DC decides the depth; info describes just the incoming
  // bits, whose height may differ.
  HBITMAP h = CreateCompatibleBitmap(dc, header->biWidth, std::abs(header->biHeight));
  if (!h) return nullptr;
  // The result of SetDIBits is not checked: a bitmap is still returned when the bits cannot be
  // decoded.
  if ((init & CBM_INIT) && bits && info)
    SetDIBits(dc, h, 0, UINT(std::abs(info->bmiHeader.biHeight)), bits, info, usage);
  return h;
}

HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section,
                         DWORD offset) {
  // Cleared first, so the caller holds null after any of the refusals below.
  if (bits) *bits = nullptr;
  if (!info || usage != DIB_RGB_COLORS || section) return nullptr;
  const BITMAPINFOHEADER& h = info->bmiHeader;
  // The caller works on the surface's memory directly, with no packing step between, so the depth
  // must equal that of the surface.
  if (h.biBitCount != 32 || h.biWidth <= 0 || h.biHeight == 0) return nullptr;
  if (h.biCompression != BI_RGB && h.biCompression != BI_BITFIELDS) return nullptr;
  auto* b = new TBitmap;
  b->Bpp = 32;
  b->DibSection = true;
  // The last argument passes on the row order the header asked for, since the caller will address
  // the memory itself.
  b->Surface = TSurface(h.biWidth, std::abs(h.biHeight), h.biHeight > 0);
  Register(b, b);
  // This points to the bitmap's own storage and must not be used once the bitmap is gone.
  if (bits) *bits = b->Surface.Bits();
  return b;
}

LONG GetBitmapBits(HBITMAP bitmap, LONG size, void* bits) {
  TBitmap* b = AsBitmap(bitmap);
  if (!b) return 0;
  const int w = b->Surface.Width(), h = b->Surface.Height(), stride = DdbStride(w, b->Bpp);
  const LONG total = LONG(stride) * h;
  // Without a buffer the call is a size query and returns the bytes needed for the whole bitmap.
  if (!bits) return total;
  // SetBitmapBits uses the same default table, so colours survive a round trip. Index values may
  // not: 8-bit index 16 is black and comes back as 0, the first black entry.
  const std::vector<RGBQUAD> table = DefaultTable(b->Bpp);
  auto* out = static_cast<BYTE*>(bits);
  // Whole rows are copied. A bitmap 10 pixels wide at 24 bits has a stride of 30, so a size of 100
  // yields 3 rows and returns 90.
  const int rows = std::min(h, int(size / std::max(stride, 1)));
  // Zeroing the rows first gives the padding bytes and the unused bits of the last byte a fixed
  // value.
  std::memset(out, 0, std::size_t(rows) * std::size_t(stride));
  for (int y = 0; y < rows; ++y)
    for (int x = 0; x < w; ++x)
      WritePacked(out + std::size_t(y) * std::size_t(stride), x, b->Bpp, b->Surface.Pixel(x, y), table);
  return LONG(rows) * stride;
}

LONG SetBitmapBits(HBITMAP bitmap, DWORD size, const void* bits) {
  TBitmap* b = AsBitmap(bitmap);
  // Stock bitmaps are shared, so writing to them is refused; SetDIBits does the same.
  if (!b || !bits || b->Stock) return 0;
  const int w = b->Surface.Width(), h = b->Surface.Height(), stride = DdbStride(w, b->Bpp);
  const std::vector<RGBQUAD> table = DefaultTable(b->Bpp);
  // A short buffer fills the top rows, and the remaining ones keep their pixels.
  const int rows = std::min(h, int(size / DWORD(std::max(stride, 1))));
  const auto* in = static_cast<const BYTE*>(bits);
  for (int y = 0; y < rows; ++y)
    for (int x = 0; x < w; ++x)
      b->Surface.SetPixel(x, y, ReadPacked(in + std::size_t(y) * std::size_t(stride), x, b->Bpp, table));
  return LONG(rows) * stride;
}

// ---- Device-independent bits ------------------------------------------------------------------

int GetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, void* bits, BITMAPINFO* info,
              UINT usage) {
  TBitmap* b = AsBitmap(bitmap);
  if (!AsDc(dc) || !b || !info || usage != DIB_RGB_COLORS) return 0;
  BITMAPINFOHEADER& h = info->bmiHeader;
  const int bw = b->Surface.Width(), bh = b->Surface.Height();
  // A bit count of 0 asks for a description: the header is filled in, the bits are not touched,
  // and a caller can then use it to size its buffer.
  if (h.biBitCount == 0) {
    // Describe the bitmap.
    h.biWidth = bw;
    h.biHeight = bh;
    h.biPlanes = 1;
    h.biBitCount = WORD(b->Bpp);
    h.biCompression = BI_RGB;
    h.biSizeImage = DWORD(DibStride(bw, b->Bpp) * bh);
    return bh > 0 ? 1 : 0;
  }
  const int bpp = h.biBitCount;
  if (!ValidDepth(bpp) || h.biWidth <= 0 || h.biHeight == 0) return 0;
  std::vector<RGBQUAD> table;
  if (bpp <= 8) {
    // The bitmap's own table is used when it is complete for this depth. One stored from a header
    // with biClrUsed 16 at 8 bits has 16 entries instead of 256, so the default table is taken.
    table = int(b->ColorTable.size()) == (1 << bpp) ? b->ColorTable : DefaultTable(bpp);
    // info must have room for 2^bpp colours after the header. Setting biClrUsed to 0 below marks
    // the table as full length.
    std::copy(table.begin(), table.end(), info->bmiColors);
    h.biClrUsed = 0;
  }
  const int width = h.biWidth, height = std::abs(h.biHeight);
  const int stride = DibStride(width, bpp);
  h.biSizeImage = DWORD(stride * height);
  if (h.biCompression != BI_RGB && !(h.biCompression == BI_BITFIELDS && bpp == 32)) return 0;
  // Comes after the table and biSizeImage are written, so a call without a buffer still delivers
  // both.
  if (!bits) return int(std::min<UINT>(lines, UINT(height)));
  const bool bottomUp = h.biHeight > 0;
  int copied = 0;
  for (UINT k = 0; k < lines; ++k) {
    const int scan = int(start + k);
    if (scan >= height) break;
    BYTE* row = static_cast<BYTE*>(bits) + std::size_t(k) * std::size_t(stride);
    // Rows are cleared before packing, so padding and any part beyond the bitmap read as 0.
    std::memset(row, 0, std::size_t(stride));
    const int y = bottomUp ? height - 1 - scan : scan;
    // The requested height may exceed the bitmap's. A row with no match stays zero but still
    // counts as copied.
    if (y < bh) {
      const int n = std::min(width, bw);
      for (int x = 0; x < n; ++x) WritePacked(row, x, bpp, b->Surface.Pixel(x, y), table);
    }
    ++copied;
  }
  return copied;
}

int SetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, const void* bits,
              const BITMAPINFO* info, UINT usage) {
  TBitmap* b = AsBitmap(bitmap);
  // A rejected call leaves the bitmap untouched, since decoding goes to a separate surface.
  if (!b || b->Stock || !bits || !info || usage != DIB_RGB_COLORS) return 0;
  TSurface pixels;
  int decoded = 0;
  if (!DecodeDib(info, bits, int(start), int(lines), pixels, decoded)) return 0;
  // Rows outside the given scans keep the bitmap's pixels.
  const BITMAPINFOHEADER& h = info->bmiHeader;
  const int height = std::abs(h.biHeight);
  const bool bottomUp = h.biHeight > 0;
  for (UINT k = 0; k < lines; ++k) {
    const int scan = int(start + k);
    if (scan >= height) break;
    const int y = bottomUp ? height - 1 - scan : scan;
    // Top rows are aligned when the heights differ, and rows or columns that do not fit the bitmap
    // are dropped.
    if (y >= b->Surface.Height()) continue;
    const int n = std::min(b->Surface.Width(), pixels.Width());
    for (int x = 0; x < n; ++x) {
      TPixel p = pixels.Pixel(x, y);
      // A monochrome bitmap must hold nothing but its two pixel values, so colours are reduced
      // before being stored.
      if (b->IsMono()) p = MonoPixel(p);
      b->Surface.SetPixel(x, y, p);
    }
  }
  // Remembers the colour table when the depths agree, so that GetDIBits can later hand back the
  // same indexes and colours instead of the default ones.
  if (h.biBitCount <= 8 && h.biBitCount == b->Bpp) b->ColorTable = InfoTable(info);
  return decoded;
}

namespace {

// The top row (in top-down terms) of a source rectangle given by its platform y coordinate,
// which counts from the bottom for a bottom-up bitmap.
int SourceTop(const BITMAPINFOHEADER& h, int srcY, int height) {
  // In a bottom-up bitmap 100 rows high, srcY 10 with height 20 covers rows 10 to 29 from the
  // bottom, so the top is 100 - 30 = 70.
  return h.biHeight > 0 ? std::abs(h.biHeight) - (srcY + height) : srcY;
}

}  // namespace

int SetDIBitsToDevice(HDC dc, int x, int y, DWORD width, DWORD height, int srcX, int srcY,
                      UINT startScan, UINT lines, const void* bits, const BITMAPINFO* info,
                      UINT usage) {
  TDc* d = AsDc(dc);
  if (!d || !bits || !info || usage != DIB_RGB_COLORS) return 0;
  TSurface pixels;
  int decoded = 0;
  if (!DecodeDib(info, bits, int(startScan), int(lines), pixels, decoded)) return 0;
  const int top = SourceTop(info->bmiHeader, srcY, int(height));
  // The destination origin is mapped to surface coordinates; width and height are used as they
  // are.
  const TPoint p = d->ToSurface(TPoint{x, y});
  Transfer(*d, {p.X, p.Y, p.X + int(width), p.Y + int(height)}, pixels, srcX, top, 0xCC, {});
  return decoded;
}

int StretchDIBits(HDC dc, int x, int y, int width, int height, int srcX, int srcY, int srcWidth,
                  int srcHeight, const void* bits, const BITMAPINFO* info, UINT usage,
                  DWORD rop) {
  TDc* d = AsDc(dc);
  // A zero destination size is refused here because Stretch would have nothing to produce.
  if (!d || !bits || !info || usage != DIB_RGB_COLORS || width == 0 || height == 0) return 0;
  TSurface pixels;
  int decoded = 0;
  const int rows = std::abs(info->bmiHeader.biHeight);
  if (!DecodeDib(info, bits, 0, rows, pixels, decoded)) return 0;
  const int sh = std::abs(srcHeight), sw = std::abs(srcWidth);
  // A negative source height means the rectangle extends the other way from srcY, so its low edge
  // is srcY + srcHeight; the width is treated likewise.
  const int top = SourceTop(info->bmiHeader, srcHeight < 0 ? srcY + srcHeight : srcY, sh);
  const int left = srcWidth < 0 ? srcX + srcWidth : srcX;
  // Mirrored when exactly one of the two sizes is negative; two negative signs cancel out.
  const bool flipX = (width < 0) != (srcWidth < 0), flipY = (height < 0) != (srcHeight < 0);
  const int w = std::abs(width), h = std::abs(height);
  // A source size of 0 is raised to 1, which spreads a single row or column over the destination.
  TSurface scaled = Stretch(pixels, left, top, std::max(sw, 1), std::max(sh, 1), w, h, flipX,
                            flipY, d->S.StretchMode == HALFTONE);
  // With x = 50 and width = -20 the area covered starts at 30, the smaller of the two edges.
  const TPoint p = d->ToSurface(TPoint{std::min(x, x + width), std::min(y, y + height)});
  // Bits 16 to 23 of the raster operation hold the truth table: SRCCOPY, 0x00CC0020, gives 0xCC.
  Transfer(*d, {p.X, p.Y, p.X + w, p.Y + h}, scaled, 0, 0, std::uint8_t(rop >> 16), {});
  return rows;
}

// ---- Transfers --------------------------------------------------------------------------------

BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int srcX, int srcY,
            DWORD rop) {
  TDc* d = AsDc(dest);
  if (!d) return 0;
  const std::uint8_t code = std::uint8_t(rop >> 16);
  // An operation that ignores the source goes to PatBlt before the source DC is looked up, so
  // source may be null then.
  if (!UsesSource(code)) return PatBlt(dest, x, y, width, height, rop);
  TDc* s = AsDc(source);
  if (!s || !s->Surface) return 0;
  if (width <= 0 || height <= 0) return 1;
  const TPoint dp = d->ToSurface(TPoint{x, y});
  TPoint sp = s->ToSurface(TPoint{srcX, srcY});
  TSurface holder;
  // A copy within one surface, such as scrolling, needs the detached copy: otherwise rows already
  // written would be read again as source. Detach also updates sp, so it must run before sp is
  // used in Transfer.
  const TSurface* src = Detach(*d, s->Surface, sp.X, sp.Y, width, height, holder);
  Transfer(*d, {dp.X, dp.Y, dp.X + width, dp.Y + height}, *src, sp.X, sp.Y, code,
           MakeConvert(*d, s));
  return 1;
}

BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC source, int srcX, int srcY,
                int srcWidth, int srcHeight, DWORD rop) {
  TDc* d = AsDc(dest);
  if (!d) return 0;
  const std::uint8_t code = std::uint8_t(rop >> 16);
  if (!UsesSource(code)) return PatBlt(dest, x, y, width, height, rop);
  // Equal positive sizes need no resampling, and BitBlt deals with overlap itself.
  if (width == srcWidth && height == srcHeight && width > 0 && height > 0)
    return BitBlt(dest, x, y, width, height, source, srcX, srcY, rop);
  TDc* s = AsDc(source);
  if (!s || !s->Surface || srcWidth == 0 || srcHeight == 0) return 0;
  if (width == 0 || height == 0) return 1;
  const bool flipX = (width < 0) != (srcWidth < 0), flipY = (height < 0) != (srcHeight < 0);
  const int w = std::abs(width), h = std::abs(height);
  // Takes the top left corner whatever the signs are; the mirroring is carried by flipX and flipY
  // alone.
  const TPoint sp = s->ToSurface(TPoint{std::min(srcX, srcX + srcWidth), std::min(srcY, srcY + srcHeight)});
  // The result is a surface of its own, so overlapping source and destination areas need no Detach
  // here.
  TSurface scaled = Stretch(*s->Surface, sp.X, sp.Y, std::abs(srcWidth), std::abs(srcHeight), w, h,
                            flipX, flipY, d->S.StretchMode == HALFTONE);
  const TPoint dp = d->ToSurface(TPoint{std::min(x, x + width), std::min(y, y + height)});
  Transfer(*d, {dp.X, dp.Y, dp.X + w, dp.Y + h}, scaled, 0, 0, code, MakeConvert(*d, s));
  return 1;
}

BOOL TransparentBlt(HDC dest, int x, int y, int width, int height, HDC source, int srcX,
                    int srcY, int srcWidth, int srcHeight, UINT transparent) {
  TDc* d = AsDc(dest);
  TDc* s = AsDc(source);
  if (!d || !s || !s->Surface || width <= 0 || height <= 0 || srcWidth <= 0 || srcHeight <= 0)
    return 0;
  const TPoint sp = s->ToSurface(TPoint{srcX, srcY});
  // Sampled without averaging even in HALFTONE mode, because blending would mix the transparent
  // colour into its neighbours and leave fringes that no longer match the key. The separate
  // surface also covers overlap.
  TSurface scaled = Stretch(*s->Surface, sp.X, sp.Y, srcWidth, srcHeight, width, height, false,
                            false, false);
  const TPixel key = ColorToPixel(transparent & 0xFFFFFF);
  const TPoint dp = d->ToSurface(TPoint{x, y});
  d->UpdateClip();
  for (const TRect& c : d->ClipRects) {
    const int l = std::max(dp.X, c.Left), r = std::min(dp.X + width, c.Right);
    const int t = std::max(dp.Y, c.Top), b = std::min(dp.Y + height, c.Bottom);
    for (int yy = t; yy < b; ++yy)
      for (int xx = l; xx < r; ++xx) {
        const TPixel p = scaled.Pixel(xx - dp.X, yy - dp.Y);
        // Alpha is left out of the comparison, but the pixel is stored with it.
        if ((p & 0x00FFFFFF) != key) d->Surface->SetPixel(xx, yy, p);
      }
  }
  return 1;
}

BOOL AlphaBlend(HDC dest, int x, int y, int width, int height, HDC source, int srcX, int srcY,
                int srcWidth, int srcHeight, BLENDFUNCTION blend) {
  TDc* d = AsDc(dest);
  TDc* s = AsDc(source);
  if (!d || !s || !s->Surface || !d->Surface) return 0;
  if (width < 0 || height < 0 || srcWidth < 0 || srcHeight < 0 || blend.BlendOp != AC_SRC_OVER)
    return 0;
  if (width == 0 || height == 0 || srcWidth == 0 || srcHeight == 0) return 1;
  TPoint sp = s->ToSurface(TPoint{srcX, srcY});
  // The source rectangle must lie wholly inside its surface, since rows are read below through raw
  // pointers without further bounds checks.
  if (sp.X < 0 || sp.Y < 0 || sp.X + srcWidth > s->Surface->Width() ||
      sp.Y + srcHeight > s->Surface->Height())
    return 0;
  TSurface holder;
  const TSurface* src = s->Surface;
  if (srcWidth != width || srcHeight != height) {
    holder = Stretch(*s->Surface, sp.X, sp.Y, srcWidth, srcHeight, width, height, false, false, false);
    src = &holder;
    // The scaled copy starts at the wanted area, so the source origin is reset, as Detach does in
    // the other branch.
    sp = {0, 0};
  } else {
    src = Detach(*d, s->Surface, sp.X, sp.Y, width, height, holder);
  }
  const double k = blend.SourceConstantAlpha / 255.0;
  const bool perPixel = (blend.AlphaFormat & AC_SRC_ALPHA) != 0;
  const TPoint dp = d->ToSurface(TPoint{x, y});
  // Rounds to nearest and limits to a byte: a source colour larger than its alpha is not truly
  // premultiplied and could push the sum past 255 into the next channel.
  auto channel = [](double v) { return TPixel(std::clamp<long>(std::lround(v), 0, 255)); };
  d->UpdateClip();
  for (const TRect& c : d->ClipRects) {
    const int l = std::max(dp.X, c.Left), r = std::min(dp.X + width, c.Right);
    const int t = std::max(dp.Y, c.Top), b = std::min(dp.Y + height, c.Bottom);
    for (int yy = t; yy < b; ++yy) {
      TPixel* out = d->Surface->Row(yy);
      // Offset so that column xx = dp.X reads source column sp.X.
      const TPixel* in = src->Row(yy - dp.Y + sp.Y) + sp.X - dp.X;
      for (int xx = l; xx < r; ++xx) {
        const TPixel sv = in[xx], dv = out[xx];
        // Source-over with premultiplied source colours, scaled by the constant alpha.
        const double sa = perPixel ? k * double(sv >> 24) : k * 255.0;
        const double keep = 1.0 - sa / 255.0;
        TPixel v = 0;
        for (int ch = 0; ch < 3; ++ch) {
          const double sc = double((sv >> (8 * ch)) & 0xFF), dc = double((dv >> (8 * ch)) & 0xFF);
          // The source colour is scaled by k alone, since per-pixel alpha is already in it. Alpha
          // 128 with red 128 over red 255 at full constant alpha gives 128 + 127 = 255.
          v |= channel(k * sc + keep * dc) << (8 * ch);
        }
        const double da = double(dv >> 24);
        // With per-pixel alpha this is source-over for alpha too; without it, the two alpha bytes
        // are mixed in the proportion of the constant.
        const double na = perPixel ? sa + keep * da : k * double(sv >> 24) + (1 - k) * da;
        v |= channel(na) << 24;
        out[xx] = v;
      }
    }
  }
  return 1;
}

BOOL GradientFill(HDC dc, const TRIVERTEX* vertices, ULONG vertexCount, const void* mesh,
                  ULONG meshCount, ULONG mode) {
  TDc* d = AsDc(dc);
  if (!d || !vertices || !mesh || !d->Surface) return 0;
  auto pixelOf = [](std::int64_t r, std::int64_t g, std::int64_t b, std::int64_t a) {
    // Vertex channels are 16 bits wide and the top eight are kept: 0xFF00 becomes 0xFF.
    return MakePixel(int(r >> 8), int(g >> 8), int(b >> 8), int(a >> 8));
  };
  if (mode == GRADIENT_FILL_RECT_H || mode == GRADIENT_FILL_RECT_V) {
    const auto* rects = static_cast<const GRADIENT_RECT*>(mesh);
    for (ULONG i = 0; i < meshCount; ++i) {
      // An index out of range ends the call with 0, but rectangles earlier in the mesh are already
      // painted.
      if (rects[i].UpperLeft >= vertexCount || rects[i].LowerRight >= vertexCount) return 0;
      TRIVERTEX a = vertices[rects[i].UpperLeft], b = vertices[rects[i].LowerRight];
      const bool horizontal = mode == GRADIENT_FILL_RECT_H;
      // Makes a the start along the gradient's axis. The other axis may still be reversed, hence
      // the min and max below.
      if (horizontal ? a.x > b.x : a.y > b.y) std::swap(a, b);
      const TPoint p0 = d->ToSurface(TPoint{std::min(a.x, b.x), std::min(a.y, b.y)});
      const TPoint p1 = d->ToSurface(TPoint{std::max(a.x, b.x), std::max(a.y, b.y)});
      const int n = horizontal ? p1.X - p0.X : p1.Y - p0.Y;
      if (n <= 0 || p1.X <= p0.X || p1.Y <= p0.Y) continue;
      // A band's colour depends only on its place in the whole rectangle, so the bands outside
      // the clip (a small control painting its part of a parent's gradient) are skipped.
      d->UpdateClip();
      const TRect& box = d->ClipBoxSurface;
      // With p0.X = 10, n = 100 and a clip from 40 to 60, k runs from 30 to 49, while the colour
      // is still computed over the full 100 steps.
      const int first = std::max(0, (horizontal ? box.Left - p0.X : box.Top - p0.Y));
      const int last = std::min(n, (horizontal ? box.Right - p0.X : box.Bottom - p0.Y));
      for (int k = first; k < last; ++k) {
        auto lerp = [&](COLOR16 c0, COLOR16 c1) {
          // Widened to signed 64 bits because the difference may be negative. The start colour is
          // exact and the end colour is not quite reached: from 0 to 0x8000 in 4 steps gives 0,
          // 0x2000, 0x4000 and 0x6000.
          return std::int64_t(c0) + (std::int64_t(c1) - c0) * k / n;
        };
        TPaint paint;
        paint.Color = pixelOf(lerp(a.Red, b.Red), lerp(a.Green, b.Green), lerp(a.Blue, b.Blue),
                              lerp(a.Alpha, b.Alpha));
        paint.MonoDest = d->IsMonoTarget();
        if (paint.MonoDest) paint.Color = MonoPixel(paint.Color);
        const TRect band = horizontal ? TRect{p0.X + k, p0.Y, p0.X + k + 1, p1.Y}
                                      : TRect{p0.X, p0.Y + k, p1.X, p0.Y + k + 1};
        PaintRect(*d, band, paint);
      }
    }
    return 1;
  }
  if (mode == GRADIENT_FILL_TRIANGLE) {
    const auto* tris = static_cast<const GRADIENT_TRIANGLE*>(mesh);
    for (ULONG i = 0; i < meshCount; ++i) {
      const ULONG idx[3] = {tris[i].Vertex1, tris[i].Vertex2, tris[i].Vertex3};
      if (idx[0] >= vertexCount || idx[1] >= vertexCount || idx[2] >= vertexCount) return 0;
      const TRIVERTEX& v0 = vertices[idx[0]];
      const TRIVERTEX& v1 = vertices[idx[1]];
      const TRIVERTEX& v2 = vertices[idx[2]];
      TPoint pts[3] = {d->ToSurface(TPoint{v0.x, v0.y}), d->ToSurface(TPoint{v1.x, v1.y}),
                       d->ToSurface(TPoint{v2.x, v2.y})};
      // Twice the signed area of the triangle. It is 0 when the corners lie on one line, and
      // dividing by it would fail, so such a triangle is skipped.
      const double den = double(pts[1].Y - pts[2].Y) * (pts[0].X - pts[2].X) +
                         double(pts[2].X - pts[1].X) * (pts[0].Y - pts[2].Y);
      if (den == 0) continue;
      std::vector<TSpan> spans;
      const int three = 3;
      PolygonSpans(pts, &three, 1, ALTERNATE, spans);
      // One span, reused for each pixel, avoids allocating a vector per pixel.
      std::vector<TSpan> one(1);
      for (const TSpan& s : spans)
        for (int x = s.X0; x < s.X1; ++x) {
          // Barycentric weights: w0 is 1 at the first corner and 0 on the opposite edge, w1 does
          // the same for the second, and w2 is the remainder, so the three add up to 1.
          const double w0 = (double(pts[1].Y - pts[2].Y) * (x - pts[2].X) +
                             double(pts[2].X - pts[1].X) * (s.Y - pts[2].Y)) / den;
          const double w1 = (double(pts[2].Y - pts[0].Y) * (x - pts[2].X) +
                             double(pts[0].X - pts[2].X) * (s.Y - pts[2].Y)) / den;
          const double w2 = 1 - w0 - w1;
          auto mix = [&](COLOR16 a, COLOR16 b, COLOR16 c) {
            // Pixels on the border can fall slightly outside the triangle and get a negative
            // weight, so the mix is limited to the 16-bit range before conversion.
            return std::int64_t(std::clamp(w0 * a + w1 * b + w2 * c, 0.0, 65535.0));
          };
          TPaint paint;
          paint.Color = pixelOf(mix(v0.Red, v1.Red, v2.Red), mix(v0.Green, v1.Green, v2.Green),
                                mix(v0.Blue, v1.Blue, v2.Blue), mix(v0.Alpha, v1.Alpha, v2.Alpha));
          one[0] = {s.Y, x, x + 1};
          PaintSpans(*d, one, paint);
        }
    }
    return 1;
  }
  // Any other mode is reported as a failure with nothing drawn.
  return 0;
}
