// Making a dialog from its template: the dialog window, its font and base units, each item as a child
// window in template order, then WM_INITDIALOG with the caller's parameter.
#include <wingdi.h>

#include <algorithm>

#include "base/api_edge.h"
#include "user/api_edge.h"
#include "user/context_help.h"
#include "user/dialog_create.h"
#include "user/dialog_state.h"
#include "user/dialog_template.h"
#include "user/modal_loop.h"

namespace winplat::user {
namespace {

// For a template without DS_SETFONT; with these units one dialog unit is 2 pixels in both
// directions.
constexpr SIZE kSystemFontUnits{8, 16};

// a * b / c rounded to the nearest integer, halves away from zero.
int mul_div(int a, int b, int c) {
  // Widened first so that the product cannot overflow an int.
  long long n = static_cast<long long>(a) * b;
  // Adding c to twice the size before dividing by 2c rounds at the half: 5 * 2 / 4 gives (20 + 4)
  // / 8 = 3. The sign is taken off first because integer division truncates towards zero. c must
  // be positive.
  long long q = (2 * (n < 0 ? -n : n) + c) / (2LL * c);
  return static_cast<int>(n < 0 ? -q : q);
}

// A fixed-metric font: the cell is MulDiv(points, 96, 72) pixels high and half as wide, rounded up.
SIZE font_units(WORD points) {
  // 8 points give 768 / 72 = 10.67, so a cell 11 high and (11 + 1) / 2 = 6 wide.
  LONG cell = mul_div(points, 96, 72);
  return {(cell + 1) / 2, cell};
}

HFONT make_font(const DialogTemplate& t, SIZE base) {
  // A negative height asks for that character height rather than a cell height; a weight of 0 in
  // the template means normal.
  return CreateFontW(-base.cy, 0, 0, 0, t.weight ? t.weight : FW_NORMAL, t.italic, 0, 0, t.charset, 0, 0, 0, 0,
                     reinterpret_cast<LPCWSTR>(t.typeface.c_str()));
}

// Turns dialog units into pixels: 4 horizontal units span one base width and 8 vertical units one
// base height. With a base of 6 by 11, x(50) is 300 / 4 = 75 and y(14) is 154 / 8 = 19.25, so 19.
struct Pixels {
  SIZE base;
  int x(int dlu) const { return mul_div(dlu, base.cx, 4); }
  int y(int dlu) const { return mul_div(dlu, base.cy, 8); }
};

// A class or text name as CreateWindowExW takes it; `ordinal` holds an ordinal's 0xFFFF form.
LPCWSTR as_name(const TemplateName& n, WORD (&ordinal)[2], bool is_class) {
  // The result points into n or into `ordinal`, so both must outlive the call it is passed to.
  // Text wins over an ordinal; with neither, a null class makes make_items fail the item, while a
  // missing text is just empty.
  if (!n.text.empty()) return reinterpret_cast<LPCWSTR>(n.text.c_str());
  if (!n.ordinal) return is_class ? nullptr : u"";
  if (is_class) return MAKEINTATOM(n.ordinal);
  ordinal[0] = 0xFFFF;
  ordinal[1] = n.ordinal;
  return reinterpret_cast<LPCWSTR>(ordinal);
}

POINT place(const DialogTemplate& t, HWND parent, const Pixels& px, int cx, int cy) {
  // Centring uses the whole screen and ignores both the parent and the template's position.
  if (t.style & DS_CENTER) return {(GetSystemMetrics(SM_CXSCREEN) - cx) / 2, (GetSystemMetrics(SM_CYSCREEN) - cy) / 2};
  POINT at{px.x(t.x), px.y(t.y)};
  // A child's position is already relative to the parent's client area and DS_ABSALIGN means
  // screen coordinates; the rest are given relative to the parent and need converting.
  if (parent && !(t.style & (WS_CHILD | DS_ABSALIGN))) ClientToScreen(parent, &at);
  return at;
}

bool make_items(HWND dlg, HINSTANCE instance, const DialogTemplate& t, const Pixels& px, HFONT font) {
  for (const auto& item : t.items) {
    WORD cls_ord[2], text_ord[2];
    LPCWSTR cls = as_name(item.cls, cls_ord, true);
    LPCWSTR text = as_name(item.text, text_ord, false);
    LPVOID data = item.creation_data.empty() ? nullptr : const_cast<BYTE*>(item.creation_data.data());
    // For a child window the menu argument carries its id, which is how GetDlgItem finds it.
    HWND h = cls ? CreateWindowExW(item.ex_style | WS_EX_NOPARENTNOTIFY, cls, text, item.style | WS_CHILD,
                                   px.x(item.x), px.y(item.y), px.x(item.cx), px.y(item.cy), dlg,
                                   reinterpret_cast<HMENU>(static_cast<UINT_PTR>(item.id)), instance, data)
                 : nullptr;
    // DS_NOFAILCREATE skips an item that could not be made; otherwise one failure ends the dialog,
    // and create_dialog destroys what was built.
    if (!h) {
      if (t.style & DS_NOFAILCREATE) continue;
      return false;
    }
    if (font) SendMessageW(h, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    keep_template_help_id(h, item.help_id);
  }
  return true;
}

// Clears the pending setup however creation ends.
struct Pending {
  // Without the clearing, a creation that failed before WM_NCCREATE would leave the thread's slot
  // pointing at a DialogSetup on a stack frame that is gone, and the next dialog would pick it up.
  explicit Pending(DialogSetup* s) { pending_dialog() = s; }
  ~Pending() { pending_dialog() = nullptr; }
};

}  // namespace

HWND create_dialog(HINSTANCE instance, const DialogTemplate& t, HWND parent, DLGPROC proc, LPARAM param,
                   std::u16string source, bool modal) {
  auto ds = std::make_shared<DialogState>();
  ds->source = std::move(source);
  ds->modal = modal;
  ds->base = (t.style & DS_SETFONT) ? font_units(t.point_size) : kSystemFontUnits;
  Pixels px{ds->base};
  if (t.style & DS_SETFONT) {
    ds->font = make_font(t, ds->base);
    ds->own_font = ds->font != nullptr;
  }
  int cx = px.x(t.cx), cy = px.y(t.cy);
  POINT at = place(t, parent, px, cx, cy);
  WORD cls_ord[2];
  LPCWSTR cls = t.cls.present() ? as_name(t.cls, cls_ord, true) : WC_DIALOG;
  DialogSetup setup{proc, ds};
  HWND dlg = nullptr;
  {
    Pending pending(&setup);
    dlg = CreateWindowExW(t.ex_style, cls, reinterpret_cast<LPCWSTR>(t.caption.c_str()), t.style & ~WS_VISIBLE, at.x,
                          at.y, cx, cy, parent, nullptr, instance, nullptr);
  }
  if (!dlg) {
    // If the window got as far as WM_NCDESTROY, the handler there deleted the font and cleared
    // own_font, so it is not deleted twice.
    if (ds->own_font) DeleteObject(ds->font);
    return nullptr;
  }
  keep_template_help_id(dlg, t.help_id);
  if (!make_items(dlg, instance, t, px, ds->font)) {
    DestroyWindow(dlg);
    // Set after DestroyWindow, whose own work could overwrite the last error.
    SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
    return nullptr;
  }
  HWND first = next_tab_item(dlg, nullptr, false);
  // TRUE: the dialog manager gives the first tab stop the focus.
  if (deliver_sent(dlg, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), param) && IsWindow(dlg)) {
    // Looked up again because WM_INITDIALOG may have hidden, disabled or added items.
    if (HWND focus = next_tab_item(dlg, nullptr, false)) SetFocus(focus);
  }
  // The dialog procedure may have destroyed the dialog during WM_INITDIALOG.
  if (!IsWindow(dlg)) return nullptr;
  if ((t.style & WS_VISIBLE) && !modal) ShowWindow(dlg, SW_SHOWNORMAL);
  return dlg;
}

namespace {

std::u16string source_name(LPCWSTR name) {
  if (IS_INTRESOURCE(name)) {
    // A number passed as a name is written in the "#" form, so 101 becomes "#101".
    std::u16string s = u"#";
    for (char c : std::to_string(reinterpret_cast<ULONG_PTR>(name))) s += static_cast<char16_t>(c);
    return s;
  }
  return std::u16string(reinterpret_cast<const char16_t*>(name));
}

// The template of a resource, or of caller memory read as far as its own counts go.
std::optional<DialogTemplate> template_of(std::span<const BYTE> bytes) {
  if (bytes.empty()) return std::nullopt;
  auto t = parse_dialog_template(bytes);
  if (!t) SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
  return t;
}

std::span<const BYTE> caller_memory(LPCDLGTEMPLATEW p) {
  return {reinterpret_cast<const BYTE*>(p), static_cast<size_t>(PTRDIFF_MAX)};
}

HWND create_from(HINSTANCE instance, std::span<const BYTE> bytes, HWND parent, DLGPROC proc, LPARAM param,
                 std::u16string source, bool modal) {
  // No parent is allowed, but a handle that names no window is refused before the template is
  // read.
  if (parent && !IsWindow(parent)) return SetLastError(ERROR_INVALID_WINDOW_HANDLE), nullptr;
  auto t = template_of(bytes);
  if (!t) return nullptr;
  return create_dialog(instance, *t, parent, proc, param, std::move(source), modal);
}

INT_PTR modal_from(HINSTANCE instance, std::span<const BYTE> bytes, HWND parent, DLGPROC proc, LPARAM param,
                   std::u16string source) {
  HWND dlg = create_from(instance, bytes, parent, proc, param, std::move(source), true);
  if (!dlg) return -1;
  ModalOutcome out = run_modal(dlg, parent);
  // EndDialog only records the result and wakes the loop, so the window still has to be destroyed
  // here.
  if (IsWindow(dlg)) DestroyWindow(dlg);
  if (out.unanswered) return SetLastError(ERROR_TIMEOUT), -1;
  return out.result;
}

}  // namespace
}  // namespace winplat::user

