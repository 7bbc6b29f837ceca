// The cxCustomData unit, continued: the summaries (footer and group summary items, summary
// groups and their item links) and how the controller computes them.

#include "components/data/cxCustomData.h"

#include <cmath>
#include <cstring>

#include "components/data/cxCustomDataInternal.h"
#include "platform/forms/Published.h"
#include "platform/runtime/SysUtils.h"

using namespace orv::cxcustomdata_internal;

// ==== Summaries ==============================================================================

namespace {

// The summary a collection of summary items, links or groups belongs to.
TcxDataSummary* SummaryOf(TCollection* collection) {
  // Links reach their summary through the group that holds them. A links collection with no group,
  // a group outside a summary and a collection of another kind all give null, so callers must test
  // the result.
  if (auto* items = dynamic_cast<TcxDataSummaryItems*>(collection)) return items->GetSummary();
  if (auto* links = dynamic_cast<TcxDataSummaryGroupItemLinks*>(collection))
    return links->GetSummaryGroup() ? links->GetSummaryGroup()->GetSummary() : nullptr;
  if (auto* groups = dynamic_cast<TcxDataSummaryGroups*>(collection)) return groups->GetSummary();
  return nullptr;
}

// Types not listed, such as Boolean, count as non-integers here and take the currency, date or
// float branches of AddSummaryValues.
Boolean IsIntegerVarType(TVarType type) {
  switch (type) {
    case varSmallint: case varInteger: case varShortInt: case varByte: case varWord: case varLongWord: case varInt64:
      return true;
    default:
      return false;
  }
}

// a + b for the running sums: integers stay integers (as a 64-bit value, a float once they
// would overflow), currencies stay currencies, a date-time stays a date-time, others are floats.
Variant AddSummaryValues(const Variant& a, const Variant& b) {
  // The running sum is passed as a, so the type of the sum so far steers the result. A currency
  // sum plus the integer 2 stays a currency, while the integer sum 5 plus the currency 2.50
  // matches none of the typed branches and becomes the float 7.5.
  const TVarType ta = a.GetType(), tb = b.GetType();
  if (IsIntegerVarType(ta) && IsIntegerVarType(tb)) {
    Int64 sum;
    // The builtin returns true on overflow, so the 64-bit result is used only when it fits. Adding
    // 1 to 9223372036854775807 goes on to the next line and gives a float of about 9.22E18.
    if (!__builtin_add_overflow(a.AsInt64(), b.AsInt64(), &sum)) return Variant(static_cast<long long>(sum));
    return Variant(a.AsDouble() + b.AsDouble());
  }
  if (ta == varCurrency && (tb == varCurrency || IsIntegerVarType(tb))) {
    Int64 sum;
    // Adding the scaled integers keeps the sum exact, where doubles would round cents. If the
    // scaled sum overflows, control falls through to the float addition at the end.
    if (!__builtin_add_overflow(a.AsCurrency().Scaled, b.AsCurrency().Scaled, &sum)) return Variant(Currency{sum});
  }
  if (ta == varDate) return Variant::FromDate(a.AsDouble() + b.AsDouble());
  return Variant(a.AsDouble() + b.AsDouble());
}

// A text (the minimum or maximum of a text column) shown through a number format: the format's
// first section as it would show a number, the text standing where the digits would stand, or
// after the format's own text when the format has no digits.
AnsiString TextInNumberFormat(const AnsiString& format, const AnsiString& text) {
  // Traced with the format "MIN=0.00;MIN=-0.00" and the text "Oslo": "MIN=" is copied, the first 0
  // puts in "Oslo", the point and the other zeros add nothing, and the semicolon ends the scan,
  // giving "MIN=Oslo".
  AnsiString out;
  bool placed = false;
  char quote = 0;
  for (std::size_t i = 0; i < format.size(); ++i) {
    const char c = format[i];
    // Inside quotes everything is copied as it stands, so a quoted semicolon, 0 or E has no
    // special meaning. Only the quote character that opened the run closes it; the other kind is
    // ordinary text there.
    if (quote) {
      if (c == quote)
        quote = 0;
      else
        out.push_back(c);
      continue;
    }
    // An unquoted semicolon starts the section for negative numbers, which has no meaning for a
    // text.
    if (c == ';') break;
    switch (c) {
      case '"':
      case '\'':
        quote = c;
        break;
      case '0':
      case '#':
        // Only the first digit placeholder brings in the text. Without the flag "0.00" would show
        // it three times.
        if (!placed) out += text;
        placed = true;
        break;
      case '.':
      case ',':
        break;  // the decimal point and the thousands separators show nothing without digits
      case 'E':
      case 'e':
        // An E followed by a sign is an exponent and shows nothing: in "0.00E+00" the inner loop
        // moves i to the last zero, and the outer loop steps past it. An E without a sign is a
        // letter of the label and is copied below.
        if (i + 1 < format.size() && (format[i + 1] == '+' || format[i + 1] == '-')) {
          for (++i; i + 1 < format.size() && format[i + 1] == '0';) ++i;  // the exponent's digits
          break;
        }
        out.push_back(c);
        break;
      default:
        out.push_back(c);
        break;
    }
  }
  // A format of plain words puts the text behind them: "Least: " with "Oslo" gives "Least: Oslo".
  // An empty format gives the text alone.
  return placed ? out : out + text;
}

}  // namespace

// ---- items

void TcxCustomDataSummaryItem::Assign(TPersistent* source) {
  // Summary items and group links share this base, so one can be assigned from the other; what
  // only one of the two kinds has is left to the AssignValues overrides.
  auto* other = dynamic_cast<TcxCustomDataSummaryItem*>(source);
  if (!other) {
    inherited::Assign(source);
    return;
  }
  TCollection* collection = GetCollection();
  // The setters called by AssignValues report their changes one by one. The collection's update
  // lock gathers them into one report, and the scope guard releases the lock even if a setter
  // throws.
  if (collection) collection->BeginUpdate();
  ScopeExit end{[collection] {
    if (collection) collection->EndUpdate();
  }};
  AssignValues(other);
}

// Goes through the setters, not the fields, so that FieldChanging and the change reports take
// place as for a value set by hand.
void TcxCustomDataSummaryItem::AssignValues(TcxCustomDataSummaryItem* source) {
  TcxCustomDataController* controller = GetDataController();
  TObject* link = source->GetItemLink();
  // The source's link is an object of its own controller. When the controllers differ, the item
  // with the same ID in this controller is linked instead, so a copied summary never points into
  // the other data set.
  if (controller && link && source->GetDataController() != controller) link = controller->FindItemWithSameID(link);
  SetItemLink(link);
  SetFormat(source->FFormat);
  SetKind(source->FKind);
}

Boolean TcxCustomDataSummaryItem::IsCurrency(TVarType varType) { return IsCurrencyVarType(varType); }

// The link is not stored: FField is the only state, and the linked object is looked up through it.
// A field may have no item, in which case the link reads as null although a field is set.
TObject* TcxCustomDataSummaryItem::GetItemLink() { return FField ? FField->GetItem() : nullptr; }

