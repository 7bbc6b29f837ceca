/*
 * Measures, lays out and draws a tab control's tabs, navigator buttons and page frame in several
 * styles. The standard painter holds the common path: sizes and margins feed GetTabsPosition,
 * which also places the buttons, and painting then reads those places. Painting runs from front to
 * back: finished parts are taken out of the clip region and the background is filled last, so the
 * order of steps decides what ends on top. Derived styles replace single steps such as tab shape,
 * colours and row lines. FTabImageAndTextData is shared between tabs and holds one tab's rects at
 * a time. StartPCPaintersUnit registers the painter classes.
 */
#include "components/pagecontrol/cxPCPainters.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "components/foundation/cxGeometry.h"
#include "components/foundation/dxOffice11.h"
#include "components/foundation/dxThemeManager.h"
#include "platform/drawing/Gdi.h"

namespace {

using RegionPtr = std::unique_ptr<TcxRegion, orv::FreeDeleter>;

// The handle is tested first, so a control that has no window yet counts as not focused and is not
// asked for its focus state.
Boolean IsFocusedControl(TcxCustomTabControl* control) {
  return control->HandleAllocated() && control->IsFocused();
}

}  // namespace

// ==== Drawing utilities ========================================================================

TColor PCLightColor() {
  // Worked out on the first call and kept until the program ends. A later change of the system
  // colours does not reach it, although other colours here follow such a change.
  static const TColor color = [] {
    const COLORREF c = ColorToRGB(clBtnFace);
    // A channel that would pass 235 jumps straight to 255: 212 becomes 232 and 215 becomes 235,
    // but 216 becomes 255. No channel can overflow its byte.
    auto lighten = [](Integer channel) { return channel + 20 > 235 ? 255 : channel + 20; };
    return TColor(RGB(lighten(GetRValue(c)), lighten(GetGValue(c)), lighten(GetBValue(c))));
  }();
  return color;
}

// Appends to both lists of a figure. CreateFigureRegion reads line position i as the kind of the
// segment from point i to point i + 1, so the calls for one figure must keep the two lists in
// step, with one position fewer than there are points.
void AddFigurePoints(TPoints& points, std::initializer_list<TPoint> newPoints, TLinePositions& linePositions,
                     std::initializer_list<TLinePosition> newLinePositions) {
  points.insert(points.end(), newPoints.begin(), newPoints.end());
  linePositions.insert(linePositions.end(), newLinePositions.begin(), newLinePositions.end());
}

// Draws one-pixel lines inside the rect in the order given, where side 0 is left, 1 top, 2 right
// and anything else bottom. Each line shrinks the rect, so an earlier side owns the corner it
// shares with a later one, and the caller gets back what is left inside. With sides 0, 1, 2, 3 a
// rect of 0, 0, 10, 10 comes back as 1, 1, 9, 9. The colour list is stepped without a check and
// needs an entry for every side.
void DrawRectLines(TcxCanvas* canvas, TRect& rect, std::initializer_list<Byte> sides,
                   std::initializer_list<TColor> colors, Boolean excludeFromClip) {
  // Kept because the rect shrinks below: the drawn band is the original less what remains.
  const TRect original = rect;
  auto color = colors.begin();
  for (Byte side : sides) {
    const TColor c = *color++;
    switch (side) {
      case 0:
        canvas->FillRectWithColor({rect.Left, rect.Top, rect.Left + 1, rect.Bottom}, c);
        ++rect.Left;
        break;
      case 1:
        canvas->FillRectWithColor({rect.Left, rect.Top, rect.Right, rect.Top + 1}, c);
        ++rect.Top;
        break;
      case 2:
        canvas->FillRectWithColor({rect.Right - 1, rect.Top, rect.Right, rect.Bottom}, c);
        --rect.Right;
        break;
      default:
        canvas->FillRectWithColor({rect.Left, rect.Bottom - 1, rect.Right, rect.Bottom}, c);
        --rect.Bottom;
        break;
    }
  }
  if (excludeFromClip) {
    // The lines just drawn are cut out of the clip region, so a later fill of the whole area
    // leaves them standing.
    auto* band = new TcxRegion(original);
    band->CombineWith(new TcxRegion(rect), roSubtract);
    canvas->SetClipRegion(band, roSubtract);
  }
}

void GetControlBoundsRect(TcxCustomTabControl* tabControl, TRect& rect) {
  rect = {0, 0, tabControl->GetWidth(), tabControl->GetHeight()};
}

// Builds a region from a figure whose lines were recorded by AddFigurePoints, after moving the
// lines of one group by one pixel. The left group is left, left-top, top and left-bottom; the
// other four kinds form the right group. The source points stay unchanged, since the shifts are
// made on a copy. The caller owns the region returned.
TcxRegion* CreateFigureRegion(const TPoints& source, const TLinePositions& linePositions, Boolean leftGroup) {
  TPoints points = source;
  auto has = [&](TLinePosition lp) {
    return std::find(linePositions.begin(), linePositions.end(), lp) != linePositions.end();
  };
  // The test adds one to i instead of taking one from the size, because the size is unsigned and
  // would wrap for an empty list. Points without a matching line position keep their place.
  for (std::size_t i = 0; i + 1 < points.size() && i < linePositions.size(); ++i) {
    TPoint& a = points[i];
    TPoint& b = points[i + 1];
    const TLinePosition lp = linePositions[i];
    const Boolean left = lp == lpL || lp == lpLT || lp == lpT || lp == lpLB;
    // Take the points 0,9 then 0,0 then 9,0 then 9,9 with the lines L, T, R. The left group gives
    // 1,9 then 1,1 then 9,1 then 9,9, which is the figure without its left column and top row. The
    // right group moves only the last two points, to 10,0 and 10,9.
    if (left != leftGroup) continue;
    // An end shared by two lines of the group is moved by both in turn, which is how the corner
    // above goes from 0,0 to 1,0 and then to 1,1. The tests for a neighbouring kind choose the
    // direction in which a slanted line's end moves, so that it still meets its neighbour.
    switch (lp) {
      case lpL:
        ++a.X;
        if (has(lpLB)) ++a.Y;
        ++b.X;
        if (has(lpLT)) --b.Y;
        break;
      case lpLT:
        if (has(lpL)) ++a.Y; else ++a.X;
        if (has(lpT)) ++b.X; else ++b.Y;
        break;
      case lpT:
        ++a.Y;
        if (has(lpLT)) --a.X;
        ++b.Y;
        if (has(lpRT)) ++b.X;
        break;
      case lpLB:
        if (has(lpB)) ++a.X; else --a.Y;
        if (has(lpL)) --b.Y; else ++b.X;
        break;
      case lpRT:
        if (has(lpT)) ++a.X; else --a.Y;
        if (has(lpR)) --b.Y; else ++b.X;
        break;
      case lpR:
        ++a.X;
        if (has(lpRT)) ++a.Y;
        ++b.X;
        if (has(lpRB)) --b.Y;
        break;
      case lpRB:
        if (has(lpR)) ++a.Y; else ++a.X;
        if (has(lpB)) ++b.X; else ++b.Y;
        break;
      case lpB:
        ++a.Y;
        if (has(lpRB)) --a.X;
        ++b.Y;
        if (has(lpLB)) ++b.X;
        break;
    }
  }
  std::vector<POINT> poly(points.begin(), points.end());
  return new TcxRegion(CreatePolygonRgn(poly.data(), int(poly.size()), WINDING));
}

// Returns the size as seen along the strip: for a vertical strip the two values change places, so
// a rect 20 wide and 80 high gives a width of 80 and a height of 20.
void GetOrientedRectSize(const TRect& rect, Boolean horizontal, Integer& width, Integer& height) {
  width = rect.Width();
  height = rect.Height();
  if (!horizontal) std::swap(width, height);
}

// Hue comes out in degrees from 0 up to 360, saturation and value as percentages. System colours
// are resolved to plain RGB first. For RGB 255, 128, 0 the value is 100, the saturation 100 and
// the hue 128 * 60 / 255, about 30.
void ColorToHSV(TColor color, double& h, double& s, double& v) {
  const COLORREF c = ColorToRGB(color);
  const double r = GetRValue(c), g = GetGValue(c), b = GetBValue(c);
  const double max = std::max({r, g, b}), min = std::min({r, g, b});
  v = max * 100 / 255;
  s = max == 0 ? 0 : 100 - min * 100 / max;
  // Greys and black have equal channels. They leave here with hue 0, because the hue formulas
  // divide by the difference between the largest and the smallest channel, which would be zero.
  if (s == 0) {
    h = 0;
    return;
  }
  const double d = max - min;
  if (max == r)
    h = (g - b) * 60 / d;
  else if (max == g)
    h = (b - r) * 60 / d + 120;
  else
    h = (r - g) * 60 / d + 240;
  // A red with more blue than green gives a negative angle: 255, 0, 128 starts as about -30 and is
  // brought to about 330.
  if (h < 0) h += 360;
}

// The reverse of ColorToHSV, for a hue from 0 to 360 and percentages for the other two. In each
// sector of 60 degrees one channel stands at the top value, one at the bottom, and the third moves
// between them in proportion to the hue.
TColor HSVToColor(double h, double s, double v) {
  if (v == 0) return TColor(RGB(0, 0, 0));
  const double top = v * 255 / 100;
  const double bottom = top * (100 - s) / 100;
  const double d = top - bottom;
  double r, g, b;
  if (h <= 60) {
    r = top; g = bottom + d * h / 60; b = bottom;
  } else if (h <= 120) {
    r = top + d * (60 - h) / 60; g = top; b = bottom;
  } else if (h <= 180) {
    r = bottom; g = top; b = bottom + d * (h - 120) / 60;
  } else if (h <= 240) {
    r = bottom; g = top + d * (180 - h) / 60; b = top;
  } else if (h <= 300) {
    r = bottom + d * (h - 240) / 60; g = bottom; b = top;
  } else {
    r = top; g = bottom; b = top + d * (300 - h) / 60;
  }
  // Fractions are cut off and not rounded, so a result a hair below a whole number comes out one
  // lower. The clamp keeps the conversion to a byte in range.
  auto channel = [](double x) { return Byte(std::clamp(std::trunc(x), 0.0, 255.0)); };
  return TColor(RGB(channel(r), channel(g), channel(b)));
}

// Raises the value by a share of itself and leaves hue and saturation alone. A value of 50
// brightened by 20 percent becomes 60, and one of 90 stops at 100. Black stays black, as its value
// is zero, and a colour with a channel at 255 cannot get brighter.
TColor BrightenColor(TColor color, Byte percent) {
  double h, s, v;
  ColorToHSV(color, h, s, v);
  v = std::min(100.0, (percent + 100) * v / 100);
  return HSVToColor(h, s, v);
}

namespace {

// The six colours of the current scheme. They are zero until LoadOneNoteSchemeColors has run,
// which the unit's start-up and each palette change take care of.
TColor gOneNoteColors[6];
TcxPaletteChangedNotifier* gPaletteNotifier = nullptr;

}  // namespace

// Columns count from 1. A number outside 1 to 6 is pulled to the nearest end, so 0 gives the first
// colour and 9 the sixth.
TColor OneNoteSchemeColor(Integer column) { return gOneNoteColors[std::clamp(column, 1, 6) - 1]; }

void LoadOneNoteSchemeColors() {
  // One row for each colour scheme. The first row holds system colour constants besides fixed
  // values; those are stored unresolved, so they are looked up only when something is drawn with
  // them.
  static const TColor table[4][6] = {
      {clBtnShadow, clBtnShadow, TColor(RGB(255, 255, 255)), TColor(RGB(10, 36, 106)), clBtnFace, clBtnFace},
      {TColor(RGB(59, 97, 156)), TColor(RGB(0, 53, 154)), TColor(RGB(255, 255, 255)), TColor(RGB(0, 0, 128)),
       TColor(RGB(255, 255, 255)), TColor(RGB(117, 166, 241))},
      {TColor(RGB(96, 128, 88)), TColor(RGB(96, 119, 107)), TColor(RGB(255, 255, 255)), TColor(RGB(63, 93, 56)),
       TColor(RGB(255, 255, 255)), TColor(RGB(176, 194, 140))},
      {TColor(RGB(124, 124, 148)), TColor(RGB(118, 116, 146)), TColor(RGB(255, 255, 255)),
       TColor(RGB(75, 75, 111)), TColor(RGB(255, 255, 255)), TColor(RGB(186, 185, 206))}};
  // A scheme number outside the table falls on its first or last row, which keeps the index valid
  // for any answer.
  const Integer scheme = std::clamp(GetOffice11ColorScheme(), 0, 3);
  for (Integer i = 0; i < 6; ++i) gOneNoteColors[i] = table[scheme][i];
}

// The table is reloaded before the inherited call, so whatever that call sets off already reads
// the colours of the new palette.
void TcxPaletteChangedNotifier::NotifyPaletteChanged() {
  LoadOneNoteSchemeColors();
  inherited::NotifyPaletteChanged();
}

// ==== Registration =============================================================================

namespace {

// Used for both registering and unregistering, so a painter class added here is covered at
// start-up and at shutdown.
const TClass kPainterClasses[] = {
    TcxPCTabsPainter::StaticClass(),      TcxPCButtonsPainter::StaticClass(),
    TcxPCFlatButtonsPainter::StaticClass(), TcxPCExtraFlatPainter::StaticClass(),
    TcxPCUltraFlatPainter::StaticClass(), TcxPCFlatPainter::StaticClass(),
    TcxPCOffice11Painter::StaticClass(),  TcxPCSlantedPainter::StaticClass(),
    TcxPCOneNotePainter::StaticClass()};

// Ties the registration to an object's lifetime: the constructor sets up colours, notifier and
// painter classes, and the destructor takes the classes back before it frees the notifier.
struct TPaintersUnit {
  TPaintersUnit() {
    // The result is not needed here. The call fixes the static colour at start-up, before any
    // painter asks for it.
    PCLightColor();
    gPaletteNotifier = new TcxPaletteChangedNotifier(true);
    LoadOneNoteSchemeColors();
    for (TClass c : kPainterClasses) RegisterPCPainterClass(c);
  }
  ~TPaintersUnit() {
    for (TClass c : kPainterClasses) UnregisterPCPainterClass(c);
    FreeAndNil(gPaletteNotifier);
  }
};

}  // namespace

// The static object is built on the first call and later calls do nothing, so repeated starts do
// not register the classes twice. Its destructor runs at program exit.
void orv::StartPCPaintersUnit() { static TPaintersUnit unit; }

// ==== Standard painter =========================================================================

namespace {

// Rows of the standard tables: 0 tabs, 1 buttons, 2 flat buttons.
Integer StyleRow(Integer standardStyle) { return std::clamp(standardStyle, 0, 2); }

}  // namespace

// The width a tab needs besides its caption. An index of -1 asks about tabs in general and counts
// the image column whenever there are images. Rotated tabs keep that column even when a tab has no
// image of its own. A 16 pixel image without a border gives 16 + 0 + 18 = 34, against 12 without
// an image.
Integer TcxPCStandardPainter::GetTabExtraWidth(Integer visibleIndex) {
  if (!HasImages() || (visibleIndex != -1 && !ShowsImage(visibleIndex) && !GetTabControl()->GetRotate()))
    return 12;
  return GetImageSize().cx + 2 * GetTabControl()->GetImageBorder() + 18;
}

Integer TcxPCStandardPainter::GetMinTabNormalWidth(Integer visibleIndex) {
  return std::max(GetTabExtraWidth(visibleIndex), GetMinTabNormalWidthLimit());
}

// A tab width set on the control wins over any measuring. Otherwise the width is the caption plus
// GetTabExtraWidth, but not less than the minimum.
Integer TcxPCStandardPainter::CalculateTabNormalWidth(TcxTab* tab) {
  TcxCustomTabControl* c = GetTabControl();
  if (c->GetTabWidth() > 0) return c->GetTabWidth();
  const Integer v = tab->GetVisibleIndex();
  TcxCanvas* canvas = GetScreenCanvas();
  // The tab's font has to be on the canvas before the caption is measured in the next step.
  c->PrepareTabFont(tab, canvas);
  const Integer width = GetTabExtraWidth(v) + canvas->TextWidthOf(tab->GetCaption());
  return std::max(width, GetMinTabNormalWidth(v));
}

// The larger of caption and image, each with its own margins. With text 13 high and a 16 pixel
// image without a border that is the larger of 21 and 22, so 22.
Integer TcxPCStandardPainter::GetTabContentHeight() {
  Integer result = GetMaxTabTextHeight() + 8;
  if (HasImages()) result = std::max(result, GetImageSize().cy + 2 * GetTabControl()->GetImageBorder() + 6);
  return result;
}

Integer TcxPCStandardPainter::CalculateTabNormalHeight() {
  Integer height = std::max(GetTabContentHeight(), GetMinTabNormalHeight());
  // With rotated tabs the space left over beside the image is made even, so the image can stand
  // exactly in the middle: a height of 21 with a 16 pixel image leaves 5 and grows to 22.
  if (GetTabControl()->GetRotate() && HasImages() && (height - GetImageSize().cy) % 2 != 0) ++height;
  // The tab height set on the control works as a lower bound: a smaller value does not squeeze the
  // content.
  return std::max(height, Integer(GetTabControl()->GetTabHeight()));
}

Integer TcxPCStandardPainter::GetMinTabNormalHeight() {
  static const Integer values[3] = {18, 20, 20};
  return values[StyleRow(GetStandardStyle())];
}

Integer TcxPCStandardPainter::GetTabsRowOverlap() {
  static const Integer values[3] = {2, 4, 4};
  return values[StyleRow(GetStandardStyle())];
}

// The offset tables below ask this method, not the tab. The button styles answer it in their own
// way and count a pressed or selected button as main, which moves its content to the second set of
// values.
Boolean TcxPCStandardPainter::IsMainTab(Integer visibleIndex) { return GetTab(visibleIndex)->IsMainTab(); }

// The table is read by style, then by main tab or not. Of the four offsets, numbers 1 and 3 are
// the margins across the tab, as the slanted painter's content height shows by adding them to the
// image height.
void TcxPCStandardPainter::GetImageWithTextContentOffsets(Integer visibleIndex, Integer (&offsets)[4]) {
  static const Integer values[3][2][4] = {{{6, 1, 0, 0}, {8, 1, 0, 3}},
                                          {{6, -1, 0, 1}, {7, -1, 0, 1}},
                                          {{6, -1, 0, 1}, {7, -1, 0, 1}}};
  const auto& row = values[StyleRow(GetStandardStyle())][IsMainTab(visibleIndex) ? 1 : 0];
  std::copy(row, row + 4, offsets);
}

// The same layout as for the image offsets, for the caption. The main tab's set differs from the
// others only in the Tabs row, where its last margin is 2 and not -1.
void TcxPCStandardPainter::GetTextContentOffsets(Integer visibleIndex, Integer (&offsets)[4]) {
  static const Integer values[3][2][4] = {{{5, 1, 5, -1}, {5, 1, 5, 2}},
                                          {{6, 0, 4, 1}, {6, 0, 4, 1}},
                                          {{6, 0, 4, 1}, {6, 0, 4, 1}}};
  const auto& row = values[StyleRow(GetStandardStyle())][IsMainTab(visibleIndex) ? 1 : 0];
  std::copy(row, row + 4, offsets);
}

void TcxPCStandardPainter::GetTabTextWOffset(Integer visibleIndex, Integer& offset1, Integer& offset2) {
  static const Integer values[3][2][2] = {{{2, 2}, {4, 4}}, {{3, 3}, {3, 3}}, {{2, 2}, {4, 2}}};
  const auto& row = values[StyleRow(GetStandardStyle())][IsMainTab(visibleIndex) ? 1 : 0];
  offset1 = row[0];
  offset2 = row[1];
}

// The margins for a caption that has been cut. They differ from GetTabTextWOffset in one place,
// the main tab of the flat buttons, where the first margin is 3 and not 4.
void TcxPCStandardPainter::GetTabCutTextWOffset(Integer visibleIndex, Integer& offset1, Integer& offset2) {
  static const Integer values[3][2][2] = {{{2, 2}, {4, 4}}, {{3, 3}, {3, 3}}, {{2, 2}, {3, 2}}};
  const auto& row = values[StyleRow(GetStandardStyle())][IsMainTab(visibleIndex) ? 1 : 0];
  offset1 = row[0];
  offset2 = row[1];
}

// The gap between neighbours in a row and the gap between rows. The flat buttons' 10 pixels leave
// room for the separator that their PaintTab draws in the middle of the gap.
void TcxPCStandardPainter::GetTabsNormalDistance(Integer& along, Integer& across) {
  static const Integer values[3][2] = {{0, 0}, {3, 3}, {10, 3}};
  const auto& row = values[StyleRow(GetStandardStyle())];
  along = row[0];
  across = row[1];
}

// There is a single record for the whole painter, and the next call replaces it. PaintTab and
// DrawTab read it for the tab being painted; ExtraFlat's PaintTabs copies it after each tab
// because it needs the records later.
void TcxPCStandardPainter::StoreTabImageAndTextRects(Integer visibleIndex, const TRect& imageRect,
                                                     const TRect& textRect) {
  FTabImageAndTextData.ImageRect = imageRect;
  FTabImageAndTextData.TextRect = textRect;
}

TColor TcxPCStandardPainter::GetControlBackgroundColor() { return GetTabControl()->GetColor(); }

