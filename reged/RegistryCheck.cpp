#include "reged/RegistryCheck.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <unordered_map>

#include "reged/LineReader.h"
#include "reged/RegFormat.h"
#include "reged/Text.h"

namespace vsk::reged {
namespace {

using PathSet = std::set<std::string, std::less<>>;

bool IsDeletionLine(std::string_view line) { return line.size() > 3 && line.starts_with("[-") && line.back() == ']'; }

bool AtOrBelowAny(const std::string& folded, const PathSet& roots) {
  for (std::size_t i = folded.find('\\');; i = folded.find('\\', i + 1)) {
    if (roots.count(std::string_view(folded).substr(0, i)) != 0) return true;
    if (i == std::string::npos) return false;
  }
}

void CollectDeletions(InputFile& file, PathSet& into) {
  if (!file.Seek(0)) return;
  LineReader reader(file, LineReader::Mode::Plain, 64 * 1024);
  while (reader.Next()) {
    const std::string_view line = reader.Raw();
    if (IsDeletionLine(line)) into.insert(RegistryFold(line.substr(2, line.size() - 3)));
  }
}

// A section of the undo file, and what the registry holds of its key.
struct Section {
  std::string path;
  std::vector<std::vector<std::string>> values;  // the lines of each value
  KeyRead read = KeyRead::Missing;
  KeyState state;
  std::vector<RegistryValue> held;
};

// Every registry call waits for its answer (under Wine, from the server
// process): a few threads at once keep those waits from adding up. A small
// batch is read on the calling thread.
void ReadAll(Host& host, std::vector<Section>& sections) {
  constexpr std::size_t kPerThread = 32;
  const std::size_t threads = std::min<std::size_t>(4, sections.size() / kPerThread);
  if (threads < 2) {
    for (Section& s : sections) s.read = host.ReadKey(s.path, s.state, &s.held);
    return;
  }
  std::atomic<std::size_t> next{0};
  std::exception_ptr failure;
  std::mutex failureLock;
  const auto work = [&] {
    try {
      for (std::size_t i = next++; i < sections.size(); i = next++)
        sections[i].read = host.ReadKey(sections[i].path, sections[i].state, &sections[i].held);
    } catch (...) {
      const std::lock_guard<std::mutex> lock(failureLock);
      if (!failure) failure = std::current_exception();
      next = sections.size();
    }
  };
  std::vector<std::thread> helpers;
  helpers.reserve(threads - 1);
  for (std::size_t i = 1; i < threads; ++i) helpers.emplace_back(work);
  work();
  for (std::thread& t : helpers) t.join();
  if (failure) std::rethrow_exception(failure);
}

class Check {
 public:
  Check(Host& host, std::uint64_t snapshotTime, const PathSet& wholeRoots, CheckResult& result)
      : host_(host), snapshotTime_(snapshotTime), wholeRoots_(wholeRoots), result_(result) {}

  // Reads the undo file's sections; false as soon as a key is not current.
  bool Sections(InputFile& undo) {
    if (!undo.Seek(0)) return false;
    LineReader reader(undo, LineReader::Mode::Plain, 64 * 1024);
    bool afterEmpty = false;
    while (reader.Next()) {
      const std::string_view line = reader.Raw();
      // An empty line leaves the key open: the registry editor writes the
      // value lines after it into the same key, as a Clean's undo file has
      // them (a value, an empty line, the next value of the key).
      if (line.empty()) {
        afterEmpty = true;
        continue;
      }
      const bool continues = !afterEmpty;
      afterEmpty = false;
      if (IsDeletionLine(line)) {
        if (!EndSection()) return false;
        continue;
      }
      if (line.front() == '[') {
        if (!EndSection()) return false;
        path_.assign(KeyPath(line));
        inSection_ = true;
        continue;
      }
      if (!inSection_) continue;
      const bool continuation = continues && !values_.empty() && EndsWithBackslash(values_.back().back());
      if (continuation) {
        values_.back().emplace_back(line);
      } else if (ValueNameEnd(line) != std::string_view::npos) {
        values_.push_back({std::string(line)});
      }
    }
    return EndSection() && Flush();
  }

  // The keys read whole must hold what the undo file gives them, no more.
  bool Counts() const {
    for (const auto& [folded, key] : keys_) {
      if (!key.whole || !key.read) continue;
      if (key.state.values != key.names.size() || key.state.subKeys != key.children.size()) return false;
    }
    return true;
  }

