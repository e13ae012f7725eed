/*
 * Drives the real search form with window messages, as a user would, and checks its rows, status
 * texts and button states. Most tests use an in-memory registry behind a gate: the worker thread
 * walks the keys until it tries to open the gated one, waits there, and the test looks at the
 * half-finished search before letting it go on. Rows and the end of a search reach the form only
 * while the test pumps messages, so tests wait with a pumping loop rather than a plain sleep. The
 * order is to arm the gate, start the search, wait for the gate, check, release, pump until the
 * worker is gone, and disarm before the next run. The last test leaves the in-memory registry
 * aside and searches keys imported into the real one.
 */
#include "browser/search/untSearch.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "browser/registry/testing/ForwardingRegistry.h"
#include "browser/registry/testing/MemoryRegistry.h"
#include "browser/registry/testing/UnicodeFixture.h"
#include "browser/registry/testing/WideNames.h"
#include "browser/winbase/WinText.h"
#include "browser/winbase/testing/ScriptedUi.h"

namespace vsk::search {
namespace {

using reg::MemoryRegistry;
using F = TfrmSearch;

// The in-memory registry with a gate: opening the key named gatePath stops
// the walk there until the test lets it go, so "mid-way" is a fixed place.
class GateRegistry final : public reg::test::ForwardingRegistry {
 public:
  explicit GateRegistry(MemoryRegistry& inner) : ForwardingRegistry(inner) {}
  // Runs before the event handles are closed, so a walk still held at the gate is let go.
  ~GateRegistry() override { Release(); }

  // Both events are manual-reset and stay set after an earlier round, so both are reset here.
  // Without that, WaitReached would return at once and the walk would not stop.
  void Arm(std::string subPath) {
    gatePath_ = std::move(subPath);
    ::ResetEvent(reached_.Get());
    ::ResetEvent(release_.Get());
  }
  void Disarm() {
    gatePath_.clear();
    Release();
  }
  // Blocks the calling thread without pumping messages. The worker must therefore get to the gate
  // without needing an answer from the window's thread. False means that the walk did not arrive
  // within ms.
  bool WaitReached(DWORD ms = 10000) { return ::WaitForSingleObject(reached_.Get(), ms) == WAIT_OBJECT_0; }
  void Release() { ::SetEvent(release_.Get()); }

  // The walk opens a key for reading, and in backup mode where that is refused.
  reg::Status OpenKeyEx(reg::Key parent, const std::string& subKey, std::uint32_t access, reg::Key* result) override {
    // The wait comes before the call is forwarded, so the gated key itself is not yet open while
    // the walk stands here.
    Pass(subKey);
    return ForwardingRegistry::OpenKeyEx(parent, subKey, access, result);
  }
  reg::Status CreateKeyEx(reg::Key parent, const std::string& subKey, std::uint32_t options, std::uint32_t access,
                          reg::Key* result, std::uint32_t* disposition) override {
    Pass(subKey);
    return ForwardingRegistry::CreateKeyEx(parent, subKey, options, access, result, disposition);
  }

 private:
  void Pass(const std::string& subKey) {
    // The comparison is exact, letter case included, and takes the path as the walk passes it,
    // relative to the root: "Unter\\cHit\\dHit", not "dHit". After Release the event stays set, so
    // a second open of the same key passes at once. The time limit lets the worker go on even if a
    // test never releases it.
    if (!gatePath_.empty() && subKey == gatePath_) {
      ::SetEvent(reached_.Get());
      ::WaitForSingleObject(release_.Get(), 20000);
    }
  }

  std::string gatePath_;  // set and cleared while no walk runs
  // The TRUE makes each event manual-reset and the FALSE after it leaves it unset at first. A
  // Release that comes before the walk starts to wait is therefore not lost.
  win::UniqueKernelHandle reached_{::CreateEventW(nullptr, TRUE, FALSE, nullptr)};
  win::UniqueKernelHandle release_{::CreateEventW(nullptr, TRUE, FALSE, nullptr)};
};

// Handles window messages on the test's thread until done() holds, or returns false after ms
// milliseconds. The wait ends after 10 ms even without a message, so a condition that changes
// silently is noticed too.
bool PumpUntil(const std::function<bool()>& done, int ms = 15000) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    win::PumpMessages();
  }
  return true;
}

