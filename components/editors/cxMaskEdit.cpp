#include "components/editors/cxMaskEdit.h"

#include <algorithm>
#include <iterator>
#include <memory>
#include <vector>

#include "components/editors/cxEditConsts.h"
#include "components/editors/cxTextEditPublished.h"
#include "components/foundation/cxClasses.h"
#include "components/data/cxVariants.h"
#include "platform/controls/Clipbrd.h"
#include "platform/controls/UserControls.h"
#include "platform/controls/ControlProperties.h"
#include "platform/forms/Published.h"
#include "platform/runtime/SysUtils.h"
#include "platform/windowing/User.h"

namespace {

using TRegExprPtr = std::unique_ptr<TcxRegExpr, orv::FreeDeleter>;

void CompileText(TcxRegExpr* expression, const AnsiString& text) {
  TStringStream stream(text);
  expression->Compile(&stream);
}

}  // namespace

bool IsEmptyMask(const AnsiString& mask) {
  return std::all_of(mask.begin(), mask.end(), [](char c) {
    return c == 0 || c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' ';
  });
}

// ==== The base mode ==========================================================================

TcxMaskEditCustomMode::TcxMaskEditCustomMode(TcxCustomMaskEdit* edit, orv::IMaskModeProperties* properties)
    : FProperties(edit ? nullptr : properties), FEdit(edit) {}

orv::IMaskModeProperties* TcxMaskEditCustomMode::GetModeProperties() const {
  return FEdit ? FEdit->GetMaskProperties() : FProperties;
}

bool TcxMaskEditCustomMode::HasInnerEdit() const { return FEdit && !FEdit->IsInnerEditPending(); }

AnsiString TcxMaskEditCustomMode::GetEditText() const { return FEdit ? FEdit->GetInnerText() : AnsiString(); }

Integer TcxMaskEditCustomMode::GetSelStart() const { return FEdit ? FEdit->GetInnerSelStart() : 0; }

Integer TcxMaskEditCustomMode::GetSelLength() const { return FEdit ? FEdit->GetInnerSelLength() : 0; }

// The active end of the inner edit's selection, where its caret stands: the start of a selection
// the user made or extended leftwards, the end otherwise.
Integer TcxMaskEditCustomMode::CaretIndex() const {
  IcxCustomInnerEdit* inner = FEdit ? FEdit->GetInnerEdit() : nullptr;
  if (inner && inner->GetControl()->HandleAllocated())
    return Integer(SendMessage(inner->GetControl()->GetHandle(), EM_GETCARETINDEX, 0, 0));
  return GetSelStart() + GetSelLength();
}

void TcxMaskEditCustomMode::SetSelStart(Integer value) {
  if (FEdit) FEdit->SetSelStartInternal(value);
}

void TcxMaskEditCustomMode::SetSelLength(Integer value) {
  if (FEdit) FEdit->SetSelLengthInternal(value);
}

void TcxMaskEditCustomMode::BeepOnError() {
  if (FEdit && FEdit->GetMaskProperties()->GetBeepOnError()) MessageBeep(0);
}

void TcxMaskEditCustomMode::RefreshInnerDisplay() {
  if (!HasInnerEdit()) return;
  Variant display;
  if (FEdit->GetModifiedAfterEnter()) {
    AnsiString text;
    FEdit->GetDisplayText(text);
    AnsiString formatted;
    GetFormattedText(text, true, formatted);
    display = Variant(formatted);
  } else {
    Variant value;
    FEdit->GetEditValue(value);
    FEdit->GetMaskProperties()->EditValueToDisplayValue(value, display, FEdit->IsFocusedForDisplay());
  }
  // Showing the same value anew is no edit: a focused editor whose mask changes stays unmodified,
  // and later refreshes keep taking its text from the value rather than from what is shown.
  FEdit->SaveModifiedFlags();
  try {
    FEdit->SetInnerDisplayValue(display);
  } catch (...) {
    FEdit->RestoreModifiedFlags();
    throw;
  }
  FEdit->RestoreModifiedFlags();
}

// ==== The classic mask =======================================================================

TcxMaskEditStandardMode::TcxMaskEditStandardMode(TcxCustomMaskEdit* edit, orv::IMaskModeProperties* properties)
    : TcxMaskEditCustomMode(edit, properties), FMask(new TcxStandardMask) {}

TcxMaskEditStandardMode::~TcxMaskEditStandardMode() { FMask->Free(); }

void TcxMaskEditStandardMode::Compile(const AnsiString& mask) {
  FEditMask = mask;
  if (IsEmptyMask(mask)) return;
  FMask->Compile(mask);
  FNeedUpdateEditValue = !HasInnerEdit();
}

void TcxMaskEditStandardMode::GetFormattedText(const AnsiString& text, bool keepLiteralPositions,
                                               AnsiString& result) {
  result = LiteralsAsMask(text, keepLiteralPositions);
  FMask->Format(result, true, keepLiteralPositions);
}

AnsiString TcxMaskEditStandardMode::LiteralsAsMask(const AnsiString& text, bool keepLiteralPositions) const {
  AnsiString result = text;
  if (FCharCase == ecNormal || (!keepLiteralPositions && !FMask->GetSaveLiteralCharacters())) return result;
  for (Integer p = 0; p < Integer(result.size()) && p < FMask->GetCount(); ++p)
    if (IsLiteralAt(p)) {
      const char literal = static_cast<TcxStandardMaskLiteralItem*>(FMask->GetItem(p))->GetLiteral();
      if (AnsiUpperCase(AnsiString(1, result[std::size_t(p)])) == AnsiUpperCase(AnsiString(1, literal)))
        result[std::size_t(p)] = literal;
    }
  return result;
}

bool TcxMaskEditStandardMode::IsTextValid(const AnsiString& text) {
  const AnsiString shown = LiteralsAsMask(text, true);
  AnsiString tested = shown;
  if (FMask->IsValid(tested)) return true;
  if (!GetModeProperties() || !GetModeProperties()->GetIgnoreMaskBlank()) return false;
  AnsiString blank;
  GetFormattedText(AnsiString(), true, blank);
  return shown == blank;
}

void TcxMaskEditStandardMode::GetStrippedText(const AnsiString& text, bool keepLiteralPositions,
                                              AnsiString& result) {
  result = text;
  if (FMask->GetCount() == 0) return;
  result = LiteralsAsMask(text, keepLiteralPositions);
  FMask->Format(result, FCharCase == ecNormal, keepLiteralPositions);
  FMask->Strip(result);
}

// ==== Regular-expression masks ===============================================================

TcxMaskEditRegExprMode::TcxMaskEditRegExprMode(TcxCustomMaskEdit* edit, orv::IMaskModeProperties* properties)
    : TcxMaskEditCustomMode(edit, properties), FMaskExpression(CreateExpression()) {}

TcxMaskEditRegExprMode::~TcxMaskEditRegExprMode() { FMaskExpression->Free(); }

TcxRegExpr* TcxMaskEditRegExprMode::CreateExpression() const {
  auto* result = new TcxRegExpr;
  if (GetModeProperties()) result->SetCaseInsensitive(GetModeProperties()->GetCaseInsensitive());
  return result;
}

void TcxMaskEditRegExprMode::ApplyCaseInsensitive() {
  if (GetModeProperties()) FMaskExpression->SetCaseInsensitive(GetModeProperties()->GetCaseInsensitive());
}

void TcxMaskEditRegExprMode::Compile(const AnsiString& mask) {
  FEditMask = mask;
  if (IsEmptyMask(mask)) return;
  try {
    CompileText(FMaskExpression, mask);
  } catch (const EcxRegExprError& e) {
    AnsiString message = GetLocalizedResourceString(&scxMaskEditRegExprError);
    TcxRegExprErrors* errors = e.GetErrors();
    for (Integer i = 0; i < errors->GetCount(); ++i) message += "\r\n" + errors->GetItem(i)->GetPositionedMessage();
    throw EcxMaskEditError(message);
  }
}

bool TcxMaskEditRegExprMode::CompileCopy(TcxRegExpr* expression) {
  if (!FMaskExpression->IsCompiled()) return false;
  TStream* source = FMaskExpression->GetSource();
  source->SetPosition(0);
  expression->Compile(source);
  return true;
}

AnsiString TcxMaskEditRegExprMode::AsShown(const AnsiString& text) const {
  switch (GetCharCase()) {
    case ecUpperCase: return AnsiUpperCase(text);
    case ecLowerCase: return AnsiLowerCase(text);
    default: return text;
  }
}

namespace {

// The letter `ch` in the other case, or `ch` itself when it has no other case.
char OtherCase(char ch) {
  const AnsiString shown(1, ch);
  AnsiString other = AnsiUpperCase(shown);
  if (other == shown) other = AnsiLowerCase(shown);
  return other[0];
}

}  // namespace

bool TcxMaskEditRegExprMode::StepShownChar(TcxRegExpr* expression, char& ch) const {
  // A forced case shows a letter in one case whichever case the expression took it in, so the
  // shown letter stands for both: the expression goes on along every branch that takes either
  // (the capital of [A-Z]b|[a-z]c shown for a typed small a must still lead to the c).
  if (GetCharCase() != ecNormal) {
    const char other = OtherCase(ch);
    if (other != ch) return expression->StepEither(ch, other);
  }
  char offered = ch;
  if (!expression->Step(offered)) return false;
  ch = offered;
  return true;
}

namespace {

// How far a shown text gets from some point of the expression: the characters taken, then
// whether the expression accepts there.
struct TShownReach {
  std::size_t taken = 0;
  bool accepting = false;
  bool operator<(const TShownReach& other) const {
    return taken != other.taken ? taken < other.taken : accepting < other.accepting;
  }
};

}  // namespace

char TcxMaskEditRegExprMode::ResolveShownCase(TcxRegExprAutomat* automat, char shown, const AnsiString& rest) const {
  if (GetCharCase() == ecNormal) return shown;
  const char other = OtherCase(shown);
  if (other == shown) return shown;
  const bool caseInsensitive = FMaskExpression->GetCaseInsensitive();
  // The rest is read with its letters in either case, characters refused left out as formatting
  // leaves them out; the automaton comes back where it was.
  const auto reachFrom = [&]() {
    TShownReach reach;
    for (char c : rest) {
      const char o = OtherCase(c);
      char ch = c;
      if (o != c ? automat->StepEither(ch, o, caseInsensitive) : automat->Step(ch, caseInsensitive)) ++reach.taken;
    }
    reach.accepting = automat->IsAccepting();
    for (std::size_t i = 0; i < reach.taken; ++i) automat->StepBack();
    return reach;
  };
  bool found = false;
  TShownReach best;
  char chosen = shown;
  for (char candidate : {shown, other}) {
    char offered = candidate;
    if (!automat->Step(offered, caseInsensitive)) continue;
    const TShownReach reach = reachFrom();
    automat->StepBack();
    if (!found || best < reach) {
      found = true;
      best = reach;
      chosen = candidate;
    }
  }
  return chosen;
}

bool TcxMaskEditRegExprMode::ReadShown(char& ch, const AnsiString& rest) {
  if (!ReadsShownLettersInOneCase() || GetCharCase() == ecNormal) return StepShown(ch);
  ch = ResolveShownCase(FMaskExpression->GetAutomat(), ch, rest);
  return FMaskExpression->Step(ch);
}

void TcxMaskEditRegExprMode::GetFormattedText(const AnsiString& text, bool keepLiteralPositions,
                                              AnsiString& result) {
  result.clear();
  if (!FMaskExpression->IsCompiled()) return;
  FMaskExpression->Restart();
  if (GetCharCase() == ecNormal) {
    for (char c : text)
      if (StepShownChar(FMaskExpression, c)) result += c;
    return;
  }
  // A shown letter stands for both its cases, but the text formatted must read in the cases of
  // one path the expression takes (under [A-Z]b|[a-z]c the shown AC is ac, not Ac): each letter
  // gets the case from which the rest of the text, its letters read either way, gets furthest;
  // the shown case when both get as far.
  for (std::size_t i = 0; i < text.size(); ++i) {
    char chosen = ResolveShownCase(FMaskExpression->GetAutomat(), text[i], text.substr(i + 1));
    if (FMaskExpression->Step(chosen)) result += chosen;
  }
}

bool TcxMaskEditRegExprMode::CheckText(TcxRegExpr* expression, const AnsiString& text) const {
  for (char c : text)
    if (!StepShownChar(expression, c)) return false;
  return (GetModeProperties() && GetModeProperties()->GetIgnoreMaskBlank()) || expression->IsAccepting();
}

