/*
 * Supplies locale data and turns dates and times into text, all from the one global
 * FormatSettings. Two builders fill complete Russian and US English settings; SetLocaleProfile
 * copies one over the global, and TLocaleScope does so until its destructor puts the old settings
 * back and calls the registered handler. GetLocaleInfo maps a numeric query to a field or a fixed
 * answer. GetDateFormat and GetTimeFormat walk a picture run by run, sharing RunLength and
 * CopyQuoted, and fall back to the locale's own picture when given none.
 */
#include "platform/runtime/Locale.h"

#include <cstdio>
#include <string_view>

#include "platform/runtime/AnsiString.h"

namespace {

TFormatSettings RussianSettings() {
  TFormatSettings s;
  s.Locale = LANG_RUSSIAN_RUSSIA;
  s.DecimalSeparator = ',';
  s.ThousandSeparator = '\xA0';  // a non-breaking space
  s.ListSeparator = ';';
  s.CurrencyString = "р."_a;
  s.CurrencyFormat = 3;
  s.NegCurrFormat = 8;
  s.CurrencyDecimals = 2;
  s.DateSeparator = '.';
  s.TimeSeparator = ':';
  s.ShortDateFormat = "dd.MM.yyyy";
  s.LongDateFormat = "d MMMM yyyy 'г.'"_a;
  s.ShortTimeFormat = "H:mm";
  // The AM and PM strings stay empty in this profile, so a time marker in a picture prints
  // nothing.
  s.LongTimeFormat = "H:mm:ss";
  const std::string_view longMonths[12] = {"Январь"_a, "Февраль"_a, "Март"_a,     "Апрель"_a,
                                           "Май"_a,    "Июнь"_a,    "Июль"_a,     "Август"_a,
                                           "Сентябрь"_a, "Октябрь"_a, "Ноябрь"_a, "Декабрь"_a};
  const std::string_view shortMonths[12] = {"янв"_a, "фев"_a, "мар"_a, "апр"_a, "май"_a, "июн"_a,
                                            "июл"_a, "авг"_a, "сен"_a, "окт"_a, "ноя"_a, "дек"_a};
  const std::string_view genitive[12] = {"января"_a,  "февраля"_a,  "марта"_a,    "апреля"_a,
                                         "мая"_a,     "июня"_a,     "июля"_a,     "августа"_a,
                                         "сентября"_a, "октября"_a, "ноября"_a, "декабря"_a};
  const std::string_view longDays[7] = {"воскресенье"_a, "понедельник"_a, "вторник"_a, "среда"_a,
                                        "четверг"_a,     "пятница"_a,     "суббота"_a};
  const std::string_view shortDays[7] = {"Вс"_a, "Пн"_a, "Вт"_a, "Ср"_a, "Чт"_a, "Пт"_a, "Сб"_a};
  for (int i = 0; i < 12; ++i) {
    s.LongMonthNames[i] = longMonths[i];
    s.ShortMonthNames[i] = shortMonths[i];
    s.GenitiveMonthNames[i] = genitive[i];
  }
  for (int i = 0; i < 7; ++i) {
    s.LongDayNames[i] = longDays[i];
    s.ShortDayNames[i] = shortDays[i];
    // The source array starts with Sunday and the target with Monday, hence the shift by one: i =
    // 0 takes "Пн" from index 1, and i = 6 wraps around to "Вс" at index 0.
    s.ShortestDayNames[i] = shortDays[(i + 1) % 7];
  }
  s.FirstDayOfWeek = 0;
  s.FirstWeekOfYear = 0;
  s.EraName = "н.э."_a;
  s.LanguageName = "Russian";
  s.AbbrevLanguageName = "RUS";
  s.AnsiCodePage = 1251;
  s.OemCodePage = 866;
  return s;
}

TFormatSettings EnglishUSSettings() {
  TFormatSettings s;
  s.Locale = LANG_ENGLISH_US;
  s.DecimalSeparator = '.';
  s.ThousandSeparator = ',';
  s.ListSeparator = ',';
  s.CurrencyString = "$";
  s.CurrencyFormat = 0;
  s.NegCurrFormat = 0;
  s.CurrencyDecimals = 2;
  s.DateSeparator = '/';
  s.TimeSeparator = ':';
  s.ShortDateFormat = "M/d/yyyy";
  s.LongDateFormat = "dddd, MMMM dd, yyyy";
  s.ShortTimeFormat = "h:mm AMPM";
  s.LongTimeFormat = "h:mm:ss AMPM";
  s.TimeAMString = "AM";
  s.TimePMString = "PM";
  const char* const longMonths[12] = {"January", "February", "March",     "April",   "May",      "June",
                                      "July",    "August",   "September", "October", "November", "December"};
  const char* const longDays[7] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
  for (int i = 0; i < 12; ++i) {
    s.LongMonthNames[i] = longMonths[i];
    // English abbreviations are the first three letters, so "September" gives "Sep".
    s.ShortMonthNames[i] = AnsiString(longMonths[i], 3);
    s.GenitiveMonthNames[i] = longMonths[i];
  }
  for (int i = 0; i < 7; ++i) {
    s.LongDayNames[i] = longDays[i];
    s.ShortDayNames[i] = AnsiString(longDays[i], 3);
    // Two letters, Monday first: i = 0 takes "Mo" and i = 6 takes "Su".
    s.ShortestDayNames[i] = AnsiString(longDays[(i + 1) % 7], 2);
  }
  s.FirstDayOfWeek = 6;
  s.FirstWeekOfYear = 0;
  s.EraName = "A.D.";
  s.LanguageName = "English";
  s.AbbrevLanguageName = "ENU";
  s.AnsiCodePage = 1252;
  s.OemCodePage = 437;
  return s;
}

// The identifier is ignored. The result refers to the live global, so callers see later changes to
// it.
const TFormatSettings& Settings(LCID) { return FormatSettings; }

// Good for 0 to 9 only, as it makes a single character.
AnsiString Digit(int n) { return AnsiString(1, static_cast<char>('0' + n)); }

// A picture of the platform's FormatDateTime (AM/PM as "AMPM") in the locale's syntax ("tt").
AnsiString ToLocaleTimePicture(const AnsiString& picture) {
  AnsiString out;
  for (std::size_t i = 0; i < picture.size(); ++i) {
    // Near the end of the picture compare looks at the characters that are left, so a short tail
    // simply fails to match.
    if (picture.compare(i, 4, "AMPM") == 0) {
      out += "tt";
      // Together with the loop's own step this passes all four letters: "h:mm:ss AMPM" becomes
      // "h:mm:ss tt".
      i += 3;
    } else {
      out.push_back(picture[i]);
    }
  }
  return out;
}

// A capital H settles it; otherwise the clock counts as 24-hour only when the picture has no AM/PM
// marker. "H:mm:ss" gives true, "h:mm:ss AMPM" false.
bool Is24Hour(const TFormatSettings& s) {
  for (const char c : s.LongTimeFormat)
    if (c == 'H') return true;
  return s.LongTimeFormat.find("AMPM") == AnsiString::npos && s.LongTimeFormat.find("am/pm") == AnsiString::npos;
}

// Reads a run of one letter at picture[i]; returns its length.
std::size_t RunLength(const AnsiString& picture, std::size_t i) {
  // The result is at least 1, which is what keeps the picture loops moving forward. The index must
  // lie inside the picture.
  std::size_t n = 1;
  while (i + n < picture.size() && picture[i + n] == picture[i]) ++n;
  return n;
}

// Copies a quoted literal starting at picture[i] (a single quote); '' inside stands for one
// quote. Returns the index after the closing quote.
std::size_t CopyQuoted(const AnsiString& picture, std::size_t i, AnsiString& out) {
  ++i;
  while (i < picture.size()) {
    if (picture[i] == '\'') {
      if (i + 1 < picture.size() && picture[i + 1] == '\'') {
        out.push_back('\'');
        i += 2;
        continue;
      }
      return i + 1;
    }
    out.push_back(picture[i++]);
  }
  // A quote that is never closed takes the rest of the picture as literal text, and the index
  // returned is then the picture's size.
  return i;
}

// The width is a minimum: 5 at width 2 gives "05", while a longer number is not cut.
AnsiString Padded(int value, std::size_t width) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%0*d", static_cast<int>(width), value);
  return buf;
}

}  // namespace

