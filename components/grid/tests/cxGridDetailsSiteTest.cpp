// The grid's top details site: level tabs on top and on the left, the frame and client area
// around the active view, tab clicks and accelerators switching the active level (the click frees
// the tab control that handles it, since the grid makes its details site again), the tab hit
// test, captions without accelerators, and golden images of both tab positions.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "components/foundation/cxLookAndFeelPainters.h"
#include "components/foundation/cxStyles.h"
#include "components/grid/tests/GridFixture.h"
#include "platform/drawing/GoldenImage.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/ImgList.h"

namespace grid_test {
namespace {

std::string DetailsSiteGoldenPath(const char* name) {
  return std::string(ORV_SOURCE_DIR) + "/components/grid/tests/golden/" + name;
}

class DetailsSiteTest : public GridFixture {
 protected:
  void SetUp() override {
    GridFixture::SetUp();
    Towns = AddLevelWithView(&TownsLevel);
    Countries = AddLevelWithView(&CountriesLevel);
    TownsLevel->SetCaption("&Города"_a);
    CountriesLevel->SetCaption("&Страны"_a);
  }
  void ShowWithTabs(TcxGridDetailTabsPosition position, Integer frameWidth = 0) {
    Grid->GetRootLevelOptions()->SetDetailTabsPosition(position);
    Grid->GetRootLevelOptions()->SetDetailFrameWidth(frameWidth);
    Show();
    Run();
  }
  TcxGridTopDetailsSiteViewInfo* Site() const { return Grid->GetViewInfo()->GetDetailsSiteViewInfo(); }
  TcxGridLevelTabControl* Tabs() const { return Site()->GetTabsViewInfo()->GetTabControl(); }
  // A panel beside the grid that starts a drag of its own when pressed.
  TPanel* DragSource() {
    auto* source = new TPanel(Form.get());
    source->SetParent(Form.get());
    source->SetBounds(320, 10, 50, 50);
    source->SetDragMode(dmAutomatic);
    Run();
    return source;
  }
  // Presses the source, moves far enough to start its drag, then moves onto the screen point.
  void DragFromTo(TControl* source, TPoint to) {
    const TPoint from = source->ClientToScreen(TPoint{10, 10});
    orv::headless::MouseMove(from.X, from.Y);
    orv::headless::MouseDown();
    Run();
    orv::headless::MouseMove(from.X + 10, from.Y + 10);
    Run();
    orv::headless::MouseMove(to.X, to.Y);
    Run();
  }
  // A screen point inside the tab of the visible index.
  TPoint TabPoint(Integer visibleIndex) {
    TcxGridLevelTabControl* tabs = Tabs();
    const Boolean vertical = Site()->GetTabsViewInfo()->IsVertical();
    for (Integer along = 0; along < (vertical ? tabs->GetHeight() : tabs->GetWidth()); ++along) {
      const TPoint p = vertical ? TPoint{tabs->GetWidth() / 2, along} : TPoint{along, tabs->GetHeight() / 2};
      if (tabs->GetTabVisibleIndexAt(p.X, p.Y) == visibleIndex) {
        const TPoint q = vertical ? TPoint{p.X, p.Y + 5} : TPoint{p.X + 5, p.Y};
        return tabs->ClientToScreen(q);
      }
    }
    ADD_FAILURE() << "no tab " << visibleIndex;
    return TPoint{0, 0};
  }
  // The goldens' captions carry no accelerator markers: the tab control draws a caption's
  // ampersands as they stand.
  void ExpectGolden(const char* name) {
    TownsLevel->SetCaption("Города"_a);
    CountriesLevel->SetCaption("Страны"_a);
    Run();
    const orv::TImageCheck check =
        orv::MatchGoldenImage(orv::headless::CaptureWindow(Grid->GetHandle()), DetailsSiteGoldenPath(name));
    EXPECT_TRUE(check) << check.Message;
  }

