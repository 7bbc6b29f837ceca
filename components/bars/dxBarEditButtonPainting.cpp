// The painters' drawing of the buttons that edit-like items carry at their right end (the
// ellipsis button of button edits, the up and down buttons of spin edits), of progress bars, and
// of the parts of a submenu's scroll buttons, in the base look and the flat and themed looks.
//
// Button edits keep the ellipsis button in part 4 and a drop-down button before it in part 3;
// spin edits keep the up button in part 3 and the down button in part 4; part 0 is the edit area.

#include <algorithm>
#include <cstdint>

#include "components/bars/dxBar.h"
#include "components/bars/dxBarDrawing.h"
#include "components/bars/dxBarInternal.h"
#include "components/foundation/cxGraphics.h"
#include "components/foundation/dxOffice11.h"
#include "components/foundation/dxThemeManager.h"
#include "platform/controls/Graphics.h"
#include "platform/drawing/Gdi.h"
#include "platform/windowing/User.h"

using namespace orv::dxbar_internal;

namespace {

// Theme parts of the spin and progress classes (the platform's visual-style numbering).
enum : int { kEbSpinUp = 1, kEbSpinDown = 2, kEbProgressBar = 1, kEbProgressBarVert = 2, kEbProgressChunk = 3,
             kEbProgressChunkVert = 4 };

// An inverted rectangle counts as empty too, so a layout step that runs out of room can leave
// Right below Left and the callers still skip it.
Boolean EbEmpty(const TRect& r) { return r.Right <= r.Left || r.Bottom <= r.Top; }

// The brush stays the caller's: system and bar brushes are passed here as well as brushes made
// with CreateSolidBrush, so this must not delete it.
void EbFill(HDC dc, const TRect& rect, HBRUSH brush) {
  if (EbEmpty(rect)) return;
  RECT r{rect.Left, rect.Top, rect.Right, rect.Bottom};
  FillRect(dc, &r, brush);
}

// Null for a block without a control, and callers test for that before they use the bar window.
TCustomdxBarControl* EbParent(TdxBarItemControlDrawParams* params) {
  return params->Owner ? params->Owner->GetParent() : nullptr;
}

// Painting with the bar window's own background brush lets the area around a button or bar blend
// with the rest of the window. Without a bar window the painter's toolbar brush stands in.
HBRUSH EbParentBrush(TdxBarPainter* painter, TdxBarItemControlDrawParams* params) {
  TCustomdxBarControl* parent = EbParent(params);
  return parent ? parent->GetBackgroundBrush() : painter->GetToolbarBrush();
}

// The control's edit area; the item rectangle for a block without a control.
TRect EbEditArea(TdxBarItemControlDrawParams* params, const TRect& itemRect) {
  TdxBarItemControl* control = params->Owner;
  if (control && control->GetPartCount() > 0 && !EbEmpty(control->GetPartRect(0))) return control->GetPartRect(0);
  return itemRect;
}

// The spin arrow the block carries; the painter's small arrow for a block without one.
TSize EbArrowSize(TdxBarPainter* painter, TdxBarItemControlDrawParams* params) {
  // Both dimensions must be positive for the block's own arrow to count. Positioning and drawing
  // both ask this function, so the arrow is centred with the size it is drawn in.
  auto* buttons = dynamic_cast<TdxBarEditButtonsControlDrawParams*>(params);
  if (buttons && buttons->ArrowSize.cx > 0 && buttons->ArrowSize.cy > 0) return buttons->ArrowSize;
  TSize size;
  painter->GetSmallArrowSize(size);
  return size;
}

// Rows of a triangle whose bounding box starts at the point: 1, 3, 5 ... pixels wide from the
// tip, the tip at the top (up) or at the bottom.
void EbTriangle(HDC dc, const TPoint& point, const TSize& size, Boolean up, COLORREF color) {
  // A 5 by 3 arrow pointing up has its centre at X + 2 and rows 1, 3 and 5 pixels wide; pointing
  // down the rows run 5, 3, 1. The row widths follow from cy alone and cx only sets the centre, so
  // cx should be 2 * cy - 1 for the triangle to fill its box.
  HBRUSH brush = CreateSolidBrush(color);
  const Integer centre = point.X + (size.cx - 1) / 2;
  for (Integer row = 0; row < size.cy; ++row) {
    const Integer half = up ? row : size.cy - 1 - row;
    EbFill(dc, TRect{centre - half, point.Y + row, centre + half + 1, point.Y + row + 1}, brush);
  }
  DeleteObject(brush);
}

// The length a position fills of a bar `length` long. Positions outside Min..Max count as the
// nearest end, and a bar whose Max does not exceed its Min shows nothing filled (the plain
// proportion would divide by zero or turn negative and paint outside the bar).
Integer EbFilledLength(Integer length, const TdxBarProgressControlDrawParams* progress) {
  // The callers pass the result of a dynamic_cast, so a block of another kind arrives as null and
  // counts as nothing filled.
  if (!progress || length <= 0) return 0;
  const std::int64_t min = progress->Min, max = progress->Max;
  if (max <= min) return 0;
  const std::int64_t position = std::clamp<std::int64_t>(progress->Position, min, max);
  const std::int64_t range = max - min;
  // Adding half the divisor rounds to the nearest pixel: length 100, range 3 and position 1 give
  // 203 / 6 = 33, position 2 gives 403 / 6 = 67. The 64-bit arithmetic keeps the product from
  // overflowing for large ranges.
  const std::int64_t filled = (std::int64_t(length) * (position - min) * 2 + range) / (2 * range);
  return Integer(std::min<std::int64_t>(filled, length));
}

// The theme of a class while visual styles show it; 0 when the plain look draws instead.
HTHEME EbTheme(TdxThemedObjectKind kind) {
  if (!IsVisualStyleActive(TdxThemedObjectKinds{kind})) return 0;
  return GetThemeHandle(kind);
}

void EbDrawThemed(HTHEME theme, HDC dc, int part, int state, const TRect& rect) {
  RECT r{rect.Left, rect.Top, rect.Right, rect.Bottom};
  DrawThemeBackground(theme, dc, part, state, r, nullptr);
}

}  // namespace

