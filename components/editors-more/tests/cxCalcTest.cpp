// The calculator: results of key sequences, the error state, memory keys, the button layout and
// its scaling, and typing on the headless window system.
#include <gtest/gtest.h>

#include "components/editors-more/cxCalc.h"
#include "components/editors-more/tests/EditorsMoreFixture.h"
#include "platform/runtime/Locale.h"

using namespace edmore_test;

namespace {

class CalcTest : public FormTest {
 protected:
  TcxCalculator* Add() {
    auto* c = new TcxCalculator(Form.get());
    c->SetParent(Form.get());
    c->SetLeft(4);
    c->SetTop(4);
    return c;
  }
  static void Press(TcxCustomCalculator* c, const char* keys) {
    for (const char* k = keys; *k; ++k) {
      TcxCalcButtonKind code = cbNone;
      switch (*k) {
        case '+': code = cbAdd; break;
        case '-': code = cbSub; break;
        case '*': code = cbMul; break;
        case '/': code = cbDiv; break;
        case '%': code = cbPercent; break;
        case '=': code = cbEqual; break;
        case '.': code = cbDecimal; break;
        case 'q': code = cbSqrt; break;
        case 'r': code = cbRev; break;
        case 'n': code = cbSign; break;
        case 'b': code = cbBack; break;
        case 'c': code = cbClear; break;
        default: code = TcxCalcButtonKind(cbNum0 + (*k - '0')); break;
      }
      c->ExecuteButton(code);
    }
  }
};

}  // namespace

TEST_F(CalcTest, ResultsOfKeySequences) {
  orv::TLocaleScope english(orv::TLocaleProfile::EnglishUS);
  struct Case {
    const char* keys;
    const char* display;
  };
  const Case cases[] = {
      {"1+2=", "3"},        {"1+2==", "3"},       {"12.5*3=", "37.5"},  {"50+10%", "55"},   {"200*5%", "10"},
      {"9q", "3"},          {"4r", "0.25"},       {"7n", "-7"},         {"123b", "12"},     {"5bb", "0"},
      {"2-5=", "-3"},       {"1/3=", "0.333333333333333"}, {"1.2.3", "1.23"}, {"6/2*3=", "9"},
  };
  for (const Case& c : cases) {
    TcxCalculator* calc = Add();
    Press(calc, c.keys);
    EXPECT_EQ(calc->GetDisplayText(), c.display) << c.keys;
    calc->Free();
  }
}

TEST_F(CalcTest, DivisionByZeroShowsTheErrorUntilCleared) {
  TcxCalculator* calc = Add();
  calc->SetBeepOnError(false);
  Press(calc, "5/0=");
  EXPECT_EQ(calc->GetEntryState(), csError);
  EXPECT_EQ(calc->GetDisplayText(), "Error");
  Press(calc, "7+");
  EXPECT_EQ(calc->GetDisplayText(), "Error") << "every button but the clear ones repeats the error";
  EXPECT_EQ(calc->GetCalcValue(), 0);
  calc->ExecuteButton(cbCancel);
  EXPECT_EQ(calc->GetEntryState(), csFirst);
  EXPECT_EQ(calc->GetDisplayText(), "0");
  Press(calc, "0r");
  EXPECT_EQ(calc->GetEntryState(), csError);
  calc->ExecuteButton(cbClear);
  Press(calc, "4nq");
  EXPECT_EQ(calc->GetEntryState(), csError) << "no root of a negative number";
}

TEST_F(CalcTest, MemoryKeys) {
  TcxCalculator* calc = Add();
  calc->ExecuteButton(cbMS);
  EXPECT_TRUE(calc->GetButton(cbMC).Disabled);
  EXPECT_TRUE(calc->GetButton(cbMR).Disabled);
  Press(calc, "4");
  calc->ExecuteButton(cbMP);
  EXPECT_EQ(calc->GetMemory(), 4);
  EXPECT_FALSE(calc->GetButton(cbMR).Disabled);
  Press(calc, "6");
  calc->ExecuteButton(cbMP);
  EXPECT_EQ(calc->GetMemory(), 10);
  Press(calc, "c");
  calc->ExecuteButton(cbMR);
  EXPECT_EQ(calc->GetDisplayText(), "10") << "the memory survives clearing";
  Press(calc, "+1=");
  EXPECT_EQ(calc->GetDisplayText(), "11");
  calc->ExecuteButton(cbMC);
  EXPECT_EQ(calc->GetMemory(), 0);
  EXPECT_TRUE(calc->GetButton(cbMC).Disabled);
}

