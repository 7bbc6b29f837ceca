// The .DBF table file: its header and field descriptors in memory, the field codec, the open
// table handle and the flat interface through which the table component drives it.
//
// Layout of a .DBF file (numbers little-endian unless said otherwise):
//
//   prefix, 32 bytes
//     0   1  version byte: 0x03 dBASE III (IV when byte 29 is not 0), 0x83 dBASE III with
//             memo, 0x8B dBASE IV with memo, 0x05 dBASE V, 0x04 and 0x8C dBASE VII,
//             0x02, 0x30 and 0xF5 FoxPro; any other byte is refused
//     1   3  date of the last update: year - 1900, month, day
//     4   4  number of records, deleted ones included
//     8   2  header size: offset of the first record
//    10   2  record size, the deletion byte included; the records the file holds after the
//             header size bound the record count (a writer that stopped in the middle of an
//             append leaves a count past them: the records that are there are the table)
//    15   1  1 = enciphered (refused)
//    28   1  1 = a production index exists
//    29   1  language-driver byte
//   dBASE VII only, 36 more bytes: the language-driver name (32 bytes) and 4 reserved
//
//   field descriptors, one per field, 32 bytes (48 for dBASE VII):
//                 name          type letter  length  decimals
//     32 bytes    0..10         11           16      17
//     48 bytes    0..31         32           33      34
//   a name ends at its first zero byte; the other bytes are kept as read
//   a character field longer than 255 keeps its length's high byte in the decimals byte; that
//   long length is taken where the field lengths then add up to the record size, the short one
//   where they add up without it (a header where neither adds up is refused)
//   one byte 0x0D ends the descriptors (without it they end at the header size)
//
//   records from the header size on, each: the deletion byte (" " active, "*" deleted), then
//   the fields in descriptor order without gaps; one byte 0x1A follows the last record.
//
// Layout of a memo file, beside the table with the extension ".fpt" (FoxPro) or ".dbt" (every
// other level). Memo ("M"), binary ("B"), general ("G") and picture ("P") fields hold the number
// of the block where their content starts; a blank field or a number below 1 is no memo.
//
//   header, 512 bytes (block 0 and the blocks it covers; never memo content)
//     0   4  next free block (not used by the reader)
//     dBASE IV, V, VII: 20  2  block size, little-endian
//     FoxPro:            6  2  block size, big-endian
//     dBASE III: no block size; blocks are 512 bytes (so are those of a size word 0)
//   block n starts at n * block size; a memo runs on through the blocks that follow
//     dBASE IV, V, VII: FF FF 08 00, the memo's length + 8 (4 bytes little-endian), content
//     FoxPro:           block type (4 bytes), the memo's length (4 bytes big-endian), content
//     dBASE III:        content, ended by 0x1A 0x1A (or by the end of the file); a dBASE IV
//                       level block without the FF FF 08 00 mark is read this way too, since
//                       such tables often carry a dBASE III memo file
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>

#include "dbf/DsDbApi.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Table levels, numbered as the header reports them.
enum TDbfLevel : Byte { dlUnknown, dlDBaseIII, dlDBaseIV, dlDBaseV, dlDBaseVII, dlFoxPro };

class TDbfHeader;
struct TFieldStoredText;

