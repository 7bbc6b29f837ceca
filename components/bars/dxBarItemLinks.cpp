// The dxBar unit, continued: item links, the link collections and their item options.

#include "components/bars/dxBar.h"

#include <algorithm>

#include "components/bars/dxBarDesignController.h"
#include "components/bars/dxBarEdit.h"
#include "components/bars/dxBarMDISystemMenu.h"
#include "components/bars/dxBarQuickCust.h"
#include "components/foundation/cxGeometry.h"
#include "platform/forms/Filer.h"
#include "platform/runtime/Math.h"
#include "platform/windowing/User.h"

// ==== Item links ============================================================================

TdxBarItemLink::TdxBarItemLink(TCollection* collection) : TCollectionItem(collection) {
  FUserGlyph = new TBitmap;
  FUserGlyph->SetOnChange(TNotifyEvent(this, &TdxBarItemLink::UserGlyphChanged));
  TdxBarItemLinks* links = GetOwnerLinks();
  TdxBarManager* manager = links ? links->GetBarManager() : nullptr;
  if (manager) FUseCount = manager->GetRecentUseThreshold();
  if (links) links->FRecent.push_back(this);
  if (manager && !manager->IsLoading() && manager->GetOnItemLinkAdd()) {
    // The handler may free the new link (DeferFree): it is not freed before it is made.
    orv::TObjectLinkGuard self(this);
    FAnnouncing = true;
    try {
      manager->GetOnItemLinkAdd()(manager, this);
    } catch (...) {
      if (self.Alive()) FAnnouncing = false;
      throw;
    }
    if (self.Alive()) FAnnouncing = false;
  }
}

TdxBarItemLink::~TdxBarItemLink() {
  orv::Free(FUserGlyph);
  ReleaseObjectLink(FSourceItemLink);
}

TdxBarItemLink* TdxBarItemLink::GetSourceLink() {
  auto* source = FSourceItemLink ? static_cast<TdxBarItemLink*>(FSourceItemLink->Ref) : nullptr;
  return source ? source : this;
}

void TdxBarItemLink::SetSourceItemLink(TdxBarItemLink* value) {
  ReleaseObjectLink(FSourceItemLink);
  FSourceItemLink = value && value != this ? CreateObjectLink(value) : nullptr;
}

void TdxBarItemLink::SetData(NativeInt value) {
  FData = value;
  if (auto* entries = dynamic_cast<TdxBarQuickCustItem*>(FItem)) entries->TakeUpTarget(this);
}

void TdxBarItemLink::BeforeDestruction() {
  FDestroying = true;
  // The manager hears of the deletion first, while the link is whole and still shown. The
  // program's handler may free the link's item (a button freed with its last link), these links
  // or the window showing them: the link then goes on without them.
  TCustomdxBarControl* shownIn = GetBarControl();
  TellDeletion(shownIn);
  // Whoever holds the link through an object link (a saved selection, a step after a call into
  // handlers) sees it gone; an open "Add or Remove Buttons" menu repaints its entry as dead.
  InvalidateObjectLinks(this);
  TdxBarQuickCustItem::TargetLinkFreed(this);
  if (TdxBarDesignController* controller = GetBarDesignController()) controller->ForgetSelectable(this);
  TdxBarItemLinks* links = GetOwnerLinks();
  if (TCustomdxBarControl* barControl = links ? GetBarControl() : shownIn) {
    if (barControl->GetSelectedLink() == this) barControl->ClearSelectedLink();
    barControl->ForgetTrackedLink(this);
  }
  DestroyControl();
  if (FItem) {
    FItem->RemoveLink(this);
    FItem = nullptr;
  }
  if (links) {
    std::erase(links->FRecent, this);
    std::erase(links->FAvailable, this);
    std::erase(links->FCanVisible, this);
    std::erase(links->FVisibleList, this);
  }
  inherited::BeforeDestruction();
}

void TdxBarItemLink::TellDeletion(TCustomdxBarControl*& shownIn) {
  TdxBarItemLinks* links = GetOwnerLinks();
  TdxBarManager* manager = links ? links->GetBarManager() : nullptr;
  if (FDeletionTold || !manager || manager->InDestruction() || !manager->GetOnItemLinkDelete()) return;
  FDeletionTold = true;
  orv::TObjectLinkGuard itemAlive(FItem);
  orv::TObjectLinkGuard windowAlive(shownIn);
  orv::TObjectLinkGuard managerAlive(manager), linksAlive(links);
  manager->GetOnItemLinkDelete()(manager, this);
  if (!itemAlive.Alive()) FItem = nullptr;
  if (!windowAlive.Alive()) shownIn = nullptr;
  // The handler may free the manager while links that name it live on (a menu's own entries,
  // cleared one by one): the links that go after this one tell no freed manager.
  if (!managerAlive.Alive() && linksAlive.Alive() && links->GetBarManager() == manager) links->SetBarManager(nullptr);
}

bool TdxBarItemLink::DeferFree() {
  if (FDestroying) {
    // It leaves its collection now, so that a collection freeing its links moves on.
    SetCollection(nullptr);
    return true;
  }
  if (FAnnouncing) {
    // Freed by the handler told of its addition: the program hears of the deletion now, while
    // the link stands in its links; TCollection::Add frees it once its constructor is done.
    FDestroying = true;
    TCustomdxBarControl* shownIn = GetBarControl();
    TellDeletion(shownIn);
    FDestroying = false;
  }
  return inherited::DeferFree();
}

TdxBarItemLinks* TdxBarItemLink::GetOwnerLinks() const { return static_cast<TdxBarItemLinks*>(GetCollection()); }

TdxBarManager* TdxBarItemLink::GetBarManager() const {
  TdxBarItemLinks* links = GetOwnerLinks();
  return links ? links->GetBarManager() : nullptr;
}

// ---- The link as a selectable object

void TdxBarItemLink::DeleteSelectable(TObject*& selection, Boolean withItems) {
  selection = nullptr;
  Free();
}

TObject* TdxBarItemLink::GetLinksOwnerObject() const {
  TCustomdxBarControl* control = GetBarControl();
  TdxBarItemLinks* links = control ? control->GetItemLinks() : nullptr;
  return links ? links->GetOwner() : nullptr;
}

TdxBarItemLink* TdxBarItemLink::GetNextLink() {
  // The next of the links shown whole, whether or not a long menu has scrolled it into view.
  TdxBarItemLinks* links = GetOwnerLinks();
  TdxBarItemLink* next = links ? links->GetNextSelectableLink(this, true) : nullptr;
  return next == this ? nullptr : next;
}

void TdxBarItemLink::AddOwnerObjects(TdxObjectList* list) {
  list->AddUnique(GetLinksOwnerObject());
  list->AddUnique(FItem);
}

TObject* TdxBarItemLink::GetSelectableParent() { return GetLinksOwnerObject(); }

