// The flat bar painter: one-pixel frames instead of raised and sunken edges, hot and pressed
// items filled with the manager's flat brushes, flat separators, grips and floating frames.
// Also the base painter's backgrounds under toolbars and dock sites, which every style builds on.

#include <algorithm>

#include "components/bars/dxBar.h"
#include "components/bars/dxBarDrawing.h"
#include "components/bars/dxBarQuickControl.h"
#include "components/foundation/cxGeometry.h"
#include "components/foundation/cxGraphics.h"
#include "components/foundation/dxOffice11.h"
#include "platform/controls/Graphics.h"
#include "platform/controls/ImgList.h"
#include "platform/drawing/Gdi.h"
#include "platform/windowing/User.h"

namespace {

// The right and bottom edges are exclusive, as in GDI: a rectangle from 0 to 10 fills the pixels 0
// to 9.
void FillRectWithBrush(HDC dc, const TRect& rect, HBRUSH brush) {
  RECT r{rect.Left, rect.Top, rect.Right, rect.Bottom};
  FillRect(dc, &r, brush);
}

// The frame is one pixel thick and lies inside the rectangle, so shrinking by one afterwards gives
// exactly the area it encloses.
void FrameRectWithBrush(HDC dc, const TRect& rect, HBRUSH brush) {
  RECT r{rect.Left, rect.Top, rect.Right, rect.Bottom};
  FrameRect(dc, &r, brush);
}

// Negative amounts shrink. Nothing stops the sides from crossing: 10 to 12 shrunk by 1 is the
// empty 11 to 11, and shrunk by 2 it runs from 12 to 10. Callers that need a real area test the
// result.
TRect Inflated(const TRect& r, Integer dx, Integer dy) { return TRect{r.Left - dx, r.Top - dy, r.Right + dx, r.Bottom + dy}; }

// Looks up one of the manager's flat brushes and falls back to a system colour brush when there is
// no manager or it has no such brush. The flat painter uses index 0 for frames, 1 for toolbars, 2
// for checked faces, 3 for pressed faces and 4 for the selection. The result is borrowed, so
// callers must not delete it.
HBRUSH FlatBrush(TdxBarPainter* painter, Integer index, Integer fallback) {
  TdxBarManager* manager = painter->GetBarManager();
  HBRUSH brush = manager ? manager->GetFlatBrush(index) : nullptr;
  return brush ? brush : GetSysColorBrush(fallback);
}

Boolean IsHighContrastBlack() { return IsBlackButtonFace() || IsBlackButtonFaceColoredText(); }

// The glyph of a toolbar item centred in its cell, without any frame (the face is drawn apart).
void DrawToolbarGlyph(TdxBarItemControlDrawParams* params, HDC dc, const TRect& area) {
  TdxBarItemControl* control = params->Owner;
  Integer index;
  TCustomImageList* images;
  TBitmap* glyph;
  // The hot variant of the image is asked for only when the item is both selected and enabled. On
  // failure the three variables have no initial value to rely on, so nothing may be read from them
  // after this line.
  if (!control->GetImageSource(params->SizeMode, params->Selected && params->Enabled, index, images, glyph)) return;
  const TSize size = control->GetImageDrawSize(params->SizeMode, images, glyph);
  // Half of the spare room goes on each side, rounded towards zero: a 16 pixel glyph in a 23 pixel
  // cell starts at 3 and ends at 19. A glyph larger than its cell gets a negative offset and
  // sticks out on both sides.
  const TRect glyphRect{area.Left + (area.Width() - size.cx) / 2, area.Top + (area.Height() - size.cy) / 2,
                        area.Left + (area.Width() - size.cx) / 2 + size.cx, area.Top + (area.Height() - size.cy) / 2 + size.cy};
  if (TdxBarPainter* painter = control->GetPainter())
    painter->DrawGlyphImage(params, dc, glyphRect, area, index, images, glyph);
}

}  // namespace

// ==== Base painter: checked brush, frames, caption buttons and backgrounds ====================

HBRUSH TdxBarPainter::GetCheckedBrush() { return CheckeredBrush(); }

// Draws a one-pixel ring in one of two ways. With a brush allowed and present it is a plain frame;
// otherwise the item's normal background is painted through a clip that leaves just the ring, so a
// background picture continues through it.
void TdxBarPainter::FrameItemBackground(TdxBarItemControl* control, HDC dc, Boolean useBrush, HBRUSH brush,
                                        const TRect& rect) {
  if (useBrush && brush) {
    FrameRectWithBrush(dc, rect, brush);
    return;
  }
  HRGN saved = nullptr;
  Boolean had = false;
  SaveClipRegion(dc, saved, had);
  // The inside is cut out of the clip region: for 0,0 to 20,20 the area 1,1 to 19,19 is left
  // untouched. The fill still gets the whole rectangle.
  ExcludeClipRect(dc, rect.Left + 1, rect.Top + 1, rect.Right - 1, rect.Bottom - 1);
  FillItemBackground(control, dc, false, brush, rect);
  // The caller goes on drawing in this DC, so the hole cut above must not outlive the ring.
  RestoreClipRegion(dc, saved, had);
}

// The base look has one glyph colour for all states. The flat painter overrides this because its
// hot and open buttons lie on another fill.
TColor TdxBarPainter::GetCaptionButtonGlyphColor(TCustomdxBarControl* barControl, Integer state) {
  return TColor(GetSysColor(COLOR_CAPTIONTEXT));
}

void TdxBarPainter::DrawCaptionButtonBackground(TCustomdxBarControl* barControl, HDC dc, Integer state,
                                                const TRect& rect) {
  // An idle button has no frame and takes the caption's own colour, so only its glyph shows.
  // Without a manager the caption counts as inactive.
  if (state == 0) {
    TdxBarManager* manager = barControl->GetOwnerBarManager();
    FillDCRectWithColor(dc, rect, GetFloatingCaptionColor(barControl, manager && manager->IsOwnerFormActive()));
    return;
  }
  DrawSelectionFrame(dc, rect);
  // The fill stays one pixel inside the frame drawn above. State 1 is hot and takes the selection
  // brush; the remaining states take the face brush.
  FillRectWithBrush(dc, Inflated(rect, -1, -1), state == 1 ? GetSelectionBrush() : GetFaceBrush());
}

// The base draws the glyph alone. The flat override paints a background first and then calls this,
// so the glyph ends up on top.
void TdxBarPainter::DrawCaptionMarkButton(TdxBarControl* toolbar, HDC dc, const TRect& rect) {
  DrawCaptionMarkGlyph(toolbar, dc, rect);
}

void TdxBarPainter::DrawCaptionMarkGlyph(TdxBarControl* toolbar, HDC dc, const TRect& rect) {
  // Centres a glyph 7 wide and 4 high. In a rectangle from 0 to 20 both ways, x is 6 and y is 8,
  // so the rows are 8 to 11.
  const Integer x = (rect.Left + rect.Right - 7) / 2;
  const Integer y = (rect.Top + rect.Bottom - 4 + 1) / 2;
  HPEN pen = CreatePen(PS_SOLID, 1, COLORREF(ColorToRGB(GetCaptionButtonGlyphColor(toolbar, toolbar->GetMarkState()))));
  HGDIOBJ old = SelectObject(dc, pen);
  // Rows of 7, 5, 3 and 1 pixels.
  for (Integer i = 0; i < 4; ++i) {
    MoveToEx(dc, x + i, y + i, nullptr);
    // LineTo leaves out its end point, so row i covers x + i up to x + 6 - i. The last row, i = 3,
    // is the single pixel x + 3.
    LineTo(dc, x + 7 - i, y + i);
  }
  // The old pen goes back first, because a pen must not be deleted while it is selected into a DC.
  SelectObject(dc, old);
  DeleteObject(pen);
}

