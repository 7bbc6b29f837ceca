// The calculator editor: number formatting, typed characters, and the main window's coordinate
// field computing in its popup calculator and taking the result.
#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "components/editors-more/cxCalc.h"
#include "components/editors-more/tests/EditorsMoreFixture.h"
#include "components/editors/cxFilterControlUtils.h"
#include "platform/controls/Clipbrd.h"
#include "platform/controls/StdCtrls.h"
#include "components/foundation/cxGeometry.h"
#include "components/foundation/cxLookAndFeels.h"
#include "platform/runtime/Locale.h"
#include "platform/windowing/Backend.h"

using namespace edmore_test;

namespace {

class CalcEditTest : public FormTest {
 protected:
  TcxCalcEdit* Add() {
    auto* e = new TcxCalcEdit(Form.get());
    e->SetParent(Form.get());
    e->SetBounds(10, 10, 57, 21);
    e->GetStyle()->GetFont()->SetName(orv::kTestFontFace);
    e->GetStyle()->GetFont()->SetHeight(-8);
    e->GetProperties()->SetPrecision(15);
    e->GetStyle()->SetBorderStyle(cbsOffice11);
    e->GetStyle()->GetLookAndFeel()->SetKind(lfOffice11);
    return e;
  }
};

}  // namespace

TEST_F(CalcEditTest, NumbersAreShownWithTheirPrecisionAndFormats) {
  orv::TLocaleScope english(orv::TLocaleProfile::EnglishUS);
  std::unique_ptr<TcxCalcEditProperties, orv::FreeDeleter> p(new TcxCalcEditProperties(nullptr));
  struct Case {
    Variant value;
    bool thousands, scientific;
    const char* text;
  };
  const Case cases[] = {
      {Variant(0.0), false, false, "0"},
      {Variant(1.0 / 3), false, false, "0.333333333333333"},
      {Variant(1200000.5), true, false, "1,200,000.5"},
      {Variant(1500.0), false, true, "1.5E+3"},
      {Null(), false, false, ""},
  };
  for (const Case& c : cases) {
    p->SetUseThousandSeparator(c.thousands);
    p->SetScientificFormat(c.scientific);
    Variant shown;
    p->EditValueToDisplayValue(c.value, shown, true);
    EXPECT_EQ(VarToStr(shown), c.text);
  }
  Variant back;
  p->SetUseThousandSeparator(true);
  p->SetScientificFormat(false);
  EXPECT_TRUE(p->TextToValue("1,200,000.5", back));
  EXPECT_EQ(back.AsDouble(), 1200000.5);
  EXPECT_FALSE(p->TextToValue("abc", back));
  EXPECT_TRUE(VarIsNull(back));
  EXPECT_EQ(p->GetPrecision(), 15);
  p->SetPrecision(20);
  EXPECT_EQ(p->GetPrecision(), 15) << "never above 15";
}

TEST_F(CalcEditTest, PopupCalculatorComputesAndTheResultIsTaken) {
  orv::TLocaleScope english(orv::TLocaleProfile::EnglishUS);
  TcxCalcEdit* e = Add();
  Show();
  EXPECT_EQ(e->GetValue(), 0);
  e->SetFocus();
  Run();
  e->DropDown();
  Run();
  ASSERT_TRUE(e->HasOpenPopup());
  for (const char* keys : {"1", "2", ".", "5", "*", "3", "="}) {
    orv::headless::TypeText(keys);
    Run();
  }
  EXPECT_EQ(e->GetText(), "37.5") << "the calculator writes into the editor";
  orv::headless::PressKey(VK_RETURN);
  Run();
  EXPECT_FALSE(e->HasOpenPopup());
  EXPECT_EQ(e->GetValue(), 37.5);
  // A division by zero leaves 0 when the popup closes.
  e->DropDown();
  Run();
  e->GetCalculator()->SetBeepOnError(false);
  for (const char* keys : {"5", "/", "0", "="}) {
    orv::headless::TypeText(keys);
    Run();
  }
  EXPECT_EQ(e->GetText(), "Error");
  orv::headless::PressKey(VK_F4);
  Run();
  EXPECT_FALSE(e->HasOpenPopup());
  EXPECT_EQ(e->GetValue(), 0) << "closed on an error, the value is 0";
}

