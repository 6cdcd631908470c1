// The tool's start: single instance (dialog mode), the processor check, then the dialog or one run
// without window.
#pragma once
#include <windows.h>

#include <string>

// The native machine is 64-bit Arm (the only one the tool works on).
bool NativeMachineIsArm64();

// Whether the command line after the program's own name holds an argument (the mode without window).
bool HasArgument(LPCWSTR commandLine);

// The runtime library beside this program.
std::u16string RuntimeBesideProgram();

struct RestartResult {
  DWORD exitCode = 0;
  // Without window: the worker had not finished in time and still runs.
  bool workerAbandoned = false;
};

// One start of the tool, interactive or not.
RestartResult RunRestartTool(bool interactive, const std::u16string& runtimePath);