TEST_F(CalcTest, PrecisionLimitsTheDigits) {
  TcxCalculator* calc = Add();
  calc->SetBeepOnError(false);
  Press(calc, "12345678901234567");
  EXPECT_EQ(calc->GetDisplayText().size(), 15u);
  calc->SetPrecision(4);
  Press(calc, "c12345");
  EXPECT_EQ(calc->GetDisplayText(), "1234");
}

TEST_F(CalcTest, LayoutAndScaling) {
  TcxCalculator* calc = Add();
  EXPECT_EQ(calc->GetButton(cbBack).Bounds, (TRect{46, 3, 93, 25}));
  EXPECT_EQ(calc->GetButton(cbClear).Bounds, (TRect{146, 3, 193, 25}));
  EXPECT_EQ(calc->GetButton(cbMC).Bounds, (TRect{3, 28, 31, 50}));
  EXPECT_EQ(calc->GetButton(cbNum7).Bounds.Left, 41);
  EXPECT_EQ(calc->GetButton(cbEqual).Bounds, (TRect{165, 103, 193, 125}));
  Show();
  // Shown at 198 x 131, the auto-sized buttons settle one pixel higher.
  EXPECT_EQ(calc->GetButtonHeight(), 23);
  EXPECT_EQ(calc->GetPanelWidth(), 202);
  EXPECT_EQ(calc->GetPanelHeight(), 133);
  calc->SetBounds(4, 4, 396, 262);
  Run();
  EXPECT_EQ(calc->GetButtonHeight(), 45);
  EXPECT_EQ(calc->GetButtonWidth(), 57);
  EXPECT_EQ(calc->GetHorzGap(), 6);
  EXPECT_EQ(calc->GetWideButtonWidth(), 97);
  EXPECT_EQ(calc->GetPanelWidth(), 394);
  EXPECT_EQ(calc->GetPanelHeight(), 261);
}

TEST_F(CalcTest, TypedKeysAndClicksAct) {
  TcxCalculator* calc = Add();
  Show();
  calc->SetFocus();
  Run();
  orv::headless::TypeText("12");
  orv::headless::TypeText("*");
  orv::headless::TypeText("3");
  orv::headless::PressKey(VK_RETURN);
  Run();
  EXPECT_EQ(calc->GetDisplayText(), "36");
  const TRect r = calc->GetButton(cbSign).Bounds;
  const TPoint p = calc->ClientToScreen(TPoint{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2});
  orv::headless::MouseMove(p.X, p.Y);
  orv::headless::MouseDown();
  orv::headless::MouseUp();
  Run();
  EXPECT_EQ(calc->GetDisplayText(), "-36");
  ExpectGolden(calc, "calculator-standard");
}

// A stand-alone calculator with a single border is drawn inside a sunken edge, its buttons laid
// out and clicked within the client area; without one the client area is the whole control.
TEST_F(CalcTest, ASingleBorderSurroundsAStandAloneCalculator) {
  TcxCalculator* c = Add();
  Show();
  EXPECT_EQ(c->GetClientWidth(), c->GetWidth());
  c->SetCalcBorderStyle(bsSingle);
  Run();
  EXPECT_EQ(c->GetClientWidth(), c->GetWidth() - 4);
  EXPECT_EQ(c->GetClientHeight(), c->GetHeight() - 4);
  EXPECT_EQ(Pixel(c, 0, 0), COLORREF(ColorToRGB(clBtnShadow)));
  const TRect one = c->GetButton(cbNum1).Bounds;
  const TPoint p = c->ClientToScreen(TPoint{(one.Left + one.Right) / 2, (one.Top + one.Bottom) / 2});
  orv::headless::Click(p.X, p.Y);
  Run();
  EXPECT_EQ(c->GetDisplayText(), "1");
}