namespace orv {
// The value of a number field's bytes ("N", "F") when they hold the usual form (blanks, a sign,
// at most 15 digits around one "."), bit for bit what TDbfField decodes; False for any other
// form, which only the codec decides (null included). For callers that read many records.
bool DbfReadPlainNumber(const Byte* p, Integer length, double& value);
// The same reading short of its last step: the value is scaled / DbfDecimalPowers[decimals],
// where `scaled` is the exact whole number of the digits with the text's sign ("-0" gives
// -0.0) and `decimals` is 0..15.
bool DbfReadPlainDecimal(const Byte* p, Integer length, double& scaled, Integer& decimals);
// The same with `scaled` as a whole number (|scaled| < 10^15; "-0" gives 0).
bool DbfReadPlainScaled(const Byte* p, Integer length, Int64& scaled, Integer& decimals);
inline constexpr double DbfDecimalPowers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                              1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
// Numbers are read from at most this many characters of a field.
inline constexpr Integer DbfMaxNumberText = 32;

// The whole number of 8 digits, one a byte with the value 0..9, the first the most
// significant, in a handful of multiplications (no product crosses into its neighbour).
inline std::uint32_t DbfEightDigitValues(UInt64 word) {
  constexpr UInt64 kLow = 0x000000FF000000FFull;
  word = word * 10 + (word >> 8);
  word = ((word & kLow) * (100 + (1000000ull << 32)) + ((word >> 16) & kLow) * (1 + (10000ull << 32))) >> 32;
  return std::uint32_t(word);
}

// The same of 8 digit characters.
inline std::uint32_t DbfEightDigits(UInt64 word) { return DbfEightDigitValues(word - 0x3030303030303030ull); }

// The layout most writers give a number field of 8..16 bytes: blanks, an optional "-" right
// before the digits, then digits with the point `decimals` (1..7) places before the end, the sign
// and the digits within the last 8 bytes. Read as two words with no byte loop, no search for the
// point and no branch on the sign: the digits' whole number and the sign. False for any other
// text (a "+" included), which the general readers then decide. The masks of a field's layout
// are worked out once, for the callers that read one field of every record. Built for x86-64
// (SSE2); elsewhere no layout is Valid and the general readers read every number.
class TDbfLaidOutNumber {
 public:
  TDbfLaidOutNumber(Integer length, Integer decimals) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ && defined(__SSE2__)
    if (length < 8 || length > 16 || decimals < 1 || decimals > 7) return;
    FValid = true;
    FTail = length - 8;
    // The bytes before the last 8, within the first word.
    FHead = length > 8 ? ~UInt64(0) >> (8 * (16 - length)) : 0;
    const int point = 7 - int(decimals);
    FPointShift = 8 * point;
    FBelow = point == 0 ? 0 : ~UInt64(0) >> (8 * (8 - point));
    FAbove = ~UInt64(0) << (8 * (point + 1));
    FWhole = (1u << point) - 1;
    FDecimals = 0xFFu & ~((2u << point) - 1);
    // ReadTwo's masks: Read's with the second record's in the high byte; no sum of ReadTwo's
    // carries into it (the whole digits' bits lie below bit 7).
    FWhole2 = FWhole * 0x101u;
    FDecimals2 = FDecimals * 0x101u;
    FPoint2 = (FWhole + 1) * 0x101u;
#endif
  }
  // Whether the layout is one Read takes.
  bool Valid() const { return FValid; }

  // Two records' fields at once (the same masks over both, one vector holding both words, the
  // digits' numbers made side by side), each value divided by `power` as Read's caller does
  // with DbfSigned: True only when both take the layout.
  [[gnu::always_inline]] bool ReadTwo(const Byte* p0, const Byte* p1, double power, double* values) const {
#if defined(__SSE2__)
    constexpr UInt64 kBlanks = 0x2020202020202020ull;
    UInt64 w0, w1;
    if (FHead != 0) {
      std::memcpy(&w0, p0, sizeof w0);
      std::memcpy(&w1, p1, sizeof w1);
      if (((w0 ^ kBlanks) | (w1 ^ kBlanks)) & FHead) return false;
    }
    std::memcpy(&w0, p0 + FTail, sizeof w0);
    std::memcpy(&w1, p1 + FTail, sizeof w1);
    const unsigned whole = FWhole2, decimals = FDecimals2, point = FPoint2;
    const __m128i bytes = _mm_set_epi64x(static_cast<long long>(w1), static_cast<long long>(w0));
    const __m128i offsets = _mm_sub_epi8(bytes, _mm_set1_epi8('0'));
    const __m128i isDigit = _mm_cmpeq_epi8(_mm_min_epu8(offsets, _mm_set1_epi8(9)), offsets);
    const unsigned blanks = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(' '))));
    const unsigned minuses = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('-'))));
    const unsigned points = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('.'))));
    const unsigned digitBytes = unsigned(_mm_movemask_epi8(isDigit));
    const unsigned lead = blanks & whole, sign = minuses & whole, first = lead + 0x101u;
    if (((digitBytes & decimals) ^ decimals) | ((points & point) ^ point) | (lead & first) | (sign & ~first) |
        (((lead | sign | digitBytes) & whole) ^ whole))
      return false;
    // Each word's digit values (0 elsewhere), the point taken out and the whole digits moved up
    // one byte over it; then the 8 digits' number, the first the most significant: digit pairs,
    // their pairs, and the two halves.
    const __m128i digitValues = _mm_and_si128(offsets, isDigit);
    const __m128i below = _mm_set1_epi64x(static_cast<long long>(FBelow));
    const __m128i above = _mm_set1_epi64x(static_cast<long long>(FAbove));
    const __m128i laid = _mm_or_si128(_mm_slli_epi64(_mm_and_si128(digitValues, below), 8), _mm_and_si128(digitValues, above));
    const __m128i pairs = _mm_add_epi16(_mm_mullo_epi16(_mm_and_si128(laid, _mm_set1_epi16(0xFF)), _mm_set1_epi16(10)),
                                        _mm_srli_epi16(laid, 8));
    const __m128i quads = _mm_madd_epi16(pairs, _mm_set1_epi32(100 | (1 << 16)));
    const __m128i eights = _mm_add_epi64(_mm_mul_epu32(quads, _mm_set1_epi32(10000)), _mm_srli_epi64(quads, 32));
    // Below 10^8: exact as 32-bit integers and as doubles.
    __m128d value = _mm_cvtepi32_pd(_mm_shuffle_epi32(eights, _MM_SHUFFLE(3, 1, 2, 0)));
    const __m128i signs = _mm_set_epi64x(static_cast<long long>(UInt64((sign >> 8) != 0) << 63),
                                         static_cast<long long>(UInt64((sign & 0xFFu) != 0) << 63));
    value = _mm_or_pd(value, _mm_castsi128_pd(signs));
    _mm_storeu_pd(values, _mm_div_pd(value, _mm_set1_pd(power)));
    return true;
