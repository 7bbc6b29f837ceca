// The text editor on the headless window system: typing Latin and Russian text (keys and the
// desktop's text input), caret moves, selection by Shift and the mouse, the clipboard, undo, the
// length limit and read-only; the properties' text conversions; incremental search and lookup
// navigation; the text messages.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "components/editors/cxEditConsts.h"
#include "components/editors/cxExtEditConsts.h"
#include "components/editors/cxTextEdit.h"
#include "platform/controls/Clipbrd.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/StdCtrls.h"
#include "platform/drawing/Gdi.h"
#include "platform/drawing/Surface.h"
#include "platform/controls/Forms.h"
#include "platform/controls/tests/support/HeadlessFormTest.h"
#include "platform/forms/Filer.h"
#include "platform/windowing/Backend.h"
#include "platform/windowing/Headless.h"
#include "platform/windowing/User.h"

namespace {

using orv::test::Owned;

class TTextEditLog : public TObject {
 public:
  void Change(TObject*) { ++Changes; }
  void OwnerKey(TObject*, Word& key, TShiftState) { Keys.push_back(key); }
  void NewText(TObject*, const AnsiString& text) { NewTexts.push_back(text); }
  int Changes = 0;
  std::vector<Word> Keys;
  std::vector<AnsiString> NewTexts;
};

class TextEditTest : public orv::test::HeadlessFormTest {
 protected:
  TextEditTest() : HeadlessFormTest({100, 100, 300, 200}) {}
  TcxTextEdit* Add(Integer x = 10, Integer y = 10) {
    auto* e = new TcxTextEdit(Form.get());
    e->SetParent(Form.get());
    e->SetLeft(x);
    e->SetTop(y);
    e->GetProperties()->SetOnChange(TNotifyEvent(&Log, &TTextEditLog::Change));
    e->SetOnOwnerKeyDown(TKeyEvent(&Log, &TTextEditLog::OwnerKey));
    return e;
  }
  void ShowAndFocus(TcxTextEdit* e) {
    Form->Show();
    Run();
    e->SetFocus();
    Run();
  }
  static TcxCustomInnerTextEdit* Inner(TcxTextEdit* e) {
    return static_cast<TcxCustomInnerTextEdit*>(e->GetInnerEdit()->GetControl());
  }
  static void Press(int vk, bool shift = false, bool ctrl = false) {
    orv::headless::PressKey(vk, shift, ctrl);
    Run();
  }
  static void Type(const AnsiString& text) {
    orv::headless::TypeText(text);
    Run();
  }
  TTextEditLog Log;
};

TEST_F(TextEditTest, TheEditorAndItsInnerControlMayBePaintedAsCopies) {
  TcxTextEdit* e = Add();
  Form->Show();
  Run();
  EXPECT_TRUE(e->GetControlStyle().Contains(csReplicatable));
  EXPECT_TRUE(Inner(e)->GetControlStyle().Contains(csReplicatable));
}

TEST_F(TextEditTest, TypedLatinAndRussianTextReachesTheValueWithOneChangePerCharacter) {
  TcxTextEdit* e = Add();
  ShowAndFocus(e);
  ASSERT_TRUE(e->Focused());
  Type("Oslo ");
  orv::headless::TypeUtf8("Москва");
  Run();
  EXPECT_EQ(e->GetText(), "Oslo Москва"_a);
  EXPECT_EQ(Log.Changes, 11);
  EXPECT_TRUE(e->GetModifiedAfterEnter());
  Variant value;
  e->GetEditingValue(value);
  EXPECT_EQ(VarToStr(value), "Oslo Москва"_a);
  // Posting takes the typed text as the edit value.
  e->PostEditValue();
  EXPECT_EQ(VarToStr(e->GetEditValueProperty()), "Oslo Москва"_a);
}

TEST_F(TextEditTest, CaretMovesAndShiftSelectionsFeedTheClipboardAndUndo) {
  TcxTextEdit* e = Add();
  ShowAndFocus(e);
  Type("Париж"_a);
  Press(VK_HOME);
  EXPECT_EQ(e->GetSelectionStart(), 0);
  Press(VK_RIGHT, true);
  Press(VK_RIGHT, true);
  EXPECT_EQ(e->GetSelectedText(), "Па"_a);
  Press('C', false, true);
  EXPECT_EQ(Clipboard()->GetAsText(), "Па"_a);
  // The desktop receives UTF-8.
  EXPECT_EQ(orv::headless::DesktopClipboard(), "Па");
  Press(VK_END);
  Press('V', false, true);
  EXPECT_EQ(e->GetText(), "ПарижПа"_a);
  Press(VK_HOME);
  Press(VK_RIGHT, true);
  Press('X', false, true);
  EXPECT_EQ(e->GetText(), "арижПа"_a);
  EXPECT_EQ(Clipboard()->GetAsText(), "П"_a);
  Press('Z', false, true);
  EXPECT_EQ(e->GetText(), "ПарижПа"_a);
}

TEST_F(TextEditTest, MouseDragSelectsCharacters) {
  TcxTextEdit* e = Add();
  e->GetStyle()->GetFont()->SetName(orv::kTestFontFace);
  e->GetStyle()->GetFont()->SetHeight(-8);
  ShowAndFocus(e);
  Type("abcdefgh");
  // The test font's characters are 5 pixels wide; the text starts at the inner edit's left.
  const TPoint origin = Inner(e)->ClientToScreen(TPoint{0, 3});
  orv::headless::MouseMove(origin.X + 1, origin.Y);
  orv::headless::MouseDown();
  orv::headless::MouseMove(origin.X + 16, origin.Y);
  orv::headless::MouseUp();
  Run();
  EXPECT_EQ(e->GetSelectedText(), "abc");
}

TEST_F(TextEditTest, MaxLengthCutsTypingAndPaste) {
  TcxTextEdit* e = Add();
  e->GetProperties()->SetMaxLength(5);
  ShowAndFocus(e);
  Type("abc");
  e->SelectAll();
  Clipboard()->SetAsText("uvwxyz");
  Press('V', false, true);
  EXPECT_EQ(e->GetText(), "uvwxy");
  Type("q");
  EXPECT_EQ(e->GetText(), "uvwxy");
}

TEST_F(TextEditTest, ReadOnlyEditorRefusesTypingButCopies) {
  TcxTextEdit* e = Add();
  e->SetTextProperty("Рим"_a);
  e->GetProperties()->SetReadOnly(true);
  ShowAndFocus(e);
  Type("x");
  Press(VK_BACK);
  EXPECT_EQ(e->GetText(), "Рим"_a);
  e->SelectAll();
  Press('C', false, true);
  EXPECT_EQ(Clipboard()->GetAsText(), "Рим"_a);
  EXPECT_EQ(Log.Changes, 0);
}

// A password is neither copied nor cut: Ctrl+X and Shift+Delete leave the typed password as it
// is and the clipboard as it was, as Ctrl+C and Ctrl+Insert leave the clipboard.
TEST_F(TextEditTest, APasswordEditorKeepsItsTextFromCutAndCopy) {
  TcxTextEdit* e = Add();
  e->GetProperties()->SetEchoMode(eemPassword);
  ShowAndFocus(e);
  Type("secret");
  Clipboard()->SetAsText("before");
  const int typedChanges = Log.Changes;
  struct TKeys {
    int Key;
    bool Shift;
    bool Ctrl;
  };
  for (const TKeys& k : {TKeys{'X', false, true}, TKeys{VK_DELETE, true, false}, TKeys{'C', false, true},
                         TKeys{VK_INSERT, false, true}}) {
    SCOPED_TRACE(k.Key);
    e->SelectAll();
    Press(k.Key, k.Shift, k.Ctrl);
    EXPECT_EQ(e->GetText(), "secret");
    EXPECT_EQ(Clipboard()->GetAsText(), "before");
  }
  EXPECT_EQ(Log.Changes, typedChanges);
}

// Text editors whose properties limit the text to the lookup items (editing style 1) and whose
// lookup data shows a popup list, as drop-down editors do.
class TListLookupBox : public TcxCustomEditListBox {
  ORV_CLASS(TListLookupBox, TcxCustomEditListBox)
 public:
  explicit TListLookupBox(TComponent* owner) : TcxCustomEditListBox(owner) {}
  AnsiString GetItemText(Integer index) override {
    return GetEdit()->TextProperties()->GetLookupItems()->Get(index);
  }
};

class TListLookupData : public TcxCustomTextEditLookupData {
  ORV_CLASS(TListLookupData, TcxCustomTextEditLookupData)
 public:
  explicit TListLookupData(TPersistent* owner) : TcxCustomTextEditLookupData(owner) {}
  TcxCustomEditListBoxClass GetListBoxClass() override { return TListLookupBox::StaticClass(); }
};

class TFixedListProperties : public TcxTextEditProperties {
  ORV_CLASS(TFixedListProperties, TcxTextEditProperties)
 public:
  explicit TFixedListProperties(TPersistent* owner) : TcxTextEditProperties(owner) {}
  Integer GetEditingStyle() override { return Style; }
  TClass GetLookupDataClass() override { return TListLookupData::StaticClass(); }
  Integer Style = 1;
};

class TFixedListEdit : public TcxTextEdit {
  ORV_CLASS(TFixedListEdit, TcxTextEdit)
 public:
  explicit TFixedListEdit(TComponent* owner) : TcxTextEdit(owner) {}
  TcxCustomEditPropertiesClass GetPropertiesClass() override { return TFixedListProperties::StaticClass(); }
};

TEST_F(TextEditTest, TextSetWhileNotFocusedIsNotAModificationAndAFixedListRefusesStrangers) {
  TcxTextEdit* e = Add();
  e->SetTextProperty("Берн"_a);
  EXPECT_EQ(VarToStr(e->GetEditValueProperty()), "Берн"_a);
  EXPECT_FALSE(e->GetModifiedAfterEnter());

  auto* list = new TFixedListEdit(Form.get());
  list->SetParent(Form.get());
  list->GetProperties()->GetLookupItems()->SetText("Берн\r\nЦюрих"_a);
  list->SetTextProperty("цюрих"_a);
  EXPECT_EQ(list->GetText(), "цюрих"_a);
  list->SetTextProperty("Женева"_a);
  EXPECT_EQ(list->GetText(), "цюрих"_a);
  EXPECT_FALSE(list->TrySetDisplayText("Женева"_a));
  EXPECT_EQ(list->Perform(WM_SETTEXT, 0, reinterpret_cast<LPARAM>("Basel")), 0);
  EXPECT_EQ(list->GetText(), "цюрих"_a);
}

// Watches what an outside tool's text does: the editing permission asked (and whether the
// editor knew the text came from outside) and the edit values the editor takes.
class TExternalTextLog : public TObject {
 public:
  void Editing(TObject* sender, Boolean& canEdit) {
    ++EditingCalls;
    InExternalTextSeen = static_cast<TcxCustomTextEdit*>(sender)->GetInExternalText();
  }
  void EditValueChanged(TObject* sender) { ++ValueChanges; }
  int EditingCalls = 0;
  int ValueChanges = 0;
  bool InExternalTextSeen = false;
};

// A tool that sets an editor's text from outside asks the control for its text-access interface:
// the text replaces the selection as a user edit, with the editing permission asked; with post,
// an editor that is not focused takes the new text as its value at once, without post it only
// shows it.
TEST_F(TextEditTest, ExternalTextReplacesTheSelectionAsAUserEditAndPostsOnRequest) {
  TcxTextEdit* e = Add();
  TcxTextEdit* other = Add(10, 60);
  TExternalTextLog log;
  e->SetOnEditing(TcxEditEditingEvent(&log, &TExternalTextLog::Editing));
  e->GetProperties()->SetOnEditValueChanged(TNotifyEvent(&log, &TExternalTextLog::EditValueChanged));
  e->SetTextProperty("Осло"_a);
  ShowAndFocus(other);
  log.ValueChanges = 0;
  IcxEditTextAccess* access = nullptr;
  ASSERT_TRUE(Supports(static_cast<TObject*>(e), access));
  EXPECT_TRUE(access->HasEditableText());

  e->SetSelection(4, 0);
  access->ApplyExternalText(" и Берген"_a, false);
  EXPECT_EQ(e->GetText(), "Осло и Берген"_a);
  EXPECT_EQ(log.EditingCalls, 1);
  EXPECT_TRUE(log.InExternalTextSeen);
  EXPECT_FALSE(e->GetInExternalText());
  EXPECT_TRUE(e->GetModifiedAfterEnter());
  EXPECT_EQ(VarToStr(e->GetEditValueProperty()), "Осло"_a) << "shown, not yet taken";
  EXPECT_EQ(log.ValueChanges, 0);

  e->SetSelection(0, 4);
  access->ApplyExternalText("Тромсе"_a, true);
  EXPECT_EQ(e->GetText(), "Тромсе и Берген"_a);
  EXPECT_EQ(VarToStr(e->GetEditValueProperty()), "Тромсе и Берген"_a);
  EXPECT_EQ(log.ValueChanges, 1);
  EXPECT_TRUE(other->Focused());

  // A read-only editor refuses the text as it refuses typing.
  e->GetProperties()->SetReadOnly(true);
  e->SelectAll();
  access->ApplyExternalText("Берн"_a, true);
  EXPECT_EQ(e->GetText(), "Тромсе и Берген"_a);
  EXPECT_EQ(VarToStr(e->GetEditValueProperty()), "Тромсе и Берген"_a);
}

class EditListBoxTest : public TextEditTest {
 protected:
  TFixedListEdit* AddListEdit() {
    auto* e = new TFixedListEdit(Form.get());
    e->SetParent(Form.get());
    e->SetBounds(10, 10, 120, 21);
    e->GetProperties()->GetLookupItems()->SetText("Berlin\r\nBern\r\nBonn\r\nBremen\r\nBrno");
    e->GetStyle()->GetFont()->SetName(orv::kTestFontFace);
    e->GetStyle()->GetFont()->SetHeight(-8);
    e->GetProperties()->SetOnChange(TNotifyEvent(&Log, &TTextEditLog::Change));
    return e;
  }
  // The popup list made in the form below the editor, as a drop-down editor makes it in its popup.
  TcxCustomEditListBox* ShowList(TFixedListEdit* e) {
    IcxTextEditLookupData* data = e->GetLookupDataInterface();
    data->PrepareList(Form.get());
    data->SetListBounds(TRect{10, 40, 130, 140});
    Form->Show();
    Run();
    return static_cast<TcxCustomEditListBox*>(data->GetListControl());
  }
};

TEST_F(EditListBoxTest, LocatingATextDependsOnTheEditingStyle) {
  TFixedListEdit* e = AddListEdit();
  e->GetProperties()->GetLookupItems()->SetText("Alpha\r\nalpine\r\nBern");
  auto* properties = static_cast<TFixedListProperties*>(e->GetProperties());
  auto* data = static_cast<TcxCustomTextEditLookupData*>(e->GetLookupData());
  struct Case {
    Integer style;
    const char* typed;
    Boolean exact;
    Boolean found;
    const char* text;  // the typed text after the search
    const char* tail;
    Integer current;   // the current item after the search, starting from item 2
  };
  const Case cases[] = {
      {1, "AL", false, true, "Al", "pha", 0},    // the item's case is taken
      {0, "AL", false, true, "AL", "pha", 0},    // free text keeps the typed case
      {1, "alpi", false, true, "alpi", "ne", 1},
      {0, "", false, false, "", "", -1},         // nothing typed: free text has no item
      {1, "", false, false, "", "", -1},
      {1, "x", false, false, "x", "", 2},        // a limited list keeps its item
      {1, "x", true, false, "x", "", -1},
      {2, "x", false, false, "x", "", 2},
      {2, "x", true, false, "x", "", -1},
      {0, "x", false, false, "x", "", -1},
  };
  for (const Case& c : cases) {
    properties->Style = c.style;
    data->SetCurrentItem(2);
    AnsiString text = c.typed;
    AnsiString tail;
    EXPECT_EQ(data->LocateTextEx(text, tail, false, c.exact), c.found) << c.style << " " << c.typed;
    EXPECT_EQ(text, c.text) << c.style << " " << c.typed;
    EXPECT_EQ(tail, c.tail) << c.style << " " << c.typed;
    EXPECT_EQ(data->GetCurrentItem(), c.current) << c.style << " " << c.typed << " " << c.exact;
  }
  // An index past the items is ignored.
  data->SetCurrentItem(1);
  data->SetCurrentItem(3);
  EXPECT_EQ(data->GetCurrentItem(), 1);
}

TEST_F(EditListBoxTest, AListOnlyEditorSwallowsCharactersNoItemBeginsWith) {
  TFixedListEdit* e = AddListEdit();
  static_cast<TFixedListProperties*>(e->GetProperties())->Style = 2;
  ShowAndFocus(e);
  Type("bo");
  EXPECT_EQ(e->GetText(), "Bonn");
  const Integer current = static_cast<TcxCustomTextEditLookupData*>(e->GetLookupData())->GetCurrentItem();
  EXPECT_EQ(current, 2);
  EXPECT_GT(Log.Changes, 0);
  Log.Changes = 0;
  Type("q");
  EXPECT_EQ(e->GetText(), "Bonn");
  EXPECT_EQ(static_cast<TcxCustomTextEditLookupData*>(e->GetLookupData())->GetCurrentItem(), current);
  EXPECT_EQ(Log.Changes, 0);
}

TEST_F(EditListBoxTest, ThePreparedListHoldsTheItemsAndFollowsTheCurrentItem) {
  TFixedListEdit* e = AddListEdit();
  e->SetTextProperty("Bonn");
  TcxCustomEditListBox* list = ShowList(e);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->GetCount(), 5);
  EXPECT_EQ(list->GetItemIndex(), 2);
  EXPECT_EQ(list->GetItemText(3), "Bremen");
  EXPECT_EQ(list->ItemRect(1).Height(), list->GetItemHeight(-1));
  EXPECT_EQ(list->GetRowsHeight(3), 3 * list->GetItemHeight(-1));
  // Preparing again reuses the list.
  e->GetLookupDataInterface()->PrepareList(Form.get());
  EXPECT_EQ(e->GetLookupDataInterface()->GetListControl(), list);
  // New lookup items reach the list's count.
  e->GetProperties()->GetLookupItems()->Add("Brugge");
  EXPECT_EQ(list->GetCount(), 6);
  // The drawn rows show the items' texts (the list has no texts of its own).
  const orv::TSurface shot = orv::headless::CaptureClient(list->GetHandle());
  const TRect row = list->ItemRect(4);
  int dark = 0;
  for (int y = row.Top; y < row.Bottom; ++y)
    for (int x = 0; x < 40; ++x)
      if ((shot.Pixel(x, y) & 0xFFFFFF) == 0) ++dark;
  EXPECT_GT(dark, 10);
}

