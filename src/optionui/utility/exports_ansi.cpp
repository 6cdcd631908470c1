// The ANSI forms of the exports.
#include "call_edge.h"
#include "utility_api.h"

using utility::AtEdge;
using utility::PrinterName;

// The narrow name makes AtEdge convert through FromAnsi. A null or empty name returns 0 without
// reaching CheckConnect, so `value` is then left as it was.
DLLEXPORT int WINAPI CheckConnectA(LPCSTR printer, DWORD* value) {
  return AtEdge(printer, [&](const PrinterName& p) { return utility::CheckConnect(p, value); });
}

DLLEXPORT int WINAPI GetKXStatusA(LPCSTR printer, BYTE* status) {
  return AtEdge(printer, [&](const PrinterName& p) { return utility::GetKXStatus(p, status); });
}

// Shares GetTapeWidthBlock with the 3 and API forms; the request code tells them apart, and this
// form has no value of its own to send, hence the 0.
DLLEXPORT int WINAPI GetTapeWidth2A(LPCSTR printer, BYTE* buffer, DWORD size) {
  return AtEdge(printer, [&](const PrinterName& p) {
    return utility::GetTapeWidthBlock(p, buffer, size, LMREQ_GET_TAPE_WIDTH2, 0);
  });
}

DLLEXPORT int WINAPI GetTapeWidth3A(LPCSTR printer, BYTE* buffer, DWORD size, DWORD value) {
  return AtEdge(printer, [&](const PrinterName& p) {
    return utility::GetTapeWidthBlock(p, buffer, size, LMREQ_GET_TAPE_WIDTH3, value);
  });
}

// No size is passed along, so `record` must have room for whatever GetTapeWidthRecord writes.
DLLEXPORT int WINAPI GetTapeWidthA(LPCSTR printer, BYTE* record) {
  return AtEdge(printer, [&](const PrinterName& p) { return utility::GetTapeWidthRecord(p, record); });
}

DLLEXPORT int WINAPI GetTapeWidthAPIA(LPCSTR printer, BYTE* buffer, DWORD size, const BYTE* recordPath,
                                      const BYTE* errorLog) {
  return AtEdge(printer, [&](const PrinterName& p) {
    return utility::GetTapeWidthBlock(p, buffer, size, LMREQ_GET_TAPE_WIDTH_API, 0, recordPath, errorLog);
  });
}

DLLEXPORT int WINAPI SoftEnd2A(LPCSTR printer, DWORD* errorCode) {
  return AtEdge(printer, [&](const PrinterName& p) { return utility::SoftEnd2(p, errorCode); });
}

DLLEXPORT int WINAPI SoftEndA(LPCSTR printer) {
  return AtEdge(printer, [&](const PrinterName& p) { return utility::SoftEnd(p); });
}

DLLEXPORT int WINAPI SoftSetData2A(LPCSTR printer, const BYTE* data, DWORD length, DWORD answer, BYTE* result,
                                   DWORD* resultSize, SOFT_ERROR_INFO* error) {
  return AtEdge(printer, [&](const PrinterName& p) {
    return utility::SoftSetData2(p, data, length, answer, result, resultSize, error);
  });
}

// `file` is handed on as it came; this layer neither checks nor closes it.
DLLEXPORT int WINAPI SoftSetDataA(LPCSTR printer, const BYTE* data, DWORD length, HANDLE file, DWORD answer) {
  return AtEdge(printer, [&](const PrinterName& p) { return utility::SoftSetData(p, data, length, file, answer); });
}

DLLEXPORT int WINAPI SoftStart2A(LPCSTR printer, DWORD value, SOFT_ERROR_INFO* error) {
  return AtEdge(printer, [&](const PrinterName& p) { return utility::SoftStart2(p, value, error); });
}

DLLEXPORT int WINAPI SoftStartA(LPCSTR printer) {
  return AtEdge(printer, [&](const PrinterName& p) { return utility::SoftStart(p); });
}

// FromDevmode is chosen by the DEVMODEA type. TapeFeed uses the cut options only when the
// structure's size matches its public size and at least 160 private bytes follow: with 100 it
// sends the plain LMREQ_TAPE_FEED, with 160 LMREQ_TAPE_FEED2.
DLLEXPORT int WINAPI TapeFeed2A(LPCSTR printer, DWORD value, const DEVMODEA* devmode) {
  return AtEdge(printer, [&](const PrinterName& p) {
    return utility::TapeFeed(p, value, utility::FromDevmode(devmode), false, nullptr);
  });
}

// `errorLog` carries no length: when it is not null, LM_ERROR_LOG_BYTES are read from it. Null
// leaves that part of the request zeroed.
DLLEXPORT int WINAPI TapeFeed2APIA(LPCSTR printer, DWORD value, const DEVMODEA* devmode, const BYTE* errorLog) {
  return AtEdge(printer, [&](const PrinterName& p) {
    return utility::TapeFeed(p, value, utility::FromDevmode(devmode), true, errorLog);
  });
}

// 1 means that the exchange with the monitor went through; the status in the reply is not looked
// at.
DLLEXPORT int WINAPI TapeFeedA(LPCSTR printer, DWORD value) {
  return AtEdge(printer, [&](const PrinterName& p) { return utility::PlainTapeFeed(p, value, false, nullptr); });
}

// The `true` selects LMREQ_TAPE_FEED_API, the only plain feed request that carries the error log.
DLLEXPORT int WINAPI TapeFeedAPIA(LPCSTR printer, DWORD value, const BYTE* errorLog) {
  return AtEdge(printer, [&](const PrinterName& p) { return utility::PlainTapeFeed(p, value, true, errorLog); });
}