// On a form without the 3-D look a stand-alone calculator's single border is a one-pixel
// window-frame line, not the sunken edge.
TEST_F(CalcTest, ASingleBorderIsAFlatLineWithoutThe3DLook) {
  Form->SetCtl3D(false);
  TcxCalculator* c = Add();
  Show();
  c->SetCalcBorderStyle(bsSingle);
  Run();
  EXPECT_EQ(c->GetClientWidth(), c->GetWidth() - 2);
  EXPECT_EQ(c->GetClientHeight(), c->GetHeight() - 2);
  EXPECT_EQ(Pixel(c, 0, 0), COLORREF(ColorToRGB(clWindowFrame)));
  const TRect one = c->GetButton(cbNum1).Bounds;
  const TPoint p = c->ClientToScreen(TPoint{(one.Left + one.Right) / 2, (one.Top + one.Bottom) / 2});
  orv::headless::Click(p.X, p.Y);
  Run();
  EXPECT_EQ(c->GetDisplayText(), "1");
}

// Each key of the calculator's key table, pressed as a person would, acts as its button.
TEST_F(CalcTest, EveryKeyOfTheKeyTableActsAsItsButton) {
  orv::TLocaleScope english(orv::TLocaleProfile::EnglishUS);
  TcxCalculator* calc = Add();
  calc->SetBeepOnError(false);
  Show();
  calc->SetFocus();
  Run();
  struct Case {
    const char* typed;  // characters typed first
    int key;            // then this key (0: none)
    bool ctrl;
    const char* display;
    Double memory;
  };
  const Case cases[] = {
      {"12", VK_F9, false, "-12", 0},      {"12", VK_DELETE, false, "0", 0},   {"12", 'C', false, "0", 0},
      {"12", VK_ESCAPE, false, "0", 0},    {"4", 'R', false, "0.25", 0},       {"9@", 0, false, "3", 0},
      {"7", 'M', true, "7", 7},            {"2", 'P', true, "2", 9},           {"1", 'R', true, "9", 9},
      {"5", 'L', true, "5", 0},            {"3+4", VK_RETURN, false, "7", 0},  {"3,5", 0, false, "3.5", 0},
      {"100-20%", 0, false, "80", 0},      {"8/2=", 0, false, "4", 0},         {"123\b", 0, false, "12", 0},
  };
  for (const Case& c : cases) {
    orv::headless::PressKey(VK_ESCAPE);
    Run();
    for (const char* k = c.typed; *k; ++k) {
      orv::headless::TypeText(std::string(1, *k));
      Run();
    }
    if (c.key) {
      orv::headless::PressKey(c.key, false, c.ctrl);
      Run();
    }
    EXPECT_EQ(calc->GetDisplayText(), c.display) << c.typed << " then key " << c.key;
    EXPECT_EQ(calc->GetMemory(), c.memory) << c.typed << " then key " << c.key;
  }
}

// "%" with no arithmetic operator pending computes nothing: the display stays as it was typed.
TEST_F(CalcTest, PercentWithoutAPendingOperatorLeavesTheDisplay) {
  orv::TLocaleScope english(orv::TLocaleProfile::EnglishUS);
  TcxCalculator* calc = Add();
  Integer changes = 0;
  auto counted = [&](TObject*) { ++changes; };
  calc->SetOnDisplayValueChange(TNotifyEvent::Callable(counted));
  Show();
  calc->SetFocus();
  Run();
  for (const char* k : {"5", ".", "%"}) {
    orv::headless::TypeText(k);
    Run();
  }
  EXPECT_EQ(calc->GetDisplayText(), "5.");
  EXPECT_EQ(changes, 0) << "no computed value changed the display";
  for (const char* k : {"+", "1", "0", "%"}) {
    orv::headless::TypeText(k);
    Run();
  }
  EXPECT_EQ(calc->GetDisplayText(), "5.5") << "10 % of 5 added";
}

