#pragma once

// Calling convention of the host ABI: stdcall on 32-bit Windows, the platform default elsewhere.
#if defined(_WIN32) && !defined(_WIN64)
#define QV_STDCALL __stdcall
#else
#define QV_STDCALL
#endif