void TcxCustomDataSummaryItem::SetItemLink(TObject* value) {
  // The second half of the test matters when null is assigned to an item whose field has no linked
  // object. The link already reads as null, but the field still has to be cleared, so the method
  // goes on.
  if (GetItemLink() == value && (value || !FField)) return;
  TcxCustomDataController* controller = GetDataController();
  // Without a controller no field can be looked up, so whatever value is, the item ends up without
  // a field.
  TcxCustomDataField* field = value && controller ? controller->GetFieldByItem(value) : nullptr;
  if (field == FField) return;
  // Runs before the field is stored, so that an override can still clear away rivals: a group link
  // uses it to free links to the same field in other groups.
  FieldChanging(field);
  TCollection* collection = GetCollection();
  // The bracket is what reports the change: EndUpdate makes the collection call Update with no
  // item, which the summary takes as a full change and not a change of one item's look.
  if (collection) collection->BeginUpdate();
  FField = field;
  if (collection) collection->EndUpdate();
}

void TcxCustomDataSummaryItem::SetFormat(const AnsiString& value) {
  if (FFormat == value) return;
  FFormat = value;
  // False reports this item alone, which the collection's Update turns into an item-only change. A
  // format alters how a value is shown, not the value.
  Changed(false);
}

void TcxCustomDataSummaryItem::SetKind(TcxSummaryKind value) {
  if (FKind == value) return;
  FKind = value;
  // True reports the whole collection, so the summary treats it as a full change: another kind
  // needs other values, not just another text.
  Changed(true);
}

// Turns a computed value into its text. Null means there is no result and shows nothing, whereas
// an empty variant counts as zero in the number branch further down.
AnsiString TcxCustomDataSummaryItem::FormatValue(const Variant& value, Boolean isFooter) {
  if (value.IsNull()) return AnsiString();
  if (FKind == skNone) return VarToStr(value);
  const TVarType type = value.GetType();
  // Picks the column of the default format tables: 1 for currency, 2 for dates, 0 for the rest. A
  // custom format ignores it.
  const Integer valueKind = IsCurrency(type) ? 1 : type == varDate ? 2 : 0;
  const AnsiString format = GetFormat(valueKind, isFooter);
  // The least or greatest of texts is a text, found by comparing texts. One that reads as a
  // number shows as that number; any other (a town name) shows as it is, where the digits stand.
  if ((FKind == skMin || FKind == skMax) && VarIsStr(value)) {
    double number = 0;
    // A text such as "12" passes this test and goes on to the number format below; one such as
    // "Oslo" returns here, since its conversion to a double would fail.
    if (!TryStrToFloat(VarToStr(value), number)) return TextInNumberFormat(format, VarToStr(value));
  }
  // A count is formatted as a number whatever the type of the value.
  if (valueKind != 2 || FKind == skCount) return FormatFloat(format, value.IsEmpty() ? 0.0 : value.AsDouble());
  // A date: the format is a plain label in front of the locale's text.
  const TDateTime date = value.AsDateTime();
  // A date-time holds whole days before the point and the time of day after it. So 2.5 shows a
  // date and noon, 2.0 the date alone, and 0.25 only the time 6:00.
  const double days = std::trunc(date), dayTime = date - days;
  AnsiString text;
  if (dayTime == 0)
    text = DateToStr(date);
  else if (days != 0)
    text = DateToStr(date) + " " + TimeToStr(date);
  else
    text = TimeToStr(date);
  return format + text;
}

void TcxDataSummaryItem::BeforeDestruction() {
  if (FSorted) {
    // Un-sorting reports nothing while the collection goes.
    FSorted = false;
  }
  inherited::BeforeDestruction();
}

// The source may be a group link, which has neither position, sorting nor text handler. Those are
// copied only when the cast succeeds; link, format and kind are copied in either case.
void TcxDataSummaryItem::AssignValues(TcxCustomDataSummaryItem* source) {
  inherited::AssignValues(source);
  if (auto* other = dynamic_cast<TcxDataSummaryItem*>(source)) {
    SetPosition(other->FPosition);
    // The setter, not the field, is used so that a group collection can clear the sorting of its
    // other items first.
    SetSorted(other->FSorted);
    FOnGetText = other->FOnGetText;
  }
}

TcxDataSummaryItems* TcxDataSummaryItem::GetOwnerItems() { return dynamic_cast<TcxDataSummaryItems*>(GetCollection()); }

TcxCustomDataController* TcxDataSummaryItem::GetDataController() {
  TcxDataSummaryItems* items = GetOwnerItems();
  return items ? items->GetDataController() : nullptr;
}

// The item's own format wins for all value kinds and in both places. Only when it is blank does
// the collection supply one by kind, value kind and whether a footer asks.
AnsiString TcxDataSummaryItem::GetFormat(Integer valueKind, Boolean isFooter) {
  if (!GetFormat().empty()) return GetFormat();
  TcxDataSummaryItems* items = GetOwnerItems();
  return items ? items->GetDefaultFormat(valueKind, GetKind(), isFooter) : AnsiString();
}

AnsiString TcxDataSummaryItem::FormatValue(const Variant& value, Boolean isFooter) {
  AnsiString text = inherited::FormatValue(value, isFooter);
  // The handler runs after the standard formatting and so has the last word. It is called for null
  // values too, where the text it receives is still blank.
  if (FOnGetText) FOnGetText(this, value, isFooter, text);
  return text;
}

// A count in the group position counts records and needs no field; anything else must have a data
// field to read from. The range, record and finish steps all ask this, so they agree on which
// items have a value.
Boolean TcxDataSummaryItem::IsCalculable() {
  return GetDataField() != nullptr || (GetKind() == skCount && GetPosition() == spGroup);
}

Boolean TcxDataSummaryItem::StoresPosition() {
  TcxDataSummaryItems* items = GetOwnerItems();
  return items ? items->StoresItemPosition(this) : FPosition != spGroup;
}

// The collection has the say on the position, so it can differ from FPosition. Code that decides
// anything by position must call this and not read the field.
TcxSummaryPosition TcxDataSummaryItem::GetPosition() {
  TcxDataSummaryItems* items = GetOwnerItems();
  return items ? items->GetPositionOfItem(this) : FPosition;
}

void TcxDataSummaryItem::SetPosition(TcxSummaryPosition value) {
  if (FPosition == value) return;
  FPosition = value;
  Changed(false);
}

void TcxDataSummaryItem::SetSorted(Boolean value) {
  if (FSorted == value) return;
  // The collection is told before the flag changes, while the item still counts as unsorted. A
  // group collection then un-sorts the others through this same setter; those calls pass false and
  // go no deeper.
  if (TcxDataSummaryItems* items = GetOwnerItems()) items->ItemSortedChanging(this, value);
  FSorted = value;
  Changed(true);
}

// ---- item collections

TPersistent* TcxDataSummaryItems::GetOwner() { return FSummary; }

TcxCustomDataController* TcxDataSummaryItems::GetDataController() const {
  return FSummary ? FSummary->GetDataController() : nullptr;
}

void TcxDataSummaryItems::Update(TCollectionItem* item) {
  // An item given means only its look changed; null means the collection or its values changed.
  // The summary passes this on as its itemOnly argument.
  if (FSummary) FSummary->Changed(item != nullptr);
}

// Properties is a sum of bits: 1 for the format, 2 for the kind, 4 for the sorting. Only the bits
// asked for are tested, so 0 gives true.
Boolean TcxDataSummaryItems::ArePropertiesDefault(TcxDataSummaryItem* item, Integer properties) {
  if ((properties & 1) && !item->GetFormat().empty()) return false;
  if ((properties & 2) && item->GetKind() != skNone) return false;
  if ((properties & 4) && item->GetSorted()) return false;
  return true;
}

