/*
 * Runs user commands as action objects that many controls can share, each control holding a link
 * to the action. A property set on an action goes out through its links to the controls, and a
 * click or shortcut comes back through a link or the action list into Execute. Execute and Update
 * pass along a chain of handlers until one reports that it handled the call. Actions, links, lists
 * and image lists point at one another without owning each other, so each side clears the other's
 * pointer when it goes away. The two routers are shared by the whole process, and the end of the
 * code publishes the properties for form descriptions.
 */
#include "platform/controls/ActnList.h"

#include "platform/controls/ImgList.h"
#include "platform/forms/Published.h"
#include "platform/runtime/Exceptions.h"

namespace {

// Both routers may stay null, and the chain then skips their step. This one serves both Execute
// and Update and tells them apart by its second argument: true to execute, false to update.
orv::ActionRouter gRouter = nullptr;
orv::ActionTargetRouter gTargetRouter = nullptr;

}  // namespace

void orv::SetApplicationActionRouter(ActionRouter router) { gRouter = router; }

void orv::SetActionTargetRouter(ActionTargetRouter router) { gTargetRouter = router; }

// ---- TBasicActionLink -------------------------------------------------------------------------

void TBasicActionLink::BeforeDestruction() {
  if (FAction) FAction->UnRegisterChanges(this);
  inherited::BeforeDestruction();
}

void TBasicActionLink::Change() {
  if (FOnChange) FOnChange(this);
}

// UnRegisterChanges sets FAction to null, so the new pointer has to be stored after it.
// RegisterChanges only adds the link to the action's list and leaves FAction to this method.
void TBasicActionLink::SetAction(TBasicAction* value) {
  if (value == FAction) return;
  if (FAction) FAction->UnRegisterChanges(this);
  FAction = value;
  if (value) value->RegisterChanges(this);
}

bool TBasicActionLink::Execute(TComponent* component) {
  if (!FAction) return false;
  FAction->SetActionComponent(component);
  bool result = false;
  try {
    result = FAction->Execute();
  } catch (...) {
    // FAction is tested again because the handler may have destroyed the action, whose
    // BeforeDestruction sets the link's FAction to null. The component is cleared on the exception
    // path too, or the action would keep naming a control that no longer runs it.
    if (FAction) FAction->SetActionComponent(nullptr);
    throw;
  }
  if (FAction) FAction->SetActionComponent(nullptr);
  return result;
}

bool TBasicActionLink::Update() { return FAction && FAction->Update(); }

// ---- TBasicAction -----------------------------------------------------------------------------

TBasicAction::TBasicAction(TComponent* owner) : TComponent(owner), FClients(new TList) {}

TBasicAction::~TBasicAction() { FClients->Free(); }

void TBasicAction::BeforeDestruction() {
  Destroying();
  // The links stay with their clients, which simply lose the action.
  while (FClients->GetCount() > 0) {
    auto* link = static_cast<TBasicActionLink*>(FClients->Last());
    // The link is off the list and has lost its action before its Change runs, so a handler called
    // from there sees a link without an action and may give it another one. Taking links from the
    // end keeps the loop right even when the handler changes the list.
    FClients->Delete(FClients->GetCount() - 1);
    link->FAction = nullptr;
    link->Change();
  }
  inherited::BeforeDestruction();
}

// The result says whether a handler was assigned, not whether it did anything. TContainedAction
// relies on this to decide if the chain goes on.
bool TBasicAction::Execute() {
  if (!FOnExecute) return false;
  FOnExecute(this);
  return true;
}

bool TBasicAction::Update() {
  if (!FOnUpdate) return false;
  FOnUpdate(this);
  return true;
}

// The free notification brings the component's destruction to Notification, which then clears
// FActionComponent. Without it, a component destroyed by its own action's handler would leave a
// dangling pointer here.
void TBasicAction::SetActionComponent(TComponent* value) {
  if (value == FActionComponent) return;
  if (FActionComponent) FActionComponent->RemoveFreeNotification(this);
  FActionComponent = value;
  if (value) value->FreeNotification(this);
}

void TBasicAction::SetOnExecute(TNotifyEvent value) {
  if (value == FOnExecute) return;
  // The links get the new handler while the action still holds the old one, so a link that
  // compares its control with the action can still see whether the two agreed.
  for (Integer i = 0; i < FClients->GetCount(); ++i)
    static_cast<TBasicActionLink*>(FClients->Get(i))->SetOnExecute(value);
  FOnExecute = value;
  Change();
}

