// The file layer the engines stand on: open, create, read, write, seek, size and truncate files
// by handle, with the platform's open and share modes.
//
// File names are Windows-1251 text as the system holds them. On the way to the disk they become
// UTF-8, "\" separates folders like "/", and a name that differs only in letter case from the
// one on disk finds it (the table engine asks for "ORVANE.dbf" when "ORVANE.DBF" lies there).
//
// Share modes are advisory locks between everyone who opens files through this layer (this
// process and others): a file open with fmShareExclusive (or created) cannot be opened again
// until it is closed, and it cannot be opened exclusively while anyone holds it. fmShareDenyNone,
// fmShareDenyWrite, fmShareDenyRead and fmShareCompat all share with each other.
#pragma once

#include "platform/runtime/Types.h"

// Open modes: one access mode or'ed with one share mode.
inline constexpr Word fmOpenRead = 0x0000;
inline constexpr Word fmOpenWrite = 0x0001;
inline constexpr Word fmOpenReadWrite = 0x0002;
inline constexpr Word fmShareCompat = 0x0000;
inline constexpr Word fmShareExclusive = 0x0010;
inline constexpr Word fmShareDenyWrite = 0x0020;
inline constexpr Word fmShareDenyRead = 0x0030;
inline constexpr Word fmShareDenyNone = 0x0040;
// TFileStream: create the file (or empty an existing one), open for reading and writing.
inline constexpr Word fmCreate = 0xFF00;

// Seek origins of FileSeek.
inline constexpr Integer FILE_BEGIN = 0;
inline constexpr Integer FILE_CURRENT = 1;
inline constexpr Integer FILE_END = 2;

// Opens an existing file; the handle, or -1 (the reason in orv::LastFileError()).
Integer FileOpen(const AnsiString& fileName, Cardinal mode);
// Creates the file or empties an existing one, for reading and writing; -1 on failure.
Integer FileCreate(const AnsiString& fileName, Cardinal shareMode = fmShareExclusive);
// Bytes read or written (fewer at the end of the file or when the disk is full), or -1.
Integer FileRead(Integer handle, void* buffer, Integer count);
Integer FileWrite(Integer handle, const void* buffer, Integer count);
// The new position, or -1.
Int64 FileSeek(Integer handle, Int64 offset, Integer origin);
void FileClose(Integer handle);

bool FileExists(const AnsiString& fileName);
bool DirectoryExists(const AnsiString& directory);
bool DeleteFile(const AnsiString& fileName);
bool RenameFile(const AnsiString& oldName, const AnsiString& newName);
bool CreateDir(const AnsiString& directory);

namespace orv {

// Bytes read or written at `offset` without moving the file's position (fewer at the end of the
// file), or -1. Each is one call to the system while the system moves every byte asked; a read
// that reaches the end makes one more to hear it. A file that has no positions (a pipe or FIFO)
// fails with the system's "illegal seek", which LastFailureWasUnseekable tells apart.
Integer FileReadAt(Integer handle, void* buffer, Integer count, Int64 offset);
Integer FileWriteAt(Integer handle, const void* buffer, Integer count, Int64 offset);
// True when the last failure of this layer was a positioned read or write of a file that has no
// positions (a pipe or FIFO): such a file is read and written in sequence only.
bool LastFailureWasUnseekable();
// Whether the named file is a FIFO: opened for writing, its reader becomes a writer of it too,
// and a read then waits for ever for bytes nobody else gives.
bool FileIsFifo(const AnsiString& fileName);
// Opens a FIFO for reading without waiting for a writer to open it too (an open that waits would
// never end when none comes); -1 on failure. Its reads go through FileReadWithin.
Integer FileOpenFifo(const AnsiString& fileName, Cardinal shareMode);
// What a FIFO opened by FileOpenFifo gives, up to `count` bytes, waiting at most `waitMs`
// milliseconds for the first of them: the bytes read; 0 at its end (the writers that came closed
// it); -1 on failure; kNothingWithin when nothing came in that time (no writer yet, or one that
// keeps the FIFO open and gives no more).
inline constexpr Integer kNothingWithin = -2;
Integer FileReadWithin(Integer handle, void* buffer, Integer count, Integer waitMs);
// The size of an open file, or -1.
Int64 FileSize(Integer handle);
// Cuts or extends (with zeros) an open file to `size` bytes.
bool FileTruncate(Integer handle, Int64 size);
// The operating system's text for the last failure of this layer (Windows-1251).
AnsiString LastFileError();

// What tells whether an open file was written since an earlier look: which file it is, its
// size and the times of its last write and of its last change (nanoseconds since 1970).
struct TFileStamp {
  UInt64 Device = 0;
  UInt64 Inode = 0;
  Int64 Size = 0;
  Int64 Modified = 0;
  Int64 Changed = 0;
  // Whether the two times lie far enough in the past that any later write gives a later time.
  // A file system stamps with a clock of its own granularity (two seconds on the coarsest), so
  // a write in the same tick as the look may leave both times as they were: equal stamps prove
  // an unchanged file only when the first of them was settled.
  bool Settled = false;

  bool SameFileState(const TFileStamp& other) const {
    return Device == other.Device && Inode == other.Inode && Size == other.Size &&
           Modified == other.Modified && Changed == other.Changed;
  }
};
// The stamp of an open file; false (the reason in LastFileError) when it cannot be taken.
bool FileGetStamp(Integer handle, TFileStamp& stamp);

// The name on disk (UTF-8, "/" separators) for a file name of the system: every folder and the
// file itself are matched without regard to letter case when the exact name does not exist.
// A part that matches nothing is kept as written (so that a new file can be created there).
std::string ResolveFileName(const AnsiString& fileName);

// The full file name of the running program, as the system holds text (Windows-1251, "/").
AnsiString ExecutableFileName();

}  // namespace orv
