// A smoke test of the SDL2 backend on a real X display: a virtual one (Xvfb) is started when
// none is set; without either the test is skipped with the reason.
#include <gtest/gtest.h>

#define SDL_MAIN_HANDLED
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/XKBlib.h>
#include <X11/keysym.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/backends/SdlBackend.h"
#include "platform/backends/X11Desktop.h"
#include "platform/backends/tests/support/XvfbDisplay.h"
#include "platform/controls/Menus.h"
#include "platform/runtime/AnsiString.h"
#include "platform/runtime/SysUtils.h"
#include "platform/windowing/Headless.h"

// When no desktop bus runs (as under Xvfb), the bus library that SDL asks for one keeps the
// failed attempt's buffer until the process ends.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

namespace orv {
namespace {

using TDisplay = orv::test::TXvfbDisplay;

// One display for the whole test program: SDL stays connected to the first display it opened
// until the process ends, so a server started and stopped per test would leave it talking to
// a dead one.
TDisplay& SharedDisplay() {
  static TDisplay display;
  return display;
}

// The SDL backend on the shared display, as the program's windowing, and a connection of the
// test's own to the same server to look at the screen; both go, in that order, when it ends.
struct TDesktopSession {
  std::unique_ptr<TSdlBackend> Backend;
  Display* X = nullptr;
  std::string Why;
  // False (with Why) when there is no display or the backend cannot start on it.
  bool Start() {
    TDisplay& display = SharedDisplay();
    if (!display.Ok()) {
      Why = display.Why();
      return false;
    }
    headless::Reset();
    SetManualClock(false);
    Backend = TSdlBackend::Create(&Why);
    if (!Backend) return false;
    SetWindowBackend(Backend.get());
    X = XOpenDisplay(nullptr);
    return true;
  }
  ~TDesktopSession() {
    if (X) XCloseDisplay(X);
    if (!Backend) return;
    Backend.reset();
    headless::Reset();
  }
};

std::vector<std::pair<UINT, LPARAM>> gLog;
std::string gSysChars;

LRESULT Painter(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_PAINT) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(w, &ps);
    RECT r;
    GetClientRect(w, &r);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0)), blue = CreateSolidBrush(RGB(0, 0, 255));
    FillRect(dc, &r, red);
    RECT inner{10, 10, 30, 20};
    FillRect(dc, &inner, blue);
    DeleteObject(red);
    DeleteObject(blue);
    EndPaint(w, &ps);
    return 0;
  }
  if (m == WM_LBUTTONDOWN || m == WM_KEYDOWN || m == WM_CHAR) gLog.push_back({m, lp});
  if (m == WM_SYSCHAR) gSysChars += char(wp);
  return DefWindowProc(w, m, wp, lp);
}

// The colour the X server shows at a screen point (red in the low byte).
COLORREF ScreenPixel(Display* x, int px, int py) {
  XImage* img = XGetImage(x, DefaultRootWindow(x), px, py, 1, 1, AllPlanes, ZPixmap);
  if (!img) return CLR_INVALID;
  unsigned long p = XGetPixel(img, 0, 0);
  XDestroyImage(img);
  return RGB(BYTE(p >> 16), BYTE(p >> 8), BYTE(p));
}

// How long a test waits for the X server to show what the backend asked of it. Generous: on a
// loaded machine (a busy core shared with builds) the server answers in seconds, not hundredths;
// a change that never comes costs the whole wait, and only in a failing test.
constexpr std::chrono::seconds kDeadline{60};

