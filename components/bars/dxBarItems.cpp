// The dxBar unit, continued: bar components and groups, the items (buttons, labels, separators,
// sub-items, list and container items), their action links and styles.

#include "components/bars/dxBar.h"

#include <algorithm>

#include "components/bars/dxBarCustomCustomizationForm.h"
#include "components/bars/dxBarDesignController.h"
#include "components/bars/dxBarQuickControl.h"
#include "components/bars/dxBarScreenTip.h"
#include "components/bars/dxBarStrs.h"
#include "platform/forms/Filer.h"

// ==== Bar components and groups ===============================================================

TdxBarComponent::TdxBarComponent(TComponent* owner) : TComponent(owner) {}

TdxBarComponent::~TdxBarComponent() = default;

void TdxBarComponent::BeforeDestruction() {
  // Destroying comes first so that a NotifyChanged reached from anything below returns at once: no
  // list is told of a change in a component that is already going.
  Destroying();
  InvalidateObjectLinks(this);
  // The lists drop the dying component by its free notification; it must not be told back.
  FChangeNotifyList.clear();
  inherited::BeforeDestruction();
}

void TdxBarComponent::AddChangeNotify(TdxBarComponentList* list) {
  // A list is kept once however often it registers, so a single RemoveChangeNotify undoes it.
  // Removing a list that was never added does nothing.
  if (std::find(FChangeNotifyList.begin(), FChangeNotifyList.end(), list) == FChangeNotifyList.end())
    FChangeNotifyList.push_back(list);
}

void TdxBarComponent::RemoveChangeNotify(TdxBarComponentList* list) {
  FChangeNotifyList.erase(std::remove(FChangeNotifyList.begin(), FChangeNotifyList.end(), list),
                          FChangeNotifyList.end());
}

void TdxBarComponent::NotifyChanged(Boolean passNil) {
  // A dying component announces nothing. The remaining work runs on a copy of the lists, because a
  // list's ComponentChanged may register or unregister lists and would otherwise invalidate the
  // iteration. With passNil the lists get null instead of a component, as SetCategory asks for
  // after an item has moved between categories.
  if (GetComponentState().Contains(csDestroying)) return;
  const std::vector<TdxBarComponentList*> lists = FChangeNotifyList;
  for (TdxBarComponentList* list : lists) list->ComponentChanged(passNil ? nullptr : this);
}

Boolean TdxBarComponent::IsDeletable(Boolean forced) {
  // A component without a manager can be deleted; otherwise the manager decides. The forced flag
  // has no effect at this level; TdxBarItem::IsDeletable gives it one.
  return !FBarManager || FBarManager->AllowsDeletion(this);
}

void TdxBarComponent::DeleteSelectable(TObject*& selection, Boolean forced) {
  if (!IsDeletable(forced)) return;
  // The caller's reference is cleared before Free, so that it does not point at a destroyed object
  // while the destruction runs its notifications. If the component may not be deleted, both the
  // selection and the component stay as they were.
  selection = nullptr;
  Free();
}

Integer TdxBarComponent::GetSelectionState() {
  // Without a manager there is no selection to be in, so the state is 0. IsInSelection accepts
  // exactly the state 1 and treats other values as not selected.
  return FBarManager ? FBarManager->GetSelectionState(this) : 0;
}

Boolean TdxBarComponent::IsInSelection() { return GetSelectionState() == 1; }

void TdxBarComponent::SelectInDesigner(Integer mode) {
  if (FBarManager) FBarManager->ChangeSelection(this, mode);
}

TdxBarGroup::TdxBarGroup(TComponent* owner) : TdxBarComponent(owner), FItems(new TdxBarComponentList) {}

TdxBarGroup::~TdxBarGroup() { orv::Free(FItems); }

Boolean TdxBarGroup::Contains(TdxBarGroup* group) const {
  // A group counts as containing itself, and the search then goes down through member groups to
  // any depth. The recursion ends because Add refuses a group that already contains this one, so
  // membership can form no cycle.
  if (group == this) return true;
  for (Integer i = 0; i < FItems->GetCount(); ++i)
    if (auto* member = dynamic_cast<TdxBarGroup*>(FItems->Get(i)))
      if (member->Contains(group)) return true;
  return false;
}

void TdxBarGroup::Add(TdxBarComponent* component) {
  // Null and components that are already members are ignored, so a member stands in the group
  // once. For a group the test runs the other way round: if B is already a member of A, then
  // B.Add(A) finds that A contains B and throws. A.Add(A) throws too, since a group contains
  // itself.
  if (!component || IndexOf(component) >= 0) return;
  if (auto* group = dynamic_cast<TdxBarGroup*>(component))
    if (group->Contains(this)) throw EdxException(GetLocalizedResourceString(&dxSBAR_RECURSIVEGROUPS));
  FItems->Add(component);
}

Integer TdxBarGroup::IndexOf(TdxBarComponent* component) const { return FItems->IndexOf(component); }

void TdxBarGroup::Remove(TdxBarComponent* component) { FItems->Remove(component); }

Integer TdxBarGroup::GetCount() const { return FItems->GetCount(); }

TdxBarComponent* TdxBarGroup::GetItem(Integer index) const {
  // An index out of range gives null. The cast relies on FItems holding nothing but components,
  // which Add and AddByName ensure by their parameter and their type test.
  return index >= 0 && index < GetCount() ? static_cast<TdxBarComponent*>(FItems->Get(index)) : nullptr;
}

void TdxBarGroup::SetEnabled(Boolean value) {
  // The group's own value is stored in any case; the early return below only keeps it from
  // reaching the members.
  FEnabled = value;
  // The open "More Buttons" popup shows the members as they are; they keep their own state while
  // it exists.
  if (TdxBarQuickControl::GetOpenQuickControl()) return;
  ApplyToMembers([value](TdxBarComponent* member) { member->SetEnabled(value); });
}

void TdxBarGroup::SetVisible(TdxBarItemVisible value) {
  FVisible = value;
  ApplyToMembers([value](TdxBarComponent* member) { member->SetVisible(value); });
}

void TdxBarGroup::ApplyToMembers(const std::function<void(TdxBarComponent*)>& apply) {
  // While the group loads, its members carry their own loaded values, which must not be
  // overwritten by the group's; while it is destroyed, the members are left alone. In both cases
  // only the field of the group has changed by now.
  const auto state = GetComponentState();
  if (state.Contains(csLoading) || state.Contains(csDestroying)) return;
  // One manager update covers all members. It is closed on the exception path as well, because an
  // update left open would keep the manager locked. The count is read again on each pass, so a
  // member leaving the group meanwhile does not push the index past the end.
  if (FBarManager) FBarManager->BeginUpdate();
  try {
    for (Integer i = 0; i < GetCount(); ++i) apply(GetItem(i));
  } catch (...) {
    if (FBarManager) FBarManager->EndUpdate();
    throw;
  }
  if (FBarManager) FBarManager->EndUpdate();
}

TComponent* TdxBarGroup::GetParentComponent() const { return FBarManager; }

void TdxBarGroup::SetParentComponent(TComponent* value) {
  if (auto* manager = dynamic_cast<TdxBarManager*>(value)) manager->AddGroupToList(this);
}

void TdxBarGroup::AddByName(const AnsiString& name) {
  // Names are looked up in the manager's owner, or in the group's own owner when it has no
  // manager. A name that finds nothing, or something that is no bar component, is dropped without
  // an error; Add then applies its checks for duplicates and recursion.
  TComponent* owner = FBarManager ? FBarManager->GetOwner() : GetOwner();
  if (!owner) return;
  if (auto* component = dynamic_cast<TdxBarComponent*>(owner->FindComponent(name))) Add(component);
}

void TdxBarGroup::Loaded() {
  inherited::Loaded();
  // The names ReadItems put aside are resolved only now, because a component named in the list may
  // not have existed yet when the list was read. The names are moved out and the flag is cleared
  // before the first AddByName, so an exception there cannot leave them to be applied a second
  // time.
  if (FHasLoadedNames) {
    const std::vector<AnsiString> names = std::move(FLoadedNames);
    FLoadedNames.clear();
    FHasLoadedNames = false;
    for (const AnsiString& name : names) AddByName(name);
  }
}

void TdxBarGroup::SetName(const AnsiString& newName) {
  inherited::SetName(newName);
  NotifyChanged();
}

void TdxBarGroup::DefineProperties(TFiler* filer) {
  inherited::DefineProperties(filer);
  filer->DefineProperty("Items", TReaderProc(this, &TdxBarGroup::ReadItems),
                        TWriterProc(this, &TdxBarGroup::WriteItems), true);
}

void TdxBarGroup::ReadItems(TReader* reader) {
  // While loading, the names are only collected, and Loaded turns them into members. Outside
  // loading the components are expected to exist, so the present members are cleared and each name
  // is resolved at once.
  const Boolean loading = GetComponentState().Contains(csLoading);
  if (loading) {
    FLoadedNames.clear();
    FHasLoadedNames = true;
  } else {
    FItems->Clear();
  }
  reader->ReadListBegin();
  while (!reader->EndOfList()) {
    const AnsiString name = reader->ReadString();
    if (loading)
      FLoadedNames.push_back(name);
    else
      AddByName(name);
  }
  reader->ReadListEnd();
}

void TdxBarGroup::WriteItems(TWriter* writer) {
  writer->WriteListBegin();
  // Members are written by name only, never as objects, which is why reading them back goes
  // through AddByName.
  for (Integer i = 0; i < GetCount(); ++i) writer->WriteString(GetItem(i)->GetName());
  writer->WriteListEnd();
}

// ==== Items ===================================================================================

namespace {

// The manager an item of `owner` registers with: the owner's, else the first one living.
TdxBarManager* ManagerForNewItem(TComponent* owner) {
  if (TdxBarManager* manager = GetBarManagerOwnedBy(owner)) return manager;
  TdxBarManagerList* list = dxBarManagerList();
  return list && list->GetCount() > 0 ? list->GetManager(0) : nullptr;
}

// The text before the first "|" (the whole text without one).
AnsiString ShortHintPart(const AnsiString& hint) {
  const size_t bar = hint.find('|');
  return bar == AnsiString::npos ? hint : hint.substr(0, bar);
}

void EraseFirst(AnsiString& text, const char* part) {
  const size_t at = text.find(part);
  if (at != AnsiString::npos) text.erase(at, std::char_traits<char>::length(part));
}

}  // namespace

TdxBarItem::TdxBarItem(TComponent* owner) : TdxBarComponent(owner) {
  // Registration comes before the styles data and the glyph bitmaps are created, so code reached
  // from AddItem must not use them. An item for which no manager is found stays unregistered, and
  // the methods below therefore test FBarManager before using it.
  if (TdxBarManager* manager = ManagerForNewItem(owner)) manager->AddItem(this);
  FStylesData = new TdxBarItemStylesData(GetStyleCount(), TdxBarItemStylesData::TChangeEvent(this, &TdxBarItem::StyleChanged));
  FGlyph = new TBitmap;
  FGlyph->SetOnChange(TNotifyEvent(this, &TdxBarItem::GlyphBitmapChanged));
  FLargeGlyph = new TBitmap;
  FLargeGlyph->SetOnChange(TNotifyEvent(this, &TdxBarItem::LargeGlyphBitmapChanged));
}

TdxBarItem::~TdxBarItem() {
  orv::Free(FStylesData);
  orv::Free(FActionLink);
  orv::Free(FLargeGlyph);
  orv::Free(FGlyph);
}

void TdxBarItem::BeforeDestruction() {
  // The order matters: the destroying state is set first, which silences NotifyChanged and
  // StyleChanged, then FOnDestroy runs while the item still has its links, and only then are the
  // links deleted. The inherited call comes last.
  Destroying();
  FireNotifyEvent(this, FOnDestroy);
  DeleteLinks();
  inherited::BeforeDestruction();
}

