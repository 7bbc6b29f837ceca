// The label: caption and edit value kept as one text, auto-size from the measured caption, the
// layout of separator lines, effects and styles, focus rules, and golden images of the main
// window's sign labels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "components/editors-more/cxBlobEdit.h"
#include "components/editors-more/cxGroupBox.h"
#include "components/editors-more/cxLabel.h"
#include "components/editors-more/cxRadioGroup.h"
#include "components/editors-more/tests/EditorsMoreFixture.h"
#include "components/foundation/cxLookAndFeels.h"
#include "platform/controls/StdCtrls.h"
#include "platform/drawing/Gdi.h"
#include "platform/forms/Filer.h"

using namespace edmore_test;

namespace {

class TLabelEvents : public TObject {
 public:
  void Change(TObject*) { ++Changes; }
  void Click(TObject* sender) {
    ++Clicks;
    auto* label = static_cast<TcxLabel*>(sender);
    // As the main window's direction letters do: the letter and its colour flip.
    const bool north = label->GetCaption() == "N";
    label->SetCaption(north ? "S" : "N");
    label->GetStyle()->SetTextColor(north ? clBlue : clRed);
  }
  int Changes = 0;
  int Clicks = 0;
};

// The main window's hemisphere toggles: east/west and north/south, blue for the first letter and
// red for the other; any other caption becomes the first letter.
class TSignToggle : public TObject {
 public:
  TSignToggle(AnsiString first, AnsiString second) : First(std::move(first)), Second(std::move(second)) {}
  void Click(TObject* sender) {
    auto* label = static_cast<TcxLabel*>(sender);
    const bool toFirst = label->GetCaption() != First;
    label->SetCaption(toFirst ? First : Second);
    label->GetStyle()->SetTextColor(toFirst ? TColor(0x00FF0000) : TColor(0x000000FF));
  }
  AnsiString First, Second;
};

class LabelTest : public FormTest {
 protected:
  TcxLabel* Add(const AnsiString& caption, Integer x = 10, Integer y = 10) {
    auto* l = new TcxLabel(Form.get());
    l->SetParent(Form.get());
    l->SetLeft(x);
    l->SetTop(y);
    l->GetStyle()->GetFont()->SetName(orv::kTestFontFace);
    l->GetStyle()->GetFont()->SetHeight(-8);
    l->SetCaption(caption);
    return l;
  }
  TLabelEvents Events;
};

}  // namespace

TEST_F(LabelTest, CaptionAndEditValueHoldOneTextWithoutLooping) {
  TcxLabel* l = Add("Lat");
  l->GetProperties()->SetOnEditValueChanged(TNotifyEvent(&Events, &TLabelEvents::Change));
  l->SetCaption("Lon");
  EXPECT_EQ(VarToStr(l->GetEditValueProperty()), "Lon");
  EXPECT_EQ(Events.Changes, 1);
  l->SetEditValueProperty(Variant(12));
  EXPECT_EQ(l->GetCaption(), "12");
  EXPECT_EQ(Events.Changes, 2);
  l->SetEditValueProperty(Null());
  EXPECT_EQ(l->GetCaption(), "");
}

TEST_F(LabelTest, AutoSizeFollowsTheMeasuredCaption) {
  TcxLabel* l = Add("ABCD");
  Show();
  // The test font: 10-pixel cells, every character 5 wide; no border, but the editors'
  // 2-pixel transparent border around the text.
  EXPECT_EQ(l->GetWidth(), 24);
  EXPECT_EQ(l->GetHeight(), 14);
  l->SetCaption("");
  Run();
  EXPECT_EQ(l->GetWidth(), 9) << "an empty caption is measured as one space";
  l->SetCaption("AB");
  l->GetProperties()->SetLabelStyle(cxlsRaised);
  Run();
  EXPECT_EQ(l->GetWidth(), 15) << "a raised 8-point caption grows by its style shift of 1";
  l->GetProperties()->SetLabelStyle(cxlsNormal);
  l->GetProperties()->SetLabelEffect(cxleCool);
  l->GetProperties()->SetDepth(3);
  Run();
  EXPECT_EQ(l->GetWidth(), 17);
  EXPECT_EQ(l->GetHeight(), 17);
}

