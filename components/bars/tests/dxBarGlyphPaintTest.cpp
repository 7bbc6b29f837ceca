// What the painters draw for items' glyphs and arrows: a toolbar button's face framed once (under
// the glyph with a themed background, over it otherwise), the check mark of a checked menu item
// without a glyph, faded disabled glyphs in the looks that fade them, the drop-down part of a
// split button in a menu, the sunken edge of a lowered button in a menu, the arrow of a selected
// sub item in a menu, the caption offset of items without a glyph, the check area of
// quick-customization entries, and toolbar separators.

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "components/bars/dxBar.h"
#include "components/bars/tests/BarManagerFixture.h"
#include "components/foundation/cxGraphics.h"
#include "components/foundation/dxThemeManager.h"
#include "platform/controls/Forms.h"
#include "platform/controls/ImgList.h"
#include "platform/controls/tests/support/HeadlessFormTest.h"
#include "platform/drawing/Surface.h"
#include "platform/runtime/Math.h"
#include "platform/windowing/Headless.h"
#include "platform/windowing/User.h"

using orv::test::Owned;

namespace {

std::uint32_t GpSys(int index) { return std::uint32_t(GetSysColor(index)) & 0xFFFFFF; }

// A theme library whose themed parts paint their whole rectangle green, so that what is drawn
// over them afterwards shows and what they cover does not.
const COLORREF kGpThemeGreen = RGB(0, 160, 0);
HTHEME GpThemeOpen(HANDLE, const char16_t* classList) { return classList && *classList ? 100 + HTHEME(*classList) : 7; }
HRESULT GpThemeClose(HTHEME) { return S_OK; }
BOOL GpThemeActive() { return TRUE; }
HRESULT GpThemeDraw(HTHEME, HDC dc, int, int, const RECT* rect, const RECT*) {
  HBRUSH brush = CreateSolidBrush(kGpThemeGreen);
  FillRect(dc, rect, brush);
  DeleteObject(brush);
  return S_OK;
}

// The draw modes the glyph drawing built, in order.
std::vector<TcxImageDrawMode>& GpDrawModes() {
  static std::vector<TcxImageDrawMode> modes;
  return modes;
}
Boolean GpNoteDrawMode(TcxCanvas*, TCustomImageList*, Integer, TcxImageDrawMode mode, const TRect&, TcxBitmap*) {
  GpDrawModes().push_back(mode);
  return false;
}

class BarGlyphPaintTest : public orv::test::HeadlessFormTest {
 protected:
  BarGlyphPaintTest() : HeadlessFormTest({100, 100, 320, 200}) {}

  void SetUp() override {
    FTheme.OpenThemeData = GpThemeOpen;
    FTheme.CloseThemeData = GpThemeClose;
    FTheme.IsThemeActive = GpThemeActive;
    FTheme.DrawThemeBackground = GpThemeDraw;
    HeadlessFormTest::SetUp();
    Manager = NewTestBarManager(Form.get());
    Images = new TCustomImageList(Form.get(), 16, 16);
    Owned<TBitmap> picture(new TBitmap);
    picture->SetSize(16, 16);
    picture->GetCanvas()->GetBrush()->SetColor(clFuchsia);
    picture->GetCanvas()->FillRect(Rect(0, 0, 16, 16));
    picture->GetCanvas()->GetBrush()->SetColor(clRed);
    picture->GetCanvas()->FillRect(Rect(2, 2, 14, 14));
    Images->AddMasked(picture.get(), clFuchsia);
    Manager->SetImages(Images);
    Form->Show();
    Run();
  }
  void TearDown() override {
    cxDrawGlyphHook = nullptr;
    Form.reset();
    ResetBarServices();
    HeadlessFormTest::TearDown();
    if (FThemed) {
      orv::BindThemeLibrary(nullptr);
      TdxBarXPPainter::MeasureThemeMetrics();
    }
  }
  // The XP look with the green theme (only while a theme library is bound does it have a
  // painter of its own).
  void UseThemedLook() {
    orv::BindThemeLibrary(&FTheme);
    TdxBarXPPainter::MeasureThemeMetrics();
    FThemed = true;
  }

