// The question before a run: "はい(&Y)" ends it with 1.
#pragma once
#include <afxwin.h>

class CConfirmStartDlg : public CDialog {
 public:
  explicit CConfirmStartDlg(CWnd* parent = nullptr);

 protected:
  BOOL OnInitDialog() override;
};