TEST_F(CalcEditTest, PrecisionIsRecordedAsAssignedAndCopiedOnlyThen) {
  using Props = std::unique_ptr<TcxCalcEditProperties, orv::FreeDeleter>;
  Props a(new TcxCalcEditProperties(nullptr)), b(new TcxCalcEditProperties(nullptr));
  EXPECT_FALSE(a->IsPrecisionAssigned());
  EXPECT_EQ(a->GetPrecision(), 15) << "without data the precision is 15";
  a->SetPrecision(15);
  EXPECT_TRUE(a->IsPrecisionAssigned()) << "assigning the default value still counts";
  EXPECT_TRUE(a->GetCalcAssignedValues()->GetPrecision());
  a->SetPrecision(7);
  b->Assign(a.get());
  EXPECT_TRUE(b->IsPrecisionAssigned());
  EXPECT_EQ(b->GetPrecision(), 7);
  // Copying from properties without an assigned precision clears the record.
  Props plain(new TcxCalcEditProperties(nullptr));
  b->Assign(plain.get());
  EXPECT_FALSE(b->IsPrecisionAssigned());
  EXPECT_EQ(b->GetPrecision(), 15);
  a->GetAssignedValues()->ResetToDefaults();
  EXPECT_FALSE(a->IsPrecisionAssigned());
}

TEST_F(CalcEditTest, CalculatorLivesInThePopupEditorsPopup) {
  orv::TLocaleScope english(orv::TLocaleProfile::EnglishUS);
  TcxCalcEdit* e = Add();
  e->GetProperties()->SetPrecision(4);
  Show();
  e->SetFocus();
  Run();
  TcxPopupCalculator* calc = e->GetCalculator();
  EXPECT_EQ(e->GetProperties()->GetPopupControl(), calc);
  EXPECT_EQ(calc->GetPrecision(), 4) << "the calculator follows the properties";
  EXPECT_FALSE(e->GetProperties()->GetPopupSizeable());
  e->DropDown();
  Run();
  ASSERT_TRUE(e->HasOpenPopup());
  EXPECT_EQ(calc->GetParent(), e->GetPopupWindow());
  EXPECT_TRUE(calc->Focused()) << "the popup takes the keys";
  // Escape closes without taking the result as the value; the text the calculator wrote stays.
  e->SetValue(2);
  for (const char* keys : {"9", "+", "1", "="}) orv::headless::TypeText(keys);
  Run();
  EXPECT_EQ(e->GetText(), "10");
  orv::headless::PressKey(VK_ESCAPE);
  Run();
  EXPECT_FALSE(e->HasOpenPopup());
  EXPECT_EQ(calc->GetParent(), e->GetPopupWindow()) << "the calculator is put back where it was";
  EXPECT_EQ(e->GetText(), "10");
  EXPECT_EQ(e->GetValue(), 2);
  // Shift+Insert in the open calculator pastes the clipboard's number into the editor.
  e->DropDown();
  Run();
  ASSERT_TRUE(e->HasOpenPopup());
  Clipboard()->SetAsText("42.25");
  orv::headless::KeyDown(VK_SHIFT);
  orv::headless::PressKey(VK_INSERT);
  orv::headless::KeyUp(VK_SHIFT);
  Run();
  EXPECT_EQ(e->GetText(), "42.25");
  orv::headless::PressKey(VK_ESCAPE);
  Run();
  ASSERT_FALSE(e->HasOpenPopup());
  // With QuickClose "=" closes the popup and takes the result.
  e->GetProperties()->SetQuickClose(true);
  e->DropDown();
  Run();
  ASSERT_TRUE(e->HasOpenPopup());
  for (const char* keys : {"6", "/", "4", "="}) orv::headless::TypeText(keys);
  Run();
  EXPECT_FALSE(e->HasOpenPopup());
  EXPECT_EQ(e->GetValue(), 1.5);
  // A read-only editor does not open.
  e->GetProperties()->SetReadOnly(true);
  e->DropDown();
  Run();
  EXPECT_FALSE(e->HasOpenPopup());
}

TEST_F(CalcEditTest, FilterHelperEntersNumbersWithAQuickClosingCalculator) {
  const TcxCustomFilterEditHelper* helper =
      FilterEditsController()->FindFilterEditHelper(TcxCalcEditProperties::StaticClass());
  ASSERT_NE(helper, nullptr);
  EXPECT_EQ(helper->ClassType(), TcxFilterCalcEditHelper::StaticClass());
  EXPECT_EQ(helper->GetFilterEditorClass(), TcxCalcEdit::StaticClass());
  EXPECT_TRUE(helper->KeepsEditButtons()) << "the drop-down button stays";
  TcxFilterControlOperators ops, extended;
  helper->GetSupportedOperators(nullptr, nullptr, ops, false);
  helper->GetSupportedOperators(nullptr, nullptr, extended, true);
  EXPECT_EQ(ops, (TcxFilterControlOperators{1, 2, 3, 4, 5, 6, 9, 10}));
  EXPECT_EQ(extended, (TcxFilterControlOperators{1, 2, 3, 4, 5, 6, 9, 10, 11, 12, 13, 14}));
  using Props = std::unique_ptr<TcxCalcEditProperties, orv::FreeDeleter>;
  Props column(new TcxCalcEditProperties(nullptr)), filter(new TcxCalcEditProperties(nullptr));
  column->SetPrecision(6);
  column->SetReadOnly(true);
  helper->InitFilterProperties(filter.get(), column.get(), helper->KeepsEditButtons());
  EXPECT_TRUE(filter->GetQuickClose());
  EXPECT_EQ(filter->GetPrecision(), 6);
  EXPECT_FALSE(filter->GetReadOnly());
  EXPECT_EQ(filter->GetButtons()->GetCount(), 1);
}

