// The Office 2003 bar painter: toolbars shaded across with a two-stage gradient and rounded at
// their corners over the dock's own left-to-right shading, hot and pressed items filled with the
// state gradients inside the selection frame, dotted grips, two-line separators and the floating
// frame of three one-pixel frames. Every colour is the foundation's Office 2003 palette.

#include <algorithm>

#include "components/bars/dxBar.h"
#include "components/bars/dxBarDrawing.h"
#include "components/bars/dxBarInternal.h"
#include "components/foundation/cxGeometry.h"
#include "components/foundation/dxOffice11.h"
#include "platform/controls/Graphics.h"
#include "platform/drawing/Gdi.h"
#include "platform/windowing/User.h"

using orv::dxbar_internal::DrawsBackgroundPicture;

namespace {

// Moves each side inwards by d, so {0, 0, 10, 10} with 2 becomes {2, 2, 8, 8}. A rectangle
// narrower than 2 * d comes out inverted; callers that shrink repeatedly have to test for that.
TRect Shrunk(const TRect& r, Integer d) { return TRect{r.Left + d, r.Top + d, r.Right - d, r.Bottom - d}; }

// The result is borrowed from the palette or the system, so callers must not delete it.
HBRUSH PaletteBrush(HBRUSH brush, TColor color) {
  // The palette's brushes exist while the resources are acquired (every manager holds them);
  // a system brush stands in otherwise.
  return brush ? brush : GetSysColorBrush(COLOR_BTNFACE);
}

void FrameWithColor(HDC dc, const TRect& rect, TColor color) { FrameDCRectWithColor(dc, rect, color); }

// The colour FillTwoStageGradient paints at `position` (0-based) of a run `length` long.
TColor TwoStageColorAt(Integer length, Integer position, TColor color1, TColor color2) {
  // An empty run has no pixel to sample, and the clamp below needs length - 1 to be at least 0.
  if (length <= 0) return color1;
  // Positions outside the run take the colour of its nearer end: with a length of 20, -1 becomes 0
  // and 25 becomes 19. The frame code relies on this for pixels just outside the gradient.
  position = std::clamp(position, 0, length - 1);
  // The real fill is painted into a column one pixel wide and one pixel of it is read back, so the
  // result follows FillTwoStageGradient without repeating its arithmetic here. Each call creates
  // and frees a DC and a bitmap, which is fine for single corner pixels but costly for whole runs.
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, 1, length);
  ReleaseDC(nullptr, screen);
  HGDIOBJ old = SelectObject(dc, bitmap);
  FillTwoStageGradient(dc, TRect{0, 0, 1, length}, color1, color2, false);
  const TColor color = TColor(GetPixel(dc, 0, position));
  // The bitmap has to leave the DC first; GDI does not delete a bitmap that is still selected.
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
  return color;
}

// Gives the in-between colour for pixels beside a rounded corner, where the frame meets the dock
// or the mark.
TColor Mix(TColor a, TColor b) { return BlendColors(a, b, 50); }

// SetPixel takes plain RGB values only, so system colours are resolved first.
void Pixel(HDC dc, Integer x, Integer y, TColor color) { SetPixel(dc, x, y, COLORREF(ColorToRGB(color))); }

// The two colours of the dock gradient of a site: left sites take the first on both ends, right
// sites the second.
void DockColors(TdxDockControl* dock, TColor& c1, TColor& c2) {
  c1 = Office11DockGradientColor1;
  c2 = Office11DockGradientColor2;
  // Without a dock the two palette colours stay as they are. For a left or right site one colour
  // is copied over the other, which turns the gradient into a flat fill.
  if (!dock) return;
  if (dock->GetDockingStyle() == dsLeft) c2 = c1;
  if (dock->GetDockingStyle() == dsRight) c1 = c2;
}

// Where a menu's gradient icon band ends (client coordinates): past the owner's band, over the
// icon column of the items.
Integer MenuBandWidth(TdxBarPainter* painter, TdxBarSubMenuControl* subMenu) {
  // With items starting at 20, a band size of 18 and an icon area of 22, the width is 2 + 22 + 1 =
  // 25. DrawMenuBand adds the band size again behind it, so the coloured area ends at 43, which is
  // also 20 + 22 + 1. The maximum keeps a band size larger than the items' left edge from pulling
  // the width below the icon column.
  return std::max(0, subMenu->GetItemsRect().Left - subMenu->GetBandSize()) + painter->GetIconAreaSize(subMenu) + 1;
}

}  // namespace

Boolean TdxBarOffice11Painter::ShowsPressedState() { return !IsOffice11SchemeThemed(); }

TColor TdxBarOffice11Painter::GetEditDisabledTextColor() { return Office11DisabledTextColor; }

void TdxBarOffice11Painter::GetEditCaptionMargins(TdxBarItemControlDrawParams* params, TRect& rect) {
  TdxBarItemControl* control = params ? params->Owner : nullptr;
  auto* subMenu = control ? dynamic_cast<TdxBarSubMenuControl*>(control->GetParent()) : nullptr;
  if (!subMenu) {
    TdxBarFlatPainter::GetEditCaptionMargins(params, rect);
    return;
  }
  // The caption starts where the menu's icon band ends, whatever the item's own offset.
  rect = TRect{std::max(0, MenuBandWidth(this, subMenu) - control->GetItemRect().Left), 0, 0, 0};
}
Boolean TdxBarOffice11Painter::IsProgressSolid(TdxBarItemControlDrawParams* params) {
  TdxBarItemControl* control = params ? params->Owner : nullptr;
  auto* subMenu = control ? dynamic_cast<TdxBarSubMenuControl*>(control->GetParent()) : nullptr;
  auto* progress = dynamic_cast<TdxBarProgressControlDrawParams*>(params);
  if (!subMenu || (progress && progress->Solid)) return false;
  return MenuBandWidth(this, subMenu) != 0;
}
TColor TdxBarOffice11Painter::GetCalendarHeaderColor() { return Office11CalendarHeaderColor; }

void TdxBarOffice11Painter::DrawDropDownArrow(HDC dc, const TRect& rect, TColor color, Boolean flat, Boolean pressed,
                                              Boolean enabled, Integer direction) {
  DrawOffice11ArrowInRect(dc, rect, direction == 1, enabled, pressed);
}

void TdxBarOffice11Painter::DrawDirectionArrow(HDC dc, const TRect& rect, TColor color, Boolean flat, Boolean enabled,
                                               Boolean pressed, Integer size, Integer direction) {
  // This helper is given pressed before enabled, while DrawOffice11ArrowInRect above is given them
  // the other way round. Both are Boolean, so a swapped pair would still compile.
  DrawOffice11Arrow(dc, rect, direction == 1, size, pressed, enabled);
}
HBRUSH TdxBarOffice11Painter::GetArrowItemBrush() { return PaletteBrush(Office11ArrowItemBrush, Office11ArrowItemColor); }

TColor TdxBarOffice11Painter::GetItemTextColor(TdxBarItemControl* control, Boolean selected, Boolean flat) {
  // Only an item that is selected and not flat leaves the normal text colour; a flat selected item
  // keeps it.
  if (selected && !flat) return IsWhiteButtonFace() ? TColor(clWhite) : Office11SelectedTextColor;
  return Office11ItemTextColor;
}

void TdxBarOffice11Painter::GetDisabledTextColorPair(TdxBarItemControl* control, Boolean selected, TColor& text,
                                                     TColor& shadow, Boolean flat) {
  // Text and shadow get one colour, which leaves no contrast between them for an etched look.
  text = shadow = Office11DisabledTextColor;
}

