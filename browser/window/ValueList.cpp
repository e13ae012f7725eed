// TfrmRegBrowser: the value list of the current key and the hex view.

#include <cstdint>
#include <vector>

#include "browser/registry/AnsiText.h"
#include "browser/registry/KeyHandle.h"
#include "browser/registry/NTReg.h"
#include "browser/window/BrowserCore.h"
#include "browser/window/Pictures.h"
#include "browser/window/WinText.h"
#include "browser/window/ajRegistryBrowser.h"

namespace vsk::browser {
namespace {

// The key's last write time in local time, as the user writes dates, and
// "hh:mm:ss:zzz" with the user's time separator.
bool FileTimeToLocalDateTime(const reg::FileTime& utc, SYSTEMTIME& local) {
  FILETIME ft{utc.low, utc.high};
  FILETIME localFt{};
  return ::FileTimeToLocalFileTime(&ft, &localFt) && ::FileTimeToSystemTime(&localFt, &local);
}

std::wstring FormatDateTime(const SYSTEMTIME& st) {
  wchar_t date[80]{};
  ::GetDateFormatW(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &st, nullptr, date, static_cast<int>(std::size(date)));
  wchar_t sep[8]{};
  if (::GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_STIME, sep, static_cast<int>(std::size(sep))) <= 1)
    lstrcpyW(sep, L":");
  std::string time = FormatTimeOfDay(st.wHour, st.wMinute, st.wSecond, st.wMilliseconds, win::WideToAnsi(sep));
  return std::wstring(date) + L" " + win::AnsiToWide(time);
}

}  // namespace

void TfrmRegBrowser::ClearValueList() { ::SendMessageW(lvRegistry_, LVM_DELETEALLITEMS, 0, 0); }

int TfrmRegBrowser::AddRow(const std::string& caption, int picture) {
  std::wstring text = win::AnsiToWide(caption);
  LVITEMW item{};
  item.mask = LVIF_TEXT | LVIF_IMAGE;
  item.iItem = static_cast<int>(::SendMessageW(lvRegistry_, LVM_GETITEMCOUNT, 0, 0));
  item.pszText = text.data();
  item.iImage = picture;
  return static_cast<int>(::SendMessageW(lvRegistry_, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
}

void TfrmRegBrowser::SetRowText(int row, int column, const std::string& ansi) {
  std::wstring text = win::AnsiToWide(ansi);
  LVITEMW item{};
  item.iSubItem = column;
  item.pszText = text.data();
  ::SendMessageW(lvRegistry_, LVM_SETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item));
}

std::wstring TfrmRegBrowser::RowText(int row, int column) const {
  std::wstring text(256, L'\0');
  for (;;) {
    LVITEMW item{};
    item.iSubItem = column;
    item.pszText = text.data();
    item.cchTextMax = static_cast<int>(text.size());
    auto n = static_cast<std::size_t>(
        ::SendMessageW(lvRegistry_, LVM_GETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item)));
    if (n + 1 < text.size()) {
      text.resize(n);
      return text;
    }
    text.resize(text.size() * 4);  // long binary data: ask again with room
  }
}

int TfrmRegBrowser::SelectedRow() const {
  return static_cast<int>(::SendMessageW(lvRegistry_, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
}

void TfrmRegBrowser::ShowKeyValues(const std::string& subPath) {
  std::vector<std::string> names;
  {
    reg::TNTRegistry registry;
    registry.SetRootKey(PathManager_->RootKey);
    registry.OpenKeyBackupMode(subPath);
    registry.GetValueNames(names);
    registry.CloseKey();
  }
  SortNames(names);
  FillValueList(subPath, std::move(names));
}

void TfrmRegBrowser::FillValueList(const std::string& subPath, std::vector<std::string> names) {
  UpdateLock lock(lvRegistry_, listUpdates_);
  ClearValueList();
  reg::RegistryApi& api = reg::Api();
  reg::Key raw = 0;
  if (api.CreateKeyEx(PathManager_->RootKey, subPath, reg::kOptionBackupRestore, reg::kKeyAllAccess, &raw,
                      nullptr) != reg::kSuccess)
    return;
  reg::KeyHandle key(api, raw);
  // The default value has the empty name, which sorts first; a registry
  // that lists it by itself still gives only one row for it.
  if (names.empty() || !names.front().empty()) names.insert(names.begin(), std::string());
  AddLastWriteRow(key.Get());

  std::vector<std::uint8_t> big;
  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::string& name = names[i];
    std::uint8_t small[4]{};
    std::uint32_t size = sizeof small;
    std::uint32_t type = 0;
    ValueText text;
    bool unset = false;
    reg::Status status = api.QueryValueEx(key.Get(), name, &type, small, &size);
    if (status == reg::kSuccess) {
      text = FormatValueData(type, small, size);
    } else if (status == reg::kMoreData) {
      // Exactly the size the registry asked for.
      big.assign(size, 0);
      std::uint32_t bigSize = size;
      if (api.QueryValueEx(key.Get(), name, &type, big.data(), &bigSize) == reg::kSuccess) {
        text = FormatValueData(type, big.data(), bigSize);
      } else {
        text.data = std::string(kValueNotRead);
      }
    } else {
      unset = true;  // for the default value: the key has none
    }
    if (i == 0 && unset) text.data = std::string(kValueNotSet);
    int row = AddRow(i == 0 ? std::string("(Default)") : name, text.picture);
    SetRowText(row, 1, text.typeName);
    SetRowText(row, 2, text.data);
  }
}

void TfrmRegBrowser::AddLastWriteRow(reg::Key key) {
  reg::FileTime ft;
  if (reg::Api().QueryInfoKey(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                              &ft) != reg::kSuccess)
    return;
  if (ft.low == 0 || ft.high == 0) return;
  SYSTEMTIME local{};
  if (!FileTimeToLocalDateTime(ft, local)) return;
  int row = AddRow(Ansi("(Geändert)"), kPictureChanged);
  SetRowText(row, 1, "FILETIME");
  SetRowText(row, 2, win::WideToAnsi(FormatDateTime(local)));
}

void TfrmRegBrowser::lvRegistryClick() {
  const int row = SelectedRow();
  if (row < 0) return;
  const std::wstring type = RowText(row, 1);
  if (type == L"REG_BINARY" || type == L"REG_NONE") {
    hexView_.SetData(HexTextToBytes(win::WideToAnsi(RowText(row, 2))));
  } else {
    hexView_.SetData({});
  }
}

}  // namespace vsk::browser
