// The command table of the status monitor, per model, against the real program through the broker:
// command bytes in, result and value out.
#include <gtest/gtest.h>

#include <functional>

#include "statusmon_fixture.h"

namespace statusmontest {
namespace {

// An entry's fill edits a zeroed command that already carries the code; without one the code goes
// out alone. The answer must match both result and value exactly.
struct Row {
  const char* name;
  DWORD code;
  std::function<void(LMUI_COMMAND&)> fill;
  DWORD result;
  DWORD value;
};


#if defined(ORBELL_MODEL_A)
constexpr DWORD kModelAOnly = 1;
#else
constexpr DWORD kModelAOnly = 0;
#endif

// All rows go to one running monitor, so a row named for a missing dialog holds only while no
// earlier row has opened one. The value 0xFFFFFFFF is the dialog result -1, not shown, carried in
// a DWORD; the command's own result is still 1. A title or text that fills its whole field leaves
// no room for a terminating zero, and the expected result is then 0.
const Row kRows[] = {
    {"code0", 0, nullptr, 0, 0},
    {"code9", 9, nullptr, 0, 0},
    {"code16", 16, nullptr, 0, 0},
    {"code29", 29, nullptr, 0, 0},
    {"code254", 254, nullptr, 0, 0},
    {"code256", 256, nullptr, 0, 0},
    {"ping", LMUI_CMD_PING, nullptr, 1, 0},
    {"enable_stop_without_printing", LMUI_CMD_ENABLE_STOP, [](LMUI_COMMAND& c) { c.head.values[0] = 1; }, 1, 0},
    {"get_stop_without_printing", LMUI_CMD_GET_STOP, nullptr, 1, 0},
    {"printed_count_without_printing", LMUI_CMD_SET_PRINTED_COUNT, [](LMUI_COMMAND& c) { c.head.values[0] = 9; }, 1,
     0},
    {"print_mode_without_printing", LMUI_CMD_SET_PRINT_MODE, [](LMUI_COMMAND& c) { c.head.values[0] = 17; }, 1, 0},
    {"feed_close_without_feed", LMUI_CMD_SHOW_FEED, [](LMUI_COMMAND& c) { c.body.params[1] = 1; }, 1, 0},
    {"cleaning_close_without_dialog", LMUI_CMD_SHOW_CLEANING, [](LMUI_COMMAND& c) { c.body.params[1] = 1; }, 1, 0},
    {"viewer_send_queued", LMUI_CMD_VIEWER_SEND, [](LMUI_COMMAND& c) { c.head.values[0] = 5; }, 1, 0},
    {"viewer_notify_queued", LMUI_CMD_VIEWER_NOTIFY, nullptr, 1, 0},
    {"viewer_value_none", LMUI_CMD_VIEWER_GET_VALUE, nullptr, 1, 0},
    {"viewer_done_without_viewer", LMUI_CMD_VIEWER_GET_DONE, nullptr, 1, 1},
    {"viewer_ini_with_quote", LMUI_CMD_START_VIEWER,
     [](LMUI_COMMAND& c) { SetTitle(c, u"C:\\a.ini\" /EVIL=\"1"); }, 0, 0},
    {"viewer_ini_filling_its_field", LMUI_CMD_START_VIEWER,
     [](LMUI_COMMAND& c) { std::fill(std::begin(c.head.title), std::end(c.head.title), u'a'); }, 0, 0},
    {"viewer_not_installed", LMUI_CMD_START_VIEWER, [](LMUI_COMMAND& c) { SetTitle(c, u"C:\\preview.ini"); }, 0, 0},
    {"stamp_print_without_template", LMUI_CMD_SHOW_DAKOKU_PRINT, nullptr, 1, 0},
    {"alt_printing_without_template", LMUI_CMD_SHOW_PRINTING_ALT, [](LMUI_COMMAND& c) { SetTitle(c, u"Alt"); }, 1,
     0},
    {"stamp_check_without_template", LMUI_CMD_CONFIRM_DAKOKU, [](LMUI_COMMAND& c) { SetTitle(c, u"Stamp"); }, 1,
     0xFFFFFFFFu},
    {"ink_check_without_template", LMUI_CMD_CONFIRM_SUMIJI, [](LMUI_COMMAND& c) { SetTitle(c, u"Ink"); }, 1,
     0xFFFFFFFFu},
    {"title_filling_its_field", LMUI_CMD_SHOW_PRINTING,
     [](LMUI_COMMAND& c) { std::fill(std::begin(c.head.title), std::end(c.head.title), u'T'); }, 0, 0},
    {"message_text_filling_its_field", LMUI_CMD_MESSAGE_BOX,
     [](LMUI_COMMAND& c) {
       // The title is short and terminated, so the expected 0 can be put down to the text field,
       // which is filled to its last character.
       SetTitle(c, u"Box");
       std::fill(std::begin(c.body.text), std::end(c.body.text), u'x');
     },
     0, 0},
#if !defined(ORBELL_MODEL_A)
    {"winder_on_model_b", LMUI_CMD_CONFIRM_WINDER, [](LMUI_COMMAND& c) { SetTitle(c, u"Winder"); }, kModelAOnly, 0},
    {"reverse_on_model_b", LMUI_CMD_SHOW_PRINTING_REVERSE, [](LMUI_COMMAND& c) { SetTitle(c, u"Rev"); }, kModelAOnly,
     0},
#endif
};

class CommandTable : public StatusMonitorTest {};

// One status monitor answers the whole table in order, as one job's commands would reach it.
TEST_F(CommandTable, EveryRowAnswersAsTheTableSays) {
  StartServing();
  for (const Row& row : kRows) {
    LMUI_COMMAND c = Command(row.code);
    // A row with nullptr holds an empty std::function, and calling that would throw.
    if (row.fill) row.fill(c);
    LMUI_RESULT answer = Send(c);
    EXPECT_EQ(answer.result, row.result) << row.name;
    EXPECT_EQ(answer.value, row.value) << row.name;
    // This holds for the two check questions as well: their dialogs are not shown, so there is no
    // answering user to name.
    EXPECT_EQ(answer.identityValid, 0u) << row.name;
  }
  // Close expects a last answer and exit code 0, so the table also shows that the monitor outlived
  // every row.
  Close();
}

TEST_F(CommandTable, UserQueryNamesComputerAndUser) {
  StartServing();
  LMUI_RESULT raw = Send(Command(LMUI_CMD_GET_USER));
  LMUI_USER_RESULT user;
  // The user answer comes back in the same buffer as an ordinary answer, and the byte copy below
  // relies on the two records having equal size.
  static_assert(sizeof user == sizeof raw);
  CopyMemory(&user, &raw, sizeof user);
  EXPECT_EQ(user.ok, 1u);
  WCHAR computer[256] = {};
  // Passed in as the buffer size in characters; the call replaces it with the length of the name.
  DWORD size = 256;
  ASSERT_TRUE(GetComputerNameW(computer, &size));
  EXPECT_EQ(std::u16string(user.computerName), std::u16string(computer));
  EXPECT_NE(user.userName[0], 0);
  Close();
}

// A short command is read as if zero-filled to its full size: a ping of 4 bytes, and a close of the
// feed whose missing fields count as 0.
TEST_F(CommandTable, ShortCommandsAreZeroExtended) {
  StartServing();
  LMUI_RESULT answer{};
  // Four bytes cover the code and nothing after it.
  ASSERT_TRUE(Send(Command(LMUI_CMD_PING), answer, 4));
  EXPECT_EQ(answer.result, 1u);
  ASSERT_TRUE(Send(Command(LMUI_CMD_VIEWER_GET_DONE), answer, 4));
  EXPECT_EQ(answer.result, 1u);
  EXPECT_EQ(answer.value, 1u);
  // Two bytes carry only the low half of the code. As 77 is 0x004D, filling the rest with zeros
  // gives 77 again, a code answered with result 0.
  ASSERT_TRUE(Send(Command(77), answer, 2));
  EXPECT_EQ(answer.result, 0u);
  Close();
}

TEST_F(CommandTable, EmptyCommandLineEndsAtOnce) {
  // Kept in a local, so process_ and session_ stay empty and TearDown finds nothing to close.
  testkit::Process empty = StartMonitor(u"");
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty.finish(brokertest::kProcessWaitMs), 0u);
}

}  // namespace
}  // namespace statusmontest
