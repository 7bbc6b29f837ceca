// The spin editor: a bounded integer stepped by keys, buttons, wheel and the repeat timer, the
// value a user types checked against the bounds on leaving, and the main window's tolerance
// spinners driven as a user would.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <string_view>
#include <vector>

#include "components/editors-more/cxDBEdit.h"
#include "components/editors-more/cxEditRepositoryItems.h"
#include "components/editors-more/cxProgressBar.h"
#include "components/editors-more/cxSpinEdit.h"
#include "components/editors-more/tests/EditorsMoreFixture.h"
#include "components/editors/cxEditPaintUtils.h"
#include "components/editors/cxTextEdit.h"
#include "components/foundation/dxThemeManager.h"
#include "platform/controls/Clipbrd.h"
#include "platform/controls/StdCtrls.h"
#include "platform/forms/Filer.h"
#include "platform/runtime/Math.h"

using namespace edmore_test;

namespace {

// The main window's tolerance handler: a typed value below 1 becomes 1, an empty text stays.
class TToleranceHandler : public TObject {
 public:
  void Change(TObject* sender) {
    ++Changes;
    auto* spin = static_cast<TcxSpinEdit*>(sender);
    if (!spin->GetText().empty() && spin->GetValue().AsInt64() < 1) spin->SetValue(Variant(Int64(1)));
  }
  int Changes = 0;
};

class SpinEditTest : public FormTest {
 protected:
  TcxSpinEdit* AddTolerance(Double max, Integer x = 10, Integer y = 10) {
    auto* s = new TcxSpinEdit(Form.get());
    s->SetParent(Form.get());
    s->SetBounds(x, y, 41, 21);
    s->GetStyle()->GetFont()->SetName(orv::kTestFontFace);
    s->GetStyle()->GetFont()->SetHeight(-8);
    s->GetProperties()->SetMinValue(1);
    s->GetProperties()->SetMaxValue(max);
    s->SetValue(Variant(Int64(1)));
    s->GetProperties()->SetOnChange(TNotifyEvent(&Handler, &TToleranceHandler::Change));
    return s;
  }
  static void Type(const char* text) {
    for (const char* c = text; *c; ++c) orv::headless::TypeText(std::string(1, *c));
    Run();
  }
  TToleranceHandler Handler;
};

}  // namespace

TEST_F(SpinEditTest, ValueIsABoundedInteger) {
  TcxSpinEdit* s = AddTolerance(180);
  Show();
  EXPECT_EQ(VarType(s->GetValue()), varInt64);
  EXPECT_EQ(s->GetValue().AsInt64(), 1);
  EXPECT_EQ(s->GetText(), "1");
  s->SetValue(Variant(Int64(42)));
  EXPECT_EQ(s->GetText(), "42");
  s->SetValue(Null());
  EXPECT_EQ(s->GetValue().AsInt64(), 42) << "only numbers are taken";
  s->GetProperties()->SetValueType(vtFloat);
  s->SetValue(Variant(2.5));
  EXPECT_EQ(s->GetValue().AsDouble(), 2.5);
}

TEST_F(SpinEditTest, KeysAndWheelStepWithinTheBounds) {
  TcxSpinEdit* s = AddTolerance(90);
  Show();
  s->SetFocus();
  Run();
  orv::headless::PressKey(VK_UP);
  Run();
  EXPECT_EQ(s->GetValue().AsInt64(), 2);
  orv::headless::PressKey(VK_PRIOR);
  Run();
  EXPECT_EQ(s->GetValue().AsInt64(), 12);
  for (int i = 0; i < 10; ++i) orv::headless::PressKey(VK_PRIOR);
  Run();
  EXPECT_EQ(s->GetValue().AsInt64(), 90) << "a spin past the maximum ends on it";
  orv::headless::PressKey(VK_NEXT);
  Run();
  EXPECT_EQ(s->GetValue().AsInt64(), 80);
  for (int i = 0; i < 10; ++i) orv::headless::PressKey(VK_NEXT);
  Run();
  EXPECT_EQ(s->GetValue().AsInt64(), 1);
  orv::headless::PressKey(VK_DOWN);
  Run();
  EXPECT_EQ(s->GetValue().AsInt64(), 1);
  EXPECT_GE(Handler.Changes, 4);
  s->GetProperties()->SetCircular(true);
  orv::headless::PressKey(VK_DOWN);
  Run();
  EXPECT_EQ(s->GetValue().AsInt64(), 90) << "a circular spinner wraps";
}

TEST_F(SpinEditTest, AnIntegerEditorWithoutBoundsStepsBothWays) {
  auto* s = new TcxSpinEdit(Form.get());
  s->SetParent(Form.get());
  s->SetBounds(10, 10, 80, 21);
  Show();
  s->SetFocus();
  Run();
  ASSERT_EQ(s->GetProperties()->GetValueType(), vtInt);
  struct Step {
    WORD key;
    const char* text;
  } steps[] = {{VK_UP, "1"}, {VK_PRIOR, "11"}, {VK_NEXT, "1"}, {VK_DOWN, "0"}, {VK_DOWN, "-1"}};
  for (const Step& step : steps) {
    orv::headless::PressKey(step.key);
    Run();
    EXPECT_EQ(s->GetText(), step.text) << "after key " << step.key;
  }
  EXPECT_EQ(VarType(s->GetValue()), varInt64);
  EXPECT_EQ(s->GetValue().AsInt64(), -1);
  EXPECT_EQ(s->GetProperties()->GetSpinMaxValue().AsInt64(), std::numeric_limits<Int64>::max());
  EXPECT_EQ(s->GetProperties()->GetSpinMinValue().AsInt64(), std::numeric_limits<Int64>::min());
}

TEST_F(SpinEditTest, TypingZeroAndLeavingGivesTheMinimum) {
  auto* other = new TEdit(Form.get());
  other->SetParent(Form.get());
  other->SetBounds(100, 10, 60, 21);
  TcxSpinEdit* s = AddTolerance(180);
  Show();
  s->SetFocus();
  Run();
  s->SelectAll();
  Type("0");
  EXPECT_EQ(s->GetText(), "1") << "the window's handler puts 1 back at once";
  s->SelectAll();
  Type("250");
  other->SetFocus();
  Run();
  EXPECT_EQ(s->GetValue().AsInt64(), 180) << "leaving clamps a typed value into the bounds";
  EXPECT_EQ(s->GetText(), "180");
  s->SetFocus();
  Run();
  s->SelectAll();
  Type("x");
  EXPECT_EQ(s->GetText(), "180") << "a letter is refused and leaves the text";
}

TEST_F(SpinEditTest, AHeldButtonRepeatsAfter400ThenEvery100Ms) {
  TcxSpinEdit* s = AddTolerance(180, 10, 10);
  s->SetAutoSize(false);
  s->SetBounds(10, 10, 60, 24);
  Show();
  TcxCustomEditViewInfo* info = s->GetEditViewInfo();
  ASSERT_EQ(info->GetButtonCount(), 2);
  const TRect up = info->GetButton(1)->Bounds;
  EXPECT_LT(up.Bottom, info->GetButton(0)->Bounds.Bottom) << "increment above decrement";
  const TPoint p = s->ClientToScreen(TPoint{(up.Left + up.Right) / 2, (up.Top + up.Bottom) / 2});
  orv::headless::MouseMove(p.X, p.Y);
  orv::headless::MouseDown();
  Run();
  EXPECT_EQ(s->GetValue().AsInt64(), 2);
  orv::headless::AdvanceTime(399);
  Run();
  EXPECT_EQ(s->GetValue().AsInt64(), 2);
  orv::headless::AdvanceTime(1);
  Run();
  EXPECT_EQ(s->GetValue().AsInt64(), 3);
  orv::headless::AdvanceTime(100);
  Run();
  orv::headless::AdvanceTime(100);
  Run();
  EXPECT_EQ(s->GetValue().AsInt64(), 5);
  orv::headless::MouseUp();
  Run();
  orv::headless::AdvanceTime(500);
  Run();
  EXPECT_EQ(s->GetValue().AsInt64(), 5) << "released: no more repeats";
}

