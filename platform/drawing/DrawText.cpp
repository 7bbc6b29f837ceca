// The platform's formatted text drawing: alignment, single line, word break (whole words, or
// characters inside a long word with the edit-control rules), "&" prefixes, end, path and word
// ellipses, tab expansion, clipping and rectangle calculation.
#include <algorithm>
#include <string>

#include "platform/drawing/FontEngine.h"

using namespace orv;
using namespace orv::gdi;

namespace {

struct TLine {
  std::u32string Text;
  // The index refers to this line's own Text, so code that cuts or joins the text must adjust or
  // drop it.
  int Underline = -1;  // index of the prefixed character, -1 for none
  int Width = 0;
};

class TFormatter {
 public:
  // The tab width is kept at 1 or more because Step divides by it.
  TFormatter(TDc& dc, UINT format, int tabWidth)
      : FDc(dc), FFont(*FontOf(dc)), FFormat(format), FTab(std::max(tabWidth, 1)) {}

  // Width of a piece of a line that starts at pen 0 (tabs expand from the line's start).
  int Width(std::u32string_view s) const {
    // The pen is carried from character to character because a tab's width depends on where it
    // starts, so widths of pieces with tabs cannot simply be added.
    int pen = 0;
    for (char32_t c : s) pen = Step(pen, c);
    return pen;
  }

  int Step(int pen, char32_t c) const {
    // A tab moves to the next multiple of FTab and always advances. With stops every 40 pixels,
    // pen 39 goes to 40 and pen 40 goes to 80. The character extra is not added to an expanded
    // tab.
    if (c == U'\t' && (FFormat & DT_EXPANDTABS)) return (pen / FTab + 1) * FTab;
    return pen + FFont.Advance(c) + FDc.S.CharExtra;
  }

  TFontInstance& Font() { return FFont; }
  UINT Format() const { return FFormat; }
  int Tab() const { return FTab; }

