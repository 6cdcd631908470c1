// COM basics: apartments per thread, CoCreateInstance over the registered classes, IUnknown's vtable
// and reference counts, GUID text, BSTR layout and VARIANT clean-up.
#include <netfw.h>

#include <cstring>
#include <thread>

#include "testkit/machine_test.h"

namespace {

class ComTest : public testkit::MachineTest {};

HRESULT create_manager(REFIID iid, void** out) {
  return CoCreateInstance(CLSID_NetFwMgr, nullptr, CLSCTX_INPROC_SERVER, iid, out);
}

TEST_F(ComTest, EachThreadKeepsItsApartment) {
  std::thread([] {
    struct Step {
      DWORD model;
      HRESULT result;
    } steps[] = {
        {COINIT_APARTMENTTHREADED, S_OK},
        {COINIT_APARTMENTTHREADED, S_FALSE},
        {COINIT_MULTITHREADED, RPC_E_CHANGED_MODE},
        {COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE, S_FALSE},
    };
    for (const auto& s : steps) EXPECT_EQ(CoInitializeEx(nullptr, s.model), s.result) << s.model;
    for (int i = 0; i < 3; ++i) CoUninitialize();  // once per success
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
    CoUninitialize();
    int reserved = 0;
    EXPECT_EQ(CoInitializeEx(&reserved, COINIT_MULTITHREADED), E_INVALIDARG);
    EXPECT_EQ(CoInitialize(nullptr), S_OK);
    CoUninitialize();
  }).join();
}

TEST_F(ComTest, CreatingNeedsCOMOnTheThreadOrAMultithreadedApartment) {
  void* p = reinterpret_cast<void*>(1);
  EXPECT_EQ(create_manager(IID_INetFwMgr, &p), CO_E_NOTINITIALIZED);
  EXPECT_EQ(p, nullptr);
  std::thread([] {
    ASSERT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
    // A thread that never initialised COM is implicitly in the multithreaded apartment now.
    std::thread([] {
      INetFwMgr* mgr = nullptr;
      EXPECT_EQ(create_manager(IID_INetFwMgr, reinterpret_cast<void**>(&mgr)), S_OK);
      if (mgr) mgr->Release();
    }).join();
    CoUninitialize();
  }).join();
  // An apartment-threaded thread does not lend itself to others.
  std::thread([] {
    ASSERT_EQ(CoInitialize(nullptr), S_OK);
    std::thread([] {
      void* q = nullptr;
      EXPECT_EQ(create_manager(IID_INetFwMgr, &q), CO_E_NOTINITIALIZED);
    }).join();
    CoUninitialize();
  }).join();
}

TEST_F(ComTest, CreateInstanceErrors) {
  ASSERT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
  // {A1B2C3D4-0000-4000-8000-000000000001}: nobody registered it.
  constexpr GUID unknown = {0xA1B2C3D4, 0, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, 1}};
  struct Case {
    const CLSID* clsid;
    DWORD context;
    const IID* iid;
    bool aggregate;
    HRESULT result;
  } cases[] = {
      {&unknown, CLSCTX_INPROC_SERVER, &IID_IUnknown, false, REGDB_E_CLASSNOTREG},
      {&CLSID_NetFwMgr, CLSCTX_LOCAL_SERVER, &IID_IUnknown, false, REGDB_E_CLASSNOTREG},
      {&CLSID_NetFwMgr, CLSCTX_ALL, &IID_INetFwOpenPort, false, E_NOINTERFACE},
      {&CLSID_NetFwMgr, CLSCTX_INPROC_SERVER, &IID_IUnknown, true, CLASS_E_NOAGGREGATION},
      {&CLSID_NetFwMgr, CLSCTX_ALL, &IID_INetFwMgr, false, S_OK},
      {&CLSID_NetFwOpenPort, CLSCTX_INPROC_SERVER, &IID_INetFwOpenPort, false, S_OK},
  };
  static_assert(REGDB_E_CLASSNOTREG == (HRESULT)0x80040154 && E_NOINTERFACE == (HRESULT)0x80004002 &&
                CO_E_NOTINITIALIZED == (HRESULT)0x800401F0 && CLSCTX_ALL == 0x17);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.result);
    IUnknown* outer = nullptr;
    if (c.aggregate) {
      ASSERT_EQ(create_manager(IID_IUnknown, reinterpret_cast<void**>(&outer)), S_OK);
    }
    IUnknown* p = reinterpret_cast<IUnknown*>(1);
    EXPECT_EQ(CoCreateInstance(*c.clsid, outer, c.context, *c.iid, reinterpret_cast<void**>(&p)), c.result);
    EXPECT_EQ(p == nullptr, FAILED(c.result));
    if (p) p->Release();
    if (outer) outer->Release();
  }
  EXPECT_EQ(CoCreateInstance(CLSID_NetFwMgr, nullptr, CLSCTX_ALL, IID_IUnknown, nullptr), E_POINTER);
  CoUninitialize();
}