Integer TdxBarItemLink::GetSelectionState() {
  TdxBarManager* manager = GetBarManager();
  return manager ? manager->GetSelectionState(this) : 0;
}

Word TdxBarItemLink::GetCommands() { return FItem ? Word(FItem->GetCustomizationCommands()) : Word(0); }

void TdxBarItemLink::InvalidateSelection() {
  if (FControl && FControl->GetParent()) FControl->GetParent()->RepaintItemControl(FControl);
}

Boolean TdxBarItemLink::IsInSelection() {
  TdxBarManager* manager = GetBarManager();
  return manager && (manager->IsSelectedObject(this) || (FItem && manager->IsSelectedObject(FItem)));
}

void TdxBarItemLink::SelectObject(Integer operation) {
  TdxBarManager* manager = GetBarManager();
  if (!manager) return;
  // A link is selected through its item; taken out, both go.
  if (operation == 1) manager->ChangeSelection(this, 1);
  if (FItem) manager->ChangeSelection(FItem, operation);
}

Boolean TdxBarItemLink::SelectParent() {
  TdxBarManager* manager = GetBarManager();
  if (manager) manager->StoreSelectedItem(nullptr);
  if (TCustomdxBarControl* control = GetBarControl()) control->SetSelectedItemControl(nullptr);
  if (TdxBarDesignController* controller = GetBarDesignController())
    controller->SelectPersistent(GetLinksOwnerObject(), 2);
  return true;
}

void TdxBarItemLink::SelectionChanged() {
  if (FItem) FItem->SelectionChanged();
}

void TdxBarItemLink::ApplyCustomizingLinkProperty(Integer command) {
  TdxBarDesignController* controller = GetBarDesignController();
  TdxBarItemLink* source = controller ? controller->GetCustomizingLink() : nullptr;
  if (!source || source == this) return;
  switch (command) {
    case 0: SetUserDefine(TdxBarUserDefines()); break;
    case 4: if (FItem) FItem->SetCaption(source->GetCaption()); break;
    case 5: SetUserPaintStyle(source->GetUserPaintStyle()); break;
    case 6: SetPosition(source->GetPosition()); break;
    case 7: SetViewLevels(source->GetViewLevels()); break;
    case 8: SetButtonGroup(source->GetButtonGroup()); break;
    case 9: SetDistributed(source->GetDistributed()); break;
    case 10: SetBeginGroup(source->GetBeginGroup()); break;
    case 11: SetVisible(source->GetVisible()); break;
    case 12: SetMostRecentlyUsed(source->GetMostRecentlyUsed()); break;
    default: break;
  }
}

TdxBarItem* TdxBarItemLink::GetItem() const {
  if (!FLoadedItemName.empty()) {
    TdxBarItemLinks* links = GetOwnerLinks();
    TComponent* owner = links ? links->GetOwnerComponent() : nullptr;
    if (owner && IsAncestorBeingLoaded(owner))
      if (TdxBarManager* manager = GetBarManager()) return manager->GetItemByName(FLoadedItemName);
  }
  return FItem;
}

void TdxBarItemLink::SetItem(TdxBarItem* value) {
  if (FItem == value) return;
  TdxBarItemLinks* links = GetOwnerLinks();
  // The program's OnItemLinkChange may free these links (with their bar or menu, or the manager),
  // and so this link: the update is closed only on links that live on.
  orv::TObjectLinkGuard linksAlive(links);
  if (links) links->BeginUpdate();
  try {
    if (FItem) {
      FItem->RemoveLink(this);
      FItem = nullptr;
    }
    if (value) {
      AnsiString errorText;
      if (links && !links->CanContainItem(value, errorText)) throw EdxException(errorText);
      FItem = value;
      value->AddLink(this);
      // A check entry whose Data was set before its item stands for the toolbar link it names.
      if (auto* entries = dynamic_cast<TdxBarQuickCustItem*>(value)) entries->TakeUpTarget(this);
      if (links) {
        links->RefreshLists();
        TComponent* owner = links->GetOwnerComponent();
        if (owner && !owner->GetComponentState().Contains(csLoading)) ResetUseCount();
        if (links->GetUpdateCount() == 1)
          if (TdxBarManager* manager = links->GetBarManager()) manager->DoItemLinkChange(this);
      }
    }
  } catch (...) {
    if (linksAlive.Alive()) links->EndUpdate();
    throw;
  }
  if (links) {
    if (!linksAlive.Alive()) return;
    links->EndUpdate();
  }
  if (!value) Free();
}

void TdxBarItemLink::ResolveLoadedItemName(TdxBarManager* manager) {
  if (FLoadedItemName.empty()) return;
  const AnsiString name = FLoadedItemName;
  FLoadedItemName.clear();
  if (!manager) return;
  if (TdxBarItem* item = manager->GetItemByName(name)) {
    try {
      SetItem(item);
    } catch (EdxException&) {
      // A description that links an item where it cannot stand leaves the link empty.
    }
  }
}

void TdxBarItemLink::DefineProperties(TFiler* filer) {
  inherited::DefineProperties(filer);
  filer->DefineProperty("ItemName", TReaderProc(this, &TdxBarItemLink::ReadItemName),
                        TWriterProc(this, &TdxBarItemLink::WriteItemName), FItem != nullptr);
}

void TdxBarItemLink::ReadItemName(TReader* reader) { FLoadedItemName = reader->ReadString(); }

void TdxBarItemLink::WriteItemName(TWriter* writer) { writer->WriteString(FItem ? FItem->GetName() : AnsiString()); }

void TdxBarItemLink::LinkChanged(Boolean structural) { Changed(structural); }

void TdxBarItemLink::GlyphChanged() {
  if (FControl) FControl->GlyphChanged();
}

Boolean TdxBarItemLink::GetBeginGroup() const {
  const Integer v = GetVisibleIndex();
  TdxBarItemLinks* links = GetOwnerLinks();
  if (FBeginGroup && v != 0) {
    if (v == -1) return true;
    return !dynamic_cast<TdxBarSeparator*>(links->GetVisibleItem(v - 1)->GetItem());
  }
  // A group start of hidden links moves on to the next shown link, but not to a control that
  // stands centred or at the right end of a bar that aligns its controls.
  const Boolean alignedApart = FControl && (FControl->GetAlign() == iaCenter || FControl->GetAlign() == iaRight) &&
                               FControl->GetParent() && (FControl->GetParent()->GetBehaviorFlags() & 0x10);
  if (v > 0 && !alignedApart) {
    const Integer from = links->GetVisibleItem(v - 1)->GetIndex();
    for (Integer i = from + 1; i < GetIndex(); ++i)
      if (links->GetItem(i)->FBeginGroup) return true;
  }
  return false;
}

