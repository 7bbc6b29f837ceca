// The painters' own drawing: golden images of the program's main menu with an open menu in every
// painter; the standard and enhanced looks' check marks, shadows, marks, combo buttons and
// drop-down list borders; the painting of edit and combo items, labels and separators; the
// frame of resizable drop-down windows; and the XP painter's choice of theme parts and states
// (against a recording theme library, the platform having no visual styles).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "components/bars/dxBar.h"
#include "components/bars/dxBarCommon.h"
#include "components/bars/tests/BarManagerFixture.h"
#include "components/bars/tests/MainMenuFixture.h"
#include "components/foundation/cxGraphics.h"
#include "components/foundation/dxOffice11.h"
#include "components/foundation/dxThemeManager.h"
#include "platform/controls/Forms.h"
#include "platform/controls/UserControls.h"
#include "platform/controls/tests/support/HeadlessFormTest.h"
#include "platform/drawing/Gdi.h"
#include "platform/drawing/GoldenImage.h"
#include "platform/drawing/Surface.h"
#include "platform/windowing/Headless.h"
#include "platform/windowing/User.h"

namespace {

std::uint32_t SpSys(int index) { return std::uint32_t(GetSysColor(index)) & 0xFFFFFF; }

// A 32-bit memory DC of a size, filled white, for drawing painter operations into.
class TSpSurface {
 public:
  TSpSurface(Integer width, Integer height) : FDC(CreateCompatibleDC(nullptr)) {
    HDC screen = GetDC(nullptr);
    FBitmap = CreateCompatibleBitmap(screen, width, height);
    ReleaseDC(nullptr, screen);
    FOld = SelectObject(FDC, FBitmap);
    RECT all{0, 0, width, height};
    FillRect(FDC, &all, GetSysColorBrush(COLOR_WINDOW));
  }
  ~TSpSurface() {
    SelectObject(FDC, FOld);
    DeleteObject(FBitmap);
    DeleteDC(FDC);
  }
  TSpSurface(const TSpSurface&) = delete;
  TSpSurface& operator=(const TSpSurface&) = delete;
  HDC DC() const { return FDC; }
  std::uint32_t At(Integer x, Integer y) const { return std::uint32_t(GetPixel(FDC, x, y)) & 0xFFFFFF; }

 private:
  HDC FDC;
  HBITMAP FBitmap;
  HGDIOBJ FOld;
};

// ==== Golden images of every painter =================================================================

class PainterLooksTest : public MainMenuFormTest {
 protected:
  void SetUp() override {
    MainMenuFormTest::SetUp();
    if (HasFatalFailure()) return;
    Manager->SetMenuAnimations(maNone);
    Form->Show();
    Run();
  }
  // The main menu with "Программа" and "Результат поиска" open, as the screen shows them.
  orv::TSurface OpenMenusImage(TdxBarManagerStyle style) {
    Manager->SetStyle(style);
    Run();
    const TPoint p = CentreOf(ItemScreenRect(MenuBar(), "Программа"_a));
    orv::headless::Click(p.X, p.Y);
    Run();
    TdxBarSubMenuControl* menu = MenuOf("dxBarSubItem1");
    if (!menu) return orv::TSurface(1, 1);
    const TPoint q = CentreOf(ItemScreenRect(menu, "Результат поиска"_a));
    orv::headless::MouseMove(q.X, q.Y);
    Run();
    orv::headless::AdvanceTime(400);
    Run();
    TdxBarSubMenuControl* nested = MenuOf("dxBarSubItem3");
    if (!nested) return orv::TSurface(1, 1);
    const TRect bar = WindowRect(MenuBar());
    const TRect last = WindowRect(nested);
    const Integer bottom = std::max(WindowRect(menu).Bottom, last.Bottom);
    const orv::TSurface screen = orv::headless::CaptureScreen();
    orv::TSurface area(last.Right + 8 - bar.Left, bottom + 8 - bar.Top);
    for (Integer y = 0; y < area.Height(); ++y)
      for (Integer x = 0; x < area.Width(); ++x) area.SetPixel(x, y, screen.Pixel(bar.Left + x, bar.Top + y));
    orv::headless::Click(bar.Right - 5, bottom + 100);
    Run();
    return area;
  }
};

TEST_F(PainterLooksTest, GoldenImagesOfTheMainMenuWithAnOpenMenuInEveryPainter) {
  struct TCase {
    TdxBarManagerStyle style;
    TClass painter;
    const char* golden;
  } cases[] = {{bmsStandard, TdxBarStandardPainter::StaticClass(), "painter-standard.png"},
               {bmsEnhanced, TdxBarEnhancedPainter::StaticClass(), "painter-enhanced.png"},
               {bmsFlat, TdxBarFlatPainter::StaticClass(), "painter-flat.png"},
               {bmsOffice11, TdxBarOffice11Painter::StaticClass(), "painter-office11.png"},
               // Without visual styles the XP style paints with the enhanced painter.
               {bmsXP, TdxBarEnhancedPainter::StaticClass(), "painter-xp.png"}};
  std::vector<std::uint32_t> enhanced;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.golden);
    const orv::TSurface image = OpenMenusImage(c.style);
    ASSERT_GT(image.Width(), 1);
    ASSERT_NE(Manager->GetPainter(), nullptr);
    EXPECT_EQ(Manager->GetPainter()->ClassType(), c.painter);
    const orv::TImageCheck check =
        orv::MatchGoldenImage(image, std::string(ORV_SOURCE_DIR) + "/components/bars/tests/golden/" + c.golden);
    EXPECT_TRUE(check) << check.Message;
    std::vector<std::uint32_t> pixels;
    for (Integer y = 0; y < image.Height(); ++y)
      for (Integer x = 0; x < image.Width(); ++x) pixels.push_back(image.Pixel(x, y));
    if (c.style == bmsEnhanced) enhanced = pixels;
    if (c.style == bmsXP) {
      EXPECT_TRUE(pixels == enhanced);
    }
    ASSERT_EQ(MenuOf("dxBarSubItem1"), nullptr);
  }
}

// ==== Standard and enhanced operations =============================================================

class ClassicPainterTest : public ::testing::Test {
 protected:
  TdxBarStandardPainter Standard{TcxCustomLookAndFeelPainterClass()};
  TdxBarEnhancedPainter Enhanced{TcxCustomLookAndFeelPainterClass()};
};

// The tick of a checked menu item: a silver stroke, two black ones and a white one, each one
// row lower, with white verticals at the left end and below the right end.
TEST_F(ClassicPainterTest, TheCheckMarkIsBuiltOfStrokesInFourColours) {
  TSpSurface s(14, 12);
  RECT all{0, 0, 14, 12};
  FillRect(s.DC(), &all, GetSysColorBrush(COLOR_BTNFACE));
  Standard.DrawCheckGlyph(nullptr, s.DC(), 1, 2, 2);
  std::string art;
  for (Integer y = 0; y < 12; ++y) {
    for (Integer x = 0; x < 14; ++x) {
      const std::uint32_t c = s.At(x, y);
      art += c == 0 ? '#' : c == 0xFFFFFF ? 'w' : c == 0xC0C0C0 ? 's' : '.';
    }
    art += '\n';
  }
  EXPECT_EQ(art,
            "..............\n"
            "..............\n"
            ".........s....\n"
            "........s#w...\n"
            "...s...s##w...\n"
            "..w#s.s##w....\n"
            "..w##s##w.....\n"
            "...w###w......\n"
            "....w#w.......\n"
            ".....w........\n"
            "..............\n"
            "..............\n");
}

