/*
 * Derives currency and week settings from the locale, compares search text, and supplies shared
 * behaviour for data bindings and collections. The locale functions read the global format
 * settings or the thread's locale on each call, so a locale change takes effect at the next call.
 * GetWeekStartDate builds on FirstWeekday, whose override wins over the locale. A binding stores
 * its new state first and then notifies, so a callback already sees the new value.
 */
#include "components/data/cxDataUtils.h"

#include <cmath>

#include "platform/runtime/Locale.h"
#include "platform/runtime/SysUtils.h"

Integer FirstWeekdayOverride = 10;

AnsiString CurrencyDisplayFormat() {
  // The decimal point stays without decimals too: it shows nothing when no digit follows it.
  AnsiString digits = ",0.";
  if (FormatSettings.CurrencyDecimals > 0) digits += AnsiString(FormatSettings.CurrencyDecimals, '0');
  AnsiString symbol;
  // Unquoted, a comma or point in the symbol would be read as part of the number pattern: the
  // symbol "kr." becomes kr'.' here.
  for (const char c : FormatSettings.CurrencyString) {
    if (c == ',' || c == '.')
      symbol += AnsiString("'") + c + "'";
    else
      symbol += c;
  }
  switch (FormatSettings.CurrencyFormat) {
    case 0: return symbol + digits;
    case 1: return digits + symbol;
    case 2: return symbol + " " + digits;
    case 3: return digits + " " + symbol;
    default: return digits;
  }
}

TDateTime WholeDays(TDateTime dateTime) { return std::trunc(dateTime); }

TDateTime DayFraction(TDateTime dateTime) { return dateTime - std::trunc(dateTime); }

Integer FirstWeekday() {
  if (FirstWeekdayOverride != 10) return FirstWeekdayOverride;
  const AnsiString setting = GetLocaleInfo(GetThreadLocale(), LOCALE_IFIRSTDAYOFWEEK);
  if (setting.empty() || setting[0] < '0' || setting[0] > '6') return 1;
  // The locale counts from Monday (0); the result counts from Sunday.
  return (setting[0] - '0' + 1) % 7;
}

TDateTime GetWeekStartDate(TDateTime date) {
  const Integer weekday = DayOfWeek(date) - 1;
  const Integer first = FirstWeekday();
  // With Monday (1) as first day, a Wednesday (3) goes back 2 days, while a Sunday (0) takes the
  // other branch and goes back 7 - 1 = 6 days.
  return weekday < first ? WholeDays(date) - 7 + (first - weekday) : WholeDays(date) - (weekday - first);
}

Boolean TextMatchesSearch(const AnsiString& text, const AnsiString& searchText, Boolean partial) {
  const AnsiString upperText = AnsiUpperCase(text), upperSearch = AnsiUpperCase(searchText);
  // An empty search text matches only an empty text, even with partial; otherwise it would be a
  // prefix of everything.
  if (upperSearch.empty() || !partial) return upperText == upperSearch;
  return upperText.compare(0, upperSearch.size(), upperSearch) == 0;
}

// ==== TcxCustomDataBinding ===================================================================

void TcxCustomDataBinding::AttachInnerControl(TComponent* control) {
  if (control == FInnerControl) return;
  FInnerControl = control;
  InnerControlChanged();
}

void TcxCustomDataBinding::DataChanged() {
  if (FOnDataChanged) FOnDataChanged();
}

void TcxCustomDataBinding::ReadOnlyChanged() {
  if (FOnReadOnlyChanged) FOnReadOnlyChanged();
}

void TcxCustomDataBinding::ChangeReadOnly(Boolean value) {
  if (value == FReadOnly) return;
  FReadOnly = value;
  ReadOnlyChanged();
}

void TcxCustomDataBinding::StoreControlValue() {
  if (FOnStoreValue) FOnStoreValue();
}

// ==== TcxCollection ==========================================================================

void TcxCollection::Assign(TPersistent* source) {
  if (!source || !source->InheritsFrom(TCollection::StaticClass())) {
    inherited::Assign(source);
    return;
  }
  auto* sourceCollection = static_cast<TCollection*>(source);
  if (sourceCollection->GetCount() == 0 && GetCount() == 0) return;
  BeginUpdate();
  try {
    for (Integer i = 0; i < sourceCollection->GetCount(); ++i) {
      TCollectionItem* item = i < GetCount() ? GetItem(i) : Add();
      item->Assign(sourceCollection->GetItem(i));
    }
    // Deleting from the end keeps the indexes of the remaining items unchanged.
    for (Integer i = GetCount() - 1; i >= sourceCollection->GetCount(); --i) Delete(i);
  } catch (...) {
    // BeginUpdate must be balanced on the failure path too, before the exception travels on.
    EndUpdate();
    throw;
  }
  EndUpdate();
}
