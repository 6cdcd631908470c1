// The soft run's exchanges on an open session: the upload in chunks, the result fetched in chunks, and
// the monitor's error block.
#pragma once
#include "lm_session.h"
#include "reply_reading.h"

namespace utility {

// {error code 11, all else zero}: the monitor could not be reached or an exchange failed.
void SetUnreachable(SOFT_ERROR_INFO* error);
// The monitor's error block of the last refusal (code 25).
void FetchErrorBlock(POU_SESSION_INFO session, SOFT_ERROR_INFO& error);
// Code 20 chunks of at most 1024 bytes, numbered from 1; `error` (when given) zeroed on success.
bool Upload(POU_SESSION_INFO session, const BYTE* data, DWORD length, SOFT_ERROR_INFO* error);
// Code 21 chunks into `buffer` until `size` bytes arrived or a chunk is empty. False when an exchange
// failed or was refused; `filled` says how far the buffer came.
bool FetchResult(POU_SESSION_INFO session, BYTE* buffer, DWORD size, DWORD& filled);

}  // namespace utility
