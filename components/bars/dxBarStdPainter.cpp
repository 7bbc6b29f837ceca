// The standard and enhanced painters: the classic three-dimensional look of one-pixel raised and
// sunken edges on button faces, double-line grips (one line in the enhanced look), and menus in
// which rarely used items sit in a framed, darker group. Also the base answers for the toolbar
// mark's chevrons and the shadow of disabled dots.

#include <algorithm>

#include "components/bars/dxBar.h"
#include "components/bars/dxBarDrawing.h"
#include "components/bars/dxBarQuickCust.h"
#include "components/foundation/cxGraphics.h"
#include "components/foundation/dxOffice11.h"
#include "platform/controls/Graphics.h"
#include "platform/drawing/Gdi.h"
#include "platform/windowing/User.h"

namespace {

// Paints toolbars, menus and their buttons in the classic raised and sunken look, with plain GDI
// calls on the caller's device context. The small helpers convert rectangles, fill, frame and
// stroke; the painter methods choose an edge or brush from the state in the draw parameters and
// hand the drawing to them. Two rules run through the code: border methods take finished parts out
// of the clip region or shrink the caller's rectangle so later background fills leave them alone,
// and overlapping light and dark strokes depend on their order.
void SpFill(HDC dc, const TRect& rect, HBRUSH brush) {
  if (rect.Right <= rect.Left || rect.Bottom <= rect.Top) return;
  RECT r{rect.Left, rect.Top, rect.Right, rect.Bottom};
  FillRect(dc, &r, brush);
}

// The border is one pixel wide and lies inside the rectangle, so an inset of 1 gives exactly the
// area left to fill.
void SpFrame(HDC dc, const TRect& rect, HBRUSH brush) {
  RECT r{rect.Left, rect.Top, rect.Right, rect.Bottom};
  FrameRect(dc, &r, brush);
}

void SpEdge(HDC dc, const TRect& rect, UINT edge, UINT flags = BF_RECT) {
  RECT r{rect.Left, rect.Top, rect.Right, rect.Bottom};
  DrawEdge(dc, &r, edge, flags);
}

// A rectangle narrower than twice the inset comes out reversed: 0 to 1 inset by 1 becomes 1 to 0.
// SpFill ignores such a result, and other users have to test for it.
TRect SpInset(const TRect& r, Integer d) { return TRect{r.Left + d, r.Top + d, r.Right - d, r.Bottom - d}; }

// A pen of a colour selected for a few strokes.
class TSpPen {
 public:
  // The members are initialised in the order of their declaration, so the pen exists before it is
  // selected. FOld must stay declared after FPen.
  TSpPen(HDC dc, COLORREF color) : FDC(dc), FPen(CreatePen(PS_SOLID, 1, color)), FOld(SelectObject(dc, FPen)) {}
  // The old pen goes back first, because GDI does not delete a pen properly while it is selected
  // in a device context.
  ~TSpPen() {
    SelectObject(FDC, FOld);
    DeleteObject(FPen);
  }
  // A copy would restore and delete the same pen a second time.
  TSpPen(const TSpPen&) = delete;
  TSpPen& operator=(const TSpPen&) = delete;
  // LineTo leaves out the end pixel, so callers give an end one step beyond the last pixel they
  // want.
  void Line(Integer x0, Integer y0, Integer x1, Integer y1) {
    MoveToEx(FDC, x0, y0, nullptr);
    LineTo(FDC, x1, y1);
  }
  // Reads the first point without testing the count, so at least one is needed. The last point
  // only sets the direction; its own pixel stays unpainted.
  void Polyline(const TPoint* points, Integer count) {
    MoveToEx(FDC, points[0].X, points[0].Y, nullptr);
    for (Integer i = 1; i < count; ++i) LineTo(FDC, points[i].X, points[i].Y);
  }

 private:
  HDC FDC;
  HPEN FPen;
  HGDIOBJ FOld;
};

// The background an item stands on: the parent's brush, or the toolbar brush for a control without
// a parent.
HBRUSH SpParentBrush(TdxBarPainter* painter, TdxBarItemControl* control) {
  TCustomdxBarControl* parent = control ? control->GetParent() : nullptr;
  return parent ? parent->GetBackgroundBrush() : painter->GetToolbarBrush();
}

// Only submenus keep rarely used items apart, so on other parents the answer is false.
Boolean SpNonRecent(TdxBarItemControl* control) {
  auto* subMenu = control ? dynamic_cast<TdxBarSubMenuControl*>(control->GetParent()) : nullptr;
  return subMenu && subMenu->IsNonRecent(control);
}

}  // namespace

