// The customization form as a window among the program's windows: the bar managers' forms and the
// other managers' floating toolbars take no input while it shows (the customized manager's
// toolbars take theirs through the bars' hook), its activation reaches the customized manager's
// form, it stays above that form, it is sized only vertically and not below its opening height,
// the wheel scrolls the list under the mouse, a designer's selection comes back when it closes,
// and the other managers' toolbars wait dimmed meanwhile.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "components/bars/dxBar.h"
#include "components/bars/dxBarCustForm.h"
#include "components/bars/dxBarDragInfo.h"
#include "components/bars/dxBarDrawing.h"
#include "components/bars/tests/BarManagerFixture.h"
#include "components/pagecontrol/cxPC.h"
#include "platform/controls/Forms.h"
#include "platform/controls/Graphics.h"
#include "platform/controls/StdCtrls.h"
#include "platform/drawing/Gdi.h"
#include "platform/windowing/Backend.h"
#include "platform/windowing/Headless.h"
#include "platform/windowing/User.h"

namespace {

using orv::test::Owned;

// A shown form with a bar manager, a docked toolbar and a floating one.
struct TCustWindowForm {
  Owned<TForm> Form;
  TdxBarManager* Manager = nullptr;
  TdxBar* Docked = nullptr;
  TdxBar* Floating = nullptr;
};

class BarCustFormWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    orv::test::ResetHeadlessDesktop();
    First = MakeForm({20, 20, 300, 160}, "First", 420);
    Second = MakeForm({20, 300, 300, 160}, "Second", 480);
  }
  void TearDown() override {
    for (TCustWindowForm* form : {&First, &Second})
      if (form->Manager) form->Manager->SetCustomizingMode(false);
    First.Form.reset();
    Second.Form.reset();
    ResetBarServices();
    orv::headless::Reset();
  }

  static TCustWindowForm MakeForm(const orv::test::TFormBounds& bounds, const AnsiString& name, Integer floatLeft) {
    TCustWindowForm result;
    result.Form = orv::test::MakeHeadlessForm(bounds, false);
    result.Manager = NewTestBarManager(result.Form.get());
    result.Docked = AddTestToolbar(result.Manager, result.Form.get(), name, dsTop, 2);
    result.Floating = AddTestToolbar(result.Manager, result.Form.get(), name + "Float", dsNone, 2);
    result.Floating->SetFloatLeft(floatLeft);
    result.Floating->SetFloatTop(bounds.Top);
    result.Form->Show();
    orv::headless::ProcessMessages();
    return result;
  }

  static HWND Window(TWinControl* control) { return control->GetHandle(); }
  static HWND Window(TdxBar* bar) { return bar->GetControl()->GetHandle(); }

  TdxBarCustomizationForm* Open(TdxBarManager* manager) {
    manager->SetCustomizingMode(true);
    orv::headless::ProcessMessages();
    return dynamic_cast<TdxBarCustomizationForm*>(GetActiveCustomizationForm());
  }

  TCustWindowForm First;
  TCustWindowForm Second;
};

TEST_F(BarCustFormWindowTest, OtherManagersFormsAndFloatingToolbarsWaitWhileTheFormShows) {
  // A window disabled before the form opened is not enabled by its closing.
  Owned<TForm> third = orv::test::MakeHeadlessForm({400, 300, 200, 100}, false);
  NewTestBarManager(third.get());
  third->Show();
  orv::headless::ProcessMessages();
  EnableWindow(Window(third.get()), FALSE);

  const auto enabled = [&] {
    std::vector<bool> states;
    for (HWND window : {Window(First.Form.get()), Window(First.Docked), Window(First.Floating),
                        Window(Second.Form.get()), Window(Second.Docked), Window(Second.Floating),
                        Window(third.get())})
      states.push_back(IsWindowEnabled(window) != FALSE);
    return states;
  };
  const std::vector<bool> before{true, true, true, true, true, true, false};
  ASSERT_EQ(enabled(), before);

  // Both forms wait, the customized manager's too (its toolbars are reached through the bars'
  // hook), and the other manager's floating toolbar; the customized manager's floating toolbar
  // stays usable. Docked toolbars wait with their forms.
  for (Integer closing = 0; closing < 2; ++closing) {
    TdxBarCustomizationForm* form = Open(First.Manager);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(enabled(), (std::vector<bool>{false, true, true, false, true, false, false}));
    EXPECT_TRUE(IsWindowEnabled(Window(form)));
    if (closing == 0) {
      form->GetCloseButton()->Click();
      orv::headless::ProcessMessages();
    } else {
      First.Manager->SetCustomizingMode(false);
    }
    EXPECT_EQ(GetActiveCustomizationForm(), nullptr);
    EXPECT_EQ(enabled(), before) << "closed by " << (closing == 0 ? "the Close button" : "code");
  }

  // A floating toolbar freed while the form shows is skipped when the windows come back.
  ASSERT_NE(Open(Second.Manager), nullptr);
  EXPECT_FALSE(IsWindowEnabled(Window(First.Form.get())));
  EXPECT_FALSE(IsWindowEnabled(Window(First.Floating)));
  EXPECT_TRUE(IsWindowEnabled(Window(Second.Floating)));
  First.Floating->Free();
  First.Floating = nullptr;
  Second.Manager->SetCustomizingMode(false);
  EXPECT_TRUE(IsWindowEnabled(Window(First.Form.get())));
  EXPECT_TRUE(IsWindowEnabled(Window(Second.Form.get())));
}