TEST_F(CalcEditTest, OnlyNumberCharactersAreTyped) {
  orv::TLocaleScope english(orv::TLocaleProfile::EnglishUS);
  TcxCalcEdit* e = Add();
  e->GetProperties()->SetCalcBeepOnError(false);
  Show();
  e->SetFocus();
  Run();
  e->SelectAll();
  orv::headless::TypeText("-");
  orv::headless::TypeText("1");
  orv::headless::TypeText("x");
  orv::headless::TypeText(",");
  orv::headless::TypeText("5");
  Run();
  EXPECT_EQ(e->GetText(), "-1.5") << "a comma types the decimal separator, a letter is refused";
}

// A letter of the code page's upper half (a Cyrillic one, "°") is refused like a Latin one: it is
// no control character to pass through into the number.
TEST_F(CalcEditTest, ALetterOfTheUpperCodePageHalfIsRefusedLikeALatinOne) {
  orv::TLocaleScope english(orv::TLocaleProfile::EnglishUS);
  TcxCalcEdit* e = Add();
  e->GetProperties()->SetCalcBeepOnError(false);
  Show();
  e->SetFocus();
  Run();
  e->SelectAll();
  orv::headless::TypeText("5");
  Run();
  for (const char* typed : {"a", "\xD0\xB9", "\xC2\xB0", "\xD0\x81"}) {  // a, й, °, Ё
    e->SetSelection(1, 0);
    orv::headless::TypeUtf8(typed);
    Run();
    EXPECT_EQ(e->GetText(), "5") << "typed " << typed;
  }
}

namespace {
struct TKeyPressLog {
  std::string Seen;
  void Press(TObject*, char& key) { Seen += key; }
};
}  // namespace

// A program's OnKeyPress handler sees what goes into the number: "." and "," as the locale's
// decimal separator, and never a character the editor refuses.
TEST_F(CalcEditTest, OnKeyPressSeesTheDecimalSeparatorAndNoRefusedCharacter) {
  struct Case {
    orv::TLocaleProfile locale;
    std::vector<const char*> typed;  // UTF-8, each one character
    const char* text;
  };
  const Case cases[] = {
      {orv::TLocaleProfile::EnglishUS, {"1", "x", ",", "5"}, "1.5"},
      {orv::TLocaleProfile::Russian, {"1", "\xD0\xB9", ".", "5"}, "1,5"},  // й refused
  };
  TcxCalcEdit* e = Add();
  e->GetProperties()->SetCalcBeepOnError(false);
  TKeyPressLog log;
  e->SetOnKeyPress(TKeyPressEvent(&log, &TKeyPressLog::Press));
  Show();
  for (const Case& c : cases) {
    orv::TLocaleScope locale(c.locale);
    e->SetFocus();
    Run();
    e->SelectAll();
    log.Seen.clear();
    for (const char* typed : c.typed) {
      orv::headless::TypeUtf8(typed);
      Run();
    }
    EXPECT_EQ(e->GetText(), c.text);
    EXPECT_EQ(log.Seen, c.text);
  }
}

// A refused character beeps once when BeepOnError is on and never when it is off, a letter of the
// code page's upper half as a Latin one.
TEST_F(CalcEditTest, ARefusedCharacterBeepsOnlyWithBeepOnError) {
  orv::TLocaleScope english(orv::TLocaleProfile::EnglishUS);
  Integer beeps = 0;
  orv::SetSoundSink([&beeps](const orv::TSoundEvent& ev) { beeps += ev.Beep ? 1 : 0; });
  struct TSinkReset {
    ~TSinkReset() { orv::SetSoundSink(nullptr); }
  } reset;
  TcxCalcEdit* e = Add();
  Show();
  e->SetFocus();
  Run();
  e->SelectAll();
  orv::headless::TypeText("5");
  Run();
  for (const Boolean beepOnError : {false, true}) {
    e->GetProperties()->SetCalcBeepOnError(beepOnError);
    beeps = 0;
    for (const char* typed : {"a", "\xD0\xB9", "\xC2\xB0"}) {  // a, й, °
      orv::headless::TypeUtf8(typed);
      Run();
    }
    EXPECT_EQ(e->GetText(), "5");
    EXPECT_EQ(beeps, beepOnError ? 3 : 0) << "BeepOnError " << beepOnError;
  }
}