bool TdxBarItem::DeferFree() {
  // FFreeing makes repeated calls harmless. The first call that the base class does not defer sets
  // the flag and returns false; each later call returns true, so a handler that frees the item
  // again during its destruction starts no second one.
  if (FFreeing) return true;
  if (inherited::DeferFree()) return true;
  FFreeing = true;
  return false;
}

void TdxBarItem::DeleteLinks() {
  if (FLinks.empty()) return;
  // Links on toolbars of a manager that is not locked are deleted in one update, so that the
  // toolbars re-lay out once.
  Boolean lock = false;
  if (FBarManager && !FBarManager->InDestruction() && !FBarManager->IsUpdateLocked())
    for (TdxBarItemLink* link : FLinks) {
      // A link may stand outside any collection (a list's own link while an open menu shows its
      // entries in its place).
      TdxBarItemLinks* links = link->GetOwnerLinks();
      if (auto* bar = links ? dynamic_cast<TdxBar*>(links->GetOwnerComponent()) : nullptr; bar && bar->GetControl())
        lock = true;
    }
  // A handler told of a link's deletion may free the manager: it lets this item go then (its
  // manager is nil), and the update is not closed on a manager that is gone.
  TdxBarManager* const locked = lock ? FBarManager : nullptr;
  if (locked) locked->BeginUpdate();
  try {
    // Each link is taken off the list before it is freed, and the loop tests the list again
    // afterwards. It therefore ends even if freeing one link removes others, and a RemoveLink call
    // for the same link finds nothing to erase.
    while (!FLinks.empty()) {
      TdxBarItemLink* link = FLinks.back();
      FLinks.pop_back();
      // The link keeps its item while it goes: its control closes what it opened from the item
      // (a sub item's open menu).
      link->Free();
    }
  } catch (...) {
    if (locked && FBarManager == locked) locked->EndUpdate();
    throw;
  }
  if (locked && FBarManager == locked) locked->EndUpdate();
}

void TdxBarItem::RemoveLink(TdxBarItemLink* link) {
  FLinks.erase(std::remove(FLinks.begin(), FLinks.end(), link), FLinks.end());
}

TdxBarItemLink* TdxBarItem::GetLink(Integer index) const {
  return index >= 0 && index < GetLinkCount() ? FLinks[size_t(index)] : nullptr;
}

TdxBarItemLink* TdxBarItem::GetActiveLink() const {
  for (TdxBarItemLink* link : FLinks)
    if (TdxBarItemControl* control = link->GetControl(); control && control->IsActive()) return link;
  return nullptr;
}

void TdxBarItem::ForEachLink(const std::function<void(TdxBarItemLink*)>& action) {
  // A copy is walked because an action may change FLinks, for example when recreating a control or
  // repainting leads to links being added or removed. The copy holds plain pointers and does not
  // keep the links alive, so an action must not free other links of this item.
  const std::vector<TdxBarItemLink*> links = FLinks;
  for (TdxBarItemLink* link : links) action(link);
}

Integer TdxBarItem::GetIndex() const { return FBarManager ? FBarManager->GetItemList()->IndexOf(const_cast<TdxBarItem*>(this)) : -1; }

void TdxBarItem::SetIndex(Integer value) {
  // GetIndex gives -1 for an item that has no manager, or that was taken out of the manager's item
  // list as generated list entries are. Such an item has no position to move from, so the request
  // is ignored.
  const Integer index = GetIndex();
  if (FBarManager && index >= 0 && index != value) FBarManager->MoveItem(index, value);
}

TBasicAction* TdxBarItem::GetAction() const { return FActionLink ? FActionLink->GetAction() : nullptr; }

void TdxBarItem::SetAction(TBasicAction* value) {
  if (GetAction() == value) return;
  // Clearing the action frees the link and leaves the item with the values it last had; nothing is
  // reset to defaults.
  if (!value) {
    orv::Free(FActionLink);
    FActionLink = nullptr;
    return;
  }
  // An action that is still loading may not have its final values yet, so its values only fill
  // what is empty in the item. The designer's modified mark is locked meanwhile, since this is no
  // edit by the user. The manager is kept in a local so that the lock and unlock reach the same
  // object even if FBarManager changes in between.
  const Boolean loading = value->GetComponentState().Contains(csLoading);
  TdxBarManager* manager = FBarManager;
  if (loading && manager) manager->LockDesignerModified(true);
  try {
    // The link is created once, from the class GetActionLinkClass returns, and is used again when
    // the action is replaced. The change handler is set after SetAction, and ActionChange then
    // copies the values explicitly, this time with the loading state deciding between overwriting
    // and filling in.
    if (!FActionLink)
      FActionLink = orv::ClassOf<TdxBarItemActionLink>(GetActionLinkClass()).Create(static_cast<TObject*>(this));
    FActionLink->SetAction(value);
    FActionLink->SetOnChange(TNotifyEvent(this, &TdxBarItem::ActionLinkChanged));
    ActionChange(value, loading);
    // Asks to be told when the action is destroyed; Notification then calls SetAction(nullptr), so
    // the item does not go on pointing at a dead action.
    value->FreeNotification(this);
  } catch (...) {
    if (loading && manager) manager->LockDesignerModified(false);
    throw;
  }
  if (loading && manager) manager->LockDesignerModified(false);
}

void TdxBarItem::ActionLinkChanged(TObject* sender) {
  // Each changed value of the action already reached the item through the link's setters, which
  // leave alone what the item no longer takes from the action. The whole-action notice only
  // fills what is still empty: copying every value again would wipe the item's own ones (its
  // shortcut when the action has none) whenever the action is enabled or its list gets images.
  if (TBasicAction* action = FActionLink ? FActionLink->GetAction() : nullptr) ActionChange(action, true);
}

void TdxBarItem::ActionChange(TObject* sender, Boolean checkDefaults) {
  // Other kinds of action have none of the values copied here, so they change nothing in the item.
  // With checkDefaults set, each value is taken only while the item's own still has its default:
  // an item with an empty hint and shortcut but the caption "Save" gets the action's hint and
  // shortcut and keeps "Save".
  auto* action = dynamic_cast<TCustomAction*>(sender);
  if (!action) return;
  // FCheckDefaults is raised only for the call to SetCaption, which then does not derive a hint
  // from the caption. Otherwise the hint would no longer be empty at the test further down, and
  // the action's own hint would be passed over.
  if (!checkDefaults || GetCaption().empty()) {
    orv::TFlagScope scope(FCheckDefaults, checkDefaults);
    SetCaption(action->GetCaption());
  }
  if (auto* button = dynamic_cast<TdxBarButton*>(this); button && (!checkDefaults || !button->GetDown()))
    button->SetDown(action->GetChecked());
  // The default here is true: a disabled item was disabled on purpose and stays so, while an
  // enabled one takes the action's state.
  if (!checkDefaults || GetEnabled()) SetEnabled(action->GetEnabled());
  if (!checkDefaults || FHelpContext == 0) SetHelpContext(action->GetHelpContext());
  if (!checkDefaults || FHint.empty()) SetHint(action->GetHint());
  if (!checkDefaults || GetActionImageIndex() == -1) SetActionImageIndex(action->GetImageIndex());
  if (!checkDefaults || FShortCut == 0) SetShortCut(action->GetShortCut());
  // ivAlways is the default. An item set to ivNever or ivInCustomizing keeps that setting when
  // only empty values are to be filled.
  if (!checkDefaults || GetVisibleValue() == ivAlways) SetVisible(action->GetVisible() ? ivAlways : ivNever);
  if (!checkDefaults || !FOnClick) SetOnClick(action->GetOnExecute());
}

void TdxBarItem::SetAlign(TdxBarItemAlign value) {
  if (FAlign == value) return;
  FAlign = value;
  RepaintBars();
}

AnsiString TdxBarItem::CaptionForHint(const AnsiString& caption) {
  // Each marker is removed once, at its first occurrence. "&Open..." becomes "Open", and "Save &&
  // Close" becomes "Save & Close", because only the first ampersand goes.
  AnsiString text = caption;
  EraseFirst(text, "&");
  EraseFirst(text, "...");
  return text;
}

Boolean TdxBarItem::IsHintFromCaption() const { return ShortHintPart(FHint) == GetCaptionForHint(); }

void TdxBarItem::SetCaption(const AnsiString& value) {
  if (FCaption == value) return;
  // This has to be decided before FCaption changes, since it asks whether the hint still matches
  // the present caption. An empty hint, or one whose short part equals the caption text, goes on
  // following the caption; a hint written by hand does not. Sub items are left out, as is a
  // caption filled in by ActionChange.
  const Boolean hintFollows = !FCheckDefaults && !dynamic_cast<TCustomdxBarSubItem*>(this) &&
                              (FHint.empty() || IsHintFromCaption());
  FCaption = value;
  // During loading the hint has a value of its own in the description, and there is nothing to
  // repaint yet, so only the field is set.
  if (IsLoadingNow()) return;
  if (hintFollows) {
    AnsiString hint = CaptionForHint(GetCaption());
    // Only the part before the bar is replaced. With the caption "&Open..." and the hint
    // "Open|Opens a file", setting "&Load..." gives "Load|Opens a file".
    const size_t bar = FHint.find('|');
    if (bar != AnsiString::npos) hint += FHint.substr(bar);
    FHint = hint;
  }
  CaptionChanged();
}

// This and the following tests tell whether a property needs to be written out. A value that still
// equals the action's is left out, because the action supplies it again after loading; without an
// action link the value is stored.
Boolean TdxBarItem::IsCaptionStored() const { return !(FActionLink && FActionLink->IsCaptionLinked()); }
Boolean TdxBarItem::IsEnabledStored() const { return !(FActionLink && FActionLink->IsEnabledLinked()); }
Boolean TdxBarItem::IsHelpContextStored() const { return !(FActionLink && FActionLink->IsHelpContextLinked()); }
Boolean TdxBarItem::IsHintStored() const { return !(FActionLink && FActionLink->IsHintLinked()); }
Boolean TdxBarItem::IsImageIndexStored() const { return !(FActionLink && FActionLink->IsImageIndexLinked()); }
Boolean TdxBarItem::IsShortCutStored() const { return !(FActionLink && FActionLink->IsShortCutLinked()); }
Boolean TdxBarItem::IsVisibleStored() const { return !(FActionLink && FActionLink->IsVisibleLinked()); }
Boolean TdxBarItem::IsOnClickStored() const { return !(FActionLink && FActionLink->IsOnExecuteLinked()); }

void TdxBarItem::SetCategory(Integer value) {
  if (FCategory == value) return;
  // While loading, the number is taken without a range check and without moving the item, since
  // categories and neighbouring items may still be on their way. After loading, a number outside
  // the manager's categories is ignored.
  if (IsLoadingNow()) {
    FCategory = value;
    return;
  }
  if (!FBarManager || value < 0 || value >= FBarManager->GetCategories()->GetCount()) return;
  // The item moves behind the last item of its new category.
  const Integer own = GetIndex();
  Integer last = -1;
  for (Integer i = 0; i < FBarManager->GetItemCount(); ++i)
    if (i != own && FBarManager->GetItem(i)->GetCategory() == value) last = i;
  // MoveItem gets the position the item has once it has been taken out. With the item at 5 and the
  // last of the category at 2, the target is 3. With the item at 1 and the last at 4, the others
  // shift down by one, so 4 is already the place behind it. An empty category leaves the item
  // where it is.
  if (last >= 0 && own >= 0) FBarManager->MoveItem(own, last < own ? last + 1 : last);
  FCategory = value;
  NotifyChanged(true);
}

void TdxBarItem::SetDescription(const AnsiString& value) {
  if (FDescription == value) return;
  FDescription = value;
  NotifyChanged();
}

