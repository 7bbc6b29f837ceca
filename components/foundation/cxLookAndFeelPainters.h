// The look-and-feel painters: every component draws its frames, buttons, check marks, headers,
// footers, scroll-bar parts and the like through one of them and asks it for the matching
// metrics and default colours.
//
// A painter holds no state. Each painter class has exactly one instance, made on first use and
// never freed, whose virtual const operations are the class's operations; components keep a
// class reference (TcxCustomLookAndFeelPainterClass) and call through it:
//
//   TcxCustomLookAndFeelPainterClass painter = lookAndFeel->CurrentPainter();
//   painter->DrawPushButton(canvas, bounds, caption, cxbsHot);
//   if (painter == TcxOffice11LookAndFeelPainter::StaticClass()) ...
//
// Operations reach each other through the same virtual table, so an override changes every
// composite drawing that uses it; where one painter draws with another painter's operation it
// calls that painter's class explicitly (TcxStandardLookAndFeelPainter::Class()->...).
//
// The unit also keeps the images the painters share: the row indicator glyphs, the two 8 x 8
// scroll-bar page brushes, the check-box glyph size and the radio-button images.
#pragma once

#include <vector>

#include "components/foundation/cxGraphics.h"
#include "components/foundation/dxThemeManager.h"
#include "platform/drawing/GdiTypes.h"
#include "platform/runtime/DateTime.h"
#include "platform/runtime/Object.h"
#include "platform/runtime/Sets.h"
#include "platform/runtime/Types.h"

// Gives components one virtual interface for drawing and measuring their parts, with five looks
// behind it. The base class supplies default colours, composite drawings and argument-reordering
// overloads, and leaves many frames as empty operations with a border width of 0. The standard,
// flat and ultra-flat looks fill those in, Office 11 refines ultra-flat, and the themed look
// refines standard. A call goes from the class reference into a virtual operation and often on
// into others, so a metric and the drawing it measures have to change together. The skin registry
// and the shared image caches come last.
class TFont;
class TBitmap;
class TCustomImageList;
class TcxImageList;
class TcxCustomLookAndFeelPainter;
struct TcxViewParams;

// ---- Value types ----------------------------------------------------------------------------

enum TcxButtonState { cxbsDefault, cxbsNormal, cxbsHot, cxbsPressed, cxbsDisabled };
// Three values, while DrawCheckBox and DrawCheckMark take a Boolean; the grayed state can be
// passed only through DrawCheckBoxWithState.
enum TcxCheckBoxState { cbsUnchecked, cbsChecked, cbsGrayed };
// The side of a group box's frame that carries its caption; cpNone centres it over the frame.
enum TcxCaptionPosition { cpTop, cpBottom, cpLeft, cpRight, cpNone };
// The sides of a header cell that touch another cell.
enum TcxNeighbor { nLeft, nTop, nRight, nBottom };
using TcxNeighbors = orv::Set<TcxNeighbor>;
enum TcxArrowDirection { adUp, adDown, adLeft, adRight };
// The names are those of a vertical bar, but horizontal bars use them too: the isHorizontal
// argument that travels with a part says which way up and down run. ScrollBarArrowDirection joins
// the two into an arrow direction.
enum TcxScrollBarPart {
  sbpNone, sbpLineUp, sbpLineDown, sbpThumbnail, sbpPageUp, sbpPageDown
};
// The order matches the horizontal values used as integers: near edge 0, far edge 1, centre 2.
// Centre is therefore last and not in the middle, so the values can't be compared as positions.
enum TcxAlignmentVert { vaTop, vaBottom, vaCenter };
// The numbers differ from the style ids. Office 11 is 3 here but 4 as a style id, and style id 3
// is the themed look, so a cast would turn themed into Office 11. LookAndFeelStyleToKind does the
// conversion.
enum TcxLookAndFeelKind { lfFlat, lfStandard, lfUltraFlat, lfOffice11 };
// Row indicator glyphs; a kind may carry the flag 0x80, which the glyph drawing ignores.
enum TcxIndicatorKind { ikNone, ikArrow, ikEdit, ikInsert, ikMultiDot, ikMultiArrow, ikFilter };
// DrawPushButton: a push button or a tool-bar button (themed drawing only).
enum TcxButtonKind { cxbkPushButton, cxbkToolBarButton };

// Painter style ids (StyleId).
inline constexpr Integer cxPainterStyleFlat = 0;
inline constexpr Integer cxPainterStyleStandard = 1;
inline constexpr Integer cxPainterStyleUltraFlat = 2;
// The one style id without a kind of its own: LookAndFeelStyleToKind maps it to lfStandard, which
// fits the themed painter's descent from the standard one.
inline constexpr Integer cxPainterStyleThemed = 3;
inline constexpr Integer cxPainterStyleOffice11 = 4;

// A background painted by the component itself: true when the handler painted it.
using TcxDrawBackgroundEvent = orv::Event<Boolean(TcxCanvas* canvas, const TRect& bounds)>;

// Horizontal alignments are the platform's TAlignment values (taLeftJustify 0, taRightJustify
// 1, taCenter 2), passed as integers so that this header needs neither of the units that
// declare the enumeration.
using TcxAlignmentHorz = Integer;

// Style id 0 flat, 2 ultra-flat, 4 Office 11; every other id (standard, themed) is standard.
TcxLookAndFeelKind LookAndFeelStyleToKind(Integer styleId);

namespace orv {
// The one instance of a painter class.
template <class T>
const T& PainterInstance();
}  // namespace orv

// ---- Class reference ------------------------------------------------------------------------

// "class of TcxCustomLookAndFeelPainter": names a painter class and reaches its operations.
class TcxCustomLookAndFeelPainterClass {
 public:
  // An empty reference that names no painter. The in-class initialiser of FPainter sets it to
  // null, so a default-made reference equals one made from nullptr.
  constexpr TcxCustomLookAndFeelPainterClass() = default;
  // Takes a literal nullptr by exact match. Without it nullptr could convert to both the painter
  // pointer and the class argument, and the compiler could not choose between them.
  constexpr TcxCustomLookAndFeelPainterClass(std::nullptr_t) {}
  // Implicit on purpose, so that a painter pointer can be passed or returned wherever a class
  // reference is wanted. It does no lookup and needs no registration, unlike the constructor from
  // a TClass.
  constexpr TcxCustomLookAndFeelPainterClass(const TcxCustomLookAndFeelPainter* painter)
      : FPainter(painter) {}
  // The painter of a registered painter class (nullptr gives none); EInvalidOperation for a
  // class that is no registered painter.
  TcxCustomLookAndFeelPainterClass(TClass painterClass);

  // Hands out the pointer as it is, without a null test. An empty reference has to be ruled out
  // with the bool conversion before an operation is called through it.
  const TcxCustomLookAndFeelPainter* operator->() const { return FPainter; }
  // The same pointer as the arrow operator yields, for code that has to store or pass it. Null for
  // an empty reference; the caller doesn't own the painter.
  const TcxCustomLookAndFeelPainter* Get() const { return FPainter; }
  // Explicit, so a reference works in conditions but doesn't slip into arithmetic or into
  // comparisons as a 0 or 1.
  explicit operator bool() const { return FPainter != nullptr; }
  // The way back from a painter to its class, the reverse of the constructor that looks a painter
  // up by its class.
  TClass ClassType() const;
  // Lets a reference be passed where the runtime wants a plain class value. Together with the
  // constructor from TClass this makes the two forms convertible in both directions.
  operator TClass() const { return ClassType(); }
  // Tests descent, where the equality operators test for the exact class. For a reference to the
  // Office 11 painter, comparing with the ultra-flat class gives false although Office 11 derives
  // from it, so code that means a family of looks has to ask this.
  bool InheritsFrom(TClass other) const;

  // Comparing addresses is enough because a painter class has one instance. A second instance of
  // the same class would break this: two references to one look would compare unequal. Two empty
  // references are equal.
  friend bool operator==(TcxCustomLookAndFeelPainterClass a, TcxCustomLookAndFeelPainterClass b) {
    return a.FPainter == b.FPainter;
  }
  // An exact match for comparing with a TClass, so neither side needs a conversion. It compares
  // classes and does not look up a painter, so an unregistered class on the right simply compares
  // as different instead of raising an exception.
  friend bool operator==(TcxCustomLookAndFeelPainterClass a, TClass b) {
    return a.ClassType() == b;
  }

 private:
  // Not owned. Painters are never freed, so references can be copied, kept in fields and outlive
  // the component they came from without any release step.
  const TcxCustomLookAndFeelPainter* FPainter = nullptr;
};

// Makes a painter class known to the class-reference lookup (the unit's own classes are known
// from the start).
void RegisterLookAndFeelPainter(const TcxCustomLookAndFeelPainter* painter);

// ---- The base painter -------------------------------------------------------------------------

class TcxCustomLookAndFeelPainter : public TObject {
  ORV_CLASS(TcxCustomLookAndFeelPainter, TObject)
 public:
  // Static, so the class name written in the call decides which painter comes back, not the object
  // it is called on. Each painter class declares its own; a new painter without one would inherit
  // its parent's and silently name the parent's look.
  static TcxCustomLookAndFeelPainterClass Class();

  // ---- Shared helpers ----
  // Not transparent: the colour (the bitmap is ignored); transparent: the bitmap tiled, or
  // nothing without one.
  virtual void FillBackground(TcxCanvas* canvas, const TRect& rect, Boolean transparent,
                              TColor backgroundColor, TBitmap* bitmap) const;
  virtual void DrawDropDownArrowGlyph(TcxCanvas* canvas, const TRect& rect, TColor color) const;
  // The area and the text rectangle come separately, so the caller settles how far the text keeps
  // from borders and glyphs. An empty event leaves the background to the painter. isFooter lets an
  // override, such as the one in the Office 11 painter, tell footer cells from the rest.
  virtual void DrawContentAndText(TcxCanvas* canvas, const TRect& bounds, const TRect& textRect,
                                  TcxButtonState state, TcxAlignmentHorz alignmentHorz,
                                  TcxAlignmentVert alignmentVert, Boolean multiLine,
                                  Boolean showEndEllipsis, const AnsiString& text, TFont* font,
                                  TColor textColor, TColor backgroundColor,
                                  TcxDrawBackgroundEvent onDrawBackground, Boolean isFooter) const;
  // Replaced as a whole by the ultra-flat painter, and so also in force for Office 11, which
  // inherits that version. The borders set names the sides concerned.
  virtual void DrawFooterSeparatorAndBorder(TcxCanvas* canvas, const TRect& rect,
                                            TcxBorders borders) const;
  // Neither this nor the text area below is overridden by a painter declared here. Looks differ in
  // the footer metrics instead: the border widths and the cell indent.
  virtual TRect FooterCellContentBounds(const TRect& rect) const;
  virtual TRect FooterCellTextAreaBounds(const TRect& rect) const;

  // ---- Identity ----
  virtual Integer StyleId() const { return cxPainterStyleStandard; }
  // Not the same question as whether the look is themed. The Office 11 painter answers true at all
  // times, while the themed painter works its answer out when asked. To recognise the themed look,
  // compare StyleId or the class.
  virtual Boolean UsesVisualStyles() const { return false; }

