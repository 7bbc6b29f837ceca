// The mask editor on the headless window system: a classic mask filled character by character
// with literals skipped and wrong characters refused, caret keys, Delete and Backspace writing
// blanks, validation; regular-expression masks typed character by character, with forced
// characters appearing by themselves in the extended mode.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "components/editors/cxFilterControlUtils.h"
#include "components/editors/cxMaskEdit.h"
#include "platform/controls/Forms.h"
#include "platform/controls/UserControls.h"
#include "platform/controls/tests/support/HeadlessFormTest.h"
#include "platform/forms/Filer.h"
#include "platform/windowing/Headless.h"
#include "platform/windowing/User.h"

namespace {

using orv::test::Owned;

class TMaskEditLog : public TObject {
 public:
  void OwnerKey(TObject*, Word& key, TShiftState) { Keys.push_back(key); }
  std::vector<Word> Keys;
};

class MaskEditTest : public orv::test::HeadlessFormTest {
 protected:
  MaskEditTest() : HeadlessFormTest({100, 100, 300, 200}) {}
  TcxMaskEdit* Add(TcxEditMaskKind kind, const AnsiString& mask) {
    auto* e = new TcxMaskEdit(Form.get());
    e->SetParent(Form.get());
    e->SetBounds(10, 10, 150, 21);
    e->GetProperties()->SetMaskKind(kind);
    e->GetProperties()->SetEditMask(mask);
    e->SetOnOwnerKeyDown(TKeyEvent(&Log, &TMaskEditLog::OwnerKey));
    Form->Show();
    Run();
    e->SetFocus();
    Run();
    return e;
  }
  static void Type(const AnsiString& text) {
    orv::headless::TypeText(text);
    Run();
  }
  static void Press(int vk, bool shift = false, bool ctrl = false) {
    orv::headless::PressKey(vk, shift, ctrl);
    Run();
  }
  static AnsiString Shown(TcxMaskEdit* e) { return e->GetInnerText(); }
  // A click in the inner edit just right of the boundary before character `index`.
  static void ClickBefore(TcxMaskEdit* e, Integer index) {
    HWND h = e->GetInnerEdit()->GetControl()->GetHandle();
    const LRESULT pos = SendMessage(h, EM_POSFROMCHAR, WPARAM(index), 0);
    POINT p{LOWORD(std::uintptr_t(pos)) + 1, HIWORD(std::uintptr_t(pos)) + 3};
    ClientToScreen(h, &p);
    orv::headless::AdvanceTime(5000);  // no double click with an earlier click
    orv::headless::Click(p.X, p.Y);
    Run();
  }

  // A click in the inner edit right of its text.
  static void ClickRightOfText(TcxMaskEdit* e) {
    HWND h = e->GetInnerEdit()->GetControl()->GetHandle();
    RECT r;
    GetClientRect(h, &r);
    POINT p{r.Right - 3, (r.Top + r.Bottom) / 2};
    ClientToScreen(h, &p);
    orv::headless::AdvanceTime(5000);  // no double click with an earlier click
    orv::headless::Click(p.X, p.Y);
    Run();
  }

