#pragma once

// Symbols are hidden by default; these mark what a shared library offers to others.
#define QV_CORE_EXPORT __attribute__((visibility("default")))
#define QV_KELO_EXPORT __attribute__((visibility("default")))
#define QV_LIB_EXPORT __attribute__((visibility("default")))
#define QV_MODULE_EXPORT __attribute__((visibility("default")))

// Calling convention of the host ABI: stdcall on 32-bit Windows, the platform default elsewhere.
#if defined(_WIN32) && !defined(_WIN64)
#define QV_STDCALL __stdcall
#else
#define QV_STDCALL
#endif