  // ---- Default colours ----
  virtual TColor DefaultContentColor() const { return clWindow; }
  // Even and odd rows both fall back to DefaultContentColor, so overriding that one changes the
  // plain and the striped background together. Overriding just one of the pair gives alternating
  // rows.
  virtual TColor DefaultContentEvenColor() const { return DefaultContentColor(); }
  virtual TColor DefaultContentOddColor() const { return DefaultContentColor(); }
  virtual TColor DefaultContentTextColor() const { return clWindowText; }
  // Colour states: 0 enabled, 1 disabled, 2 unfocused, 3 read-only.
  virtual TColor DefaultEditorBackgroundColor(Boolean isDisabled) const {
    return DefaultEditorBackgroundColorByState(isDisabled ? 1 : 0);
  }
  // The form with a number reaches all four states; the Boolean form above can pass just 0 and 1,
  // so unfocused and read-only have to be asked for here. The answer clDefault marks that the
  // painter names no colour, and it isn't a colour to paint with.
  virtual TColor DefaultEditorBackgroundColorByState(Integer colorState) const { return clDefault; }
  // Forwards to the form with a state number, so a painter that wants its own editor text colours
  // overrides DefaultEditorTextColorByState and gets both forms right.
  virtual TColor DefaultEditorTextColor(Boolean isDisabled) const {
    return DefaultEditorTextColorByState(isDisabled ? 1 : 0);
  }
  virtual TColor DefaultEditorTextColorByState(Integer colorState) const { return clDefault; }
  virtual TColor DefaultFilterBoxColor() const { return clBtnShadow; }
  virtual TColor DefaultFilterBoxTextColor() const { return clBtnHighlight; }
  virtual TColor DefaultDetailFrameColor() const { return clBtnText; }
  virtual TColor DefaultFooterColor() const { return clBtnFace; }
  virtual TColor DefaultFooterTextColor() const { return clBtnText; }
  virtual TColor DefaultGridDetailsSiteColor() const { return clBtnFace; }
  virtual TColor DefaultGridLineColor() const { return clBtnShadow; }
  virtual TColor DefaultGroupByBoxColor() const { return clBtnShadow; }
  virtual TColor DefaultGroupByBoxTextColor() const { return clBtnFace; }
  virtual TColor DefaultGroupColor() const { return clBtnFace; }
  virtual TColor DefaultGroupTextColor() const { return clBtnText; }
  virtual TColor DefaultColor28() const { return clBtnShadow; }
  virtual TColor DefaultColor29() const { return clBtnFace; }
  virtual TColor DefaultHeaderColor() const { return clBtnFace; }
  virtual TColor DefaultHeaderTextColor() const { return clBtnText; }
  virtual TColor DefaultHyperlinkTextColor() const { return clBlue; }
  virtual TColor DefaultInactiveColor() const { return clBtnFace; }
  virtual TColor DefaultInactiveTextColor() const { return clBtnText; }
  virtual TColor DefaultPreviewTextColor() const { return clBlue; }
  // Follows the grid line colour through the virtual call, so a painter that changes its grid
  // lines keeps its row separators in step without another override.
  virtual TColor DefaultRowSeparatorColor() const { return DefaultGridLineColor(); }
  virtual TColor DefaultSizeGripAreaColor() const { return clBtnFace; }
  // Goes through DefaultColor43, which is black. An override of DefaultColor43 therefore changes
  // both.
  virtual TColor DefaultColor38() const { return DefaultColor43(); }
  // Tied to the header background, as are DefaultColor41 and DefaultColor61. The Office 11 painter
  // overrides DefaultHeaderColor alone and thereby moves all three to its header background.
  virtual TColor DefaultColor39() const { return DefaultHeaderColor(); }
  virtual TColor DefaultColor40() const { return clDefault; }
  virtual TColor DefaultColor41() const { return DefaultHeaderColor(); }
  // Tied to the header text colour in the same way as DefaultColor62, so header-like areas keep a
  // readable pairing of text and background when a painter changes the header's colours.
  virtual TColor DefaultColor42() const { return DefaultHeaderTextColor(); }
  virtual TColor DefaultColor43() const { return clBlack; }
  virtual TColor DefaultCalendarContentColor() const;
  virtual TColor DefaultCalendarHeaderColor() const { return clBtnFace; }
  // The highlighted case is fixed to the system's highlight text colour; the other case follows
  // the painter's header text colour. The flag thus selects between a constant and an overridable
  // value.
  virtual TColor DefaultCalendarHeaderTextColor(Boolean isHighlighted) const {
    return isHighlighted ? clHighlightText : DefaultHeaderTextColor();
  }
  virtual TColor DefaultColor47() const { return clRed; }
  virtual TColor DefaultCalendarInactiveTextColor() const { return clGrayText; }
  virtual TColor DefaultCalendarSelectionColor() const { return clHighlight; }
  virtual TColor DefaultCalendarSelectionTextColor() const { return clHighlightText; }
  virtual TColor DefaultCalendarSeparatorColor() const { return clBtnShadow; }
  virtual TColor DefaultCalendarWeekNumbersColor() const { return clWindow; }
  virtual TColor DefaultCalendarTextColor() const { return clWindowText; }
  virtual TColor DefaultCalendarTodayFrameColor() const { return clMaroon; }
  virtual TColor DefaultCalendarTodayTextColor() const { return clNavy; }
  virtual TColor DefaultColor56() const { return clWindow; }
  virtual TColor DefaultColor57() const { return clWindowText; }
  // TColor keeps blue in the high byte and red in the low one, so this reads as red A1, green 9D,
  // blue 9D: a grey with a slight red cast. The ultra-flat, Office 11 and themed painters each
  // replace it.
  virtual TColor DefaultColor58() const { return TColor(0x9D9DA1); }
  virtual TColor DefaultColor59() const { return clBtnFace; }
  virtual TColor DefaultColor60() const { return clBtnFace; }
  virtual TColor DefaultColor61() const { return DefaultHeaderColor(); }
  virtual TColor DefaultColor62() const { return DefaultHeaderTextColor(); }
  // Red FF, green FF, blue D5: a pale yellow. The standard painter replaces it with clWindow, and
  // the themed painter, which derives from standard, has to state the same literal again to get it
  // back. Change the two literals together.
  virtual TColor DefaultColor63() const { return TColor(0xD5FFFF); }
  // Follows the selection text colour, so it changes along with an override of
  // DefaultSelectionTextColor.
  virtual TColor DefaultColor64() const { return DefaultSelectionTextColor(); }
  virtual TColor DefaultColor65() const { return clWindowText; }
  virtual TColor DefaultSelectionColor() const { return clHighlight; }
  virtual TColor DefaultSelectionTextColor() const { return clHighlightText; }
  virtual TColor DefaultColor68() const { return clBtnFace; }
  virtual TColor DefaultTabColor() const { return clBtnFace; }
  virtual TColor DefaultTabTextColor() const { return clBtnText; }
  virtual TColor DefaultColor71() const { return clBtnFace; }
  virtual TColor DefaultColor72() const { return clWhite; }
  virtual TColor DefaultColor73() const { return clBlack; }
  virtual TColor DefaultColor74() const { return clBtnFace; }
  virtual TColor DefaultColor75() const { return clBtnText; }
  virtual TColor DefaultColor76() const { return clWhite; }
  virtual TColor DefaultColor77() const { return clBlack; }
  virtual TColor DefaultColor78() const { return clBlack; }
  virtual TColor DefaultColor79() const { return clBlack; }
  virtual TColor DefaultColor80() const { return TColor(0xCFCFCF); }
  virtual TColor DefaultColor81() const { return clWhite; }
  virtual TColor DefaultColor82() const { return clBtnShadow; }
  // In TColor byte order this is red A6, green CA, blue F0, a light blue; read as a web-style
  // red-green-blue value it would come out as a light orange.
  virtual TColor DefaultColor83() const { return TColor(0xF0CAA6); }
  virtual TColor DefaultColor84() const { return clNavy; }
  virtual TColor DefaultColor85() const { return clBtnShadow; }
  virtual TColor DefaultColor86() const { return clBtnShadow; }

  // ---- Arrows ----
  // The three corners of an arrow: proportional arrows sit in the centred square of the rect;
  // size 0 takes a quarter of the extent across the arrow.
  static void ComputeArrowTriangle(const TRect& rect, TcxArrowDirection direction,
                                   Boolean proportional, Integer arrowSize, TPoint (&points)[3]);
  // Takes its colour from the caller, while DrawStateArrow below takes a button state in its
  // place. Use this one when the colour is already settled.
  virtual void DrawDirectionArrow(TcxCanvas* canvas, const TRect& rect, TcxArrowDirection direction,
                                  TColor color) const;
  // With drawBackground false the arrow goes onto whatever the caller has already painted. The
  // themed painter replaces this operation and the background one, but not DrawStateArrow. Repeat
  // the default value in overrides, since defaults of virtual functions are taken from the class
  // named in the call.
  virtual void DrawArrowButton(TcxCanvas* canvas, const TRect& rect, TcxButtonState state,
                               TcxArrowDirection direction, Boolean drawBackground = true) const;
  virtual void DrawArrowButtonBackground(TcxCanvas* canvas, const TRect& rect,
                                         TcxButtonState state) const;
  virtual void DrawStateArrow(TcxCanvas* canvas, const TRect& rect, TcxButtonState state,
                              TcxArrowDirection direction) const;

  // ---- Control border ----
  virtual Integer ControlBorderWidth() const { return 0; }
  // Empty to match the base width of 0. A painter that draws a border here also has to return its
  // thickness from ControlBorderWidth, because components set their content in by that number: 2
  // for standard, 1 for flat and ultra-flat.
  virtual void DrawControlBorder(TcxCanvas* canvas, const TRect& rect) const {}

  // ---- Buttons ----
  virtual TRect AdjustGroupButtonRect(const TRect& rect, Integer buttonCount,
                                      Integer buttonIndex) const {
    // The base look gives a grouped button its whole cell whatever its place in the group. The
    // themed painter overrides this, so callers should use the returned rectangle for drawing and
    // not the one they passed.
    return rect;
  }
  // The state matters because the default button can carry an extra frame: standard answers 3 for
  // cxbsDefault and 2 otherwise, flat 2 and 1. A call without a state measures the normal button.
  // C++ takes a default argument from the static type, so overrides repeat cxbsNormal to keep
  // direct calls and calls through the base alike.
  virtual Integer ButtonBorderWidth(TcxButtonState state = cxbsNormal) const { return 0; }
  virtual TColor ButtonFaceColor(TcxButtonState state) const { return clBtnFace; }
  // The canvas can be null: the overload that takes just a rectangle passes nullptr. An override
  // that measures with the canvas has to allow for that.
  virtual TRect ButtonFocusBounds(TcxCanvas* canvas, const TRect& rect) const;
  // Widths of the left, top, right and bottom sides.
  virtual TRect GroupButtonBorderWidths(Integer buttonCount, Integer buttonIndex) const;
  virtual Integer ButtonTextIndent() const { return 0; }
  // How far a pressed button's text moves. It is 1 in standard and flat, where the frame appears
  // to sink, and 0 in ultra-flat and themed, where the text stays in place.
  virtual Integer ButtonPressedTextShift() const { return 0; }
  // The colour argument is a wish of the caller; clDefault stands for none. An override repeats
  // that default so that a call without a colour means the same on each painter.
  virtual TColor ButtonGlyphColor(TcxButtonState state, TColor color = clDefault) const;
  // Translates the button's state into the one its glyph is drawn in. The base keeps the state;
  // ultra-flat answers cxbsNormal for each state, so there a disabled or pressed button's glyph is
  // asked for as a normal one and ButtonGlyphColor is left to tell them apart.
  virtual TcxButtonState ButtonGlyphState(TcxButtonState state) const { return state; }
  // clDefault for color or textColor means that the caller names none. An empty caption is valid,
  // and DrawNavigationBarButton uses it to get a bare button. The themed override repeats the
  // whole row of defaults; if they drift apart, the same short call draws differently depending on
  // the type it is made through.
  virtual void DrawPushButton(TcxCanvas* canvas, const TRect& rect, const AnsiString& caption,
                              TcxButtonState state, Boolean drawBorder = true,
                              TColor color = clDefault, TColor textColor = clDefault,
                              Boolean wordWrap = false,
                              TcxButtonKind buttonKind = cxbkPushButton) const;
  // The count and index say where the button sits in its row, which decides the sides it shares
  // with a neighbour. GroupButtonBorderWidths takes the same pair and has to agree on those sides.
  virtual void DrawGroupButton(TcxCanvas* canvas, const TRect& rect, TcxButtonState state,
                               Integer buttonCount, Integer buttonIndex, TColor frameColor) const;
  virtual void DrawButtonFrame(TcxCanvas* canvas, const TRect& rect, TcxButtonState state) const {}
  virtual void DrawGroupButtonFocusFrame(TcxCanvas* canvas, const TRect& rect, Boolean inplace,
                                         Boolean selected) const {}

