// The spooler's bidirectional communication interfaces: a request (schema, input data, results) and the
// object that binds a printer and sends requests to it, every method declared in the documented vtable
// order.
#pragma once
#include "objbase.h"

typedef enum {
  BIDI_NULL = 0,
  BIDI_INT = 1,
  BIDI_FLOAT = 2,
  BIDI_BOOL = 3,
  BIDI_STRING = 4,
  BIDI_TEXT = 5,
  BIDI_ENUM = 6,
  BIDI_BLOB = 7,
} BIDI_TYPE;

#define BIDI_ACCESS_ADMINISTRATOR 0x1
#define BIDI_ACCESS_USER 0x2

#define BIDI_ACTION_ENUM_SCHEMA u"EnumSchema"
#define BIDI_ACTION_GET u"Get"
#define BIDI_ACTION_SET u"Set"
#define BIDI_ACTION_GET_ALL u"GetAll"

DEFINE_GUID(CLSID_BidiRequest, 0xB9162A23, 0x45F9, 0x47CC, 0x80, 0xF5, 0xFE, 0x0F, 0xE9, 0xB9, 0xE1, 0xA2);
DEFINE_GUID(CLSID_BidiSpl, 0x2A614240, 0xA4C5, 0x4C33, 0xBD, 0x87, 0x1B, 0xC7, 0x09, 0x33, 0x16, 0x39);
DEFINE_GUID(IID_IBidiRequest, 0x8F348BD7, 0x4B47, 0x4755, 0x8A, 0x9D, 0x0F, 0x42, 0x2D, 0xF3, 0xDC, 0x89);
DEFINE_GUID(IID_IBidiSpl, 0xD580DC0E, 0xDE39, 0x4649, 0xBA, 0xA8, 0xBF, 0x0B, 0x85, 0xA0, 0x3A, 0x97);

// Sent by MultiSendRecv, which nothing here implements.
struct IBidiRequestContainer;

struct IBidiRequest : public IUnknown {
  STDMETHOD(SetSchema)(const LPCWSTR pszSchema) PURE;
  STDMETHOD(SetInputData)(const DWORD dwType, const BYTE* pData, const UINT uSize) PURE;
  STDMETHOD(GetResult)(HRESULT* phr) PURE;
  // The schema and the data are the caller's, freed with CoTaskMemFree.
  STDMETHOD(GetOutputData)
  (const DWORD dwIndex, LPWSTR* ppszSchema, DWORD* pdwType, BYTE** ppData, ULONG* uSize) PURE;
  STDMETHOD(GetEnumCount)(DWORD* pdwTotal) PURE;
};

struct IBidiSpl : public IUnknown {
  STDMETHOD(BindDevice)(const LPCWSTR pszDeviceName, const DWORD dwAccess) PURE;
  STDMETHOD(UnbindDevice)() PURE;
  STDMETHOD(SendRecv)(const LPCWSTR pszAction, IBidiRequest* pRequest) PURE;
  STDMETHOD(MultiSendRecv)(const LPCWSTR pszAction, IBidiRequestContainer* pRequestContainer) PURE;
};
