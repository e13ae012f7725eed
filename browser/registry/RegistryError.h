#pragma once
// The registry error type: an exception that carries only its message.
// The backup-mode accessor raises it for data errors; the search's error
// type derives from it.

#include <stdexcept>
#include <string>

namespace vsk::reg {

// The general exception type: a message and nothing else. Messages are
// UTF-8, as they carry registry names; whoever shows one converts it.
class Exception : public std::runtime_error {
 public:
  explicit Exception(const std::string& message) : std::runtime_error(message) {}
};

class ERegistryException : public Exception {
 public:
  explicit ERegistryException(const std::string& message) : Exception(message) {}
};

}  // namespace vsk::reg
