// The painters' drawing of edit and combo items (caption, glyph, frame, drop-down button and the
// value), of labels and of separators, in the base look and the flat and Office 2003 looks; and
// the borders of drop-down lists and windows.
//
// Edit-like controls keep their part rectangles: 0 the edit area, 1 the glyph area, 2 the
// caption area, 3 the drop-down button. The frame around the edit area is the edit area grown by
// the edit button offsets (for combos: around the edit area and the button together).

#include <algorithm>

#include "components/bars/dxBar.h"
#include "components/bars/dxBarCommon.h"
#include "components/bars/dxBarDrawing.h"
#include "components/bars/dxBarInternal.h"
#include "components/bars/dxBarEdit.h"
#include "components/foundation/cxGraphics.h"
#include "components/foundation/dxOffice11.h"
#include "platform/controls/Graphics.h"
#include "platform/controls/UserControls.h"
#include "platform/drawing/Gdi.h"
#include "platform/windowing/User.h"

using namespace orv::dxbar_internal;

namespace {

// The Ep helpers take the bars' TRect and hand GDI a RECT copy, so the caller's rectangle is
// untouched. FillRect leaves out the right and bottom edges, so neighbouring rectangles that share
// an edge value don't overlap. The brush stays the caller's.
void EpFill(HDC dc, const TRect& rect, HBRUSH brush) {
  RECT r{rect.Left, rect.Top, rect.Right, rect.Bottom};
  FillRect(dc, &r, brush);
}

// FrameRect draws its one-pixel line inside the rectangle, so a second ring needs the rectangle
// inset by one first, as DrawDropDownListBorder does.
void EpFrame(HDC dc, const TRect& rect, HBRUSH brush) {
  RECT r{rect.Left, rect.Top, rect.Right, rect.Bottom};
  FrameRect(dc, &r, brush);
}

// Makes a brush for this one call and deletes it afterwards. ColorToRGB comes first because
// CreateSolidBrush needs a real RGB value, not a symbolic colour such as clBtnShadow.
void EpFrameColor(HDC dc, const TRect& rect, TColor color) {
  HBRUSH brush = CreateSolidBrush(ColorToRGB(color));
  EpFrame(dc, rect, brush);
  DeleteObject(brush);
}

void EpFillColor(HDC dc, const TRect& rect, TColor color) {
  HBRUSH brush = CreateSolidBrush(ColorToRGB(color));
  EpFill(dc, rect, brush);
  DeleteObject(brush);
}

// DrawEdge works on a copy and no caller passes BF_ADJUST, so the rectangle doesn't shrink by
// itself. Whoever draws an edge must inset its own rectangle by the edge's width afterwards.
void EpEdge(HDC dc, const TRect& rect, UINT edge, UINT flags = BF_RECT) {
  RECT r{rect.Left, rect.Top, rect.Right, rect.Bottom};
  DrawEdge(dc, &r, edge, flags);
}

// The result can be inverted when the rectangle is thinner than 2 * d: {0,0,1,1} inset by 1 gives
// {1,1,0,0}. EpEmpty counts that as empty, which is why many callers test the inset before
// painting it.
TRect EpInset(const TRect& r, Integer d) { return TRect{r.Left + d, r.Top + d, r.Right - d, r.Bottom - d}; }

Boolean EpEmpty(const TRect& r) { return r.Right <= r.Left || r.Bottom <= r.Top; }

// Yields an empty rectangle for a missing control or a part the control doesn't have. Callers can
// thus ask a plain edit for part 3 and learn from EpEmpty that there is no drop-down button.
TRect EpPart(TdxBarItemControl* control, Integer index) {
  return control && index < control->GetPartCount() ? control->GetPartRect(index) : TRect();
}

// Null when the block has no owner or the owner has no parent. A non-null result therefore proves
// that params->Owner is set, which EpNonRecent relies on.
TCustomdxBarControl* EpParent(TdxBarItemControlDrawParams* params) {
  return params && params->Owner ? params->Owner->GetParent() : nullptr;
}

// The handle is borrowed from the bar window or the painter and must not be deleted by the caller.
HBRUSH EpParentBrush(TdxBarPainter* painter, TdxBarItemControlDrawParams* params) {
  TCustomdxBarControl* parent = EpParent(params);
  return parent ? parent->GetBackgroundBrush() : painter->GetToolbarBrush();
}

// The cast fails for a null parent and for a parent that is not a submenu, so an item on a toolbar
// counts as recent and params->Owner is dereferenced only when it exists.
Boolean EpNonRecent(TdxBarItemControlDrawParams* params) {
  auto* subMenu = dynamic_cast<TdxBarSubMenuControl*>(EpParent(params));
  return subMenu && subMenu->IsNonRecent(params->Owner);
}

Boolean EpInMenu(TdxBarItemControlDrawParams* params) { return params->HostKind == hkMenu; }

// A block of another kind, such as a label's, is simply not read-only.
Boolean EpReadOnly(TdxBarItemControlDrawParams* params) {
  auto* edit = dynamic_cast<TdxBarEditLikeControlDrawParams*>(params);
  return edit && edit->ReadOnlyDisplay;
}

// A menu row shows its caption whatever Content says; on a toolbar the ceText bit decides.
Boolean EpCaptionShown(TdxBarItemControlDrawParams* params) {
  return EpInMenu(params) || (params->Content & ceText) != 0;
}

Boolean EpGlyphShown(TdxBarItemControlDrawParams* params) { return (params->Content & ceIcon) != 0; }

// The colour a brush paints with (a solid or system brush); the button face for anything else.
TColor EpBrushColor(HBRUSH brush) {
  LOGBRUSH info{};
  // GetObject returns the number of bytes it wrote, so a null or invalid handle fails the size
  // test and gets the button face. Pattern and hatched brushes fail the style test, having no
  // single colour to report.
  if (brush && GetObject(brush, sizeof(info), &info) == sizeof(info) && info.lbStyle == BS_SOLID)
    return TColor(info.lbColor & 0xFFFFFF);
  return TColor(GetSysColor(COLOR_BTNFACE));
}

}  // namespace

namespace orv::dxbar_internal {

// Takes the first width it can get: the one the bar window has measured, then one derived from the
// width of "0" on the block's canvas, then on the owner's canvas. CalcComboParts places the
// drop-down button with it. Unlike EpParent, it needs a non-null params.
Integer ComboArrowWidthOf(TdxBarPainter* painter, TdxBarItemControlDrawParams* params) {
  if (TCustomdxBarControl* parent = EpParent(params); parent && parent->GetComboArrowWidth() > 0)
    return parent->GetComboArrowWidth();
  // A block painted without a measured bar window measures "0" on its own canvas.
  TcxCanvas* canvas = params->Canvas ? params->Canvas : (params->Owner ? params->Owner->GetCanvas() : nullptr);
  // Stands in for the digit's width when there is no canvas or the measurement fails, so the
  // painter still gets a positive number to work from.
  Integer zero = 7;
  if (canvas) {
    SIZE size{};
    if (GetTextExtentPoint32(canvas->GetHandle(), "0", 1, &size) && size.cx > 0) zero = size.cx;
  }
  return painter->CalcComboArrowWidth(EpParent(params), zero);
}

}  // namespace orv::dxbar_internal

// ==== Base painter ==============================================================================

TColor TdxBarPainter::GetBarBackgroundColor(TdxBarItemControl* control) {
  // Reads the colour back from the brush that paints the bar. A bar with a patterned background
  // therefore reports the button face.
  TCustomdxBarControl* parent = control ? control->GetParent() : nullptr;
  return EpBrushColor(parent ? parent->GetBackgroundBrush() : GetToolbarBrush());
}

