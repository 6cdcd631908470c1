// IBidiRequest (CLSID_BidiRequest): a schema, and after it was sent the result and the output data.
#include <atomic>
#include <cstring>
#include <new>

#include "base/api_edge.h"
#include "bidi/bidi_objects.h"
#include "com/class_table.h"
#include "com/dispatch_object.h"

namespace winplat::bidi {
namespace {

template <class T>
T* task_copy(const T* data, size_t count) {
  auto* p = static_cast<T*>(CoTaskMemAlloc(count ? count * sizeof(T) : 1));
  if (!p) throw std::bad_alloc();
  if (count) std::memcpy(p, data, count * sizeof(T));
  return p;
}

class Request final : public IBidiRequest, public IRequestState {
 public:
  STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IBidiRequest)
      *ppv = static_cast<IBidiRequest*>(this);
    else if (riid == IID_RequestState)
      *ppv = static_cast<IRequestState*>(this);
    else {
      *ppv = nullptr;
      return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return ++refs_; }
  STDMETHODIMP_(ULONG) Release() override {
    ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
  }

  STDMETHODIMP SetSchema(const LPCWSTR schema) override {
    return edge::hresult("IBidiRequest::SetSchema", [&]() -> HRESULT {
      if (!schema) return E_POINTER;
      state_ = RequestState{};
      state_.schema = schema;
      return S_OK;
    });
  }
  // Nothing sent here carries input data (no "Set"), so it is only checked.
  STDMETHODIMP SetInputData(const DWORD type, const BYTE* data, const UINT size) override {
    if (type > BIDI_BLOB || (size && !data)) return E_INVALIDARG;
    return S_OK;
  }
  STDMETHODIMP GetResult(HRESULT* hr) override {
    return edge::hresult("IBidiRequest::GetResult", [&]() -> HRESULT {
      if (!hr) return E_POINTER;
      *hr = state_.sent ? state_.result : E_PENDING;
      return S_OK;
    });
  }
  STDMETHODIMP GetOutputData(const DWORD index, LPWSTR* schema, DWORD* type, BYTE** data, ULONG* size) override {
    return edge::hresult("IBidiRequest::GetOutputData", [&]() -> HRESULT {
      if (!schema || !type || !data || !size) return E_POINTER;
      *schema = nullptr;
      *data = nullptr;
      if (index >= state_.outputs.size()) return E_INVALIDARG;
      const BidiValue& v = state_.outputs[index];
      LPWSTR s = task_copy(v.schema.c_str(), v.schema.size() + 1);
      BYTE* d = nullptr;
      try {
        d = task_copy(v.data.data(), v.data.size());
      } catch (...) {
        CoTaskMemFree(s);
        throw;
      }
      *schema = s;
      *data = d;
      *type = v.type;
      *size = static_cast<ULONG>(v.data.size());
      return S_OK;
    });
  }
  STDMETHODIMP GetEnumCount(DWORD* total) override {
    return edge::hresult("IBidiRequest::GetEnumCount", [&]() -> HRESULT {
      if (!total) return E_POINTER;
      *total = static_cast<DWORD>(state_.outputs.size());
      return S_OK;
    });
  }

  RequestState& state() override { return state_; }

 private:
  std::atomic<ULONG> refs_{1};
  RequestState state_;
};

HRESULT create_request(REFIID riid, void** ppv) {
  return com::hand_out(new (std::nothrow) Request, riid, ppv);
}

const bool g_registered = com::register_class(CLSID_BidiRequest, &create_request);

}  // namespace
}  // namespace winplat::bidi
