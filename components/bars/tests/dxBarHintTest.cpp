// Plain hint view infos: the text with its shortcut, the size measured with word wrap inside the
// work area, and the framed painting; the hint window that shows them at the cursor, made by a
// bar window's painter for the window's own hint; menus that hand their hints to the
// application.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "components/bars/dxBar.h"
#include "components/bars/tests/BarManagerFixture.h"
#include "components/foundation/cxLookAndFeelPainters.h"
#include "platform/controls/Forms.h"
#include "platform/controls/Graphics.h"
#include "platform/drawing/Gdi.h"
#include "platform/windowing/Backend.h"
#include "platform/windowing/Headless.h"
#include "platform/windowing/User.h"

namespace {

// Checks toolbar and menu hints from the text up to the window on screen, under a headless backend
// whose clock and pointer the tests move themselves. The first fixture needs only a bitmap canvas:
// a view info is given its text, Calculate measures it, and only then are its bounds read or Paint
// called. The second fixture works on a shown form with a bar manager, where a hint is asked for
// or the pointer moved, time is advanced, and the visible hint window is looked up among the
// top-level windows. Both change process-wide state such as system settings, the painter class and
// the application's hint, which their TearDown puts back.
class BarHintTest : public ::testing::Test {
 protected:
  void SetUp() override {
    orv::headless::Reset();
    Bitmap = new TBitmap();
    Bitmap->SetSize(400, 200);
    Canvas = Bitmap->GetCanvas();
  }
  void TearDown() override {
    Bitmap->Free();
    orv::ResetSystemSettings();
    orv::headless::Reset();
  }
  TBitmap* Bitmap = nullptr;
  TCanvas* Canvas = nullptr;
};

TEST_F(BarHintTest, AShortcutAloneIsNoHint) {
  // The text decides whether there is a hint: with an empty one the shortcut is dropped too, and
  // the bounds stay an empty rectangle.
  TdxBarHintViewInfo none(nullptr, TPoint{10, 10}, "", " (F2)");
  none.Calculate(Canvas);
  EXPECT_EQ(none.GetText(), "");
  EXPECT_EQ(none.GetBounds(), TRect());

  TdxBarHintViewInfo hint(nullptr, TPoint{10, 10}, "Copy", " (Ctrl+C)");
  hint.Calculate(Canvas);
  EXPECT_EQ(hint.GetText(), "Copy (Ctrl+C)");
  const TSize text = Canvas->TextExtent("Copy (Ctrl+C)");
  // The bounds start at 0,0 and add 6 to each dimension of the text. A text of 70 by 13 gives
  // bounds of 76 by 19 and a text rectangle from 3,3 to 75,18, which leaves one pixel inside the
  // right and bottom edges.
  EXPECT_EQ(hint.GetBounds(), (TRect{0, 0, text.cx + 6, text.cy + 6}));
  EXPECT_EQ(hint.GetTextRect(), (TRect{3, 3, text.cx + 5, text.cy + 5}));
}

TEST_F(BarHintTest, ALongHintWrapsAtTheWidthOfTheWorkArea) {
  // A work area only 120 wide is narrower than the text on one line, so the measuring has to wrap.
  // The setting is global and is put back in TearDown.
  orv::SystemSettings().WorkArea = TRect{0, 0, 120, 400};
  const AnsiString long_ = "Find every town of the chart whose name begins with the typed letters";
  TdxBarHintViewInfo hint(nullptr, TPoint{10, 10}, long_, "");
  hint.Calculate(Canvas);
  const Integer line = Canvas->TextHeight("Wg");
  // The limit of 120 applies to the text alone; the 6 for frame and margins comes on top, so the
  // window may be up to 126 wide.
  EXPECT_LE(hint.GetBounds().Right, 120 + 6);
  EXPECT_GT(Canvas->TextWidth(long_), 120);
  EXPECT_GE(hint.GetBounds().Bottom, 3 * line + 6);
  // Without the 6 the height must be a whole number of lines. With lines of 13 and three of them
  // the bounds are 45 high, and 45 - 6 = 39 divides by 13.
  EXPECT_EQ((hint.GetBounds().Bottom - 6) % line, 0);
}

TEST_F(BarHintTest, PaintingFramesTheBoundsAndWritesTheText) {
  // A white ground lets each later check tell painted pixels from untouched ones by comparing with
  // a single colour.
  HBRUSH white = CreateSolidBrush(0xFFFFFF);
  TRect all{0, 0, 400, 200};
  FillRect(Canvas->GetHandle(), &all, white);
  DeleteObject(white);
  TdxBarHintViewInfo hint(nullptr, TPoint{10, 10}, "Copy", "");
  hint.Calculate(Canvas);
  hint.Paint(Canvas);
  const TRect b = hint.GetBounds();
  HDC dc = Canvas->GetHandle();
  // Right and Bottom are exclusive, so the last pixel of the frame is one less in each direction,
  // and the pixel at Right, Bottom is the first one outside.
  EXPECT_NE(GetPixel(dc, b.Right - 1, b.Bottom - 1), 0xFFFFFFu);  // the frame's dark side
  EXPECT_EQ(GetPixel(dc, b.Right, b.Bottom), 0xFFFFFFu);          // nothing outside
  Integer inked = 0;
  const TRect t = hint.GetTextRect();
  for (Integer y = t.Top; y < t.Bottom; ++y)
    for (Integer x = t.Left; x < t.Right; ++x) inked += GetPixel(dc, x, y) != 0xFFFFFF;
  // The low threshold shows that something was drawn in the text rectangle without tying the test
  // to the glyph shapes of a font.
  EXPECT_GT(inked, 10);
}

// The smallest view info that counts as a screen tip: it answers the one question by which the
// hint window's kind is chosen, and has no content of its own.
class TScreenTipInfo : public TdxBarCustomHintViewInfo {
  ORV_CLASS(TScreenTipInfo, TdxBarCustomHintViewInfo)
 public:
  using TdxBarCustomHintViewInfo::TdxBarCustomHintViewInfo;
  Boolean IsScreenTip() override { return true; }
};

TEST_F(BarHintTest, TheHintWindowShowsTheHintAtTheCursorAndNothingWithoutText) {
  // The cursor is placed before the hint is shown because the window takes its top-left corner
  // from it, as the checks for 200 and 150 below expect.
  SetCursorPos(200, 150);
  std::unique_ptr<TdxBarHintWindow, orv::FreeDeleter> window(new TdxBarHintWindow(nullptr));
  EXPECT_FALSE(window->ShowHint(nullptr, "", " (F1)"));
  // Passes both when no window handle was ever made and when one exists but is hidden.
  EXPECT_FALSE(window->HandleAllocated() && IsWindowVisible(window->GetHandle()));

  ASSERT_TRUE(window->ShowHint(nullptr, "Find", " (F2)"));
  auto* info = static_cast<TdxBarHintViewInfo*>(window->GetViewInfo());
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->GetText(), "Find (F2)");
  EXPECT_TRUE(IsWindowVisible(window->GetHandle()));
  TRect shown;
  GetWindowRect(window->GetHandle(), &shown);
  EXPECT_EQ(shown.Left, 200);
  EXPECT_EQ(shown.Top, 150);
  // The bounds begin at 0,0, so their Right and Bottom are the width and height the window must
  // have.
  EXPECT_EQ(shown.Right - shown.Left, info->GetBounds().Right);
  EXPECT_EQ(shown.Bottom - shown.Top, info->GetBounds().Bottom);
  EXPECT_EQ(window->GetHidePause(), 10000u);
  EXPECT_EQ(window->GetShowPause(), 1000u);

