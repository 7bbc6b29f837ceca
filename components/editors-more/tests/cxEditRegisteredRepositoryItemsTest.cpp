// The default-editor registries: sorted registrations answered by the newest version, removal
// of destroyed items, and the default editors chosen per value type and per dataset field.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "components/data/cxFormats.h"
#include "components/editors-more/cxEditDBRegisteredRepositoryItems.h"
#include "components/editors-more/cxEditDataRegisteredRepositoryItems.h"
#include "components/editors-more/cxDBEditRepository.h"
#include "components/editors-more/cxEditRepositoryItems.h"
#include "components/editors-more/tests/EditorsMoreFixture.h"
#include "memdata/RxMemDS.h"
#include "platform/forms/Filer.h"
#include "platform/dataset/Fields.h"

namespace {

template <class T>
using RegistryOwnedPtr = std::unique_ptr<T, orv::FreeDeleter>;

// A field's text handler, as an application would give one.
class TFieldTextSource : public TObject {
 public:
  void GetText(TField*, AnsiString& text, bool) { text = "amount"; }
};

}  // namespace

TEST(cxEditRegistry, NewestVersionAnswersAndTheFirstRegistrationWins) {
  RegistryOwnedPtr<TcxEditRepository> repository(new TcxEditRepository(nullptr));
  RegistryOwnedPtr<TcxEditRegisteredRepositoryItems> registry(new TcxEditRegisteredRepositoryItems);
  EXPECT_EQ(registry->ItemForDataType(5), nullptr);
  EXPECT_EQ(registry->DefaultRepositoryItem(), nullptr);
  TcxEditRepositoryItem* v1 = repository->CreateItem(TcxEditRepositoryTextItem::StaticClass());
  TcxEditRepositoryItem* v3 = repository->CreateItem(TcxEditRepositoryTextItem::StaticClass());
  TcxEditRepositoryItem* v2 = repository->CreateItem(TcxEditRepositoryTextItem::StaticClass());
  TcxEditRepositoryItem* other = repository->CreateItem(TcxEditRepositoryTextItem::StaticClass());
  registry->RegisterForDataType(5, 1, v1);
  registry->RegisterForDataType(5, 3, v3);
  registry->RegisterForDataType(5, 2, v2);
  registry->RegisterForDataType(2, 1, other);
  ASSERT_EQ(registry->EntryCount(), 4);
  EXPECT_EQ(registry->GetEntry(0).DataTypeKey, 2);
  EXPECT_EQ(registry->GetEntry(1).Version, 1);
  EXPECT_EQ(registry->GetEntry(2).Version, 2);
  EXPECT_EQ(registry->GetEntry(3).Version, 3);
  EXPECT_EQ(registry->ItemForDataType(5), v3);
  registry->RegisterForDataType(5, 3, other);
  EXPECT_EQ(registry->ItemForDataType(5), v3) << "a present (key, version) pair keeps its item";
  registry->UnregisterForDataType(7, 1);
  EXPECT_EQ(registry->EntryCount(), 4);
  registry->RegisterDefault(-1, other);
  EXPECT_EQ(registry->ItemForDataType(9), other);
  // A destroyed item leaves every array it was registered in.
  other->Free();
  EXPECT_EQ(registry->EntryCount(), 3);
  EXPECT_EQ(registry->DefaultEntryCount(), 0);
  EXPECT_EQ(registry->ItemForDataType(2), nullptr);
  v3->Free();
  EXPECT_EQ(registry->ItemForDataType(5), v2);
}

// One item registered in several places: unregistering one of them leaves the registry
// listening, so destroying the item still removes the others and none hands out a freed item.
TEST(cxEditRegistry, AnItemUnregisteredInOnePlaceStillLeavesTheOthersWhenDestroyed) {
  RegistryOwnedPtr<TcxEditRepository> repository(new TcxEditRepository(nullptr));
  RegistryOwnedPtr<TcxEditDBRegisteredRepositoryItems> registry(new TcxEditDBRegisteredRepositoryItems);
  TcxEditRepositoryItem* shared = repository->CreateItem(TcxEditRepositoryTextItem::StaticClass());
  registry->RegisterForDataType(1, -1, shared);
  registry->RegisterForDataType(2, -1, shared);
  registry->RegisterLookupItem(-1, shared);
  registry->UnregisterForDataType(1, -1);
  ASSERT_EQ(registry->ItemForDataType(2), shared);
  shared->Free();
  EXPECT_EQ(registry->EntryCount(), 0);
  EXPECT_EQ(registry->LookupEntryCount(), 0);
  EXPECT_EQ(registry->ItemForDataType(2), nullptr);
  EXPECT_EQ(registry->LookupItem(), nullptr);
}