TColor TdxBarOffice11Painter::GetFloatingCaptionColor(TCustomdxBarControl* barControl, Boolean active) {
  return Office11FloatingCaptionColor;
}
TColor TdxBarOffice11Painter::GetFloatingCaptionTextColor() { return Office11FloatingCaptionTextColor; }

TColor TdxBarOffice11Painter::GetCaptionButtonGlyphColor(TCustomdxBarControl* barControl, Integer state) {
  // Any state other than 1 and 2, the idle one included, shows the glyph in the colour of the
  // caption text.
  if (state == 1) return Office11CaptionButtonHotGlyphColor;
  if (state == 2) return Office11CaptionButtonPressedGlyphColor;
  return Office11FloatingCaptionTextColor;
}

HBRUSH TdxBarOffice11Painter::GetToolbarBrush() {
  return PaletteBrush(Office11MenuBackgroundBrush, Office11MenuBackgroundColor);
}
HBRUSH TdxBarOffice11Painter::GetToolbarBrushForBar(TCustomdxBarControl* barControl) {
  auto* toolbar = dynamic_cast<TdxBarControl*>(barControl);
  // The main menu and bars that can have a size grip stand on the plain button face instead of a
  // palette brush. A null control fails the first test and is passed on to the flat painter.
  if (barControl && (barControl->IsMainMenu() || (toolbar && toolbar->GetBar() && toolbar->GetBar()->CanHaveSizeGrip())))
    return GetSysColorBrush(COLOR_BTNFACE);
  return TdxBarFlatPainter::GetToolbarBrushForBar(barControl);
}
HBRUSH TdxBarOffice11Painter::GetQuickControlBrush(TCustomdxBarControl* barControl) {
  return PaletteBrush(Office11MenuBackgroundBrush, Office11MenuBackgroundColor);
}
void TdxBarOffice11Painter::DrawQuickCustCheck(TdxBarItemControl* control, HDC dc, Boolean checked,
                                               const TRect& checkRect, const TRect& itemRect) {
  // An unchecked entry gets no drawing at all, not even an empty box.
  if (checked) TdxBarFlatPainter::DrawQuickCustCheck(control, dc, checked, checkRect, itemRect);
}
HBRUSH TdxBarOffice11Painter::GetCheckedBrush() { return PaletteBrush(Office11CheckedBrush, Office11CheckedColor); }
HBRUSH TdxBarOffice11Painter::GetFaceBrush() {
  return PaletteBrush(Office11PressedSelectedBrush, Office11PressedSelectedColor);
}
HBRUSH TdxBarOffice11Painter::GetSelectionBrush() { return PaletteBrush(Office11SelectedBrush, Office11SelectedColor); }
HBRUSH TdxBarOffice11Painter::GetFlatToolbarBrush(TdxBarItemControl* control) {
  TCustomdxBarControl* parent = control ? control->GetParent() : nullptr;
  return parent ? parent->GetBackgroundBrush() : GetToolbarBrush();
}
HBRUSH TdxBarOffice11Painter::GetShadowBrush() { return PaletteBrush(Office11BorderBrush, Office11BorderColor); }
TColor TdxBarOffice11Painter::GetShadowColor() { return Office11SeparatorDarkColor; }

HBRUSH TdxBarOffice11Painter::GetItemBackgroundBrush(TdxBarItemControlDrawParams* params) {
  // Tested before the selection, so a disabled item gets the button face even when the keyboard
  // has selected it. Of the enabled items, an idle one takes its parent's background, and a
  // selected one the face brush while its menu is open or the selection brush otherwise.
  if (!params->Enabled) return GetSysColorBrush(COLOR_BTNFACE);
  TCustomdxBarControl* parent = params->Owner ? params->Owner->GetParent() : nullptr;
  if (!params->Selected) return parent ? parent->GetBackgroundBrush() : GetToolbarBrush();
  return params->MenuOpen ? GetFaceBrush() : GetSelectionBrush();
}

void TdxBarOffice11Painter::GetDockedBorderMargins(TCustomdxBarControl* barControl, TRect& rect) {
  auto* toolbar = dynamic_cast<TdxBarControl*>(barControl);
  // A control that is not a toolbar is measured like a top-docked one without a bar, which gives 2
  // pixels at the left and at the right.
  GetDockedBorderSizes(toolbar ? toolbar->GetBar() : nullptr, toolbar ? toolbar->GetDockingStyle() : dsTop, rect);
}

void TdxBarOffice11Painter::GetDockedBorderSizes(TdxBar* bar, TdxBarDockingStyle style, TRect& rect) {
  if (bar && bar->GetBorderStyle() != bbsSingle) {
    TdxBarFlatPainter::GetDockedBorderSizes(bar, style, rect);
    return;
  }
  // The rectangle holds the widths of the four sides, not coordinates: a bar on a left or right
  // site has 2 pixels at its top and bottom, any other bar 2 at its left and right.
  rect = style == dsLeft || style == dsRight ? TRect{0, 2, 0, 2} : TRect{2, 0, 2, 0};
}

void TdxBarOffice11Painter::DrawSelectionFrame(HDC dc, const TRect& rect) { DrawOffice11SelectionFrame(dc, rect); }

void TdxBarOffice11Painter::DrawOwnerFrame(TCustomdxBarControl* barControl, HDC dc, const TRect& rect) {
  FrameWithColor(dc, rect, Office11BorderColor);
}

// ---- Items

void TdxBarOffice11Painter::DrawGlyphFrame(TdxBarButtonLikeControlDrawParams* params, HDC dc, const TRect& rect) {
  TdxBarItemControl* control = params->Owner;
  TCustomdxBarControl* parent = control->GetParent();
  // A disabled item is selected only by the keyboard, and then looks so too.
  const Boolean hot = params->Selected;
  const Boolean pressed = params->Sunken;
  const Boolean down = params->Down;
  const Boolean inMenu = params->HostKind == hkMenu;
  // Passed on as the direction of the gradients below, so that the shading runs across the bar:
  // from left to right on a vertical one, from top to bottom otherwise.
  const Boolean vertical = params->HostKind == hkRotatedToolbar || (parent && parent->IsVertical());
  // These items leave the method after a flat fill, without any frame, even when they are pressed
  // or their menu is open. They are the items with a brush of their own and the hot menu items
  // that are not down and have no icon.
  if (control->HasOwnBkBrush() || (hot && inMenu && !down && (params->Content & ceIcon) == 0)) {
    RECT r{rect.Left, rect.Top, rect.Right, rect.Bottom};
    FillRect(dc, &r, control->GetBkBrush());
    return;
  }
  // The open drop-downs of the quick-customization windows are drawn in the item's state, not
  // joined to their popup.
  const Boolean dropDown = params->HasDropDown && !(parent && parent->IsQuickControl());
  // An open item that is also down skips the joint gradient and is filled by its state below, but
  // it still gets the joined frame at the end.
  if (dropDown && params->MenuOpen && !down) {
    DrawGradientRect(dc, rect, Office11OwnerJointColor1, Office11OwnerJointColor2, vertical);
  } else if (!inMenu && (hot || pressed || down)) {
    TColor c1, c2;
    // Items on a popup get one flat colour, expressed as a gradient between two equal colours so
    // that the same fill call serves them.
    if (parent && parent->IsPopup()) {
      c1 = c2 = pressed || down ? Office11PopupOwnerColor : Office11HotGradientColor1;
    } else if (!pressed && !down) {
      c1 = Office11HotGradientColor1;
      c2 = Office11HotGradientColor2;
    } else if (hot) {
      // The pressed pair is used in reverse here, so a hot item that is down or pressed can be
      // told from one that is merely down: the same two colours, shaded the other way.
      c1 = Office11PressedGradientColor2;
      c2 = Office11PressedGradientColor1;
    } else {
      c1 = Office11PressedGradientColor1;
      c2 = Office11PressedGradientColor2;
      // When both palette colours resolve to the same RGB value there is no shading to show, and
      // the checked colour is used instead. The comparison is made after ColorToRGB because a
      // system colour and a plain one can look alike and still differ as TColor values.
      if (ColorToRGB(c1) == ColorToRGB(c2)) c1 = c2 = Office11CheckedColor;
    }
    DrawGradientRect(dc, rect, c1, c2, vertical);
  } else {
    // Reached by menu items in whatever state and by idle toolbar items; only here does the brush
    // chosen by GetItemBackgroundBrush count.
    FillItemBackground(control, dc, hot || pressed || down, GetItemBackgroundBrush(params), rect);
  }
  auto* button = dynamic_cast<TdxBarButton*>(control->GetItem());
  // The order of these tests decides the frame. An open drop-down is joined to its popup before
  // anything else is considered. A hot toolbar item or a button whose own Down is set then gets
  // the selection frame, and other down items, including those that are not TdxBarButton, get a
  // plain highlight line. A hot menu item that is not down has no frame from here.
  if (params->MenuOpen && dropDown) {
    DrawOwnerJointAndFrame(control->GetDropDownControl(), dc, parent, control, rect);
  } else if ((hot && !inMenu) || (down && button && button->GetDown())) {
    DrawOffice11SelectionFrame(dc, rect);
  } else if (down) {
    FrameWithColor(dc, rect, Office11HighlightColor);
  }
}

