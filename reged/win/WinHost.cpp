#include "reged/win/WinHost.h"

#include <windows.h>

#include <algorithm>

#include "reged/win/WinHandles.h"
#include "reged/win/WinText.h"

namespace vsk::reged::win {
namespace {

// How long a started program may take to show its window and to take the
// foreground with it.
constexpr DWORD kInputIdleWait = 10000;
constexpr DWORD kForegroundWait = 3000;
constexpr DWORD kPoll = 20;

class WinInputFile final : public InputFile {
 public:
  explicit WinInputFile(UniqueFileHandle file) : file_(std::move(file)) {}

  std::size_t Read(void* buffer, std::size_t size) override {
    auto* out = static_cast<char*>(buffer);
    std::size_t total = 0;
    // ReadFile takes a DWORD count; split larger requests.
    while (total < size) {
      DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(size - total, 1u << 30));
      DWORD got = 0;
      if (!::ReadFile(file_.Get(), out + total, chunk, &got, nullptr) || got == 0) break;
      total += got;
    }
    return total;
  }

  bool Seek(std::uint64_t offset) override {
    LARGE_INTEGER to;
    to.QuadPart = static_cast<LONGLONG>(offset);
    return ::SetFilePointerEx(file_.Get(), to, nullptr, FILE_BEGIN) != 0;
  }

  std::uint64_t Size() override {
    LARGE_INTEGER size;
    if (!::GetFileSizeEx(file_.Get(), &size)) return 0;
    return static_cast<std::uint64_t>(size.QuadPart);
  }

 private:
  UniqueFileHandle file_;
};

// Buffers small writes: the commands write line by line, and one WriteFile
// per line makes a large result file slow.
class WinOutputFile final : public OutputFile {
 public:
  explicit WinOutputFile(UniqueFileHandle file) : file_(std::move(file)) { buffer_.reserve(kBufferSize); }

  ~WinOutputFile() override {
    if (file_) Flush();
  }

  bool Write(const void* data, std::size_t size) override {
    if (!file_) return false;
    const char* bytes = static_cast<const char*>(data);
    if (buffer_.size() + size > kBufferSize && !Flush()) return false;
    if (size >= kBufferSize) return WriteAll(bytes, size);
    buffer_.append(bytes, size);
    return ok_;
  }

  bool Close() override {
    if (!file_) return false;
    Flush();
    if (!::CloseHandle(file_.Release())) ok_ = false;
    return ok_;
  }

 private:
  static constexpr std::size_t kBufferSize = 64 * 1024;

  bool Flush() noexcept {
    if (!buffer_.empty()) {
      WriteAll(buffer_.data(), buffer_.size());
      buffer_.clear();
    }
    return ok_;
  }

  bool WriteAll(const char* data, std::size_t size) noexcept {
    while (size > 0) {
      DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
      DWORD written = 0;
      if (!::WriteFile(file_.Get(), data, chunk, &written, nullptr) || written == 0) {
        ok_ = false;
        return false;
      }
      data += written;
      size -= written;
    }
    return ok_;
  }

  UniqueFileHandle file_;
  std::string buffer_;
  bool ok_ = true;
};

}  // namespace

Answer WinHost::Message(const std::string& text, const std::string& title, Buttons buttons) {
  // No owner window: the box stands on its own. It comes up in front of
  // every other window, the text editor just started among them, so that
  // the question is seen and answered.
  UINT type = (buttons == Buttons::YesNo ? MB_YESNO : MB_OK) | MB_SETFOREGROUND | MB_TOPMOST;
  int result = ::MessageBoxW(nullptr, WideFromAnsi(text).c_str(), WideFromAnsi(title).c_str(), type);
  if (buttons == Buttons::Ok) return Answer::Ok;
  // A box that could not be shown is never taken as consent.
  return result == IDYES ? Answer::Yes : Answer::No;
}

bool WinHost::Run(const std::string& commandLine, WindowState state, bool wait) {
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = static_cast<WORD>(state == WindowState::Normal ? SW_SHOWNORMAL : SW_SHOWMINNOACTIVE);
  PROCESS_INFORMATION info{};
  // CreateProcess may write into the command line, so it gets its own copy.
  std::string line = commandLine;
  if (!::CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info))
    return false;
  UniqueKernelHandle process(info.hProcess);
  UniqueKernelHandle thread(info.hThread);
  if (wait) {
    ::WaitForSingleObject(process.Get(), INFINITE);
  } else {
    // A program left running (the text editor) gets its window up, and
    // takes the foreground, before the next question appears: otherwise it
    // comes up over the question, or takes the keyboard from it.
    ::WaitForInputIdle(process.Get(), kInputIdleWait);
    for (DWORD waited = 0; waited < kForegroundWait; waited += kPoll) {
      DWORD owner = 0;
      ::GetWindowThreadProcessId(::GetForegroundWindow(), &owner);
      if (owner == info.dwProcessId || ::WaitForSingleObject(process.Get(), 0) == WAIT_OBJECT_0) break;
      ::Sleep(kPoll);
    }
  }
  return true;
}

std::optional<std::string> WinHost::GetEnv(const std::string& name) {
  ::SetLastError(ERROR_SUCCESS);
  DWORD size = ::GetEnvironmentVariableA(name.c_str(), nullptr, 0);
  if (size == 0) {
    if (::GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
    return std::string();
  }
  // The value may change between the two calls; retry until it fits.
  for (;;) {
    std::string value(size, '\0');
    DWORD got = ::GetEnvironmentVariableA(name.c_str(), value.data(), size);
    if (got == 0) {
      if (::GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
      return std::string();
    }
    if (got < size) {
      value.resize(got);
      return value;
    }
    size = got;
  }
}

bool WinHost::Exists(const std::string& name) {
  WIN32_FIND_DATAA data;
  UniqueFindHandle find(::FindFirstFileA(name.c_str(), &data));
  return static_cast<bool>(find);
}

std::vector<std::string> WinHost::Find(const std::string& pattern) {
  std::vector<std::string> names;
  WIN32_FIND_DATAA data;
  UniqueFindHandle find(::FindFirstFileA(pattern.c_str(), &data));
  if (!find) return names;
  constexpr DWORD kSkipped = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
  do {
    if ((data.dwFileAttributes & kSkipped) == 0) names.emplace_back(data.cFileName);
  } while (::FindNextFileA(find.Get(), &data));
  return names;
}

bool WinHost::Delete(const std::string& name) { return ::DeleteFileA(name.c_str()) != 0; }

std::unique_ptr<InputFile> WinHost::OpenRead(const std::string& name) {
  UniqueFileHandle file(::CreateFileA(name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (!file) return nullptr;
  return std::make_unique<WinInputFile>(std::move(file));
}

std::unique_ptr<OutputFile> WinHost::Create(const std::string& name) {
  UniqueFileHandle file(::CreateFileA(name.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return nullptr;
  return std::make_unique<WinOutputFile>(std::move(file));
}

}  // namespace vsk::reged::win
