// The Windows platform as winplat provides it: the declarations the package uses, with the
// documented values. Split by topic under winplat/api/.
#pragma once
// The C library's wide functions are brought into std:: by using-declarations in these headers; include
// them before our char16_t overloads of the same names so std::wcstol and friends stay unambiguous.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <string>

#include "winnt.h"
#include "winerror.h"
#include "errhandlingapi.h"
#include "handleapi.h"
#include "winplat/api/memory.h"
#include "winplat/api/strings.h"
#include "winplat/api/format.h"
#include "winplat/api/codepage.h"
#include "winplat/api/time.h"
#include "winplat/api/sysinfo.h"
#include "winplat/api/debug.h"
#include "winplat/api/files.h"
#include "winplat/api/registry.h"
#include "winplat/api/profile.h"
#include "winplat/api/modules.h"
#include "winplat/api/resources.h"
#include "winplat/api/sync.h"
#include "winplat/api/threads.h"
#include "winplat/api/process.h"
#include "winplat/api/pipes.h"
#include "winplat/api/security.h"
// Last: the user interface part builds on the kernel and security declarations above.
#include "winuser.h"
#include "winsvc.h"
