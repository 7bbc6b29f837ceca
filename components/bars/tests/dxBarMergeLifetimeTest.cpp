// Merging one toolbar into another and unmerging it while the program's handlers (told of each
// link the merge adds, changes or takes away) free a toolbar, the form or the bar manager: the
// program goes on without an error of the merge's own, and what lives is left whole.

#include <gtest/gtest.h>

#include <cstdio>
#include <exception>
#include <string>

#include "components/bars/dxBar.h"
#include "components/bars/tests/BarManagerFixture.h"
#include "components/foundation/cxClasses.h"
#include "platform/controls/Forms.h"
#include "platform/controls/tests/support/HeadlessFormTest.h"
#include "platform/controls/tests/support/RunInAChild.h"

namespace {

class BarMergeLifetimeTest : public BarFormTest {
 protected:
  BarMergeLifetimeTest() : BarFormTest({100, 100, 420, 300}) {}

  // Toolbars A (A1..A3), B (B1, B2), C (C1, C2) and P (P1); with `byCaption`, A and B each begin
  // with a sub item "Sub" merged by caption (holding As and Bs).
  void MakeToolbars(bool byCaption) {
    A = AddTestToolbar(Manager, Form.get(), "A", dsTop, 3);
    B = AddTestToolbar(Manager, Form.get(), "B", dsBottom, 2);
    C = AddTestToolbar(Manager, Form.get(), "C", dsBottom, 2);
    P = AddTestToolbar(Manager, Form.get(), "P", dsTop, 1);
    if (!byCaption) return;
    for (TdxBar* bar : {A, B}) {
      auto* sub = new TdxBarSubItem(Form.get());
      sub->SetParentComponent(Manager);
      sub->SetCaption("Sub");
      sub->SetMergeKind(mkMergeByCaption);
      sub->GetItemLinks()->AddItem(NewTestButton(Manager, Form.get(), bar->GetCaption() + "s"));
      bar->GetLinks()->Insert(0)->SetItem(sub);
    }
  }

  // The captions of the links' items, a sub item's own links in braces, "(empty)" for a link
  // without an item.
  static std::string LinksText(TdxBarItemLinks* links) {
    std::string s;
    for (Integer i = 0; i < links->GetCount(); ++i) {
      TdxBarItem* item = links->GetItem(i)->GetItem();
      if (!s.empty()) s += " ";
      s += item ? std::string(item->GetCaption()) : std::string("(empty)");
      if (auto* sub = dynamic_cast<TdxBarSubItem*>(item)) s += "{" + LinksText(sub->GetItemLinks()) + "}";
    }
    return s;
  }

  TdxBar* A = nullptr;
  TdxBar* B = nullptr;
  TdxBar* C = nullptr;
  TdxBar* P = nullptr;
};

}  // namespace

// What the program hears of a plain merge and unmerge, in order: each link added (before it has
// its item), B hidden; each merged link deleted, last first, B shown again.
TEST_F(BarMergeLifetimeTest, APlainMergeAndUnmergeTellTheProgramOfEachLinkAndOfTheMergedToolbar) {
  MakeToolbars(false);
  auto* sub = new TdxBarSubItem(Form.get());
  sub->SetParentComponent(Manager);
  sub->SetCaption("Sub");
  B->GetLinks()->AddItem(sub);
  Show();
  std::vector<std::string> events;
  const auto linkText = [](TdxBarItemLink* link) {
    TdxBarItem* item = link->GetItem();
    TdxBarItemLinks* links = link->GetOwnerLinks();
    auto* bar = links ? dynamic_cast<TdxBar*>(links->GetOwnerComponent()) : nullptr;
    return std::string(item ? item->GetCaption() : AnsiString("-")) + "@" +
           std::string(bar ? bar->GetCaption() : AnsiString("?"));
  };
  const auto onAdd = [&](TdxBarManager*, TdxBarItemLink* link) { events.push_back("LinkAdd(" + linkText(link) + ")"); };
  const auto onDelete = [&](TdxBarManager*, TdxBarItemLink* link) {
    events.push_back("LinkDelete(" + linkText(link) + ")");
  };
  const auto onVisible = [&](TdxBarManager*, TdxBar* bar) {
    events.push_back("Visible(" + std::string(bar->GetCaption()) + "=" + std::to_string(int(bar->GetVisible())) + ")");
  };
  Manager->SetOnItemLinkAdd(TdxBarItemLinkEvent::Callable(onAdd));
  Manager->SetOnItemLinkDelete(TdxBarItemLinkEvent::Callable(onDelete));
  Manager->SetOnBarVisibleChange(TdxBarVisibleChangeEvent::Callable(onVisible));

  A->Merge(B);
  EXPECT_EQ(events, (std::vector<std::string>{"LinkAdd(-@A)", "LinkAdd(-@A)", "LinkAdd(-@A)", "Visible(B=0)"}));
  EXPECT_EQ(LinksText(A->GetLinks()), "A1 A2 A3 B1 B2 Sub{}");
  events.clear();
  A->UnMerge(B);
  EXPECT_EQ(events,
            (std::vector<std::string>{"LinkDelete(Sub@A)", "LinkDelete(B2@A)", "LinkDelete(B1@A)", "Visible(B=1)"}));
  EXPECT_EQ(LinksText(A->GetLinks()), "A1 A2 A3");
  Manager->SetOnItemLinkAdd({});
  Manager->SetOnItemLinkDelete({});
  Manager->SetOnBarVisibleChange({});
}

