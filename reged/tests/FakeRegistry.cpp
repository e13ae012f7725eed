/*
 * Keeps a tree of registry keys in memory, filled from REG text or by direct calls, and turns it
 * back into a REG file or a sorted dump. Imports and the public change calls take a new time from
 * the shared clock and pass it down to Create, Delete, Set and Unset. Where those add, remove or
 * alter a key below a root or a value, they stamp the key concerned and drop the text kept by
 * Load. Export hands back that text while it is still held and otherwise writes out the tree.
 */
#include "reged/tests/FakeRegistry.h"

#include <algorithm>

#include "reged/RegFileForm.h"
#include "reged/Text.h"
#include "reged/Unicode.h"

namespace vsk::reged::test {
namespace {

// Create accepts a root only if its folded name stands here, and Export and Dump look roots up by
// these spellings, so they must equal what RegistryFold gives. The order is that of the output:
// HKEY_CURRENT_CONFIG comes last, where the map would sort it second.
constexpr std::string_view kRoots[] = {"HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE", "HKEY_USERS",
                                       "HKEY_CURRENT_CONFIG"};

// Gives at least one name, even for an empty path, so callers may use names[0] unchecked. Empty
// parts are kept: "A\" gives "A" and "".
std::vector<std::string> Names(const std::string& path) {
  std::vector<std::string> names;
  std::size_t from = 0;
  for (;;) {
    const std::size_t slash = path.find('\\', from);
    // Without a further backslash the count is huge, and substr cuts it to the rest of the path.
    names.push_back(path.substr(from, slash - from));
    if (slash == std::string::npos) return names;
    from = slash + 1;
  }
}

// The lines of a text, split at CR LF (a lone CR ends a line too).
std::vector<std::string> SplitLines(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t from = 0;
  // A line end at the very end of the text adds no empty line: "A\r\nB\r\n" gives "A" and "B". A
  // lone LF stays inside its line.
  while (from < text.size()) {
    std::size_t cr = text.find('\r', from);
    if (cr == std::string_view::npos) cr = text.size();
    lines.emplace_back(text.substr(from, cr - from));
    from = cr + 1;
    if (from < text.size() && text[from] == '\n') ++from;
  }
  return lines;
}


// The value's lines as the registry editor's export writes them, in the
// form the editor holds text in.
std::vector<std::string> ExportLines(const std::string& name, const ValueBytes& value) {
  const std::string head = name.empty() ? std::string("@") : "\"" + EscapeRegString(name) + "\"";
  if (value.type == kRegSz) {
    // Up to the first NUL, whatever follows it.
    std::u16string text = Utf16OfBytes(value.data);
    text = text.substr(0, text.find(u'\0'));
    return {head + "=\"" + EscapeRegString(Utf8FromUtf16(text)) + "\""};
  }
  if (value.type == kRegDword) {
    std::uint32_t number = 0;
    // Lowest byte first; missing bytes count as zero and those after the fourth are dropped. The
    // two bytes 01 02 become 0x0201, written as dword:00000201.
    for (std::size_t i = 0; i < 4 && i < value.data.size(); ++i)
      number |= static_cast<std::uint32_t>(static_cast<unsigned char>(value.data[i])) << (8 * i);
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string digits;
    for (int shift = 28; shift >= 0; shift -= 4) digits += kDigits[(number >> shift) & 15];
    return {head + "=dword:" + digits};
  }
  // Held text is UTF-8 even inside these hex lists, so the UTF-16 bytes are converted first: "ä"
  // is listed as c3,a4. RegFileBytes later turns the list into the form of the file.
  if (value.type == kRegExpandSz || value.type == kRegMultiSz) {
    return HexValueLines(head + (value.type == kRegExpandSz ? "=hex(2):" : "=hex(7):"),
                         Utf8FromUtf16(Utf16OfBytes(value.data)));
  }
  return *ExactValueLines(head, value);
}

// Leaves out the time stamps, so states reached at different times compare equal. A value "a" of
// type 1 with bytes 31 00 gives "  a 1:3100".
void DumpKey(const FakeRegistry::Key& key, const std::string& path, std::string& out) {
  static constexpr char kDigits[] = "0123456789abcdef";
  out += "[" + path + "]\n";
  // Windows keeps values in the order they were made, Wine sorted: a state
  // is the same in either order.
  std::vector<std::pair<std::string, ValueBytes>> values = key.values;
  std::sort(values.begin(), values.end(),
            [](const auto& a, const auto& b) { return RegistryFold(a.first) < RegistryFold(b.first); });
  for (const auto& [name, value] : values) {
    out += "  " + name + " " + std::to_string(value.type) + ":";
    for (const char c : value.data) {
      // The cast keeps bytes from 0x80 up from becoming negative indexes where char is signed.
      out += kDigits[static_cast<unsigned char>(c) >> 4];
      out += kDigits[static_cast<unsigned char>(c) & 15];
    }
    out += "\n";
  }
  for (const auto& [folded, sub] : key.subKeys) DumpKey(*sub, path + "\\" + sub->name, out);
}

void ExportKey(const FakeRegistry::Key& key, const std::string& path, std::string& out) {
  out += "[" + path + "]\r\n";
  for (const auto& [name, value] : key.values)
    for (const std::string& line : ExportLines(name, value)) out += line + "\r\n";
  out += "\r\n";
  for (const auto& [folded, sub] : key.subKeys) ExportKey(*sub, path + "\\" + sub->name, out);
}

}  // namespace

FakeRegistry::Key* FakeRegistry::FindKey(const std::string& path) {
  return const_cast<Key*>(static_cast<const FakeRegistry*>(this)->Find(path));
}

// Null when the root or a later part is missing. Create refuses empty names, so a path with a
// trailing backslash finds nothing.
const FakeRegistry::Key* FakeRegistry::Find(const std::string& path) const {
  const std::vector<std::string> names = Names(path);
  const auto root = roots_.find(RegistryFold(names[0]));
  if (root == roots_.end()) return nullptr;
  const Key* key = root->second.get();
  for (std::size_t i = 1; i < names.size() && key; ++i) {
    const auto it = key->subKeys.find(RegistryFold(names[i]));
    key = it == key->subKeys.end() ? nullptr : it->second.get();
  }
  return key;
}

// Returns the key at the path, making the missing ones on the way, or null for an unknown root or
// an empty part. Both checks come before the first insertion, so a refused path leaves the tree as
// it was.
FakeRegistry::Key* FakeRegistry::Create(const std::string& path, std::uint64_t time) {
  const std::vector<std::string> names = Names(path);
  const std::string root = RegistryFold(names[0]);
  if (std::find(std::begin(kRoots), std::end(kRoots), root) == std::end(kRoots)) return nullptr;
  for (const std::string& name : names)
    if (name.empty()) return nullptr;
  std::unique_ptr<Key>& top = roots_[root];
  if (!top) {
    top = std::make_unique<Key>();
    top->name = names[0];
  }
  Key* key = top.get();
  for (std::size_t i = 1; i < names.size(); ++i) {
    std::unique_ptr<Key>& sub = key->subKeys[RegistryFold(names[i])];
    if (!sub) {
      sub = std::make_unique<Key>();
      sub->name = names[i];
      sub->lastWrite = time;
      // A new subkey changes its parent too. Keys that already exist and gain no direct subkey
      // keep their stamp.
      key->lastWrite = time;
      Changed();
    }
    key = sub.get();
  }
  return key;
}

// Removes the key with its whole subtree, which it owns, and stamps the parent. A path without a
// backslash names a root, and that is refused.
bool FakeRegistry::Delete(const std::string& path, std::uint64_t time) {
  const std::size_t slash = path.rfind('\\');
  if (slash == std::string::npos) return false;
  Key* parent = FindKey(path.substr(0, slash));
  if (!parent || parent->subKeys.erase(RegistryFold(path.substr(slash + 1))) == 0) return false;
  parent->lastWrite = time;
  Changed();
  return true;
}

void FakeRegistry::Set(Key& key, const std::string& name, const ValueBytes& value, std::uint64_t time) {
  for (auto& [held, bytes] : key.values) {
    if (!SameRegistryName(held, name)) continue;
    if (bytes == value) return;  // the registry leaves a key alone that nothing changes in
    // The value keeps its place and the spelling of its name; only type and data change.
    bytes = value;
    key.lastWrite = time;
    Changed();
    return;
  }
  key.values.emplace_back(name, value);
  key.lastWrite = time;
  Changed();
}

bool FakeRegistry::Unset(Key& key, const std::string& name, std::uint64_t time) {
  const auto it = std::find_if(key.values.begin(), key.values.end(),
                               [&](const auto& held) { return SameRegistryName(held.first, name); });
  if (it == key.values.end()) return false;
  key.values.erase(it);
  key.lastWrite = time;
  Changed();
  return true;
}

// The order matters: importing stamps keys with the current time and drops the kept text, so the
// stamps are zeroed and the text stored afterwards.
void FakeRegistry::Load(const std::string& text) {
  roots_.clear();
  ImportHeld(text);
  const auto stampOld = [](auto& self, Key& key) -> void {
    key.lastWrite = 0;
    for (auto& [folded, sub] : key.subKeys) self(self, *sub);
  };
  for (auto& [folded, root] : roots_) stampOld(stampOld, *root);
  loadedText_ = text;
}

std::string FakeRegistry::Export() const {
  std::string text;
  if (loadedText_) {
    text = *loadedText_;
  } else {
    text = "REGEDIT4\r\n\r\n";
    for (const std::string_view root : kRoots) {
      const auto it = roots_.find(std::string(root));
      if (it != roots_.end()) ExportKey(*it->second, it->second->name, text);
    }
  }
  // As the registry editor's "/e" writes it where the text needs the
  // Unicode form, and as an old one writes REGEDIT4 where it does not.
  return RegFileBytes(text);
}

bool FakeRegistry::Import(const std::string& file) {
  const std::optional<std::string> text = HeldRegText(file);
  return text && ImportHeld(*text);
}

bool FakeRegistry::ImportHeld(const std::string& text) {
  const std::vector<std::string> lines = SplitLines(text);
  if (lines.empty() || lines[0] != "REGEDIT4") return false;
  // One time for the whole file, taken only once the heading is accepted.
  const std::uint64_t time = ++clock_;
  Key* current = nullptr;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (line.starts_with("[-") && line.back() == ']') {
      Delete(line.substr(2, line.size() - 3), time);
      // The deletion may have freed the key that current points to, and value lines after it
      // belong to no key.
      current = nullptr;
      continue;
    }
    if (line.starts_with("[")) {
      // After a key line that is refused, current is null, so the values below it are dropped
      // instead of landing in the key before.
      current = line.back() == ']' && BeginsWithRootKey(line) ? Create(line.substr(1, line.size() - 2), time) : nullptr;
      continue;
    }
    // Continuation lines are gathered before the checks below, so those of a dropped value are
    // consumed with it and not read as lines of their own.
    std::vector<std::string_view> value{line};
    while (EndsWithBackslash(value.back()) && i + 1 < lines.size()) value.push_back(lines[++i]);
    ValueLineParts parts;
    if (!current || !SplitValueLine(line, parts)) continue;
    const std::string name = line[0] == '@' ? std::string() : UnescapeRegString(line.substr(1, parts.nameEnd - 1));
    if (line.substr(parts.equals) == "=-") {
      Unset(*current, name, time);
    } else if (const std::optional<ValueBytes> bytes = ImportedValue(value)) {
      Set(*current, name, *bytes, time);
    }
  }
  return true;
}

