#include "platform/backends/SdlBackend.h"

#define SDL_MAIN_HANDLED
#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <optional>
#include <unordered_map>
#include <utility>

#include "platform/backends/X11Desktop.h"
#include "platform/runtime/AnsiString.h"
#include "platform/runtime/SysUtils.h"

namespace orv {

namespace {

// Desktop scan codes to virtual keys by the key's place in the US layout (the key that types "Ф"
// in a Russian layout is 'A'); the keys of the main block are then named as the active layout
// names them (TKeyboardMap::KeyOfPlace).
int VirtualKeyOf(SDL_Scancode sc, bool& extended) {
  extended = false;
  if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) return 'A' + (sc - SDL_SCANCODE_A);
  if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9) return '1' + (sc - SDL_SCANCODE_1);
  if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F12) return VK_F1 + (sc - SDL_SCANCODE_F1);
  if (sc >= SDL_SCANCODE_KP_1 && sc <= SDL_SCANCODE_KP_9) return VK_NUMPAD0 + 1 + (sc - SDL_SCANCODE_KP_1);
  switch (sc) {
    case SDL_SCANCODE_0: return '0';
    case SDL_SCANCODE_RETURN: return VK_RETURN;
    case SDL_SCANCODE_ESCAPE: return VK_ESCAPE;
    case SDL_SCANCODE_BACKSPACE: return VK_BACK;
    case SDL_SCANCODE_TAB: return VK_TAB;
    case SDL_SCANCODE_SPACE: return VK_SPACE;
    case SDL_SCANCODE_MINUS: return VK_OEM_MINUS;
    case SDL_SCANCODE_EQUALS: return VK_OEM_PLUS;
    case SDL_SCANCODE_LEFTBRACKET: return VK_OEM_4;
    case SDL_SCANCODE_RIGHTBRACKET: return VK_OEM_6;
    case SDL_SCANCODE_BACKSLASH: return VK_OEM_5;
    case SDL_SCANCODE_SEMICOLON: return VK_OEM_1;
    case SDL_SCANCODE_APOSTROPHE: return VK_OEM_7;
    case SDL_SCANCODE_GRAVE: return VK_OEM_3;
    case SDL_SCANCODE_COMMA: return VK_OEM_COMMA;
    case SDL_SCANCODE_PERIOD: return VK_OEM_PERIOD;
    case SDL_SCANCODE_SLASH: return VK_OEM_2;
    case SDL_SCANCODE_NONUSBACKSLASH: return VK_OEM_102;
    case SDL_SCANCODE_CAPSLOCK: return VK_CAPITAL;
    case SDL_SCANCODE_PRINTSCREEN: extended = true; return VK_SNAPSHOT;
    case SDL_SCANCODE_SCROLLLOCK: return VK_SCROLL;
    case SDL_SCANCODE_PAUSE: return VK_PAUSE;
    case SDL_SCANCODE_INSERT: extended = true; return VK_INSERT;
    case SDL_SCANCODE_HOME: extended = true; return VK_HOME;
    case SDL_SCANCODE_PAGEUP: extended = true; return VK_PRIOR;
    case SDL_SCANCODE_DELETE: extended = true; return VK_DELETE;
    case SDL_SCANCODE_END: extended = true; return VK_END;
    case SDL_SCANCODE_PAGEDOWN: extended = true; return VK_NEXT;
    case SDL_SCANCODE_RIGHT: extended = true; return VK_RIGHT;
    case SDL_SCANCODE_LEFT: extended = true; return VK_LEFT;
    case SDL_SCANCODE_DOWN: extended = true; return VK_DOWN;
    case SDL_SCANCODE_UP: extended = true; return VK_UP;
    case SDL_SCANCODE_NUMLOCKCLEAR: extended = true; return VK_NUMLOCK;
    case SDL_SCANCODE_KP_DIVIDE: extended = true; return VK_DIVIDE;
    case SDL_SCANCODE_KP_MULTIPLY: return VK_MULTIPLY;
    case SDL_SCANCODE_KP_MINUS: return VK_SUBTRACT;
    case SDL_SCANCODE_KP_PLUS: return VK_ADD;
    case SDL_SCANCODE_KP_ENTER: extended = true; return VK_RETURN;
    case SDL_SCANCODE_KP_0: return VK_NUMPAD0;
    case SDL_SCANCODE_KP_PERIOD: return VK_DECIMAL;
    case SDL_SCANCODE_APPLICATION: extended = true; return VK_APPS;
    case SDL_SCANCODE_LCTRL: return VK_CONTROL;
    case SDL_SCANCODE_RCTRL: extended = true; return VK_CONTROL;
    case SDL_SCANCODE_LSHIFT:
    case SDL_SCANCODE_RSHIFT: return VK_SHIFT;
    case SDL_SCANCODE_LALT: return VK_MENU;
    case SDL_SCANCODE_RALT: extended = true; return VK_MENU;
    case SDL_SCANCODE_LGUI: extended = true; return VK_LWIN;
    case SDL_SCANCODE_RGUI: extended = true; return VK_RWIN;
    default: return 0;
  }
}