TEST_F(EditListBoxTest, MovingWhileTheListShowsOnlyMovesTheListUntilAnItemIsConfirmed) {
  TFixedListEdit* e = AddListEdit();
  e->SetTextProperty("Berlin");
  TcxCustomEditListBox* list = ShowList(e);
  auto* data = static_cast<TcxCustomTextEditLookupData*>(e->GetLookupData());
  data->MoveCurrent(cxLookupNext, false);
  data->MoveCurrent(cxLookupNext, false);
  EXPECT_EQ(list->GetItemIndex(), 2);
  EXPECT_EQ(data->GetListIndex(), 2);
  EXPECT_EQ(e->GetText(), "Berlin");
  // Closing the popup puts the list back on the current item.
  data->ClosePopupList();
  EXPECT_EQ(list->GetItemIndex(), 0);
  data->MoveCurrent(cxLookupLast, false);
  data->ConfirmItem();
  EXPECT_EQ(e->GetText(), "Brno");
  EXPECT_EQ(data->GetCurrentItem(), 4);
  // With immediate update the editor follows each move.
  e->GetProperties()->SetImmediateUpdateText(true);
  data->MoveCurrent(cxLookupFirst, false);
  EXPECT_EQ(e->GetText(), "Berlin");
}

TEST_F(EditListBoxTest, TheRowUnderThePointerBecomesTheListsSelection) {
  TFixedListEdit* e = AddListEdit();
  TcxCustomEditListBox* list = ShowList(e);
  auto* data = static_cast<TcxCustomTextEditLookupData*>(e->GetLookupData());
  const TRect row = list->ItemRect(3);
  const TPoint p = list->ClientToScreen(TPoint{5, row.Top + 1});
  EXPECT_TRUE(data->IsRowAtPoint(p));
  EXPECT_FALSE(data->IsRowAtPoint(list->ClientToScreen(TPoint{5, -3})));
  orv::headless::MouseMove(p.X, p.Y);
  Run();
  EXPECT_EQ(list->GetItemIndex(), 3);
  EXPECT_EQ(data->GetListIndex(), 3);
  EXPECT_EQ(data->GetCurrentItem(), -1);
  list->SetHotTrack(false);
  const TPoint q = list->ClientToScreen(TPoint{5, list->ItemRect(1).Top + 1});
  orv::headless::MouseMove(q.X, q.Y);
  Run();
  EXPECT_EQ(list->GetItemIndex(), 3);
}

TEST_F(EditListBoxTest, AListFreedWithItsParentIsNoLongerReached) {
  TFixedListEdit* e = AddListEdit();
  auto* panel = new TCustomGroupBox(Form.get());
  panel->SetParent(Form.get());
  e->GetLookupDataInterface()->PrepareList(panel);
  ASSERT_NE(e->GetLookupDataInterface()->GetListControl(), nullptr);
  panel->Free();
  EXPECT_EQ(e->GetLookupDataInterface()->GetListControl(), nullptr);
  // Items and navigation keep working without a list, and a new list can be made.
  e->GetProperties()->GetLookupItems()->Add("Brugge");
  static_cast<TcxCustomTextEditLookupData*>(e->GetLookupData())->MoveCurrent(cxLookupLast, false);
  EXPECT_EQ(e->GetText(), "Brugge");
  e->GetLookupDataInterface()->PrepareList(Form.get());
  EXPECT_NE(e->GetLookupDataInterface()->GetListControl(), nullptr);
}

// An outside spell checker: logs what the editors tell it.
class TSpellLog : public IcxSpellCheckerHook {
 public:
  void FocusExit() override { Notices.push_back("exit"); }
  void FocusEnter(TWinControl* inner) override { Note("enter", inner); }
  void RedrawMisspellings(TWinControl* inner) override { Note("redraw", inner); }
  Boolean IsOwnWindow(HWND window) override { return window == Own; }
  void Scrolled(TWinControl* inner) override { Note("scrolled", inner); }
  void SelectionChanged(TWinControl* inner) override { Note("selection", inner); }
  void TextChanged(TWinControl* inner) override { Note("text", inner); }
  void Undo() override { Notices.push_back("undo"); }
  void KeyPress(char key) override { Notices.push_back(std::string("key ") + key); }
  Boolean ShowPopupMenu(TComponent*, const TPoint&) override { return false; }
  void Note(const char* what, TWinControl* inner) { Notices.push_back(inner == Expected ? what : "wrong control"); }
  int Count(const std::string& what) const { return int(std::count(Notices.begin(), Notices.end(), what)); }
  std::vector<std::string> Notices;
  TWinControl* Expected = nullptr;
  HWND Own = nullptr;
};

