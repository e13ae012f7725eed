// Replace: a REG file that writes every matching key anew under its new name
// and every matching value with the search string replaced, and an undo file
// that puts back the snapshot's own lines.
//
// What the two files must keep, whatever the names:
//  - A renamed key takes everything below it along: "[-OLD]" deletes the
//    whole tree, so every section below OLD is written anew below the new
//    name, and the undo file puts them all back.
//  - A deletion never takes away what the same file wrote before it (a key
//    renamed onto a name that is renamed in turn, a value renamed onto a
//    name deleted later): such deletions go to the front of the file.
//  - Names are compared as the registry compares them (see RegFormat.h)
//    wherever a rename may land on a name that exists.
//  - The undo file deletes every key the import made (a replacement with a
//    backslash makes keys above the renamed one) and gives back every key
//    and value a rename landed on: their sections come from a second pass.
//  - Sections the snapshot does not hold faithfully, and keys that would be
//    renamed with such a section below them, are left out.
#include <algorithm>
#include <map>
#include <set>
#include <cstdint>
#include <vector>

#include "reged/Editor.h"
#include "reged/LetterCase.h"
#include "reged/LineReader.h"
#include "reged/Matcher.h"
#include "reged/RegFormat.h"
#include "reged/Scans.h"
#include "reged/Snapshot.h"
#include "reged/Text.h"
#include "reged/Unicode.h"

namespace vsk::reged {
namespace {

void AppendLine(std::string& text, std::string_view line) {
  text.append(line);
  text.append("\r\n", 2);
}

// True when some path of the set is path itself or lies below it.
bool AnyAtOrBelow(const std::set<std::string, std::less<>>& paths, const std::string& path) {
  if (paths.count(path) != 0) return true;
  const auto it = paths.lower_bound(path + '\\');
  return it != paths.end() && IsBelow(*it, path);
}

// True when path is one of the roots or lies below one.
bool LiesAtOrBelowAny(const std::string& path, const std::set<std::string, std::less<>>& roots) {
  for (std::size_t i = path.find('\\');; i = path.find('\\', i + 1)) {
    if (roots.count(path.substr(0, i)) != 0) return true;
    if (i == std::string::npos) return false;
  }
}

// A text that every key line naming the place a rename lands on (or a key
// above it that the rename makes) holds in its upper-cased copy: the longest
// stretch of the replacement's first name without letters whose upper case
// the copy cannot hold at their place. Empty when there is none worth
// looking for.
std::string TargetNeedle(std::string_view typedReplacement) {
  const std::string first = Upper(typedReplacement.substr(0, typedReplacement.find('\\')));
  std::string best;
  std::string run;
  for (std::size_t i = 0; i <= first.size();) {
    std::uint32_t cp = 0;
    const std::size_t len = i < first.size() ? DecodeUtf8(first, i, cp) : 0;
    if (len == 0 || cp == ']' || !FoldsInPlace(cp)) {
      if (run.size() > best.size()) best = run;
      run.clear();
      i += len == 0 ? 1 : len;
      continue;
    }
    run.append(first, i, len);
    i += len;
  }
  return best.size() >= 2 ? best : std::string();
}

// Where a key's new path stops agreeing with its old one: the number of
// leading names the two share, both folded as the registry folds them.
std::size_t SharedNames(std::string_view oldPath, std::string_view newPath) {
  std::size_t names = 0;
  for (std::size_t i = 0;; ++i) {
    const bool oldEnd = i == oldPath.size() || oldPath[i] == '\\';
    const bool newEnd = i == newPath.size() || newPath[i] == '\\';
    if (oldEnd && newEnd) {
      ++names;
      if (i == oldPath.size() || i == newPath.size()) return names;
      continue;
    }
    if (oldEnd || newEnd || oldPath[i] != newPath[i]) return names;
  }
}

// The registry's limits on the length of a name, in UTF-16 characters.
constexpr std::size_t kMaxKeyName = 255;
constexpr std::size_t kMaxValueName = 16383;

// True when a name of newPath that oldPath does not hold at the same place
// is longer than a key name may be.
bool NewKeyNameTooLong(std::string_view oldPath, std::string_view newPath) {
  std::size_t oldFrom = 0, newFrom = 0;
  for (;;) {
    const std::size_t newTo = std::min(newPath.find('\\', newFrom), newPath.size());
    const std::size_t oldTo =
        oldFrom <= oldPath.size() ? std::min(oldPath.find('\\', oldFrom), oldPath.size()) : oldFrom;
    const std::string_view name = newPath.substr(newFrom, newTo - newFrom);
    const std::string_view old =
        oldFrom <= oldPath.size() ? oldPath.substr(oldFrom, oldTo - oldFrom) : std::string_view();
    if (name != old && Utf16Units(name) > kMaxKeyName) return true;
    if (newTo == newPath.size()) return false;
    newFrom = newTo + 1;
    oldFrom = oldTo + 1;
  }
}

// The name of a value line, escapes undone.
std::string ValueNameText(std::string_view line) {
  const std::string_view raw = ValueNameOf(line);
  return raw.size() < 2 ? std::string() : UnescapeRegString(raw.substr(1, raw.size() - 2));
}

// Value names compared as the registry compares them, kept as 64-bit hashes
// in one flat table, so that a key with a hundred thousand values costs no
// more per value than a small one. A false "held" only moves a deletion to
// the front of its file or puts back a line the snapshot holds: harmless.
class NameSet {
 public:
  void Reset(std::size_t expected) {
    std::size_t capacity = 16;
    while (capacity < 2 * expected) capacity <<= 1;
    slots_.assign(capacity, 0);
    count_ = 0;
  }
  void Insert(std::string_view name) {
    if (2 * (count_ + 1) > slots_.size()) Grow();
    if (Place(slots_, Hash(name))) ++count_;
  }
  bool Contains(std::string_view name) const {
    const std::uint64_t h = Hash(name);
    for (std::size_t i = h & (slots_.size() - 1);; i = (i + 1) & (slots_.size() - 1)) {
      if (slots_[i] == h) return true;
      if (slots_[i] == 0) return false;
    }
  }