bool TcxMaskEditRegExprMode::IsTextValid(const AnsiString& text) {
  if (text.empty()) return true;
  TRegExprPtr expression(CreateExpression());
  try {
    if (!CompileCopy(expression.get())) return false;
  } catch (const EcxRegExprError&) {
    return false;
  }
  return CheckText(expression.get(), text);
}

TcxMaskEditRegExprExMode::TcxMaskEditRegExprExMode(TcxCustomMaskEdit* edit, orv::IMaskModeProperties* properties)
    : TcxMaskEditRegExprMode(edit, properties) {
  TcxRegExpr* expression = GetMaskExpression();
  expression->SetOnForcedCharAdded(TcxRegExprForcedCharAddedEvent(this, &TcxMaskEditRegExprExMode::ForcedCharAdded));
  expression->SetOnForcedCharRemoved(
      TcxRegExprForcedCharRemovedEvent(this, &TcxMaskEditRegExprExMode::ForcedCharRemoved));
  expression->SetInsertForcedChars(true);
  ResetForcedText();
}

void TcxMaskEditRegExprExMode::Compile(const AnsiString& mask) {
  ResetForcedText();
  TcxMaskEditRegExprMode::Compile(mask);
  FNeedUpdateEditValue = !HasInnerEdit();
}

TcxRegExpr* TcxMaskEditRegExprExMode::CreatePrefixExpression() {
  TRegExprPtr expression(CreateExpression());
  try {
    if (!CompileCopy(expression.get())) return nullptr;
  } catch (const EcxRegExprError&) {
    return nullptr;
  }
  expression->SetOnForcedCharAdded(
      TcxRegExprForcedCharAddedEvent(this, &TcxMaskEditRegExprExMode::ForcedPrefixCharAdded));
  FForcedPrefix.clear();
  expression->SetInsertForcedChars(true);
  return expression.release();
}

void TcxMaskEditRegExprExMode::GetEmptyText(AnsiString& text) {
  TRegExprPtr expression(CreatePrefixExpression());
  text = expression ? FForcedPrefix : AnsiString();
}

bool TcxMaskEditRegExprExMode::IsTextValid(const AnsiString& text) {
  TRegExprPtr expression(CreatePrefixExpression());
  if (!expression) return text.empty();
  // The prefix as the edit box shows it, in the case forced on it, is the prefix too.
  if (text == FForcedPrefix || text == AsShown(FForcedPrefix)) return true;
  expression->SetInsertForcedChars(false);
  expression->Restart();
  return text.empty() || CheckText(expression.get(), text);
}

void TcxMaskEditRegExprExMode::GetFormattedText(const AnsiString& text, bool keepLiteralPositions,
                                                AnsiString& result) {
  result.clear();
  TcxRegExpr* expression = GetMaskExpression();
  if (!expression->IsCompiled()) return;
  expression->SetInsertForcedChars(false);
  ResetForcedText();
  TcxMaskEditRegExprMode::GetFormattedText(text, keepLiteralPositions, result);
  expression->SetInsertForcedChars(true);
  result += FForcedText;
}

// ==== The classic mask with an editor ========================================================
//
// The inner edit always holds one character per mask position. A typed character overwrites the
// position at the caret and the caret moves on, skipping literals; the mode keeps one character
// selected as its caret.

bool TcxMaskEditStandardMode::IsLiteralAt(Integer position) const {
  return position >= 0 && position < FMask->GetCount() &&
         FMask->GetItem(position)->InheritsFrom(TcxStandardMaskLiteralItem::StaticClass());
}

void TcxMaskEditStandardMode::UpdateEditValueAfterCompile() {
  if (!FNeedUpdateEditValue || !FEdit) return;
  AnsiString empty;
  FMask->GetEmptyText(empty);
  FEdit->ChangeEditValue(Variant(empty));
  FNeedUpdateEditValue = false;
}

void TcxMaskEditStandardMode::HandleLeftMouseDown() {
  if (!FEdit || !FEdit->HandleAllocated() || !FEdit->IsMasked()) return;
  if (GetSelLength() == 0) SetSelLength(1);
}

bool TcxMaskEditStandardMode::IsCaretAtStart() {
  Integer first = 0;
  while (first < FMask->GetCount() && IsLiteralAt(first)) ++first;
  return GetSelStart() <= first && (GetSelLength() < 2 || CaretIndex() == GetSelStart());
}

bool TcxMaskEditStandardMode::IsCaretAtEnd() { return GetSelStart() == Integer(GetEditText().size()); }

bool TcxMaskEditStandardMode::ProcessHome() {
  if (FEdit->GetShiftKeyPressed()) return true;
  SetSelStart(0);
  if (FMask->GetCount() > 0 && IsLiteralAt(0))
    ProcessRight();
  else
    HandleLeftMouseDown();
  return false;
}

bool TcxMaskEditStandardMode::ProcessEnd() {
  if (FEdit->GetShiftKeyPressed()) return true;
  SetSelStart(Integer(GetEditText().size()));
  return false;
}

bool TcxMaskEditStandardMode::ProcessLeft() {
  const Integer start = GetSelStart();
  const Integer length = GetSelLength();
  const Integer textLength = Integer(GetEditText().size());
  if (FEdit->GetShiftKeyPressed()) {
    if (length == 1) {
      // The selection is anchored behind the caret's character, which stays selected: one Left of
      // the mode's own and the edit's Left for the key take the character before it as well. (A
      // second Left of the mode's own would make one press select three characters.)
      SetSelStart(start + 1);
      FEdit->SendInternalKeyDown(VK_LEFT, TShiftState{ssShift});
    }
    return true;
  }
  Integer target = start;
  if (length >= 2) {
    Integer i = start;
    while (i < start + length && !IsEditableAt(i)) ++i;
    if (i < start + length)
      target = i;
    else
      target = start + length >= textLength ? textLength : start;
  } else {
    Integer i = start - 1;
    while (i >= 0 && !IsEditableAt(i)) --i;
    if (i >= 0) target = i;
  }
  SetSelStart(target);
  HandleLeftMouseDown();
  return false;
}

bool TcxMaskEditStandardMode::ProcessRight() {
  const Integer start = GetSelStart();
  const Integer length = GetSelLength();
  const Integer textLength = Integer(GetEditText().size());
  if (FEdit->GetShiftKeyPressed()) {
    if (length == 1 && CaretIndex() == start) SetSelLength(0);
    return true;
  }
  Integer target = start;
  if (length >= 2) {
    if (start + length < textLength) {
      Integer i = start + length - 1;
      while (i >= start && !IsEditableAt(i)) --i;
      target = i >= start ? i : start + length - 1;
    } else {
      target = textLength;
    }
  } else if (start < textLength) {
    Integer i = start + 1;
    while (i < textLength && !IsEditableAt(i)) ++i;
    target = i < textLength ? i : textLength;
  }
  SetSelStart(target);
  HandleLeftMouseDown();
  return false;
}

bool TcxMaskEditStandardMode::ProcessDelete() {
  const Integer start = GetSelStart();
  const Integer length = GetSelLength();
  AnsiString text = GetEditText();
  bool blanked = false;
  for (Integer i = start; i < start + length && i < Integer(text.size()); ++i) {
    if (!IsEditableAt(i)) continue;
    const char blank = GetBlankChar(i + 1);
    if (blank == 0) continue;
    text[std::size_t(i)] = blank;
    FEdit->SetInnerDisplayValue(Variant(text));
    SetSelStart(start);
    blanked = true;
  }
  if (length > 1 && blanked) {
    // A blanked selection gives way to the caret at its start, where the next key goes on.
    SetSelStart(start);
    HandleLeftMouseDown();
  } else if (length > 0) {
    SetSelStart(start);
    SetSelLength(length);
  }
  return false;
}

bool TcxMaskEditStandardMode::ProcessBackspace() {
  if (GetSelLength() <= 1) ProcessLeft();
  const Integer start = GetSelStart();
  ProcessDelete();
  SetSelStart(start);
  HandleLeftMouseDown();
  return false;
}

namespace {

// A control character (Ctrl with a letter, the delete character of Ctrl+Backspace, a tab or a
// line break of a pasted text) is no character of a masked text: the one-line edit box shows
// none of them (a line break cuts its text short), and one an expression took would stand in the
// value unseen, or stand in the mode's record of the text while the edit box left it out.
bool IsMaskControlChar(char ch) { return Byte(ch) < 32 || Byte(ch) == 127; }

}  // namespace

bool TcxMaskEditStandardMode::ProcessChar(char& key) {
  // A control character (Ctrl with a letter, or the delete character of Ctrl+Backspace) is no
  // character of the text, not even for a position that takes every character: it would stand
  // in the value unseen.
  if (IsMaskControlChar(key)) return false;
  AnsiString text = GetEditText();
  const Integer start = GetSelStart();
  if (text.empty() || start >= Integer(text.size())) return false;
  if (IsLiteralAt(start)) {
    FEdit->SetShiftKeyPressed(false);
    if (GetSelLength() > 1) {
      ProcessDelete();
      // The blanked selection gives way to the caret at its start, so the character goes into
      // the first position after the literal instead of past the selection's end.
      SetSelStart(start);
    }
    ProcessRight();
    if (GetSelStart() != start) ProcessChar(key);
    return false;
  }
  if (!IsEditableAt(start)) return false;
  char ch = key;
  if (!FMask->GetItem(start)->Check(ch)) return false;
  if (!FEdit->CanInsertCharAt(ch, start + 1)) return false;
  if (ch == 0) {
    BeepOnError();
    return false;
  }
  // The editor's rule may have rewritten the text and moved the caret on (a time part whose
  // first digit became 0 takes the key as its second digit).
  text = GetEditText();
  const Integer at = GetSelStart();
  if (at != start && !IsEditableAt(at)) return false;
  if (GetSelLength() > 1) {
    ProcessDelete();
    text = GetEditText();
  }
  text[std::size_t(at)] = ch;
  FEdit->SetInnerDisplayValue(Variant(text));
  SetSelStart(at);
  FEdit->SetShiftKeyPressed(false);
  ProcessRight();
  return false;
}

void TcxMaskEditStandardMode::PreparePaste() {
  FPasteSelStart = GetSelStart();
  SetSelStart(FPasteSelStart);
  SetSelLength(FClipboardTextLength);
  FPastedLength = FClipboardTextLength;
  FitPasteAtCaret();
}

