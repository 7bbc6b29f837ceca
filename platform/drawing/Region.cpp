// Regions (on pixman's 32-bit regions) and the pixel shapes that regions and primitives share.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/drawing/GdiInternal.h"

namespace orv::gdi {

// ---- TRgn -------------------------------------------------------------------------------------

namespace {

pixman_box32_t ToBox(const TRect& r) { return {r.Left, r.Top, r.Right, r.Bottom}; }

}  // namespace

// SetRect starts by releasing the old region, so an initialized one has to exist first.
TRgn::TRgn(const TRect& r) {
  pixman_region32_init(&FR);
  SetRect(r);
}

// The copy needs an initialized destination. The casts only satisfy pixman's parameter types.
TRgn::TRgn(const TRgn& other) {
  pixman_region32_init(&FR);
  pixman_region32_copy(&FR, const_cast<pixman_region32_t*>(&other.FR));
}

TRgn& TRgn::operator=(const TRgn& other) {
  if (this != &other) pixman_region32_copy(&FR, const_cast<pixman_region32_t*>(&other.FR));
  return *this;
}

// The region's rectangles move with it; the source keeps pixman's empty region, which owns
// nothing.
TRgn::TRgn(TRgn&& other) noexcept : FR(other.FR) { pixman_region32_init(&other.FR); }

// Releases its own rectangles before taking over the other's, then reinitializes the source so
// that the two never free the same data.
TRgn& TRgn::operator=(TRgn&& other) noexcept {
  if (this != &other) {
    pixman_region32_fini(&FR);
    FR = other.FR;
    pixman_region32_init(&other.FR);
  }
  return *this;
}

bool TRgn::IsEmpty() const { return !pixman_region32_not_empty(const_cast<pixman_region32_t*>(&FR)); }

// An empty region gives a default rectangle, not the extents pixman may still hold for it.
TRect TRgn::Box() const {
  if (IsEmpty()) return {};
  const pixman_box32_t* b = pixman_region32_extents(const_cast<pixman_region32_t*>(&FR));
  return {b->x1, b->y1, b->x2, b->y2};
}

// Counts rectangles, so an L-shape, which needs two, is COMPLEXREGION.
int TRgn::Type() const {
  const int n = pixman_region32_n_rects(const_cast<pixman_region32_t*>(&FR));
  return n == 0 ? NULLREGION : n == 1 ? SIMPLEREGION : COMPLEXREGION;
}

std::vector<TRect> TRgn::Rects() const {
  std::vector<TRect> out;
  RectsInto(out);
  return out;
}

// Replaces the contents of out but keeps its capacity, so a caller can reuse one vector. The boxes
// belong to the region, hence the copy.
void TRgn::RectsInto(std::vector<TRect>& out) const {
  int n = 0;
  const pixman_box32_t* boxes = pixman_region32_rectangles(const_cast<pixman_region32_t*>(&FR), &n);
  out.clear();
  out.reserve(std::size_t(n));
  for (int i = 0; i < n; ++i) out.push_back({boxes[i].x1, boxes[i].y1, boxes[i].x2, boxes[i].y2});
}

// Requires an initialized region, since it is released first. A rectangle with no width or height,
// or with swapped edges, gives an empty region; callers that accept corners in any order sort them
// beforehand.
void TRgn::SetRect(const TRect& r) {
  pixman_region32_fini(&FR);
  if (r.Left < r.Right && r.Top < r.Bottom)
    pixman_region32_init_rect(&FR, r.Left, r.Top, unsigned(r.Right - r.Left),
                              unsigned(r.Bottom - r.Top));
  else
    pixman_region32_init(&FR);
}

void TRgn::Offset(int dx, int dy) { pixman_region32_translate(&FR, dx, dy); }

void TRgn::Intersect(const TRgn& other) {
  pixman_region32_intersect(&FR, &FR, const_cast<pixman_region32_t*>(&other.FR));
}

void TRgn::Intersect(const TRect& r) {
  // Without this test a width of -1 would become 4294967295 in the unsigned conversion below.
  if (r.Left >= r.Right || r.Top >= r.Bottom) {
    pixman_region32_clear(&FR);
    return;
  }
  pixman_region32_intersect_rect(&FR, &FR, r.Left, r.Top, unsigned(r.Right - r.Left),
                                 unsigned(r.Bottom - r.Top));
}

void TRgn::Union(const TRgn& other) {
  pixman_region32_union(&FR, &FR, const_cast<pixman_region32_t*>(&other.FR));
}

void TRgn::Subtract(const TRgn& other) {
  pixman_region32_subtract(&FR, &FR, const_cast<pixman_region32_t*>(&other.FR));
}

// Joins what only this region has with what only the other has. Both differences need the original
// value, so the result is assigned last.
void TRgn::Xor(const TRgn& other) {
  TRgn a = *this;
  a.Subtract(other);
  TRgn b = other;
  b.Subtract(*this);
  a.Union(b);
  *this = a;
}

bool TRgn::Contains(int x, int y) const {
  return pixman_region32_contains_point(const_cast<pixman_region32_t*>(&FR), x, y, nullptr);
}

// True for a partial overlap as well as full containment; only PIXMAN_REGION_OUT counts as a miss.
bool TRgn::Overlaps(const TRect& r) const {
  if (r.Left >= r.Right || r.Top >= r.Bottom) return false;
  pixman_box32_t box = ToBox(r);
  return pixman_region32_contains_rectangle(const_cast<pixman_region32_t*>(&FR), &box) !=
         PIXMAN_REGION_OUT;
}

bool TRgn::Equals(const TRgn& other) const {
  // Empty regions can keep different extents, which pixman would compare, so they are matched here
  // first.
  if (IsEmpty() && other.IsEmpty()) return true;
  return pixman_region32_equal(const_cast<pixman_region32_t*>(&FR),
                               const_cast<pixman_region32_t*>(&other.FR));
}

// Spans may come in any order and may overlap; empty ones are dropped. Rows 5 and 6, both covering
// 0 to 10, become the single rectangle {0, 5, 10, 7}.
TRgn RegionFromSpans(const std::vector<TSpan>& spans) {
  std::vector<pixman_box32_t> boxes;
  boxes.reserve(spans.size());
  for (const TSpan& s : spans)
    if (s.X0 < s.X1) boxes.push_back({s.X0, s.Y, s.X1, s.Y + 1});
  TRgn r;
  if (boxes.empty()) return r;
  // Rows of one pixel each, merged into bands; init_rects unites overlapping boxes.
  pixman_region32_fini(r.Get());
  pixman_region32_init_rects(r.Get(), boxes.data(), int(boxes.size()));
  return r;
}

// ---- Shapes -----------------------------------------------------------------------------------

namespace {

TRect Normalized(const TRect& r) {
  return {std::min(r.Left, r.Right), std::min(r.Top, r.Bottom), std::max(r.Left, r.Right),
          std::max(r.Top, r.Bottom)};
}

// Absorbs rounding error, so a centre that falls exactly on a boundary counts as inside.
constexpr double kEps = 1e-9;

// Pixel x lies inside when its centre lies within [from, to].
void AddCentreSpan(int y, double from, double to, std::vector<TSpan>& out) {
  // From 2.5 to 4.5 gives x0 = 2 and x1 = 5: pixels 2, 3 and 4, with both boundary centres
  // included.
  const int x0 = int(std::ceil(from - 0.5 - kEps));
  const int x1 = int(std::floor(to - 0.5 + kEps)) + 1;
  if (x0 < x1) out.push_back({y, x0, x1});
}

// Integer division truncates towards zero, which is already the ceiling for negatives: CeilDiv(7,
// 2) is 4 and CeilDiv(-7, 2) is -3.
std::int64_t CeilDiv(std::int64_t num, std::int64_t den) {  // den > 0
  return num >= 0 ? (num + den - 1) / den : -((-num) / den);
}

}  // namespace

// Measures the ellipse's half-width at each row's centre and appends at most one span per row, top
// to bottom, as SplitConvexOutline needs. A 4 by 4 box at the origin gives 1 to 3 on its first and
// last rows and 0 to 4 on the two between.
void EllipseSpans(const TRect& box, std::vector<TSpan>& out) {
  const TRect b = Normalized(box);
  if (b.Width() <= 0 || b.Height() <= 0) return;
  const double cx = (double(b.Left) + b.Right) / 2, cy = (double(b.Top) + b.Bottom) / 2;
  const double a = b.Width() / 2.0, rb = b.Height() / 2.0;
  for (int y = b.Top; y < b.Bottom; ++y) {
    const double dy = (y + 0.5 - cy) / rb;
    const double hw = a * std::sqrt(std::max(0.0, 1 - dy * dy));
    AddCentreSpan(y, cx - hw, cx + hw, out);
  }
}

// w and h are the full size of the corner ellipse, limited to the box; if either is 1 or less, the
// corners are square. With a box of 10 by 10 at the origin and 4 by 4 corners, row 0 has an inset
// of about 0.68 and spans 1 to 9, while row 1 already spans 0 to 10.
void RoundRectSpans(const TRect& box, int w, int h, std::vector<TSpan>& out) {
  const TRect b = Normalized(box);
  if (b.Width() <= 0 || b.Height() <= 0) return;
  const int ew = std::min(std::abs(w), b.Width()), eh = std::min(std::abs(h), b.Height());
  if (ew <= 1 || eh <= 1) {
    for (int y = b.Top; y < b.Bottom; ++y) out.push_back({y, b.Left, b.Right});
    return;
  }
  const double rx = ew / 2.0, ry = eh / 2.0;
  for (int y = b.Top; y < b.Bottom; ++y) {
    const double yc = y + 0.5;
    // Stays 0 between the corner bands, which makes the inset 0 and the row full width.
    double dy = 0;
    if (yc < b.Top + ry) dy = (b.Top + ry - yc) / ry;
    else if (yc > b.Bottom - ry) dy = (yc - (b.Bottom - ry)) / ry;
    const double inset = rx - rx * std::sqrt(std::max(0.0, 1 - dy * dy));
    AddCentreSpan(y, b.Left + inset, b.Right - inset, out);
  }
}

// Scans integer rows and collects where the edges cross each one. Left and top boundaries are
// included, right and bottom ones excluded, so polygons that share an edge neither overlap nor
// leave a gap. Spans are appended to out row by row, top to bottom.
void PolygonSpans(const TPoint* points, const int* counts, int polygons, int fillMode,
                  std::vector<TSpan>& out) {
  struct TEdge {
    std::int64_t XA, YA, XB, YB;
    int Dir;
  };
  std::vector<TEdge> edges;
  int yMin = INT32_MAX, yMax = INT32_MIN;
  const TPoint* p = points;
  for (int k = 0; k < polygons; ++k) {
    const int n = counts[k];
    for (int i = 0; i < n; ++i) {
      TPoint a = p[i], b = p[(i + 1) % n];
      // Horizontal edges never cross a scan row; the edges next to them bound the fill.
      if (a.Y == b.Y) continue;
      // Edges are stored top to bottom, and Dir remembers the original direction for the winding
      // count.
      int dir = 1;
      if (a.Y > b.Y) {
        std::swap(a, b);
        dir = -1;
      }
      edges.push_back({a.X, a.Y, b.X, b.Y, dir});
      yMin = std::min(yMin, a.Y);
      yMax = std::max(yMax, b.Y);
    }
    // A negative count must not move the pointer backwards.
    p += std::max(n, 0);
  }
  if (edges.empty()) return;
  struct TCross {
    std::int64_t X;
    int Dir;
  };
  std::vector<TCross> crossings;
  for (int y = yMin; y < yMax; ++y) {
    crossings.clear();
    // The half-open test counts a vertex shared by two edges once when the outline passes through
    // it. The crossing is rounded up to the first pixel at or right of the edge: from (0, 0) to
    // (3, 2), row 1 crosses at 1.5, which becomes 2.
    for (const TEdge& e : edges)
      if (e.YA <= y && y < e.YB)
        crossings.push_back(
            {e.XA + CeilDiv((y - e.YA) * (e.XB - e.XA), e.YB - e.YA), e.Dir});
    std::sort(crossings.begin(), crossings.end(),
              [](const TCross& a, const TCross& b) { return a.X < b.X; });
    // A span runs from where the count leaves zero to where it returns. For two nested squares
    // drawn the same way, with crossings 0, 2, 6 and 8, this fills 0 to 8, whereas the alternate
    // branch fills 0 to 2 and 6 to 8.
    if (fillMode == WINDING) {
      int wind = 0;
      for (std::size_t i = 0; i < crossings.size(); ++i) {
        const int before = wind;
        wind += crossings[i].Dir;
        if (before == 0 && wind != 0) {
          std::size_t j = i + 1;
          int w2 = wind;
          for (; j < crossings.size(); ++j) {
            w2 += crossings[j].Dir;
            if (w2 == 0) break;
          }
          if (j >= crossings.size()) break;
          if (crossings[i].X < crossings[j].X)
            out.push_back({y, int(crossings[i].X), int(crossings[j].X)});
          // Crossing j closed the span, so the search resumes after it from outside the shape.
          wind = 0;
          i = j;
        }
      }
    } else {
      for (std::size_t i = 0; i + 1 < crossings.size(); i += 2)
        if (crossings[i].X < crossings[i + 1].X)
          out.push_back({y, int(crossings[i].X), int(crossings[i + 1].X)});
    }
  }
}

// Expects at most one span per row, sorted top to bottom. A pixel is interior when its left,
// right, upper and lower neighbours all belong to the shape. Outline and interior never overlap
// and together cover the shape, so each can be painted once with its own paint.
void SplitConvexOutline(const std::vector<TSpan>& shape, std::vector<TSpan>& outline,
                        std::vector<TSpan>& interior) {
  const std::size_t n = shape.size();
  for (std::size_t i = 0; i < n; ++i) {
    const TSpan& s = shape[i];
    const bool hasPrev = i > 0 && shape[i - 1].Y == s.Y - 1;
    const bool hasNext = i + 1 < n && shape[i + 1].Y == s.Y + 1;
    int in0 = s.X1, in1 = s.X1;  // empty interior
    if (hasPrev && hasNext) {
      // In the 4 by 4 ellipse, row 1 spans 0 to 4 below a row of 1 to 3, so its interior is 1 to 3
      // and its outline is pixels 0 and 3.
      in0 = std::max({s.X0 + 1, shape[i - 1].X0, shape[i + 1].X0});
      in1 = std::min({s.X1 - 1, shape[i - 1].X1, shape[i + 1].X1});
      if (in0 >= in1) in0 = in1 = s.X1;
    }
    if (in0 >= in1) {
      outline.push_back(s);
      continue;
    }
    interior.push_back({s.Y, in0, in1});
    if (s.X0 < in0) outline.push_back({s.Y, s.X0, in0});
    if (in1 < s.X1) outline.push_back({s.Y, in1, s.X1});
  }
}

}  // namespace orv::gdi

