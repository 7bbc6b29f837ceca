/*
 * Implements a status bar control built from panels, covering streaming, layout, painting and
 * mouse input. A change reported by a panel or its style travels through the collection's Update
 * to LayoutChanged, which has the view info distribute the widths, places container windows and
 * invalidates the bar. Paint walks the stored widths, in which panels and separators alternate,
 * and gives each rectangle to the painter; the painter draws the bevel and passes the content to
 * the panel's style. Hit testing and container placement read the same widths, so they depend on
 * an earlier layout. The painter must be chosen before the layout, because separator, border and
 * grip sizes come from it.
 */
#include "components/bars/dxStatusBar.h"

#include <algorithm>
#include <memory>

#include "components/bars/dxBarDrawing.h"
#include "components/foundation/dxOffice11.h"
#include "components/foundation/dxThemeManager.h"
#include "platform/controls/ControlProperties.h"
#include "platform/controls/Forms.h"
#include "platform/drawing/Gdi.h"
#include "platform/forms/Published.h"
#include "platform/runtime/Exceptions.h"
#include "platform/windowing/User.h"

namespace orv {
// Hook for a skin painter, null until something sets it. GetPainterClass uses it only with
// stpsUseLookAndFeel and only when the look and feel has a skin painter, so a null value keeps the
// built-in painters in use.
TdxStatusBarPainterClass dxStatusBarSkinPainterClass = nullptr;
}  // namespace orv

namespace {

// The visual-style parts of the "Status" class.
constexpr int SP_PANE = 1;
constexpr int SP_GRIPPER = 3;
constexpr int TS_TRUE = 1;

// Registers the status bar's texts with the string repository once.
void AddStatusBarResourceStrings(TdxProductResourceStrings* product) {
  product->AddResourceString("sdxTextPanel", &sdxTextPanel);
  product->AddResourceString("sdxContainerPanel", &sdxContainerPanel);
  product->AddResourceString("sdxKeyboardStatePanel", &sdxKeyboardStatePanel);
  product->AddResourceString("sdxStateIndicatorPanel", &sdxStateIndicatorPanel);
  product->AddResourceString("sdxCantDeleteAncestor", &sdxCantDeleteAncestor);
}

// The function-local static limits the registration to the first call; later calls find the unit
// already constructed. The style registry calls this before it looks up its first caption.
void StartStatusBarStrings() {
  static orv::TResourceStringsUnit unit("Status Bar", &AddStatusBarResourceStrings);
}

// True while the component is being streamed in. In that phase the stream supplies the panel's
// style class and the container, so the constructors that ask this create no defaults of their
// own.
Boolean IsLoadingOrReading(TComponent* c) {
  const TComponentState s = c->GetComponentState();
  return s.Contains(csLoading) || s.Contains(csReading);
}

// Wider than IsLoadingOrReading: it is also true while the component is being destroyed or
// updated. DestroyPanelStyle then skips its deletion check, and SetContainer detaches a container
// without freeing it.
Boolean IsBusy(TComponent* c) {
  const TComponentState s = c->GetComponentState();
  return s.Contains(csLoading) || s.Contains(csReading) || s.Contains(csDestroying) ||
         s.Contains(csUpdating);
}

// Moves each side inwards by its own amount and returns a new rectangle. The right and bottom
// amounts are subtracted, so all four are given as positive numbers: {0, 0, 100, 20} with 2, 0, 2,
// 0 gives {2, 0, 98, 20}.
TRect Shrunk(const TRect& r, Integer left, Integer top, Integer right, Integer bottom) {
  return {r.Left + left, r.Top + top, r.Right - right, r.Bottom - bottom};
}

// The status bar's canvas for measuring (its window's, or a screen canvas before it has one).
TcxCanvas* MeasuringCanvas(TdxCustomStatusBar* statusBar) { return statusBar->GetCanvasOrScreenCanvas(); }

// The lamp bitmaps of the state indicators: 17 x 8 pixels, a dark rim, the lamp's colour and a
// lighter upper half.
void MakeIndicatorBitmap(TBitmap* bitmap, TdxStatusBarStateIndicatorType type) {
  // Indexed by the indicator type, so the order must follow the enumeration: off is silver, then
  // come yellow, blue, green (as clLime), red, teal and purple. A new type needs an entry here as
  // well as in kIndicatorTypeNames.
  static const TColor kColors[] = {clSilver, clYellow, clBlue, clLime, clRed, clTeal, clPurple};
  const TColor body = kColors[type];
  const TColor light = BlendColors(body, clWhite, 50);
  constexpr TColor rim = clGray;
  bitmap->SetSize(17, 8);
  TCanvas* canvas = bitmap->GetCanvas();
  canvas->GetBrush()->SetColor(clBtnFace);
  canvas->FillRect(Rect(0, 0, 17, 8));
  for (Integer y = 0; y < 8; ++y) {
    // The lamp spans columns 1 to 15, so columns 0 and 16 keep the button face colour. The four
    // corner pixels are skipped as well, which rounds the shape. Inside the rim, rows 1 and 2 get
    // the light blend and rows 3 to 6 the plain colour.
    for (Integer x = 1; x < 16; ++x) {
      const Boolean edge = y == 0 || y == 7 || x == 1 || x == 15;
      const Boolean corner = (y == 0 || y == 7) && (x == 1 || x == 15);
      if (corner) continue;
      canvas->SetPixels(x, y, edge ? rim : (y < 3 ? light : body));
    }
  }
}

}  // namespace

// ==== Painters =====================================================================================

namespace {
// One constant object per painter kind, whose address Class() returns. The status bars therefore
// share their painters, which is why the drawing methods are const and get the bar as an argument
// instead of remembering it.
const TdxStatusBarPainter kBasePainter;
const TdxStatusBarStandardPainter kStandardPainter;
const TdxStatusBarFlatPainter kFlatPainter;
const TdxStatusBarOffice11Painter kOffice11Painter;
const TdxStatusBarXPPainter kXPPainter;
}  // namespace

TdxStatusBarPainterClass TdxStatusBarPainter::Class() { return &kBasePainter; }
TdxStatusBarPainterClass TdxStatusBarStandardPainter::Class() { return &kStandardPainter; }
TdxStatusBarPainterClass TdxStatusBarFlatPainter::Class() { return &kFlatPainter; }
TdxStatusBarPainterClass TdxStatusBarOffice11Painter::Class() { return &kOffice11Painter; }
TdxStatusBarPainterClass TdxStatusBarXPPainter::Class() { return &kXPPainter; }

// The container is a child window lying over its panel, so it has to repeat the bar's look itself.
// The bar's client rectangle is shifted into the container's coordinates, so that a gradient or
// themed border lines up with the bar around it. For a bar of 300 by 20 and a container at 60, 2
// the border is drawn in {-60, -2, 240, 18}. The panel background must follow, as it lies on top
// of the border.
void TdxStatusBarPainter::DrawContainerControl(TdxStatusBarContainerPanelStyle* style) const {
  TdxStatusBarContainerControl* container = style->GetContainer();
  TdxCustomStatusBar* statusBar = style->GetStatusBar();
  if (!container || !statusBar) return;
  TcxCanvas* canvas = container->GetCanvas();
  TRect r = statusBar->GetClientBounds();
  r = {r.Left - container->GetLeft(), r.Top - container->GetTop(), r.Right - container->GetLeft(),
       r.Bottom - container->GetTop()};
  DrawBorder(statusBar, canvas, r);
  DrawPanelBackground(statusBar, style->GetPanel(), canvas, container->GetClientRect());
}

// The result holds four margins, not a rectangle. In this painter they match what DrawBorder cuts
// off, which keeps hit testing (through GetPanelsBounds) in step with Paint (through the shrunken
// rectangle). A border width of 2 and a top border of 1 give {2, 3, 2, 2}.
TRect TdxStatusBarPainter::GetBorderWidths(TdxCustomStatusBar* statusBar) const {
  const Integer w = statusBar->GetBorderWidth();
  return {w, w + GetTopBorderHeight(), w, w};
}

// Paints the frame and leaves rect as the area inside it, which Paint then uses for the panels.
// Each strip is taken off rect before the next one is filled, so the side strips run only between
// the top and bottom ones. With a border width of zero only the top border is painted and removed.
void TdxStatusBarPainter::DrawBorder(TdxCustomStatusBar* statusBar, TcxCanvas* canvas, TRect& rect) const {
  FillTopBorder(statusBar, canvas, {rect.Left, rect.Top, rect.Right, rect.Top + GetTopBorderHeight()});
  rect.Top += GetTopBorderHeight();
  const Integer w = statusBar->GetBorderWidth();
  if (w <= 0) return;
  const TColor color = statusBar->GetColor();
  canvas->FillRectWithColor({rect.Left, rect.Top, rect.Right, rect.Top + w}, color);
  rect.Top += w;
  canvas->FillRectWithColor({rect.Left, rect.Bottom - w, rect.Right, rect.Bottom}, color);
  rect.Bottom -= w;
  canvas->FillRectWithColor({rect.Left, rect.Top, rect.Left + w, rect.Bottom}, color);
  rect.Left += w;
  canvas->FillRectWithColor({rect.Right - w, rect.Top, rect.Right, rect.Bottom}, color);
  rect.Right -= w;
}

// Used for a bar without visible panels and for a null panel. The null panel is passed on to the
// background, where GetPanelColor answers it with the bar's own colour.
void TdxStatusBarPainter::DrawEmptyPanel(TdxCustomStatusBar* statusBar, TcxCanvas* canvas,
                                         const TRect& rect) const {
  TRect r = rect;
  DrawPanelBorder(statusBar, dxpbLowered, canvas, r);
  DrawPanelBackground(statusBar, nullptr, canvas, r);
}

void TdxStatusBarPainter::DrawPanel(TdxCustomStatusBar* statusBar, TdxStatusBarPanel* panel,
                                    TcxCanvas* canvas, const TRect& rect) const {
  if (!panel) {
    DrawEmptyPanel(statusBar, canvas, rect);
    return;
  }
  TRect r = rect;
  // Shrinks r to the area inside the bevel, so the event handler and the style both work with the
  // inner rectangle.
  DrawPanelBorder(statusBar, GetPanelBevel(panel), canvas, r);
  // A handler that sets done replaces the whole content. If it leaves done false, the style or the
  // plain background is painted afterwards, over whatever the handler drew. The bevel is drawn in
  // both cases.
  bool done = false;
  if (panel->GetOnDrawPanel()) panel->GetOnDrawPanel()(panel, canvas, r, done);
  if (done) return;
  if (TdxStatusBarPanelStyle* style = panel->GetPanelStyle())
    style->DrawContent(canvas, r, this);
  else
    DrawPanelBackground(statusBar, panel, canvas, r);
}

// Draws the grip in the lower right corner, one pixel in from the edges of rect, and then takes
// everything it touched out of the clip region. What is painted later can no longer cover it,
// which is what makes drawing the grip before the panels possible.
void TdxStatusBarPainter::DrawSizeGrip(TdxCustomStatusBar* statusBar, TcxCanvas* canvas, Boolean overlapped,
                                       const TRect& rect) const {
  const TRect r = Shrunk(rect, 1, 1, 1, 1);
  const TSize s = GetSizeGripSize();
  const TRect g{r.Right - s.cx, r.Bottom - s.cy, r.Right, r.Bottom};
  TRect f = g;
  // When the panels fill the width, one more column to the right of the grip is filled and
  // excluded, so the last panel cannot paint into it. The grip itself keeps its place in g.
  if (overlapped) ++f.Right;
  const TColor color = statusBar->GetColor();
  canvas->FillRectWithColor(f, color);
  DrawTransparentSizeGrip(canvas->GetHandle(), g);
  const TSize c = GetSizeGripCornerSize();
  // Row and column form an L one pixel wide along the bottom and right of the grip; the shared
  // corner pixel belongs to row. With r.Right 99, r.Bottom 19 and a corner size of 12 by 12, row
  // is {87, 19, 100, 20} and column is {99, 7, 100, 19}.
  const TRect row{r.Right - c.cx, r.Bottom, r.Right + 1, r.Bottom + 1};
  const TRect column{r.Right, r.Bottom - c.cy, r.Right + 1, r.Bottom};
  canvas->FillRectWithColor(row, color);
  canvas->FillRectWithColor(column, color);
  canvas->ExcludeFromClip(f);
  canvas->ExcludeFromClip(row);
  canvas->ExcludeFromClip(column);
}

void TdxStatusBarPainter::FillTopBorder(TdxCustomStatusBar* statusBar, TcxCanvas* canvas,
                                        const TRect& rect) const {
  canvas->FillRectWithColor(rect, statusBar->GetColor());
}

