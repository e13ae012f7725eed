#pragma once
// The editor's one dialog: four rows of edit field and button, a Quit
// button across the bottom. Built from an in-memory template, run modeless
// by its own message loop so that the dialog manager handles Tab.

#include <windows.h>

#include <string>

#include "reged/win/CommandSink.h"
#include "reged/win/WinHandles.h"

namespace vsk::reged::win {

enum RegedControlId : WORD {
  kIdReplaceSearch = 1002,
  kIdReplaceWith = 1004,
  kIdReplace = 1006,
  kIdQuit = 1009,
  kIdCleanText = 1012,
  kIdExportText = 1013,
  kIdJumpPath = 1014,
  kIdClean = 1023,
  kIdExport = 1024,
  kIdJump = 1025,
  kIdLabelReplace = 1026,
  kIdLabelJump = 1027,
  kIdLabelExport = 1028,
  kIdLabelClean = 1029,
  kIdLabelBy = 1030,
  kIdLabelThis = 1031,
};

class RegedDialog {
 public:
  explicit RegedDialog(CommandSink& sink);
  RegedDialog(const RegedDialog&) = delete;
  RegedDialog& operator=(const RegedDialog&) = delete;

  // Creates the dialog and its controls, hidden; false when it failed.
  bool Create(HINSTANCE instance);
  void Show();
  // Runs the message loop until the dialog has ended, then destroys it.
  void Run();

  HWND Handle() const { return window_.Get(); }
  bool Ended() const { return ended_; }
  bool Busy() const { return busy_; }

  // Button handlers, reached from WM_COMMAND.
  void btnQuitClick();
  void btnJumpClick();
  void btnExportClick();
  void btnCleanClick();
  void btnReplaceClick();

 private:
  static INT_PTR CALLBACK DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  void Dispatch(WORD id);
  void End();
  std::string FieldText(int id) const;
  template <typename Command>
  void RunCommand(Command&& command);

  CommandSink& sink_;
  UniqueWindow window_;
  bool busy_ = false;
  bool ended_ = false;
};

}  // namespace vsk::reged::win