// A press dragged off its button pauses the spinning and keeps the mouse: back on the button it
// steps at once and repeats again; let go off the button, it stops and lets the mouse go.
TEST_F(SpinEditTest, AHeldButtonDraggedOffAndBackSpinsOn) {
  TcxSpinEdit* s = AddTolerance(180, 10, 10);
  s->SetAutoSize(false);
  s->SetBounds(10, 10, 60, 24);
  Show();
  const TRect up = s->GetEditViewInfo()->GetButton(1)->Bounds;
  const TPoint on = s->ClientToScreen(TPoint{(up.Left + up.Right) / 2, (up.Top + up.Bottom) / 2});
  const TPoint off{on.X + 100, on.Y + 100};
  orv::headless::MouseMove(on.X, on.Y);
  orv::headless::MouseDown();
  Run();
  ASSERT_EQ(s->GetValue().AsInt64(), 2);
  orv::headless::MouseMove(off.X, off.Y);
  Run();
  orv::headless::AdvanceTime(1000);
  Run();
  EXPECT_EQ(s->GetValue().AsInt64(), 2) << "off the button: no steps";
  EXPECT_EQ(GetCapture(), s->GetHandle()) << "the press still holds the mouse";
  orv::headless::MouseMove(on.X, on.Y);
  Run();
  EXPECT_EQ(s->GetValue().AsInt64(), 3) << "back on the button: a step at once";
  EXPECT_EQ(s->GetEditViewInfo()->GetButton(1)->State, ebsPressed);
  orv::headless::AdvanceTime(400);
  Run();
  EXPECT_EQ(s->GetValue().AsInt64(), 4) << "and the repeat after 400 ms";
  orv::headless::MouseMove(off.X, off.Y);
  Run();
  orv::headless::MouseUp();
  Run();
  EXPECT_NE(GetCapture(), s->GetHandle());
  orv::headless::MouseMove(on.X, on.Y);
  Run();
  orv::headless::AdvanceTime(1000);
  Run();
  EXPECT_EQ(s->GetValue().AsInt64(), 4) << "let go: no more steps";
  EXPECT_NE(s->GetEditViewInfo()->GetButton(1)->State, ebsPressed);
}

TEST_F(SpinEditTest, GoldenTolerancesInOffice2003Look) {
  Form->SetBounds(100, 100, 120, 40);
  TcxSpinEdit* lon = AddTolerance(180, 4, 8);
  TcxSpinEdit* lat = AddTolerance(90, 60, 8);
  for (TcxSpinEdit* s : {lon, lat}) {
    s->GetStyle()->GetLookAndFeel()->SetKind(lfOffice11);
    s->GetStyle()->SetBorderStyle(cbsOffice11);
  }
  lat->SetValue(Variant(Int64(45)));
  Show();
  ExpectGolden(Form.get(), "spinedit-office11");
}

TEST(SpinEditFilterHelpers, SpinAndProgressBarValuesAreEnteredWithASpinEditor) {
  using Spin = std::unique_ptr<TcxSpinEditProperties, orv::FreeDeleter>;
  using Bar = std::unique_ptr<TcxProgressBarProperties, orv::FreeDeleter>;
  const TcxCustomFilterEditHelper* spinHelper = FilterEditsController()->FindFilterEditHelper(TcxSpinEditProperties::StaticClass());
  const TcxCustomFilterEditHelper* barHelper = FilterEditsController()->FindFilterEditHelper(TcxProgressBarProperties::StaticClass());
  ASSERT_NE(spinHelper, nullptr);
  ASSERT_NE(barHelper, nullptr);
  ASSERT_NE(spinHelper, barHelper);
  EXPECT_EQ(spinHelper->GetFilterEditorClass(), TcxSpinEdit::StaticClass());
  EXPECT_EQ(barHelper->GetFilterEditorClass(), TcxSpinEdit::StaticClass());
  EXPECT_TRUE(spinHelper->KeepsEditButtons());
  // Numbers are compared and ranged, never matched with "like".
  TcxFilterControlOperators ops;
  spinHelper->GetSupportedOperators(nullptr, TcxValueTypeClass(), ops, false);
  EXPECT_EQ(ops, (TcxFilterControlOperators{1, 2, 3, 4, 5, 6, 9, 10}));
  spinHelper->GetSupportedOperators(nullptr, TcxValueTypeClass(), ops, true);
  EXPECT_EQ(ops, (TcxFilterControlOperators{1, 2, 3, 4, 5, 6, 9, 10, 11, 12, 13, 14}));
  // The filter editor of a progress bar column spins within the bar's range.
  Bar bar(new TcxProgressBarProperties(nullptr));
  bar->SetMin(10);
  bar->SetMax(90);
  Spin filter(new TcxSpinEditProperties(nullptr));
  filter->SetCanEdit(false);
  barHelper->InitFilterProperties(filter.get(), bar.get(), false);
  EXPECT_TRUE(filter->GetCanEdit());
  EXPECT_EQ(filter->GetMinValue(), 10);
  EXPECT_EQ(filter->GetMaxValue(), 90);
  EXPECT_EQ(filter->GetButtons()->GetCount(), 2) << "the set-up drops the buttons; the spin buttons come back";
}

TEST_F(SpinEditTest, AClickOnEitherHalfOfTheButtonColumnSteps) {
  TcxSpinEdit* s = AddTolerance(180, 10, 10);
  s->SetAutoSize(false);
  s->SetBounds(10, 10, 60, 24);
  s->SetValue(Variant(Int64(5)));
  Show();
  TcxCustomEditViewInfo* info = s->GetEditViewInfo();
  ASSERT_EQ(info->GetButtonCount(), 2);
  struct Case {
    Integer button;
    Int64 value;
  };
  // Button 0 is the lower half (decrement), button 1 the upper half (increment).
  for (const Case& c : {Case{0, 4}, Case{0, 3}, Case{1, 4}}) {
    const TRect r = info->GetButton(c.button)->Bounds;
    const TPoint p = s->ClientToScreen(TPoint{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2});
    orv::headless::AdvanceTime(1000);
    orv::headless::Click(p.X, p.Y);
    Run();
    EXPECT_EQ(s->GetValue().AsInt64(), c.value) << "button " << c.button;
  }
}

// A zero step and the style's button values survive writing and reading: the writer leaves
// float zeros out, so "ZeroIncrement" and "ZeroLargeIncrement" carry the steps, and the spin
// editor, unlike the plain editors, stores its style's button values.
TEST_F(SpinEditTest, ZeroStepsAndTheStylesButtonValuesSurviveAFormDescription) {
  Owned<TForm> form(new TForm(nullptr));
  form->SetName("SpinForm");
  auto* s = new TcxSpinEdit(form.get());
  s->SetName("Spin1");
  s->SetParent(form.get());
  EXPECT_EQ(orv::WriteComponentToText(form.get()).find("Zero"), std::string::npos) << "the steps are not zero";
  s->GetProperties()->SetIncrement(0);
  s->GetProperties()->SetLargeIncrement(0);
  s->GetEditStyle()->SetButtonStyle(btsFlat);
  s->GetEditStyle()->SetButtonTransparency(ebtHideInactive);
  const std::string text = orv::WriteComponentToText(form.get());
  EXPECT_NE(text.find("Properties.ZeroIncrement = True"), std::string::npos) << text;
  EXPECT_NE(text.find("Properties.ZeroLargeIncrement = True"), std::string::npos) << text;
  Owned<TForm> other(new TForm(nullptr));
  orv::ReadComponentFromText(other.get(), text);
  auto* copy = dynamic_cast<TcxSpinEdit*>(other->FindComponent("Spin1"));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetProperties()->GetIncrementStep(), 0.0);
  EXPECT_EQ(copy->GetProperties()->GetLargeIncrement(), 0.0);
  EXPECT_EQ(copy->GetEditStyle()->GetButtonStyle(), btsFlat);
  EXPECT_EQ(copy->GetEditStyle()->GetButtonTransparency(), ebtHideInactive);
  // Spinning by a zero step leaves the value.
  copy->SetValue(Variant(Int64(5)));
  copy->SetParent(Form.get());
  Show();
  copy->SetFocus();
  Run();
  orv::headless::PressKey(VK_UP);
  Run();
  EXPECT_EQ(copy->GetValue().AsInt64(), 5);
}

// A description that names the assigned-value flag of the value type is read: the flag is
// published though never written (the value type itself says whether it was set).
TEST_F(SpinEditTest, AFormDescriptionNamingTheValueTypeFlagIsRead) {
  Owned<TForm> form(new TForm(nullptr));
  ASSERT_NO_THROW(orv::ReadComponentFromText(form.get(),
                                             "object SpinForm: TForm\n"
                                             "  object Spin1: TcxSpinEdit\n"
                                             "    Properties.AssignedValues.ValueType = True\n"
                                             "  end\n"
                                             "end\n"));
  auto* s = dynamic_cast<TcxSpinEdit*>(form->FindComponent("Spin1"));
  ASSERT_NE(s, nullptr);
  EXPECT_TRUE(s->GetProperties()->GetSpinAssignedValues()->GetValueType());
  s->SetParent(form.get());
  const std::string text = orv::WriteComponentToText(form.get());
  EXPECT_EQ(text.find("AssignedValues.ValueType"), std::string::npos) << text;
  EXPECT_NE(text.find("Properties.ValueType = vtInt"), std::string::npos) << text;
}

