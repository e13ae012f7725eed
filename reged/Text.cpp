#include "reged/Text.h"

#include "reged/LetterCase.h"

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vsk::reged {

std::size_t UpperCopy(const char* src, char* dst, std::size_t size) {
  // This runs over every byte of a snapshot: ASCII in bulk, and only where
  // a byte of another character stands, the letters beyond it.
  std::size_t i = 0;
  bool beyondAscii = false;
#if defined(__SSE2__)
  // Sixteen bytes at a time: moved so that a..z are the 26 smallest signed
  // bytes, they lose 0x20.
  const __m128i bias = _mm_set1_epi8(static_cast<char>(0x80 - 'a'));
  const __m128i limit = _mm_set1_epi8(static_cast<char>(0x80 + 26));
  const __m128i bit = _mm_set1_epi8(0x20);
  __m128i seen = _mm_setzero_si128();
  for (; i + 16 <= size; i += 16) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
    seen = _mm_or_si128(seen, x);
    const __m128i lower = _mm_cmplt_epi8(_mm_add_epi8(x, bias), limit);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_sub_epi8(x, _mm_and_si128(lower, bit)));
  }
  beyondAscii = _mm_movemask_epi8(seen) != 0;
#endif
  // Eight bytes at a time: a byte gets 0x20 taken off when it lies in
  // 'a'..'z'; bytes from 0x80 on stay.
  constexpr std::uint64_t kOnes = 0x0101010101010101ull;
  constexpr std::uint64_t kHigh = 0x8080808080808080ull;
  for (; i + 8 <= size; i += 8) {
    std::uint64_t x;
    std::memcpy(&x, src + i, 8);
    const std::uint64_t low7 = x & ~kHigh;
    const std::uint64_t atLeastA = low7 + (0x80 - 'a') * kOnes;
    const std::uint64_t aboveZ = low7 + (0x80 - 'z' - 1) * kOnes;
    const std::uint64_t lower = (atLeastA ^ aboveZ) & ~x & kHigh;
    beyondAscii = beyondAscii || (x & kHigh) != 0;
    x ^= lower >> 2;
    std::memcpy(dst + i, &x, 8);
  }
  for (; i < size; ++i) {
    beyondAscii = beyondAscii || static_cast<unsigned char>(src[i]) >= 0x80;
    dst[i] = UpperChar(src[i]);
  }
  return beyondAscii ? FoldNonAscii(src, dst, size) : 0;
}

const char* FindBytes(const char* text, std::size_t size, std::string_view part) {
  const std::size_t n = part.size();
  if (n == 0) return text;
  if (size < n) return nullptr;
  if (n == 1) return static_cast<const char*>(std::memchr(text, part[0], size));
  std::size_t i = 0;
#if defined(__SSE2__)
  // Candidates where the first and the last byte of part both stand, sixteen
  // places at a time; only those are compared whole. Much faster than a
  // general search on texts where part's beginning recurs everywhere.
  const __m128i first = _mm_set1_epi8(part[0]);
  const __m128i last = _mm_set1_epi8(part[n - 1]);
  for (; i + n - 1 + 16 <= size; i += 16) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i + n - 1));
    unsigned mask =
        static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, first), _mm_cmpeq_epi8(b, last))));
    while (mask != 0) {
      const unsigned at = static_cast<unsigned>(__builtin_ctz(mask));
      if (std::memcmp(text + i + at + 1, part.data() + 1, n - 2) == 0) return text + i + at;
      mask &= mask - 1;
    }
  }
#endif
  const std::size_t at = std::string_view(text + i, size - i).find(part);
  return at == std::string_view::npos ? nullptr : text + i + at;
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