// Members are destroyed in reverse order of declaration, so the form goes before the registry
// objects its worker uses. TearDown already destroys it earlier, while the main window still
// exists.
class SearchWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    main_ = ::CreateWindowExW(0, L"STATIC", L"main", WS_OVERLAPPEDWINDOW, 0, 0, 900, 700, nullptr, nullptr,
                              ::GetModuleHandleW(nullptr), nullptr);
    // Four keys that match "hit", with the gate between the second and the third.
    reg.SetString("HKCU\\aHit", "V", "one");
    reg.CreateKey("HKCU\\bHit");
    // "Gate" does not contain "hit", so it adds no row of its own. A search of HKCU finds two rows
    // before it and two after it.
    reg.CreateKey("HKCU\\Gate");
    reg.CreateKey("HKCU\\xHit");
    reg.CreateKey("HKCU\\yHit");
  }
  void TearDown() override {
    // The gate has to open first: destroying the form waits for a running worker, and a worker
    // held at the gate would keep it waiting until the gate's own time limit.
    gate.Disarm();
    form.reset();
    ::DestroyWindow(main_);
  }

  // Create leaves the window hidden and Show makes it visible, which is also when the stored
  // options are read. The path callback only records what it is given, for the tests of the show
  // command.
  F& Open() {
    form = std::make_unique<F>(main_, [this](const std::string& path) {
      shownPaths.push_back(path);
      return true;
    });
    // Captures this and not the string, so a test can change selectedKey between two searches
    // without opening the form again.
    form->SetSelectedKey([this] { return selectedKey; });
    EXPECT_NE(form->Create(), nullptr);
    EXPECT_FALSE(::IsWindowVisible(form->hwnd()));
    form->Show();
    return *form;
  }

  HWND C(int id) const { return form->Control(id); }
  // SendMessage returns only after the click has been handled, so the tests can check status and
  // buttons on the next line.
  void Click(int id) { ::SendMessageW(C(id), BM_CLICK, 0, 0); }
  bool IsChecked(int id) const { return ::SendMessageW(C(id), BM_GETCHECK, 0, 0) == BST_CHECKED; }
  bool Enabled(int id) const { return ::IsWindowEnabled(C(id)) != FALSE; }
  void SetSearchText(const wchar_t* text) { ::SetWindowTextW(C(F::idEdtSearch), text); }
  // CB_SETCURSEL sends the parent no selection notice, so these tests rely on the form reading the
  // box when a search starts. Index 0 is "Alle", 2 is HKEY_CURRENT_USER.
  void ChooseRoot(int index) { ::SendMessageW(C(F::idCmbKeys), CB_SETCURSEL, index, 0); }
  std::wstring Status() const { return form->StatusText(); }
  // Also true when no search was ever started, so a test that must prove a start checks the rows
  // or the status as well.
  bool Idle() const { return !form->WorkerExists(); }

  int RowCount() const { return static_cast<int>(::SendMessageW(C(F::idListView1), LVM_GETITEMCOUNT, 0, 0)); }
  // Asks the list control rather than the form's rows, so it covers what the user sees. Text
  // beyond 511 characters would be cut off.
  std::wstring Cell(int row, int column) const {
    wchar_t buf[512] = {};
    LVITEMW item{};
    item.iSubItem = column;
    item.pszText = buf;
    item.cchTextMax = 512;
    ::SendMessageW(C(F::idListView1), LVM_GETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item));
    return buf;
  }
  std::vector<std::wstring> Column(int column) const {
    std::vector<std::wstring> out;
    for (int i = 0; i < RowCount(); ++i) out.push_back(Cell(i, column));
    return out;
  }
  // Needs a real row index: LVM_SETITEMSTATE takes -1 to mean every item.
  void Select(int row) {
    LVITEMW item{};
    item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    item.state = LVIS_SELECTED | LVIS_FOCUSED;
    ::SendMessageW(C(F::idListView1), LVM_SETITEMSTATE, row, reinterpret_cast<LPARAM>(&item));
  }
  // Starts a search over HKCU for "hit" in key names, stopped at the gate.
  void StartGatedSearch() {
    // On success the worker stands before "Gate" and the list shows aHit and bHit. The gate stays
    // armed, so the caller has to release it before waiting for the end.
    gate.Arm("Gate");
    ChooseRoot(2);
    SetSearchText(L"hit");
    // A click toggles the box, so it is sent only when the box is still unchecked.
    if (!IsChecked(F::idCheckBox1)) Click(F::idCheckBox1);
    Click(F::idBtnSearch);
    // A failed ASSERT leaves only this helper; the calling test goes on after it.
    ASSERT_TRUE(gate.WaitReached());
    // The worker may be at the gate before its two rows have reached the list, so messages are
    // pumped until they show.
    ASSERT_TRUE(PumpUntil([&] { return RowCount() == 2; }));
  }

  MemoryRegistry reg;
  GateRegistry gate{reg};
  // The form is given no registry; its calls come to the gate because this object puts the gate in
  // place for as long as the fixture lives.
  reg::ScopedApi scoped{gate};
  // Records message boxes instead of showing them, so no box waits for a user and a test can read
  // its text.
  win::test::ScriptedUi ui;
  HWND main_ = nullptr;
  std::unique_ptr<F> form;
  std::vector<std::string> shownPaths;
  std::string selectedKey;  // what the main window has selected
};