// Runs the message loop until `seen` holds or the deadline passes; whether it held.
template <class TSeen>
bool WaitFor(Display* x, TSeen seen) {
  const auto deadline = std::chrono::steady_clock::now() + kDeadline;
  for (;;) {
    headless::ProcessMessages();
    XSync(x, False);
    if (seen()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

// Runs the message loop until the X server shows `color` at the point.
bool WaitForPixel(Display* x, int px, int py, COLORREF color) {
  return WaitFor(x, [&] { return ScreenPixel(x, px, py) == color; });
}

TEST(SdlBackend, ShowsWindowsOnTheDesktopAndTurnsDesktopInputIntoMessages) {
  TDesktopSession session;
  if (!session.Start()) GTEST_SKIP() << "no display: " << session.Why;
  ASSERT_NE(session.X, nullptr);
  TSdlBackend* backend = session.Backend.get();
  Display* x = session.X;

  WNDCLASS wc{};
  wc.lpfnWndProc = Painter;
  wc.lpszClassName = "SdlSmoke";
  RegisterClass(&wc);
  // A popup: a borderless desktop window showing all of it.
  HWND popup = CreateWindowEx(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, "SdlSmoke", "", WS_POPUP | WS_VISIBLE,
                              40, 30, 64, 48, nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(IsWindow(popup));
  EXPECT_TRUE(backend->HasDesktopWindow(popup));
  EXPECT_EQ(backend->DesktopWindowRect(popup), (TRect{40, 30, 104, 78}));
  EXPECT_TRUE(WaitForPixel(x, 40 + 5, 30 + 5, RGB(255, 0, 0)));
  EXPECT_TRUE(WaitForPixel(x, 40 + 15, 30 + 15, RGB(0, 0, 255)));

  // A captioned window shows its client area; the desktop keeps the frame.
  HWND main = CreateWindowEx(0, "SdlSmoke", "Орване"_a.c_str(), WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                             200, 100, 200, 150, nullptr, nullptr, nullptr, nullptr);
  POINT origin{0, 0};
  ClientToScreen(main, &origin);
  TRect shown = backend->DesktopWindowRect(main);
  EXPECT_EQ(shown.Left, origin.X);
  EXPECT_TRUE(WaitForPixel(x, origin.X + 15, origin.Y + 15, RGB(0, 0, 255)));

  // Desktop input addressed to the window becomes messages in client coordinates.
  gLog.clear();
  SDL_Event e{};
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.windowID = backend->DesktopWindowId(main);
  e.button.button = SDL_BUTTON_LEFT;
  e.button.state = SDL_PRESSED;
  e.button.x = 7;
  e.button.y = 9;
  SDL_PushEvent(&e);
  SetFocus(main);
  SDL_Event t{};
  t.type = SDL_TEXTINPUT;
  t.text.windowID = e.button.windowID;
  std::strcpy(t.text.text, "Ж");
  SDL_PushEvent(&t);
  headless::ProcessMessages();
  std::vector<std::pair<UINT, LPARAM>> expected = {{WM_LBUTTONDOWN, MAKELPARAM(7, 9)},
                                                   {WM_CHAR, 1}};
  EXPECT_EQ(gLog, expected);

  // Alt with a key of a Cyrillic layout: the system character is the layout's letter, so an
  // accelerator on a Cyrillic caption can match it. The desktop hands each key over as SDL does,
  // the key then the text it typed, and one key makes one system character.
  gSysChars.clear();
  const auto key = [&](Uint32 type, SDL_Scancode scancode, SDL_Keycode sym, Uint16 mod) {
    SDL_Event k{};
    k.type = type;
    k.key.windowID = e.button.windowID;
    k.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    k.key.keysym.scancode = scancode;
    k.key.keysym.sym = sym;
    k.key.keysym.mod = mod;
    SDL_PushEvent(&k);
  };
  key(SDL_KEYDOWN, SDL_SCANCODE_LALT, SDLK_LALT, KMOD_NONE);
  for (const auto& [scancode, sym, mod, typed] :
       {std::tuple{SDL_SCANCODE_A, SDL_Keycode(0x444), Uint16(KMOD_LALT), "ф"},
        std::tuple{SDL_SCANCODE_D, SDL_Keycode(0x432), Uint16(KMOD_LALT | KMOD_LSHIFT), "В"},
        std::tuple{SDL_SCANCODE_X, SDL_Keycode(SDLK_x), Uint16(KMOD_LALT), "x"}}) {
    key(SDL_KEYDOWN, scancode, sym, mod);
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    text.text.windowID = e.button.windowID;
    std::strcpy(text.text.text, typed);
    SDL_PushEvent(&text);
    key(SDL_KEYUP, scancode, sym, mod);
  }
  key(SDL_KEYUP, SDL_SCANCODE_LALT, SDLK_LALT, KMOD_NONE);
  headless::ProcessMessages();
  EXPECT_EQ(gSysChars, std::string("фВx"_a));

  // The clipboard is the desktop's, in UTF-8.
  AnsiString text = "Москва"_a;
  ASSERT_TRUE(OpenClipboard(main));
  EmptyClipboard();
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
  std::memcpy(GlobalLock(h), text.c_str(), text.size() + 1);
  GlobalUnlock(h);
  SetClipboardData(CF_TEXT, h);
  CloseClipboard();
  char* desk = SDL_GetClipboardText();
  EXPECT_STREQ(desk, "Москва");
  SDL_free(desk);

  DestroyWindow(popup);
  DestroyWindow(main);
  EXPECT_FALSE(backend->HasDesktopWindow(main));
}

// The X window of a window's desktop window.
Window XWindowOf(TSdlBackend& backend, HWND window) {
  SDL_Window* w = SDL_GetWindowFromID(backend.DesktopWindowId(window));
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!w || !SDL_GetWindowWMInfo(w, &info) || info.subsystem != SDL_SYSWM_X11) return 0;
  return info.info.x11.window;
}

// What X tools read from WM_NAME, decoded to UTF-8 ("" when absent), and the property's type.
std::string LegacyTitle(Display* x, Window w, std::string& type) {
  XTextProperty prop{};
  type.clear();
  if (!XGetWMName(x, w, &prop) || !prop.value) return "";
  char* name = XGetAtomName(x, prop.encoding);
  type = name ? name : "";
  if (name) XFree(name);
  char** list = nullptr;
  int count = 0;
  std::string text;
  if (Xutf8TextPropertyToTextList(x, &prop, &list, &count) == Success && count > 0) text = list[0];
  if (list) XFreeStringList(list);
  XFree(prop.value);
  return text;
}

TEST(SdlBackendTitle, CompoundTextHoldsLatinAndCyrillicTitles) {
  std::string encoded;
  bool latin1 = false;
  ASSERT_TRUE(x11::EncodeCompoundText("Орване", encoded, latin1));
  EXPECT_FALSE(latin1);
  EXPECT_EQ(encoded, "\x1B-L\xBE\xE0\xD2\xD0\xDD\xD5");
  ASSERT_TRUE(x11::EncodeCompoundText("Café Ёж №1", encoded, latin1));
  EXPECT_EQ(encoded, "Caf\x1B-A\xE9 \x1B-L\xA1\xD6 \xF0" "1");
  ASSERT_TRUE(x11::EncodeCompoundText("Caf\xC3\xA9", encoded, latin1));
  EXPECT_TRUE(latin1);
  EXPECT_FALSE(x11::EncodeCompoundText("Orvane \xE2\x82\xAC", encoded, latin1));  // the euro sign
}

// WM_NAME, which X tools and older window managers read, decodes to the window's title, when the
// window is made and when its title changes; a title it cannot hold leaves no WM_NAME at all.
TEST(SdlBackendTitle, TheLegacyWindowNameDecodesToTheTitle) {
  TDesktopSession session;
  if (!session.Start()) GTEST_SKIP() << "no display: " << session.Why;
  ASSERT_NE(session.X, nullptr);
  TSdlBackend* backend = session.Backend.get();
  Display* x = session.X;
  WNDCLASS wc{};
  wc.lpfnWndProc = Painter;
  wc.lpszClassName = "SdlTitle";
  RegisterClass(&wc);
  HWND main = CreateWindowEx(0, "SdlTitle", "Орване"_a.c_str(), WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100,
                             200, 150, nullptr, nullptr, nullptr, nullptr);
  const Window xw = XWindowOf(*backend, main);
  ASSERT_NE(xw, 0u);
  std::string type;
  EXPECT_EQ(LegacyTitle(x, xw, type), "Орване");
  EXPECT_EQ(type, "COMPOUND_TEXT");
  SetWindowText(main, "Ёлки и палки"_a.c_str());
  EXPECT_EQ(LegacyTitle(x, xw, type), "Ёлки и палки");
  SetWindowText(main, "Plain title");
  EXPECT_EQ(LegacyTitle(x, xw, type), "Plain title");
  EXPECT_EQ(type, "STRING");
  DestroyWindow(main);
}

// The keys at the places of A, S, O, B and ] on the X server made to type what the Russian
// layout types there, as switching to it does; the keys' own symbols come back when it ends.
class TRussianKeys {
 public:
  explicit TRussianKeys(Display* x) : X(x) {
    XkbDescPtr keyboard = XkbGetMap(x, 0, XkbUseCoreKbd);
    if (!keyboard) return;
    if (XkbGetNames(x, XkbKeyNamesMask, keyboard) == Success && keyboard->names && keyboard->names->keys) {
      const struct {
        const char* Place;
        KeySym Lower, Upper;
      } places[] = {{"AC01", XK_Cyrillic_ef, XK_Cyrillic_EF},
                    {"AC02", XK_Cyrillic_yeru, XK_Cyrillic_YERU},
                    {"AD09", XK_Cyrillic_shcha, XK_Cyrillic_SHCHA},
                    {"AB05", XK_Cyrillic_i, XK_Cyrillic_I},
                    {"AD12", XK_Cyrillic_hardsign, XK_Cyrillic_HARDSIGN}};
      for (const auto& p : places)
        for (int code = keyboard->min_key_code; code <= keyboard->max_key_code; ++code)
          if (std::strncmp(keyboard->names->keys[code].name, p.Place, XkbKeyNameLength) == 0) {
            int width = 0;
            KeySym* own = XGetKeyboardMapping(x, KeyCode(code), 1, &width);
            Saved.push_back({KeyCode(code), std::vector<KeySym>(own, own + width)});
            XFree(own);
            KeySym russian[] = {p.Lower, p.Upper};
            XChangeKeyboardMapping(x, code, 2, russian, 1);
          }
    }
    XkbFreeKeyboard(keyboard, 0, True);
    XSync(x, False);
  }
  ~TRussianKeys() {
    for (auto& [code, symbols] : Saved) XChangeKeyboardMapping(X, code, int(symbols.size()), symbols.data(), 1);
    XSync(X, False);
  }
  bool Ok() const { return Saved.size() == 5; }
  TRussianKeys(const TRussianKeys&) = delete;
  TRussianKeys& operator=(const TRussianKeys&) = delete;

 private:
  Display* X;
  std::vector<std::pair<KeyCode, std::vector<KeySym>>> Saved;
};

// The backend reads what the X server's keyboard types as it is now: Latin letters at first,
// Russian ones once the keys are mapped to type them, Latin again after; and the keys that
// accelerators answer follow it ("ф" and "a" never on one key).
TEST(SdlBackendKeyboard, AcceleratorKeysFollowTheLayoutTheServerTypesWith) {
  TDesktopSession session;
  if (!session.Start()) GTEST_SKIP() << "no display: " << session.Why;
  ASSERT_NE(session.X, nullptr);
  TSdlBackend* backend = session.Backend.get();
  WNDCLASS wc{};
  wc.lpfnWndProc = DefWindowProc;
  wc.lpszClassName = "SdlLayout";
  RegisterClass(&wc);
  HWND main = CreateWindowEx(0, "SdlLayout", "Layout", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 120, 80,
                             nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(IsWindow(main));
  const char ef = "ф"_a[0];
  const TKeyboardMap* map = backend->KeyboardMap();
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(map->Chars[int('A')][0], 'a');
  EXPECT_EQ(VkKeyScan('a'), SHORT('A'));
  EXPECT_EQ(VkKeyScan(ef), SHORT(-1)) << "no key types \"ф\" in a Latin layout";
  {
    TRussianKeys russian(session.X);
    ASSERT_TRUE(russian.Ok());
    EXPECT_TRUE(WaitFor(session.X, [&] { return VkKeyScan(ef) == SHORT('A'); }));
    EXPECT_EQ(VkKeyScan(ef), SHORT('A'));
    EXPECT_EQ(VkKeyScan("Ъ"_a[0]), SHORT(0x100 | VK_OEM_6));
    EXPECT_EQ(VkKeyScan('a'), SHORT(-1)) << "no key types \"a\" in the Russian layout";
  }
  EXPECT_TRUE(WaitFor(session.X, [&] { return VkKeyScan('a') == SHORT('A'); }));
  EXPECT_EQ(VkKeyScan('a'), SHORT('A'));
  DestroyWindow(main);
}

// The X server's keyboard layout switched with setxkbmap for a test, and the one it had put back
// when the test ends. Ok() is false where setxkbmap is not installed.
class TServerLayout {
 public:
  TServerLayout() {
    if (std::system("command -v setxkbmap >/dev/null 2>&1") != 0) return;
    // "rules: evdev", "model: pc105", "layout: us", and "variant:" and "options:" where set.
    FILE* query = popen("setxkbmap -query 2>/dev/null", "r");
    if (!query) return;
    char line[512];
    while (std::fgets(line, sizeof line, query)) {
      std::string text(line);
      const std::size_t colon = text.find(':');
      if (colon == std::string::npos) continue;
      const std::string name = text.substr(0, colon);
      std::string value = text.substr(colon + 1);
      value.erase(0, value.find_first_not_of(" \t"));
      value.erase(value.find_last_not_of(" \t\n") + 1);
      if (name == "rules") Saved += " -rules '" + value + "'";
      else if (name == "model") Saved += " -model '" + value + "'";
      else if (name == "layout") Saved += " -layout '" + value + "'";
      else if (name == "variant") Saved += " -variant '" + value + "'";
      else if (name == "options") Saved += " -option '" + value + "'";
    }
    if (pclose(query) != 0) Saved.clear();
  }
  ~TServerLayout() {
    if (Saved.empty()) return;
    // Options add to those the server has: they are cleared first.
    std::system(("setxkbmap -option ''" + Saved + " >/dev/null 2>&1").c_str());
  }
  TServerLayout(const TServerLayout&) = delete;
  TServerLayout& operator=(const TServerLayout&) = delete;
  bool Ok() const { return !Saved.empty(); }
  bool Set(const std::string& layout) {
    return std::system(("setxkbmap -option '' -layout " + layout + " >/dev/null 2>&1").c_str()) == 0;
  }

 private:
  std::string Saved;  // setxkbmap's arguments for the layout the server had
};

// Pushes a key as SDL hands it over: with the symbol SDL's key map gives it now.
void PushKey(Uint32 type, SDL_Scancode scancode, Uint16 mod) {
  SDL_Event k{};
  k.type = type;
  k.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
  k.key.keysym.scancode = scancode;
  k.key.keysym.sym = SDL_GetKeyFromScancode(scancode);
  k.key.keysym.mod = mod;
  SDL_PushEvent(&k);
}

void PushText(const char* utf8) {
  SDL_Event t{};
  t.type = SDL_TEXTINPUT;
  std::strcpy(t.text.text, utf8);
  SDL_PushEvent(&t);
}

// A desktop session whose X server's keyboard layout the test switches with setxkbmap; skipped
// where there is no display or no setxkbmap. The server's layout is put back before the session
// ends.
class SdlServerLayout : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!session.Start()) GTEST_SKIP() << "no display: " << session.Why;
    ASSERT_NE(session.X, nullptr);
    // Asked of the server once the session has made sure there is one.
    layout = std::make_unique<TServerLayout>();
    if (!layout->Ok()) GTEST_SKIP() << "no setxkbmap to switch the server's layout with";
    backend = session.Backend.get();
  }
  void TearDown() override { layout.reset(); }

  TDesktopSession session;
  std::unique_ptr<TServerLayout> layout;
  TSdlBackend* backend = nullptr;
};

// Whatever layout the X server's keyboard has, the backend reads what each key types in it (in
// Windows-1251, none for a dead key or a letter without a form there), and a key pressed in an
// open menu of a real window chooses the item whose letter the key types there; Alt with it
// makes the letter as the system character.
TEST_F(SdlServerLayout, AnyLayoutOfTheServerSaysWhatTheKeysTypeAndChoose) {
  WNDCLASS wc{};
  wc.lpfnWndProc = Painter;
  wc.lpszClassName = "SdlAnyLayout";
  RegisterClass(&wc);
  HWND main = CreateWindowEx(0, "SdlAnyLayout", "Layouts", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 200, 150,
                             nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(IsWindow(main));
  auto* menu = new TPopupMenu(nullptr);
  const char* const captions[] = {"&Файл", "&Action", "&Їжа", "&Yes", "&Zurück"};
  std::vector<std::string> chosen;
  auto clicked = [&](TObject* sender) {
    for (int i = 0; i < 5; ++i)
      if (menu->GetItems()->GetItem(i) == sender) chosen.push_back(captions[i]);
  };
  for (const char* caption : captions) {
    auto* item = new TMenuItem(menu);
    item->SetCaption(Utf8ToAnsi(caption));
    item->SetOnClick(TNotifyEvent::Callable(clicked));
    menu->GetItems()->Add(item);
  }
  struct TTyped {
    int Vk;
    const char* Plain;  // UTF-8, "" for none
    const char* Shifted;
  };
  const struct {
    const char* Layout;
    std::vector<TTyped> Keys;
    SDL_Scancode MenuKey;
    const char* Chosen;
  } cases[] = {
      {"ua",
       {{'A', "ф", "Ф"}, {'S', "і", "І"}, {VK_OEM_6, "ї", "Ї"}, {VK_OEM_7, "є", "Є"}, {VK_OEM_5, "ґ", "Ґ"},
        {'3', "3", "№"}, {VK_OEM_3, "'", ""}},
       SDL_SCANCODE_RIGHTBRACKET, "&Їжа"},
      {"de",
       {{'Z', "z", "Z"}, {'Y', "y", "Y"}, {VK_OEM_4, "", ""}, {'2', "2", "\""}, {VK_OEM_3, "", "°"}, {'E', "e", "E"}},
       SDL_SCANCODE_Y, "&Zurück"},
      {"fr", {{'A', "a", "A"}, {'Q', "q", "Q"}, {'M', "m", "M"}, {'W', "w", "W"}, {'2', "", "2"}},
       SDL_SCANCODE_Q, "&Action"},
      {"us", {{'A', "a", "A"}, {'Y', "y", "Y"}, {VK_OEM_6, "]", "}"}, {VK_OEM_3, "`", "~"}}, SDL_SCANCODE_Y, "&Yes"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Layout);
    ASSERT_TRUE(layout->Set(c.Layout));
    const TTyped& first = c.Keys.front();
    const TKeyboardMap* map = nullptr;
    ASSERT_TRUE(WaitFor(session.X, [&] {
      map = backend->KeyboardMap();
      return map && map->Chars[first.Vk][0] == BYTE(Utf8ToAnsi(first.Plain)[0]);
    }));
    for (const TTyped& k : c.Keys) {
      SCOPED_TRACE(k.Vk);
      const unsigned char expected[2] = {BYTE(Utf8ToAnsi(k.Plain)[0]), BYTE(Utf8ToAnsi(k.Shifted)[0])};
      EXPECT_EQ(map->Chars[k.Vk][0], expected[0]);
      EXPECT_EQ(map->Chars[k.Vk][1], expected[1]);
    }
    // The key, then Esc for a menu that chose nothing; the menu's loop reads them as it runs.
    chosen.clear();
    PushKey(SDL_KEYDOWN, c.MenuKey, KMOD_NONE);
    PushKey(SDL_KEYUP, c.MenuKey, KMOD_NONE);
    PushKey(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE, KMOD_NONE);
    PushKey(SDL_KEYUP, SDL_SCANCODE_ESCAPE, KMOD_NONE);
    menu->Popup(150, 150);
    headless::ProcessMessages();
    EXPECT_EQ(chosen, std::vector<std::string>{c.Chosen});
    // Alt with the key: the letter the layout types there (the desktop's text for it dropped).
    SetFocus(main);
    gSysChars.clear();
    PushKey(SDL_KEYDOWN, SDL_SCANCODE_LALT, KMOD_NONE);
    PushKey(SDL_KEYDOWN, c.MenuKey, KMOD_LALT);
    PushKey(SDL_KEYUP, c.MenuKey, KMOD_LALT);
    PushKey(SDL_KEYUP, SDL_SCANCODE_LALT, KMOD_NONE);
    headless::ProcessMessages();
    EXPECT_EQ(AnsiUpperCase(gSysChars), AnsiString(1, GetHotkey(Utf8ToAnsi(c.Chosen))));
  }
  menu->Free();
  DestroyWindow(main);
}

// With two layouts on the server, the map follows the group the user switches to (here locked as
// a switching key does) and back, without the keyboard being fetched anew.
TEST_F(SdlServerLayout, TheMapFollowsTheGroupTheServerSwitchesTo) {
  WNDCLASS wc{};
  wc.lpfnWndProc = DefWindowProc;
  wc.lpszClassName = "SdlGroups";
  RegisterClass(&wc);
  HWND main = CreateWindowEx(0, "SdlGroups", "Groups", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 120, 80, nullptr,
                             nullptr, nullptr, nullptr);
  ASSERT_TRUE(IsWindow(main));
  ASSERT_TRUE(layout->Set("us,ua"));
  const auto typedOnA = [&] {
    const TKeyboardMap* map = backend->KeyboardMap();
    return map ? map->Chars[int('A')][0] : 0;
  };
  EXPECT_TRUE(WaitFor(session.X, [&] { return typedOnA() == 'a'; }));
  const struct {
    unsigned Group;
    char Typed;
  } groups[] = {{1, "ф"_a[0]}, {0, 'a'}};
  for (const auto& g : groups) {
    SCOPED_TRACE(g.Group);
    ASSERT_TRUE(XkbLockGroup(session.X, XkbUseCoreKbd, g.Group));
    XSync(session.X, False);
    EXPECT_TRUE(WaitFor(session.X, [&] { return typedOnA() == static_cast<unsigned char>(g.Typed); }));
    EXPECT_EQ(VkKeyScan(g.Typed), SHORT('A'));
  }
  DestroyWindow(main);
}

// Under a layout that types with AltGr (the German one: "@" on AltGr+Q), the right Alt held is
// Ctrl+Alt for the key state, as on the platform: the key it is pressed with is no system key
// and its character reaches the focus as a plain one. Where the right Alt is an Alt key (the US
// layout), it makes system keys and characters as the left one does.
TEST_F(SdlServerLayout, AltGrTypesItsCharacterAsAPlainOne) {
  static std::vector<std::tuple<UINT, WPARAM, bool>> messages;  // message, key or character, Ctrl held
  WNDCLASS wc{};
  wc.lpfnWndProc = [](HWND w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
    if (m == WM_KEYDOWN || m == WM_SYSKEYDOWN || m == WM_CHAR || m == WM_SYSCHAR)
      messages.emplace_back(m, wp, GetKeyState(VK_CONTROL) < 0);
    return DefWindowProc(w, m, wp, lp);
  };
  wc.lpszClassName = "SdlAltGr";
  RegisterClass(&wc);
  HWND main = CreateWindowEx(0, "SdlAltGr", "AltGr", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 200, 150, nullptr,
                             nullptr, nullptr, nullptr);
  ASSERT_TRUE(IsWindow(main));
  const struct {
    const char* Layout;
    char KeyOnY;  // the virtual key of the US layout's Y place: tells the layout has been read
    const char* Text;
    std::vector<std::tuple<UINT, WPARAM, bool>> Messages;
  } cases[] = {
      {"de", 'Z', "@", {{WM_KEYDOWN, VK_CONTROL, true}, {WM_KEYDOWN, VK_MENU, true}, {WM_KEYDOWN, 'Q', true},
                        {WM_CHAR, '@', true}}},
      {"us", 'Y', "q", {{WM_SYSKEYDOWN, VK_MENU, false}, {WM_SYSKEYDOWN, 'Q', false}, {WM_SYSCHAR, 'q', false}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Layout);
    ASSERT_TRUE(layout->Set(c.Layout));
    ASSERT_TRUE(WaitFor(session.X, [&] {
      const TKeyboardMap* map = backend->KeyboardMap();
      return map && map->KeyOfPlace[int('Y')] == c.KeyOnY;
    }));
    SetFocus(main);
    messages.clear();
    // As the desktop hands AltGr+Q over: the keys with the right Alt held, then the text.
    PushKey(SDL_KEYDOWN, SDL_SCANCODE_RALT, KMOD_RALT);
    PushKey(SDL_KEYDOWN, SDL_SCANCODE_Q, KMOD_RALT);
    PushText(c.Text);
    PushKey(SDL_KEYUP, SDL_SCANCODE_Q, KMOD_RALT);
    PushKey(SDL_KEYUP, SDL_SCANCODE_RALT, KMOD_NONE);
    headless::ProcessMessages();
    EXPECT_EQ(messages, c.Messages);
    EXPECT_GE(GetKeyState(VK_CONTROL), 0) << "Ctrl is still down after AltGr went up";
    EXPECT_GE(GetKeyState(VK_MENU), 0);
  }
  DestroyWindow(main);
}

// A Ctrl shortcut answers the key that types its letter in the active layout, as on the platform
// where a Latin layout gives a key the virtual key of the letter it types: under the German layout
// Ctrl with the key that types "z" (the US layout's Y) runs a menu's Ctrl+Z command, offered each
// key as a form offers it, and Ctrl with the one that types "y" does not; under the French layout
// the key of "z" is the US layout's W.
TEST_F(SdlServerLayout, ACtrlShortcutAnswersTheKeyThatTypesItsLetter) {
  static TPopupMenu* menu = nullptr;
  menu = new TPopupMenu(nullptr);
  auto* undo = new TMenuItem(menu);
  undo->SetCaption("Undo");
  undo->SetShortCut(ShortCut('Z', false, true, false));
  int runs = 0;
  auto clicked = [&](TObject*) { ++runs; };
  undo->SetOnClick(TNotifyEvent::Callable(clicked));
  menu->GetItems()->Add(undo);
  WNDCLASS wc{};
  wc.lpfnWndProc = [](HWND w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
    if (m == WM_KEYDOWN && menu->IsShortCut(ShortCutFromMessage(wp))) return 0;
    return DefWindowProc(w, m, wp, lp);
  };
  wc.lpszClassName = "SdlCtrlShortcut";
  RegisterClass(&wc);
  HWND main = CreateWindowEx(0, "SdlCtrlShortcut", "Shortcuts", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 200,
                             150, nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(IsWindow(main));
  SetFocus(main);
  const struct {
    const char* Layout;
    SDL_Scancode TypesZ;  // the key that types "z" there
    SDL_Scancode Other;   // a key with "z" or "y" in the US layout that types another letter there
  } cases[] = {{"de", SDL_SCANCODE_Y, SDL_SCANCODE_Z}, {"fr", SDL_SCANCODE_W, SDL_SCANCODE_Z},
               {"us", SDL_SCANCODE_Z, SDL_SCANCODE_Y}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Layout);
    ASSERT_TRUE(layout->Set(c.Layout));
    const int place = 'A' + (c.TypesZ - SDL_SCANCODE_A);
    ASSERT_TRUE(WaitFor(session.X, [&] {
      const TKeyboardMap* map = backend->KeyboardMap();
      return map && map->KeyOfPlace[place] == 'Z';
    }));
    for (const SDL_Scancode key : {c.TypesZ, c.Other}) {
      SCOPED_TRACE(SDL_GetScancodeName(key));
      runs = 0;
      PushKey(SDL_KEYDOWN, SDL_SCANCODE_LCTRL, KMOD_NONE);
      PushKey(SDL_KEYDOWN, key, KMOD_LCTRL);
      PushKey(SDL_KEYUP, key, KMOD_LCTRL);
      PushKey(SDL_KEYUP, SDL_SCANCODE_LCTRL, KMOD_NONE);
      EXPECT_TRUE(WaitFor(session.X, [] { return GetKeyState(VK_CONTROL) >= 0; }));
      EXPECT_EQ(runs, key == c.TypesZ ? 1 : 0);
    }
  }
  DestroyWindow(main);
  menu->Free();
  menu = nullptr;
}

// Whether a window manager runs on the display (one names its check window on the root).
bool WindowManagerRuns(Display* x) {
  const Atom check = XInternAtom(x, "_NET_SUPPORTING_WM_CHECK", True);
  if (check == None) return false;
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  const bool runs = XGetWindowProperty(x, DefaultRootWindow(x), check, 0, 1, False, XA_WINDOW, &type, &format,
                                       &count, &after, &data) == Success &&
                    data && count == 1;
  if (data) XFree(data);
  return runs;
}

// On a bare X server (no window manager) the desktop gives every window it maps the keyboard
// focus, popups too; when the popup goes, the focus goes back to the program's active window,
// not nowhere (which would leave every control deaf to the keyboard).
TEST(SdlBackendFocus, AClosingPopupGivesTheKeyboardFocusBackToTheActiveWindow) {
  TDisplay& display = SharedDisplay();
  if (!display.Ok()) GTEST_SKIP() << "no display: " << display.Why();
  Display* x = XOpenDisplay(nullptr);
  ASSERT_NE(x, nullptr);
  if (WindowManagerRuns(x)) {
    XCloseDisplay(x);
    GTEST_SKIP() << "a window manager runs: it decides who holds the focus";
  }
  headless::Reset();
  SetManualClock(false);
  std::string why;
  auto backend = TSdlBackend::Create(&why);
  if (!backend) {
    XCloseDisplay(x);
    GTEST_SKIP() << "no display: " << why;
  }
  SetWindowBackend(backend.get());
  WNDCLASS wc{};
  wc.lpfnWndProc = Painter;
  wc.lpszClassName = "SdlFocus";
  RegisterClass(&wc);
  HWND main = CreateWindowEx(0, "SdlFocus", "Орване"_a.c_str(), WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100,
                             200, 150, nullptr, nullptr, nullptr, nullptr);
  SetActiveWindow(main);
  const Window mainX = XWindowOf(*backend, main);
  ASSERT_NE(mainX, 0u);
  auto focus = [&] {
    XSync(x, False);
    Window w = 0;
    int revert = 0;
    XGetInputFocus(x, &w, &revert);
    return w;
  };
  // Closed by hiding (a combo box's list) and by destroying (a menu).
  for (bool destroy : {false, true}) {
    SCOPED_TRACE(destroy ? "destroyed" : "hidden");
    HWND popup = CreateWindowEx(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, "SdlFocus", "", WS_POPUP, 120, 200, 80,
                                60, main, nullptr, nullptr, nullptr);
    ShowWindow(popup, SW_SHOWNOACTIVATE);
    headless::ProcessMessages();
    const Window popupX = XWindowOf(*backend, popup);
    ASSERT_NE(popupX, 0u);
    // Mapped, the popup takes the focus: the backend asks for it itself when no window manager
    // runs, and the server may carry that out after it answers this test's connection.
    ASSERT_TRUE(WaitFor(x, [&] { return focus() == popupX; })) << "the mapped popup did not take the focus";
    // The desktop says it activated the popup; the program's active window stays.
    SDL_Window* popupSdl = SDL_GetWindowFromID(backend->DesktopWindowId(popup));
    ASSERT_TRUE(WaitFor(x, [&] { return SDL_GetKeyboardFocus() == popupSdl; }));
    headless::ProcessMessages();
    EXPECT_EQ(GetActiveWindow(), main);
    if (destroy)
      DestroyWindow(popup);
    else
      ShowWindow(popup, SW_HIDE);
    // The backend asks for the focus on its own connection; the server may answer this test's
    // connection before it has carried that out.
    EXPECT_TRUE(WaitFor(x, [&] { return focus() == mainX; })) << "the focus is on window " << focus();
    if (!destroy) DestroyWindow(popup);
  }
  DestroyWindow(main);
  XCloseDisplay(x);
  backend.reset();
  headless::Reset();
}

// An MDI frame in a desktop window: its MDI client and children are child windows that the
// window system draws inside it, each child with the frame, caption and caption buttons of our
// non-client code; a click the desktop hands over on a child's maximize button fills the client
// with the child and names it in the frame's title.
HWND gMdiClient = nullptr;

LRESULT MdiFrameProc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefFrameProc(w, gMdiClient, m, wp, lp); }

LRESULT MdiChildPainter(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_PAINT) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(w, &ps);
    RECT r;
    GetClientRect(w, &r);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    FillRect(dc, &r, red);
    DeleteObject(red);
    EndPaint(w, &ps);
    return 0;
  }
  return DefMDIChildProc(w, m, wp, lp);
}