 private:
  static std::uint64_t Hash(std::string_view name) {
    std::uint64_t h = 14695981039346656037ull;  // FNV-1a
    for (const char c : RegistryFold(name)) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    return h == 0 ? 1 : h;
  }
  static bool Place(std::vector<std::uint64_t>& slots, std::uint64_t h) {
    for (std::size_t i = h & (slots.size() - 1);; i = (i + 1) & (slots.size() - 1)) {
      if (slots[i] == h) return false;
      if (slots[i] == 0) {
        slots[i] = h;
        return true;
      }
    }
  }
  void Grow() {
    std::vector<std::uint64_t> bigger(slots_.size() * 2, 0);
    for (const std::uint64_t h : slots_)
      if (h != 0) Place(bigger, h);
    slots_.swap(bigger);
  }

  std::vector<std::uint64_t> slots_ = std::vector<std::uint64_t>(16, 0);
  std::size_t count_ = 0;
};

class ReplaceScan {
 public:
  ReplaceScan(std::string_view needle, std::string_view typed, const KnownFacts& known, RegWriter& out, RegWriter& undo)
      : needle_(needle),
        matcher_(needle),
        replacement_(typed),
        replacementHasBackslash_(typed.find('\\') != std::string_view::npos),
        targetNeedle_(TargetNeedle(typed)),
        known_(known),
        out_(out),
        undo_(undo) {}