TEST_F(ClassicPainterTest, ShadowsOfDisabledDotsHaveAHighlightBelowRight) {
  TSpSurface s(8, 8);
  Standard.FillShadowRect(s.DC(), TRect{2, 2, 4, 4});
  EXPECT_EQ(s.At(2, 2), SpSys(COLOR_BTNSHADOW));
  EXPECT_EQ(s.At(3, 3), SpSys(COLOR_BTNSHADOW));
  EXPECT_EQ(s.At(4, 4), SpSys(COLOR_BTNHIGHLIGHT));
  EXPECT_EQ(s.At(4, 2), SpSys(COLOR_WINDOW));
  // The plain look has no highlight.
  TSpSurface p(8, 8);
  static_cast<TdxBarPainter&>(Enhanced).TdxBarPainter::FillShadowRect(p.DC(), TRect{2, 2, 4, 4});
  EXPECT_EQ(p.At(4, 4), SpSys(COLOR_WINDOW));
}

TEST_F(ClassicPainterTest, TheDropDownListBorderIsARaisedEdgeAndAnOpenComboButtonIsSunken) {
  TSpSurface s(20, 20);
  Standard.DrawDropDownListBorder(s.DC(), clWindow, TRect{0, 0, 20, 20});
  EXPECT_EQ(s.At(0, 5), SpSys(COLOR_BTNFACE));  // the raised outer edge's light side
  EXPECT_EQ(s.At(1, 5), SpSys(COLOR_BTNHIGHLIGHT));
  EXPECT_EQ(s.At(19, 5), SpSys(COLOR_3DDKSHADOW));
  EXPECT_EQ(s.At(18, 5), SpSys(COLOR_BTNSHADOW));
}

// ==== Edits, combos, labels and separators in a toolbar ==============================================

// Test items whose controls paint through the painter's entry points: an edit (a combo with
// `Combo`), and a label (`Kind` 1, with a border style) or separator (`Kind` 2).
class TIpEditItem : public TdxBarItem {
  ORV_CLASS(TIpEditItem, TdxBarItem)
 public:
  explicit TIpEditItem(TComponent* owner) : TdxBarItem(owner) {}
  Boolean ReadOnly = false;
  Boolean Combo = false;
  Boolean Selected = false;
};
class TIpStaticItem : public TdxBarItem {
  ORV_CLASS(TIpStaticItem, TdxBarItem)
 public:
  explicit TIpStaticItem(TComponent* owner) : TdxBarItem(owner) {}
  Integer Kind = 1;
  Integer BorderStyle = 0;
};

class TIpEditControl : public TdxBarItemControl {
  ORV_CLASS(TIpEditControl, TdxBarItemControl)
 public:
  using TdxBarItemControl::TdxBarItemControl;
  TIpEditItem* GetEditItem() const { return static_cast<TIpEditItem*>(GetItem()); }
  void CalcDrawParams(Boolean full = true) override {
    TdxBarItemControl::CalcDrawParams(full);
    auto* p = static_cast<TdxBarEditLikeControlDrawParams*>(GetDrawParams());
    p->ReadOnlyDisplay = GetEditItem()->ReadOnly;
    if (GetEditItem()->Selected) p->Selected = true;
  }
  void CalculateParts() override {
    const TRect item = GetItemRect();
    std::vector<TRect> parts(3);
    parts[1] = TRect{item.Left, item.Top, item.Left, item.Bottom};
    parts[2] = parts[1];
    parts[0] = item;
    if (TdxBarPainter* painter = GetPainter()) {
      painter->CalcEditParts(GetDrawParams(), parts);
      if (GetEditItem()->Combo) painter->CalcComboParts(GetDrawParams(), parts, item, 3);
    }
    SetParts(parts);
  }

 protected:
  TdxBarItemControlDrawParamsClass GetDrawParamsClass() override {
    return TdxBarEditLikeControlDrawParams::StaticClass();
  }
  Integer GetWidth() override { return 80; }
  Integer GetHeight() override { return 22; }
  void Draw(const TRect& rect, Integer hostKind) override {
    TdxBarPainter* painter = GetPainter();
    painter->DrawEdit(GetDrawParams(), rect);
    // The value, as an edit control writes it inside the frame.
    TcxCanvas* canvas = GetDrawParams()->Canvas;
    TColor text, color;
    painter->GetEditColors(GetDrawParams(), text, color);
    canvas->SetBrushColor(color);
    SetTextColor(canvas->GetHandle(), ColorToRGB(text));
    painter->DrawEditText(canvas, GetPartRect(0), GetItem()->GetCaption());
  }
};

class TIpStaticControl : public TdxBarItemControl {
  ORV_CLASS(TIpStaticControl, TdxBarItemControl)
 public:
  using TdxBarItemControl::TdxBarItemControl;
  TIpStaticItem* GetStaticItem() const { return static_cast<TIpStaticItem*>(GetItem()); }
  void CalcDrawParams(Boolean full = true) override {
    TdxBarItemControl::CalcDrawParams(full);
    auto* p = static_cast<TdxBarSeparatorControlDrawParams*>(GetDrawParams());
    p->BorderStyle = GetStaticItem()->BorderStyle;
    p->Content = GetStaticItem()->Kind == 1 ? ceText : 0;
  }

 protected:
  TdxBarItemControlDrawParamsClass GetDrawParamsClass() override {
    return TdxBarSeparatorControlDrawParams::StaticClass();
  }
  Integer GetWidth() override { return GetStaticItem()->Kind == 1 ? 60 : 6; }
  Integer GetHeight() override { return 22; }
  void Draw(const TRect& rect, Integer hostKind) override {
    if (GetStaticItem()->Kind == 1)
      GetPainter()->DrawStatic(GetDrawParams(), rect);
    else
      GetPainter()->DrawSeparatorItem(GetDrawParams(), rect);
  }
};

class ItemPaintingTest : public orv::test::HeadlessFormTest {
 protected:
  ItemPaintingTest() : HeadlessFormTest({100, 100, 420, 200}) {}
  void SetUp() override {
    HeadlessFormTest::SetUp();
    ResetBarServices();
    RegisterBarItem(TIpEditItem::StaticClass(), TIpEditControl::StaticClass(), false);
    RegisterBarItem(TIpStaticItem::StaticClass(), TIpStaticControl::StaticClass(), false);
    Manager = NewTestBarManager(Form.get());
    Manager->SetStyle(bmsStandard);
  }
  void TearDown() override {
    Form.reset();
    TdxBarItemList* list = GetBarItemClassList();
    list->DeleteRecord(list->GetCount() - 1);
    list->DeleteRecord(list->GetCount() - 1);
    ResetBarServices();
    HeadlessFormTest::TearDown();
  }
  TIpEditItem* AddEdit(TdxBar* bar, const AnsiString& text, Boolean enabled) {
    auto* item = new TIpEditItem(Form.get());
    item->SetParentComponent(Manager);
    item->SetCaption(text);
    item->SetEnabled(enabled);
    bar->GetLinks()->AddItem(item);
    return item;
  }
  TIpStaticItem* AddStatic(TdxBar* bar, Integer kind, const AnsiString& caption, Integer borderStyle) {
    auto* item = new TIpStaticItem(Form.get());
    item->SetParentComponent(Manager);
    item->SetCaption(caption);
    item->Kind = kind;
    item->BorderStyle = borderStyle;
    bar->GetLinks()->AddItem(item);
    return item;
  }
  // A toolbar docked at the top with one edit item; its control.
  TIpEditControl* ShowEdit(Boolean enabled, Boolean readOnly = false, Boolean combo = false) {
    Manager->BeginUpdate();
    TdxBar* bar = Manager->AddToolbar(false);
    TIpEditItem* item = AddEdit(bar, AnsiString(), enabled);
    item->ReadOnly = readOnly;
    item->Combo = combo;
    bar->SetDockingStyle(dsTop);
    Manager->EndUpdate();
    Form->Show();
    Run();
    Toolbar = dynamic_cast<TdxBarControl*>(bar->GetControl());
    if (!Toolbar || Toolbar->GetViewInfoCount() == 0) return nullptr;
    return dynamic_cast<TIpEditControl*>(Toolbar->GetViewInfoControl(0));
  }
  std::uint32_t ClientPixel(Integer x, Integer y) {
    const orv::TSurface client = orv::headless::CaptureClient(Toolbar->GetHandle());
    return orv::PixelToColor(client.Pixel(x, y)) & 0xFFFFFF;
  }

