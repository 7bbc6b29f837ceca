#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "components/data/cxFilterConsts.h"
#include "components/editors-more/cxBlobEdit.h"
#include "components/editors-more/cxCheckBox.h"
#include "components/editors-more/cxImageComboBox.h"
#include "components/editors-more/cxLabel.h"
#include "components/editors-more/cxRadioGroup.h"
#include "components/editors/cxMaskEdit.h"
#include "components/editors/cxTextEdit.h"
#include "components/filtercontrol/cxFilterControl.h"
#include "components/filtercontrol/cxFilterControlStrs.h"
#include "components/filtercontrol/tests/FilterControlFixture.h"
#include "components/foundation/cxLookAndFeelPainters.h"
#include "components/foundation/cxLookAndFeels.h"
#include "components/foundation/dxGDIPlusClasses.h"
#include "platform/controls/Forms.h"
#include "platform/controls/Menus.h"
#include "platform/controls/StdCtrls.h"
#include "platform/forms/Filer.h"
#include "platform/runtime/DateTime.h"
#include "platform/runtime/SysUtils.h"
#include "platform/runtime/Streams.h"

using namespace fc_test;

namespace {

struct TOperatorCase {
  TcxFilterControlOperator Op;
  TcxFilterOperatorCode Kind;
  bool Null;
  const char* Text;
};

const TOperatorCase kOperatorCases[] = {
    {fcopEqual, focEqual, false, "equals"},
    {fcopNotLike, focNotLike, false, "not like"},
    {fcopBlanks, focEqual, true, "is blank"},
    {fcopNonBlanks, focNotEqual, true, "is not blank"},
    {fcopBetween, focBetween, false, "between"},
    {fcopNotInList, focNotInList, false, "not in"},
    {fcopYesterday, focYesterday, false, "is yesterday"},
    {fcopInFuture, focInFuture, false, "is future"},
};

// A skin whose content lies on aqua.
class TAquaContentSkin : public TcxUltraFlatLookAndFeelPainter {
  ORV_CLASS(TAquaContentSkin, TcxUltraFlatLookAndFeelPainter)
 public:
  TColor DefaultContentColor() const override { return clAqua; }
};

const TAquaContentSkin& AquaContentSkin() {
  static const TAquaContentSkin skin;
  return skin;
}

COLORREF ControlPixel(TWinControl* c, int x, int y) {
  const orv::TSurface surface = orv::headless::CaptureWindow(c->GetHandle());
  return orv::PixelToColor(surface.Pixel(x, y));
}

}  // namespace

TEST(cxFilterControlOperators, MapToCriteriaKindsAndBackWithTheirTexts) {
  for (const TOperatorCase& c : kOperatorCases) {
    SCOPED_TRACE(c.Text);
    EXPECT_EQ(FilterControlOperatorToOperatorKind(c.Op), c.Kind);
    EXPECT_EQ(OperatorKindToFilterControlOperator(c.Kind, c.Null), c.Op);
    EXPECT_EQ(GetFilterControlOperatorText(c.Op), AnsiString(c.Text));
  }
  EXPECT_EQ(GetFilterControlOperatorText(fcopNone), "");
  EXPECT_EQ(GetFilterControlOperatorText(37), "");
  // A null value matters only to equal and not equal.
  EXPECT_EQ(OperatorKindToFilterControlOperator(focLess, true), fcopLess);
}

TEST(cxFilterControlOperators, TypedValuesAreCheckedAgainstTheItemsType) {
  TcxValueTypeClass number = TcxFloatValueType::StaticClass();
  TcxValueTypeClass text = TcxStringValueType::StaticClass();
  Variant v = Variant(AnsiString(""));
  ValidateFilterValue(nullptr, v, fcopEqual, number, nullptr);
  EXPECT_TRUE(VarIsNull(v));
  v = Variant(AnsiString("60"));
  ValidateFilterValue(nullptr, v, fcopGreater, number, nullptr);
  EXPECT_FALSE(VarIsStr(v));
  EXPECT_DOUBLE_EQ(v.AsDouble(), 60.0);
  v = Variant(AnsiString("abc"));
  EXPECT_THROW(ValidateFilterValue(nullptr, v, fcopEqual, number, nullptr), EcxFilterControlError);
  v = Variant(AnsiString("a%"));
  EXPECT_NO_THROW(ValidateFilterValue(nullptr, v, fcopLike, number, nullptr));
  EXPECT_EQ(VarToStr(v), "a%");
  v = Variant(AnsiString(""));
  ValidateFilterValue(nullptr, v, fcopEqual, text, nullptr);
  EXPECT_TRUE(VarIsStr(v));
}

TEST_F(FilterControlTest, ANewControlShowsTheRootOnlyAndAppliesAnEmptyFilter) {
  Show();
  EXPECT_EQ(Control->GetRowCount(), 1);
  EXPECT_EQ(Control->GetFocusedRow(), Control->GetRoot());
  EXPECT_EQ(Control->GetFocusedPart(), fhtBoolOperator);
  Link->Criteria->AddItem(nullptr, Item(0), focEqual, Variant(AnsiString("x")), "x");
  Control->Clear();
  Control->ApplyFilter();
  EXPECT_TRUE(Link->Criteria->IsEmptyCriteria());
}

// The add-condition button is as wide as its caption in the control's font, whatever row comes
// last and whatever the value font: the button shows the whole caption.
TEST_F(FilterControlTest, TheAddConditionButtonFitsItsCaptionWhateverTheValueFont) {
  Show();
  Control->SetFocus();
  Run();
  TcxCanvas* canvas = Control->GetViewInfo()->GetCanvas();
  canvas->SetFont(Control->GetFont());
  const Integer width = canvas->TextWidth(GetLocalizedResourceString(&cxSFilterFooterAddCondition) + "00");
  EXPECT_EQ(Control->GetViewInfo()->GetAddConditionRect().Width(), width);
  Key(VK_INSERT);
  ASSERT_EQ(Control->GetRowCount(), 2);
  for (Integer height : {-6, -24}) {
    Control->GetFontValue()->SetHeight(height);
    EXPECT_EQ(Control->GetViewInfo()->GetAddConditionRect().Width(), width) << height;
  }
}

// COUNTRY = Россия and (CITY like 'Мос%' or LAT > 60), made with the keys and the mouse only.
TEST_F(FilterControlTest, BuildsACriteriaTreeByKeyboardAndMouse) {
  Show();
  Control->SetFocus();
  Run();
  // A condition under the root: COUNTRY, like at first (a text item), then equals "Россия".
  Key(VK_INSERT);
  ASSERT_EQ(Control->GetRowCount(), 2);
  EXPECT_EQ(Control->GetFocusedPart(), fhtItem);
  EXPECT_EQ(Condition(1)->GetItemText(), "COUNTRY");
  EXPECT_EQ(Condition(1)->GetOperator(), fcopLike);
  Key(VK_RIGHT);
  Key(VK_RETURN);
  PickInChooser("equals");
  EXPECT_EQ(Condition(1)->GetOperator(), fcopEqual);
  ASSERT_EQ(Control->GetFocusedPart(), fhtValue);
  Type("Россия"_a);
  ASSERT_NE(Control->GetValueEditor(), nullptr);
  Key(VK_RETURN);
  EXPECT_EQ(Control->GetValueEditor(), nullptr);
  EXPECT_EQ(VarToStr(Condition(1)->GetValues()->GetValue(0)->Value), "Россия"_a);

  // A group through the root's button menu: "Add Group".
  bool menuSeen = false;
  orv::headless::SetIdleHandler([&] {
    if (menuSeen) return false;
    menuSeen = true;
    orv::headless::PressKey(VK_DOWN);
    orv::headless::PressKey(VK_DOWN);
    orv::headless::PressKey(VK_RETURN);
    return true;
  });
  ClickAt(Control->GetRoot()->GetButtonRect());
  orv::headless::SetIdleHandler(nullptr);
  ASSERT_TRUE(menuSeen);
  ASSERT_EQ(Control->GetRowCount(), 4);
  auto* group = dynamic_cast<TcxGroupViewInfo*>(Row(2));
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(Control->GetFocusedRow(), Row(3));
  EXPECT_EQ(Control->GetFocusedPart(), fhtItem);

  // Its condition: CITY like "Мос%".
  Key(VK_RETURN);
  PickInChooser("CITY");
  EXPECT_EQ(Condition(3)->GetItemText(), "CITY");
  EXPECT_EQ(Condition(3)->GetOperator(), fcopLike);
  EXPECT_EQ(Control->GetFocusedPart(), fhtOperator);
  Key(VK_RIGHT);
  Type("Мос%"_a);
  Key(VK_RETURN);

  // The group's operator by mouse: OR.
  ClickAt(group->GetBoolOperatorRect());
  PickInChooser("OR");
  EXPECT_EQ(group->GetBoolOperator(), fbcOr);

  // A second condition in the group (Insert on a row of the group), item and operator by mouse.
  Control->SetFocusedPart(fhtItem, Row(3));
  Key(VK_INSERT);
  ASSERT_EQ(Control->GetRowCount(), 5);
  EXPECT_EQ(Row(4)->GetParent(), group);
  ClickAt(Condition(4)->GetItemRect());
  PickInChooser("LAT");
  EXPECT_EQ(Condition(4)->GetOperator(), fcopEqual) << "like is no operator of a number";
  ClickAt(Condition(4)->GetOperatorRect());
  PickInChooser("is greater than");
  EXPECT_EQ(Control->GetFocusedPart(), fhtValue);
  Type("60");
  Key(VK_RETURN);

  Control->ApplyFilter();
  EXPECT_EQ(Describe(Link->Criteria->GetRoot()),
            orv::AnsiToUtf8("AND(COUNTRY 0 Россия, OR(CITY 6 Мос%, LAT 4 60))"_a));
  EXPECT_TRUE(Golden(Control, "tree.png"));
}

TEST_F(FilterControlTest, BetweenValuesAreStoredAscendingAndListsKeepTheirOrder) {
  TcxFilterCriteriaItemList* root = Link->Criteria->GetRoot();
  root->AddItem(Item(2), focBetween, VarArrayOf({Variant(10), Variant(5)}), "10;5");
  Variant list = VarArrayOf({Variant(AnsiString("a")), Variant(AnsiString("b")), Variant(AnsiString("c"))});
  root->AddItem(Item(1), focInList, list, "a;b;c");
  Control->LinkChanged();
  ASSERT_EQ(Control->GetRowCount(), 3);
  EXPECT_EQ(Condition(1)->GetValues()->GetCount(), 2);
  EXPECT_EQ(Condition(2)->GetValues()->GetCount(), 3);
  EXPECT_EQ(Condition(2)->GetValues()->GetValue(2)->ValueText, "c");
  Control->ApplyFilter();
  auto* between = static_cast<TcxFilterCriteriaItem*>(root->GetItem(0));
  EXPECT_EQ(between->GetValue().GetElement(0).AsInteger(), 5);
  EXPECT_EQ(between->GetValue().GetElement(1).AsInteger(), 10);
  EXPECT_EQ(between->GetDisplayValue(), "5;10");
  auto* inList = static_cast<TcxFilterCriteriaItem*>(root->GetItem(1));
  EXPECT_EQ(inList->GetDisplayValue(), "a;b;c");
  EXPECT_EQ(VarToStr(inList->GetValue().GetElement(2)), "c");
}

TEST_F(FilterControlTest, ChoosingBetweenGivesASecondEmptyValue) {
  Show();
  Control->AddCondition();
  Condition(1)->SetItem(2);
  Condition(1)->SetOperator(fcopBetween);
  ASSERT_EQ(Condition(1)->GetValues()->GetCount(), 2);
  EXPECT_TRUE(VarIsNull(Condition(1)->GetValues()->GetValue(1)->Value));
}

TEST_F(FilterControlTest, RemovingClimbsOutOfGroupsLeftEmptyButNeverRemovesTheRoot) {
  Show();
  Control->SetFocus();
  Control->AddCondition();
  Control->SetFocusedPart(fhtButton, Row(1));
  Control->AddGroup();                                  // root: condition, group(condition)
  Control->SetFocusedPart(fhtButton, Row(2));
  Control->AddGroup();                                  // group(condition, group(condition))
  ASSERT_EQ(Control->GetRowCount(), 6);
  Control->SetFocusedPart(fhtItem, Row(5));
  Key(VK_DELETE, false, true);
  // The deepest condition was its group's only row, and that group the only... no: its parent
  // group keeps a condition, so only the inner group goes.
  EXPECT_EQ(Control->GetRowCount(), 4);
  Control->SetFocusedPart(fhtItem, Row(3));
  Key(VK_DELETE, false, true);
  EXPECT_EQ(Control->GetRowCount(), 2) << "the root's child group goes with its only condition";
  Control->SetFocusedPart(fhtBoolOperator, Control->GetRoot());
  Key(VK_DELETE, false, true);
  EXPECT_EQ(Control->GetRowCount(), 2);
}

TEST_F(FilterControlTest, CtrlDeleteOnAListValueRemovesOnlyThatValue) {
  Show();
  Control->SetFocus();
  Control->AddCondition();
  Condition(1)->SetOperator(fcopInList);
  Condition(1)->GetValues()->AddValue();
  Condition(1)->GetValues()->AddValue();
  Control->SetFocusedPart(fhtValue, Row(1), 1);
  Key(VK_DELETE, false, true);
  EXPECT_EQ(Condition(1)->GetValues()->GetCount(), 2);
  EXPECT_EQ(Control->GetFocusedValueIndex(), 0);
}

TEST_F(FilterControlTest, TabWalksThePartsOnlyWithWantTabs) {
  auto* next = new TcxFilterControl(Form.get());
  next->SetParent(Form.get());
  next->SetBounds(0, 200, 50, 20);
  Control->AddCondition();
  Show();
  Control->SetFocus();
  Control->SetFocusedPart(fhtButton, Control->GetRoot());
  Key(VK_TAB);
  EXPECT_FALSE(Control->Focused()) << "without WantTabs Tab leaves the control";
  EXPECT_TRUE(next->Focused());

  Control->SetWantTabs(true);
  Control->SetFocus();
  Control->SetFocusedPart(fhtButton, Control->GetRoot());
  Run();
  struct TStep {
    TcxFilterControlHitTest Part;
    Integer Row;
  };
  const TStep walk[] = {{fhtBoolOperator, 0}, {fhtButton, 1}, {fhtItem, 1}, {fhtOperator, 1},
                        {fhtValue, 1},        {fhtAddCondition, -1}};
  for (const TStep& step : walk) {
    Key(VK_TAB);
    EXPECT_EQ(Control->GetFocusedPart(), step.Part);
    if (step.Row >= 0) {
      EXPECT_EQ(Control->GetFocusedRow(), Row(step.Row));
    }
  }
  Key(VK_TAB, true);
  EXPECT_EQ(Control->GetFocusedPart(), fhtValue);
  Key(VK_TAB, true);
  EXPECT_EQ(Control->GetFocusedPart(), fhtOperator);
}

