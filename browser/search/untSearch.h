#pragma once
// The search window: a root key or "Alle", a search text and what to search,
// a worker that runs the search, and the result list, from which a hit can
// be shown in the main window. Created hidden at start; Show() brings it up.

#include <windows.h>

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "browser/registry/unitEXRegistry.h"
#include "browser/search/SearchWorker.h"
#include "browser/winbase/WinHandles.h"
#include "browser/winbase/Window.h"

namespace vsk::search {

// What a search is started with, taken from the controls on the window thread.
struct TSearchJob {
  std::string Text;        // UTF-8
  int RootIndex = 0;       // entry of cmbKeys; 0 is "Alle", kSelectedKeyEntry the main window's key
  reg::Key BelowRoot = 0;  // with kSelectedKeyEntry: the key's root and sub path
  std::string BelowPath;
  bool KeyNames = false;      // CheckBox1
  bool ValueNames = false;    // CheckBox2
  bool StringData = false;    // CheckBox3
  bool WholeString = false;   // CheckBox4
  bool LongKeyNames = false;  // CheckBox5
};

// The entry of cmbKeys after the five roots: the key selected in the main
// window and everything below it.
inline constexpr int kSelectedKeyEntry = 6;

class TfrmSearch final : public win::Window {
 public:
  // gotoRegPath gets a path in the browser's form (short root name,
  // backslash, sub path), UTF-8.
  TfrmSearch(HWND mainWindow, std::function<bool(const std::string&)> gotoRegPath);
  ~TfrmSearch() override;

  // A double-click on a result shows it through showInBrowser: the path in
  // the browser's form and the value's name (empty for a row that names
  // none). Without it the double-click goes to the path like "Im Browser
  // zeigen".
  void SetShowInBrowser(std::function<void(const std::string& path, const std::string& valueName)> showInBrowser) {
    showInBrowser_ = std::move(showInBrowser);
  }
  // The path (browser form) of the key selected in the main window, empty
  // when none is.
  void SetSelectedKey(std::function<std::string()> selectedKey) { selectedKey_ = std::move(selectedKey); }

  HWND Create();  // hidden
  void Show();    // shows it, or brings it to the front

  // The controls keep the names of the form they come from; what each is:
  enum ControlId : int {
    idPanel1 = 100,  // the upper panel: what to search and the buttons
    idPanel2,        // the lower panel: the result list
    idPanel3,        // the panel that holds the two others
    idLabel1,        // "Suchen nach: "
    idLabel2,        // "Suchen in:"
    idCmbKeys,
    idEdtSearch,
    idGroupBox1,  // "Suchoptionen", the frame of the five check boxes
    idCheckBox1,  // "Schlüssel": key names
    idCheckBox2,  // "Werte": value names
    idCheckBox3,  // "Daten (nur REG_SZ)": string data
    idCheckBox4,  // "Ganze Zeichenfolge vergleichen": whole match
    idCheckBox5,  // "Nur überlange Schlüssel (>256)": long key names only
    idBtnSearch,
    idBtnStop,
    idBtnCancel,
    idListView1,               // the result list
    idStatusBar1,              // the state of the search; where it searches and what it found
    idImBrowserzeigen1 = 200,  // "Im Browser zeigen" in the result list's pop-up menu
  };
  HWND Control(int id) const;
  // The status bar's texts, as they show: part 0 the state of the search,
  // part 1 what it searches below and, when it has ended, what it found.
  std::wstring StatusText(int part = 0) const;
  // Rows in the list, in order (what the list view shows).
  const std::vector<reg::TResultRow>& Rows() const { return rows_; }
  bool WorkerExists() const { return worker_ && worker_->Exists(); }
  // The worker's job has returned; for measuring how fast a stop takes.
  bool WorkerEnded() const { return worker_ && worker_->Ended(); }
  HWND WaitDialog() const { return worker_ ? worker_->WaitDialog() : nullptr; }

  // Handlers, named as the controls' events they serve.
  void FormCreate();
  void FormShow();
  void FormClose();
  void FormDestroy();
  // Whether one of the boxes that choose what to search is checked.
  bool CheckSelected() const;
  void CheckBox1Click();  // "Schlüssel" clicked
  void CheckBox2Click();  // "Werte" clicked
  void CheckBox3Click();  // "Daten (nur REG_SZ)" clicked
  // "Nur überlange Schlüssel (>256)" clicked: while it is checked the other
  // options and the search text are disabled.
  void CheckBox5Click();
  void btnSearchClick();
  void btnStopClick();
  // "Im Browser zeigen": the main window goes to the key of the selected row.
  void ImBrowserzeigen1Click();
  // A double-click on a result row shows it in the main window.
  void ListView1DblClick(int row);
  // The search itself, on the worker thread (the worker is the form's
  // thread component, JvThread1): touches no control.
  void JvThread1Execute(const TSearchJob& job);
  // On the window thread once the worker has ended, also after an error.
  void JvThread1Finish();

 protected:
  LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp) override;

 private:
  void CreateControls();
  void OnShowing();
  void Layout();
  void OnCommand(int id, int code);
  LRESULT OnNotify(NMHDR* hdr);
  void OnContextMenu(HWND from, LPARAM lp);
  void OnWorkerFinished();
  void FinishWorker(WPARAM number);
  // Rows the worker found, taken over on the window thread.
  void AddRowsFromWorker();
  void ClearList();
  void SetStatus(const std::wstring& text, int part = 0);
  // The path of a result row in the browser's form.
  std::string BrowserPath(const reg::TResultRow& row) const;
  bool Checked(int id) const;
  void SetChecked(int id, bool on);
  void Enable(int id, bool on);
  void LoadOptions();
  void StoreOptions();

  HWND mainWindow_;
  std::function<bool(const std::string&)> gotoRegPath_;
  std::function<void(const std::string&, const std::string&)> showInBrowser_;
  std::function<std::string()> selectedKey_;
  std::unique_ptr<reg::TExRegistry> Registry;
  std::unique_ptr<TSearchWorker> worker_;
  win::UniqueFont font_;
  win::UniqueMenu PopupMenu1;  // the result list's pop-up menu
  HWND panel1_ = nullptr, panel2_ = nullptr, panel3_ = nullptr;
  HWND controls_[idStatusBar1 - idPanel1 + 1] = {};
  std::wstring status_[2];
  bool optionsLoaded_ = false;
  bool destroyed_ = false;

  std::vector<reg::TResultRow> rows_;
  // The hand-over from the worker: it appends here, the window thread takes
  // the whole batch on its timer and when the worker has ended.
  std::mutex pendingMutex_;
  std::vector<reg::TResultRow> pending_;
};

}  // namespace vsk::search
