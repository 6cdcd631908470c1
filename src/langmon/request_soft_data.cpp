// The soft mode's data: the upload file a caller fills in parts, the run that sends it to the printer
// and collects the answer into a result file, and the result read back in chunks.
#include <algorithm>
#include <cstring>
#include <vector>

#include "langmon/job_files.h"
#include "langmon/port_io.h"
#include "langmon/request_soft_mode.h"

namespace {

constexpr DWORD kUploadHead = sizeof(SOFT_ERROR_INFO);
constexpr DWORD kMode1AnswerHead = 11, kMode1LengthAdd = 5;
constexpr DWORD kMode2AnswerHead = 5;
constexpr DWORD kUploadPartMax = sizeof(LM_UPLOAD_REQUEST::data);
constexpr DWORD kUploadPartOffset = offsetof(LM_UPLOAD_REQUEST, data);
static_assert(kUploadPartMax == 2060 && kUploadPartOffset == 12);

void CloseAndDelete(HANDLE* file, WCHAR* path) {
  if (*file && *file != INVALID_HANDLE_VALUE) CloseHandle(*file);
  *file = nullptr;
  if (path[0]) DeleteFileW(path);
  path[0] = 0;
}

bool FileSize(HANDLE file, DWORD* size) {
  LARGE_INTEGER li{};
  if (!GetFileSizeEx(file, &li) || li.QuadPart > 0x7FFFFFFF) return false;
  *size = DWORD(li.QuadPart);
  return true;
}

bool ReadWhole(HANDLE file, std::vector<BYTE>* data) {
  DWORD size = 0;
  if (!file || !FileSize(file, &size) || SetFilePointer(file, 0, nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER)
    return false;
  data->resize(size);
  DWORD got = 0;
  return size == 0 || (ReadFile(file, data->data(), size, &got, nullptr) && got == size);
}

// The soft buffer holds at least `bytes`, keeping what it held; false when it cannot grow.
bool GrowSoftBuffer(LM_PORT_RECORD* port, DWORD bytes) {
  if (port->SoftBuffer && port->SoftBufferCapacity >= bytes) return true;
  auto* grown = static_cast<BYTE*>(GlobalAlloc(GPTR, bytes));
  if (!grown) return false;
  if (port->SoftBuffer) {
    std::memcpy(grown, port->SoftBuffer, std::min(port->SoftBufferCapacity, bytes));  // what was read so far
    GlobalFree(port->SoftBuffer);
  }
  port->SoftBuffer = grown;
  port->SoftBufferCapacity = bytes;
  return true;
}

// A caller is told of a result of at most kLmResultSizeMax bytes, head included: a longer answer is
// still read whole, so that the next run starts on an answer of its own, but is not kept.
bool FitsResult(DWORD answerBytes) { return answerBytes <= kLmResultSizeMax - kUploadHead; }

bool Append(LM_PORT_RECORD* port, const BYTE* data, DWORD length) {
  SetFilePointer(port->ResultFile, 0, nullptr, FILE_END);
  return WriteAll(port->ResultFile, data, length);
}

// Mode 1: an 11-byte head, and with the read flag the body its big-endian length at 5..6 announces.
DWORD CollectMode1(LM_PORT_RECORD* port, bool readAnswer) {
  BYTE head[kMode1AnswerHead];
  if (!PortRead(port, head, sizeof head)) return kSoftAnswerHeadNotRead;
  if (!Append(port, head, sizeof head)) return kSoftAnswerNotWritten;
  if (!readAnswer) return 0;
  DWORD length = DWORD(head[5]) << 8 | head[6];
  if (length == 0) return kSoftEmptyAnswer;
  length += kMode1LengthAdd;
  if (!GrowSoftBuffer(port, length) || !PortRead(port, port->SoftBuffer, length)) return kSoftBodyNotRead;
  if (!FitsResult(kMode1AnswerHead + length)) return kSoftBodyNotRead;
  return Append(port, port->SoftBuffer, length) ? 0 : kSoftBodyNotWritten;
}

// Mode 2: a 5-byte head and the body its little-endian length at 3..4 announces.
DWORD CollectMode2(LM_PORT_RECORD* port, bool readAnswer) {
  if (!readAnswer) return 0;
  if (!GrowSoftBuffer(port, kMode2AnswerHead) || !PortRead(port, port->SoftBuffer, kMode2AnswerHead))
    return kSoftMode2AnswerNotRead;
  DWORD length = DWORD(port->SoftBuffer[4]) << 8 | port->SoftBuffer[3];
  if (!GrowSoftBuffer(port, kMode2AnswerHead + length) ||
      (length && !PortRead(port, port->SoftBuffer + kMode2AnswerHead, length)))
    return kSoftMode2AnswerNotRead;
  if (!FitsResult(kMode2AnswerHead + length)) return kSoftMode2AnswerNotRead;
  return Append(port, port->SoftBuffer, kMode2AnswerHead + length) ? 0 : kSoftAnswerNotWritten;
}

void WriteHead(LM_PORT_RECORD* port, DWORD code, DWORD systemError) {
  SOFT_ERROR_INFO head{};
  head.errorCode = code;
  head.systemError = systemError;
  SetFilePointer(port->ResultFile, 0, nullptr, FILE_BEGIN);
  WriteAll(port->ResultFile, &head, sizeof head);
}

// Sends the upload's body and collects the answer; the result file's code, 0 for none.
DWORD SendAndCollect(LM_PORT_RECORD* port, const std::vector<BYTE>& upload, bool readAnswer) {
  SOFT_ERROR_INFO head{};
  if (!WriteAll(port->ResultFile, &head, sizeof head)) return kSoftHeadNotWritten;
  if (!PortWrite(port, upload.data() + kUploadHead, DWORD(upload.size() - kUploadHead))) {
    port->SoftError.errorCode = kSoftNotSent;
    return kSoftNotSent;
  }
  return port->SoftMode == 2 ? CollectMode2(port, readAnswer) : CollectMode1(port, readAnswer);
}

}  // namespace

bool UploadPartFits(const LM_UPLOAD_REQUEST& request, DWORD length) {
  return request.length <= kUploadPartMax && length >= kUploadPartOffset &&
         request.length <= length - kUploadPartOffset;
}

void SoftPutData(LM_PORT_RECORD* port, const LM_UPLOAD_REQUEST& request, DWORD length, LM_REPLY* reply) {
  reply->status = 0;
  if (!UploadPartFits(request, length)) return;  // a part longer than its field or than the request carries
  if (request.sequence == 1) {
    CloseAndDelete(&port->UploadFile, port->UploadPath);
    port->UploadFile = CreateTempFile(port, port->UploadPath);
  }
  bool written = port->UploadFile && SetFilePointer(port->UploadFile, 0, nullptr, FILE_END) != INVALID_SET_FILE_POINTER &&
                 WriteAll(port->UploadFile, request.data, request.length);
  if (!written) port->SoftError.errorCode = kSoftPartNotWritten;
  reply->status = written ? LM_STATUS_DONE : 0;
}

void SoftRun(LM_PORT_RECORD* port, DWORD readAnswer, LM_REPLY* reply) {
  reply->status = 0;
  std::vector<BYTE> upload;
  if (!ReadWhole(port->UploadFile, &upload) || upload.size() < kUploadHead) return;
  CloseAndDelete(&port->ResultFile, port->ResultPath);
  port->ResultFile = CreateTempFile(port, port->ResultPath);
  port->ResultReadPosition = 0;
  port->ResultSize = 0;
  if (!port->ResultFile) {
    port->SoftError.errorCode = kSoftResultNotRead;
    return;
  }
  DWORD code = SendAndCollect(port, upload, readAnswer != 0);
  if (code) WriteHead(port, code, GetLastError());
  DWORD size = 0;
  if (!FileSize(port->ResultFile, &size)) {
    port->SoftError.errorCode = kSoftResultNotRead;
    return;
  }
  port->ResultSize = size;
  reply->status = LM_STATUS_DONE;
  std::memcpy(reply->data, &size, sizeof size);
}

void SoftGetResult(LM_PORT_RECORD* port, LM_REPLY* reply) {
  auto* chunk = reinterpret_cast<LM_RESULT_CHUNK_REPLY*>(reply);
  static_assert(sizeof(LM_RESULT_CHUNK_REPLY) <= sizeof(LM_REPLY));
  reply->status = 0;
  DWORD position = port->ResultReadPosition;
  DWORD size = 0;
  if (!port->ResultFile || !FileSize(port->ResultFile, &size) ||
      SetFilePointer(port->ResultFile, LONG(std::min(position, size)), nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER) {
    port->SoftError.errorCode = kSoftResultNotRead;
    return;
  }
  DWORD want = std::min<DWORD>(LM_CHUNK_MAX, position < size ? size - position : 0), got = 0;
  if (want && (!ReadFile(port->ResultFile, chunk->data, want, &got, nullptr) || got != want)) {
    port->SoftError.errorCode = kSoftResultNotRead;
    return;
  }
  port->ResultReadPosition = position + got;
  chunk->count = got;
  chunk->remaining = size - std::min(size, port->ResultReadPosition);
  reply->status = LM_STATUS_DONE;
}