TEST_F(FilterControlTest, TypingOnAValueOpensTheEditorWithTheLetterAndRejectsABadNumber) {
  Show();
  Control->SetFocus();
  Control->AddCondition();
  Condition(1)->SetItem(2);
  Control->SetFocusedPart(fhtValue, Row(1), 0);
  Type("x");
  ASSERT_NE(Control->GetValueEditor(), nullptr);
  Variant typed;
  Control->GetValueEditor()->GetEditingValue(typed);
  EXPECT_EQ(VarToStr(typed), "x");
  EXPECT_THROW(Control->CloseValueEditor(true), EcxFilterControlError);
  EXPECT_NE(Control->GetValueEditor(), nullptr) << "a rejected value keeps the editor open";
  Control->CloseValueEditor(false);
  EXPECT_EQ(Control->GetValueEditor(), nullptr);
}

namespace {

// An editor kind whose filter helper takes every typed value as it stands (as the lookup combo
// box's does for its keys), registered as an editor unit registers its helper.
class TAnyValueFilterProperties : public TcxTextEditProperties {
  ORV_CLASS(TAnyValueFilterProperties, TcxTextEditProperties)
 public:
  using TcxTextEditProperties::TcxTextEditProperties;
};
class TAnyValueFilterHelper : public TcxFilterTextEditHelper {
  ORV_CLASS(TAnyValueFilterHelper, TcxFilterTextEditHelper)
 public:
  TAnyValueFilterHelper() = default;
  Boolean IsValueConvertible(TcxValueTypeClass valueTypeClass, Variant& value) const override { return true; }
};

}  // namespace

// The item's helper alone decides whether a typed value fits the item's type (and converts it):
// a helper that takes any value keeps a word typed for a number item; the text helper converts a
// typed number to the number.
TEST_F(FilterControlTest, TheItemsFilterHelperDecidesWhetherATypedValueFits) {
  struct TRegistration {
    TRegistration() {
      FilterEditsController()->AddRegistration(TAnyValueFilterProperties::StaticClass(),
                                               TAnyValueFilterHelper::StaticClass());
    }
    ~TRegistration() {
      FilterEditsController()->RemoveRegistration(TAnyValueFilterProperties::StaticClass(),
                                                  TAnyValueFilterHelper::StaticClass());
    }
  } registration;
  Owned<TAnyValueFilterProperties> anyValue(new TAnyValueFilterProperties(nullptr));
  const auto release = UseItemProperties(2, anyValue.get());
  Show();
  Control->SetFocus();
  Run();
  Key(VK_INSERT);
  Control->SetFocusedPart(fhtItem, Row(1));
  Key(VK_RETURN);
  PickInChooser("LAT");
  ASSERT_EQ(Condition(1)->GetOperator(), fcopEqual);
  Key(VK_RIGHT);
  ASSERT_EQ(Control->GetFocusedPart(), fhtValue);
  Type("abc");
  Key(VK_RETURN);
  EXPECT_EQ(Control->GetValueEditor(), nullptr) << "the helper took the value";
  EXPECT_EQ(VarToStr(Condition(1)->GetValues()->GetValue(0)->Value), "abc");

  // The text helper (COUNTRY's) checks a number typed for LAT against its type and converts it.
  Link->ItemProperties[2] = nullptr;
  Key(VK_INSERT);
  Control->SetFocusedPart(fhtItem, Row(2));
  Key(VK_RETURN);
  PickInChooser("LAT");
  Key(VK_RIGHT);
  Type("60");
  Key(VK_RETURN);
  ASSERT_EQ(Control->GetValueEditor(), nullptr);
  EXPECT_EQ(VarType(Condition(2)->GetValues()->GetValue(0)->Value), varDouble);
}

// Every typed character but Esc opens the editor on a focused value with that character, so
// Backspace starts editing the value there too.
TEST_F(FilterControlTest, BackspaceOnAValueOpensTheEditorWithIt) {
  Show();
  Control->SetFocus();
  Run();
  Key(VK_INSERT);  // COUNTRY like <empty>
  Key(VK_RIGHT);
  Key(VK_RIGHT);
  ASSERT_EQ(Control->GetFocusedPart(), fhtValue);
  Type("Mos");
  Key(VK_RETURN);
  ASSERT_EQ(Control->GetValueEditor(), nullptr);
  ASSERT_EQ(Condition(1)->GetValues()->GetValue(0)->ValueText, "Mos");
  Key(VK_BACK);
  ASSERT_NE(Control->GetValueEditor(), nullptr);
  Variant typed;
  Control->GetValueEditor()->GetEditingValue(typed);
  EXPECT_NE(VarToStr(typed), "Mos") << "the Backspace reached the editor";
  Key(VK_ESCAPE);
  EXPECT_EQ(Condition(1)->GetValues()->GetValue(0)->ValueText, "Mos");
}

TEST_F(FilterControlTest, AnOpenValueEditorTakesTheValueCellsStyle) {
  Control->GetLookAndFeel()->SetKind(lfOffice11);
  Control->GetLookAndFeel()->SetNativeStyle(false);
  Control->GetFontValue()->SetSize(14);
  Control->GetFontValue()->SetColor(clMaroon);
  Control->GetFontValue()->SetStyle(TFontStyles{fsBold, fsItalic});
  Show();
  Control->SetFocus();
  Control->AddCondition();
  Control->SetFocusedPart(fhtValue, Row(1), 0);
  Run();
  Type("x");
  TcxCustomEdit* edit = Control->GetValueEditor();
  ASSERT_NE(edit, nullptr);
  auto* style = static_cast<TcxCustomEditStyle*>(edit->GetStyle());
  EXPECT_EQ(style->GetColor(), clWindow);
  EXPECT_EQ(style->GetFont()->GetName(), Control->GetFontValue()->GetName());
  EXPECT_EQ(style->GetFont()->GetSize(), 14);
  EXPECT_EQ(style->GetFont()->GetStyle(), (TFontStyles{fsBold, fsItalic}));
  EXPECT_EQ(style->GetTextColor(), clMaroon);
  EXPECT_EQ(style->GetLookAndFeel()->GetKind(), lfOffice11);
  EXPECT_EQ(style->GetButtonTransparency(), Control->GetEditStyle()->GetButtonTransparency());
  // The look follows the control's later changes too, as the cells do.
  Control->GetLookAndFeel()->SetKind(lfFlat);
  EXPECT_EQ(style->GetLookAndFeel()->GetKind(), lfFlat);
  Control->CloseValueEditor(false);
}

TEST_F(FilterControlTest, ALinkWithoutTheInterfaceCountsAsNone) {
  Owned<TComponent> plain(new TComponent(nullptr));
  Control->AddCondition();
  Control->SetLinkComponent(plain.get());
  EXPECT_EQ(Control->GetLinkComponent(), nullptr);
  EXPECT_EQ(Control->GetRowCount(), 1);
  EXPECT_FALSE(Control->HasItems());
  Owned<TMemoryStream> stream(new TMemoryStream);
  EXPECT_THROW(Control->LoadFromStream(stream.get()), EcxFilterControlError);
}

TEST_F(FilterControlTest, ConditionsOnItemsTheLinkLacksCannotBeBuilt) {
  // Copied criteria drop such conditions; criteria of the control's own can still hold one.
  Owned<TTestFilterItem> stranger(new TTestFilterItem("X", "X", 99, TcxStringValueType::StaticClass()));
  TcxFilterCriteriaItemList* root = Control->GetCriteria()->GetRoot();
  root->AddItem(Item(0), focEqual, Variant(AnsiString("a")), "a");
  root->AddItem(stranger.get(), focEqual, Variant(AnsiString("b")), "b");
  EXPECT_THROW(Control->BuildFromCriteria(), EcxFilterControlError);
  EXPECT_EQ(Control->GetRowCount(), 1);
  Control->GetCriteria()->RemoveAllItems();
}

namespace {

// A filter with every kind of row: NOT AND and NOT OR groups, blank and list conditions.
void AddAllKinds(TTestFilterLink* link) {
  TcxFilterCriteriaItemList* root = link->Criteria->GetRoot();
  root->SetBoolOperator(fbcOr);
  root->AddItem(link->Items[0], focEqual, Variant(AnsiString("Россия"_a)), "Россия"_a);
  TcxFilterCriteriaItemList* notAnd = root->AddGroup(fbcNotAnd);
  notAnd->AddItem(link->Items[1], focEqual, Null(), "blank");
  notAnd->AddItem(link->Items[2], focBetween, VarArrayOf({Variant(1.5), Variant(7)}), "1.5;7");
  TcxFilterCriteriaItemList* notOr = notAnd->AddGroup(fbcNotOr);
  notOr->AddItem(link->Items[1], focNotEqual, Null(), "blank");
  notOr->AddItem(link->Items[1], focInList, VarArrayOf({Variant(AnsiString("a")), Variant(AnsiString("b"))}), "a;b");
}

std::string StreamBytes(TcxFilterCriteria* criteria) {
  TMemoryStream stream;
  criteria->WriteToStream(&stream);
  return std::string(static_cast<const char*>(stream.GetMemory()), std::size_t(stream.GetSize()));
}

}  // namespace

TEST_F(FilterControlTest, AFilterSavedToAFileLoadsBackUnchanged) {
  AddAllKinds(Link);
  const std::string expected = Describe(Link->Criteria->GetRoot());
  const std::string expectedBytes = StreamBytes(Link->Criteria);
  Control->LinkChanged();
  ASSERT_EQ(Control->GetRowCount(), 8);
  const std::string path = orv::test::ProcessTempPath("filtercontrol-roundtrip.flt");
  Control->SaveToFile(path);
  Control->Clear();
  EXPECT_EQ(Control->GetRowCount(), 1);
  Control->LoadFromFile(path);
  EXPECT_EQ(Control->GetRowCount(), 8);
  Control->ApplyFilter();
  EXPECT_EQ(Describe(Link->Criteria->GetRoot()), expected);
  EXPECT_EQ(StreamBytes(Link->Criteria), expectedBytes);
  // The file is the criteria stream itself.
  Owned<TFileStream> file(new TFileStream(path, fmOpenRead));
  std::string bytes(std::size_t(file->GetSize()), '\0');
  file->ReadBuffer(bytes.data(), Integer(bytes.size()));
  EXPECT_EQ(bytes, expectedBytes);
  file.reset();
  std::remove(path.c_str());
}

TEST_F(FilterControlTest, ADamagedOrTruncatedFilterStreamFailsCleanly) {
  AddAllKinds(Link);
  const std::string good = StreamBytes(Link->Criteria);
  Link->Criteria->RemoveAllItems();
  Link->Criteria->GetRoot()->AddItem(Item(0), focEqual, Variant(AnsiString("kept")), "kept");
  const std::string before = Describe(Link->Criteria->GetRoot());
  auto load = [&](const std::string& bytes) {
    Control->LinkChanged();
    TMemoryStream stream;
    stream.WriteBuffer(bytes.data(), Integer(bytes.size()));
    stream.SetPosition(0);
    try {
      Control->LoadFromStream(&stream);
    } catch (const Exception&) {
      return false;
    }
    return true;
  };
  // What the criteria reader itself leaves of the bytes: the control's criteria keep just that.
  auto readerLeaves = [&](const std::string& bytes) {
    std::unique_ptr<TTestLinkCriteria, orv::FreeDeleter> plain(new TTestLinkCriteria(&Link->Items));
    TMemoryStream stream;
    stream.WriteBuffer(bytes.data(), Integer(bytes.size()));
    stream.SetPosition(0);
    try {
      plain->ReadBinaryData(&stream);
    } catch (const Exception&) {
    }
    return Describe(plain->GetRoot());
  };
  Integer partlyRead = 0;
  for (std::size_t length = 0; length < good.size(); ++length) {
    SCOPED_TRACE(length);
    if (load(good.substr(0, length))) continue;  // a cut after a whole child may read as shorter
    EXPECT_EQ(Control->GetRowCount(), 1) << "no part of the filter shows";
    EXPECT_EQ(Describe(Control->GetCriteria()->GetRoot()), readerLeaves(good.substr(0, length)));
    if (!Control->GetCriteria()->IsEmptyCriteria()) ++partlyRead;
    Control->ApplyFilter();
    EXPECT_TRUE(Link->Criteria->IsEmptyCriteria());
    Link->Criteria->GetRoot()->AddItem(Item(0), focEqual, Variant(AnsiString("kept")), "kept");
  }
  // Damage inside: an operator code out of range, a huge count, a bad variant type.
  const std::size_t firstCondition = good.find("DXAFMT");
  ASSERT_NE(firstCondition, std::string::npos);
  std::string badOperator = good;
  badOperator[firstCondition + 6] = char(200);
  std::string hugeCount = good;
  hugeCount[5] = char(0xFF);
  hugeCount[6] = char(0xFF);
  hugeCount[7] = char(0xFF);
  hugeCount[8] = char(0x7F);
  // The first condition's value type: after the signature, the operator, "Россия", the ID and
  // the name "COUNTRY".
  std::string badVariant = good;
  badVariant[firstCondition + 6 + 1 + (4 + 6) + 4 + (4 + 7)] = char(0xEE);
  EXPECT_GT(partlyRead, 0) << "some cuts leave conditions read before the damage";
  for (const std::string& damaged : {badOperator, hugeCount, badVariant}) {
    EXPECT_FALSE(load(damaged));
    EXPECT_EQ(Control->GetRowCount(), 1);
    EXPECT_EQ(Describe(Control->GetCriteria()->GetRoot()), readerLeaves(damaged));
  }
  EXPECT_EQ(Describe(Link->Criteria->GetRoot()), before) << "the link's filter is untouched until applied";
  EXPECT_TRUE(load(good));
  EXPECT_EQ(Control->GetRowCount(), 8);
}