// A zero bound travels in a form description as its assigned-value flag, the value itself being
// the default: such a description is read, the bound holds, and it is written the same way.
TEST_F(SpinEditTest, AZeroBoundNamedByItsAssignedValueFlagIsReadAndHolds) {
  Owned<TForm> form(new TForm(nullptr));
  ASSERT_NO_THROW(orv::ReadComponentFromText(form.get(),
                                             "object SpinForm: TForm\n"
                                             "  object Spin1: TcxSpinEdit\n"
                                             "    Properties.AssignedValues.MinValue = True\n"
                                             "    Properties.MaxValue = 100.000000000000000000\n"
                                             "  end\n"
                                             "end\n"));
  auto* s = dynamic_cast<TcxSpinEdit*>(form->FindComponent("Spin1"));
  ASSERT_NE(s, nullptr);
  EXPECT_TRUE(s->GetProperties()->GetAssignedValues()->GetMinValue());
  s->SetParent(Form.get());
  s->SetValue(Variant(Int64(0)));
  Show();
  s->SetFocus();
  Run();
  orv::headless::PressKey(VK_DOWN);
  Run();
  EXPECT_EQ(s->GetValue().AsInt64(), 0) << "the zero minimum holds";
  s->SetParent(form.get());
  const std::string text = orv::WriteComponentToText(form.get());
  EXPECT_NE(text.find("Properties.AssignedValues.MinValue = True"), std::string::npos) << text;
  EXPECT_EQ(text.find("AssignedValues.MaxValue"), std::string::npos) << text;
  Owned<TForm> other(new TForm(nullptr));
  ASSERT_NO_THROW(orv::ReadComponentFromText(other.get(), text));
}

// With CanEdit off a focused editor's text is not cut, cleared or pasted over (the Edit
// menu's commands call these), while a spin still changes the value.
TEST_F(SpinEditTest, AFocusedEditorThatCannotBeEditedIgnoresCutClearAndPaste) {
  TcxSpinEdit* s = AddTolerance(180);
  s->SetValue(Variant(Int64(42)));
  s->GetProperties()->SetCanEdit(false);
  Show();
  s->SetFocus();
  Run();
  Clipboard()->SetAsText("7");
  s->SelectAll();
  s->CutToClipboard();
  s->ClearSelection();
  s->PasteFromClipboard();
  Run();
  EXPECT_EQ(s->GetText(), "42");
  EXPECT_EQ(Clipboard()->GetAsText(), "7");
  // Editable again: a paste replaces the selection.
  s->GetProperties()->SetCanEdit(true);
  s->SelectAll();
  s->PasteFromClipboard();
  Run();
  EXPECT_EQ(s->GetText(), "7");
}

// Narrowed bounds clamp a value the user is typing.
TEST_F(SpinEditTest, NarrowerBoundsClampTheValueBeingTyped) {
  TcxSpinEdit* s = AddTolerance(180);
  Show();
  s->SetFocus();
  Run();
  s->SelectAll();
  Type("150");
  ASSERT_TRUE(s->GetModifiedAfterEnter());
  s->GetProperties()->SetMaxValue(100);
  EXPECT_EQ(s->GetValue().AsInt64(), 100);
}

// Every arrangement of the spin buttons, read left to right on the screen and clicked in that
// order: fast decrement, decrement, increment, fast increment. Horizontal buttons are four
// arrows wide, fast ones half as wide again; with sbpHorzLeftRight the decrement buttons lie
// left of the text.
TEST_F(SpinEditTest, EveryButtonArrangementReadsFromFastDecrementToFastIncrement) {
  struct Case {
    TcxSpinEditButtonsPosition position;
    bool fast;
    std::vector<Integer> leftToRight;  // button indexes by their left edge, then their top
  };
  const Case cases[] = {
      {sbpHorzLeftRight, true, {2, 0, 1, 3}}, {sbpHorzLeftRight, false, {0, 1}},
      {sbpHorzRight, true, {2, 0, 1, 3}},     {sbpHorzRight, false, {0, 1}},
      {sbpVert, true, {2, 1, 0, 3}},          {sbpVert, false, {1, 0}},
  };
  const Int64 step[] = {-1, 1, -10, 10};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "position " << c.position << (c.fast ? " with fast buttons" : ""));
    auto* s = new TcxSpinEdit(Form.get());
    s->SetParent(Form.get());
    s->SetAutoSize(false);
    s->SetBounds(10, 10, 160, 24);
    s->GetProperties()->SetMaxValue(100);
    s->GetProperties()->GetSpinButtons()->SetPosition(c.position);
    s->GetProperties()->GetSpinButtons()->SetShowFastButtons(c.fast);
    s->SetValue(Variant(Int64(50)));
    Show();
    TcxCustomEditViewInfo* info = s->GetEditViewInfo();
    ASSERT_EQ(info->GetButtonCount(), Integer(c.leftToRight.size()));
    std::vector<Integer> order;
    for (Integer i = 0; i < info->GetButtonCount(); ++i) order.push_back(i);
    std::sort(order.begin(), order.end(), [&](Integer a, Integer b) {
      const TRect ra = info->GetButton(a)->Bounds, rb = info->GetButton(b)->Bounds;
      return ra.Left != rb.Left ? ra.Left < rb.Left : ra.Top < rb.Top;
    });
    EXPECT_EQ(order, c.leftToRight);
    const TRect text = static_cast<TcxCustomTextEditViewInfo*>(info)->ClientRect;
    for (Integer i = 0; i < info->GetButtonCount(); ++i) {
      const TRect b = info->GetButton(i)->Bounds;
      const bool leftOfText = c.position == sbpHorzLeftRight && (i == 0 || i == 2);
      EXPECT_TRUE(leftOfText ? b.Right <= text.Left : b.Left >= text.Right) << "button " << i;
    }
    if (c.position != sbpVert) {
      const Integer w = info->GetButton(0)->Bounds.Width();
      EXPECT_EQ(info->GetButton(1)->Bounds.Width(), w);
      EXPECT_GT(w, 8);
      if (c.fast) {
        EXPECT_EQ(info->GetButton(2)->Bounds.Width(), MulDiv(w, 3, 2));
        EXPECT_EQ(info->GetButton(3)->Bounds.Width(), MulDiv(w, 3, 2));
      }
    } else if (c.fast) {
      EXPECT_EQ(info->GetButton(0)->Bounds.Left, info->GetButton(1)->Bounds.Left) << "one column";
    }
    Int64 expected = 50;
    for (const Integer i : order) {
      const TRect r = info->GetButton(i)->Bounds;
      const TPoint p = s->ClientToScreen(TPoint{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2});
      orv::headless::AdvanceTime(1000);
      orv::headless::Click(p.X, p.Y);
      Run();
      expected += step[i];
      EXPECT_EQ(s->GetValue().AsInt64(), expected) << "button " << i;
    }
    s->Free();
  }
}

// Hot-flat buttons held down: the upper button of the column is framed all round, the lower one
// shares its top line with it (the face shows there).
TEST_F(SpinEditTest, HotFlatColumnButtonsShareTheirMiddleLine) {
  auto* s = new TcxSpinEdit(Form.get());
  s->SetParent(Form.get());
  s->SetAutoSize(false);
  s->SetBounds(10, 10, 80, 30);
  s->GetEditStyle()->SetButtonStyle(btsHotFlat);
  s->GetProperties()->SetMaxValue(100);
  Show();
  TcxCustomEditViewInfo* info = s->GetEditViewInfo();
  ASSERT_EQ(info->GetButtonCount(), 2);
  for (const Integer index : {1, 0}) {
    SCOPED_TRACE(index);
    const TRect r = info->GetButton(index)->Bounds;
    const TPoint p = s->ClientToScreen(TPoint{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2});
    orv::headless::AdvanceTime(1000);
    orv::headless::MouseMove(p.X, p.Y);
    orv::headless::MouseDown();
    Run();
    ASSERT_EQ(info->GetButton(index)->State, ebsPressed);
    const int middle = (r.Top + r.Bottom) / 2;
    // Every side of either button is a shadow line except the lower one's top, which is face.
    EXPECT_EQ(Pixel(s, r.Left, middle), COLORREF(ColorToRGB(clBtnShadow))) << "left side";
    EXPECT_EQ(Pixel(s, r.Right - 1, middle), COLORREF(ColorToRGB(clBtnShadow))) << "right side";
    EXPECT_EQ(Pixel(s, r.Left + 2, r.Bottom - 1), COLORREF(ColorToRGB(clBtnShadow))) << "bottom";
    EXPECT_EQ(Pixel(s, r.Left + 2, r.Top), COLORREF(ColorToRGB(index == 1 ? clBtnShadow : clBtnText))) << "top";
    orv::headless::MouseUp();
    Run();
  }
}

// An integer editor refuses a value with a fraction and keeps its own; a float editor takes it.
TEST_F(SpinEditTest, AnIntegerEditorRefusesAFractionalValue) {
  TcxSpinEdit* s = AddTolerance(180);
  s->SetValue(Variant(Int64(3)));
  s->SetValue(Variant(2.5));
  EXPECT_EQ(s->GetValue().AsInt64(), 3);
  s->SetValue(Variant(7.0));
  EXPECT_EQ(s->GetValue().AsInt64(), 7);
  s->GetProperties()->SetValueType(vtFloat);
  s->SetValue(Variant(2.5));
  EXPECT_DOUBLE_EQ(s->GetValue().AsDouble(), 2.5);
}

