#include "browser/registry/ReadingOpen.h"

namespace vsk::reg {

Status OpenKeyToRead(RegistryApi& api, Key parent, const std::string& subKey, Key* result,
                     std::initializer_list<std::uint32_t> backupAccess) {
  Key opened = 0;
  Status s = api.OpenKeyEx(parent, subKey, kKeyReadData, &opened);
  if (s == kSuccess) {
    *result = opened;
    return kSuccess;
  }
  if (s != kAccessDenied) return s;
  for (std::uint32_t access : backupAccess) {
    std::uint32_t disposition = 0;
    s = api.CreateKeyEx(parent, subKey, kOptionBackupRestore, access, &opened, &disposition);
    if (s != kSuccess) continue;
    if (disposition == kCreatedNewKey) {
      // The ordinary open was refused, so the key was there; it went just
      // before this call, which made it anew. Undo that.
      api.CloseKey(opened);
      api.DeleteKey(parent, subKey);
      return kFileNotFound;
    }
    *result = opened;
    return kSuccess;
  }
  return s;
}

}  // namespace vsk::reg