// "=" that ends in an error (a division by zero) still ends a calculation: the application hears
// of the result, which the display shows as the error; buttons pressed in the error state do not.
TEST_F(CalcTest, EqualsEndingInAnErrorStillReportsTheResult) {
  TcxCalculator* calc = Add();
  calc->SetBeepOnError(false);
  Integer results = 0;
  auto counted = [&](TObject*) { ++results; };
  calc->SetOnCalcResult(TNotifyEvent::Callable(counted));
  Show();
  calc->SetFocus();
  Run();
  for (const char* k : {"5", "/", "0", "="}) {
    orv::headless::TypeText(k);
    Run();
  }
  EXPECT_EQ(calc->GetDisplayText(), "Error");
  EXPECT_EQ(results, 1) << "the = that divided by zero reports its result";
  orv::headless::TypeText("=");
  Run();
  EXPECT_EQ(results, 1) << "in the error state = only shows the error again";
  orv::headless::PressKey(VK_ESCAPE);
  Run();
  for (const char* k : {"8", "+", "2", "%"}) {
    orv::headless::TypeText(k);
    Run();
  }
  EXPECT_EQ(results, 2) << "% reports its result too";
}

// A result beyond the range of numbers (a product, a sum, a reciprocal that overflows) is no
// number to show or to compute on: the calculator shows the error, as for a division by zero,
// and only "C" or "CE" leave it.
TEST_F(CalcTest, AResultBeyondTheRangeOfNumbersShowsTheError) {
  orv::TLocaleScope english(orv::TLocaleProfile::EnglishUS);
  TcxCalculator* calc = Add();
  calc->SetBeepOnError(false);
  Show();
  calc->SetFocus();
  Run();
  auto type = [&](const char* keys) {
    for (const char* k = keys; *k; ++k) {
      orv::headless::TypeText(std::string(1, *k));
      Run();
    }
  };
  auto ctrl = [&](int key) {
    orv::headless::PressKey(key, false, true);
    Run();
  };
  // 999999999999999 squared again and again (stored, "*", recalled, "="): the fifth square
  // leaves the range.
  type("999999999999999");
  for (int square = 1; square <= 4; ++square) {
    ctrl('M');
    type("*");
    ctrl('R');
    type("=");
    ASSERT_NE(calc->GetEntryState(), csError) << "square " << square;
  }
  EXPECT_EQ(calc->GetDisplayText(), "9.99999999999984E239");
  ctrl('M');
  type("*");
  ctrl('R');
  type("=");
  EXPECT_EQ(calc->GetDisplayText(), "Error");
  EXPECT_EQ(calc->GetEntryState(), csError);
  type("+5=");
  EXPECT_EQ(calc->GetDisplayText(), "Error") << "no arithmetic on a number out of range";
  orv::headless::PressKey(VK_ESCAPE);
  Run();
  EXPECT_EQ(calc->GetDisplayText(), "0");
  // The memory holds the last square that was in range: added to itself it is twice that, and
  // multiplied by it the error again.
  ctrl('R');
  type("+");
  ctrl('R');
  type("=");
  EXPECT_EQ(calc->GetDisplayText(), "1.99999999999997E240");
  type("*");
  ctrl('R');
  type("=");
  EXPECT_EQ(calc->GetDisplayText(), "Error");
}

// A resize lays the buttons out again, which starts the calculator over: the pending operation
// and the memory are gone, the memory buttons disabled.
TEST_F(CalcTest, AResizeStartsTheCalculatorOverWithAnEmptyMemory) {
  TcxCalculator* calc = Add();
  Show();
  Press(calc, "4");
  calc->ExecuteButton(cbMS);
  Press(calc, "+");
  ASSERT_EQ(calc->GetMemory(), 4);
  calc->SetBounds(4, 4, 396, 262);
  Run();
  EXPECT_EQ(calc->GetMemory(), 0);
  EXPECT_TRUE(calc->GetButton(cbMR).Disabled);
  EXPECT_TRUE(calc->GetButton(cbMC).Disabled);
  Press(calc, "5=");
  EXPECT_EQ(calc->GetDisplayText(), "5") << "no addition was pending any more";
}
