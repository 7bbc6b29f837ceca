/*
 * Runs a modal form around a filter control made from the caller's class reference.
 * ExecuteFilterControlDialog creates and styles both, Initialize sets texts, file dialogs and
 * placement, and while the form is shown its handlers pass apply, open and save on to the control.
 * Handlers and components are published by name at the end of the file. One static rectangle
 * carries the bounds from FormClose of one dialog to Initialize of the next.
 */
#include "components/filtercontrol/cxFilterControlDialog.h"

#include <memory>

#include "components/editors/cxButtons.h"
#include "components/filtercontrol/cxFilterControlStrs.h"
#include "components/foundation/cxClasses.h"
#include "components/foundation/cxContainer.h"
#include "components/foundation/cxControls.h"
#include "components/foundation/cxLookAndFeels.h"
#include "platform/controls/Dialogs.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/forms/Filer.h"
#include "platform/forms/Published.h"
#include "platform/runtime/SysUtils.h"
#include "platform/windowing/User.h"

namespace {

// The dialog's form: cxFilterControlDialog.form beside this unit, embedded by the build.
const char kFilterControlDialogFormText[] = {
#include "cxFilterControlDialog.form.inc"
    0};

// Exists for its constructor, which registers the form text during static initialization, so the
// description is in place before ordinary code asks for a dialog.
struct TFilterControlDialogDescription {
  TFilterControlDialogDescription() {
    orv::RegisterFormDescription("TfmFilterControlDialog", kFilterControlDialogFormText);
  }
};
const TFilterControlDialogDescription kFilterControlDialogDescription;

// The bounds of the last dialog, kept for the run.
TRect& RememberedBounds() {
  // Right and Bottom hold a size, not edges: a 640 by 480 form at 100, 50 is kept as {100, 50,
  // 640, 480}, not {100, 50, 740, 530}.
  static TRect bounds{-1, -1, -1, -1};  // left, top, width, height
  return bounds;
}

}  // namespace

void orv::ResetFilterControlDialogBounds() { RememberedBounds() = TRect{-1, -1, -1, -1}; }
TRect orv::FilterControlDialogBounds() { return RememberedBounds(); }

void TfmFilterControlDialog::CreateParams(TCreateParams& params) {
  inherited::CreateParams(params);
  // Added after the inherited call has filled in the style, so its bits are kept.
  params.Style |= WS_POPUP;
}

// Keeps the save dialog's proposed name and the form caption in step; the name "a.flt" gives a
// caption ending in " - [a.flt]".
void TfmFilterControlDialog::SetFileName(const AnsiString& name) {
  SaveDialog->SetFileName(name);
  SetCaption(Format("%s - [%s]", {GetLocalizedResourceString(&cxSFilterControlDialogCaption), name}));
}

// Needs the filter control set beforehand, because it is aligned and parented here without a null
// check.
void TfmFilterControlDialog::Initialize(const AnsiString& initialDir) {
  SetFileName(GetLocalizedResourceString(&cxSFilterControlDialogNewFile));
  OpenDialog->SetInitialDir(initialDir);
  OpenDialog->SetTitle(GetLocalizedResourceString(&cxSFilterControlDialogOpenDialogCaption));
  OpenDialog->SetDefaultExt(GetLocalizedResourceString(&cxSFilterControlDialogFileExt));
  OpenDialog->SetFilter(GetLocalizedResourceString(&cxSFilterControlDialogFileFilter));
  SaveDialog->SetInitialDir(initialDir);
  SaveDialog->SetTitle(GetLocalizedResourceString(&cxSFilterControlDialogSaveDialogCaption));
  // Copied from the open dialog, whose extension and filter must therefore be set first.
  SaveDialog->SetDefaultExt(OpenDialog->GetDefaultExt());
  SaveDialog->SetFilter(OpenDialog->GetFilter());
  btSave->SetCaption(GetLocalizedResourceString(&cxSFilterControlDialogActionSaveCaption));
  btOpen->SetCaption(GetLocalizedResourceString(&cxSFilterControlDialogActionOpenCaption));
  btApply->SetCaption(GetLocalizedResourceString(&cxSFilterControlDialogActionApplyCaption));
  btOk->SetCaption(GetLocalizedResourceString(&cxSFilterControlDialogActionOkCaption));
  btCancel->SetCaption(GetLocalizedResourceString(&cxSFilterControlDialogActionCancelCaption));
  FFilterControl->SetAlign(alClient);
  FFilterControl->SetParent(this);
  const TRect& remembered = RememberedBounds();
  // A -1 in either coordinate means no place is known, as before the first close, and the form is
  // centred.
  if (remembered.Left == -1 || remembered.Top == -1) {
    SetPosition(poScreenCenter);
  } else {
    SetPosition(poDesigned);
    // Only moves the form; the size is restored separately below. With {100, 50, 640, 480} this
    // call places it at 100, 50 and the next one makes it 640 by 480.
    SetBounds(remembered.Left, remembered.Top, GetWidth(), GetHeight());
  }
  if (remembered.Right > 0 && remembered.Bottom > 0)
    SetBounds(GetLeft(), GetTop(), remembered.Right, remembered.Bottom);
}

// Leaves the modal result alone and lets errors from the control pass through.
void TfmFilterControlDialog::acApplyExecute(TObject* sender) { FFilterControl->ApplyFilter(); }

void TfmFilterControlDialog::acOkExecute(TObject* sender) {
  // The button has set the form's modal result before this runs: a value the control rejects
  // (an error, or the editor's own silent abort) takes it back, so the dialog stays open with
  // the user's criteria instead of closing as if it had succeeded.
  try {
    FFilterControl->ApplyFilter();
  } catch (...) {
    SetModalResult(mrNone);
    // Rethrown unchanged, so that outer handlers can still tell an error from a silent abort.
    throw;
  }
}