  ReplaceResult Run(InputFile& snapshot, std::size_t blockSize) {
    {
      LineReader reader(snapshot, LineReader::Mode::Snapshot, blockSize);
      reader.SetNeedle(matcher_.Prefilter());
      reader.SetWatch(targetNeedle_.empty() ? std::string_view("[HK") : std::string_view(targetNeedle_));
      const bool canSkip =
          !matcher_.Prefilter().empty() && matcher_.Prefilter().find_first_of("\r\n") == std::string_view::npos;
      while (true) {
        if (canSkip && lines_.empty() && (moves_.empty() || subtreeMatches_)) reader.SkipToSection();
        if (!reader.Next()) break;
        if (reader.Skipped()) Recovered(IsKeyLine(reader.Upper()));
        AddLine(reader.Raw(), matcher_.Matches(reader));
      }
      replacementSeen_ = reader.Watched();
    }
    if (!renames_.empty()) FinishRenames(snapshot, blockSize);
    result_.replaceFront = frontValues_ + frontKeys_;
    result_.undoFront = undoFrontValues_ + undoFrontKeys_;
    return std::move(result_);
  }

 private:
  struct LineRef {
    std::size_t start;
    std::size_t size;
    bool match;
  };
  // A value of the section: its first line and the continuation lines.
  struct Value {
    std::size_t first;  // index into lines_
    std::size_t count;
  };
  // A renamed key whose sections below it are written anew below newPath.
  struct Move {
    std::string oldFolded;
    std::size_t oldRawSize;  // of the old path as the snapshot writes it
    std::string newPath;
  };
  struct Rename {
    std::string oldFolded;
    std::string newPath;
  };

  std::string_view Raw(std::size_t i) const { return {text_.data() + lines_[i].start, lines_[i].size}; }

  void ClearSection() {
    text_.clear();
    lines_.clear();
  }

  // The skip of a stray 0x1A. A section it cuts is dropped, unless the
  // notes name it: then it is taken as far as it was read, and so left out
  // and counted when it matches. The key lines the skip passed over are met
  // as the notes have them, each a section of its own (noted, so left out
  // when it matches); the lines behind the skip belong to the last of them,
  // or else to the cut section, unless the first of them is a key line.
  void Recovered(bool atKeyLine) {
    const std::vector<std::string>& swallowed = known_.notes.Swallowed(++skips_);
    const bool cutNoted = !lines_.empty() && known_.notes.At(KeyPath(Raw(0)));
    if (!cutNoted) {
      ClearSection();
    } else if (!swallowed.empty()) {
      EndSection();
      ClearSection();
    }
    for (std::size_t i = 0; i < swallowed.size(); ++i) {
      if (i != 0) {
        EndSection();
        ClearSection();
      }
      const std::string line = "[" + swallowed[i] + "]";
      AddLine(line, matcher_.KeyLineMatches(line));
    }
    if (atKeyLine && !lines_.empty()) {
      EndSection();
      ClearSection();
    }
  }

  void AddLine(std::string_view raw, bool match) {
    if (raw.empty()) {
      if (!lines_.empty()) EndSection();
      ClearSection();
      return;
    }
    lines_.push_back({text_.size(), raw.size(), match});
    AppendLine(text_, raw);
  }

