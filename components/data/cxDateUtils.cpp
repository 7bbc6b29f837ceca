/*
 * Converts between date-times, edit texts and calendar records, and does date arithmetic in the
 * Gregorian, Japanese, Taiwan, Korean, Thai, Hijri and Hebrew calendars. Text input first tries
 * smart words, then is stripped of format literals and parsed, or is scanned field by field when
 * the locale's calendar is not Gregorian. The calendar tables share one base that shifts, checks
 * and counts through the virtual SplitDateTime and JoinDateTime, so a table mainly supplies these
 * two and its month and year lengths. Parsing reports failure as NullDate, whereas the tables
 * answer invalid records mostly with their EarliestDate. Global format settings, the format
 * controller and the thread's locale are read at call time.
 */
#include "components/data/cxDateUtils.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <climits>
#include <cmath>
#include <memory>
#include <vector>

#include "components/data/cxFormats.h"
#include "components/data/cxLibraryConsts.h"
#include "components/foundation/cxGraphics.h"
#include "platform/runtime/Exceptions.h"
#include "platform/runtime/SysUtils.h"
#include "platform/runtime/Variants.h"

// TrySmartTextToDate asks this hook only when no built-in word matches; null means there is no
// extension.
TcxSmartDateHook SmartDateHook = nullptr;

namespace {

using TTableOwner = std::unique_ptr<TcxCustomCalendarTable, orv::FreeDeleter>;

// Rounds toward negative infinity where C++ division truncates toward zero: -1 / 7 gives 0 with
// remainder -1, the signs differ, and the result becomes -1. Day and year counts before an epoch
// depend on this.
Int64 FloorDiv(Int64 a, Int64 b) {
  Int64 q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

// For a positive divisor the result lies in 0..b-1 even for a negative a: FloorMod(-1, 7) is -1 +
// 7 = 6. That lets weekday differences be used directly as a number of days to go back.
Int64 FloorMod(Int64 a, Int64 b) { return a - FloorDiv(a, b) * b; }

// A date from Gregorian parts of any range; false when they make no date of years 1..9999.
bool TryMakeDate(Int64 year, Int64 month, Int64 day, TDateTime& date) {
  // The range test must come before the casts: a Word holds 16 bits, so a year of 67536 would wrap
  // to 2000 and be accepted.
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > 31) return false;
  return TryEncodeDate(Word(year), Word(month), Word(day), date);
}

bool TryMakeTime(Int64 hours, Int64 minutes, Int64 seconds, Int64 milliseconds, TDateTime& time) {
  // As with the date, the limits are tested on the wide values before narrowing. An hour of 24 and
  // a second of 60 are refused.
  if (hours < 0 || hours > 23 || minutes < 0 || minutes > 59 || seconds < 0 || seconds > 59 || milliseconds < 0 ||
      milliseconds > 999)
    return false;
  return TryEncodeTime(Word(hours), Word(minutes), Word(seconds), Word(milliseconds), time);
}

// A whole day and a time of day as one date-time: before 30 December 1899 the whole part is
// negative while the time still runs forward from midnight.
TDateTime CombineDateTime(TDateTime day, TDateTime time) { return day < 0 ? day - time : day + time; }

// A NaN fails both comparisons and so counts as out of range.
bool InPlatformRange(TDateTime date) { return date >= MinDateTime && date < MaxDateTime + 1; }

// The time-stamp day number (1 January 0001 is 1) of a date-time of any range.
Int64 DayNumberOf(TDateTime date) { return DateDelta + Int64(GetDatePart(date)); }

// 0 Sunday .. 6 Saturday, for a date-time of any range.
Integer WeekdayOfAny(TDateTime date) { return Integer(FloorMod(DayNumberOf(date), 7)); }

// Outside the platform's range all three parts come back as 0. TryMakeDate refuses such parts,
// which is how the month and year boundary functions below reach their fallback.
void DecodeParts(TDateTime date, Integer& year, Integer& month, Integer& day) {
  Word y = 0, m = 0, d = 0;
  if (InPlatformRange(date)) DecodeDate(date, y, m, d);
  year = y, month = m, day = d;
}

Integer YearOfAny(TDateTime date) {
  Integer y, m, d;
  DecodeParts(date, y, m, d);
  return y;
}

Integer LocaleFirstWeekRule() {
  // The locale's rules 0..2 become 1..3 here, which leaves 0 free to mean "take the locale's rule"
  // in the week number functions. A missing or unreadable setting gives rule 1.
  return StrToIntDef(GetLocaleStr(GetThreadLocale(), LOCALE_IFIRSTWEEKOFYEAR, "0"), 0) + 1;
}

Boolean UsePlatformFormats() { return GetFormatController()->GetUsePlatformFormats(); }

// The calendar given, or the locale's for nil (made for the call).
class TCalendarRef {
 public:
  // A table passed in stays the caller's. Only a table created here goes into FOwned and is freed
  // with this object, so Get must not be kept beyond its lifetime.
  explicit TCalendarRef(TcxCustomCalendarTable* calendar) : FCalendar(calendar) {
    if (!FCalendar) {
      FOwned.reset(CreateLocaleCalendarTable());
      FCalendar = FOwned.get();
    }
  }
  TcxCustomCalendarTable* operator->() const { return FCalendar; }
  TcxCustomCalendarTable* Get() const { return FCalendar; }

 private:
  TcxCustomCalendarTable* FCalendar;
  TTableOwner FOwned;
};

// Whether the table reckons as the locale does, so that the locale's texts of its dates hold.
Boolean IsLocaleCalendar(TcxCustomCalendarTable* calendar) {
  // Gregorian variants with different identifiers count as the same calendar, because they reckon
  // alike. Other calendars must match the locale's type exactly.
  const Boolean gregorian = IsGregorianCalendarTable(calendar);
  if (gregorian) return IsGregorianCalendarTable(nullptr);
  return calendar->CalendarIdent() == LocaleCalendarType();
}

// ---- The locale's reading of a date text -------------------------------------------------------

// A month name of the locale (long, short or the form after a day number): its number, else 0.
Integer MonthOfName(const AnsiString& word) {
  // The first month that matches wins, and 0 doubles as "no month" in the conditions of
  // LocaleTextToDateTime.
  for (Integer m = 0; m < 12; ++m)
    if (AnsiSameText(word, FormatSettings.LongMonthNames[m]) || AnsiSameText(word, FormatSettings.ShortMonthNames[m]) ||
        AnsiSameText(word, FormatSettings.GenitiveMonthNames[m]))
      return m + 1;
  return 0;
}

bool IsDigits(const AnsiString& s) {
  // The empty text is excluded explicitly, since all_of is true for an empty range.
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// What the locale's date conversion reads: day, month and year numbers (or a month name) in
// the order of the short date format, separated by blanks, the date separator or commas, then
// an optional time.
bool LocaleTextToDateTime(const AnsiString& text, TDateTime& value) {
  // Traced with '/' as separator and a day-first format: "5 March 2024 10:30" gives the tokens 5,
  // March and 2024, the remainder "10:30" goes to the time parser, and the date parser receives
  // "5/3/2024".
  std::vector<AnsiString> tokens;
  AnsiString current;
  const char separator = FormatSettings.DateSeparator;
  std::size_t i = 0;
  std::size_t timeStart = text.size();
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c == ' ' || c == separator || c == ',') {
      // Neighbouring separators, as in "5, March", produce no empty token.
      if (!current.empty()) tokens.push_back(current);
      current.clear();
      // After three tokens the splitting stops and the rest is kept as written, so that a time
      // such as "10:30 PM" reaches the time parser with its blanks.
      if (tokens.size() == 3) {
        timeStart = i;
        break;
      }
      continue;
    }
    current += c;
  }
  // Only a last token that ran to the end of the text is still pending here; after the break
  // above, i stands on a separator and current is empty.
  if (i == text.size() && !current.empty()) tokens.push_back(current);
  // The date is the leading run of numbers and month names; the rest is the time.
  std::size_t dateCount = 0;
  while (dateCount < tokens.size() && dateCount < 3 && (IsDigits(tokens[dateCount]) || MonthOfName(tokens[dateCount])))
    ++dateCount;
  AnsiString timeText;
  // With fewer than three date parts the time has already been split into tokens and is joined
  // again: "5/3 10:30" has the date parts 5 and 3 and the time "10:30".
  for (std::size_t k = dateCount; k < tokens.size(); ++k) timeText += (timeText.empty() ? "" : " ") + tokens[k];
  if (timeStart < text.size()) timeText += (timeText.empty() ? "" : " ") + text.substr(timeStart);
  timeText = Trim(timeText);
  // A text without any date part may still be a time alone; the value is then just that time of
  // day.
  if (dateCount == 0) return !timeText.empty() && TryStrToTime(timeText, value);
  // A single number or month name is too little for a date and is refused rather than completed.
  if (dateCount == 1) return false;
  AnsiString dateText;
  for (std::size_t k = 0; k < dateCount; ++k) {
    if (k > 0) dateText += separator;
    // Month names are turned into numbers because the text is rebuilt for TryStrToDate in the
    // order the user typed, which has to agree with the short date format.
    const Integer month = IsDigits(tokens[k]) ? 0 : MonthOfName(tokens[k]);
    dateText += month ? IntToStr(month) : tokens[k];
  }
  TDateTime date = 0, time = 0;
  if (!TryStrToDate(dateText, date)) return false;
  if (!timeText.empty() && !TryStrToTime(timeText, time)) return false;
  value = CombineDateTime(date, time);
  return true;
}

// A date text as the variant conversion or the platform reads it; raises EConvertError.
TDateTime ConvertDateText(const AnsiString& text, Boolean localeParser) {
  if (!localeParser) return StrToDateTime(text);
  TDateTime value = 0;
  // TryStrToTime and TryStrToDate only report false, so the failure is raised here to make both
  // readings fail in the same way for the callers' handlers.
  if (!LocaleTextToDateTime(text, value)) throw EConvertError("'" + text + "' is not a valid date");
  return value;
}

bool InEditRange(TDateTime date) {
  // Written as a negated conjunction so that a NaN, for which every comparison is false, is
  // rejected as well. The bounds are those of a 32-bit day number.
  if (!(date > -2147483648.0 && date < 2147483647.0)) return false;
  if (!InPlatformRange(date)) return false;
  Integer y, m, d;
  DecodeParts(date, y, m, d);
  return y >= 1 && y <= 9999;
}

// The Gregorian reading of an edit text (smart words first).
TDateTime ParseGregorianEditText(const AnsiString& trimmed, Boolean platformFormats) {
  TDateTime result = NullDate;
  // Smart words are tried on the text as typed, before cleaning can blank out part of it. When one
  // matches, no parsing follows.
  if (!TrySmartTextToDate(trimmed, result)) {
    AnsiString text = trimmed;
    // Cleaning and conversion must get the same choice: with the locale's reading the date
    // separators become blanks, on which LocaleTextToDateTime splits; with the platform's reading
    // they stay for StrToDateTime.
    CleanDateText(text, !platformFormats);
    result = ConvertDateText(text, !platformFormats);
  }
  // A readable date outside the edit range ends up as NullDate, the same as no date.
  return InEditRange(result) ? result : NullDate;
}

}  // namespace

// ==== Smart date input =======================================================================

void LoadSmartWords(AnsiString (&words)[kSmartWordCount]) {
  // The order is a contract with TrySmartTextToDate: 0-2 are days around today, 3-9 Sunday to
  // Saturday, 10-16 the days of the current week, 17 and 18 the first and last day of the month,
  // 19 the current moment. The last entry must stay last, because AppendSmartWordsToMask leaves it
  // out by position.
  static constexpr PResStringRec kWords[kSmartWordCount] = {
      &cxSDateToday,  &cxSDateYesterday, &cxSDateTomorrow, &cxSDateSunday, &cxSDateMonday,
      &cxSDateTuesday, &cxSDateWednesday, &cxSDateThursday, &cxSDateFriday, &cxSDateSaturday,
      &cxSDateFirst,  &cxSDateSecond,    &cxSDateThird,    &cxSDateFourth, &cxSDateFifth,
      &cxSDateSixth,  &cxSDateSeventh,   &cxSDateBOM,      &cxSDateEOM,    &cxSDateNow};
  for (Integer i = 0; i < kSmartWordCount; ++i) words[i] = GetLocalizedResourceString(kWords[i]);
}

