// A form dialog made in memory for the scripted-user tests: a check box, a number edit, a combo box of
// widths, a disabled button, a button that opens a nested modal dialog, OK and Cancel. What its
// dialog held when it ended goes into a Seen record (the dialog's init parameter).
#pragma once
#include <commctrl.h>
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

namespace control_test {

// A DLGTEMPLATE in memory: the header, then items each DWORD-aligned (class by atom, text, no data).
class TemplateBytes {
 public:
  // Writes the DLGTEMPLATE fields in their fixed order: style, extended style, item count, x, y,
  // cx, cy, then an empty menu, the default dialog class and the caption. The count starts at zero
  // and is patched by head(). No font fields follow the caption, so a style passed here must not
  // include DS_SETFONT.
  TemplateBytes(DWORD style, std::u16string_view caption, short cx, short cy) {
    put(style), put(DWORD{0}), put(WORD{0}), put(short{0}), put(short{0}), put(cx), put(cy);
    put(WORD{0}), put(WORD{0}), text(caption);
  }
  // The 0xFFFF word tells the dialog manager that an atom follows instead of a class name. The
  // closing zero word is the length of the creation data.
  void item(DWORD style, short x, short y, short cx, short cy, WORD id, WORD atom, std::u16string_view t) {
    head(style, x, y, cx, cy, id);
    put(WORD{0xFFFF}), put(atom), text(t), put(WORD{0});
  }
  // For classes without a predefined atom, such as the up-down: the class goes in as a
  // NUL-terminated name.
  void item(DWORD style, short x, short y, short cx, short cy, WORD id, std::u16string_view cls, std::u16string_view t) {
    head(style, x, y, cx, cy, id);
    text(cls), text(t), put(WORD{0});
  }
  // The pointer is into bytes_, so a later item() call or the end of this object invalidates it.
  const DLGTEMPLATE* get() const { return reinterpret_cast<const DLGTEMPLATE*>(bytes_.data()); }

 private:
  // Pads to a DWORD boundary before the item, not after it, so the last item has no padding. In
  // form() the header and caption take 44 bytes and the "Tick" item 34, which ends at 78; the next
  // item then starts at 80.
  void head(DWORD style, short x, short y, short cx, short cy, WORD id) {
    while (bytes_.size() % 4) bytes_.push_back(0);
    put(static_cast<DWORD>(style | WS_CHILD | WS_VISIBLE)), put(DWORD{0}), put(x), put(y), put(cx), put(cy), put(id);
    ++count_;
    // The item count sits at offset 8, behind the two DWORD styles. It is rewritten for each item,
    // so the template is complete after any item() call.
    std::memcpy(bytes_.data() + 8, &count_, 2);
  }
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
// These ids share the WM_COMMAND dispatch with IDOK (1) and IDCANCEL (2), so they must stay clear
// of both.
constexpr int kTick = 10, kNumber = 11, kWidth = 12, kLocked = 13, kNested = 14, kAsk = 15;

// The caller owns the record and must keep it alive until the dialog is destroyed, because the
// last fields are written in WM_DESTROY.
struct Seen {
  bool ticked = false;
  std::u16string number, number_at_kill_focus;
  int width = -1;
  int asked = 0;  // the message box's answer
  INT_PTR result = 0;
};

// Items are created in this order, which is also the tab order. "Locked" has no WS_TABSTOP and is
// disabled.
inline TemplateBytes form() {
  TemplateBytes t(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, u"Robot form", 200, 120);
  t.item(BS_AUTOCHECKBOX | WS_TABSTOP, 8, 8, 80, 10, kTick, kButton, u"Tick");
  t.item(ES_NUMBER | WS_TABSTOP | WS_BORDER, 8, 24, 60, 12, kNumber, kEdit, u"");
  // The height of 60 includes the dropped list, not just the closed box.
  t.item(CBS_DROPDOWNLIST | WS_TABSTOP, 8, 40, 60, 60, kWidth, kCombo, u"");
  t.item(BS_PUSHBUTTON | WS_DISABLED, 100, 8, 50, 14, kLocked, kButton, u"Locked");
  t.item(BS_PUSHBUTTON | WS_TABSTOP, 100, 24, 50, 14, kNested, kButton, u"More");
  t.item(BS_PUSHBUTTON | WS_TABSTOP, 100, 40, 50, 14, kAsk, kButton, u"Ask");
  t.item(BS_DEFPUSHBUTTON | WS_TABSTOP, 40, 100, 50, 14, IDOK, kButton, u"OK");
  t.item(BS_PUSHBUTTON | WS_TABSTOP, 100, 100, 50, 14, IDCANCEL, kButton, u"Cancel");
  return t;
}

// Ends with the id of the command. IDCANCEL is accepted although the dialog has only an OK button,
// since Esc sends it too.
inline INT_PTR CALLBACK nested_proc(HWND d, UINT msg, WPARAM wp, LPARAM) {
  if (msg == WM_INITDIALOG) return TRUE;
  if (msg == WM_COMMAND && (LOWORD(wp) == IDOK || LOWORD(wp) == IDCANCEL)) EndDialog(d, LOWORD(wp));
  return FALSE;
}

// The Seen pointer is available only once WM_INITDIALOG has stored it, so handling for earlier
// messages must not use it.
inline INT_PTR CALLBACK form_proc(HWND d, UINT msg, WPARAM wp, LPARAM lp) {
  auto* seen = reinterpret_cast<Seen*>(GetWindowLongPtrW(d, DWLP_USER));
  switch (msg) {
    case WM_INITDIALOG:
      SetWindowLongPtrW(d, DWLP_USER, lp);
      // Without CBS_SORT the strings keep this order, so Seen::width is 0 for 6mm, 1 for 9mm and 2
      // for 12mm.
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
        // The template is a local, which is enough because the modal call returns only after the
        // nested dialog has ended.
        TemplateBytes t(WS_POPUP | WS_CAPTION | DS_MODALFRAME, u"Nested", 100, 50);
        t.item(BS_DEFPUSHBUTTON | WS_TABSTOP, 20, 20, 50, 14, IDOK, kButton, u"OK");
        DialogBoxIndirectParamW(nullptr, t.get(), d, nested_proc, 0);
      } else if (id == kAsk) {
        seen->asked = MessageBoxW(d, u"Feed the tape now?", u"Question", MB_YESNO | MB_ICONQUESTION);
      } else if (id == IDOK || id == IDCANCEL) {
        EndDialog(d, id);
      }
      return TRUE;
    }
    case WM_DESTROY: {  // however it ended: by its buttons or by a rule's answer
      // A parent gets WM_DESTROY before its children are destroyed, so the controls can still be
      // queried here. In WM_NCDESTROY they would be gone.
      seen->ticked = IsDlgButtonChecked(d, kTick) == BST_CHECKED;
      char16_t b[32] = {};
      GetDlgItemTextW(d, kNumber, b, 32);
      seen->number = b;
      // With nothing selected CB_GETCURSEL gives CB_ERR, which is -1, the same as the field's
      // initial value.
      seen->width = static_cast<int>(SendDlgItemMessageW(d, kWidth, CB_GETCURSEL, 0, 0));
      return FALSE;
    }
    default:
      return FALSE;
  }
}

}  // namespace control_test

