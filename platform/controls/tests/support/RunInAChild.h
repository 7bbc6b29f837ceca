// For tests of walks and loops that a fault would make endless: the work runs in a child copy of
// the test process, which is ended when it has not returned within a deadline, so that such a
// fault fails its test by name instead of holding the whole run.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <ostream>
#include <thread>

namespace orv::test {

// How work run in a child copy ended: it returned; it failed (its own check called _exit with a
// code other than 0, it threw, or it crashed); or it was still running at the deadline.
enum class TRunEnd { Returned, Failed, StillRunning };

inline std::ostream& operator<<(std::ostream& out, TRunEnd end) {
  return out << (end == TRunEnd::Returned ? "returned" : end == TRunEnd::Failed ? "failed" : "still running at the deadline");
}

// Runs `work` in a child copy of this process and tells how it ended. The child ends without
// running the process's exit work, so nothing the work left behind is freed twice; the parent's
// state is never touched by the work. The deadline is generous: a walk that ends takes a moment,
// however loaded the machine.
inline TRunEnd RunInAChild(const std::function<void()>& work,
                           std::chrono::milliseconds deadline = std::chrono::seconds(30)) {
  std::fflush(nullptr);  // nothing buffered is written twice
  const pid_t child = ::fork();
  if (child < 0) return TRunEnd::Failed;
  if (child == 0) {
    try {
      work();
    } catch (...) {
      ::_exit(2);
    }
    ::_exit(0);
  }
  const auto end = std::chrono::steady_clock::now() + deadline;
  int status = 0;
  for (;;) {
    const pid_t done = ::waitpid(child, &status, WNOHANG);
    if (done == child) return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? TRunEnd::Returned : TRunEnd::Failed;
    if (done < 0) return TRunEnd::Failed;
    if (std::chrono::steady_clock::now() >= end) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ::kill(child, SIGKILL);
  ::waitpid(child, &status, 0);
  return TRunEnd::StillRunning;
}

}  // namespace orv::test