Integer TBasicAction::GetClientCount() const { return FClients->GetCount(); }

TBasicActionLink* TBasicAction::GetClient(Integer index) const {
  return static_cast<TBasicActionLink*>(FClients->Get(index));
}

void TBasicAction::Change() {
  if (FOnChange) FOnChange(this);
  for (Integer i = 0; i < FClients->GetCount(); ++i) static_cast<TBasicActionLink*>(FClients->Get(i))->Change();
}

void TBasicAction::RegisterChanges(TBasicActionLink* value) {
  if (FClients->IndexOf(value) < 0) FClients->Add(value);
}

void TBasicAction::UnRegisterChanges(TBasicActionLink* value) {
  // FAction is cleared only if the link really was in this list, so a link that belongs to another
  // action keeps its pointer.
  if (FClients->Remove(value) >= 0) value->FAction = nullptr;
}

void TBasicAction::Notification(TComponent* component, TOperation operation) {
  inherited::Notification(component, operation);
  if (operation == opRemove && component == FActionComponent) FActionComponent = nullptr;
}

// ---- TContainedAction -------------------------------------------------------------------------

void TContainedAction::BeforeDestruction() {
  Destroying();
  if (FActionList) FActionList->RemoveAction(this);
  inherited::BeforeDestruction();
}

// The order decides who may take over a command: the list's OnExecute, the application router, the
// action's own OnExecute, and last the target router. If the list's handler sets its handled flag,
// the action's own OnExecute never runs. Update follows the same order but has no target step.
bool TContainedAction::Execute() {
  if (FActionList && FActionList->ExecuteAction(this)) return true;
  if (gRouter && gRouter(this, true)) return true;
  if (inherited::Execute()) return true;
  return gTargetRouter && gTargetRouter(this);
}

bool TContainedAction::Update() {
  if (FActionList && FActionList->UpdateAction(this)) return true;
  if (gRouter && gRouter(this, false)) return true;
  return inherited::Update();
}

void TContainedAction::SetActionList(TCustomActionList* value) {
  if (value == FActionList) return;
  // RemoveAction sets FActionList to null and AddAction sets it to the new list, so a null value
  // simply leaves the action without a list.
  if (FActionList) FActionList->RemoveAction(this);
  if (value) value->AddAction(this);
}

void TContainedAction::SetCategory(const AnsiString& value) {
  if (value == FCategory) return;
  FCategory = value;
  if (FActionList) FActionList->Change();
}

Integer TContainedAction::GetIndex() const { return FActionList ? FActionList->FActions->IndexOf(const_cast<TContainedAction*>(this)) : -1; }

void TContainedAction::SetIndex(Integer value) {
  const Integer cur = GetIndex();
  if (cur < 0 || value == cur) return;
  const Integer count = FActionList->GetActionCount();
  // Positions out of range are clamped: with three actions, moving the first to 7 gives Move(0,
  // 2), and -5 becomes 0. The count is at least 1 here, as GetIndex has found this action in the
  // list.
  if (value < 0) value = 0;
  if (value >= count) value = count - 1;
  FActionList->FActions->Move(cur, value);
  FActionList->Change();
}

TComponent* TContainedAction::GetParentComponent() const { return FActionList; }

void TContainedAction::SetParentComponent(TComponent* value) {
  // A parent that is not an action list, or is null, leaves the action where it is.
  if (auto* list = dynamic_cast<TCustomActionList*>(value)) SetActionList(list);
}

// ---- TCustomAction ----------------------------------------------------------------------------

bool TCustomAction::Execute() {
  if (FActionList && FActionList->GetState() != asNormal) return false;
  // Update runs before the test of FEnabled so that an OnUpdate handler can enable or disable the
  // action for this very call.
  Update();
  if (!FEnabled) return false;
  // A checked action in a group stays checked when run again, as a radio button does; with
  // FGroupIndex 0 it toggles. The check changes before the handlers run, so they see the new
  // state.
  if (FAutoCheck && !(FChecked && FGroupIndex > 0)) SetChecked(!FChecked);
  return inherited::Execute();
}