  // ---- Expand buttons ----
  virtual void DrawExpandCollapseButton(TcxCanvas* canvas, const TRect& rect, Boolean expanded,
                                        TColor color = clDefault) const {}
  // An answer to the component about drawing order; it paints nothing. Office 11 and themed answer
  // false, so a component can't assume one order for all looks.
  virtual Boolean ExpandButtonDrawnFirst() const { return true; }
  virtual void DrawGroupExpandChevronButton(TcxCanvas* canvas, const TRect& rect,
                                            Boolean pointingUp, TcxButtonState state) const;
  // Draws at the size told by SmallPlusMinusButtonSize, a metric separate from that of the larger
  // expand button. The border colour has no default, whereas the other colour may be left at
  // clDefault.
  virtual void DrawSmallPlusMinusButton(TcxCanvas* canvas, const TRect& rect, Boolean expanded,
                                        TColor borderColor, TColor color = clDefault) const;
  // Zero goes with the empty DrawExpandCollapseButton of this class: no glyph and no room for one.
  // A painter that overrides the drawing overrides the size with it, as standard does with 12 and
  // flat with 11.
  virtual Integer ExpandCollapseButtonSize() const { return 0; }
  virtual Integer GroupExpandChevronButtonSize() const { return 15; }
  virtual Boolean SupportsButtonHotTrack() const { return false; }
  // The hit test belongs to the painter because the look decides where the button is. The themed
  // painter overrides this together with the drawing and the size, and the three have to stay in
  // agreement or clicks miss the visible button.
  virtual Boolean IsPointInGroupExpandChevronButton(const TRect& rect, const TPoint& point) const;
  // Independent of ExpandCollapseButtonSize here. The Office 11 painter joins the two, so there
  // both are 11.
  virtual Integer SmallPlusMinusButtonSize() const { return 9; }

  // ---- Check box and radio button ----
  virtual Integer CheckBoxBorderWidth() const { return 2; }
  virtual TColor CheckBoxColor(TcxButtonState state) const;
  virtual TSize CheckBoxSize() const;
  virtual void DrawCheckMark(TcxCanvas* canvas, const TRect& rect, TcxButtonState state,
                             Boolean checked, TColor markColor) const;
  // The base has no frame, so the check boxes it composes show one only on painters that override
  // this. CheckBoxBorderWidth is the room kept for that frame.
  virtual void DrawCheckBoxFrame(TcxCanvas* canvas, const TRect& rect, TcxButtonState state) const {}
  // A two-state entry point. The grayed look can't be asked for through the Boolean; use
  // DrawCheckBoxWithState for it.
  virtual void DrawCheckBox(TcxCanvas* canvas, const TRect& rect, TcxButtonState state,
                            Boolean checked) const;
  virtual void DrawCheckBoxWithState(TcxCanvas* canvas, const TRect& rect, TcxButtonState state,
                                     TcxCheckBoxState checkState) const;
  // Placed by its top-left point and not by a rectangle, because the glyph has a fixed size. A
  // caller that centres it asks RadioButtonGlyphSize first: a glyph 13 high in a row 20 high
  // starts (20 - 13) / 2 = 3 pixels down.
  virtual void DrawRadioButton(TcxCanvas* canvas, Integer x, Integer y, TcxButtonState state,
                               Boolean checked, Boolean focused, TColor backgroundColor,
                               Boolean isDesigning = false) const;
  virtual TSize RadioButtonGlyphSize() const;

  // ---- Label line ----
  virtual void DrawLabelLine(TcxCanvas* canvas, const TRect& rect, TColor shadowColor,
                             TColor highlightColor, Boolean isVertical) const;
  virtual Integer LabelLineHeight() const { return 2; }

  // ---- Headers ----
  virtual void DrawHeaderCell(TcxCanvas* canvas, const TRect& bounds, const TRect& textRect,
                              TcxNeighbors neighbors, TcxBorders borders, TcxButtonState state,
                              TcxAlignmentHorz alignmentHorz, TcxAlignmentVert alignmentVert,
                              Boolean multiLine, Boolean showEndEllipsis, const AnsiString& text,
                              TFont* font, TColor textColor, TColor backgroundColor,
                              TcxDrawBackgroundEvent onDrawBackground = {},
                              Boolean isLast = false, Boolean isGroup = false) const;
  // Has no isLast and isGroup flags, unlike DrawHeaderCell. Ultra-flat customises this operation,
  // while Office 11 and themed customise DrawHeaderCell, so a change to header drawing has to be
  // tried through both entry points.
  virtual void DrawHeaderCellEx(TcxCanvas* canvas, const TRect& bounds, const TRect& textRect,
                                TcxNeighbors neighbors, TcxBorders borders, TcxButtonState state,
                                TcxAlignmentHorz alignmentHorz, TcxAlignmentVert alignmentVert,
                                Boolean multiLine, Boolean showEndEllipsis, const AnsiString& text,
                                TFont* font, TColor textColor, TColor backgroundColor,
                                TcxDrawBackgroundEvent onDrawBackground = {}) const;
  // Empty here, in step with the base HeaderCellBorderWidth of 0. The neighbours tell an override
  // which sides touch another cell, so that a shared edge need not be drawn twice.
  virtual void DrawHeaderCellBorder(TcxCanvas* canvas, const TRect& rect, TcxNeighbors neighbors,
                                    TcxBorders borders) const {}
  // A separate step for the pressed look of a header cell. The themed painter overrides it with an
  // empty body, so there it adds nothing to the cell.
  virtual void DrawHeaderCellPressed(TcxCanvas* canvas, const TRect& rect) const;
  virtual void DrawHeaderSection(TcxCanvas* canvas, const TRect& bounds, const TRect& textRect,
                                 TcxNeighbors neighbors, TcxBorders borders, TcxButtonState state,
                                 TcxAlignmentHorz alignmentHorz, TcxAlignmentVert alignmentVert,
                                 Boolean multiLine, Boolean showEndEllipsis, const AnsiString& text,
                                 TFont* font, TColor textColor, TColor backgroundColor) const;
  // Takes the state and no neighbours, unlike the header cell border. The standard painter needs
  // the state, since its section border is thinner while pressed.
  virtual void DrawHeaderSectionBorder(TcxCanvas* canvas, const TRect& rect, TcxBorders borders,
                                       TcxButtonState state) const {}
  virtual void DrawHeaderSectionContent(TcxCanvas* canvas, const TRect& bounds,
                                        const TRect& textRect, TcxButtonState state,
                                        TcxAlignmentHorz alignmentHorz,
                                        TcxAlignmentVert alignmentVert, Boolean multiLine,
                                        Boolean showEndEllipsis, const AnsiString& text,
                                        TFont* font, TColor textColor,
                                        TColor backgroundColor) const;
  virtual void DrawHeaderSectionText(TcxCanvas* canvas, const TRect& textRect,
                                     TcxButtonState state, TcxAlignmentHorz alignmentHorz,
                                     TcxAlignmentVert alignmentVert, Boolean multiLine,
                                     Boolean showEndEllipsis, const AnsiString& text, TFont* font,
                                     TColor textColor) const;
  virtual void DrawHeaderSeparatorLine(TcxCanvas* canvas, const TRect& bounds, Integer indent,
                                       TColor color, const TcxViewParams& viewParams) const;
  // Empty, and SortArrowSize is {0, 0} to match, so the base look shows no sort arrow. A painter
  // that overrides one has to override the other.
  virtual void DrawSortArrow(TcxCanvas* canvas, const TRect& rect, Boolean ascending) const {}
  // The sides a header cell draws. The base answers all sides whatever the neighbours; ultra-flat
  // narrows it by neighbour, and Office 11, although derived from ultra-flat, goes back to all
  // sides.
  virtual TcxBorders HeaderCellBorders(TcxNeighbors neighbors) const { return cxBordersAll; }
  virtual Integer HeaderCellBorderWidth() const { return 0; }
  virtual TRect HeaderCellExtendedBounds(const TRect& rect, TcxNeighbors neighbors,
                                         TcxBorders borders) const;
  virtual TRect HeaderCellContentBounds(const TRect& rect, TcxBorders borders) const;
  virtual Boolean GroupByBoxItemsDrawnFirst() const { return true; }
  // The text plus a border at top and bottom plus 4 pixels of space. A text height of 13 gives 13
  // + 0 + 4 = 17 on the base and 13 + 2 + 4 = 19 on a painter with a border of 1. An override of
  // HeaderCellBorderWidth is picked up by itself.
  virtual Integer HeaderCellHeight(Integer textHeight) const {
    return textHeight + 2 * HeaderCellBorderWidth() + 4;
  }
  virtual Integer HeaderSectionBorderWidth(TcxButtonState state) const { return 1; }
  virtual TRect HeaderSectionTextBounds(const TRect& rect, TcxButtonState state) const;
  // Overridden by the themed painter, while the text bounds above are not overridden by any
  // painter declared here. The state is passed because the border to take off can depend on it.
  virtual TRect HeaderSectionContentBounds(const TRect& rect, TcxButtonState state) const;
  // Needs the font and the borders as well as the text, as the answer is the room for a cell and
  // not just for the string.
  virtual Integer HeaderCellTextWidth(TcxCanvas* canvas, TcxBorders borders, const AnsiString& text,
                                      TFont* font) const;
  virtual Boolean SupportsHeaderHotTrack() const { return false; }
  // The room to reserve for the arrow, not the arrow itself: a fixed 16 pixels across and as high
  // as the glyph. With the standard arrow of 8 x 7 this gives 16 x 7, with ultra-flat's 7 x 8 it
  // gives 16 x 8. The base height is 0.
  virtual TPoint SortArrowAreaSize() const { return {16, SortArrowSize().Y}; }
  virtual TPoint SortArrowSize() const { return {0, 0}; }
  // A hook of its own, so that a painter can change the group-by box without touching other
  // backgrounds. The base hands its arguments on unchanged.
  virtual void DrawGroupByBoxBackground(TcxCanvas* canvas, const TRect& rect, Boolean transparent,
                                        TColor backgroundColor, TBitmap* bitmap) const {
    FillBackground(canvas, rect, transparent, backgroundColor, bitmap);
  }
  virtual Boolean HeaderItemsDrawnFirst() const { return true; }

  // Follows DefaultColor28. In the Office 11 painter that leads on to DefaultGroupByBoxColor, so
  // one override there reaches three colours.
  virtual TColor DefaultColor151() const { return DefaultColor28(); }
  virtual TColor DefaultColor152() const { return DefaultColor29(); }

  // ---- Footer ----
  virtual TcxBorders FooterBorders() const { return cxBordersAll; }
  // Zero fits the empty DrawFooterFrame of this class. The cell border width and cell indent below
  // are metrics of their own, and a painter overrides them separately: ultra-flat uses 1, 1 and 2.
  virtual Integer FooterBorderWidth() const { return 0; }
  virtual Integer FooterCellBorderWidth() const { return 0; }
  virtual Integer FooterCellIndent() const { return 0; }
  // Tells the component whether footer cells come first. The themed painter answers false, so the
  // order has to be taken from the painter and not fixed in the component.
  virtual Boolean FooterCellsDrawnFirst() const { return true; }
  // Replaced by Office 11 with its border line colour. The thickness that goes with it is
  // FooterSeparatorSize, 1 for each painter declared here.
  virtual TColor DefaultFooterSeparatorColor() const { return clBtnShadow; }
  virtual Integer FooterSeparatorSize() const { return 1; }
  virtual void DrawFooterCell(TcxCanvas* canvas, const TRect& bounds, TcxAlignmentHorz alignmentHorz,
                              TcxAlignmentVert alignmentVert, Boolean multiLine,
                              const AnsiString& text, TFont* font, TColor textColor,
                              TColor backgroundColor,
                              TcxDrawBackgroundEvent onDrawBackground = {}) const;
  // Lacks the frame step of a footer cell: the frame has an operation of its own,
  // DrawFooterCellFrame. The themed painter overrides the whole cell, DrawFooterCell, and not this
  // part.
  virtual void DrawFooterCellContent(TcxCanvas* canvas, const TRect& bounds,
                                     TcxAlignmentHorz alignmentHorz, TcxAlignmentVert alignmentVert,
                                     Boolean multiLine, const AnsiString& text, TFont* font,
                                     TColor textColor, TColor backgroundColor,
                                     TcxDrawBackgroundEvent onDrawBackground = {}) const;
  virtual void DrawFooterFrame(TcxCanvas* canvas, const TRect& rect) const {}
  virtual void DrawFooterCellFrame(TcxCanvas* canvas, const TRect& rect) const {}
  virtual void DrawFooterArea(TcxCanvas* canvas, const TRect& rect,
                              const TcxViewParams& viewParams) const;
  virtual void DrawFooterSeparator(TcxCanvas* canvas, const TRect& rect) const;

