// Device contexts: memory, window and screen DCs, their state, numbered save and restore,
// coordinates, clipping and device capabilities.
#include <algorithm>

#include "platform/drawing/GdiInternal.h"

namespace orv::gdi {

// The bitmap's back pointer is cleared first, while S still holds its reference. Each saved level
// then gets its own release, because SaveDC took a separate set of references for it.
TDc::~TDc() {
  if (S.Bitmap && S.Bitmap->SelectedInto == this) S.Bitmap->SelectedInto = nullptr;
  ReleaseDcState(S);
  for (TDcState& s : Saved) ReleaseDcState(s);
}

// The counter is shared by all DCs, so every clip change gets a number of its own. SaveDC copies
// that number with the state, which lets RestoreDC tell whether the clip differs by comparing two
// integers instead of two regions.
void TDc::ClipChanged() {
  static std::uint64_t serial = 0;
  S.ClipSerial = ++serial;
  InvalidateClip();
}

void TDc::UpdateClip() {
  if (!ClipDirty) return;
  ClipDirty = false;
  // Made in device coordinates in place, then moved onto the surface.
  TRect area = Surface ? Surface->Bounds() : TRect{};
  // Subtracting the origin turns surface coordinates into device coordinates, the space in which
  // Visible and S.Clip are held. A surface spanning (0, 0) to (800, 600) with its origin at (100,
  // 50) becomes (-100, -50) to (700, 550), and the Offset below moves the result back.
  area = {area.Left - Origin.X, area.Top - Origin.Y, area.Right - Origin.X, area.Bottom - Origin.Y};
  ClipSurface.SetRect(area);
  if (HasVisible) ClipSurface.Intersect(Visible);
  if (S.HasClip) ClipSurface.Intersect(S.Clip);
  if (!ClipSurface.IsEmpty()) ClipSurface.Offset(Origin.X, Origin.Y);
  ClipSurface.RectsInto(ClipRects);
  ClipBoxSurface = ClipSurface.Box();
}

}  // namespace orv::gdi

using namespace orv;
using namespace orv::gdi;

namespace {

// Null selects the built-in surface. Only the pointer is stored here, so whoever sets it must keep
// the surface alive while it is in use.
orv::TSurface* gScreen = nullptr;
void (*gUpdateScreen)() = nullptr;

orv::TSurface& Screen() {
  if (gScreen) return *gScreen;
  static orv::TSurface builtIn(1024, 768);
  return builtIn;
}

// The hook runs before Screen() is called, so a hook that installs another surface through
// SetScreenSurface already affects this result.
orv::TSurface& UpdatedScreen() {
  if (gScreen && gUpdateScreen) gUpdateScreen();
  return Screen();
}

}  // namespace

namespace orv::gdi {

void TDcSurface::Refresh() const {
  // The flag is cleared before the hook runs, so a hook that reaches this same surface finds it no
  // longer marked stale.
  FStale = false;
  if (gUpdateScreen) gUpdateScreen();
}

}  // namespace orv::gdi

namespace {

// The fresh state takes its own references right away, so that the release in the destructor has
// something to balance.
TDc* NewDc() {
  auto* d = new TDc;
  Register(d, d);
  InitDcState(d->S);
  AddRefDcState(d->S);
  return d;
}

// The device area of a DC: where device coordinates can draw, before any clipping.
TRect DeviceArea(const TDc& d) {
  if (!d.Surface) return {};
  TRect r = d.Surface->Bounds();
  return {r.Left - d.Origin.X, r.Top - d.Origin.Y, r.Right - d.Origin.X, r.Bottom - d.Origin.Y};
}

TRect NormalizedRect(int l, int t, int r, int b) {
  return {std::min(l, r), std::min(t, b), std::max(l, r), std::max(t, b)};
}

// The result describes the effective clip, which is the surface bounds cut by the visible region
// and the selected clip, and not the selected region alone. The cache must therefore be brought up
// to date first.
int ClipType(TDc& d) {
  d.UpdateClip();
  return d.ClipSurface.Type();
}

}  // namespace

HDC CreateCompatibleDC(HDC dc) {
  // A null handle is accepted and gives a memory DC as well; only a non-null handle that is not a
  // DC fails.
  if (dc && !AsDc(dc)) return nullptr;
  TDc* d = NewDc();
  d->Memory = true;
  // The stock bitmap gets a reference but no SelectedInto mark, since any number of memory DCs may
  // hold it at once. RestoreDC makes the same exception.
  d->S.Bitmap = StockBitmap();
  AddRef(d->S.Bitmap);
  d->Surface = &d->S.Bitmap->Surface;
  return d;
}