void TdxBarOffice11Painter::DrawButtonEdge(TdxBarItemControl* control, HDC dc, Boolean down, Boolean selected,
                                           Integer paintType, HBRUSH brush, const TRect& rect) {
  // An idle part stands on its ground, on toolbars and in menus alike; only a down one in a menu
  // is framed dark, a selected one (and a down one on a toolbar) wears the selection frame.
  if (!selected && !down) {
    FrameItemBackground(control, dc, true, brush, rect);
  } else if (selected || paintType != hkMenu) {
    DrawOffice11SelectionFrame(dc, rect);
  } else {
    FrameWithColor(dc, rect, Office11SeparatorDarkColor);
  }
}

// ---- Toolbars

void TdxBarOffice11Painter::DrawGripDots(TCustomdxBarControl* barControl, HDC dc, Boolean horizontal,
                                         const TRect& rect) {
  DrawOffice11GripDots(dc, rect, horizontal);
}

void TdxBarOffice11Painter::DrawToolbarSeparator(TCustomdxBarControl* barControl, HDC dc, Boolean horizontal,
                                                 HBRUSH brush, const TRect& rect) {
  // The two lines cover only part of the gap, so the background is laid under them first.
  barControl->DrawBackground(dc, rect, brush, clNone);
  const Integer offset = GetSeparatorOffset();
  // The dark and the light line lie on the gap's first two rows (columns), shortened at both ends.
  if (horizontal) {
    const TRect r{rect.Left + offset, rect.Top, rect.Right - offset, rect.Bottom};
    // The light line lies one pixel further along and one pixel deeper than the dark one, which
    // makes the groove look engraved. With a gap from 0 to 100 and an offset of 0, the dark line
    // covers columns 3 to 95 and the light one 4 to 96.
    FillDCRectWithColor(dc, TRect{r.Left + 3, r.Top, r.Right - 4, r.Top + 1}, Office11SeparatorDarkColor);
    FillDCRectWithColor(dc, TRect{r.Left + 4, r.Top + 1, r.Right - 3, r.Top + 2}, Office11SeparatorLightColor);
  } else {
    const TRect r{rect.Left, rect.Top + offset, rect.Right, rect.Bottom - offset};
    FillDCRectWithColor(dc, TRect{r.Left, r.Top + 3, r.Left + 1, r.Bottom - 4}, Office11SeparatorDarkColor);
    FillDCRectWithColor(dc, TRect{r.Left + 1, r.Top + 4, r.Left + 2, r.Bottom - 3}, Office11SeparatorLightColor);
  }
}

void TdxBarOffice11Painter::DrawCaptionButtonBackground(TCustomdxBarControl* barControl, HDC dc, Integer state,
                                                        const TRect& rect) {
  // An idle button is filled with the caption's colour and so blends into the caption.
  if (state == 0) {
    FillDCRectWithColor(dc, rect, GetFloatingCaptionColor(barControl, true));
    return;
  }
  DrawOffice11SelectionFrame(dc, rect);
  // Shrinking by one leaves the frame just drawn visible. States other than 0 and 1 take the
  // second hot colour.
  FillDCRectWithColor(dc, Shrunk(rect, 1), state == 1 ? Office11HotGradientColor1 : Office11HotGradientColor2);
}

void TdxBarOffice11Painter::DrawDockBackground(TdxDockControl* dockControl, HDC dc, TColor color, HBRUSH brush,
                                               const TRect& whole, const TRect& origin, const TRect& rect) {
  if (RectIsEmpty(whole)) return;
  // The callback paints the gradient over the whole dock and not just over the part asked for, so
  // pieces repainted at different times belong to one continuous shading.
  dockControl->DrawFromBackgroundCache(dc, whole, origin, rect, [&](HDC memory, const TRect& all) {
    TColor c1, c2;
    DockColors(dockControl, c1, c2);
    DrawGradientRect(memory, all, c1, c2, true);
  });
}

void TdxBarOffice11Painter::DrawDockBackgroundUnderBar(TdxBarControl* toolbar, HDC dc, TColor color, HBRUSH brush,
                                                       const TRect& origin, const TRect& rect) {
  TdxBar* bar = toolbar->GetBar();
  // A picture of the bar, of the manager's toolbars or of the dock shows instead of the gradient.
  if (!bar || bar->GetBorderStyle() == bbsNone || toolbar->IsMainMenu() || DrawsBackgroundPicture(toolbar)) {
    // These bars have no gradient body of their own and show the ground drawn by the flat painter.
    TdxBarFlatPainter::DrawDockBackgroundUnderBar(toolbar, dc, color, brush, origin, rect);
    return;
  }
  const Boolean vertical = toolbar->IsVertical();
  // The gradient runs across the bar over the client's extent less one line at each side; along
  // the bar it covers the whole target, so the frame (its grip area too) shows the same shading
  // as the client area.
  const TRect own = vertical ? TRect{origin.Left + 1, rect.Top, origin.Right - 1, rect.Bottom}
                             : TRect{rect.Left, origin.Top + 1, rect.Right, origin.Bottom - 1};
  // The run can be larger than the target, because across the bar it keeps the client's full
  // extent. Clipping instead of shortening it gives each row the same shade however small the
  // repainted part is. For a horizontal bar with a client from 1 to 27 the run covers rows 2 to
  // 25. DrawDockedBorder computes the same run for its single pixels, so the two have to change
  // together.
  const int saved = SaveDC(dc);
  IntersectClipRect(dc, rect.Left, rect.Top, rect.Right, rect.Bottom);
  FillTwoStageGradient(dc, own, Office11ToolbarGradientColor1, Office11ToolbarGradientColor2, vertical);
  RestoreDC(dc, saved);
}

void TdxBarOffice11Painter::DrawBarBackgroundBitmap(TCustomdxBarControl* barControl, HDC dc, TColor color,
                                                    HBRUSH brush, const TRect& origin, const TRect& rect) {
  if (barControl->IsPopup() || DrawsBackgroundPicture(barControl)) {
    TdxBarFlatPainter::DrawBarBackgroundBitmap(barControl, dc, color, brush, origin, rect);
    return;
  }
  const int saved = SaveDC(dc);
  IntersectClipRect(dc, rect.Left, rect.Top, rect.Right, rect.Bottom);
  // The gradient is spread over the origin and clipped to the target, so a partial repaint does
  // not restart the shading.
  DrawGradientRect(dc, origin, Office11ToolbarGradientColor1, Office11ToolbarGradientColor2, false);
  RestoreDC(dc, saved);
}

