#pragma once
// Connects the dialog's clicks to the editor's commands.

#include "reged/Editor.h"
#include "reged/win/CommandSink.h"

namespace vsk::reged {

class EditorSink final : public CommandSink {
 public:
  explicit EditorSink(Editor& editor) : editor_(editor) {}
  void Jump(const std::string& path) override { editor_.Jump(path); }
  void Export(const std::string& text) override { editor_.Export(text); }
  void Clean(const std::string& text) override { editor_.Clean(text); }
  void Replace(const std::string& search, const std::string& replacement) override {
    editor_.Replace(search, replacement);
  }
  // Quit always ends the dialog once its clean-up is done.
  bool Quit() override {
    editor_.Quit();
    return true;
  }

 private:
  Editor& editor_;
};

}  // namespace vsk::reged
