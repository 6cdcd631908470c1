// The print log's media value (the loaded tape's width class and kind) and its label count.
#include <algorithm>

#include "langmon/lm_model.h"
#include "langmon/print_log_sender.h"
#include "langmon/status_block.h"

namespace {

// The width part of the media value, by the loaded tape's paper code.
DWORD WidthClass(INT32 media) {
  switch (media) {
    case 259: return 6;
    case 260: return 9;
    case 261: return 12;
    case 262: return 18;
    case 263: case 275: case 277: return 24;
    case 264: case 276: return 36;
    case 274: return 4;
    case 309: return 50;
    case 310: return 100;
    case 311: return 101;
    case 299: case 1359: case 1459: case 1559: case 1560: case 1561: case 1562:
    case 1659: case 1660: case 1661: case 1662: return 361;
    default: return 0;
  }
}

// The kind part of a long-tape cartridge's media value.
DWORD ExtendedKindValue(const BYTE* s, DWORD plain) {
  switch (s[status::kTapeKind]) {
    case 1: return 2530000;
    case 16: return 1170000;
    case 17: return 1250000;
    case 112: return 1810000;
    case 145: return 2450000;
    case 146: return 1890000;
    case 151: {
      UINT32 id = status::Be16(s, kStatusMediaId);
      return id == 700 ? 1420000 : id == 701 ? 1740000 : plain;
    }
    default: return 2550000;
  }
}

}  // namespace

DWORD MediaValue(LM_PORT_RECORD* port) {
  const BYTE* s = port->Status;
  DWORD width = WidthClass(port->LoadedMedia);
  DWORD plain = ((s[20] & 0x20) ? 119u : s[status::kSubKind]) * 10000u;
  if constexpr (!kModelA) return width + plain;
  BYTE kind = s[status::kTapeKind];
  if (kind == 99 || kind == 102 || kind == kTapeKindCartridge) width = 361;
  if (!s[status::kExtended]) return width + plain;
  return width + ExtendedKindValue(s, plain) + 100000000u;
}

DWORD LogLabelCount(LM_PORT_RECORD* port) {
  return DWORD(std::min<UINT64>(UINT64(port->LabelCounter) * port->Copies, kPrintLogLabelCap));
}