void TdxBarItemLink::SetBeginGroup(Boolean value) {
  if (FBeginGroup == value) return;
  FBeginGroup = value;
  if (FControl) FControl->BeginGroupChanged();
  LinkChanged(false);
}

void TdxBarItemLink::PassBeginGroupOn() {
  TdxBarItemLinks* links = GetOwnerLinks();
  const Integer index = GetCanVisibleIndex();
  if (!FItem || !links || index < 0 || index >= links->GetCanVisibleItemCount() - 1) return;
  TdxBarItemLink* next = links->GetCanVisibleItem(index + 1);
  if (index > 0) {
    if (GetBeginGroup() && !next->GetBeginGroup()) next->SetBeginGroup(true);
  } else if (next->GetBeginGroup()) {
    next->SetBeginGroup(false);
  } else if (GetBeginGroup()) {
    next->SetBeginGroup(true);
  }
}

void TdxBarItemLink::SetButtonGroup(TdxBarButtonGroupPosition value) {
  if (FButtonGroup == value) return;
  FButtonGroup = value;
  LinkChanged(true);
}

void TdxBarItemLink::SetDistributed(Boolean value) {
  FDistributedSetByUser = true;
  if (FDistributed == value) return;
  FDistributed = value;
  LinkChanged(true);
}

void TdxBarItemLink::SetDistributedByLayout(Boolean value) {
  FDistributedSetByUser = false;
  if (FDistributed == value) return;
  FDistributed = value;
  if (TdxBarManager* manager = GetBarManager()) manager->DesignerModified();
}

void TdxBarItemLink::SetMostRecentlyUsed(Boolean value) {
  if (FMostRecentlyUsed == value) return;
  FMostRecentlyUsed = value;
  ResetUseCount();
  LinkChanged(false);
}

void TdxBarItemLink::SetPosition(TdxBarItemPosition value) {
  if (FPosition == value) return;
  FPosition = value;
  LinkChanged(true);
}

Integer GetMostCompactViewLevel(TdxBarItemViewLevels levels) {
  for (Integer level = ivlControlOnly; level >= ivlLargeIconWithText; --level)
    if (levels.Contains(TdxBarItemViewLevel(level))) return level;
  return 255;
}

void TdxBarItemLink::SetViewLevels(TdxBarItemViewLevels value) {
  if (FViewLevels == value) return;
  FViewLevels = value;
  LinkChanged(true);
}

void TdxBarItemLink::UserValueChanged(TdxBarUserDefine flag) {
  if (!FUserDefine.Contains(flag)) {
    TdxBarUserDefines defines = FUserDefine;
    defines.Include(flag);
    SetUserDefine(defines);
    return;
  }
  if (FControl) switch (flag) {
      case udCaption: FControl->CaptionChanged(); break;
      case udGlyph: break;  // the glyph's own change notice told the control
      case udPaintStyle: FControl->PaintStyleChanged(); break;
      case udWidth: FControl->WidthChanged(); break;
    }
  LinkChanged(false);
}

void TdxBarItemLink::SetUserCaption(const AnsiString& value) {
  if (FUserDefine.Contains(udCaption) && value == FUserCaption) return;
  FUserCaption = value;
  UserValueChanged(udCaption);
}

void TdxBarItemLink::SetUserGlyph(TBitmap* value) {
  if (value != FUserGlyph) FUserGlyph->Assign(value);
  UserValueChanged(udGlyph);
}

void TdxBarItemLink::SetUserPaintStyle(TdxBarPaintStyle value) {
  if (value == GetPaintStyle()) return;
  FUserPaintStyle = value;
  UserValueChanged(udPaintStyle);
}

void TdxBarItemLink::SetUserWidth(Integer value) {
  if (value == GetWidth()) return;
  FUserWidth = value;
  UserValueChanged(udWidth);
}

void TdxBarItemLink::SetUserDefine(TdxBarUserDefines value) {
  if (FUserDefine == value) return;
  for (TdxBarUserDefine flag : {udCaption, udGlyph, udPaintStyle, udWidth}) {
    if (FUserDefine.Contains(flag) && !value.Contains(flag)) {
      FUserDefine.Exclude(flag);
      switch (flag) {
        case udCaption: FUserCaption.clear(); break;
        case udGlyph: {
          const TNotifyEvent handler = FUserGlyph->GetOnChange();
          FUserGlyph->SetOnChange(TNotifyEvent());
          auto* empty = new TBitmap;
          FUserGlyph->Assign(empty);
          orv::Free(empty);
          FUserGlyph->SetOnChange(handler);
          break;
        }
        case udPaintStyle: FUserPaintStyle = psStandard; break;
        case udWidth: FUserWidth = 0; break;
      }
    } else if (!FUserDefine.Contains(flag) && value.Contains(flag)) {
      FUserDefine.Include(flag);
    } else {
      continue;
    }
    // The shown control follows the value now in effect.
    if (!FControl) continue;
    switch (flag) {
      case udCaption: FControl->CaptionChanged(); break;
      case udGlyph: FControl->GlyphChanged(); break;
      case udPaintStyle: FControl->PaintStyleChanged(); break;
      case udWidth: FControl->WidthChanged(); break;
    }
  }
  LinkChanged(false);
}

void TdxBarItemLink::SetVisible(Boolean value) {
  TdxBarItemLinks* links = GetOwnerLinks();
  TdxBarManager* manager = GetBarManager();
  if ((manager && manager->IsLoading()) || (links && links->IsAssigning())) {
    FLoadedVisible = value;
    return;
  }
  if (FVisible == value) return;
  FVisible = value;
  if (!(manager && manager->IsDesigning())) RecalcVisible();
  LinkChanged(false);
}

void TdxBarItemLink::ApplyLoadedVisible() {
  if (FVisible == FLoadedVisible) return;
  FVisible = FLoadedVisible;
  RecalcVisible();
}

AnsiString TdxBarItemLink::GetCaption() const {
  TdxBarItem* item = GetItem();
  return FUserDefine.Contains(udCaption) || !item ? FUserCaption : item->GetCaption();
}

TBitmap* TdxBarItemLink::GetGlyph() const {
  TdxBarItem* item = GetItem();
  return FUserDefine.Contains(udGlyph) || !item ? FUserGlyph : item->GetGlyph();
}

TdxBarPaintStyle TdxBarItemLink::GetPaintStyle() const {
  TdxBarItem* item = GetItem();
  return FUserDefine.Contains(udPaintStyle) || !item ? FUserPaintStyle : item->GetPaintStyle();
}

Integer TdxBarItemLink::GetWidth() const {
  if (FUserDefine.Contains(udWidth)) return FUserWidth;
  // An edit's link shows the edit's own width until it is given one of its own.
  if (auto* edit = dynamic_cast<TdxCustomBarEdit*>(GetItem())) return edit->GetWidth();
  return 0;
}