  // ---- Filter box and popups ----
  virtual void DrawFilterActivateButton(TcxCanvas* canvas, const TRect& rect, TcxButtonState state,
                                        Boolean checked) const {
    // The filter's on/off button is just a check box, and the virtual call gives it the look's own
    // frame and mark. FilterCheckBoxSize, not CheckBoxSize, is the metric to lay it out with.
    DrawCheckBox(canvas, rect, state, checked);
  }
  virtual void DrawFilterBoxCloseButton(TcxCanvas* canvas, const TRect& rect,
                                        TcxButtonState state) const;
  // Empty in the base, though FilterDropDownArrowButtonSize still answers a width of 15.
  // isFilterActive lets a painter show that a column is being filtered.
  virtual void DrawFilterDropDownArrowButton(TcxCanvas* canvas, const TRect& rect,
                                             TcxButtonState state, Boolean isFilterActive) const {}
  virtual void DrawFilterBoxBackground(TcxCanvas* canvas, const TRect& rect, Boolean transparent,
                                       TColor backgroundColor, TBitmap* bitmap) const {
    // Follows the rule of FillBackground: with transparent set and no bitmap nothing is painted,
    // so whatever was there before stays visible.
    FillBackground(canvas, rect, transparent, backgroundColor, bitmap);
  }
  virtual TPoint FilterCheckBoxSize() const { return {13, 13}; }
  virtual TPoint FilterBoxCloseButtonSize() const { return {16, 14}; }
  // A height of 0: as high as the space offered.
  virtual TPoint FilterDropDownArrowButtonSize() const { return {15, 0}; }
  virtual void FillWindowBackground(TcxCanvas* canvas, const TRect& rect) const {
    // Uses the system face colour directly and not one of the overridable default colours. A
    // painter that wants another window background overrides this operation.
    canvas->FillRectWithColor(rect, clBtnFace);
  }
  virtual Integer PopupFrameStyle() const { return 1; }

  // ---- Tabs (no component of this system draws tabs through the painters) ----
  virtual void DrawTabItem(TcxCanvas* canvas, const TRect& rect, TcxBorders borders,
                           const AnsiString& text, TcxButtonState state, Boolean isVertical,
                           TFont* font, TColor textColor, TColor backgroundColor,
                           Boolean showPrefix = false) const {}
  virtual void DrawTabItemFrame(TcxCanvas* canvas, const TRect& rect, Integer selectedSide,
                                TcxBorders borders, Boolean isVertical) const {}
  virtual void DrawTabsPane(TcxCanvas* canvas, const TRect& rect, TcxBorders borders,
                            Boolean isVertical) const {}
  // False in the base, matching the empty tab operations above. Ask this before drawing tabs; the
  // themed painter overrides it and can answer differently for vertical tabs.
  virtual Boolean IsTabDrawingSupported(Boolean isVertical) const { return false; }
  virtual Boolean SupportsTabHotTrack(Boolean isVertical) const { return false; }
  virtual Integer TabItemBorderWidth(Boolean isVertical) const { return 0; }

  // ---- Indicator ----
  virtual void DrawIndicatorCustomizationGlyph(TcxCanvas* canvas, const TRect& rect,
                                               TColor color) const;
  // The kind is an integer and not the enumeration because it may carry the extra flag bit. With
  // that bit, ikEdit arrives as 0x82; dropping 0x80 leaves 2, which is drawn from image 1 of the
  // indicator list.
  virtual void DrawIndicatorGlyph(TcxCanvas* canvas, const TRect& rect, Integer kind) const;
  // Background and glyph of an indicator cell in one call. The themed painter overrides this one
  // but not DrawIndicatorCellEx, so the two can look different under a theme.
  virtual void DrawIndicatorCell(TcxCanvas* canvas, const TRect& rect, Integer kind,
                                 TColor backgroundColor,
                                 TcxDrawBackgroundEvent onDrawBackground = {}) const;
  virtual void DrawIndicatorCellEx(TcxCanvas* canvas, const TRect& rect, Integer kind,
                                   TColor backgroundColor,
                                   TcxDrawBackgroundEvent onDrawBackground = {}) const;
  virtual Boolean IndicatorItemsDrawnFirst() const { return true; }

  // ---- Scroll bar and size grip ----
  virtual Integer ScrollBarMinThumbSize(Boolean isVertical) const { return 8; }
  virtual void DrawScrollBarBackground(TcxCanvas* canvas, const TRect& rect,
                                       Boolean isHorizontal) const {
    // The whole background is drawn as one page area in its normal state, so a painter gets it for
    // free by drawing sbpPageUp. On the base class itself nothing appears, since
    // DrawScrollBarElement is empty.
    DrawScrollBarElement(canvas, isHorizontal, rect, sbpPageUp, cxbsNormal);
  }
  // The single operation behind each part of a bar: arrow buttons, thumb and page areas. The four
  // painters that derive straight from another look or from the base for their own style override
  // it, and DrawScrollBarBackground relies on it.
  virtual void DrawScrollBarElement(TcxCanvas* canvas, Boolean isHorizontal, const TRect& rect,
                                    TcxScrollBarPart part, TcxButtonState state) const {}
  virtual TSize SizeGripExtent() const;
  virtual void DrawSizeGripArea(TcxCanvas* canvas, const TRect& rect, TColor backgroundColor) const;

  // ---- Calendar, clock and navigator ----
  // Draws the panel and moves the rect's sides in past the frame it drew.
  virtual void DrawCalendarDateTimePanel(TcxCanvas* canvas, TRect& rect) const;
  // Takes the control border unless overridden. Office 11 overrides both this and
  // DrawControlBorder, so there the two can differ.
  virtual void DrawBorder193(TcxCanvas* canvas, const TRect& rect) const {
    DrawControlBorder(canvas, rect);
  }
  // A month's caption: a header cell with the text centred and arrows (1 left, 2 right, 3
  // both) pointing out of its inner ends. `sideBorders` says which of the left and right sides
  // get a frame of their own (painters that frame the header).
  virtual void DrawCalendarMonthHeader(TcxCanvas* canvas, const TRect& rect, const AnsiString& text,
                                       TcxNeighbors neighbors, const TcxViewParams& viewParams,
                                       Integer arrows, TcxBorders sideBorders,
                                       TcxDrawBackgroundEvent onCustomDraw = {}) const;
  // The time editor's dial: twelve hour marks on the ellipse of the rect, the face filled with
  // the background colour, the hour, minute and second hands for the time.
  virtual void DrawClockFace(TcxCanvas* canvas, const TRect& rect, TDateTime time,
                             TColor backgroundColor) const;
  // The image of the list at the point (nothing without a list); `buttonIndex` and
  // `customImage` are for skin painters.
  virtual void DrawNavigatorButtonGlyph(TcxCanvas* canvas, TCustomImageList* imageList,
                                        Integer imageIndex, Integer buttonIndex,
                                        const TPoint& topLeft, Boolean enabled,
                                        Boolean customImage) const;
  // Says the painter has no glyph size of its own. None of the painters declared here overrides
  // it, so the size has to come from the image list.
  virtual TSize NavigatorButtonGlyphSize() const { return {0, 0}; }

  // ---- Navigation buttons, event progress and splitters (no component here uses them) ----
  virtual void DrawNavigationButtonWithArrow(TcxCanvas* canvas, const TRect& rect,
                                             Boolean isNextButton, TcxButtonState state) const;
  // Splits the button into two output rectangles; what arrowRect and textRect held before doesn't
  // matter to the caller afterwards. NavigationButtonSizes has the borders and arrow size that
  // such a split needs.
  virtual void CalculateNavigationButtonLayout(const TRect& rect, Boolean isNextButton,
                                               TRect& arrowRect, TRect& textRect) const;
  virtual void DrawEventProgress(TcxCanvas* canvas, const TRect& rect, const TRect& progressRect,
                                 const TcxViewParams& viewParams, Boolean transparent) const;
  // The text turned a quarter (clockwise, or counter-clockwise) inside the rect.
  virtual void DrawRotatedText(TcxCanvas* canvas, const TRect& rect, const AnsiString& text,
                               TFont* font, Boolean clockwise) const;
  virtual void DrawNavigationButtonArrow(TcxCanvas* canvas, const TRect& rect, Boolean isNextButton,
                                         TColor color) const;
  // A push button with an empty caption and otherwise default arguments, so border drawn and no
  // colours asked for. Ultra-flat, Office 11 and themed replace it.
  virtual void DrawNavigationBarButton(TcxCanvas* canvas, const TRect& rect,
                                       TcxButtonState state) const {
    DrawPushButton(canvas, rect, "", state);
  }
  virtual void DrawSplitterBorder(TcxCanvas* canvas, const TRect& rect,
                                  const TcxViewParams& viewParams, Boolean isHorizontal) const {}
  // A TRect used as four side widths, not as a rectangle: left, top, right and bottom are each 2.
  // Taken as a rectangle it would be empty, since 2 - 2 is 0, so don't ask it for a width or
  // height.
  virtual TRect EventProgressMargins() const { return {2, 2, 2, 2}; }
  // Follows the glyph colour of a normal button, so text and arrow match on painters that override
  // ButtonGlyphColor.
  virtual TColor NavigationButtonTextColor() const { return ButtonGlyphColor(cxbsNormal); }
  // The border widths around the arrow and text (left, top, right, bottom), whether the button
  // shows text, and the arrow's size.
  virtual void NavigationButtonSizes(Boolean isNextButton, TRect& borders, Boolean& hasText,
                                     TSize& arrowSize) const;
  virtual Integer BorderWidth202() const { return 1; }

  // ---- Editor buttons and borders (drawn by the editors themselves here) ----
  virtual void DrawEditButton(TcxCanvas* canvas, const TRect& rect, Integer buttonKind,
                              TcxButtonState state) const {}
  virtual Integer EditButtonTextIndent() const { return 0; }
  virtual TSize EditButtonExtent() const { return {0, 0}; }
  virtual TColor EditButtonCaptionColor() const { return clDefault; }
  // clDefault marks that no border colour is named; the editor then has to choose one itself. The
  // same holds for EditButtonCaptionColor.
  virtual TColor DefaultEditorBorderColor(Boolean isHighlighted) const { return clDefault; }

  // ---- Progress bar (the bar draws itself; these are the hooks) ----
  virtual void DrawProgressBarBorder(TcxCanvas* canvas, const TRect& rect, Boolean isVertical) const {}
  virtual void DrawProgressBarFill(TcxCanvas* canvas, const TRect& rect, Boolean isVertical) const {}
  virtual TRect ProgressBarBorderWidths(Boolean isVertical) const { return {}; }
  // Means the text outside the filled part. For the part that lies over the fill, call
  // ProgressBarTextColorByPart with true.
  virtual TColor ProgressBarTextColor() const { return ProgressBarTextColorByPart(false); }
  // Over the filled part the base answers clDefault, which means that no over-fill colour is
  // named. That is the case in which DrawProgressBarText inverts the text. Returning a real colour
  // there turns inversion off for that painter.
  virtual TColor ProgressBarTextColorByPart(Boolean isOverFilled) const {
    return isOverFilled ? clDefault : clWindowText;
  }
  // The bar's text: solid in one colour, or, over the filled part, inverted (or in the
  // over-fill colour where a painter names one). A vertical bar's text is turned by 270 degrees.
  virtual void DrawProgressBarText(TcxCanvas* canvas, Boolean isVertical, Boolean solidText,
                                   const AnsiString& text, const TRect& textRect,
                                   const TRect& barRect, const TRect& filledRect,
                                   TColor textColor) const;

  // ---- Group box and panel ----
  virtual void DrawGroupBoxContent(TcxCanvas* canvas, const TRect& rect, const TRect& rect2) const {}
  virtual void DrawGroupBoxCaption(TcxCanvas* canvas, const TRect& rect, TcxCaptionPosition captionPosition) const {}
  virtual void DrawGroupBoxBorder(TcxCanvas* canvas, const TRect& rect, TcxCaptionPosition captionPosition,
                                  TcxBorders borders) const {}
  // The one group-box operation here that is told whether the box is enabled. Standard, flat,
  // ultra-flat, Office 11 and themed override it, while the content, caption and border operations
  // above stay empty in them.
  virtual void DrawGroupBoxOutline(TcxCanvas* canvas, const TRect& rect, Boolean enabled,
                                   TcxCaptionPosition captionPosition, TcxBorders borders) const {}
  virtual TRect GroupBoxBorderWidths(Boolean hasCaption, TcxCaptionPosition captionPosition) const { return {}; }
  // A caption on a disabled box is grayed by clBtnShadow. Painters override this form; the
  // overload with a caption position ends up here as well.
  virtual TColor GroupBoxCaptionTextColor(Boolean enabled) const {
    return enabled ? clWindowText : clBtnShadow;
  }
  virtual Boolean IsGroupBoxPartTransparent(Integer part, TcxCaptionPosition captionPosition) const {
    return false;
  }
  // The control is the group box; these painters do not look at it.
  virtual void DrawGroupBoxBackground(TcxCanvas* canvas, TObject* control, const TRect& rect,
                                      TColor color1, TColor color2) const {
    // Passes the same rectangle twice, as there is no separate inner area. DrawGroupBoxContent is
    // empty in this class, so the base background leaves the surface untouched and both colours go
    // unused. Office 11 and themed override the background operation.
    DrawGroupBoxContent(canvas, rect, rect);
  }
  // The flag has no effect here: the panel is filled with the face colour either way.
  virtual void DrawPanelBackground(TcxCanvas* canvas, const TRect& rect, Boolean flag = false) const {
    canvas->FillRectWithColor(rect, clBtnFace);
  }
  virtual TRect GroupBoxCaptionOffsets(TcxCaptionPosition captionPosition) const { return {}; }