 private:
  TDc& FDc;
  TFontInstance& FFont;
  UINT FFormat;
  int FTab;
};

bool IsBlank(char32_t c) { return c == U' ' || c == U'\t'; }

// Breaks one paragraph into lines no wider than `width`.
void WrapParagraph(const TFormatter& f, std::u32string_view text, int underline, int width,
                   bool charBreak, std::vector<TLine>& out) {
  std::size_t pos = 0;
  // The body runs at least once, so an empty paragraph still yields one empty line and keeps its
  // height.
  do {
    const std::size_t start = pos;
    int pen = 0;
    std::size_t breakAt = std::u32string_view::npos;  // end of the last word that fits
    std::size_t end = text.size(), next = text.size();
    for (std::size_t i = start; i < text.size(); ++i) {
      const char32_t c = text[i];
      if (IsBlank(c)) {
        // Only the first blank after a word sets the break, so a run of blanks does not become
        // part of the line. Blanks advance the pen but never cause a wrap themselves.
        if (i > start && !IsBlank(text[i - 1])) breakAt = i;
        pen = f.Step(pen, c);
        continue;
      }
      const int after = f.Step(pen, c);
      // The first character of a line is accepted even when it is too wide; without that test a
      // very narrow width would never move `pos` forward. At 10 pixels a character and a width of
      // 80, "one two three" overflows at the second "t" and breaks after "one two".
      if (after > width && i > start) {
        if (breakAt != std::u32string_view::npos) {
          end = breakAt;
          next = breakAt;
        } else if (charBreak) {
          end = next = i;
        } else {
          // A long word with no earlier break and no character breaking stays whole, and its line
          // runs past the width.
          std::size_t wordEnd = i;
          while (wordEnd < text.size() && !IsBlank(text[wordEnd])) ++wordEnd;
          end = next = wordEnd;
        }
        while (next < text.size() && IsBlank(text[next])) ++next;
        break;
      }
      pen = after;
    }
    TLine line;
    line.Text.assign(text.substr(start, end - start));
    if (end < text.size())  // a wrapped line drops its trailing blanks
      while (!line.Text.empty() && IsBlank(line.Text.back())) line.Text.pop_back();
    if (underline >= int(start) && underline < int(start + line.Text.size()))
      line.Underline = underline - int(start);
    // Measured again from the trimmed text, since the pen also counted the blanks that were
    // dropped.
    line.Width = f.Width(line.Text);
    out.push_back(std::move(line));
    pos = next;
  } while (pos < text.size());
}

// Shortens a line to fit `width` with "..." at its end (`force`: even when it already fits).
void EndEllipsis(const TFormatter& f, TLine& line, int width, bool wordOnly, bool force) {
  if (!force && line.Width <= width) return;
  const int dots = f.Width(U"...");
  std::size_t keep = 0;
  int pen = 0;
  for (std::size_t i = 0; i < line.Text.size(); ++i) {
    const int after = f.Step(pen, line.Text[i]);
    // Room for the dots is reserved at every step. At 10 pixels a character and a width of 60,
    // "abcdefgh" keeps "abc" and becomes "abc...". If nothing fits, the dots remain alone, even
    // when they are wider than the space.
    if (after + dots > width) break;
    pen = after;
    keep = i + 1;
  }
  if (wordOnly) {
    // Moves the cut back to a blank so that no word is split: "one two" cut after five characters
    // becomes "one...". When no blank is found, the cut inside the word stands.
    std::size_t k = keep;
    while (k > 0 && k < line.Text.size() && !IsBlank(line.Text[k])) --k;
    if (k > 0 || keep == line.Text.size()) keep = k;
  }
  line.Text.resize(keep);
  line.Text += U"...";
  // A mark on a removed character is dropped, or it would appear under a dot or past the end.
  if (line.Underline >= int(keep)) line.Underline = -1;
  line.Width = f.Width(line.Text);
}

// Keeps the last part of a path and as much of its beginning as fits around "...".
void PathEllipsis(const TFormatter& f, TLine& line, int width) {
  if (line.Width <= width) return;
  const std::size_t slash = line.Text.find_last_of(U"\\/");
  // Without a separator, or with only a leading one, there is no beginning to shorten, so the line
  // is cut at its end.
  if (slash == std::u32string::npos || slash == 0) {
    EndEllipsis(f, line, width, false, false);
    return;
  }
  const std::u32string tail = line.Text.substr(slash);
  // The dots and the last part are fixed and the beginning gets what is left. At 10 pixels a
  // character and a width of 120, "C:\folder\a.txt" has 90 fixed, which leaves room for "C:\" and
  // gives "C:\...\a.txt".
  const int fixed = f.Width(U"...") + f.Width(tail);
  std::size_t keep = 0;
  int pen = 0;
  for (std::size_t i = 0; i < slash; ++i) {
    const int after = f.Step(pen, line.Text[i]);
    if (after + fixed > width) break;
    pen = after;
    keep = i + 1;
  }
  line.Text = line.Text.substr(0, keep) + U"..." + tail;
  // A mark survives only in the kept beginning; one in the last part is dropped, as its index no
  // longer fits.
  line.Underline = line.Underline < int(keep) ? line.Underline : -1;
  line.Width = f.Width(line.Text);
  if (line.Width > width) EndEllipsis(f, line, width, false, false);
}

template <class Char>
int Length(const Char* text) {
  int n = 0;
  while (text[n]) ++n;
  return n;
}

// The text is decoded, stripped of prefixes, split into lines and shortened before the paths part:
// DT_CALCRECT then only writes the rectangle, while drawing leaves it unchanged. Both therefore
// work from the same lines, apart from the edit-control height limit, which applies to drawing
// only.
template <class Char>
int DrawTextT(HDC dc, const Char* text, int count, RECT* rect, UINT format,
              DRAWTEXTPARAMS* params) {
  TDc* d = AsDc(dc);
  if (!d || !rect || !text) return 0;
  if (count < 0) count = Length(text);
  TFontInstance& font = *FontOf(*d);
  int tabChars = 8;
  // With DT_TABSTOP, bits 8 to 15 hold the tab length instead of flags, so they must be cleared
  // before any flag is tested. A length of 4 sets the same bit as DT_CALCRECT and would otherwise
  // turn drawing into measuring. This length takes precedence over iTabLength.
  if (format & DT_TABSTOP) {
    tabChars = int((format >> 8) & 0xFF);
    format &= ~UINT(0xFF00);
  } else if (params && params->iTabLength > 0) {
    tabChars = params->iTabLength;
  }
  const TEXTMETRICW& tm = font.Metrics;
  TFormatter f(*d, format, tabChars * tm.tmAveCharWidth);
  const int lineHeight = tm.tmHeight + ((format & DT_EXTERNALLEADING) ? tm.tmExternalLeading : 0);
  const int leftMargin = params ? params->iLeftMargin : 0;
  const int rightMargin = params ? params->iRightMargin : 0;
  if (params) params->uiLengthDrawn = UINT(count);
  const bool single = format & DT_SINGLELINE;
  const bool calc = format & DT_CALCRECT;

  // Empty text returns one line height, although the calculated rectangle is given no height
  // unless DT_SINGLELINE is set.
  if (count == 0) {
    if (calc) {
      rect->Right = rect->Left;
      rect->Bottom = rect->Top + (single ? lineHeight : 0);
    }
    return lineHeight;
  }

  // "&x" underlines x, "&&" is one "&".
  std::u32string s = DecodeText(font, text, count);
  int underline = -1;
  if (!(format & DT_NOPREFIX)) {
    std::u32string stripped;
    stripped.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
      if (s[i] == U'&') {
        if (i + 1 >= s.size()) break;
        ++i;
        // The index counts characters of the stripped text, and the first single "&" wins. "&File
        // && E&xit" becomes "File & Exit" with the mark at 0. A lone "&" at the end is dropped.
        if (s[i] != U'&' && underline < 0) underline = int(stripped.size());
      }
      stripped.push_back(s[i]);
    }
    s = std::move(stripped);
    if (format & DT_HIDEPREFIX) underline = -1;
  }

