// The customization form while its manager is designed: the all-commands table, the groups
// page, the editing of categories and commands through the "... modify" menus, keys and a drag
// of the categories list; and none of it at run time.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "components/bars/dxBar.h"
#include "components/bars/dxBarAddGroupItemsEd.h"
#include "components/bars/dxBarCustForm.h"
#include "components/bars/dxBarItemEd.h"
#include "components/bars/dxBarNameEd.h"
#include "components/bars/tests/BarManagerFixture.h"
#include "components/foundation/cxClasses.h"
#include "components/pagecontrol/cxPC.h"
#include "platform/controls/ActnList.h"
#include "platform/controls/Forms.h"
#include "platform/controls/Menus.h"
#include "platform/controls/StdCtrls.h"
#include "platform/drawing/GoldenImage.h"
#include "platform/forms/Filer.h"
#include "platform/windowing/Backend.h"
#include "platform/windowing/Headless.h"
#include "platform/windowing/User.h"

namespace {

// Drives the customization form of a designed manager through clicks, keys, menus and dialogs and
// checks the manager, the lists and the designer's selection afterwards. SetUp loads this text for
// each test: File holds bNew, bOpen and siRecent, Help holds bAbout, Tools holds bOptions, and the
// toolbar links bNew alone. Open attaches the recording designer before customizing starts.
// Dialogs and menus are answered from idle handlers, and message boxes from a handler that keeps
// their texts, so both must be set before the action that opens them. Posted work is carried out
// by ProcessMessages, which is why it stands between an action and its checks.
const char* const kDesignedForm = R"(object FDesigned: TForm
  Left = 40
  Top = 40
  Caption = 'Designed'
  ClientHeight = 200
  ClientWidth = 400
  object dxBarManager1: TdxBarManager
    Categories.Strings = (
      'File'
      'Help'
      'Tools')
    Categories.ItemsVisibles = (
      2
      2
      2)
    Categories.Visibles = (
      True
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
        end>
      Row = 0
      Visible = True
    end
    object bNew: TdxBarButton
      Caption = '&New'
      Category = 0
      ShortCut = 16462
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
    object bOptions: TdxBarButton
      Caption = 'O&ptions'
      Category = 2
    end
  end
end
)";

// A form designer's selection: any number of objects, the last change counted.
class TPagesTestDesigner : public TcxIUnknownObject, public IdxBarDesigner {
 public:
  // Names in Refused are turned down one by one; AllowDeletion decides for everything else.
  // Clearing AllowDeletion therefore refuses all components at once.
  Boolean AllowsDeletion(TComponent* component) override {
    for (TComponent* refused : Refused)
      if (refused == component) return false;
    return AllowDeletion;
  }
  // Appends to the caller's list without clearing it first.
  void FillSelection(TList* list) override {
    for (TPersistent* object : Selection) list->Add(object);
  }
  Integer GetSelectionState(TPersistent* object) override { return IsSelectedObject(object) ? 1 : 0; }
  Boolean IsSelectedObject(TPersistent* object) override {
    for (TPersistent* selected : Selection)
      if (selected == object) return true;
    return false;
  }
  // Operation 2 empties the selection first, so the object ends up selected alone. Any other value
  // adds the object unless it is already there; none of them takes an object out.
  void ChangeSelection(TPersistent* object, Integer operation) override {
    if (operation == 2) Selection.clear();
    if (!IsSelectedObject(object)) Selection.push_back(object);
  }
  // The entries must be TPersistent pointers, as the cast from the untyped list is unchecked.
  // Their order is kept, and tests compare it.
  void ReplaceSelection(TList* list) override {
    Selection.clear();
    for (Integer i = 0; i < list->GetCount(); ++i) Selection.push_back(static_cast<TPersistent*>(list->Get(i)));
  }
  void EditItem(TdxBarItem* item) override {}
  // One counter serves all prefixes and starts at zero in each test, so the first group added is
  // named "dxBarGroup1". Names already in use are not looked up.
  Boolean MakeUniqueName(const AnsiString& prefix, AnsiString& name) override {
    name = prefix + AnsiString(std::to_string(++Named));
    return true;
  }
  // Kept in the order of selection, since the tests compare whole vectors and not just membership.
  std::vector<TPersistent*> Selection;
  Boolean AllowDeletion = true;
  // Components the designer will not let go (as if an ancestor form introduced them).
  std::vector<TComponent*> Refused;
  Integer Named = 0;
};

class BarCustFormDesignTest : public ::testing::Test {
 protected:
  void SetUp() override {
    orv::headless::Reset();
    Form.reset(new TForm(nullptr));
    Manager = ShowFormFromText(Form.get(), kDesignedForm);
    ASSERT_NE(Manager, nullptr);
  }
  // The handlers go first: idle handlers capture local variables of a test by reference, and a
  // failed assertion leaves the test before it can remove its own. Customizing then ends with the
  // designer still attached, and the designer is detached before the form is freed.
  void TearDown() override {
    orv::SetMessageBoxHandler(nullptr);
    orv::headless::SetIdleHandler(nullptr);
    if (Manager) {
      Manager->SetCustomizingMode(false);
      if (Manager->GetDesigner() == &Designer) Manager->SetDesigner(nullptr);
    }
    SetDesigning(false);
    Form.reset();
    orv::headless::Reset();
  }
  // Form itself keeps its state; only the components it owns are marked. A test that marks Form
  // has to unmark it again.
  void SetDesigning(Boolean on) {
    if (!Form) return;
    for (Integer i = 0; i < Form->GetComponentCount(); ++i)
      if (on)
        IncludeComponentState(Form->GetComponent(i), TComponentState{csDesigning});
      else
        ExcludeComponentState(Form->GetComponent(i), TComponentState{csDesigning});
  }
  // Members are added in the given order, which is the order the groups page lists them in. A
  // member may itself be a group.
  TdxBarGroup* AddGroup(const AnsiString& name, std::vector<TdxBarComponent*> members) {
    TdxBarGroup* group = Manager->AddGroup();
    group->SetName(name);
    for (TdxBarComponent* member : members) group->Add(member);
    return group;
  }
  // The components are marked and the designer is set before the form opens, because the design
  // pages and buttons exist only on a form opened that way. Pending messages are then handled so
  // that tests start from a settled form.
  TdxBarCustomizationForm* Open(Boolean designing = true) {
    if (designing) {
      SetDesigning(true);
      Manager->SetDesigner(&Designer);
    }
    Manager->SetCustomizingMode(true);
    orv::headless::ProcessMessages();
    return dynamic_cast<TdxBarCustomizationForm*>(GetActiveCustomizationForm());
  }
  // What a click on the control runs.
  static void FireClick(TControl* control) {
    if (TNotifyEvent onClick = control->GetOnClick()) onClick(control);
  }
  TdxBarItem* Item(const char* name) { return Manager->GetItemByName(name); }
  // Rows without a component behind them, such as the categories, are given by their text. That
  // makes one helper serve all the lists of the form.
  static std::string Rows(TListBox* list) {
    std::string rows;
    for (Integer i = 0; i < list->GetItems()->GetCount(); ++i) {
      auto* component = dynamic_cast<TComponent*>(list->GetItems()->GetObject(i));
      rows += (component ? std::string(component->GetName()) : std::string(list->GetItems()->Get(i))) + "|";
    }
    return rows;
  }
  static std::string Selected(TListBox* list) {
    std::string rows;
    for (Integer i = 0; i < list->GetItems()->GetCount(); ++i)
      if (list->GetSelected(i)) rows += std::to_string(i) + "|";
    return rows;
  }
  // Reads the manager and not the list box, so that comparing it with Rows of the categories list
  // shows whether the two agree.
  std::string Categories() {
    std::string names;
    for (Integer i = 0; i < Manager->GetCategories()->GetCount(); ++i) names += Manager->GetCategories()->Get(i) + "|";
    return names;
  }
  // The page holding the list should be shown and its messages handled before this is called, as
  // the result is used for real mouse input.
  static TPoint ScreenCenter(TListBox* list, Integer row) {
    const TRect r = list->ItemRect(row);
    return list->ClientToScreen(TPoint{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2});
  }
  static ::testing::AssertionResult Golden(HWND window, const std::string& name) {
    const orv::TImageCheck check = orv::MatchGoldenImage(
        orv::headless::CaptureWindow(window), std::string(ORV_SOURCE_DIR) + "/components/bars/tests/golden/" + name);
    if (check) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << check.Message;
  }
  // Answers every confirmation with `answer`, keeping the texts.
  void AnswerMessages(int answer) {
    orv::SetMessageBoxHandler([this, answer](HWND, const AnsiString& text, const AnsiString&, UINT type) {
      Messages.push_back(std::string(text) + " " + std::to_string(type));
      return answer;
    });
  }