TEST_F(LabelTest, LinesAndAutoSizeExcludeEachOther) {
  TcxLabel* l = Add("AB");
  Show();
  l->GetProperties()->GetLineOptions()->SetVisible(true);
  EXPECT_FALSE(l->GetAutoSize());
  l->SetBounds(10, 10, 100, 20);
  Run();
  auto* info = static_cast<TcxCustomLabelViewInfo*>(l->GetEditViewInfo());
  // A centred band of the painter's 2-pixel height beside the left-aligned text.
  EXPECT_EQ(info->LabelTextBounds, (TRect{2, 2, 12, 12}));
  EXPECT_EQ(info->SeparatorRect, (TRect{15, 9, 98, 11}));
  l->GetProperties()->GetLineOptions()->SetAlignment(cxllaTop);
  Run();
  EXPECT_EQ(info->SeparatorRect, (TRect{2, 2, 98, 4}));
  EXPECT_EQ(info->LabelTextBounds, (TRect{2, 4, 12, 14})) << "the text moves below the line";
  l->GetProperties()->SetAngle(45);
  Run();
  EXPECT_TRUE(orv::IsEmptyRect(info->SeparatorRect)) << "lines only at 0 and 90 degrees";
  l->SetAutoSize(true);
  EXPECT_FALSE(l->GetProperties()->GetLineOptions()->GetVisible());
}

TEST_F(LabelTest, ExtrusionExtentByOrientation) {
  std::unique_ptr<TcxLabelProperties, orv::FreeDeleter> p(new TcxLabelProperties(nullptr));
  p->SetDepth(4);
  EXPECT_EQ(p->CalculateExtrusionExtent(), (TSize{0, 0}));
  p->SetLabelEffect(cxleExtrude);
  const std::pair<TcxLabelOrientation, TSize> cases[] = {
      {cxoLeft, {4, 0}}, {cxoRight, {4, 0}}, {cxoTop, {0, 4}}, {cxoBottom, {0, 4}}, {cxoRightBottom, {4, 4}}};
  for (const auto& [orientation, size] : cases) {
    p->SetOrientation(orientation);
    EXPECT_EQ(p->CalculateExtrusionExtent(), size) << orientation;
  }
}

TEST_F(LabelTest, NeverTakesTheFocusButHandsItToItsFocusControl) {
  auto* edit = new TEdit(Form.get());
  edit->SetParent(Form.get());
  edit->SetBounds(100, 10, 80, 20);
  TcxLabel* l = Add("&Town");
  l->SetFocusControl(l);
  EXPECT_EQ(l->GetFocusControl(), nullptr) << "a label cannot focus itself";
  l->SetFocusControl(edit);
  Show();
  EXPECT_FALSE(l->CanFocus());
  orv::headless::PressKey('T', false, false, true);
  Run();
  EXPECT_TRUE(edit->Focused());
  edit->Free();
  EXPECT_EQ(l->GetFocusControl(), nullptr);
}

TEST_F(LabelTest, SignLabelsAreClickedAndRecoloured) {
  // The main window's direction letters: bold, coloured, a click flips letter and colour.
  TcxLabel* l = Add("N", 20, 20);
  l->GetStyle()->GetFont()->SetStyle(TFontStyles{fsBold});
  l->GetStyle()->SetTextColor(clRed);
  l->SetOnClick(TNotifyEvent(&Events, &TLabelEvents::Click));
  Show();
  EXPECT_GT(CountColor(l, RGB(255, 0, 0)), 20);
  const TPoint p = l->ClientToScreen(TPoint{2, 2});
  orv::headless::MouseMove(p.X, p.Y);
  orv::headless::MouseDown();
  orv::headless::MouseUp();
  Run();
  EXPECT_EQ(Events.Clicks, 1);
  EXPECT_EQ(l->GetCaption(), "S");
  EXPECT_EQ(CountColor(l, RGB(255, 0, 0)), 0);
  EXPECT_GT(CountColor(l, RGB(0, 0, 255)), 20);
}