// Returns the index of the longest word that the trimmed text starts with, or -1 with length 0. No
// word boundary is required, so "today+3" matches. The length counts from the start of the trimmed
// text, so callers must cut the remainder from that text and not from the original.
Integer MatchSmartWord(const AnsiString& text, Integer& wordLength) {
  AnsiString words[kSmartWordCount];
  LoadSmartWords(words);
  std::array<Integer, kSmartWordCount> order;
  for (Integer i = 0; i < kSmartWordCount; ++i) order[i] = i;
  // Longer words first, so that a word is never taken for a shorter one it starts with.
  std::stable_sort(order.begin(), order.end(), [&](Integer a, Integer b) {
    // Words of equal length are ordered by text, and the stable sort keeps equal words in index
    // order, so the outcome is the same on every call.
    if (words[a].size() != words[b].size()) return words[a].size() > words[b].size();
    return AnsiCompareText(words[a], words[b]) > 0;
  });
  const AnsiString s = Trim(text);
  for (const Integer index : order) {
    const AnsiString& word = words[index];
    if (word.size() <= s.size() && AnsiSameText(s.substr(0, word.size()), word)) {
      wordLength = Integer(word.size());
      return index;
    }
  }
  wordLength = 0;
  return -1;
}

Boolean TrySmartTextToDate(const AnsiString& text, TDateTime& date) {
  const AnsiString s = Trim(text);
  Integer length = 0;
  const Integer index = MatchSmartWord(s, length);
  // The hook receives the text untrimmed, and its answer is final. Without a hook the date is left
  // untouched.
  if (index < 0) return SmartDateHook ? SmartDateHook(text, date) : false;
  const TDateTime today = Date();
  TDateTime result = today;
  switch (index) {
    case 0: result = today; break;
    case 1: result = today - 1; break;
    case 2: result = today + 1; break;
    case 17: result = GetFirstDayOfMonth(today); break;
    case 18: result = GetLastDayOfMonth(true, today); break;
    case 19: result = Now(); break;
    default:
      if (index >= 3 && index <= 9) {
        // DayOfWeek counts Sunday as 1. On a Wednesday (4) the word for Monday (index 4) gives 4 -
        // 3 + 1 - 4 = -2, so the result is today + 5, the coming Monday. The word for the current
        // weekday gives 0 and means today.
        const Integer d = (index - 3) + 1 - DayOfWeek(today);
        result = d >= 0 ? today + d : today + 7 + d;
      } else {
        // Indexes 10-16 pick a day within the current week as the format controller starts it. On
        // a Wednesday in a week from Monday the weekday index is 2, so index 10 gives today - 2
        // and index 16 gives today + 4.
        result = today - (GetWeekdayIndex(today) - (index - 10));
      }
      break;
  }
  const AnsiString rest = Trim(s.substr(std::size_t(length)));
  // An offset needs a sign and at least one more character: "+3" adds three days. A remainder that
  // is no such number is ignored, and the word alone still gives the date.
  if (rest.size() >= 2 && (rest[0] == '+' || rest[0] == '-')) {
    Integer days = 0;
    // Negated in 64 bits, because the smallest Integer has no positive counterpart of the same
    // width.
    if (TryStrToInt(Trim(rest.substr(1)), days)) result += rest[0] == '+' ? days : -Int64(days);
  }
  date = result;
  return true;
}

// Runs of ordinary characters are put in quotes, while an apostrophe closes the run and is written
// escaped outside it: o'clock becomes 'o'\''clock'. The flag tells whether a quote is open, so
// nothing is added for an empty word.
void QuoteForRegExpr(AnsiString& mask, const AnsiString& word) {
  bool open = false;
  for (const char c : word) {
    if (c == '\'') {
      if (open) mask += '\'';
      open = false;
      mask += "\\'";
    } else {
      if (!open) mask += '\'';
      open = true;
      mask += c;
    }
  }
  if (open) mask += '\'';
}

void AppendSmartWordsToMask(AnsiString& mask, Boolean withNow) {
  AnsiString words[kSmartWordCount];
  LoadSmartWords(words);
  AnsiString result = "(" + mask + ")|(";
  // The word for the current moment is the last entry, so a mask without it simply stops one index
  // earlier.
  const Integer last = withNow ? kSmartWordCount - 1 : kSmartWordCount - 2;
  for (Integer i = 0; i <= last; ++i) {
    if (i > 0) result += "|";
    QuoteForRegExpr(result, words[i]);
  }
  // After a word the mask allows an optional sign followed by one to four digits, the offset that
  // TrySmartTextToDate reads. The offset belongs to the second alternative only, not to the
  // original mask.
  mask = result + ")((\\+|-)\\d(\\d(\\d\\d?)?)?)?";
}

// ==== Date parts and boundaries ==============================================================

TDateTime GetDatePart(TDateTime date) {
  // A NaN is treated as day 0 here and as midnight in GetTimePart, so the arithmetic that follows
  // gets an ordinary number.
  if (std::isnan(date)) return 0;
  // GetTimePart uses the same time-stamp conversion over the same range, so the two parts agree on
  // the day to which a value close to midnight belongs.
  if (date >= MinDateTime - 1 && date < MaxDateTime + 1) return TDateTime(DateTimeToTimeStamp(date).Date - DateDelta);
  return std::trunc(date);
}

TDateTime GetTimePart(TDateTime date) {
  if (std::isnan(date)) return 0;
  if (date >= MinDateTime - 1 && date < MaxDateTime + 1)
    return TDateTime(DateTimeToTimeStamp(date).Time) / MSecsPerDay;
  // Before 30 December 1899 the fraction is negative but still counts forward from midnight: -1.25
  // is 06:00 on day -1, so the time is 0.25.
  return std::fabs(date - std::trunc(date));
}

Integer GetMonthIndex(TDateTime date) {
  Integer y, m, d;
  DecodeParts(date, y, m, d);
  // Numbers the months consecutively from January of year 1, which is 1. December 2023 gives 24276
  // and January 2024 gives 24277, so differences are distances in months.
  return y * 12 + m - 12;
}

Integer DecodeDatePart(TcxDateElement element, TcxCustomCalendarTable* calendar, TDateTime date) {
  Integer y, m, d;
  // A nil calendar means Gregorian parts here, unlike the text functions, where nil stands for the
  // locale's calendar. With a table, the year returned is the year within its era.
  if (calendar) {
    const TcxEraDateTime parts = calendar->SplitDateTime(date);
    y = parts.Year, m = parts.Month, d = parts.Day;
  } else {
    DecodeParts(date, y, m, d);
  }
  switch (element) {
    case deYear: return y;
    case deMonth: return m;
    default: return d;
  }
}

Boolean IsLeapYearNumber(Integer year) {
  const Int64 y = year;
  // 1900 is no leap year, 2000 is. Year 0 and negative years follow the same rule.
  return FloorMod(y, 4) == 0 && (FloorMod(y, 100) != 0 || FloorMod(y, 400) == 0);
}

Integer DaysInMonth(Integer year, Integer month) {
  static constexpr Integer kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // A length of 0 for an impossible month makes TryMakeDate refuse the day, which
  // GetLastDayOfMonth relies on for dates it cannot decode.
  if (month < 1 || month > 12) return 0;
  return month == 2 && IsLeapYearNumber(year) ? 29 : kDays[month - 1];
}

Integer GetWeekdayIndex(TDateTime date) {
  // With the week starting on Monday (1), a Sunday gives 0 - 1 = -1 and becomes 6, the last
  // position. With a start day of 0..6 one correction is enough.
  Integer result = WeekdayOfAny(date) - GetFormatController()->GetWeekStartDay();
  if (result < 0) result += 7;
  return result;
}

TDateTime GetFirstDayOfMonth(TDateTime date) {
  Integer y, m, d;
  DecodeParts(date, y, m, d);
  TDateTime result = 0;
  // A date that cannot be decoded is returned as its own whole day. The same fallback serves the
  // other three boundary functions.
  return TryMakeDate(y, m, 1, result) ? result : GetDatePart(date);
}

TDateTime GetFirstDayOfYear(TDateTime date) {
  Integer y, m, d;
  DecodeParts(date, y, m, d);
  TDateTime result = 0;
  return TryMakeDate(y, 1, 1, result) ? result : GetDatePart(date);
}

TDateTime GetLastDayOfMonth(Boolean dateOnly, TDateTime date) {
  Integer y, m, d;
  DecodeParts(date, y, m, d);
  TDateTime result = 0;
  if (!TryMakeDate(y, m, DaysInMonth(y, m), result)) return GetDatePart(date);
  // Without dateOnly the result is the last millisecond of the day, so a range ending there
  // includes that whole day. CombineDateTime is needed because the day number may be negative.
  return dateOnly ? result : CombineDateTime(result, EncodeTime(23, 59, 59, 999));
}

TDateTime GetLastDayOfYear(Boolean dateOnly, TDateTime date) {
  Integer y, m, d;
  DecodeParts(date, y, m, d);
  TDateTime result = 0;
  if (!TryMakeDate(y, 12, 31, result)) return GetDatePart(date);
  return dateOnly ? result : CombineDateTime(result, EncodeTime(23, 59, 59, 999));
}

Integer LocaleWeekStartDay() {
  const Integer d = StrToIntDef(GetLocaleStr(GetThreadLocale(), LOCALE_IFIRSTDAYOFWEEK, "0"), 0);
  // The locale counts from Monday (0) to Sunday (6), the result from Sunday (0): 6 becomes 0 and 0
  // becomes 1. A missing setting therefore gives Monday.
  return d == 6 ? 0 : d + 1;
}

TDateTime WeekStartOnOrBefore(TDateTime date, Integer firstWeekday) {
  // For a Sunday (0) and a week from Monday (1), the floored modulus of -1 is 6 days back; a plain
  // remainder would move the date forward.
  const Integer back = Integer(FloorMod(WeekdayOfAny(date) - firstWeekday, 7));
  return GetDatePart(date) - back;
}

namespace {

// The first day of week 1 of a Gregorian year by the rule (1-3).
TDateTime FirstWeekStart(Integer year, Integer firstWeekday, Integer rule) {
  TDateTime january = 0;
  // Reached for instance with year 0, when the caller's date could not be decoded.
  if (!TryMakeDate(year, 1, 1, january)) return MinDateTime;
  TDateTime p = WeekStartOnOrBefore(january, firstWeekday);
  // Rule 1 keeps the week that contains 1 January, rule 2 asks for a whole week in the year, rule
  // 3 for at least four days. 1 January 2021 is a Friday, so with weeks from Monday p is 28
  // December: rule 1 keeps it, the other two move to 4 January.
  if (rule == 2 && YearOfAny(p) < year) p += 7;
  if (rule == 3 && YearOfAny(p + 3) < year) p += 7;
  return p;
}

}  // namespace

// Numbers a week by the Gregorian year. Rule 0 stands for the locale's rule; firstWeekday counts
// from Sunday as 0.
Integer WeekNumberOfDate(Integer firstWeekday, Integer rule, TDateTime date) {
  if (rule == 0) rule = LocaleFirstWeekRule();
  const TDateTime day = GetDatePart(date);
  Integer y, m, d;
  DecodeParts(day, y, m, d);
  // Weeks are counted from the first week's start in the date's own year; the division
  // truncates toward zero, so the January days before that week count as week 1.
  const TDateTime p = FirstWeekStart(y, firstWeekday, rule);
  const Integer week = Integer((day - p) / 7) + 1;
  // The last days of December may already belong to week 1 of the next year. Under rule 2 they
  // cannot, because a week shared by two years is not whole.
  if (m == 12) {
    const TDateTime s = WeekStartOnOrBefore(day, firstWeekday);
    Integer y2, m2, d2;
    if (rule == 1) {
      DecodeParts(s + 6, y2, m2, d2);
      if (m2 == 1) return 1;
    } else if (rule == 3) {
      // The fourth day of the week decides: 30 December 2024 is a Monday, three days later it is 2
      // January, so the week has four days or more in 2025 and is week 1.
      DecodeParts(s + 3, y2, m2, d2);
      if (m2 == 1) return 1;
    }
  }
  return week;
}

