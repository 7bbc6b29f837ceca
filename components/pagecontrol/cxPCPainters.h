// The tab painters: the standard painter every style builds on (tab sizes from caption and
// image, content offsets, the tabs position with room for the navigator buttons, the buttons,
// the page frame, one tab painted with its clip) and the styles registered by id: Tabs (1),
// Buttons (2), FlatButtons (3), ExtraFlat (5), UltraFlat (6), Flat (7), Office11 (8), Slanted (9)
// and OneNote (10); with the drawing routines they share (figure points and regions, side lines,
// colours in the hue/saturation/value model).
#pragma once

#include <array>
#include <map>
#include <memory>
#include <vector>

#include "components/foundation/cxLookAndFeels.h"
#include "components/pagecontrol/cxPC.h"

// ==== Drawing utilities ========================================================================

// Where a segment of a tab figure lies, in the coordinates of a tab on top.
enum TLinePosition : Byte { lpL, lpLT, lpT, lpRT, lpR, lpRB, lpB, lpLB };
using TLinePositions = std::vector<TLinePosition>;
using TPoints = std::vector<TPoint>;

// clBtnFace lightened by 20 per channel (a channel above 235 becomes 255), computed once.
TColor PCLightColor();

// Works on both vectors in place, so a figure can be built up over several calls.
// CreateFigureRegion later takes the same two vectors as a pair, so points and line positions
// belonging to one figure must be added together and in the same order.
void AddFigurePoints(TPoints& points, std::initializer_list<TPoint> newPoints, TLinePositions& linePositions,
                     std::initializer_list<TLinePosition> newLinePositions);
// One-pixel lines along the rect's sides (0 left, 1 top, 2 right, 3 bottom) in order, each
// moving that side inwards; with `excludeFromClip` the band drawn leaves the clip region.
void DrawRectLines(TcxCanvas* canvas, TRect& rect, std::initializer_list<Byte> sides,
                   std::initializer_list<TColor> colors, Boolean excludeFromClip);
void GetControlBoundsRect(TcxCustomTabControl* tabControl, TRect& rect);
// The polygon region of a figure whose drawn outline is taken into account (owned by the caller).
TcxRegion* CreateFigureRegion(const TPoints& points, const TLinePositions& linePositions, Boolean leftGroup);
void GetOrientedRectSize(const TRect& rect, Boolean horizontal, Integer& width, Integer& height);
// Hue 0..360, saturation and value 0..100.
void ColorToHSV(TColor color, double& h, double& s, double& v);
// Takes the component ranges that ColorToHSV gives: hue 0 to 360, the other two 0 to 100, not 0 to
// 1 or 0 to 255. A colour can thus be split, changed in one component and put together again.
TColor HSVToColor(double h, double s, double v);
// The value raised by `percent` percent, at most 100.
TColor BrightenColor(TColor color, Byte percent);
// Works in place, and a second call undoes the first: {3, 7} becomes {7, 3} and then {3, 7} again.
inline void ExchangePair(TPoint& pair) { std::swap(pair.X, pair.Y); }
inline void MakePair(Integer a, Integer b, TPoint& pair) { pair = {a, b}; }

// The OneNote scheme colours (columns 1 to 6 of the current Office scheme).
TColor OneNoteSchemeColor(Integer column);
void LoadOneNoteSchemeColors();

// Keeps the OneNote scheme colours up to date.
class TcxPaletteChangedNotifier : public TcxSystemPaletteChangedNotifier {
  ORV_CLASS(TcxPaletteChangedNotifier, TcxSystemPaletteChangedNotifier)
 public:
  explicit TcxPaletteChangedNotifier(Boolean isPrimary = false) : TcxSystemPaletteChangedNotifier(isPrimary) {}
  void NotifyPaletteChanged() override;
};

// ==== Standard painter =========================================================================

struct TcxPCNavigatorButtonPosition {
  // The list holds an entry for each shown button. A button without an entry counts as not shown,
  // and GetButtonRect answers with an empty rect for it.
  TcxPCNavigatorButton Button;
  TRect Rect;
};
using TcxPCNavigatorButtonPositions = std::vector<TcxPCNavigatorButtonPosition>;

// What a painter decides about a button's glyph before drawing it. The two colours and the
// close-glyph flag match the parameters of DrawButtonGlyph; Enabled has no parameter there. The
// defaults describe an enabled glyph in the button text colour, so a style needs to set only what
// differs.
struct TcxPCButtonGlyphInfo {
  TColor FillColor = clBtnText;
  TColor PenColor = clBtnText;
  Boolean Enabled = true;
  Boolean AlternativeCloseGlyph = false;
};

// Still abstract, because DrawTab is pure. A style is made by overriding the small measure, colour
// and drawing steps below, which are separate virtual methods so that one of them can change
// without rewriting the layout or the painting order.
class TcxPCStandardPainter : public TcxPCCustomPainter {
  ORV_CLASS(TcxPCStandardPainter, TcxPCCustomPainter)
 public:
  explicit TcxPCStandardPainter(TcxCustomTabControl* tabControl) : TcxPCCustomPainter(tabControl) {}