class SpellCheckerTest : public TextEditTest {
 protected:
  void TearDown() override {
    SpellCheckerHook = nullptr;
    TextEditTest::TearDown();
  }
  TSpellLog Spell;
};

TEST_F(SpellCheckerTest, TheInnerEditsActivityReachesAnAssignedHook) {
  TcxTextEdit* e = Add();
  TcxTextEdit* other = Add(10, 60);
  Spell.Expected = Inner(e);
  // Nothing reaches a hook while none is assigned.
  ShowAndFocus(e);
  Type("ab");
  ASSERT_EQ(e->GetText(), "ab");
  SpellCheckerHook = &Spell;
  other->SetFocus();
  Run();
  e->SetFocus();
  Run();
  // The hook hears every editor: this one left and came back, the other came and left; each
  // focus change reaches it from the editor and from its inner edit.
  EXPECT_EQ(Spell.Count("exit"), 4);
  EXPECT_EQ(Spell.Count("enter"), 2);
  Press(VK_END);
  Spell.Notices.clear();
  Type("cd");
  EXPECT_EQ(Spell.Count("text"), 2);
  // The typed characters the editor kept, in order.
  EXPECT_EQ(Spell.Count("key c"), 1);
  EXPECT_EQ(Spell.Count("key d"), 1);
  EXPECT_LT(std::find(Spell.Notices.begin(), Spell.Notices.end(), "key c") - Spell.Notices.begin(),
            std::find(Spell.Notices.begin(), Spell.Notices.end(), "key d") - Spell.Notices.begin());
  Spell.Notices.clear();
  Press(VK_LEFT, true);
  EXPECT_EQ(Spell.Count("selection"), 1);
  // A key that moves nothing reports no new selection.
  Press(VK_SHIFT);
  EXPECT_EQ(Spell.Count("selection"), 1);
  Press('Z', false, true);
  EXPECT_EQ(Spell.Count("undo"), 1);
  EXPECT_EQ(Spell.Count("wrong control"), 0);
  // A repaint of the inner edit asks the checker to redraw its marks.
  Spell.Notices.clear();
  Inner(e)->Repaint();
  Run();
  EXPECT_GE(Spell.Count("redraw"), 1);
  EXPECT_EQ(Spell.Count("wrong control"), 0);
  // The checker's own windows count as the editor's.
  Spell.Own = reinterpret_cast<HWND>(0x1234);
  EXPECT_TRUE(e->IsOwnWindow(Spell.Own));
  SpellCheckerHook = nullptr;
  EXPECT_FALSE(e->IsOwnWindow(Spell.Own));
}

TEST_F(SpellCheckerTest, AnAutoCorrectionReplacesItsRangeAndPlacesTheCaret) {
  TcxTextEdit* e = Add();
  ShowAndFocus(e);
  orv::headless::TypeUtf8("Мсоква река");
  Run();
  struct {
    const char16_t* Text;
    Integer SelStart;
    Integer SelLength;
    Integer NewCaret;
  } record{u"Москва", 0, 6, 11};
  e->Perform(GetSpellCheckerAutoCorrectMessage(), 0, reinterpret_cast<LPARAM>(&record));
  Run();
  EXPECT_EQ(e->GetText(), "Москва река"_a);
  EXPECT_EQ(e->GetSelectionStart(), 11);
  EXPECT_EQ(e->GetSelectionLength(), 0);
  // Undo takes the correction back.
  Press('Z', false, true);
  EXPECT_EQ(e->GetText(), "Мсоква река"_a);
}

// Frees the editor whose key handler runs, as a handler that closes what it edits does.
class TFreeOnKey : public TObject {
 public:
  void KeyDown(TObject* sender, Word& key, TShiftState) {
    if (key == VK_F2) static_cast<TComponent*>(sender)->Free();
  }
  void KeyPress(TObject* sender, char& key) {
    if (key == '!') static_cast<TComponent*>(sender)->Free();
  }
};

// The inner edit's key entry points, reached directly (the window layer beneath does not let a
// control free itself inside its own message).
class TKeyedInnerEdit : public TcxCustomInnerTextEdit {
  ORV_CLASS(TKeyedInnerEdit, TcxCustomInnerTextEdit)
 public:
  explicit TKeyedInnerEdit(TComponent* owner) : TcxCustomInnerTextEdit(owner) {}
  using TcxCustomInnerTextEdit::KeyDown;
  using TcxCustomInnerTextEdit::KeyPress;
};

class TKeyedTextEdit : public TcxTextEdit {
  ORV_CLASS(TKeyedTextEdit, TcxTextEdit)
 public:
  explicit TKeyedTextEdit(TComponent* owner) : TcxTextEdit(owner) {}
  TClass GetInnerEditClass() override { return TKeyedInnerEdit::StaticClass(); }
};

TEST_F(TextEditTest, AnEditorFreedByItsOwnKeyHandlerIsNotTouchedAfterwards) {
  TFreeOnKey freer;
  for (int step = 0; step < 2; ++step) {
    auto* e = new TKeyedTextEdit(Form.get());
    e->SetParent(Form.get());
    e->SetOnKeyDown(TKeyEvent(&freer, &TFreeOnKey::KeyDown));
    e->SetOnKeyPress(TKeyPressEvent(&freer, &TFreeOnKey::KeyPress));
    auto* inner = static_cast<TKeyedInnerEdit*>(e->GetInnerEdit()->GetControl());
    const Integer before = Form->GetComponentCount();
    if (step == 0) {
      Word key = VK_F2;
      inner->KeyDown(key, {});
    } else {
      char key = '!';
      inner->KeyPress(key);
    }
    EXPECT_EQ(Form->GetComponentCount(), before - 1) << step;
  }
}

TEST_F(TextEditTest, EnterReachesTheEditWindowOnlyFromAStandAloneEditorThatBeepsOnEnter) {
  // What the inner edit leaves of a character is what the edit window gets.
  auto typed = [](TcxCustomEdit* e, char c) {
    static_cast<TKeyedInnerEdit*>(e->GetInnerEdit()->GetControl())->KeyPress(c);
    return c;
  };
  auto* e = new TKeyedTextEdit(Form.get());
  e->SetParent(Form.get());
  EXPECT_EQ(typed(e, '\r'), '\r');
  EXPECT_EQ(typed(e, '\x1b'), '\x1b');
  e->SetBeepOnEnter(false);
  EXPECT_EQ(typed(e, '\r'), 0);
  EXPECT_TRUE(e->GetInnerTextEdit()->GetKeyHandled());
  // A drop-down that closed its popup by the key keeps it from the window once.
  e->SetBeepOnEnter(true);
  e->SetKeyClosedPopup(true);
  EXPECT_EQ(typed(e, '\x1b'), 0);
  EXPECT_FALSE(e->GetKeyClosedPopup());
  EXPECT_EQ(typed(e, '\x1b'), '\x1b');
  // In place (a grid cell), neither Enter nor Escape reaches the window.
  Owned<TcxCustomEdit> cell(TcxCustomEdit::CreateInplace(TKeyedTextEdit::StaticClass(), nullptr, true));
  cell->SetParent(Form.get());
  for (char c : {'\r', '\x1b'}) EXPECT_EQ(typed(cell.get(), c), 0) << int(c);
  EXPECT_EQ(typed(cell.get(), 'a'), 'a');
}

// A program colours an editor before placing it on the form: it shows in that colour.
TEST_F(TextEditTest, AColourGivenBeforeTheEditorIsPlacedIsTheOneItShows) {
  auto* e = new TcxTextEdit(Form.get());
  e->SetColor(clRed);
  e->SetParent(Form.get());
  e->SetBounds(10, 10, 100, 21);
  Form->Show();
  Run();
  EXPECT_EQ(e->GetColor(), clRed);
  EXPECT_EQ(e->GetStyle()->GetColor(), clRed);
  const orv::TSurface shot = orv::headless::CaptureWindow(e->GetHandle());
  EXPECT_EQ(shot.Pixel(e->GetWidth() - 5, e->GetHeight() / 2) & 0xFFFFFF, 0xFF0000u) << "the ground is red";
}

// A program takes an editor out of the tab order and keeps Enter from the edit window before it
// places the editor: both settings stay once the editor is placed and used.
TEST_F(TextEditTest, TabStopAndBeepOnEnterGivenBeforeTheEditorIsPlacedStay) {
  TcxTextEdit* first = Add(10, 10);
  auto* skipped = new TKeyedTextEdit(Form.get());
  skipped->SetTabStop(false);
  skipped->SetBeepOnEnter(false);
  skipped->SetParent(Form.get());
  skipped->SetBounds(10, 40, 100, 21);
  TcxTextEdit* last = Add(10, 70);
  ShowAndFocus(first);
  Press(VK_TAB);
  EXPECT_TRUE(last->Focused()) << "Tab passes over the editor that left the tab order";
  EXPECT_FALSE(skipped->GetTabStop());
  EXPECT_FALSE(skipped->GetBeepOnEnter());
  char enter = '\r';
  static_cast<TKeyedInnerEdit*>(skipped->GetInnerEdit()->GetControl())->KeyPress(enter);
  EXPECT_EQ(enter, 0) << "Enter does not reach the edit window";
}

// Enter typed into a stand-alone editor reaches the edit window, which beeps at it as a
// one-line edit window does; an editor told not to beep on Enter keeps the key from the window.
TEST_F(TextEditTest, EnterBeepsInAStandAloneEditorOnlyWhileItBeepsOnEnter) {
  int beeps = 0;
  orv::SetSoundSink([&beeps](const orv::TSoundEvent& ev) { beeps += ev.Beep ? 1 : 0; });
  struct TSinkReset {
    ~TSinkReset() { orv::SetSoundSink(nullptr); }
  } sinkReset;
  TcxTextEdit* e = Add();
  ShowAndFocus(e);
  Type("ab");
  ASSERT_EQ(beeps, 0);
  Press(VK_RETURN);
  EXPECT_EQ(beeps, 1) << "the edit window got Enter";
  EXPECT_EQ(e->GetText(), "ab");
  e->SetBeepOnEnter(false);
  Press(VK_RETURN);
  EXPECT_EQ(beeps, 1) << "Enter was swallowed without a beep";
  EXPECT_EQ(e->GetText(), "ab");
}

TEST_F(TextEditTest, GetTextCopiesWhatTheBufferHolds) {
  TcxTextEdit* e = Add();
  e->SetTextProperty("Den Haag");
  char buffer[8] = "zzzzzzz";
  EXPECT_EQ(e->Perform(WM_GETTEXT, 1, reinterpret_cast<LPARAM>(buffer)), 0);
  EXPECT_EQ(buffer[0], 0);
  EXPECT_EQ(e->Perform(WM_GETTEXT, 5, reinterpret_cast<LPARAM>(buffer)), 4);
  EXPECT_STREQ(buffer, "Den ");
  EXPECT_EQ(e->Perform(WM_GETTEXTLENGTH, 0, 0), 8);
}