// Filled while static objects are being initialised, so static initialisers in other translation
// units cannot count on its contents.
TFormatSettings FormatSettings = RussianSettings();

namespace orv {

TFormatSettings LocaleProfileSettings(TLocaleProfile profile) {
  return profile == TLocaleProfile::Russian ? RussianSettings() : EnglishUSSettings();
}

// Overwrites the whole object, including single fields changed since the last profile was set.
void SetLocaleProfile(TLocaleProfile profile) { FormatSettings = LocaleProfileSettings(profile); }

// The old settings are saved in the initialiser list, before the body replaces them. Nested scopes
// unwind correctly because they end in reverse order.
TLocaleScope::TLocaleScope(TLocaleProfile profile) : FSaved(FormatSettings) { SetLocaleProfile(profile); }

namespace {
void (*gLocaleRestored)() = nullptr;
}  // namespace

// There is one slot: a new handler replaces the previous one, and null turns the call off.
void SetLocaleRestoredHandler(void (*handler)()) { gLocaleRestored = handler; }

TLocaleScope::~TLocaleScope() {
  // The settings go back before the handler is called, so that it reads the restored values. The
  // handler must not throw, since it runs inside a destructor.
  FormatSettings = FSaved;
  if (gLocaleRestored) gLocaleRestored();
}

}  // namespace orv

