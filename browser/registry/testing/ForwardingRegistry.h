/*
 * Passes each RegistryApi call to a wrapped registry and returns its status untouched, so handles,
 * buffers and lengths are exactly those of the wrapped one. The only state is the reference to
 * that registry. A derived class replaces single methods and leaves the rest to reach the wrapped
 * registry.
 */
#pragma once
// A registry that hands every call on to another one; tests derive from it
// to step into one call (hold a walk at a key, give back a pseudo handle).

#include "browser/registry/RegistryApi.h"

namespace vsk::reg::test {

// An override sees only calls made through this object; calls the wrapped registry makes on itself
// do not come back here. An override can call the method of this class to pass a call on. A handle
// invented by an override is unknown to the wrapped registry, so the calls that receive it need
// overrides too: MemoryRegistry answers such a key with kInvalidHandle.
class ForwardingRegistry : public RegistryApi {
 public:
  // Keeps a reference and takes no ownership, so the inner registry must outlive this object.
  explicit ForwardingRegistry(RegistryApi& inner) : inner_(inner) {}

  Status CreateKeyEx(Key parent, const std::string& subKey, std::uint32_t options, std::uint32_t access, Key* result,
                     std::uint32_t* disposition) override {
    return inner_.CreateKeyEx(parent, subKey, options, access, result, disposition);
  }
  Status OpenKeyEx(Key parent, const std::string& subKey, std::uint32_t access, Key* result) override {
    return inner_.OpenKeyEx(parent, subKey, access, result);
  }
  Status CloseKey(Key key) override { return inner_.CloseKey(key); }
  Status QueryInfoKey(Key key, char* className, std::uint32_t* classLen, std::uint32_t* subKeys,
                      std::uint32_t* maxSubKeyLen, std::uint32_t* maxClassLen, std::uint32_t* values,
                      std::uint32_t* maxValueNameLen, std::uint32_t* maxValueLen, std::uint32_t* securityDescriptorLen,
                      FileTime* lastWriteTime) override {
    return inner_.QueryInfoKey(key, className, classLen, subKeys, maxSubKeyLen, maxClassLen, values, maxValueNameLen,
                               maxValueLen, securityDescriptorLen, lastWriteTime);
  }
  Status EnumKeyEx(Key key, std::uint32_t index, char* name, std::uint32_t* nameLen) override {
    return inner_.EnumKeyEx(key, index, name, nameLen);
  }
  Status EnumKey(Key key, std::uint32_t index, char* name, std::uint32_t nameBufLen) override {
    return inner_.EnumKey(key, index, name, nameBufLen);
  }
  Status EnumValue(Key key, std::uint32_t index, char* name, std::uint32_t* nameLen, std::uint32_t* type,
                   std::uint8_t* data, std::uint32_t* dataLen) override {
    return inner_.EnumValue(key, index, name, nameLen, type, data, dataLen);
  }
  Status QueryValueEx(Key key, const std::string& name, std::uint32_t* type, std::uint8_t* data,
                      std::uint32_t* dataLen) override {
    return inner_.QueryValueEx(key, name, type, data, dataLen);
  }
  Status SetValueEx(Key key, const std::string& name, std::uint32_t type, const std::uint8_t* data,
                    std::uint32_t size) override {
    return inner_.SetValueEx(key, name, type, data, size);
  }
  Status DeleteValue(Key key, const std::string& name) override { return inner_.DeleteValue(key, name); }
  Status DeleteKey(Key parent, const std::string& subKey) override { return inner_.DeleteKey(parent, subKey); }

 private:
  RegistryApi& inner_;
};

}  // namespace vsk::reg::test