Boolean TdxBarItem::GetEnabled() {
  // While the user customizes, items of the command list can be dragged even when disabled.
  if (FBarManager && !FBarManager->IsDesigning() && FBarManager->IsCustomizing() && FCategory >= 0) return true;
  return FEnabled;
}

void TdxBarItem::SetEnabled(Boolean value) {
  if (FEnabled == value) return;
  // The stored value changes here, while GetEnabled may go on answering true as long as the user
  // customizes. Readers who need the state the user sees call GetEnabled, not the field.
  FEnabled = value;
  if (!IsLoadingNow()) EnabledChanged();
}

void TdxBarItem::MakeStyleSlots() {
  // A virtual call made in TdxBarItem's constructor does not reach a derived class, so the styles
  // data may have been built with too few or too many slots. This rebuilds it to the present count
  // and puts back the styles that still fit; when the count matches, nothing happens.
  const Integer count = GetStyleCount();
  if (FStylesData->GetCount() == count) return;
  std::vector<TcxStyle*> held;
  for (Integer i = 0; i < std::min(count, FStylesData->GetCount()); ++i) held.push_back(FStylesData->GetStyle(i));
  orv::Free(FStylesData);
  FStylesData = new TdxBarItemStylesData(count, TdxBarItemStylesData::TChangeEvent(this, &TdxBarItem::StyleChanged));
  for (size_t i = 0; i < held.size(); ++i) FStylesData->SetStyle(Integer(i), held[i]);
}

TcxStyle* TdxBarItem::GetStyle() const { return FStylesData->GetStyle(0); }
void TdxBarItem::SetStyle(TcxStyle* value) { FStylesData->SetStyle(0, value); }

// While loading, the value read so far is kept in FLoadedVisible and FVisible stays as it was. The
// pending value is reported so that ActionChange and the action link compare with what the item is
// about to have.
TdxBarItemVisible TdxBarItem::GetVisibleValue() const { return IsLoadingNow() ? FLoadedVisible : FVisible; }

void TdxBarItem::SetVisible(TdxBarItemVisible value) {
  // A value read during loading is only noted, so that no control or layout reacts to a
  // half-loaded item. Loaded passes it on through ApplyLoadedVisible.
  if (IsLoadingNow()) {
    FLoadedVisible = value;
    return;
  }
  if (FVisible == value) return;
  FVisible = value;
  // In the designer the value is stored without running VisibleChanged, so the links are not
  // recalculated and the item does not vanish from the bar being designed.
  if (!IsDesigningNow()) VisibleChanged();
}

void TdxBarItem::ApplyLoadedVisible() {
  if (FVisible == FLoadedVisible) return;
  FVisible = FLoadedVisible;
  if (!IsDesigningNow()) VisibleChanged();
}

void TdxBarItem::SetGlyph(TBitmap* value) { FGlyph->Assign(value); }
void TdxBarItem::SetLargeGlyph(TBitmap* value) { FLargeGlyph->Assign(value); }

void TdxBarItem::SetImageIndex(Integer value) {
  if (FImageIndex == value) return;
  FImageIndex = value;
  GlyphChanged();
}

void TdxBarItem::SetLargeImageIndex(Integer value) {
  if (FLargeImageIndex == value) return;
  FLargeImageIndex = value;
  LargeGlyphChanged();
}

void TdxBarItem::SetShortCut(TShortCut value) {
  if (FShortCut == value) return;
  FShortCut = value;
  if (!IsLoadingNow()) ShortCutChanged();
}

void TdxBarItem::SetPaintStyle(TdxBarPaintStyle value) {
  if (FPaintStyle == value) return;
  FPaintStyle = value;
  if (!IsLoadingNow()) PaintStyleChanged();
}

void TdxBarItem::SetShowCaption(Boolean value) {
  if (FShowCaption == value) return;
  FShowCaption = value;
  if (!IsLoadingNow()) RepaintBars();
}

void TdxBarItem::SetWidth(Integer value) {
  // A negative width is ignored and the present one kept; 0 is accepted.
  if (FWidth == value || value < 0) return;
  FWidth = value;
  WidthChanged();
}

void TdxBarItem::SetGlyphLayout(TdxBarGlyphLayout value) {
  if (FGlyphLayout == value) return;
  FGlyphLayout = value;
  RepaintBars();
}

Boolean TdxBarItem::GetRealVisible() {
  const Boolean customizing = FBarManager && FBarManager->InCustomizingMode();
  // ivAlways also depends on CanBeVisible, which lets a list without entries hide itself, but
  // customizing shows the item in any case so that it can be reached. ivInCustomizing shows it
  // then and at no other time, and ivNever hides it even while customizing.
  switch (FVisible) {
    case ivAlways: return CanBeVisible() || customizing;
    case ivInCustomizing: return customizing;
    default: return false;
  }
}

TCustomImageList* TdxBarItem::GetImages() const { return FBarManager ? FBarManager->GetImages() : nullptr; }

Boolean TdxBarItem::IsImageValid() {
  TCustomImageList* images = GetImages();
  return images && FImageIndex >= 0 && FImageIndex < images->GetCount();
}

TClass TdxBarItem::GetControlClass(Boolean textRotated) {
  TdxBarItemList* list = GetBarItemClassList();
  if (!list) return nullptr;
  // The record must be for exactly this class. A class derived from a registered one does not
  // inherit its control class: without a record of its own, or an override of this method, it gets
  // null here.
  for (Integer i = 0; i < list->GetCount(); ++i)
    if (list->GetItemClass(i) == ClassType()) return list->GetRecord(i)->ControlClass;
  return nullptr;
}

AnsiString TdxBarItem::GetDefaultCaption() { return LoadResString(&dxSBAR_NEWITEMCAPTION); }

void TdxBarItem::DrawCustomizationEntry(TCanvas* canvas, const TRect& rect, Boolean selected) {
  TdxBarCustomCustomizationForm* form = GetActiveCustomizationForm();
  if (!form || !form->GetPainter()) return;
  form->GetPainter()->DrawButtonEntry(canvas, rect, selected, GetPlainCaption(GetCaption()), this);
}

void TdxBarItem::EraseCustomizationEntry(TCanvas* canvas, const TRect& rect) {
  canvas->GetBrush()->SetColor(clWindow);
  canvas->GetBrush()->SetStyle(bsSolid);
  canvas->FillRect(rect);
}

Boolean TdxBarItem::IsShortCut(TShortCut shortCut) {
  // A disabled item answers no shortcut, and neither does anything in the menu below it, since the
  // nested links are searched only past this test. The item's own shortcut comes first; it counts
  // as handled even if the click then has no effect.
  if (shortCut == 0 || !GetEnabled()) return false;
  if (CanClick() && FShortCut == shortCut) {
    DoClick();
    return true;
  }
  TdxBarItemLinks* links = GetItemLinks();
  return links && links->IsShortCut(shortCut);
}

// ---- Change fan-out. The item controls that show the links hear these once the bar windows
// exist; the model side tells the component lists and the links.

void TdxBarItem::CaptionChanged() {
  // A link with a caption of its own shows no change.
  ForEachLink([](TdxBarItemLink* link) {
    if (link->GetUserDefine().Contains(udCaption)) return;
    if (TdxBarItemControl* control = link->GetControl()) control->CaptionChanged();
  });
  NotifyChanged();
}
void TdxBarItem::EnabledChanged() {
  // A disabled item may draw from the disabled images: the cached glyph goes, the widths stay.
  ForEachLink([](TdxBarItemLink* link) {
    if (TdxBarItemControl* control = link->GetControl()) {
      control->ResetCachedValues(false);
      control->EnabledChanged();
    }
  });
}
void TdxBarItem::GlyphChanged() {
  // A link with a glyph of its own shows none of the item's. The others forget their widths and
  // cached glyphs first, then each decides whether it shows a change.
  auto ownGlyph = [](TdxBarItemLink* link) { return link->GetUserDefine().Contains(udGlyph); };
  ForEachLink([&](TdxBarItemLink* link) {
    if (TdxBarItemControl* control = link->GetControl(); control && !ownGlyph(link)) control->ResetCachedValues();
  });
  ForEachLink([&](TdxBarItemLink* link) {
    if (TdxBarItemControl* control = link->GetControl(); control && !ownGlyph(link)) control->GlyphChanged();
  });
  NotifyChanged();
}
void TdxBarItem::HotGlyphChanged() {
  ForEachLink([](TdxBarItemLink* link) {
    if (TdxBarItemControl* control = link->GetControl()) {
      control->ResetCachedValues(false);
      control->HotGlyphChanged();
    }
  });
}
void TdxBarItem::LargeGlyphChanged() {
  // The same large list may now give another picture: every control forgets its widths and its
  // cached glyph first, then each decides whether it shows a change.
  ForEachLink([](TdxBarItemLink* link) {
    if (TdxBarItemControl* control = link->GetControl()) control->ResetCachedValues();
  });
  ForEachLink([](TdxBarItemLink* link) {
    if (TdxBarItemControl* control = link->GetControl()) control->LargeGlyphChanged();
  });
  NotifyChanged();
}
void TdxBarItem::ShortCutChanged() {
  RepaintBars(TdxBarKinds{bkSubMenu});
  NotifyChanged();
}

void TdxBarItem::VisibleChanged() {
  TdxBarManager* manager = FBarManager;
  // The last unlock lays out the toolbars again, not the open menus: those showing the item's
  // links repaint (and so take its entries in or out) once the update ends.
  std::vector<TCustomdxBarControl*> menus;
  for (TdxBarItemLink* link : FLinks) {
    TdxBarItemLinks* links = link->GetOwnerLinks();
    TCustomdxBarControl* window = links ? links->GetBarControl() : nullptr;
    if (window && !dynamic_cast<TdxBarControl*>(window) && std::find(menus.begin(), menus.end(), window) == menus.end())
      menus.push_back(window);
  }
  // Recalculating the links' visibility may change several toolbars, so it runs in one update. If
  // a link throws, the update is closed and the component lists are still told, because FVisible
  // has changed already.
  if (manager) manager->BeginUpdate();
  try {
    ForEachLink([](TdxBarItemLink* link) { link->RecalcVisible(); });
  } catch (...) {
    if (manager) manager->EndUpdate();
    NotifyChanged();
    throw;
  }
  if (manager) manager->EndUpdate();
  // Recalculating the links may have closed a menu, hence the IsAlive test on the pointers
  // collected before. If an outer update is still open, repainting is skipped here.
  for (TCustomdxBarControl* menu : menus)
    if (TCustomdxBarControl::IsAlive(menu) && !(manager && manager->IsUpdateLocked())) menu->Repaint();
  NotifyChanged();
}

void TdxBarItem::WidthChanged() {
  ForEachLink([](TdxBarItemLink* link) {
    if (link->GetUserDefine().Contains(udWidth)) return;
    if (TdxBarItemControl* control = link->GetControl()) control->WidthChanged();
  });
}
void TdxBarItem::UpdateControlsLayout() {
  ForEachLink([](TdxBarItemLink* link) {
    if (TdxBarItemControl* control = link->GetControl()) control->LayoutChanged();
  });
}
void TdxBarItem::InvalidateControls() {
  // The control the keyboard stands on in an active bar window is left as it is (its menu or its
  // editing goes on); the window repaints it when the selection moves.
  ForEachLink([](TdxBarItemLink* link) {
    TdxBarItemControl* control = link->GetControl();
    if (!control) return;
    TCustomdxBarControl* window = control->GetParent();
    if (window && window->IsActive() && window->GetSelectedItemControl() == control) return;
    control->Invalidate();
  });
}
void TdxBarItem::RepaintBars(TdxBarKinds kinds) {
  // Each window once; the selected control of an active window is left as it is (its menu or
  // its editing goes on).
  std::vector<TCustomdxBarControl*> windows;
  for (TdxBarItemLink* link : FLinks) {
    TdxBarItemControl* control = link->GetControl();
    TCustomdxBarControl* window = control ? control->GetParent() : nullptr;
    if (!window || !kinds.Contains(TdxBarKind(window->GetKind()))) continue;
    if (window->GetSelectedItemControl() == control && window->IsActive()) continue;
    if (std::find(windows.begin(), windows.end(), window) == windows.end()) windows.push_back(window);
  }
  for (TCustomdxBarControl* window : windows)
    if (TCustomdxBarControl::IsAlive(window)) window->Repaint();
}

