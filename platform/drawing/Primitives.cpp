// Drawing primitives: fills and frames of rectangles, pattern blits, rectangles, ellipses,
// round rectangles, polygons, lines, pixels, paths, region painting and the focus rectangle.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

#include "platform/drawing/GdiInternal.h"

namespace orv::gdi {

namespace {

// Draws by turning each shape into rectangles, row spans or a region in surface coordinates and
// handing them to the paint functions, with a paint made from the DC's brush or pen. Entry points
// first resolve the DC and return a failure value if that does not work. Between BeginPath and
// EndPath the outline functions append figures to the DC's path instead of drawing, while fills
// such as FillRect and PatBlt still draw at once. A finished path is used up by one fill, stroke
// or conversion to a region. Where a shape has both, the interior is painted before the outline.
COLORREF PenColor(const TDc& dc, const TPen& pen) {
  return pen.DCPen ? dc.S.DCPenColor : pen.Color;
}

bool PenIsNull(const TDc& dc) {
  // The mask matters for extended pens, whose Style also carries type bits.
  return !dc.S.Pen || (dc.S.Pen->Style & PS_STYLE_MASK) == PS_NULL;
}

// The on/off run lengths of a cosmetic pen style; empty for a solid pen.
std::vector<int> DashPattern(const TPen& pen) {
  // Runs at even positions are drawn and those at odd positions are gaps; lengths are in pixels.
  switch (pen.Style & PS_STYLE_MASK) {
    case PS_DASH: return {18, 6};
    case PS_DOT: return {3, 3};
    case PS_DASHDOT: return {9, 6, 3, 6};
    case PS_DASHDOTDOT: return {9, 3, 3, 3, 3, 3};
    case PS_ALTERNATE: return {1, 1};
    case PS_USERSTYLE: {
      std::vector<int> v;
      // A run must be at least 1: StrokePolyline decrements the counter before testing it for
      // zero, so a run of 0 would go to -1 and miss the change to the next run.
      for (DWORD d : pen.UserStyle) v.push_back(std::max<int>(int(d), 1));
      return v;
    }
    default: return {};
  }
}

// Adds a pixel to a span list, merging with the previous one when it continues it.
void AddPixel(std::vector<TSpan>& spans, int x, int y) {
  if (!spans.empty()) {
    TSpan& last = spans.back();
    // Only the latest span is examined, which is enough because a line walk moves one pixel at a
    // time. Pixels 5 and 6 of a row become the span 5 to 7, with the end excluded; going left, 5
    // and 4 become 4 to 6.
    if (last.Y == y && last.X1 == x) {
      ++last.X1;
      return;
    }
    if (last.Y == y && last.X0 == x + 1) {
      --last.X0;
      return;
    }
  }
  spans.push_back({y, x, x + 1});
}

// Visits the pixels of a line from a to b; the last point is visited only when asked.
template <class F>
void WalkLine(TPoint a, TPoint b, bool includeLast, F&& visit) {
  int x = a.X, y = a.Y;
  const int dx = std::abs(b.X - a.X), dy = std::abs(b.Y - a.Y);
  const int sx = a.X < b.X ? 1 : -1, sy = a.Y < b.Y ? 1 : -1;
  if (dx >= dy) {
    // Integer line stepping: the longer axis moves every time and the shorter one when the error,
    // kept in doubled units, passes zero. From (0,0) to (4,2) this visits (0,0), (1,0), (2,1) and
    // (3,1), then (4,2) only if includeLast is set.
    int err = 2 * dy - dx;
    for (int i = 0; i < dx; ++i) {
      visit(x, y);
      // An exact tie steps early only when walking left, so a line covers the same pixels in both
      // directions: (4,2) back to (0,0) also passes (3,1), (2,1) and (1,0). The steep branch does
      // this for upward lines.
      if (err > 0 || (err == 0 && sx < 0)) {
        y += sy;
        err -= 2 * dx;
      }
      err += 2 * dy;
      x += sx;
    }
  } else {
    int err = 2 * dx - dy;
    for (int i = 0; i < dy; ++i) {
      visit(x, y);
      if (err > 0 || (err == 0 && sy < 0)) {
        x += sx;
        err -= 2 * dy;
      }
      err += 2 * dx;
      y += sy;
    }
  }
  if (includeLast) visit(b.X, b.Y);
}

void WideStroke(TDc& dc, const TPoint* pts, int count, bool closed, int width,
                const TPaint& paint) {
  std::vector<TSpan> disc;
  // Centres the pen's disc on the line pixel; an even width puts the extra pixel to the right and
  // below. Width 3 covers offsets -1 to 1, and width 4 covers -1 to 2.
  const int lo = (width - 1) / 2;
  EllipseSpans({-lo, -lo, width - lo, width - lo}, disc);
  std::vector<TSpan> spans;
  auto stamp = [&](int x, int y) {
    for (const TSpan& s : disc) spans.push_back({s.Y + y, s.X0 + x, s.X1 + x});
  };
  const int segments = closed ? count : count - 1;
  // The end point is included so that each segment is capped by a full disc, and the modulo leads
  // the last segment of a closed figure back to the first point.
  for (int i = 0; i < segments; ++i) WalkLine(pts[i], pts[(i + 1) % count], true, stamp);
  if (count == 1) stamp(pts[0].X, pts[0].Y);
  // Neighbouring discs overlap heavily. Merging them into a region paints each pixel once, which
  // matters for mixing modes such as exclusive-or, where a second pass would undo the first.
  PaintRegion(dc, RegionFromSpans(spans), paint);
}

}  // namespace

void StrokePolyline(TDc& dc, const TPoint* points, int count, bool closed) {
  // One point makes no line, so a path figure holding only its starting point draws nothing.
  if (PenIsNull(dc) || count < 2) return;
  const TPen& pen = *dc.S.Pen;
  const std::uint8_t rop = Rop2ToRop3(dc.S.Rop2);
  const TPaint on = ColorPaint(dc, PenColor(dc, pen), rop);
  // Wide pens are stroked solid: the dash pattern below applies only to a width of 1.
  if (pen.Width > 1) {
    WideStroke(dc, points, count, closed, pen.Width, on);
    return;
  }
  const std::vector<int> dash = DashPattern(pen);
  std::vector<TSpan> onSpans, offSpans;
  // The dash state lives outside the segment loop, so the pattern runs on around corners instead
  // of restarting at each vertex.
  std::size_t dashIndex = 0;
  int dashLeft = dash.empty() ? 0 : dash[0];
  auto visit = [&](int x, int y) {
    if (dash.empty()) {
      AddPixel(onSpans, x, y);
      return;
    }
    AddPixel(dashIndex % 2 == 0 ? onSpans : offSpans, x, y);
    // With PS_DOT, pixels 0 to 2 are drawn, 3 to 5 are a gap, and pixel 6 starts the next dot.
    if (--dashLeft == 0) {
      dashIndex = (dashIndex + 1) % dash.size();
      dashLeft = dash[dashIndex];
    }
  };
  const int segments = closed ? count : count - 1;
  // Each segment leaves out its last point because the next one begins there, so a corner is not
  // visited twice. For an open line the final point therefore stays undrawn, as the platform's
  // line functions do.
  for (int i = 0; i < segments; ++i) WalkLine(points[i], points[(i + 1) % count], false, visit);
  PaintSpans(dc, onSpans, on);
  // Gaps get the background colour only in OPAQUE mode; otherwise they leave the surface as it
  // was.
  if (!offSpans.empty() && dc.S.BkMode == OPAQUE)
    PaintSpans(dc, offSpans, ColorPaint(dc, dc.S.BkColor, rop));
}

}  // namespace orv::gdi

