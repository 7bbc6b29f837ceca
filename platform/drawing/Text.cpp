// Text output and measuring: runs of glyphs composed into a coverage mask (with underline and
// strike-out), turned by the font's escapement (quarter turns pixel by pixel, any other angle
// sampled), and blended in the text colour through the clip, or, inside a path bracket, added
// to the path as the glyphs' outlines; text extents with fit counts and positions; tabbed text.
#include <algorithm>
#include <cmath>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
// Processors with 256-bit integer lanes blend eight pixels at a time (chosen at run time).
#define ORV_BLEND_AVX2 1
#endif

#include "platform/drawing/FontEngine.h"

namespace orv::gdi {

TRunLayout LayoutRun(TDc& dc, TFontInstance& font, std::u32string_view text, const INT* dx,
                     bool justify) {
  TRunLayout out;
  out.Advances.resize(text.size());
  const int breaks = justify ? dc.S.BreakCount : 0;
  int breakIndex = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    int a;
    if (dx) {
      a = dx[i];
    } else {
      a = font.Advance(text[i]) + dc.S.CharExtra;
      if (breaks > 0 && text[i] == font.Metrics.tmBreakChar) {
        a += dc.S.BreakExtra / breaks + (breakIndex < dc.S.BreakExtra % breaks ? 1 : 0);
        ++breakIndex;
      }
    }
    out.Advances[i] = a;
    out.Width += a;
  }
  return out;
}

void FillBackground(TDc& dc, const TRect& logical) {
  if (dc.InPath) return;  // a path records shapes and paints nothing
  const TRect r = dc.ToSurface(logical);
  PaintRect(dc, {std::min(r.Left, r.Right), std::min(r.Top, r.Bottom), std::max(r.Left, r.Right),
                 std::max(r.Top, r.Bottom)},
            ColorPaint(dc, dc.S.BkColor, 0xF0));
}

int NextTabStop(int x, int tabCount, const INT* tabStops, int defaultWidth) {
  if (tabCount > 1 && tabStops) {
    for (int i = 0; i < tabCount; ++i)
      if (std::abs(tabStops[i]) > x) return std::abs(tabStops[i]);
  }
  int step = defaultWidth;
  if (tabCount == 1 && tabStops && tabStops[0] > 0) step = tabStops[0];
  step = std::max(step, 1);
  return (x / step + 1) * step;
}