  TdxBarButton* NewButton(const AnsiString& caption, Integer imageIndex) {
    auto* button = new TdxBarButton(Form.get());
    button->SetParentComponent(Manager);
    button->SetCaption(caption);
    button->SetImageIndex(imageIndex);
    return button;
  }
  // A toolbar (not the main menu) with one button showing its glyph and caption.
  TdxBarButton* ToolbarWithGlyphButton() {
    Toolbar = Manager->AddToolbar(false);
    TdxBarButton* button = NewButton("Find", 0);
    button->SetPaintStyle(psCaptionGlyph);
    Toolbar->GetLinks()->AddItem(button);
    Toolbar->SetVisible(true);
    Run();
    return button;
  }
  TCustomdxBarControl* ToolbarWindow() const { return Toolbar->GetControl(); }
  TdxBarItemControl* ToolbarControl(Integer index) const { return Toolbar->GetLinks()->GetItem(index)->GetControl(); }
  // A popup menu with the buttons, open at (150, 120).
  TdxBarSubMenuControl* OpenMenu(const std::vector<TdxBarItem*>& items) {
    Menu = new TdxBarPopupMenu(Form.get());
    Menu->SetBarManager(Manager);
    for (TdxBarItem* item : items) Menu->GetLinks()->AddItem(item);
    Menu->PopupEx(150, 120, 0, 0, false, nullptr, false, nullptr);
    Run();
    return Menu->GetSubMenuControl();
  }
  void Hover(TCustomdxBarControl* window, const TRect& r) {
    POINT p{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
    ClientToScreen(window->GetHandle(), &p);
    orv::headless::MouseMove(p.X, p.Y);
    Run();
  }
  // The colour at a client point of a bar window, as the screen shows it.
  static std::uint32_t ClientRgb(TCustomdxBarControl* window, Integer x, Integer y) {
    POINT p{x, y};
    ClientToScreen(window->GetHandle(), &p);
    const orv::TSurface screen = orv::headless::CaptureScreen();
    return orv::PixelToColor(screen.Pixel(p.X, p.Y)) & 0xFFFFFF;
  }
  // How many pixels of the colour a client rectangle of a bar window shows.
  static Integer CountRgb(TCustomdxBarControl* window, const TRect& r, std::uint32_t rgb) {
    const orv::TSurface screen = orv::headless::CaptureScreen();
    Integer count = 0;
    for (Integer y = r.Top; y < r.Bottom; ++y)
      for (Integer x = r.Left; x < r.Right; ++x) {
        POINT p{x, y};
        ClientToScreen(window->GetHandle(), &p);
        if ((orv::PixelToColor(screen.Pixel(p.X, p.Y)) & 0xFFFFFF) == rgb) ++count;
      }
    return count;
  }

  TdxBarManager* Manager = nullptr;
  TCustomImageList* Images = nullptr;
  TdxBar* Toolbar = nullptr;
  TdxBarPopupMenu* Menu = nullptr;
  orv::TThemeLibrary FTheme;
  Boolean FThemed = false;
};

// ==== The face of a toolbar button is framed once ==================================================

// In the enhanced look a hot button with glyph and caption has one raised edge around its face;
// the glyph's cell inside gets none of its own.
TEST_F(BarGlyphPaintTest, AHotClassicButtonIsFramedOnceAroundItsWholeFace) {
  Manager->SetStyle(bmsEnhanced);
  ToolbarWithGlyphButton();
  TdxBarItemControl* control = ToolbarControl(0);
  const TRect r = control->GetItemRect();
  Hover(ToolbarWindow(), r);
  ASSERT_TRUE(control->GetDrawParams()->Selected);
  const Integer cell = control->GetDrawParams()->GlyphCellSize.cx;
  ASSERT_GT(cell, 16);
  ASSERT_LT(cell, r.Width() - 4);
  const Integer y = (r.Top + r.Bottom) / 2;
  EXPECT_EQ(ClientRgb(ToolbarWindow(), r.Left, y), GpSys(COLOR_BTNHIGHLIGHT));
  EXPECT_EQ(ClientRgb(ToolbarWindow(), r.Right - 1, y), GpSys(COLOR_BTNSHADOW));
  // Where the glyph's cell ends, the face goes on, and the top edge runs over it.
  EXPECT_EQ(ClientRgb(ToolbarWindow(), r.Left + cell - 1, y), GpSys(COLOR_BTNFACE));
  EXPECT_EQ(ClientRgb(ToolbarWindow(), r.Left + cell - 1, r.Top), GpSys(COLOR_BTNHIGHLIGHT));
}

// With visual styles the themed button is drawn first, and the glyph and caption lie on it; the
// themed button used to be drawn again after the glyph, covering it.
TEST_F(BarGlyphPaintTest, AThemedButtonLiesUnderItsGlyph) {
  UseThemedLook();
  Manager->SetStyle(bmsXP);
  ASSERT_EQ(Manager->GetPainterClass(), TdxBarXPPainter::StaticClass());
  ToolbarWithGlyphButton();
  TdxBarItemControl* control = ToolbarControl(0);
  const TRect r = control->GetItemRect();
  const Integer x = r.Left + control->GetDrawParams()->GlyphCellSize.cx / 2, y = (r.Top + r.Bottom) / 2;
  // The glyph's middle is red (lighter where the look blends it), not the theme's green.
  const std::uint32_t glyph = ClientRgb(ToolbarWindow(), x, y);
  EXPECT_EQ(glyph & 0xFF, 0xFFu) << std::hex << glyph;
  EXPECT_NE(glyph, std::uint32_t(kGpThemeGreen));
  // The themed face around the glyph.
  EXPECT_EQ(ClientRgb(ToolbarWindow(), r.Left + 1, r.Top + 1), std::uint32_t(kGpThemeGreen));
}

// ==== Check marks of menu items without a glyph ====================================================

// A checked menu item without a glyph shows the look's check mark in the icon column; an
// unchecked one shows none.
TEST_F(BarGlyphPaintTest, ACheckedMenuItemWithoutAGlyphShowsACheckMark) {
  struct TCase {
    TdxBarManagerStyle style;
    Boolean themed;
  } cases[] = {{bmsStandard, false}, {bmsEnhanced, false}, {bmsXP, true}, {bmsFlat, false}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(int(c.style));
    if (c.themed) UseThemedLook();
    Manager->SetStyle(c.style);
    TdxBarButton* checked = NewButton("Bold", -1);
    checked->SetButtonStyle(bsChecked);
    checked->SetDown(true);
    TdxBarButton* plain = NewButton("Italic", -1);
    plain->SetButtonStyle(bsChecked);
    TdxBarSubMenuControl* menu = OpenMenu({checked, plain});
    ASSERT_NE(menu, nullptr);
    for (Integer i = 0; i < 2; ++i) {
      const TRect row = menu->GetItemLinks()->GetItem(i)->GetControl()->GetItemRect();
      const TRect icon{row.Left, row.Top, row.Left + menu->GetIconAreaSize(), row.Bottom};
      // The tick is black in every look.
      EXPECT_EQ(CountRgb(menu, icon, 0) > 4, i == 0) << i;
    }
    menu->HideControl();
    Run();
    Menu->Free();
    Menu = nullptr;
  }
}

// ==== Faded disabled glyphs =========================================================================

// The Office 2003 and XP looks always fade disabled glyphs; the others only when the manager
// asks for it.
TEST_F(BarGlyphPaintTest, DisabledGlyphsAreFadedInTheLooksThatFadeThem) {
  struct TCase {
    TdxBarManagerStyle style;
    Boolean themed, managerFades;
    TcxImageDrawMode mode;
  } cases[] = {{bmsStandard, false, false, idmDisabled}, {bmsStandard, false, true, idmFaded},
               {bmsFlat, false, false, idmDisabled},     {bmsOffice11, false, false, idmFaded},
               {bmsXP, true, false, idmFaded}};
  // Each look built anew, not copied from the glyph cache.
  Manager->GetImageOptions()->SetCacheGlyphs(false);
  TdxBarButton* button = ToolbarWithGlyphButton();
  button->SetEnabled(false);
  cxDrawGlyphHook = &GpNoteDrawMode;
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.style) << c.managerFades);
    if (c.themed) UseThemedLook();
    Manager->SetStyle(c.style);
    Manager->GetImageOptions()->SetMakeDisabledImagesFaded(c.managerFades);
    GpDrawModes().clear();
    RedrawWindow(ToolbarWindow()->GetHandle(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    Run();
    ASSERT_FALSE(GpDrawModes().empty());
    EXPECT_EQ(GpDrawModes().back(), c.mode);
  }
}

// ==== The drop-down part of a split button in a menu ================================================

// In a menu a split button shows an arrow pointing right in its drop-down part; it used to show
// none.
TEST_F(BarGlyphPaintTest, ASplitButtonInAMenuShowsItsDropDownArrow) {
  Manager->SetStyle(bmsStandard);
  auto* dropDown = new TdxBarPopupMenu(Form.get());
  dropDown->SetBarManager(Manager);
  dropDown->GetLinks()->AddItem(NewButton("Recent", -1));
  TdxBarButton* split = NewButton("Open", -1);
  split->SetButtonStyle(bsDropDown);
  split->SetDropDownMenu(dropDown);
  TdxBarButton* plain = NewButton("Save", -1);
  TdxBarSubMenuControl* menu = OpenMenu({split, plain});
  ASSERT_NE(menu, nullptr);
  auto* splitControl = dynamic_cast<TdxBarButtonLikeControl*>(menu->GetItemLinks()->GetItem(0)->GetControl());
  ASSERT_NE(splitControl, nullptr);
  const Integer part = splitControl->GetButtonDrawParams()->ArrowSize.cx;
  ASSERT_GT(part, 0);
  for (Integer i = 0; i < 2; ++i) {
    const TRect row = menu->GetItemLinks()->GetItem(i)->GetControl()->GetItemRect();
    const TRect arrow{row.Right - part, row.Top, row.Right, row.Bottom};
    EXPECT_EQ(CountRgb(menu, arrow, GpSys(COLOR_BTNTEXT)) >= 4, i == 0) << i;
  }
  menu->HideControl();
  Run();
}

// ==== The caption offset of items without a glyph ===================================================

// A caption shown without glyph on a toolbar keeps half the font's size in points (8 here) on each
// side; a sub item keeps the look's drop-down gap instead (half the font's pixel height, 11 here,
// and 8 on the main menu in the flat looks) and, off the main menu, half the text size more for
// its arrow.
TEST_F(BarGlyphPaintTest, ACaptionWithoutGlyphKeepsHalfTheFontSizeOrASubItemsDropDownGap) {
  Toolbar = Manager->AddToolbar(true);
  auto* file = new TdxBarSubItem(Form.get());
  file->SetParentComponent(Manager);
  file->SetCaption("File");
  Toolbar->GetLinks()->AddItem(file);
  TdxBar* plainBar = Manager->AddToolbar(false);
  plainBar->GetLinks()->AddItem(NewButton("Edit", -1));
  auto* more = new TdxBarSubItem(Form.get());
  more->SetParentComponent(Manager);
  more->SetCaption("More");
  plainBar->GetLinks()->AddItem(more);
  Toolbar->SetVisible(true);
  plainBar->SetVisible(true);
  struct TCase {
    TdxBarManagerStyle style;
    Integer mainMenuGap, button, gap;
  } cases[] = {{bmsStandard, 5, 4, 5}, {bmsFlat, 8, 4, 5}, {bmsOffice11, 8, 4, 5}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(int(c.style));
    Manager->SetStyle(c.style);
    Run();
    auto* mainWindow = dynamic_cast<TCustomdxBarControl*>(Toolbar->GetControl());
    auto* plainWindow = dynamic_cast<TCustomdxBarControl*>(plainBar->GetControl());
    ASSERT_NE(mainWindow, nullptr);
    ASSERT_NE(plainWindow, nullptr);
    TCanvas* canvas = plainWindow->GetCanvas();
    canvas->SetFont(plainWindow->GetFont());
    EXPECT_EQ(Toolbar->GetLinks()->GetItem(0)->GetItemRect().Width(), canvas->TextWidth("File") + 2 * c.mainMenuGap);
    EXPECT_EQ(plainBar->GetLinks()->GetItem(0)->GetItemRect().Width(), canvas->TextWidth("Edit") + 2 * c.button);
    EXPECT_EQ(plainBar->GetLinks()->GetItem(1)->GetItemRect().Width(),
              canvas->TextWidth("More") + 2 * c.gap + plainWindow->GetTextSize() / 2);
  }
}

// ==== Quick-customization entries ===================================================================

// The check area of an entry is the square at its left end; the flat looks draw it one pixel
// smaller inside that square (their frame goes around it), the content starting after the square.
TEST(BarQuickCustCheckRectTest, TheCheckAreaIsTheSquareAtTheLeft) {
  TdxBarStandardPainter standard{TcxCustomLookAndFeelPainterClass()};
  TdxBarFlatPainter flat{TcxCustomLookAndFeelPainterClass()};
  TdxBarOffice11Painter office11{TcxCustomLookAndFeelPainterClass()};
  struct TCase {
    TdxBarPainter* painter;
    TRect check;
  } cases[] = {{&standard, TRect{10, 4, 30, 24}}, {&flat, TRect{11, 5, 29, 23}}, {&office11, TRect{11, 5, 29, 23}}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.painter->ClassName());
    TRect r{10, 4, 150, 24};
    Integer right = 0;
    c.painter->CalcQuickCustCheckRect(right, r);
    EXPECT_EQ(r, c.check);
    EXPECT_EQ(right, 30);
  }
}

