// The format controller: its values under the Russian and the US English locales, the
// tokenizer and the masks built from it, the currency patterns, the item positions the date
// editors step through, and the notices to listeners.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "components/data/cxFormats.h"
#include "components/data/cxLibraryConsts.h"
#include "platform/runtime/Locale.h"
#include "platform/windowing/Headless.h"
#include "platform/windowing/User.h"

namespace {

using TControllerOwner = std::unique_ptr<TcxFormatController, orv::FreeDeleter>;

// Items as "kind:text" separated by "|" (kinds by their letter).
std::string Render(const TcxDateTimeFormatInfo& info) {
  // Indexed by the item's kind, so the order must match the enumerators of
  // TcxDateTimeFormatItemKind, and a new kind needs a letter here. Separator items carry no text
  // of their own and render as "/:" or "::". For example, M/d renders as "M:M|/:|D:D", while the
  // dots of dd.MM are literals: "D:DD|L:.|M:MM".
  static const char* const kKinds[] = {"L", "Y", "M", "D", "H", "N", "S", "Z", "A", "/", ":"};
  std::string result;
  for (const TcxDateTimeFormatItem& item : info.Items) {
    if (!result.empty()) result += "|";
    result += std::string(kKinds[item.Kind]) + ":" + item.Data;
  }
  return result;
}

// The result depends on the locale in force, since some formats expand to the locale's own, so
// callers hold a TLocaleScope. A refused format leaves no items and gives an empty string.
std::string Tokens(const AnsiString& format) {
  TcxDateTimeFormatInfo info;
  TcxFormatController::TokenizeDateTimeFormat(format, info);
  return Render(info);
}

// A word may be followed by a sign and one to four digits, as in today+7 or eom-1234. The nested
// optional groups set that limit, and the sign cannot stand without a digit. The words are the
// same under both locales because they come from resource strings and not from the locale.
const AnsiString kSmartWordsDate =
    "('today'|'yesterday'|'tomorrow'|'Sunday'|'Monday'|'Tuesday'|'Wednesday'|'Thursday'|'Friday'|"
    "'Saturday'|'first'|'second'|'third'|'fourth'|'fifth'|'sixth'|'seventh'|'bom'|'eom')"
    "((\\+|-)\\d(\\d(\\d\\d?)?)?)?";

// One locale with the values a fresh controller must give under it. The item strings are in the
// form Render writes. Currency and RegExprDate may hold Cyrillic and are converted from UTF-8
// before they are compared; the other texts are plain ASCII.
struct TProfileCase {
  orv::TLocaleProfile Profile;
  const char* Currency;
  Integer WeekStartDay;
  const char* PaddedShortDate;
  const char* DateItems;
  const char* TimeItems;
  const char* StandardDateMask;
  const char* StandardDateTimeMask;
  const char* DateDisplayFormat;
  const char* DateTimeDisplayFormat;
  const char* RegExprDate;  // without the smart words
  const char* RegExprTime;
};

TEST(FormatController, ValuesFollowTheLocaleProfile) {
  const TProfileCase cases[] = {
      {orv::TLocaleProfile::Russian, ",0.00 р'.';-,0.00 р'.'", 1, "dd.MM.yyyy", "D:DD|L:.|M:MM|L:.|Y:YYYY",
       "H:24H|::|N:NN|::|S:SS", "!99\\.99\\.9999;1; ", "!99\\.99\\.9999\\ 99:99:99;1; ", "dd'.'mm'.'yyyy",
       "dd'.'mm'.'yyyy' 'hh:nn:ss",
       "([012]?[1-9]|[123]0|31)'.'((0?[1-9]|1[012])|('янв'|'фев'|'мар'|'апр'|'май'|'июн'|'июл'|'авг'|'сен'|"
       "'окт'|'ноя'|'дек'))'.'\\d\\d\\d\\d",
       "([01]?\\d|2[0-3])\\:[0-5]?\\d\\:[0-5]?\\d"},
      {orv::TLocaleProfile::EnglishUS, "$,0.00;($,0.00)", 0, "MM/dd/yyyy", "M:M|/:|D:D|/:|Y:YYYY",
       "H:12H|::|N:NN|::|S:SS|L: |A:AMPM", "!99/99/9999;1; ", "!99/99/9999\\ 99:99:99\\ cc;1; ", "mm/dd/yyyy",
       "mm/dd/yyyy' 'hh:nn:ss' 'ampm",
       "((0?[1-9]|1[012])|('Jan'|'Feb'|'Mar'|'Apr'|'May'|'Jun'|'Jul'|'Aug'|'Sep'|'Oct'|'Nov'|'Dec'))\\/"
       "([012]?[1-9]|[123]0|31)\\/\\d\\d\\d\\d",
       "(0?[1-9]|1[012])\\:[0-5]?\\d\\:[0-5]?\\d' '('AM'|'PM')?"},
  };
  for (const TProfileCase& c : cases) {
    // The scope comes before the controller, which takes its formats from the locale in force when
    // it is made. Being declared first, it also outlives the controller.
    orv::TLocaleScope scope(c.Profile);
    TControllerOwner controller(new TcxFormatController);
    SCOPED_TRACE(c.PaddedShortDate);
    EXPECT_EQ(controller->GetCurrencyPattern(), AnsiString(orv::Utf8ToAnsi(c.Currency)));
    EXPECT_EQ(controller->GetWeekStartDay(), c.WeekStartDay);
    EXPECT_EQ(controller->GetFirstWeekday(), c.WeekStartDay);
    EXPECT_EQ(controller->GetPaddedShortDateFormat(), c.PaddedShortDate);
    EXPECT_EQ(Render(controller->GetDateFormatItems()), c.DateItems);
    EXPECT_EQ(Render(controller->GetTimeFormatItems()), c.TimeItems);
    // The date-time items are the date items, one blank literal and the time items, so the
    // expected text is joined from the two parts.
    EXPECT_EQ(Render(controller->GetDateTimeFormatItems()),
              std::string(c.DateItems) + "|L: |" + c.TimeItems);
    EXPECT_EQ(controller->GetStandardDateMask(), c.StandardDateMask);
    EXPECT_EQ(controller->GetStandardDateTimeMask(), c.StandardDateTimeMask);
    EXPECT_EQ(controller->GetDateDisplayFormat(), c.DateDisplayFormat);
    EXPECT_EQ(controller->GetDateTimeDisplayFormat(), c.DateTimeDisplayFormat);
    const AnsiString date = orv::Utf8ToAnsi(c.RegExprDate);
    // The mask accepts either a typed date or a smart word. The date has its own parentheses so
    // that the alternation covers the whole of it.
    EXPECT_EQ(controller->GetRegExprDateMask(), "(" + date + ")|" + kSmartWordsDate);
    // The date-time mask knows one more word, 'now'. The six characters replaced are 'eom' with
    // its quotes and the closing parenthesis, so 'now' lands inside the word group and can take a
    // day offset like the others. The copy is needed because replace changes the string it is
    // called on.
    const AnsiString dateTimeWords = AnsiString(kSmartWordsDate).replace(kSmartWordsDate.find("'eom')"), 6,
                                                                         "'eom'|'now')");
    // Only the time is optional here: the quoted blank stands outside the optional group, right
    // after the date.
    EXPECT_EQ(controller->GetRegExprDateTimeMask(),
              "(" + date + " ' '(" + AnsiString(c.RegExprTime) + ")?)|" + dateTimeWords);
    EXPECT_EQ(controller->GetFirstWeekRule(), 0);
    EXPECT_FALSE(controller->GetUsePlatformFormats());
    EXPECT_FALSE(controller->GetStandardDateTimeMaskFixed());
  }
}

// The meaning of a letter depends on its neighbours. An hour is marked 24H or 12H by whether the
// format also has an AM/PM part, even though that part comes later, and "mm" is minutes after an
// hour but a month otherwise. Adjacent literal text, quoted or not, is joined into one item.
TEST(FormatController, TokenizerReadsEveryFormatLetter) {
  // The formats "c", "t", "tt", "ddddd", "dddddd" and the empty one expand to the locale's
  // formats, so their expected items hold for the Russian profile only.
  orv::TLocaleScope scope(orv::TLocaleProfile::Russian);
  const struct {
    const char* Format;
    const char* Items;
  } cases[] = {
      {"g.yyyy", ""},                                   // the era letter refuses the format
      {"dd.MM.gg", ""},
      {"h:mm AM/PM", "H:12H|::|N:NN|L: |A:AM/PM"},      // 12-hour with the format's own AM/PM
      {"h:mm a/p", "H:12H|::|N:NN|L: |A:a/p"},
      {"H:mm", "H:24H|::|N:NN"},
      {"dd AM/PM", "D:DD|L: "},                          // AM/PM without an hour is dropped
      {"hh:mm:ss.zzz", "H:24HH|::|N:NN|::|S:SS|L:.|Z:ZZZ"},
      {"HHH", "H:24HH"},
      {"ddddd", "D:DD|L:.|M:MM|L:.|Y:YYYY"},            // the short date, nested
      {"dddddd", "D:D|L: |M:MMMM|L: |Y:YYYY|L: г."},     // the long date with its quoted word
      {"c", "D:DD|L:.|M:MM|L:.|Y:YYYY|L: |H:24H|::|N:NN|::|S:SS"},
      {"", "D:DD|L:.|M:MM|L:.|Y:YYYY|L: |H:24H|::|N:NN|::|S:SS"},
      {"t", "H:24H|::|N:NN"},
      {"tt", "H:24H|::|N:NN|::|S:SS"},
      {"dddd, MMMMM yy", "D:DDDD|L:, |M:MMMM|L: |Y:YY"},
      {"MM/MM", "M:MM|/:"},                              // a second month item is dropped
      {"aaaa aaa", "D:DDDD|L: "},
      {"e", "Y:YY"},
      {"'he said \"x\"' yyyy", "L:he said \"x\" |Y:YYYY"},
      {"\"q'\" d", "L:q' |D:D"},
      {"hh mm", "H:24HH|L: |N:NN"},                    // minutes after hours
      {"mm hh", "M:MM|L: |H:24HH"},
      {"x 'open", "L:x open"},                           // an unclosed quote runs to the end
  };
  // Both sides are converted, since the long date ends in a Cyrillic literal that has to be
  // compared in the ANSI code page.
  for (const auto& c : cases) EXPECT_EQ(Tokens(orv::Utf8ToAnsi(c.Format)), orv::Utf8ToAnsi(c.Items)) << c.Format;
}

// The standard mask comes in two variants: 1 drops the leading "!" and writes the time digits as 0
// in place of 9, while the digits of a date stay 9. For the regular expression the number picks
// the part to build, 0 for the date and 1 for the time. With a date-only format, part 1 keeps just
// the blanks between the items, which is why "ddd MMM yy" gives two quoted blanks.
TEST(FormatController, MasksAndDisplayFormatsOfFormatItems) {
  orv::TLocaleScope scope(orv::TLocaleProfile::EnglishUS);
  const struct {
    const char* Format;
    const char* Standard0;
    const char* Standard1;
    const char* RegExpr1;
    const char* Display;
  } cases[] = {
      {"h:mm a/p", "!99:99\\ c;1; ", "00:00\\ c;1;0", "(0?[1-9]|1[012])\\:[0-5]?\\d' '(A|P)?", "hh:nn' 'a/p"},
      {"h:mm AM/PM", "!99:99\\ cc;1; ", "00:00\\ cc;1;0", "(0?[1-9]|1[012])\\:[0-5]?\\d' '(AM|PM)?",
       "hh:nn' 'am/pm"},
      {"ddd MMM yy", "!lll\\ lll\\ 99;1; ", "lll\\ lll\\ 99;1;0", "' '' '", "ddd' 'mmm' 'yy"},
      {"g", "", "", "", ""},
  };
  for (const auto& c : cases) {
    TcxDateTimeFormatInfo info;
    // A refused format such as "g" leaves an empty info, and the builders turn that into empty
    // strings.
    TcxFormatController::TokenizeDateTimeFormat(c.Format, info);
    EXPECT_EQ(TcxFormatController::BuildStandardMask(info, 0), c.Standard0) << c.Format;
    EXPECT_EQ(TcxFormatController::BuildStandardMask(info, 1), c.Standard1) << c.Format;
    EXPECT_EQ(TcxFormatController::BuildRegExprMask(info, 1), c.RegExpr1) << c.Format;
    // Part 2 is neither date nor time, and it gives an empty mask whatever the format.
    EXPECT_EQ(TcxFormatController::BuildRegExprMask(info, 2), "") << c.Format;
    EXPECT_EQ(TcxFormatController::BuildDisplayFormat(info), c.Display) << c.Format;
  }
  // Long month names with four letters; blank separators as a quoted blank.
  FormatSettings.ShortDateFormat = "d MMMM yyyy";
  // The "/" in a format stands for this separator, so "d/MMMM" is expected to give a quoted blank
  // between day and month.
  FormatSettings.DateSeparator = ' ';
  TcxDateTimeFormatInfo info;
  TcxFormatController::TokenizeDateTimeFormat("d/MMMM", info);
  EXPECT_EQ(TcxFormatController::BuildRegExprMask(info, 0),
            "([012]?[1-9]|[123]0|31)' '((0?[1-9]|1[012])|('January'|'February'|'March'|'April'|'May'|'June'|"
            "'July'|'August'|'September'|'October'|'November'|'December'))");
  // A two-digit year takes two or four digits: a date whose short year would read back in
  // another century is shown with its whole year.
  TcxFormatController::TokenizeDateTimeFormat("dd.MM.yy", info);
  const AnsiString twoDigit = TcxFormatController::BuildRegExprMask(info, 0);
  const AnsiString year = "'.'\\d\\d(\\d\\d)?";
  // The sizes are unsigned: with a mask shorter than the year part the subtraction below would
  // wrap round and substr would throw. The assertion stops the test before that.
  ASSERT_GT(twoDigit.size(), year.size());
  EXPECT_EQ(twoDigit.substr(twoDigit.size() - year.size()), year);
  // The locale's own AM/PM strings, one of them empty.
  FormatSettings.TimeAMString = "";
  FormatSettings.TimePMString = "pm";
  TcxFormatController::TokenizeDateTimeFormat("h AMPM", info);
  // An empty string is left out of the alternation, so only 'pm' remains.
  EXPECT_EQ(TcxFormatController::BuildRegExprMask(info, 1), "(0?[1-9]|1[012])' '('pm')?");
  FormatSettings.TimePMString = "";
  // The info is not tokenized again: the AM/PM strings are read when the mask is built. With both
  // empty the whole optional group goes, but the blank before it stays because it is an item of
  // its own.
  EXPECT_EQ(TcxFormatController::BuildRegExprMask(info, 1), "(0?[1-9]|1[012])' '");
}

// The positive and the negative half are chosen independently, so the 4 positions and 16 negative
// forms are checked in all 64 pairs. Position 1 with form 8, for example, gives ",0.00$;-,0.00 $".
// The array index is the value of CurrencyFormat or NegCurrFormat, so the order of both tables
// matters.
TEST(FormatController, CurrencyPatternsOfEveryPositionAndNegativeForm) {
  orv::TLocaleScope scope(orv::TLocaleProfile::EnglishUS);
  FormatSettings.CurrencyString = "$";
  FormatSettings.CurrencyDecimals = 2;
  const char* const positive[4] = {"$,0.00", ",0.00$", "$ ,0.00", ",0.00 $"};
  const char* const negative[16] = {"($,0.00)",  "-$,0.00",  "$-,0.00",  "$,0.00-",   "(,0.00$)",  "-,0.00$",
                                    ",0.00-$",   ",0.00$-",  "-,0.00 $", "-$ ,0.00",  ",0.00 $-", "$ ,0.00-",
                                    "$ -,0.00",  ",0.00- $", "($ ,0.00)", "(,0.00 $)"};
  for (Byte position = 0; position < 4; ++position) {
    for (Byte form = 0; form < 16; ++form) {
      FormatSettings.CurrencyFormat = position;
      FormatSettings.NegCurrFormat = form;
      EXPECT_EQ(TcxFormatController::BuildCurrencyPattern(), std::string(positive[position]) + ";" + negative[form]);
    }
  }
  // The symbol's separators are quoted; no decimals leave the bare point.
  FormatSettings.CurrencyString = "S.,";
  FormatSettings.CurrencyDecimals = 0;
  FormatSettings.CurrencyFormat = 1;
  FormatSettings.NegCurrFormat = 5;
  EXPECT_EQ(TcxFormatController::BuildCurrencyPattern(), ",0.S'.'',';-,0.S'.'','");
}

// Padding doubles a day or month that stands as a single letter and leaves longer runs alone. With
// true it also cuts month names to three letters: "d.MMMMM.yy" becomes "dd.MMMMM.yy" or
// "dd.MMM.yy". The letters are case-sensitive, so "D m" comes back unchanged.
TEST(FormatController, PaddedShortDateFormat) {
  orv::TLocaleScope scope(orv::TLocaleProfile::EnglishUS);
  const struct {
    const char* Format;
    const char* Padded;
    const char* Limited;
  } cases[] = {{"M/d/yyyy", "MM/dd/yyyy", "MM/dd/yyyy"},
               {"d.MMMMM.yy", "dd.MMMMM.yy", "dd.MMM.yy"},
               {"ddd d MMMM", "ddd dd MMMM", "ddd dd MMM"},
               {"D m", "D m", "D m"}};
  for (const auto& c : cases) {
    // Setting the format is enough, because the static builder reads FormatSettings at the call
    // and needs no controller.
    FormatSettings.ShortDateFormat = c.Format;
    EXPECT_EQ(TcxFormatController::BuildPaddedDateFormat(false), c.Padded);
    EXPECT_EQ(TcxFormatController::BuildPaddedDateFormat(true), c.Limited);
  }
}

TEST(FormatController, FormatItemsAtTextPositions) {
  orv::TLocaleScope scope(orv::TLocaleProfile::Russian);
  TcxDateTimeFormatInfo info;
  TcxFormatController::TokenizeDateTimeFormat("dd.MM.yyyy H:mm:ss", info);
  // The length counts places in the shown text and not letters of the format. The single H takes
  // two places, as an hour such as 23 does, so the sum is 10 for the date, 1 for the blank and 8
  // for the time.
  EXPECT_EQ(TcxFormatController::FormatTextLength(info), 19);
  const struct {
    Integer Position;
    Boolean Found;
    TcxDateTimeFormatItemKind Kind;
    // Positions and starts count from 1. Any position inside an item finds the whole item: 19 is
    // the second digit of the seconds, which start at 18. Position 20 is past the end, and zero
    // and negative positions find nothing.
    Integer Start, Length;
  } cases[] = {{0, false, dfiLiteral, 0, 0},  {-3, false, dfiLiteral, 0, 0}, {1, true, dfiDay, 1, 2},
               {2, true, dfiDay, 1, 2},       {3, true, dfiLiteral, 3, 1},   {7, true, dfiYear, 7, 4},
               {12, true, dfiHour, 12, 2},    {14, true, dfiTimeSeparator, 14, 1},
               {19, true, dfiSecond, 18, 2},  {20, false, dfiLiteral, 0, 0}};
  for (const auto& c : cases) {
    TcxFormatItemPosition found;
    ASSERT_EQ(TcxFormatController::FindFormatItemAt(info, c.Position, found), c.Found) << c.Position;
    // For a position without an item the other values of the row are placeholders and are not
    // compared.
    if (!c.Found) continue;
    EXPECT_EQ(found.Kind, c.Kind) << c.Position;
    EXPECT_EQ(found.Start, c.Start) << c.Position;
    EXPECT_EQ(found.Length, c.Length) << c.Position;
  }
  TcxFormatItemPosition found;
  EXPECT_FALSE(TcxFormatController::FindFormatItemAt(TcxDateTimeFormatInfo(), 1, found));

  // AM/PM items: one letter for A/P, two for AM/PM, else the longer locale string.
  FormatSettings.TimeAMString = "vorm.";
  FormatSettings.TimePMString = "nachm.";
  const struct {
    const char* Format;
    Integer Length, Style;
  } ampm[] = {{"h A/P", 1, 0}, {"h am/pm", 2, 1}, {"h AMPM", 6, 2}};
  for (const auto& c : ampm) {
    TcxFormatController::TokenizeDateTimeFormat(c.Format, info);
    // The hour fills places 1 and 2 and the blank is 3, so in each of these formats the AM/PM item
    // starts at 4.
    ASSERT_TRUE(TcxFormatController::FindFormatItemAt(info, 4, found)) << c.Format;
    EXPECT_EQ(found.Kind, dfiAmPm);
    EXPECT_EQ(found.Length, c.Length) << c.Format;
    EXPECT_EQ(found.AmPmStyle, c.Style) << c.Format;
  }
  EXPECT_EQ(TcxFormatController::FormatItemTextLength({dfiMonth, "MMM"}), 3);
  EXPECT_EQ(TcxFormatController::FormatItemTextLength({dfiYear, "YY"}), 2);
  // Milliseconds take no room in the shown text, although their item holds three letters.
  EXPECT_EQ(TcxFormatController::FormatItemTextLength({dfiMillisecond, "ZZZ"}), 0);
}

// ---- Notices ----------------------------------------------------------------------------------

class TRecordingListener : public IcxFormatsChangeListener {
 public:
  Integer Changes = 0;
  // Runs inside the notice, after it has been counted, so a test can change the listener list from
  // there and still see that this listener was told.
  std::function<void()> OnChange;
  void FormatsChanged() override {
    ++Changes;
    if (OnChange) OnChange();
  }
};

// It is added once, as a format listener, and the controller also tells it of time changes because
// it implements the second interface.
class TTimeListener : public TRecordingListener, public IcxSystemTimeListener {
 public:
  Integer TimeChanges = 0;
  void SystemTimeChanged() override { ++TimeChanges; }
};

// A controller made while a scope holds another locale (under the first editor a test shows in
// an English scope, say) follows the locale the scope puts back: the scope's end is announced to
// every window as the desktop announces a changed locale, so the editors shown after it do not
// keep the scope's currency and dates.
TEST(FormatController, AControllerMadeWhileAScopeHeldFollowsTheLocaleItPutsBack) {
  // The outer scope fixes which locale the inner one puts back, so the result does not depend on
  // the machine.
  orv::TLocaleScope russian(orv::TLocaleProfile::Russian);
  // Declared outside the block so that it outlives the English scope, but filled inside it.
  TControllerOwner controller;
  TRecordingListener editor;
  {
    orv::TLocaleScope english(orv::TLocaleProfile::EnglishUS);
    controller.reset(new TcxFormatController);
    // The listener is needed for more than counting: the controller has a window only while it has
    // listeners, and the announcement reaches it through that window.
    controller->AddFormatListener(&editor);
    ASSERT_EQ(controller->GetCurrencyPattern(), "$,0.00;($,0.00)");
    ASSERT_EQ(controller->GetWeekStartDay(), 0);
  }
  EXPECT_EQ(editor.Changes, 1);
  EXPECT_EQ(controller->GetCurrencyPattern(), AnsiString(orv::Utf8ToAnsi(",0.00 р'.';-,0.00 р'.'")));
  EXPECT_EQ(controller->GetWeekStartDay(), 1);
  EXPECT_EQ(controller->GetStandardDateMask(), "!99\\.99\\.9999;1; ");
  // The listener is destroyed before the controller, which was declared earlier, so it leaves the
  // list first. The tests below end the same way.
  controller->RemoveFormatListener(&editor);
}

class TEditorListener : public IcxLocaleFormatListener {
 public:
  Integer Changes = 0;
  void FormatChanged() override { ++Changes; }
};

// Announces changed regional settings as Windows does, with the section name "intl" in lParam and
// an action of 0. SendMessage returns after the windows have handled the message, so the caller
// can check the effect on the next line.
void BroadcastIntl() {
  static const char kIntl[] = "intl";
  SendMessage(HWND_BROADCAST, WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(kIntl));
}

class FormatControllerNotices : public ::testing::Test {
 protected:
  // Starts each test on an empty desktop, so windows left by earlier tests do not receive its
  // broadcasts.
  void SetUp() override { orv::headless::Reset(); }
  // As a member of the fixture the scope is in force before the test body runs and outlives the
  // controllers made there.
  orv::TLocaleScope FScope{orv::TLocaleProfile::Russian};
};

TEST_F(FormatControllerNotices, RegionalSettingsRebuildOnlyWithListenersAndNotifyEachOnce) {
  TControllerOwner controller(new TcxFormatController);
  EXPECT_EQ(controller->GetWindowHandle(), nullptr);
  // Without listeners there is no window: the broadcast reaches nobody.
  FormatSettings.ShortDateFormat = "yyyy-MM-dd";
  BroadcastIntl();
  EXPECT_EQ(controller->GetStandardDateMask(), "!99\\.99\\.9999;1; ");

  TRecordingListener first;
  TTimeListener second;
  TEditorListener editor;
  controller->AddFormatListener(&first);
  controller->AddFormatListener(&second);
  controller->AddFormatListener(&first);  // at most once
  controller->AddFormatListener(&editor);
  // Four calls but three listeners, since the first one was added twice.
  EXPECT_EQ(controller->GetListenerCount(), 3);
  ASSERT_NE(controller->GetWindowHandle(), nullptr);

  BroadcastIntl();
  EXPECT_EQ(controller->GetStandardDateMask(), "!9999\\-99\\-99;1; ");
  EXPECT_EQ(first.Changes, 1);
  EXPECT_EQ(second.Changes, 1);
  EXPECT_EQ(editor.Changes, 1);

  // Other sections, a non-zero action and other messages are not regional settings.
  static const char kOther[] = "Windows";
  SendMessage(HWND_BROADCAST, WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(kOther));
  // Here the action is not zero and no section is named.
  SendMessage(HWND_BROADCAST, WM_SETTINGCHANGE, 0x2A, 0);
  EXPECT_EQ(first.Changes, 1);

  // The time broadcast reaches only the time listeners.
  SendMessage(HWND_BROADCAST, WM_TIMECHANGE, 0, 0);
  EXPECT_EQ(second.TimeChanges, 1);
  EXPECT_EQ(first.Changes, 1);

  controller->RemoveFormatListener(&first);
  controller->RemoveFormatListener(&second);
  // One listener is left, so the window must still be there; it goes with the last one.
  EXPECT_NE(controller->GetWindowHandle(), nullptr);
  controller->RemoveFormatListener(&editor);
  EXPECT_EQ(controller->GetWindowHandle(), nullptr);
  controller->RemoveFormatListener(&editor);  // absent: nothing
}

TEST_F(FormatControllerNotices, ANewListenerBringsBackAWindowDestroyedUnderTheController) {
  TControllerOwner controller(new TcxFormatController);
  TRecordingListener kept, later;
  controller->AddFormatListener(&kept);
  ASSERT_NE(controller->GetWindowHandle(), nullptr);
  // This destroys the window without the controller taking part, so the handle it had no longer
  // names a live window.
  orv::headless::Reset();  // the desktop goes, the long-lived controller and its listener stay
  controller->AddFormatListener(&later);
  ASSERT_NE(controller->GetWindowHandle(), nullptr);
  // A handle that is merely not null could still be the old one; IsWindow shows that it belongs to
  // an existing window.
  EXPECT_TRUE(IsWindow(controller->GetWindowHandle()));
  BroadcastIntl();
  // The listener added before the reset must be heard again through the new window, without being
  // added a second time.
  EXPECT_EQ(kept.Changes, 1);
  EXPECT_EQ(later.Changes, 1);
  controller->RemoveFormatListener(&kept);
  controller->RemoveFormatListener(&later);
}

TEST_F(FormatControllerNotices, ReplacedSmartWordsRebuildTheMasks) {
  TControllerOwner controller(new TcxFormatController);
  TRecordingListener listener;
  controller->AddFormatListener(&listener);
  cxSetResourceString(&cxSDateToday, "heute");
  controller->TranslationChanged();
  // Resource strings are shared by the whole program, so the word is put back for the other tests.
  // The controller's mask keeps 'heute', because it was built in TranslationChanged and is not
  // built again here.
  cxSetResourceString(&cxSDateToday, "today");
  EXPECT_EQ(listener.Changes, 1);
  EXPECT_NE(controller->GetRegExprDateMask().find("|('heute'|'yesterday'"), AnsiString::npos);
  controller->RemoveFormatListener(&listener);
}

TEST_F(FormatControllerNotices, ListenersMayLeaveWhileBeingTold) {
  TControllerOwner controller(new TcxFormatController);
  TRecordingListener a, b, c;
  // The first listener told removes itself and the next one in the middle of the round. It counts
  // its own notice, b must no longer be called, and c must not be skipped although the list has
  // become shorter.
  a.OnChange = [&] {
    controller->RemoveFormatListener(&a);
    controller->RemoveFormatListener(&b);
  };
  controller->AddFormatListener(&a);
  controller->AddFormatListener(&b);
  controller->AddFormatListener(&c);
  controller->NotifyFormatsChanged();
  EXPECT_EQ(a.Changes, 1);
  EXPECT_EQ(b.Changes, 0);
  EXPECT_EQ(c.Changes, 1);
  controller->RemoveFormatListener(&c);
}

// A mask set by the application is marked as fixed and Rebuild leaves it alone. The mark belongs
// to that one mask: the date mask still follows the locale.
TEST_F(FormatControllerNotices, ApplicationMasksSurviveRebuilds) {
  TControllerOwner controller(new TcxFormatController);
  controller->SetStandardDateTimeMask("!99.99.99;1;_");
  EXPECT_TRUE(controller->GetStandardDateTimeMaskFixed());
  controller->Rebuild();
  EXPECT_EQ(controller->GetStandardDateTimeMask(), "!99.99.99;1;_");
  EXPECT_EQ(controller->GetStandardDateMask(), "!99\\.99\\.9999;1; ");
}

TEST(FormatController, OneControllerPerProgram) {
  // The program owns this controller, so it is held by a plain pointer and not by a
  // TControllerOwner, which would free it.
  TcxFormatController* controller = GetFormatController();
  ASSERT_NE(controller, nullptr);
  EXPECT_EQ(GetFormatController(), controller);
  // A second controller does not replace the program's one.
  TControllerOwner other(new TcxFormatController);
  EXPECT_EQ(GetFormatController(), controller);
}

}  // namespace
