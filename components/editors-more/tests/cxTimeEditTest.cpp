// The time editor: the six layouts' texts, spinning the part under the caret (with and without
// Circular), the digit and AM/PM rules while typing, the date kept under a new time, and a time
// round-tripping through a dataset field.
#include <gtest/gtest.h>

#include <cmath>

#include "components/editors-more/cxEditDBRegisteredRepositoryItems.h"
#include "components/editors-more/cxEditRepositoryItems.h"
#include "components/editors-more/cxTimeEdit.h"
#include "components/editors-more/tests/EditorsMoreFixture.h"
#include "memdata/RxMemDS.h"
#include "platform/dataset/DataSource.h"
#include "platform/dataset/Fields.h"
#include "platform/forms/Filer.h"
#include "platform/runtime/Locale.h"

using namespace edmore_test;

namespace {

// 13:05:09 as a fraction of a day: 46800 + 300 + 9 = 47109 seconds, and 47109 / 86400 is about
// 0.5452.
constexpr Double kTime130509 = (13 * 3600 + 5 * 60 + 9) / 86400.0;

// Each test builds its editors on the fixture's form and drives them through simulated keys, text
// and clicks, then reads back text, selection and value.
class TimeEditTest : public FormTest {
 protected:
  // The form is both owner and parent, so the tests don't delete the editors. At 21 pixels high,
  // an editor at y 10 ends at 31 and leaves room for a second one at y 40.
  TcxTimeEdit* AddEdit(Integer x = 10, Integer y = 10) {
    auto* e = new TcxTimeEdit(Form.get());
    e->SetParent(Form.get());
    e->SetBounds(x, y, 100, 21);
    return e;
  }
  // Focuses the editor and puts the caret at a 0-based text position.
  static void FocusAt(TcxTimeEdit* e, Integer caret) {
    // Focus comes first because it can change the text: a Null value shows nothing unfocused and
    // 00:00:00 while editing. A caret set earlier could refer to another text.
    e->SetFocus();
    Run();
    // A length of 0 leaves no selection, so a selection found after a key press was made by that
    // key.
    e->SetSelection(caret, 0);
  }
  static void Press(int key) {
    orv::headless::PressKey(key);
    Run();
  }
  static void Type(const char* text) {
    orv::headless::TypeText(text);
    Run();
  }
  // GetValue counts seconds, not a fraction of a day. Rounding absorbs floating-point error, so
  // 47108.9999 still compares equal to 47109.
  static Integer Seconds(TcxTimeEdit* e) { return Integer(std::lround(e->GetValue().AsDouble())); }
};

}  // namespace

TEST_F(TimeEditTest, LayoutsShowTheTimeAndValueCountsSeconds) {
  // The expected texts contain AM and PM, which come from the locale, so the test fixes the locale
  // instead of taking the machine's.
  orv::TLocaleScope english(orv::TLocaleProfile::EnglishUS);
  TcxTimeEdit* e = AddEdit();
  // The second editor is there to take the focus away, so that each layout can be checked both
  // unfocused and focused.
  TcxTimeEdit* other = AddEdit(10, 40);
  Show();
  e->SetTime(kTime130509);
  struct Case {
    TcxTimeEditTimeFormat format;
    bool use24;
    const char* text;
  };
  // The time is set once, before the loop, and the cases run from the finest layout to the
  // coarsest. No case therefore needs a part that an earlier layout left out of its text.
  const Case cases[] = {
      {tfHourMinSec, true, "13:05:09"}, {tfHourMinSec, false, "01:05:09 PM"}, {tfHourMin, true, "13:05"},
      {tfHourMin, false, "01:05 PM"},   {tfHour, true, "13"},                  {tfHour, false, "01 PM"},
  };
  for (const Case& c : cases) {
    e->GetProperties()->SetTimeFormat(c.format);
    e->GetProperties()->SetUse24HourFormat(c.use24);
    EXPECT_EQ(e->GetText(), AnsiString(c.text)) << c.text << " unfocused";
    e->SetFocus();
    Run();
    EXPECT_EQ(e->GetText(), AnsiString(c.text)) << c.text << " focused";
    // A focused editor counts just the parts its layout shows: 47109 seconds with all three, 47100
    // without the seconds and 46800 with the hour alone.
    const Integer expected = c.format == tfHourMinSec ? 13 * 3600 + 5 * 60 + 9 : c.format == tfHourMin ? 13 * 3600 + 5 * 60 : 13 * 3600;
    EXPECT_EQ(Seconds(e), expected) << c.text;
    // Moving the focus on lets the next case start with an unfocused editor.
    other->SetFocus();
    Run();
  }
  // The loop ends on the 12-hour, hour-only layout. The full 24-hour one is put back because the
  // last check expects 00:00:00.
  e->GetProperties()->SetTimeFormat(tfHourMinSec);
  e->GetProperties()->SetUse24HourFormat(true);
  e->SetEditValue(Null());
  EXPECT_EQ(e->GetText(), "") << "Null shows nothing unfocused";
  e->SetFocus();
  Run();
  EXPECT_EQ(e->GetText(), "00:00:00") << "and midnight while editing";
}

