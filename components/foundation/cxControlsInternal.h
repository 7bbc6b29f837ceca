// What the sources of the cxControls unit share beyond its header: the unit's state. Not for
// use outside the unit.
#pragma once

#include <unordered_map>
#include <vector>

#include "components/foundation/cxControls.h"

namespace orv::cxcontrols_internal {

struct TControlsUnit {
  Boolean Started = false;
  Boolean Finalizing = false;
  HMODULE User32 = nullptr;
  UINT RegisteredMessages[2] = {0, 0};
  TcxSystemController* SystemController = nullptr;
  TcxSettingsController* SettingsController = nullptr;
  TcxTimerWindow* TimerWindow = nullptr;
  TcxMessageWindow* HiddenMessageWindow = nullptr;
  // Running timers by id.
  std::unordered_map<UINT_PTR, TcxTimer*> ActiveTimers;
  UINT_PTR LastTimerId = 0;
  std::vector<TMouseTrackingTimer*> MouseTrackers;
  Integer HourglassCount = 0;
  TCursor SavedCursor = crDefault;
};

TControlsUnit& Unit();

}  // namespace orv::cxcontrols_internal