namespace {

class TApplyLog : public TObject {
  ORV_CLASS(TApplyLog, TObject)
 public:
  explicit TApplyLog(TTestFilterLink* link) : Link(link) {}
  void Applied(TObject*) { LockSeen = Link->Criteria->GetLockCount(); }
  TTestFilterLink* Link;
  Integer LockSeen = -1;
};
}  // namespace

namespace {
// A filter control that writes every like condition it builds as not like.
class TLikeAsNotLikeFilterControl : public TcxFilterControl {
  ORV_CLASS(TLikeAsNotLikeFilterControl, TcxFilterControl)
 public:
  using TcxFilterControl::TcxFilterControl;
  void AdjustOperatorClass(TcxFilterOperatorClass& operatorClass) override {
    if (operatorClass == TcxFilterLikeOperator::StaticClass()) operatorClass = TcxFilterNotLikeOperator::StaticClass();
  }
};
}  // namespace

// The conditions the control builds take their operator through the control's hook, so that a
// descendant control decides how its conditions compare.
TEST_F(FilterControlTest, ADescendantControlChoosesTheOperatorsOfTheConditionsItBuilds) {
  orv::Free(Control);
  Control = new TLikeAsNotLikeFilterControl(Form.get());
  Control->SetParent(Form.get());
  Control->SetBounds(0, 0, 420, 220);
  Control->SetLinkComponent(Link);
  Show();
  Control->SetFocus();
  Run();
  Key(VK_INSERT);  // a condition on COUNTRY, "like" for a text item
  ASSERT_EQ(Control->GetRowCount(), 2);
  ASSERT_EQ(Condition(1)->GetOperator(), fcopLike);
  Key(VK_RIGHT);  // operator
  Key(VK_RIGHT);  // value
  Type("R%");
  Key(VK_RETURN);
  Control->ApplyFilter();
  auto* condition = static_cast<TcxFilterCriteriaItem*>(Link->Criteria->GetRoot()->GetItem(0));
  ASSERT_NE(condition->GetOperator(), nullptr);
  EXPECT_EQ(condition->GetOperator()->ClassType(), TcxFilterLikeOperator::StaticClass());
  auto* own = static_cast<TcxFilterCriteriaItem*>(Control->GetCriteria()->GetRoot()->GetItem(0));
  ASSERT_NE(own->GetOperator(), nullptr);
  EXPECT_EQ(own->GetOperator()->ClassType(), TcxFilterNotLikeOperator::StaticClass());
}

namespace {
// A descendant control whose criteria name the items in a scheme of their own ("field:" before the
// link's name, in files too) and whose view info paints through a painter of its own, on olive.
class TPrefixedNamesCriteria : public TcxFilterControlCriteria {
  ORV_CLASS(TPrefixedNamesCriteria, TcxFilterControlCriteria)
 public:
  using TcxFilterControlCriteria::TcxFilterControlCriteria;
  AnsiString GetNameByItemLink(TObject* itemLink) override {
    const AnsiString name = TcxFilterControlCriteria::GetNameByItemLink(itemLink);
    return name.empty() ? name : "field:" + name;
  }
  TObject* GetItemLinkByName(const AnsiString& name) override {
    const AnsiString prefix = "field:";
    if (name.substr(0, prefix.size()) != prefix) return nullptr;
    return TcxFilterControlCriteria::GetItemLinkByName(name.substr(prefix.size()));
  }
};
class TOlivePainter : public TcxFilterControlPainter {
  ORV_CLASS(TOlivePainter, TcxFilterControlPainter)
 public:
  using TcxFilterControlPainter::TcxFilterControlPainter;
  TColor GetBackgroundColor() override { return clOlive; }
};
class TOliveViewInfo : public TcxFilterControlViewInfo {
  ORV_CLASS(TOliveViewInfo, TcxFilterControlViewInfo)
 public:
  using TcxFilterControlViewInfo::TcxFilterControlViewInfo;
  orv::ClassOf<TcxFilterControlPainter> GetPainterClass() override { return TOlivePainter::StaticClass(); }
};
class TOwnClassesFilterControl : public TcxFilterControl {
  ORV_CLASS(TOwnClassesFilterControl, TcxFilterControl)
 public:
  using TcxFilterControl::TcxFilterControl;
  orv::ClassOf<TcxFilterControlCriteria> GetCriteriaClass() override { return TPrefixedNamesCriteria::StaticClass(); }
  orv::ClassOf<TcxFilterControlViewInfo> GetViewInfoClass() override { return TOliveViewInfo::StaticClass(); }
};
}  // namespace

// A descendant control's criteria, view info and painter are its own classes: a filter it saves
// names the items its criteria's way, and the control is painted by its painter.
TEST_F(FilterControlTest, ADescendantControlWorksWithItsOwnCriteriaViewInfoAndPainter) {
  orv::Free(Control);
  Control = new TOwnClassesFilterControl(Form.get());
  Control->SetParent(Form.get());
  Control->SetBounds(0, 0, 420, 220);
  Control->SetLinkComponent(Link);
  Show();
  Control->SetFocus();
  Run();
  Key(VK_INSERT);  // a condition on COUNTRY
  Key(VK_RIGHT);   // operator
  Key(VK_RIGHT);   // value
  Type("R%");
  Key(VK_RETURN);
  ASSERT_EQ(Control->GetRowCount(), 2);
  TMemoryStream saved;
  Control->SaveToStream(&saved);
  const std::string bytes(static_cast<const char*>(saved.GetMemory()), std::size_t(saved.GetSize()));
  EXPECT_NE(bytes.find("field:COUNTRY"), std::string::npos);
  saved.SetPosition(0);
  Control->LoadFromStream(&saved);
  ASSERT_EQ(Control->GetRowCount(), 2);
  EXPECT_EQ(Condition(1)->GetItemLink(), Item(0));
  const TRect client = Control->GetClientBounds();
  EXPECT_EQ(ControlPixel(Control, client.Right - 3, client.Bottom - 3), COLORREF(clOlive));
}

TEST_F(FilterControlTest, ApplyingFiresOnApplyFilterInsideTheTargetsLock) {
  Owned<TApplyLog> log(new TApplyLog(Link));
  Control->SetOnApplyFilter(TNotifyEvent(log.get(), &TApplyLog::Applied));
  Control->AddCondition();
  Control->ApplyFilter();
  EXPECT_EQ(log->LockSeen, 1);
  EXPECT_EQ(Link->Criteria->GetRoot()->GetCount(), 1);
}

// An item may have no caption (a column with a blank header). Conditions on it are as complete as
// any other: Apply hands the whole tree to the link, and the rows the user made stay.
TEST_F(FilterControlTest, ConditionsOnAnItemWithoutACaptionAreAppliedWithTheOthers) {
  Item(1)->Caption = "";
  Link->Criteria->GetRoot()->AddItem(Item(1), focEqual, Variant(AnsiString("x")), "x");
  Control->LinkChanged();
  Show();
  Control->SetFocus();
  Control->SetFocusedPart(fhtItem, Row(1));
  Run();
  // A second condition: COUNTRY equals "abc", typed by the user.
  Key(VK_INSERT);
  ASSERT_EQ(Control->GetRowCount(), 3);
  Key(VK_RIGHT);
  Key(VK_RETURN);
  PickInChooser("equals");
  Type("abc");
  Key(VK_RETURN);
  // The uncaptioned item is chosen for a new condition too.
  Key(VK_INSERT);
  ASSERT_EQ(Control->GetRowCount(), 4);
  Key(VK_RETURN);
  PickInChooser("");
  EXPECT_EQ(Condition(3)->GetItemLink(), Item(1));
  ASSERT_EQ(Control->GetFocusedPart(), fhtOperator);
  Key(VK_RETURN);
  PickInChooser("is blank");

  Control->ApplyFilter();
  EXPECT_EQ(Describe(Link->Criteria->GetRoot()), "AND(CITY 0 x, COUNTRY 0 abc, CITY 0 null)");
  EXPECT_EQ(Control->GetRowCount(), 4) << "the rows the user made are gone after Apply";
}

// A value cell is drawn by its item's editor: an image combo box item shows the description of
// its value (with the drop-down button while the cell is active), a missing value the null text
// in a plain text editor, and a disabled control greys the values.
TEST_F(FilterControlTest, ValueCellsAreDrawnByTheirItemsEditors) {
  Owned<TcxImageComboBoxProperties> codes(new TcxImageComboBoxProperties(nullptr));
  const std::pair<const char*, const char*> kCodes[] = {{"ru", "RU"}, {"fr", "FR"}};
  for (const auto& [value, code] : kCodes) {
    TcxImageComboBoxItem* item = codes->GetItems()->Add();
    item->SetValue(Variant(AnsiString(value)));
    item->SetDescription(code);
  }
  const auto release = UseItemProperties(0, codes.get());
  TcxFilterCriteriaItemList* root = Link->Criteria->GetRoot();
  root->AddItem(Item(0), focEqual, Variant(AnsiString("ru")), "ru");
  root->AddItem(Item(2), focBetween, VarArrayOf({Variant(5), Variant(10)}), "5;10");
  Control->LinkChanged();
  Control->AddCondition();
  ASSERT_EQ(Control->GetRowCount(), 4);
  ASSERT_EQ(Condition(3)->GetItemIndex(), 0);
  Show();
  Control->SetFocus();
  Control->SetFocusedPart(fhtValue, Row(1), 0);
  Run();

  TcxValueInfo* code = Condition(1)->GetValues()->GetValue(0);
  auto* codeView = dynamic_cast<TcxImageComboBoxViewInfo*>(code->ViewInfo);
  ASSERT_TRUE(codeView) << "the item's editor draws the value";
  EXPECT_EQ(codeView->ShownText, "RU");
  EXPECT_EQ(codeView->GetButtonCount(), 1) << "the active cell shows the combo box's button";
  EXPECT_EQ(codeView->BackgroundColor, clWindow);
  for (Integer i = 0; i < 2; ++i) {
    auto* bound = dynamic_cast<TcxCustomTextEditViewInfo*>(Condition(2)->GetValues()->GetValue(i)->ViewInfo);
    ASSERT_TRUE(bound);
    EXPECT_EQ(bound->ShownText, i == 0 ? "5" : "10");
    EXPECT_EQ(bound->GetButtonCount(), 0);
    EXPECT_EQ(bound->BackgroundColor, Control->GetColor()) << "inactive cells lie on the background";
  }
  TcxValueInfo* blank = Condition(3)->GetValues()->GetValue(0);
  auto* blankView = dynamic_cast<TcxCustomTextEditViewInfo*>(blank->ViewInfo);
  ASSERT_TRUE(blankView);
  EXPECT_EQ(blankView->ShownText, Control->GetNullString());
  EXPECT_EQ(blankView->Properties, Control->GetDefaultProperties()) << "a missing value is plain text";
  EXPECT_EQ(blankView->DefaultTextColor, Control->GetFontValue()->GetColor());
  EXPECT_TRUE(Golden(Control, "values.png"));

  Control->SetEnabled(false);
  Run();
  EXPECT_EQ(static_cast<TcxCustomTextEditViewInfo*>(Condition(3)->GetValues()->GetValue(0)->ViewInfo)->DefaultTextColor,
            clBtnShadow);
}

// An integer filter value on an image combo box item goes through the criteria stream whenever
// the control copies its link's filter or a filter file is saved and loaded, and comes back as the
// narrowest integer that holds it: its row still shows the item's description, and the filter
// still accepts the same records.
TEST_F(FilterControlTest, AnIntegerValueOnAnImageComboBoxItemKeepsItsDescriptionThroughAFile) {
  Owned<TcxImageComboBoxProperties> codes(new TcxImageComboBoxProperties(nullptr));
  const std::pair<Integer, const char*> kCodes[] = {{7, "seven"}, {300, "three hundred"}};
  for (const auto& [value, text] : kCodes) {
    TcxImageComboBoxItem* item = codes->GetItems()->Add();
    item->SetValue(Variant(value));
    item->SetDescription(text);
  }
  const auto release = UseItemProperties(2, codes.get());
  Item(2)->Values = {Variant(7), Variant(300), Variant(Int64(7)), Null(), Variant(8)};
  TcxFilterCriteriaItemList* root = Link->Criteria->GetRoot();
  root->SetBoolOperator(fbcOr);
  root->AddItem(Item(2), focEqual, Variant(7), "7");
  root->AddItem(Item(2), focEqual, Variant(300), "300");
  auto accepted = [&] {
    std::string s;
    for (Integer r = 0; r < Integer(Item(2)->Values.size()); ++r) s += Link->Criteria->EvaluateRecord(r) ? '1' : '0';
    return s;
  };
  const std::string expected = accepted();
  ASSERT_EQ(expected, "11100");
  auto shown = [&](Integer row) {
    auto* view = dynamic_cast<TcxImageComboBoxViewInfo*>(Condition(row)->GetValues()->GetValue(0)->ViewInfo);
    return view ? view->ShownText : AnsiString("<no image combo box>");
  };

  Control->LinkChanged();
  Show();
  Run();
  ASSERT_EQ(Control->GetRowCount(), 3);
  EXPECT_EQ(shown(1), "seven") << "a value copied from the link";
  EXPECT_EQ(shown(2), "three hundred");

  const std::string path = orv::test::ProcessTempPath("filtercontrol-imagecombo.flt");
  Control->SaveToFile(path);
  Control->Clear();
  Control->LoadFromFile(path);
  std::remove(path.c_str());
  Run();
  ASSERT_EQ(Control->GetRowCount(), 3);
  EXPECT_EQ(shown(1), "seven") << "a value loaded from a file";
  EXPECT_EQ(shown(2), "three hundred");
  auto* loaded = static_cast<TcxFilterCriteriaItem*>(Control->GetCriteria()->GetRoot()->GetItem(0));
  EXPECT_EQ(VarType(loaded->GetValue()), varShortInt) << "filter files keep their narrow integers";
  Control->ApplyFilter();
  EXPECT_EQ(accepted(), expected);
}