// A typed character is taken only when the text with it in place is a number (a lone "-" aside):
// the start of a number that does not convert yet ("1e", "-.", ".") is refused like any other
// text that is no number, and the value typed so far stays.
TEST_F(CalcEditTest, ATypedCharacterIsTakenOnlyWhenTheTextStaysANumber) {
  orv::TLocaleScope english(orv::TLocaleProfile::EnglishUS);
  auto* other = new TEdit(Form.get());
  other->SetParent(Form.get());
  other->SetBounds(100, 10, 60, 21);
  TcxCalcEdit* e = Add();
  e->GetProperties()->SetCalcBeepOnError(false);
  Show();
  struct Case {
    const char* typed;
    const char* text;
    Double value;
  };
  const Case cases[] = {
      {"1.2.", "1.2", 1.2}, {"5-", "5", 5},     {"1e5e", "15", 15}, {"2e-3", "23", 23},
      {"-.5", "-5", -5},    {".5", "5", 5},     {"+7", "7", 7},     {"2.", "2.", 2},
  };
  for (const Case& c : cases) {
    e->SetFocus();
    Run();
    e->SelectAll();
    for (const char* k = c.typed; *k; ++k) orv::headless::TypeText(std::string(1, *k));
    Run();
    EXPECT_EQ(e->GetText(), c.text) << c.typed;
    other->SetFocus();
    Run();
    EXPECT_DOUBLE_EQ(e->GetValue(), c.value) << c.typed;
  }
  // An exponent goes in where the text around it stays a number.
  e->SetFocus();
  Run();
  e->SelectAll();
  orv::headless::TypeText("15");
  Run();
  e->SetSelection(1, 0);
  orv::headless::TypeText("e");
  Run();
  EXPECT_EQ(e->GetText(), "1e5");
  other->SetFocus();
  Run();
  EXPECT_DOUBLE_EQ(e->GetValue(), 1e5);
}

TEST_F(CalcEditTest, GoldenEditorAndPopupInOffice2003Look) {
  orv::TLocaleScope english(orv::TLocaleProfile::EnglishUS);
  Form->SetBounds(100, 100, 80, 30);
  TcxCalcEdit* e = Add();
  e->SetBounds(4, 4, 57, 21);
  e->GetStyle()->GetFont()->SetName("Arial");
  e->GetStyle()->GetFont()->SetHeight(-11);
  e->SetValue(37.5);
  Show();
  ExpectGolden(Form.get(), "calcedit-office11");
  e->SetFocus();
  Run();
  e->DropDown();
  Run();
  ASSERT_TRUE(e->HasOpenPopup());
  // The calculator sized its buttons for the editor's font; the popup holds all of it.
  TcxPopupCalculator* calc = e->GetCalculator();
  TWinControl* popup = calc->GetParent();
  EXPECT_GT(calc->GetWidth(), 198) << "an 11-pixel Arial needs larger buttons than the default";
  EXPECT_GE(popup->GetClientWidth(), calc->GetLeft() + calc->GetWidth());
  EXPECT_GE(popup->GetClientHeight(), calc->GetTop() + calc->GetHeight());
  ExpectGolden(e->GetCalculator()->GetParent(), "calcedit-popup-office11");
}

namespace {

// Data whose field formats its numbers itself.
class TFormattingProvider : public TcxCustomEditDefaultValuesProvider {
 public:
  using TcxCustomEditDefaultValuesProvider::TcxCustomEditDefaultValuesProvider;
  Boolean HasDefaultDisplayFormat(Boolean formatsItself) override { return formatsItself; }
};

}  // namespace

TEST_F(CalcEditTest, TextFollowsTheFocusAndTheDisplayFormat) {
  orv::TLocaleScope english(orv::TLocaleProfile::EnglishUS);
  TcxCalcEdit* e = Add();
  TcxCalcEdit* other = Add();
  other->SetTop(40);
  e->GetProperties()->SetDisplayFormat("0.00");
  e->SetValue(2.5);
  Show();
  other->SetFocus();
  Run();
  EXPECT_EQ(e->GetText(), "2.50") << "unfocused: the display format";
  e->SetFocus();
  Run();
  EXPECT_EQ(e->GetText(), "2.5") << "focused: the number itself";
  e->SelectAll();
  orv::headless::TypeText("7.125");
  Run();
  other->SetFocus();
  Run();
  EXPECT_EQ(e->GetValue(), 7.125);
  EXPECT_EQ(e->GetText(), "7.13") << "left: the typed value in the display format";
}

