#include "reged/Snapshot.h"

#include "reged/Text.h"
#include "reged/Unicode.h"

namespace vsk::reged {

std::optional<std::string> PrepareSearchString(std::string_view field) {
  const std::size_t characters = CodePoints(field);
  if (characters < 3 || characters > 127) return std::nullopt;
  return ReplaceAll(Upper(field), "\\", "\\\\");
}

namespace {

// To the file system these names stand for devices, with any extension:
// "CON.Clean.REG" is the console, and every "NUL.*" exists.
bool IsDeviceName(std::string_view base) {
  const std::string name = Upper(base);
  for (const char* device : {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"})
    if (name == device) return true;
  // COM1 to COM9 and LPT1 to LPT9, with the superscript digits too.
  if (name.size() < 4 || (name.compare(0, 3, "COM") != 0 && name.compare(0, 3, "LPT") != 0)) return false;
  const std::string_view digit = std::string_view(name).substr(3);
  return (digit.size() == 1 && digit[0] >= '1' && digit[0] <= '9') || digit == "¹" || digit == "²" || digit == "³";
}

}  // namespace

std::string ResultFileName(std::string_view searchString, std::string_view suffix) {
  static constexpr std::string_view kSteps[][2] = {
      {"\\\\", "#"}, {"/", "#"}, {"?", "#"}, {"*", "#"}, {",", ""},  {";", ""},  {">", ""},
      {"<", ""},     {"|", ""},  {"=", "-"}, {" ", "_"}, {":", "."}, {"\"", ""},
  };
  std::string name(searchString);
  name.append(suffix);
  for (const auto& step : kSteps) name = ReplaceAll(name, step[0], step[1]);
  // No file name holds a control character: a search string with a line
  // break (the text of a value may hold one) gets "#" in its place.
  for (char& c : name)
    if (static_cast<unsigned char>(c) < 0x20) c = '#';
  // A device name gets one of its own; the undo files' names follow it.
  if (IsDeviceName(std::string_view(name).substr(0, name.find('.')))) name = "_" + name;
  return name;
}

}  // namespace vsk::reged
