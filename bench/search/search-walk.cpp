// search-walk.exe FLAGS TEXT [ROOT...]: runs the search engine headless over
// the roots given (long names; the five of "Alle" by default) and prints
// keys, values, rows and milliseconds on one line.

#include <cstdio>
#include <cstdlib>

#include "bench/search/common.h"
#include "browser/registry/unitEXRegistry.h"

int main(int argc, char** argv) {
  using namespace vsk;
  if (argc < 3) {
    std::fprintf(stderr, "usage: search-walk FLAGS TEXT [ROOT...]\n");
    return 2;
  }
  const int flags = std::atoi(argv[1]);
  const std::string text = argv[2];
  std::vector<reg::Key> roots;
  if (!bench::RootsFromArgs(argc, argv, 3, roots)) {
    std::fprintf(stderr, "unknown root name\n");
    return 2;
  }
  reg::TExRegistry ex;
  std::uint64_t rows = 0;
  ex.SetResultSink([&rows](reg::TResultRow&&) { ++rows; });
  const double start = bench::NowMs();
  try {
    for (reg::Key root : roots) {
      ex.SetSearchRoot(root);
      ex.Search(text, static_cast<std::uint8_t>(flags & 0xFF), false);
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  const double ms = bench::NowMs() - start;
  std::printf("keys=%llu values=%llu rows=%llu ms=%.0f\n", static_cast<unsigned long long>(ex.KeysWalked),
              static_cast<unsigned long long>(ex.ValuesWalked), static_cast<unsigned long long>(rows), ms);
  return 0;
}
