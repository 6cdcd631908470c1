// The broker's server procedure, and the library's own answer to the same question.
#include "optionui/runtime/server_internal.h"

DLLEXPORT DWORD WINAPI CouCallServerProcEx(DWORD code) {
  using namespace ou::server;
  OU_MSG_HEADER request;
  CouInitMsgHeader(&request);
  request.command = OU_MSG_CMD_SERVER_PROC;
  request.procedureCode = code;
  OU_SERVER_REGISTER_RESPONSE answer{};
  DWORD got = 0;
  if (!BrokerExchange(request, answer, got, true)) return OU_SERVER_PROC_FAILED;
  if (!AnswerIntact(answer, got, OU_MSG_CMD_SERVER_PROC)) return OU_SERVER_PROC_FAILED;
  return answer.status;
}

DLLEXPORT DWORD WINAPI CouServerProcEx(DWORD) { return OU_SERVER_PROC_EX_RESULT; }
