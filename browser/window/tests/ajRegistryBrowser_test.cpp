// The main window under Wine, against the real registry: keys are made for
// each test under HKCU\Software\vsk-tests\<unique> and removed afterwards.
// The browser's own settings key is set aside for the test and put back.

#include "browser/window/ajRegistryBrowser.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "browser/registry/NTReg.h"
#include "browser/registry/RegistryApi.h"
#include "browser/registry/unitEXRegistry.h"
#include "browser/registry/testing/ForwardingRegistry.h"
#include "browser/registry/testing/MemoryRegistry.h"
#include "browser/registry/testing/UnicodeFixture.h"
#include "browser/registry/testing/WideNames.h"
#include "browser/settings/FormStorage.h"
#include "browser/settings/SettingsKey.h"
#include "browser/settings/ajAlterMenu.h"
#include "browser/settings/ajRecentKeys.h"
#include "browser/settings/testing/SettingsAside.h"
#include "browser/winbase/WinText.h"
#include "browser/winbase/testing/ScriptedUi.h"
#include "browser/window/Pictures.h"

namespace vsk::browser {
namespace {

using settings::test::SettingsAside;
using win::test::ScriptedUi;

// The whole text is compared, so a changed wording in the window has to be changed here too. Tests
// expect this box after a path walk that ends early; the scrolled-tree test looks for its absence
// instead, because a refresh after a deletion must find its key again.
const std::wstring kNotFound = L"Fehler: Registry-Pfad. Schlüssel nicht gefunden.";

// One line of the value list as Rows() reads it back: the texts of the three columns and the index
// of the picture in the image list. Expected rows are written as brace lists in this field order,
// so a new field belongs at the end.
struct Row {
  std::wstring name, type, data;
  int picture;
};

// One key of the test's own, made fresh for each test.
class TestKey {
 public:
  // The process number keeps two test runs at the same time apart, and the counter keeps the keys
  // of one run apart: the second key of process 412 ends in mainwin-412-2. The tree is deleted
  // first because process numbers come round again and a run that broke off may have left a key of
  // this name.
  TestKey() {
    sub_ = "Software\\vsk-tests\\mainwin-" + std::to_string(::GetCurrentProcessId()) + "-" + std::to_string(++counter_);
    ::RegDeleteTreeW(HKEY_CURRENT_USER, WideSub().c_str());
    // The fatal assertion stands in Create because gtest allows ASSERT only in functions returning
    // void, not in constructors. If it fails there, the failure is recorded and the constructor
    // still goes on.
    Create("");
  }
  // The order counts: the shared parent can be removed only after the test's own key below it has
  // gone. While another test process still has a key there, RegDeleteKeyW refuses, and the parent
  // stays for that process.
  ~TestKey() {
    ::RegDeleteTreeW(HKEY_CURRENT_USER, WideSub().c_str());
    ::RegDeleteKeyW(HKEY_CURRENT_USER, L"Software\\vsk-tests");  // only when empty
  }
  // A copy would hold the same key name, and whichever object died first would delete the key
  // under the other.
  TestKey(const TestKey&) = delete;
  TestKey& operator=(const TestKey&) = delete;

  // Browser path of a key below the test key ("" for the test key).
  std::string Path(const std::string& rel = "") const { return "HKCU\\" + Sub(rel); }
  // An empty rel must not leave a backslash at the end, so it is handled apart: Sub("") is the
  // test key itself and Sub("a\\b") is the test key followed by \a\b. Path puts the short root
  // name before the result, WideSub turns it into UTF-16 for direct system calls.
  std::string Sub(const std::string& rel) const { return rel.empty() ? sub_ : sub_ + "\\" + rel; }
  std::wstring WideSub(const std::string& rel = "") const { return win::WideFromUtf8(Sub(rel)); }

  // RegCreateKeyExW makes missing keys on the way down, so Create("one\\two\\three") makes three
  // keys, and a key that exists is merely opened, with its values kept. The system is called
  // directly here, past the program's registry layer, so the test's preparation does not rest on
  // the code it tests.
  void Create(const std::string& rel) const {
    HKEY k = nullptr;
    ASSERT_EQ(
        ::RegCreateKeyExW(HKEY_CURRENT_USER, WideSub(rel).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr),
        ERROR_SUCCESS);
    ::RegCloseKey(k);
  }
  // A key that cannot be opened for whatever reason counts as not there. For keys below the test
  // key, which the test made itself, that comes down to whether it was deleted.
  bool Exists(const std::string& rel) const {
    HKEY k = nullptr;
    if (::RegOpenKeyExW(HKEY_CURRENT_USER, WideSub(rel).c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS) return false;
    ::RegCloseKey(k);
    return true;
  }
  // The key is made if it is missing, so one call prepares key and value together. An empty vector
  // stores a value of length 0, which several tests use for the empty binary row.
  void Set(const std::string& rel, const std::string& name, DWORD type, const std::vector<BYTE>& data) const {
    HKEY k = nullptr;
    ASSERT_EQ(
        ::RegCreateKeyExW(HKEY_CURRENT_USER, WideSub(rel).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr),
        ERROR_SUCCESS);
    ASSERT_EQ(
        ::RegSetValueExW(k, win::WideFromUtf8(name).c_str(), 0, type, data.data(), static_cast<DWORD>(data.size())),
        ERROR_SUCCESS);
    ::RegCloseKey(k);
  }
  // REG_SZ (or another string type) as the registry keeps it: UTF-16.
  void SetString(const std::string& rel, const std::string& name, const std::string& text, DWORD type = REG_SZ) const {
    Set(rel, name, type, reg::test::WideData(win::WideFromUtf8(text)));
  }
  // With no buffers given RegGetValueW merely tells whether the value can be found, whatever its
  // type. The answer is also false when the key itself has gone, which the deletion tests rely on.
  bool HasValue(const std::string& rel, const std::string& name) const {
    return ::RegGetValueW(HKEY_CURRENT_USER, WideSub(rel).c_str(), win::WideFromUtf8(name).c_str(), RRF_RT_ANY, nullptr,
                          nullptr, nullptr) == ERROR_SUCCESS;
  }

 private:
  // Shared by the objects of the whole process, so that a test holding a second TestKey, or the
  // next test, gets a new number.
  static inline int counter_ = 0;
  std::string sub_;
};

// Forwards to the registry it replaces and notes the cursor shown at each
// key open: what the user sees while a key is read.
class CursorWatch final : public reg::RegistryApi {
 public:
  // SetApi puts this object in place of the registry in use and hands back the one before, which
  // then does the work and is put back by the destructor. Watches must therefore end in the
  // reverse order of their making; the tests keep each in a block of its own for that reason.
  CursorWatch() : real_(reg::SetApi(this)) {}
  ~CursorWatch() override { reg::SetApi(real_); }
  CursorWatch(const CursorWatch&) = delete;
  CursorWatch& operator=(const CursorWatch&) = delete;

  // One entry for each key created or opened through the program's registry layer, in the order of
  // the calls. A test must check that it is not empty before looping over it, or a loop without a
  // pass would prove nothing.
  std::vector<HCURSOR> seen;

  // The cursor is noted before the call is passed on, so the entry is what showed while the
  // registry was about to be read, not afterwards.
  reg::Status CreateKeyEx(reg::Key parent, const std::string& subKey, std::uint32_t options, std::uint32_t access,
                          reg::Key* result, std::uint32_t* disposition) override {
    seen.push_back(::GetCursor());
    return real_->CreateKeyEx(parent, subKey, options, access, result, disposition);
  }
  reg::Status OpenKeyEx(reg::Key parent, const std::string& subKey, std::uint32_t access, reg::Key* result) override {
    seen.push_back(::GetCursor());
    return real_->OpenKeyEx(parent, subKey, access, result);
  }
  // From here on the calls pass through unchanged. Opening a key is where the cursor is sampled,
  // so reading its names and values adds no entries.
  reg::Status CloseKey(reg::Key key) override { return real_->CloseKey(key); }
  reg::Status QueryInfoKey(reg::Key key, char* className, std::uint32_t* classLen, std::uint32_t* subKeys,
                           std::uint32_t* maxSubKeyLen, std::uint32_t* maxClassLen, std::uint32_t* values,
                           std::uint32_t* maxValueNameLen, std::uint32_t* maxValueLen,
                           std::uint32_t* securityDescriptorLen, reg::FileTime* lastWriteTime) override {
    return real_->QueryInfoKey(key, className, classLen, subKeys, maxSubKeyLen, maxClassLen, values, maxValueNameLen,
                               maxValueLen, securityDescriptorLen, lastWriteTime);
  }
  reg::Status EnumKeyEx(reg::Key key, std::uint32_t index, char* name, std::uint32_t* nameLen) override {
    return real_->EnumKeyEx(key, index, name, nameLen);
  }
  reg::Status EnumKey(reg::Key key, std::uint32_t index, char* name, std::uint32_t nameBufLen) override {
    return real_->EnumKey(key, index, name, nameBufLen);
  }
  reg::Status EnumValue(reg::Key key, std::uint32_t index, char* name, std::uint32_t* nameLen, std::uint32_t* type,
                        std::uint8_t* data, std::uint32_t* dataLen) override {
    return real_->EnumValue(key, index, name, nameLen, type, data, dataLen);
  }
  reg::Status QueryValueEx(reg::Key key, const std::string& name, std::uint32_t* type, std::uint8_t* data,
                           std::uint32_t* dataLen) override {
    return real_->QueryValueEx(key, name, type, data, dataLen);
  }
  reg::Status SetValueEx(reg::Key key, const std::string& name, std::uint32_t type, const std::uint8_t* data,
                         std::uint32_t size) override {
    return real_->SetValueEx(key, name, type, data, size);
  }
  reg::Status DeleteValue(reg::Key key, const std::string& name) override { return real_->DeleteValue(key, name); }
  reg::Status DeleteKey(reg::Key parent, const std::string& subKey) override {
    return real_->DeleteKey(parent, subKey);
  }

 private:
  // Not owned: it was there before this object and is still in use after it.
  reg::RegistryApi* real_;
};

// 16 x 16 pixels drawn on the menu colour, read back.
class PictureCanvas {
 public:
  // Two canvases begin with the same background, so a picture with transparent parts gives equal
  // pixels wherever it is drawn in the same way. That lets a test compare what the window draws
  // for a menu with what the image list draws.
  PictureCanvas() {
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = kMenuPictureWidth;
    // The negative height makes a top-down bitmap: the first pixel in memory is the upper left
    // one. With 32 bits a pixel the rows need no padding, so the whole picture is one run of width
    // times 16 numbers.
    bi.bmiHeader.biHeight = -16;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    dc_.Reset(::CreateCompatibleDC(nullptr));
    bmp_.Reset(::CreateDIBSection(dc_.Get(), &bi, DIB_RGB_COLORS, &bits_, nullptr, 0));
    // The bitmap the device context had is kept because it must be selected again before the
    // canvas's own can be deleted. The members are destroyed in reverse order, bitmap before
    // device context, so the destructor has to do this first.
    old_ = ::SelectObject(dc_.Get(), bmp_.Get());
    RECT all{0, 0, kMenuPictureWidth, 16};
    ::FillRect(dc_.Get(), &all, ::GetSysColorBrush(COLOR_MENU));
  }
  ~PictureCanvas() { ::SelectObject(dc_.Get(), old_); }
  PictureCanvas(const PictureCanvas&) = delete;
  PictureCanvas& operator=(const PictureCanvas&) = delete;
  HDC dc() const { return dc_.Get(); }
  // GDI may hold back drawing calls in a batch, and the memory of the bitmap is current only after
  // GdiFlush. The pixels are copied, so the result stays valid after the canvas has gone, as when
  // DrawnMenuPicture returns it.
  std::vector<std::uint32_t> Pixels() const {
    ::GdiFlush();
    const auto* p = static_cast<const std::uint32_t*>(bits_);
    return std::vector<std::uint32_t>(p, p + kMenuPictureWidth * 16);
  }

 private:
  win::MemoryDc dc_;
  win::UniqueBitmap bmp_;
  void* bits_ = nullptr;
  HGDIOBJ old_ = nullptr;
};

// Each test gets a hidden main window of its own, a registry key of its own and scripted message
// boxes. The helpers read the controls with the common control messages and drive them with sent
// messages, so a test compares what a user would see and does not need the window on the screen.
class BrowserTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(form_.Create(), nullptr);
    // Never mapped: without a window manager Wine waits up to two seconds
    // for a shown window to go when it is destroyed.
    form_.Show(SW_HIDE);
    // Messages posted while the window was made are dealt with here, so that a test starts from a
    // window at rest.
    win::PumpMessages();
  }

  HWND tree() { return form_.tvRegistry(); }

  // The buffer starts zeroed, so an item that cannot be read gives an empty text. Names up to 1023
  // characters come back whole, far more than the 255 a registry key's name can have.
  std::wstring Text(HTREEITEM node) {
    wchar_t buf[1024]{};
    TVITEMW item{};
    item.mask = TVIF_HANDLE | TVIF_TEXT;
    item.hItem = node;
    item.pszText = buf;
    item.cchTextMax = 1024;
    TreeView_GetItem(tree(), &item);
    return buf;
  }
  // The state mask asks for the expanded bit alone. A test that wants to look at another state bit
  // has to add it here, otherwise it does not come back.
  TVITEMW Item(HTREEITEM node) {
    TVITEMW item{};
    item.mask = TVIF_HANDLE | TVIF_CHILDREN | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_STATE;
    item.stateMask = TVIS_EXPANDED;
    item.hItem = node;
    TreeView_GetItem(tree(), &item);
    return item;
  }
  // Lists the nodes the tree view holds now and expands nothing. A key whose sub keys were not
  // read yet gives an empty list, even when its button says that it has some.
  std::vector<std::wstring> Children(HTREEITEM node) {
    std::vector<std::wstring> names;
    for (HTREEITEM c = TreeView_GetChild(tree(), node); c; c = TreeView_GetNextSibling(tree(), c))
      names.push_back(Text(c));
    return names;
  }
  // The node of a browser path, by the tree's own items.
  HTREEITEM Node(const std::string& path) {
    // The path is cut at the backslashes and one level is descended for each part:
    // "HKCU\\Software" looks for HKCU below the top node, then for Software below that. Names are
    // compared exactly, letter case included. The result is null as soon as a part has no node, so
    // a key on a collapsed way that was not read is not found, nor is a path with a backslash at
    // its end.
    HTREEITEM node = form_.TopNode();
    std::size_t pos = 0;
    while (node && pos <= path.size()) {
      std::size_t end = path.find('\\', pos);
      if (end == std::string::npos) end = path.size();
      std::wstring part = win::WideFromUtf8(path.substr(pos, end - pos));
      HTREEITEM c = TreeView_GetChild(tree(), node);
      while (c && Text(c) != part) c = TreeView_GetNextSibling(tree(), c);
      node = c;
      pos = end + 1;
    }
    return node;
  }
  HTREEITEM Selected() { return TreeView_GetSelection(tree()); }
  std::wstring PathField() { return win::WindowText(form_.edRegPath()); }
  // Texts beyond 1023 characters come back cut to the buffer, so the test with a value of 5000
  // characters reads that cell itself. The rows come in the order shown, which is what the sorting
  // tests compare.
  std::vector<Row> Rows() {
    std::vector<Row> rows;
    const int n = ListView_GetItemCount(form_.lvRegistry());
    for (int i = 0; i < n; ++i) {
      Row r;
      wchar_t buf[1024];
      ListView_GetItemText(form_.lvRegistry(), i, 0, buf, 1024);
      r.name = buf;
      ListView_GetItemText(form_.lvRegistry(), i, 1, buf, 1024);
      r.type = buf;
      ListView_GetItemText(form_.lvRegistry(), i, 2, buf, 1024);
      r.data = buf;
      LVITEMW item{};
      item.mask = LVIF_IMAGE;
      item.iItem = i;
      ListView_GetItem(form_.lvRegistry(), &item);
      r.picture = item.iImage;
      rows.push_back(r);
    }
    return rows;
  }
  // Gives -1 when no row has the name. Tests use that as proof that a row has gone, and SelectRow
  // takes it as "select nothing".
  int RowOf(const std::wstring& name) {
    std::vector<Row> rows = Rows();
    for (std::size_t i = 0; i < rows.size(); ++i)
      if (rows[i].name == name) return static_cast<int>(i);
    return -1;
  }
  void SelectRow(int row) {
    // For a list view the index -1 means every row, so this clears selection and focus before the
    // one row is marked. SelectRow(-1) stops there and leaves nothing selected.
    ListView_SetItemState(form_.lvRegistry(), -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
    if (row >= 0)
      ListView_SetItemState(form_.lvRegistry(), row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  }
  // A click on a row, as the list reports it to the window.
  void ClickRow(int row) {
    // The selection is moved before the notification goes out, as it is when a user clicks.
    // Sending the notification instead of mouse messages means that the row need not be scrolled
    // into view.
    SelectRow(row);
    NMITEMACTIVATE nm{};
    nm.hdr.hwndFrom = form_.lvRegistry();
    nm.hdr.idFrom = IDC_LVREGISTRY;
    nm.hdr.code = NM_CLICK;
    nm.iItem = row;
    ::SendMessageW(form_.hwnd(), WM_NOTIFY, IDC_LVREGISTRY, reinterpret_cast<LPARAM>(&nm));
  }
  // A click on a column header of the value list, pressed and let go.
  void ClickHeader(int column) {
    // The point is the middle of the header item, in the header's own client coordinates. Near an
    // edge the press would catch the divider and start changing the column width instead of
    // sorting.
    HWND header = ListView_GetHeader(form_.lvRegistry());
    RECT r{};
    ASSERT_TRUE(Header_GetItemRect(header, column, &r));
    const LPARAM at = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    ::SendMessageW(header, WM_LBUTTONDOWN, MK_LBUTTON, at);
    ::SendMessageW(header, WM_LBUTTONUP, 0, at);
  }
  // The sort arrow in each header: 1 up, -1 down, 0 none.
  std::vector<int> SortMarks() {
    // Read from the header's format bits, so this is the arrow the user sees. Sorted upwards by
    // the middle column the result is {0, 1, 0}; a list in the order it was read gives three
    // zeros.
    std::vector<int> marks;
    HWND header = ListView_GetHeader(form_.lvRegistry());
    for (int i = 0; i < Header_GetItemCount(header); ++i) {
      HDITEMW item{};
      item.mask = HDI_FORMAT;
      Header_GetItem(header, i, &item);
      marks.push_back(item.fmt & HDF_SORTUP ? 1 : item.fmt & HDF_SORTDOWN ? -1 : 0);
    }
    return marks;
  }
  std::vector<std::wstring> RowNames() {
    std::vector<std::wstring> names;
    for (const Row& r : Rows()) names.push_back(r.name);
    return names;
  }
  void Command(UINT id) { ::SendMessageW(form_.hwnd(), WM_COMMAND, MAKEWPARAM(id, 0), 0); }
  bool MenuEnabled(HMENU menu, UINT id) {
    // For an item that is not in the menu GetMenuState returns -1, which has these bits set too,
    // so a missing item counts as not enabled.
    return !(::GetMenuState(menu, id, MF_BYCOMMAND) & (MF_GRAYED | MF_DISABLED));
  }
  // Popups such as those of the bar have no command id to go by, so they are asked for with
  // MF_BYPOSITION. The text comes with its & and, after a tab, the shortcut. For a search by
  // command the bar's popups are looked through as well.
  std::wstring MenuText(HMENU menu, UINT id, UINT flags = MF_BYCOMMAND) {
    wchar_t buf[128]{};
    ::GetMenuStringW(menu, id, buf, 128, flags);
    return buf;
  }
  bool BookmarkButtonEnabled() { return ::SendMessageW(form_.toolbar(), TB_ISBUTTONENABLED, IDC_BTNBOOKMARK, 0) != 0; }
  // The hint the tool bar's tip asks the window for.
  std::wstring Hint(UINT button) {
    // Does what the tip control does when the pointer rests on a button: it asks the window for
    // the text by the button's id. No pointer has to be moved and no tip has to open.
    NMTTDISPINFOW info{};
    info.hdr.hwndFrom = reinterpret_cast<HWND>(::SendMessageW(form_.toolbar(), TB_GETTOOLTIPS, 0, 0));
    info.hdr.idFrom = button;
    info.hdr.code = TTN_GETDISPINFOW;
    ::SendMessageW(form_.hwnd(), WM_NOTIFY, button, reinterpret_cast<LPARAM>(&info));
    return info.lpszText ? info.lpszText : L"";
  }
  // A key pressed in a control with Ctrl held, as the keyboard sends it.
  void PressWithControl(HWND control, UINT vk) {
    // The thread's keyboard state is what GetKeyState answers from, and the high bit, 0x80, says
    // that a key is down. Without it the control would see a plain letter.
    BYTE state[256]{};
    ::GetKeyboardState(state);
    state[VK_CONTROL] = 0x80;
    ::SetKeyboardState(state);
    // With Ctrl held the keyboard sends a control character: for C that is 0x43 - 0x41 + 1 = 3,
    // for A it is 1. This holds for the letters A to Z, so other keys must not be passed in.
    Press(control, vk, static_cast<wchar_t>(vk - 'A' + 1));
    // Ctrl is let go again at once, since the state lasts for the thread and would turn later
    // presses into shortcuts.
    state[VK_CONTROL] = 0;
    ::SetKeyboardState(state);
  }
  // Clears first and then adds row after row, so that several rows stay selected together; the
  // focus ends on the last name. An empty list of names leaves no row selected.
  void SelectRows(const std::vector<std::wstring>& names) {
    SelectRow(-1);
    for (const std::wstring& name : names)
      ListView_SetItemState(form_.lvRegistry(), RowOf(name), LVIS_SELECTED | LVIS_FOCUSED,
                            LVIS_SELECTED | LVIS_FOCUSED);
  }
  // A key press through the program's accelerator table.
  bool PressKey(UINT vk, bool ctrl) {
    BYTE state[256]{};
    ::GetKeyboardState(state);
    state[VK_CONTROL] = ctrl ? 0x80 : 0;
    ::SetKeyboardState(state);
    MSG msg{form_.tvRegistry(), WM_KEYDOWN, vk, 1, 0, {}};
    // TranslateAccelerator finds Ctrl in the thread's keyboard state and sends the command before
    // it returns, so a test can look at the result straight away. The answer tells whether the
    // table has such a key at all.
    bool done = ::TranslateAcceleratorW(form_.hwnd(), form_.Accelerators(), &msg) != 0;
    state[VK_CONTROL] = 0;
    ::SetKeyboardState(state);
    return done;
  }

  // Typing into a control, character by character, as the keyboard does.
  void Type(HWND control, const std::wstring& text) {
    // One WM_CHAR for each UTF-16 unit: a character outside the basic plane arrives as two
    // messages, and a lone surrogate can be typed as well. The last argument is the repeat count.
    for (wchar_t c : text) ::SendMessageW(control, WM_CHAR, c, 1);
  }
  // A key pressed in a control: its key-down and, for keys that make one,
  // its character.
  void Press(HWND control, UINT vk, wchar_t character = 0) {
    ::SendMessageW(control, WM_KEYDOWN, vk, 1);
    // Del and the arrow keys make no character, so callers leave it 0 for them. The number in the
    // key-up message has the two top bits set, for a key that was down and is now let go, and a
    // repeat count of 1.
    if (character) ::SendMessageW(control, WM_CHAR, character, 1);
    ::SendMessageW(control, WM_KEYUP, vk, 0xC0000001);
  }
  // A path typed or pasted into the path field in place of what it shows.
  void PutInPathField(const std::string& path, bool paste) {
    // The focus comes first, then everything is selected, so that the first character typed, or
    // the text pasted, replaces the old path instead of being put into it.
    HWND field = form_.edRegPath();
    ::SetFocus(field);
    ::SendMessageW(field, EM_SETSEL, 0, -1);
    if (paste) {
      // ASSERT leaves this function only. Callers wrap the call in ASSERT_NO_FATAL_FAILURE so that
      // they stop as well and do not press Enter on an old path.
      ASSERT_TRUE(PutOnClipboard(win::WideFromUtf8(path)));
      ::SendMessageW(field, WM_PASTE, 0, 0);
    } else {
      Type(field, win::WideFromUtf8(path));
    }
  }
  // A path typed (or pasted) into the path field from the root key HKCU
  // on, and Enter; then the key selected (below the test key), the path
  // field written as the nodes are, the focus and the boxes.
  struct TypedCase {
    // When warned is set, selected is the deepest key found on the way: for "Привет\\Fehlt" that
    // is "Привет", shown together with the box.
    std::string typed;
    bool paste;
    std::string selected;  // below the test key
    bool warned;
  };
  void ExpectEnteredPath(const TypedCase& c) {
    SCOPED_TRACE("[" + c.typed + "]");
    // Each case starts from the root key. If Enter did nothing, HKCU would still be selected, and
    // not the key of the case before, which might happen to be the right one.
    ASSERT_TRUE(form_.GotoRegPath("HKCU"));
    ui_.boxes.clear();
    ASSERT_NO_FATAL_FAILURE(PutInPathField(c.typed, c.paste));
    HWND field = form_.edRegPath();
    Press(field, VK_RETURN, L'\r');
    // Checked before the comparison, because a missing node and an empty selection are both null
    // and would count as equal.
    ASSERT_NE(Node(key_.Path(c.selected)), nullptr);
    EXPECT_EQ(Selected(), Node(key_.Path(c.selected)));
    EXPECT_EQ(PathField(), win::WideFromUtf8(key_.Path(c.selected)));
    // After success the focus goes to the tree, where the key is shown; after a warning it stays
    // in the field, so that the path can be mended.
    EXPECT_EQ(::GetFocus(), c.warned ? field : tree());
    ASSERT_EQ(ui_.boxes.size(), c.warned ? 1u : 0u);
  }
  static bool PutOnClipboard(const std::wstring& text) {
    if (!::OpenClipboard(nullptr)) return false;
    ::EmptyClipboard();
    // The size counts the closing zero, which CF_UNICODETEXT needs to tell where the text ends.
    // Once SetClipboardData has taken the memory it belongs to the system and must not be freed
    // here.
    HGLOBAL mem = ::GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
    std::memcpy(::GlobalLock(mem), text.c_str(), (text.size() + 1) * sizeof(wchar_t));
    ::GlobalUnlock(mem);
    const bool put = ::SetClipboardData(CF_UNICODETEXT, mem) != nullptr;
    ::CloseClipboard();
    return put;
  }
  static std::wstring ClipboardText() {
    std::wstring text;
    // The marker text keeps a clipboard that could not be opened apart from one without text,
    // which gives an empty string, so a failing comparison says which it was.
    if (!::OpenClipboard(nullptr)) return L"<clipboard not open>";
    if (HANDLE mem = ::GetClipboardData(CF_UNICODETEXT)) {
      // The memory stays the clipboard's, so the text is copied before the clipboard is closed.
      text = static_cast<const wchar_t*>(::GlobalLock(mem));
      ::GlobalUnlock(mem);
    }
    ::CloseClipboard();
    return text;
  }

  // The item's bitmap: the window draws it (HBMMENU_CALLBACK) or none.
  HBITMAP ItemBitmap(HMENU menu, UINT item, bool byPosition = false) {
    MENUITEMINFOW mii{};
    mii.cbSize = sizeof mii;
    mii.fMask = MIIM_BITMAP;
    // The value -2 stands for "item not found". It differs from null, an item without a bitmap,
    // and from HBMMENU_CALLBACK, which is -1, so a wrong id cannot pass for either of them.
    if (!::GetMenuItemInfoW(menu, item, byPosition, &mii)) return reinterpret_cast<HBITMAP>(-2);
    return mii.hbmpItem;
  }
  // What the window draws as the bitmap of the item with this command id,
  // asked for as the system asks: WM_MEASUREITEM, then WM_DRAWITEM.
  std::vector<std::uint32_t> DrawnMenuPicture(UINT id, UINT state = 0) {
    // The two messages are sent without a menu being open. An answer of 0 means that the window
    // does not draw this item, and the result is then empty; the test uses that for items without
    // a picture. The item is placed at 0, 0, as in Picture, so the two can be compared pixel by
    // pixel.
    MEASUREITEMSTRUCT mis{};
    mis.CtlType = ODT_MENU;
    mis.itemID = id;
    if (!::SendMessageW(form_.hwnd(), WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&mis))) return {};
    EXPECT_GE(mis.itemWidth, 16u);
    EXPECT_EQ(mis.itemHeight, 16u);
    PictureCanvas canvas;
    DRAWITEMSTRUCT dis{};
    dis.CtlType = ODT_MENU;
    dis.itemID = id;
    dis.itemAction = ODA_DRAWENTIRE;
    // With ODS_DISABLED here the same call shows how the picture looks on an item that is not
    // offered.
    dis.itemState = state;
    dis.hDC = canvas.dc();
    dis.rcItem = {0, 0, static_cast<LONG>(mis.itemWidth), 16};
    if (!::SendMessageW(form_.hwnd(), WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&dis))) return {};
    return canvas.Pixels();
  }
  // The picture of imTreeView as it shows on a menu.
  std::vector<std::uint32_t> Picture(int index) {
    // The expected side of the menu picture comparisons. ILD_TRANSPARENT lets the menu colour of
    // the canvas show through, as it does behind a menu item.
    PictureCanvas canvas;
    ImageList_Draw(form_.imTreeView(), index, canvas.dc(), 0, 0, ILD_TRANSPARENT);
    return canvas.Pixels();
  }

