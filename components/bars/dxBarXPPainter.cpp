// The painter of the platform's visual styles: toolbar buttons, split-button drop-downs and
// separators from the "ToolBar" class, grips and the dock background from "Rebar", the caption
// and child-window buttons from "Window", edit frames and colours from "Edit", combo buttons
// from "ComboBox", the size grip from "Status". Main-menu entries that are hot, pressed, down or
// open get a plain highlight fill instead of a themed button.
//
// The manager creates this painter only while visual styles are active. Where a theme class does
// not open, the themed drawing draws nothing and the metrics keep the plain look's values.

#include <algorithm>

#include "components/bars/dxBar.h"
#include "components/bars/dxBarCommon.h"
#include "components/bars/dxBarDrawing.h"
#include "components/foundation/cxGraphics.h"
#include "components/foundation/dxThemeManager.h"
#include "platform/controls/Graphics.h"
#include "platform/drawing/Gdi.h"
#include "platform/windowing/User.h"

namespace {

// Theme parts and states (the platform's visual-style numbering).
enum : int {
  kXpTpButton = 1, kXpTpSplitbutton = 3, kXpTpSplitbuttondropdown = 4, kXpTpSeparator = 5, kXpTpSeparatorvert = 6,
  kXpRpGripper = 1, kXpRpGrippervert = 2,
  kXpWpMdiminbutton = 16, kXpWpSmallclosebutton = 19, kXpWpMdiclosebutton = 20, kXpWpMdirestorebutton = 22,
  kXpEpEdittext = 1, kXpCpDropdownbutton = 1, kXpPpChunk = 3, kXpPpBar = 1, kXpSpGripper = 3,
  kXpTsMin = 0, kXpTsTrue = 1, kXpTmtFillcolor = 3802
};

// The initial values are the ones that stay when a theme gives no answer. A zero size or width
// means "not measured": the getters for the caption button, the combo arrow and the size grip test
// for it and fall back. EditButtonOffsets is not a rectangle but four margins, one for each side.
struct TXpMetrics {
  Integer SeparatorSize = 6;
  TSize CaptionButtonSize{0, 0};
  Integer ExtraHeight = 6;
  Integer ComboArrowWidth = 0;
  TRect EditButtonOffsets{2, 2, 2, 2};
  Integer GripWidth = 3;
  Integer ProgressChunkSize = 12;
  Integer SeparatorLineHeight = 2;
  TSize SizeGripSize{0, 0};
};

// One set of metrics serves all instances of the painter, so measuring through one instance
// changes what the others answer.
TXpMetrics& XpMetrics() {
  static TXpMetrics metrics;
  return metrics;
}

// The handle may be null. It is asked for at each use and not kept here, so the callers test it
// each time.
HTHEME XpTheme(TdxThemedObjectKind kind) { return GetThemeHandle(kind); }

// The result of the drawing call is dropped, so a caller learns nothing of a failure. Where pixels
// must not stay undrawn, the plain background has to be painted before this call.
void XpDraw(TdxThemedObjectKind kind, HDC dc, int part, int state, const TRect& rect) {
  HTHEME theme = XpTheme(kind);
  if (!theme) return;
  RECT r{rect.Left, rect.Top, rect.Right, rect.Bottom};
  DrawThemeBackground(theme, dc, part, state, r, nullptr);
}

// Measures without a device context or a target rectangle. The size may be used only when the
// answer is true.
Boolean XpPartSize(TdxThemedObjectKind kind, int part, int state, int sizeKind, SIZE& size) {
  HTHEME theme = XpTheme(kind);
  return theme && GetThemePartSizeWithoutRect(theme, nullptr, part, state, sizeKind, size) == S_OK;
}

// The content is written only on success, so a value the caller put there before survives a
// failure.
Boolean XpContentRect(TdxThemedObjectKind kind, int part, int state, const TRect& bounds, TRect& content) {
  HTHEME theme = XpTheme(kind);
  RECT b{bounds.Left, bounds.Top, bounds.Right, bounds.Bottom}, c{};
  if (!theme || GetThemeBackgroundContentRect(theme, nullptr, part, state, b, c) != S_OK) return false;
  content = TRect{c.Left, c.Top, c.Right, c.Bottom};
  return true;
}

// Both ways out give a plain RGB value: a system colour passed as the fallback is resolved here
// and does not reach the caller as an index.
TColor XpColor(TdxThemedObjectKind kind, int part, int state, int property, TColor fallback) {
  COLORREF color = 0;
  HTHEME theme = XpTheme(kind);
  if (theme && GetThemeColor(theme, part, state, property, color) == S_OK) return TColor(color);
  return TColor(ColorToRGB(fallback));
}

// Empty and inverted rectangles are skipped, so callers can pass the result of a subtraction
// unchecked. The right and bottom edges are exclusive: Top to Top + 1 is a line one pixel high.
void XpFill(HDC dc, const TRect& rect, HBRUSH brush) {
  if (rect.Right <= rect.Left || rect.Bottom <= rect.Top) return;
  RECT r{rect.Left, rect.Top, rect.Right, rect.Bottom};
  FillRect(dc, &r, brush);
}

// Row lines of a dock site over its picture `all` (the site's client area): a highlight line
// before each bordered row and a shadow line after it, except at the outer edges of the site.
void XpDrawDockRowLines(TdxDockControl* dockControl, HDC dc, const TRect& all) {
  const TdxBarDockingStyle style = dockControl->GetDockingStyle();
  const Boolean horizontal = style == dsTop || style == dsBottom;
  const Integer count = dockControl->GetRowCount();
  for (Integer i = 0; i < count; ++i) {
    TdxDockRow* row = dockControl->GetRow(i);
    TdxBar* leading = nullptr;
    // The search stops at the first bar with a border; one such bar is enough for the whole row to
    // get its lines.
    for (Integer b = 0; b < row->GetBarCount() && !leading; ++b)
      if (row->GetBar(b)->GetBorderStyle() != bbsNone) leading = row->GetBar(b);
    // A row holding nothing but borderless bars gets no lines. A row without bars passes this test
    // and is stopped further down if it has no columns either.
    if (!leading && row->GetBarCount() > 0) continue;
    TRect bounds;
    Boolean any = false;
    for (Integer c = 0; c < row->GetColCount(); ++c) {
      const TRect r = row->GetCol(c)->GetBarControl()->GetBoundsRect();
      // The first column sets the bounds and the later ones widen them. Merging with the initial
      // rectangle would pull the left and top edges to zero: columns at 10..50 and 50..90 must
      // give 10..90, not 0..90.
      bounds = any ? TRect{std::min(bounds.Left, r.Left), std::min(bounds.Top, r.Top), std::max(bounds.Right, r.Right),
                           std::max(bounds.Bottom, r.Bottom)}
                   : r;
      any = true;
    }
    if (!any) continue;
    const Boolean first = i == 0, last = i == count - 1;
    // The lines run across the whole site, not just along the row's bars, and lie on the first and
    // last pixel inside the row's bounds.
    if (horizontal) {
      if (!(first && style == dsTop))
        XpFill(dc, TRect{all.Left, bounds.Top, all.Right, bounds.Top + 1}, GetSysColorBrush(COLOR_BTNHIGHLIGHT));
      if (!last)
        XpFill(dc, TRect{all.Left, bounds.Bottom - 1, all.Right, bounds.Bottom}, GetSysColorBrush(COLOR_BTNSHADOW));
    } else {
      // In a left dock with two rows, the first row gets only its shadow line, since its left side
      // is the site's edge; the second gets both lines.
      if (!(first && style == dsLeft))
        XpFill(dc, TRect{bounds.Left, all.Top, bounds.Left + 1, all.Bottom}, GetSysColorBrush(COLOR_BTNHIGHLIGHT));
      if (!(last && style == dsRight))
        XpFill(dc, TRect{bounds.Right - 1, all.Top, bounds.Right, all.Bottom}, GetSysColorBrush(COLOR_BTNSHADOW));
    }
  }
}

// The brush is borrowed from the parent control or the painter; callers must not delete it.
HBRUSH XpParentBrush(TdxBarPainter* painter, TdxBarItemControl* control) {
  TCustomdxBarControl* parent = control ? control->GetParent() : nullptr;
  return parent ? parent->GetBackgroundBrush() : painter->GetToolbarBrush();
}

// False for an item without a parent and for one on a toolbar, because only a submenu control
// keeps the non-recent state.
Boolean XpNonRecent(TdxBarItemControl* control) {
  auto* subMenu = control ? dynamic_cast<TdxBarSubMenuControl*>(control->GetParent()) : nullptr;
  return subMenu && subMenu->IsNonRecent(control);
}

// The drawings the XP look borrows from the flat look: check marks, floating borders.
TdxBarFlatPainter& XpFlatPainter() {
  // Created at the first call with an empty skin class, then shared by the edit text, check mark
  // and floating border drawing below.
  static TdxBarFlatPainter painter{TcxCustomLookAndFeelPainterClass()};
  return painter;
}

}  // namespace