// NullDate is the empty value and passes whatever the edit limits are.
Boolean IsValidDate(TDateTime date) { return date == NullDate || (date >= MinEditDate && date <= MaxEditDateTime); }

// ==== Locale access ==========================================================================

AnsiString LocaleInfoText(LCID locale, LCTYPE type) {
  AnsiString text = GetLocaleInfo(locale, type);
  if (text.size() > 255) text.resize(255);
  return text;
}

Integer LocaleCalendarType() {
  // A missing or unreadable setting counts as the Gregorian calendar.
  return StrToIntDef(LocaleInfoText(GetThreadLocale(), LOCALE_ICALENDARTYPE), CAL_GREGORIAN);
}

// The caller owns the new table; in this code a TTableOwner frees it.
TcxCustomCalendarTable* CreateCalendarTable(Integer calendarType) {
  switch (calendarType) {
    case CAL_JAPAN: return new TcxJapaneseCalendarTable;
    case CAL_TAIWAN: return new TcxTaiwanCalendarTable;
    case CAL_KOREA: return new TcxKoreanCalendarTable;
    case CAL_HIJRI: return new TcxHijriCalendarTable;
    case CAL_THAI: return new TcxThaiCalendarTable;
    case CAL_HEBREW: return new TcxHebrewCalendarTable;
    case CAL_GREGORIAN:
    case CAL_GREGORIAN_US:
    case CAL_GREGORIAN_ME_FRENCH:
    case CAL_GREGORIAN_ARABIC:
    case CAL_GREGORIAN_XLIT_ENGLISH:
    // The variants share one class but keep their identifier, on which the first weekday and the
    // Gregorian test depend.
    case CAL_GREGORIAN_XLIT_FRENCH: return new TcxGregorianCalendarTable(calendarType);
    default: return new TcxGregorianCalendarTable;
  }
}

TcxCustomCalendarTable* CreateLocaleCalendarTable() { return CreateCalendarTable(LocaleCalendarType()); }

// A nil calendar asks about the locale's calendar, and is answered from the type alone without
// creating a table.
Boolean IsGregorianCalendarTable(TcxCustomCalendarTable* calendar) {
  // A type the tables do not know is read with the Gregorian table.
  const Integer ident = calendar ? calendar->CalendarIdent() : LocaleCalendarType();
  if (!calendar && (ident < CAL_JAPAN || ident > CAL_HEBREW)) return true;
  return ident == CAL_GREGORIAN || ident == CAL_GREGORIAN_US || (ident >= CAL_GREGORIAN_ME_FRENCH && ident <= CAL_GREGORIAN_XLIT_FRENCH);
}

Boolean BoundGetCalendarInfo(Integer calendar, Cardinal type, AnsiString& text, Integer& value) {
  // The platform offers no calendar information: every caller takes its documented fallback.
  text.clear();
  // ParseYearText sees the 0 as "no limit given" and works out its own two-digit year limit.
  value = 0;
  return false;
}

TFormatSettings LocaleFormatSettings() {
  // Starting from the global settings keeps what is not read from the locale below, such as month
  // names and the century window.
  TFormatSettings settings = FormatSettings;
  const LCID locale = GetThreadLocale();
  const AnsiString dateSeparator = LocaleInfoText(locale, LOCALE_SDATE);
  const AnsiString timeSeparator = LocaleInfoText(locale, LOCALE_STIME);
  // The settings hold one character per separator, so only the first character of the locale's
  // text is used, with a fixed default when it is empty.
  settings.DateSeparator = dateSeparator.empty() ? '/' : dateSeparator[0];
  settings.TimeSeparator = timeSeparator.empty() ? ':' : timeSeparator[0];
  settings.ShortDateFormat = LocaleInfoText(locale, LOCALE_SSHORTDATE);
  settings.LongDateFormat = LocaleInfoText(locale, LOCALE_SLONGDATE);
  settings.LongTimeFormat = LocaleInfoText(locale, LOCALE_STIMEFORMAT);
  settings.TimeAMString = LocaleInfoText(locale, LOCALE_S1159);
  settings.TimePMString = LocaleInfoText(locale, LOCALE_S2359);
  return settings;
}

// ==== Names and captions =====================================================================

Boolean FormatDateWithLocale(AnsiString& text, Cardinal flags, const AnsiString& pattern, TDateTime date) {
  // There are two ways to the text. With platform formats in a Gregorian locale the pattern is
  // expanded here and the result is true even if the text stays empty; flags play no part.
  // Otherwise the locale formats it, and an empty text is reported as false so that callers can
  // take their fallback.
  if (UsePlatformFormats() && IsGregorianCalendarTable(nullptr)) {
    FormatDateByPattern(pattern.empty() ? FormatSettings.LongDateFormat : pattern, 0, text, date);
    return true;
  }
  text = GetDateFormat(GetThreadLocale(), flags, date, pattern);
  return !text.empty();
}

void FormatDateByPattern(const AnsiString& pattern, char fixedSeparator, AnsiString& text, TDateTime date) {
  text.clear();
  if (!InPlatformRange(date)) return;
  Word year, month, day;
  DecodeDate(date, year, month, day);
  const Integer weekday = WeekdayOfAny(date);
  AnsiString separator;
  // A separator is held back until another element follows, so text before the first element and
  // after the last one disappears: "yyyy. MM. dd." gives "2024. 03. 05". A fixedSeparator replaces
  // whatever stood between the elements.
  auto element = [&](const AnsiString& value) {
    if (!text.empty()) text += fixedSeparator ? AnsiString(1, fixedSeparator) : separator;
    separator.clear();
    text += value;
  };
  // Pads on the left with zeros and never shortens a longer number.
  auto padded = [](Integer value, Integer width) {
    AnsiString s = IntToStr(value);
    return s.size() < std::size_t(width) ? AnsiString(width - s.size(), '0') + s : s;
  };
  std::size_t i = 0;
  while (i < pattern.size()) {
    // Letters are compared without case, so both "MM" and "mm" mean the month; this formatter has
    // no minutes.
    const char c = char(std::tolower(static_cast<unsigned char>(pattern[i])));
    std::size_t run = 1;
    while (i + run < pattern.size() && std::tolower(static_cast<unsigned char>(pattern[i + run])) == c) ++run;
    switch (c) {
      case 'd':
        if (run == 1) element(IntToStr(Integer(day)));
        else if (run == 2) element(padded(day, 2));
        else if (run == 3) element(FormatSettings.ShortDayNames[weekday]);
        else element(FormatSettings.LongDayNames[weekday]);
        break;
      // The era letter writes nothing, and the separators around it run together until the next
      // element.
      case 'e': break;
      // Only four or more letters give the name; one to three give the two-digit number.
      case 'm': element(run >= 4 ? FormatSettings.LongMonthNames[month - 1] : padded(month, 2)); break;
      case 'y': element(run >= 4 ? padded(year % 10000, 4) : padded(year % 100, 2)); break;
      // Taken from the pattern itself rather than the lowered character, so literal text keeps its
      // case.
      default: separator.append(run, pattern[i]); break;
    }
    i += run;
  }
}

void GetLongMonthName(TcxCustomCalendarTable* calendar, AnsiString& text, TDateTime date) {
  TCalendarRef cal(calendar);
  const TcxEraDateTime parts = cal->SplitDateTime(date);
  const Boolean gregorian = IsGregorianCalendarTable(cal.Get());
  // A Gregorian table with platform formats takes its names straight from the format settings. In
  // every other case the locale is asked first, and the names by number are only the fallback.
  if (!(gregorian && UsePlatformFormats())) {
    const TDateTime first = cal->JoinDateTime({parts.Era, parts.Year, parts.Month, 1});
    if (FormatDateWithLocale(text, 0, "MMMM", first)) return;
  }
  // Month 13 of a long calendar year has no entry among the twelve names, so the text becomes
  // empty.
  text = parts.Month >= 1 && parts.Month <= 12 ? FormatSettings.LongMonthNames[parts.Month - 1] : AnsiString();
}

void MonthNameInCalendar(Integer year, Integer month, TcxCustomCalendarTable* calendar, AnsiString& text) {
  TCalendarRef cal(calendar);
  text.clear();
  // A month the year does not have gives an empty name. The month parsers rely on this when they
  // try month 13 in a Hebrew year with only 12 months.
  if (!cal->MonthInRange(year, month)) return;
  GetLongMonthName(cal.Get(), text, cal->JoinDate({-1, year, month, 1}));
}

void GetYearText(TcxCustomCalendarTable* calendar, AnsiString& text, TDateTime date) {
  TCalendarRef cal(calendar);
  const TcxEraDateTime parts = cal->SplitDateTime(date);
  // The locale writes the years of its own calendar; another calendar's year is its number.
  if (IsLocaleCalendar(cal.Get()) && FormatDateWithLocale(text, 0, "yyyy", cal->JoinDateTime(parts))) return;
  text = IntToStr(parts.Year);
}

void GetMonthYearCaption(TcxCustomCalendarTable* calendar, AnsiString& text, TDateTime date) {
  TCalendarRef cal(calendar);
  if (UsePlatformFormats() && IsGregorianCalendarTable(cal.Get())) {
    FormatDateByPattern("mmmm yyyy", ' ', text, date);
    return;
  }
  AnsiString format;
  Integer unused = 0;
  // The locale's own year-and-month format has priority; without one the month name and the year
  // are joined with a blank.
  if (BoundGetCalendarInfo(cal->CalendarIdent(), CAL_SYEARMONTH, format, unused) &&
      FormatDateWithLocale(text, 0, format, date))
    return;
  AnsiString month, year;
  GetLongMonthName(cal.Get(), month, date);
  GetYearText(cal.Get(), year, date);
  text = month + " " + year;
}

void DayOfWeekCaption(Integer day, Byte charset, AnsiString& text) {
  text.clear();
  // Days count from 1 for Monday to 7 for Sunday. The platform's name array starts with Sunday,
  // hence day % 7 below, while the locale's names start with Monday, hence day - 1.
  if (day < 1 || day > 7) return;
  if (UsePlatformFormats() && IsGregorianCalendarTable(nullptr)) {
    text = FormatSettings.ShortDayNames[day % 7];
  } else {
    const LCTYPE first = OsWinVista ? LOCALE_SSHORTESTDAYNAME1 : LOCALE_SABBREVDAYNAME1;
    text = LocaleInfoText(GetThreadLocale(), first + LCTYPE(day - 1));
  }
  if (text.empty()) return;
  // One character is left: normally the first, but the last for the charsets tested here, since
  // Chinese weekday names begin alike and differ at the end.
  text = IsChineseOrArabicCharset(charset, text) ? text.substr(text.size() - 1) : text.substr(0, 1);
}

void DayNumberText(AnsiString& text, TDateTime date) {
  if (FormatDateWithLocale(text, 0, "d", date)) return;
  text = InPlatformRange(date) ? FormatDateTime("d", date) : AnsiString();
}

void CalendarDayText(Integer day, TcxCustomCalendarTable* calendar, AnsiString& text) {
  TCalendarRef cal(calendar);
  // Only the day number matters, so the date is built in month 1 of the calendar's first year.
  DayNumberText(text, cal->JoinDate({-1, cal->FirstYear(), 1, day}));
}

void CalendarDateTimeText(AnsiString& text, TDateTime date) {
  FormatDateWithLocale(text, 0, LocaleInfoText(GetThreadLocale(), LOCALE_SSHORTDATE), date);
  // Midnight counts as "no time", so such dates are written without one.
  if (GetTimePart(date) > 0) text += " " + TimeToStr(date);
}

