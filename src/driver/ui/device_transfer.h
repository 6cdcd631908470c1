// Settings that live in the printer itself, read and written through the utility API's soft mode: the
// printer is opened and put into soft mode for a nested session, a query frame asks for one setting and
// a setting frame (after a prepare packet) writes it. Model A only.
#pragma once
#include <windows.h>

#include "common/lm_records.h"
#include "driver/ui/ui_context.h"

#if defined(ORBELL_MODEL_A)

// Results of every transfer operation.
inline constexpr DWORD TRANSFER_BAD_ARGUMENT = 2;
inline constexpr DWORD TRANSFER_NO_PRINTER = 3;
inline constexpr DWORD TRANSFER_JOBS_QUEUED = 4;
inline constexpr DWORD TRANSFER_PRINTER_UNAVAILABLE = 5;
inline constexpr DWORD TRANSFER_START_FAILED = 6;  // inside the session start only
inline constexpr DWORD TRANSFER_BUSY = 7;
inline constexpr DWORD TRANSFER_FAILED = 8;
inline constexpr DWORD TRANSFER_BAD_REPLY = 9;
inline constexpr DWORD TRANSFER_BUFFER_TOO_SMALL = 10;
inline constexpr DWORD TRANSFER_REJECTED = 11;

// The printer's settings.
inline constexpr WORD SETTING_HALF_CUT_DEPTH = 4113;
inline constexpr WORD SETTING_AUTO_POWER_OFF = 4105;

// The soft-mode exports, each with the utility library loaded for the one call; 0 for a NULL name, a
// missing library or a missing export.
BOOL CallSoftStart2(LPCWSTR printerName, SOFT_ERROR_INFO* error);
BOOL CallSoftEnd2(LPCWSTR printerName, DWORD* errorCode);
BOOL CallSoftSetData2(LPCWSTR printerName, const BYTE* data, DWORD length, BOOL replyExpected, BYTE* reply,
                      DWORD* replySize, SOFT_ERROR_INFO* error);

// The nested device session: the first start opens the printer and its soft mode, the end that brings
// the count back to 0 ends both.
DWORD StartDeviceSession(HANDLE* printer, INT32* count, LPCWSTR printerName);
DWORD EndDeviceSession(HANDLE* printer, INT32* count, LPCWSTR printerName);
DWORD EndAllDeviceSessions(HANDLE* printer, INT32* count, LPCWSTR printerName);
// The failure of a utility call as a result: busy for the monitor's port codes 30 and 31.
DWORD SoftFailure(DWORD errorCode);

// The frames of one read or write of setting `settingId` (query id `queryId`); NULL for a NULL record.
DEVICE_SETTING_FRAMES* BuildSettingsPacket(DEVICE_SETTING_FRAMES* frames, WORD queryId, WORD settingId);
// The setting frame completed with n data bytes; false (nothing written) when they do not fit its buffer.
bool CompleteSettingFrame(DEVICE_SETTING_FRAMES* frames, const BYTE* data, WORD n);
inline DWORD SettingFrameLength(WORD n) { return DWORD{n} + 11; }
// The printer's answer to a query, `returned` bytes of it: its data copied to `value` (capacity `*size`
// bytes, then the bytes written) and 0; 9 for a reply that does not match the query, 10 when the value
// does not fit, and the value left untouched on any failure.
DWORD TakeSettingReply(const DEVICE_SETTING_FRAMES& frames, const BYTE* reply, DWORD returned, BYTE* value,
                       WORD* size);
// The printer's answer to a setting frame: 0, 9 for a wrong length or id, 11 for a refusal.
DWORD CheckAcknowledgement(const DEVICE_SETTING_FRAMES& frames, const BYTE* reply, DWORD returned);

// One setting read into `value` (capacity `*size` bytes, then the bytes written) or written.
DWORD ReadDeviceSettings(DEVICE_SETTING_FRAMES* frames, LPCWSTR printerName, HANDLE* printer, INT32* count,
                         BYTE* value, WORD* size);
DWORD ReadDeviceSettingWord(DEVICE_SETTING_FRAMES* frames, LPCWSTR printerName, HANDLE* printer, INT32* count,
                            WORD* value);
DWORD ReadDeviceSettingByte(DEVICE_SETTING_FRAMES* frames, LPCWSTR printerName, HANDLE* printer, INT32* count,
                            BYTE* value);
DWORD SendDeviceSettings(DEVICE_SETTING_FRAMES* frames, LPCWSTR printerName, HANDLE* printer, INT32* count,
                         const BYTE* data, WORD length);
DWORD SendDeviceSettingWord(DEVICE_SETTING_FRAMES* frames, LPCWSTR printerName, HANDLE* printer, INT32* count,
                            WORD value);
DWORD SendDeviceSettingByte(DEVICE_SETTING_FRAMES* frames, LPCWSTR printerName, HANDLE* printer, INT32* count,
                            BYTE value);

// The wire values of the two advanced settings and the page's values.
INT32 HalfCutDepthFromWire(BYTE wire);
INT32 AutoPowerOffFromWire(BYTE wire);
// The byte to send; false when the page value is not one the printer takes.
bool HalfCutDepthToWire(INT32 depth, BYTE* wire);
bool AutoPowerOffToWire(INT32 on, BYTE* wire);

// Both settings of the printer read into `out`, or written from
// `in` (the context's advancedSettings when NULL).
DWORD ReadAdvancedSettings(UI_CONTEXT* context, LPCWSTR printerName, ADVANCED_SETTINGS* out);
DWORD SendAdvancedSettings(UI_CONTEXT* context, LPCWSTR printerName, const ADVANCED_SETTINGS* in);

// The message of a result: 0 for 0.
UINT GetTransferErrorStringId(DWORD code, BOOL sending);
// The result's message box; nothing for a NULL owner or 0.
void ShowTransferError(HWND owner, LPCWSTR caption, DWORD code, BOOL sending);
// OK / Cancel question: TRUE when the user answers OK; FALSE for Cancel, a box that could not be shown
// and a NULL owner.
BOOL AskConfirmation(HWND owner, LPCWSTR caption, UINT stringId);

#endif
