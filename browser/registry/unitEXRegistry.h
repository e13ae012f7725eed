#pragma once
// The registry accessor that carries the search: it walks one root key
// depth first and reports every key name, value name or string datum that
// matches the search text as a result row. The search window owns one and
// drives it from its worker thread; the window thread only sets and clears
// the stop flag.

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "browser/registry/Registry.h"
#include "browser/registry/RegistryError.h"
#include "browser/registry/Text.h"

namespace vsk::reg {

// The system's message text for an error code ("netmsg.dll" first, then the
// system table), line break included; empty when neither knows the code.
std::string SystemErrorText(std::int32_t code);

class EExRegistryException : public ERegistryException {
 public:
  EExRegistryException(std::int32_t code, const std::string& context);
  // "Error %d : %s" with the system's text, or "Error %d" without one.
  std::string ErrorText() const;

  std::int32_t Code;
};

// Search flags.
inline constexpr std::uint8_t sfKeyNames = 1;
inline constexpr std::uint8_t sfValueNames = 2;
inline constexpr std::uint8_t sfStringData = 4;
inline constexpr std::uint8_t sfLongKeyNames = 8;

// A backslash before every backslash and every double quote: the form in
// which the search tests and shows the text of REG_SZ data.
std::string EscapeText(std::string_view text);

// One line of the search window's list, in column order.
struct TResultRow {
  std::string Typ;
  std::string Root;
  std::string Key;
  std::string Value;
  std::string Data;

  bool operator==(const TResultRow&) const = default;
};

// Takes result rows on the worker thread, in the order the walk finds them.
using TResultSink = std::function<void(TResultRow&&)>;

class TExRegistry : public TRegistry {
 public:
  TExRegistry();
  ~TExRegistry() override;

  // Root of the next search; also the base's root key.
  void SetSearchRoot(Key rootKey);
  // One search over the root chosen last, or over the key at startPath
  // below it and everything below that key. Returns at once while the stop
  // flag is set. Raises EExRegistryException when a key's information
  // cannot be read for another reason than missing access.
  void Search(const std::string& searchText, std::uint8_t flags, bool wholeString,
              const std::string& startPath = std::string());
  void StopSearch() { StopRequested.store(true); }
  void ClearStop() { StopRequested.store(false); }

  // Where rows go; set before a search starts.
  void SetResultSink(TResultSink sink) { sink_ = std::move(sink); }

  // Keys opened and values read by the searches so far (for the figures of
  // the benchmark; written by the worker only).
  std::uint64_t KeysWalked = 0;
  std::uint64_t ValuesWalked = 0;

  std::uint8_t SearchFlags = 0;
  std::string SearchText;
  bool WholeString = false;
  std::atomic<bool> StopRequested{false};
  Key SearchRoot = 0;
  std::atomic<bool> Searching{false};

  // The report callback of the walk: tests one item and, on a match, hands
  // one row to the sink.
  void MatchItem(const std::string& keyPath, const std::string& valueName, std::uint32_t valueType,
                 const std::uint8_t* data, std::uint32_t dataLength);

 private:
  struct Walk;
  void WalkKeys(const std::string& startPath);
  void WalkKey(const std::string& path, Walk& walk);

  TResultSink sink_;
  std::string rootName_;
  FoldedPart part_;  // SearchText for the part match; the worker's own
};

}  // namespace vsk::reg