// ==== Base painter ==============================================================================

Integer TdxBarPainter::CalcEllipsisButtonWidth(Integer paintType, const TRect& rect) {
  // The width is a multiple of 7 plus 4, less the offsets, because DrawEllipsisGlyph takes a
  // seventh of it as the dot size. With zero offsets a height of 22 gives 14 + 4 = 18, and so dots
  // of 2 pixels. Heights from 4 to 10 leave only the 4, too narrow for dots.
  TRect offsets;
  GetEditButtonOffsets(paintType, offsets);
  return std::max(0, (rect.Height() - 4) / 7 * 7 - offsets.Left - offsets.Right + 4);
}

void TdxBarPainter::CalcEllipsisButtonRect(TdxBarItemControlDrawParams* params, const TRect& itemRect, TRect& rect) {
  // Cleared first, so each early return below reports "no button" as an empty rectangle, which
  // CalcButtonEditParts and the drawing code test for.
  rect = TRect();
  auto* buttons = dynamic_cast<TdxBarEditButtonsControlDrawParams*>(params);
  if (!buttons || !buttons->EllipsisVisible) return;
  const Integer width = CalcEllipsisButtonWidth(params->HostKind, itemRect);
  // The button is dropped unless it takes less than half of the edit area: a width of 18 needs an
  // area of at least 37 pixels.
  if (width <= 0 || 2 * width >= EbEditArea(params, itemRect).Width()) return;
  TRect offsets;
  GetEditButtonOffsets(params->HostKind, offsets);
  rect = TRect{itemRect.Right - offsets.Right - width, itemRect.Top + offsets.Top, itemRect.Right - offsets.Right,
               itemRect.Bottom - offsets.Bottom};
}