// Calls through the object's vtable by slot number, as a caller compiled elsewhere would.
template <class R, class... A>
R call_slot(void* object, int slot, A... args) {
  void** vtable = *static_cast<void***>(object);
  return reinterpret_cast<R (*)(void*, A...)>(vtable[slot])(object, args...);
}

TEST_F(ComTest, IUnknownCountsReferencesInTheWindowsVtableOrder) {
  ASSERT_EQ(CoInitialize(nullptr), S_OK);
  IUnknown* unk = nullptr;
  ASSERT_EQ(create_manager(IID_IUnknown, reinterpret_cast<void**>(&unk)), S_OK);
  EXPECT_EQ(call_slot<ULONG>(unk, 1), 2u);  // AddRef
  EXPECT_EQ(call_slot<ULONG>(unk, 2), 1u);  // Release
  INetFwMgr* mgr = nullptr;
  EXPECT_EQ(call_slot<HRESULT>(unk, 0, &IID_INetFwMgr, reinterpret_cast<void**>(&mgr)), S_OK);  // QueryInterface
  IDispatch* disp = nullptr;
  ASSERT_EQ(mgr->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&disp)), S_OK);
  EXPECT_EQ(disp->AddRef(), 4u);
  EXPECT_EQ(disp->Release(), 3u);
  // Asked for IUnknown through any of its interfaces, the object gives the same pointer.
  IUnknown* again = nullptr;
  ASSERT_EQ(disp->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&again)), S_OK);
  EXPECT_EQ(again, unk);
  void* none = reinterpret_cast<void*>(1);
  EXPECT_EQ(unk->QueryInterface(IID_INetFwPolicy, &none), E_NOINTERFACE);
  EXPECT_EQ(none, nullptr);
  EXPECT_EQ(unk->QueryInterface(IID_IUnknown, nullptr), E_POINTER);
  UINT count = 7;
  EXPECT_EQ(disp->GetTypeInfoCount(&count), S_OK);
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(again->Release(), 3u);
  EXPECT_EQ(disp->Release(), 2u);
  EXPECT_EQ(mgr->Release(), 1u);
  EXPECT_EQ(unk->Release(), 0u);
  CoUninitialize();
}

