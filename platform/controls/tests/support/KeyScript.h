// Keys written as a short script and sent, one by one, to whatever has the focus on the headless
// desktop, the messages each causes handled before the next:
//   a plain character    typed as a key press that carries it
//   {B} {D}              Backspace, Delete
//   {L} {R} {H} {E}      Left, Right, Home, End; an S or C before the letter holds Shift or Ctrl
//                        ({SL}, {CL}, {SD})
//   {X} {V}              Ctrl+X, Ctrl+V
//   {V:text}             the text (UTF-8) put on the desktop's clipboard, then Ctrl+V
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/controls/Forms.h"
#include "platform/windowing/Backend.h"
#include "platform/windowing/Headless.h"

namespace orv::test {

inline void SendKeyScript(const std::string& keys) {
  for (std::size_t i = 0; i < keys.size(); ++i) {
    if (keys[i] != '{') {
      orv::headless::TypeText(AnsiString(1, keys[i]));
      Application->ProcessMessages();
      continue;
    }
    const std::size_t close = keys.find('}', i);
    std::string k = keys.substr(i + 1, close - i - 1);
    i = close;
    if (k.rfind("V:", 0) == 0) {
      orv::headless::SetDesktopClipboard(k.substr(2));
      orv::headless::PressKey('V', false, true);
      Application->ProcessMessages();
      continue;
    }
    bool shift = false, ctrl = false;
    if (k.size() > 1 && k[0] == 'S') {
      shift = true;
      k = k.substr(1);
    } else if (k.size() > 1 && k[0] == 'C') {
      ctrl = true;
      k = k.substr(1);
    }
    int vk = 0;
    if (k == "B") vk = VK_BACK;
    else if (k == "D") vk = VK_DELETE;
    else if (k == "L") vk = VK_LEFT;
    else if (k == "R") vk = VK_RIGHT;
    else if (k == "H") vk = VK_HOME;
    else if (k == "E") vk = VK_END;
    else if (k == "X" || k == "V") {
      vk = k[0];
      ctrl = true;
    } else {
      ADD_FAILURE() << "unknown key " << k;
      continue;
    }
    orv::headless::PressKey(vk, shift, ctrl);
    Application->ProcessMessages();
  }
}

}  // namespace orv::test
