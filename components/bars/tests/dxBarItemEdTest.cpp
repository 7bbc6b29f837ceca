// The dialog that makes a new bar item: what it offers and proposes, the item it makes, and a
// name it cannot use.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "components/bars/dxBar.h"
#include "components/bars/dxBarItemEd.h"
#include "components/bars/tests/BarManagerFixture.h"
#include "platform/controls/StdCtrls.h"
#include "platform/controls/tests/support/HeadlessFormTest.h"
#include "platform/drawing/GoldenImage.h"
#include "platform/windowing/Headless.h"

namespace {

// Fixture for the item dialog: a bar manager on a headless form with three known categories. Each
// test drives the dialog through Run, whose callback plays the user and must close it.
class BarItemAddEditorTest : public orv::test::HeadlessFormTest {
 protected:
  void SetUp() override {
    HeadlessFormTest::SetUp();
    Manager = NewTestBarManager(Form.get());
    Manager->GetCategories()->Clear();
    // The order fixes the indexes the tests pass to Run: File is 0, Edit 1, Help 2. The list was
    // cleared first, so 3 is the first index out of range.
    for (const char* category : {"File", "Edit", "Help"}) Manager->GetCategories()->Add(category);
    Form->SetName("FMain");
  }
  void TearDown() override {
    // Run clears the handler itself, but an exception thrown through it would leave one that
    // refers to Run's dead locals.
    orv::headless::SetIdleHandler(nullptr);
    Form.reset();
    ResetBarServices();
    HeadlessFormTest::TearDown();
  }
  // Runs the dialog; `act` is called on each idle turn with the open dialog and the turn's
  // number, and closes it in the end.
  TdxBarItem* Run(Integer category, const std::function<void(TdxBarItemAddEditor*, Integer)>& act) {
    // Counts only turns that find the dialog open, so `act` sees 0 on its first call.
    Integer turn = 0;
    // The lambda holds `turn` and `act` by reference, so it must be removed before Run returns.
    orv::headless::SetIdleHandler([&] {
      TdxBarItemAddEditor* dialog = GetActiveItemAddEditor();
      if (!dialog) return false;
      act(dialog, turn++);
      return true;
    });
    // Comes back once `act` has closed the dialog: with the new item after OK, with null after
    // Cancel.
    TdxBarItem* item = ShowItemAddEditor(Manager, category);
    orv::headless::SetIdleHandler(nullptr);
    return item;
  }
  static void ChooseClass(TdxBarItemAddEditor* dialog, Integer index) {
    // The index is set in code and the click handler is then called by hand, so that the dialog
    // reacts as to a user's choice and proposes a name for the new class.
    dialog->GetClassComboBox()->SetItemIndex(index);
    dialog->GetClassComboBox()->GetOnClick()(dialog->GetClassComboBox());
  }