// In "10:20:30" the digits stand at positions 0-1, 3-4 and 6-7. After a step the last digit of the
// stepped part is selected, so the selection starts at 1, 4 or 7 wherever in the part the caret
// was.
TEST_F(TimeEditTest, ArrowsSpinThePartUnderTheCaret) {
  TcxTimeEdit* e = AddEdit();
  Show();
  struct Case {
    const char* start;
    Integer caret;
    int key;
    bool circular;
    const char* text;
    Integer selStart;
  };
  // Wrapping works on the seconds of the day. 23:59:30 is 86370; plus 3600 it is 89970, and less
  // 86400 that leaves 3570, or 00:59:30. 00:10:00 is 600; minus 3600 it is -3000, and plus 86400
  // that gives 83400, or 23:10:00.
  const Case cases[] = {
      {"10:20:30", 3, VK_UP, false, "10:21:30", 4},     // minutes step by 60 seconds
      {"10:20:30", 0, VK_DOWN, false, "09:20:30", 1},   // hours by 3600
      {"10:20:30", 7, VK_UP, false, "10:20:31", 7},     // seconds by 1
      {"23:59:30", 0, VK_UP, false, "23:59:30", 1},     // past midnight is refused
      {"23:59:30", 0, VK_UP, true, "00:59:30", 1},      // or wraps
      {"23:59:59", 7, VK_UP, true, "00:00:00", 7},      // the last second of the day wraps to 0
      {"00:10:00", 0, VK_DOWN, true, "23:10:00", 1},
  };
  for (const Case& c : cases) {
    // One editor serves all the cases, so Circular and the value are set anew each time; a setting
    // left from the previous row would decide the result.
    e->GetProperties()->SetCircular(c.circular);
    e->SetEditValue(Variant::FromDate(StrToTime(c.start)));
    FocusAt(e, c.caret);
    Press(c.key);
    EXPECT_EQ(e->GetText(), AnsiString(c.text)) << c.start << " caret " << c.caret;
    EXPECT_EQ(e->GetSelectionStart(), c.selStart) << c.start << " caret " << c.caret;
    EXPECT_EQ(e->GetSelectionLength(), 1) << "the part's last digit is selected";
  }
}

