/*
 * Checks the look-and-feel painters in two ways: by asking them for metrics, rectangles and
 * symbolic colours, and by drawing into small in-memory surfaces and comparing the pixels. The
 * plain tests need no particular colours, while the drawing tests run on a fixture that first
 * installs a table of system colours and then refreshes what depends on it. Expected pictures are
 * given as letter art, one letter per pixel, or come from a reference drawing or a colour
 * function. The six painter class references are shared by the tests, and table-driven tests run
 * the same question through several of them.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "components/foundation/cxControls.h"
#include "components/foundation/cxImageList.h"
#include "components/foundation/cxLookAndFeelPainters.h"
#include "components/foundation/dxOffice11.h"
#include "components/foundation/tests/PaintFixture.h"
#include "platform/drawing/Gdi.h"
#include "platform/runtime/DateTime.h"
#include "platform/runtime/Exceptions.h"
#include "platform/windowing/User.h"

namespace {

using paint_test::TPaintDC;
using CanvasPtr = std::unique_ptr<TcxCanvas, orv::FreeDeleter>;
using Painter = TcxCustomLookAndFeelPainterClass;

// Distinct system colours, so that every pixel of a drawing names the colour it was drawn in.
constexpr COLORREF kFace = RGB(200, 200, 200), kShadow = RGB(128, 128, 128),
                   kHighlight = RGB(255, 255, 255), kDkShadow = RGB(64, 64, 64),
                   kLight = RGB(224, 224, 224), kBtnText = RGB(16, 0, 0),
                   kWindow = RGB(250, 250, 250), kSelection = RGB(10, 36, 106),
                   kSelectionText = RGB(255, 255, 254), kWindowFrame = RGB(20, 20, 20),
                   kGrayText = RGB(128, 128, 120), kWindowText = RGB(1, 1, 1),
                   kBack = RGB(255, 0, 255);

// Base for the tests that look at colours. It puts known values into process-wide state before a
// test and takes them out afterwards, so a test that depends on a system colour must use TEST_F
// with this fixture and not plain TEST.
class PainterTest : public ::testing::Test {
 protected:
  // The twelve system colours go in first. The Office 11 refresh and the painters' change notice
  // follow, so whatever they work out from system colours comes from this table; run earlier, they
  // would see the colours of the test before. A colour added to the art legend also has to be set
  // here if it is a system colour.
  void SetUp() override {
    orv::SetSysColor(COLOR_BTNFACE, kFace);
    orv::SetSysColor(COLOR_BTNSHADOW, kShadow);
    orv::SetSysColor(COLOR_BTNHIGHLIGHT, kHighlight);
    orv::SetSysColor(COLOR_3DDKSHADOW, kDkShadow);
    orv::SetSysColor(COLOR_3DLIGHT, kLight);
    orv::SetSysColor(COLOR_BTNTEXT, kBtnText);
    orv::SetSysColor(COLOR_WINDOW, kWindow);
    orv::SetSysColor(COLOR_HIGHLIGHT, kSelection);
    orv::SetSysColor(COLOR_HIGHLIGHTTEXT, kSelectionText);
    orv::SetSysColor(COLOR_WINDOWFRAME, kWindowFrame);
    orv::SetSysColor(COLOR_GRAYTEXT, kGrayText);
    orv::SetSysColor(COLOR_WINDOWTEXT, kWindowText);
    AcquireOffice11Resources();
    RefreshOffice11Colors();
    LookAndFeelPaintersSystemColorsChanged();
  }
  // Undoes SetUp: the Office 11 acquire is paired with one release, and the colour table is
  // dropped before the two refresh calls, so that they work on the colours that remain and not on
  // this test's table. It also covers colours a test changed while it ran.
  void TearDown() override {
    ReleaseOffice11Resources();
    orv::SetSysColorTable(nullptr);
    RefreshOffice11Colors();
    LookAndFeelPaintersSystemColorsChanged();
  }

  ::testing::AssertionResult Art(TPaintDC& dc, const TRect& area, std::string_view art) {
    // Compares the given area with the art, one letter per pixel, and passes the checker's message
    // on when they differ. COLORREF keeps red in the low byte, so 0xFF0000 under 'b' is blue and
    // 0x0000FF under 'r' is red. A colour that is computed at run time has no letter here; tests
    // that need one call MatchAsciiArt with their own legend.
    const orv::TImageCheck c = orv::MatchAsciiArt(
        dc.Surface(), area, art,
        {{'.', kBack},      {'f', kFace},          {'s', kShadow},      {'h', kHighlight},
         {'d', kDkShadow},  {'l', kLight},         {'t', kBtnText},     {'w', kWindow},
         {'H', kSelection}, {'T', kSelectionText}, {'W', kWindowFrame}, {'g', kGrayText},
         {'x', kWindowText}, {'k', 0x000000},      {'b', 0xFF0000},     {'r', 0x0000FF}});
    if (c) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << c.Message;
  }
};

// Being variables at namespace scope, these can be named inside lambdas without a capture. The
// tables below rely on that, because a lambda with a capture does not convert to the plain
// function pointers they store.
const Painter kStandard = TcxStandardLookAndFeelPainter::Class();
const Painter kFlat = TcxFlatLookAndFeelPainter::Class();
const Painter kUltraFlat = TcxUltraFlatLookAndFeelPainter::Class();
const Painter kOffice11 = TcxOffice11LookAndFeelPainter::Class();
const Painter kThemed = TcxWinXPLookAndFeelPainter::Class();
const Painter kBase = TcxCustomLookAndFeelPainter::Class();

// ---- Identity and class references ------------------------------------------------------------

TEST(LookAndFeelPainters, ClassReferencesNameTheirClassesAndCompareByIdentity) {
  // A painter reference and the runtime class it wraps are interchangeable for comparison,
  // whichever way round they are obtained.
  EXPECT_EQ(kOffice11.ClassType(), TcxOffice11LookAndFeelPainter::StaticClass());
  EXPECT_TRUE(kOffice11 == TcxOffice11LookAndFeelPainter::StaticClass());
  // Inheritance is checked in both directions for one pair, Office 11 under ultra-flat, so a test
  // that answered true for related classes regardless of order would fail here.
  EXPECT_TRUE(kOffice11.InheritsFrom(TcxUltraFlatLookAndFeelPainter::StaticClass()));
  EXPECT_FALSE(kUltraFlat.InheritsFrom(TcxOffice11LookAndFeelPainter::StaticClass()));
  EXPECT_TRUE(kThemed.InheritsFrom(TcxStandardLookAndFeelPainter::StaticClass()));
  // The class reference is built from a runtime class here and not from the painter's own Class(),
  // and must still compare equal to the one that is.
  const Painter fromClass = TcxFlatLookAndFeelPainter::StaticClass();
  EXPECT_TRUE(fromClass == kFlat);
  EXPECT_EQ(fromClass->ClassName(), "TcxFlatLookAndFeelPainter");
  // A reference made from null is allowed and tests as false. One made from a class outside the
  // painter hierarchy, such as TObject, is refused with an exception at construction, so the
  // mistake shows up there and not at the first call through it.
  EXPECT_FALSE(Painter(nullptr));
  EXPECT_THROW((void)Painter(TObject::StaticClass()), EInvalidOperation);
}

// Style ids and kinds do not map one to one: ids 1 and 3 both give lfStandard, the second being
// the themed painter's. Visual styles are a separate question, answered true here by Office 11
// alone.
TEST(LookAndFeelPainters, StyleIdsAndKinds) {
  struct Case {
    Painter painter;
    Integer styleId;
    TcxLookAndFeelKind kind;
    Boolean visualStyles;
  } cases[] = {{kBase, 1, lfStandard, false},       {kStandard, 1, lfStandard, false},
               {kFlat, 0, lfFlat, false},           {kUltraFlat, 2, lfUltraFlat, false},
               {kOffice11, 4, lfOffice11, true},    {kThemed, 3, lfStandard, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.painter->ClassName());
    EXPECT_EQ(c.painter->StyleId(), c.styleId);
    EXPECT_EQ(LookAndFeelStyleToKind(c.painter->StyleId()), c.kind);
    EXPECT_EQ(c.painter->UsesVisualStyles(), c.visualStyles);
  }
  // Id 3 has no kind of its own, and an unknown id such as 99 is not an error: it falls back to
  // lfStandard too.
  EXPECT_EQ(LookAndFeelStyleToKind(3), lfStandard);
  EXPECT_EQ(LookAndFeelStyleToKind(99), lfStandard);
}

// ---- Metrics ------------------------------------------------------------------------------------

TEST(LookAndFeelPainters, MetricsPerPainter) {
  // base, standard, flat, ultra-flat, Office 11, themed (no visual styles here).
  const Painter painters[] = {kBase, kStandard, kFlat, kUltraFlat, kOffice11, kThemed};
  // One row holds a metric and its six expected values, in the same order as the painters array
  // above; adding a painter means widening values, the array and the loop bound together. Booleans
  // and border sets are turned into integers so that they fit the same table: for FooterBorders,
  // 15 has four border bits set and 12 has the upper two.
  struct Row {
    const char* name;
    Integer (*metric)(Painter);
    Integer values[6];
  } rows[] = {
      {"ControlBorderWidth", [](Painter p) { return p->ControlBorderWidth(); }, {0, 2, 1, 1, 1, 2}},
      {"ButtonBorderWidth(default)", [](Painter p) { return p->ButtonBorderWidth(cxbsDefault); },
       {0, 3, 2, 2, 2, 3}},
      {"ButtonBorderWidth(normal)", [](Painter p) { return p->ButtonBorderWidth(cxbsNormal); },
       {0, 2, 1, 1, 1, 2}},
      {"ButtonTextIndent", [](Painter p) { return p->ButtonTextIndent(); }, {0, 1, 1, 2, 2, 2}},
      {"ButtonPressedTextShift", [](Painter p) { return p->ButtonPressedTextShift(); },
       {0, 1, 1, 0, 0, 0}},
      {"ExpandCollapseButtonSize", [](Painter p) { return p->ExpandCollapseButtonSize(); },
       {0, 12, 11, 11, 11, 12}},
      {"SmallPlusMinusButtonSize", [](Painter p) { return p->SmallPlusMinusButtonSize(); },
       {9, 9, 9, 9, 11, 9}},
      {"GroupExpandChevronButtonSize", [](Painter p) { return p->GroupExpandChevronButtonSize(); },
       {15, 15, 15, 15, 15, 15}},
      {"ExpandButtonDrawnFirst", [](Painter p) { return Integer(p->ExpandButtonDrawnFirst()); },
       {1, 1, 1, 1, 0, 0}},
      {"SupportsButtonHotTrack", [](Painter p) { return Integer(p->SupportsButtonHotTrack()); },
       {0, 0, 0, 1, 1, 1}},
      {"CheckBoxBorderWidth", [](Painter p) { return p->CheckBoxBorderWidth(); }, {2, 2, 2, 2, 2, 2}},
      {"HeaderCellBorderWidth", [](Painter p) { return p->HeaderCellBorderWidth(); },
       {0, 1, 1, 1, 1, 1}},
      {"HeaderSectionBorderWidth(normal)",
       [](Painter p) { return p->HeaderSectionBorderWidth(cxbsNormal); }, {1, 2, 1, 1, 1, 1}},
      {"HeaderSectionBorderWidth(pressed)",
       [](Painter p) { return p->HeaderSectionBorderWidth(cxbsPressed); }, {1, 1, 1, 1, 1, 1}},
      {"SortArrowSize.x", [](Painter p) { return p->SortArrowSize().X; }, {0, 8, 8, 7, 7, 7}},
      {"SortArrowSize.y", [](Painter p) { return p->SortArrowSize().Y; }, {0, 7, 7, 8, 8, 8}},
      {"SortArrowAreaSize.x", [](Painter p) { return p->SortArrowAreaSize().X; },
       {16, 16, 16, 16, 16, 16}},
      {"SupportsHeaderHotTrack", [](Painter p) { return Integer(p->SupportsHeaderHotTrack()); },
       {0, 0, 0, 0, 1, 1}},
      {"FooterBorderWidth", [](Painter p) { return p->FooterBorderWidth(); }, {0, 1, 1, 1, 1, 1}},
      {"FooterCellBorderWidth", [](Painter p) { return p->FooterCellBorderWidth(); },
       {0, 1, 1, 1, 1, 1}},
      {"FooterCellIndent", [](Painter p) { return p->FooterCellIndent(); }, {0, 1, 1, 2, 2, 1}},
      {"FooterCellsDrawnFirst", [](Painter p) { return Integer(p->FooterCellsDrawnFirst()); },
       {1, 1, 1, 1, 1, 0}},
      {"FooterBorders", [](Painter p) { return Integer(p->FooterBorders().Bits()); },
       {15, 15, 15, 12, 12, 15}},
      {"FilterBoxCloseButtonSize.y", [](Painter p) { return p->FilterBoxCloseButtonSize().Y; },
       {14, 14, 14, 15, 15, 14}},
      {"FilterCheckBoxSize.x", [](Painter p) { return p->FilterCheckBoxSize().X; },
       {13, 13, 13, 13, 13, 13}},
      {"FilterDropDownArrowButtonSize.x",
       [](Painter p) { return p->FilterDropDownArrowButtonSize().X; }, {15, 15, 15, 15, 15, 15}},
      {"TabItemBorderWidth", [](Painter p) { return p->TabItemBorderWidth(false); },
       {0, 1, 1, 1, 1, 1}},
      {"ScrollBarMinThumbSize", [](Painter p) { return p->ScrollBarMinThumbSize(true); },
       {8, 8, 8, 8, 8, 8}},
      {"LabelLineHeight", [](Painter p) { return p->LabelLineHeight(); }, {2, 2, 2, 2, 2, 2}},
      {"PopupFrameStyle", [](Painter p) { return p->PopupFrameStyle(); }, {1, 1, 1, 1, 1, 1}},
  };
  // EXPECT and not ASSERT, so one run reports each wrong cell of the table, labelled with the
  // metric and the painter's class name.
  for (const Row& row : rows)
    for (int i = 0; i < 6; ++i)
      EXPECT_EQ(row.metric(painters[i]), row.values[i]) << row.name << " of "
                                                         << painters[i]->ClassName();
}

// Rectangles are left, top, right, bottom with the right and bottom edges outside, so a width is
// right minus left. The cases follow a header cell from its height, through the borders its
// neighbours leave to it, down to the space for content and text.
TEST(LookAndFeelPainters, HeaderCellGeometry) {
  // A text height of 13 becomes 17 for the base and 19 for ultra-flat. The two extra pixels fit
  // the header border widths in the metrics table: 0 for the base, 1 at the top and 1 at the
  // bottom for ultra-flat.
  EXPECT_EQ(kBase->HeaderCellHeight(13), 17);
  EXPECT_EQ(kUltraFlat->HeaderCellHeight(13), 19);
  // An ultra-flat cell with a left neighbour leaves its left line to the neighbour.
  EXPECT_EQ(kUltraFlat->HeaderCellBorders({nLeft}), (TcxBorders{bTop, bRight, bBottom}));
  EXPECT_EQ(kUltraFlat->HeaderCellBorders({nLeft, nTop}), (TcxBorders{bRight, bBottom}));
  // Office 11 inherits from ultra-flat but does not share this rule: its cells keep their four
  // borders whatever the neighbours are.
  EXPECT_EQ(kOffice11->HeaderCellBorders({nLeft, nTop}), cxBordersAll);
  // With a left neighbour the ultra-flat cell reaches one pixel over it, from 10 to 9, where the
  // neighbour's line stands. The standard cell below stays where it is.
  EXPECT_EQ(kUltraFlat->HeaderCellExtendedBounds({10, 10, 50, 30}, {nLeft}, cxBordersAll),
            (TRect{9, 10, 50, 30}));
  EXPECT_EQ(kStandard->HeaderCellExtendedBounds({10, 10, 50, 30}, {nLeft}, cxBordersAll),
            (TRect{10, 10, 50, 30}));
  // The content shrinks just on the sides that have a border: left goes from 10 to 11 and bottom
  // from 30 to 29, while top and right keep their values.
  EXPECT_EQ(kStandard->HeaderCellContentBounds({10, 10, 50, 30}, {bLeft, bBottom}),
            (TRect{11, 10, 50, 29}));
  EXPECT_EQ(kStandard->HeaderSectionContentBounds({0, 0, 20, 20}, cxbsNormal), (TRect{2, 2, 18, 18}));
  // The pressed text rect is the whole section moved by (1, 1), not a shrunken one: 0, 0, 20, 20
  // becomes 1, 1, 21, 21, so it reaches one pixel past the section on the right and at the bottom.
  // This is what makes the caption move when pressed.
  EXPECT_EQ(kStandard->HeaderSectionTextBounds({0, 0, 20, 20}, cxbsPressed), (TRect{1, 1, 21, 21}));
  EXPECT_EQ(kUltraFlat->FooterCellContentBounds({0, 0, 20, 20}), (TRect{1, 1, 19, 19}));
  // The text area lies inside the content: the border of 1 gives 1 to 19, and the footer cell
  // indent of 2 then gives 3 to 17.
  EXPECT_EQ(kUltraFlat->FooterCellTextAreaBounds({0, 0, 20, 20}), (TRect{3, 3, 17, 17}));
}

TEST(LookAndFeelPainters, ButtonMetrics) {
  EXPECT_EQ(kBase->ButtonFocusBounds({0, 0, 20, 10}), (TRect{4, 4, 16, 6}));
  // Shrinking a 6 x 6 rect by 4 leaves nothing: the rect itself.
  EXPECT_EQ(kBase->ButtonFocusBounds({0, 0, 6, 6}), (TRect{0, 0, 6, 6}));
  // Ultra-flat insets the focus rect by 3 where the base uses 4, so 20 x 10 leaves 14 x 4 and not
  // 12 x 2.
  EXPECT_EQ(kUltraFlat->ButtonFocusBounds({0, 0, 20, 10}), (TRect{3, 3, 17, 7}));
  // The TRect here is not a place but four border widths: left, top, right, bottom. The arguments
  // are the number of buttons in the group and the index of this one, counted from zero.
  EXPECT_EQ(kStandard->GroupButtonBorderWidths(3, 1), (TRect{2, 2, 2, 2}));
  // Ultra-flat borders are 2 wide on the outside of the group and 1 toward a neighbour. In a group
  // of three, the first button is thin on the right, the middle one on both sides and the last one
  // on the left; the standard button above is 2 wide all round even in the middle.
  EXPECT_EQ(kUltraFlat->GroupButtonBorderWidths(3, 0), (TRect{2, 2, 1, 2}));
  EXPECT_EQ(kUltraFlat->GroupButtonBorderWidths(3, 1), (TRect{1, 2, 1, 2}));
  EXPECT_EQ(kUltraFlat->GroupButtonBorderWidths(3, 2), (TRect{1, 2, 2, 2}));
  // Ultra-flat reports a pressed glyph as normal, so the glyph does not move with the button. The
  // filter box close button test further down sees the same rule in pixels.
  EXPECT_EQ(kUltraFlat->ButtonGlyphState(cxbsPressed), cxbsNormal);
  EXPECT_EQ(kStandard->ButtonGlyphState(cxbsPressed), cxbsPressed);
  EXPECT_EQ(kStandard->CheckBoxSize(), (TSize{13, 13}));
  EXPECT_EQ(kUltraFlat->RadioButtonGlyphSize(), (TSize{12, 12}));
}

// ---- Default colours ------------------------------------------------------------------------------

TEST_F(PainterTest, DefaultColoursPerPainter) {
  // The base column is also what the flat painter must answer. Most entries are symbolic colours
  // compared as they are, not as RGB, so a painter that returned the right shade under another
  // name would fail. The table is built inside the test body, after SetUp, so the BlendColors
  // entries are mixed with the fixture's colours in place.
  struct Row {
    const char* name;
    TColor (*color)(Painter);
    TColor base, office11;
  } rows[] = {
      {"Content", [](Painter p) { return p->DefaultContentColor(); }, clWindow, clWindow},
      {"ContentOdd", [](Painter p) { return p->DefaultContentOddColor(); }, clWindow, clWindow},
      {"ContentText", [](Painter p) { return p->DefaultContentTextColor(); }, clWindowText,
       clWindowText},
      {"EditorBackground", [](Painter p) { return p->DefaultEditorBackgroundColor(true); },
       clDefault, clDefault},
      {"EditorText", [](Painter p) { return p->DefaultEditorTextColor(false); }, clDefault,
       clDefault},
      {"FilterBox", [](Painter p) { return p->DefaultFilterBoxColor(); }, clBtnShadow,
       Office11Color17},
      {"FilterBoxText", [](Painter p) { return p->DefaultFilterBoxTextColor(); }, clBtnHighlight,
       Office11Color21},
      {"Footer", [](Painter p) { return p->DefaultFooterColor(); }, clBtnFace, Office11Color01},
      {"FooterText", [](Painter p) { return p->DefaultFooterTextColor(); }, clBtnText, clBtnText},
      {"GridLine", [](Painter p) { return p->DefaultGridLineColor(); }, clBtnShadow, clBtnShadow},
      {"RowSeparator", [](Painter p) { return p->DefaultRowSeparatorColor(); }, clBtnShadow,
       clBtnShadow},
      {"GroupByBox", [](Painter p) { return p->DefaultGroupByBoxColor(); }, clBtnShadow,
       Office11Color45},
      {"GroupByBoxText", [](Painter p) { return p->DefaultGroupByBoxTextColor(); }, clBtnFace,
       Office11Color03},
      {"Group", [](Painter p) { return p->DefaultGroupColor(); }, clBtnFace, Office11Color48},
      {"Color28", [](Painter p) { return p->DefaultColor28(); }, clBtnShadow, Office11Color45},
      {"Color151", [](Painter p) { return p->DefaultColor151(); }, clBtnShadow, Office11Color45},
      {"Header", [](Painter p) { return p->DefaultHeaderColor(); }, clBtnFace,
       BlendColors(Office11Color03, Office11Color04, 50)},
      {"Color39", [](Painter p) { return p->DefaultColor39(); }, clBtnFace,
       BlendColors(Office11Color03, Office11Color04, 50)},
      {"HeaderText", [](Painter p) { return p->DefaultHeaderTextColor(); }, clBtnText, clBtnText},
      {"Hyperlink", [](Painter p) { return p->DefaultHyperlinkTextColor(); }, clBlue, clBlue},
      {"Preview", [](Painter p) { return p->DefaultPreviewTextColor(); }, clBlue, clBlue},
      {"Color38", [](Painter p) { return p->DefaultColor38(); }, clBlack, clBlack},
      {"CalendarContent", [](Painter p) { return p->DefaultCalendarContentColor(); }, clWindow,
       clWindow},
      {"CalendarHeader", [](Painter p) { return p->DefaultCalendarHeaderColor(); }, clBtnFace,
       Office11Color01},
      {"CalendarHeaderText(hot)", [](Painter p) { return p->DefaultCalendarHeaderTextColor(true); },
       clHighlightText, clHighlightText},
      {"CalendarSelection", [](Painter p) { return p->DefaultCalendarSelectionColor(); },
       clHighlight, Office11Color49},
      {"CalendarSelectionText", [](Painter p) { return p->DefaultCalendarSelectionTextColor(); },
       clHighlightText, clWindowText},
      {"CalendarTodayFrame", [](Painter p) { return p->DefaultCalendarTodayFrameColor(); },
       TColor(0x000080), TColor(0x000080)},
      {"CalendarTodayText", [](Painter p) { return p->DefaultCalendarTodayTextColor(); },
       TColor(0x800000), TColor(0x800000)},
      {"Color58", [](Painter p) { return p->DefaultColor58(); }, TColor(0x9D9DA1), Office11Color50},
      {"Color59", [](Painter p) { return p->DefaultColor59(); }, clBtnFace, Office11Color51},
      {"Color63", [](Painter p) { return p->DefaultColor63(); }, TColor(0xD5FFFF), TColor(0xD5FFFF)},
      {"Selection", [](Painter p) { return p->DefaultSelectionColor(); }, clHighlight, clHighlight},
      {"SelectionText", [](Painter p) { return p->DefaultSelectionTextColor(); }, clHighlightText,
       clHighlightText},
      {"Tab", [](Painter p) { return p->DefaultTabColor(); }, clBtnFace, Office11Color02},
      {"Color71", [](Painter p) { return p->DefaultColor71(); }, clBtnFace, Office11Color02},
      {"Color74", [](Painter p) { return p->DefaultColor74(); }, clBtnFace, Office11Color01},
      {"Color76", [](Painter p) { return p->DefaultColor76(); }, clWhite, Office11Color51},
      {"Color80", [](Painter p) { return p->DefaultColor80(); }, TColor(0xCFCFCF), TColor(0xCFCFCF)},
      {"Color83", [](Painter p) { return p->DefaultColor83(); }, TColor(0xF0CAA6), TColor(0xF0CAA6)},
      {"FooterSeparator", [](Painter p) { return p->DefaultFooterSeparatorColor(); }, clBtnShadow,
       Office11Color13},
      {"EditorBorder", [](Painter p) { return p->DefaultEditorBorderColor(true); }, clDefault,
       clDefault},
      {"ProgressBarText", [](Painter p) { return p->ProgressBarTextColor(); }, clWindowText,
       clWindowText},
  };
  // Flat is run against the base column to show that it overrides none of the listed colours.
  for (const Row& row : rows) {
    EXPECT_EQ(row.color(kBase), row.base) << row.name;
    EXPECT_EQ(row.color(kFlat), row.base) << row.name;
    EXPECT_EQ(row.color(kOffice11), row.office11) << row.name;
  }
  // The few overrides of the other painters.
  EXPECT_EQ(kStandard->DefaultColor63(), clWindow);
  EXPECT_EQ(kUltraFlat->DefaultColor58(), clBtnShadow);
  EXPECT_EQ(kThemed->DefaultColor63(), TColor(0xD5FFFF));
  EXPECT_EQ(kThemed->DefaultColor58(), TColor(0x9D9DA1));  // no "ComboBox" theme here
}

// Colours by button state. Throughout, a disabled state wins over both the painter's hot look and
// a colour passed by the caller.
TEST_F(PainterTest, ButtonAndCheckBoxColours) {
  // Asked for once the fixture's colours are in place. Both shades are compared with the painters'
  // answers and not with fixed numbers.
  const TColor hot = GetLightHighlightColor(), pressed = GetLightDownHighlightColor();
  EXPECT_EQ(kStandard->ButtonFaceColor(cxbsHot), clBtnFace);
  EXPECT_EQ(kUltraFlat->ButtonFaceColor(cxbsHot), hot);
  EXPECT_EQ(kUltraFlat->ButtonFaceColor(cxbsPressed), pressed);
  EXPECT_EQ(kUltraFlat->ButtonFaceColor(cxbsDisabled), clBtnFace);
  EXPECT_EQ(kOffice11->ButtonFaceColor(cxbsNormal), Office11Color01);
  EXPECT_EQ(kOffice11->ButtonFaceColor(cxbsHot), Office11Color34);
  EXPECT_EQ(kOffice11->ButtonFaceColor(cxbsPressed), Office11Color36);
  EXPECT_EQ(kOffice11->ButtonFaceColor(cxbsDisabled), clBtnFace);

  EXPECT_EQ(kStandard->ButtonGlyphColor(cxbsNormal), clBtnText);
  EXPECT_EQ(kStandard->ButtonGlyphColor(cxbsNormal, clRed), clRed);
  EXPECT_EQ(kStandard->ButtonGlyphColor(cxbsDisabled, clRed), clBtnShadow);
  // Pressed ultra-flat glyphs drop the caller's colour for highlight text, which has to stand out
  // on the pressed face; hot ones keep it.
  EXPECT_EQ(kUltraFlat->ButtonGlyphColor(cxbsPressed, clRed), clHighlightText);
  EXPECT_EQ(kUltraFlat->ButtonGlyphColor(cxbsHot, clRed), clRed);
  // Office 11: the given colour is ignored; pressed glyphs without a scheme are highlight text.
  EXPECT_EQ(kOffice11->ButtonGlyphColor(cxbsNormal, clRed), Office11Color42);
  EXPECT_EQ(kOffice11->ButtonGlyphColor(cxbsPressed), clHighlightText);
  EXPECT_EQ(kOffice11->ButtonGlyphColor(cxbsDisabled), Office11Color43);

  EXPECT_EQ(kStandard->CheckBoxColor(cxbsHot), clWindow);
  EXPECT_EQ(kStandard->CheckBoxColor(cxbsPressed), clBtnFace);
  EXPECT_EQ(kOffice11->CheckBoxColor(cxbsNormal), clWindow);
  EXPECT_EQ(kOffice11->CheckBoxColor(cxbsHot), Office11Color34);

  // Get() hands out the base painter type, while the members called below are reached through the
  // concrete types. A static_cast checks nothing at run time; it holds because these two
  // references were built from exactly these classes.
  const auto* ultraFlat = static_cast<const TcxUltraFlatLookAndFeelPainter*>(kUltraFlat.Get());
  const auto* office11 = static_cast<const TcxOffice11LookAndFeelPainter*>(kOffice11.Get());
  EXPECT_EQ(ultraFlat->ButtonBorderColor(cxbsNormal), clBtnShadow);
  EXPECT_EQ(ultraFlat->ButtonBorderColor(cxbsHot), clHighlight);
  EXPECT_EQ(office11->ButtonBorderColor(cxbsNormal), Office11Color13);
  EXPECT_EQ(office11->ButtonBorderColor(cxbsPressed), Office11Color33);
  EXPECT_EQ(office11->Office11HeaderBottomColor(), Office11Color04);
  EXPECT_EQ(office11->Office11Color250(), Office11Color14);

  EXPECT_EQ(kBase->CalculatorButtonTextColor(0), clMaroon);
  EXPECT_EQ(kBase->CalculatorButtonTextColor(7), clBlue);
  EXPECT_EQ(kBase->CalculatorButtonTextColor(23), clNavy);
  EXPECT_EQ(kBase->CalculatorButtonTextColor(26), clRed);
  EXPECT_EQ(kBase->GroupBoxCaptionTextColor(false), clBtnShadow);
}

// ---- Arrows -------------------------------------------------------------------------------------

TEST(LookAndFeelPainters, ArrowTriangles) {
  // Receives the three corners. The apex is p[1] in each direction, and the corners run clockwise
  // on screen: up goes left base, apex, right base, and down goes right base, apex, left base.
  TPoint p[3];
  // 16 x 16, automatic size: s = 4, the up triangle is 7 wide and 4 high with its apex at x 7.
  TcxCustomLookAndFeelPainter::ComputeArrowTriangle({0, 0, 16, 16}, adUp, false, 0, p);
  EXPECT_EQ(p[0], (TPoint{4, 9}));
  EXPECT_EQ(p[1], (TPoint{7, 6}));
  EXPECT_EQ(p[2], (TPoint{10, 9}));
  // Down uses the same box as up, columns 4 to 10 and rows 6 to 9, with the apex on the bottom row
  // instead of the top one.
  TcxCustomLookAndFeelPainter::ComputeArrowTriangle({0, 0, 16, 16}, adDown, false, 0, p);
  EXPECT_EQ(p[0], (TPoint{10, 6}));
  EXPECT_EQ(p[1], (TPoint{7, 9}));
  EXPECT_EQ(p[2], (TPoint{4, 6}));
  TcxCustomLookAndFeelPainter::ComputeArrowTriangle({0, 0, 16, 16}, adLeft, false, 0, p);
  // The middle line rounds halves away from zero: (16 - 7) / 2 gives 5.
  EXPECT_EQ(p[0], (TPoint{9, 11}));
  EXPECT_EQ(p[1], (TPoint{6, 8}));
  EXPECT_EQ(p[2], (TPoint{9, 5}));
  TcxCustomLookAndFeelPainter::ComputeArrowTriangle({0, 0, 16, 16}, adRight, false, 0, p);
  EXPECT_EQ(p[0], (TPoint{6, 5}));
  EXPECT_EQ(p[1], (TPoint{9, 8}));
  EXPECT_EQ(p[2], (TPoint{6, 11}));
  // Proportional: a wide rect is narrowed to its centred square first.
  TcxCustomLookAndFeelPainter::ComputeArrowTriangle({0, 0, 40, 16}, adUp, true, 0, p);
  // The rect 0 to 40 is cut to a 16-pixel square starting at (40 - 16) / 2 = 12, and the apex sits
  // 7 into it as before: 12 + 7 = 19. The base still spans 6, so the extra width has not made the
  // arrow any larger.
  EXPECT_EQ(p[1], (TPoint{19, 6}));
  EXPECT_EQ(p[2].X - p[0].X, 6);
  // The bars' name: size before direction.
  TcxCustomLookAndFeelPainter::ComputeArrowTriangle({0, 0, 16, 16}, p, 2, adDown);
  EXPECT_EQ(p[1], (TPoint{7, 8}));
}

// Looks at the embossed drawing of a disabled arrow, where two copies of one triangle overlap and
// the order in which they are drawn can be seen.
TEST_F(PainterTest, StateArrowEmbossedWhenDisabled) {
  TPaintDC dc(8, 8, kBack);
  CanvasPtr canvas(new TcxCanvas(dc.Dc));
  // The shadow copy covers columns 2 to 4 on row 3 and pixel (3, 4); the highlight copy covers
  // columns 3 to 5 on row 4 and pixel (4, 5). Both contain (3, 4), which must show shadow, so
  // swapping the two drawing steps fails on that pixel.
  kStandard->DrawStateArrow(canvas.get(), {0, 0, 8, 8}, cxbsDisabled, adDown);
  // A 3 x 2 triangle: highlight one pixel right and down, shadow over it.
  EXPECT_TRUE(Art(dc, {0, 0, 8, 8}, R"(
      ........
      ........
      ........
      ..sss...
      ...shh..
      ....h...
      ........
      ........)"));
}

// A caller that drew text over a ground leaves the canvas brush clear in the ground's colour. Each
// filled shape is drawn once after such text over a white ground and once after text over a ground
// in the shape's own colour: both drawings are the same, filled.
TEST_F(PainterTest, FilledShapesAreFilledWhateverColourTheCallerLeftTheBrushClearIn) {
  const struct {
    const char* Name;
    // The colour the shape is filled in. It serves twice: as the ground of the second drawing, and
    // as the colour to count in the first.
    TColor Fill;
    void (*Draw)(TcxCanvas*);
  } cases[] = {
      {"DrawDirectionArrow", clBlack,
       [](TcxCanvas* c) { kUltraFlat->DrawDirectionArrow(c, {2, 2, 18, 18}, adRight, clBlack); }},
      {"DrawStateArrow", clBtnText,
       [](TcxCanvas* c) { kStandard->DrawStateArrow(c, {2, 2, 18, 18}, cxbsNormal, adDown); }},
      {"DrawDropDownArrowGlyph", clRed,
       [](TcxCanvas* c) { kFlat->DrawDropDownArrowGlyph(c, {2, 2, 18, 18}, clRed); }},
      // No ground of its own: only the marks and the hands.
      {"DrawClockFace", TColor(0x808000),
       [](TcxCanvas* c) { kStandard->DrawClockFace(c, {0, 0, 20, 20}, EncodeTime(4, 40, 0, 0), clDefault); }},
      {"DrawDragAndDropArrow", TColor(0x00FF00),
       [](TcxCanvas* c) { DrawDragAndDropArrow(c, {5, 4, 16, 13}, apTop); }},
  };
  // Brings a canvas into the state a caller leaves behind after drawing text, then draws the
  // shape. The canvas is new on each call, so the two drawings of a case share no state.
  auto draw = [](TPaintDC& dc, const auto& c, TColor ground) {
    CanvasPtr canvas(new TcxCanvas(dc.Dc));
    LOGFONT font{};
    // A negative height asks GDI for a character height, not a cell height, here of 8 pixels.
    font.lfHeight = -8;
    std::strcpy(font.lfFaceName, orv::kTestFontFace);
    canvas->SetFont(font);
    // Filling the ground gives the brush the ground's colour, and the clear flag is set after
    // that. The shape therefore meets a brush that is clear but may already carry the colour it
    // wants, in which case comparing colours alone would not show that the brush has to be made
    // solid again.
    canvas->FillRectWithColor({0, 0, 20, 20}, ground);
    canvas->SetBrushClear(true);
    canvas->DrawTextInRect("a", {0, 0, 20, 20}, cxSingleLine);
    // Wipes the ground and the text off the surface but leaves the canvas and its brush alone, so
    // the pixels counted later belong to the shape.
    dc.Clear(kBack);
    c.Draw(canvas.get());
  };
  for (const auto& c : cases) {
    TPaintDC afterWhite(20, 20, kBack), afterOwnColour(20, 20, kBack);
    draw(afterWhite, c, clWhite);
    draw(afterOwnColour, c, c.Fill);
    const COLORREF fill = ColorToRGB(c.Fill);
    int filled = 0, differing = 0;
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 20; ++x) {
        // Each comparison adds 1 or 0, giving the number of pixels in the fill colour and the
        // number that differ between the two drawings.
        filled += afterWhite.At(x, y) == fill;
        differing += afterWhite.At(x, y) != afterOwnColour.At(x, y);
      }
    // Without this lower limit, two drawings that are both empty would count as equal and pass.
    EXPECT_GT(filled, 8) << c.Name;
    EXPECT_EQ(differing, 0) << c.Name;
  }
}

// ---- Buttons ------------------------------------------------------------------------------------

TEST_F(PainterTest, ButtonFrames) {
  // Six buttons of 6 x 6 side by side on one surface, so one picture covers them. They leave no
  // pixel of it bare, which is why the legend below has no letter for the background.
  TPaintDC dc(36, 6, kBack);
  CanvasPtr canvas(new TcxCanvas(dc.Dc));
  kStandard->DrawPushButton(canvas.get(), {0, 0, 6, 6}, "", cxbsNormal);
  kStandard->DrawPushButton(canvas.get(), {6, 0, 12, 6}, "", cxbsDefault);
  kStandard->DrawPushButton(canvas.get(), {12, 0, 18, 6}, "", cxbsPressed);
  kFlat->DrawPushButton(canvas.get(), {18, 0, 24, 6}, "", cxbsDefault);
  kUltraFlat->DrawPushButton(canvas.get(), {24, 0, 30, 6}, "", cxbsHot);
  kUltraFlat->DrawPushButton(canvas.get(), {30, 0, 36, 6}, "", cxbsDefault);
  // The hot fill is worked out from the system colours, so it needs a legend of its own with 'o'.
  // The sizes match the border widths in the metrics table: the standard default button is 3 wide
  // on each side, and 6 - 2 * 3 leaves no face at all, while the flat and ultra-flat default
  // buttons, 2 wide, leave a 2 x 2 face.
  const COLORREF hot = ColorToRGB(GetLightHighlightColor());
  // Standard normal, default and pressed; flat default; ultra-flat hot and default.
  const orv::TImageCheck c = orv::MatchAsciiArt(dc.Surface(), {0, 0, 36, 6}, R"(
      hhhhhdkkkkkkkkkkkkkkkkkkHHHHHHWWWWWW
      hlllsdkhhhdkksssskkhhhskHooooHWWWWWW
      hlffsdkhlsdkksffskkhffskHooooHWWffWW
      hlffsdkhssdkksffskkhffskHooooHWWffWW
      hssssdkddddkksssskksssskHooooHWWWWWW
      ddddddkkkkkkkkkkkkkkkkkkHHHHHHWWWWWW)",
                                                {{'h', kHighlight}, {'d', kDkShadow},
                                                 {'k', 0}, {'l', kLight}, {'s', kShadow},
                                                 {'f', kFace}, {'H', kSelection},
                                                 {'o', hot}, {'W', kWindowFrame}});
  EXPECT_TRUE(c) << c.Message;
}

TEST_F(PainterTest, UltraFlatGroupButtons) {
  // Three hot buttons: the middle one has highlight columns toward both neighbours, the outer
  // ones only toward theirs.
  TPaintDC dc(15, 5, kBack);
  CanvasPtr canvas(new TcxCanvas(dc.Dc));
  // Buttons are 5 wide and touch. Columns 4 and 5 are both in the highlight colour, one from the
  // right edge of the first button and one from the left edge of the second. The rows at the top
  // and bottom and the outermost columns stay bare.
  for (int i = 0; i < 3; ++i)
    kUltraFlat->DrawGroupButton(canvas.get(), {5 * i, 0, 5 * i + 5, 5}, cxbsHot, 3, i, clBlue);
  const COLORREF hot = ColorToRGB(GetLightHighlightColor());
  const orv::TImageCheck c = orv::MatchAsciiArt(dc.Surface(), {0, 0, 15, 5}, R"(
      ...............
      .oooHHoooHHooo.
      .oooHHoooHHooo.
      .oooHHoooHHooo.
      ...............)",
                                                {{'.', kBack}, {'H', kSelection}, {'o', hot}});
  EXPECT_TRUE(c) << c.Message;
  // Normal buttons frame themselves in the given colour; the first one's left edge moves in.
  dc.Clear(kBack);
  // For the first of three the widths are 2, 2, 1, 2, so the face of the 5 x 5 button is columns 2
  // and 3 of row 2. The blue frame lies just around it, from column 1 to column 4, with column 0
  // bare.
  kUltraFlat->DrawGroupButton(canvas.get(), {0, 0, 5, 5}, cxbsNormal, 3, 0, clBlue);
  EXPECT_TRUE(Art(dc, {0, 0, 5, 5}, R"(
      .....
      .bbbb
      .bffb
      .bbbb
      .....)"));
}

TEST_F(PainterTest, PushButtonCaption) {
  // The caption is centred, drawn in the glyph colour; a pressed ultra-flat button keeps its
  // glyph in place in highlight text on the pressed colour.
  TPaintDC dc(40, 16, kBack);
  CanvasPtr canvas(new TcxCanvas(dc.Dc));
  LOGFONT lf{};
  lf.lfHeight = -8;
  std::strcpy(lf.lfFaceName, orv::kTestFontFace);
  canvas->SetFont(lf);
  // An empty caption would hide a wrong text rect or colour, so this one has text. The pressed
  // state is the telling one, because there the glyph colour and the fill both change while the
  // position must not.
  kUltraFlat->DrawPushButton(canvas.get(), {0, 0, 40, 16}, "AB", cxbsPressed);
  const COLORREF pressed = ColorToRGB(GetLightDownHighlightColor());
  EXPECT_EQ(dc.At(0, 0), kSelection);
  EXPECT_EQ(dc.At(2, 2), pressed);
  // The text rect: inside the 1-pixel frame (1, 1, 39, 15); its even height of 14 is under 18,
  // so its top moves up one: (1, 0, 39, 15).
  TPaintDC reference(40, 16, pressed);
  // The expected caption is drawn by the canvas itself on a second surface already filled with the
  // pressed colour. The brush is clear so that the text leaves that ground as it is, and font,
  // flags and rect have to be the same as the painter's for the pixels to match.
  CanvasPtr referenceCanvas(new TcxCanvas(reference.Dc));
  referenceCanvas->SetFont(lf);
  referenceCanvas->SetBrushClear(true);
  referenceCanvas->SetFontColor(clHighlightText);
  referenceCanvas->DrawTextInRect("AB", {1, 0, 39, 15},
                                  cxAlignHCenter | cxAlignVCenter | cxShowPrefix | cxSingleLine);
  // Compares the inside of the one-pixel frame, 38 x 14 pixels. ASSERT stops at the first
  // difference, which is enough to find a shifted caption and avoids hundreds of messages.
  for (int y = 1; y < 15; ++y)
    for (int x = 1; x < 39; ++x) ASSERT_EQ(dc.At(x, y), reference.At(x, y)) << x << "," << y;
  // Counts text pixels in the reference, so that two blank captions cannot pass as equal.
  // Selection text is 255, 255, 254 and not pure white, so it cannot be mistaken for the highlight
  // colour.
  int ink = 0;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 40; ++x) ink += reference.At(x, y) == kSelectionText;
  EXPECT_GT(ink, 10);
}

// ---- Expand buttons, check boxes, radio buttons ----------------------------------------------------

TEST_F(PainterTest, ExpandButtons) {
  TPaintDC dc(35, 12, kBack);
  CanvasPtr canvas(new TcxCanvas(dc.Dc));
  // Standard is 12 pixels and ultra-flat 11, as ExpandCollapseButtonSize says, and the small
  // button is 9. The flag is the expanded state: false draws a plus, true a minus.
  kStandard->DrawExpandCollapseButton(canvas.get(), {0, 0, 12, 12}, false);
  // Puts the clip back to the whole surface before the next button, so that what one drawing
  // leaves in the clip cannot cut off the following one. The same is done again before the small
  // button.
  canvas->SetClipRegion(new TcxRegion(0, 0, 35, 12), roSet);
  kUltraFlat->DrawExpandCollapseButton(canvas.get(), {12, 0, 23, 11}, true);
  canvas->SetClipRegion(new TcxRegion(0, 0, 35, 12), roSet);
  kBase->DrawSmallPlusMinusButton(canvas.get(), {24, 0, 33, 9}, false, clBlue, clDefault);
  // Standard plus: raised frame, 9 x 9 face with a 5-pixel cross; ultra-flat minus in a
  // shadow frame; the small button framed in the border colour with a bare interior.
  EXPECT_TRUE(Art(dc, {0, 0, 35, 12}, R"(
      hhhhhhhhhhhdsssssssssss.bbbbbbbbb..
      hfffffffffsdsfffffffffs.b.......b..
      hfffffffffsdsfffffffffs.b...t...b..
      hfffftffffsdsfffffffffs.b...t...b..
      hfffftffffsdsfffffffffs.b.ttttt.b..
      hfftttttffsdsfftttttffs.b...t...b..
      hfffftffffsdsfffffffffs.b...t...b..
      hfffftffffsdsfffffffffs.b.......b..
      hfffffffffsdsfffffffffs.bbbbbbbbb..
      hfffffffffsdsfffffffffs............
      hssssssssssdsssssssssss............
      dddddddddddd.......................)"));
}

TEST_F(PainterTest, Office11ExpandButtonsFillTheirSquareAndBlendTheirCorners) {
  // The Office 11 button is as large as the painter says (11), its four rounded corners mixed
  // with what lies beneath, its plus or minus centred.
  ASSERT_EQ(kOffice11->ExpandCollapseButtonSize(), 11);
  TPaintDC dc(24, 11, kBack);
  CanvasPtr canvas(new TcxCanvas(dc.Dc));
  kOffice11->DrawExpandCollapseButton(canvas.get(), {0, 0, 11, 11}, false);
  kOffice11->DrawSmallPlusMinusButton(canvas.get(), {12, 0, 23, 11}, true, clRed, clRed);
  // The expected corners are mixed from a frame tint and the magenta ground. The top-left one
  // starts from a lighter tint than the other three, so a button that blended its four corners
  // alike would fail.
  const COLORREF light = ColorToRGB(BlendColors(TColor(RGB(158, 174, 191)), TColor(kBack), 25));
  const COLORREF dark = ColorToRGB(BlendColors(TColor(RGB(46, 70, 95)), TColor(kBack), 25));
  const COLORREF frame = RGB(46, 70, 95), kWhite = 0xFFFFFF;
  // The two buttons come from different methods, one plus and one minus, yet share frame, corners
  // and bar; 12 is the left edge of the second. The red passed to the small button appears in none
  // of these pixels.
  for (const int left : {0, 12}) {
    EXPECT_EQ(dc.At(left, 0), light) << left;
    EXPECT_EQ(dc.At(left + 10, 0), dark) << left;
    EXPECT_EQ(dc.At(left, 10), dark) << left;
    EXPECT_EQ(dc.At(left + 10, 10), dark) << left;
    for (int i = 1; i < 10; ++i) {
      EXPECT_EQ(dc.At(left + i, 0), frame) << left << "," << i;
      EXPECT_EQ(dc.At(left + i, 10), frame) << left << "," << i;
      EXPECT_EQ(dc.At(left, i), frame) << left << "," << i;
      EXPECT_EQ(dc.At(left + 10, i), frame) << left << "," << i;
    }
    // The bar of the sign: five pixels on the middle row.
    EXPECT_EQ(dc.At(left + 2, 5), kWhite) << left;
    for (int x = 3; x <= 7; ++x) EXPECT_EQ(dc.At(left + x, 5), 0u) << left << "," << x;
    EXPECT_EQ(dc.At(left + 8, 5), kWhite) << left;
  }
  // The plus has its upright, the minus (expanded, from the small button) has none.
  for (int y = 3; y <= 7; ++y) EXPECT_EQ(dc.At(5, y), 0u) << y;
  EXPECT_EQ(dc.At(5, 2), kWhite);
  EXPECT_EQ(dc.At(17, 3), kWhite);
  EXPECT_EQ(dc.At(23, 5), kBack);
}

// Draws two neighbouring cells into one picture, because the joint is made by both: each is told
// which neighbour it has and changes its own edge to suit.
TEST_F(PainterTest, HeaderCellsJoinWithoutDoubleLines) {
  TPaintDC dc(12, 5, kBack);
  CanvasPtr canvas(new TcxCanvas(dc.Dc));
  kStandard->DrawHeaderCell(canvas.get(), {0, 0, 6, 5}, {0, 0, 6, 5}, {nRight}, cxBordersAll,
                            cxbsNormal, 0, vaTop, false, false, "", nullptr, clNone, clBtnFace);
  // Second half of the joint. On cells 5 high the divider covers rows 1 to 3 of columns 5 and 6;
  // its ends on rows 1 and 3 turn to face, so just row 2 keeps the shadow and highlight pair.
  kStandard->DrawHeaderCell(canvas.get(), {6, 0, 12, 5}, {6, 0, 12, 5}, {nLeft}, cxBordersAll,
                            cxbsNormal, 0, vaTop, false, false, "", nullptr, clNone, clBtnFace);
  // The joint: the left cell's top-right pixel is lit and the ends of the divider take the
  // face colour; the divider itself stays (shadow | highlight).
  EXPECT_TRUE(Art(dc, {0, 0, 12, 5}, R"(
      hhhhhhhhhhhs
      hffffffffffs
      hffffshffffs
      hffffffffffs
      ssssssssssss)"));
  // Ultra-flat: a cell with a left neighbour leaves its left line to it; right and bottom
  // lines are always drawn.
  dc.Clear(kBack);
  // The borders come from the painter's own HeaderCellBorders, as the rule for shared lines lives
  // there and not in the drawing call. Column 5 is then the first cell's right line, and column 6
  // is already the second cell's face.
  kUltraFlat->DrawHeaderCell(canvas.get(), {0, 0, 6, 5}, {0, 0, 6, 5}, {nRight},
                             kUltraFlat->HeaderCellBorders({nRight}), cxbsNormal, 0, vaTop, false,
                             false, "", nullptr, clNone, clBtnFace);
  kUltraFlat->DrawHeaderCell(canvas.get(), {6, 0, 12, 5}, {6, 0, 12, 5}, {nLeft},
                             kUltraFlat->HeaderCellBorders({nLeft}), cxbsNormal, 0, vaTop, false,
                             false, "", nullptr, clNone, clBtnFace);
  EXPECT_TRUE(Art(dc, {0, 0, 12, 5}, R"(
      tttttttttttt
      tfffftffffft
      tfffftffffft
      tfffftffffft
      tttttttttttt)"));
}

// The arrows sit centred in 10 x 10 rects. The standard one fills columns 1 to 8 and rows 1 to 7;
// the ultra-flat one fills columns 12 to 18 and rows 1 to 8. Where the spare space is odd, the
// standard arrow leaves the larger gap below and the ultra-flat one on its left.
TEST_F(PainterTest, SortArrows) {
  TPaintDC dc(20, 10, kBack);
  CanvasPtr canvas(new TcxCanvas(dc.Dc));
  kStandard->DrawSortArrow(canvas.get(), {0, 0, 10, 10}, true);
  kUltraFlat->DrawSortArrow(canvas.get(), {10, 0, 20, 10}, false);
  // Standard ascending (8 x 7): a triangle pointing up, lit on the right, shadowed on the left
  // and bottom; ultra-flat descending (7 x 8), all in shadow.
  EXPECT_TRUE(Art(dc, {0, 0, 20, 10}, R"(
      ....................
      ....sh......sssssss.
      ....shh.....s.....s.
      ...s..h......s...ss.
      ...s..hh.....s...s..
      ..s....h......s.ss..
      ..s....hh.....s.s...
      .shhhhhhh......ss...
      ...............s....
      ....................)"));
}

TEST_F(PainterTest, IndicatorGlyphs) {
  TPaintDC dc(20, 11, kBack);
  CanvasPtr canvas(new TcxCanvas(dc.Dc));
  // Kind none must leave the surface alone. This is checked before anything else is drawn, while
  // each pixel of the area is still the ground colour.
  kStandard->DrawIndicatorGlyph(canvas.get(), {0, 0, 10, 11}, ikNone);
  for (int y = 0; y < 11; ++y)
    for (int x = 0; x < 10; ++x) ASSERT_EQ(dc.At(x, y), kBack);
  // 0x81: the arrow, centred ((10 - 8) / 2, (11 - 9) / 2); white is transparent.
  kStandard->DrawIndicatorGlyph(canvas.get(), {0, 0, 10, 11}, 0x81);
  kStandard->DrawIndicatorGlyph(canvas.get(), {10, 0, 20, 11}, ikFilter);
  const orv::TImageCheck c = orv::MatchAsciiArt(dc.Surface(), {0, 0, 20, 11}, R"(
      ....................
      ...#................
      ...##......########.
      ...###.....#......#.
      ...####....#......#.
      ...#####....#....#..
      ...####......####...
      ...###.......#..#...
      ...##........#..#...
      ...#.........####...
      ....................)",
                                                {{'.', kBack}, {'#', 0}});
  EXPECT_TRUE(c) << c.Message;
  // Kinds beyond the six glyphs draw nothing.
  dc.Clear(kBack);
  kStandard->DrawIndicatorGlyph(canvas.get(), {0, 0, 10, 11}, 7);
  // Pixel (3, 5) is black when the arrow is drawn, as row 5 of the picture shows, so finding the
  // ground there means that nothing was painted over it.
  EXPECT_EQ(dc.At(3, 5), kBack);
  EXPECT_EQ(GetIndicatorImages()->GetCount(), 6);
}

// The boolean is the horizontal flag and the rect is the element's own place, so elements can be
// drawn and checked one at a time without a whole scroll bar.
TEST_F(PainterTest, ScrollBarElements) {
  TPaintDC dc(16, 8, kBack);
  CanvasPtr canvas(new TcxCanvas(dc.Dc));
  // A disabled thumb draws nothing; an empty rect neither.
  kStandard->DrawScrollBarElement(canvas.get(), false, {0, 0, 8, 8}, sbpThumbnail, cxbsDisabled);
  kUltraFlat->DrawScrollBarElement(canvas.get(), false, {0, 0, 0, 8}, sbpLineUp, cxbsNormal);
  EXPECT_EQ(dc.At(3, 3), kBack);
  // Page areas: the light checkerboard, the dark one when pressed.
  kStandard->DrawScrollBarElement(canvas.get(), true, {0, 0, 4, 2}, sbpPageUp, cxbsNormal);
  kStandard->DrawScrollBarElement(canvas.get(), true, {4, 0, 8, 2}, sbpPageDown, cxbsPressed);
  EXPECT_TRUE(Art(dc, {0, 0, 8, 2}, R"(
      fhfhkdkd
      hfhfdkdk)"));
  // The standard thumb: raised frame and face.
  kStandard->DrawScrollBarElement(canvas.get(), false, {8, 0, 14, 6}, sbpThumbnail, cxbsHot);
  EXPECT_TRUE(Art(dc, {8, 0, 14, 6}, R"(
      fffffd
      fhhhsd
      fhffsd
      fhffsd
      fssssd
      dddddd)"));
}

TEST_F(PainterTest, FilterBoxCloseButtonShiftsOnlyWhereTheGlyphStateFollows) {
  // Each state gets a surface of its own, so the two drawings can be compared pixel by pixel. The
  // first pair uses the base painter, whose close button is 14 high, the second ultra-flat, where
  // it is 15.
  TPaintDC a(16, 14, kBack), b(16, 14, kBack);
  CanvasPtr ca(new TcxCanvas(a.Dc)), cb(new TcxCanvas(b.Dc));
  kBase->DrawFilterBoxCloseButton(ca.get(), {0, 0, 16, 14}, cxbsNormal);
  kBase->DrawFilterBoxCloseButton(cb.get(), {0, 0, 16, 14}, cxbsPressed);
  // The base's pressed face is the same colour: the cross moved one pixel right and down.
  for (int y = 0; y < 13; ++y)
    for (int x = 0; x < 15; ++x) ASSERT_EQ(a.At(x, y), b.At(x + 1, y + 1)) << x << "," << y;
  EXPECT_EQ(a.At(4, 3), kBtnText);  // c = 16 / 2 - 1 = 7, origin (4, 3)
  // Ultra-flat glyphs stay put when pressed.
  TPaintDC c(16, 15, kBack), d(16, 15, kBack);
  CanvasPtr cc(new TcxCanvas(c.Dc)), cd(new TcxCanvas(d.Dc));
  kUltraFlat->DrawFilterBoxCloseButton(cc.get(), {0, 0, 16, 15}, cxbsHot);
  kUltraFlat->DrawFilterBoxCloseButton(cd.get(), {0, 0, 16, 15}, cxbsPressed);
  // Hot and pressed differ in face and glyph colour, so the colours cannot be compared directly.
  // Instead each pixel is asked whether it belongs to the glyph, button text when hot and
  // selection text when pressed, and the two answers must agree at the same place with no shift.
  for (int y = 0; y < 15; ++y)
    for (int x = 0; x < 16; ++x)
      ASSERT_EQ(c.At(x, y) == kBtnText, d.At(x, y) == kSelectionText) << x << "," << y;
}

TEST_F(PainterTest, CheckBoxes) {
  TPaintDC dc(39, 13, kBack);
  CanvasPtr canvas(new TcxCanvas(dc.Dc));
  // Three painters side by side, each in its own 13 x 13 square: checked, grayed and disabled but
  // checked.
  kStandard->DrawCheckBox(canvas.get(), {0, 0, 13, 13}, cxbsNormal, true);
  kFlat->DrawCheckBoxWithState(canvas.get(), {13, 0, 26, 13}, cxbsNormal, cbsGrayed);
  kUltraFlat->DrawCheckBox(canvas.get(), {26, 0, 39, 13}, cxbsDisabled, true);
  // Standard checked: sunken two-pixel frame, window face, the three-stroke mark.
  EXPECT_TRUE(Art(dc, {0, 0, 13, 13}, R"(
      ddddddddddddl
      dsssssssssshl
      dswwwwwwwwwhl
      dswwwwwwwtwhl
      dswwwwwwttwhl
      dswtwwwtttwhl
      dswttwtttwwhl
      dswtttttwwwhl
      dswwtttwwwwhl
      dswwwtwwwwwhl
      dswwwwwwwwwhl
      dhhhhhhhhhhhl
      lllllllllllll)"));
  // Flat grayed: frame and face, no mark.
  for (int y = 3; y < 10; ++y)
    for (int x = 16; x < 23; ++x) ASSERT_EQ(dc.At(x, y), kWindow) << x << "," << y;
  // Ultra-flat disabled: the mark in gray text on the button face.
  EXPECT_EQ(dc.At(26, 0), kBtnText);
  EXPECT_EQ(dc.At(27, 1), kFace);
  int gray = 0;
  for (int y = 2; y < 11; ++y)
    for (int x = 28; x < 37; ++x) gray += dc.At(x, y) == kGrayText;
  // 21 is the whole mark: its rows hold 1, 2, 4, 5, 5, 3 and 1 pixels, as in the standard box
  // drawn above, so the disabled mark has the same shape in another colour.
  EXPECT_EQ(gray, 21);
  // A clear brush leaves the background and draws only the mark.
  dc.Clear(kBack);
  canvas->SetBrushClear(true);
  kStandard->DrawCheckMark(canvas.get(), {0, 0, 9, 9}, cxbsNormal, true, clRed);
  canvas->SetBrushClear(false);
  EXPECT_EQ(dc.At(0, 0), kBack);
  // The mark is drawn at (0, 0) here and at (2, 2) inside the box above, so (4, 6) is the pixel
  // shown there at (6, 8), which is part of the mark.
  EXPECT_EQ(dc.At(4, 6), COLORREF(0x0000FF));
}

TEST_F(PainterTest, RadioButtonImages) {
  TcxRadioButtonImageList* list = GetRadioButtonImageList();
  // 4 kinds, 4 states and 8 combinations of the three flags give 4 * 4 * 8 = 128 images.
  EXPECT_EQ(list->GetImageList()->GetCount(), 128);
  EXPECT_EQ(list->GetSize(), (TSize{12, 12}));
  // Every combination has its own image.
  std::vector<Integer> seen;
  for (int kind = 0; kind < 4; ++kind)
    for (int state = cxbsNormal; state <= cxbsDisabled; ++state)
      for (int flags = 0; flags < 8; ++flags)
        seen.push_back(list->GetImageIndex(TcxLookAndFeelKind(kind), TcxButtonState(state),
                                           flags & 1, flags & 2, flags & 4));
  // unique removes just neighbouring duplicates, so the list has to be sorted first. With 128
  // different indexes, the smallest 0 and the largest 127, the mapping uses each image exactly
  // once and leaves no gap.
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(std::unique(seen.begin(), seen.end()) - seen.begin(), 128);
  EXPECT_EQ(seen.front(), 0);
  EXPECT_EQ(seen.back(), 127);
  // The pattern: corners outside, the ring around a body, the dot in the middle.
  EXPECT_EQ(list->GetPatternIndex(0, 0), 0);
  EXPECT_EQ(list->GetPatternIndex(5, 0), 1);
  EXPECT_EQ(list->GetPatternIndex(6, 11), 2);
  EXPECT_EQ(list->GetPatternIndex(5, 5), 6);

  TPaintDC dc(24, 12, kBack);
  CanvasPtr canvas(new TcxCanvas(dc.Dc));
  // The background argument decides what the corners show: clDefault leaves what is beneath, while
  // red is painted there.
  kStandard->DrawRadioButton(canvas.get(), 0, 0, cxbsNormal, true, false, clDefault);
  kStandard->DrawRadioButton(canvas.get(), 12, 0, cxbsNormal, false, false, clRed);
  EXPECT_EQ(dc.At(0, 0), kBack);                // transparent corner
  EXPECT_EQ(dc.At(12, 0), COLORREF(0x0000FF));   // the explicit background
  EXPECT_EQ(dc.At(5, 5), kWindowText);           // the dot
  EXPECT_EQ(dc.At(5, 0), kShadow);               // outer ring, upper-left half
  EXPECT_EQ(dc.At(12 + 5, 5), kWindow);          // unchecked: body
  // After a system colour change the next radio button shows the new colours: the change
  // reaches the images through the system's colour-change notice, as a user's change does.
  const INT element = COLOR_WINDOW;
  const COLORREF window = RGB(240, 250, 200);
  // Calls the system function and not the test helper, and sends no notice to the painters by
  // hand. If the cached images did not follow the system's own message, the redraw below would
  // still show the old window colour.
  ASSERT_TRUE(SetSysColors(1, &element, &window));
  kStandard->DrawRadioButton(canvas.get(), 12, 0, cxbsNormal, false, false, clRed);
  // The body pixel that was the fixture's window colour before the change now has the new one. The
  // button was redrawn on the same spot, so the value comes from fresh image data.
  EXPECT_EQ(dc.At(12 + 5, 5), COLORREF(RGB(240, 250, 200)));
}

// Goes through the same 128 combinations, now by pixels: each drawn button is compared with the
// colour that RadioButtonPatternColor gives for the pattern index at that place. An image stored
// under the wrong index, or built with another state's colours, is caught here although the
// indexes are all different.
TEST_F(PainterTest, EveryRadioButtonLookIsDrawnInItsOwnColours) {
  TcxRadioButtonImageList* list = GetRadioButtonImageList();
  const TSize size = list->GetSize();
  TPaintDC dc(size.cx, size.cy, kBack);
  CanvasPtr canvas(new TcxCanvas(dc.Dc));
  for (int kind = 0; kind < 4; ++kind)
    for (int state = cxbsNormal; state <= cxbsDisabled; ++state)
      for (int flags = 0; flags < 8; ++flags) {
        // The three low bits of flags stand for the booleans in the same order as in the index
        // test above.
        const bool checked = flags & 1, focused = flags & 2, designing = flags & 4;
        dc.Clear(kBack);
        list->Draw(canvas.get(), 0, 0, clDefault, TcxLookAndFeelKind(kind), TcxButtonState(state),
                   checked, focused, designing);
        for (int y = 0; y < size.cy; ++y)
          for (int x = 0; x < size.cx; ++x) {
            const Integer index = list->GetPatternIndex(x, y);
            // Index 0 is outside the button and must show the ground, because the image is drawn
            // with clDefault as its background. Any other index has a colour that depends on kind,
            // state and the flags.
            const COLORREF expected =
                index == 0 ? kBack
                           : ColorToRGB(RadioButtonPatternColor(index, TcxLookAndFeelKind(kind),
                                                                TcxButtonState(state), checked,
                                                                focused, designing));
            ASSERT_EQ(dc.At(x, y), expected) << "kind " << kind << ", state " << state
                                             << ", flags " << flags << ", pixel " << x << "," << y;
          }
      }
}

TEST_F(PainterTest, Office11HotHeaderCell) {
  TPaintDC dc(12, 12, kBack);
  CanvasPtr canvas(new TcxCanvas(dc.Dc));
  // The cell stops one pixel short of the surface at the right and two at the bottom, so a band
  // that runs too far can be seen on bare ground.
  kOffice11->DrawHeaderCell(canvas.get(), {1, 1, 11, 10}, {1, 1, 11, 10}, {}, cxBordersAll,
                            cxbsHot, 0, vaTop, false, false, "", nullptr, clNone, clRed);
  // Filled flat in the hot colour (the background colour argument is not used), with a
  // 3-pixel gradient line from one pixel left of the content to one pixel below it.
  const COLORREF hotFill = ColorToRGB(Office11Color03);
  EXPECT_EQ(dc.At(5, 4), hotFill);
  EXPECT_EQ(dc.At(1, 1), COLORREF(ColorToRGB(BlendColors(Office11Color03, Office11Color04, 50))));
  // Rows 8 and 9 are the last two of the cell, whose bottom edge of 10 is exclusive. They show the
  // two ends of the gradient, Office11Color34 above and Office11Color35 below, and row 10 stays
  // bare.
  EXPECT_EQ(dc.At(5, 8), COLORREF(ColorToRGB(Office11Color34)));
  EXPECT_EQ(dc.At(1, 8), COLORREF(ColorToRGB(Office11Color34)));  // content starts at 2
  EXPECT_EQ(dc.At(5, 9), COLORREF(ColorToRGB(Office11Color35)));
  EXPECT_EQ(dc.At(5, 10), kBack);
  EXPECT_EQ(dc.At(11, 8), kBack);
  // A footer cell is filled flat without the bottom band.
  dc.Clear(kBack);
  // The footer cell covers the whole surface. Rows 1 and 10 having the same colour shows that the
  // fill runs flat from top to bottom, and the red background argument is not used here either;
  // the corner shows the border colour.
  kOffice11->DrawFooterCell(canvas.get(), {0, 0, 12, 12}, 0, vaTop, false, "", nullptr, clNone,
                            clRed);
  const COLORREF top = ColorToRGB(BlendColors(Office11Color03, Office11Color04, 50));
  EXPECT_EQ(dc.At(5, 1), top);
  EXPECT_EQ(dc.At(5, 10), top);
  EXPECT_EQ(dc.At(0, 0), COLORREF(ColorToRGB(Office11Color13)));
}

}  // namespace
