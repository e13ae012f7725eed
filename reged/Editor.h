#pragma once
// The editor's five commands, as the dialog runs them: each takes the raw
// texts of its edit fields (single-byte ANSI, as the fields hold them) and
// runs to its end, talking to the user and the system only through the host.
// The object keeps what outlives a command: the settings read at start and
// the stale flag of the registry snapshot.

#include <cstdint>
#include <string>
#include <string_view>

#include "reged/RegedHost.h"
#include "reged/Settings.h"
#include "reged/Scans.h"
#include "reged/Snapshot.h"
#include "reged/SnapshotNotes.h"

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
  // has made it stale, brings a Unicode export into the REGEDIT4 form, and
  // has the notes of its unfaithful sections at hand. False when no
  // snapshot can be had; the user has been told.
  bool EnsureSnapshot();

  bool Stale() const { return stale_; }
  const Settings& settings() const { return settings_; }

 private:
  void MakeSnapshot();
  // madeNotes: a Unicode export was turned into REGEDIT4 and its notes made.
  bool ToRegedit4(bool& madeNotes);
  void LoadNotes();
  void ShowNoSnapshot();
  void ShowWriteFailed(const std::string& fileName);
  void ShowCounts(const char* command, const std::string& search, const Counts& counts, const char* lastLine);
  void ShowNoMatch(const std::string& search, const Counts& counts);
  bool AskImport(const char* command, const std::string& search, const std::string& fileName);
  // Runs the registry editor on the file; false (and the user told) when it
  // cannot be started.
  bool Import(const std::string& fileName);
  // The first name of the undo files of a result file (infix ".Clean." or
  // ".Replace.") that no file holds yet: an undo file is never overwritten.
  std::string FreeUndoName(const std::string& resultName, const char* infix);
  // Puts lines between the header of a written REG file and its body.
  bool PutFront(const std::string& name, const std::string& front);
  // Writes the header, the front and then the bytes of body into name.
  bool WriteUndoFile(const std::string& name, const std::string& front, const std::string& body);
  bool CopyBytes(const std::string& from, const std::string& to, std::uint64_t skip = 0, std::string_view prefix = {});

  Host& host_;
  Settings settings_;
  bool stale_ = false;
  SnapshotNotes notes_;
};

}  // namespace vsk::reged