  TMaskEditLog Log;
};

TEST_F(MaskEditTest, ADateMaskFillsPositionByPositionAndRefusesWhatDoesNotFit) {
  TcxMaskEdit* e = Add(emkStandard, "99.99.9999");
  EXPECT_EQ(Shown(e), "__.__.____");
  Press(VK_HOME);
  struct Step {
    const char* typed;
    const char* shown;
  };
  for (const Step& s : {Step{"1", "1_.__.____"}, Step{"2", "12.__.____"}, Step{"x", "12.__.____"},
                        Step{"0", "12.0_.____"}, Step{"3", "12.03.____"}, Step{"2024", "12.03.2024"},
                        Step{"5", "12.03.2024"}}) {
    Type(s.typed);
    EXPECT_EQ(Shown(e), s.shown) << "after " << s.typed;
  }
  EXPECT_EQ(e->GetText(), "12.03.2024");
  EXPECT_TRUE(e->ValidateEditValue(false));
  e->PostEditValue();
  EXPECT_EQ(VarToStr(e->GetEditValueProperty()), "12.03.2024");
}

TEST_F(MaskEditTest, CaretKeysSkipLiteralsAndDeleteWritesBlanks) {
  TcxMaskEdit* e = Add(emkStandard, "99.99.9999");
  Press(VK_HOME);
  Type("12032024");
  Press(VK_HOME);
  EXPECT_EQ(e->GetInnerSelStart(), 0);
  Press(VK_RIGHT);
  Press(VK_RIGHT);
  // The dot is skipped.
  EXPECT_EQ(e->GetInnerSelStart(), 3);
  Press(VK_DELETE);
  EXPECT_EQ(Shown(e), "12._3.2024");
  EXPECT_EQ(e->GetInnerSelStart(), 3);
  Press(VK_BACK);
  EXPECT_EQ(Shown(e), "1_._3.2024");
  // Nines are optional digits; zeros are required ones.
  EXPECT_TRUE(e->ValidateEditValue(false));
  e->GetProperties()->SetEditMask("00.00.0000");
  EXPECT_FALSE(e->GetMode()->IsTextValid("1_._3.2024"));
  EXPECT_TRUE(e->GetMode()->IsTextValid("12.03.2024"));
  // Up and Down go to the owner; Left at the first position too.
  Log.Keys.clear();
  Press(VK_UP);
  Press(VK_HOME);
  Press(VK_LEFT);
  EXPECT_EQ(Log.Keys, (std::vector<Word>{VK_UP, VK_LEFT}));
}

// The mode's caret is one selected character with the edit's caret after it: Shift+Right grows
// the selection from there one character at a time.
TEST_F(MaskEditTest, ShiftRightExtendsTheSelectionFromTheCaret) {
  TcxMaskEdit* e = Add(emkStandard, "9999");
  Press(VK_HOME);
  Type("1234");
  Press(VK_HOME);
  ASSERT_EQ(e->GetInnerSelStart(), 0);
  ASSERT_EQ(e->GetInnerSelLength(), 1);
  Press(VK_RIGHT, true);
  EXPECT_EQ(e->GetInnerSelStart(), 0);
  EXPECT_EQ(e->GetInnerSelLength(), 2);
  Press(VK_RIGHT, true);
  EXPECT_EQ(e->GetInnerSelLength(), 3);
  Type("5");
  EXPECT_EQ(Shown(e), "5__4");
}

// Shift+Left grows the selection by one character a press, as Shift+Right does: from the caret
// (one selected character) the first press takes the character before it as well.
TEST_F(MaskEditTest, ShiftLeftExtendsTheSelectionOneCharacterAPress) {
  struct Case {
    bool fromEnd;
    Integer starts[3];
    Integer lengths[3];
  };
  for (const Case& k : {Case{false, {2, 1, 0}, {2, 3, 4}}, Case{true, {3, 2, 1}, {1, 2, 3}}}) {
    SCOPED_TRACE(k.fromEnd ? "from the end" : "from the caret on the last position");
    TcxMaskEdit* e = Add(emkStandard, "9999");
    Press(VK_HOME);
    Type("1234");
    if (!k.fromEnd) {
      Press(VK_LEFT);
      ASSERT_EQ(e->GetInnerSelStart(), 3);
      ASSERT_EQ(e->GetInnerSelLength(), 1);
    }
    for (int i = 0; i < 3; ++i) {
      SCOPED_TRACE(i + 1);
      Press(VK_LEFT, true);
      EXPECT_EQ(e->GetInnerSelStart(), k.starts[i]);
      EXPECT_EQ(e->GetInnerSelLength(), k.lengths[i]);
    }
    e->Free();
  }
}

TEST_F(MaskEditTest, ARegularExpressionMaskTakesOnlyWhatTheExpressionCanContinueWith) {
  TcxMaskEdit* e = Add(emkRegExpr, "\\d+");
  Type("12a3");
  EXPECT_EQ(Shown(e), "123");
  Press(VK_BACK);
  EXPECT_EQ(Shown(e), "12");
  EXPECT_TRUE(e->GetMode()->IsTextValid("12"));
  EXPECT_FALSE(e->GetMode()->IsTextValid("12a"));
  EXPECT_TRUE(e->GetMode()->IsTextValid(""));
}

// Letter positions, case rules and the identifier class take "A" to "Z" and "a" to "z": a
// Cyrillic letter typed into a letter position is refused, and an upper-case rule leaves it as
// typed.
TEST_F(MaskEditTest, LettersOfMasksAreTheAsciiLetters) {
  struct Case {
    TcxEditMaskKind kind;
    const char* mask;
    const char* typed;
    const char* shown;
  };
  for (const Case& k : {Case{emkStandard, ">LLL", "жab", "AB_"}, Case{emkStandard, ">CCC", "жab", "жAB"},
                        Case{emkStandard, "<AA", "Ё1", "1_"}, Case{emkRegExpr, "\\w+", "aжb_Ё", "ab_"}}) {
    SCOPED_TRACE(k.mask);
    TcxMaskEdit* e = Add(k.kind, k.mask);
    Press(VK_HOME);
    Type(orv::Utf8ToAnsi(k.typed));
    EXPECT_EQ(orv::AnsiToUtf8(Shown(e)), k.shown);
    e->Free();
  }
}

TEST_F(MaskEditTest, TheExtendedModeShowsForcedCharactersByThemselves) {
  TcxMaskEdit* e = Add(emkRegExprEx, "\\d\\d-\\d\\d");
  Type("1");
  EXPECT_EQ(Shown(e), "1");
  Type("2");
  EXPECT_EQ(Shown(e), "12-");
  EXPECT_EQ(e->GetInnerSelStart(), 3);
  Type("x");
  EXPECT_EQ(Shown(e), "12-");
  Type("34");
  EXPECT_EQ(Shown(e), "12-34");
  EXPECT_TRUE(e->ValidateEditValue(false));
}

TEST_F(MaskEditTest, AForcedPrefixStandsInTheEmptyTextAndClosesByItself) {
  TcxMaskEdit* e = Add(emkRegExprEx, "'('\\d\\d')'");
  AnsiString empty;
  e->GetMode()->GetEmptyText(empty);
  EXPECT_EQ(empty, "(");
  EXPECT_TRUE(e->GetMode()->IsTextValid("("));
  e->SetTextProperty("");
  Press(VK_END);
  Type("42");
  EXPECT_EQ(Shown(e), "(42)");
}

// A program that has made no mask editor yet still finds the mask editor among the registered
// editor properties (a grid column read from a form description looks its properties class up
// there by name) and its filter helper. Run alone, this case is the first user of the unit.
TEST(cxMaskEditProperties, TheMaskEditorIsRegisteredBeforeAnyIsMade) {
  TcxRegisteredClasses* registry = GetEditPropertiesRegistry();
  EXPECT_EQ(registry->FindByClassName("TcxMaskEditProperties"), TcxMaskEditProperties::StaticClass());
  const Integer index = registry->IndexOfClass(TcxMaskEditProperties::StaticClass());
  ASSERT_GE(index, 0);
  EXPECT_EQ(registry->GetItemDescription(index), "MaskEdit");
  EXPECT_EQ(FilterEditsController()->FindRegisteredClass(TcxMaskEditProperties::StaticClass()),
            TcxFilterMaskEditHelper::StaticClass());
}

TEST(cxMaskEditProperties, AMaskLeavesNoLengthAndSpacesAreNoMask) {
  Owned<TcxMaskEditProperties> p(new TcxMaskEditProperties(nullptr));
  p->SetEditMask("   ");
  EXPECT_FALSE(p->IsMasked());
  p->SetEditMask("999");
  EXPECT_TRUE(p->IsMasked());
  p->SetMaxLength(7);
  EXPECT_EQ(p->GetMaxLength(), 0);
  p->SetCharCase(ecUpperCase);
  p->SetCaseInsensitive(false);
  EXPECT_TRUE(p->GetCaseInsensitive());
  p->SetMaskKind(emkRegExpr);
  EXPECT_THROW(p->SetEditMask("(\\d"), EcxMaskEditError);
  EXPECT_EQ(p->GetOwnEditMask(), "999");
  Variant shown;
  p->SetMaskKind(emkStandard);
  p->SetEditMask("99.99");
  p->EditValueToDisplayValue(Variant(AnsiString("1234")), shown, true);
  EXPECT_EQ(VarToStr(shown), "12.34");
}

// At the text's end: Right goes to the owner, Shift+Delete with nothing selected blanks the
// character before the caret as Backspace does.
TEST_F(MaskEditTest, AtTheEndRightGoesToTheOwnerAndShiftDeleteActsAsBackspace) {
  TcxMaskEdit* e = Add(emkStandard, "9999");
  Press(VK_HOME);
  Type("1234");
  ASSERT_EQ(e->GetInnerSelStart(), 4);
  ASSERT_EQ(e->GetInnerSelLength(), 0);
  Log.Keys.clear();
  Press(VK_RIGHT);
  EXPECT_EQ(Log.Keys, (std::vector<Word>{VK_RIGHT}));
  Press(VK_DELETE, true);
  EXPECT_EQ(Shown(e), "123_");
}

// Backspace with Shift held blanks the one character before the caret, as Backspace alone does:
// the Shift of the key extends no selection for it to blank.
TEST_F(MaskEditTest, ShiftBackspaceBlanksOneCharacterAsBackspaceDoes) {
  struct Case {
    bool fromEnd;
    const char* shown;
    Integer caret;
  };
  for (const Case& k : {Case{false, "12_4", 2}, Case{true, "123_", 3}}) {
    SCOPED_TRACE(k.fromEnd ? "at the end" : "on the last position");
    for (bool shift : {false, true}) {
      SCOPED_TRACE(shift ? "Shift+Backspace" : "Backspace");
      TcxMaskEdit* e = Add(emkStandard, "9999");
      Press(VK_HOME);
      Type("1234");
      if (!k.fromEnd) Press(VK_LEFT);
      Press(VK_BACK, shift);
      EXPECT_EQ(Shown(e), k.shown);
      EXPECT_EQ(e->GetInnerSelStart(), k.caret);
      EXPECT_EQ(e->GetInnerSelLength(), 1);
      e->Free();
    }
  }
}

// Ctrl with a letter, or with Backspace (the delete character), types no character into a mask
// position, even one that takes every character: the text keeps its blanks and its value no
// control characters.
TEST_F(MaskEditTest, CtrlKeysWriteNoControlCharactersIntoTheMask) {
  TcxMaskEdit* e = Add(emkStandard, "CCCC");
  Press(VK_HOME);
  Type("ab");
  for (int key : {int('Z'), int('A'), int('B'), int('Q'), int(VK_BACK)}) {
    SCOPED_TRACE(key == VK_BACK ? std::string("Ctrl+Backspace") : std::string("Ctrl+") + char(key));
    Press(key, false, true);
    EXPECT_EQ(Shown(e), "ab__");
    EXPECT_EQ(e->GetText(), "ab  ");
  }
  Press(VK_HOME);
  Press(VK_RIGHT);
  Press(VK_RIGHT);
  Type("cd");
  EXPECT_EQ(Shown(e), "abcd");
}

// A text pasted into a classic mask goes in without its control characters (a tab, a line
// break), as typing takes it: a line break would cut the one-line edit's text short of the
// mask's positions, and a tab would stand in the value unseen.
TEST_F(MaskEditTest, APasteIntoAClassicMaskLeavesOutControlCharacters) {
  struct Case {
    const char* mask;
    const char* pasted;
    const char* shown;
    const char* text;
    Integer caret;
  };
  for (const Case& k : {Case{"CCCCCC", "a\tb\r\nc", "abc___", "abc   ", 3}, Case{"CCCC", "xy\n", "xy__", "xy  ", 2},
                        Case{"99-99", "12\r\n34", "12-34", "12-34", 4}}) {
    SCOPED_TRACE(k.mask);
    TcxMaskEdit* e = Add(emkStandard, k.mask);
    Press(VK_HOME);
    orv::headless::SetDesktopClipboard(k.pasted);
    Press('V', false, true);
    EXPECT_EQ(Shown(e), k.shown);
    EXPECT_EQ(e->GetText(), k.text);
    EXPECT_EQ(e->GetInnerSelStart(), k.caret);
    e->Free();
  }
}

// A paste overwrites the positions from the caret on, as many as the pasted text fills, and
// leaves the characters after them where they stand. The whole text was fitted into the mask
// afresh: a pasted character no position takes let the characters after it move one position
// back, a character that only a later position takes carried them past the mask's end, and a
// paste over a literal pushed them forward, so the value lost or moved characters the paste never
// reached. Behind the text there is no position to paste over, as there is none to type into;
// a mask filled from its end took the pasted characters there and pushed the text out at its start.
TEST_F(MaskEditTest, APasteIntoAClassicMaskLeavesTheCharactersAfterItInPlace) {
  struct Case {
    const char* mask;
    const char* typed;
    int rights;
    const char* pasted;
    const char* shown;
    const char* value;
  };
  for (const Case& k : {Case{"99-99;1;_", "1234", 0, "a", "_2-34", " 2-34"},
                        Case{"99-99;1;_", "1234", 0, "567", "56-74", "56-74"},
                        Case{"(999)9a;0;#", "59102", 1, "a", "(5#1)02", "5 102"},
                        Case{"!999;1;_", "123", 1, "x", "1_3", "1 3"},
                        Case{"99-99;1;_", "1234", 0, "1234", "12-34", "12-34"},
                        Case{"99-99;1;_", "1234", 1, "5-6", "15-64", "15-64"},
                        Case{"!999;1;_", "46", -1, "2", "46_", "46 "},
                        Case{"l0;1;_", "c2", 0, "5", "_2", " 2"}, Case{"ll00;1;_", "ab12", 0, "x5", "x_12", "x 12"}}) {
    SCOPED_TRACE(std::string(k.mask) + " pasted " + k.pasted);
    TcxMaskEdit* e = Add(emkStandard, k.mask);
    auto* next = new TcxMaskEdit(Form.get());
    next->SetParent(Form.get());
    next->SetBounds(10, 50, 150, 21);
    Run();
    e->SetFocus();
    Run();
    Press(VK_HOME);
    Type(k.typed);
    Press(VK_HOME);
    // -1 stands for End: the caret behind the text.
    if (k.rights < 0) Press(VK_END);
    for (int i = 0; i < k.rights; ++i) Press(VK_RIGHT);
    orv::headless::SetDesktopClipboard(k.pasted);
    Press('V', false, true);
    EXPECT_EQ(Shown(e), k.shown);
    Press(VK_TAB);
    ASSERT_TRUE(next->Focused());
    EXPECT_EQ(VarToStr(e->GetEditValueProperty()), k.value);
    EXPECT_EQ(e->GetText(), k.value);
    next->Free();
    e->Free();
  }
}

// A program (or a menu item of its own) that pastes into an editor the user is not in pastes over
// the characters shown, and the characters after them stay where they are, as in a focused
// editor. The whole text was fitted into the mask afresh: a pasted character no position took let
// the characters after it move back a position, and the text shown without the literals was
// fitted as though it held them, so a value's own character equal to a literal went into the
// literal's place and was lost.
TEST_F(MaskEditTest, APasteIntoAnEditorTheUserIsNotInLeavesTheCharactersAfterItInPlace) {
  struct Case {
    const char* mask;
    const char* value;
    Integer start;
    Integer length;
    const char* pasted;
    const char* result;
  };
  for (const Case& k : {Case{"99-99;1;_", "12-34", 0, 1, "a", " 2-34"}, Case{"99-99;0;_", "1234", 0, 1, "a", " 234"},
                        Case{"cc-cc;0;_", "ab-c", 3, 1, "d", "ab-d"}, Case{"99-99;0;_", "1234", 1, 1, "9", "1934"},
                        Case{"99-99;0;_", "1234", 2, 0, "56", "1256"}, Case{"99-99;1;_", "12-34", 3, 0, "7", "12-74"}}) {
    SCOPED_TRACE(std::string(k.mask) + " pasted " + k.pasted);
    auto* other = new TcxMaskEdit(Form.get());
    other->SetParent(Form.get());
    other->SetBounds(10, 50, 100, 21);
    TcxMaskEdit* e = Add(emkStandard, k.mask);
    e->SetEditValue(Variant(AnsiString(k.value)));
    other->SetFocus();
    Run();
    ASSERT_FALSE(e->Focused());
    ASSERT_EQ(e->GetText(), k.value);
    e->SetSelection(k.start, k.length);
    orv::headless::SetDesktopClipboard(k.pasted);
    e->PasteFromClipboard();
    Run();
    EXPECT_EQ(e->GetText(), k.result);
    EXPECT_EQ(VarToStr(e->GetEditValueProperty()), k.result);
    e->Free();
    other->Free();
  }
}

// A mask filled from its end fits a pasted text from the end of the positions it pastes over, as
// it fits any text: a pasted character none of them takes gives way to the ones before it, and of
// a text longer than the room the last characters stay. The positions pasted over reach past the
// literals among them, as far as a paste fills in any classic mask; the characters before and
// after them stay where they are, and a paste over a literal alone goes on into the next
// position, as a typed character does.
TEST_F(MaskEditTest, APasteIntoAMaskFilledFromItsEndFitsFromTheEndOfThePositionsPastedOver) {
  struct Case {
    const char* mask;
    const char* typed;
    int rights;
    const char* pasted;
    const char* shown;
    const char* value;
  };
  for (const Case& k : {Case{"!999;1;_", "", 0, "1a", "_1_", " 1 "}, Case{"!999;1;_", "", 0, "123456789", "789", "789"},
                        Case{"!(999) 999;0;_", "123456", 0, "5-6", "(_56) 456", " 56456"},
                        Case{"!999;1;_", "123", 1, "x", "1_3", "1 3"},
                        Case{"!99-99;1;_", "1234", 2, "-5", "12-_5", "12- 5"},
                        Case{"!(999) 999;0;_", "123456", 2, "7", "(127) 456", "127456"},
                        Case{"!99\\.99\\.9999;1;_", "31122024", 0, "1612", "16.12.2024", "16.12.2024"}}) {
    SCOPED_TRACE(std::string(k.mask) + " pasted " + k.pasted);
    TcxMaskEdit* e = Add(emkStandard, k.mask);
    Press(VK_HOME);
    Type(k.typed);
    Press(VK_HOME);
    for (int i = 0; i < k.rights; ++i) Press(VK_RIGHT);
    orv::headless::SetDesktopClipboard(k.pasted);
    Press('V', false, true);
    EXPECT_EQ(Shown(e), k.shown);
    EXPECT_EQ(e->GetText(), k.value);
    e->Free();
  }
  // The caret the program left on the opening parenthesis.
  TcxMaskEdit* e = Add(emkStandard, "!(999) 999;0;_");
  e->SetTextProperty("123456");
  Run();
  ASSERT_EQ(Shown(e), "(123) 456");
  ASSERT_EQ(e->GetInnerSelStart(), 0);
  orv::headless::SetDesktopClipboard("7");
  Press('V', false, true);
  EXPECT_EQ(Shown(e), "(723) 456");
  EXPECT_EQ(e->GetText(), "723456");
}

// A caret the program left on a literal (its Text set while focused) takes a paste into the
// next position, as it takes a typed character, and the characters after it stay in place.
TEST_F(MaskEditTest, APasteAtALiteralGoesIntoTheNextPosition) {
  TcxMaskEdit* e = Add(emkStandard, "(999)9a;0;#");
  e->SetTextProperty("59102");
  Run();
  ASSERT_EQ(Shown(e), "(591)02");
  ASSERT_EQ(e->GetInnerSelStart(), 0);
  orv::headless::SetDesktopClipboard("1");
  Press('V', false, true);
  EXPECT_EQ(Shown(e), "(191)02");
  EXPECT_EQ(e->GetText(), "19102");
}

// After a paste the caret stands as many positions past the paste's start as characters were
// pasted, and a literal there is passed over. Where the pasted characters went on past a literal
// the caret stays on the last of them, and the next typed character replaces it.
TEST_F(MaskEditTest, ThePasteLeavesTheCaretAsManyPositionsOnAsCharactersWerePasted) {
  struct Case {
    const char* mask;
    const char* text;
    bool home;
    const char* pasted;
    const char* shown;
    Integer caret;
    const char* typed;
    const char* shownAfterTyping;
  };
  for (const Case& k : {Case{"99-99;1;_", "12-34", true, "123", "12-34", 3, "9", "12-94"},
                        Case{"99-99;1;_", "12-34", true, "12", "12-34", 3, "9", "12-94"},
                        Case{"!99\\.99\\.9999;1;_", "31.12.2024", true, "1612", "16.12.2024", 4, "3", "16.13.2024"},
                        Case{"(999)9a;0;#", "59102", false, "1", "(191)02", 1, "7", "(791)02"}}) {
    SCOPED_TRACE(std::string(k.mask) + " pasted " + k.pasted);
    TcxMaskEdit* e = Add(emkStandard, k.mask);
    e->SetTextProperty(k.text);
    Run();
    if (k.home) Press(VK_HOME);
    orv::headless::SetDesktopClipboard(k.pasted);
    Press('V', false, true);
    EXPECT_EQ(Shown(e), k.shown);
    EXPECT_EQ(e->GetInnerSelStart(), k.caret);
    EXPECT_EQ(e->GetInnerSelLength(), 1);
    Type(k.typed);
    EXPECT_EQ(Shown(e), k.shownAfterTyping);
    e->Free();
  }
}

// With IgnoreMaskBlank a text of blanks and literals only is valid; once one position is
// filled the whole mask must be satisfied.
TEST_F(MaskEditTest, IgnoreMaskBlankLetsOnlyTheWhollyBlankTextPass) {
  TcxMaskEdit* e = Add(emkStandard, "00.00");
  e->GetProperties()->SetIgnoreMaskBlank(true);
  EXPECT_TRUE(e->GetMode()->IsTextValid("__.__"));
  EXPECT_FALSE(e->GetMode()->IsTextValid("1_.__"));
  EXPECT_TRUE(e->GetMode()->IsTextValid("12.34"));
  e->GetProperties()->SetIgnoreMaskBlank(false);
  EXPECT_FALSE(e->GetMode()->IsTextValid("__.__"));
}

// A group that may match nothing, such as (a?) or (a*), may be left out at the end of a mask
// as anywhere else: the plain mode takes x alone for x(a?), and the extended mode neither
// shows the optional letter by itself nor stores it in an empty editor.
TEST_F(MaskEditTest, AGroupThatMayMatchNothingIsNeitherRequiredNorForced) {
  struct Case {
    TcxEditMaskKind kind;
    const char* mask;
    const char* typed;
    const char* shown;
  };
  for (const Case& k : {Case{emkRegExpr, "x(a?)", "x", "x"}, Case{emkRegExprEx, "x(a?)", "", "x"},
                        Case{emkRegExprEx, "(a*)", "", ""}, Case{emkRegExprEx, "(a*)", "aa", "aa"}}) {
    SCOPED_TRACE(k.mask);
    TcxMaskEdit* e = Add(k.kind, k.mask);
    Press(VK_END);
    Type(k.typed);
    EXPECT_EQ(Shown(e), k.shown);
    EXPECT_TRUE(e->ValidateEditValue(false));
    e->Free();
  }
}

// CharCase applies to what a masked editor shows and keeps, whatever writes the text into the
// edit box: the classic mask puts each typed character there itself, a regular-expression mask
// puts back the text in the expression's own case. Capitals shown for letters that a range of
// small letters took still pass validation when the user leaves.
TEST_F(MaskEditTest, AnUpperCaseEditorTurnsLettersTypedIntoAMaskToCapitals) {
  struct Case {
    TcxEditMaskKind kind;
    const char* mask;
  };
  for (const Case& k : {Case{emkStandard, "LLL"}, Case{emkStandard, "CCC"}, Case{emkRegExpr, "[abc]+"},
                        Case{emkRegExprEx, "[abc]+"}, Case{emkRegExpr, "[a-z]+"}, Case{emkRegExprEx, "[a-z]+"}}) {
    SCOPED_TRACE(k.mask);
    TcxMaskEdit* e = Add(k.kind, k.mask);
    e->GetProperties()->SetCharCase(ecUpperCase);
    Run();
    Press(VK_HOME);
    Type("abc");
    EXPECT_EQ(Shown(e), "ABC");
    EXPECT_EQ(e->GetText(), "ABC");
    // Leaving the editor keeps the capitals, on the screen and in the value.
    TcxMaskEdit* next = Add(emkStandard, "");
    ASSERT_FALSE(e->Focused());
    EXPECT_EQ(Shown(e), "ABC");
    EXPECT_EQ(VarToStr(e->GetEditValueProperty()), "ABC");
    next->Free();
    e->Free();
  }
}

// Switching between the classic and a regular-expression kind clears the mask; between the
// two regular-expression kinds it stays.
TEST_F(MaskEditTest, TheMaskGoesWhenTheMaskLanguageChanges) {
  TcxMaskEdit* e = Add(emkStandard, "999");
  e->GetProperties()->SetMaskKind(emkRegExpr);
  EXPECT_EQ(e->GetProperties()->GetOwnEditMask(), "");
  e->GetProperties()->SetEditMask("\\d+");
  e->GetProperties()->SetMaskKind(emkRegExprEx);
  EXPECT_EQ(e->GetProperties()->GetOwnEditMask(), "\\d+");
  Type("12a");
  EXPECT_EQ(Shown(e), "12");
}

// Deleting in a plain regular-expression mask: what still fits after the caret stays, what no
// longer fits goes.
TEST_F(MaskEditTest, DeletingInARegularExpressionMaskKeepsOnlyATailThatStillFits) {
  struct Case {
    const char* mask;
    Integer leftPresses;  // from the end
    const char* shown;
  };
  for (const Case& k : {Case{"ab", 1, "a"}, Case{"ab|b", 2, "b"}, Case{"ab", 2, ""}}) {
    SCOPED_TRACE(k.mask);
    TcxMaskEdit* e = Add(emkRegExpr, k.mask);
    Type("ab");
    ASSERT_EQ(Shown(e), "ab");
    for (Integer n = 0; n < k.leftPresses; ++n) Press(VK_LEFT);
    Press(VK_DELETE);
    EXPECT_EQ(Shown(e), k.shown);
    e->Free();
  }
}

// Letters of a plain regular-expression mask follow CaseInsensitive; an accepted letter is
// inserted in the case the expression holds.
TEST_F(MaskEditTest, ARegularExpressionMaskTakesLettersInItsOwnCase) {
  struct Case {
    const char* mask;
    bool caseInsensitive;
    const char* typed;
    const char* shown;
  };
  for (const Case& k : {Case{"[abc]+", false, "Ab", "b"}, Case{"[abc]+", true, "Ab", "ab"},
                        Case{"[a-c]+", true, "Ab", "b"}, Case{"A+", true, "aA", "AA"}}) {
    SCOPED_TRACE(k.mask);
    TcxMaskEdit* e = Add(emkRegExpr, k.mask);
    e->GetProperties()->SetCaseInsensitive(k.caseInsensitive);
    Type(k.typed);
    EXPECT_EQ(Shown(e), k.shown);
    e->Free();
  }
}

// A case-insensitive letter that one branch of the mask takes as typed and another only as a
// letter of its own case stays as typed, and every branch goes on. Under [A-Z]x|by a typed B was
// shown as the b of the second branch while the first branch went on with it: the x typed next
// was taken, the box showed bx, a text the mask refuses, and leaving was refused. Under [A-Z]+b
// the b took the typed B from the letter range, so the A typed after it was refused.
TEST_F(MaskEditTest, ALetterOneBranchTakesAsTypedStaysAsTypedAndTheTextTypedIsKept) {
  struct Case {
    const char* mask;
    TcxEditMaskKind kind;
    const char* typed;
    const char* shown;
  };
  for (const Case& k : {Case{"[A-Z]x|by", emkRegExpr, "Bx", "Bx"}, Case{"[A-Z]x|by", emkRegExprEx, "Bx", "Bx"},
                        Case{"[A-Z]x|by", emkRegExpr, "By", "By"}, Case{"[A-Z]+b", emkRegExpr, "ABAb", "ABAb"},
                        Case{"[A-Z]+b", emkRegExprEx, "ABAb", "ABAb"}, Case{"A+", emkRegExpr, "aA", "AA"},
                        Case{"[abc]+", emkRegExpr, "Ab", "ab"}}) {
    SCOPED_TRACE(std::string(k.mask) + (k.kind == emkRegExpr ? " plain " : " extended ") + k.typed);
    TcxMaskEdit* e = Add(k.kind, k.mask);
    auto* next = new TcxMaskEdit(Form.get());
    next->SetParent(Form.get());
    next->SetBounds(10, 50, 150, 21);
    Run();
    e->SetFocus();
    Run();
    Type(k.typed);
    EXPECT_EQ(Shown(e), k.shown);
    Press(VK_TAB);
    EXPECT_TRUE(next->Focused());
    EXPECT_EQ(VarToStr(e->GetEditValueProperty()), k.shown);
    EXPECT_EQ(e->GetText(), k.shown);
    next->Free();
    e->Free();
  }
}

// A case-insensitive letter that no branch takes as typed is shown in a symbol's own case, and
// the mask goes on from that letter as shown, along every branch that takes it. Under By|[A-Z]x a
// typed b shows B, and the x typed next was refused though Bx fits the mask (the letter range had
// been offered the small b); the extended mode even forced the y of By after it. Under Ab|[A-Z]
// the extended mode forced a b after a typed a though the A shown is a whole text.
TEST_F(MaskEditTest, ALetterShownInASymbolsCaseGoesOnAsShown) {
  struct Case {
    const char* mask;
    TcxEditMaskKind kind;
    const char* typed;
    const char* shown;
  };
  for (const Case& k : {Case{"By|[A-Z]x", emkRegExpr, "bx", "Bx"}, Case{"[A-Z]x|By", emkRegExpr, "bx", "Bx"},
                        Case{"By|[A-Z]x", emkRegExprEx, "bx", "Bx"},
                        Case{"Ab|[A-Z]", emkRegExprEx, "a", "A"}, Case{"(aA+)[^a-b][a-b]", emkRegExpr, "aaaa", "aAAa"}}) {
    SCOPED_TRACE(std::string(k.mask) + (k.kind == emkRegExpr ? " plain " : " extended ") + k.typed);
    TcxMaskEdit* e = Add(k.kind, k.mask);
    auto* next = new TcxMaskEdit(Form.get());
    next->SetParent(Form.get());
    next->SetBounds(10, 50, 150, 21);
    Run();
    e->SetFocus();
    Run();
    Type(k.typed);
    EXPECT_EQ(Shown(e), k.shown);
    Press(VK_TAB);
    EXPECT_TRUE(next->Focused());
    EXPECT_EQ(VarToStr(e->GetEditValueProperty()), k.shown);
    next->Free();
    e->Free();
  }
}

// A case-insensitive letter that only symbols take comes back in the case of the last symbol of
// the mask that takes it, whichever case it was typed in: under A|a a typed A shows a, under a|A
// a typed a shows A, and the text goes on as shown. A letter that a range takes as typed keeps its
// case (the range would refuse the other), as the cases above show.
TEST_F(MaskEditTest, ALetterOnlySymbolsTakeShowsTheLastSymbolsCase) {
  struct Case {
    const char* mask;
    TcxEditMaskKind kind;
    const char* typed;
    const char* shown;
  };
  for (const Case& k : {Case{"A|a", emkRegExpr, "A", "a"}, Case{"a|A", emkRegExpr, "a", "A"},
                        Case{"A|a", emkRegExprEx, "A", "a"}, Case{"(Ab|ab)c", emkRegExpr, "ABC", "abc"},
                        Case{"(Ab|ab)c", emkRegExprEx, "A", "abc"}, Case{"x(A|a)+", emkRegExpr, "xAaA", "xaaa"}}) {
    SCOPED_TRACE(std::string(k.mask) + (k.kind == emkRegExpr ? " plain " : " extended ") + k.typed);
    TcxMaskEdit* e = Add(k.kind, k.mask);
    auto* next = new TcxMaskEdit(Form.get());
    next->SetParent(Form.get());
    next->SetBounds(10, 50, 150, 21);
    Run();
    e->SetFocus();
    Run();
    Type(k.typed);
    EXPECT_EQ(Shown(e), k.shown);
    Press(VK_TAB);
    EXPECT_TRUE(next->Focused());
    EXPECT_EQ(VarToStr(e->GetEditValueProperty()), k.shown);
    next->Free();
    e->Free();
  }
}

// A letter reaches the same part of the expression along two ways (x, and x with an optional a,
// both go on to A): it is handed on along each way in turn, so it shows the case of the symbol
// the last way ends at.
TEST_F(MaskEditTest, ALetterHandedOnAlongTwoWaysShowsTheCaseOfTheLastWay) {
  struct Case {
    const char* mask;
    TcxEditMaskKind kind;
    const char* typed;
    const char* shown;
  };
  for (const Case& k : {Case{"(x|xa?)A", emkRegExpr, "xa", "xA"}, Case{"(x|xa?)A", emkRegExprEx, "xa", "xA"},
                        Case{"(x|xa?)(A)", emkRegExpr, "xa", "xA"}, Case{"(x|xA?)a", emkRegExpr, "xA", "xa"}}) {
    SCOPED_TRACE(std::string(k.mask) + (k.kind == emkRegExpr ? " plain " : " extended ") + k.typed);
    TcxMaskEdit* e = Add(k.kind, k.mask);
    auto* next = new TcxMaskEdit(Form.get());
    next->SetParent(Form.get());
    next->SetBounds(10, 50, 150, 21);
    Run();
    e->SetFocus();
    Run();
    Type(k.typed);
    EXPECT_EQ(Shown(e), k.shown);
    Press(VK_TAB);
    EXPECT_TRUE(next->Focused());
    EXPECT_EQ(VarToStr(e->GetEditValueProperty()), k.shown);
    next->Free();
    e->Free();
  }
}

// Groups that may match nothing, repeated, make cycles of junctions; a letter handed on through
// them goes along every way, a junction already on the way not entered again. What a junction
// makes of the letter depends on which junctions are on the way: under ((B?|a){2}|b){2,} a typed
// b came back as the capital of B? along one way and was shown as B, where every way taken in
// turn ends at the small b of the outer group; under ((b?|a){0,}B*){0,} a second b showed small
// where every way ends at the capital of B*. Under ((((B?|x){2,}){2,}){0,})b the ways through the
// junctions after bx are too many to walk one by one, and the small b of the end still decides;
// so it does when some way also passes a [A-Z] that takes only the capital a B? gave back.
TEST_F(MaskEditTest, ALetterHandedOnThroughCyclesOfGroupsShowsTheCaseOfTheLastWay) {
  struct Case {
    const char* mask;
    TcxEditMaskKind kind;
    const char* typed;
    const char* shown;
  };
  for (const Case& k : {Case{"((B?|a){2}|b){2,}", emkRegExpr, "ab", "ab"},
                        Case{"((B?|a){2}|b){2,}", emkRegExpr, "aB", "ab"},
                        Case{"((B?|a){2}|b){2,}", emkRegExpr, "Ab", "ab"},
                        Case{"((B?|a){2}|b){2,}", emkRegExprEx, "AB", "ab"},
                        Case{"((b?|a){0,}B*){0,}", emkRegExpr, "bb", "BB"},
                        Case{"((((B?|x){2,}){2,}){0,})b", emkRegExpr, "bxb", "bxb"},
                        Case{"((((B?|x){2,}){2,}){0,})b", emkRegExprEx, "bxb", "bxb"},
                        Case{"((((B?|x){2,}|[A-Z]){2,}){0,})b", emkRegExpr, "bxb", "bxb"},
                        Case{"((((B?|x){2,}|[A-Z]){2,}){0,})b", emkRegExprEx, "bxb", "bxb"}}) {
    SCOPED_TRACE(std::string(k.mask) + (k.kind == emkRegExpr ? " plain " : " extended ") + k.typed);
    TcxMaskEdit* e = Add(k.kind, k.mask);
    auto* next = new TcxMaskEdit(Form.get());
    next->SetParent(Form.get());
    next->SetBounds(10, 50, 150, 21);
    Run();
    e->SetFocus();
    Run();
    Type(k.typed);
    EXPECT_EQ(Shown(e), k.shown);
    Press(VK_TAB);
    EXPECT_TRUE(next->Focused());
    EXPECT_EQ(VarToStr(e->GetEditValueProperty()), k.shown);
    next->Free();
    e->Free();
  }
}

// A bracketed set hands a letter back in the case of its first member that takes it: a symbol gives its
// own letter whichever case was typed, a range keeps the letter, an inverse set that refuses a letter
// leaves it alone. Cyrillic letters and yo behave as the Latin ones.
TEST_F(MaskEditTest, ASetShowsTheLetterOfItsFirstMemberThatTakesTheTypedLetter) {
  struct Case {
    const char* mask;
    const char* typed;
    const char* shown;
  };
  for (TcxEditMaskKind kind : {emkRegExpr, emkRegExprEx}) {
    for (const Case& k : {Case{"[Bb]+", "bB", "BB"}, Case{"[bB]+", "Bb", "bb"}, Case{"[a-zB]+", "bB", "bB"},
                          Case{"[A-Zb]+", "bB", "bB"}, Case{"[Ёё]+", "ёЁ", "ЁЁ"}, Case{"[ёЁ]+", "Ёё", "ёё"},
                          Case{"[Бб][бБ]", "бБ", "Бб"}, Case{"([ёЁ]?|[Ёё]?){0,}[а-я]", "Ёёб", "ЁЁб"},
                          Case{"[^b]+", "Bbx", "x"}, Case{"[Bа-я]+", "бБb", "бB"}}) {
      SCOPED_TRACE(std::string(k.mask) + (kind == emkRegExpr ? " plain " : " extended ") + k.typed);
      TcxMaskEdit* e = Add(kind, orv::Utf8ToAnsi(k.mask));
      Type(orv::Utf8ToAnsi(k.typed));
      EXPECT_EQ(orv::AnsiToUtf8(Shown(e)), k.shown);
      e->Free();
    }
  }
}

// The extended mode: Backspace after a forced hyphen takes it and the digit before it; Left
// from behind the hyphen goes between the digits; a forced prefix cannot be deleted.
TEST_F(MaskEditTest, TheExtendedModeMovesAndDeletesForcedCharactersWithTheirDigit) {
  TcxMaskEdit* e = Add(emkRegExprEx, "\\d\\d-\\d\\d");
  Type("12");
  ASSERT_EQ(Shown(e), "12-");
  Press(VK_LEFT);
  EXPECT_EQ(e->GetInnerSelStart(), 1);
  Press(VK_END);
  Press(VK_BACK);
  EXPECT_EQ(Shown(e), "1");
  e->Free();

  TcxMaskEdit* p = Add(emkRegExprEx, "'('\\d\\d')'");
  p->SetTextProperty("");
  Press(VK_END);
  ASSERT_EQ(Shown(p), "(");
  Press(VK_BACK);
  EXPECT_EQ(Shown(p), "(");
  Type("42");
  EXPECT_EQ(Shown(p), "(42)");
}

// A click between a typed character and the characters forced after it: the caret goes before
// the typed character when it comes from the left and behind the forced ones when it comes from
// the right; the next typed character goes there.
TEST_F(MaskEditTest, AClickInsideForcedCharactersPutsTheCaretByTheSideItCameFrom) {
  struct Case {
    Word from;
    const char* shown;
    Integer caret;
  };
  for (const Case& k : {Case{VK_HOME, "59-", 3}, Case{VK_END, "56-9", 4}}) {
    TcxMaskEdit* e = Add(emkRegExprEx, "\\d\\d-\\d\\d");
    Type("5678");
    ASSERT_EQ(Shown(e), "56-78");
    Press(k.from);
    ClickBefore(e, 2);
    Type("9");
    EXPECT_EQ(Shown(e), k.shown) << "from " << (k.from == VK_HOME ? "Home" : "End");
    EXPECT_EQ(e->GetInnerSelStart(), k.caret);
    e->Free();
  }
}

// Left from behind a typed digit and the characters forced after it, when only they stand
// before the caret, goes before the digit; a digit typed there starts the text again instead of
// landing inside the forced characters.
TEST_F(MaskEditTest, LeftOverTheFirstDigitAndItsForcedCharactersGoesBeforeTheDigit) {
  struct Case {
    const char* mask;
    const char* typed;
    Integer lefts;
    const char* shownBefore;
  };
  for (const Case& k : {Case{"\\d'xy'", "5", 1, "5xy"}, Case{"\\d'xy'\\d", "56", 2, "5xy6"}}) {
    SCOPED_TRACE(k.mask);
    TcxMaskEdit* e = Add(emkRegExprEx, k.mask);
    Type(k.typed);
    ASSERT_EQ(Shown(e), k.shownBefore);
    for (Integer n = 0; n < k.lefts; ++n) Press(VK_LEFT);
    EXPECT_EQ(e->GetInnerSelStart(), 0);
    Type("7");
    EXPECT_EQ(Shown(e), "7xy");
    EXPECT_EQ(e->GetInnerSelStart(), 3);
    e->Free();
  }
}

// A selection from the start of the text takes the forced prefix with it: the prefix stays, the
// selected characters behind it are replaced (or deleted), and the text after the selection stays
// when it still fits and goes when it no longer does.
TEST_F(MaskEditTest, ASelectionOverTheForcedPrefixIsReplacedBehindThePrefix) {
  struct Case {
    const char* typed;
    Word key;
    const char* shown;
  };
  for (const Case& k : {Case{"2", 0, "(20)"}, Case{"", VK_BACK, "("}, Case{"", VK_DELETE, "("}}) {
    SCOPED_TRACE(k.key ? (k.key == VK_BACK ? "Backspace" : "Delete") : k.typed);
    TcxMaskEdit* e = Add(emkRegExprEx, "'('\\d\\d')'");
    Type("10");
    ASSERT_EQ(Shown(e), "(10)");
    Press(VK_HOME);
    Press(VK_RIGHT, true);
    Press(VK_RIGHT, true);
    ASSERT_EQ(e->GetInnerSelStart(), 0);
    ASSERT_EQ(e->GetInnerSelLength(), 2);
    if (k.key) Press(k.key);
    Type(k.typed);
    EXPECT_EQ(Shown(e), k.shown);
    EXPECT_EQ(e->GetInnerSelStart(), Integer(AnsiString(k.shown).size()) - (k.key ? 0 : 2));
    e->Free();
  }
}

// Ctrl+X with nothing selected cuts nothing in a regular-expression mask: the text stays, the
// clipboard keeps what it held, and typing goes on where it was.
TEST_F(MaskEditTest, CuttingWithNothingSelectedLeavesTheTextAndTheClipboard) {
  struct Case {
    TcxEditMaskKind kind;
    Word where;
    const char* shown;
  };
  for (const Case& k : {Case{emkRegExpr, VK_END, "47-"}, Case{emkRegExpr, VK_HOME, "47"},
                        Case{emkRegExprEx, VK_END, "47-"}, Case{emkRegExprEx, VK_HOME, "47-"}}) {
    SCOPED_TRACE(std::string(k.kind == emkRegExpr ? "plain, " : "extended, ") + (k.where == VK_END ? "End" : "Home"));
    TcxMaskEdit* e = Add(k.kind, "\\d\\d-\\d\\d");
    orv::headless::SetDesktopClipboard("kept");
    Type("47");
    Press(k.where);
    ASSERT_EQ(e->GetInnerSelLength(), 0);
    Press('X', false, true);
    EXPECT_EQ(orv::headless::DesktopClipboard(), "kept");
    if (k.where == VK_END) Type("-");
    EXPECT_EQ(Shown(e), k.shown);
    e->Free();
  }
}

// The mode moves the caret and deletes through keys of its own. Ctrl, still held for the Ctrl+X
// that cut, does not turn them into word moves: the caret stays where the cut was.
TEST_F(MaskEditTest, CuttingWithCtrlXKeepsTheCaretWhereTheCutWas) {
  TcxMaskEdit* e = Add(emkRegExprEx, "\\d\\d\\d'-'\\d\\d");
  Type("47951");
  ASSERT_EQ(Shown(e), "479-51");
  Press(VK_LEFT);
  Press(VK_LEFT, true);
  ASSERT_EQ(e->GetInnerSelStart(), 4);
  ASSERT_EQ(e->GetInnerSelLength(), 1);
  Press('X', false, true);
  EXPECT_EQ(orv::headless::DesktopClipboard(), "5");
  EXPECT_EQ(Shown(e), "479-1");
  EXPECT_EQ(e->GetInnerSelStart(), 4);
  Type("8");
  EXPECT_EQ(Shown(e), "479-81");
}

// Shift+Delete with nothing selected is a Backspace in every kind of mask: the character before
// the caret goes, and typing goes on from there.
TEST_F(MaskEditTest, ShiftDeleteWithNothingSelectedRemovesTheCharacterBeforeTheCaret) {
  struct Case {
    TcxEditMaskKind kind;
    const char* mask;
    const char* shownAfterDelete;
    const char* shownAfterTyping;
  };
  for (const Case& k : {Case{emkStandard, "99", "1_", "13"}, Case{emkRegExpr, "\\d\\d-\\d\\d", "1", "13"},
                        Case{emkRegExprEx, "\\d\\d-\\d\\d", "1", "13-"}}) {
    SCOPED_TRACE(k.mask);
    TcxMaskEdit* e = Add(k.kind, k.mask);
    Press(VK_HOME);
    Type("12");
    Press(VK_DELETE, true);
    EXPECT_EQ(Shown(e), k.shownAfterDelete);
    Type("3");
    EXPECT_EQ(Shown(e), k.shownAfterTyping);
    e->Free();
  }
}

// Ctrl+Delete in a regular-expression mask deletes what Delete deletes: the character after the
// caret (and a tail that no longer fits), never the rest of a word behind the mask's back. The
// edit box's own Ctrl+Delete took "b " out of "ab 12" and left "a12", a text the mask
// [a-z]+' '\d+ refuses, which the next typed character then went on from.
TEST_F(MaskEditTest, CtrlDeleteInARegularExpressionMaskDeletesAsDeleteDoes) {
  struct Case {
    TcxEditMaskKind kind;
    const char* mask;
    const char* typed;
    const char* shownAfterDelete;
    const char* next;
    const char* shownAfterTyping;
  };
  for (const Case& k : {Case{emkRegExpr, "[a-z]+' '\\d+", "ab 12", "a 12", "c", "ac 12"},
                        Case{emkRegExprEx, "[a-z]+' '\\d+", "ab 12", "a 12", "c", "ac 12"},
                        Case{emkRegExpr, "\\d+", "12345", "1345", "9", "19345"}}) {
    SCOPED_TRACE(std::string(k.kind == emkRegExpr ? "plain " : "extended ") + k.mask);
    TcxMaskEdit* e = Add(k.kind, k.mask);
    Type(k.typed);
    Press(VK_HOME);
    Press(VK_RIGHT);
    Press(VK_DELETE, false, true);
    EXPECT_EQ(Shown(e), k.shownAfterDelete);
    EXPECT_EQ(e->GetText(), k.shownAfterDelete);
    EXPECT_EQ(e->GetInnerSelStart(), 1);
    EXPECT_TRUE(e->ValidateEditValue(false));
    Type(k.next);
    EXPECT_EQ(Shown(e), k.shownAfterTyping);
    e->Free();
  }
}

// A selection dragged from right to left leaves the caret at its start: Shift+Left grows it from
// there, and a character typed over it replaces the whole selection (the tail that no longer fits
// after it goes).
TEST_F(MaskEditTest, ARegularExpressionMaskFollowsASelectionDraggedFromRightToLeft) {
  TcxMaskEdit* e = Add(emkRegExpr, "abcd");
  Type("abcd");
  HWND h = e->GetInnerEdit()->GetControl()->GetHandle();
  auto before = [h](Integer index) {
    const LRESULT pos = SendMessage(h, EM_POSFROMCHAR, WPARAM(index), 0);
    POINT p{LOWORD(std::uintptr_t(pos)) + 1, HIWORD(std::uintptr_t(pos)) + 3};
    ClientToScreen(h, &p);
    return p;
  };
  const POINT from = before(3), to = before(1);
  orv::headless::AdvanceTime(5000);
  orv::headless::MouseMove(from.X, from.Y);
  orv::headless::MouseDown();
  Run();
  orv::headless::MouseMove(to.X, to.Y);
  orv::headless::MouseUp();
  Run();
  ASSERT_EQ(e->GetInnerSelStart(), 1);
  ASSERT_EQ(e->GetInnerSelLength(), 2);
  Press(VK_LEFT, true);
  ASSERT_EQ(e->GetInnerSelStart(), 0);
  ASSERT_EQ(e->GetInnerSelLength(), 3);
  Type("a");
  EXPECT_EQ(Shown(e), "a");
  EXPECT_EQ(e->GetInnerSelStart(), 1);
  e->Free();
}

}  // namespace

