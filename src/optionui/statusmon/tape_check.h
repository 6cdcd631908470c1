// The questions before printing: the tape check (set and loaded tape width, optionally the low-tape
// line) and the two check dialogs whose templates this program does not carry.
#pragma once
#include "status_dialog.h"

struct TapeCheckValues {
  DWORD set_code = 0, loaded_code = 0;
  DWORD set_is_number = 0, loaded_is_number = 0;
  DWORD low_tape = 0;
};

class CTapeCheck : public CStatusDialog {
 public:
  CTapeCheck(UINT templateId, HICON icon, const CString& title, const TapeCheckValues& values)
      : CStatusDialog(templateId, icon, title), values_(values) {}
  // The dialog result (1 OK, 2 Cancel, -1 not shown) and the state of "do not show" at the end.
  virtual INT_PTR DoModalCheck(DWORD* check);

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;

 private:
  int SetLine(int id, DWORD code, DWORD is_number);
  void ReadCheck();
  TapeCheckValues values_;
  CButton dont_show_;
  CStatic set_width_, loaded_width_, low_tape_;
  DWORD check_ = 0;
};

// The stamping and ink questions: "do not show" and OK or Cancel.
class CCheckQuestion : public CStatusDialog {
 public:
  using CStatusDialog::CStatusDialog;
  virtual INT_PTR DoModalCheck(DWORD* check);

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;

 private:
  CButton dont_show_;
  DWORD check_ = 0;
};

class CDakokuCheck : public CCheckQuestion {
 public:
  CDakokuCheck(HICON icon, const CString& title, CWnd* parent);
};

class CSumijiCheck : public CCheckQuestion {
 public:
  CSumijiCheck(HICON icon, const CString& title, CWnd* parent);
};
