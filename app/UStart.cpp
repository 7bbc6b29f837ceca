#include "app/UStart.h"

#include "components/editors-more/cxGroupBox.h"
#include "components/editors-more/cxLabel.h"
#include "components/pagecontrol/cxPC.h"
#include "platform/forms/Filer.h"
#include "platform/forms/Published.h"
#include "platform/windowing/Backend.h"

TFStart* FStart = nullptr;

namespace {

// The splash window as the form designer left it: UStart.form beside this unit, embedded by the
// build.
const char kStartFormText[] = {
#include "UStart.form.inc"
    0};

struct TStartDescription {
  TStartDescription() { orv::RegisterFormDescription("TFStart", kStartFormText); }
};
const TStartDescription kStartDescription;

}  // namespace

void ShowStartWindow() {
  if (FStart) CloseStartWindow();
  auto* start = new TFStart(Application);
  FStart = start;
  start->AfterConstruction();
  start->Show();
  // On a real desktop the window is mapped as it is shown and exposed a moment later, and the
  // work that follows keeps the loop from painting it then. It is painted and copied at once,
  // and the desktop's exposure awaited (a second at most), before the messages that showing it
  // posted are handled; what they change goes on the screen too before the work goes on.
  orv::WaitWindowShown(start->GetHandle(), 1000);
  Application->ProcessMessages();
  start->Update();
  orv::FlushPresent();
}

void CloseStartWindow() {
  if (!FStart) return;
  TFStart* start = FStart;
  FStart = nullptr;
  start->Close();
  start->Free();
}

ORV_PUBLISH(TFStart) {
  using T = TFStart;
  p.Field("cxTabControl1", &T::cxTabControl1);
  p.Field("cxGroupBox1", &T::cxGroupBox1);
  p.Field("cxLabel1", &T::cxLabel1);
}