TEST_F(TimeEditTest, SpinButtonsStepThePartUnderTheCaret) {
  TcxTimeEdit* e = AddEdit();
  Show();
  e->SetEditValue(Variant::FromDate(StrToTime("10:20:30")));
  FocusAt(e, 3);
  TcxCustomEditViewInfo* info = e->GetEditViewInfo();
  ASSERT_EQ(info->GetButtonCount(), 2);
  // Button bounds are in client coordinates while the simulated click takes screen coordinates,
  // hence the conversion.
  auto centre = [&](Integer button) {
    const TRect r = info->GetButton(button)->Bounds;
    return e->ClientToScreen(TPoint{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2});
  };
  // Index 1 is the button that counts up and index 0 the one that counts down.
  const TPoint up = centre(1);
  const TPoint down = centre(0);
  orv::headless::Click(up.X, up.Y);
  Run();
  EXPECT_EQ(e->GetText(), "10:21:30");
  // One second between clicks is longer than the platform's default double-click time of 500 ms,
  // so two clicks are not taken as one double click.
  orv::headless::AdvanceTime(1000);
  orv::headless::Click(down.X, down.Y);
  Run();
  EXPECT_EQ(e->GetText(), "10:20:30") << "the lower button steps down";
  orv::headless::AdvanceTime(1000);
  // A click into the hours moves the caret there: the buttons then step hours.
  const TPoint hours = e->ClientToScreen(TPoint{5, e->GetHeight() / 2});
  orv::headless::Click(hours.X, hours.Y);
  Run();
  orv::headless::Click(up.X, up.Y);
  Run();
  EXPECT_EQ(e->GetText(), "11:20:30");
}

TEST_F(TimeEditTest, ArrowsOnTheAmPmPartSwapIt) {
  orv::TLocaleScope english(orv::TLocaleProfile::EnglishUS);
  TcxTimeEdit* e = AddEdit();
  e->GetProperties()->SetUse24HourFormat(false);
  Show();
  for (int key : {VK_UP, VK_DOWN}) {
    // The time is set again for each key, so both start from PM. The caret goes to 9, the first
    // letter of the AM/PM text in "01:05:09 PM".
    e->SetTime(kTime130509);
    FocusAt(e, 9);
    Press(key);
    EXPECT_EQ(e->GetText(), "01:05:09 AM") << key;
    EXPECT_EQ(e->GetSelectionStart(), 9);
    EXPECT_EQ(e->GetSelectionLength(), 2) << "the new AM text is selected";
    // The same key pressed again brings PM back: both arrows swap the two texts and neither has a
    // direction of its own.
    Press(key);
    EXPECT_EQ(e->GetText(), "01:05:09 PM") << key;
  }
}

TEST_F(TimeEditTest, TypedDigitsKeepEachPartInRange) {
  TcxTimeEdit* e = AddEdit();
  Show();
  struct Case {
    const char* start;
    Integer caret;
    const char* typed;
    const char* text;
    Integer caretAfter;
  };
  // The caret moves past the digits written and over a separator. In the last row "1" keeps the
  // hour at 12 and leaves the caret at 1, then "5" makes it 15 and the caret lands on 3, behind
  // the colon.
  const Case cases[] = {
      {"00:00:00", 0, "5", "05:00:00", 3},   // above 2: the hour becomes 0 and 5
      {"09:00:00", 0, "2", "20:00:00", 1},   // 29 is no hour: 2 starts it, the second digit 0
      {"20:00:00", 1, "7", "07:00:00", 3},   // 27 is no hour: the first digit becomes 0
      {"10:00:00", 0, "0", "00:00:00", 1},   // 00 is an hour of the 24-hour clock
      {"12:00:00", 3, "7", "12:07:00", 6},   // minutes above 5 likewise
      {"12:34:56", 3, "6", "12:06:56", 6},
      {"12:34:56", 0, "1", "12:34:56", 1},   // in range: written as typed
      {"12:34:56", 0, "15", "15:34:56", 3},
  };
  for (const Case& c : cases) {
    e->SetEditValue(Variant::FromDate(StrToTime(c.start)));
    FocusAt(e, c.caret);
    Type(c.typed);
    EXPECT_EQ(e->GetText(), AnsiString(c.text)) << c.start << " + " << c.typed;
    EXPECT_EQ(e->GetSelectionStart(), c.caretAfter) << c.start << " + " << c.typed;
  }
}