AnsiString TcxDataSummaryItems::GetDefaultFormat(Integer valueKind, TcxSummaryKind kind, Boolean isFooter) {
  // Other values, currency values, date prefixes.
  static const char* const kGroup[6][3] = {{"", "", ""},
                                           {"SUM=0.00;SUM=-0.00", "SUM=%s;SUM=-%s", "SUM="},
                                           {"MIN=0.00;MIN=-0.00", "MIN=%s;MIN=-%s", "MIN="},
                                           {"MAX=0.00;MAX=-0.00", "MAX=%s;MAX=-%s", "MAX="},
                                           {"COUNT=0", "COUNT=0", "COUNT=0"},
                                           {"AVG=0.00;AVG=-0.00", "AVG=%s;AVG=-%s", "AVG="}};
  // Rows follow the order of TcxSummaryKind and columns the value kind, so a new kind needs a row
  // in both tables. In a footer a sum and a count stand without a label, while a group row names
  // each of its values.
  static const char* const kFooter[6][3] = {{"", "", ""},
                                            {"0.00;-0.00", "%s;-%s", ""},
                                            {"MIN=0.00;MIN=-0.00", "MIN=%s;MIN=-%s", "MIN="},
                                            {"MAX=0.00;MAX=-0.00", "MAX=%s;MAX=-%s", "MAX="},
                                            {"0", "0", "0"},
                                            {"AVG=0.00;AVG=-0.00", "AVG=%s;AVG=-%s", "AVG="}};
  // Keeps both indexes inside the tables; a value out of range gets an empty format.
  if (kind > skAverage || valueKind < 0 || valueKind > 2) return AnsiString();
  AnsiString format = (isFooter ? kFooter : kGroup)[kind][valueKind];
  if (valueKind == 1) {
    const AnsiString currency = CurrencyDisplayFormat();
    // Both sections are filled in: with a currency format of "$0.00", "SUM=%s;SUM=-%s" becomes
    // "SUM=$0.00;SUM=-$0.00". The search resumes behind the inserted text, so a "%s" within the
    // currency format could not make the loop run forever.
    for (std::size_t at = format.find("%s"); at != AnsiString::npos; at = format.find("%s", at + currency.size()))
      format.replace(at, 2, currency);
  }
  return format;
}

// Returns the first item with the field and position; the kind counts only when matchKind is set.
// The collection must belong to a summary with a controller, since that is used to turn the index
// into a field.
TcxDataSummaryItem* TcxDataSummaryItems::FindItemByField(Integer itemIndex, TcxSummaryPosition position, Boolean matchKind,
                                                          TcxSummaryKind kind) {
  TcxCustomDataController* controller = GetDataController();
  TcxCustomDataField* field = controller->GetItemField(itemIndex);
  for (Integer i = 0; i < GetCount(); ++i) {
    TcxDataSummaryItem* item = GetSummaryItem(i);
    if (item->GetField() == field && item->GetPosition() == position && (!matchKind || item->GetKind() == kind)) return item;
  }
  return nullptr;
}

TcxDataSummaryItem* TcxDataSummaryItems::AddItem(TObject* itemLink, TcxSummaryPosition position, TcxSummaryKind kind,
                                                 const AnsiString& format) {
  // The four setters would report a change apiece. Under the lock the owner sees one change, with
  // the item complete. The item belongs to the collection, so the caller must not free it unless
  // it means to remove it.
  BeginUpdate();
  ScopeExit end{[this] { EndUpdate(); }};
  TcxDataSummaryItem* item = Add();
  item->SetItemLink(itemLink);
  item->SetPosition(position);
  item->SetKind(kind);
  item->SetFormat(format);
  return item;
}

// Null finds the first item without a linked object; -1 means there is none.
Integer TcxDataSummaryItems::IndexOfItemLink(TObject* itemLink) {
  for (Integer i = 0; i < GetCount(); ++i)
    if (GetSummaryItem(i)->GetItemLink() == itemLink) return i;
  return -1;
}

TcxDataSummaryItem* TcxDataSummaryItems::ItemOfItemLink(TObject* itemLink) {
  // A null link is looked up as a null field, so it finds an item with no field set.
  return ItemOfField(itemLink ? GetDataController()->GetFieldByItem(itemLink) : nullptr);
}

Integer TcxDataSummaryItems::IndexOfField(TcxCustomDataField* field) {
  for (Integer i = 0; i < GetCount(); ++i)
    if (GetSummaryItem(i)->GetField() == field) return i;
  return -1;
}

TcxDataSummaryItem* TcxDataSummaryItems::ItemOfField(TcxCustomDataField* field) {
  const Integer index = IndexOfField(field);
  return index == -1 ? nullptr : GetSummaryItem(index);
}

AnsiString TcxDataSummaryItems::GetItemFormat(Integer itemIndex, TcxSummaryPosition position) {
  // A missing item reads as one with all properties at their defaults, which matches
  // SetItemProperty, where such an item is not kept at all.
  TcxDataSummaryItem* item = FindItemByField(itemIndex, position);
  return item ? item->GetFormat() : AnsiString();
}

TcxSummaryKind TcxDataSummaryItems::GetItemKind(Integer itemIndex, TcxSummaryPosition position) {
  TcxDataSummaryItem* item = FindItemByField(itemIndex, position);
  return item ? item->GetKind() : skNone;
}

Boolean TcxDataSummaryItems::GetItemSorted(Integer itemIndex, TcxSummaryPosition position) {
  TcxDataSummaryItem* item = FindItemByField(itemIndex, position);
  return item && item->GetSorted();
}

// Property is one of the bits of ArePropertiesDefault: 1 format, 2 kind, 4 sorted. Only the
// argument that belongs to it is used; the callers pass fillers for the others.
void TcxDataSummaryItems::SetItemProperty(Integer itemIndex, TcxSummaryPosition position, Integer property,
                                          const AnsiString& format, TcxSummaryKind kind, Boolean sorted) {
  TcxDataSummaryItem* item = FindItemByField(itemIndex, position);
  const Boolean isDefault = property == 1 ? format.empty() : property == 2 ? kind == skNone : !sorted;
  if (!item) {
    // Setting a default on an item that does not exist would create it only to free it again
    // below.
    if (isDefault) return;
    item = AddItem(GetDataController()->GetItem(itemIndex), position, skNone, AnsiString());
  }
  if (property == 1)
    item->SetFormat(format);
  else if (property == 2)
    item->SetKind(kind);
  else
    item->SetSorted(sorted);
  // An item exists only while it says something. Setting the kind of a bare sum to skNone removes
  // it, but with a format of "0.0" it stays. Pointers to the item must therefore not be kept
  // across this call.
  if (ArePropertiesDefault(item, 1 | 2 | 4)) item->Free();
}

void TcxDataSummaryItems::SetItemFormat(Integer itemIndex, TcxSummaryPosition position, const AnsiString& value) {
  SetItemProperty(itemIndex, position, 1, value, skNone, false);
}

void TcxDataSummaryItems::SetItemKind(Integer itemIndex, TcxSummaryPosition position, TcxSummaryKind value) {
  SetItemProperty(itemIndex, position, 2, AnsiString(), value, false);
}

void TcxDataSummaryItems::SetItemSorted(Integer itemIndex, TcxSummaryPosition position, Boolean value) {
  SetItemProperty(itemIndex, position, 4, AnsiString(), skNone, value);
}

TPersistent* TcxDataGroupSummaryItems::GetOwner() {
  // The same class serves a summary's default group items and the items of a summary group. Only
  // the latter have FSummaryGroup set, and their owner is then that group.
  if (FSummaryGroup) return FSummaryGroup;
  return GetSummary();
}

