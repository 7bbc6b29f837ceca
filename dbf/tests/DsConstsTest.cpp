#include "dbf/DsConsts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "dbf/DsDbApi.h"
#include "dbf/DsDbUtils.h"
#include "platform/runtime/Exceptions.h"

namespace {

// A BCD value from its digits as a text ("12345"), the count of them after the point and the sign.
TDsBcd Bcd(const std::string& digits, int places, bool negative = false) {
  TDsBcd bcd;
  bcd.Precision = Byte(digits.size());
  bcd.SignSpecialPlaces = Byte(places | (negative ? 0x80 : 0));
  for (std::size_t i = 0; i < digits.size(); ++i)
    bcd.Fraction[i / 2] |= Byte((digits[i] - '0') << (i % 2 == 0 ? 4 : 0));
  return bcd;
}

TEST(DsDbApiBcd, ValuesReadAsDoublesAndRoundedIntegers) {
  const struct {
    const char* digits;
    int places;
    bool negative;
    double value;
    Integer rounded;
  } cases[] = {
      {"12345", 2, false, 123.45, 123},
      {"12345", 2, true, -123.45, -123},
      {"123", 0, false, 123, 123},          // an odd count of digits leaves the last low half
      {"0025", 1, false, 2.5, 2},           // a half goes to the even neighbour
      {"35", 1, false, 3.5, 4},
      {"25", 1, true, -2.5, -2},
      {"1235", 1, false, 123.5, 124},
      {"1", 3, false, 0.001, 0},            // more places than digits: zeros after the point
      {"", 0, false, 0, 0},
      {"3000000000", 0, false, 3e9, 2147483647},
      {"3000000000", 0, true, -3e9, -2147483647 - 1},
      {"1234567890123456789", 10, false, 123456789.0123456789, 123456789},
  };
  for (const auto& c : cases) {
    const TDsBcd bcd = Bcd(c.digits, c.places, c.negative);
    EXPECT_DOUBLE_EQ(DsBcdToDouble(bcd), c.value) << c.digits << " " << c.places;
    EXPECT_EQ(DsBcdToInteger(bcd), c.rounded) << c.digits << " " << c.places;
  }
  // 64 digits fill the 32 bytes; a precision past them reads no further.
  TDsBcd nines = Bcd(std::string(64, '9'), 0);
  EXPECT_DOUBLE_EQ(DsBcdToDouble(nines), 1e64);
  nines.Precision = 200;
  EXPECT_DOUBLE_EQ(DsBcdToDouble(nines), 1e64);
  EXPECT_EQ(DsBcdToInteger(nines), 2147483647);
  // A half byte above 9 is no digit.
  TDsBcd broken = Bcd("12", 0);
  broken.Fraction[0] = 0x1A;
  EXPECT_TRUE(std::isnan(DsBcdToDouble(broken)));
  EXPECT_EQ(DsBcdToInteger(broken), 0);
}

TEST(DsErrors, TableHoldsATextForEveryCodeButSuccess) {
  EXPECT_STREQ(DsErrorTexts[dsErrNone], "");
  for (Integer code = 1; code < DsErrorCount; ++code)
    EXPECT_GT(std::string(DsErrorTexts[code]).size(), 0u) << code;
  EXPECT_STREQ(DsErrorTexts[dsErrCannotOpenFile], "Cannot open file");
  EXPECT_STREQ(DsErrorTexts[dsErrRecordDeleted],
               "The cursor is positioned on a record that has been deleted");
  EXPECT_STREQ(DsErrorTexts[dsErrInvalidDatabaseFile], "Invalid database file");
  EXPECT_STREQ(DsErrorTexts[dsErrUnexpectedIdentifier], "Unexpected identifier");
}

TEST(DsErrors, CheckPassesSuccessAndRaisesTheMessageOfAFailure) {
  EXPECT_EQ(DsCheck(0), 0);
  EXPECT_EQ(DsCheck(0x100), 0x100);  // only the low byte is a code
  try {
    DsCheck(dsErrCannotOpenFile);
    FAIL() << "no exception";
  } catch (const EDatabaseError& e) {
    EXPECT_EQ(e.GetMessage(), "Cannot open file");
  }
  EXPECT_THROW(DsCheck(dsErrTableCrypted), EDatabaseError);
}

TEST(DsErrors, ACodeOutsideTheTableGetsAGenericMessage) {
  EXPECT_EQ(DsErrorMessage(62), "Unknown error code 62");
  EXPECT_EQ(DsErrorMessage(200), "Unknown error code 200");
  EXPECT_EQ(DsErrorMessage(-1), "Unknown error code -1");
}

// DsCheck raises the text of the low byte's lower seven bits: a caller's code with the high bit
// of its low byte set still names the failure it carries.
TEST(DsErrors, CheckMasksTheLowByteToSevenBits) {
  const struct {
    Integer code;
    const char* message;
  } cases[] = {
      {0x82, "Cannot open file"},
      {0x182, "Cannot open file"},
      {0xAD, "Invalid parameter"},
      {0x80, ""},
  };
  for (const auto& c : cases) {
    try {
      DsCheck(c.code);
      ADD_FAILURE() << c.code << ": no exception";
    } catch (const EDatabaseError& e) {
      EXPECT_EQ(e.GetMessage(), c.message) << c.code;
    }
  }
}

TEST(DsDbUtils, ByteRoutines) {
  EXPECT_EQ(DsPosByte("abcabc", 'b', 1), 2);
  EXPECT_EQ(DsPosByte("abcabc", 'b', 3), 5);
  EXPECT_EQ(DsPosByte("abcabc", 'x', 1), 0);
  EXPECT_EQ(DsPosByte("abc", 'a', 4), 0);
  EXPECT_EQ(DsPosByte("abc", 'a', 0), 0);
  EXPECT_EQ(DsPosByte("", 'a', 1), 0);

  EXPECT_TRUE(DsMatchSingle("ABC", "A?C", '?'));
  EXPECT_FALSE(DsMatchSingle("ABC", "A?D", '?'));
  EXPECT_FALSE(DsMatchSingle("ABC", "AB", '?'));
  EXPECT_FALSE(DsMatchSingle("", "", '?'));

  const Byte bytes[] = {1, 2, 1, 1, 3};
  EXPECT_EQ(DsCountByte(1, bytes, 5), 3);
  EXPECT_EQ(DsCountByte(1, bytes, 2), 1);
  EXPECT_EQ(DsCountByte(1, bytes, 0), 0);

  char moved[8] = "abcdefg";
  DsMove(moved, moved + 1, 5);  // overlapping
  EXPECT_STREQ(moved, "aabcdeg");

  static_assert(DsSwap32(0x04030201u) == 0x01020304u);
  static_assert(DsSwap64(0x0807060504030201ull) == 0x0102030405060708ull);
  const Byte be[] = {0x80, 0x00, 0x00, 0x05};
  EXPECT_EQ(DsGetBigEndian32(be), 0x80000005u);
  EXPECT_EQ(DsGetLittleEndian32(be), 0x05000080u);

  EXPECT_EQ(DsBoolToStr(true), "True");
  EXPECT_EQ(DsBoolToStr(false), "False");
}

TEST(DsDbUtils, IncludeTrailingBackslash) {
  const struct {
    const char* In;
    const char* Out;
  } cases[] = {{"", ""}, {"C", "C:\\"}, {"d", "d:\\"}, {"D:\\DATA", "D:\\DATA\\"},
               {"D:\\DATA\\", "D:\\DATA\\"}, {"1", "1\\"}, {"DB", "DB\\"}};
  for (const auto& c : cases) EXPECT_EQ(DsIncludeTrailingBackslash(c.In), c.Out) << c.In;
}

}  // namespace