  // Derived from the style number: 0 means tabs, anything else means buttons. TcxPCTabsPainter
  // returns 0 and gets true here; the Buttons and FlatButtons painters return 1 and 2 and get
  // false.
  Boolean IsTabStyle() const override { return GetStandardStyle() == 0; }
  // Uses the same test as IsButtonStyle, so selecting several tabs goes with button styles. A
  // subclass that fixes one of these three answers has to fix the others too, or they may
  // contradict each other; TcxPCExtraFlatPainter overrides all three.
  Boolean AllowMultiSelectTabs() const override { return GetStandardStyle() != 0; }
  Boolean IsButtonStyle() const override { return GetStandardStyle() != 0; }
  Boolean IsStandardStyle() const override { return true; }

  Integer CalculateTabNormalWidth(TcxTab* tab) override;
  // Takes no tab, unlike the width: one height serves all the tabs, so it can't be made to depend
  // on a single caption.
  Integer CalculateTabNormalHeight() override;
  Integer GetMinTabNormalWidth(Integer visibleIndex) override;
  Integer GetImageTextDistance(Integer visibleIndex) override { return 6; }
  Integer GetFrameWidth() override { return 2; }
  void GetTabOffsets(Integer& offset1, Integer& offset2) override {
    offset1 = 4;
    offset2 = 4;
  }
  // The array is passed by reference with its length in the type, so a caller must supply exactly
  // four elements. The image-only variant takes two, and mixing them up does not compile.
  void GetImageWithTextContentOffsets(Integer visibleIndex, Integer (&offsets)[4]) override;
  void GetImageOnlyContentOffsets(Integer visibleIndex, Integer (&offsets)[2]) override {
    offsets[0] = 0;
    offsets[1] = 0;
  }
  void GetTextContentOffsets(Integer visibleIndex, Integer (&offsets)[4]) override;
  void GetTabTextWOffset(Integer visibleIndex, Integer& offset1, Integer& offset2) override;
  void GetTabCutTextWOffset(Integer visibleIndex, Integer& offset1, Integer& offset2) override;
  // The distances are named by the direction of the strip and not by x and y, so for a vertical
  // strip `along` is a vertical distance.
  void GetTabsNormalDistance(Integer& along, Integer& across) override;
  Boolean IsMainTab(Integer visibleIndex) override;
  void StoreTabImageAndTextRects(Integer visibleIndex, const TRect& imageRect, const TRect& textRect) override;
  TcxPCTabsPosition GetTabsPosition(TcxPCNavigatorButtons buttons) override;
  // The return value tells whether a button was hit, and `button` carries which one. Test the
  // result before reading `button`.
  Boolean GetButtonAt(Integer x, Integer y, TcxPCNavigatorButton& button) override;
  TRect GetGoDialogButtonBounds() override;
  void GetGoDialogPosition(Integer width, Integer height, Integer& x, Integer& y) override;
  void PaintButtons() override;
  void PaintFrame() override;
  void PaintTabs() override;
  void RepaintButton(TcxPCNavigatorButton button, TcxPCNavigatorButtonState oldState) override;
  void RepaintButtonsRegion() override;
  void RepaintTab(Integer visibleIndex, TcxPCTabPropertyChanged changedProperty) override;
  void Paint() override;
  // Only a fallback: the Tabs, Buttoned, ExtraFlat and Slanted painters each replace it with a
  // colour rule of their own.
  TColor GetTabBodyColor(Integer visibleIndex) override { return GetTabColor(visibleIndex); }

  // ---- New operations ----
  virtual void PaintTab(Integer visibleIndex);
  // Returned by value, so an override can call the inherited version and adjust single fields
  // without changing any state of the painter.
  virtual TcxPCButtonGlyphInfo GetButtonGlyphInfo(TcxPCNavigatorButton button);
  // Returns nothing: the result stays in the painter and is read back through GetButtonsRegion. It
  // therefore has to run before code that relies on that rect, and again when the set of shown
  // buttons changes.
  virtual void CalculateButtonsRegion(TcxPCNavigatorButtons buttons);
  // As with the region, the outcome is kept in the painter, here as the list that
  // GetButtonPositions and GetButtonRect read.
  virtual void CalculateButtonsPositions(TcxPCNavigatorButtons buttons);
  virtual Integer GetButtonsRegionWidth(TcxPCNavigatorButtons buttons);
  // The state is ignored here, so normal, hot and pressed buttons share one face colour. Styles
  // that show the state by colour override this.
  virtual TColor GetButtonColor(TcxPCNavigatorButtonState state) { return clBtnFace; }
  virtual TColor GetButtonGlyphColor(TcxPCNavigatorButtonState state);
  virtual TPoint GetButtonGlyphOffset(TcxPCNavigatorButton button);
  virtual Integer GetButtonHeight() { return 20; }
  virtual Integer GetButtonWidth(TcxPCNavigatorButton button);
  virtual Integer GetMinTabNormalHeight();
  virtual Integer GetTabsRowOverlap();
  virtual Integer GetMinTabNormalWidthLimit() { return 42; }
  virtual TColor GetControlBackgroundColor();
  // Room for the frame on two opposite sides. GetFrameWidth is virtual, so the result follows the
  // style: 2 * 2 = 4 here, and 2 * 1 = 2 for ExtraFlat and Slanted.
  virtual Integer GetMinFrameRectSize() { return 2 * GetFrameWidth(); }
  virtual Integer GetTabImageSpacing(Integer visibleIndex) { return 2; }
  virtual Integer GetTabExtraWidth(Integer visibleIndex);
  // The default rect stands for no extension. The Slanted and OneNote painters override it.
  virtual TcxPCMargins GetTabsAreaExtension() { return TRect(); }
  virtual Integer GetTabContentHeight();
  virtual void DrawFocusRect(Integer visibleIndex, const TRect& rect);
  virtual void DrawButton(TcxPCNavigatorButton button, const TRect& rect);
  virtual void DrawButtonBackground(const TRect& rect, TcxPCNavigatorButtonState state);
  // Takes the rect by reference, unlike DrawButtonBackground, so an override can move the sides in
  // past the lines it has drawn. A caller that still needs the outer rect afterwards must pass a
  // copy.
  virtual void DrawButtonFrame(TRect& rect, TcxPCNavigatorButtonState state);
  virtual void DrawFrame(const TRect& rect);
  // The one drawing step with no default. A class that leaves it out, such as
  // TcxPCButtonedPainter, can't be created itself.
  virtual void DrawTab(TcxTab* tab, Integer visibleIndex) = 0;
  virtual void DrawNativeTab(TcxTab* tab, Integer visibleIndex) {}
  virtual TcxPCNavigatorButtonPositions GetButtonsQueue(TcxPCNavigatorButtons buttons);