// ==== Toolbar separators ============================================================================

// The etched line runs the whole length of the gap (an edge line leaves out its last pixel),
// `GetSeparatorOffset` (2) in from its side; it used to stop 2 pixels short at both ends.
TEST_F(BarGlyphPaintTest, TheClassicSeparatorLineRunsTheWholeGap) {
  Manager->SetStyle(bmsStandard);
  ToolbarWithGlyphButton();
  TdxBarPainter* painter = Manager->GetPainter();
  ASSERT_EQ(painter->GetSeparatorOffset(), 2);
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, 30, 30);
  ReleaseDC(nullptr, screen);
  HGDIOBJ old = SelectObject(dc, bitmap);
  RECT all{0, 0, 30, 30};
  FillRect(dc, &all, GetSysColorBrush(COLOR_WINDOW));
  auto at = [&](Integer x, Integer y) { return std::uint32_t(GetPixel(dc, x, y)) & 0xFFFFFF; };
  // A vertical line in a gap 6 wide and 20 high.
  painter->DrawToolbarSeparator(ToolbarWindow(), dc, false, ToolbarWindow()->GetBackgroundBrush(), TRect{0, 0, 6, 20});
  for (Integer y = 0; y < 20; ++y) {
    EXPECT_EQ(at(2, y), y < 19 ? GpSys(COLOR_BTNSHADOW) : GpSys(COLOR_BTNFACE)) << y;
    EXPECT_EQ(at(3, y), y < 19 ? GpSys(COLOR_BTNHIGHLIGHT) : GpSys(COLOR_BTNFACE)) << y;
    EXPECT_EQ(at(1, y), GpSys(COLOR_BTNFACE)) << y;
    EXPECT_EQ(at(4, y), GpSys(COLOR_BTNFACE)) << y;
  }
  // A horizontal line in a gap 20 wide and 6 high.
  FillRect(dc, &all, GetSysColorBrush(COLOR_WINDOW));
  painter->DrawToolbarSeparator(ToolbarWindow(), dc, true, ToolbarWindow()->GetBackgroundBrush(), TRect{0, 0, 20, 6});
  for (Integer x = 0; x < 20; ++x) {
    EXPECT_EQ(at(x, 2), x < 19 ? GpSys(COLOR_BTNSHADOW) : GpSys(COLOR_BTNFACE)) << x;
    EXPECT_EQ(at(x, 3), x < 19 ? GpSys(COLOR_BTNHIGHLIGHT) : GpSys(COLOR_BTNFACE)) << x;
    EXPECT_EQ(at(x, 5), GpSys(COLOR_BTNFACE)) << x;
  }
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
}

