// The filter edit helpers: the registry finds the helper of the most derived editor kind, and a
// helper prepares a plain copy of a column's properties for entering a filter value.
#include <gtest/gtest.h>

#include <memory>

#include "components/data/cxDataStorage.h"
#include "components/editors/cxFilterControlUtils.h"
#include "components/editors/cxMaskEdit.h"
#include "components/editors/cxTextEdit.h"
#include "platform/controls/tests/support/HeadlessFormTest.h"

namespace {

using orv::test::Owned;

// Gives the change event below a real object and method to point at. The body is empty because the
// test looks at whether a handler is set, not at a call.
class TFilterLog : public TObject {
 public:
  void Change(TObject*) {}
};

TEST(cxFilterEditHelpers, TheMostDerivedEditorKindFindsItsHelper) {
  // Making properties registers their kind.
  Owned<TcxMaskEditProperties> mask(new TcxMaskEditProperties(nullptr));
  // Neither properties object is used again; both are made for the registration that comes with
  // them.
  Owned<TcxTextEditProperties> text(new TcxTextEditProperties(nullptr));
  TcxFilterEditsController* controller = FilterEditsController();
  TcxCustomFilterEditHelperClass textHelper = controller->FindFilterEditHelper(TcxTextEditProperties::StaticClass());
  TcxCustomFilterEditHelperClass maskHelper = controller->FindFilterEditHelper(TcxMaskEditProperties::StaticClass());
  // These stop the test before the null results would be dereferenced below.
  ASSERT_NE(textHelper, nullptr);
  ASSERT_NE(maskHelper, nullptr);
  EXPECT_EQ(textHelper->ClassType(), TcxFilterTextEditHelper::StaticClass());
  EXPECT_EQ(maskHelper->ClassType(), TcxFilterMaskEditHelper::StaticClass());
  EXPECT_EQ(textHelper->GetFilterEditorClass(), TcxTextEdit::StaticClass());
  // The search does not go down to descendants: the base kind has no helper even though two kinds
  // derived from it do.
  EXPECT_EQ(controller->FindFilterEditHelper(TcxCustomEditProperties::StaticClass()), nullptr);
}

// An editor unit's own kind, registered and removed as a unit does at its start and end.
class TRegistryProbeProperties : public TcxTextEditProperties {
  ORV_CLASS(TRegistryProbeProperties, TcxTextEditProperties)
 public:
  using TcxTextEditProperties::TcxTextEditProperties;
};
// Adds nothing to the text helper. A distinct class is enough, since the tests compare class
// identity to see which registration was found.
class TRegistryProbeHelper : public TcxFilterTextEditHelper {
  ORV_CLASS(TRegistryProbeHelper, TcxFilterTextEditHelper)
 public:
  TRegistryProbeHelper() = default;
};

// Follows one pair through adding, a failed removal and the real removal, checking both the number
// of registrations and the helper found at each stage.
TEST(cxFilterEditHelpers, UnitsRegisterAndRemoveHelpersUnderTheParentOfTheirPropertiesClass) {
  Owned<TcxTextEditProperties> text(new TcxTextEditProperties(nullptr));
  TcxRegisteredClassList* list = FilterEditsController();
  // The registry is shared by the whole program and may already hold entries from other tests, so
  // the checks are relative to this count rather than to a fixed number.
  const Integer count = list->GetRegistrationCount();
  FilterEditsController()->AddRegistration(TRegistryProbeProperties::StaticClass(),
                                           TRegistryProbeHelper::StaticClass());
  EXPECT_EQ(list->GetRegistrationCount(), count + 1);
  // The key is the parent class: the probe's own class finds its helper through it.
  EXPECT_EQ(list->FindRegisteredClass(TcxTextEditProperties::StaticClass()), TRegistryProbeHelper::StaticClass());
  // The probe's pair now wins over the text editor's own helper, which is what the same search
  // returns again once the pair is removed.
  TcxCustomFilterEditHelperClass found =
      FilterEditsController()->FindFilterEditHelper(TRegistryProbeProperties::StaticClass());
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->ClassType(), TRegistryProbeHelper::StaticClass());
  // Removing a pair that was never registered removes nothing; the unit's own pair goes.
  FilterEditsController()->RemoveRegistration(TRegistryProbeProperties::StaticClass(),
                                              TcxFilterTextEditHelper::StaticClass());
  EXPECT_EQ(FilterEditsController()->GetRegistrationCount(), count + 1);
  FilterEditsController()->RemoveRegistration(TRegistryProbeProperties::StaticClass(),
                                              TRegistryProbeHelper::StaticClass());
  EXPECT_EQ(FilterEditsController()->GetRegistrationCount(), count);
  // The text helper's registration was there all along, so the probe class falls back to it
  // instead of finding nothing.
  found = FilterEditsController()->FindFilterEditHelper(TRegistryProbeProperties::StaticClass());
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->ClassType(), TcxFilterTextEditHelper::StaticClass());
}

