// Realized fonts: metrics and glyph coverage for a logical font, from FreeType through
// fontconfig or from the built-in test font; and the text runs the text calls share.
// Not for use outside platform/drawing.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/drawing/GdiInternal.h"

namespace orv::gdi {

struct TGlyph {
  int Advance = 0;
  int Left = 0;  // from the pen position to the coverage's left column
  int Top = 0;   // from the baseline up to the coverage's top row
  int Width = 0;
  int Height = 0;
  std::vector<std::uint8_t> Coverage;  // Width x Height, 0..255
};

// A glyph's shape as closed figures, in pixels from the pen position on the baseline (x to the
// right, y downwards), curves flattened into short lines: the shape the glyph's coverage is
// rendered from, so that filling it covers the glyph's ink and stroking it follows its edge.
struct TOutlinePoint {
  double X = 0, Y = 0;
};
using TGlyphFigures = std::vector<std::vector<TOutlinePoint>>;

class TFontInstance {
 public:
  virtual ~TFontInstance() = default;
  const TGlyph& Glyph(char32_t c);
  int Advance(char32_t c) { return Glyph(c).Advance; }
  // The glyph's figures (none for control characters and blanks).
  void Outline(char32_t c, TGlyphFigures& figures) {
    figures.clear();
    if (c >= 0x20) Trace(c, figures);
  }

  TEXTMETRICW Metrics{};
  std::string Face;       // the logical font's face name
  std::string File;       // the font file drawn from ("" for the built-in test font)
  bool Emboldened = false;  // a regular face drawn bold, for want of a bold one
  bool Slanted = false;     // an upright face drawn slanted, for want of an italic one
  bool Symbol = false;    // bytes map through the symbol code page
  int UnderlinePos = 1;   // rows below the baseline
  int UnderlineSize = 1;
  int StrikePos = 3;      // rows above the baseline
  int StrikeSize = 1;

 protected:
  virtual void Render(char32_t c, TGlyph& g) = 0;
  virtual void Trace(char32_t c, TGlyphFigures& figures) = 0;

 private:
  std::vector<std::unique_ptr<TGlyph>> FLow = std::vector<std::unique_ptr<TGlyph>>(0x500);
  std::unordered_map<char32_t, std::unique_ptr<TGlyph>> FHigh;
};

// The realized font of a logical font (cached for the life of the process).
TFontInstance* GetFontInstance(const LOGFONT& font);

std::u32string DecodeText(const TFontInstance& font, const char* text, int count);
std::u32string DecodeText(const TFontInstance& font, const char16_t* text, int count);

// Text runs on a DC. Widths include the character extra and, when `justify`, the
// justification of the break characters.
struct TRunLayout {
  std::vector<int> Advances;
  int Width = 0;
};
TRunLayout LayoutRun(TDc& dc, TFontInstance& font, std::u32string_view text, const INT* dx,
                     bool justify);

// Draws a run with its top-left cell corner at the logical point (x, y) (or at the point the
// DC's text alignment makes of it, when `useAlign`), clipped to the DC and to `clip` (logical;
// nullptr = none). With `cellBackground`, paints the cell behind the text when the DC's
// background mode is opaque. Returns the run's width.
int DrawRun(TDc& dc, int x, int y, std::u32string_view text, const INT* dx, const TRect* clip,
            bool useAlign, bool justify, bool cellBackground);

// The next tab stop after `x` (relative to the tab origin): no stops = every eight average
// characters, one stop = its multiples, more = the listed positions, then the default ones.
int NextTabStop(int x, int tabCount, const INT* tabStops, int defaultWidth);

// Fills a logical rectangle with the background colour through the DC's clip.
void FillBackground(TDc& dc, const TRect& logical);

}  // namespace orv::gdi