namespace {

// Regional settings changed for the test and broadcast as the system does; undone on leaving.
class TFilterFormatScope {
 public:
  explicit TFilterFormatScope(const char* shortDateFormat) {
    FormatSettings.ShortDateFormat = shortDateFormat;
    Broadcast();
  }
  ~TFilterFormatScope() {
    FormatSettings = FSaved;
    Broadcast();
  }

 private:
  static void Broadcast() {
    static const char kIntl[] = "intl";
    SendMessage(HWND_BROADCAST, WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(kIntl));
  }
  TFormatSettings FSaved = FormatSettings;
};

}  // namespace

TEST_F(FilterControlTest, NewDateFormatsLayTheValuesOutAgain) {
  Item(2)->ValueType = TcxDateTimeValueType::StaticClass();
  Link->Criteria->GetRoot()->AddItem(Item(2), focEqual, VarFromDateTime(EncodeDate(2024, 2, 1)), "");
  Control->SetLinkComponent(nullptr);
  Control->SetLinkComponent(Link);
  Show();
  ASSERT_EQ(Control->GetRowCount(), 2);
  auto valueWidth = [&] { return Condition(1)->GetValues()->GetValue(0)->ValueRect.Width(); };
  TFilterFormatScope longYears("dd.MM.yyyy");
  const Integer wide = valueWidth();
  {
    TFilterFormatScope shortYears("dd.MM.yy");
    EXPECT_LT(valueWidth(), wide) << "the value kept the width of the old date format";
  }
  EXPECT_EQ(valueWidth(), wide);
}

TEST_F(FilterControlTest, AFormDescriptionKeepsOnlyPartFontsAndANullTextThatDifferFromTheDefaults) {
  Control->SetName("Filter");
  auto written = [&] { return orv::WriteComponentToText(Form.get()); };
  const char* const parts[] = {"FontBoolOperator", "FontCondition", "FontItem", "FontValue", "NullString"};
  // The part fonts follow the control's own font, so a changed control font stores none of them.
  Control->GetFont()->SetHeight(-15);
  std::string text = written();
  for (const char* part : parts) EXPECT_EQ(text.find(part), std::string::npos) << part << "\n" << text;
  EXPECT_EQ(text.find("ParentColor"), std::string::npos) << text;

  Control->GetFontItem()->SetColor(clPurple);
  Control->GetFontValue()->SetStyle(TFontStyles{fsBold});
  Control->GetFontCondition()->SetName("Courier New");
  Control->SetNullString("(none)");
  text = written();
  EXPECT_EQ(text.find("FontBoolOperator"), std::string::npos) << text;
  for (const char* line : {"FontItem.Color = clPurple", "FontValue.Style = [fsBold]",
                           "FontCondition.Name = 'Courier New'", "NullString = '(none)'"})
    EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;

  // ParentColor is published: a description that asks for it takes the parent's colour.
  Owned<TForm> host(new TForm(nullptr));
  host->AfterConstruction();
  host->SetColor(clTeal);
  orv::ReadComponentFromText(host.get(),
                             "object Host: TForm\n"
                             "  Color = clTeal\n"
                             "  object Filter: TcxFilterControl\n"
                             "    ParentColor = True\n"
                             "  end\n"
                             "end\n");
  auto* read = dynamic_cast<TcxFilterControl*>(host->FindComponent("Filter"));
  ASSERT_NE(read, nullptr);
  EXPECT_TRUE(read->GetParentColor());
  EXPECT_EQ(read->GetColor(), clTeal);
  EXPECT_NE(orv::WriteComponentToText(host.get()).find("ParentColor = True"), std::string::npos);
}

TEST_F(FilterControlTest, TheItemChooserOffersOnlyItemsThatCanBeFilteredInPlainLetters) {
  // CITY is edited with a blob editor, which cannot enter filter values (its pictures need the
  // PNG class linked in, as in a program that shows them).
  ASSERT_NE(TdxPNGImage::StaticClass(), nullptr);
  Owned<TcxBlobEditProperties> blob(new TcxBlobEditProperties(nullptr));
  auto guard = UseItemProperties(1, blob.get());
  Show();
  Control->SetFocus();
  Run();
  Key(VK_INSERT);
  ASSERT_EQ(Control->GetFocusedPart(), fhtItem);
  Key(VK_RETURN);
  ASSERT_TRUE(Control->GetChooser()->HasOpenPopup());
  TStrings* items = Control->GetChooser()->GetProperties()->GetItems();
  std::vector<AnsiString> offered;
  for (Integer i = 0; i < items->GetCount(); ++i) offered.push_back(items->Get(i));
  EXPECT_EQ(offered, (std::vector<AnsiString>{"COUNTRY", "LAT"}));
  // The item part is underlined in its row; the open list is not.
  EXPECT_TRUE(Control->GetFontItem()->GetStyle().Contains(fsUnderline));
  TcxCustomEditListBox* list = Control->GetChooser()->GetLookupData()->GetListBox();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->GetFont()->GetStyle(), TFontStyles{});
  EXPECT_EQ(list->GetFont()->GetColor(), Control->GetFontItem()->GetColor());
  Key(VK_ESCAPE);
}


TEST_F(FilterControlTest, LeavingAValueEditorWithARejectedValueGivesItTheFocusBack) {
  Owned<TErrorLog> errors(new TErrorLog);
  Application->SetOnException(TExceptionEvent(errors.get(), &TErrorLog::Handle));
  Control->SetBounds(0, 0, 420, 150);
  auto* other = new TEdit(Form.get());
  other->SetParent(Form.get());
  other->SetBounds(10, 170, 100, 21);
  Link->Criteria->GetRoot()->AddItem(Item(2), focEqual, Variant(60), "60");
  Control->SetLinkComponent(nullptr);
  Control->SetLinkComponent(Link);
  Show();
  Control->SetFocus();
  Control->SetFocusedPart(fhtValue, Row(1), 0);
  Type("abc");
  TcxCustomEdit* edit = Control->GetValueEditor();
  ASSERT_NE(edit, nullptr);
  // The editor lies below the control's other children (the hidden chooser).
  EXPECT_EQ(Control->GetControl(0), edit);

  const TPoint p = other->ClientToScreen(TPoint{10, 10});
  orv::headless::AdvanceTime(1000);
  orv::headless::Click(p.X, p.Y);
  Run();
  ASSERT_EQ(errors->Messages.size(), 1u);
  EXPECT_EQ(errors->Messages[0], "Invalid value");
  EXPECT_EQ(Control->GetValueEditor(), edit) << "the rejected value keeps its editor";
  EXPECT_TRUE(edit->Focused()) << "the editor takes the focus back";
  EXPECT_FALSE(other->Focused());
  Application->SetOnException(TExceptionEvent());
}

TEST_F(FilterControlTest, AFocusChangeTakesTheHotPartAgainUnderARestingPointer) {
  Link->Criteria->GetRoot()->AddItem(Item(2), focEqual, Variant(6), "6");
  Control->SetLinkComponent(nullptr);
  Control->SetLinkComponent(Link);
  Show();
  Control->SetFocus();
  Run();
  // The pointer rests right of the short value, where nothing is.
  const TRect cell = Condition(1)->GetValues()->GetValue(0)->ValueRect;
  const TPoint rest{cell.Left + Control->GetViewInfo()->GetMinValueWidth() + 20, (cell.Top + cell.Bottom) / 2};
  const TPoint screen = Control->ClientToScreen(rest);
  orv::headless::MouseMove(screen.X, screen.Y);
  Run();
  ASSERT_EQ(Control->GetHotData().HitTest, fhtNone);
  // A long value typed by keyboard grows under the pointer; back in the control it is hot.
  Control->SetFocusedPart(fhtValue, Row(1), 0);
  Type("123456789012345678901234567890");
  ASSERT_NE(Control->GetValueEditor(), nullptr);
  Key(VK_RETURN);
  ASSERT_EQ(Control->GetValueEditor(), nullptr);
  const TRect grown = Condition(1)->GetValues()->GetValue(0)->ValueRect;
  ASSERT_TRUE(rest.X >= grown.Left && rest.X < grown.Right && rest.Y >= grown.Top && rest.Y < grown.Bottom);
  EXPECT_EQ(Control->GetHotData().HitTest, fhtValue);
  EXPECT_EQ(Control->GetHotData().Row, Row(1));
}

// A program relinks the control while the user types a value: the row the editor belonged to is
// gone with the old filter, so the typed text is dropped, and the focus goes to the root's
// boolean operator, where the next Enter opens its chooser.
TEST_F(FilterControlTest, RelinkingWhileAValueIsTypedDropsTheEditorWithItsRow) {
  Link->Criteria->GetRoot()->AddItem(Item(2), focEqual, Variant(60), "60");
  Control->SetLinkComponent(nullptr);
  Control->SetLinkComponent(Link);
  auto* other = new TTestFilterLink(Form.get());
  other->Criteria->GetRoot()->SetBoolOperator(fbcOr);
  other->Criteria->GetRoot()->AddItem(other->Items[0], focEqual, Variant(AnsiString("RU")), "RU");
  other->Criteria->GetRoot()->AddItem(other->Items[1], focEqual, Variant(AnsiString("Omsk")), "Omsk");
  Show();
  Control->SetFocus();
  Control->SetFocusedPart(fhtValue, Row(1), 0);
  Type("7");
  ASSERT_NE(Control->GetValueEditor(), nullptr);

  Control->SetLinkComponent(other);
  EXPECT_EQ(Control->GetValueEditor(), nullptr);
  ASSERT_EQ(Control->GetRowCount(), 3);
  EXPECT_EQ(Control->GetFocusedRow(), Control->GetRoot());
  EXPECT_EQ(int(Control->GetFocusedPart()), int(fhtBoolOperator));
  EXPECT_FALSE(RectIsEmpty(Control->GetViewInfo()->GetFocusRect()));
  Key(VK_RETURN);
  Run();
  EXPECT_EQ(Control->GetValueEditor(), nullptr);
  EXPECT_TRUE(Control->GetChooser()->HasOpenPopup());
  Key(VK_ESCAPE);
  Control->ApplyFilter();
  EXPECT_EQ(Describe(other->Criteria->GetRoot()), "OR(COUNTRY 0 RU, CITY 0 Omsk)");
  EXPECT_EQ(Describe(Link->Criteria->GetRoot()), "AND(LAT 0 60)") << "the old link keeps its filter";

  // The same through LinkChanged, the link's own notice of new criteria.
  Control->SetFocusedPart(fhtValue, Row(2), 0);
  Type("x");
  ASSERT_NE(Control->GetValueEditor(), nullptr);
  other->Criteria->GetRoot()->SetBoolOperator(fbcAnd);
  Control->LinkChanged();
  EXPECT_EQ(Control->GetValueEditor(), nullptr);
  EXPECT_EQ(int(Control->GetFocusedPart()), int(fhtBoolOperator));
  Key(VK_RETURN);
  Run();
  EXPECT_EQ(Control->GetValueEditor(), nullptr);
  EXPECT_TRUE(Control->GetChooser()->HasOpenPopup());
  Key(VK_ESCAPE);
  Control->ApplyFilter();
  EXPECT_EQ(Describe(other->Criteria->GetRoot()), "AND(COUNTRY 0 RU, CITY 0 Omsk)");

  // A program removing the row being edited drops the editor with it too.
  Control->SetFocusedPart(fhtValue, Row(2), 0);
  Type("y");
  ASSERT_NE(Control->GetValueEditor(), nullptr);
  Control->Remove();
  EXPECT_EQ(Control->GetValueEditor(), nullptr);
  Key(VK_RETURN);
  Run();
  Control->ApplyFilter();
  EXPECT_EQ(Describe(other->Criteria->GetRoot()), "AND(COUNTRY 0 RU)");
}

// Enabling or disabling the control from a program lays it out again: texts embossed and buttons
// disabled while it is disabled, back to normal once it is enabled, focused or not.
TEST_F(FilterControlTest, EnablingOrDisablingTheControlChangesItsLookAtOnce) {
  auto* other = new TEdit(Form.get());
  other->SetParent(Form.get());
  other->SetBounds(10, 190, 100, 21);
  Control->SetBounds(0, 0, 420, 180);
  Link->Criteria->GetRoot()->AddItem(Item(2), focEqual, Variant(60), "60");
  Control->SetLinkComponent(nullptr);
  Control->SetLinkComponent(Link);
  Show();
  auto looksEnabled = [&](bool enabled) {
    ::testing::AssertionResult r = ::testing::AssertionSuccess();
    if (Control->GetViewInfo()->GetEnabled() != enabled) r = ::testing::AssertionFailure() << "view info; ";
    if ((Row(0)->GetButtonState() == cxbsDisabled) == enabled) r = ::testing::AssertionFailure() << "root button; ";
    if ((Control->GetViewInfo()->GetAddConditionButtonState() == cxbsDisabled) == enabled)
      r = ::testing::AssertionFailure() << "add-condition button; ";
    return r;
  };
  // Unfocused.
  other->SetFocus();
  Run();
  ASSERT_TRUE(looksEnabled(true));
  Control->SetEnabled(false);
  Run();
  EXPECT_TRUE(looksEnabled(false)) << "disabled while unfocused";
  Control->SetEnabled(true);
  Run();
  EXPECT_TRUE(looksEnabled(true)) << "enabled again while unfocused";

  // Focused: disabling takes the focus away; enabling gives the look back without a mouse move.
  Control->SetFocus();
  Run();
  Control->SetEnabled(false);
  Run();
  EXPECT_TRUE(looksEnabled(false)) << "disabled while focused";
  Control->SetEnabled(true);
  Run();
  EXPECT_TRUE(looksEnabled(true)) << "enabled again after losing the focus";
}

// The hand shows on the very move that reaches a part with a hot state, and goes on the move
// that leaves it.
TEST_F(FilterControlTest, TheCursorFollowsTheHotPartOnTheSameMove) {
  Show();
  Run();
  const TRect button = Row(0)->GetButtonRect();
  const TPoint empty = Control->ClientToScreen(TPoint{Control->GetClientWidth() - 20, Control->GetClientHeight() - 20});
  const TPoint onButton = Control->ClientToScreen(TPoint{(button.Left + button.Right) / 2, (button.Top + button.Bottom) / 2});
  orv::headless::MouseMove(empty.X, empty.Y);
  Run();
  ASSERT_EQ(Control->GetHotData().HitTest, fhtNone);
  EXPECT_EQ(Control->GetCursor(), crDefault);
  orv::headless::MouseMove(onButton.X, onButton.Y);
  Run();
  ASSERT_EQ(Control->GetHotData().HitTest, fhtButton);
  EXPECT_EQ(Control->GetCursor(), crHandPoint);
  orv::headless::MouseMove(empty.X, empty.Y);
  Run();
  EXPECT_EQ(Control->GetCursor(), crDefault);
}

