// The UTF-16 forms of the exports.
#include "call_edge.h"
#include "utility_api.h"

using utility::AtEdge;
using utility::PrinterName;

// The wide name makes AtEdge use FromWide, which copies it and leaves the ANSI pointer null, so
// later steps take the UTF-16 printer calls. Running out of memory inside the call also returns 0
// instead of throwing at the caller.
DLLEXPORT int WINAPI CheckConnectW(LPCWSTR printer, DWORD* value) {
  return AtEdge(printer, [&](const PrinterName& p) { return utility::CheckConnect(p, value); });
}

DLLEXPORT int WINAPI GetKXStatusW(LPCWSTR printer, BYTE* status) {
  return AtEdge(printer, [&](const PrinterName& p) { return utility::GetKXStatus(p, status); });
}

DLLEXPORT int WINAPI GetTapeWidth2W(LPCWSTR printer, BYTE* buffer, DWORD size) {
  return AtEdge(printer, [&](const PrinterName& p) {
    return utility::GetTapeWidthBlock(p, buffer, size, LMREQ_GET_TAPE_WIDTH2, 0);
  });
}

// `value` travels in the request, unlike in the 2 and API forms, which send 0 there.
DLLEXPORT int WINAPI GetTapeWidth3W(LPCWSTR printer, BYTE* buffer, DWORD size, DWORD value) {
  return AtEdge(printer, [&](const PrinterName& p) {
    return utility::GetTapeWidthBlock(p, buffer, size, LMREQ_GET_TAPE_WIDTH3, value);
  });
}

DLLEXPORT int WINAPI GetTapeWidthW(LPCWSTR printer, BYTE* record) {
  return AtEdge(printer, [&](const PrinterName& p) { return utility::GetTapeWidthRecord(p, record); });
}

// The only width export that hands `recordPath` and `errorLog` on; neither comes with a length, so
// the caller must supply blocks of the full expected size.
DLLEXPORT int WINAPI GetTapeWidthAPIW(LPCWSTR printer, BYTE* buffer, DWORD size, const BYTE* recordPath,
                                      const BYTE* errorLog) {
  return AtEdge(printer, [&](const PrinterName& p) {
    return utility::GetTapeWidthBlock(p, buffer, size, LMREQ_GET_TAPE_WIDTH_API, 0, recordPath, errorLog);
  });
}

DLLEXPORT int WINAPI SoftEnd2W(LPCWSTR printer, DWORD* errorCode) {
  return AtEdge(printer, [&](const PrinterName& p) { return utility::SoftEnd2(p, errorCode); });
}

DLLEXPORT int WINAPI SoftEndW(LPCWSTR printer) {
  return AtEdge(printer, [&](const PrinterName& p) { return utility::SoftEnd(p); });
}

// The lambda captures the caller's pointers by reference, which holds because AtEdge runs it
// before returning.
DLLEXPORT int WINAPI SoftSetData2W(LPCWSTR printer, const BYTE* data, DWORD length, DWORD answer, BYTE* result,
                                   DWORD* resultSize, SOFT_ERROR_INFO* error) {
  return AtEdge(printer, [&](const PrinterName& p) {
    return utility::SoftSetData2(p, data, length, answer, result, resultSize, error);
  });
}

DLLEXPORT int WINAPI SoftSetDataW(LPCWSTR printer, const BYTE* data, DWORD length, HANDLE file, DWORD answer) {
  return AtEdge(printer, [&](const PrinterName& p) { return utility::SoftSetData(p, data, length, file, answer); });
}

DLLEXPORT int WINAPI SoftStart2W(LPCWSTR printer, DWORD value, SOFT_ERROR_INFO* error) {
  return AtEdge(printer, [&](const PrinterName& p) { return utility::SoftStart2(p, value, error); });
}

DLLEXPORT int WINAPI SoftStartW(LPCWSTR printer) {
  return AtEdge(printer, [&](const PrinterName& p) { return utility::SoftStart(p); });
}

// The DEVMODEW type picks the matching FromDevmode, which matters because the private part is
// found by the public size. The two cut values lie 152 and 156 bytes into it, so the last one ends
// at 156 + 4 = 160, the least private size accepted.
DLLEXPORT int WINAPI TapeFeed2W(LPCWSTR printer, DWORD value, const DEVMODEW* devmode) {
  return AtEdge(printer, [&](const PrinterName& p) {
    return utility::TapeFeed(p, value, utility::FromDevmode(devmode), false, nullptr);
  });
}

// The error log is sent with or without usable cut options: TapeFeed puts it in the options block,
// or passes it to PlainTapeFeed when it falls back.
DLLEXPORT int WINAPI TapeFeed2APIW(LPCWSTR printer, DWORD value, const DEVMODEW* devmode, const BYTE* errorLog) {
  return AtEdge(printer, [&](const PrinterName& p) {
    return utility::TapeFeed(p, value, utility::FromDevmode(devmode), true, errorLog);
  });
}

// Takes no DEVMODE, so no cut handling is sent with this feed.
DLLEXPORT int WINAPI TapeFeedW(LPCWSTR printer, DWORD value) {
  return AtEdge(printer, [&](const PrinterName& p) { return utility::PlainTapeFeed(p, value, false, nullptr); });
}

// A null `errorLog` is accepted and still sends the API request code, with the log bytes zero.
DLLEXPORT int WINAPI TapeFeedAPIW(LPCWSTR printer, DWORD value, const BYTE* errorLog) {
  return AtEdge(printer, [&](const PrinterName& p) { return utility::PlainTapeFeed(p, value, true, errorLog); });
}
