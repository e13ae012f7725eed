// bench-keys.exe make N | remove: fills HKCU\Software\vsk-bench with N keys
// (groups of 1000, one string value each) for the search benchmarks, or
// removes the whole key again.

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr char kBenchKey[] = "Software\\vsk-bench";

class Key {
 public:
  Key() = default;
  ~Key() {
    if (h_) ::RegCloseKey(h_);
  }
  Key(const Key&) = delete;
  Key& operator=(const Key&) = delete;
  HKEY* put() { return &h_; }
  HKEY get() const { return h_; }

 private:
  HKEY h_ = nullptr;
};

int Make(long count) {
  Key top;
  if (::RegCreateKeyExA(HKEY_CURRENT_USER, kBenchKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, top.put(), nullptr)) {
    std::fprintf(stderr, "cannot create HKCU\\%s\n", kBenchKey);
    return 1;
  }
  const char data[] = "bench data";
  for (long g = 0; g * 1000 < count; ++g) {
    char group[32];
    std::snprintf(group, sizeof group, "Group%04ld", g);
    Key gk;
    if (::RegCreateKeyExA(top.get(), group, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, gk.put(), nullptr)) return 1;
    for (long i = 0; i < 1000 && g * 1000 + i < count; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "Key%06ld", g * 1000 + i);
      Key k;
      if (::RegCreateKeyExA(gk.get(), name, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, k.put(), nullptr)) return 1;
      ::RegSetValueExA(k.get(), "Value", 0, REG_SZ, reinterpret_cast<const BYTE*>(data), sizeof data);
    }
  }
  return 0;
}

int Remove() {
  const LSTATUS s = ::RegDeleteTreeA(HKEY_CURRENT_USER, kBenchKey);
  if (s != ERROR_SUCCESS && s != ERROR_FILE_NOT_FOUND) {
    std::fprintf(stderr, "cannot remove HKCU\\%s: %ld\n", kBenchKey, static_cast<long>(s));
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