// The pasted characters go into the positions from the caret on, each into the first one that
// takes it: literals are passed over, and so are the selected positions (as many as the pasted
// text has characters) that refuse it; a character nothing takes there is dropped. The selected
// and passed-over positions that get nothing are blank, and the positions after them keep their
// characters. The text inserted becomes exactly those positions' characters, so fitting the new
// text into the mask moves nothing: fitted as a whole, a dropped character let the characters
// after it move back a position, and one that only a later position took pushed them along and
// past the mask's end.
void TcxMaskEditStandardMode::FitPasteAtCaret() {
  if (!HasInnerEdit()) return;
  const AnsiString shown = GetEditText();
  const Integer count = FMask->GetCount();
  std::vector<Integer> editable;
  for (Integer p = 0; p < count; ++p)
    if (!IsLiteralAt(p)) editable.push_back(p);
  // The edit box shows one character per position, or, where the user is not in the editor, the
  // value of a mask that leaves its literals out: one character per editable position. A value
  // shown in the data's own display format has no positions.
  const Boolean focused = FEdit->Focused();
  IcxEditDefaultValuesProvider* provider = FEdit->GetMaskProperties()->GetDefaultValuesProvider();
  if (!focused && !FEdit->GetMaskProperties()->GetAlwaysShowBlanksAndLiterals() && provider &&
      provider->HasDefaultDisplayFormat(true))
    return;
  const bool perPosition = Integer(shown.size()) == count;
  const bool perEditable = !perPosition && !focused && !FMask->GetSaveLiteralCharacters() &&
                           shown.size() == editable.size();
  if (!perPosition && !perEditable) return;
  AnsiString text = shown;
  Integer start = FPasteSelStart;
  Integer selectionEnd = start + GetSelLength();
  if (perEditable) {
    FMask->GetBlankText(text);
    for (std::size_t i = 0; i < editable.size(); ++i) text[std::size_t(editable[i])] = shown[i];
    const auto position = [&](Integer index) {
      return index < Integer(editable.size()) ? editable[std::size_t(index)] : count;
    };
    start = position(FPasteSelStart);
    selectionEnd = position(FPasteSelStart + GetSelLength());
  }
  // Behind the text no position is left to paste over (nor to type into): a mask filled from its end
  // would take the pasted characters there and push the text out at its start.
  if (start >= count) {
    SetClipboardText(AnsiString());
    return;
  }
  AnsiString fitted = text;
  std::vector<bool> written(std::size_t(count), false);
  Integer current = start;
  for (const char pasted : FClipboardText) {
    // A character that a selected position refused goes no further than the selection: behind
    // it, it would overwrite a character that was not pasted over. Past literals alone it goes on
    // into the next position, as a typed character does.
    bool refused = false;
    for (Integer j = current; j < count; ++j) {
      if (refused && j >= selectionEnd && !IsLiteralAt(j)) break;
      char ch = pasted;
      if (FMask->GetItem(j)->Check(ch)) {
        fitted[std::size_t(j)] = ch;
        written[std::size_t(j)] = true;
        current = j + 1;
        break;
      }
      if (!IsLiteralAt(j) && (pasted == FMask->GetBlank() || pasted == ' ')) {
        current = j + 1;
        break;
      }
      // Behind the selection only literals are passed over: the positions there are not pasted over.
      if (!IsLiteralAt(j) && j >= selectionEnd) break;
      if (!IsLiteralAt(j)) refused = true;
    }
  }
  const Integer end = std::max(current, selectionEnd);
  if (FMask->GetFillFromEnd()) {
    // A mask filled from its end fits the pasted text into those same positions from their end,
    // backwards, as it fits any text: a character none of them takes gives way to the ones before
    // it, and of a text longer than the room the last characters stay. Before those positions only
    // literals are passed over; the characters there keep their places.
    fitted = text;
    std::fill(written.begin(), written.end(), false);
    Integer back = end - 1;
    for (auto it = FClipboardText.rbegin(); it != FClipboardText.rend(); ++it) {
      for (Integer j = back; j >= 0; --j) {
        if (j < start && !IsLiteralAt(j)) break;
        char ch = *it;
        if (FMask->GetItem(j)->Check(ch)) {
          if (j >= start) {
            fitted[std::size_t(j)] = ch;
            written[std::size_t(j)] = true;
          }
          back = j - 1;
          break;
        }
        if (!IsLiteralAt(j) && (*it == FMask->GetBlank() || *it == ' ')) {
          back = j - 1;
          break;
        }
      }
    }
  }
  for (Integer j = start; j < end; ++j)
    if (!written[std::size_t(j)] && !IsLiteralAt(j)) fitted[std::size_t(j)] = FMask->GetBlank();
  if (perPosition) {
    SetClipboardText(fitted.substr(std::size_t(start), std::size_t(end - start)));
    SetSelStart(start);
    SetSelLength(end - start);
    return;
  }
  // The value shown without its literals is replaced whole by the text fitted with them, which the
  // editor strips back to the value, each character in its place (the value's own character equal
  // to a literal stays a character of the value).
  SetClipboardText(fitted);
  SetSelStart(0);
  SetSelLength(Integer(shown.size()));
}

// The caret moves on by as many positions as characters were pasted: where the pasted
// characters went on past a literal it stays on the last of them.
void TcxMaskEditStandardMode::FinishPaste() {
  const Integer textLength = Integer(GetEditText().size());
  Integer position = std::min(FPasteSelStart + FPastedLength, textLength - 1);
  position = std::max<Integer>(position, 0);
  SetSelStart(position);
  if (IsLiteralAt(position)) {
    FEdit->SetShiftKeyPressed(false);
    ProcessRight();
  } else {
    HandleLeftMouseDown();
  }
}

void TcxMaskEditStandardMode::RefreshInnerDisplay() {
  TcxMaskEditCustomMode::RefreshInnerDisplay();
  HandleLeftMouseDown();
}

// ==== Regular-expression masks with an editor ================================================
//
// The text before the caret has been fed to the expression character by character, so a typed
// character is accepted exactly when the expression can go on with it; the text after the caret
// is tested again after every change and dropped when it no longer fits.

void TcxMaskEditRegExprMode::SyncWithText() {
  const AnsiString text = GetEditText();
  if (!((FTextBeforeCaret.empty() && FTextAfterCaret.empty() && !text.empty()) || FCaretMoved)) return;
  FCaretMoved = false;
  FMaskExpression->Restart();
  FTextAfterCaret = text;
  FTextBeforeCaret.clear();
  const Integer caret = std::min<Integer>(CaretIndex(), Integer(text.size()));
  for (Integer i = 0; i < caret; ++i) {
    char c = FTextAfterCaret.front();
    ReadShown(c, FTextAfterCaret.substr(1));
    FTextBeforeCaret += FTextAfterCaret.front();
    FTextAfterCaret.erase(0, 1);
  }
}

bool TcxMaskEditRegExprMode::TextAfterCaretFits() {
  Integer accepted = 0;
  bool fits = true;
  for (char c : FTextAfterCaret) {
    if (!StepShown(c)) {
      fits = false;
      break;
    }
    ++accepted;
  }
  for (Integer i = 0; i < accepted; ++i) FMaskExpression->StepBack();
  return fits;
}

void TcxMaskEditRegExprMode::DropTextAfterCaret() {
  if (!FEdit) return;
  AnsiString text;
  FEdit->GetDisplayText(text);
  const Integer start = std::min<Integer>(GetSelStart(), Integer(text.size()));
  text.erase(std::size_t(start), FTextAfterCaret.size());
  FEdit->GetDataBinding()->ShowDisplayValue(Variant(text));
  SetSelStart(Integer(text.size()));
  FTextAfterCaret.clear();
}

void TcxMaskEditRegExprMode::StepLeft() {
  if (FTextBeforeCaret.empty()) return;
  FMaskExpression->StepBack();
  FTextAfterCaret.insert(FTextAfterCaret.begin(), FTextBeforeCaret.back());
  FTextBeforeCaret.pop_back();
}

void TcxMaskEditRegExprMode::StepRight() {
  if (FTextAfterCaret.empty()) return;
  char c = FTextAfterCaret.front();
  ReadShown(c, FTextAfterCaret.substr(1));
  FTextBeforeCaret += FTextAfterCaret.front();
  FTextAfterCaret.erase(0, 1);
}

void TcxMaskEditRegExprMode::CutSelection() {
  const Integer start = GetSelStart();
  const Integer length = GetSelLength();
  const Integer before = Integer(FTextBeforeCaret.size());
  if (start == before) {
    FCutText = FTextAfterCaret.substr(0, std::size_t(length));
    FTextAfterCaret.erase(0, std::size_t(length));
    FCutFromAfterCaret = true;
  } else if (start + length == before) {
    FCutText = FTextBeforeCaret.substr(std::size_t(before - length));
    FTextBeforeCaret.erase(std::size_t(before - length));
    for (Integer i = 0; i < length; ++i) FMaskExpression->StepBack();
    FCutFromAfterCaret = false;
  }
}

void TcxMaskEditRegExprMode::UndoCut() {
  if (FCutFromAfterCaret) {
    FTextAfterCaret = FCutText + FTextAfterCaret;
  } else {
    const AnsiString shown = FCutText + FTextAfterCaret;
    for (std::size_t i = 0; i < FCutText.size(); ++i) {
      char ch = FCutText[i];
      ReadShown(ch, shown.substr(i + 1));
      FTextBeforeCaret += FCutText[i];
    }
  }
}

void TcxMaskEditRegExprMode::HandleEnter() {
  SyncWithText();
  TcxMaskEditRegExprMode::ProcessEnd();
}

bool TcxMaskEditRegExprMode::ProcessEnd() {
  SyncWithText();
  for (std::size_t i = 0; i < FTextAfterCaret.size(); ++i) {
    char ch = FTextAfterCaret[i];
    ReadShown(ch, FTextAfterCaret.substr(i + 1));
  }
  FTextBeforeCaret += FTextAfterCaret;
  FTextAfterCaret.clear();
  return true;
}

bool TcxMaskEditRegExprMode::ProcessHome() {
  SyncWithText();
  FTextAfterCaret = FTextBeforeCaret + FTextAfterCaret;
  FTextBeforeCaret.clear();
  FMaskExpression->Restart();
  return true;
}

bool TcxMaskEditRegExprMode::ProcessDelete() {
  SyncWithText();
  bool result = true;
  if (GetSelLength() > 0) {
    CutSelection();
    if (!TextAfterCaretFits()) {
      FEdit->SendInternalKeyDown(VK_DELETE);
      DropTextAfterCaret();
      result = false;
    }
  } else if (!FTextAfterCaret.empty()) {
    FCutText = FTextAfterCaret.substr(0, 1);
    FTextAfterCaret.erase(0, 1);
    if (!TextAfterCaretFits()) {
      DropTextAfterCaret();
      SetSelStart(std::max<Integer>(GetSelStart() - 1, 0));
    }
  }
  FCutText.clear();
  return result;
}

bool TcxMaskEditRegExprMode::ProcessBackspace() {
  SyncWithText();
  bool result = true;
  if (GetSelLength() > 0) {
    CutSelection();
    if (!TextAfterCaretFits()) {
      FEdit->SendInternalChar('\b');
      DropTextAfterCaret();
      result = false;
    }
  } else if (!FTextBeforeCaret.empty()) {
    FMaskExpression->StepBack();
    FTextBeforeCaret.pop_back();
    if (!TextAfterCaretFits()) DropTextAfterCaret();
  }
  FCutText.clear();
  return result;
}

bool TcxMaskEditRegExprMode::ProcessLeft() {
  SyncWithText();
  if (FTextBeforeCaret.empty()) return true;
  const Integer start = GetSelStart();
  const Integer length = GetSelLength();
  const Integer caret = Integer(FTextBeforeCaret.size());
  const bool shift = FEdit->GetShiftKeyPressed();
  if (length > 0 && start + length == caret && !shift) {
    for (Integer i = 0; i < length; ++i) StepLeft();
  } else if (length > 0 && start == caret && !shift) {
  } else {
    StepLeft();
  }
  return true;
}

bool TcxMaskEditRegExprMode::ProcessRight() {
  SyncWithText();
  if (FTextAfterCaret.empty()) return true;
  const Integer start = GetSelStart();
  const Integer length = GetSelLength();
  const Integer caret = Integer(FTextBeforeCaret.size());
  const bool shift = FEdit->GetShiftKeyPressed();
  if (length > 0 && start == caret && !shift) {
    for (Integer i = 0; i < length; ++i) StepRight();
  } else if (length > 0 && start + length == caret && !shift) {
  } else {
    StepRight();
  }
  return true;
}

bool TcxMaskEditRegExprMode::ProcessChar(char& key) {
  if (IsMaskControlChar(key)) return false;
  SyncWithText();
  const bool selected = GetSelLength() > 0;
  if (selected) CutSelection();
  char ch = key;
  bool result = false;
  if (!FMaskExpression->Step(ch)) {
    UndoCut();
    BeepOnError();
  } else {
    key = ch;
    FTextBeforeCaret += ch;
    result = true;
    if (!TextAfterCaretFits()) {
      if (selected) {
        FEdit->SendInternalKeyDown(VK_DELETE);
        FEdit->SendInternalChar(key);
        result = false;
      }
      DropTextAfterCaret();
    }
  }
  FCutText.clear();
  return result;
}

void TcxMaskEditRegExprMode::TextAssigned(const AnsiString& text) {
  FMaskExpression->Restart();
  if (FClipboardTextLength < 1 || text.empty()) {
    FTextBeforeCaret.clear();
    FTextAfterCaret = text;
    // The record now says the caret stands at the start, while the edit box keeps its caret
    // where it was (at the end after Enter shows the text again, which changes no selection):
    // the next key reads the caret from the edit box.
    if (HasInnerEdit()) FCaretMoved = true;
    return;
  }
  const Integer n = std::min<Integer>(GetSelStart() + FClipboardTextLength, Integer(text.size()));
  FTextBeforeCaret = text.substr(0, std::size_t(n));
  FTextAfterCaret = text.substr(std::size_t(n));
  for (char c : FTextBeforeCaret) {
    char ch = c;
    StepShown(ch);
  }
  FClipboardTextLength = 0;
}

void TcxMaskEditRegExprMode::ShowPastedText(const AnsiString& text) {
  if (text == GetEditText()) return;
  FEdit->GetDataBinding()->ShowDisplayValue(Variant(text));
  if (!FEdit->Focused() && !FEdit->GetInExternalText()) FEdit->UpdateEditValue();
}

void TcxMaskEditRegExprMode::PreparePaste() {
  FPasteHead.clear();
  FPasteText.clear();
  FPasteTail.clear();
  if (!HasInnerEdit()) return;
  const AnsiString text = GetEditText();
  const Integer start = std::min<Integer>(GetSelStart(), Integer(text.size()));
  const Integer end = std::min<Integer>(start + GetSelLength(), Integer(text.size()));
  FPasteHead = text.substr(0, std::size_t(start));
  FPasteText = GetClipboardText();
  FPasteTail = text.substr(std::size_t(end));
}

