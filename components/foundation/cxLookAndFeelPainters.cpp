/*
 * Paints the parts of controls (buttons, headers, footers, scroll bars, tabs, check marks,
 * calendar pieces) in several interchangeable styles. Each built-in style is a const painter with
 * one shared instance, and a class reference is a pointer to such an instance. The base painter
 * composes a drawing from small overridable steps, such as a frame, content bounds and text, and
 * the derived painters replace those steps. The themed painter asks for a system theme and
 * generally falls back to its ancestor when none opens. Image lists, brush bitmaps and the
 * named-style registry are built on first use, shared, and freed at exit.
 */
#include "components/foundation/cxLookAndFeelPainters.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "components/foundation/cxGeometry.h"
#include "components/foundation/cxImageList.h"
#include "components/foundation/cxLookAndFeels.h"
#include "components/foundation/cxStyles.h"
#include "components/foundation/dxOffice11.h"
#include "components/foundation/dxThemeManager.h"
#include "platform/controls/Controls.h"
#include "platform/controls/Graphics.h"
#include "platform/controls/ImgList.h"
#include "platform/drawing/Gdi.h"
#include "platform/runtime/DateTime.h"
#include "platform/runtime/Exceptions.h"
#include "platform/runtime/Math.h"
#include "platform/runtime/SysUtils.h"
#include "platform/windowing/User.h"

// ==== Painter instances and class references ====================================================

namespace orv {
// The function-local static gives one const instance per painter type, built on the first call and
// returned by later ones. Its address therefore stands for the type: the registry and the Class
// methods below hold the same pointer, so a painter found either way is the same object.
template <class T>
const T& PainterInstance() {
  static const T instance;
  return instance;
}
}  // namespace orv

namespace {

// The vector lives inside the function so that it is built on first use. A painter registered from
// another unit's static initialiser thus finds a complete list, already holding the six built-in
// painters, whatever order the units start in. The entries are plain pointers, so a registered
// painter has to outlive every later lookup.
std::vector<const TcxCustomLookAndFeelPainter*>& PainterRegistry() {
  static std::vector<const TcxCustomLookAndFeelPainter*> registry{
      &orv::PainterInstance<TcxCustomLookAndFeelPainter>(),
      &orv::PainterInstance<TcxStandardLookAndFeelPainter>(),
      &orv::PainterInstance<TcxFlatLookAndFeelPainter>(),
      &orv::PainterInstance<TcxUltraFlatLookAndFeelPainter>(),
      &orv::PainterInstance<TcxOffice11LookAndFeelPainter>(),
      &orv::PainterInstance<TcxWinXPLookAndFeelPainter>()};
  return registry;
}

}  // namespace

// Turns runtime class information into a painter by comparing the exact class, not ancestors, with
// each registry entry. A null class returns early and leaves the reference empty, which ClassType
// and InheritsFrom below allow for. An unknown class throws, so a custom painter must go through
// RegisterLookAndFeelPainter before a reference to its class can be made.
TcxCustomLookAndFeelPainterClass::TcxCustomLookAndFeelPainterClass(TClass painterClass) {
  if (!painterClass) return;
  for (const TcxCustomLookAndFeelPainter* p : PainterRegistry())
    if (p->ClassType() == painterClass) {
      FPainter = p;
      return;
    }
  throw EInvalidOperation("Not a registered painter class: " + painterClass->ClassName());
}

// An empty reference answers null here and false in InheritsFrom below, so both can be asked
// before it is known whether a painter was set.
TClass TcxCustomLookAndFeelPainterClass::ClassType() const {
  return FPainter ? FPainter->ClassType() : nullptr;
}

bool TcxCustomLookAndFeelPainterClass::InheritsFrom(TClass other) const {
  return FPainter && FPainter->InheritsFrom(other);
}

// Null and repeated pointers are ignored. The test is by address, so a second instance of an
// already listed class is accepted, yet the class lookup above stops at the first match and keeps
// finding the earlier one.
void RegisterLookAndFeelPainter(const TcxCustomLookAndFeelPainter* painter) {
  auto& registry = PainterRegistry();
  if (painter && std::find(registry.begin(), registry.end(), painter) == registry.end())
    registry.push_back(painter);
}

// Returning the address converts a painter pointer straight to a class reference, without a
// registry search. The method is repeated for each built-in painter because it is called without
// an object: a derived type lacking its own would hand out the ancestor's instance.
TcxCustomLookAndFeelPainterClass TcxCustomLookAndFeelPainter::Class() {
  return &orv::PainterInstance<TcxCustomLookAndFeelPainter>();
}
TcxCustomLookAndFeelPainterClass TcxStandardLookAndFeelPainter::Class() {
  return &orv::PainterInstance<TcxStandardLookAndFeelPainter>();
}
TcxCustomLookAndFeelPainterClass TcxFlatLookAndFeelPainter::Class() {
  return &orv::PainterInstance<TcxFlatLookAndFeelPainter>();
}
TcxCustomLookAndFeelPainterClass TcxUltraFlatLookAndFeelPainter::Class() {
  return &orv::PainterInstance<TcxUltraFlatLookAndFeelPainter>();
}
TcxCustomLookAndFeelPainterClass TcxOffice11LookAndFeelPainter::Class() {
  return &orv::PainterInstance<TcxOffice11LookAndFeelPainter>();
}
TcxCustomLookAndFeelPainterClass TcxWinXPLookAndFeelPainter::Class() {
  return &orv::PainterInstance<TcxWinXPLookAndFeelPainter>();
}

// Picks the set of radio-button images for a painter's style id. Ids other than the three named
// ones, including those of custom painters, fall to the standard look, so DrawRadioButton always
// has a kind to ask for.
TcxLookAndFeelKind LookAndFeelStyleToKind(Integer styleId) {
  switch (styleId) {
    case cxPainterStyleFlat: return lfFlat;
    case cxPainterStyleUltraFlat: return lfUltraFlat;
    case cxPainterStyleOffice11: return lfOffice11;
    default: return lfStandard;
  }
}

// ==== Local helpers ===========================================================================

namespace {

// A negative inflation moves all four sides inward by d. Nothing stops the sides from crossing: a
// square from 0 to 6 shrunk by 4 runs from 4 to 2. Callers that need a usable result test it with
// RectIsEmpty, as ButtonFocusBounds does.
TRect Shrink(const TRect& r, Integer d) { return GetInflatedRect(r, -d, -d); }

// A one-pixel frame in one colour on the chosen sides.
void Frame(TcxCanvas* canvas, const TRect& r, TColor color, TcxBorders borders = cxBordersAll) {
  canvas->DrawBorderLines(r, color, 1, borders);
}

// The rectangle less one pixel on each of the chosen sides.
TRect ShrinkOnBorders(const TRect& r, TcxBorders borders, Integer d = 1) {
  // Sides outside the set stay where they are, so {0, 0, 50, 20} less bLeft and bBottom with d = 2
  // becomes {2, 0, 50, 18}. Frames drawn on some sides use this to find the area for the next,
  // inner frame on those same sides.
  TRect result = r;
  if (borders.Contains(bLeft)) result.Left += d;
  if (borders.Contains(bTop)) result.Top += d;
  if (borders.Contains(bRight)) result.Right -= d;
  if (borders.Contains(bBottom)) result.Bottom -= d;
  return result;
}

// The right and bottom edges of a rect are not painted, so running from x to x + 1 and y to y + 1
// covers exactly one pixel.
void FillPixel(TcxCanvas* canvas, Integer x, Integer y, TColor color) {
  canvas->FillRectWithColor({x, y, x + 1, y + 1}, color);
}

// Pen and brush get the same colour because the polygon's outline belongs to the shape: with
// another pen the border pixels, and so the tip, would show in a different colour. Both settings
// stay on the canvas afterwards, so a caller that draws on must choose its own.
void DrawTriangle(TcxCanvas* canvas, const TPoint (&points)[3], TColor color) {
  canvas->SetBrushColor(color);
  canvas->SetPenColor(color);
  canvas->DrawPolygon(points, 3);
}

// A usable bitmap takes precedence over the colour, which is then not painted at all. The check
// for an empty rect lets callers pass what remains after bevels or indents have been taken off,
// even when nothing is left.
void FillFromViewParams(TcxCanvas* canvas, const TRect& rect, const TcxViewParams& params) {
  if (RectIsEmpty(rect)) return;
  if (params.Bitmap && !orv::IsBitmapEmpty(params.Bitmap))
    orv::TileBitmap(canvas->GetHandle(), rect, params.Bitmap);
  else
    canvas->FillRectWithColor(rect, params.Color);
}

// Horizontal alignment is a plain number here: 1 is right, 2 is centred and any other value is
// left. Vertical alignment likewise falls back to top. Exactly one of word breaking and single
// line is set, since the two contradict each other.
Integer TextFlags(TcxAlignmentHorz alignmentHorz, TcxAlignmentVert alignmentVert, Boolean multiLine,
                  Boolean showEndEllipsis) {
  Integer flags = alignmentHorz == 1 ? cxAlignRight : alignmentHorz == 2 ? cxAlignHCenter : cxAlignLeft;
  flags |= alignmentVert == vaBottom ? cxAlignBottom : alignmentVert == vaCenter ? cxAlignVCenter
                                                                                 : cxAlignTop;
  flags |= multiLine ? cxWordBreak : cxSingleLine;
  if (showEndEllipsis) flags |= cxShowEndEllipsis;
  return flags;
}

// Frees a unit object at exit. Declared as a function-local static right after the object is
// made, so that it goes before the drawing layer and window system that the object was made on.
template <class T>
struct TFreeAtExit {
  // Holding a reference to the global pointer, not a copy, lets the object be destroyed and made
  // again during the run: at exit the holder frees whatever the pointer names by then. The pointer
  // is cleared before the object is freed, so code reached from its destructor sees null and not a
  // half-destroyed object.
  T*& Object;
  ~TFreeAtExit() {
    T* object = Object;
    Object = nullptr;
    orv::Free(object);
  }
};

// What lies behind a group box (a windowed control) shows through it.
void DrawGroupBoxParentBackground(TcxCanvas* canvas, TObject* control, const TRect& rect) {
  // A control that is null or not windowed fails the cast and nothing is painted, so the area
  // keeps what was already on the canvas.
  if (auto* windowed = dynamic_cast<TWinControl*>(control)) DrawParentBackground(windowed, canvas, rect);
}

// Rounds halves toward negative infinity, as the sort arrow's vertical placement does.
Integer FloorHalf(Integer value) { return value >= 0 ? value / 2 : -((-value + 1) / 2); }

}  // namespace

// ==== Base painter: shared helpers ==============================================================

void TcxCustomLookAndFeelPainter::FillBackground(TcxCanvas* canvas, const TRect& rect,
                                                 Boolean transparent, TColor backgroundColor,
                                                 TBitmap* bitmap) const {
  // An opaque background uses the colour alone and ignores the bitmap. A transparent one tiles the
  // bitmap if there is a usable one and otherwise paints nothing, so the caller must have what
  // lies behind already on the canvas.
  if (!transparent)
    canvas->FillRectWithColor(rect, backgroundColor);
  else if (bitmap && !orv::IsBitmapEmpty(bitmap) && !RectIsEmpty(rect))
    orv::TileBitmap(canvas->GetHandle(), rect, bitmap);
}

// The arrow takes about half the width of the rect, made odd so that the tip falls on a pixel of
// its own. In {0, 0, 17, 15} the half is 8, so w = 9 and h = 5, and the corners are (4, 5), (12,
// 5) and the tip (8, 9): each row is two pixels narrower than the one above.
void TcxCustomLookAndFeelPainter::DrawDropDownArrowGlyph(TcxCanvas* canvas, const TRect& rect,
                                                         TColor color) const {
  Integer w = rect.Width() / 2;
  if (w % 2 == 0) ++w;
  const Integer h = w / 2 + 1;
  const Integer x0 = (rect.Left + rect.Right - w) / 2;
  const Integer y0 = MulDiv(rect.Top + rect.Bottom - h, 1, 2);
  const TPoint points[3] = {{x0, y0}, {x0 + w - 1, y0}, {x0 + w / 2, y0 + h - 1}};
  DrawTriangle(canvas, points, color);
}

// Text drawing shared by the cell, header and footer methods. A null font leaves the canvas font
// as it is. The colour clDefault means the font's own colour when a font is given, while clNone
// keeps the canvas colour. Empty text returns before anything on the canvas is touched.
void TcxCustomLookAndFeelPainter::DrawCellText(TcxCanvas* canvas, const TRect& textRect,
                                               TcxAlignmentHorz alignmentHorz,
                                               TcxAlignmentVert alignmentVert, Boolean multiLine,
                                               Boolean showEndEllipsis, const AnsiString& text,
                                               TFont* font, TColor textColor, Boolean enabled) const {
  if (text.empty()) return;
  // The brush is cleared so that text does not paint a box over the background, and is made solid
  // again at the end whatever it was before. DrawCheckMark reads this setting, so a caller that
  // relies on a clear brush has to set it again after drawing text.
  canvas->SetBrushClear(true);
  if (font) canvas->SetFontHandle(orv::FontHandle(font));
  if (textColor == clDefault && font) textColor = orv::FontColor(font);
  if (textColor != clDefault && textColor != clNone) canvas->SetFontColor(textColor);
  canvas->DrawTextInRect(text, textRect,
                         TextFlags(alignmentHorz, alignmentVert, multiLine, showEndEllipsis), enabled);
  canvas->SetBrushClear(false);
}

void TcxCustomLookAndFeelPainter::DrawContentAndText(
    TcxCanvas* canvas, const TRect& bounds, const TRect& textRect, TcxButtonState state,
    TcxAlignmentHorz alignmentHorz, TcxAlignmentVert alignmentVert, Boolean multiLine,
    Boolean showEndEllipsis, const AnsiString& text, TFont* font, TColor textColor,
    TColor backgroundColor, TcxDrawBackgroundEvent onDrawBackground, Boolean isFooter) const {
  // A handler that returns true has painted the background itself; with no handler, or a false
  // result, the colour is filled in. The text comes afterwards in either case. The state and the
  // footer flag have no effect here and are passed for painters that override this method, such as
  // the Office 11 one.
  if (!(onDrawBackground && onDrawBackground(canvas, bounds)))
    canvas->FillRectWithColor(bounds, backgroundColor);
  DrawCellText(canvas, textRect, alignmentHorz, alignmentVert, multiLine, showEndEllipsis, text,
               font, textColor);
}

// The separator takes the top FooterSeparatorSize rows and the frame gets the rest, so the two
// never overlap. The chosen borders are ignored here; the ultra-flat painter replaces the method
// and uses them.
void TcxCustomLookAndFeelPainter::DrawFooterSeparatorAndBorder(TcxCanvas* canvas, const TRect& rect,
                                                               TcxBorders borders) const {
  const Integer s = FooterSeparatorSize();
  DrawFooterSeparator(canvas, {rect.Left, rect.Top, rect.Right, rect.Top + s});
  DrawFooterFrame(canvas, {rect.Left, rect.Top + s, rect.Right, rect.Bottom});
}

// Follows FooterCellBorderWidth, so a painter that changes its frame width moves the content, and
// through the next method the text as well, without overriding either.
TRect TcxCustomLookAndFeelPainter::FooterCellContentBounds(const TRect& rect) const {
  return Shrink(rect, FooterCellBorderWidth());
}

// Two more pixels of padding keep the text off the cell frame. With a border width of 1, a cell
// {0, 0, 60, 20} gives a text area of {3, 3, 57, 17}.
TRect TcxCustomLookAndFeelPainter::FooterCellTextAreaBounds(const TRect& rect) const {
  return Shrink(FooterCellContentBounds(rect), 2);
}

// Calendars follow the editor background unless the painter reports clDefault for it, which means
// no colour of its own; the general content colour is used then.
TColor TcxCustomLookAndFeelPainter::DefaultCalendarContentColor() const {
  const TColor color = DefaultEditorBackgroundColor(false);
  return color == clDefault ? DefaultContentColor() : color;
}

// ==== Arrows ====================================================================================

void TcxCustomLookAndFeelPainter::ComputeArrowTriangle(const TRect& rect,
                                                       TcxArrowDirection direction,
                                                       Boolean proportional, Integer arrowSize,
                                                       TPoint (&points)[3]) {
  // Works out the three corners of an arrow without drawing them. The proportional form first cuts
  // the longer side down around its middle, so the arrow keeps its size in a long button. A size
  // of 0 derives the size from the rect, and the arrow is s pixels deep with a base of 2 * s - 1,
  // an odd length that gives a one-pixel tip.
  TRect r = rect;
  if (proportional) {
    const Integer d = r.Width() - r.Height();
    if (d > 0) {
      r.Left += d / 2;
      r.Right -= d / 2;
    } else {
      // The difference d is zero or negative here, so subtracting half of it moves the top down
      // and adding it moves the bottom up. For a rect 10 wide and 16 high, d = -6 and three rows
      // go from each end.
      r.Top -= d / 2;
      r.Bottom += d / 2;
    }
  }
  const Boolean vertical = direction == adUp || direction == adDown;
  Integer s = arrowSize;
  // A quarter of the side across the arrow, rounded up. For adDown in {0, 0, 16, 16}, s = 15 / 4 +
  // 1 = 4, so cx = 7 and cy = 4; y0 is then 6 and the corners are (4, 6), (10, 6) and the tip (7,
  // 9).
  if (s == 0) s = vertical ? (r.Width() - 1) / 4 + 1 : (r.Height() - 1) / 4 + 1;
  const Integer cx = vertical ? 2 * s - 1 : s;
  const Integer cy = vertical ? s : 2 * s - 1;
  const Integer L = r.Left, T = r.Top, R = r.Right, B = r.Bottom;
  const Integer y0 = MulDiv(T + B - cy, 1, 2);
  const Integer x0 = (L + R - cx) / 2;
  switch (direction) {
    case adUp:
      points[0] = {(L + R - cx) / 2, y0 + cy - 1};
      points[1] = {(L + R - 1) / 2, y0};
      points[2] = {points[0].X + cx - 1, points[0].Y};
      break;
    case adDown:
      points[2] = {(L + R - cx) / 2, y0};
      points[1] = {(L + R - 1) / 2, y0 + cy - 1};
      points[0] = {points[2].X + cx - 1, y0};
      break;
    case adLeft:
      points[1] = {x0, (T + B) / 2};
      points[2] = {x0 + cx - 1, y0};
      points[0] = {points[2].X, points[2].Y + cy - 1};
      break;
    case adRight:
      points[0] = {x0, y0};
      points[1] = {x0 + cx - 1, (T + B) / 2};
      points[2] = {x0, y0 + cy - 1};
      break;
  }
}

// Direction arrows are measured in the square middle part of the rect, so a wide and a high rect
// with the same short side get arrows of the same size.
void TcxCustomLookAndFeelPainter::DrawDirectionArrow(TcxCanvas* canvas, const TRect& rect,
                                                     TcxArrowDirection direction,
                                                     TColor color) const {
  TPoint points[3];
  ComputeArrowTriangle(rect, direction, true, 0, points);
  DrawTriangle(canvas, points, color);
}

// The arrow is sized from the full rect here and not from its square part, so a long button gets a
// larger arrow. With drawBackground the face and frame come from DrawArrowButtonBackground;
// without it the face colour alone is filled, leaving room for a caller that has its own frame.
void TcxCustomLookAndFeelPainter::DrawArrowButton(TcxCanvas* canvas, const TRect& rect,
                                                  TcxButtonState state, TcxArrowDirection direction,
                                                  Boolean drawBackground) const {
  TPoint points[3];
  ComputeArrowTriangle(rect, direction, false, 0, points);
  if (drawBackground)
    DrawArrowButtonBackground(canvas, rect, state);
  else
    canvas->FillRectWithColor(rect, ButtonFaceColor(state));
  DrawTriangle(canvas, points, ButtonGlyphColor(state, clDefault));
}

void TcxCustomLookAndFeelPainter::DrawArrowButtonBackground(TcxCanvas* canvas, const TRect& rect,
                                                            TcxButtonState state) const {
  canvas->FillRectWithColor(rect, ButtonFaceColor(state));
  DrawButtonFrame(canvas, rect, state);
}

// Arrow for a button whose face is already painted, such as a scroll-bar end. A pressed arrow
// moves by the same shift as a pressed caption, so both seem to sink together.
void TcxCustomLookAndFeelPainter::DrawStateArrow(TcxCanvas* canvas, const TRect& rect,
                                                 TcxButtonState state,
                                                 TcxArrowDirection direction) const {
  TRect r = rect;
  if (state == cxbsPressed) {
    const Integer shift = ButtonPressedTextShift();
    r = GetOffsetRect(r, shift, shift);
  }
  TPoint points[3];
  ComputeArrowTriangle(r, direction, true, 0, points);
  if (state == cxbsDisabled) {
    // A disabled arrow is drawn twice for an embossed look: a light copy one pixel right and down,
    // then the shadow-coloured arrow over it. The order matters, because the light copy would
    // otherwise cover most of the dark one and not just show along its lower right edge.
    const TPoint shifted[3] = {{points[0].X + 1, points[0].Y + 1},
                               {points[1].X + 1, points[1].Y + 1},
                               {points[2].X + 1, points[2].Y + 1}};
    DrawTriangle(canvas, shifted, clBtnHighlight);
    DrawTriangle(canvas, points, clBtnShadow);
  } else {
    DrawTriangle(canvas, points, ButtonGlyphColor(state, clDefault));
  }
}

// ==== Buttons ===================================================================================

TRect TcxCustomLookAndFeelPainter::ButtonFocusBounds(TcxCanvas* canvas, const TRect& rect) const {
  // Four pixels clear the border and leave a small gap. On a button too small for that the rect is
  // inverted or empty, so the whole button is used instead and focus still shows.
  const TRect r = Shrink(rect, 4);
  return RectIsEmpty(r) ? rect : r;
}

// The base widths are the same for each button of a group, whatever its position. Painters whose
// group buttons share edges override this and look at the index.
TRect TcxCustomLookAndFeelPainter::GroupButtonBorderWidths(Integer buttonCount,
                                                           Integer buttonIndex) const {
  const Integer w = ButtonBorderWidth(cxbsNormal);
  return {w, w, w, w};
}

// The disabled colour wins even when the caller passes a colour of its own; clDefault in the other
// states means the system's button text colour.
TColor TcxCustomLookAndFeelPainter::ButtonGlyphColor(TcxButtonState state, TColor color) const {
  if (state == cxbsDisabled) return clBtnShadow;
  return color == clDefault ? clBtnText : color;
}

// Paints in layers: frame, face, then caption. The frame's width depends on the state, and the
// face fills what the frame leaves, so ButtonBorderWidth has to agree with the pixels
// DrawButtonFrame really draws or a gap or an overlap appears. The colour clDefault is resolved
// through virtual methods, which lets derived painters change the colours and keep this method.
void TcxCustomLookAndFeelPainter::DrawPushButton(TcxCanvas* canvas, const TRect& rect,
                                                 const AnsiString& caption, TcxButtonState state,
                                                 Boolean drawBorder, TColor color, TColor textColor,
                                                 Boolean wordWrap, TcxButtonKind buttonKind) const {
  TRect r = rect;
  if (drawBorder) {
    DrawButtonFrame(canvas, r, state);
    r = Shrink(r, ButtonBorderWidth(state));
  }
  if (color == clDefault) color = ButtonFaceColor(state);
  canvas->FillRectWithColor(r, color);
  if (textColor == clDefault) textColor = ButtonGlyphColor(state, clDefault);
  canvas->SetBrushClear(true);
  // From here on r places only the caption, since the face is already filled. An odd height loses
  // a row so that centring does not depend on rounding, and a height under 18 gains a row at the
  // top, lifting the text in small buttons. A face 17 high becomes 16, and its top then moves up
  // by one.
  if (r.Height() % 2 != 0) --r.Bottom;
  if (r.Height() < 18) --r.Top;
  if (state == cxbsPressed) {
    const Integer shift = ButtonPressedTextShift();
    r = GetOffsetRect(r, shift, shift);
  }
  if (!caption.empty()) {
    canvas->SetFontColor(textColor);
    canvas->DrawTextInRect(caption, r,
                           cxAlignHCenter | cxAlignVCenter | cxShowPrefix |
                               (wordWrap ? cxWordBreak : cxSingleLine),
                           state != cxbsDisabled);
  }
  // The brush was cleared so that the caption would not paint a box over the face. Making it solid
  // again also happens when there is no caption, so the canvas leaves in the same condition either
  // way.
  canvas->SetBrushClear(false);
}