  // Refers to the painter's own list and not to a copy, so its contents change when the positions
  // are calculated again. Copy the list to compare old and new positions.
  const TcxPCNavigatorButtonPositions& GetButtonPositions() const { return FButtonPositions; }
  const TRect& GetButtonsRegion() const { return FButtonsRegion; }

 protected:
  // The rect of a queued button, empty when the button is not shown.
  TRect GetButtonRect(TcxPCNavigatorButton button) const;
  // Whether the arrows and the strip run vertically.
  Boolean IsVerticalStrip() { return !GetTabControl()->IsHorizontalStrip(); }
  // The glyph's direction (TcxArrowDirection) of a navigator button.
  Integer GetButtonArrowDirection(TcxPCNavigatorButton button);
  void DrawButtonGlyph(TcxPCNavigatorButton button, const TPoint& origin, TColor fillColor, TColor penColor,
                       Boolean alternativeClose);
  // The four L-shaped lines of a 3-D button frame; `flat` draws only the outer two.
  void Draw3DButtonFrame(const TRect& rect, Boolean pressed, Boolean flat);
  // The tab's side: 0 top, 1 bottom, 2 left, 3 right.
  Integer TabSide(Integer visibleIndex) { return GetTab(visibleIndex)->GetSide(); }
  // The rect extended by `delta` on the tab's page side.
  TRect ExtendTowardsPage(const TRect& rect, Integer visibleIndex, Integer delta);
  void FillRect(const TRect& rect, TColor color) { GetCanvas()->FillRectWithColor(rect, color); }

 private:
  // Private, so styles read the positions through GetButtonPositions or GetButtonRect and
  // influence them by overriding the Calculate methods and the button measures.
  TcxPCNavigatorButtonPositions FButtonPositions;
  TRect FButtonsRegion;
};

// ==== Tabs, Buttons, FlatButtons ===============================================================

class TcxPCTabsPainter : public TcxPCStandardPainter {
  // Works in two modes, native and self-drawn, chosen by IsNativePainting. It is also the base of
  // TcxPCFlatPainter, so a change to a measure here reaches that style as well, unless it
  // overrides the method.
  ORV_CLASS(TcxPCTabsPainter, TcxPCStandardPainter)
 public:
  explicit TcxPCTabsPainter(TcxCustomTabControl* tabControl) : TcxPCStandardPainter(tabControl) {}

  // The standard style and the style id are separate numberings that must not be mixed: Tabs has 0
  // and 1, Buttons 1 and 2, FlatButtons 2 and 3. This 0 is what makes IsTabStyle true and
  // AllowMultiSelectTabs false.
  Integer GetStandardStyle() const override { return 0; }
  TcxPCStyleID GetStyleID() const override { return 1; }
  AnsiString GetStyleName() const override { return "Tabs"; }
  Boolean HasLookAndFeel(TcxLookAndFeel* lookAndFeel) const override;
  Boolean IsDefault(TcxLookAndFeel* lookAndFeel) const override;

  // Sizes depend on this answer and not only the drawing: the button height is 17 when it is true
  // and 20 when it is false. If it changes at run time, the layout has to be calculated again, as
  // a repaint alone would keep the old rects.
  Boolean IsNativePainting() override;
  Boolean HasFrame() override { return true; }
  TRect GetTabCorrection(Integer visibleIndex) override;
  Integer GetButtonsRegionHOffset() override;
  Integer GetButtonsRegionWOffset() override;
  TcxPCMargins GetPageFrameRectOffset() override;
  TcxPCMargins GetPageClientRectOffset() override;
  void GetImageWithTextContentOffsets(Integer visibleIndex, Integer (&offsets)[4]) override;
  void GetTextContentOffsets(Integer visibleIndex, Integer (&offsets)[4]) override;
  void GetImageOnlyContentOffsets(Integer visibleIndex, Integer (&offsets)[2]) override;
  void GetTabTextWOffset(Integer visibleIndex, Integer& offset1, Integer& offset2) override;
  void GetTabCutTextWOffset(Integer visibleIndex, Integer& offset1, Integer& offset2) override;
  TColor GetTabBodyColor(Integer visibleIndex) override;
  TcxRegion* GetTabClipRegion(Integer visibleIndex) override;
  // Belongs with GetTabClipRegion: the region has no clear meaning without the operation that
  // combines it with the current clip. An override of one has to be checked against the other.
  TcxRegionOperation GetTabClipRgnOperation(Integer visibleIndex) override;
  TcxPCMargins GetTabsContainerOffsets() override { return {2, 2, 2, 0}; }
  TcxPCTabsPosition GetTabsPosition(TcxPCNavigatorButtons buttons) override;
  Integer GetTabContentHeight() override;
  Integer GetMinFrameRectSize() override;
  Integer GetButtonHeight() override { return IsNativePainting() ? 17 : 20; }
  Integer GetButtonWidth(TcxPCNavigatorButton button) override;
  TPoint GetButtonGlyphOffset(TcxPCNavigatorButton button) override;
  void PaintTabs() override;
  void PaintFrame() override;
  void InvalidateTabRect(Integer visibleIndex) override;
  void RepaintTab(Integer visibleIndex, TcxPCTabPropertyChanged changedProperty) override;
  void DrawTab(TcxTab* tab, Integer visibleIndex) override;

