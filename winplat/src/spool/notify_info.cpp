#include "spool/notify_info.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>

#include "spool/changed_fields.h"
#include "spool/job_info.h"
#include "spool/job_store.h"
#include "spool/printer_info.h"
#include "spool/printer_store.h"

namespace winplat::spool {
namespace {

// One entry before packing: a number, or bytes (texts with their terminator) that pBuf points to.
struct Item {
  WORD type = 0;
  WORD field = 0;
  DWORD id = 0;
  bool is_data = false;
  DWORD number = 0;
  bool null_data = false;  // cbBuf 0, pBuf NULL
  std::vector<uint8_t> bytes;
};

Item number(WORD type, WORD field, DWORD id, DWORD value) { return {type, field, id, false, value, false, {}}; }

Item text(WORD type, WORD field, DWORD id, std::u16string_view s) {
  Item it{type, field, id, true, 0, false, {}};
  const auto* p = reinterpret_cast<const uint8_t*>(s.data());
  it.bytes.assign(p, p + s.size() * sizeof(char16_t));
  it.bytes.insert(it.bytes.end(), sizeof(char16_t), 0);
  return it;
}

Item blob(WORD type, WORD field, DWORD id, std::vector<uint8_t> bytes) {
  Item it{type, field, id, true, 0, bytes.empty(), std::move(bytes)};
  return it;
}

std::optional<Item> printer_item(const PrinterView& v, WORD f) {
  const PrinterRecord& r = v.rec;
  constexpr WORD T = PRINTER_NOTIFY_TYPE;
  switch (f) {
    case PRINTER_NOTIFY_FIELD_SERVER_NAME:
      return text(T, f, 0, u"");
    case PRINTER_NOTIFY_FIELD_PRINTER_NAME:
      return text(T, f, 0, r.name);
    case PRINTER_NOTIFY_FIELD_SHARE_NAME:
      return text(T, f, 0, r.share_name);
    case PRINTER_NOTIFY_FIELD_PORT_NAME:
      return text(T, f, 0, r.port);
    case PRINTER_NOTIFY_FIELD_DRIVER_NAME:
      return text(T, f, 0, r.driver);
    case PRINTER_NOTIFY_FIELD_COMMENT:
      return text(T, f, 0, r.comment);
    case PRINTER_NOTIFY_FIELD_LOCATION:
      return text(T, f, 0, r.location);
    case PRINTER_NOTIFY_FIELD_DEVMODE:
      return blob(T, f, 0, r.devmode);
    case PRINTER_NOTIFY_FIELD_SEPFILE:
      return text(T, f, 0, r.sep_file);
    case PRINTER_NOTIFY_FIELD_PRINT_PROCESSOR:
      return text(T, f, 0, r.print_processor);
    case PRINTER_NOTIFY_FIELD_PARAMETERS:
      return text(T, f, 0, r.parameters);
    case PRINTER_NOTIFY_FIELD_DATATYPE:
      return text(T, f, 0, r.datatype);
    case PRINTER_NOTIFY_FIELD_SECURITY_DESCRIPTOR:
      return blob(T, f, 0, {});
    case PRINTER_NOTIFY_FIELD_ATTRIBUTES:
      return number(T, f, 0, r.attributes | PRINTER_ATTRIBUTE_LOCAL);
    case PRINTER_NOTIFY_FIELD_PRIORITY:
      return number(T, f, 0, r.priority);
    case PRINTER_NOTIFY_FIELD_DEFAULT_PRIORITY:
      return number(T, f, 0, r.default_priority);
    case PRINTER_NOTIFY_FIELD_START_TIME:
      return number(T, f, 0, r.start_time);
    case PRINTER_NOTIFY_FIELD_UNTIL_TIME:
      return number(T, f, 0, r.until_time);
    case PRINTER_NOTIFY_FIELD_STATUS:
      return number(T, f, 0, r.status);
    case PRINTER_NOTIFY_FIELD_STATUS_STRING:
      return text(T, f, 0, u"");
    case PRINTER_NOTIFY_FIELD_CJOBS:
      return number(T, f, 0, v.jobs);
    case PRINTER_NOTIFY_FIELD_AVERAGE_PPM:
    case PRINTER_NOTIFY_FIELD_TOTAL_PAGES:
    case PRINTER_NOTIFY_FIELD_PAGES_PRINTED:
    case PRINTER_NOTIFY_FIELD_TOTAL_BYTES:
    case PRINTER_NOTIFY_FIELD_BYTES_PRINTED:
      return number(T, f, 0, 0);
    case PRINTER_NOTIFY_FIELD_OBJECT_GUID:
      return text(T, f, 0, u"");
    case PRINTER_NOTIFY_FIELD_FRIENDLY_NAME:
      return text(T, f, 0, r.name);
    default:
      return std::nullopt;
  }
}

std::vector<uint8_t> submitted_bytes(const JobRecord& j) {
  SYSTEMTIME st = system_time_of(j.submitted);
  const auto* p = reinterpret_cast<const uint8_t*>(&st);
  return std::vector<uint8_t>(p, p + sizeof st);
}

std::optional<Item> job_item(const JobRecord& j, DWORD position, std::u16string_view port, WORD f) {
  constexpr WORD T = JOB_NOTIFY_TYPE;
  DWORD id = j.id;
  switch (f) {
    case JOB_NOTIFY_FIELD_PRINTER_NAME:
      return text(T, f, id, j.printer);
    case JOB_NOTIFY_FIELD_MACHINE_NAME:
      return text(T, f, id, j.machine);
    case JOB_NOTIFY_FIELD_PORT_NAME:
      return text(T, f, id, port);
    case JOB_NOTIFY_FIELD_USER_NAME:
    case JOB_NOTIFY_FIELD_NOTIFY_NAME:
      return text(T, f, id, j.user);
    case JOB_NOTIFY_FIELD_DATATYPE:
      return text(T, f, id, j.datatype);
    case JOB_NOTIFY_FIELD_PRINT_PROCESSOR:
      return text(T, f, id, j.print_processor);
    case JOB_NOTIFY_FIELD_PARAMETERS:
      return text(T, f, id, j.parameters);
    case JOB_NOTIFY_FIELD_DRIVER_NAME:
      return text(T, f, id, j.driver);
    case JOB_NOTIFY_FIELD_DEVMODE:
      return blob(T, f, id, j.devmode);
    case JOB_NOTIFY_FIELD_STATUS:
      return number(T, f, id, j.status);
    case JOB_NOTIFY_FIELD_STATUS_STRING:
      return text(T, f, id, j.status_text);
    case JOB_NOTIFY_FIELD_SECURITY_DESCRIPTOR:
      return blob(T, f, id, {});
    case JOB_NOTIFY_FIELD_DOCUMENT:
      return text(T, f, id, j.document);
    case JOB_NOTIFY_FIELD_PRIORITY:
      return number(T, f, id, j.priority);
    case JOB_NOTIFY_FIELD_POSITION:
      return number(T, f, id, position);
    case JOB_NOTIFY_FIELD_SUBMITTED:
      return blob(T, f, id, submitted_bytes(j));
    case JOB_NOTIFY_FIELD_TOTAL_PAGES:
      return number(T, f, id, j.pages);
    case JOB_NOTIFY_FIELD_PAGES_PRINTED:
      return number(T, f, id, j.pages_printed);
    case JOB_NOTIFY_FIELD_TOTAL_BYTES:
      return number(T, f, id, DWORD(std::min<uint64_t>(j.size, 0xFFFFFFFFu)));
    case JOB_NOTIFY_FIELD_START_TIME:
    case JOB_NOTIFY_FIELD_UNTIL_TIME:
    case JOB_NOTIFY_FIELD_TIME:
    case JOB_NOTIFY_FIELD_BYTES_PRINTED:
    case JOB_NOTIFY_FIELD_REMOTE_JOB_ID:
      return number(T, f, id, 0);
    default:
      return std::nullopt;
  }
}

class Items {
 public:
  explicit Items(const NotifyFields& fields) : fields_(fields) {}

