// The document in progress on a printer handle (StartDocPrinter .. EndDocPrinter).
#pragma once
#include <windows.h>

#include "spool/printer_handles.h"

namespace winplat::spool {

// Ends the handle's document: the job leaves the spooling state and waits in the queue (or goes, when
// it was cancelled meanwhile). Called with h.lock held.
void finish_document(PrinterHandle& h);
// Drops the handle's document and its job. Called with h.lock held.
void abort_document(PrinterHandle& h);

// Deletes a printer that is pending deletion once its last job is gone.
void reap_printer_if_done(std::u16string_view printer);

}  // namespace winplat::spool