void TcxMaskEditRegExprMode::FinishPaste() {
  // The paste ends here whatever it leaves shown: a text shown later (one the expression refused
  // changes nothing) is no pasted text.
  FClipboardTextLength = 0;
  if (!HasInnerEdit()) return;
  const AnsiString tail = FPasteTail;
  FPasteTail.clear();
  // The text before the paste, then each pasted character the expression takes there; the
  // refused ones are left out, as typing leaves them out.
  FMaskExpression->Restart();
  for (char c : FPasteHead) {
    char ch = c;
    if (!StepShown(ch)) return;
  }
  AnsiString head = FPasteHead;
  for (char c : FPasteText) {
    char ch = c;
    if (FMaskExpression->Step(ch)) head += ch;
  }
  // The text behind the replaced selection stays when it still fits, and goes when it does not.
  FTextBeforeCaret = head;
  FTextAfterCaret = tail;
  if (!TextAfterCaretFits()) FTextAfterCaret.clear();
  ShowPastedText(head + FTextAfterCaret);
  SetSelStart(Integer(head.size()));
  FCaretMoved = false;
}

void TcxMaskEditRegExprMode::RefreshInnerDisplay() {
  TcxMaskEditCustomMode::RefreshInnerDisplay();
  if (!HasInnerEdit()) return;
  // A mask of blanks compiles nothing and is no mask: the value is shown as it is and there is
  // no expression to follow the text with.
  if (!FMaskExpression->IsCompiled()) {
    FTextBeforeCaret.clear();
    FTextAfterCaret.clear();
    return;
  }
  const AnsiString text = GetEditText();
  SetSelStart(Integer(text.size()));
  FTextBeforeCaret = text;
  FTextAfterCaret.clear();
  FMaskExpression->Restart();
  // The text is read as it stands, the characters the expression forces included: none is added
  // while reading. Added, those forced after the first character are taken at once, and the
  // same characters shown next are read again as typed ones (the 7 of a shown +7( as a digit).
  TcxRegExprAutomat* automat = FMaskExpression->GetAutomat();
  const bool caseInsensitive = FMaskExpression->GetCaseInsensitive();
  for (std::size_t i = 0; i < text.size(); ++i) {
    char ch = text[i];
    const char other = OtherCase(ch);
    if (GetCharCase() == ecNormal || other == ch) {
      automat->Step(ch, caseInsensitive);
    } else if (ReadsShownLettersInOneCase()) {
      ch = ResolveShownCase(automat, ch, text.substr(i + 1));
      automat->Step(ch, caseInsensitive);
    } else {
      automat->StepEither(ch, other, caseInsensitive);
    }
  }
}

// ---- The extended mode: forced characters appear by themselves ------------------------------

void TcxMaskEditRegExprExMode::UpdateEditValueAfterCompile() {
  if (!FNeedUpdateEditValue || !FEdit) return;
  FEdit->ChangeEditValue(Variant(FForcedText));
  FNeedUpdateEditValue = false;
}

void TcxMaskEditRegExprExMode::ShiftRight() {
  ResetForcedText();
  if (FTextAfterCaret.empty()) return;
  char c = FTextAfterCaret.front();
  ReadShown(c, FTextAfterCaret.substr(1));
  FTextBeforeCaret += FTextAfterCaret.front();
  FTextAfterCaret.erase(0, 1);
  for (std::size_t i = 0; i < FForcedText.size() && !FTextAfterCaret.empty(); ++i) {
    FTextBeforeCaret += FTextAfterCaret.front();
    FTextAfterCaret.erase(0, 1);
  }
}

void TcxMaskEditRegExprExMode::ShiftLeft() {
  ResetForcedText();
  if (FTextBeforeCaret.empty()) return;
  GetMaskExpression()->StepBack();
  std::size_t count = std::size_t(FRemovedCount) + 1;
  if (GetMaskExpression()->IsAtStart()) count = FTextBeforeCaret.size();
  count = std::min(count, FTextBeforeCaret.size());
  FTextAfterCaret = FTextBeforeCaret.substr(FTextBeforeCaret.size() - count) + FTextAfterCaret;
  FTextBeforeCaret.erase(FTextBeforeCaret.size() - count);
}

// The record follows the caret from where it stands, a typed character together with the
// characters forced after it. A step that jumps over the caret (it landed inside such a run) is
// taken back, and the caret goes where the record stopped: coming from the left it stops before
// the run's typed character, coming from the right behind the run.
void TcxMaskEditRegExprExMode::SyncWithCaret() {
  if (!HasInnerEdit() || !FEdit->HandleAllocated()) return;
  const AnsiString text = GetEditText();
  if (FTextBeforeCaret.empty() && FTextAfterCaret.empty() && !text.empty()) {
    FTextAfterCaret = text;
    GetMaskExpression()->Restart();
    FCaretMoved = true;
  }
  if (!FCaretMoved) return;
  FCaretMoved = false;
  const Integer a = GetSelStart();
  const Integer b = a + GetSelLength();
  auto length = [this] { return Integer(FTextBeforeCaret.size()); };
  if (length() < a) {
    while (length() < a && !FTextAfterCaret.empty()) ShiftRight();
    if (length() > a) ShiftLeft();
  } else if (length() > a) {
    while (length() > a) ShiftLeft();
    if (length() < a) ShiftRight();
  }
  const Integer start = length();
  if (start != a) SetSelStart(start);
  if (a < b) {
    while (length() < b && !FTextAfterCaret.empty()) ShiftRight();
    SetSelStart(start);
    SetSelLength(length() - start);
  }
  ResetForcedText();
}

void TcxMaskEditRegExprExMode::ReapplyTextAfterCaret() {
  ResetForcedText();
  const AnsiString after = FTextAfterCaret;
  for (std::size_t i = 0; i < after.size(); ++i) {
    char ch = after[i];
    ReadShown(ch, after.substr(i + 1));
    FEdit->SendInternalKeyDown(VK_RIGHT);
  }
  SetForced(true);
  for (char c : FForcedText) {
    FTextAfterCaret += c;
    FEdit->SendInternalChar(c);
  }
  SetForced(false);
  for (std::size_t i = 0; i < FTextAfterCaret.size(); ++i) {
    GetMaskExpression()->StepBack();
    FEdit->SendInternalKeyDown(VK_LEFT);
  }
  ResetForcedText();
}

void TcxMaskEditRegExprExMode::RefitTextAfterCaret() {
  SetForced(false);
  if (TextAfterCaretFits())
    ReapplyTextAfterCaret();
  else
    DropTextAfterCaret();
  SetForced(true);
  ResetForcedText();
}

// The caret at 0 in front of the forced prefix standing at the start of a text that goes on behind
// it: nothing is typed there. The prefix's own first character would be accepted in front of it, and the text after it,
// starting with the old prefix, would no longer fit and be lost (+ typed at Home of +7(123)456 left
// +7( only).
bool TcxMaskEditRegExprExMode::CaretBeforeForcedPrefix() {
  if (GetSelStart() != 0 || GetSelLength() > 0 || !FTextBeforeCaret.empty()) return false;
  AnsiString prefix;
  GetEmptyText(prefix);
  const AnsiString text = GetEditText();
  return !prefix.empty() && text.size() > prefix.size() && text.compare(0, prefix.size(), AsShown(prefix)) == 0;
}

// The caret at 0 in front of the forced prefix when the text is that prefix alone (an in-place
// editor opened without selecting puts its caret there): a key typed there goes behind the prefix,
// as over a selection of it. In front of it only the prefix's own first character can be taken (no
// digit of '('\d\d')' is), and a typed a under (Ab)+ would stand in front of the forced Ab.
bool TcxMaskEditRegExprExMode::CaretBeforeForcedPrefixAlone() {
  if (GetSelStart() != 0 || GetSelLength() > 0 || !FTextBeforeCaret.empty()) return false;
  AnsiString prefix;
  GetEmptyText(prefix);
  return !prefix.empty() && GetEditText() == AsShown(prefix);
}

bool TcxMaskEditRegExprExMode::SkipForcedPrefix() {
  if (GetSelStart() != 0 || !FTextBeforeCaret.empty()) return false;
  SetForced(false);
  ResetForcedText();
  SetForced(true);
  if (FForcedText.empty()) return false;
  const AnsiString prefix = FForcedText;
  ResetForcedText();
  FTextBeforeCaret = prefix;
  const Integer end = GetSelStart() + GetSelLength();
  const std::size_t skip = std::min(prefix.size(), FCutText.size());
  FTextAfterCaret = FCutText.substr(skip) + FTextAfterCaret;
  FCutText.clear();
  SetSelStart(Integer(prefix.size()));
  // The selected characters behind the prefix stand after the caret again, still selected: the
  // operation run again behind the prefix cuts them.
  SetSelLength(std::max<Integer>(end - Integer(prefix.size()), 0));
  return true;
}

void TcxMaskEditRegExprExMode::CutSelection() {
  SetForced(false);
  TcxMaskEditRegExprMode::CutSelection();
  SetForced(true);
  if (!FForcedText.empty()) {
    GetMaskExpression()->StepBack();
    ResetForcedText();
  }
}

void TcxMaskEditRegExprExMode::UndoCut() {
  SetForced(false);
  TcxMaskEditRegExprMode::UndoCut();
  SetForced(true);
  if (!FForcedText.empty()) {
    GetMaskExpression()->StepBack();
    ResetForcedText();
  }
}

void TcxMaskEditRegExprExMode::HandleEnter() {
  SetForced(false);
  TcxMaskEditRegExprMode::HandleEnter();
  SetForced(true);
  ResetForcedText();
}

bool TcxMaskEditRegExprExMode::ProcessEnd() {
  SyncWithCaret();
  ResetForcedText();
  SetForced(false);
  TcxMaskEditRegExprMode::ProcessEnd();
  SetForced(true);
  ResetForcedText();
  return true;
}

bool TcxMaskEditRegExprExMode::ProcessHome() {
  SyncWithCaret();
  ResetForcedText();
  TcxMaskEditRegExprMode::ProcessHome();
  ResetForcedText();
  return true;
}

bool TcxMaskEditRegExprExMode::ProcessChar(char& key) {
  if (IsMaskControlChar(key)) return false;
  SyncWithCaret();
  ResetForcedText();
  const bool selected = GetSelLength() > 0;
  if (selected) {
    CutSelection();
    if (SkipForcedPrefix()) return ProcessChar(key);
  } else if (CaretBeforeForcedPrefix()) {
    BeepOnError();
    return false;
  } else if (CaretBeforeForcedPrefixAlone()) {
    // The prefix taken out of the record's text after the caret as a cut would take it.
    FCutText = FTextAfterCaret;
    FTextAfterCaret.clear();
    if (SkipForcedPrefix()) return ProcessChar(key);
    FTextAfterCaret = FCutText;
    FCutText.clear();
  }
  char ch = key;
  if (GetMaskExpression()->Step(ch)) {
    const AnsiString forced = FForcedText;
    ResetForcedText();
    FTextBeforeCaret += ch;
    FTextBeforeCaret += forced;
    if (selected) FEdit->SendInternalKeyDown(VK_DELETE);
    FEdit->SendInternalChar(ch);
    for (char f : forced) FEdit->SendInternalChar(f);
    RefitTextAfterCaret();
  } else {
    if (selected) {
      UndoCut();
      // The record is back as before the cut, with its caret at the selection's start, while the
      // edit box's caret may stand at the selection's other end (a selection moved behind the
      // forced prefix ends where it ended): the next key reads the caret from the edit box again.
      FCaretMoved = true;
    }
    BeepOnError();
  }
  FCutText.clear();
  return false;
}

bool TcxMaskEditRegExprExMode::ProcessBackspace() {
  SyncWithCaret();
  ResetForcedText();
  if (GetSelLength() > 0) {
    CutSelection();
    if (SkipForcedPrefix()) return ProcessBackspace();
    FEdit->SendInternalChar('\b');
    RefitTextAfterCaret();
    FCutText.clear();
    return false;
  }
  if (FTextBeforeCaret.empty()) return false;
  GetMaskExpression()->StepBack();
  if (GetMaskExpression()->IsAtStart() && GetSelStart() == FRemovedCount) {
    // Only forced characters stand before the caret.
    ResetForcedText();
    char c = FTextBeforeCaret.front();
    StepShown(c);
    ResetForcedText();
    BeepOnError();
    return false;
  }
  const Integer count = FRemovedCount + 1;
  const std::size_t before = GetEditText().size();
  for (Integer i = 0; i < count; ++i) FEdit->SendInternalChar('\b');
  const std::size_t lost = before - GetEditText().size();
  FTextBeforeCaret.erase(FTextBeforeCaret.size() - std::min(lost, FTextBeforeCaret.size()));
  ResetForcedText();
  RefitTextAfterCaret();
  return false;
}

