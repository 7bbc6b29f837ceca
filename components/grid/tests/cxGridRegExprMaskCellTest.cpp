// A grid cell's regular-expression mask editor behaves as the stand-alone editor: the same keys give
// the same text, caret, selection and beeps, whether the cell's editor was opened by F2 or by the
// first character typed; the cell shows a value fitted to the mask as an editor the user is not
// in shows it; leaving the cell checks the text and writes it as leaving the editor does.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "components/editors/cxMaskEdit.h"
#include "components/grid/cxGridTableViewController.h"
#include "components/grid/tests/GridTableViewFixture.h"
#include "platform/controls/StdCtrls.h"
#include "platform/controls/tests/support/KeyScript.h"
#include "platform/windowing/Backend.h"

namespace grid_table_view_test {
namespace {

// The fixture installs this as the application's exception handler. It keeps the message of each
// exception in order of arrival, so a test can count the errors as well as compare their text. The
// list grows until a test clears it.
struct TMaskCellErrors {
  void Handle(TObject*, Exception& e) { Messages.push_back(e.GetMessage()); }
  std::vector<AnsiString> Messages;
};

// One editor's state after a key script, compared as a whole. The -1 defaults matter when a cell's
// editor did not open: InCell then fills in only Shown, and the outcome differs from that of a
// live editor.
struct TOutcome {
  std::string Shown;
  Integer SelStart = -1;
  Integer SelLength = -1;
  int Beeps = 0;
  // All four fields count: two editors that end with the same text still differ if one beeped once
  // more or left its caret elsewhere.
  bool operator==(const TOutcome& o) const {
    return Shown == o.Shown && SelStart == o.SelStart && SelLength == o.SelLength && Beeps == o.Beeps;
  }
};

// gtest prints outcomes through this when EXPECT_EQ fails. The text 12 with the caret at its end
// and no beep reads: '12' sel 2+0 beeps 0.
std::ostream& operator<<(std::ostream& os, const TOutcome& o) {
  return os << "'" << o.Shown << "' sel " << o.SelStart << "+" << o.SelLength << " beeps " << o.Beeps;
}

// Runs one key script in a free-standing mask editor and again in a cell of City, on the same
// form. Both runs share the Beeps counter, so they go one after the other and each zeroes it
// before its keys.
class GridRegExprMaskCellTest : public GridTableViewTest {
 protected:
  void SetUp() override {
    GridTableViewTest::SetUp();
    Country = AddColumn("Страна"_a, 150);
    City = AddColumn("Город"_a, 200);
    Application->SetOnException(TExceptionEvent(&Errors, &TMaskCellErrors::Handle));
    // Only events with the Beep flag set are counted. The lambda holds this, so the sink must be
    // removed before the fixture object goes away.
    orv::SetSoundSink([this](const orv::TSoundEvent& e) { Beeps += e.Beep ? 1 : 0; });
  }
  void TearDown() override {
    // The sink and the exception handler both point into this object, so they are detached first,
    // before the base fixture takes down the rest.
    orv::SetSoundSink(nullptr);
    Application->SetOnException(TExceptionEvent());
    GridTableViewTest::TearDown();
  }
  TcxGridTableController* Ctrl() const { return static_cast<TcxGridTableController*>(View->GetController()); }
  TcxGridEditingController* Editing() const { return Ctrl()->GetEditingController(); }
  // The four settings reach the editor or the column as one change: a change each would lay the
  // grid out four times over.
  void SetMask(TcxMaskEditProperties* p, TcxEditMaskKind kind, const char* mask, bool ci) {
    p->BeginUpdate();
    // On for both editors alike, so that the beeps of the two runs can be compared.
    p->SetBeepOnError(true);
    p->SetMaskKind(kind);
    p->SetEditMask(mask);
    p->SetCaseInsensitive(ci);
    p->EndUpdate();
  }
  // Beeps comes from the fixture, not from the editor, so the figure is right only if the caller
  // zeroed the counter just before sending the keys.
  TOutcome Of(TcxMaskEdit* e) {
    return {std::string(e->GetInnerText().c_str()), e->GetInnerSelStart(), e->GetInnerSelLength(), Beeps};
  }
  // The reference run. Each call makes a new editor, so no text, caret or mask setting is left
  // over from the row before.
  TOutcome StandAlone(TcxEditMaskKind kind, const char* mask, bool ci, const std::string& keys) {
    auto* e = new TcxMaskEdit(Form.get());
    e->SetParent(Form.get());
    e->SetBounds(670, 10, 80, 21);
    SetMask(e->GetProperties(), kind, mask, ci);
    Form->Show();
    Run();
    e->SetFocus();
    Run();
    // Whatever sounded while the editor was being shown and focused is dropped; only the keys
    // count.
    Beeps = 0;
    orv::test::SendKeyScript(keys);
    // Taken before the focus moves, because leaving an editor checks its text and may sound or
    // change something that the keys did not.
    TOutcome o = Of(e);
    // The focus goes back to the grid first, so the editor is not the focused control when it is
    // freed.
    View->GetSite()->SetFocus();
    Run();
    e->Free();
    Run();
    return o;
  }
  // byKey: the first character of `keys` opens the editor.
  TOutcome InCell(TcxEditMaskKind kind, const char* mask, bool ci, const std::string& keys, bool byKey) {
    // The column's editor, its mask and the cell's value change as one: the grid is laid out
    // once for them.
    View->BeginUpdate();
    City->SetPropertiesClass(TcxMaskEditProperties::StaticClass());
    SetMask(static_cast<TcxMaskEditProperties*>(City->GetPropertiesObject()), kind, mask, ci);
    // A null value gives the cell's editor the same empty start as the new stand-alone editor; the
    // outcomes could not be compared otherwise.
    View->GetDataController()->SetValue(0, City->GetIndex(), Variant());
    View->EndUpdate();
    Layout();
    View->GetSite()->SetFocus();
    Run();
    // Record and column are both set, so the keys below reach the City cell of record 0 wherever
    // the focus was before.
    Ctrl()->SetFocusedRecordIndex(0);
    Ctrl()->SetFocusedItem(City);
    Run();
    Beeps = 0;
    // Here the whole script goes to the grid with no editor open: its first character has to open
    // the editor and also be entered in it, as the stand-alone editor takes that character as
    // plain input.
    if (byKey) {
      orv::test::SendKeyScript(keys);
    } else {
      orv::headless::PressKey(VK_F2);
      Run();
      // A beep made by F2 itself is not part of the comparison, so the counter starts again once
      // the editor is open.
      Beeps = 0;
      orv::test::SendKeyScript(keys);
    }
    TOutcome o;
    // Without an editor there is nothing to read from GetEdit, so the outcome gets a marker text
    // that shows up in the failure message.
    if (!Editing()->IsEditing()) {
      o.Shown = "<not editing>";
    } else {
      // The unchecked cast relies on the mask properties class given to City at the start of this
      // method.
      o = Of(static_cast<TcxMaskEdit*>(Editing()->GetEdit()));
    }
    // Escape drops the entry, so the incomplete texts many rows end with need not pass the mask's
    // check. If the first Escape leaves the editor open, a second one follows.
    orv::headless::PressKey(VK_ESCAPE);
    Run();
    if (Editing()->IsEditing()) {
      orv::headless::PressKey(VK_ESCAPE);
      Run();
    }
    // Going back to the text editor makes the next row's SetPropertiesClass a real change of
    // class, not a repeat of the one already set.
    City->SetPropertiesClass(TcxTextEditProperties::StaticClass());
    Run();
    return o;
  }
  TcxGridColumn* Country = nullptr;
  TcxGridColumn* City = nullptr;
  TMaskCellErrors Errors;
  // Raised by the sound sink and copied out by Of; StandAlone and InCell zero it before their
  // scripts.
  int Beeps = 0;
};

// One mask and one script. In Keys a part in braces stands for something other than a single typed
// character, which is why a script that starts with a brace cannot open a cell by typing.
struct TKeysRow {
  TcxEditMaskKind Kind;
  const char* Mask;
  const char* Keys;
  bool CaseInsensitive = true;
};

// The rows hold no expected outcome: the stand-alone editor, run first for each row, supplies it.
// A row therefore tells of a difference between the two editors, not of which one is right.
TEST_F(GridRegExprMaskCellTest, TheCellsEditorTakesKeysAsTheStandAloneEditorDoes) {
  FillTowns(3);
  // Neighbouring rows often differ in one thing only, so a failure points to its cause: the key A
  // under [abc]+ is tried with and without case sensitivity, and \d\d-\d\d is tried as a plain and
  // as an extended mask.
  const TKeysRow rows[] = {
      {emkRegExpr, "\\d+", "12a", true},
      {emkRegExpr, "\\d+", "12{H}3", true},
      {emkRegExpr, "\\d+", "123{L}{B}", true},
      {emkRegExpr, "\\d+", "123{H}{D}", true},
      {emkRegExpr, "\\d+", "123{SL}{SL}9", true},
      {emkRegExpr, "[abc]+", "A", false},
      {emkRegExpr, "[abc]+", "A", true},
      {emkRegExpr, "[a-c]+", "A", true},
      {emkRegExpr, "[a-c]+", "A", false},
      {emkRegExpr, "A+", "a", true},
      {emkRegExpr, "A+", "a", false},
      {emkRegExpr, "ab", "ab{L}{D}", true},
      {emkRegExpr, "ab|b", "ab{H}{D}", true},
      {emkRegExpr, "ab", "ab{H}{D}", true},
      {emkRegExpr, "\\d\\d-\\d\\d", "123", true},
      {emkRegExpr, "\\d\\d-\\d\\d", "12-34{H}{R}{R}{R}{B}", true},
      {emkRegExpr, "\\d\\d-\\d\\d", "12-34{H}{R}{SR}{SR}{B}", true},
      {emkRegExpr, "\\d\\d-\\d\\d", "12-34{SL}{SL}{D}", true},
      {emkRegExpr, "\\d\\d-\\d\\d", "12-34{H}{SR}9", true},
      {emkRegExpr, "\\d\\d-\\d\\d", "12-34{H}{SR}{SR}9", true},
      {emkRegExpr, "\\d\\d-\\d\\d", "12-34{H}5", true},
      {emkRegExpr, "\\d\\d-\\d\\d", "12-34{H}{R}{R}{D}", true},
      {emkRegExpr, "[abc]+", "abc{SL}{SL}{L}c", true},
      {emkRegExpr, "[abc]+", "abc{H}{SR}{SR}{R}c", true},
      {emkRegExpr, "[abc]+", "abc{H}{SR}{SR}{L}c", true},
      {emkRegExpr, "[abc]+", "abc{SL}{SL}{R}c", true},
      {emkRegExpr, "[abc]+", "abc{SL}{SL}", true},
      {emkRegExprEx, "\\d\\d-\\d\\d", "12", true},
      {emkRegExprEx, "\\d\\d-\\d\\d", "12{B}", true},
      {emkRegExprEx, "\\d\\d-\\d\\d", "12{L}", true},
      {emkRegExprEx, "\\d\\d-\\d\\d", "12{L}{R}", true},
      {emkRegExprEx, "\\d\\d-\\d\\d", "1234", true},
      {emkRegExprEx, "\\d\\d-\\d\\d", "12345", true},
      {emkRegExprEx, "\\d\\d-\\d\\d", "12-", true},
      {emkRegExprEx, "\\d\\d-\\d\\d", "1234{H}{D}", true},
      {emkRegExprEx, "\\d\\d-\\d\\d", "1234{H}{R}{D}", true},
      {emkRegExprEx, "\\d\\d-\\d\\d", "1234{L}{L}", true},
      {emkRegExprEx, "\\d\\d-\\d\\d", "1234{L}{L}{L}", true},
      {emkRegExprEx, "\\d\\d-\\d\\d", "1234{L}{L}{B}", true},
      {emkRegExprEx, "\\d\\d-\\d\\d", "1234{L}{B}", true},
      {emkRegExprEx, "\\d\\d-\\d\\d", "1234{L}{B}5", true},
      {emkRegExprEx, "\\d\\d-\\d\\d", "1234{L}{B}{D}", true},
      {emkRegExprEx, "\\d\\d-\\d\\d", "1234{SL}{SL}{SL}", true},
      {emkRegExprEx, "\\d\\d-\\d\\d", "1234{SL}{SL}{SL}9", true},
      {emkRegExprEx, "\\d\\d-\\d\\d", "1234{H}{SR}{SR}", true},
      {emkRegExprEx, "\\d\\d-\\d\\d", "1234{H}{SR}{SR}{R}5", true},
      {emkRegExprEx, "\\d\\d-\\d\\d", "1234{H}{SR}{SR}{L}", true},
      {emkRegExprEx, "\\d\\d-\\d\\d", "1234{H}{E}", true},
      {emkRegExprEx, "\\d\\d-\\d\\d", "12{H}5", true},
      {emkRegExprEx, "'('\\d\\d')'", "", true},
      {emkRegExprEx, "'('\\d\\d')'", "{E}", true},
      {emkRegExprEx, "'('\\d\\d')'", "42", true},
      {emkRegExprEx, "'('\\d\\d')'", "{E}42", true},
      {emkRegExprEx, "'('\\d\\d')'", "{E}{B}", true},
      {emkRegExprEx, "'('\\d\\d')'", "{B}", true},
      {emkRegExprEx, "'('\\d\\d')'", "42{B}", true},
      {emkRegExprEx, "'('\\d\\d')'", "42{H}{D}", true},
      {emkRegExprEx, "'('\\d\\d')'", "42{H}5", true},
      {emkRegExprEx, "'('\\d\\d')'", "42{H}{R}", true},
      {emkRegExprEx, "'('\\d\\d')'", "42{L}", true},
      {emkRegExprEx, "'('\\d\\d')'", "42{L}{L}", true},
      {emkRegExprEx, "'('\\d\\d')'", "42{L}{L}{L}", true},
      {emkRegExprEx, "'('\\d\\d')'", "42{L}{L}{B}", true},
      {emkRegExprEx, "'('\\d\\d')'", "42{SL}", true},
      {emkRegExprEx, "'('\\d\\d')'", "42{SL}{SL}", true},
      {emkRegExprEx, "'('\\d\\d')'", "42{SL}{SL}{SL}", true},
      {emkRegExprEx, "'('\\d\\d')'", "42{SL}{SL}{SL}{L}", true},
      {emkRegExprEx, "'('\\d\\d')'", "42{SH}", true},
      {emkRegExprEx, "'('\\d\\d')'", "42{SH}7", true},
      {emkRegExprEx, "'('\\d\\d')'", "42{SH}{B}", true},
      {emkRegExprEx, "'('\\d\\d')'", "42{SH}{D}", true},
      {emkRegExprEx, "'('\\d\\d')'", "42{SH}{R}", true},
      {emkRegExprEx, "'('\\d\\d')'", "42{SH}x", true},
      {emkRegExprEx, "'+7('\\d\\d\\d')'\\d\\d\\d-\\d\\d", "{E}9161234567", true},
      {emkRegExprEx, "'+7('\\d\\d\\d')'\\d\\d\\d-\\d\\d", "{E}916{B}", true},
      {emkRegExprEx, "'+7('\\d\\d\\d')'\\d\\d\\d-\\d\\d", "{E}9{L}", true},
      {emkRegExprEx, "'+7('\\d\\d\\d')'\\d\\d\\d-\\d\\d", "{E}9{L}{L}", true},
      {emkRegExprEx, "'+7('\\d\\d\\d')'\\d\\d\\d-\\d\\d", "{E}9{L}{L}{R}", true},
      {emkRegExprEx, "'+7('\\d\\d\\d')'\\d\\d\\d-\\d\\d", "{E}9{H}{R}{R}", true},
      {emkRegExprEx, "A(B|C)x{2}", "ac", true},
      {emkRegExprEx, "A(B|C)x{2}", "ac{B}", true},
      {emkRegExprEx, "A(B|C)x{2}", "acX", true},
      {emkRegExprEx, "A(B|C)x{2}", "ac", false},
      {emkRegExprEx, "(\\d\\d-)+", "1234", true},
      {emkRegExprEx, "(\\d\\d-)+", "1234{B}", true},
      {emkRegExprEx, "(\\d\\d-)+", "1234{L}", true},
      {emkRegExprEx, "(\\d\\d-)+", "1234{L}{L}", true},
      {emkRegExprEx, "(\\d\\d-)+", "1234{L}{L}{L}", true},
      {emkRegExprEx, "'#'\\d(\\d)?'#'", "{E}1", true},
      {emkRegExprEx, "'#'\\d(\\d)?'#'", "{E}12", true},
      {emkRegExprEx, "'#'\\d(\\d)?'#'", "{E}1#", true},
      {emkRegExprEx, "'#'\\d(\\d)?'#'", "{E}12{B}", true},
      {emkRegExpr, "\\d\\d-\\d\\d", "{V:12-34}", true},
      {emkRegExpr, "\\d+", "12{H}{V:x9}", true},
      {emkRegExpr, "\\d\\d-\\d\\d", "12-34{H}{R}{R}{R}{V:5}", true},
      {emkRegExpr, "\\d\\d-\\d\\d", "12-34{H}{R}{SR}{V:9}", true},
      {emkRegExprEx, "\\d\\d-\\d\\d", "{V:1234}", true},
      {emkRegExprEx, "\\d\\d-\\d\\d", "{V:12-34}", true},
      {emkRegExprEx, "\\d\\d-\\d\\d", "12{V:34}", true},
      {emkRegExprEx, "\\d\\d-\\d\\d", "1234{H}{R}{SR}{V:9}", true},
      {emkRegExprEx, "\\d\\d-\\d\\d", "1234{SH}{V:98}", true},
      {emkRegExprEx, "'('\\d\\d')'", "{E}{V:42}", true},
      {emkRegExprEx, "'('\\d\\d')'", "{E}{V:(42)}", true},
      {emkRegExprEx, "'('\\d\\d')'", "42{SH}{V:17}", true},
      {emkRegExprEx, "'('\\d\\d')'", "{V:42}", true},
      {emkRegExprEx, "'+7('\\d\\d\\d')'\\d\\d\\d-\\d\\d", "{E}{V:9161234567}", true},
      {emkRegExprEx, "'+7('\\d\\d\\d')'\\d\\d\\d-\\d\\d", "{E}{V:+7(916)123-45}", true},
      {emkRegExprEx, "A(B|C)x{2}", "{E}{V:c}", true},
      {emkRegExprEx, "A(B|C)x{2}", "{E}{V:AC}", true},
      {emkRegExprEx, "A(B|C)x{2}", "{E}{V:ac}", true},
      {emkRegExprEx, "(\\d\\d-)+", "{V:123456}", true},
      {emkRegExprEx, "\\d\\d-\\d\\d", "1234{L}{L}{L}{V:9}", true},
      {emkRegExpr, "[abc]+", "{V:ABC}", true},
      {emkRegExpr, "[abc]+", "{V:ABC}", false},
  };
  for (const TKeysRow& r : rows) {
    SCOPED_TRACE(std::string(r.Kind == emkRegExpr ? "plain " : "extended ") + r.Mask + " keys " + r.Keys);
    const TOutcome alone = StandAlone(r.Kind, r.Mask, r.CaseInsensitive, r.Keys);
    const TOutcome f2 = InCell(r.Kind, r.Mask, r.CaseInsensitive, r.Keys, false);
    EXPECT_EQ(alone, f2) << "F2";
    // Only a script that starts with a character can open the editor by typing. "12a" is run both
    // ways; "{E}42" and the empty script are run with F2 alone.
    if (r.Keys[0] != '{' && r.Keys[0] != '\0') {
      const TOutcome typed = InCell(r.Kind, r.Mask, r.CaseInsensitive, r.Keys, true);
      EXPECT_EQ(alone, typed) << "typed";
    }
  }
}


// No editor is opened here. The text is read from the cell's view info, and record 1 is used,
// which the test does not focus.
TEST_F(GridRegExprMaskCellTest, TheCellShowsTheValueFittedToTheMask) {
  struct TShow {
    TcxEditMaskKind Kind;
    const char* Mask;
    const char* Value;
    const char* Shown;
  };
  // The fitted text can be shorter or longer than the value. Under \d+ the value 12a3 loses its
  // letter and shows 123; under \d\d-\d\d the value 1234 shows only 12-, while 12-34 shows whole;
  // ab under A(B|C)x{2} takes the mask's case and gains its fixed end, ABxx.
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
  FillTowns(3);
  for (const TShow& r : rows) {
    SCOPED_TRACE(std::string(r.Kind == emkRegExpr ? "plain " : "extended ") + r.Mask + " value " + r.Value);
    City->SetPropertiesClass(TcxMaskEditProperties::StaticClass());
    SetMask(static_cast<TcxMaskEditProperties*>(City->GetPropertiesObject()), r.Kind, r.Mask, true);
    View->GetDataController()->SetValue(1, City->GetIndex(), Variant(AnsiString(r.Value)));
    // The view info is fetched only after the new mask and value have been laid out; one fetched
    // earlier could still hold the previous row's text.
    Layout();
    Run();
    auto* text = dynamic_cast<TcxCustomTextEditViewInfo*>(Row(1)->Cell(City->GetVisibleIndex())->GetEditViewInfo());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->ShownText, r.Shown);
    City->SetPropertiesClass(TcxTextEditProperties::StaticClass());
  }
}

// Each row is left once with Enter and once with Down, and both must give the same error and the
// same stored value.
TEST_F(GridRegExprMaskCellTest, LeavingTheCellChecksTheTextAndWritesIt) {
  struct TLeave {
    TcxEditMaskKind Kind;
    const char* Mask;
    const char* Keys;
    // Lets an incomplete text through: 12-3 under \d\d-\d\d is refused when this is false and
    // written as it stands when it is true.
    bool IgnoreMaskBlank;
    // Empty means that leaving must succeed without a message.
    const char* Error;
    // What record 0 holds afterwards; for a refused text this is the 55-55 it held before.
    const char* Value;
  };
  // With the mask '('\d\d')' a lone 4 is refused, but 4 followed by {B} leaves only the forced
  // bracket, and that is accepted and written as "(" even though IgnoreMaskBlank is false.
  const TLeave rows[] = {
      {emkRegExpr, "\\d\\d-\\d\\d", "12-3", false, "The edit value is invalid", "55-55"},
      {emkRegExpr, "\\d\\d-\\d\\d", "12-3", true, "", "12-3"},
      {emkRegExpr, "\\d\\d-\\d\\d", "12-34", false, "", "12-34"},
      {emkRegExprEx, "\\d\\d-\\d\\d", "12", false, "The edit value is invalid", "55-55"},
      {emkRegExprEx, "\\d\\d-\\d\\d", "12", true, "", "12-"},
      {emkRegExprEx, "\\d\\d-\\d\\d", "1234", false, "", "12-34"},
      {emkRegExprEx, "'('\\d\\d')'", "4{B}", false, "", "("},
      {emkRegExprEx, "'('\\d\\d')'", "4", false, "The edit value is invalid", "55-55"},
      {emkRegExprEx, "'('\\d\\d')'", "42", false, "", "(42)"},
      {emkRegExpr, "[abc]+", "A", false, "", "a"},
      {emkRegExprEx, "A(B|C)x{2}", "c", false, "", "ACxx"},
  };
  FillTowns(3);
  for (const TLeave& r : rows)
    for (Word leave : {Word(VK_RETURN), Word(VK_DOWN)}) {
      SCOPED_TRACE(std::string(r.Kind == emkRegExpr ? "plain " : "extended ") + r.Mask + " keys " + r.Keys +
                   (leave == VK_RETURN ? " Enter" : " Down"));
      View->BeginUpdate();  // the column's editor, its mask and the cell's value: one layout
      City->SetPropertiesClass(TcxMaskEditProperties::StaticClass());
      auto* p = static_cast<TcxMaskEditProperties*>(City->GetPropertiesObject());
      SetMask(p, r.Kind, r.Mask, true);
      p->SetIgnoreMaskBlank(r.IgnoreMaskBlank);
      // No row expects 55-55 from a successful write, so finding it afterwards means that nothing
      // was written.
      View->GetDataController()->SetValue(0, City->GetIndex(), Variant(AnsiString("55-55")));
      View->EndUpdate();
      Layout();
      View->GetSite()->SetFocus();
      Run();
      // The pass before may have ended with Down and moved the focus, so record and column are set
      // again.
      Ctrl()->SetFocusedRecordIndex(0);
      Ctrl()->SetFocusedItem(City);
      orv::headless::PressKey(VK_F2);
      Run();
      ASSERT_TRUE(Editing()->IsEditing());
      // The cell's value selected whole and deleted: the editor starts empty (or with its forced
      // prefix).
      orv::test::SendKeyScript("{E}{SH}{D}");
      // Cleared after the old value is deleted, so only messages from the row's own keys and from
      // leaving are counted.
      Errors.Messages.clear();
      orv::test::SendKeyScript(r.Keys);
      orv::headless::PressKey(leave);
      Run();
      if (*r.Error) {
        // This has to stop the test: the next line reads the first message, which exists only if
        // the count is right.
        ASSERT_EQ(Errors.Messages.size(), 1u);
        EXPECT_EQ(Errors.Messages[0], r.Error);
        // A refused text keeps the user in the cell, with the editor still open.
        EXPECT_TRUE(Editing()->IsEditing());
      } else {
        EXPECT_TRUE(Errors.Messages.empty()) << (Errors.Messages.empty() ? "" : Errors.Messages[0].c_str());
      }
      // Read before the Escapes below, so it shows what leaving wrote. Record 0 is named outright
      // because Down may have moved the focus to another record.
      const Variant v = View->GetDataController()->GetValue(0, City->GetIndex());
      // A null is spelled out, so it cannot pass for an empty text.
      EXPECT_EQ(VarIsNull(v) ? AnsiString("<null>") : VarToStr(v), r.Value);
      // A refused row still has its editor open. The limit of three keeps an editor that will not
      // close from hanging the test.
      for (int i = 0; i < 3 && Editing()->IsEditing(); ++i) {
        orv::headless::PressKey(VK_ESCAPE);
        Run();
      }
      City->SetPropertiesClass(TcxTextEditProperties::StaticClass());
      Run();
    }
}


}  // namespace
}  // namespace grid_table_view_test
