// The logs a label application asks for with its job: their texts, where they go, and as whom they are
// written.
#include <gtest/gtest.h>
#include <windows.h>
#include <winplat/control.h>
#include <winplat/files_control.h>

#include <regex>
#include <string>

#include "driver/common/model.h"
#include "job_test_support.h"
#include "langmon/data_path.h"
#include "langmon/job_logs.h"
#include "testkit/security.h"
#include "testkit/strings.h"

namespace {

using MODEL_SUITE(JobLogs) = lmtest::JobTest;
using testkit::u8;

// lstrcpynW copies at most kLmPathChars - 1 characters and adds the terminator, so a longer path
// is cut instead of running past the field. The field passed in must hold at least kLmPathChars
// characters.
void SetPath(WCHAR* field, const std::u16string& path) { lstrcpynW(field, path.c_str(), kLmPathChars); }

// A cancel alone makes the job a failure (second row), and so does an error without a cancel
// (third row). When both flags are set, as in the fifth row, the long form is the one written.
TEST_F(MODEL_SUITE(JobLogs), TheResultLogSaysWhetherTheJobPrintedAndTheLongFormWhy) {
  struct Case {
    DWORD flags;
    BYTE lastError;
    // The long form takes its LastKXError from loggedError: the fifth row has lastError 0 and
    // still expects 35.
    DWORD loggedError, messageId, cancelled;
    const char16_t* text;  // nullptr: no log is written
  } cases[] = {
      {kEscapeResultLog, 0, 0, 0, 0, u"0\tsucceed\r\n"},
      {kEscapeResultLog, 0, 0, 0, 1, u"1\tfail\r\n"},
      {kEscapeResultLog, 0x23, 0x23, 0, 0, u"1\tfail\r\n"},
      {kEscapeLongResultLog, 0, 0, 0, 0, u"0\tsucceed\r\nLastKXError\t0\r\nuiErrorCode\t0\r\nblUserCancel\t0\r\n"},
      {kEscapeLongResultLog | kEscapeResultLog, 0, 35, 4017, 1,
       u"1\tfail\r\nLastKXError\t35\r\nuiErrorCode\t4017\r\nblUserCancel\t1\r\n"},
      {0, 0, 0, 0, 0, nullptr},
  };
  DWORD job = SubmitJob("User");
  int n = 0;
  for (const Case& c : cases) {
    lmtest::JobPort port;
    JoinJob(port, job);
    // Numbered names, result1 onward, keep a row from reading an earlier row's file. With one
    // shared name the last row, which expects no log, would find one.
    std::u16string path = u"C:\\Users\\User\\labels\\result" + testkit::u16(std::to_string(++n));
    SetPath(port->ResultLogBlock.path, path);
    port->EscapeFlags = c.flags;
    port->LastError = c.lastError;
    port->LoggedError = c.loggedError;
    port->ErrorMessageId = c.messageId;
    port->UserCancelled = c.cancelled;
    FinishResultLog(port.get());
    EXPECT_EQ(u8(ReadLog(path + u".txt")), u8(c.text ? c.text : u"<missing>")) << n;
    // A written log leaves the message id as it was, so the fifth row still holds 4017.
    // LogsAreWrittenAsTheJobsUser... shows that a failed write puts 1316 there instead.
    EXPECT_EQ(port->ErrorMessageId, c.messageId) << n;
  }
}

TEST_F(MODEL_SUITE(JobLogs), AnErrorLineHoldsTheTimeTheNumberAndTheMessageOnOneLine) {
  // The third member of SYSTEMTIME is the day of the week, so the 0 is skipped and the 5 is the
  // day of the month. The number is padded with zeros to five digits, while a year below 1000 is
  // padded with a space, as the next check shows.
  EXPECT_EQ(u8(ErrorLogLine(SYSTEMTIME{2026, 1, 0, 5, 7, 8, 9, 0}, 10, u"x")), "2026/01/05 07:08:09 00010 x\r\n");
  EXPECT_EQ(u8(ErrorLogLine(SYSTEMTIME{999, 12, 0, 31, 23, 59, 58, 0}, 14003, u"y")), " 999/12/31 23:59:58 14003 y\r\n");

  DWORD job = SubmitJob("User");
  const std::u16string path = u"C:\\Users\\User\\err";
  // Splits a log into its lines and takes off the time stamp, which depends on the clock and can
  // only be checked by its shape. The text is taken by value because the loop erases what it has
  // read. Whatever is left without a closing line break fails the empty check, and so does the
  // "<missing>" of ReadLog.
  auto lines = [&](std::u16string text) {
    std::vector<std::string> out;
    const std::regex stamp("^[0-9]{4}/[0-9]{2}/[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2} ");
    for (size_t at; (at = text.find(u"\r\n")) != std::u16string::npos; text.erase(0, at + 2)) {
      std::string line = u8(text.substr(0, at));
      EXPECT_TRUE(std::regex_search(line, stamp)) << line;
      // The stamp is 10 characters of date, a space, 8 of time and a space, 20 in all. They are
      // ASCII, so cutting 20 bytes of the UTF-8 text cannot split a character.
      out.push_back(line.size() > 20 ? line.substr(20) : line);
    }
    EXPECT_TRUE(text.empty()) << u8(text);
    return out;
  };
  {
    // This port lives only in the inner block, and its destructor closes the error log it holds
    // before the next job opens the same path. Both messages go through the one port and must end
    // up in one file, in the order reported.
    lmtest::JobPort port;
    JoinJob(port, job);
    port->EscapeFlags = kEscapeErrorLog;
    port->ErrorLogBlock.showMessages = 1;
    SetPath(port->ErrorLogBlock.path, path);
    port->SessionError = 14003;
    EXPECT_TRUE(ReportJobError(port.get(), 4017, 0));
    // Message 1308 has no number of its own (EachMessageHasItsErrorNumber expects 0 for it), so
    // its line shows the session error 14003 instead.
    EXPECT_TRUE(ReportJobError(port.get(), 1308, 14003));
    EXPECT_EQ(lines(ReadLog(path + u".txt")),
              (std::vector<std::string>{
                  "00017 「オルベル」本体の上カバーが開いています。(17)カバーを閉じてください。",
                  "14003 「オルベル」の状態を検出できません(14003)。再度印刷を実行してください。ログインし直すことで、"
                  "復帰できる場合があります。"}));
  }
  lmtest::JobPort next;  // the next job starts its own file
  JoinJob(next, job);
  next->EscapeFlags = kEscapeErrorLog;
  SetPath(next->ErrorLogBlock.path, path);
  // With 0 as the message, ReportJobError falls back to the id already in the port: 1303 is logged
  // under its number, 101.
  next->ErrorMessageId = 1303;
  EXPECT_TRUE(ReportJobError(next.get(), 0, 0));
  // Exactly one line is expected: the two lines of the previous port are gone, so a new job
  // replaces the file and does not append to it.
  EXPECT_EQ(lines(ReadLog(path + u".txt")), (std::vector<std::string>{"00101 ポートの書き込みに失敗しました。(101)"}));

  lmtest::JobPort none;  // without the error-log bit nothing is written, and that is no failure
  JoinJob(none, job);
  SetPath(none->ErrorLogBlock.path, u"C:\\Users\\User\\never");
  EXPECT_TRUE(ReportJobError(none.get(), 1303, 0));
  EXPECT_FALSE(Exists(u"C:\\Users\\User\\never.txt"));
}

// Several messages can share a number, as 4201 and 4202 share 44, so a number does not lead back
// to one message. A 0 means that the message has no number in that model; 4207, for instance, is
// 56 in model A and 0 in the other.
TEST_F(MODEL_SUITE(JobLogs), EachMessageHasItsErrorNumber) {
  struct Case {
    DWORD id, a, b;  // the number in each model
  } cases[] = {
      {4010, 10, 10}, {4012, 12, 12}, {4013, 12, 12}, {4014, 14, 14}, {4025, 25, 25}, {4026, 0, 0},
      {4027, 26, 26}, {4031, 30, 30}, {4150, 31, 31}, {1304, 32, 32}, {1310, 33, 33}, {1313, 36, 36},
      {7001, 38, 38}, {7006, 43, 43}, {4201, 44, 44}, {4202, 44, 44}, {4203, 45, 45}, {4206, 48, 48},
      {4049, 49, 49}, {4050, 50, 50}, {1100, 52, 52}, {1101, 53, 53}, {1102, 55, 55}, {4207, 56, 0},
      {4215, 57, 0},  {4193, 59, 0},  {4211, 60, 0},  {4212, 61, 0},  {4208, 62, 62}, {4213, 63, 0},
      {4214, 64, 0},  {7007, 66, 66}, {1303, 101, 101}, {1202, 102, 102}, {1211, 111, 111}, {1305, 112, 112},
      {1301, 113, 113}, {1306, 114, 114}, {1307, 115, 115}, {1315, 116, 116}, {1316, 117, 117}, {1317, 118, 118},
      {1302, 119, 119}, {1318, 120, 120}, {1212, 0, 0}, {4102, 301, 301}, {4103, 302, 302}, {4104, 0, 0},
      {4106, 303, 303}, {4109, 306, 306}, {1308, 0, 0}, {1309, 0, 0}, {7008, 0, 0}, {0, 0, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(ErrorLogNumber(c.id), kModelA ? c.a : c.b) << c.id;
}

// Model A brings the letter codes down to plain width numbers, so 'S' (0x53) is recorded as 0x03
// with its name, 12mm. The other model records the byte as it came and leaves the name blank. The
// pre-cut flag 0x80 wins over the tape kind: the 'Q' row has kind 1 and is still a pre-cut label.
TEST_F(MODEL_SUITE(JobLogs), TheTapeWidthRecordNamesTheWidthAndTheKind) {
  struct Case {
    BYTE width, flags, kind;
    const char* a;
    const char* b;
  } cases[] = {
      {'S', 0, 1, "0x03 12mm\r\n0x02 Transfer tape\r\n", "0x53 \r\n0x02 Transfer tape\r\n"},
      {'Q', 0x80, 1, "0x01 6mm\r\n0x01 Pre-cut label\r\n", "0x51 \r\n0x01 Pre-cut label\r\n"},
      {'W', 0, 0, "0x07 50mm\r\n0x00 Standard tape\r\n", "0x57 \r\n0x00 Standard tape\r\n"},
      {'[', 0, 0, "0x0B 4mm\r\n0x00 Standard tape\r\n", "0x5B \r\n0x00 Standard tape\r\n"},
      {7, 0, 0, "0x07 50mm\r\n0x00 Standard tape\r\n", "0x07 \r\n0x00 Standard tape\r\n"},
      {6, 0x80, 0, "0x06 36mm\r\n0x01 Pre-cut label\r\n", "0x06 36mm\r\n0x01 Pre-cut label\r\n"},
      {0, 0, 0, "0x00 None\r\n0x00 Standard tape\r\n", "0x00 None\r\n0x00 Standard tape\r\n"},
      {17, 0, 2, "0x11 24mm(forCable)\r\n0x00 Standard tape\r\n", "0x11 24mm(forCable)\r\n0x00 Standard tape\r\n"},
      {18, 0, 0, "0x12 36mm(forCable)\r\n0x00 Standard tape\r\n", "0x12 36mm(forCable)\r\n0x00 Standard tape\r\n"},
      {255, 0, 0, "0xFF Unknown\r\n0x00 Standard tape\r\n", "0xFF Unknown\r\n0x00 Standard tape\r\n"},
      {9, 0, 0, "0x09 \r\n0x00 Standard tape\r\n", "0x09 \r\n0x00 Standard tape\r\n"},
  };
  DWORD job = SubmitJob("User");
  for (const Case& c : cases) {
    lmtest::JobPort port;
    JoinJob(port, job);
    // StatusRaw and Status get different widths on purpose. Were the record built from Status[3],
    // each row would show 99 and fail.
    port->StatusRaw[3] = c.width;
    port->Status[3] = 99;  // the record reads the width as the printer sent it
    port->Status[8] = c.flags;
    port->Status[4] = c.kind;
    EXPECT_EQ(u8(TapeWidthRecordText(port.get())), kModelA ? c.a : c.b) << int(c.width);
  }
  lmtest::JobPort port;
  JoinJob(port, job);
  // Width 5 gives the same text in both models, so the file's content needs no choice by model
  // here.
  port->StatusRaw[3] = 5;
  SetPath(port->TapeRecordPath, u"C:\\Users\\User\\tape");
  EXPECT_TRUE(WriteTapeWidthRecord(port.get()));
  EXPECT_EQ(u8(ReadLog(u"C:\\Users\\User\\tape.txt")), "0x05 24mm\r\n0x00 Standard tape\r\n");
}

TEST_F(MODEL_SUITE(JobLogs), ALogPathEndsInTxtStaysBelow260CharactersAndNamesAFileOfADriveOrAShare) {
  const std::u16string folder = u"C:\\logs\\";
  struct Case {
    std::u16string given, used;  // used empty: refused
  } cases[] = {
      {u"C:\\logs\\err", u"C:\\logs\\err.txt"},
      {u"C:\\logs\\err.TXT", u"C:\\logs\\err.TXT.txt"},
      {u"C:\\logs\\err.txt", u"C:\\logs\\err.txt"},
      {u"d:\\err", u"d:\\err.txt"},
      {u"\\\\server\\share\\err", u"\\\\server\\share\\err.txt"},
      {folder + std::u16string(247, u'a'), folder + std::u16string(247, u'a') + u".txt"},  // 259
      {folder + std::u16string(248, u'a'), u""},                                          // 260
      {folder + std::u16string(247, u'a') + u".txt", folder + std::u16string(247, u'a') + u".txt"},
      {u"err", u""},
      {u"logs\\err", u""},
      {u"\\logs\\err", u""},
      {u"\\\\.\\pipe\\err", u""},
      {u"\\\\?\\C:\\err", u""},
      {u"", u""},
  };
  for (const Case& c : cases) {
    lmtest::JobPort port;
    SetPath(port->ResultLogBlock.path, c.given);
    SetPath(port->ErrorLogBlock.path, c.given);
    SetPath(port->TapeRecordPath, c.given);
    // The four kinds read their path from the three fields filled above, and the same rule must
    // hold for all of them.
    for (DWORD kind : {kLogResult, kLogResultLong, kLogError, kLogTapeWidth})
      EXPECT_EQ(u8(LogPathOf(port.get(), kind)), u8(c.used)) << u8(c.given) << " kind " << kind;
  }
  lmtest::JobPort unterminated;  // a path block filled to its end is read no further
  // The whole array is filled, so no terminator is left in it. The drive prefix set next makes the
  // start of the path valid, which leaves the missing end as the reason for the refusal.
  std::fill(std::begin(unterminated->ErrorLogBlock.path), std::end(unterminated->ErrorLogBlock.path), u'a');
  unterminated->ErrorLogBlock.path[0] = u'C', unterminated->ErrorLogBlock.path[1] = u':';
  unterminated->ErrorLogBlock.path[2] = u'\\';
  EXPECT_EQ(LogPathOf(unterminated.get(), kLogError), u"");
}

// The spooler's job thread acts as the job's submitter; a thread of the service that does not is
// turned into the submitter from the submitter's session, or writes nothing.
TEST_F(MODEL_SUITE(JobLogs), LogsAreWrittenAsTheJobsUserWithOnlyThatUsersAndSystemsRights) {
  // User sits at the console in session 1 and Guest in remote session 3, so a service thread has
  // to find the owner's session and not just take the console's.
  winplat::SetMachineSetting("sessions", "1", "Console,Active,User");
  winplat::SetMachineSetting("sessions", "3", "RDP-Tcp#3,Active,Guest");
  CreateDirectoryW(u"C:\\Users\\Guest", nullptr);
  CreateDirectoryW(u"C:\\Users\\User", nullptr);
  const std::u16string guestSid = lmtest::SidOf(u"Guest");
  struct Case {
    const char* owner;
    const char* thread;  // the account the thread acts as; "SYSTEM": the service itself
    bool ownerLoggedOn;
    const char16_t* path;
    bool written;
  } cases[] = {
      {"Guest", "Guest", true, u"C:\\Users\\Guest\\logs\\r1", true},
      {"Guest", "SYSTEM", true, u"C:\\Users\\Guest\\logs\\r2", true},
      {"Guest", "Guest", true, u"C:\\Users\\User\\r3", false},       // another user's profile
      {"Guest", "Guest", true, u"C:\\Windows\\r4", false},           // the system's folder
      {"Guest", "SYSTEM", true, u"C:\\Windows\\System32\\r5", false},  // the service could, the user cannot
      {"Guest", "SYSTEM", false, u"C:\\Users\\Guest\\r6", false},    // the owner cannot be taken on
  };
  for (const Case& c : cases) {
    // An empty name in session 3 stands for an owner who has logged off, which leaves the service
    // no session to take the owner's identity from.
    winplat::SetMachineSetting("sessions", "3", c.ownerLoggedOn ? "RDP-Tcp#3,Active,Guest" : "RDP-Tcp#3,Active,");
    DWORD job = SubmitJob(c.owner);
    lmtest::JobPort port;
    JoinJob(port, job);
    port->EscapeFlags = kEscapeResultLog | kEscapeErrorLog;
    port->ErrorLogBlock.showMessages = 0;  // logged only: no message box to answer
    SetPath(port->ResultLogBlock.path, c.path);
    // The error log is named after the job, so a row reads only its own failure. It lies in
    // Guest's profile, where the owner may write even if the result log's path is refused.
    SetPath(port->ErrorLogBlock.path, u"C:\\Users\\Guest\\err" + testkit::u16(std::to_string(job)));
    {
      // The process counts as SYSTEM only inside this block. The objects end in reverse order, so
      // the impersonation is dropped before the account setting is restored, and the checks below
      // run as neither.
      testkit::ScopedEnv service("ORBELL_USER", "SYSTEM");
      std::optional<lmtest::ActingAs> acting;
      if (std::string(c.thread) != "SYSTEM") acting.emplace(c.thread, 3);
      FinishResultLog(port.get());
      // The log is closed here so that it can be read back below. Clearing the field keeps the
      // JobPort destructor from closing the same handle twice.
      if (port->ErrorLogFile) CloseHandle(port->ErrorLogFile), port->ErrorLogFile = nullptr;
    }
    std::u16string file = std::u16string(c.path) + u".txt";
    std::string what = u8(file) + " as " + c.thread;
    if (c.written) {
      EXPECT_EQ(u8(ReadLog(file)), "0\tsucceed\r\n") << what;
      // In the descriptor's text FA is full access, SY the system account, WD everyone and BU the
      // built-in users group. The owner and the system must have full access, and the two broad
      // groups must not appear as trustees.
      std::string rights = u8(winplat::FileDescriptorSddl(file));
      EXPECT_NE(rights.find(";FA;;;" + u8(guestSid) + ")"), std::string::npos) << what << " " << rights;
      EXPECT_NE(rights.find(";FA;;;SY)"), std::string::npos) << what << " " << rights;
      EXPECT_EQ(rights.find(";WD)"), std::string::npos) << what << " " << rights;
      EXPECT_EQ(rights.find(";BU)"), std::string::npos) << what << " " << rights;
      // The first 20 characters of the path are "C:\Users\Guest\logs\". The test does not create
      // that folder itself, so its rights are checked as well as the file's.
      std::string folder = u8(winplat::FileDescriptorSddl(std::u16string(c.path).substr(0, 20)));
      EXPECT_EQ(folder.find(";WD)"), std::string::npos) << what << " " << folder;
      EXPECT_EQ(port->ErrorMessageId, 0u) << what;
    } else {
      EXPECT_FALSE(Exists(file)) << what;
      // A refused write leaves message 1316 in the port, which the error log shows under its
      // number, 117.
      EXPECT_EQ(port->ErrorMessageId, 1316u) << what;
      std::u16string log = ReadLog(u"C:\\Users\\Guest\\err" + testkit::u16(std::to_string(job)) + u".txt");
      if (c.ownerLoggedOn)
        EXPECT_NE(u8(log).find(" 00117 印刷結果ログ作成に失敗しました。(117)\r\n"), std::string::npos) << what << u8(log);
      else
        EXPECT_EQ(u8(log), "<missing>") << what;  // nothing at all is written for an owner not taken on
    }
  }
}

}  // namespace
