#pragma once
// The registry error type: an exception that carries only its message.
// The backup-mode accessor raises it for data errors; the search's error
// type derives from it.

#include <stdexcept>
#include <string>

namespace vsk::reg {

class ERegistryException : public std::runtime_error {
 public:
  explicit ERegistryException(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace vsk::reg
