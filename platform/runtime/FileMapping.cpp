#include "platform/runtime/FileMapping.h"

#include <setjmp.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <mutex>

namespace {

// The copy under way on this thread: where a fault on a page that no longer lies in the file
// returns to. Initial-exec, so that the signal handler reaches it without calling anything.
__attribute__((tls_model("initial-exec"))) thread_local sigjmp_buf* tCopy = nullptr;

struct sigaction gPrevious {};

void OnBusError(int signal, siginfo_t* info, void* context) {
  if (sigjmp_buf* copy = tCopy) siglongjmp(*copy, 1);
  // A fault of some other memory: it goes where it went before the windows took the signal.
  if ((gPrevious.sa_flags & SA_SIGINFO) && gPrevious.sa_sigaction) {
    gPrevious.sa_sigaction(signal, info, context);
    return;
  }
  if (gPrevious.sa_handler != SIG_DFL && gPrevious.sa_handler != SIG_IGN) {
    gPrevious.sa_handler(signal);
    return;
  }
  // The default action: the faulting access runs again and ends the process as it would have.
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  sigaction(SIGBUS, &fallback, nullptr);
}

void InstallFaultHandler() {
  static std::once_flag once;
  std::call_once(once, [] {
    struct sigaction action {};
    action.sa_sigaction = OnBusError;
    // Not deferred: the copy leaves the handler by a jump that restores no signal mask (saving
    // and restoring it would cost a system call per copy), so the signal must not stay blocked.
    action.sa_flags = SA_SIGINFO | SA_NODEFER;
    sigemptyset(&action.sa_mask);
    sigaction(SIGBUS, &action, &gPrevious);
  });
}

std::size_t PageSize() {
  static const std::size_t size = [] {
    const long page = sysconf(_SC_PAGESIZE);
    return page > 0 ? std::size_t(page) : std::size_t(4096);
  }();
  return size;
}

}  // namespace

namespace orv {

bool TFileWindow::Map(Integer handle, Int64 offset, std::size_t length) {
  Unmap();
  if (handle < 0 || offset < 0 || length == 0) return false;
  const Int64 start = offset / Int64(PageSize()) * Int64(PageSize());
  const std::size_t size = length + std::size_t(offset - start);
  void* base = ::mmap(nullptr, size, PROT_READ, MAP_SHARED, handle, off_t(start));
  if (base == MAP_FAILED) return false;
  InstallFaultHandler();
  FBase = static_cast<Byte*>(base);
  FOffset = start;
  FLength = size;
  return true;
}

void TFileWindow::Unmap() {
  if (FBase) ::munmap(FBase, FLength);
  FBase = nullptr;
  FOffset = 0;
  FLength = 0;
}

bool TFileWindow::CopyOut(void* buffer, Int64 offset, std::size_t count) const {
  if (!Holds(offset, count)) return false;
  // A copy made by a signal handler that interrupted another copy hands the guard back to it.
  sigjmp_buf* const outer = tCopy;
  sigjmp_buf copy;
  if (sigsetjmp(copy, 0) != 0) {
    tCopy = outer;
    return false;
  }
  tCopy = &copy;
  // The handler must see the copy registered before the first byte is touched, and the copy
  // finished before it is no longer.
  std::atomic_signal_fence(std::memory_order_seq_cst);
  std::memcpy(buffer, FBase + (offset - FOffset), count);
  std::atomic_signal_fence(std::memory_order_seq_cst);
  tCopy = outer;
  return true;
}

}  // namespace orv
