// Expands a key with many sub keys and fills the value list of a key with
// many values in the real main window, and times beside them the bare
// registry calls of the same work, advapi32's wide functions as the window
// calls them underneath: per sub key one open with backup semantics, one
// key information query and the close; per value the two reads by name
// (4 bytes, then the size asked for). The window reads each
// value with its name in one call, so its list may take less than these.
// The keys are made under HKCU\Software\vsk-bench\<pid> and removed
// afterwards.

#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

#include "browser/winbase/UiServices.h"
#include "browser/window/ajRegistryBrowser.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRepeats = 5;  // the best of five: other work on the machine only adds

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

// Answers every box with OK; the benchmark never waits for a person.
class SilentUi final : public vsk::win::UiServices {
 public:
  int MessageBox(HWND, const std::wstring&, const std::wstring&, UINT) override { return IDOK; }
  void ShellOpen(HWND, const std::wstring&) override {}
};

std::string Base() { return "Software\\vsk-bench\\browser-window-" + std::to_string(::GetCurrentProcessId()); }

std::wstring Wide(const std::string& ascii) { return std::wstring(ascii.begin(), ascii.end()); }

HKEY Create(const std::string& sub) {
  HKEY k = nullptr;
  ::RegCreateKeyExW(HKEY_CURRENT_USER, Wide(sub).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr);
  return k;
}

std::string KeysPath(int n) { return Base() + "\\keys" + std::to_string(n); }
std::string ValuesPath(int n) { return Base() + "\\values" + std::to_string(n); }

void MakeKeys(int n) {
  HKEY parent = Create(KeysPath(n));
  wchar_t name[32];
  for (int i = 0; i < n; ++i) {
    std::swprintf(name, 32, L"key%06d", i);
    HKEY k = nullptr;
    ::RegCreateKeyExW(parent, name, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr);
    // Every tenth key has a sub key of its own, so markers are mixed.
    if (i % 10 == 0) {
      HKEY inner = nullptr;
      ::RegCreateKeyExW(k, L"inner", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &inner, nullptr);
      ::RegCloseKey(inner);
    }
    ::RegCloseKey(k);
  }
  ::RegCloseKey(parent);
}

void MakeValues(int n) {
  HKEY k = Create(ValuesPath(n));
  wchar_t name[32];
  const wchar_t text[] = L"a value longer than four bytes";
  for (int i = 0; i < n; ++i) {
    std::swprintf(name, 32, L"value%06d", i);
    ::RegSetValueExW(k, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text), sizeof text);
  }
  ::RegCloseKey(k);
}

// The bare calls of one expansion: per child an open with backup
// semantics of its path below the root key (the child's marker is counted
// so), the sub key count and the close.
double BareExpand(int n) {
  const std::wstring parent = Wide(KeysPath(n));
  wchar_t name[160];
  auto start = Clock::now();
  long total = 0;
  for (int i = 0; i < n; ++i) {
    std::swprintf(name, 160, L"%ls\\key%06d", parent.c_str(), i);
    HKEY k = nullptr;
    if (::RegCreateKeyExW(HKEY_CURRENT_USER, name, 0, nullptr, REG_OPTION_BACKUP_RESTORE, KEY_ALL_ACCESS, nullptr, &k,
                          nullptr) == ERROR_SUCCESS) {
      DWORD subKeys = 0;
      ::RegQueryInfoKeyW(k, nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                         nullptr);
      total += subKeys;
      ::RegCloseKey(k);
    }
  }
  double t = Seconds(start);
  if (total != (n + 9) / 10) std::printf("unexpected sub key count %ld\n", total);
  return t;
}

// The bare calls of one list fill: two reads per value.
double BareValues(int n) {
  HKEY k = Create(ValuesPath(n));
  wchar_t name[32];
  std::vector<BYTE> buf;
  auto start = Clock::now();
  for (int i = 0; i < n; ++i) {
    std::swprintf(name, 32, L"value%06d", i);
    BYTE small[4];
    DWORD size = sizeof small, type = 0;
    if (::RegQueryValueExW(k, name, nullptr, &type, small, &size) == ERROR_MORE_DATA) {
      buf.resize(size);
      ::RegQueryValueExW(k, name, nullptr, &type, buf.data(), &size);
    }
  }
  double t = Seconds(start);
  ::RegCloseKey(k);
  return t;
}

