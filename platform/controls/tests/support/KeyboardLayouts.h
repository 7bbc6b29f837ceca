// Keyboard layouts for tests to switch the headless desktop to, told by what their keys type as
// a desktop's Ukrainian, German and French layouts do. Dead keys are written as the spacing accents
// Windows-1251 has no form for, so they type nothing, as do the German umlauts and "ß".
#pragma once

#include "platform/runtime/AnsiString.h"
#include "platform/windowing/Backend.h"
#include "platform/windowing/Headless.h"
#include "platform/windowing/User.h"

namespace orv::test {

// Cyrillic letters of their own ("і", "ї", "є", "ґ") where the Russian layout has "ы", "ъ", "э"
// and the backslash.
inline const TKeyboardMap& UkrainianLayout() {
  static const char* const kPlain[4] = {"'1234567890-=", "йцукенгшщзхїґ", "фівапролджє", "/ячсмитьбю."};
  static const char* const kShifted[4] = {"ʼ!\"№;%:?*()_+", "ЙЦУКЕНГШЩЗХЇҐ", "ФІВАПРОЛДЖЄ", "|ЯЧСМИТЬБЮ,"};
  static const TKeyboardMap kMap = KeyboardMapOfRows(kPlain, kShifted);
  return kMap;
}

// Latin letters with "z" and "y" where the US layout has "y" and "z".
inline const TKeyboardMap& GermanLayout() {
  static const char* const kPlain[4] = {"ˆ1234567890ß´", "qwertzuiopü+#", "asdfghjklöä", "<yxcvbnm,.-"};
  static const char* const kShifted[4] = {"°!\"§$%&/()=?ˋ", "QWERTZUIOPÜ*'", "ASDFGHJKLÖÄ", ">YXCVBNM;:_"};
  static const TKeyboardMap kMap = KeyboardMapOfRows(kPlain, kShifted);
  return kMap;
}

// Latin letters with "a", "z", "q", "w" and "m" where the US layout has "q", "w", "a", "z" and ";",
// and "," where it has "m"; accented letters Windows-1251 has no form for type nothing.
inline const TKeyboardMap& FrenchLayout() {
  static const char* const kPlain[4] = {"²&é\"'(-è_çà)=", "azertyuiop^$*", "qsdfghjklmù", "<wxcvbn,;:!"};
  static const char* const kShifted[4] = {"³1234567890°+", "AZERTYUIOP¨£µ", "QSDFGHJKLM%", ">WXCVBN?./§"};
  static const TKeyboardMap kMap = KeyboardMapOfRows(kPlain, kShifted);
  return kMap;
}

// Text as a desktop that types it itself hands it over (Windows-1251): for each character its key,
// marked as having its character follow, the character as an event of its own, then the key's
// release; Shift held around the key where the layout types the character with it.
inline void TypeTextCharsFollowingKeys(const AnsiString& text) {
  for (char ch : text) {
    const SHORT scan = VkKeyScan(ch);
    const bool shift = scan != -1 && (scan & 0x100);
    const int vk = scan == -1 ? VK_PACKET : (scan & 0xFF);
    if (shift) headless::KeyDown(VK_SHIFT);
    TInputEvent down;
    down.Kind = TInputKind::KeyDown;
    down.VirtualKey = vk;
    down.CharFollows = true;
    PostInputEvent(down);
    TInputEvent typed;
    typed.Kind = TInputKind::Char;
    typed.Char = ch;
    PostInputEvent(typed);
    headless::KeyUp(vk);
    if (shift) headless::KeyUp(VK_SHIFT);
  }
}

}  // namespace orv::test
