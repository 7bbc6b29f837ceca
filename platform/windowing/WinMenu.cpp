// Native menus and the system menus of windows (see WinMenu.h).
#include "platform/windowing/WinMenu.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <map>
#include <unordered_set>
#include <vector>

#include "platform/runtime/AnsiString.h"
#include "platform/windowing/WindowInternal.h"

// Keeps menus as trees of entries and answers the Win32 menu calls on them. Creating a menu
// records it in a set of live handles, and the calls check a handle against that set before using
// it, so a null or destroyed one gets a failure value. Inserting, deleting and querying an entry
// share one search, by position or by command, which can also report the submenu that holds the
// hit. A menu owns its submenus, so freeing goes down the tree. System menus are built on first
// request, kept by window, and matched to the window's state at each request.
struct HMENU__ {
  struct TEntry {
    UINT Type = MFT_STRING;  // MFT_STRING, MFT_BITMAP or MFT_SEPARATOR
    UINT State = 0;          // MF_GRAYED, MF_DISABLED, MF_CHECKED, MFS_DEFAULT bits
    UINT Id = 0;
    HMENU SubMenu = nullptr;  // owned
    HBITMAP Checked = nullptr;
    HBITMAP Unchecked = nullptr;
    ULONG_PTR Data = 0;
    AnsiString Text;
    HBITMAP Bitmap = nullptr;      // the item bitmap shown beside the text
    HBITMAP TypeBitmap = nullptr;  // a bitmap entry's picture
  };
  bool Popup = false;
  std::vector<TEntry> Entries;
};

namespace {

using TEntry = HMENU__::TEntry;

// Every live menu: a handle that was destroyed is simply no menu any more.
std::unordered_set<HMENU>& LiveMenus() {
  // Allocated once and not deleted, so the set can still be used while other static objects are
  // destroyed at exit.
  static auto* menus = new std::unordered_set<HMENU>;
  return *menus;
}

// The system menus of windows, by window.
std::map<HWND, HMENU>& SystemMenus() {
  static auto* menus = new std::map<HWND, HMENU>;
  return *menus;
}

// Looks up only the handle's value and does not read through it, so it can be asked about a handle
// whose menu is already freed.
HMENU Live(HMENU menu) { return menu && LiveMenus().count(menu) ? menu : nullptr; }

HMENU NewMenu(bool popup) {
  auto* menu = new HMENU__;
  menu->Popup = popup;
  LiveMenus().insert(menu);
  return menu;
}

// Frees the menu with its submenus at every depth. The bitmaps in the entries are not freed here
// and stay with whoever supplied them.
void FreeMenu(HMENU menu) {
  if (!Live(menu)) return;
  // Taken out of the set before the submenus are visited, so a menu met again further down is no
  // longer live and is not freed twice.
  LiveMenus().erase(menu);
  for (TEntry& e : menu->Entries) FreeMenu(e.SubMenu);
  delete menu;
}

// The entry `item` names: by position in `menu`, or by command in `menu` and its submenus.
// `owner` receives the menu that holds it.
TEntry* FindEntry(HMENU menu, UINT item, bool byPosition, HMENU* owner = nullptr, std::size_t* index = nullptr) {
  if (!Live(menu)) return nullptr;
  if (byPosition) {
    // `item` is unsigned, so this one test also refuses UINT(-1), on which AppendMenu relies.
    if (item >= menu->Entries.size()) return nullptr;
    if (owner) *owner = menu;
    if (index) *index = item;
    return &menu->Entries[item];
  }
  // The menu's own commands come first, then the submenus depth first, then submenu handles. If
  // command 5 stands both here and in a submenu, the one here wins.
  for (std::size_t i = 0; i < menu->Entries.size(); ++i) {
    TEntry& e = menu->Entries[i];
    // Separators and submenu entries usually keep Id 0, so without these tests a search for
    // command 0 would stop at them.
    if (!e.SubMenu && e.Type != MFT_SEPARATOR && e.Id == item) {
      if (owner) *owner = menu;
      if (index) *index = i;
      return &e;
    }
  }
  for (TEntry& e : menu->Entries)
    if (e.SubMenu)
      if (TEntry* found = FindEntry(e.SubMenu, item, false, owner, index)) return found;
  // A submenu entry is found by its submenu's handle as its command.
  for (std::size_t i = 0; i < menu->Entries.size(); ++i)
    if (menu->Entries[i].SubMenu && reinterpret_cast<UINT_PTR>(menu->Entries[i].SubMenu) == item) {
      if (owner) *owner = menu;
      if (index) *index = i;
      return &menu->Entries[i];
    }
  return nullptr;
}

// Fills an entry from the arguments of InsertMenu. A separator flag wins over a bitmap flag, and
// anything else is text, empty when `newItem` is null.
bool MakeEntry(UINT flags, UINT_PTR id, const char* newItem, TEntry& e) {
  if (flags & MF_SEPARATOR) {
    e.Type = MFT_SEPARATOR;
  } else if (flags & MF_BITMAP) {
    e.Type = MFT_BITMAP;
    // With MF_BITMAP the text argument carries a bitmap handle, so it is stored as a handle and
    // not read as characters.
    e.TypeBitmap = reinterpret_cast<HBITMAP>(const_cast<char*>(newItem));
  } else {
    e.Type = MFT_STRING;
    if (newItem) e.Text = newItem;
  }
  e.State = flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_DEFAULT);
  if (flags & MF_POPUP) {
    // With MF_POPUP the id argument carries the submenu's handle. A handle that is not live makes
    // the whole insertion fail; otherwise the new entry takes ownership of the submenu.
    HMENU sub = reinterpret_cast<HMENU>(id);
    if (!Live(sub)) return false;
    e.SubMenu = sub;
  } else {
    e.Id = UINT(id);
  }
  return true;
}