  const int width = rect->Right - rect->Left - leftMargin - rightMargin;
  std::vector<TLine> lines;
  if (single) {
    TLine line;
    line.Text = s;
    line.Underline = underline;
    line.Width = f.Width(s);
    lines.push_back(std::move(line));
  } else {
    const bool wrap = format & DT_WORDBREAK;
    const bool charBreak = format & DT_EDITCONTROL;
    std::size_t start = 0;
    // The loop goes one step past the last character to flush the final paragraph. Text that ends
    // in a line break therefore gets an additional empty line.
    for (std::size_t i = 0; i <= s.size(); ++i) {
      if (i < s.size() && s[i] != U'\r' && s[i] != U'\n') continue;
      const std::u32string_view para(s.data() + start, i - start);
      const int u = underline >= int(start) && underline < int(i) ? underline - int(start) : -1;
      if (wrap) {
        WrapParagraph(f, para, u, width, charBreak, lines);
      } else {
        TLine line;
        line.Text.assign(para);
        line.Underline = u;
        line.Width = f.Width(line.Text);
        lines.push_back(std::move(line));
      }
      // CR followed by LF counts as one break; either of them alone is a break as well.
      if (i < s.size() && s[i] == U'\r' && i + 1 < s.size() && s[i + 1] == U'\n') ++i;
      start = i + 1;
      if (i >= s.size()) break;
    }
  }

  // The edit-control rules: no partly visible last line; with an end ellipsis the last whole
  // line says that more text follows.
  const int rectHeight = rect->Bottom - rect->Top;
  bool truncated = false;
  if ((format & DT_EDITCONTROL) && !single && !calc) {
    // At least one line is kept, however low the rectangle. A height of 50 with lines of 16 keeps
    // three.
    const std::size_t fit = std::size_t(std::max(1, rectHeight / std::max(lineHeight, 1)));
    if (lines.size() > fit) {
      lines.resize(fit);
      truncated = true;
    }
  }
  // Runs before the measuring below, so a calculated width is that of the shortened text. Only the
  // last line kept after a height cut is forced to take dots, and DT_END_ELLIPSIS overrides the
  // whole-word cut.
  for (std::size_t i = 0; i < lines.size(); ++i) {
    TLine& line = lines[i];
    if (format & DT_PATH_ELLIPSIS) PathEllipsis(f, line, width);
    else if (format & (DT_END_ELLIPSIS | DT_WORD_ELLIPSIS))
      EndEllipsis(f, line, width, (format & DT_WORD_ELLIPSIS) && !(format & DT_END_ELLIPSIS),
                  truncated && i + 1 == lines.size());
  }

  const int total = lineHeight * int(lines.size());
  if (calc) {
    int widest = 0;
    for (const TLine& l : lines) widest = std::max(widest, l.Width);
    rect->Right = rect->Left + leftMargin + widest + rightMargin;
    rect->Bottom = rect->Top + total;
    return total;
  }

