#include "components/data/cxDataStorage.h"

#include <algorithm>
#include <array>
#include <bit>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <limits>
#include <memory>
#include <mutex>
#include <new>
#include <thread>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>
#include <string_view>
#include <system_error>
#include <unordered_map>

#include "components/foundation/dxCore.h"
#include "platform/dataset/FieldDirectRead.h"
#include "platform/runtime/CodePages.h"
#include "platform/runtime/DateTime.h"
#include "platform/runtime/Exceptions.h"
#include "platform/runtime/Locale.h"
#include "platform/runtime/SysUtils.h"

// Where a value's bytes lay in a record before a change of the definitions (complete before the
// first function that destroys a vector of them).
struct TcxDataStorage::TSlotLayout {
  TcxValueDef* Def;
  Integer Offset;
  Integer BufferSize;
  Boolean TextStored;
};

namespace {

constexpr Integer kPointerSize = Integer(sizeof(void*));
constexpr Integer kRecordIDSize = 4;

// ---- Raw access to unaligned buffer bytes -----------------------------------------------------

template <class T>
T Load(const void* p) {
  T value;
  std::memcpy(&value, p, sizeof value);
  return value;
}

template <class T>
void Store(void* p, T value) {
  std::memcpy(p, &value, sizeof value);
}

void* LoadPointer(const void* slot) { return Load<void*>(slot); }
void StorePointer(void* slot, void* value) { Store(slot, value); }

template <class T>
Integer Sign(T a, T b) {
  return a < b ? -1 : b < a ? 1 : 0;
}

Boolean IsUnicodeStream(TStream* stream) {
  auto* dxStream = dynamic_cast<TdxStream*>(stream);
  return dxStream && dxStream->GetIsUnicode();
}

// ---- Text cells: one heap block holding the length (int32) and the characters ----------------

template <class Char>
void* NewTextCell(std::basic_string_view<Char> text) {
  const Integer length = Integer(text.size());
  void* cell = std::malloc(sizeof(Integer) + text.size() * sizeof(Char));
  if (!cell) throw std::bad_alloc();
  std::memcpy(cell, &length, sizeof length);
  if (length) std::memcpy(static_cast<Byte*>(cell) + sizeof(Integer), text.data(), text.size() * sizeof(Char));
  return cell;
}

// A cell made in the storage's loading arena stores its length as -(length + 1): the arena owns
// its memory, so the cell is dropped rather than freed.
bool IsArenaTextCell(const void* cell) { return Load<Integer>(cell) < 0; }

void FreeCellMemory(void* cell) {
  if (cell && !IsArenaTextCell(cell)) std::free(cell);
}

template <class Char>
std::basic_string_view<Char> TextCellView(const void* cell) {
  Integer length = Load<Integer>(cell);
  if (length < 0) length = -(length + 1);
  return {reinterpret_cast<const Char*>(static_cast<const Byte*>(cell) + sizeof(Integer)), std::size_t(length)};
}

// ---- Text slots --------------------------------------------------------------------------------
// A slot is pointer-sized. Nil: no text. An 8-bit text of up to seven bytes (most codes,
// coordinates and short names) lives in the slot itself, with no cell to make, share or free:
// the slot's first byte holds length * 2 + 1, the next seven the characters (unused ones zero).
// That first byte is the low byte of a pointer on the little-endian machines we build for, and
// it is odd, which no cell pointer is (heap cells are 16-aligned, arena cells 2-aligned). Longer
// texts, and every UTF-16 text, are cells the slot points to.

static_assert(std::endian::native == std::endian::little, "inline text slots tag a pointer's low byte");
constexpr std::size_t kInlineTextMax = sizeof(void*) - 1;

bool IsInlineText(const void* slot) { return (*static_cast<const Byte*>(slot) & 1) != 0; }

// The slot's cell, or nil for none and for an inline text.
void* SlotCell(const void* slot) { return IsInlineText(slot) ? nullptr : LoadPointer(slot); }

void StoreInlineText(void* slot, std::string_view text) {
  // Put together in a register: bytes laid out on the stack and read back as one word wait for
  // their stores to drain, which a load of many short texts feels.
  std::uintptr_t word = Byte(text.size() * 2 + 1);
  for (std::size_t i = 0; i < text.size(); ++i) word |= std::uintptr_t(Byte(text[i])) << (8 * (i + 1));
  std::memcpy(slot, &word, sizeof word);
}

// The same for a text as its source stores it, translated on the way into the register.
void StoreInlineText(void* slot, const TcxValueDefReader::TStoredText& text) {
  const std::size_t n = std::size_t(text.Length);
  std::uintptr_t word = Byte(n * 2 + 1);
  if (text.Table) {
    for (std::size_t i = 0; i < n; ++i) word |= std::uintptr_t(text.Table[text.Bytes[i]]) << (8 * (i + 1));
  } else {
    for (std::size_t i = 0; i < n; ++i) word |= std::uintptr_t(text.Bytes[i]) << (8 * (i + 1));
  }
  std::memcpy(slot, &word, sizeof word);
}

// Whether a read table keeps every ASCII byte as it is.
bool KeepsAscii(const Byte* table) {
  if (!table) return true;
  for (unsigned i = 0; i < 0x80; ++i)
    if (table[i] != i) return false;
  return true;
}

// A read table's characters of every two stored bytes, the first in the low byte: a word of
// stored bytes is translated in four lookups that do not wait for one another.
using TPairTable = std::unique_ptr<std::uint16_t[]>;

TPairTable MakePairTable(const Byte* table) {
  TPairTable pairs(new std::uint16_t[std::size_t(1) << 16]);
  for (unsigned second = 0; second < 256; ++second)
    for (unsigned first = 0; first < 256; ++first)
      pairs[second << 8 | first] = std::uint16_t(table[first] | table[second] << 8);
  return pairs;
}

// Eight stored bytes (a word as read from memory) translated by `pairs`.
inline std::uint64_t TranslateByPairs(std::uint64_t word, const std::uint16_t* pairs) {
  return std::uint64_t(pairs[word & 0xFFFF]) | std::uint64_t(pairs[(word >> 16) & 0xFFFF]) << 16 |
         std::uint64_t(pairs[(word >> 32) & 0xFFFF]) << 32 | std::uint64_t(pairs[word >> 48]) << 48;
}

// StoreInlineText for a text whose bytes may be read as one word, under a table that keeps
// ASCII (only the bytes past ASCII are looked up) or whose pairs are given (every byte is
// translated, whatever the table does with ASCII).
void StoreInlineWord(void* slot, const TcxValueDefReader::TStoredText& text, const std::uint16_t* pairs) {
  const std::size_t n = std::size_t(text.Length);
  std::uint64_t word;
  std::memcpy(&word, text.Bytes, sizeof word);
  if (pairs) word = TranslateByPairs(word, pairs);
  // The text's bytes only (n <= 7).
  word &= (std::uint64_t(1) << (8 * n)) - 1;
  if (std::uint64_t high = word & 0x8080808080808080ull; high && text.Table && !pairs) {
    // Each high byte looked up from the stored word, not from the word the lookups before
    // changed: the lookups do not wait for one another.
    const std::uint64_t stored = word;
    word &= ~((high >> 7) * 0xFF);
    for (; high; high &= high - 1) {
      const unsigned shift = unsigned(std::countr_zero(high)) - 7;
      word |= std::uint64_t(text.Table[(stored >> shift) & 0xFF]) << shift;
    }
  }
  word = (word << 8) | std::uint64_t(n * 2 + 1);
  std::memcpy(slot, &word, sizeof word);
}

// The 8-bit text of a slot that holds one (inline or in a cell).
std::string_view AnsiSlotView(const void* slot) {
  const auto* bytes = static_cast<const Byte*>(slot);
  if (bytes[0] & 1) return {reinterpret_cast<const char*>(bytes + 1), std::size_t(bytes[0] >> 1)};
  return TextCellView<char>(LoadPointer(slot));
}

// Frees what the slot owns and clears it.
void FreeTextCell(void* slot) {
  void* cell = SlotCell(slot);
  StorePointer(slot, nullptr);
  FreeCellMemory(cell);
}

// Replaces the slot's text by `text`.
void AssignAnsiText(void* slot, std::string_view text) {
  if (text.size() <= kInlineTextMax) {
    FreeTextCell(slot);
    StoreInlineText(slot, text);
    return;
  }
  void* cell = NewTextCell(text);
  void* old = SlotCell(slot);
  StorePointer(slot, cell);
  FreeCellMemory(old);
}

void AssignWideText(void* slot, std::u16string_view text) {
  void* cell = NewTextCell(text);
  void* old = SlotCell(slot);
  StorePointer(slot, cell);
  FreeCellMemory(old);
}

AnsiString AnsiSlotText(const void* slot) {
  return LoadPointer(slot) ? AnsiString(AnsiSlotView(slot)) : AnsiString();
}

// Text in the stream's form: UTF-16 when its Unicode flag is set, else ANSI.
AnsiString LoadStreamText(TStream* stream) {
  return IsUnicodeStream(stream) ? orv::WideToAnsi(LoadUnicodeText(stream)) : LoadAnsiText(stream);
}

void SaveStreamText(TStream* stream, std::string_view text) {
  if (IsUnicodeStream(stream))
    SaveUnicodeText(stream, orv::AnsiToWide(text));
  else
    SaveAnsiText(stream, AnsiString(text));
}

// ---- Class objects of the value types --------------------------------------------------------

// One shared object per value type class, made through the class's virtual constructor on
// first use and freed at exit.
class TValueTypeObjects {
 public:
  ~TValueTypeObjects() {
    for (auto& entry : FObjects) entry.second->Free();
  }
  const TcxValueType* Get(TClass c) {
    auto it = FObjects.find(c);
    if (it != FObjects.end()) return it->second;
    orv::CheckClassReference(c, TcxValueType::StaticClass());
    auto* object = static_cast<TcxValueType*>(c->CreateInstance<TcxValueType::TCreateSignature>());
    FObjects.emplace(c, object);
    return object;
  }

 private:
  std::unordered_map<TClass, TcxValueType*> FObjects;
};

TValueTypeObjects& ValueTypeObjects() {
  static TValueTypeObjects objects;
  return objects;
}

// ---- Decimal numbers of the FMTBcd type -------------------------------------------------------

constexpr Integer kMaxBcdDigits = 64;

// A decimal number as digit characters: no leading zeros in the integer part, no trailing zeros
// in the fraction; zero has both empty.
struct TDecimal {
  bool Negative = false;
  std::string Whole;
  std::string Fraction;

