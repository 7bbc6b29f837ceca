// The tab control: its model (tabs, visible list, selection and events), the painter choice,
// the layout in every tab position, scrolling and navigator buttons, multi-line rows, hit tests
// and the mouse and keyboard.
#include <algorithm>
#include <functional>
#include <map>
#include <vector>

#include "components/foundation/cxGeometry.h"
#include "components/pagecontrol/cxPCConsts.h"
#include "components/pagecontrol/tests/PCFixture.h"
#include "platform/forms/Filer.h"
#include "platform/forms/Published.h"

using namespace pc_test;

namespace {

std::string ErrorText(const std::function<void()>& f) {
  try {
    f();
  } catch (const EdxException& e) {
    return e.GetMessage();
  }
  return "(no error)";
}

std::vector<Integer> RowSizes(TcxCustomTabControl* c) {
  std::map<Integer, Integer> rows;
  for (Integer i = 0; i < c->GetVisibleTabList()->GetCount(); ++i) ++rows[c->GetTabs()->GetVisibleTab(i)->GetRow()];
  std::vector<Integer> result;
  for (const auto& [row, count] : rows) result.push_back(count);
  return result;
}

}  // namespace

TEST_F(PCTest, NewControlDefaultsAndStyleChoice) {
  auto* c = Add(0, 0, 289, 193);
  c->SetBounds(0, 0, 289, 193);
  EXPECT_EQ(c->GetTabIndex(), -1);
  EXPECT_EQ(c->GetStyle(), 0);
  ASSERT_NE(c->GetPainter(), nullptr);
  auto* fresh = new TcxTabControl(Form.get());
  EXPECT_EQ(fresh->GetWidth(), 289);
  EXPECT_EQ(fresh->GetHeight(), 193);
  EXPECT_EQ(fresh->GetOptions(), cxPCDefaultOptions);

  // Style 0 follows the look and feel.
  const std::pair<TcxLookAndFeelKind, TcxPCStyleID> kinds[] = {
      {lfFlat, 7}, {lfOffice11, 8}, {lfUltraFlat, 6}, {lfStandard, 1}};
  for (const auto& [kind, id] : kinds) {
    c->GetLookAndFeel()->SetKind(kind);
    EXPECT_EQ(c->GetPainter()->GetStyleID(), id) << kind;
    EXPECT_EQ(c->GetStyle(), 0);
  }
  // An id without a painter is ignored; 0 brings the look and feel's style back.
  c->SetStyle(8);
  EXPECT_EQ(c->GetStyle(), 8);
  c->SetStyle(4);
  EXPECT_EQ(c->GetStyle(), 8);
  EXPECT_EQ(c->GetPainter()->GetStyleID(), 8);
  c->SetStyle(0);
  EXPECT_EQ(c->GetStyle(), 0);
  EXPECT_EQ(c->GetPainter()->GetStyleID(), 1);
  // OneNote cannot rotate: choosing it switches Rotate off, and turning it on raises.
  c->SetRotate(true);
  c->SetStyle(10);
  EXPECT_FALSE(c->GetRotate());
  EXPECT_EQ(ErrorText([&] { c->SetRotate(true); }), "OneNote style does not support rotation of tabs");
}

TEST_F(PCTest, PaintersFactoryRegistry) {
  TcxPCPaintersFactory* factory = PaintersFactory();
  ASSERT_NE(factory, nullptr);
  EXPECT_EQ(factory->GetCount(), 9);
  RegisterPCPainterClass(TcxPCTabsPainter::StaticClass());
  EXPECT_EQ(factory->GetCount(), 9);
  EXPECT_EQ(factory->FindPainterClassByStyleID(4).Get(), nullptr);
  EXPECT_EQ(factory->FindPainterClassByStyleID(10).Get(), TcxPCOneNotePainter::StaticClass());
  EXPECT_EQ(ErrorText([&] { factory->GetPainterInstance(nullptr, nullptr); }),
            "TcxPCPaintersFactory.GetPainterInstance: PCPainterClass is nil");
  // Unregistering every class frees the factory; a later registration makes a new one.
  std::vector<TcxPCPainterClass> classes;
  for (Integer i = 0; i < factory->GetCount(); ++i) classes.push_back(factory->GetPainterClass(i));
  for (const auto& cls : classes) UnregisterPCPainterClass(cls);
  EXPECT_EQ(PaintersFactory(), nullptr);
  for (const auto& cls : classes) RegisterPCPainterClass(cls);
  ASSERT_NE(PaintersFactory(), nullptr);
  EXPECT_EQ(PaintersFactory()->GetCount(), 9);
  Owned<TcxLookAndFeel> lookAndFeel(new TcxLookAndFeel(nullptr));
  lookAndFeel->SetNativeStyle(true);
  EXPECT_EQ(PaintersFactory()->GetDefaultStyleID(lookAndFeel.get()), 7);  // the last default: Flat
}

TEST_F(PCTest, TabsListIndexesAndErrors) {
  auto* c = Add(0, 0, 289, 193);
  TEventLog log;
  c->SetOnChange(TNotifyEvent(&log, &TEventLog::Change));
  AddTabs(c, {"One"});
  EXPECT_EQ(c->GetTabIndex(), 0);  // the first tab is selected without events
  AddTabs(c, {"Two", "Three"});
  EXPECT_EQ(c->GetTabIndex(), 0);
  EXPECT_EQ(log.Changes, 0);
  TcxTabs* tabs = c->GetTabs();
  EXPECT_EQ(tabs->GetTab(2)->GetStoredImageIndex(), 2);
  tabs->Insert(0, "Zero");
  EXPECT_EQ(tabs->GetTab(3)->GetIndex(), 3);
  EXPECT_EQ(tabs->GetTab(3)->GetStoredImageIndex(), 2);
  EXPECT_TRUE(tabs->GetTab(3)->IsImageIndexStored());
  EXPECT_EQ(tabs->GetTab(3)->GetImageIndex(), -1);  // no images: no image applies
  EXPECT_EQ(ErrorText([&] { tabs->Get(4); }), "TcxTabs.Get: Tab's index (4) out of bounds");
  EXPECT_EQ(ErrorText([&] { tabs->Insert(6, "x"); }), "TcxTabs.Insert: Tab's index (6) out of bounds");
  EXPECT_EQ(ErrorText([&] { tabs->GetVisibleTab(4); }),
            "TcxTabs.GetVisibleTab: TabVisibleIndex (4) must be between 0 and 3");
  EXPECT_EQ(tabs->GetCount(), 4);
  tabs->Delete(0);
  EXPECT_EQ(tabs->Get(0), "One");
  EXPECT_EQ(tabs->GetTab(2)->GetIndex(), 2);
  tabs->Move(2, 0);
  EXPECT_EQ(tabs->Get(0), "Three");
  EXPECT_EQ(c->GetVisibleTabList()->GetCount(), 3);

  // The visible list follows Visible; its errors name the range.
  tabs->GetTab(1)->SetVisible(false);
  EXPECT_EQ(c->GetVisibleTabList()->GetCount(), 2);
  EXPECT_EQ(c->GetVisibleTabList()->IndexOf(2), 1);
  EXPECT_EQ(ErrorText([&] { c->GetVisibleTabList()->GetTab(2); }),
            "TcxVisibleTabList.GetTab: TabVisibleIndex (2) must be between 0 and 1");
  tabs->Clear();
  EXPECT_EQ(ErrorText([&] { c->GetVisibleTabList()->GetTab(0); }),
            "TcxVisibleTabList.GetTab: There are no visible tabs");
  EXPECT_EQ(ErrorText([&] { c->CalculateTabNormalSizes(); }),
            "TcxCustomTabControl.CalculateTabNormalSizes: Tabs.Count = 0");
}

// A tab's published properties, set by name as a program or an inspector does: Visible hides
// it, and ImageIndex is stored only where it differs from the tab's place.
TEST_F(PCTest, TabsPublishTheirPropertiesByName) {
  auto* c = Add(0, 0, 289, 193);
  AddTabs(c, {"One", "Two", "Three"});
  TcxTab* tab = c->GetTabs()->GetTab(2);
  for (const char* name : {"Caption", "Color", "Enabled", "Highlighted", "ImageIndex", "Selected", "Visible"}) {
    orv::BoundProperty bound;
    EXPECT_TRUE(orv::FindProperty(orv::Instance::Of(tab), name, bound)) << name << " is not published";
  }
  orv::BoundProperty visible, caption, image, color;
  ASSERT_TRUE(orv::FindProperty(orv::Instance::Of(tab), "Visible", visible));
  ASSERT_TRUE(orv::FindProperty(orv::Instance::Of(tab), "Caption", caption));
  ASSERT_TRUE(orv::FindProperty(orv::Instance::Of(tab), "ImageIndex", image));
  ASSERT_TRUE(orv::FindProperty(orv::Instance::Of(tab), "Color", color));
  visible.Info->SetValue(visible.Self, orv::FormValue::Bool(false));
  EXPECT_FALSE(tab->GetVisible());
  EXPECT_EQ(c->GetVisibleTabList()->GetCount(), 2);
  caption.Info->SetValue(caption.Self, orv::FormValue::Str("Drei"));
  EXPECT_EQ(c->GetTabs()->Get(2), "Drei");
  EXPECT_TRUE(color.Info->IsDefault(color.Self)) << "clDefault is the colour's default";
  EXPECT_FALSE(image.Info->IsStored(image.Self)) << "an image index equal to the tab's place";
  c->GetTabs()->Insert(0, "Zero");
  EXPECT_TRUE(image.Info->IsStored(image.Self)) << "the tab moved to 3, its image index stayed 2";
}

TEST_F(PCTest, VisibleListFindsInsertionPositions) {
  auto* c = Add(0, 0, 289, 193);
  TcxVisibleTabList* list = c->GetVisibleTabList();
  Integer position = -1;
  EXPECT_FALSE(list->Find(3, position));
  EXPECT_EQ(position, 0);
  AddTabs(c, {"a", "b", "c", "d", "e"});
  c->GetTabs()->GetTab(2)->SetVisible(false);
  EXPECT_TRUE(list->Find(3, position));
  EXPECT_EQ(position, 2);
  EXPECT_FALSE(list->Find(2, position));
  EXPECT_EQ(position, 2);
  EXPECT_FALSE(list->Find(9, position));
  EXPECT_EQ(position, 4);
}

TEST_F(PCTest, TabIndexChangesWithEvents) {
  auto* c = Add(0, 0, 289, 193);
  AddTabs(c, {"One", "Two", "Three", "Four", "Five"});
  TEventLog log;
  c->SetOnChanging(TcxTabChangingEvent(&log, &TEventLog::Changing));
  c->SetOnChange(TNotifyEvent(&log, &TEventLog::Change));
  c->SetTabIndex(5);
  c->SetTabIndex(-2);
  EXPECT_EQ(c->GetTabIndex(), 0);
  EXPECT_EQ(log.Changings, 0);
  c->SetTabIndex(2);
  EXPECT_EQ(c->GetTabIndex(), 2);
  EXPECT_EQ(c->GetMainTabVisibleIndex(), 2);
  EXPECT_EQ(log.Changings, 1);
  EXPECT_EQ(log.Changes, 1);
  log.Allow = false;
  c->SetTabIndex(3);
  EXPECT_EQ(c->GetTabIndex(), 2);
  EXPECT_EQ(log.Changes, 1);
  log.Allow = true;
  c->SetTabIndex(-1);
  EXPECT_EQ(c->GetTabIndex(), -1);
  EXPECT_EQ(c->GetMainTabVisibleIndex(), -1);
  // Locked change events are not fired.
  c->LockChangeEvents(true);
  c->SetTabIndex(1);
  c->LockChangeEvents(false);
  c->LockChangeEvents(false);
  EXPECT_EQ(c->GetTabIndex(), 1);
  EXPECT_EQ(log.Changes, 2);

  // Hiding the selected tab keeps TabIndex; the main tab moves on to the next visible tab.
  c->GetTabs()->GetTab(1)->SetVisible(false);
  EXPECT_EQ(c->GetTabIndex(), 1);
  EXPECT_EQ(c->GetMainTabVisibleIndex(), 1);
  EXPECT_EQ(c->GetTabs()->GetVisibleTab(1)->GetCaption(), "Three");
}

TEST_F(PCTest, SelectedTabsFollowTheStyle) {
  auto* c = Add(0, 0, 289, 193);
  AddTabs(c, {"One", "Two", "Three"});
  c->SetStyle(1);
  c->GetTabs()->GetTab(1)->SetSelected(true);
  EXPECT_FALSE(c->GetTabs()->GetTab(1)->GetSelected());
  c->SetStyle(2);
  c->GetTabs()->GetTab(1)->SetSelected(true);
  EXPECT_TRUE(c->GetTabs()->GetTab(1)->GetSelected());
  EXPECT_FALSE(c->GetMultiSelect());
  c->GetTabs()->GetTab(2)->SetSelected(true);
  EXPECT_TRUE(c->GetMultiSelect());
}

