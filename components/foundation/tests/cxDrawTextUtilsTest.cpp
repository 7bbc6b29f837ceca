// The multi-line text engine with the test font (cell 10 pixels high, every character 5 wide):
// line breaking as tables of rows, placement, and the drawn pixels.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "components/foundation/cxDrawTextUtils.h"
#include "components/foundation/dxCore.h"
#include "components/foundation/tests/PaintFixture.h"
#include "platform/controls/Graphics.h"
#include "platform/drawing/Gdi.h"

namespace {

using paint_test::TPaintDC;

HFONT MakeTestFont(int height, bool bold = false) {
  LOGFONT lf{};
  lf.lfHeight = height;
  lf.lfWeight = bold ? FW_BOLD : FW_NORMAL;
  std::strcpy(lf.lfFaceName, orv::kTestFontFace);
  return CreateFontIndirect(&lf);
}

// The test font as a font object, as the editors hand their fonts to the one-call drawing.
std::unique_ptr<TFont, orv::FreeDeleter> MakeTestFontObject(int height, bool bold = false, TColor color = clBlack) {
  std::unique_ptr<TFont, orv::FreeDeleter> font(new TFont);
  font->SetName(orv::kTestFontFace);
  font->SetHeight(height);
  font->SetStyle(bold ? TFontStyles{fsBold} : TFontStyles{});
  font->SetColor(color);
  return font;
}

std::u16string Rows(TcxTextRows& rows, Integer count) {
  std::u16string s;
  for (Integer i = 0; i < count; ++i) {
    if (i) s += u'|';
    const TextRow& r = GetTextRow(rows, i);
    s.append(r.Start, std::size_t(r.Length));
  }
  return s;
}

class TextLayout : public ::testing::Test {
 protected:
  TextLayout() : Font(MakeTestFont(-8)) {
    Old = SelectObject(Dc.Dc, Font);
    SetTextColor(Dc.Dc, 0x000000);
  }
  ~TextLayout() override {
    SelectObject(Dc.Dc, Old);
    DeleteObject(Font);
  }
  // Lays the text out in a rectangle `width` wide and `height` high.
  Integer Layout(const std::u16string& text, Cardinal flags, Integer width, Integer height = 1000,
                 Boolean* fits = nullptr) {
    CalculateTextParams(Dc.Dc, flags, Params);
    Integer count = 0;
    Text = text;
    const Boolean f =
        MakeTextRowsWide(Dc.Dc, Text.data(), Integer(Text.size()), {0, 0, width, height}, Params, Result, count);
    if (fits) *fits = f;
    return count;
  }
  ::testing::AssertionResult Art(const TRect& area, std::string_view art) {
    return Dc.Art(area, art, {{'#', 0x000000}, {'.', 0xFFFFFF}, {'b', 0xFF0000}, {'w', 0xFEFFFF}});
  }