using namespace orv;
using namespace orv::gdi;

namespace {

constexpr std::uint8_t kPatCopy = 0xF0;
constexpr std::uint8_t kDstInvert = 0x55;

TRect Normalize(int l, int t, int r, int b) {
  return {std::min(l, r), std::min(t, b), std::max(l, r), std::max(t, b)};
}

// A brush handle, or a system colour index + 1 passed in its place, as the platform allows.
const TBrush* ResolveBrush(HBRUSH brush) {
  // A registered brush wins; only when the lookup fails is the value read as a number. The added 1
  // keeps null free to mean no brush: COLOR_WINDOW is 5, so it arrives as 6 and gives system brush
  // 5.
  if (TBrush* b = AsBrush(brush)) return b;
  const auto value = reinterpret_cast<std::uintptr_t>(brush);
  if (value >= 1 && value <= std::uintptr_t(orv::kSysColorCount))
    return AsBrush(GetSysColorBrush(int(value) - 1));
  return nullptr;
}

bool NoPen(const TDc& d) {
  return !d.S.Pen || (d.S.Pen->Style & PS_STYLE_MASK) == PS_NULL;
}

// Shape interiors follow the DC's mixing mode, unlike FillRect and the region fills, which use
// kPatCopy regardless.
TPaint FillPaint(const TDc& d) { return BrushPaint(d, d.S.Brush, Rop2ToRop3(d.S.Rop2)); }

TPaint OutlinePaint(const TDc& d) {
  // Reads the pen without a check, so call this only after NoPen has returned false.
  const TPen& pen = *d.S.Pen;
  return ColorPaint(d, pen.DCPen ? d.S.DCPenColor : pen.Color, Rop2ToRop3(d.S.Rop2));
}

std::vector<TPoint> ToSurface(const TDc& d, const POINT* points, int count) {
  // A negative count would turn into an enormous size, so it is raised to 0 and the result is
  // empty.
  std::vector<TPoint> out(std::size_t(std::max(count, 0)));
  for (int i = 0; i < count; ++i) out[std::size_t(i)] = d.ToSurface(points[i]);
  return out;
}

void AddFigure(TDc& d, std::vector<TPoint> points, bool closed) {
  if (points.empty()) return;
  d.Path.push_back({std::move(points), closed});
}

// An ellipse (or round-rectangle corner) as a polygon for paths.
void AddEllipseFigure(TDc& d, const TRect& box) {
  std::vector<TPoint> pts;
  const double cx = (box.Left + box.Right) / 2.0, cy = (box.Top + box.Bottom) / 2.0;
  const double a = box.Width() / 2.0, b = box.Height() / 2.0;
  constexpr int kSteps = 64;
  for (int i = 0; i < kSteps; ++i) {
    // For a box from (0,0) to (20,10) the centre is (10,5) and the half axes are 10 and 5: step 0
    // gives (20,5) and step 16, a quarter turn, gives (10,10).
    const double t = 2 * std::numbers::pi * i / kSteps;
    pts.push_back({int(std::lround(cx + a * std::cos(t))), int(std::lround(cy + b * std::sin(t)))});
  }
  AddFigure(d, std::move(pts), true);
}

// Paints a convex shape (one span per row): the one-pixel outline with the pen, the rest with
// the brush; a wide pen takes the ring between the shape and the shape `inner` makes.
template <class MakeShape>
void DrawConvexShape(TDc& d, const TRect& box, MakeShape make) {
  if (NoPen(d)) {
    std::vector<TSpan> fill;
    // With no pen to cover the last column and row, the shape is made one pixel smaller there,
    // matching Rectangle.
    make(TRect{box.Left, box.Top, box.Right - 1, box.Bottom - 1}, fill);
    PaintSpans(d, fill, FillPaint(d));
    return;
  }
  const int w = std::max(d.S.Pen->Width, 1);
  std::vector<TSpan> shape;
  make(box, shape);
  if (w == 1) {
    std::vector<TSpan> outline, interior;
    SplitConvexOutline(shape, outline, interior);
    PaintSpans(d, interior, FillPaint(d));
    PaintSpans(d, outline, OutlinePaint(d));
    return;
  }
  std::vector<TSpan> inner;
  // The wide outline lies wholly inside the box, whereas Rectangle centres its pen on the edge.
  // The inner shape is made afresh from the smaller box.
  make(TRect{box.Left + w, box.Top + w, box.Right - w, box.Bottom - w}, inner);
  TRgn ring = RegionFromSpans(shape);
  // Cutting the inner shape out of the ring keeps brush and pen from touching the same pixel, so
  // the mixing mode is applied only once everywhere.
  ring.Subtract(RegionFromSpans(inner));
  PaintSpans(d, inner, FillPaint(d));
  PaintRegion(d, ring, OutlinePaint(d));
}

}  // namespace