// Paints the frame around the client area and, for a bar with a single border, returns the client
// area in `rect`. The given rectangle must start at 0, 0, since the client's corner is taken from
// the border widths alone. The edges are filled in pieces with the dock's or the toolbar's ground,
// and the corners are then rounded with single blended pixels. Both fills use the client as their
// origin, which lines their shading up with what the client area shows.
void TdxBarOffice11Painter::DrawDockedBorder(TdxBarControl* toolbar, HDC dc, HBRUSH brush, TRect& rect) {
  TdxBar* bar = toolbar->GetBar();
  TdxDockControl* dock = toolbar->GetDockControl();
  const Boolean vertical = toolbar->IsVertical();
  TRect borders;
  toolbar->GetBorders(borders);
  const TRect window = rect;
  const TRect client{borders.Left, borders.Top, window.Right - borders.Right, window.Bottom - borders.Bottom};
  auto dockFill = [&](const TRect& r) {
    // The qualified call goes past this class's override, which would paint the toolbar gradient
    // where the dock has to show.
    if (!RectIsEmpty(r)) TdxBarFlatPainter::DrawDockBackgroundUnderBar(toolbar, dc, clNone, brush, client, r);
  };
  auto toolbarFill = [&](const TRect& r) {
    if (!RectIsEmpty(r)) DrawDockBackgroundUnderBar(toolbar, dc, clNone, brush, client, r);
  };
  // A movable bar shows its grip dots in the grip area its layout leaves, whatever its frame.
  auto gripDots = [&]() {
    if (!toolbar->CanMove()) return;
    const TRect inner = Shrunk(window, 2);
    // The dots begin behind the grip indent and keep 3 pixels from the inner long edges. In a
    // horizontal window 26 pixels high the inner rectangle runs from 2 to 24, so the dots lie
    // between rows 5 and 21.
    const Integer start = (vertical ? inner.Top : inner.Left) + GetGripIndent();
    const TRect grip = vertical ? TRect{inner.Left + 3, start, inner.Right - 3, start + GetGripWidth()}
                                : TRect{start, inner.Top + 3, start + GetGripWidth(), inner.Bottom - 3};
    DrawGripDots(toolbar, dc, !vertical, grip);
  };
  if (toolbar->IsMainMenu() || !bar || bar->GetBorderStyle() != bbsSingle) {
    // Only strips of the dock along both long edges.
    if (toolbar->IsMainMenu()) {
      if (vertical) {
        dockFill(TRect{window.Left, window.Top, window.Left + 2, window.Bottom});
        dockFill(TRect{window.Right - 2, window.Top, window.Right, window.Bottom});
      } else {
        dockFill(TRect{window.Left, window.Top, window.Right, window.Top + 2});
        dockFill(TRect{window.Left, window.Bottom - 2, window.Right, window.Bottom});
      }
      gripDots();
    }
    // On this path `rect` still holds the whole window, not the client area.
    return;
  }
  // The dock's colour at a position along the toolbar (the dock shades left to right).
  POINT inDock{0, 0};
  // Finds where the toolbar's client corner lies inside the dock. If either window has no handle
  // yet, the offset stays 0.
  if (dock && toolbar->HandleAllocated() && dock->HandleAllocated())
    MapWindowPoints(toolbar->GetHandle(), dock->GetHandle(), &inDock, 1);
  TColor d1, d2;
  DockColors(dock, d1, d2);
  // The width is kept at 1 or more, so the gradient has an extent even for a missing or collapsed
  // dock.
  const TRect dockRect{0, 0, dock ? std::max(dock->GetClientWidth(), 1) : 1, 1};
  // Frame coordinates count from the window's corner, but the mapped point is the client's corner,
  // so the left border is taken off. If the client starts at 42 in the dock and the left border is
  // 2, frame column 0 lies at dock column 40.
  const Integer clientX = inDock.X - client.Left;
  auto D = [&](Integer x) { return GetGradientColorAtPos(dockRect, clientX + x, d1, d2, true); };
  // The toolbar gradient's colour at a row (horizontal toolbars) or column (vertical ones).
  const Integer runStart = vertical ? client.Left + 1 : client.Top + 1;
  // The run is the client extent less one line at each side, as in DrawDockBackgroundUnderBar. A
  // client from 1 to 27 gives a start of 2 and a length of 24. If the two differed, the blended
  // corner pixels would not match the fill beside them.
  const Integer runLength = vertical ? client.Width() - 2 : client.Height() - 2;
  auto G = [&](Integer p) {
    return TwoStageColorAt(runLength, p - runStart, Office11ToolbarGradientColor1, Office11ToolbarGradientColor2);
  };
  // The state is used as an index into the mark palettes, so it is held within 0 to 2.
  const Integer state = std::clamp(toolbar->GetMarkState(), 0, 2);
  const TColor ML = Office11MarkLightColors[state];
  const TColor M1 = Office11MarkGradientColors1[state];
  const TColor M2 = Office11MarkGradientColors2[state];
  // The mark closes the toolbar's far end with its gradient.
  const Integer markArea = toolbar->GetMarkAreaSize();
  // Fills along the bar stop short of the far end by the mark's area, and the mark's size places
  // the tab itself. With no area the far corners are drawn in the toolbar's own colours.
  const Boolean hasMark = markArea > 0;
  const Integer mark = GetMarkSize(toolbar);
  auto markGradient = [&](const TRect& whole, const TRect* parts, Boolean horizontalRun) {
    const int clip = SaveDC(dc);
    // The four parts are joined into one clip region and a single gradient is painted through it,
    // so the separate edge pieces show matching shades of the same tab. The loop reads exactly
    // four rectangles, which each caller's array has to supply.
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    for (Integer i = 0; i < 4; ++i) {
      HRGN part = CreateRectRgn(parts[i].Left, parts[i].Top, parts[i].Right, parts[i].Bottom);
      CombineRgn(region, region, part, RGN_OR);
      DeleteObject(part);
    }
    // RGN_AND keeps the clipping already set on the DC. The DC takes a copy of the region, so the
    // region can be deleted at once.
    ExtSelectClipRgn(dc, region, RGN_AND);
    DeleteObject(region);
    FillTwoStageGradient(dc, whole, M1, M2, horizontalRun);
    RestoreDC(dc, clip);
  };
  const TColor Cc = Office11ToolbarCornerColor;
  const Integer L = window.Left, T = window.Top, R = window.Right, B = window.Bottom;
  const int saved = SaveDC(dc);
  if (!vertical) {
    dockFill(TRect{L, T, L + 2, B});
    dockFill(TRect{L + 2, T, R, T + 1});
    // The dock keeps two columns before the bar and one row above it, so in a window at 0, 0 the
    // visible body starts at 2, 1. The positions at the near end count from this point and those
    // at the far end from R and B.
    const Integer l = L + 2, t = T + 1;
    dockFill(TRect{l, B - 2, l + 1, B - 1});
    dockFill(TRect{l + 1, B - 1, l + 2, B});
    toolbarFill(TRect{l, t + 2, l + 1, B - 3});
    // The bottom left corner is one solid pixel in the corner colour with two neighbours blended
    // halfway into the dock, which softens the step of the rounding.
    Pixel(dc, l + 1, B - 3, Cc);
    Pixel(dc, l, B - 3, Mix(D(l), Cc));
    Pixel(dc, l + 1, B - 2, Mix(D(l), Cc));
    // The top left corner has no solid pixel; both of its pixels mix the dock with the toolbar
    // shade of row t + 1.
    Pixel(dc, l, t + 1, Mix(D(l), G(t + 1)));
    Pixel(dc, l + 1, t, Mix(D(l), G(t + 1)));
    // Top edge.
    toolbarFill(TRect{l + 2, t, R - 2 - markArea, t + 1});
    if (hasMark) {
      // Two light pixels form the upper corners of the tab. The blends next to them lead over to
      // the toolbar on one side and to the dock on the other.
      Pixel(dc, R - mark - 1, t, ML);
      Pixel(dc, R - 2, t + 1, ML);
      Pixel(dc, R - mark - 2, t, Mix(ML, G(t + 1)));
      Pixel(dc, R - 2, t, Mix(ML, D(R)));
      Pixel(dc, R - 1, t + 1, Mix(ML, D(R)));
    } else {
      Pixel(dc, R - 2, t, Mix(D(R), G(t + 1)));
      Pixel(dc, R - 1, t + 1, Mix(D(R), G(t + 1)));
    }
    // End edge: the mark's gradient, or the toolbar's.
    if (hasMark) {
      // These are the tab's pieces within the frame: the top edge, the right edge and two rows at
      // the bottom. The gradient is still spread over the tab's full height, and the inside of the
      // tab is left to DrawMarkBackground.
      const TRect parts[] = {TRect{R - mark, t, R - 2, t + 1}, TRect{R - 2, t + 2, R, B - 2},
                             TRect{R - mark - 1, B - 1, R - 2, B}, TRect{R - mark, B - 2, R - 1, B - 1}};
      markGradient(TRect{R - mark - 1, t, R, B}, parts, false);
      Pixel(dc, R - 1, B - 2, Mix(M2, D(R)));
      Pixel(dc, R - 2, B - 1, Mix(M2, D(R)));
    } else {
      toolbarFill(TRect{R - 2, t + 1, R - 1, B - 2});
      // This column also covers row B - 2 at the far edge, where the corner blend is set further
      // down, so the fill has to come before that pixel.
      toolbarFill(TRect{R - 1, t + 2, R, B - 1});
    }
    // Bottom edge and its shadow line, which stops short of the mark.
    toolbarFill(TRect{l + 2, B - 2, R - 2 - markArea, B - 1});
    if (hasMark) {
      Pixel(dc, R - mark - 2, B - 1, Mix(M2, Cc));
      Pixel(dc, R - mark - 1, B - 2, Mix(M2, Cc));
      Pixel(dc, R - mark - 2, B - 2, Cc);
      // In a window 200 wide with a mark of 12, the line covers columns 4 to 185 and leaves the
      // next one to the blended pixel at the tab's foot.
      FillDCRectWithColor(dc, TRect{l + 2, B - 1, R - mark - 2, B}, Office11ToolbarShadowLineColor);
    } else {
      Pixel(dc, R - 2, B - 1, Mix(Cc, D(R)));
      Pixel(dc, R - 1, B - 2, Mix(Cc, D(R)));
      Pixel(dc, R - 2, B - 2, Cc);
      FillDCRectWithColor(dc, TRect{l + 2, B - 1, R - 2, B}, Office11ToolbarShadowLineColor);
    }
    // The outermost pixel of each corner is left out by the fills above and shows the dock, which
    // completes the rounding.
    dockFill(TRect{l, t, l + 1, t + 1});
    dockFill(TRect{R - 1, t, R, t + 1});
    dockFill(TRect{l, B - 1, l + 1, B});
    dockFill(TRect{R - 1, B - 1, R, B});
  } else {
    // The same frame turned by a quarter: two rows of dock above, one column at the left, the mark
    // at the bottom and the shadow line at the right. D is still asked by column, because the dock
    // shades from left to right whichever way the bar lies, while G now takes a column as well.
    dockFill(TRect{L, T, R, T + 2});
    dockFill(TRect{L, T + 2, L + 1, B});
    const Integer l = L + 1, t = T + 2;
    toolbarFill(TRect{l, t + 2, l + 1, B - 2 - markArea});
    toolbarFill(TRect{l + 2, t, R - 2, t + 1});
    Pixel(dc, R - 2, t + 1, Cc);
    Pixel(dc, R - 2, t, Mix(D(l), Cc));
    Pixel(dc, R - 1, t + 1, Mix(D(l), Cc));
    Pixel(dc, l, t + 1, Mix(D(l), G(l)));
    Pixel(dc, l + 1, t, Mix(D(l), G(l)));
    if (hasMark) {
      Pixel(dc, l, B - mark - 2, Mix(ML, G(l + 1)));
      Pixel(dc, l, B - mark - 1, ML);
      Pixel(dc, l + 1, B - 2, ML);
      Pixel(dc, l, B - 2, Mix(ML, D(l)));
      Pixel(dc, l + 1, B - 1, Mix(ML, D(l)));
    } else {
      Pixel(dc, l, B - 2, Mix(D(l), G(l + 1)));
      Pixel(dc, l + 1, B - 1, Mix(D(l), G(l + 1)));
    }
    toolbarFill(TRect{R - 2, t + 2, R - 1, B - 2 - markArea});
    if (hasMark) {
      const TRect parts[] = {TRect{l, B - mark, l + 1, B - 2}, TRect{l + 2, B - 2, R - 2, B},
                             TRect{R - 2, B - mark, R - 1, B - 1}, TRect{R - 1, B - mark - 1, R, B - 2}};
      // The gradient runs from left to right here, across the bar as in the horizontal case.
      markGradient(TRect{l, B - mark - 1, R, B}, parts, true);
      Pixel(dc, R - 1, B - 2, Mix(M2, D(R)));
      Pixel(dc, R - 2, B - 1, Mix(M2, D(R)));
      Pixel(dc, R - 2, B - mark - 1, Mix(M2, Cc));
      Pixel(dc, R - 1, B - mark - 2, Mix(M2, Cc));
      Pixel(dc, R - 2, B - mark - 2, Cc);
      FillDCRectWithColor(dc, TRect{R - 1, t + 2, R, B - mark - 2}, Office11ToolbarShadowLineColor);
    } else {
      // This row reaches under the pixel at R - 2, B - 1, which is blended afterwards; setting the
      // pixel first would lose it.
      toolbarFill(TRect{l + 2, B - 1, R - 1, B});
      toolbarFill(TRect{l + 1, B - 2, R - 2, B - 1});
      Pixel(dc, R - 2, B - 1, Mix(Cc, D(R)));
      Pixel(dc, R - 1, B - 2, Mix(Cc, D(R)));
      Pixel(dc, R - 2, B - 2, Cc);
      FillDCRectWithColor(dc, TRect{R - 1, t + 2, R, B - 2}, Office11ToolbarShadowLineColor);
    }
    dockFill(TRect{l, t, l + 1, t + 1});
    dockFill(TRect{R - 1, t, R, t + 1});
    dockFill(TRect{l, B - 1, l + 1, B});
    dockFill(TRect{R - 1, B - 1, R, B});
  }
  RestoreDC(dc, saved);
  // The dots come last, since the fills of the frame would otherwise cover them.
  gripDots();
  rect = client;
}