namespace control_test {

// The second form: a number edit with an up-down beside it (UDS_SETBUDDYINT, 0..10), a trackbar and
// a tab control of three pages.
constexpr int kCount = 20, kSpin = 21, kLevel = 22, kPages = 23;

inline TemplateBytes second_form() {
  TemplateBytes t(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, u"Robot settings", 200, 120);
  t.item(ES_NUMBER | WS_TABSTOP | WS_BORDER, 8, 8, 40, 12, kCount, kEdit, u"3");
  // UDS_AUTOBUDDY takes the previous window in the Z order as buddy, so this item must come
  // directly after the kCount edit.
  t.item(UDS_SETBUDDYINT | UDS_AUTOBUDDY | UDS_ALIGNRIGHT, 48, 8, 10, 12, kSpin, UPDOWN_CLASSW, u"");
  t.item(WS_TABSTOP, 8, 30, 120, 16, kLevel, TRACKBAR_CLASSW, u"");
  t.item(WS_TABSTOP, 8, 52, 180, 40, kPages, WC_TABCONTROLW, u"");
  t.item(BS_DEFPUSHBUTTON | WS_TABSTOP, 40, 100, 50, 14, IDOK, kButton, u"OK");
  return t;
}

// The three numbers are written only when OK is pressed; scrolls grows while the dialog runs.
struct Settings {
  int count = 0, level = 0, page = -1;
  std::vector<int> scrolls;  // trackbar codes the dialog heard
};

inline INT_PTR CALLBACK second_proc(HWND d, UINT msg, WPARAM wp, LPARAM lp) {
  auto* s = reinterpret_cast<Settings*>(GetWindowLongPtrW(d, DWLP_USER));
  switch (msg) {
    case WM_INITDIALOG: {
      SetWindowLongPtrW(d, DWLP_USER, lp);
      // The range goes in before the position, so that 3 is judged against 0..10. Setting the
      // position also writes it into the buddy edit.
      SendDlgItemMessageW(d, kSpin, UDM_SETRANGE32, 0, 10);
      SendDlgItemMessageW(d, kSpin, UDM_SETPOS32, 0, 3);
      for (const char16_t* name : {u"Paper", u"Graphics", u"Options"}) {
        TCITEMW item{};
        item.mask = TCIF_TEXT;
        item.pszText = const_cast<LPWSTR>(name);
        // An index beyond the number of tabs appends, so 99 keeps the pages in list order: Paper
        // 0, Graphics 1, Options 2.
        SendDlgItemMessageW(d, kPages, TCM_INSERTITEMW, 99, reinterpret_cast<LPARAM>(&item));
      }
      return TRUE;
    }
    case WM_HSCROLL:
      // For a scroll message from a control, lParam is the control's handle and the low word of
      // wParam the code.
      if (GetDlgCtrlID(reinterpret_cast<HWND>(lp)) == kLevel) s->scrolls.push_back(LOWORD(wp));
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wp) == IDOK) {
        // The controls are read before EndDialog, while they surely exist. GetDlgItemInt gives 0
        // for text that is not a number.
        s->count = static_cast<int>(GetDlgItemInt(d, kCount, nullptr, FALSE));
        s->level = static_cast<int>(SendDlgItemMessageW(d, kLevel, TBM_GETPOS, 0, 0));
        s->page = static_cast<int>(SendDlgItemMessageW(d, kPages, TCM_GETCURSEL, 0, 0));
        EndDialog(d, IDOK);
      }
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace control_test