  // The order of these members matters. They are made from top to bottom, so the stored settings
  // are out of the way before a window can read them, and they go from bottom to top: the window
  // first, while the scripted boxes and the test key still exist, and the user's settings are put
  // back last.
  SettingsAside aside_{"Software\\vsk-tests-settings-aside-mainwin"};
  TestKey key_;
  ScriptedUi ui_;
  TfrmRegBrowser form_;
};

TEST_F(BrowserTest, StartsWithTheFiveRootKeysMarkedAndNothingSelected) {
  wchar_t title[64]{};
  ::GetWindowTextW(form_.hwnd(), title, 64);
  EXPECT_STREQ(title, L"vskRegistryBrowser");
  HTREEITEM top = form_.TopNode();
  EXPECT_EQ(Text(top), L"Registry");
  EXPECT_TRUE(Item(top).state & TVIS_EXPANDED);
  EXPECT_EQ(Item(top).iImage, kPicRegistry);
  EXPECT_EQ(Children(top), (std::vector<std::wstring>{L"HKCR", L"HKCU", L"HKLM", L"HKU", L"HKCC"}));
  for (HTREEITEM root = TreeView_GetChild(tree(), top); root; root = TreeView_GetNextSibling(tree(), root)) {
    // A child count of 1 makes the tree view draw the button although it holds no child yet. The
    // sub keys are read when the node is expanded, so starting the program does not read the big
    // root keys.
    EXPECT_EQ(Item(root).cChildren, 1) << Text(root);
    EXPECT_EQ(TreeView_GetChild(tree(), root), nullptr) << "not read before it is expanded";
    EXPECT_EQ(Item(root).iImage, kPicFolder);
    EXPECT_EQ(Item(root).iSelectedImage, kPicFolderOpen);
  }
  EXPECT_EQ(Selected(), nullptr);
  EXPECT_EQ(ListView_GetItemCount(form_.lvRegistry()), 0);
  EXPECT_EQ(PathField(), L"");
  // Without a key selected there is nothing to mark or delete, so button and menu items start
  // disabled.
  EXPECT_FALSE(BookmarkButtonEnabled());
  EXPECT_FALSE(MenuEnabled(form_.tvPopupMenu(), IDM_POPBOOKMARK));
  EXPECT_FALSE(MenuEnabled(form_.tvPopupMenu(), IDM_POPDELETEKEY));
  EXPECT_EQ(Hint(IDC_BTNBOOKMARK), L"Lesezeichen hinzufügen");
  EXPECT_EQ(Hint(IDC_BTNREFRESH), L"Ansicht aktualisieren");
  EXPECT_EQ(Hint(IDC_SPEEDBUTTON1), L"Suchen");
  EXPECT_TRUE(form_.hexView().Data().empty());
}

TEST_F(BrowserTest, MenusCarryTheirGermanCaptionsAndShortcuts) {
  HMENU bar = form_.menuBar();
  std::vector<std::wstring> captions;
  // The entries are asked for by position, since they are popups without ids. The comparison of
  // the whole list also checks their number and order.
  for (int i = 0; i < ::GetMenuItemCount(bar); ++i) captions.push_back(MenuText(bar, i, MF_BYPOSITION));
  // No bookmarks stored: "&Lesezeichen" is not in the bar.
  EXPECT_EQ(captions, (std::vector<std::wstring>{L"&Registry", L"Bearbeiten", L"&Optionen", L"&Über"}));
  EXPECT_EQ(MenuText(bar, IDM_EXIT), L"&Beenden");
  EXPECT_EQ(MenuText(bar, IDM_SEARCH), L"&Suchen\tStrg+F");
  EXPECT_EQ(MenuText(bar, IDM_REFRESH), L"&Ansicht aktualisieren\tF5");
  HMENU tv = form_.tvPopupMenu();
  ASSERT_EQ(::GetMenuItemCount(tv), 5);
  EXPECT_EQ(MenuText(tv, 0, MF_BYPOSITION), L"&Lesezeichen hinzufügen");
  EXPECT_TRUE(::GetMenuState(tv, 1, MF_BYPOSITION) & MF_SEPARATOR);
  EXPECT_EQ(MenuText(tv, 2, MF_BYPOSITION), L"&Schlüssel löschen");
  EXPECT_TRUE(::GetMenuState(tv, 3, MF_BYPOSITION) & MF_SEPARATOR);
  EXPECT_EQ(MenuText(tv, 4, MF_BYPOSITION), L"Pfad kopieren");
  HMENU lv = form_.lvPopupMenu();
  ASSERT_EQ(::GetMenuItemCount(lv), 3);
  EXPECT_EQ(MenuText(lv, 0, MF_BYPOSITION), L"&Wert Löschen");
  EXPECT_TRUE(::GetMenuState(lv, 1, MF_BYPOSITION) & MF_SEPARATOR);
  EXPECT_EQ(MenuText(lv, 2, MF_BYPOSITION), L"Kopieren");
  EXPECT_EQ(MenuText(form_.mnuView(), IDM_XPMENU), L"&Menu");

  ACCEL keys[4]{};
  // The buffer has room for four keys although two are expected, so an added shortcut would show
  // up in the count and not just be cut off.
  ASSERT_EQ(::CopyAcceleratorTableW(form_.Accelerators(), keys, 4), 2);
  EXPECT_EQ(keys[0].cmd, IDM_SEARCH);
  EXPECT_EQ(keys[0].key, 'F');
  EXPECT_TRUE(keys[0].fVirt & FCONTROL);
  EXPECT_EQ(keys[1].cmd, IDM_REFRESH);
  EXPECT_EQ(keys[1].key, VK_F5);
}

// Three keys made out of order, one of them in capitals and one with a key below it, show sorting,
// pictures and buttons together. The test then checks that opening a node and selecting it are
// separate things.
TEST_F(BrowserTest, ExpandingReadsSortedChildrenWithTheirPicturesOnly) {
  key_.Create("gamma");
  key_.Create("Beta");
  key_.Create("alpha\\inner");
  ASSERT_TRUE(form_.GotoRegPath(key_.Path()));
  const std::wstring field = PathField();
  HTREEITEM node = Node(key_.Path());
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(Selected(), node);
  EXPECT_EQ(Item(node).cChildren, 1);
  EXPECT_EQ(TreeView_GetChild(tree(), node), nullptr) << "the last node of a path is not expanded";

  // Expanding another node than the selected one changes no current key.
  HTREEITEM software = Node("HKCU\\Software");
  TreeView_Expand(tree(), node, TVE_EXPAND);
  // The order ignores letter case: by character codes "Beta" would stand before "alpha", since B
  // is 0x42 and a is 0x61.
  EXPECT_EQ(Children(node), (std::vector<std::wstring>{L"alpha", L"Beta", L"gamma"}));
  HTREEITEM alpha = Node(key_.Path("alpha"));
  EXPECT_EQ(Item(alpha).cChildren, 1);
  EXPECT_EQ(Item(alpha).iImage, kPicFolder);
  HTREEITEM gamma = Node(key_.Path("gamma"));
  // Whether a node has a button, and its folder or key picture, follows from whether the key has
  // sub keys: alpha has "inner", gamma has none.
  EXPECT_EQ(Item(gamma).cChildren, 0);
  EXPECT_EQ(Item(gamma).iImage, kPicKey);
  EXPECT_EQ(Item(gamma).iSelectedImage, kPicKeySelected);
  EXPECT_EQ(PathField(), field);
  EXPECT_EQ(form_.PathManager().RegPath, key_.Path());
  EXPECT_NE(software, nullptr);

  // A key made after its parent was read does not show until refresh.
  key_.Create("delta");
  TreeView_Expand(tree(), node, TVE_COLLAPSE);
  TreeView_Expand(tree(), node, TVE_EXPAND);
  // Collapsing keeps the child nodes, so opening the node again does not read the registry and
  // "delta" is not among the three.
  EXPECT_EQ(Children(node).size(), 3u);
}

TEST_F(BrowserTest, SelectingTheTopNodeOrNothingEmptiesListAndPathButKeepsTheCurrentKey) {
  ASSERT_TRUE(form_.GotoRegPath(key_.Path()));
  // The test key has no values, yet the list is not empty: the time of the last change and the
  // unset default value have rows of their own.
  EXPECT_GT(ListView_GetItemCount(form_.lvRegistry()), 0);
  TreeView_SelectItem(tree(), form_.TopNode());
  EXPECT_EQ(ListView_GetItemCount(form_.lvRegistry()), 0);
  EXPECT_EQ(PathField(), L"");
  // The current key outlives the selection. Refresh relies on it to go back to that key when the
  // top node is selected.
  EXPECT_EQ(form_.PathManager().RegPath, key_.Path());
}

// What the window showed when the tree's pop-up menu opened.
struct AtPopup {
  // Also the latch: the first popup message fills the other fields and sets it, later ones for the
  // same menu are passed over, so the notes are those of the moment of opening.
  bool opened = false;
  HTREEITEM selected = nullptr;
  std::wstring path;
  int rows = 0;
  bool deleteKeyOffered = false;
};
// A window procedure is a plain function without captured variables, so it finds its data in these
// globals. While g_atPopup is null the procedure just passes messages on, which is the state
// between the cases.
AtPopup* g_atPopup = nullptr;
HWND g_popupTree = nullptr;
HWND g_popupPath = nullptr;
HWND g_popupList = nullptr;
WNDPROC g_formProc = nullptr;

LRESULT CALLBACK NotePopup(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  // The notes are taken before the message goes on to the window's own procedure. What they hold
  // was therefore ready before the menu opened and not put right while it opened.
  if (msg == WM_INITMENUPOPUP && g_atPopup && !g_atPopup->opened) {
    g_atPopup->opened = true;
    g_atPopup->selected = TreeView_GetSelection(g_popupTree);
    g_atPopup->path = win::WindowText(g_popupPath);
    g_atPopup->rows = ListView_GetItemCount(g_popupList);
    g_atPopup->deleteKeyOffered =
        !(::GetMenuState(reinterpret_cast<HMENU>(wp), IDM_POPDELETEKEY, MF_BYCOMMAND) & (MF_GRAYED | MF_DISABLED));
  }
  return ::CallWindowProcW(g_formProc, h, msg, wp, lp);
}

// The menu's own loop dispatches the thread's timers: this one ends it.
void CALLBACK CloseMenu(HWND, UINT, UINT_PTR, DWORD) { ::EndMenu(); }

TEST_F(BrowserTest, ARightButtonPressSelectsTheNodeUnderThePointerBeforeThePopUpMenuOpens) {
  // A root key with the tree collapsed below it: its label is short and the
  // six rows leave room below them whatever the names and fonts of the
  // machine, where a test key's name (it carries the process number) can
  // reach the tree's right edge.
  ASSERT_TRUE(form_.GotoRegPath("HKCU"));
  HTREEITEM node = Node("HKCU");
  ASSERT_NE(node, nullptr);
  ASSERT_EQ(Item(node).state & TVIS_EXPANDED, 0u);
  RECT label{};
  TreeView_GetItemRect(tree(), node, &label, TRUE);
  RECT client{};
  ::GetClientRect(tree(), &client);
  RECT last{};
  TreeView_GetItemRect(tree(), Node("HKCC"), &last, FALSE);
  // The two checks make sure that the points right of the label and below the last node lie inside
  // the tree. Otherwise a narrow window or a big font would make the cases press somewhere else.
  ASSERT_LT(label.right + 2, client.right) << "room right of the label";
  ASSERT_LT(last.bottom + 2, client.bottom) << "room below the last node";
  struct Case {
    const char* where;
    POINT at;
    HTREEITEM selected;
    std::wstring path;
  };
  // One height serves the first two cases: both lie in the row of HKCU, one on its text and one in
  // the blank space beside it, and both must select HKCU. Below the last row there is no node, and
  // the selection becomes empty.
  const LONG middle = (label.top + label.bottom) / 2;
  const Case cases[] = {
      {"on the label", {(label.left + label.right) / 2, middle}, node, L"HKCU"},
      {"right of the label", {(label.right + client.right) / 2, middle}, node, L"HKCU"},
      {"below the last node", {(client.left + client.right) / 2, (last.bottom + client.bottom) / 2}, nullptr, L""},
  };
  g_popupTree = tree();
  g_popupPath = form_.edRegPath();
  g_popupList = form_.lvRegistry();
  // The call returns the procedure it replaces. NotePopup passes every message on to it, and it is
  // put back at the end, before the window is destroyed.
  g_formProc = reinterpret_cast<WNDPROC>(
      ::SetWindowLongPtrW(form_.hwnd(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&NotePopup)));
  for (const Case& c : cases) {
    // With the top node selected the list is empty, so rows seen when the menu opens prove that
    // the press had already selected the key and read its values.
    TreeView_SelectItem(tree(), form_.TopNode());
    ASSERT_EQ(ListView_GetItemCount(form_.lvRegistry()), 0);
    // The pointer stands where it is pressed, so the tree's drag detection
    // sees no move; the release waits in the queue for it.
    POINT screen = c.at;
    ::ClientToScreen(tree(), &screen);
    ::SetCursorPos(screen.x, screen.y);
    win::PumpMessages();
    AtPopup seen;
    g_atPopup = &seen;
    // The press below is sent and does not return while the menu is open. The timer ends the menu
    // from inside its own message loop after about 20 milliseconds; without it the test would
    // stand still.
    const UINT_PTR timer = ::SetTimer(nullptr, 0, 20, &CloseMenu);
    ::PostMessageW(tree(), WM_RBUTTONUP, 0, MAKELPARAM(c.at.x, c.at.y));
    ::SendMessageW(tree(), WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(c.at.x, c.at.y));
    ::KillTimer(nullptr, timer);
    g_atPopup = nullptr;
    EXPECT_TRUE(seen.opened) << c.where;
    EXPECT_EQ(seen.selected, c.selected) << c.where;
    EXPECT_EQ(seen.path, c.path) << c.where;
    EXPECT_EQ(seen.rows > 0, c.selected != nullptr) << c.where << ": the key's values before the menu";
    EXPECT_EQ(seen.deleteKeyOffered, c.selected != nullptr) << c.where << ": \"Schlüssel löschen\" only for a key";
    EXPECT_EQ(Selected(), c.selected) << c.where;
  }
  ::SetWindowLongPtrW(form_.hwnd(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_formProc));
}

TEST_F(BrowserTest, TheHourglassShowsWhileARootKeyIsReadAndOnlyThen) {
  key_.Create("inner\\deeper");
  ASSERT_TRUE(form_.GotoRegPath(key_.Path()));
  // System cursors are shared, so loading one again gives the same handle. That is why handles can
  // be compared here with what the window sets.
  const HCURSOR arrow = ::LoadCursorW(nullptr, IDC_ARROW);
  const HCURSOR wait = ::LoadCursorW(nullptr, IDC_WAIT);
  ::SetCursor(arrow);
  {
    CursorWatch watch;
    TreeView_Expand(tree(), Node(key_.Path()), TVE_EXPAND);
    // Makes sure that keys were opened at all, since the loop after it would pass without a single
    // entry.
    ASSERT_FALSE(watch.seen.empty());
    for (HCURSOR c : watch.seen) EXPECT_NE(c, wait) << "a deeper key";
  }
  EXPECT_NE(Node(key_.Path("inner")), nullptr);
  {
    CursorWatch watch;
    // The same expansion on a root key: now each open must happen under the hourglass. At the end
    // the arrow set by the test has to be back.
    TreeView_Expand(tree(), Node("HKU"), TVE_EXPAND);
    ASSERT_FALSE(watch.seen.empty());
    for (HCURSOR c : watch.seen) EXPECT_EQ(c, wait) << "a root key";
  }
  EXPECT_NE(TreeView_GetChild(tree(), Node("HKU")), nullptr);
  EXPECT_EQ(::GetCursor(), arrow);
}

using reg::test::LastWriteTime;
using reg::test::SameTime;
using reg::test::WideSubKeys;

const std::wstring kKeyGone = L"Schlüssel nicht lesbar: er ist nicht mehr vorhanden.";

TEST_F(BrowserTest, AKeyDeletedWhileShownIsTreatedAsGoneAndNeverMadeAgain) {
  key_.Create("gone\\child");
  key_.SetString("gone", "v", "x");
  key_.Create("stays");
  // Going to the child first and then to the test key leaves nodes for "gone" and "gone\\child" in
  // the tree, so that the window has something to show of a key that no longer exists.
  ASSERT_TRUE(form_.GotoRegPath(key_.Path("gone\\child")));
  ASSERT_TRUE(form_.GotoRegPath(key_.Path()));
  TreeView_Expand(tree(), Node(key_.Path("stays")), TVE_EXPAND);
  // Another program deletes it, as "reg delete" does.
  ASSERT_EQ(::RegDeleteTreeW(HKEY_CURRENT_USER, win::WideFromUtf8(key_.Sub("gone")).c_str()), ERROR_SUCCESS);
  // Making or deleting a direct sub key changes the parent's last write time. Comparing it catches
  // a key that was made and removed again, which a check of the names would miss.
  const FILETIME before = LastWriteTime(key_.WideSub());

  struct Step {
    const char* what;
    std::function<void()> act;
  };
  // The order matters: refresh throws the stale nodes away, so it comes last, and the steps before
  // it still find them with Node.
  const Step steps[] = {
      {"selecting a node below it", [&] { TreeView_SelectItem(tree(), Node(key_.Path("gone\\child"))); }},
      {"selecting its node", [&] { TreeView_SelectItem(tree(), Node(key_.Path("gone"))); }},
      {"expanding its node", [&] { TreeView_Expand(tree(), Node(key_.Path("gone")), TVE_EXPAND); }},
      {"going to its path", [&] { form_.GotoRegPath(key_.Path("gone")); }},
      // The way down is read anew, without it: the path is not found.
      {"refreshing", [&] { form_.mnuRefreshClick(); }},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.act();
    EXPECT_FALSE(key_.Exists("gone"));
    EXPECT_TRUE(SameTime(LastWriteTime(key_.WideSub()), before)) << "the parent was written to";
  }
  EXPECT_EQ(WideSubKeys(key_.WideSub()), std::vector<std::wstring>{L"stays"});
  // One box for all five steps. Showing a key that has gone is no reason for a box; the path that
  // refresh cannot find again is.
  ASSERT_EQ(ui_.boxes.size(), 1u);
  EXPECT_EQ(ui_.boxes[0].text, kNotFound);
  EXPECT_EQ(Selected(), Node(key_.Path()));
  EXPECT_EQ(Node(key_.Path("gone")), nullptr);
}

TEST_F(BrowserTest, AGoneKeyShowsAnEmptyListAndWhyInTheStatusBar) {
  key_.Create("gone\\child");
  key_.SetString("gone", "v", "x");
  key_.Create("stays");
  ASSERT_TRUE(form_.GotoRegPath(key_.Path("gone\\child")));
  ASSERT_TRUE(form_.GotoRegPath(key_.Path("gone")));
  // Three rows are expected to be there: the time, the unset default and "v".
  ASSERT_GT(Rows().size(), 2u);
  ASSERT_EQ(form_.StatusText(), L"");
  // The selection moves away before the key is deleted, so that selecting the node again makes the
  // window read the key and find it gone.
  TreeView_SelectItem(tree(), Node(key_.Path()));
  ::RegDeleteTreeW(HKEY_CURRENT_USER, win::WideFromUtf8(key_.Sub("gone")).c_str());

  HTREEITEM gone = Node(key_.Path("gone"));
  TreeView_SelectItem(tree(), gone);
  EXPECT_TRUE(Rows().empty());
  EXPECT_EQ(PathField(), win::WideFromUtf8(key_.Path("gone")));
  EXPECT_EQ(form_.StatusText(), kKeyGone);
  // The node stays, but the child it had is taken from the tree with its button, and the folder
  // becomes a plain key.
  EXPECT_EQ(TreeView_GetChild(tree(), gone), nullptr) << "shown without children";
  EXPECT_EQ(Item(gone).cChildren, 0);
  EXPECT_EQ(Item(gone).iImage, kPicKey);

  // A key that reads clears the text.
  TreeView_SelectItem(tree(), Node(key_.Path("stays")));
  EXPECT_EQ(form_.StatusText(), L"");
  EXPECT_FALSE(Rows().empty());
  // The message is brought back first, so that the last check shows the top node clearing it too.
  TreeView_SelectItem(tree(), gone);
  TreeView_SelectItem(tree(), form_.TopNode());
  EXPECT_EQ(form_.StatusText(), L"");
}

// What the list should show of a value, worked out from the registry's own
// bytes without the program's conversions.
std::wstring ShownData(DWORD type, const std::vector<BYTE>& data) {
  std::wstring units;
  // Two bytes make one UTF-16 unit, low byte first: 41 00 becomes 0x0041, "A". An odd byte at the
  // end is left out.
  for (std::size_t i = 0; i + 1 < data.size(); i += 2) units += static_cast<wchar_t>(data[i] | data[i + 1] << 8);
  wchar_t buf[64];
  switch (type) {
    case REG_SZ:
    case REG_EXPAND_SZ:
      // The text ends at the first zero. Without one, find gives npos and substr takes everything.
      return units.substr(0, units.find(L'\0'));
    case REG_MULTI_SZ:
      // Each zero becomes a blank, the closing ones too, so the expected text of a list of strings
      // ends in blanks.
      std::replace(units.begin(), units.end(), L'\0', L' ');
      return units;
    case REG_DWORD: {
      // The value must have its four bytes. 1a 00 00 00 gives 0x0000001a and is written as
      // "0x0000001a (26)"; the cast keeps the top byte from being shifted into the sign bit.
      const DWORD n = data[0] | data[1] << 8 | data[2] << 16 | static_cast<DWORD>(data[3]) << 24;
      std::swprintf(buf, 64, L"0x%08x (%u)", n, n);
      return buf;
    }
    default: {
      std::wstring hex;
      for (BYTE b : data) {
        // The first byte goes without a blank before it: 0a ff 00 becomes "0a ff 00". No bytes
        // give an empty string.
        std::swprintf(buf, 64, hex.empty() ? L"%02x" : L" %02x", b);
        hex += buf;
      }
      return hex;
    }
  }
}

// The index is the type's number in the registry, from REG_NONE, 0, to REG_MULTI_SZ, 7, so the
// order is fixed. REG_QWORD, 11, lies outside and must not be looked up here.
const wchar_t* const kTypeNames[] = {L"REG_NONE",   L"REG_SZ",      L"REG_EXPAND_SZ",
                                     L"REG_BINARY", L"REG_DWORD",   L"REG_DWORD_BIG_ENDIAN",
                                     L"REG_LINK",   L"REG_MULTI_SZ"};

// Keys and values in several scripts, imported from a UTF-16 REG file, and a
// key whose name holds a lone surrogate: every key reached every way the
// window goes to one, its name, path and values shown as the registry holds
// them (names, types and bytes read past the program with RegEnumValueW),
// nothing made on the way; then each twin deleted, and the other one kept.
TEST_F(BrowserTest, EveryKeyAndValueOfEveryScriptShowsAsTheRegistryHoldsItAndTwinsStayApart) {
  using reg::test::UnicodeKeys;
  reg::test::UnicodeFixture fixture(key_.WideSub("Welt"));
  ASSERT_TRUE(fixture.Imported());
  std::wstring lone = L"lone ";
  // The half pair is added as a number because a string literal cannot name a surrogate. The
  // registry accepts such a name, while a strict conversion to UTF-8 and back would lose it.
  lone += static_cast<wchar_t>(0xDC00);
  {
    HKEY k = nullptr;
    ASSERT_EQ(::RegCreateKeyExW(HKEY_CURRENT_USER, fixture.Sub(lone).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                &k, nullptr),
              ERROR_SUCCESS);
    // The odd name is also the name and the text of a value, so the list has to get it right as
    // well as the tree.
    const std::vector<BYTE> data = reg::test::WideData(lone);
    ::RegSetValueExW(k, lone.c_str(), 0, REG_SZ, data.data(), static_cast<DWORD>(data.size()));
    ::RegCloseKey(k);
  }
  std::vector<std::wstring> keys;
  for (const reg::test::FixtureKey& key : UnicodeKeys()) keys.push_back(key.name);
  keys.push_back(lone);
  const std::wstring top = L"HKCU\\" + fixture.Sub();
  // An empty name stands for the fixture's top key, so that key goes through the same checks as
  // the ones below it.
  auto pathOf = [&](const std::wstring& name) { return name.empty() ? top : top + L"\\" + name; };
  // Taken after the last key was made and before the window reads anything; the comparison further
  // down then shows that going to the keys changed nothing.
  const std::vector<std::wstring> before = reg::test::Snapshot(fixture.Sub());

  // The tree lists every name as the registry has it.
  ASSERT_TRUE(form_.GotoRegPath(win::Utf8FromWide(top)));
  TreeView_Expand(tree(), Selected(), TVE_EXPAND);
  std::vector<std::wstring> children = Children(Selected());
  // Sorted by character code, so that this check is about the names alone and not about the order
  // in which the tree shows them.
  std::sort(children.begin(), children.end());
  EXPECT_EQ(children, WideSubKeys(fixture.Sub()));

  // What the window shows for the key at `path`, against the registry.
  auto check = [&](const std::wstring& name) {
    const std::wstring path = pathOf(name);
    // The top key is skipped because its node reads "Welt" while its name in the list of keys is
    // empty.
    if (!name.empty()) {
      EXPECT_EQ(Text(Selected()), name);
    }
    EXPECT_EQ(PathField(), path);
    EXPECT_EQ(win::WideFromUtf8(form_.PathManager().RegPath), path);
    EXPECT_EQ(form_.StatusText(), L"");
    const std::vector<reg::test::RegistryValue> held = reg::test::ValuesOf(fixture.Sub(name));
    ASSERT_FALSE(held.empty());
    const std::vector<Row> rows = Rows();
    const bool hasDefault =
        std::any_of(held.begin(), held.end(), [](const reg::test::RegistryValue& v) { return v.name.empty(); });
    // The time row always comes on top of the values. The default value has a row even when it is
    // not set, so three named values alone make 3 + 2 rows, and two named ones with a stored
    // default make 3 + 1.
    ASSERT_EQ(rows.size(), held.size() + (hasDefault ? 1 : 2)) << "the time, the default and the values";
    for (const reg::test::RegistryValue& v : held) {
      SCOPED_TRACE(win::Utf8FromWide(v.name));
      // The registry gives the default value an empty name; the list shows it under its own label.
      const int row = RowOf(v.name.empty() ? L"(Default)" : v.name);
      ASSERT_GE(row, 0);
      EXPECT_EQ(rows[static_cast<std::size_t>(row)].type, kTypeNames[v.type]);
      EXPECT_EQ(rows[static_cast<std::size_t>(row)].data, ShownData(v.type, v.data));
      if (v.type == REG_BINARY) {
        ClickRow(row);
        EXPECT_EQ(form_.hexView().Data(), v.data);
      }
    }
  };
  struct Way {
    const char* what;
    std::function<void(const std::wstring& path)> go;
  };
  // Five ways to the same key, each run for every name and followed by the same check. A way that
  // treats names differently from the others shows up by its label in the trace.
  const Way ways[] = {
      {"selecting its node",
       [&](const std::wstring& path) {
         // Its parent was expanded above.
         TreeView_SelectItem(tree(), form_.TopNode());
         TreeView_SelectItem(tree(), Node(win::Utf8FromWide(path)));
       }},
      {"going to its path", [&](const std::wstring& path) { form_.GotoRegPath(win::Utf8FromWide(path)); }},
      {"typing its path",
       [&](const std::wstring& path) {
         HWND field = form_.edRegPath();
         ::SetFocus(field);
         ::SendMessageW(field, EM_SETSEL, 0, -1);
         Type(field, path);
         Press(field, VK_RETURN, L'\r');
       }},
      {"pasting its path",
       [&](const std::wstring& path) {
         HWND field = form_.edRegPath();
         ::SetFocus(field);
         ::SendMessageW(field, EM_SETSEL, 0, -1);
         ASSERT_TRUE(PutOnClipboard(path));
         ::SendMessageW(field, WM_PASTE, 0, 0);
         Press(field, VK_RETURN, L'\r');
       }},
      {"its bookmark",
       [&](const std::wstring& path) {
         // The new bookmark goes to the top of the list and so has the first command number. The
         // top node is selected before the command, so the command has to find the key itself.
         form_.RecentKeys()->UpdateBookmark(win::Utf8FromWide(path), false);
         TreeView_SelectItem(tree(), form_.TopNode());
         Command(settings::TajRecentKeys::kFirstCommand);
       }},
  };
  for (const Way& way : ways) {
    for (const std::wstring& name : keys) {
      SCOPED_TRACE(std::string(way.what) + ": " + win::Utf8FromWide(name));
      way.go(pathOf(name));
      check(name);
    }
  }
  // The search's walk reads them the same: each key found by its own whole
  // name with a row for each of its values, as the registry lists them,
  // and each string found by its data.
  reg::TExRegistry walk;
  std::vector<reg::TResultRow> found;
  // The walk hands its rows over one at a time; they are moved into found, which is emptied before
  // each search.
  walk.SetResultSink([&found](reg::TResultRow&& row) { found.push_back(std::move(row)); });
  walk.SetSearchRoot(reg::kCurrentUser);
  const std::string below = win::Utf8FromWide(fixture.Sub());
  for (const std::wstring& name : keys) {
    SCOPED_TRACE("the walk: " + win::Utf8FromWide(name));
    const std::vector<reg::test::RegistryValue> held = reg::test::ValuesOf(fixture.Sub(name));
    found.clear();
    walk.Search(name.empty() ? "Welt" : win::Utf8FromWide(name), reg::sfKeyNames, true, below);
    ASSERT_EQ(found.size(), held.size());
    // Compared position by position: the walk must report the values in the order in which the
    // registry lists them, not just the same set.
    for (std::size_t i = 0; i < held.size(); ++i) {
      EXPECT_EQ(found[i].Key, win::Utf8FromWide(fixture.Sub(name)));
      EXPECT_EQ(found[i].Value, win::Utf8FromWide(held[i].name));
      EXPECT_EQ(found[i].Typ, win::Utf8FromWide(kTypeNames[held[i].type]));
    }
    for (const reg::test::RegistryValue& v : held) {
      if (v.type != REG_SZ) continue;
      const std::string text = win::Utf8FromWide(ShownData(v.type, v.data));
      ASSERT_EQ(text.find_first_of("\\\""), std::string::npos) << "shown as it is, unescaped";
      found.clear();
      walk.Search(text, reg::sfStringData, true, below);
      // The same text may also be found in other keys, so the row is looked up by key and value
      // name instead of being expected first.
      const auto row = std::find_if(found.begin(), found.end(), [&](const reg::TResultRow& r) {
        return r.Key == win::Utf8FromWide(fixture.Sub(name)) && r.Value == win::Utf8FromWide(v.name);
      });
      ASSERT_NE(row, found.end()) << text;
      EXPECT_EQ(row->Data, text);
    }
  }
  // Ctrl+C and "Pfad kopieren" copy the long path, "Kopieren" the rows, as
  // Unicode text.
  ASSERT_TRUE(form_.GotoRegPath(win::Utf8FromWide(pathOf(keys[3]))));
  PressWithControl(tree(), 'C');
  EXPECT_EQ(ClipboardText(), L"HKEY_CURRENT_USER\\" + fixture.Sub(keys[3]));
  ASSERT_TRUE(form_.GotoRegPath(win::Utf8FromWide(pathOf(lone))));
  Command(IDM_COPYPATH);
  EXPECT_EQ(ClipboardText(), L"HKEY_CURRENT_USER\\" + fixture.Sub(lone));
  ASSERT_TRUE(form_.GotoRegPath(win::Utf8FromWide(pathOf(keys[3]))));
  SelectRows({keys[3]});
  Command(IDM_COPYVALUES);
  // The cells of a row are separated by tabs. The value carries the name of its key, and its text
  // is that name followed by the word for "world".
  EXPECT_EQ(ClipboardText(), keys[3] + L"\tREG_SZ\t" + keys[3] + L" \u043c\u0438\u0440");
  // The bookmarks come back after a restart, each to its own key.
  const std::vector<std::string> marked = form_.RecentKeys()->List();
  // Eight entries, which is why the loop below picks the command 7 after the first: the last one
  // in the menu.
  ASSERT_EQ(marked.size(), 8u);
  {
    TfrmRegBrowser again;
    ASSERT_NE(again.Create(), nullptr);
    again.Show(SW_HIDE);
    EXPECT_EQ(again.RecentKeys()->List(), marked);
    for (std::size_t i = 0; i < marked.size(); ++i) {
      ::SendMessageW(again.hwnd(), WM_COMMAND, MAKEWPARAM(settings::TajRecentKeys::kFirstCommand + 7, 0), 0);
      // Picking the last entry moves it to the top and pushes the rest down by one. So the first
      // pass opens marked[7], after which marked[6] is the last, and eight passes reach each
      // bookmark once.
      EXPECT_EQ(again.PathManager().RegPath, marked[7 - i]) << "the oldest, come to the top";
      EXPECT_EQ(win::WindowText(again.edRegPath()), win::WideFromUtf8(marked[7 - i]));
    }
  }
  EXPECT_TRUE(ui_.boxes.empty());
  EXPECT_EQ(reg::test::Snapshot(fixture.Sub()), before) << "reading made or wrote nothing";

  // The twins: deleting one, by the window's commands, keeps the other.
  struct Twin {
    std::wstring key, value;  // the value of the key to delete; empty: the key itself
    std::wstring twin;        // the key or value that must stay as it is
  };
  // The order matters: a value is deleted from Łukasz before the key itself goes, and the last
  // case names Lukasz as its twin because é, the natural one, was deleted in the case before.
  const Twin twins[] = {
      {L"\u0141ukasz", L"\u0141ukasz", L"Lukasz"},
      {L"\u4e2d\u6587", L"\u4e2d\u6587", L"??"},
      {L"\u0141ukasz", L"", L"Lukasz"},
      {L"\u00e9", L"", L"e\u0301"},
      {L"e\u0301", L"", L"Lukasz"},
  };
  for (const Twin& t : twins) {
    SCOPED_TRACE(win::Utf8FromWide(t.key + L" " + t.value));
    // For a value the twin lies in the same key, for a key it is the neighbouring key. In both
    // cases its values are read before the deletion and compared afterwards.
    const std::wstring twinSub = t.value.empty() ? fixture.Sub(t.twin) : fixture.Sub(t.key);
    const std::vector<reg::test::RegistryValue> twinValues = reg::test::ValuesOf(twinSub);
    ASSERT_TRUE(form_.GotoRegPath(win::Utf8FromWide(pathOf(t.key))));
    ui_.boxes.clear();
    if (t.value.empty()) {
      form_.mnuDeleteKeyClick();
      HKEY k = nullptr;
      EXPECT_EQ(::RegOpenKeyExW(HKEY_CURRENT_USER, fixture.Sub(t.key).c_str(), 0, KEY_READ, &k), ERROR_FILE_NOT_FOUND);
      EXPECT_EQ(reg::test::ValuesOf(twinSub), twinValues) << "the twin is untouched";
      EXPECT_NE(Selected(), nullptr);
      EXPECT_NE(Text(Selected()), t.key) << "a neighbour shown, not the key that went";
      EXPECT_EQ(Node(win::Utf8FromWide(pathOf(t.key))), nullptr);
      EXPECT_NE(Node(win::Utf8FromWide(pathOf(t.twin))), nullptr);
    } else {
      SelectRow(RowOf(t.value));
      Command(IDM_DELETEVALUE);
      std::vector<reg::test::RegistryValue> left = reg::test::ValuesOf(twinSub);
      std::vector<reg::test::RegistryValue> expected = twinValues;
      // The expected remainder is what the key held before, less the one value, so a second value
      // lost under a similar name would be noticed.
      expected.erase(std::find_if(expected.begin(), expected.end(),
                                  [&](const reg::test::RegistryValue& v) { return v.name == t.value; }));
      EXPECT_EQ(left, expected) << "only that value went";
      EXPECT_EQ(RowOf(t.value), -1);
      EXPECT_NE(RowOf(t.twin), -1);
    }
    ASSERT_EQ(ui_.boxes.size(), 1u) << "the question, and no warning";
    // The question has to name exactly what is going to be deleted: the full path of the key or
    // the name of the value.
    EXPECT_NE(ui_.boxes[0].text.find(t.value.empty() ? pathOf(t.key) : t.value), std::wstring::npos);
  }
}

TEST_F(BrowserTest, ReadingEveryKeyBelowAKeyLeavesItAsItWas) {
  key_.SetString("", "", "default");
  key_.Set("a\\b", "bin", REG_BINARY, {1, 2, 3});
  key_.SetString("a\\b\\c", "text", std::string(300, 't'));
  key_.Create("gone\\child");
  ASSERT_TRUE(form_.GotoRegPath(key_.Path("gone\\child")));
  // Gone while the tree shows it; and keys of several scripts, which the
  // tree shows after a refresh.
  ASSERT_EQ(::RegDeleteTreeW(HKEY_CURRENT_USER, key_.WideSub("gone").c_str()), ERROR_SUCCESS);
  reg::test::UnicodeFixture fixture(key_.WideSub("Welt"));
  ASSERT_TRUE(fixture.Imported());
  const std::vector<std::wstring> before = reg::test::Snapshot(key_.WideSub());

  // The child comes before the parent, because visiting the parent takes the nodes below it out of
  // the tree.
  for (const char* gone : {"gone\\child", "gone"}) {
    TreeView_SelectItem(tree(), Node(key_.Path(gone)));
    TreeView_Expand(tree(), Node(key_.Path(gone)), TVE_EXPAND);
  }
  form_.mnuRefreshClick();
  // Every node below the test key expanded, gone to, its rows clicked, and
  // the tree refreshed on it.
  std::vector<HTREEITEM> nodes{Node(key_.Path())};
  // The list grows while it is walked: each node expanded adds its children at the end, until the
  // whole tree below the test key is in it. An index is used because push_back may move the
  // elements and make iterators invalid.
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    TreeView_Expand(tree(), nodes[i], TVE_EXPAND);
    for (HTREEITEM c = TreeView_GetChild(tree(), nodes[i]); c; c = TreeView_GetNextSibling(tree(), c))
      nodes.push_back(c);
  }
  // Guards the rest of the test: if the tree showed fewer nodes, the loop would prove less than it
  // claims. The deleted keys must not be among them.
  ASSERT_EQ(nodes.size(), 4 + reg::test::UnicodeKeys().size()) << "the test key, a, a\\b, a\\b\\c and the fixture";
  // The paths are kept as text because the refresh inside the loop resets the tree, after which
  // the item handles are no longer valid.
  std::vector<std::string> paths;
  for (HTREEITEM node : nodes) paths.push_back(form_.GetNodePath(node));
  for (const std::string& path : paths) {
    SCOPED_TRACE(path);
    form_.GotoRegPath(path);
    for (int row = 0; row < static_cast<int>(Rows().size()); ++row) ClickRow(row);
    form_.mnuRefreshClick();
  }
  EXPECT_EQ(reg::test::Snapshot(key_.WideSub()), before);
}

