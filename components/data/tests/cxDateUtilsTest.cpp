// Date routines: smart date input, parsing and texts of edited dates, names and captions,
// date parts and week numbers, under the Russian and the US English locales on a fixed clock.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>

#include "components/data/cxDateUtils.h"
#include "components/data/cxFormats.h"
#include "components/data/cxLibraryConsts.h"
#include "platform/drawing/GdiTypes.h"
#include "platform/runtime/Exceptions.h"

namespace {

// Wednesday, 15 May 2024, 10:30.
TDateTime FixedNow() { return EncodeDate(2024, 5, 15) + EncodeTime(10, 30, 0, 0); }

TDateTime Ymd(Word y, Word m, Word d) { return EncodeDate(y, m, d); }

// Switches the locale and the clock for one test; the program's format controller follows.
class DateUtils : public ::testing::Test {
 protected:
  // The old scope ends before the new one begins, so two locales never overlap. Rebuild comes last
  // so that the format controller is rebuilt under the new locale's settings. A test may call this
  // again midway to compare two locales.
  void Use(orv::TLocaleProfile profile) {
    FScope.reset();
    FScope.emplace(profile);
    GetFormatController()->Rebuild();
  }
  void SetUp() override {
    // SetNowFunction hands back the function it replaces; TearDown needs it to put the clock back.
    FSavedNow = orv::SetNowFunction(&FixedNow);
    Use(orv::TLocaleProfile::Russian);
  }
  // Ends the locale first, so that the controller's last Rebuild no longer sees the test's locale.
  // The platform-formats switch and the hook are cleared here because tests set them and leave
  // them set. Resource strings are not touched here: a test that replaces one must put it back
  // itself.
  void TearDown() override {
    FScope.reset();
    GetFormatController()->SetUsePlatformFormats(false);
    GetFormatController()->Rebuild();
    orv::SetNowFunction(FSavedNow);
    SmartDateHook = nullptr;
  }
  // Optional, so that Use can swap the scope within a test and TearDown can end it before the
  // controller is rebuilt.
  std::optional<orv::TLocaleScope> FScope;
  orv::TNowFunction FSavedNow = nullptr;
};

TEST_F(DateUtils, SmartWordsAndOffsets) {
  // A word matches as a prefix in any case, so "todays" is today and "nowhere" is now. A signed
  // number may follow, with blanks around the sign; an offset that has no sign, no digits or too
  // many digits is ignored and the word's own date stays. Weekday names give the next such day,
  // today included: on this Wednesday "Wednesday" is the 15th, but "Tuesday" is the 21st. The
  // ordinals count within the current week instead, so "second" is Tuesday the 14th. Only "now"
  // keeps the time of day.
  const struct {
    const char* Text;
    TDateTime Expected;
  } cases[] = {
      {"today", Ymd(2024, 5, 15)},         {"TODAY", Ymd(2024, 5, 15)},        {"todays", Ymd(2024, 5, 15)},
      {"  tomorrow  ", Ymd(2024, 5, 16)},  {"yesterday", Ymd(2024, 5, 14)},    {"tomorrow+2", Ymd(2024, 5, 18)},
      {"today - 1", Ymd(2024, 5, 14)},     {"today +  2", Ymd(2024, 5, 17)},   {"yesterday-10", Ymd(2024, 5, 4)},
      {"today+", Ymd(2024, 5, 15)},        {"today+x", Ymd(2024, 5, 15)},      {"today 5", Ymd(2024, 5, 15)},
      {"today+99999999999", Ymd(2024, 5, 15)},
      {"bom", Ymd(2024, 5, 1)},            {"bom-1", Ymd(2024, 4, 30)},        {"eom", Ymd(2024, 5, 31)},
      {"Sunday", Ymd(2024, 5, 19)},        {"monday", Ymd(2024, 5, 20)},       {"Tuesday", Ymd(2024, 5, 21)},
      {"Wednesday", Ymd(2024, 5, 15)},     {"Thursday", Ymd(2024, 5, 16)},     {"Friday", Ymd(2024, 5, 17)},
      {"Saturday", Ymd(2024, 5, 18)},      {"first", Ymd(2024, 5, 13)},        {"second", Ymd(2024, 5, 14)},
      {"third", Ymd(2024, 5, 15)},         {"seventh", Ymd(2024, 5, 19)},      {"second+1", Ymd(2024, 5, 15)},
      {"now", FixedNow()},               {"NOW", FixedNow()},              {"nowhere", FixedNow()},
      {"now+1", FixedNow() + 1},
  };
  for (const auto& c : cases) {
    TDateTime date = 0;
    ASSERT_TRUE(TrySmartTextToDate(c.Text, date)) << c.Text;
    EXPECT_EQ(date, c.Expected) << c.Text;
  }
  TDateTime date = 0;
  // Ordinary dates and empty text are not smart words: the result is false, and parsing them is
  // left to the edit-text routines.
  EXPECT_FALSE(TrySmartTextToDate("15.05.2024", date));
  EXPECT_FALSE(TrySmartTextToDate("", date));

  // Weeks start on Sunday in the US: "first" is Sunday, "seventh" Saturday of this week.
  Use(orv::TLocaleProfile::EnglishUS);
  ASSERT_TRUE(TrySmartTextToDate("first", date));
  EXPECT_EQ(date, Ymd(2024, 5, 12));
  ASSERT_TRUE(TrySmartTextToDate("seventh", date));
  EXPECT_EQ(date, Ymd(2024, 5, 18));
}

TEST_F(DateUtils, SmartWordsComeFromTheRepositoryAndTheHook) {
  // The replaced word works in the very next call. Matching ignores case for Cyrillic letters too,
  // and the offset still applies: 16 May plus 1 is the 17th.
  cxSetResourceString(&cxSDateTomorrow, "завтра"_a);
  TDateTime date = 0;
  EXPECT_TRUE(TrySmartTextToDate("Завтра+1"_a, date));
  EXPECT_EQ(date, Ymd(2024, 5, 17));
  cxSetResourceString(&cxSDateTomorrow, "tomorrow");

  // An empty word matches every text, as the last candidate.
  cxSetResourceString(&cxSDateBOM, "");
  EXPECT_TRUE(TrySmartTextToDate("zzz", date));
  EXPECT_EQ(date, Ymd(2024, 5, 1));
  EXPECT_TRUE(TrySmartTextToDate("eom", date));
  EXPECT_EQ(date, Ymd(2024, 5, 31));
  // Put back because the strings outlive the fixture. Left empty, this word would turn any unknown
  // text into the first of the month, and tests that expect "abc" to fail would break.
  cxSetResourceString(&cxSDateBOM, "bom");

  // The hook's contract: return true with the result set to accept a text, or false to leave it
  // unrecognised, as happens to "easter". ParseEditDateText takes dates from the hook as well.
  SmartDateHook = [](const AnsiString& text, TDateTime& result) {
    if (text != "xmas") return false;
    result = EncodeDate(2024, 12, 25);
    return true;
  };
  EXPECT_TRUE(TrySmartTextToDate("xmas", date));
  EXPECT_EQ(date, Ymd(2024, 12, 25));
  EXPECT_FALSE(TrySmartTextToDate("easter", date));
  EXPECT_EQ(ParseEditDateText("xmas", false), Ymd(2024, 12, 25));
}

TEST_F(DateUtils, SmartWordsInMasks) {
  AnsiString mask = "x";
  AppendSmartWordsToMask(mask, true);
  // The old mask is put in parentheses and becomes the first alternative, so everything it
  // accepted is still accepted. The 25 characters compared end just after the second word's bar.
  EXPECT_EQ(mask.substr(0, 25), "(x)|('today'|'yesterday'|");
  // The tail is an optional offset: a sign and then one to four digits, built from nested optional
  // groups. "today+9999" fits, a fifth digit does not.
  EXPECT_NE(mask.find("|'eom'|'now')((\\+|-)\\d(\\d(\\d\\d?)?)?)?"), AnsiString::npos);
  mask = "";
  // An apostrophe cannot stand inside a quoted run, so the run is closed, the apostrophe is
  // written with a backslash, and a new run opens only if text follows. The last apostrophe here
  // therefore ends the result without an empty pair of quotes.
  QuoteForRegExpr(mask, "it's 'q'");
  EXPECT_EQ(mask, "'it'\\''s '\\''q'\\'");
  mask = "";
  // Empty text gives no quotes at all.
  QuoteForRegExpr(mask, "");
  EXPECT_EQ(mask, "");
}

TEST_F(DateUtils, EditTextsParseInTheLocalesForm) {
  // NullDate stands both for empty text and for text that cannot be read. Impossible days such as
  // 31 February are refused, not rolled over into March. "15.05" takes its year from the fixed
  // clock, while a lone "15" is no date. "today+3000000" does match a smart word, but day 45427 +
  // 3000000 lies past 2958465, the last day of 9999, so it ends as NullDate too.
  const struct {
    orv::TLocaleProfile Profile;
    const char* Text;
    Boolean PlatformFormats;
    TDateTime Expected;
  } cases[] = {
      {orv::TLocaleProfile::Russian, "", false, NullDate},
      {orv::TLocaleProfile::Russian, "   ", false, NullDate},
      {orv::TLocaleProfile::Russian, "31.12.2020", false, Ymd(2020, 12, 31)},
      {orv::TLocaleProfile::Russian, " 5.01.2020 ", false, Ymd(2020, 1, 5)},
      {orv::TLocaleProfile::Russian, "5.1.20", false, Ymd(2020, 1, 5)},
      {orv::TLocaleProfile::Russian, "31.02.2020", false, NullDate},
      {orv::TLocaleProfile::Russian, "1.1.10000", false, NullDate},
      {orv::TLocaleProfile::Russian, "5 января 2020", false, Ymd(2020, 1, 5)},
      {orv::TLocaleProfile::Russian, "15.05.2024 10:30", false, FixedNow()},
      {orv::TLocaleProfile::Russian, "15.05", false, Ymd(2024, 5, 15)},
      {orv::TLocaleProfile::Russian, "tomorrow", false, Ymd(2024, 5, 16)},
      {orv::TLocaleProfile::Russian, "today+3000000", false, NullDate},
      {orv::TLocaleProfile::Russian, "abc", false, NullDate},
      {orv::TLocaleProfile::Russian, "15", false, NullDate},
      {orv::TLocaleProfile::Russian, "15.05.2024", true, Ymd(2024, 5, 15)},
      {orv::TLocaleProfile::Russian, "15 05 2024", true, NullDate},
      {orv::TLocaleProfile::EnglishUS, "5/15/2024", false, Ymd(2024, 5, 15)},
      {orv::TLocaleProfile::EnglishUS, "5/15/2024 10:30 PM", false, Ymd(2024, 5, 15) + EncodeTime(22, 30, 0, 0)},
      {orv::TLocaleProfile::EnglishUS, "May 15 2024", false, Ymd(2024, 5, 15)},
      {orv::TLocaleProfile::EnglishUS, "15/5/2024", false, NullDate},
      {orv::TLocaleProfile::EnglishUS, "5/15/2024", true, Ymd(2024, 5, 15)},
  };
  for (const auto& c : cases) {
    // The locale changes from row to row, and the order of day and month with it: "5/15/2024"
    // reads under US English, "15/5/2024" does not.
    Use(c.Profile);
    EXPECT_EQ(ParseEditDateText(orv::Utf8ToAnsi(c.Text), c.PlatformFormats), c.Expected) << c.Text;
  }
  Use(orv::TLocaleProfile::Russian);
  TDateTime date = 0;
  EXPECT_TRUE(TryEditTextToDate("1.2.2003", date));
  EXPECT_EQ(date, Ymd(2003, 2, 1));
  // Failure also overwrites the variable: the date left by the call above becomes NullDate, so a
  // caller cannot go on with a stale value.
  EXPECT_FALSE(TryEditTextToDate("", date));
  EXPECT_EQ(date, NullDate);
  EXPECT_TRUE(TryParseDateText("1.2.2003", date));
  EXPECT_TRUE(TryTextToDateTime("today", date));  // the editors' form takes smart words
}

TEST_F(DateUtils, LiteralWordsOfTheFormatAreIgnored) {
  // The quoted part of the pattern is literal text that users may type along with the date. The
  // controller has to be rebuilt after the pattern changes.
  FormatSettings.ShortDateFormat = "d.MM.yyyy 'г.'"_a;
  GetFormatController()->Rebuild();
  EXPECT_EQ(ParseEditDateText("5.01.2020 г."_a, false), Ymd(2020, 1, 5));
  // The literal is matched without regard to case.
  EXPECT_EQ(ParseEditDateText("5.01.2020 Г."_a, false), Ymd(2020, 1, 5));
  AnsiString text = "5.01.2020  г.  "_a;
  // With true the separators become blanks as well, so only the numbers remain; with false the
  // dots stay and just the literal and the blanks around it go.
  CleanDateText(text, true);
  EXPECT_EQ(text, "5 01 2020");
  text = "5.01.2020   г."_a;
  CleanDateText(text, false);
  EXPECT_EQ(text, "5.01.2020");
}

TEST_F(DateUtils, TextToDateTimeWithoutSmartWordsOrRangeCheck) {
  TDateTime date = 0;
  EXPECT_TRUE(TryTextToDateTime("15.05.2024", true, date));
  EXPECT_EQ(date, Ymd(2024, 5, 15));
  EXPECT_TRUE(TryTextToDateTime("15.05.2024 10:30", false, date));
  EXPECT_EQ(date, FixedNow());
  // The overload with the extra flag knows no smart words, unlike the two-argument one, which
  // accepts "today". Here too a failure sets the date to NullDate.
  EXPECT_FALSE(TryTextToDateTime("tomorrow", true, date));
  EXPECT_EQ(date, NullDate);
  EXPECT_FALSE(TryTextToDateTime("", false, date));
}

TEST_F(DateUtils, EditTextsOfDates) {
  const TDateTime withTime = FixedNow();
  // Without DisplayFormat the time appears whenever the value has one, even though WithTime is
  // false; with DisplayFormat, WithTime decides. The two forms can also differ in padding: US
  // English gives "5/15/2024" for editing and "05/15/2024" for display.
  const struct {
    orv::TLocaleProfile Profile;
    Boolean DisplayFormat, WithTime, FourDigits;
    TDateTime Date;
    const char* Text;
  } cases[] = {
      {orv::TLocaleProfile::Russian, false, false, false, NullDate, ""},
      {orv::TLocaleProfile::Russian, false, false, false, Ymd(2024, 5, 15), "15.05.2024"},
      {orv::TLocaleProfile::Russian, false, false, false, withTime, "15.05.2024 10:30:00"},
      {orv::TLocaleProfile::Russian, true, true, false, withTime, "15.05.2024 10:30:00"},
      {orv::TLocaleProfile::Russian, true, false, false, withTime, "15.05.2024"},
      {orv::TLocaleProfile::Russian, true, false, false, NullDate, ""},
      {orv::TLocaleProfile::EnglishUS, false, false, false, Ymd(2024, 5, 15), "5/15/2024"},
      {orv::TLocaleProfile::EnglishUS, false, false, false, withTime, "5/15/2024 10:30:00 AM"},
      {orv::TLocaleProfile::EnglishUS, true, true, false, withTime, "05/15/2024 10:30:00 AM"},
  };
  for (const auto& c : cases) {
    Use(c.Profile);
    // Starts non-empty to show that the text is replaced, which matters for NullDate, where the
    // result must be empty.
    AnsiString text = "junk";
    DateTimeToEditText(c.DisplayFormat, c.WithTime, c.FourDigits, text, c.Date);
    EXPECT_EQ(text, c.Text) << c.Text;
  }
  // A two-digit year is widened on request.
  Use(orv::TLocaleProfile::Russian);
  // No Rebuild follows: these routines take the changed pattern from FormatSettings directly.
  FormatSettings.ShortDateFormat = "dd.MM.yy";
  AnsiString text;
  DateTimeToEditTextWith(false, false, text, Ymd(2024, 5, 15));
  EXPECT_EQ(text, "15.05.24");
  DateTimeToEditTextWith(true, false, text, Ymd(2024, 5, 15));
  EXPECT_EQ(text, "15.05.2024");
  EXPECT_EQ(EditDateFormatPattern(true, false, 0), "dd.MM.yyyy");
  EXPECT_EQ(EditDateFormatPattern(true, true, withTime), "dd.MM.yyyy H:mm:ss");
  // The platform's formats.
  GetFormatController()->SetUsePlatformFormats(true);
  DateTimeToEditText(false, false, false, text, withTime);
  EXPECT_EQ(text, "15.05.24 10:30:00");
  // Outside the locale's years the variant text stands in, and nothing raises.
  EXPECT_NO_THROW(DateTimeToEditTextWith(false, false, text, -800000));
}

TEST_F(DateUtils, NamesAndCaptions) {
  const struct {
    orv::TLocaleProfile Profile;
    const char* Month;
    const char* Caption;
    const char* Sunday;
    const char* Monday;
    const char* Pattern;
  } cases[] = {
      {orv::TLocaleProfile::Russian, "Май", "Май 2024", "В", "П", "15-Май-24"},
      {orv::TLocaleProfile::EnglishUS, "May", "May 2024", "S", "M", "15-May-24"},
  };
  const TDateTime date = FixedNow();
  for (const auto& c : cases) {
    Use(c.Profile);
    AnsiString text;
    // A null calendar table means Gregorian years, hence 2024 in the captions below.
    GetLongMonthName(nullptr, text, date);
    EXPECT_EQ(text, orv::Utf8ToAnsi(c.Month));
    GetMonthYearCaption(nullptr, text, date);
    EXPECT_EQ(text, orv::Utf8ToAnsi(c.Caption));
    GetYearText(nullptr, text, date);
    EXPECT_EQ(text, "2024");
    // Days are numbered from 1 for Monday to 7 for Sunday here, unlike the week-start numbers
    // elsewhere, where Sunday is 0. Numbers outside 1 to 7 give an empty text.
    EXPECT_EQ(GetWeekdayShortName(7, DEFAULT_CHARSET), orv::Utf8ToAnsi(c.Sunday));
    EXPECT_EQ(GetWeekdayShortName(1, DEFAULT_CHARSET), orv::Utf8ToAnsi(c.Monday));
    EXPECT_EQ(GetWeekdayShortName(0, DEFAULT_CHARSET), "");
    EXPECT_EQ(GetWeekdayShortName(8, DEFAULT_CHARSET), "");
    EXPECT_EQ(GetDayText(date), "15");
    CalendarDayText(3, nullptr, text);
    EXPECT_EQ(text, "3");
    // A separator other than 0 replaces the one written in the pattern, so the blanks become
    // dashes; with 0, as in the calls further down, the pattern's own separators are used.
    FormatDateByPattern("d mmmm yy", '-', text, date);
    EXPECT_EQ(text, orv::Utf8ToAnsi(c.Pattern));
    AnsiString month;
    // A month the calendar does not have gives an empty name instead of an error.
    MonthNameInCalendar(2024, 13, nullptr, month);
    EXPECT_EQ(month, "");
    MonthNameInCalendar(2024, 1, nullptr, month);
    EXPECT_EQ(month, c.Profile == orv::TLocaleProfile::Russian ? "Январь"_a : AnsiString("January"));
  }
  // Arabic and Chinese texts keep their last character.
  Use(orv::TLocaleProfile::Russian);
  // For "Вс" the last letter is "с", where the default charset above gives the first, "В".
  EXPECT_EQ(GetWeekdayShortName(7, ARABIC_CHARSET), "с"_a);
  // Patterns: day and weekday forms, skipped era runs, separators written between elements.
  AnsiString text;
  // The era run yields nothing, and the blank before it is dropped with it, so the text has no
  // trailing space.
  FormatDateByPattern("ddd, dddd e", 0, text, date);
  EXPECT_EQ(text, "Ср, среда"_a);
  FormatDateByPattern("dd/mm/yyyy", 0, text, date);
  EXPECT_EQ(text, "15/05/2024");
  // Single letters are not treated alike: "y" gives two digits and "m" is padded to "01", but "d"
  // stays "5".
  FormatDateByPattern("y.m.d", 0, text, Ymd(2024, 1, 5));
  EXPECT_EQ(text, "24.01.5");
  CalendarDateTimeText(text, date);
  EXPECT_EQ(text, "15.05.2024 10:30:00");
  EXPECT_EQ(DateTimeToDisplayText(Ymd(2024, 5, 15)), "15.05.2024");
  // In the platform's formats.
  GetFormatController()->SetUsePlatformFormats(true);
  GetMonthYearCaption(nullptr, text, date);
  EXPECT_EQ(text, "Май 2024"_a);
  EXPECT_EQ(GetWeekdayShortName(7, DEFAULT_CHARSET), "В"_a);
  // Another calendar's years are its own.
  std::unique_ptr<TcxCustomCalendarTable, orv::FreeDeleter> thai(CreateCalendarTable(CAL_THAI));
  GetFormatController()->SetUsePlatformFormats(false);
  GetYearText(thai.get(), text, date);
  // Thai years run 543 ahead: 2024 + 543 = 2567. The month name still comes from the locale.
  EXPECT_EQ(text, "2567");
  GetMonthYearCaption(thai.get(), text, date);
  EXPECT_EQ(text, "Май 2567"_a);
}

TEST_F(DateUtils, DatePartsAndBoundaries) {
  EXPECT_EQ(GetDatePart(FixedNow()), Ymd(2024, 5, 15));
  EXPECT_NEAR(GetTimePart(FixedNow()), 10.5 / 24, 1e-9);
  // The date part is cut toward zero, not rounded down to -2. For negative values the fraction
  // still counts forward from midnight, so -1.25 is 06:00 on day -1, 29 December 1899.
  EXPECT_EQ(GetDatePart(-1.25), -1);
  EXPECT_NEAR(GetTimePart(-1.25), 0.25, 1e-9);
  // NullDate passes through unchanged and has no time, so callers can split it without a check.
  EXPECT_EQ(GetDatePart(NullDate), NullDate);
  EXPECT_EQ(GetTimePart(NullDate), 0);
  // The index is (year - 1) * 12 + month, here 24281. Consecutive months differ by 1 across a
  // year's end, so a difference of two indexes is a number of months.
  EXPECT_EQ(GetMonthIndex(FixedNow()), 2024 * 12 + 5 - 12);
  EXPECT_EQ(GetFirstDayOfMonth(FixedNow()), Ymd(2024, 5, 1));
  EXPECT_EQ(GetFirstDayOfYear(FixedNow()), Ymd(2024, 1, 1));
  // True gives midnight of the last day; false gives its last millisecond, for use as the
  // inclusive end of a range.
  EXPECT_EQ(GetLastDayOfMonth(true, FixedNow()), Ymd(2024, 5, 31));
  EXPECT_EQ(GetLastDayOfMonth(false, Ymd(2024, 2, 3)), Ymd(2024, 2, 29) + EncodeTime(23, 59, 59, 999));
  EXPECT_EQ(GetLastDayOfYear(true, FixedNow()), Ymd(2024, 12, 31));
  EXPECT_EQ(GetLastDayOfYear(false, FixedNow()), Ymd(2024, 12, 31) + EncodeTime(23, 59, 59, 999));
  EXPECT_EQ(DecodeDatePart(deYear, nullptr, FixedNow()), 2024);
  EXPECT_EQ(DecodeDatePart(deMonth, nullptr, FixedNow()), 5);
  EXPECT_EQ(DecodeDatePart(deDay, nullptr, FixedNow()), 15);
  std::unique_ptr<TcxCustomCalendarTable, orv::FreeDeleter> thai(CreateCalendarTable(CAL_THAI));
  EXPECT_EQ(DecodeDatePart(deYear, thai.get(), FixedNow()), 2567);

  // The century rule also holds for zero and negative years: -4 is a leap year, -100 is not, and 0
  // is, being divisible by 400.
  const struct {
    Integer Year;
    Boolean Leap;
  } leaps[] = {{2024, true}, {2023, false}, {2000, true}, {1900, false}, {-4, true}, {-100, false}, {0, true}};
  for (const auto& c : leaps) EXPECT_EQ(IsLeapYearNumber(c.Year), c.Leap) << c.Year;
  // Element 0 is a filler so that month numbers index the array directly.
  const Integer days[13] = {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  for (Integer m = 1; m <= 12; ++m) EXPECT_EQ(DaysInMonth(2023, m), days[m]);
  EXPECT_EQ(DaysInMonth(2024, 2), 29);
  // A month outside the year has 0 days.
  EXPECT_EQ(DaysInMonth(2024, 13), 0);

  EXPECT_EQ(LocaleWeekStartDay(), 1);
  // The index counts from the locale's first weekday, so the same Wednesday is 2 here and 3 under
  // US English, where weeks start on Sunday.
  EXPECT_EQ(GetWeekdayIndex(FixedNow()), 2);  // Wednesday, weeks from Monday
  EXPECT_EQ(WeekStartOnOrBefore(FixedNow(), 1), Ymd(2024, 5, 13));
  EXPECT_EQ(WeekStartOnOrBefore(FixedNow(), 3), Ymd(2024, 5, 15));
  // The step back is (3 - 4 + 7) % 7 = 6 days from Wednesday to the previous Thursday. When the
  // weekdays are equal, as in the call above, the day stays and only its time is dropped.
  EXPECT_EQ(WeekStartOnOrBefore(FixedNow(), 4), Ymd(2024, 5, 9));
  Use(orv::TLocaleProfile::EnglishUS);
  EXPECT_EQ(LocaleWeekStartDay(), 0);
  EXPECT_EQ(GetWeekdayIndex(FixedNow()), 3);

  // NullDate is valid because it means "no date". The lower bound is included; the upper one is
  // the whole last day of 9999, so 2958465.99999 passes and 2958466 fails.
  const struct {
    TDateTime Date;
    Boolean Valid;
  } valid[] = {{NullDate, true},       {MinEditDate, true},     {MinEditDate - 1, false},
               {2958465.99999, true},  {2958466, false},        {0, true}};
  for (const auto& c : valid) EXPECT_EQ(IsValidDate(c.Date), c.Valid) << c.Date;
  EXPECT_EQ(GetMinSupportedDate(), Ymd(100, 1, 1));
}

TEST_F(DateUtils, WeekNumbers) {
  // Rule 1 starts from the week holding 1 January, rule 2 from the first full week, rule 3 from
  // the first week with four days in the year. For 15 May 2024 under rule 3, week 1 starts on 1
  // January and the day's own week on 13 May, 133 days later: 133 / 7 + 1 = 20. For 31 December
  // 2020, week 1 starts on 30 December 2019, 364 days before 28 December, which gives 53.
  const struct {
    Integer FirstWeekday, Rule;
    TDateTime Date;
    Integer Week;
  } cases[] = {
      {1, 3, Ymd(2018, 12, 31), 1},   // a Monday whose week has four days in the new year
      {1, 3, Ymd(2021, 1, 1), 1},     // before week 1 (from 4 January): counted as week 1
      {1, 3, Ymd(2021, 1, 3), 1},
      {1, 3, Ymd(2021, 1, 4), 1},
      {1, 3, Ymd(2020, 12, 31), 53},
      {1, 3, Ymd(2024, 5, 15), 20},
      {0, 1, Ymd(2024, 1, 1), 1},
      {0, 1, Ymd(2024, 12, 29), 1},   // the week that holds 1 January
      {0, 1, Ymd(2024, 12, 28), 52},
      {0, 2, Ymd(2023, 1, 1), 1},     // a Sunday-first full week from 1 January
      {1, 2, Ymd(2023, 1, 1), 1},     // before the first full week
      {1, 2, Ymd(2021, 1, 2), 1},
      {1, 2, Ymd(2023, 1, 2), 1},
      {1, 0, Ymd(2024, 1, 1), 1},     // the locale's rule: the week of 1 January
      {1, 0, Ymd(2024, 12, 31), 1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(WeekNumberOfDate(c.FirstWeekday, c.Rule, c.Date), c.Week)
        << c.FirstWeekday << " " << c.Rule << " " << c.Date;
}

TEST_F(DateUtils, CalendarTypesOfTheLocale) {
  EXPECT_EQ(LocaleCalendarType(), CAL_GREGORIAN);
  EXPECT_TRUE(IsGregorianCalendarTable(nullptr));
  // Types 0 and 14 have no table of their own and fall back to the plain Gregorian one, ident 1.
  // The other Gregorian variants keep their own idents but still count as Gregorian.
  const struct {
    Integer Type;
    Integer Ident;
    Boolean Gregorian;
  } cases[] = {{1, 1, true},  {2, 2, true},  {3, 3, false}, {4, 4, false},  {5, 5, false},  {6, 6, false},
               {7, 7, false}, {8, 8, false}, {9, 9, true},  {10, 10, true}, {12, 12, true}, {14, 1, true},
               {0, 1, true}};
  for (const auto& c : cases) {
    std::unique_ptr<TcxCustomCalendarTable, orv::FreeDeleter> table(CreateCalendarTable(c.Type));
    EXPECT_EQ(table->CalendarIdent(), c.Ident) << c.Type;
    EXPECT_EQ(IsGregorianCalendar(table.get()), c.Gregorian) << c.Type;
  }
  std::unique_ptr<TcxCustomCalendarTable, orv::FreeDeleter> table(CreateLocaleCalendarTable());
  EXPECT_EQ(table->CalendarIdent(), CAL_GREGORIAN);
  // The order is 0 for month first, 1 for day first and 2 for year first.
  EXPECT_EQ(DateOrderOf("M/d/yyyy"), 0);
  EXPECT_EQ(DateOrderOf("dd.MM.yyyy"), 1);
  EXPECT_EQ(DateOrderOf("yyyy-MM-dd"), 2);
  EXPECT_EQ(LocaleFormatSettings().ShortDateFormat, "dd.MM.yyyy");
}

TEST_F(DateUtils, ScanningDatesOfAnotherCalendar) {
  std::unique_ptr<TcxCustomCalendarTable, orv::FreeDeleter> thai(CreateCalendarTable(CAL_THAI));
  // A copy, because the pattern and separator are changed below while the last check needs the
  // global settings intact.
  TFormatSettings settings = FormatSettings;
  TcxEraDateTime parts;
  ASSERT_TRUE(ScanCalendarDate("15.05.2567 10:30", settings, thai.get(), parts));
  // The parts stay in the calendar's own years; only JoinDateTime turns 2567 back into 2024.
  EXPECT_EQ(parts.Year, 2567);
  EXPECT_EQ(parts.Month, 5);
  EXPECT_EQ(parts.Day, 15);
  EXPECT_EQ(parts.Hours, 10);
  EXPECT_EQ(parts.Minutes, 30);
  EXPECT_EQ(thai->JoinDateTime(parts), FixedNow());
  ASSERT_TRUE(ScanCalendarDate("15.май.2567"_a, settings, thai.get(), parts));
  EXPECT_EQ(parts.Month, 5);
  settings.ShortDateFormat = "d MMMM yyyy";
  // The separator has to change along with the pattern, since this form divides its parts by
  // blanks.
  settings.DateSeparator = ' ';
  ASSERT_TRUE(ScanCalendarDate("3 Январь 2567"_a, settings, thai.get(), parts));
  EXPECT_EQ(parts.Month, 1);
  EXPECT_EQ(parts.Day, 3);
  // A day that is not a number raises instead of returning false, so a caller that must not fail
  // has to catch EConvertError.
  EXPECT_THROW(ScanCalendarDate("x.5.2567", FormatSettings, thai.get(), parts), EConvertError);
}

}  // namespace