void TdxBarPainter::CalcButtonEditParts(TdxBarItemControlDrawParams* params, std::vector<TRect>& parts,
                                        const TRect& itemRect, Integer lastIndex) {
  // The resize comes before the reference to parts[3] is taken below, since growing the vector can
  // move its elements and leave an earlier reference dangling.
  if (parts.size() < 5) parts.resize(5);
  CalcEllipsisButtonRect(params, itemRect, parts[4]);
  TRect combo, image;
  GetComboButtonOffsets(params->HostKind, combo);
  GetEditImageOffsets(params->HostKind, image);
  TRect& button = parts[3];
  // Starts as the whole item less the combo offsets. Top and bottom stay, while the two horizontal
  // edges are narrowed below from the right.
  button = TRect{itemRect.Left + combo.Left, itemRect.Top + combo.Top, itemRect.Right - combo.Right,
                 itemRect.Bottom - combo.Bottom};
  const Boolean imageRect = HasEditImageRect(params);
  // The drop-down button ends where the ellipsis button begins, or at the item's right edge when
  // there is none. With an item ending at 100, no image rectangle, a combo offset of 1 and an
  // arrow width of 12, it spans 87 to 99.
  Integer end = EbEmpty(parts[4]) ? itemRect.Right : parts[4].Left;
  if (imageRect) end -= image.Left;
  // The combo's right offset is left out only when the painter has edit images and this block has
  // an image rectangle; the image offset has then already been taken off.
  if (!(HasEditImage() && imageRect)) end -= combo.Right;
  button.Right = end;
  // The item's left edge less its offset is the limit, so a narrow item gets a narrower button
  // instead of one that sticks out on the left.
  button.Left = std::max(button.Left, button.Right - ComboArrowWidthOf(this, params));
  // The edit area stops short of the button by the width of the split line, which leaves room for
  // that line between them.
  parts[0].Right = button.Left - GetSplitLineWidth();
}

void TdxBarPainter::DrawEllipsisButton(TdxBarItemControlDrawParams* params, const TRect& rect) {
  if (!params->Canvas || EbEmpty(rect)) return;
  // A button edit's pressed and selected states apply to the ellipsis button directly, unlike the
  // spin buttons, which compare HotPart first.
  DrawEditButtonFrame(params, params->Canvas->GetHandle(), params->Pressed, params->Selected, params->Enabled, rect);
  DrawEllipsisGlyph(params, rect);
}

void TdxBarPainter::DrawEllipsisGlyph(TdxBarItemControlDrawParams* params, const TRect& rect) {
  // The inverse of CalcEllipsisButtonWidth: a width of 18 gives dots of 2 pixels. Below 7 pixels
  // the dot size is 0 and only the frame shows.
  const Integer dot = rect.Width() / 7;
  if (dot <= 0 || !params->Canvas) return;
  // The pressed offset is applied to a copy, so the dots move while the frame drawn from the
  // caller's rectangle stays put.
  TRect r = rect;
  OffsetPressedRect(params->Pressed, r);
  // Three dots two dot sizes apart (start to start), centred along the bottom.
  const Integer left = r.Left + (r.Width() - 5 * dot) / 2;
  const Integer bottom = r.Bottom - GetScaledMetric(dot);
  // For a width of 18 and dots of 2, the first dot starts 4 pixels in and the others at 8 and 12;
  // the last ends at 14, leaving 4 pixels on either side.
  for (Integer i = 0; i < 3; ++i) {
    const Integer x = left + 2 * dot * i;
    DrawEllipsisDot(params, TRect{x, bottom - dot, x + dot, bottom});
  }
}

void TdxBarPainter::DrawEllipsisDot(TdxBarItemControlDrawParams* params, const TRect& rect) {
  HDC dc = params->Canvas->GetHandle();
  if (!params->Enabled) {
    FillShadowRect(dc, rect);
    return;
  }
  // Brushes from GetSysColorBrush belong to the system, so there is nothing to delete here.
  EbFill(dc, rect, GetSysColorBrush(params->Selected && IsWhiteButtonFace() ? COLOR_BTNFACE : COLOR_BTNTEXT));
}

void TdxBarPainter::CalcSpinArrowSize(Integer height, TSize& size) {
  // A height of 22 gives (11 - 2) / 2 = 4, an arrow of 7 by 4; heights below 8 give 0 by 0. The
  // width 2 * a - 1 is that of the widest row EbTriangle draws.
  const Integer a = std::max(0, (height / 2 - 2) / 2);
  size = TSize{a > 0 ? 2 * a - 1 : 0, a};
}

Integer TdxBarPainter::CalcSpinButtonWidth(Integer paintType, const TRect& rect) {
  TSize arrow;
  CalcSpinArrowSize(rect.Height(), arrow);
  TRect offsets;
  GetSpinButtonOffsets(paintType, offsets);
  // A height of 22 has a 7 by 4 arrow, so the width is 7 + 8 + 4 = 19 less the offsets. The width
  // grows with the height, and offsets larger than the sum give 0.
  return std::max(0, arrow.cx + 2 * arrow.cy + 4 - offsets.Left - offsets.Right);
}