// ==== Edit text ==============================================================================

AnsiString EditDateFormatPattern(Boolean fourDigitYear, Boolean platformFormats, TDateTime date) {
  AnsiString pattern;
  if (platformFormats) {
    pattern = FormatSettings.ShortDateFormat;
    // Only this branch puts the time into the pattern; for the locale's pattern
    // DateTimeToEditTextWith appends the time itself.
    if (GetTimePart(date) != 0) pattern += " " + FormatSettings.LongTimeFormat;
  } else {
    pattern = LocaleInfoText(GetThreadLocale(), LOCALE_SSHORTDATE);
  }
  if (fourDigitYear) {
    const AnsiString upper = UpperCase(pattern);
    // Only a plain two-digit year is widened: "dd.MM.yy" becomes "dd.MM.yyyy", while a pattern
    // that already has three or more year letters is left alone.
    if (upper.find("YY") != AnsiString::npos && upper.find("YYY") == AnsiString::npos) {
      // The search goes on four characters further, behind the year just doubled; otherwise the
      // inserted letters would be found and doubled again. The upper-case copy is made anew
      // because the pattern has grown.
      for (std::size_t i = upper.find("YY"); i != AnsiString::npos; i = UpperCase(pattern).find("YY", i + 4))
        pattern.insert(i, pattern.substr(i, 2));
    }
  }
  return pattern;
}

void DateTimeToEditTextWith(Boolean fourDigitYear, Boolean platformFormats, AnsiString& text, TDateTime date) {
  text.clear();
  // NullDate is shown as an empty text, which the parser turns back into NullDate.
  if (date == NullDate) return;
  const AnsiString pattern = EditDateFormatPattern(fourDigitYear, platformFormats, date);
  if (platformFormats) {
    text = InPlatformRange(date) ? FormatDateTime(pattern, date) : AnsiString();
    return;
  }
  const LCID locale = GetThreadLocale();
  text = GetDateFormat(locale, 0, date, pattern);
  if (text.empty()) {
    try {
      text = VarToStr(VarFromDateTime(date));
    } catch (const Exception&) {
      text.clear();
    }
    // The fallback has written the value as a whole, so no time is appended to it.
    return;
  }
  if (GetTimePart(date) != 0) text += " " + GetTimeFormat(locale, 0, date, "");
}

void DateTimeToEditText(Boolean useDisplayFormat, Boolean withTime, Boolean fourDigitYear, AnsiString& text,
                        TDateTime date) {
  text.clear();
  if (date == NullDate) return;
  // Tested before the display format: in a locale with another calendar the controller's formats
  // are not used.
  if (!IsGregorianCalendarTable(nullptr)) {
    CalendarDateTimeText(text, date);
    return;
  }
  if (useDisplayFormat) {
    const TcxFormatController* controller = GetFormatController();
    if (!InPlatformRange(date)) return;
    // Without a time the whole day is formatted, so a display format with time fields would show
    // midnight.
    text = withTime ? FormatDateTime(controller->GetDateTimeDisplayFormat(), date)
                    : FormatDateTime(controller->GetDateDisplayFormat(), GetDatePart(date));
    return;
  }
  DateTimeToEditTextWith(fourDigitYear, UsePlatformFormats(), text, date);
}

// Blanks out the literal words of the controller's date and time formats, so that the parser finds
// only values. With a literal "de", the text "5 de 3 de 2024" ends up as "5 3 2024". Separators
// and the morning and afternoon marks are spared, because they carry meaning.
void CleanDateText(AnsiString& text, Boolean useLocaleSeparators) {
  const LCID locale = GetThreadLocale();
  std::vector<AnsiString> separatorWords;
  if (useLocaleSeparators) {
    separatorWords = {LocaleInfoText(locale, LOCALE_SDATE), LocaleInfoText(locale, LOCALE_STIME),
                      GetLocaleStr(locale, LOCALE_S1159, "am"), GetLocaleStr(locale, LOCALE_S2359, "pm")};
  } else {
    separatorWords = {AnsiString(1, FormatSettings.DateSeparator), AnsiString(1, FormatSettings.TimeSeparator),
                      FormatSettings.TimeAMString, FormatSettings.TimePMString};
  }
  // Both sides of the comparison below are trimmed and upper-cased, so case and surrounding blanks
  // do not matter.
  for (AnsiString& word : separatorWords) word = AnsiUpperCase(Trim(word));
  const TcxFormatController* controller = GetFormatController();
  for (const TcxDateTimeFormatInfo* info : {&controller->GetDateFormatItems(), &controller->GetTimeFormatItems()}) {
    for (const TcxDateTimeFormatItem& item : info->Items) {
      if (item.Kind != dfiLiteral) continue;
      const AnsiString literal = AnsiUpperCase(Trim(item.Data));
      if (literal.empty() || std::find(separatorWords.begin(), separatorWords.end(), literal) != separatorWords.end())
        continue;
      AnsiString upper = AnsiUpperCase(text);
      for (std::size_t at = upper.find(literal); at != AnsiString::npos; at = upper.find(literal, at + literal.size())) {
        // The literal is replaced by the same number of blanks, which keeps positions in the text
        // and in its upper-case copy aligned for the next search.
        text.replace(at, literal.size(), AnsiString(literal.size(), ' '));
        upper.replace(at, literal.size(), AnsiString(literal.size(), ' '));
      }
    }
  }
  text = Trim(text);
  AnsiString shrunk;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool blank = static_cast<unsigned char>(text[i]) <= ' ';
    const bool nextBlank = i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) <= ' ';
    // A blank is dropped when another follows, so each run keeps its last one. Control characters
    // such as tabs count as blanks too.
    if (!(blank && nextBlank)) shrunk += text[i];
  }
  text = shrunk;
  if (useLocaleSeparators) {
    // Done after the shrinking, so runs of blanks can appear again: "5. 3. 2024" becomes "5  3
    // 2024". LocaleTextToDateTime skips the empty tokens between them.
    const AnsiString separator = LocaleInfoText(locale, LOCALE_SDATE);
    if (!separator.empty())
      for (std::size_t at = text.find(separator); at != AnsiString::npos; at = text.find(separator, at + separator.size()))
        text.replace(at, separator.size(), AnsiString(separator.size(), ' '));
  }
}

TDateTime ParseEditDateText(const AnsiString& text, Boolean platformFormats) {
  // Typed text often fails to parse, so an Exception ends here as NullDate. The choice of formats
  // affects only the Gregorian reading.
  try {
    const AnsiString trimmed = Trim(text);
    if (trimmed.empty()) return NullDate;
    if (IsGregorianCalendarTable(nullptr)) return ParseGregorianEditText(trimmed, platformFormats);
    return ParseDateInCalendar(trimmed);
  } catch (const Exception&) {
    return NullDate;
  }
}

Boolean TryEditTextToDate(const AnsiString& text, TDateTime& date) {
  // An empty text gives false as well, because it reads as NullDate.
  date = ParseEditDateText(text, UsePlatformFormats());
  return date != NullDate;
}

Boolean TryTextToDateTime(const AnsiString& text, Boolean localeParser, TDateTime& date) {
  date = NullDate;
  try {
    // Differs from ParseEditDateText in the Gregorian branch: smart words are not recognised and
    // the edit range is not checked.
    if (IsGregorianCalendarTable(nullptr)) {
      AnsiString cleaned = text;
      CleanDateText(cleaned, localeParser);
      date = ConvertDateText(cleaned, localeParser);
    } else {
      date = ParseDateInCalendar(text);
    }
    return date != NullDate;
  } catch (const Exception&) {
    date = NullDate;
    return false;
  }
}

TDateTime ParseDateInCalendar(const AnsiString& text) {
  const Integer type = LocaleCalendarType();
  if (type >= CAL_JAPAN && type <= CAL_HEBREW) {
    TTableOwner calendar(CreateCalendarTable(type));
    TcxEraDateTime parts;
    // Scanning converts its fields with functions that raise on bad numbers. This branch lets that
    // pass, and ParseEditDateText and TryTextToDateTime catch it; a new caller has to expect it.
    if (!ScanCalendarDate(text, LocaleFormatSettings(), calendar.get(), parts)) return NullDate;
    return calendar->JoinDateTime(parts);
  }
  // Any other calendar reads as the Gregorian one (never back into this function).
  try {
    const AnsiString trimmed = Trim(text);
    return trimmed.empty() ? NullDate : ParseGregorianEditText(trimmed, UsePlatformFormats());
  } catch (const Exception&) {
    return NullDate;
  }
}

// The first date letter decides: 0 is month-day-year, 1 day-month-year, 2 year-month-day.
// "dd.MM.yyyy" gives 1 and "yyyy-MM-dd" gives 2; a format without such a letter counts as month
// first.
Integer DateOrderOf(const AnsiString& shortDateFormat) {
  for (const char c : shortDateFormat) {
    switch (c) {
      case 'm':
      case 'M': return 0;
      case 'd':
      case 'D': return 1;
      case 'y':
      case 'Y': return 2;
      default: break;
    }
  }
  return 0;
}

Boolean ScanCalendarDate(const AnsiString& text, const TFormatSettings& settings, TcxCustomCalendarTable* calendar,
                         TcxEraDateTime& date) {
  if (!calendar) return false;
  const AnsiString& format = settings.ShortDateFormat;
  std::size_t pos = 0;
  Integer eraOffset = 0;
  if (!format.empty() && (format[0] == 'g' || format[0] == 'G')) {
    // The era's name runs up to the first digit; the platform knows one era, whose offset is 0.
    while (pos < text.size() && !(text[pos] >= '0' && text[pos] <= '9')) ++pos;
  }
  const char separator = settings.DateSeparator;
  // Reads up to the stop character and steps over it, so the next call begins with the next field.
  // At the end of the text it yields an empty field.
  auto field = [&](char stop) {
    const std::size_t start = pos;
    while (pos < text.size() && text[pos] != stop) ++pos;
    AnsiString result = text.substr(start, pos - start);
    if (pos < text.size()) ++pos;
    return Trim(result);
  };
  AnsiString fields[3];
  fields[0] = field(separator);
  fields[1] = field(separator);
  // With a blank as separator, "5 Adar II 5784" first gives "5" and "Adar"; the next character is
  // not a digit, so "II" is joined to the month before the year is read.
  if (separator == ' ' && pos < text.size() && !(text[pos] >= '0' && text[pos] <= '9')) {
    // A month name of several words: the next word joins the month field.
    fields[1] += " " + field(' ');
  }
  // The third field ends at a blank, whatever the date separator is, which leaves the time as the
  // rest.
  fields[2] = field(' ');
  const Integer order = DateOrderOf(format);
  const AnsiString& yearText = order == 2 ? fields[0] : fields[2];
  const AnsiString& monthText = order == 0 ? fields[0] : fields[1];
  const AnsiString& dayText = order == 0 ? fields[1] : order == 1 ? fields[0] : fields[2];
  date = TcxEraDateTime();
  // The year has to be parsed before the month, because month names and the number of months can
  // depend on it.
  date.Year = calendar->ParseYearText(yearText);
  date.Month = calendar->ParseMonthText(date.Year, monthText);
  date.Day = calendar->ParseDayText(dayText);
  // This asks for the era of 1 January of year 1. Tables whose era begins on that day give index
  // 0, the others give -1, which EraAt reads as the base era.
  date.Era = calendar->EraOfYear(eraOffset + 1);
  const AnsiString rest = Trim(text.substr(std::min(pos, text.size())));
  if (!rest.empty()) {
    Word h, n, s, ms;
    DecodeTime(StrToTime(rest), h, n, s, ms);
    date.Hours = Byte(h), date.Minutes = Byte(n), date.Seconds = Byte(s), date.Milliseconds = ms;
  }
  return true;
}

// ==== Calendar tables ========================================================================

