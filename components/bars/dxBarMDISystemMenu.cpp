// The dxBar unit, continued: the system-menu item of a maximized MDI child and its icon control.

#include "components/bars/dxBarMDISystemMenu.h"

#include <memory>
#include <string>

#include "components/bars/dxBarDesignController.h"
#include "components/foundation/cxGraphics.h"
#include "components/foundation/cxImageList.h"
#include "platform/drawing/Gdi.h"
#include "platform/runtime/Object.h"
#include "platform/windowing/Messages.h"
#include "platform/windowing/User.h"
#include "platform/windowing/WinIcon.h"
#include "platform/windowing/WinMenu.h"

namespace {

// FALSE asks for the window's current menu; TRUE would reset that menu to the system default. A
// null or already destroyed window gives nullptr, which callers take as "no menu".
HMENU ChildSystemMenu(HWND window) { return window && IsWindow(window) ? GetSystemMenu(window, FALSE) : nullptr; }

// The program's own pictures of the system menu's Close, Restore, Maximize and Minimize entries
// (its bitmaps "DXBARCLOSE", "DXBARRESTORE", "DXBARMAXIMIZE" and "DXBARMINIMIZE"): black on a
// transparent (bottom-left) colour, 16 by 16.
constexpr const char* kSysMenuGlyphs[4][16] = {
    {"................", "................", "................", "................", "....##....##....",
     ".....##..##.....", "......####......", ".......##.......", "......####......", ".....##..##.....",
     "....##....##....", "................", "................", "................", "................",
     "................"},
    {"................", "................", "................", "......######....", "......######....",
     "......#....#....", "....######.#....", "....######.#....", "....#....###....", "....#....#......",
     "....#....#......", "....######......", "................", "................", "................",
     "................"},
    {"................", "................", "................", "....#########...", "....#########...",
     "....#.......#...", "....#.......#...", "....#.......#...", "....#.......#...", "....#.......#...",
     "....#.......#...", "....#########...", "................", "................", "................",
     "................"},
    {"................", "................", "................", "................", "................",
     "................", "................", "................", "................", "................",
     "....######......", "....######......", "................", "................", "................",
     "................"},
};

// Runs at compile time. LoadSysMenuGlyph indexes [y][x] up to 15 without a check, so a row that is
// too short must stop the build instead of being read past its end.
constexpr bool SysMenuGlyphsAreSquare() {
  for (const auto& glyph : kSysMenuGlyphs)
    for (const char* row : glyph)
      if (std::char_traits<char>::length(row) != 16) return false;
  return true;
}
static_assert(SysMenuGlyphsAreSquare());

// The glyph of the system's item bitmap `kind` (0 close, 1 restore, 2 maximize, 3 minimize).
void LoadSysMenuGlyph(TBitmap* glyph, int kind) {
  std::unique_ptr<TBitmap, orv::FreeDeleter> picture(new TBitmap);
  picture->SetPixelFormat(pf24bit);
  picture->SetSize(16, 16);
  TCanvas* canvas = picture->GetCanvas();
  // In kind 0, row 4 is "....##....##....", so x = 4, 5, 10 and 11 turn black and the rest
  // fuchsia. Pixel (0, 15) is '.' in all four pictures, which keeps the bottom-left corner in the
  // transparent colour.
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) canvas->SetPixels(x, y, kSysMenuGlyphs[kind][y][x] == '#' ? clBlack : clFuchsia);
  glyph->Assign(picture.get());
}

// Keeps a copy of `bitmap` as the glyph (nothing for none).
void CopySysMenuBitmap(TBitmap* glyph, HBITMAP bitmap) {
  // Leaves the glyph untouched, so FillFromMenu can still find it empty and try the entry's own
  // bitmap.
  if (!bitmap) return;
  // The menu keeps its own bitmap handle, so the glyph is given a copy; if copying fails, the
  // glyph stays as it was.
  if (HBITMAP copy = CopyImageHandle(bitmap)) glyph->SetHandle(copy);
}

}  // namespace

// ==== The item ================================================================================

void TSystemMenuSubItem::BeforeDestruction() {
  Destroying();
  // The links go while the item is still whole, before the inherited teardown.
  if (GetLinks()) GetLinks()->Clear();
  inherited::BeforeDestruction();
}

void TSystemMenuSubItem::RebuildFromSystemMenu() {
  // The old entries are freed before new ones are made, so no entry pointer may be kept across a
  // rebuild. If the child is gone, the list simply stays empty.
  GetBarDesignController()->ClearInternalItems();
  if (GetLinks()) GetLinks()->Clear();
  if (HMENU menu = ChildSystemMenu(FWindow)) FillFromMenu(GetLinks(), menu);
}

