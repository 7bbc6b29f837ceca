// The customization form of a manager being designed: the toolbars and commands lists select
// several rows for the designer and their commands act on all of them, a double click hands a
// command to the designer, the designer's selection (links too) comes back when the form closes,
// and the form's own menus speak in the manager's font, style and look.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "components/bars/dxBar.h"
#include "components/bars/dxBarCustForm.h"
#include "components/bars/tests/BarManagerFixture.h"
#include "components/foundation/cxLookAndFeels.h"
#include "platform/controls/ActnList.h"
#include "platform/controls/Forms.h"
#include "platform/controls/StdCtrls.h"
#include "platform/forms/Filer.h"
#include "platform/windowing/Headless.h"
#include "platform/windowing/User.h"

namespace {

// Opens a manager's customization form under a recording designer and checks what the form's lists
// and commands do to the designer's selection and to the manager. SetUp loads this text afresh for
// each test: category 0 holds bNew, bOpen and siRecent, category 1 holds bAbout, and the first of
// the two toolbars links bNew and bOpen. Open attaches the designer and starts customizing; the
// helpers then select rows and turn lists into strings such as "bNew|bOpen|" for comparison.
// Designer.Selection is written by both the form and the tests, and its order is compared as well
// as its contents.
const char* const kListsForm = R"(object FLists: TForm
  Left = 40
  Top = 40
  Caption = 'Lists'
  ClientHeight = 200
  ClientWidth = 400
  object dxBarManager1: TdxBarManager
    Categories.Strings = (
      'File'
      'Help')
    Categories.ItemsVisibles = (
      2
      2)
    Categories.Visibles = (
      True
      True)
    Style = bmsStandard
    object dxBarManager1Bar1: TdxBar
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
        end>
      Row = 0
      Visible = True
    end
    object dxBarManager1Bar2: TdxBar
      Caption = 'Tools'
      DockingStyle = dsTop
      Row = 1
      Visible = True
    end
    object bNew: TdxBarButton
      Caption = '&New'
      Category = 0
    end
    object bOpen: TdxBarButton
      Caption = '&Open'
      Category = 0
    end
    object siRecent: TdxBarSubItem
      Caption = '&Recent'
      Category = 0
    end
    object bAbout: TdxBarButton
      Caption = '&About'
      Category = 1
    end
  end
end
)";

class BarCustFormDesignListsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    orv::headless::Reset();
    Form.reset(new TForm(nullptr));
    Manager = ShowFormFromText(Form.get(), kListsForm);
    ASSERT_NE(Manager, nullptr);
  }
  // Runs even when an assertion in SetUp failed, so Manager may still be null here. Customizing
  // ends while the designer is still attached, because closing the form hands the remembered
  // selection back to it; only then is the designer detached.
  void TearDown() override {
    if (Manager) {
      Manager->SetCustomizingMode(false);
      if (Manager->GetDesigner() == &Designer) Manager->SetDesigner(nullptr);
    }
    SetDesigning(false);
    Form.reset();
    orv::headless::Reset();
  }
  // Marks the components Form owns, not Form itself. The null check lets TearDown call this
  // whatever SetUp managed to create.
  void SetDesigning(Boolean on) {
    if (!Form) return;
    for (Integer i = 0; i < Form->GetComponentCount(); ++i)
      if (on)
        IncludeComponentState(Form->GetComponent(i), TComponentState{csDesigning});
      else
        ExcludeComponentState(Form->GetComponent(i), TComponentState{csDesigning});
  }
  // The designing state and the designer are in place before customizing starts, since the lists
  // must take several rows as soon as the form is up. The result is null if no form of this type
  // is active, so callers assert it first.
  TdxBarCustomizationForm* Open(Boolean designing = true) {
    if (designing) {
      SetDesigning(true);
      Manager->SetDesigner(&Designer);
    }
    Manager->SetCustomizingMode(true);
    orv::headless::ProcessMessages();
    return dynamic_cast<TdxBarCustomizationForm*>(GetActiveCustomizationForm());
  }
  TdxBarItem* Item(const char* name) { return Manager->GetItemByName(name); }
  // Selects exactly the given rows and clicks the list, as the user does with Ctrl held.
  static void SelectRows(TListBox* list, const std::vector<Integer>& rows) {
    list->ClearSelection();
    for (Integer row : rows) list->SetSelected(row, true);
    // The first chosen row also becomes the focused one. With no rows given, the item index stays
    // where it was and only the selection is emptied.
    if (!rows.empty()) list->SetItemIndex(rows.front());
    if (TNotifyEvent onClick = list->GetOnClick()) onClick(list);
  }
  // Needs a component behind each row: the cast is unchecked, so a list of plain strings must not
  // be passed here.
  static std::string Rows(TListBox* list) {
    std::string rows;
    for (Integer i = 0; i < list->GetItems()->GetCount(); ++i)
      rows += std::string(static_cast<TComponent*>(list->GetItems()->GetObject(i))->GetName()) + "|";
    return rows;
  }
  static std::string Selected(TListBox* list) {
    std::string rows;
    for (Integer i = 0; i < list->GetItems()->GetCount(); ++i)
      if (list->GetSelected(i)) rows += std::to_string(i) + "|";
    return rows;
  }
  // The manager's order runs across all categories, whereas the commands list shows one category.
  // A move can therefore change this string in places the list does not show.
  std::string ItemOrder() {
    std::string names;
    for (Integer i = 0; i < Manager->GetItemCount(); ++i) names += std::string(Manager->GetItem(i)->GetName()) + "|";
    return names;
  }

  std::unique_ptr<TForm, orv::FreeDeleter> Form;
  TdxBarManager* Manager = nullptr;
  TSelectionTestDesigner Designer;
};

