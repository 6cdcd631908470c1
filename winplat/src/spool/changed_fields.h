// Which notification fields of a printer or a job a change altered, as bits 1 << field number.
#pragma once
#include <cstdint>

#include "spool/job_store.h"
#include "spool/printer_store.h"

namespace winplat::spool {

uint32_t printer_fields_changed(const PrinterRecord& before, const PrinterRecord& after);
uint32_t job_fields_changed(const JobRecord& before, const JobRecord& after);

constexpr uint32_t field_bit(unsigned field) { return field < 32 ? 1u << field : 0; }

}  // namespace winplat::spool
