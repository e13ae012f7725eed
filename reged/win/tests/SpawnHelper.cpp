// Stands in for the 32-bit registry editor of a 64-bit Windows, which starts
// the 64-bit one and ends at once. Started as "NAME", it starts itself again
// as "NAME HANDLE", HANDLE being its own process, and ends. The second one
// outlives it: once the first has ended it sets the event NAME-gone, then
// waits for NAME-go, sets NAME-done and ends.

#include <windows.h>

#include <string>

#include "reged/win/WinHandles.h"
#include "reged/win/tests/TestSupport.h"

namespace {

using vsk::reged::win::UniqueKernelHandle;

// Long enough for any test, short enough that a failed one leaves nothing
// running for long.
constexpr DWORD kPatienceMs = 60000;

UniqueKernelHandle OpenNamedEvent(const std::wstring& name) {
  return UniqueKernelHandle(::OpenEventW(EVENT_MODIFY_STATE | SYNCHRONIZE, FALSE, name.c_str()));
}

int StartSecond(const std::wstring& name) {
  HANDLE self = nullptr;
  if (!::DuplicateHandle(::GetCurrentProcess(), ::GetCurrentProcess(), ::GetCurrentProcess(), &self, SYNCHRONIZE, TRUE,
                         0))
    return 2;
  UniqueKernelHandle owner(self);
  std::wstring line =
      L"\"" + vsk::reged::win::test::ThisProgram() + L"\" " + name + L" " +
      std::to_wstring(reinterpret_cast<ULONG_PTR>(self));
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  if (!::CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &info)) return 3;
  UniqueKernelHandle second(info.hProcess);
  UniqueKernelHandle thread(info.hThread);
  return 0;
}

int OutliveFirst(const std::wstring& name, HANDLE first) {
  UniqueKernelHandle owner(first);
  UniqueKernelHandle gone = OpenNamedEvent(name + L"-gone");
  UniqueKernelHandle go = OpenNamedEvent(name + L"-go");
  UniqueKernelHandle done = OpenNamedEvent(name + L"-done");
  if (!gone || !go || !done) return 2;
  if (::WaitForSingleObject(first, kPatienceMs) != WAIT_OBJECT_0) return 3;
  ::SetEvent(gone.Get());
  if (::WaitForSingleObject(go.Get(), kPatienceMs) != WAIT_OBJECT_0) return 4;
  ::SetEvent(done.Get());
  return 0;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR commandLine, int) {
  const std::wstring line = commandLine;
  const std::size_t blank = line.find(L' ');
  if (blank == std::wstring::npos) return StartSecond(line);
  const auto handle = static_cast<ULONG_PTR>(std::stoull(line.substr(blank + 1)));
  return OutliveFirst(line.substr(0, blank), reinterpret_cast<HANDLE>(handle));
}