// ==== Disabled images of the manager ================================================================

// A disabled item showing the manager's disabled image draws that image as it is (plain, or in
// the light look of inactive glyphs where the look has one); the disabled look used to gray it a
// second time. Without disabled images the item's own image takes the disabled look.
TEST_F(BarGlyphPaintTest, ADisabledImageOfTheManagerIsDrawnAsItIs) {
  auto* disabled = new TCustomImageList(Form.get(), 16, 16);
  Owned<TBitmap> picture(new TBitmap);
  picture->SetSize(16, 16);
  picture->GetCanvas()->GetBrush()->SetColor(clFuchsia);
  picture->GetCanvas()->FillRect(Rect(0, 0, 16, 16));
  picture->GetCanvas()->GetBrush()->SetColor(clBlue);
  picture->GetCanvas()->FillRect(Rect(2, 2, 14, 14));
  disabled->AddMasked(picture.get(), clFuchsia);
  Manager->GetImageOptions()->SetCacheGlyphs(false);
  TdxBarButton* button = ToolbarWithGlyphButton();
  button->SetEnabled(false);
  cxDrawGlyphHook = &GpNoteDrawMode;
  struct TCase {
    TdxBarManagerStyle style;
    TCustomImageList* list;
    TcxImageDrawMode mode;
  } cases[] = {{bmsStandard, disabled, idmNormal},
               {bmsStandard, nullptr, idmDisabled},
               {bmsOffice11, disabled, idmNormal},
               {bmsFlat, disabled, idmLight},
               {bmsFlat, nullptr, idmDisabled}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.style) << (c.list != nullptr));
    Manager->SetStyle(c.style);
    Manager->SetDisabledImages(c.list);
    GpDrawModes().clear();
    RedrawWindow(ToolbarWindow()->GetHandle(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    Run();
    ASSERT_FALSE(GpDrawModes().empty());
    EXPECT_EQ(GpDrawModes().back(), c.mode);
    if (c.mode != idmNormal) continue;
    TdxBarItemControl* control = ToolbarControl(0);
    const TRect r = control->GetItemRect();
    const Integer x = r.Left + control->GetDrawParams()->GlyphCellSize.cx / 2, y = (r.Top + r.Bottom) / 2;
    EXPECT_EQ(ClientRgb(ToolbarWindow(), x, y), std::uint32_t(clBlue));
  }
}

// ==== The brush behind a glyph ======================================================================

