/*
 * Implements a numeric editor with spin buttons: parsing text, stepping a number within bounds,
 * and laying out and painting the buttons. The properties decide the value type, the bounds and
 * the button count, and both the control and its view data ask them. A step runs from
 * IncrementValue through CalculateSpinValue to AddIncrement, then goes back as a new
 * FInternalValue and a new inner text. While the user types, text and number may differ:
 * FTypingInProgress is raised before the input is passed on, HandleInnerEditChange turns it into
 * FTextEdited, and GetValue then parses the text. The view data must calculate bounds, arrow size
 * and theme parts before the view info paints, because painting only reads them.
 */
#include "components/editors-more/cxSpinEdit.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "components/data/cxVariants.h"
#include "components/editors/cxEditConsts.h"
#include "components/editors/cxEditPaintUtils.h"
#include "components/editors/cxTextEditPublished.h"
#include "components/foundation/cxControls.h"
#include "components/foundation/cxGeometry.h"
#include "components/foundation/dxThemeManager.h"
#include "platform/controls/ControlProperties.h"
#include "platform/forms/Filer.h"
#include "platform/forms/Published.h"
#include "platform/runtime/Locale.h"
#include "platform/runtime/Math.h"
#include "platform/runtime/SysUtils.h"
#include "platform/windowing/User.h"

namespace {

// The lambda runs when this namespace-scope constant is initialized, so the properties class and
// its filter helper are registered without a call from elsewhere. The constant's value is not read
// in this file; the registration is its whole purpose.
const bool kSpinEditRegistered = [] {
  GetEditPropertiesRegistry()->AddClass(TcxSpinEditProperties::StaticClass(),
                                        GetLocalizedResourceString(&scxSEditRepositorySpinItem));
  FilterEditsController()->AddRegistration(TcxSpinEditProperties::StaticClass(),
                                          TcxFilterSpinEditHelper::StaticClass());
  return true;
}();

Boolean SpinIsNumeric(const Variant& v) { return IsNumericVariant(v); }

// Whether the spin buttons are the theme's: a native look with the theme's spin class open.
Boolean SpinNative(TcxCustomEditViewData* viewData) {
  return viewData->UsesNativeStyleFlag && GetThemeHandle(totSpin) != TdxTheme{};
}

// A 64-bit integer above 2^53 loses its last digits here: 9007199254740993 becomes
// 9007199254740992. Code that needs exact integers goes through SpinToInt64, which returns a
// varInt64 variant untouched.
Double SpinToDouble(const Variant& v) {
  if (VarType(v) == varInt64) return Double(v.AsInt64());
  return v.AsDouble();
}

Int64 SpinToInt64(const Variant& v) {
  if (VarType(v) == varInt64) return v.AsInt64();
  const Double d = SpinToDouble(v);
  // The upper test is strict because 2^63 itself no longer fits into an Int64. Written as a
  // negated range, the condition also catches NaN, for which both comparisons are false.
  // Everything outside gives the smallest integer, numbers that are too large included, so callers
  // with a large bound must test for it beforehand.
  if (!(d >= -9223372036854775808.0 && d < 9223372036854775808.0)) return std::numeric_limits<Int64>::min();
  return Int64(std::nearbyint(d));
}

// Whether a lies below b for the editor's value type. Integers compare as 64-bit integers: beyond
// 2^53 a double takes neighbouring integers for one number, and a number one past a bound would
// pass as inside it.
Boolean SpinIsLess(TcxCustomSpinEditProperties* properties, const Variant& a, const Variant& b) {
  if (properties->GetValueType() == vtInt) return SpinToInt64(a) < SpinToInt64(b);
  return SpinToDouble(a) < SpinToDouble(b);
}

// The OnGetValue handlers in the order they are asked: the editor's own properties', then, when
// the editor uses a repository item, the item's.
std::vector<TcxSpinEditGetValueEvent> SpinGetValueHandlers(TcxCustomSpinEdit* edit) {
  std::vector<TcxSpinEditGetValueEvent> handlers;
  auto* own = static_cast<TcxCustomSpinEditProperties*>(edit->GetProperties());
  if (own->GetOnGetValue()) handlers.push_back(own->GetOnGetValue());
  auto* effective = static_cast<TcxCustomSpinEditProperties*>(edit->GetEffectiveProperties());
  // Without a repository item both calls return the same object; the comparison with own keeps one
  // handler from being asked twice for the same text.
  if (edit->GetRepositoryItem() && effective != own && effective->GetOnGetValue())
    handlers.push_back(effective->GetOnGetValue());
  return handlers;
}

}  // namespace

// ==== Buttons and assigned values =============================================================

TPersistent* TcxSpinEditButtons::GetOwner() { return FOwner; }

void TcxSpinEditButtons::Assign(TPersistent* source) {
  auto* s = dynamic_cast<TcxSpinEditButtons*>(source);
  if (!s) {
    inherited::Assign(source);
    return;
  }
  // The object can exist without an owner, so each notice tests for one. The update bracket joins
  // the notices of the three setters, but SpinButtonCountChanged still adjusts the edit buttons at
  // once, inside the bracket.
  if (FOwner) FOwner->BeginUpdate();
  SetPosition(s->FPosition);
  SetShowFastButtons(s->FShowFastButtons);
  SetVisible(s->FVisible);
  if (FOwner) FOwner->EndUpdate();
}

void TcxSpinEditButtons::SetPosition(TcxSpinEditButtonsPosition value) {
  if (value == FPosition) return;
  FPosition = value;
  // Position moves the buttons but leaves their number alone, so a plain change notice is enough.
  // The two setters below can change the number and therefore go through SpinButtonCountChanged.
  if (FOwner) FOwner->Changed();
}

void TcxSpinEditButtons::SetShowFastButtons(Boolean value) {
  if (value == FShowFastButtons) return;
  FShowFastButtons = value;
  if (FOwner) FOwner->SpinButtonCountChanged();
}

void TcxSpinEditButtons::SetVisible(Boolean value) {
  if (value == FVisible) return;
  FVisible = value;
  if (FOwner) FOwner->SpinButtonCountChanged();
}

void TcxSpinEditPropertiesValues::Assign(TPersistent* source) {
  inherited::Assign(source);
  // Copies the flag directly, without the change notice that SetValueType would send. A source of
  // another class leaves the flag as it is.
  if (auto* s = dynamic_cast<TcxSpinEditPropertiesValues*>(source)) FValueType = s->FValueType;
}

void TcxSpinEditPropertiesValues::ResetToDefaults() {
  inherited::ResetToDefaults();
  FValueType = false;
}

void TcxSpinEditPropertiesValues::SetValueType(Boolean value) {
  if (value == FValueType) return;
  FValueType = value;
  Changed();
}

// ==== Properties ===============================================================================

TcxCustomSpinEditProperties::TcxCustomSpinEditProperties(TPersistent* owner)
    : TcxCustomMaskEditProperties(owner), FSpinButtons(new TcxSpinEditButtons(this)) {
  // Creates the two edit buttons that the default spin buttons need, so index 0 (decrement) and
  // index 1 (increment) exist before any notice has compared the counts.
  GetButtons()->Add();
  GetButtons()->Add();
}

TcxCustomSpinEditProperties::~TcxCustomSpinEditProperties() { orv::Free(FSpinButtons); }

TcxCustomEditViewDataClass TcxCustomSpinEditProperties::GetViewDataClass() { return TcxSpinEditViewData::StaticClass(); }
TcxCustomEditViewInfoClass TcxCustomSpinEditProperties::GetViewInfoClass() { return TcxSpinEditViewInfo::StaticClass(); }
TcxCustomEditClass TcxCustomSpinEditProperties::GetEditClass() { return TcxSpinEdit::StaticClass(); }

void TcxCustomSpinEditProperties::Assign(TPersistent* source) {
  auto* s = dynamic_cast<TcxCustomSpinEditProperties*>(source);
  if (!s) {
    inherited::Assign(source);
    return;
  }
  BeginUpdate();
  try {
    // The flag is cleared first, so a source without an assigned type leaves this object without
    // one too, and GetValueType falls back to the provider or to float. With an assigned source,
    // SetValueType cannot return early, because the flag is false, and so stores both the type and
    // the flag.
    GetSpinAssignedValues()->SetValueType(false);
    if (s->GetSpinAssignedValues()->GetValueType()) SetValueType(s->FValueType);
    inherited::Assign(source);
    FCanEdit = s->FCanEdit;
    SetCircular(s->FCircular);
    FExceptionOnInvalidInput = s->FExceptionOnInvalidInput;
    FIncrement = s->FIncrement;
    FLargeIncrement = s->FLargeIncrement;
    FSpinButtons->Assign(s->FSpinButtons);
    FUseCtrlIncrement = s->FUseCtrlIncrement;
    FOnGetValue = s->FOnGetValue;
  } catch (...) {
    // The update count must be balanced on this way out too; otherwise the object would stay in
    // its updating state and hold back later change notices.
    EndUpdate();
    throw;
  }
  EndUpdate();
}

void TcxCustomSpinEditProperties::DefineProperties(TFiler* filer) {
  inherited::DefineProperties(filer);
  // The last argument decides whether the entry is written: a step of 0 adds a boolean entry of
  // its own, any other step adds nothing.
  filer->DefineProperty("ZeroIncrement", TReaderProc(this, &TcxCustomSpinEditProperties::ReadZeroIncrement),
                        TWriterProc(this, &TcxCustomSpinEditProperties::WriteZeroIncrement), FIncrement == 0);
  filer->DefineProperty("ZeroLargeIncrement",
                        TReaderProc(this, &TcxCustomSpinEditProperties::ReadZeroLargeIncrement),
                        TWriterProc(this, &TcxCustomSpinEditProperties::WriteZeroLargeIncrement),
                        FLargeIncrement == 0);
}

