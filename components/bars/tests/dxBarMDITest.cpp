// A frame's bars following its MDI children, driven as a user drives them: maximizing a child
// merges its main menu into the frame's and puts the child's three buttons at the menu's end;
// the restore button takes them away again; Ctrl+F6 moves the merge to the next child; only the
// active child's shortcuts run; the buttons press, light up and release as buttons do; the
// merge follows AlwaysMerge, OnMenuMerge and OnMerge; and an editor typed into on a child's
// toolbar gives the pointer up to the frame's bars only.

#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "components/bars/dxBar.h"
#include "components/bars/dxBarEdit.h"
#include "components/bars/dxBarMDISystemMenu.h"
#include "components/bars/tests/BarManagerFixture.h"
#include "components/bars/tests/MDIFrameFixture.h"
#include "components/foundation/cxGeometry.h"
#include "platform/controls/Forms.h"
#include "platform/forms/Filer.h"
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

// The merged menu of a maximized child, opened from the keyboard or with a click, an entry
// selected with Down, then closed with Esc twice: the frame's manager, which took note of the
// selected entry, holds none of the entries freed with the closed menu (the second Esc looks
// at its selection).
TEST_F(MDIBarsTest, AMergedMenuClosedLeavesTheFramesManagerNoFreedEntry) {
  for (const Boolean fromKeyboard : {true, false}) {
    SCOPED_TRACE(fromKeyboard ? "F10 and Right" : "a click");
    MaximizeA();
    TdxBarControl* window = FrameMenuWindow();
    TdxBarItemLink* edit = nullptr;
    for (Integer i = 0; i < FrameMenu()->GetItemLinks()->GetCount(); ++i)
      if (FrameMenu()->GetItemLinks()->GetItem(i)->GetCaption() == "&Edit") edit = FrameMenu()->GetItemLinks()->GetItem(i);
    ASSERT_NE(edit, nullptr);
    if (fromKeyboard) {
      PressKey(VK_F10);
      for (Integer i = 0; i < 8 && window->GetSelectedLink() != edit; ++i) PressKey(VK_RIGHT);
      ASSERT_EQ(window->GetSelectedLink(), edit);
    } else {
      Click(FrameMenuPoint(edit->GetItemRect()));
    }
    PressKey(VK_DOWN);  // opens the menu on its first entry, or selects it in the open menu
    TdxBarItemControl* entry = FrameManager->GetSelectedItem();
    ASSERT_NE(entry, nullptr);
    ASSERT_NE(entry->GetItemLink()->GetOwnerLinks()->GetBarControl(), window) << "an entry of the open menu";
    orv::TObjectLinkGuard entryAlive(entry);
    PressKey(VK_ESCAPE);  // closes the menu, the frame's menu keeps the keyboard
    ASSERT_FALSE(entryAlive.Alive()) << "the closed menu freed its entries";
    ASSERT_NE(FrameManager->GetSelectedItem(), entry);
    PressKey(VK_ESCAPE);  // leaves the menu: the hint of the selection goes
    EXPECT_EQ(FrameManager->GetSelectedItem(), nullptr);
    Click(MDIButtonPoint(1));
    ASSERT_FALSE(IsZoomed(ChildA->GetHandle()));
  }
}

