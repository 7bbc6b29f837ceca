// An X display for tests that need a real desktop: the one in DISPLAY, or a virtual one (Xvfb)
// started for the test and stopped after it. Without either, Ok() is false and Why() says why,
// for the test to skip with.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

extern char** environ;

namespace orv::test {

class TXvfbDisplay {
 public:
  // How long the server may take to come up: a loaded machine (a busy core shared with builds)
  // takes seconds where an idle one takes a few hundredths.
  static constexpr std::chrono::seconds kStartDeadline{120};

  TXvfbDisplay() {
    const char* env = std::getenv("DISPLAY");
    if (env && *env) {
      FOk = true;
      return;
    }
    const char* candidates[] = {"/usr/bin/Xvfb", "/usr/local/bin/Xvfb"};
    std::string xvfb;
    for (const char* c : candidates)
      if (std::filesystem::exists(c)) xvfb = c;
    if (xvfb.empty()) {
      FWhy = "no DISPLAY and no Xvfb to start one (scripts/setup installs xvfb)";
      return;
    }
    // The server picks a free display number itself (two test processes starting at once cannot
    // take the same one) and writes it to the pipe once it accepts connections.
    int fds[2];
    if (pipe(fds) != 0) {
      FWhy = "no pipe for Xvfb to report its display on";
      return;
    }
    fcntl(fds[0], F_SETFD, FD_CLOEXEC);
    const std::string fd = std::to_string(fds[1]);
    const char* argv[] = {xvfb.c_str(), "-displayfd", fd.c_str(), "-nolisten", "tcp", "-screen", "0",
                          "1024x768x24", nullptr};
    const int spawned = posix_spawn(&FPid, xvfb.c_str(), nullptr, nullptr, const_cast<char**>(argv), environ);
    close(fds[1]);
    if (spawned != 0) {
      close(fds[0]);
      FWhy = "Xvfb could not be started";
      FPid = 0;
      return;
    }
    const std::string number = ReadLine(fds[0]);
    close(fds[0]);
    if (number.empty()) {
      FWhy = "Xvfb did not report a display within " + std::to_string(kStartDeadline.count()) + " s";
      return;
    }
    setenv("DISPLAY", (":" + number).c_str(), 1);
    FOk = true;
  }
  ~TXvfbDisplay() {
    if (FPid > 0) {
      kill(FPid, SIGTERM);
      int status = 0;
      waitpid(FPid, &status, 0);
      if (FOk) unsetenv("DISPLAY");
    }
  }
  TXvfbDisplay(const TXvfbDisplay&) = delete;
  TXvfbDisplay& operator=(const TXvfbDisplay&) = delete;

  bool Ok() const { return FOk; }
  const std::string& Why() const { return FWhy; }

 private:
  // The display number the server writes, "" when it ends or stays silent until the deadline.
  static std::string ReadLine(int fd) {
    using TClock = std::chrono::steady_clock;
    const TClock::time_point deadline = TClock::now() + kStartDeadline;
    std::string line;
    for (;;) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - TClock::now()).count();
      if (left <= 0) return "";
      pollfd p{fd, POLLIN, 0};
      const int ready = poll(&p, 1, int(left));
      if (ready < 0 && errno == EINTR) continue;
      if (ready <= 0) return "";
      char c = 0;
      const ssize_t n = read(fd, &c, 1);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return "";  // the server ended without a display
      if (c == '\n') return line;
      if (c < '0' || c > '9') return "";
      line += c;
    }
  }

  pid_t FPid = 0;
  bool FOk = false;
  std::string FWhy;
};

}  // namespace orv::test