#else
    return false;
#endif
  }

  // The field's bytes at `p`; needs Valid().
  [[gnu::always_inline]] bool Read(const Byte* p, UInt64& digits, bool& negative) const {
#if defined(__SSE2__)
    constexpr UInt64 kBlanks = 0x2020202020202020ull;
    UInt64 word;
    if (FHead != 0) {
      // The bytes before the last 8: blanks only.
      std::memcpy(&word, p, sizeof word);
      if ((word & FHead) != (kBlanks & FHead)) return false;
    }
    std::memcpy(&word, p + FTail, sizeof word);  // the first byte the least significant
    if (Byte(word >> FPointShift) != '.') return false;
    // Which of the last 8 bytes are blanks, minuses and digits, a bit each (bit k: byte k), and
    // each digit's value in its byte (0 in every other byte).
    const __m128i bytes = _mm_cvtsi64_si128(static_cast<long long>(word));
    const __m128i offsets = _mm_sub_epi8(bytes, _mm_set1_epi8('0'));
    const __m128i isDigit = _mm_cmpeq_epi8(_mm_min_epu8(offsets, _mm_set1_epi8(9)), offsets);
    const unsigned blanks = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(' '))));
    const unsigned minuses = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('-'))));
    const unsigned digitBytes = unsigned(_mm_movemask_epi8(isDigit)) & 0xFFu;
    const UInt64 values = UInt64(_mm_cvtsi128_si64(_mm_and_si128(offsets, isDigit)));
    // Before the point: blanks opening the field, then at most one minus, then digits; after
    // it digits only.
    const unsigned lead = blanks & FWhole, sign = minuses & FWhole, first = lead + 1;
    if (((digitBytes & FDecimals) ^ FDecimals) | (lead & first) | (sign & ~first) |
        (((lead | sign | digitBytes) & FWhole) ^ FWhole))
      return false;
    negative = sign != 0;
    // The point taken out, the whole digits moved up one byte over it.
    digits = DbfEightDigitValues(((values & FBelow) << 8) | (values & FAbove));
    return true;
#else
    return false;
#endif
  }

 private:
  bool FValid = false;
  Integer FTail = 0;
  int FPointShift = 0;
  unsigned FWhole = 0;
  unsigned FDecimals = 0;
  unsigned FWhole2 = 0;
  unsigned FDecimals2 = 0;
  unsigned FPoint2 = 0;
  UInt64 FHead = 0;
  UInt64 FBelow = 0;
  UInt64 FAbove = 0;
};

