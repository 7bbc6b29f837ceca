/*
 * Supplies the drawing layer of the library: a cache of solid brushes, regions, a canvas wrapper
 * that saves and restores its state, bitmaps with pixel access and a compressed stream form, and
 * the drawing of glyphs, text and parent backgrounds. Drawing calls go through a TcxCanvas to the
 * DC of the platform canvas it wraps, and clip, state and paint calls must be undone in reverse
 * order, each with its partner. Pixel effects read a whole bitmap into an array, change it and
 * store it back. Glyphs are composed in shared scratch bitmaps and then copied to the target, so
 * drawing a glyph overwrites what an earlier request left there.
 */
#include "components/foundation/cxGraphics.h"

#include <algorithm>
#include <limits>
#include <memory>

#include <cmath>
#include <cstring>

#include "platform/controls/PictureSize.h"
#include "components/foundation/cxGeometry.h"
#include "components/foundation/cxImageList.h"
#include "components/foundation/cxLookAndFeels.h"
#include "components/foundation/cxStyles.h"
#include "platform/controls/Controls.h"
#include "platform/windowing/Backend.h"
#include "platform/windowing/User.h"
#include "components/foundation/dxOffice11.h"
#include "platform/drawing/Gdi.h"
#include "platform/drawing/Surface.h"
#include "platform/runtime/Exceptions.h"
#include "platform/runtime/Math.h"
#include "platform/runtime/Streams.h"
#include "platform/runtime/Strings.h"

// ==== Solid brush cache ======================================================================

namespace {

// A system colour carries 0xFF in its top byte and its index in the low bits, so subtracting the
// first value gives the index: 0xFF00000F is system colour 15.
constexpr Cardinal kFirstSystemColor = 0xFF000000u;
constexpr Cardinal kLastSystemColor = 0xFF00001Eu;  // system colours 0 to 30

}  // namespace

// The three vectors are parallel: entry i of each describes the same brush, so they must be
// inserted into and erased from together. A capacity below one is raised to one, which lets
// GetBrush find an entry to evict whenever the cache counts as full.
TcxSolidBrushCache::TcxSolidBrushCache(Integer capacity) : FCapacity(std::max(capacity, 1)) {
  FColors.reserve(std::size_t(FCapacity));
  FBrushes.reserve(std::size_t(FCapacity));
  FUseCounts.reserve(std::size_t(FCapacity));
  FNotifier = new TcxSystemPaletteChangedNotifier;
  FNotifier->SetOnSystemPaletteChanged(
      TcxSystemPaletteChangedEvent(this, &TcxSolidBrushCache::SystemPaletteChanged));
}

// The notifier goes first, so that no palette change can call back into the cache while its
// brushes are being deleted.
TcxSolidBrushCache::~TcxSolidBrushCache() {
  FreeAndNil(FNotifier);
  Clear();
}

// Looks the colour up in the sorted list and makes the brush on a miss. The brush stays the
// cache's property: callers must not delete it, and should not keep it, because a later miss may
// evict it and Clear deletes it.
HBRUSH TcxSolidBrushCache::GetBrush(TColor color) {
  const auto key = Cardinal(color);
  // System colours bypass the cache, so their brushes take no slot and are not deleted by it.
  if (key >= kFirstSystemColor && key <= kLastSystemColor)
    return GetSysColorBrush(int(key - kFirstSystemColor));

  // One binary search serves both outcomes: the position is that of the colour if it is present,
  // and otherwise the place where it must be inserted to keep the list sorted.
  auto pos = std::size_t(std::lower_bound(FColors.begin(), FColors.end(), key) - FColors.begin());
  if (pos < FColors.size() && FColors[pos] == key) {
    // The count stops at its maximum. If it wrapped to 0, the most used brush would become the
    // next to be evicted.
    if (FUseCounts[pos] < std::numeric_limits<Cardinal>::max()) ++FUseCounts[pos];
    return FBrushes[pos];
  }
  if (GetCount() >= FCapacity) {
    // The least-used entry goes (the lowest colour among equals); a new entry starts at 0, so it
    // is the first candidate until it has been hit once.
    const auto victim = std::size_t(std::min_element(FUseCounts.begin(), FUseCounts.end()) - FUseCounts.begin());
    DeleteObject(FBrushes[victim]);
    FColors.erase(FColors.begin() + std::ptrdiff_t(victim));
    FBrushes.erase(FBrushes.begin() + std::ptrdiff_t(victim));
    FUseCounts.erase(FUseCounts.begin() + std::ptrdiff_t(victim));
    // Erasing an entry before the insertion point moves that point one to the left. With colours
    // 10, 20, 30 and a new 25 the position is 2; if 10 is evicted it becomes 1, and the list ends
    // as 20, 25, 30.
    if (victim < pos) --pos;
  }
  // The brush is made from the resolved RGB value, while the entry is filed under the colour value
  // the caller passed.
  HBRUSH brush = CreateSolidBrush(ColorToRGB(color));
  FColors.insert(FColors.begin() + std::ptrdiff_t(pos), key);
  FBrushes.insert(FBrushes.begin() + std::ptrdiff_t(pos), brush);
  FUseCounts.insert(FUseCounts.begin() + std::ptrdiff_t(pos), 0);
  return brush;
}

// Every brush handed out earlier becomes invalid here, so a caller that still has one selected or
// stored must ask again.
void TcxSolidBrushCache::Clear() {
  for (HBRUSH brush : FBrushes) DeleteObject(brush);
  FColors.clear();
  FBrushes.clear();
  FUseCounts.clear();
}

TcxSolidBrushCache* GetSolidBrushCache() {
  // Freed through the one Free path at exit.
  static const std::unique_ptr<TcxSolidBrushCache, orv::FreeDeleter> cache(new TcxSolidBrushCache(128));
  return cache.get();
}

HBRUSH GetCachedSolidBrush(TColor color) { return GetSolidBrushCache()->GetBrush(color); }

// ==== Regions ================================================================================

TcxRegion::TcxRegion() : FHandle(CreateRectRgn(0, 0, 0, 0)) {}
// The region takes the handle over and deletes it in its destructor, so the caller must not delete
// it as well.
TcxRegion::TcxRegion(HRGN handle) : FHandle(handle) {}
TcxRegion::TcxRegion(const TRect& rect) : FHandle(CreateRectRgnIndirect(&rect)) {}
TcxRegion::TcxRegion(Integer left, Integer top, Integer right, Integer bottom)
    : FHandle(CreateRectRgn(left, top, right, bottom)) {}
TcxRegion::~TcxRegion() { DestroyHandle(); }

// The left and top edges are moved one pixel inward while the right and bottom ones are passed as
// given: 0, 0, 10, 10 becomes 1, 1, 10, 10. The caller owns the new region.
TcxRegion* TcxRegion::CreateRound(Integer left, Integer top, Integer right, Integer bottom,
                                  Integer ellipseWidth, Integer ellipseHeight) {
  return new TcxRegion(CreateRoundRectRgn(left + 1, top + 1, right, bottom, ellipseWidth, ellipseHeight));
}

TcxRegion* TcxRegion::CreateRoundFromRect(const TRect& rect, Integer ellipseWidth,
                                          Integer ellipseHeight) {
  return CreateRound(rect.Left, rect.Top, rect.Right, rect.Bottom, ellipseWidth, ellipseHeight);
}

void TcxRegion::DestroyHandle() {
  if (FHandle) DeleteObject(FHandle);
  FHandle = nullptr;
}

// The answer comes from the kind of region that GetRgnBox reports; the box itself is not used.
Boolean TcxRegion::IsEmpty() const {
  RECT box{};
  return GetRgnBox(FHandle, &box) == NULLREGION;
}

void TcxRegion::CombineWith(TcxRegion* region, TcxRegionOperation operation, Boolean freeRegion) {
  // The operation indexes this table directly, so the entries must stay in the order of the
  // enumeration's values: set, add, subtract, intersect.
  static constexpr int kModes[] = {RGN_COPY, RGN_OR, RGN_DIFF, RGN_AND};
  if (region) {
    // CombineRgn writes into an existing region, so a region without a handle gets an empty one
    // first.
    if (!FHandle) FHandle = CreateRectRgn(0, 0, 0, 0);
    // RGN_COPY takes its first source alone, which is why roSet passes the other region there; the
    // other operations start from this region's present shape.
    CombineRgn(FHandle, operation == roSet ? region->FHandle : FHandle, region->FHandle,
               kModes[operation]);
  }
  if (freeRegion) orv::Free(region);
}

Boolean TcxRegion::IsEqual(TcxRegion* region) const {
  return region && IsEqualHandle(region->FHandle);
}

// Two empty regions count as equal before EqualRgn is asked, and a null handle equals nothing.
Boolean TcxRegion::IsEqualHandle(HRGN region) const {
  if (!region) return false;
  RECT box{};
  if (IsEmpty() && GetRgnBox(region, &box) == NULLREGION) return true;
  return EqualRgn(FHandle, region) != 0;
}

void TcxRegion::OffsetBy(Integer dx, Integer dy) { OffsetRgn(FHandle, dx, dy); }

Boolean TcxRegion::PtInRegion(Integer x, Integer y) const { return ::PtInRegion(FHandle, x, y) != 0; }

// ==== Canvas =================================================================================

UINT cxFlagsToDTFlags(Integer flags) {
  // Ampersands are drawn as plain characters unless cxShowPrefix takes this bit away again below.
  UINT result = DT_NOPREFIX;
  if (flags & cxAlignRight) result |= DT_RIGHT;
  if (flags & cxAlignHCenter) result |= DT_CENTER;
  if (flags & cxAlignBottom) result |= DT_BOTTOM;
  if (flags & cxAlignVCenter) result |= DT_VCENTER;
  if (flags & cxSingleLine) result |= DT_SINGLELINE;
  if (flags & cxDontClip) result |= DT_NOCLIP;
  if (flags & cxExpandTabs) result |= DT_EXPANDTABS;
  if (flags & cxShowPrefix) result &= ~DT_NOPREFIX;
  if (flags & cxWordBreak) {
    result |= DT_WORDBREAK;
    // Under word break, a word wider than the rectangle may be split between characters unless
    // cxDontBreakChars is given. The full-width rule is considered just in that second case.
    if (!(flags & cxDontBreakChars)) result |= DT_EDITCONTROL;
    else if (flags & cxNoFullWidthCharBreak) result |= DT_NOFULLWIDTHCHARBREAK;
  }
  if (flags & cxShowEndEllipsis) result |= DT_END_ELLIPSIS;
  if (flags & cxDontPrint) result |= DT_CALCRECT;
  if (flags & cxShowPathEllipsis) result |= DT_PATH_ELLIPSIS;
  return result;
}

// The wrapped canvas remains the caller's and must outlive this object or be replaced with
// SetCanvas.
TcxCanvas::TcxCanvas(TCanvas* canvas) : FCanvas(canvas) {}

// Wraps a bare DC in a canvas that this object owns. With a null DC the canvas stays unattached
// and can be given a handle later.
TcxCanvas::TcxCanvas(HDC dc) {
  AdoptCanvas(new TCanvas);
  if (!dc) return;
  // The canvas goes on drawing with what the DC holds: its font, brush, pen and text colour.
  SynchronizeObjects(dc);
  FCanvas->SetHandle(dc);
}

TcxCanvas::~TcxCanvas() {
  // States that were pushed and not popped still hold copies of font, brush and pen as plain
  // pointers, so the vector would not free them by itself. They are discarded, not applied to the
  // canvas.
  for (TSavedState& state : FSavedStates) {
    orv::Free(state.Font);
    orv::Free(state.Brush);
    orv::Free(state.Pen);
  }
  FSavedClipRegions.clear();
  FCanvas = nullptr;
}

// Ownership and use are separate: FOwnCanvas keeps the object alive, FCanvas says where drawing
// goes. SetCanvas changes just the second, which lets TcxPaintCanvas draw on another canvas for a
// while and return to its own.
void TcxCanvas::AdoptCanvas(TCanvas* canvas) {
  FOwnCanvas.reset(canvas);
  FCanvas = canvas;
}

void TcxCanvas::SetCanvas(TCanvas* value) { FCanvas = value; }

HDC TcxCanvas::GetDCHandle() { return FCanvas->GetHandle(); }
void TcxCanvas::SetDCHandle(HDC dc) { FCanvas->SetHandle(dc); }
Boolean TcxCanvas::HandleAllocated() const { return FCanvas->HandleAllocated(); }

TBrush* TcxCanvas::GetBrush() const { return FCanvas->GetBrush(); }
TFont* TcxCanvas::GetFont() const { return FCanvas->GetFont(); }
TPen* TcxCanvas::GetPen() const { return FCanvas->GetPen(); }
void TcxCanvas::SetFont(TFont* value) { FCanvas->SetFont(value); }

TColor TcxCanvas::GetBrushColor() const { return GetBrush()->GetColor(); }

void TcxCanvas::SetBrushColor(TColor color) {
  // An equal colour is not assigned again, so that no change is signalled for it. A brush left
  // clear in that very colour (text drawn over a ground) is assigned all the same: assigning makes
  // the brush solid, as any other colour would, so that a fill or shape drawn next is not hollow.
  if (GetBrush()->GetColor() != color || IsBrushClear()) GetBrush()->SetColor(color);
}

Boolean TcxCanvas::IsBrushClear() const { return GetBrush()->GetStyle() == bsClear; }

void TcxCanvas::SetBrushClear(Boolean clear) { GetBrush()->SetStyle(clear ? bsClear : bsSolid); }

HBRUSH TcxCanvas::GetBrushHandle() { return GetBrush()->GetHandle(); }

TColor TcxCanvas::GetPenColor() const { return GetPen()->GetColor(); }
void TcxCanvas::SetPenColor(TColor color) { GetPen()->SetColor(color); }

HFONT TcxCanvas::GetFontHandle() { return GetFont()->GetHandle(); }

