// TfrmRegBrowser: the value list of the current key and the hex view.

#include <algorithm>
#include <cstdint>
#include <vector>

#include "browser/registry/KeyHandle.h"
#include "browser/registry/ReadingOpen.h"
#include "browser/registry/Text.h"
#include "browser/winbase/WinText.h"
#include "browser/window/BrowserCore.h"
#include "browser/window/Pictures.h"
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
  std::string time = FormatTimeOfDay(st.wHour, st.wMinute, st.wSecond, st.wMilliseconds, win::Utf8FromWide(sep));
  return std::wstring(date) + L" " + win::WideFromUtf8(time);
}

}  // namespace

void TfrmRegBrowser::ClearValueList() {
  ListView_SetItemState(lvRegistry_, -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
  rows_.clear();
  if (sortColumn_ >= 0) {  // every key comes in its own order first
    sortColumn_ = -1;
    ShowSortMarks();
  }
  ShowRows();
}

void TfrmRegBrowser::ShowRows() {
  ::SendMessageW(lvRegistry_, LVM_SETITEMCOUNT, rows_.size(), 0);
  ::InvalidateRect(lvRegistry_, nullptr, TRUE);
}

int TfrmRegBrowser::AddRow(const std::string& caption, int picture) {
  ListRow& row = rows_.emplace_back();
  row.read = rows_.size() - 1;
  row.text[0] = win::WideFromUtf8(caption);
  row.picture = picture;
  return static_cast<int>(rows_.size()) - 1;
}

void TfrmRegBrowser::SetRowText(int row, int column, const std::string& text) {
  rows_[static_cast<std::size_t>(row)].text[column] = win::WideFromUtf8(text);
}

void TfrmRegBrowser::RemoveRow(int row) {
  if (row < 0 || static_cast<std::size_t>(row) >= rows_.size()) return;
  rows_.erase(rows_.begin() + row);
  // The list view moves the selection and the count itself.
  ::SendMessageW(lvRegistry_, LVM_DELETEITEM, row, 0);
}

void TfrmRegBrowser::GetRowDisplay(NMLVDISPINFOW* info) const {
  LVITEMW& item = info->item;
  if (item.iItem < 0 || static_cast<std::size_t>(item.iItem) >= rows_.size()) return;
  const ListRow& row = rows_[static_cast<std::size_t>(item.iItem)];
  if ((item.mask & LVIF_TEXT) && item.pszText && item.cchTextMax > 0 && item.iSubItem >= 0 && item.iSubItem < 3)
    lstrcpynW(item.pszText, row.text[item.iSubItem].c_str(), item.cchTextMax);
  if (item.mask & LVIF_IMAGE) item.iImage = row.picture;
}

LRESULT TfrmRegBrowser::FindRow(const NMLVFINDITEMW* find) const {
  if (!(find->lvfi.flags & (LVFI_STRING | LVFI_PARTIAL)) || !find->lvfi.psz || rows_.empty()) return -1;
  const int length = lstrlenW(find->lvfi.psz);
  const int count = static_cast<int>(rows_.size());
  const int start = find->iStart < 0 ? 0 : find->iStart;
  for (int n = 0; n < count; ++n) {
    int row = start + n;
    if (row >= count) {
      if (!(find->lvfi.flags & LVFI_WRAP)) return -1;
      row -= count;
    }
    const std::wstring& caption = rows_[static_cast<std::size_t>(row)].text[0];
    if (static_cast<int>(caption.size()) >= length &&
        ::CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, caption.c_str(), length, find->lvfi.psz, length) ==
            CSTR_EQUAL)
      return row;
  }
  return -1;
}

std::wstring TfrmRegBrowser::RowText(int row, int column) const {
  if (row < 0 || static_cast<std::size_t>(row) >= rows_.size()) return std::wstring();
  return rows_[static_cast<std::size_t>(row)].text[column];
}

int TfrmRegBrowser::SelectedRow() const {
  const int focused = ListView_GetNextItem(lvRegistry_, -1, LVNI_FOCUSED);
  if (focused >= 0 && (ListView_GetItemState(lvRegistry_, focused, LVIS_SELECTED) & LVIS_SELECTED)) return focused;
  return ListView_GetNextItem(lvRegistry_, -1, LVNI_SELECTED);
}

