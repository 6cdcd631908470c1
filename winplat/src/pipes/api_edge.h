// The exported edge of the pipe functions: the files module's guard (no exception leaves, fault
// switches by name) and the end behind a handle with the error Windows gives for other handles.
#pragma once
#include <windows.h>

#include <memory>

#include "files/api_edge.h"
#include "files/io_object.h"
#include "pipes/pipe_end.h"

namespace winplat::pipes {

using files::fail;
using files::result_of;

// The pipe end behind h; otherwise nullptr and `error` says why: ERROR_INVALID_FUNCTION for a handle
// that does I/O but is no pipe (a file), ERROR_INVALID_HANDLE for anything else.
inline std::shared_ptr<PipeEnd> end_or_error(HANDLE h, DWORD& error) {
  auto end = pipe_end_of(h);
  if (!end) error = handle_as<files::IoObject>(h) ? ERROR_INVALID_FUNCTION : ERROR_INVALID_HANDLE;
  return end;
}

}  // namespace winplat::pipes
