// A form dialog made in memory for the scripted-user tests: a check box, a number edit, a combo box of
// widths, a disabled button, a button that opens a nested modal dialog, OK and Cancel. What its
// dialog held when it ended goes into a Seen record (the dialog's init parameter).
#pragma once
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

namespace control_test {

// A DLGTEMPLATE in memory: the header, then items each DWORD-aligned (class by atom, text, no data).
class TemplateBytes {
 public:
  TemplateBytes(DWORD style, std::u16string_view caption, short cx, short cy) {
    put(style), put(DWORD{0}), put(WORD{0}), put(short{0}), put(short{0}), put(cx), put(cy);
    put(WORD{0}), put(WORD{0}), text(caption);
  }
  void item(DWORD style, short x, short y, short cx, short cy, WORD id, WORD atom, std::u16string_view t) {
    while (bytes_.size() % 4) bytes_.push_back(0);
    put(static_cast<DWORD>(style | WS_CHILD | WS_VISIBLE)), put(DWORD{0}), put(x), put(y), put(cx), put(cy), put(id);
    put(WORD{0xFFFF}), put(atom), text(t), put(WORD{0});
    ++count_;
    std::memcpy(bytes_.data() + 8, &count_, 2);
  }
  const DLGTEMPLATE* get() const { return reinterpret_cast<const DLGTEMPLATE*>(bytes_.data()); }

 private:
  template <class T>
  void put(T v) {
    auto* p = reinterpret_cast<const BYTE*>(&v);
    bytes_.insert(bytes_.end(), p, p + sizeof v);
  }
  void text(std::u16string_view t) {
    for (char16_t c : t) put(static_cast<WORD>(c));
    put(WORD{0});
  }
  std::vector<BYTE> bytes_;
  WORD count_ = 0;
};

constexpr WORD kButton = 0x80, kEdit = 0x81, kCombo = 0x85;
constexpr int kTick = 10, kNumber = 11, kWidth = 12, kLocked = 13, kNested = 14;

struct Seen {
  bool ticked = false;
  std::u16string number, number_at_kill_focus;
  int width = -1;
  INT_PTR result = 0;
};

inline TemplateBytes form() {
  TemplateBytes t(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, u"Robot form", 200, 120);
  t.item(BS_AUTOCHECKBOX | WS_TABSTOP, 8, 8, 80, 10, kTick, kButton, u"Tick");
  t.item(ES_NUMBER | WS_TABSTOP | WS_BORDER, 8, 24, 60, 12, kNumber, kEdit, u"");
  t.item(CBS_DROPDOWNLIST | WS_TABSTOP, 8, 40, 60, 60, kWidth, kCombo, u"");
  t.item(BS_PUSHBUTTON | WS_DISABLED, 100, 8, 50, 14, kLocked, kButton, u"Locked");
  t.item(BS_PUSHBUTTON | WS_TABSTOP, 100, 24, 50, 14, kNested, kButton, u"More");
  t.item(BS_DEFPUSHBUTTON | WS_TABSTOP, 40, 100, 50, 14, IDOK, kButton, u"OK");
  t.item(BS_PUSHBUTTON | WS_TABSTOP, 100, 100, 50, 14, IDCANCEL, kButton, u"Cancel");
  return t;
}

inline INT_PTR CALLBACK nested_proc(HWND d, UINT msg, WPARAM wp, LPARAM) {
  if (msg == WM_INITDIALOG) return TRUE;
  if (msg == WM_COMMAND && (LOWORD(wp) == IDOK || LOWORD(wp) == IDCANCEL)) EndDialog(d, LOWORD(wp));
  return FALSE;
}

inline INT_PTR CALLBACK form_proc(HWND d, UINT msg, WPARAM wp, LPARAM lp) {
  auto* seen = reinterpret_cast<Seen*>(GetWindowLongPtrW(d, DWLP_USER));
  switch (msg) {
    case WM_INITDIALOG:
      SetWindowLongPtrW(d, DWLP_USER, lp);
      for (const char16_t* w : {u"6mm", u"9mm", u"12mm"})
        SendDlgItemMessageW(d, kWidth, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(w));
      return TRUE;
    case WM_COMMAND: {
      int id = LOWORD(wp);
      if (id == kNumber && HIWORD(wp) == EN_KILLFOCUS) {
        char16_t b[32] = {};
        GetDlgItemTextW(d, kNumber, b, 32);
        seen->number_at_kill_focus = b;
      } else if (id == kNested) {
        TemplateBytes t(WS_POPUP | WS_CAPTION | DS_MODALFRAME, u"Nested", 100, 50);
        t.item(BS_DEFPUSHBUTTON | WS_TABSTOP, 20, 20, 50, 14, IDOK, kButton, u"OK");
        DialogBoxIndirectParamW(nullptr, t.get(), d, nested_proc, 0);
      } else if (id == IDOK || id == IDCANCEL) {
        EndDialog(d, id);
      }
      return TRUE;
    }
    case WM_DESTROY: {  // however it ended: by its buttons or by a rule's answer
      seen->ticked = IsDlgButtonChecked(d, kTick) == BST_CHECKED;
      char16_t b[32] = {};
      GetDlgItemTextW(d, kNumber, b, 32);
      seen->number = b;
      seen->width = static_cast<int>(SendDlgItemMessageW(d, kWidth, CB_GETCURSEL, 0, 0));
      return FALSE;
    }
    default:
      return FALSE;
  }
}

}  // namespace control_test