  TdxBarManager* Manager = nullptr;
};

TEST_F(BarItemAddEditorTest, OffersTheListedKindsAndTheCategoriesAndProposesAUniqueName) {
  struct Case {
    Integer Given, Chosen;
  };
  // Valid indexes are kept; -1 and 3, one step outside either end of 0..2, fall back to the first
  // category.
  for (const Case c : {Case{1, 1}, Case{2, 2}, Case{-1, 0}, Case{3, 0}}) {
    // Matches no expected value, so a callback that never ran fails the check.
    Integer category = -2;
    Run(c.Given, [&](TdxBarItemAddEditor* dialog, Integer) {
      category = dialog->GetCategoryComboBox()->GetItemIndex();
      dialog->GetCancelButton()->Click();
    });
    EXPECT_EQ(category, c.Chosen) << "given " << c.Given;
  }
  TdxBarItemList* classes = GetBarItemClassList();
  // The test chooses class 1 below, so at least two kinds must be listed.
  ASSERT_GT(classes->GetVisibleItemCount(), 1);
  std::string caption, kinds, firstName, secondName, categories, itemCaption;
  const Integer itemsBefore = Manager->GetItemCount();
  EXPECT_EQ(Run(0, [&](TdxBarItemAddEditor* dialog, Integer) {
              caption = dialog->GetCaption();
              TComboBox* combo = dialog->GetClassComboBox();
              for (Integer i = 0; i < combo->GetItems()->GetCount(); ++i) kinds += combo->GetItems()->Get(i) + "|";
              for (Integer i = 0; i < 3; ++i) categories += dialog->GetCategoryComboBox()->GetItems()->Get(i) + "|";
              firstName = dialog->GetNameEdit()->GetText();
              itemCaption = dialog->GetCaptionEdit()->GetText();
              ChooseClass(dialog, 1);
              secondName = dialog->GetNameEdit()->GetText();
              dialog->GetCancelButton()->Click();
            }),
            nullptr);
  EXPECT_EQ(Manager->GetItemCount(), itemsBefore);
  EXPECT_EQ(caption, "Add New Bar Manager Item");
  std::string expected;
  // Built in list order, so this also proves that combo index i stands for visible class i, on
  // which ChooseClass(dialog, 1) relies.
  for (Integer i = 0; i < classes->GetVisibleItemCount(); ++i)
    expected += AnsiString(classes->GetVisibleItemClass(i)->ClassName()) + "|";
  EXPECT_EQ(kinds, expected);
  EXPECT_EQ(categories, "File|Edit|Help|");
  EXPECT_EQ(itemCaption, "New Item");
  // The names can be asked for after the dialog has closed because the cancelled run added no item
  // that could take one.
  EXPECT_EQ(firstName, Manager->GetUniqueItemName(classes->GetVisibleItemClass(0)));
  EXPECT_EQ(secondName, Manager->GetUniqueItemName(classes->GetVisibleItemClass(1)));
}

TEST_F(BarItemAddEditorTest, OkMakesTheItemAndABadNameKeepsTheDialogOpenWithAFreshOne) {
  TdxBarItemList* classes = GetBarItemClassList();
  std::string afterBadName;
  Integer turns = 0;
  const Integer itemsBefore = Manager->GetItemCount();
  TdxBarItem* item = Run(2, [&](TdxBarItemAddEditor* dialog, Integer turn) {
    // Ends as the number of turns used: 2 means the refused OK left the dialog open for one more
    // turn.
    turns = turn + 1;
    if (turn == 0) {
      ChooseClass(dialog, 1);
      // The spaces make it invalid as a component name.
      dialog->GetNameEdit()->SetText("not a name");
      dialog->GetOKButton()->Click();
      EXPECT_EQ(Manager->GetItemCount(), itemsBefore);
    } else {
      afterBadName = dialog->GetNameEdit()->GetText();
      dialog->GetNameEdit()->SetText("bHelpTopics");
      dialog->GetCaptionEdit()->SetText("Help &Topics");
      dialog->GetOKButton()->Click();
    }
  });
  EXPECT_EQ(turns, 2);
  // Still the same proposal after the item was made, since that item is named bHelpTopics and did
  // not use it up.
  EXPECT_EQ(afterBadName, Manager->GetUniqueItemName(classes->GetVisibleItemClass(1)));
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->ClassType(), classes->GetVisibleItemClass(1));
  EXPECT_EQ(item->GetName(), "bHelpTopics");
  EXPECT_EQ(item->GetCategory(), 2);
  EXPECT_EQ(item->GetCaption(), "Help &Topics");
  EXPECT_EQ(item->GetOwner(), Form.get());
  EXPECT_EQ(item->GetBarManager(), Manager);
  EXPECT_EQ(Manager->GetItemCount(), itemsBefore + 1);
  // A name another component has is refused the same way.
  Integer refusals = 0;
  TdxBarItem* second = Run(0, [&](TdxBarItemAddEditor* dialog, Integer turn) {
    if (turn == 0) {
      dialog->GetNameEdit()->SetText("bHelpTopics");
      dialog->GetOKButton()->Click();
      // Refusal shows within the click itself: the dialog has already replaced the typed name.
      if (dialog->GetNameEdit()->GetText() != "bHelpTopics") ++refusals;
    }
    // Reached only if the dialog survived the refused OK, so the null result comes from Cancel.
    if (turn == 1) dialog->GetCancelButton()->Click();
  });
  EXPECT_EQ(second, nullptr);
  EXPECT_EQ(refusals, 1);
  EXPECT_EQ(Manager->GetItemCount(), itemsBefore + 1);
}

TEST_F(BarItemAddEditorTest, GoldenImageOfTheDialog) {
  orv::TImageCheck check;
  Run(1, [&](TdxBarItemAddEditor* dialog, Integer) {
    // Lets pending paint messages run before the capture, which in turn must come before Cancel
    // takes the window away.
    Application->ProcessMessages();
    check = orv::MatchGoldenImage(orv::headless::CaptureWindow(dialog->GetHandle()),
                                  std::string(ORV_SOURCE_DIR) + "/components/bars/tests/golden/item-add-editor.png");
    dialog->GetCancelButton()->Click();
  });
  EXPECT_TRUE(check) << check.Message;
}

}  // namespace