// ==== Base answers the styles build on ============================================================

void TdxBarPainter::DrawMarkBackground(TdxBarControl* toolbar, HDC dc, HBRUSH brush, Integer state,
                                       const TRect& rect) {}

// Draws one chevron two pixels thick by repeating the stroke one pixel further. With a = 5 and y =
// 4 the first pass paints (5,4), (6,5), (7,6), (6,7) and (5,8) and stops short of (4,9), which
// keeps both arms equally long. On a vertical toolbar the shape is turned to point down and
// shifted downwards instead.
void TdxBarPainter::DrawMarkChevrons(TdxBarControl* toolbar, HDC dc, Integer a, const TRect& rect) {
  TSpPen pen(dc, GetSysColor(COLOR_BTNTEXT));
  if (!toolbar->IsVertical()) {
    const Integer y = IsCompactHeight(toolbar, rect) ? 3 : 4;
    for (Integer i = 0; i < 2; ++i) {
      const TPoint points[] = {{a + i, y}, {a + 2 + i, y + 2}, {a - 1 + i, y + 5}};
      pen.Polyline(points, 3);
    }
  } else {
    const Integer w = toolbar->GetClientWidth();
    for (Integer i = 0; i < 2; ++i) {
      const TPoint points[] = {{w - 8, a + i}, {w - 6, a + 2 + i}, {w - 3, a - 1 + i}};
      pen.Polyline(points, 3);
    }
  }
}

void TdxBarPainter::FillShadowRect(HDC dc, const TRect& rect) { SpFill(dc, rect, GetSysColorBrush(COLOR_BTNSHADOW)); }

void TdxBarPainter::DrawMDIChildButton(TdxBarControl* toolbar, Integer kind, const TRect& rect, HDC dc,
                                       Integer state) {}

HBRUSH TdxBarPainter::GetEditBackgroundBrush(TdxBarButtonLikeControlDrawParams* params, Boolean checkMark) {
  return params && params->Owner ? params->Owner->GetBkBrush() : GetToolbarBrush();
}

// ==== Standard painter ============================================================================

namespace {

// Whether a selected item looks hot: always in a look that hot-tracks; otherwise only when it was
// reached by keyboard or its window is in menu mode, not merely under the mouse.
// A disabled item is selected only by the keyboard, and then looks so too.
Boolean SpLooksHot(TdxBarPainter* painter, TdxBarItemControlDrawParams* params) {
  if (!params->Selected) return false;
  if (painter->SupportsHotTracking() || params->KeyboardSelected) return true;
  TCustomdxBarControl* parent = params->Owner ? params->Owner->GetParent() : nullptr;
  // Without a parent there is no active window to lend the item its hot look.
  return parent && parent->IsActive();
}

// Whether a glyph frame is drawn around a check mark instead of a glyph: a checked item without
// an image of its own, or the check area of a quick-customization entry.
Boolean SpFramesCheckMark(TdxBarButtonLikeControlDrawParams* params) {
  TdxBarItemControl* control = params->Owner;
  if (!control) return false;
  if (dynamic_cast<TdxCustomQuickCustItemControl*>(control)) return true;
  Integer index;
  TCustomImageList* images;
  TBitmap* glyph;
  // Only the result matters here; the three output values are required by the call and then
  // dropped.
  return !control->GetImageSource(params->SizeMode, params->Selected && params->Enabled, index, images, glyph);
}

}  // namespace