void TdxBarPainter::CalcSpinButtonsWidth(TdxBarItemControlDrawParams* params, TSize& size) {
  TRect offsets;
  GetSpinButtonOffsets(params->HostKind, offsets);
  // The caller sets size.cy to the height and gets the width in size.cx. The offsets taken off by
  // CalcSpinButtonWidth are added back, because this is the whole room the buttons need, not just
  // their own width.
  size.cx = CalcSpinButtonWidth(params->HostKind, TRect{0, 0, 0, size.cy}) + offsets.Left + offsets.Right;
}

void TdxBarPainter::CalcSpinButtonRect(TdxBarItemControlDrawParams* params, const TRect& itemRect, TRect& rect,
                                       Integer button) {
  rect = TRect();
  const Integer width = CalcSpinButtonWidth(params->HostKind, itemRect);
  // As with the ellipsis button, spin buttons that would take half of the edit area or more are
  // left out, and the rectangle stays empty.
  if (width <= 0 || 2 * width >= EbEditArea(params, itemRect).Width()) return;
  TRect offsets;
  GetSpinButtonOffsets(params->HostKind, offsets);
  TRect r{itemRect.Right - offsets.Right - width, itemRect.Top + offsets.Top, itemRect.Right - offsets.Right,
          itemRect.Bottom - offsets.Bottom};
  // The two halves share this edge without overlapping. With an odd height the lower button gets
  // the extra row: a height of 21 splits into 10 and 11.
  const Integer middle = r.Top + r.Height() / 2;
  if (button == 1)
    r.Bottom = middle;
  else
    r.Top = middle;
  if (!EbEmpty(r)) rect = r;
}

void TdxBarPainter::CalcSpinParts(TdxBarItemControlDrawParams* params, std::vector<TRect>& parts,
                                  const TRect& itemRect) {
  if (parts.size() < 5) parts.resize(5);
  // Button numbers 1 and 2 become parts 3 and 4. The part numbers are what HotPart is compared
  // with and what later selects the arrow's direction.
  CalcSpinButtonRect(params, itemRect, parts[3], 1);
  CalcSpinButtonRect(params, itemRect, parts[4], 2);
  // Without spin buttons the edit area keeps its full width.
  if (EbEmpty(parts[3])) return;
  TRect offsets;
  GetSpinButtonOffsets(params->HostKind, offsets);
  // The minimum only lets the edit area shrink, so a right edge already set further left is kept.
  parts[0].Right = std::min(parts[0].Right, parts[3].Left - offsets.Left);
}

void TdxBarPainter::CalcSpinArrowPosition(TdxBarItemControlDrawParams* params, const TRect& buttonRect,
                                          TPoint& point, Integer direction) {
  const TSize size = EbArrowSize(this, params);
  point = TPoint{buttonRect.Left + (buttonRect.Width() - size.cx) / 2,
                 buttonRect.Top + (buttonRect.Height() - size.cy) / 2};
}

Integer TdxBarPainter::GetSpinButtonState(TdxBarItemControlDrawParams* params, Integer part) {
  // Being disabled wins over being hot, and the pressed state counts only for the part under
  // HotPart, so the other button stays normal during a press. The values 1 to 4 are the platform's
  // theme states for normal, hot, pressed and disabled; the themed look passes them on as they
  // are.
  if (!params->Enabled) return 4;
  if (params->HotPart == part) return params->Pressed ? 3 : 2;
  return 1;
}

void TdxBarPainter::DrawSpinButton(TdxBarItemControlDrawParams* params, const TRect& rect, Integer part) {
  if (!params->Canvas || EbEmpty(rect)) return;
  const Integer state = GetSpinButtonState(params, part);
  // A pressed button also counts as selected for its frame, since state 3 arises only on the hot
  // part.
  DrawEditButtonFrame(params, params->Canvas->GetHandle(), state == 3, state == 2 || state == 3, params->Enabled,
                      rect);
  TPoint point;
  CalcSpinArrowPosition(params, rect, point, part);
  // The arrow moves one pixel right and down with the press; only the point changes, not the
  // button rectangle.
  if (state == 3) point = TPoint{point.X + 1, point.Y + 1};
  DrawSmallArrowAt(params, point, part);
}

void TdxBarPainter::DrawSpinBackground(TdxBarItemControlDrawParams* params, const TRect& rect) {
  if (!params->Canvas) return;
  FillItemBackground(params->Owner, params->Canvas->GetHandle(), false, EbParentBrush(this, params), rect);
}