  // Hiding the window frees what it showed.
  ShowWindow(window->GetHandle(), SW_HIDE);
  // The pointer held in info is dead from here on, so nothing may read it after the window is
  // hidden.
  EXPECT_EQ(window->GetViewInfo(), nullptr);
}

TEST_F(BarHintTest, AScreenTipViewInfoMakesTheWindowAgainWithItsPauses) {
  std::unique_ptr<TdxBarHintWindow, orv::FreeDeleter> window(new TdxBarHintWindow(nullptr));
  // Forces a handle for the plain kind first; without it there would be no old window to see
  // destroyed.
  window->HandleNeeded();
  const HWND plain = window->GetHandle();
  TScreenTipInfo tip(nullptr);
  tip.PrepareHintWindow(window.get());
  EXPECT_TRUE(window->GetIsScreenTip());
  EXPECT_TRUE(window->HandleAllocated());
  // The change of kind destroys the old handle and leaves a new one already allocated, so a handle
  // kept from before PrepareHintWindow is no longer valid.
  EXPECT_FALSE(IsWindow(plain));
  EXPECT_EQ(window->GetHidePause(), 200000u);
  EXPECT_EQ(window->GetShowPause(), 900u);
  const HWND screenTip = window->GetHandle();
  tip.PrepareHintWindow(window.get());  // same kind: kept
  EXPECT_EQ(window->GetHandle(), screenTip);
}

