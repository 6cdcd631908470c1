// Controls of the module loader for tests and tools. Not part of the Windows API.
#pragma once
#include <windows.h>

#include <string_view>

namespace winplat {

// Hides a virtual system library ("compstui.dll"): LoadLibraryW and GetModuleHandleW then fail with
// ERROR_MOD_NOT_FOUND, as on a system without it. For other processes of the machine, machine.ini
// [modules] Hide=compstui.dll,setupapi.dll!SetupIterateCabinetW holds the same switches.
WINPLAT_EXPORT void SetVirtualModuleHidden(std::u16string_view module, bool hidden = true);
// Hides one export of a virtual system library: GetProcAddress fails with ERROR_PROC_NOT_FOUND.
WINPLAT_EXPORT void SetVirtualExportHidden(std::u16string_view module, std::string_view export_name,
                                           bool hidden = true);
// Drops every switch above that was set in this process (also done when UseMachine switches roots).
WINPLAT_EXPORT void ResetModuleSwitches();

// The program's Windows path ("C:\Program Files\App\app.exe"): what GetModuleFileNameW(NULL) reports
// and the application folder of the DLL search order. By default it is the program's file when that
// lies on drive C: of the machine; a program outside the machine (a test in the build tree) appears in
// C:\Windows\System32, as every module outside the machine does. A process started for a program on
// another path can be told with ORBELL_PROGRAM_PATH. An empty path returns to the default.
WINPLAT_EXPORT void SetProgramPath(std::u16string_view windows_path);

// Sends DLL_PROCESS_ATTACH (lpReserved non-NULL) to the libraries the program was linked with, the ones
// they need first. Programs built with orbell_exe call it before their static constructors run; a test
// program that links libraries with a DllMain calls it itself. Calling it again does nothing.
WINPLAT_EXPORT void AttachStartupModules();

// The number of LoadLibrary references a module holds (0 for one never loaded through LoadLibrary);
// -1 for a handle that is not loaded.
WINPLAT_EXPORT int ModuleReferenceCount(HMODULE module);

}  // namespace winplat
