// The preview viewer relay against the real program and a stand-in viewer in the system folder.
#include <gtest/gtest.h>

#include <chrono>
#include <regex>
#include <thread>

#include "statusmon_fixture.h"
#include "testkit/files.h"

namespace statusmontest {
namespace {

std::string ViewerNotes() {
  auto bytes = testkit::read_file(u"C:\\viewer.txt");
  return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

// Polls until `done` holds; false after a bound that a working program never reaches.
template <class F>
bool Eventually(F done) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < until) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

class ViewerRelay : public StatusMonitorTest {
 protected:
  void SetUp() override {
    StatusMonitorTest::SetUp();
    WCHAR system[MAX_PATH] = {};
    ASSERT_GT(GetSystemDirectoryW(system, MAX_PATH), 0u);
    ASSERT_FALSE(testkit::install_program(FAKE_VIEWER, system, u"ZPSBmpViewer.exe").empty());
  }
  LMUI_COMMAND Relay(DWORD w, LONG l) {
    LMUI_COMMAND c = Command(LMUI_CMD_VIEWER_SEND);
    c.head.values[0] = w;
    c.head.values[1] = static_cast<DWORD>(l);
    return c;
  }
};

TEST_F(ViewerRelay, MessagesBeforeTheViewersWindowArriveInOrder) {
  StartServing();
  EXPECT_EQ(Send(Relay(5, 6)).result, 1u);
  EXPECT_EQ(Send(Relay(7, -8)).result, 1u);  // queued: answered 1 whatever the viewer says later
  LMUI_COMMAND start = Command(LMUI_CMD_START_VIEWER);
  SetTitle(start, u"C:\\jobs\\preview.ini");
  EXPECT_EQ(Send(start).result, 1u);
  ASSERT_TRUE(Eventually([] { return ViewerNotes().find("command 7 -8") != std::string::npos; }))
      << ViewerNotes();
  EXPECT_EQ(Send(Relay(9, -2)).result, 0u);  // the viewer answered with a negative value
  EXPECT_EQ(Send(Relay(10, 3)).result, 1u);
  EXPECT_EQ(Send(Command(LMUI_CMD_VIEWER_NOTIFY)).result, 1u);
  ASSERT_TRUE(Eventually([this] { return Send(Command(LMUI_CMD_VIEWER_GET_DONE)).value == 1; }));
  LMUI_RESULT value = Send(Command(LMUI_CMD_VIEWER_GET_VALUE));
  EXPECT_EQ(value.result, 1u);
  EXPECT_EQ(value.value, 42u);

  const std::string notes = ViewerNotes();
  std::smatch m;
  ASSERT_TRUE(std::regex_search(notes, m, std::regex("^line (.*)\n")));
  EXPECT_TRUE(std::regex_match(m[1].str(), std::regex(" /INI=\"C:\\\\jobs\\\\preview\\.ini\" /HWND=0x[0-9a-f]{16}")))
      << m[1];
  EXPECT_EQ(notes.substr(m[0].length()), "command 5 6\ncommand 7 -8\ncommand 9 -2\ncommand 10 3\nnotify\n");
  Close();
}

}  // namespace
}  // namespace statusmontest