TEST_F(BarCustFormDesignListsTest, OnlyWhileDesigningTheToolbarsAndCommandsListsTakeSeveralRows) {
  TdxBarCustomizationForm* form = Open(false);
  ASSERT_NE(form, nullptr);
  EXPECT_FALSE(form->GetBarsListBox()->GetMultiSelect());
  EXPECT_FALSE(form->GetCommandsListBox()->GetMultiSelect());
  // Closed before Open runs again, so that the second form is built with the designer attached
  // instead of the first one being reused.
  Manager->SetCustomizingMode(false);

  form = Open();
  ASSERT_NE(form, nullptr);
  TListBox* bars = form->GetBarsListBox();
  TListBox* commands = form->GetCommandsListBox();
  ASSERT_TRUE(bars->GetMultiSelect());
  ASSERT_TRUE(commands->GetMultiSelect());
  // Rows selected in a list become the designer's selection, and back.
  SelectRows(bars, {0, 1});
  EXPECT_EQ(Designer.Selection, (std::vector<TPersistent*>{Manager->GetBar(0), Manager->GetBar(1)}));
  form->SetActivePageIndex(1);
  ASSERT_EQ(Rows(commands), "bNew|bOpen|siRecent|");
  SelectRows(commands, {0, 2});
  EXPECT_EQ(Designer.Selection, (std::vector<TPersistent*>{Item("bNew"), Item("siRecent")}));
  // One selection holding both kinds of object: each list picks out its own, so bOpen and siRecent
  // mark rows 1 and 2 of the commands while the second toolbar marks row 1 of the toolbars.
  Designer.Selection = {Item("bOpen"), Item("siRecent"), Manager->GetBar(1)};
  form->SelectionChanged(nullptr);
  EXPECT_EQ(Selected(commands), "1|2|");
  EXPECT_EQ(Selected(bars), "1|");
  // A command alone is one to describe, edit in the submenu editor, rename a toolbar by.
  form->UpdateCommandActions();
  // Two commands are selected at this point, so the submenu editor has no single one to open. Row
  // 2 alone is siRecent, a sub item, and enables it.
  EXPECT_FALSE(form->GetCommandAction(5)->GetEnabled());
  SelectRows(commands, {2});
  form->UpdateCommandActions();
  EXPECT_TRUE(form->GetCommandAction(5)->GetEnabled());
  SelectRows(bars, {0});
  EXPECT_TRUE(form->CanRenameSelectedToolBar());
  SelectRows(bars, {0, 1});
  EXPECT_FALSE(form->CanRenameSelectedToolBar());
}

TEST_F(BarCustFormDesignListsTest, MoveAndDeleteActOnEverySelectedCommand) {
  TdxBarCustomizationForm* form = Open();
  ASSERT_NE(form, nullptr);
  form->SetActivePageIndex(1);
  TListBox* commands = form->GetCommandsListBox();
  ASSERT_EQ(ItemOrder(), "bNew|bOpen|siRecent|bAbout|");
  SelectRows(commands, {0, 2});
  form->UpdateCommandActions();
  ASSERT_TRUE(form->GetCommandAction(3)->GetEnabled());
  // Down: the last one moves one place, the first follows right in front of it.
  form->GetCommandAction(3)->Execute();
  EXPECT_EQ(ItemOrder(), "bOpen|bAbout|bNew|siRecent|");
  EXPECT_EQ(Rows(commands), "bOpen|bNew|siRecent|");
  EXPECT_EQ(Selected(commands), "1|2|");
  // Up: the first one moves one place, the second follows right behind it.
  form->UpdateCommandActions();
  // bNew steps over bAbout and siRecent closes up behind it. The rows of the list do not change
  // this time, only the manager's order does.
  form->GetCommandAction(2)->Execute();
  EXPECT_EQ(ItemOrder(), "bOpen|bNew|siRecent|bAbout|");
  EXPECT_EQ(Selected(commands), "1|2|");
  // Delete frees both; the row left takes the selection, for the designer too.
  form->UpdateCommandActions();
  ASSERT_TRUE(form->GetCommandAction(1)->GetEnabled());
  form->GetCommandAction(1)->Execute();
  EXPECT_EQ(Item("bNew"), nullptr);
  EXPECT_EQ(Item("siRecent"), nullptr);
  EXPECT_EQ(Rows(commands), "bOpen|");
  EXPECT_EQ(Designer.Selection, (std::vector<TPersistent*>{Item("bOpen")}));
}