TEST(cxEditRegistry, DefaultEditorPerValueType) {
  TcxEditDataRegisteredRepositoryItems* registry = ValueTypeEditorRegistry();
  TcxEditRepositoryItem* boolean = registry->ItemForValueType(TcxBooleanValueType::StaticClass());
  ASSERT_NE(boolean, nullptr);
  EXPECT_TRUE(boolean->GetProperties()->InheritsFrom(TcxCheckBoxProperties::StaticClass()));
  TcxEditRepositoryItem* text = registry->ItemForValueType(TcxStringValueType::StaticClass());
  ASSERT_NE(text, nullptr);
  EXPECT_TRUE(text->GetProperties()->InheritsFrom(TcxTextEditProperties::StaticClass()));
  EXPECT_EQ(registry->ItemForValueType(TcxIntegerValueType::StaticClass()), text);
}

// Hears when a registry's item goes at exit, and checks there that the format controller its
// text properties listen to is still the live one, with those listeners: freed before the
// items, the controller would be made anew (and freed twice) in what is already gone.
class TRegistryItemExitWatch : public TObject, public IcxEditRepositoryItemListener {
 public:
  explicit TRegistryItemExitWatch(TcxFormatController* controller) : FController(controller) {}
  void ItemRemoved(TcxEditRepositoryItem*) override {
    TcxFormatController* controller = GetFormatController();
    if (controller != FController || controller->GetListenerCount() == 0) {
      std::fputs("the format controller went before the items that listen to it\n", stderr);
      std::_Exit(3);
    }
  }
  void PropertiesChanged(TcxEditRepositoryItem*) override {}

 private:
  TcxFormatController* FController;
};

// A program whose first editor settings come through the registries (a lookup grid made first,
// for one) frees the registries' items at exit while the format controller still lives, and
// ends cleanly. The program is a fresh copy of this test binary, so the registries come first.
TEST(cxEditRegistry, AProgramThatAsksTheRegistriesFirstEndsCleanly) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        TcxEditRepositoryItem* text = ValueTypeEditorRegistry()->ItemForValueType(TcxStringValueType::StaticClass());
        text->GetProperties();  // the first editor settings the program makes
        FieldTypeEditorRegistry()->ItemForField(nullptr)->GetProperties();
        // The watch stays to the end: the items tell it as they go.
        text->AddListener(new TRegistryItemExitWatch(GetFormatController()));
        std::exit(0);
      },
      testing::ExitedWithCode(0), "");
}

TEST(cxEditRegistry, DefaultEditorPerFieldType) {
  RegistryOwnedPtr<TComponent> root(new TComponent(nullptr));
  auto* data = new TRxMemoryData(root.get());
  data->GetFieldDefs().Add("FLAG", ftBoolean);
  data->GetFieldDefs().Add("LON", ftFloat);
  data->GetFieldDefs().Add("CITY", ftString, 40);
  data->Open();
  TcxEditDBRegisteredRepositoryItems* registry = FieldTypeEditorRegistry();
  TcxEditRepositoryItem* fallback = registry->ItemForField(nullptr);
  ASSERT_NE(fallback, nullptr);
  EXPECT_TRUE(fallback->GetProperties()->InheritsFrom(TcxMaskEditProperties::StaticClass()))
      << "dataset fields without an editor of their own take the masked text editor";
  TcxEditRepositoryItem* flag = registry->ItemForField(data->FieldByName("FLAG"));
  ASSERT_NE(flag, nullptr);
  EXPECT_TRUE(flag->GetProperties()->InheritsFrom(TcxCheckBoxProperties::StaticClass()));
  EXPECT_EQ(registry->ItemForField(data->FieldByName("CITY")), fallback);
  auto* lon = static_cast<TFloatField*>(data->FieldByName("LON"));
  EXPECT_EQ(registry->ItemForField(lon), fallback);
  lon->SetCurrency(true);
  EXPECT_TRUE(IsCurrencyField(lon));
  EXPECT_EQ(registry->ItemForField(lon), registry->CurrencyItem());
  // The editor follows the field's currency flag alone: a display format or a text handler,
  // which change how the data controller keeps the field's texts, leave it the currency editor.
  lon->SetDisplayFormat("0.00");
  EXPECT_EQ(registry->ItemForField(lon), registry->CurrencyItem()) << "with a display format";
  lon->SetDisplayFormat("");
  TFieldTextSource texts;
  lon->SetOnGetText(TFieldGetTextEvent(&texts, &TFieldTextSource::GetText));
  EXPECT_EQ(registry->ItemForField(lon), registry->CurrencyItem()) << "with an OnGetText handler";
  lon->SetCurrency(false);
  EXPECT_EQ(registry->ItemForField(lon), fallback);
}