TEST_F(CalcEditTest, LocaleChangeRewritesTheTextFromTheValue) {
  orv::TLocaleScope english(orv::TLocaleProfile::EnglishUS);
  TcxCalcEdit* e = Add();
  TcxCalcEdit* focused = Add();
  focused->SetTop(40);
  e->GetProperties()->SetUseThousandSeparator(true);
  e->SetValue(1234.5);
  focused->SetValue(0.25);
  Show();
  focused->SetFocus();
  Run();
  EXPECT_EQ(e->GetText(), "1,234.5");
  EXPECT_EQ(focused->GetText(), "0.25");
  e->GetCalculator()->SetPrecision(9);
  orv::SetLocaleProfile(orv::TLocaleProfile::Russian);
  orv::SendLocaleChange();
  Run();
  EXPECT_EQ(e->GetText(), "1\xA0"
                          "234,5");
  EXPECT_EQ(focused->GetText(), "0,25") << "the focused editor too";
  EXPECT_EQ(e->GetValue(), 1234.5);
  EXPECT_EQ(e->GetCalculator()->GetPrecision(), 9) << "a locale change leaves the calculator's settings";
}

TEST_F(CalcEditTest, ValuesAreExchangedAsValuesOnlyWhenTheDataFormatsThem) {
  using Props = std::unique_ptr<TcxCalcEditProperties, orv::FreeDeleter>;
  Props p(new TcxCalcEditProperties(nullptr));
  EXPECT_EQ(p->GetValueExchangeMode(false), 0) << "without data: as text";
  Owned<TFormattingProvider> provider(new TFormattingProvider(nullptr));
  p->SetDefaultValuesProvider(provider.get());
  EXPECT_EQ(p->GetValueExchangeMode(false), 1);
  EXPECT_EQ(p->GetValueExchangeMode(true), 0) << "focused: always as text";
  p->SetDisplayFormat("0.0");
  EXPECT_EQ(p->GetValueExchangeMode(false), 0) << "an own display format: as text";
  p->SetDefaultValuesProvider(nullptr);
}

// A button of the popup calculator is drawn hot under the mouse and normal again once the mouse
// has left the calculator.
TEST_F(CalcEditTest, TheHotButtonCoolsWhenTheMouseLeavesTheCalculator) {
  TcxCalcEdit* e = Add();
  Show();
  e->SetFocus();
  Run();
  e->DropDown();
  Run();
  ASSERT_TRUE(e->HasOpenPopup());
  TcxPopupCalculator* calc = e->GetCalculator();
  const TRect r = calc->GetButton(cbNum5).Bounds;
  const int x = r.Left + 3;
  const int y = r.Bottom - 3;
  const COLORREF normal = Pixel(calc, x, y);
  const TPoint over = calc->ClientToScreen(TPoint{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2});
  orv::headless::MouseMove(over.X, over.Y);
  Run();
  ASSERT_NE(Pixel(calc, x, y), normal) << "hot under the mouse";
  const TPoint away = Form->ClientToScreen(TPoint{Form->GetClientWidth() - 2, 2});
  TRect popup{};
  GetWindowRect(calc->GetParent()->GetHandle(), &popup);
  ASSERT_FALSE(IsPointInRect(popup, away)) << "a point of the form beside the popup";
  orv::headless::MouseMove(away.X, away.Y);
  Run();
  EXPECT_TRUE(e->HasOpenPopup());
  EXPECT_EQ(Pixel(calc, x, y), normal) << "normal once the mouse has left";
}

// A key that closes the popup (Escape, Enter) is let go after the popup has gone, so its release
// never reaches the calculator: each opening starts with no key held, and the same key acts again
// when the popup was opened with the mouse.
TEST_F(CalcEditTest, AKeyThatClosedThePopupActsAgainWhenItIsReopenedWithTheMouse) {
  orv::TLocaleScope english(orv::TLocaleProfile::EnglishUS);
  TcxCalcEdit* e = Add();
  e->GetProperties()->SetCalcBeepOnError(false);
  Show();
  e->SetFocus();
  Run();
  auto press = [&](int key) {
    orv::headless::KeyDown(key);
    Run();
    orv::headless::KeyUp(key);
    Run();
  };
  auto type = [&](const char* keys) {
    for (const char* k = keys; *k; ++k) {
      orv::headless::TypeText(std::string(1, *k));
      Run();
    }
  };
  auto clickButton = [&] {
    const TPoint p = e->ClientToScreen(TPoint{e->GetWidth() - 6, e->GetHeight() / 2});
    orv::headless::Click(p.X, p.Y);
    Run();
  };
  for (int round = 0; round < 2; ++round) {
    e->SelectAll();
    type("42");
    ASSERT_EQ(e->GetText(), "42");
    clickButton();
    ASSERT_TRUE(e->HasOpenPopup()) << round;
    press(VK_ESCAPE);
    EXPECT_FALSE(e->HasOpenPopup());
    EXPECT_EQ(e->GetText(), "42") << "Escape closes the calculator on every opening; round " << round;
  }
  Integer results = 0;
  auto counted = [&](TObject*) { ++results; };
  e->GetCalculator()->SetOnCalcResult(TNotifyEvent::Callable(counted));
  for (int round = 0; round < 2; ++round) {
    clickButton();
    ASSERT_TRUE(e->HasOpenPopup()) << round;
    press(VK_RETURN);
    EXPECT_FALSE(e->HasOpenPopup());
    EXPECT_EQ(results, round + 1) << "Enter computes \"=\" on every opening";
  }
}