TEST_F(TimeEditTest, TwelveHourFormRefusesZeroHourAndTakesAmPmLetters) {
  orv::TLocaleScope english(orv::TLocaleProfile::EnglishUS);
  TcxTimeEdit* e = AddEdit();
  e->GetProperties()->SetUse24HourFormat(false);
  Show();
  e->SetEditValue(Variant::FromDate(StrToTime("10:00:00 AM")));
  FocusAt(e, 0);
  Type("0");
  EXPECT_EQ(e->GetText(), "01:00:00 AM") << "0 in front of 10 gives 01";
  // The caret now stands at 1, so a second 0 would turn 01 into 00. The key is refused and the
  // caret stays where it was.
  Type("0");
  EXPECT_EQ(e->GetText(), "01:00:00 AM") << "00 is no hour of the 12-hour clock";
  EXPECT_EQ(e->GetSelectionStart(), 1);
  // Both letter cases are tried, each from a fresh AM value, since a PM left by the first pass
  // would hide a failure of the second.
  for (const char* letter : {"p", "P"}) {
    e->SetEditValue(Variant::FromDate(StrToTime("10:00:00 AM")));
    FocusAt(e, 9);
    Type(letter);
    EXPECT_EQ(e->GetText(), "10:00:00 PM") << letter;
    // 11 is the length of "10:00:00 PM", so the caret is at the end of the text.
    EXPECT_EQ(e->GetSelectionStart(), 11) << "the caret stands behind the PM text";
  }
  // A letter that belongs to neither AM nor PM changes nothing; the value is still the PM left by
  // the loop.
  Type("x");
  EXPECT_EQ(e->GetText(), "10:00:00 PM");

  // Deleting everything leaves the AM/PM text; the digits become zeros.
  e->SelectAll();
  Press(VK_DELETE);
  // The hour reads 00 here although typing 00 was refused above: emptied digits are filled with
  // zeros in the 12-hour form too.
  EXPECT_EQ(e->GetText(), "00:00:00 PM");
}

TEST_F(TimeEditTest, NewTimeKeepsTheDateOfTheValue) {
  TcxTimeEdit* e = AddEdit();
  Show();
  // A date-time holds the day in its whole part and the time in its fraction, so adding 10 / 24.0
  // means 10:00 on that day.
  const TDateTime day = EncodeDate(2000, 1, 2);
  e->SetEditValue(Variant::FromDate(day + 10 / 24.0));
  e->SetTime(0.75);
  Variant v;
  e->GetEditValue(v);
  EXPECT_DOUBLE_EQ(v.AsDouble(), day + 0.75);
  // Typing keeps the date too.
  FocusAt(e, 0);
  Type("08");
  // Return has the typed text accepted before the value is read back.
  Press(VK_RETURN);
  e->GetEditValue(v);
  // The text was 18:00:00 and "08" makes it 08:00:00. The terms 0.75 and 18 / 24.0 cancel out,
  // which leaves day + 8 / 24.0.
  EXPECT_DOUBLE_EQ(v.AsDouble(), day + 8 / 24.0 + 0.75 - 18 / 24.0);
  e->Clear();
  e->GetEditValue(v);
  EXPECT_DOUBLE_EQ(v.AsDouble(), day) << "clearing sets midnight of the same day";
}

