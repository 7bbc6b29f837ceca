/*
 * Runs the customizing side of the bars library through one lazily created controller: it tracks
 * which object was selected last, deletes or changes the selected objects, and builds and serves
 * two popup menus, one listing a manager's toolbars and one for a single item link. A menu entry
 * is a temporary item whose Tag says what its click does: a toolbar's address, an editor class, or
 * a command packed with a value. The click handlers decode that Tag and look up the customized
 * window and link again, because both may have changed since the menu opened. Handlers of the
 * program can free nearly anything along the way, so object links and guards are tested after such
 * calls. Showing either menu first hides the previous ones and then frees the old entries, in that
 * order.
 */
#include "components/bars/dxBarDesignController.h"

#include <memory>

#include "components/bars/dxBarApplicationMenu.h"
#include "components/bars/dxBarCustomCustomizationForm.h"
#include "components/bars/dxBarDrawing.h"
#include "components/bars/dxBarEdit.h"
#include "components/bars/dxBarStrs.h"
#include "platform/controls/Menus.h"
#include "components/foundation/cxClasses.h"
#include "platform/controls/Forms.h"
#include "platform/runtime/Component.h"
#include "platform/windowing/User.h"

namespace {
TdxBarDesignController* gDesignController = nullptr;
// Set once at program exit and never cleared, so that a late call cannot create a second
// controller after the first one went.
Boolean gDesignControllerFinalized = false;

// Its destructor runs with the other static objects at exit. The flag goes up before the
// controller is freed. While the controller is being destroyed GetBarDesignController still
// returns it, and afterwards it returns null.
struct TDesignControllerFinalization {
  ~TDesignControllerFinalization() {
    gDesignControllerFinalized = true;
    orv::Free(gDesignController);
    gDesignController = nullptr;
  }
} gDesignControllerFinalization;
}  // namespace

// Creates the controller on first use. The result is null once the program's static objects have
// been finalized, which is why callers in this code test it before use.
TdxBarDesignController* GetBarDesignController() {
  if (!gDesignController && !gDesignControllerFinalized) gDesignController = new TdxBarDesignController;
  return gDesignController;
}

// ---- Internal menus ---------------------------------------------------------------------------

TdxBarInternalSubMenuControl::TdxBarInternalSubMenuControl(TComponent* owner) : TdxBarSubMenuControl(owner) {
  // The owner may be something other than a manager. The links are then made with a null manager
  // and no reference to one is kept.
  auto* manager = dynamic_cast<TdxBarManager*>(owner);
  FOwnLinks = new TdxBarSubMenuControlItemLinks(manager, this);
  FOwnLinks->SetInternal(true);
  // The inherited control shows whatever links it is given. Here they are its own, so this window
  // must also take them away again and free them.
  SetItemLinks(FOwnLinks);
  if (manager) FBarManagerLink = CreateObjectLink(manager);
}

void TdxBarInternalSubMenuControl::BeforeDestruction() {
  // The program's code run by a click on an entry (a toolbar shown from the toolbars menu) may
  // have freed the manager while this window was busy with the click, so that the window goes
  // only after it: its links then name no manager.
  if (FBarManagerLink && !FBarManagerLink->Ref) FOwnLinks->SetBarManager(nullptr);
  inherited::BeforeDestruction();
  // Detached only after the inherited teardown, which may still need the links, and before the
  // destructor frees them, so the base class is not left with a pointer to freed links.
  SetItemLinks(nullptr);
}

TdxBarInternalSubMenuControl::~TdxBarInternalSubMenuControl() {
  ReleaseObjectLink(FBarManagerLink);
  orv::Free(FOwnLinks);
}

// Releases only the reference. The customized window itself belongs to others and stays.
TdxBarCustomizingPopup::~TdxBarCustomizingPopup() { ReleaseObjectLink(FCustomizedWindow); }

// Null when no window was set and also when the window has been destroyed since, because the
// reference then reads null. Callers must ask again instead of keeping the result.
TCustomdxBarControl* TdxBarCustomizingPopup::GetCustomizedWindow() const {
  return FCustomizedWindow ? static_cast<TCustomdxBarControl*>(FCustomizedWindow->Ref) : nullptr;
}

// The old reference is released first, so the method can be called repeatedly with different
// windows.
void TdxBarCustomizingPopup::SetCustomizedWindow(TCustomdxBarControl* window) {
  ReleaseObjectLink(FCustomizedWindow);
  FCustomizedWindow = CreateObjectLink(window);
}

// The menu is drawn in the style of the window it customizes. Once that window has gone it falls
// back to the inherited painter.
TdxBarPainter* TdxBarCustomizingPopup::GetPainter() {
  if (TCustomdxBarControl* window = GetCustomizedWindow()) return window->GetPainter();
  return inherited::GetPainter();
}

void TdxBarCustomizingPopup::CreateParams(TCreateParams& params) {
  inherited::CreateParams(params);
  // The handle the window has now: one remembered earlier may have been destroyed since.
  TCustomdxBarControl* window = GetCustomizedWindow();
  // Without a living window that already has a handle, the parent chosen by the inherited method
  // stays. Testing HandleAllocated first keeps GetHandle from creating a handle just for this.
  if (window && window->HandleAllocated()) params.WndParent = window->GetHandle();
}

// ---- The controller ---------------------------------------------------------------------------

TdxBarDesignController::TdxBarDesignController()
    : FInternalItems(new TComponentList(true)), FDesignHelpers(new TcxRegisteredClassList) {
  // Each registration pairs a kind of bar window with the helper that lists its editors and
  // filters its commands. NewDesignHelper looks the pair up and uses the base helper for a kind
  // that has none.
  RegisterBarControlDesignHelper(TdxBarControl::StaticClass(), TdxBarControlDesignHelper::StaticClass());
  RegisterBarControlDesignHelper(TdxBarSubMenuControl::StaticClass(), TdxBarSubMenuControlDesignHelper::StaticClass());
  RegisterBarControlDesignHelper(TdxBarApplicationMenuControl::StaticClass(),
                                 TdxBarApplicationMenuControlDesignHelper::StaticClass());
  // The order of these calls is the order of the entries in the link menu, since GetEditors walks
  // the registry from the first editor to the last. The separator editor is left out here because
  // only the submenu helper offers it.
  RegisterBarControlEditor(TdxAddSubItemEditor::StaticClass());
  RegisterBarControlEditor(TdxAddButtonEditor::StaticClass());
  RegisterBarControlEditor(TdxAddLargeButtonEditor::StaticClass());
  RegisterBarControlEditor(TdxItemsEditorEx::StaticClass());
}

TdxBarDesignController::~TdxBarDesignController() {
  // The menu can outlive the controller. Its destroy notification points at a method of this
  // object, so it is cleared before the members go.
  if (TdxBarSubMenuControl* menu = GetCustomizingMenu()) menu->SetDestroyNotification(TNotifyEvent());
  ReleaseObjectLink(FToolbarsMenu);
  ReleaseObjectLink(FCustomizingMenu);
  ReleaseObjectLink(FCustomizingBarControl);
  ReleaseObjectLink(FLastSelectedObject);
  orv::Free(FDesignHelpers);
  orv::Free(FInternalItems);
}

// ---- Design helpers and registries ------------------------------------------------------------

void TCustomdxBarControlDesignHelper::GetEditors(TList* list) {
  // After finalization there is no controller, and the list is left as it came. Entries are added
  // to the list, which is not cleared first.
  TdxBarDesignController* controller = GetBarDesignController();
  for (Integer i = 0; controller && i < controller->GetBarControlEditorCount(); ++i)
    list->Add(const_cast<TMetaClass*>(controller->GetBarControlEditor(i)));
}

void TdxBarSubMenuControlDesignHelper::GetEditors(TList* list) {
  // The registered editors come first, so the separator entry ends up last in a submenu's menu.
  inherited::GetEditors(list);
  list->Add(const_cast<TMetaClass*>(TdxAddSeparatorEditor::StaticClass()));
}

void TdxBarDesignController::RegisterBarControlDesignHelper(TClass barControlClass, TClass helperClass) {
  FDesignHelpers->AddRegistration(barControlClass, helperClass);
}