  bool IsZero() const { return Whole.empty() && Fraction.empty(); }
  void Normalize() {
    const std::size_t first = Whole.find_first_not_of('0');
    Whole.erase(0, first == std::string::npos ? Whole.size() : first);
    const std::size_t last = Fraction.find_last_not_of('0');
    Fraction.erase(last == std::string::npos ? 0 : last + 1);
    if (IsZero()) Negative = false;
  }
};

[[noreturn]] void BcdConversionError(const Variant& value) {
  throw EVariantError("Could not convert variant of type (" + VarTypeAsText(value.GetType()) + ") into type (FMTBcd)");
}

TDecimal ReadBcd(const Byte* bcd) {
  const Integer precision = std::min<Integer>(bcd[0], kMaxBcdDigits);
  const Integer places = std::min<Integer>(bcd[1] & 0x3F, precision);
  std::string digits;
  digits.reserve(std::size_t(precision));
  for (Integer i = 0; i < precision; ++i) {
    const Byte pair = bcd[2 + i / 2];
    const Integer digit = i % 2 == 0 ? pair >> 4 : pair & 0x0F;
    digits += char('0' + std::min(digit, 9));
  }
  TDecimal d;
  d.Negative = (bcd[1] & 0x80) != 0;
  d.Whole = digits.substr(0, std::size_t(precision - places));
  d.Fraction = digits.substr(std::size_t(precision - places));
  d.Normalize();
  return d;
}

// Fraction digits beyond the 64 that fit are cut; an integer part that does not fit overflows.
void WriteBcd(Byte* bcd, TDecimal d, const Variant& source) {
  d.Normalize();
  if (Integer(d.Whole.size()) > kMaxBcdDigits) BcdConversionError(source);
  d.Fraction.resize(std::min(d.Fraction.size(), std::size_t(kMaxBcdDigits) - d.Whole.size()));
  d.Normalize();
  std::string digits = d.Whole + d.Fraction;
  if (digits.empty()) digits = "0";
  std::memset(bcd, 0, 34);
  bcd[0] = Byte(digits.size());
  bcd[1] = Byte(d.Fraction.size() | (d.Negative ? 0x80 : 0));
  for (std::size_t i = 0; i < digits.size(); ++i) {
    const Byte digit = Byte(digits[i] - '0');
    bcd[2 + i / 2] |= i % 2 == 0 ? Byte(digit << 4) : digit;
  }
}

// Digits with an optional sign, one decimal separator ('.' or the locale's) and an exponent.
bool ParseDecimal(std::string_view text, TDecimal& d) {
  const std::string trimmed = Trim(AnsiString(text));
  std::size_t i = 0;
  d = TDecimal();
  if (i < trimmed.size() && (trimmed[i] == '-' || trimmed[i] == '+')) d.Negative = trimmed[i++] == '-';
  std::string digits;
  Integer point = -1;
  for (; i < trimmed.size(); ++i) {
    const char c = trimmed[i];
    if (c >= '0' && c <= '9') {
      digits += c;
    } else if ((c == '.' || c == FormatSettings.DecimalSeparator) && point < 0) {
      point = Integer(digits.size());
    } else {
      break;
    }
  }
  if (digits.empty()) return false;
  if (point < 0) point = Integer(digits.size());
  if (i < trimmed.size() && (trimmed[i] == 'E' || trimmed[i] == 'e')) {
    Integer exponent = 0;
    if (!TryStrToInt(trimmed.substr(i + 1), exponent) || exponent > 1000 || exponent < -1000) return false;
    point += exponent;
    i = trimmed.size();
  }
  if (i != trimmed.size()) return false;
  if (point < 0) {
    digits.insert(0, std::size_t(-point), '0');
    point = 0;
  }
  if (point > Integer(digits.size())) digits.append(std::size_t(point) - digits.size(), '0');
  d.Whole = digits.substr(0, std::size_t(point));
  d.Fraction = digits.substr(std::size_t(point));
  d.Normalize();
  return true;
}

AnsiString DecimalText(const TDecimal& d, char separator) {
  AnsiString text = d.Negative ? "-" : "";
  text += d.Whole.empty() ? "0" : d.Whole;
  if (!d.Fraction.empty()) text += separator + d.Fraction;
  return text;
}

Integer CompareMagnitude(const TDecimal& a, const TDecimal& b) {
  if (a.Whole.size() != b.Whole.size()) return a.Whole.size() < b.Whole.size() ? -1 : 1;
  if (const int r = a.Whole.compare(b.Whole)) return r < 0 ? -1 : 1;
  const int r = a.Fraction.compare(b.Fraction);
  return r < 0 ? -1 : r > 0 ? 1 : 0;
}

Integer CompareDecimals(const TDecimal& a, const TDecimal& b) {
  if (a.Negative != b.Negative) return a.Negative ? -1 : 1;
  const Integer r = CompareMagnitude(a, b);
  return a.Negative ? -r : r;
}

TDecimal VariantToDecimal(const Variant& value) {
  TDecimal d;
  const TVarType type = value.GetType();
  if (type == varString || type == varOleStr) {
    if (!ParseDecimal(value.AsString(), d)) BcdConversionError(value);
  } else if (type == varCurrency) {
    const Int64 scaled = value.AsCurrency().Scaled;
    const UInt64 magnitude = scaled < 0 ? UInt64(0) - UInt64(scaled) : UInt64(scaled);
    d.Negative = scaled < 0;
    d.Whole = std::to_string(magnitude / 10000);
    const std::string fraction = std::to_string(magnitude % 10000);
    d.Fraction = std::string(4 - fraction.size(), '0') + fraction;
    d.Normalize();
  } else if (type == varDouble || type == varSingle || type == varDate) {
    if (!ParseDecimal(FloatToStrF(value.AsDouble(), ffGeneral, 15, 0), d)) BcdConversionError(value);
  } else {
    ParseDecimal(IntToStr(value.AsInt64()), d);
  }
  return d;
}

// ---- SQL time stamps ---------------------------------------------------------------------------

struct TSQLTimeStamp {
  SmallInt Year;
  Word Month, Day, Hour, Minute, Second;
  LongWord Fractions;  // milliseconds
};
static_assert(sizeof(TSQLTimeStamp) == 16);

}  // namespace

// ==== Class references =======================================================================

TcxValueTypeClass::TcxValueTypeClass(TClass c) : FType(c ? ValueTypeObjects().Get(c) : nullptr) {}

TClass TcxValueTypeClass::Get() const { return FType ? FType->ClassType() : nullptr; }

// ==== TcxValueType ===========================================================================

Integer TcxValueType::CompareBuffers(const void* buffer1, const void* buffer2) const { return CompareData(buffer1, buffer2); }

void TcxValueType::ReleaseTextBuffer(void* textSlot) const { FreeTextCell(textSlot); }

AnsiString TcxValueType::BufferDisplayText(const void* buffer) const {
  try {
    return VarToStr(BufferToVariant(buffer));
  } catch (const EVariantError&) {
    return AnsiString();
  }
}

AnsiString TcxValueType::TextBufferToString(const void* textSlot) const { return AnsiSlotText(textSlot); }

void TcxValueType::StreamInValue(void* buffer, TStream* stream) const { VariantToBuffer(buffer, LoadVariant(stream)); }

void TcxValueType::StreamInText(void* textSlot, TStream* stream) const {
  StringToTextBuffer(textSlot, LoadStreamText(stream));
}

void TcxValueType::StringToTextBuffer(void* textSlot, const AnsiString& text) const {
  AssignAnsiText(textSlot, text);
}

void TcxValueType::StreamOutValue(const void* buffer, TStream* stream) const { SaveVariant(stream, BufferToVariant(buffer)); }

void TcxValueType::StreamOutText(const void* textSlot, TStream* stream) const {
  SaveStreamText(stream, TextBufferToString(textSlot));
}

AnsiString TcxValueType::TypeCaption() const {
  AnsiString caption = ClassName();
  if (caption.compare(0, 3, "Tcx") == 0) caption.erase(0, 3);
  const std::size_t at = caption.find("ValueType");
  if (at != AnsiString::npos) caption.erase(at, 9);
  return caption;
}

Integer TcxValueType::CompareData(const void* data1, const void* data2) const {
  return CompareVariants(BufferToVariant(data1), BufferToVariant(data2));
}

Boolean TcxValueType::CoerceVariant(Variant& value) const {
  const TVarType code = VariantTypeCode();
  if (value.IsNull() || code == varVariant) return true;
  try {
    value = VarAsType(value, code);
    return true;
  } catch (const EVariantError&) {
    return false;
  }
}

// ==== Strings ================================================================================

Integer TcxStringValueType::CompareBuffers(const void* buffer1, const void* buffer2) const {
  return CompareData(ResolveBuffer(buffer1), ResolveBuffer(buffer2));
}

void TcxStringValueType::ReleaseBuffer(void* buffer) const { FreeTextCell(buffer); }

Integer TcxStringValueType::BufferSize() const { return kPointerSize; }

Variant TcxStringValueType::BufferToVariant(const void* buffer) const {
  return LoadPointer(buffer) ? Variant(AnsiSlotView(buffer)) : Null();
}

void TcxStringValueType::StreamInValue(void* buffer, TStream* stream) const {
  AssignAnsiText(buffer, LoadStreamText(stream));
}

void TcxStringValueType::VariantToBuffer(void* buffer, const Variant& value) const {
  if (value.GetType() == varString) {
    // The common case without a copy of the text.
    AssignAnsiText(buffer, value.AsString());
  } else {
    StringToTextBuffer(buffer, value.AsString());
  }
}

void TcxStringValueType::StreamOutValue(const void* buffer, TStream* stream) const {
  SaveStreamText(stream, LoadPointer(buffer) ? AnsiSlotView(buffer) : std::string_view());
}

// Resolved pointers of texts are their slots (nil for none): an inline text has no cell.
Integer TcxStringValueType::CompareData(const void* data1, const void* data2) const {
  if (!data1 || !data2) return data1 == data2 ? 0 : data1 ? 1 : -1;
  const int r = AnsiSlotView(data1).compare(AnsiSlotView(data2));
  return r < 0 ? -1 : r > 0 ? 1 : 0;
}

Variant TcxStringValueType::ResolvedToVariant(const void* data) const { return data ? BufferToVariant(data) : Null(); }

const void* TcxStringValueType::ResolveBuffer(const void* buffer) const { return LoadPointer(buffer) ? buffer : nullptr; }

Variant TcxWideStringValueType::BufferToVariant(const void* buffer) const {
  const void* cell = SlotCell(buffer);
  return cell ? Variant(WideString(TextCellView<char16_t>(cell))) : Null();
}

void TcxWideStringValueType::StreamInValue(void* buffer, TStream* stream) const {
  AssignWideText(buffer, LoadUnicodeText(stream));
}

void TcxWideStringValueType::VariantToBuffer(void* buffer, const Variant& value) const {
  AssignWideText(buffer, value.AsWideString());
}

// The UTF-16 text as it is: a trip through the 8-bit code page would lose what it lacks.
void TcxWideStringValueType::StreamOutValue(const void* buffer, TStream* stream) const {
  const void* cell = SlotCell(buffer);
  SaveUnicodeText(stream, cell ? WideString(TextCellView<char16_t>(cell)) : WideString());
}

Integer TcxWideStringValueType::CompareData(const void* data1, const void* data2) const {
  if (!data1 || !data2) return data1 == data2 ? 0 : data1 ? 1 : -1;
  const int r = TextCellView<char16_t>(SlotCell(data1)).compare(TextCellView<char16_t>(SlotCell(data2)));
  return r < 0 ? -1 : r > 0 ? 1 : 0;
}

// ==== Numbers, Booleans and dates ============================================================

Variant TcxSmallintValueType::BufferToVariant(const void* buffer) const { return Variant(short(Load<SmallInt>(buffer))); }
void TcxSmallintValueType::StreamInValue(void* buffer, TStream* stream) const { Store(buffer, orv::ReadSmallInt(stream)); }
void TcxSmallintValueType::VariantToBuffer(void* buffer, const Variant& value) const {
  Store(buffer, SmallInt(value.AsInteger()));
}
void TcxSmallintValueType::StreamOutValue(const void* buffer, TStream* stream) const {
  orv::WriteSmallInt(stream, Load<SmallInt>(buffer));
}
Integer TcxSmallintValueType::CompareData(const void* data1, const void* data2) const {
  return Sign(Load<SmallInt>(data1), Load<SmallInt>(data2));
}

Variant TcxIntegerValueType::BufferToVariant(const void* buffer) const { return Variant(int(Load<Integer>(buffer))); }
void TcxIntegerValueType::StreamInValue(void* buffer, TStream* stream) const { Store(buffer, orv::ReadInteger(stream)); }
void TcxIntegerValueType::VariantToBuffer(void* buffer, const Variant& value) const { Store(buffer, value.AsInteger()); }
void TcxIntegerValueType::StreamOutValue(const void* buffer, TStream* stream) const {
  orv::WriteInteger(stream, Load<Integer>(buffer));
}
Integer TcxIntegerValueType::CompareData(const void* data1, const void* data2) const {
  return Sign(Load<Integer>(data1), Load<Integer>(data2));
}

Variant TcxWordValueType::BufferToVariant(const void* buffer) const { return Variant((unsigned short)Load<Word>(buffer)); }
void TcxWordValueType::StreamInValue(void* buffer, TStream* stream) const { Store(buffer, orv::ReadWord(stream)); }
void TcxWordValueType::VariantToBuffer(void* buffer, const Variant& value) const { Store(buffer, Word(value.AsInteger())); }
void TcxWordValueType::StreamOutValue(const void* buffer, TStream* stream) const { orv::WriteWord(stream, Load<Word>(buffer)); }
Integer TcxWordValueType::CompareData(const void* data1, const void* data2) const {
  return Sign(Load<Word>(data1), Load<Word>(data2));
}

Variant TcxBooleanValueType::BufferToVariant(const void* buffer) const { return Variant(Load<Byte>(buffer) != 0); }
AnsiString TcxBooleanValueType::BufferDisplayText(const void* buffer) const { return BoolToStr(Load<Byte>(buffer) != 0, true); }
void TcxBooleanValueType::StreamInValue(void* buffer, TStream* stream) const { Store(buffer, orv::ReadByte(stream)); }
void TcxBooleanValueType::VariantToBuffer(void* buffer, const Variant& value) const {
  Store(buffer, Byte(value.AsBoolean() ? 1 : 0));
}
void TcxBooleanValueType::StreamOutValue(const void* buffer, TStream* stream) const { orv::WriteByte(stream, Load<Byte>(buffer)); }
Integer TcxBooleanValueType::CompareData(const void* data1, const void* data2) const {
  return Integer(Load<Byte>(data1)) - Integer(Load<Byte>(data2));
}

Variant TcxFloatValueType::BufferToVariant(const void* buffer) const { return Variant(Load<double>(buffer)); }
void TcxFloatValueType::StreamInValue(void* buffer, TStream* stream) const { Store(buffer, orv::ReadExtended(stream)); }
void TcxFloatValueType::VariantToBuffer(void* buffer, const Variant& value) const { Store(buffer, value.AsDouble()); }
void TcxFloatValueType::StreamOutValue(const void* buffer, TStream* stream) const {
  orv::WriteExtended(stream, Load<double>(buffer));
}
Integer TcxFloatValueType::CompareData(const void* data1, const void* data2) const {
  return Sign(Load<double>(data1), Load<double>(data2));
}