TColor TdxBarPainter::GetEditColor(TdxBarItemControlDrawParams* params) {
  // The disabled state outranks the item's own EditColor: a disabled edit takes the bar's
  // background colour. For an enabled one clDefault means "not set" and hands the choice to the
  // painter's default.
  if (!params->Enabled) return GetBarBackgroundColor(params->Owner);
  auto* edit = dynamic_cast<TdxBarEditLikeControlDrawParams*>(params);
  if (edit && edit->EditColor != clDefault) return edit->EditColor;
  return GetEditDefaultColor(params->Owner);
}

// Follows the same order as GetEditColor: disabled first, then the item's own colour unless it is
// clDefault, then the look's default. Keep the two in step, since GetEditColors hands out both as
// a pair.
TColor TdxBarPainter::GetEditTextColor(TdxBarItemControlDrawParams* params) {
  if (!params->Enabled) return GetEditDisabledTextColor();
  auto* edit = dynamic_cast<TdxBarEditLikeControlDrawParams*>(params);
  if (edit && edit->EditTextColor != clDefault) return edit->EditTextColor;
  return GetEditTextDefaultColor();
}

void TdxBarPainter::GetEditColors(TdxBarItemControlDrawParams* params, TColor& textColor, TColor& color) {
  textColor = GetEditTextColor(params);
  color = GetEditColor(params);
}

// Decides the fill flag for the caption and glyph areas in FillEditCaptionArea. The gap before the
// edit area asks IsEditSelectedInMenu instead, which in this look answers for non-recent rows and
// not for selected ones.
Boolean TdxBarPainter::IsEditHighlighted(TdxBarItemControlDrawParams* params) {
  return EpInMenu(params) && (params->Selected || EpNonRecent(params));
}

Boolean TdxBarPainter::IsEditSelectedInMenu(TdxBarItemControlDrawParams* params) {
  return EpInMenu(params) && EpNonRecent(params);
}

HBRUSH TdxBarPainter::GetEditBrush(TdxBarItemControl* control) {
  TCustomdxBarControl* parent = control ? control->GetParent() : nullptr;
  return parent ? parent->GetBackgroundBrush() : GetToolbarBrush();
}

Boolean TdxBarPainter::HasEditImageRect(TdxBarItemControlDrawParams* params) {
  return !EpEmpty(EpPart(params->Owner, 1));
}

// Leaves size.cx as it came when the look has no edit image or the control has no glyph area.
// Otherwise it replaces the width: a 16-pixel glyph area with a right offset of 3 gives 19.
void TdxBarPainter::CalcEditImageWidth(TdxBarItemControlDrawParams* params, TSize& size) {
  if (!HasEditImage() || !HasEditImageRect(params)) return;
  TRect offsets;
  GetEditImageOffsets(params->HostKind, offsets);
  size.cx = EpPart(params->Owner, 1).Width() + offsets.Right;
}

void TdxBarPainter::SelectEditText(TdxBarItemControl* control, HWND editWindow, Boolean notify) {
  if (!editWindow) return;
  // The notification code goes in the high word of wParam, and the message is sent to the edit
  // window itself. SendMessage returns after the handler is done, so the selection made next
  // covers whatever text the handler leaves behind.
  if (notify) SendMessage(editWindow, WM_COMMAND, WPARAM(EN_CHANGE) << 16, LPARAM(editWindow));
  // Start 0 and end -1 select the whole text of an edit control.
  SendMessage(editWindow, EM_SETSEL, 0, LPARAM(-1));
}

Integer TdxBarPainter::GetSeparatorItemSize(TdxBarItemControlDrawParams* params) {
  TCustomdxBarControl* parent = EpParent(params);
  return parent ? parent->GetBeginGroupSize() : GetToolbarSeparatorSize();
}

Boolean TdxBarPainter::HasStaticOwnBrush(TdxBarItemControlDrawParams* params) {
  return params->Owner && params->Owner->HasOwnBkBrush();
}

// Works on rectangles that come in with their widths already set: the glyph keeps its width, the
// caption is moved to start at the glyph's right edge, and the edit area shrinks by the button
// offsets. DrawEdit adds the same offsets back to find the frame, so both must use
// GetEditButtonOffsets.
void TdxBarPainter::CalcEditParts(TdxBarItemControlDrawParams* params, std::vector<TRect>& parts) {
  if (parts.size() < 3) parts.resize(3);
  TRect offsets;
  GetEditButtonOffsets(params->HostKind, offsets);
  TRect& glyph = parts[1];
  // The width has to be read before Left moves, or the glyph would shrink instead of shifting.
  // With a left offset of 2, a glyph at 0..16 goes to 2..18 and a 40-pixel caption then takes
  // 18..58.
  const Integer glyphWidth = glyph.Width();
  // A read-only edit on a toolbar has its frame around the whole item, so the glyph steps inside
  // that frame.
  if (EpReadOnly(params) && !EpInMenu(params)) glyph.Left += offsets.Left;
  glyph.Right = glyph.Left + glyphWidth;
  TRect& caption = parts[2];
  const Integer captionWidth = caption.Width();
  caption.Left = glyph.Right;
  caption.Right = caption.Left + captionWidth;
  TRect& edit = parts[0];
  edit = TRect{edit.Left + offsets.Left, edit.Top + offsets.Top, edit.Right - offsets.Right, edit.Bottom - offsets.Bottom};
}

// Sets the button from the item's rectangle and then cuts the edit area to end before it. It
// replaces the edit's right edge, so running CalcEditParts after it would take the edit offsets
// off that edge again.
void TdxBarPainter::CalcComboParts(TdxBarItemControlDrawParams* params, std::vector<TRect>& parts,
                                   const TRect& itemRect, Integer lastIndex) {
  if (parts.size() < 4) parts.resize(4);
  TRect offsets;
  GetComboButtonOffsets(params->HostKind, offsets);
  TRect& button = parts[3];
  button = TRect{itemRect.Left + offsets.Left, itemRect.Top + offsets.Top, itemRect.Right - offsets.Right,
                 itemRect.Bottom - offsets.Bottom};
  // The button is as wide as the arrow width, but doesn't reach past the item's left offset when
  // the item is narrow. For an item at 0..100 with offsets of 1 and an arrow width of 12, the
  // button is 87..99; with a split line of 1 the edit area ends at 86.
  button.Left = std::max(button.Left, button.Right - ComboArrowWidthOf(this, params));
  parts[0].Right = button.Left - GetSplitLineWidth();
}

// A null control is measured as if it stood on a toolbar.
Integer TdxBarPainter::CalcEditHeight(TdxBarItemControl* control, Integer textHeight) {
  const Integer paintType = control ? Integer(control->GetHostKind()) : Integer(hkToolbar);
  TRect buttons, content;
  GetEditButtonOffsets(paintType, buttons);
  GetEditContentOffsets(content);
  Integer top, bottom;
  GetEditFrameSizes(top, bottom);
  // The frame sizes are added and taken away again, so the height comes down to the text, the
  // button offsets and the content offsets. Text of 13, button offsets of 1 and 1, content offsets
  // of 3 and 3 and frame sizes of 2 and 2 give 13 + 2 + 4 + (6 - 4) = 21.
  return textHeight + buttons.Top + buttons.Bottom + top + bottom + (content.Top + content.Bottom - top - bottom);
}

// Shrinks the rectangle in place. The sides use the content offsets but the top and bottom use the
// frame sizes, so any vertical content space beyond the frame stays inside the text rectangle.
void TdxBarPainter::CalcEditTextRect(TdxBarItemControl* control, TRect& rect) {
  TRect content;
  GetEditContentOffsets(content);
  Integer top, bottom;
  GetEditFrameSizes(top, bottom);
  rect = TRect{rect.Left + content.Left, rect.Top + top, rect.Right - content.Right, rect.Bottom - bottom};
}

