#include <winplat/icon_control.h>

#include "gdi/front_objects.h"

namespace winplat {

std::vector<uint8_t> IconGroupOf(HICON icon) {
  auto obj = front::FindKind(icon, front::Kind::kIcon);
  return obj ? obj->icon_group : std::vector<uint8_t>{};
}

}  // namespace winplat