// Nothing checks for duplicates: an editor class registered twice gives two entries in the menu.
void TdxBarDesignController::RegisterBarControlEditor(TClass editorClass) { FEditors.push_back(editorClass); }

void TdxBarDesignController::UnregisterBarControlDesignHelper(TClass barControlClass, TClass helperClass) {
  FDesignHelpers->RemoveRegistration(barControlClass, helperClass);
}

// ---- Design editors ---------------------------------------------------------------------------

Boolean BarManagerOwnerAcceptsNewComponents(TdxBarManager* manager) {
  // A manager that is null or has no owner gives false, because the new items are created with the
  // manager's owner as theirs.
  TComponent* owner = manager ? manager->GetOwner() : nullptr;
  if (!owner) return false;
  const TComponentState state = owner->GetComponentState();
  // An inline owner, such as a frame placed on a form, refuses new components while it is being
  // designed. Either state alone does not refuse them.
  return !(state.Contains(csInline) && state.Contains(csDesigning));
}

// Adds the entry that stands for this editor. A null entry class, or a controller already
// finalized, adds nothing and returns null. The click event is left empty here because
// InitMenuItem decides whether the entry is clicked itself or opens a list.
TdxBarItemLink* TdxBarControlEditor::AddMenuItem(TdxBarItemLinks* links, Boolean beginGroup) {
  TdxBarDesignController* controller = GetBarDesignController();
  const TClass entryClass = GetMenuItemClass();
  if (!controller || !entryClass) return nullptr;
  // The entry's Tag names the editor, which its click creates again.
  TdxBarItemLink* link = controller->AddPopupMenuItem(links, entryClass, beginGroup, reinterpret_cast<NativeInt>(ClassType()),
                                                      TNotifyEvent(), GetCaption());
  InitMenuItem(link);
  return link;
}

// GetItemClass names the item that a click creates, while GetMenuItemClass names the kind of entry
// shown in the menu. Here a plain button entry creates a submenu item.
TClass TdxAddSubItemEditor::GetItemClass(const AnsiString&) { return TdxBarSubItem::StaticClass(); }
AnsiString TdxAddSubItemEditor::GetCaption() { return LoadResString(&dxSBAR_CP_ADDSUBITEM); }
TClass TdxAddSubItemEditor::GetMenuItemClass() { return TdxBarButton::StaticClass(); }

void TdxAddSubItemEditor::InitMenuItem(TdxBarItemLink* link) {
  TdxBarItem* entry = link->GetItem();
  // The handler belongs to the controller and not to this editor, because the editor object lives
  // only while the menu is built. The click makes a new one from the class in the entry's Tag.
  entry->SetOnClick(TNotifyEvent(GetBarDesignController(), &TdxBarDesignController::EditorClick));
  entry->SetEnabled(BarManagerOwnerAcceptsNewComponents(link->GetBarManager()));
}

TClass TdxAddButtonEditor::GetItemClass(const AnsiString&) { return TdxBarButton::StaticClass(); }
AnsiString TdxAddButtonEditor::GetCaption() { return LoadResString(&dxSBAR_CP_ADDBUTTON); }
TClass TdxAddLargeButtonEditor::GetItemClass(const AnsiString&) { return TdxBarLargeButton::StaticClass(); }
AnsiString TdxAddLargeButtonEditor::GetCaption() { return LoadResString(&dxSBAR_CP_ADDLARGEBUTTON); }
TClass TdxAddSeparatorEditor::GetItemClass(const AnsiString&) { return TdxBarSeparator::StaticClass(); }
AnsiString TdxAddSeparatorEditor::GetCaption() { return LoadResString(&dxSBAR_CP_ADDSEPARATOR); }

// The caption is the class name that AddItemClassEntries put on the entry. A name that is not
// registered, or that belongs to a class other than a bar item, gives null, and then no item is
// created.
TClass TdxItemsEditorEx::GetItemClass(const AnsiString& caption) {
  const TClass itemClass = GetClass(caption);
  return itemClass && itemClass->InheritsFrom(TdxBarItem::StaticClass()) ? itemClass : nullptr;
}
AnsiString TdxItemsEditorEx::GetCaption() { return LoadResString(&dxSBAR_CP_ADDDXITEM); }
TClass TdxItemsEditorEx::GetMenuItemClass() { return TdxBarSubItem::StaticClass(); }

void TdxItemsEditorEx::InitMenuItem(TdxBarItemLink* link) {
  auto* entry = static_cast<TdxBarSubItem*>(link->GetItem());
  entry->SetEnabled(BarManagerOwnerAcceptsNewComponents(link->GetBarManager()));
  // The list of classes is built only when it can be opened; a disabled entry stays empty.
  if (entry->GetEnabled()) AddItemClassEntries(entry->GetItemLinks());
}

// Adds one button for each registered item class. All of them carry this editor's class in the
// Tag, so only the caption tells them apart: an entry captioned TdxBarButton hands that text back
// to GetItemClass, which turns it into the class again.
void TdxItemsEditorEx::AddItemClassEntries(TdxBarItemLinks* links) {
  TdxBarDesignController* controller = GetBarDesignController();
  TdxBarItemList* classes = GetBarItemClassList();
  if (!controller || !classes) return;
  const TNotifyEvent click(controller, &TdxBarDesignController::EditorClick);
  for (Integer i = 0; i < classes->GetCount(); ++i)
    controller->AddPopupMenuItem(links, TdxBarButton::StaticClass(), false, reinterpret_cast<NativeInt>(ClassType()), click,
                                 classes->GetItemClass(i)->ClassName());
}

TClass TdxBarDesignController::GetDesignHelperClass(TClass barControlClass) const {
  return barControlClass ? FDesignHelpers->FindRegisteredClass(barControlClass) : nullptr;
}

// ---- Selection ----------------------------------------------------------------------------------

IdxBarSelectableItem* QuerySelectableItem(TObject* object) { return Supports<IdxBarSelectableItem>(object); }

// Sets item in both cases: on failure it becomes null and does not keep its earlier value.
Boolean SupportsSelectableItem(TObject* object, IdxBarSelectableItem*& item) {
  item = QuerySelectableItem(object);
  return item != nullptr;
}

Boolean IsSelectableObject(TObject* object) { return QuerySelectableItem(object) != nullptr; }

void RemoveUnselectableItems(TList* list) {
  // Goes from the end because Delete moves the later entries down. Going forward through a, x, y,
  // b with x and y unselectable, deleting x would put y in its place and the walk would step over
  // it.
  for (Integer i = list->GetCount() - 1; i >= 0; --i)
    if (!IsSelectableObject(static_cast<TObject*>(list->Get(i)))) list->Delete(i);
}

