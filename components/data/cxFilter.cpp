/*
 * Keeps a filter as a tree of groups and conditions, tests records against it, prints it as
 * expression or caption text and stores it in streams. A condition owns an operator object picked
 * from its code and value; evaluation walks the tree, brings the condition's and the record's
 * values to a common form and lets the operator compare them. A change climbs from the item to the
 * criteria, which raises a generation number that makes cached values stale and, once no lock is
 * held, prepares the operators again and reports the change. Copying and comparing two criteria go
 * through the binary stream, so whatever a stream version leaves out is neither copied nor
 * compared. The value list at the end keeps its plain values sorted so that a condition's entry
 * can be found by binary search.
 */
#include "components/data/cxFilter.h"

#include <algorithm>
#include <memory>
#include <string>

#include "components/data/cxDataUtils.h"
#include "components/data/cxFilterConsts.h"
#include "components/foundation/dxCore.h"
#include "platform/forms/Filer.h"
#include "platform/forms/Published.h"
#include "platform/runtime/Exceptions.h"
#include "platform/runtime/Streams.h"
#include "platform/runtime/SysUtils.h"

namespace {

// A pair the platform cannot compare raises EVariantError instead of reading as "less": a
// condition such as "less than 'abc'" on a number is an error that fcoSoftCompare turns into a
// failed test, never a match.
Integer CompareFilterValues(const Variant& a, const Variant& b) { return orv::CompareVariantsRaising(a, b); }

// The platform's texts for a range or list test on a value that is no such array.
const char* const kNotAnArray = "Variant is not an array";
const char* const kOutOfBounds = "Variant or safe array index out of bounds";

// Both string types count, so FormatExpressionValue quotes a wide string just as it quotes a
// narrow one.
Boolean IsStringVariant(const Variant& v) { return v.GetType() == varString || v.GetType() == varOleStr; }

// A date that cannot be encoded (beyond year 9999) leaves that side of a range open.
TDateTime DateOrOpen(Integer year, Integer month, Integer day) {
  TDateTime date = 0;
  // The year is tested before the casts because a Word keeps 16 bits: 67560 would wrap to 2024 and
  // pass for a real year. The result 0 doubles as "no bound", which TcxFilterDateOperator skips.
  if (year < 1 || year > 9999 || !TryEncodeDate(Word(year), Word(month), Word(day), date)) return 0;
  return date;
}

// Goes through Words because DecodeDate fills those, and hands back Integers so that callers can
// pass FirstOfMonth a month below 1 or above 12.
void DecodeToday(TDateTime today, Integer& year, Integer& month) {
  Word y, m, d;
  DecodeDate(today, y, m, d);
  year = y;
  month = m;
}

// Takes a month number outside 1 to 12 and carries it into the year, so callers just add or
// subtract months: (2025, 0) becomes 1 December 2024 and (2024, 14) becomes 1 February 2025.
TDateTime FirstOfMonth(Integer year, Integer month) {
  while (month < 1) { month += 12; --year; }
  while (month > 12) { month -= 12; ++year; }
  return DateOrOpen(year, month, 1);
}

// Valid codes run from 0 to kFilterOperatorCodeCount - 1. Callers run this before they store a
// code or build an operator from it, as the code is an index into the class table.
void CheckOperatorCode(Integer code) {
  if (code < 0 || code >= kFilterOperatorCodeCount) throw ERangeError("Invalid filter operator code");
}

// Raises and lowers a criteria's change lock around a block; the unlock reports the change.
template <class F>
void WithChangesLocked(TcxFilterCriteria* criteria, F&& body) {
  // A group that hangs under no criteria has nobody to tell about changes, so the block runs
  // without a lock.
  if (!criteria) {
    body();
    return;
  }
  criteria->LockChanges();
  try {
    body();
  } catch (...) {
    // The lock must come off on failure too, or the count would stay above zero and later changes
    // would go unreported. Whatever the block changed before it failed is reported here, ahead of
    // the rethrow.
    criteria->UnlockChanges();
    throw;
  }
  criteria->UnlockChanges();
}

// A date the platform cannot hold (NaN, beyond its range) has no stream form: a condition
// holding one could never be written, copied or compared again.
Boolean HasWritableDates(const Variant& value) {
  // An array is judged by its elements, nested arrays included: one bad date spoils the whole
  // value, while an empty array passes.
  if (value.IsArray()) {
    for (Integer i = value.LowBound(); i <= value.HighBound(); ++i)
      if (!HasWritableDates(value.GetElement(i))) return false;
    return true;
  }
  if (value.GetType() != varDate) return true;
  try {
    // The converted date is dropped; what counts is whether the conversion raises EVariantError.
    value.AsDateTime();
    return true;
  } catch (const EVariantError&) {
    return false;
  }
}

// Counts the ancestors, so the root has depth 0 and a group directly under it depth 1. LoadItem
// uses this to limit nesting.
Integer GroupDepth(const TcxCustomFilterCriteriaItem* item) {
  Integer depth = 0;
  for (auto* p = item->GetParent(); p; p = p->GetParent()) ++depth;
  return depth;
}

}  // namespace

// ==== The LIKE matcher and text helpers ======================================================

Boolean LikeMatches(std::string_view subject, std::string_view pattern, char percentWildcard,
                    char underscoreWildcard) {
  // Runs of percent wildcards inside the pattern act as one wildcard that takes any run of
  // characters; a trailing run of two or more needs at least one character left. Backtracking
  // goes to the last wildcard only, which is enough for these rules.
  constexpr std::size_t kNone = std::string_view::npos;
  // s and p are the current places in subject and pattern. starPattern is the place just behind
  // the last inner wildcard run, and starSubject is where the text after that wildcard is
  // currently being tried.
  std::size_t s = 0, p = 0, starPattern = kNone, starSubject = 0;
  for (;;) {
    if (p < pattern.size() && pattern[p] == percentWildcard) {
      const std::size_t runStart = p;
      while (p < pattern.size() && pattern[p] == percentWildcard) ++p;
      // A trailing run ends the match at once, since it takes whatever is left. With "ab%" the run
      // is 1 long and "ab" matches; with "ab%%" it is 2 long, so "ab" fails at s = 2 while "abc"
      // still has a character to give.
      if (p == pattern.size()) return p - runStart == 1 || s < subject.size();
      starPattern = p;
      starSubject = s;
      continue;
    }
    // Comes after the wildcard test, so a trailing wildcard can match nothing, and before
    // subject[s] is read, which would be out of range here. Going back would not help: a longer
    // wildcard leaves even less text for the rest of the pattern.
    if (s == subject.size()) return p == pattern.size();
    // The comparison is exact, letter case included. Case-insensitive filters work because
    // PrepareCompareValue has already put both texts in upper case.
    if (p < pattern.size() && (pattern[p] == underscoreWildcard || pattern[p] == subject[s])) {
      ++p;
      ++s;
      continue;
    }
    if (starPattern == kNone) return false;
    // Lets the last wildcard swallow one more character and tries the rest again. For "aab"
    // against "%ab" the first try starts at 0 and fails on the second "a"; starSubject becomes 1
    // and "ab" then fits to the end.
    p = starPattern;
    s = ++starSubject;
  }
}

// Removes the outer wildcards from the text and returns where they stood: 0 for none, 1 for the
// end, 2 for the start, 3 for both. So "abc%" gives "abc" and 1, and "%abc%" gives "abc" and 3.
// PatternKind's callers use the number as an index into their caption tables.
Integer StripLikeWildcards(AnsiString& text, char percentWildcard) {
  const char doubled[2] = {percentWildcard, percentWildcard};
  const std::string_view pair(doubled, 2);
  // Shrinks each run of wildcards to a single one, anywhere in the text, so that one removal at
  // either end is enough: "%%%a" becomes "%a". This happens even when the result below is 0.
  for (std::size_t at; (at = text.find(pair)) != AnsiString::npos;) text.erase(at, 1);
  // A lone wildcard is left in place and counts as kind 0, so it shows as a plain "like" with its
  // pattern instead of an empty text.
  if (text.size() < 2) return 0;
  Integer kind = 0;
  if (text.front() == percentWildcard) {
    kind += 2;
    text.erase(0, 1);
  }
  if (!text.empty() && text.back() == percentWildcard) {
    kind += 1;
    text.pop_back();
  }
  return kind;
}

// Null alone takes the blank caption; an empty string is converted like other values.
AnsiString FilterVarToStr(const Variant& value) {
  return value.IsNull() ? FilterCaptionText(&cxSFilterBlankCaption) : VarToStr(value);
}

// The position is a zero-based cursor that moves past the separator, so repeated calls walk the
// list. For "a;b" starting at 0 the calls give "a" and move to 2, then "b" and move to 4; from
// there on the start is clamped to the end and the pieces are empty.
AnsiString ExtractListPiece(const AnsiString& text, Integer& position) {
  const std::size_t start = std::min<std::size_t>(std::size_t(std::max(position, 0)), text.size());
  std::size_t end = text.find(';', start);
  if (end == AnsiString::npos) end = text.size();
  position = Integer(end + 1);
  return Trim(text.substr(start, end - start));
}

// Splits at the first semicolon and leaves later ones in the second part: "1;2;3" gives "1" and
// "2;3". Without a semicolon the whole text is the first bound and the second is empty.
void ParseBetweenText(const AnsiString& text, AnsiString& first, AnsiString& second) {
  const std::size_t at = text.find(';');
  if (at == AnsiString::npos) {
    first = Trim(text);
    second.clear();
  } else {
    first = Trim(text.substr(0, at));
    second = Trim(text.substr(at + 1));
  }
}

// Joins with the caption word for "and", so the result is meant for display and not for an
// expression. The word is written even if a bound is empty.
AnsiString BetweenPairToText(const AnsiString& first, const AnsiString& second) {
  return first + " " + FilterCaptionText(&cxSFilterAndCaption) + " " + second;
}

// An empty text has no parts, but a separator at the end adds an empty one: "a;" gives "a" and "".
std::vector<AnsiString> ParseListText(const AnsiString& text) {
  std::vector<AnsiString> parts;
  if (text.empty()) return parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t at = text.find(';', start);
    if (at == AnsiString::npos) {
      parts.push_back(Trim(text.substr(start)));
      return parts;
    }
    parts.push_back(Trim(text.substr(start, at - start)));
    start = at + 1;
  }
}

