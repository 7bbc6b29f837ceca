// The start-up of the memory dataset's support units: the hand cursors of the visual utilities
// and the four-digit-year flag of the date routines.
#pragma once

#include "platform/controls/Controls.h"

// Screen cursor slots of the hand and of the hand that drags.
inline constexpr TCursor crHand = 14000;
inline constexpr TCursor crDragHand = 14001;

// Whether the locale's short date format writes years with four digits (noted at start-up).
extern bool FourDigitYears;

namespace orv {

// Runs the support units' start-up once; every memory dataset asks for it as it is made.
void StartMemDataSupport();

}  // namespace orv
