// The event record of a change: which item lands at which offset of OU_PM_PRINTER_NOTIFY.
#include <cstddef>

#include "optionui/runtime/printer_notifier.h"

namespace {

using Def = COU_PortableStruct::StaticStructDef;

constexpr DWORD P(DWORD field) { return OU_PM_ITEM_PRINTER_FIELD + field; }
constexpr DWORD J(DWORD field) { return OU_PM_ITEM_JOB_FIELD + field; }
constexpr Def Text(DWORD id, size_t offset) { return {OU_PS_TYPE_TEXT, id, offset}; }
constexpr Def Bytes(DWORD id, size_t offset) { return {OU_PS_TYPE_BINARY, id, offset}; }
constexpr Def Dword(DWORD id, size_t offset) { return {OU_PS_TYPE_DWORD, id, offset}; }

#define AT(field) offsetof(OU_PM_PRINTER_NOTIFY, field)

const Def kEventRows[] = {
    Dword(OU_PM_ITEM_CHANGE_FLAGS, AT(changeFlags)),
    Dword(OU_PM_ITEM_JOB_ID, AT(jobId)),
    Text(J(JOB_NOTIFY_FIELD_MACHINE_NAME), AT(pMachineName)),
    Text(P(PRINTER_NOTIFY_FIELD_PRINTER_NAME), AT(pPrinterName)),
    Text(J(JOB_NOTIFY_FIELD_PRINTER_NAME), AT(pPrinterName)),
    Text(J(JOB_NOTIFY_FIELD_USER_NAME), AT(pUserName)),
    Text(J(JOB_NOTIFY_FIELD_NOTIFY_NAME), AT(pNotifyName)),
    Text(P(PRINTER_NOTIFY_FIELD_SHARE_NAME), AT(pShareName)),
    Text(P(PRINTER_NOTIFY_FIELD_PORT_NAME), AT(pPortName)),
    Text(J(JOB_NOTIFY_FIELD_PORT_NAME), AT(pPortName)),
    Text(P(PRINTER_NOTIFY_FIELD_DRIVER_NAME), AT(pDriverName)),
    Text(J(JOB_NOTIFY_FIELD_DRIVER_NAME), AT(pDriverName)),
    Text(P(PRINTER_NOTIFY_FIELD_COMMENT), AT(pComment)),
    Text(P(PRINTER_NOTIFY_FIELD_LOCATION), AT(pLocation)),
    Text(J(JOB_NOTIFY_FIELD_DOCUMENT), AT(pDocument)),
    Text(P(PRINTER_NOTIFY_FIELD_SEPFILE), AT(pSepFile)),
    Text(P(PRINTER_NOTIFY_FIELD_PRINT_PROCESSOR), AT(pPrintProcessor)),
    Text(J(JOB_NOTIFY_FIELD_PRINT_PROCESSOR), AT(pPrintProcessor)),
    Text(P(PRINTER_NOTIFY_FIELD_PARAMETERS), AT(pParameters)),
    Text(J(JOB_NOTIFY_FIELD_PARAMETERS), AT(pParameters)),
    Text(P(PRINTER_NOTIFY_FIELD_DATATYPE), AT(pDatatype)),
    Text(J(JOB_NOTIFY_FIELD_DATATYPE), AT(pDatatype)),
    Dword(P(PRINTER_NOTIFY_FIELD_ATTRIBUTES), AT(attributes)),
    Dword(P(PRINTER_NOTIFY_FIELD_DEFAULT_PRIORITY), AT(defaultPriority)),
    Dword(P(PRINTER_NOTIFY_FIELD_PRIORITY), AT(priority)),
    Dword(J(JOB_NOTIFY_FIELD_PRIORITY), AT(priority)),
    Dword(J(JOB_NOTIFY_FIELD_POSITION), AT(position)),
    Dword(P(PRINTER_NOTIFY_FIELD_START_TIME), AT(startTime)),
    Dword(J(JOB_NOTIFY_FIELD_START_TIME), AT(startTime)),
    Dword(P(PRINTER_NOTIFY_FIELD_UNTIL_TIME), AT(untilTime)),
    Dword(J(JOB_NOTIFY_FIELD_UNTIL_TIME), AT(untilTime)),
    Dword(J(JOB_NOTIFY_FIELD_TIME), AT(time)),
    Bytes(J(JOB_NOTIFY_FIELD_SUBMITTED), AT(pSubmitted)),
    Dword(J(JOB_NOTIFY_FIELD_TOTAL_PAGES), AT(totalPages)),
    Dword(J(JOB_NOTIFY_FIELD_PAGES_PRINTED), AT(pagesPrinted)),
    Dword(J(JOB_NOTIFY_FIELD_TOTAL_BYTES), AT(totalBytes)),
    Dword(J(JOB_NOTIFY_FIELD_BYTES_PRINTED), AT(bytesPrinted)),
    Dword(P(PRINTER_NOTIFY_FIELD_STATUS), AT(printerStatus)),
    Dword(J(JOB_NOTIFY_FIELD_STATUS), AT(jobStatus)),
    Text(J(JOB_NOTIFY_FIELD_STATUS_STRING), AT(pJobStatusText)),
    Dword(P(PRINTER_NOTIFY_FIELD_CJOBS), AT(jobCount)),
    Dword(P(PRINTER_NOTIFY_FIELD_AVERAGE_PPM), AT(averagePPM)),
    Text(P(PRINTER_NOTIFY_FIELD_OBJECT_GUID), AT(pObjectGuid)),
    Bytes(P(PRINTER_NOTIFY_FIELD_SECURITY_DESCRIPTOR), AT(pSecurityDescriptor)),
    Bytes(P(PRINTER_NOTIFY_FIELD_DEVMODE), AT(pDevMode)),
    Bytes(J(JOB_NOTIFY_FIELD_DEVMODE), AT(pDevMode)),
    {OU_PS_TYPE_END, 0, 0},
};

#undef AT

}  // namespace

POU_PM_PRINTER_NOTIFY COUPM_PrinterNotifier::BuildEventStruct(const COU_PortableStruct& items) {
  return static_cast<POU_PM_PRINTER_NOTIFY>(items.BuildStaticStruct(kEventRows, sizeof(OU_PM_PRINTER_NOTIFY)));
}

void COUPM_PrinterNotifier::FreeEventStruct(const COU_PortableStruct&, POU_PM_PRINTER_NOTIFY record) {
  COU_PortableStruct::FreeStaticStruct(record);
}
