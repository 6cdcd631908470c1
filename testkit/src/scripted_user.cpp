// The scripted user: finding dialogs, reading them back, and their pictures.
#include <commctrl.h>
#include <gtest/gtest.h>
#include <winplat/dialog_control.h>
#include <winplat/ui_agent_control.h>
#include <winplat/ui_picture_control.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "testkit/scripted_user.h"

namespace testkit {
namespace {

constexpr UINT kReadMs = 5000;

// Sends a message with a time limit, so that a hung dialog thread cannot hang the test. A failed
// send gives 0, which the callers below turn into empty text or an empty list.
LRESULT ask(HWND h, UINT msg, WPARAM wp = 0, LPARAM lp = 0) {
  DWORD_PTR result = 0;
  if (!SendMessageTimeoutW(h, msg, wp, lp, SMTO_ABORTIFHUNG, kReadMs, &result)) return 0;
  return static_cast<LRESULT>(result);
}

std::u16string text_of(HWND h) {
  LRESULT length = ask(h, WM_GETTEXTLENGTH);
  if (length <= 0) return {};
  // WM_GETTEXT counts the terminator in its buffer size: a text of 5 characters needs 6 and
  // returns 5.
  std::u16string text(static_cast<size_t>(length) + 1, u'\0');
  LRESULT got = ask(h, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
  // The text may change between the two messages, so the count copied is held within 0 and the
  // length first reported. This also cuts off the terminator.
  text.resize(static_cast<size_t>(std::clamp<LRESULT>(got, 0, length)));
  return text;
}

std::u16string class_of(HWND h) {
  char16_t name[64] = {};
  GetClassNameW(h, name, 64);
  return name;
}

// Folds ASCII letters only, which is enough for the system class names compared here, such as
// "ComboBox" against "COMBOBOX".
char16_t fold(char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c; }

bool is_class(HWND h, std::u16string_view name) {
  std::u16string c = class_of(h);
  if (c.size() != name.size()) return false;
  for (size_t i = 0; i < c.size(); ++i)
    if (fold(c[i]) != fold(name[i])) return false;
  return true;
}

// The template a modal dialog was made from ("#<id>" or a name); empty for any other window.
std::u16string source_of(HWND h) {
  for (const auto& d : winplat::OpenModalDialogs())
    if (d.hwnd == h) return d.source;
  return {};
}

std::u16string ordinal_source(int id) {
  std::string digits = std::to_string(id);
  return u"#" + std::u16string(digits.begin(), digits.end());
}

// Visible dialogs of this process, in Z order.
std::vector<HWND> dialogs() {
  std::vector<HWND> out;
  // A lambda without captures is needed to serve as the callback, so the vector travels through
  // the LPARAM. Returning TRUE for skipped windows as well keeps the enumeration going to the end.
  EnumWindows(
      [](HWND h, LPARAM lp) -> BOOL {
        DWORD pid = 0;
        GetWindowThreadProcessId(h, &pid);
        if (pid == GetCurrentProcessId() && IsWindowVisible(h) && is_class(h, u"#32770"))
          reinterpret_cast<std::vector<HWND>*>(lp)->push_back(h);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&out));
  return out;
}

// Names a picture after the template when it has a number, so "#101" gives "dialog-101". Otherwise
// the caption is used, with control characters and those not allowed in file names replaced: "A/B"
// becomes "A_B".
std::u16string shot_name(HWND h) {
  std::u16string source = source_of(h);
  if (!source.empty() && source[0] == u'#') return u"dialog-" + source.substr(1);
  std::u16string name;
  for (char16_t c : text_of(h))
    name.push_back(c < 0x20 || std::u16string_view(u"/\\:*?\"<>|").find(c) != std::u16string_view::npos ? u'_' : c);
  return name.empty() ? u"dialog" : name;
}

// Takes a picture only when the environment variable names a folder. A picture that cannot be
// written fails the test, but the dialog found is still handed back by wait_for.
void maybe_shoot(HWND h) {
  const char* folder = std::getenv("ORBELL_UI_SHOTS");
  if (!folder || !*folder) return;
  std::filesystem::path dir(folder);
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  std::filesystem::path base = dir / std::filesystem::path(shot_name(h));
  std::filesystem::path png = base;
  png += ".png";
  // The first picture has no number, the next gets "-2", then "-3", up to "-999". Each name is
  // built from `base` again, or the suffixes would pile up.
  for (int n = 2; std::filesystem::exists(png, ec) && n < 1000; ++n) {
    png = base;
    png += "-" + std::to_string(n) + ".png";
  }
  if (!winplat::WriteWindowPicture(h, png)) ADD_FAILURE() << "could not write " << png;
}

// Polls the visible dialogs until one satisfies `match`, taking the first in Z order. The deadline
// is checked after a look, so a dialog already open is found even with `ms` 0. On timeout the test
// fails and a null Dialog comes back, which callers must check.
template <class Match>
Dialog wait_for(Match match, DWORD ms, const std::string& what) {
  auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    for (HWND h : dialogs())
      if (match(h)) {
        maybe_shoot(h);
        return Dialog(h);
      }
    if (std::chrono::steady_clock::now() >= until) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ADD_FAILURE() << "no dialog " << what << " showed within " << ms << " ms";
  return Dialog();
}

// Looks at the direct children only, which is where a message box keeps its text.
bool any_static_contains(HWND dialog, std::u16string_view text) {
  for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
    if (is_class(c, WC_STATICW) && text_of(c).find(text) != std::u16string::npos) return true;
  return false;
}

}  // namespace

// The template is known only for dialogs listed by OpenModalDialogs, so a modeless dialog is never
// matched here; WaitForCaption can find one.
Dialog Dialog::WaitFor(int template_id, DWORD ms) {
  std::u16string source = ordinal_source(template_id);
  return wait_for([&](HWND h) { return source_of(h) == source; }, ms, "from template " + std::to_string(template_id));
}

// The caption needs only to contain `caption`, so a short text may match more dialogs than meant.
Dialog Dialog::WaitForCaption(std::u16string_view caption, DWORD ms) {
  std::string what(caption.begin(), caption.end());
  return wait_for([&](HWND h) { return text_of(h).find(caption) != std::u16string::npos; }, ms, "captioned " + what);
}

RobotAnswers::RobotAnswers() {
  winplat::SetDialogObserver([](const winplat::ShownDialog&) { return true; });
}

// The observer is set to null, not back to an earlier one, so only one RobotAnswers should be
// alive at a time.
RobotAnswers::~RobotAnswers() { winplat::SetDialogObserver(nullptr); }

// The machine's ui.log entries whose text or caption contains `text`.
size_t logged_with(std::u16string_view text) {
  auto entries = winplat::ReadUiLog();
  return static_cast<size_t>(std::count_if(entries.begin(), entries.end(), [&](const winplat::UiLogEntry& e) {
    return e.text.find(text) != std::u16string::npos || e.caption.find(text) != std::u16string::npos;
  }));
}

// Finds the box by its caption or a static text, clicks the button and waits for the log entry.
// `ms` applies to the finding and to the recording separately, so the call can take about twice as
// long.
bool AnswerMessageBox(std::u16string_view text, int button, DWORD ms) {
  // Counted before the click, because the log may already hold boxes with the same text. With one
  // old entry, the loop below waits for a second.
  const size_t before = logged_with(text);
  Dialog box = wait_for(
      [&](HWND h) { return text_of(h).find(text) != std::u16string::npos || any_static_contains(h, text); }, ms,
      "saying the text");
  if (!box || !box.Click(button)) return false;
  // The box's own thread records the answer in ui.log once the box has gone; the answer is complete
  // only then, so that what the test reads next includes it.
  auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (logged_with(text) <= before) {
    if (std::chrono::steady_clock::now() >= until) {
      ADD_FAILURE() << "the answered box was not recorded within " << ms << " ms";
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

HWND Dialog::Item(int id) const { return hwnd_ ? GetDlgItem(hwnd_, id) : nullptr; }

// A null dialog counts as closed.
bool Dialog::WaitClosed(DWORD ms) const {
  auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (hwnd_ && IsWindow(hwnd_)) {
    if (std::chrono::steady_clock::now() >= until) {
      ADD_FAILURE() << "the dialog is still open after " << ms << " ms";
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

std::u16string Dialog::Caption() const { return hwnd_ ? text_of(hwnd_) : std::u16string(); }
std::u16string Dialog::Text(int id) const { return Item(id) ? text_of(Item(id)) : std::u16string(); }
LRESULT Dialog::CheckState(int id) const { return Item(id) ? ask(Item(id), BM_GETCHECK) : BST_UNCHECKED; }
// A control that does not exist reads as disabled, so a false result does not prove that the
// control is there.
bool Dialog::Enabled(int id) const { return Item(id) && IsWindowEnabled(Item(id)); }
// IsWindowVisible also looks at the parents: a control on a hidden page reads as not visible.
bool Dialog::Visible(int id) const { return Item(id) && IsWindowVisible(Item(id)); }

// Gives -1 for a missing control or another class, the same value the three messages give when
// nothing is selected.
int Dialog::Selection(int id) const {
  HWND c = Item(id);
  if (!c) return -1;
  if (is_class(c, WC_COMBOBOXW)) return static_cast<int>(ask(c, CB_GETCURSEL));
  if (is_class(c, WC_LISTBOXW)) return static_cast<int>(ask(c, LB_GETCURSEL));
  if (is_class(c, WC_TABCONTROLW)) return static_cast<int>(ask(c, TCM_GETCURSEL));
  return -1;
}

std::vector<std::u16string> Dialog::Items(int id) const {
  HWND c = Item(id);
  std::vector<std::u16string> out;
  if (!c) return out;
  // Anything that is not a combo box is asked with the list box messages.
  bool combo = is_class(c, WC_COMBOBOXW);
  UINT count_msg = combo ? CB_GETCOUNT : LB_GETCOUNT, len_msg = combo ? CB_GETLBTEXTLEN : LB_GETTEXTLEN,
       text_msg = combo ? CB_GETLBTEXT : LB_GETTEXT;
  LRESULT count = ask(c, count_msg);
  for (LRESULT i = 0; i < count; ++i) {
    LRESULT length = ask(c, len_msg, static_cast<WPARAM>(i));
    std::u16string t(static_cast<size_t>(std::max<LRESULT>(length, 0)) + 1, u'\0');
    LRESULT got = ask(c, text_msg, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(t.data()));
    t.resize(static_cast<size_t>(std::clamp<LRESULT>(got, 0, length)));
    out.push_back(std::move(t));
  }
  return out;
}

bool Dialog::Shot(const std::filesystem::path& png) const { return hwnd_ && winplat::WriteWindowPicture(hwnd_, png); }

}  // namespace testkit
