// Icons: made from pictures, copied at another size, drawn blended by their alpha, freed.
#include "platform/windowing/WinIcon.h"

#include <algorithm>
#include <vector>

#include "platform/windowing/WindowInternal.h"

namespace {

// The icon's picture scaled to `width` by `height`: each target pixel averages the source
// pixels it covers (weighted by alpha, so transparent pixels lend no colour); enlarging repeats
// pixels.
orv::TSurface ScaledImage(const orv::TSurface& source, int width, int height) {
  // Starts from a fresh surface and writes every target pixel below, so none is left unset.
  orv::TSurface out(width, height);
  const int sw = source.Width(), sh = source.Height();
  for (int y = 0; y < height; ++y) {
    // The source rows behind target row y, end exclusive. Shrinking 3 rows to 2 gives row 0 for
    // the first and rows 1 and 2 for the second. When enlarging, the division can give an empty
    // range, so the end is kept at least one past the start.
    const int y0 = y * sh / height, y1 = std::max(y0 + 1, (y + 1) * sh / height);
    for (int x = 0; x < width; ++x) {
      const int x0 = x * sw / width, x1 = std::max(x0 + 1, (x + 1) * sw / width);
      // Wide sums are needed: one pixel can add 255 * 255 to a channel, so 32 bits would overflow
      // after about 66,000 covered pixels.
      unsigned long long r = 0, g = 0, b = 0, a = 0, n = 0;
      for (int sy = y0; sy < y1; ++sy)
        for (int sx = x0; sx < x1; ++sx) {
          const orv::TPixel p = source.Pixel(sx, sy);
          const unsigned pa = p >> 24;
          r += ((p >> 16) & 0xFF) * pa;
          g += ((p >> 8) & 0xFF) * pa;
          b += (p & 0xFF) * pa;
          a += pa;
          ++n;
        }
      orv::TPixel p = 0;
      // Colours are divided by the summed alpha, alpha by the pixel count, both rounded to
      // nearest. One opaque red pixel and one transparent one give red 255 with alpha 128, not a
      // darkened red. With a zero alpha sum the pixel stays 0, which also avoids dividing by zero.
      if (a) p = orv::MakePixel(int((r + a / 2) / a), int((g + a / 2) / a), int((b + a / 2) / a), int((a + n / 2) / n));
      out.SetPixel(x, y, p);
    }
  }
  return out;
}

bool IsOwnIcon(HICON icon) { return icon && !icon->SystemId && !icon->Image.IsEmpty(); }

}  // namespace

HICON orv::CreateIconFromSurface(const TSurface& image) {
  if (image.IsEmpty()) return nullptr;
  auto* icon = new HICON__;
  icon->Image = image.Clone();
  icon->Hot = {image.Width() / 2, image.Height() / 2};
  return icon;
}

// On false `image` is left as it was.
bool orv::GetIconImage(HICON icon, TSurface& image) {
  if (!IsOwnIcon(icon)) return false;
  image = icon->Image.Clone();
  return true;
}

HANDLE CopyImage(HANDLE image, UINT type, int width, int height, UINT flags) {
  auto* icon = static_cast<HICON>(image);
  if (type != IMAGE_ICON || !IsOwnIcon(icon)) return nullptr;
  // Width and height fall back separately, so a caller may fix one and leave the other at 0.
  if (width <= 0) width = (flags & LR_DEFAULTSIZE) ? GetSystemMetrics(SM_CXICON) : icon->Image.Width();
  if (height <= 0) height = (flags & LR_DEFAULTSIZE) ? GetSystemMetrics(SM_CYICON) : icon->Image.Height();
  auto* copy = new HICON__;
  copy->Image = width == icon->Image.Width() && height == icon->Image.Height()
                    ? icon->Image.Clone()
                    : ScaledImage(icon->Image, width, height);
  copy->Hot = {width / 2, height / 2};
  // Deleted only now because the scaling above still reads the original; a call that returns
  // nullptr leaves the original alive.
  if (flags & LR_COPYDELETEORG) DestroyIcon(icon);
  return copy;
}

BOOL DrawIconEx(HDC dc, int x, int y, HICON icon, int width, int height, UINT step, HBRUSH brush,
                UINT flags) {
  // A refused icon draws nothing at all, not even the brush background.
  if (!dc || !IsOwnIcon(icon)) return FALSE;
  const orv::TSurface& image = icon->Image;
  const int w = image.Width(), h = image.Height();
  if (width <= 0) width = (flags & DI_DEFAULTSIZE) ? GetSystemMetrics(SM_CXICON) : w;
  if (height <= 0) height = (flags & DI_DEFAULTSIZE) ? GetSystemMetrics(SM_CYICON) : h;
  if (brush) {
    RECT r{x, y, x + width, y + height};
    FillRect(dc, &r, brush);
  }
  // Either of the two DI_NORMAL bits gives the full blended picture; with neither, only the brush
  // fill has happened.
  if (!(flags & DI_NORMAL)) return TRUE;
  // AlphaBlend takes premultiplied pixels.
  std::vector<orv::TPixel> bits(std::size_t(w) * std::size_t(h));
  for (int row = 0; row < h; ++row)
    for (int col = 0; col < w; ++col) {
      const orv::TPixel p = image.Pixel(col, row);
      const unsigned a = p >> 24;
      // Channel times alpha over 255, rounded: 200 at alpha 128 gives 100. A channel of 255 gives
      // exactly the alpha, so no channel exceeds it, as premultiplied pixels require.
      auto mul = [a](unsigned c) { return (c * a + 127) / 255; };
      bits[std::size_t(row) * std::size_t(w) + std::size_t(col)] =
          (a << 24) | (mul((p >> 16) & 0xFF) << 16) | (mul((p >> 8) & 0xFF) << 8) | mul(p & 0xFF);
    }
  HBITMAP bitmap = CreateBitmap(w, h, 1, 32, bits.data());
  HDC source = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(source, bitmap);
  BLENDFUNCTION blend;
  blend.AlphaFormat = AC_SRC_ALPHA;
  const BOOL done = AlphaBlend(dc, x, y, width, height, source, 0, 0, w, h, blend);
  // The bitmap must be out of the device context before it is deleted, so the old object goes back
  // first.
  SelectObject(source, old);
  DeleteDC(source);
  DeleteObject(bitmap);
  return done;
}

BOOL DestroyIcon(HICON icon) { return DestroyCursor(icon); }