TEST_F(SearchWindow, ControlsCarryTheirCaptions) {
  Open();
  wchar_t text[64] = {};
  ::GetWindowTextW(form->hwnd(), text, 64);
  EXPECT_STREQ(text, L"Suchen");
  RECT client{};
  ::GetClientRect(form->hwnd(), &client);
  EXPECT_EQ(client.right, 705);
  EXPECT_EQ(client.bottom, 451);
  const std::pair<int, const wchar_t*> captions[] = {
      {F::idLabel2, L"Suchen in:"},
      {F::idLabel1, L"Suchen nach: "},
      {F::idGroupBox1, L"Suchoptionen"},
      {F::idCheckBox1, L"Schlüssel"},
      {F::idCheckBox2, L"Werte"},
      {F::idCheckBox3, L"Daten (nur REG_SZ)"},
      {F::idCheckBox4, L"Ganze Zeichenfolge vergleichen"},
      {F::idCheckBox5, L"Nur überlange Schlüssel (>256)"},
      {F::idBtnSearch, L"Suchen"},
      {F::idBtnStop, L"Stop"},
  };
  for (const auto& [id, caption] : captions) {
    ::GetWindowTextW(C(id), text, 64);
    EXPECT_STREQ(text, caption);
  }
  EXPECT_FALSE(Enabled(F::idBtnStop));
  EXPECT_FALSE(::IsWindowVisible(C(F::idBtnCancel)));
  // The default button is what Enter presses in a dialog, which the next test relies on.
  EXPECT_EQ(::SendMessageW(form->hwnd(), DM_GETDEFID, 0, 0), MAKELRESULT(F::idBtnSearch, DC_HASDEFID));
  const wchar_t* entries[] = {
      L"Alle",       L"HKEY_CLASSES_ROOT",     L"HKEY_CURRENT_USER", L"HKEY_CURRENT_CONFIG", L"HKEY_LOCAL_MACHINE",
      L"HKEY_USERS", L"Ausgewählter Schlüssel"};
  ASSERT_EQ(::SendMessageW(C(F::idCmbKeys), CB_GETCOUNT, 0, 0), 7);
  // CB_GETLBTEXT takes no buffer length, so text must be large enough for the longest entry. The
  // order of the entries also fixes the indexes that ChooseRoot uses.
  for (int i = 0; i < 7; ++i) {
    ::SendMessageW(C(F::idCmbKeys), CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
    EXPECT_STREQ(text, entries[i]);
  }
  EXPECT_EQ(::SendMessageW(C(F::idCmbKeys), CB_GETCURSEL, 0, 0), 0);
  HWND list = C(F::idListView1);
  const wchar_t* columns[] = {L"Typ", L"Root", L"Schlüssel", L"Wert", L"Daten"};
  const int widths[] = {61, 149, 206, 192};
  for (int i = 0; i < 5; ++i) {
    LVCOLUMNW col{};
    col.mask = LVCF_TEXT | LVCF_WIDTH;
    col.pszText = text;
    col.cchTextMax = 64;
    ASSERT_TRUE(::SendMessageW(list, LVM_GETCOLUMNW, i, reinterpret_cast<LPARAM>(&col)));
    EXPECT_STREQ(text, columns[i]);
    // Only the first four columns have an expected width; for the last one just the caption is
    // compared.
    if (i < 4) {
      EXPECT_EQ(col.cx, widths[i]);
    }
  }
  const DWORD ex = ListView_GetExtendedListViewStyle(list);
  EXPECT_TRUE(ex & LVS_EX_GRIDLINES);
  EXPECT_TRUE(ex & LVS_EX_FULLROWSELECT);
  EXPECT_TRUE(::GetWindowLongW(list, GWL_STYLE) & LVS_OWNERDATA);
}

TEST_F(SearchWindow, EnterInTheSearchTextPressesSuchen) {
  Open();
  ChooseRoot(2);
  SetSearchText(L"hit");
  Click(F::idCheckBox1);
  ::SetFocus(C(F::idEdtSearch));
  // IsDialogMessageW turns this key press into a click on the default button, so the message is
  // handed to it directly and never goes through the queue.
  MSG msg{C(F::idEdtSearch), WM_KEYDOWN, VK_RETURN, 0, 0, {}};
  EXPECT_TRUE(::IsDialogMessageW(form->hwnd(), &msg));
  // Idle alone would also hold if Enter had started nothing; the four rows prove that a search
  // ran.
  ASSERT_TRUE(PumpUntil([&] { return Idle() && RowCount() == 4; }));
  EXPECT_EQ(Status(), L"Suche beendet.");
}

TEST_F(SearchWindow, SearchStoppedMidwayAndRunAgain) {
  Open();
  StartGatedSearch();
  EXPECT_EQ(Status(), L"Suche. Bitte warten...");
  EXPECT_FALSE(Enabled(F::idBtnSearch));
  EXPECT_TRUE(Enabled(F::idBtnStop));
  // Stopping is only a request. The worker is still held at the gate, so the text between request
  // and end can be checked here.
  Click(F::idBtnStop);
  EXPECT_EQ(Status(), L"Stoppe Suche. Bitte warten...");
  EXPECT_FALSE(Enabled(F::idBtnStop));
  gate.Release();
  ASSERT_TRUE(PumpUntil([&] { return Idle(); }));
  EXPECT_EQ(Status(), L"Suche beendet.");
  EXPECT_TRUE(Enabled(F::idBtnSearch));
  EXPECT_FALSE(Enabled(F::idBtnStop));
  // Rows found before the stop stay in the list; xHit and yHit lie behind the gate and were never
  // reached.
  EXPECT_EQ(Column(2), (std::vector<std::wstring>{L"aHit", L"bHit"}));

  gate.Disarm();
  Click(F::idBtnSearch);
  ASSERT_TRUE(PumpUntil([&] { return Idle(); }));
  EXPECT_EQ(Status(), L"Suche beendet.");
  // Four rows and not six: the new search replaces the rows of the stopped one.
  EXPECT_EQ(Column(2), (std::vector<std::wstring>{L"aHit", L"bHit", L"xHit", L"yHit"}));
  // aHit holds the value V, so its row shows that value's type and name; the other three keys have
  // no values and show REG_NONE.
  EXPECT_EQ(Column(0), (std::vector<std::wstring>{L"REG_SZ", L"REG_NONE", L"REG_NONE", L"REG_NONE"}));
  EXPECT_EQ(Cell(0, 1), L"HKEY_CURRENT_USER");
  EXPECT_EQ(Cell(0, 3), L"V");
  EXPECT_EQ(reg.OpenHandleCount(), 0u);
}

TEST_F(SearchWindow, SuchenWhileSearchingStartsNoSecondWorker) {
  Open();
  StartGatedSearch();
  Click(F::idBtnStop);
  // An option click enables "Suchen" again; pressing it clears the stop
  // flag, so the running search goes on, and no second one starts.
  Click(F::idCheckBox2);
  EXPECT_TRUE(Enabled(F::idBtnSearch));
  Click(F::idBtnSearch);
  EXPECT_EQ(Status(), L"Suche. Bitte warten...");
  gate.Release();
  ASSERT_TRUE(PumpUntil([&] { return Idle(); }));
  // xHit and yHit show that the stop was withdrawn, and each key appears once, so the walk ran a
  // single time.
  EXPECT_EQ(Column(2), (std::vector<std::wstring>{L"aHit", L"bHit", L"xHit", L"yHit"}));
}

TEST_F(SearchWindow, WhenASearchEndsTheStatusBarsSecondPartCountsItsRows) {
  Open();
  StartGatedSearch();
  EXPECT_EQ(Status(), L"Suche. Bitte warten...");
  // A search from a root entry leaves this part empty while it runs; a search from the selected
  // key shows that key's path there.
  EXPECT_EQ(form->StatusText(1), L"");
  Click(F::idBtnStop);
  gate.Release();
  ASSERT_TRUE(PumpUntil([&] { return Idle(); }));
  EXPECT_EQ(Status(), L"Suche beendet.");
  EXPECT_EQ(form->StatusText(1), L"2 Treffer");

  gate.Disarm();
  Click(F::idBtnSearch);
  ASSERT_TRUE(PumpUntil([&] { return Idle(); }));
  EXPECT_EQ(form->StatusText(1), L"4 Treffer");
  // A search without a hit must report "0 Treffer" rather than leave the count of the search
  // before.
  SetSearchText(L"nirgends");
  Click(F::idBtnSearch);
  ASSERT_TRUE(PumpUntil([&] { return Idle(); }));
  EXPECT_EQ(RowCount(), 0);
  EXPECT_EQ(form->StatusText(1), L"0 Treffer");
  EXPECT_EQ(Status(), L"Suche beendet.");
}

TEST_F(SearchWindow, TheSelectedKeyEntrySearchesOnlyTheMainWindowsKeyAndWhatIsBelowIt) {
  reg.SetString("HKCU\\Unter\\cHit", "V", "x");
  reg.CreateKey("HKCU\\Unter\\cHit\\dHit");
  // "UnterNicht" begins with "Unter" but is not below it, so eHit would turn up if the search
  // compared path prefixes as plain text.
  reg.CreateKey("HKCU\\UnterNicht\\eHit");
  Open();
  Click(F::idCheckBox1);
  SetSearchText(L"hit");
  ChooseRoot(kSelectedKeyEntry);

  // No key selected in the main window: nothing starts.
  Click(F::idBtnSearch);
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].text, L"Im Browser ist kein Schlüssel ausgewählt.");
  EXPECT_TRUE(Idle());
  EXPECT_TRUE(Enabled(F::idBtnSearch));
  EXPECT_EQ(Status(), L"");

  selectedKey = "HKCU\\Unter";
  // Holding the walk at the deepest key leaves time to read the path in the status bar before the
  // count takes its place.
  gate.Arm("Unter\\cHit\\dHit");
  Click(F::idBtnSearch);
  ASSERT_TRUE(gate.WaitReached());
  EXPECT_EQ(Status(), L"Suche. Bitte warten...");
  EXPECT_EQ(form->StatusText(1), L"HKEY_CURRENT_USER\\Unter");
  gate.Release();
  ASSERT_TRUE(PumpUntil([&] { return Idle(); }));
  gate.Disarm();
  EXPECT_EQ(Column(2), (std::vector<std::wstring>{L"Unter\\cHit", L"Unter\\cHit\\dHit"}));
  EXPECT_EQ(Column(1), (std::vector<std::wstring>{L"HKEY_CURRENT_USER", L"HKEY_CURRENT_USER"}));
  EXPECT_EQ(form->StatusText(1), L"2 Treffer");

  // The key itself is searched, and a root key is searched whole.
  struct Case {
    std::string selected;
    std::vector<std::wstring> keys;
  };
  const Case cases[] = {
      {"HKCU\\Unter\\cHit\\dHit", {L"Unter\\cHit\\dHit"}},
      {"HKCU", {L"aHit", L"bHit", L"Unter\\cHit", L"Unter\\cHit\\dHit", L"UnterNicht\\eHit", L"xHit", L"yHit"}},
  };
  for (const Case& c : cases) {
    selectedKey = c.selected;
    Click(F::idBtnSearch);
    ASSERT_TRUE(PumpUntil([&] { return Idle(); }));
    EXPECT_EQ(Column(2), c.keys) << c.selected;
  }

  // The choice is stored like the others.
  ::SendMessageW(form->hwnd(), WM_CLOSE, 0, 0);
  // A new form object is made, so the choice can only come from what was stored on closing.
  form.reset();
  Open();
  EXPECT_EQ(::SendMessageW(C(F::idCmbKeys), CB_GETCURSEL, 0, 0), kSelectedKeyEntry);
}