  // ---- Reserved elements (for skin painters; no component here draws them) ----
  virtual void DrawElement226(TcxCanvas* canvas, const TRect& rect) const {}
  virtual void DrawElement227(TcxCanvas* canvas, const TRect& rect, TcxCaptionPosition captionPosition) const {
    // Leads to the caption operation, which is empty in this class, so an override of
    // DrawGroupBoxCaption shows up here too.
    DrawGroupBoxCaption(canvas, rect, captionPosition);
  }
  virtual TColor DefaultColor230() const { return clDefault; }
  virtual void DrawElement231(TcxCanvas* canvas, const TRect& rect) const {}
  virtual void DrawElement232(TcxCanvas* canvas, const TRect& rect) const {}
  virtual TSize ElementSize233() const { return {0, 0}; }
  virtual TColor DefaultColor234() const { return clDefault; }
  virtual Integer Metric235() const { return 0; }
  virtual void DrawElement236(TcxCanvas* canvas, const TRect& rect) const {}
  virtual TSize ElementSize237() const { return {0, 0}; }
  virtual TColor DefaultColor238() const { return clBtnFace; }
  // Fills with DefaultColor238, so a painter can change just the colour or, as Office 11 does, the
  // whole drawing.
  virtual void DrawElement239(TcxCanvas* canvas, const TRect& rect) const {
    canvas->FillRectWithColor(rect, DefaultColor238());
  }
  // Side widths again, and not symmetrical: 2 at the left and top, 4 at the right and bottom.
  // Content that is set in by them sits up and left of the centre.
  virtual TRect Margins240() const { return {2, 2, 4, 4}; }
  virtual void DrawElement241(TcxCanvas* canvas, const TRect& rect) const {
    canvas->FillRectWithColor(rect, clBtnShadow);
  }
  // A frame in clWindowText (colour index 0) or clHighlight (1) with a clWindowText shadow two
  // pixels down and right, the inside filled with clWindow when asked.
  virtual void DrawElement242(TcxCanvas* canvas, const TRect& rect, Integer colorIndex,
                              Boolean fillInside) const;

  // ---- Calculator ----
  // The caption colour of a calculator button by the calculator's button kind (0 to 27).
  virtual TColor CalculatorButtonTextColor(Integer buttonKind) const;

  // ---- Names other subsystems use ----
  // The editors' clock: the face colour before the time.
  void DrawClockFace(TcxCanvas* canvas, const TRect& rect, TColor faceColor, TDateTime time) const {
    // Swaps the last two arguments and calls the virtual form. Overrides belong on the virtual
    // one; the overload picks up the result by itself. The types of the third and fourth argument
    // decide which form a call means.
    DrawClockFace(canvas, rect, time, faceColor);
  }
  // The editors' navigator: the glyph's rectangle instead of its top-left point.
  void DrawNavigatorButtonGlyph(TcxCanvas* canvas, TCustomImageList* imageList, Integer imageIndex,
                                Integer buttonIndex, const TRect& glyphRect, Boolean enabled,
                                Boolean customImage) const {
    // Just the top-left corner is used, so the right and bottom of the rectangle neither scale nor
    // clip the image.
    DrawNavigatorButtonGlyph(canvas, imageList, imageIndex, buttonIndex, glyphRect.TopLeft(),
                             enabled, customImage);
  }
  // The editors' progress bar: colour, filled part, bar and text rects, text, solid flag.
  void DrawProgressBarText(TcxCanvas* canvas, Boolean isVertical, TColor textColor,
                           const TRect& filledRect, const TRect& barRect, const TRect& textRect,
                           const AnsiString& text, Boolean solidText) const {
    // Puts the arguments in the virtual form's order. Three of them are rectangles of one type, so
    // a mix-up would still compile: this overload takes filled, bar, text, whereas the virtual one
    // takes text, bar, filled.
    DrawProgressBarText(canvas, isVertical, solidText, text, textRect, barRect, filledRect,
                        textColor);
  }
  // The editors' group box: the caption position comes along.
  TColor GroupBoxCaptionTextColor(Boolean enabled, TcxCaptionPosition captionPosition) const {
    // The caption position is dropped, as the colour doesn't depend on it. The virtual call still
    // reaches the override of the actual painter.
    return GroupBoxCaptionTextColor(enabled);
  }
  // The editors: the arrow with direction before state.
  void DrawStateArrow(TcxCanvas* canvas, const TRect& rect, TcxArrowDirection direction,
                      TcxButtonState state) const {
    // Direction and state change places. Both are distinct enumerations, so the order in the call
    // selects the right overload.
    DrawStateArrow(canvas, rect, state, direction);
  }
  // The editors: focus bounds of a rect without a canvas.
  TRect ButtonFocusBounds(const TRect& rect) const { return ButtonFocusBounds(nullptr, rect); }
  // The bars: the triangle with the size before the direction.
  static void ComputeArrowTriangle(const TRect& rect, TPoint (&points)[3], Integer arrowSize,
                                   TcxArrowDirection direction) {
    // Asks for a non-proportional arrow, so the given size counts. Passing size 0 asks for the
    // quarter of the extent described for the main form.
    ComputeArrowTriangle(rect, direction, false, arrowSize, points);
  }
  // The grid: background fills that tile the bitmap when one is given, else fill.
  void DrawFilterBoxBackground(TcxCanvas* canvas, const TRect& rect, TBitmap* bitmap,
                               TColor backgroundColor) const {
    // Whether a bitmap was given becomes the transparent flag. With a bitmap the box is tiled and
    // the colour has no effect; with nullptr the flag is false and the box is filled with the
    // colour. The case of transparent without a bitmap can't arise from here.
    DrawFilterBoxBackground(canvas, rect, bitmap != nullptr, backgroundColor, bitmap);
  }

 protected:
  // Only the unit makes painters.
  TcxCustomLookAndFeelPainter() = default;
  // Draws the text of a cell in the font and colour (nothing for an empty text).
  void DrawCellText(TcxCanvas* canvas, const TRect& textRect, TcxAlignmentHorz alignmentHorz,
                    TcxAlignmentVert alignmentVert, Boolean multiLine, Boolean showEndEllipsis,
                    const AnsiString& text, TFont* font, TColor textColor,
                    Boolean enabled = true) const;
  // The sort triangle outlined with two pen colours.
  void DrawSortTriangle(TcxCanvas* canvas, const TRect& rect, Boolean ascending, TColor color1,
                        TColor color2) const;
  // The plus or minus of the expand buttons.
  static void DrawPlusMinusCross(TcxCanvas* canvas, const TRect& rect, Boolean expanded,
                                 TColor color);
  // A page area of a scroll bar: the light brush bitmap, the dark one when pressed.
  static void DrawScrollBarPageArea(TcxCanvas* canvas, const TRect& rect, TcxButtonState state);
  // Turns a line button into an arrow direction, as the part names alone don't say which way a
  // horizontal bar's arrow points. Needs no painter state, hence static.
  static TcxArrowDirection ScrollBarArrowDirection(Boolean isHorizontal, TcxScrollBarPart part);

  // Lets the one place that makes instances call the protected constructor. Friendship isn't
  // inherited, so each painter class repeats this; a new class with a protected constructor and
  // without this line can't be instantiated by PainterInstance.
  template <class T>
  friend const T& orv::PainterInstance();
};

// ---- Standard and flat ----------------------------------------------------------------------

class TcxStandardLookAndFeelPainter : public TcxCustomLookAndFeelPainter {
  ORV_CLASS(TcxStandardLookAndFeelPainter, TcxCustomLookAndFeelPainter)
 public:
  static TcxCustomLookAndFeelPainterClass Class();

  Integer StyleId() const override { return cxPainterStyleStandard; }
  // Leaves the base's pale yellow for the window colour. The themed painter inherits from here and
  // undoes it with an override of its own.
  TColor DefaultColor63() const override { return clWindow; }
  Integer ControlBorderWidth() const override { return 2; }
  void DrawControlBorder(TcxCanvas* canvas, const TRect& rect) const override;
  Integer ButtonBorderWidth(TcxButtonState state = cxbsNormal) const override {
    // The default button has one pixel more for the additional frame around it. Its content is
    // therefore 2 pixels narrower and lower than that of a normal button: 69 against 71 in a width
    // of 75.
    return state == cxbsDefault ? 3 : 2;
  }
  Integer ButtonTextIndent() const override { return 1; }
  Integer ButtonPressedTextShift() const override { return 1; }
  void DrawButtonFrame(TcxCanvas* canvas, const TRect& rect, TcxButtonState state) const override;
  void DrawExpandCollapseButton(TcxCanvas* canvas, const TRect& rect, Boolean expanded,
                                TColor color = clDefault) const override;
  void DrawGroupExpandChevronButton(TcxCanvas* canvas, const TRect& rect, Boolean pointingUp,
                                    TcxButtonState state) const override;
  Integer ExpandCollapseButtonSize() const override { return 12; }
  Boolean SupportsButtonHotTrack() const override { return false; }
  void DrawCheckBoxFrame(TcxCanvas* canvas, const TRect& rect, TcxButtonState state) const override;
  void DrawHeaderCellBorder(TcxCanvas* canvas, const TRect& rect, TcxNeighbors neighbors,
                            TcxBorders borders) const override;
  void DrawHeaderSectionBorder(TcxCanvas* canvas, const TRect& rect, TcxBorders borders,
                               TcxButtonState state) const override;
  void DrawSortArrow(TcxCanvas* canvas, const TRect& rect, Boolean ascending) const override;
  Integer HeaderCellBorderWidth() const override { return 1; }
  Integer HeaderSectionBorderWidth(TcxButtonState state) const override {
    // The border is thinner while pressed. With the border off both sides, a section 100 wide
    // leaves 96 pixels for content, and 98 while pressed, so bounds worked out for one state can't
    // be reused for the other.
    return state == cxbsPressed ? 1 : 2;
  }
  TPoint SortArrowSize() const override { return {8, 7}; }
  Integer FooterBorderWidth() const override { return 1; }
  Integer FooterCellBorderWidth() const override { return 1; }
  Integer FooterCellIndent() const override { return 1; }
  void DrawFooterFrame(TcxCanvas* canvas, const TRect& rect) const override;
  void DrawFooterCellFrame(TcxCanvas* canvas, const TRect& rect) const override;
  void DrawFilterDropDownArrowButton(TcxCanvas* canvas, const TRect& rect, TcxButtonState state,
                                     Boolean isFilterActive) const override;
  void DrawTabsPane(TcxCanvas* canvas, const TRect& rect, TcxBorders borders,
                    Boolean isVertical) const override;
  Integer TabItemBorderWidth(Boolean isVertical) const override { return 1; }
  void DrawScrollBarElement(TcxCanvas* canvas, Boolean isHorizontal, const TRect& rect,
                            TcxScrollBarPart part, TcxButtonState state) const override;
  void DrawGroupBoxOutline(TcxCanvas* canvas, const TRect& rect, Boolean enabled,
                           TcxCaptionPosition captionPosition, TcxBorders borders) const override;
  // Standard, Office 11 and themed have their own month header; flat and ultra-flat use the base
  // version. sideBorders is of use to painters that frame the header.
  void DrawCalendarMonthHeader(TcxCanvas* canvas, const TRect& rect, const AnsiString& text,
                               TcxNeighbors neighbors, const TcxViewParams& viewParams,
                               Integer arrows, TcxBorders sideBorders,
                               TcxDrawBackgroundEvent onCustomDraw = {}) const override;
  void DrawSplitterBorder(TcxCanvas* canvas, const TRect& rect, const TcxViewParams& viewParams,
                          Boolean isHorizontal) const override;

 protected:
  // Protected and not private because the themed painter derives from this class and has to
  // construct it as its base.
  TcxStandardLookAndFeelPainter() = default;
  template <class T>
  friend const T& orv::PainterInstance();
};