void TdxBarPainter::DrawSmallArrowAt(TdxBarItemControlDrawParams* params, const TPoint& point, Integer direction) {
  if (!params->Canvas) return;
  HDC dc = params->Canvas->GetHandle();
  const TSize size = EbArrowSize(this, params);
  // The direction is the button's part number: 3 points up and any other value points down.
  const Boolean up = direction == 3;
  if (params->Enabled) {
    EbTriangle(dc, point, size, up, GetSysColor(COLOR_BTNTEXT));
    return;
  }
  // The highlight copy, one pixel lower and to the right, must come first: the shadow arrow then
  // covers the overlap and leaves a light edge, the etched disabled look.
  EbTriangle(dc, TPoint{point.X + 1, point.Y + 1}, size, up, GetSysColor(COLOR_BTNHIGHLIGHT));
  EbTriangle(dc, point, size, up, GetSysColor(COLOR_BTNSHADOW));
}

void TdxBarPainter::DrawProgress(TdxBarItemControlDrawParams* params, const TRect& rect, TColor color) {
  if (!params->Canvas) return;
  // DrawProgressFrame shrinks the rectangle it gets to the inside of the frame, so it works on a
  // copy, and the filled length is measured from what is left.
  TRect bar = rect;
  DrawProgressFrame(params, bar);
  if (EbEmpty(bar)) return;
  // Along the bar, and top down on vertical toolbars, where items turn clockwise.
  const Boolean vertical = params->HostKind == hkRotatedToolbar;
  const Integer filled =
      EbFilledLength(vertical ? bar.Height() : bar.Width(), dynamic_cast<TdxBarProgressControlDrawParams*>(params));
  // The frame is already drawn by now, so a bar at its minimum, or a block without progress
  // values, still shows an empty frame.
  if (filled <= 0) return;
  TRect part = bar;
  if (vertical)
    part.Bottom = part.Top + filled;
  else
    part.Right = part.Left + filled;
  // ColorToRGB resolves system colour constants to real RGB values, which CreateSolidBrush needs.
  // The brush lives until the end of this method, so the drawing methods it is passed to must not
  // keep or delete it.
  HBRUSH brush = CreateSolidBrush(ColorToRGB(color));
  auto* progress = dynamic_cast<TdxBarProgressControlDrawParams*>(params);
  // A solid bar goes straight to FillProgressRect and skips DrawProgressBar, so it is not split
  // into chunks.
  if (progress && progress->Solid)
    FillProgressRect(params, part, brush);
  else
    DrawProgressBar(params, part, brush);
  DeleteObject(brush);
}

void TdxBarPainter::DrawProgressFrame(TdxBarItemControlDrawParams* params, TRect& rect) {
  // The background covers the whole rectangle before the border is taken off, so the border strip
  // shows the bar window's background.
  FillItemBackground(params->Owner, params->Canvas->GetHandle(), false, EbParentBrush(this, params), rect);
  const Integer border = GetProgressBorder();
  rect = TRect{rect.Left + border, rect.Top + border, rect.Right - border, rect.Bottom - border};
}

void TdxBarPainter::DrawProgressBar(TdxBarItemControlDrawParams* params, const TRect& rect, HBRUSH brush) {
  // Chunks two thirds of the bar's thickness long with 2 pixels between them; the last one
  // stops where the filled part ends.
  const Boolean vertical = params->HostKind == hkRotatedToolbar;
  const Integer start = vertical ? rect.Top : rect.Left;
  const Integer end = vertical ? rect.Bottom : rect.Right;
  // A bar 15 pixels thick has chunks of 10, so a filled length of 30 gives 0 to 10, 12 to 22 and a
  // shortened 24 to 30. The minimum of 1 matters at a thickness of 1, where the division gives 0
  // and nothing would be painted.
  const Integer chunk = std::max(1, (vertical ? rect.Width() : rect.Height()) * 2 / 3);
  for (Integer from = start; from < end; from += chunk + 2) {
    const Integer to = std::min(from + chunk, end);
    FillProgressChunk(params, vertical ? TRect{rect.Left, from, rect.Right, to} : TRect{from, rect.Top, to, rect.Bottom},
                      brush);
  }
}

void TdxBarPainter::FillProgressRect(TdxBarItemControlDrawParams* params, const TRect& rect, HBRUSH brush) {
  if (params->Canvas) EbFill(params->Canvas->GetHandle(), rect, brush);
}

