// The customization form's commands list at run time: its rows drawn by the items themselves,
// and the categories list following the manager's categories while the form is open.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "components/bars/dxBar.h"
#include "components/bars/dxBarCustForm.h"
#include "components/bars/dxBarCustomCustomizationForm.h"
#include "components/bars/dxBarStrs.h"
#include "components/foundation/cxClasses.h"
#include "components/bars/tests/BarManagerFixture.h"
#include "platform/controls/Forms.h"
#include "platform/controls/Graphics.h"
#include "platform/controls/StdCtrls.h"
#include "platform/drawing/Surface.h"
#include "platform/windowing/Headless.h"
#include "platform/windowing/User.h"

namespace {

// A command that draws its own entry: a lime row, and a note of every call.
class TCustEntriesOwnEntryButton : public TdxBarButton {
  ORV_CLASS(TCustEntriesOwnEntryButton, TdxBarButton)
 public:
  explicit TCustEntriesOwnEntryButton(TComponent* owner) : TdxBarButton(owner) {}
  void DrawCustomizationEntry(TCanvas* canvas, const TRect& rect, Boolean selected) override {
    Calls.push_back({rect, selected});
    canvas->GetBrush()->SetColor(clLime);
    canvas->GetBrush()->SetStyle(bsSolid);
    canvas->FillRect(rect);
  }
  struct TCall {
    TRect Rect;
    Boolean Selected;
  };
  std::vector<TCall> Calls;
};

// Counts the notices of a selection controller and passes each on to the handler it replaced.
class TCustEntriesNoticeCounter : public TObject {
  ORV_CLASS(TCustEntriesNoticeCounter, TObject)
 public:
  void Changed(TObject* sender) {
    ++Count;
    if (Previous) Previous(sender);
  }
  Integer Count = 0;
  TNotifyEvent Previous;
};

class BarCustEntriesTest : public BarFormTest {
 protected:
  BarCustEntriesTest() : BarFormTest({100, 100, 400, 300}) {}

