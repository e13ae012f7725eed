#pragma once
// A key tree of the test's own under HKCU\Software\vsk-tests, removed with
// everything below it when the test ends. The editor never touches the
// registry itself; tests build and check the registry through this.

#include <windows.h>

#include <optional>
#include <string>

namespace vsk::reged::win::test {

struct RegValue {
  DWORD type;
  std::string data;  // UTF-8 text for the string types, else the bytes
  bool operator==(const RegValue&) const = default;
};

// A name no other key or value of the registry holds: prefix, process id,
// time and a running number. The tokens of one prefix in a process all have
// one length, so none is part of another: a search for one never meets the
// keys of another.
std::string UniqueToken(const char* prefix);

// The tree below a key of HKEY_CURRENT_USER (subPath in UTF-8) as the
// registry holds it, read through the wide functions, as text: a line
// "[path]" for each key (relative to the top, which is "[]"), below it its
// values as name=hex(type):bytes, names in UTF-8 and quoted (a lone
// surrogate as U+E000, as UnicodeRegFile takes it). Keys and values
// stand in the order of their names as the registry compares them (Wine
// keeps them sorted, Windows keeps values in the order they were made).
// Empty when the key is not there.
std::string DumpUserTree(const std::string& subPath);

class TestTree {
 public:
  TestTree();
  ~TestTree();
  TestTree(const TestTree&) = delete;
  TestTree& operator=(const TestTree&) = delete;

  const std::string& Name() const { return name_; }
  // "Software\vsk-tests\<name>" and the same under its long root name.
  const std::string& SubPath() const { return subPath_; }
  std::string FullPath() const { return "HKEY_CURRENT_USER\\" + subPath_; }

  // key is relative to the tree ("" is its top); sub keys are made as needed.
  void Set(const std::string& key, const std::string& name, DWORD type, const std::string& data);
  // The registry's own bytes as they stand (a string type's UTF-16 too).
  void SetWide(const std::string& key, const std::wstring& name, DWORD type, const std::string& data);
  void MakeKey(const std::string& key);
  bool HasKey(const std::string& key) const;
  std::optional<RegValue> Get(const std::string& key, const std::string& name) const;
  // The whole tree as DumpUserTree gives it.
  std::string Dump() const { return DumpUserTree(subPath_); }

 private:
  std::string Path(const std::string& key) const { return key.empty() ? subPath_ : subPath_ + "\\" + key; }
  std::string name_;
  std::string subPath_;
};

// A tree as a Unicode REG file ("Windows Registry Editor Version 5.00"
// after a byte-order mark), as the registry editor imports it. tree is REG
// text in UTF-8, lines ended by LF, with key lines relative to rootPath
// ("[]" is rootPath itself, "[a\\b]" a key below it); rootPath begins with a
// long root name. U+E000 in tree stands for a lone surrogate (U+DC01), which
// the registry allows in names and no UTF-8 text holds.
std::string UnicodeRegFile(const std::string& tree, const std::string& rootPath);

// A value anywhere under HKEY_CURRENT_USER.
std::optional<RegValue> ReadUserValue(const std::string& key, const std::string& name);
void WriteUserValue(const std::string& key, const std::string& name, const RegValue& value);
void DeleteUserValue(const std::string& key, const std::string& name);

}  // namespace vsk::reged::win::test
