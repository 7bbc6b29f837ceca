// The toolbar window's frame and what it shows of its bar: each change of the bar's look reaches a
// shown window at once (it then looks as a window made afresh for the bar looks), the floating
// window's text and opacity follow the bar, a refresh while customizing keeps the manager's
// selection, links selected for customizing are framed, a status-bar-like bar shows its band and
// size grip, and a floating toolbar casts a shadow in the flat look.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "components/bars/dxBar.h"
#include "components/bars/dxBarDesignController.h"
#include "components/bars/tests/BarManagerFixture.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/Forms.h"
#include "platform/controls/tests/support/HeadlessFormTest.h"
#include "platform/drawing/Surface.h"
#include "platform/windowing/Headless.h"
#include "platform/windowing/User.h"

namespace {

class BarFrameTest : public BarFormTest {
 protected:
  BarFrameTest() : BarFormTest({100, 100, 420, 200}) {}

  TdxBar* AddFloatingBar() {
    TdxBar* bar = AddTestToolbar(Manager, Form.get(), "Tools", dsTop, 2);
    bar->SetFloatLeft(150);
    bar->SetFloatTop(200);
    bar->SetDockingStyle(dsNone);
    return bar;
  }
  static TdxBarControl* WindowOf(TdxBar* bar) { return dynamic_cast<TdxBarControl*>(bar->GetControl()); }
};

// Pixel for pixel, and of the same size.
bool BarFrameSameSurface(const orv::TSurface& a, const orv::TSurface& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x)
      if (a.Pixel(x, y) != b.Pixel(x, y)) return false;
  return true;
}

struct TBarFrameChange {
  const char* Name;
  TdxBarManagerStyle Style;
  TdxBarDockingStyle Docking;
  std::function<void(TdxBar*)> Apply;
};

// A change made to the bar of a shown toolbar is on the screen at once: the window differs from
// before and is exactly what a window made for the changed bar shows (frame, size and links).
TEST_F(BarFrameTest, ABarsChangedLookReachesItsShownWindowAtOnce) {
  const TBarFrameChange changes[] = {
      {"caption", bmsEnhanced, dsNone, [](TdxBar* bar) { bar->SetCaption("Measures"); }},
      {"allow close", bmsEnhanced, dsNone, [](TdxBar* bar) { bar->SetAllowClose(false); }},
      {"quick customizing, floating", bmsFlat, dsNone, [](TdxBar* bar) { bar->SetAllowQuickCustomizing(false); }},
      {"colour, floating", bmsEnhanced, dsNone, [](TdxBar* bar) { bar->SetColor(clRed); }},
      {"colour, docked", bmsEnhanced, dsTop, [](TdxBar* bar) { bar->SetColor(clRed); }},
      {"border", bmsEnhanced, dsTop, [](TdxBar* bar) { bar->SetBorderStyle(bbsNone); }},
      {"not docking", bmsEnhanced, dsTop,
       [](TdxBar* bar) { bar->SetNotDocking(TdxBarDockingStyles{dsNone, dsLeft, dsTop, dsRight, dsBottom}); }},
      {"show mark", bmsFlat, dsTop, [](TdxBar* bar) { bar->SetShowMark(false); }},
      {"background picture", bmsEnhanced, dsTop,
       [](TdxBar* bar) {
         orv::test::Owned<TBitmap> picture(new TBitmap);
         picture->SetSize(4, 4);
         picture->GetCanvas()->GetBrush()->SetColor(clLime);
         picture->GetCanvas()->FillRect(TRect{0, 0, 4, 4});
         picture->GetCanvas()->GetBrush()->SetColor(clBlue);
         picture->GetCanvas()->FillRect(TRect{0, 0, 2, 2});
         bar->GetBackgroundBitmap()->Assign(picture.get());
       }},
  };
  for (const TBarFrameChange& change : changes) {
    SCOPED_TRACE(change.Name);
    Manager->SetStyle(change.Style);
    TdxBar* bar = AddTestToolbar(Manager, Form.get(), "Tools", dsTop, 2);
    bar->SetFloatLeft(150);
    bar->SetFloatTop(200);
    if (change.Docking == dsNone) bar->SetDockingStyle(dsNone);
    Show();
    ASSERT_NE(WindowOf(bar), nullptr);
    const orv::TSurface before = orv::headless::CaptureWindow(WindowOf(bar)->GetHandle());
    change.Apply(bar);
    Run();
    ASSERT_NE(WindowOf(bar), nullptr);
    const orv::TSurface after = orv::headless::CaptureWindow(WindowOf(bar)->GetHandle());
    EXPECT_FALSE(BarFrameSameSurface(before, after));
    // The same bar shown in a new window.
    bar->SetVisible(false);
    bar->SetVisible(true);
    Run();
    ASSERT_NE(WindowOf(bar), nullptr);
    const orv::TSurface fresh = orv::headless::CaptureWindow(WindowOf(bar)->GetHandle());
    EXPECT_TRUE(BarFrameSameSurface(after, fresh));
    bar->Free();
    Run();
  }
}