// The getters read the stored metrics and do not ask the theme again, so the measuring has to be
// done before the first of them is called.
TdxBarXPPainter::TdxBarXPPainter(TcxCustomLookAndFeelPainterClass skinPainter) : TdxBarPainter(skinPainter) {
  MeasureThemeMetrics();
}

void TdxBarXPPainter::MeasureThemeMetrics() {
  TXpMetrics& m = XpMetrics();
  // Everything goes back to the defaults first. Otherwise a size from an earlier theme would
  // survive where the current one does not answer.
  m = TXpMetrics();
  SIZE size{};
  // This is the one part measured by its minimum size; the parts below are measured by their true
  // size.
  if (XpPartSize(totToolBar, kXpTpSeparator, 1, kXpTsMin, size)) m.SeparatorSize = size.cx;
  if (XpPartSize(totWindow, kXpWpSmallclosebutton, 1, kXpTsTrue, size)) m.CaptionButtonSize = TSize{size.cx, size.cy};
  TRect content;
  // Margins are found by asking for the content of a 100 by 100 box and taking what is missing. If
  // the content runs from 3 to 97, its height is 94 and ExtraHeight becomes 6.
  const TRect hundred{0, 0, 100, 100};
  if (XpContentRect(totToolBar, kXpTpSplitbutton, 1, hundred, content)) m.ExtraHeight = 100 - content.Height();
  if (XpPartSize(totComboBox, kXpCpDropdownbutton, 1, kXpTsTrue, size)) m.ComboArrowWidth = size.cx;
  // Left and top are margins already because the box starts at zero; right and bottom are taken
  // from 100. A content of {1, 2, 97, 98} gives the offsets {1, 2, 3, 2}.
  if (XpContentRect(totEdit, kXpEpEdittext, 1, hundred, content))
    m.EditButtonOffsets = TRect{content.Left, content.Top, 100 - content.Right, 100 - content.Bottom};
  if (XpPartSize(totRebar, kXpRpGripper, 1, kXpTsTrue, size)) m.GripWidth = size.cx;
  // The chunk size also includes the side margins of the bar around it. A chunk of 12 in a bar
  // whose content runs from 4 to 96 gives 12 + 4 + 4 = 20. If the bar's content is not known, the
  // chunk's own size stays.
  if (XpPartSize(totProgress, kXpPpChunk, 0, kXpTsTrue, size)) {
    m.ProgressChunkSize = size.cy;
    if (XpContentRect(totProgress, kXpPpBar, 0, hundred, content))
      m.ProgressChunkSize += content.Left + (100 - content.Right);
  }
  if (XpPartSize(totToolBar, kXpTpSeparatorvert, 1, kXpTsTrue, size)) m.SeparatorLineHeight = size.cy;
  if (XpPartSize(totStatus, kXpSpGripper, 0, kXpTsTrue, size)) m.SizeGripSize = TSize{size.cx, size.cy};
}

