// The extended dialog: the same modal and modeless runs as CDialog.
#pragma once
#include "afxwin.h"

class CDialogEx : public CDialog {
 public:
  explicit CDialogEx(UINT templateId, CWnd* parent = nullptr) : CDialog(templateId, parent) {}
};
