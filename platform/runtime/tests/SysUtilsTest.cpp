/*
 * Pins down the exact text and numbers produced by integer, real, date-free pattern and currency
 * conversions, along with the string and file name helpers. Most tests run a table of input and
 * expected output through one function, naming the failing case in the message. Locale matters
 * throughout: with no TLocaleScope the Russian separators apply, while a test that declares one
 * gets English separators until the scope ends. Conversions report failure in different ways, by
 * exception, by a returned flag or by an error position, and the tests also check what happens to
 * the output variable then.
 */
#include "platform/runtime/SysUtils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/runtime/AnsiString.h"
#include "platform/runtime/Exceptions.h"
#include "platform/runtime/Locale.h"

namespace {

using orv::TLocaleProfile;
using orv::TLocaleScope;

TEST(SysUtils, IntegersToAndFromText) {
  // Written as a subtraction because 2147483648 does not fit an int; a plain -2147483648 would
  // have a wider type.
  EXPECT_EQ(IntToStr(-2147483647 - 1), "-2147483648");
  EXPECT_EQ(IntToStr(Int64(1) << 40), "1099511627776");
  EXPECT_EQ(IntToHex(255, 4), "00FF");
  // The width is a minimum only: -1 is extended to 64 bits and prints all 16 digits.
  EXPECT_EQ(IntToHex(-1, 2), "FFFFFFFFFFFFFFFF");

  // Blanks are allowed before a number but not after it. Hexadecimal text may fill all 32 bits, so
  // $FFFFFFFF reads as -1, while decimal text must fit the signed range and 2147483648 fails.
  const struct {
    const char* Text;
    bool Ok;
    Integer Value;
  } cases[] = {
      {"12", true, 12},     {" 12", true, 12},        {"-5", true, -5},       {"+7", true, 7},
      {"$FF", true, 255},   {"0x10", true, 16},       {"-2147483648", true, -2147483647 - 1},
      {"2147483647", true, 2147483647},               {"$FFFFFFFF", true, -1},
      {"2147483648", false, 0}, {"12 ", false, 0},    {"1.5", false, 0},      {"", false, 0},
      {" ", false, 0},      {"-", false, 0},          {"12a", false, 0},      {"55с"_a.c_str(), false, 0},
      {"$", false, 0},      {"1e3", false, 0},
  };
  for (const auto& c : cases) {
    // 99 is a marker: a failed TryStrToInt must leave the variable as it was.
    Integer v = 99;
    EXPECT_EQ(TryStrToInt(c.Text, v), c.Ok) << c.Text;
    if (c.Ok) {
      EXPECT_EQ(v, c.Value) << c.Text;
      EXPECT_EQ(StrToInt(c.Text), c.Value);
    } else {
      EXPECT_EQ(v, 99) << c.Text;
      EXPECT_THROW(StrToInt(c.Text), EConvertError) << c.Text;
      EXPECT_EQ(StrToIntDef(c.Text, -3), -3);
    }
  }
  try {
    StrToInt("12x");
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.GetMessage(), "'12x' is not a valid integer value");
  }
  // The negative limit is one larger in size than the positive one, so the same digits are valid
  // with a minus and overflow without it.
  EXPECT_EQ(StrToInt64("-9223372036854775808"), std::numeric_limits<Int64>::min());
  EXPECT_THROW(StrToInt64("9223372036854775808"), EConvertError);
}

TEST(SysUtils, ValReadsNumbersWithThePlatformRules) {
  // Code is 0 on success, otherwise the 1-based position where reading failed. In "12.50   " that
  // is 6, the first trailing blank; three blanks alone give 4, one past the end.
  const struct {
    const char* Text;
    double Value;
    Integer Code;
  } reals[] = {
      {"   12.50", 12.5, 0}, {"12.50   ", 0, 6}, {"-.5", -0.5, 0}, {"1.", 1, 0},     {"1e3", 1000, 0},
      {"2.5E-2", 0.025, 0}, {"abc", 0, 1},      {"", 0, 1},        {"   ", 0, 4},    {"12,5", 0, 3},
      {"1e", 0, 3},         {"+", 0, 2},        {"0", 0, 0},       {"-0012", -12, 0},
  };
  for (const auto& c : reals) {
    // Both variables start with values no case expects, which shows that Val writes them every
    // time. On failure the number becomes 0, unlike TryStrToInt, which leaves it alone.
    double v = 77;
    Integer code = -1;
    Val(c.Text, v, code);
    EXPECT_EQ(code, c.Code) << '"' << c.Text << '"';
    EXPECT_EQ(v, c.Value) << '"' << c.Text << '"';
  }
  Integer i = 5, code = -1;
  Val("  -42", i, code);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(i, -42);
  Val("4x", i, code);
  EXPECT_EQ(code, 2);
  // The valid prefix 4 is not kept; any error gives 0.
  EXPECT_EQ(i, 0);
  Val("99999999999", i, code);
  // Nine nines still fit 32 bits and the tenth does not, so the error position is 10.
  EXPECT_EQ(code, 10);  // the digit that overflows
}