TEST_F(LabelTest, AnOpaqueUnchangedLabelIsCopiedFromItsCache) {
  TcxLabel* l = Add("Lat", 10, 10);
  l->GetStyle()->SetTextColor(clRed);
  Show();
  auto* info = static_cast<TcxCustomLabelViewInfo*>(l->GetEditViewInfo());
  ASSERT_TRUE(info->CacheBitmap);
  EXPECT_FALSE(info->CacheDirty);
  EXPECT_EQ(info->CachedOrigin, (TPoint{10, 10}));
  EXPECT_EQ(info->CacheBitmap->GetWidth(), info->ClientRect.Width());
  EXPECT_EQ(info->CacheBitmap->GetHeight(), info->ClientRect.Height());
  const int red = CountColor(l, RGB(255, 0, 0));
  EXPECT_GT(red, 10);
  // Marks the cache so that a repaint shows whether it was copied or drawn afresh.
  auto spoilCache = [&] {
    info->CacheBitmap->GetcxCanvas()->FillRectWithColor(info->CacheBitmap->GetBoundsRect(), clBlue);
  };
  spoilCache();
  l->Invalidate();
  Run();
  EXPECT_EQ(CountColor(l, RGB(255, 0, 0)), 0) << "an unchanged label is copied from its cache";
  EXPECT_GT(CountColor(l, RGB(0, 0, 255)), 10);
  l->SetCaption("Lon");
  Run();
  EXPECT_EQ(CountColor(l, RGB(0, 0, 255)), 0) << "a new caption redraws the cache";
  EXPECT_GT(CountColor(l, RGB(255, 0, 0)), 10);
  l->SetLeft(40);
  Run();
  EXPECT_EQ(info->CachedOrigin, (TPoint{40, 10}));
  l->SetTransparent(true);
  Run();
  spoilCache();
  l->Invalidate();
  Run();
  EXPECT_EQ(CountColor(l, RGB(0, 0, 255)), 0) << "a transparent label is drawn afresh on every paint";
  EXPECT_GT(CountColor(l, RGB(255, 0, 0)), 10);
}

// A transparent label shows what lies beneath it inside its frame, and still draws the frame
// itself in the style's border colour.
TEST_F(LabelTest, ATransparentLabelKeepsItsFrame) {
  Form->SetColor(clYellow);
  TcxLabel* l = Add("AB", 10, 10);
  l->SetAutoSize(false);
  l->SetBounds(10, 10, 80, 20);
  l->GetStyle()->SetBorderStyle(cbsSingle);
  l->GetStyle()->SetBorderColor(clRed);
  l->GetStyle()->SetTransparentBorder(false);
  l->SetTransparent(true);
  Show();
  const TRect client = l->GetEditViewInfo()->ClientRect;
  ASSERT_GT(client.Left, 0) << "the frame lies outside the client area";
  for (const TPoint& p : {TPoint{0, 10}, TPoint{40, 0}, TPoint{79, 10}, TPoint{40, 19}})
    EXPECT_EQ(Pixel(l, p.X, p.Y), RGB(255, 0, 0)) << "frame pixel " << p.X << "," << p.Y;
  EXPECT_EQ(Pixel(l, 70, 10), RGB(255, 255, 0)) << "the parent shows inside the frame";
}

TEST_F(LabelTest, GoldenImagesOfEffectsStylesAndLines) {
  Form->SetBounds(100, 100, 240, 110);
  auto big = [&](const AnsiString& caption, Integer x, Integer y) {
    TcxLabel* l = Add(caption, x, y);
    l->GetStyle()->GetFont()->SetName("Arial");
    l->GetStyle()->GetFont()->SetHeight(-20);
    return l;
  };
  TcxLabel* sign = big("±"_a, 4, 4);
  sign->GetStyle()->GetFont()->SetStyle(TFontStyles{fsBold});
  sign->GetStyle()->SetTextColor(clMaroon);
  TcxLabel* cool = big("Cool", 30, 4);
  cool->GetProperties()->SetLabelEffect(cxleCool);
  cool->GetProperties()->SetDepth(3);
  TcxLabel* fun = big("Fun", 100, 4);
  fun->GetProperties()->SetLabelEffect(cxleFun);
  fun->GetProperties()->SetDepth(4);
  fun->GetProperties()->SetShadowedColor(clNavy);
  fun->GetProperties()->SetOrientation(cxoLeftTop);
  TcxLabel* raised = big("Up", 160, 4);
  raised->GetProperties()->SetLabelStyle(cxlsRaised);
  TcxLabel* lined = Add("Line", 40, 40);
  lined->GetProperties()->GetLineOptions()->SetVisible(true);
  lined->GetProperties()->GetAlignment()->SetHorz(taCenter);
  lined->SetBounds(40, 40, 190, 16);
  TcxLabel* turned = big("Up", 4, 36);
  turned->GetProperties()->SetAngle(90);
  Show();
  EXPECT_LT(turned->GetWidth(), turned->GetHeight()) << "turned text stands upright";
  ExpectGolden(Form.get(), "label-effects");
}