namespace {

// Maps a pixel offset in the text's own frame (along the text, down from its top) to the device
// for a quarter-turn count q (1 = 90 degrees counter-clockwise), and back.
TPoint TurnPixel(int q, int du, int dv) {
  switch (q & 3) {
    case 1: return {dv, -du - 1};
    case 2: return {-du - 1, -dv - 1};
    case 3: return {-dv - 1, du};
    default: return {du, dv};
  }
}

TPoint UnturnPixel(int q, int px, int py) {
  switch (q & 3) {
    case 1: return {-py - 1, px};
    case 2: return {-px - 1, -py - 1};
    case 3: return {py, -px - 1};
    default: return {px, py};
  }
}

// The device rectangle covering the text-frame rectangle [u0, u1) x [v0, v1).
TRect TurnRect(int q, int u0, int v0, int u1, int v1) {
  const TPoint a = TurnPixel(q, u0, v0), b = TurnPixel(q, u1 - 1, v1 - 1);
  return {std::min(a.X, b.X), std::min(a.Y, b.Y), std::max(a.X, b.X) + 1, std::max(a.Y, b.Y) + 1};
}

int QuarterTurns(const TDc& dc) {
  const int esc = dc.S.Font ? dc.S.Font->Log.lfEscapement : 0;
  const int e = ((esc % 3600) + 3600) % 3600;
  return ((e + 450) / 900) % 4;
}

// A run turned by an escapement other than a quarter turn: the text's frame (u along the text,
// v down from its top, both from the reference point) turned counter-clockwise by the angle on
// the device. A device pixel takes what lies under its centre in the text's frame.
struct TTurn {
  double Cos = 1, Sin = 0;
  explicit TTurn(int escapement) {
    const double a = escapement * (M_PI / 1800.0);
    Cos = std::cos(a);
    Sin = std::sin(a);
  }
  // The text-frame point under the device offset (x, y) from the reference point.
  void Unturn(double x, double y, double& u, double& v) const {
    u = x * Cos - y * Sin;
    v = x * Sin + y * Cos;
  }
  // The device rectangle covering the text-frame rectangle [u0, u1) x [v0, v1), a pixel wider
  // all round for the pixels partly covered.
  TRect Cover(int u0, int v0, int u1, int v1) const {
    double l = 1e18, t = 1e18, r = -1e18, b = -1e18;
    for (const double u : {double(u0), double(u1)})
      for (const double v : {double(v0), double(v1)}) {
        const double x = u * Cos + v * Sin, y = -u * Sin + v * Cos;
        l = std::min(l, x);
        r = std::max(r, x);
        t = std::min(t, y);
        b = std::max(b, y);
      }
    return {int(std::floor(l)) - 1, int(std::floor(t)) - 1, int(std::ceil(r)) + 1,
            int(std::ceil(b)) + 1};
  }
};

// The text cell [-uRef, width - uRef) x [-vRef, height - vRef) turned, painted in the
// background colour row by row (a turned rectangle is convex: one span a row).
void FillTurnedCell(TDc& dc, const TTurn& turn, TPoint refS, int uRef, int vRef, int width,
                    int height, const TRect& limit) {
  const TRect box = turn.Cover(-uRef, -vRef, width - uRef, height - vRef);
  const TPaint paint = ColorPaint(dc, dc.S.BkColor, 0xF0);
  for (int y = std::max(box.Top + refS.Y, limit.Top); y < std::min(box.Bottom + refS.Y, limit.Bottom); ++y) {
    int from = INT32_MAX, to = INT32_MIN;
    for (int x = box.Left + refS.X; x < box.Right + refS.X; ++x) {
      double u, v;
      turn.Unturn(x + 0.5 - refS.X, y + 0.5 - refS.Y, u, v);
      if (u < -uRef || u >= width - uRef || v < -vRef || v >= height - vRef) continue;
      from = std::min(from, x);
      to = std::max(to, x + 1);
    }
    from = std::max(from, limit.Left);
    to = std::min(to, limit.Right);
    if (from < to) PaintRect(dc, {from, y, to, y + 1}, paint);
  }
}

struct TMask {
  int U0 = 0, V0 = 0, W = 0, H = 0;
  std::vector<std::uint8_t> Data;
  std::uint8_t& At(int u, int v) { return Data[std::size_t((v - V0) * W + (u - U0))]; }
};

// Lays n coverage bytes over the mask's (the larger of the two wins); true when any is not 0.
// Where the processor has byte lanes, eight or four at a time, the last group overlapping the one
// before it where n is not a multiple (taking the larger twice changes nothing).
bool MaxInto(std::uint8_t* dst, const std::uint8_t* src, int n) {
#if defined(__SSE2__)
  if (n >= 4) {
    const bool wide = n >= 8;
    const int step = wide ? 8 : 4;
    __m128i inked = _mm_setzero_si128();
    auto group = [&](int i) {
      __m128i s, d;
      if (wide) {
        s = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(src + i));
        d = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(dst + i));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(dst + i), _mm_max_epu8(d, s));
      } else {
        std::uint32_t s4, d4;
        std::memcpy(&s4, src + i, 4);
        std::memcpy(&d4, dst + i, 4);
        s = _mm_cvtsi32_si128(int(s4));
        d = _mm_cvtsi32_si128(int(d4));
        d4 = std::uint32_t(_mm_cvtsi128_si32(_mm_max_epu8(d, s)));
        std::memcpy(dst + i, &d4, 4);
      }
      inked = _mm_or_si128(inked, s);
    };
    for (int i = 0; i < n - step; i += step) group(i);
    group(n - step);
    return _mm_movemask_epi8(_mm_cmpeq_epi8(inked, _mm_setzero_si128())) != 0xFFFF;
  }