void SetEnabled(HMENU menu, UINT command, bool enabled) {
  if (TEntry* e = FindEntry(menu, command, false)) {
    // Both bits are cleared first, so enabling also undoes a plain MF_DISABLED. A command that is
    // no longer in the menu is simply skipped.
    e->State &= ~(MF_GRAYED | MF_DISABLED);
    if (!enabled) e->State |= MF_GRAYED;
  }
}

struct TStandardEntry {
  UINT Command;  // 0: a separator
  orv::AnsiLiteral Text;
  HBITMAP Bitmap;
};

// The standard system menu of a window; an MDI child's closes with Ctrl+F4 and goes on to the
// next child with Ctrl+F6.
HMENU MakeSystemMenu(bool mdiChild) {
  const TStandardEntry entries[] = {
      {UINT(SC_RESTORE), "&Восстановить"_a, HBMMENU_POPUP_RESTORE},
      {UINT(SC_MOVE), "&Переместить"_a, nullptr},
      {UINT(SC_SIZE), "&Размер"_a, nullptr},
      {UINT(SC_MINIMIZE), "&Свернуть"_a, HBMMENU_POPUP_MINIMIZE},
      {UINT(SC_MAXIMIZE), "Р&азвернуть"_a, HBMMENU_POPUP_MAXIMIZE},
      {0, ""_a, nullptr},
      {UINT(SC_CLOSE), mdiChild ? "&Закрыть\tCtrl+F4"_a : "&Закрыть\tAlt+F4"_a, HBMMENU_POPUP_CLOSE},
  };
  HMENU menu = NewMenu(true);
  for (const TStandardEntry& s : entries) {
    TEntry e;
    if (!s.Command) {
      e.Type = MFT_SEPARATOR;
    } else {
      e.Id = s.Command;
      e.Text = AnsiString(s.Text);
      e.Bitmap = s.Bitmap;
    }
    menu->Entries.push_back(e);
  }
  if (mdiChild) {
    TEntry separator;
    separator.Type = MFT_SEPARATOR;
    menu->Entries.push_back(separator);
    TEntry next;
    next.Id = UINT(SC_NEXTWINDOW);
    next.Text = AnsiString("С&ледующее\tCtrl+F6"_a);
    menu->Entries.push_back(next);
  }
  // Has to follow the filling of the menu, because the default is found by searching the entries
  // for the command.
  SetMenuDefaultItem(menu, UINT(SC_CLOSE), FALSE);
  return menu;
}