// With the left Alt held the character of a system key (the one an accelerator is matched with) is
// the one the key carries in the desktop's current layout: under a Cyrillic layout Alt+A is
// Alt+"ф", not Alt+"a". 0 for keys whose layout character is plain ASCII
// (the platform's own key mapping gives those) or has no Windows-1251 form.
char AltLayoutChar(const SDL_Keysym& key) {
  if (!(key.mod & KMOD_LALT) || (key.mod & KMOD_CTRL)) return 0;
  const SDL_Keycode sym = key.sym;
  if (sym < 0x80 || sym > 0x10FFFF || (sym & SDLK_SCANCODE_MASK)) return 0;
  const int byte = UnicodeToCp1251(char32_t(sym));
  if (byte <= 0) return 0;
  const AnsiString ansi(1, char(byte));
  return (key.mod & KMOD_SHIFT) ? AnsiUpperCase(ansi)[0] : ansi[0];
}

// Keys whose press the desktop's text input turns into a character of its own.
bool TypesText(int vk, Uint16 mod) {
  if (mod & (KMOD_CTRL | KMOD_LALT)) return false;
  return (vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z') || vk == VK_SPACE ||
         (vk >= VK_OEM_1 && vk <= VK_OEM_3) || (vk >= VK_OEM_4 && vk <= VK_OEM_7) ||
         vk == VK_OEM_102 || (vk >= VK_NUMPAD0 && vk <= VK_DIVIDE && vk != VK_SEPARATOR);
}

int ButtonOf(Uint8 b) {
  switch (b) {
    case SDL_BUTTON_RIGHT: return 1;
    case SDL_BUTTON_MIDDLE: return 2;
    case SDL_BUTTON_X1: return 3;
    case SDL_BUTTON_X2: return 4;
    default: return 0;
  }
}

SDL_SystemCursor SystemCursorOf(int id) {
  switch (id) {
    case 32513: return SDL_SYSTEM_CURSOR_IBEAM;
    case 32514: return SDL_SYSTEM_CURSOR_WAIT;
    case 32515: return SDL_SYSTEM_CURSOR_CROSSHAIR;
    case 32642: return SDL_SYSTEM_CURSOR_SIZENWSE;
    case 32643: return SDL_SYSTEM_CURSOR_SIZENESW;
    case 32644: return SDL_SYSTEM_CURSOR_SIZEWE;
    case 32645: return SDL_SYSTEM_CURSOR_SIZENS;
    case 32640:
    case 32646: return SDL_SYSTEM_CURSOR_SIZEALL;
    case 32648: return SDL_SYSTEM_CURSOR_NO;
    case 32649: return SDL_SYSTEM_CURSOR_HAND;
    case 32650: return SDL_SYSTEM_CURSOR_WAITARROW;
    default: return SDL_SYSTEM_CURSOR_ARROW;
  }
}

// Whether SDL's video shows windows on a desktop. Without an X11 or Wayland display SDL falls
// back to a driver that draws off screen: the program would run unseen, waiting for input that
// never comes. Such a driver counts only when the user names one (SDL_VIDEODRIVER).
bool ShowsOnADesktop() {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driver) return false;
  if (std::strcmp(driver, "x11") == 0 || std::strcmp(driver, "wayland") == 0) return true;
  const char* asked = SDL_getenv("SDL_VIDEODRIVER");
  return asked && *asked;
}

}  // namespace