// ---- Rectangles -------------------------------------------------------------------------------

int FillRect(HDC dc, const RECT* rect, HBRUSH brush) {
  TDc* d = AsDc(dc);
  const TBrush* b = ResolveBrush(brush);
  if (!d || !rect || !b) return 0;
  PaintRect(*d, d->ToSurface(*rect), BrushPaint(*d, b, kPatCopy));
  return 1;
}

int FrameRect(HDC dc, const RECT* rect, HBRUSH brush) {
  TDc* d = AsDc(dc);
  const TBrush* b = ResolveBrush(brush);
  if (!d || !rect || !b) return 0;
  const TRect r = d->ToSurface(*rect);
  // An empty rectangle is a success with nothing to draw, not an error.
  if (r.Left >= r.Right || r.Top >= r.Bottom) return 1;
  const TPaint p = BrushPaint(*d, b, kPatCopy);
  PaintRect(*d, {r.Left, r.Top, r.Right, r.Top + 1}, p);
  // These size tests keep the four edges from overlapping or sticking out: a frame one pixel high
  // is just its top row. For 5 by 4, the rows take 5 pixels each and the sides 2 each, 14 in all.
  if (r.Bottom - r.Top > 1) PaintRect(*d, {r.Left, r.Bottom - 1, r.Right, r.Bottom}, p);
  if (r.Bottom - r.Top > 2) {
    PaintRect(*d, {r.Left, r.Top + 1, r.Left + 1, r.Bottom - 1}, p);
    if (r.Right - r.Left > 1) PaintRect(*d, {r.Right - 1, r.Top + 1, r.Right, r.Bottom - 1}, p);
  }
  return 1;
}