// A character typed over a selection that begins with a literal blanks the selection and goes
// into the first editable position after the literal, as typing on the literal alone does.
TEST_F(MaskEditTest, TypingOverASelectionThatBeginsWithALiteralKeepsTheCharacter) {
  struct Case {
    const char* mask;
    const char* filled;
    const char* shown;
    Integer caret;
  };
  for (const Case& k : {Case{"(999)", "123", "(4__)", 2}, Case{"+7 999;1;*", "123", "+7 4**", 4}}) {
    SCOPED_TRACE(k.mask);
    TcxMaskEdit* e = Add(emkStandard, k.mask);
    Press(VK_HOME);
    Type(k.filled);
    Press(VK_END);
    Press(VK_HOME, true);
    ASSERT_EQ(e->GetInnerSelStart(), 0);
    ASSERT_EQ(e->GetInnerSelLength(), Integer(AnsiString(k.shown).size()));
    Type("4");
    EXPECT_EQ(Shown(e), k.shown);
    EXPECT_EQ(e->GetInnerSelStart(), k.caret);
    e->Free();
  }
}

// Delete over a selection blanks it and leaves the caret at its start: Right then moves one
// position on from there, and a typed character goes where the caret stands.
TEST_F(MaskEditTest, DeletingASelectionLeavesTheCaretAtItsStart) {
  TcxMaskEdit* e = Add(emkStandard, "999-999");
  Press(VK_HOME);
  Type("123456");
  Press(VK_HOME);
  Press(VK_RIGHT, true);
  Press(VK_RIGHT, true);
  ASSERT_GT(e->GetInnerSelLength(), 1);
  Press(VK_DELETE);
  EXPECT_EQ(Shown(e), "___-456");
  EXPECT_EQ(e->GetInnerSelStart(), 0);
  EXPECT_EQ(e->GetInnerSelLength(), 1) << "the caret, not the blanked selection";
  Press(VK_RIGHT);
  EXPECT_EQ(e->GetInnerSelStart(), 1);
  Type("9");
  EXPECT_EQ(Shown(e), "_9_-456");
  // Cutting a selection leaves the caret at its start likewise.
  Press(VK_END);
  Press(VK_LEFT, true);
  Press(VK_LEFT, true);
  Press(VK_LEFT, true);
  ASSERT_EQ(e->GetInnerSelStart(), 4);
  ASSERT_EQ(e->GetInnerSelLength(), 3);
  Press('X', false, true);
  EXPECT_EQ(Shown(e), "_9_-___");
  EXPECT_EQ(e->GetInnerSelStart(), 4);
  EXPECT_EQ(e->GetInnerSelLength(), 1);
  Press(VK_RIGHT);
  Type("7");
  EXPECT_EQ(Shown(e), "_9_-_7_");
}