TEST(SysUtils, StrWritesFixedPointRightAligned) {
  // Width only pads and never cuts: 12.5 with width 1 and three decimals is still "12.500". Halves
  // round away from zero, a result that rounds to zero loses its minus, and large values are
  // written out in full without an exponent.
  const struct {
    double Value;
    int Width, Decimals;
    const char* Expected;
  } cases[] = {
      {3.14159, 8, 2, "    3.14"}, {12.5, 1, 3, "12.500"}, {-0.5, 0, 0, "-1"}, {0.125, 6, 2, "  0.13"},
      {-0.001, 6, 2, "  0.00"},     {55.75, 10, 4, "   55.7500"}, {1e20, 5, 1, "100000000000000000000.0"},
  };
  for (const auto& c : cases) EXPECT_EQ(Str(c.Value, c.Width, c.Decimals), c.Expected) << c.Value;
  EXPECT_EQ(Str(Int64(-12), 5), "  -12");
}

TEST(SysUtils, FloatToStrUsesFifteenSignificantDigits) {
  // Fixes "." as the decimal separator; the default locale would write a comma.
  TLocaleScope english(TLocaleProfile::EnglishUS);
  // Fifteen digits hide the binary error in 0.1 + 0.2. Plain notation ends where the whole part
  // needs a sixteenth digit, so 1e15 takes an exponent, and on the small side 0.0001 stays plain
  // while 0.00001 does not.
  const struct {
    double Value;
    const char* Expected;
  } cases[] = {
      {0, "0"},
      {1.5, "1.5"},
      {-2.5, "-2.5"},
      {100, "100"},
      {0.1 + 0.2, "0.3"},
      {1.0 / 3, "0.333333333333333"},
      {2.0 / 3, "0.666666666666667"},
      {123456789012345.0, "123456789012345"},
      {1e15, "1E15"},
      {1234567890123456.0, "1.23456789012346E15"},
      {0.0001, "0.0001"},
      {0.00001, "1E-5"},
      {-1.25e-7, "-1.25E-7"},
      {55.7, "55.7"},
      {std::numeric_limits<double>::quiet_NaN(), "NAN"},
      {-std::numeric_limits<double>::infinity(), "-INF"},
  };
  for (const auto& c : cases) EXPECT_EQ(FloatToStr(c.Value), c.Expected) << c.Expected;
}