// ---- The platform's region calls ---------------------------------------------------------------

using namespace orv;
using namespace orv::gdi;

namespace {

HRGN NewRegion(TRgn r) {
  auto* region = new TRegion;
  region->R = std::move(r);
  Register(region, region);
  return region;
}

}  // namespace

// Corners may be given in either order.
HRGN CreateRectRgn(int left, int top, int right, int bottom) {
  return NewRegion(TRgn(TRect{std::min(left, right), std::min(top, bottom), std::max(left, right),
                              std::max(top, bottom)}));
}

HRGN CreateRectRgnIndirect(const RECT* rect) {
  return rect ? CreateRectRgn(rect->Left, rect->Top, rect->Right, rect->Bottom) : nullptr;
}

// A box without area still yields a valid handle, to an empty region.
HRGN CreateRoundRectRgn(int left, int top, int right, int bottom, int width, int height) {
  std::vector<TSpan> spans;
  RoundRectSpans({left, top, right, bottom}, width, height, spans);
  return NewRegion(RegionFromSpans(spans));
}

HRGN CreateEllipticRgn(int left, int top, int right, int bottom) {
  std::vector<TSpan> spans;
  EllipseSpans({left, top, right, bottom}, spans);
  return NewRegion(RegionFromSpans(spans));
}

