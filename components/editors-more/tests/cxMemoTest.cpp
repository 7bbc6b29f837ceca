// The memo editor: Enter, Ctrl+Enter and Tab by the memo's rules, the caret moving across
// wrapped lines, word wrap switched on a live window, the editor's own scroll bars, the one-line
// display form, pasted line breaks and MaxLength, the height of VisibleLineCount lines, and a
// text round-tripping through a dataset memo field; Esc reaching the form, keys passed on to an
// in-place host, composed input, and lines read from a form description.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "components/editors-more/cxEditDBRegisteredRepositoryItems.h"
#include "components/editors-more/cxEditRepositoryItems.h"
#include "components/editors-more/cxMemo.h"
#include "components/editors-more/tests/EditorsMoreFixture.h"
#include "components/foundation/cxGraphics.h"
#include "components/foundation/cxScrollBar.h"
#include "memdata/RxMemDS.h"
#include "platform/controls/Clipbrd.h"
#include "platform/controls/UserControls.h"
#include "platform/controls/StdCtrls.h"
#include "platform/dataset/Fields.h"
#include "platform/drawing/Gdi.h"
#include "platform/forms/Filer.h"
#include "platform/windowing/Messages.h"

using namespace edmore_test;

namespace {

class MemoTest : public FormTest {
 protected:
  TcxMemo* AddMemo(Integer width = 185) {
    auto* m = new TcxMemo(Form.get());
    m->SetParent(Form.get());
    m->SetBounds(10, 10, width, 89);
    return m;
  }
  static void Focus(TcxMemo* m) {
    m->SetFocus();
    Run();
  }
  static void Type(const char* text) {
    orv::headless::TypeText(text);
    Run();
  }
  static void Press(int key, bool shift = false, bool ctrl = false) {
    orv::headless::PressKey(key, shift, ctrl);
    Run();
  }
  static AnsiString Value(TcxMemo* m) {
    Variant v;
    m->GetEditValue(v);
    return VarToStr(v);
  }
};

}  // namespace

TEST_F(MemoTest, EnterAndTabFollowTheMemoRules) {
  TcxMemo* m = AddMemo();
  Show();
  struct Case {
    bool wantReturns;
    bool wantTabs;
    bool ctrl;
    int key;
    const char* text;
  };
  const Case cases[] = {
      {true, false, false, VK_RETURN, "ab\r\ncd"},  // Enter breaks the line
      {false, false, false, VK_RETURN, "abcd"},     // not without WantReturns
      {false, false, true, VK_RETURN, "ab\r\ncd"},  // but Ctrl+Enter does
      {true, true, false, VK_TAB, "ab\tcd"},        // Tab is typed with WantTabs
      {true, false, false, VK_TAB, "abcd"},
  };
  for (const Case& c : cases) {
    m->GetProperties()->SetWantReturns(c.wantReturns);
    m->GetProperties()->SetWantTabs(c.wantTabs);
    m->SetEditValue(Variant(AnsiString()));
    Focus(m);
    Type("ab");
    Press(c.key, false, c.ctrl);
    if (!m->Focused()) Focus(m);
    m->SetSelection(Integer(m->GetText().size()), 0);
    Type("cd");
    EXPECT_EQ(m->GetText(), AnsiString(c.text)) << c.key << " returns " << c.wantReturns << " tabs " << c.wantTabs
                                                 << " ctrl " << c.ctrl;
  }
}

TEST_F(MemoTest, CaretMovesAcrossWrappedLines) {
  TcxMemo* m = AddMemo(90);
  Show();
  m->SetEditValue(Variant(AnsiString("one two three four five six seven eight")));
  Focus(m);
  TcxCustomInnerMemo* inner = m->GetInnerMemo();
  ASSERT_NE(inner, nullptr);
  const Integer wrapped = m->GetLines()->GetCount();
  EXPECT_GT(wrapped, 1) << "the long line wraps";
  inner->SetCaretPos(TPoint{1, 0});
  Press(VK_DOWN);
  EXPECT_EQ(inner->GetCaretPos().Y, 1) << "Down goes to the next wrapped line";
  Press(VK_END);
  Press(VK_RIGHT);
  EXPECT_EQ(inner->GetCaretPos().Y, 2) << "Right at a wrapped line's end goes on into the next";
  Press(VK_UP);
  EXPECT_EQ(inner->GetCaretPos().Y, 1);
  // The inner edit fills the text area, and a click puts the caret on the line under the mouse.
  EXPECT_GT(inner->GetHeight(), 3 * inner->GetFont()->GetHeight() / 2) << "room for several lines";
  const TPoint first = inner->ClientToScreen(TPoint{8, 4});
  orv::headless::AdvanceTime(1000);
  orv::headless::Click(first.X, first.Y);
  Run();
  EXPECT_EQ(inner->GetCaretPos().Y, 0);
  // Without word wrap the text is one line.
  m->GetProperties()->SetWordWrap(false);
  EXPECT_EQ(m->GetLines()->GetCount(), 1);
  EXPECT_EQ(Value(m), "one two three four five six seven eight") << "the value has no wrap breaks";
}

