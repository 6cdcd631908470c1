/*
 * Loads a text from the string table, puts a value into it and shows it with the driver name as
 * caption.
 */
#include "langmon/job_messages.h"

#include "driver/common/string_helpers.h"
#include "langmon/lm_text.h"
#include "langmon/lmui_commands.h"
#include "langmon/port_guard.h"

std::u16string LoadMessage(UINT id) {
  WCHAR text[kMessageChars + 1] = {};
  int n = LmLoadString(id, text, kMessageChars + 1);
  return std::u16string(text, size_t(n));
}

std::u16string FormatWithValue(const std::u16string& text, DWORD value) {
  WCHAR out[kMessageChars + 1] = {};
  // A result of zero or less becomes an empty string; a negative one cast to size_t would be a
  // huge length.
  int n = FormatStringW(out, kMessageChars + 1, text.c_str(), value);
  return std::u16string(out, n > 0 ? size_t(n) : 0);
}

DWORD ShowJobMessage(LM_PORT_RECORD* port, const std::u16string& text, DWORD style, DWORD defaultAnswer,
                     bool honourSilence) {
  LmPortNames names = ReadPortNames(port);
  return SendMessageBox(port, port->MonitorSession, text.c_str(), names.DriverName, style, defaultAnswer,
                        honourSilence);
}
