// bench-keys.exe make N | remove: fills HKCU\Software\vsk-bench with N keys
// (groups of 1000, one string value each) for the search benchmarks, or
// removes the whole key again.

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>

namespace {

// Fills a key under HKCU with groups of small keys, or deletes it with everything below. Make
// nests three levels of Key objects, so each handle is closed as its loop pass ends, also on an
// early return.
constexpr wchar_t kBenchKey[] = L"Software\\vsk-bench";

class Key {
 public:
  Key() = default;
  ~Key() {
    if (h_) ::RegCloseKey(h_);
  }
  Key(const Key&) = delete;
  Key& operator=(const Key&) = delete;
  // Overwrites the handle without closing an old one, so call it once, on an empty Key.
  HKEY* put() { return &h_; }
  HKEY get() const { return h_; }

 private:
  HKEY h_ = nullptr;
};

int Make(long count) {
  Key top;
  // ERROR_SUCCESS is 0, so a nonzero result means failure.
  if (::RegCreateKeyExW(HKEY_CURRENT_USER, kBenchKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, top.put(), nullptr)) {
    std::fprintf(stderr, "cannot create HKCU\\%ls\n", kBenchKey);
    return 1;
  }
  const wchar_t data[] = L"bench data";
  for (long g = 0; g * 1000 < count; ++g) {
    wchar_t group[32];
    std::swprintf(group, 32, L"Group%04ld", g);
    Key gk;
    if (::RegCreateKeyExW(top.get(), group, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, gk.put(), nullptr)) return 1;
    // With a count of 2500, group 2 stops after Key002499.
    for (long i = 0; i < 1000 && g * 1000 + i < count; ++i) {
      wchar_t name[32];
      std::swprintf(name, 32, L"Key%06ld", g * 1000 + i);
      Key k;
      if (::RegCreateKeyExW(gk.get(), name, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, k.put(), nullptr)) return 1;
      ::RegSetValueExW(k.get(), L"Value", 0, REG_SZ, reinterpret_cast<const BYTE*>(data), sizeof data);
    }
  }
  return 0;
}

int Remove() {
  const LSTATUS s = ::RegDeleteTreeW(HKEY_CURRENT_USER, kBenchKey);
  // A missing key is no error, so remove can run before any make.
  if (s != ERROR_SUCCESS && s != ERROR_FILE_NOT_FOUND) {
    std::fprintf(stderr, "cannot remove HKCU\\%ls: %ld\n", kBenchKey, static_cast<long>(s));
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 3 && std::strcmp(argv[1], "make") == 0) return Make(std::atol(argv[2]));
  if (argc >= 2 && std::strcmp(argv[1], "remove") == 0) return Remove();
  std::fprintf(stderr, "usage: bench-keys make N | remove\n");
  return 2;
}