// A style that draws its own bevels gets none from the painter, or the panel would be framed
// twice. A null panel counts as lowered, the same as in DrawEmptyPanel.
TdxStatusBarPanelBevel TdxStatusBarPainter::GetPanelBevel(TdxStatusBarPanel* panel) const {
  if (!panel) return dxpbLowered;
  if (panel->GetPanelStyle() && panel->GetPanelStyle()->DrawsOwnBevels()) return dxpbNone;
  return panel->GetBevel();
}

// Asks the style first. A style without an assigned colour falls back to its default colour, which
// in the base style is again the bar's, so an untouched panel blends in with the bar.
TColor TdxStatusBarPainter::GetPanelColor(TdxCustomStatusBar* statusBar, TdxStatusBarPanel* panel) const {
  if (panel && panel->GetPanelStyle()) return panel->GetPanelStyle()->GetColor();
  return statusBar->GetColor();
}

void TdxStatusBarStandardPainter::DrawPanelBorder(TdxCustomStatusBar* statusBar, TdxStatusBarPanelBevel bevel,
                                                  TcxCanvas* canvas, TRect& rect) const {
  // Indexed by the bevel in the order none, lowered, raised. Zero stands for no edge and leaves
  // rect as it is.
  static const UINT kEdges[] = {0, BDR_SUNKENOUTER, BDR_RAISEDINNER};
  if (kEdges[bevel] == 0) return;
  // BF_ADJUST makes DrawEdge shrink rect by the edge it drew. Callers rely on getting the inner
  // rectangle back; PlaceContainers calls this method for that result alone.
  DrawEdge(canvas->GetHandle(), &rect, kEdges[bevel], BF_RECT | BF_ADJUST);
}

void TdxStatusBarStandardPainter::DrawPanelSeparator(TdxCustomStatusBar* statusBar, TcxCanvas* canvas,
                                                     const TRect& rect) const {
  canvas->FillRectWithColor(rect, statusBar->GetColor());
}

void TdxStatusBarStandardPainter::DrawPanelBackground(TdxCustomStatusBar* statusBar, TdxStatusBarPanel* panel,
                                                      TcxCanvas* canvas, const TRect& rect) const {
  canvas->FillRectWithColor(rect, GetPanelColor(statusBar, panel));
}

// Lowered and raised look alike here: one line in the shadow colour. The rectangle is then shrunk
// by that one pixel, which keeps the same contract as the standard painter's adjusted edge.
void TdxStatusBarFlatPainter::DrawPanelBorder(TdxCustomStatusBar* statusBar, TdxStatusBarPanelBevel bevel,
                                              TcxCanvas* canvas, TRect& rect) const {
  if (bevel == dxpbNone) return;
  canvas->DrawBorderLines(rect, clBtnShadow, 1, cxBordersAll);
  rect = Shrunk(rect, 1, 1, 1, 1);
}

// The gradient covers the whole bar and not just its frame, so the panels are drawn on top of it.
// Afterwards rect loses one pixel on each side.
void TdxStatusBarOffice11Painter::DrawBorder(TdxCustomStatusBar* statusBar, TcxCanvas* canvas, TRect& rect) const {
  FillTwoStageGradient(canvas->GetHandle(), rect, Office11ToolbarGradientColor1, Office11ToolbarGradientColor2,
                       false);
  rect = Shrunk(rect, 1, 1, 1, 1);
}

void TdxStatusBarOffice11Painter::DrawPanelBorder(TdxCustomStatusBar* statusBar, TdxStatusBarPanelBevel bevel,
                                                  TcxCanvas* canvas, TRect& rect) const {
  if (bevel == dxpbNone) return;
  canvas->DrawBorderLines(rect, BlendColors(Office11ToolbarGradientColor2, clBlack, 90), 1, cxBordersAll);
  rect = Shrunk(rect, 1, 1, 1, 1);
}

// Works like the base painter's grip, but with no margin at the sides and with no filled strips
// around it. The excluded area is one column narrower when the panels do not fill the width: with
// r.Right 100 and a grip 12 wide it spans 88 to 100 when overlapped and 88 to 99 otherwise.
void TdxStatusBarOffice11Painter::DrawSizeGrip(TdxCustomStatusBar* statusBar, TcxCanvas* canvas,
                                               Boolean overlapped, const TRect& rect) const {
  const TRect r = Shrunk(rect, 0, 1, 0, 1);
  const TSize s = GetSizeGripSize();
  const TRect g{r.Right - s.cx, r.Bottom - s.cy, r.Right, r.Bottom};
  TRect f = g;
  if (!overlapped) --f.Right;
  DrawDiagonalSizeGrip(canvas->GetHandle(), g);
  canvas->ExcludeFromClip(f);
}

// Asks the theme for the gripper's true size, using a screen DC that is released before the result
// is examined. Without a theme E_FAIL takes the place of the call's result, so a missing theme and
// a failed call both end at the base painter's size.
TSize TdxStatusBarXPPainter::GetSizeGripSize() const {
  SIZE size{};
  const TdxTheme theme = GetThemeHandle(totStatus);
  HDC dc = GetDC(nullptr);
  const HRESULT result = theme ? GetThemePartSizeWithoutRect(theme, dc, SP_GRIPPER, 0, TS_TRUE, size) : E_FAIL;
  ReleaseDC(nullptr, dc);
  if (result != S_OK) return TdxStatusBarPainter::GetSizeGripSize();
  return {size.cx, size.cy};
}

Integer TdxStatusBarXPPainter::GetSeparatorWidth() const {
  SIZE size{};
  const TdxTheme theme = GetThemeHandle(totStatus);
  // Returns before a DC is taken, so this path has nothing to release.
  if (!theme) return TdxStatusBarPainter::GetSeparatorWidth();
  HDC dc = GetDC(nullptr);
  const HRESULT result = GetThemePartSizeWithoutRect(theme, dc, SP_PANE, 0, TS_TRUE, size);
  ReleaseDC(nullptr, dc);
  return result == S_OK ? size.cx : TdxStatusBarPainter::GetSeparatorWidth();
}

// Part 0 and state 0 paint the themed background of the bar as a whole. Only the top border is
// then taken off rect, so the panels reach the other three edges.
void TdxStatusBarXPPainter::DrawBorder(TdxCustomStatusBar* statusBar, TcxCanvas* canvas, TRect& rect) const {
  DrawThemeBackgroundRect(GetThemeHandle(totStatus), canvas->GetHandle(), 0, 0, rect);
  rect.Top += GetTopBorderHeight();
}

void TdxStatusBarXPPainter::DrawPanelSeparator(TdxCustomStatusBar* statusBar, TcxCanvas* canvas,
                                               const TRect& rect) const {
  DrawThemeBackgroundRect(GetThemeHandle(totStatus), canvas->GetHandle(), SP_PANE, 0, rect);
}

void TdxStatusBarXPPainter::DrawSizeGrip(TdxCustomStatusBar* statusBar, TcxCanvas* canvas, Boolean overlapped,
                                         const TRect& rect) const {
  const TRect r = Shrunk(rect, 1, 0, 1, 0);
  const TSize s = GetSizeGripSize();
  const TRect g{r.Right - s.cx, r.Bottom - s.cy, r.Right, r.Bottom};
  TRect f = g;
  // Only the area excluded from the clip grows by a column; the themed gripper is still drawn in g
  // at its true size.
  if (overlapped) ++f.Right;
  DrawThemeBackgroundRect(GetThemeHandle(totStatus), canvas->GetHandle(), SP_GRIPPER, 0, g);
  canvas->ExcludeFromClip(f);
}

// ==== Panel styles =================================================================================

namespace {
// The names are given without values, so a name's position is its value. These lists must keep the
// order of their enumerations, and a new enumerator needs its name at the matching place.
const orv::EnumNames<TdxStatusBarPaintStyle> kStatusBarPaintStyleNames(
    "TdxStatusBarPaintStyle", {"stpsStandard", "stpsFlat", "stpsXP", "stpsOffice11", "stpsUseLookAndFeel"});
const orv::EnumNames<TdxStatusBarPanelBevel> kBevelNames("TdxStatusBarPanelBevel",
                                                         {"dxpbNone", "dxpbLowered", "dxpbRaised"});
const orv::EnumNames<TdxStatusBarEllipsisType> kEllipsisNames("TdxStatusBarEllipsisType",
                                                              {"dxetNone", "dxetTruncate", "dxetSmartPath"});
const orv::EnumNames<TdxStatusBarKeyboardState> kKeyboardStateNames(
    "TdxStatusBarKeyboardState", {"dxksCapsLock", "dxksNumLock", "dxksScrollLock", "dxksInsert"});
const orv::EnumNames<TdxStatusBarStateIndicatorType> kIndicatorTypeNames(
    "TdxStatusBarStateIndicatorType", {"sitOff", "sitYellow", "sitBlue", "sitGreen", "sitRed", "sitTeal", "sitPurple"});
}  // namespace

ORV_PUBLISH(TdxStatusBarPanelStyle) {}

// The bar's font is copied before the change handler is attached. The other way round the copy
// could reach FontChanged, which would mark the style as having a font of its own.
TdxStatusBarPanelStyle::TdxStatusBarPanelStyle(TdxStatusBarPanel* owner) : FOwner(owner), FFont(new TFont) {
  if (TdxCustomStatusBar* statusBar = GetStatusBar()) FFont->Assign(statusBar->GetFont());
  FFont->SetOnChange(TNotifyEvent(this, &TdxStatusBarPanelStyle::FontChanged));
}

// Detaches the handler while the object is still whole, so that a late font change cannot call
// into a style that is being destroyed.
void TdxStatusBarPanelStyle::BeforeDestruction() {
  FFont->SetOnChange({});
  inherited::BeforeDestruction();
}

TdxStatusBarPanelStyle::~TdxStatusBarPanelStyle() {
  orv::Free(FFont);
  FOwner = nullptr;
}

TPersistent* TdxStatusBarPanelStyle::GetOwner() { return FOwner; }

TdxCustomStatusBar* TdxStatusBarPanelStyle::GetStatusBar() const { return FOwner ? FOwner->GetStatusBar() : nullptr; }

// Reports through the collection item, so changes made between the panels' BeginUpdate and
// EndUpdate are gathered into one layout. A style without a panel has nobody to tell.
void TdxStatusBarPanelStyle::PanelChanged() {
  if (FOwner) FOwner->Changed(false);
}

// A font change from outside turns FParentFont off, so later changes of the bar's font no longer
// overwrite it. FInternalFontChange marks the copy made by ParentFontChanged, which must keep the
// link to the bar and reports the change itself.
void TdxStatusBarPanelStyle::FontChanged(TObject* sender) {
  if (FInternalFontChange) return;
  FParentFont = false;
  PanelChanged();
}

void TdxStatusBarPanelStyle::SetAlignment(TAlignment value) {
  if (FAlignment == value) return;
  FAlignment = value;
  PanelChanged();
}

TColor TdxStatusBarPanelStyle::GetColor() const { return FColorAssigned ? FColor : GetDefaultColor(); }

// Assigning a colour stops the style from following the bar, even when the value equals the
// current default. The early return therefore needs both tests: an equal FColor that was never
// assigned must still set the flag. RestoreDefaults clears it again.
void TdxStatusBarPanelStyle::SetColor(TColor value) {
  if (FColorAssigned && FColor == value) return;
  FColor = value;
  FColorAssigned = true;
  PanelChanged();
}

void TdxStatusBarPanelStyle::SetFont(TFont* value) { FFont->Assign(value); }

// Turning the flag on copies the bar's font at once. Turning it off keeps the present font and
// causes no layout, because ParentFontChanged returns right away.
void TdxStatusBarPanelStyle::SetParentFont(Boolean value) {
  if (FParentFont == value) return;
  FParentFont = value;
  ParentFontChanged();
}

// Wraps the many setters of DoAssign in one collection update, so the bar lays out once at the
// end. EndUpdate must run on the exception path as well, or the collection would stay in its
// update state and later changes would not reach the bar. A source of another kind goes to the
// inherited Assign.
void TdxStatusBarPanelStyle::Assign(TPersistent* source) {
  auto* style = dynamic_cast<TdxStatusBarPanelStyle*>(source);
  if (!style) {
    inherited::Assign(source);
    return;
  }
  TdxStatusBarPanels* panels = FOwner ? FOwner->GetPanels() : nullptr;
  if (panels) panels->BeginUpdate();
  try {
    DoAssign(style);
  } catch (...) {
    if (panels) panels->EndUpdate();
    throw;
  }
  if (panels) panels->EndUpdate();
}

