#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <unistd.h>
#include <string>
#include <vector>

#include "platform/drawing/FontEngine.h"
#include "platform/drawing/tests/DrawingFixture.h"
#include "platform/runtime/AnsiString.h"

using drawing_test::TCanvas;

namespace {

HFONT Font(const char* face, int height, int weight = FW_NORMAL, BYTE charset = DEFAULT_CHARSET) {
  return CreateFont(height, 0, 0, 0, weight, 0, 0, 0, charset, 0, 0, 0, 0, face);
}

TEST(InstalledFonts, PlatformFacesMapToMetricCompatibleOnes) {
  TCanvas c(100, 30);
  for (const char* face : {"MS Sans Serif", "Arial", "Segoe UI", "Times New Roman", "Courier New"}) {
    HFONT f = Font(face, -11);
    HGDIOBJ old = SelectObject(c.Dc, f);
    TEXTMETRIC tm;
    GetTextMetrics(c.Dc, &tm);
    EXPECT_GE(tm.tmHeight, 11) << face;
    EXPECT_LE(tm.tmHeight, 15) << face;
    EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent) << face;
    EXPECT_EQ(tm.tmInternalLeading, tm.tmHeight - 11) << face;
    EXPECT_GT(tm.tmAveCharWidth, 3) << face;
    SelectObject(c.Dc, old);
    DeleteObject(f);
  }
  // A positive height is the cell height.
  HFONT cell = Font("Arial", 16);
  HGDIOBJ old = SelectObject(c.Dc, cell);
  TEXTMETRIC tm;
  GetTextMetrics(c.Dc, &tm);
  EXPECT_EQ(tm.tmHeight, 16);
  SelectObject(c.Dc, old);
  DeleteObject(cell);
}

// What fontconfig's whole system configuration (every rule file) chooses for a family (then
// Liberation Sans): the file, and whether its rules would embolden or slant that face.
struct TSystemChoice {
  std::string File;
  bool Embolden = false;
  bool Oblique = false;
};

TSystemChoice SystemChoice(FcConfig* config, const char* family, int weight, bool italic) {
  // Asked by fontconfig's own pattern syntax: "<family>,Liberation Sans:weight=N:slant=N".
  std::string name;
  for (const char* c = family; *c; ++c) {
    if (std::strchr("-,:\\", *c)) name += '\\';
    name += *c;
  }
  name += ",Liberation Sans:weight=" + std::to_string(FcWeightFromOpenType(weight)) +
          ":slant=" + std::to_string(italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPattern* pat = FcNameParse(reinterpret_cast<const FcChar8*>(name.c_str()));
  FcConfigSubstitute(config, pat, FcMatchPattern);
  FcDefaultSubstitute(pat);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(config, pat, &result);
  TSystemChoice out;
  if (match) {
    FcChar8* file = nullptr;
    if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) out.File = reinterpret_cast<char*>(file);
    FcBool embolden = FcFalse;
    FcPatternGetBool(match, FC_EMBOLDEN, 0, &embolden);
    out.Embolden = embolden;
    int slant = FC_SLANT_ROMAN;
    FcPatternGetInteger(match, FC_SLANT, 0, &slant);
    out.Oblique = italic && slant == FC_SLANT_ROMAN;
    FcPatternDestroy(match);
  }
  FcPatternDestroy(pat);
  return out;
}

// The fonts are found without loading fontconfig's rule files where those could not change the
// answer: every face, installed or not, upright or italic, regular or bold, must still come from
// the file (and with the synthetic bold or slant) that the whole configuration gives.
TEST(InstalledFonts, FacesAreTheOnesTheWholeFontConfigurationChooses) {
  FcConfig* system = FcInitLoadConfigAndFonts();
  ASSERT_NE(system, nullptr);
  struct TCase {
    const char* Face;  // asked for
    const char* Family;  // what the platform maps it to
  };
  // Mapped platform faces, an installed family asked for by its own name, one with a regular face
  // only (the rules embolden and slant it), and faces that are not installed at all.
  const TCase cases[] = {
      {"MS Sans Serif", "Liberation Sans"}, {"Tahoma", "Liberation Sans"},
      {"Times New Roman", "Liberation Serif"}, {"Courier New", "Liberation Mono"},
      {"Verdana", "DejaVu Sans"}, {"Symbol", "DejaVu Sans"},
      {"DejaVu Serif", "DejaVu Serif"}, {"DejaVu Math TeX Gyre", "DejaVu Math TeX Gyre"},
      {"Wingdings", "Wingdings"}, {"sans-serif", "sans-serif"}, {"monospace", "monospace"},
  };
  for (const TCase& c : cases)
    for (int weight : {FW_NORMAL, FW_BOLD})
      for (bool italic : {false, true}) {
        LOGFONT lf{};
        lf.lfHeight = -11;
        lf.lfWeight = weight;
        lf.lfItalic = italic;
        std::strncpy(lf.lfFaceName, c.Face, LF_FACESIZE - 1);
        const orv::gdi::TFontInstance* font = orv::gdi::GetFontInstance(lf);
        const TSystemChoice expected = SystemChoice(system, c.Family, weight, italic);
        const std::string what = std::string(c.Face) + (weight == FW_BOLD ? " bold" : "") + (italic ? " italic" : "");
        ASSERT_NE(font, nullptr) << what;
        EXPECT_EQ(font->File, expected.File) << what;
        EXPECT_EQ(font->Emboldened, expected.Embolden) << what;
        EXPECT_EQ(font->Slanted, expected.Oblique) << what;
      }
  FcConfigDestroy(system);
}

