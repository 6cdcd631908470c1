// The questions of a job's start as the status monitor gets them, across real processes: a recording
// status monitor answers the test-page question.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "langmon/job_start.h"
#include "langmon/monitor_globals.h"
#include "langmon/port_guard.h"
#include "lm_test_support.h"
#include "optionui/runtime/ou_session.h"
#include "session_fixture.h"

namespace lmtest {
namespace {

constexpr WCHAR kServer[] = u"ORBELL Test UI:2026122710000001";
constexpr WCHAR kDriver[] = u"ORBELL VT-M3100";

// Loads the model's monitor DLL as the source of its texts and connects a port to a recorder
// running in another process. The port needs its session, its guard and its driver name set before
// a question can be sent.
class MODEL_SUITE(JobStart) : public SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    std::u16string path = std::u16string(u"C:\\Windows\\System32\\") + MonitorFileName();
    std::filesystem::copy_file(LANGMON_DLL, host(path), std::filesystem::copy_options::overwrite_existing);
    module_ = LoadLibraryW(path.c_str());
    SetLmModuleHandle(module_);
    StartBrokerConsole();
    session_ = StartRecorder(kServer);
    ASSERT_NE(session_, nullptr);
    port_->MonitorSession = session_;
    port_->Guard = CreatePortGuard();
    SetPortName(port_.get(), PortNameField::kDriverName, kDriver);
  }
  void TearDown() override {
    if (session_) RtouCloseSession(static_cast<POU_SESSION_INFO>(session_));
    DestroyPortGuard(port_->Guard);
    // The module handle is cleared before FreeLibrary so that the monitor's global never refers to
    // an unloaded DLL.
    SetLmModuleHandle(nullptr);
    if (module_) FreeLibrary(module_);
    SessionTest::TearDown();
  }

  HMODULE module_ = nullptr;
  HANDLE session_ = nullptr;
  PortRecordBox port_{kDriver};
};

// The document name must match exactly: without the inner space, or with one more at the end, the
// job counts as an ordinary document. Those rows hold the answer IDNO and still go on, since
// nothing is asked.
TEST_F(MODEL_SUITE(JobStart), ATestPagePrintsOnlyWhenTheUserAnswersYes) {
  const std::u16string question =
      u"このデータは印字テストの可能性があります。\n印字テストの場合、データに対してテープ幅が小さいために\n"
      u"一部しか印刷されません。\n印刷を続行しますか？";
  struct Row {
    const char16_t* document;
    DWORD answer;
    bool abandoned;
    bool asked;
  } rows[] = {
      {u"テスト ページ", IDNO, true, true},
      {u"テスト ページ", IDYES, false, true},
      {u"テストページ", IDNO, false, false},
      {u"テスト ページ ", IDNO, false, false},
      {u"Labels", IDNO, false, false},
  };
  for (const Row& row : rows) {
    // A result of 1 marks the answer as valid; value then carries the button.
    LMUI_RESULT answer{};
    answer.result = 1;
    answer.value = row.answer;
    SetAnswer(answer);
    lstrcpynW(port_->DocumentName, row.document, kLmDocumentNameChars);
    EXPECT_EQ(AskTestPageQuestion(port_.get()), row.abandoned);
    auto commands = TakeCommands();
    if (!row.asked) {
      EXPECT_TRUE(commands.empty());
      continue;
    }
    ASSERT_EQ(commands.size(), 1u);
    // The record is a 4-byte code, 512 bytes of caption from offset 4, 1024 bytes of text from 516
    // and the style at 1540, which makes 1544 bytes. Only the characters are copied in; the zero
    // fill supplies the terminators.
    std::vector<BYTE> expected(1544, 0);
    DWORD code = 1, style = 0x10104;
    std::memcpy(expected.data(), &code, 4);
    std::memcpy(expected.data() + 4, kDriver, std::char_traits<char16_t>::length(kDriver) * 2);
    std::memcpy(expected.data() + 516, question.data(), question.size() * 2);
    std::memcpy(expected.data() + 1540, &style, 4);
    EXPECT_EQ(commands[0], expected);
  }
}

}  // namespace
}  // namespace lmtest