// At most one item of the collection may be sorted. Switching one on switches off the rest;
// switching off needs nothing, which also ends the recursion from SetSorted.
void TcxDataGroupSummaryItems::ItemSortedChanging(TcxDataSummaryItem* item, Boolean sorted) {
  if (!sorted) return;
  for (Integer i = 0; i < GetCount(); ++i) {
    TcxDataSummaryItem* other = GetSummaryItem(i);
    if (other != item && other->GetSorted()) other->SetSorted(false);
  }
}

AnsiString TcxDataGroupSummaryItems::FormatValues(const Variant& values) {
  AnsiString text;
  for (Integer i = 0; i < GetCount(); ++i) {
    TcxDataSummaryItem* item = GetSummaryItem(i);
    if (item->GetPosition() != spGroup) continue;
    // Values are matched to items by index, as FinishValues lays them out, so i must count the
    // skipped footer items too. An item beyond the array, say one added after the last
    // calculation, is treated as null.
    const Variant value = values.IsArray() && i >= values.LowBound() && i <= values.HighBound() ? values.GetElement(i) : Null();
    const AnsiString itemText = item->FormatValue(value, false);
    // With the texts "COUNT=3" and "SUM=12.50", a separator of "," and round brackets, the result
    // is "(COUNT=3, SUM=12.50)". The space is added here and is not part of the separator.
    if (!text.empty()) text += FSeparator + " ";
    text += itemText;
  }
  // Brackets are put only around something, so a group row without any summary text shows no "()".
  if (!text.empty()) text = FBeginText + text + FEndText;
  return text;
}

// Sorting by a summary that was set on the controller comes before the items' own Sorted flags. If
// no item here has that controller field, the flags decide, and null means no sorting by summary.
TcxDataSummaryItem* TcxDataGroupSummaryItems::GetSortedItem() {
  TcxCustomDataController* controller = GetDataController();
  const Integer sortingItem = controller ? controller->GetSortingBySummaryItemIndex() : -1;
  if (sortingItem != -1) {
    TcxCustomDataField* field = controller->GetItemField(sortingItem);
    for (Integer i = 0; i < GetCount(); ++i)
      if (GetSummaryItem(i)->GetField() == field) return GetSummaryItem(i);
  }
  for (Integer i = 0; i < GetCount(); ++i)
    if (GetSummaryItem(i)->GetSorted()) return GetSummaryItem(i);
  return nullptr;
}

void TcxDataGroupSummaryItems::TextChanged() {
  // Reported as a change of the first item: a relayout.
  if (GetCount() > 0)
    Update(GetItem(0));
  else if (GetSummary())
    GetSummary()->Changed(true);
}

void TcxDataGroupSummaryItems::SetBeginText(const AnsiString& value) {
  if (FBeginText == value) return;
  FBeginText = value;
  TextChanged();
}

void TcxDataGroupSummaryItems::SetEndText(const AnsiString& value) {
  if (FEndText == value) return;
  FEndText = value;
  TextChanged();
}

void TcxDataGroupSummaryItems::SetSeparator(const AnsiString& value) {
  if (FSeparator == value) return;
  FSeparator = value;
  TextChanged();
}

// ---- summary groups

TcxCustomDataController* TcxDataSummaryGroupItemLink::GetDataController() {
  TcxDataSummary* summary = SummaryOf(GetCollection());
  return summary ? summary->GetDataController() : nullptr;
}

TcxDataSummaryGroup* TcxDataSummaryGroupItemLink::GetSummaryGroup() {
  auto* links = dynamic_cast<TcxDataSummaryGroupItemLinks*>(GetCollection());
  return links ? links->GetSummaryGroup() : nullptr;
}

// Keeps a field linked to at most one summary group, so that FindByItemLink has one answer.
// Linking a column to a second group takes it out of the first. Clearing a link takes nothing from
// anyone.
void TcxDataSummaryGroupItemLink::FieldChanging(TcxCustomDataField* field) {
  if (!field) return;
  TcxDataSummaryGroup* own = GetSummaryGroup();
  TcxDataSummary* summary = own ? own->GetSummary() : nullptr;
  if (!summary) return;
  TcxDataSummaryGroups* groups = summary->GetSummaryGroups();
  for (Integer g = 0; g < groups->GetCount(); ++g) {
    TcxDataSummaryGroup* group = groups->GetGroup(g);
    if (group == own) continue;
    TcxDataSummaryGroupItemLinks* links = group->GetLinks();
    // Freeing a link removes it from the collection and shifts those behind it, so the loop runs
    // from the end.
    for (Integer i = links->GetCount() - 1; i >= 0; --i)
      if (links->GetLink(i)->GetField() == field) links->GetLink(i)->Free();
  }
}

TPersistent* TcxDataSummaryGroupItemLinks::GetOwner() { return FSummaryGroup; }

Integer TcxDataSummaryGroupItemLinks::IndexOfItemLink(TObject* itemLink) {
  for (Integer i = 0; i < GetCount(); ++i)
    if (GetLink(i)->GetItemLink() == itemLink) return i;
  return -1;
}

void TcxDataSummaryGroupItemLinks::Update(TCollectionItem* item) {
  // Links decide which items a grouping level uses, so even a change of one link is a full change
  // and the item argument is not looked at.
  if (TcxDataSummary* summary = SummaryOf(this)) summary->Changed(false);
}

TcxDataSummaryGroup::TcxDataSummaryGroup(TCollection* collection) : TCollectionItem(collection) {
  TcxDataSummary* summary = SummaryOf(collection);
  // The summary names the item class so that a descendant's items are made here as well. A group
  // created outside a summary gets the basic class.
  TcxDataSummaryItemClass itemClass =
      summary ? summary->GetSummaryItemClass() : TcxDataSummaryItemClass(TcxDataSummaryItem::StaticClass());
  FSummaryItems = new TcxDataGroupSummaryItems(summary, itemClass);
  // Set after construction; from here on GetOwner gives the group and no longer the summary.
  FSummaryItems->FSummaryGroup = this;
}

void TcxDataSummaryGroup::BeforeDestruction() {
  // The links exist only if someone asked for them. FreeAndNil accepts null and clears the
  // pointer.
  FreeAndNil(FLinks);
  FreeAndNil(FSummaryItems);
  inherited::BeforeDestruction();
}

TcxDataSummary* TcxDataSummaryGroup::GetSummary() { return SummaryOf(GetCollection()); }

TcxDataSummaryGroupItemLinks* TcxDataSummaryGroup::GetLinks() {
  // Created on first use, so FLinks may be null and other code should come through here. The
  // result is not null, and merely searching the groups creates links for each group it visits.
  if (!FLinks) {
    TcxDataSummary* summary = GetSummary();
    TcxDataSummaryGroupItemLinkClass linkClass =
        summary ? summary->GetGroupItemLinkClass()
                : TcxDataSummaryGroupItemLinkClass(TcxDataSummaryGroupItemLink::StaticClass());
    FLinks = new TcxDataSummaryGroupItemLinks(this, linkClass);
  }
  return FLinks;
}

void TcxDataSummaryGroup::Assign(TPersistent* source) {
  auto* other = dynamic_cast<TcxDataSummaryGroup*>(source);
  if (!other) {
    inherited::Assign(source);
    return;
  }
  // Assigning the links also runs FieldChanging, so fields taken over here leave the other groups
  // of the same summary.
  GetLinks()->Assign(other->GetLinks());
  FSummaryItems->Assign(other->FSummaryItems);
  // The collection's Assign copies items only. The handlers, brackets and separator belong to the
  // collection itself and are carried over one by one.
  FSummaryItems->CopyEvents(other->FSummaryItems);
  FSummaryItems->SetBeginText(other->FSummaryItems->GetBeginText());
  FSummaryItems->SetEndText(other->FSummaryItems->GetEndText());
  FSummaryItems->SetSeparator(other->FSummaryItems->GetSeparator());
}