TEST_F(BarCustFormDesignListsTest, ADoubleClickOnACommandAsksTheDesignerToEditIt) {
  TdxBarCustomizationForm* form = Open();
  ASSERT_NE(form, nullptr);
  form->SetActivePageIndex(1);
  // The page change is carried through first, so that the row's rectangle and the screen position
  // are taken from the page as it is shown.
  orv::headless::ProcessMessages();
  TListBox* commands = form->GetCommandsListBox();
  const TRect r = commands->ItemRect(1);
  const TPoint at = commands->ClientToScreen(TPoint{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2});
  orv::headless::DoubleClick(at.X, at.Y);
  orv::headless::ProcessMessages();
  EXPECT_EQ(Designer.Edited, (std::vector<TdxBarItem*>{Item("bOpen")}));
  // The toolbar keeps the two links it was loaded with: the double click has not added the command
  // to it.
  EXPECT_EQ(Manager->GetBar(0)->GetLinks()->GetCount(), 2);
}

TEST_F(BarCustFormDesignListsTest, TheDesignersSelectionComesBackWithItsLinksLessWhatWasFreed) {
  TdxBarItemLinks* links = Manager->GetBar(0)->GetLinks();
  TdxBarItemLink* kept = links->GetItem(0);
  TdxBarItemLink* freed = links->GetItem(1);
  // Set before the form opens, because this is the selection the form must remember. It mixes
  // links, commands and a toolbar, and two of the five will be freed before it is given back.
  Designer.Selection = {kept, Item("bOpen"), freed, Item("bAbout"), Manager->GetBar(1)};
  TdxBarCustomizationForm* form = Open();
  ASSERT_NE(form, nullptr);
  // The form's lists change the selection meanwhile; a link and a command go.
  SelectRows(form->GetBarsListBox(), {0});
  ASSERT_EQ(Designer.Selection, (std::vector<TPersistent*>{Manager->GetBar(0)}));
  freed->Free();
  Item("bAbout")->Free();
  // Closing restores the remembered selection in its old order. The freed link and bAbout have to
  // be dropped from it, or the designer would receive pointers to destroyed objects.
  Manager->SetCustomizingMode(false);
  EXPECT_EQ(GetActiveCustomizationForm(), nullptr);
  EXPECT_EQ(Designer.Selection, (std::vector<TPersistent*>{kept, Item("bOpen"), Manager->GetBar(1)}));
}

TEST_F(BarCustFormDesignListsTest, TheFormsOwnMenusTakeTheManagersFontStyleAndLook) {
  // The manager's own font has to count instead of the system's, and it is set before opening
  // because the form's inner manager is checked for it right after.
  Manager->SetUseSystemFont(false);
  Manager->GetFont()->SetName("Arial");
  Manager->GetFont()->SetStyle(TFontStyles{fsBold});
  TdxBarCustomizationForm* form = Open();
  ASSERT_NE(form, nullptr);
  TdxBarManager* inner = form->GetCommandsPopupMenu()->GetBarManager();
  ASSERT_NE(inner, nullptr);
  ASSERT_NE(inner, Manager);
  EXPECT_EQ(inner->GetFont()->GetName(), "Arial");
  EXPECT_TRUE(inner->GetFont()->GetStyle().Contains(fsBold));
  EXPECT_EQ(inner->GetFont()->GetHeight(), Manager->GetFont()->GetHeight());
  EXPECT_EQ(inner->GetStyle(), bmsStandard);
  // Changed by code while the form is open, style and look follow.
  Manager->SetStyle(bmsUseLookAndFeel);
  Manager->GetLookAndFeel()->SetKind(lfOffice11);
  EXPECT_EQ(inner->GetStyle(), bmsUseLookAndFeel);
  EXPECT_EQ(inner->GetLookAndFeel()->GetKind(), lfOffice11);
  // A second change shows that the inner manager keeps following, and is not just brought into
  // line once.
  Manager->SetStyle(bmsFlat);
  EXPECT_EQ(inner->GetStyle(), bmsFlat);
}

}  // namespace