// Paths longer than the ANSI functions could take (they answered 234 beyond
// some 260 characters and the list stayed empty): a key of a 255-character
// name below HKCU, and paths of 260, 262, 270 and 1000 characters through
// it, each reached through the tree, the path field and a bookmark.
TEST_F(BrowserTest, KeysWithLongPathsShowTheirValuesWhereverTheyAreReached) {
  std::string top = "vsk-tests-long-" + std::to_string(::GetCurrentProcessId()) + "-";
  // Filled up to 255 characters, the longest name a registry key can have.
  top += std::string(255 - top.size(), 'n');
  // A failing ASSERT leaves the test at once; the destructor of this local object runs even then.
  // TestKey cannot help, since this key lies beside it and not below it.
  struct TopKey {  // below HKCU itself, removed however the test ends
    std::wstring name;
    ~TopKey() { ::RegDeleteTreeW(HKEY_CURRENT_USER, name.c_str()); }
  } remove{win::WideFromUtf8(top)};
  const std::vector<std::string> paths = reg::test::LongPaths("HKCU\\" + top, {260, 262, 270, 1000});
  for (const std::string& path : paths) {
    HKEY k = nullptr;
    // The first five characters are "HKCU\\"; the system call wants the path without the root.
    ASSERT_EQ(::RegCreateKeyExW(HKEY_CURRENT_USER, win::WideFromUtf8(path.substr(5)).c_str(), 0, nullptr, 0,
                                KEY_ALL_ACCESS, nullptr, &k, nullptr),
              ERROR_SUCCESS);
    const std::vector<BYTE> data = reg::test::WideData(win::WideFromUtf8("unten, " + std::to_string(path.size())));
    ::RegSetValueExW(k, L"Wert", 0, REG_SZ, data.data(), static_cast<DWORD>(data.size()));
    ::RegCloseKey(k);
  }
  form_.mnuRefreshClick();
  for (const std::string& path : paths) {
    SCOPED_TRACE(path.size());
    // The value holds the length of its path, so a row left over from another key, or a key
    // reached by a path cut short, shows the wrong number.
    const std::wstring shown = L"unten, " + std::to_wstring(path.size());
    auto check = [&](const char* how) {
      SCOPED_TRACE(how);
      EXPECT_EQ(PathField(), win::WideFromUtf8(path));
      EXPECT_EQ(form_.StatusText(), L"");
      const int row = RowOf(L"Wert");
      ASSERT_GE(row, 0);
      EXPECT_EQ(Rows()[static_cast<std::size_t>(row)].data, shown);
    };
    ASSERT_TRUE(form_.GotoRegPath(path));
    check("the tree");
    // Between two ways the top node is selected, which empties the list, so what check finds was
    // read by the way named.
    TreeView_SelectItem(tree(), form_.TopNode());
    HWND field = form_.edRegPath();
    ::SetFocus(field);
    ::SendMessageW(field, EM_SETSEL, 0, -1);
    Type(field, win::WideFromUtf8(path));
    Press(field, VK_RETURN, L'\r');
    check("the path field");
    form_.RecentKeys()->UpdateBookmark(path, false);
    TreeView_SelectItem(tree(), form_.TopNode());
    Command(settings::TajRecentKeys::kFirstCommand);
    check("a bookmark");
    PressWithControl(tree(), 'C');
    // From the fifth character on, so that the backslash stays and joins the long name of the root
    // to the rest.
    EXPECT_EQ(ClipboardText(), L"HKEY_CURRENT_USER" + win::WideFromUtf8(path.substr(4)));
  }
  EXPECT_TRUE(ui_.boxes.empty());
}

