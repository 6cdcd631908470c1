/*
 * Turns a printer error code and a tape check into one message id and a go-on flag.
 * StatusToErrorMessage first takes the code's own message and flag from its place in the priority
 * list, then lets the check replace both unless the code holds its ground. The tables are chosen
 * per model at build time.
 */
#include "langmon/message_mapping.h"

#include "driver/common/model.h"
#include "langmon/message_ids.h"
#include "langmon/port_record.h"
#include "langmon/status_block.h"
#include "langmon/status_priority.h"

namespace {

struct CodeMessage {
  BYTE code;
  DWORD id;
};

#ifdef ORBELL_MODEL_A
constexpr CodeMessage kPrinterMessages[] = {
    {1, 4010},  {6, 4013},  {21, 4014}, {32, 4019}, {33, 4017}, {34, 4018}, {35, 4020}, {92, 4020}, {36, 4031},
    {48, 4015}, {66, 4023}, {67, 4025}, {68, 4021}, {80, 4203}, {81, 4204}, {82, 4205}, {83, 4206}, {84, 4207},
    {85, 4209}, {86, 4211}, {87, 4208}, {88, 4201}, {89, 4202}, {94, 4213}, {95, 4214}, {96, 4212},
};
constexpr DWORD kOtherPrinterError = 4049;
constexpr CodeMessage kCheckMessages[] = {
    {16, 7001}, {17, 7002}, {18, 7003}, {19, 7004}, {20, 7005}, {21, 7006}, {22, 4193}, {24, 7007},
};
#else
constexpr CodeMessage kPrinterMessages[] = {
    {1, 4011},  {6, 4013},  {21, 4014}, {32, 4019}, {33, 4017}, {34, 4018},
    {35, 4020}, {36, 4031}, {48, 4016}, {66, 4023}, {67, 4025},
};
constexpr DWORD kOtherPrinterError = 4050;
constexpr CodeMessage kCheckMessages[] = {{16, 7001}, {17, 7002}, {18, 7003}, {19, 7004}};
#endif

constexpr DWORD kWinderDetached = 4215;
constexpr DWORD kWinderAttached = 2;  // WinderMode

// The first match wins. The key is a DWORD, so a check above 255 cannot be cut down to a matching
// byte.
DWORD Lookup(const CodeMessage* table, size_t count, DWORD key, DWORD fallback) {
  for (size_t i = 0; i < count; ++i)
    if (table[i].code == key) return table[i].id;
  return fallback;
}

// The check's message outranks codes below this one.
BYTE CheckRivalCode(DWORD check) {
  if (check >= kCheckTapeType && check <= kCheckCleaningTape) return status::kCodeNoTape;
  if (kModelA && check == kCheckLongTape) return status::kCodeRemainUnread;
  // 0 means the check never displaces a code's message, even where TapeCheckMessageId has a text
  // for it, as for 21 on model A.
  return 0;
}

}  // namespace

DWORD PrinterErrorToMessageId(const LM_PORT_RECORD* port, BYTE code) {
  if constexpr (kModelA) {
    const BYTE* s = port->Status;
    if (code == status::kCodeNoTape &&
        (s[status::kWidthCode] == status::kUnknownCartridge || s[status::kTapeTypeRead] == 0))
      return msg::kUnusableCartridge;
    // All three conditions are needed; otherwise the table's text for the cover code stands.
    if (code == status::kCodeWinderCover && port->WinderMode == kWinderAttached && port->LastPhase != 0)
      return kWinderDetached;
  }
  return Lookup(kPrinterMessages, std::size(kPrinterMessages), code, kOtherPrinterError);
}

DWORD TapeCheckMessageId(DWORD check) { return Lookup(kCheckMessages, std::size(kCheckMessages), check, 0); }

BOOL StatusToErrorMessage(LM_PORT_RECORD* port, BYTE code, DWORD check) {
  DWORD message = 0;
  bool continues = true;
  // A negative rank means the code is not in the list: it brings no message and does not stop the
  // job.
  int rank = status::PriorityRank(code);
  if (rank >= 0) {
    message = PrinterErrorToMessageId(port, code);
    continues = status::PriorityList()[rank].continues;
  }
  // Check 17 with a code ranking below kCodeNoTape gives 7002 and TRUE, even if the code alone
  // would stop the job. kCodeNoTape itself keeps its own message and flag.
  if (BYTE rival = CheckRivalCode(check); rival != 0 && !status::RanksAbove(code, rival) && code != rival) {
    message = TapeCheckMessageId(check);
    continues = true;
  }
  // With no message found, the id stored earlier is kept.
  if (message != 0) port->ErrorMessageId = message;
  return continues ? TRUE : FALSE;
}