TEST_F(MemoTest, WordWrapChangesInPlaceKeepingTheWindowAndCaret) {
  TcxMemo* m = AddMemo(90);
  Show();
  m->SetEditValue(Variant(AnsiString("one two three four five six seven eight")));
  Focus(m);
  TcxCustomInnerMemo* inner = m->GetInnerMemo();
  ASSERT_NE(inner, nullptr);
  const HWND window = inner->GetHandle();
  m->SetSelection(36, 0);  // inside "eight", on the last wrapped line
  const Integer wrapped = m->GetLines()->GetCount();
  ASSERT_GT(wrapped, 1);
  struct Case {
    Boolean wrap;
    bool oneLine;
  };
  const Case cases[] = {{false, true}, {true, false}, {false, true}};
  for (const Case& c : cases) {
    m->GetProperties()->SetWordWrap(c.wrap);
    Run();
    EXPECT_EQ(inner->GetHandle(), window) << "the window is kept";
    EXPECT_EQ(m->GetLines()->GetCount(), c.oneLine ? 1 : wrapped) << "wrap " << c.wrap;
    EXPECT_TRUE(inner->Focused());
    EXPECT_EQ(inner->GetCaretPos().Y, c.oneLine ? 0 : wrapped - 1) << "wrap " << c.wrap;
    EXPECT_EQ(inner->GetSelStart(), 36);
    EXPECT_EQ(m->GetText(), "one two three four five six seven eight");
  }
}

TEST_F(MemoTest, OneLineDisplayTextIsTheFirstLineCutTo250) {
  Owned<TcxMemoProperties> p(new TcxMemoProperties(nullptr));
  AnsiString text;
  p->EditValueToDisplayText(Variant(AnsiString("first\r\nsecond")), text);
  EXPECT_EQ(text, "first");
  p->EditValueToDisplayText(Variant(AnsiString(300, 'x')), text);
  EXPECT_EQ(text.size(), 250u);
  p->SetVisibleLineCount(-3);
  EXPECT_EQ(p->GetVisibleLineCount(), 0);
}

TEST_F(MemoTest, PastedBreaksAreNormalisedAndMaxLengthCuts) {
  TcxMemo* m = AddMemo();
  Show();
  Focus(m);
  Clipboard()->SetAsText(AnsiString("a\n\rb"));
  m->PasteFromClipboard();
  Run();
  EXPECT_EQ(m->GetText(), "a\r\n\r\nb");

  m->SetEditValue(Variant(AnsiString("12345")));
  m->GetProperties()->SetMaxLength(10);
  Focus(m);
  m->SetSelection(5, 0);
  Clipboard()->SetAsText(AnsiString("abcdefgh"));
  m->PasteFromClipboard();
  Run();
  EXPECT_EQ(m->GetText(), "12345abcde");
}

// A line break is two characters: where MaxLength leaves room for one, neither a typed Enter
// nor a pasted break leaves half of one (a bare CR) in the text.
TEST_F(MemoTest, MaxLengthNeverLeavesHalfALineBreak) {
  TcxMemo* m = AddMemo();
  TcxMemo* other = AddMemo();
  other->SetTop(110);
  m->GetLines()->Clear();
  m->GetProperties()->SetMaxLength(6);
  Show();
  Focus(m);
  Type("123456");
  Press(VK_LEFT, true);
  Press(VK_RETURN);
  EXPECT_EQ(m->GetText(), "123456") << "no room for a line break in place of the selected 6";
  Press(VK_BACK);
  Press(VK_RETURN);
  EXPECT_EQ(m->GetText(), "12345") << "no room for a line break";
  Clipboard()->SetAsText(AnsiString("\r\nb"));
  Press('V', false, true);
  EXPECT_EQ(m->GetText(), "12345");
  m->GetProperties()->SetMaxLength(7);
  Clipboard()->SetAsText(AnsiString("a\r\nb"));
  Press('V', false, true);
  EXPECT_EQ(m->GetText(), "12345a");
  Focus(other);
  EXPECT_EQ(Value(m), "12345a");
}

TEST_F(MemoTest, VisibleLineCountFitsTheHeight) {
  TcxMemo* m = AddMemo();
  Show();
  const Integer before = m->GetHeight();
  m->GetProperties()->SetVisibleLineCount(3);
  const Integer three = m->GetHeight();
  m->GetProperties()->SetVisibleLineCount(6);
  const Integer six = m->GetHeight();
  EXPECT_NE(three, before);
  EXPECT_GT(six, three);
  EXPECT_EQ((six - three) % 3, 0) << "three more lines of one height each";
  m->GetProperties()->SetScrollBars(ssHorizontal);
  EXPECT_GT(m->GetHeight(), six) << "a horizontal scroll bar adds its height";
}

TEST_F(MemoTest, TextRoundTripsThroughADatasetMemoField) {
  Owned<TComponent> root(new TComponent(nullptr));
  auto* data = new TRxMemoryData(root.get());
  data->GetFieldDefs().Add("NOTES", ftMemo);
  data->Open();
  data->Append();
  TField* field = data->FieldByName("NOTES");
  field->SetAsString("Москва\r\nСанкт-Петербург"_a);
  data->Post();
  TcxEditRepositoryItem* item = FieldTypeEditorRegistry()->ItemForField(field);
  ASSERT_NE(item, nullptr);
  EXPECT_TRUE(item->GetProperties()->InheritsFrom(TcxMemoProperties::StaticClass()));

  TcxMemo* m = AddMemo();
  Show();
  m->SetEditValue(field->GetValue());
  EXPECT_EQ(m->GetLines()->GetCount(), 2);
  EXPECT_EQ(m->GetLines()->Get(1), "Санкт-Петербург"_a);
  Focus(m);
  m->SetSelection(Integer(m->GetText().size()), 0);
  Press(VK_RETURN);
  Type("Kazan");
  ASSERT_TRUE(m->ValidateEditValue(true)) << "the typed text becomes the value";
  data->Edit();
  field->SetValue(Variant(Value(m)));
  data->Post();
  EXPECT_EQ(field->GetAsString(), "Москва\r\nСанкт-Петербург\r\nKazan"_a);
}



