// Pictures asked for by another process of the machine.
#pragma once
#include <windows.h>

#include <filesystem>

namespace winplat::picture {

std::filesystem::path request_path(WPARAM token);
// kPictureRequestMessage reaching a window of this process: its top-level window's picture is written.
LRESULT answer_picture_request(HWND h, WPARAM token);

}  // namespace winplat::picture
