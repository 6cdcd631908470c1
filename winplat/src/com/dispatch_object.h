// The IUnknown and IDispatch parts of an automation object that implements interface I: reference
// counting, QueryInterface for IUnknown, IDispatch and the identifiers the object answers as I, and no
// type information (the IDispatch methods that need it give E_NOTIMPL). DispatchObject answers one
// identifier, Iid.
#pragma once
#include <oleauto.h>

#include <atomic>

namespace winplat::com {

template <class I>
class DispatchBase : public I {
 public:
  STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IDispatch || answers(riid)) {
      *ppv = static_cast<I*>(this);
      AddRef();
      return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return ++refs_; }
  STDMETHODIMP_(ULONG) Release() override {
    ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
  }
  STDMETHODIMP GetTypeInfoCount(UINT* pctinfo) override {
    if (!pctinfo) return E_POINTER;
    *pctinfo = 0;
    return S_OK;
  }
  STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo** ppTInfo) override {
    if (ppTInfo) *ppTInfo = nullptr;
    return E_NOTIMPL;
  }
  STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
    return E_NOTIMPL;
  }

 protected:
  DispatchBase() = default;
  virtual ~DispatchBase() = default;
  // The interfaces besides IUnknown and IDispatch that the object hands out as I.
  virtual bool answers(REFIID riid) const = 0;

 private:
  std::atomic<ULONG> refs_{1};
};

template <class I, const IID& Iid>
class DispatchObject : public DispatchBase<I> {
 protected:
  bool answers(REFIID riid) const override { return riid == Iid; }
};

// Hands interface riid of a new object (holding its creation reference) to the caller; a NULL object is
// an allocation that failed.
template <class T>
HRESULT hand_out(T* object, REFIID riid, void** ppv) {
  if (!object) return E_OUTOFMEMORY;
  HRESULT hr = object->QueryInterface(riid, ppv);
  object->Release();
  return hr;
}

// The same for an out-parameter of the object's own interface type.
template <class I, class T>
HRESULT hand_out(T* object, I** out) {
  if (!out) {
    object->Release();
    return E_POINTER;
  }
  *out = object;
  return S_OK;
}

}  // namespace winplat::com