// Whatever the value read, the step is zero.
void TcxCustomSpinEditProperties::ReadZeroIncrement(TReader* reader) {
  // The value is not used, but it has to be read to move the reader past it to the next entry.
  reader->ReadBoolean();
  SetIncrement(0);
}

void TcxCustomSpinEditProperties::WriteZeroIncrement(TWriter* writer) { writer->WriteBoolean(true); }

void TcxCustomSpinEditProperties::ReadZeroLargeIncrement(TReader* reader) {
  reader->ReadBoolean();
  SetLargeIncrement(0);
}

void TcxCustomSpinEditProperties::WriteZeroLargeIncrement(TWriter* writer) { writer->WriteBoolean(true); }

void TcxCustomSpinEditProperties::SyncButtonsWithSpinButtons() {
  // The flag turns a nested call into a no-op: adding or deleting an edit button may raise a
  // change that leads back here while the loops below are still running.
  if (!FSpinButtons || FSyncingButtons) return;
  // The edit buttons follow the spin buttons' count.
  orv::TFlagScope syncing(FSyncingButtons, true);
  WithoutNotice([this] {
    // The collection grows at its end and shrinks from its front. Going from four buttons to two
    // deletes index 0 twice, and the last two move up to become 0 and 1; hidden spin buttons give
    // a count of 0 and empty the collection. Roles follow the index, so it does not matter which
    // objects remain.
    const Integer count = GetSpinButtonCount();
    while (GetButtons()->GetCount() < count) GetButtons()->Add();
    while (GetButtons()->GetCount() > count) GetButtons()->Delete(0);
  });
}

void TcxCustomSpinEditProperties::SpinButtonCountChanged() {
  // While a form description is read, change notices wait until the end and never reach
  // NotifyChanged: the edit buttons follow here, so an editor read with fast or hidden spin
  // buttons has the buttons it describes.
  SyncButtonsWithSpinButtons();
  Changed();
}

void TcxCustomSpinEditProperties::NotifyChanged() {
  // The count is put right before the inherited notice goes out, so that listeners which lay out
  // the editor find the final set of buttons.
  SyncButtonsWithSpinButtons();
  inherited::NotifyChanged();
}

Integer TcxCustomSpinEditProperties::GetSpinButtonCount() {
  if (!FSpinButtons->GetVisible()) return 0;
  return FSpinButtons->GetShowFastButtons() ? 4 : 2;
}

void TcxCustomSpinEditProperties::SetCircular(Boolean value) {
  if (value == FCircular) return;
  FCircular = value;
  Changed();
}

// An assigned type wins; without one the default values provider decides between float and
// integer; without a provider the type is float. The answer can therefore change with the provider
// while FValueType stays the same, so other code should ask here and not read the field.
TcxSpinEditValueType TcxCustomSpinEditProperties::GetValueType() {
  if (GetSpinAssignedValues()->GetValueType()) return FValueType;
  if (IcxEditDefaultValuesProvider* provider = GetDefaultValuesProvider())
    return provider->IsFloatValue() ? vtFloat : vtInt;
  return vtFloat;
}

void TcxCustomSpinEditProperties::SetValueType(TcxSpinEditValueType value) {
  // Both conditions are needed. Setting vtFloat while FValueType already is vtFloat but not
  // assigned must still raise the flag, or a provider of integers would go on deciding the type.
  if (GetSpinAssignedValues()->GetValueType() && value == FValueType) return;
  FValueType = value;
  GetSpinAssignedValues()->SetValueType(true);
  Changed();
}

// AddIncrement and CalculateSpinValue read the result: 0 refuses a step past a bound, 1 stops on
// the bound, 2 wraps round to the other one. Circular takes precedence over clamping.
Integer TcxCustomSpinEditProperties::GetBoundsBehavior() {
  if (FCircular) return 2;
  return ClampsAtBounds() ? 1 : 0;
}

// The limits are doubles and meant for comparison. The upper integer literal has no exact double
// and becomes 2^63, one more than the largest Int64, so it must not be converted back to an
// integer.
Double TcxCustomSpinEditProperties::GetTypeLimit(Boolean lower) {
  if (GetValueType() == vtFloat) return lower ? -1.7E308 : 1.7E308;
  return lower ? -9223372036854775808.0 : 9223372036854775807.0;
}

Boolean TcxCustomSpinEditProperties::IsInTypeRange(Double number) {
  // NaN fails both comparisons and infinity fails one, so neither counts as a number in range.
  return number >= GetTypeLimit(true) && number <= GetTypeLimit(false);
}

Double TcxCustomSpinEditProperties::RoundToValueType(TcxSpinEditValueType type, Double number) {
  if (type == vtFloat) return number;
  if (!(number >= -9223372036854775808.0 && number < 9223372036854775808.0)) return -9223372036854775808.0;
  // In the default rounding mode halves go to the even neighbour: 2.5 becomes 2 and 3.5 becomes 4.
  return std::nearbyint(number);
}

Variant TcxCustomSpinEditProperties::ToValueTypeVariant(const Variant& value) {
  // Null, empty and text variants pass through unchanged, so callers that need a number have to
  // deal with them first.
  if (!SpinIsNumeric(value)) return value;
  const Double d = SpinToDouble(value);
  if (GetValueType() == vtFloat) return Variant(d);
  // An Int64 is returned as it stands instead of through d, which would change the last digits of
  // large numbers.
  if (VarType(value) == varInt64) return value;
  return Variant(Int64(RoundToValueType(vtInt, d)));
}

// Without a bound the type's own limit: an integer one as the exact 64-bit number, since the
// double nearest to the largest one lies outside the 64-bit range and would round to the smallest.
// For the same reason an integer bound at or beyond a limit of the 64-bit range is that limit:
// rounded, a maximum of the largest integer would become the smallest and bound every value.
Variant TcxCustomSpinEditProperties::GetSpinMaxValue() {
  if (GetValueType() == vtInt && (!IsValueBoundDefined(1) || GetMaxValue() >= GetTypeLimit(false)))
    return Variant(std::numeric_limits<Int64>::max());
  // Argument 1 asks for the upper bound and 0 for the lower one. A fractional bound is rounded for
  // an integer editor, so a maximum of 10.6 acts as 11.
  if (IsValueBoundDefined(1)) return ToValueTypeVariant(Variant(RoundToValueType(GetValueType(), GetMaxValue())));
  return Variant(GetTypeLimit(false));
}

Variant TcxCustomSpinEditProperties::GetSpinMinValue() {
  if (GetValueType() == vtInt && (!IsValueBoundDefined(0) || GetMinValue() <= GetTypeLimit(true)))
    return Variant(std::numeric_limits<Int64>::min());
  if (IsValueBoundDefined(0)) return ToValueTypeVariant(Variant(RoundToValueType(GetValueType(), GetMinValue())));
  return Variant(GetTypeLimit(true));
}

// The zero given for an empty value is not moved into the bounds. With a minimum of 5 the focused
// editor holds 0 for Null, and the first step up goes to 5, because CalculateSpinValue brings a
// value from below the range onto its minimum.
Variant TcxCustomSpinEditProperties::PrepareValue(const Variant& value) {
  if (VarIsNull(value) || VarIsEmpty(value) || (VarIsStr(value) && VarToStr(value).empty()))
    return ToValueTypeVariant(Variant(0));
  return ToValueTypeVariant(value);
}

// The kinds are the indexes of the spin buttons: 0 and 1 step down and up, 2 and 3 do so with the
// large step. The sign is part of the result, so callers add it and never subtract. Any other kind
// throws.
Double TcxCustomSpinEditProperties::GetIncrement(Integer kind) {
  switch (kind) {
    case 0: return -FIncrement;
    case 1: return FIncrement;
    case 2: return -FLargeIncrement;
    case 3: return FLargeIncrement;
    default: throw EdxException("TcxCustomSpinEditProperties.GetIncrement fails");
  }
}

// Writes value only when it returns true. An integer editor refuses \"2.5\" instead of rounding
// it, and a float editor also refuses a number that parses but lies outside the type's range. The
// text has to be trimmed by the caller.
Boolean TcxCustomSpinEditProperties::TextToNumber(const AnsiString& text, Variant& value) {
  if (GetValueType() == vtFloat) {
    double d = 0;
    if (!TryStrToFloat(text, d) || !IsInTypeRange(d)) return false;
    value = Variant(d);
    return true;
  }
  Int64 i = 0;
  if (!TryStrToInt64(text, i)) return false;
  value = Variant(i);
  return true;
}

// Returns a bound as a Double whatever the value type is, so the callers wrap the result in
// ToValueTypeVariant. In an integer editor with a minimum of 5, a 0 becomes 5.0 here and the Int64
// 5 after that.
Variant TcxCustomSpinEditProperties::LimitValue(const Variant& value) {
  if (!SpinIsNumeric(value)) return value;
  const Double d = SpinToDouble(value);
  if (IsValueBoundDefined(0) && d < GetMinValue()) return Variant(GetMinValue());
  if (IsValueBoundDefined(1) && d > GetMaxValue()) return Variant(GetMaxValue());
  return value;
}

Integer TcxCustomSpinEditProperties::GetValueExchangeMode(Boolean focused) {
  return (focused || GetTextAssignedValues()->GetDisplayFormat()) ? 0 : 1;
}