// Calls itself for submenus, so one pass builds the whole tree; `links` may be null for an item
// that has no list.
void TSystemMenuSubItem::FillFromMenu(TdxBarItemLinks* links, HMENU menu) {
  if (!links) return;
  TdxBarManager* manager = GetBarManager();
  TComponent* owner = manager ? manager->GetOwner() : GetOwner();
  // A separator makes no item of its own but is remembered for the next entry. For Restore,
  // separator, Close, the Close link begins a group. Several separators in a row count as one, and
  // a trailing one has no effect.
  bool beginGroup = false;
  const int count = GetMenuItemCount(menu);
  for (int i = 0; i < count; ++i) {
    char text[1024] = {};
    MENUITEMINFO info;
    info.cbSize = sizeof(info);
    info.fMask = MIIM_STATE | MIIM_ID | MIIM_SUBMENU | MIIM_CHECKMARKS | MIIM_TYPE;
    info.dwTypeData = text;
    info.cch = sizeof(text);
    if (!GetMenuItemInfo(menu, UINT(i), TRUE, &info)) continue;
    if (info.fType & MFT_SEPARATOR) {
      beginGroup = true;
      continue;
    }
    const bool bitmapEntry = (info.fType & MFT_BITMAP) != 0;
    // For a bitmap entry the system returns the bitmap handle in dwTypeData in place of text, so
    // the caption has to be fetched separately below.
    HBITMAP entryBitmap = bitmapEntry ? reinterpret_cast<HBITMAP>(info.dwTypeData) : nullptr;
    AnsiString caption;
    if (bitmapEntry) {
      char other[1024] = {};
      GetMenuString(menu, UINT(i), other, int(sizeof(other)), MF_BYPOSITION);
      caption = other;
    } else {
      caption = text;
    }
    AnsiString shortCutText;
    // Menu text holds the caption and shortcut separated by a tab: "&Close", tab, "Ctrl+F4" gives
    // the caption "&Close" and the shortcut text "Ctrl+F4".
    const std::size_t tab = caption.find('\t');
    if (tab != AnsiString::npos) {
      shortCutText = caption.substr(tab + 1);
      caption.erase(tab);
    }

    TdxBarItem* item;
    if (info.hSubMenu) {
      auto* sub = new TdxBarSubItem(owner);
      if (manager) sub->SetParentComponent(manager);
      item = sub;
    } else {
      auto* button = new TdxBarButton(owner);
      if (manager) button->SetParentComponent(manager);
      if (info.fState & MFS_CHECKED) {
        button->SetButtonStyle(bsChecked);
        button->SetDown(true);
      }
      // The Tag carries the command identifier that ExecuteCommand later sends to the child.
      // Entries with a submenu get neither a Tag nor a handler, as they only open.
      button->SetTag(NativeInt(info.wID));
      button->SetOnClick(TNotifyEvent(this, &TSystemMenuSubItem::ExecuteCommand));
      item = button;
    }
    // Submenu entries are registered here too, through the recursion, so the next clearing covers
    // every level.
    GetBarDesignController()->AddInternalItem(item);
    if (info.hSubMenu) FillFromMenu(item->GetItemLinks(), info.hSubMenu);
    item->SetCaption(caption);
    item->SetEnabled(!(info.fState & (MFS_GRAYED | MFS_DISABLED)));

    const auto kind = reinterpret_cast<std::uintptr_t>(info.hbmpItem);
    if (kind >= reinterpret_cast<std::uintptr_t>(HBMMENU_POPUP_CLOSE) &&
        kind <= reinterpret_cast<std::uintptr_t>(HBMMENU_POPUP_MINIMIZE)) {
      // The predefined handles are consecutive, so the distance from Close is the glyph index:
      // HBMMENU_POPUP_MAXIMIZE (10) minus HBMMENU_POPUP_CLOSE (8) gives 2, maximize.
      LoadSysMenuGlyph(item->GetGlyph(), int(kind - reinterpret_cast<std::uintptr_t>(HBMMENU_POPUP_CLOSE)));
    } else {
      // The check state picks which of the entry's two mark bitmaps is used; the bitmap that
      // stands for the entry's text is only a fallback.
      CopySysMenuBitmap(item->GetGlyph(), (info.fState & MFS_CHECKED) ? info.hbmpChecked : info.hbmpUnchecked);
      if (item->GetGlyph()->GetEmpty() && bitmapEntry) CopySysMenuBitmap(item->GetGlyph(), entryBitmap);
    }
    item->SetShortCut(TextToShortCut(shortCutText));

    if (TdxBarItemLink* link = links->AddItem(item)) link->SetBeginGroup(beginGroup);
    beginGroup = false;
  }
}

void TSystemMenuSubItem::DirectClick() {
  RebuildFromSystemMenu();
  inherited::DirectClick();
}

void TSystemMenuSubItem::ExecuteCommand(TObject* sender) {
  auto* entry = dynamic_cast<TComponent*>(sender);
  // The child may have been destroyed between the filling of the menu and the click.
  if (!entry || !FWindow || !IsWindow(FWindow)) return;
  // SendMessage returns only after the child has handled the command, which may have closed it, so
  // nothing is touched afterwards.
  SendMessage(FWindow, WM_SYSCOMMAND, WPARAM(entry->GetTag()), 0);
}

