// The VARIANT calls the firewall interfaces need: initialise and clear.
#include <oleauto.h>

#include "base/api_edge.h"

WINBASEAPI void WINAPI VariantInit(VARIANTARG* pvarg) {
  winplat::edge::run("VariantInit", [&] {
  if (pvarg) pvarg->vt = VT_EMPTY;
  });
}

WINBASEAPI HRESULT WINAPI VariantClear(VARIANTARG* pvarg) {
  return winplat::edge::hresult("VariantClear", [&]() -> HRESULT {
  if (!pvarg) return E_INVALIDARG;
  switch (pvarg->vt) {
    case VT_BSTR:
      SysFreeString(pvarg->bstrVal);
      break;
    case VT_UNKNOWN:
    case VT_DISPATCH:
      if (pvarg->punkVal) pvarg->punkVal->Release();
      break;
    default:
      break;  // values and references own nothing
  }
  pvarg->vt = VT_EMPTY;
  return S_OK;
  });
}