  void EndSection() {
    const std::string_view head = Raw(0);
    if (!IsKeyLine(Upper(head.substr(0, 3))) || !BeginsWithRootKey(head)) return;
    const std::string path = FoldedKeyPath(head);
    while (!moves_.empty() && !IsBelow(path, moves_.back().oldFolded)) moves_.pop_back();
    if (!leftOutRoot_.empty()) {
      if (IsBelow(path, leftOutRoot_)) return;
      leftOutRoot_.clear();
    }
    if (!moves_.empty()) {
      // Below a renamed key: written anew below its new name, matching or not.
      const Move& parent = moves_.back();
      const std::string_view suffix = head.substr(1 + parent.oldRawSize);
      std::string line = "[" + parent.newPath;
      ReplaceInRaw(suffix, Upper(suffix), needle_, replacement_, line);
      // A name the replacement would spoil keeps its own below the new parent.
      if (!IsWellFormedKeyLine(line)) line = "[" + parent.newPath + std::string(suffix);
      // Such a key would be lost with the renamed key above it: that one is
      // left out, by a scan that knows it from the start.
      if (NewKeyNameTooLong(KeyPath(head).substr(parent.oldRawSize), KeyPath(line).substr(parent.newPath.size())))
        result_.tooLongBelow.push_back(path);
      MoveSection(path, line);
      return;
    }
    if (lines_[0].match) {
      std::string line;
      ReplaceInRaw(head, Upper(head), needle_, replacement_, line);
      // A section the snapshot does not hold faithfully is left out and
      // counted, whatever its new key line would be (a key line cut at a
      // 0x1A has no closing bracket).
      std::optional<Unfaithful> why = known_.notes.AtOrBelow(KeyPath(head));
      // A key line that no longer names a key (the search string lay in the
      // root name, or the replacement empties a name) is left out.
      if (!why && !IsWellFormedKeyLine(line)) return;
      if (!why && NewKeyNameTooLong(KeyPath(head), KeyPath(line))) why = Unfaithful::NameTooLong;
      if (why) {
        result_.counts.LeftOut(*why);
        leftOutRoot_ = path;
        return;
      }
      // Below this key every key line holds the search string too, unless it
      // is found only where the key line ends.
      subtreeMatches_ = Contains(Upper(head.substr(0, head.size() - 1)), needle_);
      renames_.push_back({path, std::string(KeyPath(line))});
      MoveSection(path, line);
      return;
    }
    ValueSection(path);
  }

  // The values of the section, each with its continuation lines; lines that
  // belong to no value are left out.
  std::vector<Value> Values() const {
    std::vector<Value> values;
    bool continues = false;
    for (std::size_t i = 1; i < lines_.size(); ++i) {
      const std::string_view raw = Raw(i);
      if (continues && !values.empty()) {
        ++values.back().count;
      } else if (ValueNameEnd(raw) != std::string_view::npos) {
        values.push_back({i, 1});
      } else {
        continues = false;
        continue;
      }
      continues = EndsWithBackslash(raw);
    }
    return values;
  }

  // The lines of a value with every occurrence replaced, when they still
  // form a value the registry editor takes.
  bool Replaced(const Value& v, std::string& lines, std::string& firstLine) const {
    lines.clear();
    newLines_.clear();
    ValueForm form;
    for (std::size_t i = v.first; i < v.first + v.count; ++i) {
      const std::string_view raw = Raw(i);
      std::string line;
      if (i == v.first) {
        if (!matcher_.ReplaceInValueLine(raw, replacement_, line)) return false;
      } else {
        matcher_.ReplaceInPlainLine(raw, replacement_, line);
      }
      if (!(i == v.first ? form.First(line) : form.Continuation(line))) return false;
      if (i == v.first) firstLine = line;
      AppendLine(lines, line);
      newLines_.push_back(std::move(line));
    }
    return !form.Continues();
  }

  // Why a value's replaced lines cannot be written: a name too long, or
  // data that would change where the text is not what the registry holds.
  // Otherwise lines become the exact form where there is one.
  std::optional<Unfaithful> Unwritable(const std::string& keyFolded, const Value& v, std::string& lines,
                                       const std::string& firstLine) const {
    if (Utf16Units(ValueNameText(firstLine)) > kMaxValueName) return Unfaithful::NameTooLong;
    const ValueBytes* exact = ExactBytes(keyFolded, v);
    if (!exact) return std::nullopt;
    std::vector<std::string_view> oldViews, newViews(newLines_.begin(), newLines_.end());
    for (std::size_t i = v.first; i < v.first + v.count; ++i) oldViews.push_back(Raw(i));
    if (ImportedValue(oldViews) != ImportedValue(newViews)) return Unfaithful::InexactData;
    const std::optional<std::vector<std::string>> exactLines = ExactValueLines(ValueNameOf(firstLine), *exact);
    if (!exactLines) return Unfaithful::InexactData;
    lines.clear();
    for (const std::string& line : *exactLines) AppendLine(lines, line);
    return std::nullopt;
  }

  // The registry's bytes of a value of the section, where its text does not
  // give them.
  const ValueBytes* ExactBytes(const std::string& keyFolded, const Value& v) const {
    if (known_.exact.Empty()) return nullptr;
    return known_.exact.Find(keyFolded, ValueNameText(Raw(v.first)));
  }