TEST_F(SearchWindow, AlleSearchesTheRootsInItsOrder) {
  // The roots are created in another order than the box lists them, so the expected order can only
  // come from the search. The capitals in the search text also check that letter case does not
  // matter.
  for (const char* root : {"HKLM", "HKU", "HKCC", "HKCU", "HKCR"}) reg.CreateKey(std::string(root) + "\\vskmark");
  Open();
  ChooseRoot(0);
  SetSearchText(L"VSKMARK");
  Click(F::idCheckBox1);
  Click(F::idBtnSearch);
  ASSERT_TRUE(PumpUntil([&] { return Idle(); }));
  EXPECT_EQ(Column(1), (std::vector<std::wstring>{L"HKEY_CLASSES_ROOT", L"HKEY_CURRENT_USER", L"HKEY_CURRENT_CONFIG",
                                                  L"HKEY_LOCAL_MACHINE", L"HKEY_USERS"}));
}

TEST_F(SearchWindow, ImBrowserZeigenHandsTheShortPath) {
  reg.CreateKey("HKU\\S-1-5-18\\Software");
  Open();
  struct ShowCase {
    int root;
    const wchar_t* text;
    bool whole;
    int row;
    const char* expected;  // nullptr: no call
  };
  const ShowCase cases[] = {
      {5, L"software", false, 0, "HKU\\S-1-5-18\\Software"},
      {2, L"", true, 0, "HKCU\\"},  // the root key's own row
      {2, L"hit", false, -1, nullptr},
  };
  Click(F::idCheckBox1);
  for (const ShowCase& c : cases) {
    SCOPED_TRACE(c.expected ? c.expected : "none");
    ChooseRoot(c.root);
    SetSearchText(c.text);
    // The box keeps its state from one case to the next, so it is clicked only when it differs
    // from what this case needs.
    if (IsChecked(F::idCheckBox4) != c.whole) Click(F::idCheckBox4);
    Click(F::idBtnSearch);
    ASSERT_TRUE(PumpUntil([&] { return Idle(); }));
    ASSERT_GT(RowCount(), 0);
    // The last case selects nothing, although the case before it selected row 0. The command must
    // then make no call, so a selection may not outlive a new search.
    if (c.row >= 0) Select(c.row);
    shownPaths.clear();
    ::SendMessageW(form->hwnd(), WM_COMMAND, MAKEWPARAM(F::idImBrowserzeigen1, 0), 0);
    if (c.expected) {
      EXPECT_EQ(shownPaths, std::vector<std::string>{c.expected});
    } else {
      EXPECT_TRUE(shownPaths.empty());
    }
  }
}