TEST_F(BrowserTest, ValueRowsShowEveryTypeAsText) {
  key_.SetString("", "", "");  // the default value, an empty string
  key_.Set("", "dw26", REG_DWORD, {0x1a, 0, 0, 0});
  key_.Set("", "dwmax", REG_DWORD, {0xff, 0xff, 0xff, 0xff});
  key_.Set("", "big", REG_DWORD_BIG_ENDIAN, {0, 0, 0, 0x1a});
  key_.Set("", "bin", REG_BINARY, {0x0a, 0xff, 0x00});
  key_.Set("", "empty", REG_BINARY, {});
  // The length 8 is given because the text contains zeros. With the closing zero that SetString
  // adds there are three zeros in all, and the list shows each as a blank: "one two" and two
  // blanks after it.
  key_.SetString("", "multi", std::string("one\0two\0", 8), REG_MULTI_SZ);
  key_.Set("", "qword", REG_QWORD, {1, 2, 3, 4, 5, 6, 7, 8});
  key_.Set("", "none", REG_NONE, {0x42});
  key_.SetString("", "expand", "%PATH%", REG_EXPAND_SZ);
  key_.SetString("", "long", std::string(300, 'x'));
  key_.SetString("", "Umlaut", "Schlüssel");
  ASSERT_TRUE(form_.GotoRegPath(key_.Path()));

  std::vector<Row> rows = Rows();
  // Twelve values were stored, the default one among them, and the time of the last change makes
  // the thirteenth row.
  ASSERT_EQ(rows.size(), 13u);
  EXPECT_EQ(rows[0].name, L"(Geändert)");
  EXPECT_EQ(rows[0].type, L"FILETIME");
  EXPECT_EQ(rows[0].picture, kPicChanged);
  // The user's short date, a blank and hh:mm:ss:zzz with the time separator.
  SYSTEMTIME now{};
  ::GetLocalTime(&now);
  wchar_t date[80]{};
  ::GetDateFormatW(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &now, nullptr, date, 80);
  // The moment of the change is not known to the test, so the date is compared as text and the
  // time after it by its form only.
  EXPECT_EQ(rows[0].data.substr(0, wcslen(date)), date);
  EXPECT_TRUE(std::regex_match(win::Utf8FromWide(rows[0].data.substr(wcslen(date))),
                               std::regex(" [0-2][0-9]:[0-5][0-9]:[0-5][0-9]:[0-9]{3}")))
      << win::Utf8FromWide(rows[0].data);

  // In the order of the names without regard to letter case, after the row with the time. "big" is
  // expected as its stored bytes read with the lowest first: 00 00 00 1a gives 0x1a000000, which
  // is 436207616.
  const std::vector<Row> expected = {
      {L"(Default)", L"REG_SZ", L"", kPicText},
      {L"big", L"REG_DWORD_BIG_ENDIAN", L"0x1a000000 (436207616)", kPicBinary},
      {L"bin", L"REG_BINARY", L"0a ff 00", kPicBinary},
      {L"dw26", L"REG_DWORD", L"0x0000001a (26)", kPicBinary},
      {L"dwmax", L"REG_DWORD", L"0xffffffff (4294967295)", kPicBinary},
      {L"empty", L"REG_BINARY", L"(Binärwert der Länge 0)", kPicBinary},
      {L"expand", L"REG_EXPAND_SZ", L"%PATH%", kPicText},
      {L"long", L"REG_SZ", std::wstring(300, L'x'), kPicText},
      {L"multi", L"REG_MULTI_SZ", L"one two  ", kPicText},
      {L"none", L"REG_NONE", L"42", kPicBinary},
      {L"qword", L"REG_QWORD", L"01 02 03 04 05 06 07 08", kPicBinary},
      {L"Umlaut", L"REG_SZ", L"Schlüssel", kPicText},
  };
  // The index is one ahead in rows, because the time row is not in the table.
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(rows[i + 1].name, expected[i].name);
    EXPECT_EQ(rows[i + 1].type, expected[i].type) << win::Utf8FromWide(expected[i].name);
    EXPECT_EQ(rows[i + 1].data, expected[i].data) << win::Utf8FromWide(expected[i].name);
    EXPECT_EQ(rows[i + 1].picture, expected[i].picture) << win::Utf8FromWide(expected[i].name);
  }
}

// The real registry, watched and bent where the test key's values are read:
// calls counted, and the key information refused or telling too little.
class ValueReads final : public reg::test::ForwardingRegistry {
 public:
  // The registry in use serves as the base that calls are forwarded to, and SetApi then puts this
  // object in its place. The argument is the path below HKCU, without the root's name.
  explicit ValueReads(std::string sub)
      : ForwardingRegistry(reg::Api()), sub_(std::move(sub)), real_(reg::SetApi(this)) {}
  ~ValueReads() override { reg::SetApi(real_); }
  ValueReads(const ValueReads&) = delete;
  ValueReads& operator=(const ValueReads&) = delete;

  // How the key information for the watched key behaves. The lengths are merely hints for the
  // buffers, so the window is expected to show the same values in all three cases.
  enum class Info { AsItIs, Refused, TooSmall };
  Info info = Info::AsItIs;
  int enumerations = 0;
  int queries = 0;

  reg::Status OpenKeyEx(reg::Key parent, const std::string& subKey, std::uint32_t access, reg::Key* result) override {
    const reg::Status s = ForwardingRegistry::OpenKeyEx(parent, subKey, access, result);
    // The watched key is known by its path when it is opened, and afterwards by its handle, since
    // the later calls carry nothing else. Calls for other keys are passed on uncounted.
    if (s == reg::kSuccess && parent == reg::kCurrentUser && subKey == sub_) key_ = *result;
    return s;
  }
  reg::Status QueryInfoKey(reg::Key key, char* className, std::uint32_t* classLen, std::uint32_t* subKeys,
                           std::uint32_t* maxSubKeyLen, std::uint32_t* maxClassLen, std::uint32_t* values,
                           std::uint32_t* maxValueNameLen, std::uint32_t* maxValueLen,
                           std::uint32_t* securityDescriptorLen, reg::FileTime* lastWriteTime) override {
    // Refused before the real call, so the caller's variables keep what they held.
    if (key == key_ && info == Info::Refused) return reg::kAccessDenied;
    const reg::Status s =
        ForwardingRegistry::QueryInfoKey(key, className, classLen, subKeys, maxSubKeyLen, maxClassLen, values,
                                         maxValueNameLen, maxValueLen, securityDescriptorLen, lastWriteTime);
    // The real call comes first and the two lengths are then replaced by 1, the number of values
    // staying right. A reader that trusted the lengths would have too little room for the names
    // and the data and must enlarge its buffers.
    if (key == key_ && info == Info::TooSmall) {
      if (maxValueNameLen) *maxValueNameLen = 1;
      if (maxValueLen) *maxValueLen = 1;
    }
    return s;
  }
  reg::Status EnumValue(reg::Key key, std::uint32_t index, char* name, std::uint32_t* nameLen, std::uint32_t* type,
                        std::uint8_t* data, std::uint32_t* dataLen) override {
    // Counted before the call, so a call that fails for want of room counts too, as does one that
    // asks beyond the last value.
    if (key == key_) ++enumerations;
    return ForwardingRegistry::EnumValue(key, index, name, nameLen, type, data, dataLen);
  }
  reg::Status QueryValueEx(reg::Key key, const std::string& name, std::uint32_t* type, std::uint8_t* data,
                           std::uint32_t* dataLen) override {
    if (key == key_) ++queries;
    return ForwardingRegistry::QueryValueEx(key, name, type, data, dataLen);
  }

 private:
  std::string sub_;
  reg::RegistryApi* real_;
  // Stays 0 until the watched key has been opened.
  reg::Key key_ = 0;
};

TEST_F(BrowserTest, EveryValueIsReadOnceWithItsNameAndTheListStandsWithoutTheKeyInformation) {
  key_.SetString("", "", "default");
  key_.SetString("", "long", std::string(5000, 'x'));
  key_.Set("", "number", REG_DWORD, {7, 0, 0, 0});
  key_.SetString("", "Zeta", "z");
  struct Case {
    const char* what;
    ValueReads::Info info;
    // The time of the last change comes with the key information. When that is refused the row is
    // missing, but the values must still be there.
    bool timeRow;
  };
  for (const Case& c :
       {Case{"as it is", ValueReads::Info::AsItIs, true}, Case{"lengths too small", ValueReads::Info::TooSmall, true},
        Case{"key information refused", ValueReads::Info::Refused, false}}) {
    SCOPED_TRACE(c.what);
    // Done before the watch is set up, so that going to the key selects it anew and its values are
    // read under the watch.
    TreeView_SelectItem(tree(), form_.TopNode());
    ValueReads reads(key_.Sub(""));
    reads.info = c.info;
    ASSERT_TRUE(form_.GotoRegPath(key_.Path()));
    std::vector<std::wstring> names;
    for (const Row& row : Rows()) names.push_back(row.name);
    std::vector<std::wstring> expected = {L"(Default)", L"long", L"number", L"Zeta"};
    if (c.timeRow) expected.insert(expected.begin(), L"(Geändert)");
    EXPECT_EQ(names, expected);
    // Rows() cuts at 1023 characters, so the long cell is read into a buffer of its own with room
    // for 6000 and then shortened to its closing zero.
    std::wstring data(6000, L'\0');
    ListView_GetItemText(form_.lvRegistry(), RowOf(L"long"), 2, data.data(), static_cast<int>(data.size()));
    data.resize(wcslen(data.c_str()));
    // Compared inside EXPECT_TRUE so that a failure prints the length and not thousands of
    // characters.
    EXPECT_TRUE(data == std::wstring(5000, L'x')) << "shown: " << data.size() << " characters";
    EXPECT_EQ(Rows()[RowOf(L"(Default)")].data, L"default");
    EXPECT_EQ(Rows()[RowOf(L"number")].data, L"0x00000007 (7)");
    // Names and data come from the same enumeration call. Asking for a value by name afterwards
    // would be a second read, which might find another state.
    EXPECT_EQ(reads.queries, 0);
    if (c.info == ValueReads::Info::AsItIs) {
      // Exactly four for four values: no extra call for the size of the data, and none to find the
      // end, since the number of values is known.
      EXPECT_EQ(reads.enumerations, 4) << "one call a value";
    }
  }
}

TEST_F(BrowserTest, KeyWithoutValuesShowsTheUnsetDefaultRow) {
  key_.Create("plain");
  ASSERT_TRUE(form_.GotoRegPath(key_.Path("plain")));
  std::vector<Row> rows = Rows();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].name, L"(Geändert)");
  EXPECT_EQ(rows[1].name, L"(Default)");
  EXPECT_EQ(rows[1].type, L"");
  // Name and text tell an unset default value from one that holds an empty string: that one has
  // the type REG_SZ and no text.
  EXPECT_EQ(rows[1].data, L"(Wert nicht gesetzt)");
}

TEST_F(BrowserTest, ClickingABinaryRowFillsTheHexViewAndOtherRowsEmptyIt) {
  key_.Set("", "bin", REG_BINARY, {0x0a, 0xff, 0x00});
  key_.Set("", "empty", REG_BINARY, {});
  key_.Set("", "none", REG_NONE, {0x42, 0x43});
  key_.Set("", "qword", REG_QWORD, {1, 2, 3, 4, 5, 6, 7, 8});
  key_.Create("other");
  ASSERT_TRUE(form_.GotoRegPath(key_.Path()));
  using Bytes = std::vector<std::uint8_t>;
  ClickRow(RowOf(L"bin"));
  EXPECT_EQ(form_.hexView().Data(), (Bytes{0x0a, 0xff, 0x00}));
  // The first 16 characters are the offset, two blanks and the three bytes; what follows them in
  // the row is not checked here.
  EXPECT_EQ(form_.hexView().RowText(0).substr(0, 16), L"0x0000  0a ff 00");

  // Another key, or moving with the keyboard, leaves it as it is.
  SelectRow(RowOf(L"none"));
  EXPECT_EQ(form_.hexView().Data(), (Bytes{0x0a, 0xff, 0x00}));
  ASSERT_TRUE(form_.GotoRegPath(key_.Path("other")));
  EXPECT_EQ(form_.hexView().Data(), (Bytes{0x0a, 0xff, 0x00}));
  ASSERT_TRUE(form_.GotoRegPath(key_.Path()));

  ClickRow(RowOf(L"none"));
  EXPECT_EQ(form_.hexView().Data(), (Bytes{0x42, 0x43}));
  ClickRow(RowOf(L"empty"));
  EXPECT_TRUE(form_.hexView().Data().empty());
  // The hex view is filled again first, since it was already empty and the check after the click
  // on "qword" would otherwise show nothing.
  ClickRow(RowOf(L"bin"));
  ClickRow(RowOf(L"qword"));
  EXPECT_TRUE(form_.hexView().Data().empty()) << "only binary and REG_NONE rows fill it";
}

