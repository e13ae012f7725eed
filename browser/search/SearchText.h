#pragma once
// Text helpers of the search: the part match, the escaping of string data
// and the type names of result rows. Text is single-byte ANSI (Windows-1252).

#include <cstdint>
#include <string>
#include <string_view>

namespace vsk::search {

// A backslash before every backslash and every double quote.
std::string EscapeText(std::string_view text);

// Part match: the search text occurs in the text, letter case ignored under
// the Windows-1252 case mapping. An empty search text occurs nowhere.
bool ContainsText(std::string_view text, std::string_view searchText);

// The "Typ" column: the six names result rows carry, empty for the rest.
const char* ResultTypeName(std::uint32_t type);

}  // namespace vsk::search
