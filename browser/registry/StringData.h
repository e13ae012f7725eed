#pragma once
// The data of the string types as the registry keeps them: UTF-16 units,
// the lowest byte first, each string ended by a zero unit. The wide
// functions hand them over as they are; these turn them into text and back.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vsk::reg {

// The data of a REG_SZ holding text, with its terminating zero.
std::vector<std::uint8_t> StringData(std::string_view text);

// The text of REG_SZ or REG_EXPAND_SZ data: its units up to the first zero,
// or all of them when there is none. An odd last byte is no unit and is
// left out.
std::string TextOfStringData(const std::uint8_t* data, std::size_t length);

// REG_MULTI_SZ data as one line: every zero unit a blank, so the strings
// stand one blank apart and the terminating zeros end as trailing blanks.
std::string MultiStringLine(const std::uint8_t* data, std::size_t length);

}  // namespace vsk::reg