TEST(SdlBackendMdi, ShowsMdiChildrenInsideTheirFrame) {
  TDesktopSession session;
  if (!session.Start()) GTEST_SKIP() << "no display: " << session.Why;
  ASSERT_NE(session.X, nullptr);
  TSdlBackend* backend = session.Backend.get();
  Display* x = session.X;
  WNDCLASS frameClass{};
  frameClass.lpfnWndProc = MdiFrameProc;
  frameClass.lpszClassName = "SdlMdiFrame";
  RegisterClass(&frameClass);
  WNDCLASS childClass{};
  childClass.lpfnWndProc = MdiChildPainter;
  childClass.lpszClassName = "SdlMdiChild";
  RegisterClass(&childClass);
  HWND frame = CreateWindowEx(0, "SdlMdiFrame", "Frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 400, 300,
                              nullptr, nullptr, nullptr, nullptr);
  RECT area;
  GetClientRect(frame, &area);
  CLIENTCREATESTRUCT create;
  gMdiClient = CreateWindowEx(0, "MDICLIENT", nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, area.Right,
                              area.Bottom, frame, nullptr, nullptr, &create);
  ASSERT_NE(gMdiClient, nullptr);
  MDICREATESTRUCT mcs;
  mcs.szClass = "SdlMdiChild";
  mcs.szTitle = "Child";
  mcs.x = 20;
  mcs.y = 20;
  mcs.cx = 200;
  mcs.cy = 150;
  HWND child = reinterpret_cast<HWND>(SendMessage(gMdiClient, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&mcs)));
  ASSERT_NE(child, nullptr);
  SetActiveWindow(frame);
  RECT r;
  GetWindowRect(child, &r);
  const int frameWidth = GetSystemMetrics(SM_CXFRAME);
  const int captionY = r.Top + frameWidth + GetSystemMetrics(SM_CYCAPTION) / 2;
  // The child's client area, its active caption (the start of its gradient) and the client's
  // background beside it.
  EXPECT_TRUE(WaitForPixel(x, r.Left + 40, r.Bottom - 30, RGB(255, 0, 0)));
  EXPECT_TRUE(WaitForPixel(x, r.Left + frameWidth + 1, captionY, GetSysColor(COLOR_ACTIVECAPTION)));
  EXPECT_TRUE(WaitForPixel(x, r.Right + 20, r.Bottom - 30, GetSysColor(COLOR_APPWORKSPACE)));

  // The maximize button, left of the close button.
  const int bw = GetSystemMetrics(SM_CXSIZE) - 2;
  POINT press{r.Right - frameWidth - 2 - bw - 2 - bw / 2, captionY};
  POINT origin{0, 0};
  ClientToScreen(frame, &origin);
  for (Uint32 type : {Uint32(SDL_MOUSEBUTTONDOWN), Uint32(SDL_MOUSEBUTTONUP)}) {
    SDL_Event e{};
    e.type = type;
    e.button.windowID = backend->DesktopWindowId(frame);
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = press.X - origin.X;
    e.button.y = press.Y - origin.Y;
    SDL_PushEvent(&e);
  }
  EXPECT_TRUE(WaitFor(x, [&] { return IsZoomed(child) != FALSE; }));
  POINT clientOrigin{0, 0};
  ClientToScreen(gMdiClient, &clientOrigin);
  EXPECT_TRUE(WaitForPixel(x, clientOrigin.X + 3, clientOrigin.Y + 3, RGB(255, 0, 0)));
  const Window xw = XWindowOf(*backend, frame);
  std::string type;
  EXPECT_TRUE(WaitFor(x, [&] { return LegacyTitle(x, xw, type) == "Frame - [Child]"; }));
  DestroyWindow(frame);
  gMdiClient = nullptr;
}