// The digits' number with its sign as a double, "-0" as -0.0, without a branch.
inline double DbfSigned(UInt64 digits, bool negative) {
  double value = double(Int64(digits));  // digits below 2^63: the signed conversion is one step
  UInt64 bits;
  std::memcpy(&bits, &value, sizeof bits);
  bits |= UInt64(negative) << 63;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// DbfReadPlainScaled for a field of `layout` (worked out once by the caller); where True,
// `scaled` is what DbfReadPlainScaled gives, with the field's decimals.
[[gnu::always_inline]] inline bool DbfReadLaidOutScaled(const TDbfLaidOutNumber& layout, const Byte* p, Int64& scaled) {
  UInt64 digits = 0;
  bool negative = false;
  if (!layout.Valid() || !layout.Read(p, digits, negative)) return false;
  const Int64 sign = -Int64(negative);  // 0 or all ones: negated without a branch
  scaled = (Int64(digits) ^ sign) - sign;
  return true;
}

// A number field tested against an interval of scaled whole numbers by its bytes alone, for the
// text most writers give a number that is not negative: blanks, then the digits without a
// leading zero ("0" alone before the point), then, with decimals, the point and exactly the
// field's decimals, ending the field. Two such texts of one field order as their numbers do,
// byte by byte, so the field's bytes are compared with the texts of the interval's ends as
// big-endian words, without making the number. Every other text (a sign, leading zeros, other
// decimals, stars, blanks after the digits, anything else) is tvUnknown: the number's reading
// decides it. The 16 bytes that end at the field's end are read at once, so the test is built
// only for a field of at most 16 bytes (15 digits) that ends 16 bytes or more into its record;
// for any other, and off x86-64, it is not Valid.
class TDbfTextInterval {
 public:
  enum TVerdict { tvInside, tvOutside, tvUnknown };
  TDbfTextInterval() = default;
  // A field of `length` bytes at `offset` in its record, with `decimals`: the scaled numbers
  // low .. high (an interval with low > high lets none through).
  TDbfTextInterval(Integer offset, Integer length, Integer decimals, Int64 low, Int64 high);
  bool Valid() const { return FValid; }

  // The field's bytes at `p` (needs Valid()): inside or outside the interval when the text has
  // the form above, else tvUnknown.
  [[gnu::always_inline]] TVerdict Test(const Byte* p) const {
#if defined(__SSE2__)
    const Byte* window = p + FLength - 16;
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(window));
    const __m128i offsets = _mm_sub_epi8(bytes, _mm_set1_epi8('0'));
    const __m128i digit = _mm_cmpeq_epi8(_mm_min_epu8(offsets, _mm_set1_epi8(9)), offsets);
    const __m128i zero = _mm_cmpeq_epi8(offsets, _mm_setzero_si128());
    const __m128i blank = _mm_cmpeq_epi8(bytes, _mm_set1_epi8(' '));
    const __m128i point = _mm_cmpeq_epi8(bytes, _mm_set1_epi8('.'));
    const __m128i digitAt = _mm_loadu_si128(reinterpret_cast<const __m128i*>(FDigitAt));
    const __m128i blankAt = _mm_loadu_si128(reinterpret_cast<const __m128i*>(FBlankAt));
    const __m128i pointAt = _mm_loadu_si128(reinterpret_cast<const __m128i*>(FPointAt));
    const __m128i outside = _mm_loadu_si128(reinterpret_cast<const __m128i*>(FOutside));
    const __m128i open = _mm_loadu_si128(reinterpret_cast<const __m128i*>(FOpen));
    // Each byte of the field what its place admits (the bytes before the field anything) ...
    const __m128i admitted = _mm_or_si128(_mm_or_si128(_mm_and_si128(digit, digitAt), _mm_and_si128(blank, blankAt)),
                                          _mm_or_si128(_mm_and_si128(point, pointAt), outside));
    // ... no blank after a digit of the field, and no zero opening the digits where a blank may
    // stand, i.e. before the last whole digit (byte k of a shifted vector is byte k - 1).
    const __m128i afterDigit = _mm_andnot_si128(open, _mm_slli_si128(digit, 1));
    const __m128i opening = _mm_or_si128(_mm_slli_si128(blank, 1), open);
    const __m128i wrong = _mm_or_si128(_mm_and_si128(blank, afterDigit), _mm_and_si128(_mm_and_si128(zero, opening), blankAt));
    if (_mm_movemask_epi8(_mm_andnot_si128(wrong, admitted)) != 0xFFFF) return tvUnknown;
    UInt64 high, low;
    std::memcpy(&high, window, sizeof high);
    std::memcpy(&low, window + 8, sizeof low);
    high = __builtin_bswap64(high) & FHighMask;
    low = __builtin_bswap64(low) & FLowMask;
    const bool below = high < FLowKey[0] || (high == FLowKey[0] && low < FLowKey[1]);
    const bool above = high > FHighKey[0] || (high == FHighKey[0] && low > FHighKey[1]);
    return (below | above) ? tvOutside : tvInside;
#else
    return tvUnknown;
#endif
  }

  // Of `count` records `size` bytes apart from `records` on, each with the field at `offset`,
  // the number of leading ones whose field is surely outside (needs Valid()).
  Integer SkipOutside(const Byte* records, Integer count, Integer size, Integer offset) const {
    const TDbfTextInterval test = *this;  // a copy of its own: the masks stay in registers
    const Byte* record = records;
    Integer i = 0;
    for (; i < count && test.Test(record + offset) == tvOutside; ++i, record += size) {
#if defined(__SSE2__)
      // The field some records on asked for now: the block's bytes come from the system's copy
      // and the test itself is short. (An address past the block is only a hint, never read.)
      const std::uintptr_t ahead = reinterpret_cast<std::uintptr_t>(record) + std::uintptr_t(offset + 16 * size);
      _mm_prefetch(reinterpret_cast<const char*>(ahead), _MM_HINT_T0);
#endif
    }
    return i;
  }

 private:
  bool FValid = false;
  Integer FLength = 0;
  // By byte of the 16 read: 0xFF where a digit, a blank, the point may stand; before the field;
  // before it and its first byte.
  alignas(16) Byte FDigitAt[16]{};
  alignas(16) Byte FBlankAt[16]{};
  alignas(16) Byte FPointAt[16]{};
  alignas(16) Byte FOutside[16]{};
  alignas(16) Byte FOpen[16]{};
  // The 16 bytes as two big-endian words, those before the field masked out; the keys of the
  // interval's ends (the lowest text above or the highest below when an end has none).
  UInt64 FHighMask = 0, FLowMask = 0;
  UInt64 FLowKey[2]{};
  UInt64 FHighKey[2]{};
};
}  // namespace orv