TEST_F(TimeEditTest, TimeRoundTripsThroughADatasetField) {
  Owned<TComponent> root(new TComponent(nullptr));
  auto* data = new TRxMemoryData(root.get());
  // The field is defined before Open, because the open dataset takes its columns from the
  // definitions.
  data->GetFieldDefs().Add("START", ftTime);
  data->Open();
  data->Append();
  TField* field = data->FieldByName("START");
  field->SetValue(Variant::FromDate(StrToTime("07:45:00")));
  data->Post();

  // Time fields get a time editor by default.
  TcxEditRepositoryItem* item = FieldTypeEditorRegistry()->ItemForField(field);
  // A fatal check, because the next line dereferences the item.
  ASSERT_NE(item, nullptr);
  EXPECT_TRUE(item->GetProperties()->InheritsFrom(TcxTimeEditProperties::StaticClass()));

  TcxTimeEdit* e = AddEdit();
  Show();
  e->SetEditValue(field->GetValue());
  EXPECT_EQ(e->GetText(), "07:45:00");
  FocusAt(e, 3);
  Press(VK_UP);
  Press(VK_RETURN);
  // The record was posted above, so the dataset must be put into edit state again before the field
  // accepts a value.
  data->Edit();
  Variant v;
  e->GetEditValue(v);
  field->SetValue(v);
  data->Post();
  EXPECT_EQ(FormatDateTime("hh:nn:ss", field->GetAsDateTime()), "07:46:00");
}

// A time editor read from a form description keeps the value written in it, also when its
// unfocused text is not a time of the editing layout (a date shown with the time, or the locale's
// long time such as 6:00:00).
TEST_F(TimeEditTest, AValueReadFromADescriptionKeepsItsTime) {
  struct Case {
    const char* properties;
    const char* value;
    Double expected;
    // A string object, not a literal, because some expected texts are made at run time with the
    // locale's own date and time formats.
    AnsiString text;
  };
  const TDateTime day = EncodeDate(2000, 1, 2);
  // 36527 is the day number of 2 January 2000, so 36527.75 is 18:00 and 36527.25 is 06:00 on that
  // day.
  const Case cases[] = {
      {"", "0.75", 0.75, "18:00:00"},
      {"    Properties.ShowDate = True\n", "36527.75", day + 0.75, DateTimeToStr(day + 0.75)},
      {"    Properties.UseTimeFormatWhenUnfocused = False\n", "0.25", 0.25, TimeToStr(0.25)},
      {"    Properties.TimeFormat = tfHourMin\n    Properties.ShowDate = True\n", "36527.25", day + 0.25,
       DateTimeToStr(day + 0.25)},
  };
  for (const Case& c : cases) {
    // A new form for each case, since every description creates a component named Time1.
    Owned<TForm> form(new TForm(nullptr));
    orv::ReadComponentFromText(form.get(), std::string("object TimeForm: TForm\n"
                                                       "  object Time1: TcxTimeEdit\n") +
                                               c.properties + "    EditValue = " + c.value +
                                               "\n"
                                               "  end\n"
                                               "end\n");
    auto* e = dynamic_cast<TcxTimeEdit*>(form->FindComponent("Time1"));
    ASSERT_NE(e, nullptr);
    EXPECT_DOUBLE_EQ(e->GetEditValueProperty().AsDouble(), c.expected) << c.properties << c.value;
    EXPECT_EQ(e->GetText(), c.text) << c.properties << c.value;
  }
}

TEST_F(TimeEditTest, GoldenLayouts) {
  orv::TLocaleScope english(orv::TLocaleProfile::EnglishUS);
  Form->SetBounds(100, 100, 230, 64);
  const TcxTimeEditTimeFormat formats[3] = {tfHourMinSec, tfHourMin, tfHour};
  // The grid has a column for each clock and a row for each layout: i % 2 picks the 24-hour or
  // 12-hour form and i / 2 the format. The columns start at x 4 and 118, so editors 108 wide leave
  // 6 pixels between them.
  for (int i = 0; i < 6; ++i) {
    TcxTimeEdit* e = AddEdit(4 + (i % 2) * 114, 4 + (i / 2) * 20);
    e->SetWidth(108);
    e->GetProperties()->SetTimeFormat(formats[i / 2]);
    e->GetProperties()->SetUse24HourFormat(i % 2 == 0);
    e->SetTime(kTime130509);
  }
  Show();
  ExpectGolden(Form.get(), "timeedit-layouts");
}

