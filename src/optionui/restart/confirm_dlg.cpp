/*
 * Asks the user to confirm a run, placing the system question icon on the dialog as a child
 * control when it opens.
 */
#include "confirm_dlg.h"

#include "res/restart_res.h"

namespace {

constexpr RECT kIconRect{7, 7, 30, 30};  // pixels
constexpr UINT kIconId = 0xFFFF;

}  // namespace

CConfirmStartDlg::CConfirmStartDlg(CWnd* parent) : CDialog(IDD_CONFIRM_START, parent) {}

BOOL CConfirmStartDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  HWND icon = ::CreateWindowExW(0, u"STATIC", u"Comfirm Start Icon", WS_CHILD | WS_VISIBLE | SS_ICON, kIconRect.left,
                                kIconRect.top, kIconRect.right - kIconRect.left, kIconRect.bottom - kIconRect.top,
                                m_hWnd, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(kIconId)),
                                AfxGetInstanceHandle(), nullptr);
  // The system icon is shared, so nothing has to destroy it; without the control the dialog still
  // opens and asks.
  if (icon) ::SendMessageW(icon, STM_SETICON, reinterpret_cast<WPARAM>(::LoadIconW(nullptr, IDI_QUESTION)), 0);
  return TRUE;
}