// The bar is asked only while the colour is still clDefault. A colour chosen in the style, or
// already replaced by the painter, passes through unchanged.
void TdxStatusBarPanelStyle::AdjustTextColor(TColor& color, Boolean active) {
  if (color == clDefault)
    if (TdxCustomStatusBar* statusBar = GetStatusBar()) statusBar->DoAdjustTextColor(color, active);
}

void TdxStatusBarPanelStyle::NotifyChange() {
  if (FOwner) FOwner->StyleChanged();
}

// Cuts the grip's width off the right side when this is the last panel of the collection and the
// grip shows. AdjustLayoutWidth adds the same width to that panel, so the content keeps the room
// it asked for.
void TdxStatusBarPanelStyle::ExcludeSizeGrip(TRect& rect) {
  TdxCustomStatusBar* statusBar = GetStatusBar();
  if (!statusBar || !FOwner) return;
  TdxStatusBarPanels* panels = statusBar->GetPanels();
  if (panels->GetCount() > 0 && panels->GetItem(panels->GetCount() - 1) == FOwner && statusBar->IsSizeGripVisible())
    rect.Right -= statusBar->GetPainterClassValue()->GetSizeGripSize().cx;
}

TColor TdxStatusBarPanelStyle::GetDefaultColor() const {
  TdxCustomStatusBar* statusBar = GetStatusBar();
  return statusBar ? statusBar->GetColor() : clBtnFace;
}

// Starts from the defaults, so a setting the source never assigned does not survive here from
// earlier. The overrides call this first and copy their own fields afterwards; the other order
// would let RestoreDefaults wipe out what they had copied.
void TdxStatusBarPanelStyle::DoAssign(TdxStatusBarPanelStyle* style) {
  RestoreDefaults();
  SetAlignment(style->GetAlignment());
  if (style->FColorAssigned) SetColor(style->FColor);
  // SetFont does not touch FParentFont itself; FontChanged clears it when the font reports the
  // change. With a parent font in the source, the font comes from this style's own bar and not
  // from the source's.
  if (!style->GetParentFont())
    SetFont(style->GetFont());
  else
    ParentFontChanged();
}

void TdxStatusBarPanelStyle::DrawContent(TcxCanvas* canvas, const TRect& rect, TdxStatusBarPainterClass painter) {
  painter->DrawPanelBackground(GetStatusBar(), FOwner, canvas, rect);
}

void TdxStatusBarPanelStyle::ParentFontChanged() {
  if (!FParentFont) return;
  TdxCustomStatusBar* statusBar = GetStatusBar();
  if (!statusBar) return;
  FInternalFontChange = true;
  FFont->Assign(statusBar->GetFont());
  FInternalFontChange = false;
  PanelChanged();
}

// Overrides reset their own fields first and call this last, because the notifications at the end
// can start a layout that already reads those fields.
void TdxStatusBarPanelStyle::RestoreDefaults() {
  FAlignment = taLeftJustify;
  FColorAssigned = false;
  FParentFont = true;
  ParentFontChanged();
  PanelChanged();
}

// ---- Text ----------------------------------------------------------------------------------------

ORV_PUBLISH(TdxStatusBarTextPanelStyle) {
  using T = TdxStatusBarTextPanelStyle;
  p.Property("Alignment", &T::GetAlignment, &T::SetAlignment).Default(taLeftJustify);
  p.Property("AutoHint", &T::GetAutoHint, &T::SetAutoHint).Default(false);
  p.Property("Color", &T::GetColor, &T::SetColor).Kind("TColor").Stored(&T::IsColorStored);
  p.Property("ImageIndex", &T::GetImageIndex, &T::SetImageIndex).Default(-1);
  p.Property("EllipsisType", &T::GetEllipsisType, &T::SetEllipsisType).Default(dxetNone);
  p.Property("Font", &T::GetFont).Stored(&T::IsFontStored);
  p.Property("ParentFont", &T::GetParentFont, &T::SetParentFont).Default(true);
  p.Property("OnGetText", &T::GetOnGetText, &T::SetOnGetText);
}

TdxStatusBarTextPanelStyle::TdxStatusBarTextPanelStyle(TdxStatusBarPanel* owner) : TdxStatusBarPanelStyle(owner) {}

// At most one text panel of a bar takes the hints. The others are cleared through the field and
// not through the setter, which would run this loop again for each of them. The flag only steers
// ExecuteAction and changes nothing visible, so no layout is requested.
void TdxStatusBarTextPanelStyle::SetAutoHint(Boolean value) {
  if (FAutoHint == value) return;
  if (TdxCustomStatusBar* statusBar = GetStatusBar()) {
    TdxStatusBarPanels* panels = statusBar->GetPanels();
    for (Integer i = 0; i < panels->GetCount(); ++i)
      if (auto* text = dynamic_cast<TdxStatusBarTextPanelStyle*>(panels->GetItem(i)->GetPanelStyle()))
        text->FAutoHint = false;
  }
  FAutoHint = value;
}

void TdxStatusBarTextPanelStyle::SetEllipsisType(TdxStatusBarEllipsisType value) {
  if (FEllipsisType == value) return;
  FEllipsisType = value;
  PanelChanged();
}

void TdxStatusBarTextPanelStyle::SetImageIndex(Integer value) {
  if (FImageIndex == value) return;
  FImageIndex = value;
  PanelChanged();
}

void TdxStatusBarTextPanelStyle::DoAssign(TdxStatusBarPanelStyle* style) {
  inherited::DoAssign(style);
  if (auto* text = dynamic_cast<TdxStatusBarTextPanelStyle*>(style)) {
    SetAutoHint(text->GetAutoHint());
    SetImageIndex(text->GetImageIndex());
    SetEllipsisType(text->GetEllipsisType());
  }
}

void TdxStatusBarTextPanelStyle::RestoreDefaults() {
  FAutoHint = false;
  FImageIndex = -1;
  FEllipsisType = dxetNone;
  inherited::RestoreDefaults();
}

void TdxStatusBarTextPanelStyle::DrawContent(TcxCanvas* canvas, const TRect& rect, TdxStatusBarPainterClass painter) {
  inherited::DrawContent(canvas, rect, painter);
  TdxCustomStatusBar* statusBar = GetStatusBar();
  if (!statusBar) return;
  TRect r = rect;
  TCustomImageList* images = statusBar->GetImages();
  // An index outside the list, or a bar without images, draws no picture and leaves the text at
  // the left edge. The style can thus keep its index while the list is being replaced.
  if (images && FImageIndex >= 0 && FImageIndex < images->GetCount()) {
    const Integer x = r.Left + 1;
    // Centres the picture vertically and moves the text past it. With r as {0, 2, 100, 18} and a
    // picture of 16 by 16, it is drawn at 1, 2; r.Left becomes 18, and 20 once the text margin of
    // 2 is added.
    const Integer y = (r.Top + r.Bottom) / 2 - images->GetHeight() / 2;
    images->Draw(canvas->GetCanvas(), x, y, FImageIndex, statusBar->GetEnabled());
    r.Left = x + images->GetWidth() + 1;
  }
  canvas->SetBrushClear(true);
  TColor color = GetFont()->GetColor();
  // The painter adjusts the colour first. Only if it is still clDefault after that does the bar
  // get its turn, inside AdjustTextColor.
  painter->AdjustTextColor(statusBar, color, true);
  AdjustTextColor(color, true);
  canvas->SetFont(GetFont());
  canvas->SetFontColor(color);
  r = Shrunk(r, 2, 0, 2, 0);
  // A local copy of the panel's text, so whatever the OnGetText handler does to it lasts for this
  // paint and leaves the Text property alone. The handler runs after the painter has adjusted the
  // rectangle and so sees the final text area.
  AnsiString text = GetPanel()->GetText();
  r = painter->AdjustTextRect(statusBar, GetPanel(), r);
  if (FOnGetText) FOnGetText(this, r, text);
  // Indexed by TAlignment, whose order is left, right, centre; the flags must stay in that order
  // and not go from left to right.
  static const Integer kAlignments[] = {cxAlignLeft, cxAlignRight, cxAlignHCenter};
  Integer flags = kAlignments[GetAlignment()] | cxAlignVCenter | cxSingleLine;
  if (FEllipsisType == dxetTruncate) flags |= cxShowEndEllipsis;
  if (FEllipsisType == dxetSmartPath) flags |= cxShowPathEllipsis;
  canvas->DrawTextInRect(text, r, flags, statusBar->GetEnabled());
  canvas->SetBrushClear(false);
}

// ---- Container -------------------------------------------------------------------------------------

ORV_PUBLISH(TdxStatusBarContainerControl) {}

// csAcceptsControls lets other controls be placed inside. csNoDesignVisible makes an invisible
// container disappear in the designer too; without it the window of a hidden panel would go on
// showing there.
TdxStatusBarContainerControl::TdxStatusBarContainerControl(TComponent* owner) : TcxControl(owner) {
  TControlStyle style = GetControlStyle();
  style.Include(csAcceptsControls);
  style.Include(csNoDesignVisible);
  SetControlStyle(style);
  SetTabStop(false);
  UpdateScrollBarsPresence();
}

// Cuts both links before it touches the panel. SetPanelStyleClass then frees the style, whose
// BeforeDestruction calls SetContainer(nullptr); as FContainer is already null, that returns at
// once and does not free this container a second time.
void TdxStatusBarContainerControl::BeforeDestruction() {
  Destroying();
  if (TdxStatusBarContainerPanelStyle* style = FPanelStyle) {
    FPanelStyle = nullptr;
    style->FContainer = nullptr;
    // The panel loses its style with its container.
    if (TdxStatusBarPanel* panel = style->GetPanel()) panel->SetPanelStyleClass(nullptr);
  }
  inherited::BeforeDestruction();
}

void TdxStatusBarContainerControl::Paint() {
  inherited::Paint();
  TcxCanvas* canvas = GetCanvas();
  const TRect client = GetClientRect();
  TdxCustomStatusBar* statusBar = FPanelStyle ? FPanelStyle->GetStatusBar() : nullptr;
  // With a style on a status bar the painter continues the bar's background under the container. A
  // container that is not bound to a style gets plain button face.
  if (statusBar)
    statusBar->GetPainterClassValue()->DrawContainerControl(FPanelStyle);
  else
    canvas->FillRectWithColor(client, clBtnFace);
  if (IsDesigning()) {
    canvas->SetBrushColor(clBtnShadow);
    canvas->DrawBorderLines(client, clBtnShadow, 1, cxBordersAll);
    // At design time a hatch marks the area that takes controls. The transparent mode lets the
    // background show between its lines. The brush is a GDI object that belongs to this method and
    // must be deleted once it has been used.
    HBRUSH hatch = CreateHatchBrush(HS_BDIAGONAL, ColorToRGB(clBtnShadow));
    const int oldMode = SetBkMode(canvas->GetHandle(), TRANSPARENT);
    FillRect(canvas->GetHandle(), &client, hatch);
    SetBkMode(canvas->GetHandle(), oldMode);
    DeleteObject(hatch);
  }
}

ORV_PUBLISH(TdxStatusBarContainerPanelStyle) {
  using T = TdxStatusBarContainerPanelStyle;
  p.Property("AlignControl", &T::GetAlignControl, &T::SetAlignControl).Default(true);
  p.Property("Container", &T::GetContainer, &T::SetContainer);
}

TdxStatusBarContainerPanelStyle::TdxStatusBarContainerPanelStyle(TdxStatusBarPanel* owner)
    : TdxStatusBarPanelStyle(owner) {
  // While a form loads, the streamed Container property binds the streamed control instead.
  TdxCustomStatusBar* statusBar = GetStatusBar();
  if (statusBar && !IsLoadingOrReading(statusBar) && !statusBar->GetComponentState().Contains(csUpdating))
    CreateContainer();
}

// The bar's owner also owns the container, while the bar becomes its parent window. The links
// between style and container are set before SetParent, so that whatever the new parent triggers
// already finds the container bound to its panel.
void TdxStatusBarContainerPanelStyle::CreateContainer() {
  TdxCustomStatusBar* statusBar = GetStatusBar();
  auto* container = new TdxStatusBarContainerControl(statusBar->GetOwner());
  FContainer = container;
  container->FPanelStyle = this;
  if (statusBar->IsDesigning() && statusBar->GetOwner()) {
    // SetName raises EComponentError for a name that is taken, and the loop then tries the next
    // number. For a bar called Bar and a panel with ID 3 it tries BarContainer3, then
    // BarContainer4 and so on. Containers made at run time get no name here.
    for (Integer n = GetPanel()->GetID();; ++n) {
      try {
        container->SetName(statusBar->GetName() + "Container" + IntToStr(n));
        break;
      } catch (const EComponentError&) {
      }
    }
  }
  container->SetParent(statusBar);
}

