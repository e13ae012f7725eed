#pragma once
// The registry as the browser sees it: the advapi32 operations it calls,
// with their arguments, results and codes. The Windows build runs them
// against advapi32's wide functions, the native build against an in-memory
// registry. Nothing here includes <windows.h>.

#include <cstdint>
#include <string>

namespace vsk::reg {

// A key handle. On 32-bit Windows it is the HKEY itself.
using Key = std::uint32_t;
using Status = std::int32_t;

inline constexpr Key kClassesRoot = 0x80000000;
inline constexpr Key kCurrentUser = 0x80000001;
inline constexpr Key kLocalMachine = 0x80000002;
inline constexpr Key kUsers = 0x80000003;
inline constexpr Key kPerformanceData = 0x80000004;
inline constexpr Key kCurrentConfig = 0x80000005;
inline constexpr Key kDynData = 0x80000006;

inline constexpr Status kSuccess = 0;
inline constexpr Status kFileNotFound = 2;
inline constexpr Status kAccessDenied = 5;
inline constexpr Status kInvalidHandle = 6;
inline constexpr Status kInvalidParameter = 87;
inline constexpr Status kMoreData = 234;
inline constexpr Status kNoMoreItems = 259;
inline constexpr Status kKeyDeleted = 1018;

inline constexpr std::uint32_t kOptionNonVolatile = 0;
inline constexpr std::uint32_t kOptionBackupRestore = 4;

// The disposition of RegCreateKeyEx.
inline constexpr std::uint32_t kCreatedNewKey = 1;
inline constexpr std::uint32_t kOpenedExistingKey = 2;

inline constexpr std::uint32_t kKeyQueryValue = 0x0001;
inline constexpr std::uint32_t kKeySetValue = 0x0002;
inline constexpr std::uint32_t kKeyCreateSubKey = 0x0004;
inline constexpr std::uint32_t kKeyEnumerateSubKeys = 0x0008;
inline constexpr std::uint32_t kKeyNotify = 0x0010;
inline constexpr std::uint32_t kKeyCreateLink = 0x0020;
inline constexpr std::uint32_t kKeyRead = 0x20019;
inline constexpr std::uint32_t kKeyReadWriteCreate = 0x2001F;  // KEY_READ | KEY_CREATE_SUB_KEY | KEY_SET_VALUE
inline constexpr std::uint32_t kKeyWrite = 0x20006;
inline constexpr std::uint32_t kKeyAllAccess = 0xF003F;

inline constexpr std::uint32_t kRegNone = 0;
inline constexpr std::uint32_t kRegSz = 1;
inline constexpr std::uint32_t kRegExpandSz = 2;
inline constexpr std::uint32_t kRegBinary = 3;
inline constexpr std::uint32_t kRegDword = 4;
inline constexpr std::uint32_t kRegDwordBigEndian = 5;
inline constexpr std::uint32_t kRegLink = 6;
inline constexpr std::uint32_t kRegMultiSz = 7;
inline constexpr std::uint32_t kRegResourceList = 8;
inline constexpr std::uint32_t kRegFullResourceDescriptor = 9;
inline constexpr std::uint32_t kRegResourceRequirementsList = 10;
inline constexpr std::uint32_t kRegQword = 11;

inline bool IsPredefined(Key key) { return key >= 0x80000000u && key <= 0x80000006u; }

// A UTC file time as the registry keeps it.
struct FileTime {
  std::uint32_t low = 0;
  std::uint32_t high = 0;
};

// The operations. Pointer arguments may be null where the Windows function
// allows it ("only the fields asked for"); lengths are in/out as there.
// Names are UTF-8 (Text.h), exactly as the registry holds them. Lengths of
// names count what the registry counts, UTF-16 characters, and a name
// buffer of n characters has room for n * kUtf8BytesPerUnit bytes. Data
// are the registry's own bytes: string types come as UTF-16 (StringData.h).
class RegistryApi {
 public:
  virtual ~RegistryApi() = default;

  virtual Status CreateKeyEx(Key parent, const std::string& subKey, std::uint32_t options, std::uint32_t access,
                             Key* result, std::uint32_t* disposition) = 0;
  virtual Status OpenKeyEx(Key parent, const std::string& subKey, std::uint32_t access, Key* result) = 0;
  virtual Status CloseKey(Key key) = 0;

  // RegQueryInfoKey. className/classLen: buffer and its length in
  // characters including the zero; ERROR_MORE_DATA when the class does not
  // fit. The longest names are counted in characters, the data in bytes.
  virtual Status QueryInfoKey(Key key, char* className, std::uint32_t* classLen, std::uint32_t* subKeys,
                              std::uint32_t* maxSubKeyLen, std::uint32_t* maxClassLen, std::uint32_t* values,
                              std::uint32_t* maxValueNameLen, std::uint32_t* maxValueLen,
                              std::uint32_t* securityDescriptorLen, FileTime* lastWriteTime) = 0;

  // RegEnumKeyEx: nameLen in/out (characters, out without the zero).
  virtual Status EnumKeyEx(Key key, std::uint32_t index, char* name, std::uint32_t* nameLen) = 0;
  // RegEnumKey: nameBufLen is the buffer size in characters including the zero.
  virtual Status EnumKey(Key key, std::uint32_t index, char* name, std::uint32_t nameBufLen) = 0;
  // RegEnumValue: nameLen as for EnumKeyEx; type, data and dataLen may be null.
  virtual Status EnumValue(Key key, std::uint32_t index, char* name, std::uint32_t* nameLen, std::uint32_t* type,
                           std::uint8_t* data, std::uint32_t* dataLen) = 0;

  // RegQueryValueEx: an empty name is the default value. With data null
  // only type and size are asked; a buffer too small gives ERROR_MORE_DATA
  // and the needed size in *dataLen.
  virtual Status QueryValueEx(Key key, const std::string& name, std::uint32_t* type, std::uint8_t* data,
                              std::uint32_t* dataLen) = 0;
  virtual Status SetValueEx(Key key, const std::string& name, std::uint32_t type, const std::uint8_t* data,
                            std::uint32_t size) = 0;
  virtual Status DeleteValue(Key key, const std::string& name) = 0;
  // RegDeleteKey: deletes a key that has no sub keys.
  virtual Status DeleteKey(Key parent, const std::string& subKey) = 0;
};

// The registry the program works on: advapi32 in the Windows build, an
// in-memory registry in the native build (tests may install their own).
RegistryApi& Api();
// Installs another registry (tests); returns the one it replaces. Not owned.
RegistryApi* SetApi(RegistryApi* api);

}  // namespace vsk::reg