Boolean TdxBarItemLink::CanBeShown() const {
  TdxBarItem* item = GetItem();
  return item && item->GetRealVisible() && FVisible;
}

Integer TdxBarItemLink::GetVisibleIndex() const {
  TdxBarItemLinks* links = GetOwnerLinks();
  if (!links) return -1;
  auto& list = links->FVisibleList;
  auto it = std::find(list.begin(), list.end(), this);
  return it == list.end() ? -1 : Integer(it - list.begin());
}

Integer TdxBarItemLink::GetCanVisibleIndex() const {
  TdxBarItemLinks* links = GetOwnerLinks();
  if (!links) return -1;
  auto& list = links->FCanVisible;
  auto it = std::find(list.begin(), list.end(), this);
  return it == list.end() ? -1 : Integer(it - list.begin());
}

Boolean TdxBarItemLink::IsAccelerator(Word key, TShiftState shift) const {
  if (shift.Contains(ssCtrl)) return false;
  AnsiString caption = GetCaption();
  const Integer position = GetAcceleratorPosition(caption, false);
  if (position <= 0) return false;
  const char c = caption[size_t(position - 1)];
  if (c >= '0' && c <= '9') return key == Word(Byte(c)) && shift.Empty();
  return key == Word(VkKeyScan(c) & 0xFF);
}

Integer TdxBarItemLink::GetRecentIndex() const {
  TdxBarItemLinks* links = GetOwnerLinks();
  return links ? links->RecentIndexOf(this) : FDetachedRecentIndex;
}

void TdxBarItemLink::SetRecentIndex(Integer index) {
  TdxBarItemLinks* links = GetOwnerLinks();
  if (!links) {
    FDetachedRecentIndex = index;
    return;
  }
  auto& recent = links->FRecent;
  if (recent.empty()) return;
  index = std::clamp(index, 0, Integer(recent.size()) - 1);
  const Integer current = links->RecentIndexOf(this);
  if (current < 0 || current == index) return;
  recent.erase(recent.begin() + current);
  recent.insert(recent.begin() + index, this);
  links->RefreshLists();
}

void TdxBarItemLink::MarkUsed(Boolean count) {
  if (!CanBeShown()) return;
  TdxBarItemLinks* links = GetOwnerLinks();
  const Integer shownAt = GetVisibleIndex();
  if (!links || links->UsesRecentItems()) {
    SetRecentIndex(0);
    if (count) ++FUseCount;
  }
  if (!links || GetCanVisibleIndex() < 0) return;
  // A link the use brings back among the shown ones repaints its bar.
  if (shownAt < 0)
    if (TCustomdxBarControl* barControl = GetBarControl()) barControl->PostRepaint();
  // A command used deep in a menu uses every menu on the way to it: the link of the item that
  // opened these links (a sub item, or the drop-down button of a popup menu) counts too.
  TdxBarItem* opener = nullptr;
  TComponent* owner = links->GetOwnerComponent();
  if (auto* subItem = dynamic_cast<TCustomdxBarSubItem*>(owner))
    opener = subItem;
  else if (auto* popup = dynamic_cast<TdxBarPopupMenu*>(owner); popup && popup->GetDropDownControl())
    opener = popup->GetDropDownControl()->GetItem();
  // An entry a list generated in its own menu stands for the link that opened the menu, which
  // its click counts already.
  TdxBarItemLink* openerLink = opener ? opener->GetActiveLink() : nullptr;
  if (openerLink && openerLink->GetSourceLink() != GetSourceLink()) openerLink->GetSourceLink()->MarkUsed(count);
}

void TdxBarItemLink::SendToBottom() {
  TdxBarItemLinks* links = GetOwnerLinks();
  const Boolean wasShown = GetVisibleIndex() >= 0;
  SetRecentIndex(links ? links->GetCount() - 1 : 0);
  if (wasShown)
    if (TCustomdxBarControl* barControl = GetBarControl()) barControl->PostRepaint();
}

void TdxBarItemLink::ResetUseCount() {
  if (FMostRecentlyUsed) {
    TdxBarManager* manager = GetBarManager();
    FUseCount = manager ? manager->GetRecentUseThreshold() : 0;
    MarkUsed(false);
  } else {
    FUseCount = 0;
    SendToBottom();
  }
}

void TdxBarItemLink::RecreateControl() {
  if (TdxBarManager* manager = GetBarManager(); manager && manager->IsUpdateLocked()) {
    // Made anew when the update ends: a toolbar marked changed makes its controls again then.
    if (auto* toolbar = dynamic_cast<TdxBarControl*>(GetBarControl()); toolbar && toolbar->GetBar())
      toolbar->GetBar()->MarkChanged();
    return;
  }
  DestroyControl();
  CreateControl();
}

TPoint TdxBarItemLink::ScreenToItem(const TPoint& point) const {
  POINT client{point.X, point.Y};
  if (TCustomdxBarControl* window = GetBarControl(); window && window->HandleAllocated())
    ScreenToClient(window->GetHandle(), &client);
  return TPoint{client.X - FItemRect.Left, client.Y - FItemRect.Top};
}

void TdxBarItemLink::SaveRecentIndex() {
  if (GetOwnerLinks()) FDetachedRecentIndex = GetRecentIndex();
}

void TdxBarItemLink::RestoreRecentIndex() {
  if (GetOwnerLinks() && FDetachedRecentIndex >= 0) SetRecentIndex(FDetachedRecentIndex);
}

void TdxBarItemLink::CopyRecentData(TdxBarItemLink* source) {
  if (!source) return;
  FUseCount = source->FUseCount;
  SetRecentIndex(source->GetRecentIndex());
}

void TdxBarItemLink::RecalcVisible() {
  TdxBarItemLinks* links = GetOwnerLinks();
  if (links) links->RefreshLists();
  // The window showing the links takes the entry in or out and lays itself out again.
  if (CanBeShown()) {
    MarkUsed(false);
    if (links && links->GetBarControl()) {
      CreateControl();
      if (FControl) FControl->VisibleChanged();
    }
  } else {
    SendToBottom();
    if (FControl) {
      FControl->VisibleChanged();
      DestroyControl();
    }
  }
}

void TdxBarItemLink::UpdateItemAction() {
  if (FItem && FItem->GetActionLink()) FItem->GetActionLink()->Update();
}

