/*
 * Shows and edits the conditions one item has in a filter criteria, then writes them back.
 * ShowFilterDialog drives the sequence: Create reads the form, stores the arguments, fills the
 * controls and loads the present conditions; the modal loop runs; FormCloseQuery reads and checks
 * the values on OK; ApplyChanges replaces the item's conditions. FormCloseQuery hands the values
 * over in FValue1, FValue2, FText1 and FText2, so ApplyChanges relies on a close with OK before
 * it. The operators travel as numbers in the object slots of the combo box entries.
 * IsFilterTooComplexForDialog only reads the criteria and needs no dialog.
 */
#include "components/filtercontrol/cxFilterDialog.h"

#include <memory>
#include <set>

#include "components/data/cxFilter.h"
#include "components/data/cxFilterConsts.h"
#include "components/editors-more/cxRadioGroup.h"
#include "components/editors/cxButtons.h"
#include "components/editors/cxDropDownEdit.h"
#include "components/editors/cxEdit.h"
#include "components/editors/cxTextEdit.h"
#include "components/filtercontrol/cxFilterControlStrs.h"
#include "components/foundation/cxClasses.h"
#include "components/foundation/cxControls.h"
#include "components/foundation/cxLookAndFeels.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/StdCtrls.h"
#include "platform/forms/Filer.h"
#include "platform/forms/Published.h"

namespace {

// The dialog's form: cxFilterDialog.form beside this unit, embedded by the build.
const char kFilterDialogFormText[] = {
#include "cxFilterDialog.form.inc"
    0};

struct TFilterDialogDescription {
  TFilterDialogDescription() { orv::RegisterFormDescription("TcxFilterDialog", kFilterDialogFormText); }
};
// Its constructor registers the form text during static initialization, so the description is in
// place before a dialog is created in normal program flow.
const TFilterDialogDescription kFilterDialogDescription;

// Accepts the operators that take a single value, equal through not like, because the dialog has
// one value editor per operator. Between, lists and date periods have higher codes and fail. The
// group test comes first since the cast holds for conditions only.
Boolean IsSimpleCondition(TcxCustomFilterCriteriaItem* item) {
  if (item->IsGroup()) return false;
  return static_cast<TcxFilterCriteriaItem*>(item)->GetOperatorCode() <= focNotLike;
}

// The cast is unchecked: callers must have ruled out a group.
TObject* LinkOf(TcxCustomFilterCriteriaItem* item) { return static_cast<TcxFilterCriteriaItem*>(item)->GetLinkedItem(); }

// Searches depth first in list order and returns the first condition linked to the item, or
// nullptr. In a group of two conditions for the item this is the one at index 0.
TcxFilterCriteriaItem* FindConditionFor(TcxFilterCriteriaItemList* group, TObject* item) {
  for (Integer i = 0; i < group->GetCount(); ++i) {
    TcxCustomFilterCriteriaItem* child = group->GetItem(i);
    if (child->IsGroup()) {
      if (TcxFilterCriteriaItem* found = FindConditionFor(static_cast<TcxFilterCriteriaItemList*>(child), item))
        return found;
    } else if (LinkOf(child) == item) {
      return static_cast<TcxFilterCriteriaItem*>(child);
    }
  }
  return nullptr;
}

// Packs an operator number into a pointer that is compared and cast back but not dereferenced.
// fcopNone gives nullptr, which is what the empty entry holds.
TObject* OperatorObject(Integer op) { return reinterpret_cast<TObject*>(static_cast<intptr_t>(op)); }

}  // namespace