Variant TcxCurrencyValueType::BufferToVariant(const void* buffer) const { return Variant(Currency{Load<Int64>(buffer)}); }
void TcxCurrencyValueType::StreamInValue(void* buffer, TStream* stream) const { Store(buffer, orv::ReadLargeInt(stream)); }
void TcxCurrencyValueType::VariantToBuffer(void* buffer, const Variant& value) const {
  Store(buffer, value.AsCurrency().Scaled);
}
void TcxCurrencyValueType::StreamOutValue(const void* buffer, TStream* stream) const {
  orv::WriteLargeInt(stream, Load<Int64>(buffer));
}
Integer TcxCurrencyValueType::CompareData(const void* data1, const void* data2) const {
  return Sign(Load<Int64>(data1), Load<Int64>(data2));
}

Variant TcxDateTimeValueType::BufferToVariant(const void* buffer) const { return Variant::FromDate(Load<double>(buffer)); }
AnsiString TcxDateTimeValueType::BufferDisplayText(const void* buffer) const {
  try {
    return VarToStr(BufferToVariant(buffer));
  } catch (const EVariantError&) {
    return DateTimeToStr(Load<double>(buffer));
  }
}
void TcxDateTimeValueType::StreamInValue(void* buffer, TStream* stream) const { Store(buffer, orv::ReadDateTime(stream)); }
void TcxDateTimeValueType::VariantToBuffer(void* buffer, const Variant& value) const { Store(buffer, value.AsDateTime()); }
void TcxDateTimeValueType::StreamOutValue(const void* buffer, TStream* stream) const {
  orv::WriteDateTime(stream, Load<double>(buffer));
}
Integer TcxDateTimeValueType::CompareData(const void* data1, const void* data2) const {
  return Sign(Load<double>(data1), Load<double>(data2));
}

Variant TcxLargeIntValueType::BufferToVariant(const void* buffer) const { return Variant((long long)Load<Int64>(buffer)); }
void TcxLargeIntValueType::StreamInValue(void* buffer, TStream* stream) const { Store(buffer, orv::ReadLargeInt(stream)); }
void TcxLargeIntValueType::VariantToBuffer(void* buffer, const Variant& value) const { Store(buffer, value.AsInt64()); }
void TcxLargeIntValueType::StreamOutValue(const void* buffer, TStream* stream) const {
  orv::WriteLargeInt(stream, Load<Int64>(buffer));
}
Integer TcxLargeIntValueType::CompareData(const void* data1, const void* data2) const {
  return Sign(Load<Int64>(data1), Load<Int64>(data2));
}

// ==== Decimals and time stamps ===============================================================

Variant TcxFMTBcdValueType::BufferToVariant(const void* buffer) const {
  double value = 0;
  if (!TextToFloat(DecimalText(ReadBcd(static_cast<const Byte*>(buffer)), FormatSettings.DecimalSeparator), value))
    return Variant(0.0);
  return Variant(value);
}

AnsiString TcxFMTBcdValueType::BufferDisplayText(const void* buffer) const {
  return DecimalText(ReadBcd(static_cast<const Byte*>(buffer)), FormatSettings.DecimalSeparator);
}

void TcxFMTBcdValueType::VariantToBuffer(void* buffer, const Variant& value) const {
  WriteBcd(static_cast<Byte*>(buffer), VariantToDecimal(value), value);
}

void TcxFMTBcdValueType::StreamOutValue(const void* buffer, TStream* stream) const {
  SaveVariant(stream, Variant(DecimalText(ReadBcd(static_cast<const Byte*>(buffer)), FormatSettings.DecimalSeparator)));
}

Integer TcxFMTBcdValueType::CompareData(const void* data1, const void* data2) const {
  return CompareDecimals(ReadBcd(static_cast<const Byte*>(data1)), ReadBcd(static_cast<const Byte*>(data2)));
}

Variant TcxSQLTimeStampValueType::BufferToVariant(const void* buffer) const {
  const auto stamp = Load<TSQLTimeStamp>(buffer);
  TDateTime date = 0, time = 0;
  if (stamp.Year <= 0 || !TryEncodeDate(Word(stamp.Year), stamp.Month, stamp.Day, date) ||
      !TryEncodeTime(stamp.Hour, stamp.Minute, stamp.Second, Word(std::min<LongWord>(stamp.Fractions, 999)), time)) {
    return Variant::FromDate(0);
  }
  // Before 30 December 1899 the day is negative while the time still runs forward.
  return Variant::FromDate(date < 0 ? date - time : date + time);
}

void TcxSQLTimeStampValueType::VariantToBuffer(void* buffer, const Variant& value) const {
  const TDateTime dateTime = value.AsDateTime();
  Word year, month, day, hour, minute, second, msec;
  DecodeDate(dateTime, year, month, day);
  DecodeTime(dateTime, hour, minute, second, msec);
  Store(buffer, TSQLTimeStamp{SmallInt(year), month, day, hour, minute, second, msec});
}

Integer TcxSQLTimeStampValueType::CompareData(const void* data1, const void* data2) const {
  const auto a = Load<TSQLTimeStamp>(data1), b = Load<TSQLTimeStamp>(data2);
  if (a.Year != b.Year) return Sign(a.Year, b.Year);
  if (a.Month != b.Month) return Sign(a.Month, b.Month);
  if (a.Day != b.Day) return Sign(a.Day, b.Day);
  if (a.Hour != b.Hour) return Sign(a.Hour, b.Hour);
  if (a.Minute != b.Minute) return Sign(a.Minute, b.Minute);
  if (a.Second != b.Second) return Sign(a.Second, b.Second);
  return Sign(a.Fractions, b.Fractions);
}

// ==== Variants and objects ===================================================================

Integer TcxVariantValueType::CompareBuffers(const void* buffer1, const void* buffer2) const {
  return CompareData(LoadPointer(buffer1), LoadPointer(buffer2));
}

void TcxVariantValueType::ReleaseBuffer(void* buffer) const {
  auto* cell = static_cast<Variant*>(LoadPointer(buffer));
  StorePointer(buffer, nullptr);
  delete cell;
}

Integer TcxVariantValueType::BufferSize() const { return kPointerSize; }

Variant TcxVariantValueType::BufferToVariant(const void* buffer) const {
  const auto* cell = static_cast<const Variant*>(LoadPointer(buffer));
  return cell ? *cell : Null();
}

void TcxVariantValueType::VariantToBuffer(void* buffer, const Variant& value) const {
  if (auto* cell = static_cast<Variant*>(LoadPointer(buffer)))
    *cell = value;
  else
    StorePointer(buffer, new Variant(value));
}

Integer TcxVariantValueType::CompareData(const void* data1, const void* data2) const {
  if (!data1 || !data2) return data1 == data2 ? 0 : data1 ? 1 : -1;
  return CompareVariants(*static_cast<const Variant*>(data1), *static_cast<const Variant*>(data2));
}

Variant TcxVariantValueType::ResolvedToVariant(const void* data) const {
  const void* cell = data;
  return BufferToVariant(&cell);
}

const void* TcxVariantValueType::ResolveBuffer(const void* buffer) const { return LoadPointer(buffer); }

void TcxObjectValueType::ReleaseBuffer(void* buffer) const {
  auto* object = static_cast<TObject*>(LoadPointer(buffer));
  StorePointer(buffer, nullptr);
  orv::Free(object);
}

Integer TcxObjectValueType::BufferSize() const { return kPointerSize; }

Variant TcxObjectValueType::BufferToVariant(const void* buffer) const {
  return Variant(static_cast<long long>(reinterpret_cast<NativeInt>(LoadPointer(buffer))));
}

void TcxObjectValueType::VariantToBuffer(void* buffer, const Variant& value) const {
  StorePointer(buffer, reinterpret_cast<void*>(static_cast<NativeInt>(value.AsInt64())));
}

Integer TcxObjectValueType::CompareData(const void* data1, const void* data2) const {
  return Sign(reinterpret_cast<NativeUInt>(LoadPointer(data1)), reinterpret_cast<NativeUInt>(LoadPointer(data2)));
}

Boolean IsDateTimeValueType(TcxValueTypeClass valueTypeClass) {
  const TClass c = valueTypeClass;
  return c && (c == TcxDateTimeValueType::StaticClass() || c == TcxSQLTimeStampValueType::StaticClass());
}

// ==== Registry ===============================================================================

void TcxValueTypeClassList::RegisterType(TcxValueTypeClass valueTypeClass) {
  if (!valueTypeClass.Get()) return;
  for (const TcxValueTypeClass& c : FItems)
    if (c == valueTypeClass) return;
  FItems.push_back(valueTypeClass);
}

void TcxValueTypeClassList::UnregisterType(TcxValueTypeClass valueTypeClass) {
  std::erase_if(FItems, [&](const TcxValueTypeClass& c) { return c == valueTypeClass; });
}

TcxValueTypeClass TcxValueTypeClassList::FindByCaption(const AnsiString& caption) const {
  for (const TcxValueTypeClass& c : FItems)
    if (c->TypeCaption() == caption) return c;
  return nullptr;
}

TcxValueTypeClass TcxValueTypeClassList::GetItem(Integer index) const {
  if (index < 0 || index >= GetCount()) orv::ListError("List index out of bounds", index);
  return FItems[std::size_t(index)];
}

TcxValueTypeClassList* ValueTypeRegistry() {
  static const std::unique_ptr<TcxValueTypeClassList, orv::FreeDeleter> registry = [] {
    std::unique_ptr<TcxValueTypeClassList, orv::FreeDeleter> list(new TcxValueTypeClassList);
    for (TClass c : {TcxStringValueType::StaticClass(), TcxWideStringValueType::StaticClass(),
                     TcxSmallintValueType::StaticClass(), TcxIntegerValueType::StaticClass(),
                     TcxWordValueType::StaticClass(), TcxBooleanValueType::StaticClass(),
                     TcxFloatValueType::StaticClass(), TcxCurrencyValueType::StaticClass(),
                     TcxDateTimeValueType::StaticClass(), TcxLargeIntValueType::StaticClass(),
                     TcxFMTBcdValueType::StaticClass(), TcxSQLTimeStampValueType::StaticClass(),
                     TcxVariantValueType::StaticClass(), TcxObjectValueType::StaticClass()}) {
      list->RegisterType(c);
    }
    return list;
  }();
  return registry.get();
}

// ==== Value definitions ======================================================================

TcxValueDef::TcxValueDef(TcxValueDefs* valueDefs, TcxValueTypeClass valueTypeClass)
    : FValueDefs(valueDefs), FValueTypeClass(valueTypeClass) {}

Boolean TcxValueDef::OccupiesBuffer() {
  return FInBuffer || !FValueDefs->GetStorage()->GetKeepOnlyStoredValues();
}

void TcxValueDef::CopySettings(TcxValueDef* source) {
  SetInBuffer(source->GetInBuffer());
  SetKeepsText(source->GetKeepsText());
}

void TcxValueDef::SetInBuffer(Boolean value) { ChangeSetting(FInBuffer, value, false); }

void TcxValueDef::SetKeepsText(Boolean value) {
  if (value == FKeepsText) return;
  ChangeSetting(FKeepsText, value, true);
  // The mirror keeps texts exactly when this definition does.
  TcxDataStorage* storage = FValueDefs->GetStorage();
  if (FValueDefs == storage->GetValueDefs())
    if (TcxValueDef* mirror = storage->GetInternalValueDefs()->FindByLink(this)) mirror->SetKeepsText(value);
}

void TcxValueDef::ChangeSetting(Boolean& setting, Boolean value, Boolean resyncNeeded) {
  if (setting == value) return;
  TcxDataStorage* storage = FValueDefs->GetStorage();
  const auto oldLayout = storage->SnapshotLayout(FValueDefs);
  const Integer oldRecordOffset = FValueDefs->GetRecordOffset();
  setting = value;
  storage->LayOutDefs(FValueDefs);
  storage->ConvertBuffers(FValueDefs, oldLayout, oldRecordOffset, nullptr);
  FValueDefs->DefsChanged(this, resyncNeeded);
}

void TcxValueDef::BeforeDestruction() {
  if (FValueDefs) FValueDefs->RemoveDef(this);
  inherited::BeforeDestruction();
}

TObject* TcxInternalValueDef::GetLinkedObject() {
  auto* mirrored = static_cast<TcxValueDef*>(GetLinkObject());
  return mirrored ? mirrored->GetLinkedObject() : nullptr;
}

TcxValueDefs::TcxValueDefs(TcxDataStorage* storage) : FStorage(storage) { FStorage->LayOutDefs(this); }

void TcxValueDefs::DefsChanged(TcxValueDef* def, Boolean resyncNeeded) { FStorage->DefsChanged(def, resyncNeeded); }

void TcxValueDefs::LayOut(Integer startOffset) {
  Integer offset = startOffset;
  for (TcxValueDef* def : FItems) {
    def->FDataSize = def->FValueTypeClass->BufferSize();
    def->FOffset = offset;
    if (def->OccupiesBuffer()) {
      def->FTextStored = def->FKeepsText;
      def->FBufferSize = 1 + def->FDataSize + (def->FTextStored ? kPointerSize : 0);
    } else {
      def->FTextStored = false;
      def->FBufferSize = 0;
    }
    offset += def->FBufferSize;
  }
  FRecordOffset = startOffset;
  FRecordSize = offset;
}