bool TcxMaskEditRegExprExMode::ProcessDelete() {
  SyncWithCaret();
  ResetForcedText();
  if (GetSelLength() > 0) return ProcessBackspace();
  if (FTextAfterCaret.empty()) return false;
  if (GetSelStart() == 0) {
    SetForced(false);
    SetForced(true);
    if (!FForcedText.empty()) {
      GetMaskExpression()->StepBack();
      ResetForcedText();
      BeepOnError();
      return false;
    }
  }
  char c = FTextAfterCaret.front();
  ReadShown(c, FTextAfterCaret.substr(1));
  const std::size_t count = 1 + FForcedText.size();
  for (std::size_t i = 0; i < count; ++i) FEdit->SendInternalKeyDown(VK_DELETE);
  FTextAfterCaret.erase(0, std::min(count, FTextAfterCaret.size()));
  GetMaskExpression()->StepBack();
  ResetForcedText();
  RefitTextAfterCaret();
  return false;
}

bool TcxMaskEditRegExprExMode::ProcessLeft() {
  SyncWithCaret();
  ResetForcedText();
  const Integer start = GetSelStart();
  const Integer length = GetSelLength();
  const Integer caret = Integer(FTextBeforeCaret.size());
  const bool shift = FEdit->GetShiftKeyPressed();
  if (length > 0 && start + length == caret && !shift) {
    SetForced(false);
    TcxMaskEditRegExprMode::ProcessLeft();
    ResetForcedText();
    SetForced(true);
    if (!FForcedText.empty()) GetMaskExpression()->StepBack();
    ResetForcedText();
    return true;
  }
  if (length > 0 && start == caret && !shift) return true;
  if (FTextBeforeCaret.empty()) return true;
  TcxMaskEditRegExprMode::ProcessLeft();
  Integer removed = FRemovedCount;
  if (GetMaskExpression()->IsAtStart() && (start == 0 ? length : start) == removed && removed > 0) --removed;
  for (Integer i = 0; i < removed && !FTextBeforeCaret.empty(); ++i) {
    FTextAfterCaret.insert(FTextAfterCaret.begin(), FTextBeforeCaret.back());
    FTextBeforeCaret.pop_back();
    FEdit->SendInternalKeyDown(VK_LEFT, shift ? TShiftState{ssShift} : TShiftState{});
  }
  ResetForcedText();
  return true;
}

bool TcxMaskEditRegExprExMode::ProcessRight() {
  SyncWithCaret();
  ResetForcedText();
  const Integer start = GetSelStart();
  const Integer length = GetSelLength();
  const Integer caret = Integer(FTextBeforeCaret.size());
  const bool shift = FEdit->GetShiftKeyPressed();
  if (length > 0 && start == caret && !shift) {
    SetForced(false);
    TcxMaskEditRegExprMode::ProcessRight();
    ResetForcedText();
    SetForced(true);
    ResetForcedText();
    return true;
  }
  if (length > 0 && start + length == caret && !shift) return true;
  if (FTextAfterCaret.empty()) return true;
  TcxMaskEditRegExprMode::ProcessRight();
  const AnsiString forced = FForcedText;
  for (std::size_t i = 0; i < forced.size() && !FTextAfterCaret.empty(); ++i) {
    FTextBeforeCaret += FTextAfterCaret.front();
    FTextAfterCaret.erase(0, 1);
    FEdit->SendInternalKeyDown(VK_RIGHT, shift ? TShiftState{ssShift} : TShiftState{});
  }
  ResetForcedText();
  return true;
}

void TcxMaskEditRegExprExMode::PreparePaste() {
  SyncWithCaret();
  FPasteTail.clear();
  if (!HasInnerEdit()) return;
  const AnsiString text = GetEditText();
  // A selection from the start takes the forced prefix with it; the prefix stays and the pasted
  // characters go behind it, as typed ones do. Pasted in front of the prefix they would be
  // refused, and only the prefix would be left of them and of the text they replace. So too at
  // caret 0 in front of the prefix standing alone.
  if (GetSelStart() == 0 && (GetSelLength() > 0 || CaretBeforeForcedPrefixAlone())) {
    AnsiString prefix;
    GetEmptyText(prefix);
    prefix = AsShown(prefix);
    const Integer prefixLength = std::min<Integer>(Integer(prefix.size()), Integer(text.size()));
    if (prefixLength > 0 && text.compare(0, std::size_t(prefixLength), prefix, 0, std::size_t(prefixLength)) == 0) {
      const Integer end = GetSelLength();
      SetSelStart(prefixLength);
      SetSelLength(std::max<Integer>(end - prefixLength, 0));
    }
  }
  const Integer start = std::min<Integer>(GetSelStart(), Integer(text.size()));
  // Under a forced case the text around the paste is taken from the record, in the cases the
  // expression took its letters in, while it is the text shown: the shown case alone can lead the
  // text before the paste along another branch, which then refuses what was pasted.
  const AnsiString known = FTextBeforeCaret + FTextAfterCaret;
  const AnsiString& source = GetCharCase() != ecNormal && AsShown(known) == AsShown(text) ? known : text;
  FPasteHead = source.substr(0, std::size_t(start));
  // In front of the forced prefix nothing is pasted, as nothing is typed there.
  FPasteText = CaretBeforeForcedPrefix() ? AnsiString() : GetClipboardText();
  const Integer end = std::min<Integer>(start + GetSelLength(), Integer(text.size()));
  FPasteTail = source.substr(std::size_t(end));
}

// The characters at the end of the text that the expression forced there: those it forces after
// the text without them. The text may be the record (letters in the cases the expression took
// them in) or the text shown (in the forced case): both are compared as shown.
AnsiString TcxMaskEditRegExprExMode::ForcedRunBefore(const AnsiString& text) {
  TcxRegExpr* expression = GetMaskExpression();
  AnsiString run;
  for (std::size_t k = text.size(); k > 0 && run.empty(); --k) {
    expression->SetInsertForcedChars(false);
    expression->Restart();
    bool fits = true;
    for (std::size_t i = 0; fits && i < text.size() - k; ++i) {
      char ch = text[i];
      fits = ReadShown(ch, text.substr(i + 1));
    }
    if (!fits) continue;
    ResetForcedText();
    expression->SetInsertForcedChars(true);
    if (AsShown(FForcedText) == AsShown(text.substr(text.size() - k))) run = FForcedText;
  }
  expression->SetInsertForcedChars(false);
  expression->Restart();
  ResetForcedText();
  for (std::size_t i = 0; i < text.size(); ++i) {
    char ch = text[i];
    if (!ReadShown(ch, text.substr(i + 1))) break;
  }
  return run;
}

bool TcxMaskEditRegExprExMode::SameForcedChar(char pasted, char forced) const {
  const AnsiString p(1, pasted);
  const AnsiString f(1, forced);
  if (AsShown(p) == AsShown(f)) return true;
  return GetMaskExpression()->GetCaseInsensitive() && AnsiUpperCase(p) == AnsiUpperCase(f);
}

void TcxMaskEditRegExprExMode::FinishPaste() {
  if (!HasInnerEdit()) return;
  const AnsiString tail = FPasteTail;
  FPasteTail.clear();
  // The text before the paste, then the pasted characters as typing takes them: each one the
  // expression accepts there, followed by the characters it forces after it; refused ones are
  // left out. The text behind the replaced selection follows when it still fits.
  SetForced(false);
  GetMaskExpression()->Restart();
  bool headFits = true;
  for (std::size_t i = 0; headFits && i < FPasteHead.size(); ++i) {
    char ch = FPasteHead[i];
    if (!ReadShown(ch, FPasteHead.substr(i + 1))) headFits = false;
  }
  if (headFits) {
    auto collectForced = [this] {
      ResetForcedText();
      SetForced(true);
      const AnsiString forced = FForcedText;
      SetForced(false);
      ResetForcedText();
      return forced;
    };
    // Pasted characters that repeat the forced ones standing at their place are those forced
    // characters (a value copied as it is shown): stepped as typed ones, the 7 of a forced +7(
    // would be taken for the first digit. The run before the caret comes first.
    // Characters that only begin like the run are typed ones when the mask takes the first of
    // them there as typed: AC behind the forced AB of 'AB'[A-Z]+ is A and C, while the + of a
    // +79... behind a forced +7( can only be the forced one.
    AnsiString run = ForcedRunBefore(FPasteHead);
    std::size_t matched = 0;
    AnsiString head = FPasteHead;
    AnsiString forced;
    bool taken = false;
    auto typedFirst = [this, &run] {
      char ch = run[0];
      if (!GetMaskExpression()->Step(ch)) return false;
      GetMaskExpression()->StepBack();
      return true;
    };
    const AnsiString& pasted = FPasteText;
    for (std::size_t i = 0; i < pasted.size(); ++i) {
      const char c = pasted[i];
      // A copy of the forced run may have its letters in the case shown or in the mask's own, or,
      // when the mask reads letters without case, in either.
      if (matched < run.size() && SameForcedChar(c, run[matched])) {
        ++matched;
        const bool partialAtEnd = i + 1 == pasted.size() && matched < run.size();
        if (!partialAtEnd || !typedFirst()) continue;
        i -= matched;
        matched = run.size();
        continue;
      }
      if (matched > 0 && matched < run.size() && typedFirst()) {
        i -= matched + 1;
        matched = run.size();
        continue;
      }
      matched = run.size();
      char ch = c;
      if (!GetMaskExpression()->Step(ch)) continue;
      head += forced;
      head += ch;
      forced = collectForced();
      run = forced;
      matched = 0;
      taken = true;
    }
    if (!taken) forced = collectForced();
    // The characters forced after the pasted ones may still stand in front of the tail.
    const std::size_t skip = tail.compare(0, forced.size(), AsShown(forced)) == 0 ? forced.size() : 0;
    bool tailFits = true;
    for (std::size_t i = skip; tailFits && i < tail.size(); ++i) {
      char ch = tail[i];
      if (!ReadShown(ch, tail.substr(i + 1))) tailFits = false;
    }
    // A tail that fits gets the characters forced after it, as typing's reapplied tail does.
    const AnsiString shown =
        head + forced + (tailFits && !tail.empty() ? tail.substr(skip) + collectForced() : AnsiString());
    ShowPastedText(shown);
    SetSelStart(Integer(head.size() + forced.size()));
    // The record holds the text as built, its letters in the cases the expression took them in;
    // reading the shown text anew keeps them (TextAssigned).
    FTextBeforeCaret = shown;
    FTextAfterCaret.clear();
  }
  SetForced(true);
  TextAssigned(GetEditText());
}

void TcxMaskEditRegExprExMode::TextAssigned(const AnsiString& text) {
  // Under a forced case the shown letters do not tell the case the expression took them in, and
  // the same shown text can be two texts the expression takes in different ways (under
  // [a-z]B|[A-Z][bc] in lower case, a typed A and b, or a typed a and the B it forces, both show
  // ab). While the text assigned is still the one the record holds, shown the same, its letters
  // are read in the record's cases, so a forced character stays forced and a typed one typed.
  // A value with cases of its own (one the program set) is read in those: the editor stores what
  // it takes in the case it shows.
  if (GetCharCase() == ecNormal || text != AsShown(text)) {
    ReadAssignedText(text);
    return;
  }
  const AnsiString value = FEdit ? VarToStr(FEdit->GetEditValueProperty()) : AnsiString();
  const AnsiString known = FTextBeforeCaret + FTextAfterCaret;
  if (value != AsShown(value) && AsShown(value) == text)
    ReadAssignedText(value);
  // A revert (Esc) shows the stored value again: it is read as it was when it was stored, not as
  // the letters typed since (shown the same) were.
  else if (FEdit && FEdit->GetRevertingValue() && value == FStoredValue && AsShown(FStoredReading) == text)
    ReadAssignedText(FStoredReading);
  else
    ReadAssignedText(AsShown(known) == text ? known : text);
}

void TcxMaskEditRegExprExMode::ValueStored(const AnsiString& value) {
  const AnsiString known = FTextBeforeCaret + FTextAfterCaret;
  FStoredValue = value;
  FStoredReading = GetCharCase() != ecNormal && AsShown(known) == AsShown(value) ? known : value;
}