void TdxBarOffice11Painter::InvalidateMark(TdxBarControl* toolbar) {
  TdxBarFlatPainter::InvalidateMark(toolbar);
  // The docked mark spans the frame, which shows its state too.
  if (toolbar->GetDockingStyle() != dsNone) toolbar->RepaintFrame();
}

void TdxBarOffice11Painter::DrawFloatingBorder(TdxBarControl* toolbar, HDC dc, HBRUSH brush, const TRect& rect,
                                               const TRect& clientRect) {
  if (toolbar->IsPopup()) {
    FrameWithColor(dc, rect, Office11BorderColor);
    // Fills the rest of the border with one-pixel frames, moving inwards until the client area is
    // reached. With the client 3 pixels in, the coloured frame lies at 0 and the brush frames at 1
    // and 2. Only the left sides are compared, so the border is taken to be equally wide all
    // round; the test for an empty rectangle ends the loop for tiny windows.
    for (TRect r = Shrunk(rect, 1); r.Left < clientRect.Left && !RectIsEmpty(r); r = Shrunk(r, 1)) {
      RECT f{r.Left, r.Top, r.Right, r.Bottom};
      FrameRect(dc, &f, brush);
    }
    return;
  }
  FrameWithColor(dc, rect, Office11FloatingBorderColor);
  FrameWithColor(dc, Shrunk(rect, 1), Office11FloatingBorderColor);
  FrameWithColor(dc, Shrunk(rect, 2), Office11FloatingInnerBorderColor);
  Pixel(dc, rect.Left, rect.Top, Office11FloatingBorderColor);
  Pixel(dc, rect.Right - 1, rect.Top, Office11FloatingBorderColor);
  Pixel(dc, rect.Left, rect.Bottom - 1, Office11FloatingBorderColor);
  Pixel(dc, rect.Right - 1, rect.Bottom - 1, Office11FloatingBorderColor);
}