// Fills rect with margins, not with a position: Left and Right are distances from the area's
// edges. Kind 1 asks for the caption's margins, any other kind for the glyph's.
void TdxBarPainter::CalcEditCaptionRect(TdxBarItemControlDrawParams* params, Integer kind, TRect& rect) {
  if (kind == 1) {
    rect = TRect{GetEditCaptionWidth(params), 0, GetEditCaptionGap(), 0};
    return;
  }
  if (EpInMenu(params)) {
    GetEditCaptionMargins(params, rect);
    return;
  }
  TRect indent;
  GetTextIndentRect(indent);
  const Integer glyphWidth = params->Owner ? params->Owner->GetGlyphSize(params->SizeMode).cx : 0;
  // The left margin centres the glyph in its cell: a 22-pixel cell and a 16-pixel glyph give 3.
  // Without an owner the glyph width counts as 0 and the margin becomes half the cell.
  rect = TRect{(params->GlyphCellSize.cx - glyphWidth) / 2, 0, indent.Left, 0};
}

Integer TdxBarPainter::GetEditCaptionWidth(TdxBarItemControlDrawParams* params) {
  if (!EpGlyphShown(params)) return GetEditCaptionIndent(params);
  return EpInMenu(params) ? GetEditCaptionIndentInMenu(params) : 0;
}

// Lays the background under the caption, the gap before the edit area and the glyph. DrawEdit
// calls it before anything else is drawn, because the glyph and caption steps later cut their
// areas out of the clip region.
void TdxBarPainter::FillEditCaptionArea(TdxBarItemControlDrawParams* params) {
  TdxBarItemControl* control = params->Owner;
  HDC dc = params->Canvas->GetHandle();
  const Boolean inMenu = EpInMenu(params);
  HBRUSH captionBrush = inMenu && params->Selected ? GetSelectionBrush() : EpParentBrush(this, params);
  const TRect caption = EpPart(control, 2);
  const TRect edit = EpPart(control, 0);
  if (EpCaptionShown(params) || (inMenu && HasMenuBand() && !EpGlyphShown(params))) {
    TRect margins;
    CalcEditCaptionRect(params, 1, margins);
    TRect area = caption;
    // The trailing gap is left out here since it is filled below with another brush and another
    // flag.
    area.Right -= margins.Right;
    if (!EpEmpty(area)) FillItemBackground(control, dc, IsEditHighlighted(params), captionBrush, area);
    // The gap reaches the edit area itself: a read-only display's frame, drawn around the whole
    // item, leaves the room between its ring and the edit area to this fill.
    const TRect gap{std::max(area.Right, caption.Left), caption.Top, edit.Left, caption.Bottom};
    // The gap starts no further left than the caption itself: for a caption at 0..4 with a gap of
    // 6, area.Right is -2 and the gap begins at 0. Without that limit the fill would run over what
    // lies to the left.
    if (!EpEmpty(gap)) FillItemBackground(control, dc, IsEditSelectedInMenu(params), GetEditBrush(control), gap);
  }
  // The glyph's area is filled like the caption's: in a menu it is the row's part of the icon
  // band, which no one else paints (the menu paints its background only between items).
  if (EpGlyphShown(params)) {
    const TRect glyph = EpPart(control, 1);
    if (!EpEmpty(glyph)) FillItemBackground(control, dc, IsEditHighlighted(params), captionBrush, glyph);
  }
}

void TdxBarPainter::DrawEditSelection(TdxBarItemControlDrawParams* params, const TRect& rect) {
  DrawSelectionFrame(params->Canvas->GetHandle(), rect);
}

// Draws two one-pixel rings and returns rect shrunk by both. The outer ring is sunken for a
// selected item and background otherwise; the inner one is highlight-coloured for a disabled edit,
// unless it is a read-only display, which keeps the parent's brush.
void TdxBarPainter::DrawEditFrame(TdxBarItemControlDrawParams* params, TRect& rect) {
  TdxBarItemControl* control = params->Owner;
  HDC dc = params->Canvas->GetHandle();
  const Boolean nonRecent = EpNonRecent(params);
  const Boolean readOnly = EpReadOnly(params);
  HBRUSH parentBrush = EpParentBrush(this, params);
  if (params->Selected)
    EpEdge(dc, rect, BDR_SUNKENOUTER);
  else
    FrameItemBackground(control, dc, nonRecent, parentBrush, rect);
  const TRect inner = EpInset(rect, 1);
  HBRUSH innerBrush = params->Enabled || readOnly ? parentBrush : GetSysColorBrush(COLOR_BTNHIGHLIGHT);
  // A read-only display doesn't react to selection or to being disabled here; only a non-recent
  // menu row sets the flag for it.
  const Boolean useBrush = nonRecent || ((params->Selected || !params->Enabled) && !readOnly);
  if (!EpEmpty(inner)) FrameItemBackground(control, dc, useBrush, innerBrush, inner);
  rect = EpInset(rect, 2);
}

// Margins apply on toolbars only; in a menu the glyph gets its whole area. Must run between
// SaveClipRegion and RestoreClipRegion, because it leaves the glyph's area excluded from the clip.
void TdxBarPainter::DrawEditGlyph(TdxBarItemControlDrawParams* params, const TRect& rect) {
  TRect area = rect;
  if (!EpInMenu(params)) {
    TRect margins;
    CalcEditCaptionRect(params, 0, margins);
    area.Left += margins.Left;
    area.Right -= margins.Right;
  }
  HDC dc = params->Canvas->GetHandle();
  TRect glyphRect;
  // The glyph takes its hot image only while the look calls the caption hot.
  const Boolean selected = params->Selected;
  // DrawItemGlyph reads the state from the block, so Selected is changed for that one call. The
  // block is shared with the steps that follow, and the old value is put back on the throwing path
  // as well.
  params->Selected = IsEditCaptionHot(params->Owner);
  try {
    DrawItemGlyph(params, dc, area, glyphRect);
  } catch (...) {
    params->Selected = selected;
    throw;
  }
  params->Selected = selected;
  // The whole area is excluded, margins included, so nothing drawn later in DrawEdit can paint
  // over the glyph.
  ExcludeClipRect(dc, rect.Left, rect.Top, rect.Right, rect.Bottom);
}

// Draws the text aligned to the right (align 2, the value DrawStatic uses for taRightJustify), so
// it ends at the gap before the edit area. Like DrawEditGlyph, it then excludes its full area from
// the clip.
void TdxBarPainter::DrawEditCaptionText(TdxBarItemControlDrawParams* params, const TRect& rect) {
  TRect margins;
  CalcEditCaptionRect(params, 1, margins);
  const TRect text{rect.Left, rect.Top, rect.Right - margins.Right, rect.Bottom};
  HDC dc = params->Canvas->GetHandle();
  DrawItemText(params->Owner, dc, DT_SINGLELINE, IsFlatOnNonWhiteFace(), true, false,
               params->Selected && EpInMenu(params), params->Enabled, 2, text, params->Caption);
  ExcludeClipRect(dc, rect.Left, rect.Top, rect.Right, rect.Bottom);
}

// Paints the background with the canvas brush, so the brush must already hold the edit's colour.
// DT_NOPREFIX shows an ampersand in the value as it is instead of underlining the next letter.
void TdxBarPainter::DrawEditText(TcxCanvas* canvas, const TRect& rect, const AnsiString& text) {
  HDC dc = canvas->GetHandle();
  EpFill(dc, rect, canvas->GetBrushHandle());
  const int oldMode = SetBkMode(dc, TRANSPARENT);
  RECT r{rect.Left + 2, rect.Top, rect.Right, rect.Bottom};
  DrawText(dc, text.c_str(), Integer(text.size()), &r, DT_SINGLELINE | DT_NOPREFIX | DT_TOP);
  SetBkMode(dc, oldMode);
}

// Without DT_SINGLELINE, line breaks in the text start new lines. The whole rectangle is filled
// first and only then narrowed by CalcEditTextRect, so the margins get the background too.
void TdxBarPainter::DrawWindowItemText(TdxBarItemControl* control, TcxCanvas* canvas, const TRect& rect,
                                       const AnsiString& text) {
  HDC dc = canvas->GetHandle();
  EpFill(dc, rect, canvas->GetBrushHandle());
  TRect textRect = rect;
  CalcEditTextRect(control, textRect);
  SetBkMode(dc, TRANSPARENT);
  RECT r{textRect.Left, textRect.Top, textRect.Right, textRect.Bottom};
  DrawText(dc, text.c_str(), Integer(text.size()), &r, DT_NOPREFIX);
  SetBkMode(dc, OPAQUE);
}

