/*
 * Gathers what is known about a preview job from the port record, the spooler and the message
 * texts, and writes it as keys under two INI sections. WritePreviewIni drives the work: it makes
 * the file first, prepares the texts in stack buffers, then writes the keys in a fixed order until
 * one fails. The spooler's job block comes from JobInfo2 and is released here once the document
 * name has been copied out of it.
 */
#include "langmon/preview_ini.h"

#include "common/scoped_handles.h"
#include "driver/common/memory_helpers.h"
#include "driver/common/string_helpers.h"
#include "langmon/message_text.h"
#include "langmon/preview_bitmaps.h"

namespace {

struct TapeName {
  INT32 paperCode;
  UINT stringId;
};

// The rows are in no numeric order, so the search is linear. The zero row ends it, which means
// paper code 0 itself has no name.
constexpr TapeName kTapeNames[] = {
    {274, 901},   {259, 902},   {260, 903},   {261, 904},   {262, 905},   {263, 906},   {264, 907},  {309, 908},
    {275, 920},   {277, 922},   {276, 921},   {299, 911},   {1359, 701},  {1459, 702},  {1559, 703}, {1560, 704},
    {1561, 705},  {1562, 706},  {1659, 707},  {1660, 708},  {1661, 709},  {1662, 710},  {0, 0},
};

constexpr UINT kTapeLengthFormat = 931;
constexpr int kValueChars = 512;

// The spooler's document name without line breaks, which would end the INI line.
void JobDocumentName(LM_PORT_RECORD* port, LPWSTR out, int chars) {
  out[0] = 0;
  JOB_INFO_2W* job = JobInfo2(port->Printer, port->JobId);
  if (!job) return;
  int n = 0;
  // The bound leaves room for the terminator, and a dropped line break uses up no space: "a\r\nb"
  // becomes "ab". A null document name gives an empty text.
  for (LPCWSTR s = job->pDocument; s && *s && n < chars - 1; ++s)
    if (*s != u'\r' && *s != u'\n') out[n++] = *s;
  out[n] = 0;
  FreeAllocated(job);
}

bool WriteKey(LPCWSTR iniPath, LPCWSTR section, LPCWSTR key, LPCWSTR value) {
  return WritePrivateProfileStringW(section, key, value, iniPath) != FALSE;
}

bool WriteNumber(LPCWSTR iniPath, LPCWSTR section, LPCWSTR key, DWORD value) {
  WCHAR text[16];
  FormatStringW(text, 16, u"%u", value);
  return WriteKey(iniPath, section, key, text);
}

// A new file gets its byte-order mark, so the keys are written as UTF-16; an existing one is kept.
bool CreateIniFile(LPCWSTR iniPath, SECURITY_ATTRIBUTES* rights) {
  ScopedHandle file(CreateFileW(iniPath, GENERIC_READ | GENERIC_WRITE, 0, rights, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                                nullptr));
  // CREATE_NEW tests and creates in one step, so an existing file shows up here as a failure that
  // counts as success. Other failures, such as a missing folder, give false.
  if (!file) return GetLastError() == ERROR_FILE_EXISTS;
  const BYTE bom[2] = {0xFF, 0xFE};
  DWORD written = 0;
  return WriteFile(file.get(), bom, 2, &written, nullptr) && written == 2;
}

}  // namespace

// Paper code 259 gives 902; a code without a row, such as 310, gives 0, and the caller then leaves
// the tape name empty.
UINT TapeNameId(INT32 paperCode) {
  for (const TapeName& row : kTapeNames) {
    if (row.paperCode == 0) break;
    if (row.paperCode == paperCode) return row.stringId;
  }
  return 0;
}

JOB_INFO_2W* JobInfo2(HANDLE printer, DWORD jobId) {
  if (!printer) return nullptr;
  DWORD needed = 0;
  // This call has no buffer and serves to learn the size. The block must hold more than the
  // structure, because the strings it points to lie behind it in the same block; one FreeAllocated
  // by the caller releases them together.
  GetJobW(printer, jobId, 2, nullptr, 0, &needed);
  if (needed == 0) return nullptr;
  auto* job = static_cast<JOB_INFO_2W*>(AllocZeroed(needed));
  if (!job) return nullptr;
  if (!GetJobW(printer, jobId, 2, reinterpret_cast<LPBYTE>(job), needed, &needed)) {
    FreeAllocated(job);
    return nullptr;
  }
  return job;
}

bool WritePreviewIni(LM_PORT_RECORD* port, LPCWSTR iniPath, SECURITY_ATTRIBUTES* rights) {
  if (!CreateIniFile(iniPath, rights)) return false;
  WCHAR base[kLmPathChars];
  FormatStringW(base, kLmPathChars, u"%s%s", port->PrinterName, u"_PreviewBmp");
  WCHAR tapeName[kValueChars] = {0};
  if (UINT id = TapeNameId(port->PaperCode)) LoadMessageText(id, tapeName, kValueChars);
  WCHAR format[kValueChars] = {0};
  WCHAR tapeLength[kValueChars] = {0};
  // The loaded text is itself the format string, so it must hold a single conversion that fits
  // MaxTapeLength.
  if (LoadMessageText(kTapeLengthFormat, format, kValueChars) > 0)
    FormatStringW(tapeLength, kValueChars, format, port->MaxTapeLength);
  WCHAR document[kLmDocumentNameChars];
  JobDocumentName(port, document, kLmDocumentNameChars);
  const WCHAR* spec = u"DRVSPEC";
  const WCHAR* files = u"BMPFILE";
  // The && chain stops at the first key that fails, and the keys written before it stay in the
  // file.
  return WriteNumber(iniPath, spec, u"MaxTapeWidth", port->MaxTapeWidth) &&
         WriteNumber(iniPath, spec, u"MaxTapeLength", port->MaxTapeLength) &&
         WriteKey(iniPath, files, u"FilePath", port->PreviewFolder) && WriteKey(iniPath, files, u"FileName", base) &&
         WriteNumber(iniPath, files, u"Copies", port->Copies) && WriteKey(iniPath, files, u"TapeWidth", tapeName) &&
         WriteKey(iniPath, files, u"TapeLength", tapeLength) && WriteKey(iniPath, files, u"DocName", document) &&
         WriteNumber(iniPath, files, u"DPI", port->PreviewDpi) &&
         WriteNumber(iniPath, files, u"Orientation", port->PreviewOrientation);
}