void TcxCanvas::SetFontHandle(HFONT font) {
  // A null handle is ignored, and an equal one is not assigned again, so that the font does not
  // change needlessly.
  if (font && font != GetFont()->GetHandle()) GetFont()->SetHandle(font);
}

void TcxCanvas::SetFont(const LOGFONT& font) {
  HFONT created = CreateFontIndirect(&font);
  // A description from which no font can be made leaves the canvas's font as it was.
  if (!created) return;
  GetFont()->SetHandle(created);
  DeleteObject(created);
}

LOGFONT TcxCanvas::GetFontInfo() const { return GetFont()->GetLogFont(); }

TColor TcxCanvas::GetFontColor() const { return GetFont()->GetColor(); }
void TcxCanvas::SetFontColor(TColor color) { GetFont()->SetColor(color); }

DWORD TcxCanvas::GetCopyMode() const { return DWORD(FCanvas->GetCopyMode()); }
void TcxCanvas::SetCopyMode(DWORD value) { FCanvas->SetCopyMode(TCopyMode(value)); }

void TcxCanvas::SetPixelColor(Integer x, Integer y, TColor color) { FCanvas->SetPixels(x, y, color); }

TPoint TcxCanvas::GetWindowOrigin() {
  POINT p{};
  GetWindowOrgEx(GetDCHandle(), &p);
  return p;
}

void TcxCanvas::SetWindowOrigin(const TPoint& value) {
  SetWindowOrgEx(GetDCHandle(), value.X, value.Y, nullptr);
}

TPoint TcxCanvas::GetViewportOrigin() {
  POINT p{};
  GetViewportOrgEx(GetDCHandle(), &p);
  return p;
}

void TcxCanvas::SetViewportOrigin(const TPoint& value) {
  SetViewportOrgEx(GetDCHandle(), value.X, value.Y, nullptr);
}

// Gives the device position of the logical point (0, 0), without scaling. With a viewport origin
// of (10, 20) and a window origin of (3, 5) it is (7, 15). The clip region methods use it to
// convert between the two systems.
TPoint TcxCanvas::GetDCOrigin() {
  const TPoint viewport = GetViewportOrigin(), window = GetWindowOrigin();
  return {viewport.X - window.X, viewport.Y - window.Y};
}

TcxViewParams TcxCanvas::GetStyleParams() const {
  TcxViewParams params;
  params.Color = GetBrushColor();
  params.Font = GetFont();
  params.TextColor = GetFontColor();
  return params;
}

void TcxCanvas::ApplyStyleParams(const TcxViewParams& params) {
  // The ground is drawn in this colour next (a custom drawing fills with the brush).
  SetBrushColor(params.Color);
  // The text colour belongs to the font object, so it is set after the font; in the other order
  // the new font would bring its own colour. A null font keeps the current one.
  if (params.Font) SetFont(params.Font);
  SetFontColor(params.TextColor);
}

void TcxCanvas::CopyRectFrom(const TRect& destRect, TcxCanvas* source, const TRect& sourceRect) {
  FCanvas->CopyRect(destRect, source->GetCanvas(), sourceRect);
}

void TcxCanvas::DrawGraphic(Integer x, Integer y, TGraphic* graphic) { FCanvas->Draw(x, y, graphic); }

void TcxCanvas::MoveToPoint(Integer x, Integer y) { FCanvas->MoveTo(x, y); }
void TcxCanvas::LineToPoint(Integer x, Integer y) { FCanvas->LineTo(x, y); }

void TcxCanvas::DrawPolygon(const TPoint* points, Integer count) {
  // A negative count is treated as 0 and gives an empty list of points.
  FCanvas->Polygon(std::vector<TPoint>(points, points + std::max(count, 0)));
}

void TcxCanvas::DrawPolyline(const TPoint* points, Integer count) {
  FCanvas->Polyline(std::vector<TPoint>(points, points + std::max(count, 0)));
}

void TcxCanvas::BeginPath() { ::BeginPath(GetDCHandle()); }
void TcxCanvas::EndPath() { ::EndPath(GetDCHandle()); }

// This narrows the clip region of the DC itself, and the change lasts until a saved region or
// state is restored. Surround it with PushClipRegion and PopClipRegion, or with PushState and
// PopState, when it should be temporary.
void TcxCanvas::ExcludeFromClip(const TRect& rect) {
  ExcludeClipRect(GetDCHandle(), rect.Left, rect.Top, rect.Right, rect.Bottom);
}

void TcxCanvas::IntersectClip(const TRect& rect) {
  IntersectClipRect(GetDCHandle(), rect.Left, rect.Top, rect.Right, rect.Bottom);
}

Boolean TcxCanvas::IsRectVisible(const TRect& rect) { return RectVisible(GetDCHandle(), &rect) != 0; }

// clNone draws nothing and clDefault fills with the brush as it stands. Any other colour stays in
// the brush after the call.
void TcxCanvas::FillRectWithColor(const TRect& rect, TColor color) {
  if (color == clNone) return;
  if (color != clDefault) SetBrushColor(color);
  FCanvas->FillRect(rect);
}

