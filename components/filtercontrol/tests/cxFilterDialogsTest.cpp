/*
 * Drives the two modal filter dialogs, the custom one for a single item and the builder for a
 * whole criteria tree, and checks what they show and what they leave in the link's criteria.
 * Showing a dialog blocks until it closes, so a test that opens one first installs an idle
 * handler. The handler runs inside the modal loop, finds the open form through Screen, sends it
 * clicks and keys, and has to close it in the end. A handler acts either once, through WhenShown,
 * or in counted steps, one for each idle call, so that the effect of one step is in place when the
 * next looks at it. Findings go into locals of the test, which outlive the dialog.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "components/data/cxFilterConsts.h"
#include "components/editors-more/cxCheckBox.h"
#include "components/editors-more/cxRadioGroup.h"
#include "components/editors/cxButtons.h"
#include "components/editors/cxDropDownEdit.h"
#include "components/editors/cxMaskEdit.h"
#include "components/editors/cxTextEdit.h"
#include "components/filtercontrol/cxFilterControlDialog.h"
#include "components/filtercontrol/cxFilterDialog.h"
#include "components/filtercontrol/tests/FilterControlFixture.h"
#include "components/foundation/cxLookAndFeelPainters.h"
#include "components/foundation/cxLookAndFeels.h"
#include "platform/controls/Dialogs.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/Graphics.h"

using namespace fc_test;

namespace {

// A skin whose content lies on teal.
class TTealContentSkin : public TcxUltraFlatLookAndFeelPainter {
  ORV_CLASS(TTealContentSkin, TcxUltraFlatLookAndFeelPainter)
 public:
  // Teal differs from the yellow the panel test passes as the control's colour, so the colour seen
  // tells which source was used.
  TColor DefaultContentColor() const override { return clTeal; }
};

// The painter is registered by address, so it lives in a function static that outlasts the tests
// and not on one test's stack.
const TTealContentSkin& TealContentSkin() {
  static const TTealContentSkin skin;
  return skin;
}

class FilterDialogsTest : public FilterControlTest {
 protected:
  void SetUp() override {
    FilterControlTest::SetUp();
    DialogFont.reset(new TFont);
    DialogFont->SetName(orv::kTestFontFace);
    // A fixed face and height keep the text the same size on every run, which the golden images
    // depend on. The negative value asks for a character height of 11 pixels, without internal
    // leading.
    DialogFont->SetHeight(-11);
    // The builder's last place is kept outside the dialog object, so a test that moves the builder
    // would otherwise change where a later test finds it.
    orv::ResetFilterControlDialogBounds();
  }
  void TearDown() override {
    // The idle and file handlers capture locals of the finished test by reference. They are
    // dropped first, before the rest of the teardown can lead to a call of them.
    orv::headless::SetIdleHandler(nullptr);
    orv::SetFileDialogHandler(nullptr);
    // The event can point at an error log that was a local of the test body and has been destroyed
    // by now.
    Application->SetOnException(TExceptionEvent());
    DialogFont.reset();
    FilterControlTest::TearDown();
  }
  // Runs `act` once the modal dialog waits for input; `act` closes it.
  static void WhenShown(std::function<void()> act) {
    // The flag is shared and not held by value in the lambda, because std::function may copy the
    // handler and all copies have to agree that `act` has run.
    auto done = std::make_shared<bool>(false);
    orv::headless::SetIdleHandler([done, act] {
      if (*done) return false;
      *done = true;
      // The flag is already set here, because `act` may process messages itself (the builder tests
      // do so through Run) and the loop could then enter this handler again.
      act();
      return true;
    });
  }
  // Opens the custom dialog for one item, with the link's own properties and no look and feel. The
  // result is true when the dialog closed through OK and false when it was cancelled.
  bool ShowCustom(Integer itemIndex) {
    return ShowFilterDialog(Link->Criteria, Item(itemIndex), Link->Properties, DialogFont.get(), nullptr,
                            Item(itemIndex)->ValueType, Item(itemIndex)->Caption);
  }
  // Finds the dialog by its dynamic type among the open forms. Null means that none is open; the
  // step handlers take that as their sign to stop, so a closed dialog adds no step.
  static TcxFilterDialog* OpenCustomDialog() {
    for (Integer i = 0; i < Screen->GetFormCount(); ++i)
      if (auto* dialog = dynamic_cast<TcxFilterDialog*>(Screen->GetForm(i))) return dialog;
    return nullptr;
  }
  static TfmFilterControlDialog* OpenBuilder() {
    for (Integer i = 0; i < Screen->GetFormCount(); ++i)
      if (auto* dialog = dynamic_cast<TfmFilterControlDialog*>(Screen->GetForm(i))) return dialog;
    return nullptr;
  }
  static void ClickControl(TControl* c) {
    // The middle of the control, in screen coordinates: a button of 80 by 24 is hit at 40, 12 from
    // its own corner.
    const TPoint p = c->ClientToScreen(TPoint{c->GetWidth() / 2, c->GetHeight() / 2});
    // The clock moves on a second, so that two clicks in a row do not count as a double click.
    orv::headless::AdvanceTime(1000);
    orv::headless::Click(p.X, p.Y);
  }
  // Assigns the value directly instead of typing it, so the editor needs no focus and no keys are
  // involved.
  static void SetText(TcxCustomEdit* edit, const AnsiString& text) { edit->SetEditValueProperty(Variant(text)); }
  // Selects by the entry's text. A text the list does not hold gives index -1, which leaves
  // nothing selected.
  static void Select(TcxComboBox* comboBox, const AnsiString& text) {
    comboBox->SetItemIndexProperty(comboBox->GetProperties()->GetItems()->IndexOf(text));
  }

  std::unique_ptr<TFont, orv::FreeDeleter> DialogFont;
};

}  // namespace

TEST_F(FilterDialogsTest, TheCustomDialogPreselectsLikeForTextAndEqualsForNumbers) {
  struct TCase {
    Integer Item;
    const char* Operator;
  };
  // Item 0 is COUNTRY, which holds text, and item 2 is LAT, which holds numbers.
  for (const TCase& c : {TCase{0, "like"}, TCase{2, "equals"}}) {
    AnsiString first, second;
    bool hintsVisible = false;
    WhenShown([&] {
      TcxFilterDialog* dialog = OpenCustomDialog();
      ASSERT_NE(dialog, nullptr);
      // The texts are read while the dialog is still open and are compared only after the call has
      // returned.
      first = dialog->cbOperator1->GetProperties()->GetItems()->Get(dialog->cbOperator1->GetItemIndexProperty());
      second = dialog->cbOperator2->GetProperties()->GetItems()->Get(dialog->cbOperator2->GetItemIndexProperty());
      hintsVisible = dialog->lblSingle->GetVisible();
      ClickControl(dialog->btnCancel);
    });
    EXPECT_FALSE(ShowCustom(c.Item));
    EXPECT_EQ(first, AnsiString(c.Operator));
    EXPECT_EQ(second, "");
    // The hint label goes with the preselected "like": it shows for item 0 and is hidden for item
    // 2.
    EXPECT_EQ(hintsVisible, c.Item == 0);
  }
  EXPECT_TRUE(Link->Criteria->IsEmptyCriteria()) << "Cancel changes nothing";
}

TEST_F(FilterDialogsTest, TwoConditionsOfAnAndGroupReopenAndOKReplacesTheItemsConditions) {
  // The custom dialog has two condition rows for one item, so this group can be read back as
  // greater than 5 And less than 10.
  TcxFilterCriteriaItemList* group = Link->Criteria->GetRoot()->AddGroup(fbcAnd);
  group->AddItem(Item(2), focGreater, Variant(5), "5");
  group->AddItem(Item(2), focLess, Variant(10), "10");
  // A condition on another item, which the dialog has to leave alone when it replaces those of
  // LAT.
  Link->Criteria->GetRoot()->AddItem(Item(0), focEqual, Variant(AnsiString("Россия"_a)), "Россия"_a);
  // A precondition: the rest of the test means something only for a filter the custom dialog can
  // represent.
  ASSERT_FALSE(IsFilterTooComplexForDialog(Link->Criteria));
  bool painted = false;
  WhenShown([&] {
    TcxFilterDialog* dialog = OpenCustomDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->OperatorOf(dialog->cbOperator1), fcopGreater);
    EXPECT_EQ(dialog->OperatorOf(dialog->cbOperator2), fcopLess);
    EXPECT_TRUE(dialog->rbAnd->GetChecked());
    EXPECT_EQ(dialog->GetCaption(), "Custom Filter");
    EXPECT_EQ(dialog->lblColumnCaption->GetCaption(), "LAT ");
    EXPECT_TRUE(Golden(dialog, "custom-filter.png"));
    painted = true;
    // 60 or blank.
    SetText(dialog->GetValueEdit1(), "60");
    dialog->rbOr->SetChecked(true);
    Select(dialog->cbOperator2, "is blank");
    ClickControl(dialog->btnOK);
  });
  EXPECT_TRUE(ShowCustom(2));
  EXPECT_TRUE(painted);
  // Describe writes the item, the operator's number and the value, so 4 is greater and 0 is equal.
  // The old LAT group stood before COUNTRY and the new one stands after it: the old conditions
  // were removed and a new group was added at the end. The literal is converted because Describe
  // returns UTF-8.
  EXPECT_EQ(Describe(Link->Criteria->GetRoot()),
            orv::AnsiToUtf8("AND(COUNTRY 0 Россия, OR(LAT 4 60, LAT 0 null))"_a));
  // Item 1 of the root is the new OR group and item 1 of that group is its second condition. The
  // static casts rely on the structure checked just above.
  auto* blank = static_cast<TcxFilterCriteriaItem*>(
      static_cast<TcxFilterCriteriaItemList*>(Link->Criteria->GetRoot()->GetItem(1))->GetItem(1));
  // A blank condition is stored as equality with null, so only the display text carries the word.
  EXPECT_EQ(blank->GetDisplayValue(), "blank");
}

TEST_F(FilterDialogsTest, AnInvalidValueKeepsTheCustomDialogOpen) {
  Owned<TErrorLog> errors(new TErrorLog);
  // Collects the exceptions raised while the dialog handles input, so that the test can count them
  // and read their text.
  Application->SetOnException(TExceptionEvent(errors.get(), &TErrorLog::Handle));
  int step = 0;
  orv::headless::SetIdleHandler([&] {
    TcxFilterDialog* dialog = OpenCustomDialog();
    if (!dialog) return false;
    ++step;
    if (step == 1) {
      // LAT takes numbers, so OK cannot convert this text and raises an error instead of closing
      // the dialog.
      SetText(dialog->GetValueEdit1(), "abc");
      ClickControl(dialog->btnOK);
    } else if (step == 2) {
      EXPECT_TRUE(dialog->GetVisible()) << "still open after the rejected value";
      ClickControl(dialog->btnCancel);
    } else {
      return false;
    }
    return true;
  });
  EXPECT_FALSE(ShowCustom(2));
  // Exactly one message: the OK click was rejected, and Cancel closed the dialog without checking
  // the text again.
  ASSERT_EQ(errors->Messages.size(), 1u);
  EXPECT_EQ(errors->Messages[0], "Invalid value");
  EXPECT_TRUE(Link->Criteria->IsEmptyCriteria());
}

TEST_F(FilterDialogsTest, FiltersTooComplexForTheCustomDialog) {
  // One filter shape with its expected answer. Fill builds the shape under a root that has just
  // been emptied, and Name identifies the case when it fails.
  struct TCase {
    const char* Name;
    std::function<void(TcxFilterCriteriaItemList*)> Fill;
    bool TooComplex;
  };
  auto* country = Item(0);
  auto* lat = Item(2);
  // Together the cases outline what the dialog can show: an And root, each item at most once
  // directly under it, and groups of two conditions on one and the same item, joined by a plain
  // And or Or.
  const TCase cases[] = {
      {"empty", [](TcxFilterCriteriaItemList*) {}, false},
      {"OR root", [&](TcxFilterCriteriaItemList* r) {
         r->SetBoolOperator(fbcOr);
         r->AddItem(country, focEqual, Variant(1), "1");
       }, true},
      {"one item twice at the root", [&](TcxFilterCriteriaItemList* r) {
         // The same two conditions would be fine inside a group of their own. Directly under the
         // root they are too complex, even though the root also joins them with And.
         r->AddItem(lat, focGreater, Variant(1), "1");
         r->AddItem(lat, focLess, Variant(5), "5");
       }, true},
      {"two items", [&](TcxFilterCriteriaItemList* r) {
         r->AddItem(lat, focGreater, Variant(1), "1");
         r->AddItem(country, focLike, Variant(AnsiString("a%")), "a%");
       }, false},
      {"between", [&](TcxFilterCriteriaItemList* r) {
         // Between needs two values, while a condition row of the dialog has one value editor.
         r->AddItem(lat, focBetween, VarArrayOf({Variant(1), Variant(2)}), "1;2");
       }, true},
      {"group of three", [&](TcxFilterCriteriaItemList* r) {
         TcxFilterCriteriaItemList* g = r->AddGroup(fbcOr);
         for (int i = 0; i < 3; ++i) g->AddItem(lat, focEqual, Variant(i), "x");
       }, true},
      {"NOT AND group", [&](TcxFilterCriteriaItemList* r) {
         TcxFilterCriteriaItemList* g = r->AddGroup(fbcNotAnd);
         g->AddItem(lat, focEqual, Variant(1), "1");
         g->AddItem(lat, focEqual, Variant(2), "2");
       }, true},
      {"group of two items", [&](TcxFilterCriteriaItemList* r) {
         TcxFilterCriteriaItemList* g = r->AddGroup(fbcOr);
         g->AddItem(lat, focEqual, Variant(1), "1");
         g->AddItem(country, focEqual, Variant(2), "2");
       }, true},
  };
  for (const TCase& c : cases) {
    // Each case needs a fresh root. The "OR root" case changes the root's operator, and "two
    // items" further down is only simple if the root is back to And.
    Link->Criteria->RemoveAllItems();
    c.Fill(Link->Criteria->GetRoot());
    EXPECT_EQ(IsFilterTooComplexForDialog(Link->Criteria), c.TooComplex) << c.Name;
  }
}

TEST_F(FilterDialogsTest, TheBuilderShowsTheLinksFilterSavesItAndRemembersItsPlace) {
  TcxFilterCriteriaItemList* root = Link->Criteria->GetRoot();
  root->AddItem(Item(0), focEqual, Variant(AnsiString("Россия"_a)), "Россия"_a);
  TcxFilterCriteriaItemList* group = root->AddGroup(fbcOr);
  group->AddItem(Item(1), focLike, Variant(AnsiString("Мос%"_a)), "Мос%"_a);
  group->AddItem(Item(2), focGreater, Variant(60), "60");
  // Taken as text, because the tree itself is changed by the first dialog and is compared with
  // this again at the end.
  const std::string before = Describe(root);
  const std::string path = orv::test::ProcessTempPath("builder-saved.flt");
  // Removes a file left by an earlier run, so the file loaded later can only be the one saved
  // here.
  std::remove(path.c_str());
  // Stands in for the system's file chooser. The name comes in as the suggestion and goes out as
  // the choice; returning true accepts it.
  orv::SetFileDialogHandler([&](TOpenDialog* dialog, bool save, AnsiString& fileName) {
    EXPECT_TRUE(save);
    EXPECT_EQ(dialog->GetTitle(), "Save the active filter to file");
    EXPECT_EQ(fileName, "untitled.flt");
    fileName = path;
    return true;
  });
  TRect shownBounds{};
  WhenShown([&] {
    TfmFilterControlDialog* dialog = OpenBuilder();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->GetCaption(), "Filter builder - [untitled.flt]");
    // Five rows: the root, the COUNTRY condition, the group and the group's two conditions,
    // numbered 0 to 4 in that order.
    EXPECT_EQ(dialog->GetFilterControl()->GetRowCount(), 5);
    EXPECT_TRUE(Golden(dialog, "filter-builder.png"));
    ClickControl(dialog->btSave);
    // Lets the click take effect before the caption is read; the same is done after the other
    // button clicks whose result matters here.
    Run();
    EXPECT_EQ(dialog->GetCaption(), AnsiString("Filter builder - [") + path + "]");
    // Moves and resizes the dialog away from its default place, so that the remembered bounds
    // cannot match by chance.
    dialog->SetBounds(dialog->GetLeft() + 10, dialog->GetTop() + 20, 600, 300);
    // Not a real rectangle: the last two fields hold the width and height, not the right and
    // bottom edges. The remembered bounds have the same layout, so the two can be compared
    // directly.
    shownBounds = TRect{dialog->GetLeft(), dialog->GetTop(), dialog->GetWidth(), dialog->GetHeight()};
    // Remove the group, apply, then cancel: the applied filter stays.
    dialog->GetFilterControl()->SetFocusedPart(fhtItem, dialog->GetFilterControl()->GetRow(3));
    dialog->GetFilterControl()->Remove();
    dialog->GetFilterControl()->Remove();
    ClickControl(dialog->btApply);
    Run();
    ClickControl(dialog->btCancel);
  });
  // Cancel makes the result false although Apply has already changed the link, so false does not
  // mean that the filter is unchanged.
  EXPECT_FALSE(ShowFilterControlDialog(Link, nullptr, clDefault, DialogFont.get()));
  EXPECT_EQ(Describe(Link->Criteria->GetRoot()), orv::AnsiToUtf8("AND(COUNTRY 0 Россия)"_a));
  EXPECT_EQ(orv::FilterControlDialogBounds(), shownBounds);

  // The saved file loads back through Open, and the next dialog opens where the last one was.
  orv::SetFileDialogHandler([&](TOpenDialog* dialog, bool save, AnsiString& fileName) {
    EXPECT_FALSE(save);
    fileName = path;
    return true;
  });
  TRect reopened{};
  WhenShown([&] {
    TfmFilterControlDialog* dialog = OpenBuilder();
    ASSERT_NE(dialog, nullptr);
    // Read before anything is clicked, so this is the place the dialog chose for itself.
    reopened = TRect{dialog->GetLeft(), dialog->GetTop(), dialog->GetWidth(), dialog->GetHeight()};
    ClickControl(dialog->btOpen);
    Run();
    // The link holds only COUNTRY by now, which would make two rows. Five rows can only come from
    // the saved file.
    EXPECT_EQ(dialog->GetFilterControl()->GetRowCount(), 5);
    ClickControl(dialog->btOk);
  });
  EXPECT_TRUE(ShowFilterControlDialog(Link, nullptr, clDefault, DialogFont.get()));
  EXPECT_EQ(reopened, shownBounds);
  // OK passes the loaded filter to the link, so saving and loading have kept the operators, the
  // values and the nesting.
  EXPECT_EQ(Describe(Link->Criteria->GetRoot()), before);
  std::remove(path.c_str());
}

TEST_F(FilterDialogsTest, EscapeInTheBuildersOpenChooserClosesOnlyTheList) {
  Link->Criteria->GetRoot()->AddItem(Item(0), focEqual, Variant(AnsiString("a")), "a");
  int step = 0;
  bool closedWithList = false;
  orv::headless::SetIdleHandler([&] {
    TfmFilterControlDialog* dialog = OpenBuilder();
    if (!dialog) return false;
    TcxCustomFilterControl* control = dialog->GetFilterControl();
    ++step;
    // Step 1 opens the condition's item chooser with Enter, step 2 closes the list with Escape,
    // and step 3 closes the builder with a second Escape.
    if (step == 1) {
      control->SetFocus();
      control->SetFocusedPart(fhtItem, control->GetRow(1));
      orv::headless::PressKey(VK_RETURN);
    } else if (step == 2) {
      EXPECT_TRUE(control->GetChooser()->HasOpenPopup());
      orv::headless::PressKey(VK_ESCAPE);
    } else if (step == 3) {
      // Recorded one step after the first Escape, when a dialog closed by that key would no longer
      // be visible.
      closedWithList = !dialog->GetVisible();
      EXPECT_FALSE(control->GetChooser()->HasOpenPopup());
      orv::headless::PressKey(VK_ESCAPE);
    } else {
      return false;
    }
    return true;
  });
  EXPECT_FALSE(ShowFilterControlDialog(Link, nullptr, clDefault, DialogFont.get()));
  EXPECT_FALSE(closedWithList);
  // A builder closed by the first Escape would leave the count at 2, and one that ignored the
  // second would raise it to 4.
  EXPECT_EQ(step, 3);
}

TEST_F(FilterDialogsTest, OKWithARejectedValueKeepsTheBuilderOpenWithTheUsersCriteria) {
  Link->Criteria->GetRoot()->AddItem(Item(0), focEqual, Variant(AnsiString("a")), "a");
  Link->Criteria->GetRoot()->AddItem(Item(2), focEqual, Variant(60), "60");
  // The link's filter before the dialog opens. It has to be the same afterwards, although the user
  // removes a condition in the builder.
  const std::string before = Describe(Link->Criteria->GetRoot());
  Owned<TErrorLog> errors(new TErrorLog);
  Application->SetOnException(TExceptionEvent(errors.get(), &TErrorLog::Handle));
  int step = 0;
  bool openAfterOk = false;
  Integer rowsAfterOk = 0;
  AnsiString textAfterOk;
  orv::headless::SetIdleHandler([&] {
    TfmFilterControlDialog* dialog = OpenBuilder();
    if (!dialog) return false;
    TcxCustomFilterControl* control = dialog->GetFilterControl();
    ++step;
    if (step == 1) {
      // The user removes the first condition, then types a word into the number's value.
      control->SetFocus();
      control->SetFocusedPart(fhtItem, control->GetRow(1));
      orv::headless::PressKey(VK_DELETE, false, true);
    } else if (step == 2) {
      // With COUNTRY gone, the LAT condition has moved up from row 2 to row 1.
      control->SetFocusedPart(fhtValue, control->GetRow(1), 0);
      orv::headless::TypeText("abc");
    } else if (step == 3) {
      EXPECT_NE(control->GetValueEditor(), nullptr);
      ClickControl(dialog->btOk);
    } else if (step == 4) {
      // The state is recorded before Escape is pressed, because that key discards the text being
      // checked.
      openAfterOk = dialog->GetVisible();
      rowsAfterOk = control->GetRowCount();
      // If the editor were gone, the text would stay empty and the comparison after the call would
      // fail, without a null pointer being used here.
      if (TcxCustomEdit* edit = control->GetValueEditor()) {
        Variant typed;
        edit->GetEditingValue(typed);
        textAfterOk = VarToStr(typed);
      }
      // The value editor keeps the focus while it holds the rejected text, so a click elsewhere
      // presses nothing: Escape discards the text first, then Cancel can be clicked.
      orv::headless::PressKey(VK_ESCAPE);
      Application->ProcessMessages();
      ClickControl(dialog->btCancel);
    } else {
      return false;
    }
    return true;
  });
  EXPECT_FALSE(ShowFilterControlDialog(Link, nullptr, clDefault, DialogFont.get()));
  EXPECT_EQ(step, 4);
  EXPECT_TRUE(openAfterOk) << "OK with a rejected value closed the dialog";
  // Two rows are the root and the LAT condition; before the removal there were three.
  EXPECT_EQ(rowsAfterOk, 2) << "the user's edit (one condition removed) is kept";
  EXPECT_EQ(textAfterOk, "abc") << "the value editor keeps the rejected text";
  ASSERT_FALSE(errors->Messages.empty());
  EXPECT_EQ(errors->Messages[0], "Invalid value");
  EXPECT_EQ(Describe(Link->Criteria->GetRoot()), before) << "nothing was applied";
}

// Apply keeps the builder open: back in the control (a click on an empty spot of it), the focus
// shows where it was before Apply, and the keys act on it.
TEST_F(FilterDialogsTest, AfterApplyTheBuildersFocusShowsWhereItWasAndTheKeysActOnIt) {
  Link->Criteria->GetRoot()->AddItem(Item(0), focEqual, Variant(AnsiString("a")), "a");
  Link->Criteria->GetRoot()->AddItem(Item(2), focEqual, Variant(60), "60");
  int step = 0;
  TcxFilterControlHitTest partAfterApply = fhtNone;
  Integer rowAfterApply = -1;
  TRect frameAfterApply{};
  TcxFilterControlHitTest partAfterLeft = fhtNone;
  TRect frameAfterLeft{};
  bool chooserAfterEnter = false;
  orv::headless::SetIdleHandler([&] {
    TfmFilterControlDialog* dialog = OpenBuilder();
    if (!dialog) return false;
    TcxCustomFilterControl* control = dialog->GetFilterControl();
    ++step;
    // Steps 1 to 3 type 7 over the value 60, commit it with Enter and click Apply. Steps 4 to 7
    // return to the control and try its keys, and step 8 cancels.
    if (step == 1) {
      control->SetFocus();
      control->SetFocusedPart(fhtValue, control->GetRow(2), 0);
      orv::headless::TypeText("7");
    } else if (step == 2) {
      orv::headless::PressKey(VK_RETURN);
    } else if (step == 3) {
      ClickControl(dialog->btApply);
    } else if (step == 4) {
      // An empty spot right of the rows.
      const TPoint p = control->ClientToScreen(TPoint{control->GetClientWidth() - 10, control->GetClientHeight() / 2});
      orv::headless::AdvanceTime(1000);
      orv::headless::Click(p.X, p.Y);
    } else if (step == 5) {
      partAfterApply = control->GetFocusedPart();
      // Kept as an index and not as a row pointer, so that it can still be compared after the
      // dialog has closed.
      rowAfterApply = control->IndexOfRow(control->GetFocusedRow());
      frameAfterApply = control->GetViewInfo()->GetFocusRect();
      // Left moves from the value to the operator of the same condition, which shows that the
      // control acts on the focus it draws.
      orv::headless::PressKey(VK_LEFT);
    } else if (step == 6) {
      partAfterLeft = control->GetFocusedPart();
      frameAfterLeft = control->GetViewInfo()->GetFocusRect();
      orv::headless::PressKey(VK_RETURN);
    } else if (step == 7) {
      chooserAfterEnter = control->GetChooser()->HasOpenPopup();
      // Closes the chooser's list before the next step clicks Cancel, so that the click meets no
      // open popup.
      orv::headless::PressKey(VK_ESCAPE);
    } else if (step == 8) {
      ClickControl(dialog->btCancel);
    } else {
      return false;
    }
    return true;
  });
  EXPECT_FALSE(ShowFilterControlDialog(Link, nullptr, clDefault, DialogFont.get()));
  EXPECT_EQ(step, 8);
  // The 7 stays although the dialog was cancelled, because Apply had already passed it to the
  // link.
  EXPECT_EQ(Describe(Link->Criteria->GetRoot()), "AND(COUNTRY 0 a, LAT 0 7)");
  EXPECT_EQ(rowAfterApply, 2);
  EXPECT_EQ(partAfterApply, fhtValue);
  EXPECT_FALSE(RectIsEmpty(frameAfterApply)) << "no focus frame after Apply";
  EXPECT_EQ(partAfterLeft, fhtOperator);
  EXPECT_FALSE(RectIsEmpty(frameAfterLeft));
  EXPECT_TRUE(chooserAfterEnter) << "Enter on the operator opened no chooser";
}

// The builder's two bottom panels lie on the skin's content colour when the look and feel it is
// given has a skin, else on the colour it is given for the control.
TEST_F(FilterDialogsTest, TheBuildersPanelsTakeTheSkinsContentColourOrTheControlsColour) {
  RegisterLookAndFeelPainter(&TealContentSkin());
  GetExtendedStylePainters()->Register("BuilderTealSkin", &TealContentSkin());
  std::unique_ptr<TcxLookAndFeel, orv::FreeDeleter> skinned(new TcxLookAndFeel(nullptr));
  // The skin is chosen by name, so the name has to be registered before this line.
  skinned->SetSkinName("BuilderTealSkin");
  struct TSeen {
    // Neither expected colour is clNone, so a handler that never ran makes the comparison fail.
    TColor Bottom = clNone, BottomRight = clNone;
  };
  // The handler keeps a reference to `seen` and runs later, inside the dialog call, so the
  // caller's variable has to live until that call returns.
  auto closeSeeing = [](TSeen& seen) {
    WhenShown([&seen] {
      TfmFilterControlDialog* dialog = OpenBuilder();
      ASSERT_NE(dialog, nullptr);
      seen.Bottom = dialog->pnlBottom->GetColor();
      seen.BottomRight = dialog->pnlBottomRight->GetColor();
      ClickControl(dialog->btCancel);
    });
  };
  TSeen withSkin;
  closeSeeing(withSkin);
  // Yellow is passed here too, so teal on the panels shows that the skin's colour wins over the
  // given one.
  ShowFilterControlDialog(Link, skinned.get(), clYellow, DialogFont.get());
  EXPECT_EQ(withSkin.Bottom, clTeal);
  EXPECT_EQ(withSkin.BottomRight, clTeal);
  TSeen withColour;
  closeSeeing(withColour);
  ShowFilterControlDialog(Link, nullptr, clYellow, DialogFont.get());
  EXPECT_EQ(withColour.Bottom, clYellow);
  EXPECT_EQ(withColour.BottomRight, clYellow);
  // Takes the name out of the shared registry again, so that later tests do not find it there.
  GetExtendedStylePainters()->Unregister("BuilderTealSkin");
}

// The custom dialog over a check-box or a radio-group item opens on the value of the item's
// condition and stores the entry the user picks as one of the item's own values.
TEST_F(FilterDialogsTest, TheCustomDialogKeepsACheckBoxOrRadioGroupItemsOwnValues) {
  Owned<TcxCheckBoxProperties> check(new TcxCheckBoxProperties(nullptr));
  // Y and N instead of the usual True and False, so a dialog that stored its own Boolean would be
  // noticed.
  check->SetValueChecked(Variant(AnsiString("Y")));
  check->SetValueUnchecked(Variant(AnsiString("N")));
  AnsiString checkedText;
  // Asks the properties for the text of the checked state, so the test does not depend on its
  // wording.
  check->EditValueToDisplayText(check->GetValueChecked(), checkedText);
  Owned<TcxRadioGroupProperties> radio(new TcxRadioGroupProperties(nullptr));
  radio->GetRadioItems()->Add()->SetCaption("Low");
  radio->GetRadioItems()->GetItem(0)->SetValue(Variant(AnsiString("L")));
  radio->GetRadioItems()->Add()->SetCaption("High");
  radio->GetRadioItems()->GetItem(1)->SetValue(Variant(AnsiString("H")));
  struct TCase {
    TcxCustomEditProperties* Properties;
    const char* Stored;
    const char* Picked;
    AnsiString PickedText;
  };
  // In both cases the stored value is the second entry of the list and the picked one is the
  // first, so a single Up key leads from one to the other.
  const TCase cases[] = {{check.get(), "N", "Y", checkedText}, {radio.get(), "H", "L", "Low"}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Picked);
    Link->Criteria->RemoveAllItems();
    // Without a parent list the condition goes directly under the root, where it is read back
    // below.
    Link->Criteria->AddItem(nullptr, Item(0), focEqual, Variant(AnsiString(c.Stored)), c.Stored);
    // Neither an index nor the -1 of an empty selection, so a handler that never got this far is
    // noticed.
    Integer shown = -2;
    WhenShown([&] {
      TcxFilterDialog* dialog = OpenCustomDialog();
      ASSERT_NE(dialog, nullptr);
      // For these properties the dialog offers the values in a combo box and not in a check box or
      // radio group.
      auto* combo = dynamic_cast<TcxComboBox*>(dialog->GetValueEdit1());
      ASSERT_NE(combo, nullptr);
      shown = combo->GetItemIndexProperty();
      combo->SetFocus();
      // F4 opens the list, Up moves from entry 1 to entry 0, and Enter accepts it.
      orv::headless::PressKey(VK_F4);
      orv::headless::PressKey(VK_UP);
      orv::headless::PressKey(VK_RETURN);
      ClickControl(dialog->btnOK);
    });
    EXPECT_TRUE(ShowFilterDialog(Link->Criteria, Item(0), c.Properties, DialogFont.get(), nullptr,
                                 Item(0)->ValueType, Item(0)->Caption));
    EXPECT_EQ(shown, 1) << "the dialog opens on the stored value";
    // The new condition has replaced the old one and was not added beside it.
    ASSERT_EQ(Link->Criteria->GetRoot()->GetCount(), 1);
    auto* condition = static_cast<TcxFilterCriteriaItem*>(Link->Criteria->GetRoot()->GetItem(0));
    EXPECT_EQ(condition->GetOperatorCode(), focEqual);
    EXPECT_EQ(VarToStr(condition->GetValue()), c.Picked);
    EXPECT_EQ(condition->GetDisplayValue(), c.PickedText);
  }
}


// A value editor whose text does not validate keeps the focus, so a click on any button of
// either dialog presses nothing; Escape is the way out: it closes the custom dialog at once,
// and in the builder it first drops the editor's text, then closes. Nothing is applied.
TEST_F(FilterDialogsTest, EscapeLeavesEitherDialogWhileAValueEditorRefusesItsText) {
  Owned<TErrorLog> errors(new TErrorLog);
  Application->SetOnException(TExceptionEvent(errors.get(), &TErrorLog::Handle));
  Owned<TcxMaskEditProperties> mask(new TcxMaskEditProperties(nullptr));
  mask->SetMaskKind(emkRegExprEx);
  // Two digits, a dash and two digits. The single "1" typed below matches only the beginning, so
  // the editor refuses to give up the focus.
  mask->SetEditMask("\\d\\d-\\d\\d");
  Link->Criteria->GetRoot()->AddItem(Item(2), focEqual, Variant(60), "60");
  const std::string before = Describe(Link->Criteria->GetRoot());

  int step = 0;
  bool openAfterCancel = false;
  AnsiString textAfterCancel;
  orv::headless::SetIdleHandler([&] {
    TcxFilterDialog* dialog = OpenCustomDialog();
    if (!dialog) return false;
    ++step;
    if (step == 1) {
      dialog->GetValueEdit1()->SetFocus();
      orv::headless::TypeText("1");
    } else if (step == 2) {
      // The click would move the focus away from the editor, which refuses, so the dialog is still
      // open in the next step.
      ClickControl(dialog->btnCancel);
    } else if (step == 3) {
      openAfterCancel = dialog->GetVisible();
      dialog->GetValueEdit1()->GetDisplayText(textAfterCancel);
      orv::headless::PressKey(VK_ESCAPE);
    } else if (step == 4) {
      dialog->SetModalResult(mrCancel);  // Escape did not close it: the test ends all the same
    } else {
      return false;
    }
    return true;
  });
  EXPECT_FALSE(ShowFilterDialog(Link->Criteria, Item(2), mask.get(), DialogFont.get(), nullptr,
                                Item(2)->ValueType, Item(2)->Caption));
  // Step 4 is the forced close, so a count of 3 shows that Escape alone was enough.
  EXPECT_EQ(step, 3) << "Escape left the custom dialog";
  EXPECT_TRUE(openAfterCancel);
  EXPECT_EQ(textAfterCancel, "1");
  EXPECT_EQ(Describe(Link->Criteria->GetRoot()), before);

  // The builder takes its editors from the link, unlike the custom dialog, which was given the
  // mask as an argument. The entry belongs to item 2, LAT.
  Link->ItemProperties[2] = mask.get();
  step = 0;
  struct TSeen {
    bool Open = false;
    bool Editing = false;
  } afterCancel, afterFirstEscape;
  orv::headless::SetIdleHandler([&] {
    TfmFilterControlDialog* dialog = OpenBuilder();
    if (!dialog) return false;
    TcxCustomFilterControl* control = dialog->GetFilterControl();
    ++step;
    if (step == 1) {
      control->SetFocus();
      control->SetFocusedPart(fhtValue, control->GetRow(1), 0);
      orv::headless::TypeText("1");
    } else if (step == 2) {
      ClickControl(dialog->btCancel);
    } else if (step == 3) {
      // Both facts are taken before the first Escape, and the same pair is taken again before the
      // second, so the effect of each key can be told apart.
      afterCancel = {dialog->GetVisible(), control->GetValueEditor() != nullptr};
      orv::headless::PressKey(VK_ESCAPE);
    } else if (step == 4) {
      afterFirstEscape = {dialog->GetVisible(), control->GetValueEditor() != nullptr};
      orv::headless::PressKey(VK_ESCAPE);
    } else if (step == 5) {
      dialog->SetModalResult(mrCancel);  // Escape did not close it: the test ends all the same
    } else {
      return false;
    }
    return true;
  });
  EXPECT_FALSE(ShowFilterControlDialog(Link, nullptr, clDefault, DialogFont.get()));
  // The mask is owned by this test, so the link lets go of it before it is destroyed.
  Link->ItemProperties[2] = nullptr;
  EXPECT_EQ(step, 4) << "the second Escape left the builder";
  EXPECT_TRUE(afterCancel.Open);
  EXPECT_TRUE(afterCancel.Editing);
  EXPECT_TRUE(afterFirstEscape.Open);
  EXPECT_FALSE(afterFirstEscape.Editing) << "the first Escape drops the typed text";
  EXPECT_EQ(Describe(Link->Criteria->GetRoot()), before);
  // Both dialogs may have added messages to this log, so only the first one is compared.
  ASSERT_FALSE(errors->Messages.empty());
  EXPECT_EQ(errors->Messages[0], "The edit value is invalid");
}
