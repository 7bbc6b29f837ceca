// Services of the common bar window and the small drawing and system helpers the bar windows,
// painters and dialogs share: the destroy notice, hiding and showing a toolbar with its selected
// control told, the hot view state, the tracker's point test, activation with a control, the
// background a window keeps (a themed size-grip background drawn once, a menu item repainted at
// once through it), glyph drawing without an item control, the application's message box, the
// work area, edit theme states, selectable objects and the field-clearing helpers.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "components/bars/dxBar.h"
#include "components/bars/dxBarDesignController.h"
#include "components/bars/dxBarDrawing.h"
#include "components/bars/tests/BarManagerFixture.h"
#include "components/bars/tests/MainMenuFixture.h"
#include "components/foundation/cxClasses.h"
#include "components/foundation/cxControls.h"
#include "components/foundation/dxThemeManager.h"
#include "platform/controls/Forms.h"
#include "platform/controls/Graphics.h"
#include "platform/controls/tests/support/HeadlessFormTest.h"
#include "platform/controls/tests/support/RawWindows.h"
#include "platform/controls/tests/support/RunInAChild.h"
#include "platform/drawing/Gdi.h"
#include "platform/drawing/Surface.h"
#include "platform/windowing/Backend.h"
#include "platform/windowing/Headless.h"
#include "platform/windowing/User.h"

namespace win_svc {

TdxBarControl* WindowOf(TdxBar* bar) { return bar ? dynamic_cast<TdxBarControl*>(bar->GetControl()) : nullptr; }
TCustomdxBarControl* ActiveBarWindow() { return BarHookServices().GetActiveBarControl(); }

// A button whose control notes every change of its window's visibility it is told about.
class TVisibilityLoggingControl : public TdxBarButtonControl {
  ORV_CLASS(TVisibilityLoggingControl, TdxBarButtonControl)
 public:
  using TdxBarButtonControl::TdxBarButtonControl;
  void ParentVisibilityChanged(Boolean shown) override { Log.push_back(shown); }
  std::vector<bool> Log;
};

class TVisibilityLoggingButton : public TdxBarButton {
  ORV_CLASS(TVisibilityLoggingButton, TdxBarButton)
 public:
  explicit TVisibilityLoggingButton(TComponent* owner) : TdxBarButton(owner) {}
  TClass GetControlClass(Boolean textRotated) override { return TVisibilityLoggingControl::StaticClass(); }
};

// Notes the windows a destroy notice came from and whether each was still a live bar window.
struct TDestroyLog {
  std::vector<TObject*> Senders;
  std::vector<bool> Alive;
  void Destroyed(TObject* sender) {
    Senders.push_back(sender);
    Alive.push_back(TCustomdxBarControl::IsAlive(static_cast<TCustomdxBarControl*>(sender)));
  }
};

// A toolbar of three buttons docked at the top of a 320 x 120 form.
class BarWindowServicesTest : public BarFormTest {
 protected:
  BarWindowServicesTest() : BarFormTest({100, 100, 320, 120}) {}

  TdxBarControl* DockedToolbar() {
    Bar = AddTestToolbar(Manager, Form.get(), "Tools", dsTop, 3);
    Show();
    return WindowOf(Bar);
  }
  static TPoint ScreenCentreOf(TCustomdxBarControl* window, TdxBarItemControl* control) {
    const TRect r = control->GetItemRect();
    return window->ClientToScreen(TPoint{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2});
  }