  TPaintDC Dc{120, 80};
  HFONT Font;
  HGDIOBJ Old;
  TextLayoutParams Params;
  TcxTextRows Result;
  std::u16string Text;
};

// A row is as wide as its own characters: neither the word that moved to the next row nor the
// blank trimmed off a centred or right-aligned row counts (every character is 5 wide).
TEST_F(TextLayout, RowWidthsCountOnlyTheRowsOwnCharacters) {
  struct TCase {
    Cardinal Flags;
    const char16_t* Rows;
    Integer Widths[3];
  };
  const TCase cases[] = {
      {TextFlagWordBreak, u"aaa |bbbb |cc", {20, 25, 10}},
      {TextFlagWordBreak | TextFlagCenterHorz, u"aaa|bbbb|cc", {15, 20, 10}},
      {TextFlagWordBreak | TextFlagRight, u"aaa|bbbb|cc", {15, 20, 10}},
      {TextFlagSingleLine, u"aaa bbbb cc", {55, 0, 0}},
  };
  for (const TCase& c : cases) {
    const Integer count = Layout(u"aaa bbbb cc", c.Flags, 27);
    EXPECT_EQ(Rows(Result, count), c.Rows) << c.Flags;
    for (Integer i = 0; i < count; ++i) EXPECT_EQ(GetTextRow(Result, i).Width, c.Widths[i]) << c.Flags << " row " << i;
  }
}

TEST_F(TextLayout, Parameters) {
  CalculateTextParams(Dc.Dc, TextFlagEndEllipsis | TextFlagCenterHorz | TextFlagBottom | TextFlagWordBreak, Params);
  EXPECT_EQ(Params.FontHeight, 10);
  EXPECT_EQ(Params.RowHeight, 10);
  EXPECT_EQ(Params.EllipsisWidth, 15);
  EXPECT_EQ(Params.HorzAlign, 1);
  EXPECT_EQ(Params.VertAlign, 2);
  EXPECT_TRUE(Params.WordBreak);
  EXPECT_FALSE(Params.SingleLine);
  EXPECT_EQ(Params.OnePixel, 1);
  // The row pitch is scaled and rounded half to even.
  CalculateTextParams(Dc.Dc, 0, Params, 1.25);
  EXPECT_EQ(Params.RowHeight, 12);
  CalculateTextParams(Dc.Dc, 0, Params, 1.35);
  EXPECT_EQ(Params.RowHeight, 14);
  CalculateTextParams(Dc.Dc, TextFlagAutoIndents, Params);
  EXPECT_EQ(PrepareTextRect({0, 0, 100, 50}, Params, 3, 4), (TRect{5, 2, 94, 48}));
  EXPECT_EQ(UnprepareTextRect(PrepareTextRect({0, 0, 100, 50}, Params, 3, 4), Params, 3, 4),
            (TRect{0, 0, 100, 50}));
}

TEST_F(TextLayout, LineBreaking) {
  const Cardinal wb = TextFlagWordBreak;
  const struct {
    const char16_t* Text;
    Integer Width;
    Cardinal Flags;
    const char16_t* Rows;
  } cases[] = {
      {u"aa bb cc", 25, wb, u"aa bb|cc"},
      // Left alignment keeps the blank before the break and skips the one after it.
      {u"aa bb cc", 20, wb, u"aa |bb |cc"},
      {u"aa bb cc", 12, wb, u"aa|bb|cc"},
      {u"aa bb cc", 20, wb | TextFlagRight, u"aa|bb|cc"},
      // A blank that does not fit where the row breaks begins no row, whatever the alignment.
      {u"aa bb cc", 12, wb | TextFlagRight, u"aa|bb|cc"},
      {u"aa bb cc", 12, TextFlagJustify, u"aa|bb|cc"},
      {u"aa bb cc", 12, TextFlagDistribute, u"aa|bb|cc"},
      {u"aaa bb", 17, TextFlagJustify, u"aaa|bb"},
      {u"aa bb cc", 20, wb | TextFlagCenterHorz, u"aa|bb|cc"},
      // Justify and distribute always break, and trim the blanks at the end.
      {u"aa bb cc", 20, TextFlagJustify, u"aa|bb|cc"},
      {u"aa    bb", 10, wb | TextFlagSkipLeadingBlanks, u"aa|bb"},
      // A word wider than the row stays whole unless characters may break.
      {u"abcdefgh xy", 20, wb, u"abcdefgh|xy"},
      {u"abcdefgh xy", 20, wb | TextFlagCharBreak, u"abcd|efgh|xy"},
      {u"abcdefgh xy", 20, wb | TextFlagEditControl, u"abcd|efgh|xy"},
      {u"abcdefgh", 3, wb | TextFlagCharBreak, u"a|b|c|d|e|f|g|h"},  // one character at least
      // The line end right after a character that fills a row alone ends that row: no empty row.
      {u"abc\r\nxy", 3, wb | TextFlagCharBreak, u"a|b|c|x|y"},
      {u"ab \r\nxy", 3, wb | TextFlagEditControl, u"a|b| |x|y"},
      // The line end right after a word wider than the row ends that row: no empty row follows.
      {u"Hi\r\nabcdefgh\r\nxy", 20, wb, u"Hi|abcdefgh|xy"},
      {u"Hi\nabcdefgh\nxy", 20, wb, u"Hi|abcdefgh|xy"},
      {u"Hi abcdefgh\n\nxy", 20, wb, u"Hi |abcdefgh||xy"},
      // The line end right after a blank that did not fit ends that row too.
      {u"aa bb \r\ncc", 25, wb, u"aa bb|cc"},
      {u"aa bb \ncc", 25, wb | TextFlagRight, u"aa bb|cc"},
      {u"aa bb \r\n\r\ncc", 25, wb | TextFlagCenterHorz, u"aa bb||cc"},
      // Line ends: CR LF, LF CR, and a pair of the same kind makes an empty row.
      {u"AB\r\nCD", 100, wb, u"AB|CD"},
      {u"AB\n\rCD", 100, wb, u"AB|CD"},
      {u"AB\r\rCD", 100, wb, u"AB||CD"},
      {u"AB\n\nCD", 100, 0, u"AB||CD"},
      {u"AB\r\n", 100, 0, u"AB"},
      // Without word break only line ends break.
      {u"aa bb cc\ndd", 10, 0, u"aa bb cc|dd"},
      // An ideograph is a word; a full stop after it stays on its row.
      {u"\u4E00\u3002\u4E01", 10, wb, u"\u4E00\u3002|\u4E01"},
      {u"\u4E00\u4E01\u4E02", 10, wb, u"\u4E00\u4E01|\u4E02"},
      {u"ab\u4E00cd", 15, wb, u"ab\u4E00|cd"},
  };
  for (const auto& c : cases) {
    const Integer count = Layout(c.Text, c.Flags, c.Width);
    EXPECT_EQ(Rows(Result, count), std::u16string(c.Rows))
        << "text #" << (&c - cases) << " width " << c.Width;
  }
}

// A row that begins at a line end takes the line end and moves on, also in a rectangle with no
// room at all (right of left): the layout ends however many rows it may make.
TEST_F(TextLayout, ARowAtALineEndMovesOnWhateverTheWidth) {
  const std::u16string text = u"abcdefgh\r\nxy";
  for (const Integer width : {20, -10}) {
    for (const Cardinal flags : {TextFlagWordBreak | TextFlagCenterVert, TextFlagWordBreak | TextFlagReturnRowCount}) {
      SCOPED_TRACE(testing::Message() << "width " << width << " flags " << flags);
      CalculateTextParams(Dc.Dc, flags, Params);
      TcxTextRows rows;
      Integer count = 0;
      MakeTextRowsWide(Dc.Dc, text.data(), Integer(text.size()), TRect{0, 0, width, 100}, Params, rows, count, 50);
      ASSERT_EQ(Rows(rows, count), u"abcdefgh|xy");
      MakeTextRowsWide(Dc.Dc, text.data(), Integer(text.size()), TRect{0, 0, width, 100}, Params, rows, count, 0);
      EXPECT_EQ(Rows(rows, count), u"abcdefgh|xy");
    }
  }
}

TEST_F(TextLayout, JustifyLeavesParagraphEndsAloneDistributeDoesNot) {
  Integer count = Layout(u"aa bb cc dd", TextFlagJustify, 30);
  ASSERT_EQ(count, 2);
  EXPECT_EQ(Rows(Result, count), u"aa bb|cc dd");
  EXPECT_EQ(GetTextRow(Result, 0).BlankCount, 1);
  EXPECT_EQ(GetTextRow(Result, 0).Width, 25);
  EXPECT_EQ(GetTextRow(Result, 1).BlankCount, 0);
  count = Layout(u"aa bb cc dd", TextFlagDistribute, 30);
  EXPECT_EQ(GetTextRow(Result, 1).BlankCount, 1);
  count = Layout(u"aabbcc", TextFlagDistribute, 50);
  EXPECT_EQ(GetTextRow(Result, 0).BlankCount, 0);
}

TEST_F(TextLayout, RowsThatFitAndTheLastRow) {
  Boolean fits = false;
  // 2.5 rows of room: an edit control shows no partly visible row.
  EXPECT_EQ(Layout(u"a b c d e", TextFlagWordBreak | TextFlagEditControl, 5, 25, &fits), 2);
  EXPECT_FALSE(fits);
  EXPECT_EQ(Layout(u"a b c d e", TextFlagWordBreak, 5, 25, &fits), 3);
  EXPECT_FALSE(fits);
  EXPECT_EQ(Layout(u"a b c", TextFlagWordBreak, 5, 30, &fits), 3);
  EXPECT_TRUE(fits);
  // A single line is measured against the width.
  EXPECT_EQ(Layout(u"abc def", TextFlagSingleLine, 30, 10, &fits), 1);
  EXPECT_FALSE(fits);
  EXPECT_EQ(Layout(u"", TextFlagWordBreak, 30, 10, &fits), 0);
  EXPECT_TRUE(fits);
  // Measuring is never short of room.
  // Measuring breaks only at line ends and inside overlong lines, one character a row here.
  EXPECT_EQ(Layout(u"a b c d e", TextFlagWordBreak | TextFlagCalcRect | TextFlagCharBreak, 5, 10, &fits), 9);
  EXPECT_TRUE(fits);
}

TEST_F(TextLayout, RowsBeyondTheInlineOnesAndOffsets) {
  std::u16string text;
  for (int i = 0; i < 40; ++i) text += u"ab\n";
  const Integer count = Layout(text, 0, 100);
  ASSERT_EQ(count, 40);
  EXPECT_EQ(GetTextRowCount(Result), 40);
  EXPECT_EQ(GetTextRow(Result, 35).Offset, 105);
  EXPECT_EQ(GetTextRow(Result, 35).Length, 2);
  EXPECT_GE(Result.DynamicRows.size(), 8u);
  EXPECT_EQ(GetMaxTextRowWidth(Result, 100), 10);
  ClearTextRows(Result);
  EXPECT_EQ(GetTextRowCount(Result), 0);
  EXPECT_EQ(GetMaxTextRowWidth(Result, 10), 0);
}

TEST_F(TextLayout, Placement) {
  const struct {
    Cardinal Flags;
    Integer Top0, Top1, Left1;
  } cases[] = {
      {TextFlagTop, 10, 20, 20},
      {TextFlagCenterVert | TextFlagCenterHorz, 25, 35, 45},  // (50 - 20) / 2; (60 - 10) / 2 + 20
      {TextFlagBottom | TextFlagRight, 40, 50, 70},
      {TextFlagDistributeVert, 10, 50, 20},                   // the gap grows to 50 - 10
  };
  for (const auto& c : cases) {
    const TRect r{20, 10, 80, 60};
    CalculateTextParams(Dc.Dc, c.Flags, Params);
    Integer count = 0;
    Text = u"abcd\nab";
    MakeTextRowsWide(Dc.Dc, Text.data(), Integer(Text.size()), r, Params, Result, count, 0);
    ASSERT_EQ(count, 2);
    ArrangeTextRows(Dc.Dc, r, Params, Result, count);
    EXPECT_EQ(GetTextRow(Result, 0).Top, c.Top0) << c.Flags;
    EXPECT_EQ(GetTextRow(Result, 1).Top, c.Top1) << c.Flags;
    EXPECT_EQ(GetTextRow(Result, 1).Left, c.Left1) << c.Flags;
  }
  // Clamps keep overflowing rows inside the rectangle's left and top.
  CalculateTextParams(Dc.Dc, TextFlagRight | TextFlagBottom | TextFlagClampLeft | TextFlagClampTop, Params);
  Integer count = 0;
  Text = u"abcdefgh\nx\ny";
  MakeTextRowsWide(Dc.Dc, Text.data(), Integer(Text.size()), {0, 0, 20, 20}, Params, Result, count, 0);
  ArrangeTextRows(Dc.Dc, {0, 0, 20, 20}, Params, Result, count);
  EXPECT_EQ(GetTextRow(Result, 0).Left, 0);
  EXPECT_EQ(GetTextRow(Result, 0).Top, 0);
}

TEST_F(TextLayout, MeasuringInOneCall) {
  TRect r{10, 10, 200, 10};
  EXPECT_EQ(DrawFormattedTextDC(Dc.Dc, "aa bb\ncc", r, TextFlagCalcRect | TextFlagWordBreak), 20);
  EXPECT_EQ(r, (TRect{10, 10, 35, 30}));  // as wide as the widest line, as high as its rows
  r = {0, 0, 12, 0};
  EXPECT_EQ(DrawFormattedTextDC(Dc.Dc, "abcdef", r, TextFlagCalcRect | TextFlagWordBreak | TextFlagCharBreak), 30);
  EXPECT_EQ(r, (TRect{0, 0, 10, 30}));
  r = {0, 0, 100, 0};
  EXPECT_EQ(DrawFormattedTextDC(Dc.Dc, "a\nb\nc", r, TextFlagCalcRect | TextFlagReturnRowCount), 3);
  // A line wider than the rectangle is one row, also when counted.
  r = {0, 0, 20, 100};
  EXPECT_EQ(DrawFormattedTextDC(Dc.Dc, "Hi\r\nabcdefgh\r\nxy", r, TextFlagWordBreak | TextFlagReturnRowCount), 3);
  r = {0, 0, 100, 0};
  EXPECT_EQ(DrawFormattedTextDC(Dc.Dc, "a\nb\nc", r, TextFlagCalcRect, nullptr, 2), 20);
  EXPECT_EQ(r.Bottom, 20);
  r = {0, 0, 100, 100};
  EXPECT_EQ(DrawFormattedTextDC(Dc.Dc, "&File", r, TextFlagCalcRect | TextFlagSingleLine | TextFlagRemovePrefix), 10);
  EXPECT_EQ(r.Right, 20);
  // Right-aligned words in a rectangle without room for the blank between them: a row each.
  r = {0, 0, 12, 100};
  EXPECT_EQ(DrawFormattedTextDC(Dc.Dc, "aa bb cc", r, TextFlagWordBreak | TextFlagRight), 30);
}

TEST_F(TextLayout, NothingToDrawAnswersZeroAndDrawsNothing) {
  TRect r{0, 0, 100, 40};
  EXPECT_EQ(DrawFormattedTextDC(Dc.Dc, "", r, TextFlagWordBreak), 0);
  r = {10, 0, 10, 40};
  EXPECT_EQ(DrawFormattedTextDC(Dc.Dc, "abc", r, TextFlagWordBreak), 0);
  r = {0, 0, 100, 0};
  EXPECT_EQ(DrawFormattedTextDC(Dc.Dc, "abc", r, TextFlagWordBreak), 0);
  r = {0, 0, 100, 40};
  EXPECT_EQ(DrawFormattedTextDC(Dc.Dc, "&", r, TextFlagRemovePrefix), 0);
  for (int y = 0; y < 80; ++y)
    for (int x = 0; x < 120; ++x) ASSERT_EQ(Dc.At(x, y), 0xFFFFFFu);
  // The DC keeps its colour, font and background mode.
  SetBkMode(Dc.Dc, OPAQUE);
  auto other = MakeTestFontObject(-16, false, clBlue);
  r = {0, 0, 100, 40};
  EXPECT_EQ(DrawFormattedTextDC(Dc.Dc, "abc", r, 0, other.get(), 0, 0, 0, clRed), 20);
  EXPECT_EQ(GetTextColor(Dc.Dc), 0x000000u);
  EXPECT_EQ(GetCurrentObject(Dc.Dc, OBJ_FONT), Font);
  EXPECT_EQ(GetBkMode(Dc.Dc), OPAQUE);
}

// A font given to the one-call drawing brings its colour as the text colour; a text colour
// other than clDefault wins over it; without a font the DC's colour stays.
TEST_F(TextLayout, AGivenFontsColourIsTheTextColour) {
  struct TCase {
    TColor FontColor;
    TColor TextColor;
    bool WithFont;
    COLORREF Drawn;
  };
  const TCase cases[] = {
      {clRed, clDefault, true, 0x0000FF},
      {clRed, clBlue, true, 0xFF0000},
      {clRed, clDefault, false, 0x000000},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.FontColor << " " << c.TextColor << " " << c.WithFont);
    auto font = MakeTestFontObject(-8, false, c.FontColor);
    PatBlt(Dc.Dc, 0, 0, 120, 80, WHITENESS);
    TRect r{0, 0, 100, 20};
    EXPECT_EQ(DrawFormattedTextDC(Dc.Dc, "I", r, 0, c.WithFont ? font.get() : nullptr, 0, 0, 0, c.TextColor), 10);
    int drawn = 0, other = 0;
    for (int y = 0; y < 10; ++y)
      for (int x = 0; x < 5; ++x) {
        const COLORREF p = Dc.At(x, y);
        if (p == c.Drawn) ++drawn;
        else if (p != 0xFFFFFF) ++other;
      }
    EXPECT_GT(drawn, 0);
    EXPECT_EQ(other, 0);
    EXPECT_EQ(GetTextColor(Dc.Dc), 0x000000u);
  }
}