void TdxBarPainter::EraseItemFrame(TdxBarItemControlDrawParams* params, const TRect& rect) {
  // A ring of the parent's background: two pixels at the top and bottom, one at the sides.
  HDC dc = params->Canvas->GetHandle();
  FrameItemBackground(params->Owner, dc, false, EpParentBrush(this, params), rect);
  // The sides keep their full width, so the second frame retraces the same side columns and adds
  // just one more row at the top and at the bottom.
  const TRect inner{rect.Left, rect.Top + 1, rect.Right, rect.Bottom - 1};
  if (!EpEmpty(inner)) FrameItemBackground(params->Owner, dc, false, EpParentBrush(this, params), inner);
}

HBRUSH TdxBarPainter::GetDropDownPartBrush(TdxBarItemControlDrawParams* params) {
  if (IsFlatStyle()) {
    // The flat look fills the part as its items: a menu item that is not selected stands on the
    // menu's background, otherwise the part takes the item background of its state (a disabled
    // item the keyboard stands on shows the selection too).
    if (EpInMenu(params) && !params->Selected) return EpParentBrush(this, params);
  }
  // The item's own brush where it has one (its colour), else the bar window's background.
  return GetItemBackgroundBrush(params);
}

// DrawComboButton changes the rectangle it is given: it may grow, shrink or shift it. The arrow is
// placed in the result, so it follows the button's state, while its size comes from the unchanged
// part.
void TdxBarPainter::DrawComboDropDownButton(TdxBarItemControlDrawParams* params, const TRect& rect) {
  TRect button = rect;
  DrawComboButton(params, button, GetDropDownPartBrush(params));
  Integer size = rect.Width() / 4;
  // An odd size gives the arrow a middle pixel to be symmetric about. A button 12 wide gives 3,
  // one 16 wide gives 4 and so 5, and one under 4 pixels still gives 1.
  if (size % 2 == 0) ++size;
  DrawComboArrow(params, button, GetArrowColor(params), size);
}

void TdxBarPainter::DrawComboArrow(TdxBarItemControlDrawParams* params, const TRect& rect, TColor color,
                                   Integer size) {
  if (!IsFlatStyle() && !params->Enabled) color = clDefault;
  DrawItemArrow(params->Canvas->GetHandle(), rect, true, color, IsFlatStyle(), params->Enabled, false, size);
}

// Two one-pixel rings, a shadow-coloured one outside and the given colour inside, so the border
// takes two pixels on every side.
void TdxBarPainter::DrawDropDownListBorder(HDC dc, TColor color, const TRect& rect) {
  EpFrame(dc, rect, GetSysColorBrush(COLOR_BTNSHADOW));
  const TRect inner = EpInset(rect, 1);
  if (!EpEmpty(inner)) EpFrameColor(dc, inner, color);
}

// Turns a window rectangle into the room left for its contents: one pixel off each side for the
// border, then the panel's height off one end. When calcCorner is off or the parent has no window,
// corner keeps the caller's value and still decides which end that is.
void TdxBarPainter::AdjustDropDownWindowRect(TRect& rect, TdxBarItemControl* control, Boolean calcCorner,
                                             Integer& corner) {
  rect = EpInset(rect, 1);
  if (calcCorner && control && control->GetParent() && control->GetParent()->HandleAllocated()) {
    TRect item = control->GetItemRect();
    POINT p{item.Left, item.Top};
    // The item's rectangle is in the parent window's client coordinates and is moved to screen
    // coordinates before GetDropDownCorner compares it with rect, so rect must be a screen
    // rectangle when the corner is to be calculated.
    ClientToScreen(control->GetParent()->GetHandle(), &p);
    item = TRect{p.X, p.Y, p.X + item.Width(), p.Y + item.Height()};
    corner = GetDropDownCorner(item, rect);
  }
  // Corners 2 and 3 put the panel at the bottom, the others at the top. With a panel of 10,
  // {0,0,100,80} becomes {1,1,99,69} for corner 2 and {1,11,99,79} for corner 0.
  if (corner == 2 || corner == 3)
    rect.Bottom -= GetDropDownPanelHeight();
  else
    rect.Top += GetDropDownPanelHeight();
}

void TdxBarPainter::DrawDropDownPanel(HWND window, Boolean hasPanel, Integer corner, TRect& gripRect,
                                      TRect& closeRect, Boolean hot, Boolean down) {
  // PaintDropDownFrame takes the close rectangle before the grip rectangle, the reverse of this
  // method's order. The flat painter makes the same call with true as the third argument.
  PaintDropDownFrame(window, hasPanel, false, hot, down, closeRect, gripRect, corner);
}

Integer TdxBarPainter::GetDropDownPanelHeight() { return CalcDropDownPanelHeight(); }

// Draws everything around the value in a fixed order: backgrounds, the selection in a menu, the
// frame, the glyph, the caption and last the drop-down button. The value itself is painted by
// DrawEditWindowItem.
void TdxBarPainter::DrawEdit(TdxBarItemControlDrawParams* params, const TRect& rect) {
  if (!params->Canvas) return;
  TdxBarItemControl* control = params->Owner;
  TcxCanvas* canvas = params->Canvas;
  HDC dc = canvas->GetHandle();
  HRGN saved = nullptr;
  Boolean had = false;
  // The glyph and caption steps, and the flat look's selection, shrink the clip region as they go.
  // Saving it here lets the restore at the end give the canvas back as it came.
  SaveClipRegion(dc, saved, had);
  FillEditCaptionArea(params);
  if (EpInMenu(params) && params->Selected) DrawEditSelection(params, rect);
  // The frame around the edit area (and a combo's button).
  const TRect edit = EpPart(control, 0);
  const TRect button = EpPart(control, 3);
  TRect offsets;
  GetEditButtonOffsets(params->HostKind, offsets);
  // Undoes the shrinking of CalcEditParts. An edit area of {50,3,120,19} with offsets of 1 gives a
  // frame of {49,2,121,20}; a combo button ending at 133 then moves the right edge to 134.
  TRect frame{edit.Left - offsets.Left, edit.Top - offsets.Top, edit.Right + offsets.Right, edit.Bottom + offsets.Bottom};
  if (!EpEmpty(button)) {
    frame.Right = std::max(frame.Right, button.Right + offsets.Right);
    frame.Top = std::min(frame.Top, button.Top - offsets.Top);
    frame.Bottom = std::max(frame.Bottom, button.Bottom + offsets.Bottom);
  }
  // A read-only edit on a toolbar is a display: its frame holds the whole item, caption too.
  if (EpReadOnly(params) && !EpInMenu(params)) frame = rect;
  if (!EpEmpty(frame)) DrawEditFrame(params, frame);
  if (EpGlyphShown(params) && !EpEmpty(EpPart(control, 1))) DrawEditGlyph(params, EpPart(control, 1));
  if (EpCaptionShown(params) && !EpEmpty(EpPart(control, 2))) DrawEditCaptionText(params, EpPart(control, 2));
  if (!EpEmpty(button)) DrawComboDropDownButton(params, button);
  RestoreClipRegion(dc, saved, had);
}

void TdxBarPainter::GetStaticBorderOffsets(Integer borderStyle, TRect& rect) {
  // The border's width by style, 0 to 4; a style outside that range counts as no border.
  // DrawStaticBorder must shrink its rectangle by the same widths, or measured and drawn labels
  // would disagree.
  static const Integer widths[] = {0, 1, 1, 2, 2};
  const Integer w = borderStyle >= 0 && borderStyle <= 4 ? widths[borderStyle] : 0;
  rect = TRect{w, w, w, w};
}