#endif
  std::uint8_t inked = 0;
  for (int i = 0; i < n; ++i) {
    dst[i] = std::max(dst[i], src[i]);
    inked |= src[i];
  }
  return inked != 0;
}

// A glyph pixel of coverage a (1..255) over a surface pixel in the text colour (alpha 0):
// (text * a + old * (255 - a)) / 255 per channel, rounded; a = 255 gives the text colour.
TPixel BlendPixel(TPixel old, TPixel color, int a) {
  const int ia = 255 - a;
  const int nr = (int((color >> 16) & 0xFF) * a + int((old >> 16) & 0xFF) * ia + 127) / 255;
  const int ng = (int((color >> 8) & 0xFF) * a + int((old >> 8) & 0xFF) * ia + 127) / 255;
  const int nb = (int(color & 0xFF) * a + int(old & 0xFF) * ia + 127) / 255;
  return MakePixel(nr, ng, nb, 0);
}

#if defined(ORV_BLEND_AVX2)
// Two pixels per 128-bit half of o and a, one channel per 16-bit lane: (text * a + o * (255 - a))
// / 255, rounded, as BlendRow does it.
__attribute__((target("avx2"))) __m256i BlendLanes(__m256i text, __m256i o, __m256i a) {
  const __m256i x = _mm256_add_epi16(
      _mm256_add_epi16(_mm256_mullo_epi16(text, a), _mm256_mullo_epi16(o, _mm256_sub_epi16(_mm256_set1_epi16(255), a))),
      _mm256_set1_epi16(127));
  return _mm256_srli_epi16(_mm256_add_epi16(_mm256_add_epi16(x, _mm256_set1_epi16(1)), _mm256_srli_epi16(x, 8)), 8);
}

// BlendRow's four-pixel step eight pixels at a time; returns the pixels done (a multiple of 8).
// Unpacking and packing work within each 128-bit half, so pixels 0-3 and 4-7 keep their places.
__attribute__((target("avx2"))) int BlendRowAvx2(TPixel* row, const std::uint8_t* cover, int n, TPixel color) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i rgb = _mm256_set1_epi32(0x00FFFFFF);
  const __m256i text = _mm256_unpacklo_epi8(_mm256_set1_epi32(int(color)), zero);
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    std::uint64_t a8;
    std::memcpy(&a8, cover + i, 8);
    if (a8 == 0) continue;
    __m256i* at = reinterpret_cast<__m256i*>(row + i);
    const __m256i old = _mm256_loadu_si256(at);
    __m256i a32 = _mm256_cvtepu8_epi32(_mm_cvtsi64_si128(static_cast<long long>(a8)));
    a32 = _mm256_or_si256(a32, _mm256_slli_epi32(a32, 8));
    a32 = _mm256_or_si256(a32, _mm256_slli_epi32(a32, 16));  // each pixel's coverage in its 4 bytes
    const __m256i lo = BlendLanes(text, _mm256_unpacklo_epi8(old, zero), _mm256_unpacklo_epi8(a32, zero));
    const __m256i hi = BlendLanes(text, _mm256_unpackhi_epi8(old, zero), _mm256_unpackhi_epi8(a32, zero));
    const __m256i blended = _mm256_and_si256(_mm256_packus_epi16(lo, hi), rgb);
    const __m256i keep = _mm256_cmpeq_epi32(a32, zero);
    _mm256_storeu_si256(at, _mm256_blendv_epi8(blended, old, keep));
  }
  return i;
}
#endif