int TfrmRegBrowser::SelectedRowCount() const { return ListView_GetSelectedCount(lvRegistry_); }

reg::Status TfrmRegBrowser::ShowKeyValues(const std::string& subPath) {
  UpdateLock lock(lvRegistry_, listUpdates_);
  ClearValueList();
  struct Shown {  // the rows go to the list view once, however this ends
    TfrmRegBrowser* self;
    ~Shown() { self->ShowRows(); }
  } shown{this};
  reg::RegistryApi& api = reg::Api();
  reg::Key raw = 0;
  if (const reg::Status opened = reg::OpenKeyToRead(api, PathManager_->RootKey, subPath, &raw); opened != reg::kSuccess)
    return opened;
  reg::KeyHandle key(api, raw);
  FillValueList(key.Get());
  return reg::kSuccess;
}

namespace {

struct ReadValue {
  std::string name;
  ValueText text;
};

// What the key information tells of the values.
struct ValueCounts {
  std::uint32_t count = 0;
  std::uint32_t maxName = 16383;  // the longest a value name can be
  std::uint32_t maxData = 4096;
  bool known = false;  // else the values are read until the first index that fails
};

// Name, type and data of every value, one call each: reading the names
// first and then every value by its name took three calls for most values.
// An index the registry will not give is left out, as a name it will not
// list. The count comes from the key information, where there is one:
// some keys answer every index with an error and never "no more items".
std::vector<ReadValue> ReadValues(reg::RegistryApi& api, reg::Key key, const ValueCounts& counts) {
  std::vector<ReadValue> values;
  values.reserve(counts.count);
  // Names come as UTF-8, up to three bytes for each character counted.
  std::uint32_t nameChars = counts.maxName + 1;
  std::string name(nameChars * kUtf8BytesPerUnit, '\0');
  std::vector<std::uint8_t> data(std::max<std::uint32_t>(counts.maxData, 1));
  for (std::uint32_t i = 0; !counts.known || i < counts.count; ++i) {
    std::uint32_t type = 0;
    std::uint32_t dataLen = 0;
    reg::Status s = reg::kMoreData;
    // A value that grew since the key information was read asks for more.
    for (int attempt = 0; attempt < 3 && s == reg::kMoreData; ++attempt) {
      if (attempt > 0) {
        nameChars *= 2;
        name.resize(nameChars * kUtf8BytesPerUnit);
        data.resize(std::max<std::size_t>(data.size() * 2, dataLen));
      }
      std::uint32_t nameLen = nameChars;
      dataLen = static_cast<std::uint32_t>(data.size());
      s = api.EnumValue(key, i, name.data(), &nameLen, &type, data.data(), &dataLen);
    }
    if (s != reg::kSuccess) {
      if (!counts.known) break;
      continue;
    }
    values.push_back({std::string(name.c_str()), FormatValueData(type, data.data(), dataLen)});
  }
  return values;
}

}  // namespace

void TfrmRegBrowser::FillValueList(reg::Key key) {
  reg::RegistryApi& api = reg::Api();
  ValueCounts counts;
  reg::FileTime changed;
  // Without the key information only the time is missing.
  counts.known = api.QueryInfoKey(key, nullptr, nullptr, nullptr, nullptr, nullptr, &counts.count, &counts.maxName,
                                  &counts.maxData, nullptr, &changed) == reg::kSuccess;
  if (!counts.known) counts = ValueCounts{}, changed = {};
  std::vector<ReadValue> values = ReadValues(api, key, counts);
  std::vector<std::string> names;
  names.reserve(values.size());
  for (const ReadValue& v : values) names.push_back(v.name);
  const std::vector<std::size_t> order = NameOrder(names);

  rows_.reserve(values.size() + 2);
  AddLastWriteRow(changed);
  // The default value has the empty name, which sorts first; without one
  // the key has no default value. It gives one row, however it is listed.
  const bool hasDefault = !order.empty() && values[order.front()].name.empty();
  ValueText defaultText;
  if (hasDefault) {
    defaultText = values[order.front()].text;
  } else {
    defaultText.data = std::string(kValueNotSet);
  }
  auto add = [this](const std::string& caption, const ValueText& text, bool pinned) {
    const int row = AddRow(caption, text.picture);
    rows_[static_cast<std::size_t>(row)].pinned = pinned;
    SetRowText(row, 1, text.typeName);
    SetRowText(row, 2, text.data);
  };
  add("(Default)", defaultText, true);
  for (std::size_t i : order)
    if (!values[i].name.empty()) add(values[i].name, values[i].text, false);
}