namespace {
// The selected objects of a manager that are selectable.
void GetCleanSelection(TdxBarManager* manager, TList* list) {
  // The list is emptied first, so a null manager gives an empty list and nothing from an earlier
  // use remains.
  list->Clear();
  if (!manager) return;
  TList selection;
  manager->GetSelectedComponents(&selection);
  // TList holds untyped pointers, and the code that reads this list casts them to TObject. They
  // are therefore converted from TPersistent to TObject before they are stored, so that both casts
  // agree on the address.
  for (Integer i = 0; i < selection.GetCount(); ++i)
    list->Add(static_cast<TObject*>(static_cast<TPersistent*>(selection.Get(i))));
  RemoveUnselectableItems(list);
}

// Meant for lists that came from GetCleanSelection. Everything in them is selectable, so callers
// use the result without testing it for null.
IdxBarSelectableItem* SelectableAt(TList* list, Integer index) {
  return QuerySelectableItem(static_cast<TObject*>(list->Get(index)));
}

// The manager's form, or a window inside it, has the keyboard focus.
Boolean IsUsableManager(TdxBarManager* manager, Boolean requireFocus) {
  if (!manager) return false;
  if (!requireFocus) return true;
  // An owner with no window, or whose handle is not created yet, cannot hold the focus, so the
  // test fails without creating the handle.
  TWinControl* owner = manager->GetOwnerControl();
  if (!owner || !owner->HandleAllocated()) return false;
  // Up through child windows only: a window the owner's form owns (the customization form) is
  // not inside it.
  for (HWND window = GetFocus(); window; window = GetParent(window)) {
    if (window == owner->GetHandle()) return true;
    // For a window that is not a child, GetParent returns its owner. Without this stop the walk
    // would climb from an owned popup into the form and count it as inside.
    if (!(GetWindowLong(window, GWL_STYLE) & WS_CHILD)) break;
  }
  return false;
}

// Whether the object may be deleted with the others of the list: not when one of its owners,
// or of theirs, goes with the list already (the last owner's answer stands).
Boolean PassesOwnerTest(TObject* object, TList* deletion, Integer depth = 0) {
  IdxBarSelectableItem* item = QuerySelectableItem(object);
  // An object that is not selectable has no owners to ask about and passes. The depth limit ends
  // the recursion when owners refer to each other in a circle.
  if (!item || depth > 32) return true;
  TdxObjectList owners;
  item->AddOwnerObjects(&owners);
  Boolean result = true;
  for (Integer i = 0; i < owners.GetCount(); ++i) {
    TObject* owner = owners.Get(i);
    result = deletion->IndexOf(owner) < 0 && PassesOwnerTest(owner, deletion, depth + 1);
  }
  return result;
}

// Rejects a null object, one that is about to be deleted, and one that fails the owner test
// against the same list.
Boolean IsFitToSelectAfter(TObject* object, TList* deletion) {
  return object && deletion->IndexOf(object) < 0 && PassesOwnerTest(object, deletion);
}

// What is selected once the list is deleted: the first object after the last one of the list
// that stays, else that object's parent.
TObject* FindObjectToSelect(TList* deletion) {
  if (deletion->GetCount() == 0) return nullptr;
  // The walk starts from the last object of the list. With B and C to be deleted and
  // GetNextSelectable leading from C to D, D is chosen if it passes. If the walk comes back to C
  // without a fit, the parent of C is tried, and null means that nothing fits.
  auto* start = static_cast<TObject*>(deletion->Get(deletion->GetCount() - 1));
  IdxBarSelectableItem* item = QuerySelectableItem(start);
  if (!item) return nullptr;
  // Bounded: a walk that never comes back to its start ends too.
  TObject* next = item->GetNextSelectable();
  for (Integer steps = 0; next && next != start && steps < 10000; ++steps) {
    if (IsFitToSelectAfter(next, deletion)) return next;
    IdxBarSelectableItem* nextItem = QuerySelectableItem(next);
    next = nextItem ? nextItem->GetNextSelectable() : nullptr;
  }
  TObject* parent = item->GetSelectableParent();
  return IsFitToSelectAfter(parent, deletion) ? parent : nullptr;
}
}  // namespace

// FLastSelected is a plain interface pointer and may outlive its object. It is returned only while
// the object link beside it still has its object, so other code should ask here and not read the
// field.
IdxBarSelectableItem* TdxBarDesignController::GetLastSelectedItem() const {
  return FLastSelectedObject && FLastSelectedObject->Ref ? FLastSelected : nullptr;
}

// A null item is never the last selected one, even when nothing is selected.
Boolean TdxBarDesignController::IsLastSelected(IdxBarSelectableItem* item) const {
  return item && item == GetLastSelectedItem();
}

void TdxBarDesignController::AssignLastSelected(IdxBarSelectableItem* item) {
  IdxBarSelectableItem* old = GetLastSelectedItem();
  if (old == item) return;
  // The fields are cleared before the old item is told to redraw, so a question about the last
  // selected item asked during that call no longer gets the old one. The new item is stored before
  // its own call for the same reason.
  FLastSelected = nullptr;
  ReleaseObjectLink(FLastSelectedObject);
  if (old) old->InvalidateSelection();
  if (!item) return;
  FLastSelected = item;
  // The reference reads nil once the object is freed.
  FLastSelectedObject = CreateObjectLink(item->GetObject());
  item->InvalidateSelection();
}

void TdxBarDesignController::ForgetSelectable(IdxBarSelectableItem* item) {
  // Compares with the raw field and not with GetLastSelectedItem, so it also works when the object
  // link has already lost its object. The old item is not asked to redraw, as it may be on its way
  // out.
  if (item && item == FLastSelected) {
    FLastSelected = nullptr;
    ReleaseObjectLink(FLastSelectedObject);
  }
}

void TdxBarDesignController::SelectSelectableItem(IdxBarSelectableItem* item, Integer operation) {
  if (!item) return;
  // SelectObject can run code that frees the object. The guard keeps a dead item from being
  // recorded as the last selected one.
  orv::TObjectLinkGuard alive(item->GetObject());
  item->SelectObject(operation);
  // Operation 1 may have taken the item out of the selection, so the record is only checked again.
  // Operations 0 and 2 make the item the last selected one. Other values leave the record alone.
  if (operation == 1)
    SyncLastSelectedItem();
  else if ((operation == 0 || operation == 2) && alive.Alive())
    AssignLastSelected(item);
}

// An object without the selectable interface goes directly to the manager being customized. That
// manager is found through the current selection, so with nothing selected the call has no effect.
void TdxBarDesignController::SelectPersistent(TObject* object, Integer operation) {
  if (IdxBarSelectableItem* item = QuerySelectableItem(object)) {
    SelectSelectableItem(item, operation);
    return;
  }
  auto* persistent = dynamic_cast<TPersistent*>(object);
  if (TdxBarManager* manager = persistent ? FindCustomizedManager() : nullptr)
    manager->ChangeSelection(persistent, operation);
}

void TdxBarDesignController::SyncLastSelectedItem() {
  IdxBarSelectableItem* item = GetLastSelectedItem();
  if (!item) return;
  // The record is dropped when its object has left the selection or when the application is no
  // longer active.
  if (!item->IsInSelection() || !IsBarApplicationActive()) AssignLastSelected(nullptr);
}

// Objects that are not selectable do not count: one link selected together with a plain component
// is still a single selection.
Boolean TdxBarDesignController::HasSingleSelection(TdxBarManager* barManager) {
  TList selection;
  GetCleanSelection(barManager, &selection);
  return selection.GetCount() == 1;
}

Boolean TdxBarDesignController::HasComplexSelection(TdxBarManager* barManager) {
  TList selection;
  GetCleanSelection(barManager, &selection);
  for (Integer i = 0; i < selection.GetCount(); ++i)
    if (SelectableAt(&selection, i)->IsComplex()) return true;
  return false;
}

// Compares the item's object with the link the open menu was made for. Without an open menu the
// answer is false.
Boolean TdxBarDesignController::IsLinkOfOpenMenu(IdxBarSelectableItem* item) {
  return item && GetCustomizingMenu() && item->GetObject() == GetCustomizingLink();
}

Boolean TdxBarDesignController::HasCustomizingLink() { return GetCustomizingMenu() && GetCustomizingLink(); }

Boolean TdxBarDesignController::ShouldSelectDefault(IdxBarSelectableItem* item) {
  TdxBarManager* manager = item ? item->GetBarManager() : nullptr;
  // At run time being the last selected item is enough. Otherwise exactly one object must be
  // selected, and if it is complex, the item must also be the link whose menu is open.
  if (manager && !manager->IsDesigning() && IsLastSelected(item)) return true;
  if (!HasSingleSelection(manager)) return false;
  return !HasComplexSelection(manager) || IsLinkOfOpenMenu(item);
}

// The last selected item decides if there is one. Otherwise the first manager in the global list
// with a selectable object selected is taken, so the list's order settles it when several have a
// selection. Null means nothing is selected anywhere.
TdxBarManager* TdxBarDesignController::FindCustomizedManager() {
  if (IdxBarSelectableItem* item = GetLastSelectedItem()) return item->GetBarManager();
  TdxBarManagerList* managers = dxBarManagerList();
  for (Integer i = 0; i < managers->GetCount(); ++i) {
    TList selection;
    GetCleanSelection(managers->GetManager(i), &selection);
    if (selection.GetCount() > 0) return managers->GetManager(i);
  }
  return nullptr;
}

Boolean TdxBarDesignController::HasDeletableSelection() {
  // One deletable object is enough to enable the Delete entry. DeleteSelectedObjects later leaves
  // out the others.
  TList selection;
  GetCleanSelection(FindCustomizedManager(), &selection);
  for (Integer i = 0; i < selection.GetCount(); ++i)
    if (SelectableAt(&selection, i)->IsDeletable(false)) return true;
  return false;
}