// Writes the display form, so "1" and "2" become "(1, 2)"; without parts the result is "()", which
// AdjustDisplayValueText avoids for an empty text.
AnsiString ListArrayToText(const std::vector<AnsiString>& parts) {
  AnsiString text = "(";
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) text += ", ";
    text += parts[i];
  }
  return text + ")";
}

// ==== Operators ==============================================================================

TcxFilterCriteria* TcxFilterOperator::GetCriteria() const { return FCriteriaItem->OwnerCriteria(); }

AnsiString TcxFilterOperator::FieldName() const { return FCriteriaItem->GetFieldName(); }

// This is the value as it was set on the condition. Matches gets the prepared form from
// TestCondition instead, which may differ in case or type.
const Variant& TcxFilterOperator::ConditionValue() const { return FCriteriaItem->GetValue(); }

namespace {

// An operator whose condition belongs to no criteria works with an empty option set.
TcxFilterCriteriaOptions OptionsOf(const TcxFilterOperator* op) {
  TcxFilterCriteria* criteria = op->GetCriteria();
  return criteria ? criteria->GetOptions() : TcxFilterCriteriaOptions();
}

AnsiString Caption(const TResStringRec& rec) { return FilterCaptionText(&rec); }

}  // namespace

AnsiString TcxFilterOperator::BuildExpression(const Variant& value) { return FormatExpressionValue(value); }

// The operator's own formatting gets the first chance, which is how between and in-list operators
// take arrays. They call back into this method for their elements, so strings and dates inside an
// array are quoted like single values.
AnsiString TcxFilterOperator::FormatExpressionValue(const Variant& value) {
  TcxFilterCriteria* criteria = GetCriteria();
  AnsiString text;
  if (!FormatSpecialValue(value, text)) {
    if (IsStringVariant(value))
      text = QuotedStr(VarToStr(value));
    else if (IsDateTimeVariant(value))
      text = "'" + (criteria ? criteria->DateValueToText(value) : VarToStr(value)) + "'";
    else if (value.GetType() == varBoolean)
      text = criteria ? criteria->ValueToText(value) : VarToStr(value);
    else if (value.IsNull())
      text = "NULL";
    else
      text = VarToStr(value);
  }
  // Runs last so that it receives the finished default text. For a list value "(1, 2)" it is
  // called for 1, for 2 and then for the list as a whole.
  if (criteria) criteria->DoFormatFilterTextValue(FCriteriaItem, value, text);
  return text;
}

// ---- equal, not equal

Boolean TcxFilterEqualOperator::WritesWholeExpression() { return ConditionValue().IsArray(); }

// A single value yields the value text alone, because GetItemText puts field and symbol in front
// of it. An array yields the whole condition.
AnsiString TcxFilterEqualOperator::BuildExpression(const Variant& value) {
  if (!value.IsArray()) return inherited::BuildExpression(value);
  // One value per field of a ';'-separated field list.
  const AnsiString fields = FieldName();
  // The cursor is shared by all turns of the loop, which pairs the values with the field names in
  // order. Fields "Id;Code" with values 5 and "x" give (Id = 5) AND (Code = 'x').
  Integer position = 0;
  AnsiString text;
  for (Integer i = value.LowBound(); i <= value.HighBound(); ++i) {
    const AnsiString name = ExtractListPiece(fields, position);
    if (i > value.LowBound()) text += " AND ";
    text += "(" + name + " = " + FormatExpressionValue(value.GetElement(i)) + ")";
  }
  return text;
}

Boolean TcxFilterEqualOperator::Matches(const Variant& r, const Variant& c) { return CompareFilterValues(r, c) == 0; }

AnsiString TcxFilterEqualOperator::GetCaption() { return Caption(cxSFilterOperatorEqual); }

// The brackets make NOT cover the whole inherited text. For an array that is NOT ((Id = 5) AND
// (Code = 'x')), which holds as soon as one field differs.
AnsiString TcxFilterNotEqualOperator::BuildExpression(const Variant& value) {
  return "NOT (" + inherited::BuildExpression(value) + ")";
}

AnsiString TcxFilterNotEqualOperator::GetCaption() { return Caption(cxSFilterOperatorNotEqual); }

// ---- ordering

Boolean TcxFilterLessOperator::Matches(const Variant& r, const Variant& c) { return CompareFilterValues(r, c) < 0; }
AnsiString TcxFilterLessOperator::GetCaption() { return Caption(cxSFilterOperatorLess); }

Boolean TcxFilterLessEqualOperator::Matches(const Variant& r, const Variant& c) { return CompareFilterValues(r, c) < 1; }
AnsiString TcxFilterLessEqualOperator::GetCaption() { return Caption(cxSFilterOperatorLessEqual); }

Boolean TcxFilterGreaterOperator::Matches(const Variant& r, const Variant& c) { return CompareFilterValues(r, c) > 0; }
AnsiString TcxFilterGreaterOperator::GetCaption() { return Caption(cxSFilterOperatorGreater); }

Boolean TcxFilterGreaterEqualOperator::Matches(const Variant& r, const Variant& c) { return CompareFilterValues(r, c) >= 0; }
AnsiString TcxFilterGreaterEqualOperator::GetCaption() { return Caption(cxSFilterOperatorGreaterEqual); }

// ---- like, not like

Integer TcxFilterLikeOperator::PatternKind() {
  // Works on a copy of the condition's text, so finding the kind leaves the wildcards in the
  // condition itself.
  TcxFilterCriteria* criteria = GetCriteria();
  AnsiString pattern = VarToStr(ConditionValue());
  return StripLikeWildcards(pattern, criteria ? criteria->GetPercentWildcard() : '%');
}

void TcxFilterLikeOperator::AdjustDisplayValueText(AnsiString& text) {
  TcxFilterCriteria* criteria = GetCriteria();
  // With descriptions shown, the caption already says "begins with" or "contains", so the
  // wildcards would repeat it. Without them the symbol does not tell the kind and the pattern
  // stays as typed.
  if (criteria && criteria->GetOptions().Contains(fcoShowOperatorDescription))
    StripLikeWildcards(text, criteria->GetPercentWildcard());
}

Boolean TcxFilterLikeOperator::Matches(const Variant& r, const Variant& c) {
  TcxFilterCriteria* criteria = GetCriteria();
  const char percent = criteria ? criteria->GetPercentWildcard() : '%';
  const char underscore = criteria ? criteria->GetUnderscoreWildcard() : '_';
  // The condition's own prepared value keeps its text; anything else is converted here.
  TcxFilterCriteriaItem* item = GetCriteriaItem();
  // Recognised by address: TestCondition passes the reference PreparedValue returns, whose text
  // was converted once and is reused for each record. An equal value in another Variant gives the
  // same match but is converted anew.
  const bool cached = &c == &item->FPreparedValue;
  const AnsiString converted = cached ? AnsiString() : VarToStr(c);
  const AnsiString& pattern = cached ? item->FPreparedValueText : converted;
  return LikeMatches(VarToStr(r), pattern, percent, underscore);
}

AnsiString TcxFilterLikeOperator::GetCaption() {
  // The order must follow the numbers of StripLikeWildcards: 0 for none, 1 for a wildcard at the
  // end, 2 at the start, 3 at both.
  static constexpr const TResStringRec* kCaptions[4] = {&cxSFilterOperatorLike, &cxSFilterOperatorBeginsWith,
                                                         &cxSFilterOperatorEndsWith, &cxSFilterOperatorContains};
  return FilterCaptionText(kCaptions[PatternKind()]);
}

Boolean TcxFilterNotLikeOperator::WritesWholeExpression() {
  TcxFilterCriteria* criteria = GetCriteria();
  return criteria && criteria->GetTranslateLike();
}

// Used in place of field, symbol and value when the criteria translates LIKE, so the field name is
// part of the text: NOT (Name LIKE 'a%').
AnsiString TcxFilterNotLikeOperator::BuildExpression(const Variant& value) {
  return " NOT (" + FieldName() + " LIKE " + FormatExpressionValue(value) + ")";
}

AnsiString TcxFilterNotLikeOperator::GetCaption() {
  // Same order of kinds as the table in TcxFilterLikeOperator::GetCaption.
  static constexpr const TResStringRec* kCaptions[4] = {&cxSFilterOperatorNotLike, &cxSFilterOperatorDoesNotBeginWith,
                                                         &cxSFilterOperatorDoesNotEndWith,
                                                         &cxSFilterOperatorDoesNotContain};
  return FilterCaptionText(kCaptions[PatternKind()]);
}

// ---- between, not between

Boolean TcxFilterBetweenOperator::WritesWholeExpression() {
  TcxFilterCriteria* criteria = GetCriteria();
  return criteria && criteria->GetTranslateBetween();
}

Boolean TcxFilterBetweenOperator::FormatSpecialValue(const Variant& value, AnsiString& text) {
  // Takes arrays of two or more elements and uses the first two. Other values are refused, so
  // FormatExpressionValue goes on with its usual formatting by type.
  if (!value.IsArray() || value.HighBound() - value.LowBound() < 1) return false;
  text = FormatExpressionValue(value.GetElement(value.LowBound())) + " AND " +
         FormatExpressionValue(value.GetElement(value.LowBound() + 1));
  return true;
}

AnsiString TcxFilterBetweenOperator::BuildExpression(const Variant& value) {
  const AnsiString field = FieldName();
  // Elements are counted from LowBound, so an array that starts at 1 works like one that starts at
  // 0. Age with 18 and 30 gives (Age >= 18) AND (Age <= 30), both ends included as in Matches.
  const Integer low = value.LowBound();
  return "(" + field + " >= " + FormatExpressionValue(value.GetElement(low)) + ") AND (" + field +
         " <= " + FormatExpressionValue(value.GetElement(low + 1)) + ")";
}

// Turns a typed "1;5" into both bounds joined by the caption word for "and".
void TcxFilterBetweenOperator::AdjustDisplayValueText(AnsiString& text) {
  AnsiString first, second;
  ParseBetweenText(text, first, second);
  text = BetweenPairToText(first, second);
}