BOOL DeleteDC(HDC dc) {
  TDc* d = AsDc(dc);
  if (!d) return 0;
  DestroyObject(d);
  return 1;
}

int SaveDC(HDC dc) {
  TDc* d = AsDc(dc);
  if (!d) return 0;
  d->Saved.push_back(d->S);
  // The copy pushed above shares its objects with the live state, so it needs references of its
  // own; otherwise releasing one of the two would take objects away from the other. The returned
  // level counts from 1.
  AddRefDcState(d->Saved.back());
  return int(d->Saved.size());
}

BOOL RestoreDC(HDC dc, int savedDC) {
  TDc* d = AsDc(dc);
  if (!d || savedDC == 0) return 0;
  const int n = int(d->Saved.size());
  // Positive numbers name a level from the bottom, negative ones count back from the newest. With
  // three saved states, 2 and -2 both give index 1, and level 1 is what stays on the stack
  // afterwards.
  const int index = savedDC > 0 ? savedDC - 1 : n + savedDC;
  if (index < 0 || index >= n) return 0;
  TBitmap* oldBitmap = d->S.Bitmap;
  const std::uint64_t oldClip = d->S.ClipSerial;
  const TSurface* oldSurface = d->Surface.Raw();
  // Levels above the target are dropped with their references. The target itself is moved into S
  // without a release, so its references pass to the live state and the resize below must not
  // release them again.
  for (int i = n - 1; i > index; --i) ReleaseDcState(d->Saved[std::size_t(i)]);
  ReleaseDcState(d->S);
  d->S = std::move(d->Saved[std::size_t(index)]);
  d->Saved.resize(std::size_t(index));
  if (d->Memory && d->S.Bitmap != oldBitmap) {
    if (oldBitmap && oldBitmap->SelectedInto == d) oldBitmap->SelectedInto = nullptr;
    if (d->S.Bitmap && !d->S.Bitmap->Stock) d->S.Bitmap->SelectedInto = d;
  }
  // A memory DC draws on its selected bitmap, so the surface pointer has to follow the restored
  // bitmap.
  if (d->Memory && d->S.Bitmap) d->Surface = &d->S.Bitmap->Surface;
  // The cached clip depends on the selected clip and on the surface bounds. When neither has
  // changed, the cache stays valid and no regions are recomputed.
  if (d->S.ClipSerial != oldClip || d->Surface.Raw() != oldSurface) d->InvalidateClip();
  return 1;
}

namespace {
// This is only the depth reported for BITSPIXEL; setting it converts no surface.
int gScreenBitsPerPixel = 32;
}  // namespace

void orv::SetScreenBitsPerPixel(int bits) { gScreenBitsPerPixel = bits; }

int GetDeviceCaps(HDC dc, int index) {
  TDc* d = AsDc(dc);
  if (!d) return 0;
  switch (index) {
    case DRIVERVERSION: return 0x4000;
    case TECHNOLOGY: return DT_RASDISPLAY;
    case HORZRES:
    case DESKTOPHORZRES: return UpdatedScreen().Width();
    case VERTRES:
    case DESKTOPVERTRES: return UpdatedScreen().Height();
    // Pixels become millimetres at the 96 dots per inch reported below: 25.4 / 96 is written as
    // 254 / 960 to stay in integers. Multiplying first keeps the precision, so 1024 pixels give
    // 270 and 768 give 203.
    case HORZSIZE: return UpdatedScreen().Width() * 254 / 960;
    case VERTSIZE: return UpdatedScreen().Height() * 254 / 960;
    case BITSPIXEL: return gScreenBitsPerPixel;
    case PLANES: return 1;
    case NUMBRUSHES:
    case NUMPENS:
    case NUMCOLORS: return -1;
    case NUMFONTS: return 0;
    case RASTERCAPS:
      return RC_BITBLT | RC_BITMAP64 | RC_DI_BITMAP | RC_DIBTODEV | RC_STRETCHBLT | RC_STRETCHDIB;
    case LOGPIXELSX:
    case LOGPIXELSY: return 96;
    case SIZEPALETTE: return 0;
    case COLORRES: return 24;
    case VREFRESH: return 60;
    case SHADEBLENDCAPS: return SB_CONST_ALPHA | SB_PIXEL_ALPHA | SB_GRAD_RECT | SB_GRAD_TRI;
    default: return 0;
  }
}