// A held spin button whose press ends by the focus moving away comes up at once, and the editor
// lets the mouse go.
TEST_F(SpinEditTest, AFocusChangeReleasesAHeldButtonAndTheMouse) {
  TcxSpinEdit* s = AddTolerance(180, 10, 10);
  s->SetAutoSize(false);
  s->SetBounds(10, 10, 60, 24);
  TcxSpinEdit* other = AddTolerance(180, 10, 50);
  Show();
  TcxCustomEditViewInfo* info = s->GetEditViewInfo();
  const TRect up = info->GetButton(1)->Bounds;
  const TPoint p = s->ClientToScreen(TPoint{(up.Left + up.Right) / 2, (up.Top + up.Bottom) / 2});
  orv::headless::MouseMove(p.X, p.Y);
  orv::headless::MouseDown();
  Run();
  ASSERT_EQ(s->GetValue().AsInt64(), 2);
  ASSERT_EQ(s->GetEditViewInfo()->GetButton(1)->State, ebsPressed);
  other->SetFocus();
  Run();
  EXPECT_NE(GetCapture(), s->GetHandle());
  EXPECT_EQ(s->GetCapturedButtonIndex(), -1);
  EXPECT_NE(s->GetEditViewInfo()->GetButton(1)->State, ebsPressed);
  orv::headless::AdvanceTime(500);
  Run();
  EXPECT_EQ(s->GetValue().AsInt64(), 2);
  orv::headless::MouseUp();
  Run();
}

// A disabled editor's arrows are embossed: a highlight under each shadow-coloured arrow.
TEST_F(SpinEditTest, DisabledArrowsAreEmbossed) {
  TcxSpinEdit* s = AddTolerance(180, 10, 10);
  s->SetAutoSize(false);
  s->SetBounds(10, 10, 60, 24);
  s->GetStyle()->GetLookAndFeel()->SetKind(lfStandard);
  s->SetEnabled(false);
  Show();
  const TRect up = s->GetEditViewInfo()->GetButton(1)->Bounds;
  const orv::TSurface surface = orv::headless::CaptureClient(s->GetHandle());
  int shadows = 0;
  int highlightsBelowRight = 0;
  const COLORREF shadow = ColorToRGB(clBtnShadow);
  const COLORREF highlight = ColorToRGB(clBtnHighlight);
  auto at = [&](int x, int y) {
    const std::uint32_t px = surface.Pixel(x, y);
    return COLORREF(RGB((px >> 16) & 0xFF, (px >> 8) & 0xFF, px & 0xFF));
  };
  for (int y = up.Top + 2; y < up.Bottom - 2; ++y)
    for (int x = up.Left + 2; x < up.Right - 2; ++x)
      if (at(x, y) == shadow) {
        ++shadows;
        if (at(x + 1, y + 1) == highlight) ++highlightsBelowRight;
      }
  EXPECT_GT(shadows, 0);
  EXPECT_GT(highlightsBelowRight, 0);
}

// Only a change the user types marks the text as typed: a text the program puts in while the
// user is in the editor is read through the value it stands for, and typing marks it again.
TEST_F(SpinEditTest, TheTextCountsAsTypedOnlyAfterTheUsersOwnChange) {
  TcxSpinEdit* s = AddTolerance(900);
  Show();
  s->SetFocus();
  Run();
  s->SelectAll();
  Type("12");
  EXPECT_TRUE(s->GetTextEdited());
  EXPECT_EQ(s->GetValue().AsInt64(), 12);
  s->SetTextProperty("40");
  EXPECT_FALSE(s->GetTextEdited());
  EXPECT_EQ(s->GetValue().AsInt64(), 40);
  orv::headless::PressKey(VK_END);
  Type("5");
  EXPECT_TRUE(s->GetTextEdited());
  EXPECT_EQ(s->GetValue().AsInt64(), 405);
}

// A pressed ultra-flat spin button draws in the hot border colour only the sides its place gives
// it, so that it shares the other lines with its neighbour and the editor's frame: in a column
// the upper button its left side and bottom, the lower one its left side and top; side by side
// at the right the left button both its sides, the right one its left side only; at either end
// the left button only its inner (right) side and the right one its inner (left) side.
TEST_F(SpinEditTest, PressedUltraFlatButtonsDrawOnlyTheSidesTheyDoNotShare) {
  struct Case {
    TcxSpinEditButtonsPosition Position;
    Integer Index;
    bool Left, Top, Right, Bottom;
  };
  const Case cases[] = {
      {sbpVert, 1, true, false, false, true},
      {sbpVert, 0, true, true, false, false},
      {sbpHorzRight, 0, true, false, true, false},
      {sbpHorzRight, 1, true, false, false, false},
      {sbpHorzLeftRight, 0, false, false, true, false},
      {sbpHorzLeftRight, 1, true, false, false, false},
  };
  const COLORREF line = COLORREF(ColorToRGB(GetHotBorderColor(false)));
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << "position " << int(k.Position) << ", button " << k.Index);
    auto* s = new TcxSpinEdit(Form.get());
    s->SetParent(Form.get());
    s->SetAutoSize(false);
    s->SetBounds(10, 10, 90, 30);
    s->GetEditStyle()->SetButtonStyle(btsUltraFlat);
    s->GetProperties()->GetSpinButtons()->SetPosition(k.Position);
    s->GetProperties()->SetMaxValue(100);
    s->SetValue(Variant(Int64(50)));
    Show();
    TcxCustomEditViewInfo* info = s->GetEditViewInfo();
    ASSERT_EQ(info->GetButtonCount(), 2);
    const TRect r = info->GetButton(k.Index)->Bounds;
    const TPoint p = s->ClientToScreen(TPoint{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2});
    orv::headless::AdvanceTime(1000);
    orv::headless::MouseMove(p.X, p.Y);
    orv::headless::MouseDown();
    Run();
    ASSERT_EQ(info->GetButton(k.Index)->State, ebsPressed);
    const int midX = (r.Left + r.Right) / 2, midY = (r.Top + r.Bottom) / 2;
    EXPECT_EQ(Pixel(s, r.Left, midY) == line, k.Left) << "left";
    EXPECT_EQ(Pixel(s, r.Left + 2, r.Top) == line, k.Top) << "top";
    EXPECT_EQ(Pixel(s, r.Right - 1, midY) == line, k.Right) << "right";
    EXPECT_EQ(Pixel(s, midX, r.Bottom - 1) == line, k.Bottom) << "bottom";
    orv::headless::MouseUp();
    Run();
    s->Free();
  }
}

// A text that is no number is refused whether the program sets it or the user pastes it, and the
// editor keeps its text; with ExceptionOnInvalidInput the refusal raises nothing. A number out of
// the bounds is taken, written as the number itself.
TEST_F(SpinEditTest, TextThatIsNoNumberIsRefusedWhetherSetOrPasted) {
  TcxSpinEdit* s = AddTolerance(180);
  TcxSpinEdit* other = AddTolerance(180, 10, 50);
  s->SetValue(Variant(Int64(5)));
  Show();
  s->SetTextProperty("abc");
  EXPECT_EQ(s->GetText(), "5");
  EXPECT_EQ(s->GetValue().AsInt64(), 5);
  s->SetTextProperty("0200");
  EXPECT_EQ(s->GetText(), "200") << "out of the bounds, but a number";
  s->SetTextProperty("5");
  s->SetFocus();
  Run();
  struct Case {
    const char* Pasted;
    const char* Shown;
  };
  for (const Case& c : {Case{"abc", "5"}, Case{"1x", "5"}, Case{"12", "12"}}) {
    Clipboard()->SetAsText(c.Pasted);
    s->SelectAll();
    orv::headless::PressKey('V', false, true);
    Run();
    EXPECT_EQ(s->GetText(), c.Shown) << "pasted " << c.Pasted;
  }
  EXPECT_EQ(s->GetValue().AsInt64(), 12);
  other->SetFocus();
  Run();
  s->GetProperties()->SetExceptionOnInvalidInput(true);
  EXPECT_NO_THROW(s->SetTextProperty("abc"));
  EXPECT_EQ(s->GetText(), "12");
}

// A number the program stores as a text is the editor's number while the user is in the editor:
// Value reads it and a spin steps from it.
TEST_F(SpinEditTest, ANumberStoredAsTextIsSpunFromItsNumber) {
  TcxSpinEdit* s = AddTolerance(180);
  TcxSpinEdit* other = AddTolerance(180, 10, 50);
  Show();
  other->SetFocus();
  Run();
  s->SetEditValueProperty(Variant("42"_a));
  EXPECT_EQ(s->GetValue().AsInt64(), 42) << "unfocused";
  s->SetFocus();
  Run();
  EXPECT_EQ(s->GetText(), "42");
  EXPECT_EQ(s->GetValue().AsInt64(), 42);
  orv::headless::PressKey(VK_UP);
  Run();
  EXPECT_EQ(s->GetText(), "43");
  EXPECT_EQ(s->GetValue().AsInt64(), 43);
  s->SetEditValueProperty(Variant("17"_a));
  EXPECT_EQ(s->GetValue().AsInt64(), 17) << "stored while focused";
  orv::headless::PressKey(VK_DOWN);
  Run();
  EXPECT_EQ(s->GetText(), "16");
}