// A down button of the classic looks shows the checked pattern behind its glyph, and the button
// face while it is hot; the caption beside the glyph keeps the face. On a toolbar with a picture
// the glyph lies on the picture.
TEST_F(BarGlyphPaintTest, ADownClassicButtonShowsTheCheckedPatternBehindItsGlyph) {
  Manager->SetStyle(bmsEnhanced);
  TdxBarButton* button = ToolbarWithGlyphButton();
  button->SetButtonStyle(bsChecked);
  button->SetDown(true);
  Run();
  TdxBarItemControl* control = ToolbarControl(0);
  const TRect r = control->GetItemRect();
  ASSERT_GT(control->GetDrawParams()->GlyphCellSize.cx, 20);
  const std::uint32_t face = GpSys(COLOR_BTNFACE), highlight = GpSys(COLOR_BTNHIGHLIGHT);
  // Two neighbours in the glyph's cell between its edge and the glyph.
  auto cell = [&](Integer dx) { return ClientRgb(ToolbarWindow(), r.Left + 2 + dx, r.Top + 2); };
  ASSERT_NE(face, highlight);
  EXPECT_NE(cell(0), cell(1));
  EXPECT_TRUE(cell(0) == highlight || cell(1) == highlight);
  EXPECT_TRUE(cell(0) == face || cell(1) == face);
  EXPECT_EQ(ClientRgb(ToolbarWindow(), r.Right - 3, r.Top + 2), face);
  EXPECT_EQ(ClientRgb(ToolbarWindow(), r.Right - 4, r.Top + 2), face);

  Owned<TBitmap> yellow(new TBitmap);
  yellow->SetSize(8, 8);
  yellow->GetCanvas()->GetBrush()->SetColor(clYellow);
  yellow->GetCanvas()->FillRect(Rect(0, 0, 8, 8));
  Toolbar->SetBackgroundBitmap(yellow.get());
  RedrawWindow(ToolbarWindow()->GetHandle(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  Run();
  EXPECT_EQ(cell(0), std::uint32_t(clYellow));
  EXPECT_EQ(cell(1), std::uint32_t(clYellow));

  Owned<TBitmap> none(new TBitmap);
  Toolbar->SetBackgroundBitmap(none.get());
  Run();
  // A new picture makes the window build its controls again.
  Hover(ToolbarWindow(), r);
  ASSERT_TRUE(ToolbarControl(0)->GetDrawParams()->Selected);
  EXPECT_EQ(cell(0), face);
  EXPECT_EQ(cell(1), face);
}

// ==== Captions of button-like items =================================================================

// A memory picture for drawing items apart from their windows, white to begin with.
class TGpSurface {
 public:
  TGpSurface(Integer width, Integer height) : FDC(CreateCompatibleDC(nullptr)), FWidth(width), FHeight(height) {
    HDC screen = GetDC(nullptr);
    FBitmap = CreateCompatibleBitmap(screen, width, height);
    ReleaseDC(nullptr, screen);
    FOld = SelectObject(FDC, FBitmap);
    Clear();
  }
  ~TGpSurface() {
    SelectObject(FDC, FOld);
    DeleteObject(FBitmap);
    DeleteDC(FDC);
  }
  TGpSurface(const TGpSurface&) = delete;
  TGpSurface& operator=(const TGpSurface&) = delete;
  void Clear() {
    RECT all{0, 0, FWidth, FHeight};
    FillRect(FDC, &all, HBRUSH(GetStockObject(WHITE_BRUSH)));
  }
  HDC DC() const { return FDC; }
  std::uint32_t At(Integer x, Integer y) const { return std::uint32_t(GetPixel(FDC, x, y)) & 0xFFFFFF; }
  // The pixels of a colour in the columns from `left` to `right`.
  Integer Count(Integer left, Integer right, std::uint32_t rgb) const {
    Integer count = 0;
    for (Integer y = 0; y < FHeight; ++y)
      for (Integer x = left; x < right; ++x) count += At(x, y) == rgb;
    return count;
  }
  // The pixels that are not white in those columns.
  Integer Inked(Integer left, Integer right) const {
    Integer count = 0;
    for (Integer y = 0; y < FHeight; ++y)
      for (Integer x = left; x < right; ++x) count += At(x, y) != 0xFFFFFF;
    return count;
  }

 private:
  HDC FDC;
  HBITMAP FBitmap;
  HGDIOBJ FOld;
  Integer FWidth, FHeight;
};

// The caption part writes the caption after the glyph's cell and ends it with an ellipsis
// where its rectangle ends; without a shown caption it writes nothing. A disabled classic caption
// is embossed: the highlight copy one pixel right and down, the shadow text over it.
TEST_F(BarGlyphPaintTest, TheCaptionPartWritesTheCaptionWithinItsRectangle) {
  Manager->SetStyle(bmsStandard);
  TdxBarButton* button = ToolbarWithGlyphButton();
  button->SetCaption("Searching the towns");
  Run();
  TdxBarItemControl* control = ToolbarControl(0);
  TdxBarItemControlDrawParams* params = control->GetDrawParams();
  TdxBarPainter* painter = Manager->GetPainter();
  TGpSurface s(300, 30);
  TcxCanvas canvas(s.DC());
  TcxCanvas* saved = params->Canvas;
  params->Canvas = &canvas;
  const Integer cell = params->GlyphCellSize.cx;
  const std::uint32_t text = GpSys(COLOR_BTNTEXT);
  painter->DrawButtonCaptionPart(params, TRect{0, 0, 300, 30}, TRect());
  const Integer whole = s.Count(cell, 300, text);
  EXPECT_GT(whole, 20);
  EXPECT_EQ(s.Inked(0, cell), 0);
  // Cut at 60 pixels: the text stops there.
  s.Clear();
  painter->DrawButtonCaptionPart(params, TRect{0, 0, cell + 30, 30}, TRect());
  EXPECT_GT(s.Count(cell, cell + 30, text), 5);
  EXPECT_EQ(s.Inked(cell + 30, 300), 0);
  // No caption shown.
  s.Clear();
  const Byte content = params->Content;
  params->Content = ceIcon;
  painter->DrawButtonCaptionPart(params, TRect{0, 0, 300, 30}, TRect());
  EXPECT_EQ(s.Inked(0, 300), 0);
  params->Content = content;
  // Disabled and not flat: embossed.
  s.Clear();
  const Boolean enabled = params->Enabled;
  params->Enabled = false;
  painter->DrawButtonCaption(params, TRect{0, 0, 300, 30}, DT_SINGLELINE, 0);
  EXPECT_EQ(s.Count(0, 300, text), 0);
  EXPECT_GT(s.Count(0, 300, GpSys(COLOR_BTNSHADOW)), 20);
  EXPECT_GT(s.Count(0, 300, GpSys(COLOR_BTNHIGHLIGHT)), 5);
  params->Enabled = enabled;
  params->Canvas = saved;
}

// An enabled item without a text colour of its own takes the painter's default text colour; its
// style's colour wins over it, and a disabled item takes the disabled pair.
TEST_F(BarGlyphPaintTest, EnabledItemsTakeTheDefaultTextColorUnlessTheyHaveTheirOwn) {
  class TRedTextPainter : public TdxBarEnhancedPainter {
   public:
    using TdxBarEnhancedPainter::TdxBarEnhancedPainter;
    TColor GetDefaultTextColor(TdxBarItemControl*, Boolean, Boolean) override { return clRed; }
  } painter{TcxCustomLookAndFeelPainterClass()};
  TdxBarButton* button = ToolbarWithGlyphButton();
  TdxBarItemControl* control = ToolbarControl(0);
  TColor text = clNone, shadow = clNone;
  painter.GetItemColors(control, true, text, shadow, false, false);
  EXPECT_EQ(text, clRed);
  EXPECT_EQ(shadow, clRed);
  auto* style = new TcxStyle(Form.get());
  style->SetTextColor(clGreen);
  button->SetStyle(style);
  painter.GetItemColors(control, true, text, shadow, false, true);
  EXPECT_EQ(text, clGreen);
  painter.GetItemColors(control, false, text, shadow, false, false);
  EXPECT_EQ(text, TColor(GetSysColor(COLOR_BTNSHADOW)));
  EXPECT_EQ(shadow, TColor(GetSysColor(COLOR_BTNHIGHLIGHT)));
}

// ==== Pressed offsets and the place of large images =================================================

TEST(BarPressedRectTest, APressedRectMovesOnePixelExceptInTheFlatLooks) {
  TdxBarStandardPainter standard{TcxCustomLookAndFeelPainterClass()};
  TdxBarFlatPainter flat{TcxCustomLookAndFeelPainterClass()};
  struct TCase {
    TdxBarPainter* painter;
    Boolean pressed;
    TRect moved;
  } cases[] = {{&standard, true, TRect{11, 21, 31, 41}},
               {&standard, false, TRect{10, 20, 30, 40}},
               {&flat, true, TRect{10, 20, 30, 40}}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.painter->ClassName() << c.pressed);
    TRect r{10, 20, 30, 40};
    c.painter->OffsetPressedRect(c.pressed, r);
    EXPECT_EQ(r, c.moved);
  }
}

// A 16 x 16 image in a 40 x 30 area: centred without caption; beside a caption at the side the
// glyph layout names, 4 pixels in along the bar and 2 across it; on vertical bars the sides turn.
TEST(BarImageRectTest, LargeImagesStandAtTheSideTheirLayoutNames) {
  TdxBarPainter painter{TcxCustomLookAndFeelPainterClass()};
  const TRect area{100, 50, 140, 80};
  struct TCase {
    TdxBarGlyphLayout layout;
    Integer paintType;
    Byte content;
    TPoint topLeft;
  } cases[] = {{glLeft, hkToolbar, ceIcon, {112, 57}},          {glTop, hkRotatedToolbar, ceIcon, {112, 57}},
               {glLeft, hkToolbar, ceIcon | ceText, {104, 57}}, {glRight, hkToolbar, ceIcon | ceText, {120, 57}},
               {glTop, hkToolbar, ceIcon | ceText, {112, 52}},  {glBottom, hkToolbar, ceIcon | ceText, {112, 62}},
               {glLeft, hkRotatedToolbar, ceIcon | ceText, {112, 54}},
               {glRight, hkRotatedToolbar, ceIcon | ceText, {112, 60}},
               {glTop, hkRotatedToolbar, ceIcon | ceText, {122, 57}},
               {glBottom, hkRotatedToolbar, ceIcon | ceText, {102, 57}}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.layout) << ' ' << c.paintType << ' ' << int(c.content));
    TRect r;
    painter.CalcImageRect(nullptr, TSize{16, 16}, area, c.layout, c.paintType, c.content, r);
    EXPECT_EQ(r, (TRect{c.topLeft.X, c.topLeft.Y, c.topLeft.X + 16, c.topLeft.Y + 16}));
  }
}