void TcxCustomLookAndFeelPainter::DrawGroupButton(TcxCanvas* canvas, const TRect& rect,
                                                  TcxButtonState state, Integer buttonCount,
                                                  Integer buttonIndex, TColor frameColor) const {
  DrawPushButton(canvas, rect, "", state, true, clDefault, clDefault, false, cxbkPushButton);
}

// ==== Expand buttons ============================================================================

void TcxCustomLookAndFeelPainter::DrawPlusMinusCross(TcxCanvas* canvas, const TRect& rect,
                                                     Boolean expanded, TColor color) {
  // The arm length comes from the width alone, so the rect is expected to be square. For a width
  // of 9, h = 2 and each bar is 2 * h + 1 = 5 pixels long through the centre pixel. The upright
  // bar is left out for an expanded item, which turns the plus into a minus.
  const Integer cx = (rect.Left + rect.Right) / 2, cy = (rect.Top + rect.Bottom) / 2;
  const Integer h = (rect.Width() - 4) / 2;
  canvas->FillRectWithColor({cx - h, cy, cx + h + 1, cy + 1}, color);
  if (!expanded) canvas->FillRectWithColor({cx, cy - h, cx + 1, cy + h + 1}, color);
}

void TcxCustomLookAndFeelPainter::DrawSmallPlusMinusButton(TcxCanvas* canvas, const TRect& rect,
                                                           Boolean expanded, TColor borderColor,
                                                           TColor color) const {
  // A colour of clDefault leaves the inside as it is, so the background painted earlier shows
  // between the frame and the sign.
  Frame(canvas, rect, borderColor);
  if (color != clDefault) canvas->FillRectWithColor(Shrink(rect, 1), color);
  DrawPlusMinusCross(canvas, rect, expanded, clBtnText);
}

// Draws an empty button through DrawPushButton, so the frame and face follow the painter, and puts
// the double chevron on top in the glyph colour of the state.
void TcxCustomLookAndFeelPainter::DrawGroupExpandChevronButton(TcxCanvas* canvas, const TRect& rect,
                                                               Boolean pointingUp,
                                                               TcxButtonState state) const {
  DrawPushButton(canvas, rect, "", state, true, clDefault, clDefault, false, cxbkPushButton);
  canvas->SetPenColor(ButtonGlyphColor(state, clDefault));
  // Two chevrons 7 wide and 4 high, each two rows thick, the second 4 rows below the first.
  const Integer x = (rect.Left + rect.Right - 7) / 2;
  // The glyph is 9 rows high: the second chevron starts 4 rows lower, its second pass one more,
  // and each pass spans 4 rows, so the last row is y + 8.
  const Integer y = (rect.Top + rect.Bottom - 9) / 2;
  for (Integer chevron = 0; chevron < 2; ++chevron)
    for (Integer row = 0; row < 2; ++row) {
      const Integer top = y + 4 * chevron + row;
      if (pointingUp) {
        canvas->MoveToPoint(x, top + 3);
        canvas->LineToPoint(x + 3, top);
        // The end point lies one step past the glyph because a line leaves its last pixel out: the
        // stroke really ends at (x + 6, top + 3), level with its start. The downward form below
        // does the same with top - 1.
        canvas->LineToPoint(x + 7, top + 4);
      } else {
        canvas->MoveToPoint(x, top);
        canvas->LineToPoint(x + 3, top + 3);
        canvas->LineToPoint(x + 7, top - 1);
      }
    }
}

Boolean TcxCustomLookAndFeelPainter::IsPointInGroupExpandChevronButton(const TRect& rect,
                                                                       const TPoint& point) const {
  return IsPointInRect(rect, point);
}

// ==== Check box, radio button, label line ======================================================

TColor TcxCustomLookAndFeelPainter::CheckBoxColor(TcxButtonState state) const {
  // Pressed and disabled boxes take the face colour so that they look unavailable or pushed in.
  // Painters use this for the ring inside the frame as well as for the field behind the mark.
  return state == cxbsPressed || state == cxbsDisabled ? clBtnFace : clWindow;
}

namespace {
// Shared by the painters that have no size of their own to report; the themed painter falls back
// to it when the theme gives none.
TSize gCheckBoxSize{13, 13};
}  // namespace

void CalculateCheckBoxSize() {
  // The classic check-box bitmap holds 4 x 3 glyphs of 13 x 13 pixels; the platform layer has
  // no such bitmap, so the classic glyph size stands in for it.
  gCheckBoxSize = {13, 13};
}

TSize TcxCustomLookAndFeelPainter::CheckBoxSize() const { return gCheckBoxSize; }

void TcxCustomLookAndFeelPainter::DrawCheckMark(TcxCanvas* canvas, const TRect& rect,
                                                TcxButtonState state, Boolean checked,
                                                TColor markColor) const {
  // A clear brush tells the method that the caller wants the background kept, so just the mark is
  // drawn. Otherwise the field is filled first, which also removes an earlier mark when checked is
  // false.
  if (!canvas->IsBrushClear()) canvas->FillRectWithColor(rect, CheckBoxColor(state));
  if (!checked) return;
  canvas->SetPenColor(markColor);
  // In a 9 by 9 field at the origin, w = 7, h = 5, xm = 3 and y = 5: the short stroke runs from
  // (1, 3) to (3, 5) and the long one aims at (8, 0). Three passes, each a row lower, make the
  // mark three pixels thick.
  const Integer w = rect.Width() - 2, h = rect.Height() - 4;
  const Integer xm = (rect.Left + rect.Right) / 2 - 1;
  const Integer y = (rect.Top + rect.Bottom + h) / 2 - 2;
  for (Integer d = 0; d < 3; ++d) {
    canvas->MoveToPoint(xm - w / 2 + 1, y + d - h / 2);
    canvas->LineToPoint(xm, y + d);
    canvas->LineToPoint(xm + w / 2 + 2, y + d - h);
  }
}

void TcxCustomLookAndFeelPainter::DrawCheckBox(TcxCanvas* canvas, const TRect& rect,
                                               TcxButtonState state, Boolean checked) const {
  DrawCheckBoxWithState(canvas, rect, state, checked ? cbsChecked : cbsUnchecked);
}

void TcxCustomLookAndFeelPainter::DrawCheckBoxWithState(TcxCanvas* canvas, const TRect& rect,
                                                        TcxButtonState state,
                                                        TcxCheckBoxState checkState) const {
  // The frame goes first and the mark then fills the area within CheckBoxBorderWidth. A painter
  // that reports a width of 0 hands the whole box to DrawCheckMark, which is how the themed
  // painter draws box and mark as one part.
  DrawCheckBoxFrame(canvas, rect, state);
  DrawCheckMark(canvas, Shrink(rect, CheckBoxBorderWidth()), state, checkState == cbsChecked,
                state == cxbsDisabled ? clGrayText : clBtnText);
}

void TcxCustomLookAndFeelPainter::DrawRadioButton(TcxCanvas* canvas, Integer x, Integer y,
                                                  TcxButtonState state, Boolean checked,
                                                  Boolean focused, TColor backgroundColor,
                                                  Boolean isDesigning) const {
  // The shared image list holds ready-made pictures for each combination of look, state and flags,
  // so nothing is drawn from shapes here. The painter's style id selects the look, and a derived
  // painter gets its pictures by reporting another id.
  GetRadioButtonImageList()->Draw(canvas, x, y, backgroundColor, LookAndFeelStyleToKind(StyleId()),
                                  state, checked, focused, isDesigning);
}

TSize TcxCustomLookAndFeelPainter::RadioButtonGlyphSize() const {
  return GetRadioButtonImageList()->GetSize();
}

void TcxCustomLookAndFeelPainter::DrawLabelLine(TcxCanvas* canvas, const TRect& rect,
                                                TColor shadowColor, TColor highlightColor,
                                                Boolean isVertical) const {
  if (shadowColor == clDefault) shadowColor = clBtnShadow;
  if (highlightColor == clDefault) highlightColor = clBtnHighlight;
  // Two opposite sides of a frame make the etched line: the first colour on the top or left, the
  // second on the bottom or right. The other two sides are left out, so the line has no end caps.
  canvas->DrawTwoColorFrame(rect, shadowColor, highlightColor,
                            isVertical ? TcxBorders{bLeft, bRight} : TcxBorders{bTop, bBottom}, 1);
}

// ==== Headers ===================================================================================

void TcxCustomLookAndFeelPainter::DrawHeaderCell(
    TcxCanvas* canvas, const TRect& bounds, const TRect& textRect, TcxNeighbors neighbors,
    TcxBorders borders, TcxButtonState state, TcxAlignmentHorz alignmentHorz,
    TcxAlignmentVert alignmentVert, Boolean multiLine, Boolean showEndEllipsis,
    const AnsiString& text, TFont* font, TColor textColor, TColor backgroundColor,
    TcxDrawBackgroundEvent onDrawBackground, Boolean isLast, Boolean isGroup) const {
  // The border and the content use separate areas, since the content bounds leave out the sides
  // listed in borders. The text rect comes from the caller and is not adjusted, so it must already
  // allow for the border.
  DrawHeaderCellBorder(canvas, bounds, neighbors, borders);
  DrawContentAndText(canvas, HeaderCellContentBounds(bounds, borders), textRect, state,
                     alignmentHorz, alignmentVert, multiLine, showEndEllipsis, text, font,
                     textColor, backgroundColor, onDrawBackground, false);
}

void TcxCustomLookAndFeelPainter::DrawHeaderCellEx(
    TcxCanvas* canvas, const TRect& bounds, const TRect& textRect, TcxNeighbors neighbors,
    TcxBorders borders, TcxButtonState state, TcxAlignmentHorz alignmentHorz,
    TcxAlignmentVert alignmentVert, Boolean multiLine, Boolean showEndEllipsis,
    const AnsiString& text, TFont* font, TColor textColor, TColor backgroundColor,
    TcxDrawBackgroundEvent onDrawBackground) const {
  // The extended form differs from DrawHeaderCell only in painters that override it; here it
  // passes on its arguments and says that the cell is neither the last one nor a group.
  DrawHeaderCell(canvas, bounds, textRect, neighbors, borders, state, alignmentHorz, alignmentVert,
                 multiLine, showEndEllipsis, text, font, textColor, backgroundColor,
                 onDrawBackground, false, false);
}

void TcxCustomLookAndFeelPainter::DrawHeaderCellPressed(TcxCanvas* canvas, const TRect& rect) const {
  // Inverting the pixels needs no colours and works over any finished header, but a second call on
  // the same area undoes the first. It must therefore come once, after the header is drawn.
  canvas->InvertArea(rect);
}

void TcxCustomLookAndFeelPainter::DrawHeaderSection(
    TcxCanvas* canvas, const TRect& bounds, const TRect& textRect, TcxNeighbors neighbors,
    TcxBorders borders, TcxButtonState state, TcxAlignmentHorz alignmentHorz,
    TcxAlignmentVert alignmentVert, Boolean multiLine, Boolean showEndEllipsis,
    const AnsiString& text, TFont* font, TColor textColor, TColor backgroundColor) const {
  // Sections differ from cells in that border width and text position follow the button state. The
  // border is drawn on the chosen sides, while the content is inset equally on all four sides by
  // the width for that state.
  DrawHeaderSectionBorder(canvas, bounds, borders, state);
  DrawHeaderSectionContent(canvas, HeaderSectionContentBounds(bounds, state), textRect, state,
                           alignmentHorz, alignmentVert, multiLine, showEndEllipsis, text, font,
                           textColor, backgroundColor);
}

void TcxCustomLookAndFeelPainter::DrawHeaderSectionContent(
    TcxCanvas* canvas, const TRect& bounds, const TRect& textRect, TcxButtonState state,
    TcxAlignmentHorz alignmentHorz, TcxAlignmentVert alignmentVert, Boolean multiLine,
    Boolean showEndEllipsis, const AnsiString& text, TFont* font, TColor textColor,
    TColor backgroundColor) const {
  canvas->FillRectWithColor(bounds, backgroundColor);
  // The text position is adjusted here through HeaderSectionTextBounds, so callers pass the
  // unpressed text rect; shifting it beforehand would move a pressed caption twice.
  DrawHeaderSectionText(canvas, HeaderSectionTextBounds(textRect, state), state, alignmentHorz,
                        alignmentVert, multiLine, showEndEllipsis, text, font, textColor);
}

void TcxCustomLookAndFeelPainter::DrawHeaderSectionText(
    TcxCanvas* canvas, const TRect& textRect, TcxButtonState state, TcxAlignmentHorz alignmentHorz,
    TcxAlignmentVert alignmentVert, Boolean multiLine, Boolean showEndEllipsis,
    const AnsiString& text, TFont* font, TColor textColor) const {
  // A disabled section's text is embossed by the canvas.
  DrawCellText(canvas, textRect, alignmentHorz, alignmentVert, multiLine, showEndEllipsis, text,
               font, textColor, state != cxbsDisabled);
}

// Indents at both ends keep the look of the surrounding background and the line runs between them.
// For bounds from 0 to 100 and an indent of 10, the ends cover 0 to 10 and 90 to 100, and the line
// covers 10 to 90.
void TcxCustomLookAndFeelPainter::DrawHeaderSeparatorLine(TcxCanvas* canvas, const TRect& bounds,
                                                          Integer indent, TColor color,
                                                          const TcxViewParams& viewParams) const {
  FillFromViewParams(canvas, {bounds.Left, bounds.Top, bounds.Left + indent, bounds.Bottom},
                     viewParams);
  FillFromViewParams(canvas, {bounds.Right - indent, bounds.Top, bounds.Right, bounds.Bottom},
                     viewParams);
  canvas->FillRectWithColor({bounds.Left + indent, bounds.Top, bounds.Right - indent, bounds.Bottom},
                            color);
}

// Outlines a triangle with three sides in two colours. The point (x, y) is the tip and d is the
// step from the tip towards the base: down for ascending, up for descending. One path is followed
// around the shape and the pen changes colour on the way, so the order of the lines decides which
// side gets which colour.
void TcxCustomLookAndFeelPainter::DrawSortTriangle(TcxCanvas* canvas, const TRect& rect,
                                                   Boolean ascending, TColor color1,
                                                   TColor color2) const {
  const TPoint size = SortArrowSize();
  const Integer w = size.X, h = size.Y, d = ascending ? 1 : -1;
  Integer x = (rect.Left + rect.Right) / 2;
  // An even width has two middle columns. Taking the left one as x and making a2 one less than a
  // keeps the width right: for w = 8, a = 4 and a2 = 3, so the columns run from x - 3 to x + 4.
  if (w % 2 == 0) --x;
  // Ordinary division rounds toward zero and would shift the arrow by a row once the rect scrolls
  // to negative coordinates. FloorHalf rounds -3 to -2 just as it rounds 3 to 1, so the arrow
  // keeps its place within the cell.
  const Integer y = ascending ? FloorHalf(rect.Top + rect.Bottom - h)
                              : FloorHalf(rect.Top + rect.Bottom + h) - 1;
  const Integer a = w / 2;
  const Integer a2 = w % 2 == 0 ? a - 1 : a;
  canvas->SetPenColor(color1);
  // The right side is traced up to the tip and back down again, the second pass starting from the
  // tip and ending a row further out. This thickens the slope before the path goes on along the
  // base.
  canvas->MoveToPoint(x + a, y + (h - 2) * d);
  canvas->LineToPoint(x + a - a2, y);
  canvas->LineToPoint(x + a, y + (h - 1) * d);
  // The colour changes before the base for a descending arrow and after it for an ascending one.
  // The right side is thus in the first colour and the left in the second, and the base takes the
  // second colour when it is at the top and the first when at the bottom, as a light from one
  // corner would do.
  if (!ascending) canvas->SetPenColor(color2);
  canvas->LineToPoint(x - a2, y + (h - 1) * d);
  if (ascending) canvas->SetPenColor(color2);
  canvas->LineToPoint(x, y);
  canvas->LineToPoint(x - a2, y + (h - w % 2) * d);
}

TRect TcxCustomLookAndFeelPainter::HeaderCellExtendedBounds(const TRect& rect,
                                                            TcxNeighbors neighbors,
                                                            TcxBorders borders) const {
  // Grows the cell on those sides where a border is wanted but the painter would not draw one
  // because a neighbour is there. The cell then reaches over the neighbour's edge and the line can
  // be drawn. If a painter already draws every wanted side, the rect comes back unchanged.
  const Integer w = HeaderCellBorderWidth();
  const TcxBorders own = HeaderCellBorders(neighbors);
  TRect r = rect;
  if (borders.Contains(bLeft) && !own.Contains(bLeft)) r.Left -= w;
  if (borders.Contains(bTop) && !own.Contains(bTop)) r.Top -= w;
  if (borders.Contains(bRight) && !own.Contains(bRight)) r.Right += w;
  if (borders.Contains(bBottom) && !own.Contains(bBottom)) r.Bottom += w;
  return r;
}

TRect TcxCustomLookAndFeelPainter::HeaderCellContentBounds(const TRect& rect,
                                                           TcxBorders borders) const {
  // Sides without a border give their pixels to the content, so adjoining cells that share a line
  // leave no unpainted strip between them.
  return ShrinkOnBorders(rect, borders, HeaderCellBorderWidth());
}

TRect TcxCustomLookAndFeelPainter::HeaderSectionTextBounds(const TRect& rect,
                                                           TcxButtonState state) const {
  // A move of one pixel right and down makes the caption sink with the pressed section. The rect
  // keeps its size, so text is cut or wrapped exactly as in the unpressed state.
  return state == cxbsPressed ? GetOffsetRect(rect, 1, 1) : rect;
}

TRect TcxCustomLookAndFeelPainter::HeaderSectionContentBounds(const TRect& rect,
                                                              TcxButtonState state) const {
  return Shrink(rect, HeaderSectionBorderWidth(state));
}

Integer TcxCustomLookAndFeelPainter::HeaderCellTextWidth(TcxCanvas* canvas, TcxBorders borders,
                                                         const AnsiString& text, TFont* font) const {
  if (font) canvas->SetFontHandle(orv::FontHandle(font));
  Integer result = canvas->TextWidthOf(text) + 4;
  const Integer w = HeaderCellBorderWidth();
  if (borders.Contains(bLeft)) result += w;
  if (borders.Contains(bRight)) result -= w;
  return result;
}

// ==== Footer ====================================================================================

void TcxCustomLookAndFeelPainter::DrawFooterCell(TcxCanvas* canvas, const TRect& bounds,
                                                 TcxAlignmentHorz alignmentHorz,
                                                 TcxAlignmentVert alignmentVert, Boolean multiLine,
                                                 const AnsiString& text, TFont* font,
                                                 TColor textColor, TColor backgroundColor,
                                                 TcxDrawBackgroundEvent onDrawBackground) const {
  // The frame is drawn on the outer bounds and the content inside them, with both areas derived
  // from FooterCellBorderWidth. No state is passed for footers, so the content is drawn as normal.
  DrawFooterCellFrame(canvas, bounds);
  DrawFooterCellContent(canvas, bounds, alignmentHorz, alignmentVert, multiLine, text, font,
                        textColor, backgroundColor, onDrawBackground);
}

void TcxCustomLookAndFeelPainter::DrawFooterCellContent(
    TcxCanvas* canvas, const TRect& bounds, TcxAlignmentHorz alignmentHorz,
    TcxAlignmentVert alignmentVert, Boolean multiLine, const AnsiString& text, TFont* font,
    TColor textColor, TColor backgroundColor, TcxDrawBackgroundEvent onDrawBackground) const {
  DrawContentAndText(canvas, FooterCellContentBounds(bounds), FooterCellTextAreaBounds(bounds),
                     cxbsNormal, alignmentHorz, alignmentVert, multiLine, false, text, font,
                     textColor, backgroundColor, onDrawBackground, true);
}

void TcxCustomLookAndFeelPainter::DrawFooterArea(TcxCanvas* canvas, const TRect& rect,
                                                 const TcxViewParams& viewParams) const {
  FillFromViewParams(canvas, rect, viewParams);
}

void TcxCustomLookAndFeelPainter::DrawFooterSeparator(TcxCanvas* canvas, const TRect& rect) const {
  canvas->FillRectWithColor(rect, DefaultFooterSeparatorColor());
}

// ==== Filter box ================================================================================

void TcxCustomLookAndFeelPainter::DrawFilterBoxCloseButton(TcxCanvas* canvas, const TRect& rect,
                                                           TcxButtonState state) const {
  // The frame is drawn for the current state but the face is inset by the normal width, so the
  // cross keeps its place when the state changes the frame.
  DrawButtonFrame(canvas, rect, state);
  const TRect r = Shrink(rect, ButtonBorderWidth(cxbsNormal));
  canvas->FillRectWithColor(r, ButtonFaceColor(state));
  canvas->SetPenColor(ButtonGlyphColor(state, clDefault));
  Integer c = FilterBoxCloseButtonSize().X / 2;
  // An odd size lets the two diagonals meet in one pixel. With a size 16 wide, half is 8 and c
  // becomes 7. The loop below draws both diagonals twice, a column apart, to make the cross two
  // pixels thick.
  if (c % 2 == 0) --c;
  Integer x = (r.Left + r.Right - c) / 2, y = (r.Top + r.Bottom - c) / 2;
  // The pressed look is decided by ButtonGlyphState and not by the state itself, so a painter can
  // keep the cross still by reporting another glyph state.
  if (ButtonGlyphState(state) == cxbsPressed) {
    ++x;
    ++y;
  }
  for (Integer dx = 0; dx < 2; ++dx) {
    canvas->MoveToPoint(x + dx, y);
    canvas->LineToPoint(x + dx + c, y + c);
    canvas->MoveToPoint(x + dx, y + c - 1);
    canvas->LineToPoint(x + dx + c, y - 1);
  }
}

// ==== Indicator =================================================================================

void TcxCustomLookAndFeelPainter::DrawIndicatorCustomizationGlyph(TcxCanvas* canvas,
                                                                  const TRect& rect,
                                                                  TColor color) const {
  // Draws a small list: five lines two rows apart, nine rows in all, centred vertically. The
  // first, third and fifth rows also get a single dot at the left with a one-pixel gap before the
  // line.
  canvas->SetPenColor(color);
  const Integer x = rect.Left + 3, w = rect.Width() - 6;
  for (Integer i = 0; i < 5; ++i) {
    const Integer y = (rect.Top + rect.Bottom - 9) / 2 + 2 * i;
    if (i % 2 == 0) FillPixel(canvas, x, y, color);
    canvas->MoveToPoint(x + 2, y);
    canvas->LineToPoint(x + w, y);
  }
}

void TcxCustomLookAndFeelPainter::DrawIndicatorGlyph(TcxCanvas* canvas, const TRect& rect,
                                                     Integer kind) const {
  if (kind == 0) return;
  TcxImageList* images = GetIndicatorImages();
  // The low seven bits hold a glyph number counted from 1 and the higher bits are ignored, so 3
  // and 0x83 both select image 2. A value of 0x80 leaves nothing in the low bits, gives index -1
  // and draws no glyph.
  const Integer index = (kind & 0x7F) - 1;
  // A kind beyond the six glyphs draws nothing.
  if (!images || index < 0 || index >= images->GetCount()) return;
  images->Draw(canvas, (rect.Left + rect.Right - images->GetWidth()) / 2,
               (rect.Top + rect.Bottom - images->GetHeight()) / 2, index);
}

