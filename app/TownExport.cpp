#include "app/TownExport.h"

#include "platform/controls/Forms.h"
#include "platform/dataset/DataSet.h"
#include "platform/dataset/Fields.h"
#include "platform/runtime/AnsiString.h"
#include "platform/runtime/Variants.h"
#include "platform/runtime/Exceptions.h"
#include "platform/runtime/FileSystem.h"
#include "platform/windowing/WinTypes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

namespace orv {

namespace {

// The rules above and below the header; a town's line is 105 characters.
constexpr Integer kRuleWidth = 103;
constexpr Integer kTownLineWidth = 105;

// The text left-justified in at least `width` characters.
void AppendPadded(AnsiString& line, const AnsiString& text, std::size_t width) {
  line += text;
  if (text.size() < width) line.append(width - text.size(), ' ');
}

// The six fields of a town's line, looked up once per export (names match without regard to
// case), with their widths.
class TExportFields {
 public:
  explicit TExportFields(TDataSet* table) {
    for (std::size_t i = 0; i < kCount; ++i) FFields[i] = table->FieldByName(kNames[i]);
  }
  AnsiString Line() const {
    AnsiString line;
    line.reserve(kTownLineWidth);
    for (std::size_t i = 0; i < kCount; ++i) AppendPadded(line, FFields[i]->GetAsString(), kWidths[i]);
    return line;
  }

