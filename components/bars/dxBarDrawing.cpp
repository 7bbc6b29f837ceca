/*
 * Draws the small pieces bars are made of on a GDI device context: grips, arrows, frames, tiled
 * backgrounds, item glyphs and themed buttons, with helpers for clipping, screen metrics, queued
 * messages and fonts. A glyph's look flags are first turned into one draw mode, and the image is
 * then drawn directly or through a TdxCachedImageOptions that keeps the finished picture. Themed
 * pieces ask the theme first and fall back on system metrics and colours. The checkered brush and
 * the colour depth are shared by all callers, made on first use and kept until rebuilt.
 * SaveClipRegion and RestoreClipRegion belong in pairs, as the second frees the region the first
 * creates.
 */
#include "components/bars/dxBarDrawing.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "components/bars/dxBar.h"
#include "components/foundation/cxGraphics.h"
#include "components/foundation/cxControls.h"
#include "components/foundation/cxStyles.h"
#include "components/foundation/dxThemeManager.h"
#include "platform/controls/Forms.h"
#include "platform/controls/Graphics.h"
#include "platform/drawing/Gdi.h"
#include "platform/windowing/User.h"

// Lays the system's size grip over what the DC already shows, keeping the picture between its
// lines. The glyph is drawn aside, a one-bit mask is made from it, and three blits combine both
// with the destination.
void DrawTransparentSizeGrip(HDC dc, const TRect& rect) {
  const Integer width = rect.Right - rect.Left;
  const Integer height = rect.Bottom - rect.Top;
  if (width <= 0 || height <= 0) return;
  // The glyph on its button-face background.
  HDC imageDC = CreateCompatibleDC(dc);
  HBITMAP image = CreateCompatibleBitmap(dc, width, height);
  HGDIOBJ oldImage = SelectObject(imageDC, image);
  TRect glyph{0, 0, width, height};
  DrawFrameControl(imageDC, &glyph, DFC_SCROLL, DFCS_SCROLLSIZEGRIP);
  // The mask: white where the background shows, black under the grip's lines.
  HDC maskDC = CreateCompatibleDC(dc);
  HBITMAP mask = CreateBitmap(width, height, 1, 1, nullptr);
  HGDIOBJ oldMask = SelectObject(maskDC, mask);
  // A blit from colour to monochrome sets a pixel white where the source equals the source DC's
  // background colour. Setting that to the button face is what separates the background from the
  // lines.
  const COLORREF oldImageBk = SetBkColor(imageDC, GetSysColor(COLOR_BTNFACE));
  BitBlt(maskDC, 0, 0, width, height, imageDC, 0, 0, SRCCOPY);
  SetBkColor(imageDC, oldImageBk);
  // Monochrome sources turn black into the text colour and white into the background colour.
  const COLORREF oldText = SetTextColor(dc, 0x000000);
  const COLORREF oldBk = SetBkColor(dc, 0xFFFFFF);
  const COLORREF oldImageText = SetTextColor(imageDC, 0x000000);
  const COLORREF oldImageBk2 = SetBkColor(imageDC, 0xFFFFFF);
  // The lines' pixels of the destination become white, the image's background becomes white,
  // and the image is then laid over with AND: only the lines change what the DC shows.
  BitBlt(dc, rect.Left, rect.Top, width, height, maskDC, 0, 0, MERGEPAINT);
  BitBlt(imageDC, 0, 0, width, height, maskDC, 0, 0, SRCPAINT);
  BitBlt(dc, rect.Left, rect.Top, width, height, imageDC, 0, 0, SRCAND);
  SetTextColor(imageDC, oldImageText);
  SetBkColor(imageDC, oldImageBk2);
  SetTextColor(dc, oldText);
  SetBkColor(dc, oldBk);
  // The old objects go back first: GDI does not delete a bitmap that is still selected into a DC.
  SelectObject(maskDC, oldMask);
  DeleteObject(mask);
  DeleteDC(maskDC);
  SelectObject(imageDC, oldImage);
  DeleteObject(image);
  DeleteDC(imageDC);
}

// ---- Polygons and arrows

void FillPolygonWithColors(HDC dc, const TPoint* points, Integer count, TColor fill, TColor outline) {
  HBRUSH brush = CreateSolidBrush(ColorToRGB(fill));
  HPEN pen = CreatePen(PS_SOLID, 1, ColorToRGB(outline));
  HGDIOBJ oldBrush = SelectObject(dc, brush);
  HGDIOBJ oldPen = SelectObject(dc, pen);
  Polygon(dc, points, int(count));
  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);
  DeleteObject(pen);
  DeleteObject(brush);
}

