// Field definitions, field kinds, native buffer formats, conversions and texts.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "platform/dataset/DataSet.h"
#include "platform/dataset/tests/ArrayDataSet.h"
#include "platform/dataset/tests/TestLinks.h"
#include "platform/runtime/AnsiString.h"
#include "platform/runtime/Locale.h"

using orvtest::Owner;
using orvtest::TArrayDataSet;

namespace {

// One record with a field of each kind, opened and put into edit state.
struct AllKinds {
  // The owner has to stay declared before the dataset: members are initialised in declaration
  // order, and the dataset's initialiser already uses Root.
  Owner o;
  TArrayDataSet* ds = new TArrayDataSet(o.Root);
  AllKinds() {
    TFieldDefs& defs = ds->GetFieldDefs();
    // Size 8 counts characters without the terminator; the tests for the 9-byte buffer and for
    // cutting long text depend on it.
    defs.Add("S", ftString, 8);
    defs.Add("SI", ftSmallint);
    defs.Add("I", ftInteger);
    defs.Add("W", ftWord);
    defs.Add("B", ftBoolean);
    defs.Add("F", ftFloat);
    defs.Add("C", ftCurrency);
    defs.Add("D", ftDate);
    defs.Add("T", ftTime);
    defs.Add("DT", ftDateTime);
    defs.Add("A", ftAutoInc);
    defs.Add("L", ftLargeint);
    defs.Add("M", ftMemo);
    defs.Add("BL", ftBlob);
    defs.Add("BCD", ftBCD, 2);
    // The row holds no values, so each test writes the fields it wants to read.
    ds->AddRow({});
    ds->Open();
    // The record stays in edit state, so tests can write to fields without calling Edit
    // themselves.
    ds->Edit();
  }
  TField* F(const char* name) { return ds->FieldByName(name); }
};

template <class T>
T Native(TField* field) {
  // The size check ties T to the field's native format, as GetData copies raw bytes into it. The
  // value starts at zero, so a field without data yields zero after the failure is recorded.
  T value{};
  EXPECT_EQ(field->GetDataSize(), static_cast<Integer>(sizeof(T))) << field->GetFieldName();
  EXPECT_TRUE(field->GetData(&value)) << field->GetFieldName();
  return value;
}

}  // namespace

// Pins the numeric values of the field types at compile time. A new type inserted in the middle of
// the list would shift the ones after it and stop the build here.
static_assert(ftUnknown == 0 && ftString == 1 && ftAutoInc == 14 && ftBlob == 15 &&
              ftTypedBinary == 21 && ftCursor == 22 && ftFMTBcd == 37);

TEST(FieldDefs, AddFindAttributesAndUpdate) {
  Owner o;
  auto* ds = new TArrayDataSet(o.Root);
  TFieldDefs& defs = ds->GetFieldDefs();
  // The last argument makes the field required. Numbers are given in the order of adding, counting
  // from 1, while IndexOf counts from 0: "Name" has number 2 and index 1.
  TFieldDef* id = defs.Add("ID", ftAutoInc, 0, true);
  TFieldDef* name = defs.Add("Name", ftString, 30);
  name->SetPrecision(4);
  name->SetAttributes(faReadonly | faFixed);
  EXPECT_EQ(id->GetFieldNo(), 1);
  EXPECT_EQ(name->GetFieldNo(), 2);
  EXPECT_TRUE(id->GetRequired());
  EXPECT_EQ(defs.IndexOf("NAME"), 1);
  EXPECT_EQ(defs.Find("name"), name);
  // FindDef answers a missing name with null, Find throws.
  EXPECT_EQ(defs.FindDef("none"), nullptr);
  EXPECT_EQ(name->GetPrecision(), 4);
  EXPECT_EQ(name->GetAttributes(), faReadonly | faFixed);
  EXPECT_THROW(defs.Find("none"), EDatabaseError);
  EXPECT_THROW(defs.Add("id", ftInteger), EDatabaseError);  // duplicate, whatever the case
  EXPECT_THROW(defs.Add("", ftInteger), EDatabaseError);

  // Update asks the dataset once, until something changes again.
  EXPECT_FALSE(defs.GetUpdated());
  defs.Update();
  defs.Update();
  EXPECT_EQ(ds->InitFieldDefsCalls, 1);
  // A change to a single definition is enough to make the whole list out of date, so the next
  // Update calls the dataset a second time.
  name->SetSize(31);
  defs.Update();
  EXPECT_EQ(ds->InitFieldDefsCalls, 2);

  // The copy must carry over properties set after Add, such as the new size 31 and the attributes,
  // not just names and types.
  auto* copy = new TArrayDataSet(o.Root);
  copy->GetFieldDefs().Assign(defs);
  ASSERT_EQ(copy->GetFieldDefs().GetCount(), 2);
  EXPECT_EQ(copy->GetFieldDefs()[1]->GetSize(), 31);
  EXPECT_EQ(copy->GetFieldDefs()[1]->GetAttributes(), faReadonly | faFixed);
  defs.Delete(0);
  EXPECT_EQ(defs.GetCount(), 1);
}