// Sets the desktop's work area as a panel or a window manager does (_NET_WORKAREA on the root).
void SetDesktopWorkArea(Display* x, long left, long top, long width, long height) {
  const Atom workArea = XInternAtom(x, "_NET_WORKAREA", False);
  const long value[4] = {left, top, width, height};
  XChangeProperty(x, DefaultRootWindow(x), workArea, XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(value), 4);
  XSync(x, False);
}

// The work area a program asks for is the desktop's: one that changes (a panel added) is seen
// once the program has gathered desktop events again.
TEST(SdlBackendWorkArea, AChangedWorkAreaIsSeenAfterTheNextEvents) {
  TDesktopSession session;
  if (!session.Start()) GTEST_SKIP() << "no display: " << session.Why;
  ASSERT_NE(session.X, nullptr);
  TSdlBackend* backend = session.Backend.get();
  Display* x = session.X;
  const TRect screen = backend->ScreenBounds();
  auto workArea = [] {
    RECT r{};
    EXPECT_TRUE(SystemParametersInfo(SPI_GETWORKAREA, 0, &r, 0));
    return TRect(r);
  };
  SetDesktopWorkArea(x, 0, 0, screen.Width(), screen.Height() - 40);
  headless::ProcessMessages();
  EXPECT_EQ(workArea(), (TRect{0, 0, screen.Width(), screen.Height() - 40}));
  SetDesktopWorkArea(x, 0, 30, screen.Width(), screen.Height() - 30);
  headless::ProcessMessages();
  EXPECT_EQ(workArea(), (TRect{0, 30, screen.Width(), screen.Height()}));
  EXPECT_EQ(GetSystemMetrics(SM_CYFULLSCREEN), screen.Height() - 30 - GetSystemMetrics(SM_CYCAPTION));
  XDeleteProperty(x, DefaultRootWindow(x), XInternAtom(x, "_NET_WORKAREA", False));
  XSync(x, False);
}