  // The requested fields among those that changed; a printer that is gone reports its name only.
  void printer(std::u16string_view name, bool deleted, uint32_t changed) {
    std::optional<PrinterRecord> rec = deleted ? std::nullopt : load_printer(name);
    if (!rec) {
      for (WORD f : fields_.printer_fields)
        if (f == PRINTER_NOTIFY_FIELD_PRINTER_NAME) items_.push_back(text(PRINTER_NOTIFY_TYPE, f, 0, name));
      return;
    }
    PrinterView v = view_printer(std::move(*rec));
    for (WORD f : fields_.printer_fields)
      if (f >= 32 || (changed & field_bit(f)))
        if (auto it = printer_item(v, f)) items_.push_back(std::move(*it));
  }

  // A job that is gone reports its printer and the deleted status only.
  void job(DWORD id, std::u16string_view printer_name, bool deleted, uint32_t changed) {
    if (!deleted) {
      auto all = jobs::list(printer_name);
      for (size_t i = 0; i < all.size(); ++i)
        if (all[i].id == id) return job(all[i], DWORD(i + 1), changed);
    }
    for (WORD f : fields_.job_fields) {
      if (f == JOB_NOTIFY_FIELD_PRINTER_NAME) items_.push_back(text(JOB_NOTIFY_TYPE, f, id, printer_name));
      if (f == JOB_NOTIFY_FIELD_STATUS) items_.push_back(number(JOB_NOTIFY_TYPE, f, id, JOB_STATUS_DELETED));
    }
  }