// Escape dismisses the popup calculator: the number it shows stays in the editor and the value is
// not changed by the cancel. (A stand-alone calculator's Escape clears it, as "C" does.)
TEST_F(CalcEditTest, EscapeClosesThePopupCalculatorKeepingTheNumberItShows) {
  orv::TLocaleScope english(orv::TLocaleProfile::EnglishUS);
  TcxCalcEdit* e = Add();
  auto* other = new TEdit(Form.get());
  other->SetParent(Form.get());
  other->SetBounds(100, 10, 60, 21);
  e->SetValue(42);
  Show();
  e->SetFocus();
  Run();
  e->DropDown();
  Run();
  ASSERT_TRUE(e->HasOpenPopup());
  for (const char* keys : {"1", "2", "+", "3"}) {
    orv::headless::TypeText(keys);
    Run();
  }
  ASSERT_EQ(e->GetText(), "3");
  orv::headless::PressKey(VK_ESCAPE);
  Run();
  EXPECT_FALSE(e->HasOpenPopup());
  EXPECT_EQ(e->GetText(), "3") << "the calculator's number stays";
  EXPECT_DOUBLE_EQ(e->GetValue(), 42) << "a cancel takes no value";
  other->SetFocus();
  Run();
  EXPECT_DOUBLE_EQ(e->GetValue(), 3) << "leaving the editor takes its text";
}

// While a typed number is not yet validated, the value a host reads from the editor (a grid's
// filter row applying it as typed, the filter control) is that number, and an emptied text is
// Null.
TEST_F(CalcEditTest, TheEditingValueOfATypedNumberIsTheNumber) {
  orv::TLocaleScope english(orv::TLocaleProfile::EnglishUS);
  TcxCalcEdit* e = Add();
  Show();
  e->SetFocus();
  Run();
  e->SelectAll();
  for (const char* k : {"1", ".", "5"}) {
    orv::headless::TypeText(k);
    Run();
  }
  Variant editing;
  e->GetEditingValue(editing);
  EXPECT_TRUE(IsNumericVariant(editing)) << VarType(editing);
  EXPECT_EQ(editing.AsDouble(), 1.5);
  e->SelectAll();
  orv::headless::PressKey(VK_DELETE);
  Run();
  e->GetEditingValue(editing);
  EXPECT_TRUE(VarIsNull(editing));
}

// A result the popup calculator computes beyond the range of numbers is the calculator's error,
// not a text "INF" written into the editor: closing the popup on it leaves the value 0, as a
// division by zero does.
TEST_F(CalcEditTest, AResultBeyondTheRangeOfNumbersLeavesTheValueZero) {
  orv::TLocaleScope english(orv::TLocaleProfile::EnglishUS);
  TcxCalcEdit* e = Add();
  e->GetProperties()->SetCalcBeepOnError(false);
  e->SetValue(1e200);
  Show();
  e->SetFocus();
  Run();
  ASSERT_EQ(e->GetText(), "1E200");
  orv::headless::PressKey(VK_DOWN, false, false, true);
  Run();
  ASSERT_TRUE(e->HasOpenPopup());
  // The number times itself: stored, "*", recalled, "=".
  orv::headless::PressKey('M', false, true);
  Run();
  orv::headless::TypeText("*");
  Run();
  orv::headless::PressKey('R', false, true);
  Run();
  orv::headless::TypeText("=");
  Run();
  EXPECT_EQ(e->GetText(), "Error");
  orv::headless::PressKey(VK_RETURN);
  Run();
  EXPECT_FALSE(e->HasOpenPopup());
  EXPECT_EQ(e->GetText(), "0");
  EXPECT_EQ(e->GetValue(), 0);
}

// Precision 0 is the full precision of the editor's number, in its popup calculator as in its
// text: the calculator takes every digit of a number and shows its results to fifteen digits,
// not two.
TEST_F(CalcEditTest, PrecisionZeroGivesThePopupCalculatorFifteenDigits) {
  orv::TLocaleScope english(orv::TLocaleProfile::EnglishUS);
  TcxCalcEdit* e = Add();
  e->GetProperties()->SetCalcBeepOnError(false);
  e->GetProperties()->SetPrecision(0);
  e->SetValue(1.0 / 3);
  Show();
  e->SetFocus();
  Run();
  ASSERT_EQ(e->GetText(), "0.333333333333333");
  orv::headless::PressKey(VK_DOWN, false, false, true);
  Run();
  ASSERT_TRUE(e->HasOpenPopup());
  for (const char* k : {"1", "2", "3", "4", "/", "3", "="}) {
    orv::headless::TypeText(k);
    Run();
  }
  EXPECT_EQ(e->GetText(), "411.333333333333");
  orv::headless::PressKey(VK_RETURN);
  Run();
  EXPECT_FALSE(e->HasOpenPopup());
  EXPECT_DOUBLE_EQ(e->GetValue(), 411.333333333333);
}

