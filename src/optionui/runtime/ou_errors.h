// Error codes of the Option UI runtime: the per-thread last error and the status of a reply header.
// Grouped by their high nibble: 0x1000 system, 0x2000 arguments, 0x3000 transport, 0x4000 server
// state, 0x5000 socket address, 0x7000 printer manager.
#pragma once
#include <windows.h>

#define OU_ERR_SUCCESS 0u
#define OU_ERR_INVALID_HANDLE 4097u
#define OU_ERR_NO_MEMORY 4098u
#define OU_ERR_OPEN_PRINTER 4099u
#define OU_ERR_GET_JOB 4100u
#define OU_ERR_GET_USER_NAME 4101u
#define OU_ERR_CREATE 4102u
#define OU_ERR_NOT_INITIALIZED 4103u
#define OU_ERR_IO 4104u
#define OU_ERR_INVALID_MESSAGE 4105u
#define OU_ERR_PARAM1 8193u
#define OU_ERR_PARAM2 8194u
#define OU_ERR_PARAM3 8195u
#define OU_ERR_PARAM4 8196u
#define OU_ERR_PARAM5 8197u
#define OU_ERR_PARAM6 8198u
#define OU_ERR_CONNECT 12289u
#define OU_ERR_CLOSE 12290u
#define OU_ERR_WRITE 12291u
#define OU_ERR_READ 12292u
#define OU_ERR_SHORT_READ 12293u
#define OU_ERR_NO_REPLY 12294u
#define OU_ERR_UNREGISTER 12295u
#define OU_ERR_BAD_HEADER 12296u
#define OU_ERR_TIMEOUT 16386u
#define OU_ERR_NO_CALLBACK 16388u
#define OU_ERR_SERVER_STOPPING 16391u
#define OU_ERR_NO_CLIENT_ADDRESS 20481u
#define OU_ERR_ADDRESS_TEXT 20482u
#define OU_ERR_PM_NOT_FOUND 28673u
#define OU_ERR_PM_NOT_SUPPORTED 28680u
#define OU_ERR_PM_NO_CLIENT 28681u
#define OU_ERR_PM_NO_EVENT 28682u
#define OU_ERR_UNKNOWN 65535u
