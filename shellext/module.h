// What the DLL knows about itself: its module handle, its own path and the
// lock count that decides when the host may unload it.
#pragma once

#include <windows.h>

#include <string>

namespace korv::ext {

// Saved by DllMain on process attach.
void SetModuleHandle(HMODULE module);
HMODULE ModuleHandle();

// The full file name of this DLL, of any length; empty on failure, with the
// system's error left in GetLastError.
std::wstring ModulePath();
// The folder of this DLL, with its trailing backslash.
std::wstring ModuleFolder();

// Every living class factory and handler object, and every outstanding
// LockServer(TRUE), holds one lock. Interlocked: objects may live on several
// threads at once.
void LockModule();
void UnlockModule();
long ModuleLocks();

}  // namespace korv::ext