// While the user types, Value is read from the text: a text that is no number raises only under
// ExceptionOnInvalidInput, and otherwise reads as the last valid number.
TEST_F(SpinEditTest, ValueOfTypedTextThatIsNoNumberRaisesOnlyUnderExceptionOnInvalidInput) {
  auto* s = new TcxSpinEdit(Form.get());
  s->SetParent(Form.get());
  s->SetBounds(10, 10, 80, 21);
  s->GetProperties()->SetMaxValue(100);
  s->SetValue(Variant(Int64(7)));
  Show();
  s->SetFocus();
  Run();
  s->SelectAll();
  Type("1e");
  ASSERT_EQ(s->GetText(), "1e");
  EXPECT_EQ(s->GetValue().AsInt64(), 7);
  s->GetProperties()->SetExceptionOnInvalidInput(true);
  EXPECT_THROW(s->GetValue(), EcxEditError);
  orv::headless::PressKey(VK_BACK);
  Run();
  EXPECT_EQ(s->GetValue().AsInt64(), 1);
}

// Words for numbers, as an application's OnGetValue handler would take them; who was asked is logged.
class TWordNumbers : public TObject {
 public:
  explicit TWordNumbers(const char* name) : Name(name) {}
  void GetValue(TObject*, const AnsiString& text, Variant& value, AnsiString& errorText, Boolean& error) {
    Log->push_back(Name + ":" + text);
    if (text == "ten") {
      value = Variant(Int64(10));
      error = false;
    } else {
      errorText = "not a word number";
    }
  }
  std::string Name;
  std::vector<std::string>* Log = nullptr;
};

TEST_F(SpinEditTest, OnGetValueOfTheEditorAndThenOfItsRepositoryItemReadsATypedWord) {
  std::vector<std::string> log;
  TWordNumbers own("own"), item("item");
  own.Log = item.Log = &log;
  auto* s = new TcxSpinEdit(Form.get());
  s->SetParent(Form.get());
  s->SetBounds(10, 10, 80, 21);
  s->GetProperties()->SetOnGetValue(TcxSpinEditGetValueEvent(&own, &TWordNumbers::GetValue));
  auto* other = new TEdit(Form.get());
  other->SetParent(Form.get());
  other->SetBounds(10, 50, 80, 21);
  Show();
  s->SetFocus();
  Run();
  s->SelectAll();
  Type("ten");
  ASSERT_EQ(s->GetText(), "ten") << "with a handler any character may be typed";
  EXPECT_EQ(s->GetValue().AsInt64(), 10);
  other->SetFocus();
  Run();
  EXPECT_EQ(s->GetText(), "10");
  EXPECT_EQ(VarToStr(s->GetEditValueProperty()), "10");

  // With a repository item the editor's own handler is asked first, then the item's.
  std::unique_ptr<TcxEditRepository, orv::FreeDeleter> repository(new TcxEditRepository(nullptr));
  auto* spinItem = static_cast<TcxEditRepositorySpinItem*>(repository->CreateItem(TcxEditRepositorySpinItem::StaticClass()));
  spinItem->GetItemProperties()->SetOnGetValue(TcxSpinEditGetValueEvent(&item, &TWordNumbers::GetValue));
  s->SetRepositoryItem(spinItem);
  log.clear();
  s->SetFocus();
  Run();
  s->SelectAll();
  Type("ten");
  ASSERT_EQ(s->GetText(), "ten");
  EXPECT_EQ(s->GetValue().AsInt64(), 10);
  EXPECT_EQ(log, (std::vector<std::string>{"own:ten", "item:ten"}));
  s->SetRepositoryItem(nullptr);
}

// A spin key pressed while a spin button is held with the mouse lets the mouse go.
TEST_F(SpinEditTest, ASpinKeyLetsGoOfTheMouseHeldOnAButton) {
  TcxSpinEdit* s = AddTolerance(180, 10, 10);
  s->SetAutoSize(false);
  s->SetBounds(10, 10, 60, 24);
  Show();
  const TRect up = s->GetEditViewInfo()->GetButton(1)->Bounds;
  const TPoint p = s->ClientToScreen(TPoint{(up.Left + up.Right) / 2, (up.Top + up.Bottom) / 2});
  orv::headless::MouseMove(p.X, p.Y);
  orv::headless::MouseDown();
  Run();
  ASSERT_EQ(s->GetValue().AsInt64(), 2);
  ASSERT_EQ(GetCapture(), s->GetHandle());
  orv::headless::KeyDown(VK_UP);
  Run();
  EXPECT_EQ(s->GetValue().AsInt64(), 3);
  EXPECT_EQ(GetCapture(), HWND(nullptr));
  orv::headless::KeyUp(VK_UP);
  orv::headless::MouseUp();
  Run();
}

namespace {

// A spin editor over data that is not open: its data binding's values come from a dataset
// provider without a dataset.
class TSpinClosedDataBinding : public TcxEditDataBinding {
  ORV_CLASS(TSpinClosedDataBinding, TcxEditDataBinding)
 public:
  using TcxEditDataBinding::TcxEditDataBinding;
  TcxCustomEditDefaultValuesProviderClass GetDefaultValuesProviderClass() override {
    return TcxCustomDBEditDefaultValuesProvider::StaticClass();
  }
};

class TSpinEditOverClosedData : public TcxSpinEdit {
  ORV_CLASS(TSpinEditOverClosedData, TcxSpinEdit)
 public:
  using TcxSpinEdit::TcxSpinEdit;
  TcxEditDataBindingClass GetDataBindingClass() override { return TSpinClosedDataBinding::StaticClass(); }
};

}  // namespace

// A spin button held on an editor without active data starts no repeating.
TEST_F(SpinEditTest, AButtonHeldWithoutActiveDataDoesNotRepeat) {
  auto* s = new TSpinEditOverClosedData(Form.get());
  s->SetParent(Form.get());
  s->SetAutoSize(false);
  s->SetBounds(10, 10, 60, 24);
  Show();
  ASSERT_FALSE(s->GetDataBinding()->HasActiveData());
  const TRect up = s->GetEditViewInfo()->GetButton(1)->Bounds;
  const TPoint p = s->ClientToScreen(TPoint{(up.Left + up.Right) / 2, (up.Top + up.Bottom) / 2});
  orv::headless::MouseMove(p.X, p.Y);
  orv::headless::MouseDown();
  Run();
  EXPECT_EQ(s->GetRepeatTimer(), nullptr);
  orv::headless::MouseUp();
  Run();
}

TEST_F(SpinEditTest, LargeIntegersStepByExactlyOneStep) {
  auto* s = new TcxSpinEdit(Form.get());
  s->SetParent(Form.get());
  s->SetBounds(10, 10, 200, 21);
  Show();
  s->SetFocus();
  Run();
  constexpr Int64 kMax = std::numeric_limits<Int64>::max();
  constexpr Int64 kMin = std::numeric_limits<Int64>::min();
  // Beyond 2^53 a double no longer tells neighbouring integers apart.
  struct Step {
    Int64 from;
    WORD key;
    Int64 to;
  } steps[] = {{9007199254740993LL, VK_UP, 9007199254740994LL},
               {9007199254740993LL, VK_DOWN, 9007199254740992LL},
               {kMax - 1, VK_UP, kMax},
               {kMax, VK_DOWN, kMax - 1},
               {kMax, VK_UP, kMax},
               {kMin, VK_DOWN, kMin},
               {kMin, VK_UP, kMin + 1},
               {kMax - 3, VK_PRIOR, kMax}};
  for (const Step& step : steps) {
    s->SetValue(Variant(step.from));
    orv::headless::PressKey(step.key);
    Run();
    EXPECT_EQ(s->GetValue().AsInt64(), step.to) << step.from << " and key " << step.key;
  }
  s->GetProperties()->SetCircular(true);
  s->SetValue(Variant(kMax));
  orv::headless::PressKey(VK_UP);
  Run();
  EXPECT_EQ(s->GetValue().AsInt64(), kMin) << "a circular spinner wraps to the other type limit";
  s->GetProperties()->SetCircular(false);
  s->GetProperties()->SetIncrement(1e30);
  s->SetValue(Variant(Int64(5)));
  orv::headless::PressKey(VK_UP);
  Run();
  EXPECT_EQ(s->GetValue().AsInt64(), kMax) << "a step beyond the type's range still steps up";
}

TEST_F(SpinEditTest, AnUnfocusedSpinnerShowsALargeIntegerWithAllItsDigits) {
  auto* s = new TcxSpinEdit(Form.get());
  s->SetParent(Form.get());
  s->SetBounds(10, 10, 200, 21);
  auto* other = new TcxSpinEdit(Form.get());
  other->SetParent(Form.get());
  other->SetBounds(10, 40, 200, 21);
  Show();
  other->SetFocus();
  Run();
  struct Shown {
    Variant value;
    const char* text;
  } cases[] = {{Variant(Int64(9007199254740993LL)), "9007199254740993"},
               {Variant(std::numeric_limits<Int64>::max()), "9223372036854775807"},
               {Variant(Int64(-1234567890123456789LL)), "-1234567890123456789"},
               {Variant(Int64(42)), "42"}};
  for (const Shown& shown : cases) {
    s->SetValue(shown.value);
    Run();
    EXPECT_EQ(s->GetText(), AnsiString(shown.text));
  }
}