// Deletes the selection of the customized manager. The result is true when the design-time request
// was dealt with, which includes a user declining the question. It is false when the manager is
// unusable, when nothing can be deleted, and in every run-time case, even if a link was freed.
Boolean TdxBarDesignController::DeleteSelectedObjects(Boolean withItems, Boolean requireFocus) {
  TdxBarManager* manager = FindCustomizedManager();
  if (!IsUsableManager(manager, requireFocus)) return false;
  if (!manager->IsDesigning()) {
    // At run time only the last selected link goes, and only one of this manager.
    IdxBarSelectableItem* item = GetLastSelectedItem();
    if (auto* link = item ? dynamic_cast<TdxBarItemLink*>(item->GetObject()) : nullptr)
      if (link->GetBarManager() == manager) link->Free();
    return false;
  }
  TList deletion;
  GetCleanSelection(manager, &deletion);
  // First the objects that refuse deletion are taken out. IsDeletable gets withItems, so an object
  // can refuse one kind of deletion and accept the other.
  for (Integer i = deletion.GetCount() - 1; i >= 0; --i)
    if (!SelectableAt(&deletion, i)->IsDeletable(withItems)) deletion.Delete(i);
  // If an object and its only owner are both selected, the object is taken out here and only the
  // owner is deleted directly. Entries already removed no longer count as owners for those tested
  // after them.
  if (withItems)
    for (Integer i = deletion.GetCount() - 1; i >= 0; --i)
      if (!PassesOwnerTest(static_cast<TObject*>(deletion.Get(i)), &deletion)) deletion.Delete(i);
  if (deletion.GetCount() == 0) return false;
  if (!withItems) {
    Boolean complex = false;
    // Stops at the first complex object, so the user is asked once however many there are. When
    // items are deleted too, the question is not asked.
    for (Integer i = 0; i < deletion.GetCount() && !complex; ++i) complex = SelectableAt(&deletion, i)->IsComplex();
    // The question comes from the library's own table, as the design editors' captions do: an
    // application's replacement text does not reach it.
    if (complex && ShowApplicationMessageBox(LoadResString(&dxSBAR_WANTTODELETECOMPLEXITEM),
                                             MB_YESNO | MB_ICONQUESTION) != IDYES)
      return true;
  }
  // Deleting can free the manager itself. The guard decides below whether EndUpdate may still be
  // called.
  orv::TObjectLinkGuard managerAlive(manager);
  manager->BeginUpdate();
  try {
    // The successor has to be found before anything is deleted, because the search starts from an
    // object of the list. It is kept through a link since the deletion may take it as well.
    TObject* next = FindObjectToSelect(&deletion);
    TcxObjectLink* nextLink = CreateObjectLink(next);
    // Each object only while it lives: one going may take another with it.
    std::vector<TcxObjectLink*> objects;
    for (Integer i = 0; i < deletion.GetCount(); ++i) objects.push_back(CreateObjectLink(static_cast<TObject*>(deletion.Get(i))));
    // Works from the last object to the first and looks up the interface again for each living
    // object. An object that an earlier deletion took along reads null and is skipped.
    for (Integer i = Integer(objects.size()) - 1; i >= 0; --i) {
      TcxObjectLink* object = objects[size_t(i)];
      if (IdxBarSelectableItem* item = object && object->Ref ? QuerySelectableItem(object->Ref) : nullptr) {
        TObject* reference = item->GetObject();
        item->DeleteSelectable(reference, withItems);
      }
      ReleaseObjectLink(objects[size_t(i)]);
    }
    // The manager found before the deletion stays the customized one: with its selection gone
    // it could no longer be found, and an object that is not selectable (the owner form of a
    // deleted bar) would reach no designer.
    if (TObject* object = nextLink ? nextLink->Ref : nullptr) {
      if (IsSelectableObject(object))
        SelectPersistent(object, 2);
      else if (auto* persistent = dynamic_cast<TPersistent*>(object); persistent && managerAlive.Alive())
        manager->ChangeSelection(persistent, 2);
    }
    ReleaseObjectLink(nextLink);
  } catch (...) {
    if (managerAlive.Alive()) manager->EndUpdate();
    throw;
  }
  // The update is closed before the designer hears of the change, and neither call is made on a
  // manager that has gone.
  if (managerAlive.Alive()) {
    manager->EndUpdate();
    manager->DesignerModified();
  }
  return true;
}

// Requires the keyboard focus inside the manager's form. Only the first selected object is asked
// for its parent, and an empty selection gives false.
Boolean TdxBarDesignController::SelectParentOfSelection() {
  TdxBarManager* manager = FindCustomizedManager();
  if (!IsUsableManager(manager, true)) return false;
  TList selection;
  GetCleanSelection(manager, &selection);
  return selection.GetCount() > 0 && SelectableAt(&selection, 0)->SelectParent();
}

void TdxBarDesignController::NotifyModified() {
  if (TdxBarManager* manager = FindCustomizedManager()) manager->DesignerModified();
}

void TdxBarDesignController::ApplyCommandToSelection(Integer command) {
  TList selection;
  GetCleanSelection(FindCustomizedManager(), &selection);
  std::vector<TcxObjectLink*> objects;
  // Links to all the objects are taken before the first command runs, because a command may change
  // the selection or free another selected object.
  for (Integer i = 0; i < selection.GetCount(); ++i) objects.push_back(CreateObjectLink(static_cast<TObject*>(selection.Get(i))));
  for (TcxObjectLink*& object : objects) {
    if (IdxBarSelectableItem* item = object && object->Ref ? QuerySelectableItem(object->Ref) : nullptr)
      item->ApplyCommand(command);
    ReleaseObjectLink(object);
  }
}

void TdxBarDesignController::AddInternalItem(TdxBarItem* item) {
  // The list was created as the owner of its entries, so the controller frees the item when the
  // list is cleared, whichever component the item was created with.
  FInternalItems->Add(item);
  // Never one of the manager's commands, nor written with the form that owns it.
  item->SetTransient(true);
  if (TdxBarManager* manager = item->GetBarManager()) manager->GetItemList()->Remove(item);
}

// Deleting an entry frees its item, which may take further entries out of the list. The count is
// therefore read again on each pass and the last entry is taken each time.
void TdxBarDesignController::ClearInternalItems() {
  while (FInternalItems->GetCount() > 0) FInternalItems->Delete(FInternalItems->GetCount() - 1);
}

Integer TdxBarDesignController::GetInternalItemCount() const { return FInternalItems->GetCount(); }

// Creates a temporary item, links it into the menu and hands it to the controller. Returns null
// when a handler freed the manager, the links or the item in between.
TdxBarItemLink* TdxBarDesignController::AddPopupMenuItem(TdxBarItemLinks* links, TClass itemClass,
                                                         Boolean beginGroup, NativeInt tag,
                                                         const TNotifyEvent& onClick, const AnsiString& caption) {
  // The caption may be a toolbar's own, which the handler below may free.
  const AnsiString text = caption;
  TdxBarManager* manager = links->GetBarManager();
  TdxBarItem* item = orv::ClassOf<TdxBarItem>(itemClass).Create(manager ? manager->GetOwner() : nullptr);
  // The item is created with the manager's owner, so it may have come up with another manager or
  // none. It is then moved to the manager of this menu.
  if (manager && item->GetBarManager() != manager) item->SetParentComponent(manager);
  // The manager's OnItemLinkAdd for the entry may free the manager or the form holding it, and
  // with them the menu's links or the entry's item: then no entry is made.
  orv::TObjectLinkGuard managerAlive(manager), linksAlive(links), itemAlive(item);
  TdxBarItemLink* link = links->AddItem(item);
  if ((manager && !managerAlive.Alive()) || !linksAlive.Alive() || !itemAlive.Alive()) {
    // An item that outlived its links is freed here, because it has not yet been given to the
    // internal list that would free it later.
    if (itemAlive.Alive() && !linksAlive.Alive()) item->Free();
    return nullptr;
  }
  // Registered only after the checks above, so the internal list never receives an entry that was
  // given up.
  AddInternalItem(item);
  item->SetCaption(text);
  item->SetOnClick(onClick);
  item->SetTag(tag);
  if (link) link->SetBeginGroup(beginGroup);
  return link;
}

