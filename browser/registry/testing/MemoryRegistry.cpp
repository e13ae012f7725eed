/*
 * Keeps a registry in memory as one tree of nodes per root key, with access rights, planted faults
 * and a call log, so registry code can run without the system's own. A RegistryApi call turns its
 * handle into a node, meets the faults and rights that apply to it, does its work and ends in
 * Record. The helpers that take whole paths work on the same trees but pass by handles, rights,
 * faults and the log. Public methods take mutex_ or call one that does, and the internals rely on
 * it being held. Handles share ownership of their node, so a deleted key is still recognised as
 * deleted.
 */
#include "browser/registry/testing/MemoryRegistry.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <utility>

#include "browser/registry/DwordBytes.h"
#include "browser/registry/StringData.h"
#include "browser/registry/Text.h"
#include "browser/registry/ajRegistry.h"

namespace vsk::reg {
namespace {

constexpr Status kBadPathname = 161;
constexpr std::uint32_t kMaximumAllowed = 0x02000000;
constexpr std::uint32_t kDelete = 0x00010000;
// View flags of 64-bit Windows; they select nothing here.
constexpr std::uint32_t kWow64Flags = 0x0300;
// File times count steps of 100 nanoseconds, so ten million of them make a second.
constexpr std::uint64_t kOneSecond = 10'000'000;
// 2024-01-01 00:00 UTC as a file time.
constexpr std::uint64_t kStartClock = 133485408000000000ull;

// The short name of a root key, empty for the two the tree does not show.
std::string ShortRootName(Key root) {
  for (const TShortRootRec& r : ShortRootKeyTable)
    if (r.RootKey == root) return r.Name;
  return {};
}

// A root named by its long or its short name, letter case ignored.
bool NamesRoot(const std::string& name, const TRootRec& root) {
  // Two roots have no short name. Without the test for an empty one, an empty name would match
  // them.
  const std::string shortName = ShortRootName(root.RootKey);
  return SameFolded(name, root.Name) || (!shortName.empty() && SameFolded(name, shortName));
}

// Names are one whatever their letter case, in every script the registry
// folds ("Schlüssel" and "SCHLÜSSEL", "Привет" and "ПРИВЕТ" are one key;
// "Łukasz" and "Lukasz" are two).
bool SameName(const std::string& a, const std::string& b) { return SameFolded(a, b); }

// The UTF-16 units of a UTF-8 name, one at a time.
class Units {
 public:
  explicit Units(std::string_view text) : text_(text) {}
  bool Next(char16_t& unit) {
    // The second half of a surrogate pair goes out before any new text is read. Zero means that
    // nothing waits, which works because a low surrogate is at least 0xDC00.
    if (pending_) {
      unit = std::exchange(pending_, u'\0');
      return true;
    }
    if (at_ >= text_.size()) return false;
    const char32_t cp = NextCodePoint(text_, at_);
    if (cp >= 0x10000) {
      // A code point above 0xFFFF becomes two units. For U+1F600 the remainder is 0xF600, its
      // upper bits 0x3D give 0xD83D and its lower ten bits 0x200 give 0xDE00.
      unit = static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
      pending_ = static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
    } else {
      unit = static_cast<char16_t>(cp);
    }
    return true;
  }