TPersistent* TcxDataSummaryGroups::GetOwner() { return FSummary; }

// Gives the first group with a link to the object, or null. Callers should not pass null, because
// that would match a link that has no field yet.
TcxDataSummaryGroup* TcxDataSummaryGroups::FindByItemLink(TObject* itemLink) {
  for (Integer i = 0; i < GetCount(); ++i)
    if (GetGroup(i)->GetLinks()->IndexOfItemLink(itemLink) != -1) return GetGroup(i);
  return nullptr;
}

void TcxDataSummaryGroups::Update(TCollectionItem* item) {
  if (FSummary) FSummary->Changed(false);
}

// ---- summary

TcxDataSummary* TcxCustomDataController::GetSummary() {
  // Made on first use, from a class a descendant of the controller can choose. Until then FSummary
  // is null, so access goes through this getter.
  if (!FSummary) FSummary = GetSummaryClass().Create(this);
  return FSummary;
}

void TcxCustomDataController::SummaryChanged(Boolean itemOnly) { FInfo->SummaryChanged(itemOnly); }

TcxDataSummary::TcxDataSummary(TcxCustomDataController* dataController) : FDataController(dataController) {
  // The controller picks the item class, and the footer, the default group items and each summary
  // group share it.
  const TcxDataSummaryItemClass itemClass = dataController->GetSummaryItemClass();
  FDefaultGroupSummaryItems = new TcxDataGroupSummaryItems(this, itemClass);
  FFooterSummaryItems = new TcxDataFooterSummaryItems(this, itemClass);
  FSummaryGroups = new TcxDataSummaryGroups(this);
  // Null is not an array, so until the first calculation each footer index fails IsValidIndex.
  FFooterSummaryValues = Null();
}

void TcxDataSummary::BeforeDestruction() {
  // Set first: freeing the collections makes them report changes, and DoChanged drops those so the
  // controller is not told about a summary that is half gone.
  FDestroying = true;
  FreeAndNil(FSummaryGroups);
  FreeAndNil(FFooterSummaryItems);
  FreeAndNil(FDefaultGroupSummaryItems);
  inherited::BeforeDestruction();
}

TPersistent* TcxDataSummary::GetOwner() { return FDataController; }

void TcxDataSummary::Assign(TPersistent* source) {
  auto* other = dynamic_cast<TcxDataSummary*>(source);
  if (!other) {
    inherited::Assign(source);
    return;
  }
  // Reported as a change even where the two are alike already: the owner lays itself out again
  // for it (a grid whose detail views take one another's settings after each data change checks
  // its master's top record then, and fires OnLayoutChanged), and its callers rely on that.
  BeginUpdate();
  ScopeExit end{[this] { EndUpdate(); }};
  FDefaultGroupSummaryItems->Assign(other->FDefaultGroupSummaryItems);
  FDefaultGroupSummaryItems->CopyEvents(other->FDefaultGroupSummaryItems);
  // The group rows' brackets and separator go with their items, as a summary group's do.
  FDefaultGroupSummaryItems->SetBeginText(other->FDefaultGroupSummaryItems->GetBeginText());
  FDefaultGroupSummaryItems->SetEndText(other->FDefaultGroupSummaryItems->GetEndText());
  FDefaultGroupSummaryItems->SetSeparator(other->FDefaultGroupSummaryItems->GetSeparator());
  FFooterSummaryItems->Assign(other->FFooterSummaryItems);
  FFooterSummaryItems->CopyEvents(other->FFooterSummaryItems);
  // Each group copies its links, items, handlers and texts in its own Assign.
  FSummaryGroups->Assign(other->FSummaryGroups);
  SetOptions(other->FOptions);
  AssignEvents(other);
}

void TcxDataSummary::BeginUpdate() {
  // The controller is locked along with the summary, so it does not update itself between the
  // steps. Each BeginUpdate needs exactly one EndUpdate or CancelUpdate.
  FDataController->LockUpdate();
  ++FLockCount;
}

void TcxDataSummary::EndUpdate() {
  // The count drops first, or Changed would still see a lock and return. The controller is
  // unlocked only on leaving, after the change has been reported and even if that throws. In a
  // nested pair the count goes from 2 to 1 and Changed does nothing yet.
  --FLockCount;
  ScopeExit unlock{[this] { FDataController->UnlockUpdate(); }};
  Changed(false);
}

// Like EndUpdate but without reporting a change, for a bracket in which nothing was altered or
// that failed.
void TcxDataSummary::CancelUpdate() {
  FDataController->UnlockUpdate();
  --FLockCount;
}

void TcxDataSummary::Changed(Boolean itemOnly) {
  // Changes made under a lock are not lost, because the outermost EndUpdate reports a full change.
  // Changes made inside an OnAfterSummary handler are dropped.
  if (FInAfterSummary || FLockCount != 0) return;
  DoChanged(itemOnly);
}

void TcxDataSummary::DoChanged(Boolean itemOnly) {
  if (FDestroying || FDataController->IsDestroying()) return;
  FDataController->SummaryChanged(itemOnly);
}

void TcxDataSummary::SetOptions(TcxSummaryOptions value) {
  // The two selection options exclude each other and the newly added one wins. If
  // soSelectedRecords was set and both arrive, it is removed and soMultipleSelectedRecords stays;
  // in the other cases soMultipleSelectedRecords is removed. So FOptions never holds both after
  // this setter.
  if (value.Contains(soSelectedRecords) && value.Contains(soMultipleSelectedRecords)) {
    if (FOptions.Contains(soSelectedRecords))
      value -= TcxSummaryOptions{soSelectedRecords};
    else
      value -= TcxSummaryOptions{soMultipleSelectedRecords};
  }
  if (FOptions == value) return;
  FOptions = value;
  Changed(false);
}

// With soMultipleSelectedRecords a single selected record does not narrow the summary: one
// selected of a hundred still sums all hundred, two selected sum those two.
Boolean TcxDataSummary::CountsSelectedRecords() {
  return FOptions.Contains(soSelectedRecords) ||
         (FOptions.Contains(soMultipleSelectedRecords) && FDataController->GetSelectedCount() > 1);
}

void TcxDataSummary::PrepareValues(TcxDataSummaryItems* items, std::vector<Integer>& counts, std::vector<Variant>& values) {
  const std::size_t count = items ? std::size_t(items->GetCount()) : 0;
  // Both vectors run parallel to the items. An empty variant means nothing was accumulated yet,
  // which AccumulateRecord tells apart from null. Without items both are left with size 0.
  counts.assign(count, 0);
  values.assign(count, Variant());
}

// Maps a position in the filtered list to a record index, or to -1 when the record is left out
// because only selected ones count.
Integer TcxDataSummary::GetRecordIndex(Integer recordListIndex) {
  const Integer recordIndex = FDataController->GetFilteredRecordIndex(recordListIndex);
  if (recordIndex < 0 || !CountsSelectedRecords()) return recordIndex;
  // In single select mode the selection is the focused record, and it counts only while something
  // is selected; with no selection all records are left out.
  if (FDataController->IsSingleSelectMode())
    return FDataController->GetSelectedCount() > 0 && recordIndex == FDataController->GetFocusedRecordIndex() ? recordIndex
                                                                                                             : -1;
  return FDataController->GetSelection()->IsRecordSelected(recordIndex) ? recordIndex : -1;
}

