#pragma once
// The editor's host on Win32: message boxes without owner window, outside
// programs started in the working directory, the process environment and
// the files of the working directory through the A functions, since every
// name and every text the core holds is ANSI.

#include <windows.h>

#include "reged/RegedHost.h"

namespace vsk::reged::win {

class WinHost final : public Host {
 public:
  Answer Message(const std::string& text, const std::string& title, Buttons buttons) override;
  bool Run(const std::string& commandLine, WindowState state, bool wait) override;
  std::optional<std::string> GetEnv(const std::string& name) override;
  bool Exists(const std::string& name) override;
  std::vector<std::string> Find(const std::string& pattern) override;
  bool Delete(const std::string& name) override;
  bool Rename(const std::string& from, const std::string& to) override;
  std::unique_ptr<InputFile> OpenRead(const std::string& name) override;
  std::unique_ptr<OutputFile> Create(const std::string& name) override;
  std::uint64_t Now() override;
  KeyRead ReadKey(const std::string& path, KeyState& state, std::vector<RegistryValue>* values) override;
  void BeginWait(const std::string& what) override;
  void EndWait() override;

 private:
  HCURSOR restoreCursor_ = nullptr;
};

}  // namespace vsk::reged::win