// Centres a filled triangle in the rectangle, pointing down when vertical and right otherwise, and
// returns the corner of its bounding box for DrawArrowEmboss. Size 3, vertical, in (0, 0, 11, 9):
// the box is 5 by 3, the corner (3, 3) and the points (3, 3), (7, 3) and (5, 5).
TPoint DrawSmallTriangle(HDC dc, TColor color, Integer size, Boolean vertical, const TRect& rect) {
  const Integer across = 2 * size - 1;  // the long side
  const Integer width = vertical ? across : size;
  const Integer height = vertical ? size : across;
  const TPoint corner{rect.Left + (rect.Right - rect.Left - width) / 2, rect.Top + (rect.Bottom - rect.Top - height) / 2};
  const Integer x = corner.X, y = corner.Y;
  TPoint points[3];
  if (vertical)
    points[0] = {x, y}, points[1] = {x + 2 * size - 2, y}, points[2] = {x + size - 1, y + size - 1};
  else
    points[0] = {x, y}, points[1] = {x, y + 2 * size - 2}, points[2] = {x + size - 1, y + size - 1};
  FillPolygonWithColors(dc, points, 3, color, color);
  return corner;
}

// Lights the lower right edge of a triangle with two adjoining diagonals; corner and size must be
// those of DrawSmallTriangle. LineTo leaves out its end point, so for size 3 at (0, 0) pointing
// down the pixels are (3, 2), (4, 1) and then (3, 3), (4, 2), (5, 1), all just outside the
// triangle.
void DrawArrowEmboss(HDC dc, TPoint corner, Integer size, Boolean vertical) {
  HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNHIGHLIGHT));
  HGDIOBJ oldPen = SelectObject(dc, pen);
  const Integer x = corner.X, y = corner.Y;
  if (vertical) {
    MoveToEx(dc, x + size, y + size - 1, nullptr);
    LineTo(dc, x + 2 * size - 1, y);
    MoveToEx(dc, x + size, y + size, nullptr);
    LineTo(dc, x + 2 * size, y);
  } else {
    MoveToEx(dc, x + size - 1, y + size, nullptr);
    LineTo(dc, x, y + 2 * size - 1);
    MoveToEx(dc, x + size, y + size, nullptr);
    LineTo(dc, x, y + 2 * size);
  }
  SelectObject(dc, oldPen);
  DeleteObject(pen);
}

void DrawItemArrow(HDC dc, const TRect& rect, Boolean down, TColor color, Boolean noEmboss, Boolean enabled,
                   Boolean selected, Integer size) {
  // An explicit colour is kept in every state. For the default, disabled comes before selected,
  // and a selected arrow takes the highlight text colour unless the button face is white.
  if (color == clDefault) {
    if (!enabled)
      color = clBtnShadow;
    else if (!selected)
      color = clBtnText;
    else
      color = ColorToRGB(clBtnFace) == ColorToRGB(clWhite) ? clBtnFace : clHighlightText;
  }
  const TPoint corner = DrawSmallTriangle(dc, color, size, down, rect);
  if (!enabled && !noEmboss) DrawArrowEmboss(dc, corner, size, down);
}

// ---- Frames

void FrameHighlightRect(HDC dc, const TRect& rect) { FrameRect(dc, &rect, GetSysColorBrush(COLOR_HIGHLIGHT)); }

// FrameRect draws a border one pixel wide, so the second pixel comes from a rectangle shrunk by
// one. The colour is a COLOR_ index, not a TColor, and the brush belongs to the system and is not
// deleted.
void DrawDoubleFrame(HDC dc, const TRect& rect, Integer sysColor) {
  HBRUSH brush = GetSysColorBrush(int(sysColor));
  TRect r = rect;
  FrameRect(dc, &r, brush);
  r.Left += 1, r.Top += 1, r.Right -= 1, r.Bottom -= 1;
  FrameRect(dc, &r, brush);
}

void DimArea(HDC dc, const TRect& rect) {
  ProcessDCAreaAsAlphaBitmap(dc, rect, clBtnFace, clBtnFace, 170, 20, 2);
}

