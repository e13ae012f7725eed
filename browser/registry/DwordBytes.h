#pragma once
// The data of a REG_DWORD: four bytes, the lowest first, whatever the
// processor's own order.

#include <array>
#include <cstddef>
#include <cstdint>

namespace vsk::reg {

inline std::array<std::uint8_t, 4> DwordBytes(std::uint32_t value) {
  return {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
          static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
}

// The number in the first four bytes of data; data shorter than that counts
// its missing high bytes as zero.
inline std::uint32_t DwordFromBytes(const std::uint8_t* data, std::size_t length) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < 4 && i < length; ++i) value |= static_cast<std::uint32_t>(data[i]) << (8 * i);
  return value;
}

}  // namespace vsk::reg