  std::unique_ptr<TForm, orv::FreeDeleter> Form;
  TdxBarManager* Manager = nullptr;
  TPagesTestDesigner Designer;
  std::vector<std::string> Messages;
};

TEST_F(BarCustFormDesignTest, AtRunTimeNoDesignPagesButtonsOrEditingKeys) {
  TdxBarCustomizationForm* form = Open(false);
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->GetPageControl()->GetPageCount(), 3);
  EXPECT_EQ(form->GetAllCommandsPage(), nullptr);
  EXPECT_EQ(form->GetGroupsPage(), nullptr);
  EXPECT_EQ(form->GetCategoriesButton(), nullptr);
  EXPECT_EQ(form->GetCommandsButton(), nullptr);
  // Insert and Delete in the categories and commands lists change nothing.
  AnswerMessages(IDOK);
  form->SetActivePageIndex(1);
  for (TListBox* list : {form->GetCategoriesListBox(), form->GetCommandsListBox()}) {
    list->SetItemIndex(0);
    list->SetFocus();
    orv::headless::PressKey(VK_INSERT);
    orv::headless::PressKey(VK_DELETE);
    orv::headless::ProcessMessages();
  }
  EXPECT_EQ(Categories(), "File|Help|Tools|");
  EXPECT_NE(Item("bNew"), nullptr);
  EXPECT_TRUE(Messages.empty());
  EXPECT_EQ(GetActiveNameEditor(), nullptr);
}

TEST_F(BarCustFormDesignTest, AllCommandsTableListsCommandsWithTheirLinksAndShortcuts) {
  TdxBarCustomizationForm* form = Open();
  ASSERT_NE(form, nullptr);
  EXPECT_TRUE(form->GetAllCommandsPage()->GetTabVisible());
  EXPECT_TRUE(form->GetGroupsPage()->GetTabVisible());
  // Open gives no key tips page even while designing, unlike the two pages above it.
  EXPECT_FALSE(form->GetKeyTipsPage()->GetTabVisible());
  TListBox* table = form->GetAllCommandsListBox();
  // A sub item has no shortcut to give: it shows only once the check box is cleared.
  EXPECT_EQ(Rows(table), "bNew|bOpen|bAbout|bOptions|");
  // Setting the check mark alone is not relied on to refill the table; the click handler called
  // next does that.
  form->GetShowCommandsWithShortCutCheckBox()->SetChecked(false);
  FireClick(form->GetShowCommandsWithShortCutCheckBox());
  EXPECT_EQ(Rows(table), "bNew|bOpen|siRecent|bAbout|bOptions|");
  form->GetShowCommandsWithShortCutCheckBox()->SetChecked(true);
  FireClick(form->GetShowCommandsWithShortCutCheckBox());
  EXPECT_EQ(Rows(table), "bNew|bOpen|bAbout|bOptions|");

  // Each column is as wide as its widest text.
  TCanvas* canvas = table->GetCanvas();
  // The canvas must carry the table's font before measuring, or the widths would be those of
  // another font and not comparable with the columns.
  canvas->SetFont(table->GetFont());
  EXPECT_EQ(form->GetAllCommandsColumnWidth(0), canvas->TextWidth("bOptions"));
  EXPECT_EQ(form->GetAllCommandsColumnWidth(1), canvas->TextWidth("O&ptions"));
  // bNew is linked once, on the toolbar, and it is also the command whose shortcut gives the width
  // of the last column.
  EXPECT_EQ(form->GetAllCommandsColumnWidth(2), canvas->TextWidth("1 link(s)"));
  EXPECT_EQ(form->GetAllCommandsColumnWidth(3), canvas->TextWidth("Ctrl+N"));

  // A click passes the selected rows to the designer.
  table->SetSelected(0, true);
  table->SetSelected(2, true);
  FireClick(table);
  // With sub items hidden, row 2 is bAbout and not siRecent: row numbers here count the filtered
  // rows.
  EXPECT_EQ(Designer.Selection, (std::vector<TPersistent*>{Item("bNew"), Item("bAbout")}));

  // A new link of a command shows in its count without a refresh asked for.
  form->SetActivePageIndex(3);
  orv::headless::ProcessMessages();
  const Integer before = form->GetAllCommandsColumnWidth(2);
  TdxBar* bar = Manager->GetBar(0);
  // Ten links make the text one digit longer than "1 link(s)", so the column has to widen. The
  // width is unchanged right after the loop because the refill waits for the message queue.
  for (Integer i = 0; i < 10; ++i) bar->GetLinks()->AddItem(Item("bOpen"));
  EXPECT_EQ(form->GetAllCommandsColumnWidth(2), before);
  orv::headless::ProcessMessages();
  EXPECT_EQ(form->GetAllCommandsColumnWidth(2), canvas->TextWidth("10 link(s)"));

  // Delete frees the selected commands; the first row after the focused one that stays is
  // selected.
  form->SetActivePageIndex(3);
  table->SetFocus();
  ASSERT_EQ(table->GetItemIndex(), 0);
  // Rows 0 and 2 are still selected, so bNew and bAbout go. Looking on from the focused row 0,
  // bOpen is the first row to stay, and it becomes row 0 of the new list.
  orv::headless::PressKey(VK_DELETE);
  orv::headless::ProcessMessages();
  EXPECT_EQ(Item("bNew"), nullptr);
  EXPECT_EQ(Item("bAbout"), nullptr);
  EXPECT_EQ(Rows(table), "bOpen|bOptions|");
  EXPECT_EQ(Designer.Selection, (std::vector<TPersistent*>{Item("bOpen")}));
  EXPECT_EQ(Selected(table), "0|");
}

