// Walks up the window tree the way a program asks GetParent: from a child window to its parents
// and, from a popup window on, to its owners.
#pragma once

#include <vector>

#include "platform/windowing/WinTypes.h"

namespace orv {

// The windows met going up from a window with GetParent, each once. A program may make two
// windows owners of each other, or a window its own owner; the walk then ends where it would
// come back to a window it passed.
//   for (orv::TParentWindowWalk walk(window); HWND w = walk.Window(); walk.Next()) ...
class TParentWindowWalk {
 public:
  explicit TParentWindowWalk(HWND window) : FWindow(window) {}
  // The window reached; nil once the walk has ended.
  HWND Window() const { return FWindow; }
  // Goes up one window.
  void Next();

 private:
  HWND FWindow;
  std::vector<HWND> FPassed;
};

}  // namespace orv