Boolean TdxBarXPPainter::DrawsAsMenuBarItem(TdxBarItemControl* control) { return control && control->IsInMainMenu(); }

// False means that nothing was drawn and the caller still has to draw its own grip. The theme must
// both open and be active for this kind of control.
Boolean TdxBarXPPainter::DrawThemedSizeGrip(HDC dc, const TRect& rect) {
  if (!XpTheme(totStatus) || !IsVisualStyleActive(TdxThemedObjectKinds{totStatus})) return false;
  XpDraw(totStatus, dc, kXpSpGripper, 0, rect);
  return true;
}

// On false the caller's size is left as it was.
Boolean TdxBarXPPainter::GetThemedSizeGripSize(TSize& size) {
  if (!XpTheme(totStatus) || !IsVisualStyleActive(TdxThemedObjectKinds{totStatus})) return false;
  // A theme that could not measure its grip leaves the plain size.
  const TSize measured = XpMetrics().SizeGripSize;
  if (measured.cx <= 0 || measured.cy <= 0) return false;
  size = measured;
  return true;
}

Integer TdxBarXPPainter::GetGripWidth() { return XpMetrics().GripWidth; }

Integer TdxBarXPPainter::GetButtonArrowWidth(TdxBarManager* manager) {
  return TdxBarPainter::GetButtonArrowWidth(manager) + 3;
}

Integer TdxBarXPPainter::GetLargeButtonArrowWidth(TdxBarManager* manager) {
  return TdxBarPainter::GetLargeButtonArrowWidth(manager) + 3;
}

// A width of zero means the theme gave none, and then the base look's calculation is used.
Integer TdxBarXPPainter::CalcComboArrowWidth(TCustomdxBarControl* barControl, Integer zeroWidth) {
  const Integer width = XpMetrics().ComboArrowWidth;
  return width > 0 ? width : TdxBarPainter::CalcComboArrowWidth(barControl, zeroWidth);
}

Integer TdxBarXPPainter::GetToolbarSeparatorSize() { return XpMetrics().SeparatorSize; }

void TdxBarXPPainter::GetFloatingCaptionTextOffset(TdxBarControl* toolbar, Integer& left, TRect& textRect) {
  left += 2;
  // The text ends where the mark button begins, so a long caption does not run beneath it. Text
  // that already ends earlier keeps its edge.
  textRect.Right = std::min(textRect.Right, toolbar->GetMarkWindowRect().Left);
}

void TdxBarXPPainter::GetCaptionButtonSize(TSize& size) {
  size = XpMetrics().CaptionButtonSize;
  // Both dimensions must be positive; if one is missing, the base answer replaces the pair, so a
  // themed and a plain dimension are not mixed.
  if (size.cx <= 0 || size.cy <= 0) TdxBarPainter::GetCaptionButtonSize(size);
}

Integer TdxBarXPPainter::GetExtraHeight() { return XpMetrics().ExtraHeight; }

Integer TdxBarXPPainter::GetMenuSeparatorSize() { return XpMetrics().SeparatorLineHeight; }

// The rectangle receives margins to take off each side, not a position. They are the same for
// every paint type.
void TdxBarXPPainter::GetEditButtonOffsets(Integer paintType, TRect& rect) { rect = XpMetrics().EditButtonOffsets; }

TColor TdxBarXPPainter::GetProgressColor() {
  return XpColor(totProgress, kXpPpChunk, 0, kXpTmtFillcolor, TdxBarPainter::GetProgressColor());
}

Integer TdxBarXPPainter::GetProgressChunkSize() { return XpMetrics().ProgressChunkSize; }

TColor TdxBarXPPainter::GetEditDefaultColor(TdxBarItemControl* control) { return GetThemedEditColor(XpTheme(totEdit), 1); }
TColor TdxBarXPPainter::GetEditTextDefaultColor() { return GetThemedEditTextColor(XpTheme(totEdit), 1); }
TColor TdxBarXPPainter::GetEditDisabledTextColor() { return GetThemedEditTextColor(XpTheme(totEdit), 4); }
// The bar takes the edit's fill in state 4, the same state that gives the disabled text colour
// above.
TColor TdxBarXPPainter::GetBarBackgroundColor(TdxBarItemControl* control) { return GetThemedEditColor(XpTheme(totEdit), 4); }