// Link changes ask for the all-commands table's refill with the form's private message 0x8068,
// naming the list box; the waiting requests fold into one refill.
TEST_F(BarCustFormDesignTest, LinkChangesPostOneRefreshMessageNamingTheList) {
  TdxBarCustomizationForm* form = Open();
  ASSERT_NE(form, nullptr);
  TListBox* table = form->GetAllCommandsListBox();
  // Requests left over from opening the form are handled first, so that the message found below
  // can only come from the links added here.
  orv::headless::ProcessMessages();
  TdxBar* bar = Manager->GetBar(0);
  for (Integer i = 0; i < 3; ++i) bar->GetLinks()->AddItem(Item("bOpen"));
  MSG msg{};
  // Looking without removing leaves the request in the queue, where ProcessMessages still has to
  // find it to refill the table.
  ASSERT_TRUE(PeekMessage(&msg, form->GetHandle(), 0x8068, 0x8068, PM_NOREMOVE));
  EXPECT_EQ(msg.wParam, reinterpret_cast<WPARAM>(table));
  orv::headless::ProcessMessages();
  // No request is left after the three additions, and the column shows the final count, so nothing
  // was lost by folding them.
  EXPECT_FALSE(PeekMessage(&msg, form->GetHandle(), 0x8068, 0x8068, PM_NOREMOVE));
  TCanvas* canvas = table->GetCanvas();
  canvas->SetFont(table->GetFont());
  EXPECT_EQ(form->GetAllCommandsColumnWidth(2), canvas->TextWidth("3 link(s)"));
}

// Two toolbars chosen in the toolbars list (a click and a Ctrl+click) and the Delete button: one
// question for both; Cancel keeps them.
TEST_F(BarCustFormDesignTest, DeletingTwoSelectedToolbarsAsksOnceForBoth) {
  // The form text has a single toolbar. The second one is added before the form opens, so the list
  // shows both from the start.
  Manager->AddToolbar(false)->SetCaption("Drawing");
  TdxBarCustomizationForm* form = Open();
  ASSERT_NE(form, nullptr);
  form->SetActivePageIndex(0);
  orv::headless::ProcessMessages();
  TListBox* bars = form->GetBarsListBox();
  ASSERT_EQ(bars->GetItems()->GetCount(), 2);
  ASSERT_TRUE(bars->GetMultiSelect());
  // Beside the check boxes, so that no bar is shown or hidden.
  const TPoint first = ScreenCenter(bars, 0), second = ScreenCenter(bars, 1);
  orv::headless::Click(first.X, first.Y);
  orv::headless::ProcessMessages();
  // The key stays down across the click so that the second row joins the first instead of
  // replacing it.
  orv::headless::KeyDown(VK_CONTROL);
  orv::headless::Click(second.X, second.Y);
  orv::headless::KeyUp(VK_CONTROL);
  orv::headless::ProcessMessages();
  EXPECT_EQ(Selected(bars), "0|1|");
  // The form designer tells the form that its selection changed.
  form->SelectionChanged(nullptr);
  TButton* remove = form->GetToolbarButton(2);
  ASSERT_TRUE(remove->GetEnabled());
  AnswerMessages(IDCANCEL);
  const TPoint p = remove->ClientToScreen(TPoint{remove->GetWidth() / 2, remove->GetHeight() / 2});
  orv::headless::Click(p.X, p.Y);
  orv::headless::ProcessMessages();
  // A single message for two toolbars shows that the question covers the selection as a whole. The
  // count of two bars afterwards shows that Cancel left both.
  ASSERT_EQ(Messages.size(), 1u);
  EXPECT_EQ(Messages[0], "Are you sure you want to delete selected toolbars? 49");
  EXPECT_EQ(Manager->GetBarCount(), 2);
}