// A paste in the extended mode leaves the caret behind the pasted text and the characters forced
// after it, as typing the same characters does: the next character typed goes on from there and
// the pasted ones stay.
TEST_F(MaskEditTest, TypingAfterAPasteInTheExtendedModeGoesOnBehindThePastedText) {
  struct Case {
    const char* typedFirst;
    const char* pasted;
    const char* shownAfterPaste;
  };
  for (const Case& k : {Case{"", "12", "12-"}, Case{"1", "2", "12-"}, Case{"", "1", "1"}}) {
    SCOPED_TRACE(std::string("typed '") + k.typedFirst + "', pasted '" + k.pasted + "'");
    TcxMaskEdit* e = Add(emkRegExprEx, "\\d\\d-\\d\\d");
    Type(k.typedFirst);
    orv::headless::SetDesktopClipboard(k.pasted);
    Press('V', false, true);
    EXPECT_EQ(Shown(e), k.shownAfterPaste);
    EXPECT_EQ(e->GetInnerSelStart(), Integer(AnsiString(k.shownAfterPaste).size()));
    Type("3");
    EXPECT_EQ(Shown(e), AnsiString(k.shownAfterPaste) + "3" + (AnsiString(k.shownAfterPaste).size() == 1 ? "-" : ""));
    e->Free();
  }
}

// A paste over a selection in the middle of the extended mode's text replaces the selection alone,
// as typing the same character does: what followed the selection stays, behind the characters
// forced again after the pasted one.
TEST_F(MaskEditTest, APasteOverASelectionInTheExtendedModeKeepsTheTextAfterIt) {
  for (bool paste : {true, false}) {
    SCOPED_TRACE(paste ? "pasted" : "typed");
    TcxMaskEdit* e = Add(emkRegExprEx, "\\d\\d-\\d\\d");
    Type("1234");
    ASSERT_EQ(Shown(e), "12-34");
    Press(VK_HOME);
    Press(VK_RIGHT);
    Press(VK_RIGHT, true);
    ASSERT_EQ(e->GetInnerSelStart(), 1);
    ASSERT_EQ(e->GetInnerSelLength(), 2);  // the 2 and the hyphen forced after it
    if (paste) {
      orv::headless::SetDesktopClipboard("9");
      Press('V', false, true);
    } else {
      Type("9");
    }
    EXPECT_EQ(Shown(e), "19-34");
    EXPECT_EQ(e->GetInnerSelStart(), 3);
    e->Free();
  }
}

// A paste over a selection that takes the forced prefix with it goes behind the prefix, as typing
// the same characters does: the pasted characters were formatted against the start of the mask,
// refused there, and only the prefix was left of both them and the text they replaced.
TEST_F(MaskEditTest, APasteOverASelectionOfTheForcedPrefixGoesBehindThePrefix) {
  struct Case {
    int selected;  // characters selected from the start of (10)
    const char* pasted;
    const char* shown;
    Integer caret;
  };
  for (const Case& k : {Case{4, "55", "(55)", 4}, Case{4, "(55)", "(55)", 4}, Case{2, "2", "(20)", 2},
                        Case{1, "23", "(23)", 4}})
    for (bool paste : {true, false}) {
      SCOPED_TRACE(std::string(paste ? "pasted '" : "typed '") + k.pasted + "' over " + std::to_string(k.selected));
      TcxMaskEdit* e = Add(emkRegExprEx, "'('\\d\\d')'");
      Type("10");
      ASSERT_EQ(Shown(e), "(10)");
      Press(VK_HOME);
      for (int i = 0; i < k.selected; ++i) Press(VK_RIGHT, true);
      ASSERT_EQ(e->GetInnerSelLength(), k.selected);
      if (paste) {
        orv::headless::SetDesktopClipboard(k.pasted);
        Press('V', false, true);
      } else {
        Type(k.pasted);
      }
      EXPECT_EQ(Shown(e), k.shown);
      EXPECT_EQ(e->GetText(), k.shown);
      EXPECT_EQ(e->GetInnerSelStart(), k.caret);
      e->Free();
    }
}

// A paste whose characters the mask refuses where they go leaves the text as it was, as typing
// them does: the text behind the caret was taken for pasted characters and dropped.
TEST_F(MaskEditTest, APasteTheExtendedMaskRefusesKeepsTheText) {
  struct Case {
    const char* mask;
    const char* typed;
    int rights;  // caret moves from the start before the paste
    const char* pasted;
    const char* shown;
  };
  for (const Case& k : {Case{"'('\\d\\d')'", "12", 0, "34", "(12)"}, Case{"'('\\d\\d')'", "12", 0, "3", "(12)"},
                        Case{"\\d\\d-\\d\\d", "12", 0, "x", "12-"}, Case{"\\d\\d-\\d\\d", "1234", 1, "x", "12-34"},
                        Case{"\\d\\d-\\d\\d", "1234", 1, "x5", "15-"}})
    for (bool paste : {true, false}) {
      SCOPED_TRACE(std::string(paste ? "pasted '" : "typed '") + k.pasted + "' into " + k.mask + " at " +
                   std::to_string(k.rights));
      TcxMaskEdit* e = Add(emkRegExprEx, k.mask);
      Type(k.typed);
      Press(VK_HOME);
      for (int i = 0; i < k.rights; ++i) Press(VK_RIGHT);
      if (paste) {
        orv::headless::SetDesktopClipboard(k.pasted);
        Press('V', false, true);
      } else {
        Type(k.pasted);
      }
      EXPECT_EQ(Shown(e), k.shown);
      EXPECT_EQ(e->GetText(), k.shown);
      e->Free();
    }
}

// A paste in front of a text that still waits for characters the mask forces closes it as typing
// does: pasting 3 into (1 behind the parenthesis shows (31), with the closing parenthesis the
// mask forces after the last digit, so the editor is left with a complete text.
TEST_F(MaskEditTest, APasteBeforeAnUnfinishedTailAddsTheCharactersForcedAfterIt) {
  for (bool paste : {true, false}) {
    SCOPED_TRACE(paste ? "pasted" : "typed");
    TcxMaskEdit* e = Add(emkRegExprEx, "'('\\d\\d')'");
    Type("1");
    ASSERT_EQ(Shown(e), "(1");
    Press(VK_HOME);
    Press(VK_RIGHT);
    ASSERT_EQ(e->GetInnerSelStart(), 1);
    if (paste) {
      orv::headless::SetDesktopClipboard("3");
      Press('V', false, true);
    } else {
      Type("3");
    }
    EXPECT_EQ(Shown(e), "(31)");
    EXPECT_EQ(e->GetText(), "(31)");
    EXPECT_EQ(e->GetInnerSelStart(), 2);
    e->Free();
  }
}