BOOL InvertRect(HDC dc, const RECT* rect) {
  TDc* d = AsDc(dc);
  if (!d || !rect) return 0;
  TPaint p;
  // This operation depends on the destination alone, so no colour or pattern is set.
  p.Rop = kDstInvert;
  p.MonoDest = d->IsMonoTarget();
  PaintRect(*d, d->ToSurface(*rect), p);
  return 1;
}

BOOL PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop) {
  TDc* d = AsDc(dc);
  if (!d) return 0;
  // The operation code is the third byte. Its bits are indexed by pattern, source and destination,
  // and the test below compares the bits for source 1 with those for source 0. PATCOPY, 0xF0,
  // gives 0x30 on both sides and passes; SRCCOPY, 0xCC, gives 0x33 against 0 and is refused.
  const std::uint8_t code = std::uint8_t(rop >> 16);
  // Pattern blits know no source.
  if (((code >> 2) & 0x33) != (code & 0x33)) return 0;
  // Negative sizes extend left or up from the starting point: x = 10 with width -4 covers 6 to 10.
  const TRect r = Normalize(x, y, x + width, y + height);
  PaintRect(*d, d->ToSurface(r), BrushPaint(*d, d->S.Brush ? d->S.Brush : StockBrush(WHITE_BRUSH), code));
  return 1;
}

