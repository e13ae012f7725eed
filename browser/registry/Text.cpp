#include "browser/registry/Text.h"

#include <array>
#include <memory>

namespace vsk {
namespace {

// The registry's letter pairs, as runs: `count` small letters from `first`
// on, `stride` apart, whose capital lies `delta` away. They are the simple
// case pairs of Unicode 14 whose small letter and capital map to each
// other, the pairs the registry folds (the Windows tests hold this table
// against the system's own).
struct PairRun {
  char16_t first;
  std::uint16_t count;
  // A stride of 2 serves alphabets where capitals and small letters alternate: the run at 0x0101
  // covers 0x0101, 0x0103 and so on up to 0x012F, skipping the capitals between.
  std::uint16_t stride;
  // Signed, as the capital may lie on either side: 0x0061 - 32 is 0x0041, while 0x00FF + 121 is
  // 0x0178.
  std::int32_t delta;
};
// A run must keep its small letters and its capitals below 0x10000, because the table constructor
// uses both as indices without a check.
constexpr PairRun kPairRuns[] = {
    {0x0061, 26, 1, -32},   {0x00E0, 23, 1, -32},  {0x00F8, 7, 1, -32},     {0x00FF, 1, 1, 121},
    {0x0101, 24, 2, -1},    {0x0133, 3, 2, -1},    {0x013A, 8, 2, -1},      {0x014B, 23, 2, -1},
    {0x017A, 3, 2, -1},     {0x0180, 1, 1, 195},   {0x0183, 2, 2, -1},      {0x0188, 1, 1, -1},
    {0x018C, 1, 1, -1},     {0x0192, 1, 1, -1},    {0x0195, 1, 1, 97},      {0x0199, 1, 1, -1},
    {0x019A, 1, 1, 163},    {0x019E, 1, 1, 130},   {0x01A1, 3, 2, -1},      {0x01A8, 1, 1, -1},
    {0x01AD, 1, 1, -1},     {0x01B0, 1, 1, -1},    {0x01B4, 2, 2, -1},      {0x01B9, 1, 1, -1},
    {0x01BD, 1, 1, -1},     {0x01BF, 1, 1, 56},    {0x01C6, 1, 1, -2},      {0x01C9, 1, 1, -2},
    {0x01CC, 1, 1, -2},     {0x01CE, 8, 2, -1},    {0x01DD, 1, 1, -79},     {0x01DF, 9, 2, -1},
    {0x01F3, 1, 1, -2},     {0x01F5, 1, 1, -1},    {0x01F9, 20, 2, -1},     {0x0223, 9, 2, -1},
    {0x023C, 1, 1, -1},     {0x023F, 2, 1, 10815}, {0x0242, 1, 1, -1},      {0x0247, 5, 2, -1},
    {0x0250, 1, 1, 10783},  {0x0251, 1, 1, 10780}, {0x0252, 1, 1, 10782},   {0x0253, 1, 1, -210},
    {0x0254, 1, 1, -206},   {0x0256, 2, 1, -205},  {0x0259, 1, 1, -202},    {0x025B, 1, 1, -203},
    {0x025C, 1, 1, 42319},  {0x0260, 1, 1, -205},  {0x0261, 1, 1, 42315},   {0x0263, 1, 1, -207},
    {0x0265, 1, 1, 42280},  {0x0266, 1, 1, 42308}, {0x0268, 1, 1, -209},    {0x0269, 1, 1, -211},
    {0x026A, 1, 1, 42308},  {0x026B, 1, 1, 10743}, {0x026C, 1, 1, 42305},   {0x026F, 1, 1, -211},
    {0x0271, 1, 1, 10749},  {0x0272, 1, 1, -213},  {0x0275, 1, 1, -214},    {0x027D, 1, 1, 10727},
    {0x0280, 1, 1, -218},   {0x0282, 1, 1, 42307}, {0x0283, 1, 1, -218},    {0x0287, 1, 1, 42282},
    {0x0288, 1, 1, -218},   {0x0289, 1, 1, -69},   {0x028A, 2, 1, -217},    {0x028C, 1, 1, -71},
    {0x0292, 1, 1, -219},   {0x029D, 1, 1, 42261}, {0x029E, 1, 1, 42258},   {0x0371, 2, 2, -1},
    {0x0377, 1, 1, -1},     {0x037B, 3, 1, 130},   {0x03AC, 1, 1, -38},     {0x03AD, 3, 1, -37},
    {0x03B1, 17, 1, -32},   {0x03C3, 9, 1, -32},   {0x03CC, 1, 1, -64},     {0x03CD, 2, 1, -63},
    {0x03D7, 1, 1, -8},     {0x03D9, 12, 2, -1},   {0x03F2, 1, 1, 7},       {0x03F3, 1, 1, -116},
    {0x03F8, 1, 1, -1},     {0x03FB, 1, 1, -1},    {0x0430, 32, 1, -32},    {0x0450, 16, 1, -80},
    {0x0461, 17, 2, -1},    {0x048B, 27, 2, -1},   {0x04C2, 7, 2, -1},      {0x04CF, 1, 1, -15},
    {0x04D1, 48, 2, -1},    {0x0561, 38, 1, -48},  {0x10D0, 43, 1, 3008},   {0x10FD, 3, 1, 3008},
    {0x13F8, 6, 1, -8},     {0x1D79, 1, 1, 35332}, {0x1D7D, 1, 1, 3814},    {0x1D8E, 1, 1, 35384},
    {0x1E01, 75, 2, -1},    {0x1EA1, 48, 2, -1},   {0x1F00, 8, 1, 8},       {0x1F10, 6, 1, 8},
    {0x1F20, 8, 1, 8},      {0x1F30, 8, 1, 8},     {0x1F40, 6, 1, 8},       {0x1F51, 4, 2, 8},
    {0x1F60, 8, 1, 8},      {0x1F70, 2, 1, 74},    {0x1F72, 4, 1, 86},      {0x1F76, 2, 1, 100},
    {0x1F78, 2, 1, 128},    {0x1F7A, 2, 1, 112},   {0x1F7C, 2, 1, 126},     {0x1F80, 8, 1, 8},
    {0x1F90, 8, 1, 8},      {0x1FA0, 8, 1, 8},     {0x1FB0, 2, 1, 8},       {0x1FB3, 1, 1, 9},
    {0x1FC3, 1, 1, 9},      {0x1FD0, 2, 1, 8},     {0x1FE0, 2, 1, 8},       {0x1FE5, 1, 1, 7},
    {0x1FF3, 1, 1, 9},      {0x214E, 1, 1, -28},   {0x2170, 16, 1, -16},    {0x2184, 1, 1, -1},
    {0x24D0, 26, 1, -26},   {0x2C30, 48, 1, -48},  {0x2C61, 1, 1, -1},      {0x2C65, 1, 1, -10795},
    {0x2C66, 1, 1, -10792}, {0x2C68, 3, 2, -1},    {0x2C73, 1, 1, -1},      {0x2C76, 1, 1, -1},
    {0x2C81, 50, 2, -1},    {0x2CEC, 2, 2, -1},    {0x2CF3, 1, 1, -1},      {0x2D00, 38, 1, -7264},
    {0x2D27, 1, 1, -7264},  {0x2D2D, 1, 1, -7264}, {0xA641, 23, 2, -1},     {0xA681, 14, 2, -1},
    {0xA723, 7, 2, -1},     {0xA733, 31, 2, -1},   {0xA77A, 2, 2, -1},      {0xA77F, 5, 2, -1},
    {0xA78C, 1, 1, -1},     {0xA791, 2, 2, -1},    {0xA794, 1, 1, 48},      {0xA797, 10, 2, -1},
    {0xA7B5, 8, 2, -1},     {0xA7C8, 2, 2, -1},    {0xA7D1, 1, 1, -1},      {0xA7D7, 2, 2, -1},
    {0xA7F6, 1, 1, -1},     {0xAB53, 1, 1, -928},  {0xAB70, 80, 1, -38864}, {0xFF41, 26, 1, -32},
};

// The runs expanded for direct lookup. Each array has an entry for every char16_t value, so a
// lookup by unit needs no bounds check.
struct CaseTables {
  std::array<char16_t, 0x10000> upper;
  std::array<char16_t, 0x10000> lower;
  CaseTables() {
    // Every unit starts as its own partner; those no run mentions, such as digits and surrogates,
    // therefore come through unchanged.
    for (std::size_t u = 0; u < upper.size(); ++u) upper[u] = lower[u] = static_cast<char16_t>(u);
    for (const PairRun& run : kPairRuns)
      for (std::uint32_t k = 0; k < run.count; ++k) {
        const std::uint32_t small = run.first + k * run.stride;
        const auto capital = static_cast<std::uint32_t>(static_cast<std::int32_t>(small) + run.delta);
        // Both directions are filled from the same pair, so for 0x0061 upper gives 0x0041 and
        // lower[0x0041] leads back.
        upper[small] = static_cast<char16_t>(capital);
        lower[capital] = static_cast<char16_t>(small);
      }
  }
};

const CaseTables& Tables() {
  // The two arrays take 256 KB together, so they are built on the heap rather than on a thread's
  // stack. The local static is initialized once even when two threads make the first call
  // together.
  static const auto tables = std::make_unique<CaseTables>();
  return *tables;
}

// Bytes from 0x80 up lie outside a..z whether char is signed or not, so the bytes of a multi-byte
// sequence are left alone.
char UpperAsciiChar(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

std::size_t Utf16Length(std::string_view text) {
  std::size_t units = 0;
  for (std::size_t i = 0; i < text.size();) {
    if (static_cast<unsigned char>(text[i]) < 0x80) {
      ++i;
      ++units;
      continue;
    }
    // NextCodePoint moves i itself. A code point from 0x10000 up needs a surrogate pair, so "a€😀"
    // is 8 bytes but 1 + 1 + 2 = 4 units. A lone surrogate counts as one.
    units += NextCodePoint(text, i) >= 0x10000 ? 2 : 1;
  }
  return units;
}

char16_t UpperUnit(char16_t unit) { return Tables().upper[unit]; }
char16_t LowerUnit(char16_t unit) { return Tables().lower[unit]; }

// Appends without clearing, so a caller that reuses a buffer must empty it first. The text must
// not be a view into out, whose bytes may move as it grows.
void AppendFolded(std::string_view text, std::string& out) {
  const auto& upper = Tables().upper;
  // Only a first estimate, since a capital can need more bytes than its small letter: U+0250 takes
  // two, its capital U+2C6F three.
  out.reserve(out.size() + text.size());
  for (std::size_t i = 0; i < text.size();) {
    const char c = text[i];
    if (static_cast<unsigned char>(c) < 0x80) {
      out += UpperAsciiChar(c);
      ++i;
      continue;
    }
    const char32_t cp = NextCodePoint(text, i);
    // The test guards the table index; code points past the table are kept as they are.
    AppendCodePoint(out, cp < 0x10000 ? upper[cp] : cp);
  }
}

std::string FoldCase(std::string_view text) {
  std::string out;
  AppendFolded(text, out);
  return out;
}

// Folds code point by code point while it compares, so it needs no buffers and stops at the first
// difference. The byte lengths can't be compared up front, as a letter and its capital may differ
// in size.
bool SameFolded(std::string_view a, std::string_view b) {
  const auto& upper = Tables().upper;
  std::size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    char32_t x = NextCodePoint(a, i);
    char32_t y = NextCodePoint(b, j);
    if (x < 0x10000) x = upper[x];
    if (y < 0x10000) y = upper[y];
    if (x != y) return false;
  }
  // Both texts must be used up, otherwise "ab" would equal "abc".
  return i == a.size() && j == b.size();
}

bool ContainsFolded(std::string_view text, std::string_view part) { return FoldedPart(part).In(text); }

bool FoldedPart::In(std::string_view text) const {
  // find reports an empty string at position 0 of any text, so without this line an empty part
  // would match everywhere.
  if (folded_.empty()) return false;
  // clear keeps the capacity, so later texts seldom need a new allocation. The write to text_
  // inside a const method is why one object must not be shared between threads.
  text_.clear();
  AppendFolded(text, text_);
  return text_.find(folded_) != std::string::npos;
}

bool SameAsciiText(std::string_view a, std::string_view b) {
  // Capitalizing ASCII never changes a length, so texts of different sizes can't match; the check
  // also keeps b[i] in range below.
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (UpperAsciiChar(a[i]) != UpperAsciiChar(b[i])) return false;
  return true;
}

}  // namespace vsk