TColor TcxPCStandardPainter::GetButtonGlyphColor(TcxPCNavigatorButtonState state) {
  return state == nbsHotTrack ? GetHotTrackColor() : clBtnText;
}

Integer TcxPCStandardPainter::GetButtonWidth(TcxPCNavigatorButton button) {
  if (button == nbGoDialog) return IsVerticalStrip() ? 13 : 12;
  return 20;
}

// ---- Navigator buttons ----

TcxPCNavigatorButtonPositions TcxPCStandardPainter::GetButtonsQueue(TcxPCNavigatorButtons buttons) {
  // The start of the strip is its top end when vertical and its left end when horizontal, so the
  // same navigator position can mean start in one strip and end in the other.
  const TcxPCNavigatorPosition p = GetTabControl()->GetNavigatorPosition();
  const Boolean atStart = IsVerticalStrip() ? (p == npLeftTop || p == npRightTop)
                                            : (p == npLeftTop || p == npLeftBottom);
  // The two orders keep the close button at the outer end and the go-dialog button next to the
  // tabs, whichever end the buttons stand at. The two arrows are not mirrored, as the one for
  // going back has to come first on screen.
  static const TcxPCNavigatorButton startOrder[] = {nbClose, nbTopLeft, nbBottomRight, nbGoDialog};
  static const TcxPCNavigatorButton endOrder[] = {nbGoDialog, nbTopLeft, nbBottomRight, nbClose};
  TcxPCNavigatorButtonPositions queue;
  for (TcxPCNavigatorButton b : atStart ? startOrder : endOrder)
    if (buttons.Contains(b)) queue.push_back({b, TRect()});
  return queue;
}

// The length the buttons take away from the tabs, along the strip. For UltraFlat with all four
// buttons that is 11 + 1 + 15 + 1 + 15 + 3 + 14 = 60, plus the two offsets added at the end.
Integer TcxPCStandardPainter::GetButtonsRegionWidth(TcxPCNavigatorButtons buttons) {
  const TcxPCNavigatorButtonPositions queue = GetButtonsQueue(buttons);
  Integer result = 0;
  for (std::size_t i = 0; i < queue.size(); ++i) {
    result += GetButtonWidth(queue[i].Button);
    // The distances belong to the region too: without them the last buttons would lie over
    // the tabs of styles that space their buttons.
    if (i + 1 < queue.size()) result += GetButtonsDistance(queue[i].Button, queue[i + 1].Button);
  }
  // Without buttons the result stays zero; the offsets alone would otherwise move the tabs for
  // nothing.
  if (result > 0) result += GetButtonsRegionWOffset() + GetButtonsRegionFromTabsOffset();
  return result;
}

// Places the whole group of buttons in the control. The length is summed as in
// GetButtonsRegionWidth but without the two outer offsets, because here the offset becomes the
// distance to the control's edge. The two sums must follow the same widths and distances.
void TcxPCStandardPainter::CalculateButtonsRegion(TcxPCNavigatorButtons buttons) {
  TcxCustomTabControl* c = GetTabControl();
  const TcxPCNavigatorButtonPositions queue = GetButtonsQueue(buttons);
  const Integer t = GetButtonHeight();
  Integer l = 0;
  for (std::size_t i = 0; i < queue.size(); ++i) {
    l += GetButtonWidth(queue[i].Button);
    if (i + 1 < queue.size()) l += GetButtonsDistance(queue[i].Button, queue[i + 1].Button);
  }
  const TcxPCNavigatorPosition p = c->GetNavigatorPosition();
  const Integer h = GetButtonsRegionHOffset(), w = GetButtonsRegionWOffset();
  switch (c->GetTabPosition()) {
    case tpLeft:
    case tpRight: {
      // Across the strip the buttons keep to the edge the tabs are on; along it the navigator
      // position picks the end. In a control 200 wide, with buttons 60 long and an offset of 2,
      // the right end starts at 200 - 60 - 2 = 138.
      const Integer left = c->GetTabPosition() == tpLeft ? h : c->GetWidth() - t - h;
      const Integer top = (p == npLeftBottom || p == npRightBottom) ? c->GetHeight() - l - w : w;
      FButtonsRegion = MakeRectBounds(left, top, t, l);
      break;
    }
    default: {
      const Integer left = (p == npRightTop || p == npRightBottom) ? c->GetWidth() - l - w : w;
      const Integer top = c->GetTabPosition() == tpTop ? h : c->GetHeight() - t - h;
      FButtonsRegion = MakeRectBounds(left, top, l, t);
      break;
    }
  }
}

// Rebuilds the list that painting, repainting and hit testing use. It is cleared first, so a
// control without buttons has none to hit and an empty region.
void TcxPCStandardPainter::CalculateButtonsPositions(TcxPCNavigatorButtons buttons) {
  FButtonPositions.clear();
  if (buttons.Empty()) {
    FButtonsRegion = TRect();
    return;
  }
  // The region comes first because the first button starts at its corner and the others follow
  // from there.
  CalculateButtonsRegion(buttons);
  FButtonPositions = GetButtonsQueue(buttons);
  const Boolean vertical = IsVerticalStrip();
  Integer position = vertical ? FButtonsRegion.Top : FButtonsRegion.Left;
  for (std::size_t i = 0; i < FButtonPositions.size(); ++i) {
    auto& entry = FButtonPositions[i];
    const Integer length = GetButtonWidth(entry.Button);
    // A button's width is always measured along the strip, so in a vertical strip it becomes the
    // height of the rect.
    entry.Rect = vertical ? MakeRectBounds(FButtonsRegion.Left, position, GetButtonHeight(), length)
                          : MakeRectBounds(position, FButtonsRegion.Top, length, GetButtonHeight());
    position += length;
    if (i + 1 < FButtonPositions.size()) position += GetButtonsDistance(entry.Button, FButtonPositions[i + 1].Button);
  }
}

// Works out the area for the tabs and, as a side effect, lays out the navigator buttons. Painting
// and hit testing of the buttons depend on this having run for the current size and set of
// buttons.
TcxPCTabsPosition TcxPCStandardPainter::GetTabsPosition(TcxPCNavigatorButtons buttons) {
  TcxCustomTabControl* c = GetTabControl();
  TcxPCTabsPosition result;
  const Integer b = GetButtonsRegionWidth(buttons);
  const TcxPCMargins container = c->GetIsTabsContainer() ? GetTabsContainerOffsets() : TRect();
  const TcxPCMargins extension = GetTabsAreaExtension();
  TRect r{extension.Left, extension.Top, c->GetWidth() - extension.Right, c->GetHeight() - extension.Bottom};
  const TcxTabPosition position = c->GetTabPosition();
  if (buttons.Empty()) {
    // Without buttons all the container margins apply. The margins are given as for tabs on top
    // and are turned to the side the tabs are really on.
    r = ExtendRectByRotatedMargins(r, container, position);
  } else {
    // With buttons only the margin on the outer side is taken here. At the buttons' end their room
    // replaces the container margin, and the other end keeps it. For tabs on top, 300 wide, with
    // buttons taking 62 on the right and a left margin of 2, the tabs run from 2 to 238.
    r = ExtendRectByRotatedMargins(r, TRect{0, container.Top, 0, 0}, position);
    const TcxPCMargins rotated = RotateMargins(container, position);
    const TcxPCNavigatorPosition p = c->GetNavigatorPosition();
    if (IsVerticalStrip()) {
      if (p == npLeftBottom || p == npRightBottom) {
        r.Bottom -= b;
        r.Top += rotated.Top;
      } else {
        r.Top += b;
        r.Bottom -= rotated.Bottom;
      }
    } else {
      if (p == npRightTop || p == npRightBottom) {
        r.Right -= b;
        r.Left += rotated.Left;
      } else {
        r.Left += b;
        r.Right -= rotated.Right;
      }
    }
  }
  result.ExtendedTabsRect = r;
  result.NormalTabsRect = r;
  result.NormalRowWidth = IsVerticalStrip() ? r.Height() : r.Width();
  Integer along, across;
  GetTabsNormalDistance(along, across);
  result.MinDistanceBetweenParts = across;
  CalculateButtonsPositions(buttons);
  return result;
}

// A button that is not shown has an empty rect. RepaintButton counts on this to leave the control
// alone.
TRect TcxPCStandardPainter::GetButtonRect(TcxPCNavigatorButton button) const {
  for (const auto& entry : FButtonPositions)
    if (entry.Button == button) return entry.Rect;
  return TRect();
}

// The caller's button variable is written only when a button is hit, so it must not be read after
// a False result.
Boolean TcxPCStandardPainter::GetButtonAt(Integer x, Integer y, TcxPCNavigatorButton& button) {
  for (const auto& entry : FButtonPositions) {
    if (IsPointInRect(entry.Rect, x, y)) {
      button = entry.Button;
      return true;
    }
  }
  return false;
}

TRect TcxPCStandardPainter::GetGoDialogButtonBounds() { return GetButtonRect(nbGoDialog); }

// The dialog opens away from the control's edge: below the button for a navigator at the top and
// above it for one at the bottom. On the right it is lined up with the button's right edge, so it
// extends to the left.
void TcxPCStandardPainter::GetGoDialogPosition(Integer width, Integer height, Integer& x, Integer& y) {
  const TRect r = GetGoDialogButtonBounds();
  const TcxPCNavigatorPosition p = GetTabControl()->GetNavigatorPosition();
  x = (p == npRightTop || p == npRightBottom) ? r.Right - width : r.Left;
  y = (p == npLeftBottom || p == npRightBottom) ? r.Top - height : r.Bottom;
}

void TcxPCStandardPainter::RepaintButton(TcxPCNavigatorButton button, TcxPCNavigatorButtonState oldState) {
  const TRect r = GetButtonRect(button);
  if (!RectIsEmpty(r)) GetTabControl()->InvalidateArea(r, false);
}

void TcxPCStandardPainter::RepaintButtonsRegion() {
  if (!FButtonPositions.empty()) GetTabControl()->InvalidateArea(FButtonsRegion, false);
}

// The go-dialog button always points down, whatever way the strip runs. The close button lands in
// the same branch, but its glyph does not use the direction.
Integer TcxPCStandardPainter::GetButtonArrowDirection(TcxPCNavigatorButton button) {
  switch (button) {
    case nbTopLeft: return IsVerticalStrip() ? adUp : adLeft;
    case nbBottomRight: return IsVerticalStrip() ? adDown : adRight;
    default: return adDown;
  }
}

// The basic rule is one colour for pen and fill, with the disabled look left to DrawButton, which
// reads the Enabled flag. ExtraFlat, UltraFlat and the slanted styles set that flag differently.
TcxPCButtonGlyphInfo TcxPCStandardPainter::GetButtonGlyphInfo(TcxPCNavigatorButton button) {
  const TcxPCNavigatorButtonState state = GetTabControl()->GetNavigatorButtonState(button);
  TcxPCButtonGlyphInfo info;
  info.FillColor = GetButtonGlyphColor(state);
  info.PenColor = info.FillColor;
  info.Enabled = GetTabControl()->GetEnabled() && state != nbsDisabled;
  info.AlternativeCloseGlyph = false;
  return info;
}

// Centres the glyph in the button. The box sizes must match what DrawButtonGlyph draws: the arrows
// have s = 4, so 5 by 9 in a horizontal strip and 9 by 5 in a vertical one, and the go-dialog
// glyph has s = 3, so 7 by 4.
TPoint TcxPCStandardPainter::GetButtonGlyphOffset(TcxPCNavigatorButton button) {
  const Boolean vertical = IsVerticalStrip();
  Integer boxW, boxH;
  if (button == nbClose) {
    boxW = 8;
    boxH = 7;
    if (vertical) std::swap(boxW, boxH);
  } else {
    const Integer s = (button == nbGoDialog ? 4 : 5) - 1;
    if (button == nbGoDialog || vertical) {
      boxW = 2 * s + 1;
      boxH = s + 1;
    } else {
      boxW = s + 1;
      boxH = 2 * s + 1;
    }
  }
  Integer w = GetButtonWidth(button), h = GetButtonHeight();
  // Width and height were taken along and across the strip; after the exchange they are the
  // button's size on screen.
  if (vertical) std::swap(w, h);
  TPoint p{(w - boxW) / 2, (h - boxH) / 2};
  if (button == nbGoDialog) ++p.Y;
  // A pressed button shows its glyph one pixel further right and down, except that the go-dialog
  // glyph moves down only.
  if (GetTabControl()->GetNavigatorButtonState(button) == nbsPressed) {
    if (button != nbGoDialog) ++p.X;
    ++p.Y;
  }
  return p;
}

// Draws a glyph with its top left corner at the point given. The close cross is a bundle of
// strokes, three for each diagonal in the usual form and two in the alternative one; the arrows
// are filled triangles.
void TcxPCStandardPainter::DrawButtonGlyph(TcxPCNavigatorButton button, const TPoint& o, TColor fillColor,
                                           TColor penColor, Boolean alternativeClose) {
  TcxCanvas* canvas = GetCanvas();
  if (button == nbClose) {
    std::vector<std::pair<TPoint, TPoint>> lines;
    const Integer x = o.X, y = o.Y;
    // In the alternative form the second stroke of each diagonal is shifted sideways in a
    // horizontal strip and downwards in a vertical one, so the cross is thicker along the strip.
    if (alternativeClose) {
      if (IsVerticalStrip())
        lines = {{{x, y}, {x + 6, y + 6}}, {{x, y + 1}, {x + 6, y + 7}}, {{x, y + 6}, {x + 6, y}}, {{x, y + 7}, {x + 6, y + 1}}};
      else
        lines = {{{x + 1, y}, {x + 7, y + 6}}, {{x, y}, {x + 6, y + 6}}, {{x, y + 6}, {x + 6, y}}, {{x + 1, y + 6}, {x + 7, y}}};
    } else {
      lines = {{{x + 1, y}, {x + 8, y + 7}}, {{x, y}, {x + 8, y + 8}}, {{x, y + 1}, {x + 7, y + 8}},
               {{x, y + 7}, {x + 7, y}},     {{x, y + 8}, {x + 8, y}}, {{x + 1, y + 8}, {x + 8, y + 1}}};
    }
    canvas->SetPenColor(penColor);
    for (const auto& line : lines) {
      canvas->MoveToPoint(line.first.X, line.first.Y);
      canvas->LineToPoint(line.second.X, line.second.Y);
    }
    return;
  }
  const Integer s = (button == nbGoDialog ? 4 : 5) - 1;
  TPoint points[3];
  // For an arrow pointing down with s = 4 the points are 0,0 then 8,0 then 4,4, a triangle 9
  // pixels wide and 5 high. GetButtonGlyphOffset takes the same numbers for centring, so a change
  // of size has to be made in both places.
  switch (GetButtonArrowDirection(button)) {
    case adUp: points[0] = {0, s}; points[1] = {s, 0}; points[2] = {2 * s, s}; break;
    case adDown: points[0] = {0, 0}; points[1] = {2 * s, 0}; points[2] = {s, s}; break;
    case adLeft: points[0] = {s, 0}; points[1] = {s, 2 * s}; points[2] = {0, s}; break;
    default: points[0] = {0, 0}; points[1] = {s, s}; points[2] = {0, 2 * s}; break;
  }
  for (TPoint& p : points) p = {p.X + o.X, p.Y + o.Y};
  canvas->SetBrushColor(fillColor);
  canvas->SetPenColor(penColor);
  canvas->DrawPolygon(points, 3);
}

// The frame step shrinks the rect it is given, so the background fills only what lies inside the
// frame. The glyph's offset is still counted from the whole button, because GetButtonGlyphOffset
// measures the full size.
void TcxPCStandardPainter::DrawButton(TcxPCNavigatorButton button, const TRect& rect) {
  const TcxPCNavigatorButtonState state = GetTabControl()->GetNavigatorButtonState(button);
  TRect r = rect;
  DrawButtonFrame(r, state);
  DrawButtonBackground(r, state);
  const TcxPCButtonGlyphInfo info = GetButtonGlyphInfo(button);
  const TPoint offset = GetButtonGlyphOffset(button);
  const TPoint origin{rect.Left + offset.X, rect.Top + offset.Y};
  if (info.Enabled) {
    DrawButtonGlyph(button, origin, info.FillColor, info.PenColor, info.AlternativeCloseGlyph);
  } else {
    // The disabled glyph looks engraved: a light copy one pixel to the right and below, then the
    // shadow-coloured copy over it. Drawn the other way round, the light copy would cover the dark
    // one.
    DrawButtonGlyph(button, {origin.X + 1, origin.Y + 1}, clBtnHighlight, clBtnHighlight, info.AlternativeCloseGlyph);
    DrawButtonGlyph(button, origin, clBtnShadow, clBtnShadow, info.AlternativeCloseGlyph);
  }
}

void TcxPCStandardPainter::DrawButtonBackground(const TRect& rect, TcxPCNavigatorButtonState state) {
  FillRect(rect, GetButtonColor(state));
}

// A raised frame is light at the left and top and dark at the right and bottom, a pressed one the
// reverse. The flat form has only the outer line, in stronger colours when pressed. The first line
// stops one pixel short at both ends, so the bottom-left and top-right corners belong to the
// second.
void TcxPCStandardPainter::Draw3DButtonFrame(const TRect& r, Boolean pressed, Boolean flat) {
  const Integer l = r.Left, t = r.Top, rt = r.Right, b = r.Bottom;
  const TColor outerTL = pressed ? (flat ? cl3DDkShadow : clBtnShadow) : cl3DLight;
  const TColor innerTL = pressed ? cl3DDkShadow : clBtnHighlight;
  const TColor outerBR = pressed ? (flat ? cl3DLight : clBtnHighlight) : cl3DDkShadow;
  const TColor innerBR = pressed ? cl3DLight : clBtnShadow;
  TcxCanvas* canvas = GetCanvas();
  const TPoint outer1[] = {{l, b - 2}, {l, t}, {rt - 2, t}};
  const TPoint outer2[] = {{l, b - 1}, {rt - 1, b - 1}, {rt - 1, t}};
  DrawPolylineWithEnd(outer1, 3, canvas, outerTL);
  DrawPolylineWithEnd(outer2, 3, canvas, outerBR);
  if (flat) return;
  const TPoint inner1[] = {{l + 1, b - 3}, {l + 1, t + 1}, {rt - 3, t + 1}};
  const TPoint inner2[] = {{l + 1, b - 2}, {rt - 2, b - 2}, {rt - 2, t + 1}};
  DrawPolylineWithEnd(inner1, 3, canvas, innerTL);
  DrawPolylineWithEnd(inner2, 3, canvas, innerBR);
}

void TcxPCStandardPainter::DrawButtonFrame(TRect& rect, TcxPCNavigatorButtonState state) {
  Draw3DButtonFrame(rect, state == nbsPressed, false);
  // Hands back the rect without the two lines just drawn; DrawButtonBackground would otherwise
  // paint over them.
  rect = GetInflatedRect(rect, -2, -2);
}

void TcxPCStandardPainter::DrawFrame(const TRect& rect) {
  TRect r = rect;
  TcxCanvas* canvas = GetCanvas();
  // Light sides first, so that the dark ones own the top-right and bottom-left corners.
  canvas->FillRectWithColor({r.Left, r.Top, r.Left + 1, r.Bottom}, clBtnHighlight);
  canvas->FillRectWithColor({r.Left, r.Top, r.Right, r.Top + 1}, clBtnHighlight);
  canvas->FillRectWithColor({r.Right - 1, r.Top, r.Right, r.Bottom}, cl3DDkShadow);
  canvas->FillRectWithColor({r.Left, r.Bottom - 1, r.Right, r.Bottom}, cl3DDkShadow);
  r = GetInflatedRect(r, -1, -1);
  canvas->FillRectWithColor({r.Left, r.Top, r.Left + 1, r.Bottom}, cl3DLight);
  canvas->FillRectWithColor({r.Left, r.Top, r.Right, r.Top + 1}, cl3DLight);
  canvas->FillRectWithColor({r.Right - 1, r.Top, r.Right, r.Bottom}, clBtnShadow);
  canvas->FillRectWithColor({r.Left, r.Bottom - 1, r.Right, r.Bottom}, clBtnShadow);
}

// Buttons already laid out are drawn one at a time, each clipped to its own rect. Those outside
// the area being repainted are skipped.
void TcxPCStandardPainter::PaintButtons() {
  TcxCanvas* canvas = GetCanvas();
  for (const auto& entry : FButtonPositions) {
    if (!canvas->IsRectVisible(entry.Rect)) continue;
    if (!SetClipToRect(entry.Rect, true)) continue;
    DrawButton(entry.Button, entry.Rect);
    RestoreClip();
    // The button is cut out of the clip only after RestoreClip, which would undo an earlier cut.
    // From here on tabs and background cannot paint over it.
    canvas->ExcludeFromClip(entry.Rect);
  }
}

// A page too small for its frame still gets a frame of the minimum size. It grows to the right and
// downwards, so the left and top edges stay where the page has them.
void TcxPCStandardPainter::PaintFrame() {
  TRect r = GetPageFrameRect();
  const Integer minimum = GetMinFrameRectSize();
  if (r.Width() < minimum) r.Right = r.Left + minimum;
  if (r.Height() < minimum) r.Bottom = r.Top + minimum;
  DrawFrame(r);
}