// A button held with the mouse while a key closes the popup is let go with the popup: opened
// again, the calculator lights the button under the mouse, and the one that was held is not
// drawn pressed when the mouse passes over it.
TEST_F(CalcEditTest, AButtonHeldWhenThePopupClosedIsLetGo) {
  orv::TLocaleScope english(orv::TLocaleProfile::EnglishUS);
  TcxCalcEdit* e = Add();
  e->SetTop(150);
  Show();
  e->SetFocus();
  Run();
  orv::headless::PressKey(VK_DOWN, false, false, true);
  Run();
  ASSERT_TRUE(e->HasOpenPopup());
  TcxPopupCalculator* calc = e->GetCalculator();
  auto centre = [&](TcxCalcButtonKind code) {
    const TRect r = calc->GetButton(code).Bounds;
    return calc->ClientToScreen(TPoint{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2});
  };
  auto look = [&](TcxCalcButtonKind code) {
    const TRect r = calc->GetButton(code).Bounds;
    return Pixel(calc, r.Left + 3, r.Bottom - 3);
  };
  const COLORREF normal = look(cbNum7);
  ASSERT_EQ(look(cbNum5), normal);
  orv::headless::TypeText("1");
  Run();
  const TPoint five = centre(cbNum5);
  orv::headless::MouseMove(five.X, five.Y);
  orv::headless::MouseDown();
  Run();
  orv::headless::PressKey(VK_RETURN);
  Run();
  ASSERT_FALSE(e->HasOpenPopup());
  orv::headless::MouseMove(300, 110);
  orv::headless::MouseUp();
  Run();
  EXPECT_EQ(e->GetText(), "1") << "the held button did not act";
  orv::headless::PressKey(VK_DOWN, false, false, true);
  Run();
  ASSERT_TRUE(e->HasOpenPopup());
  const TPoint seven = centre(cbNum7);
  orv::headless::MouseMove(seven.X, seven.Y);
  Run();
  const COLORREF hot = look(cbNum7);
  EXPECT_NE(hot, normal) << "the button under the mouse is hot";
  orv::headless::MouseMove(five.X, five.Y);
  Run();
  EXPECT_EQ(look(cbNum5), hot) << "hot like any other, not pressed";
  EXPECT_EQ(look(cbNum7), normal);
}

// The popup calculator's buttons are drawn in the look of the popup, which follows the editor's
// button style: an editor whose buttons are set to ultra flat in the standard look opens a
// calculator drawn like that of an editor in the ultra-flat look, not with raised standard buttons.
TEST_F(CalcEditTest, PopupCalculatorButtonsFollowTheEditorsButtonStyle) {
  orv::TLocaleScope english(orv::TLocaleProfile::EnglishUS);
  Show();
  auto buttonPixels = [&](TcxCalcEdit* e) {
    e->SetFocus();
    Run();
    orv::headless::PressKey(VK_DOWN, false, false, true);
    Run();
    EXPECT_TRUE(e->HasOpenPopup());
    TcxPopupCalculator* calc = e->GetCalculator();
    const TRect r = calc->GetButton(cbNum7).Bounds;
    std::vector<COLORREF> pixels;
    for (int x = r.Left; x < r.Right; ++x) pixels.push_back(Pixel(calc, x, r.Top));
    for (int y = r.Top; y < r.Bottom; ++y) pixels.push_back(Pixel(calc, r.Left, y));
    for (int x = r.Left; x < r.Right; ++x) pixels.push_back(Pixel(calc, x, r.Bottom - 1));
    orv::headless::PressKey(VK_ESCAPE);
    Run();
    EXPECT_FALSE(e->HasOpenPopup());
    return pixels;
  };
  TcxCalcEdit* ultraFlat = Add();
  ultraFlat->GetStyle()->SetBorderStyle(cbsUltraFlat);
  ultraFlat->GetStyle()->GetLookAndFeel()->SetKind(lfUltraFlat);
  TcxCalcEdit* styled = Add();
  styled->SetTop(40);
  styled->GetStyle()->SetBorderStyle(cbsUltraFlat);
  styled->GetStyle()->GetLookAndFeel()->SetKind(lfStandard);
  styled->GetEditStyle()->SetButtonStyle(btsUltraFlat);
  const std::vector<COLORREF> expected = buttonPixels(ultraFlat);
  EXPECT_EQ(buttonPixels(styled), expected);
}

