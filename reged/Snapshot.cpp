#include "reged/Snapshot.h"

#include "reged/Text.h"

namespace vsk::reged {

std::optional<std::string> PrepareSearchString(std::string_view field) {
  if (field.size() < 3 || field.size() > 127) return std::nullopt;
  return ReplaceAll(Upper(field), "\\", "\\\\");
}

std::string ResultFileName(std::string_view searchString, std::string_view suffix) {
  static constexpr std::string_view kSteps[][2] = {
      {"\\\\", "#"}, {"/", "#"}, {"?", "#"}, {"*", "#"}, {",", ""},  {";", ""},  {">", ""},
      {"<", ""},     {"|", ""},  {"=", "-"}, {" ", "_"}, {":", "."}, {"\"", ""},
  };
  std::string name(searchString);
  name.append(suffix);
  for (const auto& step : kSteps) name = ReplaceAll(name, step[0], step[1]);
  return name;
}

}  // namespace vsk::reged