// Text turned by any angle: the caption drawn whole along the angle asked, inside the extent
// the label measured for it (its auto-size), with as much ink as the caption has unturned.
TEST_F(LabelTest, ACaptionTurnedByAnyAngleIsDrawnWholeAlongItsAngle) {
  Form->SetBounds(100, 100, 400, 300);
  // Ink: how much darker than the label's white ground a grey pixel is (black text; the form
  // around the label is not grey).
  auto inkAt = [](std::uint32_t p) {
    const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
    return r == g && g == b ? 255 - g : 0;
  };
  struct TInk {
    double Mass = 0, X = 0, Y = 0, Xx = 0, Yy = 0, Xy = 0;
    int Left = 1 << 20, Top = 1 << 20, Right = -1, Bottom = -1, Width = 0, Height = 0;
  };
  auto inkOf = [&](TcxLabel* l) {
    const orv::TSurface s = orv::headless::CaptureWindow(l->GetHandle());
    TInk k;
    k.Width = s.Width();
    k.Height = s.Height();
    for (int y = 0; y < s.Height(); ++y)
      for (int x = 0; x < s.Width(); ++x) {
        const double a = inkAt(s.Pixel(x, y));
        if (a <= 0) continue;
        k.Mass += a;
        k.X += a * x;
        k.Y += a * y;
        k.Xx += a * x * x;
        k.Yy += a * y * y;
        k.Xy += a * x * y;
        k.Left = std::min(k.Left, x);
        k.Top = std::min(k.Top, y);
        k.Right = std::max(k.Right, x + 1);
        k.Bottom = std::max(k.Bottom, y + 1);
      }
    return k;
  };
  auto add = [&](Integer angle, Integer x, Integer y) {
    // Heavier at its start, so that the direction along the text shows.
    TcxLabel* l = Add("MMWii", x, y);
    l->GetStyle()->GetFont()->SetName("Arial");
    l->GetStyle()->GetFont()->SetHeight(-20);
    l->GetStyle()->SetColor(clWhite);
    l->GetStyle()->SetTextColor(clBlack);
    l->GetProperties()->SetAngle(angle);
    return l;
  };
  // The ink along the text's direction at `angle`: the extent of the dark pixels, and the share
  // of the ink in the first half of it.
  struct TAlong {
    double Length = 0, StartShare = 0;
  };
  auto along = [&](TcxLabel* l, const TInk& k, Integer angle) {
    const orv::TSurface s = orv::headless::CaptureWindow(l->GetHandle());
    const double a = angle * M_PI / 180.0, dx = std::cos(a), dy = -std::sin(a);
    const double mx = k.X / k.Mass, my = k.Y / k.Mass;
    double lo = 1e9, hi = -1e9;
    for (int y = 0; y < s.Height(); ++y)
      for (int x = 0; x < s.Width(); ++x)
        if (inkAt(s.Pixel(x, y)) > 127) {
          const double t = (x + 0.5 - mx) * dx + (y + 0.5 - my) * dy;
          lo = std::min(lo, t);
          hi = std::max(hi, t);
        }
    double start = 0;
    for (int y = 0; y < s.Height(); ++y)
      for (int x = 0; x < s.Width(); ++x)
        if ((x + 0.5 - mx) * dx + (y + 0.5 - my) * dy < (lo + hi) / 2) start += inkAt(s.Pixel(x, y));
    return TAlong{hi - lo, start / k.Mass};
  };
  TcxLabel* flat = add(0, 4, 4);
  struct TCase {
    Integer Angle, X, Y;
  };
  const TCase cases[] = {{30, 90, 4}, {45, 190, 4}, {135, 4, 120}, {200, 120, 120}};
  std::vector<TcxLabel*> turned;
  for (const TCase& c : cases) turned.push_back(add(c.Angle, c.X, c.Y));
  Show();
  const TInk unturned = inkOf(flat);
  ASSERT_GT(unturned.Mass, 0);
  const TAlong flatAlong = along(flat, unturned, 0);
  for (std::size_t i = 0; i < turned.size(); ++i) {
    SCOPED_TRACE(testing::Message() << "angle " << cases[i].Angle);
    const TInk k = inkOf(turned[i]);
    ASSERT_GT(k.Mass, 0);
    // Nothing cut: all the caption's ink, none of it at the edge of the measured extent.
    EXPECT_NEAR(k.Mass / unturned.Mass, 1.0, 0.08);
    EXPECT_GE(k.Left, 1);
    EXPECT_GE(k.Top, 1);
    EXPECT_LE(k.Right, k.Width - 1);
    EXPECT_LE(k.Bottom, k.Height - 1);
    // Along the angle: the ink's long axis (screen y grows downwards) ...
    const double mx = k.X / k.Mass, my = k.Y / k.Mass;
    const double cxx = k.Xx / k.Mass - mx * mx, cyy = k.Yy / k.Mass - my * my;
    const double cxy = k.Xy / k.Mass - mx * my;
    const double axis = 0.5 * std::atan2(2 * cxy, cxx - cyy);
    const double a = cases[i].Angle * M_PI / 180.0;
    EXPECT_NEAR(std::fabs(std::cos(axis) * std::cos(a) - std::sin(axis) * std::sin(a)), 1.0, 0.005)
        << "long axis at " << -axis * 180 / M_PI << " degrees";
    // ... as long as the unturned caption, its heavy start ("MMW") first, not its end.
    const TAlong t = along(turned[i], k, cases[i].Angle);
    EXPECT_NEAR(t.Length, flatAlong.Length, 4.0);
    EXPECT_NEAR(t.StartShare, flatAlong.StartShare, 0.05)
        << "the caption runs along the angle (unturned: " << flatAlong.StartShare << " of the ink in its first half)";
  }
  ExpectGolden(Form.get(), "label-angles");
}

