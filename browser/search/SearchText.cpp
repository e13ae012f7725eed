/*
 * Three stateless text helpers for the search, none calling another.
 */
#include "browser/search/SearchText.h"

#include <algorithm>

#include "browser/registry/AnsiText.h"

namespace vsk::search {

std::string EscapeText(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 8);
  for (char c : text) {
    // Both characters get a backslash, so the four characters a\b" come out as the six a\\b\".
    if (c == '\\' || c == '"') out += '\\';
    out += c;
  }
  return out;
}

bool ContainsText(std::string_view text, std::string_view searchText) {
  // std::search finds an empty pattern at the start of a non-empty text, so the empty case is
  // refused first.
  if (searchText.empty() || searchText.size() > text.size()) return false;
  const auto same = [](char a, char b) {
    return vsk::UpperAnsi(static_cast<unsigned char>(a)) == vsk::UpperAnsi(static_cast<unsigned char>(b));
  };
  return std::search(text.begin(), text.end(), searchText.begin(), searchText.end(), same) != text.end();
}

const char* ResultTypeName(std::uint32_t type) {
  switch (type) {
    case 0: return "REG_NONE";
    case 1: return "REG_SZ";
    case 2: return "REG_EXPAND_SZ";
    case 3: return "REG_BINARY";
    case 4: return "REG_DWORD";
    case 7: return "REG_MULTI_SZ";
    default: return "";
  }
}

}  // namespace vsk::search