  int y = rect->Top;
  // Vertical placement applies to single lines only. A line of 16 in a height of 40 starts 12
  // below the top; a line taller than the rectangle starts above it.
  if (single && (format & DT_VCENTER)) y = rect->Top + (rectHeight - lineHeight) / 2;
  else if (single && (format & DT_BOTTOM)) y = rect->Bottom - lineHeight;
  const int top = y;
  // The clip is the whole rectangle including the margins, which only move and narrow the text.
  const TRect clip = *rect;
  const TRect* clipPtr = (format & DT_NOCLIP) ? nullptr : &clip;
  const int left = rect->Left + leftMargin, right = rect->Right - rightMargin;
  for (const TLine& line : lines) {
    int x = left;
    if (format & DT_CENTER) x = left + (right - left - line.Width) / 2;
    else if (format & DT_RIGHT) x = right - line.Width;
    if (!(format & DT_PREFIXONLY)) {
      if ((format & DT_EXPANDTABS) && line.Text.find(U'\t') != std::u32string::npos) {
        std::size_t from = 0;
        int pen = 0;
        // The pieces between tabs are drawn one by one, and the extra step at the end draws the
        // last. With stops at 40 and 10 pixels a character, "ab", a tab and "c" put "ab" at 0 and
        // "c" at 40.
        for (std::size_t i = 0; i <= line.Text.size(); ++i) {
          if (i < line.Text.size() && line.Text[i] != U'\t') continue;
          const std::u32string_view piece(line.Text.data() + from, i - from);
          DrawRun(*d, x + pen, y, piece, nullptr, clipPtr, false, false, true);
          pen += f.Width(piece);
          if (i < line.Text.size()) pen = f.Step(pen, U'\t');
          from = i + 1;
        }
      } else {
        DrawRun(*d, x, y, line.Text, nullptr, clipPtr, false, false, true);
      }
    }
    if (line.Underline >= 0 && !(format & DT_HIDEPREFIX)) {
      const int ux = x + f.Width(std::u32string_view(line.Text).substr(0, std::size_t(line.Underline)));
      const int uw = font.Advance(line.Text[std::size_t(line.Underline)]);
      // The ascent leads from the top of the cell to the baseline. With an ascent of 13 and
      // UnderlinePos 1, the mark is in row y + 13.
      const int uy = y + tm.tmAscent + font.UnderlinePos - 1;
      TRect u = d->ToSurface(TRect{ux, uy, ux + uw, uy + 1});
      if (d->InPath) {
        // In a path bracket the mark is a figure like the text's glyphs.
        d->Path.push_back({{{u.Left, u.Top}, {u.Left, u.Bottom}, {u.Right, u.Bottom}, {u.Right, u.Top}}, true});
      } else {
        // PaintRect is given no clip rectangle, so the mark is cut to the text rectangle here,
        // after both have been mapped to the surface.
        if (clipPtr) {
          const TRect c = d->ToSurface(clip);
          u = {std::max(u.Left, c.Left), std::max(u.Top, c.Top), std::min(u.Right, c.Right),
               std::min(u.Bottom, c.Bottom)};
        }
        PaintRect(*d, u, ColorPaint(*d, d->S.TextColor, 0xF0));
      }
    }
    y += lineHeight;
  }
  // For centred or bottom text the result runs from the top of the rectangle to the bottom of the
  // text. In the case of 16 in 40 that is 12 + 16 = 28.
  if (single && (format & (DT_VCENTER | DT_BOTTOM))) return top - rect->Top + total;
  return total;
}

}  // namespace

// The four entry points share DrawTextT, and the character type selects the matching DecodeText
// overload. The forms without parameters pass null, which means no margins and a tab length of 8
// unless DT_TABSTOP gives one.
int DrawText(HDC dc, const char* text, int count, RECT* rect, UINT format) {
  return DrawTextT(dc, text, count, rect, format, nullptr);
}
int DrawTextW(HDC dc, const char16_t* text, int count, RECT* rect, UINT format) {
  return DrawTextT(dc, text, count, rect, format, nullptr);
}
int DrawTextEx(HDC dc, const char* text, int count, RECT* rect, UINT format,
               DRAWTEXTPARAMS* params) {
  return DrawTextT(dc, text, count, rect, format, params);
}
int DrawTextExW(HDC dc, const char16_t* text, int count, RECT* rect, UINT format,
                DRAWTEXTPARAMS* params) {
  return DrawTextT(dc, text, count, rect, format, params);
}
