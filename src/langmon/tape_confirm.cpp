// The loaded tape against the job: the printable width that raster lines are cut to, and the question
// whether to print on a tape that is not the one the job was made for. A user's "do not ask again" is
// stored through the port's own request server.
#include <cstring>

#include "common/lm_records.h"
#include "driver/common/model.h"
#include "langmon/data_path.h"
#include "langmon/lmui_commands.h"
#include "langmon/port_guard.h"
#include "langmon/port_record.h"
#include "langmon/preview_feed.h"
#include "langmon/tape_media.h"
#include "optionui/runtime/ou_session.h"

namespace {

constexpr INT32 kCable24 = 275, kCable36 = 276;
constexpr DWORD kPrint = 1;
constexpr DWORD kLowTapeLevel = 100;
constexpr DWORD kSessionFlags = 1;

// Cable tapes print on the geometry of the plain tape of their width.
INT32 GeometryMedia(INT32 media) {
  if (media == kCable24) return 263;
  if (media == kCable36) return 264;
  return media;
}

DWORD Dots(INT32 tenthsMm, DWORD dpi) { return tenthsMm > 0 ? DWORD(tenthsMm) * dpi / 254 : 0; }

void SetPrintableWidth(LM_PORT_RECORD* port, INT32 media) {
  const TAPE_TABLE* row = FindLmTape(GeometryMedia(media));
  if (!row) return;  // no row: no clipping
  bool dieCut = row->flags & TAPE_FLAG_DIE_CUT;
  INT32 printable = dieCut ? row->width : row->width - row->margin1 - row->margin3;
  port->PrintableDots = Dots(printable, port->Dpi);
  SetPreviewGeometry(port, port->PrintableDots, Dots(row->width, port->Dpi), Dots(row->margin1, port->Dpi),
                     Dots(row->margin3, port->Dpi));
}

// The user's stored dialog values, from the printer data named after the computer and the user.
void ReadStoredChoices(LM_PORT_RECORD* port, LPCWSTR computer, LPCWSTR user) {
  if (!port->Printer) return;
  WCHAR name[2 * LM_NAME_CHARS + 2];
  lstrcpynW(name, computer, LM_NAME_CHARS);
  lstrcatW(name, u"\\");
  lstrcatW(name, user);
  BYTE data[16] = {};
  DWORD type = 0, needed = 0;
  if (GetPrinterDataW(port->Printer, name, &type, data, sizeof data, &needed) != ERROR_SUCCESS) return;
  for (size_t k = 0; k < 3; ++k) {
    if (needed <= 4 * k + 3) break;
    INT32 v;
    std::memcpy(&v, data + 4 * k, 4);
    if (v != 0) port->UserSettings[k] = v;
  }
}

void KeepChoice(LM_PORT_RECORD* port, const LMUI_RESULT& answer, INT32 storedValue) {
  SaveUserChoice(port, answer.computerName, answer.userName, storedValue ? storedValue : -1, 0, 0);
  LMUI_USER_RESULT user{};
  if (GetSessionUser(port, &user)) ReadStoredChoices(port, user.computerName, user.userName);
}

}  // namespace

bool ConfirmTapeWidth(LM_PORT_RECORD* port, bool ask, INT32 storedValue) {
  INT32 media = 0;
  StatusToMedia(port->Status, &media, nullptr);
  SetPrintableWidth(port, media);
  if (!ask) return true;
  INT32 first = port->UserSettings[0];
  if (first != 0 && first != storedValue && !TestEscapeFlag(port, kEscapeAlwaysAskTape)) return true;
  DWORD lowTape = kModelA && IsExtendedStatus(port) && LongTapeLevel(port) == int(kLowTapeLevel) ? 1 : 0;
  LMUI_RESULT answer{};
  if (!ConfirmTapeQuestion(port, port->PaperCode, media, lowTape, &answer)) return false;
  if (answer.identityValid) KeepChoice(port, answer, storedValue);
  return answer.value == kPrint;
}

bool SaveUserChoice(LM_PORT_RECORD* port, LPCWSTR computerName, LPCWSTR userName, INT32 first, INT32 second,
                    INT32 third) {
  LmPortNames names = ReadPortNames(port);
  if (!names.ServerName[0]) return false;
  POU_SESSION_INFO session = RtouOpenSessionByAddrW(names.ServerName, kSessionFlags, nullptr, nullptr);
  if (!session) return false;
  LM_NAMED_REQUEST request{};
  request.code = LMREQ_SAVE_USER_CHOICE;
  if (computerName) lstrcpynW(request.computerName, computerName, LM_NAME_CHARS);
  if (userName) lstrcpynW(request.userName, userName, LM_NAME_CHARS);
  request.data.userChoice[0] = first;
  request.data.userChoice[1] = second;
  request.data.userChoice[2] = third;
  LM_REPLY reply{};
  DWORD got = 0;
  BOOL sent = RtouSendMessage(session, &request, sizeof request, &reply, sizeof reply, &got);
  RtouCloseSession(session);
  return sent && got >= sizeof(DWORD) && reply.status == LM_STATUS_DONE;
}
