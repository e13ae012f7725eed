#pragma once
// Stored properties of one window, under HKEY_CURRENT_USER in
// "Software\VOSKARA\vskRegistryBrowser\<formName>": the window's placement
// and any named values its window keeps ("tvRegistry.Width", ...). What is
// read back is never trusted: numbers are clamped to the range the caller
// gives, the placement is fitted onto the work area, garbage gives the
// default. Writes tell whether they were stored.

#include <windows.h>

#include <optional>
#include <string>

#include "browser/settings/SettingsKey.h"

namespace vsk::settings {

class FormStorage {
 public:
  explicit FormStorage(std::string formName);
  const std::string& KeyPath() const { return values_.Path(); }

  // The normal position and whether the window is maximized (a minimized
  // window is stored as normal).
  bool SavePlacement(HWND window) const;
  // Puts the stored placement back, fitted onto the work area of the
  // nearest screen, and shows the window in its stored state (normal or
  // maximized). False, and the window untouched, when nothing usable is
  // stored.
  bool RestorePlacement(HWND window) const;

  bool WriteInt(const std::string& name, int value) const { return values_.WriteInt(name, value); }
  int ReadInt(const std::string& name, int def, int min, int max) const { return values_.ReadInt(name, def, min, max); }
  bool WriteString(const std::string& name, const std::string& value) const { return values_.WriteString(name, value); }
  std::optional<std::string> ReadString(const std::string& name) const { return values_.ReadString(name); }
  // "TRUE"/"FALSE"; reading accepts "TRUE, YES, Y" and "FALSE, NO, N".
  bool WriteBool(const std::string& name, bool value) const { return values_.WriteBool(name, value); }
  bool ReadBool(const std::string& name, bool def) const { return values_.ReadBool(name, def); }

 private:
  SettingsKey values_;
};

}  // namespace vsk::settings