// The background comes last and reaches only what the steps in DoPaint left in the clip region. A
// step that draws something without taking it out of the clip would lose it here.
void TcxPCStandardPainter::Paint() {
  DoPaint();
  FillRect({0, 0, GetTabControl()->GetWidth(), GetTabControl()->GetHeight()}, GetControlBackgroundColor());
}

void TcxPCStandardPainter::PaintTabs() {
  TcxCustomTabControl* c = GetTabControl();
  for (Integer i = 0; i < c->GetVisibleTabList()->GetCount(); ++i)
    if (c->IsTabShown(i)) PaintTab(i);
}

// Paints one tab inside its own clip region and then removes what it covered from the clip of
// everything painted later. An owner-drawn tab skips the painter's own steps but is removed in the
// same way.
void TcxPCStandardPainter::PaintTab(Integer visibleIndex) {
  TcxCanvas* canvas = GetCanvas();
  TcxTab* tab = GetTab(visibleIndex);
  // Held by the smart pointer while drawing may throw. The clip gets a copy first, since the
  // region itself is needed again after the tab is drawn.
  RegionPtr region(GetTabClipRegion(visibleIndex));
  SaveClip();
  {
    auto* copy = new TcxRegion;
    copy->CombineWith(region.get(), roSet, false);
    canvas->SetClipRegion(copy, GetTabClipRgnOperation(visibleIndex));
  }
  Boolean ownerDrew = false;
  try {
    if (IsOwnerDrawn() && DoOwnerDraw(visibleIndex)) {
      ownerDrew = true;
    } else {
      // The bitmap exists only while this tab is being painted and is freed on the normal path and
      // on the exception path alike.
      tab->FPaintBitmap = new TcxBitmap32;
      if (IsNativePainting()) DrawNativeTab(tab, visibleIndex);
      // The image and caption come before DrawTab, because drawing runs from front to back and
      // DrawTab fills the body. The slanted DrawTab also reads the caption rect of the shared
      // record to place the focus frame, so the record must be set by then.
      DrawTabImageAndText(tab, visibleIndex);
      DrawTab(tab, visibleIndex);
      FreeAndNil(tab->FPaintBitmap);
    }
  } catch (...) {
    // After an exception the saved clip has to be put back, or the rest of the control would be
    // painted with this tab's clip region still set.
    FreeAndNil(tab->FPaintBitmap);
    RestoreClip();
    throw;
  }
  RestoreClip();
  // An opaque tab is finished, so it is reported as painted and its whole region leaves the clip.
  // A transparent one gets its body later, with the row; ExtraFlat's PaintTabs reports it then.
  if (ownerDrew || !IsTabBodyTransparent(visibleIndex)) {
    NotifyTabPainted(visibleIndex);
    // The region is released from the smart pointer here, as the clip takes it over.
    canvas->SetClipRegion(region.release(), roSubtract);
  } else {
    // Only what the tab showed of its image and caption: the parts of their rects outside the tab
    // (under navigator buttons, past the tabs area) stay paintable for what lies there.
    auto* area = new TcxRegion(FTabImageAndTextData.TextRect);
    area->CombineWith(new TcxRegion(FTabImageAndTextData.ImageRect), roAdd);
    area->CombineWith(region.get(), roIntersect, false);
    canvas->SetClipRegion(area, roSubtract);
  }
}

// Only an enabled main tab of a focused control gets a focus frame. It is drawn one pixel inside
// the rect given, which is why some callers pass a rect one pixel larger than the place they want.
void TcxPCStandardPainter::DrawFocusRect(Integer visibleIndex, const TRect& rect) {
  TcxCustomTabControl* c = GetTabControl();
  TcxTab* tab = GetTab(visibleIndex);
  if (!tab->IsMainTab() || !tab->IsEnabled() || !IsFocusedControl(c)) return;
  // The frame is clipped to the visible part of the tab, so a tab scrolled half out of the strip
  // does not draw its frame over the buttons or the border.
  const TRect visible = tab->GetVisibleRect();
  if (RectIsEmpty(visible)) return;
  if (!SetClipToRect(visible, false)) return;
  GetCanvas()->DrawFocusFrame(GetInflatedRect(rect, -1, -1));
  RestoreClip();
}

// With turned captions the tab keeps a bitmap of its text. It is dropped on any change, whichever
// property changed, so the next painting builds it afresh.
void TcxPCStandardPainter::RepaintTab(Integer visibleIndex, TcxPCTabPropertyChanged changedProperty) {
  if (GetCaptionOrientation() != 0) GetTab(visibleIndex)->FreeVerticalTextBitmap();
  InvalidateTabRect(visibleIndex);
}

// Moves only the edge that faces the page. The side codes used throughout are 0 for a tab above
// the page, 1 below it, 2 to its left and 3 to its right. For side 0 a rect of 10, 0, 60, 20 with
// a delta of 1 becomes 10, 0, 60, 21.
TRect TcxPCStandardPainter::ExtendTowardsPage(const TRect& rect, Integer visibleIndex, Integer delta) {
  TRect r = rect;
  switch (TabSide(visibleIndex)) {
    case 0: r.Bottom += delta; break;
    case 1: r.Top -= delta; break;
    case 2: r.Right += delta; break;
    default: r.Left -= delta; break;
  }
  return r;
}

// ==== Tabs painter ============================================================================

namespace {

// The glyph offsets of the Tabs and button styles: fixed per button, one pixel further right and
// down while pressed.
TPoint FixedButtonGlyphOffset(TcxPCNavigatorButton button, Boolean vertical, Boolean pressed) {
  TPoint p;
  switch (button) {
    case nbTopLeft: p = vertical ? TPoint{5, 7} : TPoint{6, 5}; break;
    case nbBottomRight: p = vertical ? TPoint{5, 7} : TPoint{8, 5}; break;
    case nbGoDialog: p = vertical ? TPoint{6, 4} : TPoint{2, 8}; break;
    default: p = {5, 5}; break;
  }
  if (pressed) {
    ++p.X;
    ++p.Y;
  }
  return p;
}

}  // namespace

Boolean TcxPCTabsPainter::HasLookAndFeel(TcxLookAndFeel* lookAndFeel) const {
  const Integer id = lookAndFeel->GetPainterForThemeType(totTab)->StyleId();
  return id == cxPainterStyleStandard || id == cxPainterStyleThemed;
}

Boolean TcxPCTabsPainter::IsDefault(TcxLookAndFeel* lookAndFeel) const { return lookAndFeel->GetNativeStyle(); }

// The painter has no themed drawing of tabs, page frame or buttons: it answers False even when a
// visual-styles library is bound, so that the metrics, the caption layout and the drawing all
// stay classic. Answering True would lay captions out for a themed tab bitmap that nothing
// fills, and the tabs would show neither captions nor images.
Boolean TcxPCTabsPainter::IsNativePainting() { return false; }

// The main tab stands out by two pixels at both ends and away from the page, and by one pixel
// towards it. GetTabsPosition keeps the same two pixels free around the normal tabs, so the two
// have to change together.
TRect TcxPCTabsPainter::GetTabCorrection(Integer visibleIndex) {
  if (!GetTab(visibleIndex)->IsMainTab()) return TRect();
  switch (TabSide(visibleIndex)) {
    case 0: return {-2, -2, 2, 1};
    case 1: return {-2, -1, 2, 2};
    case 2: return {-2, -2, 1, 2};
    default: return {-1, -2, 2, 2};
  }
}

Integer TcxPCTabsPainter::GetButtonsRegionHOffset() { return GetTabControl()->GetIsTabsContainer() ? 2 : 0; }
Integer TcxPCTabsPainter::GetButtonsRegionWOffset() { return GetTabControl()->GetIsTabsContainer() ? 2 : 0; }

// Whenever rows of tabs are shown, the frame moves one pixel towards them. Without tabs it keeps
// the standard place.
TcxPCMargins TcxPCTabsPainter::GetPageFrameRectOffset() {
  TcxPCMargins m = TcxPCStandardPainter::GetPageFrameRectOffset();
  TcxCustomTabControl* c = GetTabControl();
  if (!c->GetHideTabs() && c->GetRowCount() > 0) --m.Top;
  return m;
}

TcxPCMargins TcxPCTabsPainter::GetPageClientRectOffset() {
  TcxPCMargins m = TcxPCStandardPainter::GetPageClientRectOffset();
  // In a tabs container the frame and this extra margin add up to three pixels on the tabs' side:
  // a frame width of 2 adds 1.
  if (!IsNativePainting() && GetTabControl()->GetIsTabsContainer()) m.Top += 3 - GetFrameWidth();
  return m;
}

void TcxPCTabsPainter::GetImageWithTextContentOffsets(Integer visibleIndex, Integer (&offsets)[4]) {
  TcxPCStandardPainter::GetImageWithTextContentOffsets(visibleIndex, offsets);
  const Integer code = GetTabSideCode(visibleIndex);
  // The same three side codes are treated alike in GetTextContentOffsets, so the image and the
  // caption move together and stay in line.
  if (code == 5 || code == 7 || code == 10) ++offsets[3];
}

void TcxPCTabsPainter::GetTextContentOffsets(Integer visibleIndex, Integer (&offsets)[4]) {
  TcxPCStandardPainter::GetTextContentOffsets(visibleIndex, offsets);
  const Integer code = GetTabSideCode(visibleIndex);
  if (code == 5 || code == 7 || code == 10) ++offsets[3];
}

// Only the main tab of a rotated strip has an offset. It is always three pixels in all, split 2
// and 1 or 1 and 2 depending on the side code.
void TcxPCTabsPainter::GetImageOnlyContentOffsets(Integer visibleIndex, Integer (&offsets)[2]) {
  offsets[0] = 0;
  offsets[1] = 0;
  if (GetTabControl()->GetRotate() && IsMainTab(visibleIndex)) {
    const Integer code = GetTabSideCode(visibleIndex);
    const Boolean first = code == 3 || code == 6 || code == 11;
    offsets[0] = first ? 2 : 1;
    offsets[1] = first ? 1 : 2;
  }
}

// The main tab gets wider margins than the others because its rect is larger. For a rotated main
// tab they are 4 and 5, and the swap at the end decides which end gets the 5; in the other cases
// both are equal and the swap changes nothing.
void TcxPCTabsPainter::GetTabTextWOffset(Integer visibleIndex, Integer& offset1, Integer& offset2) {
  if (!IsMainTab(visibleIndex)) {
    offset1 = 3;
    offset2 = 3;
  } else if (GetTabControl()->GetRotate()) {
    offset1 = 4;
    offset2 = 5;
  } else {
    offset1 = 5;
    offset2 = 5;
  }
  const Integer code = GetTabSideCode(visibleIndex);
  if (code == 3 || code == 6 || code == 11) std::swap(offset1, offset2);
}

void TcxPCTabsPainter::GetTabCutTextWOffset(Integer visibleIndex, Integer& offset1, Integer& offset2) {
  GetTabTextWOffset(visibleIndex, offset1, offset2);
}

// The order of choice is the highlight colour, then the tab's own colour, then the style's
// default. The button styles, ExtraFlat and the slanted painter use the same order with other
// defaults.
TColor TcxPCTabsPainter::GetTabBodyColor(Integer visibleIndex) {
  if (GetTab(visibleIndex)->GetHighlighted()) return GetHighlightColor();
  const TColor color = GetTabColor(visibleIndex);
  return color == clDefault ? clBtnFace : color;
}

// The main tab's region takes in one more line on the page side, where DrawTabOutline draws the
// pixels that join the tab to the page. Without it that line would be clipped away.
TcxRegion* TcxPCTabsPainter::GetTabClipRegion(Integer visibleIndex) {
  TRect r = GetTab(visibleIndex)->GetVisibleRect();
  if (GetTab(visibleIndex)->IsMainTab()) r = ExtendTowardsPage(r, visibleIndex, 1);
  return new TcxRegion(r);
}

// The main tab's region replaces the clip, so it is drawn whole even where something has already
// been cut out. The other tabs stay within what is left, which keeps them from painting over the
// main tab.
TcxRegionOperation TcxPCTabsPainter::GetTabClipRgnOperation(Integer visibleIndex) {
  return GetTab(visibleIndex)->IsMainTab() ? roSet : roIntersect;
}

// Like the standard method, this places the navigator buttons as well as the tabs, but it returns
// two different rects. The extended one is the whole strip, and the normal one leaves two pixels
// free for the larger main tab. With tabs on top of a 300 pixel wide control, no margins and no
// buttons, the normal tabs run from 2 to 298 and the row width is 296.
TcxPCTabsPosition TcxPCTabsPainter::GetTabsPosition(TcxPCNavigatorButtons buttons) {
  TcxCustomTabControl* c = GetTabControl();
  TcxPCTabsPosition result;
  const TcxPCMargins container = c->GetIsTabsContainer() ? GetTabsContainerOffsets() : TRect();
  const TcxTabPosition position = c->GetTabPosition();
  TRect ext = ExtendRectByRotatedMargins({0, 0, c->GetWidth(), c->GetHeight()}, TRect{0, container.Top, 0, 0},
                                         position);
  const TcxPCMargins rotated = RotateMargins(container, position);
  const Boolean vertical = IsVerticalStrip();
  const Integer b = GetButtonsRegionWidth(buttons);
  const TcxPCNavigatorPosition p = c->GetNavigatorPosition();
  const Boolean navAtEnd = vertical ? (p == npLeftBottom || p == npRightBottom) : (p == npRightTop || p == npRightBottom);
  if (vertical) {
    // At the end where the buttons stand, their room takes the place of the container margin; the
    // other end keeps the margin.
    ext.Top += (!buttons.Empty() && !navAtEnd) ? b : rotated.Top;
    ext.Bottom -= (!buttons.Empty() && navAtEnd) ? b : rotated.Bottom;
  } else {
    ext.Left += (!buttons.Empty() && !navAtEnd) ? b : rotated.Left;
    ext.Right -= (!buttons.Empty() && navAtEnd) ? b : rotated.Right;
  }
  TRect normal = ext;
  switch (position) {
    case tpTop: normal.Top += 2; break;
    case tpBottom: normal.Bottom -= 2; break;
    case tpLeft: normal.Left += 2; break;
    case tpRight: normal.Right -= 2; break;
  }
  if (vertical) {
    normal.Top += 2;
    normal.Bottom -= 2;
  } else {
    normal.Left += 2;
    normal.Right -= 2;
  }
  result.ExtendedTabsRect = ext;
  result.NormalTabsRect = normal;
  result.NormalRowWidth = vertical ? normal.Height() : normal.Width();
  result.NearBorderOffset = (position == tpTop || position == tpLeft) ? 1 : 0;
  result.FarBorderOffset = (position == tpBottom || position == tpRight) ? -1 : 0;
  result.MinDistanceBetweenParts = 0;
  // Needed here too: the standard method is not called, and without this the buttons would keep
  // the places of the last layout.
  CalculateButtonsPositions(buttons);
  return result;
}

// Three pixels less than the standard height, or two with rotated tabs, where the margins lie
// differently.
Integer TcxPCTabsPainter::GetTabContentHeight() {
  return TcxPCStandardPainter::GetTabContentHeight() - (GetTabControl()->GetRotate() ? 2 : 3);
}

Integer TcxPCTabsPainter::GetMinFrameRectSize() {
  return GetTabControl()->GetIsTabsContainer() ? GetFrameWidth() + 3 : TcxPCStandardPainter::GetMinFrameRectSize();
}

Integer TcxPCTabsPainter::GetButtonWidth(TcxPCNavigatorButton button) {
  if (IsNativePainting()) return 17;
  return TcxPCStandardPainter::GetButtonWidth(button);
}

TPoint TcxPCTabsPainter::GetButtonGlyphOffset(TcxPCNavigatorButton button) {
  return FixedButtonGlyphOffset(button, IsVerticalStrip(),
                                GetTabControl()->GetNavigatorButtonState(button) == nbsPressed);
}

// The main tab is larger than its place in the row and overlaps its neighbours, so it is painted
// first. Its region then leaves the clip and the neighbours are drawn around it.
void TcxPCTabsPainter::PaintTabs() {
  TcxCustomTabControl* c = GetTabControl();
  const Integer main = c->GetMainTabVisibleIndex();
  if (main != -1 && c->IsTabShown(main)) PaintTab(main);
  for (Integer i = 0; i < c->GetVisibleTabList()->GetCount(); ++i)
    if (i != main && c->IsTabShown(i)) PaintTab(i);
}

void TcxPCTabsPainter::PaintFrame() {
  TcxPCStandardPainter::PaintFrame();
  if (GetTabControl()->GetIsTabsContainer())
    FillRect(GetInflatedRect(GetPageFrameRect(), -GetFrameWidth(), -GetFrameWidth()), clBtnFace);
}

// One line more than the tab itself is repainted on the page side, because the main tab draws its
// join with the page there.
void TcxPCTabsPainter::InvalidateTabRect(Integer visibleIndex) {
  GetTabControl()->InvalidateArea(ExtendTowardsPage(GetTab(visibleIndex)->GetVisibleRect(), visibleIndex, 1), false);
}

void TcxPCTabsPainter::RepaintTab(Integer visibleIndex, TcxPCTabPropertyChanged changedProperty) {
  // By the time this is called the tab has already stopped being the main one, so its visible rect
  // may be smaller than what it covered on screen. The tabs area is repainted instead of the tab
  // alone.
  if (changedProperty == tpcIsMainTab && !GetTab(visibleIndex)->IsMainTab()) {
    if (GetCaptionOrientation() != 0) GetTab(visibleIndex)->FreeVerticalTextBitmap();
    InvalidateTabsArea(visibleIndex);
    return;
  }
  TcxPCStandardPainter::RepaintTab(visibleIndex, changedProperty);
}

// The body leaves two pixels for the outline on three sides and runs through to the edge on the
// page side. For side 0 a full rect of 0, 0, 60, 20 gives a body of 2, 2, 58, 20. The outline is
// drawn last, over the fills.
void TcxPCTabsPainter::DrawTab(TcxTab* tab, Integer visibleIndex) {
  const TRect full = tab->GetFullRect();
  const TRect body = ExtendTowardsPage(GetInflatedRect(full, -2, -2), visibleIndex, 2);
  FillRect(body, GetTabBodyColor(visibleIndex));
  if (tab->IsMainTab()) {
    DrawFocusRect(visibleIndex, ExtendTowardsPage(body, visibleIndex, 1));
  } else {
    // A tab that is not the main one ends two pixels short of the page. The strip is filled over
    // the body, so it has to come after it.
    TRect strip = full;
    switch (TabSide(visibleIndex)) {
      case 0: strip.Top = strip.Bottom - 2; break;
      case 1: strip.Bottom = strip.Top + 2; break;
      case 2: strip.Left = strip.Right - 2; break;
      default: strip.Right = strip.Left + 2; break;
    }
    FillRect(strip, GetTabControl()->GetColor());
  }
  DrawTabOutline(visibleIndex);
}

// Draws the bevel in screen coordinates for each side, leaving the page side open. The main tab
// gets one more line of pixels on that side, outside its own rect, so that it flows into the page.
// The corner pixels are set last.
void TcxPCTabsPainter::DrawTabOutline(Integer visibleIndex) {
  TcxTab* tab = GetTab(visibleIndex);
  const TRect r = tab->GetFullRect();
  const Integer side = TabSide(visibleIndex);
  const Integer l = r.Left, t = r.Top, rt = r.Right, b = r.Bottom;
  TcxCanvas* canvas = GetCanvas();
  auto line = [&](std::initializer_list<TPoint> points, TColor color) {
    const std::vector<TPoint> v(points);
    DrawPolylineWithEnd(v.data(), Integer(v.size()), canvas, color);
  };
  // Light lines on the left and top, dark lines on the right and bottom, for every side.
  switch (side) {
    case 0:
      line({{l, b - 1}, {l, t + 2}, {l + 2, t}, {rt - 3, t}}, clBtnHighlight);
      line({{l + 1, b - 1}, {l + 1, t + 2}, {l + 2, t + 1}, {rt - 3, t + 1}}, cl3DLight);
      line({{rt - 1, b - 1}, {rt - 1, t + 2}, {rt - 2, t + 1}}, cl3DDkShadow);
      line({{rt - 2, b - 1}, {rt - 2, t + 2}}, clBtnShadow);
      break;
    case 1:
      line({{l, t}, {l, b - 3}}, clBtnHighlight);
      line({{l + 1, t}, {l + 1, b - 3}}, cl3DLight);
      line({{l + 1, b - 2}, {l + 2, b - 1}, {rt - 3, b - 1}, {rt - 1, b - 3}, {rt - 1, t}}, cl3DDkShadow);
      line({{l + 2, b - 2}, {rt - 3, b - 2}, {rt - 2, b - 3}, {rt - 2, t}}, clBtnShadow);
      break;
    case 2:
      line({{rt - 1, t}, {l + 2, t}, {l, t + 2}, {l, b - 3}}, clBtnHighlight);
      line({{rt - 1, t + 1}, {l + 2, t + 1}, {l + 1, t + 2}, {l + 1, b - 3}}, cl3DLight);
      line({{l + 1, b - 2}, {l + 2, b - 1}, {rt - 1, b - 1}}, cl3DDkShadow);
      line({{l + 2, b - 2}, {rt - 1, b - 2}}, clBtnShadow);
      break;
    default:
      line({{l, t}, {rt - 3, t}}, clBtnHighlight);
      line({{l, t + 1}, {rt - 3, t + 1}}, cl3DLight);
      line({{rt - 2, t + 1}, {rt - 1, t + 2}, {rt - 1, b - 3}, {rt - 3, b - 1}, {l, b - 1}}, cl3DDkShadow);
      line({{rt - 2, t + 2}, {rt - 2, b - 3}, {rt - 3, b - 2}, {l, b - 2}}, clBtnShadow);
      break;
  }
  if (tab->IsMainTab()) {
    // The row line beyond the main tab merges it with the page; drawn for a top tab and turned
    // to the tab's side.
    TcxCustomTabControl* c = GetTabControl();
    const TColor body = c->GetIsTabsContainer() ? clBtnFace : GetTabBodyColor(visibleIndex);
    // The equivalent top tab: the same left and bottom, with width and height exchanged for tabs
    // at the sides. A tab of 0, 10, 20, 70 on the left becomes 0, 50, 60, 70, and TransformPoints
    // turns the points made from it back.
    const TRect v = side >= 2 ? TRect{r.Left, r.Bottom - r.Width(), r.Left + r.Height(), r.Bottom} : r;
    const Boolean horizontal = c->IsHorizontalStrip();
    // Tells whether that end of the tab touches the edge of the control. Only there does the join
    // take the colours of the page frame's side line.
    auto atEdge = [&](Integer x) {
      TPoint p{x, v.Bottom};
      TransformPoints(r, &p, 1, side);
      const Integer along = horizontal ? p.X : p.Y;
      const Integer limit = horizontal ? c->GetWidth() : c->GetHeight();
      return along <= 0 || along >= limit - 1;
    };
    const Boolean atStart = atEdge(v.Left), atEnd = atEdge(v.Right - 1);
    for (Integer x = v.Left; x < v.Right; ++x) {
      // Colours of the join from start to end: body colour in general, with the two first pixels
      // as the light bevel. At the control's edge the first pixel is the highlight, and the last
      // two become the dark lines, so that the frame appears to run on past the tab.
      TColor color = body;
      if (x == v.Left && atStart)
        color = clBtnHighlight;
      else if (x <= v.Left + 1)
        color = cl3DLight;
      else if (atEnd && x == v.Right - 2)
        color = clBtnShadow;
      else if (atEnd && x == v.Right - 1)
        color = cl3DDkShadow;
      TPoint p{x, v.Bottom};
      TransformPoints(r, &p, 1, side);
      GetCanvas()->SetPixelColor(p.X, p.Y, color);
    }
  }
  DrawTabCorners(visibleIndex);
}