// Blends n surface pixels with the coverage bytes lying along them; pixels of coverage 0 are
// left alone (alpha too). The same arithmetic four pixels at a time where the processor has
// 16-bit lanes: every sum fits 16 bits, and (x + 1 + (x >> 8)) >> 8 is x / 255 for every sum.
void BlendRow(TPixel* row, const std::uint8_t* cover, int n, TPixel color) {
  int i = 0;
#if defined(ORV_BLEND_AVX2)
  static const bool avx2 = __builtin_cpu_supports("avx2");
  if (avx2 && n >= 8) i = BlendRowAvx2(row, cover, n, color);
#endif
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  const __m128i c1 = _mm_set1_epi16(1), c127 = _mm_set1_epi16(127), c255 = _mm_set1_epi16(255);
  const __m128i rgb = _mm_set1_epi32(0x00FFFFFF);
  const __m128i text = _mm_unpacklo_epi8(_mm_set1_epi32(int(color)), zero);
  for (; i + 4 <= n; i += 4) {
    std::uint32_t a4;
    std::memcpy(&a4, cover + i, 4);
    if (a4 == 0) continue;
    const __m128i old = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + i));
    const __m128i a8 = _mm_cvtsi32_si128(int(a4));
    const __m128i a16 = _mm_unpacklo_epi8(a8, a8);
    const __m128i a32 = _mm_unpacklo_epi16(a16, a16);  // each pixel's coverage in its 4 bytes
    auto half = [&](__m128i o, __m128i a) {
      const __m128i x = _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(text, a),
                                                    _mm_mullo_epi16(o, _mm_sub_epi16(c255, a))),
                                      c127);
      return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(x, c1), _mm_srli_epi16(x, 8)), 8);
    };
    const __m128i lo = half(_mm_unpacklo_epi8(old, zero), _mm_unpacklo_epi8(a32, zero));
    const __m128i hi = half(_mm_unpackhi_epi8(old, zero), _mm_unpackhi_epi8(a32, zero));
    const __m128i blended = _mm_and_si128(_mm_packus_epi16(lo, hi), rgb);
    const __m128i keep = _mm_cmpeq_epi32(a32, zero);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(row + i),
                     _mm_or_si128(_mm_and_si128(keep, old), _mm_andnot_si128(keep, blended)));
  }
#endif
  for (; i < n; ++i)
    if (cover[i]) row[i] = cover[i] == 255 ? color : BlendPixel(row[i], color, cover[i]);
}

// The run's coverage turned by any angle about the reference point: each device pixel in the
// clip takes the coverage under its centre, interpolated between the four mask pixels around it.
void DrawTurnedMask(TDc& dc, TMask& mask, const TTurn& turn, TPoint refS, int uRef, int vRef,
                    const TRect& limit) {
  TRect bounds = turn.Cover(mask.U0 - uRef, mask.V0 - vRef, mask.U0 + mask.W - uRef, mask.V0 + mask.H - vRef);
  bounds = {bounds.Left + refS.X, bounds.Top + refS.Y, bounds.Right + refS.X, bounds.Bottom + refS.Y};
  const TPixel color = SolidPixel(dc, dc.S.TextColor);
  const bool mono = dc.IsMonoTarget();
  auto at = [&](int u, int v) -> int {
    if (u < mask.U0 || u >= mask.U0 + mask.W || v < mask.V0 || v >= mask.V0 + mask.H) return 0;
    return mask.At(u, v);
  };
  for (const TRect& c : dc.ClipRects) {
    const int l = std::max({bounds.Left, c.Left, limit.Left});
    const int r = std::min({bounds.Right, c.Right, limit.Right});
    const int t = std::max({bounds.Top, c.Top, limit.Top});
    const int b = std::min({bounds.Bottom, c.Bottom, limit.Bottom});
    for (int sy = t; sy < b; ++sy) {
      TPixel* row = dc.Surface->Row(sy);
      for (int sx = l; sx < r; ++sx) {
        double u, v;
        turn.Unturn(sx + 0.5 - refS.X, sy + 0.5 - refS.Y, u, v);
        // Mask pixel i has its centre at i + 0.5 in the text's frame.
        const double fu = u + uRef - 0.5, fv = v + vRef - 0.5;
        const double iu = std::floor(fu), iv = std::floor(fv);
        const int mu = int(iu), mv = int(iv);
        if (mu < mask.U0 - 1 || mu >= mask.U0 + mask.W || mv < mask.V0 - 1 || mv >= mask.V0 + mask.H)
          continue;
        const double wu = fu - iu, wv = fv - iv;
        const double top = at(mu, mv) * (1 - wu) + at(mu + 1, mv) * wu;
        const double bottom = at(mu, mv + 1) * (1 - wu) + at(mu + 1, mv + 1) * wu;
        const int a = int(top * (1 - wv) + bottom * wv + 0.5);
        if (a == 0) continue;
        if (mono) {
          if (a >= 128) row[sx] = color;
        } else {
          row[sx] = a >= 255 ? color : BlendPixel(row[sx], color, a);
        }
      }
    }
  }
}