TEST(InstalledFonts, TextIsAntialiasedAndClearsAlpha) {
  TCanvas c(80, 20);
  c.Surface().Fill(orv::MakePixel(255, 255, 255, 255));
  HFONT f = Font("Arial", -13);
  SelectObject(c.Dc, f);
  SetBkMode(c.Dc, TRANSPARENT);
  const AnsiString text = "Москва, Wg"_a;
  TextOut(c.Dc, 2, 2, text.c_str(), int(text.size()));
  int black = 0, grey = 0, touchedWithAlpha = 0;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 80; ++x) {
      const orv::TPixel p = c.Surface().Pixel(x, y);
      const int g = int(p & 0xFF);
      if (g == 0) ++black;
      else if (g < 255) ++grey;
      if (g < 255 && (p >> 24) != 0) ++touchedWithAlpha;
    }
  EXPECT_GT(black, 10);
  EXPECT_GT(grey, 10);  // grayscale antialiasing
  EXPECT_EQ(touchedWithAlpha, 0);
  // Bold is wider than regular.
  SIZE regular, bold;
  GetTextExtentPoint32(c.Dc, text.c_str(), int(text.size()), &regular);
  HFONT b = Font("Arial", -13, FW_BOLD);
  SelectObject(c.Dc, b);
  GetTextExtentPoint32(c.Dc, text.c_str(), int(text.size()), &bold);
  EXPECT_GT(bold.cx, regular.cx);
  SelectObject(c.Dc, GetStockObject(SYSTEM_FONT));
  DeleteObject(f);
  DeleteObject(b);
}

// Each text pixel is the text colour and the pixel under it mixed by the glyph's coverage,
// rounded to nearest, with alpha cleared; uncovered pixels keep all four bytes. The coverage is
// read first by drawing the same run white on black, then the run is drawn over a background
// where neighbouring pixels all differ, clipped at odd columns so rows start anywhere.
TEST(InstalledFonts, AntialiasedTextMixesEachPixelByItsCoverage) {
  constexpr int kW = 140, kH = 24;
  TCanvas c(kW, kH);
  HFONT f = Font("Arial", -15);
  HGDIOBJ old = SelectObject(c.Dc, f);
  SetBkMode(c.Dc, TRANSPARENT);
  const AnsiString text = "Москва, Wg 0123 жЯ"_a;
  const RECT clip{3, 1, 133, 23};
  c.Surface().Fill(orv::MakePixel(0, 0, 0, 0));
  SetTextColor(c.Dc, RGB(255, 255, 255));
  ExtTextOut(c.Dc, 1, 2, ETO_CLIPPED, &clip, text.c_str(), UINT(text.size()), nullptr);
  const orv::TSurface cover = c.Surface().Clone();
  int partial = 0;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) partial += (cover.Pixel(x, y) & 0xFF) % 255 != 0;
  ASSERT_GT(partial, 100);
  for (COLORREF ink : {RGB(0, 0, 0), RGB(255, 255, 255), RGB(200, 31, 117)}) {
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x)
        c.Surface().SetPixel(x, y, orv::MakePixel(x * 7 + y * 13, x * 29 + y * 3, x * 5 + y * 31, x + y));
    const orv::TSurface under = c.Surface().Clone();
    SetTextColor(c.Dc, ink);
    ExtTextOut(c.Dc, 1, 2, ETO_CLIPPED, &clip, text.c_str(), UINT(text.size()), nullptr);
    int wrong = 0;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        const int a = int(cover.Pixel(x, y) & 0xFF);
        const orv::TPixel o = under.Pixel(x, y);
        auto mix = [&](int t, int shift) { return (t * a + int((o >> shift) & 0xFF) * (255 - a) + 127) / 255; };
        const orv::TPixel want = a == 0 ? o
                                        : orv::MakePixel(mix(GetRValue(ink), 16), mix(GetGValue(ink), 8),
                                                         mix(GetBValue(ink), 0), 0);
        if (c.Surface().Pixel(x, y) != want && ++wrong <= 3)
          ADD_FAILURE() << "ink " << std::hex << ink << " at " << std::dec << x << "," << y << " coverage " << a
                        << ": " << std::hex << c.Surface().Pixel(x, y) << " instead of " << want;
      }
    EXPECT_EQ(wrong, 0) << std::hex << ink;
  }
  SelectObject(c.Dc, old);
  DeleteObject(f);
}