TEST_F(SearchWindow, ClosingDuringASearchWaitsForTheWorker) {
  Open();
  StartGatedSearch();
  std::atomic<bool> released{false};
  std::thread releaser([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    released = true;
    gate.Release();
  });
  ::SendMessageW(form->hwnd(), WM_CLOSE, 0, 0);
  // Read as soon as WM_CLOSE returns: had closing not waited, the 300 ms would not be over and
  // this would still be false. The flag is set before the gate opens, so a worker that has ended
  // implies true.
  const bool waited = released.load();
  releaser.join();
  EXPECT_TRUE(waited);
  EXPECT_TRUE(Idle());
  EXPECT_FALSE(::IsWindowVisible(form->hwnd()));
  // Closing hides the window and keeps it, so the form can be shown again with its rows.
  EXPECT_NE(form->hwnd(), nullptr);
  EXPECT_EQ(Column(2), (std::vector<std::wstring>{L"aHit", L"bHit"}));
  EXPECT_EQ(reg.OpenHandleCount(), 0u);
}

TEST_F(SearchWindow, ClosedWhileIdleItOpensAgainWithItsIdleText) {
  Open();
  ::SendMessageW(form->hwnd(), WM_CLOSE, 0, 0);
  EXPECT_FALSE(::IsWindowVisible(form->hwnd()));
  form->Show();
  EXPECT_EQ(Status(), L"");
  EXPECT_FALSE(Enabled(F::idBtnStop));
  Click(F::idCheckBox1);
  SetSearchText(L"hit");
  ChooseRoot(2);
  Click(F::idBtnSearch);
  ASSERT_TRUE(PumpUntil([&] { return Idle(); }));
  EXPECT_EQ(RowCount(), 4);
  ::SendMessageW(form->hwnd(), WM_CLOSE, 0, 0);
  form->Show();
  EXPECT_EQ(Status(), L"Suche beendet.");
  EXPECT_TRUE(Enabled(F::idBtnSearch));
  EXPECT_EQ(RowCount(), 4) << "the rows of the last search stay";
}