TEST_F(BarCustFormDesignTest, GroupsPageEditsGroupsAndTheirMembers) {
  TdxBarGroup* files = AddGroup("gFiles", {Item("bNew"), Item("bOpen")});
  TdxBarGroup* help = AddGroup("gHelp", {Item("bAbout")});
  // A group made of two groups and a command, so the members list has both kinds to show and move.
  AddGroup("gAll", {files, help, Item("bOptions")});
  TdxBarCustomizationForm* form = Open();
  ASSERT_NE(form, nullptr);
  TListBox* groups = form->GetGroupsListBox();
  TListBox* members = form->GetGroupItemsListBox();
  EXPECT_EQ(Rows(groups), "gFiles|gHelp|gAll|");
  EXPECT_EQ(Rows(members), "");
  // No group is selected yet, so there is nothing a member could be added to.
  EXPECT_FALSE(form->GetGroupItemAction(0)->GetEnabled());
  // Selecting a group lists its members.
  groups->SetSelected(2, true);
  FireClick(groups);
  EXPECT_EQ(Rows(members), "gFiles|gHelp|bOptions|");
  EXPECT_TRUE(form->GetGroupItemAction(0)->GetEnabled());
  EXPECT_EQ(Designer.Selection, (std::vector<TPersistent*>{Manager->GetGroup(2)}));

  // Ctrl+Up moves the selected group a place up and leaves the cursor alone.
  form->SetActivePageIndex(4);
  groups->SetFocus();
  groups->SetItemIndex(2);
  // gAll goes from row 2 to row 1 in the manager's order as well as in the list, and stays the
  // selected row there.
  orv::headless::PressKey(VK_UP, false, true);
  orv::headless::ProcessMessages();
  EXPECT_EQ(Rows(groups), "gFiles|gAll|gHelp|");
  EXPECT_EQ(Selected(groups), "1|");
  // Ctrl+Down moves it back down; Down alone moves the cursor.
  orv::headless::PressKey(VK_DOWN, false, true);
  orv::headless::ProcessMessages();
  EXPECT_EQ(Rows(groups), "gFiles|gHelp|gAll|");
  EXPECT_EQ(Selected(groups), "2|");
  // gAll is last again, so moving it further down is disabled.
  EXPECT_FALSE(form->GetGroupAction(3)->GetEnabled());
  groups->SetItemIndex(2);
  orv::headless::PressKey(VK_UP);
  orv::headless::ProcessMessages();
  EXPECT_EQ(Rows(groups), "gFiles|gHelp|gAll|");
  EXPECT_EQ(groups->GetItemIndex(), 1);

  // Members: the selection survives refills, Ctrl+Down moves one, Delete takes it out of the
  // group without freeing it.
  groups->ClearSelection();
  groups->SetSelected(2, true);
  FireClick(groups);
  members->SetSelected(0, true);
  FireClick(members);
  // gFiles moves from place 0 to place 1 inside gAll, and the selection follows it to row 1. The
  // order of the groups themselves does not change.
  form->GetGroupItemAction(3)->Execute();
  TdxBarGroup* all = Manager->GetGroup(2);
  EXPECT_EQ(all->GetItem(1), files);
  EXPECT_EQ(Rows(members), "gHelp|gFiles|bOptions|");
  EXPECT_EQ(Selected(members), "1|");
  form->GetGroupItemAction(1)->Execute();
  EXPECT_EQ(Rows(members), "gHelp|bOptions|");
  // gFiles has left gAll but is still the manager's first group: removing a member breaks the
  // membership and nothing else.
  EXPECT_EQ(Manager->GetGroup(0), files);

  // Adding a group names it through the designer and selects it alone.
  form->GetGroupAction(0)->Execute();
  orv::headless::ProcessMessages();
  EXPECT_EQ(Rows(groups), "gFiles|gHelp|gAll|dxBarGroup1|");
  EXPECT_EQ(Designer.Selection, (std::vector<TPersistent*>{Manager->GetGroup(3)}));
  EXPECT_EQ(Selected(groups), "3|");
  // Deleting the selected groups frees them and selects the row that took their place.
  groups->ClearSelection();
  groups->SetSelected(0, true);
  groups->SetSelected(1, true);
  // The second row is focused before deleting, with both rows selected. Once gFiles and gHelp are
  // gone, gAll moves up to row 0 and is what the designer gets.
  groups->SetItemIndex(1);
  groups->SetSelected(0, true);
  form->GetGroupAction(1)->Execute();
  orv::headless::ProcessMessages();
  EXPECT_EQ(Rows(groups), "gAll|dxBarGroup1|");
  EXPECT_EQ(Manager->GetGroupCount(), 2);
  EXPECT_EQ(Designer.Selection, (std::vector<TPersistent*>{Manager->GetGroup(0)}));
}

TEST_F(BarCustFormDesignTest, MembersChosenInTheAddDialogJoinTheGroupUnlessRefused) {
  TdxBarGroup* files = AddGroup("gFiles", {Item("bNew")});
  // gAll contains gFiles, so putting gAll into gFiles would make a group contain itself. That is
  // the case the dialog's choice must be refused for.
  AddGroup("gAll", {files});
  TdxBarCustomizationForm* form = Open();
  ASSERT_NE(form, nullptr);
  form->GetGroupsListBox()->SetSelected(0, true);
  FireClick(form->GetGroupsListBox());
  std::string offered;
  // Runs while the modal dialog waits for input; Execute below returns only when the dialog
  // closes. Returning false until the dialog exists says that nothing has been done yet.
  orv::headless::SetIdleHandler([&] {
    TfrmAddGroupItems* dialog = GetActiveAddGroupItemsDialog();
    if (!dialog) return false;
    TStrings* rows = dialog->GetListBox()->GetItems();
    for (Integer i = 0; i < rows->GetCount(); ++i) {
      offered += rows->Get(i) + "|";
      // A group that holds the edited one, a present member and a new one.
      if (rows->Get(i) == "gAll" || rows->Get(i) == "&New" || rows->Get(i) == "&Open")
        dialog->GetListBox()->SetSelected(i, true);
    }
    dialog->GetOKButton()->Click();
    return true;
  });
  form->GetGroupItemAction(0)->Execute();
  // The handler refers to local variables of this test, so it is removed as soon as the dialog is
  // done.
  orv::headless::SetIdleHandler(nullptr);
  // Heading rows start with "~", groups appear by name and commands by caption. gFiles is missing
  // because it is the group being edited, while gAll is offered although it cannot join.
  EXPECT_EQ(offered, "~< Groups >|gAll|~File|&New|&Open|&Recent|~Help|&About|~Tools|O&ptions|");
  // Of the three rows chosen, gAll is refused and bNew is already a member, so only bOpen is
  // added: one member becomes two, with no duplicate.
  ASSERT_EQ(files->GetCount(), 2);
  EXPECT_EQ(files->GetItem(0), Item("bNew"));
  EXPECT_EQ(files->GetItem(1), Item("bOpen"));
  EXPECT_EQ(Rows(form->GetGroupItemsListBox()), "bNew|bOpen|");
  // What was chosen and is listed stays selected.
  EXPECT_EQ(Selected(form->GetGroupItemsListBox()), "0|1|");
}