// A component told that an editor goes away reads the text the editor had (its typed text too),
// though the editor's inner edit is being taken apart by then.
class TEditorGoneWatcher : public TComponent {
  ORV_CLASS(TEditorGoneWatcher, TComponent)
 public:
  explicit TEditorGoneWatcher(TComponent* owner) : TComponent(owner) {}
  void Notification(TComponent* component, TOperation operation) override {
    TComponent::Notification(component, operation);
    if (operation != opRemove) return;
    if (auto* edit = dynamic_cast<TcxTextEdit*>(component)) {
      Texts.push_back(edit->GetText());
      Lengths.push_back(Integer(edit->Perform(WM_GETTEXTLENGTH, 0, 0)));
    }
  }
  std::vector<AnsiString> Texts;
  std::vector<Integer> Lengths;
};

TEST_F(TextEditTest, AnEditorBeingFreedStillAnswersWithItsText) {
  TcxTextEdit* e = Add();
  Add(10, 60);
  Owned<TEditorGoneWatcher> watcher(new TEditorGoneWatcher(nullptr));
  e->FreeNotification(watcher.get());
  ShowAndFocus(e);
  Type("Den Haag");
  e->Free();
  Run();
  EXPECT_EQ(watcher->Texts, (std::vector<AnsiString>{"Den Haag"}));
  EXPECT_EQ(watcher->Lengths, (std::vector<Integer>{8}));
}

// The text box sits at the top, the bottom or the middle of the editor's client area as the
// vertical alignment says, and never above the top margin when the editor is lower than its text.
TEST_F(TextEditTest, TheTextBoxFollowsTheVerticalAlignmentAndKeepsItsTopMargin) {
  TcxTextEdit* e = Add();
  e->SetAutoSize(false);
  e->GetStyle()->GetFont()->SetName(orv::kTestFontFace);
  e->GetStyle()->GetFont()->SetHeight(-8);
  ShowAndFocus(e);
  struct TCase {
    TcxEditVertAlignment Vert;
    Integer Height;
    Integer InnerTop;
  };
  // The client area starts at 2 and ends 2 above the editor's bottom; the text margins are 1 at
  // the top and 3 at the bottom; the test font's text is 10 pixels high. Half a pixel of centring
  // is dropped (height 41).
  const TCase cases[] = {{taTopJustify, 40, 3}, {taBottomJustify, 40, 25}, {taVCenter, 40, 14},
                         {taVCenter, 41, 14},   {taTopJustify, 8, 3},      {taBottomJustify, 8, 3},
                         {taVCenter, 8, 3}};
  for (const TCase& c : cases) {
    e->GetProperties()->GetAlignment()->SetVert(c.Vert);
    e->SetHeight(c.Height);
    Run();
    const TRect client = e->GetViewInfo()->ClientRect;
    TWinControl* inner = Inner(e);
    EXPECT_EQ(inner->GetTop(), c.InnerTop) << "alignment " << Integer(c.Vert) << ", height " << c.Height;
    EXPECT_EQ(inner->GetLeft(), client.Left + 1);
    EXPECT_EQ(inner->GetWidth(), client.Right - client.Left - 1);
  }
}

TEST_F(TextEditTest, UpAndDownOfAPlainTextEditorGoToTheOwner) {
  TcxTextEdit* e = Add();
  e->GetProperties()->GetLookupItems()->SetText("a\r\nb");
  ShowAndFocus(e);
  Press(VK_DOWN);
  Press(VK_UP);
  EXPECT_EQ(Log.Keys, (std::vector<Word>{VK_DOWN, VK_UP}));
  EXPECT_EQ(e->GetText(), "");
}

TEST_F(TextEditTest, IncrementalSearchCompletesFromTheLookupItems) {
  TcxTextEdit* e = Add();
  e->GetProperties()->GetLookupItems()->SetText("Berlin\r\nBern\r\nBonn");
  ShowAndFocus(e);
  Type("b");
  EXPECT_EQ(e->GetText(), "berlin");
  EXPECT_EQ(e->GetSelectionStart(), 1);
  EXPECT_EQ(e->GetSelectionLength(), 5);
  EXPECT_TRUE(e->GetIncrementalSearchShown());
  Type("ern");
  EXPECT_EQ(e->GetText(), "bern");
  EXPECT_EQ(e->GetSelectionLength(), 0);
  Press(VK_BACK);
  EXPECT_EQ(e->GetText(), "berlin");
  EXPECT_EQ(e->GetSelectionStart(), 3);
  EXPECT_EQ(e->GetSelectionLength(), 3);
  // With the caret inside the text, a character is inserted without completion.
  Press(VK_END);
  Press(VK_HOME);
  Press(VK_RIGHT);
  Type("x");
  EXPECT_EQ(e->GetText(), "bxerlin");
}

// Backspace while a completion is shown searches again for the typed text less its last
// character; with the caret moved into the text (nothing selected) that is the whole text less
// its last character, and the text is never thrown away.
TEST_F(TextEditTest, BackspaceAfterTheCaretLeftACompletionSearchesForTheTextLessItsLastCharacter) {
  TcxTextEdit* e = Add();
  e->GetProperties()->GetLookupItems()->SetText("Berlin\r\nBern\r\nBonn");
  ShowAndFocus(e);
  Type("b");
  Press(VK_HOME);
  ASSERT_TRUE(e->GetIncrementalSearchShown());
  Press(VK_BACK);
  EXPECT_EQ(e->GetText(), "berlin");
  EXPECT_EQ(e->GetSelectionStart(), 5);
  EXPECT_EQ(e->GetSelectionLength(), 1);
  e->SetTextProperty("");
  Type("bo");
  ASSERT_EQ(e->GetText(), "bonn");
  e->SetSelection(1, 0);
  Press(VK_BACK);
  EXPECT_EQ(e->GetText(), "bonn");
  EXPECT_EQ(e->GetSelectedText(), "n");
}

TEST_F(TextEditTest, ATextThatIsNoLookupItemIsAnnouncedWhenItIsTaken) {
  TcxTextEdit* e = Add();
  TcxTextEdit* other = Add(10, 60);
  e->GetProperties()->GetLookupItems()->SetText("Berlin\r\nBern");
  e->GetProperties()->SetOnNewLookupDisplayText(TcxNewLookupDisplayTextEvent(&Log, &TTextEditLog::NewText));
  ShowAndFocus(e);
  Type("Oslo");
  EXPECT_TRUE(Log.NewTexts.empty());
  other->SetFocus();
  Run();
  EXPECT_EQ(Log.NewTexts, (std::vector<AnsiString>{"Oslo"}));
  // An item is no news, whatever its case.
  e->SetFocus();
  Run();
  e->SelectAll();
  Type("bern");
  other->SetFocus();
  Run();
  EXPECT_EQ(e->GetText(), "bern");
  EXPECT_EQ(Log.NewTexts.size(), 1u);
}

TEST_F(TextEditTest, RussianIncrementalSearchIgnoresCase) {
  TcxTextEdit* e = Add();
  e->GetProperties()->GetLookupItems()->SetText("Минск\r\nМосква\r\nМурманск"_a);
  ShowAndFocus(e);
  orv::headless::TypeUtf8("мос");
  Run();
  EXPECT_EQ(e->GetText(), "москва"_a);
  EXPECT_EQ(e->GetSelectedText(), "ква"_a);
}

// A text editor whose Up, Down and page keys walk the lookup items.
class TNavigatingTextEdit : public TcxTextEdit {
  ORV_CLASS(TNavigatingTextEdit, TcxTextEdit)
 public:
  explicit TNavigatingTextEdit(TComponent* owner) : TcxTextEdit(owner) {}
  Boolean IsLookupNavigationAllowed(Boolean) override { return true; }
};

TEST_F(TextEditTest, SettingTheItemIndexShowsTheItemWithOneChange) {
  TcxTextEdit* e = Add();
  e->GetProperties()->GetLookupItems()->SetText("Берлин\r\nБерн\r\nБонн"_a);
  int clicks = 0;
  struct TClickCount : TObject {
    int* Count;
    void Click(TObject*) { ++*Count; }
  } counter;
  counter.Count = &clicks;
  e->SetOnClick(TNotifyEvent(&counter, &TClickCount::Click));
  Form->Show();
  Run();
  e->SetItemIndexProperty(1);
  EXPECT_EQ(e->GetText(), "Берн"_a);
  EXPECT_EQ(e->GetItemIndexProperty(), 1);
  EXPECT_EQ(Log.Changes, 1);
  EXPECT_EQ(clicks, 1);
  EXPECT_FALSE(e->GetModified());
  // The same index again changes nothing.
  e->SetItemIndexProperty(1);
  EXPECT_EQ(Log.Changes, 1);
  EXPECT_EQ(clicks, 1);
  // An index outside the items selects nothing and keeps the text.
  e->SetItemIndexProperty(3);
  EXPECT_EQ(e->GetItemIndexProperty(), 1);
  EXPECT_EQ(e->GetText(), "Берн"_a);
}

// An item index that names no item leaves the item the editor has: the program's setting is no
// edit, so OnEditing is not asked and the editor is not marked modified. The text is brought to
// the item's own (a text that differs from its item only in case).
TEST_F(TextEditTest, AnItemIndexNamingNoItemIsNoEdit) {
  TcxTextEdit* e = Add();
  e->GetProperties()->GetLookupItems()->SetText("Berlin\r\nBern\r\nBonn");
  TExternalTextLog log;
  e->SetOnEditing(TcxEditEditingEvent(&log, &TExternalTextLog::Editing));
  Form->Show();
  Run();
  e->SetItemIndexProperty(1);
  e->SetTextProperty("bern");
  ASSERT_EQ(e->GetItemIndexProperty(), 1);
  ASSERT_FALSE(e->GetModifiedAfterEnter());
  const int asked = log.EditingCalls;
  for (Integer index : {3, 7, -2}) {
    e->SetItemIndexProperty(index);
    EXPECT_EQ(e->GetItemIndexProperty(), 1) << index;
    EXPECT_EQ(log.EditingCalls, asked) << index;
    EXPECT_FALSE(e->GetModifiedAfterEnter()) << index;
  }
  EXPECT_EQ(e->GetText(), "Bern");
}

TEST_F(TextEditTest, LookupNavigationMovesByPagesAndTheWheel) {
  auto* e = new TNavigatingTextEdit(Form.get());
  e->SetParent(Form.get());
  TStringList* items = e->GetProperties()->GetLookupItems();
  for (int i = 0; i < 20; ++i) items->Add("item" + std::to_string(i));
  ShowAndFocus(reinterpret_cast<TcxTextEdit*>(e));
  e->SetItemIndexProperty(0);
  struct Step {
    int key;
    int from;
    int to;
  };
  for (const Step& s : {Step{VK_NEXT, 0, 7}, Step{VK_NEXT, 15, 19}, Step{VK_PRIOR, 3, 0}, Step{VK_DOWN, 4, 5},
                        Step{VK_UP, 4, 3}}) {
    e->SetItemIndexProperty(s.from);
    Press(s.key);
    EXPECT_EQ(e->GetItemIndexProperty(), s.to) << "key " << s.key << " from " << s.from;
  }
  EXPECT_EQ(e->GetText(), "item3");
  e->SetItemIndexProperty(5);
  const TPoint p = e->ClientToScreen(TPoint{5, 5});
  orv::headless::MouseMove(p.X, p.Y);
  orv::headless::Wheel(WHEEL_DELTA);
  Run();
  EXPECT_EQ(e->GetItemIndexProperty(), 4);
}

