/*
 * Prepares the window, then hands it to on_open before derived classes finish their set-up.
 */
#include "status_dialog.h"

BEGIN_MESSAGE_MAP(CStatusDialog, CDialog)
ON_WM_HELPINFO()
END_MESSAGE_MAP()

BOOL CStatusDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  SetIcon(icon_, TRUE);
  SetIcon(icon_, FALSE);
  SetWindowText(title_);
  if (on_open) on_open(this);
  return TRUE;
}
