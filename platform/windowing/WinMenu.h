// Native menus of the window system: menus as handles with entries (text, command, state,
// bitmaps, submenus) that a program builds and reads, and the system menu of each window.
//
// These are the window system's own menus, apart from the class library's TMainMenu and
// TPopupMenu (platform/controls/Menus.h), which draw themselves. Nothing shows a native menu on
// the screen here: programs read them and draw them in their own way (a bar's system-menu
// item does).
//
// System menus: GetSystemMenu(window, FALSE) gives a window with WS_SYSMENU its own copy of the
// standard menu, made on first use: Restore, Move, Size, Minimize, Maximize, a separator and
// Close (the default entry); an MDI child's (WS_EX_MDICHILD) Close names Ctrl+F4 and it has Next
// with Ctrl+F6. Each call sets the entries that follow the window's state and styles (Restore,
// Move, Size, Minimize, Maximize) enabled or grayed; Close and the program's own entries keep
// what the program set. GetSystemMenu(window, TRUE) throws the copy away, so the next call gives
// the standard menu again. The copy goes with the window. A chosen entry reaches the window as
// WM_SYSCOMMAND with the entry's command.
//
// Entries are found by command (MF_BYCOMMAND, also inside submenus) or by position
// (MF_BYPOSITION). Text is Windows-1251; a tab separates an entry's caption from the name of its
// shortcut.
#pragma once

#include "platform/windowing/WinTypes.h"

// ---- Flags of AppendMenu, InsertMenu, DeleteMenu, EnableMenuItem, GetMenuState ----------------

constexpr UINT MF_BYCOMMAND = 0x0000;
constexpr UINT MF_BYPOSITION = 0x0400;
constexpr UINT MF_STRING = 0x0000;
constexpr UINT MF_ENABLED = 0x0000;
constexpr UINT MF_GRAYED = 0x0001;
constexpr UINT MF_DISABLED = 0x0002;
constexpr UINT MF_BITMAP = 0x0004;
constexpr UINT MF_UNCHECKED = 0x0000;
constexpr UINT MF_CHECKED = 0x0008;
constexpr UINT MF_POPUP = 0x0010;
constexpr UINT MF_HILITE = 0x0080;
constexpr UINT MF_SEPARATOR = 0x0800;
constexpr UINT MF_DEFAULT = 0x1000;

// ---- MENUITEMINFO ------------------------------------------------------------------------------

constexpr UINT MIIM_STATE = 0x0001;
constexpr UINT MIIM_ID = 0x0002;
constexpr UINT MIIM_SUBMENU = 0x0004;
constexpr UINT MIIM_CHECKMARKS = 0x0008;
constexpr UINT MIIM_TYPE = 0x0010;  // type, text and (for a whole structure) the item bitmap
constexpr UINT MIIM_DATA = 0x0020;
constexpr UINT MIIM_STRING = 0x0040;
constexpr UINT MIIM_BITMAP = 0x0080;
constexpr UINT MIIM_FTYPE = 0x0100;

constexpr UINT MFT_STRING = 0x0000;
constexpr UINT MFT_BITMAP = 0x0004;
constexpr UINT MFT_SEPARATOR = 0x0800;

constexpr UINT MFS_ENABLED = 0x0000;
constexpr UINT MFS_GRAYED = 0x0003;  // grayed or disabled: either bit
constexpr UINT MFS_DISABLED = 0x0003;
constexpr UINT MFS_CHECKED = 0x0008;
constexpr UINT MFS_HILITE = 0x0080;
constexpr UINT MFS_DEFAULT = 0x1000;

// The system's own item bitmaps of the system menu's entries (not bitmap handles).
inline const HBITMAP HBMMENU_POPUP_CLOSE = reinterpret_cast<HBITMAP>(std::uintptr_t(8));
inline const HBITMAP HBMMENU_POPUP_RESTORE = reinterpret_cast<HBITMAP>(std::uintptr_t(9));
inline const HBITMAP HBMMENU_POPUP_MAXIMIZE = reinterpret_cast<HBITMAP>(std::uintptr_t(10));
inline const HBITMAP HBMMENU_POPUP_MINIMIZE = reinterpret_cast<HBITMAP>(std::uintptr_t(11));