  // ---- New operations ----
  virtual TRect GetFocusRectForTab(const TRect& tabBounds) { return GetInflatedRectTabs(tabBounds, -2); }
  virtual void GetTabCornerColors(Integer visibleIndex, TColor& firstColor, TColor& lastColor);
  virtual void DrawTabCorners(Integer visibleIndex);
  // TcxPCFlatPainter replaces this step but inherits DrawTab, so the outline is where the two
  // styles part.
  virtual void DrawTabOutline(Integer visibleIndex);

 protected:
  // A positive `d` grows the rect and a negative one shrinks it. With -2, as for the focus rect,
  // {10, 5, 60, 25} becomes {12, 7, 58, 23}. Nothing limits the result, so a rect shrunk by 2
  // needs to be at least 4 pixels in each direction to keep its sides in order.
  static TRect GetInflatedRectTabs(const TRect& r, Integer d) {
    return {r.Left - d, r.Top - d, r.Right + d, r.Bottom + d};
  }
};

// Holds what the Buttons and FlatButtons styles share: the offsets, the page frame and the body
// colour. It gives no style number, id or DrawTab, so it serves only as a base.
class TcxPCButtonedPainter : public TcxPCStandardPainter {
  ORV_CLASS(TcxPCButtonedPainter, TcxPCStandardPainter)
 public:
  explicit TcxPCButtonedPainter(TcxCustomTabControl* tabControl) : TcxPCStandardPainter(tabControl) {}

  Integer GetButtonsRegionHOffset() override;
  Integer GetButtonsRegionWOffset() override;
  TcxPCMargins GetPageFrameRectOffset() override;
  TColor GetTabBodyColor(Integer visibleIndex) override;
  void GetTabTextWOffset(Integer visibleIndex, Integer& offset1, Integer& offset2) override;
  void GetTabCutTextWOffset(Integer visibleIndex, Integer& offset1, Integer& offset2) override;
  // The same margins as in TcxPCTabsPainter. Neither class inherits from the other, so a change
  // meant for both has to be made twice.
  TcxPCMargins GetTabsContainerOffsets() override { return {2, 2, 2, 0}; }
  TPoint GetButtonGlyphOffset(TcxPCNavigatorButton button) override;
  Boolean IsMainTab(Integer visibleIndex) override;
};

class TcxPCButtonsPainter : public TcxPCButtonedPainter {
  ORV_CLASS(TcxPCButtonsPainter, TcxPCButtonedPainter)
 public:
  explicit TcxPCButtonsPainter(TcxCustomTabControl* tabControl) : TcxPCButtonedPainter(tabControl) {}
  Integer GetStandardStyle() const override { return 1; }
  TcxPCStyleID GetStyleID() const override { return 2; }
  AnsiString GetStyleName() const override { return "Buttons"; }
  // Replaces the shared answer of TcxPCButtonedPainter, which leaves FlatButtons as the style that
  // uses the shared one.
  Boolean IsMainTab(Integer visibleIndex) override;
  void DrawTab(TcxTab* tab, Integer visibleIndex) override;
};

class TcxPCFlatButtonsPainter : public TcxPCButtonedPainter {
  ORV_CLASS(TcxPCFlatButtonsPainter, TcxPCButtonedPainter)
 public:
  explicit TcxPCFlatButtonsPainter(TcxCustomTabControl* tabControl) : TcxPCButtonedPainter(tabControl) {}
  Integer GetStandardStyle() const override { return 2; }
  TcxPCStyleID GetStyleID() const override { return 3; }
  AnsiString GetStyleName() const override { return "FlatButtons"; }
  void DrawTab(TcxTab* tab, Integer visibleIndex) override;
  void PaintTab(Integer visibleIndex) override;
};

// ==== ExtraFlat, UltraFlat, Office11 ===========================================================

class TcxPCExtraFlatPainter : public TcxPCStandardPainter {
  // The root of three styles: UltraFlat derives from this class and Office11 from UltraFlat. A
  // change to a virtual method here passes down to both until one of them overrides it, so check
  // all three after changing a measure.
  ORV_CLASS(TcxPCExtraFlatPainter, TcxPCStandardPainter)
 public:
  explicit TcxPCExtraFlatPainter(TcxCustomTabControl* tabControl) : TcxPCStandardPainter(tabControl) {}