BOOL Rectangle(HDC dc, int left, int top, int right, int bottom) {
  TDc* d = AsDc(dc);
  if (!d) return 0;
  const TRect box = d->ToSurface(Normalize(left, top, right, bottom));
  if (d->InPath) {
    AddFigure(*d, {{box.Left, box.Top}, {box.Right, box.Top}, {box.Right, box.Bottom},
                   {box.Left, box.Bottom}}, true);
    return 1;
  }
  if (NoPen(*d)) {
    // Without a pen the platform fills one pixel less to the right and bottom.
    PaintRect(*d, {box.Left, box.Top, box.Right - 1, box.Bottom - 1}, FillPaint(*d));
    return 1;
  }
  const TPen& pen = *d->S.Pen;
  const int w = std::max(pen.Width, 1);
  const int kind = pen.Style & PS_STYLE_MASK;
  const bool styled = kind != PS_SOLID && kind != PS_INSIDEFRAME && w == 1;
  if (styled) {
    // The fill stays off the edge pixels, so the gaps between the dashes do not show the brush.
    // The corner points below use Right - 1 and Bottom - 1 because the box excludes its right and
    // bottom edges.
    PaintRect(*d, {box.Left + 1, box.Top + 1, box.Right - 1, box.Bottom - 1}, FillPaint(*d));
    const TPoint pts[4] = {{box.Left, box.Top}, {box.Right - 1, box.Top},
                           {box.Right - 1, box.Bottom - 1}, {box.Left, box.Bottom - 1}};
    StrokePolyline(*d, pts, 4, true);
    return 1;
  }
  // The pen is centred on the rectangle's edge pixels, or lies inside for an inside frame.
  const int lo = kind == PS_INSIDEFRAME ? 0 : (w - 1) / 2;
  // With a width of 3 and a box from 10 to 20, lo is 1: the outer edge runs from 9 to 21, the
  // inner from 12 to 18, and the left side covers pixels 9, 10 and 11. An inside frame has lo = 0,
  // which gives 10 to 20 and 13 to 17.
  const TRect outer{box.Left - lo, box.Top - lo, box.Right + lo, box.Bottom + lo};
  const TRect inner{outer.Left + w, outer.Top + w, outer.Right - w, outer.Bottom - w};
  PaintRect(*d, inner, FillPaint(*d));
  TRgn ring(outer);
  // When the pen is so wide that no interior remains, the ring is the entire outer rectangle.
  if (inner.Left < inner.Right && inner.Top < inner.Bottom) ring.Subtract(TRgn(inner));
  PaintRegion(*d, ring, OutlinePaint(*d));
  return 1;
}

BOOL RoundRect(HDC dc, int left, int top, int right, int bottom, int width, int height) {
  TDc* d = AsDc(dc);
  if (!d) return 0;
  const TRect box = d->ToSurface(Normalize(left, top, right, bottom));
  if (d->InPath) {
    std::vector<TSpan> spans;
    RoundRectSpans(box, width, height, spans);
    // The outline of the shape's rows, clockwise, as the path's figure.
    std::vector<TPoint> pts;
    // Runs down the right ends of the rows, then back up the left ends. Rows 2 to 8 and 0 to 10
    // give (8,0), (8,1), (10,1), (10,2), then (0,2), (0,1), (2,1), (2,0).
    for (const TSpan& s : spans) pts.push_back({s.X1, s.Y}), pts.push_back({s.X1, s.Y + 1});
    for (auto it = spans.rbegin(); it != spans.rend(); ++it)
      pts.push_back({it->X0, it->Y + 1}), pts.push_back({it->X0, it->Y});
    AddFigure(*d, std::move(pts), true);
    return 1;
  }
  DrawConvexShape(*d, box, [&](const TRect& b, std::vector<TSpan>& out) {
    RoundRectSpans(b, width, height, out);
  });
  return 1;
}

BOOL Ellipse(HDC dc, int left, int top, int right, int bottom) {
  TDc* d = AsDc(dc);
  if (!d) return 0;
  const TRect box = d->ToSurface(Normalize(left, top, right, bottom));
  if (d->InPath) {
    AddEllipseFigure(*d, box);
    return 1;
  }
  DrawConvexShape(*d, box, [](const TRect& b, std::vector<TSpan>& out) { EllipseSpans(b, out); });
  return 1;
}

// ---- Polygons and lines -----------------------------------------------------------------------

