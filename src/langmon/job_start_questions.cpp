// The two questions of a job's start: whether a test page is to be printed at all, and which stored
// dialog settings the printing user has.
#include "common/lm_records.h"
#include "driver/common/printer_info.h"
#include "driver/common/string_helpers.h"
#include "langmon/job_messages.h"
#include "langmon/job_start.h"
#include "langmon/lmui_commands.h"

namespace {

constexpr UINT kMsgTestPageName = 101;
constexpr UINT kMsgTestPageQuestion = 102;
constexpr DWORD kStyleTestPage = 0x10104;  // Yes/No, No as default, foreground

}  // namespace

bool AskTestPageQuestion(LM_PORT_RECORD* port) {
  std::u16string testPage = LoadMessage(kMsgTestPageName);
  if (testPage.empty() || testPage != port->DocumentName) return false;
  DWORD answer = ShowJobMessage(port, LoadMessage(kMsgTestPageQuestion), kStyleTestPage, IDNO, false);
  return answer == IDNO;
}

void ReadUserDialogSettings(LM_PORT_RECORD* port) {
  if (!port->Printer) return;
  LMUI_USER_RESULT user{};
  if (!GetSessionUser(port, &user)) return;
  WCHAR name[2 * LM_NAME_CHARS + 2] = {};
  FormatStringW(name, int(std::size(name)), kUserDialogSettingsFormat, user.computerName, user.userName);
  INT32 stored[4] = {};  // read into 16 bytes, of which the first three values count
  DWORD size = 0;
  if (!ReadPrinterData(port->Printer, name, stored, kUserDialogSettingsReadSize, &size)) return;
  for (DWORD i = 0; i < 3; ++i)
    if (size > 3 + 4 * i && stored[i] != 0 && stored[i] != port->UserSettings[i]) port->UserSettings[i] = stored[i];
}
