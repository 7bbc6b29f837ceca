// The dxBar unit, continued: the quick-customization menu of a toolbar.

#include "components/bars/dxBarQuickCust.h"

#include <vector>

#include "components/bars/dxBarCustomCustomizationForm.h"
#include "components/bars/dxBarDesignController.h"
#include "components/bars/dxBarStrs.h"
#include "components/foundation/cxClasses.h"
#include "components/foundation/cxGeometry.h"
#include "components/foundation/cxGraphics.h"
#include "platform/drawing/Gdi.h"
#include "platform/forms/Published.h"
#include "platform/windowing/User.h"

// ==== Items ===================================================================================

TdxBarQuickAccessItem::TdxBarQuickAccessItem(TComponent* owner) : TdxBarSubItem(owner) {
  SetOnPopup(TNotifyEvent(this, &TdxBarQuickAccessItem::Prepare));
}

void TdxBarQuickAccessItem::BeforeDestruction() {
  Destroying();
  if (GetLinks()) GetLinks()->Clear();
  orv::Free(FEntryItem);
  orv::Free(FResetItem);
  orv::Free(FCustomizeItem);
  inherited::BeforeDestruction();
}

void TdxBarQuickAccessItem::SetToolbar(TdxBar* value) {
  if (FToolbar == value) return;
  if (FToolbar) FToolbar->RemoveFreeNotification(this);
  FToolbar = value;
  if (FToolbar) FToolbar->FreeNotification(this);
}

void TdxBarQuickAccessItem::Notification(TComponent* component, TOperation operation) {
  inherited::Notification(component, operation);
  if (operation != opRemove) return;
  if (component == FEntryItem) FEntryItem = nullptr;
  if (component == FResetItem) FResetItem = nullptr;
  if (component == FCustomizeItem) FCustomizeItem = nullptr;
  if (component == FToolbar) FToolbar = nullptr;
}

TdxBarSubMenuControl* TdxBarQuickAccessItem::CreateBarControl() {
  return new TdxBarQuickAccessSubControl(GetBarManager());
}

void TdxBarQuickAccessItem::Prepare(TObject* sender) {
  TdxBarItemLinks* links = GetLinks();
  if (!links || links->GetBarControl()) return;
  links->Clear();
  FillQuickCustomizationMenu(links);
}

TdxBarItem* TdxBarQuickAccessItem::NeedEntryItem(TdxBarItem*& item, TClass itemClass) {
  if (!item) {
    item = orv::ClassOf<TdxBarItem>(itemClass).Create(GetOwner());
    item->FreeNotification(this);
    item->SetParentComponent(GetBarManager());
    GetBarDesignController()->AddInternalItem(item);
  }
  return item;
}