// A program that has made no text editor yet still finds the text editor among the registered
// editor properties (a grid column read from a form description looks its properties class up
// there by name) and its filter helper. Run alone, this case is the first user of the unit.
TEST(cxTextEditProperties, TheTextEditorIsRegisteredBeforeAnyIsMade) {
  TcxRegisteredClasses* registry = GetEditPropertiesRegistry();
  EXPECT_EQ(registry->FindByClassName("TcxTextEditProperties"), TcxTextEditProperties::StaticClass());
  const Integer index = registry->IndexOfClass(TcxTextEditProperties::StaticClass());
  ASSERT_GE(index, 0);
  EXPECT_EQ(registry->GetItemDescription(index), "TextEdit");
  EXPECT_EQ(FilterEditsController()->FindRegisteredClass(TcxTextEditProperties::StaticClass()),
            TcxFilterTextEditHelper::StaticClass());
}

TEST(cxTextEditProperties, EchoCaseLengthBoundsAndFormats) {
  Owned<TcxTextEditProperties> p(new TcxTextEditProperties(nullptr));
  AnsiString text = "Лима"_a;
  p->SetCharCase(ecUpperCase);
  p->ApplyEchoModeAndCharCase(text);
  EXPECT_EQ(text, "ЛИМА"_a);
  p->SetEchoMode(eemPassword);
  text = "Лима"_a;
  p->ApplyEchoModeAndCharCase(text);
  EXPECT_EQ(text, "****");
  p->SetPasswordChar('#');
  p->ApplyEchoModeAndCharCase(text);
  EXPECT_EQ(text, "####");

  p->SetMaxLength(-5);
  EXPECT_EQ(p->GetMaxLength(), 0);
  EXPECT_TRUE(p->GetTextAssignedValues()->GetMaxLength());

  p->SetMinValue(1);
  EXPECT_TRUE(p->IsValueBoundDefined(0));
  EXPECT_FALSE(p->IsValueBoundDefined(1));
  p->SetMaxValue(1);
  EXPECT_FALSE(p->IsValueBoundDefined(0));
  EXPECT_FALSE(p->IsValueBoundDefined(1));

  p->GetLookupItems()->Add("ABC");
  EXPECT_TRUE(p->IsLookupText("abc"));
  EXPECT_FALSE(p->IsLookupText("ab"));

  EXPECT_EQ(p->GetEditingStyle(), 0);
  p->SetViewStyle(vsButtonsOnly);
  EXPECT_TRUE(p->GetHideCursor());
  EXPECT_EQ(p->GetEditingStyle(), 3);

  p->SetDisplayFormat("0.00");
  EXPECT_EQ(p->GetEditFormat(), "");
  p->SetUseDisplayFormatWhenEditing(true);
  EXPECT_EQ(p->GetEditFormat(), "0.00");
  p->SetUseDisplayFormatWhenEditing(false);
  p->SetEditFormat("0.0");
  EXPECT_EQ(p->GetEditFormat(), "0.0");
}

// Numbers shown with the display format when not focused and the edit format while editing.
class TNumericTextProperties : public TcxTextEditProperties {
  ORV_CLASS(TNumericTextProperties, TcxTextEditProperties)
 public:
  explicit TNumericTextProperties(TPersistent* owner) : TcxTextEditProperties(owner) {}
  Boolean IsEditValueNumeric() override { return true; }
};

// A number editor whose typed digits are grouped by thousands, as the currency editor groups them.
class TGroupingNumberProperties : public TNumericTextProperties {
  ORV_CLASS(TGroupingNumberProperties, TNumericTextProperties)
 public:
  explicit TGroupingNumberProperties(TPersistent* owner) : TNumericTextProperties(owner) {}
  Boolean NeedRemoveThousandSeparators(Boolean synchronizing) override { return Grouping && !synchronizing; }
  Boolean Grouping = false;
};

class TNumberEdit : public TcxTextEdit {
  ORV_CLASS(TNumberEdit, TcxTextEdit)
 public:
  explicit TNumberEdit(TComponent* owner) : TcxTextEdit(owner) {}
  TcxCustomEditPropertiesClass GetPropertiesClass() override { return TGroupingNumberProperties::StaticClass(); }
  TGroupingNumberProperties* Numbers() { return static_cast<TGroupingNumberProperties*>(GetProperties()); }
};

TEST_F(TextEditTest, ANumberShowsTheEditFormatWhileFocusedAndTheDisplayFormatOtherwise) {
  auto* e = new TNumberEdit(Form.get());
  e->SetParent(Form.get());
  TcxTextEdit* other = Add(10, 60);
  e->Numbers()->SetDisplayFormat("0.00 км"_a);
  e->Numbers()->SetEditFormat("0.0");
  e->SetEditValue(Variant(Double(2.5)));
  EXPECT_EQ(e->GetText(), "2,50 км"_a);
  ShowAndFocus(e);
  EXPECT_EQ(e->GetText(), "2,5");
  Press(VK_END);
  Type("7");
  other->SetFocus();
  Run();
  EXPECT_EQ(e->GetEditValueProperty().AsDouble(), 2.57);
  EXPECT_EQ(e->GetText(), "2,57 км"_a);
}

TEST_F(TextEditTest, TypedDigitsAreGroupedByThousandsWithTheCaretAfterTheLastDigit) {
  auto* e = new TNumberEdit(Form.get());
  e->SetParent(Form.get());
  e->Numbers()->Grouping = true;
  ShowAndFocus(e);
  Type("1234567");
  const AnsiString sep(1, FormatSettings.ThousandSeparator);
  EXPECT_EQ(e->GetText(), "1" + sep + "234" + sep + "567");
  EXPECT_EQ(e->GetSelectionStart(), 9);
  // Digits typed in the middle regroup the whole number and keep the caret behind them.
  e->SetSelection(1, 0);
  Type("8");
  EXPECT_EQ(e->GetText(), "18" + sep + "234" + sep + "567");
  EXPECT_EQ(e->GetSelectionStart(), 2);
  // An exponent stays at the end as typed.
  Press(VK_END);
  Type("E12");
  EXPECT_EQ(e->GetText(), "18" + sep + "234" + sep + "567E12");
  // Text that is no number is left alone.
  e->SelectAll();
  Type("12345x");
  EXPECT_EQ(e->GetText(), "12" + sep + "345x");
}

// The digits before an exponent are grouped as soon as they are typed, whether the exponent is
// finished yet or not; a focused number shows its value grouped from the start.
TEST_F(TextEditTest, DigitsBeforeAnUnfinishedExponentAndAFocusedValueAreGrouped) {
  auto* e = new TNumberEdit(Form.get());
  e->SetParent(Form.get());
  TcxTextEdit* other = Add(10, 60);
  e->Numbers()->Grouping = true;
  const AnsiString sep(1, FormatSettings.ThousandSeparator);
  ShowAndFocus(e);
  Type("123e");
  Press(VK_HOME);
  Type("4");
  EXPECT_EQ(e->GetText(), "4" + sep + "123e");
  EXPECT_EQ(e->GetSelectionStart(), 1);

  other->SetFocus();
  Run();
  e->SetEditValue(Variant(Double(1234567.5)));
  EXPECT_EQ(e->GetText(), "1234567,5") << "not focused: the plain text";
  e->SetFocus();
  Run();
  EXPECT_EQ(e->GetText(), "1" + sep + "234" + sep + "567,5");
}

TEST(cxTextEditProperties, NumericValuesTakeTheDisplayAndEditFormats) {
  Owned<TNumericTextProperties> p(new TNumericTextProperties(nullptr));
  p->SetDisplayFormat("0.00");
  p->SetEditFormat("0.0");
  Variant shown;
  p->EditValueToDisplayValue(Variant(Double(2.5)), shown, false);
  EXPECT_EQ(VarToStr(shown), "2,50");
  p->EditValueToDisplayValue(Variant(Double(2.5)), shown, true);
  EXPECT_EQ(VarToStr(shown), "2,5");
  p->EditValueToDisplayValue(Null(), shown, true);
  EXPECT_EQ(VarToStr(shown), "");
  EXPECT_THROW(p->EditValueToDisplayValue(Variant(true), shown, true), EConvertError);
}

}  // namespace

namespace {

// A text cell drawn without an editor window, as a grid draws it.
class TextCellPaintTest : public ::testing::Test {
 protected:
  void SetUp() override {
    HDC screen = orv::CreateScreenDC();
    Dc = CreateCompatibleDC(screen);
    Bitmap = CreateCompatibleBitmap(screen, 100, 20);
    DeleteDC(screen);
    Old = SelectObject(Dc, Bitmap);
    Canvas.reset(new TcxCanvas(Dc));
    Properties.reset(new TcxTextEditProperties(nullptr));
    Style.reset(new TcxEditStyle(nullptr, false));
    Style->GetFont()->SetName(orv::kTestFontFace);
    Style->GetFont()->SetHeight(-8);
    Style->SetColor(clWhite);
    Style->SetTextColor(clBlack);
    ViewData.reset(Properties->CreateViewData(Style.get(), true));
    ViewInfo.reset(static_cast<TcxCustomTextEditViewInfo*>(
        orv::ClassOf<TObject>(Properties->GetViewInfoClass()).Create()));
  }
  void TearDown() override {
    ViewInfo.reset();
    ViewData.reset();
    Canvas.reset();
    SelectObject(Dc, Old);
    DeleteDC(Dc);
    DeleteObject(Bitmap);
  }
  void Paint(const Variant& value) {
    ViewData->CalculateViewInfo(Canvas.get(), TRect{0, 0, 100, 20}, false, ViewInfo.get());
    ViewData->SetViewInfoValue(Canvas.get(), value, ViewInfo.get());
    ViewInfo->Paint(Canvas.get());
  }
  int CountBlack() {
    const orv::TSurface& s = *orv::GetBitmapSurface(Bitmap);
    int n = 0;
    for (int y = 0; y < s.Height(); ++y)
      for (int x = 0; x < s.Width(); ++x)
        if ((s.Pixel(x, y) & 0xFFFFFF) == 0) ++n;
    return n;
  }
  HDC Dc = nullptr;
  HBITMAP Bitmap = nullptr;
  HGDIOBJ Old = nullptr;
  Owned<TcxCanvas> Canvas;
  Owned<TcxTextEditProperties> Properties;
  Owned<TcxEditStyle> Style;
  Owned<TcxCustomEditViewData> ViewData;
  Owned<TcxCustomTextEditViewInfo> ViewInfo;
};

TEST_F(TextCellPaintTest, ACellShowsItsTextAndNothingWithoutOne) {
  Paint(Variant("Oslo"_a));
  EXPECT_EQ(ViewInfo->ShownText, "Oslo");
  EXPECT_TRUE(ViewInfo->InplaceView);
  const int withText = CountBlack();
  EXPECT_GT(withText, 20);
  Paint(Null());
  EXPECT_EQ(ViewInfo->ShownText, "");
  EXPECT_EQ(CountBlack(), 0);
}

TEST_F(TextCellPaintTest, ALongTextOnOneRowEndsWithAnEllipsisAndTheMarkedRangeStaysInTheText) {
  auto* data = static_cast<TcxCustomTextEditViewData*>(ViewData.get());
  data->SelStart = 3;
  data->SelLength = 10;
  Paint(Variant("abcde"_a));
  EXPECT_EQ(ViewInfo->MarkLength, 2);
  data->SelStart = 5;
  data->SelLength = 1;
  Paint(Variant("abcde"_a));
  EXPECT_EQ(ViewInfo->MarkLength, 0);
  data->SelLength = 0;
  ViewInfo->PaintOptionsSet |= 8;
  Paint(Variant(AnsiString(60, 'W')));
  EXPECT_TRUE(ViewInfo->IsTextTruncated());
}

// A host sizes a word-wrapped cell by the content size at the cell's width and then paints the
// value in it: the rows measured are the rows painted, broken between words.
TEST_F(TextCellPaintTest, AWrappedCellIsAsHighAsTheRowsItPaints) {
  auto* data = static_cast<TcxCustomTextEditViewData*>(ViewData.get());
  data->PaintFlags = 2;
  TcxEditSizeProperties limits;
  const struct {
    const char* Text;
    Integer Width;
    Integer Rows;
  } cases[] = {{"aa bbbb cc", 27, 3}, {"AB CD EF", 12, 3}, {"AB CD EF", 17, 3}, {"AB CD EF", 27, 2}, {"ABCDEFGH", 17, 3}};
  for (const auto& c : cases) {
    limits.Width = c.Width;
    const TSize size = ViewData->GetContentSize(Canvas.get(), Variant(AnsiString(c.Text)), limits);
    // The test font: every character 5 wide, 10 high; a cell keeps one pixel around its text.
    EXPECT_EQ(size.cy, c.Rows * 10 + 2) << c.Text << " at " << c.Width;
    ViewData->SetViewInfoValue(Canvas.get(), Variant(AnsiString(c.Text)), ViewInfo.get());
    ViewData->CalculateViewInfo(Canvas.get(), TRect{0, 0, c.Width, size.cy}, false, ViewInfo.get());
    ViewInfo->Paint(Canvas.get());
    EXPECT_FALSE(ViewInfo->IsTextTruncated()) << c.Text << " at " << c.Width;
  }
}

}  // namespace