void TdxBarOffice11Painter::DrawFloatingCaption(TdxBarControl* toolbar, HDC dc, HBRUSH brush, const TRect& captionRect,
                                                TRect textRect) {
  // The brush passed in gives way to a temporary one in the floating border colour, which is owned
  // here and deleted once the base has drawn with it.
  HBRUSH border = CreateSolidBrush(COLORREF(ColorToRGB(Office11FloatingBorderColor)));
  TdxBarFlatPainter::DrawFloatingCaption(toolbar, dc, border, captionRect, textRect);
  DeleteObject(border);
}

// ---- Popups and menus

namespace {

// Paints `rect` clipped, with the band gradient from x = 0 to `width` and the band's extra width
// in the second colour.
void FillBandRows(HDC dc, const TRect& rect, Integer width, Integer extra, TColor c1, TColor c2) {
  const Integer right = std::min(width, rect.Right);
  // The gradient starts at 0 even if the repainted part starts further right, so the shading does
  // not depend on what is being repainted. For a part starting at 10 and a width of 25 it still
  // spans 0 to 25, and the caller's clipping hides the first 10 columns. Nothing is drawn when the
  // part lies wholly past the band.
  if (right > rect.Left) FillTwoStageGradient(dc, TRect{0, rect.Top, width, rect.Bottom}, c1, c2, true);
  if (extra > 0) FillDCRectWithColor(dc, TRect{width, rect.Top, width + extra, rect.Bottom}, c2);
}

}  // namespace

void TdxBarOffice11Painter::DrawOwnerJoint(TCustomdxBarControl* popup, HDC dc, TdxBarItemControl* control,
                                           const TRect& joint, const TRect& popupRect) {
  // As in DrawGlyphFrame, items of the quick-customization windows are not joined to their popup;
  // they go to the flat painter, like items that are neither sub items nor buttons.
  const Boolean dropDown = (dynamic_cast<TdxBarSubItemControl*>(control) || dynamic_cast<TdxBarButtonControl*>(control)) &&
                           !(control->GetParent() && control->GetParent()->IsQuickControl());
  if (!dropDown) {
    TdxBarFlatPainter::DrawOwnerJoint(popup, dc, control, joint, popupRect);
    return;
  }
  // The joint continues the open item's gradient where it meets the popup.
  const Boolean beyond = joint.Width() >= joint.Height() ? joint.Top >= (popupRect.Top + popupRect.Bottom) / 2
                                                         : joint.Left >= (popupRect.Left + popupRect.Right) / 2;
  // A wide joint is judged by its row and a tall one by its column, against the middle of the
  // popup rectangle. With rows from 0 to 200, a wide joint at row 0 takes the first colour and one
  // at row 199 the second.
  FillDCRectWithColor(dc, joint, beyond ? Office11OwnerJointColor2 : Office11OwnerJointColor1);
}

HBRUSH TdxBarOffice11Painter::GetOwnerLinkBrush(TdxBarManager* manager) {
  return PaletteBrush(Office11PopupOwnerBrush, Office11PopupOwnerColor);
}

void TdxBarOffice11Painter::FillOwnerLinkArea(TCustomdxBarControl* barControl, HDC dc) {
  const TRect joint = OwnerJointWindowRect(barControl);
  // An empty rectangle means there is no joint to paint, and the border then stays closed.
  if (!RectIsEmpty(joint)) FillDCRectWithColor(dc, joint, Office11MenuBackgroundColor);
}

Boolean TdxBarOffice11Painter::HasShadow(TCustomdxBarControl* barControl) {
  return barControl && barControl->IsPopupStyle();
}

void TdxBarOffice11Painter::CalcMenuMetrics(TcxCanvas* canvas, Integer textHeight, Integer& markSize,
                                            Integer& arrowWidth) {
  TdxBarFlatPainter::CalcMenuMetrics(canvas, textHeight, markSize, arrowWidth);
  if (Office11SubMenuExpandBitmap) {
    BITMAP info{};
    // The mark is sized by the palette's bitmap with two pixels added, so a bitmap 9 high gives
    // 11. Without the bitmap, or if it cannot be queried, the base's value stays.
    if (GetObject(Office11SubMenuExpandBitmap, sizeof(info), &info)) markSize = info.bmHeight + 2;
  }
}

void TdxBarOffice11Painter::DrawDetachCaptionGrip(TdxBarSubMenuControl* subMenu, HDC dc, Boolean hot,
                                                  const TRect& rect) {
  // The palette's double chevron (its magenta ground left out), centred in a square as high as
  // the rectangle less a pixel above and below.
  BITMAP info{};
  // Without a usable bitmap there are no dimensions to centre, so the flat painter draws its own
  // grip.
  if (!Office11SubMenuExpandBitmap || !GetObject(Office11SubMenuExpandBitmap, sizeof(info), &info)) {
    TdxBarFlatPainter::DrawDetachCaptionGrip(subMenu, dc, hot, rect);
    return;
  }
  // In a rectangle 100 wide and 18 high the square has a side of 16 and starts at 42, 1. A bitmap
  // of 8 by 8 then lands at 46, 5.
  const Integer side = rect.Height() - 2;
  const Integer squareLeft = (rect.Left + rect.Right - side) / 2;
  const Integer squareTop = rect.Top + 1;
  const Integer x = squareLeft + (side - info.bmWidth) / 2;
  const Integer y = squareTop + (side - info.bmHeight) / 2;
  HDC memory = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(memory, Office11SubMenuExpandBitmap);
  TransparentBlt(dc, x, y, info.bmWidth, info.bmHeight, memory, 0, 0, info.bmWidth, info.bmHeight, RGB(255, 0, 255));
  // The bitmap belongs to the palette and can be selected into only one DC at a time, so it is
  // released before the memory DC goes.
  SelectObject(memory, old);
  DeleteDC(memory);
}

Integer TdxBarOffice11Painter::GetDetachCaptionHeight(TdxBarSubMenuControl* subMenu) {
  // The caption size plus 5 (the base adds 3).
  return TdxBarPainter::GetDetachCaptionHeight(subMenu) + 2;
}

