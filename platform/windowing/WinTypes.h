// Types, records and constants of the platform's window interface (see User.h), kept apart so
// that headers which only pass window handles and message parameters around stay light.
//
// Window handles are opaque: the value names a window of our window system and never a freed
// object, so a handle of a destroyed window simply stops being a window (IsWindow false).
#pragma once

#include <cstdint>

#include "platform/drawing/GdiTypes.h"

// ---- Scalar types -----------------------------------------------------------------------------

using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using LONG_PTR = std::intptr_t;
using UINT_PTR = std::uintptr_t;
using DWORD_PTR = std::uintptr_t;
using ATOM = WORD;
using SHORT = std::int16_t;
using HGLOBAL = void*;

// Results of type BOOL count as true for any nonzero value, so test them against FALSE or
// directly; a comparison with TRUE misses an answer such as 2.
constexpr BOOL TRUE = 1;
constexpr BOOL FALSE = 0;

// ---- Handles ----------------------------------------------------------------------------------

struct HWND__;
// These handle structs are declared without a body: a handle can be copied and compared but not
// dereferenced. Distinct struct names make the compiler reject an HMENU where an HWND is wanted,
// except for the pairs that share one struct below (HINSTANCE with HMODULE, HICON with HCURSOR).
struct HMENU__;
struct HINSTANCE__;
struct HICON__;
struct HHOOK__;
struct HMONITOR__;
struct HDWP__;

using HWND = HWND__*;
using HMENU = HMENU__*;
using HINSTANCE = HINSTANCE__*;
using HMODULE = HINSTANCE__*;
using HICON = HICON__*;
using HCURSOR = HICON__*;
using HHOOK = HHOOK__*;
using HMONITOR = HMONITOR__*;
using HDWP = HDWP__*;

using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);
using HOOKPROC = LRESULT (*)(int code, WPARAM, LPARAM);
using TIMERPROC = void (*)(HWND, UINT message, UINT_PTR id, DWORD time);
using WNDENUMPROC = BOOL (*)(HWND, LPARAM);
using FARPROC = void (*)();

// ---- Packing helpers --------------------------------------------------------------------------

constexpr WORD LOWORD(std::uintptr_t v) { return WORD(v & 0xFFFF); }
// Takes bits 16 to 31 and drops anything above them, so a sign-extended 64-bit parameter gives the
// same answer as its 32-bit form: 0x12345678 gives 0x1234.
constexpr WORD HIWORD(std::uintptr_t v) { return WORD((v >> 16) & 0xFFFF); }
constexpr BYTE LOBYTE(std::uintptr_t v) { return BYTE(v & 0xFF); }
// The high byte of the low word, not of the whole value: 0x12345678 gives 0x56, and LOBYTE gives
// 0x78.
constexpr BYTE HIBYTE(std::uintptr_t v) { return BYTE((v >> 8) & 0xFF); }
// Both halves are widened to DWORD before the shift. A WORD alone would be promoted to int, and a
// high word of 0x8000 or more would then be shifted into the sign bit. Low 0x5678 and high 0x1234
// give 0x12345678.
constexpr DWORD MAKELONG(WORD low, WORD high) { return DWORD(low) | (DWORD(high) << 16); }
// Packs two values, each cut to 16 bits, with `low` in the low word. MAKELPARAM(10, -5) builds
// 0xFFFB000A, from which GET_X_LPARAM and GET_Y_LPARAM read 10 and -5 back.
constexpr LPARAM MAKELPARAM(int low, int high) {
  // The step through int32_t sign-extends the packed value to the full width of LPARAM, so
  // MAKELPARAM(-1, -1) equals -1 on 64-bit builds too. Without it the result would be the positive
  // 0xFFFFFFFF and a comparison with -1 would fail.
  return LPARAM(std::int32_t(MAKELONG(WORD(low), WORD(high))));
}
// Unlike MAKELPARAM this zero-extends, since WPARAM is unsigned: MAKEWPARAM(0, -120) is 0xFF880000
// with clear upper bits. GET_WHEEL_DELTA_WPARAM still reads -120 from it, because it looks at bits
// 16 to 31 alone.
constexpr WPARAM MAKEWPARAM(int low, int high) { return WPARAM(MAKELONG(WORD(low), WORD(high))); }
constexpr LRESULT MAKELRESULT(int low, int high) {
  return LRESULT(std::int32_t(MAKELONG(WORD(low), WORD(high))));
}
// Signed coordinates packed in a message parameter.
constexpr int GET_X_LPARAM(LPARAM v) { return SHORT(LOWORD(std::uintptr_t(v))); }
// The SHORT cast restores the sign that HIWORD loses: a high word of 0xFFFB is -5, not 65531.
// Negative coordinates are ordinary with a monitor left of or above the primary one, or while the
// mouse is captured, so plain LOWORD and HIWORD do not do for positions.
constexpr int GET_Y_LPARAM(LPARAM v) { return SHORT(HIWORD(std::uintptr_t(v))); }
constexpr POINT MAKEPOINT(LPARAM v) { return {GET_X_LPARAM(v), GET_Y_LPARAM(v)}; }
// Undoes MAKEPOINT as long as both coordinates lie in -32768..32767. Beyond that range the upper
// bits are lost: X = 40000 comes back as -25536.
constexpr LPARAM PointToLParam(POINT p) { return MAKELPARAM(p.X, p.Y); }
// The rotation is signed: a high word of 0xFF88 is -120, one notch towards the user. The low word
// of the same parameter holds the MK_ flags that GET_KEYSTATE_WPARAM reads.
constexpr int GET_WHEEL_DELTA_WPARAM(WPARAM v) { return SHORT(HIWORD(v)); }
constexpr int GET_KEYSTATE_WPARAM(WPARAM v) { return LOWORD(v); }
// The rotation that counts as one notch, so a delta of 240 is two. Finer wheels report smaller
// steps, which a reader has to add up until they reach 120; dividing each message on its own would
// round them to 0.
constexpr int WHEEL_DELTA = 120;
// A marker in the scroll-lines setting (SPI_GETWHEELSCROLLLINES) that means one page per notch.
// Test for it before multiplying by the setting, or it is taken for about four billion lines.
constexpr UINT WHEEL_PAGESCROLL = 0xFFFFFFFF;

// An integer resource identifier in place of a name (cursors, classes).
inline const char* MAKEINTRESOURCE(int id) {
  // The cut to WORD keeps the result below 0x10000, which is what lets IS_INTRESOURCE tell it from
  // a real string address. Ids above 65535 wrap: 65537 becomes 1. The result is a number in
  // pointer form and must not be dereferenced.
  return reinterpret_cast<const char*>(std::uintptr_t(WORD(id)));
}
// Ask this before reading a name as text. A null pointer also answers true, because its value
// shifted by 16 is 0, so code that gives null its own meaning has to check for it first.
inline bool IS_INTRESOURCE(const char* name) { return (std::uintptr_t(name) >> 16) == 0; }

// ---- Records ----------------------------------------------------------------------------------

struct MSG {
  HWND hwnd = nullptr;
  UINT message = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  DWORD time = 0;
  POINT pt;
  // The window system's own: the character a key message carries from the keyboard (1 + the
  // Windows-1251 byte; 0 when TranslateMessage maps the key itself).
  DWORD lPrivate = 0;
};