void TcxCustomLookAndFeelPainter::DrawIndicatorCell(TcxCanvas* canvas, const TRect& rect,
                                                    Integer kind, TColor backgroundColor,
                                                    TcxDrawBackgroundEvent onDrawBackground) const {
  // The indicator is a header cell without text. The borders are asked for as if cells lay above
  // and below, so a painter that drops shared edges does not double the lines between rows. The
  // glyph goes on last, over the finished background.
  DrawHeaderCell(canvas, rect, rect, {}, HeaderCellBorders({nTop, nBottom}), cxbsNormal, 0, vaTop,
                 false, false, "", nullptr, clNone, backgroundColor, onDrawBackground, false, false);
  DrawIndicatorGlyph(canvas, rect, kind);
}

void TcxCustomLookAndFeelPainter::DrawIndicatorCellEx(TcxCanvas* canvas, const TRect& rect,
                                                      Integer kind, TColor backgroundColor,
                                                      TcxDrawBackgroundEvent onDrawBackground) const {
  DrawHeaderCellEx(canvas, rect, rect, {}, cxBordersAll, cxbsNormal, 0, vaTop, false, false, "",
                   nullptr, clNone, backgroundColor, onDrawBackground);
  DrawIndicatorGlyph(canvas, rect, kind);
}

// ==== Scroll bars and size grip =================================================================

void TcxCustomLookAndFeelPainter::DrawScrollBarPageArea(TcxCanvas* canvas, const TRect& rect,
                                                        TcxButtonState state) {
  // The page area is tiled with the small checkered bitmap for the state: light normally, dark
  // while pressed. Those bitmaps are made on the first request.
  canvas->FillRectOrTile(rect, GetScrollBarBitmap(state == cxbsPressed));
}

// Anything other than sbpLineUp is taken as the far end, so callers ask only for the two line
// buttons. The result also serves as an index into tables of scroll directions, which ties those
// tables to the order of the arrow values.
TcxArrowDirection TcxCustomLookAndFeelPainter::ScrollBarArrowDirection(Boolean isHorizontal,
                                                                       TcxScrollBarPart part) {
  if (part == sbpLineUp) return isHorizontal ? adLeft : adUp;
  return isHorizontal ? adRight : adDown;
}

TSize TcxCustomLookAndFeelPainter::SizeGripExtent() const {
  return {GetSystemMetrics(SM_CXVSCROLL), GetSystemMetrics(SM_CYHSCROLL)};
}

void TcxCustomLookAndFeelPainter::DrawSizeGripArea(TcxCanvas* canvas, const TRect& rect,
                                                   TColor backgroundColor) const {
  canvas->FillRectWithColor(rect, backgroundColor);
  // The drawing function takes a pointer to a changeable rect, so it is given a copy. The
  // background is filled first and the grip drawn over it.
  TRect r = rect;
  DrawFrameControl(canvas->GetHandle(), &r, DFC_SCROLL, DFCS_SCROLLSIZEGRIP);
}

// ==== Calendar and calculator ===================================================================

void TcxCustomLookAndFeelPainter::DrawCalendarDateTimePanel(TcxCanvas* canvas, TRect& rect) const {
  // The rect is both input and output: after the edge is drawn it shrinks to the area left for the
  // content. Painters that override this take off a different amount, so the caller must lay out
  // from the returned rect.
  canvas->FillRectWithColor(rect, DefaultCalendarHeaderColor());
  canvas->Draw3DEdge(rect, false, true);
  rect = Shrink(rect, 1);
}

namespace {

// Rounds to the nearest integer, halves to even.
Integer RoundEven(double value) { return Integer(std::nearbyint(value)); }

// Text at a point in the current font and a colour, on a transparent background.
void OutText(HDC dc, Integer x, Integer y, const AnsiString& text, TColor color) {
  // The background mode and text colour stay changed on the device context, so callers that draw
  // on the control's own one save it beforehand and restore it afterwards. ColorToRGB is needed
  // because the system functions do not understand symbolic colours such as clWindowText.
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, ColorToRGB(color));
  TextOut(dc, x, y, text.data(), Integer(text.size()));
}

// A memory DC with a bitmap of its own compatible with `dc`.
struct TScratchDC {
  HDC Dc = nullptr;
  HBITMAP Bitmap = nullptr;
  HGDIOBJ OldBitmap = nullptr;
  TScratchDC(HDC dc, Integer width, Integer height) {
    Dc = CreateCompatibleDC(dc);
    // A size of at least 1 by 1 keeps an empty rect from asking for a bitmap without pixels. The
    // bitmap is made from the given context and not from the new memory one, because a fresh
    // memory context holds a monochrome bitmap and would yield one of the same kind.
    Bitmap = CreateCompatibleBitmap(dc, std::max<Integer>(width, 1), std::max<Integer>(height, 1));
    OldBitmap = SelectObject(Dc, Bitmap);
  }
  ~TScratchDC() {
    // The first bitmap must go back before ours is deleted, since a bitmap cannot be deleted while
    // it is selected. The context goes last. Copying is disabled below because two owners would
    // release the same handles twice.
    SelectObject(Dc, OldBitmap);
    DeleteObject(Bitmap);
    DeleteDC(Dc);
  }
  TScratchDC(const TScratchDC&) = delete;
  TScratchDC& operator=(const TScratchDC&) = delete;
};

// A filled triangle pointing left or right whose tip lies at `tipX`, centred on `centerY`.
void DrawHorizontalArrow(TcxCanvas* canvas, Integer tipX, Integer centerY, Integer height,
                         Boolean pointsLeft, TColor color) {
  // The depth equals half the height, so the slopes run at 45 degrees. A height of 7 gives half =
  // 3: the tip pixel and three further columns, the last one 7 rows high.
  const Integer half = height / 2;
  const Integer baseX = pointsLeft ? tipX + half : tipX - half;
  const TPoint points[3] = {{tipX, centerY}, {baseX, centerY - half}, {baseX, centerY + half}};
  DrawTriangle(canvas, points, color);
}

// The arrows of a month header inside its inner rect (1 left, 2 right, 3 both), as high as the
// odd number nearest half the inner height.
void DrawMonthHeaderArrows(TcxCanvas* canvas, const TRect& inner, Integer arrows) {
  // Half of an odd height lies between an even number and the odd one above it, which is the
  // nearer; half of an even height that is even has two odd neighbours: the lower is taken.
  Integer height = inner.Height() / 2;
  // Keeps the arrow height odd for a one-row tip. An inner height of 21 gives 10 and then 11; a
  // height of 20 gives 10 and then 9; a height of 18 gives 9 and stays. A height of 0 or 1 ends at
  // -1 or 1, and the next line leaves when there is nothing to draw.
  if (height % 2 == 0) height += inner.Height() % 2 != 0 ? 1 : -1;
  if (height < 1) return;
  // The tip is placed half an arrow height plus two pixels in from the side, so the distance from
  // the edge grows with the arrow.
  const Integer centerY = (inner.Top + inner.Bottom) / 2, margin = height / 2 + 2;
  if (arrows == 1 || arrows == 3)
    DrawHorizontalArrow(canvas, inner.Left + margin, centerY, height, true, clWindowText);
  if (arrows == 2 || arrows == 3)
    DrawHorizontalArrow(canvas, inner.Right - 1 - margin, centerY, height, false, clWindowText);
}

}  // namespace

void TcxCustomLookAndFeelPainter::DrawCalendarMonthHeader(
    TcxCanvas* canvas, const TRect& rect, const AnsiString& text, TcxNeighbors neighbors,
    const TcxViewParams& viewParams, Integer arrows, TcxBorders sideBorders,
    TcxDrawBackgroundEvent onCustomDraw) const {
  const TcxBorders borders = HeaderCellBorders(neighbors);
  // The month name is an ordinary centred header cell. The arrows come afterwards because the
  // header background would cover them, and they use the content bounds so that they stay clear of
  // the border.
  DrawHeaderCell(canvas, rect, rect, neighbors, borders, cxbsNormal, 2, vaCenter, false, false,
                 text, viewParams.Font, viewParams.TextColor, viewParams.Color, onCustomDraw);
  DrawMonthHeaderArrows(canvas, HeaderCellContentBounds(rect, borders), arrows);
}

// Draws twelve hour marks, fills the face around them and puts three hands on top. Angles are
// measured in radians from the three o'clock direction and grow clockwise, because y grows
// downwards on the canvas. The horizontal and vertical radii are separate, so a rect that is not
// square gives an oval clock.
void TcxCustomLookAndFeelPainter::DrawClockFace(TcxCanvas* canvas, const TRect& rect,
                                                TDateTime time, TColor backgroundColor) const {
  constexpr double kPi = 3.14159265358979323846;
  const Integer cx = (rect.Left + rect.Right) / 2, cy = (rect.Top + rect.Bottom) / 2;
  const double rx = rect.Width() / 2.0 - 2, ry = rect.Height() / 2.0 - 2;
  // The marks are kept out of the clip region while the face is filled.
  canvas->PushClipRegion();
  // Steps of 5 through 60 minutes give twelve marks, 30 degrees apart. Each mark is a pixel with a
  // light edge on the left and top and a dark one on the right and bottom.
  for (Integer i = 0; i < 60; i += 5) {
    const double a = i * 2 * kPi / 60;
    const Integer x = RoundEven(cx + rx * std::cos(a)), y = RoundEven(cy + ry * std::sin(a));
    canvas->SetPixelColor(x, y, TColor(0x808000));
    canvas->SetPenColor(TColor(0xFFFF00));
    const TPoint light[3] = {{x - 1, y + 1}, {x - 1, y - 1}, {x, y - 1}};
    canvas->DrawPolyline(light, 3);
    canvas->SetPenColor(clBtnText);
    const TPoint dark[3] = {{x, y + 1}, {x + 1, y + 1}, {x + 1, y - 1}};
    canvas->DrawPolyline(dark, 3);
    // Takes the finished 3 by 3 mark out of the clip region. The fill after the loop then paints
    // around it, and the hands cannot cover it either, since the region stays in force until the
    // end.
    canvas->ExcludeFromClip({x - 1, y - 1, x + 2, y + 2});
  }
  canvas->FillRectWithColor(rect, backgroundColor);

  Word hours, minutes, seconds, msec;
  DecodeTime(time, hours, minutes, seconds, msec);
  const double rx2 = (rect.Right - rect.Left) / 2.0 - 2, ry2 = (rect.Bottom - rect.Top) / 2.0 - 2;
  // Draws a hand as a four-cornered shape: the tip, a point half the width to one side of the
  // centre, a short tail behind it and the opposite side point. Tip and tail are fractions of the
  // radii, while the width is in pixels and does not grow with the clock.
  auto hand = [&](double f, double width, double tail, double tip) {
    auto at = [&](double radiusX, double radiusY, double angle) {
      return TPoint{RoundEven(cx + radiusX * std::cos(angle)), RoundEven(cy + radiusY * std::sin(angle))};
    };
    const TPoint points[4] = {at(tip * rx2, tip * ry2, f), at(width / 2, width / 2, f + kPi / 2),
                              at(tail * rx2, tail * ry2, f + kPi),
                              at(width / 2, width / 2, f + 3 * kPi / 2)};
    canvas->SetPixelColor(points[0].X, points[0].Y, TColor(0x808000));
    canvas->SetBrushColor(TColor(0x808000));
    canvas->SetPenColor(TColor(0x808000));
    canvas->DrawPolygon(points, 4);
  };
  // The 10800 seconds are the three hours between twelve and three o'clock, because angle 0 points
  // to three. At 6:00 the value is 21600 - 10800 = 10800, a quarter of twelve hours, so the hand
  // points straight down. Minutes and seconds are included, so the hour hand creeps between marks.
  hand((hours % 12 * 3600 + minutes * 60 + seconds - 10800) * 2 * kPi / 12 / 3600, 9, 0.15, 0.75);
  // The same shift for one hour: 900 seconds are the quarter from twelve to three. At 15 minutes
  // the angle is 0. At the full hour it is -900 of 3600 seconds, a quarter turn back, which points
  // up.
  hand((minutes * 60 + seconds - 900) * 2 * kPi / 3600, 7, 0.2, 0.85);
  const double b = (seconds - 15) * 2 * kPi / 60;
  canvas->SetPenColor(clRed);
  canvas->MoveToPoint(cx, cy);
  canvas->LineToPoint(RoundEven(cx + 0.9 * rx2 * std::cos(b)), RoundEven(cy + 0.9 * ry2 * std::sin(b)));
  canvas->PopClipRegion();
}

void TcxCustomLookAndFeelPainter::DrawNavigatorButtonGlyph(TcxCanvas* canvas,
                                                           TCustomImageList* imageList,
                                                           Integer imageIndex, Integer buttonIndex,
                                                           const TPoint& topLeft, Boolean enabled,
                                                           Boolean customImage) const {
  // Without an image list there is nothing to draw. The button index and the custom-image flag do
  // not affect this version; painters with pictures of their own can use them.
  if (!imageList) return;
  // The platform list draws on a platform canvas: one over the same DC for the call.
  HDC dc = canvas->GetHandle();
  // The temporary canvas may select its own font, pen and brush into the shared context. Saving it
  // first and restoring it afterwards gives the original canvas back the objects it had selected.
  const Integer saved = ::SaveDC(dc);
  {
    std::unique_ptr<TCanvas, orv::FreeDeleter> target(new TCanvas);
    target->SetHandle(dc);
    imageList->Draw(target.get(), topLeft.X, topLeft.Y, imageIndex, enabled);
    // The handle is borrowed, so it is detached before the temporary canvas is destroyed; the
    // context still belongs to the caller's canvas.
    target->SetHandle(nullptr);
  }
  ::RestoreDC(dc, saved);
}

void TcxCustomLookAndFeelPainter::DrawProgressBarText(TcxCanvas* canvas, Boolean isVertical,
                                                      Boolean solidText, const AnsiString& text,
                                                      const TRect& textRect, const TRect& barRect,
                                                      const TRect& filledRect,
                                                      TColor textColor) const {
  // Both the canvas state and the device context are saved, because the code below changes the
  // font through the canvas but also colours, clipping and pixels directly on the context. The two
  // are restored in the opposite order at the end.
  canvas->PushState();
  canvas->SaveDC();
  if (isVertical) canvas->SetFontAngle(270);
  TColor color = textColor;
  // The caller's colour counts only for solid text. Text that changes over the bar takes its
  // colours from the painter, and this one serves when text and bar do not meet.
  if (color == clDefault || !solidText) color = ProgressBarTextColor();
  // Rotated text runs downwards from the right-top corner.
  const TPoint origin = isVertical ? TPoint{textRect.Right, textRect.Top} : textRect.TopLeft();
  HDC dc = canvas->GetHandle();
  if (solidText) {
    OutText(dc, origin.X, origin.Y, text, color);
  } else if (ProgressBarTextColorByPart(true) == clDefault) {
    // The text shows as the inverse of whatever lies beneath it: white text on black, combined
    // by exclusive or.
    const Integer w = textRect.Width(), h = textRect.Height();
    if (w > 0 && h > 0) {
      TScratchDC mask(dc, w, h);
      PatBlt(mask.Dc, 0, 0, w, h, WHITENESS);
      // The font is taken from the target context, not from the canvas object, so a turned font
      // for a vertical bar is carried over as well. It is swapped out again before the mask is
      // used, because the mask does not own it.
      HGDIOBJ oldFont = SelectObject(mask.Dc, GetCurrentObject(dc, OBJ_FONT));
      OutText(mask.Dc, origin.X - textRect.Left, origin.Y - textRect.Top, text, clBlack);
      SelectObject(mask.Dc, oldFont);
      // Black text on white becomes white text on black. Combining by exclusive or then flips the
      // pixels under the letters and leaves the rest alone, since x xor 0 is x. Doing so a second
      // time would bring the old pixels back.
      PatBlt(mask.Dc, 0, 0, w, h, DSTINVERT);
      BitBlt(dc, textRect.Left, textRect.Top, w, h, mask.Dc, 0, 0, SRCINVERT);
    }
  } else {
    TRect overlap;
    if (IntersectRects(overlap, textRect, filledRect)) {
      // Drawn once in the colour of the empty part; the filled part is then put back and the
      // text drawn there again in the over-fill colour.
      const Integer w = overlap.Width(), h = overlap.Height();
      TScratchDC saved(dc, w, h);
      // The copy must be made before any text is drawn, as it later wipes the first text from the
      // filled part. The clip set after that limits the second text to the overlap, so a letter
      // across the edge shows each part in its own colour. Restoring the context removes the clip.
      BitBlt(saved.Dc, 0, 0, w, h, dc, overlap.Left, overlap.Top, SRCCOPY);
      OutText(dc, origin.X, origin.Y, text, ProgressBarTextColorByPart(false));
      BitBlt(dc, overlap.Left, overlap.Top, w, h, saved.Dc, 0, 0, SRCCOPY);
      IntersectClipRect(dc, overlap.Left, overlap.Top, overlap.Right, overlap.Bottom);
      OutText(dc, origin.X, origin.Y, text, ProgressBarTextColorByPart(true));
    } else {
      OutText(dc, origin.X, origin.Y, text, color);
    }
  }
  canvas->RestoreDC();
  canvas->PopState();
}

// ---- Navigation buttons, event progress, splitters -----------------------------------------

void TcxCustomLookAndFeelPainter::NavigationButtonSizes(Boolean isNextButton, TRect& borders,
                                                        Boolean& hasText, TSize& arrowSize) const {
  // The rect holds four margins here and not a position: left, top, right and bottom. The two
  // buttons mirror each other, so the two-pixel margin changes sides with the direction.
  borders = isNextButton ? TRect{2, 6, 0, 6} : TRect{0, 6, 2, 6};
  hasText = true;
  arrowSize = {7, 7};
}

// The arrow sits at the top, centred in the width, and the text takes the rest two pixels below
// it. For {0, 0, 20, 100} and a next button with the base margins, the content is {2, 6, 20, 94},
// the arrow {7, 6, 14, 13} and the text {2, 15, 20, 94}.
void TcxCustomLookAndFeelPainter::CalculateNavigationButtonLayout(const TRect& rect,
                                                                  Boolean isNextButton,
                                                                  TRect& arrowRect,
                                                                  TRect& textRect) const {
  TRect borders;
  Boolean hasText;
  TSize arrow;
  NavigationButtonSizes(isNextButton, borders, hasText, arrow);
  TRect content = rect;
  ShrinkRectByMargins(content, borders);
  // Only the width is centred; the height is not checked, so in a very low button the arrow can
  // reach past the content and the text rect can turn out empty.
  const Integer left = (content.Left + content.Right - arrow.cx) / 2;
  arrowRect = {left, content.Top, left + arrow.cx, content.Top + arrow.cy};
  textRect = hasText ? TRect{content.Left, arrowRect.Bottom + 2, content.Right, content.Bottom}
                     : TRect{};
}

void TcxCustomLookAndFeelPainter::DrawNavigationButtonArrow(TcxCanvas* canvas, const TRect& rect,
                                                            Boolean isNextButton,
                                                            TColor color) const {
  // Bars two pixels high, one step longer every two pixels towards the middle.
  const Integer bars = std::max<Integer>(1, rect.Height() / 2);
  const Integer top = (rect.Top + rect.Bottom - 2 * bars) / 2;
  // Each bar's length follows its distance from the nearer end. A height of 7 gives three bars of
  // 2, 4 and 2 pixels. They start at the left edge for a next button and end at the right edge for
  // the other, so the long middle bar forms the tip. The width limits the length.
  for (Integer p = 0; p < bars; ++p) {
    const Integer length = std::min<Integer>(2 * (std::min(p, bars - 1 - p) + 1), rect.Width());
    const Integer y = top + 2 * p;
    if (isNextButton)
      canvas->FillRectWithColor({rect.Left, y, rect.Left + length, y + 2}, color);
    else
      canvas->FillRectWithColor({rect.Right - length, y, rect.Right, y + 2}, color);
  }
}

void TcxCustomLookAndFeelPainter::DrawNavigationButtonWithArrow(TcxCanvas* canvas,
                                                                const TRect& rect,
                                                                Boolean isNextButton,
                                                                TcxButtonState state) const {
  canvas->FillRectWithColor(rect, clBtnFace);
  // The side that touches the neighbouring content is left open, the left for a next button and
  // the right otherwise, so the button looks joined to it. The same set is used for both bevel
  // lines and for the inner rect between them.
  const TcxBorders sides = isNextButton ? TcxBorders{bTop, bRight, bBottom}
                                        : TcxBorders{bLeft, bTop, bBottom};
  if (state == cxbsPressed) {
    canvas->DrawTwoColorFrame(rect, clBtnShadow, clBtnHighlight, sides);
    canvas->DrawTwoColorFrame(ShrinkOnBorders(rect, sides), cl3DDkShadow, cl3DLight, sides);
  } else {
    canvas->DrawTwoColorFrame(rect, clBtnHighlight, cl3DDkShadow, sides);
    canvas->DrawTwoColorFrame(ShrinkOnBorders(rect, sides), cl3DLight, clBtnShadow, sides);
  }
  TRect arrowRect, textRect;
  CalculateNavigationButtonLayout(rect, isNextButton, arrowRect, textRect);
  DrawNavigationButtonArrow(canvas, arrowRect, isNextButton, NavigationButtonTextColor());
}

void TcxCustomLookAndFeelPainter::DrawEventProgress(TcxCanvas* canvas, const TRect& rect,
                                                    const TRect& progressRect,
                                                    const TcxViewParams& viewParams,
                                                    Boolean transparent) const {
  // When transparent, the background is left to the caller, but the frame and the progress bar are
  // still drawn. The bar rect is taken as given and is not cut to the frame.
  if (!transparent) FillFromViewParams(canvas, rect, viewParams);
  Frame(canvas, rect, TColor(0x808080));
  canvas->FillRectWithColor(progressRect, clNavy);
}

void TcxCustomLookAndFeelPainter::DrawRotatedText(TcxCanvas* canvas, const TRect& rect,
                                                  const AnsiString& text, TFont* font,
                                                  Boolean clockwise) const {
  // Leaving here also avoids saving and restoring a context for nothing. From the next line on,
  // each path has to reach the two restoring calls at the end.
  if (text.empty() || RectIsEmpty(rect)) return;
  canvas->PushState();
  canvas->SaveDC();
  if (font) canvas->SetFontHandle(orv::FontHandle(font));
  // The extent across the turned text is the unturned height, along it the width.
  const TSize size = canvas->GetTextSize(text);
  canvas->SetFontAngle(clockwise ? 270 : 90);
  canvas->IntersectClip(rect);
  // Centres the turned text. Text 40 long and 12 high in {0, 0, 20, 100} gives x0 = 4 and y0 = 30.
  // Clockwise text hangs from its upper right corner, so it starts at (16, 30); the other
  // direction starts at the lower left, at (4, 70).
  const Integer x0 = (rect.Left + rect.Right - size.cy) / 2;
  const Integer y0 = (rect.Top + rect.Bottom - size.cx) / 2;
  HDC dc = canvas->GetHandle();
  if (clockwise)
    OutText(dc, x0 + size.cy, y0, text, NavigationButtonTextColor());
  else
    OutText(dc, x0, y0 + size.cx, text, NavigationButtonTextColor());
  canvas->RestoreDC();
  canvas->PopState();
}

void TcxCustomLookAndFeelPainter::DrawElement242(TcxCanvas* canvas, const TRect& rect,
                                                 Integer colorIndex, Boolean fillInside) const {
  static constexpr TColor kColors[2] = {clWindowText, clHighlight};
  canvas->PushClipRegion();
  // The last two columns and rows are kept for a shadow, so the visible box is two pixels smaller
  // each way. The shadow strips start two pixels in from the top and left to look offset, and the
  // right one includes the corner, so they do not overlap.
  const TRect box{rect.Left, rect.Top, rect.Right - 2, rect.Bottom - 2};
  if (fillInside) canvas->FillRectWithColor(Shrink(box, 1), clWindow);
  Frame(canvas, box, kColors[colorIndex == 1 ? 1 : 0]);
  canvas->FillRectWithColor({box.Right, box.Top + 2, rect.Right, rect.Bottom}, clWindowText);
  canvas->FillRectWithColor({box.Left + 2, box.Bottom, box.Right, rect.Bottom}, clWindowText);
  canvas->PopClipRegion();
}

