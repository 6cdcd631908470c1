// The language monitor's records. A port record is the spooler's port handle and carries all state of its
// port, its job and its request servers; a monitor record (one per initialisation by a spooler) has the
// same shape with an empty name, and heads the chain of its port records. Both are allocated zero-filled
// from the global heap; the port name is stored right after the fixed part.
#pragma once
#include <windows.h>
#include <winsplp.h>

#include <cstddef>

#include "common/lm_records.h"
#include "langmon/lm_model.h"

inline constexpr DWORD kLmRecordSignature = 0x8940;
inline constexpr DWORD kPortJobOpen = 2;  // PortFlags: a print job, a request operation or the soft mode holds the port
inline constexpr int kLmPathChars = 260;
inline constexpr int kLmPrinterNameChars = 512;
inline constexpr int kLmDocumentNameChars = 256;
inline constexpr int kLmModelTextChars = 32;
inline constexpr int kLmOsTextChars = 32;
inline constexpr int kLmUuidTextBytes = 80;
inline constexpr int kLmPacketBufferBytes = 4102;
inline constexpr int kLmCarryBufferBytes = 1024;
inline constexpr int kLmPendingPages = 32;

// The path blocks that may follow the job header.
struct LM_PREVIEW_BLOCK {
  UINT16 firstPage;
  UINT16 lastPage;
  WCHAR path[kLmPathChars];
};
struct LM_RESULT_LOG_BLOCK {
  WCHAR path[kLmPathChars];
};
struct LM_ERROR_LOG_BLOCK {
  DWORD showMessages;
  WCHAR path[kLmPathChars];
};
static_assert(sizeof(LM_PREVIEW_BLOCK) == 524 && sizeof(LM_RESULT_LOG_BLOCK) == 520);
static_assert(sizeof(LM_ERROR_LOG_BLOCK) == 524 && offsetof(LM_ERROR_LOG_BLOCK, path) == 4);

struct LmPortGuard;  // the record's lock and the count of server callbacks running on it

struct LM_PORT_RECORD {
  // ---- header, shared with the monitor record
  DWORD Signature;
  DWORD RecordSize;
  LM_PORT_RECORD* NextPort;  // in a monitor record: its first port record
  DWORD PortFlags;
  DWORD PassThrough;
  LPWSTR PortName;
  MONITOR2 LowerMonitor;  // zero in a monitor record
  LM_PORT_RECORD* OwnerMonitor;
  HANDLE LowerMonitorHandle;
  LM_PORT_RECORD* NextMonitor;  // monitor records only
  HANDLE LowerPort;
  PMONITORINIT MonitorInit;

  // ---- port property
  DWORD PortProperty;

  // ---- job identity
  WCHAR PrinterName[kLmPrinterNameChars];
  WCHAR DocumentName[kLmDocumentNameChars];
  DWORD JobId;
  HANDLE Printer;
  DWORD InJob;

  // ---- job header and status
  BYTE JobHeader[kLmJobHeaderSize];
  BYTE Status[kLmStatusBlockSize];
  BYTE StatusRaw[kLmStatusBlockSize];
  BYTE StatusShown[kLmStatusBlockSize];