void TdxBarQuickAccessItem::FillQuickCustomizationMenu(TdxBarItemLinks* links) {
  if (!FToolbar || !links) return;
  if (!FEntryItem) {
    TdxBarItem* entryItem = nullptr;
    FEntryItem = static_cast<TdxBarQuickCustItem*>(NeedEntryItem(entryItem, TdxBarQuickCustItem::StaticClass()));
  }
  FEntryItem->ForgetTargetLinks();
  // Adding an entry runs the manager's OnItemLinkAdd, which may free toolbar links or their
  // buttons: every toolbar link is held through an object link before the first entry is added.
  // A link gone by its turn gets no entry, and one that goes while its own entry is added has
  // that entry taken out again.
  // The handler may also free this item, and the list with it: the filling ends then.
  std::vector<TcxObjectLink*> targets;
  TdxBarItemLinks* barLinks = FToolbar->GetLinks();
  for (Integer i = 0; i < barLinks->GetCount(); ++i) targets.push_back(CreateObjectLink(barLinks->GetItem(i)));
  orv::TObjectLinkGuard self(this);
  for (TcxObjectLink* held : targets) {
    auto* target = static_cast<TdxBarItemLink*>(held->Ref);
    if (!FEntryItem || !target || !target->GetItem()) continue;
    if (TdxBarItemControl* control = target->GetControl(); control && !control->IsCustomizable()) continue;
    TdxBarItemLink* entry = links->AddItem(FEntryItem);
    if (!self.Alive()) break;
    orv::TObjectLinkGuard entryAlive(entry);
    if (held->Ref && FEntryItem && entryAlive.Alive())
      FEntryItem->SetTargetLink(entry, target);
    else if (entryAlive.Alive())
      orv::Free(entry);
  }
  for (TcxObjectLink*& held : targets) ReleaseObjectLink(held);
  if (!self.Alive()) return;
  TdxBarManager* manager = FToolbar ? FToolbar->GetBarManager() : nullptr;
  if (!manager) return;
  Boolean resetAdded = false;
  if (manager->IsResetAllowed() && FToolbar->CanReset()) {
    TdxBarItem* item = NeedEntryItem(FResetItem, TdxBarQuickCustExtButton::StaticClass());
    item->SetCaption(GetLocalizedResourceString(&dxSBAR_RESETTOOLBAR));
    item->SetOnClick(TNotifyEvent(this, &TdxBarQuickAccessItem::ResetClick));
    TdxBarItemLink* reset = links->AddItem(item);
    if (!self.Alive()) return;
    if (reset) reset->SetBeginGroup(true);
    resetAdded = true;
  }
  if (manager->GetCanCustomize()) {
    TdxBarItem* item = NeedEntryItem(FCustomizeItem, TdxBarQuickCustExtButton::StaticClass());
    item->SetCaption(GetLocalizedResourceString(&dxSBAR_CUSTOMIZE));
    item->SetOnClick(TNotifyEvent(this, &TdxBarQuickAccessItem::CustomizeClick));
    item->SetEnabled(GetActiveCustomizationForm() == nullptr);
    TdxBarItemLink* customize = links->AddItem(item);
    if (self.Alive() && customize) customize->SetBeginGroup(!resetAdded);
  }
}

void TdxBarQuickAccessItem::ResetClick(TObject* sender) {
  if (FToolbar) FToolbar->ResetWithConfirmation();
}

void TdxBarQuickAccessItem::CustomizeClick(TObject* sender) {
  if (TdxBarManager* manager = FToolbar ? FToolbar->GetBarManager() : nullptr) manager->SetCustomizingMode(true);
}

namespace {

// The live entry items: a freed toolbar link asks them for its entries. Never freed, so that an
// item freed late at exit still finds it.
std::vector<TdxBarQuickCustItem*>& EntryItems() {
  static auto* items = new std::vector<TdxBarQuickCustItem*>;
  return *items;
}

}  // namespace

TdxBarQuickCustItem::TdxBarQuickCustItem(TComponent* owner) : TdxBarButton(owner) { EntryItems().push_back(this); }

TdxBarQuickCustItem::~TdxBarQuickCustItem() {
  std::erase(EntryItems(), this);
  ForgetTargetLinks();
}

void TdxBarQuickCustItem::TargetLinkFreed(TdxBarItemLink* target) {
  const auto data = reinterpret_cast<NativeInt>(target);
  for (TdxBarQuickCustItem* item : EntryItems()) {
    if (!item->FTargets.contains(data)) continue;
    for (Integer i = 0; i < item->GetLinkCount(); ++i) {
      TdxBarItemLink* entry = item->GetLink(i);
      TCustomdxBarControl* menu = entry->GetData() == data ? entry->GetBarControl() : nullptr;
      if (!menu) continue;
      // The entry is disabled from now on: as any control disabled while selected, it loses the
      // selection.
      if (TdxBarItemControl* control = entry->GetControl(); control && menu->GetSelectedItemControl() == control)
        menu->ClearSelectedLink();
      if (!menu->HandleAllocated()) continue;
      // Only marked here: the row is painted once the link's teardown is over and the entry
      // reads no target.
      const TRect r = entry->GetItemRect();
      const RECT rect{r.Left, r.Top, r.Right, r.Bottom};
      InvalidateRect(menu->GetHandle(), &rect, FALSE);
    }
  }
}

TdxBarItemLink* TdxBarQuickCustItem::TargetLink(TdxBarItemLink* entry) {
  auto* item = entry ? dynamic_cast<TdxBarQuickCustItem*>(entry->GetItem()) : nullptr;
  if (!item) return nullptr;
  const auto found = item->FTargets.find(entry->GetData());
  return found != item->FTargets.end() ? static_cast<TdxBarItemLink*>(found->second->Ref) : nullptr;
}

