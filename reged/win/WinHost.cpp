#include "reged/win/WinHost.h"

#include <windows.h>

#include <algorithm>

#include "reged/win/SystemLetterCase.h"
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
  WinInputFile(UniqueFileHandle file, MessagePump& pump) : file_(std::move(file)), pump_(pump) {}

  std::size_t Read(void* buffer, std::size_t size) override {
    // A snapshot of hundreds of megabytes is read while the wait is shown.
    pump_.DuringLongWork();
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
  MessagePump& pump_;
};

// Buffers small writes: the commands write line by line, and one WriteFile
// per line makes a large result file slow.
class WinOutputFile final : public OutputFile {
 public:
  WinOutputFile(UniqueFileHandle file, MessagePump& pump) : file_(std::move(file)), pump_(pump) {
    buffer_.reserve(kBufferSize);
  }

  ~WinOutputFile() override {
    if (file_) Flush();
  }

  bool Write(const void* data, std::size_t size) override {
    if (!file_) return false;
    const char* bytes = static_cast<const char*>(data);
    if (buffer_.size() + size > kBufferSize) {
      // Once per buffer, not per line: the commands write line by line.
      // Never from the destructor's flush, which may run while unwinding.
      pump_.DuringLongWork();
      if (!Flush()) return false;
    }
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
  MessagePump& pump_;
  std::string buffer_;
  bool ok_ = true;
};

HKEY RootKey(std::wstring_view name) {
  static const struct {
    const wchar_t* name;
    HKEY key;
  } kRoots[] = {{L"HKEY_CLASSES_ROOT", HKEY_CLASSES_ROOT},
                {L"HKEY_CURRENT_USER", HKEY_CURRENT_USER},
                {L"HKEY_LOCAL_MACHINE", HKEY_LOCAL_MACHINE},
                {L"HKEY_USERS", HKEY_USERS},
                {L"HKEY_CURRENT_CONFIG", HKEY_CURRENT_CONFIG}};
  for (const auto& root : kRoots) {
    if (name.size() == static_cast<std::size_t>(::lstrlenW(root.name)) &&
        ::CompareStringOrdinal(name.data(), static_cast<int>(name.size()), root.name, -1, TRUE) == CSTR_EQUAL)
      return root.key;
  }
  return nullptr;
}

// Waits for a started program and for every process it starts in turn. On
// 64-bit Windows a 32-bit program that starts regedit.exe gets the one in
// SysWOW64, which may hand the work to the 64-bit registry editor and end at
// once: its own end says nothing about the export or import. The processes
// share a job, and a thread of this object learns from the job's completion
// port when the last of them has ended.
class JobWait {
 public:
  JobWait() {
    job_.Reset(::CreateJobObjectW(nullptr, nullptr));
    port_.Reset(::CreateIoCompletionPort(INVALID_HANDLE_VALUE, nullptr, 0, 1));
    allEnded_.Reset(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (!job_ || !port_ || !allEnded_) return;
    JOBOBJECT_ASSOCIATE_COMPLETION_PORT port{};
    port.CompletionKey = reinterpret_cast<PVOID>(kJobKey);
    port.CompletionPort = port_.Get();
    ready_ =
        ::SetInformationJobObject(job_.Get(), JobObjectAssociateCompletionPortInformation, &port, sizeof port) != 0;
  }

  ~JobWait() {
    if (!watcher_) return;
    ::PostQueuedCompletionStatus(port_.Get(), 0, kStopKey, nullptr);
    ::WaitForSingleObject(watcher_.Get(), INFINITE);
  }

  JobWait(const JobWait&) = delete;
  JobWait& operator=(const JobWait&) = delete;

  // Puts a process that has not run yet into the job; false when the system
  // refuses (older Windows refuses a job for a program that is in one
  // already), and then only that process can be waited for.
  bool Take(HANDLE process) {
    if (!ready_ || !::AssignProcessToJobObject(job_.Get(), process)) return false;
    watcher_.Reset(::CreateThread(nullptr, 0, Watch, this, 0, nullptr));
    return static_cast<bool>(watcher_);
  }

  // Signalled once no process of the job is left.
  HANDLE AllEnded() const { return allEnded_.Get(); }

 private:
  static constexpr ULONG_PTR kJobKey = 1;
  static constexpr ULONG_PTR kStopKey = 2;
  // The system does not promise to deliver every job message: the count of
  // the job's processes is looked at this often as well.
  static constexpr DWORD kRecountMs = 500;

  static DWORD WINAPI Watch(void* self) {
    static_cast<JobWait*>(self)->Watch();
    return 0;
  }

  void Watch() {
    for (;;) {
      DWORD message = 0;
      ULONG_PTR key = 0;
      OVERLAPPED* detail = nullptr;
      const BOOL got = ::GetQueuedCompletionStatus(port_.Get(), &message, &key, &detail, kRecountMs);
      if (got && key == kStopKey) return;
      if (!got && detail == nullptr && ::GetLastError() != WAIT_TIMEOUT) break;  // the port is gone
      if (got && key == kJobKey && message == JOB_OBJECT_MSG_ACTIVE_PROCESS_ZERO) break;
      JOBOBJECT_BASIC_ACCOUNTING_INFORMATION counts{};
      if (::QueryInformationJobObject(job_.Get(), JobObjectBasicAccountingInformation, &counts, sizeof counts,
                                      nullptr) &&
          counts.ActiveProcesses == 0)
        break;
    }
    ::SetEvent(allEnded_.Get());
  }

  UniqueKernelHandle job_;
  UniqueKernelHandle port_;
  UniqueKernelHandle allEnded_;
  bool ready_ = false;
  UniqueKernelHandle watcher_;
};

KeyRead ReadFailure(LONG result) { return result == ERROR_FILE_NOT_FOUND ? KeyRead::Missing : KeyRead::Unreadable; }

std::uint64_t Ticks(const FILETIME& time) {
  return (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

// A key line's path split into its root and the path below it. No key has
// an empty name, so a path with an empty part ("A\\B", a backslash at
// either end) names none, although the registry opens some of them as if
// the empty part were not there.
bool SplitKeyPath(const std::wstring& path, HKEY& root, std::wstring& below) {
  const std::size_t slash = path.find(L'\\');
  root = RootKey(std::wstring_view(path).substr(0, slash));
  if (root == nullptr) return false;
  below = slash == std::wstring::npos ? std::wstring() : path.substr(slash + 1);
  if (slash != std::wstring::npos && below.empty()) return false;
  if (!below.empty() && (below.front() == L'\\' || below.back() == L'\\' || below.find(L"\\\\") != std::wstring::npos))
    return false;
  return true;
}

}  // namespace

WinHost::~WinHost() { EndWait(); }

void WinHost::SetMainWindow(HWND dialog) {
  mainWindow_ = dialog;
  pump_.SetDialog(dialog);
}

Answer WinHost::Message(const std::string& text, const std::string& title, Buttons buttons) {
  // No owner window: the box stands on its own. It comes up in front of
  // every other window, the text editor just started among them, so that
  // the question is seen and answered.
  UINT type = (buttons == Buttons::YesNo ? MB_YESNO : MB_OK) | MB_SETFOREGROUND | MB_TOPMOST;
  int result = ::MessageBoxW(nullptr, WideFromUtf8(text).c_str(), WideFromUtf8(title).c_str(), type);
  if (buttons == Buttons::Ok) return Answer::Ok;
  // A box that could not be shown is never taken as consent.
  return result == IDYES ? Answer::Yes : Answer::No;
}

bool WinHost::Run(const std::string& commandLine, WindowState state, bool wait) {
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = static_cast<WORD>(state == WindowState::Normal ? SW_SHOWNORMAL : SW_SHOWMINNOACTIVE);
  PROCESS_INFORMATION info{};
  // CreateProcessW may write into the command line, so it gets its own copy.
  std::wstring line = WideFromUtf8(commandLine);
  // Waited for, it starts suspended: in the job before it can start anything.
  if (!::CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, wait ? CREATE_SUSPENDED : 0, nullptr, nullptr,
                        &startup, &info))
    return false;
  UniqueKernelHandle process(info.hProcess);
  UniqueKernelHandle thread(info.hThread);
  if (wait) {
    JobWait job;
    const bool all = job.Take(process.Get());
    ::ResumeThread(thread.Get());
    // The registry editor may take a minute on a large registry: the
    // dialog and the wait window go on painting meanwhile.
    pump_.WaitFor(all ? job.AllEnded() : process.Get());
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
  const std::wstring wideName = WideFromUtf8(name);
  ::SetLastError(ERROR_SUCCESS);
  DWORD size = ::GetEnvironmentVariableW(wideName.c_str(), nullptr, 0);
  if (size == 0) {
    if (::GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
    return std::string();
  }
  // The value may change between the two calls; retry until it fits.
  for (;;) {
    std::wstring value(size, L'\0');
    DWORD got = ::GetEnvironmentVariableW(wideName.c_str(), value.data(), size);
    if (got == 0) {
      if (::GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
      return std::string();
    }
    if (got < size) {
      value.resize(got);
      return Utf8FromWide(value);
    }
    size = got;
  }
}

bool WinHost::Exists(const std::string& name) {
  WIN32_FIND_DATAW data;
  UniqueFindHandle find(::FindFirstFileW(WideFromUtf8(name).c_str(), &data));
  return static_cast<bool>(find);
}

std::vector<std::string> WinHost::Find(const std::string& pattern) {
  std::vector<std::string> names;
  WIN32_FIND_DATAW data;
  UniqueFindHandle find(::FindFirstFileW(WideFromUtf8(pattern).c_str(), &data));
  if (!find) return names;
  constexpr DWORD kSkipped = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
  do {
    if ((data.dwFileAttributes & kSkipped) == 0) names.push_back(Utf8FromWide(data.cFileName));
  } while (::FindNextFileW(find.Get(), &data));
  return names;
}

bool WinHost::Delete(const std::string& name) { return ::DeleteFileW(WideFromUtf8(name).c_str()) != 0; }

bool WinHost::Rename(const std::string& from, const std::string& to) {
  return ::MoveFileExW(WideFromUtf8(from).c_str(), WideFromUtf8(to).c_str(), 0) != 0;
}

std::unique_ptr<InputFile> WinHost::OpenRead(const std::string& name) {
  UniqueFileHandle file(::CreateFileW(WideFromUtf8(name).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (!file) return nullptr;
  return std::make_unique<WinInputFile>(std::move(file), pump_);
}

std::unique_ptr<OutputFile> WinHost::Create(const std::string& name) {
  UniqueFileHandle file(::CreateFileW(WideFromUtf8(name).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return nullptr;
  return std::make_unique<WinOutputFile>(std::move(file), pump_);
}

// The clock the registry stamps its keys with. Not the precise clock: on
// Windows the key stamps come from the coarse one, and a precise "now" could
// be later than the stamp of a key written after it.
WinHost::WinHost() { UseSystemLetterCase(); }

std::uint64_t WinHost::Now() {
  FILETIME now;
  ::GetSystemTimeAsFileTime(&now);
  return Ticks(now);
}

KeyRead WinHost::ReadKey(const std::string& path, KeyState& state, std::vector<RegistryValue>* values) {
  if (values) values->clear();
  HKEY root = nullptr;
  std::wstring below;
  if (!SplitKeyPath(WideFromUtf8(path), root, below)) return KeyRead::Missing;
  // The registry editor of a 64-bit Windows exports the 64-bit view. Only
  // ever opened: a create would make the key that is asked about.
  HKEY opened = nullptr;
  LONG result =
      ::RegOpenKeyExW(root, below.c_str(), 0, KEY_QUERY_VALUE | KEY_ENUMERATE_SUB_KEYS | KEY_WOW64_64KEY, &opened);
  if (result != ERROR_SUCCESS) return ReadFailure(result);
  UniqueRegistryKey key(opened);
  DWORD subKeys = 0, valueCount = 0, maxName = 0, maxData = 0;
  FILETIME written{};
  result = ::RegQueryInfoKeyW(key.Get(), nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr, &valueCount, &maxName,
                              &maxData, nullptr, &written);
  if (result != ERROR_SUCCESS) return ReadFailure(result);
  state.lastWrite = Ticks(written);
  state.subKeys = subKeys;
  state.values = valueCount;
  if (!values) return KeyRead::Read;
  // The longest name in characters without its terminator; data in bytes.
  std::wstring name(static_cast<std::size_t>(maxName) + 1, L'\0');
  std::string data(std::max<DWORD>(maxData, 1), '\0');
  // By the count the key gave: some keys never answer "no more items".
  for (DWORD i = 0; i < valueCount; ++i) {
    DWORD nameSize = 0, dataSize = 0, type = 0;
    // A value that grows between the question and the read asks for more
    // room; one that keeps growing is given up on.
    for (int attempt = 0;; ++attempt) {
      nameSize = static_cast<DWORD>(name.size());
      dataSize = static_cast<DWORD>(data.size());
      result = ::RegEnumValueW(key.Get(), i, name.data(), &nameSize, nullptr, &type,
                               reinterpret_cast<BYTE*>(data.data()), &dataSize);
      if (result != ERROR_MORE_DATA || attempt == 8) break;
      name.resize(name.size() * 2);
      data.resize(std::max<std::size_t>(data.size() * 2, dataSize));
    }
    // Values deleted meanwhile: the caller sees fewer than counted.
    if (result == ERROR_NO_MORE_ITEMS) break;
    if (result != ERROR_SUCCESS) {
      values->clear();
      return ReadFailure(result);
    }
    RegistryValue value;
    const std::wstring_view wideName(name.data(), nameSize);
    value.name = Utf8FromWide(wideName);
    // A lone surrogate has no UTF-8 spelling (it becomes U+FFFD): only a
    // name that comes back unchanged is the value's.
    value.nameExact = WideFromUtf8(value.name) == wideName;
    value.type = type;
    value.data.assign(data.data(), dataSize);
    values->push_back(std::move(value));
  }
  return KeyRead::Read;
}

void WinHost::BeginWait(const std::string& what) {
  // Calls do not nest; a second one takes the place of the first.
  wait_.reset();
  // Wine puts a dialog on the X display only once its queued messages are
  // handled; shown just after it, the wait window would end up behind it.
  pump_.PumpQueued();
  wait_ = std::make_unique<WaitWindow>(mainWindow_, WideFromUtf8(what));
  pump_.BeginLongWork();
}

void WinHost::EndWait() {
  pump_.EndLongWork();
  wait_.reset();
}

}  // namespace vsk::reged::win