// A sibling of the standard painter and not derived from it, so a change in the standard look
// doesn't reach flat. Metrics that it leaves out, such as the header section border of 1, come
// from the common base.
class TcxFlatLookAndFeelPainter : public TcxCustomLookAndFeelPainter {
  ORV_CLASS(TcxFlatLookAndFeelPainter, TcxCustomLookAndFeelPainter)
 public:
  static TcxCustomLookAndFeelPainterClass Class();

  Integer StyleId() const override { return cxPainterStyleFlat; }
  Integer ControlBorderWidth() const override { return 1; }
  void DrawControlBorder(TcxCanvas* canvas, const TRect& rect) const override;
  Integer ButtonBorderWidth(TcxButtonState state = cxbsNormal) const override {
    // One pixel less than standard in both cases: 2 for the default button and 1 for the others.
    return state == cxbsDefault ? 2 : 1;
  }
  Integer ButtonTextIndent() const override { return 1; }
  Integer ButtonPressedTextShift() const override { return 1; }
  void DrawButtonFrame(TcxCanvas* canvas, const TRect& rect, TcxButtonState state) const override;
  void DrawExpandCollapseButton(TcxCanvas* canvas, const TRect& rect, Boolean expanded,
                                TColor color = clDefault) const override;
  Integer ExpandCollapseButtonSize() const override { return 11; }
  Boolean SupportsButtonHotTrack() const override { return false; }
  void DrawCheckBoxFrame(TcxCanvas* canvas, const TRect& rect, TcxButtonState state) const override;
  void DrawHeaderCellBorder(TcxCanvas* canvas, const TRect& rect, TcxNeighbors neighbors,
                            TcxBorders borders) const override;
  void DrawHeaderSectionBorder(TcxCanvas* canvas, const TRect& rect, TcxBorders borders,
                               TcxButtonState state) const override;
  void DrawSortArrow(TcxCanvas* canvas, const TRect& rect, Boolean ascending) const override;
  Integer HeaderCellBorderWidth() const override { return 1; }
  TPoint SortArrowSize() const override { return {8, 7}; }
  Integer FooterBorderWidth() const override { return 1; }
  Integer FooterCellBorderWidth() const override { return 1; }
  Integer FooterCellIndent() const override { return 1; }
  void DrawFooterFrame(TcxCanvas* canvas, const TRect& rect) const override;
  void DrawFooterCellFrame(TcxCanvas* canvas, const TRect& rect) const override;
  void DrawFilterDropDownArrowButton(TcxCanvas* canvas, const TRect& rect, TcxButtonState state,
                                     Boolean isFilterActive) const override;
  void DrawTabsPane(TcxCanvas* canvas, const TRect& rect, TcxBorders borders,
                    Boolean isVertical) const override;
  Integer TabItemBorderWidth(Boolean isVertical) const override { return 1; }
  void DrawScrollBarElement(TcxCanvas* canvas, Boolean isHorizontal, const TRect& rect,
                            TcxScrollBarPart part, TcxButtonState state) const override;
  // Overrides the in-out operation, so the rectangle has to be moved in by exactly the frame drawn
  // here. A mismatch would let the content overlap the frame or leave a gap.
  void DrawCalendarDateTimePanel(TcxCanvas* canvas, TRect& rect) const override;
  void DrawGroupBoxOutline(TcxCanvas* canvas, const TRect& rect, Boolean enabled,
                           TcxCaptionPosition captionPosition, TcxBorders borders) const override;
  void DrawSplitterBorder(TcxCanvas* canvas, const TRect& rect, const TcxViewParams& viewParams,
                          Boolean isHorizontal) const override;

 protected:
  TcxFlatLookAndFeelPainter() = default;
  template <class T>
  friend const T& orv::PainterInstance();
};

// ---- Ultra-flat -----------------------------------------------------------------------------

class TcxUltraFlatLookAndFeelPainter : public TcxCustomLookAndFeelPainter {
  ORV_CLASS(TcxUltraFlatLookAndFeelPainter, TcxCustomLookAndFeelPainter)
 public:
  static TcxCustomLookAndFeelPainterClass Class();

  // New operations.
  virtual TColor ButtonBorderColor(TcxButtonState state) const {
    return state == cxbsNormal ? clBtnShadow : clHighlight;
  }
  // Kept as an operation so that a descendant can recolour the tab frame without redrawing it.
  // Office 11 does so with its border line colour.
  virtual TColor TabsFrameColor() const { return clBtnShadow; }
  virtual TColor DefaultColor246() const { return clBtnText; }
  virtual TColor SelectedButtonFrameColor() const { return clHighlight; }

  void DrawFooterSeparatorAndBorder(TcxCanvas* canvas, const TRect& rect,
                                    TcxBorders borders) const override;
  Integer StyleId() const override { return cxPainterStyleUltraFlat; }
  TColor DefaultColor58() const override { return clBtnShadow; }
  Integer ControlBorderWidth() const override { return 1; }
  void DrawControlBorder(TcxCanvas* canvas, const TRect& rect) const override;
  Integer ButtonBorderWidth(TcxButtonState state = cxbsNormal) const override {
    return state == cxbsDefault ? 2 : 1;
  }
  TColor ButtonFaceColor(TcxButtonState state) const override;
  // Declaring this name hides the base's overload without a canvas when a call is made on this
  // type. Through a reference to the base painter both forms remain available, and the short one
  // arrives here with a null canvas.
  TRect ButtonFocusBounds(TcxCanvas* canvas, const TRect& rect) const override;
  TRect GroupButtonBorderWidths(Integer buttonCount, Integer buttonIndex) const override;
  Integer ButtonTextIndent() const override { return 2; }
  Integer ButtonPressedTextShift() const override { return 0; }
  // The colour carries the glyph's state in this look, because ButtonGlyphState below answers
  // cxbsNormal whatever it is given.
  TColor ButtonGlyphColor(TcxButtonState state, TColor color = clDefault) const override;
  TcxButtonState ButtonGlyphState(TcxButtonState state) const override { return cxbsNormal; }
  void DrawGroupButton(TcxCanvas* canvas, const TRect& rect, TcxButtonState state,
                       Integer buttonCount, Integer buttonIndex, TColor frameColor) const override;
  void DrawButtonFrame(TcxCanvas* canvas, const TRect& rect, TcxButtonState state) const override;
  void DrawGroupButtonFocusFrame(TcxCanvas* canvas, const TRect& rect, Boolean inplace,
                                 Boolean selected) const override;
  void DrawExpandCollapseButton(TcxCanvas* canvas, const TRect& rect, Boolean expanded,
                                TColor color = clDefault) const override;
  Integer ExpandCollapseButtonSize() const override { return 11; }
  Boolean SupportsButtonHotTrack() const override { return true; }
  void DrawCheckBoxFrame(TcxCanvas* canvas, const TRect& rect, TcxButtonState state) const override;
  void DrawHeaderCellEx(TcxCanvas* canvas, const TRect& bounds, const TRect& textRect,
                        TcxNeighbors neighbors, TcxBorders borders, TcxButtonState state,
                        TcxAlignmentHorz alignmentHorz, TcxAlignmentVert alignmentVert,
                        Boolean multiLine, Boolean showEndEllipsis, const AnsiString& text,
                        TFont* font, TColor textColor, TColor backgroundColor,
                        TcxDrawBackgroundEvent onDrawBackground = {}) const override;
  void DrawHeaderCellBorder(TcxCanvas* canvas, const TRect& rect, TcxNeighbors neighbors,
                            TcxBorders borders) const override;
  void DrawHeaderSectionBorder(TcxCanvas* canvas, const TRect& rect, TcxBorders borders,
                               TcxButtonState state) const override;
  void DrawHeaderSectionContent(TcxCanvas* canvas, const TRect& bounds, const TRect& textRect,
                                TcxButtonState state, TcxAlignmentHorz alignmentHorz,
                                TcxAlignmentVert alignmentVert, Boolean multiLine,
                                Boolean showEndEllipsis, const AnsiString& text, TFont* font,
                                TColor textColor, TColor backgroundColor) const override;
  void DrawSortArrow(TcxCanvas* canvas, const TRect& rect, Boolean ascending) const override;
  // Chooses sides by neighbour, so a border between two cells can be left to one of them. The
  // component has to pass truthful neighbours, or an edge goes missing or is doubled. Office 11
  // overrides this with all sides.
  TcxBorders HeaderCellBorders(TcxNeighbors neighbors) const override;
  Integer HeaderCellBorderWidth() const override { return 1; }
  // Taller than wide, the reverse of the 8 x 7 arrow of standard and flat, so the sort arrow area
  // comes out as 16 x 8.
  TPoint SortArrowSize() const override { return {7, 8}; }
  // Just the right and bottom sides, so layout code can't take a border off the top and left of
  // the footer in this look. Office 11 inherits this.
  TcxBorders FooterBorders() const override { return {bRight, bBottom}; }
  Integer FooterBorderWidth() const override { return 1; }
  Integer FooterCellBorderWidth() const override { return 1; }
  Integer FooterCellIndent() const override { return 2; }
  void DrawFooterFrame(TcxCanvas* canvas, const TRect& rect) const override;
  void DrawFooterCellFrame(TcxCanvas* canvas, const TRect& rect) const override;
  void DrawFilterDropDownArrowButton(TcxCanvas* canvas, const TRect& rect, TcxButtonState state,
                                     Boolean isFilterActive) const override;
  // One pixel higher than the base's 16 x 14; the width is the same.
  TPoint FilterBoxCloseButtonSize() const override { return {16, 15}; }
  void DrawTabsPane(TcxCanvas* canvas, const TRect& rect, TcxBorders borders,
                    Boolean isVertical) const override;
  Integer TabItemBorderWidth(Boolean isVertical) const override { return 1; }
  void DrawScrollBarElement(TcxCanvas* canvas, Boolean isHorizontal, const TRect& rect,
                            TcxScrollBarPart part, TcxButtonState state) const override;
  void DrawGroupBoxOutline(TcxCanvas* canvas, const TRect& rect, Boolean enabled,
                           TcxCaptionPosition captionPosition, TcxBorders borders) const override;
  void DrawNavigationButtonWithArrow(TcxCanvas* canvas, const TRect& rect, Boolean isNextButton,
                                     TcxButtonState state) const override;
  void DrawNavigationBarButton(TcxCanvas* canvas, const TRect& rect,
                               TcxButtonState state) const override;
  void DrawSplitterBorder(TcxCanvas* canvas, const TRect& rect, const TcxViewParams& viewParams,
                          Boolean isHorizontal) const override;
  void DrawElement241(TcxCanvas* canvas, const TRect& rect) const override;

 protected:
  TcxUltraFlatLookAndFeelPainter() = default;
  template <class T>
  friend const T& orv::PainterInstance();
};

// ---- Office 11 ------------------------------------------------------------------------------

// Reads the Office 11 palette (dxOffice11) at every call; the palette is computed while some
// look and feel exists (its system-palette listener holds the Office 11 resources).
class TcxOffice11LookAndFeelPainter : public TcxUltraFlatLookAndFeelPainter {
  ORV_CLASS(TcxOffice11LookAndFeelPainter, TcxUltraFlatLookAndFeelPainter)
 public:
  static TcxCustomLookAndFeelPainterClass Class();

  // New operations.
  virtual TColor Office11HeaderBottomColor() const;
  // The one line colour behind both the tab frame and the footer separator in this look, through
  // TabsFrameColor and DefaultFooterSeparatorColor.
  virtual TColor Office11BorderLineColor() const;
  virtual TColor Office11Color250() const;
  // The source of DefaultHeaderColor, so overriding it also changes the default colours that
  // follow the header.
  virtual TColor Office11HeaderBackgroundColor() const;

  TColor ButtonBorderColor(TcxButtonState state) const override;
  TColor TabsFrameColor() const override { return Office11BorderLineColor(); }
  TColor DefaultColor246() const override { return clBtnText; }
  TColor SelectedButtonFrameColor() const override;

  void DrawContentAndText(TcxCanvas* canvas, const TRect& bounds, const TRect& textRect,
                          TcxButtonState state, TcxAlignmentHorz alignmentHorz,
                          TcxAlignmentVert alignmentVert, Boolean multiLine,
                          Boolean showEndEllipsis, const AnsiString& text, TFont* font,
                          TColor textColor, TColor backgroundColor,
                          TcxDrawBackgroundEvent onDrawBackground, Boolean isFooter) const override;
  Integer StyleId() const override { return cxPainterStyleOffice11; }
  // Answers true without asking the theme manager, although this isn't the themed painter. The
  // style id stays that of Office 11.
  Boolean UsesVisualStyles() const override { return true; }