// The program merges B into A (B may stand merged into P, C into A), or unmerges every toolbar
// merged into A; a handler frees what the case names, on its n-th call. The program goes on
// without an error, and what lives is left whole: A shows its own links and those of a merged
// toolbar that lives (no empty link, no link of a freed toolbar), B merged into A when both live,
// B shown as before when it lives and is merged into nothing, and the manager's update closed.
// Each case runs in a copy of the test process with a deadline, so that a crash fails it by name.
TEST_F(BarMergeLifetimeTest, MergingOrUnmergingLeavesWhatLivesWholeWhenAHandlerFreesAToolbarTheFormOrTheManager) {
  enum class TCall { Merge, UnMergeAll };
  enum class THandler { LinkAdd, LinkDelete, LinkChange, MergeItemLink };
  enum class TBefore { Nothing, CInA, BInP, ByCaption };
  struct TCase {
    const char* Name;
    TCall Call;
    THandler Handler;
    char Frees;  // 'A', 'B', 'C' or 'P' a toolbar, 'F' the form, 'M' the manager
    int OnCall;
    TBefore Before;
    const char* ALinks;  // nullptr when A goes
  };
  constexpr TCall kMerge = TCall::Merge, kUnMergeAll = TCall::UnMergeAll;
  constexpr THandler kAdd = THandler::LinkAdd, kDelete = THandler::LinkDelete, kChange = THandler::LinkChange;
  constexpr TBefore kPlain = TBefore::Nothing, kCInA = TBefore::CInA, kBInP = TBefore::BInP;
  const TCase cases[] = {
      {"UnMerge(nil) of B: OnItemLinkDelete frees the form", kUnMergeAll, kDelete, 'F', 1, kPlain, nullptr},
      {"UnMerge(nil) of B: OnItemLinkDelete frees the manager", kUnMergeAll, kDelete, 'M', 1, kPlain, nullptr},
      {"UnMerge(nil) of C and B: OnItemLinkDelete frees A", kUnMergeAll, kDelete, 'A', 1, kCInA, nullptr},
      {"UnMerge(nil) of C and B: OnItemLinkDelete frees C", kUnMergeAll, kDelete, 'C', 1, kCInA, "A1 A2 A3"},
      {"merge B out of P: OnItemLinkDelete frees A", kMerge, kDelete, 'A', 1, kBInP, nullptr},
      {"merge B out of P: OnItemLinkDelete frees B", kMerge, kDelete, 'B', 1, kBInP, "A1 A2 A3"},
      {"merge B out of P: OnItemLinkDelete frees P", kMerge, kDelete, 'P', 1, kBInP, "A1 A2 A3 B1 B2"},
      {"merge B out of P: OnItemLinkDelete frees the form", kMerge, kDelete, 'F', 1, kBInP, nullptr},
      {"merge: the first OnItemLinkAdd frees B", kMerge, kAdd, 'B', 1, kPlain, "A1 A2 A3"},
      {"merge: the second OnItemLinkAdd frees B", kMerge, kAdd, 'B', 2, kPlain, "A1 A2 A3"},
      {"merge (C merged into A): OnItemLinkAdd frees C", kMerge, kAdd, 'C', 1, kCInA, "A1 A2 A3 B1 B2"},
      {"merge: OnItemLinkAdd frees A", kMerge, kAdd, 'A', 1, kPlain, nullptr},
      {"merge by caption: OnItemLinkAdd in the sub item frees B", kMerge, kAdd, 'B', 1, TBefore::ByCaption,
       "Sub{As} A1 A2 A3"},
      {"merge by caption: OnItemLinkAdd in the sub item frees the form", kMerge, kAdd, 'F', 1, TBefore::ByCaption,
       nullptr},
      {"merge: OnMergeItemLink frees the form", kMerge, THandler::MergeItemLink, 'F', 1, kPlain, nullptr},
      {"merge: OnItemLinkChange frees the form", kMerge, kChange, 'F', 1, kPlain, nullptr},
      {"merge: OnItemLinkChange frees the manager", kMerge, kChange, 'M', 1, kPlain, nullptr},
      {"merge: OnItemLinkChange frees A", kMerge, kChange, 'A', 1, kPlain, nullptr},
      {"merge: OnItemLinkChange frees B", kMerge, kChange, 'B', 1, kPlain, "A1 A2 A3"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TearDown();
    SetUp();
    MakeToolbars(c.Before == TBefore::ByCaption);
    if (c.Before == kCInA) A->Merge(C);
    if (c.Before == kBInP) P->Merge(B);
    if (c.Call == kUnMergeAll) A->Merge(B);
    Show();
    const orv::test::TRunEnd end = orv::test::RunInAChild([&] {
      setvbuf(stdout, nullptr, _IONBF, 0);
      TdxBarManager* manager = Manager;
      TForm* form = Form.get();
      TdxBar* victim = c.Frees == 'A' ? A : c.Frees == 'B' ? B : c.Frees == 'C' ? C : P;
      const TBarFrees frees = c.Frees == 'F' ? TBarFrees::Form : c.Frees == 'M' ? TBarFrees::Manager : TBarFrees::Toolbar;
      orv::TObjectLinkGuard managerAlive(manager), aAlive(A), bAlive(B);
      TBarFreeOnce freeIt(frees, manager, Form, victim);
      int calls = 0;
      const auto act = [&] {
        if (++calls >= c.OnCall) freeIt();
      };
      const auto onLink = [&](TdxBarManager*, TdxBarItemLink*) { act(); };
      const auto onMerge = [&](TdxBarManager*, TdxBarItemLinks*, TdxBarItemLinks*, TdxBarItemLink*,
                               TdxBarItemMergeKind, Integer&) { act(); };
      switch (c.Handler) {
        case THandler::LinkAdd: manager->SetOnItemLinkAdd(TdxBarItemLinkEvent::Callable(onLink)); break;
        case THandler::LinkDelete: manager->SetOnItemLinkDelete(TdxBarItemLinkEvent::Callable(onLink)); break;
        case THandler::LinkChange: manager->SetOnItemLinkChange(TdxBarItemLinkEvent::Callable(onLink)); break;
        case THandler::MergeItemLink: manager->SetOnMergeItemLink(TdxBarMergeItemLinkEvent::Callable(onMerge)); break;
      }
      try {
        if (c.Call == kMerge) A->Merge(B);
        else A->UnMerge(nullptr);
      } catch (const std::exception& e) {
        std::printf("raised: %s\n", e.what());
        ::_exit(3);
      }
      if (!freeIt.Done) ::_exit(4);
      if (aAlive.Alive() != (c.ALinks != nullptr)) ::_exit(5);
      if (c.ALinks) {
        const std::string links = LinksText(A->GetLinks());
        std::printf("A's links: %s\n", links.c_str());
        if (links != c.ALinks) ::_exit(6);
      }
      if (managerAlive.Alive() && manager->IsUpdateLocked()) ::_exit(7);
      if (aAlive.Alive() && bAlive.Alive() && (B->GetMergeTarget() == A) != (c.Call == kMerge)) ::_exit(8);
      if (bAlive.Alive() && !B->GetMergeTarget() && !B->GetVisible()) {
        std::printf("B is merged into nothing and hidden\n");
        ::_exit(9);
      }
      Run();
      if (frees == TBarFrees::Manager) {
        form->Free();
        Form.release();
      } else if (Form) {
        Form.release()->Free();
      }
    });
    EXPECT_EQ(end, orv::test::TRunEnd::Returned);
  }
}