// The list of a combo box is a child-style window put on the desktop (a tool window that never
// takes activation): it shows as the desktop's popup-menu window, kept on top and out of the
// window manager's hands, as a topmost popup does.
TEST(SdlBackendPopups, AChildStyleListOnTheDesktopShowsAsAPopupMenuWindow) {
  TDisplay& display = SharedDisplay();
  if (!display.Ok()) GTEST_SKIP() << "no display: " << display.Why();
  Display* x = XOpenDisplay(nullptr);
  ASSERT_NE(x, nullptr);
  headless::Reset();
  SetManualClock(false);
  std::string why;
  auto backend = TSdlBackend::Create(&why);
  if (!backend) {
    XCloseDisplay(x);
    GTEST_SKIP() << "no display: " << why;
  }
  SetWindowBackend(backend.get());
  WNDCLASS wc{};
  wc.lpfnWndProc = Painter;
  wc.lpszClassName = "PopupListTest";
  RegisterClass(&wc);
  HWND main = CreateWindowEx(0, "PopupListTest", "m", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 200, 150, nullptr,
                             nullptr, nullptr, nullptr);
  SetActiveWindow(main);
  HWND holder = CreateWindowEx(WS_EX_TOOLWINDOW, "PopupListTest", "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr,
                               nullptr);
  struct TCase {
    const char* Name;
    DWORD Style, Ex;
    bool ToDesktop;
  };
  const TCase cases[] = {
      {"topmost tool popup (platform menu)", WS_POPUP, WS_EX_TOPMOST | WS_EX_TOOLWINDOW, false},
      {"child tool window on the desktop (combo list)", WS_CHILD | WS_CLIPCHILDREN, WS_EX_TOOLWINDOW, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    HWND popup = CreateWindowEx(c.Ex, "PopupListTest", "", c.Style, 120, 200, 80, 60, c.ToDesktop ? holder : main,
                                nullptr, nullptr, nullptr);
    if (c.ToDesktop) SetParent(popup, nullptr);
    SetWindowPos(popup, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    headless::ProcessMessages();
    SDL_Window* w = SDL_GetWindowFromID(backend->DesktopWindowId(popup));
    ASSERT_NE(w, nullptr);
    const Uint32 flags = SDL_GetWindowFlags(w);
    XWindowAttributes a{};
    XGetWindowAttributes(x, XWindowOf(*backend, popup), &a);
    EXPECT_TRUE(flags & SDL_WINDOW_POPUP_MENU);
    EXPECT_TRUE(flags & SDL_WINDOW_ALWAYS_ON_TOP);
    EXPECT_TRUE(a.override_redirect);
    DestroyWindow(popup);
    headless::ProcessMessages();
  }
  DestroyWindow(holder);
  DestroyWindow(main);
  XCloseDisplay(x);
  backend.reset();
  headless::Reset();
}
}  // namespace
}  // namespace orv