TdxBarSubMenuControl* TdxBarDesignController::GetToolbarsMenu() const {
  return FToolbarsMenu ? static_cast<TdxBarSubMenuControl*>(FToolbarsMenu->Ref) : nullptr;
}

void TdxBarDesignController::FillToolbarsMenu(TdxBarItemLinks* links, TdxBarManager* barManager) {
  // The manager's OnItemLinkAdd, run for each entry, may free the manager, the form holding it or
  // a toolbar: the menu gets entries only for the toolbars that live on, and none once the
  // manager went.
  orv::TObjectLinkGuard managerAlive(barManager);
  // The toolbars are noted before the first entry is made. Handlers can add or remove toolbars,
  // which would shift the indexes of a walk over the manager's own list.
  std::vector<TcxObjectLink*> bars;
  for (Integer i = 0; i < barManager->GetBarCount(); ++i) bars.push_back(CreateObjectLink(barManager->GetBar(i)));
  for (TcxObjectLink*& entry : bars) {
    auto* bar = static_cast<TdxBar*>(entry ? entry->Ref : nullptr);
    // Listed are toolbars that can be closed, are not marked hidden and are not merged into
    // another. One that is merely invisible is listed without a check mark, so it can be shown
    // again.
    if (managerAlive.Alive() && bar && bar->CanClose() && !bar->GetHidden() && !bar->GetMergeTarget()) {
      TdxBarItemLink* link = AddPopupMenuItem(links, TdxBarButton::StaticClass(), false, reinterpret_cast<NativeInt>(bar),
                                              TNotifyEvent(this, &TdxBarDesignController::ToolbarClick), bar->GetCaption());
      if (link && entry->Ref) {
        auto* button = static_cast<TdxBarButton*>(link->GetItem());
        button->SetButtonStyle(bsChecked);
        button->SetDown(bar->GetVisible());
      } else if (link && managerAlive.Alive()) {
        link->GetItem()->Free();
      }
    }
    ReleaseObjectLink(entry);
  }
  if (!managerAlive.Alive()) return;
  if (barManager->GetCanCustomize()) {
    TdxBarItemLink* link =
        AddPopupMenuItem(links, TdxBarButton::StaticClass(), true, 0,
                         TNotifyEvent(this, &TdxBarDesignController::CustomizeClick),
                         GetLocalizedResourceString(&dxSBAR_CUSTOMIZE));
    // Disabled while a customization form is already open.
    if (link) link->GetItem()->SetEnabled(GetActiveCustomizationForm() == nullptr);
  }
}

// Hides both menus and drops everything remembered about the customized link. Each menu is fetched
// through its reference, so one that has already been destroyed is skipped.
void TdxBarDesignController::HideMenus() {
  if (TdxBarSubMenuControl* previous = GetToolbarsMenu()) previous->HideControl();
  ReleaseObjectLink(FToolbarsMenu);
  if (TdxBarSubMenuControl* previous = GetCustomizingMenu()) previous->HideControl();
  ReleaseObjectLink(FCustomizingMenu);
  ReleaseObjectLink(FCustomizingBarControl);
  FCustomizingLink = nullptr;
}

void TdxBarDesignController::ShowToolbarsMenu(TdxBarManager* barManager) {
  if (!barManager) return;
  HideMenus();
  // Only after HideMenus: the items freed here are the entries of the menu that was showing.
  ClearInternalItems();
  auto* menu = new TdxBarToolbarsPopup(barManager);
  orv::TObjectLinkGuard menuAlive(menu);
  TdxBarItemLinks* links = menu->GetOwnLinks();
  FillToolbarsMenu(links, barManager);
  // The menu goes with the manager, freed by a handler for its entries.
  if (!menuAlive.Alive()) return;
  // The program may add or remove entries here, and a menu left empty is freed without being
  // shown.
  barManager->DoShowToolbarsPopup(links);
  if (!menuAlive.Alive()) return;
  if (links->GetCount() == 0) {
    menu->Free();
    return;
  }
  TdxBarHookServices& hooks = BarHookServices();
  // The hook is optional. Closing the active bar windows can run further code, so the menu is
  // tested once more before it is placed at the cursor.
  if (hooks.CloseActiveBarControls) hooks.CloseActiveBarControls();
  if (!menuAlive.Alive()) return;
  POINT cursor{};
  GetCursorPos(&cursor);
  menu->SetBounds(cursor.X, cursor.Y, menu->GetWidth(), menu->GetHeight());
  FToolbarsMenu = CreateObjectLink(menu);
  menu->PopupSubMenuControl();
}

void TdxBarDesignController::ToolbarClick(TObject* sender) {
  auto* item = static_cast<TdxBarItem*>(sender);
  // This address may be stale. It is only compared with the manager's present toolbars, and the
  // toolbar is used through it only after a match.
  auto* bar = reinterpret_cast<TdxBar*>(item->GetTag());
  TdxBarManager* manager = item->GetBarManager();
  // The toolbar may have gone while its menu was open.
  if (manager && bar)
    for (Integer i = 0; i < manager->GetBarCount(); ++i)
      if (manager->GetBar(i) == bar) {
        bar->SetVisible(!bar->GetVisible());
        return;
      }
}

void TdxBarDesignController::CustomizeClick(TObject* sender) {
  if (TdxBarManager* manager = static_cast<TdxBarItem*>(sender)->GetBarManager()) manager->SetCustomizingMode(true);
}

// ---- The link menu ----------------------------------------------------------------------------

namespace {
// Packs a command and its value into one Tag, the command above bit 16. Command 3 with value 2
// gives 3 * 65536 + 2 = 196610, and LinkCommandClick gets 3 back by shifting and 2 by masking. It
// reads eight bits of each, so both must stay below 256.
NativeInt CommandTag(Integer command, Integer value) { return NativeInt((command << 16) | (value & 0xFFFF)); }

// The index is the number of the paint style: BuildLinkMenu compares it with the link's style and
// LinkCommandClick casts it back. The order must follow TdxBarPaintStyle.
const TResStringRec* const kPaintStyleCaptions[] = {&dxSBAR_CP_DEFAULTSTYLE, &dxSBAR_CP_TEXTONLYALWAYS,
                                                    &dxSBAR_CP_TEXTONLYINMENUS, &dxSBAR_CP_IMAGEANDTEXT};
}  // namespace

TdxBarSubMenuControl* TdxBarDesignController::GetCustomizingMenu() const {
  return FCustomizingMenu ? static_cast<TdxBarSubMenuControl*>(FCustomizingMenu->Ref) : nullptr;
}

// FCustomizingLink is a plain pointer, so it is trusted only while the customized window is alive
// and its links still contain that address. In any other case the result is null, and the click
// handlers do nothing.
TdxBarItemLink* TdxBarDesignController::GetCustomizingLink() const {
  auto* window = FCustomizingBarControl ? static_cast<TCustomdxBarControl*>(FCustomizingBarControl->Ref) : nullptr;
  TdxBarItemLinks* links = window ? window->GetItemLinks() : nullptr;
  return links && FCustomizingLink && links->IndexOfLink(FCustomizingLink) >= 0 ? FCustomizingLink : nullptr;
}

namespace {
// The design helper of a bar window's kind (any other window has the base helper).
std::unique_ptr<TCustomdxBarControlDesignHelper, orv::FreeDeleter> NewDesignHelper(TdxBarDesignController* controller,
                                                                                  TCustomdxBarControl* barControl) {
  // Looks up the helper by the window's actual class. The caller owns the new helper, which is
  // freed together with the returned pointer.
  TClass helperClass = controller && barControl ? controller->GetDesignHelperClass(barControl->ClassType()) : nullptr;
  if (!helperClass) helperClass = TCustomdxBarControlDesignHelper::StaticClass();
  return std::unique_ptr<TCustomdxBarControlDesignHelper, orv::FreeDeleter>(
      orv::ClassOf<TCustomdxBarControlDesignHelper>(helperClass).Create());
}
}  // namespace

