// reged-check.exe make N | make-many N | remove | measure
//
// make:      N keys HKCU\Software\vsk-bench\Check\ZqChk00000... with two
//            values each, which a Clean of "zqchk" deletes one by one
// make-many: N more keys elsewhere below HKCU\Software\vsk-bench, one
//            value each, for a big registry
// remove:    HKCU\Software\vsk-bench with everything below it
// measure:   in a folder of its own, times the registry editor's export
//            alone, making the snapshot (export and conversion), and the
//            check of a Clean of "zqchk" against the registry; prints
//            export_ms= snapshot_ms= scan_ms= check_ms= keys=
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "reged/Editor.h"
#include "reged/RegistryCheck.h"
#include "reged/Scans.h"
#include "reged/Snapshot.h"
#include "reged/win/WinHandles.h"
#include "reged/win/WinHost.h"

namespace {

using namespace vsk::reged;
using Clock = std::chrono::steady_clock;

// Fills, times and removes a test tree of registry keys, one command per run. Make and MakeMany
// write to separate sub keys of kBenchKey, and Remove deletes that key with both. Measure creates
// no keys itself, so a make run has to come first if its Clean is to find the ZqChk keys. It works
// as a chain of files: the snapshot feeds the scan, and the clean and undo files from the scan
// feed the check against the registry.
constexpr wchar_t kBenchKey[] = L"Software\\vsk-bench";

using Key = win::UniqueRegistryKey;

// An existing key is opened rather than refused, so make can be run again over its own keys. The
// handle passes to key only on success; on failure key keeps what it held.
bool Create(HKEY parent, const std::wstring& name, Key& key) {
  HKEY made = nullptr;
  if (::RegCreateKeyExW(parent, name.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &made, nullptr) !=
      ERROR_SUCCESS)
    return false;
  key.Reset(made);
  return true;
}

int Make(long count) {
  Key top;
  if (!Create(HKEY_CURRENT_USER, std::wstring(kBenchKey) + L"\\Check", top)) return 1;
  for (long i = 0; i < count; ++i) {
    wchar_t name[32];
    // The width of five is a minimum: 7 gives ZqChk00007, and 100000 gives six digits, so names
    // stay distinct.
    std::swprintf(name, 32, L"ZqChk%05ld", i);
    Key k;
    if (!Create(top.Get(), name, k)) return 1;
    // The size passed below counts the closing null: "check data 7" has 12 characters and is
    // stored as 26 bytes.
    const std::wstring text = L"check data " + std::to_wstring(i);
    ::RegSetValueExW(k.Get(), L"Text", 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                     static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
    const DWORD number = static_cast<DWORD>(i);
    ::RegSetValueExW(k.Get(), L"Number", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), sizeof number);
  }
  return 0;
}

int MakeMany(long count) {
  Key top;
  if (!Create(HKEY_CURRENT_USER, std::wstring(kBenchKey) + L"\\Many", top)) return 1;
  const wchar_t data[] = L"bench data";
  // A count of 2500 gives groups 0 to 2, the last stopping at 500 keys; a count of 0 makes no
  // group.
  for (long g = 0; g * 1000 < count; ++g) {
    Key group;
    if (!Create(top.Get(), L"Group" + std::to_wstring(g), group)) return 1;
    for (long i = 0; i < 1000 && g * 1000 + i < count; ++i) {
      Key k;
      if (!Create(group.Get(), L"Key" + std::to_wstring(g * 1000 + i), k)) return 1;
      ::RegSetValueExW(k.Get(), L"Value", 0, REG_SZ, reinterpret_cast<const BYTE*>(data), sizeof data);
    }
  }
  return 0;
}

int Remove() {
  const LSTATUS s = ::RegDeleteTreeW(HKEY_CURRENT_USER, kBenchKey);
  // A key that is already gone counts as removed, so remove can be repeated.
  return s == ERROR_SUCCESS || s == ERROR_FILE_NOT_FOUND ? 0 : 1;
}

long long Ms(Clock::time_point from) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - from).count();
}

int Measure() {
  // The first call returns the length with the closing null, the second without it, so the resize
  // drops the null. The path ends in a backslash, so the folder name can follow directly.
  std::wstring temp(::GetTempPathW(0, nullptr), L'\0');
  temp.resize(::GetTempPathW(static_cast<DWORD>(temp.size()), temp.data()));
  const std::wstring dir = temp + L"vsk-reged-check";
  ::CreateDirectoryW(dir.c_str(), nullptr);
  // The file names below are relative, so this must succeed before anything is deleted or written.
  if (!::SetCurrentDirectoryW(dir.c_str())) return 1;
  // Clears what an earlier run may have left when it returned before its own cleanup.
  for (const wchar_t* name : {L"!ALL.REG", L"!ALL.REG.notes", L"plain.reg", L"ZQCHK.Clean.REG", L"ZQCHK.Backup.REG"})
    ::DeleteFileW(name);

  win::WinHost host;
  auto start = Clock::now();
  host.Run("regedit.exe /e plain.reg", WindowState::Normal, true);
  const long long exportMs = Ms(start);
  ::DeleteFileW(L"plain.reg");

  Editor editor(host, {});
  // Taken before the snapshot is made, so the time given to the check is not later than the start
  // of the export.
  const std::uint64_t snapshotTime = host.Now();
  start = Clock::now();
  if (!editor.EnsureSnapshot()) return 1;
  const long long snapshotMs = Ms(start);

  start = Clock::now();
  WrittenFiles files;
  {
    std::unique_ptr<InputFile> snapshot = host.OpenRead(kSnapshotOpenName);
    if (!snapshot) return 1;
    files = WriteCleanFiles(host, *snapshot, "ZQCHK", KnownFacts(), "ZQCHK.Clean.REG", "ZQCHK.Backup.REG");
  }
  const long long scanMs = Ms(start);
  if (!files.written) return 1;

  // Both files are opened before the clock starts, which keeps the opening out of check_ms.
  std::unique_ptr<InputFile> clean = host.OpenRead("ZQCHK.Clean.REG");
  std::unique_ptr<InputFile> undo = host.OpenRead("ZQCHK.Backup.REG");
  if (!clean || !undo) return 1;
  start = Clock::now();
  const CheckResult check = CheckAgainstRegistry(host, *clean, *undo, snapshotTime);
  const long long checkMs = Ms(start);
  // The readers are closed first, because Windows can refuse to delete a file that is still open.
  clean.reset();
  undo.reset();
  for (const wchar_t* name : {L"!ALL.REG", L"!ALL.REG.notes", L"ZQCHK.Clean.REG", L"ZQCHK.Backup.REG"})
    ::DeleteFileW(name);
  std::printf("export_ms=%lld snapshot_ms=%lld scan_ms=%lld check_ms=%lld keys=%lu current=%d\n", exportMs,
              snapshotMs, scanMs, checkMs, files.counts.keys, check.current ? 1 : 0);
  // The figures are printed either way; the exit code tells whether the check found the snapshot
  // current.
  return check.current ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string what = argc > 1 ? argv[1] : "";
  if (what == "make" && argc == 3) return Make(std::atol(argv[2]));
  if (what == "make-many" && argc == 3) return MakeMany(std::atol(argv[2]));
  if (what == "remove") return Remove();
  if (what == "measure") return Measure();
  std::fprintf(stderr, "usage: reged-check make N | make-many N | remove | measure\n");
  return 2;
}