// Accepts a root joined by AND in which each item appears once, either as a simple condition or as
// a group of two simple conditions on that same item. CITY = A together with (LAT > 10 OR LAT < 5)
// passes; CITY = A AND CITY = B directly under the root does not, though the same pair inside a
// group does.
Boolean IsFilterTooComplexForDialog(TcxFilterCriteria* criteria) {
  TcxFilterCriteriaItemList* root = criteria->GetRoot();
  // An empty root passes whatever its operator, so this test precedes the next.
  if (root->GetCount() == 0) return false;
  // ApplyChanges sets the root to AND, which would change the meaning of a root with another
  // operator.
  if (root->GetBoolOperator() != fbcAnd) return true;
  std::set<TObject*> seen;
  for (Integer i = 0; i < root->GetCount(); ++i) {
    TcxCustomFilterCriteriaItem* child = root->GetItem(i);
    TObject* item = nullptr;
    if (IsSimpleCondition(child)) {
      item = LinkOf(child);
    } else if (child->IsGroup()) {
      auto* group = static_cast<TcxFilterCriteriaItemList*>(child);
      // The two radio buttons can express AND and OR but neither of the negated operators.
      if (group->GetCount() != 2 || (group->GetBoolOperator() != fbcAnd && group->GetBoolOperator() != fbcOr))
        return true;
      if (!IsSimpleCondition(group->GetItem(0)) || !IsSimpleCondition(group->GetItem(1))) return true;
      item = LinkOf(group->GetItem(0));
      if (LinkOf(group->GetItem(1)) != item) return true;
    } else {
      return true;
    }
    // The insertion fails for an item already met, whose further conditions the dialog would have
    // no place for.
    if (!seen.insert(item).second) return true;
  }
  return false;
}

// The order matters: Initialize reads the criteria, helper, properties and value type, so these
// are stored first, and LoadFromCriteria needs the filled combo boxes and the value editors that
// Initialize makes. `properties` must not be nullptr. The caller owns the result.
TcxFilterDialog* TcxFilterDialog::Create(TcxFilterCriteria* criteria, TFont* font, TcxLookAndFeel* lookAndFeel,
                                         TcxValueTypeClass valueTypeClass, const AnsiString& itemCaption,
                                         TcxCustomEditProperties* properties, TObject* item) {
  // Frees the half-built dialog if a later step raises.
  std::unique_ptr<TcxFilterDialog, orv::FreeDeleter> dialog(new TcxFilterDialog(Application));
  // Reads the form description, which sets the component pointers that Initialize uses.
  dialog->AfterConstruction();
  dialog->FCriteria = criteria;
  dialog->FItem = item;
  dialog->FProperties = properties;
  dialog->FValueTypeClass = valueTypeClass;
  dialog->FHelper = FilterEditsController()->FindFilterEditHelper(properties->ClassType());
  if (!dialog->FHelper) dialog->FHelper = FilterTextEditHelper();
  dialog->SetCaption(GetLocalizedResourceString(&cxSFilterDialogCaption));
  dialog->Initialize(itemCaption);
  // Comes after Initialize so that the value editors exist and take the look too.
  if (lookAndFeel) dialog->SetLookAndFeel(lookAndFeel);
  if (font) ApplyFontToForm(dialog.get(), font);
  dialog->LoadFromCriteria();
  return dialog.release();
}

// GetFilterEdit was called without a list, so the editors have no owner and the dialog must free
// them itself.
void TcxFilterDialog::BeforeDestruction() {
  FreeAndNil(FValueEdit1);
  FreeAndNil(FValueEdit2);
  inherited::BeforeDestruction();
}

// Whatever is not the first editor is taken for the second.
TcxComboBox* TcxFilterDialog::GetOperatorComboBox(TcxCustomEdit* edit) {
  return edit == FValueEdit1 ? cbOperator1 : cbOperator2;
}

// Initialize and LoadFromCriteria both call this, so an override should answer the same each time;
// otherwise a default operator could be chosen that has no entry.
void TcxFilterDialog::GetSupportedOperators(TcxFilterControlOperators& operators) {
  FHelper->GetSupportedOperators(FProperties, FValueTypeClass, operators, false);
  if (!FCriteria->GetSupportedLike()) {
    operators.Exclude(fcopLike);
    operators.Exclude(fcopNotLike);
  }
}

