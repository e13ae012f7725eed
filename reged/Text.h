#pragma once
// Text rules every command shares. All text is UTF-8; upper-casing folds
// every letter the registry folds (see LetterCase.h), so "łódź" meets
// "ŁÓDŹ".

#include <cstddef>
#include <string>
#include <string_view>

namespace vsk::reged {

constexpr char UpperChar(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// Upper-cases size bytes of UTF-8 from src into dst (which may be src), at
// the same offsets. Returns how many bytes at the end begin a character the
// text cuts off (left as they stand).
std::size_t UpperCopy(const char* src, char* dst, std::size_t size);

// The first occurrence of part in the size bytes at text, or nullptr.
const char* FindBytes(const char* text, std::size_t size, std::string_view part);
std::string Upper(std::string_view text);

// Every occurrence of from, left to right and without overlap, becomes to.
std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to);

// Replaces every occurrence of needle (upper-cased) found in upper, the
// upper-cased copy of raw, by replacement; the rest keeps raw's letters.
void ReplaceInRaw(std::string_view raw, std::string_view upper, std::string_view needle, std::string_view replacement,
                  std::string& out);

// Blanks (only the blank character) removed at both ends.
std::string_view TrimBlanks(std::string_view text);

bool Contains(std::string_view text, std::string_view part);



// A key line begins with "[HK" in its upper-cased copy.
inline bool IsKeyLine(std::string_view upper) { return upper.size() >= 3 && upper.compare(0, 3, "[HK") == 0; }

// True when the line begins with "[" and one of the five long root names in
// any letter case, followed by a backslash or the closing bracket.
bool BeginsWithRootKey(std::string_view line);

inline bool EndsWithBackslash(std::string_view line) { return !line.empty() && line.back() == '\\'; }

}  // namespace vsk::reged
