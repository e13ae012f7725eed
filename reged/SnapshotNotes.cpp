#include "reged/SnapshotNotes.h"

#include <charconv>

#include "reged/LineReader.h"
#include "reged/RegFormat.h"
#include "reged/Text.h"

namespace vsk::reged {
namespace {
constexpr char kLost = 'L';
constexpr char kBreak = 'B';
constexpr char kCut = 'Z';
constexpr char kSwallowed = 'S';

// What the conversion found weighs more than a cut: the section is not even
// the key it names.
bool FromConversion(Unfaithful why) { return why == Unfaithful::LostCharacters || why == Unfaithful::LineBreak; }
}  // namespace

void SnapshotNotes::Add(Unfaithful why, std::string_view keyPath) {
  auto [it, added] = paths_.emplace(RegistryFold(keyPath), why);
  if (!added && FromConversion(why) && !FromConversion(it->second)) it->second = why;
}

void SnapshotNotes::AddSwallowed(std::size_t skip, std::string_view keyPath) {
  Add(Unfaithful::EndOfFileByte, keyPath);
  swallowed_[skip].push_back(RegistryFold(keyPath));
}

const std::vector<std::string>& SnapshotNotes::Swallowed(std::size_t skip) const {
  static const std::vector<std::string> kNone;
  const auto it = swallowed_.find(skip);
  return it == swallowed_.end() ? kNone : it->second;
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
    out += why == Unfaithful::LostCharacters ? kLost : why == Unfaithful::LineBreak ? kBreak : kCut;
    out += ' ';
    out += path;
    out += "\r\n";
  }
  for (const auto& [skip, paths] : swallowed_) {
    for (const std::string& path : paths) {
      out += kSwallowed;
      out += ' ' + std::to_string(skip) + ' ' + path + "\r\n";
    }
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
    if (line.size() < 3 || line[1] != ' ') return std::nullopt;
    const std::string_view rest = line.substr(2);
    switch (line[0]) {
      case kLost:
        notes.paths_.emplace(rest, Unfaithful::LostCharacters);
        break;
      case kBreak:
        notes.paths_.emplace(rest, Unfaithful::LineBreak);
        break;
      case kCut:
        notes.paths_.emplace(rest, Unfaithful::EndOfFileByte);
        break;
      case kSwallowed: {
        std::size_t skip = 0;
        const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), skip);
        if (error != std::errc() || skip == 0 || end == rest.data() + rest.size() || *end != ' ') return std::nullopt;
        const std::string_view path = rest.substr(static_cast<std::size_t>(end - rest.data()) + 1);
        if (notes.paths_.count(path) == 0) return std::nullopt;
        notes.swallowed_[skip].emplace_back(path);
        break;
      }
      default:
        return std::nullopt;
    }
  }
  return notes;
}

void NotesBuilder::Line(std::uint64_t offset, std::string_view line) {
  const std::size_t skip = tracker_.Recoveries();
  const std::vector<RecoveryTracker::Piece>& read = tracker_.Line(offset, line);
  const bool keyLine = line.size() >= 3 && IsKeyLine(Upper(line.substr(0, 3)));
  if (keyLine) {
    key_.assign(KeyPath(line));
  } else if (line.empty()) {
    key_.clear();
  }
  const bool begun = !read.empty() && read[0].offset == offset;
  if (begun && read[0].size == line.size()) return;
  // Part of the section is never read.
  if (!key_.empty()) notes_.Add(Unfaithful::EndOfFileByte, key_);
  if (!keyLine) return;
  if (!begun) {
    // The scans never learn of this key: its lines after the skip are read
    // as though they had no key.
    notes_.AddSwallowed(skip, key_);
    return;
  }
  // A key line cut at a 0x1A: the scans read a key of the shorter name.
  const std::string_view cut = line.substr(0, read[0].size);
  if (cut.size() >= 3 && IsKeyLine(Upper(cut.substr(0, 3)))) notes_.Add(Unfaithful::EndOfFileByte, KeyPath(cut));
}

void NotesBuilder::Unholdable(Unfaithful why) {
  if (!key_.empty()) notes_.Add(why, key_);
}

SnapshotNotes CheckSnapshot(InputFile& snapshot) {
  SnapshotNotes notes;
  NotesBuilder builder(notes, snapshot.Size());
  LineReader reader(snapshot, LineReader::Mode::Plain);
  while (reader.Next()) builder.Line(reader.Offset(), reader.Raw());
  return notes;
}

}  // namespace vsk::reged