  TdxBarManager* Manager = nullptr;
  TdxBarControl* Toolbar = nullptr;
};

// The inner ring of the edit frame: the bar's background while enabled or only showing its value,
// the button highlight while disabled.
TEST_F(ItemPaintingTest, ADisabledToolbarEditHasAHighlightInnerRingUnlessItOnlyShowsItsValue) {
  struct TCase {
    Boolean enabled, readOnly;
    int inner;
  } cases[] = {{true, false, COLOR_BTNFACE}, {false, false, COLOR_BTNHIGHLIGHT}, {false, true, COLOR_BTNFACE}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.enabled << c.readOnly);
    TIpEditControl* control = ShowEdit(c.enabled, c.readOnly);
    ASSERT_NE(control, nullptr);
    const TRect edit = control->GetPartRect(0);
    TRect offsets;
    Manager->GetPainter()->GetEditButtonOffsets(hkToolbar, offsets);
    const Integer y = (edit.Top + edit.Bottom) / 2;
    EXPECT_EQ(ClientPixel(edit.Left - offsets.Left + 1, y), SpSys(c.inner));
  }
}

// The outer ring of a disabled edit's frame in the one-pixel looks: the shadow colour in the flat
// look, the palette's disabled text colour in the Office 2003 look.
TEST_F(ItemPaintingTest, DisabledEditFramesInTheFlatLooks) {
  struct TCase {
    TdxBarManagerStyle style;
    std::uint32_t frame;
  } cases[] = {{bmsFlat, SpSys(COLOR_BTNSHADOW)},
               {bmsOffice11, std::uint32_t(ColorToRGB(Office11DisabledTextColor)) & 0xFFFFFF}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.style);
    Manager->SetStyle(c.style);
    TIpEditControl* control = ShowEdit(false);
    ASSERT_NE(control, nullptr);
    const TRect edit = control->GetPartRect(0);
    TRect offsets;
    Manager->GetPainter()->GetEditButtonOffsets(hkToolbar, offsets);
    EXPECT_EQ(ClientPixel(edit.Left - offsets.Left, (edit.Top + edit.Bottom) / 2), c.frame);
    EXPECT_EQ(ClientPixel(edit.Left - offsets.Left + 4, edit.Top - offsets.Top), c.frame);
  }
}

TEST_F(ItemPaintingTest, AComboButtonIsTheComboArrowWidthAndTheEditEndsOnePixelBeforeIt) {
  TIpEditControl* control = ShowEdit(true, false, true);
  ASSERT_NE(control, nullptr);
  ASSERT_EQ(control->GetPartCount(), 4);
  const TRect edit = control->GetPartRect(0), button = control->GetPartRect(3);
  SIZE zero{};
  GetTextExtentPoint32(control->GetCanvas()->GetHandle(), "0", 1, &zero);
  EXPECT_EQ(button.Width(), Manager->GetPainter()->CalcComboArrowWidth(Toolbar, zero.cx));
  EXPECT_EQ(edit.Right, button.Left - 1);
  // The button: button face with the arrow in button text at its middle.
  const Integer cx = (button.Left + button.Right) / 2, cy = (button.Top + button.Bottom) / 2;
  Boolean arrow = false;
  for (Integer dy = -2; dy <= 2; ++dy) arrow = arrow || ClientPixel(cx, cy + dy) == SpSys(COLOR_BTNTEXT);
  EXPECT_TRUE(arrow);
}

// A toolbar of an edit, a hot combo, a disabled edit, a separator and a framed label in each
// look.
TEST_F(ItemPaintingTest, GoldenImagesOfEditsCombosLabelsAndSeparatorsInEveryPainter) {
  Manager->BeginUpdate();
  TdxBar* bar = Manager->AddToolbar(false);
  AddEdit(bar, "Москва"_a, true);
  TIpEditItem* combo = AddEdit(bar, "Тверь"_a, true);
  combo->Combo = true;
  combo->Selected = true;
  AddEdit(bar, "Псков"_a, false);
  AddStatic(bar, 2, AnsiString(), 0);
  AddStatic(bar, 1, "Город"_a, 3);
  bar->SetDockingStyle(dsTop);
  Manager->EndUpdate();
  Form->Show();
  Run();
  struct TCase {
    TdxBarManagerStyle style;
    const char* golden;
  } cases[] = {{bmsStandard, "items-standard.png"},
               {bmsEnhanced, "items-enhanced.png"},
               {bmsFlat, "items-flat.png"},
               {bmsOffice11, "items-office11.png"}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.golden);
    Manager->SetStyle(c.style);
    Run();
    auto* toolbar = dynamic_cast<TdxBarControl*>(bar->GetControl());
    ASSERT_NE(toolbar, nullptr);
    ASSERT_EQ(toolbar->GetViewInfoCount(), 5);
    const orv::TSurface image = orv::headless::CaptureWindow(toolbar->GetHandle());
    const orv::TImageCheck check =
        orv::MatchGoldenImage(image, std::string(ORV_SOURCE_DIR) + "/components/bars/tests/golden/" + c.golden);
    EXPECT_TRUE(check) << check.Message;
  }
}

// ==== Labels and separators =====================================================================

TEST(StaticPaintingTest, BorderStylesTakeTheirWidthFromTheRectangle) {
  TdxBarStandardPainter painter{TcxCustomLookAndFeelPainterClass()};
  struct TCase {
    Integer style, width;
  } cases[] = {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.style);
    TRect offsets;
    painter.GetStaticBorderOffsets(c.style, offsets);
    EXPECT_EQ(offsets, (TRect{c.width, c.width, c.width, c.width}));
    TSpSurface s(30, 20);
    TcxCanvas canvas(s.DC());
    TdxBarStaticLikeControlDrawParams params(nullptr);
    params.Canvas = &canvas;
    params.BorderStyle = c.style;
    TRect r{0, 0, 30, 20};
    painter.DrawStaticBorder(&params, r);
    EXPECT_EQ(r, (TRect{c.width, c.width, 30 - c.width, 20 - c.width}));
  }
  // Style 4: a raised ring around a sunken one.
  TSpSurface s(30, 20);
  TcxCanvas canvas(s.DC());
  TdxBarStaticLikeControlDrawParams params(nullptr);
  params.Canvas = &canvas;
  params.BorderStyle = 4;
  params.Enabled = true;
  painter.DrawStatic(&params, TRect{0, 0, 30, 20});
  EXPECT_EQ(s.At(0, 10), SpSys(COLOR_BTNHIGHLIGHT));
  EXPECT_EQ(s.At(1, 10), SpSys(COLOR_BTNSHADOW));
  EXPECT_EQ(s.At(29, 10), SpSys(COLOR_BTNSHADOW));
  EXPECT_EQ(s.At(28, 10), SpSys(COLOR_BTNHIGHLIGHT));
  EXPECT_EQ(s.At(5, 10), SpSys(COLOR_BTNFACE));
}