void TdxBarItemLink::Assign(TPersistent* source) {
  auto* link = dynamic_cast<TdxBarItemLink*>(source);
  if (!link) {
    inherited::Assign(source);
    return;
  }
  FData = link->FData;
  FUserCaption = link->FUserCaption;
  if (link->FUserDefine.Contains(udGlyph)) FUserGlyph->Assign(link->FUserGlyph);
  FUserPaintStyle = link->FUserPaintStyle;
  FUserWidth = link->FUserWidth;
  TdxBarItem* item = link->GetItem();
  TdxBarManager* manager = GetBarManager();
  // The links owner being changed as a whole (a reader setting several values at once).
  TComponent* owner = GetOwnerLinks() ? GetOwnerLinks()->GetOwnerComponent() : nullptr;
  const Boolean ownerUpdating =
      owner && owner->GetComponentState().Contains(csUpdating) &&
      (dynamic_cast<TdxBarCustomPopupMenu*>(owner) || dynamic_cast<TCustomdxBarSubItem*>(owner) ||
       dynamic_cast<TdxBar*>(owner));
  // Items made at run time may have no name: an empty name names no item.
  if (item && manager && !item->GetName().empty()) {
    if (IsBarResetting()) {
      // A bar read back from its designed layout links the form's own item of that name, and
      // none when the form has no such item.
      TComponent* form = manager->GetOwner();
      item = form ? dynamic_cast<TdxBarItem*>(form->FindComponent(item->GetName())) : nullptr;
    } else if (manager->IsUpdateLocked() || ownerUpdating) {
      if (TdxBarItem* named = manager->GetItemByName(item->GetName())) item = named;
    }
  }
  // The rest is read first: the program's OnItemLinkChange, told of the new item, may free the
  // source link (with its bar or menu) or this one.
  const auto userDefine = link->FUserDefine;
  const auto beginGroup = link->GetBeginGroup();
  const auto buttonGroup = link->FButtonGroup;
  const auto distributed = link->FDistributed;
  const auto position = link->FPosition;
  const auto viewLevels = link->FViewLevels;
  const auto visible = link->FVisible;
  // Taking no item frees a link that had one; a link that had none stays and takes the rest.
  const Boolean hadItem = FItem != nullptr;
  orv::TObjectLinkGuard self(this);
  SetItem(item);
  if (!self.Alive() || (!item && hadItem)) return;
  FUserDefine = userDefine;
  FBeginGroup = beginGroup;
  FButtonGroup = buttonGroup;
  FDistributed = distributed;
  FPosition = position;
  FViewLevels = viewLevels;
  SetVisible(visible);
  LinkChanged(false);
}

// ---- Link collections

TdxBarItemLinks::TdxBarItemLinks(TdxBarManager* barManager, TPersistent* owner)
    : TOwnedCollection(owner, TdxBarItemLink::StaticClass()),
      FBarManager(barManager),
      FLinksOwner(dynamic_cast<IdxBarLinksOwner*>(owner)) {
  FItemOptions = new TdxBarItemOptions(this);
}

TdxBarItemLinks::~TdxBarItemLinks() {
  // An AddItem whose new link ran the handler that frees these links sees them gone.
  InvalidateObjectLinks(this);
  // A window still showing these links (the open menu of a sub item freed meanwhile) lets go of
  // them and their item controls now; it would otherwise walk freed links when it closes.
  if (FBarControl) FBarControl->SetItemLinks(nullptr);
  BeginUpdate();
  Clear();
  orv::Free(FItemOptions);
}

TdxBarManager* TdxBarItemLinks::GetBarManager() const {
  if (FBarManager) return FBarManager;
  if (auto* bar = dynamic_cast<TdxBar*>(FLinksOwner ? FLinksOwner->GetInstance() : nullptr)) return bar->GetBarManager();
  return nullptr;
}

TComponent* TdxBarItemLinks::GetOwnerComponent() const { return FLinksOwner ? FLinksOwner->GetInstance() : nullptr; }

Boolean TdxBarItemLinks::IsManagerDesigning() const {
  TdxBarManager* manager = GetBarManager();
  return manager && manager->IsDesigning();
}

Boolean TdxBarItemLinks::CanContainItem(TdxBarItem* item, AnsiString& errorText) {
  errorText.clear();
  return !FLinksOwner || FLinksOwner->CanContainItem(item, errorText);
}

Boolean TdxBarItemLinks::CanShowAllLinks() const { return !dynamic_cast<TdxBar*>(GetOwnerComponent()); }

TdxBarItemLink* TdxBarItemLinks::AddItem(TdxBarItem* item) {
  // The new link's OnItemLinkAdd may free the link, the item or these links: no link then.
  orv::TObjectLinkGuard linksAlive(this);
  orv::TObjectLinkGuard itemAlive(item);
  BeginUpdate();
  TdxBarItemLink* link = nullptr;
  try {
    link = Add();
    if (!linksAlive.Alive()) return nullptr;
    // A link made for an item that went goes too (its deletion handler may free these links).
    if (link && item && !itemAlive.Alive()) {
      link->Free();
      link = nullptr;
      if (!linksAlive.Alive()) return nullptr;
    }
    if (link) link->SetItem(item);
  } catch (...) {
    if (link && !link->GetItemRaw()) link->Free();
    if (linksAlive.Alive()) EndUpdate();
    throw;
  }
  if (!linksAlive.Alive()) return nullptr;
  EndUpdate();
  return link;
}

TdxBarItemLink* TdxBarItemLinks::AddNewItem(TClass itemClass, TdxBarManager* manager) {
  if (!manager) manager = GetBarManager();
  TdxBarItemLink* link = Add();
  if (!link) return nullptr;
  orv::TObjectLinkGuard linkAlive(link);
  TdxBarItem* item = nullptr;
  try {
    item = orv::ClassOf<TdxBarItem>(itemClass).Create(manager);
    link->SetItem(item);
  } catch (...) {
    orv::Free(item);
    // A link without item goes with it; one the failure left without item goes here.
    if (linkAlive.Alive()) link->Free();
    throw;
  }
  return link;
}

Boolean TdxBarItemLinks::ContainsControl(TdxBarItemControl* control) const {
  if (!control) return false;
  for (Integer i = 0; i < GetCount(); ++i)
    if (GetItem(i)->GetControl() == control) return true;
  return false;
}

void TdxBarItemLinks::Notify(TCollectionItem* item, TCollectionNotification action) {
  inherited::Notify(item, action);
  auto* link = static_cast<TdxBarItemLink*>(item);
  if (action == cnAdded) {
    if (std::find(FRecent.begin(), FRecent.end(), link) == FRecent.end()) FRecent.push_back(link);
    return;
  }
  std::erase(FRecent, link);
  std::erase(FAvailable, link);
  std::erase(FCanVisible, link);
  std::erase(FVisibleList, link);
}

Integer TdxBarItemLinks::IndexOfLink(TdxBarItemLink* link) const {
  return link && link->GetCollection() == this ? link->GetIndex() : -1;
}

Integer TdxBarItemLinks::IndexOfItemName(const AnsiString& name) const {
  for (Integer i = 0; i < GetCount(); ++i)
    if (TdxBarItem* item = GetItem(i)->GetItem(); item && item->GetName() == name) return i;
  return -1;
}

