#include "platform/windowing/ListenerWindow.h"

#include <map>
#include <memory>

#include "platform/windowing/User.h"

namespace {

// Stands between a listener's window and its method, and makes the window anew when it dies.
class TListenerWindowKeeper {
 public:
  TListenerWindowKeeper(HWND& window, TWndMethod method) : FWindow(window), FMethod(method) { Allocate(); }
  TListenerWindowKeeper(const TListenerWindowKeeper&) = delete;
  TListenerWindowKeeper& operator=(const TListenerWindowKeeper&) = delete;

 private:
  void Allocate() { FWindow = AllocateHWnd(TWndMethod(this, &TListenerWindowKeeper::WndProc)); }
  void WndProc(TMessage& message) {
    FMethod(message);
    // DeallocateListenerHWnd takes this method off the window before destroying it, so a window
    // dying here was destroyed from outside.
    if (message.Msg == WM_NCDESTROY) Allocate();
  }

  HWND& FWindow;
  TWndMethod FMethod;
};

// By the address of the listener's handle. Never destroyed: listeners freed by static
// destructors at exit still let their windows go.
std::map<HWND*, std::unique_ptr<TListenerWindowKeeper>>& ListenerWindowKeepers() {
  static auto* keepers = new std::map<HWND*, std::unique_ptr<TListenerWindowKeeper>>;
  return *keepers;
}

}  // namespace

void AllocateListenerHWnd(HWND& window, TWndMethod method) {
  if (ListenerWindowKeepers().count(&window)) DeallocateListenerHWnd(window);
  ListenerWindowKeepers()[&window] = std::make_unique<TListenerWindowKeeper>(window, method);
}

void DeallocateListenerHWnd(HWND& window) {
  if (window) DeallocateHWnd(window);
  window = nullptr;
  ListenerWindowKeepers().erase(&window);
}