// A pointer that leaves the program's window from a hot button (for the desktop, where no window
// of the program tells the control) takes the button's hot look with it.
TEST_F(FilterControlTest, APointerLeavingTheProgramFromAHotButtonLeavesItPlain) {
  Show();
  Run();
  const TRect button = Control->GetViewInfo()->GetAddConditionRect();
  const TPoint onButton =
      Control->ClientToScreen(TPoint{(button.Left + button.Right) / 2, (button.Top + button.Bottom) / 2});
  auto buttonPixels = [&] {
    const orv::TSurface s = orv::headless::CaptureWindow(Control->GetHandle());
    std::vector<orv::TPixel> pixels;
    for (int y = button.Top; y < button.Bottom; ++y)
      for (int x = button.Left; x < button.Right; ++x) pixels.push_back(s.Pixel(x, y));
    return pixels;
  };
  const TPoint empty = Control->ClientToScreen(TPoint{Control->GetClientWidth() - 20, Control->GetClientHeight() - 20});
  orv::headless::MouseMove(empty.X, empty.Y);
  Run();
  const auto plain = buttonPixels();
  orv::headless::MouseMove(onButton.X, onButton.Y);
  Run();
  ASSERT_EQ(Control->GetHotData().HitTest, fhtAddCondition);
  ASSERT_NE(buttonPixels(), plain) << "the hovered button looks hot";
  // Off every window of the program.
  const TPoint desktop{Form->GetLeft() / 2, Form->GetTop() / 2};
  const HWND there = WindowFromPoint(POINT{desktop.X, desktop.Y});
  ASSERT_TRUE(there != Form->GetHandle() && !IsChild(Form->GetHandle(), there));
  orv::headless::MouseMove(desktop.X, desktop.Y);
  Run();
  orv::headless::AdvanceTime(50);
  Run();
  EXPECT_EQ(Control->GetHotData().HitTest, fhtNone);
  EXPECT_EQ(Control->GetViewInfo()->GetAddConditionButtonState(), cxbsNormal);
  EXPECT_EQ(buttonPixels(), plain);
}

// The chooser lies exactly over the part it changes, and the part keeps its focus frame around it
// while the chooser has the focus.
TEST_F(FilterControlTest, TheChooserCoversItsPartInsideTheFocusFrame) {
  Show();
  Control->SetFocus();
  Run();
  Key(VK_INSERT);
  ASSERT_EQ(Control->GetFocusedPart(), fhtItem);
  const TRect item = Condition(1)->GetItemRect();
  Key(VK_RETURN);
  ASSERT_TRUE(Control->GetChooser()->HasOpenPopup());
  EXPECT_EQ(Control->GetChooser()->GetBoundsRect(), item);
  ASSERT_TRUE(Control->GetChooser()->Focused());
  Control->Update();
  const TRect frame = Control->GetViewInfo()->GetFocusRect();
  ASSERT_EQ(frame, (TRect{item.Left - 1, item.Top - 1, item.Right + 1, item.Bottom + 1}));
  const COLORREF background = ColorToRGB(Control->GetColor());
  Integer framed = 0;
  for (Integer x = frame.Left; x < frame.Right; ++x)
    if (ControlPixel(Control, x, frame.Top) != background) ++framed;
  EXPECT_GT(framed, frame.Width() / 3) << "a dotted frame runs along the top";
  EXPECT_TRUE(Golden(Control, "item-chooser.png"));
  Key(VK_ESCAPE);
}

// A skin paints the control on its content colour.
TEST_F(FilterControlTest, ASkinLaysTheControlOnItsContentColour) {
  RegisterLookAndFeelPainter(&AquaContentSkin());
  GetExtendedStylePainters()->Register("FilterAquaSkin", &AquaContentSkin());
  Show();
  Run();
  const TPoint empty{Control->GetClientWidth() - 20, Control->GetClientHeight() - 20};
  EXPECT_EQ(ControlPixel(Control, empty.X, empty.Y), ColorToRGB(Control->GetColor()));
  Control->GetLookAndFeel()->SetSkinName("FilterAquaSkin");
  Run();
  Control->Update();
  EXPECT_EQ(ControlPixel(Control, empty.X, empty.Y), ColorToRGB(clAqua));
  Control->GetLookAndFeel()->SetSkinName("");
  Run();
  Control->Update();
  EXPECT_EQ(ControlPixel(Control, empty.X, empty.Y), ColorToRGB(Control->GetColor()));
  GetExtendedStylePainters()->Unregister("FilterAquaSkin");
}

// A colour given to a shown control, or taken from its parent, reaches the value cells at once:
// they lie on the control's colour like the rest of the row, not on the colour they were laid
// out on.
TEST_F(FilterControlTest, ValueCellsTakeANewControlColourAtOnce) {
  Link->Criteria->GetRoot()->AddItem(Item(0), focEqual, Variant(AnsiString("abcdef")), "abcdef");
  Control->LinkChanged();
  Show();
  Run();
  ASSERT_EQ(Control->GetRowCount(), 2);
  const TRect cell = Condition(1)->GetValues()->GetValue(0)->ValueRect;
  ASSERT_FALSE(RectIsEmpty(cell));
  const TPoint inCell{cell.Left + 1, cell.Top + 1};
  ASSERT_EQ(ControlPixel(Control, inCell.X, inCell.Y), ColorToRGB(clBtnFace));
  Control->SetColor(clYellow);
  Run();
  Control->Update();
  EXPECT_EQ(ControlPixel(Control, inCell.X, inCell.Y), ColorToRGB(clYellow)) << "a colour set at run time";
  Control->SetParentColor(true);
  Form->SetColor(clLime);
  Run();
  Control->Update();
  EXPECT_EQ(Control->GetColor(), clLime);
  EXPECT_EQ(ControlPixel(Control, inCell.X, inCell.Y), ColorToRGB(clLime)) << "the parent's colour";
}

// A filter control read from a form description onto a form already on the screen is laid out
// in the font it was read with, as one made in code with that font is.
TEST_F(FilterControlTest, AControlReadOntoAShownFormIsLaidOutInTheFontItWasReadWith) {
  Control->GetFont()->SetHeight(-30);
  Show();
  Run();
  const Integer expected = Control->GetViewInfo()->GetRowHeight();
  Owned<TForm> host(new TForm(nullptr));
  host->AfterConstruction();
  host->SetBounds(100, 100, 420, 220);
  host->Show();
  Run();
  ASSERT_TRUE(host->HandleAllocated());
  // The look and feel, read before the font, lays the control out while it is still being read
  // (its chooser takes the painter's colour); the font that follows must still count.
  for (const char* before : {"", "    LookAndFeel.Kind = lfFlat\n"}) {
    SCOPED_TRACE(before);
    orv::ReadComponentFromText(host.get(), std::string("object Host: TForm\n"
                                                       "  object Filter: TcxFilterControl\n") +
                                               before +
                                               "    Width = 400\n"
                                               "    Height = 200\n"
                                               "    Font.Height = -30\n"
                                               "    Font.Name = '" +
                                               orv::kTestFontFace + "'\n  end\nend\n");
    auto* read = dynamic_cast<TcxFilterControl*>(host->FindComponent("Filter"));
    ASSERT_NE(read, nullptr);
    ASSERT_TRUE(read->HandleAllocated());
    EXPECT_EQ(read->GetViewInfo()->GetRowHeight(), expected);
    orv::Free(read);
  }
  host->Hide();
}

// A control that takes its parent's font keeps the part fonts of its description: the parent's
// font, handed over again once the control is read, is the font it already has.
TEST_F(FilterControlTest, PartFontsOfADescriptionSurviveTheParentsFont) {
  auto hostWithFilter = [] {
    Owned<TForm> host(new TForm(nullptr));
    host->AfterConstruction();
    host->SetName("Host");
    return host;
  };
  Owned<TForm> source = hostWithFilter();
  auto* written = new TcxFilterControl(source.get());
  written->SetName("Filter");
  written->SetParent(source.get());
  ASSERT_TRUE(written->GetParentFont());
  written->GetFontValue()->SetHeight(-25);
  written->GetFontItem()->SetName("Courier New");
  written->GetFontCondition()->SetCharset(RUSSIAN_CHARSET);
  const std::string text = orv::WriteComponentToText(source.get());
  ASSERT_NE(text.find("FontValue.Height = -25"), std::string::npos) << text;

  Owned<TForm> target = hostWithFilter();
  orv::ReadComponentFromText(target.get(), text);
  auto* read = dynamic_cast<TcxFilterControl*>(target->FindComponent("Filter"));
  ASSERT_NE(read, nullptr);
  EXPECT_TRUE(read->GetParentFont());
  EXPECT_EQ(read->GetFontValue()->GetHeight(), -25);
  EXPECT_EQ(read->GetFontItem()->GetName(), "Courier New");
  EXPECT_EQ(read->GetFontCondition()->GetCharset(), RUSSIAN_CHARSET);
  EXPECT_EQ(orv::WriteComponentToText(target.get()), text);

  // A real change of the control's font still hands its face and size to every part.
  read->GetFont()->SetHeight(-15);
  for (TFont* part : {read->GetFontBoolOperator(), read->GetFontItem(), read->GetFontCondition(), read->GetFontValue()}) {
    EXPECT_EQ(part->GetHeight(), -15);
    EXPECT_EQ(part->GetName(), read->GetFont()->GetName());
  }
}

// On a form of a font of its own, a control that takes its parent's font gets that font only once
// it is read: the part fonts its description sets keep their face, size and charset, and the
// others take the form's.
TEST_F(FilterControlTest, PartFontsOfADescriptionSurviveAFormFontOfItsOwn) {
  auto hostWithFont = [] {
    Owned<TForm> host(new TForm(nullptr));
    host->AfterConstruction();
    host->SetName("Host");
    host->GetFont()->SetHeight(-19);
    host->GetFont()->SetName("Courier New");
    return host;
  };
  Owned<TForm> source = hostWithFont();
  auto* written = new TcxFilterControl(source.get());
  written->SetName("Filter");
  written->SetParent(source.get());
  ASSERT_TRUE(written->GetParentFont());
  ASSERT_EQ(written->GetFontItem()->GetHeight(), -19);
  written->GetFontValue()->SetHeight(-25);
  written->GetFontCondition()->SetCharset(RUSSIAN_CHARSET);
  const std::string text = orv::WriteComponentToText(source.get());
  ASSERT_NE(text.find("FontValue.Height = -25"), std::string::npos) << text;
  ASSERT_EQ(text.find("FontItem."), std::string::npos) << text;

  Owned<TForm> target = hostWithFont();
  orv::ReadComponentFromText(target.get(), text);
  auto* read = dynamic_cast<TcxFilterControl*>(target->FindComponent("Filter"));
  ASSERT_NE(read, nullptr);
  EXPECT_TRUE(read->GetParentFont());
  EXPECT_EQ(read->GetFont()->GetHeight(), -19);
  EXPECT_EQ(read->GetFontValue()->GetHeight(), -25);
  EXPECT_EQ(read->GetFontCondition()->GetCharset(), RUSSIAN_CHARSET);
  for (TFont* part : {read->GetFontBoolOperator(), read->GetFontItem(), read->GetFontCondition()}) {
    EXPECT_EQ(part->GetHeight(), -19);
    EXPECT_EQ(part->GetName(), "Courier New");
  }
  EXPECT_EQ(orv::WriteComponentToText(target.get()), text);

  // Once read, a new font of the form reaches every part again.
  target->GetFont()->SetHeight(-15);
  for (TFont* part : {read->GetFontBoolOperator(), read->GetFontItem(), read->GetFontCondition(), read->GetFontValue()})
    EXPECT_EQ(part->GetHeight(), -15);

  // A description that gives a part font only another colour leaves it the form's face and size.
  Owned<TForm> colourOnly = hostWithFont();
  orv::ReadComponentFromText(colourOnly.get(), "object Host: TForm\n"
                                               "  object Filter: TcxFilterControl\n"
                                               "    FontItem.Color = clRed\n"
                                               "  end\n"
                                               "end\n");
  auto* coloured = dynamic_cast<TcxFilterControl*>(colourOnly->FindComponent("Filter"));
  ASSERT_NE(coloured, nullptr);
  EXPECT_EQ(coloured->GetFontItem()->GetColor(), clRed);
  EXPECT_EQ(coloured->GetFontItem()->GetHeight(), -19);
  EXPECT_EQ(coloured->GetFontItem()->GetName(), "Courier New");
}

// On a form of a font of its own, a part font given back the face and size of a new font is
// stored (it differs from the control's) and comes back as saved, not in the form's font.
TEST_F(FilterControlTest, APartFontOfTheDefaultFaceSurvivesAFormFontOfItsOwn) {
  auto hostWithFont = [] {
    Owned<TForm> host(new TForm(nullptr));
    host->AfterConstruction();
    host->SetName("Host");
    host->GetFont()->SetHeight(-19);
    host->GetFont()->SetName("Courier New");
    return host;
  };
  const TFont fresh;
  Owned<TForm> source = hostWithFont();
  auto* written = new TcxFilterControl(source.get());
  written->SetName("Filter");
  written->SetParent(source.get());
  ASSERT_TRUE(written->GetParentFont());
  written->GetFontValue()->SetName(fresh.GetName());
  written->GetFontValue()->SetHeight(fresh.GetHeight());
  const std::string text = orv::WriteComponentToText(source.get());
  ASSERT_NE(text.find("FontValue.Name = '" + fresh.GetName() + "'"), std::string::npos) << text;

  Owned<TForm> target = hostWithFont();
  orv::ReadComponentFromText(target.get(), text);
  auto* read = dynamic_cast<TcxFilterControl*>(target->FindComponent("Filter"));
  ASSERT_NE(read, nullptr);
  EXPECT_TRUE(read->GetParentFont());
  EXPECT_EQ(read->GetFontValue()->GetName(), fresh.GetName());
  EXPECT_EQ(read->GetFontValue()->GetHeight(), fresh.GetHeight());
  EXPECT_EQ(read->GetFontItem()->GetName(), "Courier New");
  EXPECT_EQ(read->GetFontItem()->GetHeight(), -19);
  EXPECT_EQ(orv::WriteComponentToText(target.get()), text);
}