TEST(Fields, DefaultFieldsFollowTheDefinitions) {
  AllKinds k;
  struct Case {
    const char* name;
    const char* className;
    TFieldType type;
  };
  const Case cases[] = {
      {"S", "TStringField", ftString},     {"SI", "TSmallintField", ftSmallint},
      {"I", "TIntegerField", ftInteger},   {"W", "TWordField", ftWord},
      {"B", "TBooleanField", ftBoolean},   {"F", "TFloatField", ftFloat},
      {"C", "TCurrencyField", ftCurrency}, {"D", "TDateField", ftDate},
      {"T", "TTimeField", ftTime},         {"DT", "TDateTimeField", ftDateTime},
      {"A", "TAutoIncField", ftAutoInc},   {"L", "TLargeintField", ftLargeint},
      {"M", "TMemoField", ftMemo},         {"BL", "TBlobField", ftBlob},
      {"BCD", "TBCDField", ftBCD},
  };
  // Each definition type must lead to its own field class, and the field must report that same
  // type back. Default fields are owned by the dataset, whereas the persistent ones in other tests
  // belong to the root component.
  for (const Case& c : cases) {
    TField* f = k.F(c.name);
    EXPECT_EQ(f->ClassName(), c.className);
    EXPECT_EQ(f->GetDataType(), c.type) << c.name;
    EXPECT_EQ(f->GetFieldKind(), fkData);
    EXPECT_EQ(f->GetOwner(), k.ds);
  }
  EXPECT_EQ(k.F("S")->GetSize(), 8);
  EXPECT_EQ(k.F("S")->GetAlignment(), taLeftJustify);
  EXPECT_EQ(k.F("I")->GetAlignment(), taRightJustify);
  // The index counts from 0, so the third definition has index 2.
  EXPECT_EQ(k.F("I")->GetIndex(), 2);
}

// The native formats that GetFieldData and SetFieldData exchange.
TEST(Fields, NativeBufferFormats) {
  AllKinds k;
  k.F("S")->SetAsString("Омск"_a);
  // Room for the 8 characters of the field and the terminating zero. "Омск" takes four bytes in
  // the 8-bit encoding, but GetDataSize reports the full 9 whatever the content.
  char text[9] = {};
  ASSERT_TRUE(k.F("S")->GetData(text));
  EXPECT_EQ(std::string(text), "Омск"_a);
  EXPECT_EQ(k.F("S")->GetDataSize(), 9);  // zero-terminated 8-bit text

  k.F("SI")->SetAsInteger(-300);
  EXPECT_EQ(Native<SmallInt>(k.F("SI")), -300);
  // Neither 16 bits here nor 32 bits for the large integer below would hold the value, so a field
  // that stored too few bytes would fail. 65535 is the top of the unsigned 16-bit range.
  k.F("I")->SetAsInteger(-70000);
  EXPECT_EQ(Native<Integer>(k.F("I")), -70000);
  k.F("W")->SetAsInteger(65535);
  EXPECT_EQ(Native<Word>(k.F("W")), 65535);
  k.F("L")->SetAsLargeInt(Int64{1} << 40);
  EXPECT_EQ(Native<Int64>(k.F("L")), Int64{1} << 40);
  k.F("B")->SetAsBoolean(true);
  // Booleans travel as a 16-bit word in which true is any nonzero value, so the test does not
  // demand 1.
  EXPECT_NE(Native<Word>(k.F("B")), 0);
  k.F("B")->SetAsBoolean(false);
  EXPECT_EQ(Native<Word>(k.F("B")), 0);
  k.F("F")->SetAsFloat(2.5);
  EXPECT_EQ(Native<double>(k.F("F")), 2.5);

  // One value with both a date and a time goes into three fields: the date field drops the time,
  // the time field drops the date and the last keeps both. The time part is 13:45:10.250, or
  // 49,510,250 milliseconds since midnight.
  const TDateTime when = EncodeDate(2024, 3, 1) + EncodeTime(13, 45, 10, 250);
  const TTimeStamp stamp = DateTimeToTimeStamp(when);
  k.F("D")->SetAsDateTime(when);
  EXPECT_EQ(Native<Integer>(k.F("D")), stamp.Date);  // day number of the time stamp
  EXPECT_EQ(k.F("D")->GetAsDateTime(), EncodeDate(2024, 3, 1));
  k.F("T")->SetAsDateTime(when);
  EXPECT_EQ(Native<Integer>(k.F("T")), stamp.Time);  // milliseconds since midnight
  // The unit is days, so 1e-9 is less than a tenth of a millisecond: rounding noise passes, a lost
  // millisecond does not.
  EXPECT_NEAR(k.F("T")->GetAsDateTime(), EncodeTime(13, 45, 10, 250), 1e-9);
  k.F("DT")->SetAsDateTime(when);
  EXPECT_EQ(Native<double>(k.F("DT")), TimeStampToMSecs(stamp));  // milliseconds of the stamp
  EXPECT_NEAR(k.F("DT")->GetAsDateTime(), when, 1e-9);

  // Null is the absence of data, whatever the type.
  k.F("I")->Clear();
  EXPECT_TRUE(k.F("I")->GetIsNull());
  // Without a buffer GetData copies nothing and only tells whether there is a value.
  EXPECT_FALSE(k.F("I")->GetData(nullptr));
}