// Pasted characters take the characters the mask forces between them, as typed ones do: 1234
// pasted into \d\d-\d\d shows 12-34; the 34 was refused where the hyphen was expected and lost.
TEST_F(MaskEditTest, APasteGetsTheForcedCharactersBetweenThePastedOnes) {
  struct Case {
    const char* mask;
    const char* typed;
    bool selectAll;
    const char* pasted;
    const char* shown;
  };
  for (const Case& k : {Case{"\\d\\d-\\d\\d", "", false, "1234", "12-34"}, Case{"\\d\\d-\\d\\d", "", false, "123", "12-3"},
                        Case{"\\d\\d-\\d\\d", "1234", true, "5678", "56-78"},
                        Case{"\\d\\d-\\d\\d", "", false, "12-34", "12-34"},
                        Case{"'('\\d\\d')'", "", false, "42", "(42)"}})
    for (bool paste : {true, false}) {
      SCOPED_TRACE(std::string(paste ? "pasted '" : "typed '") + k.pasted + "' into " + k.mask);
      TcxMaskEdit* e = Add(emkRegExprEx, k.mask);
      Type(k.typed);
      if (k.selectAll) {
        Press(VK_HOME);
        Press(VK_END, true);
      }
      if (paste) {
        orv::headless::SetDesktopClipboard(k.pasted);
        Press('V', false, true);
      } else {
        Type(k.pasted);
      }
      EXPECT_EQ(Shown(e), k.shown);
      EXPECT_EQ(e->GetText(), k.shown);
      EXPECT_EQ(e->GetInnerSelStart(), Integer(AnsiString(k.shown).size()));
      e->Free();
    }
}

// A value copied as it is shown pastes as that value: the characters the mask forces are taken as
// the forced ones already standing there, not as typed ones. +7(987)654 pasted over the whole
// text of '+7('\d\d\d')'\d\d\d showed +7(798)765, the 7 of the prefix becoming the first digit,
// and ID42 pasted into 'ID'\w+ showed IDID42.
TEST_F(MaskEditTest, APastedValueThatRepeatsTheForcedCharactersKeepsItsCharacters) {
  struct Case {
    const char* mask;
    const char* typed;
    bool selectAll;
    const char* pasted;
    const char* shown;
  };
  for (const Case& k : {Case{"'+7('\\d\\d\\d')'\\d\\d\\d", "123456", true, "+7(987)654", "+7(987)654"},
                        Case{"'+7('\\d\\d\\d')'\\d\\d\\d", "", false, "+7(987)654", "+7(987)654"},
                        Case{"'+7('\\d\\d\\d')'\\d\\d\\d", "", false, "+79876543", "+7(987)654"},
                        Case{"'+7('\\d\\d\\d')'\\d\\d\\d", "98", false, "7)65", "+7(987)65"},
                        Case{"'ID'\\w+", "abc", true, "ID42", "ID42"}, Case{"'ID'\\w+", "", false, "ID42", "ID42"}}) {
    SCOPED_TRACE(std::string("pasted '") + k.pasted + "' into " + k.mask + " showing " + k.typed);
    TcxMaskEdit* e = Add(emkRegExprEx, k.mask);
    Type(k.typed);
    if (k.selectAll) {
      Press(VK_HOME);
      Press(VK_END, true);
    }
    orv::headless::SetDesktopClipboard(k.pasted);
    Press('V', false, true);
    EXPECT_EQ(Shown(e), k.shown);
    EXPECT_EQ(e->GetText(), k.shown);
    EXPECT_EQ(e->GetInnerSelStart(), Integer(AnsiString(k.shown).size()));
    e->Free();
  }
}

// Pasted characters that only begin like the forced ones standing at their place, and that the
// mask takes there as typed ones, are typed ones: AC pasted behind the forced AB of 'AB'[A-Z]+
// showed ABC, its A taken for half of the forced AB and lost. A beginning the mask refuses as
// typed (the + of +7( in a phone number) still reads as the forced characters.
TEST_F(MaskEditTest, APastedTextThatOnlyBeginsLikeTheForcedCharactersKeepsItsCharacters) {
  struct Case {
    const char* mask;
    const char* typed;
    Integer click;
    const char* pasted;
    const char* shown;
    Integer caret;
  };
  for (const Case& k : {Case{"'AB'[A-Z]+", "", -1, "AC", "ABAC", 4}, Case{"'ID'\\w+", "abc", 2, "I", "IDIabc", 3},
                        Case{"\\d'12'\\d+", "", -1, "513", "51213", 5},
                        Case{"'+7('\\d\\d\\d')'\\d\\d\\d", "", -1, "+79876543", "+7(987)654", 10}}) {
    SCOPED_TRACE(std::string("pasted '") + k.pasted + "' into " + k.mask + " showing " + k.typed);
    TcxMaskEdit* e = Add(emkRegExprEx, k.mask);
    Type(k.typed);
    if (k.click >= 0) ClickBefore(e, k.click);
    orv::headless::SetDesktopClipboard(k.pasted);
    Press('V', false, true);
    EXPECT_EQ(Shown(e), k.shown);
    EXPECT_EQ(e->GetText(), k.shown);
    EXPECT_EQ(e->GetInnerSelStart(), k.caret);
    e->Free();
  }
}

// A character typed or pasted at the very start, in front of a forced prefix, changes nothing. The
// prefix's own first character was accepted there, and the whole text after it, starting with the
// old prefix, no longer fitted and was removed: + typed at Home of +7(123)456 left +7( only.
TEST_F(MaskEditTest, ACharacterPutInFrontOfAForcedPrefixKeepsTheText) {
  struct Case {
    const char* mask;
    const char* typed;
    const char* put;
    const char* shown;
  };
  for (const Case& k : {Case{"'+7('\\d\\d\\d')'\\d\\d\\d", "123456", "+", "+7(123)456"},
                        Case{"'ABA'[B-Z]+", "CD", "A", "ABACD"}, Case{"'AB'[A-Z]+", "CD", "A", "ABCD"}}) {
    for (const bool paste : {false, true}) {
      SCOPED_TRACE(std::string(paste ? "pasted '" : "typed '") + k.put + "' at Home of " + k.mask);
      TcxMaskEdit* e = Add(emkRegExprEx, k.mask);
      Type(k.typed);
      Press(VK_HOME);
      if (paste) {
        orv::headless::SetDesktopClipboard(k.put);
        Press('V', false, true);
      } else {
        Type(k.put);
      }
      EXPECT_EQ(Shown(e), k.shown);
      EXPECT_EQ(e->GetText(), k.shown);
      e->Free();
    }
  }
}

// A paste into a plain regular-expression mask takes the pasted characters as typing them does:
// the refused ones are left out without moving the caret past them, and the text behind the caret
// goes when it no longer fits. Pasting 5 into 12-|34 of \d\d-\d\d showed 12-53, a number nobody
// typed, and x9 pasted into 12|34 of \d+ left the caret behind the 3.
TEST_F(MaskEditTest, APasteIntoAPlainRegularExpressionMaskActsAsTypingThePastedCharacters) {
  struct Case {
    const char* mask;
    const char* typed;
    int rights;
    int selected;
    const char* pasted;
    const char* shown;
    Integer caret;
    const char* shownAfterSeven;  // one more character typed
  };
  for (const Case& k : {Case{"\\d\\d-\\d\\d", "12-34", 3, 0, "5", "12-5", 4, "12-57"},
                        Case{"\\d+", "1234", 2, 0, "x9", "12934", 3, "129734"},
                        Case{"\\d\\d-\\d\\d", "12-34", 1, 0, "x", "12-34", 1, "17"},
                        Case{"\\d+", "1234", 1, 2, "9", "194", 2, "1974"}})
    for (bool paste : {true, false}) {
      SCOPED_TRACE(std::string(paste ? "pasted '" : "typed '") + k.pasted + "' into " + k.typed + " at " +
                   std::to_string(k.rights));
      TcxMaskEdit* e = Add(emkRegExpr, k.mask);
      Type(k.typed);
      ASSERT_EQ(Shown(e), k.typed);
      Press(VK_HOME);
      for (int i = 0; i < k.rights; ++i) Press(VK_RIGHT);
      for (int i = 0; i < k.selected; ++i) Press(VK_RIGHT, true);
      if (paste) {
        orv::headless::SetDesktopClipboard(k.pasted);
        Press('V', false, true);
      } else {
        Type(k.pasted);
      }
      EXPECT_EQ(Shown(e), k.shown);
      EXPECT_EQ(e->GetText(), k.shown);
      EXPECT_EQ(e->GetInnerSelStart(), k.caret);
      // Typing goes on where the caret shows.
      Type("7");
      EXPECT_EQ(Shown(e), k.shownAfterSeven);
      e->Free();
    }
}

// A program that replaces the selection of an editor the user is not in gets the edit value it
// shows: the value is stored from the text the mask keeps, not from the text before the mask
// put in its forced characters or took out a tail that no longer fits.
TEST_F(MaskEditTest, TextSetOverTheSelectionOfAnUnfocusedEditorIsItsValue) {
  struct Case {
    TcxEditMaskKind kind;
    const char* typed;
    Integer start;
    const char* inserted;
    const char* shown;
  };
  for (const Case& k : {Case{emkRegExprEx, "1234", 3, "5", "12-5"}, Case{emkRegExpr, "12-34", 3, "5", "12-5"},
                        Case{emkRegExprEx, "", 0, "1234", "12-34"}})
  {
    SCOPED_TRACE(std::string(k.kind == emkRegExprEx ? "extended, '" : "plain, '") + k.inserted + "'");
    auto* other = new TcxMaskEdit(Form.get());
    other->SetParent(Form.get());
    other->SetBounds(10, 50, 100, 21);
    TcxMaskEdit* e = Add(k.kind, "\\d\\d-\\d\\d");
    Type(k.typed);
    other->SetFocus();
    Run();
    ASSERT_FALSE(e->Focused());
    e->SetSelection(k.start, 0);
    e->SetSelectedText(k.inserted);
    EXPECT_EQ(Shown(e), k.shown);
    EXPECT_EQ(e->GetText(), k.shown);
    Variant value;
    e->GetEditValue(value);
    EXPECT_EQ(VarToStr(value), k.shown);
    e->Free();
    other->Free();
  }
}

// A mask changed by the program while the editor has the focus shows the value in the new mask
// and leaves the editor unmodified: nothing was typed.
TEST_F(MaskEditTest, AMaskChangedWhileFocusedLeavesTheEditorUnmodified) {
  TcxMaskEdit* e = Add(emkStandard, "99.99.9999;1;_");
  e->SetEditValue(Variant(AnsiString("12.03.2024")));
  Run();
  ASSERT_FALSE(e->GetModifiedAfterEnter());
  struct Step {
    const char* mask;
    const char* shown;
  };
  for (const Step& s : {Step{"99-99-9999;1;_", "12-03-2024"}, Step{"99.99.9999;1;*", "12.03.2024"}}) {
    e->GetProperties()->SetEditMask(s.mask);
    Run();
    EXPECT_EQ(Shown(e), s.shown) << s.mask;
    EXPECT_FALSE(e->GetModifiedAfterEnter()) << s.mask;
  }
}

// A regular-expression mask that takes any character (.) or any but a few ([^x]) takes no
// control character either: Ctrl with a letter or with Backspace types nothing, and a pasted
// text goes in without its tabs and line breaks, in both kinds of regular-expression mask.
TEST_F(MaskEditTest, ARegularExpressionMaskTakesNoControlCharacters) {
  for (TcxEditMaskKind kind : {emkRegExpr, emkRegExprEx}) {
    for (const char* mask : {".*", "[^x]*", "'#'.+"}) {
      SCOPED_TRACE(std::string(kind == emkRegExpr ? "emkRegExpr " : "emkRegExprEx ") + mask);
      TcxMaskEdit* e = Add(kind, mask);
      // The extended mode shows the forced # by itself; the plain one takes it typed.
      const AnsiString typed = mask[0] == '\'' ? "#ab" : "ab";
      Press(VK_END);
      Type(kind == emkRegExprEx && mask[0] == '\'' ? AnsiString("ab") : typed);
      for (int key : {int('A'), int('B'), int('Q'), int('W'), int(VK_BACK)}) {
        SCOPED_TRACE(key == VK_BACK ? std::string("Ctrl+Backspace") : std::string("Ctrl+") + char(key));
        Press(key, false, true);
        EXPECT_EQ(Shown(e), typed);
        EXPECT_EQ(e->GetText(), typed);
      }
      orv::headless::SetDesktopClipboard("c\td\r\ne\x7f");
      Press('V', false, true);
      EXPECT_EQ(Shown(e), typed + "cde");
      EXPECT_EQ(e->GetText(), typed + "cde");
      EXPECT_EQ(e->GetInnerSelStart(), Integer(typed.size() + 3));
      e->Free();
    }
    // The character the edit box does not show is no character the expression has taken either:
    // the second place of a two-character mask stays for the next typed one.
    SCOPED_TRACE(kind == emkRegExpr ? "emkRegExpr .." : "emkRegExprEx ..");
    TcxMaskEdit* e = Add(kind, "..");
    Type("a");
    Press('B', false, true);
    Press(VK_BACK, false, true);
    Type("b");
    EXPECT_EQ(Shown(e), "ab");
    EXPECT_EQ(e->GetText(), "ab");
    e->Free();
  }
}

// Without a mask in effect the editor keeps what the user typed when the program turns its
// character case upper and back to normal, as the plain text editor does.
TEST_F(MaskEditTest, WithoutAMaskTheTypedTextOutlivesACharacterCaseChange) {
  for (const char* mask : {"", "   "}) {
    SCOPED_TRACE(std::string("mask '") + mask + "'");
    TcxMaskEdit* e = Add(emkStandard, mask);
    Type("ab");
    e->GetProperties()->SetCharCase(ecUpperCase);
    Run();
    EXPECT_EQ(Shown(e), "AB");
    e->GetProperties()->SetCharCase(ecNormal);
    Run();
    EXPECT_EQ(Shown(e), "AB");
    EXPECT_EQ(e->GetText(), "AB");
    e->Free();
  }
}

// A letter range takes small letters only, whatever the case flag. The program turning the
// character case upper and back to normal only changes how the typed text looks: the text stays,
// in the edit box and in Text, whether the case went upper before or after the typing. Back in
// the normal case the letters are shown as the mask takes them, as a mask of single letters
// does, in the cases of the branch that took them (the a of ac went down [a-z]c, not [A-Z]b).
TEST_F(MaskEditTest, ACharacterCaseChangeKeepsTextTypedIntoALetterRangeMask) {
  struct Case {
    TcxEditMaskKind kind;
    const char* mask;
    const char* typed;
    const char* upper;
    const char* normal;
  };
  for (const Case& k : {Case{emkRegExpr, "[a-z]+", "ab", "AB", "ab"}, Case{emkRegExprEx, "[a-z]+", "ab", "AB", "ab"},
                        Case{emkRegExpr, "[A-Z]b|[a-z]c", "ac", "AC", "ac"},
                        Case{emkRegExprEx, "[A-Z]b|[a-z]c", "ac", "AC", "ac"}}) {
    for (bool upperFirst : {true, false}) {
      SCOPED_TRACE(std::string(k.kind == emkRegExpr ? "emkRegExpr " : "emkRegExprEx ") + k.mask +
                   (upperFirst ? ", upper before typing" : ", upper after typing"));
      TcxMaskEdit* e = Add(k.kind, k.mask);
      if (upperFirst) {
        e->GetProperties()->SetCharCase(ecUpperCase);
        Run();
      }
      Type(k.typed);
      if (!upperFirst) {
        e->GetProperties()->SetCharCase(ecUpperCase);
        Run();
      }
      EXPECT_EQ(Shown(e), k.upper);
      EXPECT_EQ(e->GetText(), k.upper);
      e->GetProperties()->SetCharCase(ecNormal);
      Run();
      EXPECT_EQ(Shown(e), k.normal);
      EXPECT_EQ(e->GetText(), k.normal);
      e->Free();
    }
  }
}