// Inside a path bracket a run paints nothing: its glyphs' outlines, and its underline and
// strike-out bars, join the path as closed figures, turned with the text about the reference
// point exactly as its ink would be, so that filling the path covers the text's ink and stroking
// it follows the ink's edge. Figure points are rounded to whole surface pixels, as the path's
// other figures are.
void AddRunOutline(TDc& dc, TFontInstance& font, std::u32string_view text, const TRunLayout& lay,
                   TPoint refS, int uRef, int vRef, int escapement) {
  const int e = ((escapement % 3600) + 3600) % 3600;
  double cosA = 1, sinA = 0;
  if (e % 900 == 0) {
    static constexpr int kCos[4] = {1, 0, -1, 0}, kSin[4] = {0, 1, 0, -1};
    cosA = kCos[e / 900];
    sinA = kSin[e / 900];
  } else {
    const double a = e * (M_PI / 1800.0);
    cosA = std::cos(a);
    sinA = std::sin(a);
  }
  // A figure given in the text's frame (u along the text, v down from the cell's top).
  auto add = [&](const std::vector<TOutlinePoint>& points, double u0, double v0) {
    TPathFigure f;
    f.Closed = true;
    for (const TOutlinePoint& p : points) {
      const double du = u0 + p.X - uRef, dv = v0 + p.Y - vRef;
      const TPoint at{int(std::floor(refS.X + du * cosA + dv * sinA + 0.5)),
                      int(std::floor(refS.Y - du * sinA + dv * cosA + 0.5))};
      if (f.Points.empty() || !(f.Points.back() == at)) f.Points.push_back(at);
    }
    while (f.Points.size() > 1 && f.Points.front() == f.Points.back()) f.Points.pop_back();
    if (f.Points.size() >= 2) dc.Path.push_back(std::move(f));
  };
  const int ascent = font.Metrics.tmAscent;
  TGlyphFigures figures;
  int pen = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    font.Outline(text[i], figures);
    for (const std::vector<TOutlinePoint>& figure : figures) add(figure, pen, ascent);
    pen += lay.Advances[i];
  }
  auto bar = [&](int top, int size) {
    if (lay.Width <= 0 || size <= 0) return;
    const double w = lay.Width, h = size;
    add({{0, 0}, {0, h}, {w, h}, {w, 0}}, 0, top);  // counter-clockwise, as the glyphs' outer edges
  };
  if (font.Metrics.tmUnderlined) bar(ascent + font.UnderlinePos - 1, font.UnderlineSize);
  if (font.Metrics.tmStruckOut) bar(ascent - font.StrikePos, font.StrikeSize);
}

}  // namespace