struct TSdlBackend::TImpl {
  struct TDesk {
    SDL_Window* Window = nullptr;
    bool Framed = false;   // decorated: shows the client area
    bool Exposed = false;  // the desktop has exposed it since it was last shown
    TRect Placed;          // where we put it last (screen)
  };
  std::unordered_map<std::uintptr_t, TDesk> Desks;
  std::unordered_map<Uint32, HWND> ById;
  std::map<int, SDL_Cursor*> SystemCursors;
  SDL_Cursor* Custom = nullptr;
  bool DeactivatePending = false;
  // A key that types text was pressed with Ctrl or the left Alt: its character comes with the key
  // (the platform's own mapping, or the layout's letter), so the text the desktop may still type
  // for it (it does for Alt+letter) is dropped, else an accelerator would be matched twice.
  bool DropKeysText = false;
  // The right Alt key went down as AltGr: the left Ctrl was pressed with it, as the platform does.
  bool AltGrHeld = false;
  // The virtual key each key of the main block was last pressed as, by SDL's scan code.
  unsigned char KeyOfScan[SDL_NUM_SCANCODES] = {};
  // The X server's keyboard, read directly (null until a window names the display); elsewhere
  // SDL's key map, built anew when SDL says it changed.
  std::unique_ptr<x11::TKeyboardReader> Keyboard;
  std::optional<TKeyboardMap> SdlMap;
  int FrameInterval = 16;  // the display's refresh interval, 60 Hz when it does not say
  // The desktop's work area as read from the server since desktop events were last gathered:
  // reading it costs a round trip, and laying out one window asks for it several times.
  std::optional<TRect> WorkArea;

  static std::uintptr_t Key(HWND h) { return reinterpret_cast<std::uintptr_t>(h); }

  // The X server's keyboard, once a window tells which display it is on; null elsewhere.
  x11::TKeyboardReader* X11Keyboard() {
    if (!Keyboard && !Desks.empty()) Keyboard = std::make_unique<x11::TKeyboardReader>(Desks.begin()->second.Window);
    return Keyboard && Keyboard->Ok() ? Keyboard.get() : nullptr;
  }

  // What the keys type by SDL's key map: the character of each place without Shift; with it, the
  // capital of a letter, else what the US layout types there if the key types as in it unshifted.
  const TKeyboardMap& SdlKeyboardMap() {
    if (SdlMap) return *SdlMap;
    TKeyboardMap byPlace;
    const TKeyboardMap& us = UsKeyboardMap();
    for (int sc = SDL_SCANCODE_A; sc <= SDL_SCANCODE_NONUSBACKSLASH; ++sc) {
      bool extended = false;
      const int vk = VirtualKeyOf(SDL_Scancode(sc), extended);
      if (!IsKeyboardPlace(vk)) continue;
      const SDL_Keycode sym = SDL_GetKeyFromScancode(SDL_Scancode(sc));
      if (sym <= 0x20 || sym == 0x7F || sym > 0x10FFFF || (sym & SDLK_SCANCODE_MASK)) continue;
      const int plain = UnicodeToCp1251(char32_t(sym));
      if (plain <= 0) continue;
      auto& chars = byPlace.Chars[vk];
      chars[0] = static_cast<unsigned char>(plain);
      const auto upper = static_cast<unsigned char>(AnsiUpperCase(AnsiString(1, char(plain)))[0]);
      chars[1] = upper != chars[0] ? upper : us.Chars[vk][0] == chars[0] ? us.Chars[vk][1] : 0;
    }
    SdlMap = KeyboardMapOfPlaces(byPlace);
    return *SdlMap;
  }

  // What the keys type in the active layout and the virtual keys it gives them.
  const TKeyboardMap* LayoutMap() {
    if (x11::TKeyboardReader* x = X11Keyboard()) return x->Map();
    return &SdlKeyboardMap();
  }

  // Whether the right Alt key is AltGr in the active layout.
  bool RightAltIsAltGr() {
    if (x11::TKeyboardReader* x = X11Keyboard()) return x->RightAltIsAltGr();
    return SDL_GetKeyFromScancode(SDL_SCANCODE_RALT) == SDLK_MODE;
  }

  TDesk* Find(HWND h) {
    auto it = Desks.find(Key(h));
    return it == Desks.end() ? nullptr : &it->second;
  }

  // The part of the window the desktop window shows, in screen coordinates.
  static TRect Shown(HWND h, bool framed) {
    RECT r;
    GetWindowRect(h, &r);
    if (!framed) return r;
    RECT c;
    GetClientRect(h, &c);
    POINT o{0, 0};
    ClientToScreen(h, &o);
    return {o.X, o.Y, o.X + c.Right, o.Y + c.Bottom};
  }

