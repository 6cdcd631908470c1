// Settings that only model A's DEVMODE has; model B reads them as 0.
#pragma once
#include <windows.h>

template <class DM>
BYTE CatchPrintActive(const DM& dm) {
  if constexpr (requires { dm.catchPrintActive; }) return dm.catchPrintActive != 0;
  return 0;
}
template <class DM>
BYTE DetectHalfCutError(const DM& dm) {
  if constexpr (requires { dm.detectHalfCutError; }) return dm.detectHalfCutError != 0;
  return 0;
}
template <class DM>
BYTE ReverseForWinder(const DM& dm) {
  if constexpr (requires { dm.reverseForWinder; }) return dm.reverseForWinder != 0;
  return 0;
}