void FakeRegistry::Plant(const std::string& path, const std::string& name, const ValueBytes& value) {
  // Create and Set drop the kept text, so it is taken out first and put back after. While it is
  // held, Export goes on giving it without the planted value.
  std::optional<std::string> text = std::move(loadedText_);
  if (Key* key = Create(path, 0)) Set(*key, name, value, 0);
  loadedText_ = std::move(text);
}

void FakeRegistry::SetValue(const std::string& path, const std::string& name, const ValueBytes& value) {
  const std::uint64_t time = ++clock_;
  if (Key* key = Create(path, time)) Set(*key, name, value, time);
}

void FakeRegistry::DeleteValue(const std::string& path, const std::string& name) {
  // The clock moves on only if the key exists, whereas MakeKey and DeleteKey advance it in either
  // case.
  if (Key* key = FindKey(path)) Unset(*key, name, ++clock_);
}

void FakeRegistry::MakeKey(const std::string& path) { Create(path, ++clock_); }

void FakeRegistry::DeleteKey(const std::string& path) { Delete(path, ++clock_); }

std::optional<ValueBytes> FakeRegistry::Value(const std::string& path, const std::string& name) const {
  const Key* key = Find(path);
  if (!key) return std::nullopt;
  for (const auto& [held, bytes] : key->values)
    if (SameRegistryName(held, name)) return bytes;
  return std::nullopt;
}

// For a missing key, state and values are left untouched. A null values asks for the counts and
// the stamp alone.
KeyRead FakeRegistry::Read(const std::string& path, KeyState& state, std::vector<RegistryValue>* values) const {
  const Key* key = Find(path);
  if (!key) return KeyRead::Missing;
  state.lastWrite = key->lastWrite;
  state.subKeys = static_cast<std::uint32_t>(key->subKeys.size());
  state.values = static_cast<std::uint32_t>(key->values.size());
  if (values) {
    values->clear();
    for (const auto& [name, bytes] : key->values) values->push_back({name, true, bytes.type, bytes.data});
  }
  return KeyRead::Read;
}

std::string FakeRegistry::Dump() const {
  std::string out;
  for (const std::string_view root : kRoots) {
    const auto it = roots_.find(std::string(root));
    if (it != roots_.end()) DumpKey(*it->second, it->second->name, out);
  }
  return out;
}

}  // namespace vsk::reged::test
