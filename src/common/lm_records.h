// The records that cross between the language monitor and its peers: the request server's requests and
// replies (utility API and the monitor's own self-test), the soft mode's error block, the commands to the
// status monitor and its answers, the manager session's launch request, the per-user choices value and
// the offsets of the printer's status block that the driver's pages read. Little-endian, fixed offsets,
// texts UTF-16 zero-terminated and zero-padded. Shared by the driver UI, the utility API, the status
// monitor and the language monitor; both printer models use the same layouts.
#pragma once
#include <windows.h>

#include <cstddef>

// ---- The request server (printer data "SessionName") -------------------------------------------------

// Its name: driver name and the UTC year, month, day, hour, minute, second and two digits of milliseconds.
inline constexpr WCHAR kLmSessionNameValue[] = u"SessionName";
inline constexpr WCHAR kLmSessionNameFormat[] = u"%s:%04d%02d%02d%02d%02d%02d%02d";
// Readers take at most this many bytes of the value.
inline constexpr DWORD kLmSessionNameReadSize = 520;

#define LMREQ_GET_STATUS 1u
#define LMREQ_TAPE_FEED 2u
#define LMREQ_CHECK_CONNECT 3u
#define LMREQ_GET_TAPE_WIDTH 4u  // not served: status 0
#define LMREQ_GET_TAPE_WIDTH2 5u
#define LMREQ_GET_TAPE_WIDTH_API 6u
#define LMREQ_TAPE_FEED_API 7u
#define LMREQ_PING 9u
#define LMREQ_TAPE_FEED2 10u
#define LMREQ_TAPE_FEED2_API 11u
#define LMREQ_GET_TAPE_WIDTH3 12u  // model A only
#define LMREQ_SOFT_START 17u
#define LMREQ_SOFT_END 18u
#define LMREQ_SOFT_RUN 19u
#define LMREQ_SOFT_PUT_DATA 20u
#define LMREQ_SOFT_GET_RESULT 21u
#define LMREQ_SOFT_START2 22u
#define LMREQ_SOFT_END2 23u
#define LMREQ_SOFT_RUN2 24u
#define LMREQ_SOFT_GET_ERROR 25u
#define LMREQ_SAVE_USER_CHOICE 33u

#define LM_NAME_CHARS 256
#define LM_ERROR_LOG_BYTES 524    // the error-log block of the API requests
#define LM_RECORD_PATH_BYTES 520  // the tape-width record path block of code 6
#define LM_CHUNK_MAX 1024         // upload parts (code 20) and result chunks (code 21)

// The request as most codes lay it out: value = feed (0) or feed and cut (1) for codes 2, 7, 10, 11; query
// mode for 12; read-the-answer flag for 19 and 24; mode for 22 (2 = soft mode 2).
typedef struct LM_REQUEST_tag {
  DWORD code;
  DWORD value;
  WCHAR computerName[LM_NAME_CHARS];  // empty: none (a local printer)
  WCHAR userName[LM_NAME_CHARS];
  BYTE data[1040];  // code-specific
} LM_REQUEST, *PLM_REQUEST;

// The data of codes 10 and 11 (code 7 has the error-log block alone at the start of the data).
typedef struct LM_FEED_OPTIONS_tag {
  INT32 cutOptions[2];  // priorityFlagsCopy and cutValue of the private DEVMODE
  BYTE errorLog[LM_ERROR_LOG_BYTES];  // code 11 only
} LM_FEED_OPTIONS;

// Codes 6 and 33 carry the identity at 4, with no value.
typedef struct LM_NAMED_REQUEST_tag {
  DWORD code;
  WCHAR computerName[LM_NAME_CHARS];
  WCHAR userName[LM_NAME_CHARS];
  union {
    struct {
      BYTE recordPath[LM_RECORD_PATH_BYTES];
      BYTE errorLog[LM_ERROR_LOG_BYTES];
    } tapeWidth;          // code 6
    INT32 userChoice[3];  // code 33: a non-zero word marks the choice to store
  } data;
} LM_NAMED_REQUEST;