void TdxBarItem::SelectionChanged() {
  GetBarDesignController()->SyncLastSelectedItem();
  ForEachLink([](TdxBarItemLink* link) {
    if (TdxBarItemControl* control = link->GetControl()) control->Invalidate();
  });
}

void TdxBarItem::StyleChanged(Integer changeKind) {
  // When the item is dying its links are being deleted, so nothing is rebuilt or repainted for it.
  // Kind 1 stands for a changed font and kind 0 for changed colours only, as
  // TdxBarItemStylesData::Update sends them.
  if (GetComponentState().Contains(csDestroying)) return;
  if (changeKind == 1) {
    // A new font changes the controls' sizes: they are made again.
    ForEachLink([](TdxBarItemLink* link) {
      if (link->GetControl()) link->RecreateControl();
    });
    RepaintBars();
  } else if (changeKind == 0) {
    // The controls hold the style's colour as a brush of their own: they take the new one first.
    ForEachLink([](TdxBarItemLink* link) {
      if (TdxBarItemControl* control = link->GetControl()) control->CalcStyleParams();
    });
    InvalidateControls();
  }
}

TcxViewParams TdxBarItem::GetStyleViewParams(TcxStyle* style) const {
  TcxViewParams params;
  // Only what the style assigns is copied; the other fields keep the defaults of TcxViewParams, as
  // they all do without a style. A caller can thus tell an unset value from one that was chosen.
  if (!style) return params;
  const TcxStyleValues assigned = style->GetAssignedValues();
  if (assigned.Contains(svBitmap)) params.Bitmap = style->GetBitmap();
  if (assigned.Contains(svColor)) params.Color = style->GetColor();
  if (assigned.Contains(svFont)) params.Font = style->GetFont();
  if (assigned.Contains(svTextColor)) params.TextColor = style->GetTextColor();
  return params;
}

TcxViewParams TdxBarItem::GetViewParams() const { return GetStyleViewParams(GetStyle()); }

// ---- Click path

void TdxBarItem::DoClick() {
  // DoClick is the guarded way in, for shortcuts for instance. DirectClick skips CanClick and
  // tests only whether the item is enabled. Exceptions from the handlers end in DirectClick, where
  // they go to the application instead of to the caller.
  if (CanClick()) DirectClick();
}

void TdxBarItem::DirectClick() {
  if (!GetEnabled()) return;
  // The manager's handler may free the item; the item's own click runs only if it lives.
  orv::TObjectLinkGuard guard(this);
  try {
    if (FBarManager) FBarManager->DoClickItem(this);
    if (guard.Alive()) Click();
  } catch (...) {
    if (Application) Application->HandleException(guard.Alive() ? this : nullptr);
  }
}

void TdxBarItem::Click() {
  TBasicAction* action = GetAction();
  // The item's own handler runs only when it differs from the action's. If both are the same, the
  // click goes through the action link, so that the action itself executes and the handler runs
  // once, not twice. While designing, a handler can still run here, but the action is not
  // executed.
  if (FOnClick && (!action || !(FOnClick == action->GetOnExecute())))
    FOnClick(this);
  else if (!IsDesigningNow() && FActionLink)
    FActionLink->Execute(this);
}

// ---- Component overrides

void TdxBarItem::Assign(TPersistent* source) {
  auto* item = dynamic_cast<TdxBarItem*>(source);
  if (!item) {
    inherited::Assign(source);
    return;
  }
  // The action goes first because setting it copies its values into this item; the values of the
  // source that follow then replace them. The caption is set before the hint for the same reason,
  // as SetCaption may rewrite a hint that follows the caption.
  SetAction(item->GetAction());
  SetAlign(item->FAlign);
  SetCaption(item->GetCaption());
  SetCategory(item->FCategory);
  SetDescription(item->FDescription);
  // This takes the answer of GetEnabled, not the field: an item copied while the user customizes
  // can come over as enabled although the source is disabled underneath.
  SetEnabled(item->GetEnabled());
  SetHelpContext(item->FHelpContext);
  SetHint(item->FHint);
  SetKeyTip(item->FKeyTip);
  SetMergeKind(item->FMergeKind);
  SetMergeOrder(item->FMergeOrder);
  SetStyle(item->GetStyle());
  SetScreenTip(item->FScreenTip);
  SetVisible(item->FVisible);
  FUserData = item->FUserData;
  SetGlyph(item->FGlyph);
  SetImageIndex(item->FImageIndex);
  SetLargeGlyph(item->FLargeGlyph);
  SetLargeImageIndex(item->FLargeImageIndex);
  SetShortCut(item->FShortCut);
  SetOnClick(item->FOnClick);
}

void TdxBarItem::AssignTo(TPersistent* dest) {
  auto* action = dynamic_cast<TCustomAction*>(dest);
  if (!action) {
    inherited::AssignTo(dest);
    return;
  }
  action->SetCaption(GetCaption());
  if (auto* button = dynamic_cast<TdxBarButton*>(this)) action->SetChecked(button->GetDown());
  action->SetEnabled(GetEnabled());
  action->SetHelpContext(FHelpContext);
  action->SetHint(FHint);
  action->SetImageIndex(FImageIndex);
  action->SetShortCut(FShortCut);
  // An action knows only shown and hidden. ivInCustomizing fits neither, so the action's
  // visibility is left untouched for it.
  if (FVisible != ivInCustomizing) action->SetVisible(FVisible == ivAlways);
  action->SetOnExecute(FOnClick);
}

void TdxBarItem::Loaded() {
  inherited::Loaded();
  // The noted visibility must be in FVisible before the action fills in missing values: once
  // loading is over, GetVisibleValue reads FVisible, and a loaded ivNever would otherwise look
  // like the default and be overwritten. FOnLoaded runs last and so sees the finished item.
  ApplyLoadedVisible();
  if (TBasicAction* action = GetAction()) ActionChange(action, true);
  FireNotifyEvent(this, FOnLoaded);
}

void TdxBarItem::Notification(TComponent* component, TOperation operation) {
  inherited::Notification(component, operation);
  // Dropping the action goes through SetAction so that the action link is freed with it.
  // FScreenTip has nothing to free here and is only forgotten.
  if (operation == opRemove && component && component == GetAction()) SetAction(nullptr);
  if (operation == opRemove && component && component == FScreenTip) FScreenTip = nullptr;
}

void TdxBarItem::ReadState(TReader* reader) {
  inherited::ReadState(reader);
  // The component being read as the parent tells which manager the item belongs to. That may
  // differ from the manager the constructor picked, so the item is registered again and
  // BarManagerChanged lets sub items pass the new manager on to their own links.
  if (auto* manager = dynamic_cast<TdxBarManager*>(reader->GetParent())) {
    manager->AddItem(this);
    BarManagerChanged();
  }
}

void TdxBarItem::SetName(const AnsiString& newName) {
  inherited::SetName(newName);
  // An item that loses its name in the designer is not announced to the component lists.
  if (!(IsDesigningNow() && newName.empty())) NotifyChanged();
}

// An item with a negative category reports no parent, even though it may well have a manager.
TComponent* TdxBarItem::GetParentComponent() const { return FCategory >= 0 ? FBarManager : nullptr; }

void TdxBarItem::SetParentComponent(TComponent* value) {
  // While loading, the reader's parent registers the item (ReadState).
  if (GetComponentState().Contains(csLoading)) return;
  // Outside loading, a parent that is no bar manager, null included, raises an error and leaves
  // the item with its present manager.
  auto* manager = dynamic_cast<TdxBarManager*>(value);
  if (!manager) throw EConvertError("Invalid class typecast");
  manager->AddItem(this);
  BarManagerChanged();
}

// ---- Designer and customizing selection

// Command sets of the customizing menus: the run-time set, and the design-time set while the
// design controller customizes a link.
constexpr Integer kRunTimeItemCommands = 1049;
constexpr Integer kDesignItemCommands = 2;
constexpr Integer kDesignLinkCommands = 7903;

Boolean TdxBarItem::IsDeletable(Boolean forced) {
  // An item with links can be "deleted" without force even if the manager would refuse, because
  // DeleteSelectable then removes only its links and keeps the item. The two methods must keep
  // testing the same condition: if this one changes alone, an item the manager protects could be
  // destroyed.
  return (GetLinkCount() > 0 && !forced) || inherited::IsDeletable(forced);
}

void TdxBarItem::DeleteSelectable(TObject*& selection, Boolean forced) {
  if (forced || GetLinkCount() == 0)
    inherited::DeleteSelectable(selection, forced);
  else
    DeleteLinks();
}

void TdxBarItem::AddSelectionOwner(TdxObjectList* list) {
  if (FBarManager) list->AddUnique(FBarManager->GetOwner());
}

TdxBarItemLink* TdxBarItem::GetSelectedLink() const {
  // The manager's selection outlives the bar window's own (a closed window forgets its selected
  // link; the customization form goes on following the manager's).
  if (TdxBarItemControl* selected = FBarManager ? FBarManager->GetSelectedItem() : nullptr)
    if (TdxBarItemLink* link = selected->GetItemLink(); link && link->GetItem() == this) return link;
  return FLinks.empty() ? nullptr : FLinks.front();
}

TObject* TdxBarItem::GetNextSelectableItem() {
  TdxBarItemLink* start = GetSelectedLink();
  // Follows the links from the selected one and returns the first other item, passing over further
  // links of this same item. The walk ends at null or on coming back to the start, so it finishes
  // whether or not the chain of links closes into a ring. Null means there is nothing else to
  // select.
  for (TdxBarItemLink* link = start ? start->GetNextLink() : nullptr; link && link != start; link = link->GetNextLink())
    if (link->GetItem() != this) return link->GetItem();
  return nullptr;
}

Boolean TdxBarItem::SelectLinkExclusively() {
  TdxBarItemLink* link = GetSelectedLink();
  return link && link->SelectParent();
}

TObject* TdxBarItem::GetSelectableParent() {
  TdxBarItemLink* link = GetSelectedLink();
  return link ? link->GetLinksOwnerObject() : nullptr;
}

void TdxBarItem::ApplyCommand(Integer command) {
  // A command for the item can be passed on only when there is exactly one link it can mean; with
  // none or several it is dropped. It is dropped too when that link is the one the design
  // controller selected last.
  if (GetLinkCount() != 1) return;
  TdxBarItemLink* link = GetLink(0);
  TdxBarDesignController* controller = GetBarDesignController();
  if (controller && !controller->IsLastSelected(link)) link->ApplyCustomizingLinkProperty(command);
}

Integer TdxBarItem::GetCustomizationCommands() {
  if (!IsDesigningNow()) return kRunTimeItemCommands;
  TdxBarDesignController* controller = GetBarDesignController();
  // The numbers are bit sets, which derived classes widen or narrow with masks: a button adds 0x20
  // at run time, turning 1049 into 1081, and a large button takes the same bit away again, giving
  // 1049.
  return controller && controller->HasCustomizingLink() ? kDesignLinkCommands : kDesignItemCommands;
}

void TdxBarItem::ActivateInDesigner() {
  if (FBarManager) FBarManager->EditItem(this);
}

TClass TdxBarItem::GetActionLinkClass() { return TdxBarItemActionLink::StaticClass(); }

// ---- Action link

TdxBarItemActionLink::TdxBarItemActionLink(TObject* client) : TActionLink(client) { AssignClient(client); }