TEST(cxEditRegistry, DefaultEditorKindPerFieldDataType) {
  TcxEditDBRegisteredRepositoryItems* registry = FieldTypeEditorRegistry();
  struct Case {
    TFieldType type;
    TClass properties;
  } cases[] = {
      {ftString, TcxMaskEditProperties::StaticClass()},
      {ftInteger, TcxMaskEditProperties::StaticClass()},
      {ftBoolean, TcxCheckBoxProperties::StaticClass()},
      {ftDate, TcxDateEditProperties::StaticClass()},
      {ftDateTime, TcxDateEditProperties::StaticClass()},
      {ftTimeStamp, TcxDateEditProperties::StaticClass()},
      {ftTime, TcxTimeEditProperties::StaticClass()},
      {ftMemo, TcxMemoProperties::StaticClass()},
      {ftOraClob, TcxMemoProperties::StaticClass()},
      {ftFmtMemo, TcxBlobEditProperties::StaticClass()},
      {ftBlob, TcxBlobEditProperties::StaticClass()},
      {ftBytes, TcxBlobEditProperties::StaticClass()},
      {ftVarBytes, TcxBlobEditProperties::StaticClass()},
      {ftParadoxOle, TcxBlobEditProperties::StaticClass()},
      {ftDBaseOle, TcxBlobEditProperties::StaticClass()},
      {ftTypedBinary, TcxBlobEditProperties::StaticClass()},
      {ftGraphic, TcxImageProperties::StaticClass()},
      {ftGuid, TcxMaskEditProperties::StaticClass()},
  };
  for (const Case& c : cases) {
    TcxEditRepositoryItem* item = registry->ItemForFieldType(c.type);
    ASSERT_NE(item, nullptr) << int(c.type);
    EXPECT_EQ(item->GetProperties()->ClassType(), c.properties) << int(c.type);
  }
  // Lookup fields of any data type get the lookup combo box, as a plain list.
  TcxEditRepositoryItem* lookup = registry->LookupItem();
  ASSERT_NE(lookup, nullptr);
  auto* p = dynamic_cast<TcxLookupComboBoxProperties*>(lookup->GetProperties());
  ASSERT_NE(p, nullptr);
  EXPECT_FALSE(p->GetListOptions()->GetShowHeader());
  EXPECT_EQ(p->GetListOptions()->GetGridLines(), TcxLookupGridLines::glNone);
  EXPECT_EQ(p->GetDropDownListStyle(), lsEditFixedList);
  RegistryOwnedPtr<TComponent> root(new TComponent(nullptr));
  auto* data = new TRxMemoryData(root.get());
  data->GetFieldDefs().Add("PICTURE", ftGraphic);
  data->GetFieldDefs().Add("NOTES", ftMemo);
  data->Open();
  EXPECT_TRUE(registry->ItemForField(data->FieldByName("PICTURE"))->GetProperties()->InheritsFrom(
      TcxImageProperties::StaticClass()));
  EXPECT_TRUE(registry->ItemForField(data->FieldByName("NOTES"))->GetProperties()->InheritsFrom(
      TcxMemoProperties::StaticClass()));
}

// A new item is named after its repository and its kind: the class name after the common
// repository-item prefix.
TEST(cxEditRepositoryNaming, AnItemTakesItsRepositorysNameAndItsKind) {
  RegistryOwnedPtr<TcxEditRepository> repository(new TcxEditRepository(nullptr));
  repository->SetName("Repository1");
  AnsiString name;
  repository->CreateItem(TcxEditRepositoryTextItem::StaticClass())->GetDefaultItemName(name);
  EXPECT_EQ(name, "Repository1TextItem");
  repository->CreateItem(TcxEditRepositorySpinItem::StaticClass())->GetDefaultItemName(name);
  EXPECT_EQ(name, "Repository1SpinItem");
}