// The container is released before destruction proper begins, while FOwner is still set.
// SetContainer needs it to reach the bar and find out whether the bar is busy.
void TdxStatusBarContainerPanelStyle::BeforeDestruction() {
  SetContainer(nullptr);
  inherited::BeforeDestruction();
}

// Keeps the link one to one: a style and its container point at each other or at nothing. Taking a
// container from another style leaves that style without one, and a container replaced by another
// is only detached. Null frees the old container, except while the bar is loading, updating or
// being destroyed.
void TdxStatusBarContainerPanelStyle::SetContainer(TdxStatusBarContainerControl* value) {
  if (FContainer == value) return;
  if (value) {
    if (value->FPanelStyle && value->FPanelStyle != this) value->FPanelStyle->FContainer = nullptr;
    if (FContainer) FContainer->FPanelStyle = nullptr;
    FContainer = value;
    value->FPanelStyle = this;
  } else {
    TdxStatusBarContainerControl* old = FContainer;
    FContainer = nullptr;
    // The back link must be gone before Free. Otherwise the container's BeforeDestruction would
    // remove the panel's style while this method is still running in it.
    old->FPanelStyle = nullptr;
    TdxCustomStatusBar* statusBar = GetStatusBar();
    if (!statusBar || !IsBusy(statusBar)) old->Free();
  }
  PanelVisibleChanged();
}

// A container that comes from an ancestor form cannot be deleted in the descendant.
// DestroyPanelStyle turns the false into an exception, so the panel keeps its style.
Boolean TdxStatusBarContainerPanelStyle::IsDeletable() {
  return !FContainer || !FContainer->GetComponentState().Contains(csAncestor);
}

void TdxStatusBarContainerPanelStyle::DoAssign(TdxStatusBarPanelStyle* style) {
  inherited::DoAssign(style);
  auto* source = dynamic_cast<TdxStatusBarContainerPanelStyle*>(style);
  if (!source) return;
  SetAlignControl(source->GetAlignControl());
  if (!source->GetContainer()) return;
  // Controls are not copied. The style looks among this bar's children for a container with the
  // same name as the source's, ignoring case. Within one bar this finds the source's own container
  // and moves it here; when nothing matches, SetContainer(nullptr) drops the present one.
  TdxStatusBarContainerControl* found = nullptr;
  if (TdxCustomStatusBar* statusBar = GetStatusBar()) {
    for (Integer i = 0; i < statusBar->GetControlCount() && !found; ++i) {
      auto* c = dynamic_cast<TdxStatusBarContainerControl*>(statusBar->GetControl(i));
      if (c && SameText(c->GetName(), source->GetContainer()->GetName())) found = c;
    }
  }
  SetContainer(found);
}

void TdxStatusBarContainerPanelStyle::RestoreDefaults() {
  FAlignControl = true;
  inherited::RestoreDefaults();
}

// Called from the layout with the panel's rectangle less its bevel. Whether the grip's width is
// taken off as well is the painter's decision. The children are aligned last, because they take
// the container's new size.
void TdxStatusBarContainerPanelStyle::PlaceContainer(const TRect& contentRect, TdxStatusBarPainterClass painter) {
  if (!FContainer) return;
  TdxCustomStatusBar* statusBar = GetStatusBar();
  TRect r = contentRect;
  if (painter->ExcludesSizeGripFromContent(statusBar)) ExcludeSizeGrip(r);
  if (FContainer->GetBoundsRect() != r)
    FContainer->SetBoundsRect(r);
  else
    FContainer->Invalidate();  // it shows the status bar's background, which may have changed
  AlignChildren();
}

// Gives each direct child the full size of the container, so several children end up on top of one
// another. In the designer nothing is moved, which keeps the positions set there.
void TdxStatusBarContainerPanelStyle::AlignChildren() {
  TdxCustomStatusBar* statusBar = GetStatusBar();
  if (!FContainer || !FAlignControl || !statusBar || statusBar->IsDesigning()) return;
  for (Integer i = 0; i < FContainer->GetControlCount(); ++i)
    FContainer->GetControl(i)->SetBounds(0, 0, FContainer->GetWidth(), FContainer->GetHeight());
}

void TdxStatusBarContainerPanelStyle::DrawContent(TcxCanvas* canvas, const TRect& rect,
                                                  TdxStatusBarPainterClass painter) {
  inherited::DrawContent(canvas, rect, painter);
  // The container itself keeps the place the layout gave it (moving a child window of the bar
  // while the bar paints would leave stale pixels); its own children are only sized.
  AlignChildren();
}

// The container is a window of its own and does not disappear with its panel by itself. The
// panel's SetVisible and each change of container therefore come through here.
void TdxStatusBarContainerPanelStyle::PanelVisibleChanged() {
  if (FContainer && GetPanel()) FContainer->SetVisible(GetPanel()->GetVisible());
}

// ---- Keyboard state --------------------------------------------------------------------------------

ORV_PUBLISH(TdxStatusBarKeyStateAppearance) {
  using T = TdxStatusBarKeyStateAppearance;
  p.Property("ActiveFontColor", &T::GetActiveFontColor, &T::SetActiveFontColor).Kind("TColor").Default(clWindowText);
  p.Property("InactiveFontColor", &T::GetInactiveFontColor, &T::SetInactiveFontColor)
      .Kind("TColor")
      .Default(clBtnShadow);
  p.Property("ActiveCaption", &T::GetActiveCaption, &T::SetActiveCaption);
  p.Property("InactiveCaption", &T::GetInactiveCaption, &T::SetInactiveCaption);
}

TdxStatusBarKeyStateAppearance::TdxStatusBarKeyStateAppearance(TdxStatusBarKeyboardState key, Integer code,
                                                               const AnsiString& activeCaption,
                                                               TColor activeFontColor,
                                                               const AnsiString& inactiveCaption,
                                                               TColor inactiveFontColor, TNotifyEvent onChange)
    : FId(key),
      FCode(code),
      FActiveFontColor(activeFontColor),
      FInactiveFontColor(inactiveFontColor),
      FActiveCaption(activeCaption),
      FInactiveCaption(inactiveCaption),
      FOnChange(onChange) {}

void TdxStatusBarKeyStateAppearance::Assign(TPersistent* source) {
  auto* a = dynamic_cast<TdxStatusBarKeyStateAppearance*>(source);
  if (!a) {
    inherited::Assign(source);
    return;
  }
  FId = a->FId;
  FCode = a->FCode;
  FActiveFontColor = a->FActiveFontColor;
  FInactiveFontColor = a->FInactiveFontColor;
  FActiveCaption = a->FActiveCaption;
  FInactiveCaption = a->FInactiveCaption;
  NotifyChange();
}

// Takes the wider of the two captions, so the cell keeps its size when the key is toggled. With
// OVR 24 pixels wide and INS 18 the cell gets 24 + 4 = 28. The caller must have set the panel's
// font on the canvas before this measures.
Integer TdxStatusBarKeyStateAppearance::GetCellWidth(TcxCanvas* canvas) {
  return std::max(canvas->TextWidth(FActiveCaption), canvas->TextWidth(FInactiveCaption)) + 4;
}

void TdxStatusBarKeyStateAppearance::SetActiveFontColor(TColor value) {
  FActiveFontColor = value;
  NotifyChange();
}
void TdxStatusBarKeyStateAppearance::SetInactiveFontColor(TColor value) {
  FInactiveFontColor = value;
  NotifyChange();
}
void TdxStatusBarKeyStateAppearance::SetActiveCaption(const AnsiString& value) {
  FActiveCaption = value;
  NotifyChange();
}
void TdxStatusBarKeyStateAppearance::SetInactiveCaption(const AnsiString& value) {
  FInactiveCaption = value;
  NotifyChange();
}

void TdxStatusBarKeyStateAppearance::NotifyChange() {
  if (FOnChange) FOnChange(this);
}

// Starts from the key's present state, so the first timer tick reports only what has changed since
// the key was added.
TdxStatusBarKeyboardStateWatchedKey::TdxStatusBarKeyboardStateWatchedKey(Integer code)
    : FCode(code), FKeyState(::GetKeyState(code) & 0xFF) {}

// The keys are polled ten times a second and not followed through keyboard messages, so the bar
// does not need the focus. The status bar is only borrowed, and TimerHandler tests it for null.
TdxStatusBarKeyboardStateNotifier::TdxStatusBarKeyboardStateNotifier(TdxCustomStatusBar* statusBar)
    : FStatusBar(statusBar), FTimer(new TTimer(nullptr)) {
  FTimer->SetInterval(100);
  FTimer->SetOnTimer(TNotifyEvent(this, &TdxStatusBarKeyboardStateNotifier::TimerHandler));
}

// The timer goes first, so no tick can walk the list while its keys are being freed.
TdxStatusBarKeyboardStateNotifier::~TdxStatusBarKeyboardStateNotifier() {
  orv::Free(FTimer);
  for (TdxStatusBarKeyboardStateWatchedKey* key : FKeys) key->Free();
}

// Removing first keeps one entry per key code and makes a repeated call refresh the remembered
// state.
void TdxStatusBarKeyboardStateNotifier::AddKey(Integer code) {
  RemoveKey(code);
  FKeys.push_back(new TdxStatusBarKeyboardStateWatchedKey(code));
}

void TdxStatusBarKeyboardStateNotifier::RemoveKey(Integer code) {
  for (auto it = FKeys.begin(); it != FKeys.end(); ++it) {
    if ((*it)->GetCode() == code) {
      (*it)->Free();
      // Erasing invalidates the iterator, so the method has to return here. That is enough,
      // because AddKey keeps each code in the list only once.
      FKeys.erase(it);
      return;
    }
  }
}

// Goes on through all keys after the first difference, so that each remembered state is brought up
// to date. Several keys changing within one interval cause a single layout, and an idle keyboard
// causes none.
void TdxStatusBarKeyboardStateNotifier::TimerHandler(TObject* sender) {
  Boolean changed = false;
  for (TdxStatusBarKeyboardStateWatchedKey* key : FKeys) {
    const Integer state = ::GetKeyState(key->GetCode()) & 0xFF;
    if (state != key->GetKeyState()) {
      key->SetKeyState(state);
      changed = true;
    }
  }
  if (changed && FStatusBar) FStatusBar->LayoutChanged();
}

namespace {
struct TKeyInfo {
  Integer Code;
  const char* ActiveCaption;
  const char* InactiveCaption;
};
// The order follows TdxStatusBarKeyboardState, because one index selects the key code, the
// appearance and the member of FKeyboardStates. The lock keys use one caption for both states and
// differ by colour; the Insert key reads OVR when toggled on and INS otherwise.
const TKeyInfo kKeys[4] = {
    {VK_CAPITAL, "CAPS", "CAPS"}, {VK_NUMLOCK, "NUM", "NUM"}, {VK_SCROLL, "SCRL", "SCRL"}, {VK_INSERT, "OVR", "INS"}};
}  // namespace

ORV_PUBLISH(TdxStatusBarKeyboardStatePanelStyle) {
  using T = TdxStatusBarKeyboardStatePanelStyle;
  p.Property("Color", &T::GetColor, &T::SetColor).Kind("TColor").Stored(&T::IsColorStored);
  p.Property("Font", &T::GetFont).Stored(&T::IsFontStored);
  p.Property("KeyboardStates", &T::GetKeyboardStates, &T::SetKeyboardStates).Default(dxStatusBarAllKeyboardStates);
  p.Property("FullRect", &T::GetFullRect, &T::SetFullRect).Default(false);
  p.Property("CapsLockKeyAppearance", &T::GetCapsLockKeyAppearance);
  p.Property("NumLockKeyAppearance", &T::GetNumLockKeyAppearance);
  p.Property("ScrollLockKeyAppearance", &T::GetScrollLockKeyAppearance);
  p.Property("InsertKeyAppearance", &T::GetInsertKeyAppearance);
  p.Property("ParentFont", &T::GetParentFont, &T::SetParentFont).Default(true);
}

TdxStatusBarKeyboardStatePanelStyle::TdxStatusBarKeyboardStatePanelStyle(TdxStatusBarPanel* owner)
    : TdxStatusBarPanelStyle(owner) {
  const TNotifyEvent changed(this, &TdxStatusBarKeyboardStatePanelStyle::AppearanceChanged);
  for (Integer i = 0; i < 4; ++i)
    FAppearances[i] = new TdxStatusBarKeyStateAppearance(TdxStatusBarKeyboardState(i), kKeys[i].Code,
                                                         kKeys[i].ActiveCaption, GetFont()->GetColor(),
                                                         kKeys[i].InactiveCaption, clBtnShadow, changed);
  FNotifier = new TdxStatusBarKeyboardStateNotifier(GetStatusBar());
  for (const TKeyInfo& key : kKeys) FNotifier->AddKey(key.Code);
}