// Picks the background in a fixed order, where the first match wins: the bar's own picture, the
// plain background of a bar that can have a size grip, the bar's own colour, then the dock site's
// background or, for a toolbar without a dock, the manager's bar picture. Changing the order
// changes which setting overrides which.
void TdxBarPainter::DrawToolbarBackground(TdxBarControl* toolbar, HDC dc, TColor color, HBRUSH brush,
                                          const TRect& origin, const TRect& rect) {
  TdxBar* bar = toolbar->GetBar();
  TdxBarManager* manager = toolbar->GetOwnerBarManager();
  if (bar && !bar->GetBackgroundBitmap()->GetEmpty()) {
    FillRectOrTile(dc, rect, origin, bar->GetBackgroundBitmap(), color, brush);
    return;
  }
  if (bar && bar->CanHaveSizeGrip() && manager && !manager->GetBackgrounds()->GetBar()->GetEmpty()) {
    // A bar acting as a status bar keeps the plain (or native status) background under the
    // toolbars' picture.
    const TRect whole{0, 0, toolbar->GetWidth(), toolbar->GetHeight()};
    FillToolbarBackground(toolbar, dc, color, brush, whole, origin, whole);
    return;
  }
  // clDefault means that the bar has no colour of its own. A real colour hides the dock's
  // background and the manager's picture, but not a picture set on the bar itself.
  if (bar && bar->GetColor() != clDefault) {
    FillDCRectWithColor(dc, rect, TColor(ColorToRGB(bar->GetColor())));
    return;
  }
  if (toolbar->GetDockControl())
    DrawDockBackgroundUnderBar(toolbar, dc, color, brush, origin, rect);
  else
    DrawBarBackgroundBitmap(toolbar, dc, color, brush, origin, rect);
}

// The themed background is tried only for a painter that uses native backgrounds, and it may
// decline by returning false. The plain colour or brush fill is then the fallback, so the area is
// painted in both cases.
void TdxBarPainter::FillToolbarBackground(TCustomdxBarControl* barControl, HDC dc, TColor color, HBRUSH brush,
                                          const TRect& whole, const TRect& origin, const TRect& rect) {
  if (UsesNativeBackground() && TdxBarXPPainter::FillThemedBarBackground(barControl, dc, color, brush, whole, rect)) return;
  FillRectOrTile(dc, rect, origin, nullptr, color, brush);
}

// The base paints a plain dock site and passes no picture. The whole area is handed in for
// painters that need it to shade across the entire dock.
void TdxBarPainter::DrawDockBackground(TdxDockControl* dockControl, HDC dc, TColor color, HBRUSH brush,
                                       const TRect& whole, const TRect& origin, const TRect& rect) {
  FillRectOrTile(dc, rect, origin, nullptr, color, brush);
}

// Lets the dock site paint the part of itself that lies under the toolbar, so that a picture on
// the dock runs on beneath the bar without a seam.
void TdxBarPainter::DrawDockBackgroundUnderBar(TdxBarControl* toolbar, HDC dc, TColor color, HBRUSH brush,
                                               const TRect& origin, const TRect& rect) {
  TdxDockControl* dock = toolbar->GetDockControl();
  if (!dock) {
    DrawBarBackgroundBitmap(toolbar, dc, color, brush, origin, rect);
    return;
  }
  // The dock's client origin in this DC: the toolbar's client origin less the client's place
  // in the dock.
  POINT p{0, 0};
  // While one of the two windows has no handle the offset stays 0,0, and the dock's picture then
  // starts at the toolbar's own origin.
  if (toolbar->HandleAllocated() && dock->HandleAllocated()) MapWindowPoints(toolbar->GetHandle(), dock->GetHandle(), &p, 1);
  // With the toolbar's client area at 10,4 in the dock and an origin of 0,0, the dock begins at
  // -10,-4 in this DC. The tiles are counted from there, which keeps them in line with those
  // beside the bar.
  const TRect dockOrigin{origin.Left - p.X, origin.Top - p.Y, origin.Left - p.X + dock->GetClientWidth(),
                         origin.Top - p.Y + dock->GetClientHeight()};
  dock->DrawBackground(dc, rect, color, brush, dockOrigin);
}

// Without a manager a null picture is passed, which leaves the colour or the brush to fill the
// area, as in the plain fills above.
void TdxBarPainter::DrawBarBackgroundBitmap(TCustomdxBarControl* barControl, HDC dc, TColor color, HBRUSH brush,
                                            const TRect& origin, const TRect& rect) {
  TdxBarManager* manager = barControl->GetOwnerBarManager();
  FillRectOrTile(dc, rect, origin, manager ? manager->GetBackgrounds()->GetBar() : nullptr, color, brush);
}

// ==== Flat painter ============================================================================

Integer TdxBarFlatPainter::GetButtonArrowWidth(TdxBarManager* manager) { return inherited::GetButtonArrowWidth(manager) - 1; }
Integer TdxBarFlatPainter::GetLargeButtonArrowWidth(TdxBarManager* manager) {
  return inherited::GetLargeButtonArrowWidth(manager) - 1;
}

// Offsets from 5 up are rounded down to an even number, smaller ones are kept: size 12 gives 4,
// size 14 gives 5 and so 4, size 10 gives 3. CalcMenuMetrics looks for the odd values that remain.
Integer TdxBarFlatPainter::CalcDetachGripOffset(Integer size) {
  const Integer n = (size - 4) / 2;
  return n < 5 ? n : n / 2 * 2;
}

HBRUSH TdxBarFlatPainter::GetToolbarBrush() { return FlatBrush(this, 1, COLOR_BTNFACE); }
// The main menu and a bar that can have a size grip use the plain button face instead of the flat
// toolbar brush. A null or non-toolbar window passes through the tests and gets the base's brush.
HBRUSH TdxBarFlatPainter::GetToolbarBrushForBar(TCustomdxBarControl* barControl) {
  auto* toolbar = dynamic_cast<TdxBarControl*>(barControl);
  if (barControl && (barControl->IsMainMenu() || (toolbar && toolbar->GetBar() && toolbar->GetBar()->CanHaveSizeGrip())))
    return GetSysColorBrush(COLOR_BTNFACE);
  return inherited::GetToolbarBrushForBar(barControl);
}
HBRUSH TdxBarFlatPainter::GetQuickControlBrush(TCustomdxBarControl* barControl) { return GetSysColorBrush(COLOR_WINDOW); }
HBRUSH TdxBarFlatPainter::GetCheckedBrush() { return FlatBrush(this, 2, COLOR_BTNFACE); }
HBRUSH TdxBarFlatPainter::GetFaceBrush() { return FlatBrush(this, 3, COLOR_BTNFACE); }
HBRUSH TdxBarFlatPainter::GetSelectionBrush() { return FlatBrush(this, 4, COLOR_HIGHLIGHT); }
HBRUSH TdxBarFlatPainter::GetFlatToolbarBrush(TdxBarItemControl* control) { return FlatBrush(this, 1, COLOR_BTNFACE); }
HBRUSH TdxBarFlatPainter::GetShadowBrush() { return GetSysColorBrush(COLOR_BTNSHADOW); }
TColor TdxBarFlatPainter::GetShadowColor() { return TColor(GetSysColor(COLOR_BTNSHADOW)); }

// An item with its menu open gives up the selection colour for the face brush, and so does every
// selected item where the button face is white.
HBRUSH TdxBarFlatPainter::GetItemBackgroundBrush(TdxBarItemControlDrawParams* params) {
  if (!params->Selected) return inherited::GetItemBackgroundBrush(params);
  return params->MenuOpen || IsWhiteButtonFace() ? GetFaceBrush() : GetSelectionBrush();
}

// The active flag is ignored on purpose of the look: false goes to the base, so a floating caption
// keeps one colour whether or not the owner form is active.
TColor TdxBarFlatPainter::GetFloatingCaptionColor(TCustomdxBarControl* barControl, Boolean active) {
  return inherited::GetFloatingCaptionColor(barControl, false);
}

// The colour must suit the fill from DrawCaptionButtonBackground. States 1 and 2 lie on a
// button-like face and take the button text colour; the idle state lies on the caption and keeps
// the caption's.
TColor TdxBarFlatPainter::GetCaptionButtonGlyphColor(TCustomdxBarControl* barControl, Integer state) {
  return state == 1 || state == 2 ? TColor(GetSysColor(COLOR_BTNTEXT))
                                  : inherited::GetCaptionButtonGlyphColor(barControl, state);
}

