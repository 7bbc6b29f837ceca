#include "platform/backends/X11Desktop.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/runtime/AnsiString.h"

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

#if defined(SDL_VIDEO_DRIVER_X11)
namespace {

// The code points of the keysyms of the Cyrillic block, 0x6A1 to 0x6FF.
const char16_t kCyrillicKeysyms[] = {
    0x0452, 0x0453, 0x0451, 0x0454, 0x0455, 0x0456, 0x0457, 0x0458, 0x0459, 0x045A, 0x045B, 0x045C,
    0x0491, 0x045E, 0x045F, 0x2116, 0x0402, 0x0403, 0x0401, 0x0404, 0x0405, 0x0406, 0x0407, 0x0408,
    0x0409, 0x040A, 0x040B, 0x040C, 0x0490, 0x040E, 0x040F, 0x044E, 0x0430, 0x0431, 0x0446, 0x0434,
    0x0435, 0x0444, 0x0433, 0x0445, 0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,
    0x044F, 0x0440, 0x0441, 0x0442, 0x0443, 0x0436, 0x0432, 0x044C, 0x044B, 0x0437, 0x0448, 0x044D,
    0x0449, 0x0447, 0x044A, 0x042E, 0x0410, 0x0411, 0x0426, 0x0414, 0x0415, 0x0424, 0x0413, 0x0425,
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F, 0x042F, 0x0420, 0x0421, 0x0422,
    0x0423, 0x0416, 0x0412, 0x042C, 0x042B, 0x0417, 0x0428, 0x042D, 0x0429, 0x0427, 0x042A,
};

// The Windows-1251 character a keysym types, 0 for none: the Latin-1 keysyms are their code
// points, Unicode keysyms carry theirs, and of the older blocks the Cyrillic one and the
// punctuation Windows-1251 holds are known. Dead keys and function keys type none.
unsigned char KeysymAnsi(KeySym sym) {
  char32_t c = 0;
  if ((sym >= 0x20 && sym <= 0x7E) || (sym >= 0xA0 && sym <= 0xFF)) c = char32_t(sym);
  else if ((sym & 0xFF000000) == 0x01000000) c = char32_t(sym & 0xFFFFFF);
  else if (sym >= 0x6A1 && sym <= 0x6FF) c = kCyrillicKeysyms[sym - 0x6A1];
  else {
    static const struct {
      KeySym Sym;
      char32_t Code;
    } kPunctuation[] = {{0xAA9, 0x2014}, {0xAAA, 0x2013}, {0xAAE, 0x2026}, {0xAC9, 0x2122}, {0xAD0, 0x2018},
                        {0xAD1, 0x2019}, {0xAD2, 0x201C}, {0xAD3, 0x201D}, {0xAD5, 0x2030}, {0xAE6, 0x2022},
                        {0xAF1, 0x2020}, {0xAF2, 0x2021}, {0xAFD, 0x201A}, {0xAFE, 0x201E}, {0x20AC, 0x20AC}};
    for (const auto& p : kPunctuation)
      if (p.Sym == sym) c = p.Code;
  }
  if (!c || c == 0x7F) return 0;
  const int ansi = UnicodeToCp1251(c);
  return ansi > 0 ? static_cast<unsigned char>(ansi) : 0;
}

// The places of the main block by their key names, and the virtual keys that stand for them.
const struct {
  const char* Name;
  int Vk;
} kPlaces[] = {
    {"TLDE", VK_OEM_3}, {"AE01", '1'}, {"AE02", '2'}, {"AE03", '3'}, {"AE04", '4'}, {"AE05", '5'},
    {"AE06", '6'}, {"AE07", '7'}, {"AE08", '8'}, {"AE09", '9'}, {"AE10", '0'}, {"AE11", VK_OEM_MINUS},
    {"AE12", VK_OEM_PLUS}, {"AD01", 'Q'}, {"AD02", 'W'}, {"AD03", 'E'}, {"AD04", 'R'}, {"AD05", 'T'},
    {"AD06", 'Y'}, {"AD07", 'U'}, {"AD08", 'I'}, {"AD09", 'O'}, {"AD10", 'P'}, {"AD11", VK_OEM_4},
    {"AD12", VK_OEM_6}, {"BKSL", VK_OEM_5}, {"AC01", 'A'}, {"AC02", 'S'}, {"AC03", 'D'}, {"AC04", 'F'},
    {"AC05", 'G'}, {"AC06", 'H'}, {"AC07", 'J'}, {"AC08", 'K'}, {"AC09", 'L'}, {"AC10", VK_OEM_1},
    {"AC11", VK_OEM_7}, {"LSGT", VK_OEM_102}, {"AB01", 'Z'}, {"AB02", 'X'}, {"AB03", 'C'}, {"AB04", 'V'},
    {"AB05", 'B'}, {"AB06", 'N'}, {"AB07", 'M'}, {"AB08", VK_OEM_COMMA}, {"AB09", VK_OEM_PERIOD},
    {"AB10", VK_OEM_2},
};

}  // namespace

struct TKeyboardReader::TImpl {
  Display* X = nullptr;
  int XkbEventType = -1;
  XkbDescPtr Keyboard = nullptr;  // the keyboard's symbols, types and key names; null: fetch anew
  int Group = 0;                  // the active group, as the server last told it
  int MapGroup = -1;              // the group Map was built for; -1: build it anew
  TKeyboardMap Map;
  bool AltGr = false;

