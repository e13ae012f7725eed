#pragma once
// TfrmAbout: the browser's about box. A fixed-size modal window without
// owner: the program's logo, a link to the web site and one that starts a
// mail, and a version note. The links are opened through the shell
// services (vsk::win::Ui()), so tests can answer them.

#include <windows.h>

#include <memory>
#include <string>

#include "browser/winbase/WinHandles.h"
#include "browser/winbase/Window.h"

namespace vsk::settings {

// Appended to the mail link: the subject of the new mail.
inline constexpr const wchar_t* kMailSubject = L"?Subject= Tarnwell Enquiry";

// Draws the program's logo centred in r: a small key tree and "vsk".
void DrawLogo(HDC dc, const RECT& r);

class TfrmAbout final : public win::Window {
 public:
  enum ControlId : int {
    kBtnOK = IDOK,
    kPnlImage = 1001,
    kImLogo = 1002,
    kPnlContact = 1003,
    kLabelWeb = 1004,
    kLabelMail = 1005,
    kLblAddress = 1006,
  };

  TfrmAbout();
  ~TfrmAbout() override;

  // "frmAbout" until replaced.
  void SetCaption(std::wstring caption);
  // Creates the window, hidden (ShowModal does it when needed).
  HWND CreateForm();
  // Shows the box modally: the other windows of this thread are disabled
  // until it closes. IDOK for the OK button (or Enter), IDCANCEL when it was
  // closed otherwise. The window is gone afterwards.
  int ShowModal();

  HWND Control(ControlId id) const;

  void FormCreate();
  void LabelWebClick();
  void LabelMailClick();

 protected:
  LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp) override;

 private:
  class Panel;

  std::wstring caption_ = L"frmAbout";
  std::wstring web_, mail_;
  std::unique_ptr<Panel> pnlImage_, imLogo_, pnlContact_;
  HWND btnOK_ = nullptr, labelWeb_ = nullptr, labelMail_ = nullptr, lblAddress_ = nullptr;
  win::UniqueFont font_, linkFont_;
  win::UniqueBrush faceBrush_;
  int modalResult_ = 0;
};

}  // namespace vsk::settings