// The frame is one pixel thick in both cases, and callers rely on that when they fill the inside
// shrunk by one. On a black button face the highlight text colour replaces the usual highlight
// frame.
void TdxBarFlatPainter::DrawSelectionFrame(HDC dc, const TRect& rect) {
  if (IsHighContrastBlack())
    FrameDCRectWithColor(dc, rect, TColor(GetSysColor(COLOR_HIGHLIGHTTEXT)));
  else
    FrameHighlightRect(dc, rect);
}

// The rectangle comes back one pixel smaller on each side, so whatever the caller draws next stays
// inside the edge.
void TdxBarFlatPainter::DrawLoweredEdge(HDC dc, TRect& rect) {
  FrameRectWithBrush(dc, rect, GetSysColorBrush(COLOR_BTNSHADOW));
  rect = Inflated(rect, -1, -1);
}

// Draws the border and hands the area inside it back through the rectangle. A style without
// offsets draws nothing and returns the rectangle as it came.
void TdxBarFlatPainter::DrawStaticBorder(TdxBarItemControlDrawParams* params, TRect& rect) {
  auto* stat = dynamic_cast<TdxBarStaticLikeControlDrawParams*>(params);
  TRect offsets;
  // Parameters of another kind than a static item's have no border style and are treated as style
  // 0.
  GetStaticBorderOffsets(stat ? stat->BorderStyle : 0, offsets);
  const TRect content{rect.Left + offsets.Left, rect.Top + offsets.Top, rect.Right - offsets.Right,
                      rect.Bottom - offsets.Bottom};
  if (content == rect || !params->Canvas) return;
  // The ring between the rectangle and its content, in four strips.
  HDC dc = params->Canvas->GetHandle();
  HBRUSH border = FlatBrush(this, 0, COLOR_BTNSHADOW);
  // The top and bottom strips run the full width and the side strips only fill the height between
  // them, so no corner is painted twice. With offsets of 1 on an area from 0,0 to 50,20, the left
  // strip is 0,1 to 1,19.
  FillRectWithBrush(dc, TRect{rect.Left, rect.Top, rect.Right, content.Top}, border);
  FillRectWithBrush(dc, TRect{rect.Left, content.Bottom, rect.Right, rect.Bottom}, border);
  FillRectWithBrush(dc, TRect{rect.Left, content.Top, content.Left, content.Bottom}, border);
  FillRectWithBrush(dc, TRect{content.Right, content.Top, rect.Right, content.Bottom}, border);
  rect = content;
}

void TdxBarFlatPainter::DrawOwnerFrame(TCustomdxBarControl* barControl, HDC dc, const TRect& rect) {
  FrameRectWithBrush(dc, rect, FlatBrush(this, 0, COLOR_BTNSHADOW));
}

// A selected item is hot: a disabled item is selected only by the keyboard, and then looks so too.
HBRUSH TdxBarFlatPainter::GetButtonFaceBrush(TdxBarButtonLikeControlDrawParams* params) {
  const Boolean hot = params->Selected;
  // An open menu comes before the hot state. Its face takes the toolbar brush, the colour that
  // also fills the joint with the popup, unless the button is down as well.
  if (params->MenuOpen) return params->Down ? GetFaceBrush() : FlatBrush(this, 1, COLOR_BTNFACE);
  // At rest only a checked button has a brush of its own; any other takes the item's background
  // brush.
  if (!hot) return params->Down ? GetCheckedBrush() : params->Owner->GetBkBrush();
  // A hot button that is pressed or checked takes the face brush, so it stays distinct from one
  // that is merely hot.
  return !params->Sunken && !params->Down ? GetSelectionBrush() : GetFaceBrush();
}

HBRUSH TdxBarFlatPainter::GetEditBackgroundBrush(TdxBarButtonLikeControlDrawParams* params, Boolean checkMark) {
  // An idle glyph in a menu lies on the icon column; elsewhere the brush of the face's state.
  const Boolean hot = params->Selected;
  // All these conditions must hold for the icon column's brush. One of them failing, such as an
  // own background brush of the item, sends the choice to GetButtonFaceBrush, so the glyph's
  // surroundings match the face.
  if (params->HostKind == hkMenu && !hot && !params->Down && !params->MenuOpen && !params->Owner->HasOwnBkBrush())
    return GetFlatToolbarBrush(params->Owner);
  return GetButtonFaceBrush(params);
}

// With the flat flag the base decides alone. Otherwise being hot, pressed or checked is enough,
// and the base can still add cases of its own.
Boolean TdxBarFlatPainter::IsItemHighlighted(TdxBarItemControl* control, Boolean hot, Boolean flat, Boolean pressed,
                                             Boolean checked) {
  if (flat) return inherited::IsItemHighlighted(control, hot, flat, pressed, checked);
  return hot || pressed || checked || inherited::IsItemHighlighted(control, hot, flat, pressed, checked);
}

// Chooses between three frames, strongest first: the joint with an open popup, the selection
// frame, and a ring in the background's own colour. DrawButtonContent calls it before or after the
// face, depending on who does the filling.
void TdxBarFlatPainter::DrawGlyphFrame(TdxBarButtonLikeControlDrawParams* params, HDC dc, const TRect& rect) {
  TdxBarItemControl* control = params->Owner;
  const Boolean hot = params->Selected;
  const Boolean inMenu = params->HostKind == hkMenu;
  if (params->MenuOpen) {
    TCustomdxBarControl* parent = control->GetParent();
    // The frame is left open on the side where the popup touches the item. If the popup is not
    // next to its owner, a closed frame is drawn instead.
    DrawOwnerJointAndFrame(control->GetDropDownControl(), dc, parent, control, rect);
  } else if (params->Down || (hot && !inMenu)) {
    // In a menu being hot is not enough for a frame around the glyph, because the selection frame
    // already runs round the entire item there.
    DrawSelectionFrame(dc, rect);
  } else if (GlyphNeedsBorder(params, rect)) {
    // A hot menu item, a pressed one and a rarely used one keep their brush up to the glyph, so
    // that no background picture shows through the ring.
    auto* subMenu = dynamic_cast<TdxBarSubMenuControl*>(control->GetParent());
    const Boolean nonRecent = subMenu && subMenu->IsNonRecent(control);
    const Boolean useBrush = hot || params->Sunken || nonRecent || control->HasOwnBkBrush();
    // In a menu an idle glyph sits on the icon column.
    HBRUSH brush = inMenu && !hot ? GetFlatToolbarBrush(control) : GetButtonFaceBrush(params);
    FrameItemBackground(control, dc, useBrush, brush, rect);
  }
}

// Asks for the brush in the idle case, yet a null brush still works: FrameItemBackground then
// paints the ring from the item's background.
void TdxBarFlatPainter::DrawButtonEdge(TdxBarItemControl* control, HDC dc, Boolean down, Boolean selected,
                                       Integer paintType, HBRUSH brush, const TRect& rect) {
  if (selected || down)
    DrawSelectionFrame(dc, rect);
  else
    FrameItemBackground(control, dc, true, brush, rect);
}

void TdxBarFlatPainter::DrawButtonFrame(TdxBarItemControlDrawParams* params, const TRect& rect, HBRUSH brush) {
  inherited::DrawButtonFrame(params, rect, brush);
  auto* button = dynamic_cast<TdxBarButtonLikeControlDrawParams*>(params);
  const Boolean inMenu = params->HostKind == hkMenu;
  // With the menu open on a toolbar, DrawGlyphFrame has framed the face and the drop-down part as
  // one. An edge here would cut a line between them.
  if (params->MenuOpen && !inMenu) return;
  // On toolbars the edge takes the column the base filled: one split line between face and part.
  TRect edge = rect;
  // Moving left by one makes the edge overlap the face's last column: a part from 20 to 31 is
  // framed from 19, so the two share one line.
  if (!inMenu) edge.Left -= 1;
  DrawButtonEdge(params->Owner, params->Canvas->GetHandle(), button && button->Down, params->Selected, params->HostKind,
                 brush, edge);
}