void TcxMaskEditRegExprExMode::ReadAssignedText(const AnsiString& text) {
  SetForced(false);
  GetMaskExpression()->Restart();
  for (std::size_t i = 0; i < text.size(); ++i) {
    char ch = text[i];
    ReadShown(ch, text.substr(i + 1));
  }
  ResetForcedText();
  SetForced(true);
  FTextBeforeCaret = text + FForcedText;
  FTextAfterCaret.clear();
  ResetForcedText();
  if (HasInnerEdit()) {
    FCaretMoved = true;
    SyncWithCaret();
  }
  FClipboardTextLength = 0;
}

// ==== Mask editor properties ==================================================================

namespace {

// Registered at start-up, so that a program finds the mask editor by its properties' class name
// (a grid column read from a form description) before it has made one.
const bool kMaskEditRegistered = [] {
  GetEditPropertiesRegistry()->AddClass(TcxMaskEditProperties::StaticClass(),
                                        GetLocalizedResourceString(&scxSEditRepositoryMaskItem));
  FilterEditsController()->AddRegistration(TcxMaskEditProperties::StaticClass(),
                                          TcxFilterMaskEditHelper::StaticClass());
  return true;
}();

using TMaskModePtr = std::unique_ptr<TcxMaskEditCustomMode, orv::FreeDeleter>;

}  // namespace

const orv::EnumNames<TcxEditMaskKind> kEditMaskKindNames("TcxEditMaskKind",
                                                          {"emkStandard", "emkRegExpr", "emkRegExprEx"});

// MaskKind stands before EditMask, so that a form description sets the kind before the mask is
// compiled.
ORV_PUBLISH(TcxMaskEditProperties) {
  orv::PublishEditPropertiesRun(
      p, {"Alignment", "AlwaysShowBlanksAndLiterals", "AssignedValues", "AutoSelect", "BeepOnError",
          "CaseInsensitive", "CharCase", "ClearKey", "EchoMode", "HideSelection", "IgnoreMaskBlank",
          "ImeMode", "ImeName", "IncrementalSearch", "LookupItems", "LookupItemsSorted", "MaskKind", "EditMask", "MaxLength",
          "OEMConvert", "PasswordChar", "ReadOnly", "UseLeftAlignmentOnEditing", "ValidateOnEnter", "OnChange",
          "OnEditValueChanged", "OnNewLookupDisplayText", "OnValidate"});
}

ORV_PUBLISH(TcxMaskEdit) {
  using T = TcxMaskEdit;
  orv::PublishTextEditorSet(p);
  p.Property("Properties", [](T* x) { return x->GetProperties(); },
             [](T* x, TcxMaskEditProperties* v) { x->SetProperties(v); });
  p.Property("Text", [](T* x) { return x->GetTextProperty(); }, [](T* x, AnsiString v) { x->SetTextProperty(v); });
}

TcxCustomMaskEditProperties::TcxCustomMaskEditProperties(TPersistent* owner) : TcxCustomTextEditProperties(owner) {
  SetMaskKind(emkStandard);
  FAlwaysShowBlanksAndLiterals = false;
  SetValidateOnEnter(true);
  SetCaseInsensitive(true);
}

void TcxCustomMaskEditProperties::BeforeDestruction() {
  orv::Free(FTempMode);
  FTempMode = nullptr;
  inherited::BeforeDestruction();
}

