/*
 * Builds the search window, runs a registry search on a worker thread and lists the hits.
 * btnSearchClick copies the controls into a TSearchJob, and JvThread1Execute turns that job into
 * Search calls on Registry. Rows found go into pending_ under pendingMutex_; the window thread
 * moves them to rows_ on a timer and once more at the end, and the virtual list view reads its
 * texts straight from rows_. FinishWorker must collect the last rows before JvThread1Finish counts
 * them. Closing hides the window after a running search has been stopped and waited for, while
 * FormDestroy also stores the options and releases the worker ahead of Registry.
 */
#include "browser/search/untSearch.h"

#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "browser/registry/ajRegistry.h"
#include "browser/settings/FormStorage.h"
#include "browser/winbase/UiServices.h"
#include "browser/winbase/WinText.h"

namespace vsk::search {
namespace {

constexpr wchar_t kFormClass[] = L"vskSearchForm";
constexpr wchar_t kPanelClass[] = L"vskSearchPanel";
// FormCreate hands this number to the worker. HandleMessage reads its wParam as the number of a
// job and drops the message unless it matches the current one.
constexpr UINT kFinishMessage = WM_APP + 2;
// While a search runs the window takes the rows found so far in batches, a
// few times a second: each new item count costs the list view (under Wine)
// some 25 ms of scroll bar work, which would otherwise slow the walk.
constexpr UINT_PTR kRowsTimer = 1;
constexpr UINT kRowsInterval = 250;
constexpr int kClientWidth = 705;
constexpr int kClientHeight = 451;
constexpr int kPanel1Height = 193;
constexpr int kMinLastColumn = 60;

// The texts of the status bar's first part; it is as wide as the longest.
const wchar_t* const kStatusTexts[] = {L"Suche. Bitte warten...", L"Stoppe Suche. Bitte warten...", L"Suche beendet."};
// The roots of cmbKeys after "Alle", by their long names, which is also the
// order an "Alle" search takes; the main window's key comes after them.
constexpr reg::Key kSearchRoots[] = {reg::kClassesRoot, reg::kCurrentUser, reg::kCurrentConfig, reg::kLocalMachine,
                                     reg::kUsers};
// Ties the table to the combo box: entry 0 is "Alle", entries 1 to 5 are these roots, entry 6 is
// the selected key. A root added here without moving kSelectedKeyEntry stops the build.
static_assert(std::size(kSearchRoots) + 1 == kSelectedKeyEntry);

struct Column {
  const wchar_t* caption;
  int width;
};
// The order must match the cells array in OnNotify, which picks a text by column index. Width 0
// marks the last column, whose real width Layout works out from what the other four leave.
constexpr Column kColumns[] = {{L"Typ", 61}, {L"Root", 149}, {L"Schlüssel", 206}, {L"Wert", 192}, {L"Daten", 0}};

// A panel is a plain child window that hands its children's notifications
// on to the form, so the form handles every control as if it were its own.
LRESULT CALLBACK PanelProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_COMMAND:
    case WM_NOTIFY:
    case WM_CONTEXTMENU:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORLISTBOX:
      // The result must go back to the child, since the colour messages return a brush in it.
      // Panels nest, so a message from the list climbs from panel 2 through panel 3 to the form,
      // once through here at each level.
      return ::SendMessageW(::GetParent(hwnd), msg, wp, lp);
    default:
      return ::DefWindowProcW(hwnd, msg, wp, lp);
  }
}

void RegisterPanelClass() {
  // The flag has no lock, so this belongs on the window thread, where Create calls it.
  static bool registered = false;
  if (registered) return;
  registered = true;
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = &PanelProc;
  wc.hInstance = ::GetModuleHandleW(nullptr);
  wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
  // A class background may be a system colour index plus one in place of a brush handle; nothing
  // has to be freed for it.
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = kPanelClass;
  ::RegisterClassExW(&wc);
}

// The first part of the status bar takes the longest of its texts.
int StatusPartWidth(HWND status, HFONT font) {
  const win::WindowDc dc(status);
  // Without a device context the texts can't be measured, so a fixed width stands in.
  if (!dc.Get()) return 200;
  const win::SelectGuard selectFont(dc.Get(), font);
  int width = 0;
  for (const wchar_t* text : kStatusTexts) {
    SIZE size{};
    ::GetTextExtentPoint32W(dc.Get(), text, lstrlenW(text), &size);
    width = std::max<int>(width, size.cx);
  }
  // The text is widened by four border edges and 12 pixels of air: a longest text of 150 with an
  // edge of 2 gives 150 + 8 + 12 = 170.
  return width + 4 * ::GetSystemMetrics(SM_CXEDGE) + 12;
}

