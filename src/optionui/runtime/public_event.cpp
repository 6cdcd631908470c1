// An event every process may open, wait for, set and reset, whatever account or session it runs in:
// the status monitor and the service side signal each other through such events.
#include <sddl.h>

#include "common/scoped_handles.h"
#include "optionui/runtime/ou_core.h"

namespace {

// Everyone: SYNCHRONIZE | EVENT_MODIFY_STATE, nothing further.
constexpr WCHAR kPublicEventSddl[] = u"D:(A;;0x00100002;;;WD)";

}  // namespace

DLLEXPORT HANDLE WINAPI CouCreatePublicAccessibleEvent(BOOL manualReset, BOOL initialState, LPCWSTR name) {
  ScopedLocal<> sd;
  if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(kPublicEventSddl, SDDL_REVISION_1, sd.put(), nullptr))
    return nullptr;
  SECURITY_ATTRIBUTES sa{sizeof(SECURITY_ATTRIBUTES), sd.get(), TRUE};
  HANDLE event = CreateEventW(&sa, manualReset, initialState, name);
  DWORD error = GetLastError();
  sd.reset();
  SetLastError(error);
  return event;
}