// A class is known by its lpszClassName, and the window procedure, cursor and background given
// here are shared by its windows. Members left at their defaults are zero or null.
struct WNDCLASS {
  UINT style = 0;
  WNDPROC lpfnWndProc = nullptr;
  int cbClsExtra = 0;
  // Extra bytes kept for each window, reached through the window-long calls with offsets from 0
  // upwards. The negative GWL_ and GWLP_ indexes name the window system's own fields, so the two
  // do not collide.
  int cbWndExtra = 0;
  HINSTANCE hInstance = nullptr;
  HICON hIcon = nullptr;
  HCURSOR hCursor = nullptr;
  // The 1 is added because colour index 0 is a valid system colour; without it that colour would
  // be a null brush, which means no background at all.
  HBRUSH hbrBackground = nullptr;  // a brush, or (HBRUSH)(COLOR_x + 1)
  const char* lpszMenuName = nullptr;
  const char* lpszClassName = nullptr;
};

// The members run in the reverse of CreateWindowEx's argument order, so height comes before width
// and y before x. Fill it by member name; a positional initialiser in the usual x, y, cx, cy order
// would swap them.
struct CREATESTRUCT {
  void* lpCreateParams = nullptr;
  HINSTANCE hInstance = nullptr;
  HMENU hMenu = nullptr;
  HWND hwndParent = nullptr;
  int cy = 0;
  int cx = 0;
  int y = 0;
  int x = 0;
  // Signed here, while the WS_ constants are DWORD: a popup's style (0x80000000 set) reads as a
  // negative number. Test it with a bit mask, not with a greater-than comparison.
  LONG style = 0;
  const char* lpszName = nullptr;
  // May be a class atom in pointer form rather than text, so check it with IS_INTRESOURCE before
  // comparing strings. The same goes for a class name passed in WNDCLASS or MDICREATESTRUCT.
  const char* lpszClass = nullptr;
  DWORD dwExStyle = 0;
};

// What an MDI client window is created with (CreateWindowEx's last argument): the frame's
// window menu and the first id of the children.
struct CLIENTCREATESTRUCT {
  HMENU hWindowMenu = nullptr;
  UINT idFirstChild = 0;
};

// WM_MDICREATE's record: the child the MDI client creates (x, y, cx, cy may be CW_USEDEFAULT).
// The child's CREATESTRUCT carries a pointer to it as lpCreateParams.
struct MDICREATESTRUCT {
  const char* szClass = nullptr;
  const char* szTitle = nullptr;
  HANDLE hOwner = nullptr;
  // The order here is x, y, cx, cy, the opposite of CREATESTRUCT, so the two records have to be
  // copied member by member.
  int x = 0;
  int y = 0;
  int cx = 0;
  int cy = 0;
  DWORD style = 0;
  // The program's own value for the child. Inside the child's creation messages it is one step
  // further away than for other windows: CREATESTRUCT::lpCreateParams points to this record, and
  // the value is read from it.
  LPARAM lParam = 0;
};

struct WINDOWPOS {
  HWND hwnd = nullptr;
  // A real window to be placed behind, or one of the HWND_TOP family of markers. It has no meaning
  // when flags holds SWP_NOZORDER, so look at the flags before using it.
  HWND hwndInsertAfter = nullptr;
  int x = 0;
  int y = 0;
  int cx = 0;
  int cy = 0;
  UINT flags = 0;
};

// Used in both directions when WM_NCCALCSIZE arrives with a nonzero wParam. rgrc[0] comes in as
// the proposed window rectangle and leaves as the client rectangle; rgrc[1] and rgrc[2] come in as
// the old window and old client rectangles. With wParam zero, lParam points to a single RECT
// instead, and reading this record would run past it.
struct NCCALCSIZE_PARAMS {
  RECT rgrc[3];
  WINDOWPOS* lppos = nullptr;
};

// Arrives with the defaults filled in, and a handler overwrites just the limits it wants to
// change. Clearing the whole record would reduce the tracking and maximized sizes to nothing.
struct MINMAXINFO {
  POINT ptReserved;
  POINT ptMaxSize;
  POINT ptMaxPosition;
  POINT ptMinTrackSize;
  POINT ptMaxTrackSize;
};

struct PAINTSTRUCT {
  HDC hdc = nullptr;
  // Nonzero when the background still needs erasing after BeginPaint, which is then up to the
  // painting code.
  BOOL fErase = FALSE;
  RECT rcPaint;
  BOOL fRestore = FALSE;
  BOOL fIncUpdate = FALSE;
  BYTE rgbReserved[32] = {};
};

// Handed to a WH_CALLWNDPROC hook through its lParam. The members run in the reverse of a window
// procedure's argument order, so read them by name.
struct CWPSTRUCT {
  LPARAM lParam = 0;
  WPARAM wParam = 0;
  UINT message = 0;
  HWND hwnd = nullptr;
};

// The WH_CALLWNDPROCRET counterpart of CWPSTRUCT. lResult stands first, so every other member lies
// further in and the two records cannot be cast to one another.
struct CWPRETSTRUCT {
  LRESULT lResult = 0;
  LPARAM lParam = 0;
  WPARAM wParam = 0;
  UINT message = 0;
  HWND hwnd = nullptr;
};

struct MOUSEHOOKSTRUCT {
  POINT pt;
  HWND hwnd = nullptr;
  UINT wHitTestCode = 0;
  ULONG_PTR dwExtraInfo = 0;
};

// Derives from the plain record, so a hook that knows just MOUSEHOOKSTRUCT can read the same
// pointer. For wheel messages the high word of mouseData holds the signed rotation in units of
// WHEEL_DELTA.
struct MOUSEHOOKSTRUCTEX : MOUSEHOOKSTRUCT {
  DWORD mouseData = 0;
};

struct TRACKMOUSEEVENT {
  // A default member initialiser sees the struct as complete, so sizeof here covers the members
  // declared below as well. The size follows by itself when a member is added, unlike the records
  // that give it as a number.
  DWORD cbSize = sizeof(TRACKMOUSEEVENT);
  DWORD dwFlags = 0;
  HWND hwndTrack = nullptr;
  DWORD dwHoverTime = 0;
};

struct SCROLLINFO {
  // The size of the seven 4-byte members: 7 x 4 = 28. It is written as a number, so it has to be
  // changed by hand if the members change.
  UINT cbSize = 28;
  UINT fMask = 0;
  int nMin = 0;
  int nMax = 0;
  // The page also limits the position: the highest one that can be reached is nMax - nPage + 1.
  // With a range of 0..99 and a page of 10 that is 90, not 99. A page of 0 leaves the full range
  // reachable.
  UINT nPage = 0;
  int nPos = 0;
  int nTrackPos = 0;
};

struct SCROLLBARINFO {
  // With 4-byte members this is 4 for the size, 16 for the rectangle, 16 for the four ints and 24
  // for the six states: 60 in all.
  DWORD cbSize = 60;
  RECT rcScrollBar;
  int dxyLineButton = 0;
  int xyThumbTop = 0;
  int xyThumbBottom = 0;
  int reserved = 0;
  // Entry 0 is the state of the bar as a whole, and the others are its parts from the first arrow
  // to the last. Each is a set of STATE_SYSTEM_ bits, with 0 for a normal, usable part.
  DWORD rgstate[6] = {};
};