// The entries that follow the window: Restore for a minimized or maximized window, Move unless
// maximized, Size for a sizable window in its normal state, Minimize and Maximize for a window
// with that box that is not in that state already; Close only for a class that allows closing.
void UpdateSystemMenu(HWND window, HMENU menu) {
  const DWORD style = DWORD(GetWindowLongPtr(window, GWL_STYLE));
  const bool iconic = IsIconic(window), zoomed = IsZoomed(window);
  // A minimized window gets both Restore and Maximize, the latter if it has the box, while Size is
  // greyed.
  SetEnabled(menu, UINT(SC_RESTORE), iconic || zoomed);
  SetEnabled(menu, UINT(SC_MOVE), !zoomed);
  SetEnabled(menu, UINT(SC_SIZE), (style & WS_THICKFRAME) && !iconic && !zoomed);
  SetEnabled(menu, UINT(SC_MINIMIZE), (style & WS_MINIMIZEBOX) && !iconic);
  SetEnabled(menu, UINT(SC_MAXIMIZE), (style & WS_MAXIMIZEBOX) && !zoomed);
  // Close is only ever greyed here and not enabled again, so a Close that the program greyed
  // through EnableMenuItem stays grey at the next update.
  if (GetClassLongPtr(window, GCL_STYLE) & CS_NOCLOSE) SetEnabled(menu, UINT(SC_CLOSE), false);
}

}  // namespace

HMENU CreateMenu() { return NewMenu(false); }
HMENU CreatePopupMenu() { return NewMenu(true); }

BOOL DestroyMenu(HMENU menu) {
  if (!Live(menu)) return FALSE;
  // A system menu must also leave the window map; otherwise GetSystemMenu would hand out the freed
  // handle. Once it is gone, the next request builds a new one.
  for (auto it = SystemMenus().begin(); it != SystemMenus().end(); ++it)
    if (it->second == menu) {
      SystemMenus().erase(it);
      break;
    }
  FreeMenu(menu);
  return TRUE;
}

BOOL IsMenu(HMENU menu) { return Live(menu) ? TRUE : FALSE; }

BOOL AppendMenu(HMENU menu, UINT flags, UINT_PTR id, const char* newItem) {
  // UINT(-1) lies past the end of the list, so InsertMenu finds no entry there and appends.
  // MF_BYPOSITION keeps it from being searched for as a command.
  return InsertMenu(menu, UINT(-1), flags | MF_BYPOSITION, id, newItem);
}

BOOL InsertMenu(HMENU menu, UINT position, UINT flags, UINT_PTR id, const char* newItem) {
  if (!Live(menu)) return FALSE;
  TEntry e;
  if (!MakeEntry(flags, id, newItem, e)) return FALSE;
  HMENU owner = menu;
  std::size_t index = menu->Entries.size();
  if (!FindEntry(menu, position, (flags & MF_BYPOSITION) != 0, &owner, &index)) {
    // A command that names no entry appends, as a position past the end does.
    owner = menu;
    index = menu->Entries.size();
  }
  // The new entry goes before the one found. By command that may be inside a submenu, so the
  // insertion uses `owner` and not `menu`.
  owner->Entries.insert(owner->Entries.begin() + std::ptrdiff_t(index), e);
  // A menu has at most one default entry, so a new default takes the mark from its siblings.
  if (e.State & MF_DEFAULT) {
    for (std::size_t i = 0; i < owner->Entries.size(); ++i)
      if (i != index) owner->Entries[i].State &= ~MF_DEFAULT;
  }
  return TRUE;
}

BOOL DeleteMenu(HMENU menu, UINT position, UINT flags) {
  HMENU owner = nullptr;
  std::size_t index = 0;
  if (!FindEntry(menu, position, (flags & MF_BYPOSITION) != 0, &owner, &index)) return FALSE;
  // The submenu handle is read before the erase destroys the entry that holds it; the submenu is
  // then freed with its whole tree.
  HMENU sub = owner->Entries[index].SubMenu;
  owner->Entries.erase(owner->Entries.begin() + std::ptrdiff_t(index));
  FreeMenu(sub);
  return TRUE;
}

int GetMenuItemCount(HMENU menu) { return Live(menu) ? int(menu->Entries.size()) : -1; }

