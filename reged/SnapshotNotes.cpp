#include "reged/SnapshotNotes.h"

#include <charconv>

#include "reged/LineReader.h"
#include "reged/RegFormat.h"
#include "reged/Text.h"

namespace vsk::reged {
namespace {
// The reading rules skip this many bytes from a stray 0x1A on, then the
// rest of the line they land in.
constexpr std::uint64_t kRecoverySkip = 100;
constexpr char kLost = 'L';
constexpr char kCut = 'Z';
}  // namespace

void SnapshotNotes::Add(Unfaithful why, std::string_view keyPath) {
  // Lost characters weigh more: the section is not even the key it names.
  auto [it, added] = paths_.emplace(RegistryFold(keyPath), why);
  if (!added && why == Unfaithful::LostCharacters) it->second = why;
}

std::optional<Unfaithful> SnapshotNotes::At(std::string_view keyPath) const {
  const auto it = paths_.find(RegistryFold(keyPath));
  if (it == paths_.end()) return std::nullopt;
  return it->second;
}

std::optional<Unfaithful> SnapshotNotes::AtOrBelow(std::string_view keyPath) const {
  const std::string root = RegistryFold(keyPath);
  if (const auto it = paths_.find(root); it != paths_.end()) return it->second;
  // The keys below root are the names that begin with root and a backslash:
  // they follow each other in sorted order.
  const auto it = paths_.lower_bound(root + '\\');
  if (it != paths_.end() && IsBelow(it->first, root)) return it->second;
  return std::nullopt;
}

std::string SnapshotNotes::Serialize(std::uint64_t snapshotSize) const {
  std::string out = std::to_string(snapshotSize) + "\r\n";
  for (const auto& [path, why] : paths_) {
    out += why == Unfaithful::LostCharacters ? kLost : kCut;
    out += ' ';
    out += path;
    out += "\r\n";
  }
  return out;
}

std::optional<SnapshotNotes> SnapshotNotes::Parse(InputFile& file, std::uint64_t snapshotSize) {
  LineReader reader(file, LineReader::Mode::Plain, 64 * 1024);
  if (!reader.Next()) return std::nullopt;
  const std::string_view size = reader.Raw();
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(size.data(), size.data() + size.size(), value);
  if (error != std::errc() || end != size.data() + size.size() || value != snapshotSize) return std::nullopt;
  SnapshotNotes notes;
  while (reader.Next()) {
    const std::string_view line = reader.Raw();
    if (line.size() < 3 || line[1] != ' ' || (line[0] != kLost && line[0] != kCut)) return std::nullopt;
    notes.paths_.emplace(std::string(line.substr(2)),
                         line[0] == kLost ? Unfaithful::LostCharacters : Unfaithful::EndOfFileByte);
  }
  return notes;
}

void NotesBuilder::Line(std::uint64_t offset, std::string_view line) {
  // A line that begins inside the skipped stretch (or is the line the skip
  // lands in) is never read: a key line there leaves its section headless.
  if (skipping_ && offset > skippedTo_) skipping_ = false;
  if (line.size() >= 3 && IsKeyLine(Upper(line.substr(0, 3)))) {
    key_.assign(KeyPath(line));
    if (skipping_) notes_.Add(Unfaithful::EndOfFileByte, key_);
  } else if (line.empty()) {
    key_.clear();
  }
  for (std::size_t z = line.find('\x1A'); z != std::string_view::npos; z = line.find('\x1A', z + 1)) {
    if (!key_.empty()) notes_.Add(Unfaithful::EndOfFileByte, key_);
    const std::uint64_t to = offset + z + kRecoverySkip;
    if (!skipping_ || to > skippedTo_) skippedTo_ = to;
    skipping_ = true;
  }
}

void NotesBuilder::LostCharacters() {
  if (!key_.empty()) notes_.Add(Unfaithful::LostCharacters, key_);
}

SnapshotNotes CheckSnapshot(InputFile& snapshot) {
  SnapshotNotes notes;
  NotesBuilder builder(notes);
  LineReader reader(snapshot, LineReader::Mode::Plain);
  while (reader.Next()) builder.Line(reader.Offset(), reader.Raw());
  return notes;
}

}  // namespace vsk::reged