// Runs the same round trip through the second pair of method names and expects the same count and
// the same helpers.
TEST(cxFilterEditHelpers, AddHelperClassAndRemoveHelperClassAreTheRegistrationsUnderTheEditorsNames) {
  Owned<TcxTextEditProperties> text(new TcxTextEditProperties(nullptr));
  const Integer count = FilterEditsController()->GetRegistrationCount();
  FilterEditsController()->AddHelperClass(TRegistryProbeProperties::StaticClass(), TRegistryProbeHelper::StaticClass());
  TcxCustomFilterEditHelperClass found =
      FilterEditsController()->FindFilterEditHelper(TRegistryProbeProperties::StaticClass());
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->ClassType(), TRegistryProbeHelper::StaticClass());
  // The pair has to go before the test ends: the registry outlives the test, and a leftover probe
  // helper would be found by later searches for text editors.
  FilterEditsController()->RemoveHelperClass(TRegistryProbeProperties::StaticClass(),
                                             TRegistryProbeHelper::StaticClass());
  EXPECT_EQ(FilterEditsController()->GetRegistrationCount(), count);
  found = FilterEditsController()->FindFilterEditHelper(TRegistryProbeProperties::StaticClass());
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->ClassType(), TcxFilterTextEditHelper::StaticClass());
}

TEST(cxFilterEditHelpers, AFilterEditorGetsAPlainCopyOfTheColumnsProperties) {
  // Declared before the properties that hold a handler pointing to it, so it is destroyed after
  // them.
  TFilterLog log;
  Owned<TcxMaskEditProperties> source(new TcxMaskEditProperties(nullptr));
  // The source gets a value for each setting checked below, so a setting that is carried over can
  // be told from one that is reset.
  source->SetMaskKind(emkRegExpr);
  source->SetEditMask("\\d+");
  source->SetReadOnly(true);
  source->GetButtons()->Add();
  source->SetOnChange(TNotifyEvent(&log, &TFilterLog::Change));
  source->GetAlignment()->SetHorz(taRightJustify);
  Owned<TcxMaskEditProperties> target(new TcxMaskEditProperties(nullptr));
  const TcxCustomFilterEditHelper* helper = TcxCustomFilterEditHelper::Of(TcxFilterMaskEditHelper::StaticClass());
  // The target comes first and the source second. The helper itself decides whether buttons are
  // kept, and for the mask helper the button added above does not reach the target.
  helper->InitFilterProperties(target.get(), source.get(), helper->KeepsEditButtons());
  EXPECT_EQ(target->GetEditMask(), "\\d+");
  // The mask text is carried over unchanged, but the plain regular-expression kind becomes the
  // extended one.
  EXPECT_EQ(target->GetMaskKind(), emkRegExprEx);
  // From here on the column's settings must not come through: a read-only copy could not take a
  // filter value, and the column's change handler must not hear of typing in the filter.
  EXPECT_FALSE(target->GetReadOnly());
  EXPECT_EQ(target->GetButtons()->GetCount(), 0);
  EXPECT_FALSE(bool(target->GetOnChange()));
  EXPECT_EQ(target->GetAlignment()->GetHorz(), taLeftJustify);
  EXPECT_FALSE(target->GetAutoSelect());

  TcxFilterControlOperators operators;
  const TcxValueTypeClass strings(TcxStringValueType::StaticClass());
  helper->GetSupportedOperators(target.get(), strings, operators, false);
  EXPECT_FALSE(operators.Contains(7));
  // Two things differ in the second call: the target has no mask any more and the last argument is
  // true. Operator 7, absent before, is then in the set.
  target->SetEditMask("");
  helper->GetSupportedOperators(target.get(), strings, operators, true);
  EXPECT_TRUE(operators.Contains(7));
  EXPECT_TRUE(operators.Contains(14));
}

}  // namespace

#include "components/editors/cxEditUtils.h"
#include "platform/runtime/Locale.h"

namespace {

// Kind 0 takes digits and the minus sign, kind 1 is checked with the decimal separator and kind 2
// with the exponent letter. The separator is read from the format settings, so that check holds in
// any locale.
TEST(cxEditUtils, NumericCharactersByKind) {
  EXPECT_TRUE(IsNumericChar('7', 0));
  EXPECT_TRUE(IsNumericChar('-', 0));
  EXPECT_FALSE(IsNumericChar(',', 0));
  EXPECT_TRUE(IsNumericChar(FormatSettings.DecimalSeparator, 1));
  EXPECT_FALSE(IsNumericChar('e', 1));
  EXPECT_TRUE(IsNumericChar('E', 2));
  EXPECT_FALSE(IsNumericChar('x', 2));
}

}  // namespace