TEST_F(BarCustFormDesignTest, GoldenImagesOfTheDesignPages) {
  TdxBarGroup* files = AddGroup("gFiles", {Item("bNew"), Item("bOpen")});
  // gAll gets one group and one command, so the picture shows a bold member beside a plain one.
  AddGroup("gAll", {files, Item("bOptions")});
  TdxBarCustomizationForm* form = Open();
  ASSERT_NE(form, nullptr);
  form->GetAllCommandsListBox()->SetSelected(1, true);
  form->SetActivePageIndex(3);
  // Messages are handled before each capture, so that the page change and repainting are done when
  // the picture is taken.
  orv::headless::ProcessMessages();
  EXPECT_TRUE(Golden(form->GetHandle(), "customize-design-allcommands.png"));
  // Members that are groups are drawn bold.
  form->GetGroupsListBox()->SetSelected(1, true);
  FireClick(form->GetGroupsListBox());
  form->SetActivePageIndex(4);
  orv::headless::ProcessMessages();
  EXPECT_TRUE(Golden(form->GetHandle(), "customize-design-groups.png"));
  form->SetActivePageIndex(1);
  orv::headless::ProcessMessages();
  EXPECT_TRUE(Golden(form->GetHandle(), "customize-design-commands.png"));
}

TEST_F(BarCustFormDesignTest, CategoriesAreReorderedByADragAndKeepTheirCommands) {
  TdxBarCustomizationForm* form = Open();
  ASSERT_NE(form, nullptr);
  form->SetActivePageIndex(1);
  orv::headless::ProcessMessages();
  TListBox* categories = form->GetCategoriesListBox();
  // Both points are taken before the drag, while the rows stand in their original order.
  const TPoint second = ScreenCenter(categories, 1), first = ScreenCenter(categories, 0);
  orv::headless::MouseMove(second.X, second.Y);
  orv::headless::MouseDown();
  orv::headless::ProcessMessages();
  EXPECT_EQ(categories->GetItemIndex(), 1);
  // The pointer leaves the pressed spot in small steps, as a drag does, instead of jumping
  // straight onto the target row.
  orv::headless::MouseMove(second.X, second.Y - 3);
  orv::headless::MouseMove(first.X, first.Y - 2);
  orv::headless::MouseMove(first.X, first.Y);
  orv::headless::ProcessMessages();
  orv::headless::MouseUp();
  orv::headless::ProcessMessages();
  EXPECT_EQ(Categories(), "Help|File|Tools|");
  EXPECT_EQ(Rows(categories), "Help|File|Tools|");
  EXPECT_EQ(categories->GetItemIndex(), 0);
  // The commands store the number of their category, so a reorder has to rewrite it: Help goes
  // from 1 to 0, File from 0 to 1, and Tools keeps 2. Without that, bAbout would turn up under
  // File.
  EXPECT_EQ(Item("bAbout")->GetCategory(), 0);
  EXPECT_EQ(Item("bNew")->GetCategory(), 1);
  EXPECT_EQ(Item("bOptions")->GetCategory(), 2);
  EXPECT_EQ(Rows(form->GetCommandsListBox()), "bAbout|");
}

TEST_F(BarCustFormDesignTest, DeletingACategoryAsksAndSelectsTheRowThatFollows) {
  TdxBarCustomizationForm* form = Open();
  ASSERT_NE(form, nullptr);
  TListBox* categories = form->GetCategoriesListBox();
  // Cancel changes nothing.
  AnswerMessages(IDCANCEL);
  // DeleteCategory takes the category from the list's item index, so no click is needed
  // beforehand.
  categories->SetItemIndex(2);
  form->DeleteCategory();
  EXPECT_EQ(Categories(), "File|Help|Tools|");
  ASSERT_EQ(Messages.size(), 1u);
  EXPECT_EQ(Messages[0], "Are you sure you want to delete the 'Tools' category? 49");
  // The last row deleted: the new last row is selected.
  AnswerMessages(IDOK);
  form->DeleteCategory();
  EXPECT_EQ(Categories(), "File|Help|");
  // The commands of a category are freed with it. Row 2 no longer exists, so the selection falls
  // back to row 1 and the commands list shows Help.
  EXPECT_EQ(Item("bOptions"), nullptr);
  EXPECT_EQ(categories->GetItemIndex(), 1);
  EXPECT_EQ(Rows(form->GetCommandsListBox()), "bAbout|");
  // Another row deleted: the row that took its place is selected, its commands renumbered.
  categories->SetItemIndex(0);
  form->DeleteCategory();
  EXPECT_EQ(Categories(), "Help|");
  EXPECT_EQ(categories->GetItemIndex(), 0);
  // With File gone from place 0, Help's number drops from 1 to 0 and so does that of its command.
  EXPECT_EQ(Item("bAbout")->GetCategory(), 0);
  EXPECT_EQ(Rows(form->GetCommandsListBox()), "bAbout|");
  // The last category cannot go.
  EXPECT_FALSE(form->CanDeleteCategory());
  // Cleared so that an empty list afterwards means no question was asked, and not that an earlier
  // one was overlooked.
  Messages.clear();
  form->DeleteCategory();
  EXPECT_TRUE(Messages.empty());
  EXPECT_EQ(Categories(), "Help|");
}

TEST_F(BarCustFormDesignTest, CategoriesAreAddedInsertedAndRenamedThroughTheNameEditor) {
  TdxBarCustomizationForm* form = Open();
  ASSERT_NE(form, nullptr);
  TListBox* categories = form->GetCategoriesListBox();
  // One name is used up by each call below: "Edit" for the added category, "View" for the inserted
  // one and "Window" for the new name.
  std::vector<std::string> names{"Edit", "View", "Window"};
  size_t next = 0;
  orv::headless::SetIdleHandler([&] {
    TdxBarNameEd* editor = GetActiveNameEditor();
    // Once the names run out the handler does nothing, so it never reads past the end of the
    // vector.
    if (!editor || next >= names.size()) return false;
    editor->GetNameEdit()->SetText(names[next++].c_str());
    // Enabled by hand, so that the click counts whatever state the button has after the text was
    // set by code.
    editor->GetOKButton()->SetEnabled(true);
    editor->GetOKButton()->Click();
    return true;
  });
  form->AddCategory();
  EXPECT_EQ(Categories(), "File|Help|Tools|Edit|");
  EXPECT_EQ(categories->GetItemIndex(), 3);
  // Insert at the selected row: later commands renumbered.
  categories->SetItemIndex(1);
  // The new category takes row 1 and pushes Help to row 2, so bAbout's category number rises from
  // 1 to 2. Nothing belongs to the new category yet, and the commands list is empty.
  form->InsertCategory();
  EXPECT_EQ(Categories(), "File|View|Help|Tools|Edit|");
  EXPECT_EQ(categories->GetItemIndex(), 1);
  EXPECT_EQ(Item("bAbout")->GetCategory(), 2);
  EXPECT_EQ(Rows(form->GetCommandsListBox()), "");
  form->RenameCategory();
  orv::headless::SetIdleHandler(nullptr);
  EXPECT_EQ(Categories(), "File|Window|Help|Tools|Edit|");
  EXPECT_EQ(Rows(categories), "File|Window|Help|Tools|Edit|");
  // Visible and items visible of the selected category.
  categories->SetItemIndex(2);
  form->SetCategoryVisible(false);
  form->SetCategoryItemsVisible(1);
  EXPECT_FALSE(Manager->GetCategoryVisible(2));
  EXPECT_EQ(Manager->GetCategoryItemsVisible(2), ivInCustomizing);
}