// Adds the records of an inclusive range of filtered positions to what counts and values already
// hold. DoCalculateGroups relies on this to build a group from several ranges. A last position
// below the first adds nothing.
void TcxDataSummary::CalculateRange(TcxDataSummaryItems* items, Integer firstRecordListIndex, Integer lastRecordListIndex,
                                    std::vector<Integer>& counts, std::vector<Variant>& values) {
  if (!items || items->GetCount() == 0) return;
  // The items that take part, decided once for the range.
  std::vector<TcxDataSummaryItem*> calculable;
  for (Integer i = 0; i < items->GetCount(); ++i) {
    TcxDataSummaryItem* item = items->GetSummaryItem(i);
    calculable.push_back(item->IsCalculable() ? item : nullptr);
  }
  // Items no handler sees: a count of records, and a sum or average of stored floating-point
  // values, are accumulated straight from the storage without a variant per record; they
  // leave the range exactly as AccumulateRecord would.
  enum TRoad { srGeneral, srRecordCount, srFloatSum };
  // ssEmpty is the empty variant, ssZero the integer 0 that a leading null produces, ssDouble a
  // real sum. The states keep the final type the same as on the general road.
  enum TSum { ssEmpty, ssZero, ssDouble };
  struct TDirect {
    std::size_t Item;
    TRoad Road;
    TcxValueDef* Def;
    TSum State;
    double Sum;
  };
  std::vector<TDirect> direct;
  const Boolean nullIgnore = FOptions.Contains(soNullIgnore);
  // In provider and grid mode the values are not taken from the storage here, so the direct sum is
  // ruled out and GetFieldValue is used.
  const Boolean storedValues = !FDataController->IsProviderMode() && !FDataController->IsGridMode();
  for (std::size_t i = 0; i < calculable.size(); ++i) {
    TcxDataSummaryItem* item = calculable[i];
    if (!item) continue;
    TcxDataSummaryItems* owner = item->GetOwnerItems();
    // An OnSummary handler must be called for each record and may change value and count, so its
    // items stay on the general road.
    if (owner && owner->GetOnSummary()) continue;
    TcxCustomDataField* field = item->GetDataField();
    // The direct sum also requires an empty start value. On a later range of the same group the
    // value already holds the earlier sum, so that range goes through AccumulateRecord and carries
    // on from it. A count without a field can go direct each time.
    const TcxSummaryKind kind = item->GetKind();
    if (kind == skCount && !field) {
      direct.push_back({i, srRecordCount, nullptr, ssEmpty, 0});
    } else if ((kind == skSum || kind == skAverage) && field && storedValues && values[i].IsEmpty() &&
               field->GetValueDef() && TClass(field->GetValueTypeClass()) == TcxFloatValueType::StaticClass()) {
      direct.push_back({i, srFloatSum, field->GetValueDef(), ssEmpty, 0});
    } else {
      continue;
    }
    // Taken off the general list, or the item would be accumulated twice.
    calculable[i] = nullptr;
  }
  Boolean general = false;
  for (TcxDataSummaryItem* item : calculable) general = general || item;
  TcxDataStorage* storage = FDataController->GetDataStorage();
  for (Integer position = firstRecordListIndex; position <= lastRecordListIndex; ++position) {
    const Integer recordIndex = GetRecordIndex(position);
    // Records outside the selection are skipped before anything is counted, so they do not enter
    // an average's divisor either.
    if (recordIndex == -1) continue;
    for (TDirect& d : direct) {
      if (d.Road == srRecordCount) {
        // Without a field the value is null.
        if (!nullIgnore) ++counts[d.Item];
        continue;
      }
      const void* data = nullptr;
      // A true result stands for a null value; otherwise data points at the stored double.
      if (storage->PrepareCompare(recordIndex, d.Def, data)) {
        if (nullIgnore) continue;
        // A null that is not ignored starts the sum at 0 and is counted below. For null, 2.5 and
        // 1.5 the sum is 4 and the count 3, an average of 1.33; with soNullIgnore the count is 2
        // and the average 2.
        if (d.State == ssEmpty) d.State = ssZero;
      } else {
        double v;
        // Copying the bytes avoids reading a double through an untyped pointer that need not be
        // aligned for one.
        std::memcpy(&v, data, sizeof v);
        // The first value is taken over as it is, not added to zero; after a leading null it is
        // added to 0.0, as AddSummaryValues would do with the integer 0.
        d.Sum = d.State == ssEmpty ? v : d.State == ssZero ? 0.0 + v : d.Sum + v;
        d.State = ssDouble;
      }
      ++counts[d.Item];
    }
    if (general)
      for (std::size_t i = 0; i < calculable.size(); ++i)
        if (calculable[i]) AccumulateRecord(calculable[i], recordIndex, values[i], counts[i]);
  }
  // The sums go back into the shared vector so that a following range or FinishValue finds them.
  // An untouched item stays empty and ends up as null; one that met only nulls gives the integer
  // 0.
  for (const TDirect& d : direct) {
    if (d.State == ssZero)
      values[d.Item] = Variant(0);
    else if (d.State == ssDouble)
      values[d.Item] = Variant(d.Sum);
  }
}

void TcxDataSummary::AccumulateRecord(TcxDataSummaryItem* item, Integer recordIndex, Variant& value, Integer& count) {
  if (!item->IsCalculable()) return;
  TcxCustomDataField* field = item->GetDataField();
  // A group count without a field reads as null, so soNullIgnore keeps it at 0.
  Variant v = field ? FDataController->GetFieldValue(recordIndex, field) : Null();
  TcxDataSummaryItems* items = item->GetOwnerItems();
  // The handler sees the record before the standard step and even for kind skNone. What it leaves
  // in the three out values replaces them, and with Done set the rest is skipped, including the
  // increase of the count.
  if (items && items->GetOnSummary()) {
    const TcxSummaryEventArguments arguments{recordIndex, item};
    TcxSummaryEventOutArguments out{v, value, count, false};
    items->GetOnSummary()(items, arguments, out);
    v = out.Value;
    value = out.SummaryValue;
    count = out.CountValue;
    if (out.Done) return;
  }
  const TcxSummaryKind kind = item->GetKind();
  if (kind == skNone) return;
  // An ignored null changes neither value nor count, so it does not lower an average.
  if (v.IsNull() && FOptions.Contains(soNullIgnore)) return;
  // The first contribution sets the type of the running value. A null starts a sum at 0 but leaves
  // a minimum or maximum empty, so it can never win a comparison. A count leaves the value empty
  // throughout and only raises the counter.
  if (value.IsEmpty()) {
    switch (kind) {
      case skCount:
        break;
      case skMin:
      case skMax:
        if (!v.IsNull()) value = v;
        break;
      default:
        value = v.IsNull() ? Variant(0) : v;
        break;
    }
  } else if (!v.IsNull() && !value.IsNull()) {
    switch (kind) {
      case skSum:
      case skAverage:
        // The running value goes first because AddSummaryValues lets the first operand decide the
        // type.
        value = AddSummaryValues(value, v);
        break;
      case skMin:
        if (CompareVariants(v, value) < 0) value = v;
        break;
      case skMax:
        if (CompareVariants(v, value) > 0) value = v;
        break;
      default:
        break;
    }
  }
  // Reached for nulls as well unless they are ignored: an average divides by this number and so
  // treats such a null as zero.
  ++count;
}

