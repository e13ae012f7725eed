#pragma once
// The editor's five commands, as the dialog runs them: each takes the raw
// texts of its edit fields (UTF-8) and
// runs to its end, talking to the user and the system only through the host.
// The object keeps what outlives a command: the settings read at start, the
// snapshot's state (the stale flag, whether this run made it and when) and
// the undo files of this run's imports.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "reged/RegedHost.h"
#include "reged/RegistryCheck.h"
#include "reged/Scans.h"
#include "reged/Settings.h"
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

  // Makes the snapshot when it is missing, not whole or without its notes,
  // offers to renew it when an import has made it stale, and has its notes
  // at hand. A command that changes the registry also renews a snapshot
  // this run did not make. False when no snapshot can be had; the user has
  // been told.
  bool EnsureSnapshot(bool forChange = false);

  bool Stale() const { return stale_; }
  const Settings& settings() const { return settings_; }

 private:
  struct Change {
    const char* command;  // "Clean" or "Replace"
    const char* infix;    // of the result file's name: ".Clean." or ".Replace."
    const char* lastLine;
    std::string search;
    std::string resultName;  // the file shown and imported
    // The result and the undo file as they are made, in UTF-8: the result
    // file takes its form when shown, the undo file with its name.
    std::string heldResult;
    std::string heldUndo;
    // Replace's undo file gets its name only once the import is confirmed.
    bool undoNamedAfterYes = false;
    std::function<WrittenFiles(InputFile& snapshot, const KnownFacts& known)> scan;
  };
  // Clean and Replace: scan until the registry agrees with the files,
  // show them, import after the user's Yes and report what happened.
  void RunChange(const Change& change);
  // Scans and checks against the registry until both agree; nothing when
  // the command ends (the user has been told).
  std::optional<Counts> ScanAgreeing(const Change& change);
  // Gives the undo file its name and form; nothing (and the user told) when
  // it cannot.
  std::optional<std::string> PublishUndo(const Change& change);
  enum class Outcome { Done, NotDone, Partly, Unknown };
  Outcome VerifyImport(const std::string& resultName);

  enum class SnapshotState { Missing, Unreadable, NotWhole, NoNotes, Whole };
  SnapshotState Inspect();
  // False (and the user told) when no whole snapshot could be made.
  bool MakeSnapshot();
  // Checks a snapshot just written and brings a Unicode export into the
  // REGEDIT4 form; its notes are written beside it. What went wrong, for
  // the user, when it cannot be used.
  std::optional<std::string> TakeNewSnapshot();
  bool LoadNotes(std::uint64_t snapshotSize);

  static std::string NoSnapshotText();
  void ShowSnapshot(const char* what);
  void ShowWriteFailed(const std::string& fileName, bool import = true);
  void ShowCounts(const char* command, const std::string& search, const Counts& counts, const char* lastLine);
  void ShowNoMatch(const std::string& search, const Counts& counts);
  bool AskImport(const char* command, const std::string& search, const std::string& fileName, const Counts& counts);
  // Runs the registry editor on the file; false (and the user told) when it
  // cannot be started.
  bool Import(const std::string& fileName);
  void ShowImported(const std::string& resultName, const std::string& undoName, Outcome outcome);
  // The first name of the undo files of a result file (infix ".Clean." or
  // ".Replace.") that no file holds yet: an undo file is never overwritten.
  // Nothing (and the user told) when a bounded number of tries finds none.
  std::optional<std::string> FreeUndoName(const std::string& resultName, const char* infix);

  Host& host_;
  Settings settings_;
  bool stale_ = false;
  SnapshotNotes notes_;
  bool madeThisRun_ = false;
  std::uint64_t snapshotTime_ = 0;  // when this run's snapshot was begun
  std::vector<std::string> imported_;  // undo files of this run's imports, oldest first
};

}  // namespace vsk::reged
