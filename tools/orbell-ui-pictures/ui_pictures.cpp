#include "ui_pictures.h"

#include <commctrl.h>
#include <prsht.h>
#include <winplat/ui_picture_control.h>
#include <winplat/ui_robot_control.h>
#include <winspool.h>

#include <atomic>
#include <thread>

#include "modal_watch.h"

namespace ui_pictures {
namespace {

constexpr int kAboutTemplate = 121;
constexpr int kPrintParametersTemplate = 111;
constexpr int kAboutButton = 194;  // on the paper page
constexpr DWORD kAskMs = 5000;
constexpr DWORD kAboutWaitMs = 3000;

LRESULT ask(HWND h, UINT msg, WPARAM wp = 0, LPARAM lp = 0) {
  DWORD_PTR out = 0;
  if (!SendMessageTimeoutW(h, msg, wp, lp, SMTO_ABORTIFHUNG, kAskMs, &out)) return 0;
  return static_cast<LRESULT>(out);
}

void shoot(PictureRun& run, HWND window, const std::string& what) {
  std::filesystem::path png = run.out / (std::string(1, run.model->letter) + "-" + what + ".png");
  if (winplat::WriteWindowPicture(window, png))
    run.written.push_back(png);
  else
    run.notShown.push_back(what + ": the picture could not be written (error " + std::to_string(GetLastError()) + ")");
}

// A click on the button `id`, else the window's close message.
void close_with(HWND window, int id) {
  HWND button = GetDlgItem(window, id);
  if (!button || !winplat::UserClick(button).empty()) PostMessageW(window, WM_CLOSE, 0, 0);
}

// Runs `call` on a thread of its own (the thread the window's modal loop runs on), hands the shown
// window of `kind` and `source` to `work`, and returns once `call` has.
template <class Call, class Work>
bool with_shown(std::string_view kind, std::u16string_view source, Call call, Work work) {
  std::atomic<bool> over{false};
  std::thread caller([&] {
    call();
    over = true;
  });
  HWND shown = ModalWatch::WaitFor(kind, source, kShowWaitMs, over);
  if (shown) work(shown);
  caller.join();
  return shown != nullptr;
}

bool usable(HWND control) { return control && IsWindowVisible(control) && IsWindowEnabled(control); }

// The paper page's About button, when the page has it working.
void about_from_page(PictureRun& run, HWND sheet) {
  HWND page = reinterpret_cast<HWND>(ask(sheet, PSM_GETCURRENTPAGEHWND));
  HWND button = page ? GetDlgItem(page, kAboutButton) : nullptr;
  if (!usable(button) || !winplat::UserClick(button).empty()) return;
  std::atomic<bool> never{false};
  HWND about = ModalWatch::WaitFor("dialog", u"#121", kAboutWaitMs, never);
  if (!about) return;
  shoot(run, about, "about");
  close_with(about, IDOK);
  run.aboutTaken = true;
}

INT_PTR CALLBACK plain_dialog(HWND dialog, UINT msg, WPARAM wp, LPARAM) {
  if (msg == WM_INITDIALOG) return TRUE;
  if (msg == WM_COMMAND && (LOWORD(wp) == IDOK || LOWORD(wp) == IDCANCEL)) {
    EndDialog(dialog, IDOK);
    return TRUE;
  }
  return FALSE;
}

INT_PTR CALLBACK plain_page(HWND, UINT msg, WPARAM, LPARAM) { return msg == WM_INITDIALOG ? TRUE : FALSE; }

bool has_template(HMODULE module, int id) {
  return module && FindResourceW(module, MAKEINTRESOURCEW(id), reinterpret_cast<LPCWSTR>(RT_DIALOG)) != nullptr;
}

}  // namespace

bool ShootDocumentSheet(PictureRun& run) {
  LONG size = DocumentPropertiesW(nullptr, run.printer, run.name.data(), nullptr, nullptr, 0);
  if (size <= 0) {
    run.notShown.push_back("document sheet: the library answers no DEVMODE size (error " +
                           std::to_string(GetLastError()) + ")");
    return false;
  }
  std::vector<BYTE> devmode(static_cast<size_t>(size));
  bool pages_ok = true;
  auto open = [&] {
    DocumentPropertiesW(nullptr, run.printer, run.name.data(), reinterpret_cast<PDEVMODEW>(devmode.data()), nullptr,
                        DM_IN_PROMPT | DM_OUT_BUFFER);
  };
  bool shown = with_shown("propertysheet", u"", open, [&](HWND sheet) {
    HWND tab = reinterpret_cast<HWND>(ask(sheet, PSM_GETTABCONTROL));
    int count = tab ? static_cast<int>(ask(tab, TCM_GETITEMCOUNT)) : 0;
    const auto& names = run.model->pages;
    if (count != static_cast<int>(names.size())) {
      run.notShown.push_back("document sheet: " + std::to_string(count) + " tabs where " +
                             std::to_string(names.size()) + " pages were expected");
      pages_ok = false;
    }
    for (int i = 0; i < count; ++i) {
      std::string what = i < static_cast<int>(names.size()) ? names[static_cast<size_t>(i)] : "page" + std::to_string(i + 1);
      std::string why = winplat::UserSelectTab(tab, i);
      if (!why.empty()) {
        run.notShown.push_back(what.append(": ").append(why));
        pages_ok = false;
        continue;
      }
      shoot(run, sheet, what);
      if (i == 0) about_from_page(run, sheet);
    }
    close_with(sheet, IDCANCEL);
  });
  if (!shown) run.notShown.push_back("document sheet: it did not show");
  return shown && pages_ok;
}

void ShootPrinterSheet(PictureRun& run) {
  using PrinterPropertiesFn = BOOL(WINAPI*)(HWND, HANDLE);
  auto properties = reinterpret_cast<PrinterPropertiesFn>(GetProcAddress(run.library, "PrinterProperties"));
  if (!properties) {
    run.notShown.push_back("printer sheet: the library has no printer-properties entry");
    return;
  }
  bool shown = with_shown("propertysheet", u"", [&] { properties(nullptr, run.printer); }, [&](HWND sheet) {
    shoot(run, sheet, "printer");
    close_with(sheet, IDCANCEL);
  });
  if (!shown) run.notShown.push_back("printer sheet: it did not show");
}

void ShootTemplateDialogs(PictureRun& run) {
  if (!run.aboutTaken) {
    bool shown = has_template(run.library, kAboutTemplate) &&
                 with_shown(
                     "dialog", u"#121",
                     [&] { DialogBoxParamW(run.library, MAKEINTRESOURCEW(kAboutTemplate), nullptr, plain_dialog, 0); },
                     [&](HWND about) {
                       shoot(run, about, "about");
                       close_with(about, IDOK);
                     });
    if (!shown) run.notShown.push_back("About box: it did not show");
  }
  if (!has_template(run.library, kPrintParametersTemplate)) {
    run.notShown.push_back("print-parameters dialog: the library has no template 111");
    return;
  }
  PROPSHEETPAGEW page{};
  page.dwSize = sizeof page;
  page.hInstance = run.library;
  page.pszTemplate = MAKEINTRESOURCEW(kPrintParametersTemplate);
  page.pfnDlgProc = plain_page;
  PROPSHEETHEADERW header{};
  header.dwSize = sizeof header;
  header.dwFlags = PSH_PROPSHEETPAGE | PSH_NOAPPLYNOW;
  header.hInstance = run.library;
  header.pszCaption = run.name.c_str();
  header.nPages = 1;
  header.ppsp = &page;
  bool shown = with_shown("propertysheet", u"", [&] { PropertySheetW(&header); }, [&](HWND sheet) {
    shoot(run, sheet, "print-parameters");
    close_with(sheet, IDCANCEL);
  });
  if (!shown) run.notShown.push_back("print-parameters dialog: it did not show");
}

}  // namespace ui_pictures