HBRUSH TdxBarXPPainter::GetToolbarBrushForBar(TCustomdxBarControl* barControl) {
  // The brush comes from a cache instead of being created for each call, so callers get nothing to
  // delete.
  return GetSolidBrushCache()->GetBrush(GetThemedToolbarColor());
}

// There are three outcomes, tested in this order: a plain fill for check-mark cells and items with
// their own brush, a highlight fill for main-menu entries, and the themed button for the rest. The
// first two return early, so no button is drawn over their fill.
void TdxBarXPPainter::DrawGlyphFrame(TdxBarButtonLikeControlDrawParams* params, HDC dc, const TRect& rect) {
  TdxBarItemControl* control = params->Owner;
  const Boolean inMenu = params->HostKind == hkMenu;
  // The split-button picture belongs to a toolbar button's face; a menu item's glyph cell, a
  // split button's too, is the plain button.
  const Boolean split = params->IsButton && params->HasDropDown && !inMenu;
  const Boolean hot = params->Selected;
  // A menu row shows in its glyph cell only whether the item is checked and hot: a press held on
  // it, or its own drop-down open, shows in the row and in the drop-down part.
  const Boolean pressed = params->Sunken && !inMenu;
  const Boolean open = params->MenuOpen && !inMenu;
  // The cell of a check mark: an item showing no glyph, or a cell its caller draws as a check
  // mark's (the check area of a quick-customization entry).
  const Boolean checkMark = inMenu && (!(params->Content & ceIcon) || params->CheckMarkMode);
  // A hot, unchecked menu item without an icon is filled with the selection brush and gets no
  // button. A checked item goes on to the themed button, which shows the check as state 5, unless
  // the item has its own brush.
  if ((inMenu && checkMark && (hot || XpNonRecent(control)) && !params->Down) || (control && control->HasOwnBkBrush())) {
    XpFill(dc, rect, GetEditBackgroundBrush(params, checkMark));
    return;
  }
  // The background goes first because the themed button may leave pixels undrawn, and the old
  // picture would show there.
  FillItemBackground(control, dc, false, nullptr, rect);
  if (DrawsAsMenuBarItem(control) && !inMenu && (hot || pressed || params->Down || open)) {
    XpFill(dc, rect, GetSysColorBrush(COLOR_HIGHLIGHT));
    return;
  }
  // The order decides when several states hold: disabled wins over pressed, pressed over down, and
  // down over hot. A checked button under the mouse therefore stays in state 5. An open split
  // button does not take state 5 here; its drop-down part shows that it is open, through
  // DrawButtonFrame.
  int state = 1;
  if (!params->Enabled)
    state = 4;
  else if (pressed)
    state = 3;
  else if (params->Down || (open && !split))
    state = 5;
  else if (hot)
    state = 2;
  XpDraw(totToolBar, dc, split ? kXpTpSplitbutton : kXpTpButton, state, rect);
}

void TdxBarXPPainter::DrawDropDownPartArrow(TdxBarItemControlDrawParams* params, const TRect& rect) {
  // On a toolbar the themed split drop-down part already includes an arrow, so a second one would
  // be drawn over it. In a menu that part is a plain button and needs the arrow.
  if (params->HostKind == hkMenu) TdxBarPainter::DrawDropDownPartArrow(params, rect);
}

void TdxBarXPPainter::DrawEditText(TcxCanvas* canvas, const TRect& rect, const AnsiString& text) {
  XpFlatPainter().DrawEditText(canvas, rect, text);
}

void TdxBarXPPainter::DrawButtonFrame(TdxBarItemControlDrawParams* params, const TRect& rect, HBRUSH brush) {
  TdxBarPainter::DrawButtonFrame(params, rect, brush);
  const Boolean inMenu = params->HostKind == hkMenu;
  auto* button = dynamic_cast<TdxBarButtonLikeControlDrawParams*>(params);
  // Unlike in DrawGlyphFrame, an open drop-down takes the pressed state 3 here. A drop-down that
  // is disabled on its own shows state 4 even while its item is enabled. In a menu, neither a
  // press nor a checked item changes this part.
  int state = 1;
  if (!params->Enabled || (button && !button->DropDownEnabled))
    state = 4;
  else if (params->MenuOpen || (params->Pressed && !inMenu))
    state = 3;
  else if (button && button->Down && !inMenu)
    state = 5;
  else if (params->Selected)
    state = 2;
  XpDraw(totToolBar, params->Canvas->GetHandle(), inMenu ? kXpTpButton : kXpTpSplitbuttondropdown, state, rect);
}

void TdxBarXPPainter::DrawCheckGlyph(TdxBarItemControl* control, HDC dc, Integer scale, Integer top, Integer left) {
  XpFlatPainter().DrawCheckGlyph(control, dc, scale, top, left);
}

void TdxBarXPPainter::DrawMarkBackground(TdxBarControl* toolbar, HDC dc, HBRUSH brush, Integer state,
                                         const TRect& rect) {
  toolbar->DrawBackground(dc, rect, brush, clNone);
  TRect r = rect;
  TdxBar* bar = toolbar->GetBar();
  // On a borderless bar the button is drawn two pixels in from both long sides: left and right on
  // a vertical bar, top and bottom on a horizontal one. The background above still covers the full
  // rectangle.
  if (bar && bar->GetBorderStyle() == bbsNone) {
    if (toolbar->IsVertical())
      r = TRect{r.Left + 2, r.Top, r.Right - 2, r.Bottom};
    else
      r = TRect{r.Left, r.Top + 2, r.Right, r.Bottom - 2};
  }
  // States 0, 1 and 2 become the theme's 1, 2 and 3. Values outside that range are clamped, so 7
  // also gives 3.
  XpDraw(totToolBar, dc, kXpTpButton, std::clamp(state, 0, 2) + 1, r);
}

