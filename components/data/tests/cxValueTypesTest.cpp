/*
 * Exercises the value types behind the data storage: lookup by caption, conversion into and out of
 * raw buffers, comparison, display text and stream form. A test turns a class into a
 * TcxValueTypeClass and calls its methods on plain memory, which TBuffer supplies zeroed and
 * releases at the end. Values travel as Variant, so a typical check sets one, reads it back and
 * compares both kind and content. The type registry is shared by the whole process, and
 * conversions between text and numbers follow the current locale, so tests that depend on either
 * one set it up or put it back themselves.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "components/data/cxDataStorage.h"
#include "components/foundation/dxCore.h"
#include "platform/runtime/Exceptions.h"
#include "platform/runtime/Locale.h"

// A value type of another module: the caption rule applies to any class name.
class TMoneyValueType : public TcxCurrencyValueType {
  ORV_CLASS(TMoneyValueType, TcxCurrencyValueType)
};

// A descendant of the date-time type, used to show that the caption drops the Tcx prefix and that
// the date-time test looks for exact classes, not for ancestry.
class TcxLaterDateTimeValueType : public TcxDateTimeValueType {
  ORV_CLASS(TcxLaterDateTimeValueType, TcxDateTimeValueType)
};

namespace {

using TStreamPtr = std::unique_ptr<TMemoryStream, orv::FreeDeleter>;

// A zero-filled value buffer of one type that releases what it holds.
class TBuffer {
 public:
  // Zeroed bytes stand for a cell that holds nothing yet, so the first Set and a release without
  // any Set both start from a defined state. A string cell left this way reads as Null, which the
  // comparison test relies on.
  explicit TBuffer(TcxValueTypeClass type) : FType(type), FBytes(std::size_t(type->BufferSize()) + 8, 0) {}
  // Runs before FBytes is destroyed, so the type can still reach a string, array or object that
  // the cell points to. The bytes alone would not free it. A TBuffer must not be copied, because
  // both copies would release the same cell.
  ~TBuffer() { FType->ReleaseBuffer(Data()); }
  void* Data() { return FBytes.data(); }
  // Converts to the field's kind on the way in. When the conversion raises, the exception passes
  // through to the test.
  void Set(const Variant& v) { FType->VariantToBuffer(Data(), v); }
  Variant Get() { return FType->BufferToVariant(Data()); }

 private:
  TcxValueTypeClass FType;
  std::vector<Byte> FBytes;
};

// Copies the stream from its first byte to its size, whatever the current position is, and leaves
// that position alone.
std::vector<Byte> StreamBytes(TMemoryStream* stream) {
  const auto* p = static_cast<const Byte*>(stream->GetMemory());
  return std::vector<Byte>(p, p + stream->GetSize());
}

TEST(cxValueTypes, RegistryByCaption) {
  // The rows stand in registry order, since the loop below uses one index for both the table and
  // GetItem.
  const struct {
    const char* caption;
    TClass type;
  } expected[] = {
      {"String", TcxStringValueType::StaticClass()},     {"WideString", TcxWideStringValueType::StaticClass()},
      {"Smallint", TcxSmallintValueType::StaticClass()}, {"Integer", TcxIntegerValueType::StaticClass()},
      {"Word", TcxWordValueType::StaticClass()},         {"Boolean", TcxBooleanValueType::StaticClass()},
      {"Float", TcxFloatValueType::StaticClass()},       {"Currency", TcxCurrencyValueType::StaticClass()},
      {"DateTime", TcxDateTimeValueType::StaticClass()}, {"LargeInt", TcxLargeIntValueType::StaticClass()},
      {"FMTBcd", TcxFMTBcdValueType::StaticClass()},     {"SQLTimeStamp", TcxSQLTimeStampValueType::StaticClass()},
      {"Variant", TcxVariantValueType::StaticClass()},   {"Object", TcxObjectValueType::StaticClass()},
  };
  TcxValueTypeClassList* registry = ValueTypeRegistry();
  // Fatal on failure, because the loop after it would otherwise ask for items that may not exist.
  ASSERT_EQ(registry->GetCount(), 14);
  for (Integer i = 0; i < 14; ++i) {
    EXPECT_EQ(registry->GetItem(i), expected[i].type) << expected[i].caption;
    EXPECT_EQ(registry->FindByCaption(expected[i].caption), expected[i].type) << expected[i].caption;
  }
  // The lookup is case-sensitive: "String" is found above, "string" is not.
  EXPECT_EQ(registry->FindByCaption("string"), nullptr);
  EXPECT_EQ(registry->FindByCaption(""), nullptr);
  EXPECT_EQ(registry, ValueTypeRegistry());

  // Registering a class a second time adds no second entry, so the count stays at 14.
  registry->RegisterType(TcxStringValueType::StaticClass());
  EXPECT_EQ(registry->GetCount(), 14);
  // The caption here is TMoney: the ValueType ending goes, but a plain T is not the Tcx prefix and
  // stays.
  registry->RegisterType(TMoneyValueType::StaticClass());
  EXPECT_EQ(registry->FindByCaption("TMoney"), TMoneyValueType::StaticClass());
  // Takes the extra class out again, because the registry outlives this test and other code in the
  // process sees the same list.
  registry->UnregisterType(TMoneyValueType::StaticClass());
  EXPECT_EQ(registry->FindByCaption("TMoney"), nullptr);
  EXPECT_EQ(registry->GetCount(), 14);
}

TEST(cxValueTypes, CaptionsAndClassReferences) {
  EXPECT_EQ(TcxValueTypeClass(TcxValueType::StaticClass())->TypeCaption(), "");
  // TcxLaterDateTimeValueType loses Tcx in front and ValueType at the end, which leaves
  // LaterDateTime.
  EXPECT_EQ(TcxValueTypeClass(TcxLaterDateTimeValueType::StaticClass())->TypeCaption(), "LaterDateTime");
  // One shared object per class.
  const TcxValueTypeClass a = TcxStringValueType::StaticClass(), b = TcxStringValueType::StaticClass();
  EXPECT_EQ(a.operator->(), b.operator->());
  EXPECT_EQ(a, b);
  EXPECT_NE(a, TcxWideStringValueType::StaticClass());
  // The conversion from a class checks ancestry at run time: TObject does not descend from
  // TcxValueType, so it raises instead of giving an unusable reference.
  EXPECT_THROW((void)TcxValueTypeClass(TObject::StaticClass()), EInvalidOperation);
  EXPECT_TRUE(IsDateTimeValueType(TcxDateTimeValueType::StaticClass()));
  EXPECT_TRUE(IsDateTimeValueType(TcxSQLTimeStampValueType::StaticClass()));
  // A descendant of the date-time type does not count, so a new date type derived from it is not
  // picked up by IsDateTimeValueType.
  EXPECT_FALSE(IsDateTimeValueType(TcxLaterDateTimeValueType::StaticClass()));
  EXPECT_FALSE(IsDateTimeValueType(TcxFloatValueType::StaticClass()));
  // A null class reference is a legal argument and simply answers false.
  EXPECT_FALSE(IsDateTimeValueType(nullptr));
  EXPECT_TRUE(TcxValueTypeClass(TcxWideStringValueType::StaticClass())->IsString());
  EXPECT_FALSE(TcxValueTypeClass(TcxVariantValueType::StaticClass())->IsString());
}

TEST(cxValueTypes, BuffersHoldTheirKindOfValue) {
  // Fixes the separators and the Boolean and number texts that the conversions below depend on, so
  // the result does not vary with the machine's settings.
  orv::TLocaleScope locale(orv::TLocaleProfile::EnglishUS);
  // Each row gives the buffer size, the value stored, and the kind and value expected back.
  // Smallint and Word keep the low 16 bits instead of refusing: 70000 comes back as 70000 - 65536
  // = 4464, and -1 as 65535. Currency counts ten-thousandths, so Currency{12345} is 1.2345.
  // Strings and variants take one pointer in the buffer, while the decimal type takes 34 bytes and
  // reads back as a double.
  struct Case {
    TClass type;
    Integer size;
    Variant in;
    TVarType outType;
    Variant out;
  } cases[] = {
      {TcxStringValueType::StaticClass(), Integer(sizeof(void*)), Variant(42), varString, Variant("42")},
      {TcxWideStringValueType::StaticClass(), Integer(sizeof(void*)), Variant("Юг"_a), varOleStr, Variant(u"Юг")},
      {TcxWideStringValueType::StaticClass(), Integer(sizeof(void*)), Variant(u"Ω"), varOleStr, Variant(u"Ω")},
      {TcxSmallintValueType::StaticClass(), 2, Variant(70000), varSmallint, Variant(70000 - 65536)},
      {TcxIntegerValueType::StaticClass(), 4, Variant("-7"), varInteger, Variant(-7)},
      {TcxWordValueType::StaticClass(), 2, Variant(-1), varWord, Variant(65535)},
      {TcxBooleanValueType::StaticClass(), 1, Variant("True"), varBoolean, Variant(true)},
      {TcxFloatValueType::StaticClass(), 8, Variant(Currency{12345}), varDouble, Variant(1.2345)},
      {TcxCurrencyValueType::StaticClass(), 8, Variant(2.5), varCurrency, Variant(Currency{25000})},
      {TcxDateTimeValueType::StaticClass(), 8, Variant(40000.5), varDate, Variant::FromDate(40000.5)},
      {TcxLargeIntValueType::StaticClass(), 8, Variant("9000000000"), varInt64,
       Variant(static_cast<long long>(9000000000))},
      {TcxFMTBcdValueType::StaticClass(), 34, Variant("-12.50"), varDouble, Variant(-12.5)},
      {TcxSQLTimeStampValueType::StaticClass(), 16, Variant::FromDate(43890.25), varDate, Variant::FromDate(43890.25)},
      {TcxVariantValueType::StaticClass(), Integer(sizeof(void*)), VarArrayOf({1, "a"}), varArray | varVariant,
       VarArrayOf({1, "a"})},
  };
  for (const auto& c : cases) {
    const TcxValueTypeClass type = c.type;
    SCOPED_TRACE(type->TypeCaption());
    EXPECT_EQ(type->BufferSize(), c.size);
    TBuffer buffer(type);
    buffer.Set(c.in);
    const Variant out = buffer.Get();
    // The kind needs its own check, because CompareVariants treats values of different kinds as
    // equal when they convert to the same value, such as 5 and "5".
    EXPECT_EQ(out.GetType(), c.outType);
    EXPECT_EQ(CompareVariants(out, c.out), 0);
    // Storing again replaces the value (cells are reused or renewed without leaks).
    buffer.Set(c.in);
    EXPECT_EQ(CompareVariants(buffer.Get(), c.out), 0);
  }
}

TEST(cxValueTypes, ConversionsTheTypeRefuses) {
  TBuffer integer(TcxIntegerValueType::StaticClass());
  integer.Set(5);
  // The conversion has to fail before the buffer is touched, so the 5 stored earlier survives.
  EXPECT_THROW(integer.Set("12a"), EVariantError);
  EXPECT_EQ(integer.Get().AsInteger(), 5);
  TBuffer text(TcxStringValueType::StaticClass());
  text.Set("kept");
  // The same rule matters more for a string cell: had the old text been released before the array
  // was refused, the buffer would be left pointing at freed memory.
  EXPECT_THROW(text.Set(VarArrayOf({1})), EVariantError);
  EXPECT_EQ(text.Get().AsString(), "kept");
  TBuffer bcd(TcxFMTBcdValueType::StaticClass());
  EXPECT_THROW(bcd.Set("1.2.3"), EVariantError);
  // The 34-byte decimal buffer has two header bytes and 32 bytes of digits, two digits to a byte.
  // That makes 64 digits at most, so 70 cannot fit.
  EXPECT_THROW(bcd.Set(AnsiString(70, '9')), EVariantError);
}

TEST(cxValueTypes, TextsBeyondTheFloatRangeAreRefused) {
  // A text too large for a double is no number: the field refuses it and keeps its value. One
  // too small for a double reads as zero.
  std::unique_ptr<TcxDataStorage, orv::FreeDeleter> storage(new TcxDataStorage);
  const TcxValueTypeClass floats = TcxFloatValueType::StaticClass();
  TcxValueDef* ratio = storage->GetValueDefs()->AddValueDef(floats, true, false, nullptr);
  storage->AddRecord();
  storage->StoreValue(0, ratio, 2.5);
  // The exponent alone does not decide. 123456789e301 is about 1.2e309 and 0,5e309 is 5e308, both
  // above the largest double of about 1.8e308. The last text has an exponent too long even for a
  // 64-bit integer.
  for (const char* text : {"1e999", "-1e999", "123456789e301", "0,5e309", "1e99999999999999999999"}) {
    EXPECT_THROW(storage->StoreValue(0, ratio, Variant(AnsiString(text))), EVariantError) << text;
    EXPECT_EQ(storage->FetchValue(0, ratio).AsDouble(), 2.5) << text;
    Variant value{AnsiString(text)};
    // CoerceVariant reports a refusal by returning false instead of raising, and leaves the
    // variant as the string it was.
    EXPECT_FALSE(floats->CoerceVariant(value)) << text;
    EXPECT_EQ(value.GetType(), varString) << text;
  }
  for (const char* text : {"1e-999", "-0,001e-330", "1e-99999999999999999999"}) {
    // Stores 2.5 again before each text, so the zero read afterwards must come from this text and
    // not from the one before it.
    storage->StoreValue(0, ratio, 2.5);
    storage->StoreValue(0, ratio, Variant(AnsiString(text)));
    EXPECT_EQ(storage->FetchValue(0, ratio).AsDouble(), 0) << text;
  }
}

TEST(cxValueTypes, CoerceVariant) {
  const TcxValueTypeClass integer = TcxIntegerValueType::StaticClass();
  Variant text("12a");
  EXPECT_FALSE(integer->CoerceVariant(text));
  EXPECT_EQ(text.GetType(), varString);
  EXPECT_EQ(text.AsString(), "12a");
  Variant twelve("12");
  // Despite its name, IsValueValid also converts its argument in place: the string "12" is an
  // Integer variant afterwards. Pass a copy if the original kind is still needed.
  EXPECT_TRUE(integer->IsValueValid(twelve));
  EXPECT_EQ(twelve.GetType(), varInteger);
  EXPECT_EQ(twelve.AsInteger(), 12);
  // Null passes for an Integer type and stays Null; it is not turned into 0.
  Variant null = Null();
  EXPECT_TRUE(integer->CoerceVariant(null));
  EXPECT_TRUE(null.IsNull());
  Variant anything = VarArrayOf({1});
  EXPECT_TRUE(TcxValueTypeClass(TcxVariantValueType::StaticClass())->CoerceVariant(anything));
  EXPECT_TRUE(anything.IsArray());
  // 2^40 does not fit in 32 bits, and here the Integer type refuses it. Smallint and Word buffers,
  // by contrast, wrap an oversized number.
  Variant big(static_cast<long long>(1) << 40);
  EXPECT_FALSE(integer->CoerceVariant(big));
}

TEST(cxValueTypes, CompareData) {
  const TcxValueTypeClass string = TcxStringValueType::StaticClass();
  // none and none2 are left unset and so count as Null, while empty receives a real string of
  // length zero. The order under test is Null, then the empty string, then text.
  TBuffer none(string), none2(string), empty(string), a(string), b(string);
  empty.Set("");
  a.Set("a");
  b.Set("\xE0");  // above 0x7F: ordinal bytes, unsigned
  EXPECT_EQ(string->CompareBuffers(none.Data(), empty.Data()), -1);
  EXPECT_EQ(string->CompareBuffers(empty.Data(), none.Data()), 1);
  EXPECT_EQ(string->CompareBuffers(none.Data(), none2.Data()), 0);
  // 0xE0 is 224 as an unsigned byte and sorts after 'a', which is 97. Read as a signed char it
  // would be -32 and come first.
  EXPECT_EQ(string->CompareBuffers(a.Data(), b.Data()), -1);
  // ResolveBuffer yields the form that CompareData and ResolvedToVariant take, so a caller can
  // resolve a buffer once and use the result in several comparisons.
  EXPECT_EQ(string->CompareData(string->ResolveBuffer(a.Data()), string->ResolveBuffer(a.Data())), 0);
  EXPECT_EQ(string->ResolvedToVariant(string->ResolveBuffer(a.Data())).AsString(), "a");
  EXPECT_TRUE(string->ResolvedToVariant(string->ResolveBuffer(none.Data())).IsNull());

  // Pairs where a shortcut would give the wrong order. Subtracting the Integer extremes overflows
  // 32 bits. The lowest 64-bit value minus -1, cut to 32 bits, is 1 and has the wrong sign. 99.999
  // has more digits than 100 but is smaller, so decimal points must be aligned first. The two
  // timestamps lie about 8.6 milliseconds apart.
  struct Case {
    TClass type;
    Variant low, high;
  } cases[] = {
      {TcxIntegerValueType::StaticClass(), Variant(std::numeric_limits<int>::min()), Variant(std::numeric_limits<int>::max())},
      {TcxSmallintValueType::StaticClass(), Variant(-1), Variant(1)},
      {TcxWordValueType::StaticClass(), Variant(1), Variant(65535)},
      {TcxBooleanValueType::StaticClass(), Variant(false), Variant(true)},
      {TcxFloatValueType::StaticClass(), Variant(-0.5), Variant(0.25)},
      {TcxCurrencyValueType::StaticClass(), Variant(-922337203685476.0), Variant(1.0)},
      {TcxDateTimeValueType::StaticClass(), Variant::FromDate(-600000), Variant::FromDate(2)},
      {TcxLargeIntValueType::StaticClass(), Variant(std::numeric_limits<long long>::min()), Variant(-1)},
      {TcxFMTBcdValueType::StaticClass(), Variant("-1.5"), Variant("0.25")},
      {TcxFMTBcdValueType::StaticClass(), Variant("99.999"), Variant("100")},
      {TcxSQLTimeStampValueType::StaticClass(), Variant::FromDate(43890.25), Variant::FromDate(43890.2500001)},
      {TcxWideStringValueType::StaticClass(), Variant(u"A"), Variant(u"a")},
      {TcxVariantValueType::StaticClass(), Null(), Variant(1)},
  };
  for (const auto& c : cases) {
    const TcxValueTypeClass type = c.type;
    SCOPED_TRACE(type->TypeCaption());
    TBuffer low(type), high(type), high2(type);
    low.Set(c.low);
    high.Set(c.high);
    // A second buffer with the same value shows that equality comes from the content, since
    // string, decimal and variant cells here are separate storage.
    high2.Set(c.high);
    EXPECT_LT(type->CompareBuffers(low.Data(), high.Data()), 0);
    EXPECT_GT(type->CompareBuffers(high.Data(), low.Data()), 0);
    EXPECT_EQ(type->CompareBuffers(high.Data(), high2.Data()), 0);
  }
  TBuffer tenth(TcxFMTBcdValueType::StaticClass()), tenth2(TcxFMTBcdValueType::StaticClass());
  tenth.Set("0.1");
  // The double nearest to 0.1 is slightly larger than 0.1. It must become the short decimal 0.1,
  // not its full binary expansion, to equal the value made from text.
  tenth2.Set(Variant(0.1));
  EXPECT_EQ(TcxValueTypeClass(TcxFMTBcdValueType::StaticClass())->CompareBuffers(tenth.Data(), tenth2.Data()), 0);
}

TEST(cxValueTypes, DisplayTexts) {
  orv::TLocaleScope locale(orv::TLocaleProfile::EnglishUS);
  TBuffer yes(TcxBooleanValueType::StaticClass()), date(TcxDateTimeValueType::StaticClass()),
      bcd(TcxFMTBcdValueType::StaticClass()), integer(TcxIntegerValueType::StaticClass());
  yes.Set(true);
  date.Set(Variant::FromDate(EncodeDate(2021, 3, 4)));
  // Leading and trailing zeros are dropped on the way in, so the buffer holds the digits 1, 2, 5
  // with one decimal place.
  bcd.Set("-0012.5000");
  integer.Set(-3);
  EXPECT_EQ(TcxValueTypeClass(TcxBooleanValueType::StaticClass())->BufferDisplayText(yes.Data()), "True");
  EXPECT_EQ(TcxValueTypeClass(TcxDateTimeValueType::StaticClass())->BufferDisplayText(date.Data()),
            DateToStr(EncodeDate(2021, 3, 4)));
  EXPECT_EQ(TcxValueTypeClass(TcxFMTBcdValueType::StaticClass())->BufferDisplayText(bcd.Data()), "-12.5");
  EXPECT_EQ(TcxValueTypeClass(TcxIntegerValueType::StaticClass())->BufferDisplayText(integer.Data()), "-3");
  // The decimal layout: precision, sign and places, then digits two per byte.
  const auto* raw = static_cast<const Byte*>(bcd.Data());
  // For -12.5 the precision is 3. The next byte joins the sign bit 0x80 with one decimal place,
  // giving 0x81. The digits 125 are packed from the left as 0x12 and 0x50, with the unused
  // half-byte zero.
  EXPECT_EQ(raw[0], 3);
  EXPECT_EQ(raw[1], 0x81);
  EXPECT_EQ(raw[2], 0x12);
  EXPECT_EQ(raw[3], 0x50);
  orv::TLocaleScope russian(orv::TLocaleProfile::Russian);
  // The buffer was filled under the English locale and has not changed: the separator is chosen
  // when the text is made and is not part of the stored value.
  EXPECT_EQ(TcxValueTypeClass(TcxFMTBcdValueType::StaticClass())->BufferDisplayText(bcd.Data()), "-12,5");
  TBuffer many(TcxFMTBcdValueType::StaticClass());
  // 40 digits before the comma and 24 after it make 64, exactly what the 32 digit bytes hold.
  // Getting the same text back also shows that display does not pass through a double, which keeps
  // about 17 digits.
  const AnsiString digits = "1234567890123456789012345678901234567890," + AnsiString(24, '7');
  many.Set(digits);
  EXPECT_EQ(TcxValueTypeClass(TcxFMTBcdValueType::StaticClass())->BufferDisplayText(many.Data()), digits);
}

TEST(cxValueTypes, StreamForms) {
  // The bytes fix the stored format. Numbers are little-endian, so 258 = 0x0102 is written 02 01.
  // Float takes ten bytes in the stream though its buffer has eight, while DateTime stays a plain
  // double. Strings begin with a 4-byte count of characters, not bytes: one Ω is count 1 and two
  // bytes. Variant and SQLTimeStamp put a type byte first, and Object writes nothing.
  struct Case {
    TClass type;
    Variant value;
    std::vector<Byte> bytes;
  } cases[] = {
      {TcxIntegerValueType::StaticClass(), Variant(-2), {0xFE, 0xFF, 0xFF, 0xFF}},
      {TcxSmallintValueType::StaticClass(), Variant(258), {0x02, 0x01}},
      {TcxWordValueType::StaticClass(), Variant(65534), {0xFE, 0xFF}},
      {TcxBooleanValueType::StaticClass(), Variant(true), {0x01}},
      {TcxFloatValueType::StaticClass(), Variant(1.0), {0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x3F}},
      {TcxCurrencyValueType::StaticClass(), Variant(Currency{1}), {1, 0, 0, 0, 0, 0, 0, 0}},
      {TcxDateTimeValueType::StaticClass(), Variant::FromDate(2.0), {0, 0, 0, 0, 0, 0, 0, 0x40}},
      {TcxLargeIntValueType::StaticClass(), Variant(-1), {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
      {TcxStringValueType::StaticClass(), Variant("ab"), {2, 0, 0, 0, 'a', 'b'}},
      {TcxWideStringValueType::StaticClass(), Variant(u"Ω"), {1, 0, 0, 0, 0xA9, 0x03}},
      {TcxVariantValueType::StaticClass(), Variant(300), {0x03, 0x2C, 0x01}},
      {TcxSQLTimeStampValueType::StaticClass(), Variant::FromDate(2.0), {0x11, 0, 0, 0, 0, 0, 0, 0, 0x40}},
      {TcxObjectValueType::StaticClass(), Variant(0), {}},
  };
  for (const auto& c : cases) {
    const TcxValueTypeClass type = c.type;
    SCOPED_TRACE(type->TypeCaption());
    TBuffer in(type), out(type);
    in.Set(c.value);
    TStreamPtr stream(new TMemoryStream);
    type->StreamOutValue(in.Data(), stream.get());
    EXPECT_EQ(StreamBytes(stream.get()), c.bytes);
    stream->SetPosition(0);
    type->StreamInValue(out.Data(), stream.get());
    // The reader must take exactly what the writer produced, or the next value in a longer stream
    // would start at the wrong byte.
    EXPECT_EQ(stream->GetPosition(), stream->GetSize());
    EXPECT_EQ(type->CompareBuffers(in.Data(), out.Data()), 0);
  }
  // 0.1 comes back as the same double through the wider form.
  TBuffer tenth(TcxFloatValueType::StaticClass()), back(TcxFloatValueType::StaticClass());
  tenth.Set(0.1);
  TStreamPtr stream(new TMemoryStream);
  TcxValueTypeClass(TcxFloatValueType::StaticClass())->StreamOutValue(tenth.Data(), stream.get());
  stream->SetPosition(0);
  TcxValueTypeClass(TcxFloatValueType::StaticClass())->StreamInValue(back.Data(), stream.get());
  EXPECT_EQ(back.Get().AsDouble(), 0.1);
}

TEST(cxValueTypes, StringsFollowTheStreamsUnicodeFlag) {
  const TcxValueTypeClass string = TcxStringValueType::StaticClass();
  TStreamPtr stream(new TMemoryStream);
  // Builds a stream that already carries the Unicode signature: six signature bytes, then ten
  // bytes of filler that the value will partly overwrite. The rewind lets the wrapper find the
  // signature at the start.
  stream->WriteBuffer("DXUFMT", 6);
  stream->WriteBuffer("\0\0\0\0\0\0\0\0\0\0", 10);
  stream->SetPosition(0);
  // Declared after stream and therefore destroyed before it, so the wrapper does not outlive the
  // stream it was given.
  std::unique_ptr<TdxStream, orv::FreeDeleter> unicode(new TdxStream(stream.get()));
  ASSERT_TRUE(unicode->GetIsUnicode());
  TBuffer value(string);
  value.Set("Юг"_a);
  string->StreamOutValue(value.Data(), unicode.get());
  const std::vector<Byte> written = StreamBytes(stream.get());
  // The value lands at offset 6, so creating the wrapper left the position just past the
  // signature. The 8-bit string is written as UTF-16: count 2, then U+042E and U+0433 with the low
  // byte first, eight bytes in all.
  EXPECT_EQ(std::vector<Byte>(written.begin() + 6, written.begin() + 14),
            (std::vector<Byte>{2, 0, 0, 0, 0x2E, 0x04, 0x33, 0x04}));
  unicode->SetPosition(6);
  TBuffer back(string);
  string->StreamInValue(back.Data(), unicode.get());
  EXPECT_EQ(back.Get().AsString(), "Юг"_a);
}

// Adds one to a caller's counter when destroyed, which makes the release of an object visible to a
// test. With a null pointer it counts nothing.
class TTracked : public TObject {
  ORV_CLASS(TTracked, TObject)
 public:
  explicit TTracked(int* freed = nullptr) : FFreed(freed) {}
  ~TTracked() override {
    if (FFreed) ++*FFreed;
  }

 private:
  // Borrowed from the caller; the counter must live longer than the object.
  int* FFreed;
};

TEST(cxValueTypes, ObjectReferencesArePointerSizedAndOwned) {
  const TcxValueTypeClass object = TcxObjectValueType::StaticClass();
  ASSERT_EQ(object->BufferSize(), Integer(sizeof(void*)));
  int freed = 0;
  auto* tracked = new TTracked(&freed);
  {
    // The inner block ends the buffer's life early, so the count can be checked after its release.
    // The test does not delete the object itself, because the buffer owns it once it is stored.
    TBuffer buffer(object);
    // The object travels as a number: its address is widened to 64 bits for the Variant and
    // narrowed back to pointer size when read.
    buffer.Set(Variant(static_cast<long long>(reinterpret_cast<NativeInt>(tracked))));
    const Variant v = buffer.Get();
    EXPECT_EQ(v.GetType(), varInt64);
    EXPECT_EQ(reinterpret_cast<TTracked*>(static_cast<NativeInt>(v.AsInt64())), tracked);
    // Reading gives out the address without ownership, so the object is still alive here. After
    // the block it has been freed exactly once.
    EXPECT_EQ(freed, 0);
  }
  EXPECT_EQ(freed, 1);
}

}  // namespace