TEST_F(BarHintTest, TheHintFontIsTheSystemStatusFontOrTheManagersFont) {
  std::unique_ptr<TForm, orv::FreeDeleter> form(new TForm(nullptr));
  form->AfterConstruction();
  auto* manager = new TdxBarManager(form.get());
  // The manager's font and the status font get different names and heights, so each check below
  // shows which of the two was taken.
  manager->GetFont()->SetName("Courier New");
  manager->GetFont()->SetHeight(-17);
  std::strcpy(orv::SystemSettings().NonClient.lfStatusFont.lfFaceName, "Status Face");
  orv::SystemSettings().NonClient.lfStatusFont.lfHeight = -13;
  std::unique_ptr<TdxBarHintWindow, orv::FreeDeleter> window(new TdxBarHintWindow(nullptr));

  ASSERT_FALSE(manager->GetUseSystemFont());
  ASSERT_TRUE(window->ShowHint(manager, "Copy", ""));
  EXPECT_EQ(window->GetCanvas()->GetFont()->GetName(), "Courier New");
  EXPECT_EQ(window->GetCanvas()->GetFont()->GetHeight(), manager->GetFont()->GetHeight());
  // Only the face and height come from the manager; the colour is still that of the screen's hint
  // font.
  EXPECT_EQ(window->GetCanvas()->GetFont()->GetColor(), Screen->GetHintFont()->GetColor());

  manager->SetUseSystemFont(true);
  // The same window is used again, which shows that the font is chosen at each ShowHint and not
  // kept from the first.
  ASSERT_TRUE(window->ShowHint(manager, "Copy", ""));
  EXPECT_EQ(window->GetCanvas()->GetFont()->GetName(), "Status Face");
  EXPECT_EQ(window->GetCanvas()->GetFont()->GetHeight(), -13);
  // With no manager to ask, the system's status font is used.
  ASSERT_TRUE(window->ShowHint(nullptr, "Copy", ""));
  EXPECT_EQ(window->GetCanvas()->GetFont()->GetName(), "Status Face");
}

// ==== Hints of bar windows and of menus ==========================================================

// A plain hint made by the test painter, so that a test sees where the hint came from.
class TPainterHintInfo : public TdxBarHintViewInfo {
  ORV_CLASS(TPainterHintInfo, TdxBarHintViewInfo)
 public:
  using TdxBarHintViewInfo::TdxBarHintViewInfo;
};

// Differs from its base only in the class of view info it makes, which a test can then recognise
// with dynamic_cast.
class THintTestPainter : public TdxBarEnhancedPainter {
  ORV_CLASS(THintTestPainter, TdxBarEnhancedPainter)
 public:
  using TdxBarEnhancedPainter::TdxBarEnhancedPainter;
  TdxBarCustomHintViewInfo* CreateHintViewInfo(TdxBarManager* manager, const AnsiString& hint,
                                              const AnsiString& shortCut) override {
    return new TPainterHintInfo(manager, TPoint{0, 0}, hint, shortCut);
  }
};

// Adds nothing to its base; it exists so that a separate painter can be registered under the
// test's own skin name.
class THintTestSkin : public TcxUltraFlatLookAndFeelPainter {
  ORV_CLASS(THintTestSkin, TcxUltraFlatLookAndFeelPainter)
};