// The frame's description written while a child is maximized, its menu merged and its system
// menu opened (so the icon's entries exist): it is the description the frame writes with no child
// maximized, and read into a fresh frame it brings only the frame's own components and links.
TEST_F(MDIBarsTest, TheFramesDescriptionWrittenWithAChildMaximizedHoldsOnlyTheFramesOwnBars) {
  auto components = [](TComponent* root) {
    TCaptions names;
    for (Integer i = 0; i < root->GetComponentCount(); ++i)
      names.push_back(std::string(root->GetComponent(i)->ClassName()) + " " + std::string(root->GetComponent(i)->GetName()));
    return names;
  };
  const TCaptions ownComponents = components(Frame);
  const std::string restored = orv::WriteComponentToText(Frame);

  MaximizeA();
  ASSERT_EQ(FrameMenuCaptions(), Merged());
  TdxBarItemLink* icon = FrameMenu()->GetItemLinks()->GetItem(0);
  auto* systemMenu = dynamic_cast<TSystemMenuSubItem*>(icon->GetItem());
  ASSERT_NE(systemMenu, nullptr);
  EXPECT_EQ(systemMenu->GetOwner(), Frame) << "the icon is the frame's component";
  Click(FrameMenuPoint(icon->GetItemRect()));
  ASSERT_GT(systemMenu->GetItemLinks()->GetCount(), 0);
  PressKey(VK_ESCAPE);
  PressKey(VK_ESCAPE);

  // The frame's caption names the maximized child ("Frame - [A]"), and the form writes its
  // caption as its window shows it: that line is left out of the comparison.
  auto withoutCaption = [](std::string text) {
    const std::size_t at = text.find("\n  Caption = ");
    if (at != std::string::npos) text.erase(at, text.find('\n', at + 1) - at);
    return text;
  };
  const std::string maximized = orv::WriteComponentToText(Frame);
  EXPECT_EQ(withoutCaption(maximized), withoutCaption(restored));
  auto* fresh = new TMDITestFrame(nullptr);
  try {
    orv::ReadComponentFromText(fresh, maximized);
  } catch (...) {
    fresh->Free();
    throw;
  }
  EXPECT_EQ(components(fresh), ownComponents);
  TdxBarManager* manager = GetBarManagerOwnedBy(fresh);
  TdxBar* menu = manager ? manager->GetMainMenuBarRaw() : nullptr;
  EXPECT_NE(menu, nullptr);
  if (menu) {
    TCaptions captions;
    for (Integer i = 0; i < menu->GetItemLinks()->GetCount(); ++i) {
      TdxBarItemLink* link = menu->GetItemLinks()->GetItem(i);
      captions.push_back(link->GetItem() ? std::string(link->GetCaption()) : "(a link without item)");
    }
    EXPECT_EQ(captions, Unmerged());
  }
  fresh->Free();
  Run();

  Click(MDIButtonPoint(1));
  ASSERT_FALSE(IsZoomed(ChildA->GetHandle()));
  EXPECT_EQ(orv::WriteComponentToText(Frame), restored);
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

// A dialog that the program opens while an MDI button is held down takes the mouse away: the
// button comes up with it, and the release that follows over the button runs nothing.
TEST_F(MDIBarsTest, ADialogOpenedWhileAButtonIsHeldReleasesTheButton) {
  MaximizeA();
  TdxBarControl* window = FrameMenuWindow();
  const TPoint minimize = MDIButtonPoint(0);
  MoveTo(minimize);
  orv::headless::MouseDown();
  Run();
  ASSERT_EQ(window->GetMDIButtonDrawState(0), 4);
  ASSERT_EQ(GetCapture(), window->GetHandle());
  std::unique_ptr<TForm, orv::FreeDeleter> dialog(new TForm(nullptr));
  dialog->SetBounds(400, 300, 120, 80);
  Integer stateUnderDialog = -1;
  orv::headless::SetIdleHandler([&] {
    if (!dialog->GetVisible()) return false;
    stateUnderDialog = window->GetMDIButtonDrawState(0);
    dialog->SetModalResult(mrCancel);
    return true;
  });
  dialog->ShowModal();
  orv::headless::SetIdleHandler(nullptr);
  EXPECT_EQ(stateUnderDialog, 0) << "the button came up when the dialog opened";
  EXPECT_NE(GetCapture(), window->GetHandle());
  orv::headless::MouseUp();
  Run();
  EXPECT_TRUE(IsZoomed(ChildA->GetHandle())) << "the release over the button ran nothing";
  EXPECT_FALSE(IsIconic(ChildA->GetHandle()));
  EXPECT_NE(window->GetMDIButtonDrawState(0), 4);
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

// Notes the frame's OnMerge: the caption of the child whose manager it names, or "none".
struct TMergeNotes {
  std::vector<std::string> Entries;
  void Merge(TdxBarManager* sender, TdxBarManager* child, Boolean addItems) {
    auto* form = child ? dynamic_cast<TCustomForm*>(child->GetOwner()) : nullptr;
    Entries.push_back(std::string(form ? std::string(form->GetCaption()) : "none") + (addItems ? " add" : " remove"));
  }
};

// OnMerge tells of every child maximized and restored, a child without bars of its own too (it
// names no manager then).
TEST_F(MDIBarsTest, OnMergeTellsOfAChildWithoutBarsMaximizedAndRestored) {
  TMergeNotes notes;
  FrameManager->SetOnMerge(TdxBarMergeEvent(&notes, &TMergeNotes::Merge));
  auto* plain = new TForm(nullptr);
  plain->SetFormStyle(fsMDIChild);
  plain->AfterConstruction();
  plain->SetCaption("C");
  plain->SetBounds(30, 30, 200, 140);
  plain->Show();
  Run();
  ASSERT_EQ(HWND(SendMessage(Frame->GetClientHandle(), WM_MDIGETACTIVE, 0, 0)), plain->GetHandle());
  EXPECT_EQ(notes.Entries, (std::vector<std::string>{"B remove"}));
  notes.Entries.clear();

  const TPoint maximize = FindHitPoint(plain->GetHandle(), HTMAXBUTTON);
  ASSERT_GE(maximize.X, 0);
  Click(maximize);
  ASSERT_TRUE(IsZoomed(plain->GetHandle()));
  EXPECT_EQ(notes.Entries, (std::vector<std::string>{"none add"}));
  EXPECT_EQ(FrameMenuCaptions(), Unmerged());
  notes.Entries.clear();

  Click(MDIButtonPoint(1));
  EXPECT_FALSE(IsZoomed(plain->GetHandle()));
  EXPECT_EQ(notes.Entries, (std::vector<std::string>{"none remove"}));
  // The notes go with the test.
  FrameManager->SetOnMerge(TdxBarMergeEvent());
  plain->Free();
  Run();
}

// The form the user works in, asked of the active frame: its active child, the one a click
// activated; with every child gone, none (the frame itself is not one to work in).
TEST_F(MDIBarsTest, TheFormWorkedInIsTheFramesActiveChildAndNoneWithoutChildren) {
  ASSERT_EQ(GetActiveWindow(), Frame->GetHandle());
  EXPECT_EQ(FindActiveEnabledForm(), ChildB);
  RECT r{};
  GetWindowRect(ChildA->GetHandle(), &r);
  Click(TPoint{r.Left + 8, r.Bottom - 8});
  EXPECT_EQ(FindActiveEnabledForm(), ChildA);
  ChildA->Free();
  ChildA = nullptr;
  ChildB->Free();
  ChildB = nullptr;
  Run();
  ASSERT_EQ(GetActiveWindow(), Frame->GetHandle());
  EXPECT_EQ(FindActiveEnabledForm(), nullptr);
}

// The close button closes the child as its OnClose says; without a handler a child minimizes.
// The maximized child gone to an icon, the next child becomes the active one, restored (nothing
// is maximized any more), and the frame's menu is its own again: no icon, no buttons, nothing
// merged.
TEST_F(MDIBarsTest, TheCloseButtonMinimizesTheChildAndTheFrameMenuIsItsOwnAgain) {
  MaximizeA();
  Click(MDIButtonPoint(2));
  EXPECT_TRUE(IsIconic(ChildA->GetHandle()));
  EXPECT_EQ(HWND(SendMessage(Frame->GetClientHandle(), WM_MDIGETACTIVE, 0, 0)), ChildB->GetHandle());
  EXPECT_FALSE(IsZoomed(ChildB->GetHandle()));
  EXPECT_FALSE(FrameManager->IsMDIChildMaximized());
  EXPECT_EQ(ChildMenu(ChildA)->GetMergeTarget(), nullptr);
  EXPECT_EQ(ChildMenu(ChildB)->GetMergeTarget(), nullptr);
  EXPECT_TRUE(ChildMenu(ChildA)->GetVisible());
  EXPECT_EQ(FrameMenuCaptions(), Unmerged());
  EXPECT_FALSE(FrameMenuWindow()->HasMDIButtons());
  EXPECT_EQ(FrameManager->GetInternalItems()->GetCount(), 0);
  EXPECT_EQ(FrameMenu()->GetItemLinks()->GetCount(), 2) << "no system-menu item";
}

// The maximized child freed, the next child takes its place maximized: the frame's menu merges
// that child's menu, leads with its icon and ends with its buttons, and holds nothing of the
// freed child.
TEST_F(MDIBarsTest, FreeingTheMaximizedChildMaximizesAndMergesTheNextOne) {
  MaximizeA();
  ChildA->Free();
  ChildA = nullptr;
  Run();
  const HWND active = HWND(SendMessage(Frame->GetClientHandle(), WM_MDIGETACTIVE, 0, 0));
  ASSERT_EQ(active, ChildB->GetHandle());
  EXPECT_TRUE(IsZoomed(active));
  EXPECT_TRUE(FrameManager->IsMDIChildMaximized());
  EXPECT_EQ(ChildMenu(ChildB)->GetMergeTarget(), FrameMenu());
  EXPECT_EQ(FrameMenuCaptions(), Merged());
  EXPECT_TRUE(FrameMenuWindow()->HasMDIButtons());
  TdxBarItemLinks* links = FrameMenu()->GetItemLinks();
  ASSERT_GT(links->GetCount(), 0);
  auto* icon = dynamic_cast<TSystemMenuSubItem*>(links->GetItem(0)->GetItem());
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(icon->GetWindow(), ChildB->GetHandle());
  for (Integer i = 0; i < links->GetCount(); ++i) EXPECT_NE(links->GetItem(i)->GetItem(), nullptr) << i;
}

// The program frees the frame before its children while a child's menu is merged into the
// frame's (a maximized child, with its icon on the frame's menu; or the active child restored
// under AlwaysMerge): the frame goes without an error, taking the children's windows with it,
// and the children, merged into nothing, are freed afterwards.
TEST_F(MDIBarsTest, AFrameFreedBeforeItsChildrenWithAMergedMenuGoesQuietly) {
  for (const Boolean maximized : {true, false}) {
    SCOPED_TRACE(maximized ? "a maximized child" : "AlwaysMerge");
    if (!Frame) {
      TearDown();
      SetUp();
    }
    if (maximized) {
      MaximizeA();
      ASSERT_GT(FrameManager->GetInternalItems()->GetCount(), 0) << "the child's icon leads the menu";
    } else {
      FrameManager->SetAlwaysMerge(true);
      RECT r{};
      GetWindowRect(ChildA->GetHandle(), &r);
      Click(TPoint{r.Left + 8, r.Bottom - 8});  // activates A
      ASSERT_EQ(FrameMenuCaptions(), Merged());
    }
    ASSERT_EQ(ChildMenu(ChildA)->GetMergeTarget(), FrameMenu());
    const HWND windows[] = {ChildA->GetHandle(), ChildB->GetHandle()};
    EXPECT_NO_THROW(orv::Free(Frame));
    Frame = nullptr;
    FrameManager = nullptr;
    for (const HWND window : windows) EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(ChildMenu(ChildA)->GetMergeTarget(), nullptr);
    EXPECT_NO_THROW(orv::Free(ChildB));
    ChildB = nullptr;
    EXPECT_NO_THROW(orv::Free(ChildA));
    ChildA = nullptr;
    Run();
  }
}

// The frame's bars customized while a maximized child's menu is merged; meanwhile the program
// activates the other child, or restores the maximized one: when customizing ends, the frame's
// menu holds the menu of the maximized active child only, and a child left behind has its own
// menu bar back.
TEST_F(MDIBarsTest, AChildActivatedOrRestoredWhileTheFrameCustomizesLeavesOnlyTheActiveMenuMerged) {
  for (const Boolean activateOther : {true, false}) {
    SCOPED_TRACE(activateOther ? "the other child activated" : "the child restored");
    MaximizeA();
    FrameManager->SetCustomizingMode(true);
    Run();
    ASSERT_EQ(ChildMenu(ChildA)->GetMergeTarget(), nullptr) << "customizing takes the merge apart";
    if (activateOther) {
      Frame->Next();
      Run();
      ASSERT_EQ(HWND(SendMessage(Frame->GetClientHandle(), WM_MDIGETACTIVE, 0, 0)), ChildB->GetHandle());
      ASSERT_TRUE(IsZoomed(ChildB->GetHandle()));
    } else {
      SendMessage(Frame->GetClientHandle(), WM_MDIRESTORE, WPARAM(ChildA->GetHandle()), 0);
      Run();
      ASSERT_FALSE(IsZoomed(ChildA->GetHandle()));
    }
    FrameManager->SetCustomizingMode(false);
    Run();
    std::vector<TdxBar*> merged;
    for (Integer i = 0; i < FrameMenu()->GetMergedBarCount(); ++i) merged.push_back(FrameMenu()->GetMergedBar(i));
    if (activateOther) {
      EXPECT_EQ(merged, std::vector<TdxBar*>{ChildMenu(ChildB)});
      EXPECT_FALSE(ChildMenu(ChildB)->GetVisible());
      EXPECT_EQ(FrameMenuCaptions(), Merged());
    } else {
      EXPECT_EQ(merged, std::vector<TdxBar*>{});
      EXPECT_EQ(FrameMenuCaptions(), Unmerged());
    }
    EXPECT_EQ(ChildMenu(ChildA)->GetMergeTarget(), nullptr);
    EXPECT_TRUE(ChildMenu(ChildA)->GetVisible());
    // The next round starts from A maximized, B restored.
    if (activateOther) {
      SendMessage(Frame->GetClientHandle(), WM_MDIRESTORE, WPARAM(ChildB->GetHandle()), 0);
      Run();
    }
  }
}

// The child's icon on the frame's menu, the way a user meets it: maximizing the child puts it
// first, restoring takes it away; a click opens the child's system menu as bar items (captions,
// shortcuts and enabled states as the maximized child has them), and Restore and Close chosen
// there run on the child.
TEST_F(MDIBarsTest, TheMaximizedChildsIconLeadsTheFrameMenuAndItsSystemMenuRunsOnTheChild) {
  TdxBarItemLinks* links = FrameMenu()->GetItemLinks();
  auto iconItem = [&]() { return dynamic_cast<TSystemMenuSubItem*>(links->GetItem(0)->GetItem()); };
  auto iconCount = [&]() {
    Integer count = 0;
    for (Integer i = 0; i < links->GetCount(); ++i)
      if (dynamic_cast<TSystemMenuSubItem*>(links->GetItem(i)->GetItem())) ++count;
    return count;
  };
  auto openSystemMenu = [&]() -> TdxBarSubMenuControl* {
    Click(FrameMenuPoint(links->GetItem(0)->GetItemRect()));
    auto* control = dynamic_cast<TdxBarSubItemControl*>(links->GetItem(0)->GetControl());
    return control ? control->GetSubMenuControl() : nullptr;
  };
  auto choose = [&](TdxBarSubMenuControl* menu, orv::AnsiLiteral caption) {
    TdxBarItemLinks* entries = menu->GetItemLinks();
    for (Integer i = 0; i < entries->GetCount(); ++i) {
      TdxBarItemLink* entry = entries->GetItem(i);
      if (entry->GetItem()->GetCaption() != AnsiString(caption)) continue;
      const TRect r = entry->GetItemRect();
      POINT p{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
      ClientToScreen(menu->GetHandle(), &p);
      Click(TPoint{p.X, p.Y});
      return true;
    }
    return false;
  };

  EXPECT_EQ(iconCount(), 0);
  MaximizeA();
  EXPECT_EQ(iconCount(), 1);
  ASSERT_NE(iconItem(), nullptr);
  EXPECT_EQ(iconItem()->GetWindow(), ChildA->GetHandle());
  Click(MDIButtonPoint(1));
  EXPECT_EQ(iconCount(), 0);

  MaximizeA();
  TdxBarSubMenuControl* menu = openSystemMenu();
  ASSERT_NE(menu, nullptr);
  ASSERT_TRUE(IsWindowVisible(menu->GetHandle()));
  struct TEntry {
    orv::AnsiLiteral Caption;
    TShortCut ShortCut;
    bool Enabled;
  };
  const TEntry expected[] = {
      {"&Восстановить"_a, 0, true},
      {"&Переместить"_a, 0, false},
      {"&Размер"_a, 0, false},
      {"&Свернуть"_a, 0, true},
      {"Р&азвернуть"_a, 0, false},
      {"&Закрыть"_a, TShortCut(scCtrl | VK_F4), true},
      {"С&ледующее"_a, TShortCut(scCtrl | VK_F6), true},
  };
  TdxBarItemLinks* entries = menu->GetItemLinks();
  ASSERT_EQ(entries->GetCount(), Integer(std::size(expected)));
  for (Integer i = 0; i < entries->GetCount(); ++i) {
    SCOPED_TRACE(std::string(expected[i].Caption.View()));
    TdxBarItem* entry = entries->GetItem(i)->GetItem();
    EXPECT_EQ(entry->GetCaption(), AnsiString(expected[i].Caption));
    EXPECT_EQ(entry->GetShortCut(), expected[i].ShortCut);
    EXPECT_EQ(entry->GetEnabled(), expected[i].Enabled);
  }
  ASSERT_TRUE(choose(menu, "&Восстановить"_a));
  EXPECT_FALSE(IsZoomed(ChildA->GetHandle()));
  EXPECT_EQ(iconCount(), 0);
  EXPECT_EQ(FrameMenuCaptions(), Unmerged());

  // Close, on a child without an OnClose of its own, minimizes it.
  MaximizeA();
  menu = openSystemMenu();
  ASSERT_NE(menu, nullptr);
  ASSERT_TRUE(choose(menu, "&Закрыть"_a));
  EXPECT_TRUE(IsIconic(ChildA->GetHandle()));
  EXPECT_EQ(iconCount(), 0);
  EXPECT_FALSE(FrameMenuWindow()->HasMDIButtons());
}

// An editor on a child's toolbar, clicked into and typed in, lets the pointer go to its own bars
// and to the frame's, never to the other child's (an edit and a combo alike).
TEST_F(MDIBarsTest, AnEditorTypedIntoOnAChildsToolbarGivesThePointerToTheFramesBarsOnly) {
  TdxBarManager* manager = ChildManager(ChildB);
  TdxBar* tools = manager->GetBarByCaption("Tools");
  ASSERT_NE(tools, nullptr);
  manager->BeginUpdate();
  auto* edit = new TdxBarEdit(ChildB);
  edit->SetParentComponent(manager);
  edit->SetWidth(70);
  auto* combo = new TdxBarCombo(ChildB);
  combo->SetParentComponent(manager);
  combo->SetWidth(70);
  combo->GetItems()->Add("ONE");
  TdxBarItemLink* editLink = tools->GetLinks()->AddItem(edit);
  TdxBarItemLink* comboLink = tools->GetLinks()->AddItem(combo);
  manager->EndUpdate();
  Run();
  TCustomdxBarControl* window = tools->GetControl();
  ASSERT_NE(window, nullptr);
  auto clickEditArea = [&](TdxBarItemLink* link) -> TdxBarWinControl* {
    auto* control = dynamic_cast<TdxBarCustomEditControl*>(link->GetControl());
    if (!control) return nullptr;
    const TRect r = control->GetPartRect(0);
    POINT p{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
    ClientToScreen(window->GetHandle(), &p);
    Click(TPoint{p.X, p.Y});
    return dynamic_cast<TdxBarWinControl*>(window->GetSelectedItemControl());
  };

  TdxBarWinControl* typed = clickEditArea(editLink);
  ASSERT_NE(typed, nullptr);
  ASSERT_TRUE(typed->GetFocused());
  orv::headless::TypeText("abc");
  Run();
  const HWND frameMenu = FrameMenuWindow()->GetHandle();
  EXPECT_TRUE(window->AcceptsMouseMessage(manager, window->GetHandle()));
  EXPECT_TRUE(window->AcceptsMouseMessage(FrameManager, frameMenu));
  EXPECT_FALSE(window->AcceptsMouseMessage(ChildManager(ChildA), ChildMenu(ChildA)->GetControl()->GetHandle()));
  EXPECT_FALSE(window->AcceptsMouseMessage(nullptr, frameMenu));

  typed = clickEditArea(comboLink);
  ASSERT_NE(typed, nullptr);
  ASSERT_TRUE(typed->GetFocused());
  EXPECT_TRUE(window->AcceptsMouseMessage(FrameManager, frameMenu));
  EXPECT_FALSE(window->AcceptsMouseMessage(ChildManager(ChildA), frameMenu));
}

}  // namespace
