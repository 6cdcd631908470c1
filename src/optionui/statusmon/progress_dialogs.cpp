/*
 * Handles the messages that steer the long-running dialogs. The feed and stamping dialogs add just
 * the close message, which ends them with result 1. The printing dialog also takes count, mode and
 * Stop-button messages, and keeps a press in an atomic flag that another thread can read. Set-up
 * fills the texts before the raise request goes out.
 */
#include "progress_dialogs.h"

#include "model_traits.h"
#include "res/statusmon_res.h"
#include "statusmon_messages.h"

BEGIN_MESSAGE_MAP(CTapeFeed, CStatusDialog)
ON_MESSAGE(WM_LMUI_CLOSE_DIALOG, &CTapeFeed::OnCloseDialog)
END_MESSAGE_MAP()

BOOL CTapeFeed::OnInitDialog() {
  CStatusDialog::OnInitDialog();
  Raise();
  return TRUE;
}

LRESULT CTapeFeed::OnCloseDialog(WPARAM, LPARAM) {
  EndDialog(1);
  return 0;
}

CDakokuPrint::CDakokuPrint(HICON icon, const CString& title) : CTapeFeed(IDD_STAMP_PRINT, icon, title) {}

BEGIN_MESSAGE_MAP(CPrinting, CStatusDialog)
ON_MESSAGE(WM_LMUI_CLOSE_DIALOG, &CPrinting::OnCloseDialog)
ON_MESSAGE(WM_LMUI_ENABLE_STOP, &CPrinting::OnEnableStop)
ON_MESSAGE(WM_PRINTING_SET_COUNT, &CPrinting::OnSetCount)
ON_MESSAGE(WM_PRINTING_SET_MODE, &CPrinting::OnSetMode)
END_MESSAGE_MAP()

void CPrinting::DoDataExchange(CDataExchange* dx) { DDX_Control(dx, IDCANCEL, stop_); }

BOOL CPrinting::OnInitDialog() {
  CStatusDialog::OnInitDialog();
  // Mode 18 opens with the reverse text if the model has print modes; other modes, 17 included,
  // open with the plain text.
  ShowState(kModel.print_modes && mode_ == kPrintModeReverse ? IDS_PRINTING_REVERSE : IDS_PRINTING, 0);
  ShowCount(printed_);
  Raise();
  stop_.EnableWindow(FALSE);
  // Greying this menu item also disables the caption's close button.
  if (CMenu* menu = GetSystemMenu(FALSE)) menu->EnableMenuItem(SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
  return TRUE;
}

// Stop: pressed once, it stays pressed; the dialog stays open until the command window closes it.
void CPrinting::OnCancel() {
  stop_pressed_ = true;
  stop_.EnableWindow(FALSE);
}

LRESULT CPrinting::OnCloseDialog(WPARAM, LPARAM) {
  EndDialog(1);
  return 0;
}

LRESULT CPrinting::OnEnableStop(WPARAM enable, LPARAM) {
  // After a press, later enable requests are ignored, so the button cannot come back.
  if (stop_pressed_) return 0;
  stop_.EnableWindow(enable != 0);
  if (enable) stop_.SetFocus();
  return 0;
}

LRESULT CPrinting::OnSetCount(WPARAM count, LPARAM) {
  // Only the low 16 bits are shown, so 65535 is the highest count this message can carry.
  ShowCount(LOWORD(count));
  return 0;
}

LRESULT CPrinting::OnSetMode(WPARAM mode, LPARAM) {
  if (!kModel.print_modes) return 0;
  switch (LOWORD(mode)) {
    case kPrintModeOneByOne:
      ShowState(IDS_PRINTING_ONE_BY_ONE, IDS_SHORT_LABEL_NOTE);
      break;
    case kPrintModeReverse:
      // Note 0 clears the short-label note that an earlier one-by-one mode may have left.
      ShowState(IDS_PRINTING_REVERSE, 0);
      break;
    default:
      ShowState(IDS_PRINTING, 0);
      break;
  }
  return 0;
}

void CPrinting::ShowCount(DWORD count) {
  CString format, text;
  format.LoadString(IDS_PRINT_COUNT);
  text.Format(format, static_cast<int>(count));
  SetDlgItemText(IDC_PRINT_COUNT, text);
}

// Text 2011 and, where the template has it, text 2017 (0: emptied).
void CPrinting::ShowState(UINT state_id, UINT note_id) {
  CString state, note;
  state.LoadString(state_id);
  SetDlgItemText(IDC_PRINT_STATE, state);
  if (note_id) note.LoadString(note_id);
  if (::GetDlgItem(m_hWnd, IDC_PRINT_NOTE)) SetDlgItemText(IDC_PRINT_NOTE, note);
}