// Where neighbouring glyphs fall on the same pixel (drawn closer than their advances), the run
// takes the larger of the coverages there: the run drawn white on black is, pixel by pixel, the
// brightest of its characters drawn one by one at their pen positions. Sizes from tiny to large
// give glyph rows of every width.
TEST(InstalledFonts, GlyphsMeetingOnAPixelTakeTheLargerCoverage) {
  constexpr int kW = 400, kH = 48;
  const AnsiString text = "AVAWfjy/\\Ty"_a;
  int shared = 0;
  for (int height : {-7, -11, -15, -22, -34}) {
    TCanvas run(kW, kH), one(kW, kH);
    HFONT f = Font("Arial", height, FW_BOLD);
    HGDIOBJ oldRun = SelectObject(run.Dc, f), oldOne = SelectObject(one.Dc, f);
    for (HDC dc : {run.Dc, one.Dc}) {
      SetBkMode(dc, TRANSPARENT);
      SetTextColor(dc, RGB(255, 255, 255));
      SetTextCharacterExtra(dc, height / 5);
    }
    run.Surface().Fill(0);
    TextOut(run.Dc, 3, 3, text.c_str(), int(text.size()));
    std::vector<int> brightest(std::size_t(kW * kH), 0), inked(std::size_t(kW * kH), 0);
    for (int i = 0; i < int(text.size()); ++i) {
      SIZE before{};
      GetTextExtentPoint32(one.Dc, text.c_str(), i, &before);
      one.Surface().Fill(0);
      TextOut(one.Dc, 3 + before.cx, 3, text.c_str() + i, 1);
      for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
          const int a = int(one.Surface().Pixel(x, y) & 0xFF);
          brightest[std::size_t(y * kW + x)] = std::max(brightest[std::size_t(y * kW + x)], a);
          inked[std::size_t(y * kW + x)] += a != 0;
        }
    }
    int wrong = 0;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        shared += inked[std::size_t(y * kW + x)] > 1;
        wrong += int(run.Surface().Pixel(x, y) & 0xFF) != brightest[std::size_t(y * kW + x)];
      }
    EXPECT_EQ(wrong, 0) << height;
    SelectObject(run.Dc, oldRun);
    SelectObject(one.Dc, oldOne);
    DeleteObject(f);
  }
  EXPECT_GT(shared, 100);  // the glyphs do meet
}

TEST(InstalledFonts, SymbolCharsetMapsBytesToTheirCharacters) {
  EXPECT_EQ(orv::SymbolToUnicode(0xB4), U'\u00D7');  // multiplication sign
  EXPECT_EQ(orv::SymbolToUnicode('a'), U'\u03B1');   // alpha
  EXPECT_EQ(orv::SymbolToUnicode(0xB0), U'\u00B0');  // degree
  EXPECT_EQ(orv::SymbolToUnicode(0xD6), U'\u221A');  // square root
  TCanvas c(40, 20);
  HFONT sym = Font("Symbol", -14, FW_NORMAL, SYMBOL_CHARSET);
  SelectObject(c.Dc, sym);
  EXPECT_EQ(GetTextCharset(c.Dc), SYMBOL_CHARSET);
  // The byte draws the same pixels as the character itself does in the face the symbol font
  // maps to.
  SetBkMode(c.Dc, TRANSPARENT);
  const char times = char(0xB4);
  TextOut(c.Dc, 0, 0, &times, 1);
  orv::TSurface byByte = c.Surface().Clone();
  const RECT all{0, 0, 40, 20};
  FillRect(c.Dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  HFONT plain = Font("DejaVu Sans", -14);
  SelectObject(c.Dc, plain);
  TextOutW(c.Dc, 0, 0, u"\u00D7", 1);
  int differing = 0, inked = 0;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 40; ++x) {
      differing += byByte.Pixel(x, y) != c.Surface().Pixel(x, y);
      inked += (byByte.Pixel(x, y) & 0xFF) < 128;
    }
  EXPECT_EQ(differing, 0);
  EXPECT_GT(inked, 3);
  SelectObject(c.Dc, GetStockObject(SYSTEM_FONT));
  DeleteObject(sym);
  DeleteObject(plain);
}