TEST_F(BarCustFormDesignTest, ModifyButtonOpensItsMenuBelowAndAClickOnItClosesIt) {
  TdxBarCustomizationForm* form = Open();
  ASSERT_NE(form, nullptr);
  form->SetActivePageIndex(1);
  orv::headless::ProcessMessages();
  TCheckableButton* button = form->GetCategoriesButton();
  ASSERT_NE(button, nullptr);
  ASSERT_NE(form->GetCommandsButton(), nullptr);
  // It stands right of its label and ends where the categories list ends.
  EXPECT_EQ(button->GetCaption(), "... modify");
  EXPECT_GT(button->GetLeft(), form->GetCategoriesListBox()->GetLeft() + 20);
  EXPECT_EQ(button->GetLeft() + button->GetWidth(), 139);
  // Screen positions are worked out in advance: the centre is where the button is pressed, and the
  // lower left corner is where the menu must appear.
  const TPoint center = button->ClientToScreen(TPoint{button->GetWidth() / 2, button->GetHeight() / 2});
  const TPoint corner = button->ClientToScreen(TPoint{0, button->GetHeight()});
  struct {
    Integer Opened = 0;
    Boolean Down = false;
    RECT Menu{};
    std::vector<bool> Enabled;
    Boolean Closing = false;
  } seen;
  TdxBarPopupMenu* menu = form->GetCategoriesPopupMenu();
  // Called while the menu is open and waiting. It records what it sees once; the Closing flag
  // keeps later idle calls from pressing the button again while the menu is going away.
  orv::headless::SetIdleHandler([&] {
    TdxBarSubMenuControl* control = menu->GetSubMenuControl();
    if (!control || !control->HandleAllocated() || seen.Closing) return false;
    ++seen.Opened;
    seen.Down = button->GetDown();
    GetWindowRect(control->GetHandle(), &seen.Menu);
    for (Integer i = 0; i < menu->GetItemLinks()->GetCount(); ++i)
      seen.Enabled.push_back(menu->GetItemLinks()->GetItem(i)->GetItem()->GetEnabled());
    // A second press on the button closes the menu.
    seen.Closing = true;
    orv::headless::MouseMove(center.X, center.Y);
    orv::headless::MouseDown();
    return true;
  });
  // A category has to be selected, or the menu items that act on one could not be expected to be
  // enabled.
  form->GetCategoriesListBox()->SetItemIndex(2);
  orv::headless::MouseMove(center.X, center.Y);
  orv::headless::MouseDown();
  orv::headless::ProcessMessages();
  orv::headless::SetIdleHandler(nullptr);
  orv::headless::MouseUp();
  orv::headless::ProcessMessages();
  // Two presses but one opening. Had the closing press also counted as a new request, the menu
  // would have come up a second time.
  EXPECT_EQ(seen.Opened, 1);
  EXPECT_TRUE(seen.Down);
  EXPECT_EQ(seen.Menu.Left, corner.X);
  EXPECT_EQ(seen.Menu.Top, corner.Y);
  // Add, Insert, Rename, Visible, Items Visible and Delete with a row selected.
  EXPECT_EQ(seen.Enabled, (std::vector<bool>{true, true, true, true, true, true}));
  EXPECT_FALSE(button->GetDown());
  EXPECT_FALSE(menu->IsShown());
  // The press that closed it did not open it again; the next one does.
  seen = {};
  orv::headless::SetIdleHandler([&] {
    TdxBarSubMenuControl* control = menu->GetSubMenuControl();
    if (!control || seen.Closing) return false;
    ++seen.Opened;
    seen.Closing = true;
    orv::headless::PressKey(VK_ESCAPE);
    return true;
  });
  // The pointer is still over the button, so a press without a move is enough. This time Escape
  // closes the menu.
  orv::headless::MouseDown();
  orv::headless::ProcessMessages();
  orv::headless::SetIdleHandler(nullptr);
  orv::headless::MouseUp();
  orv::headless::ProcessMessages();
  EXPECT_EQ(seen.Opened, 1);
  EXPECT_FALSE(button->GetDown());
}

TEST_F(BarCustFormDesignTest, ARightPressOnACategorySelectsItAndOpensTheMenuThere) {
  TdxBarCustomizationForm* form = Open();
  ASSERT_NE(form, nullptr);
  form->SetActivePageIndex(1);
  orv::headless::ProcessMessages();
  TListBox* categories = form->GetCategoriesListBox();
  TdxBarPopupMenu* menu = form->GetCategoriesPopupMenu();
  const TPoint row = ScreenCenter(categories, 2);
  struct {
    // Row starts at -1, so a menu that never opened cannot be mistaken for one opened on the first
    // category.
    Integer Opened = 0, Row = -1;
    RECT Menu{};
    std::string Commands;
  } seen;
  orv::headless::SetIdleHandler([&] {
    TdxBarSubMenuControl* control = menu->GetSubMenuControl();
    // Opened serves as the guard as well as the count: after the first visit the handler leaves
    // the menu alone.
    if (!control || !control->HandleAllocated() || seen.Opened) return false;
    ++seen.Opened;
    seen.Row = categories->GetItemIndex();
    // Read while the menu is open, which shows that the pressed category was already selected and
    // its commands listed before the menu appeared.
    seen.Commands = Rows(form->GetCommandsListBox());
    GetWindowRect(control->GetHandle(), &seen.Menu);
    orv::headless::PressKey(VK_ESCAPE);
    return true;
  });
  orv::headless::MouseMove(row.X, row.Y);
  // Button 1 is the right one. The menu must open at the press itself, since its position is
  // compared with the point in the row and the release comes later.
  orv::headless::MouseDown(1);
  orv::headless::ProcessMessages();
  orv::headless::SetIdleHandler(nullptr);
  orv::headless::MouseUp(1);
  orv::headless::ProcessMessages();
  EXPECT_EQ(seen.Opened, 1);
  EXPECT_EQ(seen.Row, 2);
  EXPECT_EQ(seen.Commands, "bOptions|");
  EXPECT_EQ(seen.Menu.Left, row.X);
  EXPECT_EQ(seen.Menu.Top, row.Y);
  EXPECT_FALSE(menu->IsShown());
  EXPECT_EQ(Categories(), "File|Help|Tools|");
}