TClass TSystemMenuSubItem::GetControlClass(Boolean textRotated) { return TSystemMenuSubItemControl::StaticClass(); }

HICON GetMDIChildSmallIcon(TSystemMenuSubItem* item) {
  HWND child = item ? item->GetWindow() : nullptr;
  if (!child || !IsWindow(child)) return nullptr;
  // The small icon is preferred and the big one is the fallback. Either still belongs to the
  // child, hence the copy that the caller can destroy.
  auto icon = reinterpret_cast<HICON>(SendMessage(child, WM_GETICON, ICON_SMALL, 0));
  if (!icon) icon = reinterpret_cast<HICON>(SendMessage(child, WM_GETICON, ICON_BIG, 0));
  return icon ? static_cast<HICON>(CopyImage(icon, IMAGE_ICON, 16, 16, LR_COPYFROMRESOURCE)) : nullptr;
}

TSystemMenuSubItem* AddSystemMenuItem(TdxBarManager* manager, HWND child) {
  TdxBar* bar = manager ? manager->GetMainMenuBarRaw() : nullptr;
  // Checked before anything is created, so a refusal leaves nothing to undo.
  if (!bar || !ChildSystemMenu(child)) return nullptr;
  auto* item = new TSystemMenuSubItem(manager->GetOwner());
  item->SetParentComponent(manager);
  // The manager's own item: no list of commands shows it.
  manager->GetItemList()->Remove(item);
  // Set before the link is added, because the control reads the child's icon through the item.
  item->SetWindow(child);
  // The new link is moved to index 0, ahead of the bar's own entries.
  if (TdxBarItemLink* link = bar->GetItemLinks()->AddItem(item)) link->SetIndex(0);
  return item;
}

// ==== The icon control =========================================================================

TSystemMenuSubItem* TSystemMenuSubItemControl::GetSystemMenuItem() const {
  return dynamic_cast<TSystemMenuSubItem*>(GetItem());
}

Boolean TSystemMenuSubItemControl::AcceptsSelection() {
  TCustomdxBarControl* parent = GetParent();
  return !(parent && parent->InCustomizingMode()) && inherited::AcceptsSelection();
}

Boolean TSystemMenuSubItemControl::CanDropDown() {
  TdxBarManager* manager = GetBarManager();
  return inherited::CanDropDown() && !(manager && manager->IsDragging());
}

void TSystemMenuSubItemControl::ControlActivate(Boolean immediate, Boolean byMouse) {
  // The menu opens with the child's system menu as it is now.
  orv::TObjectLinkGuard self(this);
  // Rebuilding frees items and links, which may take this control with it; the guard is therefore
  // asked before the inherited call.
  if (TSystemMenuSubItem* item = GetSystemMenuItem()) item->RebuildFromSystemMenu();
  if (self.Alive()) inherited::ControlActivate(immediate, byMouse);
}

void TSystemMenuSubItemControl::DoubleClick() {
  inherited::DoubleClick();
  TSystemMenuSubItem* item = GetSystemMenuItem();
  // The handle is read before the parent closes, since closing may free this control; from then on
  // only the local `child` is used.
  const HWND child = item ? item->GetWindow() : nullptr;
  if (TCustomdxBarControl* parent = GetParent()) parent->Close();
  // The default entry of the child's system menu, normally Close.
  if (HMENU menu = ChildSystemMenu(child)) {
    // FALSE asks for the command identifier, not the position, and flags of 0 skip a disabled
    // default entry. UINT(-1) means there is none, and nothing is sent.
    const UINT command = GetMenuDefaultItem(menu, FALSE, 0);
    if (command != UINT(-1)) SendMessage(child, WM_SYSCOMMAND, WPARAM(command), 0);
  }
}

Integer TSystemMenuSubItemControl::GetWidth() { return GetSystemMetrics(SM_CXSMICON); }
Integer TSystemMenuSubItemControl::GetHeight() { return GetSystemMetrics(SM_CYSMICON); }

void TSystemMenuSubItemControl::Draw(const TRect& rect, Integer hostKind) {
  TCustomdxBarControl* parent = GetParent();
  TcxCanvas* canvas = GetCanvas();
  if (!parent || !canvas) return;
  // Fetched anew for each paint, so a changed icon shows at the next one. This copy belongs to
  // Draw.
  HICON icon = GetMDIChildSmallIcon(GetSystemMenuItem());
  // Painted before the icon test, so a child without an icon still gets a clean background.
  parent->DrawBackground(canvas->GetHandle(), rect, parent->GetBackgroundBrush(), clNone);
  if (!icon) return;
  // The 16 by 16 copy is stretched to the control's rectangle, whose size follows the system's
  // small-icon metrics.
  DrawIconEx(canvas->GetHandle(), rect.Left, rect.Top, icon, rect.Width(), rect.Height(), 0, nullptr, DI_NORMAL);
  // Without this, every paint would leak an icon handle.
  DestroyIcon(icon);
}
