#pragma once
// Opening a key to read it, which never makes a key.
//
// advapi32's one open with backup semantics is RegCreateKeyEx with
// REG_OPTION_BACKUP_RESTORE, and it creates a key that is not there: one
// that another program deleted after the browser listed it, or one asked
// for by a name that is not quite its own. So an ordinary open for reading
// comes first and tells a missing key apart;
// only a key whose rights refuse it is opened with backup semantics, and
// should that call still create the key (it went in between), the key,
// new and empty, is deleted at once.

#include <cstdint>
#include <initializer_list>
#include <string>

#include "browser/registry/RegistryApi.h"

namespace vsk::reg {

// What reading a key needs: its values, its sub key names, its information.
inline constexpr std::uint32_t kKeyReadData = kKeyQueryValue | kKeyEnumerateSubKeys;

// Opens subKey below parent (empty: parent itself). backupAccess are the
// access masks of the backup-mode open, tried in turn. Gives kSuccess and
// the handle in *result, kFileNotFound for a key that does not exist, or
// the code of the failure.
Status OpenKeyToRead(RegistryApi& api, Key parent, const std::string& subKey, Key* result,
                     std::initializer_list<std::uint32_t> backupAccess = {kKeyAllAccess});

}  // namespace vsk::reg