Boolean TcxFilterBetweenOperator::Matches(const Variant& r, const Variant& c) {
  TcxFilterCriteriaItem* item = GetCriteriaItem();
  // A value that is no array leaves the prepared elements empty, so the size test catches it as
  // well and IsArray then picks the message. The error is an EVariantError so that fcoSoftCompare
  // can turn it into a failed test.
  if (&c == &item->FPreparedValue) {
    // The bounds were taken out of the array when the condition was prepared.
    if (item->FPreparedElements.size() < 2) throw EVariantError(c.IsArray() ? kOutOfBounds : kNotAnArray);
    return CompareFilterValues(item->FPreparedElements[0], r) <= 0 &&
           CompareFilterValues(r, item->FPreparedElements[1]) <= 0;
  }
  // For a value other than the prepared one the bounds are read straight from its array.
  const Integer low = c.LowBound();
  return CompareFilterValues(c.GetElement(low), r) <= 0 && CompareFilterValues(r, c.GetElement(low + 1)) <= 0;
}

AnsiString TcxFilterBetweenOperator::GetCaption() { return Caption(cxSFilterOperatorBetween); }

// The inherited text holds an AND, so NOT needs the outer brackets to cover both comparisons.
AnsiString TcxFilterNotBetweenOperator::BuildExpression(const Variant& value) {
  return "NOT (" + inherited::BuildExpression(value) + ")";
}

AnsiString TcxFilterNotBetweenOperator::GetCaption() { return Caption(cxSFilterOperatorNotBetween); }

// ---- in list, not in list

Boolean TcxFilterInListOperator::WritesWholeExpression() {
  TcxFilterCriteria* criteria = GetCriteria();
  return criteria && criteria->GetTranslateIn();
}

// Writes strings quoted by FormatExpressionValue, as in ('a', 'b'). An empty array gives "()".
Boolean TcxFilterInListOperator::FormatSpecialValue(const Variant& value, AnsiString& text) {
  if (!value.IsArray()) return false;
  text = "(";
  for (Integer i = value.LowBound(); i <= value.HighBound(); ++i) {
    if (i > value.LowBound()) text += ", ";
    text += FormatExpressionValue(value.GetElement(i));
  }
  text += ")";
  return true;
}

// Spells the list out as single comparisons for a criteria that translates IN: 1 and 2 give (F =
// 1) OR (F = 2). An empty array gives no text.
AnsiString TcxFilterInListOperator::BuildExpression(const Variant& value) {
  const AnsiString field = FieldName();
  AnsiString text;
  for (Integer i = value.LowBound(); i <= value.HighBound(); ++i) {
    if (i > value.LowBound()) text += " OR ";
    text += "(" + field + " = " + FormatExpressionValue(value.GetElement(i)) + ")";
  }
  return text;
}

void TcxFilterInListOperator::AdjustDisplayValueText(AnsiString& text) {
  const std::vector<AnsiString> parts = ParseListText(text);
  // An empty display value stays empty rather than showing "()".
  if (!parts.empty()) text = ListArrayToText(parts);
}

Boolean TcxFilterInListOperator::Matches(const Variant& r, const Variant& c) {
  TcxFilterCriteriaItem* item = GetCriteriaItem();
  if (&c == &item->FPreparedValue) {
    // Without this test a value that is no array would look like an empty list, since it has no
    // prepared elements, and would fail quietly instead of raising.
    if (!c.IsArray()) throw EVariantError(kNotAnArray);
    // Elements are compared with the Variant's own equality rather than CompareFilterValues. The
    // first hit decides, and an empty list matches nothing.
    for (const Variant& element : item->FPreparedElements)
      if (r == element) return true;
    return false;
  }
  for (Integer i = c.LowBound(); i <= c.HighBound(); ++i)
    if (r == c.GetElement(i)) return true;
  return false;
}

AnsiString TcxFilterInListOperator::GetCaption() { return Caption(cxSFilterOperatorInList); }

// NOT has to cover the whole chain of ORs; without the brackets it would bind to the first
// comparison.
AnsiString TcxFilterNotInListOperator::BuildExpression(const Variant& value) {
  return "NOT (" + inherited::BuildExpression(value) + ")";
}

AnsiString TcxFilterNotInListOperator::GetCaption() { return Caption(cxSFilterOperatorNotInList); }

// ---- blank, not blank

void TcxFilterNullOperator::AdjustDisplayValueText(AnsiString& text) {
  // The caption already says that the value is blank, so a value text behind it would repeat that.
  if (OptionsOf(this).Contains(fcoShowOperatorDescription)) text.clear();
}

// The condition value plays no part. Asking the criteria makes an empty string count as blank when
// fcoSoftNull is set.
Boolean TcxFilterNullOperator::Matches(const Variant& r, const Variant& c) {
  TcxFilterCriteria* criteria = GetCriteria();
  return criteria ? criteria->IsNullValue(r) : r.IsNull();
}

AnsiString TcxFilterNullOperator::GetCaption() { return Caption(cxSFilterOperatorIsNull); }

AnsiString TcxFilterNotNullOperator::GetCaption() { return Caption(cxSFilterOperatorIsNotNull); }

// ---- dates

AnsiString TcxFilterDateOperator::BuildExpression(const Variant& value) {
  // The text comes from the prepared range and not from the condition's value. The range includes
  // FStart and excludes FEnd; a bound of 0 is left out, and with both open there is no text.
  const AnsiString field = FieldName();
  AnsiString text;
  if (FStart != 0) text = "(" + field + " >= " + FormatExpressionValue(VarFromDateTime(FStart)) + ")";
  if (FEnd != 0) {
    if (!text.empty()) text += " AND ";
    text += "(" + field + " < " + FormatExpressionValue(VarFromDateTime(FEnd)) + ")";
  }
  return text;
}

Boolean TcxFilterDateOperator::Matches(const Variant& r, const Variant& c) {
  TcxFilterCriteria* criteria = GetCriteria();
  // Null lies in no period, so it fails here even when one side of the range is open.
  if (criteria ? criteria->IsNullValue(r) : r.IsNull()) return false;
  if (FStart != 0 && Variant::FromDate(FStart) > r) return false;
  return FEnd == 0 || r < Variant::FromDate(FEnd);
}

// Counts today as one of the days: with 7 days and today as day 100 the range is 94 up to but not
// including 101, that is days 94 to 100.
void TcxFilterLastNDaysOperator::PrepareOperands() {
  const TDateTime today = Date();
  SetRange(today + 1 - DayCount(), today + 1);
}

// Also starts with today: 7 days from day 100 are days 100 to 106, with 107 as the excluded end.
void TcxFilterNextNDaysOperator::PrepareOperands() {
  const TDateTime today = Date();
  SetRange(today, today + DayCount());
}

// The time of day is the fraction of a date value, so an excluded end at the next midnight takes
// in the whole day up to its last moment.
void TcxFilterYesterdayOperator::PrepareOperands() { SetRange(Date() - 1, Date()); }
void TcxFilterTodayOperator::PrepareOperands() { SetRange(Date(), Date() + 1); }
void TcxFilterTomorrowOperator::PrepareOperands() { SetRange(Date() + 1, Date() + 2); }
// Open at the start and ending before today; the future begins tomorrow, so a value of today is in
// neither.
void TcxFilterInPastOperator::PrepareOperands() { SetRange(0, Date()); }
void TcxFilterInFutureOperator::PrepareOperands() { SetRange(Date() + 1, 0); }

// The seven days before the current week, whose first day comes from GetWeekStartDate.
void TcxFilterLastWeekOperator::PrepareOperands() {
  const TDateTime weekStart = GetWeekStartDate(Date());
  SetRange(weekStart - 7, weekStart);
}
// Two full weeks that end where the current week begins; days of the current week are not
// included.
void TcxFilterLastTwoWeeksOperator::PrepareOperands() {
  const TDateTime weekStart = GetWeekStartDate(Date());
  SetRange(weekStart - 14, weekStart);
}
void TcxFilterThisWeekOperator::PrepareOperands() {
  const TDateTime weekStart = GetWeekStartDate(Date());
  SetRange(weekStart, weekStart + 7);
}
void TcxFilterNextWeekOperator::PrepareOperands() {
  const TDateTime weekStart = GetWeekStartDate(Date());
  SetRange(weekStart + 7, weekStart + 14);
}
// Skips the current week and covers the two after it, from day 7 to day 20 counted from the week's
// start.
void TcxFilterNextTwoWeeksOperator::PrepareOperands() {
  const TDateTime weekStart = GetWeekStartDate(Date());
  SetRange(weekStart + 7, weekStart + 21);
}

// In January the month passed is 0, which FirstOfMonth turns into December of the year before; the
// end is the first day of the current month, excluded.
void TcxFilterLastMonthOperator::PrepareOperands() {
  Integer year, month;
  DecodeToday(Date(), year, month);
  SetRange(FirstOfMonth(year, month - 1), FirstOfMonth(year, month));
}
void TcxFilterThisMonthOperator::PrepareOperands() {
  Integer year, month;
  DecodeToday(Date(), year, month);
  SetRange(FirstOfMonth(year, month), FirstOfMonth(year, month + 1));
}
// In December 2024 the months passed are 13 and 14, so the range runs from 1 January 2025 up to 1
// February 2025, excluded.
void TcxFilterNextMonthOperator::PrepareOperands() {
  Integer year, month;
  DecodeToday(Date(), year, month);
  SetRange(FirstOfMonth(year, month + 1), FirstOfMonth(year, month + 2));
}
void TcxFilterLastYearOperator::PrepareOperands() {
  Integer year, month;
  DecodeToday(Date(), year, month);
  SetRange(DateOrOpen(year - 1, 1, 1), DateOrOpen(year, 1, 1));
}
// Uses the first day of the following year as excluded end. In year 9999 that date cannot be
// encoded, DateOrOpen returns 0 and the range stays open at the end.
void TcxFilterThisYearOperator::PrepareOperands() {
  Integer year, month;
  DecodeToday(Date(), year, month);
  SetRange(DateOrOpen(year, 1, 1), DateOrOpen(year + 1, 1, 1));
}
void TcxFilterNextYearOperator::PrepareOperands() {
  Integer year, month;
  DecodeToday(Date(), year, month);
  SetRange(DateOrOpen(year + 1, 1, 1), DateOrOpen(year + 2, 1, 1));
}