// The field-type registry's start-up fills the global repository in a fixed order: the default,
// currency and lookup items, then one item per field type in the order of the types.
TEST(cxEditRegistry, FieldTypeItemsAreMadeInTheOrderOfTheFieldTypes) {
  TcxEditRepository* repository = GetGlobalEditRepository();
  const Integer before = repository->GetCount();
  RegistryOwnedPtr<TcxEditDBRegisteredRepositoryItems> registry(new TcxEditDBRegisteredRepositoryItems);
  RegisterDefaultFieldTypeEditors(registry.get());
  const TClass expected[] = {
      TcxEditRepositoryMaskItem::StaticClass(),     TcxEditRepositoryCurrencyItem::StaticClass(),
      TcxEditRepositoryLookupComboBoxItem::StaticClass(),
      TcxEditRepositoryCheckBoxItem::StaticClass(),  // ftBoolean
      TcxEditRepositoryDateItem::StaticClass(),      // ftDate
      TcxEditRepositoryTimeItem::StaticClass(),      // ftTime
      TcxEditRepositoryDateItem::StaticClass(),      // ftDateTime
      TcxEditRepositoryBlobItem::StaticClass(),      // ftBytes
      TcxEditRepositoryBlobItem::StaticClass(),      // ftVarBytes
      TcxEditRepositoryBlobItem::StaticClass(),      // ftBlob
      TcxEditRepositoryMemoItem::StaticClass(),      // ftMemo
      TcxEditRepositoryImageItem::StaticClass(),     // ftGraphic
      TcxEditRepositoryBlobItem::StaticClass(),      // ftFmtMemo
      TcxEditRepositoryBlobItem::StaticClass(),      // ftParadoxOle
      TcxEditRepositoryBlobItem::StaticClass(),      // ftDBaseOle
      TcxEditRepositoryBlobItem::StaticClass(),      // ftTypedBinary
      TcxEditRepositoryMemoItem::StaticClass(),      // ftOraClob
      TcxEditRepositoryDateItem::StaticClass(),      // ftTimeStamp
  };
  ASSERT_EQ(repository->GetCount() - before, Integer(std::size(expected)));
  for (Integer i = 0; i < Integer(std::size(expected)); ++i)
    EXPECT_EQ(repository->GetItem(before + i)->ClassType(), expected[i]) << "item " << i;
  EXPECT_EQ(registry->ItemForFieldType(ftTime), repository->GetItem(before + 5));
}

namespace {

class RepositoryFormTest : public edmore_test::FormTest {};

// A combo box repository item whose glyph is read from a form description gives its editors
// the glyph in place of the drop-down arrow.
TEST_F(RepositoryFormTest, AComboItemsGlyphReadFromAFormDescriptionReplacesTheArrow) {
  auto* repository = new TcxEditRepository(Form.get());
  repository->SetName("Repository1");
  auto* item = static_cast<TcxEditRepositoryComboBoxItem*>(
      repository->CreateItemEx(TcxEditRepositoryComboBoxItem::StaticClass(), Form.get()));
  item->SetName("ComboItem1");
  RegistryOwnedPtr<TBitmap> glyph(new TBitmap);
  glyph->SetSize(12, 12);
  glyph->GetCanvas()->GetBrush()->SetColor(clRed);
  glyph->GetCanvas()->FillRect(TRect{0, 0, 12, 12});
  static_cast<TcxComboBoxProperties*>(item->GetProperties())->SetButtonGlyph(glyph.get());
  const std::string text = orv::WriteComponentToText(Form.get());
  ASSERT_NE(text.find("ButtonGlyph.Data"), std::string::npos) << text;
  repository->Free();
  item = nullptr;
  orv::ReadComponentFromText(Form.get(), text);
  auto* read = dynamic_cast<TcxEditRepositoryComboBoxItem*>(Form->FindComponent("ComboItem1"));
  ASSERT_NE(read, nullptr);
  auto* properties = static_cast<TcxComboBoxProperties*>(read->GetProperties());
  EXPECT_EQ(static_cast<TcxEditButton*>(properties->GetButtons()->GetItem(0))->GetKind(), bkGlyph);
}

}  // namespace
