#include "devices/setup_classes.h"

#include <setupapi.h>
#include <windows.h>

#include "base/api_edge.h"
#include "base/utf16.h"

namespace winplat::devices {
namespace {

struct SetupClass {
  std::u16string_view name;
  GUID guid;
};

constexpr SetupClass kClasses[] = {
    {u"PRINTER", GUID_DEVCLASS_PRINTER},
    {u"USB", {0x36fc9e60, 0xc465, 0x11cf, {0x80, 0x56, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}}},
};

}  // namespace

std::optional<GUID> class_guid(std::u16string_view class_name) {
  for (const SetupClass& c : kClasses)
    if (equal_nocase(c.name, class_name)) return c.guid;
  return std::nullopt;
}

}  // namespace winplat::devices

using namespace winplat;

BOOL WINAPI SetupDiClassGuidsFromNameW(PCWSTR ClassName, LPGUID ClassGuidList, DWORD ClassGuidListSize,
                                       PDWORD RequiredSize) {
  return edge::call("SetupDiClassGuidsFromNameW", FALSE, [&]() -> BOOL {
    if (!ClassName || (!ClassGuidList && ClassGuidListSize)) throw edge::Failure{ERROR_INVALID_PARAMETER};
    std::optional<GUID> guid = devices::class_guid(wview(ClassName));
    DWORD count = guid ? 1 : 0;
    if (RequiredSize) *RequiredSize = count;
    if (ClassGuidListSize < count) throw edge::Failure{ERROR_INSUFFICIENT_BUFFER};
    if (guid) ClassGuidList[0] = *guid;
    return TRUE;
  });
}
