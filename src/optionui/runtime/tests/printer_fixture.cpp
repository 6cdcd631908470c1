/*
 * Gives the printer tests their fixture and a way to change printers from a second process.
 * ChangeInOtherProcess starts the child printer_change with an operation and its arguments, and
 * the child performs it through the spooler API and reports by exit code. The remaining helpers
 * work in the calling process: they open a printer with full access, do one thing and close it
 * again.
 */
#include "printer_fixture.h"

#include <gtest/gtest.h>
#include <winplat/control.h>

#include "testkit/child.h"
#include "testkit/spool.h"
#include "testkit/strings.h"

namespace pmtest {

namespace {

// The name is taken by value because OpenPrinterW wants a writable string. A null result means
// failure; otherwise the caller closes the handle.
HANDLE OpenAll(std::u16string name) {
  HANDLE h = nullptr;
  PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
  return OpenPrinterW(name.data(), &h, &all) ? h : nullptr;
}

bool Rename(HANDLE h, std::u16string to) {
  DWORD needed = 0;
  // This first call has no buffer and is expected to fail; it is made for the size it leaves in
  // needed.
  GetPrinterW(h, 2, nullptr, 0, &needed);
  std::vector<BYTE> buf(needed);
  if (!needed || !GetPrinterW(h, 2, buf.data(), needed, &needed)) return false;
  // Just the name pointer is swapped, so the other settings go back as they were read. The string
  // must live until SetPrinterW returns.
  reinterpret_cast<PRINTER_INFO_2W*>(buf.data())->pPrinterName = to.data();
  return SetPrinterW(h, 2, buf.data(), 0);
}

bool SpoolOne(HANDLE h) {
  std::u16string doc = u"Label", datatype = u"RAW";
  DOC_INFO_1W d{doc.data(), nullptr, datatype.data()};
  return StartDocPrinterW(h, 1, reinterpret_cast<BYTE*>(&d)) && EndDocPrinter(h);
}

}  // namespace

TESTKIT_CHILD(printer_change) {
  const std::string& op = args.at(0);
  std::u16string printer = testkit::u16(args.at(1));
  // Handled before OpenAll, because the printer to add does not exist yet.
  if (op == "add") return AddPrinter(printer, testkit::u16(args.at(2))) ? 0 : 1;
  HANDLE h = OpenAll(printer);
  if (!h) return 2;
  bool ok = false;
  if (op == "delete") {
    ok = DeletePrinter(h);
  } else if (op == "rename") {
    ok = Rename(h, testkit::u16(args.at(2)));
  } else if (op == "spool") {
    ok = true;
    for (int i = 0, n = std::stoi(args.at(2)); i < n && ok; ++i) ok = SpoolOne(h);
  } else if (op == "deletejob") {
    ok = SetJobW(h, DWORD(std::stoul(args.at(2))), 0, nullptr, JOB_CONTROL_DELETE);
  } else if (op == "pause") {
    ok = SetPrinterW(h, 0, nullptr, PRINTER_CONTROL_PAUSE);
  }
  ClosePrinter(h);
  // An unknown operation leaves ok false and also ends here with 3.
  return ok ? 0 : 3;
}

void PrinterTest::SetUp() {
  MachineTest::SetUp();
  ASSERT_TRUE(AddPrinter(kPrinter, kDriver));
}

void PrinterTest::TearDown() {
  winplat::ClearFaults();
  MachineTest::TearDown();
}

bool ChangeInOtherProcess(const std::vector<std::string>& args) {
  return testkit::run_child("printer_change", args) == 0;
}

bool AddPrinter(std::u16string_view name, std::u16string_view driver) {
  return testkit::create_test_printer(name, driver, u"FILE:") == name;
}

std::optional<StoredValue> ReadPrinterData(std::u16string_view printer, LPCWSTR key, LPCWSTR value) {
  HANDLE h = OpenAll(std::u16string(printer));
  if (!h) return std::nullopt;
  StoredValue v;
  // A value longer than 64 bytes makes the read fail and yields nullopt.
  v.bytes.resize(64);
  DWORD needed = 0;
  DWORD rc = GetPrinterDataExW(h, key, value, &v.type, v.bytes.data(), DWORD(v.bytes.size()), &needed);
  ClosePrinter(h);
  if (rc != ERROR_SUCCESS) return std::nullopt;
  v.bytes.resize(needed);
  return v;
}

bool WritePrinterData(std::u16string_view printer, LPCWSTR key, LPCWSTR value, DWORD type,
                      const std::vector<BYTE>& bytes) {
  HANDLE h = OpenAll(std::u16string(printer));
  if (!h) return false;
  std::vector<BYTE> copy = bytes;
  DWORD rc = SetPrinterDataExW(h, key, value, type, copy.data(), DWORD(copy.size()));
  ClosePrinter(h);
  return rc == ERROR_SUCCESS;
}

}  // namespace pmtest
