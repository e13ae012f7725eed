#pragma once
// The editor's host on Win32: message boxes without owner window, outside
// programs started in the working directory, the process environment, the
// files of the working directory, the registry read through the wide
// functions, and the wait window over the dialog while a long step runs.
// Every name and text the core holds is UTF-8; WinText converts it. The
// host brings the system's letter case to the core (SystemLetterCase.h).

#include <windows.h>

#include <memory>

#include "reged/RegedHost.h"
#include "reged/win/MessagePump.h"
#include "reged/win/WaitWindow.h"

namespace vsk::reged::win {

class WinHost final : public Host {
 public:
  WinHost();
  WinHost(const WinHost&) = delete;
  WinHost& operator=(const WinHost&) = delete;
  ~WinHost() override;

  // The main dialog: the wait window stands over it, and the messages
  // handed on during a wait reach its dialog manager. Null when it is gone.
  void SetMainWindow(HWND dialog);

  Answer Message(const std::string& text, const std::string& title, Buttons buttons) override;
  bool Run(const std::string& commandLine, WindowState state, bool wait) override;
  std::optional<std::string> GetEnv(const std::string& name) override;
  bool Exists(const std::string& name) override;
  std::vector<std::string> Find(const std::string& pattern) override;
  bool Delete(const std::string& name) override;
  bool Rename(const std::string& from, const std::string& to) override;
  // The files hand messages on through the host's pump during a wait: the
  // host outlives every file it opened.
  std::unique_ptr<InputFile> OpenRead(const std::string& name) override;
  std::unique_ptr<OutputFile> Create(const std::string& name) override;
  std::uint64_t Now() override;
  KeyRead ReadKey(const std::string& path, KeyState& state, std::vector<RegistryValue>* values) override;
  void BeginWait(const std::string& what) override;
  void EndWait() override;

 private:
  HWND mainWindow_ = nullptr;
  MessagePump pump_;
  std::unique_ptr<WaitWindow> wait_;
};

}  // namespace vsk::reged::win