// Draws the label's border and shrinks rect to the room inside it. A block that is not a label's,
// or a style outside 1 to 4, draws nothing and leaves rect alone.
void TdxBarPainter::DrawStaticBorder(TdxBarItemControlDrawParams* params, TRect& rect) {
  auto* stat = dynamic_cast<TdxBarStaticLikeControlDrawParams*>(params);
  const Integer style = stat ? stat->BorderStyle : 0;
  if (style <= 0 || style > 4) return;
  HDC dc = params->Canvas->GetHandle();
  // Style 4 is made of two edges, raised outside and sunken inside, and its two insets of 1 add up
  // to the width of 2 that GetStaticBorderOffsets reports.
  if (style == 4) {
    EpEdge(dc, rect, BDR_RAISEDINNER);
    rect = EpInset(rect, 1);
    EpEdge(dc, rect, BDR_SUNKENOUTER);
    rect = EpInset(rect, 1);
    return;
  }
  EpEdge(dc, rect, style == 1 ? BDR_SUNKENOUTER : style == 2 ? BDR_RAISEDINNER : EDGE_ETCHED);
  TRect offsets;
  GetStaticBorderOffsets(style, offsets);
  rect = TRect{rect.Left + offsets.Left, rect.Top + offsets.Top, rect.Right - offsets.Right, rect.Bottom - offsets.Bottom};
}

// The border goes first because it shrinks rect: the fill then stays off the border, and the
// caller gets back the inner rectangle for the glyph and the text.
void TdxBarPainter::DrawStaticBackground(TdxBarItemControlDrawParams* params, TRect& rect) {
  DrawStaticBorder(params, rect);
  TdxBarItemControl* control = params->Owner;
  FillItemBackground(control, params->Canvas->GetHandle(), HasStaticOwnBrush(params), control ? control->GetBkBrush() : nullptr,
                     rect);
}

// Paints a label in one pass. The glyph takes the icon column in a menu, or the whole rectangle if
// it is centred there; on a toolbar it takes one cell at the start, which is the top on a rotated
// bar.
void TdxBarPainter::DrawStatic(TdxBarItemControlDrawParams* params, const TRect& itemRect) {
  if (!params->Canvas) return;
  TdxBarItemControl* control = params->Owner;
  HDC dc = params->Canvas->GetHandle();
  TRect rect = itemRect;
  DrawStaticBackground(params, rect);
  auto* stat = dynamic_cast<TdxBarStaticLikeControlDrawParams*>(params);
  const Integer alignment = stat ? stat->Alignment : taLeftJustify;
  const Boolean vertical = params->HostKind == hkRotatedToolbar;
  const Boolean inMenu = EpInMenu(params);
  TCustomdxBarControl* parent = EpParent(params);
  const Boolean glyphShown = EpGlyphShown(params);
  if (glyphShown) {
    TRect area = rect;
    if (inMenu) {
      if (!(stat && stat->CenteredGlyph)) CalcMenuIconRect(rect, GetIconAreaSize(parent), area);
    } else if (vertical) {
      area.Bottom = area.Top + params->GlyphCellSize.cy;
    } else {
      area.Right = area.Left + params->GlyphCellSize.cx;
    }
    TRect glyphRect;
    DrawItemGlyph(params, dc, area, glyphRect);
  }
  if (params->Content & ceText) {
    Integer indent;
    // How far the text starts from the leading edge; right-aligned text doesn't use it. With a
    // glyph cell of 20 on a toolbar it is 22, and without a glyph a left-aligned text of size 16
    // starts at 4. In a menu, centred text beside a glyph gets 0 and is centred in the whole row.
    if (glyphShown)
      indent = inMenu ? (alignment == taLeftJustify ? GetMenuTextIndent(params) : 0)
                      : (vertical ? params->GlyphCellSize.cy : params->GlyphCellSize.cx) + 2;
    else
      indent = alignment == taCenter ? 0 : (parent ? parent->GetTextSize() : 0) / 4;
    TRect text = rect;
    if (alignment == taLeftJustify || alignment == taCenter) {
      if (vertical)
        text.Top += indent;
      else
        text.Left += indent;
    } else if (vertical) {
      text.Bottom -= 2;
    } else {
      text.Right -= 2;
    }
    const Integer align = alignment == taRightJustify ? 2 : alignment == taCenter ? 1 : 0;
    DrawItemText(control, dc, DT_SINGLELINE, false, true, vertical, false, params->Enabled, align, text, params->Caption);
  }
}

// Chooses between three forms: a caption with lines, a menu's group line and a toolbar's
// separator. Asking for text with an empty caption falls through to the plain forms, and a plain
// separator without a parent draws nothing.
void TdxBarPainter::DrawSeparatorItem(TdxBarItemControlDrawParams* params, const TRect& rect) {
  if (!params->Canvas) return;
  TCustomdxBarControl* parent = EpParent(params);
  if ((params->Content & ceText) && !params->Caption.empty()) {
    DrawSeparatorCaption(params, rect);
    auto* separator = dynamic_cast<TdxBarSeparatorControlDrawParams*>(params);
    const Integer line = GetSeparatorLineHeight();
    // The first separator shown goes without its top line; the bottom line is drawn for every
    // captioned separator.
    if (!(separator && separator->FirstShown))
      DrawMenuSeparatorLine(params->Canvas, TRect{rect.Left, rect.Top, rect.Right, rect.Top + line});
    DrawMenuSeparatorLine(params->Canvas, TRect{rect.Left, rect.Bottom - line, rect.Right, rect.Bottom});
    return;
  }
  if (auto* subMenu = dynamic_cast<TdxBarSubMenuControl*>(parent)) {
    DrawMenuGroupSeparator(subMenu, params->Owner, rect, params->Canvas);
    return;
  }
  if (parent)
    DrawToolbarSeparator(parent, params->Canvas->GetHandle(), parent->IsVertical(), parent->GetBackgroundBrush(), rect);
}

// ---- Labels' captions and edit values

void TdxBarPainter::DrawStaticCaption(TdxBarItemControlDrawParams* params, TcxCanvas* canvas, const TRect& itemRect) {
  // Draws on the canvas it is handed rather than on the block's own. The fills leave the glyph's
  // area untouched, so a glyph that is already there survives them.
  if (!canvas) return;
  HDC dc = canvas->GetHandle();
  auto* stat = dynamic_cast<TdxBarStaticLikeControlDrawParams*>(params);
  const Boolean vertical = params->HostKind == hkRotatedToolbar;
  const TRect glyph = stat ? stat->GlyphArea : TRect();
  // Along the bar, before and after the glyph, lies the parent's background; without a glyph
  // area the whole rectangle does.
  HBRUSH brush = EpParentBrush(this, params);
  if (EpEmpty(glyph)) {
    FillItemBackground(params->Owner, dc, false, brush, itemRect);
  } else if (vertical) {
    const TRect before{itemRect.Left, itemRect.Top, itemRect.Right, glyph.Top};
    const TRect after{itemRect.Left, glyph.Bottom, itemRect.Right, itemRect.Bottom};
    if (!EpEmpty(before)) FillItemBackground(params->Owner, dc, false, brush, before);
    if (!EpEmpty(after)) FillItemBackground(params->Owner, dc, false, brush, after);
  } else {
    const TRect before{itemRect.Left, itemRect.Top, glyph.Left, itemRect.Bottom};
    const TRect after{glyph.Right, itemRect.Top, itemRect.Right, itemRect.Bottom};
    if (!EpEmpty(before)) FillItemBackground(params->Owner, dc, false, brush, before);
    if (!EpEmpty(after)) FillItemBackground(params->Owner, dc, false, brush, after);
  }
  TcxCanvas* saved = params->Canvas;
  // DrawStaticBorder takes its device context from the block, so the given canvas is lent to it
  // for that call. The call also shrinks rect, which then bounds the caption.
  params->Canvas = canvas;
  TRect rect = itemRect;
  DrawStaticBorder(params, rect);
  params->Canvas = saved;
  if (!(params->Content & ceText)) return;
  const Integer alignment = stat ? stat->Alignment : taLeftJustify;
  const Integer align = alignment == taRightJustify ? 2 : alignment == taCenter ? 1 : 0;
  DrawItemText(params->Owner, dc, DT_SINGLELINE, false, true, vertical, false, params->Enabled, align, rect,
               params->Caption);
}

