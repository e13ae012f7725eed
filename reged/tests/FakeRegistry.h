#pragma once
// A registry in memory for the editor's tests, with what the registry editor
// does to it: a full export in the REGEDIT4 form and the import of a REG
// file. Keys are kept in sorted order (letter case ignored) as Wine keeps
// them, values in the order they were made; names are compared as the
// registry compares them. Every change stamps the keys it touches with the
// time of a clock the test host shares, as the registry does.
//
// The export is as lossy as the registry editor's: a string stops at its
// first NUL, and a double word of another length than four bytes is written
// as one of four.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "reged/RegFormat.h"
#include "reged/RegedHost.h"

namespace vsk::reged::test {

class FakeRegistry {
 public:
  struct Key {
    std::string name;
    std::uint64_t lastWrite = 0;
    std::vector<std::pair<std::string, ValueBytes>> values;
    std::map<std::string, std::unique_ptr<Key>> subKeys;  // by folded name
  };

  explicit FakeRegistry(std::uint64_t& clock) : clock_(clock) {}

  // Sets the registry to what a REG text as the editor holds it (UTF-8)
  // says, stamped as old (time 0); until the next change, Export() gives
  // that text back in the registry editor's form.
  void Load(const std::string& text);
  std::string Export() const;
  // Applies a REG file as the registry editor does (REGEDIT4, or the
  // Unicode form after its byte-order mark); false when it is no REG file.
  bool Import(const std::string& file);

  // A value as the registry holds it, which the export then shows as it
  // does (a string cut at a NUL, say): stamped as old, the text kept.
  void Plant(const std::string& path, const std::string& name, const ValueBytes& value);

  // Changes made by others, stamped now.
  void SetValue(const std::string& path, const std::string& name, const ValueBytes& value);
  void DeleteValue(const std::string& path, const std::string& name);
  void MakeKey(const std::string& path);
  void DeleteKey(const std::string& path);

  const Key* Find(const std::string& path) const;
  std::optional<ValueBytes> Value(const std::string& path, const std::string& name) const;
  KeyRead Read(const std::string& path, KeyState& state, std::vector<RegistryValue>* values) const;

  // Every key and value, one line each, for comparing two states.
  std::string Dump() const;

 private:
  bool ImportHeld(const std::string& text);
  Key* FindKey(const std::string& path);
  Key* Create(const std::string& path, std::uint64_t time);
  bool Delete(const std::string& path, std::uint64_t time);
  void Set(Key& key, const std::string& name, const ValueBytes& value, std::uint64_t time);
  bool Unset(Key& key, const std::string& name, std::uint64_t time);
  void Changed() { loadedText_.reset(); }

  std::uint64_t& clock_;
  std::map<std::string, std::unique_ptr<Key>> roots_;  // by folded long root name
  std::optional<std::string> loadedText_;
};

}  // namespace vsk::reged::test
