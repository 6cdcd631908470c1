// The front's record of the calls it made on drivers and the spooler (GdiCallLog).
#pragma once
#include <string>

namespace winplat::gdi {
void log_call(const std::string& name);
}
