// The spooler's bidi interfaces: a printer bound with the rights OpenPrinter gives, "EnumSchema" and
// "Get" answered from the values set for it, the request's results and their task-allocated data.
#include <bidispl.h>
#include <winplat/bidi_control.h>
#include <winplat/control.h>

#include <cstring>
#include <string>

#include "testkit/machine_test.h"
#include "testkit/security.h"
#include "testkit/spool.h"

namespace {

template <class I>
struct Ref {
  I* p = nullptr;
  ~Ref() {
    if (p) p->Release();
  }
  I* operator->() const { return p; }
  void** put() { return reinterpret_cast<void**>(&p); }
};

struct Output {
  HRESULT hr = E_FAIL;
  std::u16string schema;
  DWORD type = 99;
  std::vector<BYTE> data;
};

class BidiSpoolerTest : public testkit::MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    ASSERT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
    printer_ = testkit::create_test_printer(u"Label Printer");
    ASSERT_EQ(CoCreateInstance(CLSID_BidiSpl, nullptr, CLSCTX_INPROC_SERVER, IID_IBidiSpl, spl_.put()), S_OK);
    ASSERT_EQ(CoCreateInstance(CLSID_BidiRequest, nullptr, CLSCTX_INPROC_SERVER, IID_IBidiRequest, request_.put()),
              S_OK);
    winplat::SetBidiValues(u"LABEL PRINTER", {winplat::BidiInt(u"\\Printer.Status:Code", BIDI_INT, -7),
                                               winplat::BidiString(u"\\Printer.Status:Text", BIDI_TEXT, u"待機中"),
                                               winplat::BidiInt(u"\\Config.Cutter:Present", BIDI_BOOL, 1)});
  }
  void TearDown() override {
    winplat::ClearFaults();
    winplat::ClearBidiValues();
    if (request_.p) request_.p->Release();
    if (spl_.p) spl_.p->Release();
    request_.p = nullptr;
    spl_.p = nullptr;
    CoUninitialize();
    MachineTest::TearDown();
  }
  HRESULT send(const char16_t* action, const char16_t* schema) {
    EXPECT_EQ(request_->SetSchema(schema), S_OK);
    return spl_->SendRecv(action, request_.p);
  }
  Output output(DWORD index) {
    Output o;
    LPWSTR schema = nullptr;
    BYTE* data = nullptr;
    ULONG size = 0;
    o.hr = request_->GetOutputData(index, &schema, &o.type, &data, &size);
    if (schema) o.schema = schema;
    if (data) o.data.assign(data, data + size);
    CoTaskMemFree(schema);
    CoTaskMemFree(data);
    return o;
  }
  DWORD count() {
    DWORD n = 12345;
    EXPECT_EQ(request_->GetEnumCount(&n), S_OK);
    return n;
  }
  HRESULT result() {
    HRESULT hr = E_FAIL;
    EXPECT_EQ(request_->GetResult(&hr), S_OK);
    return hr;
  }

  std::u16string printer_;
  Ref<IBidiSpl> spl_;
  Ref<IBidiRequest> request_;
};

std::vector<BYTE> bytes_of(std::u16string_view s) {
  std::vector<BYTE> b(s.size() * 2);
  std::memcpy(b.data(), s.data(), b.size());
  return b;
}

TEST_F(BidiSpoolerTest, EnumSchemaListsTheSchemasBelowTheRequestsOne) {
  ASSERT_EQ(spl_->BindDevice(printer_.c_str(), BIDI_ACCESS_ADMINISTRATOR), S_OK);
  struct Case {
    const char16_t* below;
    std::vector<std::u16string> schemas;
  } cases[] = {{u"", {u"\\Printer.Status:Code", u"\\Printer.Status:Text", u"\\Config.Cutter:Present"}},
               {u"\\printer.", {u"\\Printer.Status:Code", u"\\Printer.Status:Text"}},
               {u"\\Nothing", {}}};
  for (const auto& c : cases) {
    ASSERT_EQ(send(BIDI_ACTION_ENUM_SCHEMA, c.below), S_OK);
    EXPECT_EQ(result(), S_OK);
    ASSERT_EQ(count(), c.schemas.size());
    for (DWORD i = 0; i < c.schemas.size(); ++i) {
      Output o = output(i);
      ASSERT_EQ(o.hr, S_OK);
      EXPECT_EQ(o.schema, c.below);
      EXPECT_EQ(o.type, static_cast<DWORD>(BIDI_STRING));
      EXPECT_EQ(o.data, bytes_of(c.schemas[i]));  // the characters without a NUL
    }
    EXPECT_EQ(output(static_cast<DWORD>(c.schemas.size())).hr, E_INVALIDARG);
  }
}