// The 10 by 10 size is a placeholder until Layout runs. WS_EX_CONTROLPARENT lets Tab reach the
// controls inside the panel; without it keyboard navigation would stop at the panel itself.
HWND MakePanel(HWND parent, int id, DWORD exStyle) {
  // No WS_CLIPCHILDREN: a group box paints only its frame and relies on
  // its parent to paint the ground beneath it.
  return ::CreateWindowExW(exStyle | WS_EX_CONTROLPARENT, kPanelClass, L"", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, parent,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), ::GetModuleHandleW(nullptr), nullptr);
}

}  // namespace

TfrmSearch::TfrmSearch(HWND mainWindow, std::function<bool(const std::string&)> gotoRegPath)
    : mainWindow_(mainWindow), gotoRegPath_(std::move(gotoRegPath)) {}

TfrmSearch::~TfrmSearch() {
  // The worker's job and the result sink both hold this object's pointer, so the search has to end
  // here, while the members they use still exist.
  if (hwnd()) FormDestroy();
}

HWND TfrmSearch::Create() {
  if (hwnd()) return hwnd();
  RegisterClass(kFormClass);
  RegisterPanelClass();
  // Made before the window, because WM_CREATE arrives inside Window::Create and CreateControls
  // already gives this font to each control.
  font_ = win::MakeFont(L"Tahoma", -11);
  const DWORD style = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
  // The constants give the client area; this grows the rectangle by frame and caption so that 705
  // by 451 is left for the controls.
  RECT r{0, 0, kClientWidth, kClientHeight};
  ::AdjustWindowRectEx(&r, style, FALSE, WS_EX_CONTROLPARENT);
  // Not owned by the main window, which could then never come in front of
  // it when a result is shown there.
  Window::Create(kFormClass, WS_EX_CONTROLPARENT, L"Suchen", style, CW_USEDEFAULT, CW_USEDEFAULT, r.right - r.left,
                 r.bottom - r.top, nullptr, nullptr);
  return hwnd();
}

void TfrmSearch::Show() {
  if (!hwnd()) return;
  ::ShowWindow(hwnd(), SW_SHOW);
  ::SetForegroundWindow(hwnd());
  ::BringWindowToTop(hwnd());
}