// One field descriptor of a .DBF table and its codec.
//
// Native values by type letter (what GetData writes and SetData reads):
//   "C"            ftString    zero-terminated Windows-1251 text, trailing blanks removed
//   "N", "F"       ftFloat     double (the digits right-aligned in the field)
//   "O"            ftFloat     double (dBASE VII: 8 bytes big-endian, sign-adjusted to sort)
//   "D"            ftDate      int32 time-stamp day number ("yyyymmdd" in the field)
//   "L"            ftBoolean   int16: -1 true ("T", "Y"), 0 false ("F", "N")
//   "I", "+"       ftInteger / ftAutoInc  int32 (dBASE VII: big-endian, sign bit inverted;
//                              FoxPro: little-endian)
//   "@"            ftDateTime  double: time-stamp milliseconds (8 bytes big-endian)
//   "T"            ftDateTime  double: time-stamp milliseconds (FoxPro date-time: the Julian
//                              day and the milliseconds since midnight, 4 bytes little-endian
//                              each; day 0 is no date-time)
//   "Y"            ftCurrency  double (FoxPro: int64 little-endian, times 10 000; GetCurrency
//                              reads it exactly)
//   "B" of 8 bytes in a FoxPro table  ftFloat  double (8 bytes little-endian)
//   "M", "B", "P", "G"  memo kinds  int32 block number of the memo file
//   other letters  ftUnknown   the field's bytes as they are
// A field is null when all its bytes are blanks; "I", "+", "@", "O" and "T" also when all its
// bytes are zero (a FoxPro "I" reads 0 then). Digits that form no number, no date or no
// logical read as null too.
// The empty form a field is written with (no value, and every field of a new record) is blanks
// for the kinds held as text and zero bytes for the binary ones ("I", "+", "@", "O", "T", "Y",
// FoxPro's 8-byte "B", a 4-byte memo block number and FoxPro's "0" null-flag field): other
// programs read blanks in a binary field as a number or a memo block that nobody stored, and in
// the null flags as the sixth nullable field (and every eighth after it) being null, whatever
// it holds; a new record's flags are all clear, as no field of it was set to null.
// A FoxPro table says which of its nullable fields (descriptor flag 0x02) are null by their bits
// in that "0" field, not by their bytes (an integer set to null holds zero bytes): bits are given
// in field order, one to each nullable field and one to each "V" or "Q" field (whether it is
// full), a field's null bit first. A field whose bit is set reads as null whatever it holds;
// storing a value clears the bit and storing no value sets it, so other programs read what the
// user stored.
class TDbfField : public TDsCustomField {
 public:
  // `descriptor`: the descriptor bytes of the header's level (32 or 48).
  TDbfField(TDbfHeader* header, const Byte* descriptor, Integer fieldNo, Integer offset);

  const AnsiString& GetName() const override { return FName; }
  // The name as the descriptor holds it; GetName differs when another field had it first.
  const AnsiString& GetDescriptorName() const { return FDescriptorName; }
  char GetTypeLetter() const { return FLetter; }
  TFieldType GetFieldType() const override { return FFieldType; }
  Integer GetLength() const override { return FLength; }
  Integer GetDecimals() const override { return FDecimals; }
  Integer GetFieldNo() const override { return FFieldNo; }
  Integer GetOffset() const override { return FOffset; }
  Integer GetDataSize() const override { return FDataSize; }
  const Byte* GetDescriptor() const { return FDescriptor.data(); }

  void GetData(const Byte* record, void* destination, bool& isNull) const override;
  Byte SetData(const void* value, Byte* record) override;
  // The null form with the field's null flag left as it is (a new record's flags are clear).
  void SetEmpty(Byte* record) override;
  bool GetCurrency(const Byte* record, Currency& value) const override;
  void GetText(const Byte* record, AnsiString& value, bool& isNull) const override;
  // For a caller that reads the same fields of many records (a data controller's load): what
  // GetText and GetData give for `record` (not nil), a null value as False (and an empty text).
  bool ReadText(const Byte* record, AnsiString& value) const;
  bool ReadFloat(const Byte* record, double& value) const;
  // ReadText's text as it lies in `record` (a "C" field only): its `length` stored bytes and the
  // table that turns each into the text's character (nil: the bytes are the text). False for a
  // null value. A caller copying the text translates as it copies.
  bool ReadStoredText(const Byte* record, const Byte*& bytes, Integer& length, const Byte*& table) const;
  // The two reads above over `count` records at once (a column of a bulk load): entry i for
  // records[i], a null text with the Length -1, a null number with assigned[i] false.
  void ReadStoredTexts(const Byte* const* records, Integer count, TFieldStoredText* texts) const;
  void ReadFloats(const Byte* const* records, Integer count, double* values, bool* assigned) const;

