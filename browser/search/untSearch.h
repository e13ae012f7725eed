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
  std::string Text;        // ANSI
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
  // backslash, sub path), ANSI.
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

  enum ControlId : int {
    idPanel1 = 100,
    idPanel2,
    idPanel3,
    idLabel1,
    idLabel2,
    idCmbKeys,
    idEdtSearch,
    idGroupBox1,
    idCheckBox1,
    idCheckBox2,
    idCheckBox3,
    idCheckBox4,
    idCheckBox5,
    idBtnSearch,
    idBtnStop,
    idBtnCancel,
    idListView1,
    idStatusBar1,
    idImBrowserzeigen1 = 200,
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

  // Handlers.
  void FormCreate();
  void FormShow();
  void FormClose();
  void FormDestroy();
  bool CheckSelected() const;
  void CheckBox1Click();
  void CheckBox2Click();
  void CheckBox3Click();
  void CheckBox5Click();
  void btnSearchClick();
  void btnStopClick();
  void ImBrowserzeigen1Click();
  void ListView1DblClick(int row);
  void JvThread1Execute(const TSearchJob& job);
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
  win::UniqueMenu PopupMenu1;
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