Boolean TcxCustomSpinEditProperties::AcceptsEditValueFocused(const Variant& value, Boolean focused) {
  if (VarIsNull(value) || VarIsEmpty(value)) return true;
  if (VarIsStr(value) || SpinIsNumeric(value)) {
    Variant number;
    AnsiString text = VarToStr(value);
    // Numbers are tested through their text. An Int64 gets its own conversion because as a double
    // it could turn into a neighbouring number before the test.
    if (VarType(value) == varInt64) text = IntToStr(value.AsInt64());
    else if (SpinIsNumeric(value)) text = FloatToStr(SpinToDouble(value));
    if (VarIsStr(value) && text.empty()) return true;
    // A number the value type cannot hold (2.5 for an integer editor) is refused like a text.
    return TextToNumber(Trim(text), number);
  }
  return VarType(value) == varDate;
}

Boolean TcxCustomSpinEditProperties::IsDisplayValueValid(Variant& displayValue, Boolean focused) {
  if (!inherited::IsDisplayValueValid(displayValue, focused)) return false;
  if (!ChecksNumericText()) return true;
  const AnsiString text = Trim(VarToStr(displayValue));
  if (text.empty()) return true;
  Variant number;
  if (!TextToNumber(text, number)) return false;
  const Double d = SpinToDouble(number);
  // A number outside the bounds still counts as valid here; only its text is replaced by the plain
  // form of the number. Moving it to a bound or refusing it is the work of CheckDisplayValue.
  if (d < SpinToDouble(GetSpinMinValue()) || d > SpinToDouble(GetSpinMaxValue()))
    displayValue = Variant(VarToStr(number));
  return true;
}

void TcxCustomSpinEditProperties::GetDefaultDisplayValue(Variant& value) {
  EditValueToDisplayValue(ToValueTypeVariant(LimitValue(Variant(0))), value, true);
}

void TcxCustomSpinEditProperties::CheckDisplayValue(Variant& displayValue, AnsiString& errorText,
                                                    TcxCustomEdit* editor, Boolean& error) {
  auto* spin = dynamic_cast<TcxCustomSpinEdit*>(editor);
  Variant v;
  // Typed text is parsed with the help of the OnGetValue handlers. Text the user did not type is
  // not parsed at all: the editor's number is taken, so digits that a display format hides are not
  // lost. Without a spin editor only the plain conversion is available.
  if (spin && spin->GetTextEdited())
    error = !spin->TextToValue(displayValue, false, errorText, v);
  else if (spin)
    v = spin->GetInternalValue();
  else
    error = !TextToNumber(Trim(VarToStr(displayValue)), v);
  if (!error) {
    if (VarIsNull(v) || VarIsEmpty(v)) v = ToValueTypeVariant(LimitValue(Variant(0)));
    const Variant min = GetSpinMinValue();
    const Variant max = GetSpinMaxValue();
    const Boolean below = SpinIsLess(this, v, min);
    const Boolean above = SpinIsLess(this, max, v);
    // With a maximum of 100, an entry of 150 becomes 100 when ExceptionOnInvalidInput is off, and
    // an error with the out-of-bounds text when it is on.
    if (!FExceptionOnInvalidInput) {
      if (below)
        v = min;
      else if (above)
        v = max;
    } else if (below || above) {
      error = true;
      errorText = GetLocalizedResourceString(&cxSEditValueOutOfBounds);
    }
    // The text is built anew from the number, so clamping and rounding show up in it, and an entry
    // the handlers translated is replaced by its number.
    Variant shown;
    EditValueToDisplayValue(ToValueTypeVariant(v), shown, true);
    displayValue = shown;
  }
  // The validation handlers run last and also after an error, with the error state and its text
  // passed on to them.
  Boolean changed = false;
  RunValidateHandlers(displayValue, errorText, changed, editor, error);
}

// ==== View data and view info ==================================================================

void TcxSpinEditViewData::CalculateButtonsViewInfo(TcxCanvas* canvas, const TRect& bounds, Boolean isMouseEvent,
                                                   TcxCustomEditViewInfo* viewInfo, TShiftState shift,
                                                   Integer button, const TPoint& mousePos) {
  auto* info = static_cast<TcxSpinEditViewInfo*>(viewInfo);
  // Stored before the inherited call because CalculateButtonViewInfo and CalculateButtonBounds
  // read the position from the view info, not from the properties.
  info->ButtonsPosition = static_cast<TcxCustomSpinEditProperties*>(Properties)->GetSpinButtons()->GetPosition();
  inherited::CalculateButtonsViewInfo(canvas, bounds, isMouseEvent, viewInfo, shift, button, mousePos);
}

void TcxSpinEditViewData::CalculateButtonViewInfo(TcxCanvas* canvas, TcxCustomEditViewInfo* viewInfo, TRect& rect,
                                                  Integer index) {
  inherited::CalculateButtonViewInfo(canvas, viewInfo, rect, index);
  TcxEditButtonViewInfo* b = viewInfo->GetButton(index);
  const TcxSpinEditButtonsPosition position = static_cast<TcxSpinEditViewInfo*>(viewInfo)->ButtonsPosition;
  // Decrement and fast decrement lie left of the text with sbpHorzLeftRight.
  b->LeftAlignment = position == sbpHorzLeftRight && (b->ButtonIndex == 0 || b->ButtonIndex == 2);
  // The theme's spin parts: down and up in a column, left and right side by side.
  b->NativePart = 0;
  if (SpinNative(this)) {
    switch (b->ButtonIndex) {
      case 0: b->NativePart = position == sbpVert ? 2 : 4; break;
      case 1: b->NativePart = position == sbpVert ? 1 : 3; break;
      // Fast buttons lie beside the others even with sbpVert, so they use the sideways parts in
      // all arrangements.
      case 2: b->NativePart = 4; break;
      case 3: b->NativePart = 3; break;
      default: break;
    }
  }
}

void TcxSpinEditViewData::CalculateViewInfo(TcxCanvas* canvas, const TRect& bounds, Boolean isMouseEvent,
                                            TcxCustomEditViewInfo* viewInfo, TShiftState shift, Integer button,
                                            const TPoint& mousePos) {
  // The inherited pass comes first because the loop below reads the State and NativePart it leaves
  // in each button.
  inherited::CalculateViewInfo(canvas, bounds, isMouseEvent, viewInfo, shift, button, mousePos);
  const TdxTheme theme = GetThemeHandle(totSpin);
  static constexpr Integer kStates[] = {4, 1, 3, 2};  // disabled, normal, pressed, hot
  for (Integer i = 0; i < viewInfo->GetButtonCount(); ++i) {
    TcxEditButtonViewInfo* b = viewInfo->GetButton(i);
    // Part 0 marks a button the theme does not draw, and its state is reset so that nothing from
    // an earlier theme remains.
    if (b->NativePart == 0 || !theme) {
      b->NativeState = 0;
      continue;
    }
    b->NativeState = kStates[b->State];
    b->NativeBackgroundPartial = IsThemeBackgroundPartiallyTransparent(theme, b->NativePart, b->NativeState) != 0;
  }
}

// Places all spin buttons in a single turn, working inwards from the edges of rect. Each placed
// button is cut off rect, so what remains afterwards is the room for the text. Counts other than
// two and four have no spin arrangement and are left to the inherited layout.
void TcxSpinEditViewData::CalculateButtonBounds(TcxCanvas* canvas, TcxCustomEditViewInfo* viewInfo, TRect& rect,
                                                Integer index) {
  const Integer count = viewInfo->GetButtonCount();
  if (count != 2 && count != 4) {
    inherited::CalculateButtonBounds(canvas, viewInfo, rect, index);
    return;
  }
  // Placement runs from the last button to the first: the last one's turn places them all.
  if (index != count - 1) return;
  auto* info = static_cast<TcxSpinEditViewInfo*>(viewInfo);
  const TcxSpinEditButtonsPosition position = info->ButtonsPosition;
  const Boolean fast = count == 4;
  TcxEditButtonViewInfo* buttons[4] = {};
  for (Integer i = 0; i < count; ++i) buttons[i] = viewInfo->GetButton(i);
  // C: the standard button width; the arrow fits a box C + 2 wide and half the content high;
  // W: a horizontal button, four arrows wide; F: a fast button, half as wide again.
  const Integer c = GetEditButtonWidth(canvas, buttons[count - 1]);
  info->ArrowSize = CalculateArrowSize(TSize{c + 2, rect.Height() / 2 + 2}, cxEditArrowUp).cy;
  // An arrow size of 4 gives a button 13 wide and, as MulDiv rounds 19.5 up, a fast button 20
  // wide. An arrow size of 0 would give -3, hence the lower limit.
  Integer w = std::max(0, 4 * info->ArrowSize - 3);
  Integer f = MulDiv(w, 3, 2);
  if (viewInfo->Painter) {
    // A skin's buttons are as high as it says: half of that plus the arrow, fast ones half as
    // wide again with the odd pixel of the skin's height.
    const Integer skinHeight = viewInfo->Painter->EditButtonExtent().cy;
    // With a skin height of 17 and an arrow of 4, a button is 8 + 4 = 12 wide and a fast one 18 +
    // 1 = 19.
    w = skinHeight / 2 + info->ArrowSize;
    f = 3 * w / 2 + (skinHeight & 1);
  }
  auto place = [&](Integer i, Integer width, Boolean left) {
    // The width is limited to what is left of rect. In a narrow editor the buttons placed last
    // shrink, down to nothing, and never overlap those already placed.
    width = std::max(0, std::min(width, rect.Width()));
    TcxEditButtonViewInfo* b = buttons[i];
    if (left) {
      b->Bounds = TRect{rect.Left, rect.Top, rect.Left + width, rect.Bottom};
      rect.Left += width;
    } else {
      b->Bounds = TRect{rect.Right - width, rect.Top, rect.Right, rect.Bottom};
      rect.Right -= width;
    }
  };
  // Themed buttons keep a line of the background between them (D) and, under desktop
  // composition, a pixel above the editor's bottom (E).
  const Boolean delimited = SpinNative(this) && !viewInfo->HasCustomDrawnButton(0);
  const Integer d = delimited ? 1 : 0;
  const Integer e = delimited && IsDesktopCompositionEnabled() ? 1 : 0;
  auto shorten = [&](Integer i) { buttons[i]->Bounds.Bottom -= e; };
  // The order of the calls is the order on screen, from the edges inwards. With four buttons,
  // sbpHorzRight reads 2, 0, 1, 3 from left to right after the text, sbpHorzLeftRight puts 2 and 0
  // before the text and 1 and 3 after it, and sbpVert has the column between 2 and 3.
  if (fast) {
    place(3, f, false);
    shorten(3);
  }
  if (position == sbpVert) {
    // Increment above decrement in one column.
    const Integer width = std::max(0, std::min(c, rect.Width()));
    const TRect column{rect.Right - width, rect.Top, rect.Right, rect.Bottom};
    // A column 17 high with a line between the buttons gives 8 to each and 1 to the line. Without
    // the line the increment button gets 8 and the decrement button the odd pixel, 9.
    buttons[1]->Bounds = TRect{column.Left, column.Top, column.Right, column.Top + (column.Height() - d) / 2};
    buttons[0]->Bounds = TRect{column.Left, buttons[1]->Bounds.Bottom + d, column.Right, column.Bottom};
    rect.Right -= width;
  } else {
    place(1, w, false);
    shorten(1);
    // Leaves the column of background in which StretchButtons puts the delimiter line for
    // sbpHorzRight.
    rect.Right -= d;
  }
  if (position == sbpHorzLeftRight) {
    if (fast) {
      place(2, f, true);
      shorten(2);
    }
    place(0, w, true);
    shorten(0);
  } else {
    if (position == sbpHorzRight) place(0, w, false);
    if (fast) {
      place(2, f, false);
      shorten(2);
    }
  }
  for (Integer i = 0; i < count; ++i) buttons[i]->VisibleBounds = buttons[i]->Bounds;
  // The group edges: left of the text the decrement buttons, right of it the others.
  for (Integer i = 0; i < count; ++i) {
    const Boolean left = position == sbpHorzLeftRight && (i == 0 || i == 2);
    Integer& first = left ? LeftButtonsFirstIndex : RightButtonsFirstIndex;
    Integer& last = left ? LeftButtonsLastIndex : RightButtonsLastIndex;
    // The first index is kept once it is set, so both first indexes must be negative when a new
    // layout starts; the last index simply follows the loop.
    if (first < 0) first = i;
    last = i;
  }
}

