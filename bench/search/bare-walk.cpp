// bare-walk.exe [ROOT...]: the least walk of the same roots, for reference:
// advapi32's wide functions called directly, each key opened through its
// parent's handle, counts from the key information, every name and datum
// read once, nothing converted or compared.

#include <windows.h>

#include <cstdio>
#include <vector>

#include "bench/search/common.h"

namespace {

using namespace vsk;

struct Counts {
  std::uint64_t keys = 0;
  std::uint64_t values = 0;
};

// Value names run up to 16,383 characters; one buffer serves the walk.
wchar_t g_valueName[16384];

void Walk(HKEY parent, const wchar_t* name, std::vector<BYTE>& data, Counts& counts) {
  HKEY key = nullptr;
  if (::RegCreateKeyExW(parent, name, 0, nullptr, REG_OPTION_BACKUP_RESTORE, KEY_ALL_ACCESS, nullptr, &key, nullptr) !=
      ERROR_SUCCESS)
    return;
  ++counts.keys;
  wchar_t className[258];
  DWORD classLen = 257, subKeys = 0, values = 0, maxData = 0;
  if (::RegQueryInfoKeyW(key, className, &classLen, nullptr, &subKeys, nullptr, nullptr, &values, nullptr, &maxData,
                         nullptr, nullptr) == ERROR_SUCCESS) {
    if (maxData > data.size()) data.resize(maxData);
    for (DWORD i = 0; i < values; ++i) {
      DWORD nameLen = 16384, dataLen = maxData, type = 0;
      if (::RegEnumValueW(key, i, g_valueName, &nameLen, nullptr, &type, data.data(), &dataLen) == ERROR_SUCCESS)
        ++counts.values;
    }
    wchar_t child[258];
    for (DWORD i = 0; i < subKeys; ++i)
      if (::RegEnumKeyW(key, i, child, 257) == ERROR_SUCCESS) Walk(key, child, data, counts);
  }
  // An empty name gives the predefined root itself, which is never closed.
  if (key != parent) ::RegCloseKey(key);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<reg::Key> roots;
  if (!bench::RootsFromArgs(argc, argv, 1, roots)) {
    std::fprintf(stderr, "unknown root name\n");
    return 2;
  }
  std::vector<BYTE> data(65536);
  Counts counts;
  const double start = bench::NowMs();
  for (reg::Key root : roots) Walk(reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(root)), L"", data, counts);
  const double ms = bench::NowMs() - start;
  std::printf("keys=%llu values=%llu ms=%.0f\n", static_cast<unsigned long long>(counts.keys),
              static_cast<unsigned long long>(counts.values), ms);
  return 0;
}
