// Manager options and input as a shown form meets them: AutoHideEmptyBars hides a toolbar a
// category change empties and shows it again; switching customizing on shows at once the items
// meant only for customizing; a new LargeButtonArrowWidth widens shown large buttons; the
// release of a right press outside an open menu reaches nothing; a second UserGlyph of a link
// shows; and on a look that fades, a button fades into its hot look.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "components/bars/dxBar.h"
#include "components/bars/tests/BarManagerFixture.h"
#include "components/foundation/cxGeometry.h"
#include "components/foundation/cxLookAndFeelPainters.h"
#include "components/foundation/cxLookAndFeels.h"
#include "components/foundation/dxFading.h"
#include "platform/controls/Forms.h"
#include "platform/controls/Graphics.h"
#include "platform/controls/tests/support/HeadlessFormTest.h"
#include "platform/drawing/Gdi.h"
#include "platform/windowing/Headless.h"
#include "platform/windowing/User.h"

namespace {

// The headless mouse takes screen positions, and the tests use fixed ones, (300, 250) and y = 280,
// that must fall on the form and clear of its bars. Change these bounds and those points have to
// move with them.
class BarManagerOptionsTest : public BarFormTest {
 protected:
  BarManagerOptionsTest() : BarFormTest({100, 100, 420, 300}) {}

