#include "spool/printer_info.h"

#include <sddl.h>

#include "registry/reg_key.h"
#include "spool/job_store.h"
#include "spool/spool_names.h"

namespace winplat::spool {
namespace {

std::u16string full_name(const PrinterView& p) {
  return p.with_server ? server_unc() + u"\\" + p.rec.name : p.rec.name;
}

DWORD attributes(const PrinterView& p) { return p.rec.attributes | PRINTER_ATTRIBUTE_LOCAL; }

void fill_1(const PrinterView& p, Packer& pk, PRINTER_INFO_1W* r) {
  r->Flags = PRINTER_ENUM_ICON8;
  std::u16string name = full_name(p);
  r->pDescription = pk.text(name + u"," + p.rec.driver + u"," + p.rec.location);
  r->pName = pk.text(name);
  r->pComment = pk.text(p.rec.comment);
}

void fill_2(const PrinterView& p, Packer& pk, PRINTER_INFO_2W* r) {
  const PrinterRecord& rec = p.rec;
  r->pServerName = p.with_server ? pk.text(server_unc()) : nullptr;
  r->pPrinterName = pk.text(full_name(p));
  r->pShareName = pk.text(rec.share_name);
  r->pPortName = pk.text(rec.port);
  r->pDriverName = pk.text(rec.driver);
  r->pComment = pk.text(rec.comment);
  r->pLocation = pk.text(rec.location);
  r->pDevMode = pk.devmode(rec.devmode);
  r->pSepFile = pk.text(rec.sep_file);
  r->pPrintProcessor = pk.text(rec.print_processor);
  r->pDatatype = pk.text(rec.datatype);
  r->pParameters = pk.text(rec.parameters);
  r->pSecurityDescriptor = nullptr;
  r->Attributes = attributes(p);
  r->Priority = rec.priority;
  r->DefaultPriority = rec.default_priority;
  r->StartTime = rec.start_time;
  r->UntilTime = rec.until_time;
  r->Status = rec.status;
  r->cJobs = p.jobs;
  r->AveragePPM = 0;
}

void fill_4(const PrinterView& p, Packer& pk, PRINTER_INFO_4W* r) {
  r->pPrinterName = pk.text(full_name(p));
  r->pServerName = p.with_server ? pk.text(server_unc()) : nullptr;
  r->Attributes = attributes(p);
}

void fill_5(const PrinterView& p, Packer& pk, PRINTER_INFO_5W* r) {
  r->pPrinterName = pk.text(full_name(p));
  r->pPortName = pk.text(p.rec.port);
  r->Attributes = attributes(p);
  r->DeviceNotSelectedTimeout = p.rec.dns_timeout;
  r->TransmissionRetryTimeout = p.rec.tx_timeout;
}

// The default descriptor of a printer, as the rights it grants: administrators everything, every user
// printing and reading the descriptor.
constexpr char16_t kPrinterSddl[] = u"O:BAG:SYD:(A;;0xf000c;;;BA)(A;;0x20008;;;WD)";

std::vector<uint8_t> printer_descriptor() {
  PSECURITY_DESCRIPTOR sd = nullptr;
  ULONG size = 0;
  if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(kPrinterSddl, SDDL_REVISION_1, &sd, &size)) return {};
  const auto* bytes = static_cast<const uint8_t*>(sd);
  std::vector<uint8_t> out(bytes, bytes + size);
  LocalFree(sd);
  return out;
}

void fill_3(Packer& pk, PRINTER_INFO_3* r) {
  std::vector<uint8_t> sd = printer_descriptor();
  r->pSecurityDescriptor = sd.empty() ? nullptr : pk.bytes(sd.data(), sd.size(), sizeof(void*));
}

// Not published in a directory: no object GUID.
void fill_7(PRINTER_INFO_7W* r) {
  r->pszObjectGUID = nullptr;
  r->dwAction = DSPRINT_UNPUBLISH;
}

// The calling user's own DEVMODE of the printer, kept in the user's registry; none when never set.
std::vector<uint8_t> per_user_devmode(std::u16string_view printer) {
  auto key = registry::RegKey::open(HKEY_CURRENT_USER, u"Printers\\DevModePerUser");
  if (!key) return {};
  auto v = key->value(printer);
  if (!v || v->type != REG_BINARY) return {};
  return std::move(v->data);
}

}  // namespace

PrinterView view_printer(PrinterRecord rec, bool with_server) {
  PrinterView v{std::move(rec), 0, with_server};
  v.jobs = DWORD(jobs::count(v.rec.name));
  return v;
}

size_t printer_level_size(DWORD level) {
  switch (level) {
    case 1: return sizeof(PRINTER_INFO_1W);
    case 2: return sizeof(PRINTER_INFO_2W);
    case 4: return sizeof(PRINTER_INFO_4W);
    case 5: return sizeof(PRINTER_INFO_5W);
    case 3: return sizeof(PRINTER_INFO_3);
    case 6: return sizeof(PRINTER_INFO_6);
    case 7: return sizeof(PRINTER_INFO_7W);
    case 8: return sizeof(PRINTER_INFO_8W);
    case 9: return sizeof(PRINTER_INFO_9W);
    default: return 0;
  }
}

void fill_printer(DWORD level, const PrinterView& p, Packer& pk, BYTE* record) {
  switch (level) {
    case 1: fill_1(p, pk, reinterpret_cast<PRINTER_INFO_1W*>(record)); break;
    case 2: fill_2(p, pk, reinterpret_cast<PRINTER_INFO_2W*>(record)); break;
    case 4: fill_4(p, pk, reinterpret_cast<PRINTER_INFO_4W*>(record)); break;
    case 5: fill_5(p, pk, reinterpret_cast<PRINTER_INFO_5W*>(record)); break;
    case 3: fill_3(pk, reinterpret_cast<PRINTER_INFO_3*>(record)); break;
    case 6: reinterpret_cast<PRINTER_INFO_6*>(record)->dwStatus = p.rec.status; break;
    case 7: fill_7(reinterpret_cast<PRINTER_INFO_7W*>(record)); break;
    case 8: reinterpret_cast<PRINTER_INFO_8W*>(record)->pDevMode = pk.devmode(p.rec.devmode); break;
    case 9:
      reinterpret_cast<PRINTER_INFO_9W*>(record)->pDevMode = pk.devmode(per_user_devmode(p.rec.name));
      break;
    default: break;
  }
}

}  // namespace winplat::spool