struct NONCLIENTMETRICS {
  // Counts the five LOGFONT members too, so the size changes with that type. A fresh record is
  // ready to pass; one that was zeroed with memset has lost its size and needs it set again.
  UINT cbSize = sizeof(NONCLIENTMETRICS);
  int iBorderWidth = 0;
  int iScrollWidth = 0;
  int iScrollHeight = 0;
  int iCaptionWidth = 0;
  int iCaptionHeight = 0;
  LOGFONT lfCaptionFont;
  int iSmCaptionWidth = 0;
  int iSmCaptionHeight = 0;
  LOGFONT lfSmCaptionFont;
  int iMenuWidth = 0;
  int iMenuHeight = 0;
  LOGFONT lfMenuFont;
  LOGFONT lfStatusFont;
  LOGFONT lfMessageFont;
};

struct ICONMETRICS {
  UINT cbSize = sizeof(ICONMETRICS);
  int iHorzSpacing = 0;
  int iVertSpacing = 0;
  int iTitleWrap = 0;
  LOGFONT lfFont;
};

struct MONITORINFO {
  // With 4-byte members this is 4 for the size, 16 for each of the two rectangles and 4 for the
  // flags: 40 in all.
  DWORD cbSize = 40;
  RECT rcMonitor;
  // The monitor's area without the taskbar and docked bars. Both rectangles are in virtual-screen
  // coordinates, so left and top can be negative on a secondary monitor.
  RECT rcWork;
  DWORD dwFlags = 0;
};

struct WINDOWPLACEMENT {
  UINT length = sizeof(WINDOWPLACEMENT);
  UINT flags = 0;
  UINT showCmd = 0;
  POINT ptMinPosition;
  POINT ptMaxPosition;
  // The place the window returns to when restored, kept while it is minimized or maximized; its
  // current rectangle would give the wrong answer then. For ordinary top-level windows it is in
  // workspace coordinates, which can be offset from screen coordinates by a taskbar at the top or
  // left.
  RECT rcNormalPosition;
};

struct HIGHCONTRAST {
  UINT cbSize = sizeof(HIGHCONTRAST);
  DWORD dwFlags = 0;
  char* lpszDefaultScheme = nullptr;
};

// ---- Window styles ----------------------------------------------------------------------------

constexpr DWORD WS_OVERLAPPED = 0x00000000;
// WS_OVERLAPPED is 0 and cannot be tested for: an overlapped window is one with neither this bit
// nor WS_CHILD.
constexpr DWORD WS_POPUP = 0x80000000;
constexpr DWORD WS_CHILD = 0x40000000;
constexpr DWORD WS_MINIMIZE = 0x20000000;
constexpr DWORD WS_VISIBLE = 0x10000000;
constexpr DWORD WS_DISABLED = 0x08000000;
constexpr DWORD WS_CLIPSIBLINGS = 0x04000000;
constexpr DWORD WS_CLIPCHILDREN = 0x02000000;
constexpr DWORD WS_MAXIMIZE = 0x01000000;
constexpr DWORD WS_BORDER = 0x00800000;
constexpr DWORD WS_DLGFRAME = 0x00400000;
// Two bits, 0x00C00000, so a title bar is tested with (style & WS_CAPTION) == WS_CAPTION. A plain
// nonzero test would also accept a window that has just WS_BORDER.
constexpr DWORD WS_CAPTION = WS_BORDER | WS_DLGFRAME;
constexpr DWORD WS_VSCROLL = 0x00200000;
constexpr DWORD WS_HSCROLL = 0x00100000;
constexpr DWORD WS_SYSMENU = 0x00080000;
constexpr DWORD WS_THICKFRAME = 0x00040000;
constexpr DWORD WS_SIZEBOX = WS_THICKFRAME;
constexpr DWORD WS_GROUP = 0x00020000;
constexpr DWORD WS_TABSTOP = 0x00010000;
// Shares its bit with WS_GROUP, as WS_MAXIMIZEBOX does with WS_TABSTOP. The bit is read as a box
// on a window with a caption and as dialog navigation on a control, so decide which kind of window
// it is before testing it.
constexpr DWORD WS_MINIMIZEBOX = 0x00020000;
constexpr DWORD WS_MAXIMIZEBOX = 0x00010000;
// Comes to 0x00CF0000: caption 0x00C00000, system menu 0x00080000, sizing border 0x00040000 and
// the two boxes 0x00030000.
constexpr DWORD WS_OVERLAPPEDWINDOW =
    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
constexpr DWORD WS_POPUPWINDOW = WS_POPUP | WS_BORDER | WS_SYSMENU;

// Extended styles live in a word of their own and reuse the numbers of the plain ones:
// WS_EX_LAYERED and WS_SYSMENU are both 0x00080000. Use them with GWL_EXSTYLE or dwExStyle, not
// with GWL_STYLE.
constexpr DWORD WS_EX_DLGMODALFRAME = 0x00000001;
constexpr DWORD WS_EX_NOPARENTNOTIFY = 0x00000004;
constexpr DWORD WS_EX_TOPMOST = 0x00000008;
constexpr DWORD WS_EX_ACCEPTFILES = 0x00000010;
constexpr DWORD WS_EX_TRANSPARENT = 0x00000020;
constexpr DWORD WS_EX_MDICHILD = 0x00000040;
constexpr DWORD WS_EX_TOOLWINDOW = 0x00000080;
constexpr DWORD WS_EX_WINDOWEDGE = 0x00000100;
constexpr DWORD WS_EX_CLIENTEDGE = 0x00000200;
constexpr DWORD WS_EX_CONTEXTHELP = 0x00000400;
constexpr DWORD WS_EX_RIGHT = 0x00001000;
constexpr DWORD WS_EX_RTLREADING = 0x00002000;
constexpr DWORD WS_EX_LEFTSCROLLBAR = 0x00004000;
constexpr DWORD WS_EX_CONTROLPARENT = 0x00010000;
constexpr DWORD WS_EX_STATICEDGE = 0x00020000;
constexpr DWORD WS_EX_APPWINDOW = 0x00040000;
constexpr DWORD WS_EX_LAYERED = 0x00080000;
constexpr DWORD WS_EX_NOINHERITLAYOUT = 0x00100000;
constexpr DWORD WS_EX_LAYOUTRTL = 0x00400000;
constexpr DWORD WS_EX_COMPOSITED = 0x02000000;
constexpr DWORD WS_EX_NOACTIVATE = 0x08000000;

// Class styles.
constexpr UINT CS_VREDRAW = 0x0001;
constexpr UINT CS_HREDRAW = 0x0002;
constexpr UINT CS_DBLCLKS = 0x0008;
constexpr UINT CS_OWNDC = 0x0020;
constexpr UINT CS_CLASSDC = 0x0040;
constexpr UINT CS_PARENTDC = 0x0080;
constexpr UINT CS_NOCLOSE = 0x0200;
constexpr UINT CS_SAVEBITS = 0x0800;
constexpr UINT CS_BYTEALIGNCLIENT = 0x1000;
constexpr UINT CS_BYTEALIGNWINDOW = 0x2000;
constexpr UINT CS_GLOBALCLASS = 0x4000;
constexpr UINT CS_DROPSHADOW = 0x00020000;

// The literal 0x80000000 is unsigned, hence the cast; the result is the lowest int, which no real
// coordinate uses. It has to be replaced before any arithmetic, since adding a negative offset to
// it overflows.
constexpr int CW_USEDEFAULT = int(0x80000000);

