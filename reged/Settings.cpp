#include "reged/Settings.h"

#include "reged/LineReader.h"

namespace vsk::reged {
namespace {

bool StartsWith(std::string_view line, std::string_view name) { return line.substr(0, name.size()) == name; }

// A line of the settings file beginning with this marker shows, for each of
// the digits 1 to 4 it holds, one of these boxes: a small greeting for those
// who read the source.
constexpr std::string_view kQuotationMarker = "/ZI";

struct Quotation {
  const char* text;
  const char* title;
};
constexpr Quotation kQuotations[4] = {
    {"Erst sichern, dann säubern.", "Zitat 1: Vorsicht"},
    {"Ein Schlüssel, den keiner vermisst, fehlt trotzdem irgendwann.", "Zitat 2: Erfahrung"},
    {"Wer die Registry ändert, sollte wissen, wie sie vorher aussah.", "Zitat 3: Weitsicht"},
    {"Nichts hält so lange wie ein Provisorium in der Registry.", "Zitat 4: Gelassenheit"},
};

}  // namespace

void ApplySettingsLine(std::string_view line, Settings& settings, Host& host) {
  const bool hasOne = line.find('1') != std::string_view::npos;
  if (StartsWith(line, "/SILENT") && hasOne) settings.silentSwitch = " /s ";
  if (StartsWith(line, "/KEEPUNTILQUIT") && hasOne) settings.keepUntilQuit = true;
  if (StartsWith(line, "/COUNTMUTE") && hasOne) settings.countMute = true;
  if (StartsWith(line, kQuotationMarker)) {
    for (char digit = '1'; digit <= '4'; ++digit) {
      if (line.find(digit) == std::string_view::npos) continue;
      const Quotation& q = kQuotations[digit - '1'];
      host.Message(q.text, q.title, Buttons::Ok);
    }
  }
}

Settings LoadSettings(Host& host) {
  Settings settings;
  if (!host.Exists(kSettingsFile)) return settings;
  const std::unique_ptr<InputFile> file = host.OpenRead(kSettingsFile);
  if (!file) return settings;
  LineReader reader(*file, LineReader::Mode::Text, 64 * 1024);
  while (reader.Next()) ApplySettingsLine(reader.Upper(), settings, host);
  return settings;
}

}  // namespace vsk::reged