namespace {

// Floor division: tiles of negative coordinates belong to the column or row left of or above
// zero, so the grid stays aligned across the origin.
Integer FloorDiv(Integer a, Integer b) {
  // C++ division truncates toward zero, so a negative quotient with a remainder is lowered by one.
  // With a width of 16, -1 gives 0 and is corrected to -1, while -16 divides exactly and stays at
  // -1.
  const Integer q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

}  // namespace

// The tiles are anchored at the logical origin and not at the rectangle, so two neighbouring
// rectangles filled by separate calls show one continuous pattern. A missing or empty bitmap falls
// back to the brush.
void TcxCanvas::FillRectOrTile(const TRect& rect, TBitmap* bitmap, Boolean exclude) {
  if (RectIsEmpty(rect)) return;
  if (bitmap && !bitmap->GetEmpty()) {
    const Integer w = bitmap->GetWidth(), h = bitmap->GetHeight();
    HDC dc = GetDCHandle();
    HDC source = bitmap->GetCanvas()->GetHandle();
    const DWORD rop = GetCopyMode();
    // The right edge is excluded, so the last column is that of Right - 1. For Left 10, Right 40
    // and a width of 16 the columns are 0 to 2.
    const Integer firstColumn = FloorDiv(rect.Left, w), lastColumn = FloorDiv(rect.Right - 1, w);
    const Integer firstRow = FloorDiv(rect.Top, h), lastRow = FloorDiv(rect.Bottom - 1, h);
    for (Integer row = firstRow; row <= lastRow; ++row)
      for (Integer column = firstColumn; column <= lastColumn; ++column) {
        const TRect tile = MakeRectBounds(column * w, row * h, w, h);
        TRect part;
        if (!IntersectRects(part, tile, rect)) continue;
        // The offset of the visible part inside its tile is also the offset in the bitmap: with
        // Left 10 and a tile at 0 the copy starts at source column 10.
        BitBlt(dc, part.Left, part.Top, part.Width(), part.Height(), source,
               part.Left - tile.Left, part.Top - tile.Top, rop);
      }
  } else {
    FCanvas->FillRect(rect);
  }
  // What has just been painted is taken out of the clip region, so later fills leave it alone. The
  // new region is in logical coordinates and is freed by SetClipRegion.
  if (exclude) SetClipRegion(new TcxRegion(rect), roSubtract, true, true);
}

void TcxCanvas::FillRectWithBorders(const TRect& rect, TColor color, TBitmap* bitmap,
                                    TcxBorders borders, TColor borderColor, Integer borderWidth,
                                    Boolean exclude) {
  // The borders are painted first, and each side that is present then shrinks the inner area. A
  // rectangle 0, 0, 100, 20 with a left and a bottom border of width 1 leaves 1, 0, 100, 19. If
  // the borders use up the rectangle, the inner part is empty and the fill is skipped.
  DrawBorderLines(rect, borderColor, borderWidth, borders, exclude);
  TRect inner = rect;
  if (borders.Contains(bLeft)) inner.Left += borderWidth;
  if (borders.Contains(bTop)) inner.Top += borderWidth;
  if (borders.Contains(bRight)) inner.Right -= borderWidth;
  if (borders.Contains(bBottom)) inner.Bottom -= borderWidth;
  // The brush may still hold the border colour at this point, so the fill colour must be set after
  // the borders are drawn.
  SetBrushColor(color);
  FillRectOrTile(inner, bitmap, exclude);
}

void TcxCanvas::FillRectWithBorders(const TRect& rect, const TcxViewParams& params,
                                    TcxBorders borders, TColor borderColor, Integer borderWidth,
                                    Boolean exclude) {
  FillRectWithBorders(rect, params.Color, params.Bitmap, borders, borderColor, borderWidth, exclude);
}

void TcxCanvas::DrawBorderLines(const TRect& rect, TColor color, Integer width, TcxBorders borders,
                                Boolean exclude) {
  if (RectIsEmpty(rect)) return;
  // With clDefault the lines are drawn in the brush colour the caller has set.
  if (color != clDefault) SetBrushColor(color);
  const TRect& r = rect;
  // Each strip is limited by the opposite edge, so a border wider than the rectangle does not
  // spill out of it. The strips overlap at the corners, which is harmless because they share one
  // brush.
  if (borders.Contains(bLeft))
    FillRectOrTile({r.Left, r.Top, std::min(r.Left + width, r.Right), r.Bottom}, nullptr, exclude);
  if (borders.Contains(bRight))
    FillRectOrTile({std::max(r.Right - width, r.Left), r.Top, r.Right, r.Bottom}, nullptr, exclude);
  if (borders.Contains(bTop))
    FillRectOrTile({r.Left, r.Top, r.Right, std::min(r.Top + width, r.Bottom)}, nullptr, exclude);
  if (borders.Contains(bBottom))
    FillRectOrTile({r.Left, std::max(r.Bottom - width, r.Top), r.Right, r.Bottom}, nullptr, exclude);
}

void TcxCanvas::DrawTwoColorFrame(const TRect& rect, TColor leftTopColor, TColor rightBottomColor,
                                  TcxBorders borders, Integer width) {
  const TRect& r = rect;
  auto fill = [&](TColor color, const TRect& strip) {
    SetBrushColor(color);
    FCanvas->FillRect(strip);
  };
  // The order decides the shared corners: right and bottom are painted last, so the top-right and
  // bottom-left corners show their colour.
  if (borders.Contains(bLeft)) fill(leftTopColor, {r.Left, r.Top, r.Left + width, r.Bottom});
  if (borders.Contains(bTop)) fill(leftTopColor, {r.Left, r.Top, r.Right, r.Top + width});
  if (borders.Contains(bRight)) fill(rightBottomColor, {r.Right - width, r.Top, r.Right, r.Bottom});
  if (borders.Contains(bBottom)) fill(rightBottomColor, {r.Left, r.Bottom - width, r.Right, r.Bottom});
}

// One call draws one line of the edge. The sunken form has the dark colours at the left and top,
// the raised form the light ones; `outer` chooses the pair for the outside line, and the inside
// line needs its own call with a smaller rectangle.
void TcxCanvas::Draw3DEdge(const TRect& rect, Boolean sunken, Boolean outer, TcxBorders borders) {
  if (sunken) {
    if (outer) DrawTwoColorFrame(rect, clBtnShadow, clBtnHighlight, borders, 1);
    else DrawTwoColorFrame(rect, cl3DDkShadow, cl3DLight, borders, 1);
  } else {
    if (outer) DrawTwoColorFrame(rect, cl3DLight, cl3DDkShadow, borders, 1);
    else DrawTwoColorFrame(rect, clBtnHighlight, clBtnShadow, borders, 1);
  }
}

void TcxCanvas::DrawFocusFrame(const TRect& rect) {
  // The dotted frame depends on the current colours, so they are set to a fixed pair. They remain
  // in the canvas afterwards, and the caller must set its own again before drawing text or
  // filling.
  SetBrushColor(clWhite);
  SetFontColor(clBlack);
  FCanvas->DrawFocusRect(rect);
}

void TcxCanvas::DrawFocusFrames(const TRect& rect, Integer count) {
  TRect r = rect;
  for (Integer i = 0; i < count; ++i) {
    DrawFocusFrame(r);
    // Each frame lies one pixel inside the one before; a count of 0 or less draws none.
    r = GetInflatedRect(r, -1, -1);
  }
}

void TcxCanvas::InvertArea(const TRect& rect) {
  // Inverting the destination ignores the source, so the canvas can serve as its own source. The
  // copy mode is cmSrcCopy afterwards whatever it was before, which matters to FillRectOrTile
  // because it copies with the current mode.
  SetCopyMode(cmDstInvert);
  FCanvas->CopyRect(rect, FCanvas, rect);
  SetCopyMode(cmSrcCopy);
}

void TcxCanvas::FillRegionWithColor(HRGN region, TColor color) {
  SetBrushColor(color);
  FillRgn(GetDCHandle(), region, GetBrushHandle());
}

void TcxCanvas::FrameRegionWithColor(HRGN region, TColor color, Integer frameWidth,
                                     Integer frameHeight) {
  SetBrushColor(color);
  FrameRgn(GetDCHandle(), region, GetBrushHandle(), frameWidth, frameHeight);
}

void TcxCanvas::FillAndFrameRegion(HRGN region, TColor fillColor, TColor frameColor,
                                   Integer frameWidth, Integer frameHeight) {
  // The frame lies inside the region's edge, so it has to be drawn after the fill, which would
  // otherwise cover it.
  FillRegionWithColor(region, fillColor);
  FrameRegionWithColor(region, frameColor, frameWidth, frameHeight);
}

TSize TcxCanvas::GetTextSize(const AnsiString& text) {
  // The handle and the font must be in place before measuring; otherwise the size would be that of
  // whatever font the DC happens to hold. The text is measured as one line.
  FCanvas->RequiredState({csHandleValid, csFontValid});
  SIZE size{};
  GetTextExtentPoint32(FCanvas->GetHandle(), text.data(), int(text.size()), &size);
  return size;
}

Integer TcxCanvas::FontHeight(TFont* font) {
  // The font stays in the canvas after the call, here and in the overload for a handle. A caller
  // that needs its old font must save the state first.
  SetFont(font);
  return TextHeightOf("Qq");
}

Integer TcxCanvas::FontHeight(HFONT font) {
  SetFontHandle(font);
  return TextHeightOf("Qq");
}

// Measures the text with DrawText and then moves the measured box to where the alignment puts it
// in the original rectangle. A text of 60 by 16 centred both ways in 0, 0, 100, 40 is shifted by
// 20 and 12 and gives 20, 12, 80, 28.
void TcxCanvas::MeasureTextRect(const AnsiString& text, TRect& rect, Integer flags) {
  const Integer w0 = rect.Width(), h0 = rect.Height();
  const UINT original = cxFlagsToDTFlags(flags);
  // A rectangle without width is measured as a column one unit wide, so that a wrapped text has
  // something to wrap in. The alignment below still uses the original width.
  if (w0 <= 0 && !text.empty()) rect.Right = rect.Left + 1;
  // The vertical centring is worked out below from the original height, so it is kept out of the
  // measuring call.
  const UINT format = (original & ~DT_VCENTER) | DT_CALCRECT;
  if (DrawText(GetDCHandle(), text.data(), int(text.size()), &rect, format) == 0)
    rect = {rect.Left, rect.Top, rect.Left, rect.Top};
  const Integer w = rect.Width(), h = rect.Height();
  Integer dx = 0, dy = 0;
  if (format & DT_CENTER) dx = (w0 - w) / 2;
  else if (format & DT_RIGHT) dx = w0 - w;
  if (original & DT_VCENTER) dy = (h0 - h) / 2;
  else if (original & DT_BOTTOM) dy = h0 - h;
  rect = GetOffsetRect(rect, dx, dy);
}

// Moves the top of the rectangle so that wrapped text ends at the bottom (position 1) or lies in
// the middle (any other value). DrawText aligns just single lines vertically, so DrawTextInRect
// calls this first. A text taller than the rectangle gets a top above the original one.
void TcxCanvas::AlignMultiLineTextVertically(TRect& rect, const AnsiString& text, Integer position,
                                             Boolean wordBreak, Boolean showPrefix, Boolean enabled,
                                             Boolean dontBreakChars, Boolean endEllipsis) {
  // Disabled text is drawn twice, one pixel apart, and so needs one pixel more in each direction.
  const Integer e = enabled ? 0 : 1;
  TRect measured{0, 0, rect.Width() - e, 0};
  Integer flags = cxAlignTop | cxAlignLeft;
  if (wordBreak) flags |= cxWordBreak;
  if (showPrefix) flags |= cxShowPrefix;
  if (dontBreakChars) flags |= cxDontBreakChars;
  Integer height;
  if (endEllipsis && wordBreak) {
    const Integer lineHeight = TextHeightOf("Wg");
    // Text that ends in an ellipsis is taken to fill the whole lines that fit, but at least one:
    // with a height of 50 and lines of 16 this gives 48.
    height = lineHeight > 0 ? std::max(lineHeight, lineHeight * ((rect.Height() - e) / lineHeight))
                            : 0;
  } else {
    MeasureTextRect(text, measured, flags);
    height = measured.Height();
  }
  if (position == 1) rect.Top = rect.Bottom - height - e;
  else rect.Top = (rect.Top + rect.Bottom - height) / 2;
}

void TcxCanvas::DrawTextInRect(const AnsiString& text, const TRect& rect, Integer flags,
                               Boolean enabled) {
  if (text.empty()) return;
  // Plain single-line text goes out through ExtTextOut. Several lines, prefixes and ellipses need
  // DrawText.
  const Boolean useDrawText = !(flags & cxSingleLine) ||
                              (flags & (cxShowPrefix | cxShowEndEllipsis | cxShowPathEllipsis)) != 0;
  TRect r = rect;
  const TSize size = GetTextSize(text);
  // Text that fits as it stands has nothing to cut off, so clipping is turned off for it.
  if (size.cx <= r.Width() && size.cy <= r.Height()) flags |= cxDontClip;
  const Integer e = enabled ? 0 : 1;
  if (useDrawText) {
    if (!(flags & cxSingleLine) && (flags & (cxAlignBottom | cxAlignVCenter)))
      AlignMultiLineTextVertically(r, text, (flags & cxAlignBottom) ? 1 : 2,
                                   (flags & cxWordBreak) != 0, (flags & cxShowPrefix) != 0, enabled,
                                   (flags & cxDontBreakChars) != 0, (flags & cxShowEndEllipsis) != 0);
  } else {
    // ExtTextOut does not align within a rectangle, so the start point is computed here; the masks
    // 7 and 0x38 pick out the horizontal and the vertical alignment. Text 40 wide, right-aligned
    // in 0 to 100, starts at 60, or at 59 when disabled to leave room for the highlight. Text that
    // does not fit starts at the left or top.
    if (size.cx < r.Width()) {
      if ((flags & 7) == cxAlignRight) r.Left = r.Right - size.cx - e;
      else if ((flags & 7) == cxAlignHCenter) r.Left = (r.Left + r.Right - size.cx) / 2;
    }
    if (size.cy < r.Height()) {
      if ((flags & 0x38) == cxAlignBottom) r.Top = r.Bottom - size.cy - e;
      else if ((flags & 0x38) == cxAlignVCenter) r.Top = (r.Top + r.Bottom - size.cy) / 2;
    }
  }
  const UINT format = cxFlagsToDTFlags(flags);
  const UINT options = (flags & cxDontClip) ? 0 : ETO_CLIPPED;
  // The DC is asked for at each output: a change of brush or font colour reselects them.
  auto output = [&](const TRect& where) {
    HDC dc = GetDCHandle();
    if (useDrawText) {
      TRect box = where;
      DrawText(dc, text.data(), int(text.size()), &box, format);
    } else {
      ExtTextOut(dc, where.Left, where.Top, options, &where, text.data(), UINT(text.size()), nullptr);
    }
  };
  const TBrushStyle brushStyle = GetBrush()->GetStyle();
  const TColor fontColor = GetFontColor();
  if (!enabled) {
    // The background must stay clear, or the second output would paint over the highlight of the
    // first.
    SetBrushClear(true);
    r.Left += 1;
    r.Top += 1;
    SetFontColor(clBtnHighlight);
    output(r);
    // The highlight lies one pixel right of and below the text, and this brings the dark copy back
    // to the intended place, on top of it.
    r = GetOffsetRect(r, -1, -1);
    SetFontColor(clBtnShadow);
  }
  output(r);
  // The caller's brush style and font colour are put back after both the enabled and the disabled
  // form.
  if (GetBrush()->GetStyle() != brushStyle) GetBrush()->SetStyle(brushStyle);
  SetFontColor(fontColor);
}

void TcxCanvas::SetFontAngle(Integer degrees) {
  LOGFONT lf = GetFontInfo();
  // Escapement is counted in tenths of a degree, so 45 becomes 450. Raster fonts cannot be turned,
  // hence the demand for a TrueType font at any angle but 0.
  lf.lfEscapement = degrees * 10;
  if (degrees != 0) lf.lfOutPrecision = OUT_TT_ONLY_PRECIS;
  SetFont(lf);
}

TcxRegion* TcxCanvas::CreateClipRegion(Boolean relativeToOrigin) {
  auto* region = new TcxRegion(0, 0, 0, 0);
  // GetClipRgn answers 1 when the DC has a clip region. Without one, a rectangle of 30000 by 30000
  // stands for no limit, so that the region can still be combined with others. The caller owns the
  // result.
  if (GetClipRgn(GetDCHandle(), region->GetHandle()) != 1) {
    orv::Free(region);
    region = new TcxRegion(0, 0, 30000, 30000);
  }
  if (relativeToOrigin) {
    const TPoint origin = GetDCOrigin();
    // The DC's region is in device coordinates; taking the origin off makes it logical.
    // SetClipRegion adds the origin again when it is called with the same flag.
    region->OffsetBy(-origin.X, -origin.Y);
  }
  return region;
}

void TcxCanvas::SetClipRegion(TcxRegion* region, TcxRegionOperation operation, Boolean freeRegion,
                              Boolean relativeToOrigin) {
  // Any operation other than roSet is reduced to it: the current clip region is fetched, combined,
  // and set as a whole. CombineWith frees the caller's region if asked, so the second call frees
  // just the combined one.
  if (operation != roSet) {
    TcxRegion* clip = CreateClipRegion(relativeToOrigin);
    clip->CombineWith(region, operation, freeRegion);
    SetClipRegion(clip, roSet, true, relativeToOrigin);
    return;
  }
  const TPoint origin = relativeToOrigin ? GetDCOrigin() : TPoint{};
  // The DC expects device coordinates, so a logical region is moved there for the selection.
  // SelectClipRgn works with a copy, which allows the region to be freed at once; a region the
  // caller keeps is moved back instead. It must not be null here.
  region->OffsetBy(origin.X, origin.Y);
  SelectClipRgn(GetDCHandle(), region->GetHandle());
  if (freeRegion) orv::Free(region);
  else region->OffsetBy(-origin.X, -origin.Y);
}

// The region is saved in logical coordinates, so if the origin moves before PopClipRegion the
// restored clip moves with it.
void TcxCanvas::PushClipRegion() { FSavedClipRegions.emplace_back(CreateClipRegion(true)); }

void TcxCanvas::PopClipRegion() {
  if (FSavedClipRegions.empty()) return;
  // The pointer is released from the list because SetClipRegion frees the region after setting it.
  TcxRegion* region = FSavedClipRegions.back().release();
  FSavedClipRegions.pop_back();
  SetClipRegion(region, roSet, true, true);
}

void TcxCanvas::SaveDC() {
  // The canvas stays locked until the matching RestoreDC, so the two calls must be paired. The
  // handle is recorded with the save number because the canvas may be attached to another DC by
  // then.
  FCanvas->Lock();
  HDC dc = GetDCHandle();
  FSavedDCs.push_back({dc, ::SaveDC(dc)});
}

void TcxCanvas::RestoreDC() {
  if (FSavedDCs.empty()) return;
  const TSavedDC saved = FSavedDCs.back();
  FSavedDCs.pop_back();
  // The save number is valid just for the DC it came from, so the canvas is attached to that DC
  // again before the restore.
  FCanvas->SetHandle(saved.Handle);
  ::RestoreDC(saved.Handle, saved.Number);
  // The restored DC holds the objects of the moment it was saved, which need not be the
  // canvas's objects now: the canvas selects its own again before it next draws.
  FCanvas->Refresh();
  FCanvas->Unlock();
}

namespace {

TBrushStyle BrushStyleOf(const LOGBRUSH& brush) {
  if (brush.lbStyle == BS_NULL) return bsClear;
  // Brushes that are neither empty nor hatched, such as pattern brushes, are reported as solid.
  if (brush.lbStyle != BS_HATCHED) return bsSolid;
  switch (brush.lbHatch) {
    case HS_HORIZONTAL: return bsHorizontal;
    case HS_VERTICAL: return bsVertical;
    case HS_FDIAGONAL: return bsFDiagonal;
    case HS_BDIAGONAL: return bsBDiagonal;
    case HS_CROSS: return bsCross;
    case HS_DIAGCROSS: return bsDiagCross;
    default: return bsSolid;
  }
}

TPenMode PenModeOf(int rop) {
  // The table runs from mode to raster operation, so the reverse is found by trying each mode. An
  // operation without a mode counts as pmCopy.
  for (int mode = pmBlack; mode <= pmNotXor; ++mode)
    if (orv::PenModeRop(TPenMode(mode)) == rop) return TPenMode(mode);
  return pmCopy;
}

// Equal descriptions: restoring a state then changes nothing, so no object is made anew.
bool SameCanvasFont(TFont* a, TFont* b) {
  // The whole descriptions are compared, including bytes after the end of the face name. A
  // difference there costs an extra assignment and does no other harm.
  const LOGFONT x = a->GetLogFont(), y = b->GetLogFont();
  return a->GetColor() == b->GetColor() && std::memcmp(&x, &y, sizeof x) == 0;
}

bool SameBrush(TBrush* a, TBrush* b) {
  return a->GetColor() == b->GetColor() && a->GetStyle() == b->GetStyle() &&
         a->GetBitmap() == b->GetBitmap();
}

bool SamePen(TPen* a, TPen* b) {
  return a->GetColor() == b->GetColor() && a->GetWidth() == b->GetWidth() &&
         a->GetStyle() == b->GetStyle() && a->GetMode() == b->GetMode();
}

}  // namespace

// Carries over to the canvas what was selected into the DC behind its back. An object whose handle
// the canvas already uses is skipped, so that its properties are not rewritten from a less exact
// description.
void TcxCanvas::SynchronizeObjects(HDC dc) {
  if (!dc) return;
  HGDIOBJ font = GetCurrentObject(dc, OBJ_FONT);
  if (font && font != GetFont()->GetHandle()) SetFontHandle(static_cast<HFONT>(font));
  const TColor textColor = TColor(GetTextColor(dc));
  // The comparison is made on resolved colours: a font with a system colour keeps it when it
  // already resolves to the DC's text colour, instead of being fixed to an RGB value.
  if (ColorToRGB(GetFontColor()) != COLORREF(textColor)) SetFontColor(textColor);

  HGDIOBJ brush = GetCurrentObject(dc, OBJ_BRUSH);
  LOGBRUSH lb{};
  if (brush && brush != GetBrush()->GetHandle() && GetObject(brush, sizeof lb, &lb) == sizeof lb) {
    const TBrushStyle style = BrushStyleOf(lb);
    // The colour comes before the style because setting a colour can make the brush solid, which
    // would undo a hatch. An empty brush has no colour of its own, so the canvas keeps its old
    // one.
    if (style != bsClear) SetBrushColor(TColor(lb.lbColor));
    GetBrush()->SetStyle(style);
  }

  HGDIOBJ pen = GetCurrentObject(dc, OBJ_PEN);
  LOGPEN lp{};
  // A pen whose description has another size than LOGPEN is left out, and the canvas's pen then
  // stays as it is.
  if (pen && pen != GetPen()->GetHandle() && GetObject(pen, sizeof lp, &lp) == sizeof lp) {
    GetPen()->SetColor(TColor(lp.lopnColor));
    GetPen()->SetStyle(lp.lopnStyle <= UINT(psInsideFrame) ? TPenStyle(lp.lopnStyle) : psSolid);
    GetPen()->SetWidth(lp.lopnWidth.X);
  }
  const TPenMode mode = PenModeOf(GetROP2(dc));
  if (GetPen()->GetMode() != mode) GetPen()->SetMode(mode);
}

void TcxCanvas::PushState() {
  // The canvas first learns what the DC really holds, so that PopState brings back those objects
  // and not outdated ones. Each call needs one PopState.
  SynchronizeObjects(GetDCHandle());
  SaveDC();
  TSavedState state{new TFont, new TBrush, new TPen};
  state.Font->Assign(GetFont());
  state.Brush->Assign(GetBrush());
  state.Pen->Assign(GetPen());
  FSavedStates.push_back(state);
}

void TcxCanvas::PopState() {
  if (FSavedStates.empty()) return;
  const TSavedState state = FSavedStates.back();
  FSavedStates.pop_back();
  // Objects are assigned just when they differ from the saved copies, which spares the making of
  // new handles in the usual case of an unchanged state. The DC follows last, and RestoreDC then
  // lets the canvas select these objects again.
  if (!SameCanvasFont(GetFont(), state.Font)) GetFont()->Assign(state.Font);
  if (!SameBrush(GetBrush(), state.Brush)) GetBrush()->Assign(state.Brush);
  if (!SamePen(GetPen(), state.Pen)) GetPen()->Assign(state.Pen);
  orv::Free(state.Font);
  orv::Free(state.Brush);
  orv::Free(state.Pen);
  RestoreDC();
}

// ==== Screen canvas and paint canvas ==========================================================

void TScreenCanvas::CreateHandle() {
  // The DC is made at the first need and used again until FreeHandle.
  if (!FDC) FDC = orv::CreateScreenDC();
  SetHandle(FDC);
}

void TScreenCanvas::FreeHandle() {
  if (!FDC) return;
  // The canvas lets go of the DC before it is deleted; it would otherwise go on using a dead
  // handle.
  SetHandle(nullptr);
  DeleteDC(FDC);
  FDC = nullptr;
}

// The base is built without a canvas because this class needs a TScreenCanvas, which it adopts at
// once. FreeScreenHandle relies on that type in its cast.
TcxScreenCanvas::TcxScreenCanvas() : TcxCanvas(static_cast<TCanvas*>(nullptr)) {
  AdoptCanvas(new TScreenCanvas);
}

void TcxScreenCanvas::FreeScreenHandle() { static_cast<TScreenCanvas*>(GetCanvas())->FreeHandle(); }

namespace {

// The shared canvases; once the program has begun to end they are not made again.
struct TSharedCanvases {
  Boolean Finalizing = false;
  TcxScreenCanvas* Screen = nullptr;
  TcxPaintCanvas* Paint = nullptr;
  ~TSharedCanvases() {
    // This is set before anything is freed, so that a late request does not create a canvas that
    // nobody would free. GetScreenCanvas and GetPaintCanvas then answer null once their canvas is
    // gone, and callers must allow for it.
    Finalizing = true;
    orv::Free(Screen);
    orv::Free(Paint);
    Screen = nullptr;
    Paint = nullptr;
  }
};

TSharedCanvases& SharedCanvases() {
  static TSharedCanvases shared;
  return shared;
}

}  // namespace

TcxScreenCanvas* GetScreenCanvas() {
  TSharedCanvases& s = SharedCanvases();
  if (!s.Screen && !s.Finalizing) s.Screen = new TcxScreenCanvas;
  return s.Screen;
}

TcxPaintCanvas* GetPaintCanvas() {
  TSharedCanvases& s = SharedCanvases();
  if (!s.Paint && !s.Finalizing) s.Paint = new TcxPaintCanvas;
  return s.Paint;
}

TcxPaintCanvas::TcxPaintCanvas() : TcxCanvas(static_cast<TCanvas*>(nullptr)) { AdoptCanvas(new TCanvas); }

// Directs the canvas to a DC until EndPaintOnDC. Calls may be nested: if the canvas already has a
// DC, its state and handle are saved first and taken up again at the end.
void TcxPaintCanvas::BeginPaintOnDC(HDC dc) {
  TState state{false, nullptr, nullptr, dc, 0};
  if (HandleAllocated()) {
    PushState();
    state.PreviousHandle = GetCanvas()->GetHandle();
  }
  // The DC is saved before the canvas is attached to it, so that the owner gets it back without
  // the objects and clip changes of the painting.
  state.SavedDC = ::SaveDC(dc);
  SynchronizeObjects(dc);
  SetDCHandle(dc);
  FStates.push_back(state);
}

void TcxPaintCanvas::BeginPaintOnCanvas(TcxCanvas* canvas) {
  FStates.push_back({true, GetCanvas(), nullptr, nullptr, 0});
  // The switch comes before PushState, so the state saved is that of the borrowed canvas.
  // EndPaintOnDC must therefore pop the state before it switches back.
  SetCanvas(canvas->GetCanvas());
  PushState();
}

void TcxPaintCanvas::EndPaintOnDC() {
  if (FStates.empty()) return;
  const TState state = FStates.back();
  FStates.pop_back();
  if (state.OnCanvas) {
    PopState();
    SetCanvas(state.PreviousCanvas);
    return;
  }
  // The canvas leaves the DC, for its previous one or for none, before that DC is restored. The
  // state is popped just when the begin call pushed one, which a previous handle shows.
  SetDCHandle(state.PreviousHandle);
  ::RestoreDC(state.DC, state.SavedDC);
  if (state.PreviousHandle) PopState();
}

// ==== Bitmaps ================================================================================

namespace {

// The screen DC serves as the model for the memory DC and can go at once. The caller deletes the
// result.
HDC NewMemoryDC() {
  HDC screen = orv::CreateScreenDC();
  HDC dc = CreateCompatibleDC(screen);
  DeleteDC(screen);
  return dc;
}

// A memory DC with a bitmap selected for the length of a block.
class TSelectedBitmap {
 public:
  explicit TSelectedBitmap(HBITMAP bitmap) : FDC(NewMemoryDC()), FOld(SelectObject(FDC, bitmap)) {}
  ~TSelectedBitmap() {
    SelectObject(FDC, FOld);
    DeleteDC(FDC);
  }
  TSelectedBitmap(const TSelectedBitmap&) = delete;
  TSelectedBitmap& operator=(const TSelectedBitmap&) = delete;
  HDC DC() const { return FDC; }