void TcxCustomMaskEditProperties::Assign(TPersistent* source) {
  auto* s = dynamic_cast<TcxCustomMaskEditProperties*>(source);
  if (!s) {
    inherited::Assign(source);
    return;
  }
  BeginUpdate();
  try {
    inherited::Assign(source);
    SetMaskKind(s->FMaskKind);
    SetEditMask(s->FEditMask);
    SetCaseInsensitive(s->FCaseInsensitive);
    FIgnoreMaskBlank = s->FIgnoreMaskBlank;
    SetAlwaysShowBlanksAndLiterals(s->FAlwaysShowBlanksAndLiterals);
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

void TcxCustomMaskEditProperties::SetAlwaysShowBlanksAndLiterals(Boolean value) {
  if (FAlwaysShowBlanksAndLiterals == value) return;
  FAlwaysShowBlanksAndLiterals = value;
  Changed();
}

void TcxCustomMaskEditProperties::SetCaseInsensitive(Boolean value) {
  FCaseInsensitive = value || GetCharCase() != ecNormal;
  Changed();
}

AnsiString TcxCustomMaskEditProperties::GetEditMask() {
  if (FMaskKind == emkStandard && IsEmptyMask(FEditMask)) {
    IcxEditDefaultValuesProvider* provider = GetDefaultValuesProvider();
    return provider ? provider->DefaultEditMask() : AnsiString();
  }
  return FEditMask;
}

void TcxCustomMaskEditProperties::SetEditMask(const AnsiString& value) {
  if (value == GetEditMask()) {
    FEditMask = value;
    return;
  }
  {
    TMaskModePtr mode(GetModeClass(FMaskKind).Create(nullptr, static_cast<orv::IMaskModeProperties*>(this)));
    mode->Compile(value);
  }
  FEditMask = value;
  Changed();
}

void TcxCustomMaskEditProperties::SetMaskKind(TcxEditMaskKind value) {
  if (FMaskKind == value) return;
  FMaskKind = value;
  Changed();
}

Boolean TcxCustomMaskEditProperties::IsMasked() { return !IsEmptyMask(GetEditMask()); }

TcxMaskEditCustomMode* TcxCustomMaskEditProperties::CreateCompiledMode() {
  if (!IsMasked()) return nullptr;
  TMaskModePtr mode(GetModeClass(FMaskKind).Create(nullptr, static_cast<orv::IMaskModeProperties*>(this)));
  mode->Compile(GetEditMask());
  return mode.release();
}

TcxMaskEditCustomModeClass TcxCustomMaskEditProperties::GetModeClass(TcxEditMaskKind kind) {
  switch (kind) {
    case emkRegExpr: return TcxMaskEditRegExprMode::StaticClass();
    case emkRegExprEx: return TcxMaskEditRegExprExMode::StaticClass();
    default: return TcxMaskEditStandardMode::StaticClass();
  }
}

TcxCustomEditClass TcxCustomMaskEditProperties::GetEditClass() { return TcxMaskEdit::StaticClass(); }

Integer TcxCustomMaskEditProperties::GetDisplayFormatOptions() { return IsMasked() ? 0 : dfoSupports; }

Boolean TcxCustomMaskEditProperties::AcceptsEditValueFocused(const Variant& value, Boolean focused) {
  return IsMasked() || inherited::AcceptsEditValueFocused(value, focused);
}

namespace {

// Whether `formatted`, a text fitted into a mask, leaves out or changes characters of `text`
// other than in their case.
// Each letter of `formatted` (a text fitted into a regular expression, which may change the case
// of its letters and leave characters out) in the case the same letter has in `given`.
void KeepGivenCase(const AnsiString& given, AnsiString& formatted) {
  std::size_t next = 0;
  for (char& c : formatted) {
    std::size_t i = next;
    while (i < given.size() && AnsiUpperCase(AnsiString(1, given[i])) != AnsiUpperCase(AnsiString(1, c))) ++i;
    if (i == given.size()) break;
    c = given[i];
    next = i + 1;
  }
}

bool DropsCharacters(const AnsiString& text, const AnsiString& formatted) {
  return formatted.size() < text.size() || AnsiUpperCase(formatted.substr(0, text.size())) != AnsiUpperCase(text);
}

}  // namespace

void TcxCustomMaskEditProperties::EditValueToDisplayValue(const Variant& value, Variant& displayValue,
                                                          Boolean focused) {
  IcxEditDefaultValuesProvider* provider = GetDefaultValuesProvider();
  if (!IsMasked() || (!focused && provider && provider->HasDefaultDisplayFormat(true))) {
    inherited::EditValueToDisplayValue(value, displayValue, focused);
    return;
  }
  const AnsiString text = VarIsNull(value) || VarIsEmpty(value) ? AnsiString() : VarToStr(value);
  const AnsiString mask = GetEditMask();
  if (!FTempMode || FTempMode->ClassType() != GetModeClass(FMaskKind) || FTempMode->GetEditMask() != mask) {
    orv::Free(FTempMode);
    FTempMode = nullptr;
    FTempMode = CreateCompiledMode();
  }
  AnsiString result = text;
  if (FTempMode) {
    const bool standard = FTempMode->InheritsFrom(TcxMaskEditStandardMode::StaticClass());
    // A mask fits the text as the editor shows it, in its character case: a regular expression
    // reads the forced case's letters as those it took, and a classic mask reads a letter literal
    // stored in the forced case (the x of LLxLL as X) as its own literal, so the letters after it
    // keep their places.
    FTempMode->SetCharCase(GetCharCase());
    if (focused || !standard || FAlwaysShowBlanksAndLiterals)
      FTempMode->GetFormattedText(text, false, result);
    else
      FTempMode->GetStrippedText(text, false, result);
    // Under a forced case the edit box shows the letters in that case anyway; the text keeps the
    // letters in the case the value has them, so the editor's Text is its value.
    if (!standard && GetCharCase() != ecNormal) KeepGivenCase(text, result);
    // A value stored while the editor forced a character case holds its letters in that case, and
    // a letter range takes one case only: once the case is normal again such a value would show
    // empty and be lost to the next typing. When the mask takes the whole value with its letters
    // read in either case, it shows as the mask takes it, as the focused editor shows it.
    if (!standard && GetCharCase() == ecNormal && DropsCharacters(text, result)) {
      AnsiString anyCase;
      FTempMode->SetCharCase(ecUpperCase);
      FTempMode->GetFormattedText(text, false, anyCase);
      FTempMode->SetCharCase(ecNormal);
      if (!DropsCharacters(text, anyCase)) result = anyCase;
    }
    // Likewise a classic mask's letter literal stored in the forced case (the x of llxll as X):
    // read as a letter once the case is normal again, it would hop into the next position and
    // push the value's own characters along. When the value, its literals read in either case,
    // keeps every character in place, it shows so.
    if (standard && GetCharCase() == ecNormal) {
      AnsiString stripped;
      FTempMode->GetStrippedText(text, false, stripped);
      if (DropsCharacters(text, stripped)) {
        AnsiString anyCaseStripped;
        AnsiString anyCase;
        FTempMode->SetCharCase(ecUpperCase);
        FTempMode->GetStrippedText(text, false, anyCaseStripped);
        if (!DropsCharacters(text, anyCaseStripped)) {
          if (focused || FAlwaysShowBlanksAndLiterals)
            FTempMode->GetFormattedText(text, false, anyCase);
          else
            anyCase = anyCaseStripped;
          result = anyCase;
        }
        FTempMode->SetCharCase(ecNormal);
      }
    }
  }
  displayValue = Variant(result);
}

void TcxCustomMaskEditProperties::CheckDisplayValue(Variant& displayValue, AnsiString& errorText,
                                                    TcxCustomEdit* editor, Boolean& error) {
  auto* maskEdit = dynamic_cast<TcxCustomMaskEdit*>(editor);
  if (!error) {
    if (IsMasked() && maskEdit && maskEdit->GetMode()) {
      error = !maskEdit->GetMode()->IsTextValid(VarIsNull(displayValue) ? AnsiString() : VarToStr(displayValue));
      if (error) errorText = GetLocalizedResourceString(&scxMaskEditInvalidEditValue);
    } else {
      error = false;
    }
  }
  inherited::CheckDisplayValue(displayValue, errorText, editor, error);
}

void TcxCustomMaskEditProperties::NotifyChanged() {
  orv::Free(FTempMode);
  FTempMode = nullptr;
  inherited::NotifyChanged();
}

void TcxCustomMaskEditProperties::MaxLengthChanged() {
  if (!IsMasked()) {
    inherited::MaxLengthChanged();
    return;
  }
  if (FMaxLengthLock) return;
  FMaxLengthLock = true;
  BeginUpdate();
  try {
    SetMaxLength(0);
  } catch (...) {
    FMaxLengthLock = false;
    EndUpdate();
    throw;
  }
  FMaxLengthLock = false;
  EndUpdate();
}

void TcxCustomMaskEditProperties::SetCharCase(TEditCharCase value) {
  if (value == ecUpperCase || value == ecLowerCase) FCaseInsensitive = true;
  inherited::SetCharCase(value);
}

Boolean TcxCustomMaskEditProperties::UseLookupData() { return !IsMasked() && inherited::UseLookupData(); }

// ==== The mask editor =========================================================================

TcxCustomMaskEdit::~TcxCustomMaskEdit() { orv::Free(FMode); }

TcxCustomEditPropertiesClass TcxCustomMaskEdit::GetPropertiesClass() {
  return TcxCustomMaskEditProperties::StaticClass();
}

void TcxCustomMaskEdit::CreateMode() {
  TcxCustomMaskEditProperties* properties = GetMaskProperties();
  orv::Free(FMode);
  FMode = nullptr;
  FMode = properties->GetModeClass(properties->GetMaskKind())
              .Create(this, static_cast<orv::IMaskModeProperties*>(properties));
}

void TcxCustomMaskEdit::Initialize() {
  inherited::Initialize();
  TcxCustomMaskEditProperties* properties = GetMaskProperties();
  FMode = properties->GetModeClass(emkStandard).Create(this, static_cast<orv::IMaskModeProperties*>(properties));
  FShiftKeyPressed = false;
  AnsiString empty;
  FMode->GetEmptyText(empty);
  properties->SetEmptyString(empty);
}

void TcxCustomMaskEdit::Loaded() {
  inherited::Loaded();
  if (FMode && IsMasked()) {
    orv::TEditChangeEventsLock changeLock(this);
    UpdateDisplayValueFromText();
    changeLock.Unlock();
  }
}

void TcxCustomMaskEdit::UpdateDisplayValueFromText() {
  const Boolean oldStoring = FStoringOwnText;
  FStoringOwnText = true;
  try {
    StoreDisplayValue(Variant(GetText()));
  } catch (...) {
    FStoringOwnText = oldStoring;
    throw;
  }
  FStoringOwnText = oldStoring;
}

AnsiString TcxCustomMaskEdit::GetInnerText() {
  IcxCustomInnerEdit* inner = GetInnerEdit();
  if (!inner) return {};
  Variant v;
  inner->GetEditValue(v);
  return VarIsNull(v) ? AnsiString() : VarToStr(v);
}

Integer TcxCustomMaskEdit::GetInnerSelStart() {
  IcxInnerTextEdit* inner = GetInnerTextEdit();
  return inner && inner->GetControl()->HandleAllocated() ? inner->GetSelStart() : 0;
}

Integer TcxCustomMaskEdit::GetInnerSelLength() {
  IcxInnerTextEdit* inner = GetInnerTextEdit();
  return inner && inner->GetControl()->HandleAllocated() ? inner->GetSelLength() : 0;
}

void TcxCustomMaskEdit::SetSelStartInternal(Integer value) {
  IcxInnerTextEdit* inner = GetInnerTextEdit();
  if (!inner) return;
  const Boolean old = FInternalSelectionChange;
  FInternalSelectionChange = true;
  inner->SetSelStart(value);
  FInternalSelectionChange = old;
}

void TcxCustomMaskEdit::SetSelLengthInternal(Integer value) {
  IcxInnerTextEdit* inner = GetInnerTextEdit();
  if (!inner) return;
  const Boolean old = FInternalSelectionChange;
  FInternalSelectionChange = true;
  inner->SetSelLength(value);
  FInternalSelectionChange = old;
}

namespace {

// While an internal key message is handled, Shift, Ctrl and Alt read as the message means them,
// not as the keyboard holds them: a Right that the mode sends while the user still holds Ctrl
// (for the Ctrl+X that cut) moves one character, not one word.
class TInternalModifiers {
 public:
  explicit TInternalModifiers(TShiftState shift) {
    GetKeyboardState(FSaved);
    BYTE state[256];
    std::copy(std::begin(FSaved), std::end(FSaved), std::begin(state));
    auto set = [&state](int key, bool down) { state[key] = down ? Byte(state[key] | 0x80) : Byte(state[key] & 0x7F); };
    for (int key : {VK_SHIFT, VK_LSHIFT, VK_RSHIFT}) set(key, shift.Contains(ssShift));
    for (int key : {VK_CONTROL, VK_LCONTROL, VK_RCONTROL}) set(key, shift.Contains(ssCtrl));
    for (int key : {VK_MENU, VK_LMENU, VK_RMENU}) set(key, shift.Contains(ssAlt));
    SetKeyboardState(state);
  }
  ~TInternalModifiers() { SetKeyboardState(FSaved); }
  TInternalModifiers(const TInternalModifiers&) = delete;
  TInternalModifiers& operator=(const TInternalModifiers&) = delete;

 private:
  BYTE FSaved[256];
};

}  // namespace

void TcxCustomMaskEdit::SendInternalKeyDown(Word key, TShiftState shift) {
  IcxCustomInnerEdit* inner = GetInnerEdit();
  if (!inner || !inner->GetControl()->HandleAllocated()) return;
  orv::TFlagScope internal(FInternalKeyMessage, true);
  TInternalModifiers modifiers(shift);
  SendMessage(inner->GetControl()->GetHandle(), WM_KEYDOWN, key, 1);
}

void TcxCustomMaskEdit::SendInternalChar(char ch) {
  IcxCustomInnerEdit* inner = GetInnerEdit();
  if (!inner || !inner->GetControl()->HandleAllocated()) return;
  orv::TFlagScope internal(FInternalKeyMessage, true);
  TInternalModifiers modifiers{TShiftState{}};
  SendMessage(inner->GetControl()->GetHandle(), WM_CHAR, WPARAM(Byte(ch)), 1);
}

void TcxCustomMaskEdit::KeyDown(Word& key, TShiftState shift) {
  if (FInternalKeyMessage) return;
  inherited::KeyDown(key, shift);
}

void TcxCustomMaskEdit::KeyPress(char& key) {
  if (FInternalKeyMessage) return;
  inherited::KeyPress(key);
}

void TcxCustomMaskEdit::KeyUp(Word& key, TShiftState shift) {
  if (FInternalKeyMessage) return;
  inherited::KeyUp(key, shift);
}

void TcxCustomMaskEdit::SynchronizeModeText(const AnsiString& text) {
  if (FMode && IsMasked() && CanSynchronizeModeText()) FMode->TextAssigned(text);
}

// The editor's text: what it shows, stripped of the mask's literals and blanks. An unfocused
// classic mask already shows its value stripped; stripping that once more would read the value's
// own characters as literals (a space where the mask has a space literal, or under a forced case
// an X where it has the literal x) and shift the rest, so Text would no longer be the value.
void TcxCustomMaskEdit::UpdateMaskText() {
  const AnsiString shown = GetInnerText();
  TcxCustomMaskEditProperties* properties = GetMaskProperties();
  IcxEditDefaultValuesProvider* provider = properties->GetDefaultValuesProvider();
  const Boolean shownStripped = !IsFocusedForDisplay() && !GetModifiedAfterEnter() &&
                                FMode->InheritsFrom(TcxMaskEditStandardMode::StaticClass()) &&
                                !properties->GetAlwaysShowBlanksAndLiterals() &&
                                !(provider && provider->HasDefaultDisplayFormat(true));
  FMaskText.clear();
  if (shownStripped && IsMasked())
    FMaskText = shown;
  else
    FMode->GetStrippedText(shown, true, FMaskText);
}

void TcxCustomMaskEdit::StoreDisplayValue(const Variant& value) {
  if (!FMode || !IsMasked() || GetComponentState().Contains(csLoading)) {
    inherited::StoreDisplayValue(value);
    return;
  }
  const AnsiString text = VarIsNull(value) ? AnsiString() : VarToStr(value);
  AnsiString shown;
  // The editor's own Text is its value: with a mask that leaves its literals out it holds only the
  // editable positions' characters, which a fitting that keeps the literal positions would shift
  // (a value's space into a space literal's place).
  const bool keepLiteralPositions = !FStoringOwnText;
  const bool standard = FMode->InheritsFrom(TcxMaskEditStandardMode::StaticClass());
  if (Focused() || !standard || GetMaskProperties()->GetAlwaysShowBlanksAndLiterals())
    FMode->GetFormattedText(text, keepLiteralPositions, shown);
  else
    FMode->GetStrippedText(text, keepLiteralPositions, shown);
  // Under an upper- or lower-case CharCase a regular expression reads each letter in the case
  // that leads its branch on and hands it back in that case, while the edit box shows every
  // letter in the forced case whatever the stored one is: the letters the mask keeps keep the
  // case they were given, so a Text read back from a form description is the value written.
  if (!standard && GetMaskProperties()->GetCharCase() != ecNormal) KeepGivenCase(text, shown);
  inherited::StoreDisplayValue(Variant(shown));
  // The text now shown is the editor's text, also where showing it raised no change notice.
  UpdateMaskText();
  SynchronizeModeText(GetText());
}

void TcxCustomMaskEdit::UpdateDisplayValue() {
  inherited::UpdateDisplayValue();
  if (FMode && IsMasked()) {
    UpdateMaskText();
    SynchronizeModeText(GetText());
  }
}

void TcxCustomMaskEdit::UndoPerformed() { SynchronizeModeText(GetText()); }

void TcxCustomMaskEdit::UpdateEditValue() {
  inherited::UpdateEditValue();
  if (auto* extended = dynamic_cast<TcxMaskEditRegExprExMode*>(FMode); extended && IsMasked())
    extended->ValueStored(VarToStr(GetEditValueProperty()));
}

void TcxCustomMaskEdit::RevertValue() {
  FRevertingValue = true;
  try {
    inherited::RevertValue();
  } catch (...) {
    FRevertingValue = false;
    throw;
  }
  FRevertingValue = false;
}

void TcxCustomMaskEdit::DisplayValueToEditValue(const Variant& displayValue, Variant& editValue, Boolean focused) {
  TcxCustomMaskEditProperties* properties = GetMaskProperties();
  if (FMode && IsMasked()) {
    // An unfocused classic mask that always shows its blanks and literals shows the blank
    // character in the unfilled positions; the value has the text's spaces there, also where the
    // mask keeps its literals in the value.
    if (focused || !dynamic_cast<TcxMaskEditStandardMode*>(FMode) || properties->GetAlwaysShowBlanksAndLiterals()) {
      AnsiString stripped;
      FMode->GetStrippedText(VarIsNull(displayValue) ? AnsiString() : VarToStr(displayValue), true, stripped);
      editValue = Variant(stripped);
      return;
    }
  }
  inherited::DisplayValueToEditValue(displayValue, editValue, focused);
}

void TcxCustomMaskEdit::HandleInnerEditChange(TObject* sender) {
  if (FMode) {
    UpdateMaskText();
  }
  inherited::HandleInnerEditChange(sender);
}

// The text the editor shows is its text also where showing it raises no change notice (editors
// whose value is not their text, such as an image combo box, are not told of their own writes).
void TcxCustomMaskEdit::SetInnerDisplayValue(const Variant& value) {
  inherited::SetInnerDisplayValue(value);
  if (FMode) {
    UpdateMaskText();
  }
}

void TcxCustomMaskEdit::DoGetText(AnsiString& text) {
  if (FMode && IsMasked()) {
    text = FMaskText;
    return;
  }
  inherited::DoGetText(text);
}

Boolean TcxCustomMaskEdit::DoSetText(const AnsiString& text) {
  if (!FMode || !IsMasked()) return inherited::DoSetText(text);
  ChangeEditValue(Variant(text));
  // A Text read from a form description is the value the editor wrote; its mask is compiled only
  // once loading ends, so the shown text cannot be stripped back to it yet.
  if (GetComponentState().Contains(csLoading)) FMaskText = text;
  StoreEditValueField(Variant(FMaskText));
  return true;
}

Boolean TcxCustomMaskEdit::CanEditPlainText() {
  return GetMaskProperties()->GetEditMask().empty() && inherited::CanEditPlainText();
}

Boolean TcxCustomMaskEdit::CaseChangeWouldDropTypedText() {
  if (!GetModifiedAfterEnter() || IsInnerEditPending()) return false;
  AnsiString text;
  GetDisplayText(text);
  AnsiString formatted;
  FMode->GetFormattedText(text, true, formatted);
  return DropsCharacters(text, formatted);
}

void TcxCustomMaskEdit::HandlePropertiesChange(TObject* sender) {
  TcxCustomMaskEditProperties* properties = GetMaskProperties();
  if (!FMode) {
    inherited::HandlePropertiesChange(sender);
    return;
  }
  Boolean maskChanged = false;
  Boolean kindChanged = false;
  Boolean caseChanged = false;
  Boolean echoChanged = false;
  Integer savedStart = 0;
  Integer savedLength = 0;
  const Boolean oldLock = false;
  properties->SetChangeLock(true);
  try {
    const AnsiString oldMask = properties->GetEditMask();
    maskChanged = FMode->GetEditMask() != oldMask || properties->GetInFormatChange();
    kindChanged = FMode->GetKind() != properties->GetMaskKind();
    caseChanged = properties->GetCharCase() != FMode->GetCharCase();
    Boolean ownMaskCleared = false;
    if (kindChanged) {
      const Boolean standardBefore = FMode->GetKind() == emkStandard;
      const Boolean standardAfter = properties->GetMaskKind() == emkStandard;
      if (standardBefore != standardAfter) {
        properties->ClearOwnEditMask();
        ownMaskCleared = true;
      }
      const TEditCharCase seenCase = FMode->GetCharCase();
      CreateMode();
      // The edit box goes on showing its letters in the case forced on it: a new mode reads them
      // back as the old one did, not as typed in the normal case.
      FMode->SetCharCase(seenCase);
      FMode->Compile(properties->GetEditMask());
      if (IsMasked()) FMode->RefreshInnerDisplay();
      AnsiString empty;
      FMode->GetEmptyText(empty);
      properties->SetEmptyString(empty);
    }
    if (maskChanged) {
      properties->SetMaxLength(0);
      FMode->Compile(oldMask);
      if (ownMaskCleared) properties->SetOwnEditMask(oldMask);
      if (!oldMask.empty()) {
        FMode->RefreshInnerDisplay();
      } else if (dynamic_cast<TcxMaskEditStandardMode*>(FMode) && HandleAllocated() && GetInnerSelLength() == 1) {
        SetSelLengthInternal(0);
      }
      AnsiString empty;
      FMode->GetEmptyText(empty);
      properties->SetEmptyString(empty);
    }
    if (caseChanged) {
      if (properties->GetCharCase() == ecNormal) {
        if (IcxInnerTextEdit* inner = GetInnerTextEdit()) inner->SetCharCase(ecNormal);
        // Only a mask shows the value anew: without one the mode's formatting has no positions to
        // fit the text into and would blank what the user typed. A typed text that the mask would
        // not take back in full is kept as shown: a case change only changes how letters look.
        if (IsMasked() && !CaseChangeWouldDropTypedText()) FMode->RefreshInnerDisplay();
      }
      FMode->SetCharCase(properties->GetCharCase());
    }
    echoChanged = properties->GetEchoMode() != FMode->GetEchoMode();
    if (echoChanged && HandleAllocated()) {
      savedStart = GetInnerSelStart();
      savedLength = GetInnerSelLength();
    }
    Variant value;
    if (!IsInnerEditPending()) GetEditValue(value);
    if ((IsInnerEditPending() || !VarIsNull(value)) && IsMasked()) FMode->UpdateEditValueAfterCompile();
  } catch (...) {
    properties->SetChangeLock(oldLock);
    throw;
  }
  properties->SetChangeLock(oldLock);
  if (auto* regExpr = dynamic_cast<TcxMaskEditRegExprMode*>(FMode)) regExpr->ApplyCaseInsensitive();
  inherited::HandlePropertiesChange(sender);
  if (echoChanged) {
    if (HandleAllocated()) {
      SetSelStartInternal(savedStart);
      SetSelLengthInternal(savedLength);
    }
    FMode->SetEchoMode(properties->GetEchoMode());
  }
  if (caseChanged || kindChanged || maskChanged) UpdateMaskText();
}

void TcxCustomMaskEdit::DoEditKeyDown(Word& key, TShiftState shift) {
  TcxCustomMaskEditProperties* properties = GetMaskProperties();
  const TShortCut shortCut = ShortCut(key, shift.Contains(ssShift), shift.Contains(ssCtrl), shift.Contains(ssAlt));
  if (!FMode || !IsMasked() || (properties->GetClearKey() != 0 && shortCut == properties->GetClearKey()) ||
      (GetDefaultButtonIndex() >= 0 && shortCut == properties->GetClickKey())) {
    inherited::DoEditKeyDown(key, shift);
    return;
  }
  orv::TObjectLinkGuard guard(this);
  if (!CanProcessKeyDown(key, shift)) {
    NotifyKeyToOwner(key, shift);
    key = 0;
    return;
  }
  if (key == VK_TAB) {
    inherited::DoEditKeyDown(key, shift);
    return;
  }
  FShiftKeyPressed = shift.Contains(ssShift);
  auto handled = [&](bool leaveToInner) {
    if (!leaveToInner) key = 0;
  };
  switch (key) {
    case VK_UP:
    case VK_DOWN:
      if (!HasOpenPopup()) {
        NotifyKeyToOwner(key, shift);
        key = 0;
      }
      break;
    case VK_LEFT:
      if (shift.Contains(ssCtrl)) {
        SendInternalKeyDown(VK_HOME, shift);
        handled(FMode->ProcessHome());
      } else {
        const bool atStart = FMode->IsCaretAtStart();
        const bool result = FMode->ProcessLeft();
        if (!result && atStart) NotifyKeyToOwner(key, shift);
        handled(result);
      }
      break;
    case VK_RIGHT:
      if (shift.Contains(ssCtrl)) {
        SendInternalKeyDown(VK_END, shift);
        handled(FMode->ProcessEnd());
      } else {
        const bool atEnd = FMode->IsCaretAtEnd();
        const bool result = FMode->ProcessRight();
        if (!result && atEnd) NotifyKeyToOwner(key, shift);
        handled(result);
      }
      break;
    case VK_DELETE:
      if (!shift.Contains(ssShift)) {
        const bool leaveToInner = FMode->ProcessDelete();
        if (leaveToInner && shift.Contains(ssCtrl)) {
          // The mode left the edit box to delete the selection or the one character after the
          // caret; with Ctrl the edit box would delete up to the next word, past what the mode
          // checked, and leave a text the mask refuses. It gets a plain Delete instead.
          SendInternalKeyDown(VK_DELETE);
          key = 0;
        } else {
          handled(leaveToInner);
        }
      } else if (GetInnerSelLength() == 0) {
        // Shift+Delete with nothing selected is a Backspace: its Shift extends no selection, and
        // a Backspace the mode leaves to the edit box is sent as one (the edit box itself would
        // take Shift+Delete for a cut of nothing).
        FShiftKeyPressed = false;
        if (FMode->ProcessBackspace()) SendInternalChar('\b');
        key = 0;
      }
      break;
    case VK_HOME: handled(FMode->ProcessHome()); break;
    case VK_END: handled(FMode->ProcessEnd()); break;
    default: break;
  }
  if (guard.Alive() && key != 0) inherited::DoEditKeyDown(key, shift);
}

void TcxCustomMaskEdit::DoEditKeyPress(char& key) {
  if (!FMode || !IsMasked()) {
    inherited::DoEditKeyPress(key);
    return;
  }
  if (key == '\t' || key == '\x1b') {
    key = 0;
    return;
  }
  if (!FilterKeyPress(key)) {
    key = 0;
    return;
  }
  if (key == '\r') return;
  if (key == 3 || key == 22 || key == 24) {
    inherited::DoEditKeyPress(key);
    return;
  }
  bool leave;
  if (key == '\b') {
    // A Backspace blanks the character before the caret whether Shift is held or not: the Shift
    // noted at its key-down would make the mode widen the caret to two characters and blank both
    // (or, at the text's end, nothing).
    FShiftKeyPressed = false;
    leave = FMode->ProcessBackspace();
  } else {
    leave = FMode->ProcessChar(key);
  }
  if (!leave) key = 0;
}

namespace {

// The text a mask takes from a paste or an insertion: the characters without the control
// characters (a tab, a line break), which typing does not put into the text either. A line break
// would cut the one-line edit's text short (of a classic mask's positions, or of what a
// regular expression took); a tab would stand in the value unseen.
AnsiString MaskInsertedText(const AnsiString& text) {
  AnsiString result;
  for (char ch : text)
    if (!IsMaskControlChar(ch)) result += ch;
  return result;
}

}  // namespace

void TcxCustomMaskEdit::PasteFromClipboard() {
  if (!FMode || !IsMasked() || !Clipboard()->HasFormat(CF_TEXT)) {
    inherited::PasteFromClipboard();
    return;
  }
  const AnsiString text = MaskInsertedText(Clipboard()->GetAsText());
  FMode->SetClipboardText(text);
  FMode->PreparePaste();
  // The mode may have fitted the text to the positions it overwrites.
  TcxCustomTextEdit::SetSelectedText(FMode->GetClipboardText());
  FMode->FinishPaste();
}

void TcxCustomMaskEdit::SetSelectedText(const AnsiString& text) {
  if (!FMode || !IsMasked()) {
    inherited::SetSelectedText(text);
    return;
  }
  const AnsiString inserted = MaskInsertedText(text);
  FMode->SetClipboardText(inserted);
  FMode->PreparePaste();
  inherited::SetSelectedText(FMode->GetClipboardText());
  FMode->FinishPaste();
}

void TcxCustomMaskEdit::CutToClipboard() {
  if (!FMode || !IsMasked()) {
    inherited::CutToClipboard();
    return;
  }
  // Nothing selected, nothing cut: the modes' Delete would remove the character after the caret,
  // and the Backspace that follows one answering true the character before it.
  if (GetInnerSelLength() == 0) return;
  if (Focused() && !DoEditing()) return;
  CopyToClipboard();
  if (FMode->ProcessDelete()) SendInternalChar('\b');
}

void TcxCustomMaskEdit::InnerEditChanged(TObject* sender) {
  if (FMode && !FInternalSelectionChange) FMode->HandleLeftMouseDown();
}

void TcxCustomMaskEdit::MouseDown(TMouseButton button, TShiftState shift, Integer x, Integer y) {
  if (button == mbLeft && FMode && IsMasked()) FMode->HandleLeftMouseDown();
  inherited::MouseDown(button, shift, x, y);
}

void TcxCustomMaskEdit::MouseMove(TShiftState shift, Integer x, Integer y) {
  if (shift.Contains(ssLeft) && FMode && IsMasked()) {
    const Boolean old = FShiftKeyPressed;
    FShiftKeyPressed = true;
    FMode->HandleLeftMouseDown();
    FShiftKeyPressed = old;
  }
  inherited::MouseMove(shift, x, y);
}

void TcxCustomMaskEdit::DoEnter() {
  if (FMode && IsMasked() && GetMaskProperties()->GetAutoSelect()) FMode->HandleEnter();
  inherited::DoEnter();
}

void TcxCustomMaskEdit::DblClick() {
  if (FMode && IsMasked()) FMode->HandleEnter();
  inherited::DblClick();
}

void TcxCustomMaskEdit::HookInnerEdit() {
  if (!FMode || !IsMasked()) {
    inherited::HookInnerEdit();
    return;
  }
  if (IcxCustomInnerEdit* inner = GetInnerEdit())
    if (inner->GetControl()->HandleAllocated()) SendMessage(inner->GetControl()->GetHandle(), WM_SETREDRAW, 0, 0);
}

void TcxCustomMaskEdit::UnhookInnerEdit() {
  if (!FMode || !IsMasked()) {
    inherited::UnhookInnerEdit();
    return;
  }
  if (IcxCustomInnerEdit* inner = GetInnerEdit())
    if (inner->GetControl()->HandleAllocated()) {
      SendMessage(inner->GetControl()->GetHandle(), WM_SETREDRAW, 1, 0);
      inner->GetControl()->Invalidate();
    }
}

// ==== Filter helper ===========================================================================

TcxCustomEditClass TcxFilterMaskEditHelper::GetFilterEditorClass() const { return TcxMaskEdit::StaticClass(); }

void TcxFilterMaskEditHelper::InitFilterProperties(TcxCustomEditProperties* properties,
                                                   TcxCustomEditProperties* sourceProperties,
                                                   Boolean keepButtons) const {
  inherited::InitFilterProperties(properties, sourceProperties, keepButtons);
  auto* mask = dynamic_cast<TcxCustomMaskEditProperties*>(properties);
  auto* source = dynamic_cast<TcxCustomMaskEditProperties*>(sourceProperties);
  if (!mask) return;
  if (source && source->GetMaskKind() == emkRegExpr) mask->SetMaskKind(emkRegExprEx);
  mask->SetAutoSelect(!mask->IsMasked());
}

void TcxFilterMaskEditHelper::GetSupportedOperators(TcxCustomEditProperties* properties,
                                                    TcxValueTypeClass valueTypeClass,
                                                    TcxFilterControlOperators& operators, Boolean extended) const {
  operators = TcxFilterControlOperators{1, 2, 3, 4, 5, 6, 9, 10};
  auto* mask = dynamic_cast<TcxCustomMaskEditProperties*>(properties);
  if ((!mask || !mask->IsMasked()) && valueTypeClass.Get() != nullptr && valueTypeClass->IsString()) {
    operators.Include(7);
    operators.Include(8);
  }
  if (extended)
    for (Integer i = 11; i <= 14; ++i) operators.Include(i);
}