  // ---- job state
  // The header parse and the send filter.
  DWORD HeaderBytes;
  DWORD HeaderParsed;
  DWORD PathBlockBytes;
  DWORD PathBlockFill;
  DWORD BlocksComplete;
  BYTE PacketBuffer[kLmPacketBufferBytes];
  DWORD PacketBytes;
  BYTE CarryBuffer[kLmCarryBufferBytes];
  DWORD CarryBytes;
  DWORD JobEndSeen;
  DWORD MarkFlag;
  DWORD Dpi;
  DWORD Copies;
  INT32 PaperCode;
  DWORD LengthFromData;
  DWORD MaxTapeWidth;
  DWORD MaxTapeLength;
  DWORD PreviewOrientation;
  DWORD PrintableDots;
  DWORD LabelsPerCopy;
  DWORD IndexCount;
  INT64 PageOffsets[kLmPendingPages];
  UINT64 JobDataBytes;
  DWORD LabelCounter;
  DWORD LabelLengthMm;
  HANDLE JobDataFile;
  HANDLE PageIndexFile;
  WCHAR JobDataPath[kLmPathChars];
  WCHAR PageIndexPath[kLmPathChars];
  // The settings in effect and the stream's overrides of them.
  DWORD EffectiveCut;
  DWORD EffectiveHalfCut;
  DWORD EffectiveDensity;
  DWORD EffectiveSpeed;
  DWORD EffectiveMirror;
  DWORD CutOverride;
  DWORD CutOverrideValue;
  DWORD HalfCutOverride;
  DWORD HalfCutOverrideValue;
  DWORD DensityOverride;
  DWORD DensityOverrideValue;
  DWORD MirrorOverride;
  // The send loop and the reprint machine's results.
  DWORD SentToPrinter;
  BYTE LastError;
  BYTE LastPhase;
  DWORD LoggedError;
  DWORD DetailCode;
  INT32 UserSettings[3];
  DWORD ErrorMessageId;
  DWORD UserCancelled;
  DWORD Streaming;
  DWORD LowerJobClosed;
  DWORD Closing;
  DWORD RemotePrinter;
  WCHAR ServerName[kLmPathChars];  // the first request server's name once its self-test passed

  // ---- server identity
  WCHAR ServerPrinterName[kLmPathChars];
  WCHAR ServerPortName[kLmPathChars];
  WCHAR DriverName[kLmPathChars];
  WCHAR SpoolerServerName[kLmPathChars];
  WCHAR SpoolerShortName[kLmPathChars];
  WCHAR JobMachineName[kLmPathChars];

  // ---- request and soft-mode state
  DWORD SoftMode;  // 0 none, 1, 2
  HANDLE UploadFile;
  WCHAR UploadPath[kLmPathChars];
  HANDLE ResultFile;
  WCHAR ResultPath[kLmPathChars];
  DWORD ResultSize;
  DWORD ResultReadPosition;
  BYTE* SoftBuffer;  // global memory
  DWORD SoftBufferCapacity;
  SOFT_ERROR_INFO SoftError;
  BYTE* ReadBuffer;  // reads of non-USB ports: 4096 bytes, given by the soft mode's start
  DWORD ReadBytes;   // bytes held in ReadBuffer

  // ---- session state
  HANDLE MonitorSession;
  HANDLE RequestServer;
  HANDLE RequestThread;
  DWORD SessionError;
  WCHAR PreviewFolder[kLmPathChars];

  // ---- path blocks and logs
  DWORD EscapeFlags;
  LM_PREVIEW_BLOCK PreviewBlock;
  LM_RESULT_LOG_BLOCK ResultLogBlock;
  LM_ERROR_LOG_BLOCK ErrorLogBlock;
  WCHAR TapeRecordPath[kLmPathChars];
  HANDLE ErrorLogFile;

  // ---- reprint state
  DWORD StopMachine;
  DWORD Resending;
  DWORD Feeding;
  DWORD PrintingDialog;
  DWORD LastCounter;
  DWORD CounterBase;
  DWORD PrintedCount;
  DWORD Locked;
  BYTE LockReply[3];
  DWORD AllowUpdateMode;
  DWORD WinderAsked;

  // ---- print-log area (zeroed by OpenPortEx)
  HMODULE LogLibrary;
  HANDLE LogThread;
  DWORD LogThreadId;
  DWORD PrintLogSetUp;
  FARPROC SendPrintLogFn;
  WCHAR ModelText[kLmModelTextChars];
  WCHAR OsText[kLmOsTextChars];
  BYTE UuidText[kLmUuidTextBytes];
  DWORD PrintLogOn;
  DWORD RecordSent;
  SYSTEMTIME JobStartTime;

  // ---- filter and progress
  BYTE LptStatus;
  UINT16 PrinterCounter;
  DWORD ActivitySeen;
  INT32 LoadedMedia;
  DWORD SuppressMask;
  DWORD WinderMode;
  DWORD ReverseOrder;
  DWORD PreviewMode;
  DWORD PreviewViewer;
  DWORD PreviewConfirmed;
  HANDLE WpServer;
  DWORD PagesSent;
  DWORD PagesSentPeak;
  DWORD ProgressCarry;
  DWORD ProgressJobId;