  TcxPCStyleID GetStyleID() const override { return 5; }
  AnsiString GetStyleName() const override { return "ExtraFlat"; }
  // This and the next two answers are fixed instead of being derived from GetStandardStyle, so the
  // style counts as tabs whatever that method returns.
  Boolean IsTabStyle() const override { return true; }
  Boolean AllowMultiSelectTabs() const override { return false; }
  Boolean IsButtonStyle() const override { return false; }

  Integer CalculateTabNormalWidth(TcxTab* tab) override;
  Integer CalculateTabNormalHeight() override;
  TRect GetTabCorrection(Integer visibleIndex) override;
  Integer GetMinTabNormalHeight() override { return 17; }
  Integer GetTabsRowOverlap() override { return 2; }
  // The class name in the call is needed: without it the virtual method would call itself without
  // end. An inherited height of 18 gives 15.
  Integer GetTabContentHeight() override { return TcxPCStandardPainter::GetTabContentHeight() - 3; }
  Integer GetTabExtraWidth(Integer visibleIndex) override;
  // The least width is the extra width alone, with nothing reserved for the caption or image.
  Integer GetMinTabNormalWidth(Integer visibleIndex) override { return GetTabExtraWidth(visibleIndex); }
  void GetImageWithTextContentOffsets(Integer visibleIndex, Integer (&offsets)[4]) override;
  void GetTextContentOffsets(Integer visibleIndex, Integer (&offsets)[4]) override;
  void GetTabTextWOffset(Integer visibleIndex, Integer& offset1, Integer& offset2) override;
  // Goes through the virtual method, so a subclass that changes GetTabTextWOffset changes the
  // offsets for cut text with it.
  void GetTabCutTextWOffset(Integer visibleIndex, Integer& offset1, Integer& offset2) override {
    GetTabTextWOffset(visibleIndex, offset1, offset2);
  }
  Integer GetTabImageSpacing(Integer visibleIndex) override { return IsMainTab(visibleIndex) ? 1 : 0; }
  void GetTabsNormalDistance(Integer& along, Integer& across) override;
  Integer GetFrameWidth() override { return 1; }
  TcxPCMargins GetPageClientRectOffset() override;
  TcxPCMargins GetPageFrameRectOffset() override;
  TcxPCTabsPosition GetTabsPosition(TcxPCNavigatorButtons buttons) override;
  TColor GetDefaultClientColor() override;
  TColor GetControlBackgroundColor() override { return clBtnFace; }
  TColor GetTabBodyColor(Integer visibleIndex) override;
  Integer GetButtonsDistance(TcxPCNavigatorButton button, TcxPCNavigatorButton nextButton) override;
  Integer GetButtonsRegionHOffset() override { return 6; }
  // The buttons move in when the rows have a frame. ExtraFlat and UltraFlat have none and get 1;
  // Office11 with a frame gets 1 + 1 = 2.
  Integer GetButtonsRegionWOffset() override { return HasRowFrame() ? GetFrameWidth() + 1 : 1; }
  Integer GetButtonHeight() override { return 13; }
  Integer GetButtonWidth(TcxPCNavigatorButton button) override { return 13; }
  TPoint GetButtonGlyphOffset(TcxPCNavigatorButton button) override;
  TColor GetButtonColor(TcxPCNavigatorButtonState state) override;
  TColor GetButtonGlyphColor(TcxPCNavigatorButtonState state) override;
  TcxPCButtonGlyphInfo GetButtonGlyphInfo(TcxPCNavigatorButton button) override;
  void DrawButtonFrame(TRect& rect, TcxPCNavigatorButtonState state) override;
  void PaintFrame() override;
  void PaintPageArea() override;
  void DoPaint() override;
  void PaintTabs() override;
  void DrawTab(TcxTab* tab, Integer visibleIndex) override;
  void InvalidateTabRect(Integer visibleIndex) override;

  // ---- New operations ----
  virtual Integer GetRowIndent() { return 3; }
  virtual TRect GetMainTabFrameRect();
  virtual void GetTabSeparatorOffsets(Integer& offset1, Integer& offset2);
  // The canvas is a parameter, so a body can also be drawn somewhere other than on the control,
  // such as into a bitmap. Default arguments come from the static type of the call, so the
  // override in TcxPCOffice11Painter has to repeat the same `false`; otherwise the result would
  // depend on the pointer type used.
  virtual void DrawTabBody(TcxCanvas* canvas, const TRect& rect, Integer visibleIndex, Boolean reversed = false);
  // Changes the margins in place, so an empty override leaves them exactly as they were passed in.
  virtual void CorrectPageClientRectOffset(TcxPCMargins& margins);
  virtual TColor GetJointBandColor();
  virtual TRect GetJointBandRect();
  virtual TRect GetTabBodyRect(Integer visibleIndex, Boolean row);
  virtual Integer GetTabSeparatorWidth() { return 1; }
  virtual TColor GetTabsAreaColor();
  virtual Boolean HasRowFrame() { return false; }
  virtual void DrawMainTabFrame(const TRect& rect);
  virtual void DrawTabSeparator(const TRect& rect);
  virtual void DrawRowLines(const TRect& rect, Integer row);

 protected:
  void DrawMainTabOutline(const TRect& rect, TColor light, TColor dark);
  void DrawPageFrameLines(TColor light, TColor dark);
  // The row's rect across the whole control (visible row `row`).
  TRect GetRowRect(Integer row);
  // The part of a row rect next to the page, `count` pixels deep.
  TRect GetRowPageSideRect(const TRect& rowRect, Integer row, Integer count);
  // The index-th one-pixel line of a row rect from its page side.
  TRect GetRowLine(const TRect& rowRect, Integer row, Integer index);
  Boolean IsRowNextToPage(Integer row);
};