// ---- Simple state ----------------------------------------------------------------------------

#define ORV_DC_SETTER(Name, Type, Field, Fail, Check)   \
  Type Set##Name(HDC dc, Type value) {                  \
    TDc* d = AsDc(dc);                                  \
    if (!d || !(Check)) return Fail;                    \
    const Type old = Type(d->S.Field);                  \
    d->S.Field = decltype(d->S.Field)(value);           \
    return old;                                         \
  }                                                     \
  Type Get##Name(HDC dc) {                              \
    TDc* d = AsDc(dc);                                  \
    return d ? Type(d->S.Field) : Fail;                 \
  }

// Each line generates a Set and Get pair. Set returns the previous value, and when its check fails
// it returns the failure value and leaves the state alone. MapMode accepts nothing but MM_TEXT,
// and code such as GetClipBox relies on this when it uses pixel sizes as logical sizes.
ORV_DC_SETTER(TextColor, COLORREF, TextColor, CLR_INVALID, true)
ORV_DC_SETTER(BkColor, COLORREF, BkColor, CLR_INVALID, true)
ORV_DC_SETTER(BkMode, int, BkMode, 0, value == TRANSPARENT || value == OPAQUE)
ORV_DC_SETTER(ROP2, int, Rop2, 0, value >= R2_BLACK && value <= R2_WHITE)
ORV_DC_SETTER(PolyFillMode, int, PolyFillMode, 0, value == ALTERNATE || value == WINDING)
ORV_DC_SETTER(StretchBltMode, int, StretchMode, 0, value >= BLACKONWHITE && value <= HALFTONE)
ORV_DC_SETTER(TextAlign, UINT, TextAlign, 0xFFFFFFFF, true)
ORV_DC_SETTER(TextCharacterExtra, int, CharExtra, int(0x80000000), true)
ORV_DC_SETTER(MapMode, int, MapMode, 0, value == MM_TEXT)
#undef ORV_DC_SETTER

BOOL SetTextJustification(HDC dc, int breakExtra, int breakCount) {
  TDc* d = AsDc(dc);
  if (!d) return 0;
  // A count of zero or less turns justification off and clears both fields, so no extra space is
  // left without break characters to share it.
  d->S.BreakExtra = breakCount > 0 ? breakExtra : 0;
  d->S.BreakCount = breakCount > 0 ? breakCount : 0;
  return 1;
}

namespace {

// The member pointer lets one body serve the brush, window and viewport origins. The old value is
// stored before the change: offsetting (10, 5) by (3, -2) reports (10, 5) and leaves (13, 3). A
// bad handle leaves `previous` untouched.
BOOL SetPoint(HDC dc, TPoint orv::gdi::TDcState::*field, int x, int y, POINT* previous,
              bool offset) {
  TDc* d = AsDc(dc);
  if (!d) return 0;
  TPoint& p = d->S.*field;
  if (previous) *previous = p;
  p = offset ? TPoint{p.X + x, p.Y + y} : TPoint{x, y};
  return 1;
}

BOOL GetPoint(HDC dc, TPoint orv::gdi::TDcState::*field, POINT* out) {
  TDc* d = AsDc(dc);
  if (!d || !out) return 0;
  *out = d->S.*field;
  return 1;
}

}  // namespace

BOOL SetBrushOrgEx(HDC dc, int x, int y, POINT* previous) {
  return SetPoint(dc, &TDcState::BrushOrg, x, y, previous, false);
}
BOOL GetBrushOrgEx(HDC dc, POINT* origin) { return GetPoint(dc, &TDcState::BrushOrg, origin); }
BOOL SetWindowOrgEx(HDC dc, int x, int y, POINT* previous) {
  return SetPoint(dc, &TDcState::WindowOrg, x, y, previous, false);
}
BOOL GetWindowOrgEx(HDC dc, POINT* origin) { return GetPoint(dc, &TDcState::WindowOrg, origin); }
BOOL OffsetWindowOrgEx(HDC dc, int dx, int dy, POINT* previous) {
  return SetPoint(dc, &TDcState::WindowOrg, dx, dy, previous, true);
}
BOOL SetViewportOrgEx(HDC dc, int x, int y, POINT* previous) {
  return SetPoint(dc, &TDcState::ViewportOrg, x, y, previous, false);
}
BOOL GetViewportOrgEx(HDC dc, POINT* origin) {
  return GetPoint(dc, &TDcState::ViewportOrg, origin);
}
BOOL OffsetViewportOrgEx(HDC dc, int dx, int dy, POINT* previous) {
  return SetPoint(dc, &TDcState::ViewportOrg, dx, dy, previous, true);
}
BOOL GetCurrentPositionEx(HDC dc, POINT* position) {
  return GetPoint(dc, &TDcState::CurrentPos, position);
}