  TColor DefaultFilterBoxColor() const override;
  TColor DefaultFilterBoxTextColor() const override;
  TColor DefaultFooterColor() const override;
  // Footer text follows the header text, which this class doesn't override, so the result is
  // clBtnText from the base. A later override of the header text colour would carry the footer
  // along.
  TColor DefaultFooterTextColor() const override { return DefaultHeaderTextColor(); }
  TColor DefaultGroupByBoxColor() const override;
  TColor DefaultGroupByBoxTextColor() const override;
  TColor DefaultGroupColor() const override;
  // Also decides DefaultColor151, which the base derives from DefaultColor28, so the group-by box
  // colour supplies all three.
  TColor DefaultColor28() const override { return DefaultGroupByBoxColor(); }
  TColor DefaultHeaderColor() const override { return Office11HeaderBackgroundColor(); }
  TColor DefaultCalendarHeaderColor() const override;
  TColor DefaultCalendarSelectionColor() const override;
  // The system's window text and not its highlight text, because this look also replaces the
  // selection background. Change the two together to keep the text readable.
  TColor DefaultCalendarSelectionTextColor() const override { return clWindowText; }
  TColor DefaultColor58() const override;
  TColor DefaultColor59() const override;
  TColor DefaultTabColor() const override;
  TColor DefaultColor71() const override { return DefaultTabColor(); }
  TColor DefaultColor74() const override;
  // Leads to DefaultColor59, which this class overrides; the base answers were white here and
  // clBtnFace there.
  TColor DefaultColor76() const override { return DefaultColor59(); }
  TColor DefaultFooterSeparatorColor() const override { return Office11BorderLineColor(); }

  void DrawControlBorder(TcxCanvas* canvas, const TRect& rect) const override;
  TColor ButtonFaceColor(TcxButtonState state) const override;
  TColor ButtonGlyphColor(TcxButtonState state, TColor color = clDefault) const override;
  void DrawButtonFrame(TcxCanvas* canvas, const TRect& rect, TcxButtonState state) const override;
  void DrawExpandCollapseButton(TcxCanvas* canvas, const TRect& rect, Boolean expanded,
                                TColor color = clDefault) const override;
  // The opposite of the base and of the ultra-flat parent, so components draw the expand button in
  // a different order under this look.
  Boolean ExpandButtonDrawnFirst() const override { return false; }
  void DrawSmallPlusMinusButton(TcxCanvas* canvas, const TRect& rect, Boolean expanded,
                                TColor borderColor, TColor color = clDefault) const override;
  Integer ExpandCollapseButtonSize() const override { return 11; }
  // Takes the size of the larger button, 11 instead of the base's 9. DrawSmallPlusMinusButton is
  // overridden too, so drawing and size belong together.
  Integer SmallPlusMinusButtonSize() const override { return ExpandCollapseButtonSize(); }
  TColor CheckBoxColor(TcxButtonState state) const override;
  void DrawHeaderCell(TcxCanvas* canvas, const TRect& bounds, const TRect& textRect,
                      TcxNeighbors neighbors, TcxBorders borders, TcxButtonState state,
                      TcxAlignmentHorz alignmentHorz, TcxAlignmentVert alignmentVert,
                      Boolean multiLine, Boolean showEndEllipsis, const AnsiString& text,
                      TFont* font, TColor textColor, TColor backgroundColor,
                      TcxDrawBackgroundEvent onDrawBackground = {}, Boolean isLast = false,
                      Boolean isGroup = false) const override;
  void DrawHeaderCellBorder(TcxCanvas* canvas, const TRect& rect, TcxNeighbors neighbors,
                            TcxBorders borders) const override;
  void DrawHeaderSection(TcxCanvas* canvas, const TRect& bounds, const TRect& textRect,
                         TcxNeighbors neighbors, TcxBorders borders, TcxButtonState state,
                         TcxAlignmentHorz alignmentHorz, TcxAlignmentVert alignmentVert,
                         Boolean multiLine, Boolean showEndEllipsis, const AnsiString& text,
                         TFont* font, TColor textColor, TColor backgroundColor) const override;
  void DrawSortArrow(TcxCanvas* canvas, const TRect& rect, Boolean ascending) const override;
  // Undoes the ultra-flat choice by neighbour. Without this override the cells would take the
  // parent's reduced borders, which don't match the header border drawn by this class.
  TcxBorders HeaderCellBorders(TcxNeighbors neighbors) const override { return cxBordersAll; }
  Integer HeaderCellBorderWidth() const override { return 1; }
  // Header cells react to the mouse in this look, so a component has to repaint a cell when the
  // pointer enters or leaves it.
  Boolean SupportsHeaderHotTrack() const override { return true; }
  void DrawScrollBarElement(TcxCanvas* canvas, Boolean isHorizontal, const TRect& rect,
                            TcxScrollBarPart part, TcxButtonState state) const override;
  void DrawSizeGripArea(TcxCanvas* canvas, const TRect& rect, TColor backgroundColor) const override;
  void DrawCalendarDateTimePanel(TcxCanvas* canvas, TRect& rect) const override;
  void DrawBorder193(TcxCanvas* canvas, const TRect& rect) const override;
  void DrawGroupBoxOutline(TcxCanvas* canvas, const TRect& rect, Boolean enabled,
                           TcxCaptionPosition captionPosition, TcxBorders borders) const override;
  // Hides the base's overload with a caption position for calls on this type; through the base
  // class that overload still ends up in this override.
  TColor GroupBoxCaptionTextColor(Boolean enabled) const override;
  void DrawGroupBoxBackground(TcxCanvas* canvas, TObject* control, const TRect& rect, TColor color1,
                              TColor color2) const override;
  void DrawCalendarMonthHeader(TcxCanvas* canvas, const TRect& rect, const AnsiString& text,
                               TcxNeighbors neighbors, const TcxViewParams& viewParams,
                               Integer arrows, TcxBorders sideBorders,
                               TcxDrawBackgroundEvent onCustomDraw = {}) const override;
  void DrawNavigationButtonWithArrow(TcxCanvas* canvas, const TRect& rect, Boolean isNextButton,
                                     TcxButtonState state) const override;
  void DrawNavigationBarButton(TcxCanvas* canvas, const TRect& rect,
                               TcxButtonState state) const override;
  void DrawElement239(TcxCanvas* canvas, const TRect& rect) const override;

 protected:
  TcxOffice11LookAndFeelPainter() = default;
  template <class T>
  friend const T& orv::PainterInstance();
};

// ---- Themed ---------------------------------------------------------------------------------

// The visual-style painter: draws with the parts of the platform's themes, opened through the
// theme manager; every operation whose theme cannot be opened (visual styles off, as always on
// this platform) falls back to the standard painter's drawing or to the value named for the
// missing theme.
class TcxWinXPLookAndFeelPainter : public TcxStandardLookAndFeelPainter {
  ORV_CLASS(TcxWinXPLookAndFeelPainter, TcxStandardLookAndFeelPainter)
 public:
  static TcxCustomLookAndFeelPainterClass Class();

  // New operation: the text as theme text of the part and state, aligned and cut as asked.
  virtual void DrawThemedText(TcxCanvas* canvas, TdxTheme theme, Integer part, Integer state,
                              const TRect& textRect, TcxAlignmentHorz alignmentHorz,
                              TcxAlignmentVert alignmentVert, Boolean multiLine,
                              Boolean showEndEllipsis, Boolean showPrefix, const AnsiString& text,
                              TFont* font, TColor textColor) const;

  void DrawNavigationButtonWithArrow(TcxCanvas* canvas, const TRect& rect, Boolean isNextButton,
                                     TcxButtonState state) const override;
  Integer StyleId() const override { return cxPainterStyleThemed; }
  // Decided when called and not fixed, as themes may be unavailable. Don't keep the answer across
  // a change of the visual styles.
  Boolean UsesVisualStyles() const override;
  TColor DefaultColor58() const override;
  TColor DefaultColor63() const override { return TColor(0xD5FFFF); }
  void DrawArrowButton(TcxCanvas* canvas, const TRect& rect, TcxButtonState state,
                       TcxArrowDirection direction, Boolean drawBackground = true) const override;
  void DrawArrowButtonBackground(TcxCanvas* canvas, const TRect& rect,
                                 TcxButtonState state) const override;
  // Non-constant metrics are needed here: when a theme can't be opened, the width has to match the
  // fallback border that is drawn in its place.
  Integer ControlBorderWidth() const override;
  void DrawControlBorder(TcxCanvas* canvas, const TRect& rect) const override;
  TRect AdjustGroupButtonRect(const TRect& rect, Integer buttonCount,
                              Integer buttonIndex) const override;
  Integer ButtonBorderWidth(TcxButtonState state = cxbsNormal) const override;
  TColor ButtonFaceColor(TcxButtonState state) const override;
  TRect ButtonFocusBounds(TcxCanvas* canvas, const TRect& rect) const override;
  TRect GroupButtonBorderWidths(Integer buttonCount, Integer buttonIndex) const override;
  Integer ButtonTextIndent() const override { return 2; }
  Integer ButtonPressedTextShift() const override { return 0; }
  TColor ButtonGlyphColor(TcxButtonState state, TColor color = clDefault) const override;
  void DrawPushButton(TcxCanvas* canvas, const TRect& rect, const AnsiString& caption,
                      TcxButtonState state, Boolean drawBorder = true, TColor color = clDefault,
                      TColor textColor = clDefault, Boolean wordWrap = false,
                      TcxButtonKind buttonKind = cxbkPushButton) const override;
  void DrawExpandCollapseButton(TcxCanvas* canvas, const TRect& rect, Boolean expanded,
                                TColor color = clDefault) const override;
  Boolean ExpandButtonDrawnFirst() const override { return false; }
  void DrawGroupExpandChevronButton(TcxCanvas* canvas, const TRect& rect, Boolean pointingUp,
                                    TcxButtonState state) const override;
  void DrawSmallPlusMinusButton(TcxCanvas* canvas, const TRect& rect, Boolean expanded,
                                TColor borderColor, TColor color = clDefault) const override;
  Integer ExpandCollapseButtonSize() const override;
  Integer GroupExpandChevronButtonSize() const override;
  // True whether or not a theme is open, in contrast to the standard parent, which answers false.
  Boolean SupportsButtonHotTrack() const override { return true; }
  Boolean IsPointInGroupExpandChevronButton(const TRect& rect, const TPoint& point) const override;
  Integer SmallPlusMinusButtonSize() const override;
  Integer CheckBoxBorderWidth() const override;
  TSize CheckBoxSize() const override;
  void DrawCheckMark(TcxCanvas* canvas, const TRect& rect, TcxButtonState state, Boolean checked,
                     TColor markColor) const override;
  void DrawCheckBoxFrame(TcxCanvas* canvas, const TRect& rect, TcxButtonState state) const override;
  void DrawRadioButton(TcxCanvas* canvas, Integer x, Integer y, TcxButtonState state,
                       Boolean checked, Boolean focused, TColor backgroundColor,
                       Boolean isDesigning = false) const override;
  TSize RadioButtonGlyphSize() const override;
  void DrawHeaderCell(TcxCanvas* canvas, const TRect& bounds, const TRect& textRect,
                      TcxNeighbors neighbors, TcxBorders borders, TcxButtonState state,
                      TcxAlignmentHorz alignmentHorz, TcxAlignmentVert alignmentVert,
                      Boolean multiLine, Boolean showEndEllipsis, const AnsiString& text,
                      TFont* font, TColor textColor, TColor backgroundColor,
                      TcxDrawBackgroundEvent onDrawBackground = {}, Boolean isLast = false,
                      Boolean isGroup = false) const override;
  // Suppresses the parent's extra pressed overlay. A caller may still invoke it as for any
  // painter; nothing is drawn.
  void DrawHeaderCellPressed(TcxCanvas* canvas, const TRect& rect) const override {}
  void DrawHeaderSection(TcxCanvas* canvas, const TRect& bounds, const TRect& textRect,
                         TcxNeighbors neighbors, TcxBorders borders, TcxButtonState state,
                         TcxAlignmentHorz alignmentHorz, TcxAlignmentVert alignmentVert,
                         Boolean multiLine, Boolean showEndEllipsis, const AnsiString& text,
                         TFont* font, TColor textColor, TColor backgroundColor) const override;
  void DrawSortArrow(TcxCanvas* canvas, const TRect& rect, Boolean ascending) const override;
  Integer HeaderCellBorderWidth() const override;
  Integer HeaderSectionBorderWidth(TcxButtonState state) const override {
    // The same for each state, unlike the standard parent with its 1 and 2, so a section's content
    // doesn't shift in size when it is pressed.
    return HeaderCellBorderWidth();
  }
  TRect HeaderSectionContentBounds(const TRect& rect, TcxButtonState state) const override;
  Boolean SupportsHeaderHotTrack() const override { return true; }
  TPoint SortArrowSize() const override;
  Integer FooterBorderWidth() const override { return 1; }
  Integer FooterCellBorderWidth() const override;
  Integer FooterCellIndent() const override { return 1; }
  // The opposite of the base and of the standard parent. A component that ignores it would paint
  // in an order this look doesn't ask for.
  Boolean FooterCellsDrawnFirst() const override { return false; }
  void DrawFooterCell(TcxCanvas* canvas, const TRect& bounds, TcxAlignmentHorz alignmentHorz,
                      TcxAlignmentVert alignmentVert, Boolean multiLine, const AnsiString& text,
                      TFont* font, TColor textColor, TColor backgroundColor,
                      TcxDrawBackgroundEvent onDrawBackground = {}) const override;
  void DrawFooterFrame(TcxCanvas* canvas, const TRect& rect) const override;
  void DrawFilterBoxCloseButton(TcxCanvas* canvas, const TRect& rect,
                                TcxButtonState state) const override;
  void DrawFilterDropDownArrowButton(TcxCanvas* canvas, const TRect& rect, TcxButtonState state,
                                     Boolean isFilterActive) const override;
  TPoint FilterCheckBoxSize() const override;
  TPoint FilterBoxCloseButtonSize() const override;
  void DrawTabItem(TcxCanvas* canvas, const TRect& rect, TcxBorders borders, const AnsiString& text,
                   TcxButtonState state, Boolean isVertical, TFont* font, TColor textColor,
                   TColor backgroundColor, Boolean showPrefix = false) const override;
  void DrawTabItemFrame(TcxCanvas* canvas, const TRect& rect, Integer selectedSide,
                        TcxBorders borders, Boolean isVertical) const override;
  void DrawTabsPane(TcxCanvas* canvas, const TRect& rect, TcxBorders borders,
                    Boolean isVertical) const override;
  // Asked at run time, as tab drawing depends on the theme. Hot tracking of tabs has a separate
  // answer below.
  Boolean IsTabDrawingSupported(Boolean isVertical) const override;
  Boolean SupportsTabHotTrack(Boolean isVertical) const override;
  Integer TabItemBorderWidth(Boolean isVertical) const override { return 1; }
  void DrawIndicatorCell(TcxCanvas* canvas, const TRect& rect, Integer kind, TColor backgroundColor,
                         TcxDrawBackgroundEvent onDrawBackground = {}) const override;
  Integer ScrollBarMinThumbSize(Boolean isVertical) const override;
  void DrawScrollBarElement(TcxCanvas* canvas, Boolean isHorizontal, const TRect& rect,
                            TcxScrollBarPart part, TcxButtonState state) const override;
  void DrawSizeGripArea(TcxCanvas* canvas, const TRect& rect, TColor backgroundColor) const override;
  void DrawCalendarMonthHeader(TcxCanvas* canvas, const TRect& rect, const AnsiString& text,
                               TcxNeighbors neighbors, const TcxViewParams& viewParams,
                               Integer arrows, TcxBorders sideBorders,
                               TcxDrawBackgroundEvent onCustomDraw = {}) const override;
  void DrawEventProgress(TcxCanvas* canvas, const TRect& rect, const TRect& progressRect,
                         const TcxViewParams& viewParams, Boolean transparent) const override;
  void DrawNavigationBarButton(TcxCanvas* canvas, const TRect& rect,
                               TcxButtonState state) const override;
  void DrawSplitterBorder(TcxCanvas* canvas, const TRect& rect, const TcxViewParams& viewParams,
                          Boolean isHorizontal) const override;
  TRect EventProgressMargins() const override;
  void DrawCalendarDateTimePanel(TcxCanvas* canvas, TRect& rect) const override;
  void DrawGroupBoxOutline(TcxCanvas* canvas, const TRect& rect, Boolean enabled,
                           TcxCaptionPosition captionPosition, TcxBorders borders) const override;
  TColor GroupBoxCaptionTextColor(Boolean enabled) const override;
  void DrawGroupBoxBackground(TcxCanvas* canvas, TObject* control, const TRect& rect, TColor color1,
                              TColor color2) const override;