// Takes the tab widths, heights and content offsets from ExtraFlat unchanged, and replaces the
// buttons, the page frame and the lines around the main tab and the rows.
class TcxPCUltraFlatPainter : public TcxPCExtraFlatPainter {
  ORV_CLASS(TcxPCUltraFlatPainter, TcxPCExtraFlatPainter)
 public:
  explicit TcxPCUltraFlatPainter(TcxCustomTabControl* tabControl) : TcxPCExtraFlatPainter(tabControl) {}
  TcxPCStyleID GetStyleID() const override { return 6; }
  AnsiString GetStyleName() const override { return "UltraFlat"; }
  Boolean HasLookAndFeel(TcxLookAndFeel* lookAndFeel) const override;

  Integer GetButtonsDistance(TcxPCNavigatorButton button, TcxPCNavigatorButton nextButton) override;
  Integer GetButtonsRegionHOffset() override { return 3; }
  Integer GetButtonHeight() override { return 15; }
  Integer GetButtonWidth(TcxPCNavigatorButton button) override;
  // Names the standard painter to step over the ExtraFlat offset. ExtraFlat buttons are 13 by 13,
  // while these are 15 high with a width that depends on the button.
  TPoint GetButtonGlyphOffset(TcxPCNavigatorButton button) override {
    return TcxPCStandardPainter::GetButtonGlyphOffset(button);
  }
  TColor GetButtonColor(TcxPCNavigatorButtonState state) override;
  TcxPCButtonGlyphInfo GetButtonGlyphInfo(TcxPCNavigatorButton button) override;
  void DrawButtonFrame(TRect& rect, TcxPCNavigatorButtonState state) override;
  void PaintFrame() override;
  TRect GetMainTabFrameRect() override;
  void DrawMainTabFrame(const TRect& rect) override;
  void DrawRowLines(const TRect& rect, Integer row) override;
};

class TcxPCOffice11Painter : public TcxPCUltraFlatPainter {
  ORV_CLASS(TcxPCOffice11Painter, TcxPCUltraFlatPainter)
 public:
  explicit TcxPCOffice11Painter(TcxCustomTabControl* tabControl);
  ~TcxPCOffice11Painter() override;
  TcxPCStyleID GetStyleID() const override { return 8; }
  AnsiString GetStyleName() const override { return "Office11"; }
  Boolean HasLookAndFeel(TcxLookAndFeel* lookAndFeel) const override;

  Integer GetRowIndent() override { return 1; }
  void GetTabSeparatorOffsets(Integer& offset1, Integer& offset2) override;
  void DrawTabBody(TcxCanvas* canvas, const TRect& rect, Integer visibleIndex, Boolean reversed = false) override;
  // Empty on purpose of the style's own page offsets: GetPageClientRectOffset is overridden here
  // too, and no correction is applied to the margins.
  void CorrectPageClientRectOffset(TcxPCMargins& margins) override {}
  TColor GetJointBandColor() override;
  TRect GetJointBandRect() override;
  Integer GetTabSeparatorWidth() override { return 2; }
  // Ties the row frame to the page frame, so switching the frame also moves the buttons through
  // GetButtonsRegionWOffset and requires a new layout.
  Boolean HasRowFrame() override { return HasFrame(); }
  void DrawMainTabFrame(const TRect& rect) override;
  void DrawTabSeparator(const TRect& rect) override;
  void DrawRowLines(const TRect& rect, Integer row) override;
  virtual TColor GetBorderColor();

  TcxPCMargins GetPageClientRectOffset() override;
  // Background and borders share one colour. Overriding GetBorderColor therefore recolours both.
  TColor GetControlBackgroundColor() override { return GetBorderColor(); }
  TColor GetTabBodyColor(Integer visibleIndex) override;
  Boolean IsTabBodyTransparent(Integer visibleIndex) override;
  // A gradient stretched over a rect changes at each pixel when the rect's size changes, so
  // repainting only the newly exposed strip would leave a visible seam.
  Boolean NeedsRedrawOnResize() override;
  TColor GetButtonGlyphColor(TcxPCNavigatorButtonState state) override;
  void DrawButtonFrame(TRect& rect, TcxPCNavigatorButtonState state) override;
  void DrawButtonBackground(const TRect& rect, TcxPCNavigatorButtonState state) override;
  void PaintFrame() override;
  void PaintPageArea() override;
  void PaintPageClientArea() override;
  void FillTabBitmapBackground(TcxBitmap* bitmap, const TRect& rect, Integer visibleIndex) override;

 private:
  // The two gradient colours (their 50% mix twice without pcoGradient).
  void GradientColors(TColor color1, TColor color2, TColor& first, TColor& second);
  // Given the pair from GradientColors without pcoGradient, both colours are equal and the
  // gradient comes out as a plain fill, so callers need no separate branch for it.
  void FillGradient(TcxCanvas* canvas, const TRect& rect, TColor color1, TColor color2, Boolean horizontal);
  Boolean GradientHorizontal();
};

// ==== Flat =====================================================================================