TEST_F(TextEditTest, TypedTextSurvivesAPropertyChangeBeforeValidation) {
  TcxTextEdit* e = Add();
  ShowAndFocus(e);
  Type("typed");
  e->GetProperties()->SetMaxLength(100);
  Run();
  EXPECT_EQ(e->GetText(), "typed");
  EXPECT_TRUE(e->GetModifiedAfterEnter());
  e->PostEditValue();
  EXPECT_EQ(VarToStr(e->GetEditValueProperty()), "typed");
}

namespace {

class TTextEditDropLog : public TObject {
 public:
  void DragOver(TObject* sender, TObject* source, Integer x, Integer y, TDragState, bool& accept) {
    Overs.push_back(TPoint{x, y});
    accept = true;
  }
  void DragDrop(TObject* sender, TObject* source, Integer x, Integer y) { Drops.push_back(TPoint{x, y}); }
  std::vector<TPoint> Overs;
  std::vector<TPoint> Drops;
};

}  // namespace

// A drag over the text area asks the editor's OnDragOver, and the drop reaches its OnDragDrop,
// with the point in the editor's coordinates: the text area is the editor's, not a control of
// its own.
TEST_F(TextEditTest, ADropOnTheTextAreaReachesTheEditorsDragEvents) {
  TcxTextEdit* e = Add(10, 60);
  e->SetWidth(150);
  TTextEditDropLog drops;
  e->SetOnDragOver(TDragOverEvent(&drops, &TTextEditDropLog::DragOver));
  e->SetOnDragDrop(TDragDropEvent(&drops, &TTextEditDropLog::DragDrop));
  auto* source = new TPanel(Form.get());
  source->SetParent(Form.get());
  source->SetBounds(10, 10, 60, 30);
  Form->Show();
  Run();
  TControl* inner = Inner(e);
  ASSERT_GT(inner->GetLeft(), 0);
  const TPoint start = source->ClientToScreen(TPoint{10, 10});
  orv::headless::MouseMove(start.X, start.Y);
  Run();
  orv::headless::MouseDown();
  Run();
  source->BeginDrag(true);
  const TPoint over = inner->ClientToScreen(TPoint{20, 5});
  orv::headless::MouseMove(over.X, over.Y);
  Run();
  ASSERT_FALSE(drops.Overs.empty());
  EXPECT_EQ(drops.Overs.back(), (TPoint{inner->GetLeft() + 20, inner->GetTop() + 5}));
  orv::headless::MouseUp();
  Run();
  ASSERT_EQ(drops.Drops.size(), 1u);
  EXPECT_EQ(drops.Drops[0], (TPoint{inner->GetLeft() + 20, inner->GetTop() + 5}));
}

namespace {

TdxProductResourceStrings* EditTextsGroup(const char* name) {
  TdxResourceStringsRepository* repository = GetResourceStringsRepository();
  const Integer index = repository->GetProductIndexByName(name);
  return index < 0 ? nullptr : repository->GetProduct(index);
}

}  // namespace

// Once the editors are in use, both of their text groups stand in the repository, each once and
// whole; a tool that finds a text there by its identifier and replaces it changes what the
// editors read.
TEST(cxEditTexts, BothGroupsAreRegisteredOnceAndTheirTextsReplaceable) {
  Owned<TcxTextEditProperties> properties(new TcxTextEditProperties(nullptr));
  const struct {
    const char* group;
    Integer count;
    const char* identifier;
    PResStringRec rec;
  } groups[] = {
      {orv::kEditConstsProductName, 103, "cxSEditButtonCancel", &cxSEditButtonCancel},
      {kExtEditConstsProductName, 41, "cxSCheckControlIncorrectItemCount", &cxSCheckControlIncorrectItemCount},
  };
  TdxResourceStringsRepository* repository = GetResourceStringsRepository();
  for (const auto& g : groups) {
    SCOPED_TRACE(g.group);
    TdxProductResourceStrings* group = EditTextsGroup(g.group);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->GetResourceStringCount(), g.count);
    Integer registrations = 0;
    for (Integer i = 0; i < repository->GetProductCount(); ++i)
      if (repository->GetProduct(i)->GetName() == g.group) ++registrations;
    EXPECT_EQ(registrations, 1);
    const Integer at = group->IndexOfResourceString(g.identifier);
    ASSERT_GE(at, 0);
    PResStringRec found = group->GetResourceStringRec(at);
    ASSERT_EQ(found, g.rec);
    const AnsiString original = LoadResString(found);
    cxSetResourceString(found, "Отмена"_a);
    EXPECT_EQ(GetLocalizedResourceString(g.rec), "Отмена"_a);
    cxSetResourceString(found, original);
  }
  EXPECT_NE(std::string(orv::kEditConstsProductName), kExtEditConstsProductName);
}

// The editors put their mouse-wheel cursor among the screen's cursors: the program's own
// "CXEDIT_MOUSEWHEEL" picture, which stands in as the four-way arrow when the program brings none.
TEST(cxEditFramework, TheMouseWheelCursorIsAScreenCursor) {
  Owned<TcxTextEditProperties> properties(new TcxTextEditProperties(nullptr));
  HCURSOR cursor = Screen->GetCursors(crcxEditMouseWheel);
  ASSERT_NE(cursor, nullptr);
  EXPECT_EQ(cursor, LoadCursor(GetModuleHandle(nullptr), "CXEDIT_MOUSEWHEEL"));
  EXPECT_EQ(orv::GetSystemCursorId(cursor), orv::GetSystemCursorId(LoadCursor(nullptr, IDC_SIZEALL)));
  EXPECT_NE(cursor, Screen->GetCursors(crDefault));
}

namespace {

// Validation that puts its own text in place of the typed one and refuses it.
class TRewritingValidator : public TObject {
 public:
  void Validate(TObject*, Variant& displayValue, AnsiString& errorText, Boolean& error) {
    displayValue = Variant(AnsiString("rewritten"));
    errorText = "refused";
    error = true;
  }
};

}  // namespace

// A refused validation raises out of the step that validates (Enter, or leaving the editor) while
// the editor holds back its change events. The change the validation made (its rewritten text) is
// still told, and the editor tells the next typed change too: its change events are not left held.
TEST_F(TextEditTest, ARefusedValidationStillTellsItsChangeAndLeavesTheChangeEventsWorking) {
  struct Case {
    const char* name;
    bool leave;
  };
  for (const Case& c : {Case{"Enter", false}, Case{"leaving", true}}) {
    SCOPED_TRACE(c.name);
    Log.Changes = 0;
    std::vector<AnsiString> errors;
    orv::SetMessageBoxHandler([&](HWND, const AnsiString& text, const AnsiString&, UINT) {
      errors.push_back(text);
      return IDOK;
    });
    TcxTextEdit* e = Add();
    TcxTextEdit* other = Add(10, 60);
    TRewritingValidator validator;
    e->GetProperties()->SetValidateOnEnter(true);
    e->GetProperties()->SetOnValidate(TcxEditValidateEvent(&validator, &TRewritingValidator::Validate));
    ShowAndFocus(e);
    Type("ab");
    ASSERT_EQ(Log.Changes, 2);
    if (c.leave) {
      other->SetFocus();
      Run();
    } else {
      Press(VK_RETURN);
    }
    EXPECT_EQ(errors, std::vector<AnsiString>{"refused."});
    EXPECT_EQ(e->GetText(), "rewritten");
    EXPECT_EQ(Log.Changes, 3) << "the rewritten text is a change";
    e->GetProperties()->SetOnValidate(TcxEditValidateEvent());
    e->SetFocus();
    Run();
    Type("x");
    EXPECT_EQ(Log.Changes, 4) << "the typed change after the refusal";
    e->Free();
    other->Free();
    orv::SetMessageBoxHandler(nullptr);
  }
}

namespace {

// Validation that refuses every text but "Омск".
class TTownValidator : public TObject {
 public:
  void Validate(TObject*, Variant& displayValue, AnsiString& errorText, Boolean& error) {
    if (VarToStr(displayValue) == "Омск"_a) return;
    errorText = "Not a town";
    error = true;
  }
};

}  // namespace

// A refused value keeps the editor focused with its text selected, whether the user pressed
// Enter, Tab or clicked another editor, and whether the error comes as a box window the user
// closes with Enter or is answered without one: the user types the correction over the selection
// and leaves with Tab.
TEST_F(TextEditTest, ARefusedValueKeepsTheFocusAndItsTextForTheCorrection) {
  enum TLeave { lvEnter, lvTab, lvClick };
  for (bool boxWindow : {true, false}) {
    for (TLeave leave : {lvEnter, lvTab, lvClick}) {
      SCOPED_TRACE(std::string(boxWindow ? "box window, " : "answered box, ") +
                   (leave == lvEnter ? "Enter" : leave == lvTab ? "Tab" : "click"));
      int errors = 0;
      if (boxWindow) {
        orv::headless::SetIdleHandler([&] {
          HWND box = GetActiveWindow();
          if (!box || box == Form->GetHandle()) return false;
          ++errors;
          orv::headless::PressKey(VK_RETURN);
          return true;
        });
      } else {
        orv::SetMessageBoxHandler([&](HWND, const AnsiString&, const AnsiString&, UINT) {
          ++errors;
          return IDOK;
        });
      }
      TcxTextEdit* e = Add();
      TcxTextEdit* other = Add(10, 60);
      TTownValidator validator;
      e->GetProperties()->SetValidateOnEnter(true);
      e->GetProperties()->SetOnValidate(TcxEditValidateEvent(&validator, &TTownValidator::Validate));
      ShowAndFocus(e);
      Type("Омкс"_a);
      if (leave == lvEnter) Press(VK_RETURN);
      if (leave == lvTab) Press(VK_TAB);
      if (leave == lvClick) {
        const TPoint p = other->ClientToScreen(TPoint{5, 5});
        orv::headless::MouseMove(p.X, p.Y);
        orv::headless::Click(p.X, p.Y);
        Run();
      }
      EXPECT_EQ(errors, 1);
      EXPECT_EQ(GetFocus(), Inner(e)->GetHandle());
      EXPECT_EQ(e->GetText(), "Омкс"_a);
      EXPECT_EQ(Inner(e)->GetSelText(), "Омкс"_a);
      // Leaving again without a correction is refused again.
      Press(VK_TAB);
      EXPECT_EQ(errors, 2);
      EXPECT_EQ(GetFocus(), Inner(e)->GetHandle());

      Type("Омск"_a);
      Press(VK_TAB);
      EXPECT_EQ(errors, 2);
      EXPECT_EQ(GetFocus(), Inner(other)->GetHandle());
      EXPECT_EQ(e->GetText(), "Омск"_a);
      orv::headless::SetIdleHandler(nullptr);
      orv::SetMessageBoxHandler(nullptr);
      e->Free();
      other->Free();
    }
  }
}

