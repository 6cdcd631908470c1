// The commands to the status monitor as they reach it: each sender's 1544-byte record, byte for byte,
// received by a recording status monitor in another process, and what the sender makes of the answer.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "langmon/lmui_commands.h"
#include "langmon/monitor_session.h"
#include "lm_test_support.h"
#include "optionui/runtime/ou_session.h"
#include "session_fixture.h"

namespace lmtest {
namespace {

constexpr WCHAR kServer[] = u"ORBELL Test UI:2026122710000000";
constexpr WCHAR kDriver[] = u"ORBELL VT-M3100";
constexpr bool kA = kModelA;

// A record's expected bytes: 32-bit words and texts at their offsets, every other byte zero.
struct Field {
  size_t offset;
  DWORD word;
  std::u16string text;  // used when not empty
};

// Only the characters of a text are copied, so its terminator and the rest of the field are
// expected to be zero. A word that is 0 can be left out of the list for the same reason.
std::vector<BYTE> Expected(const std::vector<Field>& fields) {
  std::vector<BYTE> bytes(1544, 0);
  for (const Field& f : fields) {
    if (f.text.empty())
      std::memcpy(bytes.data() + f.offset, &f.word, 4);
    else
      std::memcpy(bytes.data() + f.offset, f.text.data(), f.text.size() * 2);
  }
  return bytes;
}

// The first number says whether the answer is valid, the second is what it holds, such as a button
// or a choice. Answer(0, 0) plays a monitor that replied without a valid result.
LMUI_RESULT Answer(DWORD result, DWORD value) {
  LMUI_RESULT a{};
  a.result = result;
  a.value = value;
  return a;
}

struct Row {
  const char* name;
  // A call may fold two results into one number as tens and units, so that a row can check a
  // return value together with a port field.
  std::function<DWORD(LM_PORT_RECORD*)> call;
  LMUI_RESULT answer;
  DWORD returned;
  std::vector<Field> sent;  // empty: nothing is sent
};

// The recorder answers with whatever SetAnswer was last given and keeps the commands it got until
// TakeCommands fetches them. A test therefore sets the answer before the call and takes the
// commands after it.
class MODEL_SUITE(LmuiCommands) : public SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    StartBrokerConsole();
    session_ = StartRecorder(kServer);
    ASSERT_NE(session_, nullptr);
    port_->MonitorSession = session_;
  }
  void TearDown() override {
    // A test that closes the session itself sets session_ to null, which skips this second close.
    if (session_) RtouCloseSession(static_cast<POU_SESSION_INFO>(session_));
    SessionTest::TearDown();
  }
  void RunRows(const std::vector<Row>& rows) {
    for (const Row& row : rows) {
      SetAnswer(row.answer);
      // Rows share one port, and some return these two fields as part of their result, so a value
      // left by an earlier row would change the next one.
      port_->UserCancelled = 0;
      port_->WinderAsked = 0;
      EXPECT_EQ(row.call(port_.get()), row.returned) << row.name;
      auto commands = TakeCommands();
      if (row.sent.empty()) {
        EXPECT_TRUE(commands.empty()) << row.name << ": sent what this model never sends";
        continue;
      }
      // An assertion is used because commands[0] is read next; a wrong count ends the run of rows
      // here.
      ASSERT_EQ(commands.size(), 1u) << row.name;
      EXPECT_EQ(commands[0], Expected(row.sent)) << row.name;
    }
  }
  PortRecordBox port_{kDriver};
  HANDLE session_ = nullptr;
};

