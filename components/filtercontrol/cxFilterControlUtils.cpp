/*
 * Translates the filter control's operators to texts and criteria codes and back, and supplies and
 * checks the editors that filter values are typed into. The operator functions are pure arithmetic
 * and table lookups that depend on the order of TcxFilterControlOperator. A caller gets an editor
 * from GetFilterEdit, reads the typed value through the same helper, and passes it to
 * ValidateFilterValue, which converts it in place or raises. The one piece of lasting state is a
 * cache from editor class to properties class.
 */
#include "components/filtercontrol/cxFilterControlUtils.h"

#include <map>

#include "components/data/cxFilterConsts.h"
#include "components/editors/cxTextEdit.h"
#include "components/filtercontrol/cxFilterControlStrs.h"
#include "components/foundation/cxClasses.h"

namespace {

// Indexed by operator number, so the order must follow TcxFilterControlOperator: fcopBetween is 11
// and entry 11 is cxSFilterOperatorBetween. A swapped pair still compiles and shows the wrong
// texts, and a forgotten last entry becomes nullptr.
const TResStringRec* const kOperatorTexts[kFilterControlOperatorCount] = {
    nullptr,
    &cxSFilterOperatorEqual, &cxSFilterOperatorNotEqual, &cxSFilterOperatorLess, &cxSFilterOperatorLessEqual,
    &cxSFilterOperatorGreater, &cxSFilterOperatorGreaterEqual, &cxSFilterOperatorLike, &cxSFilterOperatorNotLike,
    &cxSFilterOperatorIsNull, &cxSFilterOperatorIsNotNull, &cxSFilterOperatorBetween, &cxSFilterOperatorNotBetween,
    &cxSFilterOperatorInList, &cxSFilterOperatorNotInList, &cxSFilterOperatorYesterday, &cxSFilterOperatorToday,
    &cxSFilterOperatorTomorrow, &cxSFilterOperatorLast7Days, &cxSFilterOperatorLastWeek,
    &cxSFilterOperatorLast14Days, &cxSFilterOperatorLastTwoWeeks, &cxSFilterOperatorLast30Days,
    &cxSFilterOperatorLastMonth, &cxSFilterOperatorLastYear, &cxSFilterOperatorPast, &cxSFilterOperatorThisWeek,
    &cxSFilterOperatorThisMonth, &cxSFilterOperatorThisYear, &cxSFilterOperatorNext7Days,
    &cxSFilterOperatorNextWeek, &cxSFilterOperatorNext14Days, &cxSFilterOperatorNextTwoWeeks,
    &cxSFilterOperatorNext30Days, &cxSFilterOperatorNextMonth, &cxSFilterOperatorNextYear,
    &cxSFilterOperatorFuture};

// The properties class an editor class edits with (asked once of a throwaway editor).
TcxCustomEditPropertiesClass PropertiesClassOfEditor(TcxCustomEditClass editClass) {
  // Lives for the whole run, so each editor class is instantiated here once at most after a
  // successful lookup.
  static std::map<TClass, TcxCustomEditPropertiesClass> known;
  auto it = known.find(editClass);
  if (it != known.end()) return it->second;
  TcxCustomEdit* edit = editClass.Create(nullptr);
  TcxCustomEditPropertiesClass result = edit->GetPropertiesClass();
  edit->Free();
  known[editClass] = result;
  return result;
}

}  // namespace

AnsiString GetFilterControlOperatorText(Integer op) {
  // Keeps the index inside the table and away from entry 0, which holds no record.
  if (op <= fcopNone || op >= kFilterControlOperatorCount) return AnsiString();
  return GetLocalizedResourceString(kOperatorTexts[op]);
}

// Criteria codes have no places for blanks and non blanks, so operators before that gap shift by 1
// and those after it by 3: fcopNotLike 8 becomes 7, fcopBetween 11 becomes 8.
TcxFilterOperatorCode FilterControlOperatorToOperatorKind(TcxFilterControlOperator op) {
  // The blanks pair must be handled before the shifts; fcopBlanks (9) would otherwise reach the
  // last line and come out as 6, the code of fcopGreaterEqual plus one.
  if (op == fcopNone || op == fcopBlanks) return focEqual;
  if (op == fcopNonBlanks) return focNotEqual;
  if (op <= fcopNotLike) return TcxFilterOperatorCode(op - 1);
  if (op >= kFilterControlOperatorCount) return focEqual;
  return TcxFilterOperatorCode(op - 3);
}

// Code 7 becomes 8 and code 8 becomes 11, skipping the blanks pair. A code that fits no branch
// stays fcopNone.
TcxFilterControlOperator OperatorKindToFilterControlOperator(TcxFilterOperatorCode kind, Boolean isNull) {
  TcxFilterControlOperator op = fcopNone;
  if (kind <= focNotLike)
    op = TcxFilterControlOperator(kind + 1);
  else if (kind <= focInFuture)
    op = TcxFilterControlOperator(kind + 3);
  else if (kind == focNull)
    return fcopBlanks;
  else if (kind == focNotNull)
    return fcopNonBlanks;
  // Equal and blanks share one criteria code, so only the Null value tells them apart. Other
  // operators ignore `isNull`.
  if (isNull && op == fcopEqual) return fcopBlanks;
  if (isNull && op == fcopNotEqual) return fcopNonBlanks;
  return op;
}

TcxCustomFilterEditHelperClass FilterTextEditHelper() {
  return TcxCustomFilterEditHelper::Of(TcxFilterTextEditHelper::StaticClass());
}

TcxCustomEdit* GetFilterEdit(TcxCustomFilterEditHelperClass helper, TcxCustomEditProperties* sourceProperties,
                             TcxInplaceEditList* editList) {
  if (!helper) helper = FilterTextEditHelper();
  TcxCustomEditClass editClass = helper->GetFilterEditorClass();
  if (!editClass) editClass = TcxTextEdit::StaticClass();
  TcxCustomEdit* edit = nullptr;
  if (editList) {
    // The list is asked by properties class, while the helper names an editor class, hence the
    // translation.
    edit = editList->GetEdit(PropertiesClassOfEditor(editClass));
  } else {
    edit = editClass.Create(nullptr);
  }
  // Runs for a list's editor too, since that one may have been set up for another item before.
  helper->InitializeEdit(edit, sourceProperties);
  return edit;
}

void ValidateFilterValue(TcxCustomEdit* edit, Variant& value, Integer op, TcxValueTypeClass valueTypeClass,
                         TcxCustomFilterEditHelperClass helper) {
  if (valueTypeClass.Get() == nullptr) return;
  if (VarIsStr(value) && VarToStr(value).empty() && !valueTypeClass->IsString()) value = Null();
  // Null needs no conversion, and a pattern such as "1%" need not be a valid value of the item's
  // type.
  if (VarIsNull(value) || op == fcopLike || op == fcopNotLike) return;
  if (!helper) helper = FilterTextEditHelper();
  Boolean ok = false;
  try {
    // Converts a copy, so a failed attempt leaves the caller's value as typed.
    Variant converted = value;
    ok = helper->IsValueConvertible(valueTypeClass, converted);
    if (ok) value = converted;
  } catch (const Exception&) {
    // A conversion that raises counts as one that refuses, so the user gets the same message for
    // both.
    ok = false;
  }
  if (!ok) RaiseFilterControlError(GetLocalizedResourceString(&cxSFilterDialogInvalidValue));
}

void RaiseFilterControlError(const AnsiString& message) { throw EcxFilterControlError(message); }