TEST_F(BrowserTest, AHeaderClickSortsTheValuesByItsColumnWithTheTwoFirstRowsOnTop) {
  key_.SetString("", "beta", "1");
  key_.Set("", "Alpha", REG_DWORD, {0x10, 0, 0, 0});
  key_.Set("", "gamma", REG_BINARY, {0xff});
  key_.SetString("", "Delta", "zeta");
  key_.Create("other");
  ASSERT_TRUE(form_.GotoRegPath(key_.Path()));
  using Names = std::vector<std::wstring>;
  const Names top = {L"(Geändert)", L"(Default)"};
  // Puts the time and the default row before the given names: whatever the sorting, those two stay
  // on top.
  auto with = [&](Names rest) {
    Names all = top;
    all.insert(all.end(), rest.begin(), rest.end());
    return all;
  };
  const Names read = with({L"Alpha", L"beta", L"Delta", L"gamma"});
  ASSERT_EQ(RowNames(), read);
  EXPECT_EQ(SortMarks(), (std::vector<int>{0, 0, 0}));
  // The row is selected by name before the first click, so that each step can check that the mark
  // follows the row and does not stay at the same position.
  SelectRow(RowOf(L"Delta"));

  struct Step {
    int column;
    Names rows;
    std::vector<int> marks;
  };
  // The steps build on each other. The first click on a column sorts upwards, the second on the
  // same one downwards, and another column starts upwards again.
  const Step steps[] = {
      {0, with({L"Alpha", L"beta", L"Delta", L"gamma"}), {1, 0, 0}},
      {0, with({L"gamma", L"Delta", L"beta", L"Alpha"}), {-1, 0, 0}},
      {1, with({L"gamma", L"Alpha", L"beta", L"Delta"}), {0, 1, 0}},  // the same type: by name
      {1, with({L"beta", L"Delta", L"Alpha", L"gamma"}), {0, -1, 0}},
      {2, with({L"Alpha", L"beta", L"gamma", L"Delta"}), {0, 0, 1}},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.column);
    ClickHeader(s.column);
    EXPECT_EQ(RowNames(), s.rows);
    EXPECT_EQ(SortMarks(), s.marks);
    // The selection went with its row, and the rows with their cells.
    const int selected = ListView_GetNextItem(form_.lvRegistry(), -1, LVNI_SELECTED);
    ASSERT_GE(selected, 0);
    EXPECT_EQ(Rows()[static_cast<std::size_t>(selected)].name, L"Delta");
    EXPECT_EQ(Rows()[static_cast<std::size_t>(selected)].data, L"zeta");
    // No further selected row after the first: sorting neither lost the selection nor spread it.
    EXPECT_EQ(ListView_GetNextItem(form_.lvRegistry(), selected, LVNI_SELECTED), -1);
  }

  // Another key, and back: the order they are read in.
  ASSERT_TRUE(form_.GotoRegPath(key_.Path("other")));
  EXPECT_EQ(SortMarks(), (std::vector<int>{0, 0, 0}));
  ASSERT_TRUE(form_.GotoRegPath(key_.Path()));
  EXPECT_EQ(RowNames(), read);
  ClickHeader(0);
  EXPECT_EQ(SortMarks(), (std::vector<int>{1, 0, 0})) << "ascending again first";
}

TEST_F(BrowserTest, DeleteValueIsOfferedOnlyOnNamedValues) {
  key_.SetString("", "victim", "x");
  key_.SetString("", "keeper", "y");
  ASSERT_TRUE(form_.GotoRegPath(key_.Path()));
  struct Case {
    std::wstring row;
    bool enabled;
  };
  // The second case is the time row and the third is no row at all. None of the first three has a
  // value with a name of its own to delete.
  for (const Case& c :
       {Case{L"(Default)", false}, Case{L"(Geändert)", false}, Case{L"", false}, Case{L"victim", true}}) {
    SelectRow(c.row.empty() ? -1 : RowOf(c.row));
    // Called directly, as it is what sets the items before the menu shows; opening the menu would
    // wait for the user.
    form_.lvPopupMenuPopup();
    EXPECT_EQ(MenuEnabled(form_.lvPopupMenu(), IDM_DELETEVALUE), c.enabled) << win::Utf8FromWide(c.row);
  }

  // Cancel deletes nothing; OK deletes the value and its row.
  SelectRow(RowOf(L"victim"));
  // The scripted answer serves for one box. The second deletion below has none prepared and goes
  // through, so a question without a script counts as confirmed.
  ui_.Answer(IDCANCEL);
  Command(IDM_DELETEVALUE);
  ASSERT_EQ(ui_.boxes.size(), 1u);
  EXPECT_EQ(ui_.boxes[0].text, L"Wert löschen bestätigen: victim\r\n\nvon :\r\n\n" + win::WideFromUtf8(key_.Path()));
  EXPECT_TRUE(ui_.boxes[0].type & MB_OKCANCEL);
  EXPECT_TRUE(key_.HasValue("", "victim"));
  EXPECT_NE(RowOf(L"victim"), -1);
  Command(IDM_DELETEVALUE);
  EXPECT_FALSE(key_.HasValue("", "victim"));
  EXPECT_EQ(RowOf(L"victim"), -1);
  EXPECT_NE(RowOf(L"keeper"), -1);
}

TEST_F(BrowserTest, DelDeletesWhatIsSelectedWhereTheFocusIsAfterTheSameQuestions) {
  key_.Create("Zweig\\Blatt");
  key_.Create("Erster");
  key_.Create("Zweiter");
  key_.SetString("", "weg", "x");
  key_.SetString("", "bleibt", "y");

  // The tree: the key, with the menu item's question, refusal and neighbour.
  ASSERT_TRUE(form_.GotoRegPath(key_.Path("Zweiter")));
  ::SetFocus(tree());
  ui_.Answer(IDCANCEL);
  Press(tree(), VK_DELETE);
  ASSERT_EQ(ui_.boxes.size(), 1u);
  EXPECT_EQ(ui_.boxes[0].text, L"Schlüssel löschen bestätigen:\r\n\n" + win::WideFromUtf8(key_.Path("Zweiter")));
  EXPECT_TRUE(key_.Exists("Zweiter"));
  Press(tree(), VK_DELETE);
  EXPECT_FALSE(key_.Exists("Zweiter"));
  // The names stand as Erster, Zweig, Zweiter, so the neighbour above the deleted key is Zweig.
  EXPECT_EQ(Selected(), Node(key_.Path("Zweig")));
  ASSERT_TRUE(form_.GotoRegPath(key_.Path("Zweig")));
  // Cleared because the question about Zweiter is still in the list and the next check counts the
  // boxes.
  ui_.boxes.clear();
  Press(tree(), VK_DELETE);
  ASSERT_EQ(ui_.boxes.size(), 1u);
  EXPECT_EQ(ui_.boxes[0].text,
            L"Kann nicht-leeren Zweig nicht löschen: \r\n\n" + win::WideFromUtf8(key_.Path("Zweig")));
  EXPECT_TRUE(key_.Exists("Zweig\\Blatt"));
  TreeView_SelectItem(tree(), form_.TopNode());
  ui_.boxes.clear();
  Press(tree(), VK_DELETE);
  EXPECT_TRUE(ui_.boxes.empty()) << "no key: nothing to ask about";

  // The list: the value of the selected row; the rows the menu item refuses
  // are refused without a question.
  ASSERT_TRUE(form_.GotoRegPath(key_.Path()));
  ::SetFocus(form_.lvRegistry());
  // In turn the default row, the time row, no row, and two rows together: deleting works on one
  // named value at a time.
  for (const std::vector<std::wstring>& refused :
       {std::vector<std::wstring>{L"(Default)"}, {L"(Geändert)"}, {}, {L"weg", L"bleibt"}}) {
    SelectRows(refused);
    ui_.boxes.clear();
    Press(form_.lvRegistry(), VK_DELETE);
    EXPECT_TRUE(ui_.boxes.empty()) << refused.size();
  }
  EXPECT_TRUE(key_.HasValue("", "weg"));
  SelectRows({L"weg"});
  ui_.Answer(IDCANCEL);
  Press(form_.lvRegistry(), VK_DELETE);
  ASSERT_EQ(ui_.boxes.size(), 1u);
  EXPECT_EQ(ui_.boxes[0].text, L"Wert löschen bestätigen: weg\r\n\nvon :\r\n\n" + win::WideFromUtf8(key_.Path()));
  EXPECT_TRUE(key_.HasValue("", "weg"));
  // No answer is scripted this time, so the same key press now deletes.
  Press(form_.lvRegistry(), VK_DELETE);
  EXPECT_FALSE(key_.HasValue("", "weg"));
  EXPECT_EQ(RowOf(L"weg"), -1);
  EXPECT_TRUE(key_.HasValue("", "bleibt"));

  // After a box the focus is back where the key was pressed, so that the
  // next Del works as well.
  ::SendMessageW(form_.hwnd(), WM_ACTIVATE, WA_INACTIVE, 0);
  ::SetFocus(form_.hwnd());
  // The focus was given to the window itself, which passes it on to the control that had it before
  // the window was left.
  EXPECT_EQ(::GetFocus(), form_.lvRegistry());

  // In the path field Del is the field's own.
  ::SetFocus(form_.edRegPath());
  ui_.boxes.clear();
  Press(form_.edRegPath(), VK_DELETE);
  EXPECT_TRUE(ui_.boxes.empty());
  EXPECT_TRUE(key_.Exists(""));
}

TEST_F(BrowserTest, CtrlCCopiesTheKeysLongPathInTheTreeAndTheSelectedRowsInTheList) {
  key_.Create("Quelle");
  key_.SetString("Quelle", "eins", "erster Wert");
  key_.Set("Quelle", "zwei", REG_DWORD, {2, 0, 0, 0});
  key_.Set("Quelle", "drei", REG_BINARY, {0x0a, 0xff});
  const std::wstring longPath = L"HKEY_CURRENT_USER\\" + win::WideFromUtf8(key_.Sub("Quelle"));

  ASSERT_TRUE(form_.GotoRegPath(key_.Path("Quelle")));
  // A known text is put there first, so that a copy that did not happen cannot look like one that
  // did.
  ASSERT_TRUE(PutOnClipboard(L"vorher"));
  PressWithControl(tree(), 'C');
  EXPECT_EQ(ClipboardText(), longPath);
  ASSERT_TRUE(form_.GotoRegPath("HKCU"));
  Command(IDM_COPYPATH);
  EXPECT_EQ(ClipboardText(), L"HKEY_CURRENT_USER");
  form_.tvPopupMenuPopup();
  EXPECT_TRUE(MenuEnabled(form_.tvPopupMenu(), IDM_COPYPATH));
  TreeView_SelectItem(tree(), form_.TopNode());
  form_.tvPopupMenuPopup();
  EXPECT_FALSE(MenuEnabled(form_.tvPopupMenu(), IDM_COPYPATH));
  PressWithControl(tree(), 'C');
  EXPECT_EQ(ClipboardText(), L"HKEY_CURRENT_USER") << "nothing copied for the top node";

  // The list: the selected rows in the order shown, also sorted.
  ASSERT_TRUE(form_.GotoRegPath(key_.Path("Quelle")));
  HWND list = form_.lvRegistry();
  // Selected in the other order on purpose: the copied text must follow the rows as shown, eins
  // before zwei.
  SelectRows({L"zwei", L"eins"});
  PressWithControl(list, 'C');
  EXPECT_EQ(ClipboardText(), L"eins\tREG_SZ\terster Wert\r\nzwei\tREG_DWORD\t0x00000002 (2)");
  ClickHeader(1);
  Command(IDM_COPYVALUES);
  // Sorted by type, REG_DWORD comes before REG_SZ, and the copied text changes its order with the
  // list.
  EXPECT_EQ(ClipboardText(), L"zwei\tREG_DWORD\t0x00000002 (2)\r\neins\tREG_SZ\terster Wert");
  SelectRows({L"(Default)"});
  Command(IDM_COPYVALUES);
  // The type cell of the unset default is empty, so two tabs follow each other and the data still
  // land in the third column.
  EXPECT_EQ(ClipboardText(), L"(Default)\t\t(Wert nicht gesetzt)");

  // Ctrl+A takes every row; the menu item wants one at least.
  PressWithControl(list, 'A');
  // The time, the default and the three stored values.
  EXPECT_EQ(ListView_GetSelectedCount(list), 5u);
  form_.lvPopupMenuPopup();
  EXPECT_TRUE(MenuEnabled(form_.lvPopupMenu(), IDM_COPYVALUES));
  EXPECT_FALSE(MenuEnabled(form_.lvPopupMenu(), IDM_DELETEVALUE)) << "one value at a time";
  SelectRow(-1);
  form_.lvPopupMenuPopup();
  EXPECT_FALSE(MenuEnabled(form_.lvPopupMenu(), IDM_COPYVALUES));
  EXPECT_TRUE(ui_.boxes.empty());
}

// The reason the box after a deletion that did not take place gives: the
// code and the system's own text for it.
std::wstring Reason(DWORD code) {
  // The system allocates this text, so it has to be given back with LocalFree. If it has no text
  // for the code, the pointer stays null and the reason is just the number, such as "Fehler 5".
  wchar_t* text = nullptr;
  ::FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_ALLOCATE_BUFFER, nullptr,
                   code, 0x0400, reinterpret_cast<LPWSTR>(&text), 0, nullptr);
  std::wstring reason = L"Fehler " + std::to_wstring(code);
  if (text) {
    std::wstring system = text;
    ::LocalFree(text);
    // The system's text ends in a line break, which is cut off together with blanks before it. For
    // a text of nothing else, npos + 1 is 0 and everything goes.
    system.erase(system.find_last_not_of(L"\r\n ") + 1);
    reason += L": " + system;
  }
  return reason;
}
// The path is given in the short form the window uses, HKCU and so on, just as in the question
// before a deletion.
std::wstring KeyNotDeleted(const std::string& path, DWORD code) {
  return L"Schlüssel konnte nicht gelöscht werden:\r\n\n" + win::WideFromUtf8(path) + L"\r\n\n" + Reason(code);
}
std::wstring ValueNotDeleted(const std::wstring& name, const std::string& path, DWORD code) {
  return L"Wert konnte nicht gelöscht werden: " + name + L"\r\n\nvon :\r\n\n" + win::WideFromUtf8(path) + L"\r\n\n" +
         Reason(code);
}

