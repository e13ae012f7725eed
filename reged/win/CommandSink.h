#pragma once
// What the main dialog hands its button clicks to: the edit fields' texts
// exactly as typed, in UTF-8. The receiver checks and prepares them.

#include <string>

namespace vsk::reged {

class CommandSink {
 public:
  virtual ~CommandSink() = default;
  virtual void Jump(const std::string& path) = 0;
  virtual void Export(const std::string& text) = 0;
  virtual void Clean(const std::string& text) = 0;
  virtual void Replace(const std::string& search, const std::string& replacement) = 0;
  // True when the dialog is to end.
  virtual bool Quit() = 0;
};

}  // namespace vsk::reged