// Returns a set of bits, where bit n stands for command n. A link without an item has no commands.
Word TdxBarDesignController::GetLinkMenuCommands(TCustomdxBarControl* barControl, TdxBarItemLink* link) {
  if (!link || !link->GetItem()) return 0;
  TdxBarDesignController* controller = GetBarDesignController();
  IdxBarSelectableItem* source = controller ? controller->GetLastSelectedItem() : nullptr;
  if (!source) source = link;
  Word commands = source->GetCommands();
  TdxBarManager* manager = link->GetBarManager();
  if (controller && manager && manager->IsDesigning()) {
    TList selection;
    GetCleanSelection(manager, &selection);
    // While designing, a command stays only if every selected object offers it: sets 0110 and 0011
    // leave 0010. At run time the source alone decides.
    for (Integer i = 0; i < selection.GetCount(); ++i) commands &= SelectableAt(&selection, i)->GetCommands();
  }
  // The kind of window decides what it cannot carry out.
  NewDesignHelper(controller, barControl)->FilterCommands(commands);
  return commands;
}

namespace {
// These three tables are indexed by the numeric value of the matching enumeration, both for the
// check marks and when a click is carried out. Their order must stay in step with it.
const char* const kPositionNames[] = {"ipBeginsNewRow", "ipBeginsNewColumn", "ipContinuesRow"};
const char* const kViewLevelCaptions[] = {"ivlLargeIconWithText", "ivlSmallIconWithText", "ivlSmallIcon",
                                          "ivlControlOnly"};
const char* const kButtonGroupCaptions[] = {"bgpNone", "bgpStart", "bgpMember"};

// The cast is unchecked, so this is only for entries created as TdxBarButton.
TdxBarButton* EntryButton(TdxBarItemLink* entry) { return static_cast<TdxBarButton*>(entry->GetItem()); }

void MakeCheckEntry(TdxBarItemLink* entry, Boolean down) {
  EntryButton(entry)->SetButtonStyle(bsChecked);
  EntryButton(entry)->SetDown(down);
}
}  // namespace

// Fills the menu in a fixed order, leaving out each command whose bit is missing. The entries show
// the state of the given link alone, even when several are selected.
void TdxBarDesignController::BuildLinkMenu(TdxBarItemLinks* links, TCustomdxBarControl* barControl,
                                           TdxBarItemLink* link) {
  TdxBarManager* manager = link->GetBarManager();
  const Boolean designing = manager && manager->IsDesigning();
  const Word commands = GetLinkMenuCommands(barControl, link);
  // While designing one object, the window's editors add their entries first.
  if (designing && HasSingleSelection(manager)) {
    // An editor object is needed only to add its entry and is freed right after. The click creates
    // another from the class in the Tag.
    TList editors;
    NewDesignHelper(this, barControl)->GetEditors(&editors);
    for (Integer i = 0; i < editors.GetCount(); ++i)
      std::unique_ptr<TdxBarControlEditor, orv::FreeDeleter>(
          orv::ClassOf<TdxBarControlEditor>(static_cast<TClass>(editors.Get(i))).Create())
          ->AddMenuItem(links, false);
  }
  const auto has = [&](Integer command) { return (commands & (1 << command)) != 0; };
  const TNotifyEvent click(this, &TdxBarDesignController::LinkCommandClick);
  const TClass button = TdxBarButton::StaticClass();
  if (has(dxBarCmdReset))
    AddPopupMenuItem(links, button, true, CommandTag(dxBarCmdReset, 0), click, GetLocalizedResourceString(&dxSBAR_CP_RESET));
  if (has(dxBarCmdDelete)) {
    TdxBarItemLink* entry = AddPopupMenuItem(links, button, true, CommandTag(dxBarCmdDelete, 0), click,
                                             GetLocalizedResourceString(&dxSBAR_CP_DELETE));
    entry->GetItem()->SetShortCut(TShortCut(VK_DELETE));
    entry->GetItem()->SetEnabled(HasDeletableSelection());
  }
  if (has(dxBarCmdDeleteItem)) {
    TdxBarItemLink* entry = AddPopupMenuItem(links, button, false, CommandTag(dxBarCmdDeleteItem, 0), click,
                                             GetLocalizedResourceString(&dxSBAR_CP_DELETEITEM));
    entry->GetItem()->SetShortCut(ShortCut(VK_DELETE, false, true, false));
    entry->GetItem()->SetEnabled(link->GetItem()->IsDeletable(true));
  }
  if (has(dxBarCmdDeleteLink))
    AddPopupMenuItem(links, button, false, CommandTag(dxBarCmdDeleteLink, 0), click,
                     GetLocalizedResourceString(designing ? &dxSBAR_CP_DELETELINK : &dxSBAR_CP_DELETE));
  if (has(dxBarCmdName)) {
    TdxBarItemLink* entry = AddPopupMenuItem(links, TdxBarEdit::StaticClass(), true, CommandTag(dxBarCmdName, 0),
                                             TNotifyEvent(),
                                             GetLocalizedResourceString(designing ? &dxSBAR_CP_CAPTION : &dxSBAR_CP_NAME));
    auto* edit = static_cast<TdxBarEdit*>(entry->GetItem());
    // The text is set before the change handler, so filling in the present caption is not taken
    // for a rename.
    edit->SetText(link->GetCaption());
    edit->SetOnChange(TNotifyEvent(this, &TdxBarDesignController::NameChange));
  }
  if (has(dxBarCmdPaintStyle))
    for (Integer style = 0; style < 4; ++style) {
      TdxBarItemLink* entry = AddPopupMenuItem(links, button, style == 0, CommandTag(dxBarCmdPaintStyle, style), click,
                                               GetLocalizedResourceString(kPaintStyleCaptions[style]));
      MakeCheckEntry(entry, Integer(link->GetPaintStyle()) == style);
      // The four styles share one group index and act as a single choice. The positions and the
      // view levels below get none.
      EntryButton(entry)->SetGroupIndex(-1000);
      EntryButton(entry)->SetEnabled(link->GetItem()->SupportsPaintStyle());
    }
  // A submenu entry has no command of its own, hence the zero Tag and the empty click event. The
  // links of the new submenu are returned for the caller to fill.
  const auto addSubItem = [&](const TResStringRec* caption, Boolean beginGroup) {
    TdxBarItemLink* entry = AddPopupMenuItem(links, TdxBarSubItem::StaticClass(), beginGroup, 0, TNotifyEvent(),
                                             GetLocalizedResourceString(caption));
    return static_cast<TdxBarSubItem*>(entry->GetItem())->GetItemLinks();
  };
  if (has(dxBarCmdPosition)) {
    TdxBarItemLinks* sub = addSubItem(&dxSBAR_CP_POSITIONMENU, true);
    for (Integer i = 0; i < 3; ++i)
      MakeCheckEntry(AddPopupMenuItem(sub, button, false, CommandTag(dxBarCmdPosition, i), click, kPositionNames[i]),
                     Integer(link->GetPosition()) == i);
  }
  if (has(dxBarCmdViewLevels)) {
    TdxBarItemLinks* sub = addSubItem(&dxSBAR_CP_VIEWLEVELSMENU, false);
    // Values 0 to 3 switch one level on or off, 4 sets all levels, and 5 to 8 leave a single one.
    // Value 6, for example, takes caption 6 - 5 = 1, ivlSmallIconWithText, and the click handler
    // subtracts the same 5.
    for (Integer i = 0; i < 9; ++i) {
      AnsiString caption;
      if (i < 4)
        caption = kViewLevelCaptions[i];
      else if (i == 4)
        caption = GetLocalizedResourceString(&dxSBAR_CP_ALLVIEWLEVELS);
      else
        caption = AnsiString(kViewLevelCaptions[i - 5]) +
                  GetLocalizedResourceString(&dxSBAR_CP_SINGLEVIEWLEVELITEMSUFFIX);
      TdxBarItemLink* entry = AddPopupMenuItem(sub, button, i == 4 || i == 5, CommandTag(dxBarCmdViewLevels, i), click, caption);
      // The levels are set one after another with the submenu open.
      EntryButton(entry)->SetCloseSubMenuOnClick(false);
      if (i < 4) MakeCheckEntry(entry, link->GetViewLevels().Contains(TdxBarItemViewLevel(i)));
    }
  }
  if (has(dxBarCmdButtonGroup)) {
    TdxBarItemLinks* sub = addSubItem(&dxSBAR_CP_BUTTONGROUPMENU, false);
    // Values 0 to 2 set the link's own place in a group and carry check marks. Values 3 and 4 are
    // the actions Group and Ungroup on the selected links, so they show no state.
    for (Integer i = 0; i < 5; ++i) {
      const AnsiString caption = i < 3 ? AnsiString(kButtonGroupCaptions[i])
                                       : GetLocalizedResourceString(i == 3 ? &dxSBAR_CP_BUTTONGROUP : &dxSBAR_CP_BUTTONUNGROUP);
      TdxBarItemLink* entry = AddPopupMenuItem(sub, button, i == 3, CommandTag(dxBarCmdButtonGroup, i), click, caption);
      if (i < 3) MakeCheckEntry(entry, Integer(link->GetButtonGroup()) == i);
    }
  }
  if (has(dxBarCmdDistributed))
    MakeCheckEntry(AddPopupMenuItem(links, button, false, CommandTag(dxBarCmdDistributed, 0), click,
                                    GetLocalizedResourceString(&dxSBAR_CP_DISTRIBUTED)),
                   link->GetDistributed());
  if (has(dxBarCmdBeginGroup)) {
    TdxBarItemLink* entry = AddPopupMenuItem(links, button, true, CommandTag(dxBarCmdBeginGroup, 0), click,
                                             GetLocalizedResourceString(&dxSBAR_CP_BEGINAGROUP));
    MakeCheckEntry(entry, link->GetBeginGroup());
    // The first link has nothing before it to be separated from, so the entry is disabled at index
    // 0.
    EntryButton(entry)->SetEnabled(link->GetIndex() > 0);
  }
  // Starts a new group only when the entry before it, which would have started one, is absent.
  if (has(dxBarCmdVisible))
    MakeCheckEntry(AddPopupMenuItem(links, button, !has(dxBarCmdBeginGroup), CommandTag(dxBarCmdVisible, 0), click,
                                    GetLocalizedResourceString(&dxSBAR_CP_VISIBLE)),
                   link->GetVisible());
  if (has(dxBarCmdMostRecentlyUsed))
    MakeCheckEntry(AddPopupMenuItem(links, button, false, CommandTag(dxBarCmdMostRecentlyUsed, 0), click,
                                    GetLocalizedResourceString(&dxSBAR_CP_MOSTRECENTLYUSED)),
                   link->GetMostRecentlyUsed());
}