TColor TcxCustomLookAndFeelPainter::CalculatorButtonTextColor(Integer buttonKind) const {
  // The tests run upward and the first match wins, so each limit is inclusive and a range begins
  // just after the one before it: 3 to 6 are red, 7 to 18 blue, 19 to 22 red. Moving a line would
  // change the ranges below it.
  if (buttonKind <= 2) return clMaroon;
  if (buttonKind <= 6) return clRed;
  if (buttonKind <= 18) return clBlue;
  if (buttonKind <= 22) return clRed;
  if (buttonKind <= 25) return clNavy;
  if (buttonKind == 26) return clRed;
  return clBlue;
}

// ==== Standard painter ==========================================================================

void TcxStandardLookAndFeelPainter::DrawControlBorder(TcxCanvas* canvas, const TRect& rect) const {
  // Two nested bevels, dark at the top left and light at the bottom right, make the control look
  // sunken by two pixels. The raised button frame below uses the opposite order.
  canvas->DrawTwoColorFrame(rect, clBtnShadow, clBtnHighlight);
  canvas->DrawTwoColorFrame(Shrink(rect, 1), cl3DDkShadow, cl3DLight);
}

void TcxStandardLookAndFeelPainter::DrawButtonFrame(TcxCanvas* canvas, const TRect& rect,
                                                    TcxButtonState state) const {
  TRect r = rect;
  // A pressed or default button has a black outline outside its bevel. Pressed then adds a plain
  // shadow frame for a total of 2 pixels, while default adds the full two-line bevel for 3; the
  // other states have the bevel alone, 2 pixels. The border width reported for a state has to
  // follow these numbers.
  if (state == cxbsPressed || state == cxbsDefault) {
    Frame(canvas, r, clBlack);
    r = Shrink(r, 1);
  }
  if (state == cxbsPressed) {
    Frame(canvas, r, clBtnShadow);
    return;
  }
  canvas->DrawTwoColorFrame(r, clBtnHighlight, cl3DDkShadow);
  canvas->DrawTwoColorFrame(Shrink(r, 1), cl3DLight, clBtnShadow);
}

void TcxStandardLookAndFeelPainter::DrawExpandCollapseButton(TcxCanvas* canvas, const TRect& rect,
                                                             Boolean expanded, TColor color) const {
  canvas->DrawTwoColorFrame(rect, clBtnHighlight, cl3DDkShadow);
  TRect r = Shrink(rect, 1);
  // The inner bevel has lines at the right and bottom only, so the face is cut by one pixel on
  // those two sides afterwards. The sign is centred in what remains.
  canvas->DrawTwoColorFrame(r, clNone, clBtnShadow, {bRight, bBottom});
  --r.Right;
  --r.Bottom;
  canvas->FillRectWithColor(r, color == clDefault ? clBtnFace : color);
  DrawPlusMinusCross(canvas, r, expanded, clBtnText);
  // The button is taken out of the clip region, so the cell background or tree lines painted later
  // cannot cover it. This lets the caller draw the button first, and holds until the caller resets
  // the region.
  canvas->ExcludeFromClip(rect);
}

void TcxStandardLookAndFeelPainter::DrawGroupExpandChevronButton(TcxCanvas* canvas,
                                                                 const TRect& rect,
                                                                 Boolean pointingUp,
                                                                 TcxButtonState state) const {
  // The call goes through the flat painter's own instance, so the virtual steps inside it, such as
  // frame and face, are the flat ones and not this painter's.
  TcxFlatLookAndFeelPainter::Class()->DrawGroupExpandChevronButton(canvas, rect, pointingUp, state);
}

void TcxStandardLookAndFeelPainter::DrawCheckBoxFrame(TcxCanvas* canvas, const TRect& rect,
                                                      TcxButtonState state) const {
  canvas->DrawTwoColorFrame(rect, cl3DDkShadow, cl3DLight);
  canvas->DrawTwoColorFrame(Shrink(rect, 1), clBtnShadow, clBtnHighlight);
}

namespace {

// The standard and flat header cell border: a raised frame whose joints with neighbouring
// cells are patched so that adjacent cells do not show a double highlight.
void DrawRaisedHeaderCellBorder(TcxCanvas* canvas, const TRect& rect, TcxNeighbors neighbors) {
  canvas->DrawTwoColorFrame(rect, clBtnHighlight, clBtnShadow);
  // Next to another cell the bevel line is opened near the top and bottom corners by single pixels
  // in the face colour. The joint then looks like a short groove and not like a full line from
  // edge to edge. At the right the top pixel is made light so that the highlight runs on into the
  // next cell.
  if (neighbors.Contains(nLeft)) {
    FillPixel(canvas, rect.Left, rect.Top + 1, clBtnFace);
    FillPixel(canvas, rect.Left, rect.Bottom - 2, clBtnFace);
  }
  if (neighbors.Contains(nRight)) {
    FillPixel(canvas, rect.Right - 1, rect.Top, clBtnHighlight);
    FillPixel(canvas, rect.Right - 1, rect.Top + 1, clBtnFace);
    FillPixel(canvas, rect.Right - 1, rect.Bottom - 2, clBtnFace);
  }
}

void DrawFooterFrames(TcxCanvas* canvas, const TRect& rect, Boolean cell) {
  // Cells are sunken and the footer around them is raised, so the same two colours are used in
  // opposite order.
  if (cell)
    canvas->DrawTwoColorFrame(rect, clBtnShadow, clBtnHighlight);
  else
    canvas->DrawTwoColorFrame(rect, clBtnHighlight, clBtnShadow);
}

// The standard and flat filter drop-down button.
void DrawRaisedFilterDropDownButton(const TcxCustomLookAndFeelPainter* painter, TcxCanvas* canvas,
                                    const TRect& rect, TcxButtonState state, Boolean active) {
  if (state == cxbsPressed)
    canvas->DrawTwoColorFrame(rect, clBtnShadow, clBtnHighlight);
  else
    canvas->DrawTwoColorFrame(rect, clBtnHighlight, clBtnShadow);
  const TRect r = Shrink(rect, 1);
  canvas->FillRectWithColor(r, clBtnFace);
  // Blue marks a column whose filter is in use. The arrow is drawn through the painter that was
  // passed in, so a painter with another arrow shape keeps it inside this shared button.
  painter->DrawDropDownArrowGlyph(canvas, r, active ? clBlue : clBtnText);
}

void ExcludeFrameStrips(TcxCanvas* canvas, const TRect& r, TcxBorders borders) {
  // Removes the one-pixel lines just drawn from the clip region, side by side and not as a whole
  // rect, so the inside can still be painted. The borders must be the same set as was drawn, or a
  // missing side would leave an unpainted line.
  if (borders.Contains(bLeft)) canvas->ExcludeFromClip({r.Left, r.Top, r.Left + 1, r.Bottom});
  if (borders.Contains(bTop)) canvas->ExcludeFromClip({r.Left, r.Top, r.Right, r.Top + 1});
  if (borders.Contains(bRight)) canvas->ExcludeFromClip({r.Right - 1, r.Top, r.Right, r.Bottom});
  if (borders.Contains(bBottom)) canvas->ExcludeFromClip({r.Left, r.Bottom - 1, r.Right, r.Bottom});
}

}  // namespace

void TcxStandardLookAndFeelPainter::DrawHeaderCellBorder(TcxCanvas* canvas, const TRect& rect,
                                                         TcxNeighbors neighbors,
                                                         TcxBorders borders) const {
  DrawRaisedHeaderCellBorder(canvas, rect, neighbors);
}

void TcxStandardLookAndFeelPainter::DrawHeaderSectionBorder(TcxCanvas* canvas, const TRect& rect,
                                                            TcxBorders borders,
                                                            TcxButtonState state) const {
  // A pressed section has one flat shadow line in place of the two bevels, so its border is one
  // pixel thinner and HeaderSectionBorderWidth, which takes the state, decides how far the content
  // reaches.
  if (state == cxbsPressed) {
    canvas->DrawTwoColorFrame(rect, clBtnShadow, clBtnShadow, borders);
    return;
  }
  canvas->DrawTwoColorFrame(rect, clBtnHighlight, cl3DDkShadow, borders);
  canvas->DrawTwoColorFrame(ShrinkOnBorders(rect, borders), cl3DLight, clBtnShadow, borders);
}

void TcxStandardLookAndFeelPainter::DrawSortArrow(TcxCanvas* canvas, const TRect& rect,
                                                  Boolean ascending) const {
  DrawSortTriangle(canvas, rect, ascending, clBtnHighlight, clBtnShadow);
}

void TcxStandardLookAndFeelPainter::DrawFooterFrame(TcxCanvas* canvas, const TRect& rect) const {
  DrawFooterFrames(canvas, rect, false);
}

void TcxStandardLookAndFeelPainter::DrawFooterCellFrame(TcxCanvas* canvas, const TRect& rect) const {
  DrawFooterFrames(canvas, rect, true);
}

void TcxStandardLookAndFeelPainter::DrawFilterDropDownArrowButton(TcxCanvas* canvas,
                                                                  const TRect& rect,
                                                                  TcxButtonState state,
                                                                  Boolean isFilterActive) const {
  DrawRaisedFilterDropDownButton(this, canvas, rect, state, isFilterActive);
}

void TcxStandardLookAndFeelPainter::DrawTabsPane(TcxCanvas* canvas, const TRect& rect,
                                                 TcxBorders borders, Boolean isVertical) const {
  canvas->DrawTwoColorFrame(rect, clBtnHighlight, clBtnShadow, borders);
}

void TcxStandardLookAndFeelPainter::DrawScrollBarElement(TcxCanvas* canvas, Boolean isHorizontal,
                                                         const TRect& rect, TcxScrollBarPart part,
                                                         TcxButtonState state) const {
  // A disabled scroll bar shows no thumb at all, so that case leaves without painting. The hot
  // state is then treated as normal, since this look has no change under the mouse.
  if (RectIsEmpty(rect) || (part == sbpThumbnail && state == cxbsDisabled)) return;
  if (state == cxbsHot) state = cxbsNormal;
  // Pressed arrows get flat frames and everything else a raised bevel. Both are two pixels thick,
  // so the picture does not move when the state changes.
  auto buttonFrame = [&](const TRect& r, Boolean pressedArrow) {
    if (pressedArrow) {
      Frame(canvas, r, clBtnShadow);
      Frame(canvas, Shrink(r, 1), clBtnFace);
    } else {
      canvas->DrawTwoColorFrame(r, clBtnFace, cl3DDkShadow);
      canvas->DrawTwoColorFrame(Shrink(r, 1), clBtnHighlight, clBtnShadow);
    }
  };
  switch (part) {
    case sbpThumbnail:
      buttonFrame(rect, false);
      canvas->FillRectWithColor(Shrink(rect, ButtonBorderWidth(cxbsNormal)), clBtnFace);
      break;
    case sbpLineUp:
    case sbpLineDown: {
      const Boolean pressed = state == cxbsPressed;
      TRect r = pressed ? GetOffsetRect(rect, 1, 1) : rect;
      // Indexed by the arrow direction, so the entries must stay in the order up, down, left,
      // right used by those values.
      static constexpr UINT kDirections[] = {DFCS_SCROLLUP, DFCS_SCROLLDOWN, DFCS_SCROLLLEFT,
                                             DFCS_SCROLLRIGHT};
      UINT flags = kDirections[ScrollBarArrowDirection(isHorizontal, part)];
      if (state == cxbsDisabled) flags |= DFCS_INACTIVE;
      if (pressed) flags |= DFCS_FLAT;
      // The system draws arrow and face, in a rect moved by one pixel when pressed so that the
      // arrow sinks. The frame then goes over the original rect and covers the system's own edge,
      // which is why it must come second.
      DrawFrameControl(canvas->GetHandle(), &r, DFC_SCROLL, flags);
      buttonFrame(rect, pressed);
      break;
    }
    case sbpPageUp:
    case sbpPageDown:
      DrawScrollBarPageArea(canvas, rect, state);
      break;
    default:
      break;
  }
}

void TcxStandardLookAndFeelPainter::DrawGroupBoxOutline(TcxCanvas* canvas, const TRect& rect,
                                                        Boolean enabled, TcxCaptionPosition captionPosition,
                                                        TcxBorders borders) const {
  // One row and one column are left free at the right and bottom so that the second frame, moved
  // by one pixel, still fits in the rect. Dark and light lines side by side look like a groove.
  const TRect r = {rect.Left, rect.Top, rect.Right - 1, rect.Bottom - 1};
  const TRect shifted = GetOffsetRect(r, 1, 1);
  Frame(canvas, r, clBtnShadow, borders);
  Frame(canvas, shifted, clBtnHighlight, borders);
  // Both frames are taken out of the clip region, since the box is usually filled after its
  // outline and the fill would otherwise cover the groove.
  ExcludeFrameStrips(canvas, r, borders);
  ExcludeFrameStrips(canvas, shifted, borders);
}

void TcxStandardLookAndFeelPainter::DrawCalendarMonthHeader(
    TcxCanvas* canvas, const TRect& rect, const AnsiString& text, TcxNeighbors neighbors,
    const TcxViewParams& viewParams, Integer arrows, TcxBorders sideBorders,
    TcxDrawBackgroundEvent onCustomDraw) const {
  // Black lines are always drawn at the top and bottom, while left and right appear only where
  // asked for, so months side by side can share one line. The base header is then drawn inside
  // those sides and knows nothing of the frame.
  TcxBorders frame{bTop, bBottom};
  if (sideBorders.Contains(bLeft)) frame += TcxBorders{bLeft};
  if (sideBorders.Contains(bRight)) frame += TcxBorders{bRight};
  Frame(canvas, rect, clBlack, frame);
  TcxCustomLookAndFeelPainter::DrawCalendarMonthHeader(canvas, ShrinkOnBorders(rect, frame), text,
                                                       neighbors, viewParams, arrows, sideBorders,
                                                       onCustomDraw);
}

namespace {

// A splitter's bevel lines on its two long edges (top and bottom of a horizontal splitter, left
// and right of a vertical one), outermost pair first, then the fill inside them.
void DrawSplitterLines(TcxCanvas* canvas, const TRect& rect, const TcxViewParams& viewParams,
                       Boolean isHorizontal, std::initializer_list<std::pair<TColor, TColor>> pairs) {
  TRect r = rect;
  // Each pair takes one row or column from both long edges and the next pair works inside it. For
  // a horizontal splitter from row 0 to 6 with two pairs, rows 0 and 5 get the first colours, rows
  // 1 and 4 the second, and the fill covers rows 2 and 3.
  for (const auto& [first, second] : pairs) {
    if (isHorizontal) {
      canvas->FillRectWithColor({r.Left, r.Top, r.Right, r.Top + 1}, first);
      canvas->FillRectWithColor({r.Left, r.Bottom - 1, r.Right, r.Bottom}, second);
      ++r.Top;
      --r.Bottom;
    } else {
      canvas->FillRectWithColor({r.Left, r.Top, r.Left + 1, r.Bottom}, first);
      canvas->FillRectWithColor({r.Right - 1, r.Top, r.Right, r.Bottom}, second);
      ++r.Left;
      --r.Right;
    }
  }
  FillFromViewParams(canvas, r, viewParams);
}

}  // namespace

void TcxStandardLookAndFeelPainter::DrawSplitterBorder(TcxCanvas* canvas, const TRect& rect,
                                                       const TcxViewParams& viewParams,
                                                       Boolean isHorizontal) const {
  DrawSplitterLines(canvas, rect, viewParams, isHorizontal,
                    {{clBtnFace, cl3DDkShadow}, {clBtnHighlight, clBtnShadow}});
}

// ==== Flat painter ==============================================================================

void TcxFlatLookAndFeelPainter::DrawSplitterBorder(TcxCanvas* canvas, const TRect& rect,
                                                   const TcxViewParams& viewParams,
                                                   Boolean isHorizontal) const {
  DrawSplitterLines(canvas, rect, viewParams, isHorizontal, {{clBtnHighlight, clBtnShadow}});
}


void TcxFlatLookAndFeelPainter::DrawControlBorder(TcxCanvas* canvas, const TRect& rect) const {
  canvas->DrawTwoColorFrame(rect, clBtnShadow, clBtnHighlight);
}

void TcxFlatLookAndFeelPainter::DrawButtonFrame(TcxCanvas* canvas, const TRect& rect,
                                                TcxButtonState state) const {
  // The pressed and normal frames are one pixel wide. The default frame adds a black line outside
  // the bevel and so takes two, and DrawPushButton insets the face by the width reported for the
  // state.
  if (state == cxbsPressed) {
    canvas->DrawTwoColorFrame(rect, clBtnShadow, clBtnHighlight);
  } else if (state == cxbsDefault) {
    Frame(canvas, rect, clBlack);
    canvas->DrawTwoColorFrame(Shrink(rect, 1), clBtnHighlight, clBtnShadow);
  } else {
    canvas->DrawTwoColorFrame(rect, clBtnHighlight, clBtnShadow);
  }
}

void TcxFlatLookAndFeelPainter::DrawExpandCollapseButton(TcxCanvas* canvas, const TRect& rect,
                                                         Boolean expanded, TColor color) const {
  // The small button is a push button without a caption in the given colour, so it follows the
  // flat frame and face. The sign is drawn afterwards, and the button is then protected from later
  // background painting through the clip region.
  DrawPushButton(canvas, rect, "", cxbsNormal, true, color, clDefault, false, cxbkPushButton);
  DrawPlusMinusCross(canvas, Shrink(rect, 1), expanded, clBtnText);
  canvas->ExcludeFromClip(rect);
}

void TcxFlatLookAndFeelPainter::DrawCheckBoxFrame(TcxCanvas* canvas, const TRect& rect,
                                                  TcxButtonState state) const {
  canvas->DrawTwoColorFrame(rect, clBtnShadow, clBtnHighlight);
  // The second frame is drawn in the colour of the box's inside and so cannot be seen as a line.
  // It fills the ring between the bevel and the mark area, which the mark does not paint.
  Frame(canvas, Shrink(rect, 1), CheckBoxColor(state));
}

void TcxFlatLookAndFeelPainter::DrawHeaderCellBorder(TcxCanvas* canvas, const TRect& rect,
                                                     TcxNeighbors neighbors,
                                                     TcxBorders borders) const {
  DrawRaisedHeaderCellBorder(canvas, rect, neighbors);
}

void TcxFlatLookAndFeelPainter::DrawHeaderSectionBorder(TcxCanvas* canvas, const TRect& rect,
                                                        TcxBorders borders,
                                                        TcxButtonState state) const {
  if (state == cxbsPressed)
    canvas->DrawTwoColorFrame(rect, clBtnShadow, clBtnHighlight, borders);
  else
    canvas->DrawTwoColorFrame(rect, clBtnHighlight, clBtnShadow, borders);
}

void TcxFlatLookAndFeelPainter::DrawSortArrow(TcxCanvas* canvas, const TRect& rect,
                                              Boolean ascending) const {
  DrawSortTriangle(canvas, rect, ascending, clBtnHighlight, clBtnShadow);
}

void TcxFlatLookAndFeelPainter::DrawFooterFrame(TcxCanvas* canvas, const TRect& rect) const {
  DrawFooterFrames(canvas, rect, false);
}

void TcxFlatLookAndFeelPainter::DrawFooterCellFrame(TcxCanvas* canvas, const TRect& rect) const {
  DrawFooterFrames(canvas, rect, true);
}

void TcxFlatLookAndFeelPainter::DrawFilterDropDownArrowButton(TcxCanvas* canvas, const TRect& rect,
                                                              TcxButtonState state,
                                                              Boolean isFilterActive) const {
  DrawRaisedFilterDropDownButton(this, canvas, rect, state, isFilterActive);
}

void TcxFlatLookAndFeelPainter::DrawTabsPane(TcxCanvas* canvas, const TRect& rect,
                                             TcxBorders borders, Boolean isVertical) const {
  canvas->DrawTwoColorFrame(rect, clBtnHighlight, clBtnShadow, borders);
}

void TcxFlatLookAndFeelPainter::DrawScrollBarElement(TcxCanvas* canvas, Boolean isHorizontal,
                                                     const TRect& rect, TcxScrollBarPart part,
                                                     TcxButtonState state) const {
  if (RectIsEmpty(rect) || (part == sbpThumbnail && state == cxbsDisabled)) return;
  // The hot state is folded into normal before the push button is drawn, because this look does
  // not react to the mouse over a scroll bar.
  if (state == cxbsHot) state = cxbsNormal;
  switch (part) {
    case sbpLineUp:
    case sbpLineDown:
    case sbpThumbnail: {
      DrawPushButton(canvas, rect, "", state, true, clDefault, clDefault, false, cxbkPushButton);
      // The arrow area uses the normal border width even while pressed, so the arrow moves only by
      // the pressed shift and not also by a change of border.
      const TRect r = Shrink(rect, ButtonBorderWidth(cxbsNormal));
      if (part != sbpThumbnail)
        DrawStateArrow(canvas, r, state, ScrollBarArrowDirection(isHorizontal, part));
      break;
    }
    case sbpPageUp:
    case sbpPageDown:
      DrawScrollBarPageArea(canvas, rect, state);
      break;
    default:
      break;
  }
}

void TcxFlatLookAndFeelPainter::DrawCalendarDateTimePanel(TcxCanvas* canvas, TRect& rect) const {
  canvas->FillRectWithColor(rect, DefaultCalendarHeaderColor());
  // Only a line at the bottom divides the panel from what is below, so just one row is taken from
  // the returned rect, where the base version takes a pixel on each side.
  canvas->FillRectWithColor({rect.Left, rect.Bottom - 1, rect.Right, rect.Bottom}, clBtnFace);
  --rect.Bottom;
}

void TcxFlatLookAndFeelPainter::DrawGroupBoxOutline(TcxCanvas* canvas, const TRect& rect,
                                                    Boolean enabled, TcxCaptionPosition captionPosition,
                                                    TcxBorders borders) const {
  // The light frame lies inside the dark one on the same sides and not moved right and down, so
  // both fit in the rect without giving up a row or column.
  const TRect inner = ShrinkOnBorders(rect, borders);
  Frame(canvas, rect, clBtnShadow, borders);
  Frame(canvas, inner, clBtnHighlight, borders);
  ExcludeFrameStrips(canvas, rect, borders);
  ExcludeFrameStrips(canvas, inner, borders);
}

// ==== Ultra-flat painter ========================================================================

void TcxUltraFlatLookAndFeelPainter::DrawFooterSeparatorAndBorder(TcxCanvas* canvas,
                                                                  const TRect& rect,
                                                                  TcxBorders borders) const {
  // A single line in the footer colour replaces both the separator strip and the raised frame, and
  // here the chosen borders do decide which sides are drawn.
  canvas->DrawBorderLines(rect, DefaultFooterSeparatorColor(), FooterSeparatorSize(), borders);
}

void TcxUltraFlatLookAndFeelPainter::DrawControlBorder(TcxCanvas* canvas, const TRect& rect) const {
  Frame(canvas, rect, clBtnShadow);
}

TColor TcxUltraFlatLookAndFeelPainter::ButtonFaceColor(TcxButtonState state) const {
  // Hot and pressed buttons are tinted with a light form of the highlight colour. Default, normal
  // and disabled share the plain face, and DrawHeaderSectionContent reads the same colours to tint
  // a header section.
  switch (state) {
    case cxbsHot: return GetLightHighlightColor();
    case cxbsPressed: return GetLightDownHighlightColor();
    default: return clBtnFace;
  }
}

TRect TcxUltraFlatLookAndFeelPainter::ButtonFocusBounds(TcxCanvas* canvas, const TRect& rect) const {
  const TRect r = Shrink(rect, 3);
  return RectIsEmpty(r) ? rect : r;
}