TEST_F(MemoTest, OwnScrollBarsFollowAndScrollTheText) {
  TcxMemo* m = AddMemo();
  m->GetProperties()->SetScrollBars(ssVertical);
  Show();
  AnsiString text;
  for (int i = 1; i <= 12; ++i) text += (i > 1 ? "\r\n" : "") + AnsiString("line ") + std::to_string(i).c_str();
  m->SetEditValue(Variant(text));
  Run();
  TcxCustomInnerMemo* inner = m->GetInnerMemo();
  ASSERT_NE(inner, nullptr);
  TcxScrollBar* bar = m->GetVScrollBar();
  ASSERT_NE(bar, nullptr) << "the editor has its own bars";
  EXPECT_TRUE(bar->GetVisible());
  EXPECT_FALSE(m->GetHScrollBar()->GetVisible()) << "vertical only";
  EXPECT_EQ(bar->GetMax(), 11);
  EXPECT_GT(bar->GetPageSize(), 1);
  EXPECT_LT(bar->GetPageSize(), 12);
  const auto firstLine = [&] { return Integer(SendMessage(inner->GetHandle(), EM_GETFIRSTVISIBLELINE, 0, 0)); };
  // A click on the bar's lower arrow scrolls the text by a line.
  const TPoint arrow = bar->ClientToScreen(TPoint{bar->GetWidth() / 2, bar->GetHeight() - 3});
  orv::headless::Click(arrow.X, arrow.Y);
  Run();
  EXPECT_EQ(firstLine(), 1);
  EXPECT_EQ(bar->GetPosition(), 1);
  // Keys moving the caret to the end scroll the text; the bar follows.
  Focus(m);
  Press(VK_END, false, true);
  EXPECT_EQ(firstLine(), 12 - bar->GetPageSize());
  EXPECT_EQ(bar->GetPosition(), firstLine());
  EXPECT_EQ(m->GetText(), text) << "scrolling leaves the text alone";
}

TEST_F(MemoTest, TypedTextSurvivesAPropertyChangeBeforeValidation) {
  TcxMemo* m = AddMemo();
  Show();
  Focus(m);
  Type("typed");
  m->GetProperties()->SetWantTabs(true);
  Run();
  EXPECT_EQ(m->GetText(), "typed");
  m->GetProperties()->SetScrollBars(ssVertical);
  Run();
  EXPECT_EQ(m->GetText(), "typed");
  m->GetProperties()->SetMaxLength(100);
  Run();
  EXPECT_EQ(m->GetText(), "typed");
  Form->SetFocus();
  Run();
  EXPECT_EQ(Value(m), "typed");
}

TEST_F(MemoTest, OwnHorizontalScrollBarScrollsLinesThatDoNotWrap) {
  TcxMemo* m = AddMemo();
  m->GetProperties()->SetWordWrap(false);
  m->GetProperties()->SetScrollBars(ssBoth);
  Show();
  m->SetEditValue(Variant(AnsiString("short\r\n") + AnsiString(120, 'w')));
  Run();
  TcxCustomInnerMemo* inner = m->GetInnerMemo();
  ASSERT_NE(inner, nullptr);
  TcxScrollBar* bar = m->GetHScrollBar();
  ASSERT_TRUE(bar->GetVisible());
  EXPECT_TRUE(m->GetVScrollBar()->GetVisible());
  const HWND w = inner->GetHandle();
  SCROLLINFO si{};
  si.cbSize = sizeof si;
  si.fMask = SIF_ALL;
  ASSERT_TRUE(GetScrollInfo(w, SB_HORZ, &si));
  EXPECT_EQ(bar->GetMax(), si.nMax) << "the editor's bar mirrors the memo's extent";
  EXPECT_EQ(bar->GetPageSize(), Integer(si.nPage));
  EXPECT_GT(bar->GetMax(), bar->GetPageSize());
  // The own bar lies over the native one, which the editor hides under it.
  SCROLLBARINFO native{};
  native.cbSize = sizeof native;
  ASSERT_TRUE(GetScrollBarInfo(w, OBJID_HSCROLL, &native));
  const TPoint barTopLeft = bar->ClientToScreen(TPoint{0, 0});
  EXPECT_EQ(barTopLeft.X, native.rcScrollBar.Left);
  EXPECT_EQ(barTopLeft.Y, native.rcScrollBar.Top);
  const auto firstX = [&] { return Integer(SHORT(LOWORD(SendMessage(w, EM_POSFROMCHAR, 0, 0)))); };
  const Integer home = firstX();
  // A click on the right arrow scrolls by a column; the thumb dragged scrolls to its place.
  const TPoint arrow = bar->ClientToScreen(TPoint{bar->GetWidth() - 3, bar->GetHeight() / 2});
  orv::headless::Click(arrow.X, arrow.Y);
  Run();
  EXPECT_GT(bar->GetPosition(), 0);
  EXPECT_EQ(GetScrollPos(w, SB_HORZ), bar->GetPosition());
  EXPECT_EQ(firstX(), home - bar->GetPosition());
  Integer position = 40;
  ASSERT_TRUE(bool(bar->GetOnScroll()));
  bar->GetOnScroll()(bar, scTrack, position);
  EXPECT_EQ(position, 40);
  EXPECT_EQ(firstX(), home - 40);
  EXPECT_EQ(m->GetLastScrollPos(), 40);
  // Keys that take the caret to the line's end scroll the text; the bar follows.
  Focus(m);
  m->SetSelection(0, 0);
  Press(VK_DOWN);
  Press(VK_END);
  EXPECT_EQ(bar->GetPosition(), GetScrollPos(w, SB_HORZ));
  EXPECT_EQ(bar->GetPosition(), bar->GetMax() - bar->GetPageSize() + 1);
  Press(VK_HOME);
  EXPECT_EQ(bar->GetPosition(), 0);
  EXPECT_EQ(firstX(), home);
}