void TdxBarDesignController::ShowLinkMenu(TCustomdxBarControl* barControl, TdxBarItemLink* link) {
  TdxBarManager* manager = barControl ? barControl->GetOwnerBarManager() : nullptr;
  if (!manager || !link || !link->GetItem()) return;
  HideMenus();
  ClearInternalItems();
  // Window and link are recorded before the menu is built, since the editors, the command set and
  // later the clicks find them through GetCustomizingLink. HideMenus has cleared the earlier ones.
  FCustomizingBarControl = CreateObjectLink(barControl);
  FCustomizingLink = link;
  auto* menu = new TdxBarCustomizingPopup(manager);
  orv::TObjectLinkGuard menuAlive(menu);
  // The menu belongs to the window it customizes and looks like it.
  menu->SetCustomizedWindow(barControl);
  TdxBarItemLinks* links = menu->GetOwnLinks();
  // The design-time command set depends on this link being the one customized.
  FCustomizingMenu = CreateObjectLink(menu);
  menu->SetDestroyNotification(TNotifyEvent(this, &TdxBarDesignController::CustomizingMenuDestroyed));
  // The entries pass through the manager's list of items unheard: lists of commands (the
  // customization form's) are not refilled for each of them.
  TdxBarComponentList* items = manager->GetItemList();
  links->BeginUpdate();
  items->BeginUpdate();
  try {
    BuildLinkMenu(links, barControl, link);
  } catch (...) {
    // Both updates are closed on this path too, in the reverse order of their opening, before the
    // exception goes on.
    items->CancelUpdate();
    links->EndUpdate();
    throw;
  }
  items->CancelUpdate();
  links->EndUpdate();
  if (links->GetCount() == 0) {
    // The reference is dropped before the menu is freed, so the destroy notification sent by the
    // menu finds nothing to release.
    ReleaseObjectLink(FCustomizingMenu);
    menu->Free();
    return;
  }
  // An edit control active in the window lets go before the menu takes the keyboard.
  if (TdxBarItemControl* selected = barControl->GetSelectedItemControl()) selected->ControlInactivate(true);
  manager->DoShowCustomizingPopup(links);
  if (!menuAlive.Alive()) return;
  POINT cursor{};
  GetCursorPos(&cursor);
  menu->SetBounds(cursor.X, cursor.Y, menu->GetWidth(), menu->GetHeight());
  menu->PopupSubMenuControl();
}

void TdxBarDesignController::CustomizingMenuDestroyed(TObject* sender) {
  // A late notification from an earlier menu does not match the present one and leaves its
  // reference alone.
  if (FCustomizingMenu && FCustomizingMenu->Ref == sender) ReleaseObjectLinkField(FCustomizingMenu);
}

void TdxBarDesignController::LinkCommandClick(TObject* sender) {
  // Looked up anew at each click. If the link has left its window since the menu opened, the
  // command is dropped.
  TdxBarItemLink* link = GetCustomizingLink();
  if (!link) return;
  const NativeInt tag = static_cast<TdxBarItem*>(sender)->GetTag();
  const Integer command = Integer((tag >> 16) & 0xFF);
  const Integer value = Integer(tag & 0xFF);
  // Stays true for settings that ApplyCommandToSelection carries over to the other selected links.
  // The delete commands return before that step.
  Boolean toSelection = true;
  switch (command) {
    case dxBarCmdReset: link->SetUserDefine(TdxBarUserDefines()); break;
    // No focus is required for a command from the menu. Passing false keeps the items and may ask
    // about complex objects; passing true, as the next command does, deletes the items as well and
    // does not ask.
    case dxBarCmdDelete: DeleteSelectedObjects(false, false); return;
    case dxBarCmdDeleteItem: DeleteSelectedObjects(true, false); return;
    case dxBarCmdDeleteLink:
      // Cleared before the link is freed, so nothing that runs during the deletion can reach it
      // through this field.
      FCustomizingLink = nullptr;
      link->Free();
      return;
    case dxBarCmdPaintStyle: link->SetUserPaintStyle(TdxBarPaintStyle(value)); break;
    case dxBarCmdPosition: link->SetPosition(TdxBarItemPosition(value)); break;
    case dxBarCmdViewLevels: {
      TdxBarItemViewLevels levels = link->GetViewLevels();
      if (value < 4) {
        const auto level = TdxBarItemViewLevel(value);
        if (levels.Contains(level))
          levels -= TdxBarItemViewLevels{level};
        else
          levels += TdxBarItemViewLevels{level};
      } else if (value == 4) {
        levels = TdxBarItemViewLevels{ivlLargeIconWithText, ivlSmallIconWithText, ivlSmallIcon, ivlControlOnly};
      } else if (value <= 8) {
        levels = TdxBarItemViewLevels{TdxBarItemViewLevel(value - 5)};
      }
      link->SetViewLevels(levels);
      // The submenu stays open after this click, so its check marks have to be brought up to date
      // by hand.
      RefreshViewLevelEntries(link);
      break;
    }
    case dxBarCmdButtonGroup:
      if (value < 3) {
        link->SetButtonGroup(TdxBarButtonGroupPosition(value));
        break;
      }
      toSelection = false;
      // Group: the selected links of the menu's links become one group; Ungroup: none.
      if (TdxBarItemLinks* owner = link->GetOwnerLinks()) {
        Boolean first = true;
        for (Integer i = 0; i < owner->GetCount(); ++i) {
          TdxBarItemLink* each = owner->GetItem(i);
          if (!each->IsInSelection()) continue;
          // With three links selected, Group gives them bgpStart, bgpMember and bgpMember in the
          // order of the links, and Ungroup gives all three bgpNone. Links that are not selected
          // are passed over without ending the group.
          each->SetButtonGroup(value == 4 ? bgpNone : first ? bgpStart : bgpMember);
          first = false;
        }
      }
      break;
    case dxBarCmdDistributed: link->SetDistributed(!link->GetDistributed()); break;
    case dxBarCmdBeginGroup: link->SetBeginGroup(!link->GetBeginGroup()); break;
    case dxBarCmdVisible: link->SetVisible(!link->GetVisible()); break;
    case dxBarCmdMostRecentlyUsed: link->SetMostRecentlyUsed(!link->GetMostRecentlyUsed()); break;
    default: return;
  }
  // The selected links take the same setting.
  if (toSelection) ApplyCommandToSelection(command);
}

