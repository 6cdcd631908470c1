#include "test_port.h"

#include <cstdlib>
#include <cstring>

#include "langmon/port_guard.h"

namespace lmtest {

TestPort::TestPort(std::u16string name) : name_(std::move(name)) {
  size_t size = LmRecordSize(name_.size());
  record_ = static_cast<LM_PORT_RECORD*>(std::calloc(1, size));
  record_->Signature = kLmRecordSignature;
  record_->RecordSize = DWORD(size);
  record_->PortName = LmRecordNameStorage(record_);
  std::memcpy(record_->PortName, name_.c_str(), (name_.size() + 1) * sizeof(WCHAR));
  record_->LowerMonitor = lower_.table();
  record_->LowerPort = lower_.port();
  record_->Guard = guard_ = CreatePortGuard();
}

TestPort::~TestPort() {
  DestroyPortGuard(guard_);  // its own (a test may have given the record another)
  std::free(record_);
}

void TestPort::GiveReadBuffer() {
  readBuffer_.assign(4096, 0);
  record_->ReadBuffer = readBuffer_.data();
  record_->ReadBytes = 0;
}

void TestPort::SetStatus(std::initializer_list<std::pair<int, BYTE>> bytes) {
  for (auto [at, value] : bytes) {
    ASSERT_LT(size_t(at), status::kBlockSize);
    record_->Status[at] = value;
  }
}

void TestPort::SetPrinterBlock(std::initializer_list<std::pair<int, BYTE>> bytes) { lower_.status = Block(bytes); }

std::vector<uint8_t> Block(std::initializer_list<std::pair<int, BYTE>> bytes) {
  std::vector<uint8_t> b(status::kBlockSize, 0);
  for (auto [at, value] : bytes)
    if (size_t(at) < b.size()) b[at] = value;
  return b;
}

}  // namespace lmtest