  void job(const JobRecord& j, DWORD position, uint32_t changed) {
    auto rec = load_printer(j.printer);
    std::u16string port = rec ? rec->port : std::u16string();
    for (WORD f : fields_.job_fields)
      if (f >= 32 || (changed & field_bit(f)))
        if (auto it = job_item(j, position, port, f)) items_.push_back(std::move(*it));
  }

  std::vector<Item>& all() { return items_; }

 private:
  const NotifyFields& fields_;
  std::vector<Item> items_;
};

void refresh_items(const ChangeNotification& n, Items& items) {
  const NotifyFields& fields = *n.fields();
  std::vector<std::u16string> names = n.server() ? printer_names() : std::vector<std::u16string>{n.printer()};
  for (const auto& name : names) {
    if (!load_printer(name)) continue;
    if (fields.printer_type) items.printer(name, false, changes::kAllFields);
    if (!fields.job_type) continue;
    auto all = jobs::list(name);
    for (size_t i = 0; i < all.size(); ++i) items.job(all[i], DWORD(i + 1), changes::kAllFields);
  }
}

size_t round8(size_t n) { return (n + 7) & ~size_t(7); }

std::mutex& blocks_lock() {
  static auto* m = new std::mutex;
  return *m;
}
std::set<void*>& blocks() {
  static auto* s = new std::set<void*>;
  return *s;
}

PPRINTER_NOTIFY_INFO pack_items(DWORD flags, const std::vector<Item>& items) {
  size_t head =
      offsetof(PRINTER_NOTIFY_INFO, aData) + std::max<size_t>(items.size(), 1) * sizeof(PRINTER_NOTIFY_INFO_DATA);
  size_t total = round8(head);
  for (const Item& it : items) total += round8(it.bytes.size());
  auto* block = static_cast<BYTE*>(std::calloc(1, total));
  if (!block) return nullptr;
  auto* info = reinterpret_cast<PPRINTER_NOTIFY_INFO>(block);
  info->Version = 2;
  info->Flags = flags;
  info->Count = DWORD(items.size());
  size_t at = round8(head);
  for (size_t i = 0; i < items.size(); ++i) {
    const Item& it = items[i];
    PRINTER_NOTIFY_INFO_DATA& d = info->aData[i];
    d.Type = it.type;
    d.Field = it.field;
    d.Id = it.id;
    if (!it.is_data) {
      d.NotifyData.adwData[0] = it.number;
      continue;
    }
    d.NotifyData.Data.cbBuf = DWORD(it.bytes.size());
    d.NotifyData.Data.pBuf = it.null_data ? nullptr : block + at;
    if (!it.bytes.empty()) std::memcpy(block + at, it.bytes.data(), it.bytes.size());
    at += round8(it.bytes.size());
  }
  std::lock_guard guard(blocks_lock());
  blocks().insert(block);
  return info;
}

}  // namespace

PPRINTER_NOTIFY_INFO build_notify_info(const ChangeNotification& n, const TakenChanges& taken) {
  Items items(*n.fields());
  if (taken.discarded) return pack_items(PRINTER_NOTIFY_INFO_DISCARDED, {});
  if (taken.refresh) {
    refresh_items(n, items);
  } else {
    for (const auto& p : taken.printers) items.printer(p.name, p.deleted, p.fields);
    for (const auto& j : taken.jobs) items.job(j.id, j.printer, j.deleted, j.fields);
  }
  return pack_items(0, items.all());
}

bool free_notify_info(PPRINTER_NOTIFY_INFO info) {
  {
    std::lock_guard guard(blocks_lock());
    if (!blocks().erase(info)) return false;
  }
  std::free(info);
  return true;
}

}  // namespace winplat::spool