 private:
  HDC FDC;
  HGDIOBJ FOld;
};

// The 40-byte header and a colour table of up to 256 entries.
struct TBitmapInfo256 {
  BITMAPINFOHEADER Header;
  RGBQUAD Colors[256];
  BITMAPINFO* Info() { return reinterpret_cast<BITMAPINFO*>(this); }
};

void PutLE(AnsiString& out, Cardinal value, int bytes) {
  // The lowest byte goes first whatever the machine's byte order: 0x0102 in two bytes is written
  // as 02 01. GetLE reads it back from the highest byte down.
  for (int i = 0; i < bytes; ++i) out.push_back(char((value >> (8 * i)) & 0xFF));
}

Cardinal GetLE(const Byte* p, int bytes) {
  Cardinal v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}

Int64 Remaining(TStream* stream) { return stream->GetSize() - stream->GetPosition(); }


}  // namespace

Integer PixelFormatBitsPerPixel(TPixelFormat pixelFormat) {
  switch (pixelFormat) {
    case pf1bit: return 1;
    case pf4bit: return 4;
    case pf8bit: return 8;
    case pf15bit:
    // 15-bit pixels also occupy two bytes. Formats without a fixed depth, handled below, are given
    // the depth of the screen.
    case pf16bit: return 16;
    case pf24bit: return 24;
    case pf32bit: return 32;
    default: {
      HDC screen = orv::CreateScreenDC();
      const Integer bits = GetDeviceCaps(screen, BITSPIXEL);
      DeleteDC(screen);
      return bits;
    }
  }
}

Integer GetBitmapBitsPerPixel(TcxBitmap* bitmap) { return PixelFormatBitsPerPixel(bitmap->GetPixelFormat()); }

TcxBitmap::TcxBitmap() { Initialize(0, 0, pf24bit); }
TcxBitmap::TcxBitmap(Integer width, Integer height) { Initialize(width, height, pf24bit); }
TcxBitmap::TcxBitmap(Integer width, Integer height, TPixelFormat pixelFormat) {
  Initialize(width, height, pixelFormat);
}

TcxBitmap::~TcxBitmap() { orv::Free(FcxCanvas); }

void TcxBitmap::Initialize(Integer width, Integer height, TPixelFormat pixelFormat) {
  // The wrapper draws on the bitmap's own canvas and does not own it. The lock joins the format
  // and size changes into one notification, sent even if nothing changed. A TcxBitmap32 under
  // construction also runs the SetSize of TcxBitmap here, so that class clears its pixels in its
  // own constructor.
  FcxCanvas = new TcxCanvas(TBitmap::GetCanvas());
  BeginUpdate();
  SetPixelFormat(pixelFormat);
  SetSize(width, height);
  EndUpdate(true);
}

void TcxBitmap::SetSize(Integer width, Integer height) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  // An unchanged size keeps the picture and signals nothing; negative sizes count as 0 by now.
  if (width == GetWidth() && height == GetHeight()) return;
  BeginUpdate();
  try {
    inherited::SetSize(width, height);
  } catch (...) {
    // The lock is released on failure too, because a count left above 0 would suppress all later
    // change notifications.
    EndUpdate(false);
    throw;
  }
  EndUpdate(false);
}

void TcxBitmap::EndUpdate(Boolean forceUpdate) {
  if (FLockCount > 0) --FLockCount;
  // Just the outermost call reports, and then one change at most, however many were noted while
  // the bitmap was locked.
  if (FLockCount == 0 && (forceUpdate || FModified)) Changed(this);
}

void TcxBitmap::Changed(TObject* sender) {
  // During an update the change is merely noted. The format check below is put off with it, so a
  // bitmap may pass through another format between BeginUpdate and EndUpdate.
  if (FLockCount > 0) {
    FModified = true;
    return;
  }
  inherited::Changed(sender);
  ValidatePixelFormat();
  FModified = false;
}

void TcxBitmap::CopyBitmap(TcxBitmap* source, DWORD rop) {
  // The area copied is that of this bitmap's own size, which is not adapted to the source.
  CopyBitmapRect(source, GetBoundsRect(), {0, 0}, rop);
}

void TcxBitmap::CopyBitmapRect(TcxBitmap* source, const TRect& destRect, const TPoint& sourcePoint,
                               DWORD rop) {
  BitBltRect(GetCanvas()->GetDCHandle(), source->GetCanvas()->GetDCHandle(), destRect, sourcePoint, rop);
}

void TcxBitmap::Rotate(Integer rotation, Boolean flipVertically) { RotateBitmap(this, rotation, flipVertically); }

void TcxBitmap::WriteData(TStream* stream) {
  if (!FCompressData) {
    inherited::WriteData(stream);
    return;
  }
  TMemoryStream plain;
  inherited::WriteData(&plain);
  const AnsiString data(static_cast<const char*>(plain.GetMemory()), std::size_t(plain.GetSize()));
  // The block is one pixel, so that equal pixels form runs: 3 bytes at 24 bits. Formats under 8
  // bits would give 0 and use 1.
  const AnsiString packed = orv::EncodeXdbm(data, std::max(GetBitmapBitsPerPixel(this) / 8, 1));
  stream->WriteBuffer(packed.data(), Integer(packed.size()));
}

void TcxBitmap::ReadData(TStream* stream) {
  AnsiString data;
  // A stream that is not compressed is left at its starting position and read as a plain bitmap,
  // so both kinds load whatever the compression setting is.
  if (!orv::DecodeXdbm(stream, data)) {
    inherited::ReadData(stream);
    return;
  }
  TStringStream decoded(data);
  inherited::ReadData(&decoded);
}

// ---- TcxBitmap32 ----

namespace {

// Transparent black from row `top` and column `left` on (rows above `top` keep their first
// `left` pixels).
void ClearPixels(TBitmap* bitmap, Integer left, Integer top) {
  if (bitmap->GetPixelFormat() != pf32bit || bitmap->GetEmpty()) return;
  const Integer width = bitmap->GetWidth();
  for (Integer y = 0; y < bitmap->GetHeight(); ++y) {
    auto* row = static_cast<Cardinal*>(bitmap->ScanLine(y));
    // When a 4 by 4 picture grows to 6 by 6, rows 0 to 3 are cleared from column 4 and rows 4 and
    // 5 from column 0. The minimum keeps the start inside the row when the picture has become
    // narrower.
    std::fill(row + (y < top ? std::min(left, width) : 0), row + width, 0u);
  }
}

}  // namespace

TcxBitmap32::TcxBitmap32(Integer width, Integer height, Boolean clear) : TcxBitmap(width, height, pf32bit) {
  // A new 32-bit picture is transparent black, whatever the platform fills new bitmaps with.
  ClearPixels(this, 0, 0);
  if (clear) FillBlack();
}

void TcxBitmap32::SetSize(Integer width, Integer height) {
  // The old size has to be read before the resize, since it tells ClearPixels which pixels are new
  // and need to be made transparent.
  const Integer oldWidth = GetWidth(), oldHeight = GetHeight();
  width = std::max(width, 0);
  height = std::max(height, 0);
  if (width == oldWidth && height == oldHeight) return;
  BeginUpdate();
  try {
    inherited::SetSize(width, height);
    ClearPixels(this, oldWidth, oldHeight);
  } catch (...) {
    EndUpdate(false);
    throw;
  }
  EndUpdate(false);
}

