// A program merges one toolbar into another, or unmerges it, and its own handler run meanwhile
// frees what the merge works on (a toolbar, its manager, the form holding them, an MDI child) and
// may then raise an exception: what is left stays whole and the exception reaches the program.
// Each case runs in a copy of the test process with a deadline, so that a crash or a hang fails
// it by name.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "components/bars/dxBar.h"
#include "components/bars/tests/BarManagerFixture.h"
#include "components/bars/tests/MDIFrameFixture.h"
#include "components/foundation/cxClasses.h"
#include "platform/controls/Forms.h"
#include "platform/controls/tests/support/RunInAChild.h"
#include "platform/runtime/Exceptions.h"

namespace {

const char kMergeRefusal[] = "the program refuses";

// Ends the child copy running a case with the number of the check that failed, told on stderr.
[[noreturn]] void Quit(int check) {
  std::fprintf(stderr, "check %d failed\n", check);
  ::_exit(check);
}

// Whether a component still lives, heard from its free notification: a form's freeing leaves no
// object link dead.
class TMergeTestFreeWatch {
 public:
  explicit TMergeTestFreeWatch(TComponent* component) : FNotificator(new TcxFreeNotificator(nullptr)) {
    FNotificator->SetOnFreeNotification(TcxFreeNotificationEvent::Callable(FOnFreed));
    FNotificator->AddSender(component);
  }
  TMergeTestFreeWatch(const TMergeTestFreeWatch&) = delete;
  TMergeTestFreeWatch& operator=(const TMergeTestFreeWatch&) = delete;
  Boolean Alive() const { return !FFreed; }