AnsiString TcxFilterYesterdayOperator::GetCaption() { return Caption(cxSFilterOperatorYesterday); }
AnsiString TcxFilterTodayOperator::GetCaption() { return Caption(cxSFilterOperatorToday); }
AnsiString TcxFilterTomorrowOperator::GetCaption() { return Caption(cxSFilterOperatorTomorrow); }
AnsiString TcxFilterLast7DaysOperator::GetCaption() { return Caption(cxSFilterOperatorLast7Days); }
AnsiString TcxFilterLastWeekOperator::GetCaption() { return Caption(cxSFilterOperatorLastWeek); }
AnsiString TcxFilterLast14DaysOperator::GetCaption() { return Caption(cxSFilterOperatorLast14Days); }
AnsiString TcxFilterLastTwoWeeksOperator::GetCaption() { return Caption(cxSFilterOperatorLastTwoWeeks); }
AnsiString TcxFilterLast30DaysOperator::GetCaption() { return Caption(cxSFilterOperatorLast30Days); }
AnsiString TcxFilterLastMonthOperator::GetCaption() { return Caption(cxSFilterOperatorLastMonth); }
AnsiString TcxFilterLastYearOperator::GetCaption() { return Caption(cxSFilterOperatorLastYear); }
AnsiString TcxFilterInPastOperator::GetCaption() { return Caption(cxSFilterOperatorPast); }
AnsiString TcxFilterThisWeekOperator::GetCaption() { return Caption(cxSFilterOperatorThisWeek); }
AnsiString TcxFilterThisMonthOperator::GetCaption() { return Caption(cxSFilterOperatorThisMonth); }
AnsiString TcxFilterThisYearOperator::GetCaption() { return Caption(cxSFilterOperatorThisYear); }
AnsiString TcxFilterNext7DaysOperator::GetCaption() { return Caption(cxSFilterOperatorNext7Days); }
AnsiString TcxFilterNextWeekOperator::GetCaption() { return Caption(cxSFilterOperatorNextWeek); }
AnsiString TcxFilterNext14DaysOperator::GetCaption() { return Caption(cxSFilterOperatorNext14Days); }
AnsiString TcxFilterNextTwoWeeksOperator::GetCaption() { return Caption(cxSFilterOperatorNextTwoWeeks); }
AnsiString TcxFilterNext30DaysOperator::GetCaption() { return Caption(cxSFilterOperatorNext30Days); }
AnsiString TcxFilterNextMonthOperator::GetCaption() { return Caption(cxSFilterOperatorNextMonth); }
AnsiString TcxFilterNextYearOperator::GetCaption() { return Caption(cxSFilterOperatorNextYear); }
AnsiString TcxFilterInFutureOperator::GetCaption() { return Caption(cxSFilterOperatorFuture); }

// The table is indexed by operator code, so its order must follow the codes; a new operator needs
// its class at the matching place.
TcxFilterOperatorClass GetFilterOperatorClass(TcxFilterOperatorCode code) {
  static const TClass kClasses[kFilterOperatorCodeCount] = {
      TcxFilterEqualOperator::StaticClass(),        TcxFilterNotEqualOperator::StaticClass(),
      TcxFilterLessOperator::StaticClass(),         TcxFilterLessEqualOperator::StaticClass(),
      TcxFilterGreaterOperator::StaticClass(),      TcxFilterGreaterEqualOperator::StaticClass(),
      TcxFilterLikeOperator::StaticClass(),         TcxFilterNotLikeOperator::StaticClass(),
      TcxFilterBetweenOperator::StaticClass(),      TcxFilterNotBetweenOperator::StaticClass(),
      TcxFilterInListOperator::StaticClass(),       TcxFilterNotInListOperator::StaticClass(),
      TcxFilterYesterdayOperator::StaticClass(),    TcxFilterTodayOperator::StaticClass(),
      TcxFilterTomorrowOperator::StaticClass(),     TcxFilterLast7DaysOperator::StaticClass(),
      TcxFilterLastWeekOperator::StaticClass(),     TcxFilterLast14DaysOperator::StaticClass(),
      TcxFilterLastTwoWeeksOperator::StaticClass(), TcxFilterLast30DaysOperator::StaticClass(),
      TcxFilterLastMonthOperator::StaticClass(),    TcxFilterLastYearOperator::StaticClass(),
      TcxFilterInPastOperator::StaticClass(),       TcxFilterThisWeekOperator::StaticClass(),
      TcxFilterThisMonthOperator::StaticClass(),    TcxFilterThisYearOperator::StaticClass(),
      TcxFilterNext7DaysOperator::StaticClass(),    TcxFilterNextWeekOperator::StaticClass(),
      TcxFilterNext14DaysOperator::StaticClass(),   TcxFilterNextTwoWeeksOperator::StaticClass(),
      TcxFilterNext30DaysOperator::StaticClass(),   TcxFilterNextMonthOperator::StaticClass(),
      TcxFilterNextYearOperator::StaticClass(),     TcxFilterInFutureOperator::StaticClass(),
      TcxFilterNullOperator::StaticClass(),         TcxFilterNotNullOperator::StaticClass(),
  };
  // A code past the table gives no class, which RebuildOperator turns into an ERangeError.
  if (Integer(code) >= kFilterOperatorCodeCount) return nullptr;
  return kClasses[code];
}

// ==== Criteria items =========================================================================

void TcxCustomFilterCriteriaItem::BeforeDestruction() {
  // Leaves the parent's list while the object is still whole, so the parent keeps no pointer to a
  // freed item. This is also what reports the removal and what lets the loops that free children
  // come to an end.
  if (FParent) FParent->DetachChild(this);
  inherited::BeforeDestruction();
}

void TcxCustomFilterCriteriaItem::NotifyChanged() {
  // An item that is not part of a criteria's tree changes without any notice.
  if (TcxFilterCriteria* criteria = OwnerCriteria()) criteria->MarkChanged();
}

// Climbs parent by parent until a group knows its criteria directly, which is the root. A detached
// item finds none.
TcxFilterCriteria* TcxCustomFilterCriteriaItem::OwnerCriteria() { return FParent ? FParent->OwnerCriteria() : nullptr; }

// ---- groups

void TcxFilterCriteriaItemList::BeforeDestruction() {
  // The criteria is looked up first because the inherited call detaches the group, after which it
  // could not be found. The lock holds back the notices of the children; the silent unlock leaves
  // the reporting to that detachment.
  TcxFilterCriteria* criteria = OwnerCriteria();
  if (criteria) criteria->LockChanges();
  while (!FItems.empty()) FItems.back()->Free();
  if (criteria) criteria->UnlockChangesSilently();
  inherited::BeforeDestruction();
}

TcxFilterCriteria* TcxFilterCriteriaItemList::OwnerCriteria() {
  return FCriteria ? FCriteria : inherited::OwnerCriteria();
}

void TcxFilterCriteriaItemList::DetachChild(TcxCustomFilterCriteriaItem* item) {
  // An item that is not in the list is ignored without a notice. AddCondition relies on this when
  // it frees a condition that failed before it was appended.
  const auto it = std::find(FItems.begin(), FItems.end(), item);
  if (it == FItems.end()) return;
  FItems.erase(it);
  // Cleared before the notice goes out, so a later destruction of the item does not detach it
  // again. The notice comes from the group, since the item no longer leads to the criteria.
  item->FParent = nullptr;
  NotifyChanged();
}

// Neither notifies nor takes the item out of another list: callers report the change themselves
// and pass an item that is in no list any more.
void TcxFilterCriteriaItemList::Append(TcxCustomFilterCriteriaItem* item) {
  FItems.push_back(item);
  item->FParent = this;
}

TcxFilterCriteriaItem* TcxFilterCriteriaItemList::AddCondition(TObject* itemLink, TcxFilterOperatorCode operatorCode,
                                                               const AnsiString& displayValue, const Variant& value) {
  CheckOperatorCode(operatorCode);
  TcxFilterCriteria* criteria = OwnerCriteria();
  // The criteria names the class to create, so conditions made here are of the type it asks for;
  // without a criteria the base class is used.
  const TcxFilterCriteriaItemClass itemClass =
      criteria ? criteria->GetItemClass() : TcxFilterCriteriaItemClass(TcxFilterCriteriaItem::StaticClass());
  TcxFilterCriteriaItem* item = itemClass.Create(this, itemLink, operatorCode, value, displayValue);
  try {
    // Builds the operator, which can raise. The item knows its parent by now but is not yet in the
    // list, so a failure leaves the group as it was.
    item->AfterConstruction();
  } catch (...) {
    item->Free();
    throw;
  }
  Append(item);
  NotifyChanged();
  return item;
}

TcxFilterCriteriaItemList* TcxFilterCriteriaItemList::AddGroup(TcxFilterBoolCode boolOperator) {
  TcxFilterCriteria* criteria = OwnerCriteria();
  // A group asks the criteria for its class in the same way a condition does.
  const TcxFilterCriteriaItemListClass listClass =
      criteria ? criteria->GetItemListClass() : TcxFilterCriteriaItemListClass(StaticClass());
  TcxFilterCriteriaItemList* group = listClass.Create(this, boolOperator);
  Append(group);
  NotifyChanged();
  return group;
}

void TcxFilterCriteriaItemList::RemoveChildren() {
  // Freeing a child takes it out of FItems, so the loop runs until the list is empty instead of
  // counting. The lock joins the removals into one notice.
  WithChangesLocked(OwnerCriteria(), [this] {
    while (!FItems.empty()) FItems.back()->Free();
  });
}

void TcxFilterCriteriaItemList::SetBoolOperator(TcxFilterBoolCode value) {
  if (FBoolOperator == value) return;
  FBoolOperator = value;
  NotifyChanged();
}

// An index out of range gives a null pointer, not an error.
TcxCustomFilterCriteriaItem* TcxFilterCriteriaItemList::GetItem(Integer index) const {
  return index >= 0 && index < GetCount() ? FItems[std::size_t(index)] : nullptr;
}

Integer TcxFilterCriteriaItemList::IndexOf(const TcxCustomFilterCriteriaItem* item) const {
  const auto it = std::find(FItems.begin(), FItems.end(), item);
  return it == FItems.end() ? -1 : Integer(it - FItems.begin());
}