TEST_F(PCTest, PropertySettersKeepTheirRules) {
  auto* c = Add(0, 0, 289, 193);
  AddTabs(c, {"One"});
  c->SetImageBorder(2);
  c->SetImageBorder(-3);
  EXPECT_EQ(c->GetImageBorder(), 2);
  c->SetStyle(1);
  c->SetMaxRotatedTabWidth(10);
  EXPECT_GE(c->GetMaxRotatedTabWidth(), 42);
  c->SetMaxRotatedTabWidth(-5);
  EXPECT_EQ(c->GetMaxRotatedTabWidth(), 0);
  // Hidden tabs: the page takes the whole control and no tab answers a hit test.
  c->SetHideTabs(true);
  EXPECT_EQ(c->GetPageClientRect(), Rect(2, 2, 287, 191));
  EXPECT_EQ(c->GetTabVisibleIndexAt(10, 10), -1);
  // Not focusable: left out of the tab order.
  c->SetFocusable(false);
  EXPECT_FALSE(c->CanFocus());
}

// A tab given another's caption and state by Assign shows them at once, in a width that fits the
// new caption: a tab whose image did not change kept the old caption on screen, drew the new one
// cut to the old width once repainted, and a tab disabled so under the resting pointer stayed hot.
TEST_F(PCTest, ATabAssignedFromAnotherShowsItsNewCaptionAndState) {
  auto* c = Add(10, 10, 360, 60);
  c->SetStyle(1);
  c->SetHotTrack(true);
  AddTabs(c, {"AA", "BB", "CC", "DDDDDDDD"});
  TcxTabs* tabs = c->GetTabs();
  tabs->GetTab(1)->SetImageIndex(-1);  // as the image the source shows (no Images: none)
  tabs->GetTab(3)->SetEnabled(false);
  Show();
  const TRect r = TabRect(c, 1);
  Move(c, Center(r).X, Center(r).Y);
  ASSERT_TRUE(tabs->GetTab(1)->IsHotTrack());
  tabs->GetTab(1)->Assign(tabs->GetTab(3));
  Run();
  EXPECT_EQ(tabs->Get(1), "DDDDDDDD");
  EXPECT_FALSE(tabs->GetTab(1)->GetEnabled());
  EXPECT_EQ(tabs->GetTab(1)->GetNormalWidth(), tabs->GetTab(3)->GetNormalWidth());
  EXPECT_FALSE(tabs->GetTab(1)->IsHotTrack());
  const orv::TSurface shown = orv::headless::CaptureWindow(c->GetHandle());
  c->Invalidate();
  Run();
  const orv::TSurface repainted = orv::headless::CaptureWindow(c->GetHandle());
  int differing = 0;
  for (int y = 0; y < c->GetHeight(); ++y)
    for (int x = 0; x < c->GetWidth(); ++x) differing += shown.Pixel(x, y) != repainted.Pixel(x, y);
  EXPECT_EQ(differing, 0);
}

// Rotated captions aligned to one side (as the grid's level tabs align them) line up with the
// widest caption: a new caption for that tab moves the captions of the others, also when the tab
// keeps its width; only the renamed tab was repainted, the others' captions stayed where they
// were until something else repainted them.
TEST_F(PCTest, ARotatedCaptionThatChangesTheWidestCaptionMovesTheOthersCaptionsAtOnce) {
  for (const TAlignment alignment : {taLeftJustify, taRightJustify}) {
    SCOPED_TRACE(int(alignment));
    auto* c = Add(10, 10, 300, 200);
    c->SetStyle(1);
    c->SetTabPosition(tpLeft);
    c->SetRotate(true);
    c->SetTabCaptionAlignment(alignment);
    AddTabs(c, {"A", "B", "C"});
    Show();
    Run();
    const Integer rowThickness = c->GetRowHeight();
    c->GetTabs()->Put(0, "AB");
    Run();
    ASSERT_EQ(c->GetRowHeight(), rowThickness);  // the tabs keep the style's least width
    const orv::TSurface shown = orv::headless::CaptureWindow(c->GetHandle());
    c->Invalidate();
    Run();
    const orv::TSurface repainted = orv::headless::CaptureWindow(c->GetHandle());
    int differing = 0;
    for (int y = 0; y < c->GetHeight(); ++y)
      for (int x = 0; x < c->GetWidth(); ++x) differing += shown.Pixel(x, y) != repainted.Pixel(x, y);
    EXPECT_EQ(differing, 0);
    c->Free();
  }
}

// A tab renamed in a multi-line row that was stretched to the control's width: the row is laid out
// as a fresh layout of the same captions would lay it out, whether the new caption asks for the
// width the old one asked for or for the width the tab was stretched to.
TEST_F(PCTest, ARenamedTabInAStretchedRowLeavesTheRowAsAFreshLayoutWould) {
  auto* scratch = Add(0, 300, 2000, 60);
  scratch->SetStyle(1);
  auto ownWidth = [&](const AnsiString& caption) {
    scratch->GetTabs()->Clear();
    scratch->GetTabs()->Add(caption);
    return scratch->GetTabs()->GetTab(0)->GetNormalRect().Width();
  };
  // A caption of letters x and i whose own width is the one asked for.
  auto captionOfWidth = [&](Integer width) {
    for (int k = 1; k < 30; ++k)
      for (int m = 0; m < 6; ++m) {
        const AnsiString caption(std::string(std::size_t(k), 'x') + std::string(std::size_t(m), 'i'));
        if (ownWidth(caption) == width) return caption;
      }
    return AnsiString();
  };
  for (const bool toStretchedWidth : {false, true}) {
    SCOPED_TRACE(toStretchedWidth ? "to the stretched width" : "to the old caption's own width");
    auto* c = Add(10, 10, 220, 160);
    c->SetStyle(1);
    c->SetMultiLine(true);
    AddTabs(c, {"Alpha", "Be", "Gamma", "De", "Epsilon", "Zeta", "Eta", "Theta"});
    Show();
    ASSERT_GT(c->GetRowCount(), 1);
    TcxTab* tab = c->GetTabs()->GetTab(1);
    const Integer stretched = tab->GetNormalRect().Width();
    const Integer own = ownWidth(tab->GetCaption());
    ASSERT_GT(stretched, own) << "the row is stretched";
    const AnsiString caption = captionOfWidth(toStretchedWidth ? stretched : own);
    ASSERT_FALSE(caption.empty());
    tab->SetCaption(caption);
    Run();
    std::vector<TRect> rects;
    for (Integer i = 0; i < c->GetTabs()->GetCount(); ++i) rects.push_back(c->GetTabs()->GetTab(i)->GetNormalRect());
    const orv::TSurface shown = orv::headless::CaptureWindow(c->GetHandle());
    c->RequestLayout();
    Run();
    for (Integer i = 0; i < c->GetTabs()->GetCount(); ++i)
      EXPECT_EQ(rects[std::size_t(i)], c->GetTabs()->GetTab(i)->GetNormalRect()) << "tab " << i;
    const orv::TSurface relaid = orv::headless::CaptureWindow(c->GetHandle());
    int differing = 0;
    for (int y = 0; y < c->GetHeight(); ++y)
      for (int x = 0; x < c->GetWidth(); ++x) differing += shown.Pixel(x, y) != relaid.Pixel(x, y);
    EXPECT_EQ(differing, 0);
    c->Free();
    Run();
  }
}

// ---- Layout ----

struct TPositionCase {
  TcxTabPosition Position;
  TRect MainFull;    // tab 0, selected
  TRect SecondFull;  // tab 1
  TRect PageFrame;
};

class PCLayoutTest : public PCTest, public ::testing::WithParamInterface<TPositionCase> {};

TEST_P(PCLayoutTest, TabRectsInEveryPosition) {
  const TPositionCase& k = GetParam();
  auto* c = Add(0, 0, 289, 193);
  c->SetStyle(1);  // Tabs
  c->SetTabPosition(k.Position);
  AddTabs(c, {"One", "Two", "Three"});
  Show();
  // 18-pixel tabs (12-pixel text + 8, less 3, at least 18), 42 wide (12 + text, at least 42).
  EXPECT_EQ(c->GetTabs()->GetTabNormalHeight(), 18);
  EXPECT_EQ(c->GetTabs()->GetTab(2)->GetNormalWidth(), 42);
  EXPECT_EQ(TabRect(c, 0), k.MainFull);
  EXPECT_EQ(TabRect(c, 1), k.SecondFull);
  EXPECT_EQ(c->GetPainter()->GetPageFrameRect(), k.PageFrame);
  EXPECT_EQ(c->GetPageClientRect(), GetInflatedRect(k.PageFrame, -2, -2));
  EXPECT_TRUE(c->GetNavigatorButtons().Empty());
}

INSTANTIATE_TEST_SUITE_P(
    Positions, PCLayoutTest,
    ::testing::Values(TPositionCase{tpTop, {0, 0, 46, 21}, {44, 2, 86, 20}, {0, 20, 289, 193}},
                      TPositionCase{tpBottom, {0, 172, 46, 193}, {44, 173, 86, 191}, {0, 0, 289, 173}},
                      // Left and right strips run from the bottom up (captions read bottom to top).
                      TPositionCase{tpLeft, {0, 147, 21, 193}, {2, 107, 20, 149}, {20, 0, 289, 193}},
                      TPositionCase{tpRight, {268, 147, 289, 193}, {269, 107, 287, 149}, {0, 0, 269, 193}}));

TEST_F(PCTest, ScrollArrowsAndGoDialogButton) {
  auto* c = Add(0, 0, 200, 100);
  c->SetStyle(1);
  AddTabs(c, {"Tab0", "Tab1", "Tab2"});
  c->SetOptions(cxPCDefaultOptions + TcxPCOptions{pcoGoDialog});
  Show();
  // All fit: only the go-dialog button (always shown), 12 wide at the right.
  EXPECT_EQ(c->GetNavigatorButtons(), TcxPCNavigatorButtons{nbGoDialog});
  EXPECT_EQ(c->GetPainter()->GetGoDialogButtonBounds(), Rect(188, 0, 200, 20));
  c->SetOptions(cxPCDefaultOptions);
  EXPECT_TRUE(c->GetNavigatorButtons().Empty());

  // Too many tabs: arrows; the tabs after the row end are not shown.
  AddTabs(c, {"Tab3", "Tab4", "Tab5"});
  EXPECT_EQ(c->GetNavigatorButtons(), (TcxPCNavigatorButtons{nbTopLeft, nbBottomRight}));
  EXPECT_EQ(c->GetFirstShownTab(), 0);
  // Row: 2 .. 200 - 40 - 2 = 158 long 156: three tabs of 42 fit, the fourth is cut.
  EXPECT_EQ(c->GetLastShownTab(), 3);
  EXPECT_FALSE(c->GetLastTabFullyVisible());
  EXPECT_FALSE(c->IsTabShown(4));
  EXPECT_EQ(c->GetNavigatorButtonState(nbTopLeft), nbsDisabled);
  EXPECT_EQ(c->GetNavigatorButtonState(nbBottomRight), nbsNormal);
  TcxPCNavigatorButton button;
  ASSERT_TRUE(c->GetPainter()->GetButtonAt(165, 10, button));
  EXPECT_EQ(button, nbTopLeft);

  // Scroll to the end; the forward arrow is then disabled.
  c->ScrollOneTab(nbBottomRight);
  c->ScrollOneTab(nbBottomRight);
  c->ScrollOneTab(nbBottomRight);
  c->ScrollOneTab(nbBottomRight);
  EXPECT_EQ(c->GetFirstShownTab(), 3);
  EXPECT_TRUE(c->GetLastTabFullyVisible());
  EXPECT_EQ(c->GetLastShownTab(), 5);
  EXPECT_EQ(c->GetNavigatorButtonState(nbBottomRight), nbsDisabled);
  // Widened: the first shown tab moves back as far as the rest still fits (a row of 196
  // holds four tabs).
  c->SetWidth(240);
  EXPECT_EQ(c->GetFirstShownTab(), 2);
  EXPECT_EQ(c->GetLastShownTab(), 5);
  c->SetWidth(400);
  EXPECT_EQ(c->GetFirstShownTab(), 0);
  EXPECT_TRUE(c->GetNavigatorButtons().Empty());
  // A control too small for any tab shows none.
  c->SetWidth(30);
  EXPECT_EQ(c->GetTabVisibleIndexAt(10, 10), -1);
  EXPECT_TRUE(RectIsEmpty(c->GetNearTabsArea()));
}

// A control shrunk until no row is left forgets its scroll position: widened again, its row
// starts at the first tab.
TEST_F(PCTest, AControlShrunkBelowAnyRowStartsItsRowAtTheFirstTabAgain) {
  auto* c = Add(0, 0, 200, 100);
  c->SetStyle(1);
  AddTabs(c, {"Tab0", "Tab1", "Tab2", "Tab3", "Tab4", "Tab5"});
  Show();
  for (int i = 0; i < 3; ++i) c->ScrollOneTab(nbBottomRight);
  ASSERT_EQ(c->GetFirstShownTab(), 3);
  c->SetWidth(3);
  ASSERT_LT(c->GetTabsPositionRecord().NormalRowWidth, 1);
  EXPECT_EQ(c->GetFirstShownTab(), 0);
  // A row of 196 holds four tabs: the first four.
  c->SetWidth(240);
  EXPECT_EQ(c->GetFirstShownTab(), 0);
  EXPECT_EQ(c->GetLastShownTab(), 4);
  EXPECT_FALSE(c->GetLastTabFullyVisible());
  EXPECT_TRUE(c->IsTabShown(0));
}

