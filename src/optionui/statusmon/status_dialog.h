// What every status-monitor dialog shares: the program icon, the caption from the command's title, the
// raise request to itself at the end of its set-up, and F1 answered as handled.
#pragma once
#include <afxwin.h>

#include <functional>

class CStatusDialog : public CDialog {
 public:
  CStatusDialog(UINT templateId, HICON icon, const CString& title) : CDialog(templateId), icon_(icon), title_(title) {}
  // Called on the dialog's thread once its window exists, before it is raised.
  std::function<void(CStatusDialog*)> on_open;

 protected:
  BOOL OnInitDialog() override;
  // Sends the raise request that the caption hook answers.
  void Raise() { SendMessage(1127); }
  BOOL OnHelpInfo(void*) { return TRUE; }

  HICON icon_;
  CString title_;

  DECLARE_MESSAGE_MAP()
};