void TdxBarXPPainter::DrawMenuItemBackground(TdxBarItemControlDrawParams* params, const TRect& rect) {
  // As the classic look's, with the window's background for an unselected row.
  TdxBarItemControl* control = params->Owner;
  if (!control) return;
  FillClassicMenuItem(params, rect, XpParentBrush(this, control), XpNonRecent(control), false);
}

// The selection brush is only for a hot, unchecked check-mark cell in a menu. The other cases take
// the item's own background, or the toolbar's when there is no item.
HBRUSH TdxBarXPPainter::GetEditBackgroundBrush(TdxBarButtonLikeControlDrawParams* params, Boolean checkMark) {
  if (params->Selected && params->HostKind == hkMenu && checkMark && !params->Down) return GetSelectionBrush();
  return params->Owner ? params->Owner->GetBkBrush() : GetToolbarBrush();
}

void TdxBarXPPainter::DrawDockBackground(TdxDockControl* dockControl, HDC dc, TColor color, HBRUSH brush,
                                         const TRect& whole, const TRect& origin, const TRect& rect) {
  if (whole.Width() <= 0 || whole.Height() <= 0) return;
  // The site's picture is drawn once, for its size, and kept until the site empties it (on a
  // resize or a move of its toolbars); every paint copies the part it needs.
  dockControl->DrawFromBackgroundCache(dc, whole, origin, rect, [&](HDC memory, const TRect& all) {
    // A new bitmap holds no picture: the site's plain background stays wherever the theme's
    // background leaves pixels undrawn (a theme without the class, or a partly transparent part).
    FillRectOrTile(memory, all, all, nullptr, color, brush);
    XpDraw(totRebar, memory, 0, 1, all);
    // The lines must come after the theme's background, which would cover them. They become part
    // of the kept picture, so a change to the rows shows only once the site has emptied it.
    XpDrawDockRowLines(dockControl, memory, all);
  });
}

void TdxBarXPPainter::DrawToolbarSeparator(TCustomdxBarControl* barControl, HDC dc, Boolean horizontal, HBRUSH brush,
                                           const TRect& rect) {
  barControl->DrawBackground(dc, rect, brush, clNone);
  // The part names run the other way from the flag: a horizontal line is the Separatorvert part,
  // which belongs between the buttons of a vertical toolbar.
  XpDraw(totToolBar, dc, horizontal ? kXpTpSeparatorvert : kXpTpSeparator, 1, rect);
}

void TdxBarXPPainter::DrawCloseButton(TdxBarControl* toolbar, HDC dc, const TRect& rect) {
  XpDraw(totWindow, dc, kXpWpSmallclosebutton, std::clamp(toolbar->GetCloseButtonState(), 0, 2) + 1, rect);
}

void TdxBarXPPainter::DrawDockedBorder(TdxBarControl* toolbar, HDC dc, HBRUSH brush, TRect& rect) {
  // The grip is the handle for dragging, so a toolbar that cannot move has none.
  if (!toolbar->CanMove()) return;
  const TRect inner{rect.Left + 2, rect.Top + 2, rect.Right - 2, rect.Bottom - 2};
  const Boolean vertical = toolbar->IsVertical();
  // The grip lies along the leading edge: at the top of a vertical toolbar, at the left of a
  // horizontal one. With a grip width of 3 and a rectangle of 0, 0, 200, 26, a horizontal grip
  // covers 2 to 24 in height and starts at 2 plus the indent.
  const TRect grip = vertical ? TRect{inner.Left, inner.Top + GetGripIndent(), inner.Right, inner.Top + GetGripIndent() + GetGripWidth()}
                              : TRect{inner.Left + GetGripIndent(), inner.Top, inner.Left + GetGripIndent() + GetGripWidth(), inner.Bottom};
  XpDraw(totRebar, dc, vertical ? kXpRpGrippervert : kXpRpGripper, 1, grip);
}

void TdxBarXPPainter::DrawFloatingBorder(TdxBarControl* toolbar, HDC dc, HBRUSH brush, const TRect& rect,
                                         const TRect& clientRect) {
  XpFlatPainter().DrawFloatingBorder(toolbar, dc, brush, rect, clientRect);
}

void TdxBarXPPainter::FillFloatingCaption(TdxBarControl* toolbar, HDC dc, HBRUSH brush, const TRect& rect) {
  // Without a toolbar the current manager decides, and without any manager the caption is drawn as
  // inactive.
  TdxBarManager* manager = toolbar ? toolbar->GetOwnerBarManager() : GetBarManager();
  XpFill(dc, rect, GetSysColorBrush(manager && manager->IsOwnerFormActive() ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION));
}