void TcxBitmap32::FillBlack() {
  if (Empty()) return;
  const TRect r = GetBoundsRect();
  ::FillRect(GetCanvas()->GetDCHandle(), &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
}

// The pixels come with the bottom row first, and SetPixels expects the same order. SetPixels also
// empties the array it is given, so a caller that needs it afterwards must keep a copy.
TRGBColors TcxBitmap32::GetPixels() { return ReadBitmapColors(this, false); }
void TcxBitmap32::SetPixels(TRGBColors& colors) { StoreBitmapColors(this, colors, false); }

void TcxBitmap32::SetAlpha(Byte value) {
  TRGBColors pixels = GetPixels();
  // Just the top byte changes: with 128, 0xFF102030 becomes 0x80102030. The colours are not scaled
  // to the new alpha.
  for (Cardinal& p : pixels) p = (p & 0x00FFFFFFu) | (Cardinal(value) << 24);
  SetPixels(pixels);
}

Boolean TcxBitmap32::HasAlphaChannel() {
  // A 32-bit picture whose alpha bytes are all 0 counts as having no alpha channel. Each call
  // reads the whole bitmap, so keep the answer instead of asking in a loop.
  for (Cardinal p : GetPixels())
    if (p >> 24) return true;
  return false;
}

void TcxBitmap32::AlphaDrawTo(TcxBitmap* dest, const TRect& rect, Boolean stretch, Byte constantAlpha) {
  AlphaBlendBitmap(dest, this, rect, GetBoundsRect(), stretch, constantAlpha);
}

void TcxBitmap32::LoadFromStream(TStream* stream) {
  BeginUpdate();
  try {
    inherited::LoadFromStream(stream);
    // The stream may hold another format. The conversion happens inside the lock, so
    // ValidatePixelFormat sees the 32-bit result and does not throw.
    SetPixelFormat(pf32bit);
  } catch (...) {
    EndUpdate(false);
    throw;
  }
  EndUpdate(false);
}

void TcxBitmap32::ValidatePixelFormat() {
  if (GetPixelFormat() != pf32bit) throw EdxException("Wrong PixelFormat");
}

void ApplyInvertedMask(TcxBitmap* bitmap, TcxBitmap* mask) {
  // A mask of another size does not describe this bitmap: mixing the two is refused.
  if (mask->GetWidth() != bitmap->GetWidth() || mask->GetHeight() != bitmap->GetHeight()) return;
  BitBltRect(bitmap->GetCanvas()->GetDCHandle(), mask->GetCanvas()->GetDCHandle(),
             bitmap->GetBoundsRect(), {0, 0}, 0x00220326);
}

// ---- TcxAlphaBitmap ----

void AddTransparentColor(TcxColorList& list, TColor color) {
  // The alpha byte is dropped, because IsTransparent compares listed colours without it.
  list.push_back(orv::ColorToPixel(ColorToRGB(color)) & 0xFFFFFF);
}

TcxAlphaBitmap::TcxAlphaBitmap(Integer width, Integer height, Cardinal background)
    : TcxBitmap32(width, height), FTransparentBkColor(background) {}

void TcxAlphaBitmap::FillBlack() {
  // A background colour with a non-zero alpha byte is used instead of black.
  if (FTransparentBkColor >> 24) ProcessPixels(ppoFillBackground);
  else TcxBitmap32::FillBlack();
}

Boolean TcxAlphaBitmap::IsTransparent(Cardinal pixel) const {
  // The background colour must match with its alpha byte, the listed colours without it. With a
  // background of 0x00FF00FF the pixel 0xFFFF00FF is transparent just if its colour is also in the
  // list.
  if (pixel == FTransparentBkColor) return true;
  const Cardinal rgb = pixel & 0xFFFFFF;
  return std::find(FTransparentColors.begin(), FTransparentColors.end(), rgb) != FTransparentColors.end();
}

void TcxAlphaBitmap::SetTransparentColor(TColor color) {
  FTransparentColors.clear();
  AddTransparentColor(FTransparentColors, color);
  FTransparentBkColor = FTransparentColors.back();
  // Pixels of other colours whose alpha is 0 become fully opaque, so a picture without alpha ends
  // with the chosen colour as its transparent part.
  ProcessPixels(ppoOpaqueZeroAlpha);
}

void TcxAlphaBitmap::SetHatch(TColor color1, TColor color2, Byte alpha1, Byte alpha2, Byte step) {
  // The colours are made opaque so that the two alpha values alone decide how strongly the squares
  // cover the picture.
  FHatchColor1 = orv::ColorToPixel(ColorToRGB(color1)) | 0xFF000000u;
  FHatchColor2 = orv::ColorToPixel(ColorToRGB(color2)) | 0xFF000000u;
  FHatchAlpha1 = alpha1;
  FHatchAlpha2 = alpha2;
  // The step is a divisor in ProcessPixels, so it must be at least 1.
  FHatchStep = std::max<Byte>(step, 1);
  ProcessPixels(ppoHatch);
}

namespace {

Byte RoundByte(float v) { return Byte(std::clamp(std::nearbyint(v), 0.0f, 255.0f)); }

// The software source-over blend: s premultiplied, constant alpha a.
Cardinal BlendPixel(Cardinal s, Cardinal d, Byte constantAlpha) {
  // The destination keeps what the source's alpha leaves over. For s = 0x80800000, d = 0xFF0000FF
  // and a constant alpha of 255, it keeps 127/255: red is 128, blue 127 and alpha 128 + 127, which
  // gives 0xFF80007F.
  const float k = float(constantAlpha) / 255.0f;
  const float sa = k * float(s >> 24);
  const float keep = 1.0f - sa / 255.0f;
  Cardinal out = 0;
  for (int shift = 0; shift < 24; shift += 8)
    out |= Cardinal(RoundByte(k * float((s >> shift) & 0xFF) + keep * float((d >> shift) & 0xFF))) << shift;
  out |= Cardinal(RoundByte(sa + keep * float(d >> 24))) << 24;
  return out;
}

Cardinal GreyPixel(Cardinal p, float wr, float wg, float wb) {
  // The weights are for red, green and blue in this order, and the alpha byte passes through
  // unchanged.
  const Byte g = RoundByte(wr * float((p >> 16) & 0xFF) + wg * float((p >> 8) & 0xFF) + wb * float(p & 0xFF));
  return (p & 0xFF000000u) | (Cardinal(g) << 16) | (Cardinal(g) << 8) | g;
}

}  // namespace

// Applies one operation to each pixel: the picture is read, changed in memory and stored in one
// go. Storing does not signal a change by itself, hence the call to Changed at the end. Row 0 is
// the bottom row here, which fixes where the hatch pattern begins.
void TcxAlphaBitmap::ProcessPixels(TcxPixelOperation operation) {
  const Integer w = GetWidth(), h = GetHeight();
  TRGBColors pixels = GetPixels();  // bottom row first
  const Cardinal shadow = orv::ColorToPixel(ColorToRGB(clBtnShadow)) | 0xC0000000u;
  for (Integer x = 0; x < w; ++x)
    for (Integer y = 0; y < h; ++y) {
      FCurrentPixel = {x, y};
      Cardinal& p = pixels[std::size_t(y) * std::size_t(w) + std::size_t(x)];
      // Transparency is judged on the pixel's value before the operation changes it.
      const Boolean opaque = !IsTransparent(p);
      switch (operation) {
        case ppoLight:
          if (!opaque) break;
          if ((p >> 24) == 255) {
            Cardinal out = 0xFF000000u;
            for (int shift = 0; shift < 24; shift += 8) {
              // Each channel moves three tenths of the way to white: 55 becomes 55 + 60 = 115.
              const Integer c = Integer((p >> shift) & 0xFF);
              out |= Cardinal(c + MulDiv(255 - c, 3, 10)) << shift;
            }
            p = out;
          } else {
            Cardinal out = 0;
            // All four bytes are reduced in the same proportion, so colours already multiplied by
            // alpha still match it: an alpha of 128 becomes 100.
            for (int shift = 0; shift < 32; shift += 8)
              out |= Cardinal(MulDiv(Integer((p >> shift) & 0xFF), 200, 255)) << shift;
            p = out;
          }
          break;
        case ppoDisabledGrey:
          // The shadow colour has an alpha of 192, which the constant 238 lowers to about 179, so
          // some 30 percent of the grey picture shows through.
          if (opaque) p = BlendPixel(shadow, GreyPixel(p, 0.299f, 0.587f, 0.114f), 238);
          break;
        case ppoAverageGrey:
          if (opaque) {
            const Cardinal g = (((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF)) / 3;
            p = (p & 0xFF000000u) | (g << 16) | (g << 8) | g;
          }
          break;
        case ppoOpaque: p |= 0xFF000000u; break;
        // In the mask 0 means opaque and all ones transparent. AddSilhouette relies on this when
        // it looks for colour 0.
        case ppoMask: p = opaque ? 0 : 0xFFFFFFFFu; break;
        case ppoGrey:
          if (opaque) p = GreyPixel(p, 0.299f, 0.587f, 0.114f);
          break;
        case ppoGreyLuminance:
          if (opaque) p = GreyPixel(p, 0.0729f, 0.7146f, 0.2125f);
          break;
        case ppoOpaqueZeroAlpha:
          if (opaque && (p >> 24) == 0) p |= 0xFF000000u;
          break;
        case ppoHatch: {
          // The squares alternate like a chessboard. With a step of 2, columns 0 and 1 of row 0
          // take the first colour and columns 2 and 3 the second.
          const bool odd = ((x / FHatchStep) + (y / FHatchStep)) % 2 != 0;
          p = BlendPixel(odd ? FHatchColor2 : FHatchColor1, p, odd ? FHatchAlpha2 : FHatchAlpha1);
          break;
        }
        case ppoFillBackground: p = FTransparentBkColor; break;
        case ppoClearAlpha: p &= 0x00FFFFFFu; break;
      }
    }
  SetPixels(pixels);
  Changed();
}

// Draws the shape described by `mask` once more, moved right and down by `offset`, where the shape
// itself does not cover it. The mask has colour 0 in its opaque pixels, as ppoMask leaves them.
void TcxAlphaBitmap::AddSilhouette(TcxBitmap32* mask, Integer offset, TColor color, Boolean grow) {
  const Integer mw = mask->GetWidth(), mh = mask->GetHeight();
  if (grow) SetSize(GetWidth() + offset, GetHeight() + offset);
  const Integer w = GetWidth(), h = GetHeight();
  // Both pictures are read with the top row first, so that adding to y moves the silhouette down.
  const TRGBColors maskPixels = ReadBitmapColors(mask, true);
  TRGBColors pixels = ReadBitmapColors(this, true);
  const Cardinal silhouette = orv::ColorToPixel(ColorToRGB(color)) | 0xFF000000u;
  auto opaqueAt = [&](Integer x, Integer y) {
    // Positions beyond the mask count as transparent, so the silhouette can extend into the part
    // added by `grow`.
    return x < mw && y < mh && (maskPixels[std::size_t(y) * std::size_t(mw) + std::size_t(x)] & 0xFFFFFF) == 0;
  };
  for (Integer y = 0; y < mh; ++y)
    for (Integer x = 0; x < mw; ++x) {
      if (!opaqueAt(x, y)) continue;
      const Integer tx = x + offset, ty = y + offset;
      if (tx >= w || ty >= h || opaqueAt(tx, ty)) continue;
      // The colour is merged bit by bit, so it comes out pure where the pixel was 0, as in cleared
      // or newly added parts.
      pixels[std::size_t(ty) * std::size_t(w) + std::size_t(tx)] |= silhouette;
    }
  StoreBitmapColors(this, pixels, true);
  Changed();
}

// ---- Rotation ----

void RotateBitmap(TcxBitmap* bitmap, Integer rotation, Boolean flipVertically) {
  if (rotation == 0 && !flipVertically) return;
  const Integer w = bitmap->GetWidth(), h = bitmap->GetHeight();
  const TRGBColors source = ReadBitmapColors(bitmap, true);
  // Rotations 1 and 2 are quarter turns, to the left and to the right, and exchange width and
  // height. Any value other than 0, 1 and 2 is a half turn.
  const Boolean swap = rotation == 1 || rotation == 2;
  const Integer nw = swap ? h : w, nh = swap ? w : h;
  TRGBColors out(source.size());
  for (Integer y = 0; y < h; ++y)
    for (Integer x = 0; x < w; ++x) {
      Integer tx = x, ty = y;
      switch (rotation) {
        case 0: ty = h - 1 - y; break;
        case 1:
          // In a picture 3 wide and 2 high the top-right pixel (2, 0) goes to (0, 3 - 1 - 2) = (0,
          // 0), so the picture turns left. A flip mirrors the turned result from top to bottom.
          tx = y;
          ty = flipVertically ? x : w - 1 - x;
          break;
        case 2:
          tx = h - 1 - y;
          ty = flipVertically ? w - 1 - x : x;
          break;
        default:
          tx = w - 1 - x;
          ty = flipVertically ? y : h - 1 - y;
          break;
      }
      // The target index uses the new width and the source index the old one; they differ after a
      // quarter turn.
      out[std::size_t(ty) * std::size_t(nw) + std::size_t(tx)] = source[std::size_t(y) * std::size_t(w) + std::size_t(x)];
    }
  bitmap->BeginUpdate();
  // Every pixel is written below: a picture turned on its side need not have the old one carried
  // into the new size first (a resize copies it over pixel by pixel).
  if ((nw != w || nh != h) && w > 0 && h > 0) bitmap->SetSize(0, 0);
  bitmap->SetSize(nw, nh);
  StoreBitmapColors(bitmap, out, true);
  // The pixels are stored without a notification, so the change is noted here and reported once by
  // EndUpdate.
  bitmap->Changed();
  bitmap->EndUpdate(false);
}

// ---- The compressed bitmap stream ----
//
//   offset  size  content
//   0       4     payload size P (signed), the bytes after this 10-byte header
//   4       4     "XDBM"
//   8       2     version (2 when written)
//   10      P     payload
//
// Version 2 payload: block size B (1 byte: bits per pixel div 8, at least 1), remainder R =
// U mod B (1 byte, U = the length of the data), the first R bytes of the data raw, then run
// records over the rest (whole blocks). A run record is a control byte c: with bit 7 set,
// (c and 0x7F) blocks follow raw; without it, one block follows, repeated (c and 0x7F) times.
// Counts are 1 to 125. Version 1 payloads are run records only, with B = 1.

namespace orv {

AnsiString EncodeXdbm(const AnsiString& data, Integer blockSize) {
  const std::size_t b = std::size_t(std::clamp(blockSize, 1, 255));
  const std::size_t n = data.size();
  // The odd bytes go first and uncompressed, so that what follows consists of whole blocks and the
  // loop ends exactly at the end of the data.
  const std::size_t r = n % b;
  AnsiString payload;
  payload.push_back(char(b));
  payload.push_back(char(r));
  payload.append(data, 0, r);
  auto block = [&](std::size_t at) { return std::string_view(data).substr(at, b); };
  std::size_t p = r;
  while (p + b <= n) {
    bool literal = true;
    std::size_t count = 1;
    if (p + 2 * b <= n) {
      // The first two blocks decide the kind of record: equal ones start a repeat, different ones
      // a literal run. A single last block is written as a literal of one.
      literal = block(p + b) != block(p);
      std::string_view previous = block(p);
      for (std::size_t q = p + b; count < 125 && q + b <= n; q += b) {
        const std::string_view z = block(q);
        // With blocks of one byte, AAAAB becomes the records 04 A and 81 B.
        if (!literal) {
          if (z != previous) break;
          ++count;
        } else {
          // A literal run ends before two equal blocks, so that they can form a repeat: ABCC
          // counts A, B and C, takes C back and gives 82 AB, then 02 C.
          if (z == previous) {
            --count;  // the last counted block begins a repeat run
            break;
          }
          ++count;
          previous = z;
        }
      }
    }
    payload.push_back(char(count | (literal ? 0x80 : 0)));
    payload.append(data, p, literal ? count * b : b);
    // The input advances by all the blocks counted, also for a repeat, of which just one was
    // written.
    p += count * b;
  }
  AnsiString out;
  PutLE(out, Cardinal(payload.size()), 4);
  out += "XDBM";
  PutLE(out, 2, 2);
  return out + payload;
}

// Answers false for data in another form and leaves the position where it was, so the caller can
// read it otherwise. Once the signature has matched, any error throws, and `data` may then be
// partly filled.
Boolean DecodeXdbm(TStream* stream, AnsiString& data) {
  const Int64 start = stream->GetPosition();
  if (Remaining(stream) < 10) return false;
  Byte header[10];
  stream->ReadBuffer(header, 10);
  if (std::memcmp(header + 4, "XDBM", 4) != 0) {
    stream->SetPosition(start);
    return false;
  }
  const Integer size = Integer(GetLE(header, 4));
  const Integer version = Integer(SmallInt(GetLE(header + 8, 2)));
  auto broken = [] { throw EReadError("Compressed bitmap data is not valid"); };
  // Every count is checked against what the stream holds before anything is read or allocated.
  if (size < 0 || size > Remaining(stream)) broken();
  if (version != 1 && version != 2) broken();
  AnsiString payload(std::size_t(size), '\0');
  stream->ReadBuffer(payload.data(), size);
  const auto* p = reinterpret_cast<const Byte*>(payload.data());
  std::size_t pos = 0, b = 1;
  data.clear();
  if (version == 2) {
    if (size < 2) broken();
    b = p[0];
    const std::size_t r = p[1];
    // A block size of 0 would let records pass without producing data, and the raw remainder must
    // lie inside the payload after its two leading bytes.
    if (b == 0 || r > std::size_t(size) - 2) broken();
    data.append(payload, 2, r);
    pos = 2 + r;
  }
  const std::size_t end = std::size_t(size);
  // Runs multiply the payload up to some sixty times: the decoded bitmap is bounded as the
  // picture readers bound theirs (the largest picture's pixels at 32 bits each).
  const std::size_t limit = std::size_t(kMaxPicturePixels) * 4;
  while (pos < end) {
    const Byte control = p[pos++];
    const std::size_t count = control & 0x7F;
    // The test comes before the append, so the memory used stays within the limit. One record adds
    // at most 127 * 255 bytes, which cannot overflow the sum.
    if (data.size() + count * b > limit)
      throw EReadError("Compressed bitmap data is too large: it decodes to more than " + std::to_string(limit) +
                       " bytes");
    if (control & 0x80) {
      // The position is at most `end` here, so the subtraction cannot wrap below zero.
      if (count * b > end - pos) broken();
      data.append(payload, pos, count * b);
      pos += count * b;
    } else {
      if (b > end - pos) broken();
      for (std::size_t i = 0; i < count; ++i) data.append(payload, pos, b);
      // The block is stored once whatever the count, so the position moves by one block, even for
      // a count of 0.
      pos += b;
    }
  }
  return true;
}

}  // namespace orv

// ==== Bitmap, alpha and glyph routines =======================================================

TcxDrawGlyphHook cxDrawGlyphHook = nullptr;

TcxBitmap* CreateBitmapOfSize(Integer width, Integer height, TPixelFormat pixelFormat) {
  return new TcxBitmap(width, height, pixelFormat);
}

namespace {

BITMAPINFOHEADER Header32(Integer width, Integer height, Boolean topDown) {
  BITMAPINFOHEADER h{};
  h.biWidth = width;
  // A negative height asks for the top row first, a positive one for the bottom row first.
  h.biHeight = topDown ? -height : height;
  h.biBitCount = 32;
  h.biCompression = BI_RGB;
  return h;
}

}  // namespace

// Gives the picture as 32-bit pixels whatever its own format, w to a row without padding. An empty
// bitmap or one without a handle gives zeros of the same count.
TRGBColors ReadBitmapColors(TcxBitmap* bitmap, Boolean topDown) {
  const Integer w = bitmap->GetWidth(), h = bitmap->GetHeight();
  TRGBColors colors(std::size_t(w) * std::size_t(h));
  if (colors.empty() || !bitmap->GetHandle()) return colors;
  TBitmapInfo256 info{};
  info.Header = Header32(w, h, topDown);
  HDC dc = NewMemoryDC();
  GetDIBits(dc, bitmap->GetHandle(), 0, UINT(h), colors.data(), info.Info(), DIB_RGB_COLORS);
  DeleteDC(dc);
  return colors;
}

void StoreBitmapColors(TcxBitmap* bitmap, TRGBColors& colors, Boolean topDown) {
  const Integer w = bitmap->GetWidth(), h = bitmap->GetHeight();
  // Too few colours for the bitmap's size store nothing, so the transfer cannot read past the
  // array.
  if (w > 0 && h > 0 && bitmap->GetHandle() && colors.size() >= std::size_t(w) * std::size_t(h)) {
    TBitmapInfo256 info{};
    info.Header = Header32(w, h, topDown);
    HDC dc = NewMemoryDC();
    SetDIBits(dc, bitmap->GetHandle(), 0, UINT(h), colors.data(), info.Info(), DIB_RGB_COLORS);
    DeleteDC(dc);
  }
  // The array is emptied and its memory released even when nothing was stored.
  TRGBColors().swap(colors);
}

TColor GetLightHighlightColor() { return GetNearestScreenColor(MixSystemColors(-2, 30, 72)); }
TColor GetLightDownHighlightColor() { return GetNearestScreenColor(MixSystemColors(14, 44, 40)); }

void BitBltRect(HDC dest, HDC source, const TRect& destRect, const TPoint& sourcePoint, DWORD rop) {
  BitBlt(dest, destRect.Left, destRect.Top, destRect.Width(), destRect.Height(), source,
         sourcePoint.X, sourcePoint.Y, rop);
}

void DrawBitmapToDC(HDC dc, TcxBitmap* bitmap, const TRect& destRect, const TPoint& sourcePoint,
                    DWORD rop) {
  // Bitmaps carry no palette here and every DC has 32 bits per pixel: a direct transfer.
  BitBltRect(dc, bitmap->GetCanvas()->GetDCHandle(), destRect, sourcePoint, rop);
}

void AlphaBlendDC(HDC dest, HDC source, const TRect& destRect, const TRect& sourceRect,
                  Boolean stretch, Byte constantAlpha) {
  // Equal sizes are not treated as stretching, so they take the direct blend below and skip the
  // resampling.
  const Boolean stretching = stretch && (destRect.Width() != sourceRect.Width() ||
                                         destRect.Height() != sourceRect.Height());
  if (destRect.Width() <= 0 || destRect.Height() <= 0 || sourceRect.Width() <= 0 ||
      sourceRect.Height() <= 0)
    return;
  if (orv::IsMsimg32Available() && !stretching) {
    // The source colours must already be multiplied by their alpha, as AlphaBlend requires and
    // BlendPixel also assumes.
    BLENDFUNCTION blend{AC_SRC_OVER, 0, constantAlpha, AC_SRC_ALPHA};
    AlphaBlend(dest, destRect.Left, destRect.Top, destRect.Width(), destRect.Height(), source,
               sourceRect.Left, sourceRect.Top, sourceRect.Width(), sourceRect.Height(), blend);
    return;
  }
  // The software path: s is the source area, d the present destination and t the source at the
  // destination's size. t is blended over d, and the result is copied back as a whole.
  TcxBitmap32 s(sourceRect.Width(), sourceRect.Height(), true);
  BitBltRect(s.GetCanvas()->GetDCHandle(), source, s.GetBoundsRect(), sourceRect.TopLeft());
  TcxBitmap32 d(destRect.Width(), destRect.Height());
  BitBltRect(d.GetCanvas()->GetDCHandle(), dest, d.GetBoundsRect(), destRect.TopLeft());
  TcxBitmap32 t(destRect.Width(), destRect.Height(), true);
  if (stretching) ResampleBitmap(&s, &t, true);
  else t.CopyBitmap(&s);
  const TRGBColors top = ReadBitmapColors(&t, true);
  TRGBColors bottom = ReadBitmapColors(&d, true);
  for (std::size_t i = 0; i < bottom.size(); ++i) bottom[i] = BlendPixel(top[i], bottom[i], constantAlpha);
  StoreBitmapColors(&d, bottom, true);
  BitBltRect(dest, d.GetCanvas()->GetDCHandle(), destRect, {0, 0});
}

void AlphaBlendBitmap(TcxBitmap* dest, TcxBitmap* source, const TRect& destRect,
                      const TRect& sourceRect, Boolean stretch, Byte constantAlpha) {
  AlphaBlendDC(dest->GetCanvas()->GetDCHandle(), source->GetCanvas()->GetDCHandle(), destRect,
               sourceRect, stretch, constantAlpha);
}

namespace {

float Sinc(float x) {
  // The quotient is 0 / 0 here; its limit is 1.
  if (x == 0.0f) return 1.0f;
  const float px = 3.14159265358979f * x;
  return std::sin(px) / px;
}

float Lanczos3(float x) { return std::fabs(x) < 3.0f ? Sinc(x) * Sinc(x / 3.0f) : 0.0f; }

struct TContributor {
  Integer Index;
  Integer Weight;
};

// The source pixels and weights of each destination index. A source index outside the source
// is reflected at the edge and then clamped, so that a small source (one pixel, or fewer than
// the filter reaches) never reads outside itself.
std::vector<std::vector<TContributor>> Contributors(Integer destCount, Integer sourceCount) {
  // The scale maps the first and last pixels onto each other: from 3 to 5 pixels it is 4 / 2 = 2,
  // so index 4 lies at source position 2. With a single pixel on either side that formula would
  // give 0 or divide by 0, so the plain ratio is used.
  const float scale = (destCount == 1 || sourceCount == 1)
                          ? float(destCount) / float(sourceCount)
                          : float(destCount - 1) / float(sourceCount - 1);
  // When shrinking, the filter is widened so that skipped source pixels still contribute: a scale
  // of 0.5 gives a width of 2 and a reach of 6 pixels to each side.
  const float width = scale >= 1.0f ? 1.0f : 1.0f / scale;
  const float support = 3.0f * width;
  const auto limit = std::size_t(2.0f * support + 1.0f);
  std::vector<std::vector<TContributor>> result(static_cast<std::size_t>(destCount));
  for (Integer i = 0; i < destCount; ++i) {
    const float centre = float(i) / scale;
    auto& list = result[std::size_t(i)];
    for (Integer j = Integer(std::floor(centre - support)); j <= Integer(std::ceil(centre + support)); ++j) {
      if (list.size() >= limit) break;
      // Weights are whole numbers in which 256 stands for 1; those that round to 0 are left out.
      const Integer weight = Integer(std::lround(Lanczos3((centre - float(j)) / width) / width * 256.0f));
      if (weight == 0) continue;
      // With 4 source pixels, -1 is reflected to 1, 4 to 3 and 5 to 2.
      Integer index = j < 0 ? -j : j >= sourceCount ? 2 * sourceCount - 1 - j : j;
      index = std::clamp(index, 0, sourceCount - 1);
      list.push_back({index, weight});
    }
  }
  return result;
}

// One channel from weighted pixels, divided by the sum of the weights so that the weights of a
// truncated or reflected window still add up to one.
Cardinal Resample(const std::vector<TContributor>& list, const Cardinal* pixels, std::ptrdiff_t step) {
  Int64 total = 0;
  for (const TContributor& c : list) total += c.Weight;
  Cardinal out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    Int64 sum = 0;
    // The step is 1 along a row and the row width down a column, so both passes can share this
    // function.
    for (const TContributor& c : list) sum += Int64(c.Weight) * ((pixels[c.Index * step] >> shift) & 0xFF);
    Int64 v = 0;
    if (total > 0) v = sum >= 0 ? (sum + total / 2) / total : 0;
    // The filter has negative weights, so a sum can fall below 0 or rise above 255 beside sharp
    // edges.
    out |= Cardinal(std::clamp<Int64>(v, 0, 255)) << shift;
  }
  return out;
}

}  // namespace

void ResampleBitmap(TcxBitmap* source, TcxBitmap* dest, Boolean force) {
  const Integer sw = source->GetWidth(), sh = source->GetHeight();
  const Integer dw = dest->GetWidth(), dh = dest->GetHeight();
  if (sw == 0 || sh == 0 || dw == 0 || dh == 0) return;
  // Without `force` the platform scales the picture in its halftone mode. With it the filter above
  // is applied, to all four bytes including alpha.
  if (!force) {
    HDC dc = dest->GetCanvas()->GetDCHandle();
    const int oldMode = SetStretchBltMode(dc, HALFTONE);
    StretchBlt(dc, 0, 0, dw, dh, source->GetCanvas()->GetDCHandle(), 0, 0, sw, sh, SRCCOPY);
    SetStretchBltMode(dc, oldMode);
    return;
  }
  const TRGBColors src = ReadBitmapColors(source, true);
  const auto horizontal = Contributors(dw, sw);
  const auto vertical = Contributors(dh, sh);
  // The rows are resampled first, into a picture of the new width and the old height, and then its
  // columns. Two passes need far fewer multiplications than one filter over both directions.
  TRGBColors middle(std::size_t(dw) * std::size_t(sh));
  for (Integer y = 0; y < sh; ++y)
    for (Integer x = 0; x < dw; ++x)
      middle[std::size_t(y) * std::size_t(dw) + std::size_t(x)] =
          Resample(horizontal[std::size_t(x)], &src[std::size_t(y) * std::size_t(sw)], 1);
  TRGBColors out(std::size_t(dw) * std::size_t(dh));
  for (Integer y = 0; y < dh; ++y)
    for (Integer x = 0; x < dw; ++x)
      out[std::size_t(y) * std::size_t(dw) + std::size_t(x)] =
          Resample(vertical[std::size_t(y)], &middle[std::size_t(x)], dw);
  StoreBitmapColors(dest, out, true);
}

// Lays the two-colour hatch over what is already drawn: the area is copied into a bitmap,
// processed there and copied back.
void ProcessDCAreaAsAlphaBitmap(HDC dc, const TRect& rect, TColor color1, TColor color2,
                                Byte alpha1, Byte alpha2, Byte step) {
  if (RectIsEmpty(rect)) return;
  TcxAlphaBitmap bitmap(rect.Width(), rect.Height());
  BitBltRect(bitmap.GetCanvas()->GetDCHandle(), dc, bitmap.GetBoundsRect(), rect.TopLeft());
  bitmap.SetHatch(color1, color2, alpha1, alpha2, step);
  BitBltRect(dc, bitmap.GetCanvas()->GetDCHandle(), rect, {0, 0});
}

void CopyAlphaBitmapToBitmap(TcxAlphaBitmap* source, TcxBitmap* dest) {
  // The destination receives the mask, not the picture: black where the source is opaque, white
  // where it is transparent. The work is done on a copy, so the source keeps its pixels.
  TcxAlphaBitmap mask(source->GetWidth(), source->GetHeight());
  mask.CopyBitmap(source);
  mask.GetTransparentColors() = source->GetTransparentColors();
  if (!source->HasAlphaChannel()) mask.SetTransparentColor(TColor(orv::PixelToColor(source->GetTransparentBkColor())));
  mask.ProcessPixels(ppoMask);
  dest->SetSize(mask.GetWidth(), mask.GetHeight());
  dest->CopyBitmap(&mask);
}

namespace {

// There are three separate bitmaps because DrawGlyphOrImage needs a result, an image and a mask at
// the same time. Each is valid until the next request for the same one, and callers must not free
// them.
struct TScratchBitmaps {
  std::unique_ptr<TcxAlphaBitmap, orv::FreeDeleter> Bitmaps[3];
  TcxAlphaBitmap* Get(int i, Integer width, Integer height) {
    if (!Bitmaps[i]) Bitmaps[i].reset(new TcxAlphaBitmap);
    ResizeAlphaBitmap(Bitmaps[i].get(), width, height);
    return Bitmaps[i].get();
  }
};

TScratchBitmaps& Scratch() {
  static TScratchBitmaps scratch;
  return scratch;
}

}  // namespace

TcxAlphaBitmap* GetScratchBitmap(Integer width, Integer height) { return Scratch().Get(0, width, height); }
TcxAlphaBitmap* GetScratchAlphaBitmap(Integer width, Integer height) { return Scratch().Get(1, width, height); }
TcxAlphaBitmap* GetScratchMaskBitmap(Integer width, Integer height) { return Scratch().Get(2, width, height); }

void ResizeAlphaBitmap(TcxAlphaBitmap* bitmap, Integer width, Integer height) {
  bitmap->SetSize(width, height);
  // Setting an equal size keeps the old content, so the colour list and the pixels of the previous
  // user are cleared explicitly.
  bitmap->GetTransparentColors().clear();
  bitmap->FillBlack();
}

// ==== Text measuring and object queries ======================================================

Boolean GetStringExtent(HDC dc, const AnsiString& text, TSize& size, Integer length) {
  // A negative length means the whole text, and a longer one is cut to it.
  const int count = length < 0 ? int(text.size()) : std::min(int(length), int(text.size()));
  SIZE s{};
  const Boolean ok = GetTextExtentPoint32(dc, text.data(), count, &s) != 0;
  size = s;
  return ok;
}

Integer DrawTextString(HDC dc, const AnsiString& text, TRect& rect, UINT format) {
  return DrawText(dc, text.data(), int(text.size()), &rect, format);
}

Boolean ExtTextOutString(HDC dc, const AnsiString& text, const TPoint& point, const TRect* clipRect,
                         UINT options, Integer length) {
  const UINT count = length < 0 ? UINT(text.size()) : UINT(std::min<std::size_t>(std::size_t(length), text.size()));
  return ExtTextOut(dc, point.X, point.Y, options, clipRect, text.data(), count, nullptr) != 0;
}

// Finds a narrow rectangle in which the wrapped text takes no more than the given number of lines,
// by halving the range of possible widths. One line is measured directly, without wrapping.
TRect CalculateTextRect(HDC dc, const AnsiString& text, Integer lineCount, Boolean limitHeight) {
  TRect result{};
  auto measure = [&](Integer width, UINT flags) {
    TRect r{0, 0, width, 0};
    DrawText(dc, text.data(), int(text.size()), &r, DT_CALCRECT | flags);
    return r;
  };
  if (lineCount == 1) {
    DrawText(dc, text.data(), int(text.size()), &result, DT_CALCRECT | DT_SINGLELINE);
    return result;
  }
  SIZE wg{};
  GetTextExtentPoint32(dc, "Wg", 2, &wg);
  // Without a line count the height limit is practically out of reach, so the narrowest width
  // wins.
  const Integer limit = lineCount > 0 ? lineCount * wg.cy : 32000;
  const UINT wrap = DT_WORDBREAK | DT_NOFULLWIDTHCHARBREAK;
  // The search runs between the width at the tightest wrapping, which the longest word sets, and
  // the width of the text on one line.
  Integer lo = measure(1, wrap).Width();
  Integer hi = measure(0, DT_SINGLELINE).Width();
  while (hi - lo > 1) {
    const Integer middle = (lo + hi) / 2;
    // A height over the limit means that the column is too narrow. From 40 and 200 the first try
    // is 120; if the text fits there, the search goes on between 40 and 120.
    if (measure(middle, wrap).Height() > limit) lo = middle;
    else hi = middle;
  }
  // The bounds are now neighbours or equal. The lower one may never have been tried, so it is
  // tested first and the upper one is the fallback.
  result = measure(lo, wrap);
  if (result.Height() > limit) result = measure(hi, wrap);
  // The height becomes exactly that of the allowed lines, even when the text needs fewer.
  if (limitHeight) result.Bottom = limit;
  return result;
}

TSize MeasureTextOnDC(HDC dc, const AnsiString& text) {
  const TRect r = CalculateTextRect(dc, text, 1);
  // The measured rectangle starts at (0, 0), so its right and bottom edges are the size.
  return {r.Right, r.Bottom};
}

TSize FontTextExtent(const LOGFONT& font, const AnsiString& text, Integer pointSize) {
  TcxScreenCanvas* screen = GetScreenCanvas();
  if (!screen) return {};
  LOGFONT lf = font;
  // A negative height asks for the character height without internal leading: 10 points at 96
  // pixels per inch give -13. A point size of 0 keeps the height of the description.
  if (pointSize != 0) lf.lfHeight = -MulDiv(pointSize, GetDeviceCaps(screen->GetDCHandle(), LOGPIXELSY), 72);
  screen->PushState();
  screen->SetFont(lf);
  const TSize size = screen->GetTextSize(text);
  // The state must be popped while the screen DC still exists, since it is restored into that DC;
  // the handle is released after that.
  screen->PopState();
  screen->FreeScreenHandle();
  return size;
}

// Adds words to the current line until it gets too wide. With room for four characters of equal
// width, "ab cd" is measured as "ab" and then whole; that is too wide, so "ab" is added and the
// next line starts at "cd".
void WrapTextToLines(const AnsiString& text, TcxCanvas* canvas, const TRect& rect, TStrings* lines) {
  // Positions are 0-based; a word is [start, end). Words are runs of non-blanks, and each blank
  // after the first of a run of blanks.
  const std::size_t n = text.size();
  auto isBreak = [&](std::size_t i) { return text[i] == '\r' || text[i] == '\n'; };
  auto isBlank = [&](std::size_t i) { return text[i] == ' ' || text[i] == '\t' || isBreak(i); };
  auto skipBreaks = [&](std::size_t i) {
    while (i < n && isBreak(i)) ++i;
    return i;
  };
  std::size_t lineStart = 0, previousEnd = 0, pos = 0;
  while (true) {
    // The last word ends at the end of the text: a text that ends in a single blank has that
    // blank as its last word, so that it is measured like any other.
    std::size_t start = pos;
    if (start >= n) break;
    while (start + 1 < n && isBlank(start) && !(start > 0 && isBlank(start - 1))) ++start;
    std::size_t end = start + 1;
    if (!isBlank(start))
      while (end < n && !isBlank(end)) ++end;
    std::size_t hard = lineStart;
    while (hard < end && !isBreak(hard)) ++hard;
    if (hard < end) {
      // A hard break: the line ends there, and empty lines between breaks are dropped.
      lines->Add(text.substr(lineStart, hard - lineStart));
      lineStart = skipBreaks(hard);
    } else if (canvas->TextWidthOf(text.substr(lineStart, end - lineStart)) > rect.Width()) {
      // Too wide: the line ends with the previous word and the next one begins at this word. A
      // word wider than the rectangle that starts a line stays whole on it (no empty line
      // before it); the blank that led up to it is not carried along.
      if (previousEnd > lineStart) lines->Add(text.substr(lineStart, previousEnd - lineStart));
      lineStart = skipBreaks(start);
    }
    // A word is at least one character long, so the position grows in each round and the loop must
    // end.
    previousEnd = pos = std::max(end, lineStart);
  }
  // Line breaks among the trailing blanks end lines too; the last line is empty when the text
  // ends with a break.
  for (std::size_t i = lineStart; i < n; ++i)
    if (isBreak(i)) {
      lines->Add(text.substr(lineStart, i - lineStart));
      // The loop's increment passes over the character at the new line start, which cannot be a
      // break because the breaks were just skipped.
      i = lineStart = skipBreaks(i);
    }
  // One line is added here in any case, so an empty text gives one empty line.
  lines->Add(text.substr(std::min(lineStart, n)));
}

Boolean IsChineseOrArabicCharset(Byte charset, const AnsiString& text) {
  if (charset == DEFAULT_CHARSET) charset = RUSSIAN_CHARSET;  // the system's default font charset
  // A text that starts with an ASCII character is answered with false in any character set. An
  // empty text is judged by the character set alone.
  if (!text.empty() && static_cast<unsigned char>(text[0]) < 0x80) return false;
  return charset == GB2312_CHARSET || charset == CHINESEBIG5_CHARSET || charset == ARABIC_CHARSET;
}

Integer GetScreenLogPixels(Boolean vertical) {
  TcxScreenCanvas* screen = GetScreenCanvas();
  // The shared canvas is gone while the program ends; 96 is the usual screen resolution.
  if (!screen) return 96;
  const Integer result = GetDeviceCaps(screen->GetDCHandle(), vertical ? LOGPIXELSY : LOGPIXELSX);
  screen->FreeScreenHandle();
  return result;
}

Boolean GetBitmapData(HBITMAP bitmap, BITMAP& data) { return GetObject(bitmap, sizeof data, &data) != 0; }
Boolean GetBrushInfo(HBRUSH brush, LOGBRUSH& info) { return GetObject(brush, sizeof info, &info) != 0; }
Boolean GetFontInfo(HFONT font, LOGFONT& info) { return GetObject(font, sizeof info, &info) != 0; }
Boolean GetPenData(HPEN pen, LOGPEN& data) { return GetObject(pen, sizeof data, &data) != 0; }

// The system cursors' pictures belong to the platform and count at the system cursor size; a
// cursor of the program's own is measured from its picture: its width, and in height from the
// hot spot down to the lowest row that shows something.
TSize GetCurrentCursorSize() {
  TSize size{GetSystemMetrics(SM_CXCURSOR), GetSystemMetrics(SM_CYCURSOR)};
  orv::TSurface image;
  POINT hotSpot{0, 0};
  if (!orv::GetCursorImage(GetCursor(), image, hotSpot)) return size;
  size.cx = image.Width();
  Integer lowest = 0;
  // The search goes up from the bottom and stops at the first row with a visible pixel. With row
  // 18 and a hot spot at 2 the height is 16.
  for (Integer y = image.Height() - 1; y > 0 && lowest == 0; --y)
    for (Integer x = 0; x < image.Width(); ++x)
      if (image.Pixel(x, y) != 0) {
        lowest = y;
        break;
      }
  size.cy = lowest - hotSpot.Y;
  return size;
}

void InvalidateWindowRect(HWND window, const TRect& rect, Boolean erase) {
  InvalidateRect(window, &rect, erase);
}

void InvalidateWindow(HWND window, Boolean erase) { InvalidateRect(window, nullptr, erase); }

namespace {

// Paints `window` (and its windowed children) into the canvas, whose coordinates are those of
// `origin`'s client area. `rect` is in `window`'s client coordinates; children from `stop` on
// lie above the control whose background is drawn and are left out.
void PaintWindowCopy(TWinControl* window, TWinControl* origin, TcxCanvas* canvas,
                     const TPoint& baseOrigin, TRect rect, TControl* stop, Boolean withEdge) {
  // A window that is being destroyed or has no handle yet has nothing to show.
  if (window->GetComponentState().Contains(csDestroying) || !window->HandleAllocated()) return;
  canvas->PushState();
  // The window's client point p lands on the canvas where it lies in `origin`'s client area.
  const TPoint windowOrigin = window->GetClientOrigin(), canvasOrigin = origin->GetClientOrigin();
  // With a base origin of 0, a parent whose client area starts at (100, 100) on the screen and a
  // control at (130, 120), the origin is (30, 20): the parent's point (30, 20) lands on the canvas
  // at (0, 0).
  const TPoint org{baseOrigin.X + canvasOrigin.X - windowOrigin.X,
                   baseOrigin.Y + canvasOrigin.Y - windowOrigin.Y};
  // The edge lies outside the client area, in the window's own coordinates.
  if (withEdge) {
    const LONG style = GetWindowLong(window->GetHandle(), GWL_STYLE);
    const LONG exStyle = GetWindowLong(window->GetHandle(), GWL_EXSTYLE);
    IcxTransparentBackgroundEdge* edgeQuery = nullptr;
    // The edge is drawn by default; a window can decline it by implementing the interface.
    const Boolean drawEdge = !Supports<IcxTransparentBackgroundEdge>(window, edgeQuery) ||
                             edgeQuery->NeedsNonClientEdge();
    RECT windowRect{}, clientRect{};
    GetWindowRect(window->GetHandle(), &windowRect);
    GetClientRect(window->GetHandle(), &clientRect);
    POINT clientTopLeft{0, 0};
    ClientToScreen(window->GetHandle(), &clientTopLeft);
    const TPoint inset{clientTopLeft.X - windowRect.Left, clientTopLeft.Y - windowRect.Top};
    if (drawEdge && (exStyle & WS_EX_CLIENTEDGE || style & WS_BORDER)) {
      // The edge is given in window coordinates, whose zero point lies up and left of the client
      // area by the inset. The origin is moved by that amount and set back before the clip is
      // limited to the client area.
      canvas->SetWindowOrigin({org.X + inset.X, org.Y + inset.Y});
      TRect edge{0, 0, windowRect.Right - windowRect.Left, windowRect.Bottom - windowRect.Top};
      if (exStyle & WS_EX_CLIENTEDGE) DrawEdge(canvas->GetDCHandle(), &edge, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
      else DrawEdge(canvas->GetDCHandle(), &edge, BDR_OUTER, BF_RECT | BF_ADJUST | BF_MONO);
    }
    canvas->SetWindowOrigin(org);
    canvas->IntersectClip({0, 0, clientRect.Right, clientRect.Bottom});
  } else {
    canvas->SetWindowOrigin(org);
  }
  if (canvas->IsRectVisible(rect)) {
    TControlState state = window->GetControlState();
    // csPaintCopy tells the control that it is painting into a foreign canvas. The earlier value
    // is remembered, so that a window already in this state is not taken out of it at the end.
    const Boolean wasCopy = state.Contains(csPaintCopy);
    state.Include(csPaintCopy);
    window->SetControlState(state);
    canvas->GetCanvas()->Lock();
    HRGN windowRegion = CreateRectRgn(0, 0, 0, 0);
    if (GetWindowRgn(window->GetHandle(), windowRegion) != ERROR) {
      // The window region is in window coordinates; the canvas draws in client coordinates.
      RECT windowRect{};
      GetWindowRect(window->GetHandle(), &windowRect);
      POINT clientTopLeft{0, 0};
      ClientToScreen(window->GetHandle(), &clientTopLeft);
      OffsetRgn(windowRegion, windowRect.Left - clientTopLeft.X, windowRect.Top - clientTopLeft.Y);
      // The new region object takes over the handle, and the variable is cleared so that the
      // handle is not deleted a second time below.
      canvas->SetClipRegion(new TcxRegion(windowRegion), roIntersect, true, true);
      windowRegion = nullptr;
    }
    if (windowRegion) DeleteObject(windowRegion);
    canvas->IntersectClip(rect);
    // This inner state protects the origin and clip region set up here from what the window's
    // message handlers do, because the children drawn next depend on them.
    canvas->PushState();
    HDC dc = canvas->GetDCHandle();
    window->Perform(WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(dc));
    window->Perform(WM_PAINT, reinterpret_cast<WPARAM>(canvas->GetDCHandle()), 0);
    canvas->PopState();
    for (Integer i = 0; i < window->GetControlCount(); ++i) {
      TControl* child = window->GetControl(i);
      // Children are visited from the back to the front, so stopping here paints just what lies
      // behind the control.
      if (child == stop) break;
      auto* windowed = dynamic_cast<TWinControl*>(child);
      if (!windowed || !windowed->GetVisible() || !windowed->HandleAllocated()) continue;
      const TPoint childOrigin = windowed->GetClientOrigin();
      // The rectangle is converted to the child's client coordinates: for a child 10 to the right,
      // a left edge of 10 becomes 0.
      const TRect childRect =
          GetOffsetRect(rect, windowOrigin.X - childOrigin.X, windowOrigin.Y - childOrigin.Y);
      PaintWindowCopy(windowed, origin, canvas, baseOrigin, childRect, nullptr, true);
    }
    canvas->GetCanvas()->Unlock();
    if (!wasCopy) {
      state = window->GetControlState();
      state.Exclude(csPaintCopy);
      window->SetControlState(state);
    }
  }
  canvas->PopState();
}

}  // namespace

// Shows what lies behind a control by having its parent, and the siblings below it, paint into the
// canvas. A control without a parent draws nothing. A control at (30, 20) turns 0, 0, 50, 10 into
// 30, 20, 80, 30 in the parent.
void DrawTransparentBackground(TWinControl* control, TcxCanvas* canvas, const TRect& rect) {
  TWinControl* parent = control ? control->GetParent() : nullptr;
  if (!parent) return;
  const TPoint parentOrigin = parent->GetClientOrigin(), controlOrigin = control->GetClientOrigin();
  const TRect inParent =
      GetOffsetRect(rect, controlOrigin.X - parentOrigin.X, controlOrigin.Y - parentOrigin.Y);
  PaintWindowCopy(parent, control, canvas, canvas->GetWindowOrigin(), inParent, control, false);
}

void DrawParentBackground(TWinControl* control, TcxCanvas* canvas, const TRect& rect) {
  // The themed parent background needs visual styles, which this platform does not have.
  DrawTransparentBackground(control, canvas, rect);
}

void DrawTransparentBackgroundOnCanvas(TWinControl* control, TCanvas* canvas, const TRect& rect) {
  // The temporary wrapper does not own the canvas, so it leaves it in place when it goes.
  TcxCanvas wrapper(canvas);
  DrawTransparentBackground(control, &wrapper, rect);
}

void DrawParentBackgroundOnCanvas(TWinControl* control, TCanvas* canvas, const TRect& rect) {
  TcxCanvas wrapper(canvas);
  DrawParentBackground(control, &wrapper, rect);
}

// ==== Glyph drawing ==========================================================================

Boolean IsImageIndexValid(TCustomImageList* imageList, Integer index) {
  return imageList && index >= 0 && index < imageList->GetCount();
}

// Composes background and image in a scratch bitmap the size of `composedRect` and copies it to
// the DC in one step, so no half-drawn state is seen. A glyph takes precedence over the image
// list; with neither, nothing is drawn.
void DrawGlyphOrImage(HDC dc, const TRect& imageRect, const TRect& composedRect, TcxBitmap* glyph,
                      TCustomImageList* imageList, Integer imageIndex, TcxImageDrawMode drawMode,
                      Boolean stretch, HBRUSH backgroundBrush, TColor transparentColor,
                      Boolean useGlyphTransparentColor) {
  const Boolean useGlyph = HasGlyph(glyph);
  if (!useGlyph && !IsImageIndexValid(imageList, imageIndex)) return;
  if (RectIsEmpty(composedRect)) return;
  TcxAlphaBitmap* b = GetScratchBitmap(composedRect.Width(), composedRect.Height());
  HDC bdc = b->GetCanvas()->GetDCHandle();
  if (backgroundBrush) {
    const TRect all = b->GetBoundsRect();
    ::FillRect(bdc, &all, backgroundBrush);
  } else {
    // Without a brush, what the DC already shows becomes the background.
    BitBltRect(bdc, dc, b->GetBoundsRect(), composedRect.TopLeft());
  }
  // The image position is converted to the scratch bitmap: with the composed area at (10, 10), 12,
  // 12, 28, 28 becomes 2, 2, 18, 18.
  TRect target = GetOffsetRect(imageRect, composedRect.Left, composedRect.Top, false);
  // A hook that answers true has drawn the image itself, and just the final copy remains.
  if (cxDrawGlyphHook &&
      cxDrawGlyphHook(b->GetCanvas(), imageList, imageIndex, drawMode, target, glyph)) {
    BitBltRect(dc, bdc, composedRect, {0, 0});
    return;
  }
  // The image, and (for a list's image without alpha) the list's mask of it.
  using Ptr = std::unique_ptr<TcxBitmap, orv::FreeDeleter>;
  Ptr listImage, listMask;
  TcxBitmap* source = glyph;
  if (!useGlyph) {
    listImage.reset(new TcxBitmap);
    listMask.reset(new TcxBitmap(0, 0, pf1bit));
    // The component list keeps its 32-bit images; any other list gives its platform image and mask.
    if (auto* cxList = dynamic_cast<TcxImageList*>(imageList))
      cxList->GetImage(imageIndex, listImage.get(), listMask.get());
    else
      TcxImageList::GetPlatformImageInfo(imageList->GetHandle(), imageIndex, listMask.get(), listImage.get());
    source = listImage.get();
  }
  const Integer w = source->GetWidth(), h = source->GetHeight();
  TcxAlphaBitmap* a = GetScratchAlphaBitmap(w, h);
  a->CopyBitmap(source);
  // This must be asked before SetOpaque, which would give each pixel an alpha value. A 32-bit
  // image with all alpha bytes at 0 is treated like one without alpha and goes through the masks
  // and transparent colours below.
  const Boolean hasAlpha = source->GetPixelFormat() == pf32bit && a->HasAlphaChannel();
  if (!hasAlpha) a->SetOpaque();
  TcxAlphaBitmap* m = GetScratchMaskBitmap(w, h);
  // The mask starts as a copy of the image, because ppoMask decides by the colour of each pixel.
  m->CopyBitmap(a);
  if (!hasAlpha) {
    if (!useGlyph && HasGlyph(listMask.get()) && listMask->GetWidth() == w && listMask->GetHeight() == h) {
      TcxAlphaBitmap listAlphaMask(w, h);
      // The mask's own colours (black and white), not those a transfer into a DC would map
      // its bits to.
      TRGBColors pixels = ReadBitmapColors(listMask.get(), false);
      // Any colour other than black becomes all ones, alpha included, so that the list's mask has
      // the same two values as ppoMask produces.
      for (Cardinal& p : pixels)
        if (p & 0xFFFFFF) p = 0xFFFFFFFFu;
      listAlphaMask.SetPixels(pixels);
      ApplyInvertedMask(m, &listAlphaMask);
    }
    if (transparentColor != clNone) AddTransparentColor(m->GetTransparentColors(), transparentColor);
    if (useGlyph && useGlyphTransparentColor)
      AddTransparentColor(m->GetTransparentColors(), glyph->GetTransparentColor());
  }
  m->ProcessPixels(ppoMask);
  ApplyInvertedMask(a, m);
  Byte constantAlpha = 255;
  switch (drawMode) {
    case idmNormal: break;
    case idmDisabled:
      if (hasAlpha) {
        // Pictures with real alpha keep their soft edges: they are turned grey and drawn at about
        // 59 percent. Others get the classic embossed look.
        a->ProcessPixels(ppoGreyLuminance);
        constantAlpha = 151;
      } else {
        a->ProcessPixels(ppoDisabledGrey);
        // The highlight is added after the picture has been made grey, so that it keeps its own
        // colour.
        a->AddSilhouette(m, 1, clBtnHighlight, false);
      }
      break;
    case idmFaded:
      a->ProcessPixels(ppoGrey);
      constantAlpha = 64;
      break;
    case idmGrayScale: a->ProcessPixels(ppoAverageGrey); break;
    case idmLight: a->ProcessPixels(ppoLight); break;
    case idmShadowed:
      // The shadow makes the bitmap two pixels larger each way, and the target must grow with it
      // or the picture would be scaled. The shift by -1 centres the pair: 2, 2, 18, 18 becomes 1,
      // 1, 19, 19.
      a->AddSilhouette(m, 2, clBtnShadow, true);
      target = GetOffsetRect(GetInflatedRectBySides(target, 0, 0, 2, 2), -1, -1);
      break;
  }
  // The bounds are read again here because the shadow may have enlarged the image.
  AlphaBlendBitmap(b, a, target, a->GetBoundsRect(), stretch, constantAlpha);
  DrawBitmapToDC(dc, b, composedRect, {0, 0});
}
