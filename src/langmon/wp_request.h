// The second server's records: outside applications ask it for a ping, the progress of the current
// job, a connection test and the status block.
#pragma once
#include <windows.h>

#include <cstddef>

#define WPREQ_PING 1u
#define WPREQ_GET_JOB_PROGRESS 2u
#define WPREQ_CHECK_CONNECT 3u
#define WPREQ_GET_STATUS 4u

inline constexpr DWORD kWpAnyJob = 0xFFFFFFFFu;

typedef struct WP_REQUEST_tag {
  DWORD code;
  union {
    DWORD jobId;  // code 2; kWpAnyJob: whichever job was started last
    struct {
      WCHAR computerName[256];
      WCHAR userName[256];
    } identity;  // code 4
  } data;
} WP_REQUEST;

typedef struct WP_REPLY_tag {
  DWORD status;  // 1 done
  DWORD reserved;
  BYTE data[256];
} WP_REPLY;

// Code 2's data.
typedef struct WP_PROGRESS_tag {
  DWORD jobId;
  DWORD printing;   // 1 while that job is the port's current one and holds the port
  DWORD pagesSent;  // the most pages sent to the printer for it
  DWORD counter;    // the printer's label counter
} WP_PROGRESS;

static_assert(sizeof(WP_REQUEST) == 1028 && offsetof(WP_REQUEST, data) == 4);
static_assert(offsetof(WP_REQUEST, data.identity.userName) == 516);
static_assert(sizeof(WP_REPLY) == 264 && offsetof(WP_REPLY, data) == 8);
static_assert(sizeof(WP_PROGRESS) == 16);