// False means that nothing was drawn and the caller has to fill the background itself. On true the
// whole of `rect` has been dealt with, from the cache or directly.
Boolean TdxBarXPPainter::FillThemedBarBackground(TCustomdxBarControl* barControl, HDC dc, TColor color, HBRUSH brush,
                                                  const TRect& whole, const TRect& rect) {
  HTHEME theme = XpTheme(totStatus);
  if (!theme || !IsVisualStyleActive(TdxThemedObjectKinds{totToolBar})) return false;
  // With no bar there is no cache to draw into, and an empty size allows no bitmap. The theme then
  // draws the whole picture directly, clipped to the part needed; saving and restoring the context
  // keeps that clip from affecting later drawing.
  if (!barControl || whole.Width() <= 0 || whole.Height() <= 0) {
    const int saved = SaveDC(dc);
    IntersectClipRect(dc, rect.Left, rect.Top, rect.Right, rect.Bottom);
    XpDraw(totStatus, dc, 0, 0, whole);
    RestoreDC(dc, saved);
    return true;
  }
  // The themed background is drawn once for the window's size and kept; each paint copies the
  // part it needs.
  TBitmap* cache = barControl->GetBackgroundCache();
  // Only the size is compared. Anything else that alters the picture, such as another colour or
  // brush, shows only after the cache has been emptied.
  if (cache->GetEmpty() || cache->GetWidth() != whole.Width() || cache->GetHeight() != whole.Height()) {
    cache->SetSize(whole.Width(), whole.Height());
    // A new bitmap holds no picture: the bar's plain background stays wherever the theme's
    // background leaves pixels undrawn (a partly transparent part).
    const TRect all{0, 0, whole.Width(), whole.Height()};
    FillRectOrTile(cache->GetCanvas()->GetHandle(), all, all, nullptr, color, brush);
    XpDraw(totStatus, cache->GetCanvas()->GetHandle(), 0, 0, all);
  }
  // The source position is relative to the whole picture: with whole.Left at 10 and rect.Left at
  // 30, copying starts at column 20 of the cache.
  BitBlt(dc, rect.Left, rect.Top, rect.Width(), rect.Height(), cache->GetCanvas()->GetHandle(), rect.Left - whole.Left,
         rect.Top - whole.Top, SRCCOPY);
  return true;
}

TColor TdxBarXPPainter::GetFloatingCaptionColor(TCustomdxBarControl* barControl, Boolean active) {
  TdxBarManager* manager = barControl ? barControl->GetOwnerBarManager() : GetBarManager();
  // The form's real state overrides the caller's flag, which counts only when there is no manager.
  const Boolean ownerActive = manager ? manager->IsOwnerFormActive() : active;
  return TColor(GetSysColor(ownerActive ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION));
}

void TdxBarXPPainter::DrawMDIChildButton(TdxBarControl* toolbar, Integer kind, const TRect& rect, HDC dc,
                                         Integer state) {
  toolbar->DrawBackground(dc, rect, toolbar->GetBackgroundBrush(), clNone);
  static const int parts[] = {kXpWpMdiminbutton, kXpWpMdirestorebutton, kXpWpMdiclosebutton};
  // These button states do not follow the theme's order, so adding one as for the close button
  // would not work. State 1 becomes 4, the disabled look; 4 becomes 3, the pressed look; 2 stays
  // hot and the others are normal.
  const int themeState = state == 1 ? 4 : state == 2 ? 2 : state == 4 ? 3 : 1;
  XpDraw(totWindow, dc, parts[std::clamp(kind, 0, 2)], themeState, rect);
}

Integer TdxBarXPPainter::GetDetachCaptionHeight(TdxBarSubMenuControl* subMenu) {
  // The caption itself plus one row; the base answer adds three.
  return TdxBarPainter::GetDetachCaptionHeight(subMenu) - 2;
}

void TdxBarXPPainter::CalcMenuGroupSeparatorRect(TdxBarSubMenuControl* subMenu, TdxBarItemControl* control,
                                                 TRect& rect, const TRect& itemRect) {
  const Integer height = subMenu ? subMenu->GetBeginGroupSize() : GetMenuSeparatorSize();
  // The separator lies directly above the item and not inside it: for an item starting at 40 and a
  // height of 2, it covers 38 to 40.
  rect = TRect{itemRect.Left, itemRect.Top - height, itemRect.Right, itemRect.Top};
}

void TdxBarXPPainter::DeflateDetachCaptionRect(TdxBarSubMenuControl* subMenu, TRect& rect) {
  // The two pixels are the outer shadow frame and the inner frame in menu colour that
  // DrawMenuFrame draws around the caption.
  rect = TRect{rect.Left + 2, rect.Top + 2, rect.Right - 2, rect.Bottom - 2};
}

void TdxBarXPPainter::DrawMenuFrame(TdxBarSubMenuControl* subMenu, HDC dc, const TRect& rect) {
  RECT r{rect.Left, rect.Top, rect.Right, rect.Bottom};
  FrameRect(dc, &r, GetSysColorBrush(COLOR_BTNSHADOW));
  if (subMenu && subMenu->IsDetachCaptionVisible()) {
    // The inner frame fits exactly around the caption. With a base height of 17 and the top at 0,
    // it runs from 1 to 17 and the caption from 2 to 16, leaving one row of frame above and below.
    RECT inner{rect.Left + 1, rect.Top + 1, rect.Right - 1, rect.Top + 1 + GetDetachCaptionHeight(subMenu) + 1};
    FrameRect(dc, &inner, GetMenuBrush(subMenu));
    TRect caption = rect;
    DeflateDetachCaptionRect(subMenu, caption);
    // As high as the caption itself (the base height less its three rows of margin).
    caption.Bottom = caption.Top + TdxBarPainter::GetDetachCaptionHeight(subMenu) - 3;
    FillMenuArea(subMenu, dc, caption);
  }
}

// The control is not looked at, so null may be passed, as DrawMenuGroupSeparator does. The brush
// belongs to the system and must not be deleted.
HBRUSH TdxBarXPPainter::GetMenuBrush(TCustomdxBarControl* barControl) { return GetSysColorBrush(COLOR_MENU); }