  void TearDown() override {
    if (Manager) Manager->SetCustomizingMode(false);
    BarFormTest::TearDown();
  }
  template <class T>
  T* NewCommand(const char* caption, Integer category) {
    auto* item = new T(Form.get());
    item->SetParentComponent(Manager);
    item->SetCategory(category);
    item->SetCaption(caption);
    return item;
  }
  TdxBarCustomizationForm* Open() {
    Manager->SetCustomizingMode(true);
    orv::headless::ProcessMessages();
    auto* form = dynamic_cast<TdxBarCustomizationForm*>(GetActiveCustomizationForm());
    if (form) {
      form->ShowCommandsPage();
      orv::headless::ProcessMessages();
    }
    return form;
  }
  static std::string CustEntriesRows(TStrings* items) {
    std::string rows;
    for (Integer i = 0; i < items->GetCount(); ++i) rows += items->Get(i) + "|";
    return rows;
  }
};

TEST_F(BarCustEntriesTest, TheCommandsListDrawsEachRowThroughItsItem) {
  NewCommand<TdxBarButton>("Plain", 0);
  auto* own = NewCommand<TCustEntriesOwnEntryButton>("Own", 0);
  TdxBarCustomizationForm* form = Open();
  ASSERT_NE(form, nullptr);
  TListBox* commands = form->GetCommandsListBox();
  ASSERT_EQ(CustEntriesRows(commands->GetItems()), "Plain|Own|");
  commands->SetItemIndex(1);
  own->Calls.clear();
  RedrawWindow(commands->GetHandle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  ASSERT_FALSE(own->Calls.empty());
  EXPECT_EQ(own->Calls.back().Rect, commands->ItemRect(1));
  EXPECT_TRUE(own->Calls.back().Selected);
  // Its row shows what the item drew; the plain button's row is the painter's.
  const orv::TSurface surface = orv::headless::CaptureWindow(commands->GetHandle());
  const TRect ownRow = commands->ItemRect(1);
  const TRect plainRow = commands->ItemRect(0);
  const COLORREF lime = ColorToRGB(clLime);
  EXPECT_EQ(orv::PixelToColor(surface.Pixel((ownRow.Left + ownRow.Right) / 2, (ownRow.Top + ownRow.Bottom) / 2)), lime);
  EXPECT_NE(orv::PixelToColor(surface.Pixel(plainRow.Right - 4, (plainRow.Top + plainRow.Bottom) / 2)), lime);
  // Unselected, it is told so.
  commands->SetItemIndex(0);
  own->Calls.clear();
  RedrawWindow(commands->GetHandle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  ASSERT_FALSE(own->Calls.empty());
  EXPECT_FALSE(own->Calls.back().Selected);
}

// At run time the selection controller tells each bar that enters or leaves the selection, so
// that its window shows the change.
TEST_F(BarCustEntriesTest, ABarEnteringOrLeavingTheRunTimeSelectionRepaints) {
  Show();
  TdxBar* first = AddTestToolbar(Manager, Form.get(), "One", dsTop, 2);
  TdxBar* second = AddTestToolbar(Manager, Form.get(), "Two", dsTop, 2);
  ASSERT_TRUE(Open());
  TdxBarRunTimeSelectionController* controller = GetActiveCustomizationForm()->GetSelectionController();
  ASSERT_NE(controller, nullptr);
  ASSERT_TRUE(controller->IsSelectedObject(first));
  ASSERT_TRUE(first->GetControl() && second->GetControl());
  const HWND firstWindow = first->GetControl()->GetHandle();
  const HWND secondWindow = second->GetControl()->GetHandle();
  orv::headless::ProcessMessages();
  ValidateRect(firstWindow, nullptr);
  ValidateRect(secondWindow, nullptr);
  controller->ChangeSelection(second, 2);
  EXPECT_FALSE(controller->IsSelectedObject(first));
  EXPECT_TRUE(controller->IsSelectedObject(second));
  RECT update{};
  EXPECT_TRUE(GetUpdateRect(firstWindow, &update, FALSE)) << "the bar that left";
  EXPECT_TRUE(GetUpdateRect(secondWindow, &update, FALSE)) << "the bar that came";
  // Selecting it again changes nothing and repaints nothing.
  orv::headless::ProcessMessages();
  ValidateRect(firstWindow, nullptr);
  ValidateRect(secondWindow, nullptr);
  controller->ChangeSelection(second, 2);
  EXPECT_FALSE(GetUpdateRect(secondWindow, &update, FALSE));
}

// A program that replaces the run-time selection with a toolbar and a command has the form hear
// of it once, with both selected; the same list again changes nothing and tells nothing.
TEST_F(BarCustEntriesTest, ReplacingTheRunTimeSelectionWithSeveralObjectsNotifiesOnce) {
  Show();
  TdxBar* first = AddTestToolbar(Manager, Form.get(), "One", dsTop, 1);
  TdxBar* second = AddTestToolbar(Manager, Form.get(), "Two", dsTop, 1);
  auto* command = NewCommand<TdxBarButton>("Plain", 0);
  TdxBarCustomizationForm* form = Open();
  ASSERT_NE(form, nullptr);
  TdxBarRunTimeSelectionController* controller = form->GetSelectionController();
  ASSERT_TRUE(controller->IsSelectedObject(first));
  TCustEntriesNoticeCounter counter;
  counter.Previous = controller->GetOnSelectionChanged();
  controller->SetOnSelectionChanged(TNotifyEvent(&counter, &TCustEntriesNoticeCounter::Changed));
  TList selection;
  selection.Add(second);
  selection.Add(command);
  Manager->ReplaceSelection(&selection);
  EXPECT_EQ(counter.Count, 1);
  EXPECT_FALSE(controller->IsSelectedObject(first));
  EXPECT_TRUE(controller->IsSelectedObject(second));
  EXPECT_TRUE(controller->IsSelectedObject(command));
  EXPECT_EQ(form->GetBarsListBox()->GetItemIndex(), form->GetBarsListBox()->GetItems()->IndexOfObject(second));
  Manager->ReplaceSelection(&selection);
  EXPECT_EQ(counter.Count, 1);
  controller->SetOnSelectionChanged(counter.Previous);
}

// A toolbar a program adds while the form is open becomes the selected toolbar, the selected
// command staying.
TEST_F(BarCustEntriesTest, AToolbarAddedWhileCustomizingBecomesTheSelectedToolbar) {
  Show();
  TdxBar* first = AddTestToolbar(Manager, Form.get(), "One", dsTop, 1);
  auto* command = NewCommand<TdxBarButton>("Plain", 0);
  TdxBarCustomizationForm* form = Open();
  ASSERT_NE(form, nullptr);
  TdxBarRunTimeSelectionController* controller = form->GetSelectionController();
  Manager->ChangeSelection(command, 2);
  ASSERT_TRUE(controller->IsSelectedObject(first));
  TdxBar* added = Manager->AddToolbar(false);
  ASSERT_NE(added, nullptr);
  orv::headless::ProcessMessages();
  EXPECT_TRUE(controller->IsSelectedObject(added));
  EXPECT_FALSE(controller->IsSelectedObject(first));
  EXPECT_TRUE(controller->IsSelectedObject(command));
}

// A click in the commands list where it shows no command makes the manager the selected object
// in place of the command; the selected toolbar stays.
TEST_F(BarCustEntriesTest, NoCommandRowSelectedSelectsTheManager) {
  Show();
  Manager->GetCategories()->Add("Empty");
  TdxBar* bar = AddTestToolbar(Manager, Form.get(), "One", dsTop, 0);
  auto* command = NewCommand<TdxBarButton>("Plain", 0);
  TdxBarCustomizationForm* form = Open();
  ASSERT_NE(form, nullptr);
  TdxBarRunTimeSelectionController* controller = form->GetSelectionController();
  TListBox* commands = form->GetCommandsListBox();
  const auto clickInList = [&](TListBox* list, Integer y) {
    POINT p{10, y};
    ClientToScreen(list->GetHandle(), &p);
    orv::headless::Click(p.X, p.Y);
    orv::headless::ProcessMessages();
  };
  clickInList(commands, commands->ItemRect(0).Top + 5);
  ASSERT_TRUE(controller->IsSelectedObject(command));
  EXPECT_FALSE(controller->IsSelectedObject(Manager));
  // The empty category: the list shows no command, and a click in it selects the manager.
  TListBox* categories = form->GetCategoriesListBox();
  ASSERT_EQ(CustEntriesRows(categories->GetItems()), "Default|Empty|");
  clickInList(categories, categories->ItemRect(1).Top + 3);
  ASSERT_EQ(commands->GetItems()->GetCount(), 0);
  clickInList(commands, 30);
  EXPECT_TRUE(controller->IsSelectedObject(Manager));
  EXPECT_FALSE(controller->IsSelectedObject(command));
  EXPECT_TRUE(controller->IsSelectedObject(bar));
}

// The "... modify" menus take their captions from the strings table, so that a translation
// reaches them.
TEST_F(BarCustEntriesTest, TheEditingMenusTakeTheirCaptionsFromTheStringsTable) {
  struct TCustEntriesString {
    const TResStringRec* Record;
    const char* Text;
  };
  static const TCustEntriesString translated[] = {{&dxSBAR_ADDEX, "Append..."},  {&dxSBAR_INSERTEX, "Put..."},
                                                  {&dxSBAR_RENAMEEX, "Name..."}, {&dxSBAR_VISIBLE, "Shown"},
                                                  {&dxSBAR_DELETE, "Remove"},    {&dxSBAR_CLEAR, "Empty"},
                                                  {&dxSBAR_MOVEUP, "Raise"},     {&dxSBAR_MOVEDOWN, "Lower"},
                                                  {&dxSBAR_SUBMENUEDITOR, "Menu..."}};
  std::vector<AnsiString> original;
  for (const TCustEntriesString& s : translated) {
    original.push_back(GetLocalizedResourceString(s.Record));
    cxSetResourceString(s.Record, s.Text);
  }
  // The menus serve the editing of categories and commands while designing.
  TSelectionTestDesigner designer;
  for (Integer i = 0; i < Form->GetComponentCount(); ++i)
    IncludeComponentState(Form->GetComponent(i), TComponentState{csDesigning});
  Manager->SetDesigner(&designer);
  TdxBarCustomizationForm* form = Open();
  std::string categoriesMenu, commandsMenu;
  if (form && form->GetCategoriesPopupMenu() && form->GetCommandsPopupMenu()) {
    const auto captions = [](TdxBarPopupMenu* menu) {
      std::string text;
      for (Integer i = 0; i < menu->GetItemLinks()->GetCount(); ++i)
        text += std::string(menu->GetItemLinks()->GetItem(i)->GetItem()->GetCaption()) + "|";
      return text;
    };
    categoriesMenu = captions(form->GetCategoriesPopupMenu());
    commandsMenu = captions(form->GetCommandsPopupMenu());
  }
  for (size_t i = 0; i < original.size(); ++i) cxSetResourceString(translated[i].Record, original[i]);
  Manager->SetCustomizingMode(false);
  Manager->SetDesigner(nullptr);
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(categoriesMenu, "Append...|Put...|Name...|Shown|Items Visible:|Remove|");
  EXPECT_EQ(commandsMenu, "Append...|Remove|Empty|Raise|Lower|Menu...|");
}

// Categories added, renamed and deleted by the program while the form is open:
// the categories list follows, the category shown stays selected while it is listed, and the
// commands list shows the commands of the selected row.
TEST_F(BarCustEntriesTest, TheCategoriesListFollowsTheManagersCategories) {
  TdxBarManagerCategories* categories = Manager->GetCategories();
  const AnsiString first = categories->Get(0);
  categories->Add("Tools");
  NewCommand<TdxBarButton>("Plain", 0);
  NewCommand<TdxBarButton>("Measure", 1);
  TdxBarCustomizationForm* form = Open();
  ASSERT_NE(form, nullptr);
  TListBox* list = form->GetCategoriesListBox();
  TListBox* commands = form->GetCommandsListBox();
  const auto select = [&](Integer row) {
    list->SetItemIndex(row);
    form->RefreshCommandsList();
  };
  const auto state = [&] {
    orv::headless::ProcessMessages();
    return CustEntriesRows(list->GetItems()) + " row " + std::to_string(list->GetItemIndex()) + ": " +
           CustEntriesRows(commands->GetItems());
  };
  select(1);
  ASSERT_EQ(state(), first + "|Tools| row 1: Measure|");
  categories->Add("Extra");
  EXPECT_EQ(state(), first + "|Tools|Extra| row 1: Measure|");
  categories->Put(1, "Utilities");
  EXPECT_EQ(state(), first + "|Utilities|Extra| row 1: Measure|");
  // Several changes before the form gets to them are followed once, as they ended.
  categories->Add("One");
  categories->Add("Two");
  categories->Delete(categories->GetCount() - 1);
  EXPECT_EQ(state(), first + "|Utilities|Extra|One| row 1: Measure|");
  // The shown category goes (and its command with it): the first row is shown.
  categories->Delete(1);
  EXPECT_EQ(state(), first + "|Extra|One| row 0: Plain|");
}

// Categories hidden and shown again by the program while the form is open at run time: the list
// shows the visible ones only, the shown category stays selected while it is listed, and the
// commands list follows the row's category (rows map to the visible categories).
TEST_F(BarCustEntriesTest, TheCategoriesListFollowsCategoryVisibilityAtRunTime) {
  TdxBarManagerCategories* categories = Manager->GetCategories();
  const AnsiString first = categories->Get(0);
  categories->Add("Tools");
  categories->Add("Extra");
  NewCommand<TdxBarButton>("Plain", 0);
  NewCommand<TdxBarButton>("Measure", 1);
  NewCommand<TdxBarButton>("Spare", 2);
  Manager->SetCategoryVisible(1, false);
  TdxBarCustomizationForm* form = Open();
  ASSERT_NE(form, nullptr);
  ASSERT_FALSE(Manager->IsDesigning());
  TListBox* list = form->GetCategoriesListBox();
  TListBox* commands = form->GetCommandsListBox();
  const auto state = [&] {
    orv::headless::ProcessMessages();
    return CustEntriesRows(list->GetItems()) + " row " + std::to_string(list->GetItemIndex()) + ": " +
           CustEntriesRows(commands->GetItems());
  };
  list->SetItemIndex(1);
  form->RefreshCommandsList();
  ASSERT_EQ(state(), first + "|Extra| row 1: Spare|");
  Manager->SetCategoryVisible(1, true);
  EXPECT_EQ(state(), first + "|Tools|Extra| row 2: Spare|");
  // Hiding a hidden category or showing a shown one changes nothing.
  Manager->SetCategoryVisible(1, true);
  EXPECT_EQ(state(), first + "|Tools|Extra| row 2: Spare|");
  // The shown category hidden: the first row is shown.
  Manager->SetCategoryVisible(2, false);
  EXPECT_EQ(state(), first + "|Tools| row 0: Plain|");
  Manager->SetCategoryVisible(0, false);
  EXPECT_EQ(state(), "Tools| row 0: Measure|");
}

}  // namespace