namespace u = winplat::user;

WINBASEAPI HWND WINAPI CreateDialogParamW(HINSTANCE hInstance, LPCWSTR lpTemplateName, HWND hWndParent,
                                          DLGPROC lpDialogFunc, LPARAM dwInitParam) {
  return winplat::edge::call("CreateDialogParamW", nullptr, [&]() -> HWND {
    if (!lpTemplateName) return SetLastError(ERROR_INVALID_PARAMETER), nullptr;
    return u::create_from(hInstance, u::dialog_resource(hInstance, lpTemplateName), hWndParent, lpDialogFunc,
                          dwInitParam, u::source_name(lpTemplateName), false);
  });
}

WINBASEAPI HWND WINAPI CreateDialogIndirectParamW(HINSTANCE hInstance, LPCDLGTEMPLATEW lpTemplate, HWND hWndParent,
                                                  DLGPROC lpDialogFunc, LPARAM dwInitParam) {
  return winplat::edge::call("CreateDialogIndirectParamW", nullptr, [&]() -> HWND {
    if (!lpTemplate) return SetLastError(ERROR_INVALID_PARAMETER), nullptr;
    return u::create_from(hInstance, u::caller_memory(lpTemplate), hWndParent, lpDialogFunc, dwInitParam, u"",
                          false);
  });
}

