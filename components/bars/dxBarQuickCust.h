// The dxBar unit, continued: the quick-customization menu of a toolbar ("Add or Remove
// Buttons"): the sub item that opens it, one check entry per link of the toolbar that shows or
// hides that link, and plain button entries of the same menu.

#pragma once

#include <unordered_map>

#include "components/bars/dxBar.h"

class TdxBarQuickCustItem;

// Opens the toolbar's quick-customization menu; its links are made each time it opens.
class TdxBarQuickAccessItem : public TdxBarSubItem {
  ORV_CLASS(TdxBarQuickAccessItem, TdxBarSubItem)
 public:
  explicit TdxBarQuickAccessItem(TComponent* owner);
  void BeforeDestruction() override;
  // The toolbar whose links the menu shows.
  TdxBar* GetToolbar() const { return FToolbar; }
  // The item forgets a toolbar that goes before it.
  void SetToolbar(TdxBar* value);
  // Fills links with one check entry per link of the toolbar (visible or not) that the user may
  // customize, then "&Reset Toolbar" when the toolbar may be reset and "&Customize..." when its
  // manager may be customized.
  void FillQuickCustomizationMenu(TdxBarItemLinks* links);
  void Notification(TComponent* component, TOperation operation) override;
  // Its menu is a quick-customization window.
  TdxBarSubMenuControl* CreateBarControl() override;

 private:
  void Prepare(TObject* sender);
  // The entries' items, made once and kept among the design controller's own items.
  TdxBarItem* NeedEntryItem(TdxBarItem*& item, TClass itemClass);
  void ResetClick(TObject* sender);
  void CustomizeClick(TObject* sender);
  TdxBar* FToolbar = nullptr;
  TdxBarQuickCustItem* FEntryItem = nullptr;
  TdxBarItem* FResetItem = nullptr;
  TdxBarItem* FCustomizeItem = nullptr;
};

// The menu of the quick-access item: a menu window that counts, as the "More Buttons" popup
// does, as a quick-customization window.
class TdxBarQuickAccessSubControl : public TdxBarSubMenuControl {
  ORV_CLASS(TdxBarQuickAccessSubControl, TdxBarSubMenuControl)
 public:
  using TdxBarSubMenuControl::TdxBarSubMenuControl;
  Boolean IsQuickControl() override { return true; }
};

// One item whose links are the check entries: each link carries the toolbar link it stands for
// (its Data); a click toggles that link's Visible and leaves the menu open. The calling program
// may free a toolbar link or its item while the menu is open, so the item also keeps an object
// link on every target: an entry whose target is gone reads no target at all, and a toolbar link
// that goes has its entries repainted as dead.
class TdxBarQuickCustItem : public TdxBarButton {
  ORV_CLASS(TdxBarQuickCustItem, TdxBarButton)
 public:
  explicit TdxBarQuickCustItem(TComponent* owner);
  ~TdxBarQuickCustItem() override;
  // The toolbar link the entry stands for; nil for no entry, for an entry of another item and
  // once that toolbar link has been freed.
  static TdxBarItemLink* TargetLink(TdxBarItemLink* entry);
  // A toolbar link is being freed: every shown entry that stands for it loses the selection and is
  // marked for repainting, so that an open menu shows it as dead without waiting for the pointer
  // or a key.
  static void TargetLinkFreed(TdxBarItemLink* target);
  // The entry stands for `target` from now on.
  void SetTargetLink(TdxBarItemLink* entry, TdxBarItemLink* target);
  // The entry's Data was set: when it names a link of one of the manager's toolbars that the item
  // does not hold yet, the entry stands for that link from now on.
  void TakeUpTarget(TdxBarItemLink* entry);
  // Lets go of every target, before the menu is filled again.
  void ForgetTargetLinks();
  void Click() override;

 private:
  // The object links on the targets, by the value the entries carry as their Data.
  std::unordered_map<NativeInt, TcxObjectLink*> FTargets;
};

// A plain button entry of the menu (such as the reset entry).
class TdxBarQuickCustExtButton : public TdxBarButton {
  ORV_CLASS(TdxBarQuickCustExtButton, TdxBarButton)
 public:
  explicit TdxBarQuickCustExtButton(TComponent* owner) : TdxBarButton(owner) {}
};

// Entries with a square check area at their left, as wide as the entry is high.
class TdxCustomQuickCustItemControl : public TdxBarButtonControl {
  ORV_CLASS(TdxCustomQuickCustItemControl, TdxBarButtonControl)
 public:
  using TdxBarButtonControl::TdxBarButtonControl;
  virtual Boolean IsChecked() = 0;

 protected:
  void Draw(const TRect& rect, Integer hostKind) override;
  Integer GetWidth() override;
};

class TdxBarQuickCustItemControl : public TdxCustomQuickCustItemControl {
  ORV_CLASS(TdxBarQuickCustItemControl, TdxCustomQuickCustItemControl)
 public:
  using TdxCustomQuickCustItemControl::TdxCustomQuickCustItemControl;
  TdxBarItemLink* GetTargetLink() const;
  // Disabled once the toolbar link it stands for is gone.
  Boolean IsEnabled() override;
  Boolean IsChecked() override;
  AnsiString GetCaption() override;
  TBitmap* GetGlyph() override;
  Integer GetImageIndex() override;
  TBitmap* GetLargeGlyph() override;
  Integer GetLargeImageIndex() override;
  TCustomImageList* GetImagesForSize(Byte sizeMode) override;
  AnsiString GetHint() override;
  TShortCut GetShortCut() override;
  Boolean CanCloseMenusOnClick() override { return false; }
  void ExecuteClick(Boolean byMouse) override;
};

class TdxBarQuickCustExtButtonControl : public TdxCustomQuickCustItemControl {
  ORV_CLASS(TdxBarQuickCustExtButtonControl, TdxCustomQuickCustItemControl)
 public:
  using TdxCustomQuickCustItemControl::TdxCustomQuickCustItemControl;
  Boolean IsChecked() override { return false; }
  // The entry's content starts beside its square check area.
  Integer GetContentOffset() override { return GetHeight() + inherited::GetContentOffset(); }
};

// Adds the "Add or Remove Buttons" entry for a toolbar to a links collection (a group of its
// own); nil when the toolbar does not allow quick customizing.
TdxBarQuickAccessItem* AddQuickCustomizationItem(TdxBar* toolbar, TdxBarItemLinks* links);