void TcxDataSummary::FinishValue(TcxDataSummaryItem* item, Variant& value, Integer count) {
  if (!item->IsCalculable()) return;
  // Nothing accumulated means no result, which shows as blank. The count below still turns this
  // into 0.
  if (value.IsEmpty()) value = Null();
  switch (item->GetKind()) {
    case skCount:
      value = Variant(count);
      break;
    case skAverage:
      // The division needs at least one counted record. Currencies and dates keep their type, so a
      // currency sum of 10.00 over 4 records gives the currency 2.50; other types become floats,
      // the integers 7 over 2 giving 3.5.
      if (count > 0 && !value.IsNull()) {
        const TVarType type = value.GetType();
        if (type == varCurrency)
          value = Variant(Currency::FromDouble(value.AsCurrency().ToDouble() / count));
        else if (type == varDate)
          value = Variant::FromDate(value.AsDouble() / count);
        else
          value = Variant(value.AsDouble() / count);
      }
      break;
    default:
      break;
  }
}

Variant TcxDataSummary::FinishValues(TcxDataSummaryItems* items, std::vector<Integer>& counts, std::vector<Variant>& values) {
  // Without items the result is null and not an empty array; GetGroupSummaryInfo and IsValidIndex
  // take that as no values.
  if (!items || items->GetCount() == 0) return Null();
  Variant result = VarArrayCreate(0, items->GetCount() - 1, varVariant);
  for (Integer i = 0; i < items->GetCount(); ++i) {
    FinishValue(items->GetSummaryItem(i), values[std::size_t(i)], counts[std::size_t(i)]);
    // Stored under the item's own index, which is how FormatValues and the footer text find it
    // again. An item that is not calculable keeps its place with whatever was accumulated,
    // normally an empty variant.
    result.PutElement(i, values[std::size_t(i)]);
  }
  return result;
}

TcxDataSummaryGroupItemLinkClass TcxDataSummary::GetGroupItemLinkClass() {
  return FDataController->GetSummaryGroupItemLinkClass();
}

TcxDataSummaryItemClass TcxDataSummary::GetSummaryItemClass() { return FDataController->GetSummaryItemClass(); }

// The array dates from the last calculation and the items may have changed since, so an index that
// is valid for the items need not be valid here.
Boolean TcxDataSummary::IsValidIndex(const Variant& values, Integer index) {
  return values.IsArray() && index >= values.LowBound() && index <= values.HighBound();
}

void TcxDataSummary::DoCalculateFooter() {
  std::vector<Integer> counts;
  std::vector<Variant> values;
  PrepareValues(FFooterSummaryItems, counts, values);
  // In grid mode no records are read; the values are still finished, so counts become 0 and the
  // others null. With no filtered records the range is 0 to -1 and also reads nothing.
  if (!FDataController->IsGridMode())
    CalculateRange(FFooterSummaryItems, 0, FDataController->GetFilteredRecordCount() - 1, counts, values);
  FFooterSummaryValues = FinishValues(FFooterSummaryItems, counts, values);
}

void TcxDataSummary::DoCalculateGroups() {
  TcxDataGroups* groups = FDataController->GetDataControllerInfo()->GetDataGroups();
  const Integer levelCount = groups->GetLevelCount();
  const Integer deepest = levelCount - 1;
  std::vector<Integer> counts;
  std::vector<Variant> values;
  // One pass per level, because each level can have its own items. The groups come as a flat list
  // in which a group stands before its subgroups.
  for (Integer level = 0; level < levelCount; ++level) {
    TcxDataGroupSummaryItems* items = GetGroupSummaryItems(level);
    Integer current = -1;
    auto finish = [&] {
      // Stores the result of the group being collected. It does nothing before the first group of
      // the level has been met.
      if (current != -1) groups->GetItem(current)->SummaryValues = FinishValues(items, counts, values);
    };
    for (Integer i = 0; i < groups->GetCount(); ++i) {
      const TcxDataGroupInfo& group = groups->GetItemRef(i);
      if (group.Level == level) {
        // The previous group must be finished before PrepareValues clears the vectors it still
        // uses.
        finish();
        PrepareValues(items, counts, values);
        current = i;
      }
      // Only the deepest groups contribute records, so none is counted twice. With two levels, a
      // top group whose subgroups cover 0 to 2 and 3 to 4 gets these two ranges one after the
      // other; at the deepest level a group adds its own range.
      if (group.Level == deepest && current != -1) CalculateRange(items, group.First, group.Last, counts, values);
    }
    // The last group of the level has no successor to finish it.
    finish();
  }
}

void TcxDataSummary::CalculateGroupsAndNotify() {
  // The event comes last so that a handler reads the new group values.
  DoCalculateGroups();
  DoAfterSummary();
}

void TcxDataSummary::Calculate() {
  CalculateFooter();
  CalculateGroupsAndNotify();
}

void TcxDataSummary::DoAfterSummary() {
  if (!FOnAfterSummary) return;
  if (FDataController->IsLoading()) {
    // While loading, the event is not fired but noted on the controller as pending.
    FDataController->FAfterSummaryPending = true;
    return;
  }
  // The flag stops a handler that recalculates from calling itself. The scope guard below clears
  // it even if the handler throws; otherwise the event would never fire again.
  if (FInAfterSummary || FDataController->IsDetailTemplate() || FDataController->IsDataStructureChanging()) return;
  FInAfterSummary = true;
  ScopeExit reset{[this] { FInAfterSummary = false; }};
  FOnAfterSummary(this);
}

Variant TcxDataSummary::GetFooterSummaryValue(Integer index) {
  return IsValidIndex(FFooterSummaryValues, index) ? FFooterSummaryValues.GetElement(index) : Null();
}

AnsiString TcxDataSummary::GetFooterSummaryText(Integer index) {
  if (index < 0 || index >= FFooterSummaryItems->GetCount()) return AnsiString();
  // An item without a computed value gets an empty variant, not null: a footer sum then reads
  // "0.00" by default, whereas a null result shows blank.
  const Variant value = IsValidIndex(FFooterSummaryValues, index) ? FFooterSummaryValues.GetElement(index) : Variant();
  return FFooterSummaryItems->GetSummaryItem(index)->FormatValue(value, true);
}

// The column grouped at the level decides: if a summary group links to it, that group's items
// apply, otherwise the default ones. A level outside the grouping gives null, which callers must
// handle.
TcxDataGroupSummaryItems* TcxDataSummary::GetGroupSummaryItems(Integer level) {
  TcxGroupingFieldList* grouping = FDataController->GetDataControllerInfo()->GetGroupingFieldList();
  if (level < 0 || level >= grouping->Count()) return nullptr;
  TObject* item = grouping->GetItem(level).Field->GetItem();
  if (TcxDataSummaryGroup* group = item ? FSummaryGroups->FindByItemLink(item) : nullptr) return group->GetSummaryItems();
  return FDefaultGroupSummaryItems;
}

// Succeeds only for a group row whose values have been calculated. Both outputs are reset first,
// so they hold nothing stale after an early return.
Boolean TcxDataSummary::GetGroupSummaryInfo(Integer rowIndex, TcxDataSummaryItems*& items, Variant& values) {
  items = nullptr;
  values = Null();
  TcxDataGroups* groups = FDataController->GetDataControllerInfo()->GetDataGroups();
  if (rowIndex < 0 || rowIndex >= FDataController->GetRowCount()) return false;
  TcxDataGroupInfo* group;
  if (groups->FindByRowIndex(rowIndex, group) == -1) return false;
  items = GetGroupSummaryItems(group->Level);
  values = group->SummaryValues;
  return items && !values.IsEmpty() && !values.IsNull();
}