  TcxGridLevel* TownsLevel = nullptr;
  TcxGridLevel* CountriesLevel = nullptr;
  TTestGridView* Towns = nullptr;
  TTestGridView* Countries = nullptr;
};

TEST_F(DetailsSiteTest, WithoutTabsTheActiveViewTakesTheWholeClientArea) {
  ShowWithTabs(dtpNone);
  ASSERT_NE(Site(), nullptr);
  EXPECT_FALSE(Site()->HasTabs());
  EXPECT_EQ(Site()->GetBounds(), Grid->GetClientBounds());
  EXPECT_EQ(Towns->GetSite()->GetBoundsRect(), Grid->GetClientBounds());
}

TEST_F(DetailsSiteTest, TopTabsLieAboveTheFrameAndTheViewInsideIt) {
  ShowWithTabs(dtpTop, 2);
  ASSERT_TRUE(Site()->HasTabs());
  TcxCustomGridDetailsSiteTabsViewInfo* tabs = Site()->GetTabsViewInfo();
  EXPECT_FALSE(tabs->IsVertical());
  ASSERT_EQ(Tabs()->GetTabs()->GetCount(), 2);
  EXPECT_EQ(Tabs()->GetTabLevel(0), TownsLevel);
  EXPECT_EQ(Tabs()->GetTabLevel(1), CountriesLevel);
  EXPECT_EQ(Tabs()->SelectedLevel(), TownsLevel);
  EXPECT_EQ(Tabs()->GetParent(), Grid);
  const TRect client = Grid->GetClientBounds();
  const Integer tabsHeight = tabs->GetHeight();
  EXPECT_GT(tabsHeight, 0);
  EXPECT_EQ(tabs->GetBounds(), (TRect{client.Left, client.Top, client.Right, client.Top + tabsHeight}));
  const TRect viewArea{client.Left + 2, client.Top + tabsHeight + 2, client.Right - 2, client.Bottom - 2};
  EXPECT_EQ(Site()->GetClientBoundsValue(), viewArea);
  EXPECT_EQ(Towns->GetSite()->GetBoundsRect(), viewArea);
  EXPECT_EQ(Site()->GetNonClientHeight(), tabsHeight + 4);
  ExpectGolden("details-site-top-tabs.png");
}

TEST_F(DetailsSiteTest, LeftTabsAreRotatedBesideTheView) {
  ShowWithTabs(dtpLeft, 1);
  ASSERT_TRUE(Site()->HasTabs());
  TcxCustomGridDetailsSiteTabsViewInfo* tabs = Site()->GetTabsViewInfo();
  EXPECT_TRUE(tabs->IsVertical());
  EXPECT_TRUE(Tabs()->GetRotate());
  EXPECT_EQ(Tabs()->GetTabPosition(), tpLeft);
  const TRect client = Grid->GetClientBounds();
  const Integer tabsWidth = tabs->GetWidth();
  EXPECT_GT(tabsWidth, 0);
  EXPECT_EQ(Towns->GetSite()->GetBoundsRect(),
            (TRect{client.Left + tabsWidth + 1, client.Top + 1, client.Right - 1, client.Bottom - 1}));
  ExpectGolden("details-site-left-tabs.png");
}

TEST_F(DetailsSiteTest, ClickingATabActivatesItsLevelThoughTheClickRebuildsTheTabs) {
  for (TcxGridDetailTabsPosition position : {dtpTop, dtpLeft}) {
    SCOPED_TRACE(position == dtpTop ? "top" : "left");
    ShowWithTabs(position);
    Grid->SetActiveLevel(TownsLevel);
    Run();
    TcxGridLevelTabControl* clicked = Tabs();
    const TPoint second = TabPoint(1);
    orv::headless::Click(second.X, second.Y);
    Run();
    EXPECT_EQ(Grid->GetActiveLevel(), CountriesLevel);
    EXPECT_EQ(Grid->GetFocusedView(), Countries);
    EXPECT_TRUE(Countries->GetSite()->GetVisible());
    // The grid made its tabs again for the new active level.
    EXPECT_NE(Tabs(), clicked);
    EXPECT_EQ(Tabs()->SelectedLevel(), CountriesLevel);
    const TPoint first = TabPoint(0);
    orv::headless::Click(first.X, first.Y);
    Run();
    EXPECT_EQ(Grid->GetActiveLevel(), TownsLevel);
    EXPECT_EQ(Tabs()->SelectedLevel(), TownsLevel);
  }
}

TEST_F(DetailsSiteTest, ATabIsHitTestedAndOpenedByADragRestingOnIt) {
  ShowWithTabs(dtpTop);
  const TPoint second = Grid->ScreenToClient(TabPoint(1));
  auto* hitTest = dynamic_cast<TcxGridDetailsSiteTabHitTest*>(Grid->GetViewInfo()->GetHitTest(second));
  ASSERT_NE(hitTest, nullptr);
  EXPECT_EQ(hitTest->GetHitTestCode(), htTab);
  EXPECT_EQ(hitTest->GetLevel(), CountriesLevel);
  EXPECT_EQ(hitTest->GetOwner(), Grid);
  // Below the tabs the active view answers.
  const TPoint inView{Grid->GetClientBounds().Left + 15, Grid->GetClientBounds().Bottom - 5};
  EXPECT_EQ(dynamic_cast<TcxGridDetailsSiteTabHitTest*>(Grid->GetViewInfo()->GetHitTest(inView)), nullptr);
  TcxCustomGridDragOpenInfo* info = Grid->GetController()->GetDragOpenInfo(second);
  ASSERT_NE(info, nullptr);
  info->Open();
  info->Free();
  EXPECT_EQ(Grid->GetActiveLevel(), CountriesLevel);
}

// Something dragged from another control and held over a tab opens that tab once the grid's wait
// time has passed, not before; with drag opening off it never does.
TEST_F(DetailsSiteTest, ADragHeldOverATabOpensItAfterTheWaitTime) {
  ShowWithTabs(dtpTop);
  TPanel* source = DragSource();
  const auto dragOverSecondTab = [&] {
    const TPoint tab = TabPoint(1);
    DragFromTo(source, tab);
    orv::headless::MouseMove(tab.X + 1, tab.Y);  // the same tab: the wait goes on
    Run();
  };
  const auto drop = [&] {
    orv::headless::MouseUp();
    Run();
  };

  Grid->SetDragOpeningWaitTime(300);
  dragOverSecondTab();
  orv::headless::AdvanceTime(250);
  Run();
  EXPECT_EQ(Grid->GetActiveLevel(), TownsLevel) << "still waiting";
  orv::headless::AdvanceTime(100);
  Run();
  EXPECT_EQ(Grid->GetActiveLevel(), CountriesLevel);
  drop();

  TownsLevel->SetActive(true);
  Run();
  Grid->SetDragOpening(false);
  dragOverSecondTab();
  orv::headless::AdvanceTime(1000);
  Run();
  EXPECT_EQ(Grid->GetActiveLevel(), TownsLevel);
  drop();
}

// A level freed while a drag rests on its tab takes the pending opening with it: the wait runs
// out without opening anything, and the active level stays.
TEST_F(DetailsSiteTest, ALevelFreedUnderAWaitingDragIsNotOpened) {
  ShowWithTabs(dtpTop);
  TPanel* source = DragSource();
  Grid->SetDragOpeningWaitTime(300);
  const TPoint tab = TabPoint(1);
  DragFromTo(source, tab);
  ASSERT_NE(Grid->GetController()->GetDragOpenInfoValue(), nullptr) << "the drag waits on the tab";
  CountriesLevel->Free();
  CountriesLevel = nullptr;
  EXPECT_EQ(Grid->GetController()->GetDragOpenInfoValue(), nullptr);
  EXPECT_EQ(Grid->GetController()->GetDragOpenTimer(), nullptr);
  orv::headless::AdvanceTime(400);
  Run();
  EXPECT_EQ(Grid->GetActiveLevel(), TownsLevel);
  orv::headless::MouseUp();
  Run();
}

// The grid's own drag handlers that a program sets, noting where a drag went over and dropped.
class TGridDrops : public TObject {
 public:
  void DragOver(TObject*, TObject*, Integer x, Integer y, TDragState, bool& accept) {
    Overs.push_back(TPoint{x, y});
    accept = true;
  }
  void DragDrop(TObject*, TObject*, Integer x, Integer y) { Drops.push_back(TPoint{x, y}); }
  std::vector<TPoint> Overs;
  std::vector<TPoint> Drops;
};

// The level tabs are part of the grid for a drag: a drag over them is the grid's to accept, in the
// grid's coordinates, and a drop on them is dropped on the grid.
TEST_F(DetailsSiteTest, ADropOnTheLevelTabsIsDroppedOnTheGrid) {
  ShowWithTabs(dtpTop);
  TGridDrops drops;
  Grid->SetOnDragOver(TDragOverEvent(&drops, &TGridDrops::DragOver));
  Grid->SetOnDragDrop(TDragDropEvent(&drops, &TGridDrops::DragDrop));
  TPanel* source = DragSource();
  const TPoint tab = TabPoint(1);
  DragFromTo(source, tab);
  const TPoint inGrid = Grid->ScreenToClient(tab);
  ASSERT_FALSE(drops.Overs.empty()) << "the grid is asked whether it takes the drag";
  EXPECT_EQ(drops.Overs.back(), inGrid);
  orv::headless::MouseUp();
  Run();
  ASSERT_EQ(drops.Drops.size(), 1u);
  EXPECT_EQ(drops.Drops[0], inGrid);
}

// Something dropped on a level tab before the wait ran out ends the drag there: the tab the drag
// rested on stays closed, however long the grid waits afterwards.
TEST_F(DetailsSiteTest, ADropOnATabBeforeTheWaitEndsLeavesTheTabClosed) {
  ShowWithTabs(dtpTop);
  TGridDrops drops;
  Grid->SetOnDragOver(TDragOverEvent(&drops, &TGridDrops::DragOver));
  Grid->SetOnDragDrop(TDragDropEvent(&drops, &TGridDrops::DragDrop));
  Grid->SetDragOpeningWaitTime(300);
  TPanel* source = DragSource();
  const TPoint tab = TabPoint(1);
  DragFromTo(source, tab);
  orv::headless::AdvanceTime(100);
  Run();
  orv::headless::MouseUp();
  Run();
  ASSERT_EQ(drops.Drops.size(), 1u) << "the grid took the drop";
  orv::headless::AdvanceTime(1000);
  Run();
  EXPECT_EQ(Grid->GetActiveLevel(), TownsLevel);
  EXPECT_EQ(Grid->GetController()->GetDragOpenInfoValue(), nullptr);
  EXPECT_EQ(Grid->GetController()->GetDragOpenTimer(), nullptr);
}

// A panel whose drags carry a small red image.
class TImagePanel : public TPanel {
  ORV_CLASS(TImagePanel, TPanel)
 public:
  explicit TImagePanel(TComponent* owner) : TPanel(owner), Images(new TDragImageList(nullptr, 12, 8)) {
    std::unique_ptr<TBitmap, orv::FreeDeleter> bitmap(new TBitmap);
    bitmap->SetSize(12, 8);
    bitmap->GetCanvas()->GetBrush()->SetColor(clRed);
    bitmap->GetCanvas()->FillRect(TRect{0, 0, 12, 8});
    Images->Add(bitmap.get(), nullptr);
    Images->SetDragImage(0, 2, 3);
  }
  ~TImagePanel() override { Images->Free(); }
  TDragImageList* GetDragImages() override { return Images; }
  TDragImageList* Images;
};

// The grid shows a drag's image over its own window: over the frame around the view and over the
// level tabs.
TEST_F(DetailsSiteTest, ADragShowsItsImageOverTheGridsFrameAndTabs) {
  ShowWithTabs(dtpTop, 6);
  auto* source = new TImagePanel(Form.get());
  source->SetParent(Form.get());
  source->SetBounds(320, 10, 50, 50);
  source->SetDragMode(dmAutomatic);
  Run();
  const TPoint from = source->ClientToScreen(TPoint{10, 10});
  orv::headless::MouseMove(from.X, from.Y);
  orv::headless::MouseDown();
  Run();
  orv::headless::MouseMove(from.X + 10, from.Y + 10);
  Run();
  ASSERT_TRUE(source->Dragging());
  HWND image = source->Images->GetDragImageWindow();
  ASSERT_NE(image, nullptr);
  const TRect frame = Site()->GetFrameBounds();
  const TPoint onFrame = Grid->ClientToScreen(TPoint{frame.Left + 2, frame.Bottom - 2});
  ASSERT_EQ(FindDragTarget(onFrame, false), Grid);
  orv::headless::MouseMove(onFrame.X, onFrame.Y);
  Run();
  EXPECT_TRUE(IsWindowVisible(image)) << "over the frame";
  const TPoint tab = TabPoint(1);
  orv::headless::MouseMove(tab.X, tab.Y);
  Run();
  EXPECT_TRUE(IsWindowVisible(image)) << "over a level tab";
  orv::headless::PressKey(VK_ESCAPE);
  Run();
  orv::headless::MouseUp();
  Run();
}

TEST_F(DetailsSiteTest, TheTopTabsAcceleratorsSelectTheirLevel) {
  ShowWithTabs(dtpTop);
  EXPECT_TRUE(Tabs()->GetShowAccelerators());
  EXPECT_EQ(Tabs()->GetTabs()->GetTab(1)->GetCaption(), "&Страны"_a);
  EXPECT_FALSE(Grid->GetViewInfo()->GetDetailsSiteViewInfo()->ProcessDialogChar('x'));
  EXPECT_TRUE(Grid->GetViewInfo()->GetDetailsSiteViewInfo()->ProcessDialogChar(("с"_a).c_str()[0]));
  Run();
  EXPECT_EQ(Grid->GetActiveLevel(), CountriesLevel);
}

TEST_F(DetailsSiteTest, WithoutAcceleratorsCaptionsShowTheirAmpersandsLiterally) {
  ShowWithTabs(dtpTop);
  struct TCase {
    const char* Caption;
    const char* Shown;
  };
  const TCase cases[] = {{"&Towns", "Towns"}, {"A && B", "A && B"}, {"Plain", "Plain"}, {"&&&X", "&&X"}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Caption);
    TownsLevel->SetCaption(c.Caption);
    Run();
    Tabs()->SetShowAccelerators(false);
    EXPECT_EQ(Tabs()->GetTabs()->GetTab(0)->GetCaption(), AnsiString(c.Shown));
    Tabs()->SetShowAccelerators(true);
    EXPECT_EQ(Tabs()->GetTabs()->GetTab(0)->GetCaption(), AnsiString(c.Caption));
  }
}

// A skin of the level tabs' own.
class TLevelTabsSkin : public TcxUltraFlatLookAndFeelPainter {
  ORV_CLASS(TLevelTabsSkin, TcxUltraFlatLookAndFeelPainter)
};

const TLevelTabsSkin& LevelTabsSkin() {
  static const TLevelTabsSkin skin;
  return skin;
}

// Pixels of the control that are clearly red (the captions' smoothed edges included).
Integer RedPixels(TWinControl* control) {
  const orv::TSurface surface = orv::headless::CaptureWindow(control->GetHandle());
  Integer count = 0;
  for (int y = 0; y < surface.Height(); ++y)
    for (int x = 0; x < surface.Width(); ++x) {
      const COLORREF c = orv::PixelToColor(surface.Pixel(x, y));
      if (GetRValue(c) >= 0xC0 && GetGValue(c) < 0x40 && GetBValue(c) < 0x40) ++count;
    }
  return count;
}

// The level's tab style colours the tab captions, unless a skin draws the tabs: then the skin's
// own text colour stands.
TEST_F(DetailsSiteTest, TheTabStyleColoursTheCaptionsExceptUnderASkin) {
  RegisterLookAndFeelPainter(&LevelTabsSkin());
  GetExtendedStylePainters()->Register("LevelTabsSkin", &LevelTabsSkin());
  Owned<TcxStyle> tab(new TcxStyle(nullptr));
  tab->SetTextColor(clRed);
  Grid->GetRootLevelStyles()->SetTab(tab.get());
  ShowWithTabs(dtpTop);
  Tabs()->Update();
  EXPECT_GT(RedPixels(Tabs()), 0) << "captions in the style's text colour";
  Grid->GetLookAndFeel()->SetSkinName("LevelTabsSkin");
  Run();
  ASSERT_NE(Tabs()->GetLookAndFeel()->GetSkinPainter(), nullptr);
  Tabs()->Invalidate();
  Tabs()->Update();
  EXPECT_EQ(RedPixels(Tabs()), 0) << "captions in the skin's colour";
  Grid->GetLookAndFeel()->SetSkinName("");
  Run();
  Grid->GetRootLevelStyles()->SetTab(nullptr);
  GetExtendedStylePainters()->Unregister("LevelTabsSkin");
}

TEST_F(DetailsSiteTest, AnEmptyLevelHasNoTabWhenTabsForEmptyDetailsIsOff) {
  Grid->GetRootLevelOptions()->SetTabsForEmptyDetails(false);
  ShowWithTabs(dtpTop);
  // Neither view has records: only the active level keeps its tab.
  ASSERT_EQ(Tabs()->GetTabs()->GetCount(), 1);
  EXPECT_EQ(Tabs()->GetTabLevel(0), Grid->GetActiveLevel());
}

// What the grid's own mouse handlers hear, in its client coordinates.
struct TGridMouseLog {
  std::vector<std::string> Events;
  std::vector<TPoint> Points;
  void Down(TObject*, TMouseButton, TShiftState, Integer x, Integer y) { Add("down", x, y); }
  void Up(TObject*, TMouseButton, TShiftState, Integer x, Integer y) { Add("up", x, y); }
  void Move(TObject*, TShiftState, Integer x, Integer y) { Add("move", x, y); }
  void Double(TObject*) { Events.push_back("double"); }
  void Add(const char* name, Integer x, Integer y) {
    Events.push_back(name);
    Points.push_back(TPoint{x, y});
  }
};

TEST_F(DetailsSiteTest, TheTabsPassTheirMouseToTheGridAtThePointInItsClientArea) {
  for (TcxGridDetailTabsPosition position : {dtpTop, dtpLeft}) {
    SCOPED_TRACE(position == dtpTop ? "top" : "left");
    ShowWithTabs(position);
    Grid->SetActiveLevel(TownsLevel);
    Run();
    TGridMouseLog log;
    Grid->SetOnMouseDown(TMouseEvent(&log, &TGridMouseLog::Down));
    Grid->SetOnMouseUp(TMouseEvent(&log, &TGridMouseLog::Up));
    Grid->SetOnMouseMove(TMouseMoveEvent(&log, &TGridMouseLog::Move));
    Grid->SetOnDblClick(TNotifyEvent(&log, &TGridMouseLog::Double));
    // A click on the selected tab, and one on the other tab, which rebuilds the tabs under it.
    for (Integer tab : {0, 1}) {
      const TPoint screen = TabPoint(tab);
      const TPoint client = Grid->ScreenToClient(screen);
      log = TGridMouseLog();
      orv::headless::Click(screen.X, screen.Y);
      Run();
      ASSERT_EQ(log.Events, (std::vector<std::string>{"move", "down", "up"})) << tab;
      for (const TPoint& p : log.Points) EXPECT_EQ(p, client) << tab;
    }
    EXPECT_EQ(Grid->GetActiveLevel(), CountriesLevel);
    // A double click on a tab is one for the grid too.
    const TPoint screen = TabPoint(1);
    log = TGridMouseLog();
    orv::headless::DoubleClick(screen.X, screen.Y);
    Run();
    EXPECT_NE(std::find(log.Events.begin(), log.Events.end(), "double"), log.Events.end());
    Grid->SetOnMouseDown(TMouseEvent());
    Grid->SetOnMouseUp(TMouseEvent());
    Grid->SetOnMouseMove(TMouseMoveEvent());
    Grid->SetOnDblClick(TNotifyEvent());
  }
}

}  // namespace
}  // namespace grid_test