namespace {

class TMemoKeyLog : public TObject {
 public:
  void OwnerKey(TObject*, Word& key, TShiftState) { Keys.push_back(key); }
  void Editing(TObject*, Boolean& canEdit) {
    ++EditingAsked;
    canEdit = AllowEditing;
  }
  std::vector<Word> Keys;
  int EditingAsked = 0;
  Boolean AllowEditing = true;
};

}  // namespace

TEST_F(MemoTest, EscReachesTheFormsCancelButtonWhileEnterStaysInTheMemo) {
  TcxMemo* m = AddMemo();
  auto* cancel = new TButton(Form.get());
  cancel->SetParent(Form.get());
  cancel->SetBounds(200, 10, 60, 20);
  cancel->SetCancel(true);
  auto* ok = new TButton(Form.get());
  ok->SetParent(Form.get());
  ok->SetBounds(200, 40, 60, 20);
  ok->SetDefault(true);
  int cancels = 0;
  int oks = 0;
  auto onCancel = [&](TObject*) { ++cancels; };
  auto onOk = [&](TObject*) { ++oks; };
  cancel->SetOnClick(TNotifyEvent::Callable(onCancel));
  ok->SetOnClick(TNotifyEvent::Callable(onOk));
  Show();
  Focus(m);
  Type("a");
  Press(VK_RETURN);
  EXPECT_EQ(oks, 0) << "Enter breaks the line";
  EXPECT_EQ(m->GetText(), "a\r\n");
  Press(VK_ESCAPE);
  EXPECT_EQ(cancels, 1) << "Esc is the form's";
  EXPECT_EQ(m->GetText(), "a\r\n");
  // Afterwards Enter is the memo's again.
  Focus(m);
  Press(VK_RETURN);
  EXPECT_EQ(oks, 0);
}

// A memo that does not take Enter leaves it to the form: its default button answers, as for the
// platform's own memo, and the text stays as typed.
TEST_F(MemoTest, WithoutWantReturnsEnterReachesTheFormsDefaultButton) {
  TcxMemo* m = AddMemo();
  auto* ok = new TButton(Form.get());
  ok->SetParent(Form.get());
  ok->SetBounds(200, 40, 60, 20);
  ok->SetDefault(true);
  int oks = 0;
  auto onOk = [&](TObject*) { ++oks; };
  ok->SetOnClick(TNotifyEvent::Callable(onOk));
  m->GetProperties()->SetWantReturns(false);
  Show();
  Focus(m);
  Type("ab");
  Press(VK_RETURN);
  EXPECT_EQ(oks, 1) << "Enter is the form's default button's";
  EXPECT_EQ(m->GetText(), "ab");
  m->GetProperties()->SetWantReturns(true);
  Focus(m);
  Press(VK_RETURN);
  EXPECT_EQ(oks, 1) << "with WantReturns Enter is the memo's again";
  EXPECT_EQ(m->GetText(), "ab\r\n");

  // In place, the host (a grid cell, here the in-place list a host keeps) has the keys the memo
  // does not take: Enter goes to it, not to the form's button.
  Owned<TcxInplaceEditList> list(new TcxInplaceEditList(Form.get()));
  Owned<TcxMemoProperties> properties(new TcxMemoProperties(nullptr));
  properties->SetWantReturns(false);
  auto* cell = static_cast<TcxMemo*>(list->GetEditorFor(properties.get()));
  TMemoKeyLog log;
  cell->SetOnOwnerKeyDown(TKeyEvent(&log, &TMemoKeyLog::OwnerKey));
  cell->SetParent(Form.get());
  cell->SetBounds(10, 120, 100, 60);
  cell->SetVisible(true);
  TcxCustomEditData* data = nullptr;
  cell->Activate(data);
  Run();
  Press(VK_RETURN);
  EXPECT_EQ(oks, 1) << "in place, the form's button does not take Enter";
  EXPECT_EQ(log.Keys, std::vector<Word>{VK_RETURN}) << "the host does";
  cell->SetOnOwnerKeyDown(TKeyEvent());
}

TEST_F(MemoTest, KeysThatChangeNothingGoToTheHostExceptUpAndDown) {
  TcxMemo* m = AddMemo();
  TMemoKeyLog log;
  m->SetOnOwnerKeyDown(TKeyEvent(&log, &TMemoKeyLog::OwnerKey));
  Show();
  m->SetEditValue(Variant(AnsiString("one\r\ntwo")));
  Focus(m);
  m->SetSelection(0, 0);
  log.Keys.clear();
  Press(VK_UP);     // on the first line: nothing moves, but Up stays the memo's
  Press(VK_LEFT);   // at the start: the host may move its focus
  Press(VK_DOWN);   // moves the caret
  Press(VK_END);
  Press(VK_DOWN);   // on the last line: stays the memo's
  Press(VK_RIGHT);  // at the end
  EXPECT_EQ(log.Keys, (std::vector<Word>{VK_LEFT, VK_RIGHT}));
}

TEST_F(MemoTest, ComposedInputOnlyWhereEditingIsAllowed) {
  TcxMemo* m = AddMemo();
  TMemoKeyLog log;
  m->SetOnEditing(TcxEditEditingEvent(&log, &TMemoKeyLog::Editing));
  Show();
  Focus(m);
  const HWND inner = m->GetInnerMemo()->GetHandle();
  log.AllowEditing = false;
  SendMessage(inner, WM_IME_COMPOSITION, 0, 0);
  EXPECT_EQ(log.EditingAsked, 1) << "the editor is asked before composed text is taken";
  log.AllowEditing = true;
  SendMessage(inner, WM_IME_COMPOSITION, 0, 0);
  EXPECT_EQ(log.EditingAsked, 2);
}