// Paints a toolbar button from back to front: lowered edge, face, icon, text, frame, then the
// arrow or the drop-down part. Each step narrows or reuses the rectangle of the one before, so the
// order matters.
void TdxBarFlatPainter::DrawButtonContent(TdxBarItemControlDrawParams* params, const TRect& itemRect) {
  auto* button = dynamic_cast<TdxBarButtonLikeControlDrawParams*>(params);
  // Menu items take the menu path of the base.
  if (params->HostKind == hkMenu || !button || !params->Canvas) {
    inherited::DrawButtonContent(params, itemRect);
    return;
  }
  TdxBarItemControl* control = params->Owner;
  HDC dc = params->Canvas->GetHandle();
  TRect rect = itemRect;
  // This shrinks the rectangle, so it has to come before the content and face areas are taken from
  // it.
  if (button->Lowered) DrawLoweredEdge(dc, rect);
  TRect content = rect;
  // Only a real button with a drop-down has a separate arrow part, whose width is taken off the
  // content. With a width of 60 and an arrow part of 11, icon and text share 49. Other items with
  // a drop-down keep the full width and get an arrow inside it.
  const Boolean dropDownButton = button->IsButton && params->HasDropDown;
  if (dropDownButton) content.Right -= button->ArrowSize.cx;
  const Boolean hot = params->Selected;
  // Any of these states calls for an explicit brush. A plain idle item goes without one, so that
  // the toolbar's background can show through.
  const Boolean highlighted = hot || button->Sunken || button->Down || params->MenuOpen || control->HasOwnBkBrush();
  // The face: a painter shading the bar draws its frame (with its fill) first; the flat look
  // fills first and frames last. A face whose menu is open spans the drop-down part too, framed
  // as one with the menu.
  const TRect face = params->MenuOpen ? rect : content;
  if (UsesNativeBackground())
    DrawGlyphFrame(button, dc, face);
  else
    FillItemBackground(control, dc, highlighted, GetButtonFaceBrush(button), face);
  if (params->Content & ceIcon) {
    TRect area = content;
    // An icon without text is centred in the whole content. Beside text it is limited to its cell,
    // which lies at the top on a rotated toolbar and at the left otherwise.
    if (params->Content & ceText) {
      if (params->HostKind == hkRotatedToolbar)
        area.Bottom = area.Top + params->GlyphCellSize.cy;
      else
        area.Right = area.Left + params->GlyphCellSize.cx;
    }
    DrawToolbarGlyph(params, dc, area);
  }
  if (params->Content & ceText) {
    TRect text = content;
    Integer alignment = 0;
    // The layout step adjusts the text area and picks the alignment, so both must be taken after
    // this call and not from the content rectangle.
    CalcGlyphAndTextLayout(params, text, alignment, TRect());
    DrawItemText(control, dc, DT_SINGLELINE, button->CaptionFlat, false, params->HostKind == hkRotatedToolbar,
                 button->CaptionSelected, params->Enabled, alignment, text, params->Caption);
  }
  if (!UsesNativeBackground()) DrawGlyphFrame(button, dc, face);
  // Entries of the main menu open a popup too but show no arrow.
  if (params->HasDropDown && !button->InMainMenu) {
    if (dropDownButton)
      DrawButtonDropDownPart(params, rect);
    else
      DrawSubItemArrow(params, rect);
  }
}

// A main menu entry has a fixed gap of 8. A null control falls through to the base.
Integer TdxBarFlatPainter::GetDropDownGap(TdxBarItemControl* control) {
  if (control && control->IsInMainMenu()) return 8;
  return inherited::GetDropDownGap(control);
}

// The check area is one pixel smaller on each side than the base's. DrawQuickCustCheck counts on
// this when it grows the area by one to find the square's edge.
void TdxBarFlatPainter::CalcQuickCustCheckRect(Integer& right, TRect& rect) {
  inherited::CalcQuickCustCheckRect(right, rect);
  rect = Inflated(rect, -1, -1);
}

void TdxBarFlatPainter::DrawQuickCustCheck(TdxBarItemControl* control, HDC dc, Boolean checked, const TRect& checkRect,
                                           const TRect& itemRect) {
  if (!checked) {
    // An unchecked entry's square keeps a ring of the toolbar colour around its check area: the
    // ring is the square's own edge, one pixel outside the area its state fills.
    FrameItemBackground(control, dc, true, GetToolbarBrush(), Inflated(checkRect, 1, 1));
    return;
  }
  // A checked entry: the selection's frame around its check, and a 2-pixel strip of the
  // selection colour along the entry's right side.
  DrawSelectionFrame(dc, checkRect);
  // The strip begins at the entry's right edge and so lies outside the entry's rectangle: an entry
  // ending at 120 gets the columns 120 and 121.
  RECT strip{itemRect.Right, itemRect.Top, itemRect.Right + 2, itemRect.Bottom};
  FillRect(dc, &strip, GetSelectionBrush());
}

void TdxBarFlatPainter::DrawToolbarSeparator(TCustomdxBarControl* barControl, HDC dc, Boolean horizontal, HBRUSH brush,
                                             const TRect& rect) {
  // The background comes first, since the line covers one pixel row or column and the rest of the
  // separator must look like the bar.
  barControl->DrawBackground(dc, rect, brush, clNone);
  const Integer offset = GetSeparatorOffset();
  // The offset is measured across the line. With an offset of 2, a horizontal separator starting
  // at 10 has its line on row 12.
  const TRect line = horizontal ? TRect{rect.Left, rect.Top + offset, rect.Right, rect.Top + offset + 1}
                                : TRect{rect.Left + offset, rect.Top, rect.Left + offset + 1, rect.Bottom};
  FillRectWithBrush(dc, line, GetSysColorBrush(COLOR_BTNSHADOW));
}

// Frames a docked toolbar and adds the grip of one that can be moved. The rectangle is handed back
// two pixels smaller on each side; the space of the grip is not taken off.
void TdxBarFlatPainter::DrawDockedBorder(TdxBarControl* toolbar, HDC dc, HBRUSH brush, TRect& rect) {
  HBRUSH face = GetSysColorBrush(COLOR_BTNFACE);
  FrameRectWithBrush(dc, rect, face);
  rect = Inflated(rect, -1, -1);
  const COLORREF faceColor = GetSysColor(COLOR_BTNFACE);
  // After the full outer ring only the four corner pixels of the next ring get the face colour,
  // and the rest of that ring is left as it was.
  SetPixel(dc, rect.Left, rect.Top, faceColor);
  SetPixel(dc, rect.Right - 1, rect.Top, faceColor);
  SetPixel(dc, rect.Left, rect.Bottom - 1, faceColor);
  SetPixel(dc, rect.Right - 1, rect.Bottom - 1, faceColor);
  // From here on the rectangle is the inside of the border. The grip below is placed relative to
  // it.
  rect = Inflated(rect, -1, -1);
  if (!toolbar->CanMove()) return;
  // A striped bar: lines across the toolbar (rows of a horizontal one, columns of a vertical
  // one), the first and every second one in the shadow colour.
  const Boolean horizontal = !toolbar->IsVertical();
  // The grip's extent along the bar runs from left to right on a horizontal toolbar and from top
  // to bottom on a vertical one.
  const Integer start = (horizontal ? rect.Left : rect.Top) + GetGripIndent();
  const Integer end = start + GetGripWidth();
  const Integer first = (horizontal ? rect.Top : rect.Left) + 3;
  const Integer last = (horizontal ? rect.Bottom : rect.Right) - 3;
  HBRUSH shadow = GetSysColorBrush(COLOR_BTNSHADOW);
  // Three pixels stay free at both ends. For an inside from 2 to 24 the lines are 5 to 20: 5, 7
  // and so on to 19 in the shadow colour, the even ones in the bar's brush. A bar too short for
  // this gets no line.
  for (Integer k = first; k < last; ++k) {
    const TRect line = horizontal ? TRect{start, k, end, k + 1} : TRect{k, start, k + 1, end};
    FillRectWithBrush(dc, line, (k - first) % 2 == 0 ? shadow : brush);
  }
}