// Code 20: one part of the upload (sequence 1 starts a new upload file).
typedef struct LM_UPLOAD_REQUEST_tag {
  DWORD code;
  DWORD sequence;
  DWORD length;  // at most LM_CHUNK_MAX
  BYTE data[2060];
} LM_UPLOAD_REQUEST;

// Status 1 done; 0 failed, or a code the server does not serve. Data by code: 1 eight bytes of the status
// block (eight 0xFF when it cannot be read); 3 a DWORD (2 = the printer answered); 5, 6, 12 the status
// block (model A 78 bytes and two zero bytes, model B 24); 19 and 24 the result's size as a DWORD; 25 the
// SOFT_ERROR_INFO.
typedef struct LM_REPLY_tag {
  DWORD status;
  BYTE data[1032];
} LM_REPLY, *PLM_REPLY;

// Code 21: the next chunk of the result file.
typedef struct LM_RESULT_CHUNK_REPLY_tag {
  DWORD status;
  DWORD count;      // at most LM_CHUNK_MAX
  DWORD remaining;  // bytes still to come
  BYTE data[LM_CHUNK_MAX];
} LM_RESULT_CHUNK_REPLY;

// The largest result file a soft run announces (codes 19 and 24): readers believe no larger size.
inline constexpr DWORD kLmResultSizeMax = 65540;

#define LM_STATUS_DONE 1u
#define LM_CONNECT_ANSWERED 2u  // code 3's data: the printer answered on its port

// ---- The soft mode's error block ---------------------------------------------------------------------

typedef struct SOFT_ERROR_INFO_tag {
  DWORD errorCode;
  DWORD systemError;  // the Win32 last error, in the result file only
  BYTE reserved[24];
} SOFT_ERROR_INFO, *PSOFT_ERROR_INFO;

#define SOFT_ERROR_UNREACHABLE 11u  // the utility API could not reach the language monitor
#define SOFT_ERROR_PORT_STATE 30u   // the port is in a state that cannot take the soft mode
#define SOFT_ERROR_PORT_BUSY 31u    // a print job holds the port

// ---- Commands to the status monitor ------------------------------------------------------------------

// Each status monitor's command server: driver name, " UI:" and the time as for the session name.
inline constexpr WCHAR kLmuiServerNameFormat[] = u"%s UI:%04d%02d%02d%02d%02d%02d%02d";

#define LMUI_CMD_MESSAGE_BOX 1u
#define LMUI_CMD_CONFIRM_TAPE 2u
#define LMUI_CMD_SHOW_FEED 3u
#define LMUI_CMD_GET_USER 4u
#define LMUI_CMD_SHOW_PRINTING 5u
#define LMUI_CMD_ENABLE_STOP 6u
#define LMUI_CMD_GET_STOP 7u
#define LMUI_CMD_PING 8u
#define LMUI_CMD_CONFIRM_DAKOKU 10u
#define LMUI_CMD_CONFIRM_SUMIJI 11u
#define LMUI_CMD_SHOW_DAKOKU_PRINT 12u
#define LMUI_CMD_SHOW_PRINTING_ALT 13u
#define LMUI_CMD_SET_PRINTED_COUNT 14u
#define LMUI_CMD_CONFIRM_REPRINT 15u
#define LMUI_CMD_START_VIEWER 17u
#define LMUI_CMD_VIEWER_SEND 18u
#define LMUI_CMD_VIEWER_GET_VALUE 19u
#define LMUI_CMD_VIEWER_NOTIFY 20u
#define LMUI_CMD_VIEWER_GET_DONE 21u
#define LMUI_CMD_SHOW_CLEANING 22u
#define LMUI_CMD_CONFIRM_TAPE_LOW 23u
#define LMUI_CMD_SHOW_PRINTING_EX 24u
#define LMUI_CMD_SET_PRINT_MODE 25u
#define LMUI_CMD_MESSAGE_BOX_FORCE 26u
#define LMUI_CMD_CONFIRM_WINDER 27u
#define LMUI_CMD_SHOW_PRINTING_REVERSE 28u
#define LMUI_CMD_CLOSE 255u