class TcxPCFlatPainter : public TcxPCTabsPainter {
  ORV_CLASS(TcxPCFlatPainter, TcxPCTabsPainter)
 public:
  explicit TcxPCFlatPainter(TcxCustomTabControl* tabControl) : TcxPCTabsPainter(tabControl) {}
  TcxPCStyleID GetStyleID() const override { return 7; }
  AnsiString GetStyleName() const override { return "Flat"; }
  Boolean HasLookAndFeel(TcxLookAndFeel* lookAndFeel) const override;

  // Also settles the inherited measures that ask this virtual method: the button height takes the
  // self-drawn value 20 and never the native 17.
  Boolean IsNativePainting() override { return false; }
  Boolean HasFrame() override { return true; }
  Integer GetFrameWidth() override { return 1; }
  // The inherited method asks the virtual IsNativePainting, which is false here, so the result is
  // 20 - 2 = 18.
  Integer GetButtonHeight() override { return TcxPCTabsPainter::GetButtonHeight() - 2; }
  Integer GetButtonWidth(TcxPCNavigatorButton button) override {
    return TcxPCTabsPainter::GetButtonWidth(button) - 2;
  }
  TPoint GetButtonGlyphOffset(TcxPCNavigatorButton button) override;
  TcxRegion* GetTabClipRegion(Integer visibleIndex) override;
  // The region is always intersected, so GetTabClipRegion must return the area to keep, not one to
  // cut out.
  TcxRegionOperation GetTabClipRgnOperation(Integer visibleIndex) override { return roIntersect; }
  void DrawButtonFrame(TRect& rect, TcxPCNavigatorButtonState state) override;
  void DrawFrame(const TRect& rect) override;
  void DrawTabOutline(Integer visibleIndex) override;
};

// ==== Slanted, OneNote =========================================================================

class TcxPCSlantedPainter : public TcxPCStandardPainter {
  // The tabs are shapes and not rects, so clipping and hit testing both go through TabRegion.
  // TcxPCOneNotePainter builds on this class by replacing the shape, the cut value and the
  // offsets.
  ORV_CLASS(TcxPCSlantedPainter, TcxPCStandardPainter)
 public:
  explicit TcxPCSlantedPainter(TcxCustomTabControl* tabControl) : TcxPCStandardPainter(tabControl) {}
  TcxPCStyleID GetStyleID() const override { return 9; }
  AnsiString GetStyleName() const override { return "Slanted"; }

  Boolean UsesPageColorForTab() override { return true; }
  // False for the selected tab as well, so code that asks this treats all tabs alike, and choosing
  // a tab does not change sizes or offsets that depend on it. Drawing that must mark the selection
  // has to find it another way.
  Boolean IsMainTab(Integer visibleIndex) override { return false; }
  Integer CalculateTabNormalWidth(TcxTab* tab) override;
  // No lower limit of its own, so the content decides the height.
  Integer GetMinTabNormalHeight() override { return 0; }
  Integer GetTabContentHeight() override;
  Integer GetImageTextDistance(Integer visibleIndex) override { return 3; }
  Integer GetMinTabNormalWidth(Integer visibleIndex) override { return GetTabExtraWidth(visibleIndex); }
  Integer GetTabExtraWidth(Integer visibleIndex) override;
  void GetImageWithTextContentOffsets(Integer visibleIndex, Integer (&offsets)[4]) override;
  void GetTextContentOffsets(Integer visibleIndex, Integer (&offsets)[4]) override;
  void GetTabTextWOffset(Integer visibleIndex, Integer& offset1, Integer& offset2) override;
  // Forwards to the virtual method, which lets OneNote override GetTabTextWOffset alone and still
  // have both kinds of text placed alike.
  void GetTabCutTextWOffset(Integer visibleIndex, Integer& offset1, Integer& offset2) override {
    GetTabTextWOffset(visibleIndex, offset1, offset2);
  }
  void GetTabsNormalDistance(Integer& along, Integer& across) override;
  TcxPCMargins GetTabsAreaExtension() override;
  TcxPCMargins GetTabsContainerOffsets() override;
  Integer GetFrameWidth() override { return 1; }
  TColor GetClientColor() override;
  TcxPCMargins GetPageClientRectOffset() override;
  TColor GetTabBodyColor(Integer visibleIndex) override;
  TcxRegion* GetTabClipRegion(Integer visibleIndex) override;
  // With slanted ends a tab's full rect takes in corners that lie outside its shape and may belong
  // to a neighbour, so testing the rect would pick the wrong tab there.
  Boolean IsPointOverTab(Integer visibleIndex, Integer x, Integer y) override;
  void PrepareLayout() override;
  Integer GetButtonsDistance(TcxPCNavigatorButton button, TcxPCNavigatorButton nextButton) override;
  Integer GetButtonsRegionFromTabsOffset() override { return 1; }
  Integer GetButtonsRegionHOffset() override;
  Integer GetButtonsRegionWOffset() override;
  Integer GetButtonHeight() override { return 17; }
  Integer GetButtonWidth(TcxPCNavigatorButton button) override;
  TColor GetButtonColor(TcxPCNavigatorButtonState state) override;
  TColor GetButtonGlyphColor(TcxPCNavigatorButtonState state) override;
  TcxPCButtonGlyphInfo GetButtonGlyphInfo(TcxPCNavigatorButton button) override;
  void DrawButtonFrame(TRect& rect, TcxPCNavigatorButtonState state) override;
  void PaintPageClientArea() override;
  void PaintFrame() override;
  void PaintTabs() override;
  void DrawTab(TcxTab* tab, Integer visibleIndex) override;
  void FillTabBitmapBackground(TcxBitmap* bitmap, const TRect& rect, Integer visibleIndex) override;
  void InvalidateTabRect(Integer visibleIndex) override;