 private:
  Boolean FFreed = false;
  std::function<void(TComponent*)> FOnFreed = [this](TComponent*) { FFreed = true; };
  std::unique_ptr<TcxFreeNotificator, orv::FreeDeleter> FNotificator;
};

// ---- A toolbar of an MDI child merged into the frame's toolbar

class MDIMergeHandlerTest : public MDIFrameTest {};

// The program merges the visible toolbar of an MDI child into a toolbar of the frame and unmerges
// it again. Hidden by the merge and shown by the unmerge, the child's toolbar changes its
// visibility while the child's window keeps its place; the child manager's OnBarVisibleChange
// (or the frame manager's link handlers) free the child form, the child's manager or its
// toolbar, and may raise afterwards.
TEST_F(MDIMergeHandlerTest, MergingAChildToolbarSurvivesAHandlerThatFreesTheChildItsManagerOrTheToolbar) {
  enum class TCall { Merge, UnMerge };
  enum class THandler { ChildBarVisibleChange, FrameItemLinkAdd, FrameItemLinkDelete };
  struct TCase {
    const char* Name;
    TCall Call;
    THandler Handler;
    TBarFrees Frees;
    Boolean Throws = false;
  };
  const TCase cases[] = {
      {"merge: the child's OnBarVisibleChange frees the child form", TCall::Merge, THandler::ChildBarVisibleChange,
       TBarFrees::Form},
      {"merge: the child's OnBarVisibleChange frees the child's manager", TCall::Merge,
       THandler::ChildBarVisibleChange, TBarFrees::Manager},
      {"merge: the child's OnBarVisibleChange frees the child's toolbar", TCall::Merge,
       THandler::ChildBarVisibleChange, TBarFrees::Toolbar},
      {"merge: the child's OnBarVisibleChange frees the child form and raises", TCall::Merge,
       THandler::ChildBarVisibleChange, TBarFrees::Form, true},
      {"merge: the frame's OnItemLinkAdd frees the child form", TCall::Merge, THandler::FrameItemLinkAdd,
       TBarFrees::Form},
      {"unmerge: the child's OnBarVisibleChange frees the child form", TCall::UnMerge,
       THandler::ChildBarVisibleChange, TBarFrees::Form},
      {"unmerge: the child's OnBarVisibleChange frees the child's manager", TCall::UnMerge,
       THandler::ChildBarVisibleChange, TBarFrees::Manager},
      {"unmerge: the child's OnBarVisibleChange frees the child's toolbar", TCall::UnMerge,
       THandler::ChildBarVisibleChange, TBarFrees::Toolbar},
      {"unmerge: the child's OnBarVisibleChange frees the child form and raises", TCall::UnMerge,
       THandler::ChildBarVisibleChange, TBarFrees::Form, true},
      {"unmerge: the frame's OnItemLinkDelete frees the child form", TCall::UnMerge, THandler::FrameItemLinkDelete,
       TBarFrees::Form},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const orv::test::TRunEnd end = orv::test::RunInAChild([&] {
      TdxBar* frameTools = AddTestToolbar(FrameManager, Frame, "Frame Tools", dsTop, 1);
      TdxBarManager* childManager = ChildManager(ChildA);
      TdxBar* childTools = childManager->GetBarByCaption("Tools");
      if (!childTools || !childTools->GetVisible()) Quit(10);
      if (c.Call == TCall::UnMerge) frameTools->Merge(childTools);
      Run();
      const TRect bounds = ChildA->GetBoundsRect();
      TObject* victim = c.Frees == TBarFrees::Form      ? static_cast<TObject*>(ChildA)
                        : c.Frees == TBarFrees::Manager ? static_cast<TObject*>(childManager)
                                                        : static_cast<TObject*>(childTools);
      TMergeTestFreeWatch childAlive(ChildA);
      orv::TObjectLinkGuard victimLink(victim);
      const auto victimAlive = [&] { return c.Frees == TBarFrees::Form ? childAlive.Alive() : victimLink.Alive(); };
      Boolean done = false;
      const auto freeIt = [&] {
        if (done) return;
        done = true;
        victim->Free();
        if (c.Throws) throw Exception(kMergeRefusal);
      };
      const auto onVisibleChange = [&](TdxBarManager*, TdxBar*) { freeIt(); };
      const auto onLink = [&](TdxBarManager*, TdxBarItemLink*) { freeIt(); };
      switch (c.Handler) {
        case THandler::ChildBarVisibleChange:
          childManager->SetOnBarVisibleChange(TdxBarVisibleChangeEvent::Callable(onVisibleChange));
          break;
        case THandler::FrameItemLinkAdd: FrameManager->SetOnItemLinkAdd(TdxBarItemLinkEvent::Callable(onLink)); break;
        case THandler::FrameItemLinkDelete:
          FrameManager->SetOnItemLinkDelete(TdxBarItemLinkEvent::Callable(onLink));
          break;
      }
      Boolean raised = false;
      try {
        if (c.Call == TCall::Merge)
          frameTools->Merge(childTools);
        else
          frameTools->UnMerge(childTools);
      } catch (const Exception& e) {
        raised = AnsiString(e.GetMessage()) == kMergeRefusal;
      }
      if (!done) Quit(3);
      if (raised != c.Throws) Quit(4);
      if (victimAlive()) Quit(5);
      Run();
      // The frame's toolbar holds its own button alone, and nothing stays merged into it.
      if (frameTools->GetMergedBarCount() != 0 || frameTools->GetItemLinks()->GetCount() != 1) Quit(6);
      // A child that lives on keeps its place.
      if (childAlive.Alive() && ChildA->GetBoundsRect() != bounds) Quit(7);
      if (childAlive.Alive()) ChildA->Free();
      ChildB->Free();
      Frame->Free();
      Run();
    });
    EXPECT_EQ(end, orv::test::TRunEnd::Returned);
  }
}

// ---- A merge taken back after the program's handler raised

class MergeRollbackTest : public BarFormTest {
 protected:
  MergeRollbackTest() : BarFormTest({100, 100, 420, 300}) {}
};

// The program merges a toolbar, which may stand merged into a third one before (the merge moves
// it), and its OnItemLinkAdd, told of a link the merge adds, frees one of the toolbars, the manager
// or the form, and raises. The merge is taken back on what lives on: the target holds its own
// links alone, a moved toolbar goes back to where it stood, the manager's update is closed, and
// the program gets its exception.
TEST_F(MergeRollbackTest, AMergeWhoseHandlerFreesAToolbarTheManagerOrTheFormAndRaisesIsTakenBackOnWhatLives) {
  enum class TFrees { Nothing, Target, Merged, Previous, Manager, Form };
  struct TCase {
    const char* Name;
    TFrees Frees;
    Boolean Moved;
  };
  const TCase cases[] = {
      {"frees nothing", TFrees::Nothing, false},
      {"frees nothing, the toolbar moved from another", TFrees::Nothing, true},
      {"frees the target toolbar", TFrees::Target, false},
      {"frees the merged toolbar", TFrees::Merged, false},
      {"frees the manager", TFrees::Manager, false},
      {"frees the form", TFrees::Form, false},
      {"frees the target toolbar, the toolbar moved from another", TFrees::Target, true},
      {"frees the merged toolbar, moved from another", TFrees::Merged, true},
      {"frees the toolbar the merged one moved from", TFrees::Previous, true},
      {"frees the manager, the toolbar moved from another", TFrees::Manager, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TearDown();
    SetUp();
    TdxBar* target = AddTestToolbar(Manager, Form.get(), "Tool", dsTop, 2);
    TdxBar* merged = AddTestToolbar(Manager, Form.get(), "Other", dsBottom, 2);
    TdxBar* previous = AddTestToolbar(Manager, Form.get(), "Previous", dsLeft, 1);
    Show();
    const orv::test::TRunEnd end = orv::test::RunInAChild([&] {
      if (c.Moved) previous->Merge(merged);
      TdxBarManager* manager = Manager;
      TObject* victim = nullptr;
      TMergeTestFreeWatch formAlive(Form.get());
      switch (c.Frees) {
        case TFrees::Nothing: break;
        case TFrees::Target: victim = target; break;
        case TFrees::Merged: victim = merged; break;
        case TFrees::Previous: victim = previous; break;
        case TFrees::Manager: victim = manager; break;
        case TFrees::Form: victim = Form.release(); break;
      }
      orv::TObjectLinkGuard victimLink(victim), managerAlive(manager), targetAlive(target), mergedAlive(merged),
          previousAlive(previous);
      const auto victimAlive = [&] { return c.Frees == TFrees::Form ? formAlive.Alive() : victimLink.Alive(); };
      Boolean done = false;
      const auto onLinkAdd = [&](TdxBarManager*, TdxBarItemLink*) {
        if (done) return;
        done = true;
        if (victim) victim->Free();
        throw Exception(kMergeRefusal);
      };
      manager->SetOnItemLinkAdd(TdxBarItemLinkEvent::Callable(onLinkAdd));
      Boolean raised = false;
      try {
        target->Merge(merged);
      } catch (const Exception& e) {
        raised = AnsiString(e.GetMessage()) == kMergeRefusal;
      }
      if (!done) Quit(3);
      if (!raised) Quit(4);
      if (victim && victimAlive()) Quit(5);
      if (managerAlive.Alive()) {
        manager->SetOnItemLinkAdd({});
        if (manager->IsUpdateLocked()) Quit(6);
      }
      if (targetAlive.Alive() && (target->GetMergedBarCount() != 0 || target->GetItemLinks()->GetCount() != 2))
        Quit(7);
      if (mergedAlive.Alive()) {
        TdxBar* expected = c.Moved && previousAlive.Alive() ? previous : nullptr;
        if (merged->GetMergeTarget() != expected) Quit(8);
      }
      if (previousAlive.Alive() && c.Moved && mergedAlive.Alive() && previous->GetItemLinks()->GetCount() != 3)
        Quit(9);
      // A toolbar that lives merged into nothing shows as it did before it was first merged.
      if (mergedAlive.Alive() && !merged->GetMergeTarget() && !merged->GetVisible()) Quit(10);
      Run();
      Form.reset();
      Run();
    });
    EXPECT_EQ(end, orv::test::TRunEnd::Returned);
  }
}

// ---- A maximized MDI child restored while a link handler frees its menu

class MDIMenuRestoreFreesTest : public MDIFrameTest {};

// The user restores a maximized child with the restore button on the frame's menu; the frame
// manager's OnItemLinkDelete, told of a link of the child's menu leaving the frame's, frees the
// child's manager and with it the child's menu: the frame's menu holds its own items alone, and
// the program hears of the unmerge without the freed manager.
TEST_F(MDIMenuRestoreFreesTest, RestoringAChildWhoseMenuIsFreedByALinkHandlerLeavesTheFramesMenuWhole) {
  const orv::test::TRunEnd end = orv::test::RunInAChild([&] {
    TdxBarManager* childManager = ChildManager(ChildA);
    ClickMaximize(ChildA);
    Run();
    if (!IsZoomed(ChildA->GetHandle())) ::_exit(3);
    bool done = false;
    const auto onDelete = [&](TdxBarManager*, TdxBarItemLink* link) {
      if (done || !link->GetItem() || link->GetItem()->GetCaption() != AnsiString("&Edit")) return;
      done = true;
      childManager->Free();
    };
    // The program hears of the unmerge, and of no child manager that is gone by then.
    bool toldUnmerge = false;
    TdxBarManager* toldManager = nullptr;
    const auto onMerge = [&](TdxBarManager*, TdxBarManager* child, Boolean addItems) {
      if (addItems) return;
      toldUnmerge = true;
      toldManager = child;
      if (child) static_cast<void>(child->GetBarCount());
    };
    FrameManager->SetOnItemLinkDelete(TdxBarItemLinkEvent::Callable(onDelete));
    FrameManager->SetOnMerge(TdxBarMergeEvent::Callable(onMerge));
    Click(FrameMenuPoint(FrameMenuWindow()->GetMDIButtonRect(1)));
    Run();
    FrameManager->SetOnItemLinkDelete({});
    FrameManager->SetOnMerge({});
    if (!done) ::_exit(4);
    if (FrameMenuCaptions() != std::vector<std::string>{"&File", "&Window"}) ::_exit(5);
    if (FrameMenu()->GetMergedBarCount() != 0 || FrameManager->IsUpdateLocked()) ::_exit(6);
    if (!toldUnmerge || toldManager) ::_exit(7);
  });
  EXPECT_EQ(end, orv::test::TRunEnd::Returned);
}

}  // namespace