TEST_F(MemoTest, LinesOfAFormDescriptionBecomeTheValue) {
  const std::string text =
      "object M: TcxMemo\n"
      "  Left = 1\n"
      "  Top = 1\n"
      "  Lines.Strings = (\n"
      "    'first'\n"
      "    'second')\n"
      "end\n";
  auto* m = static_cast<TcxMemo*>(orv::CreateComponentFromText(text, Form.get()));
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->GetLines()->GetCount(), 2);
  EXPECT_EQ(Value(m), "first\r\nsecond\r\n");
  AnsiString oneLine;
  m->GetProperties()->EditValueToDisplayText(m->GetEditValueProperty(), oneLine);
  EXPECT_EQ(oneLine, "first");
  orv::Free(m);
}

// Lines the program writes into the memo that has the focus, before the user changed anything,
// are the value Escape returns to, as a value it sets is: Escape keeps them when nothing was
// typed, and after the user's typing gives them back.
TEST_F(MemoTest, EscapeGivesBackTheLinesTheProgramWroteWhileFocused) {
  TcxMemo* m = AddMemo();
  Show();
  Focus(m);
  ASSERT_TRUE(m->Focused());
  m->GetLines()->Add("Paris");
  m->GetLines()->Add("Lyon");
  Run();
  EXPECT_FALSE(m->GetModifiedAfterEnter()) << "the program's lines are no change of the user's";
  Press(VK_ESCAPE);
  EXPECT_EQ(Value(m), "Paris\r\nLyon\r\n") << "nothing typed";
  Press(VK_END, false, true);
  Type("Nice");
  ASSERT_EQ(m->GetText(), "Paris\r\nLyon\r\nNice");
  Press(VK_ESCAPE);
  EXPECT_EQ(Value(m), "Paris\r\nLyon\r\n");
  EXPECT_EQ(m->GetText(), "Paris\r\nLyon\r\n");
  EXPECT_FALSE(m->GetModifiedAfterEnter());
}

// Lines the program writes are the memo's value, whether or not it has the focus: leaving the
// memo keeps them on the screen and in the value.
TEST_F(MemoTest, LinesTheProgramWritesAreTheValueAndOutliveLeavingTheMemo) {
  TcxMemo* m = AddMemo();
  TcxMemo* other = AddMemo();
  other->SetTop(120);
  Show();
  m->GetLines()->Add("Nice");
  Run();
  EXPECT_EQ(Value(m), "Nice\r\n") << "written without the focus";
  Focus(m);
  m->GetLines()->Add("Paris");
  Run();
  EXPECT_EQ(Value(m), "Nice\r\nParis\r\n") << "written with the focus";
  Focus(other);
  ASSERT_TRUE(other->Focused());
  EXPECT_EQ(m->GetText(), "Nice\r\nParis\r\n");
  EXPECT_EQ(Value(m), "Nice\r\nParis\r\n");
}

// In place Enter's character is the host's, as for every in-place editor: it never types. The
// key itself changes nothing in the memo, so the host hears of it. Ctrl+Enter types a line feed,
// which breaks the line where the host leaves the memo open.
TEST_F(MemoTest, InPlaceCtrlEnterBreaksTheLineAndEnterIsNotTyped) {
  Show();
  Owned<TcxInplaceEditList> list(new TcxInplaceEditList(Form.get()));
  Owned<TcxMemoProperties> properties(new TcxMemoProperties(nullptr));
  struct Case {
    bool wantReturns;
    bool ctrl;
    const char* text;
    bool hostGetsEnter;
  };
  const Case cases[] = {
      {false, true, "ab\r\ncd", true},
      {true, true, "ab\r\ncd", true},
      {false, false, "abcd", true},
      {true, false, "abcd", true},
  };
  for (const Case& c : cases) {
    properties->SetWantReturns(c.wantReturns);
    auto* cell = static_cast<TcxMemo*>(list->GetEditorFor(properties.get()));
    TMemoKeyLog log;
    cell->SetOnOwnerKeyDown(TKeyEvent(&log, &TMemoKeyLog::OwnerKey));
    cell->SetParent(Form.get());
    cell->SetBounds(10, 120, 100, 60);
    cell->SetVisible(true);
    cell->SetEditValue(Variant(AnsiString()));
    TcxCustomEditData* data = nullptr;
    cell->Activate(data);
    Run();
    Type("ab");
    log.Keys.clear();
    Press(VK_RETURN, false, c.ctrl);
    const bool hostGotEnter = std::count(log.Keys.begin(), log.Keys.end(), Word(VK_RETURN)) > 0;
    Type("cd");
    EXPECT_EQ(cell->GetText(), AnsiString(c.text)) << "returns " << c.wantReturns << " ctrl " << c.ctrl;
    EXPECT_EQ(hostGotEnter, c.hostGetsEnter) << "returns " << c.wantReturns << " ctrl " << c.ctrl;
    cell->SetOnOwnerKeyDown(TKeyEvent());
  }
}

