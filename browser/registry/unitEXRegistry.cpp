#include "browser/registry/unitEXRegistry.h"

#include <cstdio>
#include <cstring>

#include "browser/registry/KeyHandle.h"
#include "browser/registry/ReadingOpen.h"
#include "browser/registry/StringData.h"
#include "browser/registry/SystemMessages.h"
#include "browser/registry/Text.h"
#include "browser/registry/ajRegistry.h"

namespace vsk::reg {
namespace {

constexpr std::uint32_t kDataStep = 65536;
constexpr std::uint32_t kNameBuffer = 257;  // 256 characters and the zero
// Value names run up to 16,383 characters.
constexpr std::uint32_t kValueNameBuffer = 16384;
constexpr std::uint32_t kLanguageNeutralDefault = 0x0400;
constexpr std::size_t kLongKeyName = 256;
// Predefined and pseudo keys carry the top bit; handles of opened keys never do.
constexpr Key kPseudoKeyBit = 0x80000000u;

// The key's own name: the part after the last backslash.
std::string_view OwnName(const std::string& keyPath) {
  const auto slash = keyPath.rfind('\\');
  return slash == std::string::npos ? std::string_view(keyPath) : std::string_view(keyPath).substr(slash + 1);
}

// The "Typ" column: six names of the value type table, empty for the rest.
const char* ResultTypeName(std::uint32_t type) {
  switch (type) {
    case kRegNone:
    case kRegSz:
    case kRegExpandSz:
    case kRegBinary:
    case kRegDword:
    case kRegMultiSz:
      return ValueTypeNames[type];
    default:
      return "";
  }
}

}  // namespace

std::string EscapeText(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 8);
  for (char c : text) {
    if (c == '\\' || c == '"') out += '\\';
    out += c;
  }
  return out;
}

std::string SystemErrorText(std::int32_t code) {
  // The module is loaded for each lookup and released right after it.
  const sys::Module module = sys::LoadDataFile("netmsg.dll");
  auto text = sys::FormatMessageText(module, static_cast<std::uint32_t>(code), kLanguageNeutralDefault);
  if (module) sys::ReleaseModule(module);
  return text ? *text : std::string();
}

namespace {
std::string FormatErrorText(std::int32_t code) {
  const std::string text = SystemErrorText(code);
  char number[32];
  std::snprintf(number, sizeof number, "%d", static_cast<int>(code));
  if (text.empty()) return std::string("Error ") + number;
  return std::string("Error ") + number + " : " + text;
}
}  // namespace

EExRegistryException::EExRegistryException(std::int32_t code, const std::string& context)
    : ERegistryException(FormatErrorText(code) + ":" + context), Code(code) {}

std::string EExRegistryException::ErrorText() const { return FormatErrorText(Code); }

// The walk's buffers, owned by one run of WalkKeys. Names arrive as UTF-8,
// up to three bytes for each character the registry counts.
struct TExRegistry::Walk {
  std::vector<std::uint8_t> data = std::vector<std::uint8_t>(kDataStep);
  std::string keyName = std::string(kNameBuffer * kUtf8BytesPerUnit, '\0');
  std::string valueName = std::string(kValueNameBuffer * kUtf8BytesPerUnit, '\0');
  std::string className = std::string(kNameBuffer * kUtf8BytesPerUnit, '\0');
};

TExRegistry::TExRegistry() = default;
TExRegistry::~TExRegistry() = default;

void TExRegistry::SetSearchRoot(Key rootKey) {
  SetRootKey(rootKey);
  SearchRoot = rootKey;
}

void TExRegistry::Search(const std::string& searchText, std::uint8_t flags, bool wholeString,
                         const std::string& startPath) {
  if (StopRequested.load()) return;
  // Upper-cased once here rather than for every item, in every script.
  SearchText = FoldCase(searchText);
  part_ = FoldedPart(SearchText);
  SearchFlags = flags;
  WholeString = wholeString;
  rootName_ = RootKeyToLongName(SearchRoot);
  Searching.store(true);
  struct ClearSearching {
    std::atomic<bool>& flag;
    ~ClearSearching() { flag.store(false); }
  } clear{Searching};
  WalkKeys(startPath);
}

void TExRegistry::WalkKeys(const std::string& startPath) {
  Walk walk;
  WalkKey(startPath, walk);
}

