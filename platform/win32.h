// The operating-system interface of the engine: the subset of the Win32 API it uses.
//
// On Windows this is the real API. Elsewhere the same names are provided by the POSIX
// implementation in platform/posix, with the semantics the engine relies on (results,
// failure codes, size queries). Engine code includes only this header for system services.
#pragma once

#if defined(_WIN32)
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
// The C run time's thread starter (_beginthreadex), provided by platform/thread.h elsewhere.
#include <process.h>
#else
#include "platform/codepage.h"
#include "platform/critical_section.h"
#include "platform/errors.h"
#include "platform/file.h"
#include "platform/handle.h"
#include "platform/heap.h"
#include "platform/mapping.h"
#include "platform/message.h"
#include "platform/sync.h"
#include "platform/thread.h"
#include "platform/types.h"
#endif
// Process snapshots (tlhelp32.h on Windows) and the registry.
#include "platform/process.h"
#include "platform/registry.h"