  // A key the undo file deletes and gives nothing back of was made by the
  // import: it must not be there before it.
  bool Absent(const PathSet& undoDeletes, InputFile& undo) {
    if (!undo.Seek(0)) return false;
    LineReader reader(undo, LineReader::Mode::Plain, 64 * 1024);
    while (reader.Next()) {
      const std::string_view line = reader.Raw();
      if (!IsDeletionLine(line)) continue;
      const std::string_view path = line.substr(2, line.size() - 3);
      const std::string folded = RegistryFold(path);
      if (keys_.count(folded) != 0 || undoDeletes.count(folded) == 0) continue;
      KeyState state;
      if (host_.ReadKey(std::string(path), state, nullptr) != KeyRead::Missing) return false;
    }
    return true;
  }

 private:
  struct Key {
    bool read = false;
    bool whole = false;
    KeyState state;
    std::set<std::string> names;     // folded names of the values given back
    std::set<std::string> children;  // folded names of the sub keys given back
  };

  // The sections are read a batch at a time, and then looked at in the
  // order of the file.
  bool EndSection() {
    if (!inSection_) return true;
    inSection_ = false;
    pending_.push_back({std::move(path_), std::move(values_), KeyRead::Missing, {}, {}});
    path_.clear();
    values_.clear();
    return pending_.size() < kBatch || Flush();
  }

  bool Flush() {
    ReadAll(host_, pending_);
    bool ok = true;
    for (Section& s : pending_)
      if (!(ok = Compare(s))) break;
    pending_.clear();
    return ok;
  }

  bool Compare(const Section& section) {
    const std::string& path = section.path;
    const std::string folded = RegistryFold(path);
    Key& key = keys_[folded];
    key.whole = AtOrBelowAny(folded, wholeRoots_);
    if (const std::size_t slash = folded.rfind('\\'); slash != std::string::npos) {
      const auto parent = keys_.find(std::string_view(folded).substr(0, slash));
      if (parent != keys_.end()) parent->second.children.insert(folded.substr(slash + 1));
    }
    const KeyState& state = section.state;
    const std::vector<RegistryValue>& held = section.held;
    switch (section.read) {
      case KeyRead::Missing:
        return false;
      case KeyRead::Unreadable:
        result_.unreadable.push_back(path);
        return true;
      case KeyRead::Read:
        break;
    }
    // On Windows both clocks move in steps of about 16 ms: a key written in
    // the step the snapshot was begun in may be newer than it.
    if (state.lastWrite >= snapshotTime_) return false;
    key.state = state;
    key.read = true;
    std::unordered_map<std::string, const RegistryValue*> byName;
    for (const RegistryValue& v : held)
      if (v.nameExact) byName.emplace(RegistryFold(v.name), &v);
    for (const std::vector<std::string>& lines : section.values) {
      const std::string_view first = lines[0];
      ValueLineParts parts;
      if (!SplitValueLine(first, parts)) continue;
      if (first.substr(parts.equals) == "=-") continue;
      const std::string name =
          first[0] == '@' ? std::string() : UnescapeRegString(first.substr(1, parts.nameEnd - 1));
      const std::string foldedName = RegistryFold(name);
      key.names.insert(foldedName);
      const auto it = byName.find(foldedName);
      if (it == byName.end()) return false;
      const ValueBytes registry{it->second->type, it->second->data};
      std::vector<std::string_view> views(lines.begin(), lines.end());
      const std::optional<ValueBytes> imported = ImportedValue(views);
      if (imported && *imported == registry) continue;
      result_.exact.Add(path, name, registry);
      if (key.whole && (result_.exactInWhole.empty() || result_.exactInWhole.back() != path))
        result_.exactInWhole.push_back(path);
    }
    return true;
  }

  Host& host_;
  std::uint64_t snapshotTime_;
  const PathSet& wholeRoots_;
  CheckResult& result_;
  std::map<std::string, Key, std::less<>> keys_;
  std::string path_;
  bool inSection_ = false;
  std::vector<std::vector<std::string>> values_;
  static constexpr std::size_t kBatch = 512;
  std::vector<Section> pending_;
};

}  // namespace

CheckResult CheckAgainstRegistry(Host& host, InputFile& resultFile, InputFile& undoFile, std::uint64_t snapshotTime) {
  CheckResult result;
  PathSet whole, undoDeletes;
  CollectDeletions(resultFile, whole);
  CollectDeletions(undoFile, undoDeletes);
  whole.insert(undoDeletes.begin(), undoDeletes.end());
  Check check(host, snapshotTime, whole, result);
  result.current = check.Sections(undoFile) && check.Counts() && check.Absent(undoDeletes, undoFile);
  return result;
}

}  // namespace vsk::reged