  // A value's old lines, or its exact bytes where the text is not exact.
  void AppendOldValue(std::string& text, const std::string& keyFolded, const Value& v) const {
    if (const ValueBytes* exact = ExactBytes(keyFolded, v)) {
      if (const auto lines = ExactValueLines(ValueNameOf(Raw(v.first)), *exact)) {
        for (const std::string& line : *lines) AppendLine(text, line);
        return;
      }
    }
    AppendOldLines(text, v);
  }

  // The whole old section, its values as the registry holds them.
  void AppendOldSection(std::string& text, const std::string& keyFolded) const {
    if (known_.exact.Empty() || !known_.exact.HasKey(keyFolded)) {
      for (std::size_t i = 0; i < lines_.size(); ++i) AppendLine(text, Raw(i));
      return;
    }
    AppendLine(text, Raw(0));
    const std::vector<Value> values = Values();
    std::size_t next = 0;
    for (std::size_t i = 1; i < lines_.size(); ++i) {
      if (next < values.size() && values[next].first == i) {
        AppendOldValue(text, keyFolded, values[next]);
        i += values[next].count - 1;
        ++next;
      } else {
        AppendLine(text, Raw(i));
      }
    }
  }

  void AppendOldLines(std::string& text, const Value& v) const {
    // The value's lines stand one after the other in the section's text.
    const std::size_t from = lines_[v.first].start;
    const LineRef& last = lines_[v.first + v.count - 1];
    text.append(text_, from, last.start + last.size + 2 - from);
  }

  // A renamed key (or a key below one): deleted under its old name and
  // written under the new one with all its values; the undo file deletes
  // the new key and puts back the old section.
  void MoveSection(const std::string& oldFolded, const std::string& newLine) {
    ++result_.counts.keys;
    const std::string_view head = Raw(0);
    const std::string newPath(KeyPath(newLine));
    const std::string newFolded = RegistryFold(newPath);
    moves_.push_back({oldFolded, KeyPath(head).size(), newPath});

    std::string rep = "\r\n";
    if (AnyAtOrBelow(writtenKeys_, oldFolded)) {
      frontKeys_ += "\r\n[-" + std::string(head.substr(1)) + "\r\n";
    } else {
      rep += "[-";
      AppendLine(rep, head.substr(1));
    }
    AppendLine(rep, newLine);
    const std::vector<Value> values = Values();
    written_.Reset(values.size());
    std::string lines, first;
    for (const Value& v : values) {
      bool match = false;
      for (std::size_t i = v.first; i < v.first + v.count; ++i) match = match || lines_[i].match;
      bool unchanged = !match || !Replaced(v, lines, first);
      if (!unchanged) {
        if (const auto why = Unwritable(oldFolded, v, lines, first)) {
          // It moves along with its key as it is.
          result_.counts.ValueLeftOut(*why);
          unchanged = true;
        }
      }
      if (unchanged) {
        AppendOldValue(rep, oldFolded, v);
        written_.Insert(ValueNameOf(Raw(v.first)));
        continue;
      }
      const std::string_view oldName = ValueNameOf(Raw(v.first));
      const std::string_view newName = ValueNameOf(first);
      if (oldName != newName) ValueDeletion(rep, frontValues_, newLine, oldName, written_, writtenKeys_, newFolded);
      rep += lines;
      written_.Insert(newName);
    }
    out_.Bytes(rep);

    std::string undo = "\r\n";
    if (!replacementHasBackslash_) {
      // The key the import made; with a backslash in the replacement the
      // keys it makes above it are only known after the second pass.
      if (AnyAtOrBelow(undoWrittenKeys_, newFolded)) {
        undoFrontKeys_ += "\r\n[-" + newLine.substr(1) + "\r\n";
      } else {
        undo += "[-";
        AppendLine(undo, std::string_view(newLine).substr(1));
      }
    }
    AppendOldSection(undo, oldFolded);
    undo_.Bytes(undo);
    writtenKeys_.insert(newFolded);
    undoWrittenKeys_.insert(oldFolded);
  }

