#include "spool/printer_store.h"

#include <map>
#include <mutex>

#include "base/utf16.h"
#include "registry/reg_key.h"
#include "registry/session.h"
#include "spool/spool_names.h"

namespace winplat::spool {

using registry::RegKey;

namespace {

std::vector<std::u16string> split_ports(std::u16string_view ports) {
  std::vector<std::u16string> out;
  while (!ports.empty()) {
    auto comma = ports.find(u',');
    std::u16string_view one = ports.substr(0, comma);
    if (!one.empty()) out.emplace_back(one);
    if (comma == std::u16string_view::npos) break;
    ports = ports.substr(comma + 1);
  }
  return out;
}

// The directory-service description of the printer that clients read ("serverName" and friends).
void save_ds_spooler(const RegKey& printer, const PrinterRecord& rec) {
  RegKey ds;
  if (RegKey::create(printer.get(), u"DsSpooler", ds) != ERROR_SUCCESS) return;
  std::u16string server = computer_name();
  ds.set_text(u"printerName", rec.name);
  ds.set_text(u"serverName", server);
  ds.set_text(u"shortServerName", server);
  ds.set_text(u"uNCName", u"\\\\" + server + u"\\" + (rec.share_name.empty() ? rec.name : rec.share_name));
  ds.set_text(u"driverName", rec.driver);
  ds.set_multi_text(u"portName", split_ports(rec.port));
  ds.set_text(u"printShareName", rec.share_name);
  ds.set_text(u"location", rec.location);
  ds.set_text(u"description", rec.comment);
  ds.set_dword(u"versionNumber", 4);
}

// Printers as this process last read them, each with the registry generation it was read at: a
// printer is read again only after the registry file changed.
struct PrinterCache {
  std::mutex lock;
  std::map<std::u16string, std::pair<registry::Store::Generation, std::optional<PrinterRecord>>> entries;
};

PrinterCache& printer_cache() {
  static auto* c = new PrinterCache;
  return *c;
}

std::optional<PrinterRecord> read_printer(std::u16string_view name) {
  auto key = RegKey::open(HKEY_LOCAL_MACHINE, printer_key_path(name));
  if (!key) return std::nullopt;
  PrinterRecord r;
  r.name = key->text(u"Name", name);
  r.share_name = key->text(u"Share Name");
  r.port = key->text(u"Port");
  r.driver = key->text(u"Printer Driver");
  r.comment = key->text(u"Description");
  r.location = key->text(u"Location");
  if (auto dm = key->value(u"Default DevMode"); dm && dm->type == REG_BINARY) r.devmode = std::move(dm->data);
  r.sep_file = key->text(u"Separator File");
  r.print_processor = key->text(u"Print Processor", kDefaultPrintProcessor);
  r.datatype = key->text(u"Datatype", u"RAW");
  r.parameters = key->text(u"Parameters");
  r.attributes = key->dword(u"Attributes");
  r.priority = key->dword(u"Priority", 1);
  r.default_priority = key->dword(u"Default Priority");
  r.start_time = key->dword(u"StartTime");
  r.until_time = key->dword(u"UntilTime");
  r.status = key->dword(u"Status");
  r.dns_timeout = key->dword(u"dnsTimeout", 15000);
  r.tx_timeout = key->dword(u"txTimeout", 45000);
  return r;
}

}  // namespace

std::u16string printer_key_path(std::u16string_view name) {
  return std::u16string(kPrintersKey) + u"\\" + std::u16string(name);
}

std::optional<PrinterRecord> load_printer(std::u16string_view name) {
  if (name.empty() || name.find(u'\\') != std::u16string_view::npos) return std::nullopt;
  registry::ReadBatch batch;  // the record's values in one read of the registry file
  auto generation = batch.generation();
  if (!generation) return read_printer(name);
  std::u16string folded(name);
  for (char16_t& c : folded) c = fold_upper(c);
  PrinterCache& cache = printer_cache();
  std::lock_guard guard(cache.lock);
  auto it = cache.entries.find(folded);
  if (it != cache.entries.end() && it->second.first == *generation) return it->second.second;
  std::optional<PrinterRecord> r = read_printer(name);
  cache.entries[folded] = {*generation, r};
  return r;
}

bool printer_exists(std::u16string_view name) { return load_printer(name).has_value(); }

LSTATUS save_printer(const PrinterRecord& r) {
  RegKey key;
  if (LSTATUS rc = RegKey::create(HKEY_LOCAL_MACHINE, printer_key_path(r.name), key); rc != ERROR_SUCCESS) return rc;
  key.set_text(u"Name", r.name);
  key.set_text(u"Share Name", r.share_name);
  key.set_text(u"Port", r.port);
  key.set_text(u"Printer Driver", r.driver);
  key.set_text(u"Description", r.comment);
  key.set_text(u"Location", r.location);
  if (r.devmode.empty())
    key.remove_value(u"Default DevMode");
  else
    key.set(u"Default DevMode", REG_BINARY, r.devmode.data(), r.devmode.size());
  key.set_text(u"Separator File", r.sep_file);
  key.set_text(u"Print Processor", r.print_processor);
  key.set_text(u"Datatype", r.datatype);
  key.set_text(u"Parameters", r.parameters);
  key.set_dword(u"Attributes", r.attributes);
  key.set_dword(u"Priority", r.priority);
  key.set_dword(u"Default Priority", r.default_priority);
  key.set_dword(u"StartTime", r.start_time);
  key.set_dword(u"UntilTime", r.until_time);
  key.set_dword(u"Status", r.status);
  key.set_dword(u"dnsTimeout", r.dns_timeout);
  key.set_dword(u"txTimeout", r.tx_timeout);
  RegKey data;
  RegKey::create(key.get(), kDriverDataKey, data);
  save_ds_spooler(key, r);
  return ERROR_SUCCESS;
}

LSTATUS save_printer_status(std::u16string_view name, DWORD status) {
  RegKey key;
  if (LSTATUS rc = RegKey::open(HKEY_LOCAL_MACHINE, printer_key_path(name), key, KEY_ALL_ACCESS); rc != ERROR_SUCCESS)
    return rc;
  return key.set_dword(u"Status", status);
}

LSTATUS remove_printer(std::u16string_view name) {
  RegKey printers;
  if (LSTATUS rc = RegKey::open(HKEY_LOCAL_MACHINE, kPrintersKey, printers, KEY_ALL_ACCESS); rc != ERROR_SUCCESS)
    return rc;
  return printers.remove_tree(name);
}

std::vector<std::u16string> printer_names() {
  std::vector<std::u16string> names;
  auto printers = RegKey::open(HKEY_LOCAL_MACHINE, kPrintersKey);
  if (!printers) return names;
  for (auto& key : printers->subkeys())
    if (auto rec = load_printer(key)) names.push_back(rec->name);
  return names;
}

}  // namespace winplat::spool