// Where editing is refused (the editor's OnEditing, as a dataset that cannot edit answers), a
// line break or a tab is refused like every other character: it does not replace the text.
TEST_F(MemoTest, EnterAndTabTypeNothingWhereEditingIsRefused) {
  TcxMemo* m = AddMemo();
  TMemoKeyLog log;
  log.AllowEditing = false;
  m->SetOnEditing(TcxEditEditingEvent(&log, &TMemoKeyLog::Editing));
  m->GetProperties()->SetWantTabs(true);
  Show();
  m->SetEditValue(Variant(AnsiString("hello")));
  Focus(m);
  struct Key {
    int key;
    bool ctrl;
    const char* name;
  };
  for (const Key k : {Key{VK_RETURN, false, "Enter"}, Key{VK_RETURN, true, "Ctrl+Enter"}, Key{VK_TAB, false, "Tab"}}) {
    m->SelectAll();
    Press(k.key, false, k.ctrl);
    EXPECT_EQ(m->GetText(), "hello") << k.name;
  }
  Type("z");
  EXPECT_EQ(m->GetText(), "hello");
  EXPECT_EQ(Value(m), "hello");
  log.AllowEditing = true;
  m->SetSelection(5, 0);
  Press(VK_RETURN);
  Type("z");
  EXPECT_EQ(m->GetText(), "hello\r\nz") << "allowed, Enter breaks the line";
}

namespace {
class TKeyUpLog : public TObject {
 public:
  void Up(TObject*, Word& key, TShiftState) { Keys.push_back(key); }
  std::vector<Word> Keys;
};
}  // namespace

// A Tab the memo types is a key like the others: the editor's OnKeyUp hears it go up.
TEST_F(MemoTest, ATabTypedIntoTheMemoReachesOnKeyUp) {
  TcxMemo* m = AddMemo();
  TKeyUpLog ups;
  m->SetOnKeyUp(TKeyEvent(&ups, &TKeyUpLog::Up));
  m->GetProperties()->SetWantTabs(true);
  Show();
  Focus(m);
  Type("ab");
  ups.Keys.clear();
  Press(VK_TAB);
  EXPECT_EQ(m->GetText(), "ab\t");
  EXPECT_EQ(std::count(ups.Keys.begin(), ups.Keys.end(), Word(VK_TAB)), 1);
}

// A long line the memo wraps on the screen is still one line of its text: the form description
// of the memo on the screen reads back the same text, and lines the program adds, replaces,
// inserts or deletes leave the wrapped line whole.
TEST_F(MemoTest, AWrappedLineStaysOneLineThroughAFormDescriptionAndTheLinesTheProgramWrites) {
  TcxMemo* m = AddMemo(90);
  m->SetName("Notes");
  m->GetLines()->Clear();  // a memo named on a form shows its name
  Show();
  Focus(m);
  Type("one two three four five six seven eight");
  Press(VK_RETURN);
  Type("nine");
  Press(VK_RETURN);
  const AnsiString typed = "one two three four five six seven eight\r\nnine\r\n";
  ASSERT_EQ(m->GetText(), typed);
  const Integer shown = m->GetLines()->GetCount();
  ASSERT_GT(shown, 2) << "the long line wraps";

  const std::string written = orv::WriteComponentToText(m);
  Owned<TcxMemo> copy(static_cast<TcxMemo*>(orv::CreateComponentFromText(written, nullptr)));
  ASSERT_NE(copy, nullptr);
  copy->SetParent(Form.get());
  copy->SetTop(110);
  Run();
  EXPECT_EQ(Value(copy.get()), typed) << written;
  EXPECT_EQ(copy->GetLines()->GetCount(), shown) << "wrapped as the memo written";

  struct Step {
    const char* name;
    std::function<void(TStrings*)> write;
    const char* text;
  };
  const Step steps[] = {
      {"Add", [](TStrings* l) { l->Add("ten"); }, "one two three four five six seven eight\r\nnine\r\nten\r\n"},
      {"Put", [](TStrings* l) { l->Put(l->GetCount() - 1, "TEN"); },
       "one two three four five six seven eight\r\nnine\r\nTEN\r\n"},
      {"Insert", [](TStrings* l) { l->Insert(0, "zero"); },
       "zero\r\none two three four five six seven eight\r\nnine\r\nTEN\r\n"},
      {"Delete", [](TStrings* l) { l->Delete(l->GetCount() - 2); },
       "zero\r\none two three four five six seven eight\r\nTEN\r\n"},
  };
  for (const Step& s : steps) {
    s.write(m->GetLines());
    Run();
    EXPECT_EQ(m->GetText(), s.text) << s.name;
    EXPECT_EQ(Value(m), s.text) << s.name;
  }
}

// A Tab the memo types moves the text after it on to the next tab stop (every eight average
// characters), as a tab does in any multi-line edit: the caret goes there, and the gap is blank.
TEST_F(MemoTest, ATypedTabMovesTheTextOnToTheNextTabStop) {
  TcxMemo* m = AddMemo();
  m->GetProperties()->SetWantTabs(true);
  Show();
  Focus(m);
  const HWND inner = m->GetInnerMemo()->GetHandle();
  POINT start{};
  ASSERT_TRUE(GetCaretPos(&start));
  HDC dc = GetDC(inner);
  HGDIOBJ old = SelectObject(dc, m->GetInnerMemo()->GetFont()->GetHandle());
  TEXTMETRIC tm{};
  GetTextMetrics(dc, &tm);
  SelectObject(dc, old);
  ReleaseDC(inner, dc);
  const int tabStop = start.X + 8 * tm.tmAveCharWidth;

  Type("ab");
  POINT afterText{};
  GetCaretPos(&afterText);
  ASSERT_LT(afterText.X, tabStop);
  Press(VK_TAB);
  ASSERT_EQ(m->GetText(), "ab\t");
  POINT afterTab{};
  GetCaretPos(&afterTab);
  EXPECT_EQ(afterTab.X, tabStop) << "the caret stands at the tab stop";
  Type("cd");
  Run();
  // Nothing is drawn between "ab" and the tab stop; "cd" is drawn from the stop on.
  const orv::TSurface s = orv::headless::CaptureWindow(inner);
  const auto inked = [&](int from, int to) {
    int n = 0;
    for (int y = 0; y < std::min(s.Height(), int(tm.tmHeight) + start.Y); ++y)
      for (int x = std::max(0, from); x < std::min(s.Width(), to); ++x)
        if ((s.Pixel(x, y) & 0xFFFFFF) != (s.Pixel(s.Width() - 1, y) & 0xFFFFFF)) ++n;
    return n;
  };
  EXPECT_EQ(inked(afterText.X + 2, tabStop - 1), 0) << "the tab's gap is blank";
  EXPECT_GT(inked(tabStop, tabStop + 2 * tm.tmAveCharWidth + 2), 0) << "\"cd\" follows the tab stop";
}