void TcxFilterCriteriaItemList::SaveItem(TStream* stream) {
  // Layout: operator byte, number of children, then for each child a byte (1 for a group, 0 for a
  // condition) followed by its own data. LoadItem and LoadChildren read the same order.
  orv::WriteByte(stream, FBoolOperator);
  orv::WriteInteger(stream, GetCount());
  for (TcxCustomFilterCriteriaItem* child : FItems) {
    orv::WriteByte(stream, child->IsGroup() ? 1 : 0);
    child->SaveItem(stream);
  }
}

void TcxFilterCriteriaItemList::LoadItem(TStream* stream) {
  // Groups load their children by recursion, so this limit keeps a deeply nested stream from using
  // up the stack.
  if (GroupDepth(this) > kMaxFilterNesting) orv::RaiseDataReadError();
  const Byte boolOperator = orv::ReadByte(stream);
  // Checked before the cast, since EvaluateGroup handles just the four known operators.
  if (boolOperator > fbcNotOr) orv::RaiseDataReadError();
  SetBoolOperator(TcxFilterBoolCode(boolOperator));
  const Integer count = orv::ReadInteger(stream);
  LoadChildren(stream, count);
}

void TcxFilterCriteriaItemList::LoadChildren(TStream* stream, Integer count) {
  // A count below zero reads no child. A count larger than the bytes left is not refused up
  // front: every child takes bytes of its own, so a short stream ends at its first missing child
  // with a read error, and the children read before it stay.
  if (count <= 0) return;
  for (Integer i = 0; i < count; ++i) {
    const Boolean isGroup = orv::ReadByte(stream) != 0;
    // The child is added with placeholder contents before it is read, because its LoadItem needs
    // the way up to the criteria for the stream version and the item links.
    TcxCustomFilterCriteriaItem* child =
        isGroup ? static_cast<TcxCustomFilterCriteriaItem*>(AddGroup(fbcAnd))
                : static_cast<TcxCustomFilterCriteriaItem*>(AddCondition(nullptr, focEqual, AnsiString(), Variant()));
    try {
      child->LoadItem(stream);
    } catch (...) {
      // A condition read halfway has no item yet and goes with the error; a group that broke
      // off keeps the whole conditions read into it, unless it has none.
      if (child->IsVoid()) child->Free();
      throw;
    }
    // A void child is taken out again, though its data has been read. The loop counts the stream's
    // children, not the list's, so the group may end up with fewer than count.
    if (child->IsVoid()) child->Free();
  }
}

// ---- conditions

TcxFilterCriteriaItem::TcxFilterCriteriaItem(TcxFilterCriteriaItemList* parent, TObject* itemLink,
                                             TcxFilterOperatorCode operatorCode, const Variant& value,
                                             const AnsiString& displayValue)
    : TcxCustomFilterCriteriaItem(parent),
      FDisplayValue(displayValue),
      FItemLink(itemLink),
      FOperatorCode(operatorCode),
      FValue(value) {}

// The operator belongs to the condition. The item link is a borrowed pointer and is not freed.
TcxFilterCriteriaItem::~TcxFilterCriteriaItem() { orv::Free(FOperator); }

void TcxFilterCriteriaItem::AfterConstruction() {
  CheckOperatorCode(FOperatorCode);
  // Must come before the blank fill, which asks the operator for its class.
  RebuildOperator();
  ApplyBlankDisplayFill();
}

void TcxFilterCriteriaItem::ApplyBlankDisplayFill() {
  // Writes the field directly, so filling in the caption sends no notice.
  if (FDisplayValue.empty() && FOperator && FOperator->InheritsFrom(TcxFilterNullOperator::StaticClass()))
    FDisplayValue = FilterCaptionText(&cxSFilterBlankCaption);
}

// Equal and like with a null value become the blank test, their negations the not-blank test;
// other codes keep their class whatever the value. What counts as null follows the criteria, so
// with fcoSoftNull "equal to an empty string" is a blank test too.
TcxFilterOperatorClass TcxFilterCriteriaItem::GetOperatorClass() {
  switch (FOperatorCode) {
    case focEqual:
    case focLike:
      if (IsNullValue(FValue)) return TcxFilterNullOperator::StaticClass();
      break;
    case focNotEqual:
    case focNotLike:
      if (IsNullValue(FValue)) return TcxFilterNotNullOperator::StaticClass();
      break;
    default: break;
  }
  return GetFilterOperatorClass(FOperatorCode);
}

void TcxFilterCriteriaItem::RebuildOperator() {
  const TcxFilterOperatorClass operatorClass = GetOperatorClass();
  if (!operatorClass) throw ERangeError("Invalid filter operator code");
  // The new operator is made before the old one is touched, so if creating it fails the condition
  // keeps a working operator.
  TcxFilterOperator* created = operatorClass.Create(this);
  TcxFilterOperator* old = FOperator;
  FOperator = created;
  FOperator->PrepareOperands();
  // On the first build there is no old operator and no notice; AddCondition sends one after
  // appending the condition. On later builds this is the notice that SetOperatorCode and SetValue
  // rely on.
  if (old) {
    old->Free();
    NotifyChanged();
  }
}

Boolean TcxFilterCriteriaItem::IsNullValue(const Variant& value) {
  TcxFilterCriteria* criteria = OwnerCriteria();
  return criteria ? criteria->IsNullValue(value) : value.IsNull();
}

// The expression form comes from the value, the caption form from the display text. The operator
// adjusts a copy, so the stored display value stays as it was entered.
AnsiString TcxFilterCriteriaItem::GetValueText(Boolean useCaptions) {
  if (!useCaptions) return FOperator->FormatExpressionValue(FValue);
  AnsiString text = GetDisplayValueText();
  FOperator->AdjustDisplayValueText(text);
  return text;
}

void TcxFilterCriteriaItem::SetDisplayValue(const AnsiString& value) {
  if (FDisplayValue == value) return;
  FDisplayValue = value;
  NotifyChanged();
}

void TcxFilterCriteriaItem::SetOperatorCode(TcxFilterOperatorCode value) {
  if (FOperatorCode == value) return;
  // Checked before the code is stored, so a bad one leaves both code and operator unchanged.
  CheckOperatorCode(value);
  FOperatorCode = value;
  RebuildOperator();
}

void TcxFilterCriteriaItem::SetValue(const Variant& value) {
  if (CompareVariants(FValue, value) == 0) return;
  FValue = value;
  // The operator depends on the value as well as on the code: changing the value to null swaps an
  // equal test for a blank test.
  RebuildOperator();
}

const Variant& TcxFilterCriteriaItem::PreparedValue(TcxFilterCriteria* criteria) {
  // The prepared forms are kept until the criteria's generation moves on. MarkChanged raises it
  // for a change to an option or a condition, so no stale form survives, while records tested in
  // between share one preparation.
  if (FPreparedGeneration != criteria->GetChangeGeneration()) {
    criteria->PrepareCompareValue(FValue, FPreparedValue);
    FPreparedElements.clear();
    FPreparedValueText.clear();
    // Elements are taken out once so that between and in-list operators need not go through the
    // array for each record. An array has no pattern text, so the text stays empty.
    if (FPreparedValue.IsArray()) {
      for (Integer i = FPreparedValue.LowBound(); i <= FPreparedValue.HighBound(); ++i)
        FPreparedElements.push_back(FPreparedValue.GetElement(i));
    } else {
      FPreparedValueText = VarToStr(FPreparedValue);
    }
    // Stored last: if the preparation raises, the generation still differs and the next call tries
    // again.
    FPreparedGeneration = criteria->GetChangeGeneration();
  }
  return FPreparedValue;
}

void TcxFilterCriteriaItem::SaveItem(TStream* stream) {
  TcxFilterCriteria* criteria = OwnerCriteria();
  // LoadItem must read in this same order: signature, code, display text, link ID, the name from
  // version 3 on, then the value.
  WriteAnsiFormatSignature(stream);
  orv::WriteByte(stream, FOperatorCode);
  SaveAnsiText(stream, FDisplayValue);
  TObject* link = GetLinkedItem();
  // Without a criteria there is nobody to number the link, and -1 is written.
  orv::WriteInteger(stream, criteria ? criteria->GetIDByItemLink(link) : -1);
  // The write version is set by WriteBinaryData before it starts on the tree; older forms have no
  // place for the name.
  if (criteria && criteria->GetWriteVersion() >= 3) SaveAnsiText(stream, criteria->GetNameByItemLink(link));
  SaveVariant(stream, FValue);
}

void TcxFilterCriteriaItem::LoadItem(TStream* stream) {
  TcxFilterCriteria* criteria = OwnerCriteria();
  // Texts are read through this wrapper, which tells whether they are stored as Unicode or ANSI.
  TdxStream source(stream);
  const auto readText = [&source] {
    return source.GetIsUnicode() ? VarToStr(Variant(LoadUnicodeText(&source))) : LoadAnsiText(&source);
  };
  const Byte code = orv::ReadByte(&source);
  if (code >= kFilterOperatorCodeCount) orv::RaiseDataReadError();
  const AnsiString displayValue = readText();
  const Integer id = orv::ReadInteger(&source);
  // The name is read just for streams that hold one; reading it from an older stream would take
  // the bytes of the value.
  const AnsiString name = criteria && criteria->GetReadVersion() >= 3 ? readText() : AnsiString();
  const Variant value = LoadVariant(&source);
  if (!HasWritableDates(value)) orv::RaiseDataReadError();

  // The fields are read and checked before the first one is set, so a broken stream leaves the
  // condition with its placeholder contents.
  SetOperatorCode(TcxFilterOperatorCode(code));
  SetDisplayValue(displayValue);
  SetValue(value);
  TObject* link = nullptr;
  if (criteria) {
    // The name goes before the ID. If the stream says "Price" with ID 4 and no item has that name,
    // item 4 is taken when it has no name, but not when it is called "Cost".
    if (!name.empty()) {
      link = criteria->GetItemLinkByName(name);
      // Found by ID only: a named item is another item than the one this condition names.
      if (!link && (link = criteria->GetItemLinkByID(id)) && !criteria->GetNameByItemLink(link).empty())
        link = nullptr;
    } else {
      link = criteria->GetItemLinkByID(id);
    }
  }
  SetLinkedItem(link);
  // The loaded display text may be empty, so a blank test gets its caption again here.
  ApplyBlankDisplayFill();
}

// ==== Criteria ===============================================================================