// Links that are not TActionLink are passed over, since only that type has these setters. The
// setters below mostly call the links before storing the field, so a link can still compare its
// control with the old value.
#define ORV_FOR_EACH_LINK(call)                                            \
  for (Integer i = 0; i < GetClientCount(); ++i)                            \
    if (auto* link = dynamic_cast<TActionLink*>(GetClient(i))) link->call;

void TCustomAction::SetCaption(const AnsiString& value) {
  if (value == FCaption) return;
  ORV_FOR_EACH_LINK(SetCaption(value));
  FCaption = value;
  Change();
}

void TCustomAction::SetChecked(bool value) {
  // FChecking stops a control that answers its link by setting the action's check again from
  // starting a second round.
  if (FChecking || value == FChecked) return;
  FChecking = true;
  try {
    ORV_FOR_EACH_LINK(SetChecked(value));
    FChecked = value;
    // At most one action of a group is left checked, within one list and for indexes above 0. With
    // A and B in group 1 and B checked, checking A stores A's value first and then calls
    // B.SetChecked(false), which skips this block because its value is false. Unchecking A later
    // leaves the group with none checked.
    if (value && FGroupIndex > 0 && FActionList) {
      for (Integer i = 0; i < FActionList->GetActionCount(); ++i) {
        auto* other = dynamic_cast<TCustomAction*>(FActionList->GetAction(i));
        if (other && other != this && other->FGroupIndex == FGroupIndex) other->SetChecked(false);
      }
    }
    Change();
  } catch (...) {
    // Left set after an exception, the flag would make the action ignore every later SetChecked.
    FChecking = false;
    throw;
  }
  FChecking = false;
}

void TCustomAction::SetEnabled(bool value) {
  if (value == FEnabled) return;
  // While the list is asSuspended the value is only stored: links hear nothing and Change does not
  // run. In asSuspendedEnabled the normal path below is taken.
  if (FActionList && FActionList->GetState() == asSuspended) {
    FEnabled = value;
    return;
  }
  ORV_FOR_EACH_LINK(SetEnabled(value));
  FEnabled = value;
  Change();
}

void TCustomAction::SetGroupIndex(Integer value) {
  if (value == FGroupIndex) return;
  // Here the value is stored before the links are called, so a link that reads the action's group
  // index already gets the new one.
  FGroupIndex = value;
  ORV_FOR_EACH_LINK(SetGroupIndex(value));
  Change();
}

void TCustomAction::SetHelpContext(Integer value) {
  if (value == FHelpContext) return;
  ORV_FOR_EACH_LINK(SetHelpContext(value));
  FHelpContext = value;
  Change();
}

bool TCustomAction::DoHint(AnsiString& hintStr) {
  // Without an OnHint handler the text stays as it is and the hint may be shown.
  bool canShow = true;
  if (FOnHint) FOnHint(hintStr, canShow);
  return canShow;
}

void TCustomAction::SetHint(const AnsiString& value) {
  if (value == FHint) return;
  ORV_FOR_EACH_LINK(SetHint(value));
  FHint = value;
  Change();
}

void TCustomAction::SetImageIndex(Integer value) {
  if (value == FImageIndex) return;
  ORV_FOR_EACH_LINK(SetImageIndex(value));
  FImageIndex = value;
  Change();
}

void TCustomAction::SetShortCut(TShortCut value) {
  if (value == FShortCut) return;
  ORV_FOR_EACH_LINK(SetShortCut(value));
  FShortCut = value;
  Change();
}

void TCustomAction::SetVisible(bool value) {
  if (value == FVisible) return;
  ORV_FOR_EACH_LINK(SetVisible(value));
  FVisible = value;
  Change();
}

void TCustomAction::SetAutoCheck(bool value) {
  if (value == FAutoCheck) return;
  ORV_FOR_EACH_LINK(SetAutoCheck(value));
  FAutoCheck = value;
  Change();
}

#undef ORV_FOR_EACH_LINK

TCustomImageList* TCustomAction::GetImages() const { return FActionList ? FActionList->GetImages() : nullptr; }

// ---- TActionLink ------------------------------------------------------------------------------

TCustomAction* TActionLink::CustomAction() const { return dynamic_cast<TCustomAction*>(FAction); }