// Whoever shows the window (Show() or a plain ShowWindow of the main
// window), the options are read the first time and FormShow runs.
void TfrmSearch::OnShowing() {
  if (!optionsLoaded_) {
    LoadOptions();
    // FormDestroy stores the options only if this is set. A window that was never shown therefore
    // doesn't overwrite the saved options with its empty controls.
    optionsLoaded_ = true;
    // Centred on the main window the first time it comes up.
    RECT owner{}, self{};
    if (mainWindow_ && ::GetWindowRect(mainWindow_, &owner) && ::GetWindowRect(hwnd(), &self)) {
      const int w = self.right - self.left, h = self.bottom - self.top;
      ::SetWindowPos(hwnd(), nullptr, owner.left + (owner.right - owner.left - w) / 2,
                     owner.top + (owner.bottom - owner.top - h) / 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
  }
  FormShow();
}

HWND TfrmSearch::Control(int id) const {
  if (id == idPanel1) return panel1_;
  if (id == idPanel2) return panel2_;
  if (id == idPanel3) return panel3_;
  if (id < idPanel1 || id > idStatusBar1) return nullptr;
  // The ids run without a gap from idPanel1 (100) to idStatusBar1 (117), so the distance from the
  // first is the slot: idCmbKeys, 105, sits in slot 5. The panels are answered above because their
  // own slots stay null. A new control's id must go inside this run to be found.
  return controls_[id - idPanel1];
}

// Runs inside WM_CREATE. Parents come before their children: panel 3 holds panels 1 and 2, which
// in turn hold the options and the list.
void TfrmSearch::CreateControls() {
  const HFONT font = font_.Get();
  ::SendMessageW(hwnd(), WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  HWND status = ::CreateWindowExW(0, STATUSCLASSNAMEW, L"", WS_CHILD | WS_VISIBLE | SBARS_SIZEGRIP, 0, 0, 0, 19, hwnd(),
                                  reinterpret_cast<HMENU>(static_cast<INT_PTR>(idStatusBar1)),
                                  ::GetModuleHandleW(nullptr), nullptr);
  ::SendMessageW(status, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  controls_[idStatusBar1 - idPanel1] = status;

  panel3_ = MakePanel(hwnd(), idPanel3, WS_EX_STATICEDGE);
  panel1_ = MakePanel(panel3_, idPanel1, WS_EX_STATICEDGE);
  panel2_ = MakePanel(panel3_, idPanel2, 0);

  const DWORD vis = WS_VISIBLE;
  const DWORD tab = WS_VISIBLE | WS_TABSTOP;
  // An auto check box changes its state before it reports the click, so the CheckBox handlers
  // already read the new state.
  const DWORD check = tab | BS_AUTOCHECKBOX;
  // The option boxes sit in the group box's frame; they are the panel's
  // children so their clicks reach the form.
  constexpr int gx = 15, gy = 83;
  const win::ControlSpec specs[] = {
      {idLabel2, L"STATIC", L"Suchen in:", 15, 11, 80, 13, vis},
      {idCmbKeys, L"COMBOBOX", L"", 104, 8, 281, 200, tab | CBS_DROPDOWNLIST | WS_VSCROLL},
      {idLabel1, L"STATIC", L"Suchen nach: ", 15, 38, 80, 13, vis},
      {idEdtSearch, L"EDIT", L"", 104, 35, 281, 21, tab | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE},
      {idGroupBox1, L"BUTTON", L"Suchoptionen", gx, gy, 329, 97, vis | BS_GROUPBOX},
      {idCheckBox1, L"BUTTON", L"Schlüssel", gx + 14, gy + 24, 97, 17, check | WS_GROUP},
      {idCheckBox2, L"BUTTON", L"Werte", gx + 14, gy + 47, 97, 17, check},
      {idCheckBox3, L"BUTTON", L"Daten (nur REG_SZ)", gx + 14, gy + 66, 131, 27, check | BS_MULTILINE},
      {idCheckBox4, L"BUTTON", L"Ganze Zeichenfolge vergleichen", gx + 114, gy + 24, 205, 17, check},
      {idCheckBox5, L"BUTTON", L"Nur überlange Schlüssel (>256)", gx + 114, gy + 47, 205, 17, check},
      {idBtnSearch, L"BUTTON", L"Suchen", 440, 8, 75, 25, tab | BS_DEFPUSHBUTTON | WS_GROUP},
      {idBtnStop, L"BUTTON", L"Stop", 440, 39, 75, 25, tab | WS_DISABLED},
      // Kept for the layout's sake; it has no handler and never shows.
      {idBtnCancel, L"BUTTON", L"Abbrechen", 440, 70, 75, 25, 0},
  };
  // Positions in the table are relative to panel 1. Each handle goes into the slot that Control
  // computes from the same id.
  for (const win::ControlSpec& spec : specs) controls_[spec.id - idPanel1] = win::CreateControl(panel1_, spec, font);
  // The group box is drawn behind the boxes it frames.
  ::SetWindowPos(Control(idGroupBox1), HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);

  HWND combo = Control(idCmbKeys);
  // The order of entries is the meaning of TSearchJob::RootIndex, so the box must not be sorted or
  // have an entry put in between.
  std::vector<std::wstring> entries = {L"Alle"};
  for (reg::Key root : kSearchRoots) entries.push_back(win::WideFromUtf8(reg::RootKeyToLongName(root)));
  entries.push_back(L"Ausgewählter Schlüssel");
  for (const std::wstring& entry : entries)
    ::SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry.c_str()));
  ::SendMessageW(combo, CB_SETCURSEL, 0, 0);

  // LVS_OWNERDATA makes the list virtual: it holds just a count and asks for each text through
  // LVN_GETDISPINFOW, which OnNotify answers from rows_. Changing rows_ therefore always needs a
  // matching item count.
  HWND list =
      win::CreateControl(panel2_,
                         {idListView1, WC_LISTVIEWW, L"", 0, 0, 10, 10,
                          tab | LVS_REPORT | LVS_OWNERDATA | LVS_SINGLESEL | LVS_SHOWSELALWAYS, WS_EX_CLIENTEDGE},
                         font);
  controls_[idListView1 - idPanel1] = list;
  ListView_SetExtendedListViewStyle(list, LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
  for (int i = 0; i < static_cast<int>(std::size(kColumns)); ++i) {
    LVCOLUMNW col{};
    col.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
    col.pszText = const_cast<wchar_t*>(kColumns[i].caption);
    // The last column needs some width until the first Layout; 80 serves until then.
    col.cx = kColumns[i].width ? kColumns[i].width : 80;
    col.iSubItem = i;
    ::SendMessageW(list, LVM_INSERTCOLUMNW, i, reinterpret_cast<LPARAM>(&col));
  }

  PopupMenu1.Reset(::CreatePopupMenu());
  ::AppendMenuW(PopupMenu1.Get(), MF_STRING, idImBrowserzeigen1, L"Im Browser zeigen");
}

// Works from the outside in: the status bar first, since its height decides what panel 3 gets,
// then the two inner panels, then the list and its last column. Each step measures the client area
// of the window just moved, so the order can't be changed.
void TfrmSearch::Layout() {
  RECT client{};
  ::GetClientRect(hwnd(), &client);
  HWND status = Control(idStatusBar1);
  ::SendMessageW(status, WM_SIZE, 0, 0);
  // The second part's -1 stretches it to the right edge.
  int parts[2] = {StatusPartWidth(status, font_.Get()), -1};
  ::SendMessageW(status, SB_SETPARTS, 2, reinterpret_cast<LPARAM>(parts));
  RECT sr{};
  ::GetWindowRect(status, &sr);
  const int statusHeight = sr.bottom - sr.top;
  const int w = client.right, h = client.bottom - statusHeight;
  ::MoveWindow(panel3_, 0, 0, w, h > 0 ? h : 0, TRUE);
  RECT inner{};
  ::GetClientRect(panel3_, &inner);
  ::MoveWindow(panel1_, 0, 0, inner.right, kPanel1Height, TRUE);
  // Negative when the window is lower than the option panel; the list panel then gets height 0.
  const int rest = inner.bottom - kPanel1Height;
  ::MoveWindow(panel2_, 0, kPanel1Height, inner.right, rest > 0 ? rest : 0, TRUE);
  RECT listArea{};
  ::GetClientRect(panel2_, &listArea);
  HWND list = Control(idListView1);
  ::MoveWindow(list, 0, 0, listArea.right, listArea.bottom, TRUE);
  // "Daten" takes what the other columns leave.
  RECT lr{};
  ::GetClientRect(list, &lr);
  // Adds up the four fixed columns: 61 + 149 + 206 + 192 = 608.
  int used = 0;
  for (int i = 0; i + 1 < static_cast<int>(std::size(kColumns)); ++i) used += kColumns[i].width;
  // Room for the vertical scroll bar is left from the start, so the list
  // needs no horizontal one once it fills up.
  const int last =
      lr.right - used - (::GetWindowLongW(list, GWL_STYLE) & WS_VSCROLL ? 0 : ::GetSystemMetrics(SM_CXVSCROLL));
  // With a list client width of 697, no scroll bar yet and a scroll bar width of 17, the last
  // column gets 697 - 608 - 17 = 72. At 640 only 15 would be left, so the minimum of 60 applies
  // and the list scrolls sideways. Once the scroll bar shows, the client area already excludes it
  // and nothing more is taken off.
  ListView_SetColumnWidth(list, static_cast<int>(std::size(kColumns)) - 1,
                          last > kMinLastColumn ? last : kMinLastColumn);
}

bool TfrmSearch::Checked(int id) const { return ::SendMessageW(Control(id), BM_GETCHECK, 0, 0) == BST_CHECKED; }
void TfrmSearch::SetChecked(int id, bool on) {
  ::SendMessageW(Control(id), BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
}
void TfrmSearch::Enable(int id, bool on) { ::EnableWindow(Control(id), on ? TRUE : FALSE); }

void TfrmSearch::SetStatus(const std::wstring& text, int part) {
  // part must be 0 or 1, the size of status_ and the number of parts Layout sets up.
  status_[part] = text;
  ::SendMessageW(Control(idStatusBar1), SB_SETTEXTW, static_cast<WPARAM>(part),
                 reinterpret_cast<LPARAM>(status_[part].c_str()));
}

std::wstring TfrmSearch::StatusText(int part) const {
  HWND status = Control(idStatusBar1);
  // The low word of the answer is the length; the high word tells how the part is drawn and must
  // not be counted.
  const auto length = LOWORD(::SendMessageW(status, SB_GETTEXTLENGTHW, static_cast<WPARAM>(part), 0));
  // One character more than the text, for the terminating null that the status bar writes; the
  // resize below takes it off again.
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  ::SendMessageW(status, SB_GETTEXTW, static_cast<WPARAM>(part), reinterpret_cast<LPARAM>(text.data()));
  text.resize(length);
  return text;
}

void TfrmSearch::FormCreate() {
  Registry = std::make_unique<reg::TExRegistry>();
  // The sink runs on the thread that searches, so it touches nothing but pending_, and that under
  // the lock. The row is moved, which keeps the lock short.
  Registry->SetResultSink([this](reg::TResultRow&& row) {
    std::lock_guard lock(pendingMutex_);
    pending_.push_back(std::move(row));
  });
  worker_ = std::make_unique<TSearchWorker>(hwnd(), kFinishMessage, font_.Get(), [this] { btnStopClick(); });
}

void TfrmSearch::FormShow() { Enable(idBtnSearch, CheckSelected()); }

bool TfrmSearch::CheckSelected() const {
  // CheckBox4 is left out: it changes how a text is compared but names nothing to search, so on
  // its own it can't start a search.
  return Checked(idCheckBox1) || Checked(idCheckBox2) || Checked(idCheckBox3) || Checked(idCheckBox5);
}

void TfrmSearch::CheckBox1Click() { Enable(idBtnSearch, CheckSelected()); }
void TfrmSearch::CheckBox2Click() { Enable(idBtnSearch, CheckSelected()); }
void TfrmSearch::CheckBox3Click() { Enable(idBtnSearch, CheckSelected()); }

void TfrmSearch::CheckBox5Click() {
  const bool others = !Checked(idCheckBox5);
  // The disabled boxes keep their checks, so unchecking CheckBox5 brings back the earlier choice.
  // JvThread1Execute has to ignore them for the same reason.
  for (int id : {idCheckBox1, idCheckBox2, idCheckBox3, idCheckBox4, idEdtSearch}) Enable(id, others);
  // The edit's colour follows from WM_CTLCOLOR*; repaint it now.
  ::InvalidateRect(Control(idEdtSearch), nullptr, TRUE);
  Enable(idBtnSearch, CheckSelected());
}

void TfrmSearch::btnSearchClick() {
  TSearchJob job;
  job.RootIndex = static_cast<int>(::SendMessageW(Control(idCmbKeys), CB_GETCURSEL, 0, 0));
  std::string below;  // the main window's key, taken as the search starts
  // The main window is asked for its key only when this press can start a job. With no key
  // selected the method leaves before a button or status text has changed.
  if (job.RootIndex == kSelectedKeyEntry && !worker_->Exists()) {
    if (selectedKey_) below = selectedKey_();
    if (below.empty()) {
      win::ShowWarning(hwnd(), L"Im Browser ist kein Schlüssel ausgewählt.");
      return;
    }
    reg::TajRegPathManager path;
    path.SetRegPath(below);
    job.BelowRoot = path.RootKey;
    job.BelowPath = path.SubPath;
  }

  Enable(idBtnSearch, false);
  Enable(idBtnStop, true);
  SetStatus(L"Suche. Bitte warten...");
  Registry->ClearStop();
  // One job at a time: with a worker still there, the press ends before ClearList would drop the
  // rows found so far.
  if (worker_->Exists()) return;

  // The second part names the place searched only for a selected key: the long root name, then a
  // backslash and the sub path unless that is empty. For the other entries it is cleared, which
  // also removes the last hit count.
  SetStatus(below.empty() ? std::wstring()
                          : win::WideFromUtf8(reg::RootKeyToLongName(job.BelowRoot) +
                                              (job.BelowPath.empty() ? "" : "\\" + job.BelowPath)),
            1);
  // Everything the search needs is read here, on the window thread, and the lambda takes its own
  // copy of the job. Later clicks on the controls don't change a running search.
  job.Text = win::Utf8WindowText(Control(idEdtSearch));
  job.KeyNames = Checked(idCheckBox1);
  job.ValueNames = Checked(idCheckBox2);
  job.StringData = Checked(idCheckBox3);
  job.WholeString = Checked(idCheckBox4);
  job.LongKeyNames = Checked(idCheckBox5);
  ClearList();
  // The timer starts only when the worker took the job; FinishWorker stops it again.
  if (worker_->Execute([this, job] { JvThread1Execute(job); })) ::SetTimer(hwnd(), kRowsTimer, kRowsInterval, nullptr);
}

// On the worker thread: touches no control.
void TfrmSearch::JvThread1Execute(const TSearchJob& job) {
  // A search already under way on this Registry object makes the job return without results.
  if (Registry->Searching.load()) return;
  std::uint8_t flags = 0;
  std::string text = job.Text;
  if (job.KeyNames) flags |= reg::sfKeyNames;
  if (job.ValueNames) flags |= reg::sfValueNames;
  if (job.StringData) flags |= reg::sfStringData;
  if (job.LongKeyNames) {
    // Assigned, not added: boxes that are disabled but still checked have set their flags above,
    // and those must not count. With CheckBox2 and CheckBox5 checked, the value name flag is
    // dropped here and the text is emptied.
    flags = reg::sfKeyNames | reg::sfLongKeyNames;
    text.clear();
  }
  if (job.RootIndex >= 1 && job.RootIndex <= static_cast<int>(std::size(kSearchRoots))) {
    // Entry 0 is "Alle", hence the minus one: entry 1 takes kClassesRoot and entry 4
    // kLocalMachine. An index of -1, no selection, matches no branch and searches nothing.
    Registry->SetSearchRoot(kSearchRoots[job.RootIndex - 1]);
    Registry->Search(text, flags, job.WholeString);
  } else if (job.RootIndex == 0) {
    for (reg::Key root : kSearchRoots) {
      Registry->SetSearchRoot(root);
      Registry->Search(text, flags, job.WholeString);
    }
  } else if (job.RootIndex == kSelectedKeyEntry) {
    Registry->SetSearchRoot(job.BelowRoot);
    Registry->Search(text, flags, job.WholeString, job.BelowPath);
  }
}

void TfrmSearch::OnWorkerFinished() {
  // Used after a wait, when the finish message may or may not have been handled while messages
  // were pumped. The tests make a second call harmless to a job that is already finished.
  if (!worker_ || !worker_->Exists() || !worker_->Ended()) return;
  FinishWorker(worker_->Number());
}

void TfrmSearch::FinishWorker(WPARAM number) {
  // A job that hasn't returned could still add rows, so nothing is wound up before it has.
  if (!worker_->Ended()) return;
  ::KillTimer(hwnd(), kRowsTimer);
  // The last rows come in before the finish handler, and before an error box.
  AddRowsFromWorker();
  if (worker_->Finish(number)) JvThread1Finish();
}

void TfrmSearch::JvThread1Finish() {
  Enable(idBtnSearch, true);
  Enable(idBtnStop, false);
  SetStatus(L"Suche beendet.");
  // The count is complete because FinishWorker has just taken over the last batch.
  SetStatus(std::to_wstring(rows_.size()) + L" Treffer", 1);
}

// Reached from the button, from FormClose and from the callback given to the worker. It only asks
// for the stop and returns; the closing texts and the Search button come with JvThread1Finish.
void TfrmSearch::btnStopClick() {
  Enable(idBtnStop, false);
  SetStatus(L"Stoppe Suche. Bitte warten...");
  Registry->StopSearch();
  if (!worker_->Terminated()) worker_->Terminate();
}

void TfrmSearch::FormClose() {
  // Only a search that runs is stopped: closed while idle, the window keeps
  // its idle text for when it is opened again.
  if (worker_->Exists()) {
    btnStopClick();
    // Messages go on being handled during the wait, so the finish message can arrive in here.
    // OnWorkerFinished then finds nothing left to do.
    worker_->WaitWhilePumping();
    OnWorkerFinished();
  }
  StoreOptions();
  ::ShowWindow(hwnd(), SW_HIDE);
}

void TfrmSearch::FormDestroy() {
  // Both WM_DESTROY and the destructor lead here; the flag lets the teardown run once.
  if (destroyed_) return;
  destroyed_ = true;
  if (Registry) Registry->StopSearch();
  if (worker_) {
    worker_->Terminate();
    worker_->WaitWhilePumping();
    OnWorkerFinished();
  }
  // During WM_DESTROY the child windows still exist, so the controls can be read.
  if (optionsLoaded_) StoreOptions();
  // The worker goes first because its job uses Registry.
  worker_.reset();
  Registry.reset();
}

std::string TfrmSearch::BrowserPath(const reg::TResultRow& row) const {
  std::string root = row.Root;
  for (const reg::TShortRootRec& shortRoot : reg::ShortRootKeyTable) {
    // Rows carry the long root name and the browser wants the short one, so the table is searched
    // for the entry whose long name matches. A root not found there stays as it is.
    if (root == reg::RootKeyToLongName(shortRoot.RootKey)) {
      root = shortRoot.Name;
      break;
    }
  }
  return root + "\\" + row.Key;
}

void TfrmSearch::ImBrowserzeigen1Click() {
  const int selected = ListView_GetNextItem(Control(idListView1), -1, LVNI_SELECTED);
  // Covers both no selection, which is -1, and an index beyond the rows now held.
  if (selected < 0 || static_cast<std::size_t>(selected) >= rows_.size()) return;
  if (gotoRegPath_) gotoRegPath_(BrowserPath(rows_[static_cast<std::size_t>(selected)]));
}

void TfrmSearch::ListView1DblClick(int row) {
  // A double-click on the empty part of the list comes with row -1.
  if (row < 0 || static_cast<std::size_t>(row) >= rows_.size()) return;
  const reg::TResultRow& hit = rows_[static_cast<std::size_t>(row)];
  if (showInBrowser_) {
    showInBrowser_(BrowserPath(hit), hit.Value);
  } else if (gotoRegPath_) {
    gotoRegPath_(BrowserPath(hit));
  }
}

void TfrmSearch::AddRowsFromWorker() {
  std::vector<reg::TResultRow> batch;
  {
    std::lock_guard lock(pendingMutex_);
    // Swapping takes the batch in one short step under the lock, so the worker hardly waits while
    // the rows are added to the list.
    batch.swap(pending_);
  }
  if (batch.empty()) return;
  if (rows_.empty()) {
    rows_ = std::move(batch);
  } else {
    rows_.insert(rows_.end(), std::make_move_iterator(batch.begin()), std::make_move_iterator(batch.end()));
  }
  // The count is the new total: 40 rows and a batch of 12 give 52. The flags keep the list from
  // repainting everything and from jumping away from where the user has scrolled.
  ListView_SetItemCountEx(Control(idListView1), static_cast<int>(rows_.size()),
                          LVSICF_NOINVALIDATEALL | LVSICF_NOSCROLL);
}

void TfrmSearch::ClearList() {
  rows_.clear();
  // The list must learn that the rows are gone, or it would go on asking for them.
  ListView_SetItemCountEx(Control(idListView1), 0, 0);
}

void TfrmSearch::LoadOptions() {
  // Setting a check by message sends no click, so the Search button isn't updated here; FormShow,
  // which follows in OnShowing, does that. CheckBox5 isn't saved and is left as it was created.
  settings::FormStorage storage("frmSearch");
  SetChecked(idCheckBox1, storage.ReadBool("CheckBox1.Checked", false));
  SetChecked(idCheckBox2, storage.ReadBool("CheckBox2.Checked", false));
  SetChecked(idCheckBox3, storage.ReadBool("CheckBox3.Checked", false));
  SetChecked(idCheckBox4, storage.ReadBool("CheckBox4.Checked", false));
  const int index = storage.ReadInt("cmbKeys.ItemIndex", 0, 0, kSelectedKeyEntry);
  ::SendMessageW(Control(idCmbKeys), CB_SETCURSEL, static_cast<WPARAM>(index), 0);
  const std::string text = storage.ReadString("edtSearch.Text").value_or(std::string());
  ::SetWindowTextW(Control(idEdtSearch), win::WideFromUtf8(text).c_str());
}

// The names must stay equal to those in LoadOptions, or a saved option is no longer found.
void TfrmSearch::StoreOptions() {
  settings::FormStorage storage("frmSearch");
  storage.WriteBool("CheckBox1.Checked", Checked(idCheckBox1));
  storage.WriteBool("CheckBox2.Checked", Checked(idCheckBox2));
  storage.WriteBool("CheckBox3.Checked", Checked(idCheckBox3));
  storage.WriteBool("CheckBox4.Checked", Checked(idCheckBox4));
  storage.WriteInt("cmbKeys.ItemIndex", static_cast<int>(::SendMessageW(Control(idCmbKeys), CB_GETCURSEL, 0, 0)));
  storage.WriteString("edtSearch.Text", win::Utf8WindowText(Control(idEdtSearch)));
}

void TfrmSearch::OnCommand(int id, int code) {
  // BN_CLICKED is 0, which a menu command also carries in the high word. The notifications of the
  // combo box and the edit have other codes and end here.
  if (code != BN_CLICKED && id != idImBrowserzeigen1) return;
  switch (id) {
    case idCheckBox1:
      CheckBox1Click();
      break;
    case idCheckBox2:
      CheckBox2Click();
      break;
    case idCheckBox3:
      CheckBox3Click();
      break;
    case idCheckBox5:
      CheckBox5Click();
      break;
    case idBtnSearch:
      // Enter reaches here through the default button even while it is disabled.
      if (::IsWindowEnabled(Control(idBtnSearch))) btnSearchClick();
      break;
    case idBtnStop:
      if (::IsWindowEnabled(Control(idBtnStop))) btnStopClick();
      break;
    case idImBrowserzeigen1:
      ImBrowserzeigen1Click();
      break;
    default:
      break;
  }
}

LRESULT TfrmSearch::OnNotify(NMHDR* hdr) {
  if (hdr->idFrom != static_cast<UINT_PTR>(idListView1)) return 0;
  if (hdr->code == NM_DBLCLK) {
    ListView1DblClick(reinterpret_cast<NMITEMACTIVATE*>(hdr)->iItem);
    return 0;
  }
  if (hdr->code != LVN_GETDISPINFOW) return 0;
  auto* info = reinterpret_cast<NMLVDISPINFOW*>(hdr);
  LVITEMW& item = info->item;
  if (!(item.mask & LVIF_TEXT) || !item.pszText || item.cchTextMax <= 0) return 0;
  // The list may ask for a row that rows_ no longer has; it gets an empty text instead of a read
  // past the end.
  if (item.iItem < 0 || static_cast<std::size_t>(item.iItem) >= rows_.size()) {
    item.pszText[0] = L'\0';
    return 0;
  }
  const reg::TResultRow& row = rows_[static_cast<std::size_t>(item.iItem)];
  const std::string* cells[] = {&row.Typ, &row.Root, &row.Key, &row.Value, &row.Data};
  const std::string* cell = item.iSubItem >= 0 && item.iSubItem < 5 ? cells[item.iSubItem] : nullptr;
  const std::wstring text = cell ? win::WideFromUtf8(*cell) : std::wstring();
  // Copies at most cchTextMax - 1 characters and always ends with a null: a buffer of 260 takes
  // 259 characters of a longer text, so long data is cut in the display while rows_ keeps it
  // whole.
  lstrcpynW(item.pszText, text.c_str(), item.cchTextMax);
  return 0;
}

void TfrmSearch::OnContextMenu(HWND from, LPARAM lp) {
  if (from != Control(idListView1)) return;
  // The macros keep the sign, as screen coordinates are negative on a monitor left of or above the
  // main one.
  POINT pt{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
  if (lp == -1) {
    // From the keyboard: at the selected row, or at the list's corner.
    RECT r{};
    const int selected = ListView_GetNextItem(from, -1, LVNI_SELECTED);
    if (selected < 0 || !ListView_GetItemRect(from, selected, &r, LVIR_LABEL)) ::GetClientRect(from, &r);
    // The menu opens below the row's label, so the row it applies to stays readable. The position
    // is in client coordinates and is converted next.
    pt = {r.left, r.bottom};
    ::ClientToScreen(from, &pt);
  }
  ::TrackPopupMenu(PopupMenu1.Get(), TPM_LEFTALIGN | TPM_RIGHTBUTTON, pt.x, pt.y, 0, hwnd(), nullptr);
}

LRESULT TfrmSearch::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_CREATE:
      // The controls come first, since Layout moves them and the worker is created with the window
      // handle.
      CreateControls();
      FormCreate();
      Layout();
      return 0;
    case WM_SIZE:
      Layout();
      return 0;
    case WM_SHOWWINDOW:
      // lParam 0: a ShowWindow call, not an owner being restored.
      if (wp && lp == 0) OnShowing();
      return Default(msg, wp, lp);
    case WM_COMMAND:
      OnCommand(LOWORD(wp), HIWORD(wp));
      return 0;
    case WM_NOTIFY:
      return OnNotify(reinterpret_cast<NMHDR*>(lp));
    case WM_CONTEXTMENU:
      OnContextMenu(reinterpret_cast<HWND>(wp), lp);
      return 0;
    case WM_CTLCOLORSTATIC:
      // A disabled edit asks for its colours with the static message, not the edit one. The system
      // brush returned belongs to Windows and must not be deleted.
      if (reinterpret_cast<HWND>(lp) == Control(idEdtSearch) && !::IsWindowEnabled(Control(idEdtSearch))) {
        ::SetBkColor(reinterpret_cast<HDC>(wp), ::GetSysColor(COLOR_INACTIVECAPTION));
        return reinterpret_cast<LRESULT>(::GetSysColorBrush(COLOR_INACTIVECAPTION));
      }
      return Default(msg, wp, lp);
    case DM_GETDEFID:
      // A plain window isn't a dialog, so it has to name its default button itself when the dialog
      // keyboard handling asks.
      return MAKELRESULT(idBtnSearch, DC_HASDEFID);
    case WM_TIMER:
      if (wp == kRowsTimer) AddRowsFromWorker();
      return 0;
    case kFinishMessage:
      // A finish message can still be queued when its job was already wound up by FormClose; the
      // number keeps it from ending a later search.
      if (worker_ && worker_->Exists() && wp == worker_->Number()) FinishWorker(wp);
      return 0;
    case WM_CLOSE:
      // Default isn't called, because it would destroy the window; it is only hidden and keeps its
      // rows for the next Show.
      FormClose();
      return 0;
    case WM_DESTROY:
      FormDestroy();
      return 0;
    default:
      return Default(msg, wp, lp);
  }
}

}  // namespace vsk::search