TEST_F(MODEL_SUITE(LmuiCommands), EachSenderSendsItsRecord) {
  const std::u16string driver = kDriver;
  const std::u16string ini = u"C:\\Users\\User\\AppData\\Local\\Temp\\Label Printer_Preview.ini";
  // Results in two parts read as tens and units. The tape question gives 1 * 10 + 1 = 11, for a
  // successful call and the answer 1. The winder question in model A gives 2 * 10 + 1 = 21, for
  // the answer 2 and WinderAsked set. In the other model the print mode and the winder question
  // send nothing and return 0. An ended viewer also gives 21: the value 2, with the job marked as
  // cancelled.
  std::vector<Row> rows = {
      {"message box", [](LM_PORT_RECORD* p) { return SendMessageBox(p, p->MonitorSession, u"Text", u"Cap", 0x10040, 4, false); },
       Answer(1, IDRETRY), IDRETRY, {{0, 1, {}}, {4, 0, u"Cap"}, {516, 0, u"Text"}, {1540, 0x10040, {}}}},
      {"forced box", [](LM_PORT_RECORD* p) { return SendMessageBoxForce(p, p->MonitorSession, u"Sure?", u"Cap"); },
       Answer(1, IDNO), IDNO, {{0, 26, {}}, {4, 0, u"Cap"}, {516, 0, u"Sure?"}, {1540, 0x10044, {}}}},
      {"session user", [](LM_PORT_RECORD* p) { LMUI_USER_RESULT u{}; return DWORD(GetSessionUser(p, &u)); },
       Answer(1, 0), 1, {{0, 4, {}}}},
      {"tape question",
       [](LM_PORT_RECORD* p) { LMUI_RESULT a{}; return DWORD(ConfirmTapeQuestion(p, 263, 261, 1, &a)) * 10 + a.value; },
       Answer(1, 1), 11,
       kA ? std::vector<Field>{{0, 23, {}}, {4, 0, driver}, {516, 263, {}}, {520, 261, {}}, {524, 1, {}}}
          : std::vector<Field>{{0, 2, {}}, {4, 0, driver}, {516, 263, {}}, {520, 261, {}}}},
      {"feed dialog", [](LM_PORT_RECORD* p) { return DWORD(ShowFeedDialog(p, p->MonitorSession, 1, 0)); },
       Answer(1, 0), 1, {{0, 3, {}}, {4, 0, driver}, {516, 1, {}}}},
      {"feed dialog closed", [](LM_PORT_RECORD* p) { return DWORD(ShowFeedDialog(p, p->MonitorSession, 0, 1)); },
       Answer(1, 0), 1, {{0, 3, {}}, {4, 0, driver}, {520, 1, {}}}},
      {"cleaning dialog", [](LM_PORT_RECORD* p) { return DWORD(ShowCleaningDialog(p, p->MonitorSession)); },
       Answer(1, 0), 1, {{0, 22, {}}, {4, 0, driver}}},
      {"stop enabled", [](LM_PORT_RECORD* p) { return DWORD(EnableStop(p, 1)); }, Answer(1, 0), 1,
       {{0, 6, {}}, {4, 1, {}}}},
      {"stop disabled", [](LM_PORT_RECORD* p) { return DWORD(EnableStop(p, 0)); }, Answer(1, 0), 1, {{0, 6, {}}}},
      {"stop pressed", [](LM_PORT_RECORD* p) { return DWORD(GetStopPressed(p)) * 10 + p->UserCancelled; },
       Answer(1, 1), 11, {{0, 7, {}}}},
      {"printed count", [](LM_PORT_RECORD* p) { return DWORD(SetPrintedCount(p, 7)); }, Answer(1, 0), 1,
       {{0, 14, {}}, {4, 7, {}}}},
      {"reprint question", [](LM_PORT_RECORD* p) { return ConfirmReprint(p, 3); }, Answer(1, 4), 4,
       {{0, 15, {}}, {4, 0, driver}, {516, 3, {}}}},
      {"print mode", [](LM_PORT_RECORD* p) { return DWORD(SetPrintMode(p, 17)); }, Answer(1, 0), kA ? 1u : 0u,
       kA ? std::vector<Field>{{0, 25, {}}, {4, 17, {}}} : std::vector<Field>{}},
      {"winder question", [](LM_PORT_RECORD* p) { return ConfirmWinder(p) * 10 + p->WinderAsked; }, Answer(1, 2),
       kA ? 21u : 0u, kA ? std::vector<Field>{{0, 27, {}}, {4, 0, driver}} : std::vector<Field>{}},
      {"viewer start", [&](LM_PORT_RECORD* p) { return DWORD(StartViewer(p, ini.c_str())); }, Answer(1, 0), 1,
       {{0, 17, {}}, {4, 0, ini}}},
      {"viewer not started", [&](LM_PORT_RECORD* p) { return DWORD(StartViewer(p, ini.c_str())); }, Answer(0, 0), 0,
       {{0, 17, {}}, {4, 0, ini}}},
      {"viewer send", [](LM_PORT_RECORD* p) { return DWORD(ViewerSend(p, 5, 9)); }, Answer(1, 0), 1,
       {{0, 18, {}}, {4, 5, {}}, {8, 9, {}}}},
      {"viewer value print", [](LM_PORT_RECORD* p) { return GetViewerValue(p) * 10 + p->UserCancelled; },
       Answer(1, 1), 10, {{0, 19, {}}}},
      {"viewer notify", [](LM_PORT_RECORD* p) { return DWORD(ViewerNotify(p)); }, Answer(1, 0), 1, {{0, 20, {}}}},
      {"viewer done", [](LM_PORT_RECORD* p) { return GetViewerDone(p); }, Answer(1, 0), 0, {{0, 21, {}}}},
      {"viewer done without a valid answer", [](LM_PORT_RECORD* p) { return GetViewerDone(p); }, Answer(0, 0), 1,
       {{0, 21, {}}}},
      {"viewer value of an ended viewer", [](LM_PORT_RECORD* p) { return GetViewerValue(p) * 10 + p->UserCancelled; },
       Answer(0, 0), 21, {{0, 19, {}}}},
  };
  RunRows(rows);
}

