/*
 * Keeps bytes in a two-level map and runs every key path and value name through RegistryFold, on
 * storing and on lookup, so spellings that fold alike reach one entry.
 */
#include "reged/KnownFacts.h"

namespace vsk::reged {

void ExactValues::Add(std::string_view keyPath, std::string_view valueName, ValueBytes bytes) {
  // Adding the same folded pair again replaces the earlier bytes.
  keys_[RegistryFold(keyPath)][RegistryFold(valueName)] = std::move(bytes);
}

const ValueBytes* ExactValues::Find(std::string_view keyPath, std::string_view valueName) const {
  const auto key = keys_.find(RegistryFold(keyPath));
  if (key == keys_.end()) return nullptr;
  const auto value = key->second.find(RegistryFold(valueName));
  return value == key->second.end() ? nullptr : &value->second;
}

bool ExactValues::HasKey(std::string_view keyPath) const { return keys_.find(RegistryFold(keyPath)) != keys_.end(); }

std::size_t ExactValues::Size() const {
  std::size_t n = 0;
  for (const auto& [key, values] : keys_) n += values.size();
  return n;
}

}  // namespace vsk::reged