void TcxEra::Assign(TPersistent* source) {
  // A null source or one of another class fails the cast and goes to the inherited method.
  if (auto* era = dynamic_cast<TcxEra*>(source)) {
    FEra = era->FEra;
    FMaxEraYear = era->FMaxEraYear;
    FMinEraYear = era->FMinEraYear;
    FBeginDate = era->FBeginDate;
    FYearOffset = era->FYearOffset;
    return;
  }
  inherited::Assign(source);
}

TcxCustomCalendarTable::TcxCustomCalendarTable() : FEras(new TcxEras) {}

// The table owns its era list. The separate default eras of some descendants are freed in their
// own destructors.
TcxCustomCalendarTable::~TcxCustomCalendarTable() { FEras->Free(); }

// An era is named by its index in the list, not by its own era number, and -1 means the base era.
// Any other index outside the list gives null, which callers have to test.
TcxEra* TcxCustomCalendarTable::EraAt(Integer era) {
  if (era == -1) return BaseEra();
  return era >= 0 && era < FEras->GetCount() ? FEras->GetItem(era) : nullptr;
}

void TcxCustomCalendarTable::AddEraYearOffset(Integer& year, Integer era) {
  // Added in 64 bits and clamped, so an extreme year cannot overflow. An unknown era leaves the
  // year as it is.
  if (TcxEra* e = EraAt(era)) year = Integer(std::clamp<Int64>(Int64(year) + e->GetYearOffset(), INT_MIN, INT_MAX));
}

// Uses 1 January to choose the era. Where an era changes during the year, NormalizeEraYearAt with
// the real month and day is needed.
void TcxCustomCalendarTable::NormalizeEraYear(Integer& year, Integer& era) { NormalizeEraYearAt(year, era, 1, 1); }

// Converts the era year to a Gregorian one, finds the era in force on that day, and counts the
// year in it. In the Japanese table, year 64 of era index 2 is 1925 + 64 = 1989: on 7 January it
// stays as it is, on 8 January it becomes year 1 of index 3.
void TcxCustomCalendarTable::NormalizeEraYearAt(Integer& year, Integer& era, Integer month, Integer day) {
  Integer gregorian = year;
  AddEraYearOffset(gregorian, era);
  era = EraOfDate(gregorian, month, day);
  // Without an era for the day the year stays Gregorian and era is -1; the shifting methods test
  // for that.
  year = era >= 0 ? gregorian - FEras->GetItem(era)->GetYearOffset() : gregorian;
}

void TcxCustomCalendarTable::ClampDate(TDateTime& date) {
  // NaN needs its own test, since it is neither below nor above the limits; it becomes the
  // earliest date.
  if (std::isnan(date) || date < EarliestDate()) date = EarliestDate();
  else if (date > LatestDate()) date = LatestDate();
}

TDateTime TcxCustomCalendarTable::ShiftDays(const TcxEraDateTime& date, Integer count) {
  const TDateTime joined = JoinDateTime(date);
  // Days move on the whole day so that the time of day survives crossing 30 December 1899.
  TDateTime result = CombineDateTime(GetDatePart(joined) + count, GetTimePart(joined));
  ClampDate(result);
  return result;
}

// The forms that take a date split it in this calendar and leave the work to the form that takes a
// record. The year and week versions do the same.
TDateTime TcxCustomCalendarTable::ShiftMonthsOf(TDateTime date, Integer count) {
  return ShiftMonths(SplitDateTime(date), count);
}

TDateTime TcxCustomCalendarTable::ShiftMonths(const TcxEraDateTime& date, Integer count) {
  // EarliestDate is the failure value throughout the table's arithmetic, so a caller cannot tell
  // it from a real result on that day.
  if (!DayInRangeInEra(date.Era, date.Year, date.Month, date.Day)) return EarliestDate();
  // m is the month counted from the start of year y and may leave 1..12 in either direction. 31
  // January 2023 plus 13 months gives m = 14, which becomes month 2 of 2024, and the day is cut to
  // 29. March 2024 minus 5 gives -2, which becomes month 10 of 2023.
  Int64 m = Int64(date.Month) + count;
  Integer y = date.Year, e = date.Era;
  const bool forward = m > MonthCountInEra(e, y);
  // Walks year by year instead of dividing by 12, because Hebrew years have 12 or 13 months.
  while (m > MonthCountInEra(e, y) || m <= 0) {
    // A walk that leaves every calendar's years has no valid end.
    if (y < -20000 || y > 20000) return EarliestDate();
    if (forward) {
      const Integer n = MonthCountInEra(e, y);
      // A year without months would leave m unchanged or moving the wrong way, so the walk gives
      // up.
      if (n <= 0) return EarliestDate();
      m -= n;
      ++y;
    } else {
      const Integer n = MonthCountInEra(e, y - 1);
      if (n <= 0) return EarliestDate();
      m += n;
      --y;
    }
  }
  Integer day = std::min(date.Day, MonthLengthInEra(e, y, Integer(m)));
  // The era is settled only now, with the final month and day, because it can change in the middle
  // of a year.
  NormalizeEraYearAt(y, e, Integer(m), day);
  // A day in no era (before the first one, or past 9999) is outside the calendar: read as a year
  // of the default era it would land in another millennium.
  if (e < 0 && FEras->GetCount() > 0) return EarliestDate();
  // Copying the original record carries its time of day over to the result.
  TcxEraDateTime result = date;
  result.Era = e, result.Year = y, result.Month = Integer(m), result.Day = day;
  if (!DayInRangeInEra(e, y, Integer(m), day)) return EarliestDate();
  return JoinDateTime(result);
}

TDateTime TcxCustomCalendarTable::ShiftYearsOf(TDateTime date, Integer count) {
  return ShiftYears(SplitDateTime(date), count);
}

TDateTime TcxCustomCalendarTable::ShiftYears(const TcxEraDateTime& date, Integer count) {
  if (!DayInRangeInEra(date.Era, date.Year, date.Month, date.Day)) return EarliestDate();
  const Int64 target = Int64(date.Year) + count;
  // Checked in 64 bits before the value is narrowed to an Integer.
  if (target < -20000 || target > 20000) return EarliestDate();
  Integer y = Integer(target), e = date.Era;
  Integer normalYear = y, normalEra = e;
  NormalizeEraYear(normalYear, normalEra);
  // The first day of a year that begins before the first era (or lies past 9999) has no era: the
  // year stays one of the record's era, and its own month and day decide below.
  const Boolean hasEras = FEras->GetCount() > 0;
  if (normalEra >= 0 || !hasEras) y = normalYear, e = normalEra;
  if (!YearInRangeInEra(e, y)) return EarliestDate();
  // Month and day are cut to what the target year has: month 13 becomes 12 in a Hebrew year of 12
  // months, and 29 February becomes 28 in a common year.
  const Integer month = std::min(date.Month, MonthCountInEra(e, y));
  const Integer day = std::min(date.Day, MonthLengthInEra(e, y, month));
  // Normalised a second time, now with the real month and day. In the Japanese table 10 February
  // in year 63 of era index 2, plus one year, is still year 64 by 1 January but becomes year 1 of
  // index 3 here.
  NormalizeEraYearAt(y, e, month, day);
  if (e < 0 && hasEras) return EarliestDate();
  TcxEraDateTime result = date;
  result.Era = e, result.Year = y, result.Month = month, result.Day = day;
  return JoinDateTime(result);
}

TDateTime TcxCustomCalendarTable::ShiftWeeksOf(TDateTime date, Integer count) {
  return ShiftWeeks(SplitDateTime(date), count);
}

TDateTime TcxCustomCalendarTable::ShiftWeeks(const TcxEraDateTime& date, Integer count) {
  const Int64 days = Int64(count) * 7;
  // Four million days exceed the whole span of years 1 to 9999, about 3.65 million, so cutting the
  // count there changes no result: ShiftDays clamps to the calendar's limits anyway.
  return ShiftDays(date, Integer(std::clamp<Int64>(days, -4000000, 4000000)));
}

TcxEraDateTime TcxCustomCalendarTable::SplitDate(Integer year, Integer month, Integer day) {
  return SplitDateTimeParts(year, month, day, 0, 0, 0, 0);
}

// The parts taken here are Gregorian and the result is in this calendar; JoinDateTimeParts goes
// the other way and takes this calendar's parts. Invalid parts give the record of the earliest
// date.
TcxEraDateTime TcxCustomCalendarTable::SplitDateTimeParts(Integer year, Integer month, Integer day, Integer hours,
                                                          Integer minutes, Integer seconds, Integer milliseconds) {
  TDateTime d = 0, t = 0;
  if (!TryMakeDate(year, month, day, d) || !TryMakeTime(hours, minutes, seconds, milliseconds, t))
    return SplitDateTime(EarliestDate());
  return SplitDateTime(CombineDateTime(d, t));
}

Integer TcxCustomCalendarTable::DayOfYearOf(TDateTime date) { return DayOfYearIn(SplitDateTime(date)); }

Integer TcxCustomCalendarTable::DayOfYearIn(const TcxEraDateTime& date) {
  // Month lengths of the record's own era: an era year may be leap where the default era's
  // year of the same number is not.
  Int64 result = date.Day;
  // The bound of 13 keeps the loop short for a nonsensical month, since the Hijri JoinDateTime
  // passes its record on without checking it.
  for (Integer m = 1; m < date.Month && m <= 13; ++m) result += MonthLengthInEra(date.Era, date.Year, m);
  return Integer(std::clamp<Int64>(result, INT_MIN, INT_MAX));
}

// The forms without an era ask about the base era by passing -1. The checks and leap tests below
// follow the same pattern.
Integer TcxCustomCalendarTable::MonthLength(Integer year, Integer month) { return MonthLengthInEra(-1, year, month); }

Integer TcxCustomCalendarTable::YearLength(Integer year) { return YearLengthInEra(-1, year); }

Integer TcxCustomCalendarTable::EraOfYear(Integer year) { return EraOfDate(year, 1, 1); }

// Takes a Gregorian date and returns the index of the last listed era that has begun by then, or
// -1 before the first. This relies on the list being ordered by begin date.
Integer TcxCustomCalendarTable::EraOfDate(Integer year, Integer month, Integer day) {
  if (FEras->GetCount() == 0) return -1;
  TDateTime date = 0;
  if (!TryMakeDate(year, month, day, date)) return -1;
  Integer result = -1;
  for (Integer i = 0; i < FEras->GetCount(); ++i)
    if (FEras->GetItem(i)->GetBeginDate() <= date) result = i;
  return result;
}

TDateTime TcxCustomCalendarTable::WeekStartOf(TDateTime date) {
  TcxEraDateTime start;
  WeekStartIn(SplitDateTime(date), start);
  return JoinDateTime(start);
}

// Returns a whole day and does not clamp it, so the start may lie before the table's earliest
// date.
TDateTime TcxCustomCalendarTable::WeekStartFrom(TDateTime date, Integer startWeekday) {
  const Integer back = Integer(FloorMod(WeekdayOfAny(date) - startWeekday, 7));
  return GetDatePart(date) - back;
}

// Uses the calendar's own first weekday and, unlike WeekStartFrom, keeps the time of day. Code
// that compares week starts therefore has to take the date part first.
void TcxCustomCalendarTable::WeekStartIn(const TcxEraDateTime& date, TcxEraDateTime& result) {
  const Integer back = Integer(FloorMod(WeekdayIn(date) - FirstWeekdayOfCalendar(), 7));
  result = SplitDateTime(ShiftDays(date, -back));
}

void TcxCustomCalendarTable::WeekStartFromRecord(const TcxEraDateTime& date, Integer startWeekday,
                                                 TcxEraDateTime& result) {
  result = SplitDateTime(WeekStartFrom(JoinDateTime(date), startWeekday));
}

Integer TcxCustomCalendarTable::MonthCount(Integer year) { return MonthCountInEra(-1, year); }

Integer TcxCustomCalendarTable::YearOfDateValue(TDateTime date) { return SplitDateTime(date).Year; }

