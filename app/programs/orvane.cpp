// The program: the town search on the desktop through the SDL2 backend (an X11 or Wayland
// display), with the town table DB/ORVANE.DBF beside the executable.
#include <malloc.h>

#include <cstdio>
#include <memory>
#include <string>

#include "app/Program.h"
#include "platform/backends/SdlBackend.h"

// When no desktop bus runs (as under a virtual X server), the bus library that SDL asks for one
// keeps the failed attempt's buffer until the process ends.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

int main() {
  // The start with a large town table makes and drops arrays of tens of megabytes (the pick
  // lists' sorted copy). The allocator would otherwise raise its thresholds as they go and keep
  // up to twice the largest of them resident after they are freed, which shows as the
  // program's peak memory: fixed thresholds hand freed memory back at once.
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  mallopt(M_TRIM_THRESHOLD, 1 << 20);
  std::string why;
  std::unique_ptr<orv::TSdlBackend> backend = orv::TSdlBackend::Create(&why);
  if (!backend) {
    std::fprintf(stderr, "orvane: no desktop to show the window on: %s\n", why.c_str());
    return 2;
  }
  orv::SetWindowBackend(backend.get());
  const int status = orv::RunProgram();
  orv::ShutDownProgram();
  return status;
}