// These tests ask only whether the link has an action of type TCustomAction; they compare no
// values. With no action the cast gives null and the answer is false.
bool TActionLink::IsCaptionLinked() { return CustomAction() != nullptr; }
bool TActionLink::IsCheckedLinked() { return CustomAction() != nullptr; }
bool TActionLink::IsEnabledLinked() { return CustomAction() != nullptr; }
bool TActionLink::IsGroupIndexLinked() { return CustomAction() != nullptr; }
bool TActionLink::IsHelpContextLinked() { return CustomAction() != nullptr; }
bool TActionLink::IsHintLinked() { return CustomAction() != nullptr; }
bool TActionLink::IsImageIndexLinked() { return CustomAction() != nullptr; }
bool TActionLink::IsShortCutLinked() { return CustomAction() != nullptr; }
bool TActionLink::IsVisibleLinked() { return CustomAction() != nullptr; }

// ---- TCustomActionList ------------------------------------------------------------------------

TCustomActionList::TCustomActionList(TComponent* owner)
    : TComponent(owner), FActions(new TList), FImageChangeLink(new TChangeLink) {
  FImageChangeLink->SetOnChange(TNotifyEvent(this, &TCustomActionList::ImageListChange));
}

TCustomActionList::~TCustomActionList() {
  FImageChangeLink->Free();
  FActions->Free();
}

void TCustomActionList::BeforeDestruction() {
  // Destroying comes first because RemoveAction calls Change unless csDestroying is set; otherwise
  // each action leaving would announce a change of a list that is going away.
  Destroying();
  // Actions are owned by the form; they only leave the list.
  while (FActions->GetCount() > 0) RemoveAction(static_cast<TContainedAction*>(FActions->Last()));
  // This takes FImageChangeLink off the image list before the destructor frees it.
  SetImages(nullptr);
  inherited::BeforeDestruction();
}

Integer TCustomActionList::GetActionCount() const { return FActions->GetCount(); }

TContainedAction* TCustomActionList::GetAction(Integer index) const {
  return static_cast<TContainedAction*>(FActions->Get(index));
}

// Null and actions already in the list are ignored. SetActionList takes the action out of its old
// list before calling this.
void TCustomActionList::AddAction(TContainedAction* action) {
  if (!action || FActions->IndexOf(action) >= 0) return;
  FActions->Add(action);
  action->FActionList = this;
  action->FreeNotification(this);
  Change();
}

void TCustomActionList::RemoveAction(TContainedAction* action) {
  // A destroyed action can arrive here twice, from its own BeforeDestruction and through
  // Notification. The second call finds nothing to remove and returns without touching the action.
  if (FActions->Remove(action) < 0) return;
  action->FActionList = nullptr;
  if (!GetComponentState().Contains(csDestroying)) Change();
}

bool TCustomActionList::ExecuteAction(TBasicAction* action) {
  bool handled = false;
  if (FOnExecute) FOnExecute(action, handled);
  return handled;
}

bool TCustomActionList::UpdateAction(TBasicAction* action) {
  bool handled = false;
  if (FOnUpdate) FOnUpdate(action, handled);
  return handled;
}

// The first action with the shortcut decides: if actions 0 and 3 share it and 0 is disabled, 3
// does not run and the result is still true. A suspended list answers false, leaving the key to
// others.
bool TCustomActionList::IsShortCut(TShortCut shortCut) {
  if (shortCut == scNone || FState != asNormal) return false;
  for (Integer i = 0; i < GetActionCount(); ++i) {
    auto* action = dynamic_cast<TCustomAction*>(GetAction(i));
    if (!action || action->GetShortCut() != shortCut) continue;
    // The shortcut belongs to the action even while it is disabled: it is eaten, not run.
    action->Update();
    if (action->GetEnabled() && action->GetVisible()) action->Execute();
    return true;
  }
  return false;
}

void TCustomActionList::SetImages(TCustomImageList* value) {
  if (value == FImages) return;
  // Two ties are undone and made anew: the change link reports changes of the images, the free
  // notification their destruction.
  if (FImages) {
    FImages->UnRegisterChanges(FImageChangeLink);
    FImages->RemoveFreeNotification(this);
  }
  FImages = value;
  if (value) {
    value->RegisterChanges(FImageChangeLink);
    value->FreeNotification(this);
  }
  Change();
}

void TCustomActionList::SetState(TActionListState value) {
  if (value == FState) return;
  // The state is stored before the loop because SetEnabled reads it: were it still asSuspended,
  // the actions would be enabled without their links being told. Other states leave the actions'
  // enabled flags alone.
  FState = value;
  if (value == asSuspendedEnabled)
    for (Integer i = 0; i < GetActionCount(); ++i)
      if (auto* a = dynamic_cast<TCustomAction*>(GetAction(i))) a->SetEnabled(true);
}

