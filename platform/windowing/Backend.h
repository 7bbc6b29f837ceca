// What lies between the window system and a screen: the backend interface, raw input, the
// clock, the system settings table and the test hooks of message boxes and sounds.
//
// The window system runs without any backend (the headless one is built in). The SDL2 backend
// (platform/backends) replaces it with SetWindowBackend; tests drive the headless one through
// Headless.h.
#pragma once

#include <functional>
#include <string>

#include "platform/drawing/Surface.h"
#include "platform/windowing/User.h"

namespace orv {

// ---- Raw input --------------------------------------------------------------------------------

enum class TInputKind : std::uint8_t {
  MouseMove,
  MouseDown,
  MouseUp,
  Wheel,        // vertical wheel, Delta in WHEEL_DELTA units (positive: away from the user)
  HWheel,       // horizontal wheel
  KeyDown,      // also auto-repeat: a key-down for a key that is down already
  KeyUp,
  Char,         // a character typed by the desktop's input method (no key of its own)
  AppActivate,  // the program became the desktop's active program
  AppDeactivate
};

struct TInputEvent {
  TInputKind Kind = TInputKind::MouseMove;
  POINT Pos;            // mouse events: screen coordinates
  int Button = 0;       // 0 left, 1 right, 2 middle, 3 and 4 the extra buttons
  int Delta = 0;        // wheel events
  int VirtualKey = 0;   // key events
  int ScanCode = 0;     // 0: taken from the virtual key
  bool Extended = false;
  char Char = 0;        // key events: the Windows-1251 character the key types (with HasChar)
  bool HasChar = false;
  bool CharFollows = false;  // key events: the character arrives as a Char event of its own
  HWND Window = nullptr;     // AppActivate: the window the desktop activated (may be nullptr)
};

// Queues raw input; it becomes messages when the message queue hands it out. The asynchronous
// key state and the cursor position change at once.
void PostInputEvent(const TInputEvent& event);

// ---- Backend ----------------------------------------------------------------------------------

// What changed about a top-level window (WindowChanged).
enum : unsigned {
  wcShown = 1,
  wcHidden = 2,
  wcBounds = 4,
  wcZOrder = 8,
  wcText = 16,
  wcStyle = 32,
  wcOpacity = 64,
  wcActivated = 128,
  wcRegion = 256
};

// What a keyboard layout types on the keys of the main block (the letters, the digits and the
// punctuation keys, VK_OEM_*), and which virtual key it gives each of them. As on the platform, a
// key that types a Latin letter without Shift has that letter's virtual key wherever it lies (the
// German layout's key that types "z" is 'Z', the French one's key that types "a" is 'A'); any
// other key has the one of its place in the US layout, or, where a letter key took that, the one
// the letter key's place left (so two keys never share one). Layouts without Latin letters
// (Russian, Ukrainian) keep the US places' keys.
struct TKeyboardMap {
  // By the key's virtual key: the Windows-1251 character without Shift and with it, 0 where the
  // key types none (a dead key) or one Windows-1251 has no form for.
  unsigned char Chars[256][2] = {};
  // By the virtual key of a place in the US layout (kKeyboardRows): the virtual key the layout
  // gives the key there; 0 for keys of no place.
  unsigned char KeyOfPlace[256] = {};
  bool operator==(const TKeyboardMap&) const = default;
};

// The keys of the main block row by row, as the platform names their places: the row of digits
// (from the key left of 1 to the key left of Backspace), the rows right of Tab (and the key above
// Enter), right of Caps Lock, and right of the left Shift (from the key beside it that 102-key
// keyboards have). 0 ends a row.
inline constexpr int kKeyboardRows[4][14] = {
    {VK_OEM_3, '1', '2', '3', '4', '5', '6', '7', '8', '9', '0', VK_OEM_MINUS, VK_OEM_PLUS, 0},
    {'Q', 'W', 'E', 'R', 'T', 'Y', 'U', 'I', 'O', 'P', VK_OEM_4, VK_OEM_6, VK_OEM_5, 0},
    {'A', 'S', 'D', 'F', 'G', 'H', 'J', 'K', 'L', VK_OEM_1, VK_OEM_7, 0, 0, 0},
    {VK_OEM_102, 'Z', 'X', 'C', 'V', 'B', 'N', 'M', VK_OEM_COMMA, VK_OEM_PERIOD, VK_OEM_2, 0, 0, 0}};

// Whether a virtual key stands for a place of the main block (one of kKeyboardRows).
bool IsKeyboardPlace(int virtualKey);

// A layout told by what the key at each place types (Chars by the place's virtual key in the US
// layout, kKeyboardRows), keyed by the virtual keys the layout gives its keys (see TKeyboardMap).
TKeyboardMap KeyboardMapOfPlaces(const TKeyboardMap& byPlace);
// A layout told by what its rows of keys (kKeyboardRows) type, in UTF-8, one character a key,
// without Shift and with it. A character Windows-1251 has no form for (a dead key's accent, say)
// is typed as none; a row may end early. Keyed as KeyboardMapOfPlaces keys it.
TKeyboardMap KeyboardMapOfRows(const char* const (&plain)[4], const char* const (&shifted)[4]);
// What the keys type in the US Latin layout and in the standard Russian one.
const TKeyboardMap& UsKeyboardMap();
const TKeyboardMap& RussianKeyboardMap();

// Whether a top-level window is one the desktop shows as a popup (a menu, a hint, a drop-down
// list): no caption, and a popup, topmost, a tool window or one made to take no activation. Such
// a window never becomes the active window because the desktop says it activated it (a desktop
// without a window manager focuses every window it maps): the active window and its focus stay.
bool IsPassivePopup(HWND window);

class TWindowBackend {
 public:
  virtual ~TWindowBackend() = default;
  virtual TRect ScreenBounds() = 0;
  virtual TRect WorkArea() = 0;
  // A top-level window changed on the desktop (a combination of the wc flags).
  virtual void WindowChanged(HWND window, unsigned what) {}
  virtual void WindowDestroyed(HWND window) {}
  // The pixels of a visible top-level window changed inside `dirty` (window coordinates).
  virtual void Present(HWND window, const TSurface& surface, const TRect& dirty) {}
  // Gathers desktop input without waiting (through PostInputEvent).
  virtual void Poll() {}
  // Waits for desktop input for up to `timeoutMs` (-1: without limit); false when no input can
  // ever come.
  virtual bool Wait(int timeoutMs) = 0;
  // The screen's pace: milliseconds from one frame it shows to the next. The message queue
  // hands out the paints of at most one frame per interval, so a loop that changes the window
  // faster than the screen can show it pays for painting once per frame; 0 paints at once.
  virtual int FrameInterval() { return 0; }
  virtual void CursorChanged(HCURSOR cursor) {}
  virtual void CursorMoved(POINT point) {}
  // The desktop's clipboard as UTF-8; false when the backend keeps no clipboard of its own.
  virtual bool SetClipboardText(const std::string& utf8) { return false; }
  virtual bool GetClipboardText(std::string& utf8) { return false; }
  // Whether input can ever arrive: a desktop, or a test that feeds it. A message box is shown
  // only where someone can answer it.
  virtual bool TakesInput() { return true; }
  // Waits, at most `timeoutMs`, until the desktop really shows a top-level window that has just
  // been shown (mapped and exposed), then puts the window's pixels on it.
  virtual void WaitShown(HWND window, int timeoutMs) {}
  // What the keys type in the layout the desktop's keyboard types with now; nullptr where the
  // layout cannot be read (Latin letters then keep their keys, Cyrillic ones take those of the
  // standard Russian layout). The map lives until the next call.
  virtual const TKeyboardMap* KeyboardMap() { return nullptr; }
};

// nullptr brings back the headless backend. The window system does not own the backend.
void SetWindowBackend(TWindowBackend* backend);
TWindowBackend* GetWindowBackend();

// The surface of a top-level window (its window rectangle); nullptr for other windows.
const TSurface* GetWindowSurface(HWND window);
// The opacity a top-level window asks for (255 opaque) and its colour key (CLR_INVALID none).
BYTE GetWindowOpacity(HWND window);
COLORREF GetWindowColorKey(HWND window);
// Top-level windows from the bottom of the z-order to the top.
void GetTopLevelWindows(std::vector<HWND>& windows);
// Composes the visible top-level windows over the desktop colour (z-order, window regions,
// opacity, colour keys and per-pixel alpha of layered windows), as the screen shows them.
void ComposeScreen(TSurface& screen);
// Presents the pixels of every visible top-level window that changed since the last call.
void FlushPresent();
// Whether the screen would take a new frame now: the message queue hands out paints again (a
// frame interval has passed since the last frame began, or the screen paints at once). Work
// that only shows on the screen can be done once per frame instead of once per change.
bool FrameDue();
// Presents a visible top-level window and waits, at most `timeoutMs`, until the desktop shows
// it with its pixels: for a window that must be seen before the program blocks in long work.
void WaitWindowShown(HWND window, int timeoutMs);

// ---- Clock ------------------------------------------------------------------------------------

// With a manual clock GetTickCount stays where it is until AdvanceClock moves it, and a wait
// for a message with only timers pending moves the clock to the first due timer.
void SetManualClock(bool manual, DWORD start = 0);
bool IsManualClock();
void AdvanceClock(DWORD milliseconds);

// ---- System settings: one fixed, test-settable table (a classic look) -------------------------

struct TSystemSettings {
  int Metrics[100] = {};           // GetSystemMetrics by index
  TRect WorkArea;                  // empty: the screen
  UINT DoubleClickTime = 500;
  UINT WheelScrollLines = 3;
  UINT WheelScrollChars = 3;
  UINT MenuShowDelay = 400;
  UINT HoverTime = 400;
  BOOL MenuAnimation = FALSE;
  BOOL MenuFade = FALSE;
  BOOL TooltipAnimation = FALSE;
  BOOL TooltipFade = FALSE;
  BOOL ComboBoxAnimation = FALSE;
  BOOL ListBoxSmoothScrolling = FALSE;
  BOOL GradientCaptions = TRUE;
  BOOL KeyboardCues = TRUE;
  BOOL HotTracking = TRUE;
  BOOL SelectionFade = FALSE;
  BOOL DropShadow = FALSE;
  BOOL FlatMenu = FALSE;
  BOOL UIEffects = TRUE;
  BOOL DragFullWindows = TRUE;
  BOOL FontSmoothing = TRUE;
  UINT CaretWidth = 1;
  UINT KeyboardDelay = 1;
  UINT KeyboardSpeed = 31;
  NONCLIENTMETRICS NonClient;
  LOGFONT IconTitleFont;
};

// The live table; change it, then broadcast what changed (SendSettingChange) as the desktop
// would. ResetSystemSettings brings back the classic defaults (system colours included).
TSystemSettings& SystemSettings();
void ResetSystemSettings();
// Sends WM_SETTINGCHANGE (wParam = the SPI_ action) to every top-level window.
void SendSettingChange(UINT action);
// Tells every top-level window that the regional settings changed (WM_SETTINGCHANGE with
// wParam 0 and the section name "intl"), as the desktop does after a locale change: change
// FormatSettings first, then call this.
void SendLocaleChange();

// ---- Message boxes and sounds -----------------------------------------------------------------

// Answers MessageBox instead of the box (tests); an empty handler removes it.
using TMessageBoxHandler =
    std::function<int(HWND owner, const AnsiString& text, const AnsiString& caption, UINT type)>;
void SetMessageBoxHandler(TMessageBoxHandler handler);
// Shows a message box as one of the program's own modal windows and answers the id of the
// button chosen; the forms layer installs it. Without a handler, MessageBox runs the box where
// input can arrive (TWindowBackend::TakesInput) and answers the default button elsewhere.
using TMessageBoxProvider = int (*)(HWND owner, const AnsiString& text, const AnsiString& caption,
                                    UINT type);
void SetMessageBoxProvider(TMessageBoxProvider provider);

// Sounds are events without a sound device: a sink may record them.
struct TSoundEvent {
  AnsiString Name;     // PlaySound's name (empty for a beep)
  DWORD Flags = 0;     // PlaySound flags
  bool Beep = false;   // MessageBeep
  UINT BeepType = 0;
};
using TSoundSink = std::function<void(const TSoundEvent&)>;
void SetSoundSink(TSoundSink sink);

// ---- Program resources ------------------------------------------------------------------------

// A cursor that LoadCursor(instance, name) answers for the program's own cursor names.
void RegisterCursorResource(const char* name, HCURSOR cursor);
// The platform shape of a cursor: the IDC_ number of a system cursor, else 0.
int GetSystemCursorId(HCURSOR cursor);
// A custom cursor's picture: width, height, hot spot and 32-bit pixels with alpha.
bool GetCursorImage(HCURSOR cursor, TSurface& image, POINT& hotSpot);

}  // namespace orv