HRGN CreateEllipticRgnIndirect(const RECT* rect) {
  return rect ? CreateEllipticRgn(rect->Left, rect->Top, rect->Right, rect->Bottom) : nullptr;
}

// One polygon is passed as a list of one; the null check on points happens in the callee.
HRGN CreatePolygonRgn(const POINT* points, int count, int fillMode) {
  return CreatePolyPolygonRgn(points, &count, 1, fillMode);
}

HRGN CreatePolyPolygonRgn(const POINT* points, const INT* counts, int polygons, int fillMode) {
  if (!points || !counts || polygons <= 0) return nullptr;
  std::vector<TSpan> spans;
  PolygonSpans(points, counts, polygons, fillMode, spans);
  return NewRegion(RegionFromSpans(spans));
}

// Computes into a copy, so dest may also be a source, and an unknown mode leaves dest unchanged.
// RGN_COPY never looks at source2.
int CombineRgn(HRGN dest, HRGN source1, HRGN source2, int mode) {
  TRegion* d = AsRegion(dest);
  TRegion* a = AsRegion(source1);
  if (!d || !a) return ERROR;
  if (mode == RGN_COPY) {
    d->R = a->R;
    return d->R.Type();
  }
  TRegion* b = AsRegion(source2);
  if (!b) return ERROR;
  TRgn r = a->R;
  switch (mode) {
    case RGN_AND: r.Intersect(b->R); break;
    case RGN_OR: r.Union(b->R); break;
    case RGN_XOR: r.Xor(b->R); break;
    case RGN_DIFF: r.Subtract(b->R); break;
    default: return ERROR;
  }
  d->R = std::move(r);
  return d->R.Type();
}