void TdxBarPainter::CalcArrowSize(Integer textHeight, Integer& size, Integer& remainder) {
  // A text height of 13 gives size 3 and remainder 1. The size is not clamped: heights of 3 to 5
  // give 0 and smaller ones -1, which the caller must expect.
  size = textHeight / 3 - 1;
  remainder = textHeight % 3;
}

void TdxBarPainter::DrawScrollButtonItemPart(TdxBarSubMenuControl* subMenu, TcxCanvas* canvas, Boolean bottom) {
  if (!subMenu || subMenu->GetViewInfoCount() == 0) return;
  // The item at the end being scrolled is repainted: the last one for the bottom button, the first
  // one for the top. The count was checked above, so the index is valid.
  TdxBarItemControl* control = subMenu->GetViewInfoControl(bottom ? subMenu->GetViewInfoCount() - 1 : 0);
  TRect rect = control->GetItemRect();
  TRect gap;
  // A separator gap above the item is painted with it, by raising the top edge to the gap's top;
  // otherwise the gap would keep its old contents.
  if (subMenu->GetItemSeparatorRect(control, gap) && !EbEmpty(gap)) rect.Top = std::min(rect.Top, gap.Top);
  FillItemBackground(control, canvas->GetHandle(), false, subMenu->GetBackgroundBrush(), rect);
}

void TdxBarPainter::DrawScrollButtonSeparator(TdxBarSubMenuControl* subMenu, TcxCanvas* canvas, Boolean bottom) {
  // Only the bottom button can have this line, and only when the last item starts a recent group.
  if (!bottom || !subMenu || subMenu->GetViewInfoCount() == 0) return;
  TdxBarItemControl* control = subMenu->GetViewInfoControl(subMenu->GetViewInfoCount() - 1);
  if (!subMenu->StartsRecentGroup(control)) return;
  const TRect item = control->GetItemRect();
  // One pixel high along the item's top edge, and one pixel wider than the item on each side.
  const TRect line{item.Left - 1, item.Top, item.Right + 1, item.Top + 1};
  HDC dc = canvas->GetHandle();
  FillItemBackground(control, dc, true,
                     GetSysColorBrush(subMenu->IsNonRecent(control) ? COLOR_BTNSHADOW : COLOR_BTNHIGHLIGHT), line);
  // Taking the line out of the clip region keeps later drawing in this device context from
  // covering it. The exclusion is still in force on return, so the line must be drawn before this
  // call.
  ExcludeClipRect(dc, line.Left, line.Top, line.Right, line.Bottom);
}

// ==== Flat painter ==============================================================================

void TdxBarFlatPainter::CalcSpinParts(TdxBarItemControlDrawParams* params, std::vector<TRect>& parts,
                                      const TRect& itemRect) {
  // The base layout runs first because it sizes the vector and narrows the edit area; the flat
  // look then only adjusts the lower button.
  TdxBarPainter::CalcSpinParts(params, parts, itemRect);
  // The lower button reaches one pixel further down than the base layout allows; a button left out
  // for want of room stays as it is.
  if (!EbEmpty(parts[4])) parts[4].Bottom += 1;
}

void TdxBarFlatPainter::DrawSpinButton(TdxBarItemControlDrawParams* params, const TRect& rect, Integer part) {
  if (!params->Canvas || EbEmpty(rect)) return;
  const Boolean hot = params->HotPart == part;
  DrawEditButtonFrame(params, params->Canvas->GetHandle(), params->Pressed, hot, params->Enabled, rect);
  TPoint point;
  // The arrow keeps its centred position while pressed, where the base look moves it by a pixel.
  CalcSpinArrowPosition(params, rect, point, part);
  DrawSmallArrowAt(params, point, part);
}

void TdxBarFlatPainter::DrawSmallArrowAt(TdxBarItemControlDrawParams* params, const TPoint& point,
                                         Integer direction) {
  if (!params->Canvas) return;
  // Disabled is tested first, so it overrides the white-face case. The flat look marks it with a
  // single shadow-coloured arrow, without the highlight copy of the base look.
  Integer color = COLOR_BTNTEXT;
  if (!params->Enabled)
    color = COLOR_BTNSHADOW;
  else if (params->Selected && IsWhiteButtonFace())
    color = COLOR_BTNFACE;
  EbTriangle(params->Canvas->GetHandle(), point, EbArrowSize(this, params), direction == 3, GetSysColor(color));
}

// ==== XP painter ================================================================================