TEST_F(SearchWindow, DestroyingDuringASearchWaitsForTheWorker) {
  Open();
  StartGatedSearch();
  std::thread releaser([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    gate.Release();
  });
  // The destructor has to wait about 200 ms for the worker. The handle count afterwards shows that
  // the walk closed its keys on the way out.
  form.reset();
  releaser.join();
  EXPECT_EQ(reg.OpenHandleCount(), 0u);
}

TEST_F(SearchWindow, OptionBoxesEnableSuchen) {
  Open();
  struct Step {
    int click;
    bool searchEnabled;
    bool othersEnabled;
  };
  // Clicks add up from step to step. Box 4 stays checked from the second step on, so box 2 alone
  // turns the button on and off. Box 5 enables it too, but locks the other boxes and the text
  // field until it is cleared.
  const Step steps[] = {
      {0, false, true},               // nothing checked
      {F::idCheckBox4, false, true},  // "Ganze Zeichenfolge vergleichen" does not count
      {F::idCheckBox2, true, true},
      {F::idCheckBox2, false, true},
      {F::idCheckBox5, true, false},
      {F::idCheckBox5, false, true},
      {F::idCheckBox3, true, true},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.click);
    if (s.click) Click(s.click);
    EXPECT_EQ(Enabled(F::idBtnSearch), s.searchEnabled);
    for (int id : {F::idCheckBox1, F::idCheckBox2, F::idCheckBox3, F::idCheckBox4, F::idEdtSearch})
      EXPECT_EQ(Enabled(id), s.othersEnabled);
  }
  // The boxes keep their checks through the long-name option.
  EXPECT_TRUE(IsChecked(F::idCheckBox3));
  EXPECT_TRUE(IsChecked(F::idCheckBox4));
}

TEST_F(SearchWindow, LongNameOptionSearchesWithoutTextForLongNames) {
  // The name of 256 characters is found and the one of 255 is not. With "Long\\" in front the
  // second path has 260 characters, so it is the key's own name that is measured, not the path.
  reg.CreateKey("HKCU\\Long\\" + std::string(256, 'L'));
  reg.CreateKey("HKCU\\Long\\" + std::string(255, 'M'));
  Open();
  ChooseRoot(2);
  SetSearchText(L"hit");
  Click(F::idCheckBox1);
  Click(F::idCheckBox2);
  Click(F::idCheckBox5);
  Click(F::idBtnSearch);
  ASSERT_TRUE(PumpUntil([&] { return Idle(); }));
  // aHit and the others would match "hit", so a single row shows that the text is ignored while
  // this option is on.
  ASSERT_EQ(RowCount(), 1);
  EXPECT_EQ(Cell(0, 2), L"Long\\" + std::wstring(256, L'L'));
}