TRect TcxUltraFlatLookAndFeelPainter::GroupButtonBorderWidths(Integer buttonCount,
                                                              Integer buttonIndex) const {
  // Buttons in a group stand side by side, so inner edges cost one pixel and the outer ends one
  // more. A group of three gives {2, 2, 1, 2}, {1, 2, 1, 2} and {1, 2, 2, 2}; a single button is
  // first and last at once and gets 2 on each side. DrawGroupButton uses the same distances.
  TRect result{1, 2, 1, 2};
  if (buttonIndex == 0) ++result.Left;
  if (buttonIndex == buttonCount - 1) ++result.Right;
  return result;
}

TColor TcxUltraFlatLookAndFeelPainter::ButtonGlyphColor(TcxButtonState state, TColor color) const {
  return state == cxbsPressed ? clHighlightText : inherited::ButtonGlyphColor(state, color);
}

void TcxUltraFlatLookAndFeelPainter::DrawGroupButton(TcxCanvas* canvas, const TRect& rect,
                                                     TcxButtonState state, Integer buttonCount,
                                                     Integer buttonIndex, TColor frameColor) const {
  // One pixel is left free at the top and bottom, and at the outer ends of the group, for a frame
  // around the whole group. This matches the extra pixel in GroupButtonBorderWidths.
  TRect r = {rect.Left, rect.Top + 1, rect.Right, rect.Bottom - 1};
  if (buttonIndex == 0) ++r.Left;
  if (buttonIndex == buttonCount - 1) --r.Right;
  // A resting button has a complete frame in the caller's colour. A hot, pressed or default one
  // has coloured lines only where it meets a neighbour, so its tinted face runs up to the edge on
  // the other sides.
  if (state == cxbsNormal || state == cxbsDisabled) {
    Frame(canvas, r, frameColor);
    r = Shrink(r, 1);
  } else {
    const TColor color = SelectedButtonFrameColor();
    if (buttonIndex > 0) {
      canvas->FillRectWithColor({r.Left, r.Top, r.Left + 1, r.Bottom}, color);
      ++r.Left;
    }
    if (buttonIndex < buttonCount - 1) {
      canvas->FillRectWithColor({r.Right - 1, r.Top, r.Right, r.Bottom}, color);
      --r.Right;
    }
  }
  canvas->FillRectWithColor(r, ButtonFaceColor(state));
}

void TcxUltraFlatLookAndFeelPainter::DrawButtonFrame(TcxCanvas* canvas, const TRect& rect,
                                                     TcxButtonState state) const {
  switch (state) {
    // The default button is marked by a second line inside the first, so its border is two pixels
    // where the other states have one. Hot and pressed share the highlight colour and differ in
    // the face.
    case cxbsDefault:
      Frame(canvas, rect, clWindowFrame);
      Frame(canvas, Shrink(rect, 1), clWindowFrame);
      break;
    case cxbsNormal: Frame(canvas, rect, clBtnText); break;
    case cxbsDisabled: Frame(canvas, rect, clBtnShadow); break;
    default: Frame(canvas, rect, clHighlight); break;
  }
}

void TcxUltraFlatLookAndFeelPainter::DrawGroupButtonFocusFrame(TcxCanvas* canvas, const TRect& rect,
                                                               Boolean inplace,
                                                               Boolean selected) const {
  // An in-place group takes the text colour whether or not it is selected. Otherwise a selected
  // group uses the selection colour and an idle one the shadow colour.
  Frame(canvas, rect, inplace ? clBtnText : selected ? SelectedButtonFrameColor() : clBtnShadow);
}

void TcxUltraFlatLookAndFeelPainter::DrawExpandCollapseButton(TcxCanvas* canvas, const TRect& rect,
                                                              Boolean expanded, TColor color) const {
  Frame(canvas, rect, clBtnShadow);
  const TRect r = Shrink(rect, 1);
  canvas->FillRectWithColor(r, color == clDefault ? clBtnFace : color);
  DrawPlusMinusCross(canvas, r, expanded, clBtnText);
  canvas->ExcludeFromClip(rect);
}

void TcxUltraFlatLookAndFeelPainter::DrawCheckBoxFrame(TcxCanvas* canvas, const TRect& rect,
                                                       TcxButtonState state) const {
  Frame(canvas, rect, clBtnText);
  Frame(canvas, Shrink(rect, 1), CheckBoxColor(state));
}

void TcxUltraFlatLookAndFeelPainter::DrawHeaderCellEx(
    TcxCanvas* canvas, const TRect& bounds, const TRect& textRect, TcxNeighbors neighbors,
    TcxBorders borders, TcxButtonState state, TcxAlignmentHorz alignmentHorz,
    TcxAlignmentVert alignmentVert, Boolean multiLine, Boolean showEndEllipsis,
    const AnsiString& text, TFont* font, TColor textColor, TColor backgroundColor,
    TcxDrawBackgroundEvent onDrawBackground) const {
  // The order is the reverse of the base version: the background covers the full bounds first and
  // the frame is then drawn one pixel inside them. Drawing the frame first would lose it under the
  // fill. The text moves in by one pixel for the same reason.
  DrawContentAndText(canvas, bounds, Shrink(textRect, 1), state, alignmentHorz, alignmentVert,
                     multiLine, showEndEllipsis, text, font, textColor, backgroundColor,
                     onDrawBackground, false);
  DrawHeaderCellBorder(canvas, Shrink(bounds, 1), neighbors, borders);
}

void TcxUltraFlatLookAndFeelPainter::DrawHeaderCellBorder(TcxCanvas* canvas, const TRect& rect,
                                                          TcxNeighbors neighbors,
                                                          TcxBorders borders) const {
  // Right and bottom lines are always drawn, and left and top only on request. With
  // HeaderCellBorders leaving out left and top next to a neighbour, two adjoining cells show one
  // line and not two.
  TcxBorders sides{bRight, bBottom};
  if (borders.Contains(bLeft)) sides += TcxBorders{bLeft};
  if (borders.Contains(bTop)) sides += TcxBorders{bTop};
  Frame(canvas, rect, clBtnText, sides);
}

void TcxUltraFlatLookAndFeelPainter::DrawHeaderSectionBorder(TcxCanvas* canvas, const TRect& rect,
                                                             TcxBorders borders,
                                                             TcxButtonState state) const {
  const TColor color = state == cxbsDisabled ? clBtnShadow : clBlack;
  canvas->DrawTwoColorFrame(rect, color, color, borders);
}

void TcxUltraFlatLookAndFeelPainter::DrawHeaderSectionContent(
    TcxCanvas* canvas, const TRect& bounds, const TRect& textRect, TcxButtonState state,
    TcxAlignmentHorz alignmentHorz, TcxAlignmentVert alignmentVert, Boolean multiLine,
    Boolean showEndEllipsis, const AnsiString& text, TFont* font, TColor textColor,
    TColor backgroundColor) const {
  // A state that has a tint replaces the caller's background with the button face; normal and
  // default keep it. The disabled face is also used, so a disabled section does not show the
  // normal header colour.
  const Boolean highlighted = state == cxbsHot || state == cxbsPressed || state == cxbsDisabled;
  canvas->FillRectWithColor(bounds, highlighted ? ButtonFaceColor(state) : backgroundColor);
  DrawHeaderSectionText(canvas, HeaderSectionTextBounds(textRect, state), state, alignmentHorz,
                        alignmentVert, multiLine, showEndEllipsis, text, font, textColor);
}

void TcxUltraFlatLookAndFeelPainter::DrawSortArrow(TcxCanvas* canvas, const TRect& rect,
                                                   Boolean ascending) const {
  DrawSortTriangle(canvas, rect, ascending, clBtnShadow, clBtnShadow);
}

TcxBorders TcxUltraFlatLookAndFeelPainter::HeaderCellBorders(TcxNeighbors neighbors) const {
  // Each cell draws its own right and bottom edge, so a cell with a neighbour at the left or above
  // can rely on that neighbour's line and leaves its own out. Neighbours at the right or below
  // change nothing.
  TcxBorders result = cxBordersAll;
  if (neighbors.Contains(nLeft)) result -= TcxBorders{bLeft};
  if (neighbors.Contains(nTop)) result -= TcxBorders{bTop};
  return result;
}

void TcxUltraFlatLookAndFeelPainter::DrawFooterFrame(TcxCanvas* canvas, const TRect& rect) const {
  canvas->DrawBorderLines(rect, DefaultFooterSeparatorColor(), FooterSeparatorSize(),
                          {bRight, bBottom});
}

void TcxUltraFlatLookAndFeelPainter::DrawFooterCellFrame(TcxCanvas* canvas, const TRect& rect) const {
  Frame(canvas, rect, DefaultFooterSeparatorColor());
}

void TcxUltraFlatLookAndFeelPainter::DrawFilterDropDownArrowButton(TcxCanvas* canvas,
                                                                   const TRect& rect,
                                                                   TcxButtonState state,
                                                                   Boolean isFilterActive) const {
  // The frame and the face both follow the state, and the arrow turns blue for an active filter in
  // any state, even where the glyph colour would otherwise change for contrast.
  Frame(canvas, rect, ButtonBorderColor(state));
  const TRect r = Shrink(rect, 1);
  canvas->FillRectWithColor(r, ButtonFaceColor(state));
  DrawDropDownArrowGlyph(canvas, r, isFilterActive ? clBlue : ButtonGlyphColor(state, clDefault));
}

void TcxUltraFlatLookAndFeelPainter::DrawTabsPane(TcxCanvas* canvas, const TRect& rect,
                                                  TcxBorders borders, Boolean isVertical) const {
  const TColor color = TabsFrameColor();
  canvas->DrawTwoColorFrame(rect, color, color, borders, TabItemBorderWidth(isVertical));
}

void TcxUltraFlatLookAndFeelPainter::DrawScrollBarElement(TcxCanvas* canvas, Boolean isHorizontal,
                                                          const TRect& rect, TcxScrollBarPart part,
                                                          TcxButtonState state) const {
  if (RectIsEmpty(rect) || (part == sbpThumbnail && state == cxbsDisabled)) return;
  // The state is not changed first, as the other flat painters do, so a button or thumb under the
  // mouse is shown hot. The arrow is measured from the whole rect, without taking the border off.
  switch (part) {
    case sbpLineUp:
    case sbpLineDown:
    case sbpThumbnail:
      DrawPushButton(canvas, rect, "", state, true, clDefault, clDefault, false, cxbkPushButton);
      if (part != sbpThumbnail)
        DrawStateArrow(canvas, rect, state, ScrollBarArrowDirection(isHorizontal, part));
      break;
    case sbpPageUp:
    case sbpPageDown:
      DrawScrollBarPageArea(canvas, rect, state);
      break;
    default:
      break;
  }
}

void TcxUltraFlatLookAndFeelPainter::DrawGroupBoxOutline(TcxCanvas* canvas, const TRect& rect,
                                                         Boolean enabled, TcxCaptionPosition captionPosition,
                                                         TcxBorders borders) const {
  Frame(canvas, rect, enabled ? clHighlight : clBtnShadow, borders);
  // The outline is protected from the fill that may follow, just as in the other painters. Its
  // highlight colour shows only on an enabled box.
  ExcludeFrameStrips(canvas, rect, borders);
}

void TcxUltraFlatLookAndFeelPainter::DrawNavigationButtonWithArrow(TcxCanvas* canvas,
                                                                   const TRect& rect,
                                                                   Boolean isNextButton,
                                                                   TcxButtonState state) const {
  canvas->FillRectWithColor(rect, clBtnFace);
  const TcxBorders sides = isNextButton ? TcxBorders{bTop, bRight, bBottom}
                                        : TcxBorders{bLeft, bTop, bBottom};
  Frame(canvas, rect, state == cxbsPressed ? TabsFrameColor() : DefaultColor246(), sides);
  TRect arrowRect, textRect;
  CalculateNavigationButtonLayout(rect, isNextButton, arrowRect, textRect);
  DrawNavigationButtonArrow(canvas, arrowRect, isNextButton, NavigationButtonTextColor());
}

void TcxUltraFlatLookAndFeelPainter::DrawNavigationBarButton(TcxCanvas* canvas, const TRect& rect,
                                                             TcxButtonState state) const {
  // The border appears only while the button is hot or pressed. At rest the face fills the whole
  // rect, since no border width is taken off.
  DrawPushButton(canvas, rect, "", state, state == cxbsHot || state == cxbsPressed);
}

void TcxUltraFlatLookAndFeelPainter::DrawSplitterBorder(TcxCanvas* canvas, const TRect& rect,
                                                        const TcxViewParams& viewParams,
                                                        Boolean isHorizontal) const {
  DrawSplitterLines(canvas, rect, viewParams, isHorizontal, {{DefaultColor58(), DefaultColor58()}});
}

void TcxUltraFlatLookAndFeelPainter::DrawElement241(TcxCanvas* canvas, const TRect& rect) const {
  // The system colour has to be turned into real red, green and blue values before it can be
  // calculated with. Each channel then goes a third of the way to white: 128 becomes 128 + 127 / 3
  // = 170, and 255 stays 255, so no channel can overflow.
  const COLORREF shadow = ColorToRGB(clBtnShadow);
  auto lighten = [](Integer c) { return c + (255 - c) / 3; };
  canvas->FillRectWithColor(rect, TColor(RGB(lighten(GetRValue(shadow)), lighten(GetGValue(shadow)),
                                             lighten(GetBValue(shadow)))));
}

// ==== Office 11 painter =========================================================================

TColor TcxOffice11LookAndFeelPainter::Office11HeaderBottomColor() const { return Office11Color04; }
TColor TcxOffice11LookAndFeelPainter::Office11BorderLineColor() const { return Office11Color13; }
TColor TcxOffice11LookAndFeelPainter::Office11Color250() const { return Office11Color14; }
TColor TcxOffice11LookAndFeelPainter::Office11HeaderBackgroundColor() const {
  return BlendColors(Office11Color03, Office11Color04, 50);
}

TColor TcxOffice11LookAndFeelPainter::ButtonBorderColor(TcxButtonState state) const {
  return state == cxbsNormal ? Office11BorderLineColor() : Office11Color33;
}
TColor TcxOffice11LookAndFeelPainter::SelectedButtonFrameColor() const { return Office11Color33; }

TColor TcxOffice11LookAndFeelPainter::DefaultFilterBoxColor() const { return Office11Color17; }
TColor TcxOffice11LookAndFeelPainter::DefaultFilterBoxTextColor() const { return Office11Color21; }
TColor TcxOffice11LookAndFeelPainter::DefaultFooterColor() const { return Office11Color01; }
TColor TcxOffice11LookAndFeelPainter::DefaultGroupByBoxColor() const { return Office11Color45; }
TColor TcxOffice11LookAndFeelPainter::DefaultGroupByBoxTextColor() const { return Office11Color03; }
TColor TcxOffice11LookAndFeelPainter::DefaultGroupColor() const { return Office11Color48; }
TColor TcxOffice11LookAndFeelPainter::DefaultCalendarHeaderColor() const { return Office11Color01; }
TColor TcxOffice11LookAndFeelPainter::DefaultCalendarSelectionColor() const {
  return Office11Color49;
}
TColor TcxOffice11LookAndFeelPainter::DefaultColor58() const { return Office11Color50; }
TColor TcxOffice11LookAndFeelPainter::DefaultColor59() const { return Office11Color51; }
TColor TcxOffice11LookAndFeelPainter::DefaultTabColor() const { return Office11Color02; }
TColor TcxOffice11LookAndFeelPainter::DefaultColor74() const { return Office11Color01; }

void TcxOffice11LookAndFeelPainter::DrawContentAndText(
    TcxCanvas* canvas, const TRect& bounds, const TRect& textRect, TcxButtonState state,
    TcxAlignmentHorz alignmentHorz, TcxAlignmentVert alignmentVert, Boolean multiLine,
    Boolean showEndEllipsis, const AnsiString& text, TFont* font, TColor textColor,
    TColor backgroundColor, TcxDrawBackgroundEvent onDrawBackground, Boolean isFooter) const {
  // The caller's background colour is ignored, because this look has its own header colours. A
  // handler that returns true still replaces the background, but the text and the hot mark below
  // are drawn in either case.
  if (!(onDrawBackground && onDrawBackground(canvas, bounds))) {
    TColor top, end;
    if (state == cxbsHot) {
      top = end = Office11Color03;
    } else {
      top = Office11HeaderBackgroundColor();
      end = Office11HeaderBottomColor();
    }
    if (isFooter) {
      canvas->FillRectWithColor(bounds, top);
    } else {
      // The upper part is one flat colour and the lowest four rows fade to the bottom colour. The
      // two areas share one row: the fill ends at Bottom - 3 and the fade starts at Bottom - 4, so
      // no gap can open between them. A hot cell uses equal colours and has no fade.
      canvas->FillRectWithColor({bounds.Left, bounds.Top, bounds.Right, bounds.Bottom - 3}, top);
      DrawGradientRect(canvas->GetHandle(),
                       {bounds.Left, bounds.Bottom - 4, bounds.Right, bounds.Bottom}, top, end,
                       false);
    }
  }
  DrawCellText(canvas, textRect, alignmentHorz, alignmentVert, multiLine, showEndEllipsis, text,
               font, textColor);
  // A hot header gets a three-row strip along its lower edge, drawn after the text so that it
  // stays visible. It begins one pixel left of the bounds and ends one row below them, over the
  // border lines that DrawHeaderCell painted earlier, and needs the clip region to allow that.
  if (state == cxbsHot)
    DrawGradientRect(canvas->GetHandle(),
                     {bounds.Left - 1, bounds.Bottom - 2, bounds.Right, bounds.Bottom + 1},
                     Office11Color34, Office11Color35, false);
}

void TcxOffice11LookAndFeelPainter::DrawControlBorder(TcxCanvas* canvas, const TRect& rect) const {
  Frame(canvas, rect, Office11Color47);
}

void TcxOffice11LookAndFeelPainter::DrawBorder193(TcxCanvas* canvas, const TRect& rect) const {
  Frame(canvas, rect, DefaultColor58());
}

TColor TcxOffice11LookAndFeelPainter::ButtonFaceColor(TcxButtonState state) const {
  switch (state) {
    case cxbsHot: return Office11Color34;
    case cxbsPressed: return Office11Color36;
    case cxbsDisabled: return clBtnFace;
    default: return Office11Color01;
  }
}

TColor TcxOffice11LookAndFeelPainter::ButtonGlyphColor(TcxButtonState state, TColor color) const {
  // White-on-dark glyphs suit only the plain schemes; with a themed scheme the pressed face is
  // light enough for the ordinary glyph colour. The caller's colour is not used in this painter.
  if (state == cxbsPressed && !IsOffice11SchemeThemed()) return clHighlightText;
  if (state == cxbsDisabled) return Office11Color43;
  return Office11Color42;
}

void TcxOffice11LookAndFeelPainter::DrawButtonFrame(TcxCanvas* canvas, const TRect& rect,
                                                    TcxButtonState state) const {
  switch (state) {
    case cxbsDefault:
      Frame(canvas, rect, clWindowFrame);
      Frame(canvas, Shrink(rect, 1), clWindowFrame);
      break;
    case cxbsNormal: Frame(canvas, rect, clBtnText); break;
    case cxbsDisabled: Frame(canvas, rect, Office11Color43); break;
    default: Frame(canvas, rect, Office11Color33); break;
  }
}

void TcxOffice11LookAndFeelPainter::DrawExpandCollapseButton(TcxCanvas* canvas, const TRect& rect,
                                                             Boolean expanded, TColor color) const {
  // The two pictures are shared by the controls and belong to the Office 11 resources, so they are
  // borrowed here and never deleted. While those resources are not loaded the handles are null and
  // the ancestor's drawing is used.
  HBITMAP bitmap = expanded ? Office11ExpandButtonMinusBitmap : Office11ExpandButtonPlusBitmap;
  if (!bitmap) {
    // The shared bitmaps exist while a look and feel holds the Office 11 resources.
    inherited::DrawExpandCollapseButton(canvas, rect, expanded, clDefault);
    return;
  }
  HDC dc = canvas->GetHandle();
  HDC memory = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(memory, bitmap);
  // Reads the colours already on the canvas at two corners of the button, so the background must
  // be painted before the button is. A quarter-step mix of these into the corner pixels makes the
  // button look rounded on any background.
  const TColor topLeft = TColor(GetPixel(dc, rect.Left, rect.Top));
  const TColor bottomRight = TColor(GetPixel(dc, rect.Right - 1, rect.Bottom - 1));
  // The corners are written into the shared bitmap itself and not into a copy. This does no harm
  // to the next button, because its own four corners are set anew before it is copied.
  SetPixel(memory, 0, 0, ColorToRGB(BlendColors(TColor(RGB(158, 174, 191)), topLeft, 25)));
  const COLORREF corner = ColorToRGB(BlendColors(TColor(RGB(46, 70, 95)), bottomRight, 25));
  SetPixel(memory, 10, 10, corner);
  SetPixel(memory, 0, 10, corner);
  SetPixel(memory, 10, 0, corner);
  // The picture is always 11 by 11 pixels and is placed at the top left of the rect. A rect of
  // another size does not stretch it, so the painter's reported button size has to agree.
  BitBlt(dc, rect.Left, rect.Top, 11, 11, memory, 0, 0, SRCCOPY);
  SelectObject(memory, old);
  DeleteDC(memory);
}

void TcxOffice11LookAndFeelPainter::DrawSmallPlusMinusButton(TcxCanvas* canvas, const TRect& rect,
                                                             Boolean expanded, TColor borderColor,
                                                             TColor color) const {
  DrawExpandCollapseButton(canvas, rect, expanded, color);
}

TColor TcxOffice11LookAndFeelPainter::CheckBoxColor(TcxButtonState state) const {
  // Default and normal boxes keep the window colour of the base painter; only the other three
  // states take the button tint. The call names the base class, so the rule of an ancestor in
  // between is skipped.
  if (state == cxbsHot || state == cxbsPressed || state == cxbsDisabled)
    return ButtonFaceColor(state);
  return TcxCustomLookAndFeelPainter::CheckBoxColor(state);
}

void TcxOffice11LookAndFeelPainter::DrawHeaderCell(
    TcxCanvas* canvas, const TRect& bounds, const TRect& textRect, TcxNeighbors neighbors,
    TcxBorders borders, TcxButtonState state, TcxAlignmentHorz alignmentHorz,
    TcxAlignmentVert alignmentVert, Boolean multiLine, Boolean showEndEllipsis,
    const AnsiString& text, TFont* font, TColor textColor, TColor backgroundColor,
    TcxDrawBackgroundEvent onDrawBackground, Boolean isLast, Boolean isGroup) const {
  // The header is always the painter's gradient: the component's background handler is not
  // asked.
  inherited::DrawHeaderCell(canvas, bounds, textRect, neighbors, borders, state, alignmentHorz,
                            alignmentVert, multiLine, showEndEllipsis, text, font, textColor,
                            backgroundColor, {}, isLast, false);
}

void TcxOffice11LookAndFeelPainter::DrawHeaderCellBorder(TcxCanvas* canvas, const TRect& rect,
                                                         TcxNeighbors neighbors,
                                                         TcxBorders borders) const {
  const TColor B = Office11HeaderBackgroundColor(), E = Office11HeaderBottomColor();
  const TColor D = Office11BorderLineColor(), W = Office11Color250();
  const Integer L = rect.Left, T = rect.Top, R = rect.Right, Bt = rect.Bottom;
  // The lines are laid in an order that matters: top and bottom first, then the sides over their
  // ends, then single pixels near the corners. Where a neighbour adjoins, the side line stops
  // short and the last pixels take header tones, so it looks like a separator that does not reach
  // the edges.
  if (borders.Contains(bTop)) canvas->FillRectWithColor({L, T, R, T + 1}, B);
  if (borders.Contains(bBottom)) canvas->FillRectWithColor({L, Bt - 1, R, Bt}, D);
  if (borders.Contains(bLeft)) {
    FillPixel(canvas, L, T + 1, B);
    if (neighbors.Contains(nLeft)) {
      FillPixel(canvas, L, T + 2, B);
      FillPixel(canvas, L, Bt - 3, BlendColors(B, E, 25));
      FillPixel(canvas, L, Bt - 2, E);
      canvas->FillRectWithColor({L, T + 2, L + 1, Bt - 3}, W);
    } else {
      FillPixel(canvas, L, Bt - 2, E);
      canvas->FillRectWithColor({L, T + 1, L + 1, Bt - 2}, W);
    }
  }
  if (borders.Contains(bRight)) {
    if (neighbors.Contains(nRight)) {
      FillPixel(canvas, R - 1, T + 1, B);
      FillPixel(canvas, R - 1, T + 2, B);
      // The pixel at Bottom - 3 repeats the fade of the background there by mixing a quarter of
      // the bottom colour into the top one, so the break in the separator does not show as a spot.
      FillPixel(canvas, R - 1, Bt - 3, BlendColors(B, E, 25));
      FillPixel(canvas, R - 1, Bt - 2, E);
      canvas->FillRectWithColor({R - 1, T + 2, R, Bt - 3}, D);
    } else {
      // Without a neighbour the line runs almost the whole height, and half-mixed pixels at its
      // two ends round the outer corner of the header.
      FillPixel(canvas, R - 1, T, BlendColors(B, D, 50));
      FillPixel(canvas, R - 1, Bt - 2, BlendColors(E, D, 50));
      canvas->FillRectWithColor({R - 1, T + 1, R, Bt - 2}, D);
    }
  }
}

