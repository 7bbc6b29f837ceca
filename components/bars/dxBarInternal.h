// What the sources of the dxBar unit share beyond its header: the hook services of the process,
// the small helpers the manager, the hooks and the bar windows use, and the hint's farewell to a
// manager. Not for use outside the unit.
#pragma once

#include <vector>

#include "components/bars/dxBar.h"
#include "platform/windowing/WindowWalk.h"

namespace orv::dxbar_internal {

extern TdxBarHookServices gServices;

// The bar windows' private repaint request, posted to a window and handled as a `Repaint`.
constexpr UINT WM_DXBAR_REPAINT = 0x8065;

TCustomdxBarControl* ActiveBarControl();
Boolean IsChildWindow(HWND window);

// The walk up a window's parents and owners that ends where windows own each other.
using orv::TParentWindowWalk;
// Forgets that a bare Alt or F10 went down: its key-up then starts no keyboard navigation.
void ClearAltAlone();
// Whether a bare Alt or F10 went down and nothing else came since.
Boolean IsAltAlone();

// Whether a point lies in a rectangle (its right and bottom edges outside).
Boolean PointInRect(const TRect& r, const TPoint& p);
// Whether a popup window touches the element it was opened from (both in screen coordinates):
// an edge of the one lies on the opposite edge of the other and the two overlap along it.
Boolean TouchesOwnerBounds(const TRect& owner, const TRect& window);

// A manager that goes takes its pending or shown hint with it.
void ForgetHintOf(TdxBarManager* manager);
// Frees the quick-customization entries of closed "More Buttons" popups now (they wait for the
// click that closed their popup to run).
void FreeClosedPopupEntries();
// Whether the bars' shared hint window is made for screen tips (shown or not).
Boolean IsBarHintWindowScreenTip();
// The view info the bars' shared hint window paints (nil while it shows nothing).
TdxBarCustomHintViewInfo* BarHintViewInfo();
// Takes the bars' shared hint window off the screen at once.
void HideBarHint();

// The width of a combo's arrow button for an item's draw parameters: its bar window's, measured
// in the window's item font.
Integer ComboArrowWidthOf(TdxBarPainter* painter, TdxBarItemControlDrawParams* params);

// While a scope of this kind lives, an item control is measured once: a toolbar's layout asks each
// of its controls for its width and height many times over (its least length, its whole length,
// the line or rows that fit a length, each count of recently used links), and nothing a control's
// size depends on changes while the toolbar measures. Scopes nest; the sizes are forgotten when
// the outermost ends, and a control freed meanwhile at once (its address may be taken again).
class TItemMeasuringScope {
 public:
  TItemMeasuringScope();
  ~TItemMeasuringScope();
  TItemMeasuringScope(const TItemMeasuringScope&) = delete;
  TItemMeasuringScope& operator=(const TItemMeasuringScope&) = delete;
};

// Whether a bar window paints a picture under its items: the picture of its bar or the manager's
// toolbar picture, or the picture of the dock site it lies in. Menus paint none.
Boolean DrawsBackgroundPicture(TCustomdxBarControl* barControl);

}  // namespace orv::dxbar_internal