LCID GetThreadLocale() { return FormatSettings.Locale; }

LCID GetUserDefaultLCID() { return FormatSettings.Locale; }

// The numbered name ranges are tested first, because each covers several query values; single
// values are left to the switch.
AnsiString GetLocaleInfo(LCID locale, LCTYPE type) {
  const TFormatSettings& s = Settings(locale);
  const bool russian = s.Locale == LANG_RUSSIAN_RUSSIA;
  // Without this the flag bit would keep the type from matching anything below. It has no other
  // effect here.
  type &= ~LOCALE_NOUSEROVERRIDE;
  // Queries count from Monday but the array starts with Sunday: offset 0 reads index 1, and offset
  // 6 wraps to index 0.
  if (type >= LOCALE_SDAYNAME1 && type < LOCALE_SDAYNAME1 + 7) return s.LongDayNames[(type - LOCALE_SDAYNAME1 + 1) % 7];
  if (type >= LOCALE_SABBREVDAYNAME1 && type < LOCALE_SABBREVDAYNAME1 + 7)
    return s.ShortDayNames[(type - LOCALE_SABBREVDAYNAME1 + 1) % 7];
  if (type >= LOCALE_SMONTHNAME1 && type < LOCALE_SMONTHNAME1 + 12) return s.LongMonthNames[type - LOCALE_SMONTHNAME1];
  if (type >= LOCALE_SABBREVMONTHNAME1 && type < LOCALE_SABBREVMONTHNAME1 + 12)
    return s.ShortMonthNames[type - LOCALE_SABBREVMONTHNAME1];
  // No shift here, as this array already starts with Monday.
  if (type >= LOCALE_SSHORTESTDAYNAME1 && type < LOCALE_SSHORTESTDAYNAME1 + 7)
    return s.ShortestDayNames[type - LOCALE_SSHORTESTDAYNAME1];
  const AnsiString& shortDate = s.ShortDateFormat;
  // The first date letter in the short picture decides: "M/d/yyyy" gives "0", "dd.MM.yyyy" gives
  // "1", and a picture starting with the year gives "2".
  auto dateOrder = [&]() -> AnsiString {
    for (const char c : shortDate) {
      if (c == 'M' || c == 'm') return "0";
      if (c == 'd' || c == 'D') return "1";
      if (c == 'y' || c == 'Y') return "2";
    }
    return "0";
  };
  // Tells whether the first run of the letter has at least two characters, meaning a leading zero:
  // 'd' in "dd.MM.yyyy" does, 'H' in "H:mm:ss" does not.
  auto hasRun = [&](const AnsiString& picture, char letter) {
    for (std::size_t i = 0; i < picture.size(); ++i)
      if (picture[i] == letter) return RunLength(picture, i) >= 2;
    return false;
  };
  char hex[8];
  switch (type) {
    case LOCALE_ILANGUAGE:
      // The mask limits the value to four hexadecimal digits, which fit the buffer with the
      // terminator; 0x0419 reads "0419".
      std::snprintf(hex, sizeof hex, "%04x", static_cast<unsigned>(s.Locale & 0xFFFF));
      return hex;
    case LOCALE_SABBREVLANGNAME: return s.AbbrevLanguageName;
    case LOCALE_SENGLANGUAGE: return s.LanguageName;
    case LOCALE_SLIST: return AnsiString(1, s.ListSeparator);
    case LOCALE_IMEASURE: return russian ? "0" : "1";
    // Money has no separators of its own in the settings, so the monetary queries share the number
    // separators.
    case LOCALE_SDECIMAL:
    case LOCALE_SMONDECIMALSEP: return AnsiString(1, s.DecimalSeparator);
    case LOCALE_STHOUSAND:
    case LOCALE_SMONTHOUSANDSEP: return AnsiString(1, s.ThousandSeparator);
    // This answer and the next two are fixed and do not follow changes to FormatSettings.
    case LOCALE_SGROUPING: return "3;0";
    case LOCALE_IDIGITS: return "2";
    case LOCALE_ILZERO: return "1";
    case LOCALE_SCURRENCY: return s.CurrencyString;
    case LOCALE_ICURRDIGITS: return std::to_string(s.CurrencyDecimals);
    case LOCALE_ICURRENCY: return std::to_string(s.CurrencyFormat);
    case LOCALE_INEGCURR: return std::to_string(s.NegCurrFormat);
    case LOCALE_SDATE: return AnsiString(1, s.DateSeparator);
    case LOCALE_STIME: return AnsiString(1, s.TimeSeparator);
    case LOCALE_SSHORTDATE: return shortDate;
    case LOCALE_SLONGDATE: return s.LongDateFormat;
    // The long-date order is also answered from the short picture.
    case LOCALE_IDATE:
    case LOCALE_ILDATE: return dateOrder();
    case LOCALE_ITIME: return Is24Hour(s) ? "1" : "0";
    case LOCALE_ICENTURY: return "1";
    case LOCALE_ITLZERO: return hasRun(s.LongTimeFormat, 'h') || hasRun(s.LongTimeFormat, 'H') ? "1" : "0";
    case LOCALE_IDAYLZERO: return hasRun(shortDate, 'd') ? "1" : "0";
    case LOCALE_IMONLZERO: return hasRun(shortDate, 'M') || hasRun(shortDate, 'm') ? "1" : "0";
    case LOCALE_S1159: return s.TimeAMString;
    case LOCALE_S2359: return s.TimePMString;
    case LOCALE_SPOSITIVESIGN: return "";
    case LOCALE_SNEGATIVESIGN: return "-";
    // The stored picture uses "AMPM", which GetTimeFormat would not read as a marker, so it is
    // translated first.
    case LOCALE_STIMEFORMAT: return ToLocaleTimePicture(s.LongTimeFormat);
    case LOCALE_IDEFAULTANSICODEPAGE: return std::to_string(s.AnsiCodePage);
    case LOCALE_IDEFAULTCODEPAGE: return std::to_string(s.OemCodePage);
    case LOCALE_ITIMEMARKPOSN: return "0";
    case LOCALE_SYEARMONTH: return russian ? "MMMM yyyy" : "MMMM, yyyy";
    case LOCALE_ICALENDARTYPE: return "1";
    case LOCALE_IFIRSTDAYOFWEEK: return Digit(s.FirstDayOfWeek);
    case LOCALE_IFIRSTWEEKOFYEAR: return Digit(s.FirstWeekOfYear);
    default: return "";
  }
}