// The printing dialog's label number is the next label, within the job's labels; the speed class is 1
// only for the high speed of the header.
TEST_F(MODEL_SUITE(LmuiCommands), PrintingDialogCarriesSpeedClassAndNextLabel) {
  const std::u16string driver = kDriver;
  struct Case {
    const char* name;
    BYTE speed;
    DWORD printed, perCopy, copies, reverse;
    DWORD code, speedClass, label;
  };
  // Model A has its own command code for the printing dialog and another, 28, for reverse order;
  // the other model uses 5 for both.
  const DWORD plain = kA ? 24 : 5;
  // The label is PrintedCount + 1, held to LabelsPerCopy * Copies: 4 + 1 = 5 of 3 * 2 = 6, while 9
  // + 1 = 10 is brought down to 6. A product of 0 means that no total is known, so the first label
  // stays 1 and is not cut to 0. 65536 * 65536 is 2^32, one more than 32 bits can hold, and label
  // 70001 lies far below it.
  const Case cases[] = {
      {"first label, high speed", 1, 0, 3, 2, 0, plain, 1, 1},
      {"fifth of six, low speed", 2, 4, 3, 2, 0, plain, 2, 5},
      {"all printed", 3, 9, 3, 2, 0, plain, 2, 6},
      {"no labels counted yet", 1, 0, 0, 0, 0, plain, 1, 1},
      {"counts whose product passes 32 bits", 1, 70000, 65536, 65536, 0, plain, 1, 70001},
      {"reverse order", 1, 0, 3, 1, 1, kA ? 28u : 5u, 1, 1},
  };
  for (const Case& c : cases) {
    // The speed is read from this byte of the job header; 1 gives class 1, and both 2 and 3 give
    // class 2.
    port_->JobHeader[2179] = c.speed;
    port_->PrintedCount = c.printed;
    port_->LabelsPerCopy = c.perCopy;
    port_->Copies = c.copies;
    port_->ReverseOrder = c.reverse;
    // The flag is cleared for each case, so the 1 checked below was set by this call and not by an
    // earlier one.
    port_->PrintingDialog = 0;
    SetAnswer(Answer(1, 0));
    EXPECT_TRUE(ShowPrintingDialog(port_.get())) << c.name;
    EXPECT_EQ(port_->PrintingDialog, 1u) << c.name;
    auto commands = TakeCommands();
    ASSERT_EQ(commands.size(), 1u) << c.name;
    EXPECT_EQ(commands[0], Expected({{0, c.code, {}}, {4, 0, driver}, {516, c.speedClass, {}}, {520, c.label, {}}}))
        << c.name;
  }
}