  // Whether the field's content lies in the memo file ("M", "G", "P", and "B" but for the
  // FoxPro double).
  bool IsBlob() const;
  // Whether the field's empty form is zero bytes rather than blanks (see above).
  bool IsBinary() const;
  // Whether a bit of the table's null flags says when the field is null (see above).
  bool HasNullFlag() const { return FNullBit >= 0; }

  // The field type of a type letter (FoxPro's 8-byte "B" is ftFloat, whatever this says).
  static TFieldType FieldTypeOf(char letter);

 private:
  friend class TDbfHeader;

  CP_TYPE GetCodePage() const;
  // Whether the field's null flag is set in `record` (not nil).
  bool FlaggedNull(const Byte* record) const {
    return FNullBit >= 0 && ((record[FNullFlagsOffset + FNullBit / 8] >> (FNullBit % 8)) & 1) != 0;
  }
  // Sets or clears the field's null flag in `record` (not nil), when it has one.
  void SetNullFlag(Byte* record, bool isNull) const;
  // SetData's encoding of a given value into the field's bytes `p`.
  Byte EncodeValue(const void* value, Byte* p) const;
  // The read table of the texts' code page, nil when the stored bytes are the text.
  const Byte* ReadTable() const;

  std::array<Byte, 48> FDescriptor{};
  TDbfLevel FLevel;
  AnsiString FName;
  AnsiString FDescriptorName;
  char FLetter;
  TFieldType FFieldType;
  Integer FLength;
  Integer FDecimals;
  Integer FFieldNo;
  Integer FOffset;
  Integer FDataSize;
  // The field's bit in the null flags (-1: none) and the record offset of those flags.
  Integer FNullBit = -1;
  Integer FNullFlagsOffset = 0;
  // The read table of the code page texts were last read in (null: the bytes are the text's
  // own), so that a read of many records looks it up once.
  mutable const Byte* FReadTable = nullptr;
  mutable CP_TYPE FReadTableCodePage = ascii_ANSI;
  mutable bool FReadTableKnown = false;
};

// The header of an open .DBF table: the prefix as read and the field descriptors.
class TDbfHeader : public TDsCustomHeader {
 public:
  TDbfHeader(TDsCustomHandle* handle, orv::IDsFile* file);

  // Reads the prefix and the descriptors: 0, or dsErrCannotSeekFile, dsErrCannotReadFile,
  // dsErrInvalidDatabaseFile (an unknown level or a header that contradicts itself: a header
  // size below the prefix, a record size of 0, a descriptor cut off by the end of the header,
  // fields that do not fit the record size, long character fields whose lengths add up to the
  // record size neither way) or dsErrTableCrypted. After a failure the header holds no fields.
  // A record count past the records the file holds is lowered to them.
  Byte Read() override;
  // The prefix as held in memory (the record count current, the update date as read).
  Byte WritePrefix() override;
  // The byte 0x1A after the last record.
  Byte WriteEndMark() override;
  // The count in the file's prefix, and with `uncounted` after it the whole records that carry a
  // deletion byte (an append whose count is not in the prefix yet: a batch still open).
  Byte ReadRecordCount(Integer& count, bool uncounted) override;

  TDbfLevel GetLevel() const { return FLevel; }
  // 32, or 68 for dBASE VII.
  Integer GetPrefixSize() const { return FLevel == dlDBaseVII ? 68 : 32; }
  // 32, or 48 for dBASE VII.
  Integer GetDescriptorSize() const { return FLevel == dlDBaseVII ? 48 : 32; }
  Integer GetHeaderSize() const override;
  void SetHeaderSize(Integer value) override;
  Integer GetRecordSize() const override;
  void SetRecordSize(Integer value) override;
  Integer GetRecordCount() const override;
  void SetRecordCount(Integer value) override;
  bool GetEnciphered() const { return FPrefix[15] == 1; }
  bool GetProductionIndex() const { return FPrefix[28] == 1; }
  Byte GetLanguageDriver() const { return FPrefix[29]; }
  // The prefix bytes as held (GetPrefixSize() of them).
  const Byte* GetPrefix() const { return FPrefix.data(); }

  // The level of a 32-byte prefix.
  static TDbfLevel LevelOf(const Byte* prefix);

 private:
  Byte ReadDescriptors(const Byte* area, Integer size);
  // Gives the nullable fields of a FoxPro table their bits in its null flags.
  void AssignNullFlags();

  std::array<Byte, 68> FPrefix{};
  TDbfLevel FLevel = dlUnknown;
};

class TDbfHandle;

