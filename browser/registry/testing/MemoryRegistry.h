#pragma once
// An in-memory registry with the behaviour of advapi32 that the browser
// depends on: predefined roots that are never closed, keys created along a
// path, UTF-8 names of any script whose letter case is folded as the
// registry folds it, lengths counted in UTF-16 characters, string data as
// UTF-16, sub keys in sorted order and values in creation order,
// ERROR_MORE_DATA with the needed size, per-key access rights and
// per-handle access masks, backup semantics, last write times.
// Tests install one with SetApi() and can make any operation on any key
// fail, count open handles and read back which calls were made.
//
// Paths of the test helpers are full paths with a long or short root name:
// "HKEY_CURRENT_USER\\Software\\X" or "HKCU\\Software\\X".
//
// Thread-safe: one mutex guards everything, since the search walks the
// registry from a worker thread while the window thread reads it.

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "browser/registry/RegistryApi.h"

namespace vsk::reg {

class MemoryRegistry : public RegistryApi {
 public:
  enum class Op {
    CreateKeyEx,
    OpenKeyEx,
    CloseKey,
    QueryInfoKey,
    EnumKeyEx,
    EnumKey,
    EnumValue,
    QueryValueEx,
    SetValueEx,
    DeleteValue,
    DeleteKey,
  };
  enum class Times { Once, Always };

  struct Value {
    std::string name;
    std::uint32_t type = kRegNone;
    std::vector<std::uint8_t> data;
  };

  // One call as the registry saw it: the key it acted on (the target of an
  // open, create or delete; the handle's key otherwise; empty for an
  // unknown handle), the access mask and options asked for, the result.
  struct Call {
    Op op;
    std::string path;
    std::uint32_t access = 0;
    std::uint32_t options = 0;
    Status result = kSuccess;
  };

  MemoryRegistry();
  ~MemoryRegistry() override;
  MemoryRegistry(const MemoryRegistry&) = delete;
  MemoryRegistry& operator=(const MemoryRegistry&) = delete;

  // RegistryApi
  Status CreateKeyEx(Key parent, const std::string& subKey, std::uint32_t options, std::uint32_t access, Key* result,
                     std::uint32_t* disposition) override;
  Status OpenKeyEx(Key parent, const std::string& subKey, std::uint32_t access, Key* result) override;
  Status CloseKey(Key key) override;
  Status QueryInfoKey(Key key, char* className, std::uint32_t* classLen, std::uint32_t* subKeys,
                      std::uint32_t* maxSubKeyLen, std::uint32_t* maxClassLen, std::uint32_t* values,
                      std::uint32_t* maxValueNameLen, std::uint32_t* maxValueLen, std::uint32_t* securityDescriptorLen,
                      FileTime* lastWriteTime) override;
  Status EnumKeyEx(Key key, std::uint32_t index, char* name, std::uint32_t* nameLen) override;
  Status EnumKey(Key key, std::uint32_t index, char* name, std::uint32_t nameBufLen) override;
  Status EnumValue(Key key, std::uint32_t index, char* name, std::uint32_t* nameLen, std::uint32_t* type,
                   std::uint8_t* data, std::uint32_t* dataLen) override;
  Status QueryValueEx(Key key, const std::string& name, std::uint32_t* type, std::uint8_t* data,
                      std::uint32_t* dataLen) override;
  Status SetValueEx(Key key, const std::string& name, std::uint32_t type, const std::uint8_t* data,
                    std::uint32_t size) override;
  Status DeleteValue(Key key, const std::string& name) override;
  Status DeleteKey(Key parent, const std::string& subKey) override;

  // --- Contents, set up without access checks, faults or call records ---
  // Creates the key and its parents; a class name given replaces the key's.
  void CreateKey(const std::string& path, const std::string& className = {});
  // Creates the key if needed; an existing value of that name is replaced in place.
  void SetValue(const std::string& path, const std::string& name, std::uint32_t type,
                const std::vector<std::uint8_t>& data);
  // REG_SZ (or REG_EXPAND_SZ) with its terminating zero, as UTF-16, the
  // form the registry keeps strings in.
  void SetString(const std::string& path, const std::string& name, const std::string& text,
                 std::uint32_t type = kRegSz);
  void SetDword(const std::string& path, const std::string& name, std::uint32_t value);
  bool Exists(const std::string& path) const;
  std::optional<Value> ReadValue(const std::string& path, const std::string& name) const;
  // Sub key names and values in enumeration order; empty for a missing key.
  std::vector<std::string> SubKeyNames(const std::string& path) const;
  std::vector<Value> Values(const std::string& path) const;
  // Removes a key with everything below it, as another program might;
  // handles still open on those keys then fail with ERROR_KEY_DELETED.
  bool RemoveKey(const std::string& path);