void TfrmRegBrowser::AddLastWriteRow(const reg::FileTime& ft) {
  if (ft.low == 0 || ft.high == 0) return;
  SYSTEMTIME local{};
  if (!FileTimeToLocalDateTime(ft, local)) return;
  int row = AddRow("(Geändert)", kPictureChanged);
  rows_[static_cast<std::size_t>(row)].pinned = true;
  SetRowText(row, 1, "FILETIME");
  rows_[static_cast<std::size_t>(row)].text[2] = FormatDateTime(local);
}

void TfrmRegBrowser::lvRegistryColumnClick(int column) {
  if (column < 0 || column > 2) return;
  sortDescending_ = column == sortColumn_ && !sortDescending_;
  sortColumn_ = column;
  SortRows();
  ShowSortMarks();
}

void TfrmRegBrowser::SortRows() {
  std::size_t pinned = 0;
  while (pinned < rows_.size() && rows_[pinned].pinned) ++pinned;
  const int column = sortColumn_;
  std::vector<std::size_t> read(rows_.size());
  for (std::size_t i = 0; i < rows_.size(); ++i) read[i] = rows_[i].read;
  const std::vector<std::size_t> order = SortedRowOrder(
      read, pinned,
      [this, column](std::size_t a, std::size_t b) {
        const std::wstring& x = rows_[a].text[column];
        const std::wstring& y = rows_[b].text[column];
        return ::CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, x.c_str(), static_cast<int>(x.size()), y.c_str(),
                                static_cast<int>(y.size())) -
               CSTR_EQUAL;
      },
      sortDescending_);

  // The selection and the focus stay with their rows.
  std::vector<bool> selected(rows_.size());
  for (int row = -1; (row = ListView_GetNextItem(lvRegistry_, row, LVNI_SELECTED)) >= 0;)
    if (static_cast<std::size_t>(row) < rows_.size()) selected[static_cast<std::size_t>(row)] = true;
  const int focused = ListView_GetNextItem(lvRegistry_, -1, LVNI_FOCUSED);
  std::vector<ListRow> sorted;
  sorted.reserve(rows_.size());
  for (std::size_t old : order) sorted.push_back(std::move(rows_[old]));
  rows_ = std::move(sorted);
  ListView_SetItemState(lvRegistry_, -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
  for (std::size_t i = 0; i < order.size(); ++i) {
    UINT state = selected[order[i]] ? LVIS_SELECTED : 0;
    if (focused >= 0 && order[i] == static_cast<std::size_t>(focused)) state |= LVIS_FOCUSED;
    if (state) ListView_SetItemState(lvRegistry_, static_cast<int>(i), state, LVIS_SELECTED | LVIS_FOCUSED);
  }
  ::InvalidateRect(lvRegistry_, nullptr, TRUE);
}

// The arrow in the header of the column the list is sorted by.
void TfrmRegBrowser::ShowSortMarks() {
  HWND header = ListView_GetHeader(lvRegistry_);
  for (int i = 0; i < 3; ++i) {
    HDITEMW item{};
    item.mask = HDI_FORMAT;
    if (!Header_GetItem(header, i, &item)) continue;
    item.fmt &= ~(HDF_SORTUP | HDF_SORTDOWN);
    if (i == sortColumn_) item.fmt |= sortDescending_ ? HDF_SORTDOWN : HDF_SORTUP;
    Header_SetItem(header, i, &item);
  }
}

void TfrmRegBrowser::lvRegistryClick() {
  const int row = SelectedRow();
  if (row < 0) return;
  const std::wstring type = RowText(row, 1);
  if (type == L"REG_BINARY" || type == L"REG_NONE") {
    hexView_.SetData(HexTextToBytes(win::Utf8FromWide(RowText(row, 2))));
  } else {
    hexView_.SetData({});
  }
}

}  // namespace vsk::browser