  // An item may have links on several bars, so the search stays within one bar. It returns the
  // first link that shows the item, or null when the bar has none.
  TdxBarItemLink* LinkOf(TdxBar* bar, TdxBarItem* item) const {
    for (Integer i = 0; i < bar->GetLinks()->GetCount(); ++i)
      if (bar->GetLinks()->GetItem(i)->GetItem() == item) return bar->GetLinks()->GetItem(i);
    return nullptr;
  }
  // Item rectangles are in the bar window's client coordinates while the headless mouse works in
  // screen coordinates, so the middle is converted before a test moves or clicks there.
  static TPoint ScreenCentre(TCustomdxBarControl* window, const TRect& r) {
    POINT p{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
    ClientToScreen(window->GetHandle(), &p);
    return TPoint{p.X, p.Y};
  }
  // Takes client coordinates and reads what the window shows at this moment. A change has to be
  // painted first, which is why the tests call Run before they compare pixels.
  static COLORREF WindowPixel(TCustomdxBarControl* window, Integer x, Integer y) {
    HDC dc = GetDC(window->GetHandle());
    const COLORREF color = GetPixel(dc, x, y);
    ReleaseDC(window->GetHandle(), dc);
    return color;
  }
  // The caller owns the returned bitmap. The white corner keeps the transparent colour different
  // from the fill; without it the fill colour itself would count as transparent and the glyph
  // would not show.
  static TBitmap* SolidGlyph(COLORREF color) {
    auto* glyph = new TBitmap;
    glyph->SetWidth(16);
    glyph->SetHeight(16);
    RECT r{0, 0, 16, 16};
    HBRUSH brush = CreateSolidBrush(color);
    FillRect(glyph->GetCanvas()->GetHandle(), &r, brush);
    DeleteObject(brush);
    // The bottom-left pixel is the glyph's transparent colour.
    SetPixel(glyph->GetCanvas()->GetHandle(), 0, 15, RGB(255, 255, 255));
    return glyph;
  }
};

}  // namespace

TEST_F(BarManagerOptionsTest, AutoHideEmptyBarsHidesABarACategoryEmptiedAndShowsItAgain) {
  Manager->GetCategories()->Add("Tools");
  TdxBar* tools = AddTestToolbar(Manager, Form.get(), "Tool", dsTop, 2);
  TdxBar* files = AddTestToolbar(Manager, Form.get(), "File", dsTop, 1);
  // Category 1 is "Tools", since index 0 is the default category. Just this bar's items move
  // there, so the second toolbar keeps its items and shows that a category change leaves other
  // bars alone.
  for (Integer i = 0; i < tools->GetLinks()->GetCount(); ++i) tools->GetLinks()->GetItem(i)->GetItem()->SetCategory(1);
  Show();
  struct TCase {
    Boolean AutoHide;
    Boolean VisibleWhileEmpty;
  };
  // Each pass ends with the items visible again, so the next one starts from a full bar. The last
  // pass leaves AutoHideEmptyBars on, which the check after the loop relies on.
  for (const TCase c : {TCase{false, true}, TCase{true, false}}) {
    SCOPED_TRACE(c.AutoHide ? "AutoHideEmptyBars" : "without AutoHideEmptyBars");
    Manager->SetAutoHideEmptyBars(c.AutoHide);
    Manager->SetCategoryItemsVisible(1, ivNever);
    Run();
    EXPECT_EQ(tools->GetLinks()->GetVisibleItemCount(), 0);
    EXPECT_EQ(tools->GetVisible(), c.VisibleWhileEmpty);
    // A hidden bar has no window at all, so the control pointer is checked along with the Visible
    // property.
    EXPECT_EQ(tools->GetControl() != nullptr, c.VisibleWhileEmpty);
    EXPECT_TRUE(files->GetVisible());
    Manager->SetCategoryItemsVisible(1, ivAlways);
    Run();
    EXPECT_TRUE(tools->GetVisible());
    ASSERT_NE(tools->GetControl(), nullptr);
    EXPECT_EQ(tools->GetLinks()->GetVisibleItemCount(), 2);
  }
  // A bar the user hid himself stays hidden when its items come back.
  tools->SetVisible(false);
  // The option is still on here, so this is the same emptying and refilling that brought the bar
  // back in the loop. The difference is that the bar was already hidden by SetVisible.
  Manager->SetCategoryItemsVisible(1, ivNever);
  Manager->SetCategoryItemsVisible(1, ivAlways);
  EXPECT_FALSE(tools->GetVisible());
}

TEST_F(BarManagerOptionsTest, SwitchingCustomizingShowsTheItemsMeantForItOnAShownToolbarAtOnce) {
  TdxBar* bar = AddTestToolbar(Manager, Form.get(), "Tool", dsTop, 2);
  TdxBarItem* designer = bar->GetLinks()->GetItem(1)->GetItem();
  // Set before the form shows, so the first layout already leaves the item out and the width taken
  // below is that of the bar without it.
  designer->SetVisible(ivInCustomizing);
  Show();
  TdxBarItemLink* link = LinkOf(bar, designer);
  ASSERT_NE(bar->GetControl(), nullptr);
  EXPECT_EQ(link->GetControl(), nullptr);
  const Integer width = bar->GetControl()->GetWidth();

  Manager->SetCustomizingMode(true);
  Run();
  ASSERT_NE(link->GetControl(), nullptr);
  // A control alone would not prove that the item shows; it must also have been given room in the
  // layout.
  EXPECT_FALSE(RectIsEmpty(link->GetItemRect()));
  EXPECT_GT(bar->GetControl()->GetWidth(), width);

  Manager->SetCustomizingMode(false);
  Run();
  EXPECT_EQ(link->GetControl(), nullptr);
  // The width must return exactly to its first value, so no space stays reserved for the item that
  // left.
  EXPECT_EQ(bar->GetControl()->GetWidth(), width);
}

TEST_F(BarManagerOptionsTest, ANewLargeButtonArrowWidthWidensAShownLargeDropDownButton) {
  // The lock holds back layout until the bar, its menu and its button are complete.
  Manager->BeginUpdate();
  TdxBar* bar = Manager->AddToolbar(false);
  auto* menu = new TdxBarPopupMenu(Form.get());
  menu->SetBarManager(Manager);
  auto* large = new TdxBarLargeButton(Form.get());
  large->SetParentComponent(Manager);
  large->SetCaption("Open");
  large->SetButtonStyle(bsDropDown);
  large->SetDropDownMenu(menu);
  bar->GetLinks()->AddItem(large);
  bar->SetOneOnRow(true);
  bar->SetDockingStyle(dsTop);
  Manager->EndUpdate();
  Show();
  TdxBarItemLink* link = LinkOf(bar, large);
  ASSERT_NE(link->GetControl(), nullptr);
  const Integer width = link->GetItemRect().Width();
  // The new width is relative to the current one because the setter raises values that are too
  // small. Adding 20 to a valid width cannot meet that lower limit, so the full 20 must arrive in
  // the button.
  Manager->SetLargeButtonArrowWidth(Manager->GetLargeButtonArrowWidth() + 20);
  Run();
  EXPECT_EQ(link->GetItemRect().Width(), width + 20);
}

TEST_F(BarManagerOptionsTest, TheReleaseOfARightPressOutsideAnOpenMenuReachesNothing) {
  struct TReleases {
    std::vector<TMouseButton> Buttons;
    void Up(TObject*, TMouseButton button, TShiftState, Integer, Integer) { Buttons.push_back(button); }
  } releases;
  Form->SetOnMouseUp(TMouseEvent(&releases, &TReleases::Up));
  TdxBar* bar = Manager->AddToolbar(true);
  auto* file = new TdxBarSubItem(Form.get());
  file->SetParentComponent(Manager);
  file->SetCaption("File");
  file->GetItemLinks()->AddItem(NewTestButton(Manager, Form.get(), "Exit"));
  bar->GetLinks()->AddItem(file);
  Show();
  // With no menu open the form takes the release.
  orv::headless::MouseMove(300, 250);
  // A release without a press before it stands for a press that was made elsewhere. This first one
  // also proves that the handler is connected; otherwise the empty list at the end would mean
  // nothing.
  orv::headless::MouseUp(1);
  Run();
  ASSERT_EQ(releases.Buttons, (std::vector<TMouseButton>{mbRight}));

  const TPoint p = ScreenCentre(bar->GetControl(), bar->GetLinks()->GetItem(0)->GetItemRect());
  orv::headless::Click(p.X, p.Y);
  Run();
  auto* control = dynamic_cast<TdxBarSubItemControl*>(bar->GetLinks()->GetItem(0)->GetControl());
  ASSERT_NE(control, nullptr);
  ASSERT_NE(control->GetSubMenuControl(), nullptr);
  // Drops the release recorded above and anything the opening click may have added, so that what
  // follows counts alone.
  releases.Buttons.clear();
  // Again there are releases without presses: button 1 is the right one, as the first check shows,
  // and 2 is another button. A press outside would be a different case, since that may close the
  // menu.
  for (int button : {1, 2}) {
    orv::headless::MouseMove(300, 250);
    orv::headless::MouseUp(button);
    Run();
  }
  EXPECT_TRUE(releases.Buttons.empty());
  EXPECT_NE(control->GetSubMenuControl(), nullptr) << "a release closes no menu";
}

TEST_F(BarManagerOptionsTest, ASecondUserGlyphOfALinkShows) {
  TdxBar* bar = AddTestToolbar(Manager, Form.get(), "Tool", dsTop, 1);
  TdxBarItemLink* link = bar->GetLinks()->GetItem(0);
  orv::test::Owned<TBitmap> red(SolidGlyph(RGB(255, 0, 0)));
  orv::test::Owned<TBitmap> blue(SolidGlyph(RGB(0, 0, 255)));
  link->SetUserGlyph(red.get());
  link->SetUserPaintStyle(psCaptionGlyph);
  Show();
  ASSERT_NE(link->GetControl(), nullptr);
  // The glyph's column: the control's left part, in the middle of its height.
  auto glyphPixel = [&] {
    // Walks the middle row from the left edge to the first pure red or pure blue pixel. If there
    // is none the result is 0, black, which matches neither expected colour. The rectangle is read
    // anew on each call because a new glyph may lay the bar out again.
    const TRect r = link->GetItemRect();
    Integer x = r.Left;
    while (x < r.Right && WindowPixel(bar->GetControl(), x, (r.Top + r.Bottom) / 2) != RGB(255, 0, 0) &&
           WindowPixel(bar->GetControl(), x, (r.Top + r.Bottom) / 2) != RGB(0, 0, 255))
      ++x;
    return x < r.Right ? WindowPixel(bar->GetControl(), x, (r.Top + r.Bottom) / 2) : COLORREF(0);
  };
  EXPECT_EQ(glyphPixel(), RGB(255, 0, 0));
  // The link is already shown with the red glyph, so the second one has to replace a picture that
  // has been painted, not just a stored property.
  link->SetUserGlyph(blue.get());
  Run();
  EXPECT_EQ(glyphPixel(), RGB(0, 0, 255));
}

namespace {

// A look that fades: the flat look, whose toolbar mark fades too.
class TButtonFadingTestPainter : public TdxBarFlatPainter, public IFadingPainter {
  ORV_CLASS(TButtonFadingTestPainter, TdxBarFlatPainter)
 public:
  using TdxBarFlatPainter::TdxBarFlatPainter;
  using TdxBarFlatPainter::DrawMark;
  // Overriding one DrawMark would hide the base class's other overloads of that name; the using
  // declaration above keeps them reachable.
  void DrawMark(TObject* toolbar, HDC dc, Boolean hot, const TRect& rect) override {}
  Boolean NeedOpaqueFadeImages() override { return true; }
};

class TButtonFadingTestSkin : public TcxUltraFlatLookAndFeelPainter {
  ORV_CLASS(TButtonFadingTestSkin, TcxUltraFlatLookAndFeelPainter)
};

// The skin is built on first use and lives until the process ends, so the pointer handed to the
// registries stays valid across tests.
const TButtonFadingTestSkin& ButtonFadingTestSkin() {
  static const TButtonFadingTestSkin skin;
  return skin;
}

}  // namespace

TEST_F(BarManagerOptionsTest, OnALookThatFadesAButtonFadesIntoItsHotLookAndBack) {
  // For this setting the value travels in the pointer argument itself: 1 means on and is not an
  // address.
  SystemParametersInfo(SPI_SETMENUANIMATION, 0, reinterpret_cast<void*>(1), 0);
  // The painter class is a process-wide variable, so its old value is kept and put back for the
  // tests that run later.
  const TdxBarPainterClass saved = dxBarSkinPainterClass;
  dxBarSkinPainterClass = TButtonFadingTestPainter::StaticClass();
  RegisterLookAndFeelPainter(&ButtonFadingTestSkin());
  GetExtendedStylePainters()->Register("BarButtonFadingTestSkin", &ButtonFadingTestSkin());
  // The name has to be registered before it is set here, and the painter class has to be in place
  // before the style makes the manager take its painter from the look.
  Manager->GetLookAndFeel()->SetSkinName("BarButtonFadingTestSkin");
  Manager->SetStyle(bmsUseLookAndFeel);
  TdxBar* bar = AddTestToolbar(Manager, Form.get(), "Button", dsTop, 2);
  Show();
  ASSERT_TRUE(Manager->GetPainter()->SupportsFading());
  TCustomdxBarControl* window = bar->GetControl();
  TdxBarItemLink* link = bar->GetLinks()->GetItem(0);
  const TRect r = link->GetItemRect();
  // One pixel inside the corner stands for the button's background. The same point is read cold,
  // hot and cold again, so the three values can be compared directly.
  const COLORREF cold = WindowPixel(window, r.Left + 1, r.Top + 1);

  const TPoint p = ScreenCentre(window, r);
  orv::headless::MouseMove(p.X, p.Y);
  Run();
  ASSERT_NE(link->GetControl(), nullptr);
  // The fader holds an element for the item's control while its fade runs, so finding one means
  // the fade has started and finding none later means it has ended.
  EXPECT_NE(GetGlobalFader()->FindElement(link->GetControl()), nullptr) << "the button fades in";
  // Time moves by hand in steps of 10 ms. The limit of 50 steps, 500 ms in all, makes a fade that
  // does not end fail the check below instead of hanging the test.
  for (int i = 0; i < 50 && GetGlobalFader()->FindElement(link->GetControl()); ++i) {
    orv::headless::AdvanceTime(10);
    Run();
  }
  EXPECT_EQ(GetGlobalFader()->FindElement(link->GetControl()), nullptr);
  const COLORREF hot = WindowPixel(window, r.Left + 1, r.Top + 1);
  EXPECT_NE(hot, cold);

  // The same column but further down, on the form below the toolbar, so the button loses the mouse
  // and fades back.
  orv::headless::MouseMove(p.X, 280);
  Run();
  EXPECT_NE(GetGlobalFader()->FindElement(link->GetControl()), nullptr) << "and out again";
  for (int i = 0; i < 50 && GetGlobalFader()->FindElement(link->GetControl()); ++i) {
    orv::headless::AdvanceTime(10);
    Run();
  }
  EXPECT_EQ(WindowPixel(window, r.Left + 1, r.Top + 1), cold);

  // The form goes first, and the manager with it, while the painter class and the skin it uses are
  // still in place. Only then are the global settings undone.
  Form.reset();
  dxBarSkinPainterClass = saved;
  GetExtendedStylePainters()->Unregister("BarButtonFadingTestSkin");
}

namespace {

// A look that shapes its popup windows (a region of their window, say): it notes the sizes it is
// asked to shape them for.
class TShapingTestPainter : public TdxBarFlatPainter {
  ORV_CLASS(TShapingTestPainter, TdxBarFlatPainter)
 public:
  using TdxBarFlatPainter::TdxBarFlatPainter;
  // The list is static because the manager makes the painter from its class and the test holds no
  // instance. It outlives a test, so it must be cleared before use.
  static inline std::vector<TSize> Sizes;
  // Records the size and leaves the rectangle as it came, so the menu keeps the size it asked for
  // and can be compared with it.
  void AdjustPopupWindow(HWND window, TRect& rect, Boolean flag) override {
    Sizes.push_back(TSize{rect.Width(), rect.Height()});
  }
};

class TShapingTestSkin : public TcxUltraFlatLookAndFeelPainter {
  ORV_CLASS(TShapingTestSkin, TcxUltraFlatLookAndFeelPainter)
};

const TShapingTestSkin& ShapingTestSkin() {
  static const TShapingTestSkin skin;
  return skin;
}

}  // namespace

// A menu that opens is sized: its look is asked to shape the window for that size.
TEST_F(BarManagerOptionsTest, AMenuWindowIsShapedByItsLookForItsSize) {
  const TdxBarPainterClass saved = dxBarSkinPainterClass;
  dxBarSkinPainterClass = TShapingTestPainter::StaticClass();
  RegisterLookAndFeelPainter(&ShapingTestSkin());
  GetExtendedStylePainters()->Register("BarShapingTestSkin", &ShapingTestSkin());
  TShapingTestPainter::Sizes.clear();
  Manager->GetLookAndFeel()->SetSkinName("BarShapingTestSkin");
  Manager->SetStyle(bmsUseLookAndFeel);
  TdxBarSubItem* file = AddTestMainMenuSubItem(Manager, Form.get(), "File");
  file->GetItemLinks()->AddItem(NewTestButton(Manager, Form.get(), "Open"));
  Show();
  ASSERT_TRUE(TShapingTestPainter::Sizes.empty()) << "the docked main menu is no popup";
  TdxBarSubMenuControl* menu = ClickFirstMainMenuItem(Manager);
  ASSERT_NE(menu, nullptr);
  ASSERT_FALSE(TShapingTestPainter::Sizes.empty());
  // The look may be asked more than once while a menu opens; the last request must match the
  // window's final size.
  EXPECT_EQ(TShapingTestPainter::Sizes.back().cx, menu->GetWidth());
  EXPECT_EQ(TShapingTestPainter::Sizes.back().cy, menu->GetHeight());
  menu->Close();
  Run();
  Form.reset();
  dxBarSkinPainterClass = saved;
  GetExtendedStylePainters()->Unregister("BarShapingTestSkin");
}

// The pictures a fade blends are the button painted into bitmaps of their own: they show the
// caption in the bar's font, as the button shows it when it does not fade, and not in the font a
// new bitmap starts with.
TEST_F(BarManagerOptionsTest, AFadingButtonShowsItsCaptionInTheBarsFont) {
  SystemParametersInfo(SPI_SETMENUANIMATION, 0, reinterpret_cast<void*>(1), 0);
  const TdxBarPainterClass saved = dxBarSkinPainterClass;
  dxBarSkinPainterClass = TButtonFadingTestPainter::StaticClass();
  RegisterLookAndFeelPainter(&ButtonFadingTestSkin());
  GetExtendedStylePainters()->Register("BarButtonFadingTestSkin", &ButtonFadingTestSkin());
  Manager->GetLookAndFeel()->SetSkinName("BarButtonFadingTestSkin");
  Manager->SetStyle(bmsUseLookAndFeel);
  TdxBar* bar = AddTestToolbar(Manager, Form.get(), "Button", dsTop, 1);
  Show();
  ASSERT_TRUE(Manager->GetPainter()->SupportsFading());
  TCustomdxBarControl* window = bar->GetControl();
  TdxBarItemLink* link = bar->GetLinks()->GetItem(0);
  const TRect r = link->GetItemRect();
  // Where the caption's strokes lie: the dark pixels of the button.
  const auto strokes = [&] {
    std::string shape;
    // Red below 100 counts as a stroke, so black text gives '#' and a light background '.',
    // whether cold, hot or between. The button's rectangle is fixed above, so two results have the
    // same length and differ just where a pixel crosses that limit.
    for (Integer y = r.Top; y < r.Bottom; ++y)
      for (Integer x = r.Left; x < r.Right; ++x) shape += GetRValue(WindowPixel(window, x, y)) < 100 ? '#' : '.';
    return shape;
  };
  const std::string cold = strokes();
  // Without a single dark pixel, two blank pictures would compare equal and the test would prove
  // nothing.
  ASSERT_NE(cold.find('#'), std::string::npos);

  const TPoint p = ScreenCentre(window, r);
  orv::headless::MouseMove(p.X, p.Y);
  Run();
  ASSERT_NE(GetGlobalFader()->FindElement(link->GetControl()), nullptr) << "the button fades in";
  // One step of 10 ms lands inside the fade, as the check that the element still exists confirms,
  // so the pixels read next come from a blended frame and not from the finished button.
  orv::headless::AdvanceTime(10);
  Run();
  ASSERT_NE(GetGlobalFader()->FindElement(link->GetControl()), nullptr) << "a frame between the two pictures";
  // Where both pictures draw the caption in the same place, their blend stays dark there. A
  // caption in another font would put its strokes elsewhere and change the pattern.
  EXPECT_EQ(strokes(), cold);

  Form.reset();
  dxBarSkinPainterClass = saved;
  GetExtendedStylePainters()->Unregister("BarButtonFadingTestSkin");
}