  // --- Access control ---
  // The rights a key grants to an ordinary open (creates the key if
  // needed). KEY_READ makes it read-only: opening with KEY_ALL_ACCESS or
  // 0x2001F fails with 5, KEY_READ works. 0 makes it unreadable. New keys
  // grant everything.
  void SetAccess(const std::string& path, std::uint32_t grantedMask);
  // Whether the process holds the backup and restore privileges: then
  // REG_OPTION_BACKUP_RESTORE ignores the keys' rights. On by default.
  void SetBackupPrivilege(bool held);

  // --- Fault injection ---
  // Makes op on the key at path (matched as the registry matches names) fail with code,
  // once or on every call, before it changes anything.
  void FailOn(Op op, const std::string& path, Status code, Times times = Times::Always);
  void ClearFaults();

  // --- Inspection ---
  // Handles opened and not yet closed (predefined roots not counted).
  std::size_t OpenHandleCount() const;
  // Calls are recorded only while switched on (off at the start), so a long
  // walk does not pile them up.
  void RecordCalls(bool on);
  std::vector<Call> Calls() const;
  void ClearCalls();

  // --- Clock ---
  // Sets the clock. Every change advances it by one second and stamps the
  // changed key (and the parent of a created or deleted key) with it.
  void SetClock(std::uint64_t fileTime);
  std::uint64_t Clock() const;
  // Last write time of a key (0 when missing).
  std::uint64_t LastWriteTime(const std::string& path) const;

 private:
  struct Node;
  struct NameLess {
    bool operator()(const std::string& a, const std::string& b) const;
  };
  struct Node {
    std::string name;
    std::string path;  // full path with the long root name
    std::string className;
    Node* parent = nullptr;  // valid while !deleted
    std::map<std::string, std::shared_ptr<Node>, NameLess> subKeys;
    std::vector<Value> values;
    std::uint32_t granted = kKeyAllAccess;
    std::uint64_t lastWrite = 0;
    bool deleted = false;
  };
  struct Handle {
    std::shared_ptr<Node> node;  // keeps a deleted key alive for its handles
    std::uint32_t access = 0;
  };
  struct Fault {
    Op op;
    std::string path;
    Status code;
    Times times;
  };
  struct Resolved;

  Status Record(Op op, const std::string& path, std::uint32_t access, std::uint32_t options, Status result);
  // The node behind a handle, with the access the handle holds.
  Status Lookup(Key key, std::shared_ptr<Node>& node, std::uint32_t& access) const;
  Status Injected(Op op, const std::string& path);
  // The start of every operation on an open handle: the handle looked up, an
  // injected fault, and the right the operation needs of the handle's
  // access. A failure is recorded and its code given back.
  Status Enter(Op op, Key key, std::uint32_t right, std::shared_ptr<Node>& node);
  Status OpenOrCreate(Op op, Key parent, const std::string& subKey, std::uint32_t options, std::uint32_t access,
                      bool create, Key* result, std::uint32_t* disposition);
  Key NewHandle(std::shared_ptr<Node> node, std::uint32_t access);
  void Touch(Node& node);
  std::shared_ptr<Node> Find(const std::string& path) const;
  std::shared_ptr<Node> FindOrCreate(const std::string& path);
  std::shared_ptr<Node> AddChild(Node& parent, const std::string& name);
  static void MarkDeleted(Node& node);
  static Value* FindValue(Node& node, const std::string& name);

  mutable std::mutex mutex_;
  std::map<Key, std::shared_ptr<Node>> roots_;
  std::unordered_map<Key, Handle> handles_;
  Key nextHandle_ = 0x1000;
  std::vector<Fault> faults_;
  std::vector<Call> calls_;
  std::uint64_t clock_;
  bool backupPrivilege_ = true;
  bool recordCalls_ = false;
};

// Installs a registry for the life of a scope and puts back the one before.
class ScopedApi {
 public:
  explicit ScopedApi(RegistryApi& api) : previous_(SetApi(&api)) {}
  ~ScopedApi() { SetApi(previous_); }
  ScopedApi(const ScopedApi&) = delete;
  ScopedApi& operator=(const ScopedApi&) = delete;

 private:
  RegistryApi* previous_;
};

}  // namespace vsk::reg
