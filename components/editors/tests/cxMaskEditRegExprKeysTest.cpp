// Regular-expression masks typed into a stand-alone mask editor, key by key: the text, caret,
// selection and beeps after each sequence (plain and extended mode, forced prefixes and forced
// characters between typed ones, case-ignored symbols, optional and repeated groups), cuts, what
// leaving the editor checks and writes, what an editor the user is not in shows, and the message
// of a wrong mask.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "components/editors/cxMaskEdit.h"
#include "platform/controls/Forms.h"
#include "platform/controls/StdCtrls.h"
#include "platform/controls/UserControls.h"
#include "platform/controls/tests/support/HeadlessFormTest.h"
#include "platform/controls/tests/support/KeyScript.h"
#include "platform/windowing/Backend.h"
#include "platform/windowing/Headless.h"
#include "platform/windowing/User.h"

namespace {

// Receives the exceptions that reach the application's handler and keeps their messages in order
// of arrival, so a test can check what the user would have been told.
struct TErrors {
  void Handle(TObject*, Exception& e) { Messages.push_back(e.GetMessage()); }
  std::vector<AnsiString> Messages;
};

// Holds a form with a second edit to move the focus to, and counts beeps and collects errors while
// keys are sent. The tests add one masked editor per table row and free it before the next.
class RegExprKeysTest : public orv::test::HeadlessFormTest {
 protected:
  RegExprKeysTest() : HeadlessFormTest({100, 100, 300, 200}) {}
  void SetUp() override {
    HeadlessFormTest::SetUp();
    // Sound events without the beep flag are not counted. The lambda captures this fixture, which
    // is why TearDown takes it out again.
    orv::SetSoundSink([this](const orv::TSoundEvent& e) { Beeps += e.Beep ? 1 : 0; });
    Application->SetOnException(TExceptionEvent(&Errors, &TErrors::Handle));
    // Owned by the form, so nothing here frees it. It lies below the editor made by Add, which
    // takes the rows from 10 to 31.
    Other = new TEdit(Form.get());
    Other->SetParent(Form.get());
    Other->SetBounds(10, 60, 100, 21);
  }
  void TearDown() override {
    // Both hooks point into this fixture and are removed before the base class takes down the
    // form, so nothing that happens during that is counted or recorded.
    Application->SetOnException(TExceptionEvent());
    orv::SetSoundSink(nullptr);
    HeadlessFormTest::TearDown();
  }
  // Returns a shown and focused editor with its beep count at zero. The form owns it, but callers
  // free it themselves at the end of a row, since the next one is placed at the same bounds.
  TcxMaskEdit* Add(TcxEditMaskKind kind, const AnsiString& mask, bool caseInsensitive = true) {
    auto* e = new TcxMaskEdit(Form.get());
    e->SetParent(Form.get());
    e->SetBounds(10, 10, 150, 21);
    e->GetProperties()->SetBeepOnError(true);
    // The kind is set before the mask because it decides how the mask is read: the quoted parts in
    // these tables belong to the extended kind.
    e->GetProperties()->SetMaskKind(kind);
    e->GetProperties()->SetEditMask(mask);
    // Comes after the mask, so the flag also has to take effect on a mask that is already set.
    e->GetProperties()->SetCaseInsensitive(caseInsensitive);
    Form->Show();
    Run();
    e->SetFocus();
    Run();
    // Drops whatever sounded while the editor was set up and entered, so a row counts the beeps of
    // its own keys.
    Beeps = 0;
    return e;
  }
  int Beeps = 0;
  TErrors Errors;
  TEdit* Other = nullptr;
};

// One key sequence and the full state expected after it.
struct TRow {
  TcxEditMaskKind Kind;
  const char* Mask;
  // Plain characters are typed one by one. A name in braces is a single key, and {V:...} pastes
  // the text after the colon.
  const char* Keys;
  const char* Shown;
  // With a selection length of 0 this is the caret. After 1234 in the extended mask \d\d-\d\d the
  // caret is at 5; three {SL} move the selection's start to 4, 3 and then 1, since the last step
  // takes the forced dash along with the digit, giving start 1 and length 4.
  Integer SelStart;
  Integer SelLength;
  // A refused typed key beeps, but refused characters of a paste do not. The +7 mask has room for
  // 8 digits: typing 9161234567 gives two beeps for the last two digits, while pasting it gives
  // the same text and none.
  int Beeps;
  // Last and with a default, so that a row can leave it out. With it on, A typed into [abc]+ gives
  // a; with it off it is refused with a beep. The range [a-c]+ refuses A either way.
  bool CaseInsensitive = true;
};

// Used for trace messages only, with the two regular-expression kinds; any other kind would also
// read as extended.
const char* KindName(TcxEditMaskKind k) { return k == emkRegExpr ? "plain" : "extended"; }

// In the plain mode an edit in the middle keeps the text behind the caret only if it still fits.
// In 12-34 with the first digit selected, 9 gives 92-34. With the caret at 0 and nothing selected,
// 5 gives just 5: the old text would now put a digit where the dash belongs, so all of it is
// dropped.
TEST_F(RegExprKeysTest, KeysGiveTheTextCaretAndBeeps) {
  // The extended mode adds each character the mask leaves no choice about. After 12 the dash
  // appears by itself and the caret is at 3, so typing the dash as well beeps, and {B} there
  // removes the dash together with the 2. A forced start such as the bracket cannot be deleted:
  // {B} behind it beeps. In A(B\|C)x{2} the keys ac give ACxx with one beep, because the A already
  // stands there when a is typed, and the C brings both x with it.
  const TRow rows[] = {
      // plain \d+
      {emkRegExpr, "\\d+", "12a", "12", 2, 0, 1},
      {emkRegExpr, "\\d+", "12{H}3", "312", 1, 0, 0},
      {emkRegExpr, "\\d+", "123{L}{B}", "13", 1, 0, 0},
      {emkRegExpr, "\\d+", "123{H}{D}", "23", 0, 0, 0},
      {emkRegExpr, "\\d+", "123{SL}{SL}9", "19", 2, 0, 0},
      // case
      {emkRegExpr, "[abc]+", "A", "", 0, 0, 1, false},
      {emkRegExpr, "[abc]+", "A", "a", 1, 0, 0, true},
      {emkRegExpr, "[a-c]+", "A", "", 0, 0, 1, true},
      {emkRegExpr, "[a-c]+", "A", "", 0, 0, 1, false},
      {emkRegExpr, "A+", "a", "A", 1, 0, 0, true},
      {emkRegExpr, "A+", "a", "", 0, 0, 1, false},
      // ab, ab|b
      {emkRegExpr, "ab", "ab{L}{D}", "a", 1, 0, 0},
      {emkRegExpr, "ab|b", "ab{H}{D}", "b", 0, 0, 0},
      {emkRegExpr, "ab", "ab{H}{D}", "", 0, 0, 0},
      // plain \d\d-\d\d
      {emkRegExpr, "\\d\\d-\\d\\d", "123", "12", 2, 0, 1},
      {emkRegExpr, "\\d\\d-\\d\\d", "12-34{H}{R}{R}{R}{B}", "12", 2, 0, 0},
      {emkRegExpr, "\\d\\d-\\d\\d", "12-34{H}{R}{SR}{SR}{B}", "1", 1, 0, 0},
      {emkRegExpr, "\\d\\d-\\d\\d", "12-34{SL}{SL}{D}", "12-", 3, 0, 0},
      {emkRegExpr, "\\d\\d-\\d\\d", "12-34{H}{SR}9", "92-34", 1, 0, 0},
      {emkRegExpr, "\\d\\d-\\d\\d", "12-34{H}{SR}{SR}9", "9", 1, 0, 0},
      {emkRegExpr, "\\d\\d-\\d\\d", "12-34{H}5", "5", 1, 0, 0},
      {emkRegExpr, "\\d\\d-\\d\\d", "12-34{H}{R}{R}{D}", "12", 2, 0, 0},
      // plain, caret keys over selections
      {emkRegExpr, "[abc]+", "abc{SL}{SL}{L}c", "acbc", 2, 0, 0},
      {emkRegExpr, "[abc]+", "abc{H}{SR}{SR}{R}c", "abcc", 3, 0, 0},
      {emkRegExpr, "[abc]+", "abc{H}{SR}{SR}{L}c", "cabc", 1, 0, 0},
      {emkRegExpr, "[abc]+", "abc{SL}{SL}{R}c", "abcc", 4, 0, 0},
      {emkRegExpr, "[abc]+", "abc{SL}{SL}", "abc", 1, 2, 0},
      // extended \d\d-\d\d
      {emkRegExprEx, "\\d\\d-\\d\\d", "12", "12-", 3, 0, 0},
      {emkRegExprEx, "\\d\\d-\\d\\d", "12{B}", "1", 1, 0, 0},
      {emkRegExprEx, "\\d\\d-\\d\\d", "12{L}", "12-", 1, 0, 0},
      {emkRegExprEx, "\\d\\d-\\d\\d", "12{L}{R}", "12-", 3, 0, 0},
      {emkRegExprEx, "\\d\\d-\\d\\d", "1234", "12-34", 5, 0, 0},
      {emkRegExprEx, "\\d\\d-\\d\\d", "12345", "12-34", 5, 0, 1},
      {emkRegExprEx, "\\d\\d-\\d\\d", "12-", "12-", 3, 0, 1},
      {emkRegExprEx, "\\d\\d-\\d\\d", "1234{H}{D}", "", 0, 0, 0},
      {emkRegExprEx, "\\d\\d-\\d\\d", "1234{H}{R}{D}", "1", 1, 0, 0},
      {emkRegExprEx, "\\d\\d-\\d\\d", "1234{L}{L}", "12-34", 3, 0, 0},
      {emkRegExprEx, "\\d\\d-\\d\\d", "1234{L}{L}{L}", "12-34", 1, 0, 0},
      {emkRegExprEx, "\\d\\d-\\d\\d", "1234{L}{L}{B}", "1", 1, 0, 0},
      {emkRegExprEx, "\\d\\d-\\d\\d", "1234{L}{B}", "12-4", 3, 0, 0},
      {emkRegExprEx, "\\d\\d-\\d\\d", "1234{L}{B}5", "12-54", 4, 0, 0},
      {emkRegExprEx, "\\d\\d-\\d\\d", "1234{L}{B}{D}", "12-", 3, 0, 0},
      {emkRegExprEx, "\\d\\d-\\d\\d", "1234{SL}{SL}{SL}", "12-34", 1, 4, 0},
      {emkRegExprEx, "\\d\\d-\\d\\d", "1234{SL}{SL}{SL}9", "19-", 3, 0, 0},
      {emkRegExprEx, "\\d\\d-\\d\\d", "1234{H}{SR}{SR}", "12-34", 0, 3, 0},
      {emkRegExprEx, "\\d\\d-\\d\\d", "1234{H}{SR}{SR}{R}5", "12-5", 4, 0, 0},
      {emkRegExprEx, "\\d\\d-\\d\\d", "1234{H}{SR}{SR}{L}", "12-34", 0, 0, 0},
      {emkRegExprEx, "\\d\\d-\\d\\d", "1234{H}{E}", "12-34", 5, 0, 0},
      {emkRegExprEx, "\\d\\d-\\d\\d", "12{H}5", "5", 1, 0, 0},
      // extended with a forced prefix
      {emkRegExprEx, "'('\\d\\d')'", "", "(", 0, 1, 0},
      {emkRegExprEx, "'('\\d\\d')'", "{E}", "(", 1, 0, 0},
      {emkRegExprEx, "'('\\d\\d')'", "42", "(42)", 4, 0, 0},
      {emkRegExprEx, "'('\\d\\d')'", "{E}42", "(42)", 4, 0, 0},
      {emkRegExprEx, "'('\\d\\d')'", "{E}{B}", "(", 1, 0, 1},
      {emkRegExprEx, "'('\\d\\d')'", "{B}", "(", 1, 0, 1},
      {emkRegExprEx, "'('\\d\\d')'", "42{B}", "(4", 2, 0, 0},
      {emkRegExprEx, "'('\\d\\d')'", "42{H}{D}", "(42)", 0, 0, 1},
      {emkRegExprEx, "'('\\d\\d')'", "42{H}5", "(42)", 0, 0, 1},
      {emkRegExprEx, "'('\\d\\d')'", "42{H}{R}", "(42)", 1, 0, 0},
      {emkRegExprEx, "'('\\d\\d')'", "42{L}", "(42)", 2, 0, 0},
      {emkRegExprEx, "'('\\d\\d')'", "42{L}{L}", "(42)", 1, 0, 0},
      {emkRegExprEx, "'('\\d\\d')'", "42{L}{L}{L}", "(42)", 0, 0, 0},
      {emkRegExprEx, "'('\\d\\d')'", "42{L}{L}{B}", "(42)", 1, 0, 1},
      {emkRegExprEx, "'('\\d\\d')'", "42{SL}", "(42)", 2, 2, 0},
      {emkRegExprEx, "'('\\d\\d')'", "42{SL}{SL}", "(42)", 1, 3, 0},
      {emkRegExprEx, "'('\\d\\d')'", "42{SL}{SL}{SL}", "(42)", 0, 4, 0},
      {emkRegExprEx, "'('\\d\\d')'", "42{SL}{SL}{SL}{L}", "(42)", 0, 0, 0},
      {emkRegExprEx, "'('\\d\\d')'", "42{SH}", "(42)", 0, 4, 0},
      {emkRegExprEx, "'('\\d\\d')'", "42{SH}7", "(7", 2, 0, 0},
      {emkRegExprEx, "'('\\d\\d')'", "42{SH}{B}", "(", 1, 0, 0},
      {emkRegExprEx, "'('\\d\\d')'", "42{SH}{D}", "(", 1, 0, 0},
      {emkRegExprEx, "'('\\d\\d')'", "42{SH}{R}", "(42)", 4, 0, 0},
      {emkRegExprEx, "'('\\d\\d')'", "42{SH}x", "(42)", 1, 3, 1},
      // the caret at 0 in front of a forced start standing alone: keys go behind it, as over a selection of it
      {emkRegExprEx, "'('\\d\\d')'", "{H}42", "(42)", 4, 0, 0},
      {emkRegExprEx, "'('\\d\\d')'", "{H}(", "(", 1, 0, 1},
      {emkRegExprEx, "(Ab)+", "{H}ab", "AbAb", 4, 0, 1},
      {emkRegExprEx, "A(B|C)x{2}", "{H}c", "ACxx", 4, 0, 0},
      {emkRegExprEx, "'('\\d\\d')'", "{H}{V:42}", "(42)", 4, 0, 0},
      {emkRegExprEx, "A(B|C)x{2}", "{H}{V:c}", "ACxx", 4, 0, 0},
      // longer prefix
      {emkRegExprEx, "'+7('\\d\\d\\d')'\\d\\d\\d-\\d\\d", "{E}9161234567", "+7(916)123-45", 13, 0, 2},
      {emkRegExprEx, "'+7('\\d\\d\\d')'\\d\\d\\d-\\d\\d", "{E}916{B}", "+7(91", 5, 0, 0},
      {emkRegExprEx, "'+7('\\d\\d\\d')'\\d\\d\\d-\\d\\d", "{E}9{L}", "+7(9", 3, 0, 0},
      {emkRegExprEx, "'+7('\\d\\d\\d')'\\d\\d\\d-\\d\\d", "{E}9{L}{L}", "+7(9", 0, 0, 0},
      {emkRegExprEx, "'+7('\\d\\d\\d')'\\d\\d\\d-\\d\\d", "{E}9{L}{L}{R}", "+7(9", 3, 0, 0},
      {emkRegExprEx, "'+7('\\d\\d\\d')'\\d\\d\\d-\\d\\d", "{E}9{H}{R}{R}", "+7(9", 4, 0, 0},
      // case-ignored symbols and repetition
      {emkRegExprEx, "A(B|C)x{2}", "ac", "ACxx", 4, 0, 1},
      {emkRegExprEx, "A(B|C)x{2}", "ac{B}", "A", 1, 0, 1},
      {emkRegExprEx, "A(B|C)x{2}", "acX", "ACxx", 4, 0, 2},
      {emkRegExprEx, "A(B|C)x{2}", "ac", "A", 1, 0, 2, false},
      {emkRegExprEx, "(\\d\\d-)+", "1234", "12-34-", 6, 0, 0},
      {emkRegExprEx, "(\\d\\d-)+", "1234{B}", "12-3", 4, 0, 0},
      {emkRegExprEx, "(\\d\\d-)+", "1234{L}", "12-34-", 4, 0, 0},
      {emkRegExprEx, "(\\d\\d-)+", "1234{L}{L}", "12-34-", 3, 0, 0},
      {emkRegExprEx, "(\\d\\d-)+", "1234{L}{L}{L}", "12-34-", 1, 0, 0},
      // optional group
      {emkRegExprEx, "'#'\\d(\\d)?'#'", "{E}1", "#1", 2, 0, 0},
      {emkRegExprEx, "'#'\\d(\\d)?'#'", "{E}12", "#12#", 4, 0, 0},
      {emkRegExprEx, "'#'\\d(\\d)?'#'", "{E}1#", "#1#", 3, 0, 0},
      {emkRegExprEx, "'#'\\d(\\d)?'#'", "{E}12{B}", "#1", 2, 0, 0},
      // pastes, as typing the pasted characters
      {emkRegExpr, "\\d\\d-\\d\\d", "{V:12-34}", "12-34", 5, 0, 0},
      {emkRegExpr, "\\d+", "12{H}{V:x9}", "912", 1, 0, 0},
      {emkRegExpr, "\\d\\d-\\d\\d", "12-34{H}{R}{R}{R}{V:5}", "12-5", 4, 0, 0},
      {emkRegExpr, "\\d\\d-\\d\\d", "12-34{H}{R}{SR}{V:9}", "19-34", 2, 0, 0},
      {emkRegExprEx, "\\d\\d-\\d\\d", "{V:1234}", "12-34", 5, 0, 0},
      {emkRegExprEx, "\\d\\d-\\d\\d", "{V:12-34}", "12-34", 5, 0, 0},
      {emkRegExprEx, "\\d\\d-\\d\\d", "12{V:34}", "12-34", 5, 0, 0},
      {emkRegExprEx, "\\d\\d-\\d\\d", "1234{H}{R}{SR}{V:9}", "19-34", 3, 0, 0},
      {emkRegExprEx, "\\d\\d-\\d\\d", "1234{SH}{V:98}", "98-", 3, 0, 0},
      {emkRegExprEx, "'('\\d\\d')'", "{E}{V:42}", "(42)", 4, 0, 0},
      {emkRegExprEx, "'('\\d\\d')'", "{E}{V:(42)}", "(42)", 4, 0, 0},
      {emkRegExprEx, "'('\\d\\d')'", "42{SH}{V:17}", "(17)", 4, 0, 0},
      {emkRegExprEx, "'('\\d\\d')'", "{V:42}", "(42)", 4, 0, 0},
      {emkRegExprEx, "'+7('\\d\\d\\d')'\\d\\d\\d-\\d\\d", "{E}{V:9161234567}", "+7(916)123-45", 13, 0, 0},
      {emkRegExprEx, "'+7('\\d\\d\\d')'\\d\\d\\d-\\d\\d", "{E}{V:+7(916)123-45}", "+7(916)123-45", 13, 0, 0},
      {emkRegExprEx, "A(B|C)x{2}", "{E}{V:c}", "ACxx", 4, 0, 0},
      {emkRegExprEx, "A(B|C)x{2}", "{E}{V:AC}", "ACxx", 4, 0, 0},
      {emkRegExprEx, "A(B|C)x{2}", "{E}{V:ac}", "ACxx", 4, 0, 0},
      {emkRegExprEx, "(\\d\\d-)+", "{V:123456}", "12-34-56-", 9, 0, 0},
      {emkRegExprEx, "\\d\\d-\\d\\d", "1234{L}{L}{L}{V:9}", "19-", 3, 0, 0},
      {emkRegExpr, "[abc]+", "{V:ABC}", "abc", 3, 0, 0, true},
      {emkRegExpr, "[abc]+", "{V:ABC}", "", 0, 0, 0, false},
      // Shift+Right from caret 0 with forced characters, and back
      {emkRegExprEx, "'('\\d\\d')'", "42{H}{SR}{SL}", "(42)", 0, 0, 0},
      {emkRegExprEx, "'+7('\\d\\d\\d')'\\d\\d\\d-\\d\\d", "{E}9{H}{SR}", "+7(9", 0, 3, 0},
      {emkRegExprEx, "'+7('\\d\\d\\d')'\\d\\d\\d-\\d\\d", "{E}9{H}{SR}{SL}", "+7(9", 0, 0, 0},
      // letters taken without case show the case of the symbol that takes them
      {emkRegExpr, "(Ab)+", "abab", "AbAb", 4, 0, 0},
      {emkRegExprEx, "(Ab)+", "aa", "AbAbAb", 6, 0, 0},
      {emkRegExprEx, "(Ab)+", "aa{B}", "AbAb", 4, 0, 0},
      {emkRegExprEx, "(Ab)+", "a{B}{B}", "Ab", 2, 0, 1},
      {emkRegExpr, "(a|A)x", "AX", "Ax", 2, 0, 0},
      {emkRegExpr, "[A-Z]x|by", "bY", "by", 2, 0, 0},
  };
  for (const TRow& r : rows) {
    // The rows share the same check lines, so the trace is what tells which mask and keys failed.
    // Rows with case taken into account are marked.
    SCOPED_TRACE(std::string(KindName(r.Kind)) + " " + r.Mask + (r.CaseInsensitive ? "" : " (case)") + " keys " +
                 r.Keys);
    TcxMaskEdit* e = Add(r.Kind, r.Mask, r.CaseInsensitive);
    // The editor is read straight after this call without running the message loop again, so the
    // keys must have been handled when it returns.
    orv::test::SendKeyScript(r.Keys);
    EXPECT_EQ(e->GetInnerText(), r.Shown);
    EXPECT_EQ(e->GetInnerSelStart(), r.SelStart);
    EXPECT_EQ(e->GetInnerSelLength(), r.SelLength);
    EXPECT_EQ(Beeps, r.Beeps);
    // Without this the editors of earlier rows would pile up on the form at the same place. The
    // loop then runs so that nothing pending reaches the next row.
    e->Free();
    Run();
  }
}


// Cut, Shift+Delete and Ctrl with the caret keys.
TEST_F(RegExprKeysTest, CutsAndCtrlCaretKeys) {
  // Has no selection length or beep count; what matters here besides text and caret is the
  // clipboard.
  struct TCut {
    TcxEditMaskKind Kind;
    const char* Mask;
    const char* Keys;
    const char* Shown;
    Integer SelStart;
    const char* Clip;
  };
  // The clipboard gets exactly the selected text, forced characters included, and the rest is
  // fitted to the mask again. In the extended 12-34, two {SR} from caret 1 select 2-3, since the
  // dash goes along with the 2. Cutting leaves 1 and 4, which become 14 and bring a new dash. In
  // the plain mode the same keys select 2- and leave 1, because 34 no longer fits behind it.
  const TCut rows[] = {
      {emkRegExpr, "\\d\\d-\\d\\d", "12-34{H}{R}{SR}{SR}{X}", "1", 1, "2-"},
      {emkRegExpr, "\\d\\d-\\d\\d", "12-34{SL}{SL}{X}", "12-", 3, "34"},
      {emkRegExpr, "\\d\\d-\\d\\d", "12-34{H}{R}{SR}{SR}{SD}", "1", 1, "2-"},
      {emkRegExprEx, "\\d\\d-\\d\\d", "1234{H}{R}{SR}{SR}{X}", "14-", 1, "2-3"},
      {emkRegExprEx, "\\d\\d-\\d\\d", "1234{H}{R}{SR}{SR}{SD}", "14-", 1, "2-3"},
      {emkRegExprEx, "\\d\\d-\\d\\d", "1234{SL}{SL}{X}", "12-", 3, "34"},
      {emkRegExprEx, "'('\\d\\d')'", "42{SH}{X}", "(", 1, "(42)"},
      {emkRegExprEx, "\\d\\d-\\d\\d", "1234{CL}", "12-34", 0, "kept"},
      {emkRegExprEx, "\\d\\d-\\d\\d", "1234{CL}5", "5", 1, "kept"},
      {emkRegExprEx, "\\d\\d-\\d\\d", "1234{H}{CR}", "12-34", 5, "kept"},
      {emkRegExprEx, "'('\\d\\d')'", "42{CL}", "(42)", 0, "kept"},
      {emkRegExpr, "\\d\\d-\\d\\d", "12-34{CL}5", "5", 1, "kept"},
      {emkRegExpr, "\\d\\d-\\d\\d", "12-34{H}{CR}", "12-34", 5, "kept"},
  };
  for (const TCut& r : rows) {
    SCOPED_TRACE(std::string(KindName(r.Kind)) + " " + r.Mask + " keys " + r.Keys);
    // Set anew for each row, so a row that only moves the caret can show that it left the
    // clipboard alone, and no row passes on the text an earlier one cut.
    orv::headless::SetDesktopClipboard("kept");
    TcxMaskEdit* e = Add(r.Kind, r.Mask);
    orv::test::SendKeyScript(r.Keys);
    EXPECT_EQ(e->GetInnerText(), r.Shown);
    EXPECT_EQ(e->GetInnerSelStart(), r.SelStart);
    EXPECT_EQ(orv::headless::DesktopClipboard(), r.Clip);
    e->Free();
    Run();
  }
}

// Leaving the editor: the completeness check, the value written and the text shown afterwards.
TEST_F(RegExprKeysTest, LeavingChecksTheTextAndWritesIt) {
  // A row with an error expects the editor to keep the focus and its value to stay Null; a row
  // without one expects the focus to move on and the text to be written.
  struct TLeave {
    TcxEditMaskKind Kind;
    const char* Mask;
    const char* Keys;
    // Lets an incomplete text through: 12-3 in \d\d-\d\d is an error without it and is written as
    // 12-3 with it.
    bool IgnoreMaskBlank;
    const char* Error;  // empty: none
    const char* Value;  // after leaving ("<null>" for Null)
    const char* Shown;  // after leaving
  };
  // The text is judged with its forced characters, and these are written too: 1234 is stored as
  // 12-34. A forced start standing alone counts as not filled in and passes, so 4 followed by {B}
  // leaves and writes the bracket, while the bracket with only the 4 behind it is refused.
  const TLeave rows[] = {
      {emkRegExpr, "\\d\\d-\\d\\d", "12-3", false, "The edit value is invalid", "<null>", "12-3"},
      {emkRegExpr, "\\d\\d-\\d\\d", "12-3", true, "", "12-3", "12-3"},
      {emkRegExpr, "\\d\\d-\\d\\d", "12-34", false, "", "12-34", "12-34"},
      {emkRegExprEx, "\\d\\d-\\d\\d", "12", false, "The edit value is invalid", "<null>", "12-"},
      {emkRegExprEx, "\\d\\d-\\d\\d", "12", true, "", "12-", "12-"},
      {emkRegExprEx, "\\d\\d-\\d\\d", "1234", false, "", "12-34", "12-34"},
      {emkRegExprEx, "'('\\d\\d')'", "4{B}", false, "", "(", "("},
      {emkRegExprEx, "'('\\d\\d')'", "4", false, "The edit value is invalid", "<null>", "(4"},
      {emkRegExprEx, "'('\\d\\d')'", "42", false, "", "(42)", "(42)"},
      {emkRegExpr, "\\d+", "1{B}", false, "", "", ""},
      {emkRegExpr, "[abc]+", "A", false, "", "a", "a"},
      {emkRegExprEx, "A(B|C)x{2}", "c", false, "", "ACxx", "ACxx"},
      {emkRegExprEx, "A(B|C)x{2}", "{E}{B}", false, "", "A", "A"},
  };
  for (const TLeave& r : rows) {
    SCOPED_TRACE(std::string(KindName(r.Kind)) + " " + r.Mask + " keys " + r.Keys);
    TcxMaskEdit* e = Add(r.Kind, r.Mask);
    // Set before the keys and long before it matters, as the completeness check comes when the
    // focus leaves.
    e->GetProperties()->SetIgnoreMaskBlank(r.IgnoreMaskBlank);
    // The list lives as long as the fixture, and the check below expects exactly one message, so
    // those of earlier rows must go.
    Errors.Messages.clear();
    orv::test::SendKeyScript(r.Keys);
    // Moving the focus is what starts the check and the writing of the value. A refusal arrives in
    // Errors through the application's handler, not as an exception here.
    Other->SetFocus();
    Run();
    if (*r.Error) {
      // Must be an assertion that ends the test, because the next line reads the first message.
      ASSERT_EQ(Errors.Messages.size(), 1u);
      EXPECT_EQ(Errors.Messages[0], r.Error);
      EXPECT_TRUE(e->IsFocused());
    } else {
      EXPECT_TRUE(Errors.Messages.empty()) << (Errors.Messages.empty() ? "" : Errors.Messages[0].c_str());
      EXPECT_FALSE(e->IsFocused());
    }
    const Variant v = e->GetEditValueProperty();
    // Null gets a marker of its own because VarToStr would turn it into an empty text, and a row
    // where the user cleared the editor would look the same as one where nothing was written.
    EXPECT_EQ(VarIsNull(v) ? AnsiString("<null>") : VarToStr(v), r.Value);
    // After a refusal this is still what the user typed, so it can be completed instead of entered
    // again.
    EXPECT_EQ(e->GetInnerText(), r.Shown);
    e->Free();
    Run();
  }
}

// What an editor the user is not in shows for a value the program sets.
TEST_F(RegExprKeysTest, AnEditorTheUserIsNotInShowsTheValueFittedToTheMask) {
  // Value is used twice: as what the program sets and as what the editor must still hold
  // afterwards.
  struct TShow {
    TcxEditMaskKind Kind;
    const char* Mask;
    const char* Value;
    const char* Shown;
  };
  // A value is fitted differently from typed keys: its characters must match the forced ones
  // themselves. Typing 1234 into the extended \d\d-\d\d gives 12-34, but as a value it shows 12-,
  // because 3 and 4 do not match the dash and are skipped, and the dash is then added. For the
  // same reason 42 shows just the bracket under the bracketed mask. In the plain \d+ the a of 12a3
  // is skipped and 123 is shown.
  const TShow rows[] = {
      {emkRegExpr, "\\d+", "12a3", "123"},
      {emkRegExprEx, "\\d\\d-\\d\\d", "12", "12-"},
      {emkRegExprEx, "\\d\\d-\\d\\d", "1234", "12-"},
      {emkRegExprEx, "\\d\\d-\\d\\d", "12-34", "12-34"},
      {emkRegExprEx, "'('\\d\\d')'", "", "("},
      {emkRegExprEx, "'('\\d\\d')'", "42", "("},
      {emkRegExpr, "[abc]+", "ABC", "abc"},
      {emkRegExpr, "A+", "aaa", "AAA"},
      {emkRegExprEx, "A(B|C)x{2}", "ab", "ABxx"},
  };
  for (const TShow& r : rows) {
    SCOPED_TRACE(std::string(KindName(r.Kind)) + " " + r.Mask + " value " + r.Value);
    TcxMaskEdit* e = Add(r.Kind, r.Mask);
    // Add leaves the focus in the editor, so it has to be moved away before the value is set.
    Other->SetFocus();
    Run();
    e->SetEditValue(Variant(AnsiString(r.Value)));
    Run();
    EXPECT_EQ(e->GetInnerText(), r.Shown);
    // Fitting changes the display only. The editor that shows 12- still holds 1234.
    EXPECT_EQ(VarToStr(e->GetEditValueProperty()), r.Value);
    e->Free();
    Run();
  }
}

// Setting a mask that cannot be compiled must raise an error and leave the editor working with the
// mask it had.
TEST_F(RegExprKeysTest, AWrongMaskListsItsErrorsAndKeepsTheOldMask) {
  struct TWrong {
    const char* Mask;
    const char* Message;
  };
  const TWrong rows[] = {
      {"a{x}", "Regular expression errors:\r\nLine1, Char3: Illegal 'x'"},
      {"a{x}[", "Regular expression errors:\r\nLine1, Char3: Illegal 'x'\r\nLine1, Char6: Missing ']'"},
      {"ab)", "Regular expression errors:\r\nUnnecessary ')'"},
      {"a|", "Regular expression errors:\r\nThe alternative should not be empty"},
      {"\r\n a**", "Regular expression errors:\r\nLine2, Char4: The '*' quantifier cannot be applied here"},
  };
  // Both modes must report the same wording, so they share one table.
  for (TcxEditMaskKind kind : {emkRegExpr, emkRegExprEx})
    for (const TWrong& r : rows) {
      SCOPED_TRACE(std::string(KindName(kind)) + " " + r.Mask);
      // Starts from a valid mask, so that there is an old one to keep.
      TcxMaskEdit* e = Add(kind, "\\d+");
      try {
        e->GetProperties()->SetEditMask(r.Mask);
        // Records a failure without ending the test, so the checks on the old mask still run for
        // this row.
        ADD_FAILURE() << "no error";
      } catch (const EcxMaskEditError& x) {
        EXPECT_EQ(x.GetMessage(), r.Message);
      }
      EXPECT_EQ(e->GetProperties()->GetEditMask(), "\\d+");
      // The getter alone could return the old text while a broken mask is in use. Typing shows
      // that \d+ still works: the 1 is taken and the a refused.
      orv::test::SendKeyScript("1a");
      EXPECT_EQ(e->GetInnerText(), "1");
      e->Free();
      Run();
    }
}








}  // namespace
