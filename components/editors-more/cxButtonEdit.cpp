/*
 * Gives the masked editor its embedded buttons. New properties start with one default ellipsis
 * button, and loading an editor from form data clears that button first, so that the stored list
 * does not add to it. At program start the properties class enters the registry of edit properties
 * under a localized name. The published lists at the end decide what form data holds.
 */
#include "components/editors-more/cxButtonEdit.h"

#include "components/editors/cxEditConsts.h"
#include "components/editors/cxTextEditPublished.h"
#include "platform/controls/ControlProperties.h"
#include "platform/forms/Published.h"

namespace {

const bool kButtonEditRegistered = [] {
  GetEditPropertiesRegistry()->AddClass(TcxButtonEditProperties::StaticClass(),
                                        GetLocalizedResourceString(&scxSEditRepositoryButtonItem));
  return true;
}();

}  // namespace

TcxCustomButtonEditProperties::TcxCustomButtonEditProperties(TPersistent* owner)
    : TcxCustomMaskEditProperties(owner) {
  TcxEditButton* button = GetButtons()->Add();
  button->SetKind(bkEllipsis);
  button->SetDefault(true);
}

TcxCustomEditClass TcxCustomButtonEditProperties::GetEditClass() { return TcxButtonEdit::StaticClass(); }

TcxCustomEditPropertiesClass TcxCustomButtonEdit::GetPropertiesClass() {
  return TcxCustomButtonEditProperties::StaticClass();
}

// The inherited set names the style values that are left out of form data; taking these three out
// of it makes them stored.
TcxContainerStyleValues TcxCustomButtonEdit::GetUnstoredStyleValues() {
  TcxContainerStyleValues values = inherited::GetUnstoredStyleValues();
  values.Exclude(TcxContainerStyleValue(svButtonStyle));
  values.Exclude(TcxContainerStyleValue(svButtonTransparency));
  values.Exclude(TcxContainerStyleValue(svGradientButtons));
  return values;
}

TcxCustomEditPropertiesClass TcxButtonEdit::GetPropertiesClass() { return TcxButtonEditProperties::StaticClass(); }

void TcxButtonEdit::ReadState(TReader* reader) {
  // A component can be read in several passes, one for each ancestor form and then its own. The
  // flag lets the first pass alone clear the buttons, so those an earlier pass has read survive
  // the next one.
  if (!FButtonsReset) {
    GetProperties()->GetButtons()->Clear();
    GetEffectiveProperties()->GetButtons()->Clear();
    FButtonsReset = true;
  }
  inherited::ReadState(reader);
}

// ==== Published ================================================================================

ORV_PUBLISH(TcxButtonEditProperties) {
  using T = TcxButtonEditProperties;
  orv::PublishEditPropertiesRun(p, {"Alignment", "AssignedValues", "AutoSelect", "BeepOnError"});
  p.Property("Buttons", &T::GetButtons, &T::SetButtons);
  orv::PublishEditPropertiesRun(p, {"CaseInsensitive", "CharCase", "ClearKey"});
  // 16397 is 0x400D, that is Ctrl (0x4000) plus Enter (13). A click key equal to the default is
  // not written.
  p.Property("ClickKey", &T::GetClickKey, &T::SetClickKey).Default(TShortCut(16397));
  orv::PublishEditPropertiesRun(p, {"EchoMode"});
  // Accepted when form data holds it, but not written back.
  p.Property("HideCursor", &T::GetHideCursor, &T::SetHideCursor).Stored([](T*) { return false; });
  orv::PublishEditPropertiesRun(p, {"HideSelection", "IgnoreMaskBlank", "ImeMode", "ImeName", "IncrementalSearch", "LookupItems",
                                    "LookupItemsSorted", "MaskKind", "EditMask", "MaxLength", "OEMConvert",
                                    "PasswordChar", "ReadOnly", "UseLeftAlignmentOnEditing", "ValidateOnEnter"});
  p.Property("ViewStyle", &T::GetViewStyle, &T::SetViewStyle).Default(vsNormal);
  p.Property("OnButtonClick", &T::GetOnButtonClick, &T::SetOnButtonClick);
  orv::PublishEditPropertiesRun(p, {"OnChange", "OnEditValueChanged", "OnNewLookupDisplayText", "OnValidate"});
}

ORV_PUBLISH(TcxButtonEdit) {
  using T = TcxButtonEdit;
  orv::PublishTextEditorSet(p);
  p.Property("Properties", [](T* x) { return x->GetProperties(); },
             [](T* x, TcxButtonEditProperties* v) { x->SetProperties(v); });
  p.Property("Text", [](T* x) { return x->GetTextProperty(); }, [](T* x, AnsiString v) { x->SetTextProperty(v); });
}