// What lies behind an item is its window's background: here the bar's own colour.
TEST_F(BarGlyphPaintTest, TheParentBackgroundIsTheBarWindowsBackground) {
  Manager->SetStyle(bmsStandard);
  ToolbarWithGlyphButton();
  Toolbar->SetColor(clAqua);
  Run();
  TGpSurface s(20, 20);
  TcxCanvas canvas(s.DC());
  Manager->GetPainter()->DrawParentBackground(ToolbarControl(0), &canvas, TRect{2, 2, 12, 12}, nullptr);
  EXPECT_EQ(s.At(2, 2), std::uint32_t(clAqua));
  EXPECT_EQ(s.At(11, 11), std::uint32_t(clAqua));
  EXPECT_EQ(s.At(12, 12), 0xFFFFFFu);
}



// The red rectangle a menu with a tall font shows for a glyph red to its edges, and the 16
// pixel side scaled by the menu's size ratio.
struct TGpStretchedGlyph {
  TRect Red;
  Integer ScaledSide = 0;
};

// A menu whose text is taller than the items' base height stretches its glyphs by the same
// ratio (a glyph that grew may give up one pixel to stand on the centre); with StretchGlyphs
// off they keep their size.
TEST_F(BarGlyphPaintTest, AMenuWithATallFontStretchesItsGlyphsUnlessTheManagerKeepsThem) {
  auto show = [this](Boolean stretch) {
    Owned<TBitmap> solid(new TBitmap);
    solid->SetSize(16, 16);
    solid->GetCanvas()->GetBrush()->SetColor(clRed);
    solid->GetCanvas()->FillRect(Rect(0, 0, 16, 16));
    Images->AddMasked(solid.get(), clFuchsia);
    // A font of its own, at the height set rather than the system's menu font height.
    Manager->SetScaled(false);
    Manager->GetFont()->SetHeight(-30);
    Manager->SetStretchGlyphs(stretch);
    TGpStretchedGlyph result;
    TdxBarSubMenuControl* menu = OpenMenu({NewButton("Open", Images->GetCount() - 1)});
    if (!menu) return result;
    EXPECT_GT(menu->GetSizeRatio(), 1.4);
    result.ScaledSide = Integer(Round(16 * menu->GetSizeRatio()));
    const TRect row = Menu->GetLinks()->GetItem(0)->GetItemRect();
    const orv::TSurface screen = orv::headless::CaptureScreen();
    TRect red{row.Right, row.Bottom, row.Left, row.Top};
    for (Integer y = row.Top; y < row.Bottom; ++y)
      for (Integer x = row.Left; x < row.Right; ++x) {
        POINT p{x, y};
        ClientToScreen(menu->GetHandle(), &p);
        if ((orv::PixelToColor(screen.Pixel(p.X, p.Y)) & 0xFFFFFF) != 0x0000FFu) continue;
        red.Left = std::min(red.Left, x);
        red.Top = std::min(red.Top, y);
        red.Right = std::max(red.Right, x + 1);
        red.Bottom = std::max(red.Bottom, y + 1);
      }
    result.Red = red;
    return result;
  };
  const TGpStretchedGlyph stretched = show(true);
  EXPECT_EQ(stretched.Red.Width(), stretched.Red.Height());
  EXPECT_LE(stretched.Red.Width(), stretched.ScaledSide);
  EXPECT_GE(stretched.Red.Width(), stretched.ScaledSide - 1);
  // The same menu again, the manager keeping glyphs at their size.
  Form.reset();
  ResetBarServices();
  orv::test::ResetHeadlessDesktop();
  Form = orv::test::MakeHeadlessForm({100, 100, 320, 200});
  Manager = NewTestBarManager(Form.get());
  Images = new TCustomImageList(Form.get(), 16, 16);
  Manager->SetImages(Images);
  Form->Show();
  Run();
  const TGpStretchedGlyph kept = show(false);
  EXPECT_EQ(kept.Red.Width(), 16);
  EXPECT_EQ(kept.Red.Height(), 16);
}

}  // namespace

// ==== A lowered button in a menu ===================================================================