void TdxBarQuickCustItem::SetTargetLink(TdxBarItemLink* entry, TdxBarItemLink* target) {
  const auto data = reinterpret_cast<NativeInt>(target);
  TcxObjectLink*& link = FTargets[data];
  ReleaseObjectLink(link);
  link = CreateObjectLink(target);
  entry->SetData(data);
}

void TdxBarQuickCustItem::TakeUpTarget(TdxBarItemLink* entry) {
  const NativeInt data = entry->GetData();
  if (const auto found = FTargets.find(data); found != FTargets.end() && found->second->Ref) return;
  if (!data) return;
  // Data is only compared with the toolbars' links, never read as a link: it may name anything.
  // The toolbar may be another manager's (a program's menu for the toolbars of another form).
  TdxBarManagerList* managers = dxBarManagerList();
  for (Integer m = 0; m < managers->GetCount(); ++m) {
    TdxBarManager* manager = managers->GetManager(m);
    TdxBars* bars = manager ? manager->GetBars() : nullptr;
    for (Integer b = 0; bars && b < bars->GetCount(); ++b) {
      TdxBarItemLinks* barLinks = bars->GetItem(b)->GetLinks();
      for (Integer i = 0; barLinks && i < barLinks->GetCount(); ++i) {
        TdxBarItemLink* target = barLinks->GetItem(i);
        if (reinterpret_cast<NativeInt>(target) != data) continue;
        TcxObjectLink*& link = FTargets[data];
        ReleaseObjectLink(link);
        link = CreateObjectLink(target);
        return;
      }
    }
  }
}

void TdxBarQuickCustItem::ForgetTargetLinks() {
  for (auto& [data, link] : FTargets) ReleaseObjectLink(link);
  FTargets.clear();
}

void TdxBarQuickCustItem::Click() {
  // The handlers the click runs may free this item, the entry, or the toolbar link (or its
  // item): the link is toggled only while both this item and it live.
  TdxBarItemLink* target = TargetLink(GetClickItemLink());
  orv::TObjectLinkGuard self(this);
  orv::TObjectLinkGuard targetAlive(target);
  inherited::Click();
  if (self.Alive() && targetAlive.Alive()) target->SetVisible(!target->GetVisible());
}

TdxBarQuickAccessItem* AddQuickCustomizationItem(TdxBar* toolbar, TdxBarItemLinks* links) {
  if (!toolbar || !links || !toolbar->GetAllowQuickCustomizing()) return nullptr;
  TdxBarManager* manager = toolbar->GetBarManager();
  auto* item = new TdxBarQuickAccessItem(manager ? manager->GetOwner() : nullptr);
  item->SetParentComponent(manager);
  item->SetToolbar(toolbar);
  item->SetCaption(GetLocalizedResourceString(&dxSBAR_ADDREMOVEBUTTONS));
  orv::TObjectLinkGuard itemAlive(item);
  TdxBarItemLink* link = links->AddItem(item);
  if (link) link->SetBeginGroup(true);
  return itemAlive.Alive() ? item : nullptr;
}

// ==== Controls ================================================================================

Integer TdxCustomQuickCustItemControl::GetWidth() { return inherited::GetWidth() + GetHeight(); }

