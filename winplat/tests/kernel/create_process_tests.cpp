// CreateProcessW: which program starts, and what it is given (command line, folder, environment,
// start-up information, standard streams).
#include <winplat/control.h>

#include "ipckern_fixture.h"
#include "testkit/files.h"
#include "testkit/strings.h"

namespace ipckern {
namespace {

using testkit::u16;
using testkit::u8;

class CreateProcessTest : public ProcessTest {};

// Runs the probe with `command_line`; the report it wrote.
std::optional<ProcessTest::Report> run_and_report(ProcessTest& t, const std::u16string& command_line,
                                                  const testkit::StartOptions& options = {}) {
  auto p = testkit::start_process(command_line, options);
  EXPECT_TRUE(p) << u8(command_line) << " error " << GetLastError();
  if (!p) return std::nullopt;
  EXPECT_EQ(p.finish(), 0u) << u8(command_line);
  return t.read_report();
}

TEST_F(CreateProcessTest, TheChildGetsTheCommandLineExactlyAndItsArgumentsSplit) {
  const std::u16string report = u"report:" + std::u16string(kReport);
  struct Case {
    const char* label;
    std::u16string command_line;
    std::vector<std::string> args;
  } cases[] = {
      {"quoted path with spaces, quoted arguments",
       u"\"" + std::u16string(kProbe) + u"\" " + report + u" \"two words\" \"say \\\"hi\\\"\" back\\\\slash",
       {u8(report), "two words", "say \"hi\"", "back\\\\slash"}},
      {"unquoted path with spaces",
       std::u16string(kProbe) + u"  " + report + u"\tlast",
       {"Files\\Orbell", "Test\\probe.exe", u8(report), "last"}},
  };
  for (const auto& c : cases) {
    auto r = run_and_report(*this, c.command_line);
    ASSERT_TRUE(r) << c.label;
    EXPECT_EQ((*r)["cmdline"], u8(c.command_line)) << c.label;
    EXPECT_EQ((*r)["cmdline_a"], u8(c.command_line)) << c.label;
    EXPECT_EQ(r->args, c.args) << c.label;
  }
}

TEST_F(CreateProcessTest, ApplicationNameIsThePathAndTheCommandLineIsPassedAsIs) {
  std::u16string line = u"whatever-name report:" + std::u16string(kReport) + u" x";
  testkit::StartOptions options;
  options.application = kProbe;
  auto r = run_and_report(*this, line, options);
  ASSERT_TRUE(r);
  EXPECT_EQ((*r)["cmdline"], u8(line));
  EXPECT_EQ(r->args, (std::vector<std::string>{"report:" + u8(kReport), "x"}));
}

TEST_F(CreateProcessTest, TheAnsiFormStartsTheSameProgram) {
  std::string line = "\"" + u8(kProbe) + "\" report:" + u8(kReport) + " ansi";
  char title[] = "Ansi Title";
  STARTUPINFOA si{};
  si.cb = sizeof(si);
  si.lpTitle = title;
  PROCESS_INFORMATION pi{};
  ASSERT_TRUE(CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
  testkit::Process p(pi);
  EXPECT_EQ(p.finish(), 0u);
  auto r = read_report();
  ASSERT_TRUE(r);
  EXPECT_EQ((*r)["cmdline_a"], line);
  EXPECT_EQ((*r)["title"], "Ansi Title desktop=(none)");
}

TEST_F(CreateProcessTest, ABareNameGetsExeAndIsSearchedLikeWindows) {
  ASSERT_FALSE(testkit::install_program(IPCKERN_PROBE, u"C:\\Windows\\System32", u"sysprobe.exe").empty());
  ASSERT_FALSE(testkit::install_program(IPCKERN_PROBE, u"C:\\Windows", u"winprobe.exe").empty());
  ASSERT_FALSE(testkit::install_program(IPCKERN_PROBE, u"C:\\Tools", u"pathprobe.exe").empty());
  WCHAR path[2048] = {};
  DWORD n = GetEnvironmentVariableW(u"PATH", path, 2048);
  ASSERT_GT(n, 0u);
  ASSERT_TRUE(SetEnvironmentVariableW(u"PATH", (std::u16string(path) + u";C:\\Tools").c_str()));
  ASSERT_TRUE(SetCurrentDirectoryW(kProbeFolder));
  const std::u16string report = u" report:" + std::u16string(kReport);
  for (const char16_t* name : {u"probe", u"sysprobe", u"winprobe", u"pathprobe", u"PathProbe.EXE"}) {
    std::u16string line = name + report;
    auto r = run_and_report(*this, line);
    ASSERT_TRUE(r) << u8(name);
    EXPECT_EQ((*r)["cmdline"], u8(line));
  }
}

TEST_F(CreateProcessTest, ProgramsThatCannotStart) {
  ASSERT_FALSE(testkit::install_program(IPCKERN_LIBRARY, u"C:\\Windows", u"library.exe").empty());
  HANDLE text = CreateFileW(u"C:\\Windows\\notes.exe", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(text, INVALID_HANDLE_VALUE);
  CloseHandle(text);
  struct Case {
    const char16_t* application;
    const char16_t* command_line;
    DWORD flags;
    DWORD error;
  } cases[] = {
      {nullptr, u"nosuchprogram arg", 0, ERROR_FILE_NOT_FOUND},
      {nullptr, u"\"C:\\No Such Folder\\probe.exe\"", 0, ERROR_PATH_NOT_FOUND},
      {u"C:\\Windows\\nosuchprogram.exe", u"x", 0, ERROR_FILE_NOT_FOUND},
      {nullptr, u"C:\\Windows\\notes.exe", 0, ERROR_BAD_EXE_FORMAT},
      {nullptr, u"library", 0, ERROR_BAD_EXE_FORMAT},
      {kProbeFolder, u"x", 0, ERROR_ACCESS_DENIED},
      {kProbe, u"x", CREATE_NEW_CONSOLE | DETACHED_PROCESS, ERROR_INVALID_PARAMETER},
  };
  for (const auto& c : cases) {
    STARTUPINFOW si{};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi{};
    std::u16string line = c.command_line;
    SetLastError(0);
    EXPECT_FALSE(
        CreateProcessW(c.application, line.data(), nullptr, nullptr, FALSE, c.flags, nullptr, nullptr, &si, &pi))
        << u8(line);
    EXPECT_EQ(GetLastError(), c.error) << u8(line);
  }
  winplat::FailNext("CreateProcessW", ERROR_NOT_ENOUGH_MEMORY);
  EXPECT_FALSE(testkit::start_process(probe_command({})));
  EXPECT_EQ(GetLastError(), DWORD{ERROR_NOT_ENOUGH_MEMORY});
  STARTUPINFOW si{};
  si.cb = sizeof(si);
  PROCESS_INFORMATION pi{};
  std::u16string line = kProbe;
  SetLastError(0);
  EXPECT_FALSE(
      CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, u"C:\\No Such Folder", &si, &pi));
  EXPECT_EQ(GetLastError(), DWORD{ERROR_DIRECTORY});
}

TEST_F(CreateProcessTest, StartupInformationFolderAndEnvironmentReachTheChild) {
  STARTUPINFOW si{};
  si.cb = sizeof(si);
  si.dwFlags = STARTF_USESHOWWINDOW | STARTF_USEPOSITION | STARTF_USESIZE;
  si.wShowWindow = 0;  // SW_HIDE
  si.dwX = 10;
  si.dwY = 20;
  si.dwXSize = 300;
  si.dwYSize = 200;
  std::u16string title = u"Probe Title", desktop = u"WinSta0\\Default";
  si.lpTitle = title.data();
  si.lpDesktop = desktop.data();
  const char16_t block[] = u"PROBE_VAR=from the block\0windir=C:\\Windows\0";
  testkit::StartOptions options;
  options.startup = &si;
  options.directory = u"C:\\Users\\Public";
  options.environment = const_cast<char16_t*>(block);
  options.flags = CREATE_UNICODE_ENVIRONMENT | CREATE_NO_WINDOW;
  auto r = run_and_report(*this, probe_command({u"report:" + std::u16string(kReport)}), options);
  ASSERT_TRUE(r);
  EXPECT_EQ((*r)["cb"], "104");
  EXPECT_EQ((*r)["flags"], "7 show=0");
  EXPECT_EQ((*r)["place"], "10,20,300,200");
  EXPECT_EQ((*r)["title"], "Probe Title desktop=WinSta0\\Default");
  EXPECT_EQ((*r)["cwd"], "C:\\Users\\Public");
  EXPECT_EQ((*r)["var"], "from the block");
}

TEST_F(CreateProcessTest, WithoutABlockTheChildInheritsTheCallersEnvironmentAndFolder) {
  ASSERT_TRUE(SetEnvironmentVariableW(u"PROBE_VAR", u"inherited"));
  ASSERT_TRUE(SetCurrentDirectoryW(u"C:\\ProgramData"));
  auto r = run_and_report(*this, probe_command({u"report:" + std::u16string(kReport)}));
  ASSERT_TRUE(r);
  EXPECT_EQ((*r)["var"], "inherited");
  EXPECT_EQ((*r)["cwd"], "C:\\ProgramData");
  EXPECT_EQ((*r)["title"], "(none) desktop=(none)");

  // An ANSI block without CREATE_UNICODE_ENVIRONMENT; the windir of the machine's defaults is gone.
  const char ansi[] = "PROBE_VAR=ansi block\0";
  testkit::StartOptions options;
  options.environment = const_cast<char*>(ansi);
  r = run_and_report(*this, probe_command({u"report:" + std::u16string(kReport)}), options);
  ASSERT_TRUE(r);
  EXPECT_EQ((*r)["var"], "ansi block");
  EXPECT_EQ((*r)["windir"], "(none)");
}

TEST_F(CreateProcessTest, StandardHandlesBecomeTheChildsStreams) {
  const char16_t* out_path = u"C:\\Users\\Public\\out.txt";
  SECURITY_ATTRIBUTES sa{sizeof(sa), nullptr, TRUE};
  HANDLE out = CreateFileW(out_path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &sa, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(out, INVALID_HANDLE_VALUE);
  STARTUPINFOW si{};
  si.cb = sizeof(si);
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdOutput = out;
  testkit::StartOptions options;
  options.startup = &si;
  options.inherit_handles = true;
  auto p = testkit::start_process(probe_command({u"stdout:written by the child"}), options);
  ASSERT_TRUE(p);
  EXPECT_EQ(p.finish(), 0u);
  CloseHandle(out);
  auto bytes = testkit::read_file(out_path);
  ASSERT_TRUE(bytes);
  EXPECT_EQ(std::string(bytes->begin(), bytes->end()), "written by the child");
}

}  // namespace
}  // namespace ipckern
