// A frame's bars following its MDI children, driven as a user drives them: maximizing a child
// merges its main menu into the frame's and puts the child's three buttons at the menu's end;
// the restore button takes them away again; Ctrl+F6 moves the merge to the next child; only the
// active child's shortcuts run; the buttons press, light up and release as buttons do; and the
// merge follows AlwaysMerge, OnMenuMerge and OnMerge.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "components/bars/dxBar.h"
#include "components/bars/tests/BarManagerFixture.h"
#include "components/bars/tests/MDIFrameFixture.h"
#include "components/foundation/cxGeometry.h"
#include "platform/controls/Forms.h"
#include "platform/windowing/Headless.h"
#include "platform/windowing/Messages.h"
#include "platform/windowing/User.h"

namespace {

using TCaptions = std::vector<std::string>;

class MDIBarsTest : public MDIFrameTest {
 protected:
  // The frame's menu with nothing merged, and with a child's menu between the frame's two (the
  // captions of the frame's own and merged links; the child's system-menu item is not counted).
  static TCaptions Unmerged() { return {"&File", "&Window"}; }
  static TCaptions Merged() { return {"&File", "&Edit", "&Window"}; }
  void MaximizeA() {
    ClickMaximize(ChildA);
    ASSERT_TRUE(IsZoomed(ChildA->GetHandle()));
    ASSERT_EQ(HWND(SendMessage(Frame->GetClientHandle(), WM_MDIGETACTIVE, 0, 0)), ChildA->GetHandle());
  }
  TPoint MDIButtonPoint(Integer kind) const { return FrameMenuPoint(FrameMenuWindow()->GetMDIButtonRect(kind)); }
};

TEST_F(MDIBarsTest, MaximizingAChildMergesItsMenuAndPutsItsButtonsAtTheMenusEnd) {
  EXPECT_EQ(FrameMenuCaptions(), Unmerged());
  EXPECT_FALSE(FrameMenuWindow()->HasMDIButtons());
  EXPECT_TRUE(ChildMenu(ChildA)->GetVisible());

  MaximizeA();
  EXPECT_TRUE(FrameManager->IsMDIChildMaximized());
  EXPECT_EQ(FrameMenuCaptions(), Merged());
  EXPECT_EQ(ChildMenu(ChildA)->GetMergeTarget(), FrameMenu());
  EXPECT_FALSE(ChildMenu(ChildA)->GetVisible()) << "the child's own menu bar hides";
  EXPECT_TRUE(ChildMenu(ChildB)->GetVisible());
  // The three buttons stand at the end of the menu's row, after every link.
  TdxBarControl* window = FrameMenuWindow();
  ASSERT_TRUE(window->ShowsMDISystemMenu());
  ASSERT_TRUE(window->HasMDIButtons());
  const TRect client = window->GetClientRect();
  const TRect minimize = window->GetMDIButtonRect(0);
  const TRect restore = window->GetMDIButtonRect(1);
  const TRect close = window->GetMDIButtonRect(2);
  EXPECT_EQ(close.Right, client.Right - (window->GetDockingStyle() != dsNone ? window->GetMarkAreaSize() : 0));
  EXPECT_EQ(restore.Right, minimize.Right + minimize.Width());
  EXPECT_EQ(close.Left, restore.Right + 2);
  TdxBarItemLinks* links = FrameMenu()->GetItemLinks();
  for (Integer i = 0; i < links->GetCount(); ++i)
    EXPECT_LE(links->GetItem(i)->GetItemRect().Right, minimize.Left) << i;
}

TEST_F(MDIBarsTest, TheRestoreButtonTakesTheButtonsAndTheMergedMenuAway) {
  MaximizeA();
  ASSERT_TRUE(FrameMenuWindow()->HasMDIButtons());
  Click(MDIButtonPoint(1));
  EXPECT_FALSE(IsZoomed(ChildA->GetHandle()));
  EXPECT_FALSE(FrameManager->IsMDIChildMaximized());
  EXPECT_EQ(FrameMenuCaptions(), Unmerged());
  EXPECT_FALSE(FrameMenuWindow()->HasMDIButtons());
  EXPECT_TRUE(RectIsEmpty(FrameMenuWindow()->GetMDIButtonRect(1)));
  EXPECT_EQ(ChildMenu(ChildA)->GetMergeTarget(), nullptr);
  EXPECT_TRUE(ChildMenu(ChildA)->GetVisible()) << "the child's menu bar shows in the child again";
  EXPECT_EQ(FrameManager->GetInternalItems()->GetCount(), 0);
}

TEST_F(MDIBarsTest, CtrlF6MovesTheMergeToTheNextChild) {
  MaximizeA();
  PressKey(VK_F6, true);
  const HWND active = HWND(SendMessage(Frame->GetClientHandle(), WM_MDIGETACTIVE, 0, 0));
  ASSERT_EQ(active, ChildB->GetHandle());
  ASSERT_TRUE(IsZoomed(ChildB->GetHandle())) << "the child activated after a maximized one is maximized";
  EXPECT_EQ(ChildMenu(ChildB)->GetMergeTarget(), FrameMenu());
  EXPECT_EQ(ChildMenu(ChildA)->GetMergeTarget(), nullptr);
  EXPECT_TRUE(ChildMenu(ChildA)->GetVisible());
  EXPECT_FALSE(ChildMenu(ChildB)->GetVisible());
  EXPECT_EQ(FrameMenuCaptions(), Merged());
}

TEST_F(MDIBarsTest, OnlyTheActiveChildsShortcutRuns) {
  // Restored children: B, made last, is active.
  ASSERT_EQ(HWND(SendMessage(Frame->GetClientHandle(), WM_MDIGETACTIVE, 0, 0)), ChildB->GetHandle());
  PressKey('R', true);
  EXPECT_EQ(ChildB->Log, (std::vector<std::string>{"B run"}));
  EXPECT_TRUE(ChildA->Log.empty());
  // Maximized and merged, A's item runs through the frame's menu as well.
  MaximizeA();
  ChildB->Log.clear();
  PressKey('R', true);
  EXPECT_EQ(ChildA->Log, (std::vector<std::string>{"A run"}));
  EXPECT_TRUE(ChildB->Log.empty());
}

TEST_F(MDIBarsTest, AButtonPressedAndReleasedOffItSendsNothingBackOnItRuns) {
  MaximizeA();
  TdxBarControl* window = FrameMenuWindow();
  const TPoint close = MDIButtonPoint(2);
  MoveTo(close);
  EXPECT_EQ(window->GetMDIButtonDrawState(2), 2) << "hot under the pointer";
  orv::headless::MouseDown();
  Run();
  EXPECT_EQ(window->GetMDIButtonDrawState(2), 4);
  // Keys do nothing while the button is held.
  PressKey('R', true);
  EXPECT_TRUE(ChildA->Log.empty());
  MoveTo(TPoint{close.X, close.Y + 60});
  EXPECT_EQ(window->GetMDIButtonDrawState(2), 3);
  orv::headless::MouseUp();
  Run();
  EXPECT_TRUE(IsWindow(ChildA->GetHandle()) && IsWindowVisible(ChildA->GetHandle()));
  EXPECT_TRUE(IsZoomed(ChildA->GetHandle()));
  // Pressed, moved off and back on: the release minimizes the child (the minimize button).
  const TPoint minimize = MDIButtonPoint(0);
  MoveTo(minimize);
  orv::headless::MouseDown();
  Run();
  MoveTo(TPoint{minimize.X, minimize.Y + 60});
  MoveTo(minimize);
  EXPECT_EQ(window->GetMDIButtonDrawState(0), 4);
  orv::headless::MouseUp();
  Run();
  EXPECT_TRUE(IsIconic(ChildA->GetHandle()));
  EXPECT_FALSE(FrameManager->IsMDIChildMaximized());
  EXPECT_EQ(ChildMenu(ChildA)->GetMergeTarget(), nullptr);
}

TEST_F(MDIBarsTest, AChildWithoutMinimizeHasItsButtonGrayed) {
  ChildA->SetBorderIcons(TBorderIcons{biSystemMenu, biMaximize});
  Run();
  MaximizeA();
  TdxBarControl* window = FrameMenuWindow();
  ASSERT_TRUE(window->ShowsMDISystemMenu());
  EXPECT_FALSE(window->IsMDIButtonEnabled(0));
  EXPECT_EQ(window->GetMDIButtonDrawState(0), 1);
  MoveTo(MDIButtonPoint(0));
  EXPECT_EQ(window->GetMDIButtonDrawState(0), 1) << "a grayed button does not light up";
  Click(MDIButtonPoint(0));
  EXPECT_TRUE(IsZoomed(ChildA->GetHandle())) << "nor does it press";
  EXPECT_TRUE(window->IsMDIButtonEnabled(1));
  EXPECT_TRUE(window->IsMDIButtonEnabled(2));
}

TEST_F(MDIBarsTest, AlwaysMergeMergesTheActiveChildRestored) {
  FrameManager->SetAlwaysMerge(true);
  // Activating A (a press on its client area) merges A's menu in place of B's.
  RECT r{};
  GetWindowRect(ChildA->GetHandle(), &r);
  Click(TPoint{r.Left + 8, r.Bottom - 8});
  ASSERT_EQ(HWND(SendMessage(Frame->GetClientHandle(), WM_MDIGETACTIVE, 0, 0)), ChildA->GetHandle());
  EXPECT_EQ(ChildMenu(ChildA)->GetMergeTarget(), FrameMenu());
  EXPECT_EQ(ChildMenu(ChildB)->GetMergeTarget(), nullptr);
  EXPECT_EQ(FrameMenuCaptions(), (TCaptions{"&File", "&Edit", "&Window"}));
  EXPECT_FALSE(FrameMenuWindow()->HasMDIButtons());
  // Maximizing and restoring leave the merge as it is.
  MaximizeA();
  EXPECT_EQ(ChildMenu(ChildA)->GetMergeTarget(), FrameMenu());
  Click(MDIButtonPoint(1));
  EXPECT_EQ(ChildMenu(ChildA)->GetMergeTarget(), FrameMenu());
  EXPECT_EQ(FrameMenuCaptions(), (TCaptions{"&File", "&Edit", "&Window"}));
}

// Notes what the frame's merge events report.
struct TMergeLog {
  std::vector<std::string> Entries;
  TMDITestChild* A = nullptr;
  void MenuMerge(TdxBarManager* sender, TdxBarManager* child, Boolean addItems) {
    Entries.push_back(std::string("menu ") + (child->GetOwner() == A ? "A " : "B ") + (addItems ? "add" : "remove"));
  }
  void Merge(TdxBarManager* sender, TdxBarManager* child, Boolean addItems) {
    Entries.push_back(std::string("merge ") + (child->GetOwner() == A ? "A " : "B ") + (addItems ? "add" : "remove"));
  }
};

TEST_F(MDIBarsTest, OnMenuMergeLetsTheProgramMergeAndOnMergeTellsOfEveryMerge) {
  TMergeLog log;
  log.A = ChildA;
  FrameManager->SetOnMenuMerge(TdxBarMergeEvent(&log, &TMergeLog::MenuMerge));
  FrameManager->SetOnMerge(TdxBarMergeEvent(&log, &TMergeLog::Merge));
  MaximizeA();
  // B, active until then, leaves (its menu is unmerged, though nothing was merged), A comes.
  EXPECT_EQ(log.Entries, (std::vector<std::string>{"menu B remove", "merge B remove", "menu A add", "merge A add"}));
  // The program merged nothing: the child's menu only counts as merged and hides.
  EXPECT_EQ(ChildMenu(ChildA)->GetMergeTarget(), FrameMenu());
  EXPECT_FALSE(ChildMenu(ChildA)->GetVisible());
  EXPECT_EQ(FrameMenuCaptions(), Unmerged());
  log.Entries.clear();
  Click(MDIButtonPoint(1));
  EXPECT_EQ(log.Entries, (std::vector<std::string>{"menu A remove", "merge A remove"}));
  EXPECT_EQ(ChildMenu(ChildA)->GetMergeTarget(), nullptr);
  EXPECT_TRUE(ChildMenu(ChildA)->GetVisible());
  // The log goes with the test; the children freed afterwards must not report to it.
  FrameManager->SetOnMenuMerge(TdxBarMergeEvent());
  FrameManager->SetOnMerge(TdxBarMergeEvent());
}

TEST_F(MDIBarsTest, ClosingTheMaximizedChildMergesTheNextOne) {
  MaximizeA();
  Click(MDIButtonPoint(2));
  // A child's close minimizes it unless its OnClose says otherwise: either way A is no longer the
  // maximized active child, and the frame's menu follows whatever child is active now.
  const HWND active = HWND(SendMessage(Frame->GetClientHandle(), WM_MDIGETACTIVE, 0, 0));
  EXPECT_NE(active, ChildA->GetHandle());
  EXPECT_EQ(ChildMenu(ChildA)->GetMergeTarget(), nullptr);
  if (active == ChildB->GetHandle() && IsZoomed(active)) {
    EXPECT_EQ(ChildMenu(ChildB)->GetMergeTarget(), FrameMenu());
  }
}

TEST_F(MDIBarsTest, FreeingTheMaximizedChildLeavesTheFrameMenuWhole) {
  MaximizeA();
  ChildA->Free();
  ChildA = nullptr;
  Run();
  // The frame's menu holds no link of the freed child; the other child, maximized in its place
  // or not, decides what is merged now.
  for (const std::string& caption : FrameMenuCaptions()) EXPECT_NE(caption, "");
  const HWND active = HWND(SendMessage(Frame->GetClientHandle(), WM_MDIGETACTIVE, 0, 0));
  if (active == ChildB->GetHandle() && IsZoomed(active))
    EXPECT_EQ(ChildMenu(ChildB)->GetMergeTarget(), FrameMenu());
  else
    EXPECT_EQ(FrameMenuCaptions(), Unmerged());
}

}  // namespace
