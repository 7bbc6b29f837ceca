/*
 * Checks that form descriptions written as text are read into a tree of objects and printed back
 * without loss. One constant sample is parsed and inspected value by value, then printed and
 * parsed again. The remaining tests build their own input: a string of all 256 byte values,
 * nesting beyond the limit, malformed text with its exact error message, and text that continues
 * after the first description. The tests share nothing but the sample, so their order does not
 * matter.
 */
#include "platform/forms/FormText.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>

#include "platform/runtime/AnsiString.h"

using namespace orv;

namespace {

const char* const kSample = R"(object FMain: TFMain
  Caption = 'Орване'
  Width = 660
  Ratio = -1.5
  Big = 1e+20
  Mask = $FF
  Negative = -$10
  Visible = True
  Anchors = [akLeft, akTop]
  Empty = []
  Font.Name = 'MS Sans Serif'
  Text = 'It''s ' + 'two'#13#10'lines'
  Items.Strings = (
    '*'
    'Москва')
  Data = {
    00FF7A
    10}
  FieldDefs = <
    item
      Name = 'ID'
      DataType = ftInteger
    end
    item [3]
      Size = 25
    end>
  NoItems = <>
  object dsOrvane: TDataSource
    DataSet = DM.tblOrvane
  end
  inherited Panel: TPanel [2]
    object Button: TButton
    end
  end
end
)";

TEST(FormText, ParsesEveryKindOfValue) {
  const FormObject root = ParseFormText(kSample);
  EXPECT_EQ(root.Name, "FMain");
  EXPECT_EQ(root.ClassName, "TFMain");
  ASSERT_EQ(root.Properties.size(), 15u);
  const auto& p = root.Properties;
  EXPECT_EQ(p[0].Value.Kind, FormValueKind::String);
  // The source is UTF-8 but the tree holds Windows-1251, so these six letters are six bytes, not
  // twelve.
  EXPECT_EQ(p[0].Value.Text, AnsiString("Орване"_a));
  EXPECT_EQ(p[0].Line, 2);
  EXPECT_EQ(p[1].Value.IntValue, 660);
  EXPECT_EQ(p[2].Value.Kind, FormValueKind::Float);
  EXPECT_EQ(p[2].Value.FloatValue, -1.5);
  EXPECT_EQ(p[3].Value.FloatValue, 1e20);
  EXPECT_EQ(p[4].Value.IntValue, 255);
  EXPECT_EQ(p[5].Value.IntValue, -16);
  EXPECT_TRUE(p[6].Value.IsIdent("true"));
  EXPECT_EQ(p[7].Value.Names, (std::vector<AnsiString>{"akLeft", "akTop"}));
  EXPECT_TRUE(p[8].Value.Names.empty());
  EXPECT_EQ(p[9].Name, "Font.Name");
  // The doubled quote yields one quote, "+" joins the pieces and #13#10 adds two control
  // characters, all in one string.
  EXPECT_EQ(p[10].Value.Text, "It's two\r\nlines");
  ASSERT_EQ(p[11].Value.Values.size(), 2u);
  EXPECT_EQ(p[11].Value.Values[1].Text, AnsiString("Москва"_a));
  // The explicit length is needed because the first byte is zero and would end a plain C string at
  // once. The digits 00FF7A and 10 stand on two lines and join into four bytes.
  EXPECT_EQ(p[12].Value.Text, std::string("\x00\xFF\x7A\x10", 4));
  ASSERT_EQ(p[13].Value.Items.size(), 2u);
  EXPECT_EQ(p[13].Value.Items[0].Properties[1].Value.Text, "ftInteger");
  EXPECT_EQ(p[13].Value.Items[1].Index, 3);
  EXPECT_TRUE(p[14].Value.Items.empty());
  ASSERT_EQ(root.Children.size(), 2u);
  EXPECT_EQ(root.Children[0].Properties[0].Value.Text, "DM.tblOrvane");
  EXPECT_EQ(root.Children[1].Kind, FormObjectKind::Inherited);
  EXPECT_EQ(root.Children[1].ChildPos, 2);
  EXPECT_EQ(root.Children[1].Children[0].ClassName, "TButton");
}

TEST(FormText, PrintedTextParsesToTheSameTree) {
  const FormObject first = ParseFormText(kSample);
  const std::string printed = PrintFormText(first);
  const FormObject second = ParseFormText(printed);
  // The trees are compared through their printed form, so a value that changed on the second
  // reading shows up as different text.
  EXPECT_EQ(PrintFormText(second), printed);
  // Printable Cyrillic stays readable; control characters become codes.
  EXPECT_NE(printed.find("Caption = 'Орване'"), std::string::npos);
  EXPECT_NE(printed.find("'It''s two'#13#10'lines'"), std::string::npos);
  EXPECT_NE(printed.find("Ratio = -1.5\n"), std::string::npos);
}

TEST(FormText, EveryByteOfAStringSurvivesPrinting) {
  AnsiString all;
  // The counter is an int because an 8-bit one would wrap before reaching 256 and the loop would
  // not end.
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  FormObject obj;
  obj.ClassName = "TX";
  obj.Properties.push_back({"S", FormValue::Str(all), 0});
  obj.Properties.push_back({"F", FormValue::Float(0.1), 0});
  obj.Properties.push_back({"G", FormValue::Float(3), 0});
  const FormObject back = ParseFormText(PrintFormText(obj));
  EXPECT_EQ(back.Properties[0].Value.Text, all);
  // 0.1 has no exact binary form, so exact equality holds only if enough digits are printed to
  // restore the same double.
  EXPECT_EQ(back.Properties[1].Value.FloatValue, 0.1);
  // A whole float has to keep its kind: printed as a bare 3 it would look like an integer, as 660
  // does in the sample.
  EXPECT_EQ(back.Properties[2].Value.Kind, FormValueKind::Float);
}