TcxFilterCriteria::TcxFilterCriteria() {
  // The root is the one group without a parent. It is given the criteria directly, which is where
  // the OwnerCriteria calls from below end.
  FRoot = new TcxFilterCriteriaItemList(nullptr, fbcAnd);
  FRoot->FCriteria = this;
}

TcxFilterCriteria::~TcxFilterCriteria() = default;

void TcxFilterCriteria::BeforeDestruction() {
  // Set before the tree is freed, so that MarkChanged ignores the notices of the items going away
  // and no change event is raised by a criteria that is being destroyed.
  FDestroying = true;
  FreeAndNil(FRoot);
  inherited::BeforeDestruction();
}

void TcxFilterCriteria::Assign(TPersistent* source) {
  if (source && source->InheritsFrom(TcxFilterCriteria::StaticClass()))
    AssignCriteria(source, false);
  else
    inherited::Assign(source);
}

TcxFilterCriteriaItem* TcxFilterCriteria::AddItem(TcxFilterCriteriaItemList* parent, TObject* itemLink,
                                                  TcxFilterOperatorCode operatorCode, const Variant& value,
                                                  const AnsiString& displayValue) {
  // Without a parent the condition goes to the root.
  return (parent ? parent : FRoot)->AddCondition(itemLink, operatorCode, displayValue, value);
}

// Leaves the root in place, empty and set back to AND; the lock turns both steps into one notice.
void TcxFilterCriteria::RemoveAllItems() {
  WithChangesLocked(this, [this] {
    FRoot->RemoveChildren();
    FRoot->SetBoolOperator(fbcAnd);
  });
}

// Searches depth first in list order, so the first hit is the one that comes first in the filter
// text.
TcxFilterCriteriaItem* TcxFilterCriteria::FindItemForLinkIn(TcxFilterCriteriaItemList* group, TObject* itemLink) {
  for (Integer i = 0; i < group->GetCount(); ++i) {
    TcxCustomFilterCriteriaItem* child = group->GetItem(i);
    if (child->IsGroup()) {
      if (TcxFilterCriteriaItem* found = FindItemForLinkIn(static_cast<TcxFilterCriteriaItemList*>(child), itemLink))
        return found;
    } else {
      auto* condition = static_cast<TcxFilterCriteriaItem*>(child);
      if (condition->FItemLink == itemLink) return condition;
    }
  }
  return nullptr;
}

TcxFilterCriteriaItem* TcxFilterCriteria::FindItemForLink(TObject* itemLink) { return FindItemForLinkIn(FRoot, itemLink); }

void TcxFilterCriteria::RemoveItemsByLink(TObject* itemLink) {
  LockChanges();
  Boolean removed = false;
  try {
    // The search starts at the root again after each removal, because groups may have been freed
    // or children moved in between.
    while (TcxFilterCriteriaItem* condition = FindItemForLink(itemLink)) {
      removed = true;
      // Read before the condition is freed, since its parent can no longer be asked for
      // afterwards.
      TcxFilterCriteriaItemList* parent = condition->GetParent();
      condition->Free();
      while (parent && parent != FRoot) {
        TcxFilterCriteriaItemList* grandparent = parent->GetParent();
        // An empty group goes, and its own parent is looked at next because it has just lost a
        // child. The root is left even when empty.
        if (parent->GetCount() == 0) {
          parent->Free();
          parent = grandparent;
          continue;
        }
        if (parent->GetCount() == 1 && grandparent) {
          // The lone child leaves its group for the end of the grandparent's list; the group's
          // boolean operator goes with the group.
          TcxCustomFilterCriteriaItem* child = parent->FItems.front();
          // The list is cleared first, otherwise freeing the group would free the child with it.
          // With A and group (X, Y) in the root, removing X leaves A and Y there.
          parent->FItems.clear();
          grandparent->DetachChild(parent);
          grandparent->Append(child);
          parent->Free();
        }
        // The grandparent lost a group and gained a child, so its count is unchanged and the climb
        // can stop.
        break;
      }
    }
  } catch (...) {
    UnlockChanges();
    throw;
  }
  // A call that found nothing releases the lock without raising a change event.
  if (removed)
    UnlockChanges();
  else
    UnlockChangesSilently();
}

Boolean TcxFilterCriteria::IsEmptyCriteria() { return FRoot->GetCount() == 0; }

// An explicit save forces a yes, so SaveToStream can write an empty criteria too. Otherwise a root
// with children or with an operator other than AND is worth storing.
Boolean TcxFilterCriteria::HasStorableItems() {
  return FSavingToStream || FRoot->GetBoolOperator() != fbcAnd || FRoot->GetCount() > 0;
}

// ---- change notification

void TcxFilterCriteria::UnlockChanges() {
  // Each call must match one LockChanges. With nested locks the change is reported by the unlock
  // that brings the count to zero.
  --FLockCount;
  CheckChanges();
}

void TcxFilterCriteria::MarkChanged() {
  if (FDestroying) return;
  // The generation rises at once, even under a lock, so values prepared earlier are stale
  // immediately; just the report waits for the unlock.
  ++FGeneration;
  FChanged = true;
  CheckChanges();
}

void TcxFilterCriteria::CheckChanges() {
  if (!FChanged || FLockCount != 0) return;
  // Cleared before the event, so a handler that changes the criteria causes a report of its own
  // instead of having its change wiped out afterwards.
  FChanged = false;
  // Runs ahead of the event so that a handler evaluating records finds the date ranges up to date.
  PrepareItemOperators();
  DoChanged();
}

void TcxFilterCriteria::PrepareOperators(TcxFilterCriteriaItemList* group) {
  for (Integer i = 0; i < group->GetCount(); ++i) {
    TcxCustomFilterCriteriaItem* child = group->GetItem(i);
    if (child->IsGroup())
      PrepareOperators(static_cast<TcxFilterCriteriaItemList*>(child));
    else if (TcxFilterOperator* op = static_cast<TcxFilterCriteriaItem*>(child)->GetOperator())
      op->PrepareOperands();
  }
}

// Works out the date ranges from the current day. EvaluateRecord does not do this, so the ranges
// of a filter kept past midnight stay on the old day until this runs again or something changes.
void TcxFilterCriteria::PrepareItemOperators() { PrepareOperators(FRoot); }

void TcxFilterCriteria::DoChanged() {
  if (FOnChanged) FOnChanged(this);
}

// ---- properties

void TcxFilterCriteria::SetOptions(TcxFilterCriteriaOptions value) {
  if (FOptions == value) return;
  // A condition's operator is chosen when its code or value is set: fcoSoftNull decides for the
  // conditions built or changed from now on, not for those already there.
  FOptions = value;
  MarkChanged();
}

// Existing patterns are not rewritten: after a switch from "%" to "*", the pattern "a%" matches
// the percent sign as a plain character.
void TcxFilterCriteria::SetPercentWildcard(char value) {
  if (FPercentWildcard == value) return;
  FPercentWildcard = value;
  MarkChanged();
}

void TcxFilterCriteria::SetUnderscoreWildcard(char value) {
  if (FUnderscoreWildcard == value) return;
  FUnderscoreWildcard = value;
  MarkChanged();
}

void TcxFilterCriteria::SetDateTimeFormat(const AnsiString& value) {
  if (FDateTimeFormat == value) return;
  FDateTimeFormat = value;
  MarkChanged();
}

// Leaves the conditions, the date format and the value list limit alone. The lock joins the
// setters into one notice.
void TcxFilterCriteria::RestoreDefaults() {
  WithChangesLocked(this, [this] {
    SetOptions({});
    SetPercentWildcard('%');
    SetSupportedLike(true);
    SetTranslateBetween(false);
    SetTranslateIn(false);
    SetTranslateLike(false);
    SetUnderscoreWildcard('_');
  });
}

// ---- texts

AnsiString TcxFilterCriteria::ValueToText(const Variant& value) { return VarToStr(value); }

AnsiString TcxFilterCriteria::DateValueToText(const Variant& value) {
  // Without a format of its own the criteria writes dates as the plain conversion does.
  if (FDateTimeFormat.empty()) return VarToStr(value);
  return FormatDateTime(FDateTimeFormat, VarToDateTime(value));
}

AnsiString TcxFilterCriteria::GroupText(TcxFilterCriteriaItemList* group, Boolean useCaptions) {
  const TcxFilterBoolCode boolOperator = group->GetBoolOperator();
  // The negated operators use the same joining word as the plain ones; the negation is put around
  // the finished text at the end, as in NOT ((A) AND (B)).
  const Boolean andWord = boolOperator == fbcAnd || boolOperator == fbcNotAnd;
  const AnsiString word = useCaptions ? FilterCaptionText(andWord ? &cxSFilterAndCaption : &cxSFilterOrCaption)
                                      : AnsiString(andWord ? "AND" : "OR");
  AnsiString text;
  for (Integer i = 0; i < group->GetCount(); ++i) {
    TcxCustomFilterCriteriaItem* child = group->GetItem(i);
    if (i > 0) text += " " + word + " ";
    if (child->IsGroup())
      text += "(" + GroupText(static_cast<TcxFilterCriteriaItemList*>(child), useCaptions) + ")";
    else
      text += "(" + GetItemText(static_cast<TcxFilterCriteriaItem*>(child), useCaptions) + ")";
  }
  if (boolOperator == fbcNotAnd || boolOperator == fbcNotOr)
    text = (useCaptions ? FilterCaptionText(&cxSFilterNotCaption) : AnsiString("NOT")) + " (" + text + ")";
  return text;
}

AnsiString TcxFilterCriteria::BuildFilterText(Boolean useCaptions) {
  // No condition at all is no filter, whatever the root's operator.
  if (IsEmptyCriteria()) return AnsiString();
  return GroupText(FRoot, useCaptions);
}

AnsiString TcxFilterCriteria::GetItemText(TcxFilterCriteriaItem* item, Boolean useCaptions) {
  TcxFilterOperator* op = item->GetOperator();
  // Applies to expression text alone: operators that write the whole condition bring their own
  // field name, so nothing may be put in front of it. Captions are built from field, operator and
  // value.
  if (!useCaptions && op->WritesWholeExpression()) return op->BuildExpression(item->GetValue());
  const AnsiString value = GetItemValueText(item, useCaptions);
  AnsiString text = GetItemFieldText(item, useCaptions) + " " + GetItemOperatorText(item, useCaptions);
  // Skipped for an empty value, so a blank test shown by its description ends without a trailing
  // space.
  if (!value.empty()) text += " " + value;
  return text;
}