// The memo file of an open table: measures and reads the memo that a blob field of a record
// points at (see the memo layout above).
//
// Every block number and length is checked against the memo file's size before anything is
// read or allocated: a memo that would start inside the 512-byte header or past the end of the
// file, or run past its end, gives dsErrInvalidBlock. Content of "M" fields is translated from
// the table's code page; other blob fields are passed as they are. A table without a memo file
// opens; its memos then fail with dsErrCannotSeekFile (blank memos read as empty).
//
// The engine stores no memo content: writes that would change a memo are refused (see
// DbfPutBlob).
class TDbfBlobHandle {
 public:
  static constexpr Integer kHeaderSize = 512;

  // Opens the memo file beside the owner's table for reading, with the table's sharing.
  explicit TDbfBlobHandle(TDbfHandle* owner);
  // Over a memo file that is already open (null: none); memory files in tests.
  TDbfBlobHandle(TDbfHandle* owner, std::unique_ptr<orv::IDsFile> file);
  TDbfBlobHandle(const TDbfBlobHandle&) = delete;
  TDbfBlobHandle& operator=(const TDbfBlobHandle&) = delete;
  ~TDbfBlobHandle();

  orv::IDsFile* GetFile() const { return FFile.get(); }
  // The memo file's name beside the table (empty for a memo file handed over open).
  const AnsiString& GetFileName() const { return FFileName; }
  // Bytes per block as the header gives it for the table's level.
  Integer GetBlockSize() const { return FBlockSize; }
  const Byte* GetHeader() const { return FHeader.data(); }

  // The memo length of field `fieldNo` (from 1) of `record`: 0 for a blank memo; otherwise
  // dsErrCannotSeekFile (also when there is no memo file), dsErrCannotReadFile,
  // dsErrInvalidBlock or dsErrNotBlobField.
  Byte GetBlobSize(const Byte* record, Integer fieldNo, Integer& size);
  // Reads up to `count` bytes of the memo from `offset` on. Fewer bytes than asked for (the
  // memo ends): dsErrEndOfBlob with the bytes read in `bytesRead`; an offset outside the memo:
  // dsErrInvalidBlobOffset; other failures as GetBlobSize.
  Byte GetBlob(const Byte* record, Integer fieldNo, Integer offset, Integer count, void* buffer,
               Integer& bytesRead);

 private:
  // Where a memo's content lies in the file.
  struct TExtent {
    Integer Block = 0;
    Int64 Start = 0;
    Integer Length = 0;
  };
  void ReadHeader();
  // The block number of the field (0 for a blank memo).
  Byte BlockOf(const Byte* record, Integer fieldNo, Integer& block, bool& isMemoText) const;
  // Measures the memo at `block` and remembers it for the reads that follow.
  Byte Measure(Integer block);

  TDbfHandle* FOwner;
  AnsiString FFileName;
  std::unique_ptr<orv::IDsFile> FFile;
  std::array<Byte, kHeaderSize> FHeader{};
  Integer FBlockSize = kHeaderSize;
  // The memo measured last; a read of the same block uses it instead of measuring again (a
  // dBASE III memo is measured by a search through the file).
  TExtent FLast;
};

// An open .DBF table: the handle of TDsCustomHandle with the .DBF header.
//
// Opening: read-only access when asked for, else read-write, with every other opener denied
// when exclusive, none otherwise. A file that cannot be opened for writing but can be for
// reading (no write permission) opens read-only: reads and searches work, writes answer
// dsErrTableReadOnly. A file that cannot be opened at all gives dsErrCannotOpenFile; a header
// the reader refuses gives its code. GetStatus() tells; a handle with a non-zero status is not
// usable.
//
// A table with blob fields opens its memo file (TDbfBlobHandle) once the header is read.
class TDbfHandle : public TDsCustomHandle {
 public:
  // `params` null: a temporary handle (100 records per block, ascii_ANSI).
  TDbfHandle(const AnsiString& fileName, const orv::TDsOpenParams* params, bool exclusive,
             bool readOnly);
  // Over files that are already open (memory files in tests); `memoFile` may be null.
  TDbfHandle(std::unique_ptr<orv::IDsFile> file, const orv::TDsOpenParams* params, bool readOnly,
             std::unique_ptr<orv::IDsFile> memoFile = nullptr);
  ~TDbfHandle() override;

  TDbfHeader* GetDbfHeader() const { return static_cast<TDbfHeader*>(FHeader.get()); }
  // The memo file; null for a table without blob fields or whose header was refused.
  TDbfBlobHandle* GetBlobHandle() const { return FBlobHandle.get(); }
  // Whether the table has fields whose content lies in a memo file.
  bool HasBlobFields() const;

 private:
  void ReadHeader();

  std::unique_ptr<TDbfBlobHandle> FBlobHandle;
};

// ---- The flat handle interface ----
//
// The table component reaches its handle only through these functions. Each returns an error
// code and never raises, except DbfSetFilter for a refused filter text; where a handle is
// needed and absent, the code is dsErrInvalidHandle.