// Draws either a one-pixel edge for the state or a frame in the background colour, never both. An
// edge ends the method early, since the background frame would cover it.
void TdxBarStandardPainter::DrawGlyphFrame(TdxBarButtonLikeControlDrawParams* params, HDC dc, const TRect& rect) {
  TdxBarItemControl* control = params->Owner;
  // In a menu a check mark is not raised under the mouse: only a checked one gets its edge.
  const Boolean checkMarkInMenu = params->HostKind == hkMenu && SpFramesCheckMark(params);
  const Boolean hot = SpLooksHot(this, params) && !checkMarkInMenu;
  // A split button's glyph stays raised while only its drop-down part is open.
  const Boolean split = params->IsButton && params->HasDropDown;
  const Boolean sunken = params->Down || params->Sunken || (params->MenuOpen && !split);
  // A split button under the mouse with its list open is hot but not sunken, so it gets a raised
  // edge. A checked menu item gets a sunken one even without the mouse, and an unchecked check
  // mark cell in a menu gets none.
  if (params->Down || hot || (sunken && !checkMarkInMenu)) {
    RECT r{rect.Left, rect.Top, rect.Right, rect.Bottom};
    DrawEdge(dc, &r, sunken ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
    return;
  }
  // Otherwise a frame with room around the glyph takes the glyph's background up to its edge.
  if (!control || !GlyphNeedsBorder(params, rect)) return;
  // Tells the frame to use the state's brush when the item is selected, sunken, rarely used or has
  // a brush of its own.
  const Boolean useBrush = params->Selected || params->Sunken || SpNonRecent(control) || control->HasOwnBkBrush();
  FrameItemBackground(control, dc, useBrush, GetEditBackgroundBrush(params, checkMarkInMenu), rect);
}

void TdxBarStandardPainter::DrawButtonFrame(TdxBarItemControlDrawParams* params, const TRect& rect, HBRUSH brush) {
  // The inherited frame comes first, as the edge or etched line is drawn on top of it.
  inherited::DrawButtonFrame(params, rect, brush);
  if (SpLooksHot(this, params)) {
    RECT r{rect.Left, rect.Top, rect.Right, rect.Bottom};
    DrawEdge(params->Canvas->GetHandle(), &r, params->MenuOpen ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
  } else if (params->HostKind == hkMenu) {
    // The etched line between a menu button and its drop-down part.
    SpEdge(params->Canvas->GetHandle(), TRect{rect.Left - 1, rect.Top, rect.Left + 1, rect.Bottom}, EDGE_ETCHED,
           BF_LEFT | BF_RIGHT);
  }
}

namespace {

// One bar of the grip: a raised edge with a face-coloured inside. Horizontal here refers to the
// toolbar, on which the bar itself stands upright.
void SpDrawGripBar(HDC dc, const TRect& grip, Boolean horizontal) {
  RECT r{grip.Left, grip.Top, grip.Right, grip.Bottom};
  DrawEdge(dc, &r, BDR_RAISEDINNER, BF_RECT);
  // DrawEdge leaves this corner to the dark side; the pixel is set light so that the bright edge
  // runs the full length of the bar.
  if (horizontal)
    SetPixel(dc, grip.Left, grip.Bottom - 1, GetSysColor(COLOR_BTNHIGHLIGHT));
  else
    SetPixel(dc, grip.Right - 1, grip.Top, GetSysColor(COLOR_BTNHIGHLIGHT));
  RECT inside{grip.Left + 1, grip.Top + 1, grip.Right - 1, grip.Bottom - 1};
  FillRect(dc, &inside, GetSysColorBrush(COLOR_BTNFACE));
  // Takes the finished bar out of the clip region, so that a background painted later in the same
  // device context does not cover it.
  ExcludeClipRect(dc, grip.Left, grip.Top, grip.Right, grip.Bottom);
}

}  // namespace

// Draws the edge and grip and hands the remaining area back through rect. The rectangle shrinks by
// 2 on each side although the edge is one pixel wide, leaving one pixel of space inside it.
void TdxBarStandardPainter::DrawDockedBorder(TdxBarControl* toolbar, HDC dc, HBRUSH brush, TRect& rect) {
  RECT r{rect.Left, rect.Top, rect.Right, rect.Bottom};
  DrawEdge(dc, &r, BDR_RAISEDINNER, BF_RECT);
  rect = TRect{rect.Left + 2, rect.Top + 2, rect.Right - 2, rect.Bottom - 2};
  // A toolbar that cannot be moved has no grip, but the rectangle has been reduced all the same.
  if (!toolbar->CanMove()) return;
  const Boolean horizontal = !toolbar->IsVertical();
  TRect grip = horizontal ? TRect{rect.Left + GetGripIndent(), rect.Top, rect.Left + GetGripIndent() + GetGripWidth(), rect.Bottom}
                          : TRect{rect.Left, rect.Top + GetGripIndent(), rect.Right, rect.Top + GetGripIndent() + GetGripWidth()};
  SpDrawGripBar(dc, grip, horizontal);
  // The second bar starts where the first ends: with an indent of 1 and a width of 3 they take 1
  // to 4 and 4 to 7 from the edge of the reduced rectangle.
  const Integer w = GetGripWidth();
  grip = horizontal ? TRect{grip.Left + w, grip.Top, grip.Right + w, grip.Bottom}
                    : TRect{grip.Left, grip.Top + w, grip.Right, grip.Bottom + w};
  SpDrawGripBar(dc, grip, horizontal);
}

void TdxBarEnhancedPainter::DrawDockedBorder(TdxBarControl* toolbar, HDC dc, HBRUSH brush, TRect& rect) {
  RECT r{rect.Left, rect.Top, rect.Right, rect.Bottom};
  DrawEdge(dc, &r, BDR_RAISEDINNER, BF_RECT);
  rect = TRect{rect.Left + 2, rect.Top + 2, rect.Right - 2, rect.Bottom - 2};
  if (!toolbar->CanMove()) return;
  const Boolean horizontal = !toolbar->IsVertical();
  // A single bar, one pixel shorter at both ends than those of the standard look.
  const TRect grip = horizontal ? TRect{rect.Left + GetGripIndent(), rect.Top + 1, rect.Left + GetGripIndent() + GetGripWidth(), rect.Bottom - 1}
                                : TRect{rect.Left + 1, rect.Top + GetGripIndent(), rect.Right - 1, rect.Top + GetGripIndent() + GetGripWidth()};
  RECT g{grip.Left, grip.Top, grip.Right, grip.Bottom};
  DrawEdge(dc, &g, BDR_RAISEDINNER, BF_RECT);
  RECT inside{grip.Left + 1, grip.Top + 1, grip.Right - 1, grip.Bottom - 1};
  FillRect(dc, &inside, GetSysColorBrush(COLOR_BTNFACE));
  // Keeps later background painting off the grip, as in SpDrawGripBar.
  ExcludeClipRect(dc, grip.Left, grip.Top, grip.Right, grip.Bottom);
}

// The raised edge takes the outer two pixels and two face-coloured frames the next two, which
// makes a border of four. The loop stops early when a tiny window leaves nothing to frame.
void TdxBarStandardPainter::DrawFloatingBorder(TdxBarControl* toolbar, HDC dc, HBRUSH brush, const TRect& rect,
                                               const TRect& clientRect) {
  RECT r{rect.Left, rect.Top, rect.Right, rect.Bottom};
  DrawEdge(dc, &r, EDGE_RAISED, BF_RECT);
  RECT inner{rect.Left + 2, rect.Top + 2, rect.Right - 2, rect.Bottom - 2};
  HBRUSH face = GetSysColorBrush(COLOR_BTNFACE);
  for (Integer i = 0; i < 2 && inner.Right > inner.Left && inner.Bottom > inner.Top; ++i) {
    FrameRect(dc, &inner, face);
    inner = RECT{inner.Left + 1, inner.Top + 1, inner.Right - 1, inner.Bottom - 1};
  }
}

void TdxBarStandardPainter::DrawCloseButton(TdxBarControl* toolbar, HDC dc, const TRect& rect) {
  RECT r{rect.Left, rect.Top, rect.Right, rect.Bottom};
  // The frame melts into the caption, which is active only while the program's form is.
  TdxBarManager* manager = toolbar->GetOwnerBarManager();
  // The brush is created for this one call and belongs to this method, so it is deleted right
  // after the frame is drawn.
  HBRUSH caption =
      CreateSolidBrush(COLORREF(ColorToRGB(GetFloatingCaptionColor(toolbar, manager && manager->IsOwnerFormActive()))));
  FrameRect(dc, &r, caption);
  DeleteObject(caption);
  // The button lies one pixel inside, within the caption-coloured frame.
  RECT inside{rect.Left + 1, rect.Top + 1, rect.Right - 1, rect.Bottom - 1};
  DrawFrameControl(dc, &inside, DFC_CAPTION, DFCS_CAPTIONCLOSE | (toolbar->GetCloseButtonState() == 2 ? DFCS_PUSHED : 0));
}


void TdxBarStandardPainter::GetMenuContentOffsets(TCustomdxBarControl* subMenu, TRect& rect) {
  TdxBarPainter::GetMenuContentOffsets(subMenu, rect);
  auto* menu = dynamic_cast<TdxBarSubMenuControl*>(subMenu);
  // With the detach caption on top, the content needs no upper offset; the other three sides keep
  // the base values.
  if (menu && menu->IsDetachCaptionVisible()) rect.Top = 0;
}

// The mark grows with s and is built from identical strokes stacked one pixel apart downwards. For
// s = 1 an enabled mark has one grey stroke, two dark ones and one light one; for s = 2 the
// numbers are two, four and two.
void TdxBarStandardPainter::DrawCheckGlyph(TdxBarItemControl* control, HDC dc, Integer s, Integer y, Integer x) {
  const Boolean enabled = !control || control->IsEnabled();
  // A disabled mark sits one pixel lower than an enabled one.
  const Integer o = enabled ? 0 : 1;
  // Counts on across the calls of strokes, so each colour continues below the previous one instead
  // of covering it.
  Integer k = 0;
  auto strokes = [&](COLORREF color, Integer count) {
    TSpPen pen(dc, color);
    for (Integer i = 0; i < count; ++i, ++k) {
      const TPoint points[] = {{x + s, y + 2 * s + k + o}, {x + 3 * s, y + 4 * s + k + o}, {x + 8 * s, y - s + k + o}};
      pen.Polyline(points, 3);
    }
  };
  if (enabled) {
    // On a black button face dark and light change places, or the mark would vanish into the
    // background.
    const Boolean black = IsBlackButtonFace();
    const COLORREF dark = black ? RGB(255, 255, 255) : RGB(0, 0, 0);
    const COLORREF light = black ? RGB(0, 0, 0) : RGB(255, 255, 255);
    strokes(RGB(0xC0, 0xC0, 0xC0), s);
    strokes(dark, 2 * s);
    strokes(light, s);
    TSpPen pen(dc, light);
    // The two upright lines close the left and right ends of the mark in the light colour.
    pen.Line(x + s - 1, y + 2 * s + 1, x + s - 1, y + 6 * s - 1);
    pen.Line(x + 8 * s, y - s + 2, x + 8 * s, y + 3 * s);
    return;
  }
  strokes(GetSysColor(COLOR_BTNSHADOW), 2 * s);
  TSpPen pen(dc, GetSysColor(COLOR_BTNHIGHLIGHT));
  // Each pass adds highlight lines below and to the right of the long arm, giving the disabled
  // mark its engraved look.
  for (Integer c = 0; c < s; ++c) {
    pen.Line(x + 3 * s + 1, y + 7 * s - c - 1, x + 9 * s, y + s - c);
    pen.Line(x + 4 * s, y + 7 * s - c, x + 9 * s, y + 2 * s - c);
  }
}

// Draws a dark chevron with a light companion beside it. The inner blocks end the first pen's
// life, restoring the old pen before the second is selected.
void TdxBarStandardPainter::DrawMarkChevrons(TdxBarControl* toolbar, HDC dc, Integer a, const TRect& rect) {
  if (!toolbar->IsVertical()) {
    {
      TSpPen pen(dc, GetSysColor(COLOR_BTNHIGHLIGHT));
      pen.Line(a - 1, 1, a + 2, 4);
      pen.Line(a + 3, 4, a - 1, 8);
    }
    TSpPen pen(dc, GetSysColor(COLOR_BTNSHADOW));
    const TPoint points[] = {{a, 1}, {a + 2, 3}, {a + 2, 4}, {a - 1, 7}};
    pen.Polyline(points, 4);
    return;
  }
  const Integer w = toolbar->GetClientWidth();
  {
    TSpPen pen(dc, GetSysColor(COLOR_BTNSHADOW));
    pen.Line(w - 8, a, w - 4, a + 4);
    pen.Line(w - 4, a + 1, w - 2, a - 1);
  }
  TSpPen pen(dc, GetSysColor(COLOR_BTNHIGHLIGHT));
  const TPoint points[] = {{w - 7, a}, {w - 5, a + 2}, {w - 4, a + 2}, {w - 1, a - 1}};
  pen.Polyline(points, 4);
}

void TdxBarStandardPainter::DrawMarkBackground(TdxBarControl* toolbar, HDC dc, HBRUSH brush, Integer state,
                                               const TRect& rect) {
  // The mark keeps the plain toolbar background whatever the state.
  toolbar->DrawBackground(dc, rect, brush, clNone);
}

void TdxBarStandardPainter::CalcMarkRect(TdxBarControl* toolbar, TRect& rect) {
  if (toolbar->GetDockingStyle() != dsNone) {
    TdxBarPainter::CalcMarkRect(toolbar, rect);
    return;
  }
  // Floating: the start of the caption, in client coordinates.
  TRect borders;
  toolbar->GetBorders(borders);
  const TRect caption = toolbar->GetCaptionRect();
  rect = TRect{caption.Left - borders.Left, caption.Top - borders.Top, caption.Right - borders.Left,
               caption.Bottom - borders.Top};
  // Limits the mark to 13 pixels: a caption of 100 gives 0 to 13, while one narrower than 13 keeps
  // its own width.
  rect.Right = std::min(rect.Right, rect.Left + 13);
}

// The light copy is drawn first and one pixel down and right; the shadow then covers all of it but
// a thin rim at the right and bottom. In the other order the light copy would hide most of the
// shadow.
void TdxBarStandardPainter::FillShadowRect(HDC dc, const TRect& rect) {
  SpFill(dc, TRect{rect.Left + 1, rect.Top + 1, rect.Right + 1, rect.Bottom + 1}, GetSysColorBrush(COLOR_BTNHIGHLIGHT));
  TdxBarPainter::FillShadowRect(dc, rect);
}

void TdxBarStandardPainter::DrawMDIChildButton(TdxBarControl* toolbar, Integer kind, const TRect& rect, HDC dc,
                                               Integer state) {
  static const UINT kinds[] = {DFCS_CAPTIONMIN, DFCS_CAPTIONRESTORE, DFCS_CAPTIONCLOSE};
  // A kind outside 0 to 2 is brought to the nearest valid one, so the table is never read past its
  // ends.
  UINT flags = kinds[std::clamp(kind, 0, 2)];
  if (state == 1) flags |= DFCS_INACTIVE;
  if (state == 4) flags |= DFCS_PUSHED;
  RECT r{rect.Left, rect.Top, rect.Right, rect.Bottom};
  TdxBarManager* manager = toolbar ? toolbar->GetOwnerBarManager() : nullptr;
  // The flat form applies only to the close button, and only when the manager asks for it on a
  // toolbar that has these buttons but no system menu. A missing manager leads to the ordinary
  // button.
  if (kind != 2 || !manager || !manager->GetFlatCloseButton() || !toolbar->HasMDIButtons() ||
      toolbar->ShowsMDISystemMenu()) {
    DrawFrameControl(dc, &r, DFC_CAPTION, flags);
    return;
  }
  // The main menu's own close button, flat: the glyph inside a thin edge.
  HRGN saved = CreateRectRgn(0, 0, 0, 0);
  // GetClipRgn answers 1 only if a clip region was set. Otherwise the saved region means nothing,
  // and null is selected later to lift the clipping.
  const Boolean hadClip = GetClipRgn(dc, saved) == 1;
  // Cuts off the outermost pixel of the system's button, leaving room for the thin edge drawn
  // below.
  IntersectClipRect(dc, rect.Left + 1, rect.Top + 1, rect.Right - 1, rect.Bottom - 1);
  DrawFrameControl(dc, &r, DFC_CAPTION, flags | DFCS_FLAT);
  // The clip has to be restored before DrawEdge, whose pixels lie in the strip that was cut off.
  // SelectClipRgn works with a copy, so the saved region can be deleted at once.
  SelectClipRgn(dc, hadClip ? saved : nullptr);
  DeleteObject(saved);
  DrawEdge(dc, &r, state == 4 ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
}

// A checked, enabled item gets the face brush while selected and the checked brush otherwise. An
// unchecked check mark cell selected in a menu takes the selection colour, and whatever is left
// keeps the control's background.
HBRUSH TdxBarStandardPainter::GetEditBackgroundBrush(TdxBarButtonLikeControlDrawParams* params, Boolean checkMark) {
  const Boolean hot = params->Selected;
  if (params->Down && params->Enabled) return hot ? GetFaceBrush() : GetCheckedBrush();
  if (hot && params->HostKind == hkMenu && checkMark && !params->Down) return GetSelectionBrush();
  return params->Owner ? params->Owner->GetBkBrush() : GetToolbarBrush();
}

// Divides the item into pieces that do not overlap and fills each with its own brush: the icon
// cell, a one-pixel column to its right, the strips above, below and optionally left of it, and
// the text area. For an item of 100 by 20 with the icon at 2 to 18 both ways, the column is 18 to
// 19 and the text area 19 to 100.
void TdxBarPainter::FillClassicMenuItem(TdxBarItemControlDrawParams* params, const TRect& rect, HBRUSH background,
                                        Boolean nonRecent, Boolean fillLeftOfIcon) {
  TdxBarItemControl* control = params->Owner;
  if (!control || !params->Canvas) return;
  HDC dc = params->Canvas->GetHandle();
  TCustomdxBarControl* parent = control->GetParent();
  TRect icon;
  // Without a parent the item's height stands in for the icon area's size.
  CalcMenuIconRect(rect, parent ? GetIconAreaSize(parent) : rect.Height(), icon);
  // A disabled item the keyboard stands on shows the selection too (the mouse selects none).
  const Boolean selected = params->Selected;
  const Boolean useBrush = selected || nonRecent;
  auto* button = dynamic_cast<TdxBarButtonLikeControlDrawParams*>(params);
  const Boolean down = button && button->Down;
  const Boolean glyph = (params->Content & ceIcon) != 0 && control->IsGlyphShown();
  // The column takes the selection colour only when there is neither a glyph nor a pressed state;
  // otherwise the selection begins at the text area.
  HBRUSH column = selected && !down && !glyph ? GetSelectionBrush() : background;
  // The icon cell: behind a glyph the brush of its state (the checked brush behind a down
  // glyph); without glyph it is part of the column.
  if (glyph)
    FillItemBackground(control, dc, useBrush || down, button ? GetEditBackgroundBrush(button, false) : background, icon);
  else
    FillItemBackground(control, dc, useBrush, column, icon);
  FillItemBackground(control, dc, useBrush, column, TRect{icon.Right, rect.Top, icon.Right + 1, rect.Bottom});
  FillItemBackground(control, dc, useBrush, column, TRect{icon.Left, rect.Top, icon.Right, icon.Top});
  FillItemBackground(control, dc, useBrush, column, TRect{icon.Left, icon.Bottom, icon.Right, rect.Bottom});
  if (fillLeftOfIcon && icon.Left > rect.Left)
    FillItemBackground(control, dc, useBrush, column, TRect{rect.Left, rect.Top, icon.Left, rect.Bottom});
  FillItemBackground(control, dc, useBrush, selected ? GetSelectionBrush() : background,
                     TRect{icon.Right + 1, rect.Top, rect.Right, rect.Bottom});
}

void TdxBarStandardPainter::DrawMenuItemBackground(TdxBarItemControlDrawParams* params, const TRect& rect) {
  TdxBarItemControl* control = params->Owner;
  if (!control) return;
  FillClassicMenuItem(params, rect, control->GetBkBrush(), SpNonRecent(control), true);
}

// Paints around an item, outside its rectangle, to join rarely used items into a framed group.
// Recent items get at most the dividing line above them; the strips at the sides and below are for
// the rarely used.
void TdxBarStandardPainter::DrawMenuItemFrame(TdxBarSubMenuControl* subMenu, TdxBarItemControl* control,
                                              Integer visibleIndex, const TRect& rect, HDC dc) {
  if (!subMenu || !control) return;
  const Boolean nonRecent = subMenu->IsNonRecent(control);
  const Integer offset = OffsetsRecentGroups() ? 1 : 0;
  HBRUSH background = subMenu->GetBackgroundBrush();
  if (subMenu->StartsRecentGroup(control)) {
    Integer top = rect.Top;
    TdxBarItemLink* link = control->GetItemLink();
    // When a recent item also begins a group, the line moves up above the group gap. With the item
    // at 40 and a gap of 6 it fills the row from 33 to 34.
    if (!nonRecent && link && link->GetBeginGroup()) top -= subMenu->GetBeginGroupSize();
    SpFill(dc, TRect{rect.Left - offset, top - 1, rect.Right + 1, top},
           GetSysColorBrush(nonRecent ? COLOR_BTNSHADOW : COLOR_BTNHIGHLIGHT));
  }
  if (!nonRecent) return;
  // The first visible item also covers the row above it, unless the detach caption occupies that
  // place.
  if (visibleIndex == 0 && !subMenu->IsDetachCaptionVisible()) {
    SpFill(dc, TRect{rect.Left - offset, rect.Top - 1, rect.Right + 2, rect.Top}, background);
    SetPixel(dc, rect.Right + 1, rect.Top - 2, GetSysColor(COLOR_BTNHIGHLIGHT));
  }
  SpFill(dc, TRect{rect.Left - offset, rect.Top, rect.Left, rect.Bottom}, background);
  SpFill(dc, TRect{rect.Right, rect.Top, rect.Right + 2, rect.Bottom}, background);
  // The last visible item: the area below it down to the bottom of the client area.
  Boolean last = true;
  // Searches from the end for the last control with a visible area, since trailing controls may
  // have empty rectangles. If none has one, the item counts as last.
  for (Integer i = subMenu->GetViewInfoCount() - 1; i >= 0; --i) {
    TdxBarItemControl* other = subMenu->GetViewInfoControl(i);
    const TRect r = other->GetItemRect();
    if (r.Right <= r.Left || r.Bottom <= r.Top) continue;
    last = other == control;
    break;
  }
  if (last) {
    const Integer height = subMenu->GetClientHeight();
    SpFill(dc, TRect{rect.Left - offset, rect.Bottom, rect.Right + 2, height}, background);
    if (offset != 0) SetPixel(dc, rect.Left - 2, height - 1, GetSysColor(COLOR_BTNHIGHLIGHT));
  }
}

// Without the mouse the border is painted in the parent's background and so disappears, while
// still covering an edge left from an earlier hot state. The inside is filled either way.
void TdxBarStandardPainter::DrawEditButtonFrame(TdxBarItemControlDrawParams* params, HDC dc, Boolean pressed,
                                                Boolean hot, Boolean enabled, const TRect& rect) {
  HBRUSH brush = SpParentBrush(this, params->Owner);
  if (hot)
    SpEdge(dc, rect, pressed ? BDR_SUNKENOUTER : BDR_RAISEDINNER);
  else
    SpFrame(dc, rect, brush);
  SpFill(dc, SpInset(rect, 1), brush);
}

void TdxBarStandardPainter::DrawComboButton(TdxBarItemControlDrawParams* params, TRect& rect, HBRUSH brush) {
  HDC dc = params->Canvas->GetHandle();
  TdxBarItemControl* control = params->Owner;
  // The single column of pixels between the edit field and the button, filled separately because
  // it lies outside the button's rectangle.
  const TRect column{rect.Left - 1, rect.Top, rect.Left, rect.Bottom};
  if (params->Selected && params->Enabled) {
    SpEdge(dc, rect, params->MenuOpen ? BDR_SUNKENOUTER : BDR_RAISEDINNER);
    SpFill(dc, column, SpParentBrush(this, control));
  } else {
    HBRUSH frame = params->Enabled && control ? control->GetBkBrush() : SpParentBrush(this, control);
    SpFrame(dc, rect, frame);
    SpFill(dc, column, frame);
  }
  SpFill(dc, SpInset(rect, 1), brush);
  // Moves the caller's rectangle by one pixel, so that what is drawn in it next appears pressed in
  // along with the button.
  if (params->MenuOpen) rect = TRect{rect.Left + 1, rect.Top + 1, rect.Right + 1, rect.Bottom + 1};
}

void TdxBarStandardPainter::DrawDropDownListBorder(HDC dc, TColor color, const TRect& rect) {
  SpEdge(dc, rect, EDGE_RAISED);
}

// ==== Enhanced painter ============================================================================

void TdxBarEnhancedPainter::DrawMarkChevrons(TdxBarControl* toolbar, HDC dc, Integer a, const TRect& rect) {
  // Names the base painter outright, to get its plain double stroke and not the two-coloured
  // chevrons of the standard look.
  TdxBarPainter::DrawMarkChevrons(toolbar, dc, a, rect);
}

// State 1 gives a raised edge, 2 a sunken one, and any other a frame in the background brush,
// which also wipes out an earlier edge.
void TdxBarEnhancedPainter::DrawMarkBackground(TdxBarControl* toolbar, HDC dc, HBRUSH brush, Integer state,
                                               const TRect& rect) {
  if (state == 1)
    SpEdge(dc, rect, BDR_RAISEDINNER);
  else if (state == 2)
    SpEdge(dc, rect, BDR_SUNKENOUTER);
  else
    SpFrame(dc, rect, brush);
  const TRect inner = SpInset(rect, 1);
  // A mark of two pixels or less in either direction has no inside left, and the toolbar is then
  // not asked to draw one.
  if (inner.Right > inner.Left && inner.Bottom > inner.Top) toolbar->DrawBackground(dc, inner, brush, clNone);
}