// Texts longer than their fields are cut inside them, always terminated; names in an answer that fill
// their fields come back terminated.
TEST_F(MODEL_SUITE(LmuiCommands), TextsStayInsideTheirFields) {
  // Both texts are longer than their fields, which hold 256 and 512 characters. With a place kept
  // for the terminator, 255 and 511 characters arrive.
  std::u16string caption(300, u'c'), text(600, u't');
  SetAnswer(Answer(1, IDOK));
  EXPECT_EQ(SendMessageBox(port_.get(), session_, text.c_str(), caption.c_str(), 0x10010, 0, false), DWORD(IDOK));
  auto commands = TakeCommands();
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(commands[0], Expected({{0, 1, {}}, {4, 0, caption.substr(0, 255)}, {516, 0, text.substr(0, 511)},
                                   {1540, 0x10010, {}}}));

  LMUI_USER_RESULT full{};
  full.ok = 1;
  // The names fill their arrays to the last character without a terminator, as another process
  // might send them. GetSessionUser has to give up the last character of each to end it, which
  // leaves 255.
  std::fill(std::begin(full.computerName), std::end(full.computerName), u'P');
  std::fill(std::begin(full.userName), std::end(full.userName), u'U');
  LMUI_RESULT raw{};
  std::memcpy(&raw, &full, sizeof raw);
  SetAnswer(raw);
  LMUI_USER_RESULT got{};
  ASSERT_TRUE(GetSessionUser(port_.get(), &got));
  EXPECT_EQ(std::u16string(got.computerName), std::u16string(255, u'P'));
  EXPECT_EQ(std::u16string(got.userName), std::u16string(255, u'U'));
  // The record of the user query is taken away here, so that the empty check after StartViewer
  // speaks only of the viewer command.
  TakeCommands();
  // A viewer INI path that does not fit the field is not cut into another file's name.
  std::u16string longIni = u"C:\\" + std::u16string(260, u'p') + u".ini";
  EXPECT_FALSE(StartViewer(port_.get(), longIni.c_str()));
  EXPECT_TRUE(TakeCommands().empty());
}

// Once the status monitor is gone, message senders return their defaults and queries their stated
// values; the close command still closes the session.
TEST_F(MODEL_SUITE(LmuiCommands), AFailedExchangeGivesTheSendersDefaults) {
  // The close command has to reach the recorder while it still runs. Its record, code 255 with
  // nothing else in it, is checked below once the process has ended.
  CloseMonitorSession(session_);
  session_ = nullptr;
  ASSERT_EQ(recorder_.finish(brokertest::kProcessWaitMs), 0u) << "the status monitor did not end on close";
  auto commands = TakeCommands();
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(commands[0], Expected({{0, 255, {}}}));

  // Opening a session by address succeeds even though the monitor behind it has ended, so the
  // failure shows only when a command is exchanged.
  POU_SESSION_INFO dead = RtouOpenSessionByAddrW(kServer, 1, nullptr, nullptr);
  ASSERT_NE(dead, nullptr);
  port_->MonitorSession = dead;
  port_->UserCancelled = 0;
  // The default passed in, IDCANCEL, comes back here, while the forced box takes no default and
  // falls back to IDYES.
  EXPECT_EQ(SendMessageBox(port_.get(), dead, u"Text", u"Cap", 0x10040, IDCANCEL, false), DWORD(IDCANCEL));
  EXPECT_EQ(SendMessageBoxForce(port_.get(), dead, u"Sure?", u"Cap"), DWORD(IDYES));
  EXPECT_EQ(ConfirmReprint(port_.get(), 2), 0u);
  // A lost monitor counts as a viewer that is done, so a caller waiting for it can stop waiting.
  EXPECT_EQ(GetViewerDone(port_.get()), 1u);
  // A failed exchange gives 0 and leaves UserCancelled alone. That differs from the ended viewer
  // in EachSenderSendsItsRecord, where a reply does arrive and the result is 2 with a cancel.
  EXPECT_EQ(GetViewerValue(port_.get()), 0u);
  EXPECT_FALSE(GetStopPressed(port_.get()));
  EXPECT_EQ(port_->UserCancelled, 0u);
  LMUI_RESULT tape{};
  EXPECT_FALSE(ConfirmTapeQuestion(port_.get(), 263, 261, 0, &tape));
  // This session is not held in session_, so TearDown would not close it.
  RtouCloseSession(dead);
}

// A job that will not print (an application preview) gets no Stop button commands.
TEST_F(MODEL_SUITE(LmuiCommands), StopCommandsOnlyForJobsThatPrint) {
  // With these two fields set the job counts as a preview. Both senders return false although the
  // session is alive, and no command may reach the recorder.
  port_->PreviewMode = 1;
  port_->EscapeFlags = 0x01;
  EXPECT_FALSE(EnableStop(port_.get(), 1));
  EXPECT_FALSE(GetStopPressed(port_.get()));
  EXPECT_TRUE(TakeCommands().empty());
}

}  // namespace
}  // namespace lmtest
