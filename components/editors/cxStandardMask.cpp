/*
 * Turns an edit mask into a list of position items and uses that list to lay out, strip and check
 * text. Compile parses the mask once, creating the items and setting the blank character, fill
 * direction and save flag that the const methods then read. A position's index in the list is also
 * its index in a masked text, so Strip and IsValid pair the two by index, while Format lets Place
 * search for a position that takes each character.
 */
#include "components/editors/cxStandardMask.h"

#include "platform/runtime/Locale.h"

namespace {

// Letters of a mask position and its case rules are the ASCII ones.
bool IsMaskLetter(char ch) { return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z'); }
char MaskUpperChar(char ch) { return ch >= 'a' && ch <= 'z' ? char(ch - 'a' + 'A') : ch; }
char MaskLowerChar(char ch) { return ch >= 'A' && ch <= 'Z' ? char(ch - 'A' + 'a') : ch; }

}  // namespace

bool TcxStandardMaskManyItem::Check(char& ch) {
  const bool result = Accepts(ch);
  if (FCaseRule == smcrUpper)
    ch = MaskUpperChar(ch);
  else if (FCaseRule == smcrLower)
    ch = MaskLowerChar(ch);
  return result;
}

bool TcxStandardMaskAlphaItem::Accepts(char ch) const { return IsMaskLetter(ch); }

bool TcxStandardMaskAlphaNumericItem::Accepts(char ch) const { return (ch >= '0' && ch <= '9') || IsMaskLetter(ch); }

TcxStandardMask::~TcxStandardMask() { Clear(); }

void TcxStandardMask::Clear() {
  FMask.clear();
  FBlank = '_';
  FFillFromEnd = false;
  FSaveLiteralCharacters = true;
  // The mask owns its items, so a pointer got from GetItem is dead after Clear or another Compile.
  for (TcxStandardMaskCustomItem* item : FItems) item->Free();
  FItems.clear();
}

void TcxStandardMask::Compile(const AnsiString& mask) {
  Clear();
  FMask = mask;
  std::size_t i = 0;
  if (!mask.empty() && mask[0] == '!') {
    FFillFromEnd = true;
    i = 1;
  }
  // Each item copies the rule in force when it is created, so ">L<l" gives an upper case position,
  // then a lower case one.
  TcxStandardMaskCaseRule caseRule = smcrUnchanged;
  auto literal = [this](char ch) { FItems.push_back(new TcxStandardMaskLiteralItem(ch)); };
  for (; i < mask.size(); ++i) {
    const char c = mask[i];
    switch (c) {
      case 'L':
      case 'l': FItems.push_back(new TcxStandardMaskAlphaItem(caseRule, c == 'l')); break;
      case 'A':
      case 'a': FItems.push_back(new TcxStandardMaskAlphaNumericItem(caseRule, c == 'a')); break;
      case 'C':
      case 'c': FItems.push_back(new TcxStandardMaskASCIIItem(caseRule, c == 'c')); break;
      case '0':
      case '9': FItems.push_back(new TcxStandardMaskNumericItem(caseRule, c == '9')); break;
      case '#': FItems.push_back(new TcxStandardMaskNumericSymbolItem(caseRule)); break;
      case '>': caseRule = smcrUpper; break;
      case '<':
        if (i + 1 < mask.size() && mask[i + 1] == '>') {
          caseRule = smcrUnchanged;
          // Steps over the ">" of the pair, which would otherwise switch to upper case on the next
          // pass.
          ++i;
        } else {
          caseRule = smcrLower;
        }
        break;
      case '\\':
        if (i + 1 < mask.size()) literal(mask[++i]);  // a trailing backslash is dropped
        break;
      // The separator is read now and kept in the item; a later locale change shows only after
      // compiling again.
      case '/': literal(FormatSettings.DateSeparator); break;
      case ':': literal(FormatSettings.TimeSeparator); break;
      case ';': {
        // Counts the characters after the semicolon. In "00;0;*" it is 3, so literals are not
        // saved and "*" becomes the blank; in "0;12" it is 2, so the semicolon is a literal.
        const std::size_t rest = mask.size() - i - 1;
        const char save = rest > 0 ? mask[i + 1] : 0;
        if ((save == '0' || save == '1') && (rest == 1 || (rest == 3 && mask[i + 2] == ';'))) {
          FSaveLiteralCharacters = save == '1';
          if (rest == 3) FBlank = mask[i + 3];
          return;
        }
        literal(c);
        break;
      }
      default: literal(c);
    }
  }
}

bool TcxStandardMask::IsLiteral(const TcxStandardMaskCustomItem* item) {
  return dynamic_cast<const TcxStandardMaskLiteralItem*>(item) != nullptr;
}

Integer TcxStandardMask::Place(AnsiString& result, char ch, Integer position, bool forwards, bool convertCase,
                               bool testLiterals) const {
  const Integer step = forwards ? 1 : -1;
  for (Integer p = position; p >= 0 && p < GetCount(); p += step) {
    TcxStandardMaskCustomItem* item = GetItem(p);
    const bool literal = IsLiteral(item);
    // Without this skip a literal could swallow a value character: for the mask "\10;0" the value
    // "1" must give "11", not "1_".
    if (literal && !testLiterals) continue;
    // Check may change the case even when it fails, so each position gets a fresh copy.
    char tested = ch;
    if (item->Check(tested)) {
      result[static_cast<std::size_t>(p)] = convertCase ? tested : ch;
      return p + step;
    }
    // A blank or a space keeps an editable position blank.
    if (!literal && (ch == FBlank || ch == ' ')) return p + step;
  }
  return position;  // nothing takes it: the character is dropped
}

void TcxStandardMask::Format(AnsiString& text, bool convertCase, bool keepLiteralPositions) const {
  AnsiString result;
  // Sizes the result for Place to index and presets literals and blanks, so skipped positions need
  // no writing. With "/" as date separator, "00/00" turns "1/2" into "1_/2_".
  GetBlankText(result);
  const bool testLiterals = FSaveLiteralCharacters || keepLiteralPositions;
  if (!FFillFromEnd) {
    Integer position = 0;
    for (char ch : text) position = Place(result, ch, position, true, convertCase, testLiterals);
  } else {
    // Filling backwards aligns the text right: "!999" turns "12" into "_12".
    Integer position = GetCount() - 1;
    for (auto it = text.rbegin(); it != text.rend(); ++it)
      position = Place(result, *it, position, false, convertCase, testLiterals);
  }
  text = result;
}

void TcxStandardMask::Strip(AnsiString& text) const {
  // Text beyond the last position is cut off, and a shorter text is stripped as far as it goes.
  const std::size_t count = std::min(text.size(), FItems.size());
  AnsiString result;
  for (std::size_t p = 0; p < count; ++p) {
    const char ch = text[p];
    if (IsLiteral(FItems[p])) {
      if (FSaveLiteralCharacters) result += ch;
    } else {
      result += ch == FBlank ? ' ' : ch;
    }
  }
  text = result;
}

bool TcxStandardMask::IsValid(AnsiString& text) const {
  if (text.size() != FItems.size()) return false;
  for (std::size_t p = 0; p < FItems.size(); ++p) {
    // Kept because Check may convert a blank that is a letter, which would then no longer equal
    // FBlank.
    const char original = text[p];
    if (FItems[p]->Check(text[p])) continue;
    auto* editable = dynamic_cast<TcxStandardMaskManyItem*>(FItems[p]);
    if (editable && editable->GetOptional() && (original == FBlank || original == ' ')) continue;
    return false;
  }
  return true;
}

// Gives the same text as Strip makes of the blank text.
void TcxStandardMask::GetEmptyText(AnsiString& text) const {
  text.clear();
  for (TcxStandardMaskCustomItem* item : FItems) {
    if (auto* literal = dynamic_cast<TcxStandardMaskLiteralItem*>(item)) {
      if (FSaveLiteralCharacters) text += literal->GetLiteral();
    } else {
      text += ' ';
    }
  }
}

void TcxStandardMask::GetBlankText(AnsiString& text) const {
  text.clear();
  for (TcxStandardMaskCustomItem* item : FItems) {
    auto* literal = dynamic_cast<TcxStandardMaskLiteralItem*>(item);
    text += literal ? literal->GetLiteral() : FBlank;
  }
}
