// The record navigator of a table view on the headless desktop: shown in a strip under the
// records when the view option says so, its buttons acting on the data controller and enabled by
// its state, clicks and hints by real mouse input, the grid forwarding the navigator interface
// to its focused view, the Insert and Delete keys, and the painted strip (golden image).
#include <gtest/gtest.h>

#include <memory>

#include "components/grid/cxGrid.h"
#include "components/grid/cxGridStrs.h"
#include "components/grid/tests/GridFixture.h"
#include "components/grid/tests/GridTableRows.h"
#include "platform/controls/Forms.h"
#include "platform/controls/StdCtrls.h"
#include "platform/drawing/GoldenImage.h"

namespace grid_test {
namespace {

// Minimal subclasses of the grid's table classes are wired together by the view's class getters,
// and a fixture builds a grid holding one such view with two columns. A test fills rows, sets
// options, calls Layout to show the form, then acts through clicks, keys or the controllers and
// reads the outcome from the data controller, the table controller and the view info. Run comes
// between an action and the check wherever messages have to be handled first. The delete question
// is a static hook shared by the whole process, so the fixture swaps it for a recorder and puts it
// back afterwards. The second half reuses the fixture under another suite name for scrolling,
// layout copies and keyboard walks.
class TNavDataController : public TcxGridDataController {
  ORV_CLASS(TNavDataController, TcxGridDataController)
 public:
  explicit TNavDataController(TComponent* owner) : TcxGridDataController(owner) {}
};

class TNavViewData : public TcxCustomGridTableViewData {
  ORV_CLASS(TNavViewData, TcxCustomGridTableViewData)
 public:
  explicit TNavViewData(TcxCustomGridView* view) : TcxCustomGridTableViewData(view) {}
  // The row info is ignored: each row becomes a plain data row, so record indexes in the tests
  // count data records and no other kind of row.
  TcxCustomGridRecordClass RecordClassForRow(const TcxRowInfo&) override { return grid_rows::TDataRow::StaticClass(); }
};

class TNavColumn : public TcxCustomGridTableItem {
  ORV_CLASS(TNavColumn, TcxCustomGridTableItem)
 public:
  explicit TNavColumn(TComponent* owner) : TcxCustomGridTableItem(owner) {}
};

// The overrides name the classes the view is to work with. A new part that the view must create
// goes in here; the fixture itself speaks to columns and controllers through their base types and
// needs no cast.
class TNavView : public TcxCustomGridTableView {
  ORV_CLASS(TNavView, TcxCustomGridTableView)
 public:
  explicit TNavView(TComponent* owner) : TcxCustomGridTableView(owner) {}
  TcxCustomGridTableItemClass GetItemClass() override { return TNavColumn::StaticClass(); }
  TcxCustomDataControllerClass GetDataControllerClass() override { return TNavDataController::StaticClass(); }
  TcxCustomGridViewDataClass GetViewDataClass() override { return TNavViewData::StaticClass(); }
  TcxCustomGridViewInfoClass GetViewInfoClass() override { return grid_rows::TTableViewInfo::StaticClass(); }
};

// What the delete question was asked, answered as the test says.
struct TDeleteQuestion {
  // The state is static because the hook is a plain function pointer and can carry none of its
  // own. It therefore outlives a test, and SetUp resets the count and the answer. Text is not
  // reset, so it means something only once Asked has gone up.
  static inline int Asked = 0;
  static inline AnsiString Text;
  static inline Boolean Answer = true;
  // The signature has to match the controller's hook. The caption is ignored here; the test that
  // reads the caption puts the real question back instead.
  static Boolean Ask(const AnsiString& caption, const AnsiString& text) {
    ++Asked;
    Text = text;
    return Answer;
  }
};

class NavigatorTest : public GridFixture {
 protected:
  // The base SetUp runs first because Grid is used right after it. Font, border, look and bounds
  // are all fixed here so that row heights, page sizes and the golden image do not hang on
  // defaults.
  void SetUp() override {
    GridFixture::SetUp();
    TDeleteQuestion::Asked = 0;
    TDeleteQuestion::Answer = true;
    // Saved before the next line overwrites it; TearDown and the test of the real message box both
    // need this value.
    FSavedQuestion = TcxCustomGridTableController::DeleteConfirmationQuestion;
    TcxCustomGridTableController::DeleteConfirmationQuestion = &TDeleteQuestion::Ask;
    View = static_cast<TNavView*>(Grid->CreateView(TNavView::StaticClass()));
    Grid->AddLevel()->SetGridView(View);
    AddColumn("Страна"_a);
    AddColumn("Город"_a);
    Grid->GetFont()->SetName("Arial");
    Grid->GetFont()->SetHeight(-11);
    Grid->SetBorderStyle(cxcbsNone);
    Grid->GetLookAndFeel()->SetKind(lfStandard);
    Grid->GetLookAndFeel()->SetNativeStyle(false);
    // Small on purpose: 30 records do not fit into this height, so the paging and scrolling tests
    // have somewhere to scroll, while the two columns of 100 fit into the width.
    Grid->SetBounds(10, 10, 300, 150);
    // The strip is on for all tests; those that need the view without it switch it off themselves.
    View->GetTableOptionsView()->SetNavigator(true);
  }
  // The order of the calls fixes the item index: the first column is item 0, the second item 1,
  // and Fill writes its values by the same numbers.
  void AddColumn(const AnsiString& caption) {
    TcxCustomGridTableItem* item = View->CreateItem();
    item->SetCaption(caption);
    item->SetWidth(100);
  }
  // The hook goes back before the base class tears the grid down, so tests that run later in the
  // process do not meet this recorder.
  void TearDown() override {
    TcxCustomGridTableController::DeleteConfirmationQuestion = FSavedQuestion;
    GridFixture::TearDown();
  }
  // Row i gets a country by parity and the town "Town" plus i, so Fill(3) gives Town0, Town1 and
  // Town2. The number in the town is the row's original index, which lets a test tell which record
  // it is looking at after inserts and deletes have shifted the indexes.
  void Fill(Integer count) {
    TcxCustomDataController* dc = View->GetDataController();
    // The update bracket holds the whole fill together as one change; EndUpdate has to be reached
    // for the view to follow the data again.
    dc->BeginUpdate();
    dc->SetRecordCount(count);
    for (Integer i = 0; i < count; ++i) {
      dc->SetValue(i, 0, Variant(i % 2 ? "Россия"_a : "Франция"_a));
      dc->SetValue(i, 1, Variant("Town" + IntToStr(i)));
    }
    dc->EndUpdate();
  }
  // Call it after Fill and before anything that needs positions: ButtonPoint reads button bounds,
  // which exist once the view has been laid out. Later changes need just Run.
  void Layout() {
    Show();
    Run();
  }
  TcxCustomGridTableViewInfo* ViewInfo() const { return View->GetTableViewInfo(); }
  TcxNavigatorViewInfo* Navigator() const { return ViewInfo()->GetNavigatorViewInfo(); }
  TcxCustomGridTableController* Ctrl() const { return View->GetTableController(); }
  TcxCustomDataController* DC() const { return View->GetDataController(); }
  // The centre of a button, in screen coordinates.
  TPoint ButtonPoint(Integer index) {
    // The index is the button's NBDI_ code, not its place in the strip. A hidden button has no
    // view info, so asking for one fails the test and yields the point (0, 0). EXPECT is used
    // because ASSERT cannot stand in a function that returns a value.
    TcxNavigatorButtonViewInfo* info = Navigator()->FindButtonViewInfo(View->GetNavigatorButtons()->GetButton(index));
    EXPECT_NE(info, nullptr) << index;
    if (!info) return {};
    const TRect& b = info->Bounds;
    // Bounds are in the site's client coordinates, while the simulated mouse takes screen
    // coordinates.
    return View->GetSite()->ClientToScreen(TPoint{(b.Left + b.Right) / 2, (b.Top + b.Bottom) / 2});
  }
  // The point is worked out anew for each click, so it stays right after the strip has moved or
  // widened. The pointer is moved there before the press, and Run lets the action finish before
  // the caller reads the result.
  void ClickButton(Integer index) {
    const TPoint p = ButtonPoint(index);
    orv::headless::MouseMove(p.X, p.Y);
    orv::headless::Click(p.X, p.Y);
    Run();
  }
  // Asks the button itself and not the cached flag that the strip paints from; the two are
  // compared in the test of the data's states.
  Boolean Enabled(Integer index) { return View->GetNavigatorButtons()->GetButton(index)->GetEffectiveEnabled(); }