// Being edited, a 64-bit integer longer than fifteen digits keeps its digits too: the user sees the
// number a spin makes and can change one digit of it.
TEST_F(SpinEditTest, AFocusedSpinnerShowsAndEditsALargeIntegerWithAllItsDigits) {
  auto* s = new TcxSpinEdit(Form.get());
  s->SetParent(Form.get());
  s->SetBounds(10, 10, 200, 21);
  auto* other = new TEdit(Form.get());
  other->SetParent(Form.get());
  other->SetBounds(10, 40, 80, 21);
  Show();
  s->SetValue(Variant(Int64(1000000000000001LL)));
  s->SetFocus();
  Run();
  ASSERT_TRUE(s->Focused());
  EXPECT_EQ(s->GetText(), "1000000000000001");
  orv::headless::PressKey(VK_UP);
  Run();
  EXPECT_EQ(s->GetText(), "1000000000000002");
  orv::headless::PressKey(VK_END);
  orv::headless::PressKey(VK_BACK);
  orv::headless::TypeText("7");
  Run();
  other->SetFocus();
  Run();
  EXPECT_EQ(s->GetValue().AsInt64(), 1000000000000007LL);
  EXPECT_EQ(s->GetText(), "1000000000000007");
}


// A press in the text while a spin key is held ends the key's spinning look at once: the button
// drawn pressed for the key comes up with the press, not only when the mouse is let go.
TEST_F(SpinEditTest, APressInTheTextWhileASpinKeyIsHeldRaisesTheButton) {
  TcxSpinEdit* s = AddTolerance(180);
  s->SetBounds(10, 10, 80, 21);
  Show();
  s->SetFocus();
  Run();
  orv::headless::KeyDown(VK_UP);
  Run();
  ASSERT_EQ(s->GetEditViewInfo()->GetButton(1)->State, ebsPressed) << "the key shows its button pressed";
  const TPoint text = s->ClientToScreen(TPoint{5, s->GetHeight() / 2});
  orv::headless::MouseMove(text.X, text.Y);
  orv::headless::MouseDown();
  Run();
  EXPECT_EQ(s->GetKeyPressedButton(), 0);
  EXPECT_EQ(s->GetEditViewInfo()->GetButton(1)->State, ebsNormal);
  orv::headless::MouseUp();
  orv::headless::KeyUp(VK_UP);
  Run();
  EXPECT_EQ(s->GetValue().AsInt64(), 2) << "one step, from the key";
}

namespace {

// A skin with its own edit buttons, 21 pixels high: each face filled with one colour, the kind and
// state asked for recorded.
class TSpinSkinPainter : public TcxUltraFlatLookAndFeelPainter {
  ORV_CLASS(TSpinSkinPainter, TcxUltraFlatLookAndFeelPainter)
 public:
  static constexpr TColor Face = TColor(RGB(0, 160, 90));
  void DrawEditButton(TcxCanvas* canvas, const TRect& rect, Integer buttonKind,
                      TcxButtonState state) const override {
    Calls.push_back({buttonKind, Integer(state)});
    canvas->FillRectWithColor(rect, Face);
  }
  TSize EditButtonExtent() const override { return {17, 21}; }
  mutable std::vector<std::pair<Integer, Integer>> Calls;
};

}  // namespace