// Finds what shows behind a tab's cut corners, for the first and the last end. An outermost row
// has the control's background behind it, an inner row has the next row, which is taken as the
// button face colour.
void TcxPCTabsPainter::GetTabCornerColors(Integer visibleIndex, TColor& firstColor, TColor& lastColor) {
  TcxCustomTabControl* c = GetTabControl();
  TcxTab* tab = GetTab(visibleIndex);
  const Integer row = tab->GetVisibleRow();
  const Integer n = c->GetRowCount(), p = c->GetTopOrLeftPartRowCount();
  // The first p rows stand on the near side of the page and the other n - p on the far side. With
  // three rows and p = 2, row 0 is the outermost of the near part and row 2 that of the far part.
  if ((row == 0 && p > 0) || (row == n - 1 && n - p > 0)) {
    firstColor = c->GetColor();
    lastColor = c->GetColor();
    return;
  }
  firstColor = clBtnFace;
  lastColor = clBtnFace;
  // The main tab reaches beyond its row, so at the ends of the row its corners lie over the
  // control's background even in an inner row.
  if (tab->IsMainTab() && !c->GetRotate()) {
    const Integer count = c->GetVisibleTabList()->GetCount();
    // The index is checked before the neighbour is fetched, so the first tab does not ask for one
    // before it, nor the last for one after it.
    const Boolean first = visibleIndex == 0 || GetTab(visibleIndex - 1)->GetVisibleRow() != row;
    const Boolean last = visibleIndex == count - 1 || GetTab(visibleIndex + 1)->GetVisibleRow() != row;
    if (first) firstColor = c->GetColor();
    if (last) lastColor = c->GetColor();
  }
}

void TcxPCTabsPainter::DrawTabCorners(Integer visibleIndex) {
  TColor first, last;
  GetTabCornerColors(visibleIndex, first, last);
  const Integer side = TabSide(visibleIndex);
  // At the left and right sides the two ends change places unless the captions run from top to
  // bottom.
  if ((side == 2 || side == 3) && !GetTabControl()->GetOptions().Contains(pcoTopToBottomText)) std::swap(first, last);
  const TRect r = GetTab(visibleIndex)->GetFullRect();
  // The corners of a top tab, turned to the tab's side.
  // The tab as a top tab with the same left and bottom (what TransformPoints expects).
  TRect top = r;
  if (side >= 2) top = {r.Left, r.Bottom - r.Width(), r.Left + r.Height(), r.Bottom};
  // Three pixels at each outer corner, exactly those that the bevel leaves out when it cuts the
  // corner by two pixels. Nothing else would paint them, as the whole tab region leaves the clip
  // afterwards.
  TPoint points[6] = {{top.Left, top.Top + 1},      {top.Left, top.Top},      {top.Left + 1, top.Top},
                      {top.Right - 2, top.Top},     {top.Right - 1, top.Top}, {top.Right - 1, top.Top + 1}};
  TransformPoints(r, points, 6, side);
  for (Integer i = 0; i < 6; ++i) GetCanvas()->SetPixelColor(points[i].X, points[i].Y, i < 3 ? first : last);
}

// ==== Buttons and FlatButtons ==================================================================

Integer TcxPCButtonedPainter::GetButtonsRegionHOffset() { return GetTabControl()->GetIsTabsContainer() ? 2 : 0; }
Integer TcxPCButtonedPainter::GetButtonsRegionWOffset() { return GetTabControl()->GetIsTabsContainer() ? 2 : 0; }

// Leaves two pixels between the rows of buttons and the page frame, but only when there are rows
// to keep apart from it.
TcxPCMargins TcxPCButtonedPainter::GetPageFrameRectOffset() {
  TcxPCMargins m = TcxPCStandardPainter::GetPageFrameRectOffset();
  if (GetTabControl()->GetRowCount() > 0 && !GetTabControl()->GetHideTabs()) m.Top += 2;
  return m;
}

// The main button has a lighter default than the others. This asks the tab itself, so a button
// that is merely pressed keeps the normal face colour, although its content is laid out as for a
// main one.
TColor TcxPCButtonedPainter::GetTabBodyColor(Integer visibleIndex) {
  if (GetTab(visibleIndex)->GetHighlighted()) return GetHighlightColor();
  const TColor color = GetTabColor(visibleIndex);
  if (color != clDefault) return color;
  return GetTab(visibleIndex)->IsMainTab() ? clBtnHighlight : clBtnFace;
}

void TcxPCButtonedPainter::GetTabTextWOffset(Integer visibleIndex, Integer& offset1, Integer& offset2) {
  offset1 = HasImages() ? 3 : 4;
  offset2 = 4;
}

void TcxPCButtonedPainter::GetTabCutTextWOffset(Integer visibleIndex, Integer& offset1, Integer& offset2) {
  GetTabTextWOffset(visibleIndex, offset1, offset2);
}

TPoint TcxPCButtonedPainter::GetButtonGlyphOffset(TcxPCNavigatorButton button) {
  return FixedButtonGlyphOffset(button, IsVerticalStrip(),
                                GetTabControl()->GetNavigatorButtonState(button) == nbsPressed);
}

// Decides which set of content offsets a button uses, and so covers everything that makes it look
// pressed in. A button being tracked by the mouse is left out here; the plain Buttons style
// includes it.
Boolean TcxPCButtonedPainter::IsMainTab(Integer visibleIndex) {
  TcxTab* tab = GetTab(visibleIndex);
  return !tab->IsTracking() && (tab->IsPressed() || tab->GetSelected() || tab->IsMainTab());
}

// Here tracking counts as pressed as well. DrawTab asks the same method, so the frame and the
// content offsets change at the same moment.
Boolean TcxPCButtonsPainter::IsMainTab(Integer visibleIndex) {
  TcxTab* tab = GetTab(visibleIndex);
  return tab->IsTracking() || tab->IsPressed() || tab->GetSelected() || tab->IsMainTab();
}

void TcxPCButtonsPainter::DrawTab(TcxTab* tab, Integer visibleIndex) {
  TRect r = tab->GetFullRect();
  const Boolean pressed = IsMainTab(visibleIndex);
  TRect frame = r;
  // The eight sides make two rings: the first four entries draw the outer one and the last four
  // the inner one, since DrawRectLines shrinks the frame as it goes. The body below is therefore
  // filled from two pixels in.
  if (pressed)
    DrawRectLines(GetCanvas(), frame, {0, 1, 2, 3, 0, 1, 2, 3},
                  {cl3DDkShadow, cl3DDkShadow, clBtnHighlight, clBtnHighlight, clBtnShadow, clBtnShadow, cl3DLight,
                   cl3DLight},
                  false);
  else
    DrawRectLines(GetCanvas(), frame, {0, 1, 2, 3, 0, 1, 2, 3},
                  {clBtnHighlight, clBtnHighlight, cl3DDkShadow, cl3DDkShadow, cl3DLight, cl3DLight, clBtnShadow,
                   clBtnShadow},
                  false);
  FillRect(GetInflatedRect(r, -2, -2), GetTabBodyColor(visibleIndex));
  DrawFocusRect(visibleIndex, GetInflatedRect(r, -1, -1));
}

void TcxPCFlatButtonsPainter::DrawTab(TcxTab* tab, Integer visibleIndex) {
  TRect r = tab->GetFullRect();
  // The same rule as the shared IsMainTab of the button styles, so the sunken frame and the
  // shifted content go together.
  const Boolean pressed = !tab->IsTracking() && (tab->IsPressed() || tab->GetSelected() || tab->IsMainTab());
  Integer inset = 0;
  if (pressed) {
    Draw3DButtonFrame(r, true, true);
    // The flat frame is a single line; the line inside it, left out of the body, shows the
    // control's background instead of whatever the screen had there.
    FillRect(GetInflatedRect(r, -1, -1), GetControlBackgroundColor());
    // One pixel for the frame and one for the background line inside it. A hot button has only the
    // frame and uses 1; a button at rest has no frame and its body fills the whole rect.
    inset = 2;
  } else if (tab->IsHotTrack() || tab->IsTracking()) {
    TRect frame = r;
    DrawRectLines(GetCanvas(), frame, {0, 1, 2, 3}, {clBtnHighlight, clBtnHighlight, clBtnShadow, clBtnShadow}, false);
    inset = 1;
  }
  const TRect inside = GetInflatedRect(r, -inset, -inset);
  FillRect(inside, GetTabBodyColor(visibleIndex));
  // The rect is made one pixel larger because DrawFocusRect takes one off, so the focus frame ends
  // on the edge of the body.
  DrawFocusRect(visibleIndex, GetInflatedRect(inside, 1, 1));
}

// Paints the button in the standard way and then the separator between it and its neighbour. The
// gap belongs to the button before it, so the last one of a row draws none.
void TcxPCFlatButtonsPainter::PaintTab(Integer visibleIndex) {
  TcxPCStandardPainter::PaintTab(visibleIndex);
  TcxCustomTabControl* c = GetTabControl();
  TcxTab* tab = GetTab(visibleIndex);
  const Integer count = c->GetVisibleTabList()->GetCount();
  const TRect r = tab->GetNormalRect();
  const Boolean horizontal = c->IsHorizontalStrip();
  const Boolean backward = c->IsBackwardStrip();
  // The separated neighbour: the next tab of the row, or with rotated tabs the tab of the next
  // row that starts where this one does (rotated rows stand side by side along the strip).
  Integer next = -1;
  if (!c->GetRotate()) {
    if (visibleIndex + 1 < count && GetTab(visibleIndex + 1)->GetVisibleRow() == tab->GetVisibleRow())
      next = visibleIndex + 1;
  } else {
    // Gives the coordinate at which a tab begins in the direction the strip runs: the right or
    // bottom edge when it runs backwards. Equal starts mean that two rotated tabs hold the same
    // place in their rows.
    auto start = [&](const TRect& rect) {
      return horizontal ? (backward ? rect.Right : rect.Left) : (backward ? rect.Bottom : rect.Top);
    };
    for (Integer i = 0; i < count && next == -1; ++i)
      if (GetTab(i)->GetVisibleRow() == tab->GetVisibleRow() + 1 && start(GetTab(i)->GetNormalRect()) == start(r))
        next = i;
  }
  // No separator is drawn towards a neighbour that is scrolled out of view.
  if (next == -1 || !c->IsTabShown(next)) return;
  Integer along, across;
  c->GetTabsDistances(along, across);
  // A rotated tab's neighbour stands in the next row, so the distance between rows applies to it.
  const Integer gap = c->GetRotate() ? across : along;
  if (gap <= 0) return;
  const TRect n = GetTab(next)->GetNormalRect();
  // The gap lies on the neighbour's side of the tab; the line runs along that side.
  TRect gapRect;
  Boolean vertical;  // a vertical line, in a gap left or right of the tab
  // The side is found by comparing the two rects, so strips running backwards and rotated tabs
  // need no cases of their own.
  if (n.Left >= r.Right) {
    gapRect = TRect{r.Right, r.Top, r.Right + gap, r.Bottom};
    vertical = true;
  } else if (n.Right <= r.Left) {
    gapRect = TRect{r.Left - gap, r.Top, r.Left, r.Bottom};
    vertical = true;
  } else if (n.Top >= r.Bottom) {
    gapRect = TRect{r.Left, r.Bottom, r.Right, r.Bottom + gap};
    vertical = false;
  } else {
    gapRect = TRect{r.Left, r.Top - gap, r.Right, r.Top};
    vertical = false;
  }
  FillRect(gapRect, c->GetColor());
  // Centres the two-pixel line: a gap of 10 gives 4, so the line takes pixels 4 and 5 and leaves 4
  // free on either side. A gap of 3 gives 0.
  const Integer offset = (gap - 2) / 2;
  if (vertical) {
    const Integer x = gapRect.Left + offset;
    FillRect({x, r.Top + 1, x + 1, r.Bottom - 2}, clBtnShadow);
    FillRect({x + 1, r.Top + 1, x + 2, r.Bottom - 2}, clBtnHighlight);
  } else {
    const Integer y = gapRect.Top + offset;
    FillRect({r.Left + 1, y, r.Right - 2, y + 1}, clBtnShadow);
    FillRect({r.Left + 1, y + 1, r.Right - 2, y + 2}, clBtnHighlight);
  }
  // The whole gap is finished, background included, so the final background fill must leave it
  // alone.
  GetCanvas()->ExcludeFromClip(gapRect);
}

// ==== ExtraFlat ================================================================================

namespace {

Boolean TabsShownWithRows(TcxCustomTabControl* c) { return !c->GetHideTabs() && c->GetRowCount() > 0; }

// Tells whether some rows stand on the side of the page opposite to the tab position. The first
// rows are always counted from the top or left. With three rows, two of them on top, it is True
// for tabs on top because of the third row, and for tabs at the bottom because of the first two.
Boolean RowsOnOppositeSide(TcxCustomTabControl* c) {
  const TcxTabPosition p = c->GetTabPosition();
  if (p == tpTop || p == tpLeft) return c->GetTopOrLeftPartRowCount() != c->GetRowCount();
  return c->GetTopOrLeftPartRowCount() != 0;
}

}  // namespace

// The caption brings its own margin of 9 here, since GetTabExtraWidth covers only the image in
// this style. An empty caption still takes 12. With text 40 wide and a 16 pixel image without a
// border the width is 20 + 49 = 69, unless the minimum is larger.
Integer TcxPCExtraFlatPainter::CalculateTabNormalWidth(TcxTab* tab) {
  TcxCustomTabControl* c = GetTabControl();
  if (c->GetTabWidth() >= 1) return c->GetTabWidth();
  const Integer v = tab->GetVisibleIndex();
  TcxCanvas* canvas = GetScreenCanvas();
  c->PrepareTabFont(tab, canvas);
  const Integer caption = tab->GetCaption().empty() ? 12 : canvas->TextWidthOf(tab->GetCaption()) + 9;
  return std::max(GetTabExtraWidth(v) + caption, GetMinTabNormalWidth(v));
}

Integer TcxPCExtraFlatPainter::CalculateTabNormalHeight() {
  Integer height = std::max(GetTabContentHeight(), GetMinTabNormalHeight());
  if (GetTabControl()->GetRotate() && HasImages() && (height - GetImageSize().cy) % 2 != 0) ++height;
  // Four pixels of the requested height lie outside the tab's normal rect, so 30 asks for 26. A
  // request below the minimum is ignored, and one below the content height has no effect.
  const Integer requested = GetTabControl()->GetTabHeight() - 4;
  if (requested >= GetMinTabNormalHeight()) height = std::max(height, requested);
  return height;
}

TRect TcxPCExtraFlatPainter::GetTabCorrection(Integer visibleIndex) {
  return GetTab(visibleIndex)->IsMainTab() ? TRect{-1, -1, 1, 1} : TRect();
}

// Zero without an image, unlike the standard painter's 12, because the caption's margin is added
// in CalculateTabNormalWidth.
Integer TcxPCExtraFlatPainter::GetTabExtraWidth(Integer visibleIndex) {
  if (!HasImages() || (visibleIndex != -1 && !ShowsImage(visibleIndex) && !GetTabControl()->GetRotate())) return 0;
  return GetImageSize().cx + 2 * GetTabControl()->GetImageBorder() + 4;
}

void TcxPCExtraFlatPainter::GetImageWithTextContentOffsets(Integer visibleIndex, Integer (&offsets)[4]) {
  offsets[0] = IsMainTab(visibleIndex) ? 3 : 2;
  offsets[1] = offsets[2] = offsets[3] = 0;
}

void TcxPCExtraFlatPainter::GetTextContentOffsets(Integer visibleIndex, Integer (&offsets)[4]) {
  const Boolean main = IsMainTab(visibleIndex);
  offsets[0] = main ? 6 : 5;
  offsets[1] = 2;
  offsets[2] = 3;
  offsets[3] = 0;
  const Integer code = GetTabSideCode(visibleIndex);
  if (code == 5 || code == 7 || code == 10) {
    offsets[1] = 0;
    offsets[3] = 0;
  }
  // The main tab starts one pixel further in and gets one pixel less for the gap, so with an image
  // the first offset is 7 for both: 6 + 1 and 5 + 2.
  if (ShowsImage(visibleIndex)) offsets[0] += main ? 1 : 2;
}

void TcxPCExtraFlatPainter::GetTabTextWOffset(Integer visibleIndex, Integer& offset1, Integer& offset2) {
  offset1 = offset2 = IsMainTab(visibleIndex) ? 3 : 2;
}

// Tabs in a row are apart by the width of the separator line. Rows are apart by three pixels on
// the outer side plus the row lines on the page side, the same amounts that GetTabBodyRect and
// GetRowRect add to a normal rect.
void TcxPCExtraFlatPainter::GetTabsNormalDistance(Integer& along, Integer& across) {
  along = GetTabSeparatorWidth();
  across = GetRowIndent() + 3;
}

TcxPCTabsPosition TcxPCExtraFlatPainter::GetTabsPosition(TcxPCNavigatorButtons buttons) {
  TcxPCTabsPosition result = TcxPCStandardPainter::GetTabsPosition(buttons);
  // The row lines between the last row and the page belong to the tabs area.
  result.NearBorderOffset = GetRowIndent();
  result.FarBorderOffset = -GetRowIndent();
  return result;
}

// The frame has no line on the tabs' side, as DrawPageFrameLines leaves it out, so the page may
// move up by that one pixel.
void TcxPCExtraFlatPainter::CorrectPageClientRectOffset(TcxPCMargins& margins) {
  if (HasFrame() && TabsShownWithRows(GetTabControl())) --margins.Top;
}

TcxPCMargins TcxPCExtraFlatPainter::GetPageClientRectOffset() {
  TcxPCMargins m = TcxPCStandardPainter::GetPageClientRectOffset();
  // Room for the two-pixel band between the tabs and the page; GetJointBandRect places it there
  // and PaintPageArea fills it.
  if (TabsShownWithRows(GetTabControl())) m.Top += 2;
  CorrectPageClientRectOffset(m);
  return m;
}

// Three more pixels on the far side when rows of tabs stand there as well.
TcxPCMargins TcxPCExtraFlatPainter::GetPageFrameRectOffset() {
  TcxPCMargins m = TcxPCStandardPainter::GetPageFrameRectOffset();
  if (TabsShownWithRows(GetTabControl()) && RowsOnOppositeSide(GetTabControl())) m.Bottom += 3;
  return m;
}

TColor TcxPCExtraFlatPainter::GetDefaultClientColor() {
  return GetTabControl()->GetActivePageObject() ? TcxPCStandardPainter::GetDefaultClientColor()
                                                : GetControlBackgroundColor();
}

TColor TcxPCExtraFlatPainter::GetTabsAreaColor() {
  return GetTabControl()->GetIsTabsContainer() ? GetTabControl()->GetColor() : PCLightColor();
}

TColor TcxPCExtraFlatPainter::GetTabBodyColor(Integer visibleIndex) {
  TcxTab* tab = GetTab(visibleIndex);
  if (tab->GetHighlighted()) return GetHighlightColor();
  const TColor color = GetTabColor(visibleIndex);
  if (color != clDefault) return color;
  return tab->IsMainTab() ? clBtnFace : GetTabsAreaColor();
}

