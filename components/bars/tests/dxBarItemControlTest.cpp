// The item control base on a shown toolbar: what the item's change notices do to the control and
// its window (a repaint of the control alone, or a new layout of the bar with new controls), the
// questions the window asks of a control, and what a control lets go of when it is freed (the
// manager's hint, the fader, its accessibility helper).

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "components/bars/dxBar.h"
#include "components/bars/dxBarAccessibility.h"
#include "components/bars/tests/BarManagerFixture.h"
#include "components/foundation/dxFading.h"
#include "platform/controls/ActnList.h"
#include "platform/controls/Forms.h"
#include "platform/controls/tests/support/HeadlessFormTest.h"
#include "platform/drawing/Gdi.h"
#include "platform/drawing/Surface.h"
#include "platform/windowing/Headless.h"
#include "platform/windowing/User.h"

namespace {

// A button whose controls count how often bar windows make them (a window lays itself out again
// with new controls) and how often they are told of changes.
class TNoticeButton : public TdxBarButton {
  ORV_CLASS(TNoticeButton, TdxBarButton)
 public:
  explicit TNoticeButton(TComponent* owner) : TdxBarButton(owner) {}
};
class TNoticeButtonControl : public TdxBarButtonControl {
  ORV_CLASS(TNoticeButtonControl, TdxBarButtonControl)
 public:
  static inline int Made = 0;
  static inline int Fades = 0;
  static inline bool Fading = false;
  explicit TNoticeButtonControl(TdxBarItemLink* link) : TdxBarButtonControl(link) { ++Made; }
  Boolean CanFade() override { return Fading; }
  void GetFadingBitmaps(TBitmap*& normal, TBitmap*& hot, Integer&, Integer&, Integer&, Integer&) override {
    ++Fades;
    const TRect r = GetItemRect();
    normal = new TBitmap();
    normal->SetSize(r.Width(), r.Height());
    hot = new TBitmap();
    hot->SetSize(r.Width(), r.Height());
  }
};

class ItemControlTest : public BarFormTest {
 protected:
  ItemControlTest() : BarFormTest({100, 100, 320, 120}) {}

  void SetUp() override {
    BarFormTest::SetUp();
    RegisterBarItem(TNoticeButton::StaticClass(), TNoticeButtonControl::StaticClass(), false);
    Manager->BeginUpdate();
    Bar = Manager->AddToolbar(false);
    Bar->SetCaption("Tools");
    Open = AddButton("Open", "Open a chart|Opens a chart of towns");
    Save = AddButton("Save", "Save");
    Bar->SetOneOnRow(true);
    Bar->SetDockingStyle(dsTop);
    Manager->EndUpdate();
    Show();
    TNoticeButtonControl::Made = 0;
    TNoticeButtonControl::Fades = 0;
    TNoticeButtonControl::Fading = false;
  }
  void TearDown() override {
    Form.reset();
    TdxBarItemList* list = GetBarItemClassList();
    for (Integer i = list->GetCount() - 1; i >= 0; --i)
      if (list->GetItemClass(i) == TNoticeButton::StaticClass()) list->DeleteRecord(i);
    BarFormTest::TearDown();
  }

  TNoticeButton* AddButton(const AnsiString& caption, const AnsiString& hint) {
    auto* button = new TNoticeButton(Form.get());
    button->SetParentComponent(Manager);
    button->SetCaption(caption);
    button->SetHint(hint);
    Bar->GetLinks()->AddItem(button);
    return button;
  }