Boolean TcxSpinEditViewData::IsButtonWidthFixed(Integer index) {
  return static_cast<TcxCustomSpinEditProperties*>(Properties)->GetSpinButtons()->GetPosition() == sbpVert;
}

void TcxSpinEditViewData::StretchButtons(TcxCustomEditViewInfo* viewInfo, Integer totalWidth, Integer extraWidth) {
  inherited::StretchButtons(viewInfo, totalWidth, extraWidth);
  const Integer count = viewInfo->GetButtonCount();
  // The two buttons of a column share one width. The inherited pass treats buttons one by one, so
  // the decrement button takes its sides from the increment button again.
  if (count >= 2 && static_cast<TcxSpinEditViewInfo*>(viewInfo)->ButtonsPosition == sbpVert) {
    TcxEditButtonViewInfo* up = viewInfo->GetButton(1);
    TcxEditButtonViewInfo* down = viewInfo->GetButton(0);
    down->Bounds.Left = up->Bounds.Left;
    down->Bounds.Right = up->Bounds.Right;
  }
  for (Integer i = 0; i < count; ++i) {
    TcxEditButtonViewInfo* b = viewInfo->GetButton(i);
    if (!IntersectRects(b->VisibleBounds, b->Bounds, viewInfo->Bounds)) b->VisibleBounds = TRect{};
  }
  auto* info = static_cast<TcxSpinEditViewInfo*>(viewInfo);
  // The points are reset first, so an arrangement without a line does not keep one from an earlier
  // layout.
  info->DelimiterLine[0] = info->DelimiterLine[1] = TPoint{};
  if (count < 2 || !SpinNative(this)) return;
  const TRect down = viewInfo->GetButton(0)->Bounds;
  const TRect up = viewInfo->GetButton(1)->Bounds;
  // Calculated here and not with the bounds because stretching can still move the buttons. With
  // sbpHorzLeftRight the text lies between the two buttons and there is no line.
  if (info->ButtonsPosition == sbpHorzRight) {
    info->DelimiterLine[0] = TPoint{down.Right, down.Top};
    info->DelimiterLine[1] = TPoint{down.Right, down.Bottom - 1};
  } else if (info->ButtonsPosition == sbpVert) {
    info->DelimiterLine[0] = TPoint{up.Left, up.Bottom};
    info->DelimiterLine[1] = TPoint{up.Right - 1, up.Bottom};
  }
}

void TcxSpinEditViewInfo::Assign(TObject* source) {
  inherited::Assign(source);
  if (auto* s = dynamic_cast<TcxSpinEditViewInfo*>(source)) {
    ArrowSize = s->ArrowSize;
    ButtonsPosition = s->ButtonsPosition;
    DelimiterLine[0] = s->DelimiterLine[0];
    DelimiterLine[1] = s->DelimiterLine[1];
  }
}

void TcxSpinEditViewInfo::DoPaint(TcxCanvas* canvas) {
  inherited::DoPaint(canvas);
  // Repeats the conditions under which StretchButtons made a line: themed buttons that lie next to
  // each other. The saved device context around the drawing undoes the clip to BorderRect.
  if (GetButtonCount() == 0 || GetButton(0)->NativePart == 0 || ButtonsPosition == sbpHorzLeftRight ||
      HasCustomDrawnButton(0))
    return;
  canvas->SaveDC();
  canvas->IntersectClip(BorderRect);
  canvas->GetPen()->SetColor(BackgroundColor);
  canvas->GetPen()->SetWidth(1);
  canvas->MoveToPoint(DelimiterLine[0].X, DelimiterLine[0].Y);
  canvas->LineToPoint(DelimiterLine[1].X, DelimiterLine[1].Y);
  canvas->RestoreDC();
}

void TcxSpinEditViewInfo::DrawNativeButtonBackground(TcxCanvas* canvas, TcxEditButtonViewInfo* button,
                                                     const TRect& rect) {
  if (const TdxTheme theme = GetThemeHandle(totSpin))
    DrawThemeBackground(theme, canvas->GetDCHandle(), button->NativePart, button->NativeState, rect, nullptr);
}

void TcxSpinEditViewInfo::DrawButtonBorderNative(TcxCanvas* canvas, TcxEditButtonViewInfo* button,
                                                 TRect& backgroundRect, TRect& contentRect) {
  backgroundRect = button->Bounds;
  // The theme's spin part contains the arrow, so an empty content rectangle leaves nothing further
  // to draw. A custom drawn button gets its whole area for its own content.
  contentRect = HasCustomDrawnButton(button->ButtonIndex) ? button->Bounds : TRect{};
}

namespace {

// Which sides of a hot-flat spin button are lines (the others take the face colour): 0 left, top
// and bottom; 2 and 4 top, right and bottom; 5 right and bottom; 7 left, right and bottom; 1, 3
// and 6 all four.
Integer SpinHotFlatSideCode(TcxSpinEditButtonsPosition position, Integer count, Integer index) {
  // Rows follow the order of TcxSpinEditButtonsPosition and columns the button index, so a new
  // position needs a new row. In a column of two, the increment button has code 6 with all four
  // lines; the decrement button under it has code 7 without a top line, so the shared edge is not
  // drawn twice.
  static constexpr Integer kTwo[3][2] = {{1, 3}, {3, 2}, {7, 6}};
  static constexpr Integer kFour[3][4] = {{1, 3, 0, 2}, {2, 2, 3, 2}, {5, 4, 3, 2}};
  if (index < 0 || index >= count) return 1;
  return count == 4 ? kFour[position][index] : kTwo[position][index];
}

// The sides an ultra-flat spin button draws when hot or pressed, so that neighbours share lines.
Integer SpinUltraFlatArrangementCode(TcxSpinEditButtonsPosition position, Integer count, Integer index) {
  // The codes are decoded in DrawButtonBorderUltraFlat: 0 right; 1 left and right; 2 left; 3 left,
  // right and bottom; 4 left, top and right; 5 bottom and left; 6 top and left. In a column of
  // two, the increment button gets 5 and the decrement button 6, so each draws its inner edge when
  // it is hot or pressed and leaves the outer edge to the editor's border.
  switch (index) {
    case 0:
      if (position == sbpVert) return count == 4 ? 4 : 6;
      return count == 2 && position == sbpHorzLeftRight ? 0 : 1;
    case 1:
      if (count == 4) return position == sbpVert ? 3 : 1;
      return position == sbpVert ? 5 : 2;
    case 2: return position == sbpHorzLeftRight ? 0 : 1;
    default: return 2;
  }
}

}  // namespace