TEST_F(SearchWindow, CancelOfTheWaitDialogStopsTheSearch) {
  Open();
  StartGatedSearch();
  HWND dialog = form->WaitDialog();
  ASSERT_NE(dialog, nullptr);
  wchar_t text[32] = {};
  ::GetWindowTextW(dialog, text, 32);
  EXPECT_STREQ(text, L"Suche");
  EXPECT_FALSE(::GetWindowLongW(dialog, GWL_EXSTYLE) & WS_EX_TOPMOST);
  HWND cancel = ::GetDlgItem(dialog, TWaitDialog::kCancelId);
  ::GetWindowTextW(cancel, text, 32);
  EXPECT_STREQ(text, L"Cancel");
  ::SendMessageW(cancel, BM_CLICK, 0, 0);
  // The dialog is gone as soon as the click returns, although the worker is still held at the
  // gate.
  EXPECT_FALSE(::IsWindow(dialog));
  EXPECT_EQ(Status(), L"Stoppe Suche. Bitte warten...");
  gate.Release();
  ASSERT_TRUE(PumpUntil([&] { return Idle(); }));
  EXPECT_EQ(Status(), L"Suche beendet.");
  EXPECT_EQ(RowCount(), 2);
}

TEST_F(SearchWindow, ExceptionFromTheWorkerIsShownInABox) {
  // bHit comes second in the walk, so one row exists before the failure. The error code given here
  // is the 234 expected in the box below.
  reg.FailOn(MemoryRegistry::Op::QueryInfoKey, "HKCU\\bHit", reg::kMoreData);
  reg.CreateKey("HKCC\\xHit");
  Open();
  ChooseRoot(0);  // the failure ends "Alle" in HKCU: HKCC is not searched
  SetSearchText(L"hit");
  Click(F::idCheckBox1);
  Click(F::idBtnSearch);
  ASSERT_TRUE(PumpUntil([&] { return Idle(); }));
  ASSERT_EQ(ui.boxes.size(), 1u);
  const std::wstring& box = ui.boxes[0].text;
  // rfind with position 0 tests whether the text starts with the prefix. The part between prefix
  // and ending is not compared.
  EXPECT_EQ(box.rfind(L"Error 234 : ", 0), 0u) << win::Utf8FromWide(box);
  EXPECT_TRUE(box.ends_with(L":Unable to query key info")) << win::Utf8FromWide(box);
  EXPECT_TRUE(ui.boxes[0].type & MB_ICONERROR);
  EXPECT_EQ(Status(), L"Suche beendet.");
  EXPECT_TRUE(Enabled(F::idBtnSearch));
  EXPECT_EQ(Column(2), std::vector<std::wstring>{L"aHit"});
  EXPECT_EQ(reg.OpenHandleCount(), 0u);
}

TEST_F(SearchWindow, OptionsAreStoredWhenClosedAndReadWhenFirstShown) {
  Open();
  Click(F::idCheckBox1);
  Click(F::idCheckBox4);
  Click(F::idCheckBox5);
  ChooseRoot(4);
  SetSearchText(L"Über");
  ::SendMessageW(form->hwnd(), WM_CLOSE, 0, 0);
  form.reset();

  Open();
  EXPECT_TRUE(IsChecked(F::idCheckBox1));
  EXPECT_FALSE(IsChecked(F::idCheckBox2));
  EXPECT_FALSE(IsChecked(F::idCheckBox3));
  EXPECT_TRUE(IsChecked(F::idCheckBox4));
  EXPECT_FALSE(IsChecked(F::idCheckBox5));  // never stored
  // The long-name option was on when the form closed and had locked this field. It is not stored,
  // so the new form starts with the field enabled.
  EXPECT_TRUE(Enabled(F::idEdtSearch));
  EXPECT_EQ(::SendMessageW(C(F::idCmbKeys), CB_GETCURSEL, 0, 0), 4);
  wchar_t text[32] = {};
  ::GetWindowTextW(C(F::idEdtSearch), text, 32);
  EXPECT_STREQ(text, L"Über");
  EXPECT_TRUE(Enabled(F::idBtnSearch));
}