void TdxBarItemActionLink::AssignClient(TObject* client) {
  // The client is cast once here and used unchecked by the rest of the link, so anything but a bar
  // item, null included, is refused with an exception.
  FClient = dynamic_cast<TdxBarItem*>(client);
  if (!FClient) throw EConvertError("Invalid class typecast");
}

bool TdxBarItemActionLink::IsCaptionLinked() {
  // A value counts as linked while the item's still equals the action's. Giving the item a value
  // of its own therefore breaks the link for that value alone, and giving it back the action's
  // value restores the link. Both the setters below and the stored tests of TdxBarItem rest on
  // these comparisons.
  return inherited::IsCaptionLinked() && FClient->GetCaption() == CustomAction()->GetCaption();
}
bool TdxBarItemActionLink::IsCheckedLinked() {
  // Only buttons have a checked state. The test for a button made here is what lets SetChecked
  // cast the client without testing again.
  auto* button = dynamic_cast<TdxBarButton*>(FClient);
  return inherited::IsCheckedLinked() && button && button->GetDown() == CustomAction()->GetChecked();
}
bool TdxBarItemActionLink::IsEnabledLinked() {
  return inherited::IsEnabledLinked() && FClient->GetEnabled() == CustomAction()->GetEnabled();
}
bool TdxBarItemActionLink::IsHelpContextLinked() {
  return inherited::IsHelpContextLinked() && FClient->GetHelpContext() == CustomAction()->GetHelpContext();
}
bool TdxBarItemActionLink::IsHintLinked() {
  // A hint also counts as linked when it merely follows the item's caption: nobody wrote it by
  // hand, so the action's hint may take its place.
  return inherited::IsHintLinked() &&
         (FClient->GetHint() == CustomAction()->GetHint() || FClient->IsHintFromCaption());
}
bool TdxBarItemActionLink::IsImageIndexLinked() {
  return inherited::IsImageIndexLinked() && FClient->GetActionImageIndex() == CustomAction()->GetImageIndex();
}
bool TdxBarItemActionLink::IsShortCutLinked() {
  return inherited::IsShortCutLinked() && FClient->GetShortCut() == CustomAction()->GetShortCut();
}
bool TdxBarItemActionLink::IsVisibleLinked() {
  return inherited::IsVisibleLinked() &&
         FClient->GetVisibleValue() == (CustomAction()->GetVisible() ? ivAlways : ivNever);
}
// Two handlers are compared without calling the inherited test, so FAction has to be checked here
// before it is used. An item without a handler and an action without one count as linked.
bool TdxBarItemActionLink::IsOnExecuteLinked() { return FAction && FClient->GetOnClick() == FAction->GetOnExecute(); }

void TdxBarItemActionLink::SetCaption(const AnsiString& value) {
  // This and the setters after it work only if the action still returns its old value while they
  // run: the item is compared with that old value to see whether it had followed so far. If the
  // action stored the new value first, a following item would look changed and would miss the
  // update.
  if (IsCaptionLinked()) FClient->SetCaption(value);
}
void TdxBarItemActionLink::SetChecked(bool value) {
  if (IsCheckedLinked()) static_cast<TdxBarButton*>(FClient)->SetDown(value);
}
void TdxBarItemActionLink::SetEnabled(bool value) {
  if (IsEnabledLinked()) FClient->SetEnabled(value);
}
void TdxBarItemActionLink::SetHelpContext(Integer value) {
  if (IsHelpContextLinked()) FClient->SetHelpContext(value);
}
void TdxBarItemActionLink::SetHint(const AnsiString& value) {
  if (IsHintLinked()) FClient->SetHint(value);
}
void TdxBarItemActionLink::SetImageIndex(Integer value) {
  if (IsImageIndexLinked()) FClient->SetActionImageIndex(value);
}
void TdxBarItemActionLink::SetShortCut(TShortCut value) {
  if (IsShortCutLinked()) FClient->SetShortCut(value);
}
void TdxBarItemActionLink::SetVisible(bool value) {
  if (IsVisibleLinked()) FClient->SetVisible(value ? ivAlways : ivNever);
}
void TdxBarItemActionLink::SetOnExecute(TNotifyEvent value) {
  if (IsOnExecuteLinked()) FClient->SetOnClick(value);
}

// ---- Item styles data

TdxBarItemStylesData::TdxBarItemStylesData(Integer count, TChangeEvent onChange)
    : FSlots(size_t(std::max(count, 1))), FOnChange(std::move(onChange)) {}

TdxBarItemStylesData::~TdxBarItemStylesData() {
  // The flag keeps Update from taking snapshots and calling FOnChange, whose owner may be half
  // destroyed by now. The slots are still emptied through SetStyle, because that is what
  // unregisters this object from the styles.
  FDestroying = true;
  for (Integer i = 0; i < GetCount(); ++i) SetStyle(i, nullptr);
}

TcxStyle* TdxBarItemStylesData::GetStyle(Integer index) const {
  return index >= 0 && index < GetCount() ? FSlots[size_t(index)].Style : nullptr;
}

Integer TdxBarItemStylesData::HoldCount(TcxStyle* style) const {
  // Counts the slots that hold the style. SetStyle uses the number to register as a listener once
  // per style, not once per slot.
  Integer n = 0;
  for (const TSlot& slot : FSlots) n += slot.Style == style;
  return n;
}

void TdxBarItemStylesData::SetStyle(Integer index, TcxStyle* style) {
  // An index out of range and a style already in the slot are both ignored.
  if (index < 0 || index >= GetCount() || FSlots[size_t(index)].Style == style) return;
  TcxStyle* old = FSlots[size_t(index)].Style;
  FSlots[size_t(index)].Style = style;
  // Both counts are taken after the slot has changed. With one style in slots 0 and 1, clearing
  // slot 0 leaves a count of 1 and the listener stays; clearing slot 1 gives 0 and removes it. A
  // new style is registered when its count reaches 1. Counting before the change would shift both
  // tests by one.
  if (old && HoldCount(old) == 0) old->RemoveListener(this);
  if (style && HoldCount(style) == 1) style->AddListener(this);
  Update(index);
}

void TdxBarItemStylesData::Update(Integer index) {
  if (FDestroying) return;
  TSlot& slot = FSlots[size_t(index)];
  // A fresh snapshot stands for "no style", so clearing a slot is compared in the same way as
  // changing a style. Bitmaps are taken out of the assigned values, so a new background picture
  // alone sends no notice. Colours are resolved to RGB first, so that two names for the same
  // colour do not count as a change.
  TSnapshot now;
  if (TcxStyle* style = slot.Style) {
    now.Assigned = style->GetAssignedValues();
    now.Assigned.Exclude(svBitmap);
    if (now.Assigned.Contains(svColor)) now.Color = ColorToRGB(style->GetColor());
    if (now.Assigned.Contains(svTextColor)) now.TextColor = ColorToRGB(style->GetTextColor());
    if (now.Assigned.Contains(svFont)) {
      TFont* font = style->GetFont();
      now.FontHeight = font->GetHeight();
      now.FontPitch = Integer(font->GetPitch());
      now.FontStyle = Integer(font->GetStyle().Bits());
      now.FontCharset = Integer(font->GetCharset());
      // Names are compared by their first 31 characters only; two fonts that differ later in the
      // name, and in nothing else, count as the same.
      now.FontName = font->GetName().substr(0, 31);
    }
  }
  const TSnapshot& was = slot.Snapshot;
  // A colour has changed if it became assigned or unassigned, or if it is assigned on both sides
  // with different values. When neither side assigns it, the leftover field values do not matter.
  auto colorChanged = [](TcxStyleValue value, const TSnapshot& a, const TSnapshot& b, TColor ca, TColor cb) {
    return a.Assigned.Contains(value) != b.Assigned.Contains(value) || (a.Assigned.Contains(value) && ca != cb);
  };
  const Boolean color = colorChanged(svColor, was, now, was.Color, now.Color);
  const Boolean textColor = colorChanged(svTextColor, was, now, was.TextColor, now.TextColor);
  const Boolean font =
      was.Assigned.Contains(svFont) != now.Assigned.Contains(svFont) ||
      (now.Assigned.Contains(svFont) &&
       (was.FontHeight != now.FontHeight || was.FontPitch != now.FontPitch || was.FontStyle != now.FontStyle ||
        was.FontCharset != now.FontCharset || was.FontName != now.FontName));
  // The snapshot is stored before the notice goes out, so a handler that leads back into Update
  // compares with the new state and does not report the same change again. A font change is sent
  // as kind 1 and covers a colour change made with it, since the controls are then made anew
  // anyway.
  slot.Snapshot = now;
  if (font)
    Notify(1);
  else if (color || textColor)
    Notify(0);
}

void TdxBarItemStylesData::Notify(Integer kind) {
  // While locked, notices are gathered into one. Kind 1 is never replaced by kind 0, so a font
  // change in one slot followed by a colour change in another still ends as one font notice.
  if (FLockCount > 0) {
    if (FPending != 1) FPending = kind;
    return;
  }
  if (FOnChange) FOnChange(kind);
}

void TdxBarItemStylesData::Lock() {
  // Only the outermost Lock resets the pending kind, where 2 means that nothing has been noted; an
  // inner Lock keeps what was gathered so far.
  if (FLockCount++ == 0) FPending = 2;
}

void TdxBarItemStylesData::Unlock() {
  // An Unlock without a Lock is ignored, and an inner one only lowers the count. FPending is reset
  // before the notice is sent, and as the count is 0 by then, Notify calls the handler instead of
  // noting the kind again.
  if (FLockCount <= 0 || --FLockCount > 0) return;
  if (FPending != 2) {
    const Integer kind = FPending;
    FPending = 2;
    Notify(kind);
  }
}

void TdxBarItemStylesData::StyleModified(TcxCustomStyle* style) {
  // A style can stand in several slots. The lock joins their updates, so the item hears of one
  // change of the style once.
  Lock();
  for (Integer i = 0; i < GetCount(); ++i)
    if (FSlots[size_t(i)].Style == style) Update(i);
  Unlock();
}

void TdxBarItemStylesData::StyleDestroying(TcxCustomStyle* style) {
  // Emptying the slots also unregisters this object, on the last slot that held the style. The
  // lock makes a style held by slots 0 and 2 cause one notice instead of two.
  Lock();
  for (Integer i = 0; i < GetCount(); ++i)
    if (FSlots[size_t(i)].Style == style) SetStyle(i, nullptr);
  Unlock();
}

// ---- Buttons, labels and separators

TdxBarButton::TdxBarButton(TComponent* owner) : TdxBarItem(owner) { SetUnclickAfterDoing(true); }

AnsiString TdxBarButton::GetDefaultCaption() { return LoadResString(&dxSBAR_NEWBUTTONCAPTION); }

void TdxBarButton::SetButtonStyle(TdxBarButtonStyle value) {
  if (Integer(value) == FStyleBits) return;
  FStyleBits = Integer(value);
  // The button is released under its new style. Releasing is allowed for a style that cannot be
  // checked, so no such button is left down; a checkable one in a group still follows the group's
  // rule in SetDown.
  SetDown(false);
  if (!IsLoadingNow()) RepaintBars();
  NotifyChanged();
}

namespace {

// Whether links hold an item, themselves or through the menus of their sub items and
// drop-down buttons (a bound on the depth keeps a broken chain from looping).
Boolean LinksHoldItem(TdxBarItemLinks* links, TdxBarItem* item, Integer depth) {
  if (!links || depth > 64) return false;
  for (Integer i = 0; i < links->GetCount(); ++i) {
    TdxBarItem* linked = links->GetItem(i)->GetItem();
    if (!linked) continue;
    if (linked == item) return true;
    TdxBarItemLinks* nested = linked->GetItemLinks();
    // For a button the links of its drop-down menu are what gets searched, so a menu reached
    // through a chain of buttons and sub items is found as well. Links without an item are passed
    // over.
    if (auto* button = dynamic_cast<TdxBarButton*>(linked); button && button->GetDropDownMenu())
      nested = button->GetDropDownMenu()->GetLinks();
    if (LinksHoldItem(nested, item, depth + 1)) return true;
  }
  return false;
}

}  // namespace