// Adds entries in operator order, each with its number as object. With `withEmpty` the blank entry
// takes index 0, and ApplyChanges counts on that when it tests for an index above 0.
void TcxFilterDialog::FillOperators(TcxComboBox* comboBox, const TcxFilterControlOperators& operators,
                                    Boolean withEmpty) {
  TStrings* items = comboBox->GetProperties()->GetItems();
  items->Clear();
  if (withEmpty) items->AddObject("", nullptr);
  for (Integer op = 1; op < kFilterControlOperatorCount; ++op)
    if (operators.Contains(op)) items->AddObject(GetFilterControlOperatorText(op), OperatorObject(op));
  // Makes the list tall enough to show all entries.
  comboBox->GetProperties()->SetDropDownRows(items->GetCount());
}

void TcxFilterDialog::Initialize(const AnsiString& itemCaption) {
  lblTitle->SetCaption(GetLocalizedResourceString(&cxSFilterDialogRows));
  lblColumnCaption->SetCaption(itemCaption + " ");
  // The line keeps its right edge while its left edge moves to the end of the caption. A line at 8
  // with width 300 ends at 308; a caption ending at 68 leaves it a width of 240. The caption text
  // must be set before, and a caption running past the edge gives width 0, not a negative one.
  const Integer right = bvlLine->GetLeft() + bvlLine->GetWidth();
  const Integer left = lblColumnCaption->GetLeft() + lblColumnCaption->GetWidth();
  bvlLine->SetBounds(left, bvlLine->GetTop(), std::max<Integer>(right - left, 0), bvlLine->GetHeight());
  rbAnd->SetCaption(GetLocalizedResourceString(&cxSFilterDialogOperationAnd));
  rbOr->SetCaption(GetLocalizedResourceString(&cxSFilterDialogOperationOr));
  const AnsiString use = GetLocalizedResourceString(&cxSFilterDialogUse);
  lblSingle->SetCaption(use + " " + FCriteria->GetUnderscoreWildcard() + " " +
                        GetLocalizedResourceString(&cxSFilterDialogSingleCharacter));
  lblSeries->SetCaption(use + " " + FCriteria->GetPercentWildcard() + " " +
                        GetLocalizedResourceString(&cxSFilterDialogCharactersSeries));
  btnOK->SetCaption(GetLocalizedResourceString(&cxSFilterControlDialogActionOkCaption));
  btnCancel->SetCaption(GetLocalizedResourceString(&cxSFilterControlDialogActionCancelCaption));

  TcxFilterControlOperators operators;
  GetSupportedOperators(operators);
  // Only the second box gets the blank entry: the first condition needs an operator, the second is
  // optional.
  FillOperators(cbOperator1, operators, false);
  FillOperators(cbOperator2, operators, true);
  // The same handler serves click and change. Running it twice does no harm, as it recomputes
  // everything from the current selection.
  cbOperator1->SetOnClick(TNotifyEvent(this, &TcxFilterDialog::cbOperator1Click));
  cbOperator1->GetProperties()->SetOnChange(TNotifyEvent(this, &TcxFilterDialog::cbOperator1Click));
  cbOperator2->GetProperties()->SetOnChange(TNotifyEvent(this, &TcxFilterDialog::cbOperator2PropertiesChange));

  // Puts a value editor where the form's placeholder label lies and next after its combo box in
  // the tab order. The parent is set before the tab order, which counts among the parent's
  // controls.
  auto place = [&](TLabel* holder, TcxComboBox* comboBox) {
    TcxCustomEdit* edit = GetFilterEdit(FHelper, FProperties, nullptr);
    edit->SetBounds(holder->GetLeft(), holder->GetTop(), holder->GetWidth(), holder->GetHeight());
    edit->SetParent(this);
    edit->SetTabOrder(comboBox->GetTabOrder() + 1);
    return edit;
  };
  FValueEdit1 = place(lblEdit1PlaceHolder, cbOperator1);
  // Continues the tab sequence from the first value to the choice between AND and OR.
  rbAnd->SetTabOrder(FValueEdit1->GetTabOrder() + 1);
  FValueEdit2 = place(lblEdit2PlaceHolder, cbOperator2);
}

