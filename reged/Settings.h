#pragma once
// The three program-wide settings, read once at start from "vskReged.ini"
// in the working directory. The file can switch options on, never off.

#include <string>
#include <string_view>

#include "reged/RegedHost.h"

namespace vsk::reged {

inline constexpr char kSettingsFile[] = "vskReged.ini";

struct Settings {
  std::string silentSwitch;  // " /s " with /SILENT, else empty
  bool keepUntilQuit = false;
  bool countMute = false;
};

// Applies one line of the settings file: upper-cased, an option's name at
// its very first character and a "1" anywhere switch the option on. Lines
// beginning with the quotation marker show their quotation boxes.
void ApplySettingsLine(std::string_view upperLine, Settings& settings, Host& host);

// Reads the settings file if there is one. A file that cannot be opened or
// read leaves the settings gathered so far.
Settings LoadSettings(Host& host);

}  // namespace vsk::reged
