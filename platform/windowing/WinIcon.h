// Icons of the window system: pictures with per-pixel alpha that windows carry (WM_SETICON,
// WM_GETICON) and that are copied and drawn by handle.
//
// An icon handle shares its kind with cursors (HCURSOR); the icons made here are the program's
// own and are freed with DestroyIcon.
#pragma once

#include "platform/windowing/WinTypes.h"

namespace orv {
class TSurface;
}  // namespace orv

// WM_SETICON / WM_GETICON: which icon (wParam). ICON_SMALL2 asks for the small icon, or the big
// one when the window has no small icon.
constexpr WPARAM ICON_SMALL = 0;
constexpr WPARAM ICON_BIG = 1;
constexpr WPARAM ICON_SMALL2 = 2;

// CopyImage.
constexpr UINT IMAGE_BITMAP = 0;
constexpr UINT IMAGE_ICON = 1;
constexpr UINT IMAGE_CURSOR = 2;
constexpr UINT LR_DEFAULTCOLOR = 0x0000;
constexpr UINT LR_COPYRETURNORG = 0x0004;
constexpr UINT LR_COPYDELETEORG = 0x0008;
constexpr UINT LR_DEFAULTSIZE = 0x0040;
constexpr UINT LR_COPYFROMRESOURCE = 0x4000;

// DrawIconEx.
constexpr UINT DI_MASK = 0x0001;
constexpr UINT DI_IMAGE = 0x0002;
constexpr UINT DI_NORMAL = 0x0003;
constexpr UINT DI_DEFAULTSIZE = 0x0008;

// A copy of an icon at the given size (0: the icon's own; with LR_DEFAULTSIZE the system's icon
// size); the caller frees it with DestroyIcon. Only IMAGE_ICON is copied; nullptr otherwise.
HANDLE CopyImage(HANDLE image, UINT type, int width, int height, UINT flags);
// Draws the icon stretched to `width` by `height` at (x, y) (0: its own size, or the system's
// icon size with DI_DEFAULTSIZE), blended by its alpha over what lies there; `brush`, when
// given, first fills the rectangle (as a flicker-free draw through a buffer would).
BOOL DrawIconEx(HDC dc, int x, int y, HICON icon, int width, int height, UINT step, HBRUSH brush,
                UINT flags);
BOOL DestroyIcon(HICON icon);

namespace orv {

// A new icon from a picture with straight (not premultiplied) alpha; nullptr for an empty one.
HICON CreateIconFromSurface(const TSurface& image);
// The icon's picture (straight alpha); false for a system cursor or no icon.
bool GetIconImage(HICON icon, TSurface& image);

}  // namespace orv