// Zero only between the go-dialog button and an arrow. The close button keeps its distance from
// any neighbour, and so do the two arrows from each other.
Integer TcxPCExtraFlatPainter::GetButtonsDistance(TcxPCNavigatorButton button, TcxPCNavigatorButton nextButton) {
  if (button == nbClose || nextButton == nbClose || (button != nbGoDialog && nextButton != nbGoDialog)) return 3;
  return 0;
}

// Fixed positions for each direction of the arrow. Only the go-dialog glyph moves when pressed, by
// one pixel down.
TPoint TcxPCExtraFlatPainter::GetButtonGlyphOffset(TcxPCNavigatorButton button) {
  const Boolean pressed = GetTabControl()->GetNavigatorButtonState(button) == nbsPressed;
  switch (button) {
    case nbGoDialog: return {3, pressed ? 5 : 4};
    case nbClose: return IsVerticalStrip() ? TPoint{3, 2} : TPoint{2, 3};
    default:
      switch (GetButtonArrowDirection(button)) {
        case adUp: return {2, 5};
        case adDown: return {2, 3};
        case adLeft: return {5, 2};
        default: return {3, 2};
      }
  }
}

TColor TcxPCExtraFlatPainter::GetButtonColor(TcxPCNavigatorButtonState state) {
  return state == nbsPressed || state == nbsHotTrack ? clBtnFace : GetTabsAreaColor();
}

TColor TcxPCExtraFlatPainter::GetButtonGlyphColor(TcxPCNavigatorButtonState state) {
  if (GetTabControl()->GetEnabled() && state != nbsDisabled) return state == nbsPressed ? clBtnHighlight : clBtnText;
  return clBtnShadow;
}

TcxPCButtonGlyphInfo TcxPCExtraFlatPainter::GetButtonGlyphInfo(TcxPCNavigatorButton button) {
  const TcxPCNavigatorButtonState state = GetTabControl()->GetNavigatorButtonState(button);
  TcxPCButtonGlyphInfo info;
  info.PenColor = GetButtonGlyphColor(state);
  info.FillColor = info.PenColor;
  // Always set, so that DrawButton does not draw its engraved pair of glyphs. The disabled look
  // comes from the colours instead: a shadow-coloured outline with a light filling.
  info.Enabled = true;
  info.AlternativeCloseGlyph = button == nbClose;
  if (button == nbClose || !GetTabControl()->GetEnabled() || state == nbsDisabled) info.FillColor = PCLightColor();
  return info;
}

// A button at rest has no frame, and the rect is left as it was, so that the background covers the
// whole button.
void TcxPCExtraFlatPainter::DrawButtonFrame(TRect& rect, TcxPCNavigatorButtonState state) {
  if (state != nbsPressed && state != nbsHotTrack) return;
  const Boolean pressed = state == nbsPressed;
  DrawRectLines(GetCanvas(), rect, {0, 1, 2, 3},
                {pressed ? clBtnShadow : clBtnHighlight, pressed ? clBtnShadow : clBtnHighlight,
                 pressed ? clBtnHighlight : clBtnShadow, pressed ? clBtnHighlight : clBtnShadow},
                false);
}

// Draws the page frame with one colour for left and top and another for right and bottom. The side
// towards the tabs is left open, because the last row's lines close it; without tabs all four
// sides are drawn. The order of the sides settles who owns the corners.
void TcxPCExtraFlatPainter::DrawPageFrameLines(TColor a, TColor b) {
  TRect r = GetPageFrameRect();
  TcxCanvas* canvas = GetCanvas();
  if (!TabsShownWithRows(GetTabControl())) {
    DrawRectLines(canvas, r, {0, 1, 2, 3}, {a, a, b, b}, false);
    return;
  }
  switch (GetTabControl()->GetTabPosition()) {
    case tpTop: DrawRectLines(canvas, r, {2, 3, 0}, {b, b, a}, false); break;
    case tpBottom: DrawRectLines(canvas, r, {2, 1, 0}, {b, a, a}, false); break;
    case tpLeft: DrawRectLines(canvas, r, {3, 2, 1}, {b, b, a}, false); break;
    case tpRight: DrawRectLines(canvas, r, {3, 0, 1}, {b, a, a}, false); break;
  }
}

void TcxPCExtraFlatPainter::PaintFrame() { DrawPageFrameLines(clBtnHighlight, clBtnShadow); }

TRect TcxPCExtraFlatPainter::GetJointBandRect() {
  TcxCustomTabControl* c = GetTabControl();
  if (!TabsShownWithRows(c)) return TRect();
  const TRect client = GetPageClientRect();
  switch (c->GetTabPosition()) {
    case tpTop: return {client.Left, client.Top - 2, client.Right, client.Top};
    case tpBottom: return {client.Left, client.Bottom, client.Right, client.Bottom + 2};
    case tpLeft: return {client.Left - 2, client.Top, client.Left, client.Bottom};
    default: return {client.Right, client.Top, client.Right + 2, client.Bottom};
  }
}

// The band continues the main tab's own colour towards the page, which makes the tab and the page
// look like one piece.
TColor TcxPCExtraFlatPainter::GetJointBandColor() {
  const Integer main = GetTabControl()->GetMainTabVisibleIndex();
  if (main != -1) {
    const TColor color = GetTabColor(main);
    if (color != clDefault) return color;
  }
  return clBtnFace;
}

void TcxPCExtraFlatPainter::PaintPageArea() {
  const TRect band = GetJointBandRect();
  if (!RectIsEmpty(band)) FillRect(band, GetJointBandColor());
  TcxPCStandardPainter::PaintPageArea();
}

// The order follows the clip: page first, then buttons, then tabs. With the buttons ahead of the
// tabs, a tab that runs under them cannot cover them.
void TcxPCExtraFlatPainter::DoPaint() {
  PaintPageArea();
  if (!GetTabControl()->GetHideTabs()) {
    PaintButtons();
    PaintTabs();
  }
}

// The rect handed to DrawFocusRect for the main tab, adjusted for each side. It is empty when
// there is no main tab.
TRect TcxPCExtraFlatPainter::GetMainTabFrameRect() {
  const Integer main = GetTabControl()->GetMainTabVisibleIndex();
  if (main == -1) return TRect();
  const TRect r = GetTab(main)->GetFullRect();
  switch (GetTabControl()->GetTabPosition()) {
    case tpTop: return {r.Left, r.Top, r.Right - 1, r.Bottom + 1};
    case tpBottom: return {r.Left + 1, r.Top - 1, r.Right - 1, r.Bottom - 1};
    case tpLeft: return {r.Left, r.Top, r.Right + 1, r.Bottom - 1};
    default: return {r.Left - 1, r.Top + 1, r.Right - 1, r.Bottom - 1};
  }
}

void TcxPCExtraFlatPainter::GetTabSeparatorOffsets(Integer& offset1, Integer& offset2) {
  offset1 = 2;
  offset2 = 2;
}

// The area a tab's colour fills. The main tab uses its full rect less the outline on three sides,
// while any other tab fills the height of its row. With an indent of 3, a normal rect of 10, 5,
// 60, 25 above the page gives 10, 2, 60, 28. Passing True for the row treats the main tab like the
// rest.
TRect TcxPCExtraFlatPainter::GetTabBodyRect(Integer visibleIndex, Boolean row) {
  TcxTab* tab = GetTab(visibleIndex);
  if (tab->IsMainTab() && !row) {
    TRect r = tab->GetFullRect();
    switch (TabSide(visibleIndex)) {
      case 0: return {r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom};
      case 1: return {r.Left + 1, r.Top, r.Right - 1, r.Bottom - 1};
      case 2: return {r.Left + 1, r.Top + 1, r.Right, r.Bottom - 1};
      default: return {r.Left, r.Top + 1, r.Right - 1, r.Bottom - 1};
    }
  }
  TRect r = tab->GetNormalRect();
  const Integer indent = GetRowIndent();
  switch (TabSide(visibleIndex)) {
    case 0: r.Top -= 3; r.Bottom += indent; break;
    case 1: r.Bottom += 3; r.Top -= indent; break;
    case 2: r.Left -= 3; r.Right += indent; break;
    default: r.Right += 3; r.Left -= indent; break;
  }
  return r;
}

// Index -1 stands for the bare row without a tab and is tested before any tab is fetched. A tab
// that is not the main one gets a one-pixel border in the colour of the strip, so its own colour
// stays clear of its neighbours.
void TcxPCExtraFlatPainter::DrawTabBody(TcxCanvas* canvas, const TRect& rect, Integer visibleIndex, Boolean reversed) {
  TRect r = rect;
  if (visibleIndex != -1 && !GetTab(visibleIndex)->IsMainTab()) {
    const TColor area = GetTabsAreaColor();
    DrawRectLines(canvas, r, {0, 1, 2, 3}, {area, area, area, area}, false);
  }
  canvas->FillRectWithColor(r, visibleIndex == -1 ? GetTabsAreaColor() : GetTabBodyColor(visibleIndex));
}

// Draws three sides and leaves the one facing the page open. The tab must exist, as its side is
// looked up by the main tab's index.
void TcxPCExtraFlatPainter::DrawMainTabOutline(const TRect& rect, TColor a, TColor b) {
  TRect r = rect;
  TcxCanvas* canvas = GetCanvas();
  const TRect original = rect;
  switch (TabSide(GetTabControl()->GetMainTabVisibleIndex())) {
    case 0: DrawRectLines(canvas, r, {0, 1, 2}, {a, a, b}, false); break;
    case 1:
      DrawRectLines(canvas, r, {0, 3, 2}, {a, b, b}, false);
      // For tabs below the page the light left line begins on the page side, and its first pixel
      // takes the dark colour there. The tab on the right gets the same treatment.
      canvas->SetPixelColor(original.Left, original.Top, b);
      break;
    case 2: DrawRectLines(canvas, r, {1, 0, 3}, {a, a, b}, false); break;
    default:
      DrawRectLines(canvas, r, {1, 2, 3}, {a, b, b}, false);
      canvas->SetPixelColor(original.Left, original.Top, b);
      break;
  }
}

void TcxPCExtraFlatPainter::DrawMainTabFrame(const TRect& rect) { DrawMainTabOutline(rect, clWhite, clBlack); }

void TcxPCExtraFlatPainter::DrawTabSeparator(const TRect& rect) {
  FillRect(rect, clBtnShadow);
  // The row's body is filled after its tabs and separators, and would cover this line if it stayed
  // in the clip.
  GetCanvas()->ExcludeFromClip(rect);
}

// Row p - 1 is the last of the near part and row p the first of the far part, so with three rows
// and p = 2 these are rows 1 and 2.
Boolean TcxPCExtraFlatPainter::IsRowNextToPage(Integer row) {
  TcxCustomTabControl* c = GetTabControl();
  const Integer p = c->GetTopOrLeftPartRowCount();
  return row == p - 1 || row == p;
}

TRect TcxPCExtraFlatPainter::GetRowRect(Integer row) {
  TcxCustomTabControl* c = GetTabControl();
  // The across extent of the row: its tabs' bodies.
  Integer first = -1;
  for (Integer i = 0; i < c->GetVisibleTabList()->GetCount(); ++i)
    if (GetTab(i)->GetVisibleRow() == row && c->IsTabShown(i)) {
      first = i;
      break;
    }
  // A row with no tab in view has an empty rect; PaintTabs skips it, and Office11's button
  // background then uses the button's own rect.
  if (first == -1) return TRect();
  TcxTab* tab = GetTab(first);
  TRect r = tab->GetNormalRect();
  const Integer indent = GetRowIndent();
  const Boolean nearPart = row < c->GetTopOrLeftPartRowCount();
  const Boolean horizontal = c->IsHorizontalStrip();
  // When the row has a frame, the row keeps one pixel away from the control's edges at both ends.
  // Otherwise it spans the whole control, wherever its tabs begin and end.
  const Integer shrink = HasRowFrame() ? 1 : 0;
  if (horizontal) {
    r.Left = shrink;
    r.Right = c->GetWidth() - shrink;
    if (nearPart) {
      r.Top -= 3;
      r.Bottom += indent;
    } else {
      r.Top -= indent;
      r.Bottom += 3;
    }
  } else {
    r.Top = shrink;
    r.Bottom = c->GetHeight() - shrink;
    if (nearPart) {
      r.Left -= 3;
      r.Right += indent;
    } else {
      r.Left -= indent;
      r.Right += 3;
    }
  }
  return r;
}

// The given number of pixel lines at the edge of the row that faces the page: the bottom or right
// edge for a near row, the top or left edge for a far one.
TRect TcxPCExtraFlatPainter::GetRowPageSideRect(const TRect& rowRect, Integer row, Integer count) {
  TcxCustomTabControl* c = GetTabControl();
  const Boolean nearPart = row < c->GetTopOrLeftPartRowCount();
  if (c->IsHorizontalStrip())
    return nearPart ? TRect{rowRect.Left, rowRect.Bottom - count, rowRect.Right, rowRect.Bottom}
                    : TRect{rowRect.Left, rowRect.Top, rowRect.Right, rowRect.Top + count};
  return nearPart ? TRect{rowRect.Right - count, rowRect.Top, rowRect.Right, rowRect.Bottom}
                  : TRect{rowRect.Left, rowRect.Top, rowRect.Left + count, rowRect.Bottom};
}

TRect TcxPCExtraFlatPainter::GetRowLine(const TRect& rowRect, Integer row, Integer index) {
  const TRect band = GetRowPageSideRect(rowRect, row, index + 1);
  const Boolean nearPart = row < GetTabControl()->GetTopOrLeftPartRowCount();
  if (GetTabControl()->IsHorizontalStrip())
    return nearPart ? TRect{band.Left, band.Top, band.Right, band.Top + 1}
                    : TRect{band.Left, band.Bottom - 1, band.Right, band.Bottom};
  return nearPart ? TRect{band.Left, band.Top, band.Left + 1, band.Bottom}
                  : TRect{band.Right - 1, band.Top, band.Right, band.Bottom};
}

void TcxPCExtraFlatPainter::DrawRowLines(const TRect& rect, Integer row) {
  const TcxTabPosition p = GetTabControl()->GetTabPosition();
  // In order from the page outwards: two lines in the face colour, then the line the tabs stand
  // on, white when light falls on it and black otherwise. The loop stops at three colours even if
  // the indent is larger.
  const TColor colors[3] = {clBtnFace, clBtnFace, p == tpTop || p == tpLeft ? clWhite : clBlack};
  for (Integer i = 0; i < GetRowIndent() && i < 3; ++i) FillRect(GetRowLine(rect, row, i), colors[i]);
}

// The outline of the main tab comes before the body, which keeps inside it. A transparent tab
// draws no body here, because the row's fill supplies it later.
void TcxPCExtraFlatPainter::DrawTab(TcxTab* tab, Integer visibleIndex) {
  const Boolean main = tab->IsMainTab();
  if (main) DrawMainTabFrame(tab->GetFullRect());
  if (!IsTabBodyTransparent(visibleIndex)) DrawTabBody(GetCanvas(), GetTabBodyRect(visibleIndex, false), visibleIndex);
  if (main) DrawFocusRect(visibleIndex, GetMainTabFrameRect());
}

// Paints row by row. In each row the tabs come first, then the separators between them, the lines
// towards the page and last the body of the whole row, which fills whatever the others left free.
void TcxPCExtraFlatPainter::PaintTabs() {
  TcxCustomTabControl* c = GetTabControl();
  TcxCanvas* canvas = GetCanvas();
  const Integer count = c->GetVisibleTabList()->GetCount();
  for (Integer row = 0; row < c->GetRowCount(); ++row) {
    std::vector<TcxPCTabImageAndTextData> records;
    std::vector<Integer> indexes;
    for (Integer i = 0; i < count; ++i) {
      if (!c->IsTabShown(i) || GetTab(i)->GetVisibleRow() != row) continue;
      PaintTab(i);
      // The record is copied because the next PaintTab overwrites it, and the transparent tabs are
      // reported only after the row's body has been drawn.
      records.push_back(FTabImageAndTextData);
      indexes.push_back(i);
      TcxTab* tab = GetTab(i);
      // The end of the list is tested first, so the tab after the last one is not asked about. No
      // separator is drawn after the last tab in view.
      const Boolean lastShown = i == count - 1 || !c->IsTabShown(i + 1);
      // Both neighbours must be ordinary tabs of the same row; beside the main tab its outline
      // already marks the border.
      if (!tab->IsMainTab() && !lastShown && GetTab(i + 1)->GetVisibleRow() == row && !GetTab(i + 1)->IsMainTab()) {
        Integer o1, o2;
        GetTabSeparatorOffsets(o1, o2);
        const TRect r = tab->GetNormalRect();
        const Integer w = GetTabSeparatorWidth();
        TRect separator;
        if (c->IsHorizontalStrip())
          separator = c->IsBackwardStrip() ? TRect{r.Left - w, r.Top + o1, r.Left, r.Bottom - o2}
                                           : TRect{r.Right, r.Top + o1, r.Right + w, r.Bottom - o2};
        else
          separator = c->IsBackwardStrip() ? TRect{r.Left + o1, r.Top - w, r.Right - o2, r.Top}
                                           : TRect{r.Left + o1, r.Bottom, r.Right - o2, r.Bottom + w};
        DrawTabSeparator(separator);
      }
    }
    const TRect rowRect = GetRowRect(row);
    if (RectIsEmpty(rowRect)) continue;
    DrawRowLines(rowRect, row);
    // The row lines leave the clip before the body is filled, since the body's rect covers them as
    // well.
    canvas->ExcludeFromClip(GetRowPageSideRect(rowRect, row, GetRowIndent()));
    DrawTabBody(canvas, rowRect, -1);
    for (std::size_t k = 0; k < indexes.size(); ++k) {
      if (!IsTabBodyTransparent(indexes[k])) continue;
      // The shared record is set back to this tab's copy, so that whoever is notified sees the
      // right image and caption rects. Tabs with an opaque body were reported in PaintTab already.
      FTabImageAndTextData = records[k];
      NotifyTabPainted(indexes[k]);
    }
    canvas->ExcludeFromClip(rowRect);
  }
}

// The band between the tabs and the page takes the main tab's colour: it is repainted with the
// main tab.
void TcxPCExtraFlatPainter::InvalidateTabRect(Integer visibleIndex) {
  TcxPCStandardPainter::InvalidateTabRect(visibleIndex);
  if (!GetTab(visibleIndex)->IsMainTab()) return;
  const TRect band = GetJointBandRect();
  if (!RectIsEmpty(band)) GetTabControl()->InvalidateArea(band, false);
}

// ==== UltraFlat ================================================================================

Boolean TcxPCUltraFlatPainter::HasLookAndFeel(TcxLookAndFeel* lookAndFeel) const {
  return lookAndFeel->GetPainterForThemeType(totTab)->StyleId() == cxPainterStyleUltraFlat;
}

// Buttons with frames of their own stand one pixel apart, and three from the close button.
Integer TcxPCUltraFlatPainter::GetButtonsDistance(TcxPCNavigatorButton button, TcxPCNavigatorButton nextButton) {
  return button == nbClose || nextButton == nbClose ? 3 : 1;
}

Integer TcxPCUltraFlatPainter::GetButtonWidth(TcxPCNavigatorButton button) {
  switch (button) {
    case nbGoDialog: return 11;
    case nbClose: return 14;
    default: return 15;
  }
}

TColor TcxPCUltraFlatPainter::GetButtonColor(TcxPCNavigatorButtonState state) {
  switch (state) {
    case nbsHotTrack: return clBtnFace;
    case nbsPressed: return clBtnShadow;
    default: return PCLightColor();
  }
}

TcxPCButtonGlyphInfo TcxPCUltraFlatPainter::GetButtonGlyphInfo(TcxPCNavigatorButton button) {
  const TcxPCNavigatorButtonState state = GetTabControl()->GetNavigatorButtonState(button);
  TcxPCButtonGlyphInfo info;
  info.PenColor = GetButtonGlyphColor(state);
  info.FillColor = info.PenColor;
  // Only a disabled control gives the engraved glyph of DrawButton. A single disabled button in an
  // enabled control shows its state through the glyph's colour alone.
  info.Enabled = GetTabControl()->GetEnabled();
  info.AlternativeCloseGlyph = button == nbClose;
  return info;
}

void TcxPCUltraFlatPainter::DrawButtonFrame(TRect& rect, TcxPCNavigatorButtonState state) {
  const TColor color = state == nbsHotTrack || state == nbsPressed ? clBlack : clBtnShadow;
  DrawRectLines(GetCanvas(), rect, {0, 1, 2, 3}, {color, color, color, color}, false);
}

void TcxPCUltraFlatPainter::PaintFrame() { DrawPageFrameLines(clBtnShadow, clBtnShadow); }

// The focus frame follows the body rect, because the outline has the same width on all three sides
// and needs no adjustment for each side.
TRect TcxPCUltraFlatPainter::GetMainTabFrameRect() {
  const Integer main = GetTabControl()->GetMainTabVisibleIndex();
  if (main == -1) return TRect();
  return GetTabBodyRect(main, false);
}

void TcxPCUltraFlatPainter::DrawMainTabFrame(const TRect& rect) { DrawMainTabOutline(rect, clBlack, clBlack); }

