#include "spool/printer_info.h"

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
    default: return 0;
  }
}

void fill_printer(DWORD level, const PrinterView& p, Packer& pk, BYTE* record) {
  switch (level) {
    case 1: fill_1(p, pk, reinterpret_cast<PRINTER_INFO_1W*>(record)); break;
    case 2: fill_2(p, pk, reinterpret_cast<PRINTER_INFO_2W*>(record)); break;
    case 4: fill_4(p, pk, reinterpret_cast<PRINTER_INFO_4W*>(record)); break;
    case 5: fill_5(p, pk, reinterpret_cast<PRINTER_INFO_5W*>(record)); break;
    default: break;
  }
}

}  // namespace winplat::spool