AnsiString TcxDataSummary::GetGroupSummaryText(Integer rowIndex) {
  TcxDataSummaryItems* items;
  Variant values;
  if (!GetGroupSummaryInfo(rowIndex, items, values)) return AnsiString();
  return items->FormatValues(values);
}

AnsiString TcxDataSummary::GetGroupFooterSummaryText(Integer rowIndex, Integer level, Integer index) {
  if (rowIndex < 0 || rowIndex >= FDataController->GetRowCount()) return AnsiString();
  TcxDataGroups* groups = FDataController->GetDataControllerInfo()->GetDataGroups();
  const Integer group = groups->GetIndexByRowIndex(rowIndex, level);
  // The group found for the row may lie on another level than the one asked for; its values would
  // then belong to other items.
  if (group == -1 || groups->GetLevel(group) != level) return AnsiString();
  TcxDataGroupSummaryItems* items = GetGroupSummaryItems(level);
  const Variant& values = groups->GetItemRef(group).SummaryValues;
  if (!items || index < 0 || index >= items->GetCount() || !IsValidIndex(values, index)) return AnsiString();
  // True selects the footer formats, so a sum reads "12.50" here and "SUM=12.50" in the group row.
  return items->GetSummaryItem(index)->FormatValue(values.GetElement(index), true);
}

Variant TcxDataSummary::GetGroupSummaryValues(Integer dataGroupIndex) {
  TcxDataGroups* groups = FDataController->GetDataControllerInfo()->GetDataGroups();
  if (dataGroupIndex < 0 || dataGroupIndex >= groups->GetCount()) return Null();
  return groups->GetItemRef(dataGroupIndex).SummaryValues;
}

// Pairs collections of two summaries by role, and summary groups by their index. This is
// meaningful only while both hold their groups in the same order, as after Assign. Null means
// there is no counterpart.
TcxDataSummaryItems* TcxDataSummary::GetMatchingSummaryItems(TcxDataSummary* other, TcxDataSummaryItems* items) {
  if (items == FFooterSummaryItems) return other->FFooterSummaryItems;
  if (items == FDefaultGroupSummaryItems) return other->FDefaultGroupSummaryItems;
  for (Integer i = 0; i < FSummaryGroups->GetCount(); ++i)
    if (FSummaryGroups->GetGroup(i)->GetSummaryItems() == items)
      return i < other->FSummaryGroups->GetCount() ? other->FSummaryGroups->GetGroup(i)->GetSummaryItems() : nullptr;
  return nullptr;
}

void TcxDataSummary::RemoveItemByField(TcxCustomDataField* field) {
  // Locked by hand and not with a scope guard, because the end depends on the outcome: EndUpdate
  // reports a change, CancelUpdate does not.
  BeginUpdate();
  Boolean changed = false;
  auto clear = [&](TcxCustomDataSummaryItem* item) {
    if (item->GetField() != field) return;
    // Only the field is cleared; items and links stay in their collections, so the index loops
    // below remain valid.
    item->ClearField();
    changed = true;
  };
  try {
    for (Integer i = 0; i < FFooterSummaryItems->GetCount(); ++i) clear(FFooterSummaryItems->GetSummaryItem(i));
    for (Integer i = 0; i < FDefaultGroupSummaryItems->GetCount(); ++i) clear(FDefaultGroupSummaryItems->GetSummaryItem(i));
    for (Integer g = 0; g < FSummaryGroups->GetCount(); ++g) {
      TcxDataSummaryGroup* group = FSummaryGroups->GetGroup(g);
      for (Integer i = 0; i < group->GetSummaryItems()->GetCount(); ++i) clear(group->GetSummaryItems()->GetSummaryItem(i));
      for (Integer i = 0; i < group->GetLinks()->GetCount(); ++i) clear(group->GetLinks()->GetLink(i));
    }
  } catch (...) {
    // The lock must be released before the exception goes on, or the summary would report no
    // further changes.
    CancelUpdate();
    throw;
  }
  // Removing a field that no summary uses reports no change.
  if (changed)
    EndUpdate();
  else
    CancelUpdate();
}

// ---- published properties

namespace {

// The names stand in the same order as the rows of the default format tables in GetDefaultFormat.
const orv::EnumNames<TcxSummaryKind> kSummaryKindNames("TcxSummaryKind",
                                                        {"skNone", "skSum", "skMin", "skMax", "skCount", "skAverage"});
const orv::EnumNames<TcxSummaryPosition> kSummaryPositionNames("TcxSummaryPosition", {"spGroup", "spFooter"});
const orv::EnumNames<TcxSummaryOption> kSummaryOptionNames("TcxSummaryOption",
                                                            {"soNullIgnore", "soSelectedRecords",
                                                             "soMultipleSelectedRecords"});

}  // namespace

ORV_PUBLISH(TcxDataSummaryItem) {
  using T = TcxDataSummaryItem;
  // Lambdas are used because GetFormat is overloaded, so a plain member pointer would not say
  // which one is meant.
  p.Property("Format", [](T* self) { return self->GetFormat(); }, [](T* self, AnsiString value) { self->SetFormat(value); });
  p.Property("Kind", &T::GetKind, &T::SetKind).Default(skNone);
  // The position is read as stored, not as the collection overrides it, and StoresPosition lets
  // the collection decide whether it is written.
  p.Property("Position", &T::GetStoredPosition, &T::SetPosition).Stored([](T* self) { return self->StoresPosition(); });
  p.Property("OnGetText", &T::GetOnGetText, &T::SetOnGetText);
}

ORV_PUBLISH(TcxDataSummaryItems) {
  using T = TcxDataSummaryItems;
  p.Property("OnSummary", &T::GetOnSummary, &T::SetOnSummary);
}

ORV_PUBLISH(TcxDataGroupSummaryItems) {
  using T = TcxDataGroupSummaryItems;
  // With these three defaults a group row reads "(a, b)"; FormatValues adds the space after the
  // comma.
  p.Property("BeginText", &T::GetBeginText, &T::SetBeginText).Default(AnsiString("("));
  p.Property("EndText", &T::GetEndText, &T::SetEndText).Default(AnsiString(")"));
  p.Property("Separator", &T::GetSeparator, &T::SetSeparator).Default(AnsiString(","));
}

// A linked object that is not a component reads as null here, although the link itself still
// exists.
ORV_PUBLISH(TcxDataSummaryGroupItemLink) {
  using T = TcxDataSummaryGroupItemLink;
  // The linked item is a component of the form (a grid column).
  p.Property(
      "ItemLink", [](T* self) { return dynamic_cast<TComponent*>(self->GetItemLink()); },
      [](T* self, TComponent* value) { self->SetItemLink(value); });
}

ORV_PUBLISH(TcxDataSummaryGroup) {
  using T = TcxDataSummaryGroup;
  // Read through GetLinks, so looking at the property creates the links collection if it is not
  // there yet.
  p.Property("Links", &T::GetLinks);
  p.Property("SummaryItems", &T::GetSummaryItems);
}

ORV_PUBLISH(TcxDataSummary) {
  using T = TcxDataSummary;
  // The three collections have no setter: the summary creates and frees them itself, and only
  // their contents can change.
  p.Property("DefaultGroupSummaryItems", &T::GetDefaultGroupSummaryItems);
  p.Property("FooterSummaryItems", &T::GetFooterSummaryItems);
  p.Property("SummaryGroups", &T::GetSummaryGroups);
  p.Property("Options", &T::GetOptions, &T::SetOptions).Default(TcxSummaryOptions{});
  p.Property("OnAfterSummary", &T::GetOnAfterSummary, &T::SetOnAfterSummary);
}