void TcxOffice11LookAndFeelPainter::DrawHeaderSection(
    TcxCanvas* canvas, const TRect& bounds, const TRect& textRect, TcxNeighbors neighbors,
    TcxBorders borders, TcxButtonState state, TcxAlignmentHorz alignmentHorz,
    TcxAlignmentVert alignmentVert, Boolean multiLine, Boolean showEndEllipsis,
    const AnsiString& text, TFont* font, TColor textColor, TColor backgroundColor) const {
  // A section is drawn as a header cell with the gradient. A pressed one is then inverted as a
  // whole, text included, so this has to stay the last step.
  DrawHeaderCell(canvas, bounds, textRect, neighbors, borders, state, alignmentHorz, alignmentVert,
                 multiLine, showEndEllipsis, text, font, textColor, backgroundColor);
  if (state == cxbsPressed) DrawHeaderCellPressed(canvas, bounds);
}

void TcxOffice11LookAndFeelPainter::DrawSortArrow(TcxCanvas* canvas, const TRect& rect,
                                                  Boolean ascending) const {
  DrawSortTriangle(canvas, rect, ascending, Office11Color250(), Office11BorderLineColor());
}

void TcxOffice11LookAndFeelPainter::DrawScrollBarElement(TcxCanvas* canvas, Boolean isHorizontal,
                                                         const TRect& rect, TcxScrollBarPart part,
                                                         TcxButtonState state) const {
  // Without visual styles the scroll bars of an Office 11 control look standard.
  if (IsVisualStyleActiveFor(totScrollBar))
    TcxWinXPLookAndFeelPainter::Class()->DrawScrollBarElement(canvas, isHorizontal, rect, part,
                                                              state);
  else
    TcxStandardLookAndFeelPainter::Class()->DrawScrollBarElement(canvas, isHorizontal, rect, part,
                                                                 state);
}

void TcxOffice11LookAndFeelPainter::DrawSizeGripArea(TcxCanvas* canvas, const TRect& rect,
                                                     TColor backgroundColor) const {
  canvas->FillRectWithColor(rect, backgroundColor);
  DrawDiagonalSizeGrip(canvas->GetHandle(), rect);
}

void TcxOffice11LookAndFeelPainter::DrawCalendarDateTimePanel(TcxCanvas* canvas, TRect& rect) const {
  canvas->FillRectWithColor(rect, DefaultCalendarHeaderColor());
}

void TcxOffice11LookAndFeelPainter::DrawGroupBoxOutline(TcxCanvas* canvas, const TRect& rect,
                                                        Boolean enabled, TcxCaptionPosition captionPosition,
                                                        TcxBorders borders) const {
  if (IsVisualStyleActiveFor(totButton))
    TcxWinXPLookAndFeelPainter::Class()->DrawGroupBoxOutline(canvas, rect, enabled,
                                                             captionPosition, borders);
  else
    inherited::DrawGroupBoxOutline(canvas, rect, enabled, captionPosition, borders);
}

void TcxOffice11LookAndFeelPainter::DrawGroupBoxBackground(TcxCanvas* canvas, TObject* control,
                                                           const TRect& rect, TColor color1,
                                                           TColor color2) const {
  // The first colour decides the method: clDefault lets the parent show through, in which case the
  // second colour is not looked at. With a first colour alone the fill is flat, and with both it
  // runs from one to the other.
  if (color1 == clDefault) {
    DrawGroupBoxParentBackground(canvas, control, rect);
    return;
  }
  if (color2 == clDefault)
    canvas->FillRectWithColor(rect, color1);
  else
    DrawGradientRect(canvas->GetHandle(), rect, color1, color2, false);
}

TColor TcxOffice11LookAndFeelPainter::GroupBoxCaptionTextColor(Boolean enabled) const {
  if (IsVisualStyleActiveFor(totButton))
    return TcxWinXPLookAndFeelPainter::Class()->GroupBoxCaptionTextColor(enabled);
  return TcxCustomLookAndFeelPainter::GroupBoxCaptionTextColor(enabled);
}

void TcxOffice11LookAndFeelPainter::DrawCalendarMonthHeader(
    TcxCanvas* canvas, const TRect& rect, const AnsiString& text, TcxNeighbors neighbors,
    const TcxViewParams& viewParams, Integer arrows, TcxBorders sideBorders,
    TcxDrawBackgroundEvent onCustomDraw) const {
  // The outermost pixel on each side is not painted, since this header has no border of its own. A
  // handler is given the inner rect and may replace the background, but the name and the arrows
  // are still drawn over it.
  const TRect inner = Shrink(rect, 1);
  if (!(onCustomDraw && onCustomDraw(canvas, inner))) FillFromViewParams(canvas, inner, viewParams);
  DrawCellText(canvas, inner, 2, vaCenter, false, false, text, viewParams.Font,
               viewParams.TextColor);
  DrawMonthHeaderArrows(canvas, inner, arrows);
}

void TcxOffice11LookAndFeelPainter::DrawNavigationButtonWithArrow(TcxCanvas* canvas,
                                                                  const TRect& rect,
                                                                  Boolean isNextButton,
                                                                  TcxButtonState state) const {
  canvas->FillRectWithColor(rect, state == cxbsHot       ? Office11Color34
                                  : state == cxbsPressed ? Office11Color36
                                                         : Office11Color01);
  const TcxBorders sides = isNextButton ? TcxBorders{bTop, bRight, bBottom}
                                        : TcxBorders{bLeft, bTop, bBottom};
  Frame(canvas, rect, Office11Color50, sides);
  TRect arrowRect, textRect;
  CalculateNavigationButtonLayout(rect, isNextButton, arrowRect, textRect);
  DrawNavigationButtonArrow(canvas, arrowRect, isNextButton, NavigationButtonTextColor());
}

void TcxOffice11LookAndFeelPainter::DrawNavigationBarButton(TcxCanvas* canvas, const TRect& rect,
                                                            TcxButtonState state) const {
  TcxWinXPLookAndFeelPainter::Class()->DrawNavigationBarButton(canvas, rect, state);
}

void TcxOffice11LookAndFeelPainter::DrawElement239(TcxCanvas* canvas, const TRect& rect) const {
  DrawGradientRect(canvas->GetHandle(), rect, Office11Color03, Office11Color04, false);
}

// ==== Themed painter ============================================================================

namespace {

// Theme states by TcxButtonState (default, normal, hot, pressed, disabled).
constexpr Integer kPushButtonStates[5] = {5, 1, 2, 3, 4};
// A header part has no look for default or disabled, so both are shown as normal and only the text
// colour can tell them apart.
constexpr Integer kHeaderStates[5] = {1, 1, 2, 3, 1};
constexpr Integer kPartStates[5] = {1, 1, 2, 3, 4};  // close button, drop-down, tab, thumb
// Theme property ids.
constexpr Integer TMT_BORDERCOLOR = 3801;
constexpr Integer TMT_TEXTCOLOR = 3803;
constexpr Integer TMT_FILLCOLOR = 204;
// Part size kinds.
constexpr Integer TS_MIN = 0;
constexpr Integer TS_TRUE = 1;

TdxTheme Theme(TdxThemedObjectKind kind) { return GetThemeHandle(kind); }

// A colour property of a theme part, or `fallback` without the theme or the property.
TColor ThemeColor(TdxThemedObjectKind kind, Integer part, Integer state, Integer property,
                  TColor fallback) {
  // Both a theme that does not open and a property it lacks end at the fallback, so callers need
  // no test of their own. They pass their ancestor's colour, which keeps the unthemed look intact.
  COLORREF color = 0;
  if (const TdxTheme theme = Theme(kind))
    if (GetThemeColor(theme, part, state, property, color) == S_OK) return TColor(color);
  return fallback;
}

Integer ScrollArrowState(TcxArrowDirection direction, TcxButtonState state) {
  // The theme numbers its arrows in blocks of four states per direction, starting at 1. Default
  // shares the offset of normal. For direction value 2 in the hot state the result is 1 + 8 + 1 =
  // 10.
  static constexpr Integer kOffsets[5] = {0, 0, 1, 2, 3};
  return 1 + 4 * Integer(direction) + kOffsets[state];
}

Integer CheckState(TcxButtonState state, Boolean checked) {
  // Unchecked looks are numbered 1 to 4 and the checked ones follow as 5 to 8. Check boxes and
  // radio buttons both use this: a hot, checked button gives 2 + 4 = 6.
  static constexpr Integer kStates[5] = {1, 1, 2, 3, 4};
  return kStates[state] + (checked ? 4 : 0);
}

// The inset of a part's content rect within (0, 0, 100, 100); false when it cannot be read.
Boolean ContentInsets(TdxTheme theme, Integer part, Integer state, TRect& insets) {
  // The theme reports a content rect for a given outer rect, not border widths. Asking with a rect
  // of 100 by 100 at the origin lets them be read off: a content of {3, 3, 97, 97} means 3 on each
  // side. The insets are untouched on failure, so the result must be checked.
  RECT content{};
  if (GetThemeBackgroundContentRect(theme, nullptr, part, state, {0, 0, 100, 100}, content) != S_OK)
    return false;
  insets = {content.Left, content.Top, 100 - content.Right, 100 - content.Bottom};
  return true;
}

Boolean PartSize(TdxTheme theme, Integer part, Integer state, Integer kind, SIZE& size) {
  // A null theme counts as a failure, so callers can pass the result of Theme directly and have a
  // single fallback for no theme and no size.
  return theme && GetThemePartSizeWithoutRect(theme, nullptr, part, state, kind, size) == S_OK;
}

void DrawThemePart(TcxCanvas* canvas, TdxTheme theme, Integer part, Integer state, const TRect& r) {
  DrawThemeBackground(theme, canvas->GetHandle(), part, state, r, nullptr);
}

// Draws into a 32-bit bitmap of the rect's size turned a quarter and copies the result back
// turned the other way, so that a part made for horizontal use shows vertically.
template <class F>
void DrawTurned(TcxCanvas* canvas, const TRect& rect, F draw) {
  const Integer w = rect.Width(), h = rect.Height();
  if (w <= 0 || h <= 0) return;
  HDC dc = canvas->GetHandle();
  // The first bitmap swaps width and height so that the part can be drawn lying down at its full
  // length. It is cleared to white because a part may leave some pixels untouched.
  TScratchDC turned(dc, h, w);
  BitBlt(turned.Dc, 0, 0, h, w, nullptr, 0, 0, WHITENESS);
  std::unique_ptr<TcxCanvas, orv::FreeDeleter> scratch(new TcxCanvas(turned.Dc));
  draw(scratch.get(), TRect{0, 0, h, w});
  scratch.reset();
  TScratchDC back(dc, w, h);
  // The pixel at (x, y) of the result comes from column h - 1 - y and row x of the drawing, so the
  // right end of the lying part becomes the top. For h = 100 the top left pixel comes from column
  // 99, row 0. Going pixel by pixel is slow, but tabs and buttons are small.
  for (Integer y = 0; y < h; ++y)
    for (Integer x = 0; x < w; ++x) SetPixel(back.Dc, x, y, GetPixel(turned.Dc, h - 1 - y, x));
  BitBlt(dc, rect.Left, rect.Top, w, h, back.Dc, 0, 0, SRCCOPY);
}

}  // namespace

void TcxWinXPLookAndFeelPainter::DrawThemedText(
    TcxCanvas* canvas, TdxTheme theme, Integer part, Integer state, const TRect& textRect,
    TcxAlignmentHorz alignmentHorz, TcxAlignmentVert alignmentVert, Boolean multiLine,
    Boolean showEndEllipsis, Boolean showPrefix, const AnsiString& text, TFont* font,
    TColor textColor) const {
  if (font) canvas->SetFontHandle(orv::FontHandle(font));
  if (textColor == clDefault && font) textColor = orv::FontColor(font);
  if (textColor != clDefault && textColor != clNone) canvas->SetFontColor(textColor);
  TRect r = textRect;
  // The system's vertical alignment flags work for a single line only. For several lines the
  // copied rect is therefore moved so that the text block sits at the middle or the bottom, and
  // drawing then starts at its top.
  if (multiLine && alignmentVert != vaTop)
    canvas->AlignMultiLineTextVertically(r, text, alignmentVert == vaBottom ? 1 : 2, true,
                                         showPrefix);
  DWORD flags = alignmentHorz == 1 ? 2 : alignmentHorz == 2 ? 1 : 0;
  flags |= alignmentVert == vaBottom ? 8 : alignmentVert == vaCenter ? 4 : 0;
  flags |= multiLine ? 0x10 : 0x20;
  if (showEndEllipsis) flags |= 0x8000;
  if (!showPrefix) flags |= 0x800;
  flags |= 0x2000;
  DrawThemeTextAnsi(theme, canvas->GetHandle(), part, state, text, flags, 0, r);
}

void TcxWinXPLookAndFeelPainter::DrawNavigationButtonWithArrow(TcxCanvas* canvas,
                                                               const TRect& rect,
                                                               Boolean isNextButton,
                                                               TcxButtonState state) const {
  const TdxTheme theme = Theme(totTab);
  if (!theme) {
    TcxCustomLookAndFeelPainter::DrawNavigationButtonWithArrow(canvas, rect, isNextButton, state);
    return;
  }
  // The tab part is made for horizontal tabs and so is drawn turned for this upright button. The
  // arrow goes on afterwards, directly on the canvas, because inside the turned drawing it would
  // point up or down.
  DrawTurned(canvas, rect, [&](TcxCanvas* c, const TRect& r) {
    DrawThemePart(c, theme, 1, kPartStates[state], r);
  });
  TRect arrowRect, textRect;
  CalculateNavigationButtonLayout(rect, isNextButton, arrowRect, textRect);
  DrawNavigationButtonArrow(canvas, arrowRect, isNextButton, NavigationButtonTextColor());
}

Boolean TcxWinXPLookAndFeelPainter::UsesVisualStyles() const { return IsVisualStyleActive(); }

TColor TcxWinXPLookAndFeelPainter::DefaultColor58() const {
  return ThemeColor(totComboBox, 1, 1, TMT_BORDERCOLOR, inherited::DefaultColor58());
}

void TcxWinXPLookAndFeelPainter::DrawArrowButton(TcxCanvas* canvas, const TRect& rect,
                                                 TcxButtonState state, TcxArrowDirection direction,
                                                 Boolean drawBackground) const {
  // The theme part holds face, frame and arrow in one picture, so drawBackground has no effect
  // while the theme is open.
  if (const TdxTheme theme = Theme(totScrollBar))
    DrawThemePart(canvas, theme, 1, ScrollArrowState(direction, state), rect);
  else
    inherited::DrawArrowButton(canvas, rect, state, direction, drawBackground);
}

void TcxWinXPLookAndFeelPainter::DrawArrowButtonBackground(TcxCanvas* canvas, const TRect& rect,
                                                           TcxButtonState state) const {
  if (const TdxTheme theme = Theme(totButton))
    DrawThemePart(canvas, theme, 1, kPushButtonStates[state], rect);
  else
    inherited::DrawArrowButtonBackground(canvas, rect, state);
}

Integer TcxWinXPLookAndFeelPainter::ControlBorderWidth() const {
  // One pixel matches the ring that DrawControlBorder leaves visible around the themed background,
  // so the two must be changed together.
  return Theme(totListView) ? 1 : inherited::ControlBorderWidth();
}

void TcxWinXPLookAndFeelPainter::DrawControlBorder(TcxCanvas* canvas, const TRect& rect) const {
  const TdxTheme theme = Theme(totListView);
  if (!theme) {
    inherited::DrawControlBorder(canvas, rect);
    return;
  }
  HDC dc = canvas->GetHandle();
  const Integer saved = ::SaveDC(dc);
  const TRect inner = Shrink(rect, 1);
  // The theme part is a whole list background with its border. The inside is cut out of the clip
  // region, so just the outer ring is painted and the control's content stays. Restoring the
  // context puts the earlier clip back.
  ExcludeClipRect(dc, inner.Left, inner.Top, inner.Right, inner.Bottom);
  DrawThemeBackground(theme, dc, 5, 0, rect, nullptr);
  ::RestoreDC(dc, saved);
}

TRect TcxWinXPLookAndFeelPainter::AdjustGroupButtonRect(const TRect& rect, Integer buttonCount,
                                                        Integer buttonIndex) const {
  const TRect r = inherited::AdjustGroupButtonRect(rect, buttonCount, buttonIndex);
  // A partly transparent button leaves its rim unpainted, so the rect grows by a pixel on each
  // side to close the gaps between the buttons of a group. GroupButtonBorderWidths makes up for
  // it.
  if (const TdxTheme theme = Theme(totButton))
    if (IsThemeBackgroundPartiallyTransparent(theme, 1, 1)) return GetInflatedRect(r, 1, 1);
  return r;
}

Integer TcxWinXPLookAndFeelPainter::ButtonBorderWidth(TcxButtonState state) const {
  TRect insets;
  // The left inset stands for all four sides, since callers shrink evenly. It is measured from the
  // theme for the given state and can differ between states.
  if (const TdxTheme theme = Theme(totButton))
    if (ContentInsets(theme, 1, kPushButtonStates[state], insets)) return insets.Left;
  // The standard width of the state, so that a default button keeps its whole frame.
  return inherited::ButtonBorderWidth(state);
}

TColor TcxWinXPLookAndFeelPainter::ButtonFaceColor(TcxButtonState state) const {
  return ThemeColor(totButton, 1, kPushButtonStates[state], TMT_FILLCOLOR,
                    inherited::ButtonFaceColor(state));
}

TRect TcxWinXPLookAndFeelPainter::ButtonFocusBounds(TcxCanvas* canvas, const TRect& rect) const {
  RECT content{};
  // The canvas may be null, in which case the theme is asked without a device context. If the
  // theme gives no answer, the ancestor's fixed inset is used.
  if (const TdxTheme theme = Theme(totButton))
    if (GetThemeBackgroundContentRect(theme, canvas ? canvas->GetHandle() : nullptr, 1, 1, rect,
                                      content) == S_OK)
      return content;
  return inherited::ButtonFocusBounds(canvas, rect);
}

TRect TcxWinXPLookAndFeelPainter::GroupButtonBorderWidths(Integer buttonCount,
                                                          Integer buttonIndex) const {
  // Without the theme the standard widths stand in.
  TRect insets;
  const TdxTheme theme = Theme(totButton);
  if (!theme || !ContentInsets(theme, 1, 1, insets))
    return inherited::GroupButtonBorderWidths(buttonCount, buttonIndex);
  // Moving the rect by -1 lowers all four insets by one. The button itself was enlarged by a pixel
  // on each side in AdjustGroupButtonRect, so an inset of 3 from the larger rect is one of 2 from
  // the original, and the content stays in place.
  if (IsThemeBackgroundPartiallyTransparent(theme, 1, 1)) insets = GetOffsetRect(insets, -1, -1);
  return insets;
}

TColor TcxWinXPLookAndFeelPainter::ButtonGlyphColor(TcxButtonState state, TColor color) const {
  return ThemeColor(totButton, 1, kPushButtonStates[state], TMT_TEXTCOLOR,
                    inherited::ButtonGlyphColor(state, color));
}

void TcxWinXPLookAndFeelPainter::DrawPushButton(TcxCanvas* canvas, const TRect& rect,
                                                const AnsiString& caption, TcxButtonState state,
                                                Boolean drawBorder, TColor color, TColor textColor,
                                                Boolean wordWrap, TcxButtonKind buttonKind) const {
  const TdxTheme theme = Theme(buttonKind == cxbkToolBarButton ? totToolBar : totButton);
  if (!theme) {
    inherited::DrawPushButton(canvas, rect, caption, state, drawBorder, color, textColor, wordWrap,
                              buttonKind);
    return;
  }
  const Integer themeState = kPushButtonStates[state];
  // The theme draws frame and face as one picture over the full rect, so there is no inset for the
  // face. The caption follows with the same part and state, which lets the theme choose a suitable
  // text colour when clDefault is passed.
  DrawThemePart(canvas, theme, 1, themeState, rect);
  DrawThemedText(canvas, theme, 1, themeState, rect, 2, vaCenter, false, false, true, caption,
                 nullptr, textColor);
}

void TcxWinXPLookAndFeelPainter::DrawExpandCollapseButton(TcxCanvas* canvas, const TRect& rect,
                                                          Boolean expanded, TColor color) const {
  const TdxTheme theme = Theme(totTreeView);
  if (!theme) {
    inherited::DrawExpandCollapseButton(canvas, rect, expanded, color);
    return;
  }
  DrawThemePart(canvas, theme, 2, expanded ? 2 : 1, rect);
  canvas->ExcludeFromClip(rect);
}

void TcxWinXPLookAndFeelPainter::DrawGroupExpandChevronButton(TcxCanvas* canvas, const TRect& rect,
                                                              Boolean pointingUp,
                                                              TcxButtonState state) const {
  const TdxTheme theme = Theme(totExplorerBar);
  if (!theme) {
    inherited::DrawGroupExpandChevronButton(canvas, rect, pointingUp, state);
    return;
  }
  const Integer themeState = state == cxbsHot ? 2 : state == cxbsPressed ? 3 : 1;
  DrawThemePart(canvas, theme, pointingUp ? 6 : 7, themeState, rect);
}

void TcxWinXPLookAndFeelPainter::DrawSmallPlusMinusButton(TcxCanvas* canvas, const TRect& rect,
                                                          Boolean expanded, TColor borderColor,
                                                          TColor color) const {
  if (Theme(totTreeView))
    DrawExpandCollapseButton(canvas, rect, expanded, clDefault);
  else
    TcxCustomLookAndFeelPainter::DrawSmallPlusMinusButton(canvas, rect, expanded, borderColor,
                                                          clDefault);
}

Integer TcxWinXPLookAndFeelPainter::ExpandCollapseButtonSize() const {
  SIZE size{};
  if (PartSize(Theme(totTreeView), 2, 2, TS_TRUE, size)) return size.cx;
  return inherited::ExpandCollapseButtonSize();
}

Integer TcxWinXPLookAndFeelPainter::GroupExpandChevronButtonSize() const {
  SIZE size{};
  if (PartSize(Theme(totExplorerBar), 7, 1, TS_TRUE, size)) return size.cx;
  return 15;
}

Boolean TcxWinXPLookAndFeelPainter::IsPointInGroupExpandChevronButton(const TRect& rect,
                                                                      const TPoint& point) const {
  HRGN region = nullptr;
  if (const TdxTheme theme = Theme(totExplorerBar))
    if (GetThemeBackgroundRegion(theme, nullptr, 7, 1, rect, region) == S_OK && region) {
      const Boolean inside = PtInRegion(region, point.X, point.Y) != 0;
      DeleteObject(region);
      return inside;
    }
  return IsPointInRect(rect, point);
}