  static bool IsFramed(HWND h) {
    return (DWORD(GetWindowLong(h, GWL_STYLE)) & WS_CAPTION) == WS_CAPTION;
  }

  void Create(HWND h) {
    TDesk d;
    d.Framed = IsFramed(h);
    d.Placed = Shown(h, d.Framed);
    Uint32 flags = SDL_WINDOW_HIDDEN;
    if (!d.Framed) flags |= SDL_WINDOW_BORDERLESS;
    if (d.Framed && (GetWindowLong(h, GWL_STYLE) & WS_THICKFRAME)) flags |= SDL_WINDOW_RESIZABLE;
    if (IsPassivePopup(h)) flags |= SDL_WINDOW_POPUP_MENU | SDL_WINDOW_ALWAYS_ON_TOP | SDL_WINDOW_SKIP_TASKBAR;
    char title[256];
    GetWindowText(h, title, sizeof title);
    std::string utf8 = AnsiToUtf8(title);
    d.Window = SDL_CreateWindow(utf8.c_str(), d.Placed.Left, d.Placed.Top, std::max(1, d.Placed.Width()),
                                std::max(1, d.Placed.Height()), flags);
    if (!d.Window) return;
    // The window is made to be shown at once, and showing it waits until the server has mapped
    // it: by then the title is set too, without a round trip of its own.
    x11::SetLegacyTitle(d.Window, utf8, false);
    ById[SDL_GetWindowID(d.Window)] = h;
    Desks[Key(h)] = d;
  }

  void Destroy(HWND h) {
    auto it = Desks.find(Key(h));
    if (it == Desks.end()) return;
    // A hidden window holds no focus (the server moves the focus off a window that stops being
    // viewable), and asking the server costs a round trip: only a shown one is asked about.
    const bool hadFocus =
        (SDL_GetWindowFlags(it->second.Window) & SDL_WINDOW_SHOWN) && x11::HoldsInputFocus(it->second.Window);
    ById.erase(SDL_GetWindowID(it->second.Window));
    SDL_DestroyWindow(it->second.Window);
    Desks.erase(it);
    if (hadFocus) GiveFocusBack(h);
  }

  // The shown popups (menus, hints, drop-down lists): a window manager keeps such always-on-top
  // windows above the framed windows; without one, the window activated by the click that opened
  // a menu was raised over the menu.
  std::vector<SDL_Window*> ShownPopups() const {
    std::vector<SDL_Window*> popups;
    for (const auto& [key, desk] : Desks) {
      const Uint32 flags = SDL_GetWindowFlags(desk.Window);
      if (!desk.Framed && (flags & SDL_WINDOW_ALWAYS_ON_TOP) && (flags & SDL_WINDOW_SHOWN)) popups.push_back(desk.Window);
    }
    return popups;
  }

  // A window that held the desktop's keyboard focus is gone (a popup, or a modal box closed).
  // Without a window manager the focus would stay nowhere (the desktop forces it onto every
  // window it maps, popups included), and every window of the program would be deaf to the
  // keyboard: it goes back to the active window, or to the window's owner.
  void GiveFocusBack(HWND popup) {
    HWND target = GetActiveWindow();
    if (!target || target == popup || !Find(target)) {
      HWND owner = IsWindow(popup) ? GetWindow(popup, GW_OWNER) : nullptr;
      target = owner ? GetAncestor(owner, GA_ROOT) : nullptr;
    }
    TDesk* d = target ? Find(target) : nullptr;
    if (d && (SDL_GetWindowFlags(d->Window) & SDL_WINDOW_SHOWN)) SDL_SetWindowInputFocus(d->Window);
  }

  void Place(HWND h, TDesk& d) {
    TRect r = Shown(h, d.Framed);
    if (r == d.Placed) return;
    d.Placed = r;
    SDL_SetWindowPosition(d.Window, r.Left, r.Top);
    SDL_SetWindowSize(d.Window, std::max(1, r.Width()), std::max(1, r.Height()));
  }