void TCustomActionList::ImageListChange(TObject* sender) {
  if (sender == FImages) Change();
}

// The links are called directly, not through each action's Change, so the actions' own OnChange
// handlers stay silent.
void TCustomActionList::Change() {
  if (FOnChange) FOnChange(this);
  if (GetComponentState().Contains(csDestroying)) return;
  for (Integer i = 0; i < GetActionCount(); ++i) {
    TContainedAction* a = GetAction(i);
    for (Integer k = 0; k < a->GetClientCount(); ++k) a->GetClient(k)->Change();
  }
}

void TCustomActionList::GetChildren(TGetChildProc proc, TComponent* root) {
  for (Integer i = 0; i < GetActionCount(); ++i) {
    TContainedAction* a = GetAction(i);
    // Only actions owned by the component being described count as its children; those with
    // another owner are left out.
    if (a->GetOwner() == root) proc(a);
  }
}

void TCustomActionList::SetChildOrder(TComponent* child, Integer order) {
  if (auto* a = dynamic_cast<TContainedAction*>(child))
    if (a->FActionList == this) a->SetIndex(order);
}

void TCustomActionList::Notification(TComponent* component, TOperation operation) {
  inherited::Notification(component, operation);
  if (operation != opRemove) return;
  if (component == FImages) {
    // The pointer is cleared directly, as SetImages would call back into an image list that is
    // being destroyed.
    FImages = nullptr;
    Change();
  } else if (auto* a = dynamic_cast<TContainedAction*>(component)) {
    RemoveAction(a);
  }
}

// ---- Form descriptions ------------------------------------------------------------------------
// An action list's actions are its children in a description.

namespace {

const orv::EnumNames<TActionListState> kActionListStateNames("TActionListState",
                                                             {"asNormal", "asSuspended", "asSuspendedEnabled"});

}  // namespace

ORV_PUBLISH(TBasicAction) {
  using T = TBasicAction;
  p.Property("OnExecute", &T::GetOnExecute, &T::SetOnExecute);
  p.Property("OnUpdate", &T::GetOnUpdate, &T::SetOnUpdate);
}

ORV_PUBLISH(TContainedAction) {
  using T = TContainedAction;
  p.Property("Category", &T::GetCategory, &T::SetCategory);
}

// Nothing is published at this level; TAction chooses which of the inherited properties a
// description can set.
ORV_PUBLISH(TCustomAction) {}

ORV_PUBLISH(TAction) {
  using T = TAction;
  p.Property("AutoCheck", &T::GetAutoCheck, &T::SetAutoCheck).Default(false);
  p.Property("Caption", &T::GetCaption, &T::SetCaption);
  p.Property("Checked", &T::GetChecked, &T::SetChecked).Default(false);
  p.Property("DisableIfNoHandler", &T::GetDisableIfNoHandler, &T::SetDisableIfNoHandler).Default(true);
  p.Property("Enabled", &T::GetEnabled, &T::SetEnabled).Default(true);
  p.Property("GroupIndex", &T::GetGroupIndex, &T::SetGroupIndex).Default(0);
  p.Property("HelpContext", &T::GetHelpContext, &T::SetHelpContext).Default(0);
  p.Property("Hint", &T::GetHint, &T::SetHint);
  p.Property("ImageIndex", &T::GetImageIndex, &T::SetImageIndex).Default(-1);
  p.Property("ShortCut", &T::GetShortCut, &T::SetShortCut).Default(TShortCut(scNone));
  p.Property("Visible", &T::GetVisible, &T::SetVisible).Default(true);
  p.Property("OnHint", &T::GetOnHint, &T::SetOnHint);
}

ORV_PUBLISH(TCustomActionList) {}

ORV_PUBLISH(TActionList) {
  using T = TActionList;
  p.Property("Images", &T::GetImages, &T::SetImages);
  p.Property("State", &T::GetState, &T::SetState).Default(asNormal);
  p.Property("OnChange", &T::GetOnChange, &T::SetOnChange);
  p.Property("OnExecute", &T::GetOnExecute, &T::SetOnExecute);
  p.Property("OnUpdate", &T::GetOnUpdate, &T::SetOnUpdate);
}
