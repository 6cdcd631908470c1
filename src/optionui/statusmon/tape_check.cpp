/*
 * Shows modal questions that return the button as the dialog result and the state of the "don't
 * show" box as 0 or 1 through DoModalCheck. The box is read in OnOK and OnCancel, because its
 * window no longer exists once DoModal returns. The tape question first sets its two width lines
 * and widens controls and window to fit them, and only then is it raised and the beep played.
 */
#include "tape_check.h"

#include <wingdi.h>

#include "media_table.h"
#include "res/statusmon_res.h"

namespace {

// The sound a question makes as it comes up: the plain beep, not one of the system sounds.
constexpr UINT kSimpleBeep = 0xFFFFFFFF;

// The text's width in the control's font.
int TextWidth(HWND control, const CString& text) {
  HDC dc = CreateCompatibleDC(nullptr);
  // A width of 0 makes SetLine leave the control as it is.
  if (!dc) return 0;
  HGDIOBJ font = reinterpret_cast<HGDIOBJ>(SendMessageW(control, WM_GETFONT, 0, 0));
  // If the control reports no font, the text is measured in the DC's default one.
  HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
  SIZE size{};
  GetTextExtentPoint32W(dc, text, text.GetLength(), &size);
  // The font belongs to the control, so it is taken out of the DC before the DC is deleted.
  if (old) SelectObject(dc, old);
  DeleteDC(dc);
  return size.cx;
}

// Widens the window by `more`, keeping its left edge.
void Widen(HWND hwnd, int more) {
  RECT r{};
  GetWindowRect(hwnd, &r);
  if (HWND parent = GetParent(hwnd)) MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
  SetWindowPos(hwnd, nullptr, 0, 0, r.right - r.left + more, r.bottom - r.top, SWP_NOMOVE | SWP_NOZORDER);
}

}  // namespace

INT_PTR CTapeCheck::DoModalCheck(DWORD* check) {
  // Cleared first, so a dialog that cannot be shown reports the box as unchecked.
  check_ = 0;
  const INT_PTR result = DoModal();
  if (check) *check = check_;
  return result;
}

void CTapeCheck::DoDataExchange(CDataExchange* dx) {
  DDX_Control(dx, IDC_DONT_SHOW, dont_show_);
  DDX_Control(dx, IDC_SET_WIDTH, set_width_);
  DDX_Control(dx, IDC_LOADED_WIDTH, loaded_width_);
  DDX_Control(dx, IDC_LOW_TAPE, low_tape_);
}

// Shows the width line; the amount the control had to grow to hold it.
int CTapeCheck::SetLine(int id, DWORD code, DWORD is_number) {
  CWnd& line = id == IDC_SET_WIDTH ? static_cast<CWnd&>(set_width_) : loaded_width_;
  const CString text = WidthText(code, is_number != 0);
  line.SetWindowText(text);
  // Number lines keep the template's width; only names and unlisted codes are measured.
  if (is_number) return 0;
  RECT r{};
  line.GetWindowRect(&r);
  // A text 180 pixels wide in a control of 150 gives 30; a text that fits gives 0 or less and
  // changes nothing.
  const int more = TextWidth(line.m_hWnd, text) - (r.right - r.left);
  if (more <= 0) return 0;
  Widen(line.m_hWnd, more);
  return more;
}

BOOL CTapeCheck::OnInitDialog() {
  CStatusDialog::OnInitDialog();
  const int set_more = SetLine(IDC_SET_WIDTH, values_.set_code, values_.set_is_number);
  const int loaded_more = SetLine(IDC_LOADED_WIDTH, values_.loaded_code, values_.loaded_is_number);
  // The larger growth covers both lines: 30 and 12 widen the window by 30, not 42.
  const int more = set_more > loaded_more ? set_more : loaded_more;
  if (more > 0) Widen(m_hWnd, more);
  if (values_.low_tape == 1) {
    CString low;
    low.LoadString(IDS_LOW_TAPE);
    low_tape_.SetWindowText(low);
  }
  Raise();
  MessageBeep(kSimpleBeep);
  return TRUE;
}

void CTapeCheck::ReadCheck() { check_ = dont_show_.GetCheck() == BST_CHECKED ? 1 : 0; }

void CTapeCheck::OnOK() {
  ReadCheck();
  EndDialog(IDOK);
}

void CTapeCheck::OnCancel() {
  ReadCheck();
  EndDialog(IDCANCEL);
}

INT_PTR CCheckQuestion::DoModalCheck(DWORD* check) {
  check_ = 0;
  const INT_PTR result = DoModal();
  if (check) *check = check_;
  return result;
}

void CCheckQuestion::DoDataExchange(CDataExchange* dx) { DDX_Control(dx, IDC_DONT_SHOW, dont_show_); }

BOOL CCheckQuestion::OnInitDialog() {
  CStatusDialog::OnInitDialog();
  Raise();
  MessageBeep(kSimpleBeep);
  return TRUE;
}

void CCheckQuestion::OnOK() {
  check_ = dont_show_.GetCheck() == BST_CHECKED ? 1 : 0;
  EndDialog(IDOK);
}

void CCheckQuestion::OnCancel() {
  check_ = dont_show_.GetCheck() == BST_CHECKED ? 1 : 0;
  EndDialog(IDCANCEL);
}

CDakokuCheck::CDakokuCheck(HICON icon, const CString& title, CWnd* parent)
    : CCheckQuestion(IDD_STAMP_CHECK, icon, title) {
  // The base constructors take no parent, so it is set here, before DoModal uses it as the owner.
  m_pParentWnd = parent;
}

CSumijiCheck::CSumijiCheck(HICON icon, const CString& title, CWnd* parent)
    : CCheckQuestion(IDD_INK_CHECK, icon, title) {
  m_pParentWnd = parent;
}