BOOL LPtoDP(HDC dc, POINT* points, int count) {
  TDc* d = AsDc(dc);
  // A null array is an error only when there are points to convert; a count of zero or less
  // succeeds and does nothing.
  if (!d || (!points && count > 0)) return 0;
  for (int i = 0; i < count; ++i) points[i] = d->ToDevice(points[i]);
  return 1;
}

BOOL DPtoLP(HDC dc, POINT* points, int count) {
  TDc* d = AsDc(dc);
  if (!d || (!points && count > 0)) return 0;
  for (int i = 0; i < count; ++i) points[i] = d->ToLogical(points[i]);
  return 1;
}

BOOL GetDCOrgEx(HDC dc, POINT* origin) {
  TDc* d = AsDc(dc);
  if (!d || !origin) return 0;
  *origin = d->Origin;
  return 1;
}

// ---- Clipping --------------------------------------------------------------------------------

int SelectClipRgn(HDC dc, HRGN region) { return ExtSelectClipRgn(dc, region, RGN_COPY); }

// The region is combined as it stands, in device coordinates, without the logical mapping that
// ExcludeClipRect and IntersectClipRect apply to their corners.
int ExtSelectClipRgn(HDC dc, HRGN region, int mode) {
  TDc* d = AsDc(dc);
  if (!d) return ERROR;
  TRegion* r = AsRegion(region);
  if (!r) {
    // Only a null handle with RGN_COPY means "remove the clip". A handle that is not a region, or
    // a null one with another mode, fails before any state changes.
    if (region || mode != RGN_COPY) return ERROR;
    d->S.HasClip = false;
    d->S.Clip = TRgn();
    d->ClipChanged();
    return ClipType(*d);
  }
  // The mode is checked before the clip is touched, so a failed call leaves the old clip in force.
  // The range test relies on RGN_AND and RGN_COPY being the lowest and highest modes.
  if (mode < RGN_AND || mode > RGN_COPY) return ERROR;
  // The clip changes in place; without one, the device area stands for it.
  if (!d->S.HasClip && mode != RGN_COPY) d->S.Clip.SetRect(DeviceArea(*d));
  TRgn& clip = d->S.Clip;
  switch (mode) {
    case RGN_COPY: clip = r->R; break;
    case RGN_AND: clip.Intersect(r->R); break;
    case RGN_OR: clip.Union(r->R); break;
    case RGN_XOR: clip.Xor(r->R); break;
    case RGN_DIFF: clip.Subtract(r->R); break;
  }
  d->S.HasClip = true;
  d->ClipChanged();
  return ClipType(*d);
}

// Reports only the selected clip, not the visible region or the surface bounds. A result of 0
// means no clip is selected and `region` is unchanged; -1 means a bad handle.
int GetClipRgn(HDC dc, HRGN region) {
  TDc* d = AsDc(dc);
  TRegion* r = AsRegion(region);
  if (!d || !r) return -1;
  if (!d->S.HasClip) return 0;
  r->R = d->S.Clip;
  return 1;
}

int GetClipBox(HDC dc, RECT* rect) {
  TDc* d = AsDc(dc);
  if (!d || !rect) return ERROR;
  d->UpdateClip();
  const TRect b = d->ClipBoxSurface;
  // This also covers a DC without a surface, whose area is empty.
  if (b.Width() <= 0 || b.Height() <= 0) {
    *rect = {};
    return NULLREGION;
  }
  // The corner goes from surface to device to logical coordinates. With Origin.X at 100, a box
  // starting at surface column 120 starts at device column 20. The mapping only shifts, so width
  // and height carry over unchanged.
  const TPoint lt = d->ToLogical({b.Left - d->Origin.X, b.Top - d->Origin.Y});
  *rect = {lt.X, lt.Y, lt.X + b.Width(), lt.Y + b.Height()};
  return d->ClipSurface.Type();
}

