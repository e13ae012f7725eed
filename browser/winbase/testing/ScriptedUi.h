#pragma once
// UiServices for tests: records every box and shell request, and answers
// boxes from a queue (IDOK when the queue is empty).

#include <deque>
#include <string>
#include <vector>

#include "browser/winbase/UiServices.h"

namespace vsk::win::test {

struct ShownBox {
  std::wstring text;
  std::wstring caption;
  UINT type;
};

class ScriptedUi final : public UiServices {
 public:
  ScriptedUi() { previous_ = SetUi(this); }
  ~ScriptedUi() override { SetUi(previous_); }

  void Answer(int id) { answers_.push_back(id); }

  int MessageBox(HWND, const std::wstring& text, const std::wstring& caption, UINT type) override {
    boxes.push_back({text, caption, type});
    if (answers_.empty()) return IDOK;
    int id = answers_.front();
    answers_.pop_front();
    return id;
  }
  void ShellOpen(HWND, const std::wstring& target) override { opened.push_back(target); }

  std::vector<ShownBox> boxes;
  std::vector<std::wstring> opened;

 private:
  std::deque<int> answers_;
  UiServices* previous_ = nullptr;
};

}  // namespace vsk::win::test