// Rows are one and a half times the tallest line high, a half pixel counting as a whole one: a
// larger item font makes every row, and the add-condition button's line, that much taller.
TEST_F(FilterControlTest, RowsAreOneAndAHalfTheTallestLineHighRoundedUp) {
  Show();
  Control->SetFocus();
  Run();
  Key(VK_INSERT);
  ASSERT_EQ(Control->GetRowCount(), 2);
  TcxCanvas* canvas = Control->GetViewInfo()->GetCanvas();
  // Odd and even line heights of the test font, each taller than the value cells.
  for (Integer height : {-20, -22, -24, -27}) {
    SCOPED_TRACE(height);
    Control->GetFontItem()->SetHeight(height);
    const Integer line = canvas->FontHeight(Control->GetFontItem());
    const Integer expected = (line * 3 + 1) / 2;
    EXPECT_EQ(Row(1)->GetRowRect().Top - Row(0)->GetRowRect().Top, expected) << line;
    EXPECT_EQ(Row(1)->GetRowRect().Height(), expected);
    EXPECT_EQ(Control->GetViewInfo()->GetAddConditionRect().Bottom, Row(1)->GetRowRect().Bottom + expected - 2);
  }
}

// Closing a chooser without a change, with Esc or with Enter on the entry it showed, leaves the
// condition as it was and the focus on the part the chooser was opened on.
TEST_F(FilterControlTest, AChooserClosedWithoutAChangeLeavesTheFocusOnItsPart) {
  Link->Criteria->GetRoot()->AddItem(Item(2), focEqual, Variant(60), "60");
  Control->SetLinkComponent(nullptr);
  Control->SetLinkComponent(Link);
  Show();
  Control->SetFocus();
  Run();
  const struct {
    TcxFilterControlHitTest Part;
    int Key;
  } cases[] = {{fhtItem, VK_ESCAPE}, {fhtItem, VK_RETURN}, {fhtOperator, VK_ESCAPE}, {fhtOperator, VK_RETURN}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.Part) + (c.Key == VK_ESCAPE ? " Esc" : " Enter"));
    Control->SetFocusedPart(c.Part, Row(1));
    Key(VK_RETURN);
    ASSERT_TRUE(Control->GetChooser()->HasOpenPopup());
    Key(c.Key);
    EXPECT_FALSE(Control->GetChooser()->HasOpenPopup());
    EXPECT_EQ(Control->GetFocusedRow(), Row(1));
    EXPECT_EQ(int(Control->GetFocusedPart()), int(c.Part));
    EXPECT_EQ(Condition(1)->GetItemText(), "LAT");
    EXPECT_EQ(int(Condition(1)->GetOperator()), int(fcopEqual));
    EXPECT_EQ(VarToStr(Condition(1)->GetValues()->GetValue(0)->Value), "60");
  }
  // A new entry moves on: the operator, then the value.
  Control->SetFocusedPart(fhtOperator, Row(1));
  Key(VK_RETURN);
  PickInChooser("is greater than");
  EXPECT_EQ(Control->GetFocusedPart(), fhtValue);
  EXPECT_EQ(Control->GetFocusedValueIndex(), 0);
}

// Two items may share a caption (two columns both called the same): the item chooser opened on a
// condition of the second one and closed without a choice leaves the condition on its own item,
// with its operator and value.
TEST_F(FilterControlTest, AnItemChooserClosedWithoutAChoiceKeepsAnItemWhoseCaptionAnotherShares) {
  Item(1)->Caption = "COUNTRY";
  Link->Criteria->GetRoot()->AddItem(Item(1), focEqual, Variant(AnsiString("Paris")), "Paris");
  Control->SetLinkComponent(nullptr);
  Control->SetLinkComponent(Link);
  Show();
  Control->SetFocus();
  Run();
  for (int k : {VK_ESCAPE, VK_RETURN}) {
    SCOPED_TRACE(k == VK_ESCAPE ? "Esc" : "Enter");
    Control->SetFocusedPart(fhtItem, Row(1));
    Key(VK_RETURN);
    ASSERT_TRUE(Control->GetChooser()->HasOpenPopup());
    Key(k);
    EXPECT_FALSE(Control->GetChooser()->HasOpenPopup());
    Control->ApplyFilter();
    EXPECT_EQ(Describe(Link->Criteria->GetRoot()), "AND(CITY 0 Paris)");
    EXPECT_EQ(Control->GetFocusedPart(), fhtItem);
  }
  // The twin is still a choice of its own: Up picks the first item of that caption.
  Control->SetFocusedPart(fhtItem, Row(1));
  Key(VK_RETURN);
  ASSERT_TRUE(Control->GetChooser()->HasOpenPopup());
  Key(VK_UP);
  Key(VK_RETURN);
  EXPECT_EQ(Condition(1)->GetItemIndex(), 0);
  EXPECT_EQ(Control->GetFocusedPart(), fhtOperator);
}

// A condition may name an item the chooser does not offer (its editor enters no filter values; the
// condition came from a program or a filter file): the chooser opened on it and closed with Esc
// leaves the condition as it was, also after another chooser was open before.
TEST_F(FilterControlTest, AnItemChooserClosedWithEscKeepsAnItemItDoesNotOffer) {
  ASSERT_NE(TdxPNGImage::StaticClass(), nullptr);
  Owned<TcxBlobEditProperties> blob(new TcxBlobEditProperties(nullptr));
  auto guard = UseItemProperties(1, blob.get());
  Show();
  for (TcxFilterControlHitTest before : {fhtItem, fhtOperator}) {
    SCOPED_TRACE(int(before));
    Link->Criteria->RemoveAllItems();
    Link->Criteria->GetRoot()->AddItem(Item(1), focEqual, Variant(AnsiString("Paris")), "Paris");
    Control->SetLinkComponent(nullptr);
    Control->SetLinkComponent(Link);
    Control->SetFocus();
    Run();
    Control->SetFocusedPart(before, Row(1));
    Key(VK_RETURN);
    ASSERT_TRUE(Control->GetChooser()->HasOpenPopup());
    Key(VK_ESCAPE);
    Control->SetFocusedPart(fhtItem, Row(1));
    Key(VK_RETURN);
    ASSERT_TRUE(Control->GetChooser()->HasOpenPopup());
    Key(VK_ESCAPE);
    EXPECT_FALSE(Control->GetChooser()->HasOpenPopup());
    Control->ApplyFilter();
    EXPECT_EQ(Describe(Link->Criteria->GetRoot()), "AND(CITY 0 Paris)");
  }
}

// A program moves the focus while the user types a value: Enter puts the value into the cell it
// was typed in.
TEST_F(FilterControlTest, AValueTypedWhileAProgramMovesTheFocusGoesIntoItsOwnCell) {
  Link->Criteria->GetRoot()->AddItem(Item(2), focEqual, Variant(60), "60");
  Control->SetLinkComponent(nullptr);
  Control->SetLinkComponent(Link);
  Show();
  Control->SetFocus();
  Run();
  Control->SetFocusedPart(fhtValue, Row(1), 0);
  Type("7");
  ASSERT_NE(Control->GetValueEditor(), nullptr);
  Control->SetFocusedPart(fhtBoolOperator, Control->GetRoot());
  Key(VK_RETURN);
  EXPECT_EQ(Control->GetValueEditor(), nullptr);
  EXPECT_EQ(Control->GetFocusedRow(), Control->GetRoot());
  EXPECT_EQ(Control->GetFocusedPart(), fhtBoolOperator);
  Control->ApplyFilter();
  EXPECT_EQ(Describe(Link->Criteria->GetRoot()), "AND(LAT 0 7)");
}

// A program adds a condition while the user types a value: the new row stays empty and the value
// goes into the row it was typed in.
TEST_F(FilterControlTest, AConditionAddedWhileAValueIsTypedLeavesTheValueToItsOwnRow) {
  Link->Criteria->GetRoot()->AddItem(Item(2), focEqual, Variant(60), "60");
  Control->SetLinkComponent(nullptr);
  Control->SetLinkComponent(Link);
  Show();
  Control->SetFocus();
  Run();
  Control->SetFocusedPart(fhtValue, Row(1), 0);
  Type("8");
  ASSERT_NE(Control->GetValueEditor(), nullptr);
  Control->AddCondition();
  ASSERT_EQ(Control->GetRowCount(), 3);
  EXPECT_EQ(Control->GetFocusedRow(), Row(2));
  Key(VK_RETURN);
  EXPECT_EQ(Control->GetValueEditor(), nullptr);
  EXPECT_TRUE(VarIsNull(Condition(2)->GetValues()->GetValue(0)->Value)) << "the new row took the typed value";
  Control->ApplyFilter();
  EXPECT_EQ(Describe(Link->Criteria->GetRoot()), "AND(LAT 0 8, COUNTRY 6 null)");
}

// Shift+Tab from the row below an in-list condition lands on its add-value button; Left from
// there goes to the list's last value, framed, and Enter opens its editor.
TEST_F(FilterControlTest, LeftFromAnAddValueButtonReachedBackwardsFocusesTheLastValue) {
  TcxFilterCriteriaItemList* root = Link->Criteria->GetRoot();
  root->AddItem(Item(1), focInList, VarArrayOf({Variant(AnsiString("a")), Variant(AnsiString("b"))}), "a;b");
  root->AddItem(Item(2), focEqual, Variant(60), "60");
  Control->SetLinkComponent(nullptr);
  Control->SetLinkComponent(Link);
  Control->SetWantTabs(true);
  Show();
  Control->SetFocus();
  Control->SetFocusedPart(fhtButton, Row(2));
  Run();
  Key(VK_TAB, true);
  ASSERT_EQ(Control->GetFocusedRow(), Row(1));
  ASSERT_EQ(Control->GetFocusedPart(), fhtAddValue);
  Key(VK_LEFT);
  EXPECT_EQ(Control->GetFocusedPart(), fhtValue);
  EXPECT_EQ(Control->GetFocusedValueIndex(), 1);
  const TRect frame = Control->GetViewInfo()->GetFocusRect();
  const TRect cell = Condition(1)->GetValues()->GetValue(1)->ValueRect;
  EXPECT_EQ(frame.Left, cell.Left - 1);
  EXPECT_EQ(frame.Right, cell.Right + 1);
  Key(VK_RETURN);
  ASSERT_NE(Control->GetValueEditor(), nullptr);
  Type("c");
  Key(VK_RETURN);
  Control->ApplyFilter();
  EXPECT_EQ(Describe(Link->Criteria->GetRoot()), "AND(CITY 10 a;c, LAT 0 60)");
}

// A click on a value opens its editor with the press replayed where it was made: a click on the
// drop-down button of a combo box item's value presses that button, so its list opens.
TEST_F(FilterControlTest, AClickOnAValuesDropDownButtonOpensItsList) {
  Owned<TcxImageComboBoxProperties> codes(new TcxImageComboBoxProperties(nullptr));
  for (const char* value : {"ru", "fr"}) {
    TcxImageComboBoxItem* item = codes->GetItems()->Add();
    item->SetValue(Variant(AnsiString(value)));
    item->SetDescription(AnsiString(value) + "!");
  }
  const auto release = UseItemProperties(0, codes.get());
  Link->Criteria->GetRoot()->AddItem(Item(0), focEqual, Variant(AnsiString("ru")), "ru");
  Control->LinkChanged();
  Show();
  Control->SetFocus();
  Control->SetFocusedPart(fhtValue, Row(1), 0);
  Run();
  auto* cell = dynamic_cast<TcxImageComboBoxViewInfo*>(Condition(1)->GetValues()->GetValue(0)->ViewInfo);
  ASSERT_TRUE(cell);
  ASSERT_EQ(cell->GetButtonCount(), 1) << "the focused value shows its button";
  const TRect button = cell->GetButton(0)->VisibleBounds;
  ASSERT_FALSE(RectIsEmpty(button));
  ClickAt(button);
  auto* edit = dynamic_cast<TcxCustomDropDownEdit*>(Control->GetValueEditor());
  ASSERT_NE(edit, nullptr);
  EXPECT_TRUE(edit->HasOpenPopup());
  edit->CloseUp(dcrCancel);
  Run();
  Control->CloseValueEditor(false);
}