TcxValueDef* TcxValueDefs::AddValueDef(TcxValueTypeClass valueTypeClass, Boolean stored, Boolean textStored,
                                       TObject* linkObject) {
  TcxValueDef* def = DefClass().Create(this, valueTypeClass);
  def->FLinkObject = linkObject;
  def->FInBuffer = stored;
  def->FKeepsText = textStored;
  if (this == FStorage->GetValueDefs()) FStorage->GetInternalValueDefs()->AddValueDef(valueTypeClass, true, textStored, def);
  const auto oldLayout = FStorage->SnapshotLayout(this);
  const Integer oldRecordOffset = FRecordOffset;
  FItems.push_back(def);
  FStorage->LayOutDefs(this);
  FStorage->ConvertBuffers(this, oldLayout, oldRecordOffset, nullptr);
  return def;
}

void TcxValueDefs::RemoveDef(TcxValueDef* def) {
  if (this == FStorage->GetValueDefs()) FStorage->GetInternalValueDefs()->RemoveByLink(def);
  const auto it = std::find(FItems.begin(), FItems.end(), def);
  if (it == FItems.end()) return;
  const auto oldLayout = FStorage->SnapshotLayout(this);
  const Integer oldRecordOffset = FRecordOffset;
  FItems.erase(it);
  std::erase(FStorage->FStreamingOrder, def);
  FStorage->LayOutDefs(this);
  FStorage->ConvertBuffers(this, oldLayout, oldRecordOffset, def);
  def->FValueDefs = nullptr;
}

void TcxValueDefs::RemoveAll() {
  while (!FItems.empty()) FItems.back()->Free();
}

TcxValueDef* TcxValueDefs::GetItem(Integer index) const {
  const bool streaming = FStorage->IsStreaming() && this == FStorage->GetValueDefs();
  const auto& items = streaming ? FStorage->FStreamingOrder : FItems;
  if (index < 0 || index >= Integer(items.size())) orv::ListError("List index out of bounds", index);
  return items[std::size_t(index)];
}

Integer TcxValueDefs::IndexOf(TcxValueDef* def) const {
  const auto it = std::find(FItems.begin(), FItems.end(), def);
  return it == FItems.end() ? -1 : Integer(it - FItems.begin());
}

Integer TcxValueDefs::BufferedCount() const {
  return Integer(std::count_if(FItems.begin(), FItems.end(), [](TcxValueDef* d) { return d->FBufferSize > 0; }));
}

void TcxValueDefs::BeforeDestruction() {
  RemoveAll();
  inherited::BeforeDestruction();
}

TcxValueDef* TcxInternalValueDefs::FindByLink(TObject* linkObject) const {
  for (auto it = FItems.rbegin(); it != FItems.rend(); ++it)
    if ((*it)->GetLinkObject() == linkObject) return *it;
  return nullptr;
}

void TcxInternalValueDefs::RemoveByLink(TObject* linkObject) {
  if (TcxValueDef* def = FindByLink(linkObject)) def->Free();
}

// ==== Data storage: records ==================================================================


namespace {

// How many large pages (2 MB runs) the system has free without compacting memory: the runs of
// free memory of that size or more that /proc/buddyinfo lists for every zone; -1 when it cannot
// be read.
long FreeLargePages() {
  constexpr long kLargePage = long(2) << 20;
  const long page = sysconf(_SC_PAGESIZE);
  if (page <= 0 || kLargePage % page != 0) return -1;
  const int largeOrder = std::countr_zero(std::uint64_t(kLargePage / page));
  const int fd = open("/proc/buddyinfo", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  char text[4096];
  const ssize_t n = read(fd, text, sizeof text - 1);
  close(fd);
  if (n <= 0) return -1;
  text[n] = 0;
  // Lines of "Node 0, zone   Normal   c0 c1 ... c10": cK free runs of 2^K pages.
  long large = 0;
  for (const char* line = text; *line;) {
    const char* end = std::strchr(line, '\n');
    if (!end) end = line + std::strlen(line);
    const std::string_view view(line, std::size_t(end - line));
    const std::size_t zone = view.find("zone");
    if (zone != std::string_view::npos) {
      const char* p = line + zone + 4;
      while (p < end && *p == ' ') ++p;
      while (p < end && *p != ' ') ++p;  // the zone's name
      for (int order = 0; p < end; ++order) {
        char* after = nullptr;
        const long count = std::strtol(p, &after, 10);
        if (after == p) break;
        if (order >= largeOrder && order - largeOrder < 31) large += count << (order - largeOrder);
        p = after;
      }
    }
    line = *end ? end + 1 : end;
  }
  return large;
}

// The free large pages left to the rest of the system (256 MB) before a list or a load's block
// asks for large pages.
constexpr long kLargePagesLeft = 128;

constexpr std::size_t kLargePage = std::size_t(2) << 20;

// Fresh memory of `size` bytes (a multiple of kLargePage) aligned to a large page, mapped on its
// own rather than taken from the heap, asking for large pages while the system has plenty free.
// A large page is given only where no small page of its 2 MB is present yet; the heap puts its
// bookkeeping next to the blocks it hands out and reuses what they free, so that heap memory
// asking for large pages often got small ones: the 2 MB that held a freed block's neighbour came
// back a fault per 4 KB (each a trap to the host on a virtual machine). A mapping of its own is
// untouched until its user writes it.
Byte* MapLargePages(std::size_t size, bool askLarge = true) {
  const std::size_t mapped = size + kLargePage;
  void* m = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (m == MAP_FAILED) throw std::bad_alloc();
  auto* start = static_cast<Byte*>(m);
  auto* aligned = reinterpret_cast<Byte*>((reinterpret_cast<std::uintptr_t>(start) + kLargePage - 1) & ~(kLargePage - 1));
  // What lies before and after the aligned range goes back at once.
  if (aligned > start) munmap(start, std::size_t(aligned - start));
  Byte* end = aligned + size;
  if (start + mapped > end) munmap(end, std::size_t(start + mapped - end));
  if (askLarge && FreeLargePages() >= kLargePagesLeft + long(size / kLargePage)) madvise(aligned, size, MADV_HUGEPAGE);
  return aligned;
}

void UnmapLargePages(void* p, std::size_t size) noexcept { munmap(p, size); }

std::size_t RoundToLargePages(std::size_t bytes) { return (bytes + kLargePage - 1) & ~(kLargePage - 1); }

}  // namespace

namespace orv {

// A list of 2 MB or more is mapped on its own (MapLargePages), its last large page included,
// and asks for large pages only while the system has plenty free: on a fault in a region that
// asks for them the system compacts memory first when it has none, which stalls a load for
// longer than the small pages' faults would cost.
void* AllocateRecordList(std::size_t bytes) {
  if (bytes >= kLargePage) return MapLargePages(RoundToLargePages(bytes));
  void* p = std::malloc(bytes ? bytes : 1);
  if (!p) throw std::bad_alloc();
  return p;
}

void FreeRecordList(void* p, std::size_t bytes) noexcept {
  if (!p) return;
  if (bytes >= kLargePage)
    UnmapLargePages(p, RoundToLargePages(bytes));
  else
    std::free(p);
}

}  // namespace orv

// What a load keeps: the blocks its record buffers and texts live in, and how each definition
// is filled.
struct TcxDataStorage::TLoad {
  // Large blocks, each mapped on its own (MapLargePages), made present a stretch at a time as a
  // load fills them (Populate). A fresh block after the first one the storage fills asks to be
  // backed by large pages while the system has plenty of them free: the system then gives and
  // clears its memory two megabytes at a time, where small pages cost a fault, and on a virtual
  // machine a trap to the host, per 4 KB; a bind of a million records takes more than 100 MB of
  // fresh memory. A small load, which uses a stretch or two of its first block, is not made to
  // take a whole large page; a load that has said it will fill a block or more (ReserveRecords)
  // asks for them from its first block on, since on a virtual machine the first touch of each
  // small page costs a trap to the host even where the page was made present ahead. When large
  // pages are scarce a block takes small pages, since getting a large page would wait for the
  // system to compact memory, which costs more than the small pages' faults.
  static constexpr std::size_t kBlockSize = std::size_t(4) << 20;

  enum class TStep : Byte { Variant, Text, StoredText, Float };
  struct TFill {
    TcxValueDef* Def;
    TcxValueDef* SlotDef;
    TStep Step;
    // Text definitions: the index of their cell cache in Caches, or -1.
    int Cache = -1;
  };

  // The texts of a column repeat (countries, coordinates in a region): a load keeps, per text
  // definition, the cells it made last under each of a few thousand hashes, and a text equal to
  // one of them shares that cell instead of taking memory of its own. Cells of the loading
  // blocks are never changed or freed one by one, so sharing them is safe. A column whose texts
  // rarely repeat stops looking after a trial.
  struct TCellCache {
    // Few slots, tagged with the hash: the cells a lookup reaches stay in the processor's cache,
    // and a cell is read only when its tag matches.
    static constexpr std::size_t kSlots = std::size_t(1) << 10;
    static constexpr unsigned kTrial = 1u << 13;
    // A small load does not look: the cache is made at its kStart-th text.
    static constexpr unsigned kStart = 256;
    struct TEntry {
      std::uint64_t Tag;
      Byte* Cell;
    };
    std::vector<TEntry> Cells;
    unsigned Tries = 0;
    unsigned Hits = 0;
    bool Active = true;
  };
  std::vector<TCellCache> Caches;

  // A cell of the loading blocks holding `text`: a cached equal one or a new one, the text
  // translated as it is copied. The cache is keyed by the stored bytes: equal bytes make equal
  // texts, and a cell found under the key is compared with the text before it is shared.
  Byte* TextCell(const TcxValueDefReader::TStoredText& text, int cacheIndex) {
    const std::size_t n = std::size_t(text.Length);
    const Integer mark = -text.Length - 1;
    TCellCache::TEntry* entry = nullptr;
    std::uint64_t h = 0;
    if (cacheIndex >= 0) {
      TCellCache& cache = Caches[std::size_t(cacheIndex)];
      if (cache.Active && ++cache.Tries >= TCellCache::kStart) {
        if (cache.Cells.empty()) cache.Cells.assign(TCellCache::kSlots, TCellCache::TEntry{0, nullptr});
        h = StoredTextHash(text.Bytes, n);
        entry = &cache.Cells[(h ^ (h >> 29)) & (TCellCache::kSlots - 1)];
        if (Byte* cached = entry->Tag == h ? entry->Cell : nullptr) {
          Integer cachedMark;
          std::memcpy(&cachedMark, cached, sizeof cachedMark);
          if (cachedMark == mark && SameText(cached + sizeof(Integer), text)) {
            ++cache.Hits;
            return cached;
          }
        }
        if (cache.Tries == TCellCache::kTrial && cache.Hits < (TCellCache::kTrial - TCellCache::kStart) / 4) {
          cache.Active = false;
          std::vector<TCellCache::TEntry>().swap(cache.Cells);
          entry = nullptr;
        }
      }
    }
    // 2-aligned: a slot tells a cell pointer from an inline text by its low bit.
    Byte* cell = Allocate(sizeof(Integer) + n, 2);
    std::memcpy(cell, &mark, sizeof mark);
    Byte* to = cell + sizeof(Integer);
    if (text.Table && text.Table == PairsTable && n >= 8) {
      // A word at a time, the last word overlapping the one before.
      for (std::size_t i = 0; i + 8 < n; i += 8) TranslateWord(to + i, text.Bytes + i);
      TranslateWord(to + n - 8, text.Bytes + n - 8);
    } else {
      CopyFieldStoredText(to, text, Integer(n));
    }
    if (entry) *entry = {h, cell};
    return cell;
  }

  // Eight stored bytes translated by the pairs.
  std::uint64_t TranslatedWord(const Byte* from) const {
    std::uint64_t word;
    std::memcpy(&word, from, sizeof word);
    return TranslateByPairs(word, Pairs.get());
  }
  void TranslateWord(Byte* to, const Byte* from) const {
    const std::uint64_t word = TranslatedWord(from);
    std::memcpy(to, &word, sizeof word);
  }

  // Whether a cell's characters are the text's: word by word where the text has whole words
  // (the last overlapping the one before), translated by the pairs where they are made.
  bool SameText(const Byte* characters, const TcxValueDefReader::TStoredText& text) const {
    const std::size_t n = std::size_t(text.Length);
    const bool pairs = text.Table && text.Table == PairsTable;
    if (n < 8 || (text.Table && !pairs)) {
      if (!text.Table) return n == 0 || std::memcmp(characters, text.Bytes, n) == 0;
      for (std::size_t i = 0; i < n; ++i)
        if (characters[i] != text.Table[text.Bytes[i]]) return false;
      return true;
    }
    const auto word = [&](std::size_t i) {
      std::uint64_t x, y;
      std::memcpy(&x, characters + i, sizeof x);
      if (pairs)
        y = TranslatedWord(text.Bytes + i);
      else
        std::memcpy(&y, text.Bytes + i, sizeof y);
      return x ^ y;
    };
    std::uint64_t differ = word(n - 8);
    for (std::size_t i = 0; i + 8 < n; i += 8) differ |= word(i);
    return differ == 0;
  }

