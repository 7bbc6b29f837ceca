// The dxBar unit, continued: the system-menu item of a maximized MDI child. Where a frame has a
// maximized child, the main-menu bar shows the child's icon first; opening it lists the child's
// system menu as bar items and a double click runs the menu's default command.

#pragma once

#include "components/bars/dxBar.h"

// The child's system menu as a sub item; its entries are made again each time it opens, as
// temporary items of the design controller (freed with its next clearing), never in the
// manager's item list.
class TSystemMenuSubItem : public TCustomdxBarSubItem {
  ORV_CLASS(TSystemMenuSubItem, TCustomdxBarSubItem)
 public:
  // Made for the maximized child while the program runs: no form description holds it.
  explicit TSystemMenuSubItem(TComponent* owner) : TCustomdxBarSubItem(owner) { SetTransient(true); }
  void BeforeDestruction() override;

  // The MDI child whose system menu the item shows.
  HWND GetWindow() const { return FWindow; }
  void SetWindow(HWND value) { FWindow = value; }
  // Frees the entries of the last rebuild and lists the child's current system menu.
  void RebuildFromSystemMenu();
  void DirectClick() override;
  // The click of an entry: the child gets WM_SYSCOMMAND with the entry's Tag (its command).
  void ExecuteCommand(TObject* sender);
  TClass GetControlClass(Boolean textRotated) override;

 private:
  // Links `links` to new items for the entries of `menu`, submenus as sub items filled alike.
  void FillFromMenu(TdxBarItemLinks* links, HMENU menu);
  HWND FWindow = nullptr;
};

// The icon on the bar: a small system icon in size, never customized, not selected while the
// bars are customized.
class TSystemMenuSubItemControl : public TdxBarSubItemControl {
  ORV_CLASS(TSystemMenuSubItemControl, TdxBarSubItemControl)
 public:
  using TdxBarSubItemControl::TdxBarSubItemControl;
  TSystemMenuSubItem* GetSystemMenuItem() const;
  Boolean IsCustomizable() override { return false; }
  Boolean AcceptsSelection() override;
  Boolean WantsDoubleClick() override { return false; }
  Boolean CanDoubleClick() override { return true; }
  // The menu opens apart from the icon, framed all round, also in the looks that join a menu to
  // the item it opens from.
  Boolean NeedDropDownExcludeRect() override { return false; }
  // Closes the bar window and sends the child the default command of its system menu.
  void DoubleClick() override;
  Boolean CanDropDown() override;
  void ControlActivate(Boolean immediate, Boolean byMouse) override;

 protected:
  Integer GetWidth() override;
  Integer GetHeight() override;
  void Draw(const TRect& rect, Integer hostKind) override;
};

// The child's small icon copied for the caller (nil: the child has none), who destroys it.
HICON GetMDIChildSmallIcon(TSystemMenuSubItem* item);
// Puts the system-menu item of a maximized child first on the main-menu bar, kept out of the
// manager's item list; nil, and nothing added, when there is no main-menu bar or the child has
// no system menu.
TSystemMenuSubItem* AddSystemMenuItem(TdxBarManager* manager, HWND child);