// Another program removed the value, the key of the value, or the key, while
// the window showed it: Del tells the user so, with the system's reason,
// makes nothing and leaves the row and the node where they are.
TEST_F(BrowserTest, DeletingWhatAnotherProgramRemovedSaysSoAndMakesNothing) {
  // The cases differ in what the other program takes away: just the value, or the key with
  // everything in it. An empty removed stands for the value alone.
  struct Case {
    const char* what;
    std::string key;      // below the test key: the key shown
    std::wstring value;   // the row deleted; empty: the key itself
    std::string removed;  // what the other program removes
    bool asked;           // the question comes first
    std::wstring box;
  };
  const Case cases[] = {
      {"a value", "Ziel", L"weg", "", true, ValueNotDeleted(L"weg", key_.Path("Ziel"), ERROR_FILE_NOT_FOUND)},
      {"the key of a value", "Blatt", L"weg", "Blatt", true,
       ValueNotDeleted(L"weg", key_.Path("Blatt"), ERROR_FILE_NOT_FOUND)},
      {"a key", "Ast", L"", "Ast", false, KeyNotDeleted(key_.Path("Ast"), ERROR_FILE_NOT_FOUND)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    key_.SetString(c.key, "weg", "x");
    key_.SetString(c.key, "bleibt", "y");
    // There is a neighbour the selection could move to, so the check that the node stays means
    // something.
    key_.Create("Nachbar");
    form_.mnuRefreshClick();
    ASSERT_TRUE(form_.GotoRegPath(key_.Path(c.key)));
    ASSERT_NE(RowOf(L"weg"), -1);
    if (c.removed.empty()) {
      ASSERT_EQ(::RegDeleteKeyValueW(HKEY_CURRENT_USER, key_.WideSub(c.key).c_str(), L"weg"), ERROR_SUCCESS);
    } else {
      ASSERT_EQ(::RegDeleteTreeW(HKEY_CURRENT_USER, key_.WideSub(c.removed).c_str()), ERROR_SUCCESS);
    }
    // Taken after the other program's deletion, so a difference later on can only come from the
    // window.
    const std::vector<std::wstring> keysBefore = WideSubKeys(key_.WideSub());
    const FILETIME before = LastWriteTime(key_.WideSub());
    ui_.boxes.clear();
    if (c.value.empty()) {
      ::SetFocus(tree());
      Press(tree(), VK_DELETE);
    } else {
      ::SetFocus(form_.lvRegistry());
      SelectRows({c.value});
      Press(form_.lvRegistry(), VK_DELETE);
    }
    ASSERT_EQ(ui_.boxes.size(), c.asked ? 2u : 1u);
    const win::test::ShownBox& box = ui_.boxes.back();
    EXPECT_EQ(box.text, c.box);
    EXPECT_TRUE(box.type & MB_ICONERROR);
    EXPECT_EQ(Selected(), Node(key_.Path(c.key))) << "the node stays";
    EXPECT_EQ(PathField(), win::WideFromUtf8(key_.Path(c.key)));
    EXPECT_NE(RowOf(L"weg"), -1) << "the row stays";
    EXPECT_EQ(WideSubKeys(key_.WideSub()), keysBefore) << "nothing made, nothing else deleted";
    EXPECT_TRUE(SameTime(LastWriteTime(key_.WideSub()), before));
    // The window must not bring the value back while trying to delete it.
    EXPECT_FALSE(key_.HasValue(c.key, "weg"));
    ::RegDeleteTreeW(HKEY_CURRENT_USER, key_.WideSub(c.key).c_str());
  }
}

// Windows moves the selection to a node that collapses around it, and
// tells the window so; this tree view, under the window's own procedure,
// does the same, as a tree view may.
WNDPROC g_treeProc = nullptr;
LRESULT CALLBACK SelectWhatCollapses(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  // The procedure climbs from the selected node to the top. If the collapsing node is met on the
  // way, it is selected before the collapse goes on, which gives the window an extra selection
  // change in the middle of its reset. The climb starts at the parent, so a selected node that
  // collapses itself stays selected anyway.
  if (msg == TVM_EXPAND && (wp & TVE_COLLAPSE) && lp) {
    HTREEITEM selected = TreeView_GetSelection(h);
    for (HTREEITEM up = selected ? TreeView_GetParent(h, selected) : nullptr; up; up = TreeView_GetParent(h, up))
      if (up == reinterpret_cast<HTREEITEM>(lp)) {
        ::CallWindowProcW(g_treeProc, h, TVM_SELECTITEM, TVGN_CARET, lp);
        break;
      }
  }
  return ::CallWindowProcW(g_treeProc, h, msg, wp, lp);
}

TEST_F(BrowserTest, DeletingAKeySelectsTheNeighbourAboveElseBelowElseTheParent) {
  struct Case {
    std::vector<std::string> children;
    std::string victim;
    std::string selected;  // below the test key
  };
  // With A, B and C, deleting B selects A, the one above. Deleting A leaves nothing above, so B
  // below is taken, and an only child leaves its parent.
  const Case cases[] = {
      {{"A", "B", "C"}, "B", "Test\\A"}, {{"A", "B", "C"}, "A", "Test\\B"}, {{"A", "B", "C"}, "C", "Test\\B"},
      {{"A", "B"}, "B", "Test\\A"},      {{"A", "B"}, "A", "Test\\B"},      {{"only"}, "only", "Test"},
  };
  // The whole table runs twice, the second time with the tree that moves the selection by itself.
  // The result has to be the same, so the neighbour must not be worked out from a selection that
  // the reset has changed.
  for (bool collapseSelects : {false, true}) {
    SCOPED_TRACE(collapseSelects ? "the selection moves while the tree is reset" : "the selection stays");
    if (collapseSelects)
      g_treeProc = reinterpret_cast<WNDPROC>(
          ::SetWindowLongPtrW(tree(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&SelectWhatCollapses)));
    for (const Case& c : cases) {
      ::RegDeleteTreeW(HKEY_CURRENT_USER, win::WideFromUtf8(key_.Sub("Test")).c_str());
      for (const std::string& child : c.children) key_.Create("Test\\" + child);
      // The keys were made behind the window's back, and the tree still holds the nodes of the
      // case before; refresh makes it read them again.
      form_.mnuRefreshClick();
      ASSERT_TRUE(form_.GotoRegPath(key_.Path("Test\\" + c.victim)));
      ui_.boxes.clear();
      form_.mnuDeleteKeyClick();
      ASSERT_EQ(ui_.boxes.size(), 1u);
      EXPECT_EQ(ui_.boxes[0].text,
                L"Schlüssel löschen bestätigen:\r\n\n" + win::WideFromUtf8(key_.Path("Test\\" + c.victim)));
      EXPECT_TRUE(ui_.boxes[0].type & MB_ICONWARNING);
      EXPECT_FALSE(key_.Exists("Test\\" + c.victim));
      EXPECT_EQ(Selected(), Node(key_.Path(c.selected))) << c.victim;
      EXPECT_EQ(PathField(), win::WideFromUtf8(key_.Path(c.selected)));
      // The current key must agree with the selection and the path field, since refresh and
      // deletion go by it.
      EXPECT_EQ(form_.PathManager().RegPath, key_.Path(c.selected));
    }
  }
  ::SetWindowLongPtrW(tree(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_treeProc));
}

TEST_F(BrowserTest, DeleteKeyRefusesKeysWithSubKeysAndCancelKeepsTheKey) {
  key_.Create("full\\child");
  ASSERT_TRUE(form_.GotoRegPath(key_.Path("full")));
  form_.mnuDeleteKeyClick();
  ASSERT_EQ(ui_.boxes.size(), 1u);
  EXPECT_EQ(ui_.boxes[0].text, L"Kann nicht-leeren Zweig nicht löschen: \r\n\n" + win::WideFromUtf8(key_.Path("full")));
  EXPECT_TRUE(ui_.boxes[0].type & MB_ICONERROR);
  EXPECT_TRUE(key_.Exists("full\\child"));
  EXPECT_EQ(Selected(), Node(key_.Path("full")));

  ui_.boxes.clear();
  ASSERT_TRUE(form_.GotoRegPath(key_.Path("full\\child")));
  // The answer for the one question that comes: the child has no sub keys, so it is not refused.
  ui_.Answer(IDCANCEL);
  form_.mnuDeleteKeyClick();
  ASSERT_EQ(ui_.boxes.size(), 1u);
  EXPECT_TRUE(key_.Exists("full\\child"));
  EXPECT_EQ(Selected(), Node(key_.Path("full\\child")));

  // A root key has sub keys: refused as well.
  ASSERT_TRUE(form_.GotoRegPath("HKCU"));
  ui_.boxes.clear();
  form_.mnuDeleteKeyClick();
  ASSERT_EQ(ui_.boxes.size(), 1u);
  EXPECT_EQ(ui_.boxes[0].text, L"Kann nicht-leeren Zweig nicht löschen: \r\n\nHKCU");
  EXPECT_EQ(Selected(), Node("HKCU"));

  // With the top node selected, or none, there is no key to delete: the
  // item is not offered, and the command does nothing.
  for (HTREEITEM none : {form_.TopNode(), static_cast<HTREEITEM>(nullptr)}) {
    TreeView_SelectItem(tree(), none);
    ui_.boxes.clear();
    form_.tvPopupMenuPopup();
    EXPECT_FALSE(MenuEnabled(form_.tvPopupMenu(), IDM_POPDELETEKEY));
    Command(IDM_POPDELETEKEY);
    EXPECT_TRUE(ui_.boxes.empty());
    EXPECT_TRUE(key_.Exists("full\\child"));
  }
  ASSERT_TRUE(form_.GotoRegPath(key_.Path("full")));
  form_.tvPopupMenuPopup();
  EXPECT_TRUE(MenuEnabled(form_.tvPopupMenu(), IDM_POPDELETEKEY));
}

TEST_F(BrowserTest, F5ThreeLevelsDownCollapsesTheRestAndRereadsTheKey) {
  key_.Create("one\\two\\three");
  ASSERT_TRUE(form_.GotoRegPath(key_.Path("one\\two\\three")));
  TreeView_Expand(tree(), Node("HKLM"), TVE_EXPAND);
  ASSERT_NE(TreeView_GetChild(tree(), Node("HKLM")), nullptr);
  // Both changes are made after the tree and the list were read, so they can show up only if
  // refresh reads the registry again: "later" in the list, "sibling" in the tree.
  key_.SetString("one\\two\\three", "later", "new");
  key_.Create("sibling");

  ASSERT_TRUE(PressKey(VK_F5, false));
  HTREEITEM three = Node(key_.Path("one\\two\\three"));
  ASSERT_NE(three, nullptr);
  EXPECT_EQ(Selected(), three);
  EXPECT_NE(RowOf(L"later"), -1) << "values read again";
  // HKLM was open and is now without nodes. It would be read again on its next opening, while the
  // way to the selected key is opened anew.
  EXPECT_EQ(TreeView_GetChild(tree(), Node("HKLM")), nullptr) << "other roots collapsed and reset";
  EXPECT_FALSE(Item(Node("HKLM")).state & TVIS_EXPANDED);
  EXPECT_NE(Node(key_.Path("sibling")), nullptr) << "the way down is read anew";

  // With the top node selected, F5 goes back to the key that was current.
  TreeView_SelectItem(tree(), form_.TopNode());
  Command(IDC_BTNREFRESH);
  EXPECT_EQ(Selected(), Node(key_.Path("one\\two\\three")));
  EXPECT_TRUE(ui_.boxes.empty());
}

// A root key is opened and closed by hand, as a user does: a click on its
// button.
void ClickButton(HWND tree, HTREEITEM node) {
  RECT row{}, label{};
  TreeView_GetItemRect(tree, node, &row, FALSE);
  TreeView_GetItemRect(tree, node, &label, TRUE);
  // Width and place of the button depend on the theme and the font, so the point is searched for:
  // from the label's left edge pixel by pixel towards the start of the row, until the tree view
  // itself says that it is on the button.
  for (LONG x = label.left - 1; x >= row.left; --x) {
    TVHITTESTINFO hit{};
    hit.pt = {x, (label.top + label.bottom) / 2};
    if (TreeView_HitTest(tree, &hit) == node && (hit.flags & TVHT_ONITEMBUTTON)) {
      ::SendMessageW(tree, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(hit.pt.x, hit.pt.y));
      ::SendMessageW(tree, WM_LBUTTONUP, 0, MAKELPARAM(hit.pt.x, hit.pt.y));
      return;
    }
  }
  // Reached when the node has no button, as one without sub keys, or is not in view.
  ADD_FAILURE() << "no button";
}

// Windows' tree view resets only a node that is open: TVE_COLLAPSERESET on
// a closed node leaves it as it is, marked as expanded once, which keeps
// TVM_EXPAND from telling the window. Wine's resets a closed node too; this
// tree view, under the window's own procedure, does as Windows' does.
WNDPROC g_resetProc = nullptr;
LRESULT CALLBACK ResetOnlyOpenNodes(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  // A reset of a closed node is answered here with FALSE and not passed on. A refresh that relies
  // on the reset alone would leave such a node without children and never be asked to read them.
  if (msg == TVM_EXPAND && (wp & TVE_COLLAPSERESET) && lp &&
      !(TreeView_GetItemState(h, reinterpret_cast<HTREEITEM>(lp), TVIS_EXPANDED) & TVIS_EXPANDED))
    return FALSE;
  return ::CallWindowProcW(g_resetProc, h, msg, wp, lp);
}

// Refresh resets every root key; one then opened again lists its keys
// again, whether it was opened (and closed) before the refresh, left open,
// or never opened, and whichever way it is opened: a click on its button,
// the arrow key, or TVM_EXPAND as another program (a screen reader) sends
// it.
TEST_F(BrowserTest, AfterF5ARootKeyOpenedAgainListsItsKeys) {
  key_.Create("inner");
  struct Way {
    const char* what;
    std::function<void(HTREEITEM)> open;
  };
  const Way ways[] = {
      {"its button", [&](HTREEITEM node) { ClickButton(tree(), node); }},
      {"the arrow key",
       [&](HTREEITEM node) {
         TreeView_SelectItem(tree(), node);
         Press(tree(), VK_RIGHT);
       }},
      {"TVM_EXPAND", [&](HTREEITEM node) { TreeView_Expand(tree(), node, TVE_EXPAND); }},
  };
  for (bool resetOnlyOpen : {false, true}) {
    SCOPED_TRACE(resetOnlyOpen ? "a tree view that resets open nodes only" : "the tree view as it is");
    if (resetOnlyOpen)
      g_resetProc = reinterpret_cast<WNDPROC>(
          ::SetWindowLongPtrW(tree(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ResetOnlyOpenNodes)));
    for (const Way& way : ways) {
      SCOPED_TRACE(way.what);
      ASSERT_TRUE(form_.GotoRegPath(key_.Path()));
      // Three histories are set up for the refresh: HKLM is opened and closed again, HKU stays
      // open, and HKCC is not opened by this loop.
      for (const char* root : {"HKLM", "HKU"}) {
        way.open(Node(root));
        ASSERT_FALSE(Children(Node(root)).empty()) << root;
      }
      TreeView_Expand(tree(), Node("HKLM"), TVE_COLLAPSE);  // closed again; HKU stays open
      // Opening by the arrow key moves the selection to the root key. Going back makes refresh
      // start from the test key in all three ways.
      ASSERT_TRUE(form_.GotoRegPath(key_.Path()));
      ASSERT_TRUE(PressKey(VK_F5, false));
      for (const char* root : {"HKLM", "HKU", "HKCC"}) {
        SCOPED_TRACE(root);
        // The nodes must be gone before the root is opened again, otherwise the old ones could
        // pass for newly read ones.
        EXPECT_TRUE(Children(Node(root)).empty()) << "reset";
        way.open(Node(root));
        EXPECT_TRUE(Item(Node(root)).state & TVIS_EXPANDED);
        std::vector<std::wstring> shown = Children(Node(root));
        std::vector<std::wstring> held;
        // The expected names are read afresh from the registry at this moment, and both lists are
        // sorted, so only the set of names is compared.
        reg::TNTRegistry registry;
        registry.SetRootKey(reg::ShortNameToRootKey(root));
        ASSERT_TRUE(registry.OpenKeyBackupMode(""));
        std::vector<std::string> names;
        registry.GetKeyNames(names);
        for (const std::string& name : names) held.push_back(win::WideFromUtf8(name));
        std::sort(shown.begin(), shown.end());
        std::sort(held.begin(), held.end());
        EXPECT_FALSE(held.empty());
        EXPECT_EQ(shown, held);
      }
      // Resets the roots that were just opened, so that the next way of opening does not start
      // with them filled.
      form_.mnuRefreshClick();
    }
  }
  ::SetWindowLongPtrW(tree(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_resetProc));
}

// The main window on the in-memory registry, whose refusals a test chooses.
class MemoryBrowserTest : public BrowserTest {
 protected:
  // The in-memory registry has to be in place before the window is made, since the window reads
  // the registry while it is created.
  void SetUp() override {
    scoped_ = std::make_unique<reg::ScopedApi>(memory_);
    BrowserTest::SetUp();
  }
  // The window goes while it still reads the registry it was made on.
  void TearDown() override { ::DestroyWindow(form_.hwnd()); }

  // The scope below was made later and so ends earlier: the former registry is back in use before
  // this one is destroyed. Both go before the window object of the base class, which is why
  // TearDown has to destroy the window itself.
  reg::MemoryRegistry memory_;
  std::unique_ptr<reg::ScopedApi> scoped_;
};

// A deletion the registry refuses after the question (the key's or the
// value's rights, or a key that cannot be opened for it) is told with the
// system's reason; the key and the row stay where they are, the tree is not
// read anew, and nothing else is deleted.
TEST_F(MemoryBrowserTest, ADeletionTheRegistryRefusesSaysWhyAndLeavesTheKeyAndTheRowWhereTheyAre) {
  using Op = reg::MemoryRegistry::Op;
  const std::string base = "HKCU\\Software\\Test";
  struct Case {
    const char* what;
    std::function<void()> refuse;
    std::string key;     // the key shown, below base
    std::wstring value;  // the row deleted; empty: the key itself
    // The Windows code expected in the box. The table writes the refusal with the registry layer's
    // own names and the result with the system's, so the way from one to the other is tested as
    // well.
    DWORD code;
    // Given last so that most cases can leave it out; only the key that cannot be read for the
    // deletion sets it to false.
    bool asked = true;  // the question comes first
  };
  const Case cases[] = {
      {"the key's deletion", [&] { memory_.FailOn(Op::DeleteKey, base + "\\B", reg::kAccessDenied); }, "B", L"",
       ERROR_ACCESS_DENIED},
      {"the value's deletion", [&] { memory_.FailOn(Op::DeleteValue, base + "\\B", reg::kAccessDenied); }, "B", L"weg",
       ERROR_ACCESS_DENIED},
      {"a key open for the value's deletion", [&] { memory_.SetAccess(base + "\\B", reg::kKeyRead); }, "B", L"weg",
       ERROR_ACCESS_DENIED},
      {"a key gone between the question and the deletion",
       [&] { memory_.FailOn(Op::DeleteKey, base + "\\B", reg::kFileNotFound); }, "B", L"", ERROR_FILE_NOT_FOUND},
      // Nothing that could be deleted: no question.
      {"a key readable in backup mode only", [&] { memory_.SetAccess(base + "\\B", 0); }, "B", L"", ERROR_ACCESS_DENIED,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Done anew for each case; it makes sure that the three neighbours are there with the value,
    // whatever the case before did.
    for (const char* k : {"A", "B", "C"}) memory_.SetString(base + "\\" + k, "weg", "x");
    c.refuse();
    form_.mnuRefreshClick();
    const std::string path = base + "\\" + c.key;
    ASSERT_TRUE(form_.GotoRegPath(path));
    // The handle is kept to be compared after the refusal. A tree read anew could show the same
    // key under a new node, and the names alone would not tell.
    HTREEITEM node = Node(path);
    ui_.boxes.clear();
    if (c.value.empty()) {
      form_.mnuDeleteKeyClick();
    } else {
      SelectRow(RowOf(c.value));
      Command(IDM_DELETEVALUE);
    }
    ASSERT_EQ(ui_.boxes.size(), c.asked ? 2u : 1u) << "the question, then why nothing was deleted";
    EXPECT_EQ(ui_.boxes.back().text,
              c.value.empty() ? KeyNotDeleted(path, c.code) : ValueNotDeleted(c.value, path, c.code));
    EXPECT_TRUE(ui_.boxes.back().type & MB_ICONERROR);
    EXPECT_EQ(Selected(), node) << "the same node, not read anew";
    EXPECT_EQ(PathField(), win::WideFromUtf8(path));
    EXPECT_EQ(form_.PathManager().RegPath, path);
    EXPECT_NE(RowOf(L"weg"), -1);
    EXPECT_EQ(memory_.SubKeyNames(base), (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_TRUE(memory_.ReadValue(path, "weg"));
    // Faults and rights stay in the registry until they are taken back, and the next case is to
    // fail for its own reason alone.
    memory_.ClearFaults();
    memory_.SetAccess(base + "\\B", reg::kKeyAllAccess);  // every right again, as a new key has
  }
  // Once the registry lets it, the same command deletes.
  ASSERT_TRUE(form_.GotoRegPath(base + "\\B"));
  ui_.boxes.clear();
  form_.mnuDeleteKeyClick();
  EXPECT_EQ(ui_.boxes.size(), 1u);
  EXPECT_FALSE(memory_.Exists(base + "\\B"));
  EXPECT_EQ(Selected(), Node(base + "\\A"));
}

// A refresh marks each root key by whether it has keys at all: one
// without keys shows no button, and one that got keys meanwhile shows them.
TEST_F(MemoryBrowserTest, F5MarksARootKeyByWhetherItHasKeys) {
  ASSERT_TRUE(PressKey(VK_F5, false));
  // The in-memory registry starts with nothing below HKCC, so the refresh takes the button away.
  // After the key is made, the next refresh brings it back.
  EXPECT_EQ(Item(Node("HKCC")).cChildren, 0);
  memory_.CreateKey("HKCC\\System");
  ASSERT_TRUE(PressKey(VK_F5, false));
  EXPECT_EQ(Item(Node("HKCC")).cChildren, 1);
  ClickButton(tree(), Node("HKCC"));
  EXPECT_EQ(Children(Node("HKCC")), std::vector<std::wstring>{L"System"});
}

// Many siblings, so that the tree stands scrolled down among them.
class ScrolledTreeTest : public BrowserTest {
 protected:
  // Many more rows than the tree shows at once, so that a key in the middle can be reached only by
  // scrolling.
  static constexpr int kSiblings = 500;
  void SetUp() override {
    // The window comes first; it does not read HKCU before a test goes there, so the keys made
    // afterwards are found without a refresh.
    BrowserTest::SetUp();
    HKEY parent = nullptr;
    ASSERT_EQ(::RegCreateKeyExW(HKEY_CURRENT_USER, key_.WideSub("many").c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                &parent, nullptr),
              ERROR_SUCCESS);
    for (int i = 0; i < kSiblings; ++i) {
      HKEY k = nullptr;
      ::RegCreateKeyExW(parent, Sibling(i).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr);
      const wchar_t data[] = L"x";
      ::RegSetValueExW(k, L"v", 0, REG_SZ, reinterpret_cast<const BYTE*>(data), sizeof data);
      ::RegCloseKey(k);
    }
    ::RegCloseKey(parent);
  }
  static std::wstring Sibling(int i) {
    wchar_t name[16];
    // Leading zeros make the order of the texts that of the numbers: k0099 stands before k0100.
    // The tests count on the neighbour of k0400 being k0399 above and k0401 below.
    std::swprintf(name, 16, L"k%04d", i);
    return name;
  }
  std::string SiblingPath(int i) { return key_.Path("many\\" + win::Utf8FromWide(Sibling(i))); }
  HTREEITEM FirstVisible() { return TreeView_GetFirstVisible(tree()); }
  // Goes to a key as a user does: its path typed into the path field.
  void TypePath(const std::string& path) {
    HWND field = form_.edRegPath();
    ::SetFocus(field);
    ::SendMessageW(field, EM_SETSEL, 0, -1);
    Type(field, win::WideFromUtf8(path));
    Press(field, VK_RETURN, L'\r');
  }
  // Every item the tree view holds can be reached from its top, the first
  // visible row is one of them, and the selected key is the one expected:
  // shown in the path field and the list, hit where it is drawn, and the
  // arrow keys move on from it.
  void ExpectTreeHolds(const std::string& selected, const std::string& below) {
    std::vector<HTREEITEM> items;
    for (HTREEITEM root = TreeView_GetRoot(tree()); root; root = TreeView_GetNextSibling(tree(), root))
      items.push_back(root);
    // Collects the whole tree by adding the children of each node at the end of the list being
    // walked, by index since the list may move as it grows.
    for (std::size_t i = 0; i < items.size(); ++i)
      for (HTREEITEM c = TreeView_GetChild(tree(), items[i]); c; c = TreeView_GetNextSibling(tree(), c))
        items.push_back(c);
    // The tree view's own count takes in nodes under collapsed parents too. A difference means
    // that it still counts nodes which can no longer be reached.
    EXPECT_EQ(TreeView_GetCount(tree()), items.size());
    // The first visible row is a node the tree view remembers by itself. After a reset it must be
    // one it still holds, or the next drawing would start from a node that is gone.
    EXPECT_NE(std::find(items.begin(), items.end(), FirstVisible()), items.end()) << "the first visible row is held";
    HTREEITEM node = Node(selected);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(Selected(), node);
    EXPECT_EQ(PathField(), win::WideFromUtf8(selected));
    EXPECT_EQ(form_.PathManager().RegPath, selected);
    EXPECT_FALSE(Rows().empty());
    RECT r{};
    ASSERT_TRUE(TreeView_GetItemRect(tree(), node, &r, TRUE)) << "drawn";
    TVHITTESTINFO hit{};
    // The middle of the label as drawn is looked up again, so that the drawn place and the tree
    // view's idea of its rows have to agree.
    hit.pt = {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    EXPECT_EQ(TreeView_HitTest(tree(), &hit), node) << "a click there finds it";
    ::SetFocus(tree());
    // One step down and one back up: this shows that the neighbour below is linked rightly, and
    // leaves the selection as it was for the next step.
    Press(tree(), VK_DOWN);
    EXPECT_EQ(PathField(), win::WideFromUtf8(below)) << "the arrow moves on";
    Press(tree(), VK_UP);
    EXPECT_EQ(PathField(), win::WideFromUtf8(selected));
  }
};

// Refresh, a deletion and a deletion after Cancel reset the tree while it
// stands scrolled down among the siblings of the key: the tree view lost
// its first visible row to the reset, and crashed or drew rows it no
// longer held.
TEST_F(ScrolledTreeTest, RefreshAndDeletionsResetAScrolledTreeThatStillHolds) {
  TypePath(SiblingPath(400));
  ASSERT_EQ(Selected(), Node(SiblingPath(400)));
  ASSERT_EQ(Text(TreeView_GetParent(tree(), FirstVisible())), L"many") << "scrolled down among the siblings";
  struct Step {
    const char* what;
    std::function<void()> act;
    int selected;  // the sibling selected afterwards; k0401 stands below it
    bool deleted;
  };
  // The steps follow on from each other. F5 keeps k0400, the first deletion moves up to k0399, the
  // second to k0398. As the deleted ones lie between, k0401 is the next row below all the way
  // through.
  const Step steps[] = {
      {"F5", [&] { ASSERT_TRUE(PressKey(VK_F5, false)); }, 400, false},
      {"a deletion", [&] { Press(tree(), VK_DELETE); }, 399, true},
      {"a deletion after Cancel",
       [&] {
         ui_.Answer(IDCANCEL);
         // The first press takes the scripted Cancel and must leave the tree usable; the second
         // one deletes.
         Press(tree(), VK_DELETE);
         Press(tree(), VK_DELETE);
       },
       398, true},
      {"F5 once more", [&] { Command(IDC_BTNREFRESH); }, 398, false},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    // The name is noted before the step, since afterwards the selection has moved to the
    // neighbour.
    const std::wstring before = Text(Selected());
    ::SetFocus(tree());
    ui_.boxes.clear();
    step.act();
    ASSERT_NE(form_.hwnd(), nullptr);
    ExpectTreeHolds(SiblingPath(step.selected), SiblingPath(401));
    if (step.deleted) {
      EXPECT_FALSE(key_.Exists("many\\" + win::Utf8FromWide(before)));
    }
    // Steps may show the question, but the walk back to the key after the reset must not end in
    // "not found".
    for (const win::test::ShownBox& box : ui_.boxes) EXPECT_NE(box.text, kNotFound);
  }
  // Two keys were deleted in the steps, so 498 nodes are left.
  EXPECT_EQ(Children(Node(key_.Path("many"))).size(), static_cast<std::size_t>(kSiblings - 2));
}

// The same with a root key of many sub keys expanded and scrolled down.
TEST_F(ScrolledTreeTest, RefreshResetsTheTreeScrolledDownAnExpandedRootKey) {
  HTREEITEM hkcr = Node("HKCR");
  TreeView_Expand(tree(), hkcr, TVE_EXPAND);
  std::vector<HTREEITEM> classes;
  for (HTREEITEM c = TreeView_GetChild(tree(), hkcr); c; c = TreeView_GetNextSibling(tree(), c)) classes.push_back(c);
  // The test picks the entries 80 and 81 and scrolls on from there, so it needs a well-filled
  // HKCR.
  ASSERT_GT(classes.size(), 100u);
  const std::string picked = "HKCR\\" + win::Utf8FromWide(Text(classes[80]));
  const std::string next = "HKCR\\" + win::Utf8FromWide(Text(classes[81]));
  TreeView_SelectItem(tree(), classes[80]);
  // Scrolling moves the view and not the selection, so refresh meets a first visible row that is
  // another one than the selected key.
  for (int i = 0; i < 3; ++i) ::SendMessageW(tree(), WM_VSCROLL, SB_PAGEDOWN, 0);
  ASSERT_EQ(TreeView_GetParent(tree(), FirstVisible()), hkcr) << "scrolled down among its sub keys";
  form_.mnuRefreshClick();
  ExpectTreeHolds(picked, next);
  // And scrolled below the test key's siblings, refreshed on a sibling.
  TypePath(SiblingPath(10));
  for (int i = 0; i < 5; ++i) ::SendMessageW(tree(), WM_VSCROLL, SB_PAGEDOWN, 0);
  ASSERT_EQ(Text(TreeView_GetParent(tree(), FirstVisible())), L"many");
  form_.mnuRefreshClick();
  ExpectTreeHolds(SiblingPath(10), SiblingPath(11));
  EXPECT_TRUE(ui_.boxes.empty());
}

// After Cancel in the delete question, or the refusal of a key with sub
// keys, the tree stands where it stood, so that the next right-click at the
// same place finds the same key.
TEST_F(ScrolledTreeTest, NothingMovesAfterCancelOrARefusal) {
  // This one sibling gets a sub key, so that deleting it is refused.
  key_.Create("many\\" + win::Utf8FromWide(Sibling(3)) + "\\inner");
  struct Case {
    const char* what;
    int sibling;
    bool scrolledDown;
    int boxes;
  };
  const Case cases[] = {
      {"Cancel, the tree at its top", 1, false, 1},
      {"Cancel, scrolled down among the siblings", 300, true, 1},
      {"a key with sub keys refused", 3, false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(form_.GotoRegPath(SiblingPath(c.sibling)));
    // Going to the key may have scrolled the tree; the cases at the top scroll back after it, so
    // that the selected key and the view are both where the case wants them.
    if (!c.scrolledDown) ::SendMessageW(tree(), WM_VSCROLL, SB_TOP, 0);
    // Three things are noted before the key press: the first visible row, the scroll position, and
    // the middle of the selected label. They are compared after it, the last by asking which node
    // lies there now.
    const HTREEITEM first = FirstVisible();
    const int position = ::GetScrollPos(tree(), SB_VERT);
    RECT r{};
    ASSERT_TRUE(TreeView_GetItemRect(tree(), Selected(), &r, TRUE));
    const POINT at{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    ui_.boxes.clear();
    // For the refused key the single box is the refusal, which this answer does not change.
    ui_.Answer(IDCANCEL);
    Press(tree(), VK_DELETE);
    ASSERT_EQ(static_cast<int>(ui_.boxes.size()), c.boxes);
    EXPECT_EQ(FirstVisible(), first);
    EXPECT_EQ(::GetScrollPos(tree(), SB_VERT), position);
    TVHITTESTINFO hit{};
    hit.pt = at;
    EXPECT_EQ(TreeView_HitTest(tree(), &hit), Node(SiblingPath(c.sibling))) << "the same key under the pointer";
    EXPECT_TRUE(key_.Exists("many\\" + win::Utf8FromWide(Sibling(c.sibling))));
  }
}

TEST_F(BrowserTest, TheTreeScrollsOnlyAsFarAsTheSelectedLabelNeedsFromTheLeftEdge) {
  const std::string deepRel = "a-long-name-of-a-key\\another-long-name-of-a-key\\leaf";
  key_.Create(deepRel);
  key_.Create("a-long-name-of-a-key\\x");
  key_.Create("a-long-name-of-a-key\\y");
  const std::string deep = key_.Path(deepRel);
  // Measured before anything has scrolled: the place where "Registry" stands then is the zero for
  // the distances below.
  RECT top0{};
  ASSERT_TRUE(TreeView_GetItemRect(tree(), form_.TopNode(), &top0, TRUE));
  // How far the tree stands scrolled, by where "Registry" stands; and
  // whether that is just far enough for the selected node's label.
  auto check = [&](const std::string& what) -> LONG {
    SCOPED_TRACE(what);
    RECT top{}, label{}, client{};
    if (!TreeView_GetItemRect(tree(), form_.TopNode(), &top, TRUE) ||
        !TreeView_GetItemRect(tree(), Selected(), &label, TRUE)) {
      ADD_FAILURE() << "no label";
      return -1;
    }
    ::GetClientRect(tree(), &client);
    // If "Registry" stood at 20 and now stands at -30, the tree is scrolled by 50 pixels to the
    // right.
    const LONG scrolled = top0.left - top.left;
    EXPECT_GE(scrolled, 0);
    EXPECT_GE(label.left, 0) << "the label's start is shown";
    // A label wider than the tree cannot be shown whole; then its start counts instead of its end.
    const bool fits = label.right - label.left <= client.right;
    if (fits) {
      EXPECT_LE(label.right, client.right) << "the label is shown whole";
    }
    if (scrolled > 0) {
      // Just far enough means that the end of the label touches the right edge of the tree or, for
      // a label that is too wide, that its start touches the left edge. A tree that is not
      // scrolled needs no such check.
      EXPECT_EQ(fits ? label.right : label.left, fits ? client.right : 0) << "scrolled too far";
    }
    return scrolled;
  };
  struct Step {
    std::string what;
    std::function<void()> act;
  };
  const Step steps[] = {
      {"going to a deep key", [&] { form_.GotoRegPath(deep); }},
      {"going to a root key", [&] { form_.GotoRegPath("HKCU"); }},
      {"going to a key below a root", [&] { form_.GotoRegPath("HKCU\\Software"); }},
      {"a bookmark of a deep key", [&] { form_.OpenBookmark(deep); }},
      {"a bookmark of a root key", [&] { form_.OpenBookmark("HKCU"); }},
      {"refresh on a deep key", [&] { form_.GotoRegPath(deep), form_.mnuRefreshClick(); }},
      {"refresh on a root key", [&] { form_.GotoRegPath("HKCU"), form_.mnuRefreshClick(); }},
      {"a delete cancelled", [&] { form_.GotoRegPath(deep), ui_.Answer(IDCANCEL), form_.mnuDeleteKeyClick(); }},
      {"a delete, its neighbour shown",
       [&] {
         // Each step runs twice, and this one deletes its key each time, so the key is made again
         // first and the tree refreshed to show it.
         key_.Create("a-long-name-of-a-key\\y");
         form_.mnuRefreshClick();
         form_.GotoRegPath(key_.Path("a-long-name-of-a-key\\y"));
         form_.mnuDeleteKeyClick();
       }},
      {"Im Browser zeigen", [&] { form_.ShowInBrowser(deep, ""); }},
  };
  for (const Step& step : steps) {
    step.act();
    const LONG first = check(step.what);
    // Done again, it stands where it stood: no creeping to the right.
    step.act();
    // The same action from the position it led to must not move the tree further.
    EXPECT_EQ(check(step.what + ", again"), first) << step.what;
  }
}

TEST_F(BrowserTest, GotoRegPathWalksTheTreeAndWarnsWhereItEnds) {
  struct Case {
    std::string path;
    bool result;
    std::string selected;  // empty: nothing selected
    bool warned;
  };
  key_.Create("k");
  // Letter case does not matter. A backslash at the end leaves an empty last part, so the key is
  // shown but the path counts as not found. The long root name is not known to this walk and
  // selects nothing, while the path field accepts it.
  const Case cases[] = {
      {"hkcu\\software", true, "HKCU\\Software", false},  {key_.Path("k") + "\\", false, key_.Path("k"), true},
      {key_.Path("NoSuchKey"), false, key_.Path(), true}, {"", false, "", true},
      {"HKEY_CURRENT_USER\\Software", false, "", true},
  };
  for (const Case& c : cases) {
    // Starting without a selection shows what the walk itself selected, also where it ends at
    // once.
    TreeView_SelectItem(tree(), nullptr);
    ui_.boxes.clear();
    EXPECT_EQ(form_.GotoRegPath(c.path), c.result) << c.path;
    EXPECT_EQ(Selected(), c.selected.empty() ? nullptr : Node(c.selected)) << c.path;
    if (!c.selected.empty()) {
      EXPECT_EQ(PathField(), win::WideFromUtf8(c.selected)) << c.path;
    }
    ASSERT_EQ(ui_.boxes.size(), c.warned ? 1u : 0u) << c.path;
    if (c.warned) {
      EXPECT_EQ(ui_.boxes[0].text, kNotFound);
    }
  }
  // The walk expanded the way down to the missing key's parent.
  EXPECT_TRUE(Item(Node(key_.Path())).state & TVIS_EXPANDED);
}

TEST_F(BrowserTest, ThePathFieldGoesToATypedOrPastedPathOnEnter) {
  key_.Create("Ziel\\Tiefer");
  const std::string sub = key_.Sub("Ziel");
  std::string lower = sub;
  // The cast is needed because tolower takes only values of an unsigned char, and a byte of a
  // UTF-8 name may be negative as a char. Bytes outside A to Z are left as they are in the C
  // locale.
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  struct Case {
    std::string typed;
    bool paste;
    std::string selected;
    bool warned;
  };
  // Unlike the walk by itself, the field takes long root names and a backslash at the end. A path
  // with two missing parts stops at the last key that exists, and an unknown root leaves HKCU
  // selected, where each case starts.
  const Case cases[] = {
      {"HKCU\\" + sub, false, key_.Path("Ziel"), false},
      {"HKEY_CURRENT_USER\\" + sub + "\\", false, key_.Path("Ziel"), false},
      {"hkey_current_user\\" + lower, true, key_.Path("Ziel"), false},
      {"hkcu\\" + lower + "\\tiefer\\", true, key_.Path("Ziel\\Tiefer"), false},
      {"HKEY_CURRENT_USER\\" + sub + "\\Fehlt\\Auch", false, key_.Path("Ziel"), true},
      {"HKEY_NIRGENDS\\Software", false, "", true},
  };
  HWND field = form_.edRegPath();
  EXPECT_FALSE(::GetWindowLongW(field, GWL_STYLE) & ES_READONLY);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    ASSERT_TRUE(form_.GotoRegPath("HKCU"));
    ui_.boxes.clear();
    ASSERT_NO_FATAL_FAILURE(PutInPathField(c.typed, c.paste));
    ASSERT_EQ(PathField(), win::WideFromUtf8(c.typed));
    Press(field, VK_RETURN, L'\r');
    EXPECT_EQ(Selected(), Node(c.selected.empty() ? "HKCU" : c.selected));
    EXPECT_EQ(PathField(), win::WideFromUtf8(c.selected.empty() ? "HKCU" : c.selected)) << "written as the nodes are";
    EXPECT_EQ(::GetFocus(), c.warned ? field : tree()) << "the key shown, or the path to mend";
    ASSERT_EQ(ui_.boxes.size(), c.warned ? 1u : 0u);
    if (c.warned) {
      EXPECT_EQ(ui_.boxes[0].text, kNotFound);
    }
  }
}

// The registry holds a name in every letter case of its script as one key:
// the path field reaches it so, and a bookmark stored in other letter case
// beside the key's own spelling is one entry that reaches it too. Names it
// holds apart (Ł and L, é and e with a combining accent) stay apart.
TEST_F(BrowserTest, ThePathFieldAndTheBookmarksReachAKeyInAnyLetterCaseOfItsScript) {
  // The last bytes of the fifth name are U+0301 in UTF-8, a combining accent after a plain e. It
  // looks like the é before it but is a key of its own.
  for (const char* k : {"Привет\\Мир", "Łukasz", "Lukasz", "é", "e\xCC\x81", "σοφία", "ⴀ"}) key_.Create(k);
  const TypedCase cases[] = {
      {key_.Path("привет"), false, "Привет", false},
      {key_.Path("ПРИВЕТ\\мИР"), true, "Привет\\Мир", false},
      {key_.Path("łukasz"), false, "Łukasz", false},
      {key_.Path("LUKASZ"), false, "Lukasz", false},
      {key_.Path("É"), false, "é", false},
      {key_.Path("E\xCC\x81"), true, "e\xCC\x81", false},
      {key_.Path("ΣΟΦΊΑ"), false, "σοφία", false},
      {key_.Path("Ⴀ"), true, "ⴀ", false},  // Georgian, the older capitals
      {key_.Path("ПРИВЕТ\\Fehlt"), false, "Привет", true},
  };
  for (const TypedCase& c : cases) ExpectEnteredPath(c);

  // Bookmarks stored by a version that told only a..z from A..Z apart.
  {
    settings::SettingsKey stored(settings::SettingsKeyPath(settings::kSettingsSubKey));
    // Stored directly in the settings, since the program itself would join two spellings of one
    // key into one entry. The first two differ in letter case alone and must come back as one, the
    // first.
    ASSERT_TRUE(stored.WriteString("Key0", key_.Path("привет")));
    ASSERT_TRUE(stored.WriteString("Key1", key_.Path("Привет")));
    ASSERT_TRUE(stored.WriteString("Key2", key_.Path("ŁUKASZ")));
    ASSERT_TRUE(stored.WriteString("Key3", key_.Path("Lukasz")));
  }
  TfrmRegBrowser again;
  ASSERT_NE(again.Create(), nullptr);
  again.Show(SW_HIDE);
  const std::vector<std::string> marked = {key_.Path("привет"), key_.Path("ŁUKASZ"), key_.Path("Lukasz")};
  EXPECT_EQ(again.RecentKeys()->List(), marked);
  EXPECT_EQ(::GetMenuItemCount(again.RecentKeys()->BookmarksPopup()), 3);
  ui_.boxes.clear();
  // The last of three entries is picked each time and moves to the top, so the picks run Lukasz,
  // ŁUKASZ, привет. The window shows the key's own spelling, the list keeps the spelling that was
  // stored.
  const std::string reached[] = {"Lukasz", "Łukasz", "Привет"};
  for (const std::string& key : reached) {
    // The oldest entry, picked: its key shown, the entry moved to the top.
    ::SendMessageW(again.hwnd(), WM_COMMAND, MAKEWPARAM(settings::TajRecentKeys::kFirstCommand + 2, 0), 0);
    EXPECT_EQ(again.PathManager().RegPath, key_.Path(key));
    EXPECT_EQ(win::WindowText(again.edRegPath()), win::WideFromUtf8(key_.Path(key)));
  }
  EXPECT_TRUE(ui_.boxes.empty());
  // After three picks from the end each entry has been on top once, and the list has its first
  // order back.
  EXPECT_EQ(again.RecentKeys()->List(), marked) << "each moved to the top once, none dropped";
}

// A key's name may end in blanks: the path field tries the path with the
// blanks around it first, and without them only when no key is named so.
TEST_F(BrowserTest, ThePathFieldTriesAPathWithTheBlanksAroundItFirst) {
  for (const char* k : {"Scripts\\trail  ", "Scripts\\trail", "Scripts\\solo", "Scripts\\only  "}) key_.Create(k);
  // Where both "trail" and "trail  " exist the blanks decide between them. "solo  " falls back to
  // "solo", as no key has that name. "only" without blanks is not found, since blanks are taken
  // away but not added. Blanks before the root make the first try fail, and the second goes
  // without those at the end too.
  const TypedCase cases[] = {
      {key_.Path("Scripts\\trail  "), false, "Scripts\\trail  ", false},
      {key_.Path("Scripts\\trail"), false, "Scripts\\trail", false},
      {key_.Path("Scripts\\trail  \\"), true, "Scripts\\trail  ", false},
      {key_.Path("Scripts\\only  "), false, "Scripts\\only  ", false},
      {key_.Path("Scripts\\solo  "), false, "Scripts\\solo", false},
      {key_.Path("Scripts\\solo") + "\r\n", true, "Scripts\\solo", false},
      {"  " + key_.Path("Scripts\\trail  "), true, "Scripts\\trail", false},
      {key_.Path("Scripts\\only"), false, "Scripts", true},
  };
  for (const TypedCase& c : cases) ExpectEnteredPath(c);
}

TEST_F(BrowserTest, ThePathFieldPutsTheCurrentPathBackOnEscAndWhenLeftAndKeepsItsColours) {
  key_.Create("Hier");
  key_.Create("Dort");
  ASSERT_TRUE(form_.GotoRegPath(key_.Path("Hier")));
  HWND field = form_.edRegPath();
  ::SendMessageW(field, EM_SETSEL, 0, -1);
  Type(field, win::WideFromUtf8(key_.Path("Dort")));
  // Esc also arrives as a character, 0x1b, after its key-down; neither must leave a trace in the
  // field.
  Press(field, VK_ESCAPE, L'\x1b');
  EXPECT_EQ(PathField(), win::WideFromUtf8(key_.Path("Hier")));
  EXPECT_EQ(Selected(), Node(key_.Path("Hier")));

  // Typed but not confirmed: leaving the field puts the path back, and the
  // delete command asks about the current key, not the typed one.
  ::SetFocus(field);
  ::SendMessageW(field, EM_SETSEL, 0, -1);
  Type(field, win::WideFromUtf8(key_.Path("Dort")));
  ::SetFocus(tree());
  EXPECT_EQ(PathField(), win::WideFromUtf8(key_.Path("Hier")));
  ::SendMessageW(field, EM_SETSEL, 0, -1);
  Type(field, win::WideFromUtf8(key_.Path("Dort")));
  ui_.Answer(IDCANCEL);
  // The field still holds the typed path when the command comes. The question has to name Hier,
  // the current key: deleting by the text in the field would hit another key than the one shown.
  form_.mnuDeleteKeyClick();
  ASSERT_EQ(ui_.boxes.size(), 1u);
  EXPECT_EQ(ui_.boxes[0].text, L"Schlüssel löschen bestätigen:\r\n\n" + win::WideFromUtf8(key_.Path("Hier")));
  EXPECT_TRUE(key_.Exists("Dort"));

  // Maroon on the button face, editable as it is.
  win::MemoryDc dc(::CreateCompatibleDC(nullptr));
  // The edit control's colours come from the answer to this message: the brush for the background
  // is returned, and text and background colour are set in the device context, from which the test
  // reads them back. Any device context will do for that.
  const auto brush = reinterpret_cast<HBRUSH>(::SendMessageW(
      form_.hwnd(), WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(dc.Get()), reinterpret_cast<LPARAM>(field)));
  EXPECT_EQ(brush, ::GetSysColorBrush(COLOR_BTNFACE));
  EXPECT_EQ(::GetTextColor(dc.Get()), RGB(128, 0, 0));
  EXPECT_EQ(::GetBkColor(dc.Get()), ::GetSysColor(COLOR_BTNFACE));
}

TEST_F(BrowserTest, BookmarkButtonAndMenuItemSwitchTogether) {
  key_.Create("mark");
  ASSERT_TRUE(form_.GotoRegPath(key_.Path("mark")));
  EXPECT_TRUE(BookmarkButtonEnabled());
  EXPECT_TRUE(MenuEnabled(form_.tvPopupMenu(), IDM_POPBOOKMARK));
  // Button and menu item share one state and work as a switch: the button adds the bookmark here,
  // the menu item removes it further down, and each time both must have changed their hint, text
  // and picture.
  Command(IDC_BTNBOOKMARK);
  EXPECT_TRUE(form_.RecentKeys()->HasBookmark(key_.Path("mark")));
  EXPECT_EQ(form_.bookmarkTag(), kTagRemove);
  EXPECT_EQ(Hint(IDC_BTNBOOKMARK), L"Lesezeichen entfernen");
  EXPECT_EQ(MenuText(form_.tvPopupMenu(), IDM_POPBOOKMARK), L"&Lesezeichen entfernen");
  // The popup appears with the first bookmark. It takes position 3, where "&Über" stands without
  // it.
  EXPECT_EQ(MenuText(form_.menuBar(), 3, MF_BYPOSITION), L"&Lesezeichen");

  EXPECT_EQ(DrawnMenuPicture(IDM_POPBOOKMARK), Picture(kPicBookmarkRemove));

  Command(IDM_POPBOOKMARK);
  EXPECT_FALSE(form_.RecentKeys()->HasBookmark(key_.Path("mark")));
  EXPECT_EQ(Hint(IDC_BTNBOOKMARK), L"Lesezeichen hinzufügen");
  EXPECT_EQ(MenuText(form_.tvPopupMenu(), IDM_POPBOOKMARK), L"&Lesezeichen hinzufügen");
  EXPECT_EQ(DrawnMenuPicture(IDM_POPBOOKMARK), Picture(kPicBookmarkAdd));

  // A root key can be gone to but not marked.
  ASSERT_TRUE(form_.GotoRegPath("HKCU"));
  EXPECT_FALSE(BookmarkButtonEnabled());
  EXPECT_FALSE(MenuEnabled(form_.tvPopupMenu(), IDM_POPBOOKMARK));
}

TEST_F(BrowserTest, ABookmarkThatNoLongerExistsWarnsAndDisappears) {
  key_.Create("gone");
  key_.Create("stays");
  form_.RecentKeys()->UpdateBookmark(key_.Path("gone"), false);
  form_.RecentKeys()->UpdateBookmark(key_.Path("stays"), false);
  ::RegDeleteKeyW(HKEY_CURRENT_USER, win::WideFromUtf8(key_.Sub("gone")).c_str());

  // Entry 1 is the older one: "gone". The menu entry's command navigates.
  ASSERT_EQ(form_.RecentKeys()->List().size(), 2u);
  ASSERT_EQ(form_.RecentKeys()->List()[1], key_.Path("gone"));
  Command(settings::TajRecentKeys::kFirstCommand + 1);
  ASSERT_EQ(ui_.boxes.size(), 1u);
  EXPECT_EQ(ui_.boxes[0].text, kNotFound);
  // The dead entry is dropped from the list while the other one stays; a warning that comes back
  // with each pick would be of no use.
  EXPECT_EQ(form_.RecentKeys()->List(), (std::vector<std::string>{key_.Path("stays")}));
  EXPECT_EQ(Selected(), Node(key_.Path())) << "the deepest part found";

  // One that exists is shown and moves to the top.
  form_.RecentKeys()->UpdateBookmark(key_.Path(), false);
  Command(settings::TajRecentKeys::kFirstCommand + 1);
  EXPECT_EQ(Selected(), Node(key_.Path("stays")));
  EXPECT_EQ(form_.RecentKeys()->List().front(), key_.Path("stays"));
}

TEST_F(BrowserTest, MenuItemsShowTheirPicturesWhileTheSystemDrawsAndAlterMenuDrawsThemOtherwise) {
  struct Case {
    HMENU menu;
    UINT item;
    bool byPosition;
    UINT id;
    int picture;
  };
  const Case cases[] = {
      {form_.menuBar(), 0, true, IDM_REGISTRY, kPicRegistry},
      {form_.menuBar(), IDM_EXIT, false, IDM_EXIT, kPicExit},
      {form_.menuBar(), IDM_SEARCH, false, IDM_SEARCH, kPicSearch},
      {form_.menuBar(), IDM_REFRESH, false, IDM_REFRESH, kPicRefresh},
      {form_.tvPopupMenu(), IDM_POPBOOKMARK, false, IDM_POPBOOKMARK, kPicBookmarkAdd},
      {form_.tvPopupMenu(), IDM_POPDELETEKEY, false, IDM_POPDELETEKEY, kPicDeleteKey},
      {form_.lvPopupMenu(), IDM_DELETEVALUE, false, IDM_DELETEVALUE, kPicDeleteValue},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ItemBitmap(c.menu, c.item, c.byPosition), HBMMENU_CALLBACK) << c.id;
    EXPECT_EQ(DrawnMenuPicture(c.id), Picture(c.picture)) << c.id;
  }
  EXPECT_NE(Picture(kPicBookmarkAdd), Picture(kPicBookmarkRemove));
  const std::vector<std::uint32_t> disabled = DrawnMenuPicture(IDM_POPBOOKMARK, ODS_DISABLED);
  EXPECT_NE(disabled, Picture(kPicBookmarkAdd)) << "a disabled item's picture is greyed";
  // Greyed must not mean missing: the result also differs from an empty canvas.
  EXPECT_NE(disabled, PictureCanvas().Pixels());
  // The window does not answer for items without a picture, so the result has no pixels at all.
  for (UINT id : {IDM_EDIT, IDM_OPTIONS, IDM_ABOUT}) EXPECT_TRUE(DrawnMenuPicture(id).empty()) << id;

  // The hidden "&Menu" item switches AlterMenu on: it draws the pictures and
  // the items carry no bitmap of their own, also after the bookmark item
  // changed its state.
  EXPECT_FALSE(form_.AlterMenu()->Active());
  form_.mnuXPMenuClick(IDM_XPMENU);
  EXPECT_TRUE(::GetMenuState(form_.mnuView(), IDM_XPMENU, MF_BYCOMMAND) & MF_CHECKED);
  EXPECT_TRUE(form_.AlterMenu()->Active());
  key_.Create("mark");
  ASSERT_TRUE(form_.GotoRegPath(key_.Path("mark")));
  // The bookmark item changes text and picture while AlterMenu is on. Setting the picture must not
  // bring the system's drawn bitmap back, or it would be drawn twice.
  Command(IDC_BTNBOOKMARK);
  ASSERT_EQ(form_.bookmarkTag(), kTagRemove);
  for (const Case& c : cases) EXPECT_EQ(ItemBitmap(c.menu, c.item, c.byPosition), nullptr) << c.id;

  form_.mnuXPMenuClick(IDM_XPMENU);
  EXPECT_FALSE(form_.AlterMenu()->Active());
  for (const Case& c : cases) EXPECT_EQ(ItemBitmap(c.menu, c.item, c.byPosition), HBMMENU_CALLBACK) << c.id;
  // The bookmark was added while AlterMenu was drawing; the system's way of drawing has to show
  // the new state after the switch back.
  EXPECT_EQ(DrawnMenuPicture(IDM_POPBOOKMARK), Picture(kPicBookmarkRemove));
}

TEST_F(BrowserTest, SearchCommandShowsTheOneSearchWindow) {
  // A plain window with the caption of the search window is enough, as the command only has to
  // bring it up. The test made it and destroys it at the end.
  HWND search = ::CreateWindowExW(0, L"STATIC", L"Suchen", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr,
                                  ::GetModuleHandleW(nullptr), nullptr);
  form_.SetSearchWindow(search);
  ASSERT_TRUE(PressKey('F', true));
  EXPECT_TRUE(::IsWindowVisible(search));
  Command(IDC_SPEEDBUTTON1);  // already open: brought to the front
  EXPECT_TRUE(::IsWindowVisible(search));
  ::DestroyWindow(search);
}

// What the screen shows of a control's client area, read back from the
// window's surface (no repaint).
std::vector<std::uint32_t> ShownPixels(HWND control) {
  // The pixels are copied from the window as it stands and no WM_PAINT is caused, so parts that
  // were not repainted come along as they are. This needs a visible window.
  RECT rc{};
  ::GetClientRect(control, &rc);
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = rc.right;
  bi.bmiHeader.biHeight = -rc.bottom;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  win::MemoryDc mem(::CreateCompatibleDC(nullptr));
  void* bits = nullptr;
  win::UniqueBitmap bmp(::CreateDIBSection(mem.Get(), &bi, DIB_RGB_COLORS, &bits, nullptr, 0));
  HGDIOBJ old = ::SelectObject(mem.Get(), bmp.Get());
  HDC screen = ::GetDC(control);
  ::BitBlt(mem.Get(), 0, 0, rc.right, rc.bottom, screen, 0, 0, SRCCOPY);
  ::ReleaseDC(control, screen);
  ::GdiFlush();
  const auto* p = static_cast<const std::uint32_t*>(bits);
  // With 32 bits a pixel there is no padding at the end of a row, so width times height numbers
  // are the whole picture.
  std::vector<std::uint32_t> pixels(p, p + static_cast<std::size_t>(rc.right) * rc.bottom);
  ::SelectObject(mem.Get(), old);
  return pixels;
}

// Drags a splitter by `by` pixels in `steps` moves of the pointer, which
// stays where it is on the screen while the bar follows it.
void DragSplitter(HWND splitter, bool vertical, int by, int steps) {
  RECT start{};
  ::GetWindowRect(splitter, &start);
  auto at = [&](int offset) {
    RECT now{};
    ::GetWindowRect(splitter, &now);
    // The message wants a point relative to the bar, and the bar moves. If it has followed by 15
    // pixels and the pointer is to be 30 from its start, the point is 2 + 30 - 15 = 17. With fixed
    // numbers the bar would run away from the pointer.
    return vertical ? MAKELPARAM(start.left + 2 + offset - now.left, 10)
                    : MAKELPARAM(10, start.top + 2 + offset - now.top);
  };
  ::SendMessageW(splitter, WM_LBUTTONDOWN, MK_LBUTTON, at(0));
  // Multiplied before dividing, so that small steps are not rounded away: 90 pixels in 6 moves
  // give 15, 30 and so on up to 90, and negative distances work the same.
  for (int k = 1; k <= steps; ++k) {
    ::SendMessageW(splitter, WM_MOUSEMOVE, MK_LBUTTON, at(by * k / steps));
    win::PumpMessages();  // the window paints between two moves, as it does under a hand
  }
  ::SendMessageW(splitter, WM_LBUTTONUP, 0, at(by));
  win::PumpMessages();
}

TEST_F(BrowserTest, AfterTheSplittersAreDraggedTheControlsShowWhatTheyPaintAnew) {
  // Thirty rows give the list enough to show, so that pixels moved or left behind by the resizing
  // can be told from the background.
  for (int i = 0; i < 30; ++i) key_.SetString("", ("v" + std::to_string(i)).c_str(), "data " + std::to_string(i));
  ASSERT_TRUE(form_.GotoRegPath(key_.Path()));
  ::ShowWindow(form_.hwnd(), SW_SHOWNOACTIVATE);
  ::UpdateWindow(form_.hwnd());
  win::PumpMessages();
  struct Case {
    const char* what;
    UINT splitter;
    bool vertical;
    int by;
  };
  // Each direction is followed by its opposite, so growing and shrinking are both seen and the
  // layout ends about where it began.
  for (const Case& c :
       {Case{"vertical, to the right", IDC_SPLITTER, true, 90}, Case{"vertical, to the left", IDC_SPLITTER, true, -90},
        Case{"horizontal, down", IDC_SPLITTER1, false, 60}, Case{"horizontal, up", IDC_SPLITTER1, false, -60}}) {
    SCOPED_TRACE(c.what);
    DragSplitter(::GetDlgItem(form_.hwnd(), c.splitter), c.vertical, c.by, 6);
    for (HWND control : {form_.lvRegistry(), form_.tvRegistry(), form_.hexView().hwnd()}) {
      // The picture after dragging is taken first, then the control is made to paint itself
      // completely, and the two must be equal. A difference is something left over from before the
      // drag.
      const std::vector<std::uint32_t> shown = ShownPixels(control);
      ::RedrawWindow(control, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
      EXPECT_TRUE(shown == ShownPixels(control)) << "stale pixels in control " << ::GetDlgCtrlID(control);
    }
  }
  ::ShowWindow(form_.hwnd(), SW_HIDE);
}

TEST_F(BrowserTest, TreeAndHexViewEndAboveTheStatusBarWhateverItsFont) {
  RECT client{};
  ::GetClientRect(form_.hwnd(), &client);
  auto inClient = [&](HWND control) {
    RECT r{};
    ::GetWindowRect(control, &r);
    ::MapWindowPoints(nullptr, form_.hwnd(), reinterpret_cast<POINT*>(&r), 2);
    return r;
  };
  // The status bar takes the height its font asks for, as with another
  // system font; the window lays itself out again on its next size.
  win::UniqueFont big = win::MakeFont(L"Tahoma", -30);
  LONG defaultHeight = 0;
  // The default font has to come first: its height is the measure for the big one, which must make
  // the bar at least 10 pixels higher.
  for (HFONT font : {static_cast<HFONT>(nullptr), big.Get()}) {
    SCOPED_TRACE(font ? "a big font" : "the default font");
    ::SendMessageW(form_.statusBar(), WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    ::SendMessageW(form_.hwnd(), WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.right, client.bottom));
    const RECT status = inClient(form_.statusBar());
    EXPECT_EQ(status.bottom, client.bottom);
    if (!font) defaultHeight = status.bottom - status.top;
    EXPECT_GE(status.bottom - status.top, font ? defaultHeight + 10 : 1);
    // The controls must reach neither into the bar nor end well above it; up to two pixels between
    // them are allowed.
    for (HWND control : {tree(), form_.hexView().hwnd(), ::GetDlgItem(form_.hwnd(), IDC_SPLITTER)}) {
      const RECT r = inClient(control);
      EXPECT_LE(r.bottom, status.top) << ::GetDlgCtrlID(control);
      EXPECT_GE(r.bottom, status.top - 2) << ::GetDlgCtrlID(control) << ": down to the bar";
    }
  }
}

TEST_F(BrowserTest, SplittersSizeTheTreeAndTheList) {
  RECT tree0{}, list0{};
  ::GetWindowRect(tree(), &tree0);
  ::GetWindowRect(form_.lvRegistry(), &list0);
  // The sizes of a first start, since the stored settings are set aside before the window is made.
  EXPECT_EQ(tree0.right - tree0.left, 180);
  EXPECT_EQ(list0.bottom - list0.top, 297);
  // Drag the vertical splitter 40 pixels to the right.
  HWND splitter = ::GetDlgItem(form_.hwnd(), IDC_SPLITTER);
  ::SendMessageW(splitter, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 10));
  ::SendMessageW(splitter, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(42, 10));
  ::SendMessageW(splitter, WM_LBUTTONUP, 0, MAKELPARAM(42, 10));
  ::GetWindowRect(tree(), &tree0);
  // Pressed at 2 and let go at 42, the pointer moved by 40 and the tree grew from 180 to 220.
  EXPECT_EQ(tree0.right - tree0.left, 220);
  EXPECT_EQ(form_.TreeWidth(), 220);
  HWND splitter1 = ::GetDlgItem(form_.hwnd(), IDC_SPLITTER1);
  ::SendMessageW(splitter1, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 2));
  ::SendMessageW(splitter1, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(10, -2000));
  ::SendMessageW(splitter1, WM_LBUTTONUP, 0, MAKELPARAM(10, -2000));
  // The pointer goes far above the window; the height stops at the minimum instead of becoming
  // negative.
  EXPECT_EQ(form_.ListHeight(), 20) << "never smaller than a minimum";
}

TEST_F(BrowserTest, ClosingStoresTheMenuMarkAndSizesWhichComeBackClamped) {
  ::SendMessageW(form_.hwnd(), WM_CLOSE, 0, 0);
  EXPECT_EQ(form_.hwnd(), nullptr);
  // Starts at 7, so that a value that was not written cannot be taken for the 0 expected.
  DWORD menu = 7, size = sizeof menu;
  ASSERT_EQ(::RegGetValueW(HKEY_CURRENT_USER, L"Software\\VOSKARA\\vskRegistryBrowser\\Settings", L"Menu",
                           RRF_RT_REG_DWORD, nullptr, &menu, &size),
            ERROR_SUCCESS);
  EXPECT_EQ(menu, 0u);

  struct Case {
    DWORD width, height;
    int shownWidth, shownHeight;
  };
  // The second case stores sizes that no window can have. The -1 says that the width is not fixed
  // in advance, because it depends on the window; the height must come up as the minimum of 20.
  for (const Case& c : {Case{250, 200, 250, 200}, Case{99999, 0xffffffff, -1, 20}}) {
    HKEY k = nullptr;
    ASSERT_EQ(::RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\VOSKARA\\vskRegistryBrowser\\frmRegBrowser", 0, nullptr,
                                0, KEY_ALL_ACCESS, nullptr, &k, nullptr),
              ERROR_SUCCESS);
    ::RegSetValueExW(k, L"tvRegistry.Width", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&c.width), 4);
    ::RegSetValueExW(k, L"lvRegistry.Height", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&c.height), 4);
    ::RegCloseKey(k);
    // A second window reads the stored sizes while it is made; the first was closed above and does
    // not write them any more.
    TfrmRegBrowser again;
    ASSERT_NE(again.Create(), nullptr);
    again.Show(SW_HIDE);
    RECT client{};
    ::GetClientRect(again.hwnd(), &client);
    if (c.shownWidth > 0) {
      EXPECT_EQ(again.TreeWidth(), c.shownWidth);
    } else {  // too wide for the window: clamped to it
      EXPECT_LT(again.TreeWidth(), client.right);
      // Clamped, but still a tree that can be seen.
      EXPECT_GT(again.TreeWidth(), 0);
    }
    EXPECT_EQ(again.ListHeight(), c.shownHeight);
  }
}

TEST_F(BrowserTest, AStoredMenuMarkOfTheWrongTypeNeitherLosesNorOverwritesTheStoredLayout) {
  struct Case {
    const char* what;
    DWORD type;
    std::vector<BYTE> data;
    std::wstring error;
  };
  // The string has four bytes like a number, but the wrong type; the other has the right type and
  // the wrong length. Each has its own message, so both checks are reached.
  const Case cases[] = {
      {"a string", REG_SZ, {'1', 0, 0, 0}, L"Invalid data type for 'Menu'"},
      {"eight bytes", REG_DWORD, {1, 0, 0, 0, 0, 0, 0, 0}, L"Failed to get data for 'Menu'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    {
      settings::FormStorage storage("frmRegBrowser");
      ASSERT_TRUE(storage.WriteInt("tvRegistry.Width", 250));
      ASSERT_TRUE(storage.WriteInt("lvRegistry.Height", 200));
      for (const char* value : {"Placement.Left", "Placement.Top", "Placement.Right", "Placement.Bottom"})
        ::RegDeleteKeyValueW(HKEY_CURRENT_USER, win::WideFromUtf8(storage.KeyPath()).c_str(),
                             win::WideFromUtf8(value).c_str());
      ASSERT_TRUE(storage.WriteInt("Placement.Left", 40));
      ASSERT_TRUE(storage.WriteInt("Placement.Top", 30));
      // Written as left plus width, so that 620 and 500 can be found again in the checks below.
      // The width is what is compared, before and after closing.
      ASSERT_TRUE(storage.WriteInt("Placement.Right", 40 + 620));
      ASSERT_TRUE(storage.WriteInt("Placement.Bottom", 30 + 500));
    }
    HKEY k = nullptr;
    ASSERT_EQ(::RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\VOSKARA\\vskRegistryBrowser\\Settings", 0, nullptr, 0,
                                KEY_ALL_ACCESS, nullptr, &k, nullptr),
              ERROR_SUCCESS);
    ::RegSetValueExW(k, L"Menu", 0, c.type, c.data.data(), static_cast<DWORD>(c.data.size()));
    ::RegCloseKey(k);

    ui_.boxes.clear();
    {
      TfrmRegBrowser again;
      ASSERT_NE(again.Create(), nullptr);
      again.Show(SW_HIDE);
      // The box shows that the wrong mark was noticed. The checks after it show that reading the
      // layout went on in spite of it.
      ASSERT_EQ(ui_.boxes.size(), 1u) << "the error is shown";
      EXPECT_EQ(ui_.boxes[0].text, c.error);
      EXPECT_EQ(again.TreeWidth(), 250);
      EXPECT_EQ(again.ListHeight(), 200);
      WINDOWPLACEMENT wp{};
      wp.length = sizeof wp;
      ::GetWindowPlacement(again.hwnd(), &wp);
      EXPECT_EQ(wp.rcNormalPosition.right - wp.rcNormalPosition.left, 620);
      ::SendMessageW(again.hwnd(), WM_CLOSE, 0, 0);
      EXPECT_EQ(again.hwnd(), nullptr);
    }
    settings::FormStorage storage("frmRegBrowser");
    // Closing has written the layout again. If the error had left the window with its first-start
    // sizes, those would now stand here instead of the user's. The last two arguments are the
    // range allowed.
    EXPECT_EQ(storage.ReadInt("tvRegistry.Width", 0, 0, 10000), 250) << "written back as it was";
    EXPECT_EQ(storage.ReadInt("lvRegistry.Height", 0, 0, 10000), 200);
    EXPECT_EQ(storage.ReadInt("Placement.Right", 0, 0, 10000) - storage.ReadInt("Placement.Left", 0, 0, 10000), 620);
  }
}

// The program's manifest, which the test programs carry too.
TEST(BrowserManifest, AsksForTheHighestAvailableExecutionLevel) {
  HRSRC found = ::FindResourceW(nullptr, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));  // RT_MANIFEST
  ASSERT_NE(found, nullptr);
  HGLOBAL loaded = ::LoadResource(nullptr, found);
  ASSERT_NE(loaded, nullptr);
  // A resource has no closing zero, so its length has to come from SizeofResource.
  const std::string manifest(static_cast<const char*>(::LockResource(loaded)), ::SizeofResource(nullptr, found));
  const std::size_t trust = manifest.find("<trustInfo xmlns=\"urn:schemas-microsoft-com:asm.v3\">");
  ASSERT_NE(trust, std::string::npos) << manifest;
  const std::size_t level = manifest.find("<requestedExecutionLevel level=\"highestAvailable\" uiAccess=\"false\"/>");
  ASSERT_NE(level, std::string::npos) << manifest;
  // The three places must follow each other, which shows that the level stands inside the
  // trustInfo element and not merely somewhere in the manifest.
  EXPECT_LT(trust, level);
  EXPECT_LT(level, manifest.find("</trustInfo>"));
}

}  // namespace
}  // namespace vsk::browser