// A tab hidden out of view changes what the strip shows when the tabs after it move up into the
// scrolled row, or when the rest now fits and the arrows go: the screen shows that at once, not
// tabs and arrows that are no longer where they are drawn (a click on them would hit another
// tab or nothing).
TEST_F(PCTest, HidingATabOutOfViewRepaintsWhatTheStripNowShows) {
  auto* c = Add(10, 10, 200, 60);
  c->SetStyle(1);
  // Captions of different lengths: each tab looks different from its neighbours.
  AddTabs(c, {"W", "WWWW", "WWWWWWW", "WW", "WWWWW", "WWWWWWWW", "WWW", "WWWWWW", "W", "WWWW"});
  Show();
  auto screen = [&] { return orv::headless::CaptureWindow(Form->GetHandle()); };
  auto differing = [](const orv::TSurface& a, const orv::TSurface& b) {
    int n = 0;
    for (int y = 0; y < a.Height(); ++y)
      for (int x = 0; x < a.Width(); ++x) n += a.Pixel(x, y) != b.Pixel(x, y);
    return n;
  };
  auto repaintedNow = [&] {
    for (int i = 0; i < Form->GetControlCount(); ++i) Form->GetControl(i)->Invalidate();
    Run();
    return screen();
  };
  const TRect forward = static_cast<TcxPCStandardPainter*>(c->GetPainter())->GetButtonPositions()[1].Rect;
  ASSERT_EQ(static_cast<TcxPCStandardPainter*>(c->GetPainter())->GetButtonPositions()[1].Button, nbBottomRight);
  for (int i = 0; i < 4; ++i) Click(c, Center(forward).X, Center(forward).Y);
  ASSERT_EQ(c->GetFirstShownTab(), 4);
  ASSERT_EQ(c->GetTabIndex(), 0);
  // Hidden before the row: the row now starts with the next tab.
  c->GetTabs()->GetTab(2)->SetVisible(false);
  Run();
  EXPECT_EQ(c->GetVisibleTabList()->GetTabIndex(c->GetFirstShownTab()), 5);
  orv::TSurface shown = screen();
  EXPECT_EQ(differing(shown, repaintedNow()), 0);
  // Hidden after the row until the rest fits: the arrows go.
  auto* d = Add(10, 80, 200, 60);
  d->SetStyle(1);
  AddTabs(d, {"Tab0", "Tab1", "Tab2", "Tab3", "Tab4", "Tab5", "Tab6", "Tab7"});
  Run();
  ASSERT_EQ(d->GetLastShownTab(), 3);
  ASSERT_FALSE(d->GetNavigatorButtons().Empty());
  for (int i = 7; i >= 4; --i) d->GetTabs()->GetTab(i)->SetVisible(false);
  Run();
  EXPECT_TRUE(d->GetNavigatorButtons().Empty());
  shown = screen();
  EXPECT_EQ(differing(shown, repaintedNow()), 0);
}

// The selected tab scrolled out of view and then hidden by the program hands the selection's
// look to the last visible tab, which is on show: its neighbours' look changes with it (the
// separator between two plain tabs goes), and the whole row is drawn again; only the tab itself
// was, and the separator beside it stayed on screen.
TEST_F(PCTest, HidingTheSelectedTabOutOfViewRedrawsTheRowForTheTabThatTakesItsLook) {
  auto* c = Add(10, 10, 101, 60);
  c->SetStyle(8);
  AddTabs(c, {"AAAA", "BBBB", "CCCC", "DDDD", "EEEE", "FFFF"});
  Show();
  c->SetFocus();
  c->SetTabIndex(5);
  Run();
  ASSERT_EQ(c->GetFirstShownTab(), 4);
  const TRect first = c->GetTabs()->GetVisibleTab(4)->GetVisibleRect();
  Move(c, Center(first).X, Center(first).Y);
  orv::headless::Wheel(WHEEL_DELTA);  // back by one tab: "DDDD" and "EEEE" on show
  Run();
  ASSERT_EQ(c->GetFirstShownTab(), 3);
  ASSERT_EQ(c->GetLastShownTab(), 4);
  c->GetTabs()->GetTab(5)->SetVisible(false);
  Run();
  ASSERT_EQ(c->GetFirstShownTab(), 3);
  ASSERT_TRUE(c->GetTabs()->GetTab(4)->IsMainTab());
  const orv::TSurface shown = orv::headless::CaptureWindow(c->GetHandle());
  c->Invalidate();
  Run();
  const orv::TSurface repainted = orv::headless::CaptureWindow(c->GetHandle());
  int differing = 0;
  for (int y = 0; y < c->GetHeight(); ++y)
    for (int x = 0; x < c->GetWidth(); ++x) differing += shown.Pixel(x, y) != repainted.Pixel(x, y);
  EXPECT_EQ(differing, 0);
}