  TdxBarControl* Window() const { return dynamic_cast<TdxBarControl*>(Bar->GetControl()); }
  TdxBarItemLink* LinkOf(TdxBarItem* item) const {
    for (Integer i = 0; i < Bar->GetLinks()->GetCount(); ++i)
      if (Bar->GetLinks()->GetItem(i)->GetItem() == item) return Bar->GetLinks()->GetItem(i);
    return nullptr;
  }
  TdxBarItemControl* ControlOf(TdxBarItem* item) const { return LinkOf(item)->GetControl(); }
  void MoveTo(TdxBarItem* item) {
    const TRect r = LinkOf(item)->GetItemRect();
    POINT p{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
    ClientToScreen(Window()->GetHandle(), &p);
    orv::headless::MouseMove(p.X, p.Y);
    Run();
  }
  // The part of the window waiting to be painted (empty when nothing is).
  TRect Pending() const {
    RECT r{};
    GetUpdateRect(Window()->GetHandle(), &r, FALSE);
    return TRect{r.Left, r.Top, r.Right, r.Bottom};
  }
  // Paints what waits, so that the next change starts from a window with nothing pending.
  void Settle() {
    Run();
    UpdateWindow(Window()->GetHandle());
    const TRect pending = Pending();
    ASSERT_TRUE(pending.Right <= pending.Left || pending.Bottom <= pending.Top);
    TNoticeButtonControl::Made = 0;
  }

  TdxBar* Bar = nullptr;
  TNoticeButton* Open = nullptr;
  TNoticeButton* Save = nullptr;
};

// ---- What a control lets go of when it goes

// A screen point taken to a link's own coordinates: from the top-left corner of its item in the
// bar window, wherever the window stands.
// The group start of a hidden link moves on to the next shown link, but not to one that the rest
// of the row places centred or at its right end.
TEST_F(ItemControlTest, AHiddenLinksGroupStartSkipsALastControlCentredOrRightInTheRestSpace) {
  TNoticeButton* exit = AddButton("Exit", "Exit");
  Bar->SetUseRestSpace(true);
  TdxBarItemLink* save = LinkOf(Save);
  save->SetBeginGroup(true);
  save->SetVisible(false);
  const struct {
    TdxBarItemAlign Align;
    bool BeginsGroup;
  } cases[] = {{iaLeft, true}, {iaCenter, false}, {iaRight, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.Align));
    exit->SetAlign(c.Align);
    Run();
    ASSERT_NE(ControlOf(exit), nullptr);
    ASSERT_EQ(ControlOf(exit)->GetAlign(), c.Align);
    EXPECT_EQ(LinkOf(exit)->GetBeginGroup(), c.BeginsGroup);
  }
}

// The manager hears of a link being deleted before anything of it goes: its control still shows
// it and it still names its item.
TEST_F(ItemControlTest, TheManagerHearsOfADeletedLinkWhileItsControlStillShowsIt) {
  struct TDeletions : TObject {
    Integer Calls = 0;
    Boolean HadControl = false;
    TdxBarItem* Item = nullptr;
    void Deleted(TdxBarManager*, TdxBarItemLink* link) {
      ++Calls;
      HadControl = link->GetControl() != nullptr;
      Item = link->GetItem();
    }
  } deletions;
  Manager->SetOnItemLinkDelete(TdxBarItemLinkEvent(&deletions, &TDeletions::Deleted));
  ASSERT_NE(ControlOf(Save), nullptr);
  LinkOf(Save)->Free();
  Run();
  EXPECT_EQ(deletions.Calls, 1);
  EXPECT_TRUE(deletions.HadControl);
  EXPECT_EQ(deletions.Item, Save);
  Manager->SetOnItemLinkDelete(TdxBarItemLinkEvent());
}

TEST_F(ItemControlTest, AScreenPointIsTakenToTheLinksItemCoordinates) {
  TdxBarItemLink* save = LinkOf(Save);
  const TRect r = save->GetItemRect();
  ASSERT_GT(r.Left, 0);
  POINT corner{r.Left, r.Top};
  ClientToScreen(Window()->GetHandle(), &corner);
  EXPECT_EQ(save->ScreenToItem(TPoint{corner.X + 3, corner.Y + 4}), (TPoint{3, 4}));
  EXPECT_EQ(save->ScreenToItem(TPoint{corner.X - 2, corner.Y}), (TPoint{-2, 0}));
}

TEST_F(ItemControlTest, AControlFreedWhileItsHintWaitsLeavesTheManagerNothingToAsk) {
  MoveTo(Open);
  ASSERT_EQ(Window()->GetSelectedItemControl(), ControlOf(Open));
  const TdxBarHintServices& hints = BarHintServices();
  ASSERT_NE(hints.IsHintWindowVisible, nullptr);
  ASSERT_FALSE(hints.IsHintWindowVisible());
  // The hint is due in a second; the control goes before that.
  ControlOf(Open)->Free();
  orv::headless::AdvanceTime(1000);
  Run();
  EXPECT_FALSE(hints.IsHintWindowVisible());

  // Freed while its hint shows: the hint is not asked of it again when the next one is due.
  Window()->Repaint();
  Run();
  MoveTo(Save);
  MoveTo(Open);
  orv::headless::AdvanceTime(1000);
  Run();
  ASSERT_TRUE(hints.IsHintWindowVisible());
  ControlOf(Open)->Free();
  Manager->ShowHintNow();
  EXPECT_FALSE(hints.IsHintWindowVisible());
}

TEST_F(ItemControlTest, AFreedControlsAccessibilityHelperGoesWithIt) {
  TdxBarItemControl* open = ControlOf(Open);
  TdxBarAccessibilityHelper* helper = GetBarAccessibilityHelper(open);
  ASSERT_NE(helper, nullptr);
  TcxObjectLink* alive = CreateObjectLink(helper);
  // The keyboard navigation holds it as its selection.
  helper->MakeSelected(false);
  open->Free();
  EXPECT_EQ(alive->Ref, nullptr);
  ReleaseObjectLink(alive);
  // The window's helper goes on answering for the controls still shown.
  TdxBarAccessibilityHelper* save = GetBarAccessibilityHelper(ControlOf(Save));
  ASSERT_NE(save, nullptr);
  EXPECT_EQ(static_cast<TdxBarItemControlAccessibilityHelper*>(save)->GetItemControl(), ControlOf(Save));
}

TEST_F(ItemControlTest, AControlFadesInAndOutOnlyWhenItCanAndAFreedOneStopsFading) {
  SystemParametersInfo(SPI_SETMENUANIMATION, 0, reinterpret_cast<void*>(1), 0);
  TdxFader* fader = GetGlobalFader();
  ASSERT_TRUE(fader->CanAnimate());
  // A control that cannot fade just changes its look.
  MoveTo(Open);
  EXPECT_EQ(fader->FindElement(ControlOf(Open)), nullptr);
  EXPECT_EQ(TNoticeButtonControl::Fades, 0);

  // Now the control left fades out and the one entered fades in.
  TNoticeButtonControl::Fading = true;
  MoveTo(Save);
  TdxBarItemControl* open = ControlOf(Open);
  TdxBarItemControl* save = ControlOf(Save);
  ASSERT_NE(fader->FindElement(save), nullptr);
  EXPECT_EQ(fader->FindElement(save)->GetState(), dxFadingIn);
  ASSERT_NE(fader->FindElement(open), nullptr);
  EXPECT_EQ(fader->FindElement(open)->GetState(), dxFadingOut);
  EXPECT_EQ(TNoticeButtonControl::Fades, 2);
  // Moving within the control changes nothing; leaving it turns the fade round.
  const TRect r = LinkOf(Save)->GetItemRect();
  save->MouseMove(r.Left + 1, r.Top + 1);
  EXPECT_EQ(TNoticeButtonControl::Fades, 2);
  save->MouseLeave();
  ASSERT_NE(fader->FindElement(save), nullptr);
  EXPECT_EQ(fader->FindElement(save)->GetState(), dxFadingOut);

  // Freed while fading: the fade ends with it and the fader's ticks reach nothing freed.
  save->Free();
  EXPECT_EQ(fader->FindElement(save), nullptr);
  EXPECT_EQ(fader->GetList()->GetCount(), 1);
  orv::headless::AdvanceTime(500);
  Run();
  EXPECT_EQ(fader->GetList()->GetCount(), 0);
}

// ---- Change notices from the item

class ItemControlNoticeTest : public ItemControlTest {
 protected:
  // Runs the change and tells whether the window made its controls anew (a new layout of the
  // bar) and which part of it waits to be painted.
  template <typename F>
  bool Relaid(F change, TRect* pending = nullptr) {
    Settle();
    TcxObjectLink* open = CreateObjectLink(ControlOf(Open));
    change();
    const bool relaid = open->Ref == nullptr;
    ReleaseObjectLink(open);
    if (pending) *pending = Pending();
    return relaid;
  }
};

TEST_F(ItemControlNoticeTest, ChangesThatMoveTheLayoutMakeTheControlsAnew) {
  struct TCase {
    const char* Name;
    std::function<void()> Change;
  };
  const TCase cases[] = {
      {"caption", [&] { Open->SetCaption("Open a chart"); }},
      {"begin group", [&] { LinkOf(Save)->SetBeginGroup(true); }},
      {"paint style", [&] { Open->SetPaintStyle(psCaptionGlyph); }},
      {"width", [&] { Open->SetWidth(80); }},
      {"link's own caption", [&] { LinkOf(Open)->SetUserCaption("Chart"); }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_TRUE(Relaid(c.Change));
  }
  EXPECT_EQ(LinkOf(Open)->GetControl()->GetDrawParams()->Caption, "Chart");
}

// A link's own caption, glyph width or paint style changed again while the link already has
// its own shows the new value: the bar lays the control out anew.
TEST_F(ItemControlNoticeTest, ALinksOwnValueChangedAgainShowsTheNewValue) {
  LinkOf(Open)->SetUserCaption("Chart");
  LinkOf(Open)->SetUserWidth(70);
  Run();
  ASSERT_EQ(ControlOf(Open)->GetDrawParams()->Caption, "Chart");
  EXPECT_TRUE(Relaid([&] { LinkOf(Open)->SetUserCaption("Map of towns"); }));
  EXPECT_EQ(ControlOf(Open)->GetDrawParams()->Caption, "Map of towns");
  EXPECT_TRUE(Relaid([&] { LinkOf(Open)->SetUserWidth(90); }));
  EXPECT_EQ(LinkOf(Open)->GetWidth(), 90);
}

TEST_F(ItemControlNoticeTest, ALinkWithItsOwnValueIgnoresTheItemsChange) {
  LinkOf(Open)->SetUserCaption("Chart");
  LinkOf(Open)->SetUserPaintStyle(psCaptionGlyph);
  TRect pending;
  EXPECT_FALSE(Relaid([&] { Open->SetCaption("Open a chart"); }, &pending));
  EXPECT_TRUE(pending.Right <= pending.Left);
  EXPECT_FALSE(Relaid([&] { Open->SetPaintStyle(psCaption); }, &pending));
  EXPECT_TRUE(pending.Right <= pending.Left);
  // A link with its own glyph: the item's glyph coming or changing is not its business.
  orv::test::Owned<TBitmap> own(new TBitmap()), red(new TBitmap()), blue(new TBitmap());
  for (auto [bitmap, color] : {std::pair{own.get(), clGreen}, {red.get(), clRed}, {blue.get(), clBlue}}) {
    bitmap->SetSize(16, 16);
    bitmap->GetCanvas()->GetBrush()->SetColor(color);
    bitmap->GetCanvas()->FillRect(Rect(0, 0, 16, 16));
  }
  LinkOf(Open)->SetUserGlyph(own.get());
  Run();
  EXPECT_FALSE(Relaid([&] { Open->SetGlyph(red.get()); }, &pending));
  EXPECT_TRUE(pending.Right <= pending.Left);
  EXPECT_FALSE(Relaid([&] { Open->SetGlyph(blue.get()); }, &pending));
  EXPECT_TRUE(pending.Right <= pending.Left);
}

TEST_F(ItemControlNoticeTest, ACaptionFillingTheRestOfTheRowRepaintsOnlyItsControl) {
  Bar->SetUseRestSpace(true);
  Save->SetAlign(iaClient);
  Run();
  ASSERT_EQ(ControlOf(Save)->GetAlign(), iaClient);
  const TRect save = LinkOf(Save)->GetItemRect();
  TcxObjectLink* control = CreateObjectLink(ControlOf(Save));
  TRect pending;
  EXPECT_FALSE(Relaid([&] { Save->SetCaption("Save the chart"); }, &pending));
  EXPECT_NE(control->Ref, nullptr);
  ReleaseObjectLink(control);
  EXPECT_EQ(pending, save);
  EXPECT_EQ(LinkOf(Save)->GetItemRect(), save);
  // The other controls lay the row out again.
  EXPECT_TRUE(Relaid([&] { Open->SetCaption("Open a chart"); }));
}

TEST_F(ItemControlNoticeTest, ALargeGlyphMattersOnlyToAControlShowingTheLargeImage) {
  auto* large = new TdxBarLargeButton(Form.get());
  large->SetParentComponent(Manager);
  large->SetCaption("Chart");
  Bar->GetLinks()->AddItem(large);
  Run();
  TdxBarItemControl* control = LinkOf(large)->GetControl();
  ASSERT_EQ(control->GetSizeMode(), smLarge);
  auto* glyph = new TBitmap();
  glyph->SetSize(24, 24);
  // A small button does not show its large glyph: nothing to paint.
  TRect pending;
  EXPECT_FALSE(Relaid([&] { Open->SetLargeGlyph(glyph); }, &pending));
  EXPECT_TRUE(pending.Right <= pending.Left);
  // A large button on a toolbar takes a new size.
  EXPECT_TRUE(Relaid([&] { large->SetLargeGlyph(glyph); }));
  glyph->Free();
}

// A glyph change lays the bar out again only when the control's size can change: the icon comes
// or goes. Another picture in the same cell repaints the control alone.
TEST_F(ItemControlNoticeTest, AGlyphChangeLaysTheBarOutOnlyWhenTheIconComesOrGoes) {
  auto picture = [](TColor color) {
    auto* glyph = new TBitmap();
    glyph->SetSize(16, 16);
    // The bottom-left pixel's colour is the transparent one.
    glyph->GetCanvas()->GetBrush()->SetColor(clFuchsia);
    glyph->GetCanvas()->FillRect(Rect(0, 0, 16, 16));
    glyph->GetCanvas()->GetBrush()->SetColor(color);
    glyph->GetCanvas()->FillRect(Rect(4, 4, 12, 12));
    return glyph;
  };
  orv::test::Owned<TBitmap> red(picture(clRed)), blue(picture(clBlue)), none(new TBitmap());
  // Without an image the toolbar button shows its caption; with one, its icon.
  EXPECT_TRUE(Relaid([&] { Open->SetGlyph(red.get()); }));
  ASSERT_TRUE(ControlOf(Open)->GetDrawParams()->Content & ceIcon);
  TRect pending;
  EXPECT_FALSE(Relaid([&] { Open->SetGlyph(blue.get()); }, &pending));
  EXPECT_EQ(pending, LinkOf(Open)->GetItemRect());
  // The new picture is drawn, not the one cached before.
  Settle();
  const orv::TSurface surface = orv::headless::CaptureClient(Window()->GetHandle());
  const TRect r = LinkOf(Open)->GetItemRect();
  EXPECT_EQ(orv::PixelToColor(surface.Pixel((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2)),
            std::uint32_t(ColorToRGB(clBlue)));
  EXPECT_TRUE(Relaid([&] { Open->SetGlyph(none.get()); }));
  EXPECT_FALSE(ControlOf(Open)->GetDrawParams()->Content & ceIcon);
}

// A new hot image of a large button changes nothing in the layout when the button has its own
// width and height; otherwise the bar lays out again.
TEST_F(ItemControlNoticeTest, AHotGlyphRepaintsOnlyALargeButtonOfFixedSize) {
  auto* large = new TdxBarLargeButton(Form.get());
  large->SetParentComponent(Manager);
  large->SetCaption("Chart");
  Bar->GetLinks()->AddItem(large);
  Run();
  orv::test::Owned<TBitmap> glyph(new TBitmap());
  glyph->SetSize(24, 24);
  EXPECT_TRUE(Relaid([&] { large->SetHotGlyph(glyph.get()); }));
  large->SetWidth(60);
  large->SetHeight(50);
  Run();
  glyph->SetSize(28, 28);
  TRect pending;
  EXPECT_FALSE(Relaid([&] { large->SetHotGlyph(glyph.get()); }, &pending));
  EXPECT_EQ(pending, LinkOf(large)->GetItemRect());
  EXPECT_EQ(pending.Width(), 60);
}

TEST_F(ItemControlNoticeTest, APressedControlIsRepaintedWhenItIsReleased) {
  TdxBarItemControl* open = ControlOf(Open);
  Settle();
  open->SetPressed(true);
  TRect pending = Pending();
  EXPECT_TRUE(pending.Right <= pending.Left);
  open->SetPressed(false);
  EXPECT_EQ(Pending(), LinkOf(Open)->GetItemRect());
  EXPECT_FALSE(open->GetPressed());
}

// A change that only asks the item's controls to repaint leaves alone the control the keyboard
// stands on in an active bar: the others repaint, that one does not.
TEST_F(ItemControlNoticeTest, AnItemsRepaintSkipsTheSelectedControlOfAnActiveBar) {
  Open->SetButtonStyle(bsChecked);
  Save->SetButtonStyle(bsChecked);
  Bar->SetIsMainMenu(true);
  Run();
  orv::headless::PressKey(VK_F10);
  Run();
  TdxBarControl* window = Window();
  ASSERT_TRUE(window->IsActive());
  ASSERT_EQ(window->GetSelectedItemControl(), ControlOf(Open));
  TRect pending;
  EXPECT_FALSE(Relaid([&] { Open->SetDown(true); }, &pending));
  EXPECT_TRUE(Open->GetDown());
  EXPECT_TRUE(pending.Right <= pending.Left || pending.Bottom <= pending.Top) << "the selected control was repainted";
  EXPECT_FALSE(Relaid([&] { Save->SetDown(true); }, &pending));
  EXPECT_EQ(pending, LinkOf(Save)->GetItemRect());
  // Out of the active bar the control repaints again.
  orv::headless::PressKey(VK_ESCAPE);
  Run();
  ASSERT_FALSE(window->IsActive());
  EXPECT_FALSE(Relaid([&] { Open->SetDown(false); }, &pending));
  EXPECT_EQ(pending, LinkOf(Open)->GetItemRect());
}

// An item freed while it stands twice on each of three shown toolbars takes its links in one
// update: each toolbar makes its controls anew once, not once per link.
TEST_F(ItemControlNoticeTest, AnItemFreedFromThreeToolbarsLaysEachOutOnce) {
  Manager->BeginUpdate();
  std::vector<TdxBar*> bars{Bar};
  for (const char* caption : {"Second", "Third"}) {
    TdxBar* bar = Manager->AddToolbar(false);
    bar->SetCaption(caption);
    bar->GetLinks()->AddItem(Save);
    bar->SetDockingStyle(dsTop);
    bar->SetVisible(true);
    bars.push_back(bar);
  }
  auto* gone = new TdxBarButton(Form.get());
  gone->SetParentComponent(Manager);
  gone->SetCaption("Gone");
  for (TdxBar* bar : bars) {
    bar->GetLinks()->AddItem(gone);
    bar->GetLinks()->AddItem(gone);
  }
  Manager->EndUpdate();
  Run();
  for (TdxBar* bar : bars) ASSERT_NE(bar->GetControl(), nullptr);
  Settle();
  gone->Free();
  Run();
  // Each toolbar's notice button (Save, and Open on the first) was made anew once.
  EXPECT_EQ(TNoticeButtonControl::Made, 4);
  for (TdxBar* bar : bars) EXPECT_EQ(bar->GetLinks()->GetCount(), bar == Bar ? 2 : 1);
}

// ---- Questions and the press in an active toolbar

TEST_F(ItemControlTest, APressInAnActiveToolbarSelectsTheControlAndEndsThePressedDownMode) {
  TdxBarControl* window = Window();
  TdxBarItemControl* save = ControlOf(Save);
  window->SetPressedDownMode(true);
  Boolean handled = false;
  save->ClickInActiveBar(false, handled);
  EXPECT_FALSE(handled);
  EXPECT_FALSE(window->GetPressedDownMode());
  EXPECT_EQ(window->GetSelectedItemControl(), save);

  EXPECT_TRUE(save->CanDeactivateFor(Manager));
  EXPECT_TRUE(save->CanDeactivateFor(nullptr));
  EXPECT_FALSE(save->IsQuickControlButton());
}

TEST_F(ItemControlTest, OnlyAToolbarControlWithHintTextCanShowAHint) {
  EXPECT_TRUE(ControlOf(Open)->CanShowHint());
  Save->SetHint("");
  EXPECT_FALSE(ControlOf(Save)->CanShowHint());
}

// An action whose hint handler hides or rewrites the hint of the items bound to it.
struct THintHandler {
  bool Show = true;
  AnsiString Text;
  void Hint(AnsiString& hint, bool& canShow) {
    if (!Text.empty()) hint = Text;
    canShow = Show;
  }
};

TEST_F(ItemControlTest, TheActionsHintHandlerRewritesOrStopsTheItemsHint) {
  auto* action = new TAction(Form.get());
  action->SetHint("Save the chart|Writes the chart to its file");
  action->SetShortCut(ShortCut('S', false, true, false));
  Save->SetAction(action);
  THintHandler handler;
  action->SetOnHint(THintEvent(&handler, &THintHandler::Hint));
  TdxBarItemControl* save = ControlOf(Save);
  Window()->SetSelectedItemControl(save);
  struct TCase {
    bool Show;
    const char* Text;
    const char* Hint;
    const char* ShortCut;
  };
  const TCase cases[] = {
      {true, "", "Save the chart", " (Ctrl+S)"},
      {true, "Save it", "Save it", " (Ctrl+S)"},
      {false, "", "", ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Hint);
    handler.Show = c.Show;
    handler.Text = c.Text;
    AnsiString hint, shortCut;
    Boolean enabled = false;
    save->GetHintInfo(hint, shortCut, enabled);
    EXPECT_EQ(hint, c.Hint);
    EXPECT_EQ(shortCut, c.ShortCut);
  }
  // A vetoed hint does not show when it is due.
  Manager->ShowHintNow();
  EXPECT_FALSE(BarHintServices().IsHintWindowVisible && BarHintServices().IsHintWindowVisible());
}

// ---- The item style's font

TEST_F(ItemControlTest, AStyleFontSizesTheControlAndIsTakenOutOfTheCanvasAgain) {
  TcxCanvas* canvas = Window()->GetBarControlCanvas();
  const LOGFONT windowFont = canvas->GetFontInfo();
  const Integer plainWidth = LinkOf(Open)->GetItemRect().Width();
  const Integer plainText = ControlOf(Open)->GetTextSize();
  auto* style = new TcxStyle(Form.get());
  auto* font = new TFont();
  font->SetName(orv::kTestFontFace);
  font->SetHeight(-22);
  style->SetFont(font);
  font->Free();
  Open->SetStyle(style);
  Window()->Repaint();
  Run();
  UpdateWindow(Window()->GetHandle());

  TdxBarItemControl* open = ControlOf(Open);
  canvas->SetFont(style->GetFont()->GetLogFont());
  const Integer styleText = Manager->GetPainter()->CalcTextHeight(canvas);
  const Integer styleCaption = canvas->TextWidth("Open");
  canvas->SetFont(windowFont);
  const Integer plainCaption = canvas->TextWidth("Open");
  EXPECT_EQ(open->GetTextSize(), styleText);
  EXPECT_GT(styleText, plainText);
  EXPECT_EQ(LinkOf(Open)->GetItemRect().Width() - plainWidth, styleCaption - plainCaption);
  // The other control keeps the window's font, and measuring and painting put it back.
  EXPECT_EQ(ControlOf(Save)->GetTextSize(), Window()->GetTextSize());
  EXPECT_EQ(canvas->GetFontInfo().lfHeight, windowFont.lfHeight);
}

}  // namespace
