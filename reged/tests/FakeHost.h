#pragma once
// A host for the editor's tests: files live in memory, questions are
// answered from a script, and every message, program start and deletion is
// recorded as it happened. With regedit on, the registry editor's export
// and import act on an in-memory registry.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "reged/Editor.h"
#include "reged/RegFormat.h"
#include "reged/RegedHost.h"
#include "reged/Text.h"
#include "reged/tests/FakeRegistry.h"

namespace vsk::reged::test {

// In-memory input over a string.
class StringInput final : public InputFile {
 public:
  explicit StringInput(std::string data, std::size_t maxRead = static_cast<std::size_t>(-1), std::uint64_t claimed = 0)
      : data_(std::move(data)), maxRead_(maxRead), claimed_(claimed) {}
  std::size_t Read(void* buffer, std::size_t size) override {
    const std::size_t n = std::min({size, data_.size() - pos_, maxRead_});
    std::memcpy(buffer, data_.data() + pos_, n);
    pos_ += n;
    return n;
  }
  bool Seek(std::uint64_t offset) override {
    pos_ = static_cast<std::size_t>(std::min<std::uint64_t>(offset, data_.size()));
    return true;
  }
  // A file that says it is larger than what can be read of it (a copy cut
  // short under the reader).
  std::uint64_t Size() override { return data_.size() + claimed_; }

 private:
  std::string data_;
  std::size_t pos_ = 0;
  std::size_t maxRead_;
  std::uint64_t claimed_;
};

// With fail, every write fails while the file closes well: the writer must
// notice the writes.
class StringOutput final : public OutputFile {
 public:
  explicit StringOutput(std::string& target, bool fail = false) : target_(target), fail_(fail) { target_.clear(); }
  bool Write(const void* data, std::size_t size) override {
    if (fail_) return false;
    target_.append(static_cast<const char*>(data), size);
    return true;
  }
  bool Close() override { return true; }

 private:
  std::string& target_;
  bool fail_;
};

struct Event {
  std::string kind;  // "message", "run", "delete"
  std::string text;  // message text, command line or file name
  std::string title;
  Buttons buttons = Buttons::Ok;
  WindowState state = WindowState::Normal;
  bool wait = false;
  bool operator==(const Event&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const Event& e) {
  return os << e.kind << "[" << e.text << "|" << e.title << "|" << static_cast<int>(e.buttons) << "|"
            << static_cast<int>(e.state) << "|" << e.wait << "]";
}

inline Event Msg(std::string text, std::string title, Buttons b = Buttons::Ok) {
  return {"message", std::move(text), std::move(title), b};
}
inline Event Started(std::string line, WindowState state = WindowState::Normal, bool wait = true) {
  return {"run", std::move(line), "", Buttons::Ok, state, wait};
}
inline Event Del(std::string name) { return {"delete", std::move(name), "", Buttons::Ok}; }

class FakeHost : public Host {
 public:
  static std::string Fold(const std::string& name) { return RegistryFold(name); }
  // Files by folded name, as a file system that ignores letter case
  // (umlauts included).
  std::map<std::string, std::pair<std::string, std::string>> files;  // key -> (name, content)
  std::map<std::string, std::string> env;
  std::deque<Answer> answers;
  std::vector<Event> events;
  std::set<std::string> failCreate;  // upper-cased names that cannot be created
  std::set<std::string> failWrite;   // upper-cased names whose writes fail
  std::set<std::string> failDelete;
  std::set<std::string> failRead;    // upper-cased names that cannot be opened for reading
  std::set<std::string> readsShort;  // upper-cased names whose reads end before their size
  std::set<std::string> missingPrograms;  // first word of command lines that cannot start
  std::function<void(const std::string&)> onRun;

  void Put(const std::string& name, std::string content) { files[Fold(name)] = {name, std::move(content)}; }
  bool Has(const std::string& name) const { return files.count(Fold(name)) != 0; }
  std::string Get(const std::string& name) const {
    const auto it = files.find(Fold(name));
    if (it == files.end()) {
      ADD_FAILURE() << "no file " << name;
      return {};
    }
    return it->second.second;
  }
  std::vector<Event> Messages() const {
    std::vector<Event> out;
    for (const Event& e : events)
      if (e.kind == "message") out.push_back(e);
    return out;
  }
  std::vector<std::string> Runs() const {
    std::vector<std::string> out;
    for (const Event& e : events)
      if (e.kind == "run") out.push_back(e.text);
    return out;
  }