// A known type whose value is empty also yields the default, for instance the AM string of the
// Russian profile.
AnsiString GetLocaleStr(LCID locale, LCTYPE type, const AnsiString& defaultValue) {
  AnsiString result = GetLocaleInfo(locale, type);
  return result.empty() ? defaultValue : result;
}

AnsiString GetDateFormat(LCID locale, Cardinal flags, TDateTime date, const AnsiString& picture) {
  const TFormatSettings& s = Settings(locale);
  AnsiString pic = picture;
  if (pic.empty()) {
    // The flags matter only when no picture is given. The long date wins over year and month, and
    // with neither flag the short date is used.
    if (flags & DATE_LONGDATE) {
      pic = s.LongDateFormat;
    } else if (flags & DATE_YEARMONTH) {
      pic = GetLocaleInfo(locale, LOCALE_SYEARMONTH);
    } else {
      pic = s.ShortDateFormat;
    }
  }
  // Written as a negated range test so that a value failing every comparison, such as NaN, is
  // refused as well.
  if (!(date > MinDateTime - 1 && date < MaxDateTime)) return "";
  Word year, month, day;
  DecodeDate(date, year, month, day);
  if (year == 0) return "";
  // DayOfWeek counts from 1 for Sunday, while the name arrays start at 0.
  const int dow = DayOfWeek(date) - 1;
  // A month name next to a day number takes the genitive form ("5 января").
  bool dayNumber = false;
  // A separate pass before any output, because the day number may come after the month in the
  // picture. "d MMMM" gives "5 января", but "MMMM yyyy" keeps "Январь".
  for (std::size_t i = 0; i < pic.size(); i += RunLength(pic, i)) {
    if (pic[i] == '\'') {
      AnsiString skipped;
      i = CopyQuoted(pic, i, skipped);
      // The literal may have ended the picture, leaving no character to examine below.
      if (i >= pic.size()) break;
    }
    // Runs of three or more are weekday names, which do not call for the genitive.
    if (pic[i] == 'd' && RunLength(pic, i) <= 2) dayNumber = true;
  }
  AnsiString out;
  std::size_t i = 0;
  while (i < pic.size()) {
    const char c = pic[i];
    if (c == '\'') {
      i = CopyQuoted(pic, i, out);
      continue;
    }
    const std::size_t n = RunLength(pic, i);
    switch (c) {
      case 'd':
        // For the 5th, one letter gives "5" and two give "05"; three give the short weekday name
        // and longer runs the full one.
        out += n == 1 ? std::to_string(day) : n == 2 ? Padded(day, 2) : n == 3 ? s.ShortDayNames[dow] : s.LongDayNames[dow];
        break;
      case 'M':
        out += n == 1   ? std::to_string(month)
               : n == 2 ? Padded(month, 2)
               : n == 3 ? s.ShortMonthNames[month - 1]
                        : (dayNumber ? s.GenitiveMonthNames[month - 1] : s.LongMonthNames[month - 1]);
        break;
      case 'y':
        // For 2005, "y" gives "5", "yy" gives "05" and longer runs give "2005".
        out += n == 1 ? std::to_string(year % 100) : n == 2 ? Padded(year % 100, 2) : Padded(year, 4);
        break;
      case 'g':
        // The era name is written once, however long the run.
        out += s.EraName;
        break;
      default:
        out.append(n, c);
        break;
    }
    i += n;
  }
  return out;
}

