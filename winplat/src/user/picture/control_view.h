// What the picture reads of a window: its class, style, text and the answers of its own messages,
// each asked with a bounded wait so a window whose thread does not answer cannot stop the picture.
#pragma once
#include <windows.h>

#include <string>

namespace winplat::picture {

constexpr UINT kAskMs = 2000;

class View {
 public:
  explicit View(HWND h) : h_(h) {}
  HWND hwnd() const { return h_; }
  std::u16string class_name() const;
  DWORD style() const;
  bool enabled() const { return !(style() & WS_DISABLED); }
  bool visible() const { return style() & WS_VISIBLE; }
  std::u16string text() const;
  // The window's answer to the message; 0 when it does not answer in time.
  LRESULT ask(UINT msg, WPARAM wp = 0, LPARAM lp = 0) const;
  // An item text by a length message and a text message (list boxes, combo boxes).
  std::u16string item(UINT length_msg, UINT text_msg, WPARAM index) const;

 private:
  HWND h_;
};

}  // namespace winplat::picture