void TcxFilterDialog::SetLookAndFeel(TcxLookAndFeel* value) {
  cbOperator1->GetStyle()->GetLookAndFeel()->Assign(value);
  cbOperator2->GetStyle()->GetLookAndFeel()->Assign(value);
  rbAnd->SetLookAndFeel(value);
  rbOr->SetLookAndFeel(value);
  btnOK->SetLookAndFeel(value);
  btnCancel->SetLookAndFeel(value);
  // The editors are tested because they are nullptr until Initialize has made them.
  if (FValueEdit1) FValueEdit1->GetStyle()->GetLookAndFeel()->Assign(value);
  if (FValueEdit2) FValueEdit2->GetStyle()->GetLookAndFeel()->Assign(value);
}

// Matches by the stored number, not the text, so translated or equal texts don't matter. If no
// entry has the operator, the selection stays as it was.
void TcxFilterDialog::SelectOperator(TcxComboBox* comboBox, Integer op) {
  TStrings* items = comboBox->GetProperties()->GetItems();
  for (Integer i = 0; i < items->GetCount(); ++i)
    if (items->GetObject(i) == OperatorObject(op)) {
      comboBox->SetItemIndexProperty(i);
      return;
    }
}

TcxFilterControlOperator TcxFilterDialog::OperatorOf(TcxComboBox* comboBox) {
  const Integer index = comboBox->GetItemIndexProperty();
  TStrings* items = comboBox->GetProperties()->GetItems();
  if (index < 0 || index >= items->GetCount()) return fcopNone;
  return TcxFilterControlOperator(reinterpret_cast<intptr_t>(items->GetObject(index)));
}

// Sets defaults first, then lets the item's existing conditions override them, so an item without
// conditions opens with like for texts where it is offered, else equal, else the first entry.
void TcxFilterDialog::LoadFromCriteria() {
  TcxFilterControlOperators operators;
  GetSupportedOperators(operators);
  const Boolean isString = FValueTypeClass.Get() && FValueTypeClass->IsString();
  if (operators.Contains(fcopLike) && isString)
    SelectOperator(cbOperator1, fcopLike);
  else if (operators.Contains(fcopEqual))
    SelectOperator(cbOperator1, fcopEqual);
  else
    cbOperator1->SetItemIndexProperty(0);
  cbOperator2->SetItemIndexProperty(0);
  // Values go between the criteria and the editors through the item's own properties (a check
  // box's checked and unchecked values, a radio group's items), not the editors' copies.
  if (TcxFilterCriteriaItem* condition = FindConditionFor(FCriteria->GetRoot(), FItem)) {
    auto load = [&](TcxFilterCriteriaItem* c, TcxComboBox* comboBox, TcxCustomEdit* edit) {
      // Empty counts as Null here, so a stored "equal" without a value shows as blanks.
      const Boolean isNull = VarIsNull(c->GetValue()) || VarIsEmpty(c->GetValue());
      SelectOperator(comboBox, OperatorKindToFilterControlOperator(c->GetOperatorCode(), isNull));
      FHelper->SetEditValue(edit, FProperties, c->GetValue());
    };
    load(condition, cbOperator1, FValueEdit1);
    TcxFilterCriteriaItemList* group = condition->GetParent();
    // A parent other than the root means that the condition belongs to a pair, whose operator sets
    // the radio buttons.
    if (group && group != FCriteria->GetRoot() && group->GetCount() > 1) {
      rbAnd->SetChecked(group->GetBoolOperator() == fbcAnd);
      rbOr->SetChecked(group->GetBoolOperator() != fbcAnd);
      TcxCustomFilterCriteriaItem* second = group->GetItem(1);
      // Takes the other member of the pair, whichever of the two the search returned.
      if (second == condition) second = group->GetItem(0);
      if (!second->IsGroup()) load(static_cast<TcxFilterCriteriaItem*>(second), cbOperator2, FValueEdit2);
    }
  }
  // Brings the editors and hints in line with the selected operators, whether or not the
  // selections above fired the change handlers.
  UpdateWildcards(FValueEdit1);
  UpdateWildcards(FValueEdit2);
  UpdateHints();
}