// Window and class long indexes.
constexpr int GWL_WNDPROC = -4;
// The GWLP_ and GWL_ spellings have the same value. The fields that hold pointers or handles need
// the LONG_PTR calls on 64-bit builds, where a 32-bit long would cut them.
constexpr int GWLP_WNDPROC = -4;
constexpr int GWLP_HINSTANCE = -6;
constexpr int GWLP_HWNDPARENT = -8;
constexpr int GWL_STYLE = -16;
constexpr int GWL_EXSTYLE = -20;
constexpr int GWLP_USERDATA = -21;
constexpr int GWL_USERDATA = -21;
constexpr int GWLP_ID = -12;
constexpr int GWL_ID = -12;

// Class indexes are a separate numbering that overlaps the window one: -8, -12, -16 and -20 each
// name one field here and another above. Passing an index to the wrong family of calls reads a
// different field rather than failing.
constexpr int GCLP_MENUNAME = -8;
constexpr int GCLP_HBRBACKGROUND = -10;
constexpr int GCLP_HCURSOR = -12;
constexpr int GCLP_HICON = -14;
constexpr int GCLP_HMODULE = -16;
constexpr int GCL_CBWNDEXTRA = -18;
constexpr int GCL_CBCLSEXTRA = -20;
constexpr int GCLP_WNDPROC = -24;
constexpr int GCL_STYLE = -26;
constexpr int GCW_ATOM = -32;

// ---- Position, show and z-order -------------------------------------------------------------

constexpr UINT SWP_NOSIZE = 0x0001;
// The SWP_NO flags switch parts of the call off, so flags of 0 mean move, size, reorder and
// activate. A call meant to change one thing has to name all the others.
constexpr UINT SWP_NOMOVE = 0x0002;
constexpr UINT SWP_NOZORDER = 0x0004;
constexpr UINT SWP_NOREDRAW = 0x0008;
constexpr UINT SWP_NOACTIVATE = 0x0010;
// Forces the frame to be calculated again even when the size stays the same. It is needed after
// changing border or caption styles, or the client area keeps its old bounds.
constexpr UINT SWP_FRAMECHANGED = 0x0020;
constexpr UINT SWP_DRAWFRAME = SWP_FRAMECHANGED;
constexpr UINT SWP_SHOWWINDOW = 0x0040;
constexpr UINT SWP_HIDEWINDOW = 0x0080;
constexpr UINT SWP_NOCOPYBITS = 0x0100;
constexpr UINT SWP_NOOWNERZORDER = 0x0200;
constexpr UINT SWP_NOREPOSITION = SWP_NOOWNERZORDER;
constexpr UINT SWP_NOSENDCHANGING = 0x0400;
constexpr UINT SWP_NOCLIENTSIZE = 0x0800;
constexpr UINT SWP_NOCLIENTMOVE = 0x1000;
constexpr UINT SWP_DEFERERASE = 0x2000;
constexpr UINT SWP_ASYNCWINDOWPOS = 0x4000;

// These are inline const rather than constexpr because a reinterpret_cast is not allowed in a
// constant expression. HWND_TOP is the null handle, so a null insert-after means the top of the
// z-order, not a missing argument.
inline const HWND HWND_TOP = reinterpret_cast<HWND>(std::intptr_t(0));
inline const HWND HWND_BOTTOM = reinterpret_cast<HWND>(std::intptr_t(1));
inline const HWND HWND_TOPMOST = reinterpret_cast<HWND>(std::intptr_t(-1));
inline const HWND HWND_NOTOPMOST = reinterpret_cast<HWND>(std::intptr_t(-2));
inline const HWND HWND_MESSAGE = reinterpret_cast<HWND>(std::intptr_t(-3));
inline const HWND HWND_BROADCAST = reinterpret_cast<HWND>(std::intptr_t(0xFFFF));

constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_NORMAL = 1;
constexpr int SW_SHOWMINIMIZED = 2;
constexpr int SW_SHOWMAXIMIZED = 3;
constexpr int SW_MAXIMIZE = 3;
constexpr int SW_SHOWNOACTIVATE = 4;
constexpr int SW_SHOW = 5;
constexpr int SW_MINIMIZE = 6;
constexpr int SW_SHOWMINNOACTIVE = 7;
constexpr int SW_SHOWNA = 8;
constexpr int SW_RESTORE = 9;
constexpr int SW_SHOWDEFAULT = 10;
constexpr int SW_FORCEMINIMIZE = 11;

// GetWindow and GetAncestor.
constexpr UINT GW_HWNDFIRST = 0;
constexpr UINT GW_HWNDLAST = 1;
// Next means further down the z-order and previous means further up. A walk from GW_CHILD, the
// topmost child, along GW_HWNDNEXT therefore visits siblings from front to back.
constexpr UINT GW_HWNDNEXT = 2;
constexpr UINT GW_HWNDPREV = 3;
constexpr UINT GW_OWNER = 4;
constexpr UINT GW_CHILD = 5;
constexpr UINT GW_ENABLEDPOPUP = 6;
constexpr UINT GA_PARENT = 1;
constexpr UINT GA_ROOT = 2;
// Follows owners as well as parents, while GA_ROOT follows parents alone. For a control in an
// owned dialog, GA_ROOT gives the dialog and this gives the window at the end of the owner chain.
constexpr UINT GA_ROOTOWNER = 3;

// ChildWindowFromPointEx.
constexpr UINT CWP_ALL = 0x0000;
constexpr UINT CWP_SKIPINVISIBLE = 0x0001;
constexpr UINT CWP_SKIPDISABLED = 0x0002;
constexpr UINT CWP_SKIPTRANSPARENT = 0x0004;

// ---- Non-client hit-test codes, activation ---------------------------------------------------

constexpr int HTERROR = -2;
// Tells the window system to look at the window underneath in the same thread. It is negative, so
// a hit code taken from a message word must be read as signed or it turns into 65535.
constexpr int HTTRANSPARENT = -1;
constexpr int HTNOWHERE = 0;
constexpr int HTCLIENT = 1;
constexpr int HTCAPTION = 2;
constexpr int HTSYSMENU = 3;
constexpr int HTGROWBOX = 4;
constexpr int HTSIZE = HTGROWBOX;
constexpr int HTMENU = 5;
constexpr int HTHSCROLL = 6;
constexpr int HTVSCROLL = 7;
constexpr int HTMINBUTTON = 8;
constexpr int HTMAXBUTTON = 9;
// The eight sizing codes from here to HTBOTTOMRIGHT stand in the same order as the WMSZ_ edges, 9
// higher: HTLEFT 10 matches WMSZ_LEFT 1 and HTBOTTOMRIGHT 17 matches WMSZ_BOTTOMRIGHT 8. Code that
// converts by subtracting 9 relies on both lists keeping this order.
constexpr int HTLEFT = 10;
constexpr int HTRIGHT = 11;
constexpr int HTTOP = 12;
constexpr int HTTOPLEFT = 13;
constexpr int HTTOPRIGHT = 14;
constexpr int HTBOTTOM = 15;
constexpr int HTBOTTOMLEFT = 16;
constexpr int HTBOTTOMRIGHT = 17;
constexpr int HTBORDER = 18;
constexpr int HTOBJECT = 19;
constexpr int HTCLOSE = 20;
constexpr int HTHELP = 21;