void TdxBarButton::SetDropDownMenu(TdxBarPopupMenu* value) {
  if (FDropDownMenu == value) return;
  // A menu that already leads back to this button would open itself without end, so it is refused
  // before anything changes and the old menu stays in place. Null passes this test and simply
  // removes the menu.
  if (value && LinksHoldItem(value->GetLinks(), this, 0)) throw EdxException(GetLocalizedResourceString(&dxSBAR_RECURSIVEMENUS));
  if (FDropDownMenu) FDropDownMenu->RemoveFreeNotification(this);
  FDropDownMenu = value;
  if (value) value->FreeNotification(this);
}

void TdxBarButton::Notification(TComponent* component, TOperation operation) {
  inherited::Notification(component, operation);
  // The menu belongs to someone else; when it is destroyed the button just forgets it, and
  // GetItemLinks returns null from then on.
  if (operation == opRemove && component == FDropDownMenu) FDropDownMenu = nullptr;
}

void TdxBarButton::DropDown(TdxBarItemControl* control, Integer x, Integer y, Boolean byMouse) {
  if (!FDropDownMenu || !control) return;
  TCustomdxBarControl* bar = control->GetParent();
  const TRect r = control->GetItemRect();
  // Beside a menu item or a button of a vertical bar, below a button of a horizontal one.
  const Boolean beside = bar && (bar->GetKind() == 2 || bar->IsVertical());
  auto* buttonControl = dynamic_cast<TdxBarButtonLikeControl*>(control);
  const Boolean animate = buttonControl && buttonControl->GetShowAnimation();
  // In a flat look the menu keeps clear of the button and joins it.
  const Boolean excluding = bar && control->NeedDropDownExcludeRect();
  const TRect exclude = excluding ? bar->GetItemControlScreenRect(control) : TRect{};
  orv::TObjectLinkGuard controlAlive(control);
  orv::TObjectLinkGuard barAlive(bar);
  TdxBarPopupMenu* menu = FDropDownMenu;
  orv::TObjectLinkGuard menuAlive(menu);
  // The menu is the next level of the button's bar window (a toolbar's or a menu's chain).
  menu->SetOwnerItemControl(control);
  // Ties the clearing of the owner control to leaving this method, so it happens on each return
  // and on an exception too. It is declared after the guard it uses and is therefore destroyed
  // before it. A menu freed while it was open is not touched.
  struct TClearOwner {
    TdxBarPopupMenu* Menu;
    orv::TObjectLinkGuard& Alive;
    ~TClearOwner() {
      if (Alive.Alive()) Menu->SetOwnerItemControl(nullptr);
    }
  } clearOwner{menu, menuAlive};
  // The button's extent is passed on one axis only. For an item rectangle of 80 by 22, a menu
  // opening beside it gets 80 and 0, and one opening below gets 0 and 22. Handlers may run while
  // the menu is up, so the menu is tested again through its guard before further use.
  menu->PopupEx(x, y, beside ? r.Width() : 0, beside ? 0 : r.Height(), animate, excluding ? &exclude : nullptr, false,
                bar);
  // Dropped down from the keyboard, the menu starts on its first entry.
  if (byMouse || !menuAlive.Alive()) return;
  TdxBarSubMenuControl* window = menu->GetSubMenuControl();
  TdxBarItemLink* first = window ? menu->GetItemLinks()->GetFirstSelectableLink() : nullptr;
  if (TdxBarItemControl* entry = first ? first->GetControl() : nullptr) window->SetSelectedItemControl(entry);
}

TdxBarItemLinks* TdxBarButton::GetItemLinks() { return FDropDownMenu ? FDropDownMenu->GetItemLinks() : nullptr; }

Boolean TdxBarButton::CanContainItem(TdxBarItem* item, AnsiString& errorText) {
  return FDropDownMenu && FDropDownMenu->CanContainItem(item, errorText);
}

void TdxBarButton::SetDropDownEnabled(Boolean value) {
  if (FDropDownEnabled == value) return;
  FDropDownEnabled = value;
  if (!IsLoadingNow()) InvalidateControls();
}

void TdxBarButton::SetLowered(Boolean value) {
  if (FLowered == value) return;
  FLowered = value;
  if (!IsLoadingNow()) RepaintBars();
}

void TdxBarButton::SetGroupIndex(Integer value) {
  if (FGroupIndex == value) return;
  // A button that cannot be checked gets group 0, which means no group. The release that follows
  // runs with the new number, so it is the new group that decides whether this button may go up.
  FGroupIndex = IsCheckable() ? value : 0;
  SetDown(false);
}

void TdxBarButton::SetAllowAllUp(Boolean value) {
  if (FAllowAllUp == value) return;
  FAllowAllUp = value;
  // A group shares one setting.
  if (FGroupIndex == 0 || !FBarManager) return;
  // The fields of the other buttons are set directly. Calling the setter on each would make every
  // button of the group walk the whole group again.
  for (Integer i = 0; i < FBarManager->GetItemCount(); ++i)
    if (auto* button = dynamic_cast<TdxBarButton*>(FBarManager->GetItem(i)); button && button->FGroupIndex == FGroupIndex)
      button->FAllowAllUp = value;
}

Boolean TdxBarButton::IsGroupDownButton() {
  // This search leaves out the button itself, whereas FindDownGroupButton takes any button of the
  // group. SetDown needs the first when releasing, to know whether another button is still down,
  // and the second when pressing, to find the one to release.
  if (!FBarManager) return false;
  for (Integer i = 0; i < FBarManager->GetItemCount(); ++i) {
    auto* button = dynamic_cast<TdxBarButton*>(FBarManager->GetItem(i));
    if (button && button != this && button->IsCheckable() && button->FGroupIndex == FGroupIndex && button->FDown)
      return true;
  }
  return false;
}

TdxBarButton* TdxBarButton::FindDownGroupButton() {
  if (!FBarManager) return nullptr;
  for (Integer i = 0; i < FBarManager->GetItemCount(); ++i) {
    auto* button = dynamic_cast<TdxBarButton*>(FBarManager->GetItem(i));
    if (button && button->IsCheckable() && button->FGroupIndex == FGroupIndex && button->FDown) return button;
  }
  return nullptr;
}

void TdxBarButton::SetDown(Boolean value) {
  // Pressing a button that cannot be checked is ignored, but releasing it is allowed, which
  // SetButtonStyle relies on after a change of style.
  if (FDown == value || (value && !IsCheckable())) return;
  TdxBarButton* released = nullptr;
  const Boolean loading = IsLoadingNow();
  // The group rule waits until loading is over, as the group's other buttons may not have been
  // read yet. Example: with A down and B pressed, B finds A here, goes down, and then lets A go.
  // Releasing the only down button is refused unless FAllowAllUp is set.
  if (!loading && IsCheckable() && FGroupIndex != 0) {
    if (value)
      released = FindDownGroupButton();
    else if (!FAllowAllUp && !IsGroupDownButton())
      return;  // the last down button of a group stays down
  }
  FDown = value;
  if (loading) return;
  InvalidateControls();
  if (released && released != this) {
    // The other button may be released only because this one is down now.
    released->FDown = false;
    released->InvalidateControls();
  }
}

Boolean TdxBarButton::IsDownStored() const {
  TdxBarItemActionLink* link = GetActionLink();
  return !(link && link->IsCheckedLinked());
}

Boolean TdxBarButton::CanUseAccelerator(TdxBarItemLink* link) {
  if (!GetEnabled()) return false;
  if (link && dynamic_cast<TdxBar*>(link->GetOwnerLinks()->GetOwnerComponent())) {
    // On a toolbar only a caption that shows can be reached by its accelerator: by the link's
    // style, or because its control shows the caption for want of an image.
    auto showsCaption = [](TdxBarPaintStyle style) { return style == psCaption || style == psCaptionGlyph; };
    if (showsCaption(link->GetPaintStyle())) return true;
    auto* control = dynamic_cast<TdxBarButtonControl*>(link->GetControl());
    return control && showsCaption(control->GetEffectivePaintStyle());
  }
  return true;
}

void TdxBarButton::PaintStyleChanged() {
  ForEachLink([](TdxBarItemLink* link) {
    if (link->GetUserDefine().Contains(udPaintStyle)) return;
    if (TdxBarItemControl* control = link->GetControl()) control->PaintStyleChanged();
  });
}

void TdxBarButton::DoClick() {
  // The state changes before the handlers run, so they see the new one. A click on the last down
  // button of a group leaves it down, because SetDown refuses, but the click itself is still
  // carried out.
  if (GetEnabled() && IsCheckable()) SetDown(!FDown);
  inherited::DoClick();
}

Integer TdxBarButton::GetCustomizationCommands() {
  // Buttons add bits to the inherited set. Derived classes build on the result, and
  // TdxBarLargeButton takes 0x20 out again.
  return inherited::GetCustomizationCommands() | (IsDesigningNow() ? 0x120 : 0x20);
}

// ---- Large buttons

TdxBarLargeButton::TdxBarLargeButton(TComponent* owner) : TdxBarButton(owner), FHotGlyph(new TBitmap) {
  FHotGlyph->SetOnChange(TNotifyEvent(this, &TdxBarLargeButton::HotGlyphBitmapChanged));
  SetShowCaption(true);
}

TdxBarLargeButton::~TdxBarLargeButton() { orv::Free(FHotGlyph); }

void TdxBarLargeButton::SetAutoGrayScale(Boolean value) {
  if (FAutoGrayScale == value) return;
  FAutoGrayScale = value;
  InvalidateControls();
}

void TdxBarLargeButton::SetHeight(Integer value) {
  if (FHeight == value || value < 0) return;
  FHeight = value;
  RepaintBars();
}

void TdxBarLargeButton::SetHotGlyph(TBitmap* value) { FHotGlyph->Assign(value); }

void TdxBarLargeButton::SetHotImageIndex(Integer value) {
  if (FHotImageIndex == value) return;
  FHotImageIndex = value;
  HotGlyphChanged();
}

Boolean TdxBarLargeButton::IsHotImageValid() {
  // The hot image comes from a list of its own. An index without a list, or one past its end, is
  // treated as no image, so drawing code can rely on the index once this returns true.
  TCustomImageList* images = FBarManager ? FBarManager->GetHotImages() : nullptr;
  return images && FHotImageIndex >= 0 && FHotImageIndex < images->GetCount();
}

Boolean TdxBarLargeButton::IsLargeImageValid() {
  TCustomImageList* images = FBarManager ? FBarManager->GetLargeImages() : nullptr;
  return images && GetLargeImageIndex() >= 0 && GetLargeImageIndex() < images->GetCount();
}

// While SyncImageIndex holds, ImageIndex mirrors LargeImageIndex. A description holds
// ImageIndex only when the two were made to differ; since it may come in any order with the
// other two values, loading notes which of them it set and decides once it has seen them.
void TdxBarLargeButton::SetImageIndex(Integer value) {
  const Boolean loading = IsLoadingNow();
  // FInSync marks values the mirror sets itself. Only a value that comes from outside is noted as
  // read from the description.
  if (loading && !FInSync) FSetImageIndex = true;
  inherited::SetImageIndex(value);
  if (FInSync) return;
  // If the description gives ImageIndex 4 before any large index, both become 4 for now. The guard
  // keeps SetLargeImageIndex from noting itself as read and from mirroring back here.
  if (loading && GetLargeImageIndex() == -1 && (FSyncImageIndex || !FSetSyncImageIndex)) {
    orv::TFlagScope sync(FInSync, true);
    SetLargeImageIndex(GetImageIndex());
  } else if (!FSetSyncImageIndex) {
    FSyncImageIndex = false;  // a hand-set small index breaks the mirror
  }
}

