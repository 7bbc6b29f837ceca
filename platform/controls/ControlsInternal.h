// What the sources of the Controls unit share beyond its header: the window property that ties
// a window to its control, the control that holds the mouse capture, the drag in progress, and
// the points and rectangles the mouse and dragging code reads. Not for use outside the unit.
#pragma once

#include "platform/controls/Controls.h"

namespace orv::controls_internal {

inline constexpr const char* kControlProp = "TControl";

extern TControl* gCaptureControl;

// The drag in progress (BeginDrag): pending until the mouse moves the threshold, then active.
struct TDragProgress {
  TControl* Control = nullptr;
  TDragObject* Object = nullptr;
  bool OwnObject = false;  // the drag made the object and frees it
  TPoint Start;
  Integer Threshold = 0;
  bool Active = false;
  bool Accepted = false;
  TDragImageList* Images = nullptr;  // the drag object's images while they follow the mouse
};
extern TDragProgress gDrag;

inline TPoint MessagePos(const TMessage& m) { return {GET_X_LPARAM(m.LParam), GET_Y_LPARAM(m.LParam)}; }

// The control's bounds in screen coordinates.
TRect ControlScreenRect(TControl* control);

}  // namespace orv::controls_internal
