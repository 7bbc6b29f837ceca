/*
 * Turns the locale's date, time and currency settings into edit masks, display formats and
 * patterns, and keeps them current. A tokenizer breaks each format string into a list of items,
 * and the builders each walk that list to write their own notation. One shared controller caches
 * the results, rebuilds them when the system's regional settings or the resource strings change,
 * and only then tells its listeners. It owns a hidden window for system messages while it has
 * listeners. The controller is made on first request and freed at program end, after which
 * requests for it yield null.
 */
#include "components/data/cxFormats.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "components/data/cxDateUtils.h"
#include "platform/controls/Forms.h"
#include "platform/runtime/Locale.h"
#include "platform/runtime/SysUtils.h"
#include "platform/windowing/User.h"
#include "platform/windowing/UtilWindow.h"

namespace {

// Does not own the controller: the constructor sets it and the destructor clears it, while the
// holder further down does the freeing.
TcxFormatController* gFormatController = nullptr;

// ==== Tokenizing =============================================================================

class TFormatTokenizer {
 public:
  // Keeps a reference to the caller's info and appends to it, so the info must be cleared
  // beforehand and must outlive the tokenizer.
  explicit TFormatTokenizer(TcxDateTimeFormatInfo& info) : FInfo(info) {}

  // Parses `format` at nesting level `level`; false when the format cannot be tokenized.
  bool Parse(const AnsiString& format, Integer level) {
    // Stops formats that refer to each other. If the long date format itself held "dddddd", level
    // 0 would enter level 1, and level 1 would ask for level 2, which adds nothing and still
    // counts as success.
    if (level >= 2) return true;
    bool hasAmPm = false, hasHour = false;
    char lastLetter = 0;
    std::size_t i = 0;
    const std::size_t n = format.size();
    while (i < n) {
      const char c = format[i];
      char letter = (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
      if (letter >= 'A' && letter <= 'Z') {
        // The letter M means minutes when the last letter seen was H, otherwise months. In "hh:mm"
        // the colon is no letter, so H is still remembered and the run becomes minutes; in "dd/MM"
        // the last letter is D and it stays a month.
        if (letter == 'M' && lastLetter == 'H') letter = 'N';
        lastLetter = letter;
      }
      // A run counts the equal characters as written.
      std::size_t run = 1;
      while (i + run < n && format[i + run] == c) ++run;
      switch (letter) {
        case '"':
        case '\'': {
          // Quoted text runs to the next quote of the same kind, and its content is taken as it
          // stands. Without a closing quote the rest of the format becomes the literal.
          const std::size_t close = format.find(c, i + 1);
          const std::size_t end = close == AnsiString::npos ? n : close;
          AddLiteral(format.substr(i + 1, end - i - 1));
          i = close == AnsiString::npos ? n : close + 1;
          continue;
        }
        case '/': AddItem(dfiDateSeparator, ""); i += 1; continue;
        case ':': AddItem(dfiTimeSeparator, ""); i += 1; continue;
        // Each branch here moves past the whole word itself and then continues, because the run
        // length counts only equal characters: it is 1 for "AM/PM", where five must be skipped.
        // "AAAA" is tried before "AAA", which would otherwise match its first three letters.
        case 'A': {
          auto at = [&](const char* word) {
            const std::size_t len = std::strlen(word);
            return i + len <= n && SameText(format.substr(i, len), word);
          };
          if (at("AM/PM")) {
            AddItem(dfiAmPm, format.substr(i, 5)), hasAmPm = true, i += 5;
          } else if (at("A/P")) {
            AddItem(dfiAmPm, format.substr(i, 3)), hasAmPm = true, i += 3;
          } else if (at("AMPM")) {
            AddItem(dfiAmPm, "AMPM"), hasAmPm = true, i += 4;
          } else if (at("AAAA")) {
            AddItem(dfiDay, "DDDD"), i += 4;
          } else if (at("AAA")) {
            AddItem(dfiDay, "DDD"), i += 3;
          } else {
            AddLiteral(AnsiString(1, c)), i += 1;
          }
          continue;
        }
        case 'C':
          // C stands for the short date, a space and the long time. The nested calls append to the
          // same info, so their items land in place within the outer format.
          if (!Parse(FormatSettings.ShortDateFormat, level + 1)) return false;
          AddLiteral(" ");
          if (!Parse(FormatSettings.LongTimeFormat, level + 1)) return false;
          break;
        case 'D':
          // One to four D's are a day item; five insert the short date format and six or more the
          // long one.
          if (run <= 4) {
            AddItem(dfiDay, AnsiString(run, 'D'));
          } else if (run == 5) {
            if (!Parse(FormatSettings.ShortDateFormat, level + 1)) return false;
          } else if (!Parse(FormatSettings.LongDateFormat, level + 1)) {
            return false;
          }
          break;
        case 'E':
        case 'Y': AddItem(dfiYear, run > 2 ? "YYYY" : "YY"); break;
        // There is no item for G, so the whole format is refused and the caller empties the info.
        case 'G': return false;
        case 'H':
          AddItem(dfiHour, AnsiString(std::min<std::size_t>(run, 2), 'H'));
          hasHour = true;
          break;
        case 'M': AddItem(dfiMonth, AnsiString(std::min<std::size_t>(run, 4), 'M')); break;
        case 'N': AddItem(dfiMinute, AnsiString(std::min<std::size_t>(run, 2), 'N')); break;
        case 'S': AddItem(dfiSecond, AnsiString(std::min<std::size_t>(run, 2), 'S')); break;
        case 'Z': AddItem(dfiMillisecond, AnsiString(std::min<std::size_t>(run, 3), 'Z')); break;
        case 'T':
          if (!Parse(run == 1 ? FormatSettings.ShortTimeFormat : FormatSettings.LongTimeFormat, level + 1))
            return false;
          break;
        default:
          AddLiteral(AnsiString(1, c));
          i += 1;
          continue;
      }
      i += run;
    }
    // Set only when this level itself saw an hour. A format such as "C" has its hour in a nested
    // call, which has already stored the right answer, and the outer level must not overwrite it
    // with false.
    if (hasHour) FInfo.Is12HourFormat = hasAmPm;
    return true;
  }

 private:
  void AddLiteral(const AnsiString& text) {
    // Neighbouring literals are joined into one item, so the builders that quote literals write
    // one quoted piece instead of several.
    if (!FInfo.Items.empty() && FInfo.Items.back().Kind == dfiLiteral)
      FInfo.Items.back().Data += text;
    else
      FInfo.Items.push_back({dfiLiteral, text});
    FInfo.DefinedItems[dfiLiteral] = true;
  }

  // Items of kinds year .. AM/PM are added once per info; separators always.
  void AddItem(TcxDateTimeFormatItemKind kind, const AnsiString& text) {
    // The first item of a kind wins. In "dddd, d MMMM yyyy" the day is kept as DDDD and the later
    // single d is dropped, while the literal text on both sides of it remains.
    if (kind >= dfiYear && kind <= dfiAmPm && FInfo.DefinedItems[kind]) return;
    FInfo.Items.push_back({kind, text});
    FInfo.DefinedItems[kind] = true;
  }

  TcxDateTimeFormatInfo& FInfo;
};

// The month names of the regular-expression mask, each in single quotes.
AnsiString MonthNamesPattern(Boolean longNames) {
  // With English short names the result begins 'Jan'|'Feb'. The caller must put brackets around
  // it, since the bars would otherwise split the rest of the mask as well.
  AnsiString result;
  for (Integer m = 0; m < 12; ++m) {
    if (m > 0) result += "|";
    result += "'" + (longNames ? FormatSettings.LongMonthNames[m] : FormatSettings.ShortMonthNames[m]) + "'";
  }
  return result;
}

AnsiString SeparatorPattern(char separator) {
  // A space is quoted, a zero character means no separator and adds nothing, and any other
  // character is escaped, so "/" becomes "\/".
  if (separator == ' ') return "' '";
  if (separator == 0) return "";
  return AnsiString("\\") + separator;
}

Integer LongerAmPmLength() {
  // The longer of the two marks is used so that either one fits; if both are empty the length is
  // 0.
  return Integer(std::max(FormatSettings.TimeAMString.size(), FormatSettings.TimePMString.size()));
}

// Set when the unit has ended: the controller is gone for good then.
Boolean gFormatsUnitEnded = false;

// The unit's end: frees the controller at program end.
struct TFormatControllerHolder {
  ~TFormatControllerHolder() {
    // The controller is freed before the flag is set, so code that runs during its destruction can
    // still reach it through the global pointer.
    Controller.reset();
    gFormatsUnitEnded = true;
  }
  std::unique_ptr<TcxFormatController, orv::FreeDeleter> Controller;
};

TFormatControllerHolder& FormatsUnit() {
  // The repository this controller joins must outlive it: make it first.
  GetResourceStringsRepository();
  // Statics are destroyed in reverse order of construction. With the repository made first, the
  // controller can still remove itself from the repository's listeners at exit.
  static TFormatControllerHolder holder;
  return holder;
}

}  // namespace

// ==== TcxFormatController ====================================================================

TcxFormatController::TcxFormatController() {
  // The first controller made becomes the shared one; a further instance leaves the pointer alone,
  // and its destructor then does not clear it.
  if (!gFormatController) gFormatController = this;
  // The caches are filled before joining the repository, so a notice cannot reach a controller
  // that has no formats yet.
  Rebuild();
  GetResourceStringsRepository()->AddListener(this);
  FRegistered = true;
}

TcxFormatController::~TcxFormatController() {
  if (gFormatController == this) gFormatController = nullptr;
}

void TcxFormatController::BeforeDestruction() {
  // Leaves the repository before anything is torn down, so no further notice arrives from it. The
  // flag limits the removal to a controller that did join, and clearing it keeps a second call
  // from removing it twice.
  if (FRegistered) GetResourceStringsRepository()->RemoveListener(this);
  FRegistered = false;
  FListeners.clear();
  if (FWindow) DeallocateHWnd(FWindow);
  FWindow = nullptr;
  inherited::BeforeDestruction();
}

void TcxFormatController::HandleMessage(TMessage& message) {
  try {
    // Only a change of the regional settings counts, which Windows announces with the text "intl"
    // in LParam. The null test comes before the text is read; setting changes of other kinds go on
    // to the default handler.
    if (message.Msg == WM_SETTINGCHANGE && message.WParam == 0 && message.LParam != 0 &&
        SameText(reinterpret_cast<const char*>(message.LParam), "intl")) {
      // The format settings are the locale itself here: nothing to re-read before rebuilding.
      Rebuild();
      // Listeners are told after the rebuild, so those that ask for masks or formats while being
      // notified get the new ones.
      NotifyFormatsChanged();
      message.Result = 0;
    } else if (message.Msg == WM_TIMECHANGE) {
      NotifyTimeChanged();
      message.Result = 0;
    } else {
      message.Result = DefWindowProc(FWindow, message.Msg, message.WParam, message.LParam);
    }
  } catch (...) {
    // Exceptions from a rebuild or a listener are reported here, as they must not pass out through
    // the window procedure into the system's message dispatch.
    Application->HandleException(this);
  }
}

void TcxFormatController::AddFormatListener(IcxFormatsChangeListener* listener) {
  // Null and already known listeners are ignored, so each is told once per change and a single
  // removal is enough.
  if (!listener || std::find(FListeners.begin(), FListeners.end(), listener) != FListeners.end()) return;
  // The window may have been destroyed under us (a desktop torn down around the long-lived
  // controller): make a new one, or the locale and time notices would never arrive again.
  if (FWindow && !IsWindow(FWindow)) FWindow = nullptr;
  // The window is made before the listener is stored; if that throws, the list stays unchanged.
  if (!FWindow) FWindow = AllocateHWnd(TWndMethod(this, &TcxFormatController::WndProc));
  FListeners.push_back(listener);
}

void TcxFormatController::RemoveFormatListener(IcxFormatsChangeListener* listener) {
  const auto found = std::find(FListeners.begin(), FListeners.end(), listener);
  if (found == FListeners.end()) return;
  FListeners.erase(found);
  // The window exists only to serve listeners, so the last one to leave releases it and the next
  // to join makes a new one.
  if (FListeners.empty() && FWindow) {
    DeallocateHWnd(FWindow);
    FWindow = nullptr;
  }
}

void TcxFormatController::NotifyFormatsChanged() {
  // A listener may leave (or others join) while being told: walk a copy, skipping the gone.
  const std::vector<IcxFormatsChangeListener*> listeners = FListeners;
  for (IcxFormatsChangeListener* listener : listeners)
    if (std::find(FListeners.begin(), FListeners.end(), listener) != FListeners.end()) listener->FormatsChanged();
}

void TcxFormatController::NotifyTimeChanged() {
  const std::vector<IcxFormatsChangeListener*> listeners = FListeners;
  for (IcxFormatsChangeListener* listener : listeners) {
    // Works on a copy, as the formats notice does: a listener removed by an earlier one in the
    // same round is skipped, since it may no longer exist. A clock change does not alter the
    // formats, so nothing is rebuilt.
    if (std::find(FListeners.begin(), FListeners.end(), listener) == FListeners.end()) continue;
    // Listeners join through the formats interface; those that do not also support the time
    // interface are passed over.
    if (auto* timeListener = Supports<IcxSystemTimeListener>(listener)) timeListener->SystemTimeChanged();
  }
}

void TcxFormatController::ResourceStringsChanged() {
  Rebuild();
  NotifyFormatsChanged();
}

// Derives all cached values afresh from the current settings, apart from masks that a program has
// set itself.
void TcxFormatController::Rebuild() {
  FCurrencyPattern = BuildCurrencyPattern();
  FWeekStartDay = LocaleWeekStartDay();
  FPaddedShortDateFormat = BuildPaddedDateFormat(false);
  BuildDateTimeFormats();
}

void TcxFormatController::BuildDateTimeFormats() {
  // All three infos must be filled first, as the masks and display formats below are built from
  // them.
  TokenizeDateTimeFormat(FormatSettings.ShortDateFormat, FDateFormatInfo);
  TokenizeDateTimeFormat(FormatSettings.LongTimeFormat, FTimeFormatInfo);
  TokenizeDateTimeFormat(FormatSettings.ShortDateFormat + " " + FormatSettings.LongTimeFormat, FDateTimeFormatInfo);
  if (!FStandardDateMaskFixed) FStandardDateMask = BuildStandardMask(FDateFormatInfo, 0);
  if (!FRegExprDateMaskFixed) {
    FRegExprDateMask = BuildRegExprMask(FDateFormatInfo, 0);
    AppendSmartWordsToMask(FRegExprDateMask, false);
  }
  if (!FRegExprDateTimeMaskFixed) {
    // The time part sits in one optional group together with its leading space only outside it, so
    // the date pattern comes first and the time pattern after it.
    FRegExprDateTimeMask =
        BuildRegExprMask(FDateFormatInfo, 0) + " ' '(" + BuildRegExprMask(FTimeFormatInfo, 1) + ")?";
    AppendSmartWordsToMask(FRegExprDateTimeMask, true);
  }
  if (!FStandardDateTimeMaskFixed) FStandardDateTimeMask = BuildStandardMask(FDateTimeFormatInfo, 2);
  FDateDisplayFormat = BuildDisplayFormat(FDateFormatInfo);
  FDateTimeDisplayFormat = BuildDisplayFormat(FDateTimeFormatInfo);
}

void TcxFormatController::SetStandardDateMask(const AnsiString& value) {
  // The flag makes later rebuilds leave this mask alone, so a mask set by the program survives a
  // change of locale. The other three setters work the same way, each with its own flag.
  FStandardDateMaskFixed = true;
  FStandardDateMask = value;
}

void TcxFormatController::SetStandardDateTimeMask(const AnsiString& value) {
  FStandardDateTimeMaskFixed = true;
  FStandardDateTimeMask = value;
}

void TcxFormatController::SetRegExprDateMask(const AnsiString& value) {
  FRegExprDateMaskFixed = true;
  FRegExprDateMask = value;
}

void TcxFormatController::SetRegExprDateTimeMask(const AnsiString& value) {
  FRegExprDateTimeMaskFixed = true;
  FRegExprDateTimeMask = value;
}

// ---- Format items ----------------------------------------------------------------------------

Integer TcxFormatController::AmPmStyle(const AnsiString& text) {
  if (SameText(text, "A/P")) return 0;
  if (SameText(text, "AM/PM")) return 1;
  // Style 2 covers "AMPM", where the locale's own marks are used in place of fixed letters.
  return 2;
}

Integer TcxFormatController::FormatItemTextLength(const TcxDateTimeFormatItem& item) {
  switch (item.Kind) {
    case dfiLiteral: return Integer(item.Data.size());
    case dfiYear: return item.Data.size() == 2 ? 2 : 4;
    case dfiMonth:
    // Names count as three characters even for MMMM and DDDD, matching the three letters that the
    // standard mask and the display format give them.
    case dfiDay: return item.Data.size() > 2 ? 3 : 2;
    case dfiHour:
    case dfiMinute:
    case dfiSecond: return 2;
    case dfiAmPm:
      switch (AmPmStyle(item.Data)) {
        case 0: return 1;
        case 1: return 2;
        default: return LongerAmPmLength();
      }
    case dfiDateSeparator:
    case dfiTimeSeparator: return 1;
    // Milliseconds take no width because neither the masks nor the display format write them.
    case dfiMillisecond: return 0;
  }
  return 0;
}

Integer TcxFormatController::FormatTextLength(const TcxDateTimeFormatInfo& info) {
  Integer result = 0;
  for (const TcxDateTimeFormatItem& item : info.Items) result += FormatItemTextLength(item);
  return result;
}

Boolean TcxFormatController::FindFormatItemAt(const TcxDateTimeFormatInfo& info, Integer position,
                                              TcxFormatItemPosition& found) {
  if (position <= 0) return false;
  // Positions count from 1. For "MM/dd/yyyy" the widths are 2, 1, 2, 1 and 4, so position 4 passes
  // the month (1 to 2) and the separator (3) and finds the day with start 4 and length 2. Items of
  // width 0 are never found, and a position beyond the text gives false with `found` untouched.
  Integer start = 1;
  for (const TcxDateTimeFormatItem& item : info.Items) {
    const Integer length = FormatItemTextLength(item);
    if (start + length > position) {
      found.Kind = item.Kind;
      found.Start = start;
      found.Length = length;
      found.AmPmStyle = item.Kind == dfiAmPm ? AmPmStyle(item.Data) : 0;
      return true;
    }
    start += length;
  }
  return false;
}

// ---- Builders --------------------------------------------------------------------------------

AnsiString TcxFormatController::BuildCurrencyPattern() {
  const TFormatSettings& fs = FormatSettings;
  // Two currency decimals give ",0.00". With "$", currency format 0 and negative format 1 the full
  // result is "$,0.00;-$,0.00", the part after the semicolon being for negative amounts.
  const AnsiString digits = ",0." + AnsiString(fs.CurrencyDecimals, '0');
  AnsiString symbol;
  for (const char c : fs.CurrencyString) {
    // A comma or point within the currency symbol is quoted, as it would otherwise be read as a
    // digit separator: "kr." becomes "kr'.'".
    if (c == ',' || c == '.')
      symbol += AnsiString("'") + c + "'";
    else
      symbol += c;
  }
  AnsiString positive;
  switch (fs.CurrencyFormat) {
    case 0: positive = symbol + digits; break;
    case 1: positive = digits + symbol; break;
    case 2: positive = symbol + " " + digits; break;
    default: positive = digits + " " + symbol; break;
  }
  AnsiString negative;
  switch (fs.NegCurrFormat) {
    case 0: negative = "(" + symbol + digits + ")"; break;
    case 1: negative = "-" + symbol + digits; break;
    case 2: negative = symbol + "-" + digits; break;
    case 3: negative = symbol + digits + "-"; break;
    case 4: negative = "(" + digits + symbol + ")"; break;
    case 5: negative = "-" + digits + symbol; break;
    case 6: negative = digits + "-" + symbol; break;
    case 7: negative = digits + symbol + "-"; break;
    case 8: negative = "-" + digits + " " + symbol; break;
    case 9: negative = "-" + symbol + " " + digits; break;
    case 10: negative = digits + " " + symbol + "-"; break;
    case 11: negative = symbol + " " + digits + "-"; break;
    case 12: negative = symbol + " -" + digits; break;
    case 13: negative = digits + "- " + symbol; break;
    case 14: negative = "(" + symbol + " " + digits + ")"; break;
    default: negative = "(" + digits + " " + symbol + ")"; break;
  }
  return positive + ";" + negative;
}

AnsiString TcxFormatController::BuildPaddedDateFormat(Boolean limitMonths) {
  const AnsiString& format = FormatSettings.ShortDateFormat;
  AnsiString result;
  for (std::size_t i = 0; i < format.size(); ++i) {
    const char c = format[i];
    if (c == 'd' || c == 'M') {
      const bool before = i > 0 && format[i - 1] == c;
      const bool after = i + 1 < format.size() && format[i + 1] == c;
      // A letter standing alone is written twice and longer runs are copied as they are, so
      // "d/M/yyyy" becomes "dd/MM/yyyy".
      if (!before && !after) result += c;
    }
    result += c;
  }
  if (limitMonths) {
    // The first run of more than three "M" is cut to three.
    for (std::size_t i = 0; i < result.size(); ++i) {
      if (result[i] != 'M') continue;
      std::size_t run = 1;
      while (i + run < result.size() && result[i + run] == 'M') ++run;
      if (run > 3) {
        result.erase(i + 3, run - 3);
        break;
      }
      // Steps to the last character of a run of three or fewer, and the loop's own increment then
      // moves past it.
      i += run - 1;
    }
  }
  return result;
}

void TcxFormatController::TokenizeDateTimeFormat(const AnsiString& format, TcxDateTimeFormatInfo& info) {
  info.Clear();
  TFormatTokenizer tokenizer(info);
  // An empty format is read as "C", the short date with the long time. On failure the info is
  // emptied again, since items may have been added before the tokenizer gave up.
  if (!tokenizer.Parse(format.empty() ? AnsiString("C") : format, 0)) {
    info.Clear();
    return;
  }
  if (info.DefinedItems[dfiHour]) {
    for (TcxDateTimeFormatItem& item : info.Items)
      if (item.Kind == dfiHour) {
        // The hour item carries its clock as a prefix, which the regular-expression mask reads
        // later: "h:mm AM/PM" gives "12H" and "HH:mm" gives "24HH". One item is enough, as the
        // tokenizer admits a single hour.
        item.Data = (info.Is12HourFormat ? "12" : "24") + item.Data;
        break;
      }
  } else if (info.DefinedItems[dfiAmPm]) {
    // An AM/PM mark means nothing without an hour, so it is removed along with its defined flag.
    std::erase_if(info.Items, [](const TcxDateTimeFormatItem& item) { return item.Kind == dfiAmPm; });
    info.DefinedItems[dfiAmPm] = false;
  }
}

AnsiString TcxFormatController::BuildStandardMask(const TcxDateTimeFormatInfo& info, Integer mode) {
  if (info.Items.empty()) return "";
  // Mode 1 asks for required digits ("00") and blanks shown as 0; the other modes use optional
  // digits and spaces. In mode 0, "M/d/yyyy" becomes "!99/99/9999;1; ".
  AnsiString result = mode == 1 ? "" : "!";
  for (const TcxDateTimeFormatItem& item : info.Items) {
    switch (item.Kind) {
      case dfiLiteral:
        // Each literal character is escaped separately, because a backslash in an edit mask covers
        // just the one after it.
        for (const char c : item.Data) result += AnsiString("\\") + c;
        break;
      case dfiYear: result += item.Data.size() == 2 ? "99" : "9999"; break;
      case dfiMonth:
      case dfiDay: result += item.Data.size() > 2 ? "lll" : "99"; break;
      case dfiHour:
      case dfiMinute:
      case dfiSecond: result += mode == 1 ? "00" : "99"; break;
      case dfiAmPm:
        switch (AmPmStyle(item.Data)) {
          case 0: result += "c"; break;
          case 1: result += "cc"; break;
          default: result += AnsiString(LongerAmPmLength(), 'c'); break;
        }
        break;
      case dfiDateSeparator: result += "/"; break;
      case dfiTimeSeparator: result += ":"; break;
      case dfiMillisecond: break;
    }
  }
  return result + (mode == 1 ? ";1;0" : ";1; ");
}

AnsiString TcxFormatController::BuildRegExprMask(const TcxDateTimeFormatInfo& info, Integer mode) {
  // Mode 0 writes the date items and mode 1 the time items, each leaving out the other's kinds;
  // literals are written in both.
  if (mode == 2 || info.Items.empty()) return "";
  AnsiString result;
  for (const TcxDateTimeFormatItem& item : info.Items) {
    if (item.Kind == dfiLiteral) {
      result += "'" + item.Data + "'";
      continue;
    }
    if (mode == 0) {
      switch (item.Kind) {
        // A two-digit year also takes the whole year: a date whose short year would read back
        // in another century is written out in full, and the mask must not cut it.
        case dfiYear: result += item.Data == "YY" ? "\\d\\d(\\d\\d)?" : "\\d\\d\\d\\d"; break;
        case dfiMonth:
          // Numbers 1 to 12 and month names are both accepted, whatever the format shows. Long
          // names are used only for MMMM, short ones otherwise.
          result += "((0?[1-9]|1[012])|(" + MonthNamesPattern(item.Data.size() == 4) + "))";
          break;
        // Takes 1 to 31 with an optional leading zero: "5", "05" and "30" match, "00" and "32" do
        // not.
        case dfiDay: result += "([012]?[1-9]|[123]0|31)"; break;
        case dfiDateSeparator: result += SeparatorPattern(FormatSettings.DateSeparator); break;
        default: break;
      }
    } else {
      switch (item.Kind) {
        case dfiHour:
          // The prefix added while tokenizing picks the range: 1 to 12 for "12", 0 to 23
          // otherwise.
          result += item.Data.rfind("12", 0) == 0 ? "(0?[1-9]|1[012])" : "([01]?\\d|2[0-3])";
          break;
        case dfiMinute:
        case dfiSecond: result += "[0-5]?\\d"; break;
        case dfiAmPm: {
          const Integer style = AmPmStyle(item.Data);
          if (style == 0) {
            result += "(A|P)?";
          } else if (style == 1) {
            result += "(AM|PM)?";
          } else {
            const AnsiString& am = FormatSettings.TimeAMString;
            const AnsiString& pm = FormatSettings.TimePMString;
            // Each form of the mark is optional. If the locale defines only one of the two texts,
            // that one alone is offered, and if it defines neither, nothing is added.
            if (!am.empty() && !pm.empty())
              result += "('" + am + "'|'" + pm + "')?";
            else if (!am.empty() || !pm.empty())
              result += "('" + (am.empty() ? pm : am) + "')?";
          }
          break;
        }
        case dfiTimeSeparator: result += SeparatorPattern(FormatSettings.TimeSeparator); break;
        default: break;
      }
    }
  }
  return result;
}

// Writes the items in a uniform, padded form: "M/d/yyyy h:mm AM/PM" becomes "mm/dd/yyyy' 'hh:nn'
// 'am/pm". Minutes are written as "nn" so that they cannot be taken for months.
AnsiString TcxFormatController::BuildDisplayFormat(const TcxDateTimeFormatInfo& info) {
  AnsiString result;
  for (const TcxDateTimeFormatItem& item : info.Items) {
    switch (item.Kind) {
      case dfiLiteral: result += "'" + item.Data + "'"; break;
      case dfiYear: result += LowerCase(item.Data); break;
      case dfiMonth: result += item.Data.size() > 2 ? "mmm" : "mm"; break;
      case dfiDay: result += item.Data.size() > 2 ? "ddd" : "dd"; break;
      case dfiHour: result += "hh"; break;
      case dfiMinute: result += "nn"; break;
      case dfiSecond: result += "ss"; break;
      case dfiAmPm: result += LowerCase(item.Data); break;
      case dfiDateSeparator: result += "/"; break;
      case dfiTimeSeparator: result += ":"; break;
      case dfiMillisecond: break;
    }
  }
  return result;
}

TcxFormatController* GetFormatController() {
  // An object freed after the unit's end (one a program keeps past it) finds no controller
  // rather than making one that nothing would free.
  if (gFormatsUnitEnded) return nullptr;
  TFormatControllerHolder& holder = FormatsUnit();
  // The constructor sets the global pointer itself, so the return below sees the new controller.
  // If one was already made elsewhere, it is returned and the holder stays empty.
  if (!gFormatController) holder.Controller.reset(new TcxFormatController);
  return gFormatController;
}

// Creates the holder, and the repository before it, but no controller; that waits for the first
// request.
void orv::StartFormatsUnit() { FormatsUnit(); }
