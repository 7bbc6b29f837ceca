#include "platform/backends/X11Desktop.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/XKBlib.h>
#include <X11/keysym.h>
#endif

namespace orv::x11 {

namespace {

// The next code point of UTF-8 text; U+FFFD for a broken sequence.
std::uint32_t NextCodePoint(const std::string& s, std::size_t& i) {
  const auto b = static_cast<unsigned char>(s[i++]);
  if (b < 0x80) return b;
  int more = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : -1;
  if (more < 0) return 0xFFFD;
  std::uint32_t c = b & (0x3F >> more);
  for (; more > 0; --more) {
    if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return 0xFFFD;
    c = (c << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
  }
  return c;
}

// The byte of a character in the right half of ISO 8859-5 (Cyrillic), 0 when it has none.
unsigned char Cyrillic(std::uint32_t c) {
  if (c == 0xA0 || c == 0xAD) return static_cast<unsigned char>(c);
  if (c == 0xA7) return 0xFD;
  if (c == 0x2116) return 0xF0;
  if ((c >= 0x401 && c <= 0x40C) || (c >= 0x40E && c <= 0x44F) || (c >= 0x451 && c <= 0x45C) ||
      c == 0x45E || c == 0x45F)
    return static_cast<unsigned char>(c - 0x401 + 0xA1);
  return 0;
}

#if defined(SDL_VIDEO_DRIVER_X11)
bool X11Window(SDL_Window* window, Display*& display, Window& xwindow) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  display = info.info.x11.display;
  xwindow = info.info.x11.window;
  return display && xwindow;
}

// The window's display and X window, and the window that holds the server's keyboard focus.
bool FocusOf(SDL_Window* window, Display*& display, Window& xwindow, Window& focus) {
  if (!X11Window(window, display, xwindow)) return false;
  int revert = 0;
  XGetInputFocus(display, &focus, &revert);
  return true;
}
#endif

}  // namespace

bool EncodeCompoundText(const std::string& utf8, std::string& encoded, bool& latin1) {
  // Compound text starts with ASCII on the left half; the right half is designated per run:
  // ESC - A for Latin-1, ESC - L for Cyrillic.
  encoded.clear();
  latin1 = true;
  char right = 0;
  for (std::size_t i = 0; i < utf8.size();) {
    const std::uint32_t c = NextCodePoint(utf8, i);
    if (c == '\t' || c == '\n' || (c >= 0x20 && c < 0x7F)) {
      encoded.push_back(char(c));
      continue;
    }
    char set = 0;
    unsigned char byte = 0;
    if (c >= 0xA0 && c <= 0xFF) {
      set = 'A';
      byte = static_cast<unsigned char>(c);
    } else if ((byte = Cyrillic(c)) != 0) {
      set = 'L';
    } else {
      return false;
    }
    if (set != 'A') latin1 = false;
    if (set != right) {
      encoded += "\x1B-";
      encoded.push_back(set);
      right = set;
    }
    encoded.push_back(char(byte));
  }
  return true;
}

void SetLegacyTitle(SDL_Window* window, const std::string& utf8, bool wait) {
#if defined(SDL_VIDEO_DRIVER_X11)
  Display* display = nullptr;
  Window xwindow = 0;
  if (!X11Window(window, display, xwindow)) return;
  std::string encoded;
  bool latin1 = false;
  if (!EncodeCompoundText(utf8, encoded, latin1)) {
    XDeleteProperty(display, xwindow, XA_WM_NAME);
  } else {
    std::string bytes;
    if (latin1) {
      // Plain Latin-1 is the property's own type: the bytes without designations.
      for (std::size_t i = 0; i < utf8.size();) bytes.push_back(char(NextCodePoint(utf8, i)));
    }
    const Atom type = latin1 ? XA_STRING : XInternAtom(display, "COMPOUND_TEXT", False);
    const std::string& value = latin1 ? bytes : encoded;
    XChangeProperty(display, xwindow, XA_WM_NAME, type, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(value.data()), int(value.size()));
  }
  // Done by the server before the title is read anywhere else (a tool that looks at once).
  if (wait) XSync(display, False);
#else
  (void)wait;
#endif
}

bool HoldsInputFocus(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
  Display* display = nullptr;
  Window xwindow = 0, focus = 0;
  return FocusOf(window, display, xwindow, focus) && focus == xwindow;
#else
  return false;
#endif
}

bool DropsPixelsOfUnmappedWindows(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
  Display* display = nullptr;
  Window xwindow = 0;
  if (!X11Window(window, display, xwindow)) return false;
  for (int screen = 0; screen < ScreenCount(display); ++screen)
    if (DoesBackingStore(ScreenOfDisplay(display, screen)) == Always) return false;
  return true;
#else
  return false;
#endif
}

void RaiseUnderPopups(SDL_Window* window, const std::vector<SDL_Window*>& popups) {
#if defined(SDL_VIDEO_DRIVER_X11)
  Display* display = nullptr;
  Window xwindow = 0, root = 0, parent = 0, *children = nullptr;
  unsigned int count = 0;
  if (popups.empty() || !X11Window(window, display, xwindow) ||
      !XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) {
    SDL_RaiseWindow(window);
    return;
  }
  // The children come bottom first.
  const std::vector<Window> order(children, children + count);
  if (children) XFree(children);
  std::vector<Window> raise;
  for (SDL_Window* w : popups) {
    Display* popupDisplay = nullptr;
    Window xpopup = 0;
    if (X11Window(w, popupDisplay, xpopup) && popupDisplay == display) raise.push_back(xpopup);
  }
  const auto raised = [&](Window w) { return std::find(raise.begin(), raise.end(), w) != raise.end(); };
  const auto lowest = std::find_if(order.begin(), order.end(), raised);
  // Restacking against a window that is not a sibling is an error that ends the program.
  if (lowest != order.end() && std::find(order.begin(), order.end(), xwindow) != order.end()) {
    XWindowChanges changes{};
    changes.sibling = *lowest;
    changes.stack_mode = Below;
    XConfigureWindow(display, xwindow, CWSibling | CWStackMode, &changes);
  } else {
    SDL_RaiseWindow(window);
  }
  // Raising them in the order they stack keeps that order.
  for (Window w : order)
    if (raised(w)) XRaiseWindow(display, w);
  XFlush(display);
#else
  (void)popups;
  SDL_RaiseWindow(window);
#endif
}

bool InputFocusIsNowhere(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
  Display* display = nullptr;
  Window xwindow = 0, focus = 0;
  if (!FocusOf(window, display, xwindow, focus)) return false;
  // The server moves the focus off a window that stops being viewable by itself.
  return focus == None || focus == PointerRoot || focus == DefaultRootWindow(display);
#else
  return false;
#endif
}

int ActiveLayoutAlphabet(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
  Display* display = nullptr;
  Window xwindow = 0;
  if (!X11Window(window, display, xwindow)) return -1;
  XkbStateRec state;
  if (XkbGetState(display, XkbUseCoreKbd, &state) != Success) return -1;
  XkbDescPtr keyboard = XkbGetMap(display, XkbKeySymsMask, XkbUseCoreKbd);
  if (!keyboard) return -1;
  int alphabet = -1;
  if (XkbGetNames(display, XkbKeyNamesMask, keyboard) == Success && keyboard->names && keyboard->names->keys) {
    // What the key at a place of the main block types in the active group, unshifted.
    const auto typed = [&](const char* place) -> KeySym {
      for (int code = keyboard->min_key_code; code <= keyboard->max_key_code; ++code) {
        if (std::strncmp(keyboard->names->keys[code].name, place, XkbKeyNameLength) != 0) continue;
        const int groups = XkbKeyNumGroups(keyboard, code);
        if (groups <= 0) return NoSymbol;
        return XkbKeySymEntry(keyboard, code, 0, state.group % groups);
      }
      return NoSymbol;
    };
    const KeySym a = typed("AC01");
    if (a >= XK_a && a <= XK_z) {
      alphabet = 'L';
    } else if (a == XK_Cyrillic_ef && typed("AC02") == XK_Cyrillic_yeru && typed("AD09") == XK_Cyrillic_shcha &&
               typed("AB05") == XK_Cyrillic_i && typed("AD12") == XK_Cyrillic_hardsign) {
      // "ф" on A, and Russian letters where the Ukrainian and Belarusian layouts have others.
      alphabet = 'R';
    } else {
      alphabet = 0;
    }
  }
  XkbFreeKeyboard(keyboard, 0, True);
  return alphabet;
#else
  (void)window;
  return -1;
#endif
}

}  // namespace orv::x11
