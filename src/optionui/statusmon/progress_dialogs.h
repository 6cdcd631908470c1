// The dialogs that stay open across commands until the command window closes them: the feed,
// feed-and-cut and cleaning dialog, the stamping dialog and the printing dialog with its Stop button.
#pragma once
#include <atomic>

#include "status_dialog.h"

class CTapeFeed : public CStatusDialog {
 public:
  using CStatusDialog::CStatusDialog;

 protected:
  BOOL OnInitDialog() override;
  LRESULT OnCloseDialog(WPARAM, LPARAM);
  DECLARE_MESSAGE_MAP()
};

class CDakokuPrint : public CTapeFeed {
 public:
  CDakokuPrint(HICON icon, const CString& title);
};

class CPrinting : public CStatusDialog {
 public:
  CPrinting(UINT templateId, HICON icon, const CString& title, DWORD printed, DWORD mode)
      : CStatusDialog(templateId, icon, title), printed_(printed), mode_(mode) {}
  // Written on the dialog's thread, read by the command window while the dialog is open.
  bool StopPressed() const { return stop_pressed_.load(); }

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnInitDialog() override;
  void OnOK() override {}
  void OnCancel() override;
  LRESULT OnCloseDialog(WPARAM, LPARAM);
  LRESULT OnEnableStop(WPARAM enable, LPARAM);
  LRESULT OnSetCount(WPARAM count, LPARAM);
  LRESULT OnSetMode(WPARAM mode, LPARAM);
  DECLARE_MESSAGE_MAP()

 private:
  void ShowCount(DWORD count);
  void ShowState(UINT state_id, UINT note_id);
  CButton stop_;
  DWORD printed_;
  DWORD mode_;
  std::atomic<bool> stop_pressed_{false};
};