TEST(FormText, NestingIsBoundedAndRefusedWithItsLine) {
  // Lists, collections and objects nested ten thousand deep: a read error, not a stack overflow.
  const auto repeat = [](const std::string& piece, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) text += piece;
    return text;
  };
  const std::string deep[] = {
      "object A: TA\n  X = " + repeat("(", 10000) + "\nend",
      "object A: TA\n  X = " + repeat("<item X = ", 10000) + "\nend",
      repeat("object A: TA\n", 10000) + "end",
      "object A: TA\n  X = " + repeat("(<item X = ", 5000) + "\nend",
  };
  const char* lines[] = {"Line 2", "Line 2", "Line 257", "Line 2"};
  for (std::size_t i = 0; i < std::size(deep); ++i) {
    try {
      ParseFormText(deep[i]);
      ADD_FAILURE() << "no error for case " << i;
    } catch (const EParserError& e) {
      EXPECT_EQ(e.GetMessage(), std::string(lines[i]) + ": nesting deeper than 256 levels") << i;
    }
  }
  // Nesting within the bound reads, whatever the kinds.
  const FormObject lists = ParseFormText("object A: TA\n  X = " + repeat("(", 200) + repeat(")", 200) + "\nend");
  // The object and its 200 lists make 201 levels, which is below the limit of 256.
  EXPECT_EQ(lists.Properties[0].Value.Kind, FormValueKind::List);
  const FormObject objects = ParseFormText(repeat("object A: TA\n", 200) + repeat("end\n", 200));
  EXPECT_EQ(objects.Children.size(), 1u);
}

TEST(FormText, MalformedTextNamesTheLine) {
  struct Case {
    const char* Text;
    const char* Message;
  };
  const Case cases[] = {
      {"", "Line 1: \"object\" expected"},
      {"object A: TA\n  X = \nend", "Line 3: value expected"},
      {"object A: TA\n  X = 'open\nend", "Line 2: unterminated string"},
      {"object A: TA\n  X = 'ok' +\nend", "Line 3: string expected after \"+\""},
      {"object A: TA\n  X = {0F1}\nend", "Line 2: odd number of hexadecimal digits in binary data"},
      {"object A: TA\n  X = {0G}\nend", "Line 2: hexadecimal digit expected in binary data"},
      {"object A: TA\n  X = 99999999999999999999\nend", "Line 2: integer out of range"},
      {"object A: TA\n  X = [a b]\nend", "Line 2: \",\" expected"},
      {"object A: TA\n  X = <\n  thing\n  >\nend", "Line 3: \"item\" or \">\" expected"},
      {"object A: TA\n  X = 'Ω'\nend", "Line 2: character U+03A9 is not in Windows-1251"},
      {"object A: TA\n  X = #1114112\nend", "Line 2: character code out of range"},
      {"object A: TA\nend\nend", "Line 3: text after the end of the description"},
      {"object A: TA\n  object B: TB\n  end\n  X = 1\nend", "Line 4: \"end\" expected"},
      {"object A: TA\n  X = 1", "Line 2: \"end\" expected"},
      {"object A: TA\n  X = 12abc\nend", "Line 2: bad number"},
      {"object A: TA\n  X. = 1\nend", "Line 2: bad name X."},
      {"object A: TA\n  X = ?\nend", "Line 2: unexpected character \"?\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Text);
    try {
      ParseFormText(c.Text);
      // This records a failure without leaving the loop, so the remaining cases still run.
      ADD_FAILURE() << "no error";
    } catch (const EParserError& e) {
      EXPECT_EQ(e.GetMessage(), c.Message);
    }
  }
}

// The first description of a text ends with its own last "end": the "end"s of its children and
// collection items do not end it, and what follows it (another description, bytes that are no
// text at all) is never read.
TEST(FormText, TheFirstDescriptionEndsWithItsOwnLastEnd) {
  const std::string description =
      "object A: TA\n  X = <\n    item\n      Y = 1\n    end>\n  object B: TB\n  end\nend";
  for (const std::string& after : {std::string(), std::string("\nobject C: TC\nend\n"),
                                   std::string("\n\x01?\xFF{'", 6)}) {
    SCOPED_TRACE(after);
    std::size_t length = 0;
    const FormObject object = ParseFirstFormText(description + after, length);
    // The length stops right after the final "end" and leaves out the line break that follows. The
    // last suffix has an unclosed brace and quote, which would raise an error if they were read.
    EXPECT_EQ(length, description.size());
    EXPECT_EQ(object.Children.size(), 1u);
    ASSERT_EQ(object.Properties.size(), 1u);
    EXPECT_EQ(object.Properties[0].Value.Items.size(), 1u);
  }
  std::size_t length = 0;
  // Text that runs out before its own "end" is an error, not a shorter description.
  EXPECT_THROW(ParseFirstFormText("object A: TA\n  X = 1", length), EParserError);
}

}  // namespace
