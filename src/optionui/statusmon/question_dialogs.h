// The two questions that answer "resume" or "cancel": resume from a page, and the label winder.
#pragma once
#include "status_dialog.h"

class CAnswerQuestion : public CStatusDialog {
 public:
  CAnswerQuestion(UINT templateId, HICON icon, const CString& title) : CStatusDialog(templateId, icon, title) {}
  // The modal run's result (2 once shown, -1 not shown) and the answer: 1 resume, 2 cancel, 0 none.
  virtual INT_PTR DoModalAnswer(DWORD* answer);

 protected:
  BOOL OnInitDialog() override;
  // Fills the dialog's own lines before it is raised.
  virtual void ShowLines() {}
  void OnOK() override {}
  void OnCancel() override;
  void OnResume();
  DECLARE_MESSAGE_MAP()

 private:
  DWORD answer_ = 0;
};

class CReprintConfirm : public CAnswerQuestion {
 public:
  CReprintConfirm(HICON icon, const CString& title, DWORD page);

 protected:
  void ShowLines() override;

 private:
  DWORD page_;
};

class CTWPrintConfirm : public CAnswerQuestion {
 public:
  CTWPrintConfirm(HICON icon, const CString& title);
};