void TdxBarXPPainter::DrawMenuClientFrame(TdxBarSubMenuControl* subMenu, HDC dc, HBRUSH brush, const TRect& rect) {
  RECT r{rect.Left, rect.Top, rect.Right, rect.Bottom};
  FrameRect(dc, &r, GetMenuBrush(subMenu));
}

void TdxBarXPPainter::DrawMenuGroupSeparator(TdxBarSubMenuControl* subMenu, TdxBarItemControl* control,
                                             const TRect& rect, TcxCanvas* canvas) {
  // The gap above a non-recent item takes the submenu's brush, except where the item starts a
  // recent group. There the gap has the item's ordinary background.
  const Boolean useBrush = subMenu && subMenu->IsNonRecent(control) && !subMenu->StartsRecentGroup(control);
  FillItemBackground(control, canvas->GetHandle(), useBrush, subMenu ? subMenu->GetBackgroundBrush() : GetMenuBrush(nullptr),
                     rect);
  DrawMenuSeparatorLine(canvas, rect);
}

void TdxBarXPPainter::DrawMenuSeparatorLine(TcxCanvas* canvas, const TRect& rect) {
  XpDraw(totToolBar, canvas->GetHandle(), kXpTpSeparatorvert, 1, rect);
}

Boolean TdxBarXPPainter::IsEditSelectedInMenu(TdxBarItemControlDrawParams* params) {
  // A non-recent item counts as selected here even when the mouse is elsewhere.
  return params->HostKind == hkMenu && (params->Selected || XpNonRecent(params->Owner));
}

HBRUSH TdxBarXPPainter::GetEditBrush(TdxBarItemControl* control) {
  TCustomdxBarControl* parent = control ? control->GetParent() : nullptr;
  if (!parent) return GetToolbarBrush();
  // Only the selected item of a menu gets the selection brush; an edit on a toolbar keeps its
  // bar's background even when selected.
  if (control->GetHostKind() == hkMenu && parent->GetSelectedItemControl() == control) return GetSelectionBrush();
  return parent->GetBackgroundBrush();
}

// The rectangle comes in as the outer frame and goes out as the content area, which is where the
// caller has to draw the text.
void TdxBarXPPainter::DrawEditFrame(TdxBarItemControlDrawParams* params, TRect& rect) {
  HDC dc = params->Canvas->GetHandle();
  const int state = GetEditThemeState(params->Owner);
  const TRect outer = rect;
  // A margin of one pixel on each side serves when the theme cannot give the content area.
  TRect content = TRect{rect.Left + 1, rect.Top + 1, rect.Right - 1, rect.Bottom - 1};
  HTHEME theme = XpTheme(totEdit);
  RECT b{rect.Left, rect.Top, rect.Right, rect.Bottom}, c{};
  if (theme && GetThemeBackgroundContentRect(theme, dc, kXpEpEdittext, state, b, c) == S_OK)
    content = TRect{c.Left, c.Top, c.Right, c.Bottom};
  rect = content;
  HRGN saved = nullptr;
  Boolean had = false;
  SaveClipRegion(dc, saved, had);
  // The content is cut out of the clip region so that only the border ring is painted and the text
  // area is left alone. The region must be saved before this and restored at the end, or later
  // drawing in the content would be lost.
  ExcludeClipRect(dc, content.Left, content.Top, content.Right, content.Bottom);
  auto* edit = dynamic_cast<TdxBarEditLikeControlDrawParams*>(params);
  const Boolean readOnly = edit && edit->ReadOnlyDisplay;
  // An unselected edit that is enabled on a toolbar, or shown as read-only, gets plain background
  // instead of a frame. The themed frame appears once it is selected, and also for a disabled edit
  // or one in a menu that is not read-only.
  if (!params->Selected && ((params->Enabled && params->HostKind != hkMenu) || readOnly))
    FillItemBackground(params->Owner, dc, XpNonRecent(params->Owner), XpParentBrush(this, params->Owner), outer);
  else
    XpDraw(totEdit, dc, kXpEpEdittext, state, outer);
  RestoreClipRegion(dc, saved, had);
}

void TdxBarXPPainter::DrawComboDropDownButton(TdxBarItemControlDrawParams* params, const TRect& rect) {
  HDC dc = params->Canvas->GetHandle();
  const int state = !params->Enabled ? 4 : params->MenuOpen ? 3 : params->Selected ? 2 : 1;
  HTHEME theme = XpTheme(totComboBox);
  // A partly transparent button would show old pixels through its gaps, so the edit's own colour
  // is laid beneath it. This brush is created here and has to be deleted here.
  if (theme && IsThemeBackgroundPartiallyTransparent(theme, kXpCpDropdownbutton, state)) {
    HBRUSH brush = CreateSolidBrush(ColorToRGB(GetEditColor(params)));
    XpFill(dc, rect, brush);
    DeleteObject(brush);
  }
  XpDraw(totComboBox, dc, kXpCpDropdownbutton, state, rect);
}

void TdxBarXPPainter::EraseItemFrame(TdxBarItemControlDrawParams* params, const TRect& rect) {
  FrameItemBackground(params->Owner, params->Canvas->GetHandle(), false, XpParentBrush(this, params->Owner), rect);
}

