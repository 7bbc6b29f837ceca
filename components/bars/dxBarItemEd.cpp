/*
 * Builds a small modal dialog in code and runs it to create one bar item. ShowItemAddEditor fills
 * the lists from the manager and the item class list, then waits while the form's handlers do the
 * work. Choosing a class proposes a name, and OK creates the item and keeps it in FItem, which is
 * read before the dialog is freed. The fill loop and both handlers rely on a position in ComboBox1
 * being the same index in the class list.
 */
#include "components/bars/dxBarItemEd.h"

#include "components/bars/dxBar.h"
#include "components/bars/dxBarCustomCustomizationForm.h"
#include "components/bars/dxBarStrs.h"
#include "platform/controls/StdCtrls.h"
#include "platform/runtime/Exceptions.h"

namespace {
// Set only while ShowItemAddEditor runs; it does not own the dialog.
TdxBarItemAddEditor* gActiveItemAddEditor = nullptr;

template <class T>
T* PlaceControl(TWinControl* parent, Integer left, Integer top, Integer width, Integer height) {
  // The parent is also passed as owner, so the form frees these controls and the fields holding
  // them must not.
  auto* control = new T(parent);
  control->SetParent(parent);
  control->SetBounds(left, top, width, height);
  return control;
}

TLabel* PlaceLabel(TWinControl* parent, Integer top, const char* caption) {
  auto* label = PlaceControl<TLabel>(parent, 8, top, 47, 13);
  label->SetAutoSize(false);
  label->SetCaption(caption);
  return label;
}
}  // namespace

TdxBarItemAddEditor* GetActiveItemAddEditor() { return gActiveItemAddEditor; }

TdxBarItemAddEditor::TdxBarItemAddEditor(TComponent* owner) : TForm(owner) {
  SetBorderStyle(bsDialog);
  SetFormStyle(fsStayOnTop);
  SetPosition(poScreenCenter);
  SetClientWidth(263);
  SetClientHeight(150);
  SetCaption(AnsiString("Add New ") + orv::kBarStringsProductName + " Item");
  SetOnShow(TNotifyEvent(this, &TdxBarItemAddEditor::FormShow));
  LType = PlaceLabel(this, 12, "Type:");
  LCategory = PlaceLabel(this, 40, "Category:");
  LName = PlaceLabel(this, 68, "Name:");
  LCaption = PlaceLabel(this, 96, "Caption:");
  ComboBox1 = PlaceControl<TComboBox>(this, 62, 8, 194, 21);
  ComboBox1->SetStyle(csDropDownList);
  ComboBox1->SetDropDownCount(100);
  ComboBox1->SetTabOrder(0);
  ComboBox1->SetOnClick(TNotifyEvent(this, &TdxBarItemAddEditor::ComboBox1Click));
  ComboBox2 = PlaceControl<TComboBox>(this, 62, 36, 194, 21);
  ComboBox2->SetStyle(csDropDownList);
  ComboBox2->SetTabOrder(1);
  Edit1 = PlaceControl<TEdit>(this, 62, 64, 194, 21);
  Edit1->SetTabOrder(2);
  Edit2 = PlaceControl<TEdit>(this, 62, 92, 194, 21);
  Edit2->SetTabOrder(3);
  Edit2->SetText("New Item");
  BOk = PlaceControl<TButton>(this, 100, 122, 73, 23);
  BOk->SetCaption("OK");
  BOk->SetDefault(true);
  BOk->SetModalResult(mrOk);
  BOk->SetTabOrder(4);
  BOk->SetOnClick(TNotifyEvent(this, &TdxBarItemAddEditor::BOkClick));
  BCancel = PlaceControl<TButton>(this, 184, 122, 73, 23);
  BCancel->SetCaption("Cancel");
  BCancel->SetCancel(true);
  BCancel->SetModalResult(mrCancel);
  BCancel->SetTabOrder(5);
}

// Starts in the name box although the class list is first in tab order; focus has to wait until
// the window is shown.
void TdxBarItemAddEditor::FormShow(TObject* sender) { Edit1->SetFocus(); }

void TdxBarItemAddEditor::ComboBox1Click(TObject* sender) {
  const Integer index = ComboBox1->GetItemIndex();
  if (!FBarManager || index < 0) return;
  Edit1->SetText(FBarManager->GetUniqueItemName(GetBarItemClassList()->GetVisibleItemClass(index)));
}

void TdxBarItemAddEditor::BOkClick(TObject* sender) {
  const Integer index = ComboBox1->GetItemIndex();
  if (!FBarManager || index < 0) return;
  const orv::ClassOf<TdxBarItem> itemClass(GetBarItemClassList()->GetVisibleItemClass(index));
  // The owner is the manager's, not the dialog, so the item outlives the form.
  FItem = itemClass.Create(FBarManager->GetOwnerControl());
  try {
    FItem->SetName(Edit1->GetText());
    FItem->SetCategory(ComboBox2->GetItemIndex());
    FItem->SetCaption(Edit2->GetText());
  } catch (const Exception&) {
    // A name that is no identifier or is taken: no item is left behind, a fresh name is
    // proposed and the dialog stays open.
    TdxBarItem* item = FItem;
    // Cleared before the free so that FItem never points to a freed item.
    FItem = nullptr;
    item->Free();
    ComboBox1Click(ComboBox1);
    // The button has already set mrOk when its click handler runs; mrNone takes that back.
    SetModalResult(mrNone);
  }
}

TdxBarItem* ShowItemAddEditor(TdxBarManager* manager, Integer categoryIndex) {
  auto* dialog = new TdxBarItemAddEditor(nullptr);
  dialog->AfterConstruction();
  // Kept so that a nested call gives the outer dialog back when it ends.
  TdxBarItemAddEditor* previous = gActiveItemAddEditor;
  gActiveItemAddEditor = dialog;
  TdxBarItem* result = nullptr;
  try {
    dialog->FBarManager = manager;
    if (TdxBarCustomCustomizationForm* form = GetActiveCustomizationForm())
      dialog->GetFont()->Assign(form->GetFont());
    else
      ApplyManagerFont(dialog, manager);
    TStrings* categories = dialog->ComboBox2->GetItems();
    categories->Assign(manager->GetCategories());
    // With three categories, 2 stays 2, while 3 and -1 become 0.
    dialog->ComboBox2->SetItemIndex(categoryIndex >= 0 && categoryIndex < categories->GetCount() ? categoryIndex : 0);
    TdxBarItemList* classes = GetBarItemClassList();
    // Keep the order unsorted, or the handlers would create a different class from the one shown.
    for (Integer i = 0; classes && i < classes->GetVisibleItemCount(); ++i)
      dialog->ComboBox1->GetItems()->Add(classes->GetVisibleItemClass(i)->ClassName());
    dialog->ComboBox1->SetItemIndex(0);
    // Selecting by code raises no click, so the first name is proposed by a direct call.
    dialog->ComboBox1Click(dialog->ComboBox1);
    if (dialog->ShowModal() == mrOk) result = dialog->FItem;
  } catch (...) {
    gActiveItemAddEditor = previous;
    dialog->Free();
    throw;
  }
  // Restored before the free, so GetActiveItemAddEditor cannot return a freed dialog.
  gActiveItemAddEditor = previous;
  dialog->Free();
  return result;
}
