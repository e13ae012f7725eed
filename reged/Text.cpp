#include "reged/Text.h"

#include <cstdint>
#include <cstring>

namespace vsk::reged {

void UpperCopy(const char* src, char* dst, std::size_t size) {
  // Eight bytes at a time: this runs over every byte of a snapshot. A byte
  // gets 0x20 taken off when it lies in 'a'..'z'; bytes from 0x80 on stay.
  constexpr std::uint64_t kOnes = 0x0101010101010101ull;
  constexpr std::uint64_t kHigh = 0x8080808080808080ull;
  std::size_t i = 0;
  for (; i + 8 <= size; i += 8) {
    std::uint64_t x;
    std::memcpy(&x, src + i, 8);
    const std::uint64_t low7 = x & ~kHigh;
    const std::uint64_t atLeastA = low7 + (0x80 - 'a') * kOnes;
    const std::uint64_t aboveZ = low7 + (0x80 - 'z' - 1) * kOnes;
    const std::uint64_t lower = (atLeastA ^ aboveZ) & ~x & kHigh;
    x ^= lower >> 2;
    std::memcpy(dst + i, &x, 8);
  }
  for (; i < size; ++i) dst[i] = UpperChar(src[i]);
}

std::string Upper(std::string_view text) {
  std::string out(text.size(), '\0');
  UpperCopy(text.data(), out.data(), text.size());
  return out;
}

std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to) {
  if (from.empty()) return std::string(text);
  std::string out;
  out.reserve(text.size());
  std::size_t pos = 0;
  for (;;) {
    const std::size_t hit = text.find(from, pos);
    if (hit == std::string_view::npos) break;
    out.append(text, pos, hit - pos);
    out.append(to);
    pos = hit + from.size();
  }
  out.append(text, pos);
  return out;
}

void ReplaceInRaw(std::string_view raw, std::string_view upper, std::string_view needle, std::string_view replacement,
                  std::string& out) {
  std::size_t pos = 0;
  for (;;) {
    const std::size_t hit = needle.empty() ? std::string_view::npos : upper.find(needle, pos);
    if (hit == std::string_view::npos) break;
    out.append(raw, pos, hit - pos);
    out.append(replacement);
    pos = hit + needle.size();
  }
  out.append(raw, pos);
}

std::string_view TrimBlanks(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  const std::size_t last = text.find_last_not_of(' ');
  return text.substr(first, last - first + 1);
}

bool Contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

bool BeginsWithRootKey(std::string_view line) {
  static constexpr std::string_view kRoots[] = {"HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE",
                                                "HKEY_USERS", "HKEY_CURRENT_CONFIG"};
  if (line.empty() || line[0] != '[') return false;
  const std::string head = Upper(line.substr(1, 20));
  const std::string_view rest = head;
  for (const std::string_view root : kRoots) {
    if (rest.size() > root.size() && rest.compare(0, root.size(), root) == 0 &&
        (rest[root.size()] == '\\' || rest[root.size()] == ']'))
      return true;
  }
  return false;
}

}  // namespace vsk::reged