BOOL PolyPolygon(HDC dc, const POINT* points, const INT* counts, int polygons) {
  TDc* d = AsDc(dc);
  if (!d || !points || !counts || polygons <= 0) return 0;
  int total = 0;
  for (int i = 0; i < polygons; ++i) {
    // The counts are all checked before anything is drawn or recorded, so a polygon with fewer
    // than two points rejects the call as a whole.
    if (counts[i] < 2) return 0;
    total += counts[i];
  }
  std::vector<TPoint> pts = ToSurface(*d, points, total);
  if (d->InPath) {
    int at = 0;
    for (int i = 0; i < polygons; ++i) {
      AddFigure(*d, {pts.begin() + at, pts.begin() + at + counts[i]}, true);
      at += counts[i];
    }
    return 1;
  }
  std::vector<TSpan> spans;
  // The polygons are filled in one call, so PolyFillMode decides what happens where they overlap,
  // and one polygon can cut a hole in another.
  PolygonSpans(pts.data(), counts, polygons, d->S.PolyFillMode, spans);
  PaintSpans(*d, spans, FillPaint(*d));
  int at = 0;
  for (int i = 0; i < polygons; ++i) {
    StrokePolyline(*d, pts.data() + at, counts[i], true);
    at += counts[i];
  }
  return 1;
}

BOOL Polygon(HDC dc, const POINT* points, int count) {
  return PolyPolygon(dc, points, &count, 1);
}

BOOL Polyline(HDC dc, const POINT* points, int count) {
  TDc* d = AsDc(dc);
  if (!d || !points || count < 2) return 0;
  std::vector<TPoint> pts = ToSurface(*d, points, count);
  if (d->InPath) {
    AddFigure(*d, std::move(pts), false);
    return 1;
  }
  StrokePolyline(*d, pts.data(), count, false);
  return 1;
}

BOOL PolyPolyline(HDC dc, const POINT* points, const DWORD* counts, DWORD polylines) {
  TDc* d = AsDc(dc);
  if (!d || !points || !counts) return 0;
  const POINT* p = points;
  for (DWORD i = 0; i < polylines; ++i) {
    // Checked one at a time, so the polylines before a short one have already been drawn or
    // recorded when the call returns 0.
    if (counts[i] < 2) return 0;
    Polyline(dc, p, int(counts[i]));
    p += counts[i];
  }
  return 1;
}

BOOL MoveToEx(HDC dc, int x, int y, POINT* previous) {
  TDc* d = AsDc(dc);
  if (!d) return 0;
  if (previous) *previous = d->S.CurrentPos;
  // The position is kept in logical coordinates and converted when a line uses it.
  d->S.CurrentPos = {x, y};
  // Opens a new figure holding just its start. Unless LineTo extends it, filling and stroking skip
  // it as too short.
  if (d->InPath) d->Path.push_back({{d->ToSurface(TPoint{x, y})}, false});
  return 1;
}

BOOL LineTo(HDC dc, int x, int y) {
  TDc* d = AsDc(dc);
  if (!d) return 0;
  // The starting point has to be taken before the next line overwrites the current position.
  const TPoint from = d->ToSurface(d->S.CurrentPos), to = d->ToSurface(TPoint{x, y});
  d->S.CurrentPos = {x, y};
  if (d->InPath) {
    // A closed figure cannot be extended, so a line after CloseFigure or after a recorded
    // rectangle starts a new figure at the current position.
    if (d->Path.empty() || d->Path.back().Closed) d->Path.push_back({{from}, false});
    d->Path.back().Points.push_back(to);
    return 1;
  }
  const TPoint pts[2] = {from, to};
  StrokePolyline(*d, pts, 2, false);
  return 1;
}

COLORREF SetPixel(HDC dc, int x, int y, COLORREF color) {
  TDc* d = AsDc(dc);
  if (!d) return CLR_INVALID;
  const TPaint p = ColorPaint(*d, color & 0xFFFFFF, kPatCopy);
  const int sx = d->SX(x), sy = d->SY(y);
  PaintRect(*d, {sx, sy, sx + 1, sy + 1}, p);
  // Returns the colour as ColorPaint prepared it for this target, which need not be the one passed
  // in.
  return PixelToColor(p.Color);
}

BOOL SetPixelV(HDC dc, int x, int y, COLORREF color) {
  return SetPixel(dc, x, y, color) != CLR_INVALID;
}

COLORREF GetPixel(HDC dc, int x, int y) {
  TDc* d = AsDc(dc);
  if (!d || !d->Surface) return CLR_INVALID;
  // The clip is brought up to date before it is tested; a point outside it gives CLR_INVALID
  // without the surface being read.
  d->UpdateClip();
  const int sx = d->SX(x), sy = d->SY(y);
  if (!d->ClipSurface.Contains(sx, sy)) return CLR_INVALID;
  return PixelToColor(d->Surface->Pixel(sx, sy));
}