 private:
  std::string_view text_;
  std::size_t at_ = 0;
  char16_t pending_ = 0;
};

// Counts UTF-16 units without the terminator, as the registry does: "Schlüssel" has length 9,
// though it takes 10 bytes in UTF-8.
std::uint32_t Length(const std::string& name) { return static_cast<std::uint32_t>(Utf16Length(name)); }

// Empty parts are dropped, so "A\\\\B\\" yields "A" and "B". A leading backslash leaves no trace
// in the result, which is why callers that refuse one look at the text itself.
std::vector<std::string> SplitPath(const std::string& path) {
  std::vector<std::string> parts;
  std::string part;
  for (char c : path) {
    if (c == '\\') {
      if (!part.empty()) parts.push_back(std::move(part));
      // A moved-from string has an unspecified value, so it is cleared before the next part is
      // collected.
      part.clear();
    } else {
      part += c;
    }
  }
  if (!part.empty()) parts.push_back(std::move(part));
  return parts;
}

// The low half comes first: 0x0000000100000002 becomes {2, 1}.
FileTime ToFileTime(std::uint64_t t) {
  return {static_cast<std::uint32_t>(t & 0xFFFFFFFFu), static_cast<std::uint32_t>(t >> 32)};
}

}  // namespace

// Sub keys come in the order of the UTF-16 units of their small letters, as
// Wine keeps them ("_x" before "alpha", "ü" before "Ł", "😀" before "Ａ").
bool MemoryRegistry::NameLess::operator()(const std::string& a, const std::string& b) const {
  // Comparing units and not code points matters above 0xFFFF: U+1F600 starts with 0xD83D and so
  // sorts before the full-width letters near 0xFF41, though its code point is larger.
  Units x(a), y(b);
  for (;;) {
    char16_t u = 0, v = 0;
    const bool more = x.Next(u);
    // When b ends first or both end together, a is not less. Equal names therefore give false both
    // ways, which a sorted container needs to treat them as one key. When only a ends, it is a
    // prefix of b and comes first.
    if (!y.Next(v)) return false;
    if (!more) return true;
    u = LowerUnit(u);
    v = LowerUnit(v);
    if (u != v) return u < v;
  }
}

// The roots are made once and share the starting time. They have no parent, which is how the
// deleting methods recognise them.
MemoryRegistry::MemoryRegistry() : clock_(kStartClock) {
  for (const TRootRec& r : LongRootKeyTable) {
    auto node = std::make_shared<Node>();
    node->name = r.Name;
    node->path = r.Name;
    node->lastWrite = clock_;
    roots_[r.RootKey] = node;
  }
}

MemoryRegistry::~MemoryRegistry() = default;

// --- internals (called with mutex_ held) ---

Status MemoryRegistry::Record(Op op, const std::string& path, std::uint32_t access, std::uint32_t options,
                              Status result) {
  // The status is handed back even when logging is off, so a caller can log and return in one
  // statement.
  if (recordCalls_) calls_.push_back({op, path, access, options, result});
  return result;
}

// Resolves a handle to its node and the rights it was opened with. Root keys need no opening and
// count as held with full access. A handle whose key has gone still fills node and access but
// gives kKeyDeleted; a number not in the table gives kInvalidHandle.
Status MemoryRegistry::Lookup(Key key, std::shared_ptr<Node>& node, std::uint32_t& access) const {
  if (auto root = roots_.find(key); root != roots_.end()) {
    node = root->second;
    access = kKeyAllAccess;
    return kSuccess;
  }
  auto it = handles_.find(key);
  if (it == handles_.end()) return kInvalidHandle;
  node = it->second.node;
  access = it->second.access;
  return node->deleted ? kKeyDeleted : kSuccess;
}

// The common start of the calls that work on an open key. A failure is already logged here, so
// callers return it as it is; on success nothing is logged yet and the caller must call Record
// itself. The fault is looked up before the right, so a planted code wins over kAccessDenied.
Status MemoryRegistry::Enter(Op op, Key key, std::uint32_t right, std::shared_ptr<Node>& node) {
  std::uint32_t access = 0;
  if (Status s = Lookup(key, node, access); s != kSuccess) return Record(op, {}, 0, 0, s);
  if (Status s = Injected(op, node->path); s != kSuccess) return Record(op, node->path, 0, 0, s);
  // Passes when any bit of right is held, so callers give a single right. The rights are those of
  // the handle, not the ones the key grants now.
  if (!(access & right)) return Record(op, node->path, 0, 0, kAccessDenied);
  return kSuccess;
}

// The first planted fault with the same operation and path decides. Paths compare without letter
// case and must start with the long root name, as node paths do.
Status MemoryRegistry::Injected(Op op, const std::string& path) {
  for (auto it = faults_.begin(); it != faults_.end(); ++it) {
    if (it->op != op || !SameName(it->path, path)) continue;
    // Copied first, because erasing a one-time fault invalidates the iterator.
    const Status code = it->code;
    if (it->times == Times::Once) faults_.erase(it);
    return code;
  }
  return kSuccess;
}

Key MemoryRegistry::NewHandle(std::shared_ptr<Node> node, std::uint32_t access) {
  const Key key = nextHandle_;
  nextHandle_ += 4;
  handles_[key] = Handle{std::move(node), access};
  return key;
}

// Each change moves the clock by one second, so a later write has a later time without any use of
// the real clock.
void MemoryRegistry::Touch(Node& node) {
  clock_ += kOneSecond;
  node.lastWrite = clock_;
}

// Callers search for the name first; adding one that exists would replace its node. The child
// points back to its parent without owning it, since the parent owns the child through subKeys.
std::shared_ptr<MemoryRegistry::Node> MemoryRegistry::AddChild(Node& parent, const std::string& name) {
  auto child = std::make_shared<Node>();
  child->name = name;
  child->path = parent.path + "\\" + name;
  child->parent = &parent;
  parent.subKeys[name] = child;
  // Touching the parent first gives parent and new child the same time.
  Touch(parent);
  child->lastWrite = clock_;
  return child;
}

// Marks the whole subtree, so a handle open on any key below also gets kKeyDeleted from Lookup.
// The parent pointers are cleared because a handle can keep a node alive longer than its parent.
// The caller removes the node itself from its parent's subKeys and must hold a reference to it
// meanwhile.
void MemoryRegistry::MarkDeleted(Node& node) {
  node.deleted = true;
  node.parent = nullptr;
  for (auto& [name, child] : node.subKeys) MarkDeleted(*child);
  node.subKeys.clear();
}

MemoryRegistry::Value* MemoryRegistry::FindValue(Node& node, const std::string& name) {
  for (Value& v : node.values)
    if (SameName(v.name, name)) return &v;
  return nullptr;
}

// Walks a full path such as "HKCU\\Software" from its root, named long or short. Gives null for an
// empty path, an unknown root or the first part that is absent.
std::shared_ptr<MemoryRegistry::Node> MemoryRegistry::Find(const std::string& path) const {
  std::vector<std::string> parts = SplitPath(path);
  if (parts.empty()) return nullptr;
  std::shared_ptr<Node> node;
  for (const TRootRec& r : LongRootKeyTable)
    if (NamesRoot(parts[0], r)) node = roots_.at(r.RootKey);
  for (std::size_t i = 1; node && i < parts.size(); ++i) {
    auto it = node->subKeys.find(parts[i]);
    node = it == node->subKeys.end() ? nullptr : it->second;
  }
  return node;
}

// Adds each absent key on the way, without checking rights. Roots are never created, so an unknown
// root gives null.
std::shared_ptr<MemoryRegistry::Node> MemoryRegistry::FindOrCreate(const std::string& path) {
  std::vector<std::string> parts = SplitPath(path);
  std::shared_ptr<Node> node = parts.empty() ? nullptr : Find(parts[0]);
  if (!node) return nullptr;
  for (std::size_t i = 1; i < parts.size(); ++i) {
    auto it = node->subKeys.find(parts[i]);
    node = it == node->subKeys.end() ? AddChild(*node, parts[i]) : it->second;
  }
  return node;
}

// Serves both opening and creating. All checks come before the first AddChild, so a refused call
// leaves the tree unchanged and does not write result or disposition.
Status MemoryRegistry::OpenOrCreate(Op op, Key parent, const std::string& subKey, std::uint32_t options,
                                    std::uint32_t access, bool create, Key* result, std::uint32_t* disposition) {
  std::shared_ptr<Node> node;
  std::uint32_t parentAccess = 0;
  if (Status s = Lookup(parent, node, parentAccess); s != kSuccess) return Record(op, {}, access, options, s);
  const std::vector<std::string> parts = SplitPath(subKey);
  // The path is built before the keys are looked for, so a failure can be logged and a fault can
  // be planted for a key that does not exist.
  std::string target = node->path;
  for (const std::string& p : parts) target += "\\" + p;
  if (!result) return Record(op, target, access, options, kInvalidParameter);
  if (!subKey.empty() && subKey[0] == '\\') return Record(op, target, access, options, kBadPathname);
  if (Status s = Injected(op, target); s != kSuccess) return Record(op, target, access, options, s);

  // Backup access passes by the rights only when creating, and only when both the option is given
  // and the privilege is held.
  const bool bypass = create && (options & kOptionBackupRestore) && backupPrivilege_;
  const std::uint32_t wanted = access & ~kWow64Flags;

  // Find the existing part of the path; creating needs the right to make
  // sub keys on the key that receives the first new one.
  std::size_t i = 0;
  for (; i < parts.size(); ++i) {
    auto it = node->subKeys.find(parts[i]);
    if (it == node->subKeys.end()) break;
    node = it->second;
  }
  bool created = false;
  if (i < parts.size()) {
    if (!create) return Record(op, target, access, options, kFileNotFound);
    // With no part found, the new key goes directly under the caller's handle, whose own rights
    // count. Otherwise it goes under an existing key further down, and what that key grants
    // counts. For "A\\B\\C" with only "A" present, "A" must grant kKeyCreateSubKey.
    const std::uint32_t rights = i == 0 ? parentAccess : node->granted;
    if (!bypass && !(rights & kKeyCreateSubKey)) return Record(op, target, access, options, kAccessDenied);
    for (; i < parts.size(); ++i) node = AddChild(*node, parts[i]);
    created = true;
  } else if (!bypass) {
    // A key that grants nothing refuses even a request for the maximum. Any other request must be
    // covered in full: one wanted bit outside granted is enough to refuse it. Keys passed on the
    // way are not checked.
    if (node->granted == 0) return Record(op, target, access, options, kAccessDenied);
    if (!(wanted & kMaximumAllowed) && (wanted & ~node->granted) != 0)
      return Record(op, target, access, options, kAccessDenied);
  }

  std::uint32_t held = wanted;
  // A request for the maximum is turned into real rights here, because Enter later tests the bits
  // stored with the handle.
  if (wanted & kMaximumAllowed) held = bypass ? kKeyAllAccess : node->granted;
  if (!create && parts.empty() && roots_.count(parent)) {
    // Opening a predefined root itself gives the root back, as advapi32 does.
    *result = parent;
  } else {
    *result = NewHandle(node, held);
  }
  // One new key anywhere on the path makes the whole call count as a creation.
  if (disposition) *disposition = created ? kCreatedNewKey : kOpenedExistingKey;
  return Record(op, target, access, options, kSuccess);
}

// --- RegistryApi ---

Status MemoryRegistry::CreateKeyEx(Key parent, const std::string& subKey, std::uint32_t options, std::uint32_t access,
                                   Key* result, std::uint32_t* disposition) {
  std::lock_guard lock(mutex_);
  return OpenOrCreate(Op::CreateKeyEx, parent, subKey, options, access, true, result, disposition);
}

Status MemoryRegistry::OpenKeyEx(Key parent, const std::string& subKey, std::uint32_t access, Key* result) {
  std::lock_guard lock(mutex_);
  return OpenOrCreate(Op::OpenKeyEx, parent, subKey, 0, access, false, result, nullptr);
}

// Closing a root succeeds and changes nothing. Lookup is not used, because a handle to a deleted
// key must still be closable.
Status MemoryRegistry::CloseKey(Key key) {
  std::lock_guard lock(mutex_);
  if (auto root = roots_.find(key); root != roots_.end())
    return Record(Op::CloseKey, root->second->path, 0, 0, kSuccess);
  auto it = handles_.find(key);
  if (it == handles_.end()) return Record(Op::CloseKey, {}, 0, 0, kInvalidHandle);
  // A copy, since erasing the handle may free the node that holds the path.
  const std::string path = it->second.node->path;
  // With a planted fault the handle stays in the table and still counts in OpenHandleCount.
  if (Status s = Injected(Op::CloseKey, path); s != kSuccess) return Record(Op::CloseKey, path, 0, 0, s);
  handles_.erase(it);
  return Record(Op::CloseKey, path, 0, 0, kSuccess);
}

Status MemoryRegistry::QueryInfoKey(Key key, char* className, std::uint32_t* classLen, std::uint32_t* subKeys,
                                    std::uint32_t* maxSubKeyLen, std::uint32_t* maxClassLen, std::uint32_t* values,
                                    std::uint32_t* maxValueNameLen, std::uint32_t* maxValueLen,
                                    std::uint32_t* securityDescriptorLen, FileTime* lastWriteTime) {
  std::lock_guard lock(mutex_);
  std::shared_ptr<Node> node;
  if (Status s = Enter(Op::QueryInfoKey, key, kKeyQueryValue, node); s != kSuccess) return s;
  const std::string& path = node->path;
  if (className && !classLen) return Record(Op::QueryInfoKey, path, 0, 0, kInvalidParameter);

  // The maxima count UTF-16 units without terminators, except longestData, which counts bytes.
  // They stay 0 for a key with no sub keys or values.
  std::uint32_t longestKey = 0, longestClass = 0, longestName = 0, longestData = 0;
  for (const auto& [name, child] : node->subKeys) {
    longestKey = std::max(longestKey, Length(name));
    longestClass = std::max(longestClass, Length(child->className));
  }
  for (const Value& v : node->values) {
    longestName = std::max(longestName, Length(v.name));
    longestData = std::max<std::uint32_t>(longestData, static_cast<std::uint32_t>(v.data.size()));
  }
  // The counts are written before the class name is looked at, so they are valid even when the
  // result is kMoreData.
  if (subKeys) *subKeys = static_cast<std::uint32_t>(node->subKeys.size());
  if (maxSubKeyLen) *maxSubKeyLen = longestKey;
  if (maxClassLen) *maxClassLen = longestClass;
  if (values) *values = static_cast<std::uint32_t>(node->values.size());
  if (maxValueNameLen) *maxValueNameLen = longestName;
  if (maxValueLen) *maxValueLen = longestData;
  if (securityDescriptorLen) *securityDescriptorLen = 20;
  if (lastWriteTime) *lastWriteTime = ToFileTime(node->lastWrite);

  Status result = kSuccess;
  // The class length is reported whether or not the name fitted, so a caller can size a buffer and
  // ask again. The capacity must include the terminator: a class of 4 units needs 5.
  if (classLen) {
    const std::uint32_t length = Length(node->className);
    if (className) {
      if (*classLen < length + 1) {
        result = kMoreData;
      } else {
        std::memcpy(className, node->className.c_str(), node->className.size() + 1);
      }
    }
    *classLen = length;
  }
  return Record(Op::QueryInfoKey, path, 0, 0, result);
}

Status MemoryRegistry::EnumKeyEx(Key key, std::uint32_t index, char* name, std::uint32_t* nameLen) {
  std::lock_guard lock(mutex_);
  std::shared_ptr<Node> node;
  if (Status s = Enter(Op::EnumKeyEx, key, kKeyEnumerateSubKeys, node); s != kSuccess) return s;
  const std::string& path = node->path;
  if (!name || !nameLen) return Record(Op::EnumKeyEx, path, 0, 0, kInvalidParameter);
  // Indexes are positions in the sorted order, from 0 to the count less one. Creating or deleting
  // a key between two calls shifts those behind it.
  if (index >= node->subKeys.size()) return Record(Op::EnumKeyEx, path, 0, 0, kNoMoreItems);
  const std::string& found = std::next(node->subKeys.begin(), index)->second->name;
  // Too small a buffer leaves the length as it was, as advapi32 does.
  const std::uint32_t length = Length(found);
  if (*nameLen < length + 1) return Record(Op::EnumKeyEx, path, 0, 0, kMoreData);
  std::memcpy(name, found.c_str(), found.size() + 1);
  *nameLen = length;
  return Record(Op::EnumKeyEx, path, 0, 0, kSuccess);
}

// Like EnumKeyEx, but the capacity comes by value and no length is given back, so a caller finds
// the length from the terminator.
Status MemoryRegistry::EnumKey(Key key, std::uint32_t index, char* name, std::uint32_t nameBufLen) {
  std::lock_guard lock(mutex_);
  std::shared_ptr<Node> node;
  if (Status s = Enter(Op::EnumKey, key, kKeyEnumerateSubKeys, node); s != kSuccess) return s;
  const std::string& path = node->path;
  if (!name) return Record(Op::EnumKey, path, 0, 0, kInvalidParameter);
  if (index >= node->subKeys.size()) return Record(Op::EnumKey, path, 0, 0, kNoMoreItems);
  const std::string& found = std::next(node->subKeys.begin(), index)->second->name;
  if (nameBufLen < Length(found) + 1) return Record(Op::EnumKey, path, 0, 0, kMoreData);
  std::memcpy(name, found.c_str(), found.size() + 1);
  return Record(Op::EnumKey, path, 0, 0, kSuccess);
}

Status MemoryRegistry::EnumValue(Key key, std::uint32_t index, char* name, std::uint32_t* nameLen, std::uint32_t* type,
                                 std::uint8_t* data, std::uint32_t* dataLen) {
  std::lock_guard lock(mutex_);
  std::shared_ptr<Node> node;
  if (Status s = Enter(Op::EnumValue, key, kKeyQueryValue, node); s != kSuccess) return s;
  const std::string& path = node->path;
  if (!name || !nameLen || (data && !dataLen)) return Record(Op::EnumValue, path, 0, 0, kInvalidParameter);
  if (index >= node->values.size()) return Record(Op::EnumValue, path, 0, 0, kNoMoreItems);
  // Values keep the order in which they were added, unlike sub keys, which are sorted.
  const Value& v = node->values[index];
  const auto size = static_cast<std::uint32_t>(v.data.size());
  const std::uint32_t length = Length(v.name);
  Status result = kSuccess;
  if (*nameLen < length + 1) result = kMoreData;
  // The capacity is compared before the next line overwrites it with the real size. That size is
  // reported even on kMoreData, while name, nameLen, type and data are then left as they were.
  if (data && *dataLen < size) result = kMoreData;
  if (dataLen) *dataLen = size;
  if (result != kSuccess) return Record(Op::EnumValue, path, 0, 0, result);
  std::memcpy(name, v.name.c_str(), v.name.size() + 1);
  *nameLen = length;
  if (type) *type = v.type;
  if (data && size) std::memcpy(data, v.data.data(), size);
  return Record(Op::EnumValue, path, 0, 0, kSuccess);
}

// With data null, this reports type and size and succeeds, so a caller can ask for the size first.
// With a buffer too small, it gives kMoreData and the size needed, type included, and copies no
// bytes.
Status MemoryRegistry::QueryValueEx(Key key, const std::string& name, std::uint32_t* type, std::uint8_t* data,
                                    std::uint32_t* dataLen) {
  std::lock_guard lock(mutex_);
  std::shared_ptr<Node> node;
  if (Status s = Enter(Op::QueryValueEx, key, kKeyQueryValue, node); s != kSuccess) return s;
  const std::string& path = node->path;
  if (data && !dataLen) return Record(Op::QueryValueEx, path, 0, 0, kInvalidParameter);
  const Value* v = FindValue(*node, name);
  if (!v) return Record(Op::QueryValueEx, path, 0, 0, kFileNotFound);
  const auto size = static_cast<std::uint32_t>(v->data.size());
  if (type) *type = v->type;
  if (data) {
    if (*dataLen < size) {
      *dataLen = size;
      return Record(Op::QueryValueEx, path, 0, 0, kMoreData);
    }
    // An empty value is skipped because data() of an empty vector may be null, which memcpy does
    // not accept.
    if (size) std::memcpy(data, v->data.data(), size);
  }
  if (dataLen) *dataLen = size;
  return Record(Op::QueryValueEx, path, 0, 0, kSuccess);
}

Status MemoryRegistry::SetValueEx(Key key, const std::string& name, std::uint32_t type, const std::uint8_t* data,
                                  std::uint32_t size) {
  std::lock_guard lock(mutex_);
  std::shared_ptr<Node> node;
  if (Status s = Enter(Op::SetValueEx, key, kKeySetValue, node); s != kSuccess) return s;
  const std::string& path = node->path;
  // Null data is accepted with size 0 and stores an empty value.
  if (!data && size) return Record(Op::SetValueEx, path, 0, 0, kInvalidParameter);
  std::vector<std::uint8_t> bytes(data, data + size);
  // Overwriting keeps the value's place in the order and the spelling of its name from when it was
  // added.
  if (Value* v = FindValue(*node, name)) {
    v->type = type;
    v->data = std::move(bytes);
  } else {
    node->values.push_back({name, type, std::move(bytes)});
  }
  Touch(*node);
  return Record(Op::SetValueEx, path, 0, 0, kSuccess);
}

// Later values move down by one index, so a caller that deletes while enumerating upwards would
// pass over the next one.
Status MemoryRegistry::DeleteValue(Key key, const std::string& name) {
  std::lock_guard lock(mutex_);
  std::shared_ptr<Node> node;
  if (Status s = Enter(Op::DeleteValue, key, kKeySetValue, node); s != kSuccess) return s;
  const std::string& path = node->path;
  auto it =
      std::find_if(node->values.begin(), node->values.end(), [&](const Value& v) { return SameName(v.name, name); });
  if (it == node->values.end()) return Record(Op::DeleteValue, path, 0, 0, kFileNotFound);
  node->values.erase(it);
  Touch(*node);
  return Record(Op::DeleteValue, path, 0, 0, kSuccess);
}

// The rights of the handle are not asked for; the key to be deleted must itself grant kDelete. An
// empty subKey means the key behind the handle.
Status MemoryRegistry::DeleteKey(Key parent, const std::string& subKey) {
  std::lock_guard lock(mutex_);
  std::shared_ptr<Node> node;
  std::uint32_t access = 0;
  if (Status s = Lookup(parent, node, access); s != kSuccess) return Record(Op::DeleteKey, {}, 0, 0, s);
  std::string target = node->path;
  for (const std::string& p : SplitPath(subKey)) target += "\\" + p;
  if (!subKey.empty() && subKey[0] == '\\') return Record(Op::DeleteKey, target, 0, 0, kBadPathname);
  if (Status s = Injected(Op::DeleteKey, target); s != kSuccess) return Record(Op::DeleteKey, target, 0, 0, s);
  for (const std::string& p : SplitPath(subKey)) {
    auto it = node->subKeys.find(p);
    if (it == node->subKeys.end()) return Record(Op::DeleteKey, target, 0, 0, kFileNotFound);
    node = it->second;
  }
  // Roots cannot go, and a key goes only when it grants DELETE and is empty
  // of sub keys.
  if (!node->parent || !(node->granted & kDelete) || !node->subKeys.empty())
    return Record(Op::DeleteKey, target, 0, 0, kAccessDenied);
  // Taken before MarkDeleted, which clears the parent pointer. The local node keeps the key alive,
  // so its name can still be read for the erase.
  Node& up = *node->parent;
  MarkDeleted(*node);
  up.subKeys.erase(node->name);
  Touch(up);
  return Record(Op::DeleteKey, target, 0, 0, kSuccess);
}

// --- test helpers ---

void MemoryRegistry::CreateKey(const std::string& path, const std::string& className) {
  std::lock_guard lock(mutex_);
  auto node = FindOrCreate(path);
  // An empty class name leaves an existing class and the write time alone.
  if (node && !className.empty()) {
    node->className = className;
    Touch(*node);
  }
}

// Creates the key when it is absent and does nothing for an unknown root. An existing value is
// overwritten in place, as in SetValueEx.
void MemoryRegistry::SetValue(const std::string& path, const std::string& name, std::uint32_t type,
                              const std::vector<std::uint8_t>& data) {
  std::lock_guard lock(mutex_);
  auto node = FindOrCreate(path);
  if (!node) return;
  if (Value* v = FindValue(*node, name)) {
    v->type = type;
    v->data = data;
  } else {
    node->values.push_back({name, type, data});
  }
  Touch(*node);
}

void MemoryRegistry::SetString(const std::string& path, const std::string& name, const std::string& text,
                               std::uint32_t type) {
  SetValue(path, name, type, StringData(text));
}

void MemoryRegistry::SetDword(const std::string& path, const std::string& name, std::uint32_t value) {
  const auto bytes = DwordBytes(value);
  SetValue(path, name, kRegDword, {bytes.begin(), bytes.end()});
}

bool MemoryRegistry::Exists(const std::string& path) const {
  std::lock_guard lock(mutex_);
  return Find(path) != nullptr;
}

std::optional<MemoryRegistry::Value> MemoryRegistry::ReadValue(const std::string& path, const std::string& name) const {
  std::lock_guard lock(mutex_);
  auto node = Find(path);
  if (!node) return std::nullopt;
  for (const Value& v : node->values)
    if (SameName(v.name, name)) return v;
  return std::nullopt;
}

// Gives the spelling each key was created with, in sorted order; a key that is absent gives an
// empty list, just like one without sub keys.
std::vector<std::string> MemoryRegistry::SubKeyNames(const std::string& path) const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> names;
  if (auto node = Find(path))
    for (const auto& [name, child] : node->subKeys) names.push_back(child->name);
  return names;
}