AnsiString TcxFilterCriteria::GetItemFieldText(TcxFilterCriteriaItem* item, Boolean useCaptions) {
  return useCaptions ? item->GetFieldCaption() : item->GetFieldName();
}

AnsiString TcxFilterCriteria::GetItemOperatorText(TcxFilterCriteriaItem* item, Boolean useCaptions) {
  TcxFilterOperator* op = item->GetOperator();
  // Some operators ask to be shown by their caption whatever the options say; the others do so
  // with fcoShowOperatorDescription. Expression text uses the symbol.
  if (useCaptions && (op->IsCaptionOperator() || FOptions.Contains(fcoShowOperatorDescription))) return op->GetCaption();
  return op->GetSymbol();
}

AnsiString TcxFilterCriteria::GetItemValueText(TcxFilterCriteriaItem* item, Boolean useCaptions) {
  return item->GetValueText(useCaptions);
}

TcxFilterCriteriaItemClass TcxFilterCriteria::GetItemClass() { return TcxFilterCriteriaItem::StaticClass(); }

TcxFilterCriteriaItemListClass TcxFilterCriteria::GetItemListClass() { return TcxFilterCriteriaItemList::StaticClass(); }

orv::ClassOf<TcxFilterValueList> TcxFilterCriteria::GetValueListClass() { return TcxFilterValueList::StaticClass(); }

// ---- evaluation

Boolean TcxFilterCriteria::EvaluateRecord(Integer recordIndex) { return EvaluateGroup(FRoot, recordIndex); }

Boolean TcxFilterCriteria::EvaluateGroup(TcxFilterCriteriaItemList* group, Integer recordIndex) {
  const TcxFilterBoolCode boolOperator = group->GetBoolOperator();
  // A group without children lets the record pass, whatever its operator.
  Boolean result = true;
  // Every child is evaluated: descendants may count on each condition being asked.
  for (Integer i = 0; i < group->GetCount(); ++i) {
    TcxCustomFilterCriteriaItem* child = group->GetItem(i);
    const Boolean r = child->IsGroup() ? EvaluateGroup(static_cast<TcxFilterCriteriaItemList*>(child), recordIndex)
                                       : TestCondition(static_cast<TcxFilterCriteriaItem*>(child), recordIndex);
    if (i == 0) {
      // The first child sets the result and the negation is applied child by child: not (a and b)
      // is computed as not a or not b, not (a or b) as not a and not b. For true and false under
      // fbcNotAnd the result starts as false and then becomes true.
      result = (boolOperator == fbcAnd || boolOperator == fbcOr) ? r : !r;
      continue;
    }
    switch (boolOperator) {
      case fbcAnd: result = result && r; break;
      case fbcOr: result = result || r; break;
      case fbcNotAnd: result = result || !r; break;
      case fbcNotOr: result = result && !r; break;
    }
  }
  return result;
}

Boolean TcxFilterCriteria::TestCondition(TcxFilterCriteriaItem* item, Integer recordIndex) {
  try {
    // Must be the reference itself and not a copy, because the operators recognise the prepared
    // value by its address.
    const Variant& c = item->PreparedValue(this);
    // The record's raw and prepared values live in buffers of the condition that are reused from
    // record to record, so testing a record writes to the condition.
    item->GetDataValue(recordIndex, item->FRecordValue);
    PrepareCompareValue(item->FRecordValue, item->FPreparedRecordValue);
    const Variant& r = item->FPreparedRecordValue;
    TcxFilterOperator* op = item->GetOperator();
    // With fcoIgnoreNull a null record fails even negative tests such as "not equal"; operators
    // that ask about null are let through.
    if (FOptions.Contains(fcoIgnoreNull) && !op->TestsForNull() && IsNullValue(r)) return false;
    return op->Matches(r, c);
  } catch (const EVariantError&) {
    // The condition counts as false, negative operators included. A group with a NOT operator then
    // turns that false into true like any other.
    if (FOptions.Contains(fcoSoftCompare)) return false;
    throw;
  }
}

// Brings condition and record values to the same form; both must pass through here, or they would
// differ in case or type.
void TcxFilterCriteria::PrepareCompareValue(const Variant& value, Variant& result) {
  if (value.IsArray()) {
    const Integer low = value.LowBound(), high = value.HighBound();
    // The copy keeps the bounds of the source, and its elements are prepared by recursion.
    Variant array = VarArrayCreate(low, high, varVariant);
    Variant element;
    for (Integer i = low; i <= high; ++i) {
      PrepareCompareValue(value.GetElement(i), element);
      array.PutElement(i, element);
    }
    // Stored after the last element has been read, so value and result may be the same Variant.
    result = std::move(array);
    return;
  }
  switch (value.GetType()) {
    // Currency is compared as floating point, as both sides are converted.
    case varCurrency: result = Variant(value.AsDouble()); return;
    case varString:
    case varOleStr:
      if (FOptions.Contains(fcoCaseInsensitive)) {
        result = Variant(AnsiUpperCase(VarToStr(value)));
        return;
      }
      break;
    default: break;
  }
  result = value;
}

Boolean TcxFilterCriteria::IsNullValue(const Variant& value) {
  // With fcoSoftNull an empty string counts as null; without it null alone does.
  return FOptions.Contains(fcoSoftNull) ? IsNullOrEmptyString(value) : value.IsNull();
}

// ---- copying

void TcxFilterCriteria::AssignCriteria(TPersistent* source, Boolean withoutNames) {
  if (!source || !source->InheritsFrom(TcxFilterCriteria::StaticClass())) {
    inherited::Assign(source);
    return;
  }
  auto* criteria = static_cast<TcxFilterCriteria*>(source);
  WithChangesLocked(this, [&] {
    SetDateTimeFormat(criteria->GetDateTimeFormat());
    SetMaxValueListCount(criteria->GetMaxValueListCount());
    // The options must be in place before the items are read in, because fcoSoftNull decides which
    // operator class a condition with an empty string gets.
    SetOptions(criteria->GetOptions());
    SetPercentWildcard(criteria->GetPercentWildcard());
    SetTranslateBetween(criteria->GetTranslateBetween());
    SetTranslateLike(criteria->GetTranslateLike());
    SetTranslateIn(criteria->GetTranslateIn());
    SetSupportedLike(criteria->GetSupportedLike());
    SetUnderscoreWildcard(criteria->GetUnderscoreWildcard());
    AssignItems(criteria, withoutNames);
    // Inside the lock, so the single notice at the end already goes to the handler taken over from
    // the source.
    CopyEvents(criteria);
  });
}

void TcxFilterCriteria::CopyEvents(TcxFilterCriteria* source) { SetOnChanged(source->GetOnChanged()); }

namespace {

// Both criteria must be written in the same form to be comparable, so the lower version of the two
// counts. Leaving names out caps it at 2, since version 3 is the one that stores them.
Byte CommonStreamVersion(TcxFilterCriteria* a, TcxFilterCriteria* b, Boolean withoutNames) {
  Byte version = std::min(a->GetStreamVersion(), b->GetStreamVersion());
  return std::min<Byte>(version, withoutNames ? 2 : 3);
}

}  // namespace

Boolean TcxFilterCriteria::HasSameItems(TcxFilterCriteria* other, Boolean withoutNames) {
  // Comparing with itself needs no streams, and it makes AssignItems from itself do nothing.
  if (other == this) return true;
  const Byte version = CommonStreamVersion(this, other, withoutNames);
  TMemoryStream own, others;
  WriteBinaryData(&own, version);
  other->WriteBinaryData(&others, version);
  // The sizes are compared first, which keeps the byte comparison within both buffers.
  return own.GetSize() == others.GetSize() &&
         std::equal(static_cast<const Byte*>(own.GetMemory()), static_cast<const Byte*>(own.GetMemory()) + own.GetSize(),
                    static_cast<const Byte*>(others.GetMemory()));
}

void TcxFilterCriteria::AssignItems(TcxFilterCriteria* source, Boolean withoutNames) {
  // Equal items are left alone, so the existing condition objects and the pointers to them stay
  // valid.
  if (HasSameItems(source, withoutNames)) return;
  WithChangesLocked(this, [&] {
    // The source is another object at this point, as HasSameItems answers yes for the criteria
    // itself, so emptying the tree before the source is written loses nothing.
    RemoveAllItems();
    TMemoryStream stream;
    source->WriteBinaryData(&stream, CommonStreamVersion(this, source, withoutNames));
    stream.SetPosition(0);
    ReadBinaryData(&stream);
  });
}

// ---- stream

void TcxFilterCriteria::WriteBinaryData(TStream* stream, Byte versionCap) {
  // A cap of 0 means no cap, and the result is held between 1 and 3. It is kept in a field because
  // the conditions ask for it while they write themselves.
  Byte version = FStreamVersion;
  if (versionCap != 0 && versionCap < version) version = versionCap;
  FWriteVersion = std::min<Byte>(std::max<Byte>(version, 1), 3);
  switch (FWriteVersion) {
    case 3:
      // The first number tells the form: -2 for version 3 and -1 for version 2. Version 1 starts
      // with its child count, which cannot be negative, so the three can be told apart.
      orv::WriteInteger(stream, -2);
      FRoot->SaveItem(stream);
      break;
    case 2:
      orv::WriteInteger(stream, -1);
      FRoot->SaveItem(stream);
      break;
    default:
      // The oldest form: the root's children only, as its readers read them.
      orv::WriteInteger(stream, FRoot->GetCount());
      for (TcxCustomFilterCriteriaItem* child : FRoot->FItems) {
        orv::WriteByte(stream, child->IsGroup() ? 1 : 0);
        child->SaveItem(stream);
      }
      break;
  }
}

void TcxFilterCriteria::ReadBinaryData(TStream* stream) {
  WithChangesLocked(this, [&] {
    RemoveAllItems();
    // Makes sure the reading is reported even if the tree was empty before and stays empty.
    MarkChanged();
    const Integer versionID = orv::ReadInteger(stream);
    if (versionID == -2 || versionID == -1) {
      // Set before the tree is read, because conditions look at it to know whether a name is
      // stored.
      FReadVersion = versionID == -2 ? 3 : 2;
      FRoot->LoadItem(stream);
    } else {
      // Any other ID is version 1's count of root children.
      FReadVersion = 1;
      // A negative number other than the two markers also lands here and reads no children.
      FRoot->LoadChildren(stream, versionID);
    }
  });
}

