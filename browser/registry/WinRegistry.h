#pragma once
// RegistryApi on advapi32's wide functions: names go to them as UTF-16 and
// come back as UTF-8, data pass as they are. A Key is the HKEY itself (the
// program is 32-bit), so handles pass through unchanged.

#include "browser/registry/RegistryApi.h"

namespace vsk::reg {

class WinRegistry : public RegistryApi {
 public:
  Status CreateKeyEx(Key parent, const std::string& subKey, std::uint32_t options, std::uint32_t access, Key* result,
                     std::uint32_t* disposition) override;
  Status OpenKeyEx(Key parent, const std::string& subKey, std::uint32_t access, Key* result) override;
  Status CloseKey(Key key) override;
  Status QueryInfoKey(Key key, char* className, std::uint32_t* classLen, std::uint32_t* subKeys,
                      std::uint32_t* maxSubKeyLen, std::uint32_t* maxClassLen, std::uint32_t* values,
                      std::uint32_t* maxValueNameLen, std::uint32_t* maxValueLen, std::uint32_t* securityDescriptorLen,
                      FileTime* lastWriteTime) override;
  Status EnumKeyEx(Key key, std::uint32_t index, char* name, std::uint32_t* nameLen) override;
  Status EnumKey(Key key, std::uint32_t index, char* name, std::uint32_t nameBufLen) override;
  Status EnumValue(Key key, std::uint32_t index, char* name, std::uint32_t* nameLen, std::uint32_t* type,
                   std::uint8_t* data, std::uint32_t* dataLen) override;
  Status QueryValueEx(Key key, const std::string& name, std::uint32_t* type, std::uint8_t* data,
                      std::uint32_t* dataLen) override;
  Status SetValueEx(Key key, const std::string& name, std::uint32_t type, const std::uint8_t* data,
                    std::uint32_t size) override;
  Status DeleteValue(Key key, const std::string& name) override;
  Status DeleteKey(Key parent, const std::string& subKey) override;
};

}  // namespace vsk::reg