int DrawRun(TDc& dc, int x, int y, std::u32string_view text, const INT* dx, const TRect* clip,
            bool useAlign, bool justify, bool cellBackground) {
  TFontInstance& font = *FontOf(dc);
  const TRunLayout lay = LayoutRun(dc, font, text, dx, justify);
  const TEXTMETRICW& m = font.Metrics;
  const int width = lay.Width, height = m.tmHeight, ascent = m.tmAscent;
  const UINT align = useAlign ? dc.S.TextAlign : (TA_LEFT | TA_TOP);
  TPoint ref{x, y};
  if (align & TA_UPDATECP) ref = dc.S.CurrentPos;
  // Where the reference point lies in the text's frame.
  int uRef = 0, vRef = 0;
  if ((align & TA_CENTER) == TA_CENTER) uRef = width / 2;
  else if (align & TA_RIGHT) uRef = width;
  if ((align & TA_BASELINE) == TA_BASELINE) vRef = ascent;
  else if (align & TA_BOTTOM) vRef = height;
  const int escapement = dc.S.Font ? dc.S.Font->Log.lfEscapement : 0;
  const bool anyAngle = escapement % 900 != 0;
  const int q = anyAngle ? 0 : QuarterTurns(dc);
  const TPoint refS = dc.ToSurface(ref);

  if (align & TA_UPDATECP) {
    if ((align & TA_CENTER) == TA_CENTER) {
    } else if (align & TA_RIGHT) {
      dc.S.CurrentPos.X -= width;
    } else {
      dc.S.CurrentPos.X += width;
    }
  }
  if (dc.InPath) {
    AddRunOutline(dc, font, text, lay, refS, uRef, vRef, escapement);
    return width;
  }
  if (!dc.Surface) return width;

  // The clip: the DC's, and the caller's rectangle.
  dc.UpdateClip();
  TRect limit{INT32_MIN / 2, INT32_MIN / 2, INT32_MAX / 2, INT32_MAX / 2};
  if (clip) {
    const TRect c = dc.ToSurface(*clip);
    limit = {std::min(c.Left, c.Right), std::min(c.Top, c.Bottom), std::max(c.Left, c.Right),
             std::max(c.Top, c.Bottom)};
  }

  if (cellBackground && dc.S.BkMode == OPAQUE && width > 0 && anyAngle) {
    FillTurnedCell(dc, TTurn(escapement), refS, uRef, vRef, width, height, limit);
  } else if (cellBackground && dc.S.BkMode == OPAQUE && width > 0) {
    TRect cell = TurnRect(q, -uRef, -vRef, width - uRef, height - vRef);
    cell = {cell.Left + refS.X, cell.Top + refS.Y, cell.Right + refS.X, cell.Bottom + refS.Y};
    cell = {std::max(cell.Left, limit.Left), std::max(cell.Top, limit.Top),
            std::min(cell.Right, limit.Right), std::min(cell.Bottom, limit.Bottom)};
    PaintRect(dc, cell, ColorPaint(dc, dc.S.BkColor, 0xF0));
  }

  // The coverage of the whole run in the text's frame.
  int u0 = 0, v0 = 0, u1 = width, v1 = height;
  {
    int pen = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
      const TGlyph& g = font.Glyph(text[i]);
      if (g.Width > 0 && g.Height > 0) {
        u0 = std::min(u0, pen + g.Left);
        u1 = std::max(u1, pen + g.Left + g.Width);
        v0 = std::min(v0, ascent - g.Top);
        v1 = std::max(v1, ascent - g.Top + g.Height);
      }
      pen += lay.Advances[i];
    }
  }
  if (u1 <= u0 || v1 <= v0) return width;
  thread_local TMask mask;
  mask.U0 = u0;
  mask.V0 = v0;
  mask.W = u1 - u0;
  mask.H = v1 - v0;
  mask.Data.assign(std::size_t(mask.W) * std::size_t(mask.H), 0);
  bool any = false;
  int pen = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const TGlyph& g = font.Glyph(text[i]);
    for (int gy = 0; gy < g.Height; ++gy)
      any = MaxInto(&mask.At(pen + g.Left, ascent - g.Top + gy),
                    g.Coverage.data() + std::size_t(gy * g.Width), g.Width) || any;
    pen += lay.Advances[i];
  }
  auto line = [&](int top, int size) {
    for (int v = top; v < top + size; ++v) {
      if (v < v0 || v >= v1) continue;
      for (int u = 0; u < width; ++u) mask.At(u, v) = 255;
      any = width > 0 || any;
    }
  };
  if (m.tmUnderlined) line(ascent + font.UnderlinePos - 1, font.UnderlineSize);
  if (m.tmStruckOut) line(ascent - font.StrikePos, font.StrikeSize);
  if (!any) return width;
  if (anyAngle) {
    DrawTurnedMask(dc, mask, TTurn(escapement), refS, uRef, vRef, limit);
    return width;
  }

  TRect bounds = TurnRect(q, u0 - uRef, v0 - vRef, u1 - uRef, v1 - vRef);
  bounds = {bounds.Left + refS.X, bounds.Top + refS.Y, bounds.Right + refS.X, bounds.Bottom + refS.Y};
  const TPixel color = SolidPixel(dc, dc.S.TextColor);
  const bool mono = dc.IsMonoTarget();
  // A glyph pixel over the surface's: covered wholly, partly (blended) or not at all.
  auto put = [&](TPixel& px, int a) {
    if (mono) {
      if (a >= 128) px = color;
    } else {
      px = a == 255 ? color : BlendPixel(px, color, a);
    }
  };
  for (const TRect& c : dc.ClipRects) {
    const int l = std::max({bounds.Left, c.Left, limit.Left});
    const int r = std::min({bounds.Right, c.Right, limit.Right});
    const int t = std::max({bounds.Top, c.Top, limit.Top});
    const int b = std::min({bounds.Bottom, c.Bottom, limit.Bottom});
    if (q == 0) {
      // Upright text: the mask's rows lie along the surface's, inside the bounds.
      if (l >= r) continue;
      for (int sy = t; sy < b; ++sy) {
        TPixel* row = dc.Surface->Row(sy);
        const std::uint8_t* cover = &mask.At(l - refS.X + uRef, sy - refS.Y + vRef);
        if (!mono) {
          BlendRow(row + l, cover, r - l, color);
          continue;
        }
        for (int sx = l; sx < r; ++sx, ++cover)
          if (*cover) put(row[sx], *cover);
      }
      continue;
    }
    for (int sy = t; sy < b; ++sy) {
      TPixel* row = dc.Surface->Row(sy);
      for (int sx = l; sx < r; ++sx) {
        const TPoint d = UnturnPixel(q, sx - refS.X, sy - refS.Y);
        const int u = d.X + uRef, v = d.Y + vRef;
        if (u < u0 || u >= u1 || v < v0 || v >= v1) continue;
        const int a = mask.At(u, v);
        if (a != 0) put(row[sx], a);
      }
    }
  }
  return width;
}

}  // namespace orv::gdi