void TdxBarItemLinks::Move(Integer from, Integer to) {
  BeginUpdate();
  if (from != to && from >= 0 && to >= 0 && from < GetCount() && to < GetCount()) GetItem(from)->SetIndex(to);
  EndUpdate();
}

Integer TdxBarItemLinks::RecentIndexOf(const TdxBarItemLink* link) const {
  auto it = std::find(FRecent.begin(), FRecent.end(), link);
  return it == FRecent.end() ? -1 : Integer(it - FRecent.begin());
}

void TdxBarItemLinks::RefreshLists() {
  ++FListRefreshCount;
  FAvailable.clear();
  FCanVisible.clear();
  FVisibleList.clear();
  const Boolean designing = IsManagerDesigning();
  for (Integer i = 0; i < GetCount(); ++i) {
    TdxBarItemLink* link = GetItem(i);
    TdxBarItem* item = link->GetItem();
    if (!item || !(designing || item->GetRealVisible())) continue;
    FAvailable.push_back(link);
    if (!(designing || link->GetVisible())) continue;
    FCanVisible.push_back(link);
    if (designing || FRecentItemCount == -1) FVisibleList.push_back(link);
  }
  if (!designing && FRecentItemCount > 0) {
    for (TdxBarItemLink* link : FRecent) {
      if (Integer(FVisibleList.size()) >= FRecentItemCount) break;
      if (std::find(FCanVisible.begin(), FCanVisible.end(), link) != FCanVisible.end()) FVisibleList.push_back(link);
    }
    std::stable_sort(FVisibleList.begin(), FVisibleList.end(),
                     [](TdxBarItemLink* a, TdxBarItemLink* b) { return a->GetCanVisibleIndex() < b->GetCanVisibleIndex(); });
  }
  TdxBarManager* manager = GetBarManager();
  if (!(manager && manager->InCustomizingMode()) && GetUpdateCount() == 0) {
    // A separator never stands before another one or at the end.
    const std::vector<TdxBarItemLink*> shown = FVisibleList;
    for (Integer i = Integer(shown.size()) - 1; i >= 0; --i) {
      if (!dynamic_cast<TdxBarSeparator*>(shown[size_t(i)]->GetItem())) continue;
      const Boolean last = i == Integer(shown.size()) - 1;
      if (last || dynamic_cast<TdxBarSeparator*>(shown[size_t(i + 1)]->GetItem())) {
        std::erase(FVisibleList, shown[size_t(i)]);
        std::erase(FCanVisible, shown[size_t(i)]);
      }
    }
  }
}

TdxBarItemLinks* TdxBarItemLinks::GetParentLinks() const {
  TCustomdxBarControl* parent = FBarControl ? FBarControl->GetParentBarControl() : nullptr;
  return parent ? parent->GetItemLinks() : nullptr;
}

Boolean TdxBarItemLinks::UsesRecentItems() const {
  TdxBarManager* manager = GetBarManager();
  TdxBarItemLinks* parent = GetParentLinks();
  return manager && manager->SupportsRecentItems() && FUseRecentItems && (!parent || parent == this || parent->UsesRecentItems());
}

void TdxBarItemLinks::SetRecentItemCount(Integer count) {
  if (!UsesRecentItems()) count = -1;
  FPrevRecentItemCount = FRecentItemCount;
  if (count == FRecentItemCount) return;
  FRecentItemCount = count;
  RefreshLists();
}

void TdxBarItemLinks::RestoreRecentItemCount() {
  FRecentItemCount = FPrevRecentItemCount;
  RefreshLists();
}

Integer TdxBarItemLinks::CalcRecentItemCount() {
  if (!UsesRecentItems() || FCanVisible.empty()) return -1;
  Integer low = FCanVisible.front()->GetUseCount(), high = low;
  for (TdxBarItemLink* link : FCanVisible) {
    low = std::min(low, link->GetUseCount());
    high = std::max(high, link->GetUseCount());
  }
  TdxBarManager* manager = GetBarManager();
  const Integer threshold = low + MulDiv(high - low, 100 - manager->GetMostRecentItemsPercents(), 100);
  Integer result = 0;
  for (Integer position = std::min(Integer(FCanVisible.size()), Integer(FRecent.size())) - 1; position >= 0; --position)
    if (FRecent[size_t(position)]->GetUseCount() >= threshold) {
      result = position + 1;
      break;
    }
  return result == Integer(FCanVisible.size()) ? -1 : result;
}

void TdxBarItemLinks::UpdateActions() {
  for (Integer i = 0; i < GetCount(); ++i) GetItem(i)->UpdateItemAction();
}

Boolean TdxBarItemLinks::IsShortCut(TShortCut shortCut) {
  if (shortCut == 0) return false;
  UpdateActions();
  // The lists may change while items run: the links available now are asked.
  const std::vector<TdxBarItemLink*> available = FAvailable;
  for (TdxBarItemLink* link : available)
    if (TdxBarItem* item = link->GetItem(); item && item->IsShortCut(shortCut)) return true;
  return false;
}

Boolean TdxBarItemLinks::LinkTakesAccelerator(TdxBarItemLink* link, Word key, TShiftState shift) {
  TdxBarItem* item = link ? link->GetItem() : nullptr;
  return item && item->CanUseAccelerator(link) && link->IsAccelerator(key, shift);
}

TdxBarItemLink* TdxBarItemLinks::FindAcceleratorLink(Word key, TShiftState shift, TdxBarItemLink* start) {
  shift -= TShiftState{ssAlt};
  return FindLinkByAccelerator(key, shift, start);
}

TdxBarItemLink* TdxBarControlItemLinks::FindLinkByAccelerator(Word key, TShiftState shift, TdxBarItemLink* start) {
  TCustomdxBarControl* window = GetBarControl();
  if (!window || !window->HandleAllocated() || !IsWindowVisible(window->GetHandle())) return nullptr;
  TdxBarItemLink* first = start ? GetNextSelectableLink(start, false) : GetFirstSelectableLink();
  for (TdxBarItemLink* link = first; link;) {
    if (LinkTakesAccelerator(link, key, shift)) return link;
    link = GetNextSelectableLink(link, false);
    if (link == first) break;
  }
  return nullptr;
}

TdxBarItemLink* TdxBarSubMenuControlItemLinks::FindLinkByAccelerator(Word key, TShiftState shift,
                                                                     TdxBarItemLink* start) {
  // Every link that may show, those cut off as rarely used too.
  const Integer count = GetCanVisibleItemCount();
  if (count == 0) return nullptr;
  // From after the start round to the start itself; without a start the first link is the start,
  // so a menu that has no selection tries its first link last.
  const Integer startIndex = start ? start->GetCanVisibleIndex() : 0;
  const Integer from = startIndex < 0 ? 0 : (startIndex + 1) % count;
  for (Integer n = 0; n < count; ++n) {
    TdxBarItemLink* link = GetCanVisibleItem((from + n) % count);
    if (LinkTakesAccelerator(link, key, shift)) return link;
  }
  return nullptr;
}

