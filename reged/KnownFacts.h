#pragma once
// What a scan knows beyond the lines of the snapshot: the sections the
// snapshot does not hold faithfully, and the exact bytes of values whose
// text is not what the registry holds, as the registry told them.

#include <map>
#include <string>
#include <string_view>

#include "reged/RegFormat.h"
#include "reged/SnapshotNotes.h"

namespace vsk::reged {

// Values whose text in the snapshot does not give the bytes the registry
// holds (a string with a NUL inside, a double word of two bytes): the
// registry's own bytes, by key and value name as the registry compares them.
class ExactValues {
 public:
  void Add(std::string_view keyPath, std::string_view valueName, ValueBytes bytes);
  // Nothing when the snapshot's text is exact (or the key was not asked about).
  const ValueBytes* Find(std::string_view keyPath, std::string_view valueName) const;
  bool HasKey(std::string_view keyPath) const;
  bool Empty() const { return keys_.empty(); }
  std::size_t Size() const;
  // Calls f(keyPath, valueName, bytes) for each, names folded.
  template <typename F>
  void ForEach(F&& f) const {
    for (const auto& [key, values] : keys_)
      for (const auto& [name, bytes] : values) f(std::string_view(key), std::string_view(name), bytes);
  }

 private:
  std::map<std::string, std::map<std::string, ValueBytes, std::less<>>, std::less<>> keys_;  // folded names
};

// What a scan knows beyond the snapshot's lines.
struct KnownFacts {
  KnownFacts() = default;
  KnownFacts(SnapshotNotes n) : notes(std::move(n)) {}  // NOLINT: a scan that knows only the notes
  SnapshotNotes notes;
  ExactValues exact;
};

}  // namespace vsk::reged
