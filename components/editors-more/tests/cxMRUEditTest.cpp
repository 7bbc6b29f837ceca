// The MRU editor: confirmed texts move to the top of the list, the list is cut to MaxItemCount
// with a notice per deleted item, and the ellipsis button answers Ctrl+Enter.
#include <gtest/gtest.h>

#include <vector>

#include "components/editors-more/cxMRUEdit.h"
#include "components/editors-more/tests/EditorsMoreFixture.h"
#include "platform/controls/Graphics.h"

using namespace edmore_test;

namespace {

class TMRUEvents : public TObject {
 public:
  void Deleted(TcxCustomMRUEditProperties* properties, Integer index) { DeletedIndexes.push_back(index); }
  void Button(TObject* sender) { ++Clicks; }
  std::vector<Integer> DeletedIndexes;
  int Clicks = 0;
};

class MRUEditTest : public FormTest {
 protected:
  TcxMRUEdit* AddEdit(std::initializer_list<const char*> items) {
    auto* e = new TcxMRUEdit(Form.get());
    e->SetParent(Form.get());
    e->SetBounds(10, 10, 160, 21);
    for (const char* item : items) e->GetProperties()->GetLookupItems()->Add(item);
    e->GetProperties()->SetOnDeleteLookupItem(TcxMRUEditDeleteLookupItemEvent(&Events, &TMRUEvents::Deleted));
    e->GetProperties()->SetOnButtonClick(TNotifyEvent(&Events, &TMRUEvents::Button));
    return e;
  }
  static std::vector<AnsiString> Items(TcxMRUEdit* e) {
    std::vector<AnsiString> r;
    TStrings* items = e->GetProperties()->GetLookupItems();
    for (Integer i = 0; i < items->GetCount(); ++i) r.push_back(items->Get(i));
    return r;
  }
  TMRUEvents Events;
};

}  // namespace

TEST_F(MRUEditTest, ConfirmedTextsMoveToTheTopAndTheListIsTrimmed) {
  TcxMRUEdit* e = AddEdit({"A", "B", "C"});
  e->GetProperties()->SetMaxItemCount(3);
  // Typed texts confirmed by Enter with the list closed (an open list's row is taken instead).
  e->GetProperties()->SetImmediateDropDown(false);
  Show();
  e->SetFocus();
  Run();
  struct Step {
    const char* typed;
    std::vector<AnsiString> items;
  };
  const Step steps[] = {
      {"B", {"B", "A", "C"}},
      {"B", {"B", "A", "C"}},
      {"E", {"E", "B", "A"}},
  };
  for (const Step& s : steps) {
    e->SetSelection(0, 100);
    orv::headless::TypeText(s.typed);
    orv::headless::PressKey(VK_RETURN);
    Run();
    EXPECT_EQ(Items(e), s.items) << s.typed;
    EXPECT_EQ(e->GetText(), AnsiString(s.typed)) << "the confirmed text stays in the editor";
  }
  EXPECT_EQ(Events.DeletedIndexes, std::vector<Integer>{3}) << "E pushed C out at index 3";
  e->AddText("D");
  EXPECT_EQ(Items(e), (std::vector<AnsiString>{"D", "E", "B"}));
  EXPECT_EQ(e->GetText(), AnsiString("E")) << "adding an item leaves the editor's text alone";

  e->GetProperties()->SetMaxItemCount(1);
  EXPECT_EQ(Items(e), std::vector<AnsiString>{"D"});
  EXPECT_EQ(Events.DeletedIndexes, (std::vector<Integer>{3, 3, 2, 1}));
  e->GetProperties()->SetMaxItemCount(-5);
  EXPECT_EQ(e->GetProperties()->GetMaxItemCount(), 0);
}

TEST_F(MRUEditTest, EllipsisButtonIsTheDefaultButtonAndCanBeHidden) {
  TcxMRUEdit* e = AddEdit({});
  Show();
  TcxEditButtons* buttons = e->GetProperties()->GetButtons();
  ASSERT_EQ(buttons->GetCount(), 2);
  EXPECT_EQ(buttons->GetItem(1)->GetKind(), bkEllipsis);
  EXPECT_TRUE(buttons->GetItem(1)->GetDefault());
  EXPECT_EQ(e->GetProperties()->GetGlyphButtonIndex(), 1);
  e->SetFocus();
  Run();
  orv::headless::PressKey(VK_RETURN, false, true);
  Run();
  EXPECT_EQ(Events.Clicks, 1);

  e->GetProperties()->SetShowEllipsis(false);
  EXPECT_FALSE(buttons->GetItem(1)->GetVisible());
  EXPECT_EQ(e->GetProperties()->GetGlyphButtonIndex(), 0) << "a glyph now belongs to the drop-down button";
}

TEST_F(MRUEditTest, ClearingTheButtonGlyphGivesTheEllipsisBack) {
  TcxMRUEdit* e = AddEdit({});
  Show();
  TcxEditButtons* buttons = e->GetProperties()->GetButtons();
  Owned<TBitmap> glyph(new TBitmap);
  glyph->SetSize(8, 8);
  e->GetProperties()->SetButtonGlyph(glyph.get());
  EXPECT_EQ(buttons->GetItem(1)->GetKind(), bkGlyph);
  e->GetProperties()->SetButtonGlyph(nullptr);
  EXPECT_EQ(buttons->GetItem(1)->GetKind(), bkEllipsis);
  EXPECT_EQ(buttons->GetItem(0)->GetKind(), bkDown);
  // Without the ellipsis the glyph is the drop-down button's, and clearing it gives the arrow.
  e->GetProperties()->SetShowEllipsis(false);
  e->GetProperties()->SetButtonGlyph(glyph.get());
  EXPECT_EQ(buttons->GetItem(0)->GetKind(), bkGlyph);
  e->GetProperties()->SetButtonGlyph(nullptr);
  EXPECT_EQ(buttons->GetItem(0)->GetKind(), bkDown);
}