std::vector<MemoryRegistry::Value> MemoryRegistry::Values(const std::string& path) const {
  std::lock_guard lock(mutex_);
  auto node = Find(path);
  return node ? node->values : std::vector<Value>{};
}

// Unlike DeleteKey, this takes the sub keys along and asks for no rights, as if another program
// had removed the key while handles were open. Returns false for a root or an absent key.
bool MemoryRegistry::RemoveKey(const std::string& path) {
  std::lock_guard lock(mutex_);
  auto node = Find(path);
  if (!node || !node->parent) return false;
  Node& up = *node->parent;
  MarkDeleted(*node);
  up.subKeys.erase(node->name);
  Touch(up);
  return true;
}

// Creates the key when absent. Handles already open keep the rights they were given; only later
// opens and creations, and DeleteKey, see the new mask. A mask of 0 makes opening the key fail,
// but not the keys below it.
void MemoryRegistry::SetAccess(const std::string& path, std::uint32_t grantedMask) {
  std::lock_guard lock(mutex_);
  if (auto node = FindOrCreate(path)) node->granted = grantedMask;
}

void MemoryRegistry::SetBackupPrivilege(bool held) {
  std::lock_guard lock(mutex_);
  backupPrivilege_ = held;
}

void MemoryRegistry::FailOn(Op op, const std::string& path, Status code, Times times) {
  std::lock_guard lock(mutex_);
  // Kept in the registry's own spelling so that short root names match too.
  std::string full = path;
  std::vector<std::string> parts = SplitPath(path);
  if (!parts.empty()) {
    // "hkcu\\A" becomes "HKEY_CURRENT_USER\\A", the form Injected compares with. The key need not
    // exist.
    for (const TRootRec& r : LongRootKeyTable)
      if (NamesRoot(parts[0], r)) parts[0] = r.Name;
    full = parts[0];
    for (std::size_t i = 1; i < parts.size(); ++i) full += "\\" + parts[i];
  }
  faults_.push_back({op, full, code, times});
}