// A check-box or a radio-group item is filtered by one of its own values, picked from the value
// editor's list: the condition takes that value with its caption, and the editor opened on the
// condition again shows that entry.
TEST_F(FilterControlTest, AValuePickedForACheckBoxOrRadioGroupItemIsOneOfTheItemsValues) {
  Owned<TcxCheckBoxProperties> check(new TcxCheckBoxProperties(nullptr));
  check->SetValueChecked(Variant(AnsiString("Y")));
  check->SetValueUnchecked(Variant(AnsiString("N")));
  AnsiString uncheckedText;
  check->EditValueToDisplayText(check->GetValueUnchecked(), uncheckedText);
  Owned<TcxRadioGroupProperties> radio(new TcxRadioGroupProperties(nullptr));
  radio->GetRadioItems()->Add()->SetCaption("Low");
  radio->GetRadioItems()->GetItem(0)->SetValue(Variant(AnsiString("L")));
  radio->GetRadioItems()->Add()->SetCaption("High");
  radio->GetRadioItems()->GetItem(1)->SetValue(Variant(AnsiString("H")));
  const auto checkGuard = UseItemProperties(0, check.get());
  const auto radioGuard = UseItemProperties(1, radio.get());
  struct TCase {
    const char* Item;
    Integer Entry;
    const char* Value;
    AnsiString Text;
  };
  const TCase cases[] = {{"COUNTRY", 1, "N", uncheckedText}, {"CITY", 1, "H", "High"}};
  Show();
  Control->SetFocus();
  Run();
  Integer row = 0;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Item);
    ++row;
    Key(VK_INSERT);  // a condition on COUNTRY, focused on its item
    if (AnsiString(c.Item) == "COUNTRY") {
      Key(VK_RIGHT);
    } else {
      Key(VK_RETURN);
      PickInChooser(c.Item);
    }
    ASSERT_EQ(Condition(row)->GetOperator(), fcopEqual);
    Key(VK_RIGHT);
    ASSERT_EQ(Control->GetFocusedPart(), fhtValue);
    Key(VK_RETURN);
    ASSERT_NE(Control->GetValueEditor(), nullptr);
    Key(VK_F4);
    for (Integer i = 0; i <= c.Entry; ++i) Key(VK_DOWN);
    Key(VK_RETURN);  // the list closes on the entry
    Key(VK_RETURN);  // the value is taken
    ASSERT_EQ(Control->GetValueEditor(), nullptr);
    TcxValueInfo* value = Condition(row)->GetValues()->GetValue(0);
    EXPECT_EQ(VarToStr(value->Value), c.Value);
    EXPECT_EQ(value->ValueText, c.Text);
  }
  Control->ApplyFilter();
  EXPECT_EQ(Describe(Link->Criteria->GetRoot()),
            "AND(COUNTRY 0 " + orv::AnsiToUtf8(uncheckedText) + ", CITY 0 High)");

  // Conditions on the first entries, copied from the link: each value editor opens on its entry.
  Link->Criteria->RemoveAllItems();
  Link->Criteria->AddItem(nullptr, Item(0), focEqual, Variant(AnsiString("Y")), "Y");
  Link->Criteria->AddItem(nullptr, Item(1), focEqual, Variant(AnsiString("L")), "Low");
  Control->LinkChanged();
  for (Integer i = 1; i <= 2; ++i) {
    SCOPED_TRACE(i);
    Control->SetFocusedPart(fhtValue, Row(i), 0);
    Key(VK_RETURN);
    auto* combo = dynamic_cast<TcxComboBox*>(Control->GetValueEditor());
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->GetItemIndexProperty(), 0);
    Key(VK_ESCAPE);
  }
}

// The value editor of a check-box or a radio-group item lists the item's values in the item's own
// order, also when the same editor has just served a sorted combo-box item: it shows the
// condition's own value.
TEST_F(FilterControlTest, ACheckBoxOrRadioGroupValueListKeepsItsOrderAfterASortedComboBox) {
  Owned<TcxComboBoxProperties> sorted(new TcxComboBoxProperties(nullptr));
  sorted->GetItems()->Add("b");
  sorted->GetItems()->Add("a");
  sorted->SetSorted(true);
  Owned<TcxCheckBoxProperties> check(new TcxCheckBoxProperties(nullptr));
  check->SetValueChecked(Variant(AnsiString("Y")));
  check->SetValueUnchecked(Variant(AnsiString("N")));
  AnsiString checkedText, uncheckedText;
  check->EditValueToDisplayText(check->GetValueChecked(), checkedText);
  check->EditValueToDisplayText(check->GetValueUnchecked(), uncheckedText);
  Owned<TcxRadioGroupProperties> radio(new TcxRadioGroupProperties(nullptr));
  radio->GetRadioItems()->Add()->SetCaption("Low");
  radio->GetRadioItems()->GetItem(0)->SetValue(Variant(10));
  radio->GetRadioItems()->Add()->SetCaption("High");
  radio->GetRadioItems()->GetItem(1)->SetValue(Variant(20));
  const auto sortedGuard = UseItemProperties(1, sorted.get());
  const auto checkGuard = UseItemProperties(0, check.get());
  const auto radioGuard = UseItemProperties(2, radio.get());
  Link->Criteria->AddItem(nullptr, Item(1), focEqual, Variant(AnsiString("a")), "a");
  Link->Criteria->AddItem(nullptr, Item(0), focEqual, Variant(AnsiString("Y")), checkedText);
  Link->Criteria->AddItem(nullptr, Item(2), focEqual, Variant(20), "High");
  Control->LinkChanged();
  Show();
  Control->SetFocus();
  Run();
  struct TCase {
    Integer Row;
    AnsiString First, Second, Shown;
  };
  for (const TCase& c : {TCase{2, checkedText, uncheckedText, checkedText}, TCase{3, "Low", "High", "High"}}) {
    SCOPED_TRACE(c.Row);
    Control->SetFocusedPart(fhtValue, Row(1), 0);  // the sorted combo box item's value
    Key(VK_RETURN);
    ASSERT_NE(Control->GetValueEditor(), nullptr);
    Key(VK_ESCAPE);
    Control->SetFocusedPart(fhtValue, Row(c.Row), 0);
    Key(VK_RETURN);
    auto* editor = dynamic_cast<TcxComboBox*>(Control->GetValueEditor());
    ASSERT_NE(editor, nullptr);
    TStrings* items = editor->GetProperties()->GetItems();
    ASSERT_EQ(items->GetCount(), 2);
    EXPECT_EQ(items->Get(0), c.First);
    EXPECT_EQ(items->Get(1), c.Second);
    EXPECT_EQ(editor->GetText(), c.Shown);
    Key(VK_ESCAPE);
  }
}

namespace {
// Counts the list entries a combo box's draw handler was asked to paint.
class TDrawLog : public TObject {
  ORV_CLASS(TDrawLog, TObject)
 public:
  TDrawLog() = default;
  void Draw(TcxCustomComboBox*, TcxCanvas*, Integer, const TRect&, TOwnerDrawState) { ++Count; }
  Integer Count = 0;
};
}  // namespace

// The value editor of a check-box or a radio-group item is a plain drop-down list of the item's
// values, also when the same editor has just served a combo-box item that types in capitals,
// hides what is typed, limits its length and draws its own entries: none of that comes along.
TEST_F(FilterControlTest, ACheckBoxOrRadioGroupValueEditorTakesNoSettingsFromAComboBoxItem) {
  TDrawLog drawLog;
  Owned<TcxComboBoxProperties> combo(new TcxComboBoxProperties(nullptr));
  combo->GetItems()->Add("a");
  combo->SetCharCase(ecUpperCase);
  combo->SetEchoMode(eemPassword);
  combo->SetMaxLength(1);
  combo->SetOnDrawItem(TcxEditDrawItemEvent(&drawLog, &TDrawLog::Draw));
  Owned<TcxCheckBoxProperties> check(new TcxCheckBoxProperties(nullptr));
  check->SetValueChecked(Variant(AnsiString("Y")));
  check->SetValueUnchecked(Variant(AnsiString("N")));
  AnsiString uncheckedText;
  check->EditValueToDisplayText(check->GetValueUnchecked(), uncheckedText);
  Owned<TcxRadioGroupProperties> radio(new TcxRadioGroupProperties(nullptr));
  radio->GetRadioItems()->Add()->SetCaption("Low");
  radio->GetRadioItems()->GetItem(0)->SetValue(Variant(10));
  radio->GetRadioItems()->Add()->SetCaption("High");
  radio->GetRadioItems()->GetItem(1)->SetValue(Variant(20));
  const auto comboGuard = UseItemProperties(1, combo.get());
  const auto checkGuard = UseItemProperties(0, check.get());
  const auto radioGuard = UseItemProperties(2, radio.get());
  Link->Criteria->AddItem(nullptr, Item(1), focEqual, Variant(AnsiString("a")), "a");
  Link->Criteria->AddItem(nullptr, Item(0), focEqual, Variant(AnsiString("Y")), "Y");
  Link->Criteria->AddItem(nullptr, Item(2), focEqual, Variant(10), "Low");
  Control->LinkChanged();
  Show();
  Control->SetFocus();
  Run();
  struct TCase {
    Integer Row;
    AnsiString Picked;
    const char* Value;
  };
  for (const TCase& c : {TCase{2, uncheckedText, "N"}, TCase{3, "High", "20"}}) {
    SCOPED_TRACE(c.Row);
    Control->SetFocusedPart(fhtValue, Row(1), 0);  // the combo-box item's value
    Key(VK_RETURN);
    ASSERT_NE(Control->GetValueEditor(), nullptr);
    Key(VK_ESCAPE);
    drawLog.Count = 0;
    Control->SetFocusedPart(fhtValue, Row(c.Row), 0);
    Key(VK_RETURN);
    auto* editor = dynamic_cast<TcxComboBox*>(Control->GetValueEditor());
    ASSERT_NE(editor, nullptr);
    TcxComboBoxProperties* properties = editor->GetProperties();
    EXPECT_EQ(properties->GetEchoMode(), eemNormal);
    EXPECT_EQ(properties->GetCharCase(), ecNormal);
    EXPECT_EQ(properties->GetMaxLength(), 0);
    Key(VK_F4);
    ASSERT_TRUE(editor->HasOpenPopup());
    Key(VK_DOWN);
    Key(VK_RETURN);  // the list closes on the second entry
    EXPECT_EQ(editor->GetText(), c.Picked);
    Key(VK_RETURN);  // the value is taken
    ASSERT_EQ(Control->GetValueEditor(), nullptr);
    EXPECT_EQ(drawLog.Count, 0);
    TcxValueInfo* value = Condition(c.Row)->GetValues()->GetValue(0);
    EXPECT_EQ(VarToStr(value->Value), c.Value);
    EXPECT_EQ(value->ValueText, c.Picked);
  }
}

// A label item's value is typed into the same text editor as a text item's; what the text item
// set on it (capitals, a hidden echo, a length limit) does not come along: the value is stored
// as typed.
TEST_F(FilterControlTest, ALabelItemsValueIsStoredAsTypedAfterATextItemsEditor) {
  Owned<TcxTextEditProperties> text(new TcxTextEditProperties(nullptr));
  text->SetCharCase(ecUpperCase);
  text->SetEchoMode(eemPassword);
  text->SetMaxLength(3);
  Owned<TcxLabelProperties> label(new TcxLabelProperties(nullptr));
  const auto textGuard = UseItemProperties(1, text.get());
  const auto labelGuard = UseItemProperties(0, label.get());
  Link->Criteria->AddItem(nullptr, Item(1), focEqual, Variant(AnsiString("ABC")), "ABC");
  Link->Criteria->AddItem(nullptr, Item(0), focEqual, Variant(AnsiString("x")), "x");
  Control->LinkChanged();
  Show();
  Control->SetFocus();
  Run();
  Control->SetFocusedPart(fhtValue, Row(1), 0);  // the text item's value
  Key(VK_RETURN);
  ASSERT_NE(Control->GetValueEditor(), nullptr);
  Key(VK_ESCAPE);
  Control->SetFocusedPart(fhtValue, Row(2), 0);
  Type("london");
  auto* editor = dynamic_cast<TcxTextEdit*>(Control->GetValueEditor());
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->GetProperties()->GetEchoMode(), eemNormal);
  Key(VK_RETURN);
  ASSERT_EQ(Control->GetValueEditor(), nullptr);
  TcxValueInfo* value = Condition(2)->GetValues()->GetValue(0);
  EXPECT_EQ(VarToStr(value->Value), "london");
  EXPECT_EQ(value->ValueText, "london");
  Control->ApplyFilter();
  EXPECT_EQ(Describe(Link->Criteria->GetRoot()), "AND(CITY 0 ABC, COUNTRY 0 london)");
}



// A row button's menu: on the root, "Clear &All" with its separator only while the root has rows;
// on any other row, "&Remove Row" always. Clear All picked by keys empties the tree.
TEST_F(FilterControlTest, TheRowMenuOffersClearAllOnTheRootAndRemoveRowElsewhere) {
  Show();
  Control->SetFocus();
  Run();
  struct TSeen {
    bool Shown = false;
    Integer Mode = -1;
    AnsiString Captions[4];
    bool Visible[4] = {};
  };
  // Clicks the row's button and reads the menu while it is open; `keys` then act in it.
  auto open = [&](TcxCustomRowViewInfo* row, std::vector<Word> keys) {
    TSeen seen;
    orv::headless::SetIdleHandler([&] {
      if (seen.Shown) return false;
      seen.Shown = true;
      seen.Mode = Control->GetChooserMode();
      TMenuItem* items = Control->GetRowMenu()->GetItems();
      for (Integer i = 0; i < 4; ++i) {
        seen.Captions[i] = items->GetItem(i)->GetCaption();
        seen.Visible[i] = items->GetItem(i)->GetVisible();
      }
      for (Word key : keys) orv::headless::PressKey(key);
      return true;
    });
    ClickAt(row->GetButtonRect());
    orv::headless::SetIdleHandler(nullptr);
    return seen;
  };

  TSeen seen = open(Control->GetRoot(), {VK_ESCAPE});
  ASSERT_TRUE(seen.Shown);
  EXPECT_EQ(seen.Mode, 1) << "a press is ignored while the menu is open";
  EXPECT_EQ(Control->GetChooserMode(), 0);
  EXPECT_EQ(seen.Captions[0], "Add &Condition");
  EXPECT_EQ(seen.Captions[1], "Add &Group");
  EXPECT_EQ(seen.Captions[2], "-");
  EXPECT_EQ(seen.Captions[3], "Clear &All");
  EXPECT_TRUE(seen.Visible[0] && seen.Visible[1]);
  EXPECT_FALSE(seen.Visible[2] || seen.Visible[3]) << "nothing to clear under an empty root";

  Key(VK_INSERT);
  Key(VK_INSERT);
  ASSERT_EQ(Control->GetRowCount(), 3);
  seen = open(Row(1), {VK_ESCAPE});
  EXPECT_EQ(seen.Captions[3], "&Remove Row");
  EXPECT_TRUE(seen.Visible[2] && seen.Visible[3]);
  EXPECT_EQ(Control->GetRowCount(), 3) << "Esc picks nothing";

  seen = open(Control->GetRoot(), {VK_UP, VK_RETURN});
  EXPECT_EQ(seen.Captions[3], "Clear &All");
  EXPECT_TRUE(seen.Visible[2] && seen.Visible[3]);
  EXPECT_EQ(Control->GetRowCount(), 1) << "Clear All leaves the root alone";
  EXPECT_EQ(Control->GetFocusedPart(), fhtBoolOperator);
}