  TNavView* View = nullptr;
  // The question the program asks when no test stands in for it.
  Boolean (*FSavedQuestion)(const AnsiString&, const AnsiString&) = nullptr;
};

TEST_F(NavigatorTest, TheStripLiesUnderTheRecordsOnlyWhenTheOptionSaysSo) {
  Fill(3);
  View->GetTableOptionsView()->SetNavigator(false);
  Layout();
  // The bottom of the records without a strip is the baseline; everything checked after switching
  // the navigator on is measured against it.
  const Integer fullBottom = ViewInfo()->GetBounds().Bottom;
  EXPECT_FALSE(ViewInfo()->GetNavigatorSiteViewInfo()->GetVisible());
  // Three records do not reach this far down, so the point three pixels above the bottom hits
  // nothing. With the strip shown the same area belongs to the navigator.
  EXPECT_EQ(ViewInfo()->GetHitTest(TPoint{5, fullBottom - 3})->GetHitTestCode(), 0);

  View->GetTableOptionsView()->SetNavigator(true);
  Run();
  const Integer height = ViewInfo()->NavigatorSiteHeight();
  EXPECT_EQ(height, GetSystemMetrics(SM_CYHSCROLL)) << "as tall as the horizontal scroll bar";
  EXPECT_EQ(ViewInfo()->GetBounds().Bottom, fullBottom - height) << "the records give up the strip";
  const TRect site = ViewInfo()->GetNavigatorSiteViewInfo()->GetBounds();
  EXPECT_EQ(site.Top, fullBottom - height);
  EXPECT_EQ(site.Bottom, fullBottom);
  EXPECT_EQ(site.Left, 0);
  // Fifteen buttons (Append hidden), the offset to the right of them.
  EXPECT_EQ(Navigator()->GetButtonViewInfoCount(), 15);
  const TRect row = ViewInfo()->GetNavigatorBounds();
  EXPECT_EQ(row.Width(), ViewInfo()->GetNavigatorSize().cx);
  // The site is wider than the row of buttons by an offset of 50, and the last button, index 14 of
  // 15, ends where the row ends, not where the site ends.
  EXPECT_EQ(site.Width(), row.Width() + 50);
  EXPECT_EQ(Navigator()->GetButtonViewInfo(14)->Bounds.Right, row.Right);
  const TRect first = Navigator()->GetButtonViewInfo(0)->Bounds;
  TcxCustomGridHitTest* hit = ViewInfo()->GetHitTest(TPoint{first.Left + 2, first.Top + 2});
  EXPECT_EQ(hit->GetHitTestCode(), htNavigator);
  // The hit on a button reports the view info of the whole site, so code that needs the button has
  // to look further.
  EXPECT_EQ(hit->GetViewInfo(), ViewInfo()->GetNavigatorSiteViewInfo());

  // Showing Append widens the row and relays the view out.
  const Integer width = row.Width();
  View->GetNavigatorButtons()->GetButton(NBDI_APPEND)->SetVisible(true);
  Run();
  EXPECT_EQ(Navigator()->GetButtonViewInfoCount(), 16);
  EXPECT_GT(ViewInfo()->GetNavigatorBounds().Width(), width);
  EXPECT_EQ(ViewInfo()->GetNavigatorSiteViewInfo()->GetBounds().Width(), ViewInfo()->GetNavigatorBounds().Width() + 50);
}

TEST_F(NavigatorTest, TheDataOptionsDisableTheirButtonsAtOnce) {
  Fill(5);
  Layout();
  // Delete and Edit need a focused record to be enabled, which the ASSERT inside the loop requires
  // before an option is switched off.
  Ctrl()->GoToFirst();
  Run();
  struct Case {
    const char* option;
    // A pointer to the setter lets one loop switch each option off and on again.
    void (TcxCustomGridTableOptionsData::*set)(Boolean);
    Integer button;
  };
  const Case cases[] = {
      {"Deleting", &TcxCustomGridTableOptionsData::SetDeleting, NBDI_DELETE},
      {"Inserting", &TcxCustomGridTableOptionsData::SetInserting, NBDI_INSERT},
      {"Editing", &TcxCustomGridTableOptionsData::SetEditing, NBDI_EDIT},
  };
  for (const Case& c : cases) {
    TcxNavigatorButton* button = View->GetNavigatorButtons()->GetButton(c.button);
    TcxNavigatorButtonViewInfo* info = Navigator()->FindButtonViewInfo(button);
    ASSERT_NE(info, nullptr) << c.option;
    ASSERT_TRUE(info->Enabled) << c.option;
    (View->GetTableOptionsData()->*c.set)(false);
    // No data notice and no message in between: the strip's button already shows disabled.
    info = Navigator()->FindButtonViewInfo(button);
    ASSERT_NE(info, nullptr) << c.option;
    EXPECT_FALSE(info->Enabled) << c.option;
    (View->GetTableOptionsData()->*c.set)(true);
    // Looked up again after each change, since a pointer taken before the option was set may no
    // longer be the strip's current one.
    info = Navigator()->FindButtonViewInfo(button);
    EXPECT_TRUE(info && info->Enabled) << c.option;
  }
}

TEST_F(NavigatorTest, ButtonsAreEnabledByTheStateOfTheData) {
  Fill(5);
  // The expected strings have Append enabled, which takes this option; the button's own visibility
  // plays no part in its enabled state.
  View->GetTableOptionsData()->SetAppending(true);
  Layout();
  struct Case {
    const char* state;
    std::function<void()> make;
    // First, PriorPage, Prior, Next, NextPage, Last, Insert, Append, Delete, Edit, Post, Cancel.
    const char* enabled;
  };
  // The cases build on each other and cannot be reordered. "editing" starts on the last record, so
  // its string 111000111011 reads: three moves back on, three moves forward off, Insert, Append
  // and Delete on, Edit off, Post and Cancel on. "posted" then needs that open edit to close.
  const Case cases[] = {
      {"first record", [&] { Ctrl()->GoToFirst(); }, "000111111100"},
      {"middle record", [&] { Ctrl()->SetFocusedRecordIndex(2); }, "111111111100"},
      {"last record", [&] { Ctrl()->GoToLast(); }, "111000111100"},
      {"editing", [&] { DC()->Edit(); }, "111000111011"},
      {"posted", [&] { DC()->Post(); }, "111000111100"},
      {"no appending or deleting",
       [&] {
         View->GetTableOptionsData()->SetAppending(false);
         View->GetTableOptionsData()->SetDeleting(false);
         View->GetTableOptionsData()->SetInserting(false);
       },
       "111000000100"},
  };
  for (const Case& c : cases) {
    c.make();
    Run();
    std::string got;
    // The codes run from 0 to NBDI_CANCEL in the order of the string, one character for each
    // button. A code added or moved in that range changes every expected string.
    for (Integer i = 0; i <= NBDI_CANCEL; ++i) got += Enabled(i) ? '1' : '0';
    EXPECT_EQ(got, c.enabled) << c.state;
    // The cached states the strip paints follow the data's notices.
    for (Integer i = 0; i < Navigator()->GetButtonViewInfoCount(); ++i) {
      TcxNavigatorButtonViewInfo* info = Navigator()->GetButtonViewInfo(i);
      EXPECT_EQ(info->Enabled, info->Button->GetEffectiveEnabled()) << c.state << " button " << info->Button->GetButtonIndex();
    }
  }
  EXPECT_TRUE(Enabled(NBDI_REFRESH));
  EXPECT_TRUE(Enabled(NBDI_FILTER));
  // Filter opens the dialog of the view's whole filter through the installed opener.
  static TcxCustomGridTableFiltering* opened;
  static TcxCustomGridTableItem* openedItem;
  opened = nullptr;
  // Starts as a real column so that the null checked below proves the opener was called with no
  // column, meaning the whole filter, and not merely that nothing was written. The variables are
  // static so that the lambda can reach them without a capture.
  openedItem = View->GetItem(0);
  SetGridFilterCustomizeProc([](TcxCustomGridTableFiltering* filtering, TcxCustomGridTableItem* item) {
    opened = filtering;
    openedItem = item;
  });
  View->DoAction(NBDI_FILTER);
  // Taken out right after the action, because the opener is installed outside the fixture and
  // would stay in place for later tests.
  SetGridFilterCustomizeProc(nullptr);
  EXPECT_EQ(opened, View->GetFiltering());
  EXPECT_EQ(openedItem, nullptr);
  EXPECT_FALSE(Enabled(NBDI_GOTOBOOKMARK)) << "no bookmark yet";
  // A disabled site disables every button.
  View->GetSite()->SetEnabled(false);
  EXPECT_FALSE(Enabled(NBDI_REFRESH));
  View->GetSite()->SetEnabled(true);
}

TEST_F(NavigatorTest, ClicksMoveTheFocusEditPostCancelAndKeepABookmark) {
  Fill(30);
  // Edit opens the editor of the focused cell, so cells and not just whole records must be able to
  // take the focus.
  View->GetTableOptionsSelection()->SetCellSelect(true);
  Layout();
  Ctrl()->GoToFirst();
  Run();
  ClickButton(NBDI_NEXT);
  EXPECT_EQ(Ctrl()->GetFocusedRecordIndex(), 1);
  ClickButton(NBDI_LAST);
  EXPECT_EQ(Ctrl()->GetFocusedRecordIndex(), 29);
  EXPECT_GT(Ctrl()->GetTopRecordIndex(), 0) << "the focused record is brought into view";
  ClickButton(NBDI_FIRST);
  EXPECT_EQ(Ctrl()->GetFocusedRecordIndex(), 0);
  EXPECT_EQ(Ctrl()->GetTopRecordIndex(), 0);
  ClickButton(NBDI_NEXTPAGE);
  // The last fully shown record: with the top at 0 and, say, 6 visible records it is 5. Next page
  // from the first record stops there, and Prior then gives 4.
  const Integer pageEnd = Ctrl()->GetTopRecordIndex() + Ctrl()->GetVisibleRecordCount() - 1;
  EXPECT_GT(pageEnd, 1);
  EXPECT_EQ(Ctrl()->GetFocusedRecordIndex(), pageEnd) << "the last record of the page";
  ClickButton(NBDI_PRIOR);
  EXPECT_EQ(Ctrl()->GetFocusedRecordIndex(), pageEnd - 1);

  // A bookmark on the record, then back to it from elsewhere.
  ClickButton(NBDI_SAVEBOOKMARK);
  EXPECT_TRUE(Enabled(NBDI_GOTOBOOKMARK));
  // Moves away first, to record 29, so that the jump back has to do something.
  ClickButton(NBDI_LAST);
  ClickButton(NBDI_GOTOBOOKMARK);
  EXPECT_EQ(Ctrl()->GetFocusedRecordIndex(), pageEnd - 1);

  // Edit opens the focused cell's editor; Cancel drops what was typed; Post keeps it.
  const Integer row = pageEnd - 1;
  // The site needs the keyboard focus and the town column the cell focus, or the typed text would
  // not reach column 1 of this record.
  View->GetSite()->SetFocus();
  View->GetItem(1)->SetFocused(true);
  Run();
  ClickButton(NBDI_EDIT);
  ASSERT_TRUE(Ctrl()->IsEditing());
  orv::headless::TypeUtf8("Тверь");
  Run();
  ClickButton(NBDI_CANCEL);
  EXPECT_FALSE(Ctrl()->IsEditing());
  EXPECT_FALSE(DC()->IsEditing());
  // The value is read from the data controller, so this shows that the typed text was dropped
  // there and not just in the editor.
  EXPECT_EQ(VarToStr(DC()->GetValue(row, 1)), "Town" + IntToStr(row));
  ClickButton(NBDI_EDIT);
  ASSERT_TRUE(Ctrl()->IsEditing());
  orv::headless::TypeUtf8("Тверь");
  Run();
  EXPECT_TRUE(Enabled(NBDI_POST)) << "typing started the record's edit";
  ClickButton(NBDI_POST);
  EXPECT_FALSE(Ctrl()->IsEditing());
  EXPECT_FALSE(DC()->IsEditing());
  EXPECT_EQ(VarToStr(DC()->GetValue(row, 1)), "Тверь"_a);
}

TEST_F(NavigatorTest, APressOnTheStripLeavesTheFocusInAnOpenEditor) {
  Fill(3);
  View->GetTableOptionsSelection()->SetCellSelect(true);
  Layout();
  View->GetSite()->SetFocus();
  Ctrl()->GoToFirst();
  View->GetItem(1)->SetFocused(true);
  Run();
  orv::headless::PressKey(VK_F2);
  Run();
  ASSERT_TRUE(Ctrl()->IsEditing());
  TcxCustomEdit* edit = Ctrl()->GetEditingController()->GetEdit();
  // The starting point of the test: if the editor did not have the focus here, keeping it after
  // the click would prove nothing.
  ASSERT_TRUE(edit->IsFocused());
  const TRect strip = ViewInfo()->GetNavigatorSiteViewInfo()->GetBounds();
  const TPoint onStrip{strip.Left + 2, (strip.Top + strip.Bottom) / 2};
  ASSERT_EQ(ViewInfo()->GetHitTest(onStrip)->GetHitTestCode(), htNavigator);
  // The site refuses the focus for points on the strip. Taking it would draw the focus out of the
  // editor before the button could act on the edit.
  EXPECT_FALSE(View->GetSite()->CanFocusOnClickAt(onStrip.X, onStrip.Y));
  const TPoint p = View->GetSite()->ClientToScreen(onStrip);
  orv::headless::MouseMove(p.X, p.Y);
  orv::headless::Click(p.X, p.Y);
  Run();
  EXPECT_TRUE(Ctrl()->IsEditing());
  EXPECT_TRUE(edit->IsFocused());
  // A press on the records takes the focus to the site as before.
  const TPoint record{5, 5};
  ASSERT_NE(ViewInfo()->GetHitTest(record)->GetHitTestCode(), htNavigator);
  // Only the question is asked here, no click is made, so the editor is still open when the test
  // ends.
  EXPECT_TRUE(View->GetSite()->CanFocusOnClickAt(record.X, record.Y));
}

TEST_F(NavigatorTest, UnderMultiSelectionEveryMoveButtonLeavesTheNewRecordAloneSelected) {
  Fill(30);
  View->GetTableOptionsSelection()->SetMultiSelect(true);
  Layout();
  Ctrl()->GoToFirst();
  Run();
  // The order gives every button room to move: from record 0 forward by one and by pages, back
  // again, then to the last record and to the first. Next page comes twice so that it is also
  // pressed after it has already moved to the end of a page.
  for (Integer button : {NBDI_NEXT, NBDI_NEXTPAGE, NBDI_NEXTPAGE, NBDI_PRIOR, NBDI_PRIORPAGE, NBDI_LAST, NBDI_FIRST}) {
    // Records 3 and 5 are added before every click, so each move starts from a selection of
    // several records that it has to clear.
    DC()->ChangeRowSelection(3, true);
    DC()->ChangeRowSelection(5, true);
    ClickButton(button);
    const Integer focused = Ctrl()->GetFocusedRecordIndex();
    ASSERT_EQ(DC()->GetSelectedCount(), 1) << button;
    // A row index can be compared with a record index because nothing here sorts, groups or
    // filters the data. The ASSERT above makes sure that there is a selected row to ask for.
    EXPECT_EQ(DC()->GetSelectedRowIndex(0), focused) << button;
  }
}

TEST_F(NavigatorTest, InsertAndDeleteAskAsTheDataOptionsSay) {
  Fill(4);
  Layout();
  Ctrl()->SetFocusedRecordIndex(1);
  Run();
  ClickButton(NBDI_INSERT);
  EXPECT_EQ(DC()->GetRecordCount(), 5);
  EXPECT_TRUE(DC()->IsEditing()) << "the new record is being inserted";
  // Cancelling an insert takes the new record away altogether, so the count goes from 5 back to 4.
  ClickButton(NBDI_CANCEL);
  EXPECT_EQ(DC()->GetRecordCount(), 4);

  // The navigator does not ask itself; the view's confirmation option does, and No keeps it.
  EXPECT_FALSE(View->GetNavigatorButtons()->GetConfirmDelete());
  Ctrl()->SetFocusedRecordIndex(2);
  Run();
  TDeleteQuestion::Answer = false;
  ClickButton(NBDI_DELETE);
  EXPECT_EQ(TDeleteQuestion::Asked, 1);
  EXPECT_EQ(TDeleteQuestion::Text, "Delete record?");
  EXPECT_EQ(DC()->GetRecordCount(), 4);
  TDeleteQuestion::Answer = true;
  ClickButton(NBDI_DELETE);
  EXPECT_EQ(DC()->GetRecordCount(), 3);
  // Town2 was deleted from index 2, so Town3 has moved up into its place.
  EXPECT_EQ(VarToStr(DC()->GetValue(2, 1)), "Town3");

  // The keys do the same: Delete without the question, Insert a new record.
  View->GetTableOptionsData()->SetDeletingConfirmation(false);
  View->GetSite()->SetFocus();
  Run();
  orv::headless::PressKey(VK_DELETE);
  Run();
  EXPECT_EQ(DC()->GetRecordCount(), 2);
  // Still 2, from the two clicks above: the key deleted a record without asking.
  EXPECT_EQ(TDeleteQuestion::Asked, 2);
  orv::headless::PressKey(VK_INSERT);
  Run();
  EXPECT_EQ(DC()->GetRecordCount(), 3);
  View->GetTableOptionsData()->SetInserting(false);
  // Gives up the record that the key has just inserted, bringing the count from 3 to 2. Without
  // this the last check could not tell a refused Insert from the insert still open.
  DC()->Cancel();
  orv::headless::PressKey(VK_INSERT);
  Run();
  EXPECT_EQ(DC()->GetRecordCount(), 2) << "inserting switched off";
}

// The delete question itself: a modal message box captioned with the grid's own text (as the
// program may have replaced it) that asks the grid's question; Cancel keeps the record, OK
// deletes it.
TEST_F(NavigatorTest, TheDeleteQuestionIsCaptionedWithTheGridsText) {
  // Undoes the fixture's swap for this test so that the real box comes up. TearDown assigns the
  // same value once more, which changes nothing.
  TcxCustomGridTableController::DeleteConfirmationQuestion = FSavedQuestion;
  Fill(4);
  Layout();
  View->GetSite()->SetFocus();
  Ctrl()->SetFocusedRecordIndex(1);
  Run();
  struct TSeen {
    AnsiString Caption, Text;
    Integer Boxes = 0;
  };
  // Delete pressed in the grid; the box that comes up is read and answered with `key`.
  auto pressDelete = [&](Word key) {
    TSeen seen;
    // The box is modal, so the key press does not come back until it is closed. The answer has to
    // be given from inside that wait, which is what the idle handler is for.
    orv::headless::SetIdleHandler([&seen, key] {
      for (Integer i = 0; i < Screen->GetCustomFormCount(); ++i) {
        TCustomForm* form = Screen->GetCustomForm(i);
        // The box is recognised by a visible form that has a label named "Message"; the grid's own
        // form has none and is passed over. Renaming that label would leave the box unanswered.
        auto* message = dynamic_cast<TLabel*>(form->FindComponent("Message"));
        if (!message || !form->GetVisible()) continue;
        ++seen.Boxes;
        seen.Caption = form->GetCaption();
        seen.Text = message->GetCaption();
        orv::headless::PressKey(key);
        // True reports that the handler did something; false, below, that it found no box to
        // answer.
        return true;
      }
      return false;
    });
    orv::headless::PressKey(VK_DELETE);
    Run();
    // The handler holds a reference to the local seen, so it must be gone before this function
    // returns.
    orv::headless::SetIdleHandler(nullptr);
    return seen;
  };
  TSeen seen = pressDelete(VK_ESCAPE);
  EXPECT_EQ(seen.Boxes, 1);
  EXPECT_EQ(seen.Caption, "Confirm");
  EXPECT_EQ(seen.Text, "Delete record?");
  EXPECT_EQ(DC()->GetRecordCount(), 4);

  cxSetResourceString(&scxGridDeletingConfirmationCaption, "Удаление"_a);
  seen = pressDelete(VK_RETURN);
  // The replaced text is global to the program, so the original is loaded back before the checks
  // and later tests see the usual caption.
  cxSetResourceString(&scxGridDeletingConfirmationCaption, LoadResString(&scxGridDeletingConfirmationCaption));
  EXPECT_EQ(seen.Caption, "Удаление"_a);
  EXPECT_EQ(DC()->GetRecordCount(), 3);
}

// A bookmarked town stays the bookmarked one when a town is inserted before it, whether the new
// town is given up or posted.
TEST_F(NavigatorTest, TheBookmarkStaysOnItsTownWhenATownIsInsertedBeforeIt) {
  Fill(8);
  Layout();
  Ctrl()->SetFocusedRecordIndex(5);
  Run();
  ClickButton(NBDI_SAVEBOOKMARK);
  // Goes to the last record first so that the jump has a distance to cover, then reads the town at
  // the record it lands on. It leaves the focus there, which is why the second half of the test
  // sets the focus to record 2 again.
  const auto bookmarkedTown = [this] {
    ClickButton(NBDI_LAST);
    ClickButton(NBDI_GOTOBOOKMARK);
    return VarToStr(DC()->GetValue(DC()->GetFocusedRecordIndex(), 1));
  };
  Ctrl()->SetFocusedRecordIndex(2);
  Run();
  ClickButton(NBDI_INSERT);
  ASSERT_TRUE(DC()->IsEditing());
  ClickButton(NBDI_CANCEL);
  ASSERT_EQ(DC()->GetRecordCount(), 8);
  EXPECT_EQ(bookmarkedTown(), "Town5"_a);

  Ctrl()->SetFocusedRecordIndex(2);
  Run();
  // The second insert is typed into, so it needs cell focus on the town column; the first one was
  // cancelled untouched.
  View->GetTableOptionsSelection()->SetCellSelect(true);
  View->GetSite()->SetFocus();
  View->GetItem(1)->SetFocused(true);
  ClickButton(NBDI_INSERT);
  ASSERT_TRUE(DC()->IsEditing());
  orv::headless::TypeUtf8("Тверь");
  Run();
  ClickButton(NBDI_POST);
  ASSERT_EQ(VarToStr(DC()->GetValue(2, 1)), "Тверь"_a);
  ASSERT_EQ(DC()->GetRecordCount(), 9);
  // The posted town took index 2, so Town5 now lies at index 6 of 9 records. A bookmark kept as
  // the bare index 5 would give Town4.
  EXPECT_EQ(bookmarkedTown(), "Town5"_a);
}

TEST_F(NavigatorTest, HoldingNextRepeatsAndAHintShowsTheButtonsText) {
  Fill(40);
  View->GetTableOptionsBehavior()->SetNavigatorHints(true);
  Layout();
  Ctrl()->GoToFirst();
  Run();
  const TPoint next = ButtonPoint(NBDI_NEXT);
  orv::headless::MouseMove(next.X, next.Y);
  Run();
  // Moves the simulated clock, so the test does not really wait. The hint's pause has passed after
  // these 600 ms.
  orv::headless::AdvanceTime(600);
  ASSERT_NE(Navigator()->GetHintWindow(), nullptr) << "the hint shows after a pause";
  EXPECT_EQ(Navigator()->GetHintWindow()->GetCaption(), "Next record");
  // The press takes place where the pointer was left, over Next. It does not move the record by
  // itself; the moves come from the repeats and the release.
  orv::headless::MouseDown();
  Run();
  EXPECT_EQ(Navigator()->GetHintWindow(), nullptr) << "a press hides the hint";
  orv::headless::AdvanceTime(400);
  EXPECT_EQ(Ctrl()->GetFocusedRecordIndex(), 1) << "the first repeat after 400 ms";
  // One repeat for each step: record 1 after the first 400 ms, then 2 and 3, and the release makes
  // it 4.
  orv::headless::AdvanceTime(100);
  orv::headless::AdvanceTime(100);
  EXPECT_EQ(Ctrl()->GetFocusedRecordIndex(), 3) << "then every 100 ms";
  orv::headless::MouseUp();
  Run();
  EXPECT_EQ(Ctrl()->GetFocusedRecordIndex(), 4) << "and the release over the button clicks";
  // Without the option no hint shows.
  View->GetTableOptionsBehavior()->SetNavigatorHints(false);
  const TPoint last = ButtonPoint(NBDI_LAST);
  orv::headless::MouseMove(last.X, last.Y);
  orv::headless::AdvanceTime(600);
  EXPECT_EQ(Navigator()->GetHintWindow(), nullptr);
}

// An image list that the navigator's buttons draw from and that goes before the grid (the
// program frees it, or the form frees it first) is let go: the buttons draw their own images again
// and nothing is left pointing at the freed list.
TEST_F(NavigatorTest, AnImageListFreedBeforeTheGridIsLetGoByTheNavigator) {
  Fill(3);
  auto* images = new TCustomImageList(Form.get());
  // The list's size is set before the picture is added and matches the 12 by 11 bitmap below.
  images->SetWidth(12);
  images->SetHeight(11);
  std::unique_ptr<TBitmap, orv::FreeDeleter> glyph(new TBitmap);
  glyph->SetSize(12, 11);
  images->Add(glyph.get(), nullptr);
  TcxCustomNavigatorButtons* buttons = View->GetNavigatorButtons();
  buttons->SetImages(images);
  buttons->GetButton(NBDI_NEXT)->SetImageIndex(0);
  Layout();
  // Shows that the button really draws from the list, or its release below would prove nothing.
  ASSERT_TRUE(buttons->GetButton(NBDI_NEXT)->HasCustomImage());
  orv::Free(images);
  EXPECT_EQ(buttons->GetImages(), nullptr);
  EXPECT_FALSE(buttons->GetButton(NBDI_NEXT)->HasCustomImage());
  EXPECT_EQ(buttons->GetButton(NBDI_NEXT)->GetImageList(), GetNavigatorDefaultImages());
  // Forces a repaint after the list is gone, since painting is where a pointer left to it would be
  // used.
  Grid->Invalidate();
  Run();
}

TEST_F(NavigatorTest, TheGridNavigatesItsFocusedView) {
  Fill(3);
  Layout();
  TcxCustomGrid* grid = Grid;
  Ctrl()->GoToFirst();
  Run();
  EXPECT_TRUE(grid->IsActive());
  EXPECT_TRUE(grid->IsBof());
  EXPECT_FALSE(grid->IsEof());
  // The action is given to the grid and the result read from the view's controller, which shows
  // the forwarding in full: record 0 to record 2.
  grid->DoAction(NBDI_LAST);
  EXPECT_EQ(Ctrl()->GetFocusedRecordIndex(), 2);
  EXPECT_TRUE(grid->IsEof());
  // A navigator registered with the grid hears of data changes of its focused view.
  struct THost : public IcxNavigatorOwner {
    // Only the refreshes are counted; the other members are empty answers that the interface
    // demands.
    int Refreshes = 0;
    void NavigatorChanged(Integer) override {}
    TRect GetNavigatorBounds() override { return {}; }
    TcxCustomNavigatorButtons* GetNavigatorButtons() override { return nullptr; }
    TCanvas* GetNavigatorCanvas() override { return nullptr; }
    TWinControl* GetNavigatorControl() override { return nullptr; }
    Boolean GetNavigatorFocused() override { return false; }
    TcxLookAndFeel* GetNavigatorLookAndFeel() override { return nullptr; }
    TComponent* GetNavigatorOwner() override { return nullptr; }
    Boolean GetNavigatorShowHint() override { return false; }
    Boolean GetNavigatorTabStop() override { return false; }
    void RefreshNavigator() override { ++Refreshes; }
    void NavigatorStateChanged() override {}
  } host;
  grid->GetNavigatorNotifier()->AddNavigator(&host);
  Grid->SetFocusedView(View);
  // The focus stands on record 2 after the last action, so this is a real change for the notifier
  // to pass on.
  Ctrl()->GoToFirst();
  Run();
  EXPECT_GT(host.Refreshes, 0);
  // The notifier was given the address of a local, so it must be taken out before host goes out of
  // scope.
  grid->GetNavigatorNotifier()->RemoveNavigator(&host);
  // Without a focused view every query answers False and actions do nothing.
  Owned<TcxGrid> empty(new TcxGrid(nullptr));
  EXPECT_EQ(empty->GetFocusedView(), nullptr);
  EXPECT_FALSE(empty->IsActive());
  EXPECT_FALSE(empty->CanDelete());
  empty->DoAction(NBDI_FIRST);
}

TEST_F(NavigatorTest, GoldenStripUnderTheRecords) {
  Fill(3);
  Grid->SetBounds(10, 10, 330, 90);
  Layout();
  // The middle one of three records, so that the moves in both directions are painted enabled.
  Ctrl()->SetFocusedRecordIndex(1);
  Run();
  const orv::TSurface surface = orv::headless::CaptureWindow(View->GetSite()->GetHandle());
  const orv::TImageCheck check =
      orv::MatchGoldenImage(surface, std::string(ORV_SOURCE_DIR) + "/components/grid/tests/golden/navigator-strip.png");
  EXPECT_TRUE(check) << check.Message;
}

}  // namespace
}  // namespace grid_test