Integer TcxCustomCalendarTable::YearOfDate(const TcxEraDate& date) { return date.Year; }

Integer TcxCustomCalendarTable::YearOfDateTime(const TcxEraDateTime& date) { return date.Year; }

// Weekdays run from 0 for Sunday in every calendar, since the seven-day cycle does not depend on
// how years and months are counted.
Integer TcxCustomCalendarTable::WeekdayOf(TDateTime date) { return WeekdayOfAny(date); }

Integer TcxCustomCalendarTable::WeekdayIn(const TcxEraDateTime& date) { return WeekdayOf(JoinDateTime(date)); }

Integer TcxCustomCalendarTable::WeekNumberOf(TDateTime date, Integer startWeekday, Integer rule) {
  return WeekNumberIn(SplitDateTime(date), startWeekday, rule);
}

Boolean TcxCustomCalendarTable::DayIsLeap(Integer year, Integer month, Integer day) {
  return DayIsLeapInEra(-1, year, month, day);
}

Boolean TcxCustomCalendarTable::MonthIsLeap(Integer year, Integer month) { return MonthIsLeapInEra(-1, year, month); }

Boolean TcxCustomCalendarTable::YearIsLeap(Integer year) { return YearIsLeapInEra(-1, year); }

Boolean TcxCustomCalendarTable::YearInRange(Integer year) { return YearInRangeInEra(-1, year); }

Boolean TcxCustomCalendarTable::YearInRangeInEra(Integer era, Integer year) {
  return FirstYear() <= year && year <= LastYear();
}

Boolean TcxCustomCalendarTable::MonthInRange(Integer year, Integer month) { return MonthInRangeInEra(-1, year, month); }

Boolean TcxCustomCalendarTable::MonthInRangeInEra(Integer era, Integer year, Integer month) {
  // The order of the tests matters: the number of months is asked only for a year within the
  // range.
  return YearInRangeInEra(era, year) && month >= 1 && Cardinal(month) <= Cardinal(MonthCountInEra(era, year));
}

Boolean TcxCustomCalendarTable::DayInRange(Integer year, Integer month, Integer day) {
  return DayInRangeInEra(-1, year, month, day);
}

Boolean TcxCustomCalendarTable::DayInRangeInEra(Integer era, Integer year, Integer month, Integer day) {
  return MonthInRangeInEra(era, year, month) && day >= 1 &&
         Cardinal(day) <= Cardinal(MonthLengthInEra(era, year, month));
}

Boolean TcxCustomCalendarTable::DateInRange(TDateTime date) {
  const TcxEraDateTime parts = SplitDateTime(date);
  return DayInRangeInEra(parts.Era, parts.Year, parts.Month, parts.Day);
}

TDateTime TcxCustomCalendarTable::JoinDate(const TcxEraDate& date) {
  TcxEraDateTime parts;
  parts.Era = date.Era, parts.Year = date.Year, parts.Month = date.Month, parts.Day = date.Day;
  return JoinDateTime(parts);
}

TDateTime TcxCustomCalendarTable::JoinDateParts(Integer year, Integer month, Integer day) {
  return JoinDateTimeParts(year, month, day, 0, 0, 0, 0);
}

TDateTime TcxCustomCalendarTable::JoinDateTimeParts(Integer year, Integer month, Integer day, Integer hours,
                                                    Integer minutes, Integer seconds, Integer milliseconds) {
  // These limits only protect the casts to Byte and Word below: 256 hours would wrap to 0. Whether
  // the time is a real one is decided in JoinDateTime.
  if (hours < 0 || hours > 255 || minutes < 0 || minutes > 255 || seconds < 0 || seconds > 255 || milliseconds < 0 ||
      milliseconds > 65535)
    return EarliestDate();
  TcxEraDateTime parts;
  parts.Era = -1, parts.Year = year, parts.Month = month, parts.Day = day;
  parts.Hours = Byte(hours), parts.Minutes = Byte(minutes), parts.Seconds = Byte(seconds);
  parts.Milliseconds = Word(milliseconds);
  return JoinDateTime(parts);
}

Integer TcxCustomCalendarTable::ParseDayText(const AnsiString& text) { return StrToInt(text); }

// Tries the long names, then the short ones, and finally a number, which raises when the text is
// none. The year is of no use here, but descendants need it for their month names.
Integer TcxCustomCalendarTable::ParseMonthText(Integer year, const AnsiString& text) {
  for (Integer m = 0; m < 12; ++m)
    if (AnsiCompareText(text, FormatSettings.LongMonthNames[m]) == 0) return m + 1;
  for (Integer m = 0; m < 12; ++m)
    if (AnsiCompareText(text, FormatSettings.ShortMonthNames[m]) == 0) return m + 1;
  return StrToInt(text);
}

Integer TcxCustomCalendarTable::ParseYearText(const AnsiString& text) {
  const Integer value = StrToInt(text);
  // More than two characters count as a year written in full, so "0024" stays year 24.
  if (text.size() > 2) return value;
  AnsiString unusedText;
  Integer limit = 0;
  BoundGetCalendarInfo(CalendarIdent(), CAL_ITWODIGITYEARMAX | CAL_RETURN_NUMBER, unusedText, limit);
  if (limit <= 0) {
    // Without the platform's limit, two-digit years follow the century window of the format
    // settings, counted in this calendar's years; era calendars keep them as written.
    const Integer current = YearOfDateValue(Date());
    const Integer window = FormatSettings.TwoDigitYearCenturyWindow;
    if (current < 100) limit = 99;
    else limit = window > 0 ? current - window + 99 : current / 100 * 100 + 99;
  }
  // With the limit 2073, 24 becomes 2024, and since 73 is not below 24 it stays; 80 becomes 2080,
  // and since 73 is below 80 it falls back to 1980. With the limit 99 the number is kept as
  // written.
  Integer result = value + limit / 100 * 100;
  if (limit % 100 < value) result -= 100;
  return result;
}

// The counterpart of WeekNumberOfDate for calendars whose year does not begin in January. Year
// boundaries come from SplitDateTime, and weeks begin on the calendar's own first weekday through
// WeekStartOf.
Integer TcxCustomCalendarTable::LunarWeekNumberIn(const TcxEraDateTime& date, Integer rule) {
  if (rule == 0) rule = LocaleFirstWeekRule();
  auto firstWeekStart = [&](Integer year) {
    TcxEraDateTime first;
    first.Year = year, first.Month = 1, first.Day = 1;
    TDateTime s = WeekStartOf(JoinDateTime(first));
    // The same rules as in FirstWeekStart: rule 2 skips a week that begins in the previous year,
    // rule 3 one whose fourth day still lies there.
    if (rule == 2 && SplitDateTime(s).Year < year) s += 7;
    if (rule == 3 && SplitDateTime(s + 3).Year < year) s += 7;
    return s;
  };
  const TDateTime day = GetDatePart(JoinDateTime(date));
  // Weeks count from the first week's start in the record's own year; the division truncates
  // toward zero, so the days of month 1 before that start count as week 1.
  const TDateTime s = firstWeekStart(date.Year);
  const Integer week = Integer((day - s) / 7) + 1;
  // The last month, 12 or 13, takes the role of December: its final days may already belong to
  // week 1 of the next year.
  if (date.Month == MonthCountInEra(date.Era, date.Year)) {
    TcxEraDateTime start;
    WeekStartIn(date, start);
    const TDateTime t = GetDatePart(JoinDateTime(start));
    if (rule == 1 && SplitDateTime(t + 6).Month == 1) return 1;
    if (rule == 3 && SplitDateTime(t + 3).Month == 1) return 1;
  }
  return week;
}

// ---- Gregorian -------------------------------------------------------------------------------

TcxGregorianCalendarTable::TcxGregorianCalendarTable() : FDefaultEra(new TcxEra(-1, 9999, 1, 0, NullDate)) {}

TcxGregorianCalendarTable::TcxGregorianCalendarTable(Integer calendarIdent) : TcxGregorianCalendarTable() {
  FCalendarIdent = calendarIdent;
}

// The default era is not in the era list, which the base destructor frees, so it has to be freed
// separately.
TcxGregorianCalendarTable::~TcxGregorianCalendarTable() { FDefaultEra->Free(); }

TcxEraDateTime TcxGregorianCalendarTable::SplitDateTime(TDateTime date) {
  // Clamped first, because decoding needs a date within the platform's range. A date outside the
  // calendar is therefore described by its nearest limit.
  ClampDate(date);
  TcxEraDateTime result;
  Word y, m, d, h, n, s, ms;
  DecodeDate(date, y, m, d);
  DecodeTime(date, h, n, s, ms);
  result.Era = EraOfDate(y, m, d);
  TcxEra* era = EraAt(result.Era);
  // The offset is the difference between the Gregorian year and the era year: in the Taiwan table
  // 2024 - 1911 gives 113, in the Thai one 2024 + 543 gives 2567.
  result.Year = y - (era ? era->GetYearOffset() : 0);
  result.Month = m, result.Day = d;
  result.Hours = Byte(h), result.Minutes = Byte(n), result.Seconds = Byte(s), result.Milliseconds = ms;
  return result;
}

TDateTime TcxGregorianCalendarTable::JoinDateTime(const TcxEraDateTime& date) {
  // The record is checked in its own era before the offset is added, since the year limits apply
  // to years as this calendar counts them.
  if (!DayInRangeInEra(date.Era, date.Year, date.Month, date.Day)) return EarliestDate();
  Integer year = date.Year;
  AddEraYearOffset(year, date.Era);
  TDateTime d = 0, t = 0;
  if (!TryMakeDate(year, date.Month, date.Day, d) ||
      !TryMakeTime(date.Hours, date.Minutes, date.Seconds, date.Milliseconds, t))
    return EarliestDate();
  TDateTime result = CombineDateTime(d, t);
  ClampDate(result);
  return result;
}

Integer TcxGregorianCalendarTable::FirstWeekdayOfCalendar() {
  // Weekdays count from Sunday as 0, so 1 is Monday and 6 is Saturday.
  switch (FCalendarIdent) {
    case CAL_GREGORIAN_ME_FRENCH:
    case CAL_GREGORIAN_XLIT_ENGLISH:
    case CAL_GREGORIAN_XLIT_FRENCH: return 1;
    case CAL_GREGORIAN_ARABIC: return 6;
    default: return 0;
  }
}

Boolean TcxGregorianCalendarTable::YearIsLeapInEra(Integer era, Integer year) {
  // The rule needs the Gregorian year: Taiwan year 113 is leap because 113 + 1911 = 2024 is,
  // although 113 itself is not divisible by 4.
  AddEraYearOffset(year, era);
  return IsLeapYearNumber(year);
}

Integer TcxGregorianCalendarTable::MonthLengthInEra(Integer era, Integer year, Integer month) {
  static constexpr Integer kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  return month == 2 && YearIsLeapInEra(era, year) ? 29 : kDays[month - 1];
}

Integer TcxGregorianCalendarTable::YearLengthInEra(Integer era, Integer year) {
  return YearIsLeapInEra(era, year) ? 366 : 365;
}

Boolean TcxGregorianCalendarTable::MonthIsLeapInEra(Integer era, Integer year, Integer month) {
  // February of a leap year is the leap month and its 29th the leap day.
  return month == 2 && YearIsLeapInEra(era, year);
}

Boolean TcxGregorianCalendarTable::DayIsLeapInEra(Integer era, Integer year, Integer month, Integer day) {
  return MonthIsLeapInEra(era, year, month) && day == 29;
}

Integer TcxGregorianCalendarTable::WholeWeeksInYear(Integer year) {
  TcxEraDateTime first;
  first.Year = year, first.Month = 1, first.Day = 1;
  Integer w = WeekdayIn(first) - FirstWeekdayOfCalendar();
  if (w < 0) w += 7;
  // w is how far into its week 1 January lies, so the result is (days + w) / 7 rounded down. A
  // common year needs w = 6 for 365 + 6 = 371 = 53 * 7; a leap year reaches 371 already with w =
  // 5.
  return (YearIsLeap(year) && w > 4) || w > 5 ? 53 : 52;
}

