// A person at a window of another process: what the window shows is written by the window's own
// process under the machine's ui/robot folder by the asker's token, and a click asked for is made there
// by a thread of that process through the same input as UserClick.
#pragma once
#include <windows.h>

#include <filesystem>

namespace winplat::robot {

std::filesystem::path remote_path(WPARAM token);
// kSeeRequestMessage reaching a window of this process: its top-level window's controls are written.
LRESULT answer_see_request(HWND h, WPARAM token);
// kClickRequestMessage: the control `id` of the top-level window is clicked, the outcome written.
LRESULT answer_click_request(HWND h, WPARAM token, LPARAM id);

}  // namespace winplat::robot