 protected:
  TcxWinXPLookAndFeelPainter() = default;
  template <class T>
  friend const T& orv::PainterInstance();
};

// ---- Extended-style (skin) painter registry ---------------------------------------------------

// Told by the registry that the skins changed (a look and feel answers with a change of all
// three of its values).
class IcxLookAndFeelSkinListener : public virtual IInterface {
 public:
  // Called through the registry's plain listener pointers. A look and feel answers it by
  // announcing its own change, so the painter is asked for again.
  virtual void SkinsChanged() = 0;
};

// A painter registered under a name.
class TcxExtendedStylePainterInfo : public TObject {
  ORV_CLASS(TcxExtendedStylePainterInfo, TObject)
 public:
  TcxExtendedStylePainterInfo(const AnsiString& name, TcxCustomLookAndFeelPainterClass painter)
      : FName(name), FPainter(painter) {}
  // Refers to the string inside the entry, so the reference is good only while the entry exists;
  // copy the name to keep it longer.
  const AnsiString& GetName() const { return FName; }
  TcxCustomLookAndFeelPainterClass GetPainter() const { return FPainter; }

 private:
  AnsiString FName;
  // A reference and not ownership: dropping the entry from the registry does nothing to the
  // painter.
  TcxCustomLookAndFeelPainterClass FPainter;
};

// The skin painters known by name; empty unless a skin library registers painters (none does
// in this system), and the look and feels that use a skin painter, told when skins change.
class TcxExtendedStylePainters : public TObject {
  ORV_CLASS(TcxExtendedStylePainters, TObject)
 public:
  TcxExtendedStylePainters() = default;
  ~TcxExtendedStylePainters() override;

  // Adds a painter under a name (replacing one of the same name) and tells the listeners.
  void Register(const AnsiString& name, TcxCustomLookAndFeelPainterClass painter);
  // The counterpart of Register, by name and not by painter, so two names for one painter are
  // removed separately.
  void Unregister(const AnsiString& name);

  Integer GetCount() const { return Integer(FItems.size()); }
  // No range check: the index has to lie between 0 and GetCount() - 1. The -1 that FindInfoByName
  // gives for an unknown name becomes a huge number in the cast, so test for it before coming
  // here.
  TcxExtendedStylePainterInfo* GetItem(Integer index) const { return FItems[std::size_t(index)]; }
  // Index of the first item of that name (ASCII case ignored), or -1.
  Integer FindInfoByName(const AnsiString& name) const;
  // False leaves `painter` alone.
  Boolean GetPainterByName(const AnsiString& name, TcxCustomLookAndFeelPainterClass& painter) const;

  // Stored as a plain pointer. A listener has to be taken off with RemoveListener before it is
  // destroyed, or the next notification would call into a dead object.
  void AddListener(IcxLookAndFeelSkinListener* listener);
  void RemoveListener(IcxLookAndFeelSkinListener* listener);
  Integer GetListenerCount() const { return Integer(FListeners.size()); }

 private:
  // Calls the listeners after a change of the registered skins. It walks FListeners, so a listener
  // that adds or removes entries during the call touches the list being walked.
  void NotifyListeners();
  // Kept in order; the position is the index that GetItem takes and FindInfoByName returns.
  // Removing an entry shifts the ones after it, so indexes shouldn't be kept across Unregister.
  std::vector<TcxExtendedStylePainterInfo*> FItems;
  std::vector<IcxLookAndFeelSkinListener*> FListeners;
};

// The registry, created at the unit's start (on first use here) and freed at exit.
TcxExtendedStylePainters* GetExtendedStylePainters();

// ---- Shared images --------------------------------------------------------------------------

// The row indicator glyphs: six 8 x 9 images, white transparent (kind k draws image k - 1).
void CreateIndicatorImages();
void DestroyIndicatorImages();
// The shared list, to be used but not freed by callers. With six images the valid kinds are 1 to
// 6, ikArrow to ikFilter, drawing images 0 to 5; ikNone has no image.
TcxImageList* GetIndicatorImages();

// The 8 x 8 page brushes of scroll bars: the light one (button face and highlight) and the
// dark one of pressed page areas (black and dark shadow), checkerboards aligned to the canvas.
void CreateScrollBarBitmaps();
// Makes them when missing and fills both again from the current system colours.
void UpdateScrollBarBitmaps();
// True gives the dark brush and false the light one. The bitmap is shared and is refilled in place
// when the system colours change, so don't draw into it.
TcxBitmap* GetScrollBarBitmap(Boolean pressed);

// The check-box glyph size, computed once at the unit's start (13 x 13, the classic glyph).
void CalculateCheckBoxSize();

// Radio buttons of the four non-themed looks, rendered from one pixel pattern of the
// platform's radio glyph and cached as 128 images (state x kind x checked x designing x
// focused).
class TcxRadioButtonImageList : public TObject {
  ORV_CLASS(TcxRadioButtonImageList, TObject)
 public:
  TcxRadioButtonImageList();
  ~TcxRadioButtonImageList() override;

  // The state must be normal, hot, pressed or disabled (default is drawn as normal).
  void Draw(TcxCanvas* canvas, Integer x, Integer y, TColor backgroundColor,
            TcxLookAndFeelKind kind, TcxButtonState state, Boolean checked, Boolean focused,
            Boolean isDesigning);
  TSize GetSize() const { return {FSize.cx, FSize.cy}; }
  // Turns one combination into its place among the images: 4 states x 4 kinds x 2 x 2 x 2 gives
  // 128, so valid indexes run from 0 to 127. cxbsDefault has no images of its own, which is why
  // Draw expects it to be replaced by cxbsNormal. Changing an enumeration's size changes this
  // layout.
  Integer GetImageIndex(TcxLookAndFeelKind kind, TcxButtonState state, Boolean checked,
                        Boolean focused, Boolean isDesigning);
  // Renders the images when the list is empty.
  void Prepare();
  // Drops the images and renders them again (the system colours changed).
  void Reset();
  // The rendered images.
  TcxImageList* GetImageList() {
    // Rendering is left until somebody needs the images, so after a reset or on first use the list
    // has to be filled before the pointer is handed out.
    Prepare();
    return FImageList;
  }
  // Pattern index of a pixel (0 outside the glyph .. 6 check dot).
  Integer GetPatternIndex(Integer x, Integer y) const {
    // The pattern is stored row by row. In a glyph 13 wide, the pixel x = 3, y = 2 is at 2 * 13 +
    // 3 = 29. There is no range check: an x equal to the width would read the first pixel of the
    // next row, so x and y have to lie inside the size.
    return FPattern[std::size_t(y) * std::size_t(FSize.cx) + std::size_t(x)];
  }
  const TRect& GetRadioRect() const { return FRadioRect; }
  const TRect& GetCheckRect() const { return FCheckRect; }

 private:
  // Has to come before BuildPattern, since the pattern's row length is FSize.cx.
  void CalculateGeometry();
  void BuildPattern();
  // Starts as 0 x 0. Besides being the answer of GetSize it is the row width by which FPattern is
  // indexed, so the two must not change separately.
  TSize FSize{};
  TRect FRadioRect{};
  TRect FCheckRect{};
  // One byte per pixel, holding an index from 0 to 6 and not a colour. RadioButtonPatternColor
  // supplies the colour for a look and state, so a single pattern serves all the images and
  // survives a change of the system colours.
  std::vector<Byte> FPattern;
  // Null until it is made. Outside code should go through GetImageList, which prepares it first.
  TcxImageList* FImageList = nullptr;
  TcxBitmap* FMask = nullptr;
};

// The shared list, made and prepared on first use.
TcxRadioButtonImageList* GetRadioButtonImageList();
// The colour of one pattern index (0-6) in a radio-button look.
TColor RadioButtonPatternColor(Integer index, TcxLookAndFeelKind kind, TcxButtonState state,
                               Boolean checked, Boolean focused, Boolean isDesigning);

// The system colours changed: the radio-button images are rendered again on next use and the
// scroll-bar brushes refilled.
void LookAndFeelPaintersSystemColorsChanged();