namespace {

// The text properties with nothing changed but their class: the texts are made the general way.
class TTextPropertiesOfAnotherClass : public TcxTextEditProperties {
  ORV_CLASS(TTextPropertiesOfAnotherClass, TcxTextEditProperties)
 public:
  explicit TTextPropertiesOfAnotherClass(TPersistent* owner) : TcxTextEditProperties(owner) {}
};

// The text shown for a value and the text drawn for it in place (a grid cell's).
void ShownAndDrawnTexts(TcxCustomTextEditProperties* properties, const Variant& value, AnsiString& shown,
                        AnsiString& drawn) {
  Owned<TcxEditStyle> style(new TcxEditStyle(nullptr, false));
  Owned<TcxCustomEditViewData> viewData(properties->CreateViewData(style.get(), true));
  properties->EditValueToDisplayText(value, shown);
  viewData->GetTextForValue(value, drawn);
}

// Tab moves the focus on, Shift+Tab back; with Ctrl held it stays in the editor.
TEST_F(TextEditTest, TabMovesTheFocusUnlessCtrlIsHeld) {
  TcxTextEdit* first = Add(10, 10);
  TcxTextEdit* second = Add(10, 40);
  ShowAndFocus(first);
  Press(VK_TAB, false, true);
  EXPECT_TRUE(first->Focused()) << "Ctrl+Tab";
  Press(VK_TAB);
  EXPECT_TRUE(second->Focused()) << "Tab";
  Press(VK_TAB, true);
  EXPECT_TRUE(first->Focused()) << "Shift+Tab";
}

// An editor made lower than its font needs keeps its whole frame: the edit window, one text row
// high, shows only inside the client area and leaves the frame's bottom line to the editor.
TEST_F(TextEditTest, AnEditorLowerThanItsTextKeepsItsBottomFrameLine) {
  struct Case {
    Integer FontSize;
    Integer Height;
  };
  for (const Case c : {Case{8, 14}, Case{16, 16}}) {
    TcxTextEdit* e = Add();
    e->SetAutoSize(false);
    e->GetStyle()->SetBorderStyle(cbsSingle);
    e->GetStyle()->GetFont()->SetSize(c.FontSize);
    e->SetBounds(10, 10, 100, c.Height);
    e->SetText("Wg");
    Form->Show();
    Run();
    const TRect client = e->GetViewInfo()->ClientRect;
    ASSERT_GT(Inner(e)->GetBoundsRect().Bottom, client.Bottom) << "the text row is higher than the client area";
    const orv::TSurface shot = orv::headless::CaptureWindow(e->GetHandle());
    const Integer x = e->GetWidth() / 2;
    const std::uint32_t top = shot.Pixel(x, client.Top - 1) & 0xFFFFFF;
    EXPECT_NE(top, shot.Pixel(x, client.Top) & 0xFFFFFF) << "font " << c.FontSize << ": a frame line above";
    EXPECT_EQ(shot.Pixel(x, client.Bottom) & 0xFFFFFF, top) << "font " << c.FontSize << ": the frame line below";
    e->Free();
  }
}

}  // namespace

// The password character travels in form descriptions as a quoted character, as the design
// tools write it; a description holding its character code still loads.
TEST_F(TextEditTest, ThePasswordCharacterIsReadAndWrittenAsACharacterInFormDescriptions) {
  struct TCase {
    const char* Written;
    char Expected;
  };
  for (const TCase& c : {TCase{"'*'", '*'}, TCase{"'#'", '#'}, TCase{"#37", '%'}, TCase{"35", '#'}}) {
    SCOPED_TRACE(c.Written);
    Owned<TForm> form(new TForm(nullptr));
    orv::ReadComponentFromText(form.get(), std::string("object PasswordForm: TForm\n"
                                                       "  object Edit1: TcxTextEdit\n"
                                                       "    Properties.EchoMode = eemPassword\n"
                                                       "    Properties.PasswordChar = ") +
                                               c.Written + "\n  end\nend\n");
    auto* e = dynamic_cast<TcxTextEdit*>(form->FindComponent("Edit1"));
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->GetProperties()->GetPasswordChar(), c.Expected);
    EXPECT_EQ(e->GetInnerTextEdit()->GetPasswordChar(), c.Expected);
  }
  TcxTextEdit* e = Add();
  e->SetName("Secret");
  e->GetProperties()->SetEchoMode(eemPassword);
  const auto written = [&] { return orv::WriteComponentToText(Form.get()); };
  EXPECT_EQ(written().find("PasswordChar"), std::string::npos) << "the default is not written";
  e->GetProperties()->SetPasswordChar('#');
  const std::string text = written();
  EXPECT_NE(text.find("    Properties.PasswordChar = '#'\n"), std::string::npos) << text;
  Owned<TForm> copy(new TForm(nullptr));
  orv::ReadComponentFromText(copy.get(), text);
  auto* read = dynamic_cast<TcxTextEdit*>(copy->FindComponent("Secret"));
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->GetProperties()->GetPasswordChar(), '#');
  // Two characters are no password character.
  Owned<TForm> bad(new TForm(nullptr));
  EXPECT_THROW(orv::ReadComponentFromText(bad.get(), "object BadForm: TForm\n"
                                                     "  object Edit1: TcxTextEdit\n"
                                                     "    Properties.PasswordChar = '**'\n"
                                                     "  end\nend\n"),
               Exception);
}

// A text editor shows and draws a value in its character case and echo: strings, the empty
// string, a number and no value, for the text properties themselves, for a class derived from
// them, and for a list that refuses strings it does not hold.
TEST(TextEditValueTextsTest, ValuesShowAndDrawInThePropertiesCharacterCaseAndEcho) {
  struct TCase {
    TEditCharCase CharCase;
    TcxEditEchoMode Echo;
    int Value;  // 0 "Тверь", 1 "", 2 the number 42, 3 no value
    const char* Expected;
  };
  const TCase cases[] = {
      {ecNormal, eemNormal, 0, "Тверь"},     {ecUpperCase, eemNormal, 0, "ТВЕРЬ"},
      {ecLowerCase, eemNormal, 0, "тверь"},  {ecNormal, eemPassword, 0, "*****"},
      {ecUpperCase, eemNormal, 1, ""},       {ecNormal, eemNormal, 2, "42"},
      {ecNormal, eemPassword, 2, "**"},      {ecUpperCase, eemNormal, 3, ""},
  };
  for (const TCase& c : cases) {
    const Variant value = c.Value == 0   ? Variant(AnsiString("Тверь"_a))
                          : c.Value == 1 ? Variant(AnsiString())
                          : c.Value == 2 ? Variant(Integer(42))
                                         : Null();
    Owned<TcxTextEditProperties> plain(new TcxTextEditProperties(nullptr));
    Owned<TTextPropertiesOfAnotherClass> derived(new TTextPropertiesOfAnotherClass(nullptr));
    Owned<TFixedListProperties> list(new TFixedListProperties(nullptr));
    list->GetLookupItems()->SetText("Берн\r\nЦюрих"_a);
    for (TcxCustomTextEditProperties* properties :
         {static_cast<TcxCustomTextEditProperties*>(plain.get()), static_cast<TcxCustomTextEditProperties*>(derived.get()),
          static_cast<TcxCustomTextEditProperties*>(list.get())}) {
      SCOPED_TRACE(std::string(properties->ClassName().c_str()) + " case " + std::to_string(&c - cases));
      properties->SetCharCase(c.CharCase);
      properties->SetEchoMode(c.Echo);
      AnsiString shown, drawn;
      ShownAndDrawnTexts(properties, value, shown, drawn);
      EXPECT_EQ(shown, orv::Utf8ToAnsi(c.Expected));
      EXPECT_EQ(drawn, orv::Utf8ToAnsi(c.Expected));
    }
  }
}

namespace {

class TTextRepositoryItem : public TcxEditRepositoryItem {
  ORV_CLASS(TTextRepositoryItem, TcxEditRepositoryItem)
 public:
  explicit TTextRepositoryItem(TComponent* owner) : TcxEditRepositoryItem(owner) {}
  TcxCustomEditPropertiesClass GetPropertiesClass() override { return TcxTextEditProperties::StaticClass(); }
};

// Once the repository item it used is freed, the editor answers to its own properties again:
// settings made on them afterwards show at once, as they do on an editor that never had an item.
TEST_F(TextEditTest, AnEditorWhoseRepositoryItemIsFreedFollowsItsOwnPropertiesAgain) {
  TcxTextEdit* e = Add();
  auto* item = new TTextRepositoryItem(Form.get());
  e->SetRepositoryItem(item);
  ShowAndFocus(e);
  item->Free();
  ASSERT_EQ(e->GetRepositoryItem(), nullptr);
  e->GetProperties()->SetReadOnly(true);
  EXPECT_TRUE(Inner(e)->GetReadOnly());
  Type("Omsk");
  EXPECT_EQ(e->GetText(), ""_a);
  e->GetProperties()->GetButtons()->Add();
  EXPECT_EQ(e->GetEditViewInfo()->GetButtonCount(), 1);
  // A setting taken back lets the user type again.
  e->GetProperties()->SetReadOnly(false);
  EXPECT_FALSE(Inner(e)->GetReadOnly());
  Type("Omsk");
  EXPECT_EQ(e->GetText(), "Omsk"_a);
}

}  // namespace

namespace {

class TEditButtonClicks : public TObject {
 public:
  void Click(TObject*, Integer index) { Clicks.push_back(index); }
  std::vector<Integer> Clicks;
};

// A disabled edit button cannot be clicked from the keyboard either: neither Ctrl+Enter on a
// default button nor the accelerator of a text button clicks it while it is disabled.
TEST_F(TextEditTest, KeysClickOnlyEnabledEditButtons) {
  TcxTextEdit* e = Add();
  TEditButtonClicks clicks;
  e->GetProperties()->SetOnButtonClick(TcxEditButtonClickEvent(&clicks, &TEditButtonClicks::Click));
  TcxEditButton* button = e->GetProperties()->GetButtons()->Add();
  button->SetKind(bkText);
  button->SetCaption("&Go");
  button->SetDefault(true);
  button->SetEnabled(false);
  ShowAndFocus(e);
  Press(VK_RETURN, false, true);
  orv::headless::PressKey('G', false, false, true);
  Run();
  EXPECT_TRUE(clicks.Clicks.empty());
  // Enabled, both keys click it.
  button->SetEnabled(true);
  Run();
  Press(VK_RETURN, false, true);
  orv::headless::PressKey('G', false, false, true);
  Run();
  EXPECT_EQ(clicks.Clicks, (std::vector<Integer>{0, 0}));
}

}  // namespace

