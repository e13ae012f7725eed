#pragma once
// The registry Api() gives when no other is installed: advapi32 in the
// Windows build, a process-wide in-memory registry in the native build.
// Each build links exactly one definition.

#include "browser/registry/RegistryApi.h"

namespace vsk::reg {

RegistryApi& DefaultRegistry();

}  // namespace vsk::reg