typedef struct LMUI_COMMAND_tag {
  DWORD code;
  union {
    WCHAR title[LM_NAME_CHARS];  // title, caption, or the preview INI path (code 17)
    DWORD values[2];             // codes that carry values (6, 14, 18, 25)
  } head;
  union {
    WCHAR text[512];   // message boxes (codes 1 and 26)
    DWORD params[4];   // dialog codes
  } body;
  DWORD style;  // message-box style (codes 1 and 26)
} LMUI_COMMAND, *PLMUI_COMMAND;

typedef struct LMUI_RESULT_tag {
  DWORD result;         // non-zero: handled
  DWORD value;          // answer, button, state
  DWORD identityValid;  // the user ticked "do not ask again"; the names say who (codes 2 and 23)
  WCHAR computerName[LM_NAME_CHARS];
  WCHAR userName[LM_NAME_CHARS];
} LMUI_RESULT, *PLMUI_RESULT;

// The answer to LMUI_CMD_GET_USER.
typedef struct LMUI_USER_RESULT_tag {
  DWORD ok;
  WCHAR computerName[LM_NAME_CHARS];
  WCHAR userName[LM_NAME_CHARS];
  BYTE reserved[8];
} LMUI_USER_RESULT;

// ---- The manager session of the Option UI service program --------------------------------------------

inline constexpr WCHAR kManageServerName[] = u"ORBELLSManageWindow";

#define MANAGE_CMD_PING 0u       // the restart tool's check: 10 zero bytes, an answer of at most 512
#define MANAGE_CMD_LAUNCH_UI 1u
#define MANAGE_PING_REQUEST_BYTES 10
#define MANAGE_PING_REPLY_MAX 512

typedef struct MANAGE_REQUEST_tag {
  DWORD code;
  WCHAR serverName[LM_NAME_CHARS];   // the new status monitor's command server, its whole command line
  WCHAR programName[LM_NAME_CHARS];  // the status monitor's file name
} MANAGE_REQUEST, *PMANAGE_REQUEST;

typedef struct MANAGE_REPLY_tag {
  DWORD result;  // non-zero: the status monitor was started
  WCHAR previewFolder[MAX_PATH];
} MANAGE_REPLY, *PMANAGE_REPLY;

// ---- Per-user choices and the status block ------------------------------------------------------------

// The printer data "<computer>\<user>" that the language monitor writes: three 32-bit choices of that
// user, 0 meaning none stored.
struct USER_DIALOG_SETTINGS {
  INT32 values[3];
};
inline constexpr WCHAR kUserDialogSettingsFormat[] = u"%s\\%s";
// Readers take at most this many bytes, whatever the value's type.
inline constexpr DWORD kUserDialogSettingsReadSize = 16;

// Offsets in the status block (multi-byte values big-endian) that the driver's pages read.
inline constexpr int kStatusErrorCode = 2;      // 0: no error
inline constexpr int kStatusTapeWidth = 3;      // 0 and 255: no usable tape
inline constexpr int kStatusTapeKind = 4;
inline constexpr int kStatusFlags = 8;          // bit 7
inline constexpr int kStatusMediaSubCode = 21;  // of kinds 99 and 102
inline constexpr int kStatusReverseOrder = 32;  // 1: the label winder asks for the reverse page order
inline constexpr int kStatusHasRemaining = 33;  // non-zero when the remaining-tape values follow
inline constexpr int kStatusTotalLength = 34;   // 32-bit
inline constexpr int kStatusTotalLength2 = 38;  // 32-bit, in a second unit
inline constexpr int kStatusUsedLength = 42;    // 32-bit
inline constexpr int kStatusCartridgeTotal = 46;  // 16-bit, kind 151
inline constexpr int kStatusCartridgeUsed = 48;   // 16-bit, kind 151
inline constexpr int kStatusMediaId = 59;         // 16-bit, kind 151
inline constexpr BYTE kTapeKindCartridge = 151;
// The tape-width block of codes 5, 6 and 12 as model A answers it: its status block and two zero bytes.
inline constexpr int kTapeWidthBlockSize = 80;

// ---- Sizes and offsets, pinned ------------------------------------------------------------------------