constexpr int MA_ACTIVATE = 1;
constexpr int MA_ACTIVATEANDEAT = 2;
constexpr int MA_NOACTIVATE = 3;
constexpr int MA_NOACTIVATEANDEAT = 4;

constexpr int WA_INACTIVE = 0;
constexpr int WA_ACTIVE = 1;
constexpr int WA_CLICKACTIVE = 2;

// WM_SIZE kinds.
constexpr WPARAM SIZE_RESTORED = 0;
constexpr WPARAM SIZE_MINIMIZED = 1;
constexpr WPARAM SIZE_MAXIMIZED = 2;

// WM_NCCALCSIZE answers.
constexpr LRESULT WVR_ALIGNTOP = 0x0010;
constexpr LRESULT WVR_VALIDRECTS = 0x0400;

// WM_SYSCOMMAND codes.
constexpr WPARAM SC_SIZE = 0xF000;
// The low four bits of a WM_SYSCOMMAND code are used by the system, so mask with 0xFFF0 before
// comparing: 0xF012 is SC_MOVE with extra bits, and a direct comparison would miss it.
constexpr WPARAM SC_MOVE = 0xF010;
constexpr WPARAM SC_MINIMIZE = 0xF020;
constexpr WPARAM SC_MAXIMIZE = 0xF030;
constexpr WPARAM SC_NEXTWINDOW = 0xF040;
constexpr WPARAM SC_PREVWINDOW = 0xF050;
constexpr WPARAM SC_CLOSE = 0xF060;
constexpr WPARAM SC_KEYMENU = 0xF100;
constexpr WPARAM SC_RESTORE = 0xF120;

// WM_MDITILE arrangements and the MDI client's style that keeps its children's own styles.
constexpr WPARAM MDITILE_VERTICAL = 0x0000;
constexpr WPARAM MDITILE_HORIZONTAL = 0x0001;
constexpr WPARAM MDITILE_SKIPDISABLED = 0x0002;
constexpr DWORD MDIS_ALLCHILDSTYLES = 0x0001;

// The edges WM_SIZING names (and SC_SIZE carries in its low bits).
constexpr int WMSZ_LEFT = 1;
// Added to SC_SIZE the edge starts a sizing loop there: SC_SIZE + WMSZ_BOTTOMRIGHT is 0xF008. The
// values are numbers, not bits: 3 is the top edge, not left and right together.
constexpr int WMSZ_RIGHT = 2;
constexpr int WMSZ_TOP = 3;
constexpr int WMSZ_TOPLEFT = 4;
constexpr int WMSZ_TOPRIGHT = 5;
constexpr int WMSZ_BOTTOM = 6;
constexpr int WMSZ_BOTTOMLEFT = 7;
constexpr int WMSZ_BOTTOMRIGHT = 8;

// WM_GETDLGCODE answers.
constexpr LRESULT DLGC_WANTARROWS = 0x0001;
constexpr LRESULT DLGC_WANTTAB = 0x0002;
constexpr LRESULT DLGC_WANTALLKEYS = 0x0004;
// The same bit as DLGC_WANTALLKEYS, so an answer with one cannot be told from the other.
constexpr LRESULT DLGC_WANTMESSAGE = 0x0004;
constexpr LRESULT DLGC_HASSETSEL = 0x0008;
constexpr LRESULT DLGC_DEFPUSHBUTTON = 0x0010;
constexpr LRESULT DLGC_UNDEFPUSHBUTTON = 0x0020;
constexpr LRESULT DLGC_RADIOBUTTON = 0x0040;
constexpr LRESULT DLGC_WANTCHARS = 0x0080;
constexpr LRESULT DLGC_STATIC = 0x0100;
constexpr LRESULT DLGC_BUTTON = 0x2000;

// ---- Painting ---------------------------------------------------------------------------------

constexpr UINT RDW_INVALIDATE = 0x0001;
constexpr UINT RDW_INTERNALPAINT = 0x0002;
constexpr UINT RDW_ERASE = 0x0004;
// Flags that validate are the opposites of those that invalidate, each with its own bit. Clearing
// RDW_INVALIDATE from a call does not validate anything; this flag has to be given.
constexpr UINT RDW_VALIDATE = 0x0008;
constexpr UINT RDW_NOINTERNALPAINT = 0x0010;
constexpr UINT RDW_NOERASE = 0x0020;
constexpr UINT RDW_NOCHILDREN = 0x0040;
constexpr UINT RDW_ALLCHILDREN = 0x0080;
// Paints before the call returns, where otherwise WM_PAINT waits for the message loop.
// RDW_ERASENOW brings forward just the frame and background and leaves WM_PAINT for later.
constexpr UINT RDW_UPDATENOW = 0x0100;
constexpr UINT RDW_ERASENOW = 0x0200;
constexpr UINT RDW_FRAME = 0x0400;
constexpr UINT RDW_NOFRAME = 0x0800;

constexpr DWORD DCX_WINDOW = 0x00000001;
constexpr DWORD DCX_CACHE = 0x00000002;
constexpr DWORD DCX_NORESETATTRS = 0x00000004;
constexpr DWORD DCX_CLIPCHILDREN = 0x00000008;
constexpr DWORD DCX_CLIPSIBLINGS = 0x00000010;
constexpr DWORD DCX_PARENTCLIP = 0x00000020;
constexpr DWORD DCX_EXCLUDERGN = 0x00000040;
constexpr DWORD DCX_INTERSECTRGN = 0x00000080;
constexpr DWORD DCX_EXCLUDEUPDATE = 0x00000100;
constexpr DWORD DCX_INTERSECTUPDATE = 0x00000200;
constexpr DWORD DCX_LOCKWINDOWUPDATE = 0x00000400;
constexpr DWORD DCX_VALIDATE = 0x00200000;

// ScrollWindowEx.
constexpr UINT SW_SCROLLCHILDREN = 0x0001;
// These belong to ScrollWindowEx and share the SW_ prefix and numbers with the show commands: 2 is
// SW_SHOWMINIMIZED there. The compiler will not catch a mix-up in a call that takes either
// integer.
constexpr UINT SW_INVALIDATE = 0x0002;
constexpr UINT SW_ERASE = 0x0004;
constexpr UINT SW_SMOOTHSCROLL = 0x0010;

// WM_PRINT flags.
constexpr LPARAM PRF_CHECKVISIBLE = 0x00000001;
constexpr LPARAM PRF_NONCLIENT = 0x00000002;
constexpr LPARAM PRF_CLIENT = 0x00000004;
constexpr LPARAM PRF_ERASEBKGND = 0x00000008;
constexpr LPARAM PRF_CHILDREN = 0x00000010;
constexpr LPARAM PRF_OWNED = 0x00000020;

// ---- Message queue and hooks ------------------------------------------------------------------

constexpr UINT PM_NOREMOVE = 0x0000;
constexpr UINT PM_REMOVE = 0x0001;
constexpr UINT PM_NOYIELD = 0x0002;