void TdxBarOffice11Painter::DeflateDetachCaptionRect(TdxBarSubMenuControl* subMenu, TRect& rect) {
  rect = TRect{rect.Left + 2, rect.Top + 4, rect.Right - 2, rect.Bottom - 4};
}

HBRUSH TdxBarOffice11Painter::GetMenuBrush(TCustomdxBarControl* barControl) {
  return PaletteBrush(Office11MenuBackgroundBrush, Office11MenuBackgroundColor);
}

void TdxBarOffice11Painter::DrawMenuItemBackground(TdxBarItemControlDrawParams* params, const TRect& rect) {
  TdxBarItemControl* control = params->Owner;
  TCustomdxBarControl* parent = control->GetParent();
  HDC dc = params->Canvas->GetHandle();
  // Without a parent the icon area is as wide as the row is high, which makes it a square.
  const Integer iconArea = parent ? GetIconAreaSize(parent) : rect.Height();
  TRect iconRect;
  CalcMenuIconRect(rect, iconArea, iconRect);
  // A disabled item the keyboard stands on shows the selection too (the mouse selects none).
  const Boolean selected = params->Selected;
  HBRUSH background = parent ? parent->GetBackgroundBrush() : GetMenuBrush(nullptr);
  if (selected) {
    // Only the frame is drawn here; the interior is filled further down, one pixel in, so it does
    // not cover the frame.
    DrawSelectionFrame(dc, rect);
  } else {
    // The ring is the menu's own background: the band over the icon column, the menu right of it.
    const Integer split = std::min(rect.Left + iconArea + 1, rect.Right);
    // Each strip lies wholly on one side of the split, so none of them spans both grounds. An item
    // at 2 with an icon area of 22 splits at 25, the same extra pixel that MenuBandWidth counts.
    // In an item narrower than that, the split stops at its right edge and the strips beyond it
    // have no width.
    FillItemBackground(control, dc, false, background, TRect{rect.Left, rect.Top, split, rect.Top + 1});
    FillItemBackground(control, dc, false, background, TRect{rect.Left, rect.Bottom - 1, split, rect.Bottom});
    FillItemBackground(control, dc, false, background, TRect{rect.Left, rect.Top, rect.Left + 1, rect.Bottom});
    FillItemBackground(control, dc, false, background, TRect{split, rect.Top, rect.Right, rect.Top + 1});
    FillItemBackground(control, dc, false, background, TRect{split, rect.Bottom - 1, rect.Right, rect.Bottom});
    FillItemBackground(control, dc, false, background, TRect{rect.Right - 1, rect.Top, rect.Right, rect.Bottom});
  }
  const TRect inner = Shrunk(rect, 1);
  FillItemBackground(control, dc, selected, selected ? GetSelectionBrush() : background, inner);
  auto* button = dynamic_cast<TdxBarButtonLikeControlDrawParams*>(params);
  Integer index;
  TCustomImageList* images;
  TBitmap* glyph;
  // Only a down item without a picture gets the boxed check mark. The image outputs are not read
  // afterwards; the call is made for its result alone.
  if (button && button->Down && !control->GetImageSource(params->SizeMode, index, images, glyph)) {
    // The box is the largest square that fits the icon area, centred in it: in an area of 24 by 20
    // it has a side of 20 and starts 2 pixels from the left.
    const Integer side = std::min(iconRect.Width(), iconRect.Height());
    const Integer l = iconRect.Left + (iconRect.Width() - side) / 2, t = iconRect.Top + (iconRect.Height() - side) / 2;
    const TRect frame{l, t, l + side, t + side};
    // The ground is laid inside the frame first and the check mark comes last, on top of both.
    FillDCRectWithColor(dc, Shrunk(frame, 1), selected ? Office11PressedSelectedColor : Office11CheckedColor);
    DrawOffice11SelectionFrame(dc, frame);
    DrawCheckMarkCentered(control, dc, true, hkMenu, frame);
  }
}

void TdxBarOffice11Painter::DrawMenuBand(TdxBarSubMenuControl* subMenu, TcxCanvas* canvas, TColor color, HBRUSH brush,
                                         const TRect& rect) {
  if (!subMenu || !HasMenuBand()) {
    TdxBarFlatPainter::DrawMenuBand(subMenu, canvas, color, brush, rect);
    return;
  }
  HDC dc = canvas->GetHandle();
  HRGN saved = nullptr;
  Boolean had = false;
  // The clipping set from here on is undone at the end of the method, so a return added in between
  // would have to restore it too.
  SaveClipRegion(dc, saved, had);
  IntersectClipRect(dc, rect.Left, rect.Top, rect.Right, rect.Bottom);
  // The band runs from the client edge over the icon column of the items.
  const Integer extra = subMenu->GetBandSize();
  const Integer width = MenuBandWidth(this, subMenu);
  FillBandRows(dc, rect, width, extra, Office11MenuBandColor1, Office11MenuBandColor2);
  // Rarely used items shown after expanding have the darker band.
  for (Integer i = 0; i < subMenu->GetViewInfoCount(); ++i) {
    TdxBarItemControl* control = subMenu->GetViewInfoControl(i);
    // The darker rows are painted over the normal band, so this pass has to follow the full fill.
    if (!subMenu->IsNonRecent(control)) continue;
    const TRect r = control->GetItemRect();
    // The item's rows are cut to the part being repainted. For a part from 0 to 50 and an item
    // from 60 to 80 this gives 60 to 50, which the next test discards.
    const TRect rows{rect.Left, std::max(rect.Top, r.Top), rect.Right, std::min(rect.Bottom, r.Bottom)};
    if (rows.Bottom > rows.Top) FillBandRows(dc, rows, width, extra, Office11NonRecentBandColor1, Office11NonRecentBandColor2);
  }
  if (rect.Right > width + extra) {
    // The menu's own ground begins where the band and its extra width end. With a width of 25 and
    // an extra of 18 that is column 43, or the left edge of the repainted part if it lies further
    // right.
    RECT r{std::max(rect.Left, width + extra), rect.Top, rect.Right, rect.Bottom};
    FillRect(dc, &r, brush ? brush : GetMenuBrush(subMenu));
  }
  RestoreClipRegion(dc, saved, had);
}

void TdxBarOffice11Painter::DrawMenuFrame(TdxBarSubMenuControl* subMenu, HDC dc, const TRect& rect) {
  FrameWithColor(dc, rect, Office11BorderColor);
  // Has to follow the frame, because it paints over the stretch of border where the menu meets its
  // owner.
  FillOwnerLinkArea(subMenu, dc);
  if (!subMenu || !subMenu->IsDetachCaptionVisible()) return;
  HBRUSH menu = GetMenuBrush(subMenu);
  const TRect inner = Shrunk(rect, 1);
  // The caption area is the whole caption height of the top border (the caption and its 5 rows).
  const TRect caption{inner.Left, inner.Top, inner.Right, inner.Top + GetDetachCaptionHeight(subMenu)};
  RECT f{caption.Left, caption.Top, caption.Right, caption.Bottom};
  FrameRect(dc, &f, menu);
  RECT top{caption.Left, caption.Top, caption.Right, caption.Top + 2};
  FillRect(dc, &top, menu);
  RECT bottom{caption.Left, caption.Bottom - 1, caption.Right, caption.Bottom};
  FillRect(dc, &bottom, menu);
  // With the border at row 0 and a caption height of 12, the caption takes rows 1 to 12. Rows 1, 2
  // and 12 keep the menu's colour, and the grip area fills rows 3 to 11.
  FillMenuArea(subMenu, dc, TRect{caption.Left + 1, caption.Top + 2, caption.Right - 1, caption.Bottom - 1});
}