// Draws up to two nested dotted rings. Dots fall only where x + y is even, so both rings share one
// checkerboard tied to the DC's coordinates, and drawing the same rectangle again changes nothing,
// unlike an XOR focus rectangle.
void DrawDottedFocusRect(HDC dc, const TRect& rect) {
  const COLORREF color = GetSysColor(COLOR_BTNTEXT);
  auto dot = [&](Integer x, Integer y) {
    if ((x + y) % 2 == 0) SetPixel(dc, x, y, color);
  };
  TRect r = rect;
  for (int ring = 0; ring < 2 && r.Right > r.Left && r.Bottom > r.Top; ++ring) {
    for (Integer x = r.Left; x < r.Right; ++x) dot(x, r.Top), dot(x, r.Bottom - 1);
    // The first and last rows are left out because the horizontal pass has already set them.
    for (Integer y = r.Top + 1; y < r.Bottom - 1; ++y) dot(r.Left, y), dot(r.Right - 1, y);
    r.Left += 1, r.Top += 1, r.Right -= 1, r.Bottom -= 1;
  }
}

// ---- Tiles and brushes

void TileBitmap(HDC dc, const TRect& rect, const TRect& origin, TBitmap* bitmap) {
  // Only the top left corner of the origin anchors the tiles, yet an origin without area draws
  // nothing.
  if (orv::IsBitmapEmpty(bitmap) || origin.Right <= origin.Left || origin.Bottom <= origin.Top) return;
  HRGN region = nullptr;
  Boolean hadRegion = false;
  SaveClipRegion(dc, region, hadRegion);
  // Cuts off tiles that stick out of the rectangle. This comes before the origin is moved, because
  // the rectangle is in the caller's coordinates.
  IntersectClipRect(dc, rect.Left, rect.Top, rect.Right, rect.Bottom);
  // The foundation's tiling is aligned to the DC's origin: move that origin to the anchor.
  POINT oldOrigin{};
  OffsetWindowOrgEx(dc, -origin.Left, -origin.Top, &oldOrigin);
  // With an anchor at 10 and a rectangle from 15, the tiling is asked to start at 5. The moved
  // window origin puts that back at 15, five pixels into the first tile.
  orv::TileBitmap(dc, TRect{rect.Left - origin.Left, rect.Top - origin.Top, rect.Right - origin.Left, rect.Bottom - origin.Top},
                  bitmap);
  SetWindowOrgEx(dc, oldOrigin.X, oldOrigin.Y, nullptr);
  RestoreClipRegion(dc, region, hadRegion);
}

// Uses the first source there is: the bitmap, then the brush, then the plain colour. A brush
// passed in stays the caller's; only the temporary one made from the colour is deleted.
void FillRectOrTile(HDC dc, const TRect& rect, const TRect& origin, TBitmap* bitmap, TColor color, HBRUSH brush) {
  if (!orv::IsBitmapEmpty(bitmap)) {
    TileBitmap(dc, rect, origin, bitmap);
    return;
  }
  if (brush) {
    FillRect(dc, &rect, brush);
    return;
  }
  HBRUSH solid = CreateSolidBrush(ColorToRGB(color));
  FillRect(dc, &rect, solid);
  DeleteObject(solid);
}

namespace {
// Null until the brush is first built.
HBRUSH& CheckeredBrushSlot() {
  static HBRUSH brush = nullptr;
  return brush;
}
}  // namespace

// The system colours are fixed in the pattern, so this has to run again when they change. It
// deletes the previous brush: a handle taken from CheckeredBrush earlier must not be used
// afterwards.
void RebuildCheckeredBrush() {
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP pattern = CreateCompatibleBitmap(screen, 8, 8);
  HGDIOBJ old = SelectObject(memory, pattern);
  const COLORREF highlight = GetSysColor(COLOR_BTNHIGHLIGHT), face = GetSysColor(COLOR_BTNFACE);
  // Pixels whose coordinates are both even or both odd get the face colour, the others the
  // highlight: (0, 0) and (1, 1) are face, (1, 0) is highlight.
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) SetPixel(memory, x, y, (x % 2) == (y % 2) ? face : highlight);
  SelectObject(memory, old);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  HBRUSH& slot = CheckeredBrushSlot();
  if (slot) DeleteObject(slot);
  slot = CreatePatternBrush(pattern);
  // The brush does not depend on the bitmap once it is created.
  DeleteObject(pattern);
}

// The brush stays owned by the slot; callers must not delete it.
HBRUSH CheckeredBrush() {
  if (!CheckeredBrushSlot()) RebuildCheckeredBrush();
  return CheckeredBrushSlot();
}