  void Blit(HWND h, TDesk& d, const TSurface& surface) {
    SDL_Surface* out = SDL_GetWindowSurface(d.Window);
    if (!out) return;
    RECT wr;
    GetWindowRect(h, &wr);
    int ox = d.Placed.Left - wr.Left, oy = d.Placed.Top - wr.Top;
    if (SDL_MUSTLOCK(out)) SDL_LockSurface(out);
    int w = std::min(out->w, surface.Width() - ox), hgt = std::min(out->h, surface.Height() - oy);
    // The desktop's usual 32-bit layout holds red, green and blue where ours does: the colour
    // bits are copied as they stand (alpha made opaque), without a mapping per pixel.
    const SDL_PixelFormat* f = out->format;
    const bool sameLayout =
        f->BytesPerPixel == 4 && f->Rmask == 0xFF0000 && f->Gmask == 0xFF00 && f->Bmask == 0xFF;
    for (int y = 0; y < hgt; ++y) {
      const TPixel* src = surface.Row(y + oy) + ox;
      auto* dst = reinterpret_cast<Uint32*>(static_cast<Uint8*>(out->pixels) + y * out->pitch);
      if (sameLayout) {
        const Uint32 opaque = f->Amask;
        for (int x = 0; x < w; ++x) dst[x] = (src[x] & 0xFFFFFFu) | opaque;
        continue;
      }
      for (int x = 0; x < w; ++x) {
        TPixel p = src[x];
        dst[x] = SDL_MapRGB(out->format, Uint8(p >> 16), Uint8(p >> 8), Uint8(p));
      }
    }
    if (SDL_MUSTLOCK(out)) SDL_UnlockSurface(out);
    SDL_UpdateWindowSurface(d.Window);
  }

  HWND WindowOf(Uint32 id) {
    auto it = ById.find(id);
    return it == ById.end() ? nullptr : it->second;
  }

  POINT ScreenPoint(Uint32 id, int x, int y) {
    HWND h = WindowOf(id);
    if (TDesk* d = h ? Find(h) : nullptr) return {d->Placed.Left + x, d->Placed.Top + y};
    int gx = 0, gy = 0;
    SDL_GetGlobalMouseState(&gx, &gy);
    return {gx, gy};
  }