// With ShowAccelChar off every "&" is part of the caption: a turned caption is placed and drawn
// with all of them, as the box it is measured into holds them, so it shows as much ink as the
// same caption unturned and none of it touches the edge of its text box.
TEST_F(LabelTest, ATurnedCaptionShowingItsAmpersandsIsDrawnWhole) {
  Form->SetBounds(100, 100, 600, 260);
  auto add = [&](Integer angle, Integer x, Integer y) {
    TcxLabel* l = Add("Lat & Lon && R&D", x, y);
    l->GetStyle()->GetFont()->SetName("Arial");
    l->GetStyle()->GetFont()->SetHeight(-20);
    l->GetStyle()->SetColor(clWhite);
    l->GetStyle()->SetTextColor(clBlack);
    l->GetProperties()->SetShowAccelChar(false);
    l->GetProperties()->SetAngle(angle);
    return l;
  };
  struct TCase {
    Integer Angle;
    TcxLabel *Flat, *Turned;
  };
  std::vector<TCase> cases;
  Integer x = 4;
  for (const Integer angle : {30, 45, 200}) {
    cases.push_back({angle, add(0, x, 4), add(angle, x, 40)});
    x += 190;
  }
  Show();
  // The ink (darkness of the green channel) inside the label's text box, and whether any of it
  // lies on the box's outermost ring.
  auto ink = [](TcxLabel* l, bool& atEdge) {
    const TRect t = static_cast<TcxCustomLabelViewInfo*>(l->GetEditViewInfo())->LabelTextBounds;
    const orv::TSurface s = orv::headless::CaptureWindow(l->GetHandle());
    double mass = 0;
    atEdge = false;
    for (int y = t.Top; y < t.Bottom; ++y)
      for (int x = t.Left; x < t.Right; ++x) {
        const int a = 255 - int((s.Pixel(x, y) >> 8) & 0xFF);
        mass += a;
        if (a > 0 && (x == t.Left || y == t.Top || x == t.Right - 1 || y == t.Bottom - 1)) atEdge = true;
      }
    return mass;
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "angle " << c.Angle);
    bool flatEdge = false, turnedEdge = false;
    const double flat = ink(c.Flat, flatEdge), turned = ink(c.Turned, turnedEdge);
    ASSERT_GT(flat, 0);
    EXPECT_NEAR(turned / flat, 1.0, 0.02) << "the whole caption, with every \"&\"";
    EXPECT_FALSE(turnedEdge) << "nothing cut at the measured extent";
  }
}