// Lets the wildcard characters be typed while the editor's operator is like or not like, and takes
// them out again for other operators. Editors whose properties are not text properties are left
// alone, as is nullptr, which a change event may bring before the editors exist.
void TcxFilterDialog::UpdateWildcards(TcxCustomEdit* edit) {
  auto* properties = edit ? dynamic_cast<TcxCustomTextEditProperties*>(edit->GetEffectiveProperties()) : nullptr;
  if (!properties) return;
  const TcxFilterControlOperator op = OperatorOf(GetOperatorComboBox(edit));
  TcxCharSet chars = properties->GetExtraValidChars();
  // The cast to unsigned keeps characters above 127 from becoming negative positions in the set.
  const auto percent = static_cast<unsigned char>(FCriteria->GetPercentWildcard());
  const auto underscore = static_cast<unsigned char>(FCriteria->GetUnderscoreWildcard());
  const Boolean like = op == fcopLike || op == fcopNotLike;
  chars.set(percent, like);
  chars.set(underscore, like);
  properties->SetExtraValidChars(chars);
}

// One like operator in either box is enough to show both hints.
void TcxFilterDialog::UpdateHints() {
  const TcxFilterControlOperator op1 = OperatorOf(cbOperator1);
  const TcxFilterControlOperator op2 = OperatorOf(cbOperator2);
  const Boolean like = op1 == fcopLike || op1 == fcopNotLike || op2 == fcopLike || op2 == fcopNotLike;
  lblSingle->SetVisible(like);
  lblSeries->SetVisible(like);
}

void TcxFilterDialog::cbOperator1Click(TObject* sender) {
  UpdateWildcards(FValueEdit1);
  UpdateHints();
}

void TcxFilterDialog::cbOperator2PropertiesChange(TObject* sender) {
  UpdateWildcards(FValueEdit2);
  UpdateHints();
}

// Closing other than with OK passes without any check. With OK, closing is refused first and
// allowed only at the end, so a value that raises on the way leaves the dialog open.
void TcxFilterDialog::FormCloseQuery(TObject* sender, bool& canClose) {
  if (GetModalResult() != mrOk) return;
  canClose = false;
  FValueEdit1->ValidateEditValue(true);
  FValueEdit2->ValidateEditValue(true);
  // Moves the focus off the value editors before their values are read. CanFocus guards the call,
  // since focusing a disabled or hidden control raises.
  if (btnOK->CanFocus()) btnOK->SetFocus();
  auto read = [&](TcxCustomEdit* edit, TcxComboBox* comboBox, Variant& value, AnsiString& text) {
    // Clears leftovers of an earlier refused OK; a box without selection then yields Null and no
    // text.
    value = Null();
    text.clear();
    if (comboBox->GetItemIndexProperty() < 0) return;
    FHelper->GetEditValueAndText(edit, FProperties, text, value);
    ValidateFilterValue(edit, value, OperatorOf(comboBox), FValueTypeClass, FHelper);
  };
  read(FValueEdit1, cbOperator1, FValue1, FText1);
  read(FValueEdit2, cbOperator2, FValue2, FText2);
  canClose = true;
}

// Adds one condition for the item, or nothing for fcopNone. For non blanks, say, the criteria get
// a not equal with Null, whatever the editor held.
void TcxFilterDialog::AddCondition(TcxFilterCriteriaItemList* group, TcxFilterControlOperator op,
                                   const Variant& value, const AnsiString& text) {
  if (op == fcopNone) return;
  Variant v = value;
  if (op == fcopBlanks || op == fcopNonBlanks) v = Null();
  const TcxFilterOperatorCode kind = FilterControlOperatorToOperatorKind(op);
  // Null, Empty and an empty text all display as the blank caption, so the filter's text doesn't
  // show a gap.
  const Boolean blank = VarIsNull(v) || VarIsEmpty(v) || (VarIsStr(v) && VarToStr(v).empty());
  const AnsiString displayText = blank ? FilterCaptionText(&cxSFilterBlankCaption) : text;
  FCriteria->AddItem(group, FItem, kind, v, displayText);
}

