// The customization form's key-tips tree: the objects that key tips reach on the manager's form,
// from its main menu down, one node for each object that can be selected (named by its class),
// filled when the form opens; the page that holds it is never shown.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "components/bars/dxBar.h"
#include "components/bars/dxBarAccessibility.h"
#include "components/bars/dxBarCustForm.h"
#include "components/bars/tests/BarManagerFixture.h"
#include "components/pagecontrol/cxPC.h"
#include "platform/controls/ComCtrls.h"
#include "platform/controls/Forms.h"
#include "platform/windowing/Headless.h"
#include "platform/windowing/User.h"

namespace {

// The main menu is the first bar in this text, which is why a test can reach it as bar 0. bNew and
// bOpen are linked both from the toolbar and from siFile, and siView from both bars, so a walk
// that strayed outside the main menu or into the File menu would add lines to the tree.
const char* const kKeyTipsTreeForm = R"(object FKeyTipsTree: TForm
  Left = 40
  Top = 40
  Caption = 'Key tips'
  ClientHeight = 200
  ClientWidth = 400
  object dxBarManager1: TdxBarManager
    Categories.Strings = (
      'File')
    Categories.ItemsVisibles = (
      2)
    Categories.Visibles = (
      True)
    Style = bmsStandard
    object dxBarManager1Bar1: TdxBar
      Caption = 'Main menu'
      DockingStyle = dsTop
      IsMainMenu = True
      ItemLinks = <
        item
          Visible = True
          ItemName = 'siFile'
        end
        item
          Visible = True
          ItemName = 'bHelp'
        end
        item
          Visible = True
          ItemName = 'siView'
        end>
      Row = 0
      Visible = True
      WholeRow = True
    end
    object dxBarManager1Bar2: TdxBar
      Caption = 'Standard'
      DockingStyle = dsTop
      ItemLinks = <
        item
          Visible = True
          ItemName = 'bNew'
        end
        item
          Visible = True
          ItemName = 'bOpen'
        end
        item
          Visible = True
          ItemName = 'siView'
        end>
      Row = 1
      Visible = True
    end
    object siFile: TdxBarSubItem
      Caption = '&File'
      Category = 0
      ItemLinks = <
        item
          Visible = True
          ItemName = 'bNew'
        end
        item
          Visible = True
          ItemName = 'bOpen'
        end>
    end
    object bHelp: TdxBarButton
      Caption = '&Help'
      Category = 0
    end
    object siView: TdxBarSubItem
      Caption = '&View'
      Category = 0
    end
    object bNew: TdxBarButton
      Caption = '&New'
      Category = 0
    end
    object bOpen: TdxBarButton
      Caption = '&Open'
      Category = 0
    end
  end
end
)";

// The provider is a plain function that gets nothing but the bar manager, so the windows manager
// it hands out has to sit in a global, which the fixture sets for each test and clears afterwards.
TdxBarKeyTipWindowsManager* gKeyTipsTreeWindows = nullptr;
IdxBarKeyTipWindowsManager* KeyTipsTreeWindowsOf(TdxBarManager*) { return gKeyTipsTreeWindows; }

// The nodes of a tree in tree order, each prefixed with its level in dots.
std::vector<std::string> KeyTipsTreeLines(TTreeNodes* nodes) {
  std::vector<std::string> lines;
  // Siblings are taken by the loop and children by recursion, so a parent comes before its
  // children and they come before its next sibling. A null node ends a level, which also makes an
  // empty tree give an empty vector.
  struct Walker {
    std::vector<std::string>& Lines;
    void Walk(TTreeNode* node) {
      for (; node; node = node->GetNextSibling()) {
        // Top-level nodes have level 0 and get no dot; a node A with a child B gives "A", ".B".
        Lines.push_back(std::string(size_t(node->GetLevel()), '.') + node->GetText());
        Walk(node->GetFirstChild());
      }
    }
  } walker{lines};
  walker.Walk(nodes->GetFirstNode());
  return lines;
}