// Draws nested one-pixel rings from the outside in: the frame colour, a highlight, and then the
// bar's brush up to the client area.
void TdxBarFlatPainter::DrawFloatingBorder(TdxBarControl* toolbar, HDC dc, HBRUSH brush, const TRect& rect,
                                           const TRect& clientRect) {
  FrameRectWithBrush(dc, rect, FlatBrush(this, 0, COLOR_BTNSHADOW));
  TRect r = Inflated(rect, -1, -1);
  FrameRectWithBrush(dc, r, GetSysColorBrush(COLOR_BTNHIGHLIGHT));
  r = Inflated(r, -1, -1);
  // With the window's left edge at 0 and the client's at 4, rings 0 and 1 are drawn above and this
  // loop adds 2 and 3. The two size tests end it if the rectangle collapses before the client edge
  // is reached.
  while (r.Left < clientRect.Left && r.Right > r.Left && r.Bottom > r.Top) {
    FrameRectWithBrush(dc, r, brush);
    r = Inflated(r, -1, -1);
  }
}

void TdxBarFlatPainter::DrawCaptionMarkButton(TdxBarControl* toolbar, HDC dc, const TRect& rect) {
  TdxBarManager* manager = toolbar->GetOwnerBarManager();
  // The same colour is used as for the caption itself, so the filled column does not show as a
  // seam. A missing manager counts as an inactive form.
  const TColor caption = GetFloatingCaptionColor(toolbar, manager && manager->IsOwnerFormActive());
  // The column between the mark's button and the close button keeps the caption's colour.
  if (toolbar->HasCloseButton()) FillDCRectWithColor(dc, TRect{rect.Right, rect.Top, rect.Right + 1, rect.Bottom}, caption);
  // Open, the button joins its popup as the docked mark does.
  if (toolbar->GetMarkState() == 2)
    FillOwnerJoint(toolbar->GetQuickControl(), dc, toolbar, rect);
  else
    DrawCaptionButtonBackground(toolbar, dc, std::clamp(toolbar->GetMarkState(), 0, 2), rect);
  // The qualified call runs the base's version and not this override again. It comes last because
  // the fills above would cover the glyph.
  TdxBarPainter::DrawCaptionMarkButton(toolbar, dc, rect);
}

// The text ends where the mark's button begins, so a long caption cannot run under it. The minimum
// keeps a text area that already ends earlier.
void TdxBarFlatPainter::GetFloatingCaptionTextOffset(TdxBarControl* toolbar, Integer& left, TRect& textRect) {
  left += 2;
  textRect.Right = std::min(textRect.Right, toolbar->GetMarkWindowRect().Left);
}

void TdxBarFlatPainter::DrawCloseButton(TdxBarControl* toolbar, HDC dc, const TRect& rect) {
  const Integer state = toolbar->GetCloseButtonState();
  DrawCaptionButtonBackground(toolbar, dc, state, rect);
  // The margins are 3 at the sides and 4 above and below, and the cross then takes the largest
  // centred square. A button of 16 by 15 leaves 10 by 7, so the cross is 7 by 7 starting at 4,4.
  TRect r = TRect{rect.Left + 3, rect.Top + 4, rect.Right - 3, rect.Bottom - 4};
  const Integer size = std::min(r.Width(), r.Height());
  // Right and bottom are set after this line, because the width and height used here must still be
  // those of the full inner area.
  r = TRect{r.Left + (r.Width() - size) / 2, r.Top + (r.Height() - size) / 2, 0, 0};
  r.Right = r.Left + size;
  r.Bottom = r.Top + size;
  const COLORREF color = COLORREF(ColorToRGB(GetCaptionButtonGlyphColor(toolbar, state)));
  for (Integer i = 0; i < size; ++i) {
    // Each row sets two neighbouring pixels on both diagonals, which makes the strokes two wide.
    // The limit on i + w keeps the last row inside: with a size of 7, row 6 sets one pixel per
    // diagonal.
    for (Integer w = 0; w < 2 && i + w < size; ++w) {
      SetPixel(dc, r.Left + i + w, r.Top + i, color);
      SetPixel(dc, r.Right - 1 - i - w, r.Top + i, color);
    }
  }
}

// The buttons of a maximized child: the flat glyph on the window's background, or framed and
// filled as a hot, pressed or held toolbar button is.
void TdxBarFlatPainter::DrawMDIChildButton(TdxBarControl* toolbar, Integer kind, const TRect& rect, HDC dc,
                                           Integer state) {
  // The order matches the kinds of the fading helper: 0 minimize, 1 restore, 2 close. The index is
  // clamped below, so another kind cannot read past the table.
  static const UINT kinds[] = {DFCS_CAPTIONMIN, DFCS_CAPTIONRESTORE, DFCS_CAPTIONCLOSE};
  // States 2 to 4 are filled and framed, each with its own brush. The others show the toolbar's
  // background, and state 1 differs from idle only by its inactive glyph.
  if (state >= 2 && state <= 4) {
    HBRUSH brush = state == 2 ? GetSelectionBrush() : state == 3 ? GetCheckedBrush() : GetFaceBrush();
    RECT r{rect.Left, rect.Top, rect.Right, rect.Bottom};
    FillRect(dc, &r, brush);
    DrawSelectionFrame(dc, rect);
  } else {
    toolbar->DrawBackground(dc, rect, toolbar->GetBackgroundBrush(), clNone);
  }
  // The glyph is drawn on a button face one pixel larger than the inside on every side, so that
  // only the glyph comes through the face colour.
  const TRect inside = Inflated(rect, -1, -1);
  // A button of 2 pixels or less in one direction has no inside left, and no bitmap is made for
  // it.
  if (inside.Width() <= 0 || inside.Height() <= 0) return;
  HDC memory = CreateCompatibleDC(dc);
  HBITMAP bitmap = CreateCompatibleBitmap(dc, inside.Width(), inside.Height());
  HGDIOBJ old = SelectObject(memory, bitmap);
  // For an inside of 14 by 12 the face spans -1,-1 to 15,13. Its outermost pixels fall outside the
  // bitmap and are never copied.
  RECT face{-1, -1, inside.Width() + 1, inside.Height() + 1};
  UINT flags = kinds[std::clamp(kind, 0, 2)] | DFCS_FLAT;
  if (state == 1) flags |= DFCS_INACTIVE;
  DrawFrameControl(memory, &face, DFC_CAPTION, flags);
  // Pixels in the button face colour are skipped, so the fill or the background painted above
  // stays visible around the glyph. The bitmap has to be filled with that same system colour for
  // this to work.
  TransparentBlt(dc, inside.Left, inside.Top, inside.Width(), inside.Height(), memory, 0, 0, inside.Width(),
                 inside.Height(), GetSysColor(COLOR_BTNFACE));
  // The bitmap can be deleted only once it is no longer selected, and the old one has to return
  // before the memory DC goes.
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
}

// ==== Base painter: check marks and the joint of a popup with its owner ======================

// The line where a popup touches the element that opened it, one pixel thick, its ends one
// pixel inside both; with `offset` moved one pixel towards the owner. Screen coordinates.
// Empty while the popup is not shown next to its owner.
TRect OwnerJointScreenRect(TCustomdxBarControl* popup, Boolean offset) {
  // Only these two kinds of popup know their owner's bounds. For any other, or for null, the
  // rectangle stays empty and the result is empty too.
  TRect owner;
  if (auto* menu = dynamic_cast<TdxBarSubMenuControl*>(popup))
    owner = menu->GetOwnerBounds();
  else if (auto* quick = dynamic_cast<TdxBarQuickControl*>(popup))
    owner = quick->GetOwnerBounds();
  if (!popup || !popup->HandleAllocated() || RectIsEmpty(owner)) return TRect();
  RECT wr{};
  GetWindowRect(popup->GetHandle(), &wr);
  const TRect w{wr.Left, wr.Top, wr.Right, wr.Bottom};
  TRect joint;
  if ((owner.Bottom == w.Top || owner.Top == w.Bottom) && owner.Left < w.Right && w.Left < owner.Right) {
    const Boolean below = owner.Bottom == w.Top;
    Integer y = below ? w.Top : w.Bottom - 1;
    if (offset) y += below ? -1 : 1;
    joint = TRect{std::max(owner.Left + 1, w.Left + 1), y, std::min(owner.Right - 1, w.Right - 1), y + 1};
  } else if ((owner.Right == w.Left || owner.Left == w.Right) && owner.Top < w.Bottom && w.Top < owner.Bottom) {
    // The same reckoning turned by a quarter, for a popup to the right or left of its owner: the
    // line is one column wide and the offset moves it sideways.
    const Boolean beside = owner.Right == w.Left;
    Integer x = beside ? w.Left : w.Right - 1;
    if (offset) x += beside ? -1 : 1;
    joint = TRect{x, std::max(owner.Top + 1, w.Top + 1), x + 1, std::min(owner.Bottom - 1, w.Bottom - 1)};
  }
  // Where the two overlap by only a pixel or two, taking one off each end leaves nothing or
  // crosses the ends. Such a line is returned as a plain empty rectangle.
  return RectIsEmpty(joint) ? TRect() : joint;
}