using namespace orv;
using namespace orv::gdi;

namespace {

template <class Char>
BOOL ExtentEx(HDC dc, const Char* text, int count, int maxExtent, INT* fit, INT* dx, SIZE* size) {
  TDc* d = AsDc(dc);
  if (!d || count < 0 || (!text && count > 0)) return 0;
  TFontInstance& font = *FontOf(*d);
  const std::u32string s = DecodeText(font, text, count);
  const TRunLayout lay = LayoutRun(*d, font, s, nullptr, true);
  int total = 0, fitted = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    total += lay.Advances[i];
    if (dx) dx[i] = total;
    if (total <= maxExtent) fitted = int(i) + 1;
  }
  if (fit) *fit = fitted;
  if (size) *size = {total, font.Metrics.tmHeight};
  return 1;
}

template <class Char>
BOOL TextOutT(HDC dc, int x, int y, const Char* text, int count) {
  TDc* d = AsDc(dc);
  if (!d || count < 0 || (!text && count > 0)) return 0;
  DrawRun(*d, x, y, DecodeText(*FontOf(*d), text, count), nullptr, nullptr, true, true, true);
  return 1;
}

template <class Char>
BOOL ExtTextOutT(HDC dc, int x, int y, UINT options, const RECT* rect, const Char* text,
                 UINT count, const INT* dx) {
  TDc* d = AsDc(dc);
  if (!d || (!text && count > 0)) return 0;
  const bool opaque = (options & ETO_OPAQUE) && rect;
  if (opaque) FillBackground(*d, *rect);
  if (count == 0) return 1;
  const TRect* clip = (options & ETO_CLIPPED) && rect ? rect : nullptr;
  DrawRun(*d, x, y, DecodeText(*FontOf(*d), text, int(count)), dx, clip, true, true, !opaque);
  return 1;
}