// A number copied from a calculator editor that groups thousands pastes as that number, in the
// editor as in its popup calculator, whatever the locale's separators: the grouped text was no
// number to the paste, which put 0 in its place.
TEST_F(CalcEditTest, AGroupedNumberCopiedFromTheEditorPastesAsThatNumber) {
  for (const orv::TLocaleProfile profile : {orv::TLocaleProfile::EnglishUS, orv::TLocaleProfile::Russian}) {
    orv::TLocaleScope locale(profile);
    TcxCalcEdit* source = Add();
    source->GetProperties()->SetUseThousandSeparator(true);
    source->SetValue(1234567.5);
    TcxCalcEdit* target = Add();
    target->SetTop(60);
    target->GetProperties()->SetCalcBeepOnError(false);
    target->GetProperties()->SetUseThousandSeparator(true);
    TcxCalcEdit* third = Add();
    third->SetTop(110);
    Show();
    source->SetFocus();
    Run();
    const AnsiString grouped = source->GetText();
    ASSERT_EQ(grouped.size(), std::size_t(11)) << grouped;
    source->SelectAll();
    orv::headless::PressKey('C', false, true);
    Run();
    ASSERT_EQ(Clipboard()->GetAsText(), grouped);
    // Into the editor.
    target->SetFocus();
    Run();
    orv::headless::PressKey('V', false, true);
    Run();
    third->SetFocus();
    Run();
    EXPECT_EQ(target->GetValue(), 1234567.5);
    EXPECT_EQ(target->GetText(), grouped);
    // Into the popup calculator, and on with it.
    target->SetValue(0);
    target->SetFocus();
    Run();
    orv::headless::PressKey(VK_DOWN, false, false, true);
    Run();
    ASSERT_TRUE(target->HasOpenPopup());
    Run();
    orv::headless::PressKey('V', false, true);
    Run();
    orv::headless::TypeText("+");
    Run();
    orv::headless::TypeText("1");
    Run();
    orv::headless::PressKey(VK_RETURN);
    Run();
    EXPECT_FALSE(target->HasOpenPopup());
    EXPECT_EQ(target->GetValue(), 1234568.5);
    source->Free();
    target->Free();
    third->Free();
  }
}

// The memory register lives as long as the calculator's layout: each opening of the popup lays the
// calculator out for the editor's font, which starts it over with an empty memory, as a resize of
// a stand-alone calculator does.
TEST_F(CalcEditTest, EachOpeningOfThePopupStartsTheCalculatorWithAnEmptyMemory) {
  orv::TLocaleScope english(orv::TLocaleProfile::EnglishUS);
  TcxCalcEdit* e = Add();
  Show();
  e->SetFocus();
  Run();
  e->DropDown();
  Run();
  ASSERT_TRUE(e->HasOpenPopup());
  TcxPopupCalculator* calc = e->GetCalculator();
  orv::headless::TypeText("7");
  Run();
  const TRect r = calc->GetButton(cbMS).Bounds;
  const TPoint p = calc->ClientToScreen(TPoint{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2});
  orv::headless::MouseMove(p.X, p.Y);
  orv::headless::MouseDown();
  orv::headless::MouseUp();
  Run();
  ASSERT_EQ(calc->GetMemory(), 7);
  ASSERT_FALSE(calc->GetButton(cbMR).Disabled);
  orv::headless::PressKey(VK_ESCAPE);
  Run();
  ASSERT_FALSE(e->HasOpenPopup());
  e->DropDown();
  Run();
  ASSERT_TRUE(e->HasOpenPopup());
  EXPECT_EQ(calc->GetMemory(), 0);
  EXPECT_TRUE(calc->GetButton(cbMR).Disabled);
  EXPECT_TRUE(calc->GetButton(cbMC).Disabled);
}

// The 0 an erroneous calculation leaves when the popup closes is the user's doing, not a value
// the program gives: Escape after a later change still returns to the value the editor had when
// it got the focus.
TEST_F(CalcEditTest, EscapeAfterAnErroneousCalculationReturnsToTheValueAtFocus) {
  orv::TLocaleScope english(orv::TLocaleProfile::EnglishUS);
  TcxCalcEdit* e = Add();
  e->SetValue(7);
  Show();
  e->SetFocus();
  Run();
  const auto calculate = [e](std::initializer_list<const char*> keys) {
    e->DropDown();
    Run();
    ASSERT_TRUE(e->HasOpenPopup());
    e->GetCalculator()->SetBeepOnError(false);
    for (const char* k : keys) {
      orv::headless::TypeText(k);
      Run();
    }
    orv::headless::PressKey(VK_RETURN);
    Run();
    ASSERT_FALSE(e->HasOpenPopup());
  };
  calculate({"5", "/", "0", "="});
  ASSERT_EQ(e->GetValue(), 0);
  calculate({"3", "="});
  ASSERT_EQ(e->GetValue(), 3);
  orv::headless::PressKey(VK_ESCAPE);
  Run();
  EXPECT_EQ(e->GetValue(), 7);
  EXPECT_EQ(e->GetText(), "7");
}