Integer TcxWinXPLookAndFeelPainter::SmallPlusMinusButtonSize() const {
  return Theme(totTreeView) ? ExpandCollapseButtonSize() : 9;
}

Integer TcxWinXPLookAndFeelPainter::CheckBoxBorderWidth() const {
  // The themed picture contains the box and its mark, so it needs the entire rect and the width is
  // 0. DrawCheckBoxFrame below draws nothing in that case, and DrawCheckMark paints the complete
  // box, even unchecked.
  return Theme(totButton) ? 0 : 2;
}

TSize TcxWinXPLookAndFeelPainter::CheckBoxSize() const {
  SIZE size{};
  if (PartSize(Theme(totButton), 3, 5, TS_TRUE, size)) return {size.cx, size.cy};
  return inherited::CheckBoxSize();
}

void TcxWinXPLookAndFeelPainter::DrawCheckMark(TcxCanvas* canvas, const TRect& rect,
                                               TcxButtonState state, Boolean checked,
                                               TColor markColor) const {
  if (const TdxTheme theme = Theme(totButton))
    DrawThemePart(canvas, theme, 3, CheckState(state, checked), rect);
  else
    inherited::DrawCheckMark(canvas, rect, state, checked, markColor);
}

void TcxWinXPLookAndFeelPainter::DrawCheckBoxFrame(TcxCanvas* canvas, const TRect& rect,
                                                   TcxButtonState state) const {
  // With a theme the frame is part of what DrawCheckMark paints just after this, so a frame here
  // would only be covered.
  if (!Theme(totButton)) inherited::DrawCheckBoxFrame(canvas, rect, state);
}

void TcxWinXPLookAndFeelPainter::DrawRadioButton(TcxCanvas* canvas, Integer x, Integer y,
                                                 TcxButtonState state, Boolean checked,
                                                 Boolean focused, TColor backgroundColor,
                                                 Boolean isDesigning) const {
  // Without the theme the standard glyph stands in.
  const TdxTheme theme = Theme(totButton);
  if (!theme) {
    inherited::DrawRadioButton(canvas, x, y, state, checked, focused, backgroundColor, isDesigning);
    return;
  }
  // The glyph takes its natural size at the given point, from the same method that callers use for
  // layout, so the drawn and the reserved area agree.
  const TSize size = RadioButtonGlyphSize();
  DrawThemePart(canvas, theme, 2, CheckState(state, checked), MakeRectBounds(x, y, size.cx, size.cy));
}

TSize TcxWinXPLookAndFeelPainter::RadioButtonGlyphSize() const {
  SIZE size{};
  if (PartSize(Theme(totButton), 2, 1, TS_TRUE, size)) return {size.cx, size.cy};
  return inherited::RadioButtonGlyphSize();
}

void TcxWinXPLookAndFeelPainter::DrawHeaderCell(
    TcxCanvas* canvas, const TRect& bounds, const TRect& textRect, TcxNeighbors neighbors,
    TcxBorders borders, TcxButtonState state, TcxAlignmentHorz alignmentHorz,
    TcxAlignmentVert alignmentVert, Boolean multiLine, Boolean showEndEllipsis,
    const AnsiString& text, TFont* font, TColor textColor, TColor backgroundColor,
    TcxDrawBackgroundEvent onDrawBackground, Boolean isLast, Boolean isGroup) const {
  const TdxTheme theme = Theme(totHeader);
  if (!theme) {
    inherited::DrawHeaderCell(canvas, bounds, textRect, neighbors, borders, state, alignmentHorz,
                              alignmentVert, multiLine, showEndEllipsis, text, font, textColor,
                              backgroundColor, onDrawBackground, isLast, isGroup);
    return;
  }
  const Integer themeState = kHeaderStates[state];
  const Integer scheme = GetOffice11ColorScheme();
  // A separate part for the end of a header is used just for the last cell, in the normal state
  // and under two of the colour schemes; otherwise the ordinary item part serves. The text below
  // is drawn with the same part so that its colours fit.
  const Integer part = isLast && themeState == 1 && (scheme == 1 || scheme == 2) ? 3 : 1;
  DrawThemePart(canvas, theme, part, themeState, bounds);
  // The theme shows a pressed header through its background, while the text has to be moved by
  // hand, one pixel right and down as in the other painters.
  const TRect r = state == cxbsPressed ? GetOffsetRect(textRect, 1, 1) : textRect;
  DrawThemedText(canvas, theme, part, themeState, r, alignmentHorz, alignmentVert, multiLine,
                 showEndEllipsis, false, text, font, textColor);
}

void TcxWinXPLookAndFeelPainter::DrawHeaderSection(
    TcxCanvas* canvas, const TRect& bounds, const TRect& textRect, TcxNeighbors neighbors,
    TcxBorders borders, TcxButtonState state, TcxAlignmentHorz alignmentHorz,
    TcxAlignmentVert alignmentVert, Boolean multiLine, Boolean showEndEllipsis,
    const AnsiString& text, TFont* font, TColor textColor, TColor backgroundColor) const {
  // The face colour goes underneath because a themed header part may not cover all its pixels.
  canvas->FillRectWithColor(bounds, clBtnFace);
  DrawHeaderCell(canvas, bounds, textRect, neighbors, borders, state, alignmentHorz, alignmentVert,
                 multiLine, showEndEllipsis, text, font, textColor, backgroundColor);
}

void TcxWinXPLookAndFeelPainter::DrawSortArrow(TcxCanvas* canvas, const TRect& rect,
                                               Boolean ascending) const {
  TcxUltraFlatLookAndFeelPainter::Class()->DrawSortArrow(canvas, rect, ascending);
}

TPoint TcxWinXPLookAndFeelPainter::SortArrowSize() const {
  return TcxUltraFlatLookAndFeelPainter::Class()->SortArrowSize();
}

Integer TcxWinXPLookAndFeelPainter::HeaderCellBorderWidth() const {
  TRect insets;
  if (const TdxTheme theme = Theme(totHeader))
    if (ContentInsets(theme, 1, 1, insets)) return std::max<Integer>((insets.Left + insets.Top) / 2, 1);
  return inherited::HeaderCellBorderWidth();
}

TRect TcxWinXPLookAndFeelPainter::HeaderSectionContentBounds(const TRect& rect,
                                                             TcxButtonState state) const {
  if (Theme(totHeader)) return Shrink(rect, HeaderCellBorderWidth());
  return inherited::HeaderSectionContentBounds(rect, state);
}

Integer TcxWinXPLookAndFeelPainter::FooterCellBorderWidth() const {
  TRect insets;
  if (const TdxTheme theme = Theme(totTrackBar))
    if (ContentInsets(theme, 1, 1, insets)) return insets.Left;
  return inherited::FooterCellBorderWidth();
}

void TcxWinXPLookAndFeelPainter::DrawFooterCell(TcxCanvas* canvas, const TRect& bounds,
                                                TcxAlignmentHorz alignmentHorz,
                                                TcxAlignmentVert alignmentVert, Boolean multiLine,
                                                const AnsiString& text, TFont* font,
                                                TColor textColor, TColor backgroundColor,
                                                TcxDrawBackgroundEvent onDrawBackground) const {
  const TdxTheme theme = Theme(totTrackBar);
  if (!theme) {
    inherited::DrawFooterCell(canvas, bounds, alignmentHorz, alignmentVert, multiLine, text, font,
                              textColor, backgroundColor, onDrawBackground);
    return;
  }
  DrawThemePart(canvas, theme, 1, 1, bounds);
  // The text area is derived from FooterCellBorderWidth, which this painter reads from the same
  // theme part as the background, so the text keeps two pixels clear of the themed edge.
  DrawThemedText(canvas, theme, 1, 1, FooterCellTextAreaBounds(bounds), alignmentHorz,
                 alignmentVert, multiLine, false, false, text, font, textColor);
}

void TcxWinXPLookAndFeelPainter::DrawFooterFrame(TcxCanvas* canvas, const TRect& rect) const {
  if (const TdxTheme theme = Theme(totEdit))
    DrawThemeEdge(theme, canvas->GetHandle(), 0, 0, rect, 4, 15, nullptr);
  else
    inherited::DrawFooterFrame(canvas, rect);
}

void TcxWinXPLookAndFeelPainter::DrawFilterBoxCloseButton(TcxCanvas* canvas, const TRect& rect,
                                                          TcxButtonState state) const {
  if (const TdxTheme theme = Theme(totWindow))
    DrawThemePart(canvas, theme, 19, kPartStates[state], rect);
  else
    inherited::DrawFilterBoxCloseButton(canvas, rect, state);
}

void TcxWinXPLookAndFeelPainter::DrawFilterDropDownArrowButton(TcxCanvas* canvas, const TRect& rect,
                                                               TcxButtonState state,
                                                               Boolean isFilterActive) const {
  if (const TdxTheme theme = Theme(totComboBox))
    DrawThemePart(canvas, theme, 1, kPartStates[state], rect);
  else
    inherited::DrawFilterDropDownArrowButton(canvas, rect, state, isFilterActive);
}

TPoint TcxWinXPLookAndFeelPainter::FilterCheckBoxSize() const {
  SIZE size{};
  if (PartSize(Theme(totButton), 3, 5, TS_TRUE, size)) return {size.cx, size.cy};
  return {13, 13};
}

TPoint TcxWinXPLookAndFeelPainter::FilterBoxCloseButtonSize() const {
  SIZE size{};
  if (PartSize(Theme(totWindow), 19, 1, TS_TRUE, size)) return {size.cx + 4, size.cy + 4};
  return {16, 14};
}

void TcxWinXPLookAndFeelPainter::DrawTabItem(TcxCanvas* canvas, const TRect& rect,
                                             TcxBorders borders, const AnsiString& text,
                                             TcxButtonState state, Boolean isVertical, TFont* font,
                                             TColor textColor, TColor backgroundColor,
                                             Boolean showPrefix) const {
  const TdxTheme theme = Theme(totTab);
  if (!theme) {
    inherited::DrawTabItem(canvas, rect, borders, text, state, isVertical, font, textColor,
                           backgroundColor, showPrefix);
    return;
  }
  const Integer themeState = kPartStates[state];
  if (isVertical)
    DrawTurned(canvas, rect, [&](TcxCanvas* c, const TRect& r) {
      DrawThemePart(c, theme, 1, themeState, r);
    });
  else
    DrawThemePart(canvas, theme, 1, themeState, rect);
  DrawThemedText(canvas, theme, 1, themeState, rect, 2, vaCenter, false, false, showPrefix, text,
                 font, textColor);
}

void TcxWinXPLookAndFeelPainter::DrawTabItemFrame(TcxCanvas* canvas, const TRect& rect,
                                                  Integer selectedSide, TcxBorders borders,
                                                  Boolean isVertical) const {
  // The themed tab part already includes its frame, so a second one is drawn only without a theme.
  if (!Theme(totTab)) inherited::DrawTabItemFrame(canvas, rect, selectedSide, borders, isVertical);
}

void TcxWinXPLookAndFeelPainter::DrawTabsPane(TcxCanvas* canvas, const TRect& rect,
                                              TcxBorders borders, Boolean isVertical) const {
  const TdxTheme theme = Theme(totTab);
  if (!theme) {
    inherited::DrawTabsPane(canvas, rect, borders, isVertical);
    return;
  }
  // Only the pane's edge toward the tabs falls inside the given rect.
  TRect pane = rect;
  // The theme part is a full pane with four edges. Each side that is not wanted is pushed ten
  // pixels outside, where the clip hides it. With only bTop, {0, 0, 200, 5} becomes {-10, 0, 210,
  // 15}, and just the top edge and some of the pane's inside appear.
  if (!borders.Contains(bLeft)) pane.Left -= 10;
  if (!borders.Contains(bTop)) pane.Top -= 10;
  if (!borders.Contains(bRight)) pane.Right += 10;
  if (!borders.Contains(bBottom)) pane.Bottom += 10;
  HDC dc = canvas->GetHandle();
  const Integer saved = ::SaveDC(dc);
  IntersectClipRect(dc, rect.Left, rect.Top, rect.Right, rect.Bottom);
  DrawThemeBackground(theme, dc, 9, 0, pane, nullptr);
  ::RestoreDC(dc, saved);
}

Boolean TcxWinXPLookAndFeelPainter::IsTabDrawingSupported(Boolean isVertical) const {
  return Theme(totTab) != 0;
}

Boolean TcxWinXPLookAndFeelPainter::SupportsTabHotTrack(Boolean isVertical) const {
  return Theme(totTab) != 0;
}

void TcxWinXPLookAndFeelPainter::DrawIndicatorCell(TcxCanvas* canvas, const TRect& rect,
                                                   Integer kind, TColor backgroundColor,
                                                   TcxDrawBackgroundEvent onDrawBackground) const {
  // Uses the flat painter's instance even when a theme is open, so the row indicator has a plain
  // raised cell and no themed header.
  TcxFlatLookAndFeelPainter::Class()->DrawIndicatorCell(canvas, rect, kind, backgroundColor,
                                                        onDrawBackground);
}

Integer TcxWinXPLookAndFeelPainter::ScrollBarMinThumbSize(Boolean isVertical) const {
  const TdxTheme theme = Theme(totScrollBar);
  const Integer part = isVertical ? 8 : 9;
  SIZE minimum{};
  if (!PartSize(theme, part, 1, TS_MIN, minimum)) return 8;
  const Integer m = isVertical ? minimum.cy : minimum.cx;
  SIZE trueSize{};
  // The natural size counts only if it exceeds the minimum by at least four pixels; otherwise the
  // minimum plus four is taken. With a minimum of 6 and a natural size of 8 the result is 10. The
  // return line sets a lower limit of 8.
  const Integer t = PartSize(theme, part, 1, TS_TRUE, trueSize)
                        ? std::max<Integer>(isVertical ? trueSize.cy : trueSize.cx, m + 4)
                        : m;
  return std::max<Integer>(t, 8);
}

void TcxWinXPLookAndFeelPainter::DrawScrollBarElement(TcxCanvas* canvas, Boolean isHorizontal,
                                                      const TRect& rect, TcxScrollBarPart part,
                                                      TcxButtonState state) const {
  if (RectIsEmpty(rect)) return;
  const TdxTheme theme = Theme(totScrollBar);
  // An unnamed part goes to the ancestor together with the case of no theme. Unlike the ancestors,
  // this painter does draw a disabled thumb, using the theme's disabled look.
  if (!theme || part == sbpNone) {
    inherited::DrawScrollBarElement(canvas, isHorizontal, rect, part, state);
    return;
  }
  switch (part) {
    case sbpLineUp:
    case sbpLineDown:
      DrawArrowButton(canvas, rect, state, ScrollBarArrowDirection(isHorizontal, part), true);
      break;
    case sbpThumbnail:
      DrawThemePart(canvas, theme, isHorizontal ? 2 : 3, kPartStates[state], rect);
      // The grip is a separate part laid over the thumb, so it has to follow it. It has no states
      // of its own and is drawn with 0.
      DrawThemePart(canvas, theme, isHorizontal ? 8 : 9, 0, rect);
      break;
    case sbpPageUp:
      DrawThemePart(canvas, theme, isHorizontal ? 4 : 6, kPartStates[state], rect);
      break;
    case sbpPageDown:
      DrawThemePart(canvas, theme, isHorizontal ? 5 : 7, kPartStates[state], rect);
      break;
    default:
      break;
  }
}

void TcxWinXPLookAndFeelPainter::DrawSizeGripArea(TcxCanvas* canvas, const TRect& rect,
                                                  TColor backgroundColor) const {
  const TdxTheme theme = Theme(totScrollBar);
  if (!theme) {
    inherited::DrawSizeGripArea(canvas, rect, backgroundColor);
    return;
  }
  // The grip leaves much of its square open, so the background colour is filled in first.
  canvas->FillRectWithColor(rect, backgroundColor);
  DrawThemePart(canvas, theme, 10, 1, rect);
}

void TcxWinXPLookAndFeelPainter::DrawCalendarMonthHeader(
    TcxCanvas* canvas, const TRect& rect, const AnsiString& text, TcxNeighbors neighbors,
    const TcxViewParams& viewParams, Integer arrows, TcxBorders sideBorders,
    TcxDrawBackgroundEvent onCustomDraw) const {
  // The header cell (themed when the header theme opens) with its arrows, without the
  // standard painter's black frame.
  TcxCustomLookAndFeelPainter::DrawCalendarMonthHeader(canvas, rect, text, neighbors, viewParams,
                                                       arrows, sideBorders, onCustomDraw);
}

void TcxWinXPLookAndFeelPainter::DrawEventProgress(TcxCanvas* canvas, const TRect& rect,
                                                   const TRect& progressRect,
                                                   const TcxViewParams& viewParams,
                                                   Boolean transparent) const {
  const TdxTheme theme = Theme(totProgress);
  if (!theme) {
    inherited::DrawEventProgress(canvas, rect, progressRect, viewParams, transparent);
    return;
  }
  DrawThemePart(canvas, theme, 1, 1, rect);
  DrawThemePart(canvas, theme, 3, 1, progressRect);
}

void TcxWinXPLookAndFeelPainter::DrawNavigationBarButton(TcxCanvas* canvas, const TRect& rect,
                                                         TcxButtonState state) const {
  if (const TdxTheme theme = Theme(totToolBar))
    DrawThemePart(canvas, theme, 1, kPushButtonStates[state], rect);
  else
    inherited::DrawNavigationBarButton(canvas, rect, state);
}

void TcxWinXPLookAndFeelPainter::DrawSplitterBorder(TcxCanvas* canvas, const TRect& rect,
                                                    const TcxViewParams& viewParams,
                                                    Boolean isHorizontal) const {
  // Both themes must open before the themed line is used; the colour itself comes from the combo
  // box border through DefaultColor58. Otherwise the standard bevel is drawn and not the
  // ancestor's, whatever the ancestor does.
  if (Theme(totComboBox) && Theme(totListView)) {
    const TColor color = DefaultColor58();
    DrawSplitterLines(canvas, rect, viewParams, isHorizontal, {{color, color}});
  } else {
    TcxStandardLookAndFeelPainter::Class()->DrawSplitterBorder(canvas, rect, viewParams,
                                                               isHorizontal);
  }
}

TRect TcxWinXPLookAndFeelPainter::EventProgressMargins() const {
  return Theme(totProgress) ? TRect{3, 3, 3, 3} : inherited::EventProgressMargins();
}

void TcxWinXPLookAndFeelPainter::DrawCalendarDateTimePanel(TcxCanvas* canvas, TRect& rect) const {
  // Nothing without the header theme.
  if (const TdxTheme theme = Theme(totHeader)) DrawThemePart(canvas, theme, 2, 1, rect);
}

void TcxWinXPLookAndFeelPainter::DrawGroupBoxOutline(TcxCanvas* canvas, const TRect& rect,
                                                     Boolean enabled, TcxCaptionPosition captionPosition,
                                                     TcxBorders borders) const {
  // The enabled flag selects the theme state, so no separate colour is needed.
  // GroupBoxCaptionTextColor below uses the same part and states to keep the caption in step with
  // the frame.
  if (const TdxTheme theme = Theme(totButton))
    DrawThemePart(canvas, theme, 4, enabled ? 1 : 2, rect);
  else
    inherited::DrawGroupBoxOutline(canvas, rect, enabled, captionPosition, borders);
}

TColor TcxWinXPLookAndFeelPainter::GroupBoxCaptionTextColor(Boolean enabled) const {
  return ThemeColor(totButton, 4, enabled ? 1 : 2, TMT_TEXTCOLOR,
                    inherited::GroupBoxCaptionTextColor(enabled));
}

void TcxWinXPLookAndFeelPainter::DrawGroupBoxBackground(TcxCanvas* canvas, TObject* control,
                                                        const TRect& rect, TColor color1,
                                                        TColor color2) const {
  // The second colour is not used here, so a box set up with two colours is filled evenly with the
  // first, where the Office 11 painter draws a gradient.
  if (color1 == clDefault)
    DrawGroupBoxParentBackground(canvas, control, rect);
  else
    canvas->FillRectWithColor(rect, color1);
}

// ==== Extended-style painter registry ===========================================================

TcxExtendedStylePainters::~TcxExtendedStylePainters() {
  // The registry owns its info objects but not the listeners, which must remove themselves before
  // they go away.
  for (TcxExtendedStylePainterInfo* item : FItems) item->Free();
}

void TcxExtendedStylePainters::Register(const AnsiString& name,
                                        TcxCustomLookAndFeelPainterClass painter) {
  // A name that is already listed, in any letter case, is replaced: the old info is freed and the
  // new one goes to the end, so its position changes. Listeners are told once, after the list is
  // complete, and can look the new painter up at once.
  const Integer index = FindInfoByName(name);
  if (index >= 0) {
    FItems[std::size_t(index)]->Free();
    FItems.erase(FItems.begin() + index);
  }
  FItems.push_back(new TcxExtendedStylePainterInfo(name, painter));
  NotifyListeners();
}

void TcxExtendedStylePainters::Unregister(const AnsiString& name) {
  const Integer index = FindInfoByName(name);
  // An unknown name returns without telling the listeners, so they are not made to repaint for
  // nothing.
  if (index < 0) return;
  FItems[std::size_t(index)]->Free();
  FItems.erase(FItems.begin() + index);
  NotifyListeners();
}

Integer TcxExtendedStylePainters::FindInfoByName(const AnsiString& name) const {
  // Compares without regard to letter case, so names that differ only in case are the same style.
  // The index stays valid only until the next registration or removal.
  for (std::size_t i = 0; i < FItems.size(); ++i)
    if (SameText(FItems[i]->GetName(), name)) return Integer(i);
  return -1;
}

Boolean TcxExtendedStylePainters::GetPainterByName(const AnsiString& name,
                                                   TcxCustomLookAndFeelPainterClass& painter) const {
  const Integer index = FindInfoByName(name);
  // When the name is unknown the output argument keeps its old value, so the caller must go by the
  // result.
  if (index < 0) return false;
  painter = FItems[std::size_t(index)]->GetPainter();
  return true;
}

void TcxExtendedStylePainters::AddListener(IcxLookAndFeelSkinListener* listener) {
  // Adding a listener twice has no effect, so it is told once per change and a single removal is
  // enough.
  if (listener && std::find(FListeners.begin(), FListeners.end(), listener) == FListeners.end())
    FListeners.push_back(listener);
}

void TcxExtendedStylePainters::RemoveListener(IcxLookAndFeelSkinListener* listener) {
  FListeners.erase(std::remove(FListeners.begin(), FListeners.end(), listener), FListeners.end());
}

void TcxExtendedStylePainters::NotifyListeners() {
  // A listener may leave the list while it is told.
  const std::vector<IcxLookAndFeelSkinListener*> listeners = FListeners;
  // The copy keeps the loop valid while listeners add or remove entries. The second look into the
  // live list skips one that was removed, and perhaps destroyed, by an earlier listener in the
  // same round. A listener added meanwhile waits for the next change.
  for (IcxLookAndFeelSkinListener* listener : listeners)
    if (std::find(FListeners.begin(), FListeners.end(), listener) != FListeners.end())
      listener->SkinsChanged();
}

namespace {
TcxExtendedStylePainters* gExtendedStylePainters = nullptr;
// Tells the state after the end from the state before the first use; in both the pointer is null.
Boolean gExtendedStylePaintersFreed = false;
}  // namespace

TcxExtendedStylePainters* GetExtendedStylePainters() {
  // Creates the registry on first use, but not again after it was freed. Calls made late in the
  // shutdown therefore get null and have to allow for it; a new registry would never be released.
  if (!gExtendedStylePainters && !gExtendedStylePaintersFreed) {
    gExtendedStylePainters = new TcxExtendedStylePainters;
    static struct THolder {
      ~THolder() {
        // The flag is set before the object is freed, so code that runs during its destruction and
        // asks for the registry cannot bring a new one to life.
        gExtendedStylePaintersFreed = true;
        FreeAndNil(gExtendedStylePainters);
      }
    } holder;
  }
  return gExtendedStylePainters;
}

// ==== Indicator images ==========================================================================