// An upper-case editor shows the small letters a letter range took as capitals. A click, End or
// Home makes the mask read the text again from the edit box: it takes those capitals as the
// letters they stand for, so typing goes on as the mask allows there. A digit after the letters
// of [a-z]+\d+ was refused after a click, and a letter typed behind the A of [a-z]\d was taken
// (AC), as if nothing stood before it.
TEST_F(MaskEditTest, AnUpperCaseEditorReadsItsCapitalsBackAsTheLettersARangeTook) {
  struct Case {
    TcxEditMaskKind kind;
    const char* mask;
    const char* typed;
    const char* atEnd;
    const char* shownAtEnd;
    const char* afterFirst;
    const char* shownAfterFirst;
  };
  for (const Case& k : {Case{emkRegExpr, "[a-z]+\\d+", "ab", "1", "AB1", "c", "ACB1"},
                        Case{emkRegExpr, "[a-z]\\d", "a", "1", "A1", "c", "A1"},
                        Case{emkRegExprEx, "[a-z]+\\d+", "ab", "1", "AB1", "c", "ACB1"},
                        Case{emkRegExprEx, "[a-z]\\d", "a", "1", "A1", "c", "A1"}}) {
    SCOPED_TRACE(std::string(k.kind == emkRegExpr ? "plain " : "extended ") + k.mask);
    TcxMaskEdit* e = Add(k.kind, k.mask);
    e->GetProperties()->SetCharCase(ecUpperCase);
    Run();
    Type(k.typed);
    ClickBefore(e, 1);
    Press(VK_END);
    Type(k.atEnd);
    EXPECT_EQ(Shown(e), k.shownAtEnd);
    EXPECT_EQ(e->GetText(), k.shownAtEnd);
    Press(VK_HOME);
    Press(VK_RIGHT);
    Type(k.afterFirst);
    EXPECT_EQ(Shown(e), k.shownAfterFirst);
    EXPECT_TRUE(e->ValidateEditValue(false));
    e->Free();
  }
}

// A kind changed while the case is forced (plain to extended, or back) keeps the mask's letters
// readable from the capitals the edit box shows.
TEST_F(MaskEditTest, AnUpperCaseEditorReadsItsCapitalsBackAfterItsMaskKindChanges) {
  for (TcxEditMaskKind kind : {emkRegExprEx, emkRegExpr}) {
    SCOPED_TRACE(kind == emkRegExpr ? "to plain" : "to extended");
    TcxMaskEdit* e = Add(kind == emkRegExprEx ? emkRegExpr : emkRegExprEx, "[a-z]+\\d+");
    e->GetProperties()->SetCharCase(ecUpperCase);
    e->GetProperties()->SetMaskKind(kind);
    Run();
    Type("ab");
    ClickBefore(e, 1);
    Press(VK_END);
    Type("1");
    EXPECT_EQ(Shown(e), "AB1");
    Press(VK_HOME);
    Press(VK_RIGHT);
    Type("c");
    EXPECT_EQ(Shown(e), "ACB1");
    EXPECT_TRUE(e->ValidateEditValue(false));
    e->Free();
  }
}

// An upper-case editor keeps the forced prefix it shows in capitals as it keeps it in the normal
// case: a character typed or pasted in front of it is refused, or goes behind it, and never wipes
// the text after it.
TEST_F(MaskEditTest, AnUpperCaseEditorKeepsItsTextBehindTheForcedPrefixItShowsInCapitals) {
  struct Case {
    const char* action;
    const char* result;
  };
  for (TEditCharCase charCase : {ecNormal, ecUpperCase})
    for (const Case& k : {Case{"x typed at Home", "xb1"}, Case{"Delete at Home", "xb1"},
                          Case{"c pasted over the first two", "xc1"}}) {
      SCOPED_TRACE(std::string(charCase == ecNormal ? "normal, " : "upper, ") + k.action);
      TcxMaskEdit* e = Add(emkRegExprEx, "x[a-c]+\\d*");
      e->GetProperties()->SetCharCase(charCase);
      Run();
      Press(VK_END);
      Type("b1");
      Press(VK_HOME);
      if (std::string(k.action) == "x typed at Home") {
        Type("x");
      } else if (std::string(k.action) == "Delete at Home") {
        Press(VK_DELETE);
      } else {
        Press(VK_RIGHT, true);
        Press(VK_RIGHT, true);
        orv::headless::SetDesktopClipboard("c");
        Press('V', false, true);
      }
      EXPECT_EQ(Shown(e), charCase == ecNormal ? AnsiString(k.result) : AnsiUpperCase(AnsiString(k.result)));
      e->Free();
    }
}

// The forced prefix alone is the empty text of an extended mask, and passes as such also where
// the editor shows it in a forced case (x in capitals, ID in small letters).
TEST_F(MaskEditTest, AForcedPrefixShownInAForcedCasePassesAsTheEmptyText) {
  struct TErrors : public TObject {
    std::vector<AnsiString> Messages;
    void Handle(TObject*, Exception& e) { Messages.push_back(e.GetMessage()); }
  };
  struct Case {
    TEditCharCase charCase;
    const char* mask;
    const char* typed;
    const char* shown;
  };
  for (const Case& k : {Case{ecNormal, "x[a-c]+", "a", "x"}, Case{ecUpperCase, "x[a-c]+", "a", "X"},
                        Case{ecNormal, "'ID'\\d+", "1", "ID"}, Case{ecLowerCase, "'ID'\\d+", "1", "id"}}) {
    SCOPED_TRACE(std::string(k.mask) + (k.charCase == ecNormal ? " normal" : " forced case"));
    TcxMaskEdit* e = Add(emkRegExprEx, k.mask);
    e->GetProperties()->SetCharCase(k.charCase);
    Run();
    Press(VK_END);
    Type(k.typed);
    Press(VK_BACK);
    ASSERT_EQ(Shown(e), k.shown);
    TErrors errors;
    Application->SetOnException(TExceptionEvent(&errors, &TErrors::Handle));
    Press(VK_RETURN);
    Application->SetOnException(TExceptionEvent());
    EXPECT_TRUE(errors.Messages.empty()) << errors.Messages[0];
    e->Free();
  }
}

// A classic mask's letter literals show in the case forced on the editor (the ID of ID-999 as
// id under lower case); a text filled in full, or left blank with IgnoreMaskBlank, still passes.
TEST_F(MaskEditTest, AClassicMaskWithLetterLiteralsShownInAForcedCaseTakesItsFilledText) {
  struct TErrors : public TObject {
    std::vector<AnsiString> Messages;
    void Handle(TObject*, Exception& e) { Messages.push_back(e.GetMessage()); }
  };
  struct Case {
    TEditCharCase charCase;
    const char* mask;
    bool ignoreMaskBlank;
    const char* typed;
    bool backspace;
    const char* value;
  };
  for (const Case& k : {Case{ecNormal, "ID-999", false, "123", false, "ID-123"},
                        Case{ecLowerCase, "ID-999", false, "123", false, "ID-123"},
                        Case{ecUpperCase, "99x99;1;_", false, "1234", false, "12x34"},
                        Case{ecLowerCase, "ID-999", true, "1", true, "ID-"}}) {
    SCOPED_TRACE(std::string(k.mask) + (k.charCase == ecNormal ? " normal" : " forced case"));
    TcxMaskEdit* e = Add(emkStandard, k.mask);
    e->GetProperties()->SetCharCase(k.charCase);
    e->GetProperties()->SetIgnoreMaskBlank(k.ignoreMaskBlank);
    Run();
    Press(VK_HOME);
    Type(k.typed);
    if (k.backspace) Press(VK_BACK);
    TErrors errors;
    Application->SetOnException(TExceptionEvent(&errors, &TErrors::Handle));
    Press(VK_RETURN);
    Application->SetOnException(TExceptionEvent());
    EXPECT_TRUE(errors.Messages.empty()) << errors.Messages[0];
    Variant value;
    e->GetEditValue(value);
    EXPECT_EQ(AnsiString(TrimRight(VarToStr(value))), k.value);
    e->Free();
  }
}

// A character a classic mask refuses, pasted in front of a letter literal the editor shows in a
// forced case, leaves the characters after it where they stand.
TEST_F(MaskEditTest, APasteBeforeALetterLiteralShownInAForcedCaseKeepsThePositions) {
  for (TEditCharCase charCase : {ecNormal, ecUpperCase}) {
    SCOPED_TRACE(charCase == ecNormal ? "normal" : "upper");
    TcxMaskEdit* e = Add(emkStandard, "99x99;1;_");
    e->GetProperties()->SetCharCase(charCase);
    Run();
    Press(VK_HOME);
    Type("1234");
    Press(VK_HOME);
    Press(VK_RIGHT);
    orv::headless::SetDesktopClipboard("a");
    Press('V', false, true);
    EXPECT_EQ(Shown(e), charCase == ecNormal ? "1_x34" : "1_X34");
    EXPECT_EQ(e->GetText(), "1 x34");
    e->Free();
  }
}

// The capitals an upper-case editor stored for a letter range stay its value when the program
// turns the character case back to normal while the editor is not focused: the box shows the
// letters as the mask takes them, as the focused editor does, and typing on after them keeps
// them. The box and Text went empty, and the next text typed replaced the stored letters.
TEST_F(MaskEditTest, AnUnfocusedLetterRangeEditorKeepsItsStoredCapitalsThroughACaseChange) {
  for (TcxEditMaskKind kind : {emkRegExpr, emkRegExprEx}) {
    SCOPED_TRACE(kind == emkRegExpr ? "plain" : "extended");
    TcxMaskEdit* e = Add(kind, "[a-z]+");
    auto* next = new TcxMaskEdit(Form.get());
    next->SetParent(Form.get());
    next->SetBounds(10, 50, 150, 21);
    Run();
    e->GetProperties()->SetCharCase(ecUpperCase);
    Run();
    Type("ab");
    Press(VK_TAB);
    ASSERT_TRUE(next->Focused());
    EXPECT_EQ(Shown(e), "AB");
    EXPECT_EQ(VarToStr(e->GetEditValueProperty()), "AB");

    e->GetProperties()->SetCharCase(ecNormal);
    Run();
    EXPECT_EQ(Shown(e), "ab");
    EXPECT_EQ(e->GetText(), "ab");
    EXPECT_EQ(VarToStr(e->GetEditValueProperty()), "AB");

    Press(VK_TAB, true);
    ASSERT_TRUE(e->Focused());
    Press(VK_END);
    Type("c");
    Press(VK_TAB);
    ASSERT_TRUE(next->Focused());
    EXPECT_EQ(Shown(e), "abc");
    EXPECT_EQ(e->GetText(), "abc");
    EXPECT_EQ(VarToStr(e->GetEditValueProperty()), "abc");
    next->Free();
    e->Free();
  }
}

// The blanks and literals an unfocused editor shows with AlwaysShowBlanksAndLiterals are only how
// it shows the value: the value a partly filled mask leaves on exit is the editor's text, with
// spaces for the unfilled positions, whether the mask keeps its literals or not.
TEST_F(MaskEditTest, AlwaysShowingBlanksAndLiteralsLeavesTheValueAsTheText) {
  struct Case {
    const char* mask;
    bool always;
    const char* shown;
    const char* value;
  };
  for (const Case& k : {Case{"99-99;1;_", false, "12-3 ", "12-3 "}, Case{"99-99;1;_", true, "12-3_", "12-3 "},
                        Case{"99-99;0;_", true, "12-3_", "123 "}}) {
    SCOPED_TRACE(std::string(k.mask) + (k.always ? " always" : ""));
    TcxMaskEdit* e = Add(emkStandard, k.mask);
    e->GetProperties()->SetAlwaysShowBlanksAndLiterals(k.always);
    auto* next = new TcxMaskEdit(Form.get());
    next->SetParent(Form.get());
    next->SetBounds(10, 50, 150, 21);
    Run();
    e->SetFocus();
    Run();
    Press(VK_HOME);
    Type("123");
    Press(VK_TAB);
    ASSERT_FALSE(e->Focused());
    EXPECT_EQ(Shown(e), k.shown);
    EXPECT_EQ(e->GetText(), k.value);
    Variant value;
    e->GetEditValue(value);
    EXPECT_EQ(VarToStr(value), k.value);
    next->Free();
    e->Free();
  }
}

// Once the editor is left it shows its value with the literals stripped, and that is its Text.
// Read back as a text still to be fitted into the mask, a value's space fell into a space literal's
// place (!(999) 000: "1  284" became " 1 284"), and under a forced case a value's X into the place
// of the literal x (aaxaa: "26X5" became "265 "), so Text, and a form description written from it,
// no longer held the value.
TEST_F(MaskEditTest, ALeftEditorsTextIsItsValue) {
  struct Case {
    const char* mask;
    TEditCharCase charCase;
    const char* typed;
    const char* value;
  };
  for (const Case& k : {Case{"!(999) 000;0;_", ecNormal, "1>>284", "1  284"}, Case{"aaxaa;0;_", ecUpperCase, "26X5", "26X5"},
                        Case{"99-99;0;_", ecNormal, "1234", "1234"}}) {
    SCOPED_TRACE(k.mask);
    TcxMaskEdit* e = Add(emkStandard, k.mask);
    e->GetProperties()->SetCharCase(k.charCase);
    auto* next = new TcxMaskEdit(Form.get());
    next->SetParent(Form.get());
    next->SetBounds(10, 50, 150, 21);
    Run();
    e->SetFocus();
    Run();
    Press(VK_HOME);
    // '>' stands for the Right arrow: it passes over a position left blank.
    for (const char* c = k.typed; *c; ++c)
      if (*c == '>')
        Press(VK_RIGHT);
      else
        Type(AnsiString(1, *c));
    Press(VK_TAB);
    ASSERT_TRUE(next->Focused());
    Variant value;
    e->GetEditValue(value);
    EXPECT_EQ(VarToStr(value), k.value);
    EXPECT_EQ(e->GetText(), k.value);
    // Coming back and leaving again keeps both.
    Press(VK_TAB, true);
    ASSERT_TRUE(e->Focused());
    Press(VK_TAB);
    ASSERT_TRUE(next->Focused());
    e->GetEditValue(value);
    EXPECT_EQ(VarToStr(value), k.value);
    EXPECT_EQ(e->GetText(), k.value);
    next->Free();
    e->Free();
  }
}