TEST_F(ComTest, GuidsAsText) {
  static_assert(sizeof(GUID) == 16);
  const BYTE bytes[16] = {0x42, 0xE9, 0x4C, 0x30, 0x39, 0x6E, 0xD8, 0x40,
                          0x94, 0x3A, 0xB9, 0x13, 0xC4, 0x0C, 0x9C, 0xD4};
  EXPECT_EQ(std::memcmp(&CLSID_NetFwMgr, bytes, 16), 0);  // Data1..3 little-endian in memory
  WCHAR text[39];
  EXPECT_EQ(StringFromGUID2(CLSID_NetFwMgr, text, 39), 39);
  EXPECT_EQ(std::u16string(text), u"{304CE942-6E39-40D8-943A-B913C40C9CD4}");
  EXPECT_EQ(StringFromGUID2(CLSID_NetFwMgr, text, 38), 0);
  CLSID parsed{};
  EXPECT_EQ(CLSIDFromString(u"{f7898af5-cac4-4632-a2ec-da06e5111af2}", &parsed), S_OK);
  EXPECT_TRUE(IsEqualGUID(parsed, IID_INetFwMgr));
  struct Bad {
    const char16_t* text;
  } bad[] = {{u"304CE942-6E39-40D8-943A-B913C40C9CD4"},    {u"{304CE942-6E39-40D8-943A-B913C40C9CD}"},
             {u"{304CE942-6E39-40D8-943A-B913C40C9CD4}x"}, {u"{304CE942_6E39-40D8-943A-B913C40C9CD4}"},
             {u"{G04CE942-6E39-40D8-943A-B913C40C9CD4}"},  {u"Label.Printer.1"}};
  for (const auto& b : bad) {
    SCOPED_TRACE(testing::PrintToString(std::u16string(b.text)));
    EXPECT_EQ(CLSIDFromString(b.text, &parsed), CO_E_CLASSSTRING);
    EXPECT_EQ(IIDFromString(b.text, &parsed), E_INVALIDARG);
  }
  EXPECT_EQ(CLSIDFromString(nullptr, &parsed), S_OK);
  EXPECT_TRUE(IsEqualGUID(parsed, GUID_NULL));
  LPOLESTR allocated = nullptr;
  ASSERT_EQ(StringFromCLSID(CLSID_NetFwOpenPort, &allocated), S_OK);
  EXPECT_EQ(std::u16string(allocated), u"{0CA545C6-37AD-4A6C-BF92-9F7610067EF5}");
  CoTaskMemFree(allocated);
}

TEST_F(ComTest, BstrKeepsItsByteLengthBeforeTheCharacters) {
  BSTR s = SysAllocString(u"label");
  ASSERT_NE(s, nullptr);
  DWORD prefix = 0;
  std::memcpy(&prefix, reinterpret_cast<BYTE*>(s) - 4, 4);
  EXPECT_EQ(prefix, 10u);
  EXPECT_EQ(s[5], 0);
  EXPECT_EQ(SysStringLen(s), 5u);
  EXPECT_EQ(SysStringByteLen(s), 10u);
  SysFreeString(s);
  BSTR embedded = SysAllocStringLen(u"ab\0cd", 5);
  EXPECT_EQ(SysStringLen(embedded), 5u);
  EXPECT_EQ(embedded[3], u'c');
  EXPECT_EQ(embedded[5], 0);
  SysFreeString(embedded);
  BSTR blank = SysAllocStringLen(nullptr, 3);
  EXPECT_EQ(SysStringLen(blank), 3u);
  EXPECT_EQ(blank[3], 0);
  EXPECT_TRUE(SysReAllocString(&blank, u"longer text"));
  EXPECT_EQ(SysStringLen(blank), 11u);
  SysFreeString(blank);
  EXPECT_EQ(SysAllocString(nullptr), nullptr);
  EXPECT_EQ(SysStringLen(nullptr), 0u);
  SysFreeString(nullptr);
}

TEST_F(ComTest, VariantClearReleasesWhatItHolds) {
  static_assert(sizeof(VARIANT) == 24 && VARIANT_TRUE == -1);
  ASSERT_EQ(CoInitialize(nullptr), S_OK);
  IUnknown* unk = nullptr;
  ASSERT_EQ(create_manager(IID_IUnknown, reinterpret_cast<void**>(&unk)), S_OK);
  unk->AddRef();
  VARIANT v;
  VariantInit(&v);
  EXPECT_EQ(v.vt, VT_EMPTY);
  v.vt = VT_UNKNOWN;
  v.punkVal = unk;
  EXPECT_EQ(VariantClear(&v), S_OK);
  EXPECT_EQ(v.vt, VT_EMPTY);
  EXPECT_EQ(unk->Release(), 0u);  // the variant's reference went with VariantClear
  v.vt = VT_BSTR;
  v.bstrVal = SysAllocString(u"freed by VariantClear");
  EXPECT_EQ(VariantClear(&v), S_OK);
  EXPECT_EQ(VariantClear(nullptr), E_INVALIDARG);
  CoUninitialize();
}

}  // namespace
