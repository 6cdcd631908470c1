// One notification entry as portable items: texts, byte blocks and numbers by the field's kind, job
// fields behind the id of their job.
#include "optionui/runtime/printer_notifier.h"

namespace {

enum class Kind { kNone, kText, kBytes, kDword };

Kind PrinterFieldKind(WORD field) {
  switch (field) {
    case PRINTER_NOTIFY_FIELD_PRINTER_NAME:
    case PRINTER_NOTIFY_FIELD_SHARE_NAME:
    case PRINTER_NOTIFY_FIELD_PORT_NAME:
    case PRINTER_NOTIFY_FIELD_DRIVER_NAME:
    case PRINTER_NOTIFY_FIELD_COMMENT:
    case PRINTER_NOTIFY_FIELD_LOCATION:
    case PRINTER_NOTIFY_FIELD_SEPFILE:
    case PRINTER_NOTIFY_FIELD_PRINT_PROCESSOR:
    case PRINTER_NOTIFY_FIELD_PARAMETERS:
    case PRINTER_NOTIFY_FIELD_DATATYPE:
    case PRINTER_NOTIFY_FIELD_OBJECT_GUID:
      return Kind::kText;
    case PRINTER_NOTIFY_FIELD_DEVMODE:
    case PRINTER_NOTIFY_FIELD_SECURITY_DESCRIPTOR:
      return Kind::kBytes;
    case PRINTER_NOTIFY_FIELD_ATTRIBUTES:
    case PRINTER_NOTIFY_FIELD_PRIORITY:
    case PRINTER_NOTIFY_FIELD_DEFAULT_PRIORITY:
    case PRINTER_NOTIFY_FIELD_START_TIME:
    case PRINTER_NOTIFY_FIELD_UNTIL_TIME:
    case PRINTER_NOTIFY_FIELD_STATUS:
    case PRINTER_NOTIFY_FIELD_CJOBS:
    case PRINTER_NOTIFY_FIELD_AVERAGE_PPM:
      return Kind::kDword;
    default:
      return Kind::kNone;
  }
}

Kind JobFieldKind(WORD field) {
  if (field > JOB_NOTIFY_FIELD_BYTES_PRINTED || field == JOB_NOTIFY_FIELD_SECURITY_DESCRIPTOR) return Kind::kNone;
  if (field == JOB_NOTIFY_FIELD_DEVMODE || field == JOB_NOTIFY_FIELD_SUBMITTED) return Kind::kBytes;
  if (field <= JOB_NOTIFY_FIELD_DRIVER_NAME || field == JOB_NOTIFY_FIELD_STATUS_STRING ||
      field == JOB_NOTIFY_FIELD_DOCUMENT)
    return Kind::kText;
  return Kind::kDword;
}

// Printer texts need their pointer; job texts and every byte block their size and pointer too.
BOOL AppendField(COU_PortableStruct& items, DWORD id, Kind kind, bool textNeedsSize,
                 const PRINTER_NOTIFY_INFO_DATA& e) {
  const auto& data = e.NotifyData.Data;
  switch (kind) {
    case Kind::kText:
      if (!data.pBuf || (textNeedsSize && !data.cbBuf)) return TRUE;
      return items.Append(id, static_cast<LPCWSTR>(data.pBuf));
    case Kind::kBytes:
      if (!data.pBuf || !data.cbBuf) return TRUE;
      return items.Append(id, data.pBuf, data.cbBuf);
    case Kind::kDword:
      return items.Append(id, e.NotifyData.adwData[0]);
    case Kind::kNone:
      break;
  }
  return TRUE;
}

}  // namespace

BOOL COUPM_PrinterNotifier::CrackPrinterNotifyInfoData(const PRINTER_NOTIFY_INFO_DATA* entry,
                                                       COU_PortableStruct& items) {
  if (!entry) return FALSE;
  if (entry->Type == JOB_NOTIFY_TYPE) {
    if (!items.Append(OU_PM_ITEM_JOB_ID, entry->Id)) return FALSE;
    return AppendField(items, OU_PM_ITEM_JOB_FIELD + entry->Field, JobFieldKind(entry->Field), true, *entry);
  }
  if (entry->Type == PRINTER_NOTIFY_TYPE)
    return AppendField(items, OU_PM_ITEM_PRINTER_FIELD + entry->Field, PrinterFieldKind(entry->Field), false, *entry);
  return FALSE;
}