  ~TImpl() {
    Forget();
    if (X) XCloseDisplay(X);
  }

  void Forget() {
    if (Keyboard) XkbFreeKeyboard(Keyboard, 0, True);
    Keyboard = nullptr;
    MapGroup = -1;
  }

  // What the server said of its keyboard since it was last asked, without waiting.
  void Hear() {
    while (XPending(X) > 0) {
      XEvent e;
      XNextEvent(X, &e);
      if (e.type == MappingNotify) {
        Forget();
      } else if (e.type == XkbEventType) {
        const auto& xkb = reinterpret_cast<const XkbEvent&>(e);
        if (xkb.any.xkb_type == XkbStateNotify) Group = xkb.state.group;
        else Forget();  // a new keyboard, or a mapping of this one changed
      }
    }
  }

  bool Fetch() {
    if (Keyboard) return true;
    Keyboard = XkbGetMap(X, XkbKeySymsMask | XkbKeyTypesMask, XkbUseCoreKbd);
    if (!Keyboard) return false;
    XkbStateRec state;
    if (XkbGetNames(X, XkbKeyNamesMask, Keyboard) != Success || !Keyboard->names || !Keyboard->names->keys ||
        XkbGetState(X, XkbUseCoreKbd, &state) != Success) {
      Forget();
      return false;
    }
    Group = state.group;
    return true;
  }

  // The symbol the key named `name` gives in the active group without Shift and with it.
  void Symbols(const char* name, KeySym& plain, KeySym& shifted) const {
    plain = shifted = NoSymbol;
    for (int code = Keyboard->min_key_code; code <= Keyboard->max_key_code; ++code) {
      if (std::strncmp(Keyboard->names->keys[code].name, name, XkbKeyNameLength) != 0) continue;
      const int groups = XkbKeyNumGroups(Keyboard, code);
      if (groups <= 0) return;
      const int group = Group % groups;
      const int width = XkbKeyGroupWidth(Keyboard, code, group);
      // The level Shift chooses is the key type's.
      int shiftLevel = 0;
      const XkbKeyTypePtr type = XkbKeyKeyType(Keyboard, code, group);
      for (int i = 0; type && i < type->map_count; ++i)
        if (type->map[i].active && type->map[i].mods.mask == ShiftMask) shiftLevel = type->map[i].level;
      plain = XkbKeySymEntry(Keyboard, code, 0, group);
      shifted = shiftLevel < width ? XkbKeySymEntry(Keyboard, code, shiftLevel, group) : plain;
      return;
    }
  }

  bool Build() {
    Hear();
    if (!Fetch()) return false;
    if (MapGroup == Group) return true;
    TKeyboardMap byPlace;
    for (const auto& place : kPlaces) {
      KeySym plain = NoSymbol, shifted = NoSymbol;
      Symbols(place.Name, plain, shifted);
      byPlace.Chars[place.Vk][0] = KeysymAnsi(plain);
      byPlace.Chars[place.Vk][1] = KeysymAnsi(shifted);
    }
    Map = KeyboardMapOfPlaces(byPlace);
    KeySym ralt = NoSymbol, unused = NoSymbol;
    Symbols("RALT", ralt, unused);
    AltGr = ralt == XK_ISO_Level3_Shift || ralt == XK_Mode_switch;
    MapGroup = Group;
    return true;
  }
};

TKeyboardReader::TKeyboardReader(SDL_Window* window) : FImpl(std::make_unique<TImpl>()) {
  Display* display = nullptr;
  Window xwindow = 0;
  if (!X11Window(window, display, xwindow)) return;
  int major = XkbMajorVersion, minor = XkbMinorVersion, reason = 0, error = 0;
  Display* x = XkbOpenDisplay(DisplayString(display), &FImpl->XkbEventType, &error, &major, &minor, &reason);
  if (!x) return;
  FImpl->X = x;
  XkbSelectEvents(x, XkbUseCoreKbd, XkbNewKeyboardNotifyMask | XkbMapNotifyMask,
                  XkbNewKeyboardNotifyMask | XkbMapNotifyMask);
  XkbSelectEventDetails(x, XkbUseCoreKbd, XkbStateNotify, XkbGroupStateMask, XkbGroupStateMask);
}

TKeyboardReader::~TKeyboardReader() = default;

bool TKeyboardReader::Ok() const { return FImpl->X != nullptr; }

const TKeyboardMap* TKeyboardReader::Map() {
  if (!FImpl->X || !FImpl->Build()) return nullptr;
  return &FImpl->Map;
}

bool TKeyboardReader::RightAltIsAltGr() { return FImpl->X && FImpl->Build() && FImpl->AltGr; }
#else
struct TKeyboardReader::TImpl {};
TKeyboardReader::TKeyboardReader(SDL_Window*) : FImpl(std::make_unique<TImpl>()) {}
TKeyboardReader::~TKeyboardReader() = default;
bool TKeyboardReader::Ok() const { return false; }
const TKeyboardMap* TKeyboardReader::Map() { return nullptr; }
bool TKeyboardReader::RightAltIsAltGr() { return false; }
#endif

}  // namespace orv::x11