TEST_F(BarCustFormDesignTest, CommandsAreMovedClearedAndDeleted) {
  TdxBarCustomizationForm* form = Open();
  ASSERT_NE(form, nullptr);
  form->SetActivePageIndex(1);
  orv::headless::ProcessMessages();
  TListBox* commands = form->GetCommandsListBox();
  EXPECT_EQ(Rows(commands), "bNew|bOpen|siRecent|");
  // While designing the list takes several rows: the row is selected, not only focused.
  TdxBarCustomCustomizationForm::SelectSingleRow(commands, 2);
  FireClick(commands);
  form->UpdateCommandActions();
  EXPECT_TRUE(form->GetCommandAction(5)->GetEnabled());
  EXPECT_FALSE(form->GetCommandAction(3)->GetEnabled());
  // Ctrl+Up moves the command before its neighbour in the manager's order.
  commands->SetFocus();
  // siRecent changes places with bOpen and stays the focused row at 1, which the Delete key below
  // depends on.
  orv::headless::PressKey(VK_UP, false, true);
  orv::headless::ProcessMessages();
  EXPECT_EQ(Rows(commands), "bNew|siRecent|bOpen|");
  EXPECT_EQ(commands->GetItemIndex(), 1);
  // Delete frees the selected command.
  AnswerMessages(IDOK);
  orv::headless::PressKey(VK_DELETE);
  orv::headless::ProcessMessages();
  EXPECT_EQ(Item("siRecent"), nullptr);
  EXPECT_EQ(Rows(commands), "bNew|bOpen|");
  // Clear asks, then frees every command of the category.
  Messages.clear();
  AnswerMessages(IDCANCEL);
  form->GetCommandAction(4)->Execute();
  EXPECT_EQ(Rows(commands), "bNew|bOpen|");
  AnswerMessages(IDOK);
  form->GetCommandAction(4)->Execute();
  // Cancel and OK were each asked once. The second text is compared after the commands have gone,
  // and it names the category they were in.
  ASSERT_EQ(Messages.size(), 2u);
  EXPECT_EQ(Messages[1], "Are you sure you want to delete all commands in the 'File' category? 49");
  EXPECT_EQ(Rows(commands), "");
  EXPECT_EQ(Item("bNew"), nullptr);
  EXPECT_EQ(Item("bOpen"), nullptr);
  EXPECT_NE(Item("bAbout"), nullptr);
  // A designer that refuses deletion leaves nothing to clear or delete.
  Designer.AllowDeletion = false;
  form->GetCategoriesListBox()->SetItemIndex(1);
  FireClick(form->GetCategoriesListBox());
  form->UpdateCommandActions();
  EXPECT_FALSE(form->GetCommandAction(4)->GetEnabled());
  EXPECT_FALSE(form->CanDeleteCategory());
}

// A designer that refuses one command is asked about each command: with that command selected,
// or listed, Delete, Clear and the category's Delete are disabled; another command may go.
TEST_F(BarCustFormDesignTest, ADesignerRefusingOneCommandDisablesOnlyWhatWouldDeleteIt) {
  TdxBarCustomizationForm* form = Open();
  ASSERT_NE(form, nullptr);
  form->SetActivePageIndex(1);
  orv::headless::ProcessMessages();
  TListBox* commands = form->GetCommandsListBox();
  ASSERT_EQ(Rows(commands), "bNew|bOpen|siRecent|");
  Designer.Refused.push_back(Item("bOpen"));
  const struct {
    Integer Row;
    Boolean Deletable;
  } cases[] = {{0, true}, {1, false}, {2, true}};
  // The selected row decides about Delete: bNew and siRecent may go, bOpen on row 1 may not. Clear
  // stays disabled in all three cases because it would take bOpen along.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Row);
    TdxBarCustomCustomizationForm::SelectSingleRow(commands, c.Row);
    FireClick(commands);
    form->UpdateCommandActions();
    EXPECT_EQ(form->GetCommandAction(1)->GetEnabled(), c.Deletable);
    EXPECT_FALSE(form->GetCommandAction(4)->GetEnabled());
  }
  EXPECT_FALSE(form->CanDeleteCategory());
  // The designer is asked again on each update, so lifting the refusal needs no reopening of the
  // form.
  Designer.Refused.clear();
  form->UpdateCommandActions();
  EXPECT_TRUE(form->GetCommandAction(4)->GetEnabled());
  EXPECT_TRUE(form->CanDeleteCategory());
}