void TcxPCUltraFlatPainter::DrawRowLines(const TRect& rect, Integer row) {
  const Boolean next = IsRowNextToPage(row);
  // Beside the page the black line is the third one, away from the page, and the two lines below
  // it belong to the join. In the other rows it is the second, with a face-coloured line on either
  // side.
  const TColor colors[3] = {clBtnFace, next ? clBtnFace : clBlack, next ? clBlack : clBtnFace};
  for (Integer i = 0; i < GetRowIndent() && i < 3; ++i) FillRect(GetRowLine(rect, row, i), colors[i]);
}

// ==== Office11 =================================================================================

TcxPCOffice11Painter::TcxPCOffice11Painter(TcxCustomTabControl* tabControl) : TcxPCUltraFlatPainter(tabControl) {
  // Paired with the release in the destructor, so the shared palette resources stay loaded while
  // any painter of this style exists.
  AcquireOffice11Resources();
}

TcxPCOffice11Painter::~TcxPCOffice11Painter() { ReleaseOffice11Resources(); }

// A skin takes precedence: with one set, this painter does not offer itself even if the style
// number matches.
Boolean TcxPCOffice11Painter::HasLookAndFeel(TcxLookAndFeel* lookAndFeel) const {
  return !lookAndFeel->GetSkinPainter() &&
         lookAndFeel->GetPainterForThemeType(totTab)->StyleId() == cxPainterStyleOffice11;
}

// The page control's border colour is the palette's highlight entry.
TColor TcxPCOffice11Painter::GetBorderColor() { return Office11HighlightColor; }

// The separator is not centred. It begins at the outer edge on one pair of sides, and on the other
// the second offset of -1 carries it one pixel past the tab's normal rect.
void TcxPCOffice11Painter::GetTabSeparatorOffsets(Integer& offset1, Integer& offset2) {
  const TcxTabPosition p = GetTabControl()->GetTabPosition();
  if (p == tpTop || p == tpLeft) {
    offset1 = 0;
    offset2 = 2;
  } else {
    offset1 = 3;
    offset2 = -1;
  }
}

// The gradient runs across the strip, so it is horizontal for tabs at the left or right, and it
// keeps its colours along a whole row.
Boolean TcxPCOffice11Painter::GradientHorizontal() {
  const TcxTabPosition p = GetTabControl()->GetTabPosition();
  return p == tpLeft || p == tpRight;
}

// With gradients switched off both ends get the same half-and-half blend, so the callers can go on
// drawing a gradient and it comes out as an even fill.
void TcxPCOffice11Painter::GradientColors(TColor color1, TColor color2, TColor& first, TColor& second) {
  if (GetTabControl()->GetOptions().Contains(pcoGradient)) {
    first = color1;
    second = color2;
  } else {
    first = second = BlendColors(color1, color2, 50);
  }
}

void TcxPCOffice11Painter::FillGradient(TcxCanvas* canvas, const TRect& rect, TColor color1, TColor color2,
                                        Boolean horizontal) {
  if (RectIsEmpty(rect)) return;
  TColor a, b;
  GradientColors(color1, color2, a, b);
  DrawGradientRect(canvas->GetHandle(), rect, a, b, horizontal);
}

// A tab without a colour of its own, or the bare row, is drawn as a gradient: the selected pair of
// colours for the main tab and the background pair for the rest. A tab with its own colour gets a
// plain fill.
void TcxPCOffice11Painter::DrawTabBody(TcxCanvas* canvas, const TRect& rect, Integer visibleIndex, Boolean reversed) {
  const TColor body = visibleIndex == -1 ? clDefault : GetTabBodyColor(visibleIndex);
  const Boolean main = visibleIndex != -1 && GetTab(visibleIndex)->IsMainTab();
  if (body == clDefault) {
    TColor c1 = main ? Office11SelectedColor1 : Office11BackgroundColor1;
    TColor c2 = main ? Office11SelectedColor2 : Office11BackgroundColor2;
    if (reversed && GetTabControl()->GetOptions().Contains(pcoGradient)) std::swap(c1, c2);
    FillGradient(canvas, rect, c1, c2, GradientHorizontal());
    return;
  }
  TRect r = rect;
  if (!main) {
    const TcxTabPosition p = GetTabControl()->GetTabPosition();
    TColor a, b;
    GradientColors(Office11BackgroundColor1, Office11BackgroundColor2, a, b);
    // An ordinary coloured tab keeps one line on the page side in the strip's colour, taken from
    // the end of the gradient that lies there. The strip thus runs on unbroken beneath the tab.
    const TColor line = p == tpTop || p == tpLeft ? b : a;
    TRect one;
    switch (TabSide(visibleIndex)) {
      case 0: one = {r.Left, r.Bottom - 1, r.Right, r.Bottom}; --r.Bottom; break;
      case 1: one = {r.Left, r.Top, r.Right, r.Top + 1}; ++r.Top; break;
      case 2: one = {r.Right - 1, r.Top, r.Right, r.Bottom}; --r.Right; break;
      default: one = {r.Left, r.Top, r.Left + 1, r.Bottom}; ++r.Left; break;
    }
    canvas->FillRectWithColor(one, line);
  }
  canvas->FillRectWithColor(r, body);
}

TColor TcxPCOffice11Painter::GetJointBandColor() {
  const Integer main = GetTabControl()->GetMainTabVisibleIndex();
  if (main != -1) {
    const TColor color = GetTabColor(main);
    if (color != clDefault) return color;
  }
  if (!GetTabControl()->GetOptions().Contains(pcoGradient))
    return BlendColors(Office11SelectedColor1, Office11SelectedColor2, 50);
  const TcxTabPosition p = GetTabControl()->GetTabPosition();
  // The band continues the main tab's gradient, so it takes the end that touches the page: the
  // second colour for tabs on top or at the left, the first for the other two.
  return p == tpBottom || p == tpRight ? Office11SelectedColor1 : Office11SelectedColor2;
}

// Measured from the page frame here and not from the client area. The limits keep the band inside
// a frame that is less than two pixels deep.
TRect TcxPCOffice11Painter::GetJointBandRect() {
  TcxCustomTabControl* c = GetTabControl();
  if (!TabsShownWithRows(c)) return TRect();
  const TRect f = GetPageFrameRect();
  switch (c->GetTabPosition()) {
    case tpTop: return {f.Left, f.Top, f.Right, std::min(f.Top + 2, f.Bottom)};
    case tpBottom: return {f.Left, std::max(f.Bottom - 2, f.Top), f.Right, f.Bottom};
    case tpLeft: return {f.Left, f.Top, std::min(f.Left + 2, f.Right), f.Bottom};
    default: return {std::max(f.Right - 2, f.Left), f.Top, f.Right, f.Bottom};
  }
}

void TcxPCOffice11Painter::DrawMainTabFrame(const TRect& rect) {
  DrawMainTabOutline(rect, GetBorderColor(), GetBorderColor());
}

void TcxPCOffice11Painter::DrawTabSeparator(const TRect& rect) {
  // Two lines, the second shifted by one pixel right and down like a highlight. A separator of 50,
  // 2, 52, 20 gives 50, 2, 51, 19 and 51, 3, 52, 20. The first is cut from the clip, so the second
  // cannot cover it where they would overlap.
  const TRect first{rect.Left, rect.Top, rect.Right - 1, rect.Bottom - 1};
  FillRect(first, Office11SeparatorColor1);
  GetCanvas()->ExcludeFromClip(first);
  const TRect second = GetOffsetRect(first, 1, 1);
  FillRect(second, Office11SeparatorColor2);
  GetCanvas()->ExcludeFromClip(second);
}

void TcxPCOffice11Painter::DrawRowLines(const TRect& rect, Integer row) {
  const TRect band = GetRowPageSideRect(rect, row, 1);
  FillRect(band, GetBorderColor());
}

TcxPCMargins TcxPCOffice11Painter::GetPageClientRectOffset() {
  TcxPCMargins m = TcxPCExtraFlatPainter::GetPageClientRectOffset();
  // Without a frame PaintPageArea draws a border line between the page and the rows on the far
  // side; this is the pixel it needs.
  if (!HasFrame() && TabsShownWithRows(GetTabControl()) && RowsOnOppositeSide(GetTabControl())) ++m.Bottom;
  return m;
}

// May answer clDefault, which here means that the tab has no plain colour and is drawn as a
// gradient. DrawTabBody and IsTabBodyTransparent both test for it, so the value must not be used
// directly for filling.
TColor TcxPCOffice11Painter::GetTabBodyColor(Integer visibleIndex) {
  if (GetTab(visibleIndex)->GetHighlighted()) return GetHighlightColor();
  return GetTabColor(visibleIndex);
}

// An ordinary tab without a colour of its own shows the row's gradient through, which PaintTabs
// draws in one piece after the tabs. The main tab always draws its own body.
Boolean TcxPCOffice11Painter::IsTabBodyTransparent(Integer visibleIndex) {
  return !GetTab(visibleIndex)->IsMainTab() && GetTabBodyColor(visibleIndex) == clDefault;
}

// A gradient over the client area is stretched to its size, so after a resize even the parts that
// stayed visible have the wrong shade.
Boolean TcxPCOffice11Painter::NeedsRedrawOnResize() {
  const TcxPCOptions o = GetTabControl()->GetOptions();
  return o.Contains(pcoGradient) && o.Contains(pcoGradientClientArea);
}

TColor TcxPCOffice11Painter::GetButtonGlyphColor(TcxPCNavigatorButtonState state) {
  return state == nbsDisabled ? Office11DisabledTextColor : Office11TextColor;
}

void TcxPCOffice11Painter::DrawButtonFrame(TRect& rect, TcxPCNavigatorButtonState state) {
  const TColor color =
      GetTabControl()->GetEnabled() && state != nbsDisabled ? GetBorderColor() : Office11DisabledTextColor;
  DrawRectLines(GetCanvas(), rect, {0, 1, 2, 3}, {color, color, color, color}, false);
}

void TcxPCOffice11Painter::DrawButtonBackground(const TRect& rect, TcxPCNavigatorButtonState state) {
  TcxCanvas* canvas = GetCanvas();
  if (!canvas->IsRectVisible(rect)) return;
  // The gradient covers the whole buttons row, clipped to the button.
  TRect row = rect;
  const TRect rowRect = GetRowRect(0);
  // Without a tab in view there is no row to line up with, and the gradient covers just the
  // button.
  if (!RectIsEmpty(rowRect)) {
    if (GetTabControl()->IsHorizontalStrip()) {
      row.Top = rowRect.Top;
      row.Bottom = rowRect.Bottom;
    } else {
      row.Left = rowRect.Left;
      row.Right = rowRect.Right;
    }
  }
  // The clip is saved before it is narrowed to this button, because the gradient rect is larger
  // than the button and must not spill over its frame.
  canvas->PushClipRegion();
  canvas->IntersectClip(rect);
  switch (state) {
    case nbsPressed: FillGradient(canvas, row, Office11PressedColor1, Office11PressedColor2, GradientHorizontal()); break;
    case nbsHotTrack: FillGradient(canvas, row, Office11SelectedColor1, Office11SelectedColor2, GradientHorizontal()); break;
    default: DrawTabBody(canvas, row, -1); break;
  }
  canvas->PopClipRegion();
}

// The frame is a single line right around the client area, so it does not depend on the page frame
// rect.
void TcxPCOffice11Painter::PaintFrame() {
  const TRect r = GetInflatedRect(GetPageClientRect(), 1, 1);
  TRect frame = r;
  const TColor color = GetBorderColor();
  DrawRectLines(GetCanvas(), frame, {0, 1, 2, 3}, {color, color, color, color}, false);
}

void TcxPCOffice11Painter::PaintPageArea() {
  TcxCustomTabControl* c = GetTabControl();
  // Stands in for the missing frame: a line along the side of the page opposite to the tab
  // position, in the pixel reserved by GetPageClientRectOffset.
  if (!HasFrame() && TabsShownWithRows(c) && RowsOnOppositeSide(c)) {
    const TRect client = GetPageClientRect();
    TRect line;
    switch (c->GetTabPosition()) {
      case tpTop: line = {client.Left, client.Bottom, client.Right, client.Bottom + 1}; break;
      case tpBottom: line = {client.Left, client.Top - 1, client.Right, client.Top}; break;
      case tpLeft: line = {client.Right, client.Top, client.Right + 1, client.Bottom}; break;
      default: line = {client.Left - 1, client.Top, client.Left, client.Bottom}; break;
    }
    FillRect(line, GetBorderColor());
  }
  TcxPCExtraFlatPainter::PaintPageArea();
}

void TcxPCOffice11Painter::PaintPageClientArea() {
  auto* page = dynamic_cast<TControl*>(GetTabControl()->GetActivePageObject());
  const TRect r = GetPageClientRect();
  // No active page, or a page that follows its parent's colour, gets the strip's background. A
  // page with its own colour is filled with that colour instead.
  if (!page || page->GetParentColor()) {
    const TcxPCOptions o = GetTabControl()->GetOptions();
    if (o.Contains(pcoGradient) && o.Contains(pcoGradientClientArea))
      DrawGradientRect(GetCanvas()->GetHandle(), r, Office11BackgroundColor1, Office11BackgroundColor2,
                       GradientHorizontal());
    else
      FillRect(r, BlendColors(Office11BackgroundColor1, Office11BackgroundColor2, 50));
    return;
  }
  FillRect(r, page->GetColor());
}

void TcxPCOffice11Painter::FillTabBitmapBackground(TcxBitmap* bitmap, const TRect& rect, Integer visibleIndex) {
  if (visibleIndex < 0) return;
  // The body exactly as DrawTab paints it, in the coordinates of `rect`, the part of the control
  // the bitmap shows: a gradient over any other rect would not meet the one around the caption.
  const TRect body = GetOffsetRect(GetTabBodyRect(visibleIndex, false), -rect.Left, -rect.Top);
  const Integer orientation = GetCaptionOrientation();
  if (orientation == 0) {
    DrawTabBody(bitmap->GetCanvas(), body, visibleIndex);
    return;
  }
  // With turned captions a caption or an image is drawn upright and turned afterwards (square
  // images too): the body is drawn as it lies on the control, then turned back the other way, so
  // that turning the bitmap puts the gradient in place.
  std::unique_ptr<TcxBitmap32, orv::FreeDeleter> turned(new TcxBitmap32(rect.Width(), rect.Height()));
  // The bitmap is as large as the part of the control it shows, so the body, already shifted by
  // that part's corner, falls into place and anything outside is cut off.
  DrawTabBody(turned->GetCanvas(), body, visibleIndex);
  RotateBitmap(turned.get(), orientation == 1 ? 2 : 1);
  bitmap->GetCanvas()->CopyRectFrom(bitmap->GetBoundsRect(), turned->GetCanvas(), turned->GetBoundsRect());
}

// ==== Flat =====================================================================================

Boolean TcxPCFlatPainter::HasLookAndFeel(TcxLookAndFeel* lookAndFeel) const {
  return lookAndFeel->GetPainterForThemeType(totTab)->StyleId() == cxPainterStyleFlat;
}

TPoint TcxPCFlatPainter::GetButtonGlyphOffset(TcxPCNavigatorButton button) {
  const TPoint p = TcxPCTabsPainter::GetButtonGlyphOffset(button);
  // One pixel up and to the left of the Tabs style's position, because the frame here is one line
  // thick and not two.
  return {p.X - 1, p.Y - 1};
}

// The page-side line of the Tabs style is not included, as this outline draws nothing beyond the
// tab's own rect.
TcxRegion* TcxPCFlatPainter::GetTabClipRegion(Integer visibleIndex) {
  return new TcxRegion(GetTab(visibleIndex)->GetVisibleRect());
}

void TcxPCFlatPainter::DrawButtonFrame(TRect& rect, TcxPCNavigatorButtonState state) {
  const Boolean pressed = state == nbsPressed;
  const TColor a = pressed ? clBtnShadow : clBtnHighlight, b = pressed ? clBtnHighlight : clBtnShadow;
  DrawRectLines(GetCanvas(), rect, {0, 1, 2, 3}, {a, a, b, b}, false);
}

void TcxPCFlatPainter::DrawFrame(const TRect& rect) {
  TRect r = rect;
  DrawRectLines(GetCanvas(), r, {0, 1, 2, 3}, {clBtnHighlight, clBtnHighlight, clBtnShadow, clBtnShadow}, false);
}

void TcxPCFlatPainter::DrawTabOutline(Integer visibleIndex) {
  const TRect r = GetTab(visibleIndex)->GetFullRect();
  const Integer l = r.Left, t = r.Top, rt = r.Right, b = r.Bottom;
  const TColor h = clBtnHighlight, s = clBtnShadow, f = clBtnFace;
  // The inner light line is a brighter shade of the body, so it fits coloured tabs too; the dark
  // inner line on the lower sides stays in the face colour.
  const TColor c = BrightenColor(GetTabBodyColor(visibleIndex), 85);
  TcxCanvas* canvas = GetCanvas();
  auto line = [&](std::initializer_list<TPoint> points, TColor color) {
    const std::vector<TPoint> v(points);
    DrawPolylineWithEnd(v.data(), Integer(v.size()), canvas, color);
  };
  switch (TabSide(visibleIndex)) {
    case 0:
      line({{l, b - 1}, {l, t + 2}, {l + 2, t}, {rt - 3, t}, {rt - 2, t + 1}}, h);
      line({{rt - 1, t + 2}, {rt - 1, b - 1}}, s);
      line({{l + 1, b - 1}, {l + 1, t + 2}, {l + 2, t + 1}, {rt - 3, t + 1}, {rt - 2, t + 2}, {rt - 2, b - 1}}, c);
      break;
    case 1:
      line({{l, t}, {l, b - 3}, {l + 1, b - 2}}, h);
      line({{l + 2, b - 1}, {rt - 3, b - 1}, {rt - 1, b - 3}, {rt - 1, t}}, s);
      line({{l + 1, t}, {l + 1, b - 3}}, c);
      line({{l + 2, b - 2}, {rt - 3, b - 2}, {rt - 2, b - 3}, {rt - 2, t}}, f);
      break;
    case 2:
      line({{rt - 1, b - 1}, {l + 2, b - 1}}, s);
      line({{l + 1, b - 2}, {l, b - 3}, {l, t + 2}, {l + 2, t}, {rt - 1, t}}, h);
      line({{rt - 1, b - 2}, {l + 2, b - 2}, {l + 1, b - 3}, {l + 1, t + 2}, {l + 2, t + 1}, {rt - 1, t + 1}}, c);
      break;
    default:
      line({{l, t}, {rt - 3, t}, {rt - 2, t + 1}}, h);
      line({{rt - 1, t + 2}, {rt - 1, b - 3}, {rt - 3, b - 1}, {l, b - 1}}, s);
      line({{l, t + 1}, {rt - 3, t + 1}}, c);
      line({{rt - 2, t + 2}, {rt - 2, b - 3}, {rt - 3, b - 2}, {l, b - 2}}, f);
      break;
  }
  DrawTabCorners(visibleIndex);
}

// ==== Slanted ==================================================================================

namespace {

// The slant ends of a tab as the outline draws them.
struct TSlantEnds {
  Integer Left;   // 0 vertical, 1 small cut, 2 slant, 3 cut corner
  Integer Right;
};

}  // namespace

// The ends that are really slanted. Cut corners and rotated tabs give an empty set, so callers can
// take any member found here to mean that neighbours overlap at that end.
TcxTabSlantPositions TcxPCSlantedPainter::GetSlantPositions() {
  TcxCustomTabControl* c = GetTabControl();
  if (c->GetTabSlants()->GetKind() == skSlant && !c->GetRotate()) return c->GetTabSlants()->GetPositions();
  return {};
}

// The slant runs at 45 degrees, so it is as long as the tab is high, less one: a height of 20
// gives 19. A cut corner is always 6.
Integer TcxPCSlantedPainter::CalculateCutValue() {
  return GetTabControl()->GetTabSlants()->GetKind() == skSlant ? CalculateTabNormalHeight() - 1 : 6;
}

// The widths, margins and distances below all read FCutValue, so a layout has to pass through here
// after the height of the tabs has changed.
void TcxPCSlantedPainter::PrepareLayout() {
  TcxPCStandardPainter::PrepareLayout();
  FCutValue = CalculateCutValue();
}

// The least room beside the caption. With a cut of 19 one slanted end gives 19 - 2 + 8 = 25 and
// two give 38 - 4 + 8 = 42. Without slants it is 8, and for rotated tabs nothing is asked.
Integer TcxPCSlantedPainter::GetMinTabExtraWidth() {
  TcxCustomTabControl* c = GetTabControl();
  if (c->GetRotate()) return 0;
  const TcxTabSlantPositions positions = c->GetTabSlants()->GetPositions();
  const Integer n = (positions.Contains(spLeft) ? 1 : 0) + (positions.Contains(spRight) ? 1 : 0);
  if (n == 0) return 8;
  if (c->GetTabSlants()->GetKind() == skSlant) return FCutValue * n - 2 * n + 8;
  return FCutValue * n + GetFrameWidth() * (2 - n) + 4;
}

void TcxPCSlantedPainter::GetImageWithBorderSize(Integer& width, Integer& height) {
  const TSize size = GetImageSize();
  const Integer border = GetTabControl()->GetImageBorder();
  // The border counts only when there are images, so a control without them reserves no column at
  // all.
  width = size.cx > 0 ? size.cx + 2 * border : 0;
  height = size.cy > 0 ? size.cy + 2 * border : 0;
}