void MemoryRegistry::ClearFaults() {
  std::lock_guard lock(mutex_);
  faults_.clear();
}

// Opening a root itself gives the root back and adds no handle, so it is not counted. A count that
// returns to its earlier value shows that the code closed what it opened.
std::size_t MemoryRegistry::OpenHandleCount() const {
  std::lock_guard lock(mutex_);
  return handles_.size();
}

// Turning this off keeps the calls logged so far; ClearCalls removes them.
void MemoryRegistry::RecordCalls(bool on) {
  std::lock_guard lock(mutex_);
  recordCalls_ = on;
}

std::vector<MemoryRegistry::Call> MemoryRegistry::Calls() const {
  std::lock_guard lock(mutex_);
  return calls_;
}

void MemoryRegistry::ClearCalls() {
  std::lock_guard lock(mutex_);
  calls_.clear();
}

// Existing keys keep their times. The next change is stamped one second after the time set here.
void MemoryRegistry::SetClock(std::uint64_t fileTime) {
  std::lock_guard lock(mutex_);
  clock_ = fileTime;
}

std::uint64_t MemoryRegistry::Clock() const {
  std::lock_guard lock(mutex_);
  return clock_;
}

// Returns 0 when there is no such key.
std::uint64_t MemoryRegistry::LastWriteTime(const std::string& path) const {
  std::lock_guard lock(mutex_);
  auto node = Find(path);
  return node ? node->lastWrite : 0;
}

}  // namespace vsk::reg