Integer TcxGregorianCalendarTable::WeekNumberIn(const TcxEraDateTime& date, Integer startWeekday, Integer rule) {
  // The record is joined first, so weeks are numbered by the Gregorian year and an era year does
  // not enter the count.
  return WeekNumberOfDate(startWeekday, rule, JoinDateTime(date));
}

// ---- Japanese and the one-era tables ------------------------------------------------------

TcxJapaneseCalendarTable::TcxJapaneseCalendarTable() {
  struct TEraRow {
    Integer Era, MaxYear, MinYear, Offset;
    Word Year, Month, Day;
  };
  // Each offset is the Gregorian year before the era's first year, so 1867 + 1 = 1868. The rows
  // must stay in order of their begin dates for EraOfDate. The last era runs to year 8011, which
  // is 9999 - 1988.
  static constexpr TEraRow kEras[] = {{1, 45, 1, 1867, 1868, 9, 8},
                                      {2, 15, 1, 1911, 1912, 7, 30},
                                      {3, 64, 1, 1925, 1926, 12, 25},
                                      {4, 8011, 1, 1988, 1989, 1, 8}};
  for (const TEraRow& row : kEras)
    GetEras()->Add(new TcxEra(row.Era, row.MaxYear, row.MinYear, row.Offset, EncodeDate(row.Year, row.Month, row.Day)));
}

TDateTime TcxJapaneseCalendarTable::LatestDate() { return EncodeDate(9999, 12, 31); }

// The constructor of the Japanese base class has already filled in its four eras when a descendant
// calls this, so they are removed first.
void TcxJapaneseCalendarTable::SetSingleEra(TcxEra* era) {
  GetEras()->Clear();
  GetEras()->Add(era);
}

// Year 1 is 1912, and the last year is 9999 - 1911 = 8088.
TcxTaiwanCalendarTable::TcxTaiwanCalendarTable() { SetSingleEra(new TcxEra(1, 8088, 1, 1911, EncodeDate(1912, 1, 1))); }

TcxKoreanCalendarTable::TcxKoreanCalendarTable() {
  // The offset is negative because these years run ahead of the Gregorian ones: year 1 is 2334 and
  // 9999 is 12332.
  SetSingleEra(new TcxEra(0, 12332, 2334, -2333, EncodeDate(1, 1, 1)));
}

// Built like the Korean table, with 543 years' difference: Gregorian year 1 is 544 and 9999 is
// 10542.
TcxThaiCalendarTable::TcxThaiCalendarTable() { SetSingleEra(new TcxEra(0, 10542, 544, -543, EncodeDate(1, 1, 1))); }

// ---- Hijri -----------------------------------------------------------------------------------

namespace {

// Years of the 30-year cycle that have 355 days.
bool HijriLeapInCycle(Int64 yearInCycle) {
  switch (yearInCycle) {
    // Eleven years, which HijriLeapYearsUpTo counts as 11 for each full cycle; the two have to
    // agree. Year 30 arrives here as 0 and is common.
    case 2: case 5: case 7: case 10: case 13: case 15: case 18: case 21: case 24: case 26: case 29: return true;
    default: return false;
  }
}

// Leap years among years 1..count (count may be 0 or negative: then minus those of count+1..0).
Int64 HijriLeapYearsUpTo(Int64 count) {
  // For 35 years this is one full cycle with 11 leap years plus years 2 and 5 of the next, 13 in
  // all. For -1 it is -11 plus the 11 found among years 1..29, which is 0.
  const Int64 cycles = FloorDiv(count, 30);
  Int64 result = cycles * 11;
  for (Int64 i = 1; i <= FloorMod(count, 30); ++i) result += HijriLeapInCycle(i) ? 1 : 0;
  return result;
}

// The day number of 1 Muharram of the year, 1 Muharram of year 1 being day 1.
Int64 HijriYearStart(Int64 year) { return 1 + 354 * (year - 1) + HijriLeapYearsUpTo(year - 1); }

// The time-stamp day number of the day before 1 Muharram 1.
constexpr Int64 kHijriEpoch = 227013;

}  // namespace

TcxHijriCalendarTable::TcxHijriCalendarTable() : FDefaultEra(new TcxEra(-1, 9999, 1, 0, NullDate)) {}

TcxHijriCalendarTable::~TcxHijriCalendarTable() { FDefaultEra->Free(); }

TDateTime TcxHijriCalendarTable::LatestDate() { return EncodeDate(9666, 4, 3); }

// This day lies two days before 1 Muharram 1 as HijriYearStart counts it, so the range opens with
// the last two days of year 0.
TDateTime TcxHijriCalendarTable::EarliestDate() { return EncodeDate(622, 7, 16); }

Boolean TcxHijriCalendarTable::YearIsLeapInEra(Integer era, Integer year) { return HijriLeapInCycle(FloorMod(year, 30)); }

Integer TcxHijriCalendarTable::MonthLengthInEra(Integer era, Integer year, Integer month) {
  if (month < 1 || month > 12) return 0;
  if (month == 12 && YearIsLeapInEra(era, year)) return 30;
  // Odd months have 30 days and even ones 29, together 354; the leap day goes to month 12.
  return month % 2 == 1 ? 30 : 29;
}

Integer TcxHijriCalendarTable::YearLengthInEra(Integer era, Integer year) {
  return YearIsLeapInEra(era, year) ? 355 : 354;
}

Boolean TcxHijriCalendarTable::MonthIsLeapInEra(Integer era, Integer year, Integer month) {
  // The leap day is the 30th of month 12, so that month is the leap month.
  return month == 12 && YearIsLeapInEra(era, year);
}

Boolean TcxHijriCalendarTable::DayIsLeapInEra(Integer era, Integer year, Integer month, Integer day) {
  return MonthIsLeap(year, month) && day == 30;
}

TDateTime TcxHijriCalendarTable::JoinDateTime(const TcxEraDateTime& date) {
  // Days counted with floored divisions, so that the days before 1 Muharram 1 (year 0, which the
  // range begins with) join as correctly as the others.
  const Int64 day = kHijriEpoch + HijriYearStart(date.Year) - 1 + DayOfYearIn(date);
  TDateTime result = TDateTime(day - DateDelta);
  TDateTime time = 0;
  // A time that is not valid is dropped and the result stays at midnight. The day itself is not
  // range-checked: a day beyond its month simply counts on into the next one.
  if (TryMakeTime(date.Hours, date.Minutes, date.Seconds, date.Milliseconds, time)) result = CombineDateTime(result, time);
  ClampDate(result);
  return result;
}

TcxEraDateTime TcxHijriCalendarTable::SplitDateTime(TDateTime date) {
  ClampDate(date);
  TcxEraDateTime result;
  Word h, n, s, ms;
  DecodeTime(date, h, n, s, ms);
  result.Hours = Byte(h), result.Minutes = Byte(n), result.Seconds = Byte(s), result.Milliseconds = ms;
  // Shifted so that 1 Muharram of year 1 is day 1; year 0 has the days up to 0.
  const Int64 dayNumber = DayNumberOf(date) - kHijriEpoch;
  // Estimate the year from the mean year length, then settle it on the year starts.
  Int64 year = FloorDiv(30 * dayNumber, 10631) + 1;
  while (HijriYearStart(year) > dayNumber) --year;
  while (HijriYearStart(year + 1) <= dayNumber) ++year;
  // Turned into a day of the year, and below into a month and day by subtracting month lengths.
  // Day number 355 is the start of year 2 (1 + 354), so it gives day 1 of month 1.
  Integer day = Integer(dayNumber - HijriYearStart(year) + 1);
  Integer month = 1;
  while (month < 12 && day > MonthLengthInEra(-1, Integer(year), month)) {
    day -= MonthLengthInEra(-1, Integer(year), month);
    ++month;
  }
  result.Year = Integer(year), result.Month = month, result.Day = day;
  return result;
}

Integer TcxHijriCalendarTable::WeekNumberIn(const TcxEraDateTime& date, Integer startWeekday, Integer rule) {
  return LunarWeekNumberIn(date, rule);
}

Integer TcxHijriCalendarTable::ParseMonthText(Integer year, const AnsiString& text) {
  for (Integer m = 1; m <= 12; ++m) {
    AnsiString name;
    // The names are produced by the same function that writes them in captions, so a displayed
    // month name can be read back. The inherited parser handles numbers and the format settings'
    // names.
    MonthNameInCalendar(year, m, this, name);
    if (!name.empty() && AnsiCompareText(name, text) == 0) return m;
  }
  return inherited::ParseMonthText(year, text);
}

// ---- Hebrew ----------------------------------------------------------------------------------

namespace {

// The limits match the table's dates: 5343 - 3760 = 1583 and 5999 - 3760 = 2239. The year table
// below has one entry for each year between them.
constexpr Integer kHebrewFirstYear = 5343;
constexpr Integer kHebrewLastYear = 5999;

// Month lengths by year kind (rows 1-3 common, 4-6 leap; deficient, regular, complete).
constexpr Integer kHebrewMonthLengths[7][14] = {
    {0},
    {0, 30, 29, 29, 29, 30, 29, 30, 29, 30, 29, 30, 29, 0},
    {0, 30, 29, 30, 29, 30, 29, 30, 29, 30, 29, 30, 29, 0},
    {0, 30, 30, 30, 29, 30, 29, 30, 29, 30, 29, 30, 29, 0},
    {0, 30, 29, 29, 29, 30, 30, 29, 30, 29, 30, 29, 30, 29},
    {0, 30, 29, 30, 29, 30, 30, 29, 30, 29, 30, 29, 30, 29},
    {0, 30, 30, 30, 29, 30, 30, 29, 30, 29, 30, 29, 30, 29},
};

// Days from the epoch of the fixed calendar to the molad-based new year, with the postponements
// that keep Rosh Hashanah off Sunday, Wednesday and Friday.
Int64 HebrewElapsedDays(Int64 year) {
  // A cycle of 19 years has 235 months. Year 1 gives 1 / 19 = 0 elapsed months, and year 20 gives
  // 4466 / 19 = 235.
  const Int64 monthsElapsed = FloorDiv(235 * year - 234, 19);
  // A month is 29 days and 13753 parts, with 25920 parts to a day. Keeping the parts as whole
  // numbers avoids rounding errors over thousands of years.
  const Int64 partsElapsed = 12084 + 13753 * monthsElapsed;
  const Int64 days = 29 * monthsElapsed + FloorDiv(partsElapsed, 25920);
  return FloorMod(3 * (days + 1), 7) < 3 ? days + 1 : days;
}

// The further postponement that keeps every year 353 to 355 or 383 to 385 days long.
Int64 HebrewYearLengthCorrection(Int64 year) {
  // A year that came out at 356 days starts two days later and so has 354. A year that follows one
  // of 382 days starts one day later, which makes the earlier one 383.
  const Int64 ny0 = HebrewElapsedDays(year - 1), ny1 = HebrewElapsedDays(year), ny2 = HebrewElapsedDays(year + 1);
  if (ny2 - ny1 == 356) return 2;
  if (ny1 - ny0 == 382) return 1;
  return 0;
}

// The time-stamp day number (1 January 0001 is 1) of 1 Tishri of the year.
Int64 HebrewNewYear(Int64 year) { return -1373427 + HebrewElapsedDays(year) + HebrewYearLengthCorrection(year); }

// Seven years in each 19 are leap. For 5784, 7 * 5784 + 1 is divisible by 19, and the remainder 0
// is below 7, so it is leap; year 1 gives 8 and is not.
bool HebrewLeapByCycle(Int64 year) { return FloorMod(7 * year + 1, 19) < 7; }

Int64 GregorianDayNumber(Integer year, Integer month, Integer day) {
  // Gives numbers on the same scale as HebrewNewYear, so the two can be subtracted. The parts must
  // make a valid date, since they are narrowed without a check.
  return DateDelta + Int64(EncodeDate(Word(year), Word(month), Word(day)));
}

struct THebrewYearInfo {
  Integer Code = 0;          // 1-3 common, 4-6 leap: deficient, regular, complete
  Integer JanuaryMonth = 0;  // the Hebrew date of 1 January of Gregorian year (year - 3760)
  Integer JanuaryDay = 0;
};

// The year table for 5343..5999, computed once from the calendar's rules.
const std::array<THebrewYearInfo, kHebrewLastYear - kHebrewFirstYear + 1>& HebrewYearTable() {
  // A function-local static is initialised once, on first use, even when several threads arrive
  // together; afterwards it is only read.
  static const auto table = [] {
    std::array<THebrewYearInfo, kHebrewLastYear - kHebrewFirstYear + 1> result{};
    for (Integer year = kHebrewFirstYear; year <= kHebrewLastYear; ++year) {
      THebrewYearInfo& info = result[year - kHebrewFirstYear];
      // The length is the distance between two new years, which already contains all
      // postponements.
      const Int64 length = HebrewNewYear(year + 1) - HebrewNewYear(year);
      const bool leap = HebrewLeapByCycle(year);
      info.Code = Integer(length % 10 - 2) + (leap ? 3 : 0);  // 353/383 1, 354/384 2, 355/385 3
      // The position of 1 January within the Hebrew year, turned into month and day below. For
      // 2024 it is day 108 of 5784, a year of 383 days (code 4): after months of 30, 29 and 29
      // days it is day 20 of month 4.
      Int64 dayOfYear = GregorianDayNumber(year - 3760, 1, 1) - HebrewNewYear(year) + 1;
      Integer month = 1;
      while (dayOfYear > kHebrewMonthLengths[info.Code][month]) dayOfYear -= kHebrewMonthLengths[info.Code][month++];
      info.JanuaryMonth = month;
      info.JanuaryDay = Integer(dayOfYear);
    }
    return result;
  }();
  return table;
}

}  // namespace