// The same line relative to the popup's window (the coordinates its frame is drawn in).
TRect OwnerJointWindowRect(TCustomdxBarControl* popup) {
  // Without the offset the line lies on the popup's own outermost row or column, which is where
  // its frame is.
  TRect joint = OwnerJointScreenRect(popup, false);
  if (RectIsEmpty(joint)) return joint;
  RECT wr{};
  // The handle exists at this point, since the joint would be empty without it.
  GetWindowRect(popup->GetHandle(), &wr);
  return TRect{joint.Left - wr.Left, joint.Top - wr.Top, joint.Right - wr.Left, joint.Bottom - wr.Top};
}

namespace {

// Needs a window with a handle. Both corners go through the same conversion, so the size is kept.
TRect ScreenToClientRect(TCustomdxBarControl* window, const TRect& r) {
  POINT a{r.Left, r.Top}, b{r.Right, r.Bottom};
  ScreenToClient(window->GetHandle(), &a);
  ScreenToClient(window->GetHandle(), &b);
  return TRect{a.X, a.Y, b.X, b.Y};
}

// The icon column of a menu item, counted from the item's left edge: the icon area and the
// strip right of it.
Integer MenuIconColumnWidth(TdxBarItemControl* control) {
  auto* subMenu = control ? dynamic_cast<TdxBarSubMenuControl*>(control->GetParent()) : nullptr;
  // The one pixel is the strip. It is counted even when the item has no sub-menu as its parent,
  // which then gives a width of 1.
  return (subMenu ? subMenu->GetIconAreaSize() : 0) + 1;
}

}  // namespace

void TdxBarPainter::DrawCheckMarkCentered(TdxBarItemControl* control, HDC dc, Boolean checked, Integer paintType,
                                          const TRect& rect) {
  // Only checked items in a menu get this mark; for other hosts the call does nothing.
  if (!checked || paintType != hkMenu) return;
  TCustomdxBarControl* parent = control ? control->GetParent() : nullptr;
  // A font size of 16 or more doubles the mark from 9 by 7 to 18 by 14. A missing parent or font
  // gives the single size.
  const Integer scale = parent && parent->GetFont() && parent->GetFont()->GetSize() >= 16 ? 2 : 1;
  const Integer width = 9 * scale, height = 7 * scale;
  // The top goes before the left in this call. For an area from 0 to 20 both ways at single size,
  // the top is 6 and the left is 5.
  DrawCheckGlyph(control, dc, scale, (rect.Top + rect.Bottom - height) / 2, (rect.Left + rect.Right - width) / 2);
}

// This is the brush index that the flat toolbars use, so the joint has the same colour as the flat
// toolbar.
HBRUSH TdxBarPainter::GetOwnerLinkBrush(TdxBarManager* manager) {
  HBRUSH brush = manager ? manager->GetFlatBrush(1) : nullptr;
  return brush ? brush : GetSysColorBrush(COLOR_BTNFACE);
}

// Has to run after the popup's frame is drawn, because it paints over the piece of that frame that
// touches the owner. An empty joint leaves the frame closed.
void TdxBarPainter::FillOwnerLinkArea(TCustomdxBarControl* barControl, HDC dc) {
  const TRect joint = OwnerJointWindowRect(barControl);
  if (!RectIsEmpty(joint)) FillRectWithBrush(dc, joint, GetOwnerLinkBrush(barControl->GetOwnerBarManager()));
}

// ==== Flat painter: the joint with an open popup and menus =====================================

void TdxBarFlatPainter::DrawOwnerJoint(TCustomdxBarControl* popup, HDC dc, TdxBarItemControl* control,
                                       const TRect& joint, const TRect& popupRect) {
  // The flat joint is one plain fill, so the popup, the item and the popup's rectangle are not
  // used here.
  FillRectWithBrush(dc, joint, GetOwnerLinkBrush(GetBarManager()));
}

// Frames an item whose popup is open, leaving a gap where the two touch. The joint is found in
// screen coordinates, moved into those of the DC, painted, and then kept out of the frame by
// clipping.
void TdxBarFlatPainter::DrawOwnerJointAndFrame(TCustomdxBarControl* popup, HDC dc, TCustomdxBarControl* ownerWindow,
                                               TdxBarItemControl* control, const TRect& rect) {
  TRect joint = OwnerJointScreenRect(popup, true);
  // Without a joint or an owner window there is no side to leave open, so the frame is closed.
  // Past this test the popup is known to exist and to have a handle.
  if (RectIsEmpty(joint) || !ownerWindow || !ownerWindow->HandleAllocated()) {
    DrawOwnerFrame(ownerWindow, dc, rect);
    return;
  }
  RECT wr{};
  GetWindowRect(popup->GetHandle(), &wr);
  TRect popupRect{wr.Left, wr.Top, wr.Right, wr.Bottom};
  // Into the DC's coordinates: the owner's client area when the joint lies in it, else its
  // window (a floating toolbar's caption button draws on the window DC).
  const TRect clientJoint = ScreenToClientRect(ownerWindow, joint);
  const TRect client{0, 0, ownerWindow->GetClientWidth(), ownerWindow->GetClientHeight()};
  // Any overlap with the client area settles the choice. The joint and the popup's rectangle must
  // be converted the same way, or DrawOwnerJoint would get two rectangles that do not fit
  // together.
  if (clientJoint.Left < client.Right && client.Left < clientJoint.Right && clientJoint.Top < client.Bottom &&
      client.Top < clientJoint.Bottom) {
    joint = clientJoint;
    popupRect = ScreenToClientRect(ownerWindow, popupRect);
  } else {
    RECT ow{};
    GetWindowRect(ownerWindow->GetHandle(), &ow);
    joint = TRect{joint.Left - ow.Left, joint.Top - ow.Top, joint.Right - ow.Left, joint.Bottom - ow.Top};
    popupRect = TRect{popupRect.Left - ow.Left, popupRect.Top - ow.Top, popupRect.Right - ow.Left,
                      popupRect.Bottom - ow.Top};
  }
  HRGN saved = nullptr;
  Boolean had = false;
  SaveClipRegion(dc, saved, had);
  DrawOwnerJoint(popup, dc, control, joint, popupRect);
  // The joint is painted before it is excluded. In the other order the clip would stop the joint
  // itself from being drawn.
  ExcludeClipRect(dc, joint.Left, joint.Top, joint.Right, joint.Bottom);
  DrawOwnerFrame(ownerWindow, dc, rect);
  RestoreClipRegion(dc, saved, had);
}

// For an owner that is not an item, such as the mark, so no control is passed. The inside is
// filled after the frame, with the joint's brush, so the owner opens into its popup without a line
// between them.
void TdxBarFlatPainter::FillOwnerJoint(TCustomdxBarControl* popup, HDC dc, TCustomdxBarControl* ownerWindow,
                                       const TRect& rect) {
  DrawOwnerJointAndFrame(popup, dc, ownerWindow, nullptr, rect);
  FillRectWithBrush(dc, Inflated(rect, -1, -1), GetOwnerLinkBrush(GetBarManager()));
}

// Only an item in a vertical parent whose kind is not 2 gets a spacing. A text size of 13 gives
// 16, and any other case gives 0.
Integer TdxBarFlatPainter::GetMenuTextSpacing(TdxBarItemControl* control) {
  TCustomdxBarControl* parent = control ? control->GetParent() : nullptr;
  return parent && parent->IsVertical() && parent->GetKind() != 2 ? parent->GetTextSize() + 3 : 0;
}