// A left editor whose mask or character case is changed by the program shows its value anew;
// its Text is still the value, not that display stripped once more.
TEST_F(MaskEditTest, ALeftEditorsTextStaysItsValueWhenItsMaskOrCaseChanges) {
  struct Case {
    const char* mask;
    TEditCharCase charCase;
    const char* typed;
    const char* value;
    const char* newMask;
    TEditCharCase newCase;
  };
  for (const Case& k : {Case{"!(999) 000;0;_", ecNormal, "1>>284", "1  284", "!(999) 000;0;_", ecUpperCase},
                        Case{"!(999) 000;0;_", ecNormal, "1>>284", "1  284", "!(999) 000;0;*", ecNormal},
                        Case{"aaxaa;0;_", ecUpperCase, "26X5", "26X5", "aaxaa;0;*", ecUpperCase},
                        Case{"99-99;0;_", ecNormal, "1234", "1234", "99-99;0;*", ecUpperCase}}) {
    SCOPED_TRACE(std::string(k.mask) + " to " + k.newMask);
    TcxMaskEdit* e = Add(emkStandard, k.mask);
    e->GetProperties()->SetCharCase(k.charCase);
    auto* next = new TcxMaskEdit(Form.get());
    next->SetParent(Form.get());
    next->SetBounds(10, 50, 150, 21);
    Run();
    e->SetFocus();
    Run();
    Press(VK_HOME);
    for (const char* c = k.typed; *c; ++c)
      if (*c == '>')
        Press(VK_RIGHT);
      else
        Type(AnsiString(1, *c));
    Press(VK_TAB);
    ASSERT_TRUE(next->Focused());
    e->GetProperties()->SetEditMask(k.newMask);
    e->GetProperties()->SetCharCase(k.newCase);
    Run();
    Variant value;
    e->GetEditValue(value);
    EXPECT_EQ(VarToStr(value), k.value);
    EXPECT_EQ(e->GetText(), k.value);
    next->Free();
    e->Free();
  }
}

// A forced case shows a letter in one case while the expression may have taken it in the other,
// and another branch may take the case shown. Typing follows the branch that takes the key as
// typed; the text shown then passes validation when the user leaves, whichever branch took it.
// The capital shown for a small letter led the check down the capitals' branch only, so the
// editor refused to let go of a text it had taken itself ("The edit value is invalid").
TEST_F(MaskEditTest, AForcedCaseEditorLetsGoOfATextTakenByEitherBranchOfTheMask) {
  struct Case {
    TEditCharCase charCase;
    const char* mask;
    const char* typed;
    const char* shown;
  };
  for (TcxEditMaskKind kind : {emkRegExpr, emkRegExprEx}) {
    for (const Case& k : {Case{ecUpperCase, "[A-Z]b|[a-z]c", "ac", "AC"}, Case{ecUpperCase, "[A-Z]b|[a-z]c", "Ab", "AB"},
                          Case{ecLowerCase, "[a-z]B|[A-Z]C", "AC", "ac"}, Case{ecLowerCase, "[a-z]B|[A-Z]C", "aB", "ab"}}) {
      SCOPED_TRACE(std::string(kind == emkRegExpr ? "plain " : "extended ") + k.mask + ", typed " + k.typed);
      TcxMaskEdit* e = Add(kind, k.mask);
      auto* next = new TcxMaskEdit(Form.get());
      next->SetParent(Form.get());
      next->SetBounds(10, 50, 150, 21);
      Run();
      e->GetProperties()->SetCharCase(k.charCase);
      Run();
      Type(k.typed);
      EXPECT_EQ(Shown(e), k.shown);
      Press(VK_TAB);
      EXPECT_TRUE(next->Focused());
      EXPECT_EQ(Shown(e), k.shown);
      EXPECT_EQ(e->GetText(), k.shown);
      EXPECT_EQ(VarToStr(e->GetEditValueProperty()), k.shown);
      next->Free();
      e->Free();
    }
  }
}

// A key the extended mask refuses over a selection that takes in its forced prefix leaves the
// selection behind the prefix; Shift+Right then grows that selection from its end, and a
// Backspace removes what it shows selected, with the forced ) that followed the digits.
TEST_F(MaskEditTest, ASelectionLeftBehindTheForcedPrefixByARefusedKeyGrowsAndGoesAsShown) {
  TcxMaskEdit* e = Add(emkRegExprEx, "'+7('\\d\\d\\d')'\\d\\d\\d-\\d\\d");
  Press(VK_END);
  Type("39");
  Press(VK_LEFT);
  Type("4");
  ASSERT_EQ(Shown(e), "+7(349)");
  Press(VK_HOME, true);
  Type("c");
  ASSERT_EQ(Shown(e), "+7(349)");
  ASSERT_EQ(e->GetInnerSelStart(), 3);
  ASSERT_EQ(e->GetInnerSelLength(), 2);
  Press(VK_RIGHT, true);
  EXPECT_EQ(e->GetInnerSelStart(), 3);
  EXPECT_EQ(e->GetInnerSelLength(), 4);
  Press(VK_BACK);
  EXPECT_EQ(Shown(e), "+7(");
  EXPECT_EQ(e->GetInnerSelStart(), 3);
  Type("5");
  EXPECT_EQ(Shown(e), "+7(5");
}

// A classic mask's letter literal stands in the value of an upper-case editor as the capital the
// editor shows (the x of LLxLL as X). Shown again after the editor is left, it is still the
// literal: the letters typed after it keep their places, and typing on after coming back keeps
// them in the value.
TEST_F(MaskEditTest, AnUpperCaseClassicMaskShowsItsValueWithTheLetterLiteralInPlace) {
  TcxMaskEdit* e = Add(emkStandard, "LLxLL;1;_");
  e->GetProperties()->SetCharCase(ecUpperCase);
  auto* next = new TcxMaskEdit(Form.get());
  next->SetParent(Form.get());
  next->SetBounds(10, 50, 150, 21);
  Run();
  e->SetFocus();
  Run();
  Press(VK_HOME);
  Type("abcd");
  ASSERT_EQ(Shown(e), "ABXCD");
  Press(VK_TAB);
  ASSERT_FALSE(e->Focused());
  EXPECT_EQ(Shown(e), "ABXCD");
  EXPECT_EQ(AnsiUpperCase(e->GetText()), "ABXCD");
  e->SetFocus();
  Run();
  EXPECT_EQ(Shown(e), "ABXCD");
  Press(VK_HOME);
  Type("e");
  Press(VK_TAB);
  Variant value;
  e->GetEditValue(value);
  EXPECT_EQ(AnsiUpperCase(VarToStr(value)), "EBXCD");
  EXPECT_EQ(Shown(e), "EBXCD");
}

// Enter validates the text and shows it again, with the caret left at its end. Typing goes on
// behind the text: the mode read the text anew as standing after the caret, so a digit that
// follows [abc]+ was refused as a first character, and a second digit for \d was taken as one.
TEST_F(MaskEditTest, TypingAfterEnterInARegularExpressionMaskGoesOnBehindTheText) {
  struct Case {
    const char* mask;
    TEditCharCase charCase;
    const char* typed;
    const char* typedAfter;
    const char* shown;
  };
  for (TcxEditMaskKind kind : {emkRegExpr, emkRegExprEx}) {
    for (const Case& k : {Case{"[abc]+\\d*", ecNormal, "c7", "5", "c75"}, Case{"\\d", ecNormal, "3", "1", "3"},
                          Case{"x[a-c]+\\d*", ecLowerCase, "xac", "\bx1", "xa1"}}) {
      SCOPED_TRACE(std::string(kind == emkRegExpr ? "plain " : "extended ") + k.mask);
      TcxMaskEdit* e = Add(kind, k.mask);
      e->GetProperties()->SetCharCase(k.charCase);
      Run();
      Type(k.typed);
      Press(VK_RETURN);
      ASSERT_EQ(Shown(e), k.typed);
      ASSERT_EQ(e->GetInnerSelStart(), Integer(std::string(k.typed).size()));
      for (const char* c = k.typedAfter; *c; ++c)
        if (*c == '\b')
          Press(VK_BACK);
        else
          Type(AnsiString(1, *c));
      EXPECT_EQ(Shown(e), k.shown);
      EXPECT_EQ(e->GetText(), k.shown);
      e->Free();
    }
  }
}

// A form description holds a left editor's Text, which is its value: for a mask that leaves its
// literals out, the characters of the editable positions only. Read back, that text was fitted
// into the mask as if it still held the literals, so a space of the value fell into a space
// literal's place and a letter into a letter literal's: "9     " in !(999) 999 came back as
// " 9    ", "BX" in an upper-case lxl as "B ", and with blanks and literals always shown the 9 was
// lost altogether.
TEST_F(MaskEditTest, AFormDescriptionKeepsTheValueOfAMaskThatLeavesItsLiteralsOut) {
  struct Case {
    const char* mask;
    TEditCharCase charCase;
    bool always;
    const char* typed;
    const char* value;
  };
  for (const Case& k : {Case{"!(999) 999;0;_", ecNormal, false, "9", "9     "},
                        Case{"!(999) 999;0;_", ecNormal, true, "9", "9     "},
                        Case{"lxl;0;_", ecUpperCase, false, "bx", "BX"},
                        Case{"aaxaa;0;_", ecLowerCase, true, "a9xl", "a9xl"}}) {
    SCOPED_TRACE(std::string(k.mask) + (k.always ? " always" : ""));
    TcxMaskEdit* e = Add(emkStandard, k.mask);
    e->SetName("Masked");
    e->GetProperties()->SetCharCase(k.charCase);
    e->GetProperties()->SetAlwaysShowBlanksAndLiterals(k.always);
    auto* next = new TcxMaskEdit(Form.get());
    next->SetParent(Form.get());
    next->SetBounds(10, 50, 150, 21);
    Run();
    e->SetFocus();
    Run();
    Press(VK_HOME);
    Type(k.typed);
    Press(VK_TAB);
    ASSERT_TRUE(next->Focused());
    ASSERT_EQ(VarToStr(e->GetEditValueProperty()), k.value);
    const std::string text = orv::WriteComponentToText(Form.get());
    Owned<TForm> copy(new TForm(nullptr));
    orv::ReadComponentFromText(copy.get(), text);
    auto* read = dynamic_cast<TcxMaskEdit*>(copy->FindComponent("Masked"));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(VarToStr(read->GetEditValueProperty()), k.value) << text;
    EXPECT_EQ(read->GetText(), k.value);
    next->Free();
    e->Free();
  }
}

// A paste the mask refuses whole leaves the text as it was. The length of that refused text was
// kept as if a paste were still under way, and the next text shown (Enter shows it again) was
// read as pasted in front of the caret: with c shown and the caret at its start, a 1 typed after
// Enter was taken as following the c and stood in front of it (1c).
TEST_F(MaskEditTest, ARefusedPasteLeavesTheCaretOfTheNextTextShownWhereItIs) {
  TcxMaskEdit* e = Add(emkRegExpr, "[abc]+\\d*");
  orv::headless::SetDesktopClipboard("+");
  Press('V', false, true);
  ASSERT_EQ(Shown(e), "");
  Type("c");
  Press(VK_HOME);
  Press(VK_RETURN);
  ASSERT_EQ(Shown(e), "c");
  ASSERT_EQ(e->GetInnerSelStart(), 0);
  Type("1");
  EXPECT_EQ(Shown(e), "c");
  Type("a");
  EXPECT_EQ(Shown(e), "ac");
  EXPECT_EQ(e->GetText(), "ac");
}

// Under an upper-case CharCase a classic mask's letter literal stands in the value in capitals (the
// x of llxll as X). When the program sets the case back to normal, that X was no longer read as
// the literal but as a letter that hopped into the next position: the value AB X shown after Tab
// became ABxX, in the Text, in what the editor showed again when entered, and so in the value
// written on leaving.
TEST_F(MaskEditTest, ALetterLiteralStoredInCapitalsStaysInPlaceWhenTheCaseGoesBackToNormal) {
  TcxMaskEdit* e = Add(emkStandard, "llxll;1;_");
  e->GetProperties()->SetCharCase(ecUpperCase);
  auto* next = new TcxMaskEdit(Form.get());
  next->SetParent(Form.get());
  next->SetBounds(10, 50, 150, 21);
  Run();
  e->SetFocus();
  Run();
  Press(VK_HOME);
  Type("ab");
  Press(VK_TAB);
  ASSERT_TRUE(next->Focused());
  ASSERT_EQ(AnsiUpperCase(VarToStr(e->GetEditValueProperty())), "ABX  ");
  e->GetProperties()->SetCharCase(ecNormal);
  Run();
  EXPECT_EQ(AnsiUpperCase(e->GetText()), "ABX  ");
  EXPECT_EQ(AnsiUpperCase(Shown(e)), "ABX  ");
  Press(VK_TAB, true);
  ASSERT_TRUE(e->Focused());
  EXPECT_EQ(AnsiUpperCase(Shown(e)), "ABX__");
  Press(VK_TAB);
  ASSERT_TRUE(next->Focused());
  EXPECT_EQ(AnsiUpperCase(VarToStr(e->GetEditValueProperty())), "ABX  ");
  next->Free();
  e->Free();
}

// A mask of spaces only is no mask, whichever language it is written in: the editor takes every
// character as a text editor does. Set on a regular-expression editor, such a mask showed the
// value through an expression that had compiled nothing and raised "Regular expression is not
// compiled", and a form description holding it could not be read.
TEST_F(MaskEditTest, ABlankRegularExpressionMaskLeavesAPlainTextEditor) {
  for (TcxEditMaskKind kind : {emkRegExpr, emkRegExprEx}) {
    SCOPED_TRACE(kind == emkRegExpr ? "plain" : "extended");
    TcxMaskEdit* e = nullptr;
    ASSERT_NO_THROW(e = Add(kind, "  "));
    EXPECT_FALSE(e->GetProperties()->IsMasked());
    Type("a1-");
    EXPECT_EQ(Shown(e), "a1-");
    EXPECT_EQ(e->GetText(), "a1-");
    e->Free();
  }
  Owned<TForm> form(new TForm(nullptr));
  ASSERT_NO_THROW(orv::ReadComponentFromText(form.get(), "object BlankMaskForm: TForm\n"
                                                         "  object Blank: TcxMaskEdit\n"
                                                         "    Properties.MaskKind = emkRegExprEx\n"
                                                         "    Properties.EditMask = ' '\n"
                                                         "    Text = 'x-1'\n"
                                                         "  end\nend\n"));
  auto* read = dynamic_cast<TcxMaskEdit*>(form->FindComponent("Blank"));
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->GetText(), "x-1");
}

// An extended mask's editor shown anew (the program sets its character case back to normal, or
// its mask) reads its text as the user typed it: the forced prefix as forced, the digits as
// digits. Reading it, the forced characters after the + were taken at once and the 7 shown was
// then read as the first digit, so Left left the caret before the digits and a 5 typed made
// +7(5)12, and two Backspaces broke into the prefix (+7, then +75).
TEST_F(MaskEditTest, AnExtendedMaskShownAnewKeepsItsForcedPrefixAndDigitsApart) {
  struct Case {
    const char* keys;  // '<' Left, '\b' Backspace
    const char* shown;
  };
  for (const Case& k : {Case{"12<5", "+7(152)"}, Case{"1\b\b5", "+7(5"}}) {
    SCOPED_TRACE(k.keys);
    TcxMaskEdit* e = Add(emkRegExprEx, "'+7('\\d\\d\\d')'\\d\\d\\d-\\d\\d");
    e->GetProperties()->SetCharCase(ecUpperCase);
    Run();
    bool shownAnew = false;
    for (const char* c = k.keys; *c; ++c) {
      if (*c == '<')
        Press(VK_LEFT);
      else if (*c == '\b')
        Press(VK_BACK);
      else
        Type(AnsiString(1, *c));
      if (!shownAnew) {
        shownAnew = true;
        e->GetProperties()->SetCharCase(ecNormal);
        Run();
      }
    }
    EXPECT_EQ(Shown(e), k.shown);
    EXPECT_EQ(e->GetText(), k.shown);
    e->Free();
  }
}