// A lowered button keeps its sunken edge in a menu too, inside the room it is given for it: the
// classic looks' sunken outer edge (shadow above and left, highlight below and right), the flat
// looks' frame of the shadow colour. A plain button beside it has no edge.
TEST_F(BarGlyphPaintTest, ALoweredButtonInAMenuSitsInItsSunkenEdge) {
  struct TCase {
    TdxBarManagerStyle style;
    int left, top, right, bottom;
  };
  const TCase cases[] = {
      {bmsStandard, COLOR_BTNSHADOW, COLOR_BTNSHADOW, COLOR_BTNHIGHLIGHT, COLOR_BTNHIGHLIGHT},
      {bmsFlat, COLOR_BTNSHADOW, COLOR_BTNSHADOW, COLOR_BTNSHADOW, COLOR_BTNSHADOW},
  };
  for (const TCase& c : cases) {
    Manager->SetStyle(c.style);
    TdxBarButton* lowered = NewButton("Open", -1);
    lowered->SetLowered(true);
    TdxBarButton* plain = NewButton("Save", -1);
    TdxBarSubMenuControl* menu = OpenMenu({lowered, plain});
    ASSERT_NE(menu, nullptr);
    const TRect r = menu->GetItemLinks()->GetItem(0)->GetControl()->GetItemRect();
    const Integer x = (r.Left + r.Right) / 2, y = (r.Top + r.Bottom) / 2;
    EXPECT_EQ(ClientRgb(menu, r.Left, y), GpSys(c.left)) << c.style;
    EXPECT_EQ(ClientRgb(menu, x, r.Top), GpSys(c.top)) << c.style;
    EXPECT_EQ(ClientRgb(menu, r.Right - 1, y), GpSys(c.right)) << c.style;
    EXPECT_EQ(ClientRgb(menu, x, r.Bottom - 1), GpSys(c.bottom)) << c.style;
    const TRect p = menu->GetItemLinks()->GetItem(1)->GetControl()->GetItemRect();
    EXPECT_NE(ClientRgb(menu, p.Left, (p.Top + p.Bottom) / 2), GpSys(COLOR_BTNSHADOW)) << c.style;
    EXPECT_NE(ClientRgb(menu, (p.Left + p.Right) / 2, p.Bottom - 1), GpSys(COLOR_BTNSHADOW)) << c.style;
    menu->HideControl();
    Run();
  }
}

// ==== The arrow of a selected sub item in a menu ===================================================

// A selected sub item's arrow takes the selected colour as its caption does: always in the classic
// looks, and in the flat look only on a white button face (where the selection is dark); on any
// other face the flat look keeps the button text colour.
TEST_F(BarGlyphPaintTest, ASelectedSubItemsArrowTakesTheSelectedColourWhereItsCaptionDoes) {
  struct TCase {
    TdxBarManagerStyle style;
    Boolean whiteFace;
    int arrow;
  };
  const TCase cases[] = {
      {bmsStandard, false, COLOR_HIGHLIGHTTEXT},
      {bmsFlat, false, COLOR_BTNTEXT},
      {bmsFlat, true, COLOR_BTNFACE},
  };
  const INT element = COLOR_BTNFACE;
  const COLORREF face = GetSysColor(COLOR_BTNFACE);
  struct TFaceRestorer {
    INT element;
    COLORREF face;
    ~TFaceRestorer() { SetSysColors(1, &element, &face); }
  } restorer{element, face};
  for (const TCase& c : cases) {
    const COLORREF wanted = c.whiteFace ? RGB(255, 255, 255) : face;
    SetSysColors(1, &element, &wanted);
    Manager->SetStyle(c.style);
    auto* more = new TdxBarSubItem(Form.get());
    more->SetParentComponent(Manager);
    more->SetCaption("More");
    more->GetItemLinks()->AddItem(NewButton("Inner", -1));
    TdxBarSubMenuControl* menu = OpenMenu({more, NewButton("Save", -1)});
    ASSERT_NE(menu, nullptr);
    TdxBarItemControl* control = menu->GetItemLinks()->GetItem(0)->GetControl();
    const TRect r = control->GetItemRect();
    Hover(menu, TRect{r.Left + 2, r.Top, r.Left + 10, r.Bottom});
    ASSERT_TRUE(control->GetDrawParams()->Selected) << c.style << c.whiteFace;
    const TRect arrow{r.Right - menu->GetTextSize(), r.Top + 1, r.Right - 1, r.Bottom - 1};
    // The selection under the arrow is not of the arrow's colour.
    ASSERT_NE(ClientRgb(menu, arrow.Left + 1, arrow.Top + 1), GpSys(c.arrow)) << c.style << c.whiteFace;
    EXPECT_GE(CountRgb(menu, arrow, GpSys(c.arrow)), 4) << c.style << c.whiteFace;
    menu->HideControl();
    Run();
  }
}

// ==== The caption of a selected menu item =========================================================

// On a white button face the flat looks select a menu item with a dark colour: its caption and
// shortcut are written in the selected text colour (the system's highlight text in the flat
// look, white in the Office 2003 look). On any other face the flat look keeps the button text.
TEST_F(BarGlyphPaintTest, ASelectedMenuItemsTextOnAWhiteFaceTakesTheSelectedTextColour) {
  struct TCase {
    TdxBarManagerStyle style;
    Boolean whiteFace;
    std::uint32_t text;
  };
  const TCase cases[] = {
      {bmsFlat, true, GpSys(COLOR_HIGHLIGHTTEXT)},
      {bmsOffice11, true, 0xFFFFFF},
      {bmsFlat, false, GpSys(COLOR_BTNTEXT)},
  };
  const INT element = COLOR_BTNFACE;
  const COLORREF face = GetSysColor(COLOR_BTNFACE);
  struct TFaceRestorer {
    INT element;
    COLORREF face;
    ~TFaceRestorer() { SetSysColors(1, &element, &face); }
  } restorer{element, face};
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.style << c.whiteFace);
    const COLORREF wanted = c.whiteFace ? RGB(255, 255, 255) : face;
    SetSysColors(1, &element, &wanted);
    Manager->SetStyle(c.style);
    TdxBarButton* save = NewButton("Save", -1);
    save->SetShortCut(ShortCut('S', false, true, false));
    TdxBarSubMenuControl* menu = OpenMenu({save, NewButton("Open", -1)});
    ASSERT_NE(menu, nullptr);
    TdxBarItemControl* control = menu->GetItemLinks()->GetItem(0)->GetControl();
    const TRect r = control->GetItemRect();
    Hover(menu, TRect{r.Left + 2, r.Top, r.Left + 10, r.Bottom});
    ASSERT_TRUE(control->GetDrawParams()->Selected);
    // The caption starts after the icon column; the shortcut ends before the arrow column.
    const Integer middle = (r.Left + r.Right) / 2;
    const TRect caption{r.Left + menu->GetIconAreaSize() + 4, r.Top + 2, middle, r.Bottom - 2};
    const TRect shortCut{middle, r.Top + 2, r.Right - menu->GetTextSize() - 4, r.Bottom - 2};
    ASSERT_NE(ClientRgb(menu, caption.Left, caption.Top), c.text);
    EXPECT_GE(CountRgb(menu, caption, c.text), 10);
    EXPECT_GE(CountRgb(menu, shortCut, c.text), 10);
    if (c.whiteFace) {
      EXPECT_EQ(CountRgb(menu, caption, GpSys(COLOR_BTNTEXT)), 0);
      EXPECT_EQ(CountRgb(menu, shortCut, GpSys(COLOR_BTNTEXT)), 0);
    }
    menu->HideControl();
    Run();
  }
}