void TdxStatusBarKeyboardStatePanelStyle::BeforeDestruction() {
  for (Integer i = 3; i >= 0; --i) FNotifier->RemoveKey(kKeys[i].Code);
  inherited::BeforeDestruction();
}

// The notifier goes first because its timer can ask for a layout, and the layout measures the
// appearances that are freed next.
TdxStatusBarKeyboardStatePanelStyle::~TdxStatusBarKeyboardStatePanelStyle() {
  orv::Free(FNotifier);
  for (TdxStatusBarKeyStateAppearance*& a : FAppearances) FreeAndNil(a);
}

void TdxStatusBarKeyboardStatePanelStyle::AppearanceChanged(TObject* sender) { PanelChanged(); }

void TdxStatusBarKeyboardStatePanelStyle::SetKeyboardStates(TdxStatusBarKeyboardStates value) {
  if (FKeyboardStates == value) return;
  FKeyboardStates = value;
  PanelChanged();
}

// The flag changes the panel's width and not just its look: without it each cell is two pixels
// wider for a bevel of its own.
void TdxStatusBarKeyboardStatePanelStyle::SetFullRect(Boolean value) {
  if (FFullRect == value) return;
  FFullRect = value;
  if (GetPanel()) GetPanel()->Changed(true);
}

void TdxStatusBarKeyboardStatePanelStyle::DoAssign(TdxStatusBarPanelStyle* style) {
  inherited::DoAssign(style);
  auto* source = dynamic_cast<TdxStatusBarKeyboardStatePanelStyle*>(style);
  if (!source) return;
  SetKeyboardStates(source->GetKeyboardStates());
  SetFullRect(source->GetFullRect());
  for (Integer i = 0; i < 4; ++i) FAppearances[i]->Assign(source->FAppearances[i]);
}

void TdxStatusBarKeyboardStatePanelStyle::RestoreDefaults() {
  FKeyboardStates = dxStatusBarAllKeyboardStates;
  inherited::RestoreDefaults();
}

// Has to add up exactly what DrawContent lays out: the cell widths, two pixels of bevel per cell
// unless FFullRect is set, and a separator between neighbours but none at the ends. Cells of 34,
// 28, 32 and 28 become 36, 30, 34 and 30; with separators of 2 the panel needs 130 + 6 = 136. With
// no key selected, or no bar, the width is 50.
Integer TdxStatusBarKeyboardStatePanelStyle::GetMinWidth() {
  TdxCustomStatusBar* statusBar = GetStatusBar();
  if (FKeyboardStates.Empty() || !statusBar) return 50;
  TcxCanvas* canvas = MeasuringCanvas(statusBar);
  canvas->SetFont(GetFont());
  const Integer separator = statusBar->GetPainterClassValue()->GetSeparatorSize(statusBar);
  Integer width = 0;
  Boolean first = true;
  for (Integer i = 0; i < 4; ++i) {
    if (!FKeyboardStates.Contains(TdxStatusBarKeyboardState(i))) continue;
    if (!first) width += separator;
    first = false;
    width += FAppearances[i]->GetCellWidth(canvas) + (FFullRect ? 0 : 2);
  }
  return width;
}

void TdxStatusBarKeyboardStatePanelStyle::DrawContent(TcxCanvas* canvas, const TRect& rect,
                                                      TdxStatusBarPainterClass painter) {
  inherited::DrawContent(canvas, rect, painter);
  TdxCustomStatusBar* statusBar = GetStatusBar();
  if (!statusBar) return;
  canvas->SetFont(GetFont());
  const Integer separator = painter->GetSeparatorSize(statusBar);
  Integer left = rect.Left;
  for (Integer i = 0; i < 4; ++i) {
    if (!FKeyboardStates.Contains(TdxStatusBarKeyboardState(i))) continue;
    TdxStatusBarKeyStateAppearance* a = FAppearances[i];
    // The low bit of GetKeyState tells whether the key is toggled on, and the comparison asks for
    // exactly 1 in the low byte. In the designer the cells show the inactive look whatever the
    // keyboard says.
    const Boolean active = !statusBar->IsDesigning() && (::GetKeyState(a->GetCode()) & 0xFF) == 1;
    const AnsiString& text = active ? a->GetActiveCaption() : a->GetInactiveCaption();
    TColor color = active ? a->GetActiveFontColor() : a->GetInactiveFontColor();
    painter->AdjustTextColor(statusBar, color, active);
    AdjustTextColor(color, active);
    TRect cell{left, rect.Top, left + a->GetCellWidth(canvas) + (FFullRect ? 0 : 2), rect.Bottom};
    // Saved before DrawPanelBorder shrinks the cell. Taking cell.Right afterwards would pull each
    // following cell to the left by the width of the bevel.
    const Integer right = cell.Right;
    // Asks the panel for its bevel directly, because GetPanelBevel answers dxpbNone for styles
    // that draw their own.
    if (!FFullRect) painter->DrawPanelBorder(statusBar, GetPanel()->GetBevel(), canvas, cell);
    canvas->SetBrushClear(true);
    canvas->SetFontColor(color);
    canvas->DrawTextInRect(text, cell, cxAlignHCenter | cxAlignVCenter | cxSingleLine, statusBar->GetEnabled());
    canvas->SetBrushClear(false);
    left = right + separator;
  }
}

// ---- State indicators --------------------------------------------------------------------------------

ORV_PUBLISH(TdxStatusBarStateIndicatorItem) {
  using T = TdxStatusBarStateIndicatorItem;
  p.Property("IndicatorType", &T::GetIndicatorType, &T::SetIndicatorType).Default(sitOff);
  p.Property("Visible", &T::GetVisible, &T::SetVisible).Default(true);
}

// The item owns its bitmap. It is drawn here and again in SetIndicatorType when the type changes,
// so painting and measuring only read it.
TdxStatusBarStateIndicatorItem::TdxStatusBarStateIndicatorItem(TCollection* collection)
    : TCollectionItem(collection), FIndicatorBitmap(new TBitmap) {
  MakeIndicatorBitmap(FIndicatorBitmap, FIndicatorType);
}

TdxStatusBarStateIndicatorItem::~TdxStatusBarStateIndicatorItem() { orv::Free(FIndicatorBitmap); }

void TdxStatusBarStateIndicatorItem::Assign(TPersistent* source) {
  auto* item = dynamic_cast<TdxStatusBarStateIndicatorItem*>(source);
  if (!item) {
    inherited::Assign(source);
    return;
  }
  SetIndicatorType(item->GetIndicatorType());
  SetVisible(item->GetVisible());
}

void TdxStatusBarStateIndicatorItem::SetIndicatorType(TdxStatusBarStateIndicatorType value) {
  if (FIndicatorType == value) return;
  FIndicatorType = value;
  MakeIndicatorBitmap(FIndicatorBitmap, value);
  Changed(false);
}

void TdxStatusBarStateIndicatorItem::SetVisible(Boolean value) {
  if (FVisible == value) return;
  FVisible = value;
  Changed(false);
}

TdxStatusBarStateIndicators::TdxStatusBarStateIndicators()
    : TCollection(TdxStatusBarStateIndicatorItem::StaticClass()) {}

// Passes the collection's change on to whoever set FOnChange; in the indicator panel style this
// leads to PanelChanged and so to a new layout.
void TdxStatusBarStateIndicators::Update(TCollectionItem* item) {
  if (FOnChange) FOnChange(this);
}

ORV_PUBLISH(TdxStatusBarStateIndicatorPanelStyle) {
  using T = TdxStatusBarStateIndicatorPanelStyle;
  p.Property("Color", &T::GetColor, &T::SetColor).Kind("TColor").Stored(&T::IsColorStored);
  p.Property("Indicators", &T::GetIndicators);
  p.Property("Spacing", &T::GetSpacing, &T::SetSpacing).Default(4);
}

TdxStatusBarStateIndicatorPanelStyle::TdxStatusBarStateIndicatorPanelStyle(TdxStatusBarPanel* owner)
    : TdxStatusBarPanelStyle(owner), FIndicators(new TdxStatusBarStateIndicators) {
  FIndicators->SetOnChange(TNotifyEvent(this, &TdxStatusBarStateIndicatorPanelStyle::IndicatorsChanged));
}

TdxStatusBarStateIndicatorPanelStyle::~TdxStatusBarStateIndicatorPanelStyle() {
  // Detached before the collection is freed, since removing its items could otherwise report a
  // change to a style whose destructor is already running.
  FIndicators->SetOnChange({});
  orv::Free(FIndicators);
}

void TdxStatusBarStateIndicatorPanelStyle::IndicatorsChanged(TObject* sender) { PanelChanged(); }

void TdxStatusBarStateIndicatorPanelStyle::SetSpacing(Integer value) {
  if (FSpacing == value) return;
  FSpacing = value;
  PanelChanged();
}

void TdxStatusBarStateIndicatorPanelStyle::DoAssign(TdxStatusBarPanelStyle* style) {
  inherited::DoAssign(style);
  auto* source = dynamic_cast<TdxStatusBarStateIndicatorPanelStyle*>(style);
  if (!source) return;
  SetSpacing(source->GetSpacing());
  SetIndicators(source->GetIndicators());
}

void TdxStatusBarStateIndicatorPanelStyle::RestoreDefaults() {
  FSpacing = 4;
  inherited::RestoreDefaults();
}

// Counts one spacing at the left and one after each lamp shown. Two visible lamps 17 pixels wide
// with a spacing of 4 need 4 + 21 + 21 = 46. Hidden and empty items are left out here just as
// DrawContent skips them, so the lamps end within this width. With no items at all the width is
// 20.
Integer TdxStatusBarStateIndicatorPanelStyle::GetMinWidth() {
  if (FIndicators->GetCount() == 0) return 20;
  Integer width = FSpacing;
  for (Integer i = 0; i < FIndicators->GetCount(); ++i) {
    TdxStatusBarStateIndicatorItem* item = FIndicators->GetItem(i);
    if (item->GetVisible() && !item->GetIndicatorBitmap()->GetEmpty())
      width += item->GetIndicatorBitmap()->GetWidth() + FSpacing;
  }
  return width;
}

void TdxStatusBarStateIndicatorPanelStyle::DrawContent(TcxCanvas* canvas, const TRect& rect,
                                                       TdxStatusBarPainterClass painter) {
  inherited::DrawContent(canvas, rect, painter);
  Integer x = rect.Left + FSpacing;
  for (Integer i = 0; i < FIndicators->GetCount(); ++i) {
    TdxStatusBarStateIndicatorItem* item = FIndicators->GetItem(i);
    TBitmap* bitmap = item->GetIndicatorBitmap();
    if (!item->GetVisible() || bitmap->GetEmpty()) continue;
    // Centres the lamp vertically: in a rectangle from 2 to 18 a bitmap 8 pixels high starts at 10
    // - 4 = 6.
    canvas->DrawGraphic(x, (rect.Top + rect.Bottom) / 2 - bitmap->GetHeight() / 2, bitmap);
    x += bitmap->GetWidth() + FSpacing;
  }
}

// ---- Registry ------------------------------------------------------------------------------------------

TcxRegisteredClasses* GetStatusBarPanelStyleRegistry() {
  // Built on the first call and kept until the program ends. The strings have to be registered
  // before the classes, because each caption is looked up at the moment its class is added.
  static std::unique_ptr<TcxRegisteredClasses, orv::FreeDeleter> registry = [] {
    StartStatusBarStrings();
    std::unique_ptr<TcxRegisteredClasses, orv::FreeDeleter> r(new TcxRegisteredClasses(false));
    r->AddClass(TdxStatusBarTextPanelStyle::StaticClass(), GetLocalizedResourceString(&sdxTextPanel));
    r->AddClass(TdxStatusBarContainerPanelStyle::StaticClass(), GetLocalizedResourceString(&sdxContainerPanel));
    r->AddClass(TdxStatusBarKeyboardStatePanelStyle::StaticClass(),
                GetLocalizedResourceString(&sdxKeyboardStatePanel));
    r->AddClass(TdxStatusBarStateIndicatorPanelStyle::StaticClass(),
                GetLocalizedResourceString(&sdxStateIndicatorPanel));
    return r;
  }();
  return registry.get();
}

// ==== Panels =======================================================================================