void TdxBarDesignController::NameChange(TObject* sender) {
  TdxBarItemLink* link = GetCustomizingLink();
  if (!link) return;
  const AnsiString text = static_cast<TdxBarEdit*>(sender)->GetText();
  if (text.empty()) {
    // The name stays as it was.
    if (TdxBarSubMenuControl* menu = GetCustomizingMenu()) menu->HideControl();
    ShowApplicationMessageBox(GetLocalizedResourceString(&dxSBAR_COMMANDNAMECANNOTBEBLANK), MB_ICONERROR);
    return;
  }
  TdxBarManager* manager = link->GetBarManager();
  if (manager && manager->IsDesigning()) {
    // While designing, the caption belongs to the item, so other links that take their caption
    // from the item follow it. The selected objects then get the same command and the designer is
    // told.
    if (link->GetItem()) link->GetItem()->SetCaption(text);
    ApplyCommandToSelection(dxBarCmdName);
    manager->DesignerModified();
    return;
  }
  // At run time only the link's own caption changes, never its item's.
  link->SetUserCaption(text);
}

void TdxBarDesignController::RefreshViewLevelEntries(TdxBarItemLink* link) {
  // Finds the four check entries among all the internal ones by their click handler and Tag. The
  // handler has to be compared too, because the Tag of another kind of entry may be an address or
  // a class whose bits happen to match. Values from 4 up have no check mark.
  for (Integer i = 0; i < FInternalItems->GetCount(); ++i) {
    auto* entry = dynamic_cast<TdxBarButton*>(FInternalItems->Get(i));
    const NativeInt tag = entry ? entry->GetTag() : 0;
    if (!entry || entry->GetOnClick() != TNotifyEvent(this, &TdxBarDesignController::LinkCommandClick) ||
        ((tag >> 16) & 0xFF) != dxBarCmdViewLevels || (tag & 0xFF) >= 4)
      continue;
    entry->SetDown(link->GetViewLevels().Contains(TdxBarItemViewLevel(tag & 0xFF)));
  }
}

// ---- Design-time editing ----------------------------------------------------------------------

TCustomdxBarControl* TdxBarDesignController::GetCustomizingBarControl() const {
  return FCustomizingBarControl ? static_cast<TCustomdxBarControl*>(FCustomizingBarControl->Ref) : nullptr;
}

// Creates an item of the given class and links it directly after the customized link. Returns null
// without a living window, a manager, or a class derived from TdxBarItem. If the customized link
// has gone, the new one stays where AddItem put it.
TdxBarItemLink* TdxBarDesignController::CreateItemAtCustomizingLink(TClass itemClass) {
  TCustomdxBarControl* window = GetCustomizingBarControl();
  TdxBarItemLinks* links = window ? window->GetItemLinks() : nullptr;
  TdxBarManager* manager = links ? links->GetBarManager() : nullptr;
  if (!manager || !itemClass || !itemClass->InheritsFrom(TdxBarItem::StaticClass())) return nullptr;
  TdxBarItemLink* customizing = GetCustomizingLink();
  TdxBarItemLink* link = nullptr;
  links->BeginUpdate();
  try {
    TdxBarItem* item = orv::ClassOf<TdxBarItem>(itemClass).Create(manager->GetOwner());
    if (item->GetBarManager() != manager) item->SetParentComponent(manager);
    // IndexOf gives -1 when there is no category with the default name, and the first category, 0,
    // is used then.
    const Integer category = manager->GetCategories()->IndexOf(LoadResString(&dxSBAR_DEFAULTCATEGORYNAME));
    item->SetCategory(category < 0 ? 0 : category);
    item->SetName(manager->GetUniqueItemName(itemClass));
    item->SetCaption(item->GetDefaultCaption());
    link = links->AddItem(item);
    const Integer after = customizing && link ? links->IndexOfLink(customizing) : -1;
    // With five links and the customized one at index 2, a new link added at index 5 moves to 3.
    // The links after it each move up by one.
    if (after >= 0) links->Move(link->GetIndex(), after + 1);
  } catch (...) {
    links->EndUpdate();
    throw;
  }
  links->EndUpdate();
  return link;
}

void TdxBarDesignController::EditorClick(TObject* sender) {
  auto* entry = dynamic_cast<TdxBarItem*>(sender);
  const auto editorClass = entry ? reinterpret_cast<TClass>(entry->GetTag()) : nullptr;
  // The Tag must hold a class derived from TdxBarControlEditor. Entries that use this handler get
  // theirs from AddMenuItem or AddItemClassEntries.
  if (!editorClass || !editorClass->InheritsFrom(TdxBarControlEditor::StaticClass())) return;
  // The caption is copied before the item is created, since both GetItemClass and InitNewLink need
  // it and the entry might not last that long.
  const AnsiString caption = entry->GetCaption();
  std::unique_ptr<TdxBarControlEditor, orv::FreeDeleter> editor(orv::ClassOf<TdxBarControlEditor>(editorClass).Create());
  TdxBarItemLink* link = CreateItemAtCustomizingLink(editor->GetItemClass(caption));
  if (!link) return;
  editor->InitNewLink(link, caption);
  // As a right press on the new link: its control becomes the window's selected one and the
  // link the selection (kept only when it already was, as part of a simple selection).
  TdxBarManager* manager = link->GetBarManager();
  TdxBarItemLinks* links = link->GetOwnerLinks();
  TCustomdxBarControl* window = links ? links->GetBarControl() : nullptr;
  orv::TObjectLinkGuard linkAlive(link);
  if (window && link->GetControl()) window->SetSelectedItemControl(link->GetControl());
  // Changing the selected control can run code that frees the new link, so it is tested before it
  // is selected.
  if (!linkAlive.Alive()) return;
  SelectSelectableItem(link, link->IsInSelection() && !HasComplexSelection(manager) ? 0 : 2);
}

// Raises the menu together with the windows it came from, or lowers them again, without moving,
// resizing or activating any of them. Does nothing until the menu has a handle.
void TdxBarDesignController::SetMenuTopMost(Boolean on) {
  TdxBarSubMenuControl* menu = GetCustomizingMenu();
  if (!menu || !menu->HandleAllocated()) return;
  // The customized window and its parent bar windows, innermost first.
  std::vector<HWND> chain;
  TdxBarItemLink* link = GetCustomizingLink();
  if (link && link->GetControl())
    for (TCustomdxBarControl* window = GetCustomizingBarControl(); window; window = window->GetParentBarControl())
      if (window->HandleAllocated()) chain.push_back(window->GetHandle());
  const UINT flags = SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE;
  if (on) {
    SetWindowPos(menu->GetHandle(), HWND_TOPMOST, 0, 0, 0, 0, flags);
    HWND previous = menu->GetHandle();
    // Each window is inserted directly behind the one before it. With a customized window A inside
    // a parent B, the order from the top becomes menu, A, B.
    for (HWND window : chain) {
      SetWindowPos(window, previous, 0, 0, 0, 0, flags);
      previous = window;
    }
  } else {
    // Each window lowered this way lands above the other ordinary windows, so the outermost goes
    // first and the menu last. Lowering B, then A, then the menu keeps the order menu, A, B.
    for (auto window = chain.rbegin(); window != chain.rend(); ++window)
      SetWindowPos(*window, HWND_NOTOPMOST, 0, 0, 0, 0, flags);
    SetWindowPos(menu->GetHandle(), HWND_NOTOPMOST, 0, 0, 0, 0, flags);
  }
}