// The outlined style and a texture, upright and turned: the outline's ink runs along the edge of
// the ink the plain caption has (not over its inside), and the texture's pixels show inside the
// glyphs and nowhere else. Each angle has its plain, outlined and textured label, laid out alike.
TEST_F(LabelTest, AnOutlinedOrTexturedCaptionFollowsTheGlyphsAtEveryAngle) {
  Form->SetBounds(100, 100, 400, 370);
  Owned<TBitmap> texture(new TBitmap);
  texture->SetSize(4, 4);
  for (Integer y = 0; y < 4; ++y)
    for (Integer x = 0; x < 4; ++x) texture->GetCanvas()->SetPixels(x, y, y < 2 ? clLime : clBlue);
  auto add = [&](Integer angle, Integer x, Integer y) {
    TcxLabel* l = Add("HO", x, y);
    l->GetStyle()->GetFont()->SetName("Arial");
    l->GetStyle()->GetFont()->SetHeight(-64);
    l->GetStyle()->GetFont()->SetStyle(TFontStyles{fsBold});
    l->GetStyle()->SetColor(clWhite);
    l->GetStyle()->SetTextColor(clBlack);
    l->GetProperties()->SetAngle(angle);
    return l;
  };
  struct TRow {
    Integer Angle;
    TcxLabel *Plain, *Outlined, *Textured;
  };
  std::vector<TRow> rows;
  Integer top = 4;
  for (const Integer angle : {0, 45, 90}) {
    TRow row{angle, add(angle, 4, top), add(angle, 134, top), add(angle, 264, top)};
    row.Outlined->GetProperties()->SetLabelStyle(cxlsOutLine);
    row.Textured->GetProperties()->SetGlyph(texture.get());
    rows.push_back(row);
    top += angle == 0 ? 84 : 134;
  }
  Show();
  // A grey pixel's darkness (ink of black text on white); colours (the texture) are not ink.
  auto inkAt = [](std::uint32_t p) {
    const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
    return r == g && g == b ? 255 - g : 0;
  };
  auto colouredAt = [](std::uint32_t p) {
    const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
    return std::max({r, g, b}) - std::min({r, g, b}) > 60;
  };
  for (const TRow& row : rows) {
    SCOPED_TRACE(testing::Message() << "angle " << row.Angle);
    const orv::TSurface plain = orv::headless::CaptureWindow(row.Plain->GetHandle());
    const orv::TSurface outlined = orv::headless::CaptureWindow(row.Outlined->GetHandle());
    const orv::TSurface textured = orv::headless::CaptureWindow(row.Textured->GetHandle());
    ASSERT_EQ(outlined.Width(), plain.Width());
    ASSERT_EQ(outlined.Height(), plain.Height());
    ASSERT_EQ(textured.Width(), plain.Width());
    ASSERT_EQ(textured.Height(), plain.Height());
    const int w = plain.Width(), h = plain.Height();
    auto solid = [&](int x, int y) { return x >= 0 && y >= 0 && x < w && y < h && inkAt(plain.Pixel(x, y)) > 127; };
    // Within `r` pixels of a pixel that passes `test`.
    auto near = [&](int x, int y, int r, auto test) {
      for (int dy = -r; dy <= r; ++dy)
        for (int dx = -r; dx <= r; ++dx)
          if (test(x + dx, y + dy)) return true;
      return false;
    };
    // The plain caption's edge (solid and not solid side by side) and its inside (solid two
    // pixels all round).
    auto edge = [&](int x, int y) {
      return near(x, y, 1, solid) && near(x, y, 1, [&](int u, int v) { return !solid(u, v); });
    };
    auto inside = [&](int x, int y) { return !near(x, y, 2, [&](int u, int v) { return !solid(u, v); }); };
    int edges = 0, edgesStroked = 0, insides = 0, insidesInked = 0, insidesTextured = 0;
    int outlineInk = 0, outlineOffEdge = 0, texturePixels = 0, textureOutside = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const bool stroked = inkAt(outlined.Pixel(x, y)) > 64;
        if (stroked) {
          ++outlineInk;
          if (!near(x, y, 2, edge)) ++outlineOffEdge;
        }
        if (edge(x, y)) {
          ++edges;
          if (near(x, y, 2, [&](int u, int v) {
                return u >= 0 && v >= 0 && u < w && v < h && inkAt(outlined.Pixel(u, v)) > 64;
              }))
            ++edgesStroked;
        }
        const bool coloured = colouredAt(textured.Pixel(x, y));
        if (coloured) {
          ++texturePixels;
          if (!near(x, y, 1, solid)) ++textureOutside;
        }
        if (inside(x, y)) {
          ++insides;
          if (stroked) ++insidesInked;
          if (coloured) ++insidesTextured;
        }
      }
    ASSERT_GT(insides, 100) << "the bold caption has an inside";
    EXPECT_GT(outlineInk, 0) << "the outline is drawn";
    EXPECT_EQ(outlineOffEdge, 0) << "outline ink away from the caption's edge";
    EXPECT_GE(edgesStroked, edges * 9 / 10) << "of " << edges << " edge pixels";
    EXPECT_LE(insidesInked, insides / 20) << "of " << insides << " pixels inside the glyphs, inked by the outline";
    EXPECT_EQ(textureOutside, 0) << "texture pixels outside the glyphs, of " << texturePixels;
    EXPECT_GE(insidesTextured, insides * 9 / 10) << "of " << insides << " pixels inside the glyphs, textured";
  }
  ExpectGolden(Form.get(), "label-outline-texture");
}