  // A key that keeps its name: its matching values with the search string
  // replaced, a renamed one deleted under its old name first. The undo file
  // deletes each new name and puts back the old lines, then the lines of
  // every value a rename landed on.
  void ValueSection(const std::string& path) {
    const std::vector<Value> values = Values();
    const std::string_view head = Raw(0);
    std::string rep, undo, lines, first;
    written_.Reset(values.size());
    undoWritten_.Reset(values.size());
    newNames_.Reset(values.size());
    bool renamed = false;
    for (const Value& v : values) {
      if (!lines_[v.first].match) continue;
      if (!Replaced(v, lines, first)) continue;
      if (const auto why = Unwritable(path, v, lines, first)) {
        result_.counts.ValueLeftOut(*why);
        continue;
      }
      if (rep.empty()) {
        // Checked once the section would be written at all.
        if (const auto why = known_.notes.At(KeyPath(head))) {
          result_.counts.LeftOut(*why);
          return;
        }
        rep = "\r\n";
        AppendLine(rep, head);
        undo = rep;
      }
      const std::string_view oldName = ValueNameOf(Raw(v.first));
      const std::string_view newName = ValueNameOf(first);
      if (oldName != newName) {
        ValueDeletion(rep, frontValues_, head, oldName, written_, writtenKeys_, path);
        ValueDeletion(undo, undoFrontValues_, head, newName, undoWritten_, undoWrittenKeys_, path);
        newNames_.Insert(newName);
        renamed = true;
      }
      rep += lines;
      AppendOldValue(undo, path, v);
      written_.Insert(newName);
      undoWritten_.Insert(oldName);
    }
    if (rep.empty()) return;
    ++result_.counts.values;
    // The undo file deletes the new names: a value the snapshot holds under
    // one of them comes back after the deletions.
    if (renamed) {
      for (const Value& v : values)
        if (newNames_.Contains(ValueNameOf(Raw(v.first)))) AppendOldValue(undo, path, v);
    }
    out_.Bytes(rep);
    undo_.Bytes(undo);
    writtenKeys_.insert(path);
    undoWrittenKeys_.insert(path);
  }

  // "name"=- in a file's text, or in its front when the file has written
  // that name (or into that key, from another section) before.
  static void ValueDeletion(std::string& text, std::string& front, std::string_view keyLine, std::string_view name,
                            const NameSet& written, const std::set<std::string, std::less<>>& writtenKeys,
                            const std::string& keyFolded) {
    std::string line(name);
    line += "=-";
    if (!written.Contains(name) && writtenKeys.count(keyFolded) == 0) {
      AppendLine(text, line);
      return;
    }
    front += "\r\n";
    AppendLine(front, keyLine);
    AppendLine(front, line);
  }

  // After the scan: which keys the renames land on or make. A key the
  // snapshot holds at a new path (and that no rename took away) comes back
  // in the undo file with everything below it; with a backslash in the
  // replacement the undo file deletes the topmost key each rename made.
  void FinishRenames(InputFile& snapshot, std::size_t blockSize) {
    std::set<std::string, std::less<>> oldPaths, newPaths;
    std::set<std::string, std::less<>> candidates;  // new paths and the keys above them a rename may make
    for (const Rename& r : renames_) {
      oldPaths.insert(r.oldFolded);
      newPaths.insert(RegistryFold(r.newPath));
      for (const std::string& above : MadeCandidates(r)) candidates.insert(RegistryFold(above));
    }
    std::set<std::string, std::less<>> existing;
    if (replacementSeen_) {
      if (!snapshot.Seek(0)) {
        undo_.Fail();
        return;
      }
      FindTargets(snapshot, blockSize, candidates, newPaths, oldPaths, existing);
    }
    if (!replacementHasBackslash_) return;
    // The first key on the way down to a new path that was not there, or
    // that the import deletes first, is the topmost one the import makes.
    std::map<std::string, std::string> made;  // folded -> as written
    for (const Rename& r : renames_) {
      const std::vector<std::string> above = MadeCandidates(r);
      std::string key = r.newPath;
      for (const std::string& a : above) {
        const std::string folded = RegistryFold(a);
        if (existing.count(folded) == 0 || LiesAtOrBelowAny(folded, oldPaths)) {
          key = a;
          break;
        }
      }
      made.emplace(RegistryFold(key), key);
    }
    std::set<std::string, std::less<>> deleted;
    for (const auto& [folded, key] : made) {
      if (LiesAtOrBelowAny(folded, deleted)) continue;
      deleted.insert(folded);
      undoFrontKeys_ += "\r\n[-" + key + "]\r\n";
    }
  }

