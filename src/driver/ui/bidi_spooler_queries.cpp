// The two spooler queries through the bidi interfaces: the printer's schema list and one value. Each
// joins COM for the call, binds the printer with administrator access and sends one request.
#include <bidispl.h>

#include <algorithm>
#include <cstring>
#include <cwchar>

#include "bidi_com.h"
#include "bidi_schema_reader.h"

namespace {

// The output data of one result, freed with the task allocator.
struct BidiOutput {
  LPWSTR schema = nullptr;
  DWORD type = BIDI_NULL;
  BYTE* data = nullptr;
  ULONG size = 0;
  BidiOutput() = default;
  BidiOutput(const BidiOutput&) = delete;
  BidiOutput& operator=(const BidiOutput&) = delete;
  ~BidiOutput() {
    CoTaskMemFree(schema);
    CoTaskMemFree(data);
  }
  bool Read(IBidiRequest* request, DWORD index) {
    return SUCCEEDED(request->GetOutputData(index, &schema, &type, &data, &size)) && (data || size == 0);
  }
};

// The printer bound and the request sent: `spooler` and `request` hold what was made so far.
bool Send(const WCHAR* printerName, const WCHAR* schema, const WCHAR* action, ComRef<IBidiSpl>& spooler,
          ComRef<IBidiRequest>& request) {
  return SUCCEEDED(CoCreateInstance(CLSID_BidiSpl, nullptr, CLSCTX_INPROC_SERVER, IID_IBidiSpl, spooler.put_void())) &&
         SUCCEEDED(spooler->BindDevice(printerName, BIDI_ACCESS_ADMINISTRATOR)) &&
         SUCCEEDED(CoCreateInstance(CLSID_BidiRequest, nullptr, CLSCTX_INPROC_SERVER, IID_IBidiRequest,
                                    request.put_void())) &&
         SUCCEEDED(request->SetSchema(schema)) && SUCCEEDED(spooler->SendRecv(action, request.get()));
}

// A schema string from the spooler of size / 2 characters, cut to the path's room.
void CopyPath(const BidiOutput& out, WCHAR* path) {
  size_t chars = std::min<size_t>(out.size / sizeof(WCHAR), kBidiPathChars - 1);
  if (chars) std::memcpy(path, out.data, chars * sizeof(WCHAR));
  path[chars] = 0;
}

void StoreValue(const BidiOutput& out, BIDI_SCHEMA_ENTRY& entry) {
  entry.type = static_cast<INT32>(out.type);
  switch (out.type) {
    case BIDI_INT:
    case BIDI_FLOAT:
    case BIDI_BOOL:
      entry.value.number = 0;
      std::memcpy(&entry.value.number, out.data, std::min<size_t>(out.size, sizeof entry.value.number));
      break;
    case BIDI_STRING:
    case BIDI_TEXT: {
      size_t chars = std::min<size_t>(out.size / sizeof(WCHAR), kBidiValueChars - 1);
      if (chars) std::memcpy(entry.value.text, out.data, chars * sizeof(WCHAR));
      entry.value.text[chars] = 0;
      break;
    }
    case BIDI_ENUM:
    case BIDI_BLOB:
      if (out.size) std::memcpy(entry.value.bytes, out.data, std::min<size_t>(out.size, kBidiValueBytes));
      break;
    default: break;
  }
}

}  // namespace

int EnumBidiSchema(const WCHAR* printerName, BIDI_SCHEMA_ENTRY* entries, int capacity) {
  ScopedComApartment apartment;
  ComRef<IBidiSpl> spooler;
  ComRef<IBidiRequest> request;
  DWORD total = 0;
  if (!Send(printerName, u"", BIDI_ACTION_ENUM_SCHEMA, spooler, request) || FAILED(request->GetEnumCount(&total)))
    return 0;
  if (entries) {
    for (DWORD i = 0; i < total && static_cast<int64_t>(i) < capacity; ++i) {
      BidiOutput out;
      if (!out.Read(request.get(), i)) return static_cast<int>(i);
      CopyPath(out, entries[i].path);
    }
  }
  spooler->UnbindDevice();
  return static_cast<int>(total);
}

int GetBidiValue(const WCHAR* printerName, BIDI_SCHEMA_ENTRY* entry) {
  if (!entry) return 0;
  ScopedComApartment apartment;
  WCHAR schema[kBidiPathChars];
  size_t n = wcsnlen(entry->path, kBidiPathChars - 1);
  std::memcpy(schema, entry->path, n * sizeof(WCHAR));
  schema[n] = 0;
  ComRef<IBidiSpl> spooler;
  ComRef<IBidiRequest> request;
  BidiOutput out;
  if (!Send(printerName, schema, BIDI_ACTION_GET, spooler, request) || !out.Read(request.get(), 0)) return 0;
  StoreValue(out, *entry);
  spooler->UnbindDevice();
  return out.type >= BIDI_INT && out.type <= BIDI_TEXT ? 1 : 0;
}