  // Word by word over the stored bytes (the last word overlapping, texts of cells being longer
  // than a slot holds).
  static std::uint64_t StoredTextHash(const Byte* p, std::size_t n) {
    constexpr std::uint64_t kMultiplier = 0xff51afd7ed558ccdull;
    std::uint64_t h = std::uint64_t(n) * 0x9e3779b97f4a7c15ull;
    std::uint64_t word = 0;
    if (n < sizeof word) {
      std::memcpy(&word, p, n);
    } else {
      for (std::size_t i = 0; i + sizeof word < n; i += sizeof word) {
        std::memcpy(&word, p + i, sizeof word);
        h = (h ^ word) * kMultiplier;
        h ^= h >> 32;
      }
      std::memcpy(&word, p + n - sizeof word, sizeof word);
    }
    h = (h ^ word) * kMultiplier;
    return h ^ (h >> 32);
  }

  // Blocks made present ahead, on a thread of their own, while a large load decodes: the system
  // clears fresh memory page by page, which costs about as much as reading and decoding the
  // records; done on another processor the two overlap. Only a load that has said it will fill
  // several blocks starts one (ReserveRecords). The blocks are made in the order the load takes
  // them, at most two ahead of it and no more than the load's use so far says it still needs
  // (Aim): the last block only as far as that need reaches, the load making the rest present
  // itself should it need more. So little is made for nothing; blocks the load did not take
  // join the spares when it ends.
  class TBlockSupply {
   public:
    ~TBlockSupply() {
      std::vector<Byte*> left;
      Stop(left);
      for (Byte* block : left) UnmapLargePages(block, kBlockSize);
    }
    bool Started() const { return Worker.joinable(); }
    // A block made, and how much of it from its start is present.
    struct TMade {
      Byte* Block;
      std::size_t Present;
    };
    // Starts making blocks for the `bytes` the load is reckoned to take, and after each block a
    // share of the record list's `listBytes` at `list` that the load has reserved and will
    // write as it fills the block.
    void Start(std::size_t bytes, Byte* list, std::size_t listBytes) {
      const std::size_t blocks = (bytes + kBlockSize - 1) / kBlockSize;
      if (Started() || blocks == 0) return;
      Target = bytes;
      Made = Taken = 0;
      Making = Stopping = Done = false;
      try {
        Worker = std::thread([this, blocks, list, listBytes] { Run(blocks, list, listBytes); });
      } catch (const std::system_error&) {
        // No thread to be had: the load makes its blocks itself.
        Done = true;
      }
    }
    // The load still needs `bytes`, from the block it asks for next on.
    void Aim(std::size_t bytes) {
      std::lock_guard<std::mutex> lock(Lock);
      Target = Taken * kBlockSize + bytes;
      Changed.notify_all();
    }
    // The next block made, waiting for the one being made; a nil block when none is coming.
    TMade Take() {
      std::unique_lock<std::mutex> lock(Lock);
      Changed.wait(lock, [this] { return !Ready.empty() || Done || (!Making && Made * kBlockSize >= Target); });
      if (Ready.empty()) return {nullptr, 0};
      const TMade made = Ready.front();
      Ready.pop_front();
      ++Taken;
      Changed.notify_all();
      return made;
    }
    // Stops making blocks; those made and not taken go to `spare`.
    void Stop(std::vector<Byte*>& spare) {
      {
        std::lock_guard<std::mutex> lock(Lock);
        Stopping = true;
        Changed.notify_all();
      }
      if (Worker.joinable()) Worker.join();
      // Freed with the spares as the load ends. (Memory made present ahead only spares the
      // faults its first writes would take: a block made in part is whole all the same.)
      for (const TMade& made : Ready) spare.push_back(made.Block);
      Ready.clear();
      Done = true;
    }

   private:
    void Run(std::size_t blocks, Byte* list, std::size_t listBytes) {
      constexpr std::size_t kPage = 4096;
      std::size_t present = 0;
      // The list's whole pages, a share after each of the blocks first reckoned.
      Byte* listFrom = reinterpret_cast<Byte*>((reinterpret_cast<std::uintptr_t>(list) + kPage - 1) & ~(kPage - 1));
      Byte* listEnd = reinterpret_cast<Byte*>(reinterpret_cast<std::uintptr_t>(list + listBytes) & ~(kPage - 1));
      const std::size_t share = listEnd > listFrom ? ((std::size_t(listEnd - listFrom) / blocks + kPage - 1) & ~(kPage - 1)) : 0;
      for (;;) {
        {
          std::unique_lock<std::mutex> lock(Lock);
          Changed.wait(lock, [this] { return Stopping || (Made * kBlockSize < Target && Ready.size() < kLead); });
          if (Stopping) break;
          // As far as the need reaches into this block, in whole large pages.
          present = std::min(kBlockSize, (Target - Made * kBlockSize + kLargePage - 1) & ~(kLargePage - 1));
          ++Made;
          Making = true;
        }
        Byte* block = nullptr;
        try {
          block = MapLargePages(kBlockSize);
        } catch (const std::bad_alloc&) {
          break;
        }
        MakePresent(block, present);
        {
          std::lock_guard<std::mutex> lock(Lock);
          Ready.push_back({block, present});
          Making = false;
          Changed.notify_all();
        }
        if (share && listFrom < listEnd) {
          const std::size_t size = std::min(share, std::size_t(listEnd - listFrom));
          MakePresent(listFrom, size);
          listFrom += size;
        }
      }
      std::lock_guard<std::mutex> lock(Lock);
      Making = false;
      Done = true;
      Changed.notify_all();
    }
    // The blocks made and not yet taken at most.
    static constexpr std::size_t kLead = 2;
    std::mutex Lock;
    // A block made or taken, the aim changed, the supply stopping or done.
    std::condition_variable Changed;
    std::deque<TMade> Ready;
    // Blocks made (the one being made included) and taken by the load, and the bytes to be
    // made in all.
    std::size_t Made = 0;
    std::size_t Taken = 0;
    std::size_t Target = 0;
    bool Making = false;
    bool Stopping = false;
    bool Done = false;
    std::thread Worker;
  };
  TBlockSupply Supply;
  // A load of at least this many blocks has them made ahead.
  static constexpr std::size_t kSupplyFrom = 3;

  // Has the blocks a load of `recordBytes` more will take made ahead: its records and, until
  // the load shows how much its texts take, about a quarter more for their cells, less the
  // spare blocks it takes first; and the `listBytes` at `list` the record list reserved for them.
  void SupplyFor(std::size_t recordBytes, Byte* list, std::size_t listBytes) {
    if (Supply.Started()) return;
    const std::size_t bytes = recordBytes + recordBytes / 4;
    const std::size_t spare = Spare.size() * kBlockSize;
    if (bytes < kSupplyFrom * kBlockSize || bytes <= spare) return;
    Supply.Start(bytes - spare, list, listBytes);
  }

  // The bytes the load still needs, `size` it asks for now included, reckoned from its memory
  // per record byte so far; less the spares it takes first.
  void AimSupply(std::size_t size) {
    if (!Supply.Started() || RecordBytesFilled == 0) return;
    const std::size_t left = Announced > RecordBytesFilled ? Announced - RecordBytesFilled : 0;
    const double perRecordByte = double(BytesFilled) / double(RecordBytesFilled);
    const std::size_t bytes = std::size_t(double(left) * perRecordByte) + size;
    const std::size_t spare = Spare.size() * kBlockSize;
    Supply.Aim(bytes > spare ? bytes - spare : 0);
  }

  // The blocks the supply made and the load did not take become spares (freed by DropSpare).
  void StopSupply() { Supply.Stop(Spare); }

  ~TLoad() {
    StopSupply();
    Release();
    DropSpare();
  }

  // Memory that lives until Release, aligned to `align` (1: packed).
  Byte* Allocate(std::size_t size, std::size_t align = 8) {
    BytesFilled += size;
    Next = Next + ((align - reinterpret_cast<std::uintptr_t>(Next) % align) % align);
    if (!Next || Next > End || size > std::size_t(End - Next)) NewBlock(size);
    Byte* result = Next;
    Next += size;
    if (Next > Populated) Populate();
    return result;
  }

  // A new block's memory is made present a stretch ahead of its use, in one call per stretch
  // instead of a page fault per page, which costs several times more on a virtual machine. A
  // load that uses little of its block takes no more than a stretch of it.
  static constexpr std::size_t kPopulateStep = std::size_t(256) << 10;
  void Populate() {
    constexpr std::size_t kPage = 4096;
    Byte* from = Populated;
    Byte* to = std::min(End, Next + kPopulateStep);
    auto page = [](Byte* p) { return reinterpret_cast<Byte*>(reinterpret_cast<std::uintptr_t>(p) & ~(kPage - 1)); };
    Populated = to;
    if (page(to) > page(from)) MakePresent(page(from), std::size_t(page(to) - page(from)));
  }
  // Whole pages at `from`.
  static void MakePresent(Byte* from, std::size_t size) {
#ifdef MADV_POPULATE_WRITE
    // A system without it faults the pages in as they are written.
    madvise(from, size, MADV_POPULATE_WRITE);
#else
    (void)from;
    (void)size;
#endif
  }

  bool Owns(const void* p) const {
    if (Blocks.empty()) return false;
    const auto* b = static_cast<const Byte*>(p);
    auto it = std::upper_bound(Blocks.begin(), Blocks.end(), b,
                               [](const Byte* a, const TBlock& block) { return a < block.Start; });
    if (it == Blocks.begin()) return false;
    --it;
    return b < it->Start + it->Size;
  }

  // Every block is free for reuse; the next load takes them before asking for new ones.
  void Release() {
    for (const TBlock& block : Blocks) {
      if (block.Size == kBlockSize)
        Spare.push_back(block.Start);
      else
        std::free(block.Start);
    }
    Blocks.clear();
    Next = End = nullptr;
  }

  // Frees the blocks a load did not need.
  void DropSpare() {
    for (Byte* block : Spare) UnmapLargePages(block, kBlockSize);
    Spare.clear();
  }

  struct TBlock {
    Byte* Start;
    std::size_t Size;
  };

  void NewBlock(std::size_t size) {
    TBlock block{nullptr, size > kBlockSize ? size : kBlockSize};
    // A spare block's memory was made present by the load that used it, a block of the supply's
    // as far as it says.
    bool present = false;
    std::size_t madePresent = 0;
    if (block.Size == kBlockSize && !Spare.empty()) {
      block.Start = Spare.back();
      Spare.pop_back();
      present = true;
    } else if (const TBlockSupply::TMade made = block.Size == kBlockSize ? (AimSupply(size), Supply.Take())
                                                                          : TBlockSupply::TMade{nullptr, 0};
               made.Block) {
      block.Start = made.Block;
      madePresent = made.Present;
    } else {
      if (block.Size == kBlockSize) {
        block.Start = MapLargePages(kBlockSize, !Blocks.empty() || Announced >= kBlockSize);
      } else {
        block.Start = static_cast<Byte*>(std::malloc(block.Size));
        if (!block.Start) throw std::bad_alloc();
      }
    }
    Blocks.insert(std::upper_bound(Blocks.begin(), Blocks.end(), block.Start,
                                   [](const Byte* a, const TBlock& b) { return a < b.Start; }),
                  block);
    Next = block.Start;
    End = block.Start + block.Size;
    Populated = present ? End : Next + madePresent;
  }