void TfmFilterControlDialog::acOpenExecute(TObject* sender) {
  OpenDialog->SetFileName(AnsiString());
  if (!OpenDialog->Execute()) return;
  // Loads before the name changes: if loading throws, the caption and the save dialog keep the
  // former file.
  FFilterControl->LoadFromFile(OpenDialog->GetFileName());
  SetFileName(OpenDialog->GetFileName());
}

void TfmFilterControlDialog::acSaveExecute(TObject* sender) {
  if (!SaveDialog->Execute()) return;
  FFilterControl->SaveToFile(SaveDialog->GetFileName());
  SetFileName(SaveDialog->GetFileName());
}

// Does not look at the modal result, so a cancelled dialog leaves its bounds for the next one too.
void TfmFilterControlDialog::FormClose(TObject* sender, TCloseAction& action) {
  RememberedBounds() = TRect{GetLeft(), GetTop(), GetWidth(), GetHeight()};
}

// Key down arrives before key press. The popup state is noted here because the key may already
// have closed the popup when FormKeyPress runs.
void TfmFilterControlDialog::FormKeyDown(TObject* sender, Word& key, TShiftState shift) {
  FHasOpenPopup = false;
  // Focus may sit in a window inside the container, so the walk climbs through the parents until
  // one reports an open popup or none is left.
  for (TWinControl* control = GetActiveControl(); control; control = control->GetParent())
    if (auto* container = dynamic_cast<TcxContainer*>(control); container && container->HasOpenPopup()) {
      FHasOpenPopup = true;
      break;
    }
}

// Escape (27) cancels the dialog only if no popup was open at key down; zeroing the key consumes
// it.
void TfmFilterControlDialog::FormKeyPress(TObject* sender, char& key) {
  if (key == 27 && !FHasOpenPopup) {
    key = 0;
    SetModalResult(mrCancel);
  }
}

Boolean ExecuteFilterControlDialog(TcxFilterControlClass filterControlClass, TComponent* linkComponent,
                                   TcxLookAndFeel* lookAndFeel, TColor color, TFont* font,
                                   const AnsiString& initialDir, TNotifyEvent showHandler,
                                   TNotifyEvent applyHandler) {
  std::unique_ptr<TfmFilterControlDialog, orv::FreeDeleter> dialog(new TfmFilterControlDialog(Application));
  dialog->AfterConstruction();
  std::unique_ptr<TcxCustomFilterControl, orv::FreeDeleter> control(filterControlClass.Create(nullptr));
  // The form only borrows the control; the local pointer owns it. This has to precede Initialize.
  dialog->SetFilterControl(control.get());
  if (lookAndFeel) {
    for (TcxButton* button : {dialog->btOpen, dialog->btSave, dialog->btOk, dialog->btCancel, dialog->btApply})
      button->GetLookAndFeel()->SetMaster(lookAndFeel);
    control->GetLookAndFeel()->SetMaster(lookAndFeel);
  }
  if (font) ApplyFontToForm(dialog.get(), font);
  // A control class without this interface is accepted, but then linkComponent is not used.
  if (auto* linkable = Supports<IcxFilterControlDialog>(control.get())) linkable->SetDialogLinkComponent(linkComponent);
  if (color != clDefault) control->SetColor(color);
  // Read after the look and feel, font and colour are applied, so the panels match the control's
  // final painter.
  dialog->pnlBottom->SetColor(control->GetViewInfo()->GetPainter()->GetBackgroundColor());
  dialog->pnlBottomRight->SetColor(control->GetViewInfo()->GetPainter()->GetBackgroundColor());
  control->SetOnApplyFilter(applyHandler);
  dialog->Initialize(initialDir);
  dialog->SetOnShow(showHandler);
  // Blocks until the form closes; any result other than mrOk returns false.
  const Boolean ok = dialog->ShowModal() == mrOk;
  // The control goes before the dialog that parents it.
  control->SetParent(nullptr);
  control.reset();
  return ok;
}

Boolean ShowFilterControlDialog(TComponent* linkComponent, TcxLookAndFeel* lookAndFeel, TColor color, TFont* font,
                                const AnsiString& initialDir, TNotifyEvent showHandler, TNotifyEvent applyHandler) {
  return ExecuteFilterControlDialog(TcxFilterControl::StaticClass(), linkComponent, lookAndFeel, color, font,
                                    initialDir, showHandler, applyHandler);
}

// The quoted names are the link to the form description, so renaming a member means changing both.
// The component fields start as null pointers.
ORV_PUBLISH(TfmFilterControlDialog) {
  using T = TfmFilterControlDialog;
  p.Method("acApplyExecute", &T::acApplyExecute);
  p.Method("acOkExecute", &T::acOkExecute);
  p.Method("acOpenExecute", &T::acOpenExecute);
  p.Method("acSaveExecute", &T::acSaveExecute);
  p.Method("FormClose", &T::FormClose);
  p.Method("FormKeyDown", &T::FormKeyDown);
  p.Method("FormKeyPress", &T::FormKeyPress);
  p.Field("pnlBottom", &T::pnlBottom);
  p.Field("btOpen", &T::btOpen);
  p.Field("btSave", &T::btSave);
  p.Field("pnlBottomRight", &T::pnlBottomRight);
  p.Field("btOk", &T::btOk);
  p.Field("btCancel", &T::btCancel);
  p.Field("btApply", &T::btApply);
  p.Field("OpenDialog", &T::OpenDialog);
  p.Field("SaveDialog", &T::SaveDialog);
}