  void Translate(const SDL_Event& e) {
    TInputEvent ev;
    switch (e.type) {
      case SDL_MOUSEMOTION:
        ev.Kind = TInputKind::MouseMove;
        ev.Pos = ScreenPoint(e.motion.windowID, e.motion.x, e.motion.y);
        PostInputEvent(ev);
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        ev.Kind = e.type == SDL_MOUSEBUTTONDOWN ? TInputKind::MouseDown : TInputKind::MouseUp;
        ev.Pos = ScreenPoint(e.button.windowID, e.button.x, e.button.y);
        ev.Button = ButtonOf(e.button.button);
        PostInputEvent(ev);
        break;
      case SDL_MOUSEWHEEL: {
        int dy = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
        int dx = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.x : e.wheel.x;
        POINT p;
        GetCursorPos(&p);
        ev.Pos = p;
        if (dy) {
          ev.Kind = TInputKind::Wheel;
          ev.Delta = dy * WHEEL_DELTA;
          PostInputEvent(ev);
        }
        if (dx) {
          ev.Kind = TInputKind::HWheel;
          ev.Delta = dx * WHEEL_DELTA;
          PostInputEvent(ev);
        }
        break;
      }
      case SDL_KEYMAPCHANGED:
        SdlMap.reset();
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        bool extended = false;
        int vk = VirtualKeyOf(e.key.keysym.scancode, extended);
        if (!vk) break;
        ev.Kind = e.type == SDL_KEYDOWN ? TInputKind::KeyDown : TInputKind::KeyUp;
        // A key of the main block has the virtual key the active layout gives it (the key that
        // types "z" is 'Z' in any Latin layout); its release the one its press had, whatever the
        // layout became meanwhile. The scan code stays the place's.
        if (IsKeyboardPlace(vk)) {
          const int place = vk;
          unsigned char& given = KeyOfScan[e.key.keysym.scancode];
          if (ev.Kind == TInputKind::KeyDown) {
            const TKeyboardMap* map = LayoutMap();
            given = map && map->KeyOfPlace[place] ? map->KeyOfPlace[place] : static_cast<unsigned char>(place);
          }
          if (given) vk = given;
          if (vk != place) ev.ScanCode = int(MapVirtualKey(UINT(place), MAPVK_VK_TO_VSC));
        }
        // AltGr held is Ctrl+Alt for the key state, as on the platform, so that the keys it
        // types with are no system keys and their characters plain ones.
        const bool rightAlt = e.key.keysym.scancode == SDL_SCANCODE_RALT;
        if (rightAlt && ev.Kind == TInputKind::KeyDown && !AltGrHeld && RightAltIsAltGr()) {
          AltGrHeld = true;
          TInputEvent ctrl;
          ctrl.Kind = TInputKind::KeyDown;
          ctrl.VirtualKey = VK_CONTROL;
          PostInputEvent(ctrl);
        }
        if (rightAlt && ev.Kind == TInputKind::KeyUp && std::exchange(AltGrHeld, false)) {
          ev.VirtualKey = vk;
          ev.Extended = extended;
          PostInputEvent(ev);
          if (!(e.key.keysym.mod & KMOD_CTRL)) {
            TInputEvent ctrl;
            ctrl.Kind = TInputKind::KeyUp;
            ctrl.VirtualKey = VK_CONTROL;
            PostInputEvent(ctrl);
          }
          break;
        }
        ev.VirtualKey = vk;
        ev.Extended = extended;
        ev.CharFollows = ev.Kind == TInputKind::KeyDown && TypesText(vk, e.key.keysym.mod);
        DropKeysText = ev.Kind == TInputKind::KeyDown && !ev.CharFollows && TypesText(vk, KMOD_NONE);
        if (ev.Kind == TInputKind::KeyDown && !ev.CharFollows) {
          if (const char c = AltLayoutChar(e.key.keysym)) {
            ev.Char = c;
            ev.HasChar = true;
          }
        }
        PostInputEvent(ev);
        break;
      }
      case SDL_TEXTINPUT: {
        if (std::exchange(DropKeysText, false)) break;
        AnsiString text = Utf8ToAnsi(e.text.text);
        for (char c : text) {
          TInputEvent ch;
          ch.Kind = TInputKind::Char;
          ch.Char = c;
          PostInputEvent(ch);
        }
        break;
      }
      case SDL_WINDOWEVENT: {
        HWND h = WindowOf(e.window.windowID);
        if (!h || !IsWindow(h)) break;
        TDesk* d = Find(h);
        switch (e.window.event) {
          case SDL_WINDOWEVENT_CLOSE:
            PostMessage(h, WM_SYSCOMMAND, SC_CLOSE, 0);
            break;
          case SDL_WINDOWEVENT_FOCUS_GAINED:
            DeactivatePending = false;
            ev.Kind = TInputKind::AppActivate;
            ev.Window = h;
            PostInputEvent(ev);
            break;
          case SDL_WINDOWEVENT_FOCUS_LOST:
            DeactivatePending = true;
            break;
          case SDL_WINDOWEVENT_MOVED:
            if (d && (e.window.data1 != d->Placed.Left || e.window.data2 != d->Placed.Top)) {
              RECT wr;
              GetWindowRect(h, &wr);
              int dx = e.window.data1 - d->Placed.Left, dy = e.window.data2 - d->Placed.Top;
              d->Placed = {e.window.data1, e.window.data2, e.window.data1 + d->Placed.Width(),
                           e.window.data2 + d->Placed.Height()};
              SetWindowPos(h, nullptr, wr.Left + dx, wr.Top + dy, 0, 0,
                           SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            }
            break;
          case SDL_WINDOWEVENT_SIZE_CHANGED:
            if (d && (e.window.data1 != d->Placed.Width() || e.window.data2 != d->Placed.Height())) {
              RECT wr;
              GetWindowRect(h, &wr);
              int dw = e.window.data1 - d->Placed.Width(), dh = e.window.data2 - d->Placed.Height();
              d->Placed.Right = d->Placed.Left + e.window.data1;
              d->Placed.Bottom = d->Placed.Top + e.window.data2;
              SetWindowPos(h, nullptr, 0, 0, wr.Right - wr.Left + dw, wr.Bottom - wr.Top + dh,
                           SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
            }
            break;
          case SDL_WINDOWEVENT_EXPOSED:
            if (d) {
              d->Exposed = true;
              if (const TSurface* s = GetWindowSurface(h)) Blit(h, *d, *s);
            }
            break;
          default:
            break;
        }
        break;
      }
      default:
        break;
    }
  }
};

TSdlBackend::TSdlBackend() : FImpl(std::make_unique<TImpl>()) {
  SDL_DisplayMode mode;
  if (SDL_GetCurrentDisplayMode(0, &mode) == 0 && mode.refresh_rate > 0)
    FImpl->FrameInterval = std::max(1, 1000 / mode.refresh_rate);
}

std::unique_ptr<TSdlBackend> TSdlBackend::Create(std::string* error) {
  SDL_SetMainReady();
  // Ctrl+C in a terminal keeps its usual meaning.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  // A desktop program leaves the screen saver alone.
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  // The windows show surfaces we draw ourselves: the desktop's shared-memory images present them
  // at once, where an accelerated framebuffer would first build a rendering context (with a
  // software rasteriser, threads and shader compiles on most desktops) at the first window.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  // A click that gives a window the keyboard focus goes to the window like any other (its
  // WM_MOUSEACTIVATE answer decides whether it is eaten). SDL would drop a click handled within
  // 10 ms of the focus change: on a loaded machine, where the program reads the focus change and
  // the click a user made well after it in one go, the first click on the window was lost.
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    if (error) *error = SDL_GetError();
    return nullptr;
  }
  if (!ShowsOnADesktop()) {
    if (error) *error = "no X11 or Wayland display";
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
  SDL_StartTextInput();
  return std::unique_ptr<TSdlBackend>(new TSdlBackend());
}

TSdlBackend::~TSdlBackend() {
  if (GetWindowBackend() == this) SetWindowBackend(nullptr);
  for (auto& [k, d] : FImpl->Desks) SDL_DestroyWindow(d.Window);
  for (auto& [id, c] : FImpl->SystemCursors) SDL_FreeCursor(c);
  if (FImpl->Custom) SDL_FreeCursor(FImpl->Custom);
  // SDL's video stays open until the process ends: closing it drops SDL's link to the desktop
  // bus, whose library keeps memory that nothing frees then.
}

TRect TSdlBackend::ScreenBounds() {
  SDL_Rect r;
  if (SDL_GetDisplayBounds(0, &r) != 0) return {0, 0, 1024, 768};
  return {r.x, r.y, r.x + r.w, r.y + r.h};
}

TRect TSdlBackend::WorkArea() {
  std::optional<TRect>& known = FImpl->WorkArea;
  if (!known) {
    SDL_Rect r;
    if (SDL_GetDisplayUsableBounds(0, &r) != 0) return ScreenBounds();
    known = TRect{r.x, r.y, r.x + r.w, r.y + r.h};
  }
  return *known;
}

void TSdlBackend::WindowChanged(HWND window, unsigned what) {
  TImpl& m = *FImpl;
  TImpl::TDesk* d = m.Find(window);
  if ((what & wcShown) && !d) {
    m.Create(window);
    d = m.Find(window);
    if (!d) return;
    BYTE alpha = GetWindowOpacity(window);
    if (alpha != 255) SDL_SetWindowOpacity(d->Window, alpha / 255.0f);
    // Pixels put on a window before it is mapped are dropped by most X servers, and the copy
    // and the round trip it costs come before the window can be seen: there the window's pixels
    // go on when the desktop exposes it (or when it is painted, after it is mapped).
    if (!x11::DropsPixelsOfUnmappedWindows(d->Window))
      if (const TSurface* s = GetWindowSurface(window)) m.Blit(window, *d, *s);
    SDL_ShowWindow(d->Window);
    return;
  }
  if (!d) return;
  if (what & wcShown) {
    d->Exposed = false;
    SDL_ShowWindow(d->Window);
  }
  if (what & wcHidden) {
    const bool hadFocus = x11::HoldsInputFocus(d->Window);
    SDL_HideWindow(d->Window);
    if (hadFocus) m.GiveFocusBack(window);
  }
  if (what & (wcBounds | wcStyle)) m.Place(window, *d);
  if (what & wcText) {
    char title[256];
    GetWindowText(window, title, sizeof title);
    const std::string utf8 = AnsiToUtf8(title);
    SDL_SetWindowTitle(d->Window, utf8.c_str());
    x11::SetLegacyTitle(d->Window, utf8);
  }
  if (what & wcOpacity) SDL_SetWindowOpacity(d->Window, GetWindowOpacity(window) / 255.0f);
  if ((what & wcActivated) && d->Framed) {
    x11::RaiseUnderPopups(d->Window, m.ShownPopups());
    // Without a window manager nobody else gives the window activated here (the owner of a
    // modal box that closed, say) the keyboard, which is nowhere now.
    if (x11::InputFocusIsNowhere(d->Window)) SDL_SetWindowInputFocus(d->Window);
  }
}

void TSdlBackend::WindowDestroyed(HWND window) { FImpl->Destroy(window); }

const TKeyboardMap* TSdlBackend::KeyboardMap() { return FImpl->LayoutMap(); }

void TSdlBackend::WaitShown(HWND window, int timeoutMs) {
  // Showing maps the window; the desktop exposes it a moment later, and only pixels put on it
  // after that stay. Until then desktop events are gathered (input is queued for later). The
  // exposure puts the window's pixels on, and what was painted after it was presented then:
  // the window is on the screen as painted once it is exposed.
  const Uint32 start = SDL_GetTicks();
  for (;;) {
    TImpl::TDesk* d = FImpl->Find(window);
    if (!d || d->Exposed) return;
    const int left = timeoutMs - int(SDL_GetTicks() - start);
    if (left <= 0) {
      if (const TSurface* s = GetWindowSurface(window)) FImpl->Blit(window, *d, *s);
      return;
    }
    SDL_WaitEventTimeout(nullptr, left);
    Poll();
  }
}

void TSdlBackend::Present(HWND window, const TSurface& surface, const TRect& dirty) {
  if (TImpl::TDesk* d = FImpl->Find(window)) FImpl->Blit(window, *d, surface);
}

void TSdlBackend::Poll() {
  // A change of the work area (a panel added, moved or gone) is seen from here on.
  FImpl->WorkArea.reset();
  SDL_Event e;
  while (SDL_PollEvent(&e)) FImpl->Translate(e);
  if (FImpl->DeactivatePending) {
    // Focus that left every window of ours went to another program.
    FImpl->DeactivatePending = false;
    TInputEvent ev;
    ev.Kind = TInputKind::AppDeactivate;
    PostInputEvent(ev);
  }
}

int TSdlBackend::FrameInterval() { return FImpl->FrameInterval; }

bool TSdlBackend::Wait(int timeoutMs) {
  if (timeoutMs < 0)
    SDL_WaitEvent(nullptr);
  else
    SDL_WaitEventTimeout(nullptr, timeoutMs);
  Poll();
  return true;
}

void TSdlBackend::CursorChanged(HCURSOR cursor) {
  TImpl& m = *FImpl;
  if (!cursor) {
    SDL_ShowCursor(SDL_DISABLE);
    return;
  }
  SDL_ShowCursor(SDL_ENABLE);
  if (int id = GetSystemCursorId(cursor)) {
    SDL_Cursor*& c = m.SystemCursors[id];
    if (!c) c = SDL_CreateSystemCursor(SystemCursorOf(id));
    if (c) SDL_SetCursor(c);
    return;
  }
  TSurface image;
  POINT hot;
  if (!GetCursorImage(cursor, image, hot)) return;
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(
      image.Row(0), image.Width(), image.Height(), 32, int(image.Stride() * 4), SDL_PIXELFORMAT_ARGB8888);
  if (!s) return;
  if (m.Custom) SDL_FreeCursor(m.Custom);
  m.Custom = SDL_CreateColorCursor(s, hot.X, hot.Y);
  SDL_FreeSurface(s);
  if (m.Custom) SDL_SetCursor(m.Custom);
}

void TSdlBackend::CursorMoved(POINT point) { SDL_WarpMouseGlobal(point.X, point.Y); }

bool TSdlBackend::SetClipboardText(const std::string& utf8) {
  return SDL_SetClipboardText(utf8.c_str()) == 0;
}

bool TSdlBackend::GetClipboardText(std::string& utf8) {
  char* text = SDL_GetClipboardText();
  if (!text) return false;
  utf8 = text;
  SDL_free(text);
  return true;
}

bool TSdlBackend::HasDesktopWindow(HWND window) const { return FImpl->Find(window) != nullptr; }

TRect TSdlBackend::DesktopWindowRect(HWND window) const {
  TImpl::TDesk* d = FImpl->Find(window);
  if (!d) return {};
  int x, y, w, h;
  SDL_GetWindowPosition(d->Window, &x, &y);
  SDL_GetWindowSize(d->Window, &w, &h);
  return {x, y, x + w, y + h};
}

std::uint32_t TSdlBackend::DesktopWindowId(HWND window) const {
  TImpl::TDesk* d = FImpl->Find(window);
  return d ? SDL_GetWindowID(d->Window) : 0;
}

}  // namespace orv