void TcxSpinEditViewInfo::DrawButtonBorderHotFlat(TcxCanvas* canvas, TcxEditButtonViewInfo* button, TRect& rect,
                                                  TColor& faceColor, TColor& textColor) {
  const Integer count = GetButtonCount();
  if (count != 2 && count != 4) {
    inherited::DrawButtonBorderHotFlat(canvas, button, rect, faceColor, textColor);
    return;
  }
  const Boolean pressed = button->State == ebsPressed;
  const Boolean hot = button->State == ebsSelected;
  faceColor = GetHotFlatButtonFaceColor(button);
  // Only a hot button that is transparent and not pressed gets the shadow colour; other hot or
  // pressed buttons use the highlight colour.
  textColor = !(pressed || hot) ? clBtnText : (button->Transparent && hot ? clBtnShadow : clBtnHighlight);
  Integer lines = cxEditSidesAll;
  switch (SpinHotFlatSideCode(ButtonsPosition, count, button->ButtonIndex)) {
    case 0: lines = cxEditSideLeft | cxEditSideTop | cxEditSideBottom; break;
    case 2:
    case 4: lines = cxEditSideTop | cxEditSideRight | cxEditSideBottom; break;
    case 5: lines = cxEditSideRight | cxEditSideBottom; break;
    case 7: lines = cxEditSideLeft | cxEditSideRight | cxEditSideBottom; break;
    default: break;
  }
  DrawRectSidesAndShrink(canvas, rect, lines, clBtnShadow);
  // The second call takes the sides the first left out, so rect loses all four sides whichever
  // code applied, and the content area has the same size for every button.
  DrawRectSidesAndShrink(canvas, rect, cxEditSidesAll & ~lines, faceColor);
}

void TcxSpinEditViewInfo::DrawButtonBorderUltraFlat(TcxCanvas* canvas, TcxEditButtonViewInfo* button,
                                                    TRect& backgroundRect, TRect& contentRect, TColor& faceColor,
                                                    TColor& textColor) {
  const Integer count = GetButtonCount();
  const TcxEditButtonState state = button->State;
  // What remains unframed is a hot or pressed button of a standalone editor with a border style
  // other than ebsNone, or of an in-place one whose paint options include
  // cxEditPaintOptionNoExternalBorder.
  const Boolean framed = state == ebsDisabled || state == ebsNormal ||
                         (!InplaceView && EditBorderStyle == ebsNone) ||
                         (InplaceView && (PaintOptionsSet & cxEditPaintOptionNoExternalBorder) == 0);
  // Framed buttons, and buttons of no spin arrangement, are drawn as every editor's.
  inherited::DrawButtonBorderUltraFlat(canvas, button, backgroundRect, contentRect, faceColor, textColor);
  if (framed || (count != 2 && count != 4)) return;
  // The inherited drawing chose its own sides: the face is laid again and the arrangement's sides
  // drawn on it.
  const TColor line = GetHotBorderColor(button->Style == btsOffice11);
  TRect r = button->Bounds;
  FillRectWithColor(canvas, r, faceColor);
  // A button that starts at the editor's left border leaves out its own left line in codes 1, 5
  // and 6, because the border already runs there. This happens when the editor is too narrow to
  // show any text before the buttons, for instance.
  const Boolean atLeftBorder = button->Bounds.Left == BorderRect.Left;
  Integer sides = 0;
  switch (SpinUltraFlatArrangementCode(ButtonsPosition, count, button->ButtonIndex)) {
    case 0: sides = cxEditSideRight; break;
    case 1: sides = atLeftBorder ? cxEditSideRight : cxEditSideLeft | cxEditSideRight; break;
    case 2: sides = cxEditSideLeft; break;
    case 3: sides = cxEditSideLeft | cxEditSideRight | cxEditSideBottom; break;
    case 4: sides = cxEditSideLeft | cxEditSideTop | cxEditSideRight; break;
    case 5: sides = cxEditSideBottom | (atLeftBorder ? 0 : cxEditSideLeft); break;
    default: sides = cxEditSideTop | (atLeftBorder ? 0 : cxEditSideLeft); break;
  }
  DrawRectSidesAndShrink(canvas, r, sides, line);
  backgroundRect = r;
  contentRect = GetInflatedRect(r, -1, -1);
}

TRect TcxSpinEditViewInfo::GetPartRect(Integer index) { return index == -2 ? TRect{} : BorderRect; }

void TcxSpinEditViewInfo::DrawButtonContent(TcxCanvas* canvas, TcxEditButtonViewInfo* button, Boolean pressedOffset,
                                            TColor faceColor, TColor textColor, const TRect& rect) {
  Integer direction;
  const Boolean vertical = ButtonsPosition == sbpVert;
  switch (button->ButtonIndex) {
    case 0: direction = vertical ? cxEditArrowDown : cxEditArrowLeft; break;
    case 1: direction = vertical ? cxEditArrowUp : cxEditArrowRight; break;
    case 2: direction = cxEditArrowLeft; break;
    default: direction = cxEditArrowRight; break;
  }
  // Every arrow is drawn at the size the button widths were made for; a view info laid out
  // without it (no metrics yet) falls back to a third of the button.
  if (Painter) {
    // A skin draws its own spin buttons, told the direction (up 4, down 5, left 6, right 7).
    static constexpr TcxButtonState kStates[] = {cxbsDisabled, cxbsNormal, cxbsPressed, cxbsHot};
    const Integer code = direction == cxEditArrowUp     ? 4
                         : direction == cxEditArrowDown ? 5
                         : direction == cxEditArrowLeft ? 6
                                                        : 7;
    Painter->DrawEditButton(canvas, button->Bounds, code, kStates[button->State]);
    return;
  }
  const Integer size = ArrowSize > 0 ? ArrowSize : std::max(2, std::min(rect.Width(), rect.Height()) / 3);
  const Boolean fast = button->ButtonIndex >= 2;
  if (button->State == ebsDisabled) {
    // Embossed: a highlight one pixel right and down under the shadow-coloured arrow.
    DrawEditArrow(canvas, size, GetOffsetRect(rect, 1, 1), direction, fast, false, clBtnHighlight);
    DrawEditArrow(canvas, size, rect, direction, fast, false, clBtnShadow);
    return;
  }
  // The arrow is shifted only when the caller asks for it and the button really is pressed.
  DrawEditArrow(canvas, size, rect, direction, fast, pressedOffset && button->State == ebsPressed, textColor);
}

// ==== The control ==============================================================================

TcxCustomEditPropertiesClass TcxCustomSpinEdit::GetPropertiesClass() {
  return TcxCustomSpinEditProperties::StaticClass();
}
TcxCustomEditPropertiesClass TcxSpinEdit::GetPropertiesClass() { return TcxSpinEditProperties::StaticClass(); }

void TcxCustomSpinEdit::Initialize() {
  inherited::Initialize();
  // Zero is stored in the type the editor works with, a Double or an Int64, so later comparisons
  // start from the right type. The number is set before the edit value, as a change of that value
  // can already ask for it.
  FInternalValue = SpinProperties()->ToValueTypeVariant(Variant(0));
  ChangeEditValue(FInternalValue);
  FKeyPressedButton = 0;
}

void TcxCustomSpinEdit::GetDisplayValue(Variant& value) {
  AnsiString ignored;
  // Never raises for a text that is no number: TextToValue then hands back FInternalValue, the
  // last number the editor knew.
  TextToValue(Variant(GetText()), false, ignored, value);
}

void TcxCustomSpinEdit::BeforeDestruction() {
  // The timer calls back into this control, so it goes first; no tick can then arrive while the
  // rest is being taken apart.
  FreeAndNil(FRepeatTimer);
  inherited::BeforeDestruction();
}

TcxCustomEditViewData* TcxCustomSpinEdit::CreateViewData() {
  TcxCustomEditViewData* viewData = inherited::CreateViewData();
  // The held key travels with each new view data: 0 for none, otherwise the kind of step plus one.
  // The view data may be of another class, hence the checked cast.
  if (auto* spin = dynamic_cast<TcxSpinEditViewData*>(viewData)) spin->KeyPressedButton = FKeyPressedButton;
  return viewData;
}

Double TcxCustomSpinEdit::GetIncrement(Integer kind) {
  const Double step = SpinProperties()->GetIncrement(kind);
  // An integer editor rounds the step itself, not the sum: 2.6 steps by 3, while 0.4 becomes 0 and
  // does not move the value.
  return SpinProperties()->GetValueType() == vtInt ? std::nearbyint(step) : step;
}

// Tries, in this order, the empty text, the plain number and the OnGetValue handlers. An empty
// text succeeds with Null, or with zero moved into the bounds when the provider requires a
// default. When nothing understands the text, value falls back to FInternalValue and the result is
// false, or an EcxEditError is thrown if both raise and ExceptionOnInvalidInput are set.
Boolean TcxCustomSpinEdit::TextToValue(const Variant& displayValue, Boolean raise, AnsiString& errorText,
                                       Variant& value) {
  TcxCustomSpinEditProperties* p = SpinProperties();
  const AnsiString text = Trim(VarToStr(displayValue));
  if (text.empty()) {
    IcxEditDefaultValuesProvider* provider = p->GetDefaultValuesProvider();
    value = (provider && provider->DefaultRequired()) ? p->ToValueTypeVariant(p->LimitValue(Variant(0))) : Null();
    return true;
  }
  if (p->TextToNumber(text, value)) {
    value = p->ToValueTypeVariant(value);
    return true;
  }
  // Starts as true, so a handler accepts a text only by clearing it. All handlers run with the
  // same variables: a later one sees what an earlier one stored and can overrule it.
  Boolean error = true;
  const std::vector<TcxSpinEditGetValueEvent> handlers = SpinGetValueHandlers(this);
  if (!handlers.empty()) {
    try {
      for (const TcxSpinEditGetValueEvent& handler : handlers) handler(this, text, value, errorText, error);
    } catch (const Exception& e) {
      if (raise) throw;
      errorText = e.GetMessage();
      // Leaves before the fallback below, so value is then whatever the handlers had put there
      // when one of them threw.
      return false;
    }
  }
  if (!error) {
    value = p->ToValueTypeVariant(value);
    return true;
  }
  if (errorText.empty()) errorText = GetLocalizedResourceString(&cxSSpinEditInvalidNumericValue);
  // With ExceptionOnInvalidInput off the caller learns of the failure from the result alone; the
  // message is emptied, one set by a handler included.
  if (!p->GetExceptionOnInvalidInput()) errorText.clear();
  if (raise && p->GetExceptionOnInvalidInput()) throw EcxEditError(errorText);
  value = FInternalValue;
  return false;
}