int OffsetRgn(HRGN region, int dx, int dy) {
  TRegion* r = AsRegion(region);
  if (!r) return ERROR;
  r->R.Offset(dx, dy);
  return r->R.Type();
}

BOOL EqualRgn(HRGN a, HRGN b) {
  TRegion* ra = AsRegion(a);
  TRegion* rb = AsRegion(b);
  if (!ra || !rb) return ERROR;
  return ra->R.Equals(rb->R);
}

BOOL PtInRegion(HRGN region, int x, int y) {
  TRegion* r = AsRegion(region);
  return r && r->R.Contains(x, y);
}

BOOL RectInRegion(HRGN region, const RECT* rect) {
  TRegion* r = AsRegion(region);
  return r && rect && r->R.Overlaps(*rect);
}

// On failure rect is left untouched; an empty region succeeds with NULLREGION.
int GetRgnBox(HRGN region, RECT* rect) {
  TRegion* r = AsRegion(region);
  if (!r || !rect) return ERROR;
  *rect = r->R.Box();
  return r->R.Type();
}

// Changes the region in place, so the handle stays the same.
BOOL SetRectRgn(HRGN region, int left, int top, int right, int bottom) {
  TRegion* r = AsRegion(region);
  if (!r) return 0;
  r->R.SetRect({std::min(left, right), std::min(top, bottom), std::max(left, right),
                std::max(top, bottom)});
  return 1;
}