Integer TdxBarItemLinks::GetFullyShownCount() const {
  const Integer count = GetVisibleItemCount();
  if (CanShowAllLinks()) return count;
  if (!FBarControl) return 0;
  const TRect client = FBarControl->GetClientRect();
  Integer shown = 0;
  for (; shown < count; ++shown) {
    const TRect r = GetVisibleItem(shown)->GetItemRect();
    if (RectIsEmpty(r) || r.Left < client.Left || r.Top < client.Top || r.Right > client.Right ||
        r.Bottom > client.Bottom)
      break;
  }
  return shown;
}

namespace {

Boolean LinkIsSelectable(TdxBarItemLink* link, Boolean anyLink) {
  if (anyLink) return true;
  TdxBarItemControl* control = link->GetControl();
  return control && control->AcceptsSelection();
}

}  // namespace

TdxBarItemLink* TdxBarItemLinks::GetFirstSelectableLink() const {
  const Integer count = GetFullyShownCount();
  for (Integer i = 0; i < count; ++i)
    if (LinkIsSelectable(GetVisibleItem(i), false)) return GetVisibleItem(i);
  return nullptr;
}

TdxBarItemLink* TdxBarItemLinks::GetLastSelectableLink() const {
  for (Integer i = GetFullyShownCount() - 1; i >= 0; --i)
    if (LinkIsSelectable(GetVisibleItem(i), false)) return GetVisibleItem(i);
  return nullptr;
}

TdxBarItemLink* TdxBarItemLinks::GetNextSelectableLink(TdxBarItemLink* link, Boolean anyLink) const {
  if (!link) return GetFirstSelectableLink();
  const Integer count = GetFullyShownCount();
  const Integer from = link->GetVisibleIndex();
  if (count == 0 || from < 0) return nullptr;
  for (Integer n = 1; n <= count; ++n) {
    TdxBarItemLink* next = GetVisibleItem((from + n) % count);
    if (LinkIsSelectable(next, anyLink)) return next;
  }
  return nullptr;
}

TdxBarItemLink* TdxBarItemLinks::GetPrevSelectableLink(TdxBarItemLink* link, Boolean anyLink) const {
  if (!link) return GetLastSelectableLink();
  const Integer count = GetFullyShownCount();
  const Integer from = link->GetVisibleIndex();
  if (count == 0 || from < 0) return nullptr;
  for (Integer n = 1; n <= count; ++n) {
    TdxBarItemLink* prev = GetVisibleItem(((from - n) % count + count) % count);
    if (LinkIsSelectable(prev, anyLink)) return prev;
  }
  return nullptr;
}

void TdxBarItemLinks::ClearItemRects() {
  for (Integer i = 0; i < GetCount(); ++i) GetItem(i)->FItemRect = TRect{};
}

Integer TdxBarItemLinks::GetDefaultItemOptionValue(TdxBarItemOption option) const {
  switch (option) {
    case ioShowDescriptions: return 0;
    case ioShowShortCuts: return 1;
    default: return Integer(misNormal);
  }
}

Integer TdxBarItemLinks::GetItemOptionValue(TdxBarItemOption option) const {
  TdxBarItemLinks* parent = GetParentLinks();
  if (FItemOptions->IsOptionStored(option) || !parent || parent == this) return FItemOptions->GetValue(option);
  return parent->GetItemOptionValue(option);
}

Boolean TdxBarItemLinks::HasLinksOwner(IdxBarLinksOwner* owner) {
  if (!owner) return false;
  if (owner->GetItemLinks() == this) return true;
  for (Integer i = 0; i < GetCount(); ++i)
    if (TdxBarItemLinks* inner = GetOwnerItemLinks(GetItem(i)->GetItem()); inner && inner != this && inner->HasLinksOwner(owner))
      return true;
  return false;
}

void TdxBarItemLinks::ResolveLoadedItems() {
  TdxBarManager* manager = GetBarManager();
  for (Integer i = 0; i < GetCount(); ++i) GetItem(i)->ResolveLoadedItemName(manager);
  // With their items the links take their recent-use places: those not marked as recently used
  // go to the bottom of the recent list, wherever they were read.
  ApplyLoadedRecentData(true);
}

void TdxBarItemLinks::RemoveItem(TdxBarItem* item) {
  for (Integer i = GetCount() - 1; i >= 0; --i)
    if (GetItem(i)->GetItemRaw() == item) GetItem(i)->Free();
}

void TdxBarItemLinks::Assign(TPersistent* source) {
  // The icon of a maximized child window stays first on the main menu whatever links it is given.
  TSystemMenuSubItem* systemItem = GetCount() > 0 ? dynamic_cast<TSystemMenuSubItem*>(GetItem(0)->GetItem()) : nullptr;
  const auto finish = [this, systemItem] {
    FAssigning = false;
    // While the copy ran each link kept the visibility of the link it copies as a loaded value;
    // it takes it now, so that a link hidden there is hidden here too.
    for (Integer i = 0; i < GetCount(); ++i) GetItem(i)->SetVisible(GetItem(i)->FLoadedVisible);
    RefreshLists();
    if (TdxBarItemLink* systemLink = systemItem ? AddItem(systemItem) : nullptr) systemLink->SetIndex(0);
  };
  orv::TFlagScope scope(FAssigning, true);
  try {
    inherited::Assign(source);
  } catch (...) {
    finish();
    throw;
  }
  finish();
}

void TdxBarItemLinks::Update(TCollectionItem* item) {
  if (!item) RefreshLists();
  TComponent* owner = GetOwnerComponent();
  if (owner && owner->GetComponentState().Contains(csDestroying)) return;
  inherited::Update(item);
  if (FBarControl) FBarControl->Repaint();
  TdxBarManager* manager = GetBarManager();
  if (!FInternal && manager) manager->DesignerModified();
  if (item) {
    if (manager) manager->DoItemLinkChange(static_cast<TdxBarItemLink*>(item));
    return;
  }
  FireNotifyEvent(this, FOnChange);
}

namespace {
// The bar whose links are being merged into another bar: links added by the merge remember it.
TdxBar* gMergingBar = nullptr;
}  // namespace

