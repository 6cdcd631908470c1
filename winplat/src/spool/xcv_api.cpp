// XcvDataW: a request to the monitor behind an Xcv handle, answered in the spooler service.
#include <windows.h>
#include <winspool.h>

#include <cstring>

#include "base/api_edge.h"
#include "base/utf16.h"
#include "spool/printer_handles.h"
#include "spool/service_calls.h"
#include "spool/spool_call.h"
#include "spool/spooler_wire.h"

using namespace winplat::spool;

// Checks the arguments here, has the service run the request and copies its answer out. TRUE means
// that the exchange worked; the request's own result is in *pdwStatus, so a caller must look at
// both.
BOOL WINAPI XcvDataW(HANDLE hXcv, PCWSTR pszDataName, PBYTE pInputData, DWORD cbInputData, PBYTE pOutputData,
                     DWORD cbOutputData, PDWORD pcbOutputNeeded, PDWORD pdwStatus) {
  return winplat::edge::call("XcvDataW", FALSE, kInternalError, [&]() -> BOOL {
    auto h = find_handle(hXcv);
    if (!h || h->kind != PrinterHandle::Kind::Xcv) return fail(ERROR_INVALID_HANDLE);
    if (!pszDataName || !pcbOutputNeeded || !pdwStatus) return fail(RPC_X_NULL_REF_POINTER);
    // A null buffer is accepted when its size is 0.
    if ((cbInputData && !pInputData) || (cbOutputData && !pOutputData)) return fail(ERROR_INVALID_PARAMETER);
    // The limit is inclusive: 1048576 bytes pass, 1048577 don't.
    if (cbInputData > wire::kMaxXcvData || cbOutputData > wire::kMaxXcvData) return fail(ERROR_INVALID_PARAMETER);
    service::XcvAnswer answer;
    DWORD error = service::xcv_data(h->xcv_id, winplat::wview(pszDataName), pInputData, cbInputData, cbOutputData,
                                    answer);
    if (error) return fail(error);
    // Skipped for an empty answer, since pOutputData may then be null and memcpy requires valid
    // pointers even for zero bytes.
    if (!answer.output.empty()) std::memcpy(pOutputData, answer.output.data(), answer.output.size());
    *pcbOutputNeeded = answer.needed;
    *pdwStatus = answer.status;
    return TRUE;
  });
}