  // ---- New operations ----
  virtual Boolean GradientForHotMainTab() { return false; }
  virtual void DrawTabBackground(TcxCanvas* canvas, const TRect& rect, Boolean reversed, Boolean horizontal,
                                 Integer visibleIndex);
  virtual void DrawTabPageJoint(Integer visibleIndex);
  virtual void GetTabGradientColors(Integer visibleIndex, TColor& first, TColor& second);
  virtual Integer GetMinTabExtraWidth();
  virtual TColor GetBorderColor() { return clBtnShadow; }
  virtual TcxTabSlantPositions GetSlantPositions();
  virtual void GetImageWithBorderSize(Integer& width, Integer& height);
  // Works the value out anew, while GetCutValue returns the stored one. The two can differ after a
  // font or size change until the stored value is brought up to date.
  virtual Integer CalculateCutValue();
  // A new region of the tab's outline (owned by the caller). It depends on nothing but the tab's
  // full rect and side, `drawing`, and the control's slants and rotation: TabRegion keeps it while
  // those stay the same.
  virtual TcxRegion* GetTabRegion(Integer visibleIndex, Boolean drawing);
  virtual void DrawTabShapeOutline(Integer visibleIndex, const TRect& rect);
  virtual void DrawTabHighlightBand(Integer visibleIndex);

  Integer GetCutValue() const { return FCutValue; }

 protected:
  // The outline polygon of a tab (transformed to its side).
  TPoints GetTabOutlinePoints(Integer visibleIndex, const TRect& rect);
  // The main tab's strip one pixel towards the page.
  TRect GetPageJointRect(Integer visibleIndex);
  // GetTabRegion's region, kept by the painter (neither to be freed nor changed): painting a tab
  // and every hit test ask for the same regions many times, and each is built row by row.
  TcxRegion* TabRegion(Integer visibleIndex, Boolean drawing);

  // Starts at 0, so it must be set before tabs are measured. A OneNote width taken too early would
  // use a minimum extra width of 0 + 4 = 4, too little for the slant.
  Integer FCutValue = 0;

 private:
  // TabRegion's regions by the tab's full rect, side and `drawing`, for the slants and rotation
  // they were built with: a click that selects a tab in another row lays the tabs out again, and
  // selecting back brings the earlier rects back.
  std::map<std::array<Integer, 6>, std::unique_ptr<TcxRegion, orv::FreeDeleter>> FTabRegions;
  // The six numbers of the map's key cover just the rect's four edges, the side and `drawing`. The
  // slants and rotation are therefore remembered here, and once they differ the stored regions
  // can't be used any more, or tabs would be clipped and hit tested with their former shape.
  std::array<Int64, 3> FTabRegionsShape{};
};

class TcxPCOneNotePainter : public TcxPCSlantedPainter {
  ORV_CLASS(TcxPCOneNotePainter, TcxPCSlantedPainter)
 public:
  explicit TcxPCOneNotePainter(TcxCustomTabControl* tabControl) : TcxPCSlantedPainter(tabControl) {}
  TcxPCStyleID GetStyleID() const override { return 10; }
  AnsiString GetStyleName() const override { return "OneNote"; }
  Boolean AllowRotate() const override { return false; }

  Boolean GradientForHotMainTab() override { return true; }
  void DrawTabPageJoint(Integer visibleIndex) override;
  // Reads the stored cut value, so the value has to be current. With a cut of 21 the result is 25,
  // the slant plus 4 pixels.
  Integer GetMinTabExtraWidth() override { return FCutValue + 4; }
  TColor GetBorderColor() override { return OneNoteSchemeColor(1); }
  // Fixed to the left end, whatever slants are set on the control.
  TcxTabSlantPositions GetSlantPositions() override { return {spLeft}; }
  // The slant grows with the height: 19 gives a cut of 21. The height must not in turn depend on
  // the cut value, or the two would call for each other.
  Integer CalculateCutValue() override { return CalculateTabNormalHeight() + 2; }
  // TabRegion keeps what this returns, so the override is bound by the rule of the base method:
  // the outline may not depend on, say, whether the tab is selected or hot, or an outdated region
  // would stay in use. It must also be a new region at each call, since the map frees the ones it
  // holds.
  TcxRegion* GetTabRegion(Integer visibleIndex, Boolean drawing) override;
  void DrawTabShapeOutline(Integer visibleIndex, const TRect& rect) override;
  void InvalidateTabRect(Integer visibleIndex) override;
  // Empty, so the band of the Slanted style is left out while the rest of the inherited drawing
  // stays usable.
  void DrawTabHighlightBand(Integer visibleIndex) override {}
  void GetImageWithTextContentOffsets(Integer visibleIndex, Integer (&offsets)[4]) override;
  void GetTextContentOffsets(Integer visibleIndex, Integer (&offsets)[4]) override;
  void GetTabTextWOffset(Integer visibleIndex, Integer& offset1, Integer& offset2) override;
  void GetTabsNormalDistance(Integer& along, Integer& across) override;
  TcxPCMargins GetTabsAreaExtension() override;
  TcxPCMargins GetTabsContainerOffsets() override;
  Integer GetButtonsRegionHOffset() override;

 private:
  TColor OutsideColor(Integer x, Integer y);
};