void TcxFilterDialog::ApplyChanges() {
  // Groups the removal and the additions into one change; both exits below unlock, which keeps the
  // lock count even.
  FCriteria->LockChanges();
  try {
    FCriteria->GetRoot()->SetBoolOperator(fbcAnd);
    // Must precede the additions, or it would remove the new conditions as well.
    FCriteria->RemoveItemsByLink(FItem);
    const TcxFilterControlOperator op2 = OperatorOf(cbOperator2);
    if (cbOperator2->GetItemIndexProperty() > 0 && op2 != fcopNone) {
      // Two conditions get a group of their own. Put straight under the root, an OR between them
      // would also reach the other items' conditions; this way CITY = A OR CITY = B stays one
      // operand of the root's AND.
      TcxFilterCriteriaItemList* group = FCriteria->GetRoot()->AddGroup(rbOr->GetChecked() ? fbcOr : fbcAnd);
      AddCondition(group, OperatorOf(cbOperator1), FValue1, FText1);
      AddCondition(group, op2, FValue2, FText2);
    } else {
      AddCondition(FCriteria->GetRoot(), OperatorOf(cbOperator1), FValue1, FText1);
    }
  } catch (...) {
    FCriteria->UnlockChanges();
    throw;
  }
  FCriteria->UnlockChanges();
}

Boolean ShowFilterDialog(TcxFilterCriteria* criteria, TObject* item, TcxCustomEditProperties* properties,
                         TFont* font, TcxLookAndFeel* lookAndFeel, TcxValueTypeClass valueTypeClass,
                         const AnsiString& itemCaption) {
  // Refuses before a form is built. Through this function, then, the text helper that Create falls
  // back on isn't reached for a kind without a helper.
  if (!properties || !FilterEditsController()->FindFilterEditHelper(properties->ClassType())) return false;
  std::unique_ptr<TcxFilterDialog, orv::FreeDeleter> dialog(
      TcxFilterDialog::Create(criteria, font, lookAndFeel, valueTypeClass, itemCaption, properties, item));
  const Boolean ok = dialog->ShowModal() == mrOk;
  // Runs while the dialog still exists, as the values read at closing are its members.
  if (ok) dialog->ApplyChanges();
  return ok;
}

// Publishes handlers and components under the names the form description can refer to, so renaming
// one takes a change in both places. FormCloseQuery is not assigned in code here and is reached
// through its published name.
ORV_PUBLISH(TcxFilterDialog) {
  using T = TcxFilterDialog;
  p.Method("cbOperator1Click", &T::cbOperator1Click);
  p.Method("cbOperator2PropertiesChange", &T::cbOperator2PropertiesChange);
  p.Method("FormCloseQuery", &T::FormCloseQuery);
  p.Field("lblTitle", &T::lblTitle);
  p.Field("bvlLine", &T::bvlLine);
  p.Field("lblColumnCaption", &T::lblColumnCaption);
  p.Field("cbOperator1", &T::cbOperator1);
  p.Field("lblEdit1PlaceHolder", &T::lblEdit1PlaceHolder);
  p.Field("rbAnd", &T::rbAnd);
  p.Field("rbOr", &T::rbOr);
  p.Field("cbOperator2", &T::cbOperator2);
  p.Field("lblEdit2PlaceHolder", &T::lblEdit2PlaceHolder);
  p.Field("lblSingle", &T::lblSingle);
  p.Field("lblSeries", &T::lblSeries);
  p.Field("btnOK", &T::btnOK);
  p.Field("btnCancel", &T::btnCancel);
}