// ---- component stream

void TcxFilterCriteria::SaveToStream(TStream* stream) {
  // Makes HasStorableItems answer yes during the save. It is taken back on both ways out, or later
  // streaming would treat an empty criteria as worth storing.
  FSavingToStream = true;
  // The text writer works on components, so the criteria is handed over as the published Filter
  // property of a temporary one.
  std::unique_ptr<TFilterWrapper, orv::FreeDeleter> wrapper(new TFilterWrapper(nullptr));
  try {
    wrapper->SetFilter(this);
    const std::string text = orv::WriteComponentToText(wrapper.get());
    stream->WriteBuffer(text.data(), Integer(text.size()));
  } catch (...) {
    FSavingToStream = false;
    throw;
  }
  FSavingToStream = false;
}

void TcxFilterCriteria::LoadFromStream(TStream* stream) {
  // The description is read from where the stream stands and the stream is left just after it
  // (and after the line end the writer put there): the program may have written more behind it.
  const Int64 start = stream->GetPosition();
  // Takes at most 64 MB, or 67,108,864 bytes, which also keeps the size within an Integer for the
  // read below.
  const Int64 size = std::min<Int64>(stream->GetSize() - start, Int64(64) * 1024 * 1024);
  // A position behind the end gives a negative size; it is refused before the cast would turn it
  // into a huge buffer length.
  if (size < 0) orv::RaiseDataReadError();
  std::string text(std::size_t(size), '\0');
  if (size > 0) stream->ReadBuffer(text.data(), Integer(size));
  // A damaged description raises; the criteria keep what was read of it up to the damage, and
  // the change is reported as the lock is released.
  WithChangesLocked(this, [&] {
    std::unique_ptr<TFilterWrapper, orv::FreeDeleter> wrapper(new TFilterWrapper(nullptr));
    wrapper->SetFilter(this);
    std::size_t length = orv::ReadFirstComponentFromText(wrapper.get(), text);
    if (length < text.size() && text[length] == '\r') ++length;
    if (length < text.size() && text[length] == '\n') ++length;
    // The read above took everything up to the end or the limit, so the stream is set back. From
    // position 100, a description of 250 characters with a two-character line end leaves it at
    // 352.
    stream->SetPosition(start + Int64(length));
  });
}

namespace {

const orv::EnumNames<TcxFilterCriteriaOption> kFilterCriteriaOptionNames(
    "TcxFilterCriteriaOption",
    {"fcoCaseInsensitive", "fcoShowOperatorDescription", "fcoSoftNull", "fcoSoftCompare", "fcoIgnoreNull"});

// A wildcard is one character, written as a one-character text.
char WildcardOfText(const AnsiString& text) {
  // Tested before the first character is taken, as an empty text has none.
  if (text.size() != 1) orv::detail::BadValue(orv::FormValue::Str(text));
  return text[0];
}

}  // namespace

ORV_PUBLISH(TcxFilterCriteria) {
  using T = TcxFilterCriteria;
  p.Property("MaxValueListCount", &T::GetMaxValueListCount, &T::SetMaxValueListCount).Default(0);
  // The defaults for the options and both wildcards are the values RestoreDefaults sets, so the
  // two places have to change together.
  p.Property("Options", &T::GetOptions, &T::SetOptions).Default(TcxFilterCriteriaOptions{});
  p.Property(
       "PercentWildcard", [](T* self) { return AnsiString(1, self->GetPercentWildcard()); },
       [](T* self, AnsiString value) { self->SetPercentWildcard(WildcardOfText(value)); })
      .Default(AnsiString("%"));
  p.Property(
       "UnderscoreWildcard", [](T* self) { return AnsiString(1, self->GetUnderscoreWildcard()); },
       [](T* self, AnsiString value) { self->SetUnderscoreWildcard(WildcardOfText(value)); })
      .Default(AnsiString("_"));
  p.Property("OnChanged", &T::GetOnChanged, &T::SetOnChanged);
}

ORV_PUBLISH(TFilterWrapper) {
  using T = TFilterWrapper;
  p.Property("Filter", &T::GetFilter, &T::SetFilter);
}

// ==== Filter value list ======================================================================

void TcxFilterValueList::BeforeDestruction() {
  RemoveEntries();
  inherited::BeforeDestruction();
}

void TcxFilterValueList::RemoveEntries() { FItems.clear(); }

// The index is not checked; it must name an existing entry.
void TcxFilterValueList::DeleteEntry(Integer index) { FItems.erase(FItems.begin() + index); }

// Without plain values the result is the count, so it serves both as the start of the sorted part
// and as the place where other entries are inserted.
Integer TcxFilterValueList::FirstValueIndex() const {
  for (std::size_t i = 0; i < FItems.size(); ++i)
    if (FItems[i].Kind == fvkValue) return Integer(i);
  return GetCount();
}

Integer TcxFilterValueList::CompareEntry(Integer index, const Variant& value, const AnsiString& displayText) {
  const TcxFilterValueItem& entry = FItems[std::size_t(index)];
  const Boolean caseInsensitive = FCriteria && FCriteria->GetOptions().Contains(fcoCaseInsensitive);
  // Texts are compared first and the values break a tie, so two values that show the same text
  // remain separate entries.
  if (FSortByDisplayText) {
    const Integer r = caseInsensitive ? AnsiCompareStr(AnsiUpperCase(entry.DisplayText), AnsiUpperCase(displayText))
                                      : AnsiCompareStr(entry.DisplayText, displayText);
    if (r != 0) return r;
  }
  if (!FCriteria) return CompareVariants(entry.Value, value);
  // Both values go through the criteria's preparation, so values the filter treats as equal, such
  // as "abc" and "ABC" without regard to case, count as one entry.
  Variant a, b;
  FCriteria->PrepareCompareValue(entry.Value, a);
  FCriteria->PrepareCompareValue(value, b);
  return CompareVariants(a, b);
}

Boolean TcxFilterValueList::FindEntry(const Variant& value, const AnsiString& displayText, Integer& index) {
  // Recent entries at the front keep the order in which they were added, so they are searched one
  // by one.
  for (Integer i = 0; i < GetCount() && FItems[std::size_t(i)].Kind == fvkRecent; ++i) {
    if (CompareEntry(i, value, displayText) == 0) {
      index = i;
      return true;
    }
  }
  // This search needs the plain values in the order of CompareEntry. With 10, 20 and 30 at indexes
  // 1 to 3, looking for 25 tries index 2, then 3, and ends with low at 3.
  Integer low = FirstValueIndex(), high = GetCount() - 1;
  while (low <= high) {
    const Integer middle = (low + high) / 2;
    const Integer r = CompareEntry(middle, value, displayText);
    if (r < 0)
      low = middle + 1;
    else if (r > 0)
      high = middle - 1;
    else {
      index = middle;
      return true;
    }
  }
  // For a missing value this is where it has to be inserted to keep the order, before the 30 in
  // that example.
  index = low;
  return false;
}

void TcxFilterValueList::AddEntry(TcxFilterValueItemKind kind, const Variant& value, Boolean appendUnsorted,
                                  const AnsiString& displayText) {
  TcxFilterValueItem entry{kind, value, displayText};
  switch (kind) {
    case fvkRecent: {
      // Counts the recent entries at the front, which gives the index where their separator stands
      // or should stand.
      Integer separator = 0;
      while (separator < GetCount() && FItems[std::size_t(separator)].Kind == fvkRecent) ++separator;
      if (separator >= GetCount() || FItems[std::size_t(separator)].Kind != fvkRecentSeparator) {
        FItems.insert(FItems.begin(), TcxFilterValueItem{fvkRecentSeparator, Null(), AnsiString()});
        separator = 0;
      }
      // A new recent entry goes behind the earlier ones and just before the separator: R1,
      // separator becomes R1, R2, separator.
      FItems.insert(FItems.begin() + separator, std::move(entry));
      return;
    }
    case fvkValue: {
      // Skips the limit, the duplicate test and the sorting, so the caller has to supply the
      // values in order if they are to be found later.
      if (appendUnsorted) {
        FItems.push_back(std::move(entry));
        return;
      }
      // The limit applies to the whole list, special and recent entries included; 0 means no
      // limit. A value beyond it is dropped without an error.
      if (FCriteria && FCriteria->GetMaxValueListCount() != 0 && GetCount() >= FCriteria->GetMaxValueListCount())
        return;
      Integer index;
      // A value already listed is not added again; otherwise the search has left the insertion
      // place in index.
      if (FindEntry(value, displayText, index)) return;
      FItems.insert(FItems.begin() + index, std::move(entry));
      return;
    }
    default: FItems.insert(FItems.begin() + FirstValueIndex(), std::move(entry)); return;
  }
}

// A null value means "whatever the value", so the first entry of the kind is returned; -1 tells
// that there is none.
Integer TcxFilterValueList::IndexOfKind(TcxFilterValueItemKind kind, const Variant& value) const {
  for (std::size_t i = 0; i < FItems.size(); ++i)
    if (FItems[i].Kind == kind && (value.IsNull() || SameVariants(FItems[i].Value, value))) return Integer(i);
  return -1;
}

Integer TcxFilterValueList::FindValue(const Variant& value) {
  Integer index;
  // The value's own text stands in for the display text, so in a list sorted by display text an
  // entry shown under another text is not found.
  return FindEntry(value, VarToStr(value), index) ? index : -1;
}

Integer TcxFilterValueList::GetIndexForCondition(TcxFilterCriteriaItem* condition) {
  if (!condition) return FirstOfKind(fvkAll);
  const TcxFilterOperatorCode code = condition->GetOperatorCode();
  // Blank tests come first because they have entries of their own and would not be looked up as
  // plain values.
  if ((code == focEqual || code == focNotEqual) && condition->IsNullValue(condition->GetValue()))
    return FirstOfKind(code == focEqual ? fvkBlanks : fvkNonBlanks);
  Integer index;
  // An equal test is the one kind of condition that a plain value can stand for. Other operators,
  // and values not in the list, lead to the custom entry.
  if (code == focEqual && FindEntry(condition->GetValue(), condition->GetDisplayValue(), index)) return index;
  return FirstOfKind(fvkCustom);
}