void TdxBarLargeButton::SetLargeImageIndex(Integer value) {
  if (IsLoadingNow() && !FInSync) FSetLargeImageIndex = true;
  inherited::SetLargeImageIndex(value);
}

// The hot image is drawn afresh, never from the glyph cache.
void TdxBarLargeButton::HotGlyphChanged() {
  ForEachLink([](TdxBarItemLink* link) {
    if (TdxBarItemControl* control = link->GetControl()) control->HotGlyphChanged();
  });
}

void TdxBarLargeButton::LargeGlyphChanged() {
  if (!FInSync && FSyncImageIndex) {
    // Both values come from the description, so the mirror must not overwrite one with the other.
    // If ImageIndex 4 was read and LargeImageIndex 7 now follows, the two differ and the mirror is
    // switched off. In the other order, 7 is mirrored first and the later 4 breaks the mirror in
    // SetImageIndex. Both orders end with 4 and 7.
    if (IsLoadingNow() && FSetImageIndex) {
      FSyncImageIndex = GetLargeImageIndex() == GetImageIndex();
    } else {
      orv::TFlagScope sync(FInSync, true);
      SetImageIndex(GetLargeImageIndex());
    }
  }
  inherited::LargeGlyphChanged();
}

void TdxBarLargeButton::SetSyncImageIndex(Boolean value) {
  if (IsLoadingNow() && !FInSync) FSetSyncImageIndex = true;
  if (FSyncImageIndex == value) return;
  FSyncImageIndex = value;
  // Switching the mirror on takes effect at once: LargeGlyphChanged copies the large index over
  // the small one.
  if (value) LargeGlyphChanged();
}

Boolean TdxBarLargeButton::CanUseAccelerator(TdxBarItemLink* link) {
  if (!inherited::CanUseAccelerator(link)) return false;
  const Boolean onToolbar = link && dynamic_cast<TdxBar*>(link->GetOwnerLinks()->GetOwnerComponent());
  // A caption that is not shown gives the user no accelerator to see, so on a toolbar the button
  // must show it. In a menu the inherited answer stands.
  return !onToolbar || GetShowCaption();
}

Integer TdxBarLargeButton::GetCustomizationCommands() { return inherited::GetCustomizationCommands() & ~0x20; }

void TdxBarLargeButton::DefineProperties(TFiler* filer) {
  inherited::DefineProperties(filer);
  // ImageIndex is written only when it is not a mirror of the large index; reading it goes through
  // SetImageIndex and so takes part in the loading rules above.
  filer->DefineProperty("ImageIndex", TReaderProc(this, &TdxBarLargeButton::ReadImageIndex),
                        TWriterProc(this, &TdxBarLargeButton::WriteImageIndex), !FSyncImageIndex);
}

void TdxBarLargeButton::ReadImageIndex(TReader* reader) { SetImageIndex(reader->ReadInteger()); }
void TdxBarLargeButton::WriteImageIndex(TWriter* writer) { writer->WriteInteger(GetImageIndex()); }

void TdxBarLargeButton::Loaded() {
  inherited::Loaded();
  // The notes hold for a single load. Left set, FSetSyncImageIndex would keep an ImageIndex set by
  // hand later from breaking the mirror.
  FSetImageIndex = FSetLargeImageIndex = FSetSyncImageIndex = false;
}

TdxBarLabel::TdxBarLabel(TComponent* owner) : TdxBarItem(owner) { SetShowCaption(true); }

Boolean TdxBarSeparator::CanBePlacedOn(Integer barKind, TdxBar* bar, AnsiString& errorText) {
  // Kind 1 is the one TCustomdxBarSubItem::CanContainItem asks for, so a separator is accepted
  // into menus. Elsewhere errorText is filled and the placement refused; it is left alone on
  // success.
  if (barKind == 1) return true;
  errorText = LoadResString(&dxSBAR_CANTPLACESEPARATOR);
  return false;
}

AnsiString TdxBarSeparator::GetDefaultCaption() { return LoadResString(&dxSBAR_NEWSEPARATORCAPTION); }

// ---- Sub items

TCustomdxBarSubItem::TCustomdxBarSubItem(TComponent* owner) : TdxBarItem(owner) {
  FItemLinks = new TdxBarSubMenuControlItemLinks(GetBarManager(), this);
  SetShowCaption(true);
}

TCustomdxBarSubItem::~TCustomdxBarSubItem() {
  // The detaching bar holds a notification entry for this sub item and must drop it first, or it
  // would later tell a destroyed object of its removal.
  SetDetachingBar(-1);
  orv::Free(FItemLinks);
}

// Opened from one of its links, the menu belongs to the bar that link stands on: a sub item merged
// into another manager's bar opens a menu of that manager, owned by that bar's window.
TdxBarSubMenuControl* TCustomdxBarSubItem::CreateBarControl() {
  TdxBarItemLink* link = GetActiveLink();
  if (!link) return new TdxBarSubMenuControl(GetBarManager());
  auto* menu = new TdxBarSubMenuControl(link->GetBarManager());
  if (TCustomdxBarControl* bar = link->GetBarControl(); bar && bar->HandleAllocated()) menu->SetParentWindow(bar->GetHandle());
  return menu;
}

Integer TCustomdxBarSubItem::GetCustomizationCommands() {
  return inherited::GetCustomizationCommands() | (IsDesigningNow() ? 0x100 : 0);
}

void TCustomdxBarSubItem::BarManagerChanged() { FItemLinks->SetBarManager(GetBarManager()); }

Boolean TCustomdxBarSubItem::CanContainItem(TdxBarItem* item, AnsiString& errorText) {
  if (!item->CanBePlacedOn(1, nullptr, errorText)) return false;
  // An item that opens links of its own is refused if those links already lead to this sub item,
  // since the two menus would then contain each other. The kind test before it has already filled
  // errorText when it fails.
  if (TdxBarItemLinks* links = GetOwnerItemLinks(item); links && links->HasLinksOwner(this)) {
    errorText = GetLocalizedResourceString(&dxSBAR_RECURSIVEMENUS);
    return false;
  }
  return true;
}

void TCustomdxBarSubItem::SetInternal(Boolean value) { FItemLinks->SetInternal(value); }

Integer TCustomdxBarSubItem::GetDetachingBar() const { return FDetachingBar ? FDetachingBar->GetIndex() : -1; }

void TCustomdxBarSubItem::SetDetachingBar(Integer value) {
  TdxBarManager* manager = GetBarManager();
  const Integer count = manager ? manager->GetBarCount() : 0;
  // Any index that names no bar, and any value without a manager, is read as -1, meaning no
  // detaching bar. It is not an error.
  if (value < -1 || value >= count || count == 0) value = -1;
  // Compared by the bar, not its index: a bar already going has left the manager's bars (its
  // index reads -1) and must still forget this sub item, which would be told later of its removal.
  TdxBar* const bar = value >= 0 ? manager->GetBar(value) : nullptr;
  if (bar == FDetachingBar) return;
  if (FDetachingBar) FDetachingBar->RemoveFreeNotification(this);
  FDetachingBar = bar;
  if (FDetachingBar) FDetachingBar->AddFreeNotification(this);
}

void TCustomdxBarSubItem::BarRemoved(TdxBar* bar) {
  if (bar && bar == FDetachingBar) FDetachingBar = nullptr;
}

AnsiString TdxBarSubItem::GetDefaultCaption() { return LoadResString(&dxSBAR_NEWSUBITEMCAPTION); }

void TCustomdxBarContainerItem::AddListItems(TdxBarItemLinks* links, Integer index, TdxBarItemLink* sourceLink,
                                             Boolean firstTime) {
  // Entries left from the last opening are cleared first, if that was put off. The handler may
  // then refill the list; FInGetData makes ItemsChanged ignore these changes, which would
  // otherwise recalculate the item's visibility while its menu is being filled.
  if (FNeedClear) ClearItemList();
  if (firstTime && FOnGetData) {
    orv::TFlagScope scope(FInGetData, true);
    FOnGetData(this);
  }
}

void TCustomdxBarContainerItem::ItemsChanged(TObject* sender) {
  if (FInGetData) return;
  if (!IsBarResetting()) {
    VisibleChanged();
    return;
  }
  // A bar read back from its designed layout gives the item its links back: the item shows or
  // hides anew, while the menus and bars holding it keep the order of use just read back with
  // them (showing a link would count it as the one used last).
  std::vector<std::vector<TdxBarItemLink*>> orders;
  std::vector<TdxBarItemLinks*> collections;
  // For each collection that holds a link of this item, the links are written down by their recent
  // index, each collection once. Links A, B and C with the indexes 2, 0 and 1 give the order B, C,
  // A. A place stays null when no link claims it, and indexes outside the collection are left out.
  for (Integer i = 0; i < GetLinkCount(); ++i) {
    TdxBarItemLinks* links = GetLink(i)->GetOwnerLinks();
    if (!links || std::find(collections.begin(), collections.end(), links) != collections.end()) continue;
    std::vector<TdxBarItemLink*> order(size_t(links->GetCount()), nullptr);
    for (Integer k = 0; k < links->GetCount(); ++k)
      if (const Integer at = links->GetItem(k)->GetRecentIndex(); at >= 0 && at < Integer(order.size()))
        order[size_t(at)] = links->GetItem(k);
    collections.push_back(links);
    orders.push_back(std::move(order));
  }
  VisibleChanged();
  // The noted places are put back in ascending order, skipping the empty ones.
  for (const std::vector<TdxBarItemLink*>& order : orders)
    for (size_t at = 0; at < order.size(); ++at)
      if (order[at]) order[at]->SetRecentIndex(Integer(at));
}

TdxBarListItem::TdxBarListItem(TComponent* owner) : TCustomdxBarContainerItem(owner), FItems(new TStringList) {
  FItems->SetOnChange(TNotifyEvent(this, &TdxBarListItem::ItemsChanged));
}

TdxBarListItem::~TdxBarListItem() {
  FreeGenerated();
  orv::Free(FItems);
}

void TdxBarListItem::FreeGenerated() {
  // Each button leaves the list before it is freed, because its destruction reports back to
  // Notification, which erases from the same list.
  while (!FItemList.empty()) {
    TdxBarButton* button = FItemList.back();
    FItemList.pop_back();
    button->Free();
  }
}

void TdxBarListItem::SetItems(TStrings* value) { FItems->Assign(value); }

void TdxBarListItem::Notification(TComponent* component, TOperation operation) {
  inherited::Notification(component, operation);
  // Any component may be reported: compare as components, never cast the report down.
  if (operation == opRemove)
    std::erase_if(FItemList, [component](TdxBarButton* button) { return static_cast<TComponent*>(button) == component; });
}

Integer TdxBarListItem::GetDataIndex() const {
  // FItemIndex counts all lines, the data index only the real entries, without the "-" lines. For
  // the lines A, -, B an item index of 2 gives the data index 1. An index outside the list,
  // including the one SetDataIndex leaves when it finds nothing, gives -1.
  if (FItemIndex < 0 || FItemIndex >= FItems->GetCount()) return -1;
  Integer n = 0;
  for (Integer i = 0; i <= FItemIndex; ++i) n += FItems->Get(i) != "-";
  return n - 1;
}

void TdxBarListItem::SetDataIndex(Integer value) {
  if (FItems->GetCount() == 0) {
    FItemIndex = -1;
    return;
  }
  // The reverse of GetDataIndex: for the lines A, -, B the value 1 sets the item index to 2.
  Integer n = -1;
  for (Integer i = 0; i < FItems->GetCount(); ++i) {
    if (FItems->Get(i) != "-") ++n;
    if (n == value && FItems->Get(i) != "-") {
      FItemIndex = i;
      return;
    }
  }
  // No such entry: the index is put just past the end, so no line is checked and GetDataIndex
  // returns -1.
  FItemIndex = FItems->GetCount();
}