ORV_PUBLISH(TdxStatusBarPanel) {
  using T = TdxStatusBarPanel;
  // Published ahead of PanelStyle: setting the class name creates the style object, and the
  // style's own properties need that object to be there. PanelStyle itself has no setter here.
  p.Property("PanelStyleClassName", &T::GetPanelStyleClassName, &T::SetPanelStyleClassName);
  p.Property("PanelStyle", &T::GetPanelStyle);
  p.Property("PanelStyleEvents", &T::GetPanelStyleEvents, &T::SetPanelStyleEvents);
  p.Property("Bevel", &T::GetBevel, &T::SetBevel).Default(dxpbLowered);
  p.Property("BiDiMode", &T::GetBiDiMode, &T::SetBiDiMode)
      .Stored([](T* x) { return !x->GetParentBiDiMode(); });
  p.Property("Fixed", &T::GetFixed, &T::SetFixed).Default(true);
  p.Property("MinWidth", &T::GetMinWidth, &T::SetMinWidth).Stored(&T::IsMinWidthStored);
  p.Property("ParentBiDiMode", &T::GetParentBiDiMode, &T::SetParentBiDiMode).Default(true);
  p.Property("Text", &T::GetText, &T::SetText);
  p.Property("Visible", &T::GetVisible, &T::SetVisible).Default(true);
  p.Property("Width", &T::GetWidth, &T::SetWidth).Stored(&T::IsWidthStored);
  p.Property("OnClick", &T::GetOnClick, &T::SetOnClick);
  p.Property("OnDblClick", &T::GetOnDblClick, &T::SetOnDblClick);
  p.Property("OnDrawPanel", &T::GetOnDrawPanel, &T::SetOnDrawPanel);
}

TdxStatusBarPanel::TdxStatusBarPanel(TCollection* collection) : TCollectionItem(collection) {
  ParentBiDiModeChanged();
  TdxCustomStatusBar* statusBar = GetStatusBar();
  // While the bar is being streamed in, the style class comes with the panel's own properties. A
  // default style created now would only be replaced.
  if (statusBar && !IsLoadingOrReading(statusBar)) SetPanelStyleClass(statusBar->GetDefaultPanelStyleClass());
}

void TdxStatusBarPanel::BeforeDestruction() {
  // A style that refuses deletion raises here, before the panel leaves its collection, so the
  // panel and its style stay; while the status bar itself goes, every style is freed.
  DestroyPanelStyle();
  inherited::BeforeDestruction();
}

TdxStatusBarPanels* TdxStatusBarPanel::GetPanels() const { return dynamic_cast<TdxStatusBarPanels*>(GetCollection()); }

TdxCustomStatusBar* TdxStatusBarPanel::GetStatusBar() const {
  TdxStatusBarPanels* panels = GetPanels();
  return panels ? panels->GetStatusBar() : nullptr;
}

AnsiString TdxStatusBarPanel::GetDisplayName() const { return FText.empty() ? inherited::GetDisplayName() : FText; }

AnsiString TdxStatusBarPanel::GetPanelStyleClassName() const {
  return FPanelStyleClass ? AnsiString(TClass(FPanelStyleClass)->ClassName()) : AnsiString();
}

void TdxStatusBarPanel::SetPanelStyleClassName(const AnsiString& value) {
  SetPanelStyleClass(TdxStatusBarPanelStyleClass(GetStatusBarPanelStyleRegistry()->FindByClassName(value)));
}

// DestroyPanelStyle may raise, so it runs before anything is changed; after a refusal the panel
// still has its old class and style. Asking for the present class returns early and keeps the
// style with its settings. A null class leaves the panel without a style.
void TdxStatusBarPanel::SetPanelStyleClass(TdxStatusBarPanelStyleClass value) {
  if (TClass(value) == TClass(FPanelStyleClass)) return;
  TdxCustomStatusBar* statusBar = GetStatusBar();
  if (statusBar && !statusBar->CanAcceptPanelStyle(value)) return;
  DestroyPanelStyle();
  FPanelStyleClass = value;
  CreatePanelStyle();
}

// Copies the settings into the panel's own style and does not take over the object passed in.
// Without a style of its own the panel ignores the call, so the class has to be set first, as
// Assign does.
void TdxStatusBarPanel::SetPanelStyle(TdxStatusBarPanelStyle* value) {
  if (FPanelStyle && value) FPanelStyle->Assign(value);
}

void TdxStatusBarPanel::CreatePanelStyle() {
  if (FPanelStyleClass) FPanelStyle = FPanelStyleClass.Create(this);
  // The new style decides widths and content: lay out again, not only repaint.
  if (TdxCustomStatusBar* statusBar = GetStatusBar()) statusBar->LayoutChanged();
}

// Raises when the style refuses, for example because its container comes from an ancestor form.
// The question is skipped while the bar is loading, updating or being destroyed, so a refusal
// cannot interrupt those steps halfway.
void TdxStatusBarPanel::DestroyPanelStyle() {
  if (!FPanelStyle) return;
  TdxCustomStatusBar* statusBar = GetStatusBar();
  if ((!statusBar || !IsBusy(statusBar)) && !FPanelStyle->IsDeletable())
    throw EdxException(GetLocalizedResourceString(&sdxCantDeleteAncestor));
  FreePanelStyle();
}

// The field is cleared before the style is freed. A layout or paint set off by the destruction
// then finds a panel without a style and not one that is half gone.
void TdxStatusBarPanel::FreePanelStyle() {
  TdxStatusBarPanelStyle* style = FPanelStyle;
  FPanelStyle = nullptr;
  orv::Free(style);
}

void TdxStatusBarPanel::SetBevel(TdxStatusBarPanelBevel value) {
  if (FBevel == value) return;
  FBevel = value;
  Changed(false);
}

void TdxStatusBarPanel::SetBiDiMode(TBiDiMode value) {
  if (FBiDiMode == value) return;
  FBiDiMode = value;
  FParentBiDiMode = false;
  Changed(false);
}

void TdxStatusBarPanel::SetParentBiDiMode(Boolean value) {
  if (FParentBiDiMode == value) return;
  FParentBiDiMode = value;
  ParentBiDiModeChanged();
}

// SetBiDiMode treats a new mode as the panel's own choice and clears FParentBiDiMode. The flag is
// therefore set again afterwards, or the panel would follow the bar only once.
void TdxStatusBarPanel::ParentBiDiModeChanged() {
  if (!FParentBiDiMode || !GetCollection()) return;
  if (TdxCustomStatusBar* statusBar = GetStatusBar()) {
    SetBiDiMode(statusBar->GetBiDiMode());
    FParentBiDiMode = true;
  }
}

// The stored flag counts only when the style lets the panel be sized; other panels are fixed in
// any case. FFixed is kept meanwhile and applies again under a style that allows sizing.
// GetMinWidth and GetWidth treat their assigned values in the same way.
Boolean TdxStatusBarPanel::GetFixed() const { return StyleCanSizing() ? FFixed : true; }

void TdxStatusBarPanel::SetFixed(Boolean value) {
  if (FFixed == value) return;
  FFixed = value;
  Changed(false);
}

Integer TdxStatusBarPanel::GetMinWidth() const {
  return FIsMinWidthAssigned && StyleCanSizing() ? FMinWidth : GetDefaultMinWidth();
}

// Negative values become 0. The width is lifted along with the minimum: on a sizable panel with
// the default width of 50, a minimum of 80 stores 80 in FWidth too and marks it as assigned.
// Without that the panel could be narrower than its own minimum.
void TdxStatusBarPanel::SetMinWidth(Integer value) {
  FMinWidth = std::max<Integer>(value, 0);
  FIsMinWidthAssigned = true;
  if (GetWidth() < FMinWidth) {
    FWidth = FMinWidth;
    FIsWidthAssigned = true;
  }
  Changed(false);
}

void TdxStatusBarPanel::SetText(const AnsiString& value) {
  if (FText == value) return;
  FText = value;
  Changed(false);
}

void TdxStatusBarPanel::SetVisible(Boolean value) {
  if (FVisible == value) return;
  FVisible = value;
  // The style is told before the layout starts, so a container window is already shown or hidden
  // when the remaining panels move.
  if (FPanelStyle) FPanelStyle->PanelVisibleChanged();
  Changed(false);
}

Integer TdxStatusBarPanel::GetWidth() const {
  return FIsWidthAssigned && StyleCanSizing() ? FWidth : GetDefaultWidth();
}

// A value below FMinWidth is raised to it: with a minimum of 20, a width of 10 is stored as 20.
void TdxStatusBarPanel::SetWidth(Integer value) {
  FWidth = std::max(value, FMinWidth);
  FIsWidthAssigned = true;
  Changed(false);
}

void TdxStatusBarPanel::Click() { FireNotifyEvent(this, FOnClick); }
void TdxStatusBarPanel::DblClick() { FireNotifyEvent(this, FOnDblClick); }

Integer TdxStatusBarPanel::GetDefaultMinWidth() const { return FPanelStyle ? FPanelStyle->GetMinWidth() : 20; }

// A sizable panel starts at 50. Any other panel is as wide as its style needs for its content, for
// instance the sum of the key cells.
Integer TdxStatusBarPanel::GetDefaultWidth() const { return StyleCanSizing() ? 50 : GetDefaultMinWidth(); }

Integer TdxStatusBarPanel::GetLayoutMinWidth() const {
  Integer width = GetMinWidth();
  AdjustLayoutWidth(width);
  return width;
}

Integer TdxStatusBarPanel::GetLayoutWidth() const {
  Integer width = GetWidth();
  AdjustLayoutWidth(width);
  return width;
}

// Turns the content width into the width the layout has to reserve. Two pixels are added for the
// bevel the painter draws, one on each side, and the last panel of the collection also gets the
// grip's width. A content of 50 in that panel, with a grip 12 wide, needs 50 + 2 + 12 = 64. A
// panel without a style gets no addition.
void TdxStatusBarPanel::AdjustLayoutWidth(Integer& width) const {
  if (!FPanelStyle) return;
  if (!FPanelStyle->DrawsOwnBevels()) width += 2;
  TdxCustomStatusBar* statusBar = GetStatusBar();
  TdxStatusBarPanels* panels = GetPanels();
  if (statusBar && panels && panels->GetItem(panels->GetCount() - 1) == this && statusBar->IsSizeGripVisible())
    width += statusBar->GetPainterClassValue()->GetSizeGripSize().cx;
}

void TdxStatusBarPanel::RestoreDefaults() {
  FVisible = true;
  FMinWidth = 20;
  FWidth = 50;
  FFixed = true;
  FParentBiDiMode = true;
  FBevel = dxpbLowered;
  FIsMinWidthAssigned = false;
  FIsWidthAssigned = false;
  Changed(true);
}

// Runs as one collection update, ended on the exception path too, so the bar lays out once. After
// the defaults the style class comes first: SetPanelStyle needs an existing style to copy into,
// and the style decides whether the widths and Fixed have any effect.
void TdxStatusBarPanel::Assign(TPersistent* source) {
  auto* panel = dynamic_cast<TdxStatusBarPanel*>(source);
  if (!panel) {
    inherited::Assign(source);
    return;
  }
  TCollection* collection = GetCollection();
  if (collection) collection->BeginUpdate();
  try {
    RestoreDefaults();
    SetPanelStyleClassName(panel->GetPanelStyleClassName());
    SetPanelStyle(panel->GetPanelStyle());
    SetVisible(panel->GetVisible());
    SetBevel(panel->GetBevel());
    SetBiDiMode(panel->GetBiDiMode());
    SetFixed(panel->GetFixed());
    // Copied only when the source would store it, so a default minimum stays a default and goes on
    // following the style. The width below is handled in the same way.
    if (panel->IsMinWidthStored()) SetMinWidth(panel->GetMinWidth());
    // Must follow SetBiDiMode, which clears the parent flag whenever it changes the mode. The flag
    // copied here is the source's own.
    SetParentBiDiMode(panel->GetParentBiDiMode());
    SetText(panel->GetText());
    if (panel->IsWidthStored()) SetWidth(panel->GetWidth());
    SetOnClick(panel->GetOnClick());
    SetOnDblClick(panel->GetOnDblClick());
    SetOnDrawPanel(panel->GetOnDrawPanel());
  } catch (...) {
    if (collection) collection->EndUpdate();
    throw;
  }
  if (collection) collection->EndUpdate();
}

TdxStatusBarPanels::TdxStatusBarPanels(TdxCustomStatusBar* owner)
    : TCollection(owner->GetPanelClass()), FStatusBar(owner) {}

TPersistent* TdxStatusBarPanels::GetOwner() { return FStatusBar; }

// Which item changed makes no difference: the widths depend on one another, so a change in one
// panel means a new layout for the whole bar.
void TdxStatusBarPanels::Update(TCollectionItem* item) {
  if (FStatusBar) FStatusBar->LayoutChanged();
}

