// Spooler inspector for tests: the jobs of a printer, a job's spooled bytes, and a test printer made
// in one call.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <winplat/spool_control.h>

namespace testkit {

// The jobs of `printer`, oldest first.
std::vector<winplat::SpoolJob> list_jobs(std::u16string_view printer);
// The bytes of a job's spool file exactly as written (empty for an unknown job).
std::vector<uint8_t> job_bytes(DWORD job_id);

// Installs `driver` (with placeholder files in the driver directory) unless present, adds `port` when
// it is unknown, and adds the printer. Needs the default administrator identity. Returns the printer
// name on success and fails the current test otherwise.
std::u16string create_test_printer(std::u16string_view name, std::u16string_view driver = u"Test Label Driver",
                                   std::u16string_view port = u"FILE:");

}  // namespace testkit