int ExcludeClipRect(HDC dc, int left, int top, int right, int bottom) {
  TDc* d = AsDc(dc);
  if (!d) return ERROR;
  // Each corner is mapped on its own and NormalizedRect sorts them afterwards, so a rectangle
  // given with swapped edges works too.
  const TPoint a = d->ToDevice({left, top}), b = d->ToDevice({right, bottom});
  // Without a selected clip, the whole device area is the starting point; subtracting from an
  // empty region would leave nothing to draw on.
  if (!d->S.HasClip) d->S.Clip.SetRect(DeviceArea(*d));
  d->S.Clip.Subtract(TRgn(NormalizedRect(a.X, a.Y, b.X, b.Y)));
  d->S.HasClip = true;
  d->ClipChanged();
  return ClipType(*d);
}

int IntersectClipRect(HDC dc, int left, int top, int right, int bottom) {
  TDc* d = AsDc(dc);
  if (!d) return ERROR;
  const TPoint a = d->ToDevice({left, top}), b = d->ToDevice({right, bottom});
  if (!d->S.HasClip) d->S.Clip.SetRect(DeviceArea(*d));
  d->S.Clip.Intersect(NormalizedRect(a.X, a.Y, b.X, b.Y));
  d->S.HasClip = true;
  d->ClipChanged();
  return ClipType(*d);
}

int OffsetClipRgn(HDC dc, int dx, int dy) {
  TDc* d = AsDc(dc);
  if (!d) return ERROR;
  // With no clip selected there is nothing to move, but the type of the effective clip is still
  // returned. The shift is in device units.
  if (d->S.HasClip) {
    d->S.Clip.Offset(dx, dy);
    d->ClipChanged();
  }
  return ClipType(*d);
}

BOOL RectVisible(HDC dc, const RECT* rect) {
  TDc* d = AsDc(dc);
  if (!d || !rect) return 0;
  d->UpdateClip();
  // The cached clip is held in surface coordinates, so the rectangle must be mapped all the way to
  // the surface before the test.
  const TRect s = d->ToSurface(*rect);
  return d->ClipSurface.Overlaps(NormalizedRect(s.Left, s.Top, s.Right, s.Bottom));
}

BOOL PtVisible(HDC dc, int x, int y) {
  TDc* d = AsDc(dc);
  if (!d) return 0;
  d->UpdateClip();
  return d->ClipSurface.Contains(d->SX(x), d->SY(y));
}

// ---- Hooks of the window system --------------------------------------------------------------

HDC orv::CreateSurfaceDC(TSurface* surface, TPoint origin, HRGN visible, bool screen,
                         void* owner) {
  if (!surface) return nullptr;
  TDc* d = NewDc();
  d->Surface = surface;
  d->Origin = origin;
  d->Screen = screen;
  d->Owner = owner;
  // A null handle leaves HasVisible false, which means no limit beyond the surface. That differs
  // from an empty region, which hides everything.
  if (TRegion* v = AsRegion(visible)) {
    d->HasVisible = true;
    d->Visible = v->R;
  }
  return d;
}

void orv::SetDCVisibleRegion(HDC dc, HRGN visible) {
  TDc* d = AsDc(dc);
  if (!d) return;
  TRegion* v = AsRegion(visible);
  d->HasVisible = v != nullptr;
  d->Visible = v ? v->R : TRgn();
  // The visible region lies outside the saved state S, so only the cache is dropped. The clip
  // serial stays as it is, because the selected clip has not changed.
  d->InvalidateClip();
}

void* orv::GetDCOwner(HDC dc) {
  TDc* d = AsDc(dc);
  return d ? d->Owner : nullptr;
}

orv::TSurface* orv::GetDCSurface(HDC dc) {
  TDc* d = AsDc(dc);
  return d ? d->Surface.Get() : nullptr;
}

orv::TSurface* orv::GetBitmapSurface(HBITMAP bitmap) {
  TBitmap* b = AsBitmap(bitmap);
  return b ? &b->Surface : nullptr;
}

void orv::SetScreenSurface(TSurface* surface, void (*update)()) {
  gScreen = surface;
  // The hook is dropped along with the surface, so it is never set while the built-in surface is
  // in use.
  gUpdateScreen = surface ? update : nullptr;
}

HDC orv::CreateScreenDC() {
  HDC dc = CreateSurfaceDC(&Screen(), {0, 0}, nullptr, true, nullptr);
  // The update is put off rather than run here: the surface is marked stale, and
  // TDcSurface::Refresh calls the hook and clears the mark.
  if (gScreen && gUpdateScreen) AsDc(dc)->Surface.SetStale(gScreen);
  return dc;
}