// Opens a table into `handle`, which must be null (else dsErrInvalidHandle and the handle stays
// open). On a failure the handle stays null and the code is returned.
Byte DbfOpenTable(const AnsiString& path, bool readOnly, bool exclusive,
                  const orv::TDsOpenParams* params, TDsCustomHandle*& handle);
// Closes the table and clears the variable. A batch still open is ended first (the header and
// end mark its appends deferred are written); its code is the result.
Byte DbfCloseTable(TDsCustomHandle*& handle);
Byte DbfFirst(TDsCustomHandle* handle);
Byte DbfLast(TDsCustomHandle* handle);
// The cursor's record number / cursor := record number.
Byte DbfGetBookmark(TDsCustomHandle* handle, Integer& recNo);
Byte DbfGotoBookmark(TDsCustomHandle* handle, Integer recNo);
// `options`: dpoCaseInsensitive | dpoNoPartialCompare (DsDbParser.h).
Byte DbfSetFilter(TDsCustomHandle* handle, const AnsiString& text, Byte options);
Byte DbfClearFilter(TDsCustomHandle* handle);
Byte DbfGetNext(TDsCustomHandle* handle, Byte* buffer, orv::TDsRecordInfo* info);
Byte DbfGetPrior(TDsCustomHandle* handle, Byte* buffer, orv::TDsRecordInfo* info);
Byte DbfGetCurrent(TDsCustomHandle* handle, Byte* buffer, orv::TDsRecordInfo* info);
Byte DbfInitRecord(TDsCustomHandle* handle, Byte* buffer);
// Appends the record; outside a batch the header prefix and the end mark follow at once.
Byte DbfAppendRecord(TDsCustomHandle* handle, const Byte* buffer);
// New records always go to the end of the file: the same as DbfAppendRecord.
Byte DbfInsertRecord(TDsCustomHandle* handle, const Byte* buffer);
Byte DbfModifyRecord(TDsCustomHandle* handle, const Byte* buffer);
// Marks the cursor's record deleted and writes the header prefix (inside a batch: at its end).
Byte DbfDeleteRecord(TDsCustomHandle* handle);
// Records of the header, deleted ones included.
Byte DbfGetRecordCount(TDsCustomHandle* handle, Integer& count);
Byte DbfBeginBatch(TDsCustomHandle* handle);
Byte DbfEndBatch(TDsCustomHandle* handle);
// See TDsCustomHandle::Locate.
Byte DbfLocate(TDsCustomHandle* handle, const AnsiString& fields, const Variant& values,
               bool caseInsensitive, bool partialKey);
// Decodes / encodes field `fieldNo` (from 1) of `record` through the field codec.
Byte DbfGetField(TDsCustomHandle* handle, Integer fieldNo, const Byte* record, void* destination,
                 bool& isNull);
Byte DbfPutField(TDsCustomHandle* handle, Integer fieldNo, Byte* record, const void* value);
// Decodes a text field as TDsCustomField::GetText does.
Byte DbfGetFieldText(TDsCustomHandle* handle, Integer fieldNo, const Byte* record, AnsiString& value,
                     bool& isNull);
// ---- Memos of blob fields (TDbfBlobHandle) ----
// A handle that is not a .DBF handle answers dsErrInvalidHandle; a field that is no blob field
// dsErrNotBlobField.
Byte DbfGetBlobSize(TDsCustomHandle* handle, const Byte* record, Integer fieldNo, Integer& size);
Byte DbfGetBlob(TDsCustomHandle* handle, const Byte* record, Integer fieldNo, Integer offset,
                Integer count, void* buffer, Integer& bytesRead);
// Opening and releasing a memo need nothing of the file: 0.
Byte DbfOpenBlob(TDsCustomHandle* handle, const Byte* record, Integer fieldNo);
Byte DbfFreeBlob(TDsCustomHandle* handle, const Byte* record, Integer fieldNo);
// The engine stores no memo content. Writing `count` bytes at `offset`, or cutting the memo to
// `size` bytes, succeeds only when it changes nothing (no bytes; a memo no longer than the
// size); otherwise the answer is dsErrTableReadOnly for a read-only table and
// dsErrFieldReadOnly for any other, so that a caller never takes an unstored memo for stored.
Byte DbfPutBlob(TDsCustomHandle* handle, const Byte* record, Integer fieldNo, Integer offset,
                Integer count, const void* buffer);
Byte DbfTruncateBlob(TDsCustomHandle* handle, const Byte* record, Integer fieldNo, Integer size);

// The record size, and the data size (the record without its deletion byte); 0 without a handle.
Integer DbfGetRecordSize(TDsCustomHandle* handle);
Integer DbfGetDataSize(TDsCustomHandle* handle);