void TdxCustomQuickCustItemControl::Draw(const TRect& rect, Integer hostKind) {
  TdxBarPainter* painter = GetPainter();
  TcxCanvas* canvas = GetCanvas();
  if (!painter || !canvas) return;
  // The square check area at the left (as the look shapes it), the entry drawn as a button
  // beside it, then the check mark and the look's frame of the check area.
  TRect check = rect;
  Integer right = rect.Left;
  painter->CalcQuickCustCheckRect(right, check);
  const TRect square{rect.Left, rect.Top, right, rect.Bottom};
  const TRect content{right, rect.Top, rect.Right, rect.Bottom};
  HDC dc = canvas->GetHandle();
  FillRect(dc, &square, GetBkBrush() ? GetBkBrush() : GetSysColorBrush(COLOR_MENU));
  const int saved = SaveDC(dc);
  IntersectClipRect(dc, content.Left, content.Top, content.Right, content.Bottom);
  painter->DrawButtonContent(GetDrawParams(), content);
  RestoreDC(dc, saved);
  // The check area is drawn as a checked menu item's glyph cell: on the selection's background
  // while the entry is selected (not a disabled one picked by the mouse), with the glyph frame.
  // That is the item control's selection rule, not the button's, which also counts a disabled
  // entry under the mouse.
  const Boolean checked = IsChecked();
  const Boolean selected = TdxBarItemControl::IsInSelection();
  if (auto* button = dynamic_cast<TdxBarButtonLikeControlDrawParams*>(GetDrawParams())) {
    const Boolean down = button->Down, wasSelected = button->Selected;
    button->Down = checked;
    button->Selected = selected;
    button->CheckMarkMode = true;
    const Boolean frameFirst = painter->UsesNativeBackground();
    if (frameFirst) painter->DrawGlyphFrame(button, dc, check);
    if (!frameFirst)
      painter->FillItemBackground(this, dc,
                                  painter->IsItemHighlighted(this, selected, painter->IsFlatStyle(), button->Sunken, true),
                                  painter->GetEditBackgroundBrush(button, true), check);
    painter->DrawCheckMarkCentered(this, dc, checked, hkMenu, check);
    if (!frameFirst) painter->DrawGlyphFrame(button, dc, check);
    button->CheckMarkMode = false;
    button->Down = down;
    button->Selected = wasSelected;
  } else {
    painter->DrawCheckMarkCentered(this, dc, checked, hkMenu, check);
  }
  painter->DrawQuickCustCheck(this, dc, checked, check, rect);
}

TdxBarItemLink* TdxBarQuickCustItemControl::GetTargetLink() const {
  return TdxBarQuickCustItem::TargetLink(GetItemLink());
}

Boolean TdxBarQuickCustItemControl::IsEnabled() { return GetTargetLink() && inherited::IsEnabled(); }

Boolean TdxBarQuickCustItemControl::IsChecked() {
  TdxBarItemLink* target = GetTargetLink();
  return target && target->GetVisible();
}

AnsiString TdxBarQuickCustItemControl::GetCaption() {
  TdxBarItemLink* target = GetTargetLink();
  return target ? target->GetCaption() : inherited::GetCaption();
}

TBitmap* TdxBarQuickCustItemControl::GetGlyph() {
  TdxBarItemLink* target = GetTargetLink();
  return target ? target->GetGlyph() : inherited::GetGlyph();
}

Integer TdxBarQuickCustItemControl::GetImageIndex() {
  TdxBarItemLink* target = GetTargetLink();
  return target && target->GetItem() ? target->GetItem()->GetImageIndex() : inherited::GetImageIndex();
}

TBitmap* TdxBarQuickCustItemControl::GetLargeGlyph() {
  TdxBarItemLink* target = GetTargetLink();
  return target && target->GetItem() ? target->GetItem()->GetLargeGlyph() : inherited::GetLargeGlyph();
}

Integer TdxBarQuickCustItemControl::GetLargeImageIndex() {
  TdxBarItemLink* target = GetTargetLink();
  return target && target->GetItem() ? target->GetItem()->GetLargeImageIndex() : inherited::GetLargeImageIndex();
}

TCustomImageList* TdxBarQuickCustItemControl::GetImagesForSize(Byte sizeMode) {
  TdxBarItemLink* target = GetTargetLink();
  if (!target || !target->GetItem()) return inherited::GetImagesForSize(sizeMode);
  // The large images where the entry draws a large image of the button; else the button's own
  // image list.
  TCustomImageList* images = inherited::GetImagesForSize(sizeMode);
  return images && images == GetLargeImages() ? images : target->GetItem()->GetImages();
}

AnsiString TdxBarQuickCustItemControl::GetHint() {
  TdxBarItemLink* target = GetTargetLink();
  return target && target->GetItem() ? target->GetItem()->GetHint() : inherited::GetHint();
}

TShortCut TdxBarQuickCustItemControl::GetShortCut() {
  TdxBarItemLink* target = GetTargetLink();
  return target && target->GetItem() ? target->GetItem()->GetShortCut() : inherited::GetShortCut();
}

void TdxBarQuickCustItemControl::ExecuteClick(Boolean byMouse) {
  orv::TObjectLinkGuard self(this);
  inherited::ExecuteClick(byMouse);
  if (self.Alive()) Invalidate();
}