// ---- Clip regions

void SaveClipRegion(HDC dc, HRGN& region, Boolean& hadRegion) {
  // GetClipRgn copies into a region that must already exist. It returns 1 only if the DC has a
  // clip region, and hadRegion keeps "no clipping" apart from an empty region.
  region = CreateRectRgn(0, 0, 0, 0);
  hadRegion = GetClipRgn(dc, region) == 1;
}

// Selecting a null region removes clipping, which is right for a DC that had none. SelectClipRgn
// works on a copy, so the saved region can be deleted at once.
void RestoreClipRegion(HDC dc, HRGN& region, Boolean hadRegion) {
  SelectClipRgn(dc, hadRegion ? region : nullptr);
  DeleteObject(region);
  region = nullptr;
}

// ExtSelectClipRgn takes the region in device units, so the rectangle must be in device
// coordinates, not logical ones.
void UnionClipWithRect(HDC dc, const TRect& rect) {
  HRGN region = CreateRectRgn(rect.Left, rect.Top, rect.Right, rect.Bottom);
  ExtSelectClipRgn(dc, region, RGN_OR);
  DeleteObject(region);
}

// ---- Glyph looks

namespace {
// Inactive glyphs are drawn light; nothing in this system switches it off.
constexpr Boolean kFadeInactiveGlyphs = true;
// Menu sounds are on; nothing in this system switches them off.
constexpr Boolean kMenuSounds = true;
}  // namespace

// The first matching rule wins: the disabled look, then grey, then the looks that need
// UsesGlyphShadow. A negative depth means the screen's. With UsesGlyphShadow alone besides
// CanDrawStateImage, a glyph is idmLight at 32 bits and idmNormal at 8.
Integer BarGlyphDrawMode(const TdxBarGlyphLookFlags& f, Integer colorDepth) {
  if (colorDepth < 0) colorDepth = ScreenColorDepth();
  if (!f.CanDrawStateImage) return f.FadedDisabledImages ? idmFaded : idmDisabled;
  if (f.GrayScale) return idmGrayScale;
  if (!f.UsesGlyphShadow) return idmNormal;
  if (!f.Selected && !f.Down && kFadeInactiveGlyphs && colorDepth > 8) return idmLight;
  if (f.ShadowsOffset && f.Selected && !f.Sunken) return idmShadowed;
  return idmNormal;
}

// ---- Glyph drawing and its cache

namespace {
// The glyph bitmap as the foundation's bitmap class; nil without one.
std::unique_ptr<TcxBitmap, orv::FreeDeleter> FoundationGlyph(TBitmap* glyph) {
  std::unique_ptr<TcxBitmap, orv::FreeDeleter> copy;
  // Callers pass the resulting null on together with the image list and index.
  if (!glyph || glyph->GetEmpty()) return copy;
  copy.reset(new TcxBitmap);
  copy->Assign(glyph);
  return copy;
}
}  // namespace

// The picture is owned here for the object's whole life; Fill only resizes it and draws it anew.
TdxCachedImageOptions::TdxCachedImageOptions() : FImage(new TcxAlphaBitmap) {}

TdxCachedImageOptions::~TdxCachedImageOptions() { orv::Free(FImage); }

// Only the size of the rectangle counts, so an item that moves keeps its picture. Sources are
// compared by pointer and index, not by content, and a picture made from a list needs a null
// FGlyph, so it is not mistaken for one made from a bitmap.
Boolean TdxCachedImageOptions::IsValid(const TRect& glyphRect, Integer drawMode, TCustomImageList* images,
                                       Integer imageIndex, TBitmap* glyph) const {
  if (!FCached || FDrawMode != drawMode || FImage->GetEmpty()) return false;
  if (FImage->GetWidth() != glyphRect.Width() || FImage->GetHeight() != glyphRect.Height()) return false;
  return glyph ? FGlyph == glyph : (FGlyph == nullptr && FImages == images && FImageIndex == imageIndex);
}

