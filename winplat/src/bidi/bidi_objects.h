// The spooler's bidi classes and what the binding object reads and fills of a request it sends.
#pragma once
#include <bidispl.h>
#include <winplat/bidi_control.h>

#include <string>
#include <vector>

namespace winplat::bidi {

struct RequestState {
  std::u16string schema;
  bool sent = false;
  HRESULT result = S_OK;
  std::vector<BidiValue> outputs;
};

// Only requests made by CLSID_BidiRequest can be sent: the binding object reaches their state through
// this private interface.
DEFINE_GUID(IID_RequestState, 0x6B1F0C3A, 0x52D4, 0x4E8B, 0x9A, 0x61, 0x3C, 0x0D, 0x7E, 0x28, 0xB4, 0x15);
struct IRequestState : public IUnknown {
  virtual RequestState& state() = 0;
};

}  // namespace winplat::bidi