void TcxCustomSpinEdit::DisplayValueToEditValue(const Variant& displayValue, Variant& editValue, Boolean focused) {
  AnsiString ignored;
  TextToValue(displayValue, true, ignored, editValue);
}

Variant TcxCustomSpinEdit::GetValue() {
  TcxCustomSpinEditProperties* p = SpinProperties();
  Variant v;
  // While the editor has the focus, its working state counts: the text if the user edited it,
  // otherwise FInternalValue. Without the focus the stored edit value counts, and a text in it is
  // converted. Parsing edited text may throw here when ExceptionOnInvalidInput is set.
  if (Focused()) {
    if (FTextEdited) {
      AnsiString ignored;
      TextToValue(Variant(GetText()), true, ignored, v);
    } else {
      v = FInternalValue;
    }
  } else {
    const Variant edit = GetEditValueProperty();
    if (SpinIsNumeric(edit))
      v = edit;
    else if (VarIsStr(edit) && !VarToStr(edit).empty())
      p->TextToNumber(Trim(VarToStr(edit)), v);
  }
  // Null, for example from a text the user emptied, counts as zero moved into the bounds, so
  // callers can always calculate with the result.
  if (!SpinIsNumeric(v)) v = p->LimitValue(Variant(0));
  return p->ToValueTypeVariant(v);
}

void TcxCustomSpinEdit::SetValue(const Variant& value) {
  // Values that are no numbers, and numbers the value type cannot hold, are ignored without an
  // error. Bounds are not tested here; ClampValueToBounds does that for its own calls.
  if (!SpinIsNumeric(value)) return;
  if (!SpinProperties()->AcceptsEditValue(value)) return;
  ChangeEditValue(SpinProperties()->ToValueTypeVariant(value));
}

AnsiString TcxCustomSpinEdit::ValueToDisplayText(const Variant& value) {
  Variant display;
  SpinProperties()->EditValueToDisplayValue(value, display, IsFocusedForDisplay());
  return VarToStr(display);
}

namespace {

// The spin arithmetic of an integer editor, in 64-bit integers: a double holds only 53 bits, so
// large values would step by the wrong amount and a step next to a type limit would wrap.

// Bound - value; a difference beyond the 64-bit range is the type's limit on that side.
Int64 SpinDistanceToBound(Int64 value, Int64 bound) {
  Int64 distance = 0;
  // The built-in returns true on overflow. From -10 to the largest Int64 the true distance is 10
  // too large, so the largest Int64 stands in for it.
  if (__builtin_sub_overflow(bound, value, &distance))
    return bound < value ? std::numeric_limits<Int64>::min() : std::numeric_limits<Int64>::max();
  return distance;
}

Int64 SpinSaturatedAdd(Int64 a, Int64 b) {
  Int64 sum = 0;
  // A sum can only overflow when both numbers have the same sign, so the sign of b tells which
  // limit was passed.
  if (__builtin_add_overflow(a, b, &sum)) return b < 0 ? std::numeric_limits<Int64>::min() : std::numeric_limits<Int64>::max();
  return sum;
}

}  // namespace

// Adds a step to a value that already lies within the bounds; CalculateSpinValue handles values
// outside them. ok becomes false only when the step is refused, and the value then comes back
// unchanged. The bounds behaviour is consulted only when the step does not fit.
Variant TcxCustomSpinEdit::AddIncrement(const Variant& value, Double increment, Boolean& ok) {
  TcxCustomSpinEditProperties* p = SpinProperties();
  if (p->GetValueType() == vtInt) {
    const Int64 v = SpinToInt64(value);
    // A step beyond the 64-bit range keeps its direction.
    const Int64 i = std::isnan(increment)                   ? 0
                    : increment >= 9223372036854775808.0    ? std::numeric_limits<Int64>::max()
                    : increment < -9223372036854775808.0 ? std::numeric_limits<Int64>::min()
                                                          : Int64(std::nearbyint(increment));
    const Int64 min = SpinToInt64(p->GetSpinMinValue());
    const Int64 max = SpinToInt64(p->GetSpinMaxValue());
    const Int64 low = SpinDistanceToBound(v, min);
    const Int64 high = SpinDistanceToBound(v, max);
    ok = true;
    // The step is compared with the distances to the bounds instead of testing the sum, so v + i
    // is calculated only when it is known to fit into 64 bits.
    if (i >= low && i <= high) return Variant(v + i);
    switch (p->GetBoundsBehavior()) {
      case 0: ok = false; return value;
      case 1: return Variant(i < low ? min : max);
      // One step past a bound lands on the other bound; a step that would carry past the other
      // bound as well (larger than the range) ends on it.
      default: {
        // With bounds 0 and 10, a step of 3 from 9 has high = 1 and gives 0 + (3 - 1 - 1) = 1,
        // counting 10, 0, 1. A step of -3 from 1 has low = -1 and gives 10 + (-3 + 1 + 1) = 9,
        // counting 0, 10, 9.
        const Int64 wrapped = i < low ? SpinSaturatedAdd(max, i - low + 1) : SpinSaturatedAdd(min, i - 1 - high);
        // With bounds 0 and 2, a step of 10 from 0 would wrap to 7, which is past the maximum, so
        // the result is the minimum, 0.
        if (wrapped < min || wrapped > max) return Variant(i < low ? max : min);
        return Variant(wrapped);
      }
    }
  }
  const Double v = SpinToDouble(value);
  const Double min = SpinToDouble(p->GetSpinMinValue());
  const Double max = SpinToDouble(p->GetSpinMaxValue());
  const Double low = min - v;
  const Double high = max - v;
  ok = true;
  if (increment >= low && increment <= high) return Variant(v + increment);
  switch (p->GetBoundsBehavior()) {
    case 0: ok = false; return value;
    case 1: return increment < low ? p->GetSpinMinValue() : p->GetSpinMaxValue();
    default: {
      // The wrap counts whole steps of one from bound to bound: a fractional value or step would
      // end beyond the other bound, and then ends on it.
      const Double wrapped = increment < low ? max + increment + 1 - low : min + increment - 1 - high;
      // With bounds 0 and 1, a step of 0.5 from 0.75 gives 0 + 0.5 - 1 - 0.25 = -0.75, below the
      // minimum, so the result is 0. The negated test also catches NaN.
      if (!(wrapped >= min && wrapped <= max)) return Variant(increment < low ? max : min);
      return Variant(wrapped);
    }
  }
}

// A value already outside the bounds is treated apart, as the distances in AddIncrement assume one
// inside. A step towards the range lands on the nearer bound whatever its size: from 0 with a
// minimum of 5, a step up gives 5. A step away from the range wraps to the opposite bound when
// circular and otherwise is refused, which leaves the text alone.
Boolean TcxCustomSpinEdit::CalculateSpinValue(Integer kind, Variant& result) {
  TcxCustomSpinEditProperties* p = SpinProperties();
  const Integer behavior = p->GetBoundsBehavior();
  const Variant v = GetValue();
  const Boolean up = kind == 1 || kind == 3;
  Boolean below = false;
  Boolean above = false;
  if (p->GetValueType() == vtInt) {
    const Int64 i = SpinToInt64(v);
    below = i < SpinToInt64(p->GetSpinMinValue());
    above = i > SpinToInt64(p->GetSpinMaxValue());
  } else {
    const Double d = SpinToDouble(v);
    below = d < SpinToDouble(p->GetSpinMinValue());
    above = d > SpinToDouble(p->GetSpinMaxValue());
  }
  Boolean ok = true;
  if (below) {
    if (up)
      result = p->GetSpinMinValue();
    else if (behavior == 2)
      result = p->GetSpinMaxValue();
    else
      return false;
  } else if (above) {
    if (!up)
      result = p->GetSpinMaxValue();
    else if (behavior == 2)
      result = p->GetSpinMinValue();
    else
      return false;
  } else {
    result = AddIncrement(v, GetIncrement(kind), ok);
    if (!ok) return false;
  }
  result = p->ToValueTypeVariant(result);
  return true;
}

Boolean TcxCustomSpinEdit::IncrementValue(Integer kind) {
  // Holds the change events back until Unlock, so handlers run once, after text, number and
  // posting agree with each other.
  orv::TEditChangeEventsLock changeLock(this);
  Boolean changed = false;
  Variant value;
  if (DoEditing() && CalculateSpinValue(kind, value)) {
    const AnsiString oldText = GetText();
    const AnsiString newText = ValueToDisplayText(value);
    // The number is stored before the text is set, because setting the text runs
    // HandleInnerEditChange and handlers there may already ask for the value.
    FInternalValue = value;
    SetUserChangeInProgress(true);
    try {
      SetInnerDisplayValue(Variant(newText));
    } catch (...) {
      SetUserChangeInProgress(false);
      throw;
    }
    SetUserChangeInProgress(false);
    // The new text comes from the number, so it must not be parsed back; GetValue then returns
    // FInternalValue with all its digits.
    FTextEdited = false;
    // Compares what is shown: a step too small for the display format changes FInternalValue but
    // does not count as a change, so the editor is not marked as modified and nothing is posted.
    changed = GetText() != oldText;
    if (changed) {
      SetModifiedAfterEnter(true);
      if (!SpinProperties()->KeepsSelectionOnSpin()) SetSelection(Integer(GetText().size()), 0);
      if (SpinProperties()->GetImmediatePost() && CanPostEditValue() && ValidateEditValue(true)) {
        PostEditValue(false);
        UpdateDisplayValue();
      }
    }
  }
  changeLock.Unlock();
  return changed;
}

