#pragma once
// The editor's five commands, as the dialog runs them: each takes the raw
// texts of its edit fields (single-byte ANSI, as the fields hold them) and
// runs to its end, talking to the user and the system only through the host.
// The object keeps what outlives a command: the settings read at start and
// the stale flag of the registry snapshot.

#include <string>
#include <string_view>

#include "reged/RegedHost.h"
#include "reged/Settings.h"

namespace vsk::reged {

class Editor {
 public:
  Editor(Host& host, Settings settings);

  void Jump(std::string_view jumpField);
  void Export(std::string_view exportField);
  void Clean(std::string_view cleanField);
  void Replace(std::string_view searchField, std::string_view replacementField);
  // Deletes the snapshot and, after asking, the export files; the dialog
  // ends itself afterwards.
  void Quit();

  // Makes the snapshot when it is missing, offers to renew it when an import
  // has made it stale, and brings a Unicode export into the REGEDIT4 form.
  // False when no snapshot can be had; the user has been told.
  bool EnsureSnapshot();

  bool Stale() const { return stale_; }
  const Settings& settings() const { return settings_; }

 private:
  void MakeSnapshot();
  bool ToRegedit4();
  void ShowNoSnapshot();
  void ShowWriteFailed(const std::string& fileName);
  void ShowCounts(const char* command, const std::string& search, unsigned long keys, unsigned long values,
                  const char* lastLine);
  void ShowNoMatch(const std::string& search);
  bool AskImport(const char* command, const std::string& search, const std::string& fileName);
  void Import(const std::string& fileName);
  bool CopyFile(const std::string& from, const std::string& to);

  Host& host_;
  Settings settings_;
  bool stale_ = false;
};

}  // namespace vsk::reged
