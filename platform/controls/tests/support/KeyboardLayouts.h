// Keyboard layouts for tests to switch the headless desktop to, told by what their keys type as
// a desktop's Ukrainian and German layouts do. Dead keys are written as the spacing accents
// Windows-1251 has no form for, so they type nothing, as do the German umlauts and "ß".
#pragma once

#include "platform/windowing/Backend.h"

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

}  // namespace orv::test
