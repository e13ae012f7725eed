// bare-walk.exe [ROOT...]: the least walk of the same roots, for reference:
// each key opened through its parent's handle, counts from the key
// information, every name and datum read once, nothing compared.

#include <cstdio>
#include <vector>

#include "bench/search/common.h"
#include "browser/registry/KeyHandle.h"

namespace {

using namespace vsk;

struct Counts {
  std::uint64_t keys = 0;
  std::uint64_t values = 0;
};

void Walk(reg::RegistryApi& api, reg::Key parent, const char* name, std::vector<std::uint8_t>& data, Counts& counts) {
  reg::Key opened = 0;
  if (api.CreateKeyEx(parent, name, reg::kOptionBackupRestore, reg::kKeyAllAccess, &opened, nullptr) != 0) return;
  reg::KeyHandle key(api, opened);
  ++counts.keys;
  char className[258];
  std::uint32_t classLen = 257, subKeys = 0, values = 0, maxData = 0;
  if (api.QueryInfoKey(key.Get(), className, &classLen, &subKeys, nullptr, nullptr, &values, nullptr, &maxData,
                       nullptr, nullptr) != 0)
    return;
  if (maxData > data.size()) data.resize(maxData);
  char valueName[258];
  for (std::uint32_t i = 0; i < values; ++i) {
    std::uint32_t nameLen = 257, dataLen = maxData, type = 0;
    if (api.EnumValue(key.Get(), i, valueName, &nameLen, &type, data.data(), &dataLen) == 0) ++counts.values;
  }
  char child[258];
  for (std::uint32_t i = 0; i < subKeys; ++i) {
    if (api.EnumKey(key.Get(), i, child, 257) == 0) Walk(api, key.Get(), child, data, counts);
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<reg::Key> roots;
  if (!bench::RootsFromArgs(argc, argv, 1, roots)) {
    std::fprintf(stderr, "unknown root name\n");
    return 2;
  }
  reg::RegistryApi& api = reg::Api();
  std::vector<std::uint8_t> data(65536);
  Counts counts;
  const double start = bench::NowMs();
  for (reg::Key root : roots) Walk(api, root, "", data, counts);
  const double ms = bench::NowMs() - start;
  std::printf("keys=%llu values=%llu ms=%.0f\n", static_cast<unsigned long long>(counts.keys),
              static_cast<unsigned long long>(counts.values), ms);
  return 0;
}