constexpr UINT QS_KEY = 0x0001;
constexpr UINT QS_MOUSEMOVE = 0x0002;
constexpr UINT QS_MOUSEBUTTON = 0x0004;
constexpr UINT QS_POSTMESSAGE = 0x0008;
constexpr UINT QS_TIMER = 0x0010;
constexpr UINT QS_PAINT = 0x0020;
constexpr UINT QS_SENDMESSAGE = 0x0040;
constexpr UINT QS_HOTKEY = 0x0080;
constexpr UINT QS_ALLPOSTMESSAGE = 0x0100;
constexpr UINT QS_MOUSE = QS_MOUSEMOVE | QS_MOUSEBUTTON;
constexpr UINT QS_INPUT = QS_MOUSE | QS_KEY;
// Comes to 0xBF, everything up to QS_HOTKEY except sent messages; QS_ALLINPUT adds those for 0xFF.
// QS_ALLPOSTMESSAGE (0x0100) lies outside both.
constexpr UINT QS_ALLEVENTS = QS_INPUT | QS_POSTMESSAGE | QS_TIMER | QS_PAINT | QS_HOTKEY;
constexpr UINT QS_ALLINPUT = QS_ALLEVENTS | QS_SENDMESSAGE;

// The hook numbers start at -1, so a table indexed by them needs an offset of 1: -1..14 takes 16
// slots, one of them unused because 8 has no name here.
constexpr int WH_MSGFILTER = -1;
constexpr int WH_JOURNALRECORD = 0;
constexpr int WH_JOURNALPLAYBACK = 1;
constexpr int WH_KEYBOARD = 2;
constexpr int WH_GETMESSAGE = 3;
constexpr int WH_CALLWNDPROC = 4;
constexpr int WH_CBT = 5;
constexpr int WH_SYSMSGFILTER = 6;
constexpr int WH_MOUSE = 7;
constexpr int WH_DEBUG = 9;
constexpr int WH_SHELL = 10;
constexpr int WH_FOREGROUNDIDLE = 11;
constexpr int WH_CALLWNDPROCRET = 12;
constexpr int WH_KEYBOARD_LL = 13;
constexpr int WH_MOUSE_LL = 14;

// A hook procedure acts on codes from 0 up; a negative code is to be passed straight to the next
// hook without being handled.
constexpr int HC_ACTION = 0;
constexpr int HC_GETNEXT = 1;
constexpr int HC_SKIP = 2;
constexpr int HC_NOREMOVE = 3;

// ---- Mouse ------------------------------------------------------------------------------------

constexpr WPARAM MK_LBUTTON = 0x0001;
constexpr WPARAM MK_RBUTTON = 0x0002;
constexpr WPARAM MK_SHIFT = 0x0004;
constexpr WPARAM MK_CONTROL = 0x0008;
constexpr WPARAM MK_MBUTTON = 0x0010;
constexpr WPARAM MK_XBUTTON1 = 0x0020;
constexpr WPARAM MK_XBUTTON2 = 0x0040;

constexpr DWORD TME_HOVER = 0x00000001;
// A request lasts for one notice: once WM_MOUSELEAVE has come, it has to be made again when the
// mouse next enters.
constexpr DWORD TME_LEAVE = 0x00000002;
constexpr DWORD TME_NONCLIENT = 0x00000010;
constexpr DWORD TME_QUERY = 0x40000000;
// Combined with the kind of tracking to stop, for example TME_CANCEL | TME_LEAVE; it does not name
// one by itself.
constexpr DWORD TME_CANCEL = 0x80000000;
constexpr DWORD HOVER_DEFAULT = 0xFFFFFFFF;

// System cursors (LoadCursor with no instance).
inline const char* const IDC_ARROW = MAKEINTRESOURCE(32512);
// These are numbers in pointer form, 32513 here, so they can be passed to LoadCursor but not
// printed or compared as text.
inline const char* const IDC_IBEAM = MAKEINTRESOURCE(32513);
inline const char* const IDC_WAIT = MAKEINTRESOURCE(32514);
inline const char* const IDC_CROSS = MAKEINTRESOURCE(32515);
inline const char* const IDC_UPARROW = MAKEINTRESOURCE(32516);
inline const char* const IDC_SIZE = MAKEINTRESOURCE(32640);
inline const char* const IDC_ICON = MAKEINTRESOURCE(32641);
inline const char* const IDC_SIZENWSE = MAKEINTRESOURCE(32642);
inline const char* const IDC_SIZENESW = MAKEINTRESOURCE(32643);
inline const char* const IDC_SIZEWE = MAKEINTRESOURCE(32644);
inline const char* const IDC_SIZENS = MAKEINTRESOURCE(32645);
inline const char* const IDC_SIZEALL = MAKEINTRESOURCE(32646);
inline const char* const IDC_NO = MAKEINTRESOURCE(32648);
inline const char* const IDC_HAND = MAKEINTRESOURCE(32649);
inline const char* const IDC_APPSTARTING = MAKEINTRESOURCE(32650);
inline const char* const IDC_HELP = MAKEINTRESOURCE(32651);

// ---- Scroll bars ------------------------------------------------------------------------------

constexpr int SB_HORZ = 0;
constexpr int SB_VERT = 1;
constexpr int SB_CTL = 2;
constexpr int SB_BOTH = 3;

constexpr int SB_LINEUP = 0;
// Horizontal and vertical codes share their values, so one switch can serve both bars, but naming
// both spellings as cases in it would not compile.
constexpr int SB_LINELEFT = 0;
constexpr int SB_LINEDOWN = 1;
constexpr int SB_LINERIGHT = 1;
constexpr int SB_PAGEUP = 2;
constexpr int SB_PAGELEFT = 2;
constexpr int SB_PAGEDOWN = 3;
constexpr int SB_PAGERIGHT = 3;
constexpr int SB_THUMBPOSITION = 4;
// Sent repeatedly while the thumb is dragged, with SB_THUMBPOSITION at the release. The message
// carries 16 bits of position, so longer ranges have to read nTrackPos through SIF_TRACKPOS.
constexpr int SB_THUMBTRACK = 5;
constexpr int SB_TOP = 6;
constexpr int SB_LEFT = 6;
constexpr int SB_BOTTOM = 7;
constexpr int SB_RIGHT = 7;
constexpr int SB_ENDSCROLL = 8;

constexpr UINT SIF_RANGE = 0x0001;
constexpr UINT SIF_PAGE = 0x0002;
constexpr UINT SIF_POS = 0x0004;
constexpr UINT SIF_DISABLENOSCROLL = 0x0008;
constexpr UINT SIF_TRACKPOS = 0x0010;
// Comes to 0x17. SIF_DISABLENOSCROLL (0x08) is left out, since it asks for a behaviour and names
// no member; add it separately to keep a bar shown disabled when there is nothing to scroll.
constexpr UINT SIF_ALL = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_TRACKPOS;

constexpr UINT ESB_ENABLE_BOTH = 0x0000;
constexpr UINT ESB_DISABLE_LTUP = 0x0001;
constexpr UINT ESB_DISABLE_RTDN = 0x0002;
constexpr UINT ESB_DISABLE_BOTH = 0x0003;

constexpr LONG OBJID_WINDOW = 0;
// The object ids name the bars where SB_VERT and SB_HORZ are not accepted, as in GetScrollBarInfo.
// They are negative, with 0 for the window itself.
constexpr LONG OBJID_VSCROLL = -5;
constexpr LONG OBJID_HSCROLL = -6;
constexpr LONG OBJID_CLIENT = -4;