// ---- Paths ------------------------------------------------------------------------------------

BOOL BeginPath(HDC dc) {
  TDc* d = AsDc(dc);
  if (!d) return 0;
  // InPath diverts drawing into the path and PathDone marks one ready for use; these functions
  // never leave both set. Starting again discards what was recorded before.
  d->InPath = true;
  d->PathDone = false;
  d->Path.clear();
  return 1;
}

BOOL EndPath(HDC dc) {
  TDc* d = AsDc(dc);
  if (!d || !d->InPath) return 0;
  d->InPath = false;
  d->PathDone = true;
  return 1;
}

BOOL AbortPath(HDC dc) {
  TDc* d = AsDc(dc);
  if (!d) return 0;
  d->InPath = false;
  d->PathDone = false;
  d->Path.clear();
  return 1;
}

BOOL CloseFigure(HDC dc) {
  TDc* d = AsDc(dc);
  if (!d || !d->InPath || d->Path.empty()) return 0;
  // Makes stroking draw the edge back to the first point. Filling ignores the flag.
  d->Path.back().Closed = true;
  return 1;
}

namespace {

std::vector<TSpan> PathSpans(const TDc& d) {
  std::vector<TPoint> pts;
  std::vector<int> counts;
  for (const TPathFigure& f : d.Path) {
    // Skipped figures must add neither points nor a count, since PolygonSpans uses the counts to
    // find where each figure begins.
    if (f.Points.size() < 2) continue;
    pts.insert(pts.end(), f.Points.begin(), f.Points.end());
    counts.push_back(int(f.Points.size()));
  }
  std::vector<TSpan> spans;
  if (!counts.empty())
    PolygonSpans(pts.data(), counts.data(), int(counts.size()), d.S.PolyFillMode, spans);
  return spans;
}

BOOL FinishPath(HDC dc, bool fill, bool stroke) {
  TDc* d = AsDc(dc);
  // Needs a completed EndPath. The path is cleared at the end, so filling and stroking the same
  // path takes one StrokeAndFillPath; a second call would return 0.
  if (!d || !d->PathDone) return 0;
  if (fill) PaintSpans(*d, PathSpans(*d), FillPaint(*d));
  if (stroke)
    for (const TPathFigure& f : d->Path)
      StrokePolyline(*d, f.Points.data(), int(f.Points.size()), f.Closed);
  d->Path.clear();
  d->PathDone = false;
  return 1;
}

}  // namespace

BOOL FillPath(HDC dc) { return FinishPath(dc, true, false); }
BOOL StrokePath(HDC dc) { return FinishPath(dc, false, true); }
BOOL StrokeAndFillPath(HDC dc) { return FinishPath(dc, true, true); }

HRGN PathToRegion(HDC dc) {
  TDc* d = AsDc(dc);
  if (!d || !d->PathDone) return nullptr;
  TRgn r = RegionFromSpans(PathSpans(*d));
  // Regions live in device coordinates.
  r.Offset(-d->Origin.X, -d->Origin.Y);
  d->Path.clear();
  d->PathDone = false;
  auto* region = new TRegion;
  region->R = std::move(r);
  // The new region belongs to the caller and is released with DeleteObject.
  Register(region, region);
  return region;
}

// ---- Regions on a DC (logical coordinates) ----------------------------------------------------

namespace {

TRgn ToSurface(const TDc& d, const TRgn& r) {
  TRgn s = r;
  // The surface position of logical (0,0) gives the shift. It is applied to a copy, so the
  // caller's region does not move.
  s.Offset(d.SX(0), d.SY(0));
  return s;
}

}  // namespace

BOOL FillRgn(HDC dc, HRGN region, HBRUSH brush) {
  TDc* d = AsDc(dc);
  TRegion* r = AsRegion(region);
  const TBrush* b = ResolveBrush(brush);
  if (!d || !r || !b) return 0;
  PaintRegion(*d, ToSurface(*d, r->R), BrushPaint(*d, b, kPatCopy));
  return 1;
}

