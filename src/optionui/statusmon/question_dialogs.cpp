/*
 * Runs a modal question whose outcome travels in answer_, because both buttons give the same
 * dialog result. DoModalAnswer clears it, shows the dialog and copies out what OnResume or
 * OnCancel stored.
 */
#include "question_dialogs.h"

#include "res/statusmon_res.h"

BEGIN_MESSAGE_MAP(CAnswerQuestion, CStatusDialog)
ON_COMMAND(IDC_RESUME, &CAnswerQuestion::OnResume)
ON_COMMAND(IDC_WINDER_RESUME, &CAnswerQuestion::OnResume)
END_MESSAGE_MAP()

INT_PTR CAnswerQuestion::DoModalAnswer(DWORD* answer) {
  answer_ = 0;
  const INT_PTR result = DoModal();
  // Still 0 when the dialog could not be shown, which sets that case apart from a cancel, 2.
  if (answer) *answer = answer_;
  return result;
}

BOOL CAnswerQuestion::OnInitDialog() {
  CStatusDialog::OnInitDialog();
  // Derived classes put their own text in here, after the base set-up.
  ShowLines();
  Raise();
  return TRUE;
}

void CAnswerQuestion::OnCancel() {
  answer_ = 2;
  EndDialog(IDCANCEL);
}

// The resume button answers 1; both buttons end the dialog with Cancel.
void CAnswerQuestion::OnResume() {
  answer_ = 1;
  EndDialog(IDCANCEL);
}

CReprintConfirm::CReprintConfirm(HICON icon, const CString& title, DWORD page)
    : CAnswerQuestion(IDD_REPRINT, icon, title), page_(page) {}

void CReprintConfirm::ShowLines() {
  CString format, text;
  format.LoadString(IDS_RESUME_PAGE);
  text.Format(format, static_cast<int>(page_));
  SetDlgItemText(IDC_RESUME_PAGE, text);
}

CTWPrintConfirm::CTWPrintConfirm(HICON icon, const CString& title)
    : CAnswerQuestion(IDD_WINDER, icon, title) {}