// Splits at tabs; returns the extent and, when `draw`, draws the pieces.
template <class Char>
LONG Tabbed(HDC dc, int x, int y, const Char* text, int count, int tabCount, const INT* tabStops,
            int tabOrigin, bool draw) {
  TDc* d = AsDc(dc);
  if (!d || count < 0 || (!text && count > 0)) return 0;
  TFontInstance& font = *FontOf(*d);
  const std::u32string s = DecodeText(font, text, count);
  const int defaultTab = 8 * font.Metrics.tmAveCharWidth;
  const int height = font.Metrics.tmHeight;
  // Layout first, so that an opaque background can be painted under the whole line.
  struct TPiece {
    std::size_t From, To;
    int X;
  };
  std::vector<TPiece> pieces;
  int pos = x;
  std::size_t from = 0;
  for (std::size_t i = 0; i <= s.size(); ++i) {
    if (i < s.size() && s[i] != U'\t') continue;
    const std::u32string_view piece(s.data() + from, i - from);
    pieces.push_back({from, i, pos});
    pos += LayoutRun(*d, font, piece, nullptr, false).Width;
    if (i < s.size()) pos = tabOrigin + NextTabStop(pos - tabOrigin, tabCount, tabStops, defaultTab);
    from = i + 1;
  }
  const int width = pos - x;
  if (draw) {
    if (d->S.BkMode == OPAQUE) FillBackground(*d, {x, y, x + width, y + height});
    for (const TPiece& p : pieces)
      DrawRun(*d, p.X, y, std::u32string_view(s.data() + p.From, p.To - p.From), nullptr, nullptr,
              false, false, false);
  }
  return LONG((std::uint32_t(height) << 16) | (std::uint32_t(width) & 0xFFFF));
}

}  // namespace

BOOL GetTextExtentPoint32(HDC dc, const char* text, int count, SIZE* size) {
  return ExtentEx(dc, text, count, 0, nullptr, nullptr, size);
}
BOOL GetTextExtentPoint32W(HDC dc, const char16_t* text, int count, SIZE* size) {
  return ExtentEx(dc, text, count, 0, nullptr, nullptr, size);
}
BOOL GetTextExtentExPoint(HDC dc, const char* text, int count, int maxExtent, INT* fit, INT* dx,
                          SIZE* size) {
  return ExtentEx(dc, text, count, maxExtent, fit, dx, size);
}
BOOL GetTextExtentExPointW(HDC dc, const char16_t* text, int count, int maxExtent, INT* fit,
                           INT* dx, SIZE* size) {
  return ExtentEx(dc, text, count, maxExtent, fit, dx, size);
}
DWORD GetTabbedTextExtent(HDC dc, const char* text, int count, int tabCount, const INT* tabStops) {
  return DWORD(Tabbed(dc, 0, 0, text, count, tabCount, tabStops, 0, false));
}
DWORD GetTabbedTextExtentW(HDC dc, const char16_t* text, int count, int tabCount,
                           const INT* tabStops) {
  return DWORD(Tabbed(dc, 0, 0, text, count, tabCount, tabStops, 0, false));
}
BOOL TextOut(HDC dc, int x, int y, const char* text, int count) {
  return TextOutT(dc, x, y, text, count);
}
BOOL TextOutW(HDC dc, int x, int y, const char16_t* text, int count) {
  return TextOutT(dc, x, y, text, count);
}
BOOL ExtTextOut(HDC dc, int x, int y, UINT options, const RECT* rect, const char* text,
                UINT count, const INT* dx) {
  return ExtTextOutT(dc, x, y, options, rect, text, count, dx);
}
BOOL ExtTextOutW(HDC dc, int x, int y, UINT options, const RECT* rect, const char16_t* text,
                 UINT count, const INT* dx) {
  return ExtTextOutT(dc, x, y, options, rect, text, count, dx);
}
LONG TabbedTextOut(HDC dc, int x, int y, const char* text, int count, int tabCount,
                   const INT* tabStops, int tabOrigin) {
  return Tabbed(dc, x, y, text, count, tabCount, tabStops, tabOrigin, true);
}
LONG TabbedTextOutW(HDC dc, int x, int y, const char16_t* text, int count, int tabCount,
                    const INT* tabStops, int tabOrigin) {
  return Tabbed(dc, x, y, text, count, tabCount, tabStops, tabOrigin, true);
}
