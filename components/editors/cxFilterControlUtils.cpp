/*
 * Prepares editors for entering filter values and finds the helper that does so for a given kind
 * of editor. Registrations go into one controller, keyed by the parent of the properties class; a
 * lookup takes the same step to the parent and turns the helper class it finds into that class's
 * shared instance. The helper then resets the editor's properties, copies the column's over them
 * and removes what a filter must not inherit. The helper instances last until program exit, while
 * the controller frees itself with its last registration and is made anew on the next request.
 */
#include "components/editors/cxFilterControlUtils.h"

#include <map>
#include <memory>

#include "platform/runtime/Exceptions.h"

namespace {

// Null before the first request and again after the last removal, so a controller pointer must not
// be kept across removals. The null is set before any start-up code runs, which lets other files
// register from their own static initializers.
TcxFilterEditsController* gFilterEditsController = nullptr;

// The helpers' single instances, by class.
std::map<TClass, std::unique_ptr<TcxCustomFilterEditHelper, orv::FreeDeleter>>& FilterHelperInstances() {
  static std::map<TClass, std::unique_ptr<TcxCustomFilterEditHelper, orv::FreeDeleter>> instances;
  return instances;
}

}  // namespace

const TcxCustomFilterEditHelper* TcxCustomFilterEditHelper::Of(TClass helperClass) {
  if (!helperClass) return nullptr;
  auto& instances = FilterHelperInstances();
  auto it = instances.find(helperClass);
  if (it != instances.end()) return it->second.get();
  // The helper is created before the map is touched. If creation throws, no empty entry stays
  // behind for a later call to find and return as null.
  auto* helper = orv::ClassOf<TcxCustomFilterEditHelper>(helperClass).Create();
  instances[helperClass].reset(helper);
  return helper;
}

void TcxCustomFilterEditHelper::ClearEventHandlers(TcxCustomEditProperties* properties) const {
  if (!properties) return;
  properties->SetOnButtonClick(TcxEditButtonClickEvent());
  properties->SetOnChange(TNotifyEvent());
  properties->SetOnEditValueChanged(TNotifyEvent());
  properties->SetOnValidate(TcxEditValidateEvent());
}

void TcxCustomFilterEditHelper::InitializeEdit(TcxCustomEdit* edit, TcxCustomEditProperties* sourceProperties) const {
  // The button choice comes from a virtual call, so a derived helper can keep the buttons by
  // overriding KeepsEditButtons alone.
  InitFilterProperties(edit->GetEffectiveProperties(), sourceProperties, KeepsEditButtons());
}

void TcxCustomFilterEditHelper::GetEditValueAndText(TcxCustomEdit* edit, TcxCustomEditProperties* properties,
                                                    AnsiString& text, Variant& value) const {
  edit->GetEditingValue(value);
  properties->EditValueToDisplayText(value, text);
}

void TcxCustomFilterEditHelper::GetSupportedOperators(TcxCustomEditProperties* properties,
                                                      TcxValueTypeClass valueTypeClass,
                                                      TcxFilterControlOperators& operators, Boolean extended) const {
  operators = {};
  const Integer last = extended ? 14 : 10;
  const Boolean isString = valueTypeClass.Get() != nullptr && valueTypeClass->IsString();
  // Operators 7 and 8 are for strings only. A number type gets 1 to 6, 9 and 10, and with extended
  // also 11 to 14; a string type gets 1 to 10 or 1 to 14. A missing value type counts as no
  // string.
  for (Integer i = 1; i <= last; ++i)
    if ((i != 7 && i != 8) || isString) operators.Include(i);
}

void TcxCustomFilterEditHelper::InitFilterProperties(TcxCustomEditProperties* properties,
                                                     TcxCustomEditProperties* sourceProperties,
                                                     Boolean keepButtons) const {
  ResetToNewProperties(properties);
  // The copy brings in the column's own settings, so every adjustment below has to come after it
  // or it would be overwritten.
  properties->Assign(sourceProperties);
  properties->GetAlignment()->SetHorz(taLeftJustify);
  properties->GetAlignment()->SetVert(taTopJustify);
  properties->SetBeepOnError(false);
  if (!keepButtons) properties->GetButtons()->Clear();
  properties->SetReadOnly(false);
  properties->SetValidateOnEnter(true);
  if (!KeepsDefaultValuesProvider(sourceProperties)) properties->SetDefaultValuesProvider(nullptr);
  ClearEventHandlers(properties);
}

void TcxCustomFilterEditHelper::ResetToNewProperties(TcxCustomEditProperties* properties) {
  const TcxCustomEditPropertiesClass propertiesClass = properties->ClassType();
  // Made from the object's actual class, not the static type, so the copy also resets the settings
  // a derived class adds. The temporary is freed on return.
  std::unique_ptr<TcxCustomEditProperties, orv::FreeDeleter> fresh(propertiesClass.Create(nullptr));
  properties->Assign(fresh.get());
}

Boolean TcxCustomFilterEditHelper::IsValueConvertible(TcxValueTypeClass valueTypeClass, Variant& value) const {
  if (valueTypeClass.Get() == nullptr) return false;
  return valueTypeClass->IsValueValid(value);
}

// ==== Registry ================================================================================

void TcxFilterEditsController::AddRegistration(TClass propertiesClass, TClass helperClass) {
  inherited::AddRegistration(propertiesClass->ClassParent(), helperClass);
}

void TcxFilterEditsController::RemoveRegistration(TClass propertiesClass, TClass helperClass) {
  inherited::RemoveRegistration(propertiesClass->ClassParent(), helperClass);
  // The pointer is cleared before Free, so no later request gets the freed object. Nothing may use
  // this object after the call.
  if (GetRegistrationCount() == 0 && gFilterEditsController == this) {
    gFilterEditsController = nullptr;
    Free();
  }
}

TcxCustomFilterEditHelperClass TcxFilterEditsController::FindFilterEditHelper(TClass propertiesClass) {
  if (!propertiesClass) return nullptr;
  return TcxCustomFilterEditHelper::Of(FindRegisteredClass(propertiesClass->ClassParent()));
}

TcxFilterEditsController* FilterEditsController() {
  if (!gFilterEditsController) gFilterEditsController = new TcxFilterEditsController;
  return gFilterEditsController;
}

// Asks without side effects, whereas FilterEditsController() would create the controller.
Boolean HasFilterEditsController() { return gFilterEditsController != nullptr; }