BOOL GetMenuItemInfo(HMENU menu, UINT item, BOOL byPosition, MENUITEMINFO* info) {
  if (!info) return FALSE;
  // Two structure sizes are accepted: the full one and the shorter one that ends before hbmpItem.
  // For the shorter one that field is not written, since it lies outside the caller's memory.
  const bool whole = info->cbSize >= sizeof(MENUITEMINFO);
  if (!whole && info->cbSize != offsetof(MENUITEMINFO, hbmpItem)) return FALSE;
  const TEntry* e = FindEntry(menu, item, byPosition != 0);
  if (!e) return FALSE;
  const UINT mask = info->fMask;
  if (mask & MIIM_STATE) info->fState = e->State & (MFS_GRAYED | MFS_CHECKED | MFS_HILITE | MFS_DEFAULT);
  // A submenu entry has no command of its own, so its submenu's handle is reported as the id.
  if (mask & MIIM_ID) info->wID = e->SubMenu ? UINT(reinterpret_cast<UINT_PTR>(e->SubMenu)) : e->Id;
  if (mask & MIIM_SUBMENU) info->hSubMenu = e->SubMenu;
  if (mask & MIIM_CHECKMARKS) {
    info->hbmpChecked = e->Checked;
    info->hbmpUnchecked = e->Unchecked;
  }
  if (mask & MIIM_DATA) info->dwItemData = e->Data;
  if (mask & (MIIM_TYPE | MIIM_FTYPE)) info->fType = e->Type;
  if ((mask & MIIM_BITMAP) || ((mask & MIIM_TYPE) && whole)) {
    if (whole) info->hbmpItem = e->Bitmap;
  }
  if (mask & (MIIM_TYPE | MIIM_STRING)) {
    // Only MIIM_TYPE hands a bitmap entry's handle back through dwTypeData; MIIM_STRING alone
    // leaves the pointer as it is and reports length 0.
    if (e->Type == MFT_BITMAP && (mask & MIIM_TYPE)) {
      info->dwTypeData = reinterpret_cast<char*>(e->TypeBitmap);
      info->cch = 0;
    } else if (e->Type == MFT_STRING) {
      const UINT length = UINT(e->Text.size());
      // `cch` is the buffer size on entry and the copied length on return: with 5 and a text of 10
      // characters, 4 are copied, a zero is added and cch becomes 4. Without a buffer it returns
      // the full length, so the caller must allocate one more for the zero.
      if (info->dwTypeData && info->cch > 0) {
        const UINT n = std::min(length, info->cch - 1);
        std::memcpy(info->dwTypeData, e->Text.data(), n);
        info->dwTypeData[n] = '\0';
        info->cch = n;
      } else {
        info->cch = length;
      }
    } else {
      info->cch = 0;
    }
  }
  return TRUE;
}

int GetMenuString(HMENU menu, UINT item, char* text, int maxCount, UINT flags) {
  const TEntry* e = FindEntry(menu, item, (flags & MF_BYPOSITION) != 0);
  const AnsiString found = e && e->Type == MFT_STRING ? e->Text : AnsiString();
  // Without a usable buffer the result is the full length, excluding the closing zero. With one,
  // at most maxCount - 1 characters are copied and their number is returned.
  if (!text || maxCount <= 0) return int(found.size());
  const int n = std::min(int(found.size()), maxCount - 1);
  if (n > 0) std::memcpy(text, found.data(), std::size_t(n));
  text[n] = '\0';
  return n;
}

UINT GetMenuState(HMENU menu, UINT item, UINT flags) {
  const TEntry* e = FindEntry(menu, item, (flags & MF_BYPOSITION) != 0);
  if (!e) return UINT(-1);
  UINT state = e->State | e->Type;
  // For a submenu the low byte keeps the flags and the next byte holds the number of its entries,
  // capped at 255 so that it fits. The mask drops higher state bits, which would mix with the
  // count.
  if (e->SubMenu) state = (state & 0xFF) | MF_POPUP | (UINT(std::min<std::size_t>(e->SubMenu->Entries.size(), 0xFF)) << 8);
  return state;
}