  // The keys on the way down to a rename's new path that the import may
  // make, from the top: those below the keys above the old key (which stay),
  // and the old key's own place, which the import deletes first.
  static std::vector<std::string> MadeCandidates(const Rename& r) {
    const std::string folded = RegistryFold(r.newPath);
    const std::size_t oldNames = 1 + static_cast<std::size_t>(std::count(r.oldFolded.begin(), r.oldFolded.end(), '\\'));
    const std::size_t first = std::min(SharedNames(r.oldFolded, folded) + 1, oldNames);
    std::vector<std::string> out;
    for (std::size_t i = 0, names = 0; i <= folded.size(); ++i) {
      if (i < folded.size() && folded[i] != '\\') continue;
      if (++names >= first) out.push_back(r.newPath.substr(0, i));
    }
    return out;
  }

  // The exact lines of the value a line of a copied section begins, where
  // its text is not what the registry holds; false when there are none.
  bool AppendExact(std::string& text, const std::string& keyFolded, std::string_view raw) const {
    if (known_.exact.Empty() || ValueNameEnd(raw) == std::string_view::npos) return false;
    const ValueBytes* exact = known_.exact.Find(keyFolded, ValueNameText(raw));
    if (!exact) return false;
    const auto lines = ExactValueLines(ValueNameOf(raw), *exact);
    if (!lines) return false;
    for (const std::string& line : *lines) AppendLine(text, line);
    return true;
  }

  // Every section at or below a path a rename lands on, unless a rename
  // takes that key away (the undo file puts it back as an old section); and
  // which of the keys a rename may make were there before.
  void FindTargets(InputFile& snapshot, std::size_t blockSize, const std::set<std::string, std::less<>>& candidates,
                   const std::set<std::string, std::less<>>& newPaths,
                   const std::set<std::string, std::less<>>& oldPaths, std::set<std::string, std::less<>>& existing) {
    LineReader reader(snapshot, LineReader::Mode::Snapshot, blockSize);
    // Key lines below a target hold the target's name too: the reader skips
    // to the lines holding the needle.
    reader.SetNeedle(targetNeedle_.empty() ? std::string_view("[HK") : std::string_view(targetNeedle_));
    std::string section;
    std::string target;  // folded path of the section being copied
    bool copying = false;
    bool continues = false, dropping = false;
    for (;;) {
      if (!copying) reader.SkipToMatch();
      if (!reader.Next()) break;
      if (reader.Skipped()) {
        copying = false;
        section.clear();
      }
      const std::string_view raw = reader.Raw();
      if (copying) {
        const bool continuation = continues;
        continues = EndsWithBackslash(raw);
        if (raw.empty()) {
          undo_.Bytes(section);
          section.clear();
          copying = false;
        } else if (continuation) {
          if (!dropping) AppendLine(section, raw);
        } else {
          dropping = AppendExact(section, target, raw);
          if (!dropping) AppendLine(section, raw);
        }
        continue;
      }
      if (!IsKeyLine(reader.Upper()) || !reader.Matches()) continue;
      const std::string path = FoldedKeyPath(raw);
      if (candidates.count(path) != 0) existing.insert(path);
      if (!LiesAtOrBelowAny(path, newPaths) || LiesAtOrBelowAny(path, oldPaths)) continue;
      section.assign("\r\n");
      AppendLine(section, raw);
      target = path;
      copying = true;
      continues = dropping = false;
    }
    if (copying) undo_.Bytes(section);
  }