// Under a forced case the edit box shows a letter in one case whichever case the expression took
// it in. An extended mask whose branches differ by case ([A-Z]b|[a-z]c) forces the c after a
// small letter; when the shown text was read anew (Enter, coming back to the editor, a paste, a
// key refused over a selection, the program changing the kind or the case), the shown letter was
// read as both cases at once, the c no longer counted as forced, and Backspace took it away on
// its own: a text the mask cannot end was left, which leaving either refused or stored with the c
// back in it.
TEST_F(MaskEditTest, BackspaceInAForcedCaseExtendedMaskTakesAShownLetterWithTheCharacterForcedAfterIt) {
  struct Case {
    const char* name;
    TcxEditMaskKind kind;
    TEditCharCase charCase;
    const char* typed;
    std::function<void(TcxMaskEdit*, TcxMaskEdit*)> then;
    const char* shown;
  };
  const Case cases[] = {
      {"Enter", emkRegExprEx, ecLowerCase, "a", [](TcxMaskEdit*, TcxMaskEdit*) { Press(VK_RETURN); }, "ac"},
      {"left and entered again", emkRegExprEx, ecLowerCase, "a",
       [](TcxMaskEdit* e, TcxMaskEdit* next) {
         Press(VK_TAB);
         ASSERT_TRUE(next->Focused());
         Press(VK_TAB, true);
         ASSERT_TRUE(e->Focused());
         Press(VK_END);
       },
       "ac"},
      {"paste", emkRegExprEx, ecUpperCase, "",
       [](TcxMaskEdit*, TcxMaskEdit*) {
         orv::headless::SetDesktopClipboard("b");
         Press('V', false, true);
       },
       "BC"},
      {"kind changed", emkRegExpr, ecLowerCase, "W",
       [](TcxMaskEdit* e, TcxMaskEdit*) {
         e->GetProperties()->SetMaskKind(emkRegExprEx);
         Run();
       },
       "wc"},
      {"a key refused over the text selected on entering", emkRegExprEx, ecLowerCase, "n",
       [](TcxMaskEdit* e, TcxMaskEdit* next) {
         Press(VK_TAB);
         ASSERT_TRUE(next->Focused());
         Press(VK_TAB, true);
         ASSERT_TRUE(e->Focused());
         ASSERT_EQ(e->GetInnerSelLength(), 2);
         Type("5");
         ClickRightOfText(e);
       },
       "nc"},
      {"case set back to normal", emkRegExprEx, ecLowerCase, "a",
       [](TcxMaskEdit* e, TcxMaskEdit*) {
         e->GetProperties()->SetCharCase(ecNormal);
         Run();
       },
       "ac"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    TcxMaskEdit* e = Add(k.kind, "[A-Z]b|[a-z]c");
    e->GetProperties()->SetCharCase(k.charCase);
    e->GetProperties()->SetIgnoreMaskBlank(true);
    auto* next = new TcxMaskEdit(Form.get());
    next->SetParent(Form.get());
    next->SetBounds(10, 50, 150, 21);
    Run();
    e->SetFocus();
    Run();
    Type(k.typed);
    k.then(e, next);
    ASSERT_EQ(Shown(e), k.shown);
    ASSERT_EQ(e->GetInnerSelStart(), 2);
    Press(VK_BACK);
    EXPECT_EQ(Shown(e), "");
    Press(VK_TAB);
    EXPECT_TRUE(next->Focused());
    EXPECT_EQ(e->GetText(), "");
    EXPECT_EQ(Shown(e), "");
    next->Free();
    e->Free();
  }
}

// Delete in front of a letter takes the characters forced after it too. Under a forced case the
// letter was read in both cases at once, so the b that [A-Z]b forces after a capital M typed into
// a lower-case editor was not taken as forced: Delete at the start left the b alone.
TEST_F(MaskEditTest, DeleteInAForcedCaseExtendedMaskTakesTheLetterWithTheCharacterForcedAfterIt) {
  TcxMaskEdit* e = Add(emkRegExprEx, "[A-Z]b|[a-z]c");
  e->GetProperties()->SetCharCase(ecLowerCase);
  Run();
  Type("M");
  ASSERT_EQ(Shown(e), "mb");
  Press(VK_HOME);
  Press(VK_DELETE);
  EXPECT_EQ(Shown(e), "");
  Type("a");
  EXPECT_EQ(Shown(e), "ac");
}

// An upper- or lower-case editor stores a typed text in the case it shows (AC for a typed under
// upper case in [A-Z]b|[a-z]c). Read back from a form description, that Text was fitted into the
// mask and stored with each letter in the case the expression took it in, so the value came back
// as ac (and MB as Mb) while Text still read AC: the value written was not the value read.
TEST_F(MaskEditTest, AFormDescriptionKeepsTheValueOfAForcedCaseRegularExpressionEditor) {
  struct Case {
    TcxEditMaskKind kind;
    TEditCharCase charCase;
    const char* typed;
    const char* value;
  };
  for (const Case& k : {Case{emkRegExprEx, ecUpperCase, "a", "AC"}, Case{emkRegExprEx, ecUpperCase, "M", "MB"},
                        Case{emkRegExprEx, ecLowerCase, "M", "mb"}, Case{emkRegExpr, ecUpperCase, "ac", "AC"}}) {
    SCOPED_TRACE(std::string(k.kind == emkRegExpr ? "plain " : "extended ") + k.typed);
    TcxMaskEdit* e = Add(k.kind, "[A-Z]b|[a-z]c");
    e->SetName("Masked");
    e->GetProperties()->SetCharCase(k.charCase);
    auto* next = new TcxMaskEdit(Form.get());
    next->SetParent(Form.get());
    next->SetBounds(10, 50, 150, 21);
    Run();
    e->SetFocus();
    Run();
    Type(k.typed);
    Press(VK_TAB);
    ASSERT_TRUE(next->Focused());
    ASSERT_EQ(VarToStr(e->GetEditValueProperty()), k.value);
    const std::string text = orv::WriteComponentToText(Form.get());
    Owned<TForm> copy(new TForm(nullptr));
    orv::ReadComponentFromText(copy.get(), text);
    auto* read = dynamic_cast<TcxMaskEdit*>(copy->FindComponent("Masked"));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(VarToStr(read->GetEditValueProperty()), k.value) << text;
    EXPECT_EQ(read->GetText(), k.value);
    next->Free();
    e->Free();
  }
}

// Under a forced case the same shown letters can stand for two texts the expression takes in
// different ways: under [a-z]B|[A-Z][bc] a typed A and b show ab in lower case, and a typed a
// with the B it forces shows AB in upper case. When the editor showed its text anew (Enter, or
// leaving and coming back), the letters were read in the case they were shown in, so the typed A
// was read as the a that forces the B: Backspace then took the typed b and the A with it. And in
// upper case the a was read as the capital that forces nothing, so Backspace took the forced B
// alone. The letters keep the case the editor took them in while the text shown is still theirs.
TEST_F(MaskEditTest, AForcedCaseExtendedMaskShownAnewKeepsTheWayItsLettersWereTyped) {
  struct Case {
    const char* name;
    TEditCharCase charCase;
    const char* typed;
    bool leave;
    const char* shown;
    const char* afterBackspace;
  };
  for (const Case& k : {Case{"lower, Enter", ecLowerCase, "Ab", false, "ab", "a"},
                        Case{"lower, left and entered again", ecLowerCase, "Ab", true, "ab", "a"},
                        Case{"upper, Enter", ecUpperCase, "a", false, "AB", ""},
                        Case{"upper, left and entered again", ecUpperCase, "a", true, "AB", ""}}) {
    SCOPED_TRACE(k.name);
    TcxMaskEdit* e = Add(emkRegExprEx, "[a-z]B|[A-Z][bc]");
    e->GetProperties()->SetCharCase(k.charCase);
    e->GetProperties()->SetIgnoreMaskBlank(true);
    auto* next = new TcxMaskEdit(Form.get());
    next->SetParent(Form.get());
    next->SetBounds(10, 50, 150, 21);
    Run();
    e->SetFocus();
    Run();
    Type(k.typed);
    if (k.leave) {
      Press(VK_TAB);
      ASSERT_TRUE(next->Focused());
      Press(VK_TAB, true);
      ASSERT_TRUE(e->Focused());
      Press(VK_END);
    } else {
      Press(VK_RETURN);
    }
    ASSERT_EQ(Shown(e), k.shown);
    ASSERT_EQ(e->GetInnerSelStart(), 2);
    Press(VK_BACK);
    EXPECT_EQ(Shown(e), k.afterBackspace);
    next->Free();
    e->Free();
  }
}

// Esc shows the stored value again, read the way its letters were typed when it was stored, not
// the way the letters typed since were. Under [a-z]B|[A-Z][bc] in lower case, A and b typed show
// ab; after an edit and Esc the ab was read as a small a and the B it forces, so Backspace took
// both letters. In upper case a typed a shows AB with the B forced; typed over as A and b, Esc
// read the restored AB as those, so Backspace left the A of the a and B typed together.
TEST_F(MaskEditTest, EscInAForcedCaseExtendedMaskReadsTheValueAsItWasTyped) {
  struct Case {
    const char* name;
    TEditCharCase charCase;
    const char* typed;
    int backspaces;
    const char* typedOver;
    const char* shown;
    const char* afterBackspace;
  };
  for (const Case& k : {Case{"lower, Backspace", ecLowerCase, "Ab", 1, "", "ab", "a"},
                        Case{"lower, typed over", ecLowerCase, "Ab", 2, "a", "ab", "a"},
                        Case{"upper, typed over", ecUpperCase, "a", 2, "Ab", "AB", ""}}) {
    SCOPED_TRACE(k.name);
    TcxMaskEdit* e = Add(emkRegExprEx, "[a-z]B|[A-Z][bc]");
    e->GetProperties()->SetCharCase(k.charCase);
    e->GetProperties()->SetIgnoreMaskBlank(true);
    auto* next = new TcxMaskEdit(Form.get());
    next->SetParent(Form.get());
    next->SetBounds(10, 50, 150, 21);
    Run();
    e->SetFocus();
    Run();
    Type(k.typed);
    Press(VK_TAB);
    ASSERT_TRUE(next->Focused());
    Press(VK_TAB, true);
    ASSERT_TRUE(e->Focused());
    Press(VK_END);
    for (int i = 0; i < k.backspaces; ++i) Press(VK_BACK);
    Type(k.typedOver);
    Press(VK_ESCAPE);
    ASSERT_EQ(Shown(e), k.shown);
    Press(VK_END);
    Press(VK_BACK);
    EXPECT_EQ(Shown(e), k.afterBackspace);
    next->Free();
    e->Free();
  }
}

// Under a forced case a pasted copy of the forced characters standing before the caret is those
// characters, as it is in the normal case, whatever case the copy has. Under (ab)+ in upper case,
// with the text typed back to the forced AB, pasting ab or AB gave ABAB: the forced run was
// compared in the mask's own case with the text in the case shown.
TEST_F(MaskEditTest, APastedCopyOfTheForcedCharactersUnderAForcedCaseIsThoseCharacters) {
  struct Case {
    const char* mask;
    TEditCharCase charCase;
    const char* typed;
    const char* pasted;
    const char* shown;
  };
  for (const Case& k : {Case{"(ab)+", ecUpperCase, "a", "ab", "AB"}, Case{"(ab)+", ecUpperCase, "a", "AB", "AB"},
                        Case{"(ab)+", ecNormal, "a", "ab", "ab"}, Case{"'x'(ab)+", ecUpperCase, "a", "xab", "XAB"}}) {
    SCOPED_TRACE(std::string(k.mask) + " " + k.pasted);
    TcxMaskEdit* e = Add(emkRegExprEx, k.mask);
    e->GetProperties()->SetCharCase(k.charCase);
    Run();
    Press(VK_END);
    Type(k.typed);
    Press(VK_BACK);
    ASSERT_EQ(Shown(e), k.shown);
    orv::headless::SetDesktopClipboard(k.pasted);
    Press('V', false, true);
    EXPECT_EQ(Shown(e), k.shown);
    e->Free();
  }
}

// A case-insensitive mask reads a letter in either case as its symbol, so a pasted copy of the
// forced characters is those characters whatever case the copy has. Pasted into an empty extended
// editor showing the forced A of A+, aAa gave AAAA; under a|a[A-B]c a pasted A (the whole value a)
// was taken for the letter range behind the forced a and gave aAc; under A.. the x of aAx was
// lost. A case-sensitive mask keeps a letter in the other case a typed character.
TEST_F(MaskEditTest, APastedCopyOfTheForcedCharactersInTheOtherCaseIsThoseCharacters) {
  struct Case {
    const char* mask;
    bool caseInsensitive;
    const char* pasted;
    const char* shown;
  };
  for (const Case& k : {Case{"A+", true, "aAa", "AAA"}, Case{"a|a[A-B]c", true, "A", "a"}, Case{"A..", true, "aAx", "AAx"},
                        Case{"A..", false, "aAx", "AaA"}}) {
    SCOPED_TRACE(std::string(k.mask) + " " + k.pasted);
    TcxMaskEdit* e = Add(emkRegExprEx, k.mask);
    e->GetProperties()->SetCaseInsensitive(k.caseInsensitive);
    auto* next = new TcxMaskEdit(Form.get());
    next->SetParent(Form.get());
    next->SetBounds(10, 50, 150, 21);
    Run();
    e->SetFocus();
    Run();
    Press(VK_END);
    orv::headless::SetDesktopClipboard(k.pasted);
    Press('V', false, true);
    EXPECT_EQ(Shown(e), k.shown);
    Press(VK_TAB);
    EXPECT_TRUE(next->Focused());
    EXPECT_EQ(VarToStr(e->GetEditValueProperty()), k.shown);
    next->Free();
    e->Free();
  }
}

// A paste under a forced case reads the text before it in the cases the editor took its letters
// in. Under [A-Z]+b|[a-z]+c in upper case, typed small letters show as AA; the text before a
// paste was read from the shown capitals, which took the capitals' branch and refused the pasted
// small a: pasting a over the second A left A, the selected letter gone and nothing pasted.
TEST_F(MaskEditTest, APasteIntoAForcedCaseExtendedMaskFollowsTheLettersTypedBeforeIt) {
  TcxMaskEdit* e = Add(emkRegExprEx, "[A-Z]+b|[a-z]+c");
  e->GetProperties()->SetCharCase(ecUpperCase);
  Run();
  Type("aa");
  ASSERT_EQ(Shown(e), "AA");
  Press(VK_LEFT, true);
  ASSERT_EQ(e->GetInnerSelStart(), 1);
  ASSERT_EQ(e->GetInnerSelLength(), 1);
  orv::headless::SetDesktopClipboard("a");
  Press('V', false, true);
  EXPECT_EQ(Shown(e), "AA");
  EXPECT_EQ(e->GetInnerSelStart(), 2);
  Type("c");
  EXPECT_EQ(Shown(e), "AAC");
}

// A value the program sets is read in its own cases, not in those of the letters typed before:
// under [a-z]B|[A-Z][bc] in lower case, after a typed A and b (shown ab) the program's aB (an a
// and the B it forces) shows ab too, and Backspace takes its a with the forced B.
TEST_F(MaskEditTest, AValueSetIntoAForcedCaseExtendedMaskIsReadInItsOwnCases) {
  TcxMaskEdit* e = Add(emkRegExprEx, "[a-z]B|[A-Z][bc]");
  e->GetProperties()->SetCharCase(ecLowerCase);
  Run();
  Type("Ab");
  ASSERT_EQ(Shown(e), "ab");
  e->SetEditValueProperty(Variant(AnsiString("aB")));
  Run();
  ASSERT_EQ(Shown(e), "ab");
  Press(VK_END);
  Press(VK_BACK);
  EXPECT_EQ(Shown(e), "");
}