TEST_F(SearchWindow, ManyRowsArriveCompleteAndInOrder) {
  // In groups of 100: the in-memory registry finds a sub key by index in
  // linear time.
  constexpr int kKeys = 30000;
  // The zero-padded numbers make name order equal to creation order: 29999 becomes g299\\k29999,
  // the last row. The group names contain no "k", so the row count equals kKeys.
  for (int i = 0; i < kKeys; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "HKCR\\g%03d\\k%05d", i / 100, i);
    reg.CreateKey(name);
  }
  Open();
  ChooseRoot(1);
  SetSearchText(L"k");
  Click(F::idCheckBox1);
  Click(F::idBtnSearch);
  ASSERT_TRUE(PumpUntil([&] { return Idle(); }, 120000));
  // Has to be an ASSERT, since the loop below indexes the rows up to kKeys.
  ASSERT_EQ(RowCount(), kKeys);
  const auto& rows = form->Rows();
  for (int i = 0; i < kKeys; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "g%03d\\k%05d", i / 100, i);
    ASSERT_EQ(rows[static_cast<std::size_t>(i)].Key, name);
  }
  EXPECT_EQ(Cell(kKeys - 1, 2), L"g299\\k29999");
}

// On the real registry, keys and values of several scripts imported from a
// UTF-16 REG file: Cyrillic capitals find the small letters in key names,
// value names and data, the rows show them as the registry holds them, and
// the search makes and writes nothing.
TEST(SearchOnTheRealRegistry, FindsNamesAndDataOfEveryScriptAndMakesNothing) {
  // The process id keeps test runs that overlap from sharing a key.
  const std::wstring sub = L"Software\\vsk-tests\\search-" + std::to_wstring(::GetCurrentProcessId());
  reg::test::UnicodeFixture fixture(sub);
  ASSERT_TRUE(fixture.Imported());
  const std::vector<std::wstring> before = reg::test::Snapshot(sub);

  win::test::ScriptedUi ui;
  HWND owner = ::CreateWindowExW(0, L"STATIC", L"main", WS_OVERLAPPEDWINDOW, 0, 0, 900, 700, nullptr, nullptr,
                                 ::GetModuleHandleW(nullptr), nullptr);
  {
    // Never shown: its options are neither read from nor stored in the
    // user's settings.
    F form(owner, [](const std::string&) { return true; });
    ASSERT_NE(form.Create(), nullptr);
    ::SendMessageW(form.Control(F::idCmbKeys), CB_SETCURSEL, 2, 0);
    ::SetWindowTextW(form.Control(F::idEdtSearch), L"\u041f\u0420\u0418\u0412\u0415\u0422");  // ПРИВЕТ
    for (int box : {F::idCheckBox1, F::idCheckBox2, F::idCheckBox3}) ::SendMessageW(form.Control(box), BM_CLICK, 0, 0);
    ::SendMessageW(form.Control(F::idBtnSearch), BM_CLICK, 0, 0);
    // The search walks the whole of HKEY_CURRENT_USER, whose size depends on the machine, hence
    // the longer limit.
    ASSERT_TRUE(PumpUntil([&] { return !form.WorkerExists(); }, 120000));
    // The rows below the fixture as the list shows them.
    std::vector<std::wstring> found;
    const std::wstring privet = L"\u041f\u0440\u0438\u0432\u0435\u0442";
    const std::wstring world = privet + L" \u043c\u0438\u0440";
    for (int i = 0; i < static_cast<int>(form.Rows().size()); ++i) {
      std::wstring line;
      for (int column = 0; column < 5; ++column) {
        wchar_t buf[512] = {};
        LVITEMW item{};
        item.iSubItem = column;
        item.pszText = buf;
        item.cchTextMax = 512;
        ::SendMessageW(form.Control(F::idListView1), LVM_GETITEMTEXTW, i, reinterpret_cast<LPARAM>(&item));
        line += std::wstring(column ? L"|" : L"") + buf;
      }
      // Other keys of the user may match as well, so only rows that mention the fixture's path are
      // kept.
      if (line.find(sub) != std::wstring::npos) found.push_back(line);
    }
    std::sort(found.begin(), found.end());
    const std::wstring key = L"|HKEY_CURRENT_USER|" + sub;
    // A value gives one row even where key name, value name and data all match, as in the second
    // line. The last two rows match by their key's name, and their data column is empty because
    // they are not REG_SZ. Both lists are sorted, so the order found does not matter.
    std::vector<std::wstring> expected = {
        L"REG_SZ" + key + L"|Gru\u00df|" + world,
        L"REG_SZ" + key + L"\\" + privet + L"|" + privet + L"|" + world,
        L"REG_EXPAND_SZ" + key + L"\\" + privet + L"|\u0422\u0435\u043a\u0441\u0442|",
        L"REG_MULTI_SZ" + key + L"\\" + privet + L"|\u0421\u043f\u0438\u0441\u043e\u043a|",
    };
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(found, expected);
    EXPECT_EQ(form.StatusText(), L"Suche beendet.");
    EXPECT_TRUE(ui.boxes.empty());
  }
  ::DestroyWindow(owner);
  // Compared after the form is gone, so anything written while it was being destroyed would show
  // up too.
  EXPECT_EQ(reg::test::Snapshot(sub), before);
}

}  // namespace
}  // namespace vsk::search