TEST_F(BidiSpoolerTest, GetAnswersTheValueOfTheSchemaAskedFor) {
  ASSERT_EQ(spl_->BindDevice(printer_.c_str(), BIDI_ACCESS_USER), S_OK);
  const INT32 minus_seven = -7;
  std::vector<BYTE> code(4);
  std::memcpy(code.data(), &minus_seven, 4);
  struct Case {
    const char16_t* schema;
    const char16_t* stored;
    DWORD type;
    std::vector<BYTE> data;
  } cases[] = {{u"\\PRINTER.STATUS:CODE", u"\\Printer.Status:Code", BIDI_INT, code},
               {u"\\Printer.Status:Text", u"\\Printer.Status:Text", BIDI_TEXT, bytes_of(u"待機中")},
               {u"\\Config.Cutter:Present", u"\\Config.Cutter:Present", BIDI_BOOL, {1, 0, 0, 0}}};
  for (const auto& c : cases) {
    ASSERT_EQ(send(BIDI_ACTION_GET, c.schema), S_OK);
    EXPECT_EQ(result(), S_OK);
    EXPECT_EQ(count(), 1u);
    Output o = output(0);
    ASSERT_EQ(o.hr, S_OK);
    EXPECT_EQ(o.schema, c.stored);
    EXPECT_EQ(o.type, c.type);
    EXPECT_EQ(o.data, c.data);
  }
  ASSERT_EQ(send(BIDI_ACTION_GET, u"\\Printer.Status"), S_OK);
  EXPECT_EQ(result(), HRESULT_FROM_WIN32(ERROR_NOT_FOUND));
  EXPECT_EQ(count(), 0u);
  EXPECT_EQ(output(0).hr, E_INVALIDARG);
}

TEST_F(BidiSpoolerTest, BindingFollowsThePrintersRightsAndSendingNeedsIt) {
  EXPECT_EQ(send(BIDI_ACTION_GET, u"\\Printer.Status:Code"), E_HANDLE);
  HRESULT pending = S_OK;
  EXPECT_EQ(request_->GetResult(&pending), S_OK);
  EXPECT_EQ(pending, E_PENDING);
  EXPECT_EQ(spl_->BindDevice(u"No Such Printer", BIDI_ACCESS_USER), HRESULT_FROM_WIN32(ERROR_INVALID_PRINTER_NAME));
  EXPECT_EQ(spl_->BindDevice(printer_.c_str(), 3), E_INVALIDARG);
  {
    testkit::ScopedEnv guest("ORBELL_USER", "Guest");
    EXPECT_EQ(spl_->BindDevice(printer_.c_str(), BIDI_ACCESS_ADMINISTRATOR), HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED));
    EXPECT_EQ(spl_->BindDevice(printer_.c_str(), BIDI_ACCESS_USER), S_OK);
  }
  EXPECT_EQ(send(u"Set", u"\\Printer.Status:Code"), E_NOTIMPL);
  EXPECT_EQ(spl_->UnbindDevice(), S_OK);
  EXPECT_EQ(spl_->UnbindDevice(), E_HANDLE);
  EXPECT_EQ(send(BIDI_ACTION_GET, u"\\Printer.Status:Code"), E_HANDLE);
}

TEST_F(BidiSpoolerTest, MethodsFailThroughTheirSwitches) {
  ASSERT_EQ(spl_->BindDevice(printer_.c_str(), BIDI_ACCESS_ADMINISTRATOR), S_OK);
  winplat::FailNext("IBidiSpl::SendRecv", ERROR_NOT_READY);
  EXPECT_EQ(send(BIDI_ACTION_ENUM_SCHEMA, u""), HRESULT_FROM_WIN32(ERROR_NOT_READY));
  ASSERT_EQ(send(BIDI_ACTION_ENUM_SCHEMA, u""), S_OK);
  winplat::FailNext("IBidiRequest::GetOutputData", ERROR_NOT_ENOUGH_MEMORY, 1);
  EXPECT_EQ(output(0).hr, S_OK);
  Output failed = output(1);
  EXPECT_EQ(failed.hr, E_OUTOFMEMORY);
  EXPECT_TRUE(failed.schema.empty());
  EXPECT_EQ(output(1).hr, S_OK);
}

}  // namespace
