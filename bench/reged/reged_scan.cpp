// reged-scan SNAPSHOT TEXT [--clean | --replace NEW]
//
// Runs the scan of Export (or Clean, or Replace) over a snapshot file
// without any dialog or question, writes the result file (and the undo file)
// into the current directory as the program writes them, fronts included,
// and prints the key and value counts.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "reged/Scans.h"
#include "reged/Snapshot.h"
#include "reged/Text.h"

namespace {

using namespace vsk::reged;

// Runs the registry scans on plain POSIX files. main opens the snapshot as an FdInput, prepares
// the search text and picks the scan by the number of arguments. The scans create their result
// files through PosixHost, which hands out an FdOutput for each. Questions, programs and registry
// reads get fixed answers from the host, so a run depends on the snapshot and the arguments alone.
// Each file object owns its descriptor and closes it when destroyed.
class FdInput final : public InputFile {
 public:
  explicit FdInput(int fd) : fd_(fd) {}
  ~FdInput() override { ::close(fd_); }
  std::size_t Read(void* buffer, std::size_t size) override {
    const ssize_t n = ::read(fd_, buffer, size);
    return n > 0 ? static_cast<std::size_t>(n) : 0;
  }
  bool Seek(std::uint64_t offset) override { return ::lseek(fd_, static_cast<off_t>(offset), SEEK_SET) >= 0; }
  std::uint64_t Size() override {
    // Finding the end moves the file position, so it is noted here and put back, and the next Read
    // goes on where the last one stopped.
    const off_t here = ::lseek(fd_, 0, SEEK_CUR);
    const off_t end = ::lseek(fd_, 0, SEEK_END);
    ::lseek(fd_, here, SEEK_SET);
    return end < 0 ? 0 : static_cast<std::uint64_t>(end);
  }

 private:
  int fd_;
};

// Owns the descriptor until Close gives it up; the destructor closes it only if Close was not
// called.
class FdOutput final : public OutputFile {
 public:
  explicit FdOutput(int fd) : fd_(fd) {}
  ~FdOutput() override {
    if (fd_ >= 0) ::close(fd_);
  }
  bool Write(const void* data, std::size_t size) override {
    const char* p = static_cast<const char*>(data);
    // One write may take only part of the data. If 4,096 of 10,000 bytes go out, p moves on by
    // 4,096 and the loop tries the remaining 5,904.
    while (size > 0) {
      const ssize_t n = ::write(fd_, p, size);
      if (n <= 0) return false;
      p += n;
      size -= static_cast<std::size_t>(n);
    }
    return true;
  }
  bool Close() override {
    // Some file systems report a failed write only at close, so the result is passed on.
    const bool ok = ::close(fd_) == 0;
    // Cleared even if the close failed, or the destructor would close a number that may by then
    // belong to another file.
    fd_ = -1;
    return ok;
  }

 private:
  int fd_;
};

// The files of the current directory; the scans ask for nothing else.
class PosixHost final : public Host {
 public:
  Answer Message(const std::string&, const std::string&, Buttons) override { return Answer::No; }
  bool Run(const std::string&, WindowState, bool) override { return false; }
  std::optional<std::string> GetEnv(const std::string&) override { return std::nullopt; }
  bool Exists(const std::string& name) override { return ::access(name.c_str(), F_OK) == 0; }
  std::vector<std::string> Find(const std::string&) override { return {}; }
  bool Delete(const std::string& name) override { return ::unlink(name.c_str()) == 0; }
  bool Rename(const std::string& from, const std::string& to) override {
    return ::rename(from.c_str(), to.c_str()) == 0;
  }
  std::unique_ptr<InputFile> OpenRead(const std::string& name) override {
    const int fd = ::open(name.c_str(), O_RDONLY);
    if (fd < 0) return nullptr;
    return std::make_unique<FdInput>(fd);
  }
  std::unique_ptr<OutputFile> Create(const std::string& name) override {
    // A result file of the same name from an earlier run is emptied and overwritten.
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return nullptr;
    return std::make_unique<FdOutput>(fd);
  }
  std::uint64_t Now() override { return 0; }
  // Each key is reported as missing, and KeyState and the value list are left untouched.
  KeyRead ReadKey(const std::string&, KeyState&, std::vector<RegistryValue>*) override { return KeyRead::Missing; }
  void BeginWait(const std::string&) override {}
  void EndWait() override {}
};

}  // namespace

int main(int argc, char** argv) {
  // After this test four arguments can only mean --clean and five only --replace, so the branches
  // below look at argc alone.
  if (argc != 3 && !(argc == 4 && std::strcmp(argv[3], "--clean") == 0) &&
      !(argc == 5 && std::strcmp(argv[3], "--replace") == 0)) {
    std::fprintf(stderr, "usage: reged-scan SNAPSHOT TEXT [--clean | --replace NEW]\n");
    return 2;
  }
  const int fd = ::open(argv[1], O_RDONLY);
  if (fd < 0) {
    std::perror(argv[1]);
    return 1;
  }
  // From here the descriptor belongs to snapshot, so the returns below need no close.
  FdInput snapshot(fd);
  const std::optional<std::string> search = PrepareSearchString(argv[2]);
  if (!search) {
    std::fprintf(stderr, "the text must hold 3 to 127 characters\n");
    return 2;
  }
  PosixHost host;
  Counts counts;
  bool written = true;
  if (argc == 3) {
    RegWriter out(host.Create(ResultFileName(*search, ".Export.REG")));
    out.Header();
    counts = ScanExport(snapshot, *search, out);
    // In this branch the result of Close is the only sign of a failed write that main looks at.
    written = out.Close();
  } else if (argc == 4) {
    const std::string name = ResultFileName(*search, ".Clean.REG");
    // The undo file takes its name from the result file, with ".Clean." turned into ".Backup.".
    const WrittenFiles files =
        WriteCleanFiles(host, snapshot, *search, KnownFacts(), name, ReplaceAll(name, ".Clean.", ".Backup."));
    counts = files.counts;
    written = files.written;
  } else {
    const std::string name = ResultFileName(*search, ".Replace.REG");
    const WrittenFiles files = WriteReplaceFiles(host, snapshot, *search, argv[4], KnownFacts(), name,
                                                 ReplaceAll(name, ".Replace.", ".Backup."));
    counts = files.counts;
    written = files.written;
  }
  if (!written) {
    std::fprintf(stderr, "a file could not be written\n");
    return 1;
  }
  std::printf("%lu keys %lu values\n", counts.keys, counts.values);
  return 0;
}