// Docked, the mark that only offered quick customizing goes with it and gives its room back to the
// links; the last, client-aligned link takes the rest of a whole row once the bar asks for it.
TEST_F(BarFrameTest, TheDockedMarkAndTheRestOfTheRowFollowTheBar) {
  Manager->SetStyle(bmsFlat);
  TdxBar* bar = AddTestToolbar(Manager, Form.get(), "Tools", dsTop, 2);
  bar->SetWholeRow(true);
  // A client-aligned item takes the rest of the row only as the last link of such a bar.
  bar->GetLinks()->GetItem(1)->GetItem()->SetAlign(iaClient);
  Show();
  TdxBarControl* window = WindowOf(bar);
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(window->IsMarkVisible());
  ASSERT_FALSE(window->IsTruncated());
  TdxBarItemLink* last = bar->GetLinks()->GetItem(1);
  const Integer width = last->GetItemRect().Width();
  bar->SetUseRestSpace(true);
  Run();
  EXPECT_EQ(last->GetItemRect().Right, window->GetClientWidth() - window->GetMarkAreaSize());
  EXPECT_GT(last->GetItemRect().Width(), width);
  bar->SetAllowQuickCustomizing(false);
  Run();
  ASSERT_EQ(WindowOf(bar), window);
  EXPECT_FALSE(window->IsMarkVisible());
  EXPECT_EQ(last->GetItemRect().Right, window->GetClientWidth());
  bar->SetUseRestSpace(false);
  Run();
  EXPECT_EQ(last->GetItemRect().Width(), width);
}