TEST_F(MRUEditTest, EnterAfterTypingANewTextWithTheListOpenKeepsTheTypedText) {
  // The list drops down as the user types and follows the text; a text no item starts with must
  // leave no current item behind, or Enter takes the old row back into the editor.
  TcxMRUEdit* e = AddEdit({"A", "B", "C"});
  ASSERT_TRUE(e->GetProperties()->GetImmediateDropDown());
  Show();
  e->SetFocus();
  Run();
  struct Step {
    const char* typed;
    const char* text;
    std::vector<AnsiString> items;
  };
  const Step steps[] = {
      {"B", "B", {"B", "A", "C"}},
      {"D", "D", {"D", "B", "A", "C"}},
      {"a", "A", {"A", "D", "B", "C"}},
  };
  for (const Step& s : steps) {
    e->SetSelection(0, 100);
    orv::headless::TypeText(s.typed);
    Run();
    orv::headless::PressKey(VK_RETURN);
    Run();
    EXPECT_EQ(e->GetText(), AnsiString(s.text)) << s.typed;
    Variant value;
    e->GetEditValue(value);
    EXPECT_EQ(VarToStr(value), AnsiString(s.text)) << s.typed;
    EXPECT_EQ(Items(e), s.items) << s.typed;
    EXPECT_FALSE(e->HasOpenPopup()) << s.typed;
  }
}

// With the list open, Enter takes the row the mouse lit even when the typed text names no item:
// the row is confirmed, and the typed text does not join the recent texts.
TEST_F(MRUEditTest, EnterTakesTheRowLitInTheOpenListNotTheTypedText) {
  TcxMRUEdit* e = AddEdit({"A", "B", "C"});
  Show();
  e->SetFocus();
  Run();
  orv::headless::TypeText("Z");
  Run();
  ASSERT_TRUE(e->HasOpenPopup());
  TcxCustomEditListBox* list = e->GetLookupData()->GetListBox();
  ASSERT_NE(list, nullptr);
  const TRect row = list->ItemRect(1);
  const TPoint p = list->ClientToScreen(TPoint{row.Left + 5, row.Top + row.Height() / 2});
  // The first move over a list that opened under the mouse is the desktop's, not the user's.
  orv::headless::MouseMove(p.X, p.Y);
  Run();
  orv::headless::MouseMove(p.X + 1, p.Y);
  Run();
  ASSERT_EQ(list->GetItemIndex(), 1) << "row B lit";
  orv::headless::PressKey(VK_RETURN);
  Run();
  EXPECT_FALSE(e->HasOpenPopup());
  EXPECT_EQ(e->GetText(), "B");
  EXPECT_EQ(Items(e), (std::vector<AnsiString>{"B", "A", "C"}));
}

TEST_F(MRUEditTest, TheRecentTextsCopyOnlyToOtherMRUProperties) {
  orv::test::Owned<TcxMRUEditProperties> source(new TcxMRUEditProperties(nullptr));
  orv::test::Owned<TcxMRUEditProperties> target(new TcxMRUEditProperties(nullptr));
  orv::test::Owned<TcxComboBoxProperties> combo(new TcxComboBoxProperties(nullptr));
  source->GetLookupItems()->Add("Тверь");
  source->GetLookupItems()->Add("Псков");
  target->GetLookupItems()->Add("Нарва");
  combo->GetLookupItems()->Add("Нарва");
  source->CopyStateTo(target.get());
  ASSERT_EQ(target->GetLookupItems()->GetCount(), 2);
  EXPECT_EQ(target->GetLookupItems()->Get(0), "Тверь");
  EXPECT_EQ(target->GetLookupItems()->Get(1), "Псков");
  // Another kind keeps its items; copying to itself changes nothing.
  source->CopyStateTo(combo.get());
  ASSERT_EQ(combo->GetLookupItems()->GetCount(), 1);
  EXPECT_EQ(combo->GetLookupItems()->Get(0), "Нарва");
  source->CopyStateTo(source.get());
  EXPECT_EQ(source->GetLookupItems()->GetCount(), 2);
}

// A revertable MRU editor steps through its list by double clicks, after the last item to the
// first, and the stepping does not reorder the list as a confirmed text would.
TEST_F(MRUEditTest, DoubleClicksStepThroughTheListWithoutReorderingIt) {
  TcxMRUEdit* e = AddEdit({"A", "B", "C"});
  e->GetProperties()->SetRevertable(true);
  e->GetProperties()->SetImmediateDropDown(false);
  Show();
  e->SetFocus();
  Run();
  e->SetItemIndexProperty(0);
  Run();
  ASSERT_EQ(e->GetText(), "A");
  const TPoint p = e->ClientToScreen(TPoint{30, e->GetHeight() / 2});
  std::vector<AnsiString> shown;
  for (int i = 0; i < 3; ++i) {
    orv::headless::DoubleClick(p.X, p.Y);
    Run();
    shown.push_back(e->GetText());
  }
  EXPECT_EQ(shown, (std::vector<AnsiString>{"B", "C", "A"}));
  EXPECT_EQ(Items(e), (std::vector<AnsiString>{"A", "B", "C"}));
}
