#include "winsock/local_names.h"

#include "base/utf16.h"
#include "core/codepage_text.h"
#include "core/sysinfo_facts.h"

namespace winplat::ws {

std::string host_name() { return codepage::to_narrow(sysinfo::dns_host_name()); }

bool is_local_name(std::u16string_view name) {
  return equal_nocase(name, u"localhost") || equal_nocase(name, sysinfo::dns_host_name()) ||
         equal_nocase(name, sysinfo::netbios_name());
}

}  // namespace winplat::ws
