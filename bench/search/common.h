#pragma once
// Shared bits of the search benchmarks: root names and a clock.

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "browser/registry/RegistryApi.h"
#include "browser/registry/ajRegistry.h"

namespace vsk::bench {

// The roots of an "Alle" search, in its order.
inline const std::vector<reg::Key> kAllRoots = {reg::kClassesRoot, reg::kCurrentUser, reg::kCurrentConfig,
                                                reg::kLocalMachine, reg::kUsers};

inline bool RootFromLongName(const char* name, reg::Key& key) {
  for (const reg::TRootRec& r : reg::LongRootKeyTable) {
    if (std::strcmp(r.Name, name) == 0) {
      key = r.RootKey;
      return true;
    }
  }
  return false;
}

// Roots from argv[first..]; the five of "Alle" when none are given.
inline bool RootsFromArgs(int argc, char** argv, int first, std::vector<reg::Key>& roots) {
  roots.clear();
  for (int i = first; i < argc; ++i) {
    reg::Key key = 0;
    if (!RootFromLongName(argv[i], key)) return false;
    roots.push_back(key);
  }
  if (roots.empty()) roots = kAllRoots;
  return true;
}

inline double NowMs() {
  using namespace std::chrono;
  return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace vsk::bench