  // ---- preview pages: the geometry of the loaded tape's printable width, the page being filled and the
  // tape-wide image it is placed into
  DWORD PageLimitReached;
  DWORD PageNumber;  // pages finished
  DWORD AppPreviewCounter;
  DWORD PreviewDpi;
  DWORD PreviewLineDots;
  DWORD PreviewLineBytes;
  DWORD PreviewStride;  // PreviewLineBytes rounded up to 4
  DWORD TapeDots;
  DWORD PreviewMargin1;  // dots from the tape's first edge to the printable width
  DWORD PreviewMargin3;
  DWORD PageLines;
  BYTE* PageBuffer;  // global memory of PageBufferBytes
  DWORD PageBufferBytes;
  BYTE* PageWritePointer;
  DWORD TapeBytes;
  DWORD TapeStride;  // TapeBytes rounded up to 4
  BYTE* TapeImage;   // global memory of TapeImageBytes
  DWORD TapeImageBytes;

  // ---- lifetime (this build's own): the lock under which the request thread's names are read, and the
  // count of server callbacks that ClosePort waits out before the record goes
  LmPortGuard* Guard;

  // ---- completion
  DWORD WaitEachCopy;  // each resent copy waits until the printer has printed it
  WCHAR JobOwner[kLmPathChars];  // the job's submitter, the account its files are written as

  // ---- the print data path (appended)
  BYTE* PathBlockBuffer;  // global memory, PathBlockBytes long
  WCHAR LogName[32];      // header bytes 33..96
  WCHAR LogSubName[16];   // header bytes 97..128
  BYTE LogBlock[2048];    // header bytes 129..2176
  BYTE ProgressTail[8];   // CountPages: the start of a packet whose size is not known yet
  DWORD ProgressTailBytes;

  // ---- the request servers (appended)
  DWORD SoftModeOwner;  // the process that started the soft mode; only it may go on with it

  // ---- the port name follows, UTF-16 with its terminator
};
using LM_MONITOR_RECORD = LM_PORT_RECORD;
using PLM_PORT_RECORD = LM_PORT_RECORD*;

static_assert(sizeof(MONITOR2) == 184);
static_assert(offsetof(LM_PORT_RECORD, Signature) == 0 && offsetof(LM_PORT_RECORD, RecordSize) == 4);
static_assert(offsetof(LM_PORT_RECORD, NextPort) == 8 && offsetof(LM_PORT_RECORD, PortFlags) == 16);
static_assert(offsetof(LM_PORT_RECORD, PassThrough) == 20 && offsetof(LM_PORT_RECORD, PortName) == 24);
static_assert(offsetof(LM_PORT_RECORD, LowerMonitor) == 32 && offsetof(LM_PORT_RECORD, OwnerMonitor) == 216);
static_assert(offsetof(LM_PORT_RECORD, LowerMonitorHandle) == 224 && offsetof(LM_PORT_RECORD, NextMonitor) == 232);
static_assert(offsetof(LM_PORT_RECORD, LowerPort) == 240 && offsetof(LM_PORT_RECORD, MonitorInit) == 248);
static_assert(offsetof(LM_PORT_RECORD, PortProperty) == 256 && offsetof(LM_PORT_RECORD, PrinterName) == 260);
static_assert(offsetof(LM_PORT_RECORD, DocumentName) == 260 + 2 * kLmPrinterNameChars);
static_assert(offsetof(LM_PORT_RECORD, JobId) == 1796 && offsetof(LM_PORT_RECORD, Printer) == 1800);
static_assert(offsetof(LM_PORT_RECORD, InJob) == 1808 && offsetof(LM_PORT_RECORD, JobHeader) == 1812);
static_assert(offsetof(LM_PORT_RECORD, StatusRaw) - offsetof(LM_PORT_RECORD, Status) == kLmStatusBlockSize);
static_assert(sizeof(LM_PORT_RECORD) % alignof(WCHAR) == 0);

// The size of a record that holds a port name of this many characters (without its terminator).
constexpr size_t LmRecordSize(size_t nameChars) { return sizeof(LM_PORT_RECORD) + (nameChars + 1) * sizeof(WCHAR); }
// Where the name of a record is stored.
inline LPWSTR LmRecordNameStorage(LM_PORT_RECORD* record) { return reinterpret_cast<LPWSTR>(record + 1); }
