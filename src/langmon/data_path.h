// The print data path: the job header and its path blocks, the two confirmations of a job (loaded tape,
// print settings), and the walk over the stream that holds, rewrites, clips and mirrors packets before
// they go to the printer and into the job data file. WritePortData (port_hooks.h) is its entry.
#pragma once
#include <windows.h>

struct LM_PORT_RECORD;

// Escape flags of the job header (bytes 26..29).
inline constexpr DWORD kEscapePreviewBlock = 0x01;  // an application preview block follows; render only
inline constexpr DWORD kEscapeResultLog = 0x02;
inline constexpr DWORD kEscapeAlwaysAskTape = 0x08;
inline constexpr DWORD kEscapeErrorLog = 0x10;
inline constexpr DWORD kEscapeTapeRecord = 0x40;
inline constexpr DWORD kEscapeLongResultLog = 0x10000;

// Detail codes of a job that failed on its own data (the stream could not be taken apart).
inline constexpr DWORD kDetailBadStream = 208;

// ---- the header
// Collects header and path blocks and prepares the job: true while more header bytes are needed or when
// the job is ready to stream.
bool ParseJobHeader(LM_PORT_RECORD* port, const BYTE* data, DWORD length, DWORD* written);
// The path-block step of ParseJobHeader alone.
bool CollectPathBlocks(LM_PORT_RECORD* port, const BYTE* data, DWORD length, DWORD* written);
// Clears the escape flags and the path-block state.
void ResetPathBlocks(LM_PORT_RECORD* port);
// Frees the path-block buffer, closes the error-log file and clears the escape flags.
void FreePathBlocks(LM_PORT_RECORD* port);
bool TestEscapeFlag(const LM_PORT_RECORD* port, DWORD flag);
void SetEscapeFlag(LM_PORT_RECORD* port, DWORD flag, bool on);
// The job asked for its messages to be logged only (error-log block with a show-messages value of 0).
bool ErrorLogSilent(const LM_PORT_RECORD* port);
// The status block carries a long-tape block (byte 33 non-zero).
bool IsExtendedStatus(const LM_PORT_RECORD* port);
// The label winder's step of ParseJobHeader without the tape test.
void UpdateWinderMode(LM_PORT_RECORD* port);
// WinderMode 1 (one-label mode) or 2 (winder attached): the paced modes.
bool IsWinderMode(const LM_PORT_RECORD* port);
// Free receive space of the printer (status bytes 25..28).
DWORD PrinterFreeBuffer(const LM_PORT_RECORD* port);
// Shows message 7008 (tape type unreadable) unless the error log is silent; true.
bool ShowTapeUnreadable(LM_PORT_RECORD* port);
// The remote-preview question alone: true when the user answers Yes.
bool AskRemotePreview(LM_PORT_RECORD* port);

// ---- the two confirmations
// Printable width and preview geometry from the loaded tape, then the tape question where asked.
bool ConfirmTapeWidth(LM_PORT_RECORD* port, bool ask, INT32 storedValue);
// Sends the "do not ask again" choice to this port's own request server.
bool SaveUserChoice(LM_PORT_RECORD* port, LPCWSTR computerName, LPCWSTR userName, INT32 first, INT32 second,
                    INT32 third);
// The settings in effect (header, cartridge restrictions, overrides) and the settings question.
bool ConfirmPrintSettings(LM_PORT_RECORD* port);

// ---- the stream
// The streaming step after the header.
bool SendJobData(LM_PORT_RECORD* port, const BYTE* data, DWORD length, DWORD* written);
// Walks at most 4096 bytes into PacketBuffer from *outLength on; the bytes consumed (a trailing
// incomplete packet is left). A packet that can never be taken sets the job's detail code.
DWORD FilterChunk(LM_PORT_RECORD* port, const BYTE* data, DWORD length, DWORD* outLength);
// The override walk over held packets and resent data: out holds at least `length` bytes (the output is
// never longer than its input); the bytes consumed.
DWORD FilterPrintStream(LM_PORT_RECORD* port, const BYTE* data, DWORD length, BYTE* out, DWORD* outLength);
// Packet rewriters; each takes a whole ESC { n ... } packet of `length` bytes and rewrites it in place,
// true when it changed it. Packets of another length than their command has pass unchanged.
bool RewriteCutPacket(LM_PORT_RECORD* port, BYTE* packet, DWORD length);
bool RewriteWinderY(LM_PORT_RECORD* port, BYTE* packet, DWORD length);
bool RewriteWinderZ(LM_PORT_RECORD* port, BYTE* packet, DWORD length);
bool RewriteCutOverride(LM_PORT_RECORD* port, BYTE* packet, DWORD length);
bool RewriteDensity(LM_PORT_RECORD* port, BYTE* packet, DWORD length);
// Override bits: 1 cut or half cut, 2 density, 4 mirror.
inline constexpr DWORD kOverrideCut = 1, kOverrideDensity = 2, kOverrideMirror = 4;
bool OverridesActive(const LM_PORT_RECORD* port, DWORD mask);
// Copies one whole raster block to out, clipped to PrintableDots and, with `mirror`, each line mirrored;
// the bytes written.
DWORD ClipRasterLine(LM_PORT_RECORD* port, const BYTE* block, BYTE* out, bool mirror);
// Mirrors one raster line of ceil(dots / 8) bytes in place.
void MirrorLine(LM_PORT_RECORD* port, BYTE* line, DWORD dots);
// The start shifts of the mirrored cable tapes (paper codes 275 and 276), in dots.
DWORD CableOffset24(const LM_PORT_RECORD* port);
DWORD CableOffset36(const LM_PORT_RECORD* port);

// ---- the job files and progress
// Appends to the job data file and flushes the pending label offsets to the page index file.
bool WriteJobData(LM_PORT_RECORD* port, const BYTE* data, DWORD length);
bool WriteJobDataTo(LM_PORT_RECORD* port, HANDLE file, const BYTE* data, DWORD length);
// Counts the form feeds of what goes to the printer.
void CountPages(LM_PORT_RECORD* port, const BYTE* data, DWORD length);
// Job start: the counters of CountPages, the printer counter and the logged error; the progress job id.
void ResetProgress(LM_PORT_RECORD* port);
// Drops the tail CountPages carries.
void FreeProgressCarry(LM_PORT_RECORD* port);