// The vertical scroll bar's arrows move the first visible row one row at a time, and down no
// further than the add-condition button's line coming into view.
TEST_F(FilterControlTest, TheScrollBarArrowsStopWhereTheLastLineIsInView) {
  Show();
  Control->SetFocus();
  Run();
  for (Integer i = 0; i < 12; ++i) Key(VK_INSERT);
  ASSERT_EQ(Control->GetRowCount(), 13);
  const Integer rowHeight = Control->GetViewInfo()->GetRowHeight();
  const Integer visibleRows = Control->GetClientBounds().Height() / rowHeight;
  const Integer lastTop = Control->GetRowCount() - visibleRows + 1;
  ASSERT_GT(lastTop, 2);
  EXPECT_EQ(Control->GetTopVisibleRow(), lastTop) << "the new row's add-condition line is in view";
  TcxControlScrollBar* bar = Control->GetVScrollBar();
  ASSERT_TRUE(bar->GetVisible());
  EXPECT_EQ(bar->GetData().Max, Control->GetRowCount() - 1);
  EXPECT_EQ(bar->GetData().PageSize, visibleRows - 1);
  auto clickArrow = [&](bool down) {
    const TPoint p = bar->ClientToScreen(TPoint{bar->GetWidth() / 2, down ? bar->GetHeight() - 3 : 3});
    orv::headless::AdvanceTime(1000);
    orv::headless::Click(p.X, p.Y);
    Run();
  };
  clickArrow(false);
  clickArrow(false);
  EXPECT_EQ(Control->GetTopVisibleRow(), lastTop - 2);
  EXPECT_EQ(bar->GetData().Position, lastTop - 2);
  EXPECT_EQ(Row(lastTop - 2)->GetRowRect().Top, Control->GetClientBounds().Top);
  for (Integer i = 0; i < 5; ++i) clickArrow(true);
  EXPECT_EQ(Control->GetTopVisibleRow(), lastTop);
  EXPECT_EQ(bar->GetData().Position, lastTop);
}

// Groups added one inside the other from the row menu widen the rows until the horizontal scroll
// bar comes: the add-condition button and the new condition, scrolled into view by the same
// step, stay above the bar.
TEST_F(FilterControlTest, AHorizontalScrollBarThatComesWithANewGroupLeavesTheAddConditionButtonInView) {
  Control->SetBounds(0, 0, 420, 207);
  Show();
  Control->SetFocus();
  Run();
  auto addGroupFromTheRowMenu = [&] {
    Key(VK_LEFT);  // from the root's boolean operator or the new condition's item to the row's button
    ASSERT_EQ(Control->GetFocusedPart(), fhtButton);
    bool shown = false;
    orv::headless::SetIdleHandler([&] {
      if (shown) return false;
      shown = true;
      for (Word key : {VK_DOWN, VK_DOWN, VK_RETURN}) orv::headless::PressKey(key);  // "Add Group"
      return true;
    });
    Key(VK_RETURN);
    orv::headless::SetIdleHandler(nullptr);
    ASSERT_TRUE(shown);
  };
  Integer groups = 0;
  while (!Control->GetHScrollBar()->GetVisible() && groups < 10) {
    const Integer rows = Control->GetRowCount();
    addGroupFromTheRowMenu();
    ++groups;
    ASSERT_EQ(Control->GetRowCount(), rows + 2);
    const TRect client = Control->GetClientBounds();
    EXPECT_LE(Control->GetViewInfo()->GetAddConditionRect().Bottom, client.Bottom) << groups << " groups";
    ASSERT_EQ(Control->GetFocusedRow(), Row(Control->GetRowCount() - 1));
    EXPECT_EQ(Control->GetFocusedPart(), fhtItem);
    EXPECT_LE(Control->GetFocusedRow()->GetRowRect().Bottom, client.Bottom) << groups << " groups";
  }
  EXPECT_TRUE(Control->GetHScrollBar()->GetVisible());
}

// Values added to an in-list condition on the bottom line, by Enter or by a click on its
// add-value button, widen the row until the horizontal scroll bar comes: each new value, focused,
// stays inside the client area the bar leaves, and so does its row.
TEST_F(FilterControlTest, AValueAddedAtTheBottomStaysInViewWhenTheHorizontalScrollBarComes) {
  struct TWay {
    const char* Name;
    bool Click;
  };
  const TWay ways[] = {{"Enter", false}, {"click", true}};
  for (const TWay& way : ways) {
    SCOPED_TRACE(way.Name);
    Link->Criteria->Clear();
    TcxFilterCriteriaItemList* root = Link->Criteria->GetRoot();
    for (int i = 0; i < 12; ++i) root->AddItem(Item(2), focEqual, Variant(60), "60");
    root->AddItem(Item(1), focInList, VarArrayOf({Variant(AnsiString("a")), Variant(AnsiString("b"))}), "a;b");
    Control->SetLinkComponent(nullptr);
    Control->SetLinkComponent(Link);
    Control->SetBounds(0, 0, 420, 150);
    Show();
    Control->SetFocus();
    const Integer last = Control->GetRowCount() - 1;
    Control->SetFocusedPart(fhtAddValue, Row(last));
    Run();
    ASSERT_FALSE(Control->GetHScrollBar()->GetVisible());
    Integer added = 0;
    while (!Control->GetHScrollBar()->GetVisible() && added < 30) {
      if (way.Click) {
        ClickAt(Condition(last)->GetValues()->GetAddButtonRect());
      } else {
        ASSERT_EQ(Control->GetFocusedPart(), fhtAddValue) << added << " added";
        Key(VK_RETURN);
      }
      ++added;
      TcxValuesViewInfo* values = Condition(last)->GetValues();
      ASSERT_EQ(values->GetCount(), 2 + added);
      ASSERT_EQ(Control->GetFocusedRow(), Row(last));
      ASSERT_EQ(Control->GetFocusedPart(), fhtValue);
      ASSERT_EQ(Control->GetFocusedValueIndex(), values->GetCount() - 1);
      const TRect client = Control->GetClientBounds();
      const TRect cell = values->GetValue(values->GetCount() - 1)->ValueRect;
      EXPECT_LE(Row(last)->GetRowRect().Bottom, client.Bottom) << added << " added";
      EXPECT_GE(cell.Top, client.Top) << added << " added";
      EXPECT_GE(cell.Left, client.Left) << added << " added";
      EXPECT_LE(cell.Right, client.Right) << added << " added";
      if (!way.Click) Key(VK_RIGHT);  // from the new value on to the add-value button
    }
    EXPECT_TRUE(Control->GetHScrollBar()->GetVisible());
  }
}

// A control whose lines just fit: a value added to the in-list condition on the bottom line, by
// Enter or by a click on its add-value button, widens the row until the horizontal scroll bar comes;
// the bar leaves no room for the bottom line, so the vertical bar comes too and narrows the client
// area. The end of the row, the add-value button, is still in view, and so is the new value.
TEST_F(FilterControlTest, TheEndOfARowAValueIsAddedToStaysInViewWhenBothScrollBarsCome) {
  struct TWay {
    const char* Name;
    bool Click;
  };
  const TWay ways[] = {{"Enter", false}, {"click", true}};
  for (const TWay& way : ways) {
    SCOPED_TRACE(way.Name);
    Link->Criteria->Clear();
    TcxFilterCriteriaItemList* root = Link->Criteria->GetRoot();
    for (int i = 0; i < 6; ++i) root->AddItem(Item(2), focEqual, Variant(60), "60");
    root->AddItem(Item(1), focInList, VarArrayOf({Variant(AnsiString("a")), Variant(AnsiString("b"))}), "a;b");
    Control->SetLinkComponent(nullptr);
    Control->SetLinkComponent(Link);
    Control->SetBounds(0, 0, 420, 400);
    Show();
    // Just room for the rows and the add-condition line: the vertical bar stays away.
    const Integer lines = Control->GetRowCount() + 1;
    const Integer room = Control->GetClientBounds().Height() - lines * Control->GetViewInfo()->GetRowHeight();
    Control->SetBounds(0, 0, 420, 400 - room);
    Control->SetFocus();
    const Integer last = Control->GetRowCount() - 1;
    Control->SetFocusedPart(fhtAddValue, Row(last));
    Run();
    ASSERT_FALSE(Control->GetHScrollBar()->GetVisible());
    ASSERT_FALSE(Control->GetVScrollBar()->GetVisible());
    Integer added = 0;
    while (!Control->GetHScrollBar()->GetVisible() && added < 30) {
      if (way.Click)
        ClickAt(Condition(last)->GetValues()->GetAddButtonRect());
      else
        Key(VK_RETURN);
      ++added;
      TcxValuesViewInfo* values = Condition(last)->GetValues();
      ASSERT_EQ(values->GetCount(), 2 + added);
      ASSERT_EQ(Control->GetFocusedPart(), fhtValue);
      ASSERT_EQ(Control->GetFocusedValueIndex(), values->GetCount() - 1);
      const TRect client = Control->GetClientBounds();
      const TRect cell = values->GetValue(values->GetCount() - 1)->ValueRect;
      const TRect add = values->GetAddButtonRect();
      EXPECT_LE(Row(last)->GetRowRect().Bottom, client.Bottom) << added << " added";
      EXPECT_GE(cell.Left, client.Left) << added << " added";
      EXPECT_LE(add.Right, client.Right) << added << " added";
      if (!way.Click) Key(VK_RIGHT);  // from the new value on to the add-value button
    }
    ASSERT_TRUE(Control->GetHScrollBar()->GetVisible());
    EXPECT_TRUE(Control->GetVScrollBar()->GetVisible());
  }
}

// A change of translation renames the operators of the rows, the root and the null text.
TEST_F(FilterControlTest, ATranslationChangeRenamesOperatorsRootAndNullText) {
  Link->Criteria->GetRoot()->AddItem(Item(2), focEqual, Null(), "blank");
  Link->Criteria->GetRoot()->AddItem(Item(2), focEqual, Variant(5), "5");
  Control->LinkChanged();
  Control->SetNullString("(none)");
  Show();
  struct TReplacement {
    PResStringRec Rec;
    const char* Text;
  };
  const TReplacement replacements[] = {{&cxSFilterOperatorEqual, "EQ"},
                                       {&cxSFilterOperatorIsNull, "NONE"},
                                       {&cxSFilterRootGroupCaption, "ALL ROWS"},
                                       {&cxSFilterBoolOperatorAnd, "EVERY"},
                                       {&cxSFilterControlNullString, "NIL"}};
  auto translate = [](bool replaced, const TReplacement* first, const TReplacement* last) {
    for (const TReplacement* r = first; r != last; ++r)
      cxSetResourceString(r->Rec, replaced ? AnsiString(r->Text) : AnsiString(r->Rec->DefaultText));
    TdxResourceStringsRepository* repository = GetResourceStringsRepository();
    for (Integer i = 0; i < repository->GetListenerCount(); ++i) repository->GetListener(i)->TranslationChanged();
    Run();
  };
  translate(true, std::begin(replacements), std::end(replacements));
  EXPECT_EQ(Condition(1)->GetOperatorText(), "NONE");
  EXPECT_EQ(Condition(2)->GetOperatorText(), "EQ");
  EXPECT_EQ(Control->GetRoot()->GetCaption(), "ALL ROWS");
  EXPECT_EQ(Control->GetRoot()->GetBoolOperatorText(), "EVERY");
  EXPECT_EQ(Control->GetNullString(), "NIL") << "the null text is the translated one, whatever it was";
  translate(false, std::begin(replacements), std::end(replacements));
  EXPECT_EQ(Condition(2)->GetOperatorText(), "equals");
  EXPECT_EQ(Control->GetNullString(), "<empty>");
}

// A regular-expression mask's value editor opens without selecting (the mask filter helper turns
// AutoSelect off) with the caret at 0, in front of the characters the mask forces at its start.
// The keys typed there go behind those characters, as in an editor that selected them: a typed
// digit was refused in front of the ( of '('\d\d')', so nothing typed reached the value, and
// under (Ab)+ the first a went in front of the forced Ab and left the caret inside the text. A
// paste acts as typing: the pasted digits were lost.
TEST_F(FilterControlTest, AValueTypedUnderAMaskWithAForcedStartGoesBehindIt) {
  struct TRow {
    const char* Mask;
    const char* Keys;
    const char* Shown;
    Integer Caret;
    bool Pasted = false;  // Keys pasted with Ctrl+V instead of typed
  };
  const TRow rows[] = {
      {"'('\\d\\d')'", "42", "(42)", 4},
      {"'+7('\\d\\d\\d')'\\d\\d\\d-\\d\\d", "9161234567", "+7(916)123-45", 13},
      {"A(B|C)x{2}", "c", "ACxx", 4},
      {"(Ab)+", "aab", "AbAbAb", 6},
      {"'('\\d\\d')'", "42", "(42)", 4, true},
      {"'+7('\\d\\d\\d')'\\d\\d\\d-\\d\\d", "9161234567", "+7(916)123-45", 13, true},
  };
  for (const TRow& r : rows) {
    SCOPED_TRACE(std::string(r.Mask) + (r.Pasted ? " pasted " : " keys ") + r.Keys);
    Owned<TcxMaskEditProperties> mask(new TcxMaskEditProperties(nullptr));
    mask->SetMaskKind(emkRegExprEx);
    mask->SetEditMask(r.Mask);
    if (!Control) {
      Control = new TcxFilterControl(Form.get());
      Control->SetParent(Form.get());
      Control->SetBounds(0, 0, 420, 220);
    }
    const auto release = UseItemProperties(0, mask.get());
    Link->Criteria->Clear();
    Control->SetLinkComponent(nullptr);
    Control->SetLinkComponent(Link);
    Show();
    Control->SetFocus();
    Run();
    Key(VK_INSERT);  // COUNTRY equals <empty>
    Key(VK_RIGHT);
    Key(VK_RIGHT);
    ASSERT_EQ(Control->GetFocusedPart(), fhtValue);
    if (r.Pasted) {
      orv::headless::SetDesktopClipboard(r.Keys);
      Key('V', false, true);
    } else {
      for (const char* k = r.Keys; *k; ++k) Type(AnsiString(1, *k));
    }
    auto* edit = dynamic_cast<TcxMaskEdit*>(Control->GetValueEditor());
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->GetInnerText(), r.Shown);
    EXPECT_EQ(edit->GetInnerSelStart(), r.Caret);
    Key(VK_RETURN);
    EXPECT_EQ(Control->GetValueEditor(), nullptr);
    EXPECT_EQ(VarToStr(Condition(1)->GetValues()->GetValue(0)->Value), r.Shown);
  }
}