void TdxBarOffice11Painter::DrawMenuClientFrame(TdxBarSubMenuControl* subMenu, HDC dc, HBRUSH brush,
                                                const TRect& rect) {
  if (RectIsEmpty(rect)) return;
  HBRUSH menu = GetMenuBrush(subMenu);
  RECT r{rect.Left, rect.Top, rect.Right, rect.Bottom};
  FrameRect(dc, &r, menu);
  if (!HasMenuBand()) return;
  // Recolours the left line so that the band reaches the edge of the client frame. The first and
  // last rows are left in the menu's colour.
  FillDCRectWithColor(dc, TRect{rect.Left, rect.Top + 1, rect.Left + 1, rect.Bottom - 1}, Office11MenuBandColor1);
}

void TdxBarOffice11Painter::FillMenuArea(TdxBarSubMenuControl* subMenu, HDC dc, const TRect& rect) {
  const Boolean hot = subMenu && subMenu->IsDetachCaptionSelected();
  // The hot caption is framed and filled one pixel in, the idle one is filled to its edges; a null
  // menu counts as idle.
  if (hot) {
    DrawOffice11SelectionFrame(dc, rect);
    FillDCRectWithColor(dc, Shrunk(rect, 1), Office11SelectedColor);
  } else {
    FillDCRectWithColor(dc, rect, Office11MenuAreaColor);
  }
  // The dots take the middle half of the width: in an area from 0 to 100 they lie between 25 and
  // 75.
  const Integer dx = rect.Width() / 4;
  const Integer dy = hot ? 1 : 2;
  DrawGripDots(subMenu, dc, false, TRect{rect.Left + dx, rect.Top + dy, rect.Right - dx, rect.Bottom - dy});
}

// ---- The "More Buttons" mark: a gradient tab at the toolbar's far end

void TdxBarOffice11Painter::GetMarkRectForBar(TdxBarControl* toolbar, TRect& rect) {
  inherited::GetMarkRectForBar(toolbar, rect);
  TdxBar* bar = toolbar->GetBar();
  // These marks have no rounded frame to reach into and keep the inherited rectangle.
  // DrawMarkGlyphs places its glyphs differently for borderless bars and the main menu.
  if (toolbar->GetDockingStyle() == dsNone || !bar || bar->GetBorderStyle() == bbsNone || toolbar->IsMainMenu())
    return;
  // The tab reaches into the rounded frame.
  if (toolbar->IsVertical()) {
    rect.Left -= 1;
    rect.Right += 1;
    rect.Bottom += 2;
  } else {
    // The edge facing the buttons does not move. A mark of 180, 1, 198, 24 becomes 180, 0, 200,
    // 25.
    rect.Top -= 1;
    rect.Right += 2;
    rect.Bottom += 1;
  }
}

void TdxBarOffice11Painter::DrawMarkBackground(TdxBarControl* toolbar, HDC dc, HBRUSH brush, Integer state,
                                               const TRect& rect) {
  // Keeps the state within the range used to index the two mark palettes.
  state = std::clamp(state, 0, 2);
  TdxBar* bar = toolbar->GetBar();
  const Boolean vertical = toolbar->IsVertical();
  TRect r = rect;
  if (bar && bar->GetBorderStyle() != bbsNone && !toolbar->IsMainMenu()) {
    // The tab starts two pixels into the mark, past a strip of the toolbar's own background.
    const TRect before = vertical ? TRect{r.Left, r.Top, r.Right, r.Top + 2} : TRect{r.Left, r.Top, r.Left + 2, r.Bottom};
    // The tab does not cover this strip, so it is filled separately with the toolbar's ground.
    toolbar->DrawBackground(dc, before, toolbar->GetBackgroundBrush(), clNone);
    if (vertical) {
      r.Top += 2;
      r.Right += 2;
    } else {
      r.Left += 2;
      // The run is made two pixels longer across the bar, so the shade at the mark's edge is not
      // yet the last one. The frame's pieces of the tab in DrawDockedBorder are likewise shaded as
      // far as the window's edge.
      r.Bottom += 2;
    }
  }
  FillTwoStageGradient(dc, r, Office11MarkGradientColors1[state], Office11MarkGradientColors2[state], vertical);
}

void TdxBarOffice11Painter::DrawMarkGlyphs(TdxBarControl* toolbar, HDC dc, const TRect& rect) {
  TdxBar* bar = toolbar->GetBar();
  // On borderless bars, on the main menu and without a bar, both the arrow and the chevrons are
  // moved 2 pixels in from their ends of the mark.
  const Integer offset = !bar || bar->GetBorderStyle() == bbsNone || toolbar->IsMainMenu() ? 2 : 0;
  const Boolean vertical = toolbar->IsVertical();
  auto glyphs = [&](Integer dx, Integer dy, TColor color) {
    // The arrow needs the consent of both the painter and the bar. The chevrons below do not
    // depend on it.
    if (AllowsQuickCustomizing() && bar && bar->GetAllowQuickCustomizing()) {
      // The arrow at the far end: pointing down on horizontal toolbars, left on vertical ones.
      if (!vertical) {
        const Integer x = (rect.Left + rect.Right - 5) / 2 + dx, y = rect.Bottom - 9 - offset + dy;
        // In a mark from 0 to 12 with its bottom at 26 and no offset, the corners are 3, 17 and 7,
        // 17 with the tip at 5, 19: five pixels wide and three rows deep.
        const TPoint points[] = {{x, y}, {x + 4, y}, {x + 2, y + 2}};
        FillPolygonWithColors(dc, points, 3, color, color);
      } else {
        const Integer x = rect.Right - 8 - offset + dx, y = (rect.Top + rect.Bottom - 5) / 2 + dy;
        const TPoint points[] = {{x + 2, y}, {x + 2, y + 4}, {x, y + 2}};
        FillPolygonWithColors(dc, points, 3, color, color);
      }
    }
    // Leaves only the lambda, so the second pass with the other colour still runs.
    if (!toolbar->IsTruncated()) return;
    // Two chevrons near the mark's start.
    HPEN pen = CreatePen(PS_SOLID, 1, COLORREF(ColorToRGB(color)));
    HGDIOBJ old = SelectObject(dc, pen);
    // The outer loop places two chevrons 4 pixels apart, and the inner one draws each twice, one
    // pixel further along, to make it two pixels thick. In a mark from 0 to 12 the strokes of a
    // horizontal toolbar start at columns 2, 3, 6 and 7.
    for (Integer k = 0; k < 2; ++k)
      for (Integer i = 0; i < 2; ++i) {
        POINT points[3];
        if (!vertical) {
          const Integer x = (rect.Left + rect.Right - 7) / 2 + 4 * k + i + dx, y = rect.Top + 4 + offset + dy;
          points[0] = POINT{x, y};
          points[1] = POINT{x + 2, y + 2};
          // Polyline does not paint its final point, so the stroke is carried one step further;
          // the last pixel shown is x, y + 4, level with the start.
          points[2] = POINT{x - 1, y + 5};
        } else {
          const Integer x = rect.Left + 4 + offset + dx, y = (rect.Top + rect.Bottom - 7) / 2 + 4 * k + i + dy;
          points[0] = POINT{x, y};
          points[1] = POINT{x + 2, y + 2};
          points[2] = POINT{x + 5, y - 1};
        }
        Polyline(dc, points, 3);
      }
    // The pen has to leave the DC before it can be deleted.
    SelectObject(dc, old);
    DeleteObject(pen);
  };
  // The shadow goes first, one pixel right and down, so that the glyph itself covers it where they
  // overlap.
  glyphs(1, 1, Office11MarkGlyphShadowColor);
  glyphs(0, 0, Office11MarkGlyphColor);
}