  Answer Message(const std::string& text, const std::string& title, Buttons buttons) override {
    events.push_back({"message", text, title, buttons});
    if (buttons == Buttons::Ok) return Answer::Ok;
    if (answers.empty()) {
      ADD_FAILURE() << "unexpected question: " << text;
      return Answer::No;
    }
    const Answer a = answers.front();
    answers.pop_front();
    return a;
  }
  bool Run(const std::string& commandLine, WindowState state, bool wait) override {
    events.push_back({"run", commandLine, "", Buttons::Ok, state, wait});
    const std::string program = commandLine.substr(0, commandLine.find(' '));
    if (missingPrograms.count(program)) return false;
    if (regedit) RegistryEditor(commandLine);
    if (onRun) onRun(commandLine);
    return true;
  }
  void RegistryEditor(const std::string& commandLine) {
    if (commandLine == "regedit.exe /e !ALL.REG") {
      if (!failCreate.count(Fold("!ALL.REG"))) Put("!ALL.REG", registry.Export());
      return;
    }
    if (!commandLine.starts_with("regedit.exe ")) return;
    std::string file = commandLine.substr(12);
    while (file.starts_with(' ')) file.erase(0, 1);
    if (file.starts_with("/s ")) file.erase(0, 3);
    if (file.starts_with("/e ")) return;
    if (!Has(file) || failRead.count(Fold(file)) || importedLines == 0) return;
    std::string text = Get(file);
    // An import that ends early: only so many lines reach the registry.
    std::size_t at = 0;
    for (std::size_t n = 0; n < importedLines && at != std::string::npos; ++n) at = text.find("\r\n", at + 1);
    if (at != std::string::npos) text.resize(at + 2);
    registry.Import(text);
  }
  std::optional<std::string> GetEnv(const std::string& name) override {
    const auto it = env.find(name);
    if (it == env.end()) return std::nullopt;
    return it->second;
  }
  bool Exists(const std::string& name) override { return Has(name); }
  std::vector<std::string> Find(const std::string& pattern) override {
    const std::string suffix = Fold(pattern.substr(1));  // "*.Export.REG"
    std::vector<std::string> out;
    for (const auto& [key, file] : files)
      if (key.size() >= suffix.size() && key.compare(key.size() - suffix.size(), suffix.size(), suffix) == 0)
        out.push_back(file.first);
    return out;
  }
  bool Delete(const std::string& name) override {
    events.push_back({"delete", name, "", Buttons::Ok});
    if (failDelete.count(Fold(name))) return false;
    return files.erase(Fold(name)) != 0;
  }
  bool Rename(const std::string& from, const std::string& to) override {
    events.push_back({"rename", from + " -> " + to, "", Buttons::Ok});
    const auto it = files.find(Fold(from));
    if (it == files.end() || files.count(Fold(to)) != 0 || failDelete.count(Fold(from))) return false;
    auto file = std::move(it->second);
    files.erase(it);
    file.first = to;
    files[Fold(to)] = std::move(file);
    return true;
  }
  std::unique_ptr<InputFile> OpenRead(const std::string& name) override {
    if (failRead.count(Fold(name))) return nullptr;
    const auto it = files.find(Fold(name));
    if (it == files.end()) return nullptr;
    return std::make_unique<StringInput>(it->second.second, static_cast<std::size_t>(-1),
                                         readsShort.count(Fold(name)) ? 16 : 0);
  }
  std::unique_ptr<OutputFile> Create(const std::string& name) override {
    if (failCreate.count(Fold(name))) return nullptr;
    auto& file = files[Fold(name)];
    file.first = name;
    return std::make_unique<StringOutput>(file.second, failWrite.count(Fold(name)) != 0);
  }
  std::uint64_t Now() override { return ++clock; }
  KeyRead ReadKey(const std::string& path, KeyState& state, std::vector<RegistryValue>* values) override {
    ++keysRead;
    if (unreadableKeys.count(Fold(path))) return KeyRead::Unreadable;
    return registry.Read(path, state, values);
  }
  void BeginWait(const std::string& what) override {
    EXPECT_FALSE(waiting) << "waits do not nest: " << what;
    waiting = true;
    waits.push_back(what);
  }
  void EndWait() override {
    EXPECT_TRUE(waiting);
    waiting = false;
  }

  std::uint64_t clock = 1000;
  FakeRegistry registry{clock};
  bool regedit = false;
  std::size_t importedLines = static_cast<std::size_t>(-1);  // 0: the registry editor imports nothing
  std::set<std::string> unreadableKeys;  // folded paths
  std::atomic<unsigned long> keysRead{0};
  std::vector<std::string> waits;
  bool waiting = false;
};

// The registry holds what the snapshot shows, and the registry editor
// exports and imports it: the first command makes the snapshot.
struct Fixture {
  explicit Fixture(const std::string& snapshot, Settings settings = {}) : editor(host, std::move(settings)) {
    host.regedit = true;
    host.registry.Load(snapshot);
  }
  // Imports an undo file as the user would; the registry as it is then.
  std::string Undo(const std::string& undoFile) {
    host.registry.Import(host.Get(undoFile));
    return host.registry.Dump();
  }
  FakeHost host;
  Editor editor;
};

// UTF-16LE with byte-order mark, as the registry editor's "/e" writes it.
inline std::string Utf16(const std::u16string& text) {
  std::string out("\xFF\xFE", 2);
  for (const char16_t c : text) {
    out += static_cast<char>(c & 0xFF);
    out += static_cast<char>(c >> 8);
  }
  return out;
}

// Joins lines with CR LF after each.
inline std::string Lines(std::initializer_list<std::string_view> lines) {
  std::string out;
  for (const std::string_view l : lines) {
    out.append(l);
    out.append("\r\n");
  }
  return out;
}

}  // namespace vsk::reged::test