// ==== View info ====================================================================================

void TdxStatusBarViewInfo::Calculate(const TRect& bounds) {
  // Both lists are rebuilt from nothing, because FPanels holds plain pointers into the collection
  // that are no longer valid once a panel is deleted. FPanels is indexed by visible panel. FWidths
  // also contains the separators: panel i is at 2 * i and the separator after it at 2 * i + 1.
  FPanels.clear();
  FWidths.clear();
  FPanelsFillWidth = false;
  TdxStatusBarPanels* panels = FStatusBar->GetPanels();
  for (Integer i = 0; i < panels->GetCount(); ++i)
    if (panels->GetItem(i)->GetVisible()) FPanels.push_back(panels->GetItem(i));
  const Integer n = Integer(FPanels.size());
  if (n == 0) return;
  // There are n panels and n - 1 separators between them. Three panels make five items, with the
  // panels at 0, 2 and 4.
  TcxAutoWidthObject widths(2 * n - 1);
  const Integer separator = FStatusBar->GetPainterClassValue()->GetSeparatorSize(FStatusBar);
  // Records whether a panel that can stretch has been met. With two fixed panels the second one is
  // released to take up the spare width; if the first can stretch, the second keeps its width.
  Boolean stretchingSeen = false;
  for (Integer i = 0; i < n; ++i) {
    TdxStatusBarPanel* panel = FPanels[std::size_t(i)];
    TcxAutoWidthItem* item = widths.NewItem();
    item->MinWidth = panel->GetLayoutMinWidth();
    item->Width = panel->GetLayoutWidth();
    if (!panel->GetFixed()) {
      item->Fixed = false;
      stretchingSeen = true;
    } else {
      // The last panel takes the rest when every panel is fixed.
      item->Fixed = !(i == n - 1 && !stretchingSeen);
    }
    if (i < n - 1) {
      TcxAutoWidthItem* gap = widths.NewItem();
      gap->Width = separator;
      gap->MinWidth = separator;
      gap->Fixed = true;
    }
  }
  widths.SetFreeWidth(bounds.Right - bounds.Left);
  widths.DistributeWidth();
  // Paint passes this to the painters as overlapped. It tells them that the panels extend to the
  // right edge, where the size grip is drawn.
  FPanelsFillWidth = widths.GetTotalWidth() >= widths.GetFreeWidth();
  for (Integer i = 0; i < widths.GetItemCount(); ++i) FWidths.push_back(widths.GetItemAt(i)->AutoWidth);
}

// ==== The status bar ===============================================================================

ORV_PUBLISH(TdxStatusBar) {
  using T = TdxStatusBar;
  p.Property("Images", &T::GetImages, &T::SetImages);
  p.Property("Panels", &T::GetPanels);
  p.Property("PaintStyle", &T::GetPaintStyle, &T::SetPaintStyle).Default(stpsStandard);
  p.Property("SizeGrip", &T::GetSizeGrip, &T::SetSizeGrip).Default(true);
  p.Property("LookAndFeel", &T::GetLookAndFeel);
  p.Property("OnHint", &T::GetOnHint, &T::SetOnHint);
  p.Property("BorderWidth", &T::GetBorderWidth, &T::SetBorderWidth).Default(0);
  p.Property("Anchors", &T::GetAnchors, &T::SetAnchors).Default(TAnchors{akLeft, akTop});
  orv::PublishBiDiMode(p, false);  // ParentBiDiMode comes later, in the bar's own order
  p.Property("DragCursor", &T::GetDragCursor, &T::SetDragCursor).Default(crDrag);
  p.Property("DragKind", &T::GetDragKind, &T::SetDragKind).Default(dkDrag);
  p.Property("DragMode", &T::GetDragMode, &T::SetDragMode).Default(dmManual);
  p.Property("Enabled", &T::GetEnabled, &T::SetEnabled).Default(true);
  p.Property("Font", &T::GetFont);
  p.Property("Color", &T::GetColor, &T::SetColor).Kind("TColor").Default(clBtnFace);
  p.Property("Constraints", &T::GetConstraints);
  p.Property("ShowHint", &T::GetShowHint, &T::SetShowHint).Default(false);
  p.Property("ParentBiDiMode", &T::GetParentBiDiMode, &T::SetParentBiDiMode).Default(true);
  p.Property("ParentFont", &T::GetParentFont, &T::SetParentFont).Default(false);
  p.Property("ParentShowHint", &T::GetParentShowHint, &T::SetParentShowHint).Default(true);
  p.Property("PopupMenu", &T::GetPopupMenuValue, &T::SetPopupMenu);
  p.Property("Visible", &T::GetVisible, &T::SetVisible).Default(true);
  p.Property("OnContextPopup", &T::GetOnContextPopup, &T::SetOnContextPopup);
  p.Property("OnClick", &T::GetOnClick, &T::SetOnClick);
  p.Property("OnDblClick", &T::GetOnDblClick, &T::SetOnDblClick);
  p.Property("OnDragDrop", &T::GetOnDragDrop, &T::SetOnDragDrop);
  p.Property("OnDragOver", &T::GetOnDragOver, &T::SetOnDragOver);
  p.Property("OnEndDock", &T::GetOnEndDock, &T::SetOnEndDock);
  p.Property("OnEndDrag", &T::GetOnEndDrag, &T::SetOnEndDrag);
  p.Property("OnMouseDown", &T::GetOnMouseDown, &T::SetOnMouseDown);
  p.Property("OnMouseMove", &T::GetOnMouseMove, &T::SetOnMouseMove);
  p.Property("OnMouseUp", &T::GetOnMouseUp, &T::SetOnMouseUp);
  p.Property("OnResize", &T::GetOnResize, &T::SetOnResize);
  p.Property("OnStartDock", &T::GetOnStartDock, &T::SetOnStartDock);
  p.Property("OnStartDrag", &T::GetOnStartDrag, &T::SetOnStartDrag);
}

// The setters in this constructor may call back into Resize, FontChanged or LayoutChanged before
// the panels exist. Those methods test FPanels for null, so a new override that reads the panels
// needs the same test.
TdxCustomStatusBar::TdxCustomStatusBar(TComponent* owner) : TcxControl(owner) {
  FViewInfo = CreateViewInfo();
  TControlStyle style = GetControlStyle();
  style.Exclude(csSetCaption);
  style.Include(csCaptureMouse);
  style.Include(csClickEvents);
  style.Include(csOpaque);
  style.Include(csDoubleClicks);
  SetControlStyle(style);
  SetTabStop(false);
  UpdateScrollBarsPresence();
  SetDoubleBuffered(true);
  SetColor(clBtnFace);
  SetHeight(20);
  SetAlign(alBottom);
  SetParentFont(false);
  FPanels = CreatePanels();
  FImageChangeLink = new TChangeLink;
  FImageChangeLink->SetOnChange(TNotifyEvent(this, &TdxCustomStatusBar::ImageListChanged));
  FThemeChangedNotificator = new TdxThemeChangedNotificator;
  FThemeChangedNotificator->SetOnThemeChanged(TNotifyEvent(this, &TdxCustomStatusBar::ThemeChangedHandler));
  // Chooses the painter and then runs the first layout. It has to come after CreatePanels, because
  // LayoutChanged returns without doing anything while there are no panels.
  PaintStyleChanged();
  AcquireOffice11Resources();
}

void TdxCustomStatusBar::BeforeDestruction() {
  // Marks the bar as being destroyed before anything is taken apart. LayoutChanged then returns at
  // once and IsBusy answers true for whatever the following steps set off.
  Destroying();
  ReleaseOffice11Resources();
  // The link has to leave the image list before it is freed below; otherwise the list would keep a
  // pointer to a dead object and notify it later.
  if (FImages) FImages->UnRegisterChanges(FImageChangeLink);
  FreeAndNil(FThemeChangedNotificator);
  FreeAndNil(FImageChangeLink);
  // Panels go before the children: container styles only drop their controls while the status
  // bar is destroying, and the window frees them with the other children.
  FreeAndNil(FPanels);
  inherited::BeforeDestruction();
}

TdxCustomStatusBar::~TdxCustomStatusBar() { orv::Free(FViewInfo); }

TdxStatusBarViewInfo* TdxCustomStatusBar::CreateViewInfo() { return new TdxStatusBarViewInfo(this); }

// The widths come first, since PlaceContainers finds its rectangles through GetPanelRect, which
// reads them.
void TdxCustomStatusBar::CalculateLayout() {
  FViewInfo->Calculate(GetClientBounds());
  PlaceContainers();
}

void TdxCustomStatusBar::PlaceContainers() {
  // Container panels place their windows with the layout, not while the status bar paints:
  // moving a child window changes what the paint may still draw on. The content rectangle is
  // the panel's less the bevel its painter draws, measured on a scratch DC.
  HDC scratch = nullptr;
  TcxCanvas* canvas = nullptr;
  for (Integer i = 0; i < FViewInfo->GetPanelCount(); ++i) {
    TdxStatusBarPanel* panel = FViewInfo->GetPanel(i);
    auto* style = dynamic_cast<TdxStatusBarContainerPanelStyle*>(panel->GetPanelStyle());
    if (!style || !style->GetContainer()) continue;
    // The scratch DC is made for the first container found and reused for the rest, so a bar
    // without containers creates none.
    if (!canvas) {
      scratch = CreateCompatibleDC(nullptr);
      canvas = new TcxCanvas(scratch);
    }
    TRect r = GetPanelRect(i);
    // Nothing drawn here becomes visible. The call is made for r, which comes back without the
    // bevel and so matches the content area that Paint will use.
    FPainter->DrawPanelBorder(this, FPainter->GetPanelBevel(panel), canvas, r);
    style->PlaceContainer(r, FPainter);
  }
  if (canvas) {
    // The canvas wraps the DC and is therefore released before it.
    canvas->Free();
    DeleteDC(scratch);
  }
}

TdxStatusBarPanel* TdxCustomStatusBar::CreatePanel() { return FPanels->Add(); }

TdxStatusBarPanels* TdxCustomStatusBar::CreatePanels() { return new TdxStatusBarPanels(this); }

// True means that a handler has dealt with the hint. ExecuteAction then leaves the panel's text
// alone.
Boolean TdxCustomStatusBar::DoHint() {
  if (!FOnHint) return false;
  FOnHint(this);
  return true;
}

TdxStatusBarPanelStyleClass TdxCustomStatusBar::GetDefaultPanelStyleClass() {
  return TdxStatusBarTextPanelStyle::StaticClass();
}

// Under stpsUseLookAndFeel the native look wins over the kind, but only while themes are
// available. Otherwise the kind decides, and a kind without a case of its own becomes
// stpsStandard.
TdxStatusBarPaintStyle TdxCustomStatusBar::GetEffectivePaintStyle() {
  if (FPaintStyle != stpsUseLookAndFeel) return FPaintStyle;
  TcxLookAndFeel* lookAndFeel = GetLookAndFeel();
  if (lookAndFeel->GetNativeStyle() && FThemeAvailable) return stpsXP;
  switch (lookAndFeel->GetKind()) {
    case lfUltraFlat: return stpsFlat;
    case lfOffice11: return stpsOffice11;
    default: return stpsStandard;
  }
}

// A skin comes before everything else, including the native look. stpsXP chosen explicitly still
// falls back to the standard painter without an available theme, because the XP painter draws
// through the theme handle.
TdxStatusBarPainterClass TdxCustomStatusBar::GetPainterClass() {
  if (FPaintStyle == stpsUseLookAndFeel && orv::dxStatusBarSkinPainterClass && GetLookAndFeel()->GetSkinPainter())
    return orv::dxStatusBarSkinPainterClass;
  switch (GetEffectivePaintStyle()) {
    case stpsFlat: return TdxStatusBarFlatPainter::Class();
    case stpsXP: return FThemeAvailable ? TdxStatusBarXPPainter::Class() : TdxStatusBarStandardPainter::Class();
    case stpsOffice11: return TdxStatusBarOffice11Painter::Class();
    default: return TdxStatusBarStandardPainter::Class();
  }
}

TdxStatusBarPanelClass TdxCustomStatusBar::GetPanelClass() { return TdxStatusBarPanel::StaticClass(); }

void TdxCustomStatusBar::UpdatePainter() {
  // Refreshed before the painter is chosen, because GetPainterClass and GetEffectivePaintStyle
  // both read this flag.
  FThemeAvailable = IsVisualStyleActive(TdxThemedObjectKinds{totStatus});
  FPainter = GetPainterClass();
}

void TdxCustomStatusBar::PaintStyleChanged() {
  UpdatePainter();
  LayoutChanged();
}

