// Hidden windows of long-lived listeners of the desktop's broadcasts (colour, theme and settings
// changes). Such a listener may outlive the windows of a desktop: when a desktop torn down around
// it destroys every window (the test desktop's reset does), its window goes too, and a new one
// must take its place, or no broadcast would ever reach the listener again.
#pragma once

#include "platform/windowing/UtilWindow.h"

// Makes a hidden window as AllocateHWnd does and keeps `window` naming it, or the one made anew
// after it was destroyed from outside. `window` must stay where it is until
// DeallocateListenerHWnd(window) ends it for good.
void AllocateListenerHWnd(HWND& window, TWndMethod method);
// Destroys the window and stops keeping `window`, which becomes nullptr.
void DeallocateListenerHWnd(HWND& window);