void TExRegistry::WalkKey(const std::string& path, Walk& walk) {
  RegistryApi& api = Api();
  Key handle = 0;
  // A key gone since its parent listed it is passed over like one that may
  // not be read.
  if (OpenKeyToRead(api, RootKey(), path, &handle) != kSuccess) return;
  KeyHandle key(api, handle);
  // Some paths open as the performance-data pseudo keys instead of a key of
  // the tree (Perflib\009 gives HKEY_PERFORMANCE_TEXT); they have no key
  // information to read and nothing below them, so they are passed over
  // like a key that cannot be opened.
  if (!path.empty() && (handle & kPseudoKeyBit) != 0) return;
  ++KeysWalked;

  std::uint32_t classLen = kNameBuffer;
  std::uint32_t subKeys = 0;
  std::uint32_t values = 0;
  std::uint32_t maxData = 0;
  const Status info = api.QueryInfoKey(key.Get(), walk.className.data(), &classLen, &subKeys, nullptr, nullptr, &values,
                                       nullptr, &maxData, nullptr, nullptr);
  // Deleted by another program while the walk had it open: gone, as above.
  if (info == kAccessDenied || info == kKeyDeleted) return;
  if (info != kSuccess) throw EExRegistryException(info, "Unable to query key info");

  if (values > 0) {
    if (maxData > walk.data.size()) walk.data.resize((maxData / kDataStep + 1) * kDataStep);
    for (std::uint32_t i = 0; i < values; ++i) {
      std::uint32_t nameLen = kValueNameBuffer;
      std::uint32_t dataLen = maxData;
      std::uint32_t type = 0;
      if (api.EnumValue(key.Get(), i, walk.valueName.data(), &nameLen, &type, walk.data.data(), &dataLen) != kSuccess)
        continue;
      ++ValuesWalked;
      const std::string name(walk.valueName.c_str());
      MatchItem(path, name, type, walk.data.data(), dataLen);
      if (StopRequested.load(std::memory_order_relaxed)) return;
    }
  } else {
    MatchItem(path, std::string(), 0, nullptr, 0);
    if (StopRequested.load(std::memory_order_relaxed)) return;
  }

  for (std::uint32_t i = 0; i < subKeys; ++i) {
    if (api.EnumKey(key.Get(), i, walk.keyName.data(), kNameBuffer) != kSuccess) continue;
    const std::size_t len = std::strlen(walk.keyName.c_str());
    std::string child;
    child.reserve(path.size() + 1 + len);
    if (!path.empty()) {
      child = path;
      child += '\\';
    }
    child.append(walk.keyName.data(), len);
    WalkKey(child, walk);
    if (StopRequested.load(std::memory_order_relaxed)) return;
  }
}

void TExRegistry::MatchItem(const std::string& keyPath, const std::string& valueName, std::uint32_t valueType,
                            const std::uint8_t* data, std::uint32_t dataLength) {
  const auto compare = [this](std::string_view text) {
    // Letter case folded as the registry folds names, in every script, for
    // the whole match as for the part match.
    return WholeString ? SameFolded(text, SearchText) : part_.In(text);
  };
  bool keyHit = false;
  bool valueHit = false;
  const std::string_view keyName = OwnName(keyPath);
  if (SearchFlags & sfKeyNames) keyHit = compare(keyName);
  // Counted in characters, as the registry counts a name's length.
  if ((SearchFlags & sfLongKeyNames) && keyName.size() >= kLongKeyName && Utf16Length(keyName) >= kLongKeyName)
    keyHit = true;
  if (SearchFlags & sfValueNames) valueHit = compare(valueName);

  std::string escaped;
  bool dataTested = false;
  if ((SearchFlags & sfStringData) && valueType == kRegSz) {
    const std::string text = TextOfStringData(data, dataLength);
    escaped = EscapeText(text);
    dataTested = true;
    // The text as the registry holds it (C:\Temp finds C:\Temp), and in
    // the escaped form the list shows (C:\\Temp finds it too).
    if (compare(text) || (escaped.size() != text.size() && compare(escaped))) valueHit = true;
  }
  if (!keyHit && !valueHit) return;

  TResultRow row{ResultTypeName(valueType), rootName_, keyPath, valueName, {}};
  if (valueHit && dataLength != 0 && dataTested) row.Data = std::move(escaped);
  if (sink_) sink_(std::move(row));
}

}  // namespace vsk::reg
