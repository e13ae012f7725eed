#pragma once
// A beveled splitter bar. Dragging it reports the pointer's position in
// the parent's client coordinates; the parent decides the sizes and lays
// its controls out again.

#include <windows.h>

#include <functional>

#include "browser/winbase/Window.h"

namespace vsk::browser {

class Splitter final : public win::Window {
 public:
  enum class Kind { Vertical, Horizontal };  // a vertical bar sizes left and right
  using MovedHandler = std::function<void(int parentPos)>;

  HWND Create(HWND parent, int id, Kind kind, MovedHandler onMoved);
  Kind kind() const { return kind_; }

 protected:
  LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp) override;

 private:
  int ParentPos(LPARAM lp) const;

  Kind kind_ = Kind::Vertical;
  MovedHandler onMoved_;
  bool dragging_ = false;
  int grab_ = 0;  // where in the bar the pointer took hold
};

}  // namespace vsk::browser