class BarCustFormKeyTipsTest : public ::testing::Test {
 protected:
  // The key-tip windows manager and its provider are in place before the form is loaded. If the
  // final assertion fails, the test body is skipped but TearDown still runs, so TearDown has to
  // cope with a null Manager.
  void SetUp() override {
    orv::headless::Reset();
    gKeyTipsTreeWindows = new TdxBarKeyTipWindowsManager();
    SetBarKeyTipWindowsManagerProvider(KeyTipsTreeWindowsOf);
    Form.reset(new TForm(nullptr));
    Manager = ShowFormFromText(Form.get(), kKeyTipsTreeForm);
    ASSERT_NE(Manager, nullptr);
  }
  void TearDown() override {
    // Customizing ends while the form and its bar manager still exist. The provider is unset
    // before the windows manager is deleted, so no lookup can return a dangling pointer.
    if (Manager) Manager->SetCustomizingMode(false);
    SetDesigning(false);
    Form.reset();
    SetBarKeyTipWindowsManagerProvider(nullptr);
    delete gKeyTipsTreeWindows;
    gKeyTipsTreeWindows = nullptr;
    orv::headless::Reset();
  }
  // Changes just the csDesigning flag, and just on the components the form owns at the moment of
  // the call; the form itself is not touched. It therefore has to run after the form text is
  // loaded.
  void SetDesigning(Boolean on) {
    if (!Form) return;
    for (Integer i = 0; i < Form->GetComponentCount(); ++i)
      if (on)
        IncludeComponentState(Form->GetComponent(i), TComponentState{csDesigning});
      else
        ExcludeComponentState(Form->GetComponent(i), TComponentState{csDesigning});
  }
  // Messages are processed before the lookup so that work posted by the switch to customizing is
  // done. The result is null when there is no active customization form or it is of another class,
  // so callers assert on it first.
  TdxBarCustomizationForm* Open() {
    Manager->SetCustomizingMode(true);
    orv::headless::ProcessMessages();
    return dynamic_cast<TdxBarCustomizationForm*>(GetActiveCustomizationForm());
  }

  std::unique_ptr<TForm, orv::FreeDeleter> Form;
  // Not owned: the bar manager is declared inside the form's text, and the fixture frees the form
  // alone.
  TdxBarManager* Manager = nullptr;
};

TEST_F(BarCustFormKeyTipsTest, TreeListsTheMainMenusSelectableObjectsAndThePageNeverShows) {
  SetDesigning(true);
  TdxBarCustomizationForm* form = Open();
  ASSERT_NE(form, nullptr);
  TTreeView* tree = form->GetKeyTipsTree();
  ASSERT_NE(tree, nullptr);
  // The main menu's three items in link order; the toolbar's items are not under the main menu,
  // and the File menu's items belong to a menu of their own, not open now.
  EXPECT_EQ(KeyTipsTreeLines(tree->GetItems()),
            (std::vector<std::string>{"TdxBarSubItemControl", "TdxBarButtonControl", "TdxBarSubItemControl"}));
  // Being a child of the page, the tree is hidden whenever the page is.
  EXPECT_EQ(tree->GetParent(), form->GetKeyTipsPage());
  EXPECT_EQ(tree->GetBoundsRect(), (TRect{11, 13, 325, 217}));

  // The page has no tab: stepping from page to page (Ctrl+Tab) goes round the others only.
  TcxTabSheet* page = form->GetKeyTipsPage();
  TcxPageControl* pages = form->GetPageControl();
  EXPECT_FALSE(page->GetTabVisible());
  // Counts arrivals at the first page. Without it the loop would also pass if SelectNextPage did
  // nothing.
  Integer reached = 0;
  // The page count includes the hidden page, so there is one step more than there are pages to
  // reach. With four pages, four steps go round three, which passes the first page once or twice
  // depending on the start; hence the check for at least one.
  for (Integer i = 0; i < pages->GetPageCount(); ++i) {
    pages->SelectNextPage(true);
    orv::headless::ProcessMessages();
    EXPECT_NE(pages->GetActivePage(), page);
    if (pages->GetActivePage() == pages->GetPage(0)) ++reached;
    EXPECT_FALSE(IsWindowVisible(tree->GetHandle()));
  }
  EXPECT_GE(reached, 1);  // round to the first page within one pass
}

TEST_F(BarCustFormKeyTipsTest, TreeStaysEmptyWhereTheFormShowsNoKeyTips) {
  // Without a key-tip windows manager for the manager's form.
  SetBarKeyTipWindowsManagerProvider(nullptr);
  SetDesigning(true);
  TdxBarCustomizationForm* form = Open();
  ASSERT_NE(form, nullptr);
  ASSERT_NE(form->GetKeyTipsTree(), nullptr);
  EXPECT_EQ(form->GetKeyTipsTree()->GetItems()->GetCount(), 0);
  // Customizing is switched off so that the next Open starts afresh; the old form pointer is not
  // used again.
  Manager->SetCustomizingMode(false);

  // Without a main menu.
  SetBarKeyTipWindowsManagerProvider(KeyTipsTreeWindowsOf);
  // The provider is back by now, so the hidden main menu is the one thing left that can keep the
  // tree empty.
  Manager->GetBar(0)->SetVisible(false);
  orv::headless::ProcessMessages();
  form = Open();
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->GetKeyTipsTree()->GetItems()->GetCount(), 0);
}

// ---- The filling rule on a tree of helpers made for the test -----------------------------------