  std::string_view needle_;  // as prepared: what key lines hold
  const Matcher matcher_;
  std::string replacement_;  // as typed
  // A new key line may name keys above the renamed key that were not there.
  bool replacementHasBackslash_;
  std::string targetNeedle_;
  const KnownFacts& known_;
  RegWriter& out_;
  RegWriter& undo_;
  ReplaceResult result_;

  std::string text_;  // the section being read, each line with its line end
  std::vector<LineRef> lines_;
  std::vector<Move> moves_;  // renamed keys above the section being read
  bool subtreeMatches_ = false;
  std::size_t skips_ = 0;  // of the reading rules, so far
  std::string leftOutRoot_;
  std::vector<Rename> renames_;  // renamed keys that are not below another
  // The replacement's text stands somewhere in the snapshot: a rename may land
  // on a key that exists, which the second pass looks for.
  bool replacementSeen_ = false;

  // Folded paths of the keys each file wrote into, for the deletions that
  // would take away what was written before them.
  std::set<std::string, std::less<>> writtenKeys_;
  std::set<std::string, std::less<>> undoWrittenKeys_;
  std::string frontValues_, frontKeys_;
  NameSet written_, undoWritten_, newNames_;   // of the section being written
  mutable std::vector<std::string> newLines_;  // of the value Replaced() gave last
  std::string undoFrontValues_, undoFrontKeys_;
};

}  // namespace

ReplaceResult ScanReplace(InputFile& snapshot, std::string_view needle, std::string_view typedReplacement,
                          const KnownFacts& known, RegWriter& out, RegWriter& undo, std::size_t blockSize) {
  ReplaceScan scan(needle, typedReplacement, known, out, undo);
  return scan.Run(snapshot, blockSize);
}

WrittenFiles WriteReplaceFiles(Host& host, InputFile& snapshot, std::string_view needle,
                               std::string_view typedReplacement, const KnownFacts& known,
                               const std::string& replaceName, const std::string& undoName) {
  RegWriter out(host.Create(replaceName));
  out.Header();
  RegWriter undo(host.Create(undoName));
  undo.Header();
  WrittenFiles files;
  const ReplaceResult result = ScanReplace(snapshot, needle, typedReplacement, known, out, undo);
  files.counts = result.counts;
  files.tooLongBelow = result.tooLongBelow;
  const bool outWritten = out.Close() && InsertAfterHeader(host, replaceName, result.replaceFront);
  const bool undoWritten = undo.Close() && InsertAfterHeader(host, undoName, result.undoFront);
  files.written = outWritten && undoWritten;
  files.failedFile = outWritten ? undoName : replaceName;
  return files;
}

void Editor::Replace(std::string_view searchField, std::string_view replacementField) {
  const std::optional<std::string> search = PrepareSearchString(searchField);
  if (!search || replacementField.empty() || CodePoints(replacementField) > 127) return;
  Change change;
  change.command = "Replace";
  change.infix = ".Replace.";
  change.lastLine = "Replace-Import wird angezeigt.";
  change.search = *search;
  change.resultName = ResultFileName(*search, ".Replace.REG");
  // The undo file gets its name once the import is confirmed: until then it
  // waits, whole, under a name of its own; its body before that.
  change.heldResult = change.resultName + ".tmp";
  change.heldUndo = change.resultName + ".Backup.tmp";
  change.undoNamedAfterYes = true;
  const std::string replacement(replacementField);
  change.scan = [this, &change, replacement](InputFile& snapshot, const KnownFacts& known) {
    return WriteReplaceFiles(host_, snapshot, change.search, replacement, known, change.heldResult, change.heldUndo);
  };
  RunChange(change);
}

}  // namespace vsk::reged