  TdxBar* Bar = nullptr;
};

TEST_F(BarWindowServicesTest, TheDestroyNoticeReachesItsListenerOnceWhileTheWindowIsStillLive) {
  TdxBarControl* window = DockedToolbar();
  ASSERT_NE(window, nullptr);
  TDestroyLog log;
  window->SetDestroyNotification(TNotifyEvent(&log, &TDestroyLog::Destroyed));
  Bar->SetVisible(false);
  Run();
  ASSERT_EQ(WindowOf(Bar), nullptr);
  ASSERT_EQ(log.Senders.size(), 1u);
  EXPECT_EQ(log.Senders[0], static_cast<TObject*>(window));
  EXPECT_TRUE(log.Alive[0]);
}

TEST_F(BarWindowServicesTest, AHiddenAndReshownToolbarTellsItsSelectedControl) {
  Manager->BeginUpdate();
  Bar = Manager->AddToolbar(false);
  Bar->SetCaption("Tools");
  auto* button = new TVisibilityLoggingButton(Form.get());
  button->SetParentComponent(Manager);
  button->SetCaption("Find");
  Bar->GetLinks()->AddItem(button);
  Bar->SetFloatLeft(150);
  Bar->SetFloatTop(260);
  Bar->SetDockingStyle(dsNone);
  Manager->EndUpdate();
  Show();
  TdxBarControl* window = WindowOf(Bar);
  ASSERT_NE(window, nullptr);
  auto* control = dynamic_cast<TVisibilityLoggingControl*>(Bar->GetLinks()->GetItem(0)->GetControl());
  ASSERT_NE(control, nullptr);
  ASSERT_TRUE(IsWindowVisible(window->GetHandle()));
  // Without a selected control nobody is told.
  window->HideControl();
  EXPECT_FALSE(IsWindowVisible(window->GetHandle()));
  window->ShowNoActivate();
  EXPECT_TRUE(IsWindowVisible(window->GetHandle()));
  EXPECT_TRUE(control->Log.empty());
  window->SetSelectedItemControl(control);
  window->HideControl();
  EXPECT_FALSE(IsWindowVisible(window->GetHandle()));
  window->ShowNoActivate();
  EXPECT_TRUE(IsWindowVisible(window->GetHandle()));
  EXPECT_EQ(control->Log, (std::vector<bool>{false, true}));
  // Shown without taking the activation from the form.
  EXPECT_EQ(GetActiveWindow(), Form->GetHandle());
}

TEST_F(BarWindowServicesTest, TheViewStateGoesHotOnEnteringAndTheMouseTrackerEndsItOnLeavingNotWhileCustomizing) {
  TdxBarControl* window = DockedToolbar();
  ASSERT_NE(window, nullptr);
  ASSERT_GE(window->GetViewInfoCount(), 1);
  EXPECT_EQ(window->GetViewState(), 0);
  const TPoint over = ScreenCentreOf(window, window->GetViewInfoControl(0));
  orv::headless::MouseMove(over.X, over.Y);
  Run();
  EXPECT_EQ(window->GetViewState(), 1);
  // Onto the form: no leave message comes, the tracker's next tick finds the mouse gone.
  orv::headless::MouseMove(110, 210);
  Run();
  orv::headless::AdvanceTime(50);
  Run();
  EXPECT_EQ(window->GetViewState(), 0);
  // Customizing the window keeps its state as it was.
  Manager->SetCustomizingMode(true);
  window->SetViewState(1);
  EXPECT_EQ(window->GetViewState(), 0);
  Manager->SetCustomizingMode(false);
  window->SetViewState(1);
  EXPECT_EQ(window->GetViewState(), 1);
}

TEST_F(BarWindowServicesTest, TheTrackersPointTestTakesTheWindowAndItsControlsButNotTheForm) {
  TdxBarControl* window = DockedToolbar();
  ASSERT_NE(window, nullptr);
  ASSERT_GE(window->GetViewInfoCount(), 2);
  RECT bounds{};
  GetWindowRect(window->GetHandle(), &bounds);
  struct TCase {
    const char* Name;
    TPoint Point;
    bool Inside;
  };
  const TCase cases[] = {
      {"first control", ScreenCentreOf(window, window->GetViewInfoControl(0)), true},
      {"second control", ScreenCentreOf(window, window->GetViewInfoControl(1)), true},
      {"window's last column", TPoint{bounds.Right - 1, (bounds.Top + bounds.Bottom) / 2}, true},
      {"just past the window", TPoint{bounds.Right + 1, (bounds.Top + bounds.Bottom) / 2}, false},
      {"form below the bar", TPoint{bounds.Left + 5, bounds.Bottom + 20}, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(window->ContainsScreenPoint(c.Point), c.Inside);
  }
  // The toolbar the keyboard is in answers by its bounds alone.
  Manager->SetFocusedBarControl(window);
  EXPECT_TRUE(window->ContainsScreenPoint(TPoint{bounds.Left, bounds.Top}));
  EXPECT_FALSE(window->ContainsScreenPoint(TPoint{bounds.Left, bounds.Bottom}));
  Manager->SetFocusedBarControl(nullptr);
}

TEST_F(BarWindowServicesTest, ActivatingAWindowWithAControlSelectsItAndMakesTheWindowActive) {
  TdxBarControl* window = DockedToolbar();
  ASSERT_NE(window, nullptr);
  ASSERT_GE(window->GetViewInfoCount(), 2);
  TdxBarItemControl* second = window->GetViewInfoControl(1);
  TCustomdxBarControl::DoActivateWithItem(window, second);
  EXPECT_TRUE(window->IsActive());
  EXPECT_EQ(window->GetSelectedItemControl(), second);
  EXPECT_EQ(ActiveBarWindow(), window);
  window->Deactivate();
  EXPECT_FALSE(window->IsActive());
  EXPECT_EQ(ActiveBarWindow(), nullptr);
  // No window: nothing happens.
  TCustomdxBarControl::DoActivateWithItem(nullptr, second);
  EXPECT_EQ(ActiveBarWindow(), nullptr);
}

TEST_F(BarWindowServicesTest, AnEditsThemeStateFollowsItsControlsEnabledState) {
  TdxBarControl* window = DockedToolbar();
  ASSERT_NE(window, nullptr);
  TdxBarItemControl* control = Bar->GetLinks()->GetItem(1)->GetControl();
  ASSERT_NE(control, nullptr);
  EXPECT_EQ(GetEditThemeState(control), 1);
  Bar->GetLinks()->GetItem(1)->GetItem()->SetEnabled(false);
  EXPECT_EQ(GetEditThemeState(control), 4);
}

TEST_F(BarWindowServicesTest, TheResetQuestionGoesToTheApplicationsMessageBoxUnderItsTitle) {
  DockedToolbar();
  const AnsiString title = Application->GetTitle();
  Application->SetTitle("Town search");
  AnsiString text, caption;
  UINT flags = 0;
  orv::SetMessageBoxHandler([&](HWND, const AnsiString& t, const AnsiString& c, UINT f) {
    text = t;
    caption = c;
    flags = f;
    return IDCANCEL;
  });
  Bar->GetLinks()->GetItem(0)->Free();
  Bar->ResetWithConfirmation();
  orv::SetMessageBoxHandler(nullptr);
  Application->SetTitle(title);
  EXPECT_EQ(caption, "Town search");
  EXPECT_NE(text.find("'Tools'"), AnsiString::npos);
  EXPECT_EQ(flags, UINT(MB_OKCANCEL | MB_ICONWARNING));
  // Cancelled: the bar keeps its changes.
  EXPECT_EQ(Bar->GetLinks()->GetCount(), 2);
  EXPECT_EQ(ShowApplicationMessageBox("?", MB_YESNO), IDYES);
}

// -- A background kept by the window --------------------------------------------------------------

// A theme whose status background paints grey and is counted; every other part paints blue.
constexpr HTHEME kSvcStatusTheme = 100 + 'S';
int gSvcStatusBackgrounds = 0;
HTHEME SvcThemeOpen(HANDLE, const char16_t* classList) { return classList && *classList ? 100 + HTHEME(*classList) : 7; }
HRESULT SvcThemeClose(HTHEME) { return S_OK; }
BOOL SvcThemeActive() { return TRUE; }
HRESULT SvcThemeDraw(HTHEME theme, HDC dc, int part, int, const RECT* rect, const RECT*) {
  const bool statusBackground = theme == kSvcStatusTheme && part == 0;
  if (statusBackground) ++gSvcStatusBackgrounds;
  HBRUSH brush = CreateSolidBrush(statusBackground ? RGB(90, 90, 90) : RGB(0, 0, 160));
  FillRect(dc, rect, brush);
  DeleteObject(brush);
  return S_OK;
}

class ThemedGripBackgroundTest : public BarWindowServicesTest {
 protected:
  void SetUp() override {
    FTheme.OpenThemeData = SvcThemeOpen;
    FTheme.CloseThemeData = SvcThemeClose;
    FTheme.IsThemeActive = SvcThemeActive;
    FTheme.DrawThemeBackground = SvcThemeDraw;
    // Bound before the manager is made, which then finds visual styles on.
    orv::BindThemeLibrary(&FTheme);
    TdxBarXPPainter::MeasureThemeMetrics();
    BarWindowServicesTest::SetUp();
  }
  void TearDown() override {
    Form.reset();
    ResetBarServices();
    HeadlessFormTest::TearDown();
    orv::BindThemeLibrary(nullptr);
    TdxBarXPPainter::MeasureThemeMetrics();
  }
  orv::TThemeLibrary FTheme;
};

TEST_F(ThemedGripBackgroundTest, TheThemedBackgroundOfASizeGripBarIsDrawnOnceUntilTheWindowIsResized) {
  Manager->SetStyle(bmsXP);
  // A status-like bar keeps the plain (here the theme's) background under the toolbars' picture.
  TBitmap picture;
  picture.SetSize(4, 4);
  Manager->GetBackgrounds()->SetBar(&picture);
  Manager->BeginUpdate();
  Bar = AddTestToolbar(Manager, Form.get(), "Status", dsBottom, 2);
  Bar->SetBorderStyle(bbsNone);
  Bar->SetWholeRow(true);
  Manager->EndUpdate();
  gSvcStatusBackgrounds = 0;
  Show();
  TdxBarControl* window = WindowOf(Bar);
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(window->IsSizeGripShown());
  ASSERT_GT(gSvcStatusBackgrounds, 0);
  // The kept background is the window's size.
  RECT bounds{};
  GetWindowRect(window->GetHandle(), &bounds);
  TBitmap* cache = window->GetBackgroundCache();
  EXPECT_EQ(cache->GetWidth(), bounds.Right - bounds.Left);
  EXPECT_EQ(cache->GetHeight(), bounds.Bottom - bounds.Top);
  // Painted again: copied from what is kept, the theme is not asked.
  const int drawn = gSvcStatusBackgrounds;
  RedrawWindow(window->GetHandle(), nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
  Run();
  EXPECT_EQ(gSvcStatusBackgrounds, drawn);
  // Beyond the buttons the window shows the theme's background.
  const orv::TSurface shown = orv::headless::CaptureWindow(window->GetHandle());
  EXPECT_EQ(shown.Pixel(bounds.Right - bounds.Left - 40, 2) & 0xFFFFFF, 0x5A5A5Au);
  // A wider form widens the bar: the kept background is dropped and drawn again at the new size.
  Form->SetWidth(Form->GetWidth() + 40);
  Run();
  RedrawWindow(window->GetHandle(), nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
  Run();
  EXPECT_GT(gSvcStatusBackgrounds, drawn);
  GetWindowRect(window->GetHandle(), &bounds);
  EXPECT_EQ(window->GetBackgroundCache()->GetWidth(), bounds.Right - bounds.Left);
}

// -- A menu item repainted at once ----------------------------------------------------------------

class MenuItemRepaintTest : public MainMenuFormTest {
 protected:
  void SetUp() override {
    MainMenuFormTest::SetUp();
    if (HasFatalFailure()) return;
    Form->Show();
    Run();
  }
  TdxBarSubMenuControl* OpenProgram() {
    const TPoint at = CentreOf(ItemScreenRect(MenuBar(), "Программа"_a));
    orv::headless::Click(at.X, at.Y);
    Run();
    return MenuOf("dxBarSubItem1");
  }
  static bool SameClient(const orv::TSurface& a, const orv::TSurface& b) {
    if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
    for (int y = 0; y < a.Height(); ++y)
      for (int x = 0; x < a.Width(); ++x)
        if (a.Pixel(x, y) != b.Pixel(x, y)) return false;
    return true;
  }
  // Selects the menu's second item ("Выход", which begins a group) with no message handled
  // afterwards: the window already shows it as a full paint would, its group line included.
  void CheckSelectionShownAtOnce(TdxBarManagerStyle style, bool throughCache) {
    Manager->SetStyle(style);
    Run();
    TdxBarSubMenuControl* menu = OpenProgram();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->GetViewInfoCount(), 2);
    TdxBarItemControl* exit = menu->GetViewInfoControl(1);
    menu->ResetBackgroundCache();
    const orv::TSurface idle = orv::headless::CaptureClient(menu->GetHandle());
    menu->SetSelectedItemControl(exit);
    const orv::TSurface now = orv::headless::CaptureClient(menu->GetHandle());
    EXPECT_FALSE(SameClient(idle, now));
    const TRect item = exit->GetItemRect();
    EXPECT_EQ(menu->GetBackgroundCache()->GetEmpty(), !throughCache);
    if (throughCache) {
      EXPECT_EQ(menu->GetBackgroundCache()->GetWidth(), item.Width());
      EXPECT_EQ(menu->GetBackgroundCache()->GetHeight(), item.Height() + menu->GetBeginGroupSize());
    }
    InvalidateRect(menu->GetHandle(), nullptr, FALSE);
    Run();
    EXPECT_TRUE(SameClient(now, orv::headless::CaptureClient(menu->GetHandle())));
  }
};

TEST_F(MenuItemRepaintTest, ALookWithNativeBackgroundsRepaintsASelectedItemAtOnceThroughTheKeptBackground) {
  CheckSelectionShownAtOnce(bmsOffice11, true);
}

TEST_F(MenuItemRepaintTest, APlainLookRepaintsASelectedItemAtOnceOnTheWindow) {
  CheckSelectionShownAtOnce(bmsEnhanced, false);
}

// -- Free helpers ------------------------------------------------------------------------------------

// A 20 x 20 picture filled with a colour, drawn on through its DC.
struct TSvcPicture {
  TBitmap Bitmap;
  explicit TSvcPicture(TColor fill) {
    Bitmap.SetSize(20, 20);
    Bitmap.GetCanvas()->GetBrush()->SetColor(fill);
    Bitmap.GetCanvas()->FillRect(TRect{0, 0, 20, 20});
  }
  HDC DC() { return Bitmap.GetCanvas()->GetHandle(); }
  COLORREF At(int x, int y) { return GetPixel(DC(), x, y) & 0xFFFFFF; }
};

// A 6 x 6 red glyph whose bottom-left pixel (its transparent colour) is white.
void MakeRedGlyph(TBitmap& glyph) {
  glyph.SetSize(6, 6);
  glyph.GetCanvas()->GetBrush()->SetColor(clRed);
  glyph.GetCanvas()->FillRect(TRect{0, 0, 6, 6});
  glyph.GetCanvas()->SetPixels(0, 5, clWhite);
}

TEST(BarGlyphHelpers, ABitmapGlyphKeepsItsColoursInStateOneAndTakesTheDisabledLookInStateZero) {
  TBitmap glyph;
  MakeRedGlyph(glyph);
  for (const Integer state : {1, 0}) {
    SCOPED_TRACE(state);
    TSvcPicture picture(clGreen);
    DrawBitmapGlyphState(picture.DC(), TRect{5, 5, 11, 11}, &glyph, state);
    EXPECT_EQ(picture.At(7, 7) == ColorToRGB(clRed), state == 1);
    EXPECT_NE(picture.At(7, 7), COLORREF(ColorToRGB(clGreen)));
    // Outside the glyph and on its transparent pixel the picture stays.
    EXPECT_EQ(picture.At(2, 2), COLORREF(ColorToRGB(clGreen)));
    EXPECT_EQ(picture.At(5, 10), COLORREF(ColorToRGB(clGreen)));
  }
}

TEST(BarGlyphHelpers, AListEntrysGlyphIsDrawnOverItsAreaFilledWithTheBrush) {
  TBitmap glyph;
  MakeRedGlyph(glyph);
  HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
  struct TCase {
    const char* Name;
    bool Enabled;
  };
  for (const TCase c : {TCase{"enabled", true}, TCase{"disabled", false}}) {
    SCOPED_TRACE(c.Name);
    TSvcPicture picture(clGreen);
    TdxBarGlyphLookFlags flags;
    flags.CanDrawStateImage = c.Enabled;
    DrawBarGlyph(picture.DC(), blue, TRect{5, 5, 11, 11}, true, false, flags, clNone, -1, nullptr, &glyph,
                 TRect{2, 2, 14, 14});
    EXPECT_EQ(picture.At(3, 3), 0xFF0000u);
    EXPECT_EQ(picture.At(5, 10), 0xFF0000u);
    EXPECT_EQ(picture.At(1, 1), COLORREF(ColorToRGB(clGreen)));
    EXPECT_EQ(picture.At(14, 14), COLORREF(ColorToRGB(clGreen)));
    EXPECT_EQ(picture.At(7, 7) == COLORREF(ColorToRGB(clRed)), c.Enabled);
  }
  DeleteObject(blue);
}

TEST(BarSystemHelpers, TheWorkAreaOfAPointIsTheMonitorsWorkArea) {
  RECT work{};
  SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
  TRect area;
  GetBarWorkArea(TPoint{work.Left + 10, work.Top + 10}, area);
  EXPECT_EQ(area, (TRect{work.Left, work.Top, work.Right, work.Bottom}));
}

// A calling program asks whether a window has another among its parents and owners. Two forms
// the program made owners of each other (the owner set after their windows are made) have each
// other, and a window outside the two is not found above them: the answer comes.
TEST_F(BarWindowServicesTest, AWindowsParentsAndOwnersAreFoundAndFormsThatOwnEachOtherEndTheSearch) {
  HWND bar = DockedToolbar()->GetHandle();
  orv::test::Owned<TForm> other = orv::test::MakeHeadlessForm({500, 100, 200, 100});
  orv::test::Owned<TForm> apart = orv::test::MakeHeadlessForm({500, 300, 200, 100});
  other->Show();
  apart->Show();
  Run();
  HWND form = Form->GetHandle();
  HWND second = other->GetHandle();
  SetWindowLongPtr(form, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(second));
  SetWindowLongPtr(second, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(form));
  struct {
    HWND Window, Parent;
    bool Has;
  } cases[] = {{bar, form, true},     {bar, second, true},          {second, form, true},
               {form, second, true},  {form, bar, false},           {bar, apart->GetHandle(), false},
               {second, bar, false},  {apart->GetHandle(), form, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.Window << " under " << c.Parent);
    EXPECT_EQ(HasAsParent(c.Window, c.Parent), c.Has);
  }
  // The other form goes first: the program takes it off as the owner of the bars' form.
  SetWindowLongPtr(form, GWLP_HWNDPARENT, 0);
}

// A calling program asks for the control a window belongs to: a window inside a bar belongs to
// the bar's control; two popup windows of the program's own that it made owners of each other
// belong to none, and the answer comes (asked in a copy of the test process with a deadline, so
// a walk that does not end fails instead of hanging).
TEST_F(BarWindowServicesTest, TheControlOfAWindowIsFoundAndWindowsThatOwnEachOtherHaveNone) {
  TdxBarControl* bar = DockedToolbar();
  EXPECT_EQ(FindVCLControlOfWindow(bar->GetHandle()), bar);
  HWND first = orv::test::MakeRawPopup(500, 100, 60, 40);
  HWND second = orv::test::MakeRawPopup(580, 100, 60, 40);
  ASSERT_TRUE(first && second);
  orv::test::MakeOwnersOfEachOther(first, second);
  EXPECT_EQ(orv::test::RunInAChild([&] {
              if (FindVCLControlOfWindow(first)) ::_exit(3);
            }),
            orv::test::TRunEnd::Returned)
      << "the control of a window that owns its owner";
  SetWindowLongPtr(first, GWLP_HWNDPARENT, 0);
  DestroyWindow(second);
  DestroyWindow(first);
}

TEST_F(BarWindowServicesTest, BarItemsBarsAndLinksAreSelectableAndPlainComponentsAreNot) {
  TdxBarButton* button = NewTestButton(Manager, Form.get(), "Find");
  TdxBar* bar = Manager->AddToolbar(false);
  TdxBarItemLink* link = bar->GetLinks()->AddItem(button);
  auto* plain = new TComponent(Form.get());
  struct TCase {
    const char* Name;
    TObject* Object;
    bool Selectable;
  };
  const TCase cases[] = {{"button", button, true},
                         {"bar", bar, true},
                         {"link", link, true},
                         {"plain component", plain, false},
                         {"nothing", nullptr, false}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(IsSelectableObject(c.Object), c.Selectable);
    IdxBarSelectableItem* item = reinterpret_cast<IdxBarSelectableItem*>(1);
    EXPECT_EQ(SupportsSelectableItem(c.Object, item), c.Selectable);
    EXPECT_EQ(item, QuerySelectableItem(c.Object));
    EXPECT_EQ(item != nullptr, c.Selectable);
  }
}

TEST_F(BarWindowServicesTest, TheFieldHelpersFreeOrReleaseAndClearTheField) {
  TdxBarButton* button = NewTestButton(Manager, Form.get(), "Find");
  TcxObjectLink* link = CreateObjectLink(button);
  DisposeObjectField(button);
  EXPECT_EQ(button, nullptr);
  // The object went: its links read empty.
  EXPECT_EQ(link->Ref, nullptr);
  ReleaseObjectLinkField(link);
  EXPECT_EQ(link, nullptr);
  // Empty fields stay empty.
  ReleaseObjectLinkField(link);
  EXPECT_EQ(link, nullptr);
  DisposeObjectField(button);
  EXPECT_EQ(button, nullptr);
}

}  // namespace win_svc