class TKeyTipsTreeMenu : public TObject {
  // These three classes have no behaviour of their own. They serve as owners of helpers, because a
  // node's text is the class name of the helper's owner, not of the helper.
  ORV_CLASS(TKeyTipsTreeMenu, TObject)
};
class TKeyTipsTreeGroup : public TObject {
  ORV_CLASS(TKeyTipsTreeGroup, TObject)
};
class TKeyTipsTreeButton : public TObject {
  ORV_CLASS(TKeyTipsTreeButton, TObject)
};

// A helper with the children and the selectability it is given.
class TKeyTipsTreeHelper : public TdxBarAccessibilityHelper {
  ORV_CLASS(TKeyTipsTreeHelper, TdxBarAccessibilityHelper)
 public:
  // The helper takes over its children but not its owner. A child must be allocated on the heap
  // and given to one parent, or it would be freed twice.
  TKeyTipsTreeHelper(TObject* owner, Boolean selectable, std::vector<TKeyTipsTreeHelper*> children = {})
      : TdxBarAccessibilityHelper(owner), FSelectable(selectable), FChildren(std::move(children)) {}
  ~TKeyTipsTreeHelper() override {
    for (TKeyTipsTreeHelper* child : FChildren) child->Free();
  }
  // An index out of range throws, a negative one too, since it becomes a huge size_t.
  TcxAccessibilityHelper* ChildHelperAt(Integer index) override { return FChildren.at(size_t(index)); }
  Integer ChildCount() override { return Integer(FChildren.size()); }
  Boolean QuerySelectable() override { return FSelectable; }

 private:
  Boolean FSelectable;
  std::vector<TKeyTipsTreeHelper*> FChildren;
};

TEST_F(BarCustFormKeyTipsTest, SelectableObjectsNestTheirDescendantsOthersPassThemOn) {
  // The owners are shared by many helpers and outlive them. Several helpers of one button still
  // give a node each.
  std::unique_ptr<TObject, orv::FreeDeleter> menu(new TKeyTipsTreeMenu), group(new TKeyTipsTreeGroup),
      button(new TKeyTipsTreeButton);
  auto menuHelper = [&](Boolean selectable, std::vector<TKeyTipsTreeHelper*> children) {
    return new TKeyTipsTreeHelper(menu.get(), selectable, std::move(children));
  };
  auto groupHelper = [&](std::vector<TKeyTipsTreeHelper*> children) {
    return new TKeyTipsTreeHelper(group.get(), false, std::move(children));
  };
  auto buttonHelper = [&](Boolean selectable = true) { return new TKeyTipsTreeHelper(button.get(), selectable); };
  struct TKeyTipsTreeCase {
    const char* Name;
    TKeyTipsTreeHelper* Root;
    std::vector<std::string> Lines;
  };
  // A node's level counts its selectable ancestors, not its depth among the helpers. In the second
  // case the inner menu is not selectable, so it gives no line and its selectable button moves up
  // to level 1, beside the root's own button. In the first, the inner group passes its button and
  // menu to the top level, while the group inside that menu passes its button to the menu.
  const TKeyTipsTreeCase cases[] = {
      {"root not selectable: its children at the top",
       groupHelper({buttonHelper(),
                    groupHelper({buttonHelper(), menuHelper(true, {groupHelper({buttonHelper()}), buttonHelper()})}),
                    buttonHelper(false), menuHelper(true, {})}),
       {"TKeyTipsTreeButton", "TKeyTipsTreeButton", "TKeyTipsTreeMenu", ".TKeyTipsTreeButton",
        ".TKeyTipsTreeButton", "TKeyTipsTreeMenu"}},
      {"selectable root: everything under it",
       menuHelper(true, {buttonHelper(), menuHelper(false, {buttonHelper(), buttonHelper(false)})}),
       {"TKeyTipsTreeMenu", ".TKeyTipsTreeButton", ".TKeyTipsTreeButton"}},
      {"nothing selectable", groupHelper({groupHelper({buttonHelper(false)})}), {}},
  };
  for (const TKeyTipsTreeCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // A new tree for each case keeps nodes of the previous one out of the comparison.
    std::unique_ptr<TTreeView, orv::FreeDeleter> tree(new TTreeView(nullptr));
    // The null parent node puts the first nodes at the top level.
    TdxBarCustomizationForm::AddKeyTipNodes(tree->GetItems(), nullptr, c.Root);
    EXPECT_EQ(KeyTipsTreeLines(tree->GetItems()), c.Lines);
    // Frees the whole helper tree through the destructors. The check above does not stop the test
    // on failure, so this line and the remaining cases still run.
    c.Root->Free();
  }
}

}  // namespace