// Lines given to a memo from another memo on the screen are that memo's text, not the lines its
// window wraps them into.
TEST_F(MemoTest, LinesGivenFromAnotherMemoKeepItsWrappedLinesWhole) {
  TcxMemo* narrow = AddMemo(90);
  TcxMemo* other = AddMemo();
  other->SetTop(110);
  Show();
  Focus(narrow);
  Type("one two three four five six seven eight");
  Press(VK_RETURN);
  Type("nine");
  ASSERT_GT(narrow->GetLines()->GetCount(), 2) << "the long line wraps";
  other->SetLines(narrow->GetLines());
  Run();
  EXPECT_EQ(other->GetText(), "one two three four five six seven eight\r\nnine\r\n");
  EXPECT_EQ(Value(other), "one two three four five six seven eight\r\nnine\r\n");
  other->GetLines()->AddStrings(narrow->GetLines());
  Run();
  EXPECT_EQ(Value(other), "one two three four five six seven eight\r\nnine\r\n"
                          "one two three four five six seven eight\r\nnine\r\n");
}

// Lines a program exchanges or moves in a memo that wraps are the lines as they stood when it
// asked: every word stays in the text, even where taking one line out rewraps the rest.
TEST_F(MemoTest, LinesExchangedOrMovedInAWrappedMemoKeepEveryWord) {
  TcxMemo* m = AddMemo(90);
  Show();
  TStrings* lines = m->GetLines();
  lines->SetText("one two three four five six seven eight\r\nnine");
  Run();
  ASSERT_EQ(lines->GetCount(), 4);
  ASSERT_EQ(lines->Get(0), "one two three ");
  ASSERT_EQ(lines->Get(3), "nine");
  lines->Exchange(0, 3);
  Run();
  EXPECT_EQ(m->GetText(), "ninefour five six seven eight\r\none two three ");
  EXPECT_EQ(Value(m), "ninefour five six seven eight\r\none two three ");

  // A word wider than the memo is broken inside; taking its first part out rewraps the line into
  // fewer lines than the move's target counted on.
  lines->SetText("two six longwordwithoutblanks three\r\n");
  Run();
  ASSERT_EQ(lines->GetCount(), 3);
  ASSERT_EQ(lines->Get(1), "longwordwithoutb");
  lines->Move(1, 2);
  Run();
  EXPECT_EQ(m->GetText(), "two six lanks three\r\nlongwordwithoutb\r\n");
  EXPECT_EQ(Value(m), "two six lanks three\r\nlongwordwithoutb\r\n");
}

// A memo that wraps breaks a line of tab-separated words after a tab, as after a space, rather
// than inside the word that follows it.
TEST_F(MemoTest, AWrappedLineBreaksAfterATabNotInsideAWord) {
  TcxMemo* m = AddMemo(90);
  m->GetProperties()->SetWantTabs(true);
  m->GetLines()->Clear();
  Show();
  Focus(m);
  Type("word");
  Press(VK_TAB);
  Type("another");
  Press(VK_TAB);
  Type("third");
  ASSERT_EQ(m->GetText(), "word\tanother\tthird");
  TStrings* lines = m->GetLines();
  ASSERT_GT(lines->GetCount(), 1) << "the line wraps";
  for (Integer i = 0; i + 1 < lines->GetCount(); ++i) {
    const AnsiString line = lines->Get(i);
    EXPECT_EQ(line.back(), '\t') << "line " << i << " [" << line << "] ends inside a word";
  }
}

// A line longer than 64K characters reads back whole from a memo's lines, as the program copies
// them into a list of its own.
TEST_F(MemoTest, ALineLongerThan64KReadsBackWhole) {
  TcxMemo* m = AddMemo();
  m->GetProperties()->SetWordWrap(false);
  Show();
  const AnsiString line(70000, 'x');
  m->GetLines()->SetText(line + "\r\nshort\r\n");
  Run();
  ASSERT_EQ(m->GetLines()->GetCount(), 2);
  Owned<TStringList> copy(new TStringList);
  copy->Assign(m->GetLines());
  ASSERT_EQ(copy->GetCount(), 2);
  EXPECT_EQ(copy->Get(0).size(), line.size());
  EXPECT_EQ(copy->Get(1), "short");
}