// Edges, frame controls and text in the test font, against a reviewed golden image.
TEST(GoldenImages, ClassicFrameControlsAndText) {
  TCanvas c(160, 60);
  const RECT all{0, 0, 160, 60};
  FillRect(c.Dc, &all, GetSysColorBrush(COLOR_BTNFACE));
  struct {
    RECT R;
    UINT Type, State;
  } controls[] = {
      {{2, 2, 18, 18}, DFC_BUTTON, DFCS_BUTTONPUSH},
      {{20, 2, 36, 18}, DFC_BUTTON, DFCS_BUTTONPUSH | DFCS_PUSHED},
      {{38, 2, 51, 15}, DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_CHECKED},
      {{54, 2, 66, 14}, DFC_BUTTON, DFCS_BUTTONRADIO | DFCS_CHECKED},
      {{70, 2, 86, 18}, DFC_SCROLL, DFCS_SCROLLUP},
      {{88, 2, 104, 18}, DFC_SCROLL, DFCS_SCROLLDOWN | DFCS_INACTIVE},
      {{106, 2, 122, 18}, DFC_SCROLL, DFCS_SCROLLRIGHT},
      {{124, 2, 140, 18}, DFC_SCROLL, DFCS_SCROLLSIZEGRIP},
      {{142, 2, 158, 16}, DFC_CAPTION, DFCS_CAPTIONCLOSE},
  };
  for (auto& ctl : controls) DrawFrameControl(c.Dc, &ctl.R, ctl.Type, ctl.State);
  RECT edge{2, 22, 40, 40};
  DrawEdge(c.Dc, &edge, EDGE_SUNKEN, BF_RECT | BF_MIDDLE);
  RECT etched{44, 22, 80, 40};
  DrawEdge(c.Dc, &etched, EDGE_ETCHED, BF_RECT);
  HFONT f = CreateFont(-8, 0, 0, 0, FW_NORMAL, 0, 1, 0, DEFAULT_CHARSET, 0, 0, 0, 0,
                       orv::kTestFontFace);
  SelectObject(c.Dc, f);
  SetBkMode(c.Dc, TRANSPARENT);
  RECT text{84, 22, 158, 58};
  const AnsiString caption = "&Найти города по имени"_a;
  DrawText(c.Dc, caption.c_str(), int(caption.size()), &text, DT_WORDBREAK | DT_CENTER);
  RECT focus{2, 44, 80, 58};
  DrawFocusRect(c.Dc, &focus);
  SelectObject(c.Dc, GetStockObject(SYSTEM_FONT));
  DeleteObject(f);
  const std::string golden = std::string(ORV_SOURCE_DIR) +
                             "/platform/drawing/tests/golden/frame-controls.png";
  const orv::TImageCheck check = orv::MatchGoldenImage(c.Surface(), golden);
  EXPECT_TRUE(check) << check.Message;
}

TEST(GoldenImages, MismatchesWriteActualAndDifferenceImages) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("orv-golden-test-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  orv::TSurface s(4, 3);
  s.Fill(orv::MakePixel(255, 255, 255));
  const std::string path = (dir / "probe.png").string();
  ASSERT_TRUE(orv::WritePng(s, path, false));
  orv::TSurface back;
  ASSERT_TRUE(orv::ReadPng(path, back));
  EXPECT_TRUE(orv::MatchGoldenImage(back, path));
  s.SetPixel(1, 1, orv::MakePixel(255, 0, 0));
  setenv("ORV_GOLDEN_OUT", dir.string().c_str(), 1);
  const orv::TImageCheck check = orv::MatchGoldenImage(s, path);
  unsetenv("ORV_GOLDEN_OUT");
  EXPECT_FALSE(check);
  EXPECT_NE(check.Message.find("(1, 1)"), std::string::npos) << check.Message;
  EXPECT_TRUE(std::filesystem::exists(dir / "probe.actual.png"));
  EXPECT_TRUE(std::filesystem::exists(dir / "probe.diff.png"));
  std::filesystem::remove_all(dir);
}

}  // namespace