TEST_F(LabelTest, MainWindowSignLabelsToggleLetterAndColour) {
  Form->SetBounds(100, 100, 70, 30);
  TSignToggle eastWest("В"_a, "З"_a), northSouth("С"_a, "Ю"_a);
  TcxLabel* lon = Add("В"_a, 4, 4);
  TcxLabel* lat = Add("C", 36, 4);  // the form description holds a Latin C, replaced at first show
  for (TcxLabel* l : {lon, lat}) {
    l->SetAutoSize(false);
    l->SetBounds(l->GetLeft(), 4, 27, 21);
    l->GetStyle()->GetLookAndFeel()->SetKind(lfOffice11);
    l->GetStyle()->GetFont()->SetName("Arial");
    l->GetStyle()->GetFont()->SetHeight(-13);
    l->GetStyle()->GetFont()->SetStyle(TFontStyles{fsBold});
    l->GetStyle()->SetTextColor(TColor(0x00FF0000));
  }
  lon->SetOnClick(TNotifyEvent(&eastWest, &TSignToggle::Click));
  lat->SetOnClick(TNotifyEvent(&northSouth, &TSignToggle::Click));
  lat->SetCaption("С"_a);
  Show();
  EXPECT_EQ(lon->GetWidth(), 27) << "not auto-sized";
  auto click = [](TcxLabel* l) {
    const TPoint p = l->ClientToScreen(TPoint{13, 10});
    orv::headless::Click(p.X, p.Y);
    Run();
    orv::headless::AdvanceTime(1000);  // two clicks, not a double click
  };
  click(lon);
  EXPECT_EQ(lon->GetCaption(), "З"_a);
  EXPECT_EQ(CountColor(lon, RGB(0, 0, 255)), 0);
  EXPECT_GT(CountColor(lon, RGB(255, 0, 0)), 0);
  click(lat);
  click(lat);
  EXPECT_EQ(lat->GetCaption(), "С"_a) << "twice returns to north";
  EXPECT_GT(CountColor(lat, RGB(0, 0, 255)), 0);
  lat->SetCaption("x");
  click(lat);
  EXPECT_EQ(lat->GetCaption(), "С"_a) << "any other caption becomes north";
  ExpectGolden(Form.get(), "label-signs-office11");
}