namespace {

// The themed ToolBar parts drawn, in order (part, state).
std::vector<std::pair<int, int>>& GpToolBarParts() {
  static std::vector<std::pair<int, int>> parts;
  return parts;
}
HRESULT GpRecordThemeDraw(HTHEME theme, HDC dc, int part, int state, const RECT* rect, const RECT* clip) {
  if (theme == 100 + HTHEME(u'T')) GpToolBarParts().push_back({part, state});
  return GpThemeDraw(theme, dc, part, state, rect, clip);
}

// ==== The glyph cell of a split button in an XP menu =================================================

// The split-button part belongs to a toolbar button's face; in a menu every glyph cell, a split
// button's as well, is the plain themed button.
TEST_F(BarGlyphPaintTest, AnXpMenuDrawsASplitButtonsGlyphCellAsAPlainThemedButton) {
  FTheme.DrawThemeBackground = GpRecordThemeDraw;
  UseThemedLook();
  Manager->SetStyle(bmsXP);
  ASSERT_EQ(Manager->GetPainterClass(), TdxBarXPPainter::StaticClass());
  auto* dropDown = new TdxBarPopupMenu(Form.get());
  dropDown->SetBarManager(Manager);
  dropDown->GetLinks()->AddItem(NewButton("Recent", -1));
  TdxBarButton* split = NewButton("Open", 0);
  split->SetButtonStyle(bsDropDown);
  split->SetDropDownMenu(dropDown);
  TdxBarSubMenuControl* menu = OpenMenu({split, NewButton("Save", 0)});
  ASSERT_NE(menu, nullptr);
  GpToolBarParts().clear();
  RedrawWindow(menu->GetHandle(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE | RDW_FRAME);
  Run();
  Integer plain = 0, splitParts = 0;
  for (const auto& [part, state] : GpToolBarParts()) {
    if (part == 1) ++plain;
    if (part == 3) ++splitParts;
  }
  EXPECT_GE(plain, 2);
  EXPECT_EQ(splitParts, 0);
  menu->HideControl();
  Run();
}

// The themed ToolBar parts drawn, in order, with where they were drawn.
struct TGpThemedPart {
  int part, state;
  TRect rect;
};
std::vector<TGpThemedPart>& GpThemedParts() {
  static std::vector<TGpThemedPart> parts;
  return parts;
}
HRESULT GpRecordThemedPart(HTHEME theme, HDC dc, int part, int state, const RECT* rect, const RECT* clip) {
  if (theme == 100 + HTHEME(u'T'))
    GpThemedParts().push_back({part, state, TRect{rect->Left, rect->Top, rect->Right, rect->Bottom}});
  return GpThemeDraw(theme, dc, part, state, rect, clip);
}

// A menu item's glyph cell in the XP look shows the item's checked and hot states only: held
// under the pressed mouse button it stays hot, and a drop-down button whose own drop-down is open
// stays hot too (its drop-down part shows the open state); only a checked item's cell is checked.
TEST_F(BarGlyphPaintTest, AnXpMenuGlyphCellShowsOnlyTheItemsCheckedAndHotStates) {
  FTheme.DrawThemeBackground = GpRecordThemedPart;
  UseThemedLook();
  Manager->SetStyle(bmsXP);
  Manager->SetMenuAnimations(maNone);
  ASSERT_EQ(Manager->GetPainterClass(), TdxBarXPPainter::StaticClass());
  auto* dropDown = new TdxBarPopupMenu(Form.get());
  dropDown->SetBarManager(Manager);
  dropDown->GetLinks()->AddItem(NewButton("Recent", -1));
  TdxBarButton* split = NewButton("Open", 0);
  split->SetButtonStyle(bsDropDown);
  split->SetDropDownMenu(dropDown);
  TdxBarButton* checked = NewButton("Bold", 0);
  checked->SetButtonStyle(bsChecked);
  checked->SetDown(true);
  TdxBarSubMenuControl* menu = OpenMenu({split, checked});
  ASSERT_NE(menu, nullptr);
  const TRect item = Menu->GetLinks()->GetItem(0)->GetItemRect();
  const TRect checkedItem = Menu->GetLinks()->GetItem(1)->GetItemRect();
  // The state of the themed part drawn first (leftmost) inside a menu row, as the menu now paints.
  auto cellState = [&](const TRect& row) {
    GpThemedParts().clear();
    RedrawWindow(menu->GetHandle(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE);
    Run();
    const TGpThemedPart* cell = nullptr;
    for (const TGpThemedPart& p : GpThemedParts())
      if (p.rect.Top >= row.Top && p.rect.Bottom <= row.Bottom && (!cell || p.rect.Left < cell->rect.Left)) cell = &p;
    return cell ? cell->state : -1;
  };
  EXPECT_EQ(cellState(checkedItem), 5);
  POINT main{item.Left + 10, (item.Top + item.Bottom) / 2};
  ClientToScreen(menu->GetHandle(), &main);
  orv::headless::MouseMove(main.X, main.Y);
  Run();
  EXPECT_EQ(cellState(item), 2);
  POINT arrow{item.Right - 4, (item.Top + item.Bottom) / 2};
  ClientToScreen(menu->GetHandle(), &arrow);
  orv::headless::MouseMove(arrow.X, arrow.Y);
  Run();
  // Resting on the drop-down part opens the drop-down.
  orv::headless::AdvanceTime(1000);
  Run();
  auto* control = dynamic_cast<TdxBarButtonControl*>(Menu->GetLinks()->GetItem(0)->GetControl());
  ASSERT_NE(control, nullptr);
  ASSERT_TRUE(control->IsDroppedDown());
  EXPECT_EQ(cellState(item), 2);
  EXPECT_EQ(cellState(checkedItem), 5);
  orv::headless::PressKey(VK_ESCAPE, false, false);
  Run();
  ASSERT_FALSE(control->IsDroppedDown());
  orv::headless::MouseMove(main.X, main.Y);
  Run();
  orv::headless::MouseDown();
  Run();
  EXPECT_EQ(cellState(item), 2);
  orv::headless::MouseUp();
  Run();
}

}  // namespace
