// reged-values: Replace over a key that holds many values whose names all
// change, at two sizes: the time per renamed value must not grow with the
// number of values in the key. Prints both figures and their ratio.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "reged/Scans.h"
#include "reged/Snapshot.h"

namespace {

using namespace vsk::reged;

class MemoryInput final : public InputFile {
 public:
  explicit MemoryInput(const std::string& data) : data_(data) {}
  std::size_t Read(void* buffer, std::size_t size) override {
    const std::size_t n = std::min(size, data_.size() - pos_);
    std::memcpy(buffer, data_.data() + pos_, n);
    pos_ += n;
    return n;
  }
  bool Seek(std::uint64_t offset) override {
    pos_ = std::min<std::size_t>(offset, data_.size());
    return true;
  }
  std::uint64_t Size() override { return data_.size(); }

 private:
  const std::string& data_;
  std::size_t pos_ = 0;
};

class CountingOutput final : public OutputFile {
 public:
  bool Write(const void*, std::size_t size) override {
    bytes += size;
    return true;
  }
  bool Close() override { return true; }
  std::size_t bytes = 0;
};

// Seconds per renamed value, best of a few rounds.
double PerValue(unsigned values) {
  std::string snapshot = "REGEDIT4\r\n\r\n[HKEY_USERS\\S\\Key]\r\n";
  for (unsigned i = 0; i < values; ++i)
    snapshot += "\"Zqv" + std::to_string(i) + "\"=\"C:\\\\Data\\\\file" + std::to_string(i) + ".dat\"\r\n";
  snapshot += "\r\n";
  const int rounds = values <= 10000 ? 60 : 8;
  double best = 1e9;
  for (int r = 0; r < rounds; ++r) {
    MemoryInput in(snapshot);
    RegWriter out(std::make_unique<CountingOutput>());
    RegWriter undo(std::make_unique<CountingOutput>());
    const auto start = std::chrono::steady_clock::now();
    const ReplaceResult result = ScanReplace(in, "ZQV", "Zqw", SnapshotNotes(), out, undo);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (result.counts.values != 1) std::fprintf(stderr, "unexpected counts\n");
    best = std::min(best, seconds);
  }
  return best / values;
}

}  // namespace

int main() {
  const double small = PerValue(5000);
  const double large = PerValue(100000);
  std::printf("5000 values: %.0f ns per renamed value\n", small * 1e9);
  std::printf("100000 values: %.0f ns per renamed value\n", large * 1e9);
  std::printf("ratio %.2f\n", large / small);
  return 0;
}
