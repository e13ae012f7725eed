#pragma once
// What the editor's commands need of the system: message boxes, starting
// outside programs, the environment and the files of the working directory.
// The Windows program implements it on the Win32 API; tests answer the
// questions and record every call. Nothing here includes <windows.h>.
//
// All text is UTF-8: the dialog's fields, messages, file names, key paths
// and value names; line breaks in messages are single carriage returns.
//
// The registry is only ever read here (to learn whether the snapshot is
// still what the registry holds, and the exact bytes of values its text
// does not carry); every change goes through the registry editor.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vsk::reged {

enum class Buttons { Ok, YesNo };
enum class Answer { Ok, Yes, No };
enum class WindowState { Normal, Minimized };

// A file opened for reading, read in blocks.
class InputFile {
 public:
  virtual ~InputFile() = default;
  // Reads up to size bytes; 0 at the end of the file or on failure.
  virtual std::size_t Read(void* buffer, std::size_t size) = 0;
  // Moves the read position to an absolute offset.
  virtual bool Seek(std::uint64_t offset) = 0;
  virtual std::uint64_t Size() = 0;
};

// A file opened for writing, created anew or emptied.
class OutputFile {
 public:
  virtual ~OutputFile() = default;
  virtual bool Write(const void* data, std::size_t size) = 0;
  // Flushes and closes; false when anything failed to reach the disk.
  virtual bool Close() = 0;
};

// A key as the registry holds it at the moment it is read.
struct KeyState {
  std::uint64_t lastWrite = 0;  // 100-ns ticks since 1601 (UTC), as the registry keeps them
  std::uint32_t subKeys = 0;
  std::uint32_t values = 0;
};

struct RegistryValue {
  std::string name;
  // False when the text of the core cannot hold the name as the registry
  // holds it: no line of a REG file names this value.
  bool nameExact = true;
  std::uint32_t type = 0;
  std::string data;  // the bytes as the registry holds them (UTF-16LE for the string types)
};

enum class KeyRead { Read, Missing, Unreadable };

class Host {
 public:
  virtual ~Host() = default;

  // A message box without owner window.
  virtual Answer Message(const std::string& text, const std::string& title, Buttons buttons) = 0;

  // Starts a command line as a new process in the working directory;
  // false when it could not be started. With wait, returns when it ended.
  virtual bool Run(const std::string& commandLine, WindowState state, bool wait) = 0;

  // An environment variable; nullopt when it is not set.
  virtual std::optional<std::string> GetEnv(const std::string& name) = 0;

  // Files of the working directory, named without a path. Names are
  // matched as the file system matches them (case ignored on Windows).
  virtual bool Exists(const std::string& name) = 0;
  // Names of the plain files matching a pattern such as "*.Export.REG";
  // hidden and system files and directories are not listed.
  virtual std::vector<std::string> Find(const std::string& pattern) = 0;
  virtual bool Delete(const std::string& name) = 0;
  // Gives a file another name; false when it cannot (a file of that name
  // exists, or the file is open elsewhere).
  virtual bool Rename(const std::string& from, const std::string& to) = 0;
  virtual std::unique_ptr<InputFile> OpenRead(const std::string& name) = 0;
  virtual std::unique_ptr<OutputFile> Create(const std::string& name) = 0;

  // The time now, in the units of KeyState::lastWrite.
  virtual std::uint64_t Now() = 0;
  // A key named as a key line names it: a long root name ("HKEY_USERS"),
  // then its sub keys. With values, its values are read too. Never makes a
  // key that is not there. May run on several threads at once.
  virtual KeyRead ReadKey(const std::string& path, KeyState& state, std::vector<RegistryValue>* values) = 0;

  // Between the two, a long step runs (the registry editor exporting or
  // importing): the user sees what is being done and for how long, and the
  // dialog keeps painting. Calls do not nest.
  virtual void BeginWait(const std::string& what) = 0;
  virtual void EndWait() = 0;
};

// Shows the wait for as long as it lives.
class WaitScope {
 public:
  WaitScope(Host& host, const std::string& what) : host_(host) { host_.BeginWait(what); }
  ~WaitScope() { host_.EndWait(); }
  WaitScope(const WaitScope&) = delete;
  WaitScope& operator=(const WaitScope&) = delete;

 private:
  Host& host_;
};

}  // namespace vsk::reged