// A captioned separator in a menu: its caption as a label between two etched lines; the first
// shown separator has no line above.
TEST(StaticPaintingTest, ACaptionedSeparatorDrawsItsCaptionBetweenTwoLines) {
  TdxBarStandardPainter painter{TcxCustomLookAndFeelPainterClass()};
  for (const Boolean first : {false, true}) {
    SCOPED_TRACE(first);
    TSpSurface s(60, 20);
    TcxCanvas canvas(s.DC());
    TdxBarSeparatorControlDrawParams params(nullptr);
    params.Canvas = &canvas;
    params.HostKind = hkMenu;
    params.Content = ceText;
    params.Caption = "Group";
    params.Enabled = true;
    params.FirstShown = first;
    painter.DrawSeparatorItem(&params, TRect{0, 0, 60, 20});
    EXPECT_EQ(s.At(30, 0), first ? SpSys(COLOR_BTNFACE) : SpSys(COLOR_BTNSHADOW));
    EXPECT_EQ(s.At(30, 18), SpSys(COLOR_BTNSHADOW));
    EXPECT_EQ(s.At(30, 19), SpSys(COLOR_BTNHIGHLIGHT));
    // Some caption text between the lines.
    Boolean text = false;
    for (Integer x = 0; x < 60 && !text; ++x)
      for (Integer y = 4; y < 16 && !text; ++y) text = s.At(x, y) == SpSys(COLOR_BTNTEXT);
    EXPECT_TRUE(text);
  }
}

// ==== Drop-down windows ===========================================================================

TEST(DropDownFrameTest, PanelHeightCornersAndCloseButtonSquares) {
  const Integer size = GetSystemMetrics(SM_CYSIZE), scroll = GetSystemMetrics(SM_CYHSCROLL);
  EXPECT_EQ(CalcDropDownPanelHeight(), scroll + 2 < size ? size + 1 : scroll + 3);
  const TRect owner{100, 100, 200, 120};
  EXPECT_EQ(GetDropDownCorner(owner, TRect{100, 120, 300, 300}), 3);  // below, reaching right
  EXPECT_EQ(GetDropDownCorner(owner, TRect{100, 0, 300, 100}), 1);    // above
  EXPECT_EQ(GetDropDownCorner(owner, TRect{0, 120, 90, 300}), 2);     // below, left of the owner
  EXPECT_EQ(GetDropDownCorner(owner, TRect{0, 0, 90, 100}), 0);
  // A low panel gets a smaller close button, always of odd size, at the end away from the grip.
  for (Integer height : {8, 9, 10, 40}) {
    SCOPED_TRACE(height);
    TRect r{0, 0, 200, height};
    CalcCloseButtonRect(r, 3);
    const Integer q = r.Width();
    EXPECT_EQ(q % 2, 1);
    EXPECT_EQ(r.Height(), q);
    EXPECT_LE(q, std::min(Integer(GetSystemMetrics(SM_CXSIZE)), height - 4));
    EXPECT_LT(r.Right, 20);  // grip at the right: the button at the left
    TRect l{0, 0, 200, height};
    CalcCloseButtonRect(l, 0);
    EXPECT_GT(l.Left, 180);
  }
}

// The grip of a drop-down opened upward sits in the top-right corner, its bands along the top
// and right edges.
TEST(DropDownFrameTest, TheGripOfAnUpwardDropDownIsAtTheTopRight) {
  TSpSurface s(60, 30);
  TRect r{0, 0, 60, 30};
  PaintDropDownSizeGrip(s.DC(), r, 1);
  const Integer w = GetSystemMetrics(SM_CXVSCROLL), h = GetSystemMetrics(SM_CYHSCROLL);
  EXPECT_EQ(r, (TRect{60 - w, 0, 60, h}));
  EXPECT_EQ(s.At(59, h - 1), SpSys(COLOR_BTNFACE));
  EXPECT_EQ(s.At(60 - w, 0), SpSys(COLOR_BTNFACE));
  EXPECT_EQ(s.At(60 - w - 1, 0), SpSys(COLOR_WINDOW));
  // The grip's lines run towards the top right: some line pixel lies in the upper part and none
  // in the lowest row of the inner square, which is the platform's grip turned upside down.
  Boolean lines = false;
  for (Integer x = 60 - w; x < 58; ++x)
    if (s.At(x, 2) != SpSys(COLOR_BTNFACE)) lines = true;
  EXPECT_TRUE(lines);
}

// A drop-down window whose client area fills it inside its border gets only the border (in the
// flat look's shadow colour), and no grip or close button to hit.
TEST(DropDownFrameTest, AWindowWithoutPanelGetsOnlyItsBorder) {
  orv::headless::Reset();
  orv::RegisterStandardControls();
  HWND window = CreateWindowEx(0, "STATIC", "", WS_POPUP | WS_BORDER | WS_VISIBLE, 50, 50, 80, 40, nullptr, nullptr,
                               nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  RECT client{};
  GetClientRect(window, &client);
  ASSERT_EQ(client.Right, 78);
  TRect close{1, 1, 2, 2}, grip{1, 1, 2, 2};
  PaintDropDownFrame(window, false, true, false, false, close, grip, 3);
  EXPECT_EQ(close, TRect());
  EXPECT_EQ(grip, TRect());
  const orv::TSurface image = orv::headless::CaptureWindow(window);
  EXPECT_EQ(orv::PixelToColor(image.Pixel(0, 20)) & 0xFFFFFF, SpSys(COLOR_BTNSHADOW));
  EXPECT_EQ(orv::PixelToColor(image.Pixel(40, 39)) & 0xFFFFFF, SpSys(COLOR_BTNSHADOW));
  DestroyWindow(window);
  orv::headless::Reset();
}

// ==== The XP painter against a recording theme library ==============================================

struct TXpCall {
  int part, state;
  HTHEME theme = 0;
  TRect rect;
};
std::vector<TXpCall>& XpCalls() {
  static std::vector<TXpCall> calls;
  return calls;
}
// Each theme class opens as a handle of its own: 100 + the first letter's code.
HTHEME XpOpen(HANDLE, const char16_t* classList) { return classList && *classList ? 100 + HTHEME(*classList) : 7; }
HRESULT XpClose(HTHEME) { return S_OK; }
BOOL XpActive() { return TRUE; }
HRESULT XpDrawBackground(HTHEME theme, HDC, int part, int state, const RECT* rect, const RECT*) {
  XpCalls().push_back(TXpCall{part, state, theme, TRect{rect->Left, rect->Top, rect->Right, rect->Bottom}});
  return S_OK;
}

class XPPainterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FLibrary.OpenThemeData = XpOpen;
    FLibrary.CloseThemeData = XpClose;
    FLibrary.IsThemeActive = XpActive;
    FLibrary.DrawThemeBackground = XpDrawBackground;
    orv::BindThemeLibrary(&FLibrary);
    XpCalls().clear();
  }
  void TearDown() override {
    orv::BindThemeLibrary(nullptr);
    TdxBarXPPainter::MeasureThemeMetrics();
  }
  orv::TThemeLibrary FLibrary;
};