// A long line of tabs that does not wrap scrolls as far as it reaches: the memo's horizontal
// range covers every tab stop of it.
TEST_F(MemoTest, ALongLineOfTabsScrollsAsFarAsItReaches) {
  TcxMemo* m = AddMemo();
  m->GetProperties()->SetWordWrap(false);
  m->GetProperties()->SetScrollBars(ssHorizontal);
  Show();
  AnsiString line;
  for (int i = 0; i < 2000; ++i) line += "ab\t";
  m->SetEditValue(Variant(line + "end"));
  Run();
  const HWND inner = m->GetInnerMemo()->GetHandle();
  HDC dc = GetDC(inner);
  HGDIOBJ old = SelectObject(dc, m->GetInnerMemo()->GetFont()->GetHandle());
  TEXTMETRIC tm{};
  GetTextMetrics(dc, &tm);
  SelectObject(dc, old);
  ReleaseDC(inner, dc);
  SCROLLINFO si{};
  si.cbSize = sizeof si;
  si.fMask = SIF_RANGE;
  ASSERT_TRUE(GetScrollInfo(inner, SB_HORZ, &si));
  EXPECT_GT(si.nMax, 2000 * 8 * int(tm.tmAveCharWidth)) << "the range reaches the last tab stop";
}

// A cell's value shows the same lines when the cell is edited: a word that fits its line stays
// on it, with the blank after it at the line's end, as the painted cell breaks it; right or
// centred, a wrapped line is placed without the blank it broke at, also where that blank ends
// the text or stands before a line break. Every dark pixel of the
// in-place memo (its caret hidden, its alignment kept while editing) stands where the cell
// painted it.
TEST_F(MemoTest, AnEditedCellBreaksItsLinesWhereThePaintedCellDoes) {
  Show();
  Owned<TcxInplaceEditList> list(new TcxInplaceEditList(Form.get()));
  Owned<TcxMemoProperties> properties(new TcxMemoProperties(nullptr));
  const char* texts[] = {
      "one two three four five six seven eight nine ten",
      "word\tanother\tthird and more",
      "ab  cd   ef  gh ij kl mn op qr st",
      // Cyrillic town names.
      ("\xCC\xEE\xF1\xEA\xE2\xE0 \xD1\xE0\xED\xEA\xF2-\xCF\xE5\xF2\xE5\xF0\xE1\xF3\xF0\xE3 "
       "\xCD\xEE\xE2\xEE\xF1\xE8\xE1\xE8\xF0\xF1\xEA \xC5\xEA\xE0\xF2\xE5\xF0\xE8\xED\xE1\xF3\xF0\xE3"),
      "first\r\n\r\nthird line here, longer\r\n",
      // Lines that end with a blank, before a line break and at the end of the text.
      "one two three four \r\nfive six seven eight nine \r\nten eleven twelve thirteen ",
      "ten eleven twelve thirteen ",
      "one two three four five six seven eight nine ten ",
  };
  const auto dark = [](const orv::TSurface& s, int w, int h) {
    std::vector<std::string> rows(std::size_t(h), std::string(std::size_t(w), '.'));
    for (int y = 0; y < std::min(h, s.Height()); ++y)
      for (int x = 0; x < std::min(w, s.Width()); ++x) {
        const unsigned p = s.Pixel(x, y) & 0xFFFFFF;
        if (((p >> 16) & 255) + ((p >> 8) & 255) + (p & 255) < 200) rows[std::size_t(y)][std::size_t(x)] = '#';
      }
    return rows;
  };
  const int height = 110;
  properties->SetUseLeftAlignmentOnEditing(false);
  for (const TAlignment alignment : {taLeftJustify, taRightJustify, taCenter}) {
    properties->GetAlignment()->SetHorz(alignment);
    for (const int width : {38, 50, 54, 60, 73, 90, 111, 130}) {
      for (const char* text : texts) {
        auto* cell = static_cast<TcxMemo*>(list->GetEditorFor(properties.get()));
        cell->SetParent(Form.get());
        cell->SetBounds(10, 120, width, height);
        cell->SetVisible(true);
        cell->SetEditValue(Variant(AnsiString(text)));
        TcxCustomEditData* data = nullptr;
        cell->Activate(data);
        Run();
        HideCaret(cell->GetInnerMemo()->GetHandle());
        Run();
        const std::vector<std::string> edited =
            dark(orv::headless::CaptureWindow(cell->GetHandle()), width, height);

        HDC screen = orv::CreateScreenDC();
        HDC dc = CreateCompatibleDC(screen);
        HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
        DeleteDC(screen);
        HGDIOBJ old = SelectObject(dc, bitmap);
        {
          Owned<TcxCanvas> canvas(new TcxCanvas(dc));
          Owned<TcxCustomEditViewData> viewData(
              properties->CreateViewData(static_cast<TcxCustomEditStyle*>(cell->GetStyle()), true));
          Owned<TcxCustomEditViewInfo> viewInfo(
              static_cast<TcxCustomEditViewInfo*>(orv::ClassOf<TObject>(properties->GetViewInfoClass()).Create()));
          viewData->CalculateViewInfo(canvas.get(), TRect{0, 0, width, height}, false, viewInfo.get());
          viewData->SetViewInfoValue(canvas.get(), Variant(AnsiString(text)), viewInfo.get());
          viewInfo->Paint(canvas.get());
        }
        const std::vector<std::string> painted = dark(*orv::GetBitmapSurface(bitmap), width, height);
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(bitmap);
        cell->Deactivate();

        // The frame's edge rows aside, every text row matches.
        std::string lines;
        for (Integer i = 0; i < cell->GetLines()->GetCount(); ++i) lines += "[" + cell->GetLines()->Get(i) + "]";
        for (int y = 1; y < height - 1; ++y) {
          ASSERT_EQ(edited[std::size_t(y)], painted[std::size_t(y)])
              << "alignment " << int(alignment) << ", width " << width << ", y " << y << ", text \"" << text
              << "\", edited lines " << lines;
        }
      }
    }
  }
}