// GetMenuDefaultItem: a disabled default entry counts too; look into the default's submenu.
constexpr UINT GMDI_USEDISABLED = 0x0001;
constexpr UINT GMDI_GOINTOPOPUPS = 0x0002;

struct MENUITEMINFO {
  UINT cbSize = 0;  // sizeof(MENUITEMINFO), or offsetof(hbmpItem) without the item bitmap
  UINT fMask = 0;
  UINT fType = 0;
  UINT fState = 0;
  UINT wID = 0;
  HMENU hSubMenu = nullptr;
  HBITMAP hbmpChecked = nullptr;
  HBITMAP hbmpUnchecked = nullptr;
  ULONG_PTR dwItemData = 0;
  char* dwTypeData = nullptr;  // the text buffer (a bitmap entry: its bitmap)
  UINT cch = 0;                // the buffer's size in; the text's length out
  HBITMAP hbmpItem = nullptr;
};

// ---- Menus --------------------------------------------------------------------------------------

HMENU CreateMenu();
HMENU CreatePopupMenu();
// Frees the menu and the submenus of its entries.
BOOL DestroyMenu(HMENU menu);
BOOL IsMenu(HMENU menu);

// `flags`: MF_STRING (newItem the text), MF_BITMAP (newItem the HBITMAP), MF_SEPARATOR, with
// MF_POPUP `id` is the submenu (the menu takes it), and MF_GRAYED, MF_DISABLED, MF_CHECKED.
BOOL AppendMenu(HMENU menu, UINT flags, UINT_PTR id, const char* newItem);
// Before the entry `position` names (MF_BYPOSITION, or by command); a position past the end
// appends.
BOOL InsertMenu(HMENU menu, UINT position, UINT flags, UINT_PTR id, const char* newItem);
// Removes the entry and frees its submenu.
BOOL DeleteMenu(HMENU menu, UINT position, UINT flags);
// -1 for a handle that is no menu.
int GetMenuItemCount(HMENU menu);
BOOL GetMenuItemInfo(HMENU menu, UINT item, BOOL byPosition, MENUITEMINFO* info);
// Copies the entry's text (at most `maxCount` - 1 characters); answers its length, 0 for an
// entry without text or none found. A null buffer answers the length.
int GetMenuString(HMENU menu, UINT item, char* text, int maxCount, UINT flags);
// The entry's MF_ flags (state and type); for a submenu entry MF_POPUP and the submenu's entry
// count in the high byte of the low word. UINT(-1) when there is no such entry.
UINT GetMenuState(HMENU menu, UINT item, UINT flags);
// MF_ENABLED, MF_GRAYED or MF_DISABLED (with MF_BYCOMMAND or MF_BYPOSITION); answers the
// entry's state before (MF_GRAYED, MF_DISABLED bits), or -1 for no such entry.
int EnableMenuItem(HMENU menu, UINT item, UINT enable);
// UINT(-1) as `item` takes the default from every entry.
BOOL SetMenuDefaultItem(HMENU menu, UINT item, UINT byPosition);
// The default entry's command (or position); UINT(-1) when there is none (or it is disabled
// and GMDI_USEDISABLED is not given).
UINT GetMenuDefaultItem(HMENU menu, UINT byPosition, UINT flags);

// The window's system menu (see the top of this file); nullptr for a window without WS_SYSMENU,
// and always for `revert` TRUE.
HMENU GetSystemMenu(HWND window, BOOL revert);

namespace orv::win {

// The window system frees a window's system menu when the window goes.
void ForgetSystemMenu(HWND window);

}  // namespace orv::win