// Toolbar buttons take the themed button in the first state that applies: disabled, pressed,
// down (checked), hot, normal; a split button's glyph takes the split part, and its open
// drop-down alone does not check it.
TEST_F(XPPainterTest, GlyphFramesChooseTheThemedButtonState) {
  TdxBarXPPainter painter{TcxCustomLookAndFeelPainterClass()};
  struct TCase {
    Boolean enabled, pressed, down, open, hot, split;
    int part, state;
  } cases[] = {
      {true, false, false, false, false, false, 1, 1}, {true, false, false, false, true, false, 1, 2},
      {true, false, true, false, true, false, 1, 5},   {true, true, true, false, true, false, 1, 3},
      {false, true, true, false, true, false, 1, 4},   {true, false, false, true, false, false, 1, 5},
      {true, false, false, true, false, true, 3, 1},   {true, true, false, true, true, true, 3, 3},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.enabled << c.pressed << c.down << c.open << c.hot << c.split);
    TSpSurface s(24, 24);
    TdxBarButtonLikeControlDrawParams params(nullptr);
    params.Enabled = c.enabled;
    params.Sunken = c.pressed;
    params.Down = c.down;
    params.MenuOpen = c.open;
    params.Selected = c.hot;
    params.IsButton = c.split;
    params.HasDropDown = c.split;
    XpCalls().clear();
    painter.DrawGlyphFrame(&params, s.DC(), TRect{0, 0, 24, 24});
    ASSERT_EQ(XpCalls().size(), 1u);
    EXPECT_EQ(XpCalls()[0].part, c.part);
    EXPECT_EQ(XpCalls()[0].state, c.state);
  }
}

// With a theme library bound the XP style gets its own painter; without one, the enhanced.
TEST_F(XPPainterTest, TheXPStyleUsesTheXPPainterOnlyWithVisualStyles) {
  auto* owner = new TForm(nullptr);
  auto* manager = new TdxBarManager(owner);
  manager->SetStyle(bmsXP);
  EXPECT_EQ(manager->GetPainterClass(), TdxBarXPPainter::StaticClass());
  orv::Free(owner);
  orv::BindThemeLibrary(nullptr);
  owner = new TForm(nullptr);
  manager = new TdxBarManager(owner);
  manager->SetStyle(bmsXP);
  EXPECT_EQ(manager->GetPainterClass(), TdxBarEnhancedPainter::StaticClass());
  orv::Free(owner);
}


