/*
 * Copies a delivered command into a fixed record and checks that its text fields are terminated.
 */
#include "command_record.h"

#include "optionui/runtime/ou_server.h"

namespace {

template <size_t N>
bool Ends(const WCHAR (&field)[N]) {
  for (WCHAR c : field) {
    if (c == 0) return true;
  }
  return false;
}

}  // namespace

bool ReadCommand(WPARAM wParam, LPARAM lParam, LMUI_COMMAND& command, LPVOID* message) {
  if (wParam != sizeof(OU_WINDOW_DELIVERY) || lParam == 0) return false;
  const auto* delivery = reinterpret_cast<const OU_WINDOW_DELIVERY*>(lParam);
  ZeroMemory(&command, sizeof command);
  *message = delivery->message;
  DWORD length = delivery->payload ? delivery->payloadLength : 0;
  // A payload longer than the record is cut to the record's size; a shorter one leaves the zeros
  // from ZeroMemory in the remaining fields.
  if (length > sizeof command) length = sizeof command;
  if (length) CopyMemory(&command, delivery->payload, length);
  return true;
}

bool TitleEnds(const LMUI_COMMAND& command) { return Ends(command.head.title); }

bool TextEnds(const LMUI_COMMAND& command) { return Ends(command.body.text); }
