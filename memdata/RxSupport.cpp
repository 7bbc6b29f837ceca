#include "memdata/RxSupport.h"

#include "platform/controls/Forms.h"
#include "platform/runtime/Locale.h"
#include "platform/runtime/SysUtils.h"
#include "platform/windowing/Backend.h"
#include "platform/windowing/User.h"

bool FourDigitYears = false;

namespace {

// The program's cursor of the name takes the slot; a program without one gets the system's
// hand in its place.
void LoadHandCursor(TCursor slot, const char* name) {
  HCURSOR cursor = LoadCursor(GetModuleHandle(nullptr), name);
  if (!cursor) {
    orv::RegisterCursorResource(name, LoadCursor(nullptr, IDC_HAND));
    cursor = LoadCursor(GetModuleHandle(nullptr), name);
  }
  if (Screen) Screen->SetCursors(slot, cursor);
}

}  // namespace

namespace orv {

void StartMemDataSupport() {
  static const bool started = [] {
    LoadHandCursor(crHand, "RX_HANDCUR");
    LoadHandCursor(crDragHand, "RX_DRAGCUR");
    FourDigitYears = UpperCase(FormatSettings.ShortDateFormat).find("YYYY") != AnsiString::npos;
    return true;
  }();
  (void)started;
}

}  // namespace orv