// Renders the source at the origin of FImage and records what it was made from. FCached is cleared
// first and set last, so an exception halfway leaves the cache invalid.
void TdxCachedImageOptions::Fill(const TRect& glyphRect, Integer drawMode, TCustomImageList* images, Integer imageIndex,
                                 TBitmap* glyph, TColor transparentColor, Boolean useGlyphTransparentColor,
                                 Boolean smooth) {
  FCached = false;
  ResizeAlphaBitmap(FImage, glyphRect.Width(), glyphRect.Height());
  auto source = FoundationGlyph(glyph);
  const TRect bounds = FImage->GetBoundsRect();
  // No brush is given here; the caller's brush comes in when the picture is copied to the DC.
  DrawGlyphOrImage(FImage->GetCanvas()->GetDCHandle(), bounds, bounds, source.get(), images, imageIndex,
                   TcxImageDrawMode(drawMode), smooth, nullptr, transparentColor, useGlyphTransparentColor);
  FDrawMode = drawMode;
  FImages = images;
  FImageIndex = imageIndex;
  // An empty bitmap yields no source, so the picture is then recorded as one from the image list.
  FGlyph = source ? glyph : nullptr;
  FCached = true;
}

// With a cache, the picture is checked, filled if stale, checked again and copied. Without one, or
// for idmShadowed, the source is drawn directly on each call.
void DrawItemGlyphImage(TdxCachedImageOptions* cache, HDC dc, HBRUSH brush, Boolean useLeftBottomPixelAsTransparent,
                        Boolean smooth, const TdxBarGlyphLookFlags& flags, TColor transparentColor, Integer imageIndex,
                        TCustomImageList* images, TBitmap* glyph, const TRect& area, const TRect& glyphRect) {
  // Needed for the cache as well: Fill records null for an empty bitmap, so IsValid would compare
  // that with a non-null pointer, fail, and nothing would be drawn.
  if (glyph && glyph->GetEmpty()) glyph = nullptr;
  // Bitmap glyphs carry their own transparency: the list's background colour is not theirs.
  const TColor transparent = glyph ? clNone : transparentColor;
  const Integer mode = BarGlyphDrawMode(flags);
  if (cache && mode != idmShadowed) {
    if (!cache->IsValid(glyphRect, mode, images, imageIndex, glyph))
      cache->Fill(glyphRect, mode, images, imageIndex, glyph, transparent, useLeftBottomPixelAsTransparent, smooth);
    if (!cache->IsValid(glyphRect, mode, images, imageIndex, glyph)) return;
    // The cached picture already has its look: copied as it is, not handed to the hook again.
    const TcxDrawGlyphHook hook = cxDrawGlyphHook;
    // The hook is global, so it is put back on both ways out, the normal one and the exception;
    // otherwise later glyph drawing would go without it.
    cxDrawGlyphHook = nullptr;
    try {
      DrawGlyphOrImage(dc, glyphRect, area, cache->GetImage(), nullptr, -1, idmNormal, false, brush, clNone, false);
    } catch (...) {
      cxDrawGlyphHook = hook;
      throw;
    }
    cxDrawGlyphHook = hook;
    return;
  }
  auto source = FoundationGlyph(glyph);
  DrawGlyphOrImage(dc, glyphRect, area, source.get(), images, imageIndex, TcxImageDrawMode(mode), smooth, brush,
                   transparent, useLeftBottomPixelAsTransparent);
}

// State 0 gives the disabled look and any other value the normal one.
void DrawBitmapGlyphState(HDC dc, const TRect& rect, TBitmap* bitmap, Integer state) {
  auto source = FoundationGlyph(bitmap);
  if (!source) return;
  DrawGlyphOrImage(dc, rect, rect, source.get(), nullptr, -1, state == 0 ? idmDisabled : idmNormal);
}

// Draws without a cache. The two rectangles change places between the parameter lists: here
// glyphRect comes early and area last, in DrawItemGlyphImage area comes before glyphRect.
void DrawBarGlyph(HDC dc, HBRUSH brush, const TRect& glyphRect, Boolean useLeftBottomPixelAsTransparent,
                  Boolean smooth, const TdxBarGlyphLookFlags& flags, TColor transparentColor, Integer imageIndex,
                  TCustomImageList* images, TBitmap* glyph, const TRect& area) {
  DrawItemGlyphImage(nullptr, dc, brush, useLeftBottomPixelAsTransparent, smooth, flags, transparentColor, imageIndex,
                     images, glyph, area, glyphRect);
}

// The field is cleared before the release, so code that runs during it finds null and cannot
// release the link twice.
void ReleaseObjectLinkField(TcxObjectLink*& link) {
  if (!link) return;
  TcxObjectLink* released = link;
  link = nullptr;
  ReleaseObjectLink(released);
}

// ---- System state