TEST(SysUtils, FloatToStrFFormats) {
  TLocaleScope english(TLocaleProfile::EnglishUS);
  // Precision counts significant digits. Digits means decimals for ffFixed, ffNumber and
  // ffCurrency, but the least number of exponent digits for ffExponent and ffGeneral: 1234.5678
  // with precision 3 gives 1.23E3 for 0 and 1.23E03 for 2. A whole part longer than the precision
  // switches even ffFixed to an exponent. Rounding may carry into a new digit, as 9.999 becomes
  // 10.00.
  const struct {
    double Value;
    TFloatFormat Format;
    int Precision, Digits;
    const char* Expected;
  } cases[] = {
      {1234.5678, ffFixed, 15, 2, "1234.57"},
      {1234.5678, ffNumber, 15, 2, "1,234.57"},
      {-1234567.5, ffNumber, 15, 0, "-1,234,568"},
      {1234.5, ffExponent, 4, 2, "1.235E+03"},
      {-0.000123, ffExponent, 3, 0, "-1.23E-4"},
      {1234.5678, ffGeneral, 5, 0, "1234.6"},
      {1234.5678, ffGeneral, 3, 0, "1.23E3"},
      {1234.5678, ffGeneral, 3, 2, "1.23E03"},
      {0.125, ffFixed, 15, 2, "0.13"},   // halves away from zero on the decimal digits
      {2.675, ffFixed, 15, 2, "2.67"},   // the double lies below 2.675
      {-0.001, ffFixed, 15, 2, "0.00"},  // no sign on a zero
      {123456789.123, ffFixed, 6, 2, "1.23457E8"},  // more whole digits than the precision
      {1e20, ffFixed, 15, 2, "1E20"},
      {1234.5, ffCurrency, 15, 2, "$1,234.50"},
      {-1234.5, ffCurrency, 15, 2, "($1,234.50)"},
      {9.999, ffFixed, 15, 2, "10.00"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FloatToStrF(c.Value, c.Format, c.Precision, c.Digits), c.Expected) << c.Expected;
}

TEST(SysUtils, NumbersBeyondTheDoubleRange) {
  // Too large is no number; too small reads as zero.
  for (const char* text : {"1e999", "-1e999", "0,5e309", "123456789e301"})
    EXPECT_THROW(StrToFloat(text), EConvertError) << text;
  // The value decides, not the exponent alone: 1,7e308 fits, while 0,5e309 above is 5e308 and does
  // not.
  EXPECT_EQ(StrToFloat("1,7e308"), 1.7e308);
  EXPECT_EQ(StrToFloat("1e-999"), 0);
  EXPECT_EQ(StrToFloat("-0,001e-330"), 0);
  // Zero digits stay zero whatever the exponent, so this is not an overflow.
  EXPECT_EQ(StrToFloat("0,000e999"), 0);
}

TEST(SysUtils, RussianSeparatorsInNumbers) {
  EXPECT_EQ(FloatToStr(55.75), "55,75");
  // The literal is split because a hex escape takes every hex digit after it; unsplit, "\xA0234"
  // would be read as one oversized character. The byte A0 is the non-breaking space between
  // groups.
  EXPECT_EQ(FloatToStrF(1234567.891, ffNumber, 15, 2), "1\xA0" "234\xA0" "567,89");
  // Here the same space is written as a Unicode escape, and _a turns it into that byte. The
  // Russian form puts the currency sign last and uses a minus, where the English one uses
  // brackets.
  EXPECT_EQ(FloatToStrF(-1234.5, ffCurrency, 15, 2), "-1\u00A0" "234,50 р."_a);
  EXPECT_EQ(FormatFloat("0.00", 3.14159), "3,14");
  EXPECT_EQ(Format("%.2f", {3.14159}), "3,14");
  EXPECT_EQ(StrToFloat("1,5"), 1.5);
  // Surrounding blanks are accepted on both sides, whereas StrToInt rejects a trailing one.
  EXPECT_EQ(StrToFloat(" -2,5e3 "), -2500);
  EXPECT_THROW(StrToFloat("1.5"), EConvertError);
  // Group separators are written but never read back, so the output of ffNumber cannot always be
  // parsed again.
  EXPECT_THROW(StrToFloat("1\xA0" "000"), EConvertError);
  // Val keeps its '.' whatever the locale.
  double v = 0;
  Integer code = 0;
  Val("1.5", v, code);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(v, 1.5);
}

TEST(SysUtils, FormatFloatPatterns) {
  TLocaleScope english(TLocaleProfile::EnglishUS);
  // "0" always shows a digit and "#" only a needed one. Sections split by ";" serve positive,
  // negative and zero values, and the zero section is chosen after rounding: 0.04 under 0.0 rounds
  // to nothing and takes the third. Surplus whole digits go before the first placeholder while
  // literals keep their place, so 1234 under 0-00 gives 12-34.
  const struct {
    const char* Format;
    double Value;
    const char* Expected;
  } cases[] = {
      {"0.00", 3.14159, "3.14"},
      {"#,##0.00", 1234567.891, "1,234,567.89"},
      {"#,##0", 999.5, "1,000"},
      {"#.##", 0.5, ".5"},
      {"0.##", 1, "1"},
      {"0.0#", 1.5, "1.5"},
      {"000", 7, "007"},
      {"#", 0, ""},
      {"0", 2.5, "3"},
      {"0", -0.4, "0"},
      {"00.0", -1.25, "-01.3"},
      {"0.00;(0.00)", -3.5, "(3.50)"},
      {"0.00;(0.00)", 3.5, "3.50"},
      {"0.0;-0.0;'nothing'", 0.04, "nothing"},
      {"0.0;;'zero'", -0.01, "zero"},
      {"0.00E+00", 1234, "1.23E+03"},
      {"0.###E-0", 0.000123, "1.23E-4"},
      {"00.0e+0", 1234, "12.3e+2"},
      {"\"$\"#,##0", 1234, "$1,234"},
      {"0 'pcs'", 12, "12 pcs"},
      {"", 1.5, "1.5"},
      {"0-00", 1234, "12-34"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatFloat(c.Format, c.Value), c.Expected) << c.Format << " " << c.Value;
}

// A 64-bit integer is formatted with its own digits: past 2^53 a double would give a neighbour.
// Within a double's range the patterns give what FormatFloat gives for the same number.
TEST(SysUtils, FormatIntegerKeepsEveryDigitOfA64BitInteger) {
  TLocaleScope english(TLocaleProfile::EnglishUS);
  constexpr Int64 kMax = std::numeric_limits<Int64>::max();
  constexpr Int64 kMin = std::numeric_limits<Int64>::min();
  // 9007199254740993 is 2^53 + 1, the first whole number a double cannot hold. The magnitude of
  // kMin does not fit Int64, so it cannot simply be negated there. In the exponent case 9.995
  // rounds up to 10.00, which must become 1.00 with the exponent raised from 17 to 18.
  const struct {
    const char* Format;
    Int64 Value;
    const char* Expected;
  } cases[] = {
      {"0", 9007199254740993LL, "9007199254740993"},
      {"#,##0", 9007199254740995LL, "9,007,199,254,740,995"},
      {"0.00", -9007199254740993LL, "-9007199254740993.00"},
      {"0", kMax, "9223372036854775807"},
      {"0", kMin, "-9223372036854775808"},
      {"0;(0)", kMin, "(9223372036854775808)"},
      {"0.00E+00", 9007199254740993LL, "9.01E+15"},
      {"0.00E+00", kMax, "9.22E+18"},
      {"0.00E+00", 999500000000000000LL, "1.00E+18"},
      {"", -42, "-42"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatInteger(c.Format, c.Value), c.Expected) << c.Format << " " << c.Value;
  // Cross-checks against FormatFloat with small values that a double holds exactly, so any
  // difference comes from the formatting. Zero and the negatives reach the sections for those
  // signs.
  for (const char* format : {"0.00", "#,##0", "#.##", "000", "#", "0.00;(0.00)", "0.0;-0.0;'nothing'", "0.0;;'zero'",
                             "0.00E+00", "00.0e+0", "0 'pcs'", "0-00", ""})
    for (Int64 value : {Int64(0), Int64(7), Int64(-3), Int64(999), Int64(1234), Int64(-1234567)})
      EXPECT_EQ(FormatInteger(format, value), FormatFloat(format, Double(value))) << format << " " << value;
}

TEST(SysUtils, FormatPadsByBytesAndChecksItsArguments) {
  TLocaleScope english(TLocaleProfile::EnglishUS);
  EXPECT_EQ(Format("%s: %d", {"a", 5}), "a: 5");
  // Six letters take six bytes, leaving four blanks of the ten; "-" puts the padding on the right.
  EXPECT_EQ(Format("%-10s|", {"Москва"_a}), "Москва    |"_a);
  EXPECT_EQ(Format("%10s|", {AnsiString("Ёж"_a)}), "        Ёж|"_a);
  // For whole numbers the precision is a minimum digit count, filled with zeros, so 7 becomes 007.
  EXPECT_EQ(Format("%5d|%-5d|%.3d", {42, 42, 7}), "   42|42   |007");
  EXPECT_EQ(Format("%x %.4X", {255, 255}), "FF 00FF");
  // An explicit index also moves the running one: after 0: the plain %s takes argument 1, which is
  // "b" again.
  EXPECT_EQ(Format("%1:s %0:s %s", {"a", "b"}), "b a b");
  // Each "*" takes an argument of its own before the value: 5 is the width for 42, and 1 the
  // number of decimals for 2.25.
  EXPECT_EQ(Format("%*d|%.*f", {5, 42, 1, 2.25}), "   42|2.3");
  // For strings the precision cuts instead of padding.
  EXPECT_EQ(Format("%.3s%%", {"abcdef"}), "abc%");
  EXPECT_EQ(Format("%s%%", {'x'}), "x%");
  EXPECT_EQ(Format("%d", {Int64(1) << 40}), "1099511627776");
  EXPECT_EQ(Format("%n", {1234.5}), "1,234.50");
  EXPECT_EQ(Format("%e", {1234.5}), "1.23450000000000E+003");
  EXPECT_EQ(Format("%g", {0.5}), "0.5");
  EXPECT_EQ(Format("%m", {-3.0}), "($3.00)");
  // Whole and real arguments are not converted into each other: %d refuses 1.5 and %f refuses a
  // whole 1. The lines below cover a missing argument, a lone percent sign and an unknown letter.
  EXPECT_THROW(Format("%d", {1.5}), EConvertError);
  EXPECT_THROW(Format("%f", {1}), EConvertError);
  EXPECT_THROW(Format("%s %s", {"a"}), EConvertError);
  EXPECT_THROW(Format("%", {}), EConvertError);
  EXPECT_THROW(Format("%q", {1}), EConvertError);
}

TEST(SysUtils, StringHelpers) {
  // Tabs and line ends are stripped like blanks; those inside the text stay.
  EXPECT_EQ(Trim(" \t a b \r\n"), "a b");
  EXPECT_EQ(TrimLeft("  a "), "a ");
  EXPECT_EQ(TrimRight("  a "), "  a");
  EXPECT_EQ(Trim("    "), "");
  // Only Latin letters change case here; Cyrillic ones pass through untouched.
  EXPECT_EQ(UpperCase("abc ёж"_a), "ABC ёж"_a);
  EXPECT_EQ(LowerCase("ABC ЁЖ"_a), "abc ЁЖ"_a);
  EXPECT_EQ(CompareText("abc", "ABD"), -1);
  EXPECT_TRUE(SameText("Orvane.DBF", "ORVANE.dbf"));
  // Positions count from 1, so 0 can mean not found. An empty search string is also never found.
  EXPECT_EQ(Pos("ск"_a, "Москва"_a), 3);
  EXPECT_EQ(Pos("x", "Москва"_a), 0);
  EXPECT_EQ(Pos("", "abc"), 0);
  EXPECT_EQ(Copy("Москва"_a, 2, 3), "оск"_a);
  // A start of 0 acts as 1 without shortening the count, and a count past the end is cut to what
  // is there.
  EXPECT_EQ(Copy("abc", 0, 2), "ab");
  EXPECT_EQ(Copy("abc", 3, 10), "c");
  EXPECT_EQ(Copy("abc", 4, 1), "");
  EXPECT_EQ(QuotedStr("it's"), "'it''s'");
  EXPECT_EQ(BoolToStr(true), "-1");
  EXPECT_EQ(BoolToStr(false, true), "False");
}

TEST(SysUtils, FileNames) {
  // The name is split after the last "\", "/" or ":", so path and file joined give back the input.
  // The extension runs from the last dot of the file part only; the dot in "dir.d\file" belongs to
  // the folder.
  const struct {
    const char* Name;
    const char* Path;
    const char* File;
    const char* Ext;
  } cases[] = {
      {"C:\\Prog\\DB\\Orvane.DBF", "C:\\Prog\\DB\\", "Orvane.DBF", ".DBF"},
      {"/home/u/DB/ORVANE.DBF", "/home/u/DB/", "ORVANE.DBF", ".DBF"},
      {"C:file.txt", "C:", "file.txt", ".txt"},
      {"dir.d\\file", "dir.d\\", "file", ""},
      {"archive.tar.gz", "", "archive.tar.gz", ".gz"},
      {"", "", "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ExtractFilePath(c.Name), c.Path) << c.Name;
    EXPECT_EQ(ExtractFileName(c.Name), c.File) << c.Name;
    EXPECT_EQ(ExtractFileExt(c.Name), c.Ext) << c.Name;
  }
  EXPECT_EQ(ChangeFileExt("DB\\ORVANE.DBF", ".DBT"), "DB\\ORVANE.DBT");
  // With no extension to replace, the new one is appended, and the dot in the folder name is left
  // alone.
  EXPECT_EQ(ChangeFileExt("dir.d\\file", ".txt"), "dir.d\\file.txt");
  EXPECT_EQ(ChangeFileExt("Орване.txt"_a, ""), "Орване"_a);
  EXPECT_EQ(IncludeTrailingPathDelimiter("C:\\a"), "C:\\a\\");
  EXPECT_EQ(IncludeTrailingPathDelimiter("/a/"), "/a/");
  EXPECT_EQ(ExcludeTrailingPathDelimiter("/a/"), "/a");
}

TEST(SysUtils, CurrencyKeepsFourDecimals) {
  TLocaleScope english(TLocaleProfile::EnglishUS);
  // Scaled counts ten-thousandths: 1.23456 is 12345.6 of them and rounds to 12346.
  EXPECT_EQ(Currency::FromDouble(1.23456).Scaled, 12346);
  EXPECT_EQ(Currency::FromDouble(0.00005).Scaled, 0);  // banker's: the half goes to even
  EXPECT_EQ(CurrToStr(Currency{-12345}), "-1.2345");
  // Trailing zeros are dropped: the stored decimals are 7580 and the text ends in .758.
  EXPECT_EQ(CurrToStr(Currency{922337203685477580}), "92233720368547.758");
  // The whole part is 0 and carries no sign, so the minus has to come from the full value.
  EXPECT_EQ(CurrToStr(Currency{-5}), "-0.0005");
  EXPECT_EQ(CurrToStr(Currency{std::numeric_limits<Int64>::min()}), "-922337203685477.5808");
}

}  // namespace