 private:
  static constexpr std::size_t kCount = 6;
  static constexpr const char* kNames[kCount] = {"country", "city", "g_dolg", "g_shir", "e_dolg", "e_shir"};
  static constexpr std::size_t kWidths[kCount] = {25, 40, 10, 10, 10, 10};
  TField* FFields[kCount];
};

}  // namespace

AnsiString TownExportLine(TDataSet* table) { return TExportFields(table).Line(); }

void AddTownExportLines(TDataSet* table, TStrings& lines, TExportProgressEvent progress) {
  const AnsiString dashes(kRuleWidth, '-');
  AnsiString header;
  AppendPadded(header, "Страна"_a, 25);
  AppendPadded(header, "Город"_a, 40);
  AppendPadded(header, "Г.Долгота"_a, 10);
  AppendPadded(header, "Г.Широта"_a, 10);
  AppendPadded(header, "Э.Долгота"_a, 10);
  header += "Э.Широта"_a;
  const TExportFields fields(table);
  table->First();
  lines.Add(dashes);
  lines.Add(header);
  lines.Add(dashes);
  // To the table's end rather than a count taken beforehand: a count that ran past the last
  // town would write it again.
  for (Integer index = 1; !table->GetEOF(); ++index) {
    if (progress) progress(index);
    lines.Add(fields.Line());
    table->Next();
  }
}

namespace {

[[noreturn]] void CannotCreate(const AnsiString& fileName, int error) {
  throw EFCreateError("Cannot create file \"" + fileName + "\". " + Utf8ToAnsi(std::strerror(error)));
}

// Writes all of `bytes` to the descriptor; false with errno set on a failure.
bool WriteAll(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += std::size_t(n);
  }
  return true;
}

// Writes `bytes` over the existing file `target` itself.
void WriteInPlace(const std::string& target, const AnsiString& fileName, const std::string& bytes) {
  const int fd = ::open(target.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  if (fd < 0) CannotCreate(fileName, errno);
  const bool written = WriteAll(fd, bytes) && ::fsync(fd) == 0;
  const int writeError = errno;
  const bool closed = ::close(fd) == 0;
  if (!written || !closed)
    throw EWriteError("Stream write error: \"" + fileName + "\". " +
                      Utf8ToAnsi(std::strerror(written ? errno : writeError)));
}

// The pattern of the new file's name beside `name` in `folder`: the name between "." and a
// unique ending, cut short (never inside a character) where the whole would be longer than the
// folder's names may be, so that a name of the greatest length can be written too.
std::string TempNameBeside(const std::string& folder, const std::string& name) {
  constexpr std::size_t kAround = 8;  // "." before the name, ".XXXXXX" after it
  long longest = ::pathconf(folder.empty() ? "." : folder.c_str(), _PC_NAME_MAX);
  if (longest <= 0) longest = NAME_MAX;
  std::size_t keep = name.size();
  if (keep + kAround > std::size_t(longest)) {
    keep = std::size_t(longest) > kAround ? std::size_t(longest) - kAround : 0;
    while (keep > 0 && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80) --keep;
  }
  return folder + "." + name.substr(0, keep) + ".XXXXXX";
}

}  // namespace

void ReplaceFileContents(const AnsiString& fileName, const std::string& bytes) {
  std::string target = ResolveFileName(fileName);
  // The file keeps its permissions; a new one gets those of a newly created file.
  struct stat old {};
  const bool exists = ::stat(target.c_str(), &old) == 0;
  // A name that links to a file stands for that file: it is the file that is replaced, beside
  // itself, and the link stays as it was.
  if (exists) {
    if (char* real = ::realpath(target.c_str(), nullptr)) {
      target = real;
      std::free(real);
    }
  }
  // A file without any write permission is read-only even to a user whom the system would let
  // write it anyway.
  if (exists && (!S_ISREG(old.st_mode) || (old.st_mode & 0222) == 0 || ::access(target.c_str(), W_OK) != 0))
    CannotCreate(fileName, S_ISREG(old.st_mode) ? EACCES : EISDIR);
  mode_t mode = 0666;
  if (exists) {
    mode = old.st_mode & 07777;
  } else {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode &= ~mask;
  }
  // A file known by other names too is one file to all of them: it is written where it stands.
  if (exists && old.st_nlink > 1) return WriteInPlace(target, fileName, bytes);
  const std::size_t slash = target.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
  std::string temp = TempNameBeside(folder, name);
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) {
    // No new file can be made beside it (a folder the user may not add to): a file that the
    // user may write is written where it stands.
    if (exists) return WriteInPlace(target, fileName, bytes);
    CannotCreate(fileName, errno);
  }
  // The file keeps its owner and group, so that those who shared it still may write it; where
  // the new file cannot be given them, the file is written where it stands.
  struct stat made {};
  if (exists && (::fstat(fd, &made) != 0 || made.st_uid != old.st_uid || made.st_gid != old.st_gid) &&
      ::fchown(fd, old.st_uid, old.st_gid) != 0) {
    ::close(fd);
    ::unlink(temp.c_str());
    return WriteInPlace(target, fileName, bytes);
  }
  const bool written = WriteAll(fd, bytes) && ::fchmod(fd, mode) == 0 && ::fsync(fd) == 0;
  const int writeError = errno;
  const bool closed = ::close(fd) == 0;
  if (!written || !closed) {
    ::unlink(temp.c_str());
    throw EWriteError("Stream write error: \"" + fileName + "\". " +
                      Utf8ToAnsi(std::strerror(written ? errno : writeError)));
  }
  if (::rename(temp.c_str(), target.c_str()) != 0) {
    const int error = errno;
    ::unlink(temp.c_str());
    if (exists) return WriteInPlace(target, fileName, bytes);
    CannotCreate(fileName, error);
  }
}

void WriteTownExport(TDataSet* table, const AnsiString& fileName, TExportProgressEvent progress) {
  TStringList lines;
  AddTownExportLines(table, lines, progress);
  ReplaceFileContents(fileName, std::string(lines.GetText()));
}

void ReopenTownTable(TDataSet* table, Integer savedId) {
  table->Close();
  table->Open();
  if (savedId > 0)
    table->Locate("ID", Variant(savedId), TLocateOptions{loCaseInsensitive});
  else
    table->First();
}

void ShowExportFileError() { Application->MessageBox("Невозможно записать файл"_a, "Ошибка"_a, MB_ICONERROR); }

}  // namespace orv