WINBASEAPI INT_PTR WINAPI DialogBoxParamW(HINSTANCE hInstance, LPCWSTR lpTemplateName, HWND hWndParent,
                                          DLGPROC lpDialogFunc, LPARAM dwInitParam) {
  return winplat::edge::call("DialogBoxParamW", -1, [&]() -> INT_PTR {
    if (!lpTemplateName) return SetLastError(ERROR_INVALID_PARAMETER), -1;
    return u::modal_from(hInstance, u::dialog_resource(hInstance, lpTemplateName), hWndParent, lpDialogFunc,
                         dwInitParam, u::source_name(lpTemplateName));
  });
}

WINBASEAPI INT_PTR WINAPI DialogBoxIndirectParamW(HINSTANCE hInstance, LPCDLGTEMPLATEW hDialogTemplate,
                                                  HWND hWndParent, DLGPROC lpDialogFunc, LPARAM dwInitParam) {
  return winplat::edge::call("DialogBoxIndirectParamW", -1, [&]() -> INT_PTR {
    if (!hDialogTemplate) return SetLastError(ERROR_INVALID_PARAMETER), -1;
    return u::modal_from(hInstance, u::caller_memory(hDialogTemplate), hWndParent, lpDialogFunc, dwInitParam, u"");
  });
}