// The grip shows only if the form can be resized, is neither maximized nor minimized, and has the
// bar in its lower right corner. The checks run on each call, so layout, painting and hit testing
// follow the form's present state without a stored flag.
Boolean TdxCustomStatusBar::IsSizeGripVisible() {
  if (!FSizeGrip) return false;
  TCustomForm* form = GetParentForm(this);
  if (!form) return false;
  if (form->GetBorderStyle() != bsSizeable && form->GetBorderStyle() != bsSizeToolWin) return false;
  if (form->GetWindowState() != wsNormal) return false;
  if (form->HandleAllocated() && (IsZoomed(form->GetHandle()) || IsIconic(form->GetHandle()))) return false;
  // Carries the bar's lower right corner up through the parents into the form's client
  // coordinates. A bar at 0, 5 and 20 high, in a panel whose top is at 300, has its corner at Y
  // 325. The right side must match the client width exactly, while the bottom may also lie below
  // the client area.
  TPoint corner{GetLeft() + GetWidth(), GetTop() + GetHeight()};
  for (TWinControl* parent = GetParent(); parent && parent != form; parent = parent->GetParent()) {
    if (!parent->GetParent()) continue;
    corner.X += parent->GetLeft();
    corner.Y += parent->GetTop();
  }
  return corner.X == form->GetClientWidth() && corner.Y >= form->GetClientHeight();
}

void TdxCustomStatusBar::ThemeChanged() { PaintStyleChanged(); }

void TdxCustomStatusBar::ThemeChangedHandler(TObject* sender) { ThemeChanged(); }

// The common end of nearly every change: new widths, containers moved, then a repaint. It does
// nothing before the panels exist or while the bar is being destroyed.
void TdxCustomStatusBar::LayoutChanged() {
  if (IsDestroying() || !FPanels) return;
  CalculateLayout();
  Invalidate();
}

Boolean TdxCustomStatusBar::CanAcceptPanelStyle(TdxStatusBarPanelStyleClass value) {
  // Every style of the library is supported (IsUnsupportedStyle answers false for all of them).
  return true;
}

TRect TdxCustomStatusBar::GetPanelsBounds() {
  const TRect widths = FPainter->GetBorderWidths(this);
  return Shrunk(GetClientBounds(), widths.Left, widths.Top, widths.Right, widths.Bottom);
}

// Takes an index among the visible panels, not in the collection. Adding up the entries before
// position 2 * visibleIndex gives the left edge: widths of 50, 2 and 80 from the left bound 0 give
// {52, 132} horizontally for index 1. An index without an entry returns an empty rectangle.
TRect TdxCustomStatusBar::GetPanelRect(Integer visibleIndex) {
  const TRect bounds = GetPanelsBounds();
  Integer x = bounds.Left;
  for (Integer i = 0; i < FViewInfo->GetWidthCount(); ++i) {
    const Integer w = FViewInfo->GetWidth(i);
    if (i == 2 * visibleIndex) return {x, bounds.Top, x + w, bounds.Bottom};
    x += w;
  }
  return {};
}

// Only even positions are panels, so a point on a separator, on the border or beyond the last
// panel gives null. Left and top edges belong to the panel, right and bottom ones do not, so no
// point falls into two panels.
TdxStatusBarPanel* TdxCustomStatusBar::GetPanelAt(Integer x, Integer y) {
  const TRect bounds = GetPanelsBounds();
  Integer left = bounds.Left;
  for (Integer i = 0; i < FViewInfo->GetWidthCount(); ++i) {
    const Integer w = FViewInfo->GetWidth(i);
    if (i % 2 == 0 && x >= left && x < left + w && y >= bounds.Top && y < bounds.Bottom)
      return FViewInfo->GetPanel(i / 2);
    left += w;
  }
  return nullptr;
}

// Catches the application's hint action and shows its text in the panel marked AutoHint. The
// condition calls DoHint last, so the OnHint event fires only when there is a hint and a panel for
// it. If a handler takes it, or there is no such panel, the action goes the inherited way.
bool TdxCustomStatusBar::ExecuteAction(TBasicAction* action) {
  TdxStatusBarPanel* hintPanel = nullptr;
  for (Integer i = 0; i < FPanels->GetCount(); ++i) {
    auto* text = dynamic_cast<TdxStatusBarTextPanelStyle*>(FPanels->GetItem(i)->GetPanelStyle());
    if (text && text->GetAutoHint()) hintPanel = FPanels->GetItem(i);
  }
  auto* hintAction = dynamic_cast<TCustomAction*>(action);
  if (!IsDesigning() && hintPanel && hintAction && hintAction->ClassNameIs("THintAction") && !DoHint()) {
    hintPanel->SetText(hintAction->GetHint());
    return true;
  }
  return inherited::ExecuteAction(action);
}

// Two registrations are kept in step with FImages. The change link reports edits of the images,
// and the free notification lets Notification clear the pointer when the list is destroyed. Both
// are withdrawn from the old list before the new one is entered.
void TdxCustomStatusBar::SetImages(TCustomImageList* value) {
  if (FImages == value) return;
  if (FImages) {
    FImages->UnRegisterChanges(FImageChangeLink);
    FImages->RemoveFreeNotification(this);
  }
  FImages = value;
  if (FImages) {
    FImages->RegisterChanges(FImageChangeLink);
    FImages->FreeNotification(this);
  }
  LayoutChanged();
}

void TdxCustomStatusBar::ImageListChanged(TObject* sender) { LayoutChanged(); }

void TdxCustomStatusBar::SetPaintStyle(TdxStatusBarPaintStyle value) {
  if (FPaintStyle == value) return;
  FPaintStyle = value;
  PaintStyleChanged();
}

void TdxCustomStatusBar::SetSizeGrip(Boolean value) {
  if (FSizeGrip == value) return;
  FSizeGrip = value;
  LayoutChanged();
}

void TdxCustomStatusBar::SetLookAndFeelValue(TcxLookAndFeel* value) {
  SetLookAndFeel(value);
  LayoutChanged();
}

void TdxCustomStatusBar::SetBorderWidth(Integer value) {
  value = std::max<Integer>(value, 0);
  if (FBorderWidth == value) return;
  FBorderWidth = value;
  LayoutChanged();
}

void TdxCustomStatusBar::Notification(TComponent* component, TOperation operation) {
  inherited::Notification(component, operation);
  if (operation == opRemove && component == FImages) {
    FImages = nullptr;
    LayoutChanged();
  }
}

// The styles finish their own loading first, so that the layout afterwards works with their final
// settings.
void TdxCustomStatusBar::Loaded() {
  inherited::Loaded();
  for (Integer i = 0; i < FPanels->GetCount(); ++i)
    if (TdxStatusBarPanelStyle* style = FPanels->GetItem(i)->GetPanelStyle()) style->Loaded();
  LayoutChanged();
}

// The layout is computed at once and not left to the next paint, because the container windows
// must move with the new size.
void TdxCustomStatusBar::Resize() {
  inherited::Resize();
  if (FPanels) CalculateLayout();
  Invalidate();
}

// Each style decides for itself: ParentFontChanged returns without effect in a style that has its
// own font.
void TdxCustomStatusBar::FontChanged() {
  inherited::FontChanged();
  if (!FPanels) return;
  for (Integer i = 0; i < FPanels->GetCount(); ++i)
    if (TdxStatusBarPanelStyle* style = FPanels->GetItem(i)->GetPanelStyle()) style->ParentFontChanged();
}

void TdxCustomStatusBar::LookAndFeelChanged(TcxLookAndFeel* sender, TcxLookAndFeelValues changedValues) {
  PaintStyleChanged();
}

void TdxCustomStatusBar::Paint() {
  inherited::Paint();
  TcxCanvas* canvas = GetCanvas();
  TRect r = GetClientBounds();
  // Leaves r as the area inside the border. The clip set next holds the panels in it: if their
  // widths add up to more than the bar offers, the last ones are cut off and do not run over the
  // frame.
  FPainter->DrawBorder(this, canvas, r);
  canvas->IntersectClip(r);
  const Boolean overlapped = FViewInfo->GetPanelCount() > 0 && FViewInfo->GetPanelsFillWidth();
  const Boolean gripVisible = IsSizeGripVisible();
  // The painter says when the grip is drawn. Drawn first, it excludes itself from the clip and the
  // panels paint around it; drawn last, it lies on top of them.
  if (FPainter->DrawSizeGripFirst() && gripVisible) FPainter->DrawSizeGrip(this, canvas, overlapped, r);
  if (FViewInfo->GetPanelCount() == 0) {
    FPainter->DrawEmptyPanel(this, canvas, r);
  } else {
    Integer x = r.Left;
    for (Integer i = 0; i < FViewInfo->GetWidthCount(); ++i) {
      const Integer w = FViewInfo->GetWidth(i);
      // Each part spans the full inner height and starts where the previous one ended. Widths of
      // 50, 2 and 80 from r.Left 1 give a panel from 1 to 51, a separator to 53 and a panel to
      // 133.
      const TRect part{x, r.Top, x + w, r.Bottom};
      if (i % 2 == 0)
        FPainter->DrawPanel(this, FViewInfo->GetPanel(i / 2), canvas, part);
      else
        FPainter->DrawPanelSeparator(this, canvas, part);
      x += w;
    }
  }
  if (!FPainter->DrawSizeGripFirst() && gripVisible) FPainter->DrawSizeGrip(this, canvas, overlapped, r);
}

void TdxCustomStatusBar::MouseDown(TMouseButton button, TShiftState shift, Integer x, Integer y) {
  // The inherited call runs the user's mouse handlers, which may free the bar. The guard notices
  // this, and nothing of the object may be touched once Alive() is false. MouseUp does the same.
  orv::TObjectLinkGuard guard(this);
  inherited::MouseDown(button, shift, x, y);
  if (!guard.Alive()) return;
  if (button == mbLeft && shift.Contains(ssDouble))
    if (TdxStatusBarPanel* panel = GetPanelAt(x, y)) panel->DblClick();
}

void TdxCustomStatusBar::MouseUp(TMouseButton button, TShiftState shift, Integer x, Integer y) {
  orv::TObjectLinkGuard guard(this);
  inherited::MouseUp(button, shift, x, y);
  if (!guard.Alive()) return;
  // The panel under the pointer at release gets the click; where the button was pressed is not
  // taken into account.
  if (button == mbLeft)
    if (TdxStatusBarPanel* panel = GetPanelAt(x, y)) panel->Click();
}

void TdxCustomStatusBar::Dispatch(TMessage& message) {
  switch (message.Msg) {
    case WM_NCHITTEST: {
      // The inherited handling comes first because it fills in message.Result, which is
      // overwritten below only for points on the grip. In the designer, or without a visible grip,
      // its answer stands.
      inherited::Dispatch(message);
      if (IsDesigning() || !IsSizeGripVisible()) return;
      const TPoint p = ScreenToClient({GET_X_LPARAM(message.LParam), GET_Y_LPARAM(message.LParam)});
      const TRect c = GetClientBounds();
      const TSize s = FPainter->GetSizeGripSize();
      // The sensitive area is two pixels larger than the grip towards the left and the top. For a
      // client area of 300 by 20 and a grip of 12 by 12 it covers x from 286 to 299 and y from 6
      // to 19. HTBOTTOMRIGHT makes Windows treat it as a sizing corner.
      if (p.X >= c.Right - s.cx - 2 && p.X < c.Right && p.Y >= c.Bottom - s.cy - 2 && p.Y < c.Bottom)
        message.Result = HTBOTTOMRIGHT;
      return;
    }
    case CM_COLORCHANGED:
    case CM_PARENTFONTCHANGED:
    case CM_WININICHANGE:
      inherited::Dispatch(message);
      LayoutChanged();
      return;
    case CM_SYSCOLORCHANGE:
      inherited::Dispatch(message);
      // The Office 11 colours are derived from the system colours and must be refreshed before the
      // bar is laid out and painted again.
      RefreshOffice11Colors();
      LayoutChanged();
      return;
    case CM_ENABLEDCHANGED:
      inherited::Dispatch(message);
      Invalidate();
      return;
    case CM_BIDIMODECHANGED:
      inherited::Dispatch(message);
      if (HandleAllocated() && FPanels) {
        for (Integer i = 0; i < FPanels->GetCount(); ++i) {
          TdxStatusBarPanel* panel = FPanels->GetItem(i);
          // Only panels that still follow the bar take over its new direction; one with a mode of
          // its own keeps it.
          if (panel->GetParentBiDiMode()) panel->ParentBiDiModeChanged();
        }
      }
      LayoutChanged();
      return;
    default: inherited::Dispatch(message);
  }
}