void TdxBarItemLinks::Merge(TdxBarItemLinks* source) {
  if (!source || source == this) return;
  TdxBar* const savedBar = gMergingBar;
  if (auto* bar = dynamic_cast<TdxBar*>(source->GetOwnerComponent())) gMergingBar = bar;
  // The program's OnMergeItemLink, OnItemLinkAdd and OnItemLinkChange may free the bar or menu
  // owning these links or the source's, the bar being merged (whose sub items' links may outlive
  // it), or the manager and so every bar: the merge stops with any of them gone.
  TdxBar* const mergingBar = gMergingBar;
  orv::TObjectLinkGuard selfAlive(this), sourceAlive(source), mergingBarAlive(mergingBar);
  const auto bothAlive = [&] {
    return selfAlive.Alive() && sourceAlive.Alive() && (!mergingBar || mergingBarAlive.Alive());
  };
  try {
    for (Integer s = 0; s < source->GetCount(); ++s) {
      TdxBarItemLink* sourceLink = source->GetItem(s);
      TdxBarItem* sourceItem = sourceLink->GetItem();
      if (!sourceItem) continue;
      TdxBarItemMergeKind kind = sourceItem->GetMergeKind();
      Integer position = -1;
      if (kind == mkMergeByCaption) {
        for (Integer i = GetCount() - 1; i >= 0 && position < 0; --i) {
          TdxBarItem* item = GetItem(i)->GetItem();
          if (item && item->GetMergeKind() == mkMergeByCaption && GetItem(i)->GetCaption() == sourceLink->GetCaption() &&
              item->CanMergeWith(sourceItem) && sourceItem->CanMergeWith(item))
            position = i;
        }
        if (position < 0) kind = mkAdd;
      }
      if (kind == mkAdd) {
        // Behind the last link of the greatest merge order not above the source item's.
        Integer best = -1, bestOrder = -1;
        for (Integer i = 0; i < GetCount(); ++i) {
          TdxBarItem* item = GetItem(i)->GetItem();
          if (item && item->GetMergeOrder() <= sourceItem->GetMergeOrder() && item->GetMergeOrder() >= bestOrder) {
            best = i;
            bestOrder = item->GetMergeOrder();
          }
        }
        position = best + 1;
      }
      if (TdxBarManager* manager = GetBarManager()) manager->DoMergeItemLink(this, source, sourceLink, kind, position);
      if (!bothAlive()) break;
      if (position < 0) kind = mkNone;
      if (kind == mkMergeByCaption) {
        TdxBarItem* target = position < GetCount() ? GetItem(position)->GetItem() : nullptr;
        if (!target || !target->CanMergeWith(sourceItem) || !sourceItem->CanMergeWith(target)) kind = mkNone;
        if (kind != mkNone && target->GetItemLinks() && sourceItem->GetItemLinks())
          target->GetItemLinks()->Merge(sourceItem->GetItemLinks());
        if (!bothAlive()) break;
      } else if (kind == mkAdd && position <= GetCount()) {
        // The new link is told to the program (OnItemLinkAdd) before it takes its place, and the
        // handler may free a bar whose merged links stand before it: the place is found again
        // behind the link it is to follow. A link that cannot take the source's item goes again.
        TdxBarItemLink* const previous = position > 0 ? GetItem(position - 1) : nullptr;
        orv::TObjectLinkGuard previousAlive(previous);
        auto* link = static_cast<TdxBarItemLink*>(Add());
        orv::TObjectLinkGuard linkAlive(link);
        const auto dropLink = [&] {
          if (selfAlive.Alive() && linkAlive.Alive()) link->Free();
        };
        if (!bothAlive()) {
          dropLink();
          break;
        }
        if (!link) continue;
        if (link->GetCollection() == this) {
          const Integer last = GetCount() - 1;
          link->SetIndex(previousAlive.Alive() && previous->GetCollection() == this
                             ? std::min(previous->GetIndex() + 1, last)
                             : std::min(position, last));
        }
        link->Assign(sourceLink);
        if (!bothAlive() || !linkAlive.Alive()) {
          dropLink();
          break;
        }
        if (link->GetCollection() == this) link->FMergeSourceBar = gMergingBar;
      }
    }
  } catch (...) {
    gMergingBar = savedBar;
    throw;
  }
  gMergingBar = savedBar;
}

bool TdxBarItemLinks::IsItemStored(TCollectionItem* item) const {
  const auto* link = static_cast<TdxBarItemLink*>(item);
  if (link->FMergeSourceBar) return false;
  return !(link->FItem && link->FItem->GetComponentStyle().Contains(csTransient));
}

void TdxBarItemLinks::Unmerge(TdxBar* bar) {
  // The program's OnItemLinkDelete may free the bar or menu owning these links, or the manager
  // and so every bar: the walk stops with these links gone.
  orv::TObjectLinkGuard selfAlive(this);
  for (Integer i = GetCount() - 1; i >= 0; --i) {
    if (i >= GetCount()) continue;
    TdxBarItemLink* link = GetItem(i);
    if (link->FMergeSourceBar) {
      if (!bar || link->FMergeSourceBar == bar) link->Free();
    } else if (TdxBarItem* item = link->GetItem(); item && item->GetItemLinks() && item->GetItemLinks() != this) {
      item->GetItemLinks()->Unmerge(bar);
    }
    if (!selfAlive.Alive()) return;
  }
}

// ---- Item options

TdxBarItemOptions::TdxBarItemOptions(TdxBarItemLinks* links) : FLinks(links) {
  FShowDescriptions = links->GetDefaultItemOptionValue(ioShowDescriptions) != 0;
  FShowShortCuts = links->GetDefaultItemOptionValue(ioShowShortCuts) != 0;
  FSize = TdxBarMenuItemSize(links->GetDefaultItemOptionValue(ioSize));
}

void TdxBarItemOptions::Assign(TPersistent* source) {
  auto* options = dynamic_cast<TdxBarItemOptions*>(source);
  if (!options) {
    inherited::Assign(source);
    return;
  }
  FAssignedValues = options->FAssignedValues;
  FShowDescriptions = options->FShowDescriptions;
  FShowShortCuts = options->FShowShortCuts;
  FSize = options->FSize;
}

Integer TdxBarItemOptions::GetValue(TdxBarItemOption option) const {
  if (!FAssignedValues.Contains(option)) return FLinks->GetDefaultItemOptionValue(option);
  switch (option) {
    case ioShowDescriptions: return FShowDescriptions;
    case ioShowShortCuts: return FShowShortCuts;
    default: return Integer(FSize);
  }
}

Boolean TdxBarItemOptions::GetShowDescriptions() const { return GetValue(ioShowDescriptions) != 0; }
Boolean TdxBarItemOptions::GetShowShortCuts() const { return GetValue(ioShowShortCuts) != 0; }
TdxBarMenuItemSize TdxBarItemOptions::GetSize() const { return TdxBarMenuItemSize(GetValue(ioSize)); }

void TdxBarItemOptions::SetShowDescriptions(Boolean value) {
  FShowDescriptions = value;
  FAssignedValues.Include(ioShowDescriptions);
}

void TdxBarItemOptions::SetShowShortCuts(Boolean value) {
  FShowShortCuts = value;
  FAssignedValues.Include(ioShowShortCuts);
}

void TdxBarItemOptions::SetSize(TdxBarMenuItemSize value) {
  FSize = value;
  FAssignedValues.Include(ioSize);
}
