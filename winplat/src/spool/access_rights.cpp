#include "spool/access_rights.h"

#include <array>

#include "base/machine.h"
#include "base/utf16.h"

namespace winplat::spool {
namespace {

struct GenericMap {
  ACCESS_MASK generic;
  ACCESS_MASK printer;
  ACCESS_MASK server;
};
constexpr std::array<GenericMap, 4> kGeneric{{
    {GENERIC_READ, PRINTER_READ, SERVER_READ},
    {GENERIC_WRITE, PRINTER_WRITE, SERVER_WRITE},
    {GENERIC_EXECUTE, PRINTER_EXECUTE, SERVER_EXECUTE},
    {GENERIC_ALL, PRINTER_ALL_ACCESS, SERVER_ALL_ACCESS},
}};

constexpr std::array<std::u16string_view, 9> kDatatypes{
    u"RAW",          u"RAW [FF appended]", u"RAW [FF auto]", u"NT EMF 1.003", u"NT EMF 1.006",
    u"NT EMF 1.007", u"NT EMF 1.008",      u"TEXT",          u"XPS2GDI",
};

// Rights that only the printer's administrators hold under the default security descriptor.
constexpr ACCESS_MASK kAdminRights = PRINTER_ACCESS_ADMINISTER | SERVER_ACCESS_ADMINISTER | DELETE | WRITE_DAC | WRITE_OWNER;

}  // namespace

bool caller_is_admin() { return machine::effective_identity().admin; }

std::optional<ACCESS_MASK> grant_access(ACCESS_MASK desired, bool server) {
  bool admin = caller_is_admin();
  if (desired & MAXIMUM_ALLOWED) {
    ACCESS_MASK all = server ? SERVER_ALL_ACCESS : PRINTER_ALL_ACCESS;
    return admin ? all : all & ~kAdminRights;
  }
  ACCESS_MASK mapped = desired & ~(GENERIC_READ | GENERIC_WRITE | GENERIC_EXECUTE | GENERIC_ALL);
  for (const auto& g : kGeneric)
    if (desired & g.generic) mapped |= server ? g.server : g.printer;
  if (mapped == 0) mapped = server ? SERVER_ACCESS_ENUMERATE : PRINTER_ACCESS_USE;
  // SERVER_ACCESS_ADMINISTER shares its bit with nothing on a printer handle; test per kind.
  ACCESS_MASK needs_admin = mapped & (server ? (kAdminRights & ~PRINTER_ACCESS_ADMINISTER)
                                             : (kAdminRights & ~SERVER_ACCESS_ADMINISTER));
  if (needs_admin && !admin) return std::nullopt;
  return mapped;
}

bool is_known_datatype(std::u16string_view datatype) {
  for (auto d : kDatatypes)
    if (equal_nocase(d, datatype)) return true;
  return false;
}

}  // namespace winplat::spool