// A host (a grid cell) asks for "..." through the editors' end-ellipsis paint option; bit 0, which
// the text editors read for measuring, must not turn it on.
TEST(cxLabelProperties, AnInPlaceLabelEndsWithAnEllipsisOnlyWhenItsHostAsks) {
  Owned<TcxLabelProperties> properties(new TcxLabelProperties(nullptr));
  Owned<TcxEditStyle> style(new TcxEditStyle(nullptr, true));
  Owned<TcxCustomEditViewData> data(properties->CreateViewData(style.get(), true));
  Owned<TcxCustomLabelViewInfo> info(
      static_cast<TcxCustomLabelViewInfo*>(orv::ClassOf<TObject>(properties->GetViewInfoClass()).Create()));
  Owned<TcxScreenCanvas> canvas(new TcxScreenCanvas);
  auto* labelData = static_cast<TcxCustomLabelViewData*>(data.get());
  const struct {
    Integer PaintFlags;
    bool Ellipsis;
  } cases[] = {{0, false}, {1, false}, {cxEditPaintOptionEndEllipsis, true},
               {cxEditPaintOptionEndEllipsis | cxEditPaintOptionMultiLine, true}};
  for (const auto& c : cases) {
    data->PaintFlags = c.PaintFlags;
    data->CalculateViewInfo(canvas.get(), TRect{0, 0, 60, 16}, false, info.get());
    EXPECT_EQ(info->ShowEndEllipsis, c.Ellipsis) << "paint flags " << c.PaintFlags;
    EXPECT_EQ((labelData->GetTextOutFlags() & cxShowEndEllipsis) != 0, c.Ellipsis) << "paint flags " << c.PaintFlags;
  }
}

// A program may set TabStop on a new editor before it is placed; the editor's set-up at its
// first use must not undo it.
TEST_F(LabelTest, ATabStopGivenBeforeTheEditorIsPlacedIsKept) {
  struct Kind {
    const char* name;
    TcxCustomEdit* (*make)(TComponent* owner);
    Boolean given;
  } kinds[] = {{"label", [](TComponent* o) -> TcxCustomEdit* { return new TcxLabel(o); }, true},
               {"group box", [](TComponent* o) -> TcxCustomEdit* { return new TcxGroupBox(o); }, true},
               {"radio group", [](TComponent* o) -> TcxCustomEdit* { return new TcxRadioGroup(o); }, false},
               {"blob editor", [](TComponent* o) -> TcxCustomEdit* { return new TcxBlobEdit(o); }, false}};
  for (const Kind& kind : kinds) {
    TcxCustomEdit* edit = kind.make(Form.get());
    edit->SetTabStop(kind.given);
    edit->SetParent(Form.get());
    Show();
    EXPECT_EQ(edit->GetTabStop(), kind.given) << kind.name;
  }
}

// A centred or right-aligned label keeps its anchor: read back from the form description the
// system wrote, it lies where it was, although the description leaves its width out (the label
// measures its caption again).
TEST_F(LabelTest, AnAnchoredLabelReadFromItsFormDescriptionStaysWhereItWas) {
  for (TAlignment alignment : {taCenter, taRightJustify}) {
    SCOPED_TRACE(int(alignment));
    orv::test::Owned<TForm> form = orv::test::MakeHeadlessForm({100, 100, 320, 240});
    form->SetName("LabelForm");
    auto* label = new TcxLabel(form.get());
    label->SetName("Label1");
    label->SetParent(form.get());
    label->GetProperties()->GetAlignment()->SetHorz(alignment);
    label->SetLeft(100);
    label->SetCaption("Town");
    form->Show();
    Run();
    label->SetCaption("A longer town name");
    Run();
    const Integer left = label->GetLeft();
    const Integer anchor = label->GetAnchorX();
    // Hidden, so that the copy is shown by the program and not by its description.
    form->Hide();
    const std::string written = orv::WriteComponentToText(form.get());
    ASSERT_NE(written.find("AnchorX = " + std::to_string(anchor)), std::string::npos) << written;
    ASSERT_EQ(written.find("    Width = "), std::string::npos) << written;

    orv::test::Owned<TForm> copy = orv::test::MakeHeadlessForm({100, 100, 320, 240});
    orv::ReadComponentFromText(copy.get(), written);
    copy->Show();
    Run();
    auto* read = dynamic_cast<TcxLabel*>(copy->FindComponent("Label1"));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetWidth(), label->GetWidth());
    EXPECT_EQ(read->GetLeft(), left);
    EXPECT_EQ(read->GetAnchorX(), anchor);
  }
}