  // The record bytes this load said it will fill (ReserveRecords): a load that will fill its
  // first block takes large pages from that block on, as it would from the second.
  std::size_t Announced = 0;
  // The bytes this load has taken from its blocks so far, and those of them its record
  // buffers took (AddFilledRecords).
  std::size_t BytesFilled = 0;
  std::size_t RecordBytesFilled = 0;
  // In use, sorted by address (for Owns).
  std::vector<TBlock> Blocks;
  std::vector<Byte*> Spare;
  Byte* Next = nullptr;
  Byte* End = nullptr;
  // Where the current block's memory stops being made present ahead.
  Byte* Populated = nullptr;
  Boolean Loading = false;
  // Whether a record's buffer, or a value or text in one, may own memory of its own (a heap
  // buffer, a heap text cell, a variant, an object). While not, the records lie wholly in the
  // loading blocks and dropping them frees nothing one by one. Set by every write to a record
  // outside a load's own fill, and by a fill that keeps something outside the blocks.
  Boolean RecordsOwnMemory = false;
  // The fill of the records of this load, made for this reader on its first record.
  TcxValueDefReader* PlanReader = nullptr;
  std::vector<TFill> Plan;
  // Whether the plan's every definition is read a column at a time, and whether it writes every
  // slot of a record.
  bool Columns = false;
  bool FillsEverySlot = false;
  // The read table whose KeepsAscii this load asked last, and the answer.
  const Byte* AsciiTable = nullptr;
  bool AsciiKept = true;
  // The pairs of the read table this load translates with (PairsTable, nil for none): made
  // once a load is large enough to pay for them, and kept for the loads after it while the
  // table they were made of reads the same.
  static constexpr std::size_t kPairsAfter = 2048;
  const Byte* PairsTable = nullptr;
  TPairTable Pairs;
  std::array<Byte, 256> PairsMadeOf{};
  // The texts of this load's columns stored so far.
  std::size_t LoadedTexts = 0;
  const std::uint16_t* PairsFor(const Byte* table) {
    if (!table || LoadedTexts < kPairsAfter) return nullptr;
    if (table != PairsTable) {
      if (!Pairs || std::memcmp(PairsMadeOf.data(), table, PairsMadeOf.size()) != 0) {
        Pairs = MakePairTable(table);
        std::memcpy(PairsMadeOf.data(), table, PairsMadeOf.size());
      }
      PairsTable = table;
    }
    return Pairs.get();
  }
  // A new load asks for its tables afresh.
  void ForgetTables() {
    AsciiTable = nullptr;
    AsciiKept = true;
    PairsTable = nullptr;
    LoadedTexts = 0;
  }
  // One column's values of a batch (AddFilledRecords).
  std::vector<TcxValueDefReader::TStoredText> ColumnTexts;
  std::vector<double> ColumnFloats;
  std::unique_ptr<bool[]> ColumnAssigned;
  std::size_t ColumnAssignedSize = 0;
};

TcxDataStorage::TcxDataStorage() : FLoad(std::make_unique<TLoad>()) {
  FInternalValueDefs = new TcxInternalValueDefs(this);
  FValueDefs = new TcxValueDefs(this);
}

TcxDataStorage::~TcxDataStorage() = default;

void TcxDataStorage::BeforeDestruction() {
  FDestroying = true;
  FStreaming = false;
  FStreamingOrder.clear();
  FreeRecordBuffers();
  FRecords.clear();
  for (Byte*& buffer : FInternalRecords) FreeBuffer(buffer, FInternalValueDefs);
  FInternalRecords.clear();
  // The definitions go while the internal list still exists: each takes its mirror with it.
  FValueDefs->Free();
  FValueDefs = nullptr;
  FInternalValueDefs->Free();
  FInternalValueDefs = nullptr;
  inherited::BeforeDestruction();
}

void TcxDataStorage::LayOutDefs(TcxValueDefs* valueDefs) {
  // Slots move: a load resolves its fill again.
  if (FLoad) FLoad->PlanReader = nullptr;
  valueDefs->LayOut(FKeepRecordIDs ? 1 + kRecordIDSize : 1);
}

TcxValueDefs* TcxDataStorage::DefsForRecord(Integer recordIndex) {
  return recordIndex < 0 ? FInternalValueDefs : FValueDefs;
}

TcxDataStorage::TBufferList& TcxDataStorage::BuffersOf(TcxValueDefs* defs) {
  return defs == FInternalValueDefs ? FInternalRecords : FRecords;
}

Byte*& TcxDataStorage::BufferRef(Integer recordIndex) {
  if (recordIndex >= 0) {
    if (recordIndex >= Integer(FRecords.size())) orv::ListError("List index out of bounds", recordIndex);
    return FRecords[std::size_t(recordIndex)];
  }
  const Int64 internalIndex = -Int64(recordIndex) - 1;
  if (internalIndex >= Int64(FInternalRecords.size())) orv::ListError("List index out of bounds", recordIndex);
  return FInternalRecords[std::size_t(internalIndex)];
}

Byte* TcxDataStorage::BufferOf(Integer recordIndex) const {
  return const_cast<TcxDataStorage*>(this)->BufferRef(recordIndex);
}

Boolean TcxDataStorage::HasBuffer(Integer recordIndex) const { return BufferOf(recordIndex) != nullptr; }

Byte* TcxDataStorage::NewBuffer(TcxValueDefs* defs) const {
  auto* buffer = static_cast<Byte*>(std::calloc(std::size_t(defs->GetRecordSize()), 1));
  if (!buffer) throw std::bad_alloc();
  return buffer;
}

Byte* TcxDataStorage::EnsureBuffer(Integer recordIndex) {
  Byte*& buffer = BufferRef(recordIndex);
  // The caller writes into the record.
  if (recordIndex >= 0) FLoad->RecordsOwnMemory = true;
  if (!buffer)
    buffer = recordIndex >= 0 && FLoad->Loading ? NewLoadBuffer()
                                                : NewBuffer(recordIndex < 0 ? FInternalValueDefs : FValueDefs);
  return buffer;
}

Byte* TcxDataStorage::NewLoadBuffer() {
  const std::size_t size = std::size_t(FValueDefs->GetRecordSize());
  // Packed: slots are read and written byte-wise at odd offsets anyway.
  Byte* buffer = FLoad->Allocate(size, 1);
  std::memset(buffer, 0, size);
  return buffer;
}

void TcxDataStorage::FreeBufferMemory(Byte* buffer) {
  if (!FLoad->Owns(buffer)) std::free(buffer);
}

void TcxDataStorage::FreeBuffer(Byte*& buffer, TcxValueDefs* defs) {
  if (!buffer) return;
  for (TcxValueDef* def : defs->FItems) {
    if (def->FBufferSize == 0) continue;
    Byte* slot = buffer + def->FOffset;
    const TcxValueType* type = def->FValueTypeClass.operator->();
    if (slot[0]) type->ReleaseBuffer(slot + 1);
    if (def->FTextStored) type->ReleaseTextBuffer(slot + 1 + def->FDataSize);
  }
  FreeBufferMemory(buffer);
  buffer = nullptr;
}

namespace {

// What releasing a slot's value (or kept text) of a type does: nothing (the built-in numbers),
// free a text cell (the built-in texts; kept texts of every built-in type), or whatever the
// type's own release does (any other type).
enum TSlotRelease : Byte { srNone, srCell, srType };

TSlotRelease ValueRelease(const TcxValueType* type) {
  const TClass cls = type->ClassType();
  if (cls == TcxStringValueType::StaticClass() || cls == TcxWideStringValueType::StaticClass()) return srCell;
  if (cls == TcxSmallintValueType::StaticClass() || cls == TcxIntegerValueType::StaticClass() ||
      cls == TcxWordValueType::StaticClass() || cls == TcxBooleanValueType::StaticClass() ||
      cls == TcxFloatValueType::StaticClass() || cls == TcxCurrencyValueType::StaticClass() ||
      cls == TcxDateTimeValueType::StaticClass() || cls == TcxLargeIntValueType::StaticClass() ||
      cls == TcxFMTBcdValueType::StaticClass() || cls == TcxSQLTimeStampValueType::StaticClass())
    return srNone;
  return srType;
}

TSlotRelease TextRelease(const TcxValueType* type) { return ValueRelease(type) == srType ? srType : srCell; }

// Whether a record's slot of the definition holds memory of its own: a text cell or a value of a
// type that may own some.
bool SlotOwnsMemory(const Byte* slot, TcxValueDef* def) {
  const TcxValueType* type = def->GetValueTypeClass().operator->();
  const TSlotRelease value = ValueRelease(type);
  if (slot[0] && (value == srType || (value == srCell && SlotCell(slot + 1)))) return true;
  if (!def->GetEffectiveKeepsText()) return false;
  return TextRelease(type) == srType || SlotCell(slot + 1 + def->GetDataSize()) != nullptr;
}

}  // namespace

void TcxDataStorage::FreeRecordBuffers() {
  if (!FLoad->RecordsOwnMemory) {
    std::fill(FRecords.begin(), FRecords.end(), nullptr);
    if (!FLoad->Loading) FLoad->Release();
    return;
  }
  // Every record at once: what each slot's release does is settled once, by its type, instead of
  // asking each slot's type (two virtual calls per field and record); the slots are not cleared,
  // their buffers go.
  struct TRelease {
    std::size_t Offset;
    TSlotRelease Value;
    TSlotRelease Text;
    std::size_t TextOffset;
    const TcxValueType* Type;
  };
  std::vector<TRelease> releases;
  for (TcxValueDef* def : FValueDefs->FItems) {
    if (def->FBufferSize == 0) continue;
    const TcxValueType* type = def->FValueTypeClass.operator->();
    const TRelease release{std::size_t(def->FOffset), ValueRelease(type), def->FTextStored ? TextRelease(type) : srNone,
                           std::size_t(def->FOffset) + 1 + std::size_t(def->FDataSize), type};
    if (release.Value != srNone || release.Text != srNone) releases.push_back(release);
  }
  for (Byte*& buffer : FRecords) {
    if (!buffer) continue;
    for (const TRelease& release : releases) {
      Byte* slot = buffer + release.Offset;
      if (slot[0]) {
        if (release.Value == srCell)
          FreeCellMemory(SlotCell(slot + 1));
        else if (release.Value == srType)
          release.Type->ReleaseBuffer(slot + 1);
      }
      if (release.Text == srCell)
        FreeCellMemory(SlotCell(buffer + release.TextOffset));
      else if (release.Text == srType)
        release.Type->ReleaseTextBuffer(buffer + release.TextOffset);
    }
    FreeBufferMemory(buffer);
    buffer = nullptr;
  }
  FLoad->RecordsOwnMemory = false;
  // Only records' buffers and texts live in the loading blocks, and none is left.
  if (!FLoad->Loading) FLoad->Release();
}

TcxValueDef* TcxDataStorage::SlotDef(Integer recordIndex, TcxValueDef* def) const {
  if (!def) return nullptr;
  TcxValueDef* slotDef = nullptr;
  const TcxValueDefs* list = recordIndex < 0 ? static_cast<TcxValueDefs*>(FInternalValueDefs) : FValueDefs;
  if (def->FValueDefs == list)
    slotDef = def;
  else if (recordIndex < 0 && def->FValueDefs == FValueDefs)
    slotDef = FInternalValueDefs->FindByLink(def);
  else if (recordIndex >= 0 && def->FValueDefs == FInternalValueDefs)
    slotDef = static_cast<TcxValueDef*>(def->GetLinkObject());
  return slotDef && slotDef->FBufferSize > 0 ? slotDef : nullptr;
}

void TcxDataStorage::GiveRecordID(Byte* buffer) {
  Store(buffer + 1, FRecordIDCounter);
  // A stream may have carried the largest ID: the counter stops there rather than overflow.
  if (FRecordIDCounter < std::numeric_limits<Integer>::max()) ++FRecordIDCounter;
}

void TcxDataStorage::GiveMissingRecordIDs() {
  for (Byte*& buffer : FRecords) {
    if (!buffer) {
      FLoad->RecordsOwnMemory = true;
      buffer = NewBuffer(FValueDefs);
    }
    if (Load<Integer>(buffer + 1) == 0) GiveRecordID(buffer);
  }
}

void TcxDataStorage::ResetRecordIDCounterWhenEmpty() {
  if (FRecords.empty()) FRecordIDCounter = 1;
}

Integer TcxDataStorage::AddRecord() {
  FRecords.push_back(nullptr);
  if (FKeepRecordIDs) {
    if (!FLoad->Loading) FLoad->RecordsOwnMemory = true;
    FRecords.back() = FLoad->Loading ? NewLoadBuffer() : NewBuffer(FValueDefs);
    GiveRecordID(FRecords.back());
  }
  return Integer(FRecords.size()) - 1;
}

void TcxDataStorage::InsertRecordAt(Integer index) {
  if (index < 0 || index > Integer(FRecords.size())) orv::ListError("List index out of bounds", index);
  Byte* buffer = nullptr;
  if (FKeepRecordIDs) {
    FLoad->RecordsOwnMemory = true;
    buffer = NewBuffer(FValueDefs);
    GiveRecordID(buffer);
  }
  FRecords.insert(FRecords.begin() + index, buffer);
}

void TcxDataStorage::RemoveRecord(Integer index) {
  if (index < 0) {
    FreeBuffer(BufferRef(index), FInternalValueDefs);
    return;
  }
  FreeBuffer(BufferRef(index), FValueDefs);
  FRecords.erase(FRecords.begin() + index);
  ResetRecordIDCounterWhenEmpty();
}

Integer TcxDataStorage::AppendInternalRecord() {
  std::size_t i = 0;
  while (i < FInternalRecords.size() && FInternalRecords[i] && (FInternalRecords[i][0] & 1)) ++i;
  if (i == FInternalRecords.size()) FInternalRecords.push_back(nullptr);
  // A buffer left behind without the in-use mark may hold stale values: start afresh.
  FreeBuffer(FInternalRecords[i], FInternalValueDefs);
  FInternalRecords[i] = NewBuffer(FInternalValueDefs);
  FInternalRecords[i][0] |= 1;
  return -Integer(i) - 1;
}

void TcxDataStorage::SetStoredRecordCount(Integer value) {
  value = std::max(value, 0);
  if (value > GetStoredRecordCount()) FRecords.reserve(std::size_t(value));
  while (GetStoredRecordCount() < value) AddRecord();
  while (GetStoredRecordCount() > value) RemoveRecord(GetStoredRecordCount() - 1);
}

void TcxDataStorage::ClearAll(Boolean keepInternal) {
  if (!keepInternal) DropInternalRecords();
  DropRecords(true);
}

void TcxDataStorage::DropInternalRecords() {
  for (Byte*& buffer : FInternalRecords) FreeBuffer(buffer, FInternalValueDefs);
  FInternalRecords.clear();
  if (FOnClearInternalRecords) FOnClearInternalRecords(this);
}

void TcxDataStorage::DropRecords(Boolean emptyList) {
  FreeRecordBuffers();
  if (emptyList) FRecords.clear();
  ResetRecordIDCounterWhenEmpty();
  if (FKeepRecordIDs) GiveMissingRecordIDs();
}

void TcxDataStorage::SetKeepOnlyStoredValues(Boolean value) {
  if (value == FKeepOnlyStoredValues) return;
  FreeRecordBuffers();
  FKeepOnlyStoredValues = value;
  LayOutDefs(FValueDefs);
  if (FKeepRecordIDs) GiveMissingRecordIDs();
}

void TcxDataStorage::SetKeepRecordIDs(Boolean value) {
  if (value == FKeepRecordIDs) return;
  FreeRecordBuffers();
  const auto oldInternalLayout = SnapshotLayout(FInternalValueDefs);
  const Integer oldInternalOffset = FInternalValueDefs->GetRecordOffset();
  FKeepRecordIDs = value;
  LayOutDefs(FValueDefs);
  // Internal records keep their values; only their header changes.
  LayOutDefs(FInternalValueDefs);
  ConvertBuffers(FInternalValueDefs, oldInternalLayout, oldInternalOffset, nullptr);
}

std::vector<TcxDataStorage::TSlotLayout> TcxDataStorage::SnapshotLayout(TcxValueDefs* defs) const {
  std::vector<TSlotLayout> layout;
  layout.reserve(defs->FItems.size());
  for (TcxValueDef* def : defs->FItems) layout.push_back({def, def->FOffset, def->FBufferSize, def->FTextStored});
  return layout;
}

void TcxDataStorage::ConvertBuffers(TcxValueDefs* defs, const std::vector<TSlotLayout>& oldLayout,
                                    Integer oldRecordOffset, TcxValueDef* removed) {
  FLoad->PlanReader = nullptr;
  if (defs == FValueDefs) FLoad->RecordsOwnMemory = true;
  TBufferList& buffers = BuffersOf(defs);
  const Integer newSize = defs->GetRecordSize(), newRecordOffset = defs->GetRecordOffset();
  Integer oldSize = oldRecordOffset, oldBuffered = 0;
  bool unmoved = !removed && oldRecordOffset == newRecordOffset;
  for (const TSlotLayout& s : oldLayout) {
    oldSize = std::max(oldSize, s.Offset + s.BufferSize);
    if (s.BufferSize > 0) ++oldBuffered;
    if (s.Def->FOffset != s.Offset || s.Def->FBufferSize != s.BufferSize || s.Def->FTextStored != s.TextStored)
      unmoved = false;
  }
  if (unmoved) {
    // Every slot stays where it was: only new slots at the end, which read null.
    if (newSize == oldSize) return;
    for (Byte*& buffer : buffers) {
      if (!buffer) continue;
      Byte* grown;
      if (FLoad->Owns(buffer)) {
        // A loaded buffer cannot grow in place: it moves to memory of its own.
        grown = static_cast<Byte*>(std::malloc(std::size_t(newSize)));
        if (!grown) throw std::bad_alloc();
        std::memcpy(grown, buffer, std::size_t(std::min(oldSize, newSize)));
      } else {
        grown = static_cast<Byte*>(std::realloc(buffer, std::size_t(newSize)));
      }
      if (!grown) throw std::bad_alloc();
      if (newSize > oldSize) std::memset(grown + oldSize, 0, std::size_t(newSize - oldSize));
      buffer = grown;
    }
    return;
  }
  const TSlotLayout* removedSlot = nullptr;
  for (const TSlotLayout& s : oldLayout)
    if (s.Def == removed) removedSlot = &s;
  // Removing the only definition that takes bytes leaves records bufferless, unless the buffer
  // still carries a record ID or an internal record's in-use mark.
  const bool freeWhole = removedSlot && removedSlot->BufferSize > 0 && oldBuffered <= 1 && defs == FValueDefs &&
                         oldRecordOffset == 1;
  for (Byte*& buffer : buffers) {
    if (!buffer) continue;
    Byte* converted = freeWhole ? nullptr : NewBuffer(defs);
    if (converted) {
      converted[0] = buffer[0];
      if (oldRecordOffset > 1 && newRecordOffset > 1) std::memcpy(converted + 1, buffer + 1, kRecordIDSize);
    }
    for (const TSlotLayout& s : oldLayout) {
      if (s.BufferSize == 0) continue;
      Byte* oldSlot = buffer + s.Offset;
      const TcxValueType* type = s.Def->FValueTypeClass.operator->();
      const Integer dataSize = s.Def->FDataSize;
      if (!converted || s.Def == removed || s.Def->FBufferSize == 0) {
        if (oldSlot[0]) type->ReleaseBuffer(oldSlot + 1);
        if (s.TextStored) type->ReleaseTextBuffer(oldSlot + 1 + dataSize);
        continue;
      }
      Byte* newSlot = converted + s.Def->FOffset;
      std::memcpy(newSlot, oldSlot, std::size_t(1 + dataSize));
      if (s.TextStored) {
        if (s.Def->FTextStored)
          std::memcpy(newSlot + 1 + dataSize, oldSlot + 1 + dataSize, kPointerSize);
        else
          type->ReleaseTextBuffer(oldSlot + 1 + dataSize);
      }
    }
    FreeBufferMemory(buffer);
    buffer = converted;
  }
}

// ==== Data storage: values ===================================================================

namespace {

void StoreSlotValue(Byte* buffer, TcxValueDef* def, const Variant& value) {
  Byte* slot = buffer + def->GetOffset();
  const TcxValueType* type = def->GetValueTypeClass().operator->();
  if (value.IsNull()) {
    if (slot[0]) type->ReleaseBuffer(slot + 1);
    slot[0] = 0;
    std::memset(slot + 1, 0, std::size_t(def->GetDataSize()));
    return;
  }
  // Converted first: a value the type refuses leaves the slot as it was.
  type->VariantToBuffer(slot + 1, value);
  slot[0] = 1;
}

}  // namespace

Variant TcxDataStorage::FetchValue(Integer recordIndex, TcxValueDef* def) {
  const Byte* buffer = BufferOf(recordIndex);
  TcxValueDef* slotDef = SlotDef(recordIndex, def);
  if (!buffer || !slotDef) return Null();
  const Byte* slot = buffer + slotDef->FOffset;
  return slot[0] ? slotDef->FValueTypeClass->BufferToVariant(slot + 1) : Null();
}

Boolean TcxDataStorage::FetchStoredText(Integer recordIndex, TcxValueDef* def, std::string_view& text) const {
  const Byte* buffer = BufferOf(recordIndex);
  TcxValueDef* slotDef = SlotDef(recordIndex, def);
  if (!buffer || !slotDef || slotDef->FValueTypeClass.Get() != TcxStringValueType::StaticClass()) return false;
  const Byte* slot = buffer + slotDef->FOffset;
  if (!slot[0] || !LoadPointer(slot + 1)) return false;
  text = AnsiSlotView(slot + 1);
  return true;
}

void TcxDataStorage::StoreValue(Integer recordIndex, TcxValueDef* def, const Variant& value) {
  BufferRef(recordIndex);
  TcxValueDef* slotDef = SlotDef(recordIndex, def);
  if (!slotDef) return;
  StoreSlotValue(EnsureBuffer(recordIndex), slotDef, value);
}

AnsiString TcxDataStorage::FetchDisplayText(Integer recordIndex, TcxValueDef* def) {
  const Byte* buffer = BufferOf(recordIndex);
  TcxValueDef* slotDef = SlotDef(recordIndex, def);
  if (!buffer || !slotDef) return AnsiString();
  const Byte* slot = buffer + slotDef->FOffset;
  const TcxValueType* type = slotDef->FValueTypeClass.operator->();
  if (slotDef->FTextStored) return type->TextBufferToString(slot + 1 + slotDef->FDataSize);
  return slot[0] ? type->BufferDisplayText(slot + 1) : AnsiString();
}

void TcxDataStorage::StoreDisplayText(Integer recordIndex, TcxValueDef* def, const AnsiString& text) {
  Byte* buffer = EnsureBuffer(recordIndex);
  TcxValueDef* slotDef = SlotDef(recordIndex, def);
  if (!slotDef || !slotDef->FTextStored) return;
  slotDef->FValueTypeClass->StringToTextBuffer(buffer + slotDef->FOffset + 1 + slotDef->FDataSize, text);
}

void TcxDataStorage::StartLoading() {
  FLoad->Loading = true;
  FLoad->Announced = 0;
  FLoad->BytesFilled = FLoad->RecordBytesFilled = 0;
  FLoad->ForgetTables();
  FLoad->PlanReader = nullptr;
  FLoad->Plan.clear();
  FLoad->Caches.clear();
}

void TcxDataStorage::FinishLoading() {
  FLoad->Loading = false;
  FLoad->Announced = 0;
  FLoad->BytesFilled = FLoad->RecordBytesFilled = 0;
  FLoad->ForgetTables();
  FLoad->StopSupply();
  FLoad->DropSpare();
  FLoad->PlanReader = nullptr;
  FLoad->Plan.clear();
  FLoad->Caches.clear();
}

void TcxDataStorage::PlanLoad(TcxValueDefReader* reader) {
  using TStep = TLoad::TStep;
  if (FLoad->PlanReader == reader) return;
  // Resolved once per load: which definitions take a value, into which slot, and how.
  FLoad->Plan.clear();
  FLoad->Caches.clear();
  FLoad->Columns = true;
  for (TcxValueDef* def : FValueDefs->FItems) {
    if (reader->SkipsValueDef(def)) continue;
    TcxValueDef* slotDef = SlotDef(0, def);
    if (!slotDef) continue;
    TStep step = TStep::Variant;
    const TClass type = slotDef->FValueTypeClass;
    if (!slotDef->FTextStored) {
      if (type == TcxStringValueType::StaticClass() && reader->ProvidesStoredText(def))
        step = TStep::StoredText;
      else if (type == TcxStringValueType::StaticClass() && reader->ProvidesTextValue(def))
        step = TStep::Text;
      else if (type == TcxFloatValueType::StaticClass() && reader->ProvidesFloatValue(def))
        step = TStep::Float;
    }
    FLoad->Plan.push_back({def, slotDef, step});
    if (step == TStep::Text || step == TStep::StoredText) {
      FLoad->Plan.back().Cache = int(FLoad->Caches.size());
      FLoad->Caches.emplace_back();
    }
    if ((step != TStep::StoredText && step != TStep::Float) || !reader->ProvidesColumn(def)) FLoad->Columns = false;
  }
  // Whether the fill writes every slot of a record (and each once), so that a new buffer needs
  // no zeroing but its flags.
  std::vector<TcxValueDef*> slots;
  for (const TLoad::TFill& fill : FLoad->Plan) slots.push_back(fill.SlotDef);
  std::sort(slots.begin(), slots.end());
  FLoad->FillsEverySlot = std::adjacent_find(slots.begin(), slots.end()) == slots.end() &&
                          Integer(slots.size()) == FValueDefs->BufferedCount();
  FLoad->PlanReader = reader;
}

Boolean TcxDataStorage::CanFillColumns(TcxValueDefReader* reader) {
  if (!FLoad->Loading) return false;
  PlanLoad(reader);
  return FLoad->Columns;
}

void TcxDataStorage::ReserveRecords(Integer more) {
  if (more <= 0) return;
  FRecords.reserve(FRecords.size() + std::size_t(more));
  if (!FLoad->Loading) return;
  const std::size_t bytes = std::size_t(more) * std::size_t(FValueDefs->GetRecordSize());
  FLoad->Announced += bytes;
  FLoad->SupplyFor(bytes, reinterpret_cast<Byte*>(FRecords.data() + FRecords.size()),
                   (FRecords.capacity() - FRecords.size()) * sizeof(Byte*));
}

void TcxDataStorage::AddFilledRecords(Byte* const* records, Integer count, TcxValueDefReader* reader) {
  using TStep = TLoad::TStep;
  if (count <= 0) return;
  PlanLoad(reader);
  const std::size_t size = std::size_t(FValueDefs->GetRecordSize());
  const std::size_t n = std::size_t(count);
  // The batch's buffers lie one after the other in the loading blocks, packed as NewLoadBuffer
  // lays them.
  FLoad->RecordBytesFilled += size * n;
  Byte* block = FLoad->Allocate(size * n, 1);
  if (FLoad->FillsEverySlot && !FKeepRecordIDs) {
    for (std::size_t i = 0; i < n; ++i) block[i * size] = 0;
  } else {
    std::memset(block, 0, size * n);
  }
  // Column by column: one definition's values of the whole batch in one read, then stored.
  FLoad->ColumnTexts.resize(n);
  FLoad->ColumnFloats.resize(n);
  if (FLoad->ColumnAssignedSize < n) {
    FLoad->ColumnAssigned = std::make_unique<bool[]>(n);
    FLoad->ColumnAssignedSize = n;
  }
  for (const TLoad::TFill& fill : FLoad->Plan) {
    TcxValueDef* slotDef = fill.SlotDef;
    Byte* slot = block + slotDef->FOffset;
    if (fill.Step == TStep::StoredText) {
      TcxValueDefReader::TStoredText* texts = FLoad->ColumnTexts.data();
      reader->ProvideStoredTexts(fill.Def, records, count, texts);
      // The table of the last text decides for the texts under the same table.
      const Byte* table = FLoad->AsciiTable;
      bool keepsAscii = FLoad->AsciiKept;
      const std::uint16_t* pairs = FLoad->PairsFor(table);
      for (std::size_t i = 0; i < n; ++i, slot += size) {
        const TcxValueDefReader::TStoredText& text = texts[i];
        if (text.Table != table) {
          table = text.Table;
          keepsAscii = KeepsAscii(table);
          pairs = FLoad->PairsFor(table);
        }
        if (text.Length < 0) {
          slot[0] = 0;
          StorePointer(slot + 1, nullptr);
        } else {
          if (std::size_t(text.Length) <= kInlineTextMax && text.Readable >= 8 && (keepsAscii || pairs))
            StoreInlineWord(slot + 1, text, pairs);
          else if (std::size_t(text.Length) <= kInlineTextMax)
            StoreInlineText(slot + 1, text);
          else
            StorePointer(slot + 1, FLoad->TextCell(text, fill.Cache));
          slot[0] = 1;
        }
      }
      FLoad->AsciiTable = table;
      FLoad->AsciiKept = keepsAscii;
      FLoad->LoadedTexts += n;
    } else {
      double* values = FLoad->ColumnFloats.data();
      bool* assigned = FLoad->ColumnAssigned.get();
      reader->ProvideFloatValues(fill.Def, records, count, values, assigned);
      for (std::size_t i = 0; i < n; ++i, slot += size) {
        if (assigned[i]) {
          Store(slot + 1, values[i]);
          slot[0] = 1;
        } else {
          slot[0] = 0;
          std::memset(slot + 1, 0, sizeof(double));
        }
      }
    }
  }
  const std::size_t first = FRecords.size();
  FRecords.resize(first + n);
  for (std::size_t i = 0; i < n; ++i) {
    Byte* buffer = block + i * size;
    FRecords[first + i] = buffer;
    if (FKeepRecordIDs) GiveRecordID(buffer);
  }
}

void TcxDataStorage::FillLoadedRecord(Byte* buffer, TcxValueDefReader* reader) {
  using TStep = TLoad::TStep;
  PlanLoad(reader);
  reader->StartRecord();
  AnsiString text;
  for (const TLoad::TFill& fill : FLoad->Plan) {
    TcxValueDef* slotDef = fill.SlotDef;
    Byte* slot = buffer + slotDef->FOffset;
    switch (fill.Step) {
      case TStep::Text:
      case TStep::StoredText: {
        TcxValueDefReader::TStoredText stored;
        Boolean assigned;
        if (fill.Step == TStep::StoredText) {
          assigned = reader->ProvideStoredText(fill.Def, stored);
        } else {
          assigned = reader->ProvideTextValue(fill.Def, text);
          stored.Bytes = reinterpret_cast<const Byte*>(text.data());
          stored.Length = Integer(text.size());
        }
        if (slot[0]) slotDef->FValueTypeClass->ReleaseBuffer(slot + 1);
        if (!assigned) {
          slot[0] = 0;
          StorePointer(slot + 1, nullptr);
          break;
        }
        // Written straight into the slot or its cell: the text is never laid out elsewhere
        // first and read back.
        if (std::size_t(stored.Length) <= kInlineTextMax)
          StoreInlineText(slot + 1, stored);
        else
          StorePointer(slot + 1, FLoad->TextCell(stored, fill.Cache));
        slot[0] = 1;
        break;
      }
      case TStep::Float: {
        double value;
        if (reader->ProvideFloatValue(fill.Def, value)) {
          Store(slot + 1, value);
          slot[0] = 1;
        } else {
          slot[0] = 0;
          std::memset(slot + 1, 0, sizeof value);
        }
        break;
      }
      case TStep::Variant:
        StoreSlotValue(buffer, slotDef, reader->ProvideValue(fill.Def));
        if (slotDef->FTextStored)
          slotDef->FValueTypeClass->StringToTextBuffer(slot + 1 + slotDef->FDataSize,
                                                       reader->ProvideDisplayText(fill.Def));
        if (!FLoad->RecordsOwnMemory && SlotOwnsMemory(slot, slotDef)) FLoad->RecordsOwnMemory = true;
        break;
    }
  }
}

void TcxDataStorage::FillRecord(Integer recordIndex, TcxValueDefReader* reader) {
  if (recordIndex >= 0 && FLoad->Loading) {
    // The load's own fill, which tells whether it keeps anything outside the loading blocks.
    Byte*& buffer = BufferRef(recordIndex);
    if (!buffer) buffer = NewLoadBuffer();
    FillLoadedRecord(buffer, reader);
    return;
  }
  Byte* buffer = EnsureBuffer(recordIndex);
  TcxValueDefs* defs = DefsForRecord(recordIndex);
  for (Integer i = 0; i < defs->GetCount(); ++i) {
    TcxValueDef* def = defs->FItems[std::size_t(i)];
    if (reader->SkipsValueDef(def)) continue;
    TcxValueDef* slotDef = SlotDef(recordIndex, def);
    const Variant value = reader->ProvideValue(def);
    if (!slotDef) continue;
    StoreSlotValue(buffer, slotDef, value);
    if (slotDef->FTextStored)
      slotDef->FValueTypeClass->StringToTextBuffer(buffer + slotDef->FOffset + 1 + slotDef->FDataSize,
                                                   reader->ProvideDisplayText(def));
  }
}

void TcxDataStorage::ForEachValueDef(Integer recordIndex, Pointer argument, TcxValueDefReader* reader,
                                     TcxValueDefProc proc) {
  TcxValueDefs* defs = DefsForRecord(recordIndex);
  for (Integer i = 0; i < defs->GetCount(); ++i) proc(defs->FItems[std::size_t(i)], recordIndex, argument, reader);
}

Integer TcxDataStorage::CompareRecordValues(Integer recordIndex1, Integer recordIndex2, TcxValueDef* def) {
  const Byte* buffer1 = BufferOf(recordIndex1);
  const Byte* buffer2 = BufferOf(recordIndex2);
  TcxValueDef* def1 = SlotDef(recordIndex1, def);
  TcxValueDef* def2 = SlotDef(recordIndex2, def);
  const Byte* slot1 = buffer1 && def1 && buffer1[def1->FOffset] ? buffer1 + def1->FOffset : nullptr;
  const Byte* slot2 = buffer2 && def2 && buffer2[def2->FOffset] ? buffer2 + def2->FOffset : nullptr;
  if (!slot1 || !slot2) return slot1 == slot2 ? 0 : slot1 ? 1 : -1;
  return def1->FValueTypeClass->CompareBuffers(slot1 + 1, slot2 + 1);
}

Boolean TcxDataStorage::PrepareCompare(Integer recordIndex, TcxValueDef* def, const void*& data) {
  const Byte* buffer = BufferOf(recordIndex);
  TcxValueDef* slotDef = SlotDef(recordIndex, def);
  data = nullptr;
  if (!buffer || !slotDef || !buffer[slotDef->FOffset]) return true;
  data = slotDef->FValueTypeClass->ResolveBuffer(buffer + slotDef->FOffset + 1);
  return false;
}

Integer TcxDataStorage::RecordIDOf(Integer recordIndex) {
  const Byte* buffer = BufferOf(recordIndex);
  return FKeepRecordIDs && buffer ? Load<Integer>(buffer + 1) : 0;
}

void TcxDataStorage::AssignRecordID(Integer recordIndex, Integer id) {
  BufferRef(recordIndex);
  if (FKeepRecordIDs) Store(EnsureBuffer(recordIndex) + 1, id);
}

// ==== Data storage: record stream ============================================================

void TcxDataStorage::StartStreaming(TcxValueDefCompare compare) {
  FStreamingOrder = FValueDefs->FItems;
  std::stable_sort(FStreamingOrder.begin(), FStreamingOrder.end(),
                   [compare](TcxValueDef* a, TcxValueDef* b) { return compare(a, b) < 0; });
  FStreaming = true;
}

void TcxDataStorage::FinishStreaming() {
  FStreaming = false;
  FStreamingOrder.clear();
}

void TcxDataStorage::SaveRecord(Integer recordIndex, TStream* stream) {
  const Byte* buffer = BufferOf(recordIndex);
  TcxValueDefs* defs = DefsForRecord(recordIndex);
  const Int64 position = stream->GetPosition();
  WriteAnsiFormatSignature(stream);
  stream->SetPosition(position);
  TdxStream dxStream(stream);
  if (!buffer) {
    orv::WriteByte(&dxStream, 1);
    return;
  }
  orv::WriteByte(&dxStream, 0);
  if (FKeepRecordIDs) orv::WriteInteger(&dxStream, Load<Integer>(buffer + 1));
  for (Integer i = 0; i < defs->GetCount(); ++i) {
    TcxValueDef* def = defs->GetItem(i);
    if (!def->FStreamed) continue;
    if (def->FBufferSize == 0) {
      // No slot, no value: written as null so that the record keeps one entry per definition.
      orv::WriteByte(&dxStream, 1);
      continue;
    }
    const Byte* slot = buffer + def->FOffset;
    const TcxValueType* type = def->FValueTypeClass.operator->();
    orv::WriteByte(&dxStream, slot[0] ? 0 : 1);
    if (slot[0]) type->StreamOutValue(slot + 1, &dxStream);
    if (def->FTextStored) type->StreamOutText(slot + 1 + def->FDataSize, &dxStream);
  }
}

void TcxDataStorage::LoadRecord(Integer recordIndex, TStream* stream) {
  TcxValueDefs* defs = DefsForRecord(recordIndex);
  Byte*& bufferRef = BufferRef(recordIndex);
  TdxStream dxStream(stream);
  if (orv::ReadByte(&dxStream) != 0) {
    FreeBuffer(bufferRef, defs);
    return;
  }
  Byte* buffer = EnsureBuffer(recordIndex);
  if (FKeepRecordIDs) {
    const Integer id = orv::ReadInteger(&dxStream);
    Store(buffer + 1, id);
    if (id >= FRecordIDCounter) FRecordIDCounter = id < std::numeric_limits<Integer>::max() ? id + 1 : id;
  }
  for (Integer i = 0; i < defs->GetCount(); ++i) {
    TcxValueDef* def = defs->GetItem(i);
    if (!def->FStreamed) continue;
    const bool isNull = orv::ReadByte(&dxStream) != 0;
    const TcxValueType* type = def->FValueTypeClass.operator->();
    if (def->FBufferSize == 0) {
      // A value for a definition without a slot is read past and dropped.
      if (!isNull) {
        std::vector<Byte> scratch(std::size_t(std::max(def->FDataSize, kPointerSize)), 0);
        type->StreamInValue(scratch.data(), &dxStream);
        type->ReleaseBuffer(scratch.data());
      }
      continue;
    }
    Byte* slot = buffer + def->FOffset;
    if (isNull) {
      StoreSlotValue(buffer, def, Null());
    } else {
      slot[0] = 1;
      type->StreamInValue(slot + 1, &dxStream);
    }
    if (def->FTextStored) type->StreamInText(slot + 1 + def->FDataSize, &dxStream);
  }
}

// ==== Lookup list ============================================================================

Boolean TcxLookupList::Locate(const Variant& value, Integer& index) const {
  Integer low = 0, high = GetCount() - 1;
  while (low <= high) {
    const Integer middle = (low + high) / 2;
    const Integer r = CompareVariants(FItems[std::size_t(middle)].Value, value);
    if (r < 0) {
      low = middle + 1;
    } else if (r > 0) {
      high = middle - 1;
    } else {
      index = middle;
      return true;
    }
  }
  index = low;
  return false;
}

void TcxLookupList::InsertAt(Integer index, const Variant& value, const AnsiString& displayText) {
  if (index < 0 || index > GetCount()) orv::ListError("List index out of bounds", index);
  FItems.insert(FItems.begin() + index, TcxLookupListItem{value, displayText});
}

PcxLookupListItem TcxLookupList::EntryAt(Integer index) {
  if (index < 0 || index >= GetCount()) orv::ListError("List index out of bounds", index);
  return &FItems[std::size_t(index)];
}