namespace {

// 8 x 9 glyphs, black on white; white is transparent.
constexpr const char* kIndicatorGlyphs[6][9] = {
    {"..#.....", "..##....", "..###...", "..####..", "..#####.", "..####..", "..###...",
     "..##....", "..#....."},
    {".##.##..", "...#....", "...#....", "...#....", "...#....", "...#....", "...#....",
     "...#....", ".##.##.."},
    {"........", "...#....", ".#.#.#..", "..###...", "...#....", "..###...", ".#.#.#..",
     "...#....", "........"},
    {"........", "........", "...#....", "..###...", "..###...", "..###...", "...#....",
     "........", "........"},
    {"..#.....", "..##....", "....#...", "..#..#..", "..##.##.", "..#..#..", "....#...",
     "..##....", "..#....."},
    {"........", "########", "#......#", "#......#", ".#....#.", "..####..", "..#..#..",
     "..#..#..", "..####.."}};

TcxImageList* gIndicatorImages = nullptr;

}  // namespace

void CreateIndicatorImages() {
  // Returns at once if the list exists, so calling it repeatedly is harmless. After
  // DestroyIndicatorImages it builds a new list; the exit holder follows the pointer variable and
  // frees that one.
  if (gIndicatorImages) return;
  gIndicatorImages = new TcxImageList(nullptr, 8, 9);
  static TFreeAtExit<TcxImageList> holder{gIndicatorImages};
  for (const auto& glyph : kIndicatorGlyphs) {
    std::unique_ptr<TcxBitmap, orv::FreeDeleter> bitmap(new TcxBitmap(8, 9));
    TcxCanvas* canvas = bitmap->GetCanvas();
    // The white ground is also the colour declared transparent when the image is added, so only
    // the black pixels of a glyph show on the cell. The table is read as row first, then column.
    canvas->FillRectWithColor({0, 0, 8, 9}, clWhite);
    for (Integer y = 0; y < 9; ++y)
      for (Integer x = 0; x < 8; ++x)
        if (glyph[y][x] == '#') canvas->SetPixelColor(x, y, clBlack);
    gIndicatorImages->AddMaskedImage(bitmap.get(), clWhite);
  }
}

void DestroyIndicatorImages() { FreeAndNil(gIndicatorImages); }

TcxImageList* GetIndicatorImages() {
  // Painters ask through this function, so the glyphs are made at the first indicator drawn and
  // not at program start.
  if (!gIndicatorImages) CreateIndicatorImages();
  return gIndicatorImages;
}

// ==== Scroll-bar brush bitmaps ==================================================================

namespace {
TcxBitmap* gScrollBarBitmaps[2] = {nullptr, nullptr};

void FillScrollBarBitmap(TcxBitmap* bitmap, TColor even, TColor odd) {
  TcxCanvas* canvas = bitmap->GetCanvas();
  // Neighbouring pixels alternate because the sum of the coordinates changes by one with each
  // step. The size of 8 is even in both directions, so the pattern continues without a seam when
  // the bitmap is tiled.
  for (Integer y = 0; y < 8; ++y)
    for (Integer x = 0; x < 8; ++x) canvas->SetPixelColor(x, y, (x + y) % 2 == 0 ? even : odd);
}
}  // namespace

void CreateScrollBarBitmaps() {
  // Existing bitmaps are kept and just coloured again, so a pointer handed out earlier stays valid
  // after a change of system colours. This is also why UpdateScrollBarBitmaps can simply call this
  // function.
  for (TcxBitmap*& bitmap : gScrollBarBitmaps)
    if (!bitmap) bitmap = new TcxBitmap(8, 8);
  static TFreeAtExit<TcxBitmap> light{gScrollBarBitmaps[0]}, dark{gScrollBarBitmaps[1]};
  FillScrollBarBitmap(gScrollBarBitmaps[0], clBtnFace, clBtnHighlight);
  FillScrollBarBitmap(gScrollBarBitmaps[1], clBlack, cl3DDkShadow);
}

void UpdateScrollBarBitmaps() { CreateScrollBarBitmaps(); }

TcxBitmap* GetScrollBarBitmap(Boolean pressed) {
  // Testing the first bitmap is enough, because both are made together.
  if (!gScrollBarBitmaps[0]) CreateScrollBarBitmaps();
  return gScrollBarBitmaps[pressed ? 1 : 0];
}

// ==== Radio-button images =======================================================================

namespace {

// The images' map: state + 8 kind + 32 designing + 64 focused + 4 checked - 1 -> image index.
std::vector<Integer> gRadioImageMap;
TcxRadioButtonImageList* gRadioButtonImageList = nullptr;

Integer RadioMapIndex(TcxLookAndFeelKind kind, TcxButtonState state, Boolean checked,
                      Boolean focused, Boolean isDesigning) {
  // Default has no images of its own and is drawn as normal.
  const Integer s = state == cxbsDefault ? Integer(cxbsNormal) : Integer(state);
  // States run from 1 to 4 once default is folded into normal, and subtracting 1 makes the index
  // start at 0. The weights leave no gaps: 4 states, 2 check values, 4 looks and 2 flags fill 0 to
  // 127. Kind 2, hot and checked gives 2 + 16 + 4 - 1 = 21.
  return s + 8 * Integer(kind) + 32 * Integer(isDesigning) + 64 * Integer(focused) +
         4 * Integer(checked) - 1;
}

// The pixels of one drawing on a white bitmap: true where the drawing left black.
std::vector<Boolean> BlackPixels(Integer w, Integer h, void (*draw)(HDC, Integer, Integer, const TRect&),
                                 const TRect& area) {
  // Lets the system rasterise a shape and reads it back as a grid, row after row. The pattern
  // builder needs to know the exact pixels the system would set, and so does not compute circles
  // itself. The extra colour bits are masked off before the test for black.
  std::unique_ptr<TcxBitmap, orv::FreeDeleter> bitmap(new TcxBitmap(w, h));
  HDC dc = bitmap->GetCanvas()->GetHandle();
  TcxCanvas* canvas = bitmap->GetCanvas();
  canvas->FillRectWithColor({0, 0, w, h}, clWhite);
  draw(dc, w, h, area);
  std::vector<Boolean> result(std::size_t(w * h));
  for (Integer y = 0; y < h; ++y)
    for (Integer x = 0; x < w; ++x)
      result[std::size_t(y * w + x)] = (GetPixel(dc, x, y) & 0xFFFFFF) == 0;
  return result;
}

void DrawEllipseOutline(HDC dc, Integer w, Integer h, const TRect& area) {
  // The pen and brush are stock objects, so they are not deleted. The former ones are put back,
  // because the context belongs to a bitmap that is about to be freed. The white fill keeps the
  // inside from counting as black.
  HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
  HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(WHITE_BRUSH));
  Ellipse(dc, area.Left, area.Top, area.Right, area.Bottom);
  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);
}

void DrawFilledEllipse(HDC dc, Integer w, Integer h, const TRect& area) {
  HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
  HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(BLACK_BRUSH));
  Ellipse(dc, area.Left, area.Top, area.Right, area.Bottom);
  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);
}

void DrawFilledRoundRect(HDC dc, Integer w, Integer h, const TRect& area) {
  HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
  HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(BLACK_BRUSH));
  RoundRect(dc, area.Left, area.Top, area.Right, area.Bottom, w - 1, h - 1);
  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);
}

}  // namespace

TcxRadioButtonImageList::TcxRadioButtonImageList() {
  // The order is fixed: the geometry sets the size, which the pattern, the image list and the mask
  // all need. The coloured images themselves wait until Prepare is called.
  CalculateGeometry();
  BuildPattern();
  FImageList = new TcxImageList(nullptr, FSize.cx, FSize.cy);
  // The mask: white, with the glyph's round area black.
  FMask = new TcxBitmap(FSize.cx, FSize.cy);
  const std::vector<Boolean> round =
      BlackPixels(FSize.cx, FSize.cy, DrawFilledRoundRect, {0, 0, FSize.cx, FSize.cy});
  TcxCanvas* canvas = FMask->GetCanvas();
  for (Integer y = 0; y < FSize.cy; ++y)
    for (Integer x = 0; x < FSize.cx; ++x)
      canvas->SetPixelColor(x, y, round[std::size_t(y * FSize.cx + x)] ? clBlack : clWhite);
}

TcxRadioButtonImageList::~TcxRadioButtonImageList() {
  orv::Free(FImageList);
  orv::Free(FMask);
}

void TcxRadioButtonImageList::CalculateGeometry() {
  // The platform layer has no radio-button mask drawing to measure, so the classic glyph stands
  // in: a 12 x 12 ring at the top-left of the 13 x 13 check-box cell with a 4 x 4 dot in its
  // middle.
  FRadioRect = {0, 0, 12, 12};
  // Given relative to the same origin as the radio rect, whose own origin is taken off before the
  // dot is drawn. The size follows from the radio rect, so changing that rect changes the images,
  // the mask and the pattern together.
  FCheckRect = {4, 4, 8, 8};
  FSize = {FRadioRect.Width(), FRadioRect.Height()};
}

// Builds a map with a code for each pixel: 0 outside, 1 and 2 the outer ring at the upper left and
// lower right, 3 and 4 the inner ring likewise, 5 the body and 6 the dot. RadioButtonPatternColor
// later turns the codes into colours, so one map serves all looks. Each stage reads the codes of
// the one before, so their order is fixed.
void TcxRadioButtonImageList::BuildPattern() {
  const Integer W = FSize.cx, H = FSize.cy;
  FPattern.assign(std::size_t(W * H), 0);
  auto at = [&](Integer x, Integer y) -> Byte& { return FPattern[std::size_t(y * W + x)]; };
  auto belowAntiDiagonal = [&](Integer x, Integer y) {
    // Compares against the line from the top right to the bottom left corner, multiplied out to
    // avoid fractions. At 12 by 12 it is true when x + y > 11: pixel (8, 5) lies below the line
    // and (3, 4) above it.
    return Int64(H - 1) * (W - x - 1) < Int64(y) * (W - 1);
  };
  // Outer ring.
  const std::vector<Boolean> outline = BlackPixels(W, H, DrawEllipseOutline, {0, 0, W, H});
  for (Integer y = 0; y < H; ++y)
    for (Integer x = 0; x < W; ++x)
      if (outline[std::size_t(y * W + x)]) at(x, y) = belowAntiDiagonal(x, y) ? 2 : 1;
  // Body: from the centre column outward over pixels that are still outside.
  const Integer c = W / 2;
  for (Integer y = 1; y <= H - 2; ++y) {
    // The walk stops at the first pixel of the outer ring, so pixels beyond it keep the code 0 and
    // remain outside. The first and last rows are left out, since they hold only the ring itself.
    for (Integer x = c - 1; x >= 0 && at(x, y) == 0; --x) at(x, y) = 5;
    for (Integer x = c; x < W && at(x, y) == 0; ++x) at(x, y) = 5;
  }
  // Inner ring: the body pixels next to the outer ring, found by walking out from the middle.
  std::vector<Boolean> inner(std::size_t(W * H), false);
  // Rows and columns are both searched, because a walk along rows alone misses inner-ring pixels
  // under the flat top and bottom of the circle. The walk from the middle stops where the next
  // pixel is no longer body. In the edge rows each pixel passed also borders the ring, so all of
  // them are marked.
  for (Integer y = 1; y <= H - 2; ++y) {
    const Boolean edgeRow = y == 1 || y == H - 2;
    Integer x = c;
    while (x > 0 && at(x - 1, y) > 2) {
      if (edgeRow) inner[std::size_t(y * W + x)] = true;
      --x;
    }
    inner[std::size_t(y * W + x)] = true;
    x = c;
    while (x < W - 1 && at(x + 1, y) > 2) {
      if (edgeRow) inner[std::size_t(y * W + x)] = true;
      ++x;
    }
    inner[std::size_t(y * W + x)] = true;
  }
  const Integer m = H / 2;
  for (Integer x = 1; x <= W - 2; ++x) {
    const Boolean edgeColumn = x == 1 || x == W - 2;
    Integer y = m;
    while (y > 0 && at(x, y - 1) > 2) {
      if (edgeColumn) inner[std::size_t(y * W + x)] = true;
      --y;
    }
    inner[std::size_t(y * W + x)] = true;
    y = m;
    while (y < H - 1 && at(x, y + 1) > 2) {
      if (edgeColumn) inner[std::size_t(y * W + x)] = true;
      ++y;
    }
    inner[std::size_t(y * W + x)] = true;
  }
  for (Integer y = 0; y < H; ++y)
    for (Integer x = 0; x < W; ++x) {
      // The walks can also mark a pixel that is not body, for instance when the middle pixel is
      // already ring, so codes up to 2 are left alone. Marks are collected separately and applied
      // here, because changing codes during the walks would be read by the later ones.
      if (!inner[std::size_t(y * W + x)] || at(x, y) <= 2) continue;
      const Int64 left = Int64(H - 1) * (W - x - 1), right = Int64(y) * (W - 1);
      if (left < right) at(x, y) = 4;
      else if (left > right) at(x, y) = 3;
      else at(x, y) = x > W / 2 - 1 ? 4 : 3;
    }
  // Check dot.
  const TRect dot = GetOffsetRect(FCheckRect, -FRadioRect.Left, -FRadioRect.Top);
  // Comes last so that the dot replaces body pixels. An unchecked button uses the same code and
  // simply gives it the body colour.
  const std::vector<Boolean> dotPixels = BlackPixels(W, H, DrawFilledEllipse, dot);
  for (Integer y = 0; y < H; ++y)
    for (Integer x = 0; x < W; ++x)
      if (dotPixels[std::size_t(y * W + x)]) at(x, y) = 6;
}

// Gives the colour for one code of the pixel map in a given look. The values above the switch are
// worked out once: the body colour shows in the inside, in the flat kinds of inner ring and in
// place of an absent dot.
TColor RadioButtonPatternColor(Integer index, TcxLookAndFeelKind kind, TcxButtonState state,
                               Boolean checked, Boolean focused, Boolean isDesigning) {
  if (state == cxbsDefault) state = cxbsNormal;
  const Boolean disabled = state == cxbsDisabled;
  // For Office 11 a disabled button is never highlighted. For the other kinds focus counts in any
  // state, while design mode counts only when the button is enabled.
  Boolean highlighted;
  if (kind == lfOffice11)
    highlighted = !disabled && (focused || state == cxbsHot || state == cxbsPressed || isDesigning);
  else
    highlighted = focused || state == cxbsHot || state == cxbsPressed || (isDesigning && !disabled);
  TColor body;
  if (kind == lfOffice11) {
    body = state == cxbsNormal ? clWindow
                               : TcxOffice11LookAndFeelPainter::Class()->ButtonFaceColor(state);
  } else if (disabled) {
    body = clBtnFace;
  } else if (kind == lfUltraFlat) {
    body = state == cxbsHot       ? GetLightHighlightColor()
           : state == cxbsPressed ? GetLightDownHighlightColor()
                                  : clWindow;
  } else {
    body = state == cxbsPressed ? clBtnFace : clWindow;
  }
  switch (index) {
    case 0: return clBlack;
    case 1:
    case 2:
      if (kind == lfUltraFlat) return highlighted ? clHighlight : clBtnShadow;
      if (kind == lfOffice11) return disabled ? Office11Color43 : highlighted ? Office11Color33 : clBtnText;
      // Standard and flat buttons look sunken: the upper left half of the ring is dark and the
      // lower right half light. The other two kinds returned a single ring colour above.
      return index == 1 ? clBtnShadow : clBtnHighlight;
    case 3:
    case 4:
      if (kind == lfFlat) return cl3DLight;
      if (kind == lfStandard) return index == 3 ? cl3DDkShadow : cl3DLight;
      return body;
    case 5: return body;
    default:
      if (!checked) return body;
      if (disabled) return kind == lfOffice11 ? Office11Color43 : clBtnShadow;
      return clWindowText;
  }
}

void TcxRadioButtonImageList::Prepare() {
  // A list that already has images is finished, so each request can call this cheaply. Rendering
  // again needs the list to be cleared first, as Reset does.
  if (FImageList->GetCount() > 0) return;
  const Integer W = FSize.cx, H = FSize.cy;
  struct TLook {
    TcxLookAndFeelKind Kind;
    TcxButtonState State;
    Boolean Checked, Focused, Designing;
  };
  std::vector<TLook> looks;
  // Four kinds, four states and three flags give 128 looks. The loops are nested in the order of
  // the weights in RadioMapIndex, with the state running fastest, so an image's place in the strip
  // equals its map index.
  for (Integer focused = 0; focused < 2; ++focused)
    for (Integer designing = 0; designing < 2; ++designing)
      for (Integer kind = 0; kind < 4; ++kind)
        for (Integer checked = 0; checked < 2; ++checked)
          for (Integer state = cxbsNormal; state <= cxbsDisabled; ++state)
            looks.push_back({TcxLookAndFeelKind(kind), TcxButtonState(state), checked != 0,
                             focused != 0, designing != 0});
  // Every look is rendered into one strip, an image to a cell, and the strip is added at once:
  // the list then grows and tells its users of the change once rather than once per image.
  const Integer count = Integer(looks.size());
  const std::size_t stripWidth = std::size_t(W) * std::size_t(count);
  TRGBColors pixels(stripWidth * std::size_t(H));
  for (Integer i = 0; i < count; ++i) {
    const TLook& look = looks[std::size_t(i)];
    // The seven colours are resolved once per look and not once per pixel, since each involves
    // system colours and several tests.
    COLORREF colors[7];
    for (Integer k = 0; k < 7; ++k)
      colors[k] = ColorToRGB(RadioButtonPatternColor(k, look.Kind, look.State, look.Checked,
                                                     look.Focused, look.Designing));
    for (Integer y = 0; y < H; ++y)
      for (Integer x = 0; x < W; ++x) {
        const Byte index = FPattern[std::size_t(y * W + x)];
        // Red and blue change places: a pure red COLORREF of 0x0000FF is stored as 0xFFFF0000 with
        // full alpha. Code 0 is black with no alpha and so becomes a pixel of 0.
        const COLORREF c = colors[index];
        // COLORREF keeps red low; pixels keep blue low.
        // Outside the glyph the pixel is transparent in the alpha channel as well as in the mask.
        pixels[std::size_t(y) * stripWidth + std::size_t(i * W + x)] =
            Cardinal(GetBValue(c)) | Cardinal(GetGValue(c)) << 8 | Cardinal(GetRValue(c)) << 16 |
            (index == 0 ? 0u : 0xFF000000u);
      }
  }
  std::unique_ptr<TcxBitmap, orv::FreeDeleter> strip(new TcxBitmap(W * count, H, pf32bit));
  StoreBitmapColors(strip.get(), pixels, true);
  std::unique_ptr<TcxBitmap, orv::FreeDeleter> maskStrip(new TcxBitmap(W * count, H));
  // The glyph's outline is the same in each look, so the one mask is repeated cell by cell until
  // it matches the strip.
  for (Integer i = 0; i < count; ++i)
    BitBlt(maskStrip->GetCanvas()->GetHandle(), i * W, 0, W, H, FMask->GetCanvas()->GetHandle(), 0,
           0, SRCCOPY);
  const Integer first = FImageList->AddImage(strip.get(), maskStrip.get());
  // If the list takes no images the map stays as it was, and GetImageIndex can answer -1, which
  // Draw treats as nothing to draw. The next request tries again while the list is empty.
  if (first < 0) return;
  for (Integer i = 0; i < count; ++i) {
    const TLook& look = looks[std::size_t(i)];
    const Integer mapIndex =
        RadioMapIndex(look.Kind, look.State, look.Checked, look.Focused, look.Designing);
    // Grows as needed and fills new places with -1, so an index without an image is recognised and
    // not mistaken for image 0.
    if (Integer(gRadioImageMap.size()) <= mapIndex)
      gRadioImageMap.resize(std::size_t(mapIndex + 1), -1);
    gRadioImageMap[std::size_t(mapIndex)] = first + i;
  }
}

void TcxRadioButtonImageList::Reset() {
  // Clearing comes first because Prepare does nothing while images are present. The map is emptied
  // with them, since its numbers would point to images that are gone.
  FImageList->ClearImages();
  gRadioImageMap.clear();
  Prepare();
}

Integer TcxRadioButtonImageList::GetImageIndex(TcxLookAndFeelKind kind, TcxButtonState state,
                                               Boolean checked, Boolean focused,
                                               Boolean isDesigning) {
  // Makes sure that the images exist before the map is read, which is what delays the rendering
  // until a radio button is really drawn or asked about.
  Prepare();
  const Integer mapIndex = RadioMapIndex(kind, state, checked, focused, isDesigning);
  if (mapIndex < 0 || mapIndex >= Integer(gRadioImageMap.size())) return -1;
  return gRadioImageMap[std::size_t(mapIndex)];
}

void TcxRadioButtonImageList::Draw(TcxCanvas* canvas, Integer x, Integer y, TColor backgroundColor,
                                   TcxLookAndFeelKind kind, TcxButtonState state, Boolean checked,
                                   Boolean focused, Boolean isDesigning) {
  const Integer index = GetImageIndex(kind, state, checked, focused, isDesigning);
  if (index < 0) return;
  // With clDefault the image is drawn through its mask, so what is on the canvas shows around the
  // circle. With a real colour the cell is put together off screen and copied as a full square,
  // which avoids a flicker between background and glyph.
  if (backgroundColor == clDefault) {
    FImageList->Draw(canvas, x, y, index);
    return;
  }
  std::unique_ptr<TcxBitmap, orv::FreeDeleter> bitmap(new TcxBitmap(FSize.cx, FSize.cy));
  bitmap->GetCanvas()->FillRectWithColor({0, 0, FSize.cx, FSize.cy}, backgroundColor);
  FImageList->Draw(bitmap->GetCanvas(), 0, 0, index);
  BitBlt(canvas->GetHandle(), x, y, FSize.cx, FSize.cy, bitmap->GetCanvas()->GetHandle(), 0, 0,
         SRCCOPY);
}

namespace {

// Renders the radio-button images again after a system colour change, before the look and
// feels (ordinary notifiers) tell their controls to repaint.
class TSystemPaletteChangedNotifier : public TcxSystemPaletteChangedNotifier {
  ORV_CLASS(TSystemPaletteChangedNotifier, TcxSystemPaletteChangedNotifier)
 public:
  TSystemPaletteChangedNotifier() : TcxSystemPaletteChangedNotifier(true) {}
  void NotifyPaletteChanged() override {
    // The shared images are renewed before the inherited call passes the news on, so a control
    // that repaints in answer finds images in the new colours.
    LookAndFeelPaintersSystemColorsChanged();
    inherited::NotifyPaletteChanged();
  }
};

TSystemPaletteChangedNotifier* gPaletteNotifier = nullptr;

}  // namespace

TcxRadioButtonImageList* GetRadioButtonImageList() {
  if (!gRadioButtonImageList) {
    // The images are rendered when they are first asked for (drawn, indexed or listed): a
    // radio button made while a window is read has nothing to draw yet.
    gRadioButtonImageList = new TcxRadioButtonImageList;
    // The notifier is made along with the list, because before that there are no radio images to
    // renew. It also renews the scroll-bar bitmaps, but those made without a list have no notifier
    // from here.
    if (!gPaletteNotifier) gPaletteNotifier = new TSystemPaletteChangedNotifier;
    // Static objects are destroyed in reverse order, so the notifier declared second goes first. A
    // colour change during the shutdown can then no longer reach a list that has been freed.
    static TFreeAtExit<TcxRadioButtonImageList> list{gRadioButtonImageList};
    static TFreeAtExit<TSystemPaletteChangedNotifier> notifier{gPaletteNotifier};
  }
  return gRadioButtonImageList;
}

void LookAndFeelPaintersSystemColorsChanged() {
  // Only what already exists is renewed; the rest will pick up the new colours when it is first
  // made. The scroll-bar bitmaps are coloured again in place, while the radio images are cleared
  // and rendered anew.
  if (gRadioButtonImageList) gRadioButtonImageList->Reset();
  if (gScrollBarBitmaps[0]) UpdateScrollBarBitmaps();
}