// With Rotate on top the captions run down the tabs, drawn once with the tab's look and kept. The
// selected tab scrolled out of view and then hidden hands its look to the tab that comes to its
// place in the visible list: that tab's caption is drawn again with the new look, not left on the
// plain tab's background.
TEST_F(PCTest, HidingTheSelectedTabOutOfViewRedrawsTheRotatedCaptionOfTheTabThatTakesItsLook) {
  auto* c = Add(10, 10, 200, 120);
  c->SetStyle(9);
  c->SetRotate(true);
  AddTabs(c, {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P"});
  Show();
  c->SetTabIndex(1);
  Run();
  TRect forward;
  for (const auto& position : static_cast<TcxPCStandardPainter*>(c->GetPainter())->GetButtonPositions())
    if (position.Button == nbBottomRight) forward = position.Rect;
  ASSERT_FALSE(RectIsEmpty(forward));
  for (int i = 0; i < 2; ++i) Click(c, Center(forward).X, Center(forward).Y);
  ASSERT_EQ(c->GetFirstShownTab(), 2);
  c->GetTabs()->GetTab(1)->SetVisible(false);
  Run();
  ASSERT_TRUE(c->GetTabs()->GetTab(2)->IsMainTab());
  ASSERT_TRUE(c->GetTabs()->GetTab(2)->IsShown());
  const orv::TSurface shown = orv::headless::CaptureWindow(c->GetHandle());
  c->RequestLayout();
  Run();
  const orv::TSurface relaid = orv::headless::CaptureWindow(c->GetHandle());
  int differing = 0;
  for (int y = 0; y < c->GetHeight(); ++y)
    for (int x = 0; x < c->GetWidth(); ++x) differing += shown.Pixel(x, y) != relaid.Pixel(x, y);
  EXPECT_EQ(differing, 0);
}

// A tab changed by the program while the tabs are hidden shows the change once they are shown
// again: a caption running down the tab (Rotate on top) is drawn again for its new text, state or
// colour, not taken from the rendering kept from before.
TEST_F(PCTest, ATabChangedWhileTheTabsAreHiddenShowsTheChangeWhenTheyComeBack) {
  struct TChange {
    const char* Name;
    std::function<void(TcxTab*)> Apply;
  };
  const TChange changes[] = {
      {"caption of the same width", [](TcxTab* tab) { tab->SetCaption("Gammb"); }},
      {"disabled", [](TcxTab* tab) { tab->SetEnabled(false); }},
      {"highlighted", [](TcxTab* tab) { tab->SetHighlighted(true); }},
      {"coloured", [](TcxTab* tab) { tab->SetColor(clYellow); }},
  };
  for (const TcxPCStyleID style : {1, 9})
    for (const TChange& change : changes) {
      SCOPED_TRACE(std::string(change.Name) + " in style " + std::to_string(style));
      auto* c = Add(10, 10, 250, 150);
      c->SetStyle(style);
      c->SetRotate(true);
      AddTabs(c, {"Alpha", "Be", "Gamma", "De"});
      Show();
      c->SetHideTabs(true);
      Run();
      const Integer width = c->GetTabs()->GetTab(2)->GetNormalWidth();
      change.Apply(c->GetTabs()->GetTab(2));
      Run();
      ASSERT_EQ(c->GetTabs()->GetTab(2)->GetNormalWidth(), width);
      c->SetHideTabs(false);
      Run();
      const orv::TSurface shown = orv::headless::CaptureWindow(c->GetHandle());
      c->RequestLayout();
      Run();
      const orv::TSurface relaid = orv::headless::CaptureWindow(c->GetHandle());
      int differing = 0;
      for (int y = 0; y < c->GetHeight(); ++y)
        for (int x = 0; x < c->GetWidth(); ++x) differing += shown.Pixel(x, y) != relaid.Pixel(x, y);
      EXPECT_EQ(differing, 0);
      c->Free();
      Run();
    }
}

// With Rotate a single row is as thick as the widest tab it shows. A tab hidden out of view can
// bring other tabs into the row and so change its thickness: the page, and the controls aligned
// in it, follow at once, not only at the next relayout.
TEST_F(PCTest, HidingATabOutOfViewRealignsThePageWhenTheRowThicknessChanges) {
  for (const TcxPCStyleID style : {1, 2, 8}) {
    SCOPED_TRACE(style);
    auto* c = Add(10, 10, 150, 200);
    c->SetStyle(style);
    c->SetRotate(true);
    AddTabs(c, {"A", "BBBBBBBBBBBBBB", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M"});
    auto* child = new TcxTabControl(c);
    child->SetParent(c);
    child->SetAlign(alClient);
    Show();
    const TRect forward = static_cast<TcxPCStandardPainter*>(c->GetPainter())->GetButtonPositions()[1].Rect;
    ASSERT_EQ(static_cast<TcxPCStandardPainter*>(c->GetPainter())->GetButtonPositions()[1].Button, nbBottomRight);
    Click(c, Center(forward).X, Center(forward).Y);
    ASSERT_EQ(c->GetFirstShownTab(), 1);
    ASSERT_FALSE(c->GetTabs()->GetTab(0)->IsShown());
    const Integer thickness = c->GetRowHeight();
    c->GetTabs()->GetTab(0)->SetVisible(false);
    Run();
    ASSERT_LT(c->GetRowHeight(), thickness) << "the wide tab left the row";
    EXPECT_EQ(child->GetBoundsRect(), c->GetPageClientRect());
    c->Free();
    Run();
  }
}

// With Rotate the captions run down the tabs, drawn once for the row's thickness and kept. A
// tab hidden out of view that changes the thickness has them drawn again for the new one: the
// strip shows what a fresh layout of the same tabs shows.
TEST_F(PCTest, HidingATabOutOfViewRedrawsTheRotatedCaptionsForTheNewRowThickness) {
  for (const TcxPCStyleID style : {1, 2, 8}) {
    SCOPED_TRACE(style);
    auto* c = Add(10, 10, 150, 200);
    c->SetStyle(style);
    c->SetRotate(true);
    AddTabs(c, {"A", "BBBBBBBBBBBBBB", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M"});
    Show();
    auto screen = [&] { return orv::headless::CaptureWindow(Form->GetHandle()); };
    auto differing = [](const orv::TSurface& a, const orv::TSurface& b) {
      int n = 0;
      for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x) n += a.Pixel(x, y) != b.Pixel(x, y);
      return n;
    };
    const TRect forward = static_cast<TcxPCStandardPainter*>(c->GetPainter())->GetButtonPositions()[1].Rect;
    ASSERT_EQ(static_cast<TcxPCStandardPainter*>(c->GetPainter())->GetButtonPositions()[1].Button, nbBottomRight);
    Click(c, Center(forward).X, Center(forward).Y);
    ASSERT_EQ(c->GetFirstShownTab(), 1);
    const Integer thickness = c->GetRowHeight();
    c->GetTabs()->GetTab(0)->SetVisible(false);
    Run();
    ASSERT_LT(c->GetRowHeight(), thickness) << "the wide tab left the row";
    const orv::TSurface shown = screen();
    c->RequestLayout();
    Run();
    EXPECT_EQ(differing(shown, screen()), 0);
    c->Free();
    Run();
  }
}

TEST_F(PCTest, NavigatorButtonOrderAtEitherEnd) {
  auto* c = Add(0, 0, 150, 100);
  c->SetStyle(1);
  AddTabs(c, {"Tab0", "Tab1", "Tab2", "Tab3"});
  c->SetOptions(cxPCDefaultOptions + TcxPCOptions{pcoGoDialog, pcoCloseButton});
  auto order = [&] {
    std::vector<TcxPCNavigatorButton> result;
    for (const auto& entry : static_cast<TcxPCStandardPainter*>(c->GetPainter())->GetButtonPositions())
      result.push_back(entry.Button);
    return result;
  };
  EXPECT_EQ(order(), (std::vector<TcxPCNavigatorButton>{nbGoDialog, nbTopLeft, nbBottomRight, nbClose}));
  EXPECT_EQ(static_cast<TcxPCStandardPainter*>(c->GetPainter())->GetButtonsRegion(), Rect(78, 0, 150, 20));
  c->SetNavigatorPosition(npLeftTop);
  EXPECT_EQ(order(), (std::vector<TcxPCNavigatorButton>{nbClose, nbTopLeft, nbBottomRight, nbGoDialog}));
  EXPECT_EQ(static_cast<TcxPCStandardPainter*>(c->GetPainter())->GetButtonsRegion(), Rect(0, 0, 72, 20));
  // Tabs start after the buttons.
  EXPECT_EQ(TabRect(c, 1).Left, 72 + 2 + 42);
}

// With ScrollOpposite, a click that moves rows to the side that had none shows them there: the
// tabs that moved stay visible and take clicks (for either tab position).
TEST_F(PCTest, RowsAClickMovesToTheOtherSideStayVisible) {
  for (TcxTabPosition position : {tpBottom, tpTop}) {
    SCOPED_TRACE(position);
    auto* c = Add(10, 10, 200, 150);
    c->SetStyle(8);
    c->SetTabPosition(position);
    c->SetMultiLine(true);
    c->SetScrollOpposite(true);
    AddTabs(c, {"Alpha one", "Beta two", "Gamma three", "Delta four", "Eps five"});
    ASSERT_EQ(c->GetRowCount(), 2);
    // The tab whose row lies on the other side when it is selected: the main tab's row and those
    // before it stay on the tab position's side.
    const Integer first = position == tpBottom ? 0 : 4, other = position == tpBottom ? 4 : 0;
    c->SetTabIndex(first);
    Show();
    ASSERT_EQ(c->GetTopOrLeftPartRowCount(), position == tpBottom ? 0 : 2);
    const TPoint p = Center(c->GetTabs()->GetTab(other)->GetVisibleRect());
    Click(c, p.X, p.Y);
    ASSERT_EQ(c->GetTabIndex(), other);
    ASSERT_EQ(c->GetTopOrLeftPartRowCount(), 1);
    for (Integer i = 0; i < 5; ++i) EXPECT_TRUE(c->GetTabs()->GetTab(i)->IsShown()) << i;
    const TPoint q = Center(c->GetTabs()->GetTab(1)->GetVisibleRect());
    Click(c, q.X, q.Y);
    EXPECT_EQ(c->GetTabIndex(), 1);
    c->Free();
  }
}

// With ScrollOpposite a click moves rows to the other side of the page, and so does turning
// ScrollOpposite on. Captions running down the tabs (tabs on the right) are drawn once, with the
// shading of the side their tab is on, and kept: the tabs that went to the other side have them
// drawn again for that side, as a fresh layout draws them.
TEST_F(PCTest, TabsMovedToTheOtherSideDrawTheirCaptionsForThatSide) {
  for (const bool byClick : {true, false}) {
    SCOPED_TRACE(byClick ? "a click" : "ScrollOpposite turned on");
    auto* c = Add(10, 10, 180, 250);
    c->SetStyle(9);
    c->SetTabPosition(tpRight);
    c->SetMultiLine(true);
    c->SetScrollOpposite(byClick);
    AddTabs(c, {"Alpha", "Be", "Gamma", "De", "Epsilon", "Zeta", "Eta", "Theta"});
    c->SetTabIndex(byClick ? 2 : 6);
    Show();
    const Integer nearRows = c->GetTopOrLeftPartRowCount();
    if (byClick) {
      const TPoint p = Center(c->GetTabs()->GetTab(6)->GetVisibleRect());
      Click(c, p.X, p.Y);
      ASSERT_EQ(c->GetTabIndex(), 6);
    } else {
      c->SetScrollOpposite(true);
      Run();
    }
    ASSERT_NE(c->GetTopOrLeftPartRowCount(), nearRows) << "rows went to the other side";
    const orv::TSurface shown = orv::headless::CaptureWindow(c->GetHandle());
    c->RequestLayout();
    Run();
    const orv::TSurface relaid = orv::headless::CaptureWindow(c->GetHandle());
    int differing = 0;
    for (int y = 0; y < c->GetHeight(); ++y)
      for (int x = 0; x < c->GetWidth(); ++x) differing += shown.Pixel(x, y) != relaid.Pixel(x, y);
    EXPECT_EQ(differing, 0);
    c->Free();
    Run();
  }
}

namespace {

// Writes the captions of selected tabs in blue.
class TSelectedCaptionPainter : public TObject {
  ORV_CLASS(TSelectedCaptionPainter, TObject)
 public:
  TSelectedCaptionPainter() = default;
  void DrawTabEx(TcxCustomTabControl* control, TcxTab* tab, TFont* font) {
    if (tab->GetSelected()) font->SetColor(clBlue);
  }
};

}  // namespace

// A program writes the captions of selected tabs in their own colour. In a button style with
// MultiSelect, Ctrl+clicks select tabs; a plain click on another tab then clears the selection.
// Captions running down the tabs (tabs on the left, or rotated on top) are drawn once and kept:
// the tabs that were selected have theirs drawn again plain, also when the multi-line tabs all
// stand in one row and the click only redraws the control.
TEST_F(PCTest, TabsThatLoseTheSelectionToAClickDrawTheirCaptionsPlain) {
  TSelectedCaptionPainter handler;
  for (const bool multiLine : {true, false})
    for (const bool rotated : {true, false}) {
      SCOPED_TRACE(std::string(multiLine ? "multi-line" : "one row") + (rotated ? ", rotated on top" : ", on the left"));
      auto* c = Add(10, 10, 260, 270);
      c->SetStyle(2);
      c->SetTabPosition(rotated ? tpTop : tpLeft);
      c->SetRotate(rotated);
      c->SetMultiLine(multiLine);
      c->SetMultiSelect(true);
      c->SetOnDrawTabEx(TcxDrawTabExEvent(&handler, &TSelectedCaptionPainter::DrawTabEx));
      AddTabs(c, {"Alpha", "Be", "Gamma", "De"});
      Show();
      ASSERT_EQ(c->GetRowCount(), 1);
      orv::headless::KeyDown(VK_CONTROL);
      Click(c, Center(TabRect(c, 2)).X, Center(TabRect(c, 2)).Y);
      orv::headless::KeyUp(VK_CONTROL);
      Run();
      ASSERT_TRUE(c->GetTabs()->GetTab(2)->GetSelected());
      Click(c, Center(TabRect(c, 1)).X, Center(TabRect(c, 1)).Y);
      ASSERT_EQ(c->GetTabIndex(), 1);
      ASSERT_FALSE(c->GetTabs()->GetTab(2)->GetSelected());
      const orv::TSurface shown = orv::headless::CaptureWindow(c->GetHandle());
      c->RequestLayout();
      Run();
      const orv::TSurface relaid = orv::headless::CaptureWindow(c->GetHandle());
      int differing = 0;
      for (int y = 0; y < c->GetHeight(); ++y)
        for (int x = 0; x < c->GetWidth(); ++x) differing += shown.Pixel(x, y) != relaid.Pixel(x, y);
      EXPECT_EQ(differing, 0);
      c->Free();
      Run();
    }
}

TEST_F(PCTest, MultiLineRowsAreBalancedAndOrdered) {
  auto* c = Add(0, 0, 289, 193);
  c->SetStyle(1);
  for (int i = 0; i < 13; ++i) c->GetTabs()->Add("Tab" + std::to_string(10 + i));
  c->SetMultiLine(true);
  // Six tabs of 42 fit a row of 285: 6 + 6 + 1, balanced to 4 + 4 + 5.
  EXPECT_EQ(c->GetRowCount(), 3);
  EXPECT_EQ(RowSizes(c), (std::vector<Integer>{4, 4, 5}));
  EXPECT_TRUE(c->GetNavigatorButtons().Empty());
  // Rows are stretched to the row width.
  const TRect first = c->GetTabs()->GetTab(0)->GetNormalRect();
  const TRect fourth = c->GetTabs()->GetTab(3)->GetNormalRect();
  EXPECT_EQ(first.Left, 2);
  EXPECT_EQ(fourth.Right, 287);
  // A tab-shaped style puts the main tab's row next to the page.
  c->SetTabIndex(0);
  EXPECT_EQ(c->GetTabs()->GetTab(0)->GetVisibleRow(), 2);
  EXPECT_EQ(c->GetTabs()->GetTab(4)->GetVisibleRow(), 0);
  EXPECT_EQ(c->GetTabs()->GetTab(8)->GetVisibleRow(), 1);
  // ScrollOpposite: the rows after the main tab's row go below the page.
  c->SetTabIndex(4);
  c->SetScrollOpposite(true);
  EXPECT_EQ(c->GetTopOrLeftPartRowCount(), 2);
  EXPECT_EQ(c->GetTabs()->GetTab(8)->GetSide(), 1);
  EXPECT_GT(c->GetTabs()->GetTab(8)->GetNormalRect().Top, c->GetPainter()->GetPageFrameRect().Top);
  // A button style keeps the row order.
  c->SetScrollOpposite(false);
  c->SetStyle(2);
  c->SetTabIndex(0);
  EXPECT_EQ(c->GetTabs()->GetTab(0)->GetVisibleRow(), 0);
  // RaggedRight: rows are not stretched.
  c->SetStyle(1);
  c->SetRaggedRight(true);
  EXPECT_EQ(c->GetTabs()->GetTab(0)->GetNormalWidth(), 42);
}

// The selected tab's row stays next to the page when the program hides or shows a tab before
// it: the rows were ordered by the place the selected tab had before, so another row came
// between it and the page.
TEST_F(PCTest, HidingOrShowingATabKeepsTheSelectedTabsRowNextToThePage) {
  for (const TcxPCStyleID style : {1, 8}) {
    for (const bool show : {false, true}) {
      SCOPED_TRACE(std::to_string(style) + (show ? " show" : " hide"));
      auto* c = Add(10, 10, 200, 100);
      c->SetStyle(style);
      c->SetMultiLine(true);
      AddTabs(c, {"AAAA", "BBB", "CCCCC", "DD", "EEEE", "FFF", "GG", "HHHHH"});
      if (show) c->GetTabs()->GetTab(0)->SetVisible(false);
      Show();
      for (const Integer selected : {3, 4}) {
        c->SetTabIndex(selected);
        Run();
        c->GetTabs()->GetTab(0)->SetVisible(show);
        Run();
        ASSERT_EQ(c->GetRowCount(), 2);
        EXPECT_EQ(c->GetTabs()->GetTab(selected)->GetVisibleRow(), 1) << "tab " << selected;
        EXPECT_TRUE(c->GetTabs()->GetTab(selected)->IsMainTab());
        c->GetTabs()->GetTab(0)->SetVisible(!show);
        Run();
      }
      c->Free();
      Run();
    }
  }
}

// The selected last tab deleted or freed by the program makes the tab before it the selected one;
// in several rows its row goes next to the page at once: the rows were ordered as if no tab were
// selected, so with captions reading downwards another row came between the page and the newly
// selected tab until the next relayout.
TEST_F(PCTest, RemovingTheSelectedLastTabPutsTheNewSelectedTabsRowNextToThePage) {
  for (const TcxPCStyleID style : {1, 8}) {
    for (const bool viaFree : {false, true}) {
      SCOPED_TRACE(std::to_string(style) + (viaFree ? " free" : " delete"));
      auto* c = Add(10, 10, 220, 160);
      c->SetStyle(style);
      c->SetTabPosition(tpLeft);
      c->SetOptions(c->GetOptions() + TcxPCOptions{pcoTopToBottomText});
      c->SetMultiLine(true);
      AddTabs(c, {"AAAA", "BBB", "CCCCC", "DD", "EEEE", "FFF", "GG", "HHHHH", "II"});
      Show();
      c->SetTabIndex(8);
      Run();
      ASSERT_GE(c->GetRowCount(), 2);
      if (viaFree)
        c->GetTabs()->GetTab(8)->Free();
      else
        c->GetTabs()->Delete(8);
      Run();
      ASSERT_EQ(c->GetTabIndex(), 7);
      EXPECT_TRUE(c->GetTabs()->GetTab(7)->IsMainTab());
      EXPECT_EQ(c->GetTabs()->GetTab(7)->GetVisibleRow(), c->GetRowCount() - 1);  // the row by the page
      c->Free();
      Run();
    }
  }
}

TEST_F(PCTest, MultiLineLongTabFillsARowAlone) {
  auto* c = Add(0, 0, 150, 193);
  c->SetStyle(1);
  AddTabs(c, {"A", "A very long caption", "B"});
  c->SetMultiLine(true);
  EXPECT_EQ(RowSizes(c), (std::vector<Integer>{1, 1, 1}));
  // Cut to the row width (150 - 4).
  EXPECT_EQ(c->GetTabs()->GetTab(1)->GetNormalWidth(), 146);
}

TEST_F(PCTest, CalcTabsFullLength) {
  auto* c = Add(0, 0, 100, 100);
  c->SetStyle(1);
  AddTabs(c, {"One", "Two", "Three"});
  // Three tabs of 42 from x = 2, against a row that ends at 97.
  EXPECT_EQ(c->CalcTabsFullLength(), 100 + (2 + 126 - 1) - 97);
}

// ---- Input ----

TEST_F(PCTest, ClicksSelectTabsAndHitTestsFindThem) {
  auto* c = Add(10, 10, 289, 193);
  c->SetStyle(1);
  AddTabs(c, {"One", "Two", "Three"});
  c->GetTabs()->GetTab(2)->SetEnabled(false);
  TEventLog log;
  c->SetOnChange(TNotifyEvent(&log, &TEventLog::Change));
  Show();
  EXPECT_EQ(c->GetTabVisibleIndexAt(50, 10), 1);
  EXPECT_EQ(c->GetTabVisibleIndexAt(50, 40), -1);
  // The main tab's enlarged rect owns the overlap with its neighbour.
  EXPECT_EQ(c->GetTabVisibleIndexAt(45, 10), 0);
  const TPoint p = Center(TabRect(c, 1));
  Click(c, p.X, p.Y);
  EXPECT_EQ(c->GetTabIndex(), 1);
  EXPECT_EQ(log.Changes, 1);
  // A disabled tab ignores the click.
  const TPoint q = Center(TabRect(c, 2));
  Click(c, q.X, q.Y);
  EXPECT_EQ(c->GetTabIndex(), 1);
}

TEST_F(PCTest, KeyboardNavigation) {
  auto* c = Add(10, 10, 289, 193);
  c->SetStyle(1);
  AddTabs(c, {"A", "B", "C", "D"});
  Show();
  c->SetFocus();
  Run();
  auto key = [&](Word k, TShiftState shift) { return c->HandleNavigationKey(k, shift); };
  c->SetTabIndex(3);
  EXPECT_TRUE(key(VK_RIGHT, {}));  // used, nothing to the right
  EXPECT_EQ(c->GetTabIndex(), 3);
  EXPECT_TRUE(key(VK_TAB, {ssCtrl}));  // wraps
  EXPECT_EQ(c->GetTabIndex(), 0);
  EXPECT_TRUE(key(VK_TAB, {ssCtrl, ssShift}));
  EXPECT_EQ(c->GetTabIndex(), 3);
  EXPECT_FALSE(key(VK_TAB, {}));
  EXPECT_FALSE(key(VK_LEFT, {ssAlt}));
  EXPECT_FALSE(key(VK_LEFT, {ssAlt, ssShift}));
  // Ctrl+Alt (AltGr) with an arrow still moves, typed on the keyboard too.
  EXPECT_TRUE(key(VK_LEFT, {ssCtrl, ssAlt}));
  EXPECT_EQ(c->GetTabIndex(), 2);
  orv::headless::PressKey(VK_RIGHT, false, true, true);
  Run();
  EXPECT_EQ(c->GetTabIndex(), 3);
  c->GetTabs()->GetTab(0)->SetEnabled(false);
  c->GetTabs()->GetTab(1)->SetEnabled(false);
  EXPECT_TRUE(key(VK_HOME, {}));
  EXPECT_EQ(c->GetTabIndex(), 2);
  EXPECT_TRUE(key(VK_LEFT, {}));  // nothing enabled to the left
  EXPECT_EQ(c->GetTabIndex(), 2);
  EXPECT_TRUE(key(VK_END, {}));
  EXPECT_EQ(c->GetTabIndex(), 3);
  // Through the window system: an arrow key reaches the focused control.
  orv::headless::PressKey(VK_LEFT);
  Run();
  EXPECT_EQ(c->GetTabIndex(), 2);

  // Button styles move a tracking tab that Enter selects.
  c->SetStyle(2);
  EXPECT_TRUE(key(VK_RIGHT, {}));
  EXPECT_EQ(c->GetTrackingTabVisibleIndex(), 3);
  EXPECT_EQ(c->GetTabIndex(), 2);
  EXPECT_TRUE(key(VK_RETURN, {}));
  EXPECT_EQ(c->GetTabIndex(), 3);
}

TEST_F(PCTest, LeftStripRunsBackwards) {
  auto* c = Add(10, 10, 200, 193);
  c->SetStyle(1);
  c->SetTabPosition(tpLeft);
  AddTabs(c, {"A", "B", "C"});
  Show();
  EXPECT_TRUE(c->IsBackwardStrip());
  // Up is forward: it moves to the next tab, drawn above.
  Word k = VK_UP;
  c->HandleNavigationKey(k, {});
  EXPECT_EQ(c->GetTabIndex(), 1);
  EXPECT_LT(TabRect(c, 1).Top, TabRect(c, 0).Top);
  // Ctrl+Tab runs the same way as the arrows: from the first tab back round to the last.
  c->SetTabIndex(0);
  k = VK_TAB;
  EXPECT_TRUE(c->HandleNavigationKey(k, {ssCtrl}));
  EXPECT_EQ(c->GetTabIndex(), 2);
  k = VK_TAB;
  EXPECT_TRUE(c->HandleNavigationKey(k, {ssCtrl, ssShift}));
  EXPECT_EQ(c->GetTabIndex(), 0);
  c->SetOptions(cxPCDefaultOptions + TcxPCOptions{pcoTopToBottomText});
  EXPECT_FALSE(c->IsBackwardStrip());
  EXPECT_GT(TabRect(c, 2).Top, TabRect(c, 1).Top);
}

TEST_F(PCTest, HeldArrowScrollsOnTheTimer) {
  auto* c = Add(10, 10, 200, 100);
  c->SetStyle(1);
  for (int i = 0; i < 10; ++i) c->GetTabs()->Add("Tab" + std::to_string(i));
  Show();
  const TRect arrow = static_cast<TcxPCStandardPainter*>(c->GetPainter())->GetButtonPositions()[1].Rect;
  ASSERT_EQ(static_cast<TcxPCStandardPainter*>(c->GetPainter())->GetButtonPositions()[1].Button, nbBottomRight);
  const TPoint p = Center(arrow);
  Press(c, p.X, p.Y);
  EXPECT_EQ(c->GetFirstShownTab(), 1);
  orv::headless::AdvanceTime(299);
  EXPECT_EQ(c->GetFirstShownTab(), 1);
  orv::headless::AdvanceTime(1);
  EXPECT_EQ(c->GetFirstShownTab(), 2);
  orv::headless::AdvanceTime(150);
  EXPECT_EQ(c->GetFirstShownTab(), 3);
  orv::headless::AdvanceTime(150 * 10);
  // Stops at the end: the forward arrow is disabled there.
  EXPECT_EQ(c->GetNavigatorButtonState(nbBottomRight), nbsDisabled);
  const Integer last = c->GetFirstShownTab();
  Release();
  orv::headless::AdvanceTime(1000);
  EXPECT_EQ(c->GetFirstShownTab(), last);
  EXPECT_TRUE(c->GetLastTabFullyVisible());
}

// Rows that take the navigator buttons away (MultiLine switched on while an arrow is held or
// hot) leave the buttons in their normal state: back in one row the arrow works and is not
// drawn hot under a pointer that has gone.
TEST_F(PCTest, MultiLineDropsTheStateOfAHeldOrHotArrow) {
  auto* c = Add(10, 10, 200, 100);
  c->SetStyle(1);
  c->SetHotTrack(true);
  for (int i = 0; i < 10; ++i) c->GetTabs()->Add("Tab" + std::to_string(i));
  Show();
  const TRect arrow = static_cast<TcxPCStandardPainter*>(c->GetPainter())->GetButtonPositions()[1].Rect;
  ASSERT_EQ(static_cast<TcxPCStandardPainter*>(c->GetPainter())->GetButtonPositions()[1].Button, nbBottomRight);
  const TPoint p = Center(arrow);
  Press(c, p.X, p.Y);
  ASSERT_EQ(c->GetFirstShownTab(), 1);
  c->SetMultiLine(true);
  Release();
  Move(c, 100, 90);
  c->SetMultiLine(false);
  EXPECT_EQ(c->GetNavigatorButtonState(nbBottomRight), nbsNormal);
  Click(c, p.X, p.Y);
  EXPECT_EQ(c->GetFirstShownTab(), 2);

  Move(c, p.X, p.Y);
  ASSERT_EQ(c->GetNavigatorButtonState(nbBottomRight), nbsHotTrack);
  c->SetMultiLine(true);
  Move(c, 100, 90);
  c->SetMultiLine(false);
  EXPECT_EQ(c->GetNavigatorButtonState(nbBottomRight), nbsNormal);
}

TEST_F(PCTest, CloseButtonAsksAndDeletesTheTab) {
  auto* c = Add(10, 10, 289, 100);
  c->SetStyle(1);
  AddTabs(c, {"A", "B"});
  c->SetOptions(cxPCDefaultOptions + TcxPCOptions{pcoCloseButton});
  TEventLog log;
  c->SetOnCanClose(TcxPCCanCloseEvent(&log, &TEventLog::CanClose));
  Show();
  const TRect close = static_cast<TcxPCStandardPainter*>(c->GetPainter())->GetButtonPositions()[0].Rect;
  log.Allow = false;
  Click(c, Center(close).X, Center(close).Y);
  EXPECT_EQ(log.CanCloses, 1);
  EXPECT_EQ(c->GetTabs()->GetCount(), 2);
  log.Allow = true;
  Click(c, Center(close).X, Center(close).Y);
  EXPECT_EQ(c->GetTabs()->GetCount(), 1);
  EXPECT_EQ(c->GetTabs()->Get(0), "B");
}

TEST_F(PCTest, GoDialogListsEnabledTabsAndSelects) {
  auto* c = Add(10, 10, 289, 100);
  c->SetStyle(1);
  AddTabs(c, {"&beta", "Alpha", "Gamma", "a&&b"});
  c->GetTabs()->GetTab(2)->SetEnabled(false);
  c->SetTabIndex(1);
  TcxPCGoDialog* dialog = c->GetGoDialog();
  ASSERT_NE(dialog, nullptr);
  dialog->FillItems(true);
  TMenuItem* items = dialog->GetItems();
  ASSERT_EQ(items->GetCount(), 3);
  // Sorted without accelerators and case; captions kept.
  EXPECT_EQ(items->GetItem(0)->GetCaption(), "a&&b");
  EXPECT_EQ(items->GetItem(1)->GetCaption(), "Alpha");
  EXPECT_EQ(items->GetItem(2)->GetCaption(), "&beta");
  EXPECT_TRUE(items->GetItem(1)->GetChecked());
  EXPECT_TRUE(items->GetItem(1)->GetDefault());
  EXPECT_EQ(items->GetItem(2)->GetTag(), 0);
  items->GetItem(2)->Click();
  EXPECT_EQ(c->GetTabIndex(), 0);
}

TEST_F(PCTest, GoDialogButtonOpensTheMenu) {
  auto* c = Add(10, 10, 200, 60);
  c->SetStyle(1);
  c->SetOptions(cxPCDefaultOptions + TcxPCOptions{pcoGoDialog});
  AddTabs(c, {"A", "B", "C"});
  Show();
  const TRect go = c->GetPainter()->GetGoDialogButtonBounds();
  ASSERT_FALSE(RectIsEmpty(go));
  // The menu opens below the button; Esc closes it without a choice.
  int opened = 0;
  orv::headless::SetIdleHandler([&] {
    ++opened;
    orv::headless::PressKey(VK_ESCAPE);
    return true;
  });
  Click(c, Center(go).X, Center(go).Y);
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(c->GetTabIndex(), 0);
  EXPECT_FALSE(c->IsGoDialogShowing());
  EXPECT_EQ(c->GetNavigatorButtonState(nbGoDialog), nbsNormal);
  // Choosing an item selects its tab.
  int step = 0;
  orv::headless::SetIdleHandler([&] {
    if (step++ == 0) {
      orv::headless::PressKey(VK_DOWN);
      orv::headless::PressKey(VK_DOWN);
      orv::headless::PressKey(VK_RETURN);
    }
    return true;
  });
  Click(c, Center(go).X, Center(go).Y);
  orv::headless::SetIdleHandler(nullptr);
  EXPECT_NE(c->GetTabIndex(), 0);
}

// The menu is open and the user clicks the go-dialog button again to close it: that click closes
// the menu and nothing more; it neither opens the menu again nor leaves the button held.
TEST_F(PCTest, TheClickThatClosesTheGoDialogOnItsButtonDoesNotReopenIt) {
  auto* c = Add(10, 10, 200, 60);
  c->SetStyle(1);
  c->SetOptions(cxPCDefaultOptions + TcxPCOptions{pcoGoDialog});
  AddTabs(c, {"A", "B", "C"});
  Show();
  const TPoint go = Center(c->GetPainter()->GetGoDialogButtonBounds());
  int opened = 0;
  orv::headless::SetIdleHandler([&] {
    if (++opened == 1) {
      const TPoint p = At(c, go.X, go.Y);
      orv::headless::MouseMove(p.X, p.Y);
      orv::headless::MouseDown(0);
      orv::headless::MouseUp(0);
    } else {
      orv::headless::PressKey(VK_ESCAPE);
    }
    return true;
  });
  Click(c, go.X, go.Y);
  Run();
  orv::headless::SetIdleHandler(nullptr);
  EXPECT_EQ(opened, 1);
  EXPECT_FALSE(c->IsGoDialogShowing());
  EXPECT_EQ(c->GetNavigatorButtonState(nbGoDialog), nbsNormal);
  EXPECT_EQ(c->GetTabIndex(), 0);
  // The next click on the button opens the menu as usual.
  opened = 0;
  orv::headless::SetIdleHandler([&] {
    ++opened;
    orv::headless::PressKey(VK_ESCAPE);
    return true;
  });
  Click(c, go.X, go.Y);
  orv::headless::SetIdleHandler(nullptr);
  EXPECT_EQ(opened, 1);
}

TEST_F(PCTest, HotTrackWheelAndAccelerators) {
  auto* c = Add(10, 10, 150, 60);
  c->SetStyle(1);
  c->SetHotTrack(true);
  AddTabs(c, {"&One", "&Two", "T&hree", "Four", "Five"});
  Show();
  const TRect second = TabRect(c, 1);
  Move(c, Center(second).X, Center(second).Y);
  EXPECT_EQ(c->GetHotTabVisibleIndex(), 1);
  EXPECT_EQ(c->GetPainter()->GetTabTextColor(1), TColor(clHotLight));
  Move(c, 100, 50);
  EXPECT_EQ(c->GetHotTabVisibleIndex(), -1);
  // The wheel over the row scrolls by one tab.
  ASSERT_FALSE(c->GetNavigatorButtons().Empty());
  Move(c, 20, 10);
  orv::headless::Wheel(-WHEEL_DELTA);
  Run();
  EXPECT_EQ(c->GetFirstShownTab(), 1);
  orv::headless::Wheel(WHEEL_DELTA);
  Run();
  EXPECT_EQ(c->GetFirstShownTab(), 0);
  // Accelerators select the tab whose caption carries them.
  EXPECT_TRUE(c->ProcessAccelerator('h'));
  EXPECT_EQ(c->GetTabIndex(), 2);
  EXPECT_FALSE(c->ProcessAccelerator('x'));
}

// Disabling the control ends hot tracking under a resting pointer: neither the tab nor a
// navigator button stays drawn hot (the slanted style marks a hot tab with a highlight band).
TEST_F(PCTest, DisablingTheControlEndsHotTracking) {
  auto* c = Add(10, 10, 150, 60);
  c->SetStyle(9);
  c->SetHotTrack(true);
  AddTabs(c, {"One", "Two", "Three", "Four", "Five", "Six"});
  Show();
  const TRect second = TabRect(c, 1);
  Move(c, Center(second).X, Center(second).Y);
  ASSERT_EQ(c->GetHotTabVisibleIndex(), 1);
  c->SetEnabled(false);
  Run();
  EXPECT_EQ(c->GetHotTabVisibleIndex(), -1);
  const orv::TSurface surface = orv::headless::CaptureWindow(c->GetHandle());
  EXPECT_NE(orv::PixelToColor(surface.Pixel(Center(second).X, second.Top + 2)), ColorToRGB(clHighlight));
  c->SetEnabled(true);
  Run();
  // The forward arrow: the navigator's last button at the right end of the strip.
  TPoint over{-1, -1};
  for (Integer x = c->GetWidth() - 1; x >= 0 && over.X < 0; --x) {
    TcxPCNavigatorButton button;
    if (c->GetPainter()->GetButtonAt(x, 8, button) && button == nbBottomRight) over = {x - 4, 8};
  }
  ASSERT_GE(over.X, 0);
  Move(c, over.X, over.Y);
  ASSERT_EQ(c->GetNavigatorButtonState(nbBottomRight), nbsHotTrack);
  c->SetEnabled(false);
  Run();
  EXPECT_NE(c->GetNavigatorButtonState(nbBottomRight), nbsHotTrack);
}

// A tab disabled under a resting pointer stops being hot at once (no highlight band on a tab
// that takes no click), and is hot again when enabled, as for the whole control.
TEST_F(PCTest, DisablingATabUnderTheRestingPointerEndsItsHotTracking) {
  auto* c = Add(10, 10, 250, 60);
  c->SetStyle(9);
  c->SetHotTrack(true);
  AddTabs(c, {"One", "Two", "Three"});
  Show();
  const TRect second = TabRect(c, 1);
  Move(c, Center(second).X, Center(second).Y);
  ASSERT_EQ(c->GetHotTabVisibleIndex(), 1);
  auto band = [&] {
    Run();
    const orv::TSurface surface = orv::headless::CaptureWindow(c->GetHandle());
    return orv::PixelToColor(surface.Pixel(Center(second).X, second.Top + 2)) == ColorToRGB(clHighlight);
  };
  ASSERT_TRUE(band());
  c->GetTabs()->GetTab(1)->SetEnabled(false);
  EXPECT_EQ(c->GetHotTabVisibleIndex(), -1);
  EXPECT_FALSE(band());
  c->GetTabs()->GetTab(1)->SetEnabled(true);
  EXPECT_EQ(c->GetHotTabVisibleIndex(), 1);
  EXPECT_TRUE(band());
}

// A tab or a navigator button hot under the pointer goes plain when the pointer leaves the
// control for no window of the program (past the form's edge): the window system tells of a leave
// only onto another of the program's windows, and the tab stayed drawn hot, the arrow hot, with
// the pointer gone.
TEST_F(PCTest, AHotTabOrButtonGoesPlainWhenThePointerLeavesTheProgram) {
  auto* c = Add(10, 10, 150, 60);
  c->SetStyle(9);
  c->SetHotTrack(true);
  AddTabs(c, {"One", "Two", "Three", "Four", "Five", "Six"});
  Show();
  const TPoint desktop{Form->GetLeft() + Form->GetWidth() + 40, Form->GetTop() + 20};
  auto leave = [&] {
    orv::headless::MouseMove(desktop.X, desktop.Y);
    Run();
    orv::headless::AdvanceTime(100);
    Run();
  };
  const TRect second = TabRect(c, 1);
  auto band = [&] {
    const orv::TSurface surface = orv::headless::CaptureWindow(c->GetHandle());
    return orv::PixelToColor(surface.Pixel(Center(second).X, second.Top + 2)) == ColorToRGB(clHighlight);
  };
  Move(c, Center(second).X, Center(second).Y);
  ASSERT_EQ(c->GetHotTabVisibleIndex(), 1);
  ASSERT_TRUE(band());
  leave();
  EXPECT_EQ(c->GetHotTabVisibleIndex(), -1);
  EXPECT_FALSE(band());

  TPoint over{-1, -1};
  for (Integer x = c->GetWidth() - 1; x >= 0 && over.X < 0; --x) {
    TcxPCNavigatorButton button;
    if (c->GetPainter()->GetButtonAt(x, 8, button) && button == nbBottomRight) over = {x - 4, 8};
  }
  ASSERT_GE(over.X, 0);
  Move(c, over.X, over.Y);
  ASSERT_EQ(c->GetNavigatorButtonState(nbBottomRight), nbsHotTrack);
  leave();
  EXPECT_EQ(c->GetNavigatorButtonState(nbBottomRight), nbsNormal);
  // Back over the tab, it is hot again.
  Move(c, Center(second).X, Center(second).Y);
  EXPECT_EQ(c->GetHotTabVisibleIndex(), 1);
}

TEST_F(PCTest, HidingATabScrolledOutOfViewMovesTheHotTrackingWithTheRow) {
  auto* c = Add(10, 10, 250, 60);
  c->SetStyle(9);
  c->SetHotTrack(true);
  AddTabs(c, {"Zero", "One", "Two has a long caption", "Three", "Four", "Five", "Six", "Seven", "Eight"});
  Show();
  c->ScrollTabs(2);
  ASSERT_EQ(c->GetFirstShownTab(), 2);
  // The pointer rests on the row's second tab, just past the wide first one.
  const TRect wide = TabRect(c, 2);
  const TPoint pointer{wide.Right + 6, Center(wide).Y};
  Move(c, pointer.X, pointer.Y);
  ASSERT_EQ(c->GetHotTabVisibleIndex(), 3);
  // A tab before the row goes: the row starts one tab later and other tabs come under the pointer.
  c->GetTabs()->GetTab(0)->SetVisible(false);
  Run();
  const Integer under = c->GetTabVisibleIndexAt(pointer.X, pointer.Y);
  ASSERT_NE(under, -1);
  ASSERT_NE(under, 3);
  EXPECT_EQ(c->GetHotTabVisibleIndex(), under);
  // What is drawn hot is the tab under the pointer, not the one that took the old hot index.
  const orv::TSurface surface = orv::headless::CaptureWindow(c->GetHandle());
  auto band = [&](Integer visibleIndex) {
    const TRect r = c->GetTabs()->GetVisibleTab(visibleIndex)->GetFullRect();
    return orv::PixelToColor(surface.Pixel(Center(r).X, r.Top + 2)) == ColorToRGB(clHighlight);
  };
  EXPECT_TRUE(band(under));
  EXPECT_FALSE(band(3));
}

// Captions running down the tabs are drawn once and kept; a tab whose look changes draws its
// caption again. Hiding a tab scrolled out of view moved the row under the resting pointer, and
// the tab that was hot kept its caption drawn in the hot colour, the row now showing it plain.
TEST_F(PCTest, HidingATabOutOfViewLeavesNoHotCaptionOnATabThatIsNoLongerHot) {
  for (const TcxPCStyleID style : {1, 2, 7}) {
    SCOPED_TRACE(style);
    auto* c = Add(10, 10, 220, 160);
    c->SetStyle(style);
    c->SetHotTrack(true);
    c->SetTabPosition(tpRight);
    AddTabs(c, {"DDDD", "CCC", "CCC", "EEEEEEE", "GGGGGG"});
    Show();
    c->SetFocus();
    const TRect first = c->GetTabs()->GetVisibleTab(0)->GetVisibleRect();
    Move(c, Center(first).X, Center(first).Y);
    orv::headless::Wheel(-WHEEL_DELTA);  // forward by two tabs
    Run();
    orv::headless::Wheel(-WHEEL_DELTA);
    Run();
    ASSERT_EQ(c->GetFirstShownTab(), 2);
    const TRect hot = TabRect(c, 3);
    Move(c, Center(hot).X, Center(hot).Y);
    ASSERT_TRUE(c->GetTabs()->GetTab(3)->IsHotTrack());
    c->GetTabs()->GetTab(1)->SetVisible(false);
    Run();
    ASSERT_FALSE(c->GetTabs()->GetTab(3)->IsHotTrack());  // the row moved from under the pointer
    const orv::TSurface shown = orv::headless::CaptureWindow(c->GetHandle());
    c->RequestLayout();
    Run();
    const orv::TSurface relaid = orv::headless::CaptureWindow(c->GetHandle());
    int differing = 0;
    for (int y = 0; y < c->GetHeight(); ++y)
      for (int x = 0; x < c->GetWidth(); ++x) differing += shown.Pixel(x, y) != relaid.Pixel(x, y);
    EXPECT_EQ(differing, 0);
    c->Free();
  }
}

TEST_F(PCTest, RowsMovedToTheOtherSideTakeTheirHotTrackingAlong) {
  auto* c = Add(10, 10, 150, 150);
  c->SetStyle(3);
  c->SetHotTrack(true);
  c->SetMultiLine(true);
  AddTabs(c, {"A", "B", "C", "D", "E"});
  c->SetTabIndex(0);
  Show();
  const TRect before = TabRect(c, 3);
  ASSERT_EQ(c->GetTabs()->GetTab(3)->GetVisibleRow(), 1);
  Move(c, Center(before).X, Center(before).Y);
  ASSERT_EQ(c->GetHotTabVisibleIndex(), 3);
  auto raised = [&](const TRect& r) {
    Run();
    const orv::TSurface surface = orv::headless::CaptureWindow(c->GetHandle());
    return orv::PixelToColor(surface.Pixel(r.Left, Center(r).Y)) == ColorToRGB(clBtnHighlight);
  };
  ASSERT_TRUE(raised(before));
  // The row after the selected one goes below the page: nothing lies under the pointer now.
  c->SetScrollOpposite(true);
  const TRect after = TabRect(c, 3);
  ASSERT_NE(after.Top, before.Top);
  EXPECT_EQ(c->GetTabVisibleIndexAt(Center(before).X, Center(before).Y), -1);
  EXPECT_EQ(c->GetHotTabVisibleIndex(), -1);
  EXPECT_FALSE(raised(after));
}

namespace {

class TOwnerDraw : public TObject {
  ORV_CLASS(TOwnerDraw, TObject)
 public:
  TOwnerDraw() = default;
  void DrawTab(TcxCustomTabControl* control, TcxTab* tab, bool& defaultDraw) {
    ++Calls;
    if (tab->GetIndex() == 1) {
      control->GetCanvas()->FillRectWithColor(tab->GetVisibleRect(), clRed);
      defaultDraw = false;
    }
  }
  int Calls = 0;
};

}  // namespace

TEST_F(PCTest, OwnerDrawnTabs) {
  auto* c = Add(10, 10, 200, 60);
  c->SetStyle(1);
  AddTabs(c, {"A", "B"});
  TOwnerDraw drawer;
  c->SetOnDrawTab(TcxDrawTabEvent(&drawer, &TOwnerDraw::DrawTab));
  Show();
  EXPECT_EQ(drawer.Calls, 0);  // only with OwnerDraw
  c->SetOwnerDraw(true);
  Run();
  EXPECT_EQ(drawer.Calls, 2);
  const TPoint p = Center(TabRect(c, 1));
  const orv::TSurface surface = orv::headless::CaptureWindow(c->GetHandle());
  EXPECT_EQ(orv::PixelToColor(surface.Pixel(p.X, p.Y)), COLORREF(0x0000FF));
}

// A held arrow that the keyboard scrolls away from stays a working arrow: Home while the forward
// arrow is held scrolls back to the start (the back arrow goes disabled), and the forward arrow,
// released, is drawn normal and scrolls again at the next click.
TEST_F(PCTest, AHeldArrowStillWorksAfterTheKeyboardScrollsTheRow) {
  auto* c = Add(10, 10, 200, 100);
  c->SetStyle(1);
  for (int i = 0; i < 10; ++i) c->GetTabs()->Add("Tab" + std::to_string(i));
  Show();
  c->SetFocus();
  Run();
  c->SetTabIndex(3);
  const TRect arrow = static_cast<TcxPCStandardPainter*>(c->GetPainter())->GetButtonPositions()[1].Rect;
  ASSERT_EQ(static_cast<TcxPCStandardPainter*>(c->GetPainter())->GetButtonPositions()[1].Button, nbBottomRight);
  const TPoint p = Center(arrow);
  Press(c, p.X, p.Y);
  ASSERT_GT(c->GetFirstShownTab(), 0);
  orv::headless::PressKey(VK_HOME);
  Run();
  ASSERT_EQ(c->GetTabIndex(), 0);
  ASSERT_EQ(c->GetFirstShownTab(), 0);
  Release();
  EXPECT_EQ(c->GetNavigatorButtonState(nbBottomRight), nbsNormal);
  Click(c, p.X, p.Y);
  EXPECT_EQ(c->GetFirstShownTab(), 1);
}

// Hidden tabs take no input: the wheel over the control leaves the hidden row where it was, so
// the tabs come back as they were hidden.
TEST_F(PCTest, TheWheelDoesNotScrollHiddenTabs) {
  auto* c = Add(10, 10, 150, 60);
  c->SetStyle(1);
  AddTabs(c, {"One", "Two", "Three", "Four", "Five"});
  Show();
  ASSERT_FALSE(c->GetNavigatorButtons().Empty());
  c->SetHideTabs(true);
  Move(c, 20, 10);
  orv::headless::Wheel(-WHEEL_DELTA);
  Run();
  EXPECT_EQ(c->GetFirstShownTab(), 0);
  c->SetHideTabs(false);
  EXPECT_EQ(c->GetFirstShownTab(), 0);
  // Shown again, the wheel scrolls as before.
  Move(c, 20, 10);
  orv::headless::Wheel(-WHEEL_DELTA);
  Run();
  EXPECT_EQ(c->GetFirstShownTab(), 1);
}

// Hidden tabs and buttons are not hot: a tab or arrow hot when the tabs were hidden, or an arrow
// the pointer crossed while they were hidden, is not drawn hot when they come back under a
// pointer that has gone elsewhere; a tab under the pointer when they come back is.
TEST_F(PCTest, HiddenTabsKeepNoHotState) {
  auto* c = Add(10, 10, 150, 60);
  c->SetStyle(1);
  c->SetHotTrack(true);
  AddTabs(c, {"One", "Two", "Three", "Four", "Five"});
  Show();
  const TRect second = TabRect(c, 1);
  Move(c, Center(second).X, Center(second).Y);
  ASSERT_EQ(c->GetHotTabVisibleIndex(), 1);
  c->SetHideTabs(true);
  Move(c, 100, 50);
  c->SetHideTabs(false);
  EXPECT_EQ(c->GetHotTabVisibleIndex(), -1);
  EXPECT_EQ(c->GetPainter()->GetTabTextColor(1), TColor(clBtnText));

  const TRect arrow = static_cast<TcxPCStandardPainter*>(c->GetPainter())->GetButtonPositions()[1].Rect;
  ASSERT_EQ(static_cast<TcxPCStandardPainter*>(c->GetPainter())->GetButtonPositions()[1].Button, nbBottomRight);
  c->SetHideTabs(true);
  Move(c, Center(arrow).X, Center(arrow).Y);
  c->SetWidth(151);  // a layout while the tabs are hidden
  Move(c, 100, 50);
  c->SetHideTabs(false);
  EXPECT_EQ(c->GetNavigatorButtonState(nbBottomRight), nbsNormal);

  c->SetHideTabs(true);
  Move(c, Center(second).X, Center(second).Y);
  c->SetHideTabs(false);
  EXPECT_EQ(c->GetHotTabVisibleIndex(), 1);
}

// A held arrow or tab is let go when the tabs are hidden or the control disabled under it: the
// release that follows reaches no tab input, and an arrow still held would go on scrolling the
// row on its timer, a tab still held stay drawn pressed, until the end of the row or the next
// press.
TEST_F(PCTest, HidingTheTabsOrDisablingTheControlLetsGoOfAHeldArrowOrTab) {
  struct TCase {
    const char* Name;
    void (*Cut)(TcxTabControl*);
    void (*Restore)(TcxTabControl*);
  };
  const TCase cases[] = {
      {"tabs hidden", [](TcxTabControl* c) { c->SetHideTabs(true); }, [](TcxTabControl* c) { c->SetHideTabs(false); }},
      {"control disabled", [](TcxTabControl* c) { c->SetEnabled(false); },
       [](TcxTabControl* c) { c->SetEnabled(true); }},
  };
  for (const TCase& t : cases) {
    SCOPED_TRACE(t.Name);
    auto* c = Add(10, 10, 200, 100);
    c->SetStyle(1);
    for (int i = 0; i < 10; ++i) c->GetTabs()->Add("Tab" + std::to_string(i));
    Show();
    const TRect arrow = static_cast<TcxPCStandardPainter*>(c->GetPainter())->GetButtonPositions()[1].Rect;
    ASSERT_EQ(static_cast<TcxPCStandardPainter*>(c->GetPainter())->GetButtonPositions()[1].Button, nbBottomRight);
    Press(c, Center(arrow).X, Center(arrow).Y);
    ASSERT_EQ(c->GetFirstShownTab(), 1);
    t.Cut(c);
    Run();
    Release();
    orv::headless::AdvanceTime(2000);
    EXPECT_EQ(c->GetFirstShownTab(), 1);
    t.Restore(c);
    Run();
    EXPECT_EQ(c->GetFirstShownTab(), 1);
    EXPECT_TRUE(c->GetPressedNavigatorButton().Empty());
    EXPECT_NE(c->GetNavigatorButtonState(nbBottomRight), nbsPressed);
    // The arrow takes the next click.
    Click(c, Center(arrow).X, Center(arrow).Y);
    EXPECT_EQ(c->GetFirstShownTab(), 2);

    // A tab held in a button style.
    c->SetStyle(2);
    c->SetMultiLine(true);
    const TRect tab = TabRect(c, 2);
    Press(c, Center(tab).X, Center(tab).Y);
    ASSERT_EQ(c->GetPressedTabVisibleIndex(), 2);
    t.Cut(c);
    Run();
    Release();
    t.Restore(c);
    Run();
    EXPECT_EQ(c->GetPressedTabVisibleIndex(), -1);
    EXPECT_EQ(c->GetTabIndex(), 0);
    c->Free();
    Run();
  }
}

// A tab held in a button style that the program disables before the release takes no click, and
// the release lets go of it all the same: it is not left drawn pressed (until the pointer left it)
// nor kept as the held tab.
TEST_F(PCTest, AHeldTabTheProgramDisablesIsLetGoByTheRelease) {
  auto* c = Add(10, 10, 300, 60);
  c->SetStyle(2);
  AddTabs(c, {"AA", "BB", "CC"});
  Show();
  const TRect r = TabRect(c, 1);
  Press(c, Center(r).X, Center(r).Y);
  ASSERT_EQ(c->GetPressedTabVisibleIndex(), 1);
  c->GetTabs()->GetTab(1)->SetEnabled(false);
  Run();
  Release();
  EXPECT_EQ(c->GetTabIndex(), 0);
  EXPECT_EQ(c->GetPressedTabVisibleIndex(), -1);
  EXPECT_FALSE(c->GetTabs()->GetTab(1)->IsPressed());
  // Drawn as it is once the pointer has left it and come back.
  const orv::TSurface afterRelease = orv::headless::CaptureWindow(c->GetHandle());
  Move(c, 1, 1);
  Move(c, Center(r).X, Center(r).Y);
  const orv::TSurface settled = orv::headless::CaptureWindow(c->GetHandle());
  int differing = 0;
  for (int y = r.Top; y < r.Bottom; ++y)
    for (int x = r.Left; x < r.Right; ++x)
      if (afterRelease.Pixel(x, y) != settled.Pixel(x, y)) ++differing;
  EXPECT_EQ(differing, 0);
}

// Enter selects the tab the arrows tracked in a button style only while that tab can be selected:
// one the program disabled after the arrows reached it stays unselected, as it does for a click.
TEST_F(PCTest, EnterDoesNotSelectATrackedTabThatWasDisabled) {
  auto* c = Add(10, 10, 300, 60);
  c->SetStyle(2);
  AddTabs(c, {"AA", "BB", "CC", "DD", "EE"});
  Show();
  c->SetFocus();
  Run();
  orv::headless::PressKey(VK_RIGHT);
  orv::headless::PressKey(VK_RIGHT);
  Run();
  ASSERT_EQ(c->GetTrackingTabVisibleIndex(), 2);
  ASSERT_EQ(c->GetTabIndex(), 0);
  c->GetTabs()->GetTab(2)->SetEnabled(false);
  orv::headless::PressKey(VK_RETURN);
  Run();
  EXPECT_EQ(c->GetTabIndex(), 0);
  // Enabled again, Enter selects it.
  c->GetTabs()->GetTab(2)->SetEnabled(true);
  orv::headless::PressKey(VK_SPACE);
  Run();
  EXPECT_EQ(c->GetTabIndex(), 2);
}

// The tab the arrows tracked in a button style is a mark of the button styles alone: a tab style
// set afterwards draws no such mark, so the keys go from the selected tab again. Space then
// selected the unmarked tab the arrows had reached before, and Right jumped past it.
TEST_F(PCTest, AStyleWithoutTrackingDropsTheTabTheArrowsTracked) {
  auto* c = Add(10, 10, 300, 60);
  c->SetStyle(2);
  AddTabs(c, {"AA", "BB", "CC", "DD", "EE"});
  Show();
  c->SetFocus();
  Run();
  orv::headless::PressKey(VK_RIGHT);
  orv::headless::PressKey(VK_RIGHT);
  Run();
  ASSERT_EQ(c->GetTrackingTabVisibleIndex(), 2);
  ASSERT_EQ(c->GetTabIndex(), 0);
  c->SetStyle(1);
  Run();
  EXPECT_EQ(c->GetTrackingTabVisibleIndex(), -1);
  orv::headless::PressKey(VK_SPACE);
  Run();
  EXPECT_EQ(c->GetTabIndex(), 0);
  orv::headless::PressKey(VK_RIGHT);
  Run();
  EXPECT_EQ(c->GetTabIndex(), 1);
  // Between button styles the mark stays: Enter selects the tab it is on.
  c->SetStyle(2);
  orv::headless::PressKey(VK_RIGHT);
  Run();
  ASSERT_EQ(c->GetTrackingTabVisibleIndex(), 2);
  c->SetStyle(3);
  orv::headless::PressKey(VK_RETURN);
  Run();
  EXPECT_EQ(c->GetTabIndex(), 2);
}

// A tab held in a button style is the tab that was pressed: when the row moves under the resting
// pointer (the wheel scrolls it, the program deletes a tab before it) the held tab is no longer
// under the pointer and is let go, as when the pointer leaves it; the release selects nothing,
// not the tab that slid into the held one's place.
TEST_F(PCTest, AHeldTabMovedFromUnderThePointerIsLetGo) {
  {
    auto* c = Add(10, 10, 200, 60);
    c->SetStyle(2);
    AddTabs(c, {"Alpha", "Beta", "Gamma", "Delta", "Epsilon", "Zeta", "Eta", "Theta"});
    Show();
    const TRect r = TabRect(c, 1);
    Press(c, Center(r).X, Center(r).Y);
    ASSERT_EQ(c->GetPressedTabVisibleIndex(), 1);
    orv::headless::Wheel(-WHEEL_DELTA);
    Run();
    ASSERT_EQ(c->GetFirstShownTab(), 1);
    EXPECT_EQ(c->GetPressedTabVisibleIndex(), -1);
    Release();
    EXPECT_EQ(c->GetTabIndex(), 0);
    c->Free();
  }
  {
    auto* c = Add(10, 10, 300, 60);
    c->SetStyle(2);
    AddTabs(c, {"AA", "BB", "CC", "DD", "EE"});
    Show();
    const TRect r = TabRect(c, 2);
    Press(c, Center(r).X, Center(r).Y);
    ASSERT_EQ(c->GetPressedTabVisibleIndex(), 2);
    c->GetTabs()->Delete(0);
    Run();
    ASSERT_EQ(c->GetTabs()->GetVisibleTab(c->GetTabVisibleIndexAt(Center(r).X, Center(r).Y))->GetCaption(), "DD");
    EXPECT_EQ(c->GetPressedTabVisibleIndex(), -1);
    Release();
    EXPECT_EQ(c->GetTabIndex(), 0);
    EXPECT_EQ(c->GetTabs()->Get(c->GetTabIndex()), "BB");
  }
}

// The tab the arrows tracked in a button style stays that tab when the program adds, deletes,
// moves or hides a tab before it: the mark stays on it and Enter selects it, not the tab that
// came to its place in the row.
TEST_F(PCTest, TheTrackedTabStaysTheSameTabWhenTheProgramChangesTheTabsBeforeIt) {
  struct TCase {
    const char* Name;
    void (*Change)(TcxTabs*);
  };
  const TCase cases[] = {
      {"delete", [](TcxTabs* t) { t->Delete(1); }},
      {"insert", [](TcxTabs* t) { t->Insert(0, "NEW"); }},
      {"move", [](TcxTabs* t) { t->Move(4, 0); }},
      {"hide", [](TcxTabs* t) { t->GetTab(0)->SetVisible(false); }},
      {"show", [](TcxTabs* t) { t->GetTab(0)->SetVisible(true); }},
      {"free", [](TcxTabs* t) { t->GetTab(1)->Free(); }},
  };
  for (const TCase& k : cases) {
    SCOPED_TRACE(k.Name);
    auto* c = Add(10, 10, 360, 60);
    c->SetStyle(2);
    AddTabs(c, {"AA", "BB", "CC", "DD", "EE"});
    if (std::string(k.Name) == "show") c->GetTabs()->GetTab(0)->SetVisible(false);
    Show();
    c->SetFocus();
    Run();
    for (int i = 0; i < 5 && !c->GetTabs()->GetTab(2)->IsTracking(); ++i) {
      orv::headless::PressKey(VK_RIGHT);
      Run();
    }
    ASSERT_TRUE(c->GetTabs()->GetTab(2)->IsTracking());
    ASSERT_EQ(c->GetTabIndex(), 0);
    k.Change(c->GetTabs());
    Run();
    TcxTab* cc = c->GetTabs()->GetTab(c->GetTabs()->IndexOf("CC"));
    EXPECT_TRUE(cc->IsTracking());
    orv::headless::PressKey(VK_RETURN);
    Run();
    EXPECT_EQ(c->GetTabs()->Get(c->GetTabIndex()), "CC");
    c->Free();
    Run();
  }
}

// With the selected tab hidden, the tab drawn as the current one is the next visible tab; the
// close button closes that one, not the hidden tab the user cannot see.
TEST_F(PCTest, TheCloseButtonClosesTheTabShownAsCurrentWhenTheSelectedOneIsHidden) {
  auto* c = Add(10, 10, 289, 100);
  c->SetStyle(1);
  AddTabs(c, {"AA", "BB", "CC", "DD"});
  c->SetOptions(cxPCDefaultOptions + TcxPCOptions{pcoCloseButton});
  Show();
  c->SetTabIndex(1);
  c->GetTabs()->GetTab(1)->SetVisible(false);
  Run();
  ASSERT_EQ(c->GetTabs()->GetVisibleTab(c->GetMainTabVisibleIndex())->GetCaption(), "CC");
  const TRect close = static_cast<TcxPCStandardPainter*>(c->GetPainter())->GetButtonPositions()[0].Rect;
  ASSERT_EQ(static_cast<TcxPCStandardPainter*>(c->GetPainter())->GetButtonPositions()[0].Button, nbClose);
  Click(c, Center(close).X, Center(close).Y);
  ASSERT_EQ(c->GetTabs()->GetCount(), 3);
  EXPECT_EQ(c->GetTabs()->Get(0), "AA");
  EXPECT_EQ(c->GetTabs()->Get(1), "BB");
  EXPECT_EQ(c->GetTabs()->Get(2), "DD");
}

// In a button style with MultiSelect a Ctrl+click adds a tab to the selection or takes it out
// again, and a Ctrl+click on the current tab leaves no tab current; a plain click selects as
// usual. A tab held down is drawn pressed, not hot, until the button goes up.
TEST_F(PCTest, CtrlClicksInAButtonStyleSelectSeveralTabs) {
  auto* c = Add(10, 10, 289, 60);
  c->SetStyle(2);
  c->SetHotTrack(true);
  c->SetMultiSelect(true);
  AddTabs(c, {"One", "Two", "Three"});
  TEventLog log;
  c->SetOnChange(TNotifyEvent(&log, &TEventLog::Change));
  Show();
  ASSERT_EQ(c->GetTabIndex(), 0);
  const TPoint second = Center(TabRect(c, 1)), third = Center(TabRect(c, 2)), first = Center(TabRect(c, 0));

  Press(c, third.X, third.Y);
  EXPECT_EQ(c->GetPressedTabVisibleIndex(), 2);
  EXPECT_EQ(c->GetHotTabVisibleIndex(), -1);
  Release();
  EXPECT_EQ(c->GetTabIndex(), 2);
  EXPECT_EQ(c->GetHotTabVisibleIndex(), 2);
  EXPECT_EQ(log.Changes, 1);

  orv::headless::KeyDown(VK_CONTROL);
  Click(c, second.X, second.Y);
  Click(c, first.X, first.Y);
  EXPECT_EQ(c->GetTabIndex(), 2);
  EXPECT_TRUE(c->GetTabs()->GetTab(0)->GetSelected());
  EXPECT_TRUE(c->GetTabs()->GetTab(1)->GetSelected());
  Click(c, second.X, second.Y);
  EXPECT_FALSE(c->GetTabs()->GetTab(1)->GetSelected());
  EXPECT_EQ(log.Changes, 1);
  // Ctrl+click on the current tab: none is current, and the selection goes with it.
  Click(c, third.X, third.Y);
  EXPECT_EQ(c->GetTabIndex(), -1);
  EXPECT_FALSE(c->GetTabs()->GetTab(0)->GetSelected());
  EXPECT_EQ(log.Changes, 2);
  orv::headless::KeyUp(VK_CONTROL);
  Run();
  Click(c, second.X, second.Y);
  EXPECT_EQ(c->GetTabIndex(), 1);
  EXPECT_EQ(log.Changes, 3);
}

// A maximal turned-tab width read from a form description is the one written: the minimum it is
// held to is the minimum of the style the description chooses, which is read after it, not of
// the look and feel's style the control has while it is read.
TEST_F(PCTest, MaxRotatedTabWidthReadsBackAsWritten) {
  auto* c = Add(10, 10, 289, 100);
  c->SetName("Written");
  c->GetLookAndFeel()->SetKind(lfStandard);
  c->SetStyle(9);
  c->SetRotate(true);
  AddTabs(c, {"One", "Two"});
  ASSERT_LT(c->GetPainter()->GetMinTabNormalWidth(-1), 30);
  c->SetMaxRotatedTabWidth(30);
  ASSERT_EQ(c->GetMaxRotatedTabWidth(), 30);
  const std::string text = orv::WriteComponentToText(c);
  c->SetName("Old");
  auto* read = Add(10, 120, 289, 100);
  orv::ReadComponentFromText(read, text);
  EXPECT_EQ(read->GetStyle(), 9);
  EXPECT_EQ(read->GetMaxRotatedTabWidth(), 30);
  // A width below the chosen style's minimum still comes up to that minimum.
  auto* small = Add(10, 230, 289, 60);
  orv::ReadComponentFromText(small,
                             "object Small: TcxTabControl\n"
                             "  LookAndFeel.Kind = lfFlat\n"
                             "  MaxRotatedTabWidth = 10\n"
                             "  Style = 9\n"
                             "end\n");
  EXPECT_EQ(small->GetMaxRotatedTabWidth(), small->GetPainter()->GetMinTabNormalWidth(-1));
  EXPECT_GT(small->GetMaxRotatedTabWidth(), 10);
}

// A dialog the program opens while the user holds a scroll arrow or a button-style tab takes the
// mouse: the release lands on the dialog, so the control lets go of what it held as soon as the
// dialog comes up. The arrow does not scroll on by itself behind and after the dialog, it is not
// left drawn pressed (which refused the next press), and a held tab is not left pressed.
TEST_F(PCTest, ADialogOpenedWhileAnArrowOrTabIsHeldLetsGoOfIt) {
  auto* c = Add(10, 10, 200, 100);
  c->SetStyle(2);
  for (int i = 0; i < 10; ++i) c->GetTabs()->Add("Tab" + std::to_string(i));
  Show();
  TRect arrow;
  for (const auto& position : static_cast<TcxPCStandardPainter*>(c->GetPainter())->GetButtonPositions())
    if (position.Button == nbBottomRight) arrow = position.Rect;
  ASSERT_FALSE(RectIsEmpty(arrow));
  auto holdThenDialog = [&](const TPoint& p) {
    Press(c, p.X, p.Y);
    Owned<TForm> dialog(new TForm(nullptr));
    dialog->SetBounds(500, 500, 100, 100);
    int step = 0;
    orv::headless::SetIdleHandler([&] {
      if (step++ == 0) {
        orv::headless::MouseMove(550, 550);
        orv::headless::MouseUp(0);
      } else {
        dialog->SetModalResult(mrOk);
      }
      return true;
    });
    dialog->ShowModal();
    orv::headless::SetIdleHandler(nullptr);
    Run();
  };

  holdThenDialog(Center(arrow));
  ASSERT_EQ(c->GetFirstShownTab(), 1);
  EXPECT_EQ(c->GetNavigatorButtonState(nbBottomRight), nbsNormal);
  orv::headless::AdvanceTime(2000);
  EXPECT_EQ(c->GetFirstShownTab(), 1);
  Click(c, Center(arrow).X, Center(arrow).Y);
  EXPECT_EQ(c->GetFirstShownTab(), 2);

  const Integer index = c->GetTabs()->GetVisibleTab(c->GetFirstShownTab())->GetIndex();
  holdThenDialog(Center(TabRect(c, index)));
  EXPECT_EQ(c->GetPressedTabVisibleIndex(), -1);
  EXPECT_EQ(c->GetTabIndex(), 0);
}

// In the slanted styles a tab overlaps the next one, so the row may end inside a tab that is not
// the last one it shows: a tab selected there (by the keys or a click on its visible part) is
// scrolled into view whole, not left cut under the navigator buttons.
TEST_F(PCTest, ATabSelectedWhereTheRowCutsItIsScrolledIntoViewWhole) {
  for (int style : {9, 10})
    for (TcxTabPosition position : {tpTop, tpLeft}) {
      SCOPED_TRACE(::testing::Message() << "style " << style << " position " << int(position));
      auto* c = Add(10, 10, 200, 200);
      c->SetStyle(style);
      c->SetTabPosition(position);
      c->SetOptions(cxPCDefaultOptions + TcxPCOptions{pcoGoDialog, pcoCloseButton});
      AddTabs(c, {"Alpha", "B", "Charlie", "D", "Echo", "F", "Golf", "H", "WWWWWWWWWWWW", "I", "Juliet", "K", "L",
                  "Mike", "N"});
      Show();
      c->SetFocus();
      Run();
      // Whether the selected tab lies whole within the row (along the strip).
      auto selectedIsWhole = [&]() {
        const Boolean horizontal = c->IsHorizontalStrip();
        const TRect row = c->GetTabsPositionRecord().NormalTabsRect;
        const Integer start = horizontal ? row.Left : row.Top;
        const Integer end = start + c->GetTabsPositionRecord().NormalRowWidth;
        const TRect tab = TabRect(c, c->GetTabIndex());
        return c->IsTabShown(c->GetMainTabVisibleIndex()) && (horizontal ? tab.Left : tab.Top) >= start &&
               (horizontal ? tab.Right : tab.Bottom) <= end;
      };
      const Word forward = c->IsBackwardStrip() ? VK_LEFT : VK_RIGHT;
      for (int i = 1; i < 15; ++i) {
        orv::headless::PressKey(forward);
        Run();
        ASSERT_EQ(c->GetTabIndex(), i);
        EXPECT_TRUE(selectedIsWhole()) << "tab " << i << ", shown " << c->GetFirstShownTab() << ".."
                                       << c->GetLastShownTab();
      }
      Form->RemoveControl(c);
      c->Free();
    }
}

// Ctrl+Tab goes on from the tab the arrows marked in a button style: when that step lands on the
// selected tab, the mark goes and the next Ctrl+Tab steps on from the selected tab, so the keys
// never stay stuck between the two.
TEST_F(PCTest, CtrlTabKeepsMovingAfterTheArrowsMarkedTheSelectedTabsNeighbour) {
  struct Case {
    Word arrow;
    bool shift;
    Integer start, expected;
  };
  for (const Case& k : {Case{VK_RIGHT, true, 0, 3}, Case{VK_LEFT, false, 3, 0}}) {
    SCOPED_TRACE(::testing::Message() << "from " << k.start);
    auto* c = Add(10, 10, 289, 100);
    c->SetStyle(2);
    AddTabs(c, {"A", "B", "C", "D"});
    c->SetTabIndex(k.start);
    Show();
    c->SetFocus();
    Run();
    orv::headless::PressKey(k.arrow);
    Run();
    ASSERT_NE(c->GetTrackingTabVisibleIndex(), -1);
    for (int i = 0; i < 2; ++i) {
      orv::headless::PressKey(VK_TAB, k.shift, true);
      Run();
    }
    EXPECT_EQ(c->GetTabIndex(), k.expected);
    Form->RemoveControl(c);
    c->Free();
  }
}

// A click on a tab the row's end cuts brings it into view, moving the row under the pointer: the
// second click of a double click then lands on the next tab, yet the pair takes the tab its first
// click took, in a tab style (selected at the press) and a button style (at the release).
TEST_F(PCTest, ADoubleClickOnACutTabSelectsThatTab) {
  for (int style : {1, 2}) {
    SCOPED_TRACE(::testing::Message() << "style " << style);
    auto* c = Add(10, 10, 200, 100);
    c->SetStyle(style);
    AddTabs(c, {"Alpha", "Bravo", "Charlie", "Delta", "Echo", "Foxtrot", "Golf", "Hotel", "India"});
    Show();
    const Integer cut = c->GetLastShownTab();
    ASSERT_GT(cut, 0);
    ASSERT_FALSE(c->GetLastTabFullyVisible());
    const TRect r = c->GetTabs()->GetVisibleTab(cut)->GetVisibleRect();
    const TPoint p = At(c, r.Left + 3, (r.Top + r.Bottom) / 2);
    orv::headless::AdvanceTime(1000);
    orv::headless::DoubleClick(p.X, p.Y);
    Run();
    EXPECT_EQ(c->GetTabIndex(), cut);
    EXPECT_EQ(c->GetPressedTabVisibleIndex(), -1);
    // The next click there is a click of its own: it takes the tab now under the pointer.
    orv::headless::AdvanceTime(1000);
    orv::headless::Click(p.X, p.Y);
    Run();
    EXPECT_NE(c->GetTabIndex(), cut);
    Form->RemoveControl(c);
    c->Free();
  }
}