namespace {
// -1 means not read yet.
Integer& ColorDepthSlot() {
  static Integer depth = -1;
  return depth;
}
}  // namespace

// Depth is bits per pixel times planes: 32 * 1 is 32, and a planar display with 1 * 4 gives 4. The
// value is kept, so call this again after the display mode changes.
void ReadScreenColorDepth() {
  HDC screen = GetDC(nullptr);
  ColorDepthSlot() = GetDeviceCaps(screen, BITSPIXEL) * GetDeviceCaps(screen, PLANES);
  ReleaseDC(nullptr, screen);
}

Integer ScreenColorDepth() {
  if (ColorDepthSlot() < 0) ReadScreenColorDepth();
  return ColorDepthSlot();
}

TColor NearestScreenColor(TColor color) {
  HDC screen = GetDC(nullptr);
  const COLORREF nearest = GetNearestColor(screen, ColorToRGB(color));
  ReleaseDC(nullptr, screen);
  return TColor(nearest);
}

// Converts a length designed for baseDPI to the screen's resolution. From 96 to 144, 1 becomes
// (144 + 48) / 96 = 2 and -1 becomes -2. A base of zero or less returns the value unchanged, which
// also avoids dividing by zero.
Integer ScaleByScreenDPI(Integer value, Integer baseDPI) {
  HDC screen = GetDC(nullptr);
  const Integer dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  if (baseDPI <= 0) return value;
  // Widened before multiplying, so that a large value does not overflow.
  const long long scaled = (long long)value * dpi;
  // Rounded half away from zero.
  return Integer(scaled >= 0 ? (scaled + baseDPI / 2) / baseDPI : -((-scaled + baseDPI / 2) / baseDPI));
}

// GetAsyncKeyState reports physical buttons, so with swapped buttons the other key is asked. The
// high bit tells that the button is down now, whatever messages are still queued.
Boolean IsMouseButtonDown(Integer button, Integer swappedButton) {
  const Integer key = GetSystemMetrics(SM_SWAPBUTTON) ? swappedButton : button;
  return (GetAsyncKeyState(int(key)) & 0x8000) != 0;
}

Boolean IsLeftMouseButtonDown() { return IsMouseButtonDown(VK_LBUTTON, VK_RBUTTON); }
Boolean IsRightMouseButtonDown() { return IsMouseButtonDown(VK_RBUTTON, VK_LBUTTON); }

namespace {
// Dispatches the thread's queued messages in the range at once. PeekMessage returns WM_QUIT
// whatever the filter, so it is posted again for the outer loop and the flush stops; without that
// the program would miss its quit.
void FlushMessages(UINT first, UINT last) {
  MSG msg;
  while (PeekMessage(&msg, nullptr, first, last, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      PostQuitMessage(int(msg.wParam));
      return;
    }
    DispatchMessage(&msg);
  }
}
}  // namespace

void FlushMouseMessages() { FlushMessages(WM_MOUSEFIRST, WM_MOUSEWHEEL); }
// PM_REMOVE does not take WM_PAINT off the queue: the loop ends only when the window procedures
// have validated their windows.
void FlushPaintMessages() { FlushMessages(WM_PAINT, WM_PAINT); }

void GetBarWorkArea(const TPoint& point, TRect& rect) { rect = GetWorkAreaAtPoint(point); }

// Before the application object exists, or after it is gone, the box appears without owner and
// title.
Integer ShowApplicationMessageBox(const AnsiString& text, UINT flags) {
  if (Application) return Application->MessageBox(text, Application->GetTitle(), flags);
  return MessageBox(nullptr, text.c_str(), "", flags);
}

void PlayMenuSound(TdxBarMenuSound sound) {
  if (!kMenuSounds) return;
  // Indexed by the enum, so the order must match TdxBarMenuSound. StopMenuSound relies on msNone
  // reaching the null name, which makes PlaySound stop the current sound.
  static const char* const names[] = {"MenuPopup", "MenuCommand", nullptr};
  // The names are aliases in the system's sound scheme. The call does not wait for the sound, and
  // with none assigned it stays silent instead of playing the default.
  PlaySound(names[sound], nullptr, SND_ASYNC | SND_NODEFAULT | SND_NOWAIT | SND_ALIAS);
}

void StopMenuSound() { PlayMenuSound(msNone); }

// Bar windows take the activation only in an active application: one the hooks did not see
// deactivated and with one of its windows the active one.
Boolean IsBarApplicationActive() { return IsApplicationActive() && GetActiveWindow() != nullptr; }