void TcxCustomSpinEdit::SetKeyPressedButton(Byte value) {
  // The value is the kind of step plus one, with 0 for no key. The early return matters because a
  // held key calls this again with each keyboard repeat.
  if (value == FKeyPressedButton) return;
  FKeyPressedButton = value;
  if (GetEditViewInfo()->GetButtonCount() > 0) {
    RefreshStateAtCursor(false);
    Invalidate();
  }
}

void TcxCustomSpinEdit::StartRepeatTimer() {
  if (SpinProperties()->GetReadOnly() || !GetDataBinding()->HasActiveData()) return;
  // A new timer for each press makes each one start with the long first delay, even if the last
  // press had already reached the short one.
  FreeAndNil(FRepeatTimer);
  FRepeatTimer = new TcxTimer(this);
  FRepeatTimer->SetInterval(400);
  FRepeatTimer->SetOnTimer(TNotifyEvent(this, &TcxCustomSpinEdit::RepeatTimerTick));
  FRepeatTimer->SetEnabled(true);
}

void TcxCustomSpinEdit::RepeatTimerTick(TObject*) {
  // The interval doubles as the state: 400 ms marks the wait before the first repeat, and after
  // that steps follow every 100 ms. The 400 here and in StartRepeatTimer must stay equal, or the
  // repeats would never speed up.
  if (FRepeatTimer->GetInterval() == 400) FRepeatTimer->SetInterval(100);
  const Integer pressed = GetEditViewInfo()->PressedButtonIndex;
  // The index is negative while the mouse is off the button; the timer then keeps running without
  // stepping, so spinning goes on as soon as the mouse returns.
  if (pressed >= 0) IncrementValue(pressed);
}

void TcxCustomSpinEdit::StopRepeating() {
  // The timer is only switched off here, since a step made from its own tick can lead to this
  // call. StartRepeatTimer and BeforeDestruction free it.
  if (FRepeatTimer) FRepeatTimer->SetEnabled(false);
  // The held spin button comes up and the mouse is let go: a press ended by a focus change or a
  // key must not leave the button drawn pressed or the editor holding the capture.
  ReleaseCapturedButton();
  TcxCustomEditViewInfo* info = GetEditViewInfo();
  Boolean repaint = false;
  for (Integer i = 0; info && i < std::min(info->GetButtonCount(), 2); ++i)
    if (info->GetButton(i)->State == ebsPressed) {
      info->GetButton(i)->State = ebsNormal;
      repaint = true;
    }
  if (info && (info->PressedButtonIndex == 0 || info->PressedButtonIndex == 1)) info->PressedButtonIndex = -1;
  SetKeyPressedButton(0);
  // Only a capture held by this very window is released; one that another window has taken since
  // is left to it.
  if (HandleAllocated() && GetCapture() == GetHandle()) ReleaseCapture();
  if (repaint) Invalidate();
}

void TcxCustomSpinEdit::DoButtonDown(Integer index) {
  inherited::DoButtonDown(index);
  // Ignored while a spin key is held, so key and mouse do not step together. Otherwise the first
  // step comes at once and the timer supplies the rest.
  if (FKeyPressedButton == 0 && index >= 0 && index < 4) {
    IncrementValue(index);
    StartRepeatTimer();
  }
}

void TcxCustomSpinEdit::DoButtonUp(Integer index) {
  // A press dragged off its button still holds the mouse: it only pauses, and spins on when it
  // comes back over the button. A release (the mouse already let go) ends it.
  if (!HandleAllocated() || GetCapture() != GetHandle() || GetCapturedButtonIndex() < 0) StopRepeating();
  inherited::DoButtonUp(index);
}

// A press beside the buttons ends any spinning, a held spin key's pressed look included.
void TcxCustomSpinEdit::MouseDown(TMouseButton button, TShiftState shift, Integer x, Integer y) {
  // The inherited method can run event handlers that destroy the editor; the guard tells whether
  // it still exists before a member is touched.
  orv::TObjectLinkGuard guard(this);
  inherited::MouseDown(button, shift, x, y);
  if (guard.Alive() && GetButtonIndexAt(TPoint{x, y}) < 0) StopRepeating();
}

// A press let go away from its button ends here: no button came up for it.
void TcxCustomSpinEdit::MouseUp(TMouseButton button, TShiftState shift, Integer x, Integer y) {
  orv::TObjectLinkGuard guard(this);
  inherited::MouseUp(button, shift, x, y);
  // Other mouse buttons do not end the spinning, which belongs to the left button.
  if (guard.Alive() && button == mbLeft) StopRepeating();
}

void TcxCustomSpinEdit::DoEditKeyDown(Word& key, TShiftState shift) {
  // Cleared before anything else, so the text set by a spin step is not taken for something the
  // user typed.
  FTypingInProgress = false;
  TcxCustomSpinEditProperties* p = SpinProperties();
  const Boolean spinKey = key == VK_UP || key == VK_DOWN || key == VK_PRIOR || key == VK_NEXT;
  // With UseCtrlIncrement set, an arrow or page key without Ctrl is no spin key: it ends any
  // spinning and goes on to the inherited handling further down.
  if (spinKey && (!p->GetUseCtrlIncrement() || shift.Contains(ssCtrl))) {
    // A spin key puts the editor into edit mode if needed. When that is refused, the key is left
    // as it is and not marked as used.
    if (!GetDataBinding()->IsInEditMode() && !DoEditing()) return;
    const Integer kind = key == VK_PRIOR ? 3 : key == VK_UP ? 1 : key == VK_DOWN ? 0 : 2;
    SetKeyPressedButton(Byte(kind + 1));
    // A spin button still held with the mouse lets the mouse go: the key spins now.
    const HWND capture = GetCapture();
    if (capture && HandleAllocated() && (capture == GetHandle() || IsChild(GetHandle(), capture))) ReleaseCapture();
    // No timer is started for keys, as the keyboard's own repeat calls this method again for each
    // further step.
    IncrementValue(kind);
    key = 0;
    return;
  }
  StopRepeating();
  // Escape is left out, so a text change that follows from it is not parsed as typed input.
  if (key != VK_ESCAPE) FTypingInProgress = true;
  if (!p->GetCanEdit() && IsValueChangingKey(key, shift)) {
    // With CanEdit off the owner still hears of a key that would change the text; after that the
    // key is dropped.
    NotifyKeyToOwner(key, shift);
    key = 0;
  }
  if (key != 0) inherited::DoEditKeyDown(key, shift);
}

void TcxCustomSpinEdit::DoEditKeyUp(Word& key, TShiftState shift) {
  FTypingInProgress = false;
  inherited::DoEditKeyUp(key, shift);
  if (key == VK_UP || key == VK_DOWN || key == VK_PRIOR || key == VK_NEXT) StopRepeating();
}

void TcxCustomSpinEdit::DoEditKeyPress(char& key) {
  // Both signs are turned into the locale's decimal separator before the test below, so either key
  // works in a float editor. In an integer editor the separator is refused unless it is among the
  // extra characters or an OnGetValue handler exists.
  if (key == '.' || key == ',') key = FormatSettings.DecimalSeparator;
  // Characters of the code page's upper half (Cyrillic letters among them) are printable too.
  const Boolean printable = Byte(key) >= 32 || key == 8;
  if (printable && !IsValidChar(key)) {
    key = 0;
    MessageBeep(0);
    return;
  }
  // Raised before the inherited call, because the text changes inside it and HandleInnerEditChange
  // reads the flag at that moment.
  if (printable) FTypingInProgress = true;
  inherited::DoEditKeyPress(key);
}

Boolean TcxCustomSpinEdit::IsValidChar(char c) {
  TcxCustomSpinEditProperties* p = SpinProperties();
  // With CanEdit off only control characters pass, and Backspace (8) is excluded from them because
  // it changes the text.
  if (!p->GetCanEdit()) return Byte(c) < 32 && c != 8;
  // A handler may understand texts that are no numbers, so with one present no character can be
  // ruled out.
  if (!SpinGetValueHandlers(this).empty()) return true;
  if (Byte(c) < 32) return true;
  // Tests single characters only; whether the text as a whole is a number is decided by
  // TextToNumber. A sign in the middle or an \"e\" in an integer editor is therefore let in here
  // and refused there.
  if ((c >= '0' && c <= '9') || c == '-' || c == '+' || c == 'e' || c == 'E') return true;
  if (p->GetValueType() == vtFloat && c == FormatSettings.DecimalSeparator) return true;
  return p->GetExtraValidChars().test(static_cast<unsigned char>(c));
}

void TcxCustomSpinEdit::UpdateDisplayValue() {
  TcxCustomSpinEditProperties* p = SpinProperties();
  Variant edit = GetEditValueProperty();
  if (p->AcceptsEditValue(edit)) {
    // A number stored as a text stands for that number.
    Variant number;
    if (VarIsStr(edit) && p->TextToNumber(Trim(VarToStr(edit)), number)) edit = number;
    FInternalValue = p->PrepareValue(edit);
  } else {
    // An edit value the editor does not accept counts as zero moved into the bounds, unlike an
    // empty one, for which PrepareValue gives a plain zero.
    FInternalValue = p->ToValueTypeVariant(p->LimitValue(Variant(0)));
  }
  // The text is about to be made from the edit value, so whatever the user typed before no longer
  // counts.
  FTextEdited = false;
  inherited::UpdateDisplayValue();
}

void TcxCustomSpinEdit::UpdateEditValue() {
  inherited::UpdateEditValue();
  // A text stored from outside the user's typing (the program's, a list's) is the value now.
  GetEditValue(FInternalValue);
}

// The flag is passed on before the inherited call, since change handlers run from there can ask
// for the value. Clearing it afterwards lets one keystroke account for one change, so a later
// change by the program is not parsed.
void TcxCustomSpinEdit::HandleInnerEditChange(TObject* sender) {
  // Only a change the user typed is parsed for Value; a change made by the program is not.
  FTextEdited = FTypingInProgress;
  inherited::HandleInnerEditChange(sender);
  FTypingInProgress = false;
}