TcxHebrewCalendarTable::TcxHebrewCalendarTable() : FDefaultEra(new TcxEra(-1, 9999, 1, 0, NullDate)) {}

TcxHebrewCalendarTable::~TcxHebrewCalendarTable() { FDefaultEra->Free(); }

// Includes the last millisecond, so that clamping keeps times on the final day.
TDateTime TcxHebrewCalendarTable::LatestDate() { return EncodeDate(2239, 9, 29) + EncodeTime(23, 59, 59, 999); }

TDateTime TcxHebrewCalendarTable::EarliestDate() { return EncodeDate(1583, 1, 1); }

Integer TcxHebrewCalendarTable::YearCode(Integer year) {
  // Code 0 marks a year outside the table. Such a year then counts as not leap, has length 0 and
  // fails the month lookups.
  if (year < kHebrewFirstYear || year > kHebrewLastYear) return 0;
  return HebrewYearTable()[year - kHebrewFirstYear].Code;
}

Integer TcxHebrewCalendarTable::YearKind(Integer year) {
  const Integer code = YearCode(year);
  // Folds the leap codes 4-6 onto 1-3, so the kind says only deficient, regular or complete.
  return code > 3 ? code - 3 : code;
}

void TcxHebrewCalendarTable::JanuaryDate(Integer gregorianYear, Integer& month, Integer& day) {
  const Integer year = gregorianYear + 3760;
  // Zeros are left for a year outside the table; DaysFromJanuary answers such a month with 0.
  month = day = 0;
  if (year < kHebrewFirstYear || year > kHebrewLastYear) return;
  const THebrewYearInfo& info = HebrewYearTable()[year - kHebrewFirstYear];
  month = info.JanuaryMonth;
  day = info.JanuaryDay;
}

Integer TcxHebrewCalendarTable::MonthLengthRow(Integer year) { return YearCode(year); }

Boolean TcxHebrewCalendarTable::YearIsLeapInEra(Integer era, Integer year) { return YearCode(year) > 3; }

Integer TcxHebrewCalendarTable::MonthCountInEra(Integer era, Integer year) { return YearIsLeapInEra(era, year) ? 13 : 12; }

Integer TcxHebrewCalendarTable::YearLengthInEra(Integer era, Integer year) {
  const Integer kind = YearKind(year);
  if (kind == 0) return 0;
  // Kinds 1-3 give 353 to 355 days, and the extra month of a leap year adds 30.
  return 352 + kind + (YearIsLeapInEra(era, year) ? 30 : 0);
}

Integer TcxHebrewCalendarTable::WholeWeeksInYear(Integer year) { return YearLength(year) / 7; }

Integer TcxHebrewCalendarTable::MonthLengthInEra(Integer era, Integer year, Integer month) {
  // The check keeps the index within the row and refuses month 13 in a year of 12 months.
  if (!MonthInRangeInEra(era, year, month)) return 0;
  return kHebrewMonthLengths[MonthLengthRow(year)][month];
}

Boolean TcxHebrewCalendarTable::MonthIsLeapInEra(Integer era, Integer year, Integer month) {
  // Months count from Tishri as 1, and the leap month is number 7.
  return MonthInRangeInEra(era, year, month) && YearIsLeapInEra(era, year) && month == 7;
}

Boolean TcxHebrewCalendarTable::DayIsLeapInEra(Integer era, Integer year, Integer month, Integer day) {
  // Every day of the leap month counts as a leap day, not just a single one as in the Gregorian
  // and Hijri tables.
  return DayInRangeInEra(era, year, month, day) && MonthIsLeapInEra(era, year, month);
}

// The signed number of days from the Hebrew date of 1 January to the given date, both in the same
// Hebrew year. For 5784 (row 4, 1 January on day 20 of month 4), day 1 of month 1 gives (30 - 1) +
// 29 + 29 + 20 = 107, returned as -107.
Integer TcxHebrewCalendarTable::DaysFromJanuary(Integer row, Integer month, Integer day, Integer januaryMonth,
                                                Integer januaryDay) {
  if (row < 1 || row > 6 || month < 1 || month > 13 || januaryMonth < 1 || januaryMonth > 13) return 0;
  const auto& lengths = kHebrewMonthLengths[row];
  if (month == januaryMonth) return day - januaryDay;
  Integer result = 0;
  if (month > januaryMonth) {
    // For a later month: the rest of January's Hebrew month, the full months between, then the day
    // itself.
    result = lengths[januaryMonth] - januaryDay;
    for (Integer m = januaryMonth + 1; m < month; ++m) result += lengths[m];
    return result + day;
  }
  result = lengths[month] - day;
  for (Integer m = month + 1; m < januaryMonth; ++m) result += lengths[m];
  return -(result + januaryDay);
}

// Counts from 1 January of the Gregorian year that begins within the Hebrew one. It neither checks
// nor clamps, because SplitDateTime needs 1 Tishri of year 5343, which lies in 1582 and before
// EarliestDate. Callers must pass a year within the table.
TDateTime TcxHebrewCalendarTable::JoinUnclamped(const TcxEraDateTime& date) {
  const Integer gregorianYear = date.Year - 3760;
  Integer januaryMonth, januaryDay;
  JanuaryDate(gregorianYear, januaryMonth, januaryDay);
  Int64 day = GregorianDayNumber(gregorianYear, 1, 1);
  if (date.Month != januaryMonth || date.Day != januaryDay)
    day += DaysFromJanuary(MonthLengthRow(date.Year), date.Month, date.Day, januaryMonth, januaryDay);
  TDateTime time = 0;
  TryMakeTime(date.Hours, date.Minutes, date.Seconds, date.Milliseconds, time);
  return CombineDateTime(TDateTime(day - DateDelta), time);
}

TDateTime TcxHebrewCalendarTable::JoinDateTime(const TcxEraDateTime& date) {
  TDateTime time = 0;
  // The time is parsed here only to check it; JoinUnclamped works it out again for the result.
  if (!DayInRangeInEra(date.Era, date.Year, date.Month, date.Day) ||
      !TryMakeTime(date.Hours, date.Minutes, date.Seconds, date.Milliseconds, time))
    return EarliestDate();
  TDateTime result = JoinUnclamped(date);
  ClampDate(result);
  return result;
}

TcxEraDateTime TcxHebrewCalendarTable::SplitDateTime(TDateTime date) {
  ClampDate(date);
  TcxEraDateTime result;
  Word y, m, d, h, n, s, ms;
  DecodeDate(date, y, m, d);
  DecodeTime(date, h, n, s, ms);
  result.Hours = Byte(h), result.Minutes = Byte(n), result.Seconds = Byte(s), result.Milliseconds = ms;
  // 1 Tishri of this Hebrew year falls in the autumn before, so the date is in this year or, late
  // in the Gregorian year, in the next one.
  Integer year = y + 3760, month = 1;
  TcxEraDateTime tishri;
  tishri.Year = year, tishri.Month = 1, tishri.Day = 1;
  // The day's position counted from 1 Tishri as 1. Both sides are whole days, so the time of day
  // does not disturb the difference.
  Int64 i = Int64(GetDatePart(date) - GetDatePart(JoinUnclamped(tishri))) + 1;
  // Every day of a Gregorian year lies on or after 1 Tishri of that Hebrew year: walk forward.
  while (i > MonthLength(year, month)) {
    const Integer length = MonthLength(year, month);
    // A length of 0 means the walk has left the supported years; without this exit the loop would
    // not end.
    if (length <= 0) break;
    i -= length;
    // Runs into the next Hebrew year: 3 October 2024 is position 384 from 1 Tishri 5784, one more
    // than that year's 383 days, and becomes day 1 of month 1 in 5785.
    if (++month > MonthCount(year)) {
      month = 1;
      ++year;
    }
  }
  result.Year = year, result.Month = month, result.Day = Integer(i);
  return result;
}

Integer TcxHebrewCalendarTable::WeekNumberIn(const TcxEraDateTime& date, Integer startWeekday, Integer rule) {
  return LunarWeekNumberIn(date, rule);
}

Integer TcxHebrewCalendarTable::HebrewNumeralValue(const AnsiString& text) {
  // Letter values by position from alef (k = 1), final forms counted with their letters.
  static constexpr Integer kValues[28] = {0, 1,  2,  3,  4,  5,  6,  7,  8,  9,   10,  0,   20,  30,
                                          40, 40, 50, 50, 60, 70, 0,  80, 80, 90, 100, 200, 300, 400};
  Integer result = 0;
  for (const char c : text) {
    const Integer b = static_cast<unsigned char>(c);
    // Lower bytes, such as digits, quotation marks and Latin letters, add nothing. A text without
    // Hebrew letters therefore gives 0, which the callers take as "not a numeral".
    if (b < 224) continue;
    const Integer k = b - 223;
    if (k < 28) result += kValues[k];
  }
  return result;
}

Integer TcxHebrewCalendarTable::ParseDayText(const AnsiString& text) {
  const Integer value = HebrewNumeralValue(text);
  // Letters have priority, and ordinary digits go to the inherited parser.
  return value != 0 ? value : inherited::ParseDayText(text);
}

Integer TcxHebrewCalendarTable::ParseMonthText(Integer year, const AnsiString& text) {
  const Integer value = HebrewNumeralValue(text);
  // A value of 0 or a sum beyond the months of this year fails the range test, so the text is
  // tried as a month name next.
  if (MonthInRange(year, value)) return value;
  // Runs to 13 in every year; where that month does not exist, its name is empty and is skipped.
  for (Integer m = 1; m <= 13; ++m) {
    AnsiString name;
    MonthNameInCalendar(year, m, this, name);
    if (!name.empty() && AnsiCompareText(name, text) == 0) return m;
  }
  return inherited::ParseMonthText(year, text);
}

Integer TcxHebrewCalendarTable::ParseYearText(const AnsiString& text) {
  const Integer value = HebrewNumeralValue(text);
  // Numerals are read without their thousands, so letters adding up to 784 mean 5784. A year in
  // digits follows the inherited two-digit rule.
  return value != 0 ? value + 5000 : inherited::ParseYearText(text);
}
