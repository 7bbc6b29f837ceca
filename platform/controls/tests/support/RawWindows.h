// Windows of a program's own, made with CreateWindowEx: they belong to no control.
#pragma once

#include "platform/windowing/User.h"

namespace orv::test {

// A visible popup window of a plain class at the given screen rectangle, owned by `owner`.
inline HWND MakeRawPopup(int x, int y, int width, int height, HWND owner = nullptr) {
  WNDCLASS wc{};
  wc.lpfnWndProc = &DefWindowProc;
  wc.lpszClassName = "OrvTestRawPopup";
  RegisterClass(&wc);  // refused once the class exists: the one registered serves
  return CreateWindowEx(0, "OrvTestRawPopup", "", WS_POPUP | WS_VISIBLE, x, y, width, height, owner, nullptr,
                        nullptr, nullptr);
}

// Makes two windows owners of each other, as a program can after both exist.
inline void MakeOwnersOfEachOther(HWND first, HWND second) {
  SetWindowLongPtr(first, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(second));
  SetWindowLongPtr(second, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(first));
}

}  // namespace orv::test