constexpr DWORD STATE_SYSTEM_UNAVAILABLE = 0x00000001;
constexpr DWORD STATE_SYSTEM_PRESSED = 0x00000008;
constexpr DWORD STATE_SYSTEM_INVISIBLE = 0x00008000;
constexpr DWORD STATE_SYSTEM_OFFSCREEN = 0x00010000;

// ---- Layered windows and animation ------------------------------------------------------------

constexpr DWORD LWA_COLORKEY = 0x00000001;
constexpr DWORD LWA_ALPHA = 0x00000002;
constexpr DWORD ULW_COLORKEY = 0x00000001;
constexpr DWORD ULW_ALPHA = 0x00000002;
constexpr DWORD ULW_OPAQUE = 0x00000004;

constexpr DWORD AW_HOR_POSITIVE = 0x00000001;
constexpr DWORD AW_HOR_NEGATIVE = 0x00000002;
constexpr DWORD AW_VER_POSITIVE = 0x00000004;
constexpr DWORD AW_VER_NEGATIVE = 0x00000008;
constexpr DWORD AW_CENTER = 0x00000010;
// Animates the window away; without it the same effect brings the window in.
constexpr DWORD AW_HIDE = 0x00010000;
constexpr DWORD AW_ACTIVATE = 0x00020000;
constexpr DWORD AW_SLIDE = 0x00040000;
constexpr DWORD AW_BLEND = 0x00080000;

// ---- Monitors ---------------------------------------------------------------------------------

constexpr DWORD MONITOR_DEFAULTTONULL = 0;
constexpr DWORD MONITOR_DEFAULTTOPRIMARY = 1;
constexpr DWORD MONITOR_DEFAULTTONEAREST = 2;
constexpr DWORD MONITORINFOF_PRIMARY = 1;

// ---- System metrics ---------------------------------------------------------------------------

constexpr int SM_CXSCREEN = 0;
constexpr int SM_CYSCREEN = 1;
constexpr int SM_CXVSCROLL = 2;
constexpr int SM_CYHSCROLL = 3;
constexpr int SM_CYCAPTION = 4;
constexpr int SM_CXBORDER = 5;
constexpr int SM_CYBORDER = 6;
constexpr int SM_CXDLGFRAME = 7;
// The same metric under a second name, as with the sizing frame further down. A switch over
// metrics can list just one of the two.
constexpr int SM_CXFIXEDFRAME = 7;
constexpr int SM_CYDLGFRAME = 8;
constexpr int SM_CYFIXEDFRAME = 8;
constexpr int SM_CYVTHUMB = 9;
constexpr int SM_CXHTHUMB = 10;
constexpr int SM_CXICON = 11;
constexpr int SM_CYICON = 12;
constexpr int SM_CXCURSOR = 13;
constexpr int SM_CYCURSOR = 14;
constexpr int SM_CYMENU = 15;
constexpr int SM_CXFULLSCREEN = 16;
constexpr int SM_CYFULLSCREEN = 17;
constexpr int SM_CYKANJIWINDOW = 18;
constexpr int SM_MOUSEPRESENT = 19;
constexpr int SM_CYVSCROLL = 20;
constexpr int SM_CXHSCROLL = 21;
constexpr int SM_DEBUG = 22;
constexpr int SM_SWAPBUTTON = 23;
constexpr int SM_CXMIN = 28;
constexpr int SM_CYMIN = 29;
constexpr int SM_CXSIZE = 30;
constexpr int SM_CYSIZE = 31;
constexpr int SM_CXFRAME = 32;
constexpr int SM_CXSIZEFRAME = 32;
constexpr int SM_CYFRAME = 33;
constexpr int SM_CYSIZEFRAME = 33;
constexpr int SM_CXMINTRACK = 34;
constexpr int SM_CYMINTRACK = 35;
constexpr int SM_CXDOUBLECLK = 36;
constexpr int SM_CYDOUBLECLK = 37;
constexpr int SM_CXICONSPACING = 38;
constexpr int SM_CYICONSPACING = 39;
constexpr int SM_MENUDROPALIGNMENT = 40;
constexpr int SM_DBCSENABLED = 42;
constexpr int SM_CMOUSEBUTTONS = 43;
constexpr int SM_CXEDGE = 45;
constexpr int SM_CYEDGE = 46;
constexpr int SM_CXSMICON = 49;
constexpr int SM_CYSMICON = 50;
constexpr int SM_CYSMCAPTION = 51;
constexpr int SM_CXSMSIZE = 52;
constexpr int SM_CYSMSIZE = 53;
constexpr int SM_CXMENUSIZE = 54;
constexpr int SM_CYMENUSIZE = 55;
constexpr int SM_ARRANGE = 56;
constexpr int SM_CXMAXTRACK = 59;
constexpr int SM_CYMAXTRACK = 60;
constexpr int SM_CXMAXIMIZED = 61;
constexpr int SM_CYMAXIMIZED = 62;
constexpr int SM_CXDRAG = 68;
constexpr int SM_CYDRAG = 69;
constexpr int SM_SHOWSOUNDS = 70;
constexpr int SM_CXMENUCHECK = 71;
constexpr int SM_CYMENUCHECK = 72;
constexpr int SM_MOUSEWHEELPRESENT = 75;
// The virtual screen's left edge, negative when a monitor stands left of the primary one. The
// right edge is this plus SM_CXVIRTUALSCREEN, not the width alone.
constexpr int SM_XVIRTUALSCREEN = 76;
constexpr int SM_YVIRTUALSCREEN = 77;
constexpr int SM_CXVIRTUALSCREEN = 78;
constexpr int SM_CYVIRTUALSCREEN = 79;
constexpr int SM_CMONITORS = 80;
constexpr int SM_SAMEDISPLAYFORMAT = 81;
constexpr int SM_CXFOCUSBORDER = 83;
constexpr int SM_CYFOCUSBORDER = 84;
// Far above the other metrics, so a table indexed by metric number needs a separate case for it.
constexpr int SM_REMOTESESSION = 0x1000;

// ---- System parameters ------------------------------------------------------------------------

