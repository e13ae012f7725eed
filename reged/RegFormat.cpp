#include "reged/RegFormat.h"

#include <array>

#include "reged/Text.h"

namespace vsk::reged {
namespace {

constexpr std::array<unsigned char, 256> MakeFoldTable() {
  std::array<unsigned char, 256> t{};
  for (int c = 0; c < 256; ++c) t[c] = static_cast<unsigned char>(c);
  for (int c = 'a'; c <= 'z'; ++c) t[c] = static_cast<unsigned char>(c - 0x20);
  // Windows-1252: à to þ fold onto À to Þ (÷ has no partner), and four
  // letters whose partners stand in the 0x80 row.
  for (int c = 0xE0; c <= 0xFE; ++c)
    if (c != 0xF7) t[c] = static_cast<unsigned char>(c - 0x20);
  t[0x9A] = 0x8A;  // š Š
  t[0x9C] = 0x8C;  // œ Œ
  t[0x9E] = 0x8E;  // ž Ž
  t[0xFF] = 0x9F;  // ÿ Ÿ
  return t;
}
constexpr std::array<unsigned char, 256> kFold = MakeFoldTable();

bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// A list of hexadecimal bytes as the registry editor writes it ("01,ff,\"
// with the backslash when the list goes on); sets continues.
bool ByteList(std::string_view text, bool& continues) {
  continues = false;
  std::size_t i = 0;
  const auto blanks = [&] {
    while (i < text.size() && text[i] == ' ') ++i;
  };
  blanks();
  while (i < text.size()) {
    if (text[i] == '\\' && i + 1 == text.size()) {
      continues = true;
      return true;
    }
    if (i + 1 >= text.size() || !IsHexDigit(text[i]) || !IsHexDigit(text[i + 1])) return false;
    i += 2;
    blanks();
    if (i == text.size()) return true;
    if (text[i] == ',') {
      ++i;
      blanks();
    } else if (!(text[i] == '\\' && i + 1 == text.size())) {
      return false;
    }
  }
  return true;
}

}  // namespace

char RegistryFoldChar(char c) { return static_cast<char>(kFold[static_cast<unsigned char>(c)]); }

std::string RegistryFold(std::string_view name) {
  std::string out(name.size(), '\0');
  for (std::size_t i = 0; i < name.size(); ++i) out[i] = RegistryFoldChar(name[i]);
  return out;
}

bool SameRegistryName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (RegistryFoldChar(a[i]) != RegistryFoldChar(b[i])) return false;
  return true;
}

std::size_t ValueNameEnd(std::string_view line) {
  std::size_t end = std::string_view::npos;
  if (!line.empty() && line[0] == '@') {
    end = 1;
  } else if (!line.empty() && line[0] == '"') {
    for (std::size_t i = 1; i < line.size(); ++i) {
      if (line[i] == '\\') {
        ++i;
      } else if (line[i] == '"') {
        end = i + 1;
        break;
      }
    }
  }
  if (end == std::string_view::npos || end >= line.size() || line[end] != '=') return std::string_view::npos;
  return end;
}

std::string_view KeyPath(std::string_view keyLine) {
  std::string_view path = keyLine.substr(keyLine.empty() ? 0 : 1);
  const std::size_t close = path.rfind(']');
  return close == std::string_view::npos ? path : path.substr(0, close);
}

bool IsAtOrBelow(std::string_view path, std::string_view root) {
  return path.size() >= root.size() && path.compare(0, root.size(), root) == 0 &&
         (path.size() == root.size() || path[root.size()] == '\\');
}

bool IsBelow(std::string_view path, std::string_view root) {
  return path.size() > root.size() && IsAtOrBelow(path, root);
}

bool IsWellFormedKeyLine(std::string_view line) {
  if (line.size() < 2 || line.back() != ']' || !BeginsWithRootKey(line)) return false;
  const std::string_view path = line.substr(1, line.size() - 2);
  // Names are never empty: no doubled backslash, none at either end.
  return path.find("\\\\") == std::string_view::npos && path.back() != '\\';
}

bool ValueForm::First(std::string_view line) {
  continues_ = false;
  const std::size_t eq = ValueNameEnd(line);
  if (eq == std::string_view::npos) return false;
  const std::string_view data = line.substr(eq + 1);
  if (data.starts_with('"')) {
    for (std::size_t i = 1; i < data.size(); ++i) {
      if (data[i] == '\\') {
        ++i;
      } else if (data[i] == '"') {
        return i + 1 == data.size();
      }
    }
    return false;
  }
  if (data.starts_with("dword:")) {
    const std::string_view digits = data.substr(6);
    if (digits.empty() || digits.size() > 8) return false;
    for (const char c : digits)
      if (!IsHexDigit(c)) return false;
    return true;
  }
  std::size_t list = std::string_view::npos;
  if (data.starts_with("hex:")) {
    list = 4;
  } else if (data.starts_with("hex(")) {
    const std::size_t close = data.find("):", 4);
    if (close == std::string_view::npos || close == 4) return false;
    for (std::size_t i = 4; i < close; ++i)
      if (!IsHexDigit(data[i])) return false;
    list = close + 2;
  }
  return list != std::string_view::npos && ByteList(data.substr(list), continues_);
}

bool ValueForm::Continuation(std::string_view line) { return ByteList(line, continues_); }

std::string EscapeRegString(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    if (c == '\\' || c == '"') out += '\\';
    out += c;
  }
  return out;
}

}  // namespace vsk::reged