void TdxBarFlatPainter::CalcMenuMetrics(TcxCanvas* canvas, Integer textHeight, Integer& markSize,
                                        Integer& arrowWidth) {
  inherited::CalcMenuMetrics(canvas, textHeight, markSize, arrowWidth);
  const Integer n = CalcDetachGripOffset(markSize - 2);
  // Trims the mark until its grip offset is even. A mark size of 12 gives n = 3 and becomes 10,
  // for which the offset is 2. Offsets from 5 up are even already, so only small marks change.
  if (n % 2 != 0) markSize = 2 * n + 4;
}

Integer TdxBarFlatPainter::GetDetachCaptionHeight(TdxBarSubMenuControl* subMenu) {
  // The base adds 3 to the caption size; the flat caption has one-pixel frames.
  return inherited::GetDetachCaptionHeight(subMenu) - 2;
}

void TdxBarFlatPainter::CalcMenuIconRect(const TRect& itemRect, Integer iconAreaSize, TRect& rect) {
  // The item's outer pixels belong to its ring, so the icon is placed inside them. The icon area
  // loses the same two pixels, which keeps the two measures in step.
  inherited::CalcMenuIconRect(Inflated(itemRect, -1, -1), iconAreaSize - 2, rect);
}

void TdxBarFlatPainter::CalcMenuTextRect(TdxBarItemControlDrawParams* params, const TRect& itemRect, TRect& rect) {
  // Only the top, right and bottom give way to the ring. The left edge stays, because the base
  // counts the text's start from it.
  inherited::CalcMenuTextRect(params, TRect{itemRect.Left, itemRect.Top + 1, itemRect.Right - 1, itemRect.Bottom - 1},
                              rect);
}

Integer TdxBarFlatPainter::GetMenuTextIndent(TdxBarItemControlDrawParams* params) {
  return inherited::GetMenuTextIndent(params) + 6;
}

HBRUSH TdxBarFlatPainter::GetMenuBrush(TCustomdxBarControl* barControl) { return GetSysColorBrush(COLOR_WINDOW); }

void TdxBarFlatPainter::DeflateDetachCaptionRect(TdxBarSubMenuControl* subMenu, TRect& rect) {
  rect = Inflated(rect, -2, -2);
}

void TdxBarFlatPainter::CalcMenuGroupSeparatorRect(TdxBarSubMenuControl* subMenu, TdxBarItemControl* control,
                                                   TRect& rect, const TRect& itemRect) {
  // The separator lies directly above its item and outside the item's rectangle: with a size of 3
  // and an item starting at 40 it takes the rows 37 to 39.
  rect = TRect{itemRect.Left, itemRect.Top - GetMenuSeparatorSize(), itemRect.Right, itemRect.Top};
}

// Paints a menu row in layers: the outer ring, the icon column, the rest of the row, and a check
// mark where a checked item has no image. The idle row shows two colours that meet at the column's
// edge; the selected row is one fill inside a frame.
void TdxBarFlatPainter::DrawMenuItemBackground(TdxBarItemControlDrawParams* params, const TRect& rect) {
  TdxBarItemControl* control = params->Owner;
  TCustomdxBarControl* parent = control->GetParent();
  HDC dc = params->Canvas->GetHandle();
  // An item without a parent takes its own height as the icon area, and the brush below then comes
  // from the painter and not from a menu.
  const Integer iconArea = parent ? GetIconAreaSize(parent) : rect.Height();
  TRect iconRect;
  CalcMenuIconRect(rect, iconArea, iconRect);
  // A disabled item the keyboard stands on shows the selection too (the mouse selects none).
  const Boolean selected = params->Selected;
  HBRUSH column = GetFlatToolbarBrush(control);
  HBRUSH background = parent ? parent->GetBackgroundBrush() : GetMenuBrush(nullptr);
  // The limit keeps a row narrower than the icon area from being painted beyond its right edge.
  const Integer split = std::min(rect.Left + iconArea + 1, rect.Right);
  if (selected) {
    DrawSelectionFrame(dc, rect);
  } else {
    // The ring: the icon column's colour over the column, the menu's right of it.
    FillItemBackground(control, dc, false, column, TRect{rect.Left, rect.Top, split, rect.Top + 1});
    FillItemBackground(control, dc, false, column, TRect{rect.Left, rect.Bottom - 1, split, rect.Bottom});
    FillItemBackground(control, dc, false, column, TRect{rect.Left, rect.Top, rect.Left + 1, rect.Bottom});
    FillItemBackground(control, dc, false, background, TRect{split, rect.Top, rect.Right, rect.Top + 1});
    FillItemBackground(control, dc, false, background, TRect{split, rect.Bottom - 1, rect.Right, rect.Bottom});
    FillItemBackground(control, dc, false, background, TRect{rect.Right - 1, rect.Top, rect.Right, rect.Bottom});
  }
  const TRect inner = Inflated(rect, -1, -1);
  HBRUSH fill = selected ? GetSelectionBrush() : column;
  // The icon, the strips above and below it and the two pixels right of it.
  const TRect columnRect{inner.Left, inner.Top, std::min(iconRect.Right + 2, inner.Right), inner.Bottom};
  FillItemBackground(control, dc, selected, fill, columnRect);
  const TRect rest{columnRect.Right, inner.Top, inner.Right, inner.Bottom};
  // A selected row continues the selection brush. An idle one uses the item's own brush only if it
  // has one.
  if (selected)
    FillItemBackground(control, dc, true, GetSelectionBrush(), rest);
  else
    FillItemBackground(control, dc, control->HasOwnBkBrush(), control->GetBkBrush(), rest);
  // A checked item without a glyph shows a framed check mark in the icon column.
  auto* button = dynamic_cast<TdxBarButtonLikeControlDrawParams*>(params);
  Integer index;
  TCustomImageList* images;
  TBitmap* glyph;
  // Only the answer matters here; the three outputs are not used. A checked item with an image is
  // left alone, because its image takes this place.
  if (button && button->Down && !control->GetImageSource(params->SizeMode, index, images, glyph)) {
    // The frame is the largest square that fits, centred: an icon area of 20 by 17 gives a side of
    // 17 from 1 to 18.
    const Integer side = std::min(iconRect.Width(), iconRect.Height());
    const TRect frame{iconRect.Left + (iconRect.Width() - side) / 2, iconRect.Top + (iconRect.Height() - side) / 2,
                      iconRect.Left + (iconRect.Width() - side) / 2 + side,
                      iconRect.Top + (iconRect.Height() - side) / 2 + side};
    // The frame covers the outer pixel ring, and the check mark comes last so that neither the
    // fill nor the frame hides it.
    FillRectWithBrush(dc, Inflated(frame, -1, -1), selected ? GetFaceBrush() : GetCheckedBrush());
    DrawSelectionFrame(dc, frame);
    DrawCheckMarkCentered(control, dc, true, hkMenu, frame);
  }
}

// Paints the separator in the same two parts as a menu row, so the icon column runs on between the
// groups, and then draws the line in the right part only.
void TdxBarFlatPainter::DrawMenuGroupSeparator(TdxBarSubMenuControl* subMenu, TdxBarItemControl* control,
                                               const TRect& rect, TcxCanvas* canvas) {
  HDC dc = canvas->GetHandle();
  const Boolean nonRecent = subMenu && subMenu->IsNonRecent(control);
  HBRUSH row = subMenu ? subMenu->GetBackgroundBrush() : GetMenuBrush(nullptr);
  // The brush is forced only for a rarely used item under a painter that does not treat such items
  // itself. The part right of the column then takes the menu's brush instead of the menu's
  // background.
  const Boolean useBrush = nonRecent && !HandlesNonRecentItems();
  if (useBrush) row = GetMenuBrush(subMenu);
  const Integer split = std::min(rect.Left + MenuIconColumnWidth(control), rect.Right);
  FillItemBackground(control, dc, false, GetFlatToolbarBrush(control), TRect{rect.Left, rect.Top, split, rect.Bottom});
  FillItemBackground(control, dc, useBrush, row, TRect{split, rect.Top, rect.Right, rect.Bottom});
  // The line runs on past the item's right edge by one pixel, over the menu's inner frame.
  const Integer y = rect.Top + rect.Height() / 2;
  // The line begins after the icon column and the indent, on the middle row: a separator of height
  // 3 starting at 37 has it on row 38.
  DrawMenuSeparatorLine(canvas, TRect{split + GetMenuSeparatorIndent(), y, rect.Right + 1, y + 1});
}