namespace {

// The part of the cut that widens a caption's margins across the tab. A slant's cut follows the
// tab's height (it is that height less one), so taking it across would make every layout
// thicker than the one before; a cut corner is a fixed 6 pixels and keeps its room.
Integer SlantedAcrossCut(TcxCustomTabControl* c, Integer cutValue) {
  return c->GetTabSlants()->GetKind() == skCutCorner ? cutValue : 0;
}

}  // namespace

void TcxPCSlantedPainter::GetImageWithTextContentOffsets(Integer visibleIndex, Integer (&offsets)[4]) {
  TcxCustomTabControl* c = GetTabControl();
  const Integer cut = SlantedAcrossCut(c, FCutValue);
  offsets[0] = 0;
  offsets[2] = 0;
  if (!c->GetRotate()) {
    offsets[1] = cut + 3;
    offsets[3] = 1;
    return;
  }
  const Boolean cutCorner = c->GetTabSlants()->GetKind() == skCutCorner && !c->GetTabSlants()->GetPositions().Empty();
  offsets[1] = offsets[3] = cutCorner ? cut + 2 : cut + 1;
}

void TcxPCSlantedPainter::GetTextContentOffsets(Integer visibleIndex, Integer (&offsets)[4]) {
  TcxCustomTabControl* c = GetTabControl();
  const Integer cut = SlantedAcrossCut(c, FCutValue);
  offsets[0] = 0;
  offsets[2] = 0;
  if (!c->GetRotate()) {
    offsets[1] = cut + 4;
    offsets[3] = 1;
    return;
  }
  offsets[1] = cut + 3;
  offsets[3] = cut + 1;
}

// The margins at the two ends of the caption. An end without a slant keeps 2 pixels, and a slanted
// one adds the length of the slant, so with a cut of 19 on the left they are 21 and 2.
void TcxPCSlantedPainter::GetTabTextWOffset(Integer visibleIndex, Integer& offset1, Integer& offset2) {
  TcxCustomTabControl* c = GetTabControl();
  const TcxTabSlants* slants = c->GetTabSlants();
  const Boolean cutCorner = slants->GetKind() == skCutCorner;
  if (c->GetRotate()) {
    offset1 = 2;
    offset2 = FCutValue + 5 + (cutCorner && !slants->GetPositions().Empty() ? 1 : 0);
  } else {
    const Integer slant = cutCorner ? 6 : FCutValue;
    offset1 = 2 + (slants->GetPositions().Contains(spLeft) ? slant : 0);
    offset2 = 2 + (slants->GetPositions().Contains(spRight) ? slant : 0);
  }
  // A caption turned the other way starts at the opposite end of the tab, so the margins change
  // places with it.
  if (GetCaptionOrientation() == 2) std::swap(offset1, offset2);
}

Integer TcxPCSlantedPainter::GetTabExtraWidth(Integer visibleIndex) {
  Integer o1, o2;
  // The index -1, for tabs in general, is replaced by 0 because the offsets are asked for a real
  // tab.
  GetTabTextWOffset(std::max(visibleIndex, 0), o1, o2);
  Integer result = o1 + o2;
  // Turned tabs all keep the image column when drawn, also those without an image of their own:
  // without it in their width the widest caption would be cut.
  if ((visibleIndex != -1 && ShowsImage(visibleIndex)) || (HasImages() && GetTabControl()->GetRotate())) {
    Integer w, h;
    GetImageWithBorderSize(w, h);
    result += w;
  }
  return std::max(result, GetMinTabExtraWidth());
}

Integer TcxPCSlantedPainter::CalculateTabNormalWidth(TcxTab* tab) {
  TcxCustomTabControl* c = GetTabControl();
  // A hidden tab takes no width, even when the control has a fixed tab width.
  if (!tab->GetVisible()) return 0;
  if (c->GetTabWidth() >= 1) return c->GetTabWidth();
  const Integer v = tab->GetVisibleIndex();
  TcxCanvas* canvas = GetScreenCanvas();
  c->PrepareTabFont(tab, canvas);
  Integer width = GetTabExtraWidth(v) + canvas->TextWidthOf(tab->GetCaption());
  // The distance between image and text is added under the same condition as the image column in
  // GetTabExtraWidth; the two conditions must stay alike.
  if (ShowsImage(v) || (HasImages() && c->GetRotate())) width += GetImageTextDistance(v);
  return std::max(width, GetMinTabNormalWidth(v));
}

// Index 0 stands for all tabs: the two offset methods here do not depend on the tab, and all tabs
// have one height. The larger of caption and image, each with its margins, decides.
Integer TcxPCSlantedPainter::GetTabContentHeight() {
  Integer text[4], image[4];
  GetTextContentOffsets(0, text);
  GetImageWithTextContentOffsets(0, image);
  Integer w, h;
  GetImageWithBorderSize(w, h);
  return std::max(GetMaxTabTextHeight() + text[1] + text[3], h > 0 ? h + image[1] + image[3] : 0);
}

void TcxPCSlantedPainter::GetTabsNormalDistance(Integer& along, Integer& across) {
  const TcxTabSlantPositions positions = GetSlantPositions();
  const Integer n = (positions.Contains(spLeft) ? 1 : 0) + (positions.Contains(spRight) ? 1 : 0);
  // A negative distance makes neighbours overlap by half the cut at each slanted end: with a cut
  // of 19 and both ends slanted it is -9 * 2 = -18. Straight tabs stand one pixel apart. Rows
  // overlap by three pixels.
  along = n > 0 ? -(FCutValue / 2) * n : 1;
  across = -3;
}

// One pixel is kept free at a slanted end of the strip. In a vertical strip the left end of a row
// is its bottom and the right end its top.
TcxPCMargins TcxPCSlantedPainter::GetTabsAreaExtension() {
  const TcxTabSlantPositions positions = GetSlantPositions();
  TcxPCMargins m;
  if (IsVerticalStrip()) {
    if (positions.Contains(spLeft)) m.Bottom = 1;
    if (positions.Contains(spRight)) m.Top = 1;
  } else {
    if (positions.Contains(spLeft)) m.Left = 1;
    if (positions.Contains(spRight)) m.Right = 1;
  }
  return m;
}

TcxPCMargins TcxPCSlantedPainter::GetTabsContainerOffsets() {
  if (!GetTabControl()->GetIsTabsContainer()) return TRect();
  const TcxTabSlantPositions positions = GetSlantPositions();
  // A slanted end already has one pixel from GetTabsAreaExtension, so it gets one less here and
  // both kinds of end come to two.
  Integer left = positions.Contains(spLeft) ? 1 : 2, right = positions.Contains(spRight) ? 1 : 2;
  // Tabs at the bottom or on the right take the row ends the other way round.
  const TcxTabPosition position = GetTabControl()->GetTabPosition();
  if (position == tpBottom || position == tpRight) std::swap(left, right);
  return {left, 0, right, 2};
}

// In a tabs container the page takes the colour of the main tab, so that the two look like one
// surface. InvalidateTabRect therefore repaints the page along with that tab.
TColor TcxPCSlantedPainter::GetClientColor() {
  TcxCustomTabControl* c = GetTabControl();
  const Integer main = c->GetMainTabVisibleIndex();
  if (c->GetIsTabsContainer() && main != -1) {
    const TColor color = GetTabColor(main);
    return color == clDefault ? clBtnFace : color;
  }
  return TcxPCStandardPainter::GetClientColor();
}

TcxPCMargins TcxPCSlantedPainter::GetPageClientRectOffset() {
  TcxPCMargins m = TcxPCStandardPainter::GetPageClientRectOffset();
  TcxCustomTabControl* c = GetTabControl();
  if (!TabsShownWithRows(c)) return m;
  if (c->GetIsTabsContainer()) m.Top += 2;
  // Without a frame the rows' base line is the only edge of the page, and it needs a pixel between
  // the tabs and the client area. Rows on the far side need one there as well.
  if (!HasFrame()) {
    ++m.Top;
    if (RowsOnOppositeSide(c)) ++m.Bottom;
  }
  return m;
}

TColor TcxPCSlantedPainter::GetTabBodyColor(Integer visibleIndex) {
  if (GetTab(visibleIndex)->GetHighlighted()) return GetHighlightColor();
  const TColor color = GetTabColor(visibleIndex);
  if (color != clDefault) return color;
  return GetTabControl()->GetIsTabsContainer() ? clBtnFace : GetTabControl()->GetColor();
}

// The single line of pixels between a tab and the page, along the visible part of the tab only. A
// tab scrolled out of view has none.
TRect TcxPCSlantedPainter::GetPageJointRect(Integer visibleIndex) {
  const TRect visible = GetTab(visibleIndex)->GetVisibleRect();
  if (RectIsEmpty(visible)) return TRect();
  switch (TabSide(visibleIndex)) {
    case 0: return {visible.Left, visible.Bottom, visible.Right, visible.Bottom + 1};
    case 1: return {visible.Left, visible.Top - 1, visible.Right, visible.Top};
    case 2: return {visible.Right, visible.Top, visible.Right + 1, visible.Bottom};
    default: return {visible.Left - 1, visible.Top, visible.Left, visible.Bottom};
  }
}

// Lists the outline from the bottom left end over the top to the bottom right end, always as for a
// tab above the page. For the other sides the width and height change places, and the caller turns
// the points with TransformPoints using the same rect.
TPoints TcxPCSlantedPainter::GetTabOutlinePoints(Integer visibleIndex, const TRect& rect) {
  TcxCustomTabControl* c = GetTabControl();
  const Integer side = TabSide(visibleIndex);
  const Integer l = rect.Left, b = rect.Bottom;
  const Integer w = side >= 2 ? rect.Height() : rect.Width();
  const Integer h = side >= 2 ? rect.Width() : rect.Height();
  const TcxTabSlants* slants = c->GetTabSlants();
  // Rotated tabs are never slanted, but they do get cut corners.
  const Boolean counts = !c->GetRotate() || slants->GetKind() == skCutCorner;
  const TcxTabSlantPositions positions = counts ? slants->GetPositions() : TcxTabSlantPositions{};
  const Boolean cutCorner = slants->GetKind() == skCutCorner;
  TPoints points;
  // Three forms for each end. For l = 0, b = 20 and h = 20 a slant goes from 0,19 to 19,0, a cut
  // corner from 0,19 over 0,6 to 6,0, and a plain end has its corner trimmed by two pixels. With
  // cut corners, an end that has none of its own is square.
  if (positions.Contains(spLeft)) {
    if (cutCorner)
      points = {{l, b - 1}, {l, b + 6 - h}, {l + 6, b - h}};
    else
      points = {{l, b - 1}, {l + h - 1, b - h}};
  } else if (cutCorner && !slants->GetPositions().Empty()) {
    points = {{l, b - 1}, {l, b - h}};
  } else {
    points = {{l, b - 1}, {l, b + 2 - h}, {l + 2, b - h}};
  }
  const Integer r = l + w - 1;
  // The right end mirrors the left one, with its points in the opposite order so that the outline
  // goes on from the top edge down to the base.
  if (positions.Contains(spRight)) {
    if (cutCorner)
      points.insert(points.end(), {{r - 6, b - h}, {r, b + 6 - h}, {r, b - 1}});
    else
      points.insert(points.end(), {{r - h + 1, b - h}, {r, b - 1}});
  } else if (cutCorner && !slants->GetPositions().Empty()) {
    points.insert(points.end(), {{r, b - h}, {r, b - 1}});
  } else {
    points.insert(points.end(), {{r - 2, b - h}, {r, b + 2 - h}, {r, b - 1}});
  }
  return points;
}

TcxRegion* TcxPCSlantedPainter::GetTabRegion(Integer visibleIndex, Boolean drawing) {
  // Row by row in the coordinates of a top tab: the pixels between the outline's two ends,
  // outline included, turned to the tab's side.
  const TRect rect = GetTab(visibleIndex)->GetFullRect();
  const Integer side = TabSide(visibleIndex);
  const TPoints outline = GetTabOutlinePoints(visibleIndex, rect);
  const Integer h = side >= 2 ? rect.Width() : rect.Height();
  const Integer b = rect.Bottom;
  auto* region = new TcxRegion;
  // The left end runs up to the first point on the top edge, the right end from the last one.
  auto xAt = [&](Integer y, Boolean leftEnd) {
    // Walk the polyline's segments of that end and interpolate.
    const std::size_t n = outline.size();
    // These start values mean that no segment crosses the row; the loop over the rows skips such
    // rows.
    Integer result = leftEnd ? INT32_MAX : INT32_MIN;
    for (std::size_t i = 0; i + 1 < n; ++i) {
      const TPoint a = outline[i], c = outline[i + 1];
      if (a.Y == c.Y) {
        // A level segment counts with both its ends. Handling it apart also keeps the
        // interpolation below from dividing by a height of zero.
        if (y == a.Y) result = leftEnd ? std::min({result, a.X, c.X}) : std::max({result, a.X, c.X});
        continue;
      }
      const Integer y0 = std::min(a.Y, c.Y), y1 = std::max(a.Y, c.Y);
      if (y < y0 || y > y1) continue;
      // The product is formed in 64 bits so that large coordinates do not overflow. On a slant
      // from 0,19 to 19,0, row 10 gives 19 * (10 - 19) / (0 - 19) = 9.
      const Integer x = a.X + Integer(Int64(c.X - a.X) * (y - a.Y) / (c.Y - a.Y));
      result = leftEnd ? std::min(result, x) : std::max(result, x);
    }
    return result;
  };
  for (Integer y = b - h; y < b; ++y) {
    Integer x0 = xAt(y, true), x1 = xAt(y, false);
    if (x0 > x1 || x0 == INT32_MAX || x1 == INT32_MIN) continue;
    if (drawing) {
      // The inside only: the outline drawn before stays.
      if (y == b - h) continue;
      ++x0;
      --x1;
      if (x0 > x1) continue;
    }
    TPoint corners[2] = {{x0, y}, {x1, y}};
    TransformPoints(rect, corners, 2, side);
    // Turning the row can reverse its ends or make it upright, so the corners are put in order
    // again. One is added because the right and bottom of a rect are not part of it.
    const TRect span{std::min(corners[0].X, corners[1].X), std::min(corners[0].Y, corners[1].Y),
                     std::max(corners[0].X, corners[1].X) + 1, std::max(corners[0].Y, corners[1].Y) + 1};
    region->CombineWith(new TcxRegion(span), roAdd);
  }
  return region;
}

// Hands out a region from a cache, since building one row by row is slow and painting and hit
// testing ask often. The cache owns it: callers must not free it, and must not keep it, as a later
// call may empty the cache.
TcxRegion* TcxPCSlantedPainter::TabRegion(Integer visibleIndex, Boolean drawing) {
  TcxCustomTabControl* c = GetTabControl();
  const std::array<Int64, 3> shape{Int64(c->GetTabSlants()->GetKind()), Int64(c->GetTabSlants()->GetPositions().Bits()),
                                   Int64(c->GetRotate())};
  // Room for every tab's two regions in a few layouts; past that the old ones go.
  const std::size_t limit = std::size_t(std::max<Integer>(c->GetVisibleTabList()->GetCount(), 1)) * 8;
  // The key holds only the rect, the side and the purpose, so a change in the kind of slant or in
  // rotation has to empty the cache. With 5 tabs the limit is 40 regions, enough for four layouts.
  // The check comes before the lookup, so it cannot drop the region about to be returned.
  if (shape != FTabRegionsShape || FTabRegions.size() >= limit) {
    FTabRegions.clear();
    FTabRegionsShape = shape;
  }
  const TRect r = GetTab(visibleIndex)->GetFullRect();
  auto& region = FTabRegions[{r.Left, r.Top, r.Right, r.Bottom, TabSide(visibleIndex), drawing ? 1 : 0}];
  if (!region) region.reset(GetTabRegion(visibleIndex, drawing));
  return region.get();
}

// The cached shape is copied into a new region, which the caller owns, and then cut to the part of
// the tab in view. The main tab also gets the joining line to the page, which lies outside its
// rect.
TcxRegion* TcxPCSlantedPainter::GetTabClipRegion(Integer visibleIndex) {
  auto* region = new TcxRegion;
  region->CombineWith(TabRegion(visibleIndex, false), roSet, false);
  region->CombineWith(new TcxRegion(GetTab(visibleIndex)->GetVisibleRect()), roIntersect);
  if (GetTab(visibleIndex)->IsMainTab()) region->CombineWith(new TcxRegion(GetPageJointRect(visibleIndex)), roAdd);
  return region;
}

// A point where tabs overlap belongs to the one drawn on top, as PaintTabs lays them: the main tab
// over its neighbours, and a row over the rows behind it (rows overlap across, and the row nearer
// the page is drawn first).
Boolean TcxPCSlantedPainter::IsPointOverTab(Integer visibleIndex, Integer x, Integer y) {
  if (!TabRegion(visibleIndex, false)->PtInRegion(x, y)) return false;
  TcxCustomTabControl* c = GetTabControl();
  const Integer main = c->GetMainTabVisibleIndex();
  if (visibleIndex == main) return true;
  const Integer p = c->GetTopOrLeftPartRowCount();
  // The place of a row in the painting order: the near part from the page outwards, then the far part.
  auto order = [p](Integer row) { return row < p ? p - 1 - row : row; };
  const Integer row = order(GetTab(visibleIndex)->GetVisibleRow());
  for (Integer i = 0; i < c->GetVisibleTabList()->GetCount(); ++i) {
    if (i == visibleIndex || !c->IsTabShown(i)) continue;
    TcxTab* other = GetTab(i);
    if (i != main && order(other->GetVisibleRow()) >= row) continue;
    // The simple rect test comes first and saves most lookups of a region.
    if (!IsPointInRect(other->GetVisibleRect(), x, y)) continue;
    if (TabRegion(i, false)->PtInRegion(x, y)) return false;
  }
  return true;
}

// The points are made for a top tab and turned in place, so all four sides share one description
// of the outline.
void TcxPCSlantedPainter::DrawTabShapeOutline(Integer visibleIndex, const TRect& rect) {
  const TPoints points = GetTabOutlinePoints(visibleIndex, rect);
  std::vector<TPoint> turned(points.begin(), points.end());
  TransformPoints(rect, turned.data(), Integer(turned.size()), TabSide(visibleIndex));
  DrawPolylineWithEnd(turned.data(), Integer(turned.size()), GetCanvas(), GetBorderColor());
}

// A band at the outer edge marks the main tab and the one under the mouse. It leaves the clip, so
// the background drawn after it fills only the rest; DrawTab has already limited the clip to the
// inside of the shape.
void TcxPCSlantedPainter::DrawTabHighlightBand(Integer visibleIndex) {
  TcxTab* tab = GetTab(visibleIndex);
  if (!tab->IsHotTrack() && !tab->IsMainTab()) return;
  const TRect r = tab->GetFullRect();
  const Integer d = GetFrameWidth() + 3;
  TRect band;
  switch (TabSide(visibleIndex)) {
    case 0: band = {r.Left, r.Top, r.Right, r.Top + d}; break;
    case 1: band = {r.Left, r.Bottom - d, r.Right, r.Bottom}; break;
    case 2: band = {r.Left, r.Top, r.Left + d, r.Bottom}; break;
    default: band = {r.Right - d, r.Top, r.Right, r.Bottom}; break;
  }
  FillRect(band, clHighlight);
  GetCanvas()->ExcludeFromClip(band);
}

// Gives the colours for the outer and the inner end. Under the mouse the shade runs from a
// brighter colour to the body colour itself, otherwise from a slightly brighter one to the body
// scaled by 90.
void TcxPCSlantedPainter::GetTabGradientColors(Integer visibleIndex, TColor& first, TColor& second) {
  const TColor body = GetTabBodyColor(visibleIndex);
  if (GetTab(visibleIndex)->IsHotTrack()) {
    first = BrightenColor(body, 20);
    second = body;
  } else {
    first = BrightenColor(body, 13);
    second = ScaleColorComponents(body, 90);
  }
}

void TcxPCSlantedPainter::DrawTabBackground(TcxCanvas* canvas, const TRect& rect, Boolean reversed,
                                            Boolean horizontal, Integer visibleIndex) {
  TcxTab* tab = GetTab(visibleIndex);
  const Boolean main = tab->IsMainTab();
  // The main tab is normally plain, to match the page. It gets a gradient only under the mouse and
  // in styles that allow it.
  const Boolean hotMain = main && tab->IsHotTrack() && GradientForHotMainTab();
  const TColor body = GetTabBodyColor(visibleIndex);
  if ((!main || hotMain) && GetTabControl()->GetOptions().Contains(pcoGradient)) {
    TColor first, second;
    GetTabGradientColors(visibleIndex, first, second);
    // For tabs below or to the right of the page the outer edge is at the other end of the
    // gradient, so the colours change places to keep the first one there.
    if (hotMain && (TabSide(visibleIndex) == 1 || TabSide(visibleIndex) == 3)) std::swap(first, second);
    if (reversed) std::swap(first, second);
    DrawGradientRect(canvas->GetHandle(), rect, first, second, horizontal);
    return;
  }
  canvas->FillRectWithColor(rect, body);
}

