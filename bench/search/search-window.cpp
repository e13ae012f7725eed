// search-window.exe MODE FLAGS TEXT [ARG]: the search window under load.
//   rows FLAGS TEXT [N]  the same "Alle" search headless (no row shown) and in
//                        the window (every row shown), N rounds in turn;
//                        prints the best time of each.
//   stop FLAGS TEXT MS   starts the search, presses "Stop" after MS ms and
//                        measures until the worker has ended (five times).
//   shot FLAGS TEXT S    runs the search and keeps the window up S seconds.
// FLAGS: 1 key names, 2 value names, 4 string data, 8 long key names.

#include <windows.h>

#include <commctrl.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bench/search/common.h"
#include "browser/search/untSearch.h"
#include "browser/winbase/UiServices.h"
#include "browser/winbase/WinText.h"

namespace {

using namespace vsk;
using F = search::TfrmSearch;

// Boxes go to the console: nobody is there to answer them.
class ConsoleUi final : public win::UiServices {
 public:
  int MessageBox(HWND, const std::wstring& text, const std::wstring&, UINT) override {
    std::fprintf(stderr, "box: %s\n", win::Utf8FromWide(text).c_str());
    return IDOK;
  }
  void ShellOpen(HWND, const std::wstring&) override {}
};

void PumpFor(double ms) {
  const double end = bench::NowMs() + ms;
  while (bench::NowMs() < end) {
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    win::PumpMessages();
  }
}

void PumpUntilIdle(F& form) {
  while (form.WorkerExists()) {
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    win::PumpMessages();
  }
}

void Prepare(F& form, int flags, const char* text) {
  const std::pair<int, int> boxes[] = {{1, F::idCheckBox1}, {2, F::idCheckBox2}, {4, F::idCheckBox3},
                                       {8, F::idCheckBox5}};
  for (auto [bit, id] : boxes) {
    const bool want = (flags & bit) != 0;
    const bool is = ::SendMessageW(form.Control(id), BM_GETCHECK, 0, 0) == BST_CHECKED;
    if (want != is) ::SendMessageW(form.Control(id), BM_CLICK, 0, 0);
  }
  if (::SendMessageW(form.Control(F::idCheckBox4), BM_GETCHECK, 0, 0) == BST_CHECKED)
    ::SendMessageW(form.Control(F::idCheckBox4), BM_CLICK, 0, 0);
  ::SetWindowTextW(form.Control(F::idEdtSearch), win::WideFromUtf8(text).c_str());
  ::SendMessageW(form.Control(F::idCmbKeys), CB_SETCURSEL, 0, 0);
}

double Headless(int flags, const char* text, std::uint64_t& rows) {
  reg::TExRegistry ex;
  rows = 0;
  ex.SetResultSink([&rows](reg::TResultRow&&) { ++rows; });
  const double start = bench::NowMs();
  for (reg::Key root : bench::kAllRoots) {
    ex.SetSearchRoot(root);
    ex.Search(text, static_cast<std::uint8_t>(flags), false);
  }
  return bench::NowMs() - start;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: search-window rows|stop|shot FLAGS TEXT [ARG]\n");
    return 2;
  }
  const char* mode = argv[1];
  const int flags = std::atoi(argv[2]);
  const char* text = argv[3];
  const double arg = argc > 4 ? std::atof(argv[4]) : 0;
  ConsoleUi ui;
  win::SetUi(&ui);
  INITCOMMONCONTROLSEX icc{sizeof icc, ICC_LISTVIEW_CLASSES | ICC_BAR_CLASSES};
  ::InitCommonControlsEx(&icc);
  HWND main = ::CreateWindowExW(0, L"STATIC", L"vskRegistryBrowser", WS_OVERLAPPEDWINDOW, 0, 0, 1000, 700, nullptr,
                                nullptr, ::GetModuleHandleW(nullptr), nullptr);
  F form(main, [](const std::string&) { return true; });
  form.Create();
  form.Show();
  Prepare(form, flags, text);
  PumpFor(200);

  if (std::strcmp(mode, "rows") == 0) {
    // Rounds taken in turn, the best of each kind kept: the machine's load
    // varies more between runs than the two differ.
    const int rounds = arg >= 1 ? static_cast<int>(arg) : 1;
    std::uint64_t rows = 0;
    double none = 0, shown = 0;
    for (int i = 0; i < rounds; ++i) {
      const double n = Headless(flags, text, rows);
      const double start = bench::NowMs();
      ::SendMessageW(form.Control(F::idBtnSearch), BM_CLICK, 0, 0);
      PumpUntilIdle(form);
      const double s = bench::NowMs() - start;
      none = (i == 0 || n < none) ? n : none;
      shown = (i == 0 || s < shown) ? s : shown;
    }
    std::printf("rows=%llu shown_rows=%zu none_ms=%.0f shown_ms=%.0f\n", static_cast<unsigned long long>(rows),
                form.Rows().size(), none, shown);
  } else if (std::strcmp(mode, "stop") == 0) {
    double worst = 0, sum = 0;
    constexpr int kRounds = 5;
    for (int i = 0; i < kRounds; ++i) {
      ::SendMessageW(form.Control(F::idBtnSearch), BM_CLICK, 0, 0);
      PumpFor(arg);
      if (!form.WorkerExists()) {
        std::fprintf(stderr, "the search ended before the stop\n");
        return 1;
      }
      const double start = bench::NowMs();
      ::SendMessageW(form.Control(F::idBtnStop), BM_CLICK, 0, 0);
      while (!form.WorkerEnded()) ::Sleep(0);
      const double took = bench::NowMs() - start;
      worst = took > worst ? took : worst;
      sum += took;
      PumpUntilIdle(form);
    }
    std::printf("stop_worst_ms=%.1f stop_mean_ms=%.1f\n", worst, sum / kRounds);
  } else {
    ::SendMessageW(form.Control(F::idBtnSearch), BM_CLICK, 0, 0);
    PumpUntilIdle(form);
    PumpFor(arg * 1000);
  }
  ::DestroyWindow(main);
  return 0;
}
