#pragma once
// The main window's logic that needs no window: the texts of the value
// list, the hex view's bytes, key paths and the neighbour chosen after a
// key is deleted. Text is UTF-8, as the registry layer gives it. No
// <windows.h> here: this is built and tested natively too.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "browser/registry/Text.h"

namespace vsk::browser {

// Pictures of the tree's image list that the value list uses.
inline constexpr int kPictureChanged = 5;  // the "(Geändert)" row
inline constexpr int kPictureText = 6;     // string types and the rest
inline constexpr int kPictureBinary = 7;   // numbers and binary types

struct ValueText {
  std::string typeName;  // the Typ column; empty for an unknown type number
  std::string data;      // the Data column
  int picture = kPictureText;
};

// The Typ and Data columns and the picture of a value row. Only the first
// `length` bytes of `data` are used; string types are UTF-16 there.
ValueText FormatValueData(std::uint32_t type, const std::uint8_t* data, std::size_t length);

// The Data text of an empty binary value ("(Binärwert der Länge 0)").
const std::string& EmptyBinaryText();
// The Data text of a value that could not be read or shown.
inline constexpr std::string_view kValueNotRead = "Fehler: Wert nicht gelesen.";
// The Data text of a key without a default value.
inline constexpr std::string_view kValueNotSet = "(Wert nicht gesetzt)";

// The bytes of a binary row's Data text: blank-separated hexadecimal
// tokens. Throws std::invalid_argument for a token that is not hexadecimal.
std::vector<std::uint8_t> HexTextToBytes(std::string_view text);

// "hh:mm:ss:zzz" with `separator` for every colon.
std::string FormatTimeOfDay(int hour, int minute, int second, int millisecond, std::string_view separator);

// A browser path split at every backslash, empty parts kept: "" gives one
// empty part, a trailing backslash an empty last part.
std::vector<std::string> SplitRegPath(std::string_view path);

// Whether the blanks around a typed path are part of it: a key's name may
// begin or end in blanks, so the path field tries the path as typed first.
enum class TypedBlanks { kKept, kTrimmed };

// A path as typed or pasted into the path field, in the browser's form:
// blanks around it dropped (unless kept), a root named by its long name (in
// any letter case) named by its short name, trailing backslashes dropped.
// The rest stays as typed; the walk through the tree matches letter case
// itself and reports what it does not find.
std::string TypedPathToBrowserPath(std::string_view typed, TypedBlanks blanks = TypedBlanks::kTrimmed);

// The item named `name`, as the registry tells names apart: the one spelt
// exactly, else the first whose name the registry holds for the same (letter
// case folded in every script). Exact spelling wins where two names that
// fold alike stand side by side, as on a system whose registry folds fewer
// letters than this program. nameOf gives an item's name.
template <typename Items, typename NameOf>
auto FindByName(const Items& items, std::string_view name, NameOf nameOf) {
  auto it = std::find_if(std::begin(items), std::end(items),
                         [&](const auto& item) { return std::string_view(nameOf(item)) == name; });
  if (it == std::end(items))
    it = std::find_if(std::begin(items), std::end(items),
                      [&](const auto& item) { return SameFolded(nameOf(item), name); });
  return it;
}

// A browser path with its root's long name (HKCU\Software gives
// HKEY_CURRENT_USER\Software); a path of another root part stays as it is.
std::string LongRootPath(std::string_view browserPath);

// A full path split at its last backslash into the parent and the name;
// a path without a backslash has no parent.
struct ParentAndName {
  std::string parent;
  std::string name;
};
std::optional<ParentAndName> SplitParent(std::string_view path);

// The status bar's text for a selected key that could not be opened (status
// is the registry's code), saying why as far as the program can tell:
// listedByParent tells a key that its parent still lists by the name it
// cannot be opened by from a key that has gone.
std::string UnreadableKeyText(std::int32_t status, bool listedByParent);

// The system's reason for a failed registry call, as the boxes give it:
// "Fehler 5: " and the system's text for the code, or the code alone when
// the system has no text for it.
std::string RegistryFailureText(std::int32_t status);
// The boxes after a confirmed deletion that did not take place: the key's
// path, or the value's name and its key's path, and the reason.
std::string KeyNotDeletedText(std::string_view path, std::int32_t status);
std::string ValueNotDeletedText(std::string_view name, std::string_view path, std::int32_t status);

// The sibling to select after the name at `deletedIndex` of a sorted list
// of `count` names is deleted: the one above it, or the one below when it
// was the first. None when it was the only one.
std::optional<std::size_t> NeighbourIndex(std::size_t count, std::size_t deletedIndex);

// The value list sorted by a column: the first `pinned` rows stay on top
// as they are, the others follow in the order `compare` gives (less than,
// equal to or greater than 0), or the other way round. Rows that compare
// equal stand in the order they were read in, `readOrder` (one number per
// row). Gives the old index of the row at each new position.
std::vector<std::size_t> SortedRowOrder(const std::vector<std::size_t>& readOrder, std::size_t pinned,
                                        const std::function<int(std::size_t, std::size_t)>& compare, bool descending);

}  // namespace vsk::browser