// A skinned spin editor's buttons are the skin's: it is told each arrow's direction (up 4, down 5,
// left 6, right 7) and the state, draws the whole face with no arrow of ours over it, and its
// height sets the widths of the horizontal buttons.
TEST_F(SpinEditTest, ASkinnedEditorsSpinButtonsAreDrawnAndSizedByTheSkin) {
  static const TSpinSkinPainter skin;
  RegisterLookAndFeelPainter(&skin);
  GetExtendedStylePainters()->Register("SpinSkin", &skin);
  struct TUnregister {
    ~TUnregister() { GetExtendedStylePainters()->Unregister("SpinSkin"); }
  } unregister;
  struct Case {
    TcxSpinEditButtonsPosition position;
    std::vector<std::pair<Integer, Integer>> calls;  // buttons 0 to 3: kind, state
  };
  const Case cases[] = {
      {sbpVert, {{5, 1}, {4, 1}, {6, 1}, {7, 1}}},
      {sbpHorzRight, {{6, 1}, {7, 1}, {6, 1}, {7, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "position " << c.position);
    auto* s = new TcxSpinEdit(Form.get());
    s->SetParent(Form.get());
    s->SetAutoSize(false);
    s->SetBounds(10, 10, 160, 24);
    s->GetProperties()->GetSpinButtons()->SetPosition(c.position);
    s->GetProperties()->GetSpinButtons()->SetShowFastButtons(true);
    s->GetStyle()->GetLookAndFeel()->SetSkinName("SpinSkin");
    Show();
    skin.Calls.clear();
    s->Repaint();
    Run();
    const orv::TSurface shot = orv::headless::CaptureWindow(s->GetHandle());
    EXPECT_EQ(skin.Calls, c.calls);
    auto* info = static_cast<TcxSpinEditViewInfo*>(s->GetEditViewInfo());
    ASSERT_EQ(info->GetButtonCount(), 4);
    for (Integer i = 0; i < 4; ++i) {
      const TRect b = info->GetButton(i)->Bounds;
      Integer face = 0;
      for (Integer y = b.Top; y < b.Bottom; ++y)
        for (Integer x = b.Left; x < b.Right; ++x)
          face += (shot.Row(y)[x] & 0xFFFFFF) == (orv::ColorToPixel(TSpinSkinPainter::Face) & 0xFFFFFF);
      EXPECT_EQ(face, b.Width() * b.Height()) << "button " << i << ": no arrow over the skin's face";
    }
    const Integer w = 21 / 2 + info->ArrowSize;
    if (c.position != sbpVert) {
      EXPECT_EQ(info->GetButton(0)->Bounds.Width(), w);
      EXPECT_EQ(info->GetButton(1)->Bounds.Width(), w);
    }
    EXPECT_EQ(info->GetButton(2)->Bounds.Width(), 3 * w / 2 + 1);
    EXPECT_EQ(info->GetButton(3)->Bounds.Width(), 3 * w / 2 + 1);
    s->SetEnabled(false);
    skin.Calls.clear();
    s->Repaint();
    Run();
    for (const auto& call : skin.Calls) EXPECT_EQ(call.second, Integer(cxbsDisabled));
    s->Free();
  }
}

// While a typed number is not yet validated, the value a host reads from the editor (a grid's
// filter row applying it as typed, the filter control) is that number, and an emptied editor is
// Null, not its lower bound.
TEST_F(SpinEditTest, TheEditingValueOfATypedNumberIsTheNumberAndOfAnEmptiedEditorNull) {
  TcxSpinEdit* s = AddTolerance(180);
  Show();
  s->SetFocus();
  Run();
  s->SelectAll();
  Type("42");
  Variant editing;
  s->GetEditingValue(editing);
  EXPECT_EQ(VarType(editing), varInt64);
  EXPECT_EQ(editing.AsInt64(), 42);
  s->SelectAll();
  orv::headless::PressKey(VK_DELETE);
  Run();
  ASSERT_EQ(s->GetText(), "");
  s->GetEditingValue(editing);
  EXPECT_TRUE(VarIsNull(editing)) << VarType(editing);
}

// A lone sign is no number: leaving the editor fails its check silently, so the focus stays with
// the sign selected, nothing is stored and the value is still the last number; Escape gives the
// number back and the editor can then be left.
TEST_F(SpinEditTest, ALoneSignKeepsTheFocusAndTheLastNumberUntilEscape) {
  auto* other = new TEdit(Form.get());
  other->SetParent(Form.get());
  other->SetBounds(100, 10, 60, 21);
  TcxSpinEdit* s = AddTolerance(90);
  s->SetValue(Variant(Int64(7)));
  Show();
  for (const char* sign : {"-", "+"}) {
    SCOPED_TRACE(sign);
    s->SetFocus();
    Run();
    s->SelectAll();
    Type(sign);
    ASSERT_EQ(s->GetText(), sign);
    orv::headless::PressKey(VK_TAB);
    Run();
    EXPECT_TRUE(s->Focused()) << "the editor keeps the focus";
    EXPECT_FALSE(other->Focused());
    EXPECT_EQ(s->GetText(), sign);
    EXPECT_EQ(s->GetSelectionStart(), 0);
    EXPECT_EQ(s->GetSelectionLength(), 1);
    EXPECT_EQ(s->GetValue().AsInt64(), 7);
    EXPECT_EQ(s->GetEditValueProperty().AsInt64(), 7) << "nothing was stored";
    orv::headless::PressKey(VK_ESCAPE);
    Run();
    EXPECT_EQ(s->GetText(), "7");
    orv::headless::PressKey(VK_TAB);
    Run();
    EXPECT_TRUE(other->Focused());
    EXPECT_EQ(s->GetText(), "7");
  }
}

// Spin buttons described in a form description are the editor's buttons once it is read: the
// fast buttons are there and step by LargeIncrement, hidden spin buttons leave no button.
TEST_F(SpinEditTest, AFormDescriptionsSpinButtonsAreTheEditorsButtons) {
  struct Case {
    const char* properties;
    Integer buttons;
  };
  const Case cases[] = {
      {"  Properties.LargeIncrement = 5.000000000000000000\n  Properties.SpinButtons.ShowFastButtons = True\n", 4},
      {"  Properties.SpinButtons.Position = sbpHorzRight\n  Properties.SpinButtons.ShowFastButtons = True\n", 4},
      {"  Properties.SpinButtons.Visible = False\n", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.properties);
    auto* s = static_cast<TcxSpinEdit*>(orv::CreateComponentFromText(
        AnsiString("object SE: TcxSpinEdit\n  Left = 10\n  Top = 10\n  AutoSize = False\n  Width = 160\n"
                   "  Height = 24\n  Properties.MaxValue = 100.000000000000000000\n") +
            c.properties + "  Value = 50\nend\n",
        Form.get()));
    s->SetParent(Form.get());
    Show();
    EXPECT_EQ(s->GetProperties()->GetButtons()->GetCount(), c.buttons);
    TcxCustomEditViewInfo* info = s->GetEditViewInfo();
    ASSERT_EQ(info->GetButtonCount(), c.buttons);
    const Int64 large = Int64(s->GetProperties()->GetLargeIncrement());
    const Int64 steps[] = {-1, 1, -large, large};
    Int64 expected = 50;
    for (Integer i = 0; i < c.buttons; ++i) {
      const TRect r = info->GetButton(i)->Bounds;
      const TPoint p = s->ClientToScreen(TPoint{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2});
      orv::headless::AdvanceTime(1000);
      orv::headless::Click(p.X, p.Y);
      Run();
      expected += steps[i];
      EXPECT_EQ(s->GetValue().AsInt64(), expected) << "button " << i;
    }
    s->Free();
  }
}

// A maximum at or beyond the largest 64-bit integer (as a form description writes the largest one,
// a double that no longer fits) leaves every integer below it: the editor keeps its value, steps
// up from it and stops at the largest integer, instead of taking the bound for the smallest one.
TEST_F(SpinEditTest, AMaximumBeyondTheLargestIntegerBoundsNothingBelowIt) {
  constexpr Int64 kMax = std::numeric_limits<Int64>::max();
  for (const char* bound : {"9223372036854775807", "1e19"}) {
    SCOPED_TRACE(bound);
    auto* s = static_cast<TcxSpinEdit*>(orv::CreateComponentFromText(
        AnsiString("object SE: TcxSpinEdit\n  Left = 10\n  Top = 10\n  Width = 200\n  Properties.MaxValue = ") +
            bound + "\n  Value = 9007199254740993\nend\n",
        Form.get()));
    s->SetParent(Form.get());
    auto* other = new TEdit(Form.get());
    other->SetParent(Form.get());
    other->SetBounds(10, 40, 80, 21);
    Show();
    EXPECT_EQ(s->GetValue().AsInt64(), 9007199254740993LL);
    EXPECT_EQ(s->GetText(), "9007199254740993");
    s->SetFocus();
    Run();
    orv::headless::PressKey(VK_UP);
    Run();
    EXPECT_EQ(s->GetText(), "9007199254740994");
    s->SetValue(Variant(kMax - 1));
    orv::headless::PressKey(VK_PRIOR);
    Run();
    EXPECT_EQ(s->GetValue().AsInt64(), kMax) << "a spin past the largest integer ends on it";
    s->SetValue(Variant(Int64(5)));
    other->SetFocus();
    Run();
    EXPECT_EQ(s->GetValue().AsInt64(), 5) << "leaving keeps a value under the maximum";
    EXPECT_EQ(s->GetText(), "5");
    s->Free();
    other->Free();
  }
}


namespace {

class TSpinErrorLog : public TObject {
 public:
  void Handle(TObject*, Exception& e) { Messages.push_back(e.GetMessage()); }
  std::vector<std::string> Messages;
};

}  // namespace

// Beyond 2^53 a double no longer tells neighbouring integers apart: a number typed one past a bound
// there is still out of bounds, corrected to the bound on leaving, reported under
// ExceptionOnInvalidInput, and clamped when the bound moves under the number being typed.
TEST_F(SpinEditTest, AnIntegerTypedOnePastABoundBeyondDoublePrecisionIsOutOfBounds) {
  constexpr Int64 k2p53 = 9007199254740992LL;
  auto* other = new TEdit(Form.get());
  other->SetParent(Form.get());
  other->SetBounds(10, 40, 80, 21);
  auto* s = new TcxSpinEdit(Form.get());
  s->SetParent(Form.get());
  s->SetBounds(10, 10, 200, 21);
  s->GetProperties()->SetMaxValue(Double(k2p53));
  s->GetProperties()->SetMinValue(-Double(k2p53));
  Show();
  struct Typed {
    const char* text;
    Int64 value;
  } cases[] = {{"9007199254740993", k2p53}, {"-9007199254740993", -k2p53}, {"9007199254740991", k2p53 - 1}};
  for (const Typed& typed : cases) {
    SCOPED_TRACE(typed.text);
    s->SetFocus();
    Run();
    s->SelectAll();
    Type(typed.text);
    other->SetFocus();
    Run();
    ASSERT_TRUE(other->Focused());
    EXPECT_EQ(s->GetValue().AsInt64(), typed.value);
    EXPECT_EQ(s->GetText(), AnsiString(std::to_string(typed.value)));
  }

  Owned<TSpinErrorLog> errors(new TSpinErrorLog);
  Application->SetOnException(TExceptionEvent(errors.get(), &TSpinErrorLog::Handle));
  s->GetProperties()->SetExceptionOnInvalidInput(true);
  s->SetFocus();
  Run();
  s->SelectAll();
  Type("9007199254740993");
  other->SetFocus();
  Run();
  Application->SetOnException(TExceptionEvent());
  ASSERT_EQ(errors->Messages.size(), 1u);
  EXPECT_EQ(errors->Messages[0], "Value out of bounds");
  EXPECT_TRUE(s->Focused());
  EXPECT_EQ(s->GetEditValueProperty().AsInt64(), k2p53 - 1) << "nothing was stored";
  orv::headless::PressKey(VK_ESCAPE);
  Run();

  s->GetProperties()->SetExceptionOnInvalidInput(false);
  s->GetProperties()->SetMaxValue(4 * Double(k2p53));
  s->SelectAll();
  Type("9007199254740993");
  ASSERT_TRUE(s->GetModifiedAfterEnter());
  s->GetProperties()->SetMaxValue(Double(k2p53));
  EXPECT_EQ(s->GetValue().AsInt64(), k2p53) << "a narrower maximum clamps the number being typed";
}

// A display or edit format shows an integer editor's value with its own digits beyond 2^53 too:
// the spun number is the one shown, and a digit typed into it changes only that digit.
TEST_F(SpinEditTest, AFormattedLargeIntegerShowsItsOwnDigits) {
  auto* other = new TEdit(Form.get());
  other->SetParent(Form.get());
  other->SetBounds(10, 40, 80, 21);
  auto* s = new TcxSpinEdit(Form.get());
  s->SetParent(Form.get());
  s->SetBounds(10, 10, 200, 21);
  s->GetProperties()->SetDisplayFormat("0 'pcs'");
  s->GetProperties()->SetEditFormat("0");
  s->SetValue(Variant(Int64(9007199254740993LL)));
  Show();
  EXPECT_EQ(s->GetText(), "9007199254740993 pcs");
  s->SetFocus();
  Run();
  EXPECT_EQ(s->GetText(), "9007199254740993");
  orv::headless::PressKey(VK_UP);
  orv::headless::PressKey(VK_UP);
  Run();
  EXPECT_EQ(s->GetText(), "9007199254740995");
  orv::headless::PressKey(VK_END);
  orv::headless::PressKey(VK_BACK);
  orv::headless::TypeText("7");
  Run();
  other->SetFocus();
  Run();
  EXPECT_EQ(s->GetValue().AsInt64(), 9007199254740997LL);
  EXPECT_EQ(s->GetText(), "9007199254740997 pcs");
}

// A display format with no digit placeholder before its decimal point still shows the number's
// whole part: ".0" shows 12 as 12,0, not as ,0.
TEST_F(SpinEditTest, ADisplayFormatWithoutIntegerPlaceholdersShowsTheWholePart) {
  auto* other = new TEdit(Form.get());
  other->SetParent(Form.get());
  other->SetBounds(10, 40, 80, 21);
  auto* s = new TcxSpinEdit(Form.get());
  s->SetParent(Form.get());
  s->SetBounds(10, 10, 200, 21);
  s->GetProperties()->SetDisplayFormat(".0");
  s->SetValue(Variant(Int64(12)));
  Show();
  const AnsiString dec(1, FormatSettings.DecimalSeparator);
  EXPECT_EQ(s->GetText(), "12" + dec + "0");
  s->SetValue(Variant(Int64(-9007199254740993LL)));
  EXPECT_EQ(s->GetText(), "-9007199254740993" + dec + "0");
  s->GetProperties()->SetValueType(vtFloat);
  s->GetProperties()->SetDisplayFormat("#.##");
  s->SetValue(Variant(0.5));
  EXPECT_EQ(s->GetText(), dec + "5") << "a zero whole part stays hidden behind #";
  s->GetProperties()->SetDisplayFormat(".00E+00");
  s->SetValue(Variant(1234.0));
  EXPECT_EQ(s->GetText(), "1" + dec + "23E+03");
}

// A circular spinner stays within its bounds: a step that goes past a bound by more than the
// wrap takes lands on the other bound. The usual wraps (23 Up 0, 0 Down 23, 20 PageUp 6) hold.
TEST_F(SpinEditTest, ACircularSpinnerNeverLeavesItsBounds) {
  struct Case {
    TcxSpinEditValueType type;
    Double min, max, increment, value;
    WORD key;
    Double shown;
  };
  const Case cases[] = {
      {vtInt, 0, 23, 1, 23, VK_UP, 0},      {vtInt, 0, 23, 1, 0, VK_DOWN, 23},
      {vtInt, 0, 23, 1, 20, VK_PRIOR, 6},   {vtInt, 0, 23, 1, 5, VK_NEXT, 19},
      {vtInt, 1, 5, 1, 3, VK_PRIOR, 1},     {vtInt, 1, 5, 1, 3, VK_NEXT, 5},
      {vtFloat, 0, 10, 1, 10, VK_UP, 0},    {vtFloat, 0, 10, 1, 9.5, VK_UP, 0},
      {vtFloat, 0, 1, 0.25, 1, VK_UP, 0},   {vtFloat, 0, 1, 0.25, 0, VK_DOWN, 1},
      {vtFloat, 0, 1, 0.25, 0.875, VK_UP, 0},
  };
  for (const Case& c : cases) {
    auto* s = new TcxSpinEdit(Form.get());
    s->SetParent(Form.get());
    s->SetBounds(10, 10, 200, 21);
    s->GetProperties()->SetValueType(c.type);
    s->GetProperties()->SetMinValue(c.min);
    s->GetProperties()->SetMaxValue(c.max);
    s->GetProperties()->SetIncrement(c.increment);
    s->GetProperties()->SetCircular(true);
    Show();
    s->SetFocus();
    Run();
    s->SetValue(c.type == vtInt ? Variant(Int64(c.value)) : Variant(c.value));
    orv::headless::PressKey(c.key);
    Run();
    EXPECT_EQ(s->GetText(), FloatToStr(c.shown))
        << "[" << c.min << ", " << c.max << "] by " << c.increment << " from " << c.value << " with key " << c.key;
    s->Free();
  }
}

namespace {

// A visual-styles library that opens every class, the spin class as its own theme, and paints
// each themed background solid green, noting the theme, part and state of every call.
struct TSpinTheme {
  struct Call {
    HTHEME theme;
    int part, state;
    TRect rect;
  };
  static constexpr COLORREF kFace = RGB(20, 160, 60);
  static inline std::vector<Call> Calls;
  static HTHEME Open(HANDLE, const char16_t* classList) {
    return std::u16string_view(classList) == u"Spin" ? HTHEME(7) : HTHEME(1);
  }
  static HRESULT Close(HTHEME) { return S_OK; }
  static BOOL Active() { return TRUE; }
  static HRESULT Draw(HTHEME theme, HDC dc, int part, int state, const RECT* rect, const RECT*) {
    Calls.push_back({theme, part, state, *rect});
    HBRUSH brush = CreateSolidBrush(kFace);
    FillRect(dc, rect, brush);
    DeleteObject(brush);
    return S_OK;
  }
  static BOOL Partial(HTHEME, int, int) { return FALSE; }
};

}  // namespace

// With a theme, the spin buttons are the theme's spin parts: up and down in a column, right and
// left side by side (the fast buttons too), each in the state it is in, with no arrow of their
// own, and a line of the editor's background between the two halves of the column.
TEST_F(SpinEditTest, ThemedSpinButtonsAreTheThemesSpinParts) {
  orv::TThemeLibrary library;
  library.OpenThemeData = TSpinTheme::Open;
  library.CloseThemeData = TSpinTheme::Close;
  library.IsThemeActive = TSpinTheme::Active;
  library.DrawThemeBackground = TSpinTheme::Draw;
  library.IsThemeBackgroundPartiallyTransparent = TSpinTheme::Partial;
  orv::BindThemeLibrary(&library);
  struct TUnbind {
    ~TUnbind() { orv::BindThemeLibrary(nullptr); }
  } unbind;
  struct Case {
    TcxSpinEditButtonsPosition position;
    bool fast;
    std::vector<int> parts;  // by button index
  };
  const Case cases[] = {{sbpVert, false, {2, 1}}, {sbpHorzRight, false, {4, 3}}, {sbpVert, true, {2, 1, 4, 3}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "position " << c.position << (c.fast ? " with fast buttons" : ""));
    auto* s = new TcxSpinEdit(Form.get());
    s->SetParent(Form.get());
    s->SetBounds(10, 10, 120, 24);
    s->GetStyle()->GetLookAndFeel()->SetNativeStyle(true);
    s->GetProperties()->GetSpinButtons()->SetPosition(c.position);
    s->GetProperties()->GetSpinButtons()->SetShowFastButtons(c.fast);
    orv::headless::MouseMove(0, 0);  // away from the buttons: none is hot
    TSpinTheme::Calls.clear();
    Show();
    s->Repaint();
    Run();
    TcxCustomEditViewInfo* info = s->GetEditViewInfo();
    ASSERT_EQ(info->GetButtonCount(), Integer(c.parts.size()));
    for (Integer i = 0; i < info->GetButtonCount(); ++i) {
      const TRect b = info->GetButton(i)->Bounds;
      const auto drawn = std::find_if(TSpinTheme::Calls.rbegin(), TSpinTheme::Calls.rend(),
                                      [&](const TSpinTheme::Call& call) { return call.rect == b; });
      ASSERT_NE(drawn, TSpinTheme::Calls.rend()) << "button " << i;
      EXPECT_EQ(drawn->theme, HTHEME(7)) << "button " << i;
      EXPECT_EQ(drawn->part, c.parts[std::size_t(i)]) << "button " << i;
      // The theme's state follows the button's: disabled 4, normal 1, pressed 3, hot 2.
      static constexpr int kStates[] = {4, 1, 3, 2};
      EXPECT_EQ(drawn->state, kStates[info->GetButton(i)->State]) << "button " << i;
      // The theme draws the arrow: the button shows its face only.
      EXPECT_EQ(Pixel(s, (b.Left + b.Right) / 2, (b.Top + b.Bottom) / 2), TSpinTheme::kFace) << "button " << i;
    }
    if (c.position == sbpVert) {
      const TRect up = info->GetButton(1)->Bounds;
      const TRect down = info->GetButton(0)->Bounds;
      EXPECT_EQ(down.Top, up.Bottom + 1);
      EXPECT_EQ(Pixel(s, up.Left + 1, up.Bottom), ColorToRGB(info->BackgroundColor)) << "the line between the halves";
    }
    const TRect up = info->GetButton(1)->Bounds;
    const TPoint p = s->ClientToScreen(TPoint{(up.Left + up.Right) / 2, (up.Top + up.Bottom) / 2});
    TSpinTheme::Calls.clear();
    orv::headless::MouseMove(p.X, p.Y);
    orv::headless::MouseDown();
    Run();
    s->Repaint();
    Run();
    const auto pressed = std::find_if(TSpinTheme::Calls.rbegin(), TSpinTheme::Calls.rend(),
                                      [&](const TSpinTheme::Call& call) { return call.rect == up; });
    ASSERT_NE(pressed, TSpinTheme::Calls.rend());
    EXPECT_EQ(pressed->state, 3) << "held down";
    orv::headless::MouseUp();
    Run();
    s->Free();
  }
}

// Only number characters can be typed: a letter of the upper half of the code page (a Cyrillic
// one) is refused like a Latin one, and an editor that may not be typed into takes none of them.
TEST_F(SpinEditTest, ALetterOfTheUpperCodePageHalfIsRefusedLikeALatinOne) {
  TcxSpinEdit* s = AddTolerance(180);
  s->SetValue(Variant(Int64(42)));
  Show();
  s->SetFocus();
  Run();
  for (const Boolean canEdit : {true, false}) {
    s->GetProperties()->SetCanEdit(canEdit);
    for (const char* typed : {"a", "\xD0\xB9", "\xC2\xB0", "\xD0\x81"}) {  // a, й, °, Ё
      s->SetSelection(2, 0);
      orv::headless::TypeUtf8(typed);
      Run();
      EXPECT_EQ(s->GetText(), "42") << "CanEdit " << canEdit << ", typed " << typed;
    }
  }
}
