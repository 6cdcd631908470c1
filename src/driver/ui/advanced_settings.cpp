// The half-cut depth and the auto power-off of the printer, as the page shows them and as the printer
// holds them: depth 1 to 7 is the wire value 0 to 6; power-off on is the wire value 4.
#include "driver/ui/device_transfer.h"

#if defined(ORBELL_MODEL_A)

namespace {

// Each setting travels as one byte in a transfer of its own: reads turn the byte into the page's
// value, sends do the reverse. Both directions build their frames in the context's single
// settingFrames and pass on its session fields, so calls on one context share that state. The
// first failing transfer ends the call.
constexpr INT32 kMinDepth = 1, kMaxDepth = 7;
constexpr BYTE kPowerOffOn = 4, kPowerOffOff = 0;

// Reads report a transfer that could not start as a plain failure; SendOne passes that result on
// unchanged.
DWORD Reported(DWORD result) { return result == TRANSFER_START_FAILED ? TRANSFER_FAILED : result; }

DWORD ReadOne(UI_CONTEXT* context, LPCWSTR printerName, WORD id, BYTE* wire) {
  DEVICE_SETTING_FRAMES* frames = BuildSettingsPacket(&context->settingFrames, id, id);
  return Reported(ReadDeviceSettingByte(frames, printerName, &context->deviceSessionPrinter,
                                        &context->deviceSessionCount, wire));
}

DWORD SendOne(UI_CONTEXT* context, LPCWSTR printerName, WORD id, BYTE wire) {
  DEVICE_SETTING_FRAMES* frames = BuildSettingsPacket(&context->settingFrames, id, id);
  if (!frames) return TRANSFER_BAD_ARGUMENT;
  return SendDeviceSettingByte(frames, printerName, &context->deviceSessionPrinter, &context->deviceSessionCount,
                               wire);
}

}  // namespace

// A byte above 6 falls back to depth 1: 0 gives 1, 6 gives 7, 7 gives 1.
INT32 HalfCutDepthFromWire(BYTE wire) { return wire > kMaxDepth - 1 ? kMinDepth : wire + 1; }

INT32 AutoPowerOffFromWire(BYTE wire) { return wire == kPowerOffOn ? 1 : 0; }

bool HalfCutDepthToWire(INT32 depth, BYTE* wire) {
  if (depth < kMinDepth || depth > kMaxDepth) return false;
  *wire = static_cast<BYTE>(depth - 1);
  return true;
}

bool AutoPowerOffToWire(INT32 on, BYTE* wire) {
  if (on != 0 && on != 1) return false;
  *wire = on ? kPowerOffOn : kPowerOffOff;
  return true;
}

DWORD ReadAdvancedSettings(UI_CONTEXT* context, LPCWSTR printerName, ADVANCED_SETTINGS* out) {
  if (!context || !out) return TRANSFER_BAD_ARGUMENT;
  BYTE wire = 0;
  if (DWORD result = ReadOne(context, printerName, SETTING_HALF_CUT_DEPTH, &wire)) return result;
  // Stored before the second read, so a failure there leaves the new depth beside the old
  // power-off value.
  out->halfCutDepth = HalfCutDepthFromWire(wire);
  if (DWORD result = ReadOne(context, printerName, SETTING_AUTO_POWER_OFF, &wire)) return result;
  out->autoPowerOff = AutoPowerOffFromWire(wire);
  return 0;
}

DWORD SendAdvancedSettings(UI_CONTEXT* context, LPCWSTR printerName, const ADVANCED_SETTINGS* in) {
  if (!context) return TRANSFER_BAD_ARGUMENT;
  const ADVANCED_SETTINGS values = in ? *in : context->advancedSettings;
  BYTE wire = 0;
  // A value out of range is skipped without an error: depth 0 with power-off 1 sends only the byte
  // 4.
  if (HalfCutDepthToWire(values.halfCutDepth, &wire)) {
    if (DWORD result = SendOne(context, printerName, SETTING_HALF_CUT_DEPTH, wire)) return result;
  }
  if (AutoPowerOffToWire(values.autoPowerOff, &wire)) return SendOne(context, printerName, SETTING_AUTO_POWER_OFF, wire);
  return 0;
}

#endif
