// The SDL2 backend: every visible top-level window of the window system becomes a real desktop
// window, desktop input becomes platform input, and the clipboard is the desktop's.
//
// Windows with a caption (WS_CAPTION) become decorated desktop windows that show their client
// area; the desktop draws their frame and moves and sizes them, and the window system follows.
// Every other top-level window (popups, menus, hints, drop-down lists) becomes a borderless
// desktop window that shows all of it; popups that must not take the activation (topmost, tool
// or non-activating windows) become the desktop's popup-menu windows, which stay on top; where no
// window manager runs, the desktop still gives them the keyboard focus when they show, and they
// give it back to the active window when they go. Layered opacity becomes the desktop window's
// opacity where the desktop offers it. Message boxes are the program's own windows (Dialogs).
//
//   std::string why;
//   auto backend = orv::TSdlBackend::Create(&why);   // nullptr: no display (why says so)
//   if (backend) orv::SetWindowBackend(backend.get());
#pragma once

#include <memory>
#include <string>

#include "platform/windowing/Backend.h"

namespace orv {

class TSdlBackend : public TWindowBackend {
 public:
  // Opens the desktop; nullptr, with the reason in `error`, when there is no X11 or Wayland
  // display to show windows on.
  static std::unique_ptr<TSdlBackend> Create(std::string* error = nullptr);
  ~TSdlBackend() override;
  TSdlBackend(const TSdlBackend&) = delete;
  TSdlBackend& operator=(const TSdlBackend&) = delete;

  TRect ScreenBounds() override;
  TRect WorkArea() override;
  void WindowChanged(HWND window, unsigned what) override;
  void WindowDestroyed(HWND window) override;
  void Present(HWND window, const TSurface& surface, const TRect& dirty) override;
  void Poll() override;
  bool Wait(int timeoutMs) override;
  int FrameInterval() override;
  void CursorChanged(HCURSOR cursor) override;
  void CursorMoved(POINT point) override;
  bool SetClipboardText(const std::string& utf8) override;
  bool GetClipboardText(std::string& utf8) override;
  void WaitShown(HWND window, int timeoutMs) override;
  const TKeyboardMap* KeyboardMap() override;

  // Whether a window has a desktop window now, and that desktop window's placement on the
  // screen (the client area for decorated windows).
  bool HasDesktopWindow(HWND window) const;
  TRect DesktopWindowRect(HWND window) const;
  // The desktop's id of that window (0 without one), for events addressed to it.
  std::uint32_t DesktopWindowId(HWND window) const;

 private:
  TSdlBackend();
  struct TImpl;
  std::unique_ptr<TImpl> FImpl;
};

}  // namespace orv