void TdxBarXPPainter::DrawDropDownPanel(HWND window, Boolean hasPanel, Integer corner, TRect& gripRect,
                                        TRect& closeRect, Boolean hot, Boolean down) {
  // Both results are emptied first, so each early return, and a window without a panel, leaves
  // rectangles that no mouse position can hit.
  gripRect = closeRect = TRect();
  if (!window) return;
  RECT windowRect{}, client{};
  GetWindowRect(window, &windowRect);
  GetClientRect(window, &client);
  POINT origin{0, 0};
  ClientToScreen(window, &origin);
  // The window context has its origin at the window's corner, borders included, so all drawing
  // below uses coordinates that start at zero there.
  const TRect r{0, 0, windowRect.Right - windowRect.Left, windowRect.Bottom - windowRect.Top};
  // The border width is the distance from the window's left edge to its client area, and is never
  // below zero.
  const Integer bw = std::max<Integer>(origin.X - windowRect.Left, 0);
  HDC dc = GetWindowDC(window);
  if (!dc) return;
  RECT frame{r.Left, r.Top, r.Right, r.Bottom};
  FrameRect(dc, &frame, GetSysColorBrush(COLOR_BTNSHADOW));
  if (hasPanel) {
    const Integer height = GetDropDownPanelHeight();
    TRect panel{r.Left + bw, r.Top + bw, r.Right - bw, r.Bottom - bw};
    // Corners 0 and 1 put the panel at the top, the others at the bottom. The separating line
    // takes one pixel of the height. With a window 200 high, a border of 1 and a height of 20, the
    // bottom panel is 180 to 199 with its line at 179; the top panel is 1 to 20 with its line at
    // 20.
    if (corner == 0 || corner == 1) {
      panel.Bottom = panel.Top + height - 1;
      XpFill(dc, TRect{panel.Left, panel.Bottom, panel.Right, panel.Bottom + 1}, GetSysColorBrush(COLOR_BTNSHADOW));
    } else {
      const Integer line = panel.Bottom - height;
      XpFill(dc, TRect{panel.Left, line, panel.Right, line + 1}, GetSysColorBrush(COLOR_BTNSHADOW));
      panel.Top = line + 1;
    }
    HRGN saved = nullptr;
    Boolean had = false;
    SaveClipRegion(dc, saved, had);
    // The grip in the panel's corner, answering the mouse a little beyond its picture.
    TRect grip = panel;
    ::DrawThemedSizeGrip(dc, grip, corner);
    // Grip and button are drawn first and then excluded, so the final fill of the panel goes
    // around them and does not cover them.
    ExcludeClipRect(dc, grip.Left, grip.Top, grip.Right, grip.Bottom);
    // The mouse area grows by two pixels on each side, but vertically it stays within the panel.
    grip = TRect{grip.Left - 2, std::max(grip.Top - 2, panel.Top), grip.Right + 2, std::min(grip.Bottom + 2, panel.Bottom)};
    // Both results are returned in screen coordinates, hence the window's position is added to
    // each edge.
    gripRect = TRect{grip.Left + windowRect.Left, grip.Top + windowRect.Top, grip.Right + windowRect.Left,
                     grip.Bottom + windowRect.Top};
    // The close button at the other end.
    TRect button = panel;
    // A button that is held while the mouse has moved off it passes true for the first flag and
    // false for the second.
    DrawThemedCloseButton(dc, button, hot || down, corner, hot && down);
    ExcludeClipRect(dc, button.Left, button.Top, button.Right, button.Bottom);
    closeRect = TRect{button.Left + windowRect.Left, button.Top + windowRect.Top, button.Right + windowRect.Left,
                      button.Bottom + windowRect.Top};
    XpFill(dc, panel, GetSysColorBrush(COLOR_BTNFACE));
    RestoreClipRegion(dc, saved, had);
    // Both scroll bars of a downward window leave their corner square, filled in button face.
    const LONG style = GetWindowLong(window, GWL_STYLE);
    if ((corner == 2 || corner == 3) && (style & WS_HSCROLL) && (style & WS_VSCROLL)) {
      const Integer w = GetSystemMetrics(SM_CXVSCROLL), h = GetSystemMetrics(SM_CYHSCROLL);
      // The square ends just above the separating line: with panel.Top at 180 and a scroll bar 17
      // high, it covers 162 to 179.
      XpFill(dc, TRect{panel.Right - w, panel.Top - 1 - h, panel.Right, panel.Top - 1}, GetSysColorBrush(COLOR_BTNFACE));
    }
  }
  ReleaseDC(window, dc);
}

Integer TdxBarXPPainter::GetDropDownPanelHeight() {
  TSize close, grip;
  GetThemedCloseButtonSize(close);
  ::GetThemedSizeGripSize(grip);
  // The larger need wins: a close button 15 high and a grip 16 high give max(19, 17) = 19. The
  // result includes the separating line, so the panel itself is one pixel lower.
  return std::max(close.cy + 4, grip.cy + 1);
}

void TdxBarXPPainter::DrawCalendarButton(TdxBarItem* item, HDC dc, Boolean pressed, const AnsiString& text,
                                         const TRect& rect) {
  XpFill(dc, rect, GetSysColorBrush(COLOR_WINDOW));
  // When not pressed the button takes the hot state 2 and not the normal one, because a themed
  // toolbar button usually shows no face at rest. The window colour is filled in first for the
  // pixels it leaves undrawn.
  XpDraw(totToolBar, dc, kXpTpButton, pressed ? 3 : 2, rect);
  DrawCenteredButtonText(dc, rect, false, text, pressed ? 1 : 0);
}