// Prepares the canvas for an edit's value and lets the item draw it. Does nothing unless the
// control's item is a TdxBarEdit. The font and brush colours are set first, since DrawEditText and
// DrawWindowItemText fill with whatever brush the canvas holds.
void TdxBarPainter::DrawEditWindowItem(TdxBarItemControl* control, TcxCanvas* canvas, const TRect& rect) {
  auto* edit = control ? dynamic_cast<TdxBarEdit*>(control->GetItem()) : nullptr;
  if (!edit || !canvas) return;
  TColor text = clWindowText, color = clWindow;
  GetEditColors(control->GetDrawParams(), text, color);
  canvas->GetFont()->SetColor(text);
  canvas->SetBrushColor(color);
  HDC dc = canvas->GetHandle();
  // The item draws inside the rectangle only; the clip comes back even when it raises.
  const int saved = SaveDC(dc);
  IntersectClipRect(dc, rect.Left, rect.Top, rect.Right, rect.Bottom);
  try {
    edit->DrawInterior(control, canvas, rect);
  } catch (...) {
    RestoreDC(dc, saved);
    throw;
  }
  RestoreDC(dc, saved);
}

Boolean TdxBarPainter::IsEditHot(TdxBarItemControlDrawParams* params) { return params->Selected; }

// ---- Arrow items and date navigators

Boolean TdxBarPainter::IsArrowItemHot(TdxBarItemControlDrawParams* params) { return params->Selected; }

Integer TdxBarPainter::GetArrowItemTextSize(TdxBarItemControlDrawParams* params) {
  TCustomdxBarControl* parent = EpParent(params);
  return parent ? parent->GetTextSize() : 0;
}

// Background first, then the text over it, then the arrow if the look allows one in this state.
// The text's rectangle stops one pixel short of the bottom, matching the body that
// DrawArrowItemBackground paints.
void TdxBarPainter::DrawArrowItem(TdxBarItemControlDrawParams* params, const TRect& rect) {
  if (!params->Canvas) return;
  DrawArrowItemBackground(params, rect);
  const TRect text{rect.Left + GetArrowItemTextIndent(), rect.Top, rect.Right, rect.Bottom - 1};
  DrawItemText(params->Owner, params->Canvas->GetHandle(), DT_SINGLELINE | DT_VCENTER, false, true, false,
               IsArrowItemHot(params), params->Enabled, 0, text, params->Caption);
  if (!IsArrowItemArrowEnabled(params)) return;
  auto* arrow = dynamic_cast<TdxBarArrowItemControlDrawParams*>(params);
  DrawArrowItemArrow(params, arrow && arrow->DownArrow ? 1 : 3, rect);
}

void TdxBarPainter::DrawArrowItemBackground(TdxBarItemControlDrawParams* params, const TRect& rect) {
  HDC dc = params->Canvas->GetHandle();
  // The bottom row keeps the parent's background: rows of arrow items stand apart.
  const TRect bottom{rect.Left, rect.Bottom - 1, rect.Right, rect.Bottom};
  if (!EpEmpty(bottom)) FillItemBackground(params->Owner, dc, false, EpParentBrush(this, params), bottom);
  const TRect body{rect.Left, rect.Top, rect.Right, rect.Bottom - 1};
  if (EpEmpty(body)) return;
  const Boolean hot = IsArrowItemHot(params);
  FillItemBackground(params->Owner, dc, true, hot ? GetSelectionBrush() : GetArrowItemBrush(), body);
  if (hot) DrawSelectionFrame(dc, body);
}

void TdxBarPainter::DrawArrowItemArrow(TdxBarItemControlDrawParams* params, Integer direction, const TRect& rect) {
  // A square at the right end, the arrow a quarter of the text height.
  const Integer side = rect.Height() - 1;
  if (side <= 0) return;
  const TRect area{rect.Right - side, rect.Top, rect.Right, rect.Top + side};
  DrawDirectionArrow(params->Canvas->GetHandle(), area, GetArrowColor(params), IsFlatStyle(), params->Enabled, false,
                     std::max(3, GetArrowItemTextSize(params) / 4), direction);
}

void TdxBarPainter::DrawCalendarButton(TdxBarItem* item, HDC dc, Boolean pressed, const AnsiString& text,
                                       const TRect& rect) {
  if (EpEmpty(rect)) return;
  if (pressed) {
    RECT r{rect.Left, rect.Top, rect.Right, rect.Bottom};
    DrawFrameControl(dc, &r, DFC_BUTTON, DFCS_BUTTONPUSH | DFCS_PUSHED);
  } else {
    // A raised button by hand: the outer ring light at the top and left, dark at the bottom and
    // right; the inner ring highlight and shadow, its top-right pixel the face.
    const Integer l = rect.Left, t = rect.Top, r = rect.Right, b = rect.Bottom;
    // The light strips stop one pixel short, so the top-right and bottom-left corners belong to
    // the dark edges.
    EpFill(dc, TRect{l, t, r - 1, t + 1}, GetSysColorBrush(COLOR_BTNFACE));
    EpFill(dc, TRect{l, t, l + 1, b - 1}, GetSysColorBrush(COLOR_BTNFACE));
    EpFill(dc, TRect{l, b - 1, r, b}, GetSysColorBrush(COLOR_BTNTEXT));
    EpFill(dc, TRect{r - 1, t, r, b}, GetSysColorBrush(COLOR_BTNTEXT));
    // A button two pixels wide or high has no room for an inner ring, and the strips below would
    // come out inverted.
    if (r - l > 2 && b - t > 2) {
      EpFill(dc, TRect{l + 1, t + 1, r - 2, t + 2}, GetSysColorBrush(COLOR_BTNHIGHLIGHT));
      EpFill(dc, TRect{l + 1, t + 1, l + 2, b - 2}, GetSysColorBrush(COLOR_BTNHIGHLIGHT));
      EpFill(dc, TRect{l + 1, b - 2, r - 1, b - 1}, GetSysColorBrush(COLOR_BTNSHADOW));
      EpFill(dc, TRect{r - 2, t + 1, r - 1, b - 1}, GetSysColorBrush(COLOR_BTNSHADOW));
      // Has to come after the shadow strip, which has just covered this pixel.
      EpFill(dc, TRect{r - 2, t + 1, r - 1, t + 2}, GetSysColorBrush(COLOR_BTNFACE));
    }
  }
  // The inset of 2 clears both rings. A pressed button moves its text one pixel right and down.
  DrawCenteredButtonText(dc, EpInset(rect, 2), true, text, pressed ? 1 : 0);
}

