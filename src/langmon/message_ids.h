// Ids of the monitor's string table that the port and status code sets as a job's error.
#pragma once
#include <windows.h>

namespace msg {

inline constexpr DWORD kNotConnected = 1100;
inline constexpr DWORD kNotConnectedB = 1101;  // model B, cable ports
inline constexpr DWORD kNotConnectedBt = 1102;
inline constexpr DWORD kResetFailed = 1301;
inline constexpr DWORD kWriteFailed = 1303;
inline constexpr DWORD kReadFailed = 1304;
inline constexpr DWORD kStatusTimeout = 1305;
inline constexpr DWORD kStatusReadFailed = 1306;
inline constexpr DWORD kStatusReadFailedB = 1307;  // model B, cable ports
inline constexpr DWORD kStatusReadFailedBt = 1318;

inline constexpr DWORD kCleaningTapeLoaded = 7004;
inline constexpr DWORD kUnusableCartridge = 7007;

}  // namespace msg

// Tape checks: what a job or a feed asks of the loaded tape.
inline constexpr DWORD kCheckNone = 0;
inline constexpr DWORD kCheckTapeType = 16;   // the cartridge's type must be readable
inline constexpr DWORD kCheckCutOff = 17;     // feed and cut asked with tape cut off
inline constexpr DWORD kCheckNoCutTape = 18;  // the tape does not take a cut
inline constexpr DWORD kCheckCleaningTape = 19;
inline constexpr DWORD kCheckLongTape = 20;  // model A: a long-tape cartridge is needed
inline constexpr DWORD kCheckLongTapeUsed = 21;
inline constexpr DWORD kCheckWinderTape = 22;
inline constexpr DWORD kCheckUnusable = 24;
