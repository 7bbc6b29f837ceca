// A read-only window onto part of an open file, mapped shared with the system's cache of the
// file: a copy out of it gives what a read of the file would give at that moment, what other
// handles and other programs wrote included, without a system call per read.
//
// Another program may cut the file short while a window onto it is mapped. Touching a page of
// the window that no longer lies in the file is a fault of the memory system; a copy that meets
// one fails and says so, and the process goes on.
#pragma once

#include <cstddef>

#include "platform/runtime/Types.h"

namespace orv {

class TFileWindow {
 public:
  TFileWindow() = default;
  TFileWindow(const TFileWindow&) = delete;
  TFileWindow& operator=(const TFileWindow&) = delete;
  ~TFileWindow() { Unmap(); }

  // Maps the bytes of the open file (a handle of FileSystem.h opened for reading) from `offset`,
  // rounded down to a page, to `offset + length`, past the file's end as it stands too (such
  // bytes become readable when the file grows). Replaces the window mapped before. False, with
  // no window, when the file cannot be mapped (opened for writing only, or a kind of file that
  // has no pages to map).
  bool Map(Integer handle, Int64 offset, std::size_t length);
  void Unmap();

  // Whether the window covers the `count` bytes at file offset `offset`.
  bool Holds(Int64 offset, std::size_t count) const {
    return FBase && offset >= FOffset && offset + Int64(count) <= FOffset + Int64(FLength);
  }

  // Copies `count` bytes at file offset `offset` (inside the window) into `buffer`. False when
  // a page of them no longer lies in the file (cut short since it was mapped); what reached
  // `buffer` then is unspecified.
  bool CopyOut(void* buffer, Int64 offset, std::size_t count) const;

 private:
  Byte* FBase = nullptr;
  Int64 FOffset = 0;
  std::size_t FLength = 0;
};

}  // namespace orv
