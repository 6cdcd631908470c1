// The main dialog: Apply confirms and starts a run, the status list shows its readings and outcome.
#pragma once
#include <afxwin.h>

#include <memory>

#include "restart_run.h"
#include "restart_worker.h"

class COrbOuRestartDlg : public CDialog {
 public:
  explicit COrbOuRestartDlg(RestartRun& run, CWnd* parent = nullptr);
  ~COrbOuRestartDlg() override;

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  BOOL PreTranslateMessage(MSG* msg) override;
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  LRESULT OnRestartFinished(WPARAM, LPARAM);
  DECLARE_MESSAGE_MAP()

 private:
  void StartRun();
  void JoinWorker();
  void Report();

  RestartRun& run_;
  HICON icon_;
  CListBox status_;
  std::unique_ptr<CRestartProcThread> worker_;
  bool workerRunning_ = false;
};