const THintTestSkin& HintTestSkin() {
  // A function-local static outlives every test, so the pointer handed to the registries stays
  // valid until TearDown unregisters the name.
  static const THintTestSkin skin;
  return skin;
}

// A popup menu that hands the hints of its items to the application.
class THintPassingPopupMenu : public TdxBarPopupMenu {
  ORV_CLASS(THintPassingPopupMenu, TdxBarPopupMenu)
 public:
  using TdxBarPopupMenu::TdxBarPopupMenu;
  Boolean PassesHintsToApplication() override { return true; }
};

class BarWindowHintTest : public BarFormTest {
 protected:
  BarWindowHintTest() : BarFormTest({100, 100, 300, 200}) {}
  void TearDown() override {
    // The form goes first, taking the manager and its bars with it, so nothing is still using the
    // test skin when it is unregistered and the painter class is restored.
    Form.reset();
    // The saved class holds a value only after UseTestPainter has run; other tests must not write
    // it back.
    if (FSkinned) {
      dxBarSkinPainterClass = FSavedSkinPainterClass;
      GetExtendedStylePainters()->Unregister("BarHintTestSkin");
    }
    if (Application) Application->SetHint("");
    BarFormTest::TearDown();
  }
  // Makes the manager choose the test painter. The painter class and the skin have to be in place
  // before the skin name and then the style are set, since those select by what is registered. The
  // flag is raised before the final assertion, so TearDown cleans up even if that fails.
  void UseTestPainter() {
    FSavedSkinPainterClass = dxBarSkinPainterClass;
    dxBarSkinPainterClass = THintTestPainter::StaticClass();
    RegisterLookAndFeelPainter(&HintTestSkin());
    GetExtendedStylePainters()->Register("BarHintTestSkin", &HintTestSkin());
    FSkinned = true;
    Manager->GetLookAndFeel()->SetSkinName("BarHintTestSkin");
    Manager->SetStyle(bmsUseLookAndFeel);
    ASSERT_EQ(Manager->GetPainterClass(), THintTestPainter::StaticClass());
  }
  // Walks the top-level windows from the top of the Z order and returns the first visible one
  // whose control is a hint window, or null. A handle with no control behind it fails the cast and
  // is passed over.
  static TdxBarHintWindow* ShownHintWindow() {
    for (HWND w = GetTopWindow(nullptr); w; w = GetWindow(w, GW_HWNDNEXT))
      if (IsWindowVisible(w))
        if (auto* window = dynamic_cast<TdxBarHintWindow*>(FindControl(w))) return window;
    return nullptr;
  }
  Boolean FSkinned = false;
  TdxBarPainterClass FSavedSkinPainterClass;
};

// A hint of a bar window itself (its mark's) is made by the window's painter; a selected item's
// hint is the item's own.
TEST_F(BarWindowHintTest, ABarWindowsOwnHintIsMadeByItsPainter) {
  UseTestPainter();
  TdxBar* bar = AddTestToolbar(Manager, Form.get(), "Tools", dsTop, 1);
  bar->GetLinks()->GetItem(0)->GetItem()->SetHint("Find");
  Show();
  TCustomdxBarControl* toolbar = bar->GetControl();
  ASSERT_NE(toolbar, nullptr);
  // A point outside the form, which starts at 100,100, keeps the pointer from selecting an item
  // and bringing up that item's hint instead.
  SetCursorPos(40, 40);
  Run();
  // The toolbar itself is named as the one the hint belongs to, which leads to the window's
  // painter rather than to an item.
  Manager->ActivateHint(true, "Expand", toolbar);
  orv::headless::AdvanceTime(1000);
  TdxBarHintWindow* window = ShownHintWindow();
  ASSERT_NE(window, nullptr);
  auto* info = dynamic_cast<TPainterHintInfo*>(window->GetViewInfo());
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->GetText(), "Expand");
  EXPECT_EQ(info->GetBarManager(), Manager);

  // The first hint is withdrawn before an item is selected, so the window found next can only be
  // showing the item's hint.
  Manager->ActivateHint(false, "", nullptr);
  Run();
  TdxBarItemControl* item = bar->GetLinks()->GetItem(0)->GetControl();
  ASSERT_NE(item, nullptr);
  toolbar->SetSelectedItemControl(item);
  orv::headless::AdvanceTime(1000);
  window = ShownHintWindow();
  ASSERT_NE(window, nullptr);
  // A null result here means another class of view info; the next assertion rules out that there
  // is none at all.
  EXPECT_EQ(dynamic_cast<TPainterHintInfo*>(window->GetViewInfo()), nullptr);
  ASSERT_NE(dynamic_cast<TdxBarHintViewInfo*>(window->GetViewInfo()), nullptr);
}