// Opens the base line under the main tab by filling it with the body colour. At an end without a
// slant the outline's last pixel is then set again, so the side line reaches the page border.
void TcxPCSlantedPainter::DrawTabPageJoint(Integer visibleIndex) {
  const TRect joint = GetPageJointRect(visibleIndex);
  if (RectIsEmpty(joint)) return;
  FillRect(joint, GetTabBodyColor(visibleIndex));
  const TcxTabSlantPositions positions = GetSlantPositions();
  const TRect r = GetTab(visibleIndex)->GetFullRect();
  const Integer side = TabSide(visibleIndex);
  const Integer w = side >= 2 ? r.Height() : r.Width();
  // The bottom of the rect is one line past the tab, which is where the base line lies.
  TPoint corners[2] = {{r.Left, r.Bottom}, {r.Left + w - 1, r.Bottom}};
  TransformPoints(r, corners, 2, side);
  if (!positions.Contains(spLeft)) GetCanvas()->SetPixelColor(corners[0].X, corners[0].Y, GetBorderColor());
  if (!positions.Contains(spRight)) GetCanvas()->SetPixelColor(corners[1].X, corners[1].Y, GetBorderColor());
}

// The outline is drawn first, then the clip is narrowed to the inside of the shape so that band
// and background cannot touch it. The cached region is only lent to the clip, hence the False.
void TcxPCSlantedPainter::DrawTab(TcxTab* tab, Integer visibleIndex) {
  const TRect full = tab->GetFullRect();
  TcxCanvas* canvas = GetCanvas();
  SaveClip();
  DrawTabShapeOutline(visibleIndex, full);
  canvas->SetClipRegion(TabRegion(visibleIndex, true), roIntersect, false);
  DrawTabHighlightBand(visibleIndex);
  const Integer side = TabSide(visibleIndex);
  DrawTabBackground(canvas, full, false, side >= 2, visibleIndex);
  RestoreClip();
  // The joining line lies outside the inner region, so it has to wait until the clip is restored.
  if (tab->IsMainTab()) DrawTabPageJoint(visibleIndex);
  const TRect text = FTabImageAndTextData.TextRect;
  if (!RectIsEmpty(text)) {
    const Boolean vertical = GetCaptionOrientation() != 0;
    // The focus frame surrounds the caption, with one more pixel along the text than across it. A
    // turned caption exchanges the two. An empty caption rect means no frame.
    DrawFocusRect(visibleIndex, GetInflatedRect(text, vertical ? 2 : 3, vertical ? 3 : 2));
  }
}

void TcxPCSlantedPainter::FillTabBitmapBackground(TcxBitmap* bitmap, const TRect& rect, Integer visibleIndex) {
  if (visibleIndex < 0) return;
  // The tab's background exactly as DrawTab paints it, in the coordinates of `rect`, the part of
  // the control the bitmap shows: shading over the bitmap alone would not meet the tab's own.
  const TRect body = GetOffsetRect(GetTab(visibleIndex)->GetFullRect(), -rect.Left, -rect.Top);
  const Boolean horizontal = TabSide(visibleIndex) >= 2;
  const Integer orientation = GetCaptionOrientation();
  if (orientation == 0) {
    DrawTabBackground(bitmap->GetCanvas(), body, false, horizontal, visibleIndex);
    return;
  }
  // A turned caption is drawn upright and turned afterwards: the background is drawn as it lies
  // on the control, then turned back the other way.
  std::unique_ptr<TcxBitmap32, orv::FreeDeleter> turned(new TcxBitmap32(rect.Width(), rect.Height()));
  DrawTabBackground(turned->GetCanvas(), body, false, horizontal, visibleIndex);
  RotateBitmap(turned.get(), orientation == 1 ? 2 : 1);
  bitmap->GetCanvas()->CopyRectFrom(bitmap->GetBoundsRect(), turned->GetCanvas(), turned->GetBoundsRect());
}

// Paints the main tab, then the rows from the page outwards, each followed by its base line. What
// is painted first stays on top, so a row nearer the page covers the rows that overlap it from
// behind.
void TcxPCSlantedPainter::PaintTabs() {
  TcxCustomTabControl* c = GetTabControl();
  TcxCanvas* canvas = GetCanvas();
  const Integer main = c->GetMainTabVisibleIndex();
  if (main != -1 && c->IsTabShown(main)) PaintTab(main);
  // Rows in painting order: the near part from the row next to the page outwards, then the far
  // part. The first of them is the row that meets the page.
  const Integer n = c->GetRowCount(), p = c->GetTopOrLeftPartRowCount();
  std::vector<Integer> order;
  for (Integer row = p - 1; row >= 0; --row) order.push_back(row);
  for (Integer row = p; row < n; ++row) order.push_back(row);
  const Boolean horizontal = c->IsHorizontalStrip();
  const Integer length = horizontal ? c->GetWidth() : c->GetHeight();
  const TRect tabsRect = c->GetTabsPositionRecord().NormalTabsRect;
  const Integer rowStart = horizontal ? tabsRect.Left : tabsRect.Top;
  const Integer rowEnd = horizontal ? tabsRect.Right : tabsRect.Bottom;
  // spLeft is the rows' left end (their bottom end in a vertical strip), spRight their right
  // (top) end; "low" is the end with the smaller coordinate.
  const TcxTabSlantPositions slants = GetSlantPositions();
  const Boolean lowSlanted = slants.Contains(horizontal ? spLeft : spRight);
  const Boolean highSlanted = slants.Contains(horizontal ? spRight : spLeft);
  for (Integer row : order) {
    // The value -1 marks a row in which no tab has been seen yet; a row still at -1 after the loop
    // has nothing in view and gets no line.
    Integer across = -1, thickness = 0;
    Integer from = 0, to = 0;  // the row's extent along, from its first to its last tab
    for (Integer i = 0; i < c->GetVisibleTabList()->GetCount(); ++i) {
      TcxTab* tab = GetTab(i);
      if (tab->GetVisibleRow() != row || !c->IsTabShown(i)) continue;
      const TRect r = tab->GetNormalRect();
      const Integer start = horizontal ? r.Left : r.Top, end = horizontal ? r.Right : r.Bottom;
      if (across == -1) {
        across = horizontal ? r.Top : r.Left;
        thickness = horizontal ? r.Height() : r.Width();
        from = start;
        to = end;
      }
      from = std::min(from, start);
      to = std::max(to, end);
      if (i != main) PaintTab(i);
    }
    if (across == -1) continue;
    // The row's base line on the page side runs across the whole control for the first and the
    // last row painted, for the far part's row next to the page (with rows on both sides of the
    // page its line is the page's edge there, which nothing else paints) and for a row whose tabs
    // reach a slanted end of the strip (the slant leaves the line beneath it open); any other row
    // has it under its own tabs only.
    const Boolean first = row == order.front();
    const Boolean meetsPage = first || row == p;
    const Boolean onSlantSide = (lowSlanted && from <= rowStart) || (highSlanted && to >= rowEnd);
    if (meetsPage || row == order.back() || onSlantSide) {
      from = 0;
      to = length;
    }
    const Boolean nearPart = row < p;
    // The line lies just past the row on its page side. A near row at 3 with a thickness of 20 has
    // it at 23; a far row at 50 has it at 49.
    const Integer lineAt = nearPart ? across + thickness : across - 1;
    auto lineAlong = [&](Integer a0, Integer a1, Integer c0, Integer c1) {
      const TRect line = horizontal ? TRect{a0, c0, a1, c1} : TRect{c0, a0, c1, a1};
      FillRect(line, GetBorderColor());
      // Each line leaves the clip at once, so the rows painted later and the background cannot
      // cross it.
      canvas->ExcludeFromClip(line);
    };
    lineAlong(from, to, lineAt, lineAt + 1);
    // The rows behind the first close the slanted ends of the line with a line across the row,
    // so that they stand as one block behind the row that meets the page.
    if (first) continue;
    // The closing line covers the row and its base line together: from 3 to 24 for the near row
    // above, and from 49 to 70 for the far one if it is 20 thick.
    const Integer outer = std::min(lineAt, across), inner = std::max(lineAt + 1, across + thickness);
    if (lowSlanted) lineAlong(from, from + 1, outer, inner);
    if (highSlanted) lineAlong(to - 1, to, outer, inner);
  }
}

// The main tab's line on the page side is drawn in its body colour: it is repainted with the tab.
// A tabs container fills its page in the main tab's colour too, so the page (with the two lines
// next to the tabs) is repainted with it.
void TcxPCSlantedPainter::InvalidateTabRect(Integer visibleIndex) {
  TcxPCStandardPainter::InvalidateTabRect(visibleIndex);
  TcxTab* tab = GetTab(visibleIndex);
  if (tab->IsMainTab() && !RectIsEmpty(tab->GetVisibleRect()))
    GetTabControl()->InvalidateArea(ExtendTowardsPage(tab->GetFullRect(), visibleIndex, 1), false);
  if (tab->IsMainTab() && GetTabControl()->GetIsTabsContainer()) {
    const TRect pageAndLines =
        ExtendRectByRotatedMargins(GetPageClientRect(), TRect{0, -2, 0, 0}, GetTabControl()->GetTabPosition());
    GetTabControl()->InvalidateArea(pageAndLines, false);
  }
}

Integer TcxPCSlantedPainter::GetButtonsDistance(TcxPCNavigatorButton button, TcxPCNavigatorButton nextButton) {
  return button == nbClose || nextButton == nbClose ? 3 : 1;
}

Integer TcxPCSlantedPainter::GetButtonsRegionHOffset() { return GetTabControl()->GetIsTabsContainer() ? 2 : 1; }
Integer TcxPCSlantedPainter::GetButtonsRegionWOffset() { return GetTabControl()->GetIsTabsContainer() ? 2 : 0; }

Integer TcxPCSlantedPainter::GetButtonWidth(TcxPCNavigatorButton button) {
  switch (button) {
    case nbGoDialog: return 13;
    case nbClose: return 16;
    default: return 17;
  }
}

TColor TcxPCSlantedPainter::GetButtonColor(TcxPCNavigatorButtonState state) {
  switch (state) {
    // Hot and pressed shades are mixed from the face colour, so they follow the system colours.
    case nbsHotTrack: return BlendColors(clBtnFace, clWhite, 35);
    case nbsPressed: return BlendColors(clBtnFace, clBlack, 90);
    default: return clBtnFace;
  }
}

TColor TcxPCSlantedPainter::GetButtonGlyphColor(TcxPCNavigatorButtonState state) {
  if (state == nbsDisabled || !GetTabControl()->GetEnabled()) return clBtnShadow;
  if (state == nbsPressed) return BlendColors(GetTabControl()->GetColor(), clWhite, 10);
  return clBtnText;
}

TcxPCButtonGlyphInfo TcxPCSlantedPainter::GetButtonGlyphInfo(TcxPCNavigatorButton button) {
  TcxPCButtonGlyphInfo info;
  info.PenColor = info.FillColor = GetButtonGlyphColor(GetTabControl()->GetNavigatorButtonState(button));
  // As in ExtraFlat, the flag is always set and the disabled state shows in the glyph's colour
  // only.
  info.Enabled = true;
  info.AlternativeCloseGlyph = button == nbClose;
  return info;
}

void TcxPCSlantedPainter::DrawButtonFrame(TRect& rect, TcxPCNavigatorButtonState state) {
  const TColor color = state == nbsHotTrack || state == nbsPressed ? clBlack : clBtnShadow;
  DrawRectLines(GetCanvas(), rect, {0, 1, 2, 3}, {color, color, color, color}, false);
}

void TcxPCSlantedPainter::PaintPageClientArea() {
  TRect r = GetPageClientRect();
  // A container's page also covers the two lines that GetPageClientRectOffset adds on the tabs'
  // side. The margin is -2 because a positive one would shrink the rect. PaintFrame makes the same
  // extension, so that the frame still encloses the fill.
  if (GetTabControl()->GetIsTabsContainer()) r = ExtendRectByRotatedMargins(r, TRect{0, -2, 0, 0}, GetTabControl()->GetTabPosition());
  FillRect(r, GetClientColor());
}

void TcxPCSlantedPainter::PaintFrame() {
  TRect r = GetInflatedRect(GetPageClientRect(), 1, 1);
  if (GetTabControl()->GetIsTabsContainer()) r = ExtendRectByRotatedMargins(r, TRect{0, -2, 0, 0}, GetTabControl()->GetTabPosition());
  const TColor color = GetBorderColor();
  DrawRectLines(GetCanvas(), r, {0, 1, 2, 3}, {color, color, color, color}, false);
}

// ==== OneNote ==================================================================================

void TcxPCOneNotePainter::GetImageWithTextContentOffsets(Integer visibleIndex, Integer (&offsets)[4]) {
  offsets[0] = 0;
  offsets[1] = 3;
  offsets[2] = 0;
  offsets[3] = 1;
}

void TcxPCOneNotePainter::GetTextContentOffsets(Integer visibleIndex, Integer (&offsets)[4]) {
  offsets[0] = 0;
  offsets[1] = 4;
  offsets[2] = 0;
  offsets[3] = 1;
}

// The caption starts after the long slant on one end and keeps four pixels at the steep one. A
// caption turned the other way finds them exchanged.
void TcxPCOneNotePainter::GetTabTextWOffset(Integer visibleIndex, Integer& offset1, Integer& offset2) {
  offset1 = FCutValue;
  offset2 = 4;
  if (GetCaptionOrientation() == 2) std::swap(offset1, offset2);
}

void TcxPCOneNotePainter::GetTabsNormalDistance(Integer& along, Integer& across) {
  // The slant of one tab reaches far under its neighbour: with a cut of 19 the distance is -14, so
  // tabs overlap by 14 pixels.
  along = 5 - FCutValue;
  across = -3;
}

// Four pixels stay free at each end of the strip, at the top and bottom when it is vertical.
TcxPCMargins TcxPCOneNotePainter::GetTabsAreaExtension() {
  return IsVerticalStrip() ? TRect{0, 4, 0, 4} : TRect{4, 0, 4, 0};
}

TcxPCMargins TcxPCOneNotePainter::GetTabsContainerOffsets() {
  return GetTabControl()->GetIsTabsContainer() ? TRect{0, 0, 0, 2} : TRect();
}

Integer TcxPCOneNotePainter::GetButtonsRegionHOffset() { return GetTabControl()->GetIsTabsContainer() ? 2 : 0; }

// Builds the shape as a polygon, in place of the row-by-row method of the base class. The drawing
// form is the inside that the background fills, and the other is the whole tab with its outline.
// The result goes to the cache in TabRegion or to the caller.
TcxRegion* TcxPCOneNotePainter::GetTabRegion(Integer visibleIndex, Boolean drawing) {
  const Integer side = TabSide(visibleIndex);
  TRect r = GetTab(visibleIndex)->GetFullRect();
  std::vector<TPoint> points;
  if (drawing) {
    switch (side) {
      case 0: ++r.Top; ++r.Bottom; break;
      case 1: ++r.Left; break;
      case 2: ++r.Top; ++r.Left; ++r.Right; break;
      default: ++r.Top; break;
    }
    const Integer l = r.Left, b = r.Bottom;
    const Integer w = side >= 2 ? r.Height() : r.Width(), h = side >= 2 ? r.Width() : r.Height();
    // The corrections depend on the side the figure is turned to. For side 0 with a full rect of
    // 0, 0, 80, 20 the inside runs through 2,20 then 18,4 then 22,2 then 78,2 then 78,20.
    Integer a = -2, bb = 3, c = 2;
    if (side == 1) {
      a = -3;
      bb = 4;
    } else if (side == 3) {
      a = -1;
      c = 3;
    }
    points = {{l + 2, b - 1}, {l + h + a, b - h + bb}, {l + h + c, b - h + 1}, {l + w - 2, b - h + 1}, {l + w - 2, b - 1}};
  } else {
    r = GetInflatedRect(r, 1, 1);
    const Integer l = r.Left, b = r.Bottom;
    const Integer w = side >= 2 ? r.Height() : r.Width(), h = side >= 2 ? r.Width() : r.Height();
    if (side == 3)
      points = {{l - 1, b - 1}, {l - 1, b - 3}, {l + 2, b - 3}, {l + h - 2, b - h + 2},
                {l + h + 2, b - h}, {l + w - 4, b - h}, {l + w - 1, b - h + 3}, {l + w - 1, b - 1}};
    else if (side == 2)
      points = {{l, b - 2}, {l + 1, b - 2}, {l + h - 3, b - h + 3}, {l + h + 2, b - h},
                {l + w - 5, b - h}, {l + w - 1, b - h + 4}, {l + w - 1, b - 1}};
    else
      points = {{l, b - 2}, {l + 1, b - 2}, {l + h - 3, b - h + 3}, {l + h + 2, b - h},
                {l + w - 4, b - h}, {l + w - 1, b - h + 3}, {l + w - 1, b - 1}};
  }
  // The points must be turned with the adjusted rect they were made from, not with the tab's full
  // rect, or the shape would be shifted.
  TransformPoints(r, points.data(), Integer(points.size()), side);
  std::vector<POINT> poly(points.begin(), points.end());
  auto* region = new TcxRegion(CreatePolygonRgn(poly.data(), int(poly.size()), WINDING));
  return region;
}

// The colour that lies beside a tab's outline: the body of whichever tab is at that point, or the
// control's background.
TColor TcxPCOneNotePainter::OutsideColor(Integer x, Integer y) {
  TcxCustomTabControl* c = GetTabControl();
  const Integer v = c->GetTabVisibleIndexAt(x, y);
  return v == -1 ? c->GetColor() : GetTabBodyColor(v);
}

// Draws three nested lines: the outline, a light line inside it along the slant and the top, and a
// line inside the steep end. Under the mouse all three share one scheme colour; otherwise the
// inner ones are mixed with the body colour, so they suit coloured tabs.
void TcxPCOneNotePainter::DrawTabShapeOutline(Integer visibleIndex, const TRect& rect) {
  TcxTab* tab = GetTab(visibleIndex);
  const TColor body = GetTabBodyColor(visibleIndex);
  TColor first, second, third;
  if (tab->IsHotTrack()) {
    first = second = third = OneNoteSchemeColor(4);
  } else if (tab->IsMainTab()) {
    first = OneNoteSchemeColor(1);
    second = BlendColors(clWhite, body, 60);
    third = BlendColors(second, body, 70);
  } else {
    first = OneNoteSchemeColor(2);
    second = BlendColors(BlendColors(clWhite, OneNoteSchemeColor(6), 50), body, 50);
    third = BlendColors(OneNoteSchemeColor(6), body, 50);
  }
  const Integer side = TabSide(visibleIndex);
  const Integer l = rect.Left, b = rect.Bottom;
  const Integer w = side >= 2 ? rect.Height() : rect.Width(), h = side >= 2 ? rect.Width() : rect.Height();
  // Takes a point as for a top tab and turns it before the lookup, since tabs are found by their
  // real position.
  auto outside = [&](Integer x, Integer y) {
    TPoint p{x, y};
    TransformPoints(rect, &p, 1, side);
    return OutsideColor(p.X, p.Y);
  };
  // Single pixels at the foot of the slant and at its upper bend are mixed with the colour
  // outside, which smooths the steps of the line. The one at the bend replaces a pixel of the
  // outline, so it comes after it.
  DrawTransformedPolyline(rect, {{l, b - 1}}, BlendColors(first, outside(l - 1, b - 1), 25), side);
  DrawTransformedPolyline(rect, {{l + 1, b - 1}, {l + 1, b - 1}, {l + h - 3, b - h + 3}, {l + h + 2, b - h},
                                 {l + w - 3, b - h}, {l + w - 1, b - h + 2}, {l + w - 1, b - 1}},
                          first, side);
  DrawTransformedPolyline(rect, {{l + h + 2, b - h}}, BlendColors(first, outside(l + h + 1, b - h), 60), side);
  DrawTransformedPolyline(rect, {{l + 2, b - 1}, {l + h - 3, b - h + 4}, {l + h + 2, b - h + 1}, {l + w - 4, b - h + 1}},
                          second, side);
  DrawTransformedPolyline(rect, {{l + w - 3, b - h + 1}, {l + w - 2, b - h + 2}, {l + w - 2, b - 1}}, third, side);
}

// The corners of a tab's outline are blended with the tab beside them, one pixel away: they are
// drawn again with the tab, or they keep the blend with its old colour.
void TcxPCOneNotePainter::InvalidateTabRect(Integer visibleIndex) {
  TcxPCSlantedPainter::InvalidateTabRect(visibleIndex);
  const TRect visible = GetTab(visibleIndex)->GetVisibleRect();
  if (!RectIsEmpty(visible)) GetTabControl()->InvalidateArea(GetInflatedRect(visible, 1, 1), false);
}

// Replaces the base line under the tab with a line in its colour. The first pixel is half border
// and half line, which softens the point where the long slant meets the page; unlike in the base
// class, no border pixel is set at the other end.
void TcxPCOneNotePainter::DrawTabPageJoint(Integer visibleIndex) {
  const TRect r = GetTab(visibleIndex)->GetFullRect();
  const Integer side = TabSide(visibleIndex);
  const Integer w = side >= 2 ? r.Height() : r.Width();
  const TColor line = GetTab(visibleIndex)->IsMainTab() ? GetTabBodyColor(visibleIndex) : GetBorderColor();
  DrawTransformedPolyline(r, {{r.Left, r.Bottom}}, BlendColors(GetBorderColor(), line, 50), side);
  DrawTransformedPolyline(r, {{r.Left + 1, r.Bottom}, {r.Left + w - 1, r.Bottom}}, line, side);
}
