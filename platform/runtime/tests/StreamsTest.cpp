/*
 * Exercises memory, string and file streams and the handle-based file functions through what a
 * caller can observe: sizes, positions, byte counts, exception classes and the bytes left on disk.
 * Tests that write files first make a TempDir, form names for the code under test with Ansi, and
 * mostly check the outcome with Read, which goes through the standard library and not through the
 * code being tested. Many tests are one running script: a later expectation depends on the
 * position, size or open handle that earlier lines left, so steps cannot be reordered freely.
 */
#include "platform/runtime/Streams.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <unistd.h>

#include "platform/runtime/AnsiString.h"
#include "platform/runtime/Exceptions.h"

namespace {

namespace fs = std::filesystem;

// A fresh folder for one test, removed afterwards.
class TempDir {
 public:
  // The process id and the test name keep parallel runs and different tests apart. An object can
  // only be made inside a running test, because current_test_info() is null outside one.
  TempDir() {
    Path = fs::temp_directory_path() / ("orv_streams_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A run that was killed may have left a folder under the same process id; its files would
    // spoil tests that expect a name to be absent.
    fs::remove_all(Path);
    fs::create_directories(Path);
  }
  ~TempDir() { fs::remove_all(Path); }
  // The folder as the system writes names: Windows-1251, "\" separators.
  AnsiString Ansi(const std::string& utf8Tail = "") const {
    // Conversion comes first, then every "/" becomes "\", including those in the tail. With an
    // empty tail the result ends in a separator.
    AnsiString s = orv::Utf8ToAnsi(Path.string() + "/" + utf8Tail);
    for (char& c : s)
      if (c == '/') c = '\\';
    return s;
  }
  std::string Read(const std::string& utf8Name) const {
    std::ifstream in(Path / utf8Name, std::ios::binary);
    // A file that cannot be opened yields an empty string, so a missing file and an empty one look
    // the same here.
    return {std::istreambuf_iterator<char>(in), {}};
  }
  fs::path Path;
};

TEST(MemoryStream, GrowsOnWriteReadsBackAndClampsReads) {
  TMemoryStream m;
  m.WriteBuffer("abcdef", 6);
  EXPECT_EQ(m.GetSize(), 6);
  EXPECT_EQ(m.GetPosition(), 6);
  m.SetPosition(10);
  // Six bytes are held and the position is 10, so bytes 6 to 9 become zeros, Z lands at 10 and the
  // size becomes 11.
  m.WriteBuffer("Z", 1);  // past the end: the gap is zero-filled
  EXPECT_EQ(m.GetSize(), 11);
  // The explicit length 11 matters: built as plain C strings, both sides would end at the first
  // zero byte.
  EXPECT_EQ(std::string(static_cast<const char*>(m.GetMemory()), 11), std::string("abcdef\0\0\0\0Z", 11));

  char buf[16] = {};
  // 11 - 3 puts the position at 8. Read then returns the three bytes left of the eight asked for,
  // and 0 once at the end, without throwing.
  m.Seek(-3, soEnd);
  EXPECT_EQ(m.Read(buf, 8), 3);
  EXPECT_EQ(m.Read(buf, 8), 0);
  m.SetPosition(0);
  // ReadBuffer demands the full count: 12 bytes are asked for and 11 exist, so it throws where
  // Read would return fewer.
  EXPECT_THROW(m.ReadBuffer(buf, 12), EReadError);
  EXPECT_THROW(m.SetSize(-1), EStreamError);

  m.SetPosition(9);
  m.SetSize(4);  // the position follows a shrinking end
  EXPECT_EQ(m.GetPosition(), 4);
  // The position becomes 4 - 100 = -96. Seek does not clamp it; Read and Write refuse to work from
  // there.
  m.Seek(-100, soCurrent);
  EXPECT_EQ(m.Read(buf, 1), 0);  // before the start nothing is read
  EXPECT_EQ(m.Write("x", 1), 0);

  TMemoryStream copy;
  // A count of 0 means the whole source from its beginning: four bytes arrive although m still
  // stands before its start.
  EXPECT_EQ(copy.CopyFrom(&m, 0), 4);
  EXPECT_EQ(std::string(static_cast<const char*>(copy.GetMemory()), 4), "abcd");
  m.SetPosition(1);
  TMemoryStream part;
  part.CopyFrom(&m, 2);
  EXPECT_EQ(std::string(static_cast<const char*>(part.GetMemory()), 2), "bc");
  // The previous copy left m at position 3 of 4, so one byte remains and a request for five fails.
  EXPECT_THROW(part.CopyFrom(&m, 5), EReadError);
  m.Clear();
  EXPECT_EQ(m.GetSize(), 0);
}

TEST(StringStream, ReadsAndWritesItsText) {
  TStringStream s("Москва"_a);
  EXPECT_EQ(s.ReadString(3), "Мос"_a);
  // Writing starts at 3, where ReadString stopped. Four bytes replace the last three letters and
  // lengthen the text from six bytes to seven.
  s.WriteString("ва!!"_a);
  EXPECT_EQ(s.GetDataString(), "Мосва!!"_a);
  s.Seek(-2, soEnd);
  EXPECT_EQ(s.ReadString(10), "!!");
  s.SetSize(2);
  EXPECT_EQ(s.GetDataString(), "Мо"_a);
  EXPECT_EQ(s.GetPosition(), 2);
}

TEST(FileStream, CreatesWritesAndReopensWithModes) {
  TempDir dir;
  const AnsiString name = dir.Ansi("Орване.txt");
  {
    // The inner block closes the file, which has to happen before the name can be opened again
    // below.
    TFileStream f(name, fmCreate);
    f.WriteBuffer("hello world", 11);
    EXPECT_EQ(f.GetSize(), 11);
    f.SetSize(5);
    EXPECT_EQ(f.GetPosition(), 5);
    // A file created (exclusively) cannot be opened again until closed.
    EXPECT_THROW(TFileStream(name, fmOpenRead | fmShareDenyNone), EFOpenError);
  }
  EXPECT_EQ(dir.Read("Орване.txt"), "hello");

  // Both streams deny nothing to others, so they can hold the same file together; they stay open
  // for the refusals that follow.
  TFileStream a(name, fmOpenReadWrite | fmShareDenyNone);
  TFileStream b(dir.Ansi("ОРВАНЕ.TXT"), fmOpenRead | fmShareDenyNone);  // another letter case
  char buf[5];
  b.ReadBuffer(buf, 5);
  EXPECT_EQ(std::string(buf, 5), "hello");
  EXPECT_THROW(TFileStream(name, fmOpenRead | fmShareExclusive), EFOpenError);
  try {
    // The file is still held by a and b, so creation must be refused before anything is truncated.
    TFileStream(name, fmCreate);
    FAIL();
  } catch (const EFCreateError& e) {
    EXPECT_NE(e.GetMessage().find("Cannot create file"), std::string::npos);
  }
  EXPECT_EQ(dir.Read("Орване.txt"), "hello");  // refusing to create did not empty the file

  EXPECT_THROW(TFileStream(dir.Ansi("missing.bin"), fmOpenRead), EFOpenError);
  EXPECT_THROW(TFileStream(dir.Ansi("no\\such\\folder\\x.bin"), fmCreate), EFCreateError);
  // Opening for reading, a write moves nothing and WriteBuffer says so.
  EXPECT_THROW(b.WriteBuffer("x", 1), EWriteError);
}

TEST(FileStream, ErrorClassesFormTheirFamilies) {
  EXPECT_TRUE((std::is_base_of_v<EFileStreamError, EFOpenError>));
  EXPECT_TRUE((std::is_base_of_v<EFileStreamError, EFCreateError>));
  EXPECT_TRUE((std::is_base_of_v<EStreamError, EFileStreamError>));
  // Read and write failures lie outside the EFileStreamError family, so a handler for that class
  // does not catch them.
  EXPECT_FALSE((std::is_base_of_v<EFileStreamError, EReadError>));
  EXPECT_FALSE((std::is_base_of_v<EFileStreamError, EWriteError>));
}

TEST(FileLayer, FindsNamesInAnyLetterCaseAcceptsBackslashesAndTruncates) {
  TempDir dir;
  fs::create_directories(dir.Path / "DB");
  // The temporary stream closes at the end of the statement, so all ten bytes are on disk before
  // FileOpen looks.
  std::ofstream(dir.Path / "DB" / "ORVANE.DBF") << "0123456789";

  for (const char* asked : {"DB\\ORVANE.DBF", "db\\Orvane.dbf", "Db/orvane.DBF"}) {
    const AnsiString name = dir.Ansi(asked);
    EXPECT_TRUE(FileExists(name)) << asked;
    const Integer h = FileOpen(name, fmOpenReadWrite | fmShareDenyNone);
    // An ASSERT, since a negative handle means failure and the calls below would have nothing to
    // work on.
    ASSERT_GE(h, 0) << asked;
    EXPECT_EQ(orv::FileSize(h), 10);
    FileClose(h);
  }
  EXPECT_TRUE(DirectoryExists(dir.Ansi("db")));
  EXPECT_FALSE(FileExists(dir.Ansi("db")));
  EXPECT_FALSE(FileExists(dir.Ansi("db\\other.dbf")));

  const Integer h = FileOpen(dir.Ansi("db\\orvane.dbf"), fmOpenReadWrite | fmShareExclusive);
  ASSERT_GE(h, 0);
  // Sharing is decided by the first opener too: the exclusive handle makes even a deny-none open
  // return -1.
  EXPECT_EQ(FileOpen(dir.Ansi("DB\\ORVANE.DBF"), fmOpenRead | fmShareDenyNone), -1);
  EXPECT_EQ(FileSeek(h, 4, FILE_BEGIN), 4);
  char buf[3];
  EXPECT_EQ(FileRead(h, buf, 3), 3);
  EXPECT_EQ(std::string(buf, 3), "456");
  EXPECT_EQ(FileSeek(h, -2, FILE_END), 8);
  // Reading "456" moved the position to 7 and the seek set it to 8, so AB replaces the last two
  // digits and the position ends at 10.
  EXPECT_EQ(FileWrite(h, "AB", 2), 2);
  EXPECT_TRUE(orv::FileTruncate(h, 9));
  // Cutting the file to 9 bytes drops the B but leaves the position at 10, unlike a stream's
  // SetSize, which pulls the position back.
  EXPECT_EQ(FileSeek(h, 0, FILE_CURRENT), 10);
  EXPECT_EQ(FileRead(h, buf, 3), 0);  // past the end
  FileClose(h);
  EXPECT_EQ(dir.Read("DB/ORVANE.DBF"), "01234567A");

  EXPECT_TRUE(RenameFile(dir.Ansi("db\\orvane.dbf"), dir.Ansi("db\\Копия.dbf")));
  EXPECT_TRUE(FileExists(dir.Ansi("DB\\КОПИЯ.DBF")));  // Cyrillic letters match in any case too
  EXPECT_TRUE(DeleteFile(dir.Ansi("db\\копия.dbf")));
  EXPECT_FALSE(DeleteFile(dir.Ansi("db\\копия.dbf")));
}

// A stamp shows a write by anyone, through any handle; a file written a moment ago has a stamp
// that is not settled.
TEST(FileLayer, AStampShowsEveryWriteAndSettlesOnlyLater) {
  TempDir dir;
  std::ofstream(dir.Path / "T.DBF") << "0123456789";
  const Integer h = FileOpen(dir.Ansi("T.DBF"), fmOpenRead | fmShareDenyNone);
  ASSERT_GE(h, 0);
  orv::TFileStamp before, again, after;
  ASSERT_TRUE(orv::FileGetStamp(h, before));
  EXPECT_FALSE(before.Settled);
  EXPECT_EQ(before.Size, 10);
  ASSERT_TRUE(orv::FileGetStamp(h, again));
  EXPECT_TRUE(again.SameFileState(before));
  // The append goes through a separate handle, yet the stamp taken through h must differ.
  std::ofstream(dir.Path / "T.DBF", std::ios::app) << "X";
  ASSERT_TRUE(orv::FileGetStamp(h, after));
  EXPECT_FALSE(after.SameFileState(before));
  FileClose(h);
  // A file last written a while ago (the test program, unless it was linked a moment ago) is
  // settled.
  const Integer old = FileOpen(orv::ExecutableFileName(), fmOpenRead | fmShareDenyNone);
  ASSERT_GE(old, 0);
  orv::TFileStamp program;
  ASSERT_TRUE(orv::FileGetStamp(old, program));
  FileClose(old);
  const auto now = std::chrono::duration_cast<std::chrono::nanoseconds>(
      std::chrono::system_clock::now().time_since_epoch());
  // Changed is compared as nanoseconds since the system clock's epoch. A program linked within the
  // last ten seconds skips the check, because its stamp may rightly be unsettled.
  if (program.Changed < (now - std::chrono::seconds(10)).count()) {
    EXPECT_TRUE(program.Settled);
  }
}

TEST(FileLayer, KnowsTheRunningProgram) {
  const AnsiString exe = orv::ExecutableFileName();
  EXPECT_NE(exe.find("tests"), std::string::npos) << exe;
  EXPECT_TRUE(FileExists(exe));
}

}  // namespace