// ---- Themed pieces

Integer GetEditThemeState(TdxBarItemControl* control) { return control && control->IsEnabled() ? 1 : 4; }

namespace {
// The platform's visual-style numbering.
enum : int {
  kWpSmallCloseButton = 19, kCbsNormal = 1, kCbsHot = 2, kCbsPushed = 3,
  kSbpSizeBox = 10, kSzbRightAlign = 1,
  kEpEditText = 1, kEtsDisabled = 4,
  kTsTrue = 1, kTmtFillColor = 3802, kTmtTextColor = 3803
};

// On failure the size is left as it was, and the callers put their own fallback there.
Boolean ThemedPartSize(TdxThemedObjectKind kind, int part, int state, TSize& size) {
  HTHEME theme = GetThemeHandle(kind);
  SIZE s{};
  if (!theme || GetThemePartSizeWithoutRect(theme, nullptr, part, state, kTsTrue, s) != S_OK) return false;
  size = TSize{s.cx, s.cy};
  return true;
}

void FillButtonFace(HDC dc, const TRect& rect) {
  if (rect.Right <= rect.Left || rect.Bottom <= rect.Top) return;
  FillRect(dc, &rect, GetSysColorBrush(COLOR_BTNFACE));
}
}  // namespace

TColor GetThemedToolbarColor() {
  COLORREF color = 0;
  HTHEME theme = GetThemeHandle(totToolBar);
  if (theme && GetThemeColor(theme, 0, 0, kTmtFillColor, color) == S_OK) return TColor(color);
  return TColor(GetSysColor(COLOR_BTNFACE));
}

// Only a disabled edit asks the theme for its fill; the other states take the window colour.
TColor GetThemedEditColor(NativeUInt theme, Integer state) {
  COLORREF color = 0;
  if (state == kEtsDisabled && theme && GetThemeColor(theme, kEpEditText, state, kTmtFillColor, color) == S_OK)
    return TColor(color);
  return TColor(GetSysColor(COLOR_WINDOW));
}

// Unlike the fill, the text colour is asked of the theme in every state.
TColor GetThemedEditTextColor(NativeUInt theme, Integer state) {
  COLORREF color = 0;
  if (theme && GetThemeColor(theme, kEpEditText, state, kTmtTextColor, color) == S_OK) return TColor(color);
  return TColor(GetSysColor(state == kEtsDisabled ? COLOR_GRAYTEXT : COLOR_WINDOWTEXT));
}

// The result tells whether the theme gave the size, but the size is set either way. The fallback
// is a square as high as a small caption, or zero if the metrics cannot be read.
Boolean GetThemedCloseButtonSize(TSize& size) {
  if (ThemedPartSize(totWindow, kWpSmallCloseButton, kCbsNormal, size)) return true;
  NONCLIENTMETRICS metrics;
  const Integer side =
      SystemParametersInfo(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0) ? metrics.iSmCaptionHeight : 0;
  size = TSize{side, side};
  return false;
}

// Takes the area in rect and hands back the button's own rectangle. One offset serves as the
// margin above and at the side: in (0, 0, 100, 20) a button of 14 by 14 gets offset 3 and spans 3
// to 17 down, and 3 to 17 across for side 1 or 3, otherwise 83 to 97. Without a theme only the
// button face is painted.
void DrawThemedCloseButton(HDC dc, TRect& rect, Boolean hot, Integer side, Boolean pressed) {
  TSize size;
  GetThemedCloseButtonSize(size);
  // A rectangle lower than the button keeps the button at its top.
  const Integer offset = std::max<Integer>((rect.Height() - size.cy) / 2, 0);
  TRect button;
  button.Top = rect.Top + offset;
  button.Bottom = button.Top + size.cy;
  button.Left = side == 1 || side == 3 ? rect.Left + offset : rect.Right - offset - size.cx;
  button.Right = button.Left + size.cx;
  rect = button;
  FillButtonFace(dc, button);
  if (HTHEME theme = GetThemeHandle(totWindow))
    DrawThemeBackground(theme, dc, kWpSmallCloseButton, pressed ? kCbsPushed : hot ? kCbsHot : kCbsNormal,
                        RECT{button.Left, button.Top, button.Right, button.Bottom}, nullptr);
}