// Adding the offset to all four edges moves the text without changing the room it is centred in.
// DT_VCENTER works only together with DT_SINGLELINE. The context's mode and colours are put back
// for the caller.
void TdxBarPainter::DrawCenteredButtonText(HDC dc, const TRect& rect, Boolean opaque, const AnsiString& text,
                                           Integer offset) {
  const int oldMode = SetBkMode(dc, opaque ? OPAQUE : TRANSPARENT);
  const COLORREF oldText = SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
  const COLORREF oldBack = SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
  RECT r{rect.Left + offset, rect.Top + offset, rect.Right + offset, rect.Bottom + offset};
  DrawText(dc, text.c_str(), Integer(text.size()), &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  SetBkColor(dc, oldBack);
  SetTextColor(dc, oldText);
  SetBkMode(dc, oldMode);
}

// ==== Flat painter ==============================================================================

Boolean TdxBarFlatPainter::IsEditSelectedInMenu(TdxBarItemControlDrawParams* params) {
  return EpInMenu(params) && (params->Selected || (params->Owner && params->Owner->IsActive()));
}

HBRUSH TdxBarFlatPainter::GetEditBrush(TdxBarItemControl* control) {
  return control ? control->GetBkBrush() : GetToolbarBrush();
}

// A single ring, so rect shrinks by 1 where the base look takes 2. Selection is tested first and
// shows even on a disabled item. The shadow-coloured ring of a disabled edit appears only outside
// menus, because the menu test catches it earlier.
void TdxBarFlatPainter::DrawEditFrame(TdxBarItemControlDrawParams* params, TRect& rect) {
  HDC dc = params->Canvas->GetHandle();
  const Boolean readOnly = EpReadOnly(params);
  if (params->Selected)
    DrawSelectionFrame(dc, rect);
  else if (EpInMenu(params) && !readOnly)
    EpFrame(dc, rect, EpParentBrush(this, params));
  else if (params->Enabled || readOnly)
    FrameItemBackground(params->Owner, dc, readOnly && EpNonRecent(params), EpParentBrush(this, params), rect);
  else
    EpFrame(dc, rect, GetSysColorBrush(COLOR_BTNSHADOW));
  rect = EpInset(rect, 1);
}

void TdxBarFlatPainter::DrawEditSelection(TdxBarItemControlDrawParams* params, const TRect& rect) {
  TdxBarPainter::DrawEditSelection(params, rect);
  // The frame stays: later fills of the row leave the ring alone.
  HDC dc = params->Canvas->GetHandle();
  // Four one-pixel strips cut out just the ring and leave the inside paintable. The exclusion
  // lasts until DrawEdit restores the clip region, so the edit's frame, glyph and button can't
  // break the selection line.
  ExcludeClipRect(dc, rect.Left, rect.Top, rect.Right, rect.Top + 1);
  ExcludeClipRect(dc, rect.Left, rect.Bottom - 1, rect.Right, rect.Bottom);
  ExcludeClipRect(dc, rect.Left, rect.Top, rect.Left + 1, rect.Bottom);
  ExcludeClipRect(dc, rect.Right - 1, rect.Top, rect.Right, rect.Bottom);
}

// Pressed matters only while the button is hot; otherwise the frame and the inside both take the
// parent's background and the button shows as flat.
void TdxBarFlatPainter::DrawEditButtonFrame(TdxBarItemControlDrawParams* params, HDC dc, Boolean pressed, Boolean hot,
                                            Boolean enabled, const TRect& rect) {
  if (hot) {
    DrawSelectionFrame(dc, rect);
    EpFill(dc, EpInset(rect, 1), pressed ? GetFaceBrush() : GetSelectionBrush());
    return;
  }
  HBRUSH brush = EpParentBrush(this, params);
  EpFrame(dc, rect, brush);
  EpFill(dc, EpInset(rect, 1), brush);
}

// A selected, enabled button grows by one pixel on each side and hands that rectangle back, so
// {100,2,112,18} becomes {99,1,113,19} and the arrow is placed in the larger one. Otherwise rect
// stays as it was.
void TdxBarFlatPainter::DrawComboButton(TdxBarItemControlDrawParams* params, TRect& rect, HBRUSH brush) {
  HDC dc = params->Canvas->GetHandle();
  TdxBarItemControl* control = params->Owner;
  if (params->Selected && params->Enabled) {
    rect = TRect{rect.Left - 1, rect.Top - 1, rect.Right + 1, rect.Bottom + 1};
    DrawSelectionFrame(dc, rect);
  } else {
    HBRUSH frame = params->Enabled && control ? control->GetBkBrush() : EpParentBrush(this, params);
    EpFrame(dc, rect, frame);
    // Paints the pixel column just left of the button, where CalcComboParts leaves room for the
    // split line between the edit area and the button.
    EpFill(dc, TRect{rect.Left - 1, rect.Top, rect.Left, rect.Bottom}, frame);
  }
  EpFill(dc, EpInset(rect, 1), brush);
}

void TdxBarFlatPainter::DrawDropDownPanel(HWND window, Boolean hasPanel, Integer corner, TRect& gripRect,
                                          TRect& closeRect, Boolean hot, Boolean down) {
  PaintDropDownFrame(window, hasPanel, true, hot, down, closeRect, gripRect, corner);
}

Boolean TdxBarFlatPainter::IsEditHotInMenu(Integer paintType, Boolean flag) { return paintType == hkMenu && flag; }

// Selection makes an arrow item hot only in a menu. The same item selected on a toolbar keeps its
// ordinary background and text.
Boolean TdxBarFlatPainter::IsArrowItemHot(TdxBarItemControlDrawParams* params) {
  const Boolean hot = TdxBarPainter::IsArrowItemHot(params);
  return hot && IsEditHotInMenu(params->HostKind, hot);
}

// A selected item loses its arrow unless the button face is white, the case for which
// GetArrowColor has a contrasting colour.
Boolean TdxBarFlatPainter::IsArrowItemArrowEnabled(TdxBarItemControlDrawParams* params) {
  return !params->Selected || IsWhiteButtonFace();
}

// The selected cases are tested before the disabled one, so a disabled item that is selected with
// its menu open still gets the highlight text colour.
TColor TdxBarFlatPainter::GetArrowColor(TdxBarItemControlDrawParams* params) {
  if (params->Selected && (params->MenuOpen || IsWhiteButtonFace())) return clHighlightText;
  if (!params->Selected && !params->Enabled) return clBtnShadow;
  return TdxBarPainter::GetArrowColor(params);
}

// Two flat rings replace the raised edges, and the pressed state shows only in the text's
// one-pixel shift.
void TdxBarFlatPainter::DrawCalendarButton(TdxBarItem* item, HDC dc, Boolean pressed, const AnsiString& text,
                                           const TRect& rect) {
  if (EpEmpty(rect)) return;
  EpFrame(dc, rect, GetSysColorBrush(COLOR_BTNSHADOW));
  if (!EpEmpty(EpInset(rect, 1))) EpFrame(dc, EpInset(rect, 1), GetSysColorBrush(COLOR_BTNFACE));
  DrawCenteredButtonText(dc, EpInset(rect, 2), true, text, pressed ? 1 : 0);
}

// Takes the band's size off the menu's text indent: an indent of 30 with a band of 24 leaves 6.
// Outside a submenu there is no band to take off.
Integer TdxBarFlatPainter::GetEditCaptionIndentInMenu(TdxBarItemControlDrawParams* params) {
  auto* subMenu = dynamic_cast<TdxBarSubMenuControl*>(EpParent(params));
  return GetMenuTextIndent(params) - (subMenu ? subMenu->GetBandSize() : 0);
}

// Part 2 is the caption area. DrawEditGlyph uses this answer in place of Selected, so the glyph
// turns hot when the caption is the hot part and not merely because the row is selected.
Boolean TdxBarFlatPainter::IsEditCaptionHot(TdxBarItemControl* control) {
  return control && control->GetHostKind() == hkMenu && control->GetHotPartIndex() == 2;
}

void TdxBarFlatPainter::DrawEditText(TcxCanvas* canvas, const TRect& rect, const AnsiString& text) {
  // One pixel of flat frame above the text and one of space: two times the frame's offset.
  constexpr Integer kOffset = 1;
  HDC dc = canvas->GetHandle();
  EpFill(dc, rect, canvas->GetBrushHandle());
  const int oldMode = SetBkMode(dc, TRANSPARENT);
  // TextOut knows no rectangle, so only the clip region stops a long value at the right edge. The
  // text starts two pixels in and two pixels down.
  TextOut(dc, rect.Left + 2, rect.Top + 2 * kOffset, text.c_str(), Integer(text.size()));
  SetBkMode(dc, oldMode);
}

// ==== Office 2003 painter =======================================================================

void TdxBarOffice11Painter::DrawEditCaptionBackground(TdxBarItemControlDrawParams* params, const TRect& rect) {
  HDC dc = params->Canvas->GetHandle();
  if (EpInMenu(params))
    EpFillColor(dc, rect, Office11PopupOwnerColor);
  else
    FillItemBackground(params->Owner, dc, EpNonRecent(params), EpParentBrush(this, params), rect);
}

Integer TdxBarOffice11Painter::GetEditCaptionIndent(TdxBarItemControlDrawParams* params) {
  return EpInMenu(params) ? GetMenuTextIndent(params) : TdxBarFlatPainter::GetEditCaptionIndent(params);
}

void TdxBarOffice11Painter::DrawSeparatorCaption(TdxBarItemControlDrawParams* params, const TRect& rect) {
  TdxBarItemControl* control = params->Owner;
  if (!control) {
    TdxBarFlatPainter::DrawSeparatorCaption(params, rect);
    return;
  }
  // The caption stands on the band's second colour: the control's brush for the moment.
  HBRUSH band = CreateSolidBrush(ColorToRGB(Office11MenuBandColor2));
  // The base drawing takes its background from the control, so the brush is exchanged around that
  // call. Both the normal and the throwing path swap back before deleting, or the control would be
  // left with a dead handle.
  control->SwapBkBrush(band);
  try {
    TdxBarFlatPainter::DrawSeparatorCaption(params, rect);
  } catch (...) {
    control->SwapBkBrush(band);
    DeleteObject(band);
    throw;
  }
  control->SwapBkBrush(band);
  DeleteObject(band);
}

// Selection outranks an open list: a selected item takes the selection brush even while dropped
// down, and the face brush shows only for an open item that is not selected.
HBRUSH TdxBarOffice11Painter::GetDropDownPartBrush(TdxBarItemControlDrawParams* params) {
  if (params->Selected) return GetSelectionBrush();
  if (params->MenuOpen) return GetFaceBrush();
  return GetItemBackgroundBrush(params);
}

// Non-recent rows play no part in this look. IsEditSelectedInMenu gives the same answer, so the
// caption, the glyph and the gap before the edit area change together.
Boolean TdxBarOffice11Painter::IsEditHighlighted(TdxBarItemControlDrawParams* params) {
  return EpInMenu(params) && params->Selected;
}

Boolean TdxBarOffice11Painter::IsEditCaptionOutside(TdxBarItemControlDrawParams* params) {
  // Asked while the control sizes itself, before its block is filled: the control knows where it
  // stands.
  if (!params) return false;
  return params->Owner ? params->Owner->GetHostKind() == hkMenu : EpInMenu(params);
}

Boolean TdxBarOffice11Painter::IsEditSelectedInMenu(TdxBarItemControlDrawParams* params) {
  return EpInMenu(params) && params->Selected;
}

// Selection comes first, then the disabled state. Unlike the flat look, a disabled edit in a menu
// also gets its own outline here, because that test precedes the menu's. Read-only displays blend
// into the parent's background.
void TdxBarOffice11Painter::DrawEditFrame(TdxBarItemControlDrawParams* params, TRect& rect) {
  HDC dc = params->Canvas->GetHandle();
  const Boolean readOnly = EpReadOnly(params);
  if (params->Selected)
    DrawSelectionFrame(dc, rect);
  else if (!params->Enabled && !readOnly)
    EpFrameColor(dc, rect, Office11DisabledTextColor);
  else if (!EpInMenu(params) || readOnly)
    FrameItemBackground(params->Owner, dc, false, EpParentBrush(this, params), rect);
  else
    EpFrameColor(dc, rect, Office11PopupOwnerColor);
  rect = EpInset(rect, 1);
}

// The hot state is drawn as in the flat look. Away from it this look tells enabled from disabled,
// with a different frame and inside for each.
void TdxBarOffice11Painter::DrawEditButtonFrame(TdxBarItemControlDrawParams* params, HDC dc, Boolean pressed,
                                                Boolean hot, Boolean enabled, const TRect& rect) {
  if (hot) {
    DrawSelectionFrame(dc, rect);
    EpFill(dc, EpInset(rect, 1), pressed ? GetFaceBrush() : GetSelectionBrush());
  } else if (enabled) {
    EpFrame(dc, rect, EpParentBrush(this, params));
    EpFillColor(dc, EpInset(rect, 1), Office11PopupOwnerColor);
  } else {
    EpFrameColor(dc, rect, Office11DisabledTextColor);
    EpFill(dc, EpInset(rect, 1), GetSysColorBrush(COLOR_BTNFACE));
  }
}

void TdxBarOffice11Painter::DrawComboButton(TdxBarItemControlDrawParams* params, TRect& rect, HBRUSH brush) {
  HDC dc = params->Canvas->GetHandle();
  TdxBarItemControl* control = params->Owner;
  if (params->Selected && params->Enabled) {
    // The frame goes one pixel outside the button, but rect itself doesn't grow as in the flat
    // look. For {100,2,112,18} the frame is {99,1,113,19}, the gradient fills the original and the
    // arrow's rectangle becomes {101,3,111,17}.
    const TRect outer{rect.Left - 1, rect.Top - 1, rect.Right + 1, rect.Bottom + 1};
    DrawSelectionFrame(dc, outer);
    // The gradient of a hot item, the dropped-down list counting as pressed: flat in a menu (the
    // popup owner's colour while dropped down), shaded top to bottom on a toolbar.
    TCustomdxBarControl* parent = control ? control->GetParent() : nullptr;
    const Boolean pressed = params->MenuOpen;
    TColor c1 = pressed ? Office11PressedGradientColor2 : Office11HotGradientColor1;
    TColor c2 = pressed ? Office11PressedGradientColor1 : Office11HotGradientColor2;
    // Equal end colours make the gradient a flat fill, so the same call serves menus and toolbars.
    if (parent && parent->IsPopup()) c1 = c2 = pressed ? Office11PopupOwnerColor : Office11HotGradientColor1;
    DrawGradientRect(dc, rect, c1, c2, false);
    rect = EpInset(rect, 1);
  } else {
    HBRUSH frame = params->Enabled && control ? control->GetBkBrush() : brush;
    EpFrame(dc, rect, frame);
    EpFill(dc, TRect{rect.Left - 1, rect.Top, rect.Left, rect.Bottom}, frame);
    const TRect inner = EpInset(rect, 1);
    if (params->Enabled && EpInMenu(params))
      EpFillColor(dc, inner, Office11PopupOwnerColor);
    else
      FillItemBackground(control, dc, !params->Enabled, brush, inner);
  }
  // An open list moves the arrow one pixel right and down, so that it looks pushed in. This
  // applies to both branches and must come last, after rect has its final size.
  if (params->MenuOpen) rect = TRect{rect.Left + 1, rect.Top + 1, rect.Right + 1, rect.Bottom + 1};
}

// Both rings come from the Office palette, the border colour outside and the menu background
// inside, so the colour passed by the caller has no effect in this look.
void TdxBarOffice11Painter::DrawDropDownListBorder(HDC dc, TColor color, const TRect& rect) {
  EpFrameColor(dc, rect, Office11BorderColor);
  const TRect inner = EpInset(rect, 1);
  if (!EpEmpty(inner)) EpFrameColor(dc, inner, Office11MenuBackgroundColor);
}

// Tests the disabled state first, so selection doesn't change a disabled arrow; the flat look does
// it the other way round. A selected arrow that meets neither special case falls through to the
// ordinary item text colour.
TColor TdxBarOffice11Painter::GetArrowColor(TdxBarItemControlDrawParams* params) {
  if (!params->Enabled) return Office11DisabledTextColor;
  if (params->Selected) {
    if (IsWhiteButtonFace()) return clWhite;
    if (params->MenuOpen && !IsOffice11SchemeThemed()) return clHighlightText;
  }
  return Office11ItemTextColor;
}