// The enumeration the window needs to learn the names (one call per sub
// key or value), which the bare calls above leave out.
double BareEnumeration(const std::string& path, int n, bool keys) {
  HKEY k = Create(path);
  wchar_t name[257];
  auto start = Clock::now();
  for (int i = 0; i < n; ++i) {
    DWORD len = 257;
    if (keys) {
      ::RegEnumKeyExW(k, static_cast<DWORD>(i), name, &len, nullptr, nullptr, nullptr, nullptr);
    } else {
      ::RegEnumValueW(k, static_cast<DWORD>(i), name, &len, nullptr, nullptr, nullptr, nullptr);
    }
  }
  double t = Seconds(start);
  ::RegCloseKey(k);
  return t;
}

struct WindowTimes {
  double expand = 0;
  double fill = 0;
  int nodes = 0;
  int rows = 0;
};

WindowTimes InWindow(int keys, int values) {
  WindowTimes t;
  vsk::browser::TfrmRegBrowser form;
  form.Create();
  const std::string keysPath = "HKCU\\" + KeysPath(keys);
  form.GotoRegPath(keysPath);
  HWND tree = form.tvRegistry();
  HTREEITEM node = TreeView_GetSelection(tree);
  auto start = Clock::now();
  TreeView_Expand(tree, node, TVE_EXPAND);
  t.expand = Seconds(start);
  for (HTREEITEM c = TreeView_GetChild(tree, node); c; c = TreeView_GetNextSibling(tree, c)) ++t.nodes;

  const std::string valuesPath = "HKCU\\" + ValuesPath(values);
  form.GotoRegPath("HKCU\\" + Base());  // from another key, as a user would come
  start = Clock::now();
  form.GotoRegPath(valuesPath);
  t.fill = Seconds(start);
  t.rows = ListView_GetItemCount(form.lvRegistry());
  return t;
}

}  // namespace

int main() {
  INITCOMMONCONTROLSEX icc{sizeof icc, ICC_WIN95_CLASSES};
  ::InitCommonControlsEx(&icc);
  SilentUi ui;
  vsk::win::SetUi(&ui);

  const int sizes[][2] = {{10000, 5000}, {20000, 10000}};
  for (const auto& s : sizes) {
    MakeKeys(s[0]);
    MakeValues(s[1]);
  }

  struct Figures {
    double window = 1e9, bare = 1e9, enumeration = 1e9;
    int items = 0;
  };
  Figures expand[2], fill[2];
  for (int i = 0; i < 2; ++i) {
    const int keys = sizes[i][0], values = sizes[i][1];
    for (int r = 0; r < kRepeats; ++r) {
      expand[i].bare = std::min(expand[i].bare, BareExpand(keys));
      expand[i].enumeration = std::min(expand[i].enumeration, BareEnumeration(KeysPath(keys), keys, true));
      fill[i].bare = std::min(fill[i].bare, BareValues(values));
      fill[i].enumeration = std::min(fill[i].enumeration, BareEnumeration(ValuesPath(values), values, false));
      WindowTimes w = InWindow(keys, values);
      expand[i].window = std::min(expand[i].window, w.expand);
      fill[i].window = std::min(fill[i].window, w.fill);
      expand[i].items = w.nodes;
      fill[i].items = w.rows;
    }
    auto print = [](const char* what, int n, const char* unit, double goal, const Figures& f) {
      std::printf(
          "%s %5d %-9s window %.3f s | bare calls %.3f s, ratio %.2f (goal <= %.1f) | with the name "
          "enumeration %.3f s, ratio %.2f | %d shown\n",
          what, n, unit, f.window, f.bare, f.window / f.bare, goal, f.bare + f.enumeration,
          f.window / (f.bare + f.enumeration), f.items);
    };
    print("expand", keys, "sub keys:", 1.5, expand[i]);
    print("list  ", values, "values:", 1.3, fill[i]);
  }
  std::printf(
      "growth from half to full size (linear: 2.0): expand window %.2f, bare %.2f; list window %.2f, bare %.2f\n",
      expand[1].window / expand[0].window, expand[1].bare / expand[0].bare, fill[1].window / fill[0].window,
      fill[1].bare / fill[0].bare);

  ::RegDeleteTreeW(HKEY_CURRENT_USER, Wide(Base()).c_str());
  ::RegDeleteKeyW(HKEY_CURRENT_USER, L"Software\\vsk-bench");
  return 0;
}
