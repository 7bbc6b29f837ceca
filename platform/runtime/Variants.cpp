/*
 * Implements a tagged value whose type code selects the live union member, with strings and arrays
 * held as heap blocks owned by one value at a time. The As... casts read that member by type code,
 * and VarAsType builds on them to make a value of another kind. Comparison settles Null first,
 * then brings both sides to a common kind through the same casts. Element access passes through
 * ArrayData, which checks the type, and CheckedIndex, which checks the bounds. The type code and
 * the union must change together, because Release picks what to delete from the code alone.
 */
#include "platform/runtime/Variants.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "platform/runtime/AnsiString.h"
#include "platform/runtime/CodePages.h"
#include "platform/runtime/Exceptions.h"
#include "platform/runtime/Math.h"

// The heap block behind an array value. ElementType decides which of the two vectors holds the
// elements; the other stays empty. Copying the struct copies the elements too, so two array values
// do not share storage.
struct TVarArrayData {
  TVarType ElementType = varVariant;
  // Index of the first element; the position in the vector is the index minus this.
  Integer LowBound = 0;
  std::vector<Variant> Items;  // every element kind but bytes
  std::vector<Byte> Bytes;     // byte arrays, kept as plain bytes for blob data

  std::size_t Count() const { return ElementType == varByte ? Bytes.size() : Items.size(); }
};