// With a handler the list counts as visible even while empty, as the handler may fill it when the
// menu opens.
Boolean TdxBarListItem::CanBeVisible() { return bool(GetOnGetData()) || FItems->GetCount() > 0; }

void TdxBarListItem::AddListItems(TdxBarItemLinks* links, Integer index, TdxBarItemLink* sourceLink,
                                  Boolean firstTime) {
  inherited::AddListItems(links, index, sourceLink, firstTime);
  // If the buttons of an earlier call still exist, because ClearItemList kept them for links in
  // use, they get new links and are not made again. Here n counts the lines and i the real
  // entries; only i moves on when a line becomes a link.
  const Boolean reuse = !FItemList.empty();
  Integer i = 0;
  Boolean afterSeparator = false;
  for (Integer n = 0; n < FItems->GetCount(); ++n) {
    if (FItems->Get(n) == "-") {
      afterSeparator = true;
      continue;
    }
    if (!reuse) {
      TdxBarManager* manager = GetBarManager();
      auto* button = new TdxBarButton(manager ? manager->GetOwner() : GetOwner());
      // Generated buttons belong to the list item, not to the manager's commands.
      if (manager) manager->GetItemList()->Remove(button);
      FItemList.push_back(button);
      // The button belongs to the manager's owner and may be destroyed from there; the
      // notification lets this item drop it from FItemList in time.
      button->FreeNotification(this);
      // The action comes before the other values because setting it copies its caption, hint,
      // state and handler into the button; the lines below replace these. As EntryClick then
      // differs from the action's handler, a click on the entry reaches this list and not the
      // action directly.
      button->SetAction(GetAction());
      if (FShowCheck && n == FItemIndex) {
        // The style must be set first: SetDown ignores a press on a button that cannot be checked.
        button->SetButtonStyle(bsChecked);
        button->SetDown(true);
      }
      AnsiString caption;
      // The first nine entries are numbered 1 to 9, the next ones go on with letters: for i = 9
      // the sum 9 + 56 is 65, the letter A, and i = 34 gives Z. The ampersand makes the character
      // the entry's accelerator.
      if (FShowNumbers) caption = "&" + AnsiString(1, char(i < 9 ? '1' + i : i + 56)) + " ";
      button->SetCaptionField(caption + GetItemDisplayText(n));
      button->SetHintField(GetItemHint(FItems->Get(n)));
      // The tag keeps the line number, not the count of entries, so EntryClick can store it in
      // FItemIndex as it is.
      button->SetTag(n);
      button->SetOnClick(TNotifyEvent(this, &TdxBarListItem::EntryClick));
      button->SetEnabled(GetEnabled());
    }
    if (size_t(i) >= FItemList.size()) break;
    // The entry stands for the list's own link: a click on it counts as a use of that link.
    if (TdxBarItemLink* link = links->Insert(std::min(index + i, links->GetCount()))) {
      link->SetSourceItemLink(sourceLink);
      link->SetItem(FItemList[size_t(i)]);
      // A "-" line makes no link of its own; it turns into a group start on the next entry. The
      // first entry starts a group too, which sets the list off from what stands before it.
      if (i == 0 || afterSeparator) link->SetBeginGroup(true);
      if (sourceLink) link->CopyRecentData(sourceLink);
    }
    afterSeparator = false;
    ++i;
  }
}

void TdxBarListItem::DeleteListItems(TdxBarItemLinks* links, Integer index) {
  // Removes as many links as AddListItems put in for the real entries. The same index is used each
  // time because the following links move up when one goes. The lines must therefore not change
  // between adding and deleting.
  for (Integer n = 0; n < FItems->GetCount(); ++n)
    if (FItems->Get(n) != "-" && index < links->GetCount()) links->GetItem(index)->Free();
}

void TdxBarListItem::ClearItemList() {
  // The buttons are kept while the first of them still has links, as freeing them would pull
  // entries out of a menu that shows them. AddListItems then uses them again.
  if (FItemList.empty() || FItemList.front()->GetLinkCount() == 0) FreeGenerated();
  inherited::ClearItemList();
}

// Opening the list's own menu is no click of the list: only a chosen entry clicks it.
void TdxBarListItem::DirectClick() {
  if (!GetActiveLink()) inherited::DirectClick();
}

void TdxBarListItem::EntryClick(TObject* sender) {
  // The chosen line is stored before the click runs, so a handler of the list can read from the
  // item index which entry was meant.
  if (auto* button = dynamic_cast<TdxBarButton*>(sender)) FItemIndex = Integer(button->GetTag());
  DirectClick();
}

// ---- Extra-pane list items

orv::TBarExtraPaneEntry* TdxBarExtraPaneListItem::Entry(Integer index) const {
  // Returns null both for an index out of range and for a line whose object is of another class;
  // the callers treat the two alike.
  return index >= 0 && index < GetItems()->GetCount() ? dynamic_cast<orv::TBarExtraPaneEntry*>(GetItems()->GetObject(index))
                                                      : nullptr;
}

void TdxBarExtraPaneListItem::BeforeDestruction() {
  Destroying();
  // Freeing the title reports back to Notification, which already sets FTitle to null; the
  // assignment below covers the case that no report comes.
  if (FTitle) FTitle->Free();
  FTitle = nullptr;
  inherited::BeforeDestruction();
}

AnsiString TdxBarExtraPaneListItem::GetItemDisplayText(Integer index) {
  orv::TBarExtraPaneEntry* entry = Entry(index);
  AnsiString text = entry ? entry->DisplayName : AnsiString();
  // The handler sees the entry's display name and may replace or empty it. Only a text still empty
  // after that is made from the file name.
  if (FOnGetDisplayText) FOnGetDisplayText(this, index, text);
  if (text.empty() && entry) {
    text = entry->FileName;
    // Both kinds of slash end the folder part, and only the last extension goes:
    // "C:\Docs\report.old.txt" becomes "report.old". A dot in first place is no extension, so
    // ".profile" stays whole.
    const size_t slash = text.find_last_of("\\/");
    if (slash != AnsiString::npos) text.erase(0, slash + 1);
    const size_t dot = text.rfind('.');
    if (dot != AnsiString::npos && dot > 0) text.erase(dot);
  }
  return text;
}

void TdxBarExtraPaneListItem::AddListItems(TdxBarItemLinks* links, Integer index, TdxBarItemLink* sourceLink,
                                           Boolean firstTime) {
  inherited::AddListItems(links, index, sourceLink, firstTime);
  // Entries show their images only when one of them has one; then all keep a glyph column.
  Boolean anyImage = false;
  for (Integer i = 0; i < GetGeneratedCount(); ++i)
    if (orv::TBarExtraPaneEntry* entry = Entry(Integer(GetGenerated(i)->GetTag())); entry && entry->ImageIndex != -1) {
      GetGenerated(i)->SetImageIndex(entry->ImageIndex);
      anyImage = true;
    }
  for (Integer i = 0; i < GetGeneratedCount(); ++i) GetGenerated(i)->SetPaintStyle(anyImage ? psCaptionGlyph : psStandard);
  // The pane's title stands before the entries.
  if (!FTitle) {
    TdxBarManager* manager = GetBarManager();
    FTitle = new TdxBarLabel(manager ? manager->GetOwner() : GetOwner());
    // Like the generated buttons, the title is taken out of the manager's item list, so it does
    // not appear among the commands.
    if (manager) manager->GetItemList()->Remove(FTitle);
    FTitle->FreeNotification(this);
  }
  FTitle->SetCaptionField(GetCaption());
  // The entries already stand from this index on; inserting the title at the same place pushes
  // them down by one and puts it in front.
  TdxBarItemLink* link = links->Insert(std::min(index, links->GetCount()));
  if (!link) return;
  link->SetSourceItemLink(sourceLink);
  link->SetItem(FTitle);
  if (sourceLink) link->CopyRecentData(sourceLink);
}

void TdxBarExtraPaneListItem::DeleteListItems(TdxBarItemLinks* links, Integer index) {
  inherited::DeleteListItems(links, index);
  // The title is one link more than the inherited count. That call deletes from the title onwards
  // and so leaves one link, which by now stands at the same index.
  if (index < links->GetCount()) links->GetItem(index)->Free();
}

void TdxBarExtraPaneListItem::ClearItemList() {
  // The title goes under the same condition as the generated buttons, and only if no link of its
  // own is left. Otherwise it stays and AddListItems uses it again with a fresh caption.
  const Boolean clearing = GetGeneratedCount() == 0 || GetGenerated(0)->GetLinkCount() == 0;
  inherited::ClearItemList();
  if (clearing && FTitle && FTitle->GetLinkCount() == 0) {
    FTitle->Free();
    FTitle = nullptr;
  }
}

Boolean TdxBarExtraPaneListItem::CanBeVisible() { return inherited::CanBeVisible() || !GetCaption().empty(); }

void TdxBarExtraPaneListItem::Notification(TComponent* component, TOperation operation) {
  inherited::Notification(component, operation);
  // The title can be destroyed by its owner before this item; forgetting it here makes
  // AddListItems create a new one.
  if (operation == opRemove && component == FTitle) FTitle = nullptr;
}

TdxBarContainerItem::TdxBarContainerItem(TComponent* owner) : TCustomdxBarContainerItem(owner) {
  GetLinks()->SetOnChange(TNotifyEvent(this, &TdxBarContainerItem::ItemsChanged));
}

Boolean TdxBarContainerItem::HasVisibleLinks() {
  TdxBarItemLinks* links = GetLinks();
  if (links->GetCount() == 0) return false;
  // Without links the container has nothing to show. If links exist but none has an item yet, the
  // answer is true, so the container is hidden only when it really knows that all its items are
  // hidden.
  Boolean anyItem = false;
  for (Integer i = 0; i < links->GetCount(); ++i)
    if (TdxBarItem* item = links->GetItem(i)->GetItem()) {
      anyItem = true;
      if (item->GetRealVisible()) return true;
    }
  return !anyItem;
}

Boolean TdxBarContainerItem::CanBeVisible() { return bool(GetOnGetData()) || HasVisibleLinks(); }

void TdxBarContainerItem::AddListItems(TdxBarItemLinks* links, Integer index, TdxBarItemLink* sourceLink,
                                       Boolean firstTime) {
  inherited::AddListItems(links, index, sourceLink, firstTime);
  TdxBarItemLinks* own = GetLinks();
  // The container's own collection would otherwise be filled with copies of itself.
  // DeleteListItems has the same test, so nothing is removed that was not added.
  if (links == own) return;
  links->BeginUpdate();
  try {
    for (Integer i = 0; i < own->GetCanVisibleItemCount(); ++i) {
      TdxBarItemLink* link = links->Insert(std::min(index + i, links->GetCount()));
      if (!link) continue;
      link->SetSourceItemLink(sourceLink);
      // Assign follows SetSourceItemLink and comes before the group start and the recent data, so
      // those two are laid over what is copied from the container's link.
      link->Assign(own->GetCanVisibleItem(i));
      if (i == 0 && HidesOwnLink()) link->SetBeginGroup(true);
      if (sourceLink) link->CopyRecentData(sourceLink);
    }
  } catch (...) {
    links->EndUpdate();
    throw;
  }
  links->EndUpdate();
}

void TdxBarContainerItem::DeleteListItems(TdxBarItemLinks* links, Integer index) {
  if (links == GetLinks()) return;
  // Frees one link per item that can be visible, at the same index, as the later ones move up.
  // This matches AddListItems only while that number stays the same between the two calls.
  for (Integer i = 0; i < GetLinks()->GetCanVisibleItemCount(); ++i)
    if (index < links->GetCount()) links->GetItem(index)->Free();
}
