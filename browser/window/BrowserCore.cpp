/*
 * Turns registry data into the texts the main window shows, and some of those texts back into
 * data, without touching a window. Value bytes become column texts, and the hexadecimal form can
 * be parsed into bytes again. Paths are converted between typed, short-root and long-root form
 * through one shared table of roots. The rest words failure messages and works out which row to
 * select or where rows go when sorted. The functions keep no state between calls, apart from one
 * constant text.
 */
#include "browser/window/BrowserCore.h"

#include <algorithm>
#include <cstdio>
#include <numeric>
#include <stdexcept>

#include "browser/registry/DwordBytes.h"
#include "browser/registry/StringData.h"
#include "browser/registry/Text.h"
#include "browser/registry/ajRegistry.h"
#include "browser/registry/unitEXRegistry.h"

namespace vsk::browser {
namespace {

// Puts one blank between bytes and none at the end, because HexTextToBytes rejects an empty token:
// 0x0a and 0xff give "0a ff".
std::string HexBytes(const std::uint8_t* data, std::size_t length) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  text.reserve(length * 3);
  for (std::size_t i = 0; i < length; ++i) {
    if (i) text.push_back(' ');
    text.push_back(kDigits[data[i] >> 4]);
    text.push_back(kDigits[data[i] & 15]);
  }
  return text;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

const std::string& EmptyBinaryText() {
  // Built at the first call, and the reference stays valid until the program ends. FormatValueData
  // writes this text and HexTextToBytes compares with it, so an empty value survives the way there
  // and back.
  static const std::string text = "(Binärwert der Länge 0)";
  return text;
}

ValueText FormatValueData(std::uint32_t type, const std::uint8_t* data, std::size_t length) {
  ValueText v;
  v.typeName = reg::ValueTypeName(type);
  switch (type) {
    case 1:  // REG_SZ
    case 2:  // REG_EXPAND_SZ: references stay unexpanded
      v.data = reg::TextOfStringData(data, length);
      break;
    case 7:  // REG_MULTI_SZ: the terminating NULs become trailing blanks
      v.data = reg::MultiStringLine(data, length);
      break;
    case 4:
    case 5: {  // REG_DWORD, REG_DWORD_BIG_ENDIAN: both read little-endian
      // Data shorter than four bytes counts its missing high bytes as zero.
      const std::uint32_t n = reg::DwordFromBytes(data, length);
      // The longest text, "0xffffffff (4294967295)", has 23 characters and its zero, so it fits.
      char buf[32];
      std::snprintf(buf, sizeof buf, "0x%08x (%u)", n, n);
      v.data = buf;
      v.picture = kPictureBinary;
      break;
    }
    // REG_NONE, REG_BINARY, the three resource types and REG_QWORD show their bytes in stored
    // order: a REG_QWORD of 1 reads "01 00 00 00 00 00 00 00".
    case 0:
    case 3:
    case 8:
    case 9:
    case 10:
    case 11:
      v.data = length == 0 ? EmptyBinaryText() : HexBytes(data, length);
      v.picture = kPictureBinary;
      break;
    default:  // REG_LINK and type numbers without a name
      v.data = std::string(kValueNotRead);
      break;
  }
  return v;
}

std::vector<std::uint8_t> HexTextToBytes(std::string_view text) {
  std::vector<std::uint8_t> bytes;
  if (text == EmptyBinaryText()) return bytes;
  std::size_t pos = 0;
  // The test includes the end of the text, so a trailing blank leaves one last empty token and
  // throws, as does an empty text. After a normal last token pos is one past the size and the loop
  // ends.
  while (pos <= text.size()) {
    std::size_t end = text.find(' ', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view token = text.substr(pos, end - pos);
    if (token.empty()) throw std::invalid_argument("'$' ist kein gültiger Integerwert");
    unsigned value = 0;
    for (char c : token) {
      int d = HexDigit(c);
      if (d < 0) throw std::invalid_argument("'$" + std::string(token) + "' ist kein gültiger Integerwert");
      value = (value << 4) | static_cast<unsigned>(d);
    }
    // Only the low eight bits count: "a" gives 0x0a and "1ff" gives 0xff.
    bytes.push_back(static_cast<std::uint8_t>(value & 0xff));
    pos = end + 1;
  }
  return bytes;
}

// Pads the hour, minute and second to two digits and the milliseconds to three: 9, 5, 7 and 42
// with ":" give "09:05:07:042". The separator is appended as plain text and never used as a
// format, so a percent sign in it does no harm.
std::string FormatTimeOfDay(int hour, int minute, int second, int millisecond, std::string_view separator) {
  // The separator is the user's, of any length and script.
  const auto digits = [](int n, int width) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%0*d", width, n);
    return std::string(buf);
  };
  std::string time = digits(hour, 2);
  time.append(separator).append(digits(minute, 2));
  time.append(separator).append(digits(second, 2));
  time.append(separator).append(digits(millisecond, 3));
  return time;
}

std::vector<std::string> SplitRegPath(std::string_view path) {
  std::vector<std::string> parts;
  std::size_t pos = 0;
  for (;;) {
    // After a trailing backslash pos equals the size: nothing is found, and the empty rest becomes
    // the last part.
    std::size_t end = path.find('\\', pos);
    if (end == std::string_view::npos) {
      parts.emplace_back(path.substr(pos));
      return parts;
    }
    parts.emplace_back(path.substr(pos, end - pos));
    pos = end + 1;
  }
}

std::string TypedPathToBrowserPath(std::string_view typed, TypedBlanks blanks) {
  // Blanks go before the backslashes, since a blank at the end would hide a trailing backslash
  // from the loop below.
  if (blanks == TypedBlanks::kTrimmed) {
    constexpr std::string_view kBlanks = " \t\r\n";
    const std::size_t first = typed.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) return std::string();
    typed = typed.substr(first, typed.find_last_not_of(kBlanks) - first + 1);
  }
  while (!typed.empty() && typed.back() == '\\') typed.remove_suffix(1);
  // Without a backslash the root is the whole text and nothing is left to append.
  // "hkey_current_user\Software" gives "HKCU\Software"; a root that matches no long name is
  // returned as typed.
  const std::size_t slash = typed.find('\\');
  const std::string_view root = typed.substr(0, slash);
  for (const reg::TShortRootRec& shortRoot : reg::ShortRootKeyTable)
    if (SameAsciiText(root, reg::RootKeyToLongName(shortRoot.RootKey)))
      return std::string(shortRoot.Name) + std::string(typed.substr(root.size()));
  return std::string(typed);
}

std::string LongRootPath(std::string_view browserPath) {
  const std::string_view root = browserPath.substr(0, browserPath.find('\\'));
  // The short name must match exactly, letter case included; otherwise the path comes back
  // unchanged.
  for (const reg::TShortRootRec& shortRoot : reg::ShortRootKeyTable)
    if (root == shortRoot.Name)
      return reg::RootKeyToLongName(shortRoot.RootKey) + std::string(browserPath.substr(root.size()));
  return std::string(browserPath);
}

std::optional<ParentAndName> SplitParent(std::string_view path) {
  std::size_t p = path.rfind('\\');
  if (p == std::string_view::npos) return std::nullopt;
  return ParentAndName{std::string(path.substr(0, p)), std::string(path.substr(p + 1))};
}

std::string UnreadableKeyText(std::int32_t status, bool listedByParent) {
  switch (status) {
    // Only this status needs listedByParent: a name still listed but not found cannot be expressed
    // in the call, while an unlisted one is gone.
    case reg::kFileNotFound:
      return listedByParent ? "Schlüssel nicht lesbar: sein Name enthält Zeichen außerhalb der ANSI-Codepage."
                            : "Schlüssel nicht lesbar: er ist nicht mehr vorhanden.";
    case reg::kAccessDenied:
      return "Schlüssel nicht lesbar: Zugriff verweigert.";
    default:
      return "Schlüssel nicht lesbar (Fehler " + std::to_string(status) + ").";
  }
}

std::string RegistryFailureText(std::int32_t status) {
  // Line breaks and blanks at the end are stripped before the test for empty, so a text of nothing
  // else also falls back to the code alone.
  std::string text = reg::SystemErrorText(status);
  while (!text.empty() && (text.back() == '\r' || text.back() == '\n' || text.back() == ' ')) text.pop_back();
  const std::string code = "Fehler " + std::to_string(status);
  return text.empty() ? code : code + ": " + text;
}

std::string KeyNotDeletedText(std::string_view path, std::int32_t status) {
  return "Schlüssel konnte nicht gelöscht werden:\r\n\n" + std::string(path) + "\r\n\n" + RegistryFailureText(status);
}

std::string ValueNotDeletedText(std::string_view name, std::string_view path, std::int32_t status) {
  return "Wert konnte nicht gelöscht werden: " + std::string(name) + "\r\n\nvon :\r\n\n" + std::string(path) +
         "\r\n\n" + RegistryFailureText(status);
}

std::optional<std::size_t> NeighbourIndex(std::size_t count, std::size_t deletedIndex) {
  // Indexes refer to the list before the deletion: of three names, deleting 0 gives 1 and deleting
  // 2 gives 1. An index outside the list gives none.
  if (count <= 1 || deletedIndex >= count) return std::nullopt;
  return deletedIndex > 0 ? deletedIndex - 1 : deletedIndex + 1;
}

std::vector<std::size_t> SortedRowOrder(const std::vector<std::size_t>& readOrder, std::size_t pinned,
                                        const std::function<int(std::size_t, std::size_t)>& compare, bool descending) {
  std::vector<std::size_t> order(readOrder.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  // The minimum keeps the start inside the list when more rows are pinned than exist.
  std::sort(order.begin() + static_cast<std::ptrdiff_t>(std::min(pinned, order.size())), order.end(),
            [&](std::size_t a, std::size_t b) {
              // Descending swaps the arguments and leaves the tie rule alone, so equal rows keep
              // their reading order both ways. std::sort is not stable, hence the explicit tie
              // rule. With readOrder {0, 3, 1, 2}, one pinned row, rows 1 and 2 equal and row 3
              // smaller, ascending gives {0, 3, 2, 1} and descending {0, 2, 1, 3}.
              const int c = descending ? compare(b, a) : compare(a, b);
              return c != 0 ? c < 0 : readOrder[a] < readOrder[b];
            });
  return order;
}

}  // namespace vsk::browser