int EnableMenuItem(HMENU menu, UINT item, UINT enable) {
  TEntry* e = FindEntry(menu, item, (enable & MF_BYPOSITION) != 0);
  if (!e) return -1;
  // The old bits are the result, so 0 means the entry was enabled, while -1 means there is no such
  // entry.
  const int before = int(e->State & (MF_GRAYED | MF_DISABLED));
  e->State = (e->State & ~(MF_GRAYED | MF_DISABLED)) | (enable & (MF_GRAYED | MF_DISABLED));
  return before;
}

BOOL SetMenuDefaultItem(HMENU menu, UINT item, UINT byPosition) {
  if (!Live(menu)) return FALSE;
  // UINT(-1) removes the default mark from all entries of this menu.
  if (item == UINT(-1)) {
    for (TEntry& e : menu->Entries) e.State &= ~MF_DEFAULT;
    return TRUE;
  }
  std::size_t index = 0;
  if (byPosition) {
    if (item >= menu->Entries.size()) return FALSE;
    index = item;
  } else {
    // Searches this menu only, not its submenus as FindEntry does, because the default mark is
    // kept per menu. If nothing matches, the old default stays.
    auto it = std::find_if(menu->Entries.begin(), menu->Entries.end(),
                           [item](const TEntry& e) { return !e.SubMenu && e.Type != MFT_SEPARATOR && e.Id == item; });
    if (it == menu->Entries.end()) return FALSE;
    index = std::size_t(it - menu->Entries.begin());
  }
  for (std::size_t i = 0; i < menu->Entries.size(); ++i) {
    if (i == index) menu->Entries[i].State |= MF_DEFAULT;
    else menu->Entries[i].State &= ~MF_DEFAULT;
  }
  return TRUE;
}

UINT GetMenuDefaultItem(HMENU menu, UINT byPosition, UINT flags) {
  if (!Live(menu)) return UINT(-1);
  for (std::size_t i = 0; i < menu->Entries.size(); ++i) {
    const TEntry& e = menu->Entries[i];
    if (!(e.State & MF_DEFAULT)) continue;
    // A greyed or disabled default counts as none unless the caller passes GMDI_USEDISABLED.
    if ((e.State & (MF_GRAYED | MF_DISABLED)) && !(flags & GMDI_USEDISABLED)) return UINT(-1);
    if (e.SubMenu && (flags & GMDI_GOINTOPOPUPS)) {
      // If the submenu has no usable default, the submenu entry itself is the answer. With
      // `byPosition`, a result found inside counts within the submenu, not within `menu`.
      const UINT inner = GetMenuDefaultItem(e.SubMenu, byPosition, flags);
      if (inner != UINT(-1)) return inner;
    }
    if (byPosition) return UINT(i);
    return e.SubMenu ? UINT(reinterpret_cast<UINT_PTR>(e.SubMenu)) : e.Id;
  }
  return UINT(-1);
}

HMENU GetSystemMenu(HWND window, BOOL revert) {
  if (!IsWindow(window)) return nullptr;
  auto& menus = SystemMenus();
  auto it = menus.find(window);
  // Reverting only drops the kept menu and returns nullptr; the next plain call builds a standard
  // one. It comes before the WS_SYSMENU test, so it also works after the window has lost that
  // style.
  if (revert) {
    if (it != menus.end()) {
      HMENU menu = it->second;
      menus.erase(it);
      FreeMenu(menu);
    }
    return nullptr;
  }
  if (!(GetWindowLongPtr(window, GWL_STYLE) & WS_SYSMENU)) return nullptr;
  HMENU menu;
  if (it != menus.end()) {
    menu = it->second;
  } else {
    menu = MakeSystemMenu((GetWindowLongPtr(window, GWL_EXSTYLE) & WS_EX_MDICHILD) != 0);
    menus[window] = menu;
  }
  // Runs for a kept menu too, since the window may have been minimized, maximized or restyled
  // since the last call. The program's own added entries are left alone.
  UpdateSystemMenu(window, menu);
  return menu;
}

void orv::win::ForgetSystemMenu(HWND window) {
  auto& menus = SystemMenus();
  auto it = menus.find(window);
  if (it == menus.end()) return;
  HMENU menu = it->second;
  // The map entry goes along with the menu; if it stayed, a later window with the same handle
  // value would be given a freed menu.
  menus.erase(it);
  FreeMenu(menu);
}