namespace grid_test {
namespace {

using TableKeysTest = NavigatorTest;

// The alias gives these tests a suite name of their own while they run on the same fixture.
TEST_F(TableKeysTest, TheVerticalBarScrollsByWholeRecords) {
  Fill(30);
  View->GetTableOptionsView()->SetNavigator(false);
  Layout();
  TcxGridSite* site = View->GetSite();
  ASSERT_TRUE(site->IsVScrollBarVisible());
  EXPECT_FALSE(site->IsHScrollBarVisible()) << "without the navigator nothing needs the horizontal bar";
  const Integer page = Ctrl()->GetVisibleRecordCount();
  ASSERT_GT(page, 1);
  // The bar counts records, not pixels: its maximum is the last record's index, 29 of 30, and its
  // page is the number of visible records.
  EXPECT_EQ(site->GetVScrollBar()->GetMax(), 29);
  EXPECT_EQ(site->GetVScrollBar()->GetPageSize(), page);
  Integer position = 0;
  struct Step {
    TScrollCode code;
    Integer trackTo;
    Integer top;
  };
  // Each step starts where the one before ended: 0 to 1, to 1 + page, to page, to 10, to the end
  // at 30 - page, where another page down changes nothing, then to 0, where a line up changes
  // nothing. The numbers hold while a page is at most 14 records, as 1 + page must not pass 30 -
  // page.
  const Step steps[] = {{scLineDown, 0, 1},           {scPageDown, 0, 1 + page},    {scLineUp, 0, page},
                        {scTrack, 10, 10},            {scBottom, 0, 30 - page},     {scPageDown, 0, 30 - page},
                        {scTop, 0, 0},                {scLineUp, 0, 0}};
  for (const Step& step : steps) {
    // For scTrack this is the place asked for; for the other codes Scroll ignores the 0 and writes
    // back the position it reached, which is checked below.
    position = step.trackTo;
    Ctrl()->Scroll(sbVertical, step.code, position);
    Run();
    EXPECT_EQ(Ctrl()->GetTopRecordIndex(), step.top) << int(step.code);
    EXPECT_EQ(position, step.top);
    EXPECT_EQ(site->GetVScrollBar()->GetPosition(), step.top) << "the bar follows";
  }
  // The navigator keeps the horizontal bar, disabled, to share its row.
  View->GetTableOptionsView()->SetNavigator(true);
  Run();
  EXPECT_TRUE(site->IsHScrollBarVisible());
  const TRect bar = site->GetHScrollBar()->GetBoundsRect();
  const TRect strip = ViewInfo()->GetNavigatorSiteViewInfo()->GetBounds();
  EXPECT_EQ(strip.Top, bar.Top);
  EXPECT_EQ(strip.Right, bar.Left) << "the bar begins where the navigator site ends";
}

TEST_F(TableKeysTest, ALayoutCopyMayDoEverythingAndItsItemsGoBack) {
  Fill(2);
  Layout();
  auto* copy = static_cast<TNavView*>(Grid->CreateView(TNavView::StaticClass()));
  copy->Assign(View);
  View->GetTableOptionsData()->SetDeleting(false);
  View->GetTableOptionsView()->SetNavigator(false);
  View->PrepareLayoutView(copy);
  EXPECT_TRUE(View->HasLayoutCustomization());
  EXPECT_TRUE(copy->GetTableOptionsData()->GetAppending());
  EXPECT_TRUE(copy->GetTableOptionsData()->GetDeleting());
  EXPECT_TRUE(copy->GetTableOptionsSelection()->GetMultiSelect());
  EXPECT_TRUE(copy->GetTableOptionsView()->GetNavigator());
  // The user reorders and widens the copy's columns; they come back by ID, Tags kept.
  TcxCustomGridTableItem* town = View->GetItem(1);
  // Set after the copy was made, so the copy does not have it. It must survive the layout coming
  // back.
  town->SetTag(7);
  copy->GetItem(1)->SetIndex(0);
  // The town column has just moved to index 0, so this widens the town and not the country.
  copy->GetItem(0)->SetWidth(140);
  View->AssignLayoutInUpdate(copy);
  // The same object at a new index: the view's own item is moved, not made anew, so pointers to
  // columns held by a program stay good.
  EXPECT_EQ(View->GetItem(0), town);
  EXPECT_EQ(town->GetWidth(), 140);
  EXPECT_EQ(town->GetTag(), 7);
  copy->Free();
}

TEST_F(TableKeysTest, AnOpenEditorTakesTheViewOutOfTheTabOrderAndKeepsItFocused) {
  Fill(2);
  View->GetTableOptionsSelection()->SetCellSelect(true);
  Layout();
  View->GetSite()->SetFocus();
  Ctrl()->GoToFirst();
  View->GetItem(1)->SetFocused(true);
  Run();
  EXPECT_TRUE(View->CanBeTabStop());
  orv::headless::PressKey(VK_F2);
  Run();
  ASSERT_TRUE(Ctrl()->IsEditing());
  EXPECT_FALSE(View->CanBeTabStop());
  // The view counts the focus of its editor as its own, though the site itself does not have it.
  EXPECT_TRUE(View->HasFocusedControls()) << "the editor has the focus";
  orv::headless::PressKey(VK_ESCAPE);
  Run();
  EXPECT_TRUE(View->CanBeTabStop());
}

TEST_F(TableKeysTest, TabAndEnterWalkTheCellsAndLeaveAsTheOptionsSay) {
  Fill(3);
  View->GetTableOptionsView()->SetNavigator(false);
  View->GetTableOptionsSelection()->SetCellSelect(true);
  View->GetTableOptionsBehavior()->SetFocusCellOnTab(true);
  // The next control of the form, for the focus that leaves the grid.
  auto* next = new TButton(Form.get());
  next->SetParent(Form.get());
  next->SetBounds(10, 170, 60, 20);
  Layout();
  View->GetSite()->SetFocus();
  Ctrl()->GoToFirst();
  View->GetItem(0)->SetFocused(true);
  Run();
  // The record and the visible index of the focused cell, so (0, 1) is the town of the first
  // record.
  auto at = [&] { return std::make_pair(Ctrl()->GetFocusedRecordIndex(), Ctrl()->GetFocusedItem()->GetVisibleIndex()); };
  orv::headless::PressKey(VK_TAB);
  Run();
  EXPECT_EQ(at(), std::make_pair(0, 1));
  // Without FocusCellOnCycle the last cell hands the focus to the next control.
  orv::headless::PressKey(VK_TAB);
  Run();
  EXPECT_EQ(at(), std::make_pair(0, 1));
  EXPECT_FALSE(View->GetSite()->IsFocused()) << "the focus left the grid";
  // The last Tab moved the focus to the button, so the grid must get it back before the next keys.
  View->GetSite()->SetFocus();
  Run();
  // With it, the walk goes on in the next record, and Shift+Tab comes back.
  View->GetTableOptionsBehavior()->SetFocusCellOnCycle(true);
  orv::headless::PressKey(VK_TAB);
  Run();
  EXPECT_EQ(at(), std::make_pair(1, 0));
  // The second argument holds Shift down, which turns the walk back from (1, 0) to (0, 1).
  orv::headless::PressKey(VK_TAB, true);
  Run();
  EXPECT_EQ(at(), std::make_pair(0, 1));
  EXPECT_TRUE(View->GetSite()->IsFocused());
  // Enter moves the same way when the option says so (from the editor, which Enter opens).
  View->GetTableOptionsBehavior()->SetGoToNextCellOnEnter(true);
  orv::headless::PressKey(VK_RETURN);
  Run();
  ASSERT_TRUE(Ctrl()->IsEditing());
  // The first Enter opened the editor at (0, 1); this one moves on, and as that is the last column
  // the walk goes to (1, 0) of the next record.
  orv::headless::PressKey(VK_RETURN);
  Run();
  EXPECT_EQ(at(), std::make_pair(1, 0));
  // Either state will do: the editor may move along with the focus or close and leave it on the
  // site, so long as the focus does not leave the grid.
  EXPECT_TRUE(Ctrl()->IsEditing() || View->GetSite()->IsFocused());
}

}  // namespace
}  // namespace grid_test