TEST_F(TextLayout, EllipsisEndsTheLastVisibleRow) {
  TRect r{0, 0, 30, 10};
  DrawFormattedTextDC(Dc.Dc, "ABCDEFG", r, TextFlagSingleLine | TextFlagEndEllipsis);
  // "ABC" (15 pixels) leaves room for "..." in 30.
  EXPECT_TRUE(Art({0, 0, 32, 10}, R"(
      ................................
      ................................
      ####.####.####..................
      #..#.#..#.#..#..................
      #..#.#..#.#..#..................
      #..#.#..#.#..#..................
      #..#.#..#.#..#..................
      ####.####.####.####.####.####...
      ................................
      ................................)"));
  // More text than rows: the last visible row says so, even when it is empty.
  Dc.Clear(0xFFFFFF);
  r = {0, 0, 40, 15};
  EXPECT_EQ(DrawFormattedTextDC(Dc.Dc, "AB\n\nCD", r, TextFlagEndEllipsis), 20);
  EXPECT_TRUE(Art({0, 10, 20, 20}, R"(
      ....................
      ....................
      ....................
      ....................
      ....................
      ....................
      ....................
      ####.####.####......
      ....................
      ....................)"));
  // Text that fits shows no ellipsis.
  Dc.Clear(0xFFFFFF);
  r = {0, 0, 40, 20};
  DrawFormattedTextDC(Dc.Dc, "AB", r, TextFlagEndEllipsis);
  EXPECT_EQ(Dc.At(12, 7), 0xFFFFFFu);
}

// A row that ends in the ellipsis is placed as a whole, text and ellipsis together, by its
// alignment: right- and centre-aligned text that does not fit keeps its first characters, and
// the ellipsis follows the text it ends.
TEST_F(TextLayout, TheEllipsisRowIsAlignedWithItsEllipsis) {
  // "ABCDEFG" is 35 pixels in 30: "ABC" and "..." fill the row whatever the alignment.
  const char* const filled = R"(
      ................................
      ................................
      ####.####.####..................
      #..#.#..#.#..#..................
      #..#.#..#.#..#..................
      #..#.#..#.#..#..................
      #..#.#..#.#..#..................
      ####.####.####.####.####.####...
      ................................
      ................................)";
  for (const Cardinal alignment : {TextFlagLeft, TextFlagCenterHorz, TextFlagRight}) {
    SCOPED_TRACE(alignment);
    Dc.Clear(0xFFFFFF);
    TRect r{0, 0, 30, 10};
    DrawFormattedTextDC(Dc.Dc, "ABCDEFG", r, alignment | TextFlagSingleLine | TextFlagEndEllipsis);
    EXPECT_TRUE(Art({0, 0, 32, 10}, filled));
  }
  // Two rows of three fit: the second, short one ends in the ellipsis at the right edge.
  Dc.Clear(0xFFFFFF);
  TRect r{0, 0, 60, 20};
  DrawFormattedTextDC(Dc.Dc, "AB\nCD\nEF", r, TextFlagRight | TextFlagEditControl | TextFlagEndEllipsis);
  EXPECT_TRUE(Art({0, 10, 62, 20}, R"(
      ..............................................................
      ..............................................................
      ...................................####.####..................
      ...................................#..#.#..#..................
      ...................................#..#.#..#..................
      ...................................#..#.#..#..................
      ...................................#..#.#..#..................
      ...................................####.####.####.####.####...
      ..............................................................
      ..............................................................)"));
}

TEST_F(TextLayout, AlignmentAndClipping) {
  TRect r{0, 0, 20, 10};
  DrawFormattedTextDC(Dc.Dc, "AB", r, TextFlagRight);
  r = {0, 10, 20, 20};
  DrawFormattedTextDC(Dc.Dc, "A", r, TextFlagCenterHorz);
  // Clipped to the rectangle: the third character would start at 10.
  r = {0, 20, 12, 30};
  DrawFormattedTextDC(Dc.Dc, "ABC", r, 0);
  EXPECT_TRUE(Art({0, 0, 20, 30}, R"(
      ....................
      ....................
      ..........####.####.
      ..........#..#.#..#.
      ..........#..#.#..#.
      ..........#..#.#..#.
      ..........#..#.#..#.
      ..........####.####.
      ....................
      ....................
      ....................
      ....................
      .......####.........
      .......#..#.........
      .......#..#.........
      .......#..#.........
      .......#..#.........
      .......####.........
      ....................
      ....................
      ....................
      ....................
      ####.####.##........
      #..#.#..#.#.........
      #..#.#..#.#.........
      #..#.#..#.#.........
      #..#.#..#.#.........
      ####.####.##........
      ....................
      ....................)"));
  // Without clipping the row runs on.
  Dc.Clear(0xFFFFFF);
  r = {0, 0, 12, 10};
  DrawFormattedTextDC(Dc.Dc, "ABC", r, TextFlagNoClip);
  EXPECT_EQ(Dc.At(13, 2), 0x000000u);
}

TEST_F(TextLayout, HighlightedRange) {
  TRect r{0, 0, 25, 10};
  EXPECT_EQ(DrawFormattedTextWide(Dc.Dc, u"ABCD", r, 0, 1, 2, nullptr, clBlue, TColor(0xFEFFFF)), 10);
  // "BC" on blue in near-white, the rest black on white.
  EXPECT_TRUE(Art({0, 0, 21, 10}, R"(
      .....bbbbbbbbbb......
      .....bbbbbbbbbb......
      ####.wwwwbwwwwb####..
      #..#.wbbwbwbbwb#..#..
      #..#.wbbwbwbbwb#..#..
      #..#.wbbwbwbbwb#..#..
      #..#.wbbwbwbbwb#..#..
      ####.wwwwbwwwwb####..
      .....bbbbbbbbbb......
      .....bbbbbbbbbb......)"));
  // A range beyond the text is cut at its end; one starting outside it draws no highlight.
  Dc.Clear(0xFFFFFF);
  r = {0, 0, 25, 10};
  DrawFormattedTextWide(Dc.Dc, u"AB", r, 0, 1, 50, nullptr, clBlue, clDefault);
  EXPECT_EQ(Dc.At(6, 0), 0xFF0000u);
  EXPECT_EQ(Dc.At(11, 0), 0xFFFFFFu);
  Dc.Clear(0xFFFFFF);
  DrawFormattedTextWide(Dc.Dc, u"AB", r, 0, 2, 5, nullptr, clBlue, clDefault);
  DrawFormattedTextWide(Dc.Dc, u"AB", r, 0, -1, 5, nullptr, clBlue, clDefault);
  EXPECT_EQ(Dc.At(6, 0), 0xFFFFFFu);
}

// A highlight that reaches the last character kept before the ellipsis draws the ellipsis too,
// in the highlight's text colour.
TEST_F(TextLayout, AHighlightReachingTheEllipsisDrawsItInTheHighlightTextColour) {
  TRect r{0, 0, 30, 10};
  DrawFormattedTextWide(Dc.Dc, u"ABCDEFG", r, TextFlagSingleLine | TextFlagEndEllipsis, 1, 6, nullptr, clBlue,
                        TColor(0xFEFFFF));
  EXPECT_TRUE(Art({0, 0, 32, 10}, R"(
      .....bbbbbbbbbb.................
      .....bbbbbbbbbb.................
      ####.wwwwbwwwwb.................
      #..#.wbbwbwbbwb.................
      #..#.wbbwbwbbwb.................
      #..#.wbbwbwbbwb.................
      #..#.wbbwbwbbwb.................
      ####.wwwwbwwwwbwwww.wwww.wwww...
      .....bbbbbbbbbb.................
      .....bbbbbbbbbb.................)"));
}

TEST_F(TextLayout, TinyFontsDrawPatterns) {
  auto tiny = MakeTestFontObject(-4);  // cell 5 pixels, characters 2 wide
  auto tinyBold = MakeTestFontObject(-4, true);
  TRect r{0, 0, 20, 10};
  DrawFormattedTextDC(Dc.Dc, "abcd", r, TextFlagPatternFill, tiny.get());
  r = {0, 5, 20, 10};
  DrawFormattedTextDC(Dc.Dc, "ab", r, TextFlagPatternFill, tinyBold.get());
  EXPECT_TRUE(Art({0, 0, 20, 10}, R"(
      ....................
      .#.#.#.#............
      #.#.#.#.............
      .#.#.#.#............
      ....................
      ....................
      ####................
      ####................
      ####................
      ....................)"));
  // A readable font ignores the flag.
  CalculateTextParams(Dc.Dc, TextFlagPatternFill, Params);
  EXPECT_FALSE(Params.PatternFill);
}

// Patterns stand in for text and stay inside the rectangle as clipped text does: a right-aligned
// row wider than the rectangle, and rows that centring puts above and below it.
TEST_F(TextLayout, TinyFontPatternsStayInsideTheRectangle) {
  auto tiny = MakeTestFontObject(-4);  // cell 5 pixels, characters 2 wide
  TRect r{20, 0, 30, 5};
  DrawFormattedTextDC(Dc.Dc, "abcdefgh", r, TextFlagPatternFill | TextFlagRight | TextFlagSingleLine, tiny.get());
  r = {40, 20, 60, 25};
  DrawFormattedTextDC(Dc.Dc, "ab\ncd\nef", r, TextFlagPatternFill | TextFlagCenterVert, tiny.get());
  int insideFirst = 0, insideSecond = 0, outside = 0;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 80; ++x) {
      if (Dc.At(x, y) == 0xFFFFFFu) continue;
      if (x >= 20 && x < 30 && y < 5) ++insideFirst;
      else if (x >= 40 && x < 60 && y >= 20 && y < 25) ++insideSecond;
      else ++outside;
    }
  EXPECT_GT(insideFirst, 0);
  EXPECT_GT(insideSecond, 0);
  EXPECT_EQ(outside, 0);
  // Rows may run on when asked to.
  Dc.Clear(0xFFFFFF);
  r = {20, 0, 30, 5};
  DrawFormattedTextDC(Dc.Dc, "abcdefgh", r, TextFlagPatternFill | TextFlagRight | TextFlagSingleLine | TextFlagNoClip,
                      tiny.get());
  int runOn = 0;
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 20; ++x) runOn += Dc.At(x, y) != 0xFFFFFFu;
  EXPECT_GT(runOn, 0);
}

// With a font drawn as patterns, an empty last row of a text that did not fit still ends in the
// ellipsis, as it does with a readable font.
TEST_F(TextLayout, TinyFontsStillEllipsizeAnEmptyLastRow) {
  auto tiny = MakeTestFontObject(-4);  // cell 5 pixels
  // Room for one row and part of a second: the empty second row is the last visible one.
  TRect r{0, 0, 20, 7};
  DrawFormattedTextDC(Dc.Dc, "ab\n\ncd", r, TextFlagPatternFill | TextFlagEndEllipsis, tiny.get());
  int ink = 0;
  for (int y = 5; y < 10; ++y)
    for (int x = 0; x < 20; ++x) ink += Dc.At(x, y) != 0xFFFFFFu;
  EXPECT_GT(ink, 0);
  // The first row is the pattern, not text.
  EXPECT_EQ(Dc.At(0, 1), 0xFFFFFFu);
  EXPECT_EQ(Dc.At(1, 1), 0x000000u);
}

TEST_F(TextLayout, AParagraphInOneCall) {
  TRect r{4, 4, 116, 76};
  Dc.Clear(0xFFFFFF);
  HBRUSH frame = CreateSolidBrush(0xC0C0C0);
  RECT outline = r;
  FrameRect(Dc.Dc, &outline, frame);
  DeleteObject(frame);
  const WideString text =
      u"Justified text spreads its blanks\r\nover each wrapped row; the last one stays. "
      u"Rows that do not fit end in an ellipsis.";
  EXPECT_EQ(DrawFormattedTextWide(Dc.Dc, text, r, TextFlagJustify | TextFlagEndEllipsis | TextFlagAutoIndents, 10,
                                  8, nullptr, clYellow, clDefault),
            70);
  EXPECT_TRUE(Dc.Golden("text_layout_paragraph.png"));
}

}  // namespace
