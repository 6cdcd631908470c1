#include "spool/changed_fields.h"

#include <winspool.h>

namespace winplat::spool {
namespace {

template <class T>
uint32_t bit_if(const T& a, const T& b, unsigned field) {
  return a == b ? 0 : field_bit(field);
}

}  // namespace

uint32_t printer_fields_changed(const PrinterRecord& a, const PrinterRecord& b) {
  return bit_if(a.name, b.name, PRINTER_NOTIFY_FIELD_PRINTER_NAME) |
         bit_if(a.name, b.name, PRINTER_NOTIFY_FIELD_FRIENDLY_NAME) |
         bit_if(a.share_name, b.share_name, PRINTER_NOTIFY_FIELD_SHARE_NAME) |
         bit_if(a.port, b.port, PRINTER_NOTIFY_FIELD_PORT_NAME) |
         bit_if(a.driver, b.driver, PRINTER_NOTIFY_FIELD_DRIVER_NAME) |
         bit_if(a.comment, b.comment, PRINTER_NOTIFY_FIELD_COMMENT) |
         bit_if(a.location, b.location, PRINTER_NOTIFY_FIELD_LOCATION) |
         bit_if(a.devmode, b.devmode, PRINTER_NOTIFY_FIELD_DEVMODE) |
         bit_if(a.sep_file, b.sep_file, PRINTER_NOTIFY_FIELD_SEPFILE) |
         bit_if(a.print_processor, b.print_processor, PRINTER_NOTIFY_FIELD_PRINT_PROCESSOR) |
         bit_if(a.parameters, b.parameters, PRINTER_NOTIFY_FIELD_PARAMETERS) |
         bit_if(a.datatype, b.datatype, PRINTER_NOTIFY_FIELD_DATATYPE) |
         bit_if(a.attributes, b.attributes, PRINTER_NOTIFY_FIELD_ATTRIBUTES) |
         bit_if(a.priority, b.priority, PRINTER_NOTIFY_FIELD_PRIORITY) |
         bit_if(a.default_priority, b.default_priority, PRINTER_NOTIFY_FIELD_DEFAULT_PRIORITY) |
         bit_if(a.start_time, b.start_time, PRINTER_NOTIFY_FIELD_START_TIME) |
         bit_if(a.until_time, b.until_time, PRINTER_NOTIFY_FIELD_UNTIL_TIME) |
         bit_if(a.status, b.status, PRINTER_NOTIFY_FIELD_STATUS);
}

uint32_t job_fields_changed(const JobRecord& a, const JobRecord& b) {
  return bit_if(a.printer, b.printer, JOB_NOTIFY_FIELD_PRINTER_NAME) |
         bit_if(a.machine, b.machine, JOB_NOTIFY_FIELD_MACHINE_NAME) |
         bit_if(a.user, b.user, JOB_NOTIFY_FIELD_USER_NAME) | bit_if(a.user, b.user, JOB_NOTIFY_FIELD_NOTIFY_NAME) |
         bit_if(a.datatype, b.datatype, JOB_NOTIFY_FIELD_DATATYPE) |
         bit_if(a.print_processor, b.print_processor, JOB_NOTIFY_FIELD_PRINT_PROCESSOR) |
         bit_if(a.parameters, b.parameters, JOB_NOTIFY_FIELD_PARAMETERS) |
         bit_if(a.driver, b.driver, JOB_NOTIFY_FIELD_DRIVER_NAME) |
         bit_if(a.devmode, b.devmode, JOB_NOTIFY_FIELD_DEVMODE) | bit_if(a.status, b.status, JOB_NOTIFY_FIELD_STATUS) |
         bit_if(a.status_text, b.status_text, JOB_NOTIFY_FIELD_STATUS_STRING) |
         bit_if(a.document, b.document, JOB_NOTIFY_FIELD_DOCUMENT) |
         bit_if(a.priority, b.priority, JOB_NOTIFY_FIELD_PRIORITY) |
         bit_if(a.submitted, b.submitted, JOB_NOTIFY_FIELD_SUBMITTED) |
         bit_if(a.pages, b.pages, JOB_NOTIFY_FIELD_TOTAL_PAGES) |
         bit_if(a.pages_printed, b.pages_printed, JOB_NOTIFY_FIELD_PAGES_PRINTED) |
         bit_if(a.size, b.size, JOB_NOTIFY_FIELD_TOTAL_BYTES);
}

}  // namespace winplat::spool