static_assert(sizeof(LM_REQUEST) == 2072 && sizeof(LM_NAMED_REQUEST) == 2072 && sizeof(LM_UPLOAD_REQUEST) == 2072);
static_assert(offsetof(LM_REQUEST, value) == 4 && offsetof(LM_REQUEST, computerName) == 8);
static_assert(offsetof(LM_REQUEST, userName) == 520 && offsetof(LM_REQUEST, data) == 1032);
static_assert(offsetof(LM_REQUEST, data) + offsetof(LM_FEED_OPTIONS, cutOptions) == 1032);
static_assert(offsetof(LM_REQUEST, data) + offsetof(LM_FEED_OPTIONS, cutOptions[1]) == 1036);
static_assert(offsetof(LM_REQUEST, data) + offsetof(LM_FEED_OPTIONS, errorLog) == 1040);
static_assert(sizeof(LM_FEED_OPTIONS) <= sizeof(LM_REQUEST::data));
static_assert(offsetof(LM_NAMED_REQUEST, computerName) == 4 && offsetof(LM_NAMED_REQUEST, userName) == 516);
static_assert(offsetof(LM_NAMED_REQUEST, data.tapeWidth.recordPath) == 1028);
static_assert(offsetof(LM_NAMED_REQUEST, data.tapeWidth.errorLog) == 1548);
static_assert(offsetof(LM_NAMED_REQUEST, data.userChoice[1]) == 1032);
static_assert(offsetof(LM_NAMED_REQUEST, data.userChoice[2]) == 1036);
static_assert(offsetof(LM_UPLOAD_REQUEST, sequence) == 4 && offsetof(LM_UPLOAD_REQUEST, length) == 8);
static_assert(offsetof(LM_UPLOAD_REQUEST, data) == 12);

static_assert(sizeof(LM_REPLY) == 1036 && sizeof(LM_RESULT_CHUNK_REPLY) == 1036);
static_assert(offsetof(LM_REPLY, data) == 4);
static_assert(offsetof(LM_RESULT_CHUNK_REPLY, count) == 4 && offsetof(LM_RESULT_CHUNK_REPLY, remaining) == 8);
static_assert(offsetof(LM_RESULT_CHUNK_REPLY, data) == 12);
static_assert(size_t(kTapeWidthBlockSize) <= sizeof(LM_REPLY::data) && sizeof(SOFT_ERROR_INFO) <= sizeof(LM_REPLY::data));

static_assert(sizeof(SOFT_ERROR_INFO) == 32 && offsetof(SOFT_ERROR_INFO, systemError) == 4);
static_assert(offsetof(SOFT_ERROR_INFO, reserved) == 8);

static_assert(sizeof(LMUI_COMMAND) == 1544 && offsetof(LMUI_COMMAND, head) == 4);
static_assert(offsetof(LMUI_COMMAND, head.values[1]) == 8 && offsetof(LMUI_COMMAND, body) == 516);
static_assert(offsetof(LMUI_COMMAND, body.params[1]) == 520 && offsetof(LMUI_COMMAND, body.params[2]) == 524);
static_assert(offsetof(LMUI_COMMAND, body.params[3]) == 528 && offsetof(LMUI_COMMAND, style) == 1540);
static_assert(sizeof(LMUI_RESULT) == 1036 && sizeof(LMUI_USER_RESULT) == 1036);
static_assert(offsetof(LMUI_RESULT, value) == 4 && offsetof(LMUI_RESULT, identityValid) == 8);
static_assert(offsetof(LMUI_RESULT, computerName) == 12 && offsetof(LMUI_RESULT, userName) == 524);
static_assert(offsetof(LMUI_USER_RESULT, computerName) == 4 && offsetof(LMUI_USER_RESULT, userName) == 516);

static_assert(sizeof(MANAGE_REQUEST) == 1028 && offsetof(MANAGE_REQUEST, serverName) == 4);
static_assert(offsetof(MANAGE_REQUEST, programName) == 516);
static_assert(sizeof(MANAGE_REPLY) == 524 && offsetof(MANAGE_REPLY, previewFolder) == 4);

static_assert(sizeof(USER_DIALOG_SETTINGS) == 12);
