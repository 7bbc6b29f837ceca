// What the SDL2 backend asks of an X11 desktop directly, where SDL leaves it undone: the legacy
// window title in a form older tools decode, who holds the keyboard focus, and what the keys type in
// the active layout. Every function does nothing (or answers false) for a window that is not on an
// X11 display.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/windowing/Backend.h"

struct SDL_Window;

namespace orv::x11 {

// Sets WM_NAME to the UTF-8 title as Latin-1 text (STRING) or, when the title has Cyrillic
// letters, as compound text (COMPOUND_TEXT), which X tools and older window managers decode;
// a title that neither holds is removed, so that no tool shows it garbled. The server has done it
// on return, unless `wait` is false (a window about to be shown, which waits for the server anyway).
void SetLegacyTitle(SDL_Window* window, const std::string& utf8, bool wait = true);

// Whether the X server's keyboard focus is on the window.
bool HoldsInputFocus(SDL_Window* window);

// Whether the X server's keyboard focus is on no client window (none, the root, or wherever the
// pointer is), as it is left on a server without a window manager when the window that held
// it goes; `window` names the display.
bool InputFocusIsNowhere(SDL_Window* window);

// Whether pixels put on the window while the desktop has not mapped it are lost: on an X11
// display whose screens keep no content of unmapped windows (no backing store "always"), where
// the window is exposed once it is mapped and shows only what is put on it after that.
bool DropsPixelsOfUnmappedWindows(SDL_Window* window);

// Raises `window` as SDL does, but under `popups` (the shown menus, hints, drop-down lists),
// which then go above every other window keeping their order among themselves. A window manager
// keeps always-on-top windows above the window the user raised; without one, a raised window
// would cover the menu it just opened. Where the windows are all the root's children (no window
// manager frames them), the window is put under the lowest popup in one request: raised to the
// top first, it covered the menu until the popups were raised again, on a loaded machine long
// enough for the menu to vanish and be painted anew.
void RaiseUnderPopups(SDL_Window* window, const std::vector<SDL_Window*>& popups);

// What the X server's keyboard types, read over a connection of its own that hears of the
// server's keyboard changes: the keyboard's symbols are fetched once and again only when the
// keyboard or its mapping changes, and the map of the active group is built again only when the
// group changes. Ok() is false where `window` is not on an X11 display.
class TKeyboardReader {
 public:
  explicit TKeyboardReader(SDL_Window* window);
  ~TKeyboardReader();
  TKeyboardReader(const TKeyboardReader&) = delete;
  TKeyboardReader& operator=(const TKeyboardReader&) = delete;
  bool Ok() const;
  // What the keys of the main block type in the active group now (see TKeyboardMap); nullptr
  // when the keyboard cannot be read.
  const TKeyboardMap* Map();
  // Whether the right Alt key chooses the third level of the active group (AltGr) instead of
  // being an Alt key.
  bool RightAltIsAltGr();

 private:
  struct TImpl;
  std::unique_ptr<TImpl> FImpl;
};

// The compound text of a UTF-8 title, false when it has characters compound text of the
// Latin-1 and Cyrillic sets cannot hold; `latin1` says whether plain Latin-1 held it.
bool EncodeCompoundText(const std::string& utf8, std::string& encoded, bool& latin1);

}  // namespace orv::x11
