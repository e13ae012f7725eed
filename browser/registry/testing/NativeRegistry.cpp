// The native build has no system registry and makes no program: its tests
// work on one in-memory registry for the whole process.
#include "browser/registry/DefaultRegistry.h"
#include "browser/registry/testing/MemoryRegistry.h"

namespace vsk::reg {

RegistryApi& DefaultRegistry() {
  static MemoryRegistry registry;
  return registry;
}

}  // namespace vsk::reg