TEST(Fields, ConversionsBetweenKinds) {
  AllKinds k;
  k.F("I")->SetAsString("42");
  EXPECT_EQ(k.F("I")->GetAsInteger(), 42);
  EXPECT_EQ(k.F("I")->GetAsFloat(), 42.0);
  EXPECT_EQ(k.F("I")->GetAsString(), "42");
  EXPECT_EQ(k.F("I")->GetValue().AsInteger(), 42);
  // A fractional value is rounded, not cut: 7.6 becomes 8.
  k.F("I")->SetValue(Variant(7.6));
  EXPECT_EQ(k.F("I")->GetAsInteger(), 8);
  // Assigning Null clears the field. Read as a variant it stays Null, while read as text it is an
  // empty string.
  k.F("I")->SetValue(Null());
  EXPECT_TRUE(k.F("I")->GetIsNull());
  EXPECT_TRUE(VarIsNull(k.F("I")->GetValue()));
  EXPECT_EQ(k.F("I")->GetAsString(), "");

  k.F("S")->SetAsInteger(12);
  EXPECT_EQ(k.F("S")->GetAsInteger(), 12);
  k.F("S")->SetAsString("much too long");
  // The first 8 characters are kept without an error.
  EXPECT_EQ(k.F("S")->GetAsString(), "much too");  // cut to Size

  // The first letter is enough, and case does not matter; the text read back is the full "True".
  k.F("B")->SetAsString("t");
  EXPECT_TRUE(k.F("B")->GetAsBoolean());
  EXPECT_EQ(k.F("B")->GetAsString(), "True");
  k.F("B")->SetAsString("FALSE");
  EXPECT_FALSE(k.F("B")->GetAsBoolean());
  k.F("B")->SetValue(true);
  EXPECT_TRUE(k.F("B")->GetValue().AsBoolean());

  k.F("F")->SetValue(Variant(3));
  EXPECT_EQ(k.F("F")->GetAsFloat(), 3.0);
  k.F("BCD")->SetAsFloat(12.5);
  EXPECT_EQ(k.F("BCD")->GetAsFloat(), 12.5);
  EXPECT_EQ(k.F("BCD")->GetDataSize(), 34);

  k.F("DT")->SetValue(VarFromDateTime(EncodeDate(2000, 1, 2)));
  EXPECT_EQ(k.F("DT")->GetAsDateTime(), EncodeDate(2000, 1, 2));
  // The variant keeps its date type, so it is not mistaken for a plain number.
  EXPECT_EQ(VarType(k.F("DT")->GetValue()), varDate);

  k.F("M")->SetAsString("memo text");
  EXPECT_EQ(k.F("M")->GetValue().AsString(), "memo text");
}

