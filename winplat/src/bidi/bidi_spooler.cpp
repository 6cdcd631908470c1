// IBidiSpl (CLSID_BidiSpl): binds a printer as OpenPrinter does, with its rights, and answers
// "EnumSchema" and "Get" from the printer's values.
#include <winspool.h>

#include <atomic>
#include <new>

#include "base/api_edge.h"
#include "base/utf16.h"
#include "bidi/bidi_objects.h"
#include "bidi/bidi_values.h"
#include "com/class_table.h"
#include "com/dispatch_object.h"

namespace winplat::bidi {
namespace {

void enumerate(std::u16string_view printer, RequestState& r) {
  for (const BidiValue& v : values_below(printer, r.schema)) r.outputs.push_back(BidiString(r.schema, BIDI_STRING, v.schema));
}

void get(std::u16string_view printer, RequestState& r) {
  if (auto v = value_of(printer, r.schema))
    r.outputs.push_back(*v);
  else
    r.result = HRESULT_FROM_WIN32(ERROR_NOT_FOUND);
}

class Spooler final : public IBidiSpl {
 public:
  ~Spooler() { unbind(); }

  STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    if (riid != IID_IUnknown && riid != IID_IBidiSpl) {
      *ppv = nullptr;
      return E_NOINTERFACE;
    }
    *ppv = static_cast<IBidiSpl*>(this);
    AddRef();
    return S_OK;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return ++refs_; }
  STDMETHODIMP_(ULONG) Release() override {
    ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
  }

  STDMETHODIMP BindDevice(const LPCWSTR name, const DWORD access) override {
    return edge::hresult("IBidiSpl::BindDevice", [&]() -> HRESULT {
      if (access != BIDI_ACCESS_ADMINISTRATOR && access != BIDI_ACCESS_USER) return E_INVALIDARG;
      unbind();
      PRINTER_DEFAULTSW defaults{nullptr, nullptr,
                                 access == BIDI_ACCESS_ADMINISTRATOR ? PRINTER_ALL_ACCESS : PRINTER_ACCESS_USE};
      HANDLE h = nullptr;
      if (!OpenPrinterW(const_cast<LPWSTR>(name), &h, &defaults)) return HRESULT_FROM_WIN32(GetLastError());
      printer_ = h;
      name_ = std::u16string(wview(name));
      return S_OK;
    });
  }
  STDMETHODIMP UnbindDevice() override {
    return edge::hresult("IBidiSpl::UnbindDevice", [&]() -> HRESULT {
      if (!printer_) return E_HANDLE;
      unbind();
      return S_OK;
    });
  }
  STDMETHODIMP SendRecv(const LPCWSTR action, IBidiRequest* request) override {
    return edge::hresult("IBidiSpl::SendRecv", [&]() -> HRESULT {
      if (!action || !request) return E_POINTER;
      if (!printer_) return E_HANDLE;
      IRequestState* ours = nullptr;
      if (FAILED(request->QueryInterface(IID_RequestState, reinterpret_cast<void**>(&ours)))) return E_INVALIDARG;
      RequestState& r = ours->state();
      ours->Release();
      std::u16string_view a = wview(action);
      if (!equal_nocase(a, BIDI_ACTION_ENUM_SCHEMA) && !equal_nocase(a, BIDI_ACTION_GET)) return E_NOTIMPL;
      r.outputs.clear();
      r.result = S_OK;
      if (equal_nocase(a, BIDI_ACTION_ENUM_SCHEMA))
        enumerate(name_, r);
      else
        get(name_, r);
      r.sent = true;
      return S_OK;
    });
  }
  STDMETHODIMP MultiSendRecv(const LPCWSTR, IBidiRequestContainer*) override { return E_NOTIMPL; }

 private:
  void unbind() {
    if (printer_) ClosePrinter(printer_);
    printer_ = nullptr;
    name_.clear();
  }

  std::atomic<ULONG> refs_{1};
  HANDLE printer_ = nullptr;
  std::u16string name_;
};

HRESULT create_spooler(REFIID riid, void** ppv) {
  return com::hand_out(new (std::nothrow) Spooler, riid, ppv);
}

const bool g_registered = com::register_class(CLSID_BidiSpl, &create_spooler);

}  // namespace
}  // namespace winplat::bidi