// The window text follows the caption; the floating window takes the bar's opacity, now and when
// it is made again, and is opaque again docked or at 255.
TEST_F(BarFrameTest, TheWindowTextAndTheFloatingOpacityFollowTheBar) {
  TdxBar* bar = AddFloatingBar();
  Form->SetColor(clRed);  // below the floating window, unlike it
  Show();
  TdxBarControl* window = WindowOf(bar);
  ASSERT_NE(window, nullptr);
  const auto text = [&bar]() {
    char buffer[64] = {};
    GetWindowText(WindowOf(bar)->GetHandle(), buffer, sizeof(buffer));
    return std::string(buffer);
  };
  const auto alpha = [&bar]() -> int {
    const HWND handle = WindowOf(bar)->GetHandle();
    if (!(GetWindowLong(handle, GWL_EXSTYLE) & WS_EX_LAYERED)) return 255;
    BYTE value = 0;
    DWORD flags = 0;
    if (!GetLayeredWindowAttributes(handle, nullptr, &value, &flags) || !(flags & LWA_ALPHA)) return -1;
    return value;
  };
  // What the screen shows at the middle of the floating window.
  const auto shown = [&bar]() -> COLORREF {
    Run();
    RECT r;
    GetWindowRect(WindowOf(bar)->GetHandle(), &r);
    const orv::TSurface screen = orv::headless::CaptureScreen();
    return orv::PixelToColor(screen.Pixel((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2)) & 0xFFFFFF;
  };
  EXPECT_EQ(text(), "Tools");
  bar->SetCaption("Measures");
  EXPECT_EQ(text(), "Measures");
  EXPECT_EQ(alpha(), 255);
  const COLORREF opaque = shown();

  bar->SetAlphaBlendValue(128);
  EXPECT_EQ(alpha(), 128);
  EXPECT_NE(shown(), opaque) << "what lies below shows through";
  bar->SetVisible(false);
  bar->SetVisible(true);
  Run();
  ASSERT_NE(WindowOf(bar), nullptr);
  EXPECT_EQ(alpha(), 128);
  bar->SetDockingStyle(dsTop);
  Run();
  ASSERT_NE(WindowOf(bar), nullptr);
  EXPECT_EQ(alpha(), 255);
  bar->SetDockingStyle(dsNone);
  Run();
  EXPECT_EQ(alpha(), 128);
  bar->SetAlphaBlendValue(255);
  EXPECT_EQ(alpha(), 255);
  EXPECT_EQ(shown(), opaque);
}

// A toolbar made again while customizing selects its selected link's new control again, and the
// manager selects it with it (a refresh used to leave the manager without a selection).
TEST_F(BarFrameTest, ARefreshWhileCustomizingKeepsTheManagersSelection) {
  TdxBar* bar = AddTestToolbar(Manager, Form.get(), "Tools", dsTop, 3);
  Show();
  Manager->SetCustomizingMode(true);
  Run();
  TCustomdxBarControl* window = bar->GetControl();
  ASSERT_NE(window, nullptr);
  TdxBarItemLink* link = bar->GetLinks()->GetItem(1);
  window->SetSelectedItemControl(link->GetControl());
  ASSERT_EQ(Manager->GetSelectedItem(), link->GetControl());
  window->Refresh(true);
  ASSERT_NE(link->GetControl(), nullptr);
  EXPECT_EQ(window->GetSelectedLink(), link);
  EXPECT_EQ(window->GetSelectedItemControl(), link->GetControl());
  EXPECT_EQ(Manager->GetSelectedItem(), link->GetControl());

  // A selection in another window stays where it is.
  TdxBar* other = AddTestToolbar(Manager, Form.get(), "Other", dsTop, 1);
  Run();
  ASSERT_NE(other->GetControl(), nullptr);
  TdxBarItemControl* selected = Manager->GetSelectedItem();
  other->GetControl()->Refresh(true);
  EXPECT_EQ(Manager->GetSelectedItem(), selected);
  EXPECT_EQ(window->GetSelectedItemControl(), selected);
  Manager->SetCustomizingMode(false);
  Run();
}

// While designing, a link selected alone wears a solid double frame in the window-text colour over
// its control; links selected together wear dotted focus rectangles; others none.
TEST_F(BarFrameTest, LinksSelectedForCustomizingAreFramedOverTheirControls) {
  TdxBar* bar = AddTestToolbar(Manager, Form.get(), "Tools", dsTop, 3);
  Show();
  TSelectionTestDesigner designer;
  const auto setDesigning = [this](Boolean on) {
    for (Integer i = 0; i < Form->GetComponentCount(); ++i)
      if (on)
        IncludeComponentState(Form->GetComponent(i), TComponentState{csDesigning});
      else
        ExcludeComponentState(Form->GetComponent(i), TComponentState{csDesigning});
  };
  setDesigning(true);
  Manager->SetDesigner(&designer);
  Run();
  TCustomdxBarControl* window = bar->GetControl();
  ASSERT_NE(window, nullptr);
  TdxBarDesignController* controller = GetBarDesignController();
  const std::uint32_t text = GetSysColor(COLOR_WINDOWTEXT) & 0xFFFFFF;
  const std::uint32_t dots = GetSysColor(COLOR_BTNTEXT) & 0xFFFFFF;
  // 2 solid frame, 1 dotted rectangle, 0 neither, on both rings of the link's rectangle.
  const auto frameOf = [&](Integer index) {
    RedrawWindow(window->GetHandle(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    const orv::TSurface surface = orv::headless::CaptureWindow(window->GetHandle());
    RECT frame{};
    GetWindowRect(window->GetHandle(), &frame);
    POINT origin{0, 0};
    ClientToScreen(window->GetHandle(), &origin);
    const Integer dx = origin.X - frame.Left, dy = origin.Y - frame.Top;
    const TRect r = bar->GetLinks()->GetItem(index)->GetItemRect();
    Boolean solid = true, dotted = true;
    for (Integer ring = 0; ring < 2; ++ring) {
      const TRect q{r.Left + ring, r.Top + ring, r.Right - ring, r.Bottom - ring};
      const auto check = [&](Integer x, Integer y) {
        const std::uint32_t c = orv::PixelToColor(surface.Pixel(x + dx, y + dy)) & 0xFFFFFF;
        if (c != text) solid = false;
        if ((x + y) % 2 == 0 && c != dots) dotted = false;
      };
      for (Integer x = q.Left; x < q.Right; ++x) check(x, q.Top), check(x, q.Bottom - 1);
      for (Integer y = q.Top; y < q.Bottom; ++y) check(q.Left, y), check(q.Right - 1, y);
    }
    return solid ? 2 : dotted ? 1 : 0;
  };
  EXPECT_EQ(frameOf(0), 0);
  controller->SelectSelectableItem(bar->GetLinks()->GetItem(0), 2);
  EXPECT_EQ(frameOf(0), 2);
  EXPECT_EQ(frameOf(1), 0);
  controller->SelectSelectableItem(bar->GetLinks()->GetItem(1), 0);
  EXPECT_EQ(frameOf(0), 1);
  EXPECT_EQ(frameOf(1), 1);
  EXPECT_EQ(frameOf(2), 0);
  controller->SelectSelectableItem(bar->GetLinks()->GetItem(1), 1);
  EXPECT_EQ(frameOf(0), 2);
  EXPECT_EQ(frameOf(1), 0);
  Manager->SetDesigner(nullptr);
  setDesigning(false);
  Run();
}

// A borderless whole-row bar at the bottom acts as a status bar: a band on top of it and, while
// it shows its size grip, the grip at its right end, where the form's sizing corner answers.
TEST_F(BarFrameTest, AStatusBarLikeToolbarShowsItsBandAndSizeGrip) {
  Manager->BeginUpdate();
  TdxBar* bar = AddTestToolbar(Manager, Form.get(), "Status", dsBottom, 2);
  bar->SetBorderStyle(bbsNone);
  bar->SetWholeRow(true);
  Manager->EndUpdate();
  Show();
  TdxBarControl* window = WindowOf(bar);
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(bar->CanHaveSizeGrip());
  EXPECT_TRUE(bar->IsSizeGripVisible());
  EXPECT_TRUE(window->IsSizeGripShown());
  const Integer gripWidth = GetSystemMetrics(SM_CXHSCROLL);
  const Integer gripHeight = GetSystemMetrics(SM_CYHSCROLL);
  TRect borders;
  window->GetBorders(borders);
  EXPECT_EQ(borders.Left, 0);
  EXPECT_EQ(borders.Top, 2);
  EXPECT_EQ(borders.Right, gripWidth);
  EXPECT_EQ(borders.Bottom, 0);
  EXPECT_EQ(window->GetWidth(), Form->GetClientWidth());
  EXPECT_EQ(window->GetClientWidth(), window->GetWidth() - gripWidth);
  {
    // The band is the bar's background; the grip's column, beside the links, is the golden.
    const orv::TSurface surface = orv::headless::CaptureWindow(window->GetHandle());
    const orv::TPixel back = surface.Pixel(window->GetClientWidth() / 2, surface.Height() / 2);
    for (Integer y = 0; y < 2; ++y)
      for (Integer x = 0; x < surface.Width(); ++x) ASSERT_EQ(surface.Pixel(x, y), back) << x << "," << y;
    orv::TSurface column(gripWidth, surface.Height());
    for (Integer y = 0; y < surface.Height(); ++y)
      for (Integer x = 0; x < gripWidth; ++x) column.SetPixel(x, y, surface.Pixel(surface.Width() - gripWidth + x, y));
    EXPECT_TRUE(MatchBarGolden(column, "bar-size-grip.png"));
  }
  // The grip answers the form's sizing corner.
  RECT bounds{};
  GetWindowRect(window->GetHandle(), &bounds);
  const auto hit = [&](Integer x, Integer y) {
    return SendMessage(window->GetHandle(), WM_NCHITTEST, 0, MAKELPARAM(bounds.Left + x, bounds.Top + y));
  };
  const Integer h = window->GetHeight(), w = window->GetWidth();
  EXPECT_EQ(hit(w - 2, h - 2), HTBOTTOMRIGHT);
  EXPECT_EQ(hit(w - gripWidth, h - gripHeight), h - gripHeight >= 2 ? HTBOTTOMRIGHT : HTCLIENT);
  EXPECT_EQ(hit(w - gripWidth - 1, h - 2), HTCLIENT);

  // Without the grip the band stays, the right end goes back to the links' room.
  bar->SetSizeGrip(false);
  Run();
  ASSERT_EQ(WindowOf(bar), window);
  EXPECT_FALSE(window->IsSizeGripShown());
  window->GetBorders(borders);
  EXPECT_EQ(borders.Top, 2);
  EXPECT_EQ(borders.Right, 0);
  EXPECT_EQ(hit(w - 2, h - 2), HTCLIENT);
  bar->SetSizeGrip(true);
  Run();
  EXPECT_TRUE(window->IsSizeGripShown());

  // A bar with a border is none of this.
  bar->SetBorderStyle(bbsSingle);
  Run();
  EXPECT_FALSE(bar->CanHaveSizeGrip());
  EXPECT_FALSE(window->IsSizeGripShown());
  window->GetBorders(borders);
  EXPECT_NE(borders.Left, 0);
}

// The grip shows only while the bar stands at the form's bottom edge: a panel below the bottom
// dock site shown or hidden moves the site, not the toolbar in it, and the grip follows.
TEST_F(BarFrameTest, AStatusBarLikeToolbarsGripFollowsItsDockSiteToAndFromTheFormsBottom) {
  auto* panel = new TPanel(Form.get());
  panel->SetHeight(30);
  panel->SetAlign(alBottom);
  panel->SetParent(Form.get());
  Manager->BeginUpdate();
  TdxBar* bar = AddTestToolbar(Manager, Form.get(), "Status", dsBottom, 2);
  bar->SetBorderStyle(bbsNone);
  bar->SetWholeRow(true);
  Manager->EndUpdate();
  Show();
  TdxBarControl* window = WindowOf(bar);
  ASSERT_NE(window, nullptr);
  TdxDockControl* site = Manager->GetBars()->GetDockControl(dsBottom);
  ASSERT_EQ(site->GetTop() + site->GetHeight(), panel->GetTop());
  EXPECT_FALSE(window->IsSizeGripShown());
  panel->SetVisible(false);
  Run();
  ASSERT_EQ(site->GetTop() + site->GetHeight(), Form->GetClientHeight());
  ASSERT_EQ(WindowOf(bar), window);
  EXPECT_TRUE(window->IsSizeGripShown());
  TRect borders;
  window->GetBorders(borders);
  EXPECT_EQ(borders.Right, GetSystemMetrics(SM_CXHSCROLL));
  // Shown again below the site: the site moves up, off the bottom edge.
  panel->SetTop(Form->GetClientHeight());
  panel->SetVisible(true);
  Run();
  ASSERT_EQ(site->GetTop() + site->GetHeight(), panel->GetTop());
  EXPECT_FALSE(window->IsSizeGripShown());
  window->GetBorders(borders);
  EXPECT_EQ(borders.Right, 0);
}

// A floating toolbar casts a shadow in the flat look: strips along its bottom and right edges that
// follow the window when it moves or is sized, and go when it docks or hides. The raised looks cast
// none.
TEST_F(BarFrameTest, AFloatingToolbarCastsAShadowThatFollowsIt) {
  const Integer s = TdxBarShadow::GetStripWidth();
  Manager->SetStyle(bmsFlat);
  TdxBar* bar = AddFloatingBar();
  Show();
  TdxBarControl* window = WindowOf(bar);
  ASSERT_NE(window, nullptr);
  const auto checkAlong = [&]() {
    TdxBarShadow* shadow = WindowOf(bar)->GetFloatingShadow();
    ASSERT_NE(shadow, nullptr);
    EXPECT_TRUE(shadow->GetVisible());
    RECT w{};
    GetWindowRect(WindowOf(bar)->GetHandle(), &w);
    ASSERT_EQ(shadow->GetPartCount(), 2);
    EXPECT_EQ(shadow->GetPart(0)->GetPartBounds(), (TRect{w.Left + s, w.Bottom, w.Right + s, w.Bottom + s}));
    EXPECT_EQ(shadow->GetPart(1)->GetPartBounds(), (TRect{w.Right, w.Top + s, w.Right + s, w.Bottom}));
    for (Integer i = 0; i < 2; ++i) {
      TdxBarShadowPart* part = shadow->GetPart(i);
      EXPECT_TRUE(part->HandleAllocated() && IsWindowVisible(part->GetHandle())) << i;
    }
  };
  checkAlong();
  SetWindowPos(window->GetHandle(), nullptr, 260, 240, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  Run();
  checkAlong();
  bar->GetLinks()->AddItem(NewTestButton(Manager, Form.get(), "Tools3"));
  Run();
  checkAlong();

  bar->SetDockingStyle(dsTop);
  Run();
  ASSERT_NE(WindowOf(bar), nullptr);
  if (TdxBarShadow* shadow = WindowOf(bar)->GetFloatingShadow()) {
    EXPECT_FALSE(shadow->GetVisible());
  }
  bar->SetDockingStyle(dsNone);
  Run();
  checkAlong();
  bar->SetVisible(false);
  Run();

  Manager->SetStyle(bmsEnhanced);
  bar->SetVisible(true);
  Run();
  ASSERT_NE(WindowOf(bar), nullptr);
  if (TdxBarShadow* shadow = WindowOf(bar)->GetFloatingShadow()) {
    EXPECT_FALSE(shadow->GetVisible());
  }
}

// Floating bars that stay while their form is inactive: the form clicked active again after
// another form comes forward with its floating toolbar and the toolbar's shadow, each strip just
// below the toolbar and above the form.
TEST_F(BarFrameTest, AFloatingToolbarsShadowComesForwardWithItsForm) {
  Manager->SetStyle(bmsFlat);
  Manager->SetHideFloatingBarsWhenInactive(false);
  TdxBar* bar = AddFloatingBar();
  Show();
  TdxBarControl* window = WindowOf(bar);
  ASSERT_NE(window, nullptr);
  TdxBarShadow* shadow = window->GetFloatingShadow();
  ASSERT_TRUE(shadow && shadow->GetVisible());
  ASSERT_EQ(shadow->GetPartCount(), 2);
  const TRect strip = shadow->GetPart(0)->GetPartBounds();
  const TPoint under{strip.Left + 10, strip.Top + 1};
  const orv::TSurface shaded = orv::headless::CaptureScreen();
  // The strip lies over the form and shows.
  ASSERT_NE(shaded.Pixel(under.X, under.Y), shaded.Pixel(under.X, strip.Bottom + 3));

  orv::test::Owned<TForm> other = orv::test::MakeHeadlessForm({130, 130, 200, 200});
  other->Show();
  Run();
  ASSERT_EQ(GetActiveWindow(), other->GetHandle());
  orv::headless::Click(500, 120);
  Run();
  ASSERT_EQ(GetActiveWindow(), Form->GetHandle());
  ASSERT_TRUE(shadow->GetVisible());
  for (Integer i = 0; i < shadow->GetPartCount(); ++i) {
    ASSERT_TRUE(shadow->GetPart(i)->HandleAllocated());
    HWND above = shadow->GetPart(i)->GetHandle();
    while (above && above != window->GetHandle() && above != Form->GetHandle()) above = GetWindow(above, GW_HWNDPREV);
    EXPECT_EQ(above, window->GetHandle()) << "strip " << i;
  }
  EXPECT_EQ(orv::headless::CaptureScreen().Pixel(under.X, under.Y), shaded.Pixel(under.X, under.Y));
}

}  // namespace

namespace {

// The line between two rows of a floating toolbar runs the whole width: its mark is in the
// caption, not at the end of the rows (it used to stop short by the mark's width).
TEST_F(BarFrameTest, ARowSeparatorOfAFloatingToolbarRunsTheWholeWidth) {
  Manager->SetStyle(bmsFlat);
  TdxBar* bar = AddFloatingBar();
  bar->GetLinks()->AddItem(bar->GetLinks()->GetItem(0)->GetItem())->SetBeginGroup(true);
  Show();
  TdxBarControl* window = WindowOf(bar);
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(window->IsMultiLine());
  ASSERT_GT(window->GetMarkAreaSize(), 0);
  // Narrow enough for one button a row.
  bar->SetFloatClientWidth(1);
  Run();
  window = WindowOf(bar);
  ASSERT_NE(window, nullptr);
  TdxBarItemLink* grouped = bar->GetLinks()->GetItem(2);
  ASSERT_EQ(grouped->GetItemRect().Left, 0);
  ASSERT_GT(grouped->GetItemRect().Top, 0);
  TRect line;
  ASSERT_TRUE(window->GetItemSeparatorRect(grouped->GetControl(), line));
  EXPECT_EQ(line.Left, 0);
  EXPECT_EQ(line.Right, window->GetClientWidth());
  EXPECT_LE(line.Bottom, grouped->GetItemRect().Top);
}

}  // namespace