// Selecting an item of a menu shown from a popup menu that passes its hints puts the long part
// of the item's hint on the application; other menus leave the application's hint alone.
// The pointer leaves a button whose hint shows and comes onto another button within 400 ms: the
// other button's hint shows at once; later than that it waits its second again.
TEST_F(BarWindowHintTest, AButtonReachedWithin400msAfterTheLastHintWentShowsItsHintAtOnce) {
  TdxBar* bar = AddTestToolbar(Manager, Form.get(), "Tools", dsTop, 3);
  bar->GetLinks()->GetItem(0)->GetItem()->SetHint("One");
  bar->GetLinks()->GetItem(2)->GetItem()->SetHint("Three");
  Show();
  // An item's rectangle is in the toolbar's client coordinates, so its centre is converted to the
  // screen before the pointer moves. An item from 10 to 34 is entered at 22.
  const auto moveTo = [&](Integer index) {
    const TRect r = bar->GetLinks()->GetItem(index)->GetItemRect();
    POINT p{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
    ClientToScreen(bar->GetControl()->GetHandle(), &p);
    orv::headless::MouseMove(p.X, p.Y);
    Run();
  };
  const auto moveAway = [&] {
    POINT p{5, 150};
    ClientToScreen(Form->GetHandle(), &p);
    orv::headless::MouseMove(p.X, p.Y);
    Run();
  };
  moveTo(0);
  // One millisecond short of the second nothing may show yet; the single step after it completes
  // the 1000.
  orv::headless::AdvanceTime(999);
  EXPECT_EQ(ShownHintWindow(), nullptr);
  orv::headless::AdvanceTime(1);
  ASSERT_NE(ShownHintWindow(), nullptr);
  moveAway();
  EXPECT_EQ(ShownHintWindow(), nullptr);
  // 300 ms is inside the 400 ms limit, so the hint of the third button must be there straight
  // after the move, with no further time advanced.
  orv::headless::AdvanceTime(300);
  moveTo(2);
  EXPECT_NE(ShownHintWindow(), nullptr);

  moveAway();
  // Exactly 400 ms is already too late: the limit itself does not count as within, and the full
  // second of waiting starts again.
  orv::headless::AdvanceTime(400);
  moveTo(0);
  EXPECT_EQ(ShownHintWindow(), nullptr);
  orv::headless::AdvanceTime(1000);
  EXPECT_NE(ShownHintWindow(), nullptr);
}

// With two bar managers on two forms, the pointer leaving a button of one whose hint shows and
// coming within 400 ms onto a button of the other's floating toolbar: the second hint shows at
// once, made and placed by its own button, below the pointer like the first.
TEST_F(BarWindowHintTest, AHintShownAtOnceByAnotherManagerIsPlacedByItsButton) {
  TdxBar* first = AddTestToolbar(Manager, Form.get(), "Tools", dsTop, 1);
  first->GetLinks()->GetItem(0)->GetItem()->SetHint("One");
  Show();
  orv::test::Owned<TForm> otherForm = orv::test::MakeHeadlessForm({100, 320, 300, 200});
  auto* otherManager = new TdxBarManager(otherForm.get());
  otherManager->GetFont()->SetName(orv::kTestFontFace);
  otherManager->GetFont()->SetHeight(-11);
  // The first form is made active further down, so the second manager's floating toolbar has to
  // stay visible while its own form is inactive.
  otherManager->SetHideFloatingBarsWhenInactive(false);
  TdxBar* second = AddTestToolbar(otherManager, otherForm.get(), "Edit", dsNone, 1);
  second->SetFloatLeft(450);
  second->SetFloatTop(120);
  second->GetLinks()->GetItem(0)->GetItem()->SetHint("Two");
  otherForm->Show();
  Run();
  SetActiveWindow(Form->GetHandle());
  Run();
  const auto moveTo = [&](TdxBar* bar) {
    const TRect r = bar->GetLinks()->GetItem(0)->GetItemRect();
    POINT p{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
    ClientToScreen(bar->GetControl()->GetHandle(), &p);
    orv::headless::MouseMove(p.X, p.Y);
    Run();
    return p;
  };
  // Gives the hint window's top-left corner relative to the pointer, so that hints at different
  // places can be compared: a window at 500,150 for a pointer at 500,130 gives 0,20. The check is
  // an EXPECT with a fallback value because an ASSERT cannot be used in a lambda that returns
  // something.
  const auto hintOffset = [](const POINT& cursor) {
    TdxBarHintWindow* window = ShownHintWindow();
    EXPECT_NE(window, nullptr);
    if (!window) return TPoint{-1, -1};
    RECT r{};
    GetWindowRect(window->GetHandle(), &r);
    return TPoint{r.Left - cursor.X, r.Top - cursor.Y};
  };
  const POINT atFirst = moveTo(first);
  orv::headless::AdvanceTime(1000);
  const TPoint firstOffset = hintOffset(atFirst);
  EXPECT_GT(firstOffset.Y, 0);

  POINT away{5, 150};
  ClientToScreen(Form->GetHandle(), &away);
  orv::headless::MouseMove(away.X, away.Y);
  Run();
  EXPECT_EQ(ShownHintWindow(), nullptr);
  // No time is advanced between leaving the first button and reaching this one, so the move falls
  // within the 400 ms.
  const POINT atSecond = moveTo(second);
  TdxBarHintWindow* window = ShownHintWindow();
  ASSERT_NE(window, nullptr);
  auto* info = dynamic_cast<TdxBarHintViewInfo*>(window->GetViewInfo());
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->GetText(), "Two");
  EXPECT_EQ(info->GetBarManager(), otherManager);
  const TPoint secondOffset = hintOffset(atSecond);
  // Equal offsets show that the second hint was placed from the new pointer position; one left
  // where the first hint stood would differ by the distance between the buttons.
  EXPECT_EQ(secondOffset.X, firstOffset.X);
  EXPECT_EQ(secondOffset.Y, firstOffset.Y);
  otherForm.reset();
}

TEST_F(BarWindowHintTest, APopupMenuThatPassesHintsSetsTheApplicationsHint) {
  Show();
  struct TCase {
    Boolean passes;
    AnsiString expected;
  } cases[] = {{false, "before"}, {true, "Find towns by name"}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.passes ? "passing menu" : "plain menu");
    TdxBarPopupMenu* popup =
        c.passes ? new THintPassingPopupMenu(Form.get()) : new TdxBarPopupMenu(Form.get());
    popup->SetBarManager(Manager);
    TdxBarButton* find = NewTestButton(Manager, Form.get(), "Find");
    // The bar separates the short part from the long one; the long part is what both the menu
    // window and the application are expected to receive.
    find->SetHint("Find|Find towns by name");
    popup->GetLinks()->AddItem(find);
    // Set again in each pass, so the plain menu's case proves that the value was left alone and
    // the other case starts from the same state.
    Application->SetHint("before");
    popup->PopupEx(150, 150, 0, 0, false, nullptr, false, nullptr);
    Run();
    // PopupEx has returned with the menu still open, and its window can be asked for only until
    // Close below.
    TdxBarSubMenuControl* window = popup->GetSubMenuControl();
    ASSERT_NE(window, nullptr);
    window->SetSelectedItemControl(popup->GetLinks()->GetItem(0)->GetControl());
    // The menu window takes the long part in both cases; only passing it on to the application
    // depends on the kind of menu.
    EXPECT_EQ(window->GetHint(), "Find towns by name");
    EXPECT_EQ(Application->GetHint(), c.expected);
    window->Close();
    Run();
  }
}

}  // namespace