// Text that cannot be converted and numbers outside the type's range give different messages, but
// both name the field. For 40000 the text is a valid integer and fails only against the small
// integer's upper limit of 32767.
TEST(Fields, BadValuesAndRangesAreRefusedWithTheFieldsName) {
  AllKinds k;
  struct Case {
    const char* field;
    const char* text;
    const char* message;
  };
  const Case cases[] = {
      {"I", "abc", "'abc' is not a valid integer value for field 'I'"},
      {"F", "1,2,3", "'1,2,3' is not a valid floating point value for field 'F'"},
      {"B", "maybe", "'maybe' is not a valid boolean value for field 'B'"},
      {"D", "32.13.2020", "'32.13.2020' is not a valid date and time for field 'D'"},
      {"SI", "40000", "40000 is not a valid value for field 'SI'. The allowed range is -32768 to 32767"},
      {"W", "-1", "-1 is not a valid value for field 'W'. The allowed range is 0 to 65535"},
  };
  for (const Case& c : cases) {
    try {
      k.F(c.field)->SetAsString(c.text);
      // Records the failure but goes on, so one wrongly accepted value does not hide the remaining
      // cases.
      ADD_FAILURE() << c.field;
    } catch (const EDatabaseError& e) {
      EXPECT_EQ(e.GetMessage(), c.message);
    }
  }
  auto* i = static_cast<TIntegerField*>(k.F("I"));
  // A field's own limits narrow the range of its type and are inclusive: 10 is accepted, 11 is
  // refused.
  i->SetMinValue(1);
  i->SetMaxValue(10);
  EXPECT_THROW(i->SetAsInteger(11), EDatabaseError);
  i->SetAsInteger(10);
  // Text fields do allow access as a date, so the failure comes from the conversion and has its
  // exception type. A blob has no integer access at all and raises a database error.
  EXPECT_THROW(k.F("S")->GetAsDateTime(), EConvertError);
  EXPECT_THROW(k.F("BL")->GetAsInteger(), EDatabaseError);  // no such access for blobs
}

TEST(Fields, DisplayAndEditTextsWithFormatsAndHandlers) {
  AllKinds k;
  // Fixes the separators and date format for this scope, so the expected texts do not depend on
  // the machine's settings.
  orv::TLocaleScope locale(orv::TLocaleProfile::EnglishUS);
  auto* f = static_cast<TFloatField*>(k.F("F"));
  f->SetAsFloat(1234.5);
  EXPECT_EQ(f->GetDisplayText(), "1234.5");
  f->SetDisplayFormat("0.00");
  EXPECT_EQ(f->GetDisplayText(), "1234.50");
  // With no edit format set, the display format serves for editing too; once SetEditFormat is
  // called the two differ.
  EXPECT_EQ(f->GetEditText(), "1234.50");
  f->SetEditFormat("0.0");
  EXPECT_EQ(f->GetEditText(), "1234.5");
  // The display format is emptied first so that the currency setting decides the text.
  f->SetDisplayFormat("");
  f->SetCurrency(true);
  EXPECT_EQ(f->GetDisplayText(), FloatToStrF(1234.5, ffCurrency, 15, FormatSettings.CurrencyDecimals));

  auto* d = static_cast<TDateTimeField*>(k.F("D"));
  d->SetAsDateTime(EncodeDate(2024, 3, 1));
  EXPECT_EQ(d->GetDisplayText(), DateToStr(EncodeDate(2024, 3, 1)));
  d->SetDisplayFormat("yyyy-mm-dd");
  EXPECT_EQ(d->GetDisplayText(), "2024-03-01");
  // Unlike the float field, the date field does not use its display format for editing and keeps
  // the locale's short date.
  EXPECT_EQ(d->GetEditText(), DateToStr(EncodeDate(2024, 3, 1)));
  d->Clear();
  EXPECT_EQ(d->GetDisplayText(), "");

  auto* b = static_cast<TBooleanField*>(k.F("B"));
  // The pair gives the text for true, then the one for false. The lower-case first letter "н" is
  // enough to select the second.
  b->SetDisplayValues("Да;Нет"_a);
  b->SetAsString("н"_a);
  EXPECT_EQ(b->GetDisplayText(), "Нет"_a);

  struct Handlers {
    void Get(TField* sender, AnsiString& text, bool displayText) {
      // One handler serves both texts and tells them apart by the flag, hence the different
      // brackets.
      text = (displayText ? "<" : "[") + sender->GetAsString() + (displayText ? ">" : "]");
    }
    void Set(TField* sender, const AnsiString& text) { sender->SetAsString(text + "!"); }
  } h;
  TField* s = k.F("S");
  s->SetOnGetText(TFieldGetTextEvent(&h, &Handlers::Get));
  s->SetOnSetText(TFieldSetTextEvent(&h, &Handlers::Set));
  // SetText goes through the handler, which stores "ab!" itself; both texts then show that stored
  // value.
  s->SetText("ab");
  EXPECT_EQ(s->GetAsString(), "ab!");
  EXPECT_EQ(s->GetDisplayText(), "<ab!>");
  EXPECT_EQ(s->GetEditText(), "[ab!]");
}