void TdxBarXPPainter::DrawEllipsisButton(TdxBarItemControlDrawParams* params, const TRect& rect) {
  if (!EbTheme(totToolBar) || !params->Canvas) {
    TdxBarPainter::DrawEllipsisButton(params, rect);
    return;
  }
  // The themed toolbar button of the block's states.
  TdxBarButtonLikeControlDrawParams button(params->Owner);
  // Only the canvas and the states are carried over. The host kind is set to a toolbar and the
  // content to an icon whatever the real host is, so the frame comes out as that of a plain
  // toolbar button.
  button.Canvas = params->Canvas;
  button.HostKind = hkToolbar;
  button.Content = ceIcon;
  button.Enabled = params->Enabled;
  button.Selected = params->Selected;
  button.Pressed = params->Pressed;
  button.Sunken = params->Pressed;
  DrawGlyphFrame(&button, params->Canvas->GetHandle(), rect);
  // The dots come after the frame, which would otherwise paint over them.
  DrawEllipsisGlyph(params, rect);
}

void TdxBarXPPainter::DrawEllipsisDot(TdxBarItemControlDrawParams* params, const TRect& rect) {
  // Enabled dots use the button text colour even when selected, without the base look's exception
  // for a white button face.
  if (params->Enabled)
    EbFill(params->Canvas->GetHandle(), rect, GetSysColorBrush(COLOR_BTNTEXT));
  else
    TdxBarPainter::DrawEllipsisDot(params, rect);
}

void TdxBarXPPainter::DrawSpinButton(TdxBarItemControlDrawParams* params, const TRect& rect, Integer part) {
  HTHEME theme = EbTheme(totSpin);
  if (!theme || !params->Canvas) {
    // The base method still calls this painter's virtual methods for the frame and the arrow, so
    // the fallback keeps any overrides of those.
    TdxBarPainter::DrawSpinButton(params, rect, part);
    return;
  }
  HDC dc = params->Canvas->GetHandle();
  // The background goes down first, so any transparent pixels of the themed button show the bar
  // window and not stale contents.
  FillItemBackground(params->Owner, dc, false, EbParentBrush(this, params), rect);
  // Theme states count from 1, so a lower value from GetSpinButtonState is raised to normal.
  const Integer state = std::max(1, GetSpinButtonState(params, part));
  // The themed part includes its arrow, so there is no separate arrow drawing here as in the base
  // look.
  EbDrawThemed(theme, dc, part == 3 ? kEbSpinUp : kEbSpinDown, state, rect);
}

void TdxBarXPPainter::DrawProgressFrame(TdxBarItemControlDrawParams* params, TRect& rect) {
  HTHEME theme = EbTheme(totProgress);
  if (!theme) {
    TdxBarPainter::DrawProgressFrame(params, rect);
    return;
  }
  HDC dc = params->Canvas->GetHandle();
  const int part = params->HostKind == hkRotatedToolbar ? kEbProgressBarVert : kEbProgressBar;
  // An opaque theme part covers the whole rectangle, so the background is filled only when some of
  // it would show through.
  if (IsThemeBackgroundPartiallyTransparent(theme, part, 0))
    FillItemBackground(params->Owner, dc, false, EbParentBrush(this, params), rect);
  EbDrawThemed(theme, dc, part, 0, rect);
  const RECT bounds{rect.Left, rect.Top, rect.Right, rect.Bottom};
  RECT content{};
  // On success the rectangle becomes the area inside the themed frame, where DrawProgress then
  // measures the filled length. If the call fails it stays the full rectangle.
  if (GetThemeBackgroundContentRect(theme, dc, part, 0, bounds, content) == S_OK)
    rect = TRect{content.Left, content.Top, content.Right, content.Bottom};
}

void TdxBarXPPainter::DrawProgressBar(TdxBarItemControlDrawParams* params, const TRect& rect, HBRUSH brush) {
  // While the theme is active its own chunk image is drawn and the brush plays no part, so the
  // progress colour shows only in the fallback or in a solid bar.
  HTHEME theme = EbTheme(totProgress);
  if (!theme) {
    TdxBarPainter::DrawProgressBar(params, rect, brush);
    return;
  }
  // The theme lays out the chunks itself.
  EbDrawThemed(theme, params->Canvas->GetHandle(),
               params->HostKind == hkRotatedToolbar ? kEbProgressChunkVert : kEbProgressChunk, 0, rect);
}
