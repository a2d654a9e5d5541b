// Object creation by class identifier. A class is found in the class
// registry under "CLSID\{clsid}\InprocServer32", whose default value names
// the server module; the module is loaded once per process and asked for the
// class factory through its DllGetClassObject export.
#pragma once

#include "platform/com/guid.h"
#include "platform/com/hresult.h"
#include "platform/com/unknown.h"

inline constexpr DWORD CLSCTX_INPROC_SERVER = 0x1;
inline constexpr DWORD COINIT_APARTMENTTHREADED = 0x2;
inline constexpr DWORD COINIT_MULTITHREADED = 0x0;

// Initialises the layer for the calling thread: S_OK the first time, S_FALSE
// when the thread has already done so. Each success needs one
// CoUninitialize.
HRESULT CoInitialize(void* reserved);
HRESULT CoInitializeEx(void* reserved, DWORD flags);
void CoUninitialize();

// Only in-process servers exist; other contexts yield REGDB_E_CLASSNOTREG.
// Fails with CO_E_NOTINITIALIZED on a thread that has not called
// CoInitialize, REGDB_E_CLASSNOTREG when the class is not registered,
// CO_E_DLLNOTFOUND when its module cannot be loaded and CO_E_ERRORINDLL when
// the module lacks the entry point.
HRESULT CoGetClassObject(REFCLSID clsid, DWORD context, void* reserved, REFIID riid, void** object);
HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID riid,
                         void** object);

// Unloads the modules whose DllCanUnloadNow answers S_OK.
void CoFreeUnusedLibraries();