// A large integer field's display and edit formats show its own digits: beyond 2^53 the value taken
// as a double would show a neighbouring number, which editing the text would then store.
TEST(Fields, ALargeIntegerFormattedKeepsEveryDigit) {
  AllKinds k;
  orv::TLocaleScope locale(orv::TLocaleProfile::EnglishUS);
  auto* l = static_cast<TLargeintField*>(k.F("L"));
  // This is 2^53 + 1. As a double it would become 9007199254740992, so the last digit shows
  // whether the formatting went through one.
  l->SetAsLargeInt(9007199254740993LL);
  l->SetDisplayFormat("#,##0 'pcs'");
  l->SetEditFormat("0");
  EXPECT_EQ(l->GetDisplayText(), "9,007,199,254,740,993 pcs");
  EXPECT_EQ(l->GetEditText(), "9007199254740993");
  // The lowest value has no positive counterpart in 64 signed bits, as its magnitude is one above
  // the maximum. The second format section still has to show every digit, in brackets and without
  // a minus sign.
  l->SetAsLargeInt(std::numeric_limits<Int64>::min());
  l->SetDisplayFormat("0;(0)");
  EXPECT_EQ(l->GetDisplayText(), "(9223372036854775808)");
}

TEST(Fields, ReadOnlyFieldsAndValidation) {
  AllKinds k;
  TField* s = k.F("S");
  s->SetReadOnly(true);
  EXPECT_FALSE(s->GetCanModify());
  // The dataset is in edit state, so the refusal comes from the field's own flag.
  EXPECT_THROW(s->SetAsString("x"), EDatabaseError);
  s->SetReadOnly(false);
  EXPECT_TRUE(s->GetCanModify());

  struct Validator {
    AnsiString seen;
    void Check(TField* sender) {
      // During validation the field reads as the new value, not the stored one. Throwing here
      // stops the write, so "good" is still there after "bad" is refused.
      seen = sender->GetAsString();  // the value being stored
      if (seen == "bad") throw EDatabaseError("rejected");
    }
  } v;
  s->SetOnValidate(TFieldNotifyEvent(&v, &Validator::Check));
  s->SetAsString("good");
  EXPECT_EQ(v.seen, "good");
  EXPECT_THROW(s->SetAsString("bad"), EDatabaseError);
  EXPECT_EQ(s->GetAsString(), "good");

  struct Changes {
    int count = 0;
    void Changed(TField*) { ++count; }
  } c;
  s->SetOnChange(TFieldNotifyEvent(&c, &Changes::Changed));
  s->SetAsString("other");
  // The handler was attached after the earlier writes, so just the one successful write is
  // counted.
  EXPECT_EQ(c.count, 1);
}

TEST(Fields, FieldsBelongToOneDataSetAndCannotMoveWhileItIsOpen) {
  Owner o;
  auto* ds = new TArrayDataSet(o.Root);
  ds->GetFieldDefs().Add("ID", ftInteger);
  auto* a = new TIntegerField(o.Root);
  a->SetFieldName("ID");
  a->SetDataSet(ds);
  auto* b = new TIntegerField(o.Root);
  // Names are compared without regard to case, so "id" clashes with the "ID" already in the
  // dataset.
  b->SetFieldName("id");
  EXPECT_THROW(b->SetDataSet(ds), EDatabaseError);  // duplicate name
  ds->AddRow({5});
  ds->Open();
  EXPECT_EQ(a->GetAsInteger(), 5);
  // While the dataset is open the field is bound to its record buffers, so it can neither leave
  // nor take another name.
  EXPECT_THROW(a->SetDataSet(nullptr), EDatabaseError);
  EXPECT_THROW(a->SetFieldName("X"), EDatabaseError);
  // Freeing a field closes its dataset first.
  a->Free();
  EXPECT_FALSE(ds->GetActive());
  EXPECT_EQ(ds->GetFieldCount(), 0);
  // A persistent field of the wrong type does not bind.
  auto* wrong = new TStringField(o.Root);
  wrong->SetFieldName("ID");
  wrong->SetDataSet(ds);
  // The definition says integer, so a string field under the same name makes Open fail, and the
  // dataset ends up closed.
  EXPECT_THROW(ds->Open(), EDatabaseError);
  EXPECT_FALSE(ds->GetActive());
}
