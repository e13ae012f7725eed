#pragma once
// The registry Api() gives when no other is installed: advapi32 in the
// Windows build, a process-wide in-memory registry in the native build.
// Each build links exactly one definition of each, as it links the facts
// of the system the accessors ask about.

#include "browser/registry/RegistryApi.h"

namespace vsk::reg {

RegistryApi& DefaultRegistry();

struct TSystemFacts;
TSystemFacts QuerySystemFacts();

}  // namespace vsk::reg
