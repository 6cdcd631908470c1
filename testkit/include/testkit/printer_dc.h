// Printing through a graphics driver in tests: a driver DLL of the build installed as a machine's
// printer, and a job run through the GDI front's PrinterDC with each page put into the band bitmap.
#pragma once
#include <winddi.h>
#include <windows.h>
#include <winplat/gdi_printer_dc.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace testkit {

// Copies the graphics driver `dll` (a host file of the build) into the machine's printer-driver
// directory under its own file name, installs it as `driver` (with placeholder UI and data files),
// adds `port` when unknown and adds the printer. Needs the default administrator identity. Returns the
// printer name, or fails the current test and returns "".
std::u16string install_graphics_printer(std::u16string_view printer, const std::filesystem::path& dll,
                                        std::u16string_view driver = u"Test Graphics Driver",
                                        std::u16string_view port = u"FILE:");

struct PrintJob {
  std::u16string document = u"Test Document";
  int pages = 1;
  const DEVMODEW* devmode = nullptr;
  // Puts page `page` (from 0) into the band bitmap between StartPage and EndPage.
  std::function<void(SURFOBJ* band, int page)> draw;
};

struct PrintResult {
  bool ok = false;
  std::string failed;  // the step that failed ("CreateDC", "StartDoc", "StartPage 1", ...)
  DWORD error = 0;     // its last error
  DWORD job = 0;
  std::vector<uint8_t> bytes;  // the job's spooled bytes
};

// CreateDC, StartDoc, the pages, EndDoc and DeleteDC through a PrinterDC.
PrintResult print_job(std::u16string_view printer, const PrintJob& job);

// Sets the rows of a 1-bit bitmap to the given bytes (row y gets rows[y % rows.size()] in every byte).
void fill_rows(SURFOBJ* band, const std::vector<uint8_t>& rows);

}  // namespace testkit