namespace {

// The accelerator of a text button does nothing while its editor is disabled, as a click on it
// does nothing.
TEST_F(TextEditTest, TheAcceleratorOfATextButtonDoesNothingWhileItsEditorIsDisabled) {
  // Disabled by itself, or with the panel it lies on, which takes the input from all it holds.
  auto* panel = new TPanel(Form.get());
  panel->SetParent(Form.get());
  panel->SetBounds(10, 10, 200, 40);
  auto* e = new TcxTextEdit(Form.get());
  e->SetParent(panel);
  TcxTextEdit* other = Add(10, 60);
  TEditButtonClicks clicks;
  e->GetProperties()->SetOnButtonClick(TcxEditButtonClickEvent(&clicks, &TEditButtonClicks::Click));
  TcxEditButton* button = e->GetProperties()->GetButtons()->Add();
  button->SetKind(bkText);
  button->SetCaption("&Go");
  ShowAndFocus(other);
  const auto pressAccelerator = [] {
    orv::headless::PressKey('G', false, false, true);
    Run();
  };
  e->SetEnabled(false);
  Run();
  pressAccelerator();
  EXPECT_TRUE(clicks.Clicks.empty());
  e->SetEnabled(true);
  panel->SetEnabled(false);
  Run();
  pressAccelerator();
  EXPECT_TRUE(clicks.Clicks.empty());
  panel->SetEnabled(true);
  Run();
  pressAccelerator();
  EXPECT_EQ(clicks.Clicks, (std::vector<Integer>{0}));
}

}  // namespace

namespace {

// Nor while the editor is hidden, by itself or with the panel it lies on.
TEST_F(TextEditTest, TheAcceleratorOfATextButtonDoesNothingWhileItsEditorIsHidden) {
  auto* panel = new TPanel(Form.get());
  panel->SetParent(Form.get());
  panel->SetBounds(10, 10, 200, 40);
  auto* e = new TcxTextEdit(Form.get());
  e->SetParent(panel);
  TcxTextEdit* other = Add(10, 60);
  TEditButtonClicks clicks;
  e->GetProperties()->SetOnButtonClick(TcxEditButtonClickEvent(&clicks, &TEditButtonClicks::Click));
  TcxEditButton* button = e->GetProperties()->GetButtons()->Add();
  button->SetKind(bkText);
  button->SetCaption("&Go");
  ShowAndFocus(other);
  const auto pressAccelerator = [] {
    orv::headless::PressKey('G', false, false, true);
    Run();
  };
  e->SetVisible(false);
  Run();
  pressAccelerator();
  e->SetVisible(true);
  panel->SetVisible(false);
  Run();
  pressAccelerator();
  EXPECT_TRUE(clicks.Clicks.empty());
  panel->SetVisible(true);
  Run();
  pressAccelerator();
  EXPECT_EQ(clicks.Clicks, (std::vector<Integer>{0}));
}

}  // namespace

// An auto-sized editor holds one row of text: a text wider than the box scrolls inside it and
// does not make the box taller, neither while typed nor when the focus leaves it.
TEST_F(TextEditTest, AnAutoSizedEditorStaysOneRowHighForATextWiderThanTheBox) {
  auto* other = new TEdit(Form.get());
  other->SetParent(Form.get());
  other->SetBounds(150, 10, 60, 21);
  TcxTextEdit* e = Add();
  e->SetWidth(57);
  ShowAndFocus(e);
  ASSERT_TRUE(e->GetAutoSize());
  const Integer oneRow = e->GetHeight();
  Type("1234567 1234567");
  EXPECT_EQ(e->GetHeight(), oneRow);
  Press(VK_TAB);
  ASSERT_TRUE(other->Focused());
  EXPECT_EQ(e->GetText(), "1234567 1234567");
  EXPECT_EQ(e->GetHeight(), oneRow) << "leaving the editor keeps its one row";
  e->SetText("12345678901234567890");
  Run();
  EXPECT_EQ(e->GetHeight(), oneRow) << "a text the program sets keeps it too";
}

// The value a program gives the editor that has the focus since the form was shown is the one
// Escape returns to after the user's typing; without the user's typing Escape changes nothing.
TEST_F(TextEditTest, EscapeGivesBackTheValueTheProgramSetWhileFocused) {
  TcxTextEdit* e = Add();
  Form->Show();
  Run();
  ASSERT_TRUE(e->Focused());
  e->SetEditValue(Variant(AnsiString("Paris")));
  Run();
  Press(VK_ESCAPE);
  EXPECT_EQ(e->GetText(), "Paris") << "nothing typed";
  Press(VK_END);
  Type("ville");
  ASSERT_EQ(e->GetText(), "Parisville");
  Press(VK_ESCAPE);
  EXPECT_EQ(e->GetText(), "Paris");
  EXPECT_EQ(VarToStr(e->GetEditValueProperty()), "Paris");
  EXPECT_FALSE(e->GetModifiedAfterEnter());
}

// A text the program gives the focused editor through its Text is the one Escape returns to after
// the user's typing, as a value it sets is.
TEST_F(TextEditTest, EscapeGivesBackTheTextTheProgramSetWhileFocused) {
  TcxTextEdit* e = Add();
  e->SetEditValue(Variant(AnsiString("Lyon")));
  Form->Show();
  Run();
  ASSERT_TRUE(e->Focused());
  e->SetTextProperty("Paris");
  Run();
  Press(VK_END);
  Type("ville");
  ASSERT_EQ(e->GetText(), "Parisville");
  Press(VK_ESCAPE);
  EXPECT_EQ(e->GetText(), "Paris");
  EXPECT_EQ(VarToStr(e->GetEditValueProperty()), "Paris");
  EXPECT_FALSE(e->GetModifiedAfterEnter());
}

namespace {

class TCountingValidator : public TObject {
 public:
  void Validate(TObject*, Variant& value, TCaption&, Boolean& error) {
    Seen.push_back(VarToStr(value));
    error = Refuse;
  }
  std::vector<AnsiString> Seen;
  bool Refuse = false;
};

}  // namespace

// The program making a focused editor read-only keeps what the user typed before: the typed text
// becomes the editor's value there and then, and leaving the editor shows it, not the older value.
// Text its validation refuses gives way to the value at once, without a message.
TEST_F(TextEditTest, TextTypedBeforeTheEditorTurnsReadOnlyBecomesItsValue) {
  {
    int messages = 0;
    orv::SetMessageBoxHandler([&](HWND, const AnsiString&, const AnsiString&, UINT) {
      ++messages;
      return IDOK;
    });
    TcxTextEdit* e = Add();
    TCountingValidator validator;
    validator.Refuse = true;
    e->GetProperties()->SetOnValidate(TcxEditValidateEvent(&validator, &TCountingValidator::Validate));
    e->SetEditValueProperty(Variant(AnsiString("Oslo")));
    ShowAndFocus(e);
    Type("Bergen");
    e->GetProperties()->SetReadOnly(true);
    Run();
    EXPECT_EQ(validator.Seen, std::vector<AnsiString>{"Bergen"});
    EXPECT_EQ(e->GetText(), "Oslo");
    EXPECT_EQ(VarToStr(e->GetEditValueProperty()), "Oslo");
    EXPECT_FALSE(e->GetModifiedAfterEnter());
    EXPECT_EQ(messages, 0);
    e->Free();
    orv::SetMessageBoxHandler(nullptr);
  }
  for (bool validating : {false, true}) {
    SCOPED_TRACE(validating ? "with an OnValidate handler" : "without a handler");
    TcxTextEdit* e = Add();
    TcxTextEdit* other = Add(10, 60);
    TCountingValidator validator;
    if (validating)
      e->GetProperties()->SetOnValidate(TcxEditValidateEvent(&validator, &TCountingValidator::Validate));
    e->SetEditValueProperty(Variant(AnsiString("Oslo")));
    ShowAndFocus(e);
    Type("Bergen");
    ASSERT_EQ(e->GetText(), "Bergen");
    e->GetProperties()->SetReadOnly(true);
    Run();
    EXPECT_EQ(e->GetText(), "Bergen");
    EXPECT_EQ(VarToStr(e->GetEditValueProperty()), "Bergen");
    EXPECT_FALSE(e->GetModifiedAfterEnter());
    EXPECT_TRUE(e->GetModified());
    Type("x");
    EXPECT_EQ(e->GetText(), "Bergen") << "the read-only editor takes no more typing";
    other->SetFocus();
    Run();
    EXPECT_EQ(e->GetText(), "Bergen");
    EXPECT_EQ(VarToStr(e->GetEditValueProperty()), "Bergen");
    if (validating) {
      EXPECT_EQ(validator.Seen, std::vector<AnsiString>{"Bergen"});
    }
    e->Free();
    other->Free();
  }
}

// A validation runs once per change: Enter validates the typing, a second Enter or leaving
// without a further change has nothing new to check, and the next typed character is checked
// again on leaving.
TEST_F(TextEditTest, ValidationRunsAgainAfterEachChangeOnly) {
  TcxTextEdit* e = Add();
  TcxTextEdit* other = Add(10, 60);
  TCountingValidator validator;
  e->GetProperties()->SetValidateOnEnter(true);
  e->GetProperties()->SetOnValidate(TcxEditValidateEvent(&validator, &TCountingValidator::Validate));
  ShowAndFocus(e);
  Type("Oslo");
  Press(VK_RETURN);
  Press(VK_RETURN);
  EXPECT_EQ(validator.Seen, std::vector<AnsiString>{"Oslo"});
  Type("x");
  other->SetFocus();
  Run();
  EXPECT_EQ(validator.Seen, (std::vector<AnsiString>{"Oslo", "Oslox"}));
  EXPECT_EQ(VarToStr(e->GetEditValueProperty()), "Oslox");
  e->SetFocus();
  Run();
  other->SetFocus();
  Run();
  EXPECT_EQ(validator.Seen.size(), 2u) << "a visit without a change validates nothing";
  e->Free();
  other->Free();
}

// A change of the properties while the user types leaves the typed text in place, and one after
// Enter validated the text has it validated again when the editor is left.
TEST_F(TextEditTest, APropertiesChangeKeepsTheTypingAndHasItValidatedAgain) {
  TcxTextEdit* e = Add();
  TcxTextEdit* other = Add(10, 60);
  TCountingValidator validator;
  e->GetProperties()->SetValidateOnEnter(true);
  e->GetProperties()->SetOnValidate(TcxEditValidateEvent(&validator, &TCountingValidator::Validate));
  e->SetEditValueProperty(Variant(AnsiString("Oslo")));
  ShowAndFocus(e);
  Type("Bergen");
  e->GetProperties()->GetAlignment()->SetHorz(taRightJustify);
  Run();
  EXPECT_EQ(e->GetText(), "Bergen");
  Press(VK_RETURN);
  e->GetProperties()->SetMaxLength(20);
  Run();
  other->SetFocus();
  Run();
  EXPECT_EQ(e->GetText(), "Bergen");
  EXPECT_EQ(VarToStr(e->GetEditValueProperty()), "Bergen");
  EXPECT_EQ(validator.Seen, (std::vector<AnsiString>{"Bergen", "Bergen"}));
  EXPECT_TRUE(e->GetModified());
  EXPECT_FALSE(e->GetModifiedAfterEnter());
  e->Free();
  other->Free();
}