// The XP drop-down panel below a window: the scroll bar theme's size box at the bottom right
// and the themed close button at the bottom left, both returned in screen coordinates.
TEST_F(XPPainterTest, TheDropDownPanelHasTheThemedGripAndCloseButton) {
  orv::headless::Reset();
  orv::RegisterStandardControls();
  TdxBarXPPainter painter{TcxCustomLookAndFeelPainterClass()};
  HWND window = CreateWindowEx(0, "STATIC", "", WS_POPUP | WS_BORDER | WS_VISIBLE, 50, 50, 120, 80, nullptr, nullptr,
                               nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  TRect grip, close;
  XpCalls().clear();
  painter.DrawDropDownPanel(window, true, 3, grip, close, true, false);
  Boolean gripDrawn = false, closeDrawn = false;
  for (const TXpCall& call : XpCalls()) {
    gripDrawn = gripDrawn || (call.theme == HTHEME(100 + u'S') && call.part == 10 && call.state == 1);
    closeDrawn = closeDrawn || (call.part == 19 && call.state == 2);
  }
  EXPECT_TRUE(gripDrawn);
  EXPECT_TRUE(closeDrawn);
  EXPECT_EQ(grip.Right, 50 + 120 - 1 + 2);
  EXPECT_EQ(grip.Bottom, 50 + 80 - 1);
  EXPECT_LT(close.Left, 50 + 20);
  EXPECT_GT(close.Top, 50 + 80 - painter.GetDropDownPanelHeight() - 1);
  DestroyWindow(window);
  orv::headless::Reset();
}

// A docked toolbar in the XP look: no border, only the themed grip, and that only while the bar
// can be moved.
class XPBarsTest : public orv::test::HeadlessFormTest {
 protected:
  XPBarsTest() : HeadlessFormTest({100, 100, 360, 200}) {}
  void SetUp() override {
    FLibrary.OpenThemeData = XpOpen;
    FLibrary.CloseThemeData = XpClose;
    FLibrary.IsThemeActive = XpActive;
    FLibrary.DrawThemeBackground = XpDrawBackground;
    orv::BindThemeLibrary(&FLibrary);
    HeadlessFormTest::SetUp();
    Manager = NewTestBarManager(Form.get());
    Manager->SetStyle(bmsXP);
  }
  void TearDown() override {
    Form.reset();
    ResetBarServices();
    HeadlessFormTest::TearDown();
    orv::BindThemeLibrary(nullptr);
    TdxBarXPPainter::MeasureThemeMetrics();
  }
  static Integer GripCalls() {
    Integer count = 0;
    for (const TXpCall& call : XpCalls())
      if (call.theme == HTHEME(100 + u'R') && call.part == 1 && call.state == 1) ++count;
    return count;
  }
  orv::TThemeLibrary FLibrary;
  TdxBarManager* Manager = nullptr;
};

TEST_F(XPBarsTest, ADockedToolbarShowsOnlyTheThemedGripAndOnlyWhileItCanMove) {
  ASSERT_EQ(Manager->GetPainterClass(), TdxBarXPPainter::StaticClass());
  Manager->BeginUpdate();
  TdxBar* bar = Manager->AddToolbar(false);
  auto* button = new TdxBarButton(Form.get());
  button->SetParentComponent(Manager);
  button->SetCaption("Find");
  bar->GetLinks()->AddItem(button);
  bar->SetDockingStyle(dsTop);
  Manager->EndUpdate();
  Form->Show();
  Run();
  auto* toolbar = dynamic_cast<TdxBarControl*>(bar->GetControl());
  ASSERT_NE(toolbar, nullptr);
  ASSERT_TRUE(dynamic_cast<TdxBarXPPainter*>(toolbar->GetPainter()));
  XpCalls().clear();
  RedrawWindow(toolbar->GetHandle(), nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_UPDATENOW | RDW_ERASE);
  Run();
  EXPECT_EQ(GripCalls(), 1);
  bar->SetNotDocking(TdxBarDockingStyles{dsNone, dsLeft, dsTop, dsRight, dsBottom});
  Run();
  XpCalls().clear();
  RedrawWindow(toolbar->GetHandle(), nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_UPDATENOW | RDW_ERASE);
  Run();
  EXPECT_EQ(GripCalls(), 0);
}

// The XP dock site: each row of bordered toolbars between a highlight line along its top and a
// shadow line along its bottom, across the whole site; none above the first row of a top site
// and none below its last; a row of borderless bars gets neither.
TEST_F(XPBarsTest, TheRowsOfATopSiteAreLinedExceptAtTheSitesEdgesAndUnderBorderlessBars) {
  std::vector<TdxBar*> bars;
  for (Integer row = 0; row < 4; ++row) {
    Manager->BeginUpdate();
    TdxBar* bar = Manager->AddToolbar(false);
    bar->SetCaption(AnsiString("Bar") + AnsiString(1, char('1' + row)));
    auto* button = new TdxBarButton(Form.get());
    button->SetParentComponent(Manager);
    button->SetCaption(AnsiString("B") + AnsiString(1, char('1' + row)));
    bar->GetLinks()->AddItem(button);
    if (row == 2) bar->SetBorderStyle(bbsNone);
    bar->SetRow(row);
    bar->SetOneOnRow(true);
    bar->SetDockingStyle(dsTop);
    Manager->EndUpdate();
    bars.push_back(bar);
  }
  Form->Show();
  Run();
  TdxDockControl* site = Manager->GetBars()->GetDockControl(dsTop);
  ASSERT_NE(site, nullptr);
  ASSERT_EQ(site->GetRowCount(), 4);
  const orv::TSurface image = orv::headless::CaptureWindow(site->GetHandle());
  // Right of the toolbars, where only the site's own background shows.
  const Integer x = site->GetClientWidth() - 3;
  ASSERT_GT(x, bars[0]->GetControl()->GetBoundsRect().Right);
  auto at = [&](Integer y) { return orv::PixelToColor(image.Pixel(x, y)) & 0xFFFFFF; };
  const std::uint32_t highlight = SpSys(COLOR_BTNHIGHLIGHT), shadow = SpSys(COLOR_BTNSHADOW);
  struct TRow {
    Boolean top, bottom;
  } rows[] = {{false, true}, {true, true}, {false, false}, {true, false}};
  for (Integer i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    const TRect r = bars[size_t(i)]->GetControl()->GetBoundsRect();
    if (rows[i].top)
      EXPECT_EQ(at(r.Top), highlight);
    else
      EXPECT_NE(at(r.Top), highlight);
    if (rows[i].bottom)
      EXPECT_EQ(at(r.Bottom - 1), shadow);
    else
      EXPECT_NE(at(r.Bottom - 1), shadow);
  }
}

// The XP dock site paints its themed background once into its cached picture and copies from
// it: hot-tracking a toolbar's buttons draws no themed background again, and a site resized
// with its form paints it once more, to its new size.
TEST_F(XPBarsTest, TheDockSitesThemedBackgroundIsPaintedOnceAndAgainOnlyWhenTheSiteIsResized) {
  TdxBar* bar = AddTestToolbar(Manager, Form.get(), "Find", dsTop, 3);
  Form->Show();
  Run();
  TdxDockControl* site = Manager->GetBars()->GetDockControl(dsTop);
  ASSERT_NE(site, nullptr);
  auto backgrounds = [] {
    std::vector<TRect> drawn;
    for (const TXpCall& call : XpCalls())
      if (call.theme == HTHEME(100 + u'R') && call.part == 0) drawn.push_back(call.rect);
    return drawn;
  };
  HWND toolbar = bar->GetControl()->GetHandle();
  XpCalls().clear();
  for (Integer i = 0; i < 3; ++i) {
    const TRect r = bar->GetLinks()->GetItem(i)->GetItemRect();
    POINT p{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
    ClientToScreen(toolbar, &p);
    orv::headless::MouseMove(p.X, p.Y);
    Run();
  }
  RedrawWindow(site->GetHandle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  Run();
  EXPECT_TRUE(backgrounds().empty());
  XpCalls().clear();
  Form->SetWidth(Form->GetWidth() + 40);
  Run();
  RedrawWindow(site->GetHandle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  Run();
  ASSERT_EQ(backgrounds().size(), 1u);
  EXPECT_EQ(backgrounds()[0], (TRect{0, 0, site->GetClientWidth(), site->GetClientHeight()}));
}

// Hiding the top row's toolbar and showing it again leaves the site lined as before: no highlight
// along the site's top edge, the shadow under the first row and the highlight over the second
// (painting only the parts it was asked to, the site kept the highlight drawn over the lower row
// while that row stood at the top below the hidden toolbar's empty row).
TEST_F(XPBarsTest, ATopRowToolbarHiddenAndShownAgainLeavesTheSitesLinesAsTheyWere) {
  TdxBar* lower = AddTestToolbar(Manager, Form.get(), "Lower", dsTop, 2);
  TdxBar* upper = AddTestToolbar(Manager, Form.get(), "Upper", dsTop, 2);
  Form->Show();
  Run();
  TdxDockControl* site = Manager->GetBars()->GetDockControl(dsTop);
  ASSERT_NE(site, nullptr);
  const std::uint32_t highlight = SpSys(COLOR_BTNHIGHLIGHT), shadow = SpSys(COLOR_BTNSHADOW);
  // The lines down the site's right edge, right of the toolbars: 'H' highlight, 'S' shadow.
  auto lines = [&] {
    const orv::TSurface image = orv::headless::CaptureWindow(site->GetHandle());
    std::string found;
    for (Integer y = 0; y < site->GetClientHeight(); ++y) {
      const std::uint32_t c = orv::PixelToColor(image.Pixel(site->GetClientWidth() - 3, y)) & 0xFFFFFF;
      if (c == highlight || c == shadow) found += (c == highlight ? "H" : "S") + std::to_string(y) + " ";
    }
    return found;
  };
  const Integer split = lower->GetControl()->GetBoundsRect().Top;
  ASSERT_EQ(upper->GetControl()->GetBoundsRect().Bottom, split);
  const std::string before = lines();
  EXPECT_EQ(before, "S" + std::to_string(split - 1) + " H" + std::to_string(split) + " ");
  upper->SetVisible(false);
  Run();
  upper->SetVisible(true);
  Run();
  EXPECT_EQ(lines(), before);
  // Repainted to a new size, the site is lined the same.
  Form->SetWidth(Form->GetWidth() + 40);
  Run();
  RedrawWindow(site->GetHandle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  Run();
  EXPECT_EQ(lines(), before);
}

// A theme library that opens every class but the rebar's.
HTHEME XpOpenNoRebar(HANDLE, const char16_t* classList) {
  return classList && *classList && *classList != u'R' ? 100 + HTHEME(*classList) : 0;
}

// A dock site whose theme has no rebar class keeps its plain background under the row lines: the
// site's kept picture starts as the site's colour rather than as an empty (black) bitmap.
TEST_F(XPBarsTest, ADockSiteWithoutTheRebarThemeKeepsItsPlainBackground) {
  FLibrary.OpenThemeData = XpOpenNoRebar;
  ::CloseAllThemes();
  AddTestToolbar(Manager, Form.get(), "Find", dsTop, 2);
  Form->Show();
  Run();
  ASSERT_EQ(Manager->GetPainterClass(), TdxBarXPPainter::StaticClass());
  TdxDockControl* site = Manager->GetBars()->GetDockControl(dsTop);
  ASSERT_NE(site, nullptr);
  const orv::TSurface image = orv::headless::CaptureWindow(site->GetHandle());
  const std::uint32_t face = SpSys(COLOR_BTNFACE);
  // Right of the toolbar, over the site's whole height (a top site's single row has no lines).
  for (Integer y = 0; y < site->GetClientHeight(); ++y)
    ASSERT_EQ(orv::PixelToColor(image.Pixel(site->GetClientWidth() - 3, y)) & 0xFFFFFF, face) << "row " << y;
}

// A theme change while the XP look is shown: the dock site paints the new theme's background
// instead of copying the picture it kept of the old one.
TEST_F(XPBarsTest, ADockSitePaintsTheNewThemesBackgroundAfterAThemeChange) {
  AddTestToolbar(Manager, Form.get(), "Find", dsTop, 2);
  Form->Show();
  Run();
  TdxDockControl* site = Manager->GetBars()->GetDockControl(dsTop);
  ASSERT_NE(site, nullptr);
  ASSERT_NE(GetThemeChangedEventReceiver(), nullptr);
  XpCalls().clear();
  SendMessage(GetThemeChangedEventReceiver()->GetWindow(), dxWM_THEMECHANGED, 0, 0);
  Run();
  RedrawWindow(site->GetHandle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  Run();
  Integer themed = 0;
  for (const TXpCall& call : XpCalls())
    if (call.theme == HTHEME(100 + u'R') && call.part == 0) ++themed;
  EXPECT_EQ(themed, 1);
}

// An entry of the XP main menu under the pointer and while its menu is open (pressed) is one plain
// highlight, and its caption stays where it was: the entry takes no pressed offset.
TEST_F(XPBarsTest, AHotOrOpenMainMenuEntryIsAHighlightWhoseCaptionDoesNotMove) {
  Manager->SetMenuAnimations(maNone);
  TdxBarSubItem* file = AddTestMainMenuSubItem(Manager, Form.get(), "File");
  file->GetItemLinks()->AddItem(NewTestButton(Manager, Form.get(), "Open"));
  Form->Show();
  Run();
  auto* window = dynamic_cast<TdxBarControl*>(Manager->GetMainMenuBar()->GetControl());
  ASSERT_NE(window, nullptr);
  const TRect item = Manager->GetMainMenuBar()->GetLinks()->GetItem(0)->GetItemRect();
  const std::uint32_t highlight = SpSys(COLOR_HIGHLIGHT);
  // The entry's corners, and the first column and row of its caption (what is not highlight).
  struct TLook {
    std::uint32_t topLeft, bottomRight;
    TPoint caption;
  };
  auto look = [&] {
    const orv::TSurface image = orv::headless::CaptureClient(window->GetHandle());
    auto at = [&](Integer x, Integer y) { return orv::PixelToColor(image.Pixel(x, y)) & 0xFFFFFF; };
    TLook l{at(item.Left, item.Top), at(item.Right - 1, item.Bottom - 1), TPoint{-1, -1}};
    for (Integer x = item.Left; x < item.Right && l.caption.X < 0; ++x)
      for (Integer y = item.Top; y < item.Bottom; ++y)
        if (at(x, y) != highlight) {
          l.caption.X = x;
          break;
        }
    for (Integer y = item.Top; y < item.Bottom && l.caption.Y < 0; ++y)
      for (Integer x = item.Left; x < item.Right; ++x)
        if (at(x, y) != highlight) {
          l.caption.Y = y;
          break;
        }
    return l;
  };
  POINT centre{(item.Left + item.Right) / 2, (item.Top + item.Bottom) / 2};
  ClientToScreen(window->GetHandle(), &centre);
  orv::headless::MouseMove(centre.X, centre.Y);
  Run();
  const TLook hot = look();
  EXPECT_EQ(hot.topLeft, highlight);
  EXPECT_EQ(hot.bottomRight, highlight);
  ASSERT_GT(hot.caption.X, item.Left);
  orv::headless::MouseDown();
  Run();
  auto* opener = dynamic_cast<TdxBarSubItemControl*>(Manager->GetMainMenuBar()->GetLinks()->GetItem(0)->GetControl());
  ASSERT_NE(opener, nullptr);
  ASSERT_NE(opener->GetSubMenuControl(), nullptr);
  const TLook open = look();
  EXPECT_EQ(open.topLeft, highlight);
  EXPECT_EQ(open.bottomRight, highlight);
  EXPECT_EQ(open.caption, hot.caption);
  orv::headless::MouseUp();
  Run();
  orv::headless::PressKey(VK_ESCAPE, false, false);
  Run();
}

// A main-menu entry's caption is written in the plain button text colour on the bar, cold, and in
// every look but XP under the pointer and while its menu is open too. The XP look puts the hot and
// the open entry on its dark highlight: the caption there takes the highlight's text colour, and
// takes the plain colour back when the entry is left.
TEST_F(XPBarsTest, AMainMenuEntrysCaptionIsPlainOnTheBarAndTakesTheHighlightTextColourOnlyOnTheHighlight) {
  const std::uint32_t highlight = SpSys(COLOR_HIGHLIGHT), highlightText = SpSys(COLOR_HIGHLIGHTTEXT),
                      text = SpSys(COLOR_BTNTEXT);
  ASSERT_NE(highlightText, text);
  for (TdxBarManagerStyle style : {bmsStandard, bmsFlat, bmsXP, bmsOffice11}) {
    SCOPED_TRACE(int(style));
    Form.reset();
    ResetBarServices();
    Form = orv::test::MakeHeadlessForm({100, 100, 360, 200});
    Manager = NewTestBarManager(Form.get());
    Manager->SetStyle(style);
    Manager->SetMenuAnimations(maNone);
    TdxBarSubItem* file = AddTestMainMenuSubItem(Manager, Form.get(), "File");
    file->GetItemLinks()->AddItem(NewTestButton(Manager, Form.get(), "Open"));
    Form->Show();
    Run();
    auto* window = dynamic_cast<TdxBarControl*>(Manager->GetMainMenuBar()->GetControl());
    ASSERT_NE(window, nullptr);
    const TRect item = Manager->GetMainMenuBar()->GetLinks()->GetItem(0)->GetItemRect();
    // How many pixels of the entry are in a colour.
    auto count = [&](std::uint32_t colour) {
      const orv::TSurface image = orv::headless::CaptureClient(window->GetHandle());
      Integer n = 0;
      for (Integer y = item.Top; y < item.Bottom; ++y)
        for (Integer x = item.Left; x < item.Right; ++x)
          if ((orv::PixelToColor(image.Pixel(x, y)) & 0xFFFFFF) == colour) ++n;
      return n;
    };
    const Integer captionPixels = count(text);
    ASSERT_GT(captionPixels, 0);
    POINT centre{(item.Left + item.Right) / 2, (item.Top + item.Bottom) / 2};
    ClientToScreen(window->GetHandle(), &centre);
    orv::headless::MouseMove(centre.X, centre.Y);
    Run();
    // The caption's colour on the entry as the look draws it now.
    auto expectCaption = [&](const char* state) {
      SCOPED_TRACE(state);
      if (style == bmsXP) {
        EXPECT_GT(count(highlight), 0);
        EXPECT_EQ(count(text), 0);
        EXPECT_GT(count(highlightText), 0);
      } else {
        EXPECT_EQ(count(text), captionPixels);
      }
    };
    expectCaption("under the pointer");
    orv::headless::MouseDown();
    Run();
    orv::headless::MouseUp();
    Run();
    auto* opener = dynamic_cast<TdxBarSubItemControl*>(Manager->GetMainMenuBar()->GetLinks()->GetItem(0)->GetControl());
    ASSERT_NE(opener, nullptr);
    ASSERT_NE(opener->GetSubMenuControl(), nullptr);
    expectCaption("open");
    orv::headless::PressKey(VK_ESCAPE, false, false);
    Run();
    orv::headless::PressKey(VK_ESCAPE, false, false);
    Run();
    EXPECT_EQ(count(text), captionPixels);
  }
}

// An XP main-menu entry with a colour of its own keeps that colour under the pointer and while its
// menu is open (the look draws no highlight over it), and so its caption stays in the plain text
// colour: the highlight's text colour there would be white text on the entry's own colour.
TEST_F(XPBarsTest, AMainMenuEntryWithItsOwnColourKeepsItsPlainCaptionWhenHot) {
  Manager->SetMenuAnimations(maNone);
  TdxBarSubItem* file = AddTestMainMenuSubItem(Manager, Form.get(), "File");
  file->GetItemLinks()->AddItem(NewTestButton(Manager, Form.get(), "Open"));
  auto* style = new TcxStyle(Form.get());
  style->SetColor(clYellow);
  file->SetStyle(style);
  Form->Show();
  Run();
  auto* window = dynamic_cast<TdxBarControl*>(Manager->GetMainMenuBar()->GetControl());
  ASSERT_NE(window, nullptr);
  const TRect item = Manager->GetMainMenuBar()->GetLinks()->GetItem(0)->GetItemRect();
  const std::uint32_t yellow = std::uint32_t(ColorToRGB(clYellow)) & 0xFFFFFF, highlight = SpSys(COLOR_HIGHLIGHT),
                      highlightText = SpSys(COLOR_HIGHLIGHTTEXT), text = SpSys(COLOR_BTNTEXT);
  ASSERT_NE(highlightText, text);
  auto count = [&](std::uint32_t colour) {
    const orv::TSurface image = orv::headless::CaptureClient(window->GetHandle());
    Integer n = 0;
    for (Integer y = item.Top; y < item.Bottom; ++y)
      for (Integer x = item.Left; x < item.Right; ++x)
        if ((orv::PixelToColor(image.Pixel(x, y)) & 0xFFFFFF) == colour) ++n;
    return n;
  };
  const Integer captionPixels = count(text);
  ASSERT_GT(captionPixels, 0);
  POINT centre{(item.Left + item.Right) / 2, (item.Top + item.Bottom) / 2};
  ClientToScreen(window->GetHandle(), &centre);
  orv::headless::MouseMove(centre.X, centre.Y);
  Run();
  auto* opener = dynamic_cast<TdxBarSubItemControl*>(Manager->GetMainMenuBar()->GetLinks()->GetItem(0)->GetControl());
  ASSERT_NE(opener, nullptr);
  ASSERT_TRUE(opener->IsInSelection());
  EXPECT_EQ(count(highlight), 0);
  EXPECT_GT(count(yellow), 0);
  EXPECT_EQ(count(highlightText), 0);
  EXPECT_EQ(count(text), captionPixels);
  orv::headless::MouseDown();
  Run();
  orv::headless::MouseUp();
  Run();
  ASSERT_NE(opener->GetSubMenuControl(), nullptr);
  EXPECT_EQ(count(highlight), 0);
  EXPECT_EQ(count(highlightText), 0);
  EXPECT_EQ(count(text), captionPixels);
  orv::headless::PressKey(VK_ESCAPE, false, false);
  Run();
  orv::headless::PressKey(VK_ESCAPE, false, false);
  Run();
}

// The status class's background in the colour of the theme in force.
COLORREF& XpStatusColour() {
  static COLORREF colour = RGB(0, 160, 0);
  return colour;
}
HRESULT XpDrawStatusInColour(HTHEME theme, HDC dc, int part, int state, const RECT* rect, const RECT* clip) {
  if (theme == HTHEME(100 + u'S') && part == 0) {
    HBRUSH brush = CreateSolidBrush(XpStatusColour());
    FillRect(dc, rect, brush);
    DeleteObject(brush);
  }
  return XpDrawBackground(theme, dc, part, state, rect, clip);
}

// A bar acting as a status bar (borderless, alone in the bottom row, with a size grip) over the
// manager's bar picture shows the status class's themed background; after the system's theme
// changes it shows the new theme's background, not the picture it kept of the old one.
TEST_F(XPBarsTest, AStatusBarLikeBarShowsTheNewThemesBackgroundAfterAThemeChange) {
  FLibrary.DrawThemeBackground = XpDrawStatusInColour;
  XpStatusColour() = RGB(0, 160, 0);
  TdxBar* bar = AddTestToolbar(Manager, Form.get(), "Status", dsBottom, 1);
  bar->SetBorderStyle(bbsNone);
  bar->SetWholeRow(true);
  bar->SetSizeGrip(true);
  auto* picture = new TBitmap();
  picture->SetSize(8, 8);
  picture->GetCanvas()->GetBrush()->SetColor(clRed);
  picture->GetCanvas()->FillRect(TRect{0, 0, 8, 8});
  Manager->GetBackgrounds()->SetBar(picture);
  delete picture;
  Form->Show();
  Run();
  ASSERT_TRUE(bar->CanHaveSizeGrip());
  auto* window = dynamic_cast<TdxBarControl*>(bar->GetControl());
  ASSERT_NE(window, nullptr);
  // A point of the bar right of its button, left of its size grip.
  const TRect button = bar->GetLinks()->GetItem(0)->GetItemRect();
  auto background = [&] {
    const orv::TSurface image = orv::headless::CaptureClient(window->GetHandle());
    return orv::PixelToColor(image.Pixel(button.Right + 4, window->GetClientHeight() / 2)) & 0xFFFFFF;
  };
  ASSERT_EQ(background(), std::uint32_t(RGB(0, 160, 0)));
  XpStatusColour() = RGB(0, 0, 160);
  ASSERT_NE(GetThemeChangedEventReceiver(), nullptr);
  SendMessage(GetThemeChangedEventReceiver()->GetWindow(), dxWM_THEMECHANGED, 0, 0);
  Run();
  RedrawWindow(window->GetHandle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_FRAME);
  Run();
  EXPECT_EQ(background(), std::uint32_t(RGB(0, 0, 160)));
}

// A bar acting as a status bar whose theme draws nothing of the status class's background (a
// transparent part) keeps the bar's plain colour there: the window's kept picture starts as that
// colour rather than as a new (white) bitmap.
TEST_F(XPBarsTest, AStatusBarLikeBarWhoseThemeLeavesItsBackgroundUndrawnKeepsItsPlainColour) {
  TdxBar* bar = AddTestToolbar(Manager, Form.get(), "Status", dsBottom, 1);
  bar->SetBorderStyle(bbsNone);
  bar->SetWholeRow(true);
  bar->SetSizeGrip(true);
  auto* picture = new TBitmap();
  picture->SetSize(8, 8);
  picture->GetCanvas()->GetBrush()->SetColor(clRed);
  picture->GetCanvas()->FillRect(TRect{0, 0, 8, 8});
  Manager->GetBackgrounds()->SetBar(picture);
  delete picture;
  Form->Show();
  Run();
  ASSERT_TRUE(bar->CanHaveSizeGrip());
  auto* window = dynamic_cast<TdxBarControl*>(bar->GetControl());
  ASSERT_NE(window, nullptr);
  const TRect button = bar->GetLinks()->GetItem(0)->GetItemRect();
  const orv::TSurface image = orv::headless::CaptureClient(window->GetHandle());
  EXPECT_EQ(orv::PixelToColor(image.Pixel(button.Right + 4, window->GetClientHeight() / 2)) & 0xFFFFFF,
            SpSys(COLOR_BTNFACE));
}

// The main menu's close button is the theme's MDI close button, in the state of the mouse.
TEST_F(XPBarsTest, TheMainMenusCloseButtonIsTheThemedMDICloseButton) {
  TdxBar* menu = Manager->AddToolbar(true);
  auto* button = new TdxBarButton(Form.get());
  button->SetParentComponent(Manager);
  button->SetCaption("File");
  menu->GetLinks()->AddItem(button);
  Manager->SetShowCloseButton(true);
  Form->Show();
  Run();
  auto* window = dynamic_cast<TdxBarControl*>(menu->GetControl());
  ASSERT_NE(window, nullptr);
  auto closeStates = [&] {
    XpCalls().clear();
    RedrawWindow(window->GetHandle(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    Run();
    std::vector<int> states;
    for (const TXpCall& call : XpCalls())
      if (call.theme == HTHEME(100 + u'W') && call.part == 20) states.push_back(call.state);
    return states;
  };
  EXPECT_EQ(closeStates(), std::vector<int>{1});
  const TRect r = window->GetMDIButtonRect(2);
  POINT centre{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
  ClientToScreen(window->GetHandle(), &centre);
  orv::headless::MouseMove(centre.X, centre.Y);
  Run();
  EXPECT_EQ(closeStates(), std::vector<int>{2});
  orv::headless::MouseDown();
  Run();
  EXPECT_EQ(closeStates(), std::vector<int>{3});
  // Held with the pointer away: drawn normal.
  orv::headless::MouseMove(centre.X, centre.Y + 60);
  Run();
  EXPECT_EQ(closeStates(), std::vector<int>{1});
  orv::headless::MouseUp();
  Run();
}

}  // namespace