// Counts the clicks of a plain control.
struct TPlainClicks {
  Integer Count = 0;
  void Click(TObject*) { ++Count; }
};

TEST_F(BarCustFormWindowTest, TheCustomizedManagersToolbarTakesPressesWhileItsFormWaits) {
  TPlainClicks clicks;
  TButton* plain = new TButton(First.Form.get());
  plain->SetParent(First.Form.get());
  plain->SetBounds(150, 80, 80, 24);
  plain->SetOnClick(TNotifyEvent(&clicks, &TPlainClicks::Click));
  orv::headless::ProcessMessages();
  std::vector<orv::TSoundEvent> sounds;
  orv::SetSoundSink([&](const orv::TSoundEvent& e) { sounds.push_back(e); });
  const auto centre = [](TWinControl* control, TRect r) {
    POINT p{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
    ClientToScreen(control->GetHandle(), &p);
    return p;
  };
  const auto plainCentre = [&] { return centre(plain, TRect{0, 0, plain->GetWidth(), plain->GetHeight()}); };
  // Before customizing the plain button clicks.
  POINT at = plainCentre();
  orv::headless::Click(at.X, at.Y);
  orv::headless::ProcessMessages();
  ASSERT_EQ(clicks.Count, 1);

  TdxBarCustomizationForm* form = Open(First.Manager);
  ASSERT_NE(form, nullptr);
  form->SetBounds(400, 400, form->GetWidth(), form->GetHeight());
  orv::headless::ProcessMessages();
  ASSERT_FALSE(IsWindowEnabled(Window(First.Form.get())));
  ASSERT_EQ(GetActiveWindow(), Window(form));
  TCustomdxBarControl* toolbar = First.Docked->GetControl();
  TdxBarItemLink* link = First.Docked->GetLinks()->GetItem(1);

  // A press on a link of the docked toolbar is a customizing press: held, the link waits for a
  // drag with the toolbar holding the mouse; let go, the link is selected. The customization form
  // stays the active window and nothing beeps.
  at = centre(toolbar, link->GetItemRect());
  orv::headless::MouseMove(at.X, at.Y);
  orv::headless::MouseDown(0);
  orv::headless::ProcessMessages();
  EXPECT_EQ(GetCapture(), toolbar->GetHandle());
  POINT client = at;
  ScreenToClient(toolbar->GetHandle(), &client);
  EXPECT_TRUE(ContinuePendingItemDrag(toolbar, TPoint{client.X, client.Y}));
  orv::headless::MouseUp(0);
  orv::headless::ProcessMessages();
  EXPECT_EQ(toolbar->GetSelectedLink(), link);
  EXPECT_EQ(First.Manager->GetSelectedItem(), link->GetControl());
  EXPECT_EQ(GetActiveWindow(), Window(form));
  EXPECT_TRUE(sounds.empty());

  // A press on the plain button does nothing there: it beeps, and the customization form is
  // still the active window with the link selected.
  at = plainCentre();
  orv::headless::Click(at.X, at.Y);
  orv::headless::ProcessMessages();
  EXPECT_EQ(clicks.Count, 1);
  EXPECT_EQ(sounds.size(), 1u);
  EXPECT_NE(GetFocus(), plain->GetHandle());
  EXPECT_EQ(GetActiveWindow(), Window(form));
  EXPECT_EQ(toolbar->GetSelectedLink(), link);

  // Closed, the form and its button take their input again.
  First.Manager->SetCustomizingMode(false);
  orv::headless::ProcessMessages();
  EXPECT_TRUE(IsWindowEnabled(Window(First.Form.get())));
  orv::headless::Click(at.X, at.Y);
  orv::headless::ProcessMessages();
  EXPECT_EQ(clicks.Count, 2);
  orv::SetSoundSink(nullptr);
}

TEST_F(BarCustFormWindowTest, TheFormStaysAboveTheCustomizedManagersForm) {
  TdxBarCustomizationForm* form = Open(First.Manager);
  ASSERT_NE(form, nullptr);
  form->SetBounds(400, 400, form->GetWidth(), form->GetHeight());
  orv::headless::ProcessMessages();
  EXPECT_EQ(GetWindow(Window(form), GW_OWNER), Window(First.Form.get()));
  // Its keys stay its own: Delete in its toolbars list deletes no link selected on the
  // customized toolbar.
  TCustomdxBarControl* toolbar = First.Docked->GetControl();
  TdxBarItemLink* link = First.Docked->GetLinks()->GetItem(0);
  const TRect r = link->GetItemRect();
  POINT at{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
  ClientToScreen(toolbar->GetHandle(), &at);
  orv::headless::Click(at.X, at.Y);
  orv::headless::ProcessMessages();
  ASSERT_EQ(toolbar->GetSelectedLink(), link);
  std::vector<std::string> questions;
  orv::SetMessageBoxHandler([&](HWND, const AnsiString& text, const AnsiString&, UINT) {
    questions.push_back(text);
    return IDCANCEL;
  });
  form->GetBarsListBox()->SetFocus();
  orv::headless::PressKey(VK_DELETE);
  orv::headless::ProcessMessages();
  orv::SetMessageBoxHandler(nullptr);
  EXPECT_EQ(First.Docked->GetLinks()->GetCount(), 2);
  EXPECT_EQ(First.Docked->GetLinks()->GetItem(0), link);
}

// The form goes with the customized manager's form: hidden while it is hidden, shown again
// with it.
TEST_F(BarCustFormWindowTest, TheFormHidesAndShowsWithTheCustomizedManagersForm) {
  TdxBarCustomizationForm* form = Open(First.Manager);
  ASSERT_NE(form, nullptr);
  ASSERT_TRUE(IsWindowVisible(Window(form)));
  First.Form->Hide();
  orv::headless::ProcessMessages();
  ASSERT_EQ(GetActiveCustomizationForm(), form);
  EXPECT_FALSE(IsWindowVisible(Window(form)));
  First.Form->Show();
  orv::headless::ProcessMessages();
  ASSERT_EQ(GetActiveCustomizationForm(), form);
  EXPECT_TRUE(IsWindowVisible(Window(form)));
}

// A show or hide asked of the form through a window-position change is a full show or hide:
// shown so, the form comes forward active even when the change asked for no activation.
TEST_F(BarCustFormWindowTest, AShowThroughAWindowPositionChangeActivatesTheForm) {
  TdxBarCustomizationForm* form = Open(First.Manager);
  ASSERT_NE(form, nullptr);
  const HWND custom = Window(form);
  SetWindowPos(custom, nullptr, 0, 0, 0, 0,
               SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  orv::headless::ProcessMessages();
  ASSERT_FALSE(IsWindowVisible(custom));
  Owned<TForm> third = orv::test::MakeHeadlessForm({500, 20, 200, 100}, false);
  third->Show();
  orv::headless::ProcessMessages();
  ASSERT_EQ(GetActiveWindow(), Window(third.get()));
  SetWindowPos(custom, nullptr, 0, 0, 0, 0,
               SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  orv::headless::ProcessMessages();
  EXPECT_TRUE(IsWindowVisible(custom));
  EXPECT_EQ(GetActiveWindow(), custom);
  EXPECT_EQ(GetActiveCustomizationForm(), form);
}

TEST_F(BarCustFormWindowTest, ActivationOfTheFormReachesTheCustomizedManagersForm) {
  TdxBarCustomizationForm* form = Open(First.Manager);
  ASSERT_NE(form, nullptr);
  HWND custom = Window(form), owner = Window(First.Form.get()), other = Window(Second.Form.get());
  // The manager's form hears it as its own activation change; the focus stays in the
  // customization form, the manager's form being disabled.
  const auto activate = [&](WPARAM state, HWND from) {
    SendMessage(custom, WM_ACTIVATE, state, reinterpret_cast<LPARAM>(from));
    EXPECT_EQ(GetActiveWindow(), custom);
    EXPECT_TRUE(GetFocus() == custom || IsChild(custom, GetFocus()));
    return First.Form->GetActive();
  };
  EXPECT_FALSE(activate(WA_INACTIVE, other));
  EXPECT_TRUE(activate(WA_ACTIVE, other));
  // Its manager hears it through the bars' hook: active with the form.
  EXPECT_TRUE(First.Manager->IsOwnerFormActive());
  EXPECT_FALSE(activate(WA_INACTIVE, nullptr));
  EXPECT_TRUE(activate(WA_CLICKACTIVE, nullptr));
  // Between the form and the manager's form nothing is passed on: the manager's form hears its
  // own change itself.
  EXPECT_TRUE(activate(WA_INACTIVE, owner));

  // The real changes: another window taking the activation and the form taking it back.
  Owned<TForm> third = orv::test::MakeHeadlessForm({500, 20, 200, 100}, false);
  third->Show();
  orv::headless::ProcessMessages();
  ASSERT_EQ(GetActiveWindow(), Window(third.get()));
  EXPECT_FALSE(First.Form->GetActive());
  SetActiveWindow(custom);
  orv::headless::ProcessMessages();
  EXPECT_EQ(GetActiveWindow(), custom);
  EXPECT_TRUE(GetFocus() == custom || IsChild(custom, GetFocus()));
  EXPECT_TRUE(First.Form->GetActive());
  EXPECT_TRUE(First.Manager->IsOwnerFormActive());

  // Nor while the form is being destroyed: closing it leaves the manager's form active.
  First.Manager->SetCustomizingMode(false);
  EXPECT_EQ(GetActiveCustomizationForm(), nullptr);
  EXPECT_TRUE(First.Manager->IsOwnerFormActive());
}

TEST_F(BarCustFormWindowTest, TheFormIsSizedOnlyVerticallyAndNotBelowItsOpeningHeight) {
  TdxBarCustomizationForm* form = Open(First.Manager);
  ASSERT_NE(form, nullptr);
  HWND window = Window(form);
  EXPECT_EQ(DWORD(GetWindowLong(window, GWL_STYLE)) & 0xFFFF0000u,
            DWORD(WS_POPUP | WS_CLIPSIBLINGS | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_VISIBLE));
  EXPECT_EQ(DWORD(GetWindowLong(window, GWL_EXSTYLE)) & (WS_EX_DLGMODALFRAME | WS_EX_WINDOWEDGE),
            DWORD(WS_EX_DLGMODALFRAME | WS_EX_WINDOWEDGE));

  RECT r{};
  GetWindowRect(window, &r);
  const auto hit = [&](Integer x, Integer y) { return Integer(SendMessage(window, WM_NCHITTEST, 0, MAKELPARAM(x, y))); };
  const Integer midX = (r.Left + r.Right) / 2, midY = (r.Top + r.Bottom) / 2;
  struct {
    Integer X, Y, Code;
  } const cases[] = {
      {r.Left, midY, HTCLIENT},       {r.Right - 1, midY, HTCLIENT},      {r.Left, r.Top, HTTOP},
      {r.Right - 1, r.Top, HTTOP},    {r.Left, r.Bottom - 1, HTBOTTOM},   {r.Right - 1, r.Bottom - 1, HTBOTTOM},
      {midX, r.Bottom - 1, HTBOTTOM}, {midX, r.Top, HTTOP},
  };
  for (const auto& c : cases) EXPECT_EQ(hit(c.X, c.Y), c.Code) << c.X << "," << c.Y;

  const Integer height = form->GetHeight();
  EXPECT_EQ(form->GetConstraints()->GetMinHeight(), height);
  MINMAXINFO info{};
  SendMessage(window, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
  EXPECT_EQ(info.ptMinTrackSize.Y, height);
  form->SetHeight(height - 40);
  EXPECT_EQ(form->GetHeight(), height);
  form->SetHeight(height + 40);
  EXPECT_EQ(form->GetHeight(), height + 40);
}

TEST_F(BarCustFormWindowTest, TheWheelScrollsTheListUnderTheMouseThatHasNoFocus) {
  for (Integer i = 0; i < 20; ++i) NewTestButton(First.Manager, First.Form.get(), "Command")->SetCategory(0);
  TdxBarCustomizationForm* form = Open(First.Manager);
  ASSERT_NE(form, nullptr);
  form->SetActivePageIndex(1);
  form->RefreshCommandsList();
  orv::headless::ProcessMessages();
  TListBox* commands = form->GetCommandsListBox();
  TListBox* categories = form->GetCategoriesListBox();
  ASSERT_GE(commands->GetItems()->GetCount(), 20);
  POINT over{commands->GetWidth() / 2, commands->GetHeight() / 2};
  ClientToScreen(Window(commands), &over);
  orv::headless::MouseMove(over.X, over.Y);
  const Integer lines = Mouse->GetWheelScrollLines();

  // The focus in the other list, then on a button: the list under the mouse scrolls.
  for (TWinControl* focused : {static_cast<TWinControl*>(categories), static_cast<TWinControl*>(form->GetCloseButton())}) {
    commands->SetTopIndex(0);
    focused->SetFocus();
    orv::headless::Wheel(-WHEEL_DELTA);
    orv::headless::ProcessMessages();
    EXPECT_EQ(commands->GetTopIndex(), lines);
    orv::headless::Wheel(-WHEEL_DELTA);
    orv::headless::ProcessMessages();
    EXPECT_EQ(commands->GetTopIndex(), 2 * lines);
    orv::headless::Wheel(WHEEL_DELTA);
    orv::headless::ProcessMessages();
    EXPECT_EQ(commands->GetTopIndex(), lines);
    EXPECT_EQ(categories->GetTopIndex(), 0);
  }
  // Over nothing that scrolls, the wheel does nothing to the list.
  orv::headless::MouseMove(over.X, 5000);
  orv::headless::Wheel(-WHEEL_DELTA);
  orv::headless::ProcessMessages();
  EXPECT_EQ(commands->GetTopIndex(), lines);
}

// A desktop set to scroll a screen at a time pages the list under the mouse a notch.
TEST_F(BarCustFormWindowTest, TheWheelPagesTheListUnderTheMouseWhenTheDesktopScrollsAScreen) {
  for (Integer i = 0; i < 40; ++i) NewTestButton(First.Manager, First.Form.get(), "Command")->SetCategory(0);
  TdxBarCustomizationForm* form = Open(First.Manager);
  ASSERT_NE(form, nullptr);
  form->SetActivePageIndex(1);
  form->RefreshCommandsList();
  orv::headless::ProcessMessages();
  TListBox* commands = form->GetCommandsListBox();
  form->GetCategoriesListBox()->SetFocus();
  POINT over{commands->GetWidth() / 2, commands->GetHeight() / 2};
  ClientToScreen(Window(commands), &over);
  orv::headless::MouseMove(over.X, over.Y);
  commands->SetTopIndex(0);
  // A page of the list: what its page-down key part of the scroll bar moves.
  SendMessage(Window(commands), WM_VSCROLL, SB_PAGEDOWN, 0);
  const Integer page = commands->GetTopIndex();
  ASSERT_GT(page, 1);
  commands->SetTopIndex(0);
  UINT saved = 3;
  SystemParametersInfo(SPI_GETWHEELSCROLLLINES, 0, &saved, 0);
  SystemParametersInfo(SPI_SETWHEELSCROLLLINES, WHEEL_PAGESCROLL, nullptr, 0);
  orv::headless::Wheel(-WHEEL_DELTA);
  orv::headless::ProcessMessages();
  const Integer afterDown = commands->GetTopIndex();
  orv::headless::Wheel(WHEEL_DELTA);
  orv::headless::ProcessMessages();
  const Integer afterUp = commands->GetTopIndex();
  SystemParametersInfo(SPI_SETWHEELSCROLLLINES, saved, nullptr, 0);
  EXPECT_EQ(afterDown, page);
  EXPECT_EQ(afterUp, 0);
}

TEST_F(BarCustFormWindowTest, ADesignersSelectionComesBackWhenTheFormCloses) {
  TSelectionTestDesigner designer;
  for (Integer i = 0; i < First.Form->GetComponentCount(); ++i)
    IncludeComponentState(First.Form->GetComponent(i), TComponentState{csDesigning});
  First.Manager->SetDesigner(&designer);
  TdxBarItem* kept = First.Docked->GetLinks()->GetItem(0)->GetItem();
  TdxBarItem* freed = First.Docked->GetLinks()->GetItem(1)->GetItem();
  designer.Selection = {First.Docked, kept, freed};
  TdxBarCustomizationForm* form = Open(First.Manager);
  ASSERT_NE(form, nullptr);
  // Work in the form selects other things, and one selected object goes meanwhile.
  First.Manager->ChangeSelection(First.Floating, 2);
  freed->Free();
  designer.Selection = {First.Floating};
  First.Manager->SetCustomizingMode(false);
  EXPECT_EQ(designer.Selection, (std::vector<TPersistent*>{First.Docked, kept}));
  First.Manager->SetDesigner(nullptr);
  for (Integer i = 0; i < First.Form->GetComponentCount(); ++i)
    ExcludeComponentState(First.Form->GetComponent(i), TComponentState{csDesigning});
}

// The colour a pixel takes under the dimming: button face laid over it at the alpha of its
// checkerboard cell. The cells are two pixels wide, counted from the dimmed rectangle's left
// edge and bottom row (the alpha bitmap keeps its rows bottom first).
std::uint32_t DimmedCustWindowPixel(std::uint32_t pixel, Integer x, Integer y) {
  const double alpha = ((x / 2 + y / 2) % 2 ? 20 : 170) / 255.0;
  const std::uint32_t face = orv::ColorToPixel(std::uint32_t(ColorToRGB(clBtnFace)));
  std::uint32_t out = 0;
  for (int shift = 0; shift < 24; shift += 8)
    out |= std::uint32_t(std::lround(alpha * ((face >> shift) & 0xFF) + (1 - alpha) * ((pixel >> shift) & 0xFF)))
           << shift;
  return out;
}

Boolean NearCustWindowPixel(std::uint32_t a, std::uint32_t b) {
  for (int shift = 0; shift < 24; shift += 8)
    if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > 1) return false;
  return true;
}

// How many pixels of `area` in `after` (outside the `skip` rectangles) are not `before`'s pixels dimmed with the
// checkerboard starting at the area's corner.
Integer CountUndimmed(const orv::TSurface& before, const orv::TSurface& after, const TRect& area,
                      std::vector<TRect> skip = {}) {
  Integer wrong = 0;
  for (Integer y = area.Top; y < area.Bottom; ++y)
    for (Integer x = area.Left; x < area.Right; ++x) {
      if (std::any_of(skip.begin(), skip.end(),
                      [&](const TRect& r) { return x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom; }))
        continue;
      if (!NearCustWindowPixel(after.Pixel(x, y) & 0xFFFFFF,
                               DimmedCustWindowPixel(before.Pixel(x, y) & 0xFFFFFF, x - area.Left, area.Bottom - 1 - y))) {
        ++wrong;
      }
    }
  return wrong;
}

// The client rectangle of a bar window in window coordinates.
TRect BarClientInWindow(TdxBar* bar) {
  auto* control = static_cast<TdxBarControl*>(bar->GetControl());
  TRect borders;
  control->GetBorders(borders);
  return TRect{borders.Left, borders.Top, control->GetWidth() - borders.Right, control->GetHeight() - borders.Bottom};
}

TEST_F(BarCustFormWindowTest, DimAreaLaysTheButtonFaceCheckerboardOverTheArea) {
  TBitmap* bitmap = new TBitmap;
  bitmap->SetSize(12, 8);
  TCanvas* canvas = bitmap->GetCanvas();
  canvas->GetBrush()->SetColor(clWhite);
  canvas->FillRect(TRect{0, 0, 12, 8});
  canvas->GetBrush()->SetColor(clNavy);
  canvas->FillRect(TRect{0, 4, 12, 8});
  HDC dc = canvas->GetHandle();
  std::vector<std::uint32_t> before;
  for (Integer y = 0; y < 8; ++y)
    for (Integer x = 0; x < 12; ++x) before.push_back(GetPixel(dc, x, y));
  DimArea(dc, TRect{2, 1, 10, 7});
  for (Integer y = 0; y < 8; ++y)
    for (Integer x = 0; x < 12; ++x) {
      const std::uint32_t was = before[size_t(y * 12 + x)];
      const Boolean inside = x >= 2 && x < 10 && y >= 1 && y < 7;
      // The DC answers colours (red in the low byte); the expectation is worked out in pixels.
      const std::uint32_t expected =
          inside ? orv::PixelToColor(DimmedCustWindowPixel(orv::ColorToPixel(was), x - 2, 6 - y)) : was;
      EXPECT_TRUE(NearCustWindowPixel(GetPixel(dc, x, y), expected)) << x << "," << y;
    }
  bitmap->Free();
}

TEST_F(BarCustFormWindowTest, OtherManagersToolbarsAreDimmedWhileAManagerCustomizes) {
  HWND docked = Window(Second.Docked), floating = Window(Second.Floating);
  const orv::TSurface dockedBefore = orv::headless::CaptureWindow(docked);
  const orv::TSurface floatingBefore = orv::headless::CaptureWindow(floating);
  const orv::TSurface ownBefore = orv::headless::CaptureWindow(Window(First.Docked));
  ASSERT_FALSE(dockedBefore.IsEmpty());

  ASSERT_NE(Open(First.Manager), nullptr);
  orv::headless::ProcessMessages();
  // The other manager's toolbars: the client area dimmed from its corner, the frame from the
  // window's.
  const orv::TSurface dockedDuring = orv::headless::CaptureWindow(docked);
  const TRect dockedClient = BarClientInWindow(Second.Docked);
  EXPECT_EQ(CountUndimmed(dockedBefore, dockedDuring, dockedClient), 0);
  EXPECT_EQ(CountUndimmed(dockedBefore, dockedDuring, dockedBefore.Bounds(), {dockedClient}), 0);
  const orv::TSurface floatingDuring = orv::headless::CaptureWindow(floating);
  const TRect floatingClient = BarClientInWindow(Second.Floating);
  ASSERT_GT(floatingClient.Top, 0);
  EXPECT_EQ(CountUndimmed(floatingBefore, floatingDuring, floatingClient), 0);
  // The caption takes the inactive colour meanwhile (the customization form is the active
  // window): the rest of the frame is compared.
  const TRect caption = static_cast<TdxBarControl*>(Second.Floating->GetControl())->GetCaptionRect();
  EXPECT_EQ(CountUndimmed(floatingBefore, floatingDuring, floatingBefore.Bounds(),
                          {floatingClient, TRect{0, 0, floatingBefore.Width(), caption.Bottom}}),
            0);
  // The customized manager's own toolbar is not dimmed.
  const orv::TSurface ownDuring = orv::headless::CaptureWindow(Window(First.Docked));
  Integer changed = 0;
  for (Integer y = 0; y < ownBefore.Height(); ++y)
    for (Integer x = 0; x < ownBefore.Width(); ++x) changed += ownBefore.Pixel(x, y) != ownDuring.Pixel(x, y);
  EXPECT_EQ(changed, 0);

  // Closing brings the plain look back.
  First.Manager->SetCustomizingMode(false);
  orv::headless::ProcessMessages();
  const orv::TSurface dockedAfter = orv::headless::CaptureWindow(docked);
  const orv::TSurface floatingAfter = orv::headless::CaptureWindow(floating);
  Integer differing = 0;
  for (Integer y = 0; y < dockedBefore.Height(); ++y)
    for (Integer x = 0; x < dockedBefore.Width(); ++x) differing += dockedBefore.Pixel(x, y) != dockedAfter.Pixel(x, y);
  for (Integer y = 0; y < floatingBefore.Height(); ++y)
    for (Integer x = 0; x < floatingBefore.Width(); ++x)
      differing += floatingBefore.Pixel(x, y) != floatingAfter.Pixel(x, y);
  EXPECT_EQ(differing, 0);
}

}  // namespace
