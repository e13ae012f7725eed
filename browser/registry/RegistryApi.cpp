#include "browser/registry/RegistryApi.h"

#include <atomic>

#include "browser/registry/DefaultRegistry.h"

namespace vsk::reg {
namespace {

// Read by the search's worker thread as well as the window thread.
std::atomic<RegistryApi*> g_installed{nullptr};

}  // namespace

RegistryApi& Api() {
  RegistryApi* api = g_installed.load(std::memory_order_acquire);
  return api ? *api : DefaultRegistry();
}

RegistryApi* SetApi(RegistryApi* api) {
  RegistryApi* old = g_installed.exchange(api, std::memory_order_acq_rel);
  return old ? old : &DefaultRegistry();
}

}  // namespace vsk::reg
