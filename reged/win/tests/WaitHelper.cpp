// Stands in for the registry editor in the wait tests: a process that runs
// until the test lets it go by setting the named event whose name is its
// command line. An event it cannot open ends it at once.

#include <windows.h>

#include "reged/win/WinHandles.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR name, int) {
  vsk::reged::win::UniqueKernelHandle event(::OpenEventW(SYNCHRONIZE, FALSE, name));
  if (!event) return 2;
  ::WaitForSingleObject(event.Get(), INFINITE);
  return 0;
}