void TdxBarFlatPainter::DrawMenuSeparatorLine(TcxCanvas* canvas, const TRect& rect) {
  // In a very narrow menu the indent can put the start beyond the end, and then no line is drawn.
  // Only the top row of the rectangle is used, whatever its height.
  if (rect.Right > rect.Left) FillDCRectWithColor(canvas->GetHandle(), TRect{rect.Left, rect.Top, rect.Right, rect.Top + 1}, GetShadowColor());
}

// The frame is drawn closed, and the joint then paints over the piece that touches the owner. The
// detach caption is added inside the frame if it is visible.
void TdxBarFlatPainter::DrawMenuFrame(TdxBarSubMenuControl* subMenu, HDC dc, const TRect& rect) {
  FrameRectWithBrush(dc, rect, FlatBrush(this, 0, COLOR_BTNSHADOW));
  FillOwnerLinkArea(subMenu, dc);
  if (!subMenu || !subMenu->IsDetachCaptionVisible()) return;
  const Integer h = GetDetachCaptionHeight(subMenu);
  const TRect inner = Inflated(rect, -1, -1);
  HBRUSH window = GetSysColorBrush(COLOR_WINDOW);
  // Three window-coloured strips surround the caption at the top, left and right. With a frame
  // from 0 to 100 and a height of 10, the strips at the sides cover the rows 1 to 10 and the
  // caption fills 2,2 to 98,11.
  FillRectWithBrush(dc, TRect{inner.Left, inner.Top, inner.Right, inner.Top + 1}, window);
  FillRectWithBrush(dc, TRect{inner.Left, inner.Top, inner.Left + 1, inner.Top + h}, window);
  FillRectWithBrush(dc, TRect{inner.Right - 1, inner.Top, inner.Right, inner.Top + h}, window);
  FillMenuArea(subMenu, dc, TRect{inner.Left + 1, inner.Top + 1, inner.Right - 1, inner.Top + h});
}

// Draws the menu's inner ring in the menu's own brush and then gives the left side, apart from its
// two corner pixels, the brush passed in.
void TdxBarFlatPainter::DrawMenuClientFrame(TdxBarSubMenuControl* subMenu, HDC dc, HBRUSH brush, const TRect& rect) {
  if (RectIsEmpty(rect)) return;
  FrameRectWithBrush(dc, rect, GetMenuBrush(subMenu));
  FillRectWithBrush(dc, TRect{rect.Left, rect.Top + 1, rect.Left + 1, rect.Bottom - 1}, brush);
}

// Paints the detach caption with its grip. Selected, it is framed and filled like a hot item and
// the grip lines turn to the text colour; at rest it has the toolbar's brush and shadow lines.
void TdxBarFlatPainter::FillMenuArea(TdxBarSubMenuControl* subMenu, HDC dc, const TRect& rect) {
  const Boolean hot = subMenu && subMenu->IsDetachCaptionSelected();
  if (hot) {
    DrawSelectionFrame(dc, rect);
    FillRectWithBrush(dc, Inflated(rect, -1, -1), GetSelectionBrush());
  } else {
    FillRectWithBrush(dc, rect, FlatBrush(this, 1, COLOR_BTNFACE));
  }
  // The grip: 33 pixels of lines on every second row, centred.
  const Integer width = std::min(33, rect.Width());
  const Integer left = rect.Left + (rect.Width() - width) / 2;
  HBRUSH line = GetSysColorBrush(hot ? COLOR_BTNTEXT : COLOR_BTNSHADOW);
  // The first and the last row stay free. A caption from 2 to 11 has its lines on the rows 3, 5, 7
  // and 9.
  for (Integer y = rect.Top + 1; y < rect.Bottom - 1; y += 2) FillRectWithBrush(dc, TRect{left, y, left + width, y + 1}, line);
}

void TdxBarFlatPainter::DrawDetachCaption(TdxBarSubMenuControl* subMenu, HDC dc, const TRect& rect) {
  DrawSelectionFrame(dc, rect);
  // The fill stays inside the one-pixel frame, so the frame remains visible.
  FillRectWithBrush(dc, Inflated(rect, -1, -1), GetSelectionBrush());
}

// Draws the check mark as a stack of thin strokes, each going down to the right and then up to the
// right. A null control counts as enabled.
void TdxBarFlatPainter::DrawCheckGlyph(TdxBarItemControl* control, HDC dc, Integer scale, Integer top, Integer left) {
  const Boolean enabled = !control || control->IsEnabled();
  COLORREF color;
  if (!enabled)
    color = GetSysColor(COLOR_BTNSHADOW);
  else
    color = IsWhiteButtonFace() || IsBlackButtonFaceColoredText() ? RGB(255, 255, 255) : RGB(0, 0, 0);
  // A disabled mark is shifted down by one pixel as well as drawn in the shadow colour.
  const Integer s = scale, o = enabled ? 0 : 1;
  HPEN pen = CreatePen(PS_SOLID, 1, color);
  HGDIOBJ old = SelectObject(dc, pen);
  // The number of strokes grows with the scale: two at single size, four at double, each one row
  // lower. At single size the first goes from 1,2 over 3,4 towards 8,-1, relative to the left and
  // top. LineTo omits that end point, so the mark does not rise above its top.
  for (Integer k = 0; k < 2 * s; ++k) {
    MoveToEx(dc, left + s, top + 2 * s + k + o, nullptr);
    LineTo(dc, left + 3 * s, top + 4 * s + k + o);
    LineTo(dc, left + 8 * s, top - s + k + o);
  }
  // The pen is taken out of the DC before it is deleted, as GDI requires.
  SelectObject(dc, old);
  DeleteObject(pen);
}

// ---- The "More Buttons" mark: framed and lit like a button

void TdxBarFlatPainter::DrawMarkBackground(TdxBarControl* toolbar, HDC dc, HBRUSH brush, Integer state,
                                           const TRect& rect) {
  RECT r{rect.Left, rect.Top, rect.Right, rect.Bottom};
  if (state == 2) {
    // Open: the mark joins its popup like any owner of a popup: framed on the sides away from
    // the popup, the popup's owner colour inside.
    FillOwnerJoint(toolbar->GetQuickControl(), dc, toolbar, rect);
    return;
  }
  // State 1 is the hot mark, framed like a hot button. Any other state that gets here has a ring
  // in the caller's brush, so that it blends in with the bar.
  if (state == 1)
    DrawSelectionFrame(dc, rect);
  else
    FrameRect(dc, &r, brush);
  // One pixel smaller on each side, so the fill below keeps clear of the ring just drawn.
  const TRect inner{rect.Left + 1, rect.Top + 1, rect.Right - 1, rect.Bottom - 1};
  if (state == 1) {
    RECT i{inner.Left, inner.Top, inner.Right, inner.Bottom};
    FillRect(dc, &i, GetSelectionBrush());
  } else {
    // The toolbar paints the inside itself, so a picture behind the bar continues under an idle
    // mark.
    toolbar->DrawBackground(dc, inner, toolbar->GetBackgroundBrush(), clNone);
  }
}

// Returns the index of a system colour and not the colour itself. Where the button face is white,
// a hot mark lies on the selection brush and its glyph takes the face colour; other cases,
// including a window that is no toolbar, go to the base.
Integer TdxBarFlatPainter::GetMarkGlyphColor(TCustomdxBarControl* toolbar) {
  auto* bar = dynamic_cast<TdxBarControl*>(toolbar);
  if (bar && bar->GetMarkState() == 1 && ColorToRGB(clBtnFace) == ColorToRGB(clWhite)) return COLOR_BTNFACE;
  return TdxBarPainter::GetMarkGlyphColor(toolbar);
}