constexpr UINT SPI_GETBEEP = 0x0001;
constexpr UINT SPI_GETBORDER = 0x0005;
constexpr UINT SPI_GETKEYBOARDSPEED = 0x000A;
constexpr UINT SPI_GETKEYBOARDDELAY = 0x0016;
constexpr UINT SPI_GETMENUDROPALIGNMENT = 0x001B;
constexpr UINT SPI_GETICONTITLELOGFONT = 0x001F;
constexpr UINT SPI_SETDOUBLECLICKTIME = 0x0020;
constexpr UINT SPI_GETDRAGFULLWINDOWS = 0x0026;
// The record's cbSize has to be set before the call, which NONCLIENTMETRICS does by default.
constexpr UINT SPI_GETNONCLIENTMETRICS = 0x0029;
constexpr UINT SPI_SETNONCLIENTMETRICS = 0x002A;
constexpr UINT SPI_GETICONMETRICS = 0x002D;
constexpr UINT SPI_SETWORKAREA = 0x002F;
constexpr UINT SPI_GETWORKAREA = 0x0030;
constexpr UINT SPI_GETSHOWSOUNDS = 0x0038;
constexpr UINT SPI_GETHIGHCONTRAST = 0x0042;
constexpr UINT SPI_GETKEYBOARDPREF = 0x0044;
constexpr UINT SPI_GETSCREENREADER = 0x0046;
constexpr UINT SPI_GETFONTSMOOTHING = 0x004A;
constexpr UINT SPI_GETMOUSEHOVERWIDTH = 0x0062;
constexpr UINT SPI_GETMOUSEHOVERHEIGHT = 0x0064;
constexpr UINT SPI_GETMOUSEHOVERTIME = 0x0066;
constexpr UINT SPI_GETWHEELSCROLLLINES = 0x0068;
constexpr UINT SPI_SETWHEELSCROLLLINES = 0x0069;
constexpr UINT SPI_GETMENUSHOWDELAY = 0x006A;
constexpr UINT SPI_GETWHEELSCROLLCHARS = 0x006C;
constexpr UINT SPI_GETMOUSESPEED = 0x0070;
constexpr UINT SPI_GETSCREENSAVERRUNNING = 0x0072;
constexpr UINT SPI_GETACTIVEWINDOWTRACKING = 0x1000;
constexpr UINT SPI_GETMENUANIMATION = 0x1002;
// Setters in this range take the new value itself in the pointer argument, while the getters take
// the address of a BOOL. Passing an address to the setter would count as TRUE.
constexpr UINT SPI_SETMENUANIMATION = 0x1003;
constexpr UINT SPI_GETCOMBOBOXANIMATION = 0x1004;
constexpr UINT SPI_GETLISTBOXSMOOTHSCROLLING = 0x1006;
constexpr UINT SPI_GETGRADIENTCAPTIONS = 0x1008;
constexpr UINT SPI_GETKEYBOARDCUES = 0x100A;
constexpr UINT SPI_GETMENUUNDERLINES = SPI_GETKEYBOARDCUES;
constexpr UINT SPI_GETHOTTRACKING = 0x100E;
constexpr UINT SPI_GETMENUFADE = 0x1012;
constexpr UINT SPI_SETMENUFADE = 0x1013;
constexpr UINT SPI_GETSELECTIONFADE = 0x1014;
constexpr UINT SPI_GETTOOLTIPANIMATION = 0x1016;
constexpr UINT SPI_SETTOOLTIPANIMATION = 0x1017;
constexpr UINT SPI_GETTOOLTIPFADE = 0x1018;
constexpr UINT SPI_SETTOOLTIPFADE = 0x1019;
constexpr UINT SPI_GETCURSORSHADOW = 0x101A;
constexpr UINT SPI_GETFLATMENU = 0x1022;
constexpr UINT SPI_GETDROPSHADOW = 0x1024;
constexpr UINT SPI_GETUIEFFECTS = 0x103E;
constexpr UINT SPI_GETFOREGROUNDLOCKTIMEOUT = 0x2000;
constexpr UINT SPI_GETCARETWIDTH = 0x2006;
constexpr UINT SPI_GETFONTSMOOTHINGTYPE = 0x200A;
constexpr UINT SPI_GETFOCUSBORDERWIDTH = 0x200E;
constexpr UINT SPI_GETFOCUSBORDERHEIGHT = 0x2010;

constexpr UINT SPIF_UPDATEINIFILE = 0x0001;
constexpr UINT SPIF_SENDCHANGE = 0x0002;
constexpr UINT SPIF_SENDWININICHANGE = SPIF_SENDCHANGE;

// ---- Message boxes and sounds -----------------------------------------------------------------

constexpr UINT MB_OK = 0x00000000;
constexpr UINT MB_OKCANCEL = 0x00000001;
constexpr UINT MB_ABORTRETRYIGNORE = 0x00000002;
constexpr UINT MB_YESNOCANCEL = 0x00000003;
constexpr UINT MB_YESNO = 0x00000004;
constexpr UINT MB_RETRYCANCEL = 0x00000005;
// A message box style is packed in fields of four bits, each with its mask: buttons, icon, default
// button. MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2 is 0x124, and the masks give back 0x004,
// 0x020 and 0x100.
constexpr UINT MB_TYPEMASK = 0x0000000F;
constexpr UINT MB_ICONHAND = 0x00000010;
constexpr UINT MB_ICONERROR = MB_ICONHAND;
constexpr UINT MB_ICONSTOP = MB_ICONHAND;
constexpr UINT MB_ICONQUESTION = 0x00000020;
// The icons are numbers within their field, not single bits: 0x30 contains both 0x10 and 0x20.
// Compare (style & MB_ICONMASK) with the whole value, or a warning also passes as an error and a
// question.
constexpr UINT MB_ICONEXCLAMATION = 0x00000030;
constexpr UINT MB_ICONWARNING = MB_ICONEXCLAMATION;
constexpr UINT MB_ICONASTERISK = 0x00000040;
constexpr UINT MB_ICONINFORMATION = MB_ICONASTERISK;
constexpr UINT MB_ICONMASK = 0x000000F0;
constexpr UINT MB_DEFBUTTON1 = 0x00000000;
constexpr UINT MB_DEFBUTTON2 = 0x00000100;
constexpr UINT MB_DEFBUTTON3 = 0x00000200;
constexpr UINT MB_DEFMASK = 0x00000F00;
constexpr UINT MB_APPLMODAL = 0x00000000;
constexpr UINT MB_SYSTEMMODAL = 0x00001000;
constexpr UINT MB_TASKMODAL = 0x00002000;
constexpr UINT MB_SETFOREGROUND = 0x00010000;
constexpr UINT MB_TOPMOST = 0x00040000;

constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

constexpr DWORD SND_SYNC = 0x00000000;
constexpr DWORD SND_ASYNC = 0x00000001;
constexpr DWORD SND_NODEFAULT = 0x00000002;
// The sound argument is then a pointer to the data instead of a name. With SND_ASYNC the call
// returns while it is still playing, so the data must stay valid until the sound ends.
constexpr DWORD SND_MEMORY = 0x00000004;
constexpr DWORD SND_LOOP = 0x00000008;
constexpr DWORD SND_NOSTOP = 0x00000010;
constexpr DWORD SND_NOWAIT = 0x00002000;
constexpr DWORD SND_ALIAS = 0x00010000;
constexpr DWORD SND_FILENAME = 0x00020000;
// Includes the SND_MEMORY bit (0x0004). Check for the whole value of SND_RESOURCE first, or a
// resource name is taken for a pointer to sound data.
constexpr DWORD SND_RESOURCE = 0x00040004;
constexpr DWORD SND_PURGE = 0x00000040;

// ---- Clipboard and global memory --------------------------------------------------------------

constexpr UINT CF_TEXT = 1;
// The clipboard handle of this format is an HBITMAP, not global memory as with the text formats
// and CF_DIB, so it is not to be locked or freed with the global memory calls.
constexpr UINT CF_BITMAP = 2;
constexpr UINT CF_OEMTEXT = 7;
constexpr UINT CF_DIB = 8;
constexpr UINT CF_UNICODETEXT = 13;
constexpr UINT CF_LOCALE = 16;

constexpr UINT GMEM_FIXED = 0x0000;
// The handle is not an address: GlobalLock gives the pointer. With GMEM_FIXED, which is 0 and so
// cannot be tested for, the handle is itself the pointer. Clipboard data needs the moveable kind.
constexpr UINT GMEM_MOVEABLE = 0x0002;
constexpr UINT GMEM_ZEROINIT = 0x0040;
constexpr UINT GMEM_DDESHARE = 0x2000;
constexpr UINT GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;
constexpr UINT GPTR = GMEM_FIXED | GMEM_ZEROINIT;