// Where the manager's owner is a frame being designed inside another form, nothing new may be
// added from the form: New toolbar, the command and group add actions and the commands menu's
// Add are disabled and their keys add nothing; on any other owner they are enabled.
TEST_F(BarCustFormDesignTest, AddCommandsAreDisabledWhileTheOwnerIsAFrameBeingDesigned) {
  TdxBarCustomizationForm* form = Open();
  ASSERT_NE(form, nullptr);
  Integer nameEditors = 0, itemEditors = 0;
  // Answers whichever editor appears and counts it. If a disabled command opened one after all,
  // the test would go on and fail on the count instead of waiting for input.
  orv::headless::SetIdleHandler([&] {
    if (TdxBarItemAddEditor* adding = GetActiveItemAddEditor()) {
      ++itemEditors;
      adding->GetCancelButton()->Click();
      return true;
    }
    TdxBarNameEd* editor = GetActiveNameEditor();
    if (!editor) return false;
    ++nameEditors;
    editor->GetNameEdit()->SetText("Frames");
    editor->GetOKButton()->SetEnabled(true);
    editor->GetOKButton()->Click();
    return true;
  });
  // Brings the enabled states up to date and writes down the ones that are on, so a single string
  // covers all four places. The menu's popup handler is called directly, which updates its items
  // without showing it.
  const auto addCommandsEnabled = [&] {
    form->RefreshLists();
    form->UpdateGroupActions();
    TdxBarPopupMenu* menu = form->GetCommandsPopupMenu();
    menu->GetOnPopup()(menu);
    std::string enabled;
    enabled += form->GetToolbarButton(0)->GetEnabled() ? "new " : "";
    enabled += form->GetCommandAction(0)->GetEnabled() ? "item " : "";
    enabled += menu->GetItemLinks()->GetItem(0)->GetItem()->GetEnabled() ? "menu " : "";
    enabled += form->GetGroupAction(0)->GetEnabled() ? "group " : "";
    return enabled;
  };
  EXPECT_EQ(addCommandsEnabled(), "new item menu group ");

  // Form is the manager's owner, and Open does not mark it. Both states are needed here: inline
  // for a frame placed in another form, designing for being edited.
  IncludeComponentState(Form.get(), TComponentState{csInline, csDesigning});
  EXPECT_EQ(addCommandsEnabled(), "");
  const Integer bars = Manager->GetBarCount();
  form->GetBarsListBox()->SetFocus();
  orv::headless::PressKey(VK_INSERT);
  orv::headless::ProcessMessages();
  // Called directly, past the disabled button and the key, and it must still add nothing. The same
  // goes for running the two add actions.
  form->NewToolBar();
  EXPECT_FALSE(form->GetCommandAction(0)->Execute());
  form->GetGroupAction(0)->Execute();
  EXPECT_EQ(nameEditors, 0);
  EXPECT_EQ(itemEditors, 0);
  EXPECT_EQ(Manager->GetBarCount(), bars);
  EXPECT_EQ(Manager->GetGroupCount(), 0);

  // A frame edited on its own (not placed on a form being designed) takes them again.
  ExcludeComponentState(Form.get(), TComponentState{csInline});
  EXPECT_EQ(addCommandsEnabled(), "new item menu group ");
  form->NewToolBar();
  orv::headless::SetIdleHandler(nullptr);
  EXPECT_EQ(nameEditors, 1);
  EXPECT_EQ(Manager->GetBarCount(), bars + 1);
  // SetDesigning in TearDown reaches only the components Form owns, so the state put on Form
  // itself is taken off here.
  ExcludeComponentState(Form.get(), TComponentState{csDesigning});
}

// The editing menus show the keys of the lists, and a key runs the one command of the list that
// has the focus: Insert and Delete in the commands list neither insert nor delete a category.
TEST_F(BarCustFormDesignTest, EachKeyRunsTheCommandOfTheFocusedListAndTheMenusShowThem) {
  TdxBarCustomizationForm* form = Open();
  ASSERT_NE(form, nullptr);
  // Lists each menu item as caption and shortcut number, where 0 means that it has no key. The
  // order of the items is checked along with them.
  const auto shortCuts = [](TdxBarPopupMenu* menu) {
    std::string text;
    for (Integer i = 0; i < menu->GetItemLinks()->GetCount(); ++i) {
      TdxBarItem* item = menu->GetItemLinks()->GetItem(i)->GetItem();
      text += std::string(item->GetCaption()) + "=" + std::to_string(item->GetShortCut()) + "|";
    }
    return text;
  };
  // Computed with the same function the platform uses for shortcuts, so the expected text holds no
  // bare key numbers.
  const std::string insert = std::to_string(ShortCut(VK_INSERT, false, false, false));
  const std::string del = std::to_string(ShortCut(VK_DELETE, false, false, false));
  EXPECT_EQ(shortCuts(form->GetCategoriesPopupMenu()),
            "Add...=0|Insert...=" + insert + "|Rename...=0|Visible=0|Items Visible:=0|Delete=" + del + "|");
  EXPECT_EQ(shortCuts(form->GetCommandsPopupMenu()),
            "Add...=" + insert + "|Delete=" + del + "|Clear=0|Move Up=" +
                std::to_string(ShortCut(VK_UP, false, true, false)) + "|Move Down=" +
                std::to_string(ShortCut(VK_DOWN, false, true, false)) + "|SubMenu Editor...=0|");

  Integer nameEditors = 0, itemEditors = 0;
  // The item editor is cancelled so that the commands stay as they are, while the name editor is
  // accepted so that an inserted category can be seen.
  orv::headless::SetIdleHandler([&] {
    if (TdxBarItemAddEditor* adding = GetActiveItemAddEditor()) {
      ++itemEditors;
      adding->GetCancelButton()->Click();
      return true;
    }
    TdxBarNameEd* editor = GetActiveNameEditor();
    if (!editor) return false;
    ++nameEditors;
    editor->GetNameEdit()->SetText("Edit");
    editor->GetOKButton()->SetEnabled(true);
    editor->GetOKButton()->Click();
    return true;
  });
  AnswerMessages(IDCANCEL);
  form->SetActivePageIndex(1);
  orv::headless::ProcessMessages();
  TListBox* commands = form->GetCommandsListBox();
  // Row 1 is bOpen: the command the Delete key must free once the Insert key has opened the item
  // editor and nothing else.
  TdxBarCustomCustomizationForm::SelectSingleRow(commands, 1);
  FireClick(commands);
  commands->SetFocus();
  orv::headless::PressKey(VK_INSERT);
  orv::headless::ProcessMessages();
  EXPECT_EQ(itemEditors, 1);
  EXPECT_EQ(nameEditors, 0);
  AnswerMessages(IDOK);
  orv::headless::PressKey(VK_DELETE);
  orv::headless::ProcessMessages();
  EXPECT_EQ(Item("bOpen"), nullptr);
  EXPECT_EQ(Categories(), "File|Help|Tools|");
  // A question that mentions a category would mean that the key had also reached the category's
  // Delete, even if the list of categories came through unchanged.
  for (const std::string& message : Messages) EXPECT_EQ(message.find("category"), std::string::npos) << message;

  // In the categories list the same keys insert and delete categories.
  Messages.clear();
  TListBox* categories = form->GetCategoriesListBox();
  categories->SetItemIndex(1);
  categories->SetFocus();
  orv::headless::PressKey(VK_INSERT);
  orv::headless::ProcessMessages();
  EXPECT_EQ(nameEditors, 1);
  EXPECT_EQ(itemEditors, 1);
  EXPECT_EQ(Categories(), "File|Edit|Help|Tools|");
  AnswerMessages(IDCANCEL);
  // "Edit" was inserted at row 1, so Help has moved to row 2. The question must name Help, which
  // shows that the key acts on the row now selected, and Cancel keeps all four categories.
  categories->SetItemIndex(2);
  orv::headless::PressKey(VK_DELETE);
  orv::headless::ProcessMessages();
  orv::headless::SetIdleHandler(nullptr);
  ASSERT_EQ(Messages.size(), 1u);
  EXPECT_EQ(Messages[0], "Are you sure you want to delete the 'Help' category? 49");
  EXPECT_EQ(Categories(), "File|Edit|Help|Tools|");
}

}  // namespace
