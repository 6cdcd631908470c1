// One setting read from or written to the printer, each inside a device session of its own.
#include "driver/ui/device_transfer.h"

#if defined(ORBELL_MODEL_A)
#include <cstring>

namespace {

constexpr DWORD kReplyAreaBytes = 256;
// These lengths match the packets BuildSettingsPacket writes: query bytes 0 to 7 and prepare bytes
// 0 to 5.
constexpr DWORD kQueryBytes = 8;
constexpr DWORD kPrepareBytes = 6;

// A start failure that is the session's own as the failure the caller reports.
DWORD Reported(DWORD result) { return result == TRANSFER_START_FAILED ? TRANSFER_FAILED : result; }

// One frame to the printer; the session is ended when the call fails.
DWORD Exchange(const BYTE* data, DWORD length, bool reply, BYTE (&area)[kReplyAreaBytes], DWORD* returned,
               SOFT_ERROR_INFO* error, LPCWSTR printerName, HANDLE* printer, INT32* count) {
  *returned = kReplyAreaBytes;
  // `returned` goes in as the room in the area, so it is set again before every call.
  if (CallSoftSetData2(printerName, data, length, reply, area, returned, error)) return 0;
  // Gives back only this call's level of the session; an outer session stays open. The result of
  // ending is dropped so that the caller learns why the exchange failed.
  EndDeviceSession(printer, count, printerName);
  return SoftFailure(error->errorCode);
}

}  // namespace

// The frames must already have been filled by BuildSettingsPacket. `size` holds the room in
// `value` on entry and the number of data bytes after success.
DWORD ReadDeviceSettings(DEVICE_SETTING_FRAMES* frames, LPCWSTR printerName, HANDLE* printer, INT32* count,
                         BYTE* value, WORD* size) {
  if (!frames || !size) return TRANSFER_BAD_ARGUMENT;
  SOFT_ERROR_INFO error{};
  // A failed start has already undone its own count, so no end may follow it.
  if (DWORD started = StartDeviceSession(printer, count, printerName)) return Reported(started);
  BYTE reply[kReplyAreaBytes] = {};
  DWORD returned = 0;
  if (DWORD failed = Exchange(frames->query, kQueryBytes, true, reply, &returned, &error, printerName, printer, count))
    return failed;
  // The session ends before the reply is judged, so a malformed reply cannot leave it open.
  if (DWORD ended = EndDeviceSession(printer, count, printerName)) return Reported(ended);
  return TakeSettingReply(*frames, reply, returned, value, size);
}

// The low byte comes first: 0x34, 0x12 gives 0x1234. A reply with one data byte leaves the high
// byte zero. `value` is written only on success.
DWORD ReadDeviceSettingWord(DEVICE_SETTING_FRAMES* frames, LPCWSTR printerName, HANDLE* printer, INT32* count,
                            WORD* value) {
  if (!frames || !value) return TRANSFER_BAD_ARGUMENT;
  BYTE bytes[2] = {};
  WORD size = sizeof bytes;
  DWORD result = ReadDeviceSettings(frames, printerName, printer, count, bytes, &size);
  if (result == 0) *value = static_cast<WORD>(bytes[0] | bytes[1] << 8);
  return result;
}

DWORD ReadDeviceSettingByte(DEVICE_SETTING_FRAMES* frames, LPCWSTR printerName, HANDLE* printer, INT32* count,
                            BYTE* value) {
  if (!frames || !value) return TRANSFER_BAD_ARGUMENT;
  BYTE byte = 0;
  // A reply carrying more than one data byte is refused with TRANSFER_BUFFER_TOO_SMALL.
  WORD size = 1;
  DWORD result = ReadDeviceSettings(frames, printerName, printer, count, &byte, &size);
  if (result == 0) *value = byte;
  return result;
}

// The frame is completed before the session starts, so bad data never reaches the printer. Then
// the prepare command goes out without asking for a reply, the setting frame follows, and its
// acknowledgement is checked once the session has ended.
DWORD SendDeviceSettings(DEVICE_SETTING_FRAMES* frames, LPCWSTR printerName, HANDLE* printer, INT32* count,
                         const BYTE* data, WORD length) {
  if (!frames) return TRANSFER_BAD_ARGUMENT;
  // A frame longer than its buffer would run over the context fields behind it.
  if (!CompleteSettingFrame(frames, data, length)) return TRANSFER_BAD_ARGUMENT;
  SOFT_ERROR_INFO error{};
  if (DWORD started = StartDeviceSession(printer, count, printerName)) return Reported(started);
  BYTE reply[kReplyAreaBytes] = {};
  DWORD returned = 0;
  if (DWORD failed =
          Exchange(frames->prepare, kPrepareBytes, false, reply, &returned, &error, printerName, printer, count))
    return failed;
  // Clears anything the prepare step left, so the acknowledgement is judged on this exchange
  // alone.
  std::memset(reply, 0, sizeof reply);
  if (DWORD failed = Exchange(frames->settingFrame, SettingFrameLength(length), true, reply, &returned, &error,
                              printerName, printer, count))
    return failed;
  // A failure to end the session is reported in place of the acknowledgement's verdict, although
  // the setting frame has already been sent.
  if (DWORD ended = EndDeviceSession(printer, count, printerName)) return Reported(ended);
  return CheckAcknowledgement(*frames, reply, returned);
}

DWORD SendDeviceSettingWord(DEVICE_SETTING_FRAMES* frames, LPCWSTR printerName, HANDLE* printer, INT32* count,
                            WORD value) {
  if (!frames) return TRANSFER_BAD_ARGUMENT;
  // Low byte first, as ReadDeviceSettingWord expects: 0x1234 is sent as 0x34, 0x12.
  const BYTE bytes[2] = {static_cast<BYTE>(value & 0xFF), static_cast<BYTE>(value >> 8)};
  return SendDeviceSettings(frames, printerName, printer, count, bytes, sizeof bytes);
}

DWORD SendDeviceSettingByte(DEVICE_SETTING_FRAMES* frames, LPCWSTR printerName, HANDLE* printer, INT32* count,
                            BYTE value) {
  if (!frames) return TRANSFER_BAD_ARGUMENT;
  // With one data byte the frame's length field becomes 1 + 6 = 7.
  return SendDeviceSettings(frames, printerName, printer, count, &value, 1);
}

#endif