// Two pixels are added each way to the theme's size and to the fallback alike.
Boolean GetThemedSizeGripSize(TSize& size) {
  const Boolean themed = ThemedPartSize(totScrollBar, kSbpSizeBox, kSzbRightAlign, size);
  if (!themed) size = TSize{GetSystemMetrics(SM_CXHSCROLL), GetSystemMetrics(SM_CYHSCROLL)};
  size.cx += 2;
  size.cy += 2;
  return themed;
}

void DrawThemedSizeGrip(HDC dc, TRect& rect, Integer corner) {
  TSize size;
  GetThemedSizeGripSize(size);
  // Corner 0 is top left, 1 top right, 2 bottom left and 3 bottom right.
  const Boolean right = corner == 1 || corner == 3, bottom = corner == 2 || corner == 3;
  TRect grip = rect;
  if (right)
    grip.Left = grip.Right - size.cx;
  else
    grip.Right = grip.Left + size.cx;
  if (bottom)
    grip.Top = grip.Bottom - size.cy;
  else
    grip.Bottom = grip.Top + size.cy;
  // The caller gets the grip's rectangle back in place of the area it passed.
  rect = grip;
  FillButtonFace(dc, grip);
  HTHEME theme = GetThemeHandle(totScrollBar);
  if (!theme || size.cx <= 0 || size.cy <= 0) return;
  // The theme's size box points to the bottom right; it is drawn aside and copied mirrored
  // into the other corners.
  HDC memory = CreateCompatibleDC(dc);
  HBITMAP image = CreateCompatibleBitmap(dc, size.cx, size.cy);
  HGDIOBJ old = SelectObject(memory, image);
  FillButtonFace(memory, TRect{0, 0, size.cx, size.cy});
  DrawThemeBackground(theme, memory, kSbpSizeBox, kSzbRightAlign, RECT{0, 0, size.cx, size.cy}, nullptr);
  // A negative extent makes StretchBlt mirror, counting from the far edge: a grip from 0 to 15 in
  // a left corner is copied from 15 backwards with width -15.
  StretchBlt(dc, right ? grip.Left : grip.Right, bottom ? grip.Top : grip.Bottom, right ? size.cx : -size.cx,
             bottom ? size.cy : -size.cy, memory, 0, 0, size.cx, size.cy, SRCCOPY);
  SelectObject(memory, old);
  DeleteObject(image);
  DeleteDC(memory);
}

// ---- Fonts

namespace {
// Smallest height by magnitude. Font heights are negative when they measure the characters and not
// the whole cell, hence the absolute values and the minus sign where this is applied.
constexpr Integer kMinFontHeight = 11;
}

// Everything comes from the source font except, on request, the height: a system height of -9
// becomes -11, while -12 is taken as it is.
void AssignBarFont(TFont* source, TFont* target, Boolean systemHeight) {
  target->Assign(source);
  // Edits take the height of the icon-title font, the system's font of small editable texts.
  LOGFONT iconTitle{};
  if (systemHeight && SystemParametersInfo(SPI_GETICONTITLELOGFONT, sizeof(iconTitle), &iconTitle, 0))
    target->SetHeight(std::abs(iconTitle.lfHeight) < kMinFontHeight ? -kMinFontHeight : iconTitle.lfHeight);
}

// Returns the system's small caption font, or that font with the face name of the given one and
// the minimum height applied. The caller owns the handle; null means the metrics could not be
// read.
HFONT CreateSmallCaptionFont(TFont* font, Boolean useSystem) {
  NONCLIENTMETRICS metrics;
  if (!SystemParametersInfo(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0)) return nullptr;
  LOGFONT caption = metrics.lfSmCaptionFont;
  if (!useSystem) {
    if (std::abs(caption.lfHeight) < kMinFontHeight) caption.lfHeight = -kMinFontHeight;
    std::memset(caption.lfFaceName, 0, sizeof(caption.lfFaceName));
    const AnsiString& name = font->GetName();
    // At most LF_FACESIZE - 1 characters go into the zeroed buffer, so a long name is cut and
    // still ends with a zero.
    std::memcpy(caption.lfFaceName, name.c_str(), std::min<size_t>(name.size(), LF_FACESIZE - 1));
  }
  return CreateFontIndirect(&caption);
}

// Makes a second font with the same attributes, which the caller must delete; it outlives the
// original.
HFONT CopyFontHandle(HFONT font) {
  LOGFONT logFont{};
  GetObject(font, sizeof(logFont), &logFont);
  return CreateFontIndirect(&logFont);
}