// Text between elements is held back until the next element is known to be shown. With
// TIME_NOSECONDS, "H:mm:ss" at 14:05:09 gives "14:05", the second colon going away with the
// seconds.
AnsiString GetTimeFormat(LCID locale, Cardinal flags, TDateTime time, const AnsiString& picture) {
  const TFormatSettings& s = Settings(locale);
  const AnsiString pic = picture.empty() ? GetLocaleInfo(locale, LOCALE_STIMEFORMAT) : picture;
  if (!(time > MinDateTime - 1 && time < MaxDateTime)) return "";
  Word hour, min, sec, msec;
  DecodeTime(time, hour, min, sec, msec);
  const AnsiString& marker = hour < 12 ? s.TimeAMString : s.TimePMString;
  // Elements and the literals before them; a suppressed element takes its literal with it.
  AnsiString out;
  AnsiString pendingLiteral;
  std::size_t i = 0;
  while (i < pic.size()) {
    const char c = pic[i];
    if (c == '\'') {
      i = CopyQuoted(pic, i, pendingLiteral);
      continue;
    }
    const std::size_t n = RunLength(pic, i);
    // Advances before the switch, because the default case continues the loop from inside it.
    i += n;
    AnsiString element;
    bool suppressed = false;
    switch (c) {
      case 'h':
      case 'H': {
        int h = hour;
        if (c == 'h' && !(flags & TIME_FORCE24HOURFORMAT)) {
          // On the 12-hour clock 0 and 12 both print as 12, and 13 prints as 1. The 24-hour flag
          // makes "h" behave like "H".
          h %= 12;
          if (h == 0) h = 12;
        }
        element = n == 1 ? std::to_string(h) : Padded(h, 2);
        break;
      }
      case 'm':
        suppressed = (flags & TIME_NOMINUTESORSECONDS) != 0;
        element = n == 1 ? std::to_string(min) : Padded(min, 2);
        break;
      case 's':
        suppressed = (flags & (TIME_NOSECONDS | TIME_NOMINUTESORSECONDS)) != 0;
        element = n == 1 ? std::to_string(sec) : Padded(sec, 2);
        break;
      case 't':
        suppressed = (flags & (TIME_NOTIMEMARKER | TIME_FORCE24HOURFORMAT)) != 0;
        // A single "t" gives just the first character of the marker, or nothing when the marker is
        // empty.
        element = n == 1 ? marker.substr(0, 1) : marker;
        break;
      default:
        pendingLiteral.append(n, c);
        continue;
    }
    if (!suppressed) out += pendingLiteral + element;
    // Cleared whether or not the element was shown, so a dropped element's literal cannot turn up
    // before the next one.
    pendingLiteral.clear();
  }
  // Text after the last element belongs to no element and is kept even when that element was
  // suppressed.
  out += pendingLiteral;
  // A marker that is empty (24-hour locales) leaves no trailing blank behind.
  while (!out.empty() && out.back() == ' ' && !pic.empty() && pic.back() != ' ') out.pop_back();
  return out;
}