namespace {

// Marked noreturn so that the casts can end a switch branch here without a return value.
[[noreturn]] void CastError(TVarType from, TVarType to) {
  throw EVariantError("Could not convert variant of type (" + VarTypeAsText(from) + ") into type (" +
                      VarTypeAsText(to) + ")");
}

[[noreturn]] void OverflowError(TVarType from, TVarType to) {
  throw EVariantError("Overflow while converting variant of type (" + VarTypeAsText(from) + ") into type (" +
                      VarTypeAsText(to) + ")");
}

[[noreturn]] void InvalidOperation() { throw EVariantError("Invalid variant operation"); }

// The kinds whose value sits widened in FInt64, so the casts can read that member directly
// whatever the declared width.
bool IsIntegerType(TVarType t) {
  switch (t) {
    case varSmallint: case varInteger: case varShortInt: case varByte: case varWord: case varLongWord: case varInt64:
      return true;
    default:
      return false;
  }
}

bool IsStringType(TVarType t) { return t == varString || t == varOleStr; }

// Leaves out varVariant and any code with the array bit. CompareScalars uses it to refuse
// operands, VarArrayCreate to refuse element kinds.
bool IsKnownScalar(TVarType t) {
  return t == varEmpty || t == varNull || IsIntegerType(t) || t == varSingle || t == varDouble || t == varCurrency ||
         t == varDate || t == varBoolean || IsStringType(t);
}

// The range of an integer type.
void IntegerRange(TVarType t, Int64& min, Int64& max) {
  switch (t) {
    case varShortInt: min = -128, max = 127; break;
    case varByte: min = 0, max = 255; break;
    case varSmallint: min = -32768, max = 32767; break;
    case varWord: min = 0, max = 65535; break;
    case varInteger: min = std::numeric_limits<Integer>::min(), max = std::numeric_limits<Integer>::max(); break;
    case varLongWord: min = 0, max = 0xFFFFFFFFll; break;
    // Reached for varInt64, whose full range means the caller's range test cannot fail.
    default: min = std::numeric_limits<Int64>::min(), max = std::numeric_limits<Int64>::max(); break;
  }
}

// Tries the two words first, in any case, then a number, where anything but zero is True: "-1"
// gives True and "0" gives False. On failure `value` is left untouched.
bool TextToBoolean(const AnsiString& s, bool& value) {
  const AnsiString t = Trim(s);
  // The comma operator assigns `value` first and then returns true to report success.
  if (SameText(t, "True")) return value = true, true;
  if (SameText(t, "False")) return value = false, true;
  double d = 0;
  if (TextToFloat(t, d)) return value = d != 0, true;
  return false;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Life cycle

Variant::Variant(const Variant& other) : FType(varEmpty), FInt64(0) { CopyFrom(other); }

// Copying FInt64 carries over whichever member is live, as they share the same eight bytes. The
// source must become Empty, or both destructors would delete the same block.
Variant::Variant(Variant&& other) noexcept : FType(other.FType), FInt64(other.FInt64) {
  other.FType = varEmpty;
  other.FInt64 = 0;
}

Variant& Variant::operator=(const Variant& other) {
  if (this != &other) {
    // The copy is made before the old value is released, so if an allocation throws, this object
    // keeps what it held.
    Variant copy(other);
    *this = std::move(copy);
  }
  return *this;
}

Variant& Variant::operator=(Variant&& other) noexcept {
  // Without this test a self-move would release the block and then take back a dangling pointer.
  if (this != &other) {
    Release();
    FType = other.FType;
    FInt64 = other.FInt64;
    other.FType = varEmpty;
    other.FInt64 = 0;
  }
  return *this;
}

Variant::~Variant() { Release(); }

// Strings are matched by their exact code, arrays by the array bit, since an array's code also
// carries its element kind. Ending as Empty makes a second call harmless.
void Variant::Release() noexcept {
  if (FType == varString) delete FString;
  else if (FType == varOleStr) delete FWideString;
  else if (FType & varArray) delete FArray;
  FType = varEmpty;
  FInt64 = 0;
}

// Overwrites the union without releasing it, so the target must own no block. The copy constructor
// calls it on a value that is still Empty.
void Variant::CopyFrom(const Variant& other) {
  if (other.FType == varString) {
    FString = new AnsiString(*other.FString);
  } else if (other.FType == varOleStr) {
    FWideString = new WideString(*other.FWideString);
  } else if (other.FType & varArray) {
    // Copies the vectors element by element, so arrays nested in a varVariant array are duplicated
    // as well.
    FArray = new TVarArrayData(*other.FArray);
  } else {
    FInt64 = other.FInt64;
  }
  FType = other.FType;
}

// A null pointer gives an empty string, not Null or Empty.
Variant::Variant(const char* v) : FType(varString), FInt64(0) { FString = new AnsiString(v ? v : ""); }
Variant::Variant(char v) : FType(varString), FInt64(0) { FString = new AnsiString(1, v); }
Variant::Variant(const AnsiString& v) : FType(varString), FInt64(0) { FString = new AnsiString(v); }
Variant::Variant(std::string_view v) : FType(varString), FInt64(0) { FString = new AnsiString(v); }
Variant::Variant(const orv::AnsiLiteral& v) : FType(varString), FInt64(0) { FString = new AnsiString(v.View()); }
Variant::Variant(const WideString& v) : FType(varOleStr), FInt64(0) { FWideString = new WideString(v); }
Variant::Variant(const char16_t* v) : FType(varOleStr), FInt64(0) { FWideString = new WideString(v ? v : u""); }

// Sets the tag by hand, because the constructor taking a double would mark the value varDouble.
Variant Variant::FromDate(TDateTime v) noexcept {
  Variant r;
  r.FType = varDate;
  r.FDouble = v;
  return r;
}

Variant Variant::NullValue() noexcept {
  Variant r;
  r.FType = varNull;
  return r;
}

Variant Null() { return Variant::NullValue(); }
Variant Unassigned() { return Variant(); }
Variant VarFromDateTime(TDateTime value) { return Variant::FromDate(value); }

// ---------------------------------------------------------------------------------------------
// Casts

Int64 Variant::AsInt64() const {
  switch (FType) {
    case varEmpty: return 0;
    // True is -1 as a number, here and in AsDouble.
    case varBoolean: return FBoolean ? -1 : 0;
    case varSingle:
    case varDouble:
    case varDate:
      // Written as a negated "less than" so that NaN, which fails every ordering test, is rejected
      // too. The limit lies just under 2^63 (about 9.223e18), so the rounded result fits.
      if (!(std::fabs(FDouble) < 9.2e18)) OverflowError(FType, varInt64);
      return Round(FDouble);
    case varCurrency: {
      // Banker's rounding of the scaled value to whole units.
      const Int64 whole = FInt64 / 10000, rest = FInt64 % 10000;
      // Halves go to the even unit: 2.5 is stored as 25000, giving whole 2 and rest 5000, and
      // stays 2; 3.5 gives whole 3, which is odd, and becomes 4. Division truncates towards zero,
      // so negative amounts have a negative rest and need the mirrored test below.
      if (rest > 5000 || (rest == 5000 && (whole & 1))) return whole + 1;
      if (rest < -5000 || (rest == -5000 && (whole & 1))) return whole - 1;
      return whole;
    }
    case varString:
    case varOleStr: {
      const AnsiString s = Trim(AsString());
      Int64 v = 0;
      // Integer text is tried first because a double would lose digits: 9007199254740993 (2^53 +
      // 1) survives here but not through TextToFloat. Text with a fraction or exponent takes the
      // second way and is rounded. Text that is too large raises the cast error, not the overflow
      // error.
      if (TryStrToInt64(s, v)) return v;
      double d = 0;
      if (TextToFloat(s, d) && std::fabs(d) < 9.2e18) return Round(d);
      CastError(FType, varInt64);
    }
    default:
      if (IsIntegerType(FType)) return FInt64;
      CastError(FType, varInt64);
  }
}

Integer Variant::AsInteger() const {
  const Int64 v = AsInt64();
  // The narrower range is checked after the 64-bit cast; the message still names the value's own
  // type.
  if (v < std::numeric_limits<Integer>::min() || v > std::numeric_limits<Integer>::max()) OverflowError(FType, varInteger);
  return static_cast<Integer>(v);
}

double Variant::AsDouble() const {
  switch (FType) {
    case varEmpty: return 0;
    case varBoolean: return FBoolean ? -1 : 0;
    case varSingle:
    case varDouble:
    case varDate: return FDouble;
    case varCurrency: return static_cast<double>(FInt64) / 10000.0;
    case varString:
    case varOleStr: {
      double d = 0;
      if (TextToFloat(AsString(), d)) return d;
      CastError(FType, varDouble);
    }
    default:
      if (IsIntegerType(FType)) return static_cast<double>(FInt64);
      CastError(FType, varDouble);
  }
}

Currency Variant::AsCurrency() const {
  if (FType == varCurrency) return Currency{FInt64};
  // These kinds are scaled in integer arithmetic, so no digit is lost on the way through a double.
  // True becomes -1.0000.
  if (IsIntegerType(FType) || FType == varBoolean || FType == varEmpty) {
    const Int64 v = AsInt64();
    // Tested before multiplying, since signed overflow is undefined. The largest whole amount is
    // 922337203685477.
    if (v > std::numeric_limits<Int64>::max() / 10000 || v < std::numeric_limits<Int64>::min() / 10000)
      OverflowError(FType, varCurrency);
    return Currency{v * 10000};
  }
  const double d = AsDouble();
  // Strings, floating point and dates arrive through AsDouble. The negated test also stops NaN.
  if (!(std::fabs(d) < 922337203685477.0)) OverflowError(FType, varCurrency);
  return Currency::FromDouble(d);
}

TDateTime Variant::AsDateTime() const {
  // Text is parsed as a date and not as a number; the other kinds are read as a day count.
  if (FType == varString || FType == varOleStr) {
    TDateTime v = 0;
    if (TryStrToDateTime(Trim(AsString()), v)) return v;
    CastError(FType, varDate);
  }
  const double d = AsDouble();
  // Both bounds are open and one day beyond the limits; NaN fails the test as well.
  if (!(d > MinDateTime - 1 && d < MaxDateTime + 1)) OverflowError(FType, varDate);
  return d;
}

bool Variant::AsBoolean() const {
  switch (FType) {
    case varEmpty: return false;
    case varBoolean: return FBoolean;
    case varString:
    case varOleStr: {
      bool b = false;
      if (TextToBoolean(AsString(), b)) return b;
      CastError(FType, varBoolean);
    }
    default:
      // Currency is tested on its scaled value, so even 0.0001 reads as True.
      if (IsIntegerType(FType) || FType == varCurrency) return FInt64 != 0;
      if (FType == varSingle || FType == varDouble || FType == varDate) return FDouble != 0;
      CastError(FType, varBoolean);
  }
}

AnsiString Variant::AsString() const {
  switch (FType) {
    case varEmpty: return AnsiString();
    case varString: return *FString;
    case varOleStr: return orv::WideToAnsi(*FWideString);
    case varBoolean: return FBoolean ? "True" : "False";
    // A single is held widened to double, so 15 digits would show its rounding error: 0.1 would
    // read 0.100000001490116. Seven digits hide it.
    case varSingle: return FloatToStrF(FDouble, ffGeneral, 7, 0);
    case varDouble: return FloatToStr(FDouble);
    case varCurrency: return CurrToStr(Currency{FInt64});
    case varDate: {
      // A moment without a date part reads as its time alone.
      if (std::trunc(FDouble) == 0 && FDouble != 0) return TimeToStr(FDouble);
      return DateTimeToStr(FDouble);
    }
    default:
      if (IsIntegerType(FType)) return IntToStr(FInt64);
      CastError(FType, varString);
  }
}

WideString Variant::AsWideString() const {
  if (FType == varOleStr) return *FWideString;
  // Checked here so that the message names OleStr as the target; AsString would name String.
  if (FType == varNull || (FType & varArray)) CastError(FType, varOleStr);
  return orv::AnsiToWide(AsString());
}

Variant VarAsType(const Variant& v, TVarType type) {
  const TVarType from = v.GetType();
  // Comes before the Null and array test, so those values can still be copied to their own type or
  // to varVariant.
  if (type == from || type == varVariant) return v;
  if (type == varEmpty) return Variant();
  if (type == varNull) return Null();
  if (from == varNull || (from & varArray)) CastError(from, type);
  switch (type) {
    case varSmallint: case varInteger: case varShortInt: case varByte: case varWord: case varLongWord: case varInt64: {
      const Int64 x = v.AsInt64();
      Int64 min, max;
      IntegerRange(type, min, max);
      // Must precede the narrowing casts, which would otherwise wrap: the text "300" cast to
      // varByte reads as 300, exceeds 255 and raises the overflow error.
      if (x < min || x > max) OverflowError(from, type);
      // The C++ type of each cast selects the Variant constructor, and with it the resulting type
      // code.
      switch (type) {
        case varSmallint: return Variant(static_cast<short>(x));
        case varInteger: return Variant(static_cast<int>(x));
        case varShortInt: return Variant(static_cast<signed char>(x));
        case varByte: return Variant(static_cast<unsigned char>(x));
        case varWord: return Variant(static_cast<unsigned short>(x));
        case varLongWord: return Variant(static_cast<unsigned>(x));
        default: return Variant(static_cast<long long>(x));
      }
    }
    case varSingle: return Variant(static_cast<float>(v.AsDouble()));
    case varDouble: return Variant(v.AsDouble());
    case varCurrency: return Variant(v.AsCurrency());
    case varDate: return Variant::FromDate(v.AsDateTime());
    case varBoolean: return Variant(v.AsBoolean());
    case varString: return Variant(v.AsString());
    case varOleStr: return Variant(v.AsWideString());
    default: CastError(from, type);
  }
}

// Null is tested first because AsString raises for it; Empty already reads as ''.
AnsiString VarToStr(const Variant& v) { return v.IsNull() ? AnsiString() : v.AsString(); }

WideString VarToWideStr(const Variant& v) { return v.IsNull() ? WideString() : v.AsWideString(); }

TDateTime VarToDateTime(const Variant& v) {
  // Raised here so that the message names Date; AsDateTime would fail inside AsDouble and name
  // Double.
  if (v.IsNull()) CastError(varNull, varDate);
  return v.AsDateTime();
}

// ---------------------------------------------------------------------------------------------
// Tests and names

TVarType VarType(const Variant& v) { return v.GetType(); }
bool VarIsNull(const Variant& v) { return v.IsNull(); }
bool VarIsEmpty(const Variant& v) { return v.IsEmpty(); }
bool VarIsArray(const Variant& v) { return v.IsArray(); }
bool VarIsStr(const Variant& v) { return IsStringType(v.GetType()); }
bool VarIsType(const Variant& v, TVarType type) { return v.GetType() == type; }

bool VarIsNumeric(const Variant& v) {
  const TVarType t = v.GetType();
  return IsIntegerType(t) || t == varSingle || t == varDouble || t == varCurrency;
}

AnsiString VarTypeAsText(TVarType type) {
  AnsiString name;
  // The mask drops the flag bits, leaving the element kind; the array bit comes back as a prefix
  // at the end, so 0x2011 reads "Array Byte".
  switch (type & varTypeMask) {
    case varEmpty: name = "Empty"; break;
    case varNull: name = "Null"; break;
    case varSmallint: name = "Smallint"; break;
    case varInteger: name = "Integer"; break;
    case varSingle: name = "Single"; break;
    case varDouble: name = "Double"; break;
    case varCurrency: name = "Currency"; break;
    case varDate: name = "Date"; break;
    case varOleStr: name = "OleStr"; break;
    case varBoolean: name = "Boolean"; break;
    case varVariant: name = "Variant"; break;
    case varShortInt: name = "ShortInt"; break;
    case varByte: name = "Byte"; break;
    case varWord: name = "Word"; break;
    case varLongWord: name = "LongWord"; break;
    case varInt64: name = "Int64"; break;
    case varString: name = "String"; break;
    default: name = "Unknown"; break;
  }
  return (type & varArray) ? "Array " + name : name;
}

// ---------------------------------------------------------------------------------------------
// Comparison

namespace {

// -1, 0 or 1 by the platform's rules for two scalars; Null handled by the callers.
int CompareScalars(const Variant& a, const Variant& b) {
  TVarType ta = a.GetType(), tb = b.GetType();
  // Null passes this test, so callers must settle it beforehand; otherwise a cast further down
  // raises.
  if ((ta & varArray) || (tb & varArray) || !IsKnownScalar(ta) || !IsKnownScalar(tb)) InvalidOperation();
  auto sign = [](auto x, auto y) { return x < y ? -1 : y < x ? 1 : 0; };
  // Empty takes the kind of the other side.
  if (ta == varEmpty || tb == varEmpty) {
    if (ta == tb) return 0;
    // Numbers and dates both get an integer 0, which the numeric comparison below accepts beside
    // either.
    auto zeroOf = [](TVarType t) { return IsStringType(t) ? Variant("") : t == varBoolean ? Variant(false) : Variant(0); };
    return ta == varEmpty ? CompareScalars(zeroOf(tb), b) : CompareScalars(a, zeroOf(ta));
  }
  if (IsStringType(ta) && IsStringType(tb)) {
    const int r = AnsiCompareStr(a.AsString(), b.AsString());
    return r < 0 ? -1 : r > 0 ? 1 : 0;
  }
  // A string beside another kind is read as that kind.
  if (IsStringType(ta) || IsStringType(tb)) {
    const bool left = IsStringType(ta);
    const Variant& other = left ? b : a;
    // Decides what the text is read as. "10" beside the integer 9 becomes 10.0 and is greater,
    // though as text it would sort lower. The converted side is no longer a string, so the
    // recursive call does not come back here.
    const TVarType target = other.GetType() == varBoolean ? varBoolean : other.GetType() == varDate ? varDate : varDouble;
    const Variant converted = VarAsType(left ? a : b, target);
    return left ? CompareScalars(converted, b) : CompareScalars(a, converted);
  }
  // Two Booleans compare as bool, because as integers True is -1 and would sort below False.
  if (ta == varBoolean && tb == varBoolean) return sign(a.AsBoolean(), b.AsBoolean());
  // Beside an integer a Boolean counts as -1 or 0, so True equals -1 and not 1.
  const bool intA = IsIntegerType(ta) || ta == varBoolean, intB = IsIntegerType(tb) || tb == varBoolean;
  // Staying in 64-bit integers keeps large neighbours apart, such as 2^53 and 2^53 + 1, which are
  // the same double. Two currencies compare on their scaled values for the same reason; other
  // mixes go through double.
  if (intA && intB) return sign(a.AsInt64(), b.AsInt64());
  if (ta == varCurrency && tb == varCurrency) return sign(a.AsCurrency().Scaled, b.AsCurrency().Scaled);
  return sign(a.AsDouble(), b.AsDouble());
}

// Gives Null a place in the order, below everything else, for the operators. Null beside an array
// is settled here without an exception; an array beside any other value raises in CompareScalars.
int CompareWithNull(const Variant& a, const Variant& b) {
  if (a.IsNull() || b.IsNull()) return a.IsNull() == b.IsNull() ? 0 : a.IsNull() ? -1 : 1;
  return CompareScalars(a, b);
}

}  // namespace

bool operator==(const Variant& a, const Variant& b) { return CompareWithNull(a, b) == 0; }

bool operator<(const Variant& a, const Variant& b) { return CompareWithNull(a, b) < 0; }

bool VarIdentical(const Variant& a, const Variant& b) {
  // An array is not identical even to itself.
  if (a.FType != b.FType || a.IsArray()) return false;
  switch (a.FType) {
    case varEmpty:
    case varNull:
      return true;
    case varString:
      return *a.FString == *b.FString;
    case varOleStr:
      return *a.FWideString == *b.FWideString;
    case varBoolean:
      return a.FBoolean == b.FBoolean;
    case varSingle:
    case varDouble:
    case varDate:
      // Comparing bits separates 0.0 from -0.0 and lets a NaN match the same NaN, the reverse of
      // what == on doubles does.
      return std::memcmp(&a.FDouble, &b.FDouble, sizeof(double)) == 0;
    default:
      return a.FInt64 == b.FInt64;
  }
}

TVariantRelationship VarCompareValue(const Variant& a, const Variant& b) {
  // Unlike the < operator, this gives no order between Null and another value, just vrNotEqual.
  if (a.IsNull() || b.IsNull()) return a.IsNull() && b.IsNull() ? vrEqual : vrNotEqual;
  const int r = CompareScalars(a, b);
  return r == 0 ? vrEqual : r < 0 ? vrLessThan : vrGreaterThan;
}

// ---------------------------------------------------------------------------------------------
// Arrays

const TVarArrayData& Variant::ArrayData() const {
  if (!IsArray()) throw EVariantError("Variant is not an array");
  return *FArray;
}

TVarArrayData& Variant::ArrayData() {
  if (!IsArray()) throw EVariantError("Variant is not an array");
  return *FArray;
}

namespace {
// What a new element of an array of that kind holds.
Variant DefaultElement(TVarType elementType) {
  // The first three kinds cannot use the cast below: casting 0 to varVariant would leave an
  // integer 0 instead of Empty, and casting it to a string kind would give "0" instead of ''.
  if (elementType == varVariant) return Variant();
  if (elementType == varString) return Variant("");
  if (elementType == varOleStr) return Variant(u"");
  return VarAsType(Variant(0), elementType);
}

std::size_t CheckedIndex(const TVarArrayData& data, Integer index) {
  // Subtracts in 64 bits so that extreme bounds do not wrap. With a low bound of 1, index 3 gives
  // offset 2.
  const Int64 offset = Int64(index) - data.LowBound;
  if (offset < 0 || offset >= static_cast<Int64>(data.Count())) throw EVariantError("Variant or safe array index out of bounds");
  return static_cast<std::size_t>(offset);
}
}  // namespace

Variant Variant::GetElement(Integer index) const {
  const TVarArrayData& data = ArrayData();
  const std::size_t i = CheckedIndex(data, index);
  // Returns a copy, so changing the result does not change the array; PutElement is needed for
  // that.
  return data.ElementType == varByte ? Variant(data.Bytes[i]) : data.Items[i];
}

void Variant::PutElement(Integer index, const Variant& value) {
  TVarArrayData& data = ArrayData();
  const std::size_t i = CheckedIndex(data, index);
  if (data.ElementType == varByte) {
    // VarAsType enforces 0..255, so the narrowing loses nothing.
    data.Bytes[i] = static_cast<Byte>(VarAsType(value, varByte).AsInteger());
  } else if (data.ElementType == varVariant) {
    data.Items[i] = value;
  } else {
    // Converting on the way in keeps every item of a typed array at the element kind. If the cast
    // raises, the old element stays.
    data.Items[i] = VarAsType(value, data.ElementType);
  }
}

Integer Variant::LowBound() const { return ArrayData().LowBound; }

// For an array with no elements this is one below the low bound.
Integer Variant::HighBound() const {
  const TVarArrayData& data = ArrayData();
  return static_cast<Integer>(data.LowBound + static_cast<Int64>(data.Count()) - 1);
}

// The pointer leads straight into the array's storage, so it is good just until the array is
// resized, reassigned or destroyed. It may also be null for a byte array with no elements.
Byte* Variant::ByteData() { return IsArray() && FArray->ElementType == varByte ? FArray->Bytes.data() : nullptr; }

const Byte* Variant::ByteData() const {
  return IsArray() && FArray->ElementType == varByte ? FArray->Bytes.data() : nullptr;
}

Variant VarArrayCreate(Integer lowBound, Integer highBound, TVarType elementType) {
  // A high bound one below the low bound gives 0 and makes a valid empty array; anything lower is
  // refused. The 64-bit arithmetic keeps wide bounds from wrapping.
  const Int64 count = Int64(highBound) - lowBound + 1;
  // The limit is 268435456 elements. Empty and Null are known scalars but cannot be element kinds,
  // so they are excluded by name.
  if (count < 0 || count > 0x10000000 || (elementType != varVariant && !IsKnownScalar(elementType)) ||
      elementType == varEmpty || elementType == varNull) {
    throw EVariantError("Error creating variant or safe array");
  }
  auto data = new TVarArrayData;
  data->ElementType = elementType;
  data->LowBound = lowBound;
  if (elementType == varByte) {
    data->Bytes.assign(static_cast<std::size_t>(count), 0);
  } else {
    data->Items.assign(static_cast<std::size_t>(count), DefaultElement(elementType));
  }
  Variant r;
  // Tagged by hand, since no constructor builds arrays: a byte array gets 0x2011. From here the
  // Variant owns the block and its destructor deletes it.
  r.FType = static_cast<TVarType>(varArray | elementType);
  r.FArray = data;
  return r;
}

Variant VarArrayOf(std::initializer_list<Variant> values) {
  // An empty list gives the high bound -1 and so an array with no elements.
  Variant r = VarArrayCreate(0, static_cast<Integer>(values.size()) - 1, varVariant);
  Integer i = 0;
  for (const Variant& v : values) r.PutElement(i++, v);
  return r;
}

Integer VarArrayDimCount(const Variant& v) { return v.IsArray() ? 1 : 0; }

Integer VarArrayLowBound(const Variant& v, Integer dim) {
  if (dim != 1 || !v.IsArray()) throw EVariantError("Invalid variant array dimension");
  return v.LowBound();
}

Integer VarArrayHighBound(const Variant& v, Integer dim) {
  if (dim != 1 || !v.IsArray()) throw EVariantError("Invalid variant array dimension");
  return v.HighBound();
}

void VarArrayRedim(Variant& array, Integer highBound) {
  // Raises for a value that is not an array. The block is then resized in place and the low bound
  // stays.
  TVarArrayData& data = array.ArrayData();
  const Int64 count = Int64(highBound) - data.LowBound + 1;
  if (count < 0 || count > 0x10000000) throw EVariantError("Error creating variant or safe array");
  if (data.ElementType == varByte) {
    data.Bytes.resize(static_cast<std::size_t>(count), 0);
  } else {
    // Shrinking drops elements from the end; growing adds default ones. Going from [0, 2] to [0,
    // 4] keeps three elements and appends two.
    data.Items.resize(static_cast<std::size_t>(count), DefaultElement(data.ElementType));
  }
}

void* VarArrayLock(Variant& array) {
  // Together the two tests accept exactly the code 0x2011, so a further flag such as varByRef is
  // refused as well.
  if ((array.GetType() & ~varTypeMask) != varArray || (array.GetType() & varTypeMask) != varByte)
    throw EVariantError("Variant is not a byte array");
  return array.ByteData();
}

// Nothing to undo, because VarArrayLock just hands out a pointer and records no state.
void VarArrayUnlock(Variant&) {}