// Brings the current value onto the bound it has passed, through SetValue and so through the edit
// value. The change is marked as the user's only if the user has modified the editor since
// entering it, and the mark is removed afterwards.
void TcxCustomSpinEdit::ClampValueToBounds() {
  TcxCustomSpinEditProperties* p = SpinProperties();
  const Variant v = GetValue();
  SetUserChangeInProgress(GetModifiedAfterEnter());
  if (SpinIsLess(p, v, p->GetSpinMinValue()))
    SetValue(p->GetSpinMinValue());
  else if (SpinIsLess(p, p->GetSpinMaxValue(), v))
    SetValue(p->GetSpinMaxValue());
  SetUserChangeInProgress(false);
}

namespace {

// Sets the spin editor's typing flag for a clipboard operation and clears it afterwards.
class TSpinTypingScope {
 public:
  explicit TSpinTypingScope(Boolean& flag) : FFlag(flag) { flag = true; }
  // Clearing in the destructor also covers an operation that throws or changes nothing; the flag
  // would otherwise mark the program's next change as typed. The class holds a reference, so the
  // editor has to outlive the scope.
  ~TSpinTypingScope() { FFlag = false; }
  TSpinTypingScope(const TSpinTypingScope&) = delete;
  TSpinTypingScope& operator=(const TSpinTypingScope&) = delete;

 private:
  Boolean& FFlag;
};

}  // namespace

void TcxCustomSpinEdit::ClearSelection() {
  // Only a focused editor refuses; the same call on an editor without the focus goes through even
  // with CanEdit off. Cutting and pasting below follow the same rule.
  if (Focused() && !SpinProperties()->GetCanEdit()) return;
  TSpinTypingScope typing(FTypingInProgress);
  inherited::ClearSelection();
}

void TcxCustomSpinEdit::CutToClipboard() {
  if (Focused() && !SpinProperties()->GetCanEdit()) return;
  TSpinTypingScope typing(FTypingInProgress);
  inherited::CutToClipboard();
}

void TcxCustomSpinEdit::PasteFromClipboard() {
  if (Focused() && !SpinProperties()->GetCanEdit()) return;
  TSpinTypingScope typing(FTypingInProgress);
  inherited::PasteFromClipboard();
}

void TcxCustomSpinEdit::HandlePropertiesChange(TObject* sender) {
  inherited::HandlePropertiesChange(sender);
  // New properties can bring narrower bounds. The value is moved into them only when the user has
  // already modified it, so just looking at a stored value does not change it.
  if (!GetDataBinding()->CanCheckEditorValue() && GetModifiedAfterEnter()) ClampValueToBounds();
}

TcxContainerStyleValues TcxCustomSpinEdit::GetUnstoredStyleValues() {
  TcxContainerStyleValues values = inherited::GetUnstoredStyleValues();
  // The inherited set lists style values that are not stored; taking these three out of it means a
  // spin editor does store them.
  values.Exclude(TcxContainerStyleValue(svButtonStyle));
  values.Exclude(TcxContainerStyleValue(svButtonTransparency));
  values.Exclude(TcxContainerStyleValue(svGradientButtons));
  return values;
}

bool TcxCustomSpinEdit::DoMouseWheel(TShiftState shift, Integer wheelDelta, TPoint mousePos) {
  if (!CanUseMouseWheel(shift)) return false;
  // One step for each wheel message, whatever the size of the delta; its sign alone gives the
  // direction. The message counts as handled even if the step was refused at a bound, so the wheel
  // does not go on to scroll something else.
  IncrementValue(wheelDelta < 0 ? 0 : 1);
  return true;
}

void TcxCustomSpinEdit::DoExit() {
  // Spinning ends before the inherited exit runs, so no further step can change the value while
  // the editor is being left.
  StopRepeating();
  inherited::DoExit();
}

// ==== Published ================================================================================

const orv::EnumNames<TcxSpinEditValueType> kSpinValueTypeNames("TcxSpinEditValueType", {"vtInt", "vtFloat"});
// The names are listed in the order of the enumerators, and the side tables for hot-flat buttons
// use the same order for their rows.
const orv::EnumNames<TcxSpinEditButtonsPosition> kSpinPositionNames("TcxSpinEditButtonsPosition",
                                                                    {"sbpHorzLeftRight", "sbpHorzRight", "sbpVert"});

// The flag is read from descriptions but never written: ValueType is stored exactly when it is set.
ORV_PUBLISH(TcxSpinEditPropertiesValues) {
  using T = TcxSpinEditPropertiesValues;
  p.Property("ValueType", &T::GetValueType, &T::SetValueType).Stored([](T*) { return false; });
}

ORV_PUBLISH(TcxSpinEditButtons) {
  using T = TcxSpinEditButtons;
  p.Property("Position", &T::GetPosition, &T::SetPosition).Default(sbpVert);
  p.Property("ShowFastButtons", &T::GetShowFastButtons, &T::SetShowFastButtons).Default(false);
  p.Property("Visible", &T::GetVisible, &T::SetVisible).Default(true);
}

ORV_PUBLISH(TcxSpinEditProperties) {
  using T = TcxSpinEditProperties;
  // The properties are published alphabetically with the events last, so the inherited ones come
  // in runs between the editor's own. A new property belongs at its alphabetical place.
  orv::PublishEditPropertiesRun(p, {"Alignment", "AssignedValues", "AutoSelect", "BeepOnError"});
  p.Property("CanEdit", &T::GetCanEdit, &T::SetCanEdit).Default(true);
  orv::PublishEditPropertiesRun(p, {"ClearKey", "DisplayFormat", "EchoMode", "EditFormat"});
  p.Property("ExceptionOnInvalidInput", &T::GetExceptionOnInvalidInput, &T::SetExceptionOnInvalidInput).Default(false);
  orv::PublishEditPropertiesRun(p, {"HideSelection", "ImeMode", "ImeName", "ImmediatePost"});
  // A step of 1.0 is the default and is left out. The lambda compares the plain step, without the
  // sign that GetIncrement adds for a kind.
  p.Property("Increment", &T::GetIncrementStep, &T::SetIncrement).Stored([](T* x) { return x->GetIncrementStep() != 1.0; });
  p.Property("LargeIncrement", &T::GetLargeIncrement, &T::SetLargeIncrement)
      .Stored([](T* x) { return x->GetLargeIncrement() != 10.0; });
  p.Property("MaxValue", &T::GetMaxValue, &T::SetMaxValue).Stored([](T* x) { return x->IsMaxValueStored(); });
  p.Property("MinValue", &T::GetMinValue, &T::SetMinValue).Stored([](T* x) { return x->IsMinValueStored(); });
  orv::PublishEditPropertiesRun(p, {"PasswordChar", "ReadOnly"});
  p.Property("SpinButtons", &T::GetSpinButtons, &T::SetSpinButtons);
  p.Property("UseCtrlIncrement", &T::GetUseCtrlIncrement, &T::SetUseCtrlIncrement).Default(false);
  orv::PublishEditPropertiesRun(p, {"UseDisplayFormatWhenEditing", "UseLeftAlignmentOnEditing", "ValidateOnEnter"});
  // Stored by the flag and not by comparison with a default: an explicit vtFloat has to be written
  // too, or after reading it back the type would follow the provider again.
  p.Property("ValueType", &T::GetValueType, &T::SetValueType)
      .Stored([](T* x) { return x->GetSpinAssignedValues()->GetValueType(); });
  orv::PublishEditPropertiesRun(p, {"OnChange", "OnEditValueChanged"});
  p.Property("OnGetValue", &T::GetOnGetValue, &T::SetOnGetValue);
  orv::PublishEditPropertiesRun(p, {"OnValidate"});
}

ORV_PUBLISH(TcxSpinEdit) {
  using T = TcxSpinEdit;
  orv::PublishTextEditorSet(p);
  p.Property("Properties", [](T* x) { return x->GetProperties(); }, [](T* x, TcxSpinEditProperties* v) { x->SetProperties(v); });
  p.Property("Value", [](T* x) { return x->GetValue(); }, [](T* x, Variant v) { x->SetValue(v); })
      .Stored([](T* x) { return !VarEqualsExactly(x->GetValue(), Variant(Int64(0))); });
}

// ==== Filter helper ===========================================================================

TcxCustomEditClass TcxFilterSpinEditHelper::GetFilterEditorClass() const { return TcxSpinEdit::StaticClass(); }

void TcxFilterSpinEditHelper::InitFilterProperties(TcxCustomEditProperties* properties,
                                                   TcxCustomEditProperties* sourceProperties,
                                                   Boolean keepButtons) const {
  inherited::InitFilterProperties(properties, sourceProperties, keepButtons);
  // Comes after the inherited copy, which may have brought CanEdit off from the source; in a
  // filter the user has to be able to type the value.
  if (auto* spin = dynamic_cast<TcxCustomSpinEditProperties*>(properties)) spin->SetCanEdit(true);
}

void TcxFilterSpinEditHelper::GetSupportedOperators(TcxCustomEditProperties* properties,
                                                    TcxValueTypeClass valueTypeClass,
                                                    TcxFilterControlOperators& operators, Boolean extended) const {
  // Numbers: comparisons and ranges, no "like".
  operators = TcxFilterControlOperators{1, 2, 3, 4, 5, 6, 9, 10};
  // The set was replaced above, so operators the caller had in it are gone. Both ends of the loop
  // are included, which adds 11, 12, 13 and 14.
  if (extended)
    for (Integer i = 11; i <= 14; ++i) operators.Include(i);
}