BOOL FrameRgn(HDC dc, HRGN region, HBRUSH brush, int width, int height) {
  TDc* d = AsDc(dc);
  TRegion* r = AsRegion(region);
  const TBrush* b = ResolveBrush(brush);
  if (!d || !r || !b) return 0;
  // The frame: the region minus the part that stays inside when moved by the frame's size in
  // each of the four directions.
  TRgn inner = r->R;
  // For a square from 0 to 10 and a frame of 1, the moved copies leave 1 to 9 common to all in
  // both directions, so the frame is a ring one pixel wide.
  const int offsets[4][2] = {{width, 0}, {-width, 0}, {0, height}, {0, -height}};
  for (const auto& o : offsets) {
    TRgn moved = r->R;
    moved.Offset(o[0], o[1]);
    inner.Intersect(moved);
  }
  TRgn frame = r->R;
  frame.Subtract(inner);
  PaintRegion(*d, ToSurface(*d, frame), BrushPaint(*d, b, kPatCopy));
  return 1;
}

BOOL PaintRgn(HDC dc, HRGN region) {
  TDc* d = AsDc(dc);
  TRegion* r = AsRegion(region);
  if (!d || !r) return 0;
  // Uses the DC's selected brush, but always as a plain copy, whatever the mixing mode is.
  PaintRegion(*d, ToSurface(*d, r->R), BrushPaint(*d, d->S.Brush, kPatCopy));
  return 1;
}

BOOL InvertRgn(HDC dc, HRGN region) {
  TDc* d = AsDc(dc);
  TRegion* r = AsRegion(region);
  if (!d || !r) return 0;
  TPaint p;
  p.Rop = kDstInvert;
  p.MonoDest = d->IsMonoTarget();
  PaintRegion(*d, ToSurface(*d, r->R), p);
  return 1;
}

// ---- Focus rectangle --------------------------------------------------------------------------

BOOL DrawFocusRect(HDC dc, const RECT* rect) {
  TDc* d = AsDc(dc);
  if (!d || !rect) return 0;
  const TRect r = d->ToSurface(*rect);
  if (r.Left >= r.Right || r.Top >= r.Bottom) return 1;
  // Every other pixel of the frame, on the device's checkerboard, inverted by exclusive-or.
  std::vector<TSpan> spans;
  auto dot = [&](int x, int y) {
    // The pattern is fixed to the device and not to the rectangle, so drawing the same rectangle
    // twice hits the same pixels and removes it. With the origin at (0,0), (3,3) is a dot because
    // 6 is even, and (2,3) is not.
    if (((x - d->Origin.X + y - d->Origin.Y) & 1) == 0) spans.push_back({y, x, x + 1});
  };
  // Only the part of the frame inside the clip can change: the walk stays there, so that a frame
  // far larger than the device costs no more than the device.
  d->UpdateClip();
  const TRect box = d->ClipBoxSurface;
  const int left = std::max(r.Left, box.Left), right = std::min(r.Right, box.Right);
  const auto row = [&](int y) {
    if (y < box.Top || y >= box.Bottom) return;
    for (int x = left; x < right; ++x) dot(x, y);
  };
  const auto column = [&](int x) {
    if (x < box.Left || x >= box.Right) return;
    // The columns leave out the first and last rows, which the row calls already cover: a corner
    // inverted twice would vanish.
    for (int y = std::max(r.Top + 1, box.Top); y < std::min(r.Bottom - 1, box.Bottom); ++y) dot(x, y);
  };
  row(r.Top);
  // A frame one pixel high or wide has a single edge that way; drawing it twice would cancel it.
  if (r.Bottom - r.Top > 1) row(r.Bottom - 1);
  column(r.Left);
  if (r.Right - r.Left > 1) column(r.Right - 1);
  // 0x5A is exclusive-or of pattern and destination, and white flips all the colour bits.
  PaintSpans(*d, spans, ColorPaint(*d, RGB(255, 255, 255), 0x5A));
  return 1;
}
